// Root's frame loop and the window's messages: pumping before rendering.
#include <gtest/gtest.h>

#include "VemoRoot.h"
#include "support/TestClock.h"
#include "support/WindowFixture.h"

using namespace vemo_platform;

namespace {

constexpr UINT WM_END_RENDERING = WM_APP + 1;

std::vector<std::string> events;

// A game window whose procedure ends the loop when told to.
LRESULT game_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_END_RENDERING) {
        events.push_back("message");
        vemo::Root::singleton()->queue_end_rendering();
        return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

class Posting_Listener : public vemo::Frame_Listener {
public:
    explicit Posting_Listener(HWND hwnd) : hwnd_(hwnd) {}
    bool frame_started(const vemo::Frame_Event&) override {
        events.push_back("frame");
        return true;
    }
    bool frame_ended(const vemo::Frame_Event&) override {
        PostMessage(hwnd_, WM_END_RENDERING, 0, 0);
        return true;
    }

private:
    HWND hwnd_;
};

class RootMessagePumpTest : public vemo_test::Window_Fixture {
protected:
    void SetUp() override {
        Window_Fixture::SetUp();
        events.clear();
        clock.step_per_read = 1;
        WNDCLASS wc{};
        wc.lpfnWndProc = &game_proc;
        wc.lpszClassName = "GAMEWND";
        RegisterClass(&wc);
        hwnd = CreateWindow("GAMEWND", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    vemo_test::Test_Clock clock;
    HWND hwnd = nullptr;
};

}  // namespace

TEST_F(RootMessagePumpTest, WaitingMessagesAreHandledBeforeAnyFrame) {
    vemo::Root root;
    Posting_Listener listener(hwnd);
    root.add_frame_listener(&listener);
    PostMessage(hwnd, WM_END_RENDERING, 0, 0);
    root.start_rendering();
    // The pass that found a message rendered nothing, and the loop ended there.
    EXPECT_EQ(events, std::vector<std::string>{"message"});
}

TEST_F(RootMessagePumpTest, APassThatHandledMessagesRendersNoFrame) {
    vemo::Root root;
    Posting_Listener listener(hwnd);
    root.add_frame_listener(&listener);
    root.start_rendering();
    EXPECT_EQ(events, (std::vector<std::string>{"frame", "message"}));
    // Started again: the end request is cleared, and the same happens once more.
    root.start_rendering();
    EXPECT_EQ(events, (std::vector<std::string>{"frame", "message", "frame", "message"}));
}
