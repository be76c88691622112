// What a game can observe of the window system, one case per row, with the
// answers Windows gives: the same table runs against the real user32 under
// Wine, on the headless desktop and on the SDL backend (ctest's
// WindowSystemOnSdl), so our Linux layer cannot drift from Windows unnoticed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform.h"

using namespace vemo_platform;

namespace {

// Registration, creation and unregistration all go by this name.
const char* const class_name = "VEMOCONFORM";
// A key message's lParam with Alt held (the context code).
constexpr LPARAM alt_down = LPARAM(1) << 29;

// lParam is not kept, because saw matches on the window and the message number alone.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
};
std::vector<Seen> seen;

// The message is recorded before DefWindowProc runs, so messages sent from inside it come later in
// the log than their cause.
LRESULT CALLBACK_conformity(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    seen.push_back(Seen{hwnd, message, wparam});
    return DefWindowProc(hwnd, message, wparam, lparam);
}

// Finds what reached the window procedure. A posted message that still waits in the queue does not
// count, and the Alt+F4 row relies on that difference.
bool saw(HWND hwnd, UINT message) {
    for (const Seen& s : seen) {
        if (s.hwnd == hwnd && s.message == message) return true;
    }
    return false;
}

// Everything waiting in the thread's queue goes; a window waiting to be
// painted would come back for ever.
void drop_queued_messages() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
#if defined(_WIN32)
        // PM_REMOVE does not take WM_PAINT away: it is made anew while the window has an update
        // region, so the region must be emptied.
        if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
#endif
    }
}

class Conformity {
public:
    // Hidden, so that no painting or activation comes in between.
    HWND make(DWORD style) {
        HWND hwnd = CreateWindowEx(0, class_name, "conformity", style, 10, 10, 120, 90, nullptr, nullptr,
                                   GetModuleHandle(nullptr), nullptr);
        EXPECT_NE(hwnd, nullptr);
        // A failed creation is noted but does not stop the case, so the null handle is kept out of
        // the list TearDown walks.
        if (hwnd) windows.push_back(hwnd);
        return hwnd;
    }
    std::vector<HWND> windows;
};

struct Conformity_Case {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores.
    const char* name;
    std::function<void(Conformity&)> check;
};

class WinConformityTest : public ::testing::TestWithParam<Conformity_Case> {
protected:
    void SetUp() override {
        drop_queued_messages();
        // Cleared after the queue, since PeekMessage can itself deliver sent messages to a window
        // procedure. From here on the log also holds what a window receives while it is being
        // created.
        seen.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = &CALLBACK_conformity;
        wc.lpszClassName = class_name;
        // The erase-background row depends on this brush: with it DefWindowProc answers 1.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override {
        // The windows go first, because a class cannot be unregistered while a window of it
        // exists. A case may have destroyed its own, hence the IsWindow test.
        for (HWND hwnd : conformity.windows) {
            if (IsWindow(hwnd)) DestroyWindow(hwnd);
        }
        EXPECT_TRUE(UnregisterClass(class_name, GetModuleHandle(nullptr)));
        drop_queued_messages();
    }
    Conformity conformity;
};

// A failed ASSERT inside a row's lambda leaves the lambda alone; TearDown still destroys the
// windows that make collected.
TEST_P(WinConformityTest, AnswersAsWindowsDoes) { GetParam().check(conformity); }

