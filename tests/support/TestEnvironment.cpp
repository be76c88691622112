// Tests run without a display or a sound card unless the caller chose backends.
#include <cstdlib>

namespace {

void set_default(const char* name, const char* value) {
#if defined(_WIN32)
    if (!std::getenv(name)) _putenv_s(name, value);
#else
    setenv(name, value, 0);
#endif
}

struct Test_Environment {
    Test_Environment() {
        set_default("VEMO_VIDEO", "headless");
        set_default("VEMO_AUDIO", "null");
        set_default("SDL_VIDEODRIVER", "dummy");
        set_default("SDL_AUDIODRIVER", "dummy");
    }
} test_environment;

}  // namespace
