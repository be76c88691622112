// The Win32 render window: on the headless desktop on Linux, on the real one
// on Windows.
#include <gtest/gtest.h>

#include "VemoRenderWindow.h"
#include "support/WindowFixture.h"

using namespace vemo_platform;
using vemo::Window_Event_Utilities;

namespace {

// Every top-level window keeps WS_CLIPSIBLINGS. Windows also gives one created
// without WS_POPUP a caption (WS_CAPTION); our Linux layer does not.
constexpr DWORD clip_siblings = WS_CLIPSIBLINGS;
#if defined(_WIN32)
// WS_CAPTION is expected only in a window created in full screen, as it comes from creation
// without WS_POPUP. A style set later by set_fullscreen(true) is compared without it.
constexpr DWORD caption = WS_CAPTION;
#else
constexpr DWORD caption = 0;
#endif

// Tests call open() from the base fixture and then read the real window back through Win32, so the
// wrapper's own answers are checked against the system's.
class RenderWindowD3d9Test : public vemo_test::Window_Fixture {
protected:
    // Gives the outer rectangle in screen coordinates. It starts zeroed, so a failed call leaves
    // zeros beside the recorded failure.
    RECT rect() {
        RECT r{};
        EXPECT_TRUE(GetWindowRect(window->hwnd(), &r));
        return r;
    }
    // GetWindowLong returns a signed LONG. The cast lets a style with its top bit set, such as
    // 0x920A0000, compare equal to the unsigned literals.
    DWORD style() { return static_cast<DWORD>(GetWindowLong(window->hwnd(), GWL_STYLE)); }
    // The screen: 1024 x 768 on the headless desktop.
    static int screen_width() { return GetSystemMetrics(SM_CXSCREEN); }
    static int screen_height() { return GetSystemMetrics(SM_CYSCREEN); }
};

}  // namespace

// Uses a window object of its own on which create() is never called: the getters, reposition() and
// destroy() must all cope without a handle.
TEST_F(RenderWindowD3d9Test, NewWindowObjectHasNoWindow) {
    vemo_test::Counting_Window w;
    EXPECT_EQ(w.window_handle(), 0u);
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(w.active());
    EXPECT_TRUE(w.closed());
    EXPECT_EQ(vemo_test::xy(w.position()), std::make_pair(0.0f, 0.0f));
    w.reposition(10, 20);  // nothing to move
    w.destroy();           // nothing to destroy
    EXPECT_TRUE(w.closed());
}

TEST_F(RenderWindowD3d9Test, CreateCentresAPopupWindowAndRegistersIt) {
    open(800, 600);
    EXPECT_NE(window->window_handle(), 0u);
    EXPECT_TRUE(IsWindow(window->hwnd()));
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
    RECT r = rect();
    // Worked from the actual screen size, so the same test holds on a display of any resolution.
    const int left = (screen_width() - 800) / 2, top = (screen_height() - 600) / 2;  // 112, 84
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(r.bottom - r.top, 600);
    EXPECT_EQ(vemo_test::xy(window->position()), std::make_pair(float(left), float(top)));
    EXPECT_EQ(vemo_test::xy(window->size()), std::make_pair(800.0f, 600.0f));
    EXPECT_EQ(style(), 0x920A0000u | clip_siblings);
    EXPECT_TRUE(window->active());
    EXPECT_FALSE(window->closed());
    EXPECT_TRUE(window->visible());
    EXPECT_FALSE(window->fullscreen());
    // Creation stores the window in this static pointer, and destroy() must set it back to null.
    EXPECT_EQ(Window_Event_Utilities::render_window_, window.get());
    char title[32];
    GetWindowText(window->hwnd(), title, sizeof title);
    EXPECT_STREQ(title, "vemo test");
    EXPECT_EQ(GetActiveWindow(), window->hwnd());
}

TEST_F(RenderWindowD3d9Test, LargerThanTheScreenGivesANegativePosition) {
    // Sizing relative to the screen fixes the answer everywhere: (s - (s + 256)) / 2 = -128 and (s
    // - (s + 232)) / 2 = -116. Both excesses are even, so nothing is rounded.
    open(screen_width() + 256, screen_height() + 232);  // 1280 x 1000
    RECT r = rect();
    EXPECT_EQ(r.left, -128);
    EXPECT_EQ(r.top, -116);
}

TEST_F(RenderWindowD3d9Test, FullScreenWindowHasNeitherPopupNorSystemMenuBits) {
    open(640, 480, true);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(style(), 0x12000000u | clip_siblings | caption);
}

// The window class outlives the creation of the first window, so a second create() must succeed
// while that class is already registered.
TEST_F(RenderWindowD3d9Test, ASecondWindowReusesTheRegisteredClass) {
    open(320, 240);
    vemo_test::Counting_Window second;
    second.create("second", 100, 100, false);
    EXPECT_TRUE(IsWindow(second.hwnd()));
    // The static pointer holds one window only, so the last one created takes it over.
    EXPECT_EQ(Window_Event_Utilities::render_window_, &second);
    second.destroy();
}

TEST_F(RenderWindowD3d9Test, RepositionTakesTopThenLeftAndDoesNothingInFullScreen) {
    open(800, 600);
    // The first argument is the top: 10 ends up in r.top and 20 in r.left.
    window->reposition(10, 20);
    RECT r = rect();
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right - r.left, 800);
    EXPECT_EQ(window->moved_or_resized, 0);  // a move is not a resize

    window->set_fullscreen(true);
    // Must be ignored. The corner is still at 20, 10 below, which also shows that the switch to
    // full screen left it in place.
    window->reposition(50, 60);
    r = rect();
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 10);
}

TEST_F(RenderWindowD3d9Test, SetFullscreenChangesTheStyleAndMarksTheDeviceOnlyOnAChange) {
    open(800, 600);
    // The window is already windowed, so nothing may be counted. Over the whole test the counter
    // goes 0, 1, 1, 2: one step for each real change.
    window->set_fullscreen(false);
    EXPECT_EQ(window->moved_or_resized, 0);
    window->set_fullscreen(true);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_EQ(window->moved_or_resized, 1);
    // No caption bits here on either platform, because this style is set on an existing window and
    // not at creation.
    EXPECT_EQ(style(), 0x12000000u | clip_siblings);
    window->set_fullscreen(true);
    EXPECT_EQ(window->moved_or_resized, 1);
    window->set_fullscreen(false);
    EXPECT_EQ(window->moved_or_resized, 2);
    EXPECT_EQ(style(), 0x920A0000u | clip_siblings);
    // The back buffer keeps its size.
    EXPECT_EQ(vemo_test::xy(window->size()), std::make_pair(800.0f, 600.0f));
}

TEST_F(RenderWindowD3d9Test, DestroyUnregistersAndDestroysTheWindow) {
    open(800, 600);
    // Copied first, because window_handle() is 0 after destroy() and IsWindow needs the old value.
    const HWND hwnd = window->hwnd();
    window->destroy();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(window->window_handle(), 0u);
    EXPECT_FALSE(window->active());
    EXPECT_TRUE(window->closed());
    EXPECT_FALSE(window->visible());
    EXPECT_EQ(Window_Event_Utilities::render_window_, nullptr);

    // Destruction does the same.
    open(100, 100);
    // Copied for the same reason: after reset() there is no object left to ask.
    const HWND again = window->hwnd();
    window.reset();
    EXPECT_FALSE(IsWindow(again));
    EXPECT_EQ(Window_Event_Utilities::render_window_, nullptr);
}
