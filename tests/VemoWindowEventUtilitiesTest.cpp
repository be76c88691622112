// The engine's window procedure, case by case, and the message pump.
#include <gtest/gtest.h>

#include <memory>

#include "VemoRoot.h"
#include "VemoTesting.h"
#include "support/PlatformHooks.h"
#include "support/WindowFixture.h"
#include "support/WindowTestRenderSystem.h"

using namespace vemo_platform;
using vemo::Window_Event_Utilities;
using vemo_test::Recording_Listener;

namespace {

// A key message's lParam bits: Alt held (the context code), the key going up
// (the transition state).
constexpr LPARAM alt_down = LPARAM(1) << 29;
constexpr LPARAM key_up = LPARAM(1) << 31;

// Puts the pointer on the screen: the headless desktop's user on Linux.
void move_pointer(int x, int y) { vemo::testing::move_pointer_on_desktop(x, y); }

// A hook in front of the engine's procedure (window subclassing) that sees the
// system commands the default procedure sends, and whether a menu opened.
WNDPROC engine_proc = nullptr;
std::vector<WPARAM> system_commands;
int menu_loops = 0;
LRESULT command_spy(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SYSCOMMAND) system_commands.push_back(wparam & 0xFFF0);
    if (message == WM_ENTERMENULOOP) ++menu_loops;
    return CallWindowProc(engine_proc, hwnd, message, wparam, lparam);
}

class WindowProcedureTest : public vemo_test::Window_Fixture {
protected:
    void SetUp() override {
        Window_Fixture::SetUp();
        open();
        Window_Event_Utilities::add_event_listener(&listener);
        system_commands.clear();
        menu_loops = 0;
        engine_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(window->hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&command_spy)));
    }
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& c : listener.calls) out.push_back(c.what);
        return out;
    }
    Recording_Listener listener;
};

}  // namespace

TEST_F(WindowProcedureTest, CreatedWindowIsRegisteredAndUsesTheEngineProcedure) {
    EXPECT_EQ(Window_Event_Utilities::render_window_, window.get());
    EXPECT_EQ(engine_proc, &Window_Event_Utilities::_WndProc);
}

struct Notification_Case {
    const char* name;
    UINT message;
    WPARAM wparam;
    const char* listener_call;
    int device_tests;
};

class WindowNotificationTest : public WindowProcedureTest,
                               public ::testing::WithParamInterface<Notification_Case> {};

TEST_P(WindowNotificationTest, ReachesEveryListenerWithNullAndMarksTheDeviceWhenResized) {
    const Notification_Case& c = GetParam();
    // The same listener twice is called twice.
    Window_Event_Utilities::add_event_listener(&listener);
    EXPECT_EQ(send(c.message, c.wparam, MAKELPARAM(640, 480)), 0);
    ASSERT_EQ(listener.calls.size(), 2u);
    for (const auto& call : listener.calls) {
        EXPECT_EQ(call.what, c.listener_call);
        EXPECT_EQ(call.window, nullptr);
    }
    EXPECT_EQ(window->moved_or_resized, c.device_tests);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowNotificationTest,
    ::testing::Values(Notification_Case{"Move", WM_MOVE, 0, "moved", 0},
                      Notification_Case{"SizeRestored", WM_SIZE, SIZE_RESTORED, "resized", 1},
                      Notification_Case{"SizeMaximized", WM_SIZE, SIZE_MAXIMIZED, "resized", 1},
                      Notification_Case{"SizeMinimized", WM_SIZE, SIZE_MINIMIZED, "resized", 0},
                      Notification_Case{"DisplayChange", WM_DISPLAYCHANGE, 32, "resized", 1},
                      Notification_Case{"Activate", WM_ACTIVATE, WA_ACTIVE, "activation", 0},
                      Notification_Case{"Deactivate", WM_ACTIVATE, WA_INACTIVE, "activation", 0}),
    [](const ::testing::TestParamInfo<Notification_Case>& info) { return std::string(info.param.name); });

// The headless desktop's user switches activation and types.
TEST_F(WindowProcedureTest, ActivationSetsActiveAndDeactivationIsIgnoredByDefault) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
    window->set_active(false);
    send(WM_ACTIVATE, MAKELONG(WA_CLICKACTIVE, 0));
    EXPECT_TRUE(window->active());
    // "Deactivated" is false until configured: losing activation keeps drawing.
    vemo::testing::deactivate();
    EXPECT_TRUE(window->active());
    EXPECT_EQ(calls().back(), "activation");
}

