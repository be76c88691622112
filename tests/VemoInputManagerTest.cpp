// The input module: what the window's messages and the pads become as the
// frame's state and edges, key names, forwarding to the scene, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VemoButton.h"
#include "VemoCheckButton.h"
#include "VemoDirector.h"
#include "VemoInputManager.h"
#include "VemoScene.h"
#include "VemoTesting.h"
#include "VemoWindowEventUtilities.h"
#include "gamepad/Gamepad.h"
#include "support/PlatformHooks.h"
#include "support/WindowFixture.h"

using namespace vemo;

namespace {

// Win32's message numbers, spelled out: the table reads as the window gets them.
enum : unsigned int {
    // None of these may be 0, which Msg keeps for an update.
    activate = 0x0006, killfocus = 0x0008, keydown = 0x0100, keyup = 0x0101, chr = 0x0102, syskeydown = 0x0104,
    mousemove = 0x0200, lbuttondown = 0x0201, lbuttonup = 0x0202, rbuttondown = 0x0204, rbuttonup = 0x0205,
    mousewheel = 0x020A, xbuttondown = 0x020B, xbuttonup = 0x020C
};

// Packs a mouse message's position, x in the low 16 bits and y in the high 16: (10, 20) becomes
// 0x0014000A. The casts through 16 bits keep negative values in two's complement, so -5 becomes
// 0xFFFB and the receiver has to extend the sign.
std::intptr_t point(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                      static_cast<std::uint16_t>(x));
}
// A key message's lParam: repeat flag (bit 30), release flags, scan code, extended bit.
std::intptr_t key_bits(bool down, bool repeat, int scan = 0, bool extended = false) {
    std::uint32_t lp = 1u | (static_cast<std::uint32_t>(scan & 0xFF) << 16);
    if (extended) lp |= 1u << 24;
    if (repeat || !down) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    return static_cast<std::intptr_t>(static_cast<std::int32_t>(lp));
}

struct Msg {
    unsigned int message;  // 0: an update (a frame starts)
    std::uintptr_t wparam;
    std::intptr_t lparam;
};
const Msg frame{0, 0, 0};
Msg down(int key, bool repeat = false) { return {keydown, static_cast<std::uintptr_t>(key), key_bits(true, repeat)}; }
Msg up(int key) { return {keyup, static_cast<std::uintptr_t>(key), key_bits(false, false)}; }

// The scripted pads live outside the Input_Manager, so a new manager alone would not clear them.
// They are reset before and after each test to keep one test's pads out of the next.
class Input_Test : public ::testing::Test {
protected:
    void SetUp() override { vemo_platform::gamepad::reset_scripted(); }
    void TearDown() override { vemo_platform::gamepad::reset_scripted(); }
    // Messages only gather until an update turns them into the frame's state. A sequence must end
    // with a frame to be seen by the checks, and every further frame clears the edges of the one
    // before.
    void play(const std::vector<Msg>& messages) {
        for (const Msg& m : messages) {
            if (m.message == 0)
                input.update();
            else
                input.take_message(m.message, m.wparam, m.lparam);
        }
    }
    Input_Manager input;
};

// ---- Keys: a table of sequences against the last frame's state -------------

struct Key_Case {
    // Also becomes part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    std::vector<Msg> messages;  // the last frame's state is checked
    Key_Code key;
    // The state at the end of the last frame, while the three counts cover only what happened
    // within it.
    bool down;
    int presses, releases, repeats;
};

class Key_Sequences : public Input_Test, public ::testing::WithParamInterface<Key_Case> {};

// key_pressed() and key_released() must agree with their counts, so a press and release within one
// frame shows both although the key ends up not down.
TEST_P(Key_Sequences, GiveTheStateAndEdgesOfTheFrame) {
    const Key_Case& c = GetParam();
    play(c.messages);
    EXPECT_EQ(input.key_down(c.key), c.down);
    EXPECT_EQ(input.key_press_count(c.key), c.presses);
    EXPECT_EQ(input.key_pressed(c.key), c.presses > 0);
    EXPECT_EQ(input.key_release_count(c.key), c.releases);
    EXPECT_EQ(input.key_released(c.key), c.releases > 0);
    EXPECT_EQ(input.key_repeat_count(c.key), c.repeats);
}

