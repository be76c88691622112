// The web platform's parts that run under Node: the page's pads read from a
// scripted navigator.getGamepads, short sleeps that let the page's timers run,
// the clock that leaves out what the browser held back, and Game_Folders.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "VemoException.h"
#include "VemoGameFolders.h"
#include "Platform.h"
#include "gamepad/Gamepad.h"
#include "support/Environment.h"
#include "support/ScratchFiles.h"

using namespace vemo_platform;

namespace {

// ---- The page's pads ---------------------------------------------------------

// A scripted Gamepad API: Module.testPads is what navigator.getGamepads()
// returns; rumbles are recorded in Module.testRumbles.
EM_JS(void, script_gamepad_api, (), {
    Module.testPads = [];
    Module.testRumbles = [];
    var nav = {getGamepads: function() { return Module.testPads; }};
    Object.defineProperty(globalThis, 'navigator', {value: nav, configurable: true, writable: true});
});

EM_JS(void, remove_gamepad_api, (), {
    Object.defineProperty(globalThis, 'navigator', {value: undefined, configurable: true, writable: true});
});

// A pad at the page's index `index`: every button up, sticks centred.
EM_JS(void, connect_pad_js, (int index, const char* id, const char* mapping, int rumbles), {
    var buttons = [];
    for (var b = 0; b < 17; ++b) buttons.push({pressed: false, value: 0});
    var pad = {id: UTF8ToString(id), index: index, connected: true, mapping: UTF8ToString(mapping),
               buttons: buttons, axes: [0, 0, 0, 0]};
    if (rumbles) {
        pad.vibrationActuator = {playEffect: function(type, p) {
            Module.testRumbles.push([index, type, p.strongMagnitude, p.weakMagnitude, p.duration]);
            return Promise.resolve('complete');
        }};
    }
    Module.testPads[index] = pad;
});

void connect_pad(int index, const char* id, const char* mapping, bool rumbles) {
    connect_pad_js(index, id, mapping, rumbles ? 1 : 0);
}

EM_JS(void, disconnect_pad, (int index), { Module.testPads[index] = null; });

EM_JS(void, set_button_js, (int index, int button, double value, int pressed), {
    Module.testPads[index].buttons[button] = {pressed: !!pressed, value: value};
});

void set_button(int index, int button, double value, bool pressed) { set_button_js(index, button, value, pressed ? 1 : 0); }

EM_JS(void, set_axis, (int index, int axis, double value), { Module.testPads[index].axes[axis] = value; });

// A browser that reports numbers for buttons, a trigger beyond 1, a stick
// beyond 1, NaN and short lists.
EM_JS(void, make_pad_odd, (), {
    var p = Module.testPads[0];
    p.buttons = [1, 0, {pressed: false, value: 0.2}, null];
    p.buttons[7] = {pressed: true, value: 3};
    p.axes = [2, NaN];
});

EM_JS(void, mark_not_connected, (int index), { Module.testPads[index].connected = false; });

// The last rumble recorded: its pad, whether it was a dual rumble, strong, weak, duration.
EM_JS(int, rumble_count, (), { return Module.testRumbles.length; });
EM_JS(double, rumble_field, (int field), {
    var r = Module.testRumbles[Module.testRumbles.length - 1];
    return field == 1 ? (r[1] == 'dual-rumble' ? 1 : 0) : r[field];
});

EM_JS(void, start_test_timer, (), {
    Module.testTimerRan = false;
    setTimeout(function() { Module.testTimerRan = true; }, 0);
});
EM_JS(int, test_timer_ran, (), { return Module.testTimerRan ? 1 : 0; });

// A turn of the page's event loop that holds it for 400 ms.
EM_JS(void, hold_the_page, (), {
    setTimeout(function() {
        var until = Date.now() + 400;
        while (Date.now() < until) {}
    }, 0);
});

EM_JS(void, name_game_folder, (const char* folder), {
    if (folder) Module.vemoGameFolder = UTF8ToString(folder);
    else delete Module.vemoGameFolder;
});

struct Web_Pads : ::testing::Test {
    std::unique_ptr<gamepad::Pad_Backend> pads{gamepad::create_web_pads()};
    gamepad::Pad_Report reports[gamepad::max_pads];

