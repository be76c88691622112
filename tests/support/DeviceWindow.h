// The window a test's own Direct3D 9 device belongs to. The real Direct3D
// wants one even for a device that is only read back, so on Windows it is a
// hidden popup; our Linux device needs none, and gets null as before.
#pragma once

#include "Platform.h"

namespace vemo_test {

class Device_Window {
public:
#if defined(_WIN32)
    Device_Window() {
        hwnd_ = CreateWindowExA(0, "STATIC", "vemo device", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    ~Device_Window() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
#else
    Device_Window() = default;
#endif
    Device_Window(const Device_Window&) = delete;
    Device_Window& operator=(const Device_Window&) = delete;

    vemo_platform::HWND hwnd() const { return hwnd_; }

private:
    vemo_platform::HWND hwnd_ = nullptr;
};

}  // namespace vemo_test
