// The game's picture in a window of another size: where it goes for each
// scale mode, what the window shows, the mouse in game pixels, borderless full
// screen at run time, the window's kinds and the settings vemo.cfg gives.
// Pictures are read from the window's backend (headless, or SDL with
// VEMO_VIDEO=sdl SDL_VIDEODRIVER=offscreen: the WindowScalingSdl test), or
// from the OpenGL executor's window framebuffer (WindowScalingOpenGL).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoGameFolders.h"
#include "VemoRenderSystemD3d9.h"
#include "VemoRenderTextureD3d9.h"
#include "VemoRenderWindowD3d9.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "VemoTesting.h"
#include "VemoWindowEventListener.h"
#include "VemoWindowEventUtilities.h"
#include "VemoWindowSettings.h"
#include "Platform.h"
#include "support/BackBuffer.h"
#include "support/Environment.h"
#include "support/PlatformHooks.h"
#include "support/ScratchFiles.h"
#include "support/WindowFixture.h"
#include "stb_image_write.h"
#if VEMO_PLATFORM_HOOKS
#  include "d3d9/D3D9.h"
#  include "headless/HeadlessDesktop.h"
#  include "win32/WinPresent.h"
#endif

using namespace vemo;
using namespace vemo_platform;

namespace {

// Both sides divide by 4, so draw() fills the picture with 16 x 12 whole cells. The 4:3 shape is
// what the expected rectangles below are worked from.
constexpr unsigned GW = 64, GH = 48;  // the game's size

// ---- Where the picture goes ---------------------------------------------------

struct Rect_Case {
    Scale_Mode mode;
    // The size of the window's client area.
    unsigned cw, ch;
    // The expected rectangle in client pixels. Right and bottom lie one past the last pixel: 33 to
    // 166 is 133 columns, the last being 165.
    int left, top, right, bottom;
};

TEST(WindowSettings, PictureRectForEveryModeAndShape) {
    // Odd space left over goes to the right and bottom: (200 - 133) / 2 = 33.5 starts at 33, and a
    // 127 x 95 client at factor 1 starts at 31, 23. In the 1 x 1 client the height 48 / 64 = 0.75
    // rounds up to 1, so the picture never vanishes there.
    const Rect_Case cases[] = {
        {SCALE_NONE, 200, 100, 0, 0, 64, 48},
        {SCALE_STRETCH, 200, 100, 0, 0, 200, 100},
        {SCALE_STRETCH, 7, 5, 0, 0, 7, 5},
        // Wide client: the height limits, 64 * 100 / 48 = 133.3 wide, centred.
        {SCALE_LETTERBOX, 200, 100, 33, 0, 166, 100},
        // Tall client: the width limits, 48 * 100 / 64 = 75 high.
        {SCALE_LETTERBOX, 100, 200, 0, 62, 100, 137},
        {SCALE_LETTERBOX, 64, 48, 0, 0, 64, 48},
        {SCALE_LETTERBOX, 32, 24, 0, 0, 32, 24},
        {SCALE_LETTERBOX, 1, 1, 0, 0, 1, 1},
        // Whole factors: 3x3 fits 200 x 150 (192 x 144), 2x in 200 x 100.
        {SCALE_INTEGER, 200, 150, 4, 3, 196, 147},
        {SCALE_INTEGER, 200, 100, 36, 2, 164, 98},
        {SCALE_INTEGER, 127, 95, 31, 23, 95, 71},
        // Below 1x it letter-boxes: 50 wide, 48 * 50 / 64 = 37.5 rounds to 38.
        {SCALE_INTEGER, 50, 40, 0, 1, 50, 39},
    };
    for (const Rect_Case& c : cases) {
        const Rect r = Window_Settings::picture_rect(c.mode, GW, GH, c.cw, c.ch);
        // The message names the mode, the client size and the rectangle received, because all rows
        // share this one check.
        EXPECT_EQ(r, Rect(c.left, c.top, c.right, c.bottom))
            << Window_Settings::scale_mode_name(c.mode) << " " << c.cw << "x" << c.ch << ": " << r.left << ","
            << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(WindowSettings, ClientPointsMapToGamePixelsExactlyAtThePicturesEdges) {
    // Letter-box 200 x 100: the picture covers client columns 33..165, rows 0..99.
    const Rect r = Window_Settings::picture_rect(SCALE_LETTERBOX, GW, GH, 200, 100);
    // The expected values follow pixel centres, rounded down. Column 99 gives (99.5 - 33) * 64 /
    // 133 = 32 and row 49 gives 49.5 * 48 / 100 = 23.76, so 23. Points on the bars are not
    // clamped: column 32 gives -1 and column 166 gives 64, which lets a game tell that the pointer
    // is off its picture.
    struct Case {
        float cx, cy, gx, gy;
    } cases[] = {
        {33, 0, 0, 0},    {165, 99, 63, 47}, {32, 0, -1, 0},  {166, 50, 64, 24},
        {99, 49, 32, 23}, {34, 1, 0, 0},     {164, 98, 63, 47},
    };
    for (const Case& c : cases) {
        const Point g = Window_Settings::client_to_game(Point(c.cx, c.cy), r, GW, GH);
        EXPECT_EQ(g.x, c.gx) << c.cx << "," << c.cy;
        EXPECT_EQ(g.y, c.gy) << c.cx << "," << c.cy;
    }
    // Every client pixel of a picture scaled 3x maps to the game pixel it shows.
    const Rect r3 = Window_Settings::picture_rect(SCALE_INTEGER, GW, GH, 200, 150);
    // The picture is 192 columns wide, from 4 to 195, and three columns share a game pixel: 4, 5
    // and 6 give 0, and 195 gives 191 / 3 = 63.
    for (int x = 4; x < 196; ++x) {
        EXPECT_EQ(Window_Settings::client_to_game(Point(x, 3), r3, GW, GH).x, (x - 4) / 3) << x;
    }
}

TEST(WindowSettings, NamesAndBadNames) {
    // Each mode's name must lead back to the same mode, so a name written to a config reads back
    // unchanged.
    for (Scale_Mode m : {SCALE_NONE, SCALE_LETTERBOX, SCALE_INTEGER, SCALE_STRETCH}) {
        EXPECT_EQ(Window_Settings::scale_mode_from_name(Window_Settings::scale_mode_name(m)), m);
    }
    // Upper and lower case are treated alike, but the spelling must match: "letter box" with a
    // space is among the bad names below.
    EXPECT_EQ(Window_Settings::scale_mode_from_name("LetterBox"), SCALE_LETTERBOX);
    EXPECT_EQ(Window_Settings::window_kind_from_name("Normal"), WINDOW_NORMAL);
    for (const char* bad : {"", "fit", "letter box", "sharp-bilinear"}) {
        // A try block instead of EXPECT_THROW, because the text is checked too: the error must
        // mention a valid name, so that whoever wrote the config sees what is accepted.
        try {
            Window_Settings::scale_mode_from_name(bad);
            // Reached only when the bad name was accepted without an exception.
            ADD_FAILURE() << bad;
        } catch (const render_error& e) {
            EXPECT_NE(std::string(e.what()).find("letterbox"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Window_Settings::window_kind_from_name("fullscreen"), render_error);
}

// ---- The window, its picture and its mouse ------------------------------------

struct Recorder : Window_Event_Listener {
    // One text per event in order of arrival, so tests can check the order of different kinds of
    // event as well as count them.
    std::vector<std::string> calls;
    void window_client_resized(Render_Window* w, unsigned width, unsigned height) override {
        // A missing window adds " null" to the text, so a comparison with the plain "resized WxH"
        // also proves that a window was passed.
        calls.push_back("resized " + std::to_string(width) + "x" + std::to_string(height) + (w ? "" : " null"));
    }
    void window_fullscreen_changed(Render_Window*, bool fullscreen) override {
        calls.push_back(fullscreen ? "entered" : "left");
    }
    void window_display_changed(Render_Window*, unsigned width, unsigned height) override {
        calls.push_back("display " + std::to_string(width) + "x" + std::to_string(height));
    }
};

// The mouse messages a game's hook sees, as the input guide installs it.
WNDPROC engine_procedure = nullptr;
// A window procedure is a plain function with no fixture to reach, so its record is global.
// SetUp() empties it for each test.
std::vector<std::string> hooked;
// Records the position and passes every message on, so the window goes on working as before.
// Whoever installs it must store the previous procedure in engine_procedure before messages are
// pumped.
LRESULT hook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN) {
        // Each coordinate is a signed 16-bit half of lparam. Left of the picture the low half is
        // 0xFFFF, which must read as -1 and not as 65535.
        const auto bits = static_cast<std::uintptr_t>(lparam);
        hooked.push_back((message == WM_MOUSEMOVE ? "move " : "down ") +
                         std::to_string(static_cast<std::int16_t>(bits & 0xFFFF)) + "," +
                         std::to_string(static_cast<std::int16_t>((bits >> 16) & 0xFFFF)));
    }
    // Win32 requires CallWindowProc here: the value SetWindowLongPtr returned may be a special
    // handle and not a callable address.
    return CallWindowProc(engine_procedure, hwnd, message, wparam, lparam);
}

// Tells the SDL runs from the headless ones. An unset variable, or any value but exactly "sdl",
// counts as headless.
bool sdl_run() {
    const char* v = std::getenv("VEMO_VIDEO");
    return v && std::string(v) == "sdl";
}

#if VEMO_PLATFORM_HOOKS
// False also when the device gives no executor information, so the strict pixel comparison applies
// then.
bool opengl_executor(IDirect3DDevice9* device) {
    D3D9ExecutorInfo info;
    return D3D9_GetExecutorInfo(device, &info) && std::string(info.name) == "opengl";
}
#endif

// Each test gets a new Root. The usual order is open(), then resize(), draw() and shows_scaled():
// sizes and kind are fixed when the window is made, and there is a picture to compare only after a
// frame was presented.
class WindowScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
#if VEMO_PLATFORM_HOOKS
        if (!sdl_run()) {
            ASSERT_TRUE(headless::in_use());
            // The desktop is shared by all tests in the process, so a resolution changed by an
            // earlier one must not carry over.
            headless::reset_desktop();
        }
#endif
        // Static members outlive a test, so both the window pointer and the listener list are
        // emptied before a new Root is built.
        Window_Event_Utilities::render_window_ = nullptr;
        Window_Event_Utilities::event_listeners_.clear();
        hooked.clear();
        root_ = std::make_unique<Root>("no-such-config.cfg");
        rs_ = static_cast<Render_System_D3d9*>(root_->render_system());
    }
    void TearDown() override {
        // Emptied before the Root goes. A failed ASSERT leaves a test before it removes its local
        // Recorder, which no longer exists by now and must not receive the window's last events.
        Window_Event_Utilities::event_listeners_.clear();
        // Textures are released while the Root and its device are still there. rs_ is null if
        // SetUp() stopped at its assertion.
        if (rs_) rs_->destroy_all_textures();
        root_.reset();
#if VEMO_PLATFORM_HOOKS
        if (!sdl_run()) headless::reset_desktop();
#endif
        Window_Event_Utilities::render_window_ = nullptr;
    }
    // The size, kind and resizability are set before initialise(), which creates the window from
    // them. A failed ASSERT in here ends only this helper, not the test that called it.
    void open(Window_Kind kind = WINDOW_NORMAL, bool resizable = true) {
        rs_->set_config_options("Width", std::to_string(GW));
        rs_->set_config_options("Height", std::to_string(GH));
        root_->window_settings().kind = kind;
        root_->window_settings().resizable = resizable;
        window_ = static_cast<Render_Window_D3d9*>(root_->initialise("scaling test"));
        ASSERT_NE(window_, nullptr);
        // The window reports its handle as an integer, so it is widened to pointer size before it
        // becomes an HWND again.
        hwnd_ = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window_->window_handle()));
#if VEMO_PLATFORM_HOOKS
        // Presented frames are copied only on request, and shows_scaled() needs that copy.
        ASSERT_TRUE(backend::keep_window_picture(hwnd_, true));
#endif
    }
    // The user resizes the window's client area.
    void resize(int w, int h) {
#if VEMO_PLATFORM_HOOKS
        // The headless desktop plays the user's part directly. The top left corner stays where it
        // was, and w x h can be passed as the window's size because no border is drawn there. The
        // pump then delivers the resize before the caller goes on.
        if (!sdl_run()) {
            RECT r;
            GetWindowRect(hwnd_, &r);
            headless::user_set_window_rect(hwnd_, r.left, r.top, w, h);
            Window_Event_Utilities::message_pump();
            return;
        }
#endif
        RECT outer{0, 0, w, h};
#if defined(_WIN32)
        // Windows sizes the whole window: the border and title bar come on top.
        AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)), FALSE, 0);
