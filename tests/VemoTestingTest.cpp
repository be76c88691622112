// The testing API games drive themselves with: what reaches the window, what
// the desktop does, the frames, and the errors for calls that cannot work.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "VemoClock.h"
#include "VemoFrameListener.h"
#include "VemoRenderSystem.h"
#include "VemoRoot.h"
#include "VemoTesting.h"
#include "support/Desktop.h"
#include "support/PlatformHooks.h"
#include "support/ScratchFiles.h"
#include "support/WindowFixture.h"

using namespace vemo;
using namespace vemo_platform;

namespace {

// Copies the three MSG fields the tests compare, so they stay available after the message has left
// the queue.
struct Queued {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// Nothing here pumps, so posted input stays in the window's queue until a test takes it out and
// reads the raw parameters.
class Testing_Api : public vemo_test::Window_Fixture {
protected:
    // Takes the window's queued messages of one kind without dispatching them.
    std::vector<Queued> take(UINT message) {
        std::vector<Queued> out;
        MSG msg;
        // With the same value as lower and upper filter bound, only this kind is removed, oldest
        // first, and other kinds stay queued for later calls. No TranslateMessage runs, so taking
        // a WM_KEYDOWN creates no WM_CHAR.
        while (PeekMessage(&msg, window->hwnd(), message, message, PM_REMOVE))
            out.push_back({msg.message, msg.wParam, msg.lParam});
        return out;
    }
};

// The message of the testing error a call throws; empty when it throws none.
std::string error_of(const std::function<void()>& call) {
    // Only testing_error is turned into text; any other exception passes through and fails the
    // test.
    try {
        call();
    } catch (const testing_error& e) {
        return e.what();
    }
    // Searching an empty string for a phrase gives npos, so the EXPECT_NE(..., npos) checks also
    // fail when the call throws nothing.
    return "";
}

}  // namespace

TEST_F(Testing_Api, PointerAndButtonsArriveAtClientPoints) {
    open(320, 240);
    vemo::testing::move_pointer(window.get(), 40, 30);
    std::vector<Queued> moves = take(WM_MOUSEMOVE);
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().lparam, MAKELPARAM(40, 30));
    POINT screen{0, 0};
    GetCursorPos(&screen);
    // GetCursorPos answers in screen coordinates; converting them makes the check independent of
    // where the window lies.
    ScreenToClient(window->hwnd(), &screen);
    EXPECT_EQ(screen.x, 40);
    EXPECT_EQ(screen.y, 30);

