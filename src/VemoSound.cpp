/*
 * Defines Sound's constructor and destructor, both with the default behaviour.
 */
#include "VemoSound.h"

namespace vemo {

Sound::Sound() = default;

Sound::~Sound() = default;

}  // namespace vemo