    void SetUp() override { script_gamepad_api(); }
    void TearDown() override { remove_gamepad_api(); }
    void poll() {
        for (gamepad::Pad_Report& r : reports) r = gamepad::Pad_Report();
        pads->poll(reports);
    }
};

TEST_F(Web_Pads, TheStandardLayoutsButtonsAndAxes) {
    EXPECT_STREQ(pads->name(), "web");
    connect_pad(0, "Pad One (STANDARD GAMEPAD)", "standard", false);
    // The standard layout's button for each of ours.
    const struct {
        int page_button;
        gamepad::Button ours;
    } buttons[] = {
        {0, gamepad::button_a}, {1, gamepad::button_b}, {2, gamepad::button_x}, {3, gamepad::button_y},
        {4, gamepad::button_left_shoulder}, {5, gamepad::button_right_shoulder},
        {8, gamepad::button_back}, {9, gamepad::button_start}, {10, gamepad::button_left_stick},
        {11, gamepad::button_right_stick}, {12, gamepad::button_dpad_up}, {13, gamepad::button_dpad_down},
        {14, gamepad::button_dpad_left}, {15, gamepad::button_dpad_right}, {16, gamepad::button_guide},
    };
    for (const auto& b : buttons) {
        set_button(0, b.page_button, 1, true);
        poll();
        EXPECT_TRUE(reports[0].connected);
        EXPECT_EQ(reports[0].buttons, 1u << b.ours) << "page button " << b.page_button;
        set_button(0, b.page_button, 0, false);
    }
    // The triggers are buttons 6 and 7: their values are the trigger axes,
    // and no button of ours goes down with them.
    set_button(0, 6, 0.25, false);
    set_button(0, 7, 1, true);
    set_axis(0, 0, -0.5);
    set_axis(0, 1, 0.75);  // down the stick is positive, as ours
    set_axis(0, 2, 1);
    set_axis(0, 3, -1);
    poll();
    EXPECT_EQ(reports[0].buttons, 0u);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_left_trigger], 0.25f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_right_trigger], 1.0f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_left_x], -0.5f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_left_y], 0.75f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_right_x], 1.0f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_right_y], -1.0f);
    EXPECT_STREQ(reports[0].name, "Pad One (STANDARD GAMEPAD)");
}

TEST_F(Web_Pads, OutOfRangeAndMissingValuesAreClampedOrZero) {
    connect_pad(0, "Odd", "standard", false);
    make_pad_odd();
    poll();
    EXPECT_TRUE(reports[0].connected);
    EXPECT_EQ(reports[0].buttons, 1u << gamepad::button_a);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_left_x], 1.0f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_left_y], 0.0f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_right_y], 0.0f);
    EXPECT_FLOAT_EQ(reports[0].axes[gamepad::axis_right_trigger], 1.0f);
}

TEST_F(Web_Pads, PadsKeepTheirSlotsAcrossHotPlugAndOtherLayoutsAreLeftOut) {
    connect_pad(0, "First", "standard", false);
    connect_pad(1, "Unmapped", "", false);
    connect_pad(2, "Second", "standard", false);
    poll();
    EXPECT_STREQ(reports[0].name, "First");
    EXPECT_STREQ(reports[1].name, "Second");
    EXPECT_FALSE(reports[2].connected);
    EXPECT_FALSE(reports[3].connected);

    // The first goes: its slot is empty, the second stays where it was.
    disconnect_pad(0);
    set_button(2, 0, 1, true);
    poll();
    EXPECT_FALSE(reports[0].connected);
    EXPECT_TRUE(reports[1].connected);
    EXPECT_EQ(reports[1].buttons, 1u << gamepad::button_a);

    // A new pad takes the first free slot; a pad marked not connected is gone.
    connect_pad(3, "Third", "standard", false);
    mark_not_connected(2);
    poll();
    EXPECT_STREQ(reports[0].name, "Third");
    EXPECT_FALSE(reports[1].connected);

    // No Gamepad API at all: no pads, no error.
    remove_gamepad_api();
    poll();
    for (const gamepad::Pad_Report& r : reports) EXPECT_FALSE(r.connected);
}