INSTANTIATE_TEST_SUITE_P(
    Table, WinConformityTest,
    ::testing::Values(
        Conformity_Case{"TopLevelWindowsClipSiblings",
                        [](Conformity& c) {
                            HWND popup = c.make(WS_POPUP);
                            HWND overlapped = c.make(WS_OVERLAPPEDWINDOW);
                            EXPECT_TRUE(GetWindowLong(popup, GWL_STYLE) & WS_CLIPSIBLINGS);
                            EXPECT_TRUE(GetWindowLong(overlapped, GWL_STYLE) & WS_CLIPSIBLINGS);
                            // A new style does not take it away.
                            SetWindowLong(popup, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_SYSMENU));
                            // The full value is compared, so the test also shows that WS_SYSMENU
                            // was taken over. WS_POPUP is the top bit, which makes the LONG
                            // negative, hence the cast.
                            EXPECT_EQ(static_cast<DWORD>(GetWindowLong(popup, GWL_STYLE)),
                                      WS_POPUP | WS_SYSMENU | WS_CLIPSIBLINGS);
                        }},
        Conformity_Case{"BackgroundIsErasedOnlyForAWindowWithABrush",
                        [](Conformity& c) {
                            EXPECT_EQ(DefWindowProc(nullptr, WM_ERASEBKGND, 0, 0), 0);
                            EXPECT_EQ(DefWindowProc(c.make(WS_POPUP), WM_ERASEBKGND, 0, 0), 1);
                        }},
        Conformity_Case{"PostedKeyDownIsTranslatedIntoACharacter",
                        [](Conformity& c) {
                            HWND hwnd = c.make(WS_POPUP);
                            // 'A' without Shift, scan code 0x1E.
                            ASSERT_TRUE(PostMessage(hwnd, WM_KEYDOWN, 'A', 1 | (0x1E << 16)));
                            MSG msg;
                            ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
                            ASSERT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
                            // The character is not returned here but posted to the queue, so a
                            // second PeekMessage has to fetch it.
                            TranslateMessage(&msg);
                            ASSERT_TRUE(PeekMessage(&msg, hwnd, 0, 0, PM_REMOVE));
                            EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
                            EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
                        }},
        Conformity_Case{"QuitComesAfterPostedMessagesWhateverTheRange",
                        [](Conformity& c) {
                            HWND hwnd = c.make(WS_POPUP);
                            // Quit is requested before the post on purpose: it must still come out
                            // second.
                            PostQuitMessage(3);
                            PostMessage(hwnd, WM_USER + 1, 0, 0);
                            MSG msg;
                            ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
                            EXPECT_EQ(msg.message, WM_USER + 1u);
                            // Nothing posted falls into this range, so a true answer can come from
                            // the quit request alone.
                            ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 5, WM_USER + 6, PM_REMOVE));
                            EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
                            EXPECT_EQ(msg.wParam, 3u);
                            EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
                        }},
        Conformity_Case{"AltF4PostsTheCloseCommand",
                        [](Conformity& c) {
                            HWND hwnd = c.make(WS_POPUP | WS_SYSMENU);
                            // Drops the creation messages, so that the log shows just what the key
                            // message causes.
                            seen.clear();
                            EXPECT_EQ(DefWindowProc(hwnd, WM_SYSKEYDOWN, VK_F4, alt_down | 1), 0);
                            EXPECT_FALSE(saw(hwnd, WM_SYSCOMMAND)) << "sent, not posted";
                            MSG msg;
                            ASSERT_TRUE(PeekMessage(&msg, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
                            // The system uses the low four bits of a WM_SYSCOMMAND wParam itself,
                            // so they are masked off before comparing.
                            EXPECT_EQ(msg.wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
                            // The command was taken from the queue but not dispatched, so the
                            // window must still exist.
                            EXPECT_TRUE(IsWindow(hwnd));
                        }},
        Conformity_Case{"PopupsAreAskedNoMinMaxInfo",
                        [](Conformity& c) {
                            HWND popup = c.make(WS_POPUP);
                            HWND overlapped = c.make(WS_OVERLAPPEDWINDOW);
                            // The question, where it is asked, comes during creation, so the log
                            // already has the answer once make returns.
                            EXPECT_FALSE(saw(popup, WM_GETMINMAXINFO));
                            EXPECT_TRUE(saw(overlapped, WM_GETMINMAXINFO));
                        }}),
    [](const ::testing::TestParamInfo<Conformity_Case>& info) { return std::string(info.param.name); });

}  // namespace