// Both Shift keys arrive as KC_SHIFT; the scan code in the message tells the sides apart. Control
// is told apart by the extended bit instead.
const int lshift_scan = 0x2A, rshift_scan = 0x36;

// The cases fix rules that are easy to break. A release counts only for a key that was down, and a
// repeat is neither a press nor a release. Losing the focus releases held keys, by either message,
// while gaining it changes nothing. Alt combinations count as ordinary keys. KC_SHIFT stands for
// both sides: with the left and then the right one pressed and the left released, it is still
// down, with one press and no release.
INSTANTIATE_TEST_SUITE_P(
    Input, Key_Sequences,
    ::testing::Values(
        Key_Case{"Press", {down(KC_A), frame}, KC_A, true, 1, 0, 0},
        Key_Case{"HeldIntoTheNextFrame", {down(KC_A), frame, frame}, KC_A, true, 0, 0, 0},
        Key_Case{"PressAndReleaseInOneFrame", {down(KC_A), up(KC_A), frame}, KC_A, false, 1, 1, 0},
        Key_Case{"TwiceInOneFrame", {down(KC_A), up(KC_A), down(KC_A), up(KC_A), frame}, KC_A, false, 2, 2, 0},
        Key_Case{"ReleasedAFrameLater", {down(KC_A), frame, up(KC_A), frame}, KC_A, false, 0, 1, 0},
        Key_Case{"RepeatsAreNotPresses", {down(KC_LEFT), down(KC_LEFT, true), down(KC_LEFT, true), frame}, KC_LEFT,
                 true, 1, 0, 2},
        Key_Case{"OtherKeysUntouched", {down(KC_A), up(KC_A), frame}, KC_B, false, 0, 0, 0},
        Key_Case{"ReleaseWithoutPress", {up(KC_A), frame}, KC_A, false, 0, 0, 0},
        Key_Case{"FocusLossReleases", {down(KC_A), frame, {activate, 0, 0}, frame}, KC_A, false, 0, 1, 0},
        Key_Case{"KillFocusReleases", {down(KC_F1), {killfocus, 0, 0}, frame}, KC_F1, false, 1, 1, 0},
        Key_Case{"ActivationKeepsKeys", {down(KC_A), {activate, 1, 0}, frame}, KC_A, true, 1, 0, 0},
        Key_Case{"AltKeysCount", {{syskeydown, KC_X, key_bits(true, false)}, frame}, KC_X, true, 1, 0, 0},
        Key_Case{"LeftShiftBySide", {{keydown, KC_SHIFT, key_bits(true, false, lshift_scan)}, frame}, KC_LSHIFT,
                 true, 1, 0, 0},
        Key_Case{"RightShiftBySide", {{keydown, KC_SHIFT, key_bits(true, false, rshift_scan)}, frame}, KC_RSHIFT,
                 true, 1, 0, 0},
        Key_Case{"ShiftStaysWhileOneSideIsHeld",
                 {{keydown, KC_SHIFT, key_bits(true, false, lshift_scan)},
                  {keydown, KC_SHIFT, key_bits(true, false, rshift_scan)},
                  {keyup, KC_SHIFT, key_bits(false, false, lshift_scan)}, frame},
                 KC_SHIFT, true, 1, 0, 0},
        Key_Case{"RightControlIsExtended", {{keydown, KC_CONTROL, key_bits(true, false, 0x1D, true)}, frame},
                 KC_RCONTROL, true, 1, 0, 0}),
    [](const ::testing::TestParamInfo<Key_Case>& info) { return std::string(info.param.name); });