#endif
        // SWP_NOMOVE and SWP_NOZORDER make the zero position and the null window ignored. The size
        // is taken as differences because AdjustWindowRectEx moves left and top below zero.
        SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Window_Event_Utilities::message_pump();
    }
    // A picture of 4 x 4 cells, every cell its own colour.
    void draw() {
        ASSERT_TRUE(rs_->begin_scene());
        // The cells cover the whole picture, so this grey shows up only where a quad is missing.
        rs_->clear(0xFF101010);
        for (unsigned cy = 0; cy < GH / 4; ++cy) {
            for (unsigned cx = 0; cx < GW / 4; ++cx) {
                Render_Quad q{};
                q.blend = BLEND_MULTIPLY_ALPHA;
                // Without a texture the vertex colour alone decides the pixel, and all four
                // vertices of a cell share it.
                q.texture = nullptr;
                // The corners run clockwise from the top left.
                const float xs[4] = {0, 4, 4, 0}, ys[4] = {0, 0, 4, 4};
                for (int i = 0; i < 4; ++i) {
                    q.vertices[i].x = cx * 4.0f + xs[i];
                    q.vertices[i].y = cy * 4.0f + ys[i];
                    // Red grows with the column, green with the row and blue with both; the
                    // largest values, 240, 220 and 208, each fit a byte. Cell (3, 2) is
                    // 0xFF302828. Cells side by side differ by at least 8 in some channel, well
                    // above the tolerance of 2 used for OpenGL, so a wrong cell can't pass as the
                    // right one.
                    q.vertices[i].color = 0xFF000000u | (cx * 16u) << 16 | (cy * 20u) << 8 | ((cx + cy) * 8u);
                }
                rs_->draw_quad(&q);
            }
        }
        rs_->end_scene();
    }
