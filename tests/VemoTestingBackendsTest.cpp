// The testing API drives a game's window the same whichever window system it
// runs on: the headless desktop, the SDL backend (ctest's WindowSystemOnSdl,
// VEMO_VIDEO=sdl on SDL's offscreen driver) and Windows. The game's own pump
// sees the pointer, the buttons, the keys and their characters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform.h"
#include "VemoRenderWindow.h"
#include "VemoRoot.h"
#include "VemoTesting.h"
#include "VemoWindowEventUtilities.h"

using namespace vemo_platform;

namespace {

struct Heard {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
std::vector<Heard> heard;
WNDPROC engine_procedure = nullptr;

// In front of the engine's procedure: what the game's window is told.
LRESULT listening_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR: heard.push_back(Heard{message, wparam, lparam}); break;
        default: break;
    }
    return CallWindowProc(engine_procedure, hwnd, message, wparam, lparam);
}

class Testing_Api_Backends : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::make_unique<vemo::Root>();
        window_ = root_->initialise("testing api");
        ASSERT_NE(window_, nullptr);
        hwnd_ = window_from_handle(window_->window_handle());
        engine_procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&listening_procedure)));
        pump();
        heard.clear();
    }
    void TearDown() override {
        if (hwnd_) SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(engine_procedure));
        root_.reset();
    }
    // The frame loop's pump, a few times over: what a window system delivers
    // late arrives too.
    void pump() {
        for (int i = 0; i < 3; ++i) vemo::Window_Event_Utilities::message_pump();
    }
    std::vector<Heard> of(UINT message) const {
        std::vector<Heard> out;
        for (const Heard& h : heard) {
            if (h.message == message) out.push_back(h);
        }
        return out;
    }
    POINT client_pointer() const {
        POINT p{0, 0};
        GetCursorPos(&p);
        ScreenToClient(hwnd_, &p);
        return p;
    }

    std::unique_ptr<vemo::Root> root_;
    vemo::Render_Window* window_ = nullptr;
    HWND hwnd_ = nullptr;
};

}  // namespace

TEST_F(Testing_Api_Backends, PointerAndButtonsReachTheWindowAndStayWherePut) {
    vemo::testing::move_pointer(window_, 40, 30);
    pump();
    const std::vector<Heard> moves = of(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    // Every move the window heard is the scripted one.
    for (const Heard& m : moves) EXPECT_EQ(m.lparam, MAKELPARAM(40, 30));
    EXPECT_EQ(client_pointer().x, 40);
    EXPECT_EQ(client_pointer().y, 30);

    vemo::testing::move_pointer(window_, 120, 90);
    vemo::testing::press_button(window_, vemo::MB_Left, true, 120, 90);
    vemo::testing::press_button(window_, vemo::MB_Left, false, 120, 90);
    pump();
    EXPECT_EQ(of(WM_MOUSEMOVE).back().lparam, MAKELPARAM(120, 90));
    ASSERT_EQ(of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(of(WM_LBUTTONDOWN)[0].lparam, MAKELPARAM(120, 90));
    EXPECT_EQ(of(WM_LBUTTONUP).size(), 1u);
    EXPECT_EQ(client_pointer().x, 120);
    EXPECT_EQ(client_pointer().y, 90);
}

TEST_F(Testing_Api_Backends, KeysArriveWithTheirCharactersAndTextAsCharacters) {
    vemo::testing::press_key(window_, vemo::KC_A, true);
    vemo::testing::press_key(window_, vemo::KC_A, false);
    pump();
    ASSERT_EQ(of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(of(WM_KEYDOWN)[0].wparam, static_cast<WPARAM>('A'));
    EXPECT_EQ(of(WM_KEYUP).size(), 1u);
    // The frame loop's TranslateMessage makes the key's character.
    ASSERT_EQ(of(WM_CHAR).size(), 1u);
    EXPECT_EQ(of(WM_CHAR)[0].wparam, static_cast<WPARAM>('a'));

    heard.clear();
    vemo::testing::type_text(window_, "h\xC3\xA9");
    pump();
    ASSERT_EQ(of(WM_CHAR).size(), 2u);
    EXPECT_EQ(of(WM_CHAR)[0].wparam, static_cast<WPARAM>('h'));
    EXPECT_EQ(of(WM_CHAR)[1].wparam, static_cast<WPARAM>(0xE9));
}