TEST_F(Input_Test, AFloodOfMessagesLosesNoEdgeAndGrowsNoBuffer) {
    // Forwarding is on to put that path under the same load; this test makes no scene to receive
    // anything.
    input.set_forward_to_scene(true);
    // The two text buffers (this frame's and the arriving one) take turns.
    input.update();
    const void* first = input.text().data();
    input.update();
    const void* second = input.text().data();
    // Each turn is a full press and release of a key and a button, so the counts must reach 20000
    // while nothing is left down. Edges have to be counted, not kept in a list with a limit.
    for (int i = 0; i < 20000; ++i) {
        input.take_message(keydown, KC_A, key_bits(true, false));
        input.take_message(keyup, KC_A, key_bits(false, false));
        input.take_message(chr, 'x', 1);
        input.take_message(mousemove, 0, point(i % 640, i % 480));
        input.take_message(lbuttondown, 0, point(1, 2));
        input.take_message(lbuttonup, 0, point(1, 2));
    }
    input.update();
    EXPECT_EQ(input.key_press_count(KC_A), 20000);
    EXPECT_EQ(input.key_release_count(KC_A), 20000);
    EXPECT_EQ(input.mouse_press_count(MB_Left), 20000);
    EXPECT_FALSE(input.key_down(KC_A));
    EXPECT_EQ(input.text().size(), Input_Manager::max_text_bytes);  // the rest is dropped
    // Reserved once, never grown: the flood's text sits in one of the two.
    EXPECT_EQ(input.text().data(), first);
    input.update();
    EXPECT_EQ(input.text().data(), second);
}

// ---- Text -------------------------------------------------------------------

struct Text_Case {
    // Used as the test's name as well.
    const char* name;
    std::vector<unsigned> units;  // WM_CHAR code units, UTF-16
    std::string utf8;
};

class Text_Sequences : public Input_Test, public ::testing::WithParamInterface<Text_Case> {};

TEST_P(Text_Sequences, BecomeUtf8) {
    // Each message carries one UTF-16 unit, so the manager has to remember a high surrogate until
    // the next message arrives.
    for (unsigned u : GetParam().units) input.take_message(chr, u, 1);
    input.update();
    EXPECT_EQ(input.text(), GetParam().utf8);
    input.update();
    EXPECT_EQ(input.text(), "");  // a frame's text is that frame's only
}