#if VEMO_PLATFORM_HOOKS
    // What the window shows against the back buffer scaled by the rule
    // "each window pixel shows the game pixel under its centre".
    ::testing::AssertionResult shows_scaled(int cw, int ch, const Rect& rect, std::uint32_t bar) {
        vemo_test::Back_Buffer game;
        if (!vemo_test::read_back_buffer(rs_->device(), &game)) return ::testing::AssertionFailure() << "no back buffer";
        // Scaling happens on the way to the window: the back buffer must still have the game's
        // size whatever the window's.
        if (game.width != GW || game.height != GH) {
            return ::testing::AssertionFailure() << "back buffer " << game.width << "x" << game.height;
        }
        std::vector<std::uint32_t> shown;
        int w = 0, h = 0;
        if (!backend::window_picture(hwnd_, &shown, &w, &h)) return ::testing::AssertionFailure() << "no picture";
        if (w != cw || h != ch) return ::testing::AssertionFailure() << "window shows " << w << "x" << h;
        // Another rasterizer (OpenGL's blit): each channel within 2, and one
        // pixel in a thousand may show a neighbour of the game pixel, where the
        // blit rounds a pixel centre on a cell's edge its own way.
        const bool gl = opengl_executor(rs_->device());
        // The other executors are compared exactly.
        const int tolerance = gl ? 2 : 0;
        // OpenGL is tested first, so it keeps its strict limit under SDL too: a 200 x 100 window
        // may have 20 neighbour pixels, a 50 x 40 one only 2. SDL's own scaler may show a
        // neighbour anywhere, and the headless backend nowhere.
        const int neighbours_allowed = gl ? cw * ch / 1000 : sdl_run() ? cw * ch : 0;
        // Compares the three low bytes one at a time and ignores alpha.
        auto close = [tolerance](std::uint32_t a, std::uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                if (d > tolerance || d < -tolerance) return false;
            }
            return true;
        };
        int wrong = 0, neighbours = 0;
        std::string first;
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                std::uint32_t want = bar;
                // Right and bottom are exclusive; whatever lies outside the rectangle must have
                // the bar's colour.
                if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
                    // The half pixel picks the centre. With the picture at 33 to 166, column 34
                    // gives 1.5 / 133 * 64 = 0.72, so game column 0. The last column stays just
                    // below GW, so the index remains inside the back buffer.
                    const double u = (x + 0.5 - rect.left) / (rect.right - rect.left) * GW;
                    const double v = (y + 0.5 - rect.top) / (rect.bottom - rect.top) * GH;
                    want = game.at(static_cast<unsigned>(u), static_cast<unsigned>(v));
                }
                const std::uint32_t got = shown[y * cw + x];
                if (close(got, want)) continue;
                bool near = false;
                // A pixel that should show a bar gets no allowance, so a picture spilling over its
                // edge is reported.
                if (neighbours_allowed > 0 && want != bar) {
                    // SDL's own scaler steps in fixed point: a pixel may show its
                    // neighbour in the game's picture, never anything else.
                    const int gx = static_cast<int>((x + 0.5 - rect.left) / (rect.right - rect.left) * GW);
                    const int gy = static_cast<int>((y + 0.5 - rect.top) / (rect.bottom - rect.top) * GH);
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = gx + dx, ny = gy + dy;
                            // At the picture's border some of the nine candidates lie outside the
                            // back buffer and must not be read.
                            if (nx >= 0 && ny >= 0 && nx < int(GW) && ny < int(GH))
                                near = near || close(game.at(nx, ny), got);
                        }
                    }
                }
                // The count goes up for each near pixel, and those past the allowance fall through
                // and count as wrong.
                if (near && ++neighbours <= neighbours_allowed) continue;
                // Only the first difference is described in full; the rest are just counted, which
                // keeps the report short.
                if (wrong++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "(%d,%d) shows %06X, expected %06X", x, y,
                                  shown[y * cw + x] & 0xFFFFFF, want & 0xFFFFFF);
                    first = text;
                }
            }
        }
        if (wrong) {
            return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first << " (" << neighbours
                                                 << " show a neighbour)";
        }
        return ::testing::AssertionSuccess();
    }