    const struct {
        Mouse_ButtonID button;
        UINT down, up;
    } buttons[] = {{MB_Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
                   {MB_Right, WM_RBUTTONDOWN, WM_RBUTTONUP},
                   {MB_Middle, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const auto& b : buttons) {
        // Press and release use different points, so a release that merely repeated the press
        // position would be noticed.
        vemo::testing::press_button(window.get(), b.button, true, 7, 9);
        vemo::testing::press_button(window.get(), b.button, false, 8, 10);
        const std::vector<Queued> down = take(b.down), up = take(b.up);
        ASSERT_EQ(down.size(), 1u) << b.button;
        ASSERT_EQ(up.size(), 1u) << b.button;
        EXPECT_EQ(down[0].lparam, MAKELPARAM(7, 9));
        EXPECT_EQ(up[0].lparam, MAKELPARAM(8, 10));
    }
    // The cast passes a number outside the tested buttons, and the error has to name it.
    EXPECT_NE(error_of([&] { vemo::testing::press_button(window.get(), static_cast<Mouse_ButtonID>(3), true, 0, 0); })
                  .find("no such mouse button 3"),
              std::string::npos);
}

TEST_F(Testing_Api, KeysAndTypedTextArriveAsMessages) {
    open(320, 240);
    vemo::testing::press_key(window.get(), KC_SPACE, true);
    vemo::testing::press_key(window.get(), KC_SPACE, false);
    std::vector<Queued> down = take(WM_KEYDOWN), up = take(WM_KEYUP);
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(down[0].wparam, static_cast<WPARAM>(VK_SPACE));
    // Bits 16 to 23 of a key message's lParam hold the scan code, hence the shift and the mask.
    EXPECT_EQ((down[0].lparam >> 16) & 0xFF, 0x39) << "the space bar's scan code";
    // Bit 31 is the transition state, set when the key is going up.
    EXPECT_NE(up[0].lparam & (LPARAM(1) << 31), 0) << "a release";

    // One message per UTF-16 code unit: a letter, two bytes, three, and a
    // character beyond the basic plane as a surrogate pair.
    vemo::testing::type_text(window.get(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::vector<WPARAM> units;
    for (const Queued& q : take(WM_CHAR)) units.push_back(q.wparam);
    // The four-byte character is U+1F600: less 0x10000 it leaves 0xF600, whose upper ten bits 0x3D
    // give 0xD83D and lower ten 0x200 give 0xDE00. The space pressed earlier adds no unit, as it
    // was never translated.
    EXPECT_EQ(units, (std::vector<WPARAM>{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));

    // In order: a lone continuation byte, a two-byte and a three-byte sequence cut short, an
    // overlong slash, an encoded surrogate, and a five-byte form.
    const char* const not_utf8[] = {"\x80", "\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"};
    for (const char* text : not_utf8) {
        EXPECT_NE(error_of([&] { vemo::testing::type_text(window.get(), text); }).find("not UTF-8"), std::string::npos)
            << text;
    }
    // Checked once after the loop, so a character left behind by any of the six strings would show
    // up.
    EXPECT_TRUE(take(WM_CHAR).empty()) << "nothing of malformed text is typed";
    EXPECT_NE(error_of([&] { vemo::testing::press_key(window.get(), static_cast<Key_Code>(0), true); })
                  .find("no such key 0"),
              std::string::npos);
}

TEST_F(Testing_Api, CallsWithoutAnOpenWindowSayWhich) {
    // The name is also the function name expected in the error, so it must match the call beside
    // it.
    const struct {
        const char* name;
        std::function<void(Render_Window*)> call;
    } calls[] = {
        {"move_pointer", [](Render_Window* w) { vemo::testing::move_pointer(w, 1, 1); }},
        {"press_button", [](Render_Window* w) { vemo::testing::press_button(w, MB_Left, true, 1, 1); }},
        {"press_key", [](Render_Window* w) { vemo::testing::press_key(w, KC_A, true); }},
        {"type_text", [](Render_Window* w) { vemo::testing::type_text(w, "a"); }},
        {"presented_frame_count", [](Render_Window* w) { vemo::testing::presented_frame_count(w); }},
    };
    // Constructed but not opened, which separates the "not open" error from the null one.
    vemo_test::Counting_Window never_opened;
    for (const auto& c : calls) {
        EXPECT_EQ(error_of([&] { c.call(nullptr); }), std::string("vemo::testing::") + c.name + ": no window (null)");
        EXPECT_EQ(error_of([&] { c.call(&never_opened); }),
                  std::string("vemo::testing::") + c.name + ": the window is not open");
    }
}

TEST_F(Testing_Api, TheDesktopChangesOnlyOnTheHeadlessDesktop) {
    vemo_test::Counting_Window& w = open(320, 240);
    if (!vemo::testing::headless_desktop()) {
        // Windows' own desktop is not ours to change: every such call refuses.
        const std::vector<std::function<void()>> calls = {
            [] { vemo::testing::change_desktop_resolution(800, 600); }, [&] { vemo::testing::activate(&w); },
            [] { vemo::testing::deactivate(); }, [&] { vemo::testing::minimize(&w); }, [&] { vemo::testing::restore(&w); }};
        for (const auto& call : calls) EXPECT_NE(error_of(call).find("needs the headless desktop"), std::string::npos);
        return;
    }
    vemo::testing::change_desktop_resolution(800, 600);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    // A zero width, a negative height and an oversized width; each pair has one bad value beside a
    // good one.
    for (const auto& bad : {std::make_pair(0, 600), std::make_pair(800, -1), std::make_pair(40000, 600)}) {
        EXPECT_NE(error_of([&] { vemo::testing::change_desktop_resolution(bad.first, bad.second); }).find("is no resolution"),
                  std::string::npos);
    }
    // A refused resolution leaves the last accepted one in force.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);

    vemo::testing::activate(&w);
    EXPECT_EQ(GetActiveWindow(), w.hwnd());
    vemo::testing::deactivate();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Activated again first, so that the null result below comes from minimising and not from the
    // earlier deactivation.
    vemo::testing::activate(&w);
    vemo::testing::minimize(&w);
    EXPECT_EQ(GetActiveWindow(), nullptr) << "a minimised window is not active";
    vemo::testing::restore(&w);
    // No activate call comes between, so restoring alone has to bring activation back.
    EXPECT_EQ(GetActiveWindow(), w.hwnd());
    EXPECT_EQ(error_of([] { vemo::testing::activate(nullptr); }), "vemo::testing::activate: no window (null)");
}

namespace {

// Each reading of the clock is one millisecond later; sleeps pass at once.
class Ticking_Clock : public Clock {
public:
    // Increments before returning, so the first reading is 1 and no two successive readings are
    // equal.
    unsigned long milliseconds() override { return ++now; }
    // Advances the time without waiting: at 5, sleep(10) makes the next reading 16.
    void sleep(unsigned long ms) override { now += ms; }
    unsigned long now = 0;
};

// Fills two frames with a colour each and reads back what was presented.
class Frame_Reader : public Frame_Listener {
public:
    bool frame_render_targets(const Frame_Event&) override {
        Render_Quad q;
        // The corners run (0,0), (64,0), (64,48), (0,48), so the quad covers pixel (20,20), which
        // frame_ended samples.
        const float xs[4] = {0, 64, 64, 0}, ys[4] = {0, 0, 48, 48};
        for (int i = 0; i < 4; ++i) {
            q.vertices[i].x = xs[i];
            q.vertices[i].y = ys[i];
            // The index stays in range only while frames is below 2, the size of colours.
            q.vertices[i].color = colours[frames];
        }
        Root::singleton()->render_system()->draw_quad(&q);
        drawn = true;
        return true;
    }
    bool frame_ended(const Frame_Event&) override {
        // Until the window is active no frame is drawn or presented.
        if (!drawn) return true;
        // Cleared so that a later frame end without a draw is not counted again.
        drawn = false;
        // Windows' window system does not count presented frames: the call says so.
        try {
            counts.push_back(vemo::testing::presented_frame_count(Root::singleton()->render_window()));
        } catch (const testing_error& e) {
            count_errors.push_back(e.what());
        }
        unsigned int w = 0, h = 0;
        const std::vector<std::uint32_t> pixels = vemo::testing::read_frame(&w, &h);
        // Pixels are indexed row by row, so (20,20) is at 20 * w + 20, for example 16020 at width
        // 800. A frame too small for that records 0, which matches neither colour.
        insides.push_back(pixels.size() > 20u * w + 20 ? pixels[20u * w + 20] : 0);
        // Records 0 instead of the width when the pixel count disagrees with the reported size.
        sizes.push_back(w * h == pixels.size() ? w : 0);
        // The first frame returns true to go on, the second false to end the rendering loop.
        return ++frames < 2;
    }
    // Two different colours, so reading back the previous frame a second time would fail.
    const std::uint32_t colours[2] = {0xFFFF0000, 0xFF0000FF};
    int frames = 0;
    bool drawn = false;
    std::vector<unsigned long> counts;
    std::vector<std::string> count_errors;
    std::vector<std::uint32_t> insides;
    std::vector<unsigned int> sizes;
};

}  // namespace

TEST(Testing_Api_Frames, FramesAreCountedReadAndSaved) {
    vemo_test::reset_desktop();
    // This pointer is static and may still hold a window from an earlier test.
    Window_Event_Utilities::render_window_ = nullptr;
    // Has to run before the Root below exists, since its absence is what causes the error.
    EXPECT_NE(error_of([] { vemo::testing::save_screenshot("x.png"); }).find("no Root with an initialised render system"),
              std::string::npos);
    Ticking_Clock clock;
    // The clock is declared outside the inner block, so it outlives the Root that runs on it.
    Clock::set_current(&clock);
    {
        Root root("no-such-config.cfg");
        root.initialise("frames");
        Frame_Reader reader;
        root.add_frame_listener(&reader);
        root.start_rendering();
        // The reader is a local destroyed before root, so it is taken off the list while still
        // alive.
        root.remove_frame_listener(&reader);
        if (VEMO_PLATFORM_HOOKS) {
            ASSERT_EQ(reader.counts.size(), 2u);
            // Only the difference is checked, as the count need not start from a fixed number.
            EXPECT_EQ(reader.counts[1], reader.counts[0] + 1);
        } else {
            ASSERT_EQ(reader.count_errors.size(), 2u);
            EXPECT_NE(reader.count_errors[0].find("Windows does not count"), std::string::npos);
        }
        EXPECT_EQ(reader.insides, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
        EXPECT_EQ(reader.sizes, (std::vector<unsigned int>(2, static_cast<unsigned int>(root.render_window()->size().width))));

        const std::filesystem::path dir = vemo_test::scratch_dir();
        vemo::testing::save_screenshot((dir / "shot.png").string());
        // file_size throws for a missing file, so this fails both when nothing was written and
        // when the file is empty.
        EXPECT_GT(std::filesystem::file_size(dir / "shot.png"), 0u);
        EXPECT_NE(error_of([&] { vemo::testing::save_screenshot((dir / "no-such-dir" / "x.png").string()); })
                      .find("cannot save the screenshot"),
                  std::string::npos);
    }
    // Unset before the local clock goes out of scope, or the static setting would point at a dead
    // object.
    Clock::set_current(nullptr);
    vemo_test::reset_desktop();
}