// The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8. Half a pair
// is dropped without harming the letter beside it. Backspace, Return, Escape, Tab and 0x7F give no
// text, as a game reads them as keys.
INSTANTIATE_TEST_SUITE_P(
    Input, Text_Sequences,
    ::testing::Values(Text_Case{"Ascii", {'h', 'i'}, "hi"}, Text_Case{"Latin", {0xE9}, "\xC3\xA9"},
                      Text_Case{"Cjk", {0x65E5, 0x672C}, "\xE6\x97\xA5\xE6\x9C\xAC"},
                      Text_Case{"SurrogatePair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
                      Text_Case{"LoneLowSurrogate", {0xDE00, 'a'}, "a"},
                      Text_Case{"HighSurrogateThenLetter", {0xD83D, 'a'}, "a"},
                      Text_Case{"ControlCharactersAreKeys", {0x08, 'a', 0x0D, 0x1B, 0x09, 0x7F}, "a"}),
    [](const ::testing::TestParamInfo<Text_Case>& info) { return std::string(info.param.name); });

// ---- Mouse ------------------------------------------------------------------

TEST_F(Input_Test, MousePositionButtonsWheelAndMotion) {
    play({{mousemove, 0, point(10, 20)}, frame});
    EXPECT_EQ(vemo_test::xy(input.mouse_position()), std::make_pair(10.0f, 20.0f));
    // Two moves fall in this frame, and the motion is the net way from the last frame's position:
    // -5 - 10 = -15 and 30 - 20 = 10.
    play({{mousemove, 0, point(15, 10)}, {mousemove, 0, point(-5, 30)}, {rbuttondown, 0, point(-5, 30)},
          {mousewheel, static_cast<std::uintptr_t>(0xFF880000u), point(500, 500)},  // -120: one notch towards the player
          {xbuttondown, 0x00020000, point(-5, 30)}, {xbuttondown, 0x00010000, point(-5, 30)},
          {xbuttonup, 0x00010000, point(-5, 30)}, frame});
    EXPECT_EQ(vemo_test::xy(input.mouse_position()), std::make_pair(-5.0f, 30.0f));  // left of the window
    EXPECT_EQ(vemo_test::xy(input.mouse_motion()), std::make_pair(-15.0f, 10.0f));
    EXPECT_TRUE(input.mouse_moved());
    EXPECT_TRUE(input.mouse_down(MB_Right));
    EXPECT_TRUE(input.mouse_pressed(MB_Right));
    EXPECT_FALSE(input.mouse_down(MB_Left));
    EXPECT_TRUE(input.mouse_down(MB_X2));
    EXPECT_FALSE(input.mouse_down(MB_X1));
    EXPECT_TRUE(input.mouse_pressed(MB_X1));
    EXPECT_TRUE(input.mouse_released(MB_X1));
    EXPECT_FLOAT_EQ(input.mouse_wheel(), -1.0f);

    // A frame without messages clears the edges, the motion and the wheel but keeps a held button
    // down.
    play({frame});
    EXPECT_FALSE(input.mouse_moved());
    EXPECT_FLOAT_EQ(input.mouse_wheel(), 0.0f);
    EXPECT_FALSE(input.mouse_pressed(MB_Right));
    EXPECT_TRUE(input.mouse_down(MB_Right));

    // Losing the focus lets go of every button.
    play({{activate, 0, 0}, frame});
    EXPECT_FALSE(input.mouse_down(MB_Right));
    EXPECT_FALSE(input.mouse_down(MB_X2));
    EXPECT_TRUE(input.mouse_released(MB_Right));
}

// ---- Key names --------------------------------------------------------------

TEST(Input_Key_Names, NamesBothWays) {
    const std::pair<Key_Code, const char*> names[] = {
        {KC_LEFT, "Left"}, {KC_A, "A"},          {KC_SPACE, "Space"},   {KC_F1, "F1"},
        {KC_F24, "F24"},   {KC_7, "7"},          {KC_NUMPAD3, "Numpad3"}, {KC_RETURN, "Return"},
        {KC_ESCAPE, "Escape"}, {KC_LSHIFT, "LeftShift"}, {KC_OEM_4, "LeftBracket"}, {KC_MENU, "Alt"}};
    for (const auto& n : names) {
        EXPECT_EQ(Input_Manager::key_name(n.first), n.second);
        EXPECT_EQ(Input_Manager::key_from_name(n.second), n.first) << n.second;
    }
    // Every code comes back from its name: bindings survive a file.
    for (int k = 1; k < 256; ++k)
        EXPECT_EQ(Input_Manager::key_from_name(Input_Manager::key_name(static_cast<Key_Code>(k))), k) << k;
    EXPECT_EQ(Input_Manager::key_name(static_cast<Key_Code>(7)), "Key7");
    // Case does not matter, and some keys have a second name, such as Enter or Esc. A name must
    // match as a whole, and numbers past the range (F25, Numpad10, Key256) are refused. Unknown
    // names give KC_UNASSIGNED rather than an error, so a caller has to check for it.
    const std::pair<const char*, Key_Code> read[] = {
        {"left", KC_LEFT}, {"ENTER", KC_RETURN}, {"Esc", KC_ESCAPE}, {"ctrl", KC_CONTROL}, {"a", KC_A},
        {"f12", KC_F12},   {"F25", KC_UNASSIGNED}, {"F0", KC_UNASSIGNED}, {"Key0", KC_UNASSIGNED},
        {"Key256", KC_UNASSIGNED}, {"", KC_UNASSIGNED}, {"Lefty", KC_UNASSIGNED}, {"#", KC_UNASSIGNED},
        {"Numpad10", KC_UNASSIGNED}};
    for (const auto& r : read) EXPECT_EQ(Input_Manager::key_from_name(r.first), r.second) << r.first;
}

// ---- Bad input --------------------------------------------------------------

TEST_F(Input_Test, OutOfRangeGetsTheEnginesError) {
    // Each call has exactly one bad argument, such as an index one past the end, a negative one or
    // an enum's COUNT value.
    const std::function<void()> calls[] = {
        [&] { input.key_down(KC_UNASSIGNED); },
        [&] { input.key_pressed(static_cast<Key_Code>(256)); },
        [&] { input.key_released(static_cast<Key_Code>(-1)); },
        [&] { Input_Manager::key_name(static_cast<Key_Code>(1000)); },
        [&] { input.mouse_down(static_cast<Mouse_ButtonID>(5)); },
        [&] { input.mouse_pressed(static_cast<Mouse_ButtonID>(-1)); },
        [&] { input.gamepad_connected(4); },
        [&] { input.gamepad_name(-1); },
        [&] { input.gamepad_button_down(0, GB_COUNT); },
        [&] { input.gamepad_button_pressed(0, static_cast<Gamepad_Button>(-3)); },
        [&] { input.gamepad_axis(0, GA_COUNT); },
        [&] { input.gamepad_axis(9, GA_LEFT_X); },
        [&] { input.set_gamepad_dead_zone(1.0f); },
        [&] { input.set_gamepad_dead_zone(-0.1f); },
        [&] { input.set_gamepad_dead_zone(std::nanf("")); },
        [&] { input.set_gamepad_rumble(0, 1.5f, 0, 10); },
        [&] { input.set_gamepad_rumble(4, 0.5f, 0.5f, 10); },
        [&] { input.add_gamepad_mappings("/no/such/mappings.txt"); }};
    // The calls have no names, so a failure reports this index into the table.
    int i = 0;
    for (const auto& call : calls) {
        EXPECT_THROW(call(), input_error) << "call " << i;
        ++i;
    }
    // Messages out of any range are ignored, not trusted.
    play({{keydown, 0x1234, 0}, {keydown, 0, 0}, {xbuttondown, 0x00070000, 0}, frame});
    for (int k = 1; k < 256; ++k) EXPECT_FALSE(input.key_down(static_cast<Key_Code>(k)));
}

// ---- Gamepads (scripted) ----------------------------------------------------

TEST_F(Input_Test, ScriptedPadsGiveStateEdgesAndTheirEnd) {
    namespace t = vemo::testing;
    input.update();
    // Asking about an empty slot within the range is no error: it reads as not connected, with an
    // empty name. Only a slot outside 0 to 3 throws.
    EXPECT_FALSE(input.gamepad_connected(0));
    EXPECT_EQ(input.gamepad_name(0), "");

    t::plug_gamepad(1, "Test pad");
    t::press_gamepad_button(1, GB_A, true);
    t::press_gamepad_button(1, GB_START, true);
    t::press_gamepad_button(1, GB_START, false);  // pressed and released within the frame
    t::move_gamepad_axis(1, GA_LEFT_X, -1.0f);
    t::move_gamepad_axis(1, GA_RIGHT_Y, 0.1f);   // inside the dead zone
    t::move_gamepad_axis(1, GA_LEFT_TRIGGER, 3.0f);  // clamped
    // The whole script above becomes one frame, which is why START shows both edges and yet is not
    // down.
    input.update();
    EXPECT_TRUE(input.gamepad_connected(1));
    EXPECT_TRUE(input.gamepad_plugged_in(1));
    EXPECT_EQ(input.gamepad_name(1), "Test pad");
    EXPECT_TRUE(input.gamepad_button_down(1, GB_A));
    EXPECT_TRUE(input.gamepad_button_pressed(1, GB_A));
    EXPECT_FALSE(input.gamepad_button_down(1, GB_START));
    EXPECT_TRUE(input.gamepad_button_pressed(1, GB_START));
    EXPECT_TRUE(input.gamepad_button_released(1, GB_START));
    // The rest of the range is stretched after the dead zone is cut out, so full deflection still
    // reads exactly -1.
    EXPECT_FLOAT_EQ(input.gamepad_axis(1, GA_LEFT_X), -1.0f);
    EXPECT_FLOAT_EQ(input.gamepad_axis(1, GA_RIGHT_Y), 0.0f);
    EXPECT_FLOAT_EQ(input.gamepad_axis(1, GA_LEFT_TRIGGER), 1.0f);
    EXPECT_FALSE(input.gamepad_connected(0));

    // Half-way between the dead zone and the edge reads 0.5.
    const float dz = input.gamepad_dead_zone();
    // The value read is (raw - dz) / (1 - dz). With a dead zone of 0.2, for example, a raw 0.6
    // gives 0.4 / 0.8 = 0.5.
    t::move_gamepad_axis(1, GA_LEFT_X, dz + (1 - dz) / 2);
    input.update();
    EXPECT_NEAR(input.gamepad_axis(1, GA_LEFT_X), 0.5f, 1e-5f);
    // Being plugged in is an edge like a press and lasts one frame, while the held A stays down.
    EXPECT_FALSE(input.gamepad_plugged_in(1));
    EXPECT_FALSE(input.gamepad_button_pressed(1, GB_A));
    EXPECT_TRUE(input.gamepad_button_down(1, GB_A));

    // The first strength is for the low motor and the second for the high one; different values
    // would show a swap.
    EXPECT_TRUE(input.set_gamepad_rumble(1, 0.25f, 0.75f, 100));
    float low = 0, high = 0;
    t::gamepad_rumble(1, &low, &high);
    EXPECT_EQ(std::make_pair(low, high), std::make_pair(0.25f, 0.75f));

    // Unplugged mid-frame with A held: released, centred, gone.
    t::unplug_gamepad(1);
    input.update();
    EXPECT_FALSE(input.gamepad_connected(1));
    EXPECT_TRUE(input.gamepad_unplugged(1));
    EXPECT_FALSE(input.gamepad_button_down(1, GB_A));
    // The release edge is given although the pad is gone, so code waiting for the button to come
    // up is not left hanging.
    EXPECT_TRUE(input.gamepad_button_released(1, GB_A));
    EXPECT_FLOAT_EQ(input.gamepad_axis(1, GA_LEFT_X), 0.0f);
    EXPECT_EQ(input.gamepad_name(1), "");
    input.update();
    // The edges of the unplugging last one frame, as all others do.
    EXPECT_FALSE(input.gamepad_unplugged(1));
    EXPECT_FALSE(input.gamepad_button_released(1, GB_A));
}

TEST_F(Input_Test, ScriptingAPadWrongIsATestingError) {
    namespace t = vemo::testing;
    // The order matters: the calls run one after another and share the scripted pads, which are
    // reset only when the test ends.
    const std::function<void()> calls[] = {
        [] { t::plug_gamepad(4, "x"); },
        [] { t::plug_gamepad(-1, "x"); },
        [] { t::unplug_gamepad(0); },  // not plugged in
        [] { t::press_gamepad_button(0, GB_A, true); },
        [] {
            // This first call succeeds and the second throws. Pad 2 stays plugged in for the calls
            // below, so they fail for their bad button, axis, NaN or null pointers and not for a
            // missing pad.
            t::plug_gamepad(2, "x");
            t::plug_gamepad(2, "again");
        },
        [] { t::press_gamepad_button(2, GB_COUNT, true); },
        [] { t::move_gamepad_axis(2, GA_COUNT, 0); },
        [] { t::move_gamepad_axis(2, GA_LEFT_X, std::nanf("")); },
        [] { t::gamepad_rumble(2, nullptr, nullptr); }};
    int i = 0;
    for (const auto& call : calls) {
        EXPECT_THROW(call(), testing_error) << "call " << i;
        ++i;
    }
}

TEST_F(Input_Test, MappingsFilesAreReadOrRefused) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / "vemo_input_mappings.txt";
    {
        // The inner block closes the stream, so the text is on disk before the manager reads the
        // file.
        std::ofstream out(file);
        out << "# a pad of our own\n"
               "03000000aabb0000ccdd000000000000,Vemo Test Pad,a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,"
               "platform:Linux,\n";
    }
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    EXPECT_EQ(input.add_gamepad_mappings(file.string()), 0);  // XInput's and the page's layouts are fixed
#else
    // The result is the number of mappings taken, so the comment line of the file does not count.
    EXPECT_EQ(input.add_gamepad_mappings(file.string()), 1);
#endif
    fs::remove(file);
    // With the file removed the call must throw on every platform, also where a readable file
    // counts for 0.
    EXPECT_THROW(input.add_gamepad_mappings(file.string()), input_error);
}

