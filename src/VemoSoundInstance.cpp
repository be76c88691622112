/*
 * Gives Sound_Instance its default constructor and destructor, with nothing added.
 */
#include "VemoSoundInstance.h"

namespace vemo {

Sound_Instance::Sound_Instance() = default;

Sound_Instance::~Sound_Instance() = default;

}  // namespace vemo