TEST_F(WindowProcedureTest, CloseReachesListenersAndLeavesTheWindowOpen) {
    EXPECT_EQ(send(WM_CLOSE), 0);
    ASSERT_EQ(calls(), std::vector<std::string>{"closed"});
    EXPECT_EQ(listener.calls[0].window, window.get());
    EXPECT_TRUE(IsWindow(window->hwnd()));
    EXPECT_FALSE(window->closed());

    // Without listeners: still 0, still open.
    Window_Event_Utilities::remove_event_listener(&listener);
    EXPECT_EQ(send(WM_CLOSE), 0);
    EXPECT_TRUE(IsWindow(window->hwnd()));
}

namespace {
// Destroys the window when told it closes; later listeners then see no window.
struct Destroying_Listener : vemo::Window_Event_Listener {
    void window_closed(vemo::Render_Window* w) override { w->destroy(); }
};
}  // namespace

TEST_F(WindowProcedureTest, CloseReadsTheRegisteredWindowAgainForEachListener) {
    Destroying_Listener destroyer;
    Window_Event_Utilities::event_listeners_.clear();
    Window_Event_Utilities::add_event_listener(&destroyer);
    Window_Event_Utilities::add_event_listener(&listener);
    const HWND hwnd = window->hwnd();
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Window_Event_Utilities::message_pump());
    ASSERT_EQ(calls(), std::vector<std::string>{"closed"});
    EXPECT_EQ(listener.calls[0].window, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(window->closed());
}

TEST_F(WindowProcedureTest, SmallCasesOfTheTable) {
    // Background erasing is skipped (the default would answer 1).
    EXPECT_EQ(send(WM_ERASEBKGND), 0);

    MINMAXINFO info{};
    send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 100);
    EXPECT_EQ(info.ptMinTrackSize.y, 100);

    // "Hidemouse" is false until configured: the arrow stays.
    SetCursor(nullptr);
    EXPECT_EQ(send(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_EQ(vemo_test::shown_cursor(), LoadCursor(nullptr, IDC_ARROW));

    // Other messages get the default handling (WM_NCCREATE with the
    // CREATESTRUCT it always carries).
    CREATESTRUCT create{};
    create.lpszName = "vemo test";
    EXPECT_EQ(send(WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)), TRUE);
    EXPECT_TRUE(listener.calls.empty());
}

struct System_Key_Case {
    const char* name;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    std::vector<WPARAM> commands;  // system commands the default procedure sent
    bool closed;                   // the listeners heard WM_CLOSE
};

class SystemKeyTest : public WindowProcedureTest, public ::testing::WithParamInterface<System_Key_Case> {};

TEST_P(SystemKeyTest, SystemMenuKeysAreSwallowedAndAltF4BecomesClose) {
    const System_Key_Case& c = GetParam();
    EXPECT_EQ(send(c.message, c.wparam, c.lparam), 0);
    // The close command of Alt+F4 is posted: it comes with the next pump.
    Window_Event_Utilities::message_pump();
    EXPECT_EQ(system_commands, c.commands);
    EXPECT_EQ(!listener.calls.empty(), c.closed);
    // No system menu opens: its modal loop would stop the frames.
    EXPECT_EQ(menu_loops, 0);
    EXPECT_TRUE(IsWindow(window->hwnd()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemKeyTest,
    ::testing::Values(
        System_Key_Case{"AltDown", WM_SYSKEYDOWN, VK_MENU, alt_down, {}, false},
        System_Key_Case{"ShiftDown", WM_SYSKEYDOWN, VK_SHIFT, alt_down, {}, false},
        System_Key_Case{"ControlDown", WM_SYSKEYDOWN, VK_CONTROL, alt_down, {}, false},
        System_Key_Case{"AltF4", WM_SYSKEYDOWN, VK_F4, alt_down, {SC_CLOSE}, true},
        System_Key_Case{"AltUp", WM_SYSKEYUP, VK_MENU, key_up, {}, false},
        System_Key_Case{"F10Up", WM_SYSKEYUP, VK_F10, key_up, {}, false},
        System_Key_Case{"AltX", WM_SYSCHAR, 'x', alt_down, {}, false},
        System_Key_Case{"AltSpace", WM_SYSCHAR, ' ', alt_down, {SC_KEYMENU}, false}),
    [](const ::testing::TestParamInfo<System_Key_Case>& info) { return std::string(info.param.name); });

TEST_F(WindowProcedureTest, AltF4TypedOnTheKeyboardReachesTheListenersAsClose) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
    vemo::testing::press_key(window.get(), vemo::KC_MENU, true);
    vemo::testing::press_key(window.get(), vemo::KC_F4, true);
    vemo::testing::press_key(window.get(), vemo::KC_F4, false);
    vemo::testing::press_key(window.get(), vemo::KC_MENU, false);
    EXPECT_TRUE(Window_Event_Utilities::message_pump());
    EXPECT_EQ(calls(), std::vector<std::string>{"closed"});
    // Releasing Alt opened no menu.
    EXPECT_EQ(system_commands, std::vector<WPARAM>{SC_CLOSE});
    EXPECT_TRUE(IsWindow(window->hwnd()));
}

TEST_F(WindowProcedureTest, AltSpaceTypedOnTheKeyboardOpensNoMenu) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
    vemo::testing::press_key(window.get(), vemo::KC_MENU, true);
    vemo::testing::press_key(window.get(), vemo::KC_SPACE, true);
    vemo::testing::press_key(window.get(), vemo::KC_SPACE, false);
    vemo::testing::press_key(window.get(), vemo::KC_MENU, false);
    EXPECT_TRUE(Window_Event_Utilities::message_pump());
    EXPECT_EQ(system_commands, std::vector<WPARAM>{SC_KEYMENU});
    EXPECT_EQ(menu_loops, 0);
    EXPECT_TRUE(calls().empty());
}