#endif

    // Root is owned here. rs_ and window_ are borrowed from it and must be fetched again whenever
    // a test builds another Root.
    std::unique_ptr<Root> root_;
    Render_System_D3d9* rs_ = nullptr;
    Render_Window_D3d9* window_ = nullptr;
    HWND hwnd_ = nullptr;
};

TEST_F(WindowScalingTest, EachModeScalesThePictureIntoWindowsOfSeveralSizes) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
#if VEMO_PLATFORM_HOOKS
    open();
    // The return value is the window's previous procedure, which hook() calls and the end of the
    // test puts back.
    engine_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hook)));
    window_->set_bar_color(0x00336699);
    // The colour was given with zero alpha and reads back opaque.
    EXPECT_EQ(window_->bar_color(), 0xFF336699ul);
    // A wide, a tall, the game's own, an odd, a smaller and an exact 4x size. At 129 x 97 the
    // integer mode doubles to 128 x 96 and starts at 0, 0, leaving one bar column on the right and
    // one row below.
    const int sizes[][2] = {{200, 100}, {100, 200}, {64, 48}, {129, 97}, {50, 40}, {256, 192}};
    for (Scale_Mode mode : {SCALE_LETTERBOX, SCALE_INTEGER, SCALE_STRETCH}) {
        window_->set_scale_mode(mode);
        for (const auto& s : sizes) {
            resize(s[0], s[1]);
            // Everything after this depends on the size, so a resize that didn't take effect ends
            // the test here.
            ASSERT_EQ(vemo_test::xy(window_->client_size()), vemo_test::xy(Size(s[0], s[1])));
            draw();
            // SDL makes the resized window's surface on the frame after.
            if (sdl_run()) draw();
            const Rect rect = Window_Settings::picture_rect(mode, GW, GH, s[0], s[1]);
            EXPECT_EQ(window_->picture_rect(), rect);
            EXPECT_TRUE(shows_scaled(s[0], s[1], rect, 0xFF336699))
                << Window_Settings::scale_mode_name(mode) << " " << s[0] << "x" << s[1];
            // The pointer on the picture's first and last pixels is on the
            // game's first and last; one pixel further out, off the game.
            const int l = static_cast<int>(rect.left), t = static_cast<int>(rect.top);
            const int r = static_cast<int>(rect.right), b = static_cast<int>(rect.bottom);
            const struct {
                int x, y, gx, gy;
            } edges[] = {
                {l, t, 0, 0},
                {r - 1, b - 1, int(GW) - 1, int(GH) - 1},
                {l - 1, t, -1, 0},
                {r, b - 1, int(GW), int(GH) - 1},
            };
            for (const auto& e : edges) {
                // With the picture at full width, l - 1 is -1 and r equals the client's width:
                // neither is a point inside the window.
                if (e.x < 0 || e.x >= s[0]) continue;  // the picture fills the width
                vemo::testing::move_pointer(window_, e.x, e.y);
                Window_Event_Utilities::message_pump();
                // back() on an empty vector is undefined, so the test stops here if no message
                // reached the hook.
                ASSERT_FALSE(hooked.empty());
                EXPECT_EQ(hooked.back(), "move " + std::to_string(e.gx) + "," + std::to_string(e.gy))
                    << Window_Settings::scale_mode_name(mode) << " " << s[0] << "x" << s[1] << " at " << e.x << ","
                    << e.y;
            }
        }
    }
    // The window gets its own procedure back before TearDown() destroys it.
    SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(engine_procedure));