// ---- The real pads' backend --------------------------------------------------

TEST_F(Input_Test, RealPadsNeverFailWhateverTheSystemHas) {
    using namespace vemo_platform;
    input.update();
#if defined(_WIN32)
    // Without an XInput DLL there are no pads, and no error.
    static const char* const none[] = {"vemo-no-such-xinput.dll", nullptr};
    // The list holds the library names to try and ends with a null pointer. The backend is still
    // an object to be used as normal: its library name is empty, polling reports no pads and
    // rumble gives false.
    std::unique_ptr<gamepad::Pad_Backend> absent(gamepad::create_xinput_pads(none));
    EXPECT_STREQ(gamepad::xinput_library(absent.get()), "");
    gamepad::Pad_Report pads[gamepad::max_pads];
    absent->poll(pads);
    for (const gamepad::Pad_Report& p : pads) EXPECT_FALSE(p.connected);
    EXPECT_FALSE(absent->rumble(0, 1, 1, 10));
    // With the system's XInput (Wine has one), pads are read, or there are none.
    static const char* const system[] = {"xinput1_4.dll", "xinput9_1_0.dll", nullptr};
    std::unique_ptr<gamepad::Pad_Backend> present(gamepad::create_xinput_pads(system));
    // Nothing is checked about the pads themselves, as that depends on the machine; polling, and
    // polling again, just has to come back without an error.
    present->poll(pads);
    present->poll(pads);
    EXPECT_EQ(input.gamepad_backend(), "xinput");
#else
    // The headless desktop reads no real pads: only scripted ones.
    if (!vemo_platform::headless::in_use()) GTEST_SKIP() << "runs on the headless desktop";
    EXPECT_EQ(input.gamepad_backend(), "none");
    for (int pad = 0; pad < Input_Manager::max_gamepads; ++pad) EXPECT_FALSE(input.gamepad_connected(pad));
#endif
}

