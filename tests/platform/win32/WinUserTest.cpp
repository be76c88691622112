// The user32 subset on the headless desktop: windows, the queue, the default
// procedure, and the messages the desktop's user actions produce. What needs
// no user (windows, the queue, the default procedure) runs against the real
// user32 on Windows too; the desktop's user, its metrics and the backends are
// our Linux layer's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "Platform.h"
#include "support/PlatformHooks.h"
#if defined(_WIN32)
#  include <windowsx.h>  // GET_X_LPARAM, GET_Y_LPARAM
#else
#  include <unistd.h>

#  include "headless/HeadlessDesktop.h"
#  include "win32/WinInput.h"
#  include "win32/WinPresent.h"
#endif

using namespace vemo_platform;

namespace {

// The parameters are kept as plain numbers. One that was a pointer, such as WM_CREATE's, must not
// be followed later, since its target need not outlive the message.
struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// One log for all windows, in order of arrival. Tests clear it halfway to look at the effect of a
// single call.
std::vector<Logged> logged;
LPVOID create_param_seen = nullptr;

LRESULT CALLBACK_recording(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    logged.push_back(Logged{hwnd, message, wparam, lparam});
    // Read now, while the CREATESTRUCT is still valid. A window created without a parameter sets
    // this to null.
    if (message == WM_CREATE) create_param_seen = reinterpret_cast<CREATESTRUCT*>(lparam)->lpCreateParams;
    return DefWindowProc(hwnd, message, wparam, lparam);
}

// Works for a destroyed window too, because the handle is just compared and not used.
std::vector<UINT> messages_of(HWND hwnd) {
    std::vector<UINT> out;
    for (const Logged& l : logged) {
        if (l.hwnd == hwnd) out.push_back(l.message);
    }
    return out;
}

// The messages a window got against the ones our Linux layer sends: exactly
// those. Windows sends others besides (activation's and painting's own,
// WM_WINDOWPOSCHANGING ...): there the expected ones must come in this order
// among them.
::testing::AssertionResult got(HWND hwnd, const std::vector<UINT>& expected) {
    const std::vector<UINT> seen = messages_of(hwnd);
#if defined(_WIN32)
    // Counts how many of the expected messages were met in order. With WM_WINDOWPOSCHANGED and
    // WM_MOVE expected, a log of WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE leaves next at
    // 0, then 1, then 2, which is the expected size, so it passes.
    std::size_t next = 0;
    for (UINT m : seen) {
        if (next < expected.size() && m == expected[next]) ++next;
    }
    const bool ok = next == expected.size();
#else
    // Here one extra, missing or swapped message fails the test.
    const bool ok = seen == expected;
#endif
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream text;
    // The numbers are printed in hexadecimal, as the Windows headers write them.
    text << std::hex << "got";
    for (UINT m : seen) text << " 0x" << m;
    text << ", expected";
    for (UINT m : expected) text << " 0x" << m;
    return ::testing::AssertionFailure() << text.str();
}

// Searches backwards through the messages of all windows and gives null if there is none. The
// pointer leads into the log, so it is good just until the next message is recorded or the log is
// cleared.
const Logged* last_of(UINT message) {
    for (auto it = logged.rbegin(); it != logged.rend(); ++it) {
        if (it->message == message) return &*it;
    }
    return nullptr;
}

#if defined(_WIN32)
BOOL CALLBACK destroy_test_window(HWND hwnd, LPARAM) {
    char name[16] = {};
    // A class name too long for the buffer arrives cut to 15 characters and so cannot be mistaken
    // for the seven of TESTWND.
    if (GetClassNameA(hwnd, name, sizeof name) && _stricmp(name, "TESTWND") == 0) DestroyWindow(hwnd);
    // TRUE keeps the enumeration going to the next window.
    return TRUE;
}

// What an earlier test left in the thread's queue. A window waiting to be
// painted would come back for ever.
void drop_queued_messages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
    }
}
#endif

class WinUserTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        drop_queued_messages();
#else
        // A fatal failure in SetUp keeps the test body from running, so no test goes on against a
        // real display.
        ASSERT_TRUE(headless::in_use()) << "tests run with VEMO_VIDEO=headless";
        headless::reset_desktop();
#endif
        // Comes after the reset, so that nothing from an earlier test's windows stays in the log.
        logged.clear();
        WNDCLASS wc{};
        // With this style the second of two quick presses arrives as a double-click message
        // instead of another button-down.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CALLBACK_recording;
        wc.lpszClassName = "TESTWND";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override {
#if defined(_WIN32)
        // What the headless desktop's reset does on Linux: the test's windows,
        // its class and its messages go.
        EnumThreadWindows(GetCurrentThreadId(), destroy_test_window, 0);
        // Succeeds just when no window of the class is left, so the enumeration has to come before
        // it.
        EXPECT_TRUE(UnregisterClass("TESTWND", nullptr));
        drop_queued_messages();
#else
        headless::reset_desktop();
#endif
    }

    // A popup without a border has no frame, so its client area is as large as the window. The
    // tests rely on this when they compare WM_SIZE with the size they asked for.
    HWND make(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
        HWND hwnd = CreateWindow("TESTWND", "test", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        return hwnd;
    }

    // Takes every queued message, translated and dispatched, as a game's pump does.
    int pump() {
        MSG msg;
        int n = 0;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Has to come before the dispatch, so that the character is already queued when the
            // window handles the key.
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            ++n;
        }
        return n;
    }
};

}  // namespace

