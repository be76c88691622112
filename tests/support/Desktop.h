// A clean desktop for tests that open windows: on Linux the headless desktop
// forgets every window, class and key state; Windows' own desktop needs nothing.
#pragma once

#if !defined(_WIN32)
#include "headless/HeadlessDesktop.h"
#endif

namespace vemo_test {

inline void reset_desktop() {
#if !defined(_WIN32)
    vemo_platform::headless::reset();
#endif
}

}  // namespace vemo_test