TEST_F(WindowProcedureTest, NoCaptionRectangleMeansNoDragAndPressesAreSwallowed) {
    window->set_drag_caption(false);
    EXPECT_EQ(send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 10)), 0);
    EXPECT_FALSE(window->drag_caption());
    window->set_drag_caption(true);
    EXPECT_EQ(send(WM_LBUTTONUP, 0, MAKELPARAM(400, 10)), 0);
    EXPECT_FALSE(window->drag_caption());
}

TEST_F(WindowProcedureTest, WithoutARegisteredWindowEverythingGetsTheDefault) {
    // Any argument unregisters the current window.
    Window_Event_Utilities::remove_render_window(nullptr);
    EXPECT_EQ(Window_Event_Utilities::render_window_, nullptr);
    EXPECT_EQ(send(WM_ERASEBKGND), 1);
    send(WM_CLOSE);  // the default destroys the window
    EXPECT_FALSE(IsWindow(window->hwnd()));
    EXPECT_TRUE(listener.calls.empty());
    // A second window replaces the first.
    vemo_test::Counting_Window other;
    Window_Event_Utilities::add_render_window(window.get());
    Window_Event_Utilities::add_render_window(&other);
    EXPECT_EQ(Window_Event_Utilities::render_window_, &other);
    Window_Event_Utilities::remove_render_window(window.get());
    EXPECT_EQ(Window_Event_Utilities::render_window_, nullptr);
}

TEST_F(WindowProcedureTest, ListenersAreRemovedOneOccurrenceAtATime) {
    Recording_Listener other;
    Window_Event_Utilities::add_event_listener(&other);
    Window_Event_Utilities::add_event_listener(&listener);
    Window_Event_Utilities::remove_event_listener(&listener);
    Window_Event_Utilities::remove_event_listener(&listener);
    Window_Event_Utilities::remove_event_listener(&listener);  // absent: nothing
    send(WM_MOVE);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(other.calls.size(), 1u);
}

TEST_F(WindowProcedureTest, MessagePumpHandlesEverythingWaitingAndSaysWhetherThereWasAny) {
    while (Window_Event_Utilities::message_pump()) {
    }
    EXPECT_FALSE(Window_Event_Utilities::message_pump());

    PostMessage(window->hwnd(), WM_MOVE, 0, 0);
    PostMessage(window->hwnd(), WM_MOVE, 0, 0);
    PostMessage(nullptr, WM_USER, 0, 0);  // a thread message: taken, dispatched nowhere
    // A key press is translated: its character is handled in the same pump.
    vemo::testing::press_key(window.get(), vemo::KC_Q, true);  // scan code 0x10, repeat 1
    struct Spy {
        static LRESULT proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
            log().push_back(message);
            return CallWindowProc(engine_proc, hwnd, message, wparam, lparam);
        }
        static std::vector<UINT>& log() {
            static std::vector<UINT> l;
            return l;
        }
    };
    Spy::log().clear();
    SetWindowLongPtr(window->hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Spy::proc));
    EXPECT_TRUE(Window_Event_Utilities::message_pump());
    EXPECT_EQ(Spy::log(), (std::vector<UINT>{WM_MOVE, WM_MOVE, WM_KEYDOWN, WM_CHAR}));
    EXPECT_EQ(calls(), (std::vector<std::string>{"moved", "moved"}));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(Window_Event_Utilities::message_pump());
    // WM_QUIT gets no special treatment.
    PostQuitMessage(0);
    EXPECT_TRUE(Window_Event_Utilities::message_pump());
    EXPECT_FALSE(Window_Event_Utilities::message_pump());
}