TEST_F(WinUserTest, ClassNamesAreUniqueWithoutRegardToCase) {
    WNDCLASS wc{};
    wc.lpfnWndProc = &CALLBACK_recording;
    wc.lpszClassName = "testwnd";
    // SetUp has registered the same name in capitals, so this one must be refused.
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(CreateWindow("NOSUCHCLASS", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
#if defined(_WIN32)
    // Wine says ERROR_CLASS_DOES_NOT_EXIST where Windows says ERROR_CANNOT_FIND_WND_CLASS.
    EXPECT_TRUE(GetLastError() == ERROR_CANNOT_FIND_WND_CLASS || GetLastError() == ERROR_CLASS_DOES_NOT_EXIST)
        << GetLastError();
#else
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
#endif
}

TEST_F(WinUserTest, CreationSendsItsMessagesAndShowsAndActivatesAVisibleWindow) {
    int param = 0;
    // The class name is written in a third mix of cases, which shows that creation ignores case as
    // registration does.
    HWND hwnd = CreateWindowEx(0, "TestWnd", "title", WS_POPUP | WS_VISIBLE, -10, 20, 300, 200, nullptr, nullptr,
                               GetModuleHandle(nullptr), &param);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(create_param_seen, &param);
    // A popup is asked for no WM_GETMINMAXINFO.
    EXPECT_TRUE(got(hwnd, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
    // The activation kind is in the low word; the high word tells whether the window is minimised.
    EXPECT_EQ(LOWORD(last_of(WM_ACTIVATE)->wparam), WA_ACTIVE);
    // WM_MOVE packs signed 16-bit coordinates.
    EXPECT_EQ(GET_X_LPARAM(last_of(WM_MOVE)->lparam), -10);
    EXPECT_EQ(GET_Y_LPARAM(last_of(WM_MOVE)->lparam), 20);
    EXPECT_EQ(LOWORD(last_of(WM_SIZE)->lparam), 300);
    EXPECT_EQ(HIWORD(last_of(WM_SIZE)->lparam), 200);

    RECT r;
    ASSERT_TRUE(GetWindowRect(hwnd, &r));
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.top, 20);
    // The right and bottom edges are position plus size: -10 + 300 = 290, and below 20 + 200 =
    // 220.
    EXPECT_EQ(r.right, 290);
    EXPECT_EQ(r.bottom, 220);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    // Every top-level window has WS_CLIPSIBLINGS.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS);
    char title[16];
    // The returned length leaves out the terminating null.
    EXPECT_EQ(GetWindowText(hwnd, title, sizeof title), 5);
    EXPECT_STREQ(title, "title");
}

TEST_F(WinUserTest, QueueIsFirstInFirstOutAndFilters) {
#if defined(_WIN32)
    // Hidden: on Windows a shown window's WM_PAINT comes out of an empty queue.
    HWND a = make(0, 0, 10, 10, WS_POPUP);
    HWND b = make(0, 0, 10, 10, WS_POPUP);
#else
    HWND a = make(0, 0, 10, 10);
    HWND b = make(0, 0, 10, 10);
#endif
    // Each message has its own number and parameters, so the peeks below can tell which one came
    // out. They are taken out of order by filters, and the first one posted is left for last.
    PostMessage(a, WM_USER + 1, 11, 12);
    PostMessage(b, WM_USER + 2, 21, 22);
    PostMessage(nullptr, WM_USER + 3, 31, 32);
    PostQuitMessage(5);

    MSG msg;
    // Without removal the message stays.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // The oldest message is shown and stays; it is still there to be removed further down.
    EXPECT_EQ(msg.message, WM_USER + 1u);
    // Window filter, thread-message filter, number range.
    ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_REMOVE));
    // The filter for b passes over the older message for a.
    EXPECT_EQ(msg.message, WM_USER + 2u);
    // A window handle of -1 asks for messages posted to the thread, which carry a null window.
    ASSERT_TRUE(PeekMessage(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    // WM_QUIT comes whatever the range asked for.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    // The two messages in this range are already gone and a's WM_USER + 1 lies below it, so
    // nothing matches and the quit gets through although a message is still waiting.
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);

    logged.clear();
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    // The filtered peeks left this message and its parameters untouched.
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_EQ(msg.wParam, 11u);
    EXPECT_EQ(msg.lParam, 12);
    DispatchMessage(&msg);
    // Taking a message out does not call the window procedure; the one entry comes from the
    // dispatch.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, WM_USER + 1u);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));

    // Messages of a destroyed window are dropped, and posting to it fails.
    PostMessage(b, WM_USER, 0, 0);
    // Must follow the post, since the test is about a message already waiting when its window
    // goes.
    DestroyWindow(b);
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(b, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WinUserTest, SetWindowPosMovesWithoutResizingAndReportsTheMove) {
    HWND hwnd = make(100, 100, 400, 300);
    logged.clear();
    // SWP_NOSIZE makes the two zeros for width and height count for nothing.
    ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, -50, 60, 0, 0, SWP_NOSIZE));
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, -50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 300);
    EXPECT_TRUE(got(hwnd, {WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_EQ(GET_X_LPARAM(last_of(WM_MOVE)->lparam), -50);

    logged.clear();
    // SWP_NOMOVE makes the position 0, 0 count for nothing: the window stays at -50, 60, on which
    // the rest of the test builds.
    SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(got(hwnd, {WM_WINDOWPOSCHANGED, WM_SIZE}));
    EXPECT_EQ(last_of(WM_SIZE)->wparam, SIZE_RESTORED);
    EXPECT_EQ(last_of(WM_SIZE)->lparam, MAKELPARAM(640, 480));

    // Same place: nothing sent (Windows still asks with WM_WINDOWPOSCHANGING,
    // but reports no change).
    logged.clear();
    SetWindowPos(hwnd, nullptr, -50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
#if defined(_WIN32)
    for (UINT m : messages_of(hwnd)) EXPECT_TRUE(m != WM_WINDOWPOSCHANGED && m != WM_MOVE && m != WM_SIZE) << m;
#else
    EXPECT_TRUE(messages_of(hwnd).empty());
#endif

    POINT p{10, 70};
    ASSERT_TRUE(ScreenToClient(hwnd, &p));
    // Client coordinates are the screen point less the window's corner: 10 - (-50) = 60 and 70 -
    // 60 = 10.
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 10);
}

TEST_F(WinUserTest, DefaultProcedureClosesOnWmCloseAndAltF4) {
    HWND a = make(0, 0, 10, 10);
    // SendMessage returns after the window procedure has finished, so the window must be gone at
    // once, without a pump.
    SendMessage(a, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(messages_of(a).back(), WM_NCDESTROY);

#if VEMO_PLATFORM_HOOKS
    // The headless desktop's user types Alt+F4.
    HWND b = make(0, 0, 10, 10);
    headless::press_key(VK_MENU, true);
    headless::press_key(VK_F4, true);
    // One pump carries the whole chain: the F4 key message makes DefWindowProc post WM_SYSCOMMAND,
    // a later turn dispatches that, and it leads to WM_CLOSE and the destruction.
    pump();
    EXPECT_FALSE(IsWindow(b));
    const std::vector<UINT> seen = messages_of(b);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_SYSCOMMAND), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_CLOSE), seen.end());
#endif
}

namespace {
WNDPROC previous_proc = nullptr;
int hook_calls = 0;
// Answers WM_USER + 7 itself and hands the rest to the procedure it replaced. CallWindowProc is
// used because on Windows the stored value may be a handle that cannot be called directly.
LRESULT hook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER + 7) {
        ++hook_calls;
        return 99;
    }
    return CallWindowProc(previous_proc, hwnd, message, wparam, lparam);
}
}  // namespace

