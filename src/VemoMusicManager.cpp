/*
 * Defines Music_Manager's constructor and destructor, both with default behaviour.
 */
#include "VemoMusicManager.h"

namespace vemo {

Music_Manager::Music_Manager() = default;

Music_Manager::~Music_Manager() = default;

}  // namespace vemo