// The cases that depend on the renderer's window settings.
namespace {

class ConfiguredWindowProcedureTest : public WindowProcedureTest {
protected:
    void SetUp() override {
        WindowProcedureTest::SetUp();
        root = std::make_unique<vemo::Root>();
        // The setter does not delete the renderer it replaces.
        delete root->render_system();
        root->set_render_system(renderer = new vemo_test::Window_Test_Render_System);
    }
    void TearDown() override {
        root.reset();
        WindowProcedureTest::TearDown();
    }
    std::unique_ptr<vemo::Root> root;
    vemo_test::Window_Test_Render_System* renderer = nullptr;
};

}  // namespace

// The headless desktop's user switches activation and minimises.
TEST_F(ConfiguredWindowProcedureTest, DeactivationMakesTheWindowInactiveWhenConfigured) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
    renderer->set_config_options("Deactivated", "true");
    vemo::testing::deactivate();
    EXPECT_FALSE(window->active());
    EXPECT_EQ(calls().back(), "activation");
    vemo::testing::activate(window.get());
    EXPECT_TRUE(window->active());
    // Minimising also takes activation away.
    vemo::testing::minimize(window.get());
    EXPECT_FALSE(window->active());
    renderer->set_config_options("Deactivated", "false");
    vemo::testing::restore(window.get());
    vemo::testing::deactivate();
    EXPECT_TRUE(window->active());
}

TEST_F(ConfiguredWindowProcedureTest, PointerIsHiddenOnlyOverTheClientAreaOfTheActiveWindow) {
    const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    struct Case {
        const char* name;
        const char* hide;
        bool active;
        WORD hit;
        HCURSOR shown;
    } cases[] = {
        {"hidden", "true", true, HTCLIENT, nullptr},
        {"not configured", "false", true, HTCLIENT, arrow},
        {"inactive", "true", false, HTCLIENT, arrow},
        {"caption area", "true", true, HTCAPTION, arrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->set_config_options("Hidemouse", c.hide);
        window->set_active(c.active);
        SetCursor(c.shown == nullptr ? arrow : nullptr);  // start from the other state
        EXPECT_EQ(send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window->hwnd()), MAKELPARAM(c.hit, WM_MOUSEMOVE)), 0);
        EXPECT_EQ(vemo_test::shown_cursor(), c.shown);
    }
    // Moving the pointer over the window asks for the cursor each time (the
    // headless desktop's pointer).
    if (!vemo::testing::headless_desktop()) return;
    renderer->set_config_options("Hidemouse", "true");
    window->set_active(true);
    SetCursor(arrow);
    vemo::testing::move_pointer_on_desktop(400, 300);
    EXPECT_EQ(vemo_test::shown_cursor(), nullptr);
}

TEST_F(ConfiguredWindowProcedureTest, CaptionPressStartsADragOnlyInsideTheCaptionRectangle) {
    renderer->set_config_options("Caption", "{0,0,0,30}");  // (0, 0, 65535, 30)
    struct Case {
        int x, y;
        bool drags;
    } cases[] = {{400, 29, true}, {400, 30, false}, {0, 0, true}, {65534, 0, true},
                 // Coordinates are read unsigned: -1 is 65535, outside on the right.
                 {-1, 5, false}};
    // The pointer is where the press happened, 7 right of and 3 below the
    // window's corner (112, 84 on the headless desktop).
    const vemo::Point corner = window->position();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        window->set_drag_caption(false);
        Window_Event_Utilities::drag_caption_delta_ = vemo::Point(-1, -1);
        move_pointer(static_cast<int>(corner.x) + 7, static_cast<int>(corner.y) + 3);
        EXPECT_EQ(send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y)), 0);
        EXPECT_EQ(window->drag_caption(), c.drags);
        if (c.drags) {
            EXPECT_EQ(vemo_test::xy(Window_Event_Utilities::drag_caption_delta_), std::make_pair(7.0f, 3.0f));
        } else {
            EXPECT_EQ(vemo_test::xy(Window_Event_Utilities::drag_caption_delta_), std::make_pair(-1.0f, -1.0f));
        }
    }
    renderer->set_config_options("Caption", "{10,5,200,40}");
    window->set_drag_caption(false);
    send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(9, 20));
    EXPECT_FALSE(window->drag_caption());
    send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
    EXPECT_TRUE(window->drag_caption());
}