TEST_F(WinUserTest, SubclassingPutsAProcedureInFrontOfTheWindowsOwn) {
    HWND hwnd = make(0, 0, 10, 10);
    // The call returns the procedure it replaces, which the hook needs for passing messages on.
    previous_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hook)));
    EXPECT_EQ(previous_proc, &CALLBACK_recording);
    logged.clear();
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 7, 0, 0), 99);
    EXPECT_EQ(hook_calls, 1);
    // The recording procedure did not run, so the hook really stands in front of it.
    EXPECT_TRUE(logged.empty());
    SendMessage(hwnd, WM_USER + 8, 0, 0);
    ASSERT_EQ(logged.size(), 1u);
    // A message the hook does not know still reaches the window's own procedure, once.
    EXPECT_EQ(logged[0].message, WM_USER + 8u);
}

#if VEMO_PLATFORM_HOOKS
// The headless desktop's user, its metrics and cursor, and the video backends
// are our Linux layer's own.
TEST_F(WinUserTest, PointerMovesAndClicksArriveInClientCoordinates) {
    make(100, 50, 200, 100);
    headless::move_pointer(130, 60);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 130);
    EXPECT_EQ(p.y, 60);
    // WM_SETCURSOR is sent at once; WM_MOUSEMOVE waits in the queue.
    ASSERT_NE(last_of(WM_SETCURSOR), nullptr);
    // The low word says which part of the window the pointer is on, the high word which mouse
    // message gave rise to the question.
    EXPECT_EQ(LOWORD(last_of(WM_SETCURSOR)->lparam), HTCLIENT);
    EXPECT_EQ(HIWORD(last_of(WM_SETCURSOR)->lparam), WM_MOUSEMOVE);
    EXPECT_EQ(last_of(WM_MOUSEMOVE), nullptr);
    EXPECT_EQ(pump(), 1);
    // The window's corner is at 100, 50, so screen point 130, 60 becomes 130 - 100 = 30 and 60 -
    // 50 = 10.
    EXPECT_EQ(last_of(WM_MOUSEMOVE)->lparam, MAKELPARAM(30, 10));

    // The right button goes down and up while the left is held, so that each of the four messages
    // carries a different set of buttons. A press counts its own button as down; a release no
    // longer does.
    headless::press_button(VK_LBUTTON, true);
    headless::press_button(VK_RBUTTON, true);
    headless::press_button(VK_RBUTTON, false);
    headless::press_button(VK_LBUTTON, false);
    pump();
    ASSERT_NE(last_of(WM_LBUTTONDOWN), nullptr);
    EXPECT_EQ(last_of(WM_LBUTTONDOWN)->lparam, MAKELPARAM(30, 10));
    EXPECT_EQ(last_of(WM_LBUTTONDOWN)->wparam, MK_LBUTTON);
    EXPECT_EQ(last_of(WM_RBUTTONDOWN)->wparam, MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(last_of(WM_RBUTTONUP)->wparam, MK_LBUTTON);
    EXPECT_EQ(last_of(WM_LBUTTONUP)->wparam, 0u);

    // Outside every window nothing is sent.
    logged.clear();
    // The window reaches to 300, 150, so this point is on the desktop but off the window. Both
    // buttons are up by now.
    headless::move_pointer(1000, 700);
    headless::press_button(VK_LBUTTON, true);
    headless::press_button(VK_LBUTTON, false);
    EXPECT_EQ(pump(), 0);
    EXPECT_TRUE(logged.empty());
}

