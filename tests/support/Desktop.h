// A clean desktop for tests that open windows: on Linux the headless desktop
// forgets every window, class and key state; Windows' own desktop needs nothing.
#pragma once

#include "support/PlatformHooks.h"

namespace vemo_test {

inline void reset_desktop() {
#if VEMO_PLATFORM_HOOKS
    vemo_platform::headless::reset_desktop();
#endif
}

}  // namespace vemo_test
