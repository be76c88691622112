// The player's input, through the engine's input module (Input_Manager).
//
// The module hands key presses, characters and mouse events to the running
// scene (buttons and check boxes work by themselves); the scenes read held
// keys and the pads from it. This listener moves the engine's drawn mouse
// cursor to the pointer and ends the game when the window is closed.
#pragma once

#include <Vemo.h>

namespace demo {

class Input : public vemo::Frame_Listener, public vemo::Window_Event_Listener {
public:
    Input();
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool frame_started(const vemo::Frame_Event& event) override;

    // Closing the window ends the game.
    void window_moved(vemo::Render_Window*) override {}
    void window_activation_changed(vemo::Render_Window*) override {}
    void window_resized(vemo::Render_Window*) override {}
    void window_closed(vemo::Render_Window*) override;

private:
    bool cursor_placed_ = false;
};

// Any pad: a button pressed this frame.
bool pad_pressed(vemo::Gamepad_Button button);
// Any pad: how hard the player steers, -1 (left) .. 1 (right), from the left
// stick or the d-pad.
float pad_steering();

}  // namespace demo
