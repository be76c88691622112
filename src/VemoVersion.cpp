/*
 * Returns the version macros' values as this library was compiled with them.
 */
#include "VemoVersion.h"

namespace vemo {

const char* version() { return VEMO_VERSION_STRING; }

int version_number() { return VEMO_VERSION; }

}  // namespace vemo
