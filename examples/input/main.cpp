// How a game reads input: the engine's input module (Input_Manager).
//
//  - Forwarding: one call makes the module hand keys, characters and the mouse
//    to the running scene's handle_ operations (the scene prints them).
//  - Polling: each frame the game asks the module what the frame brought:
//    held keys and their presses, typed text in UTF-8, the pointer in the
//    game's pixels, the wheel, and the gamepads.
//  - Bindings: keys by name, so a game can keep them in its own files.
//
// Run it and type, click, move the mouse or plug in a pad; close the window or
// press Escape (a pad's Back) to end. With --script it plays itself a few
// events and ends, without a display too (VEMO_VIDEO=headless).
#include <Vemo.h>
#include <VemoTesting.h>  // --script plays as a user would

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* button_name(vemo::Mouse_ButtonID b) {
    switch (b) {
        case vemo::MB_Left: return "left";
        case vemo::MB_Right: return "right";
        case vemo::MB_Middle: return "middle";
        default: return "extra";
    }
}

// The scene prints what the module forwards to it.
class Input_Scene : public vemo::Scene {
public:
    Input_Scene() : Scene("input") {}
    void on_key_down(vemo::Key_Code key) override {
        std::printf("scene: key down %s\n", vemo::Input_Manager::key_name(key).c_str());
    }
    void on_key_up(vemo::Key_Code key) override {
        std::printf("scene: key up %s\n", vemo::Input_Manager::key_name(key).c_str());
    }
    void on_key_char(char c) override {
        if (static_cast<unsigned char>(c) < 0x20)
            std::printf("scene: control character 0x%02X\n", static_cast<unsigned>(c));
        else
            std::printf("scene: character '%c'\n", c);
    }
    void on_mouse_move(const vemo::Point& p) override { std::printf("scene: mouse move %g,%g\n", p.x, p.y); }
    void on_mouse_down(const vemo::Point& p, vemo::Mouse_ButtonID b) override {
        std::printf("scene: mouse down %g,%g %s\n", p.x, p.y, button_name(b));
    }
    void on_mouse_up(const vemo::Point& p, vemo::Mouse_ButtonID b) override {
        std::printf("scene: mouse up %g,%g %s\n", p.x, p.y, button_name(b));
    }
};

// Asks the module once a frame; the "jump" binding is read by name, as from a file.
class Polling_Listener : public vemo::Frame_Listener {
public:
    Polling_Listener(vemo::Render_Window* window, bool script)
        : window_(window), script_(script), jump_(vemo::Input_Manager::key_from_name("Space")) {}
    bool frame_started(const vemo::Frame_Event&) override {
        const vemo::Input_Manager* input = vemo::Input_Manager::singleton();
        if (script_) play_along(frame_);
        ++frame_;
        if (!input->text().empty()) std::printf("typed: %s\n", input->text().c_str());
        if (input->key_pressed(jump_)) std::printf("jump (%s)\n", vemo::Input_Manager::key_name(jump_).c_str());
        if (input->mouse_wheel() != 0) std::printf("wheel: %+g notches\n", input->mouse_wheel());
        for (int pad = 0; pad < vemo::Input_Manager::max_gamepads; ++pad) {
            if (input->gamepad_plugged_in(pad))
                std::printf("pad %d plugged in: %s\n", pad, input->gamepad_name(pad).c_str());
            if (input->gamepad_unplugged(pad)) std::printf("pad %d unplugged\n", pad);
            if (!input->gamepad_connected(pad)) continue;
            if (input->gamepad_button_pressed(pad, vemo::GB_A))
                std::printf("pad %d: A, left stick at %.2f,%.2f\n", pad, input->gamepad_axis(pad, vemo::GA_LEFT_X),
                            input->gamepad_axis(pad, vemo::GA_LEFT_Y));
            if (input->gamepad_button_pressed(pad, vemo::GB_BACK)) {
                std::printf("pad %d: Back: ending\n", pad);
                return false;
            }
        }
        if (input->key_pressed(vemo::KC_ESCAPE)) {
            std::printf("escape: ending\n");
            return false;
        }
        return true;
    }

private:
    // What a user would do, through the testing API.
    void play_along(int frame) {
        namespace t = vemo::testing;
        switch (frame) {
            case 1:
                t::move_pointer(window_, 120, 80);
                t::press_key(window_, vemo::KC_A, true);
                t::press_key(window_, vemo::KC_A, false);
                t::type_text(window_, "h\xC3\xA9");
                t::press_key(window_, vemo::KC_SPACE, true);
                t::press_key(window_, vemo::KC_SPACE, false);
                break;
            case 2:
                t::press_button(window_, vemo::MB_Left, true, 120, 80);
                t::press_button(window_, vemo::MB_Left, false, 120, 80);
                t::press_button(window_, vemo::MB_Right, true, 300, 200);
                t::press_button(window_, vemo::MB_Right, false, 300, 200);
                t::plug_gamepad(0, "Scripted pad");
                t::move_gamepad_axis(0, vemo::GA_LEFT_X, 1.0f);
                t::press_gamepad_button(0, vemo::GB_A, true);
                break;
            case 4:
                t::unplug_gamepad(0);
                t::press_key(window_, vemo::KC_ESCAPE, true);
                break;
            default: break;
        }
    }

    vemo::Render_Window* window_;
    bool script_;
    vemo::Key_Code jump_;
    int frame_ = 0;
};

// Closing the window ends the game.
class Close_Listener : public vemo::Window_Event_Listener {
public:
    void window_closed(vemo::Render_Window*) override {
        std::printf("window closed: ending\n");
        vemo::Root::singleton()->queue_end_rendering();
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bool script = argc > 1 && std::strcmp(argv[1], "--script") == 0;
    vemo::Root root;
    vemo::Render_Window* window = root.initialise("vemo input");
    if (window == nullptr) {
        std::fprintf(stderr, "input: the engine made no render window\n");
        return 1;
    }
    vemo::Input_Manager::singleton()->set_forward_to_scene(true);

    Input_Scene scene;
    vemo::Director::singleton()->push_scene(&scene);
    Polling_Listener polling(window, script);
    Close_Listener closing;
    root.add_frame_listener(&polling);
    vemo::Window_Event_Utilities::add_event_listener(&closing);

    root.start_rendering();

    vemo::Window_Event_Utilities::remove_event_listener(&closing);
    root.remove_frame_listener(&polling);
    root.destroy();
    return 0;
}