TEST_F(Web_Pads, RumbleGoesToThePadsActuator) {
    connect_pad(0, "Still", "standard", false);
    connect_pad(1, "Shaking", "standard", true);
    poll();
    EXPECT_FALSE(pads->rumble(0, 1, 1, 100));  // no actuator
    EXPECT_TRUE(pads->rumble(1, 0.25f, 0.75f, 200));
    EXPECT_FALSE(pads->rumble(2, 1, 1, 100));  // no pad in that slot
    EXPECT_FALSE(pads->rumble(-1, 1, 1, 100));
    ASSERT_EQ(rumble_count(), 1);
    EXPECT_EQ(rumble_field(0), 1);  // the page's index of the pad in slot 1
    EXPECT_EQ(rumble_field(1), 1);
    EXPECT_DOUBLE_EQ(rumble_field(2), 0.25);
    EXPECT_DOUBLE_EQ(rumble_field(3), 0.75);
    EXPECT_DOUBLE_EQ(rumble_field(4), 200);
}

// ---- Sleeping and the clock ----------------------------------------------------

// Short sleeps in a loop of the game's own let a timer of the page run.
TEST(WebSleep, ShortSleepsGiveThePageItsTurn) {
    for (DWORD ms : {0u, 1u, 3u}) {
        start_test_timer();
        const DWORD start = timeGetTime();
        while (!test_timer_ran() && timeGetTime() - start < 2000) Sleep(ms);
        EXPECT_TRUE(test_timer_ran()) << "Sleep(" << ms << ") in a loop";
    }
}

// The page held back for 400 ms in a wait of 10 ms: the game's clock counts
// the wait and its slack, not the rest.
TEST(WebSleep, TheClockLeavesOutWhatTheBrowserHeldBack) {
    hold_the_page();
    const double real_start = emscripten_get_now();
    const DWORD game_start = timeGetTime();
    Sleep(10);
    const double real = emscripten_get_now() - real_start;
    const double game = static_cast<double>(timeGetTime() - game_start);
    EXPECT_GE(real, 400.0);
    // At least the 400 ms less the wait's 10 ms and its 100 ms of slack are left out.
    EXPECT_LE(game + 250.0, real) << "game " << game << " ms, real " << real << " ms";
    EXPECT_GE(game, 10.0);
}

// ---- The game's folders ---------------------------------------------------------

TEST(WebGameFolders, TheProgramsFolderOrThePagesAndTheConfigFolder) {
    // Under Node on the real file system: the folder of vemo_tests.js.
    const std::string folder = vemo::Game_Folders::executable_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::ifstream(folder + "vemo_tests.js").good()) << folder;
    EXPECT_EQ(vemo::Game_Folders::beside_executable("vemo.cfg"), folder + "vemo.cfg");
    EXPECT_EQ(vemo::Game_Folders::beside_executable("/game/x.cfg"), "/game/x.cfg");

    // The folder a page names; a relative one is not taken.
    const struct {
        const char* named;
        std::string expected;
    } cases[] = {{"/game", "/game/"}, {"/game/data/", "/game/data/"}, {"game", folder}, {"", folder}};
    for (const auto& c : cases) {
        name_game_folder(c.named);
        EXPECT_EQ(vemo::Game_Folders::executable_folder(), c.expected) << c.named;
    }
    name_game_folder(nullptr);

    const std::string scratch = vemo_test::scratch_dir("config").string();
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string before = saved ? saved : "";
    vemo_test::set_env("XDG_CONFIG_HOME", scratch.c_str());
    const std::string config = vemo::Game_Folders::user_config_folder("My Game");
    if (saved) vemo_test::set_env("XDG_CONFIG_HOME", before.c_str());
    else vemo_test::unset_env("XDG_CONFIG_HOME");
    EXPECT_EQ(config, scratch + "/My Game/");
    EXPECT_TRUE(std::ofstream(config + "vemo.cfg").good());
    EXPECT_THROW(vemo::Game_Folders::user_config_folder("a/b"), vemo::root_error);
}

}  // namespace