#endif
}

TEST_F(WindowScalingTest, TheWindowKeepsItsPictureOnlyWhenAsked) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
#if VEMO_PLATFORM_HOOKS
    open();
    window_->set_scale_mode(SCALE_LETTERBOX);
    resize(200, 100);
    const Rect rect = Window_Settings::picture_rect(SCALE_LETTERBOX, GW, GH, 200, 100);
    std::vector<std::uint32_t> shown;
    int w = 0, h = 0;
    // Frames shown while nothing keeps them are not copied: there is nothing to read,
    // not even a frame of before.
    draw();
    if (sdl_run()) draw();
    // open() has already asked for the picture to be kept.
    ASSERT_TRUE(backend::keeps_window_picture(hwnd_));
    EXPECT_TRUE(backend::window_picture(hwnd_, &shown, &w, &h));
    // From here the next frame is presented without a copy, so reading must fail although a frame
    // was kept before.
    ASSERT_TRUE(backend::keep_window_picture(hwnd_, false));
    EXPECT_FALSE(backend::keeps_window_picture(hwnd_));
    draw();
    EXPECT_FALSE(backend::window_picture(hwnd_, &shown, &w, &h));
    ASSERT_TRUE(backend::keep_window_picture(hwnd_, true));
    // (SDL's renderer still holds the frame it shows, and reads it.)
    if (!sdl_run() || opengl_executor(rs_->device())) {
        EXPECT_FALSE(backend::window_picture(hwnd_, &shown, &w, &h)) << "a frame of before";
    }
    draw();
    // The first frame drawn after keeping is switched on again is complete, with bars in the
    // default opaque black.
    EXPECT_TRUE(shows_scaled(200, 100, rect, 0xFF000000));
    // A window that does not exist keeps nothing.
    EXPECT_FALSE(backend::keep_window_picture(nullptr, true));
    EXPECT_FALSE(backend::keeps_window_picture(nullptr));
#endif
}

TEST_F(WindowScalingTest, WithoutAScaleModeTheWindowShowsTheBackBufferAsBefore) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
#if VEMO_PLATFORM_HOOKS
    open(WINDOW_POPUP, false);
    if (sdl_run() && !opengl_executor(rs_->device()))
        GTEST_SKIP() << "SDL shows unscaled frames through its own logical size";
    // A popup of fixed size with the default SCALE_NONE presents one to one.
    EXPECT_FALSE(window_->scales_picture());
    draw();
    // The rectangle covers the whole window, so the bar colour passed here is never compared.
    EXPECT_TRUE(shows_scaled(GW, GH, Rect(0, 0, GW, GH), 0));
    // The point lies outside the 64 x 48 picture and still comes back unchanged: without scaling
    // nothing is mapped or clamped.
    EXPECT_EQ(vemo_test::xy(window_->client_to_game(Point(70, 50))), vemo_test::xy(Point(70, 50)));
#endif
}

TEST_F(WindowScalingTest, MouseMessagesReachTheGamesHookInGamePixels) {
    open();
    engine_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hook)));
    window_->set_scale_mode(SCALE_LETTERBOX);
    resize(200, 100);  // the picture covers columns 33..165
    const struct {
        int x, y;
        // Row 10 gives 10.5 * 48 / 100 = 5.04, so 5. The row is still mapped when the column is
        // off the picture.
        const char* seen;
    } moves[] = {{33, 0, "move 0,0"}, {165, 99, "move 63,47"}, {32, 10, "move -1,5"}, {166, 10, "move 64,5"}};
    for (const auto& m : moves) {
        vemo::testing::move_pointer(window_, m.x, m.y);
        Window_Event_Utilities::message_pump();
        ASSERT_FALSE(hooked.empty());
        EXPECT_EQ(hooked.back(), m.seen) << m.x << "," << m.y;
    }
    vemo::testing::press_button(window_, MB_Left, true, 99, 50);
    Window_Event_Utilities::message_pump();
    // Column 99 maps to 32, and row 50 gives 50.5 * 48 / 100 = 24.24, so 24: clicks are mapped
    // just as moves are.
    EXPECT_EQ(hooked.back(), "down 32,24");
    vemo::testing::press_button(window_, MB_Left, false, 99, 50);
    // Without scaling the same point is the window's own.
    window_->set_scale_mode(SCALE_NONE);
    vemo::testing::move_pointer(window_, 40, 30);
    Window_Event_Utilities::message_pump();
    // The client area is still 200 x 100, so only the change of mode can explain the unmapped
    // position.
    EXPECT_EQ(hooked.back(), "move 40,30");
    SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(engine_procedure));
}

// RSS in kilobytes.
long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind with position 0 tests for a prefix. stol then skips the blanks after the colon and
        // stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    // Where there is no /proc, or no such line in it, the caller sees a negative size and skips
    // the memory check.
    return -1;
}

