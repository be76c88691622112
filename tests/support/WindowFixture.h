// A render window on a clean headless desktop, with a recording listener, for
// tests of the window procedure, the message pump and Root's frame loop.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VemoRenderWindowD3d9.h"
#include "VemoWindowEventListener.h"
#include "VemoWindowEventUtilities.h"
#include "headless/HeadlessDesktop.h"
#include "win32/WinBase.h"
#include "win32/WinUser.h"

namespace vemo_test {

inline std::pair<float, float> xy(const vemo::Point& p) { return {p.x, p.y}; }
inline std::pair<float, float> xy(const vemo::Size& s) { return {s.width, s.height}; }

// Counts the device-testing requests instead of passing them to a renderer.
class Counting_Window : public vemo::Render_Window_D3d9 {
public:
    Counting_Window() : Render_Window_D3d9(vemo_platform::GetModuleHandle(nullptr), nullptr) {}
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
        ASSERT_TRUE(vemo_platform::headless::in_use()) << "tests run with VEMO_VIDEO=headless";
        vemo_platform::headless::reset();
        vemo::Window_Event_Utilities::event_listeners_.clear();
        vemo::Window_Event_Utilities::render_window_ = nullptr;
    }
    void TearDown() override {
        window.reset();
        vemo::Window_Event_Utilities::event_listeners_.clear();
        vemo::Window_Event_Utilities::render_window_ = nullptr;
        vemo_platform::headless::reset();
    }

    Counting_Window& open(unsigned int width = 800, unsigned int height = 600, bool fullscreen = false) {
        window = std::make_unique<Counting_Window>();
        window->create("vemo test", width, height, fullscreen);
        return *window;
    }

    // Sends a message to the engine's window as Win32 would.
    long send(unsigned int message, unsigned long wparam = 0, long lparam = 0) {
        return vemo_platform::SendMessage(window->hwnd(), message, wparam, lparam);
    }

    std::unique_ptr<Counting_Window> window;
};

}  // namespace vemo_test
