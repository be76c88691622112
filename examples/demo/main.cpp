// Comet Catcher: the vemo demo game.
//
// main() shows the life of a vemo game: make Root from a configuration file,
// open the window, declare one resource group per screen, load what the
// loading screen itself needs, push the first scene and hand over to the
// engine's frame loop. The screens live in *_Scene.cpp, the player's input
// in Input.cpp, and the self-playing, self-recording session used without a
// display in Session.cpp.
#include <Vemo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Input.h"
#include "Options.h"
#include "Screens.h"
#include "Script.h"
#include "Session.h"
#include "Step_Clock.h"

#ifndef DEMO_ASSET_DIR
#define DEMO_ASSET_DIR "assets"
#endif
#ifndef DEMO_DEFAULT_SCRIPT
#define DEMO_DEFAULT_SCRIPT "session.script"
#endif

namespace {

// Where the demo's assets are: the option, "assets" beside the program (as a
// shipped game has them, wherever it was started from), or the build's folder.
std::string find_assets(const demo::Options& options, const char* argv0) {
    namespace fs = std::filesystem;
    if (!options.assets.empty()) return options.assets;
    std::string beside;
    try {
        beside = vemo::Game_Folders::executable_folder() + "assets";
    } catch (const vemo::root_error&) {
        beside = (fs::path(argv0).parent_path() / "assets").string();
    }
    std::error_code error;
    if (fs::exists(fs::path(beside) / "vemo.cfg", error)) return beside;
    if (fs::exists(fs::path(DEMO_ASSET_DIR) / "vemo.cfg", error)) return DEMO_ASSET_DIR;
    return beside;
}

bool display_available() {
#if defined(_WIN32)
    return true;  // Windows always has a desktop
#elif defined(__EMSCRIPTEN__)
    // A page always has its canvas; the session runs when asked for (--headless).
    const char* video = std::getenv("VEMO_VIDEO");
    return !video || std::string(video) != "headless";
#else
    const char* video = std::getenv("VEMO_VIDEO");
    if (video && std::string(video) == "headless") return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#endif
}

int run(const demo::Options& options, const std::string& assets, bool headless) {
    using namespace vemo;

    // Without a display nobody can play: the demo plays its own session.
    demo::Script script;
    const std::string script_file = !options.script.empty() ? options.script : headless ? DEMO_DEFAULT_SCRIPT : "";
    if (!script_file.empty()) script = demo::Script::load(script_file);

    // The engine reads vemo.cfg: the frame rate and the window's size and caption strip.
    Root root(assets + "/vemo.cfg");
    root.restore_config();
    root.initialise("Comet Catcher");

    // One group per screen; the loading screen loads Menu and Game itself.
    Resource_Group_Manager* groups = Resource_Group_Manager::singleton();
    groups->declare_resource_group("Boot", assets + "/boot/");
    groups->declare_resource_group("Menu", assets + "/menu/");
    groups->declare_resource_group("Game", assets + "/game/");
    groups->initialise_resource_group("Boot");
    groups->load_resource_group("Boot");

    // vemo.cfg hides the system pointer; the engine draws this one over everything.
    Mouse_Cursor::singleton()->set_image("UI", "Cursor");

    demo::Screens screens;
    root.add_frame_listener(&screens.jukebox());
    demo::Input input;
    root.add_frame_listener(&input);

    std::unique_ptr<demo::Session> session;
    if (headless || !script_file.empty() || options.frames > 0) {
        session = std::make_unique<demo::Session>(options, script, root.render_window(), headless);
        root.add_frame_listener(session.get());
    }

    screens.start();
    root.start_rendering();

    if (session) session->finish();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const demo::Options options = demo::Options::parse(argc, argv);
    if (!options.error.empty() || options.help) {
        std::fprintf(options.help ? stdout : stderr, "%s%s%s", options.error.c_str(), options.error.empty() ? "" : "\n",
                     demo::Options::usage());
        return options.help ? 0 : 2;
    }
    const bool headless = options.headless || !display_available();
    demo::Step_Clock step_clock;
    if (headless) {
        // No window and no sound card: draw into memory, mix into a recording,
        // and let time pass one frame at a time.
#if defined(_WIN32)
        // Windows draws in a real window whatever VEMO_VIDEO says; sound still goes to the recording.
        _putenv_s("VEMO_AUDIO", "null");
#else
        // Asked for by name, SDL keeps drawing (its offscreen driver needs no
        // display): the session then runs through the renderer VEMO_RENDERER picks.
        const char* video = std::getenv("VEMO_VIDEO");
        if (!video || std::string(video) != "sdl") setenv("VEMO_VIDEO", "headless", 1);
        setenv("VEMO_AUDIO", "null", 1);
#endif
        vemo::Clock::set_current(&step_clock);
        demo::Session::prepare_recording();
    }
    const std::string assets = find_assets(options, argv[0]);
    int status;
    try {
        status = run(options, assets, headless);
    } catch (const vemo::base_error& e) {
        std::fprintf(stderr, "demo: %s (%s, line %d)\n", e.what(), e.get_file(), e.get_line());
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "demo: %s\n", e.what());
        status = 1;
    }
    vemo::Clock::set_current(nullptr);
    return status;
}
