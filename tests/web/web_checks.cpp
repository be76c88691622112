// A small game for the page's checks (tests/web/drive_checks.mjs), one check
// per run, named by the first argument:
//   pads     prints each pad slot's state when it changes, as the input
//            module reads it ("pad <slot> <connected> <buttons> <6 axes> <name>"),
//            and rumbles a pad when its Start button goes down;
//   frames   reports each frame's time step to the page (Module.vemoFrames);
//   sleep    sleeps 1 ms in a loop of its own until the page says stop;
//   folders  prints Game_Folders' answers and counts its runs in a file of
//            the users' configuration folder.
// The page says stop through Module.vemoStop.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <Vemo.h>

#include "Platform.h"

namespace {

EM_JS(int, web_checks_stop, (), { return Module['vemoStop'] ? 1 : 0; });

EM_JS(void, web_checks_frame, (unsigned step, unsigned clock, int active), {
    (Module['vemoFrames'] = Module['vemoFrames'] || []).push({step: step, clock: clock, active: !!active, at: performance.now()});
});

struct Pad_Printer : vemo::Frame_Listener {
    std::string last[vemo::Input_Manager::max_gamepads];

    bool frame_started(const vemo::Frame_Event&) override {
        vemo::Input_Manager* input = vemo::Input_Manager::singleton();
        for (int i = 0; i < vemo::Input_Manager::max_gamepads; ++i) {
            if (input->gamepad_plugged_in(i)) std::printf("pad %d plugged in\n", i);
            if (input->gamepad_unplugged(i)) std::printf("pad %d unplugged\n", i);
            unsigned buttons = 0;
            for (int b = 0; b < vemo::GB_COUNT; ++b)
                if (input->gamepad_button_down(i, static_cast<vemo::Gamepad_Button>(b))) buttons |= 1u << b;
            char line[256];
            std::snprintf(line, sizeof line, "pad %d %d %04x %.2f %.2f %.2f %.2f %.2f %.2f %s", i,
                          input->gamepad_connected(i) ? 1 : 0, buttons, input->gamepad_axis(i, vemo::GA_LEFT_X),
                          input->gamepad_axis(i, vemo::GA_LEFT_Y), input->gamepad_axis(i, vemo::GA_RIGHT_X),
                          input->gamepad_axis(i, vemo::GA_RIGHT_Y), input->gamepad_axis(i, vemo::GA_LEFT_TRIGGER),
                          input->gamepad_axis(i, vemo::GA_RIGHT_TRIGGER), input->gamepad_name(i).c_str());
            if (last[i] != line) {
                last[i] = line;
                std::printf("%s\n", line);
            }
            if (input->gamepad_button_pressed(i, vemo::GB_START)) {
                const bool ok = input->set_gamepad_rumble(i, 0.25f, 0.75f, 200);
                std::printf("pad %d rumble %s\n", i, ok ? "yes" : "no");
            }
        }
        return !web_checks_stop();
    }
};

struct Frame_Reporter : vemo::Frame_Listener {
    vemo::Root* root;
    explicit Frame_Reporter(vemo::Root* r) : root(r) {}
    bool frame_render_targets(const vemo::Frame_Event& e) override {
        vemo::Render_Window* window = root->render_window();
        web_checks_frame(static_cast<unsigned>(e.time_since_last_frame), vemo_platform::timeGetTime(),
                         window && window->active() ? 1 : 0);
        return !web_checks_stop();
    }
};

int run_game(const char* mode) {
    std::ofstream("/tmp/web_checks.cfg") << "<VemoConfig><Root Fps=\"60\" /><Render Width=\"160\" Height=\"120\" "
                                            "Zbuffer=\"false\" /></VemoConfig>\n";
    vemo::Root root("/tmp/web_checks.cfg");
    root.restore_config();
    root.initialise("web_checks");
    Pad_Printer pads;
    Frame_Reporter frames(&root);
    if (std::strcmp(mode, "pads") == 0) {
        vemo::Input_Manager::singleton()->set_gamepad_dead_zone(0);
        std::printf("web_checks: pads from %s\n", vemo::Input_Manager::singleton()->gamepad_backend().c_str());
        root.add_frame_listener(&pads);
    } else {
        root.add_frame_listener(&frames);
    }
    std::printf("web_checks: running\n");
    root.start_rendering();
    return 0;
}

int sleep_loop() {
    std::printf("web_checks: sleeping\n");
    unsigned long n = 0;
    while (!web_checks_stop()) {
        vemo_platform::Sleep(1);
        ++n;
    }
    std::printf("web_checks: slept %lu times\n", n);
    return 0;
}

int folders() {
    std::printf("folders: executable %s\n", vemo::Game_Folders::executable_folder().c_str());
    std::ifstream packed(vemo::Game_Folders::beside_executable("checks/packed.txt"));
    std::string text;
    std::getline(packed, text);
    std::printf("folders: packed %s\n", text.c_str());
    const std::string config = vemo::Game_Folders::user_config_folder("Vemo Checks");
    std::printf("folders: config %s\n", config.c_str());
    int runs = 0;
    std::ifstream(config + "runs.txt") >> runs;
    std::ofstream(config + "runs.txt") << runs + 1 << "\n";
    std::printf("folders: run %d\n", runs + 1);
    return 0;
}

int run(const char* mode) {
    try {
        if (std::strcmp(mode, "pads") == 0 || std::strcmp(mode, "frames") == 0) return run_game(mode);
        if (std::strcmp(mode, "sleep") == 0) return sleep_loop();
        if (std::strcmp(mode, "folders") == 0) return folders();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "web_checks: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "web_checks: say pads, frames, sleep or folders\n");
    return 2;
}

}  // namespace

// A main that waited for the browser returns to nobody: exit hands the page
// the status.
int main(int argc, char** argv) { std::exit(run(argc > 1 ? argv[1] : "")); }