// ---- Forwarding to the scene ------------------------------------------------

struct Slot : function_base1<bool, Button*> {
    bool operator()(Button*) override {
        ++calls;
        return true;
    }
    int calls = 0;
};

// Writes the three kinds of key event into one string, so that their order among each other can be
// checked, not only their number.
struct Typing_Scene : Scene {
    Typing_Scene() : Scene("typing") {}
    void on_key_down(Key_Code k) override { log += "down " + std::to_string(k) + ";"; }
    void on_key_up(Key_Code k) override { log += "up " + std::to_string(k) + ";"; }
    void on_key_char(char c) override { log += std::string("char ") + c + ";"; }
    std::string log;
};

TEST_F(Input_Test, ForwardingReachesTheScenesButtonsOnlyWhenAskedFor) {
    Director director;
    Typing_Scene scene;
    Slot slot;
    Button* ok = scene.create_button("ok", Size(80, 20));
    CheckButton* check = scene.create_check_button("check", Size(20, 20));
    // With the size of 80 x 20 the button covers x 100 to 180 and y 50 to 70, so (110, 55) hits
    // it. The check button covers 300 to 320, so (305, 55) hits that one.
    ok->set_position(Point(100, 50));
    check->set_position(Point(300, 50));
    ok->set_slot(&slot);
    scene.get_root_layer()->add_child(ok);
    scene.get_root_layer()->add_child(check);
    director.push_scene(&scene);
    // The pushed scene is checked to be the running one only after this first draw.
    director.draw_scene(0);
    ASSERT_EQ(director.get_run_scene(), &scene);

    // Off by default: nothing reaches the scene.
    play({{mousemove, 0, point(110, 55)}, {lbuttondown, 0, point(110, 55)}, {lbuttonup, 0, point(110, 55)}, frame});
    EXPECT_EQ(slot.calls, 0);
    EXPECT_FALSE(ok->hover());

    input.set_forward_to_scene(true);
    EXPECT_TRUE(input.forward_to_scene());
    play({{mousemove, 0, point(110, 55)}, {lbuttondown, 0, point(110, 55)}, frame});
    EXPECT_TRUE(ok->hover());
    EXPECT_TRUE(ok->pressed());
    // One call, although the same click was also made while forwarding was off: messages from that
    // time are not kept and sent later. The slot is called on the press, and the release further
    // down adds nothing.
    EXPECT_EQ(slot.calls, 1);
    // A release on one button and a full click on the other fall in the same frame, so the events
    // must reach the scene one by one, each with its own position, and not as the frame's final
    // state.
    play({{lbuttonup, 0, point(110, 55)}, {lbuttondown, 0, point(305, 55)}, {lbuttonup, 0, point(305, 55)}, frame});
    EXPECT_FALSE(ok->pressed());
    EXPECT_TRUE(check->get_checked());
    EXPECT_EQ(slot.calls, 1);

    // Keys in order, auto-repeats left out, characters below 128 only.
    play({down(KC_A), {chr, 'a', 1}, down(KC_A, true), {chr, 'a', 1}, up(KC_A), {chr, 0xE9, 1}, frame});
    // 65 is KC_A. The repeated key message gives no second "down", but the character it brings is
    // kept, as in typing with a held key. The 0xE9 is left out.
    EXPECT_EQ(scene.log, "down 65;char a;char a;up 65;");
    // Losing the focus tells the scene the key came up.
    scene.log.clear();
    // No key-up message is played here, so the "up 37" in the log comes from the manager itself
    // when the focus goes.
    play({down(KC_LEFT), {killfocus, 0, 0}, frame});
    EXPECT_EQ(scene.log, "down 37;up 37;");

    scene.get_root_layer()->remove_all_children();
}

