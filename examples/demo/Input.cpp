/*
 * Connects the engine's input to the game for as long as an Input object lives: forwarding to the
 * scene and window events are switched on in the constructor and off in the destructor. The free
 * functions combine all connected pads into one player.
 */
#include "Input.h"

#include <algorithm>

namespace demo {

using namespace vemo;

Input::Input() {
    Input_Manager::singleton()->set_forward_to_scene(true);
    Window_Event_Utilities::add_event_listener(this);
}

// The input manager may already be gone at shutdown, hence the null check.
Input::~Input() {
    Window_Event_Utilities::remove_event_listener(this);
    if (Input_Manager* input = Input_Manager::singleton()) input->set_forward_to_scene(false);
}

void Input::window_closed(Render_Window*) { Root::singleton()->queue_end_rendering(); }

bool Input::frame_started(const Frame_Event&) {
    // The first frame places the cursor even if the mouse hasn't moved.
    const Input_Manager* input = Input_Manager::singleton();
    // The drawn cursor follows the pointer and keeps itself inside the window.
    if (!cursor_placed_ || input->mouse_moved()) {
        Mouse_Cursor::singleton()->set_position(input->mouse_position());
        cursor_placed_ = true;
    }
    return true;
}

bool pad_pressed(Gamepad_Button button) {
    const Input_Manager* input = Input_Manager::singleton();
    for (int pad = 0; pad < Input_Manager::max_gamepads; ++pad)
        if (input->gamepad_connected(pad) && input->gamepad_button_pressed(pad, button)) return true;
    return false;
}

// Sums stick and d-pad over the pads, so opposite pushes cancel and 0.6 plus d-pad right is held
// at 1.
float pad_steering() {
    const Input_Manager* input = Input_Manager::singleton();
    float steering = 0;
    for (int pad = 0; pad < Input_Manager::max_gamepads; ++pad) {
        if (!input->gamepad_connected(pad)) continue;
        steering += input->gamepad_axis(pad, GA_LEFT_X);
        if (input->gamepad_button_down(pad, GB_DPAD_LEFT)) steering -= 1;
        if (input->gamepad_button_down(pad, GB_DPAD_RIGHT)) steering += 1;
    }
    return std::clamp(steering, -1.0f, 1.0f);
}

}  // namespace demo
