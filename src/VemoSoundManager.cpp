/*
 * Holds the defaulted constructor and destructor of Sound_Manager, nothing more.
 */
#include "VemoSoundManager.h"

namespace vemo {

Sound_Manager::Sound_Manager() = default;

Sound_Manager::~Sound_Manager() = default;

}  // namespace vemo