TEST_F(WindowScalingTest, BorderlessFullScreenHundredTimesKeepsEveryResourceAndMemory) {
    open();
    Recorder recorder;
    // Added before the uncounted toggles, so their events are in the totals checked at the end.
    Window_Event_Utilities::add_event_listener(&recorder);
    const std::string dir = vemo_test::scratch_dir().string();
    const std::uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // The last argument is the row stride: 2 pixels of 4 bytes each.
    ASSERT_TRUE(stbi_write_png((dir + "/t.png").c_str(), 2, 2, 4, texels, 8));
    root_->resource_provider()->set_resource_group_directory("G", dir);
    auto* texture = static_cast<Render_Texture_D3d9*>(rs_->create_texture("t.png", "G"));
    texture->ckeck_loaded();
    // Kept for comparison after all the toggles: the same pointer must come back.
    IDirect3DTexture9* d3d_texture = texture->get_direct_d3d9_texture();
    ASSERT_NE(d3d_texture, nullptr);
    // The first toggles grow the window system's and the driver's pools: they are not counted.
    for (int i = 0; i < 10; ++i) {
        // Ten toggles are an even number, so the window is back in windowed mode when its
        // rectangle is measured.
        window_->toggle_borderless_fullscreen();
        draw();
    }
    // Measured after the first round trip: Windows holds a window it sizes to
    // the minimum tracking size, which this small game's captioned window was
    // created below.
    RECT before;
    GetWindowRect(hwnd_, &before);
    const long start = resident_kb();
    for (int i = 0; i < 100; ++i) {
        window_->toggle_borderless_fullscreen();
        // The loop starts windowed, so the even rounds enter full screen and the odd ones leave
        // it. Round 99 ends windowed.
        EXPECT_EQ(window_->borderless_fullscreen(), i % 2 == 0);
        draw();
    }
    const long end = resident_kb();
    EXPECT_FALSE(window_->borderless_fullscreen());
    RECT after;
    GetWindowRect(hwnd_, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    // WS_CAPTION consists of two bits, so the masked value is compared with the whole constant and
    // not with zero.
    EXPECT_EQ(GetWindowLong(hwnd_, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    // The device was never reset: the texture is the one it was.
    EXPECT_EQ(texture->get_direct_d3d9_texture(), d3d_texture);
    EXPECT_EQ(rs_->device()->TestCooperativeLevel(), D3D_OK);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine: the leak checker counts instead.
    const bool measurable = false;
#elif defined(__EMSCRIPTEN__)
    // Under Node the figure is Node's own heap, and a page's memory only grows.
    const bool measurable = false;
#else
    const bool measurable = start > 0 && end > 0;
#endif
    if (measurable) {
        // A frame of the display kept per toggle would be 300 MB; Mesa's pools
        // settle within a few megabytes (2.8 MB over 100 toggles, 5 over 400).
        EXPECT_LT(end - start, 4096) << "RSS grew from " << start << " kB to " << end << " kB";
    }
    int entered = 0, left = 0;
    for (const auto& c : recorder.calls) {
        // The comparison adds 1 or 0; resize events in the same list add nothing.
        entered += c == "entered";
        left += c == "left";
    }
    // 10 uncounted and 100 measured toggles make 110 changes, half of them entering and half
    // leaving.
    EXPECT_EQ(entered, 55);
    EXPECT_EQ(left, 55);
    Window_Event_Utilities::remove_event_listener(&recorder);
}

TEST_F(WindowScalingTest, BorderlessFullScreenCoversTheDisplayAndLetterBoxes) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
#if VEMO_PLATFORM_HOOKS
    if (sdl_run()) GTEST_SKIP() << "the headless desktop's size is known";
    open(WINDOW_POPUP, false);
    Recorder recorder;
    Window_Event_Utilities::add_event_listener(&recorder);
    // The size and position of the popup are replaced by those of the whole display.
    window_->set_borderless_fullscreen(true);
    RECT r;
    GetWindowRect(hwnd_, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, headless::desktop_width);
    EXPECT_EQ(r.bottom, headless::desktop_height);
    // SCALE_NONE letter-boxes in full screen: 1024 x 768 is 16 times 64 x 48.
    EXPECT_EQ(window_->picture_rect(), Rect(0, 0, 1024, 768));
    draw();
    EXPECT_TRUE(shows_scaled(1024, 768, Rect(0, 0, 1024, 768), 0xFF000000));
    // The display changes under it: it follows.
    headless::change_resolution(800, 500);
    Window_Event_Utilities::message_pump();
    GetWindowRect(hwnd_, &r);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 500);
    // The new size is told first, then that the window is in full screen.
    ASSERT_GE(recorder.calls.size(), 3u);
    // Nothing else happens between adding the recorder and the switch, so these events are at
    // fixed places in the list.
    EXPECT_EQ(recorder.calls[0], "resized 1024x768");
    EXPECT_EQ(recorder.calls[1], "entered");
    bool display = false;
    // Searched in the whole list, because this test doesn't fix where the event comes among the
    // resize events of the same change.
    for (const auto& c : recorder.calls) display = display || c == "display 800x500";
    EXPECT_TRUE(display);
    Window_Event_Utilities::remove_event_listener(&recorder);
#endif
}

TEST_F(WindowScalingTest, AltEnterTogglesUnlessTheGameOptsOut) {
    open();
    // Enter goes down while Alt is held, and both are released again so that no key stays pressed
    // for the next call. The pump at the end delivers all four events.
    auto alt_enter = [&] {
        vemo::testing::press_key(window_, KC_MENU, true);
        vemo::testing::press_key(window_, KC_RETURN, true);
        vemo::testing::press_key(window_, KC_RETURN, false);
        vemo::testing::press_key(window_, KC_MENU, false);
        Window_Event_Utilities::message_pump();
    };
    alt_enter();
    EXPECT_TRUE(window_->borderless_fullscreen());
    alt_enter();
    EXPECT_FALSE(window_->borderless_fullscreen());
    // The window is in windowed mode here, so the next Alt+Enter would enter full screen if the
    // setting had no effect.
    window_->set_alt_enter_toggles_fullscreen(false);
    alt_enter();
    EXPECT_FALSE(window_->borderless_fullscreen());
}

TEST_F(WindowScalingTest, ResizeEventsCarryTheClientSize) {
    open();
    Recorder recorder;
    Window_Event_Utilities::add_event_listener(&recorder);
    resize(300, 200);
    ASSERT_FALSE(recorder.calls.empty());
    // Only the last event is compared: one resize may be reported in several steps, but it must
    // end with the final client size.
    EXPECT_EQ(recorder.calls.back(), "resized 300x200");
    Window_Event_Utilities::remove_event_listener(&recorder);
}

TEST_F(WindowScalingTest, WindowKindsAndTheirStyles) {
    struct Case {
        Window_Kind kind;
        bool resizable;
        bool caption, frame;
    } cases[] = {
        {WINDOW_POPUP, false, false, false},
        {WINDOW_NORMAL, false, true, false},
        {WINDOW_NORMAL, true, true, true},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp() once, so the old Root is taken down first. Kind
        // and resizability act when the window is created, hence a fresh one for each row.
        TearDown();
        SetUp();
        open(c.kind, c.resizable);
        const DWORD style = static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE));
        // WS_CAPTION includes the bit of a plain border, so only both bits together mean a title
        // bar.
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption) << c.kind << c.resizable;
        EXPECT_EQ((style & WS_THICKFRAME) != 0, c.frame) << c.kind << c.resizable;
        EXPECT_EQ((style & WS_POPUP) != 0, c.kind == WINDOW_POPUP);