// ---- Through a real window ----------------------------------------------------
// The testing API's input arrives as the window system's messages (ours on
// Linux, Windows' own under Wine) and passes the engine's window procedure.

class Input_Window_Test : public vemo_test::Window_Fixture {
protected:
    // The pump has to come first: it delivers the waiting messages to the manager, and whatever
    // arrives after update() counts for the next frame.
    void pump_and_update() {
        vemo::Window_Event_Utilities::message_pump();
        input.update();
    }
    Input_Manager input;
};

TEST_F(Input_Window_Test, KeysTextAndMouseFromTheWindowsMessages) {
    namespace t = vemo::testing;
    open(320, 240);
    // Takes in whatever opening the window sent, so the frame checked below holds only the input
    // made here.
    pump_and_update();
    // Keys that make no character: the text is the typed text alone.
    t::press_key(window.get(), KC_F2, true);
    // A letter, a two-byte character and one outside the 16-bit range, which travels as a
    // surrogate pair and has to be joined again on the way back to UTF-8.
    t::type_text(window.get(), "b\xC3\xA9\xF0\x9F\x98\x80");
    t::move_pointer(window.get(), 40, 30);
    t::press_button(window.get(), MB_Right, true, 40, 30);  // where the pointer is, as a real press
    pump_and_update();
    EXPECT_TRUE(input.key_down(KC_F2));
    EXPECT_TRUE(input.key_pressed(KC_F2));
    EXPECT_EQ(input.text(), "b\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(input.mouse_down(MB_Right));
    EXPECT_EQ(vemo_test::xy(input.mouse_position()), std::make_pair(40.0f, 30.0f));

    t::press_key(window.get(), KC_F2, false);
    // Down and up before the next pump: both edges must survive the way through the window,
    // although F3 is never seen held.
    t::press_key(window.get(), KC_F3, true);
    t::press_key(window.get(), KC_F3, false);
    t::press_button(window.get(), MB_Right, false, 40, 30);
    pump_and_update();
    EXPECT_FALSE(input.key_down(KC_F2));
    EXPECT_TRUE(input.key_released(KC_F2));
    EXPECT_TRUE(input.key_pressed(KC_F3));
    EXPECT_TRUE(input.key_released(KC_F3));
    EXPECT_FALSE(input.mouse_down(MB_Right));
    EXPECT_TRUE(input.mouse_released(MB_Right));
}

TEST_F(Input_Window_Test, SwitchingAwayReleasesEverything) {
    VEMO_REQUIRES_PLATFORM_HOOKS();
    namespace t = vemo::testing;
    open(320, 240);
    t::press_key(window.get(), KC_LEFT, true);
    t::press_button(window.get(), MB_Left, true, 10, 10);
    pump_and_update();
    // Asserted first, since the checks after the switch would pass without meaning if nothing had
    // been held.
    ASSERT_TRUE(input.key_down(KC_LEFT));
    ASSERT_TRUE(input.mouse_down(MB_Left));
    t::deactivate();  // Alt+Tab to another program
    pump_and_update();
    // No release was sent for the key or the button; both come up only because the window lost the
    // focus.
    EXPECT_FALSE(input.key_down(KC_LEFT));
    EXPECT_TRUE(input.key_released(KC_LEFT));
    EXPECT_FALSE(input.mouse_down(MB_Left));
}

}  // namespace