TEST_F(WinUserTest, KeysCarryWin32EncodingsAndTranslateToCharacters) {
    make(0, 0, 10, 10);
    // Drops the creation messages, so that the indexes below count from the key press.
    logged.clear();
    headless::press_key('A', true);
    headless::press_key('A', false);
    pump();
    // Both key events were queued before the pump, yet the character must come between them, ahead
    // of the waiting WM_KEYUP.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].message, WM_KEYDOWN);
    EXPECT_EQ(logged[0].wparam, static_cast<WPARAM>('A'));
    EXPECT_EQ(logged[0].lparam, 0x001E0001);  // scan code 0x1E, repeat 1
    EXPECT_EQ(logged[1].message, WM_CHAR);
    EXPECT_EQ(logged[1].wparam, static_cast<WPARAM>('a'));
    EXPECT_EQ(logged[2].message, WM_KEYUP);
    // The key-down value with bits 30 and 31 added: the key was down before, and it is now being
    // released. The literal is unsigned, so a wider LPARAM does not get its sign bit spread.
    EXPECT_EQ(logged[2].lparam, static_cast<LPARAM>(0xC01E0001u));

    // Shift makes capitals and symbols; Return makes a carriage return.
    struct Case {
        int vkey;
        bool shift;
        WPARAM ch;
    } cases[] = {{'A', true, 'A'}, {'1', true, '!'}, {VK_OEM_2, false, '/'}, {VK_RETURN, false, 0x0D},
                 {VK_SPACE, false, ' '}};
    for (const Case& c : cases) {
        logged.clear();
        if (c.shift) headless::press_key(VK_LSHIFT, true);
        headless::press_key(c.vkey, true);
        headless::press_key(c.vkey, false);
        // Released again so that the next row starts without Shift.
        if (c.shift) headless::press_key(VK_LSHIFT, false);
        // Shift is already up when the pump starts, yet the character must be a capital:
        // translation has to use the key state that belongs to the message, not the present one.
        pump();
        const Logged* ch = last_of(WM_CHAR);
        // Fatal, because the next line reads through the pointer. The log was cleared for this
        // row, so an earlier row's character cannot stand in.
        ASSERT_NE(ch, nullptr) << c.vkey;
        EXPECT_EQ(ch->wparam, c.ch) << c.vkey;
    }
    // Shift's own messages name the generic key.
    logged.clear();
    headless::press_key(VK_RSHIFT, true);
    headless::press_key(VK_RSHIFT, false);
    pump();
    EXPECT_EQ(last_of(WM_KEYUP)->wparam, static_cast<WPARAM>(VK_SHIFT));

    // With Alt held keys become system keys and characters WM_SYSCHAR.
    logged.clear();
    headless::press_key(VK_MENU, true);
    headless::press_key('X', true);
    headless::press_key('X', false);
    headless::press_key(VK_MENU, false);
    pump();
    ASSERT_NE(last_of(WM_SYSKEYDOWN), nullptr);
    EXPECT_EQ(last_of(WM_SYSKEYDOWN)->wparam, static_cast<WPARAM>('X'));
    EXPECT_TRUE(last_of(WM_SYSKEYDOWN)->lparam & KF_ALTDOWN_BIT);
    EXPECT_EQ(last_of(WM_SYSCHAR)->wparam, static_cast<WPARAM>('x'));
    // Alt is released after X, so the last system key-up is Alt's own.
    EXPECT_EQ(last_of(WM_SYSKEYUP)->wparam, static_cast<WPARAM>(VK_MENU));
    // Nothing may arrive twice, once as a system message and once as an ordinary one.
    EXPECT_EQ(last_of(WM_CHAR), nullptr);
    EXPECT_EQ(last_of(WM_KEYDOWN), nullptr);
}