#if VEMO_PLATFORM_HOOKS
        EXPECT_EQ(vemo_test::xy(window_->client_size()), vemo_test::xy(Size(GW, GH)));
#else
        // Windows keeps a captioned window wide enough for its buttons.
        EXPECT_GE(window_->client_size().width, static_cast<float>(GW));
        EXPECT_EQ(window_->client_size().height, static_cast<float>(GH));
#endif
    }
}

TEST_F(WindowScalingTest, MinimumSizeReachesTheWindowSystem) {
    // Set before open(), so the window has its limits from the start.
    root_->window_settings().min_width = 320;
    root_->window_settings().min_height = 50;
    open();
    MINMAXINFO info{};
    // SendMessage returns only after the window's procedure has filled in the structure, so no
    // pump is needed.
    SendMessage(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // At least the client's minimum (plus a frame where the system draws one); never below 100.
    EXPECT_GE(info.ptMinTrackSize.x, 320);
    EXPECT_GE(info.ptMinTrackSize.y, 100);
#if VEMO_PLATFORM_HOOKS
    // Without a frame the limits are exact: 320 is kept, while the 50 asked for is raised to 100.
    EXPECT_EQ(info.ptMinTrackSize.x, 320);
    EXPECT_EQ(info.ptMinTrackSize.y, 100);
#endif
}

TEST_F(WindowScalingTest, GameSizesNoBackBufferCanHoldAreRefused) {
    // An empty width, an empty height, a size far too large both ways, and a width just one above
    // the limit of 8192.
    for (const auto& s : {std::pair<int, int>{0, 600}, {800, 0}, {16384, 16384}, {8193, 600}}) {
        TearDown();
        SetUp();
        rs_->set_config_options("Width", std::to_string(s.first));
        rs_->set_config_options("Height", std::to_string(s.second));
        // Caught by hand to check the message, which must state the permitted range.
        try {
            root_->initialise("too large");
            ADD_FAILURE() << s.first << "x" << s.second;
        } catch (const render_error& e) {
            EXPECT_NE(std::string(e.what()).find("1 to 8192"), std::string::npos) << e.what();
        }
    }
    // The largest allowed works, on a display of any size: the popup is as the game asks.
    TearDown();
    SetUp();
    root_->window_settings().scale_mode = SCALE_LETTERBOX;
    rs_->set_config_options("Width", "4096");
    rs_->set_config_options("Height", "2048");
    window_ = static_cast<Render_Window_D3d9*>(root_->initialise("large"));
    ASSERT_NE(window_, nullptr);
    // A scaling game's window never outgrows the display; its picture keeps the game's size.
    const Size client = window_->client_size();
    EXPECT_LE(client.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(client.height, GetSystemMetrics(SM_CYSCREEN));
    // size() still reports what the game asked for, even where the client area had to be made
    // smaller to fit the display.
    EXPECT_EQ(vemo_test::xy(window_->size()), vemo_test::xy(Size(4096, 2048)));
}

TEST_F(WindowScalingTest, VemoCfgSetsTheWindowAndIgnoresWhatItDoesNotKnow) {
    const std::string dir = vemo_test::scratch_dir().string();
    const std::string cfg = dir + "/vemo.cfg";
    {
        std::ofstream out(cfg);
        out << "<VemoConfig><Root Fps=\"30\"/><Render Width=\"64\" Height=\"48\" Window=\"normal\" "
               "Resizable=\"true\" MinWidth=\"32\" MinHeight=\"24\" Scale=\"integer\" BarColor=\"FF203040\" "
               "AltEnter=\"false\"/></VemoConfig>";
    }
    // The old Root is destroyed before the next one is constructed, so two never exist at once.
    root_ = nullptr;
    Root::singleton();
    root_ = std::make_unique<Root>(cfg);
    // The pointer from SetUp() belonged to the Root just replaced.
    rs_ = static_cast<Render_System_D3d9*>(root_->render_system());
    root_->restore_config();
    // A reference and not a copy: after the second restore_config() below, s shows the new values.
    const Window_Settings& s = root_->window_settings();
    EXPECT_EQ(s.kind, WINDOW_NORMAL);
    EXPECT_TRUE(s.resizable);
    EXPECT_EQ(s.min_width, 32u);
    EXPECT_EQ(s.min_height, 24u);
    EXPECT_EQ(s.scale_mode, SCALE_INTEGER);
    // The file gives the colour as bare hexadecimal digits, alpha first.
    EXPECT_EQ(s.bar_color, 0xFF203040ul);
    EXPECT_FALSE(s.alt_enter_toggles_fullscreen);
    window_ = static_cast<Render_Window_D3d9*>(root_->initialise("cfg"));
    // The settings must also reach the window made from them, not just the settings object.
    EXPECT_EQ(window_->scale_mode(), SCALE_INTEGER);
    EXPECT_EQ(window_->bar_color(), 0xFF203040ul);

    // A name of a later version, bad numbers: the defaults, the game runs.
    {
        // Opening the stream again empties the file, so nothing of the first config remains in it.
        std::ofstream out(cfg);
        out << "<VemoConfig><Render Width=\"64\" Height=\"48\" Window=\"tabbed\" Scale=\"sharp-bilinear\" "
               "BarColor=\"blue\" MinWidth=\"-5\" MinHeight=\"99999\"/></VemoConfig>";
    }
    root_->restore_config();
    // The previous value was WINDOW_NORMAL, so an unknown name brings back the default and doesn't
    // keep what was set before.
    EXPECT_EQ(s.kind, WINDOW_POPUP);
    EXPECT_EQ(s.scale_mode, SCALE_NONE);
    EXPECT_EQ(s.bar_color, 0xFF000000ul);
    // Out of range numbers are brought to the nearest limit: -5 becomes 0 and 99999 the largest
    // game size.
    EXPECT_EQ(s.min_width, 0u);
    EXPECT_EQ(s.min_height, Window_Settings::max_game_size);
    // The second file has no AltEnter, and the false from the first one must not survive.
    EXPECT_TRUE(s.alt_enter_toggles_fullscreen);
}

TEST_F(WindowScalingTest, ScaledPresentRules) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
    open();
    IDirect3DDevice9* dev = rs_->device();
    // The first rectangle has equal left and right edges, so it has no area. The second is the top
    // left quarter of the 64 x 48 back buffer.
    RECT empty{10, 10, 10, 20}, fine{0, 0, 32, 24};
    // The first argument of Present is the source rectangle, the second the place in the window:
    // an empty target is refused, a smaller one is scaled into.
    EXPECT_EQ(dev->Present(nullptr, &empty, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->Present(nullptr, &fine, nullptr, nullptr), D3D_OK);
}

TEST(GameFolders, TheExecutablesFolderAndTheUsersConfigFolder) {
    const std::string folder = Game_Folders::executable_folder();
    // The checks below call back(), which needs at least one character.
    ASSERT_FALSE(folder.empty());
#if defined(_WIN32)
    // The folder ends with its separator, so file names are appended to it directly.
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(std::ifstream(folder + "vemo_tests.exe").good()) << folder;
#else
    EXPECT_EQ(folder.back(), '/');
    // Finding the test program itself there proves that the folder is the executable's and not
    // just the current directory.
    EXPECT_TRUE(std::ifstream(folder + "vemo_tests").good()) << folder;
    // An absolute path is returned as it is; only relative names are placed beside the executable.
    EXPECT_EQ(Game_Folders::beside_executable("/etc/x.cfg"), "/etc/x.cfg");
#endif
    EXPECT_EQ(Game_Folders::beside_executable("vemo.cfg"), folder + "vemo.cfg");

    const std::string scratch = vemo_test::scratch_dir("config").string();
#if defined(_WIN32)
    vemo_test::set_env("APPDATA", scratch.c_str());
    const std::string config = Game_Folders::user_config_folder("My Game");
    EXPECT_EQ(config, scratch + "\\My Game\\");
#else
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string, because changing the environment may invalidate the pointer getenv
    // returned.
    const std::string before = saved ? saved : "";
    vemo_test::set_env("XDG_CONFIG_HOME", scratch.c_str());
    const std::string config = Game_Folders::user_config_folder("My Game");
    EXPECT_EQ(config, scratch + "/My Game/");
    // An unset variable and an empty one are different states, so the one found at the start is
    // restored.
    if (saved) vemo_test::set_env("XDG_CONFIG_HOME", before.c_str());
    else vemo_test::unset_env("XDG_CONFIG_HOME");
#endif
    // Opening a file for writing doesn't create folders, so this succeeds only if
    // user_config_folder() made "My Game" itself.
    EXPECT_TRUE(std::ofstream(config + "vemo.cfg").good());
    // The name must be a single folder's name: empty, dot names, separators of either platform and
    // a drive are all refused, as they could lead outside the user's config folder.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "c:"}) {
        EXPECT_THROW(Game_Folders::user_config_folder(bad), root_error) << bad;
    }
}

}  // namespace
