/*
 * A plain Layer that only fixes its type name.
 */
#include "VemoDefaultLayer.h"

namespace vemo {

Default_Layer::Default_Layer(const std::string& name, Scene* creator) : Layer(name, "Default_Layer", creator) {}

Default_Layer::~Default_Layer() {}

}  // namespace vemo