// The test does not pump: this state follows the keys themselves and not the messages taken from
// the queue.
TEST_F(WinUserTest, AsyncKeyStateReportsDownNowAndPressedSinceLastCall) {
    make(0, 0, 10, 10);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
    headless::press_key(VK_SPACE, true);
    // The high bit means down now, the low bit pressed since the last call. Asking clears the low
    // bit, so the same question gives 0x8001 and then 0x8000. The cast keeps the sign of a SHORT
    // out of the comparison.
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(VK_SPACE)), 0x8001u);
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(VK_SPACE)), 0x8000u);
    headless::press_key(VK_SPACE, false);
    // A release does not set the low bit, and the press was already reported.
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
    // A press and release between two calls still shows in the low bit.
    headless::press_key(VK_SPACE, true);
    headless::press_key(VK_SPACE, false);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 1);
    headless::press_key(VK_RSHIFT, true);
    // The generic code answers for the right Shift key as well, while the left key's own code must
    // stay up.
    EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetAsyncKeyState(VK_RSHIFT) & 0x8000);
    EXPECT_FALSE(GetAsyncKeyState(VK_LSHIFT) & 0x8000);
    headless::move_pointer(5, 5);
    headless::press_button(VK_LBUTTON, true);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
}

TEST_F(WinUserTest, ActivationAndMinimisingSendTheirMessages) {
    HWND hwnd = make(0, 0, 100, 100);
    logged.clear();
    // Null takes the activation away without giving it to another window of ours.
    headless::activate(nullptr);
    ASSERT_NE(last_of(WM_ACTIVATE), nullptr);
    // The whole value is compared, so the high word must be 0 as well: the window is not
    // minimised.
    EXPECT_EQ(last_of(WM_ACTIVATE)->wparam, static_cast<WPARAM>(WA_INACTIVE));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    headless::activate(hwnd);
    EXPECT_EQ(LOWORD(last_of(WM_ACTIVATE)->wparam), WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), hwnd);

    logged.clear();
    headless::minimize(hwnd);
    EXPECT_EQ(last_of(WM_SIZE)->wparam, SIZE_MINIMIZED);
    EXPECT_EQ(last_of(WM_SIZE)->lparam, 0);
    // Minimising also takes the activation away, so WM_ACTIVATE comes along with WM_SIZE.
    EXPECT_EQ(LOWORD(last_of(WM_ACTIVATE)->wparam), WA_INACTIVE);
    EXPECT_EQ(HIWORD(last_of(WM_ACTIVATE)->wparam), 1);  // minimised
    headless::restore(hwnd);
    EXPECT_EQ(last_of(WM_SIZE)->wparam, SIZE_RESTORED);
    // Minimising reported a size of 0, but the window's real size must have been kept for this.
    EXPECT_EQ(last_of(WM_SIZE)->lparam, MAKELPARAM(100, 100));

    // The size stays at 100 by 100, so this is a pure move.
    headless::user_set_window_rect(hwnd, 30, 40, 100, 100);
    EXPECT_EQ(last_of(WM_MOVE)->lparam, MAKELPARAM(30, 40));
    headless::change_resolution(800, 600);
    EXPECT_EQ(last_of(WM_DISPLAYCHANGE)->lparam, MAKELPARAM(800, 600));
    // The metric has to follow the new resolution and not the one the desktop started with.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
}

