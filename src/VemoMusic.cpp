/*
 * Defines Music's constructor and destructor, both with the default behaviour.
 */
#include "VemoMusic.h"

namespace vemo {

Music::Music() = default;

Music::~Music() = default;

}  // namespace vemo
