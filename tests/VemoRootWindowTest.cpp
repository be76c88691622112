// Root's frame loop and the window's messages: pumping before rendering.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VemoRoot.h"
#include "support/TestClock.h"
#include "support/PlatformHooks.h"
#include "support/WindowFixture.h"
#include "support/WindowTestRenderSystem.h"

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
    void TearDown() override {
        DestroyWindow(hwnd);
        Window_Fixture::TearDown();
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

// Root with a render window: caption drag and inactive frames.
namespace {

class Phase_Recorder : public vemo::Frame_Listener {
public:
    std::vector<std::string> calls;
    int frames_left = 1;
    vemo_test::Test_Clock* clock = nullptr;
    unsigned long advance_per_frame = 0;
    bool frame_started(const vemo::Frame_Event&) override {
        if (clock) clock->time += advance_per_frame;
        calls.push_back("started");
        return true;
    }
    bool frame_render_targets(const vemo::Frame_Event& e) override {
        calls.push_back("targets " + std::to_string(e.time_since_last_frame));
        return true;
    }
    bool frame_ended(const vemo::Frame_Event&) override {
        calls.push_back("ended");
        return --frames_left > 0;
    }
};

class RootWindowTest : public vemo_test::Window_Fixture {
protected:
    void SetUp() override {
        Window_Fixture::SetUp();
        clock.step_per_read = 1;
        root = std::make_unique<vemo::Root>();
        delete root->render_system();  // replaced, not deleted, by the setter
        root->set_render_system(renderer = new vemo_test::Window_Test_Render_System);
        root->initialise("root test");
        root->add_frame_listener(&recorder);
        hwnd = renderer->window->hwnd();
        // The default caption: the top 30 rows.
        renderer->set_config_options("Caption", "{0,0,0,30}");
    }
    void TearDown() override {
        root.reset();
        Window_Fixture::TearDown();
    }
    RECT rect() {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    vemo_test::Test_Clock clock;
    std::unique_ptr<vemo::Root> root;
    vemo_test::Window_Test_Render_System* renderer = nullptr;
    Phase_Recorder recorder;
    HWND hwnd = nullptr;
};

}  // namespace

// The headless desktop's user drags, clicks and switches activation: Linux only.
#if VEMO_PLATFORM_HOOKS
TEST_F(RootWindowTest, DraggingTheCaptionMovesTheWindowWithThePointer) {
    ASSERT_EQ(rect().left, 112);
    ASSERT_EQ(rect().top, 84);
    // Grab the caption 50 pixels right of the window's left edge, 10 below its top.
    headless::move_pointer(162, 94);
    headless::press_button(VK_LBUTTON, true);
    vemo::Window_Event_Utilities::message_pump();
    ASSERT_TRUE(renderer->window->drag_caption());

    headless::move_pointer(300, 200);
    recorder.frames_left = 2;
    root->start_rendering();
    EXPECT_EQ(rect().left, 250);
    EXPECT_EQ(rect().top, 190);
    EXPECT_EQ(rect().right - rect().left, 800);  // the size stays
    EXPECT_EQ(rect().bottom - rect().top, 600);

    // Off the left and top of the screen too.
    headless::move_pointer(10, 5);
    recorder.frames_left = 1;
    root->start_rendering();
    EXPECT_EQ(rect().left, -40);
    EXPECT_EQ(rect().top, -5);

    // Releasing the button ends the drag: the window stays where it is.
    headless::press_button(VK_LBUTTON, false);
    headless::move_pointer(500, 500);
    recorder.frames_left = 2;
    root->start_rendering();
    EXPECT_FALSE(renderer->window->drag_caption());
    EXPECT_EQ(rect().left, -40);
    EXPECT_EQ(rect().top, -5);
}

TEST_F(RootWindowTest, APressBelowTheCaptionDoesNotDrag) {
    headless::move_pointer(162, 84 + 30);
    headless::press_button(VK_LBUTTON, true);
    headless::move_pointer(400, 400);
    recorder.frames_left = 3;
    root->start_rendering();
    EXPECT_FALSE(renderer->window->drag_caption());
    EXPECT_EQ(rect().left, 112);
    EXPECT_EQ(rect().top, 84);
}

TEST_F(RootWindowTest, InactiveWindowFramesStartAndEndButDrawNothing) {
    renderer->set_config_options("Deactivated", "true");
    recorder.frames_left = 1;
    root->start_rendering();  // an active frame
    ASSERT_EQ(renderer->calls, (std::vector<std::string>{"begin_scene", "clear", "end_scene"}));

    headless::activate(nullptr);
    ASSERT_FALSE(renderer->window->active());
    renderer->calls.clear();
    recorder.calls.clear();
    clock.sleeps.clear();
    recorder.frames_left = 3;
    root->start_rendering();
    EXPECT_TRUE(renderer->calls.empty());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"started", "ended", "started", "ended", "started", "ended"}));
    // Each inactive frame pauses a millisecond.
    EXPECT_EQ(clock.sleeps, (std::vector<unsigned long>{1, 1, 1}));

    // Back to active: the frame gets the time since the previous frame, not the
    // whole inactive time. Each frame here lasts a second.
    recorder.clock = &clock;
    recorder.advance_per_frame = 1000;
    recorder.frames_left = 3;
    root->start_rendering();  // inactive frames
    headless::activate(hwnd);
    recorder.calls.clear();
    renderer->calls.clear();
    recorder.frames_left = 1;
    root->start_rendering();
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"begin_scene", "clear", "end_scene"}));
    ASSERT_EQ(recorder.calls.size(), 3u);
    ASSERT_EQ(recorder.calls[1].substr(0, 8), "targets ");
    const unsigned long since = std::stoul(recorder.calls[1].substr(8));
    EXPECT_GE(since, 1000u);
    EXPECT_LT(since, 2000u);
}

TEST_F(RootWindowTest, DeactivationIgnoredByDefaultKeepsDrawing) {
    headless::activate(nullptr);
    recorder.frames_left = 2;
    root->start_rendering();
    EXPECT_EQ(renderer->calls,
              (std::vector<std::string>{"begin_scene", "clear", "end_scene", "begin_scene", "clear", "end_scene"}));
}

#endif

TEST_F(RootWindowTest, ClosingTheWindowReachesTheGamesListenerWhichEndsTheLoop) {
    struct Ending_Listener : vemo::Window_Event_Listener {
        void window_closed(vemo::Render_Window*) override { vemo::Root::singleton()->queue_end_rendering(); }
    } ending;
    vemo::Window_Event_Utilities::add_event_listener(&ending);
    recorder.frames_left = 1000000;
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    root->start_rendering();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(IsWindow(hwnd));
}