TEST_F(WinUserTest, DesktopMetricsCursorsAndFrames) {
    // These are the sizes after a reset, whatever resolution another test has set.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursor(GetModuleHandle(nullptr), IDC_ARROW), nullptr);  // no resources of our own
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    EXPECT_EQ(headless::shown_cursor(), arrow);
    SetCursor(nullptr);
    EXPECT_EQ(headless::shown_cursor(), nullptr);
    // SetCursor returns the cursor that was there before, here the null set above.
    EXPECT_EQ(SetCursor(arrow), nullptr);
    EXPECT_EQ(headless::shown_cursor(), arrow);

    HWND hwnd = make(0, 0, 4, 4);
    unsigned int pixels[16] = {};
    // A row is 4 pixels of 4 bytes, so 16 is the smallest distance between rows that fits. The
    // call below with 8 must be refused.
    EXPECT_TRUE(backend::present_frame(hwnd, pixels, 4, 4, 16));
    EXPECT_FALSE(backend::present_frame(hwnd, pixels, 4, 4, 8));  // rows overlap
    EXPECT_FALSE(backend::present_frame(nullptr, pixels, 4, 4, 16));
    // Of the three calls above just the first succeeded, and refused frames do not count.
    EXPECT_EQ(backend::present_count(hwnd), 1u);
    EXPECT_TRUE(backend::set_full_screen(hwnd, true));
    EXPECT_TRUE(backend::is_full_screen(hwnd));
}

// Both run in a child process: none where there is no fork (the web).
#if defined(GTEST_HAS_DEATH_TEST)
// The backend choice runs in a fresh process, where no backend exists yet.
struct No_Display_Case {
    const char* name;
    const char* sdl_driver;  // null: not set
    // Put into a regular expression and followed by ".*", so an empty text accepts whatever reason
    // is printed.
    const char* reason;
};

class NoDisplayTest : public ::testing::TestWithParam<No_Display_Case> {};

