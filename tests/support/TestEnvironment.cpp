// Tests run without a display or a sound card unless the caller chose backends.
#include <cstdlib>

namespace {

struct Test_Environment {
    Test_Environment() {
        setenv("VEMO_VIDEO", "headless", 0);
        setenv("VEMO_AUDIO", "null", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} test_environment;

}  // namespace
