// The one copy of each engine singleton's pointer, exported from the library.
#include "VemoSingleton.h"

#include "VemoDirector.h"
#include "VemoFigureManager.h"
#include "VemoFontManager.h"
#include "VemoImagesetManager.h"
#include "VemoMouseCursor.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"

namespace vemo {

template class Singleton<Root>;
template class Singleton<Director>;
template class Singleton<Mouse_Cursor>;
template class Singleton<Resource_Group_Manager>;
template class Singleton<Imageset_Manager>;
template class Singleton<Figure_Manager>;
template class Singleton<Font_Manager>;

}  // namespace vemo