TEST_P(NoDisplayTest, FallsBackToHeadlessWithOneLine) {
    // In this style the child starts the program again and runs this one test up to the death
    // statement, instead of carrying on from a copy of the parent's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const No_Display_Case& c = GetParam();
    // The environment is changed inside the child, so other tests keep theirs. The pattern is
    // anchored at both ends: the child's error output must begin and end with this message.
    EXPECT_EXIT(
        {
            unsetenv("VEMO_VIDEO");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (c.sdl_driver) {
                setenv("SDL_VIDEODRIVER", c.sdl_driver, 1);
            } else {
                unsetenv("SDL_VIDEODRIVER");
            }
            std::exit(headless::in_use() && GetSystemMetrics(SM_CXSCREEN) == 1024 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        std::string("^vemo: no display could be opened \\(") + c.reason + ".*\\); using the headless video backend\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplayTest,
    ::testing::Values(No_Display_Case{"NoDisplayVariables", nullptr, "neither DISPLAY nor WAYLAND_DISPLAY"},
                      No_Display_Case{"UnusableDriver", "no-such-video-driver", ""}),
    [](const ::testing::TestParamInfo<No_Display_Case>& info) { return std::string(info.param.name); });

class SdlVideoBackendTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SdlVideoBackendTest, RunsAWindowOnSdlsDisplaylessDrivers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* driver = GetParam();
    // Mesa's EGL (offscreen driver) keeps allocations the leak checker cannot
    // attribute; that child leaves without the exit-time leak check.
    const bool skip_exit_checks = std::strcmp(driver, "offscreen") == 0;
    // Ends the child with a code that names the step that failed: 2 for the wrong backend, 3 for
    // the window's rectangle, 4 for the frame, 5 for closing. 0 is success.
    auto finish = [skip_exit_checks](int code) {
        if (skip_exit_checks) {
            // _exit does not flush the C streams, so it is done by hand first.
            std::fflush(nullptr);
            _exit(code);
        }
        std::exit(code);
    };
    // The child has no fixture, so it registers its own class. A window of 64 by 48 at 10, 20 must
    // end at 74, 68, and a frame row is 64 * 4 bytes.
    EXPECT_EXIT(
        {
            setenv("VEMO_VIDEO", "sdl", 1);
            setenv("SDL_VIDEODRIVER", driver, 1);
            if (headless::in_use()) finish(2);
            WNDCLASS wc{};
            wc.lpfnWndProc = &CALLBACK_recording;
            wc.lpszClassName = "SDLTEST";
            RegisterClass(&wc);
            HWND hwnd = CreateWindow("SDLTEST", "smoke", WS_POPUP | WS_VISIBLE, 10, 20, 64, 48, nullptr, nullptr,
                                     nullptr, nullptr);
            RECT r{};
            GetWindowRect(hwnd, &r);
            if (r.left != 10 || r.top != 20 || r.right != 74 || r.bottom != 68) finish(3);
            std::vector<unsigned int> frame(64 * 48, 0xFF336699u);
            if (!backend::present_frame(hwnd, frame.data(), 64, 48, 64 * 4)) finish(4);
            SetWindowPos(hwnd, HWND_NOTOPMOST, 30, 40, 0, 0, SWP_NOSIZE);
            SetCursor(nullptr);
            PostMessage(hwnd, WM_CLOSE, 0, 0);
            MSG msg;
            bool closed = false;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Stays true once WM_CLOSE has been seen. Dispatching it makes DefWindowProc
                // destroy the window, and success needs both.
                closed = closed || msg.message == WM_CLOSE;
                DispatchMessage(&msg);
            }
            finish(closed && !IsWindow(hwnd) ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlVideoBackendTest, ::testing::Values("dummy", "offscreen"));
#endif  // GTEST_HAS_DEATH_TEST

// What SDL's and the page's typed text becomes: WM_CHAR code units.
TEST(WinInputText, Utf8BecomesUtf16CodeUnits) {
    struct Case {
        const char* utf8;
        std::vector<unsigned int> units;
        // Counts characters, not code units: the emoji gives two units but one character.
        int characters;
    };
    // The emoji is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits 0x3D give 0xD83D
    // and whose lower ten bits 0x200 give 0xDE00. A sequence that breaks off gives one 0xFFFD and
    // the byte after it is still read, while a stray continuation byte gives nothing and is not
    // counted. In that row the literal is split because the "a" would otherwise be read as part of
    // the hexadecimal escape.
    const Case cases[] = {
        {"a", {0x61}, 1},
        {"\xC3\xA9", {0xE9}, 1},                      // é
        {"\xE2\x82\xAC", {0x20AC}, 1},                // €
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}, 1},   // an emoji: a surrogate pair
        {"\xE4\xBD\xA0\xE5\xA5\xBD", {0x4F60, 0x597D}, 2},
        {"\xC3(", {0xFFFD, 0x28}, 2},                  // a broken sequence
        {"\x80" "a", {0x61}, 1},                       // a stray continuation byte
        {"\xE2\x82", {0xFFFD}, 1},                    // cut short at the end
        {"Enter", {0x45, 0x6E, 0x74, 0x65, 0x72}, 5},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned int> units;
        // The units come one at a time through the callback, while the return value is the number
        // of characters.
        const int characters = input::utf16_units(c.utf8, [&](unsigned int u) { units.push_back(u); });
        EXPECT_EQ(units, c.units) << c.utf8;
        EXPECT_EQ(characters, c.characters) << c.utf8;
    }
}

#endif  // !_WIN32
