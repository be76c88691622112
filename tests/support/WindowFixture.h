// A render window with a recording listener, for tests of the window
// procedure, the message pump and Root's frame loop. On Linux the window lives
// on a clean headless desktop; on Windows on the real one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform.h"
#include "VemoRenderWindowD3d9.h"
#include "VemoWindowEventListener.h"
#include "VemoWindowEventUtilities.h"
#include "support/PlatformHooks.h"

namespace vemo_test {

inline std::pair<float, float> xy(const vemo::Point& p) { return {p.x, p.y}; }
inline std::pair<float, float> xy(const vemo::Size& s) { return {s.width, s.height}; }

inline vemo_platform::HINSTANCE this_module() {
    using namespace vemo_platform;
    return GetModuleHandle(nullptr);
}

// The cursor shown over the windows: null while hidden. The headless desktop
// tells on Linux; on Windows the thread's cursor is the one shown.
inline auto shown_cursor() {
#if defined(_WIN32)
    return GetCursor();
#else
    return vemo_platform::headless::shown_cursor();
#endif
}

// Counts the device-testing requests instead of passing them to a renderer.
class Counting_Window : public vemo::Render_Window_D3d9 {
public:
    Counting_Window() : Render_Window_D3d9(this_module(), nullptr) {}
    int moved_or_resized = 0;
    void window_moved_or_resized() override { ++moved_or_resized; }
    vemo_platform::HWND hwnd() const {
        return reinterpret_cast<vemo_platform::HWND>(static_cast<std::uintptr_t>(window_handle()));
    }
};

class Recording_Listener : public vemo::Window_Event_Listener {
public:
    struct Call {
        std::string what;
        vemo::Render_Window* window;
    };
    std::vector<Call> calls;
    void window_moved(vemo::Render_Window* w) override { calls.push_back({"moved", w}); }
    void window_activation_changed(vemo::Render_Window* w) override { calls.push_back({"activation", w}); }
    void window_resized(vemo::Render_Window* w) override { calls.push_back({"resized", w}); }
    void window_closed(vemo::Render_Window* w) override { calls.push_back({"closed", w}); }
};

class Window_Fixture : public ::testing::Test {
protected:
    void SetUp() override {
#if VEMO_PLATFORM_HOOKS
        ASSERT_TRUE(vemo_platform::headless::in_use()) << "tests run with VEMO_VIDEO=headless";
        vemo_platform::headless::reset_desktop();
#else
        drop_queued_messages();
#endif
        vemo::Window_Event_Utilities::event_listeners_.clear();
        vemo::Window_Event_Utilities::render_window_ = nullptr;
    }
    void TearDown() override {
        window.reset();
        vemo::Window_Event_Utilities::event_listeners_.clear();
        vemo::Window_Event_Utilities::render_window_ = nullptr;
#if VEMO_PLATFORM_HOOKS
        vemo_platform::headless::reset_desktop();
#else
        drop_queued_messages();
#endif
    }

    Counting_Window& open(unsigned int width = 800, unsigned int height = 600, bool fullscreen = false) {
        window = std::make_unique<Counting_Window>();
        window->create("vemo test", width, height, fullscreen);
        return *window;
    }

    // Sends a message to the engine's window as Win32 would.
    vemo_platform::LRESULT send(vemo_platform::UINT message, vemo_platform::WPARAM wparam = 0,
                                vemo_platform::LPARAM lparam = 0) {
        using namespace vemo_platform;
        return SendMessage(window->hwnd(), message, wparam, lparam);
    }

#if defined(_WIN32)
    // What an earlier test left in the thread's queue, untouched by any
    // procedure. A window waiting to be painted would come back for ever.
    static void drop_queued_messages() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
        }
    }
#endif

    std::unique_ptr<Counting_Window> window;
};

}  // namespace vemo_test
