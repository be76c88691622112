#pragma once

namespace vemo {

// A button of a gamepad in the standard layout (an Xbox-style pad: A is the
// bottom face button). Other pads are mapped onto it by where the buttons sit.
enum Gamepad_Button {
    GB_A = 0,
    GB_B,
    GB_X,
    GB_Y,
    GB_BACK,
    GB_GUIDE,
    GB_START,
    GB_LEFT_STICK,   // the left stick pressed in
    GB_RIGHT_STICK,
    GB_LEFT_SHOULDER,
    GB_RIGHT_SHOULDER,
    GB_DPAD_UP,
    GB_DPAD_DOWN,
    GB_DPAD_LEFT,
    GB_DPAD_RIGHT,
    GB_COUNT
};

}  // namespace vemo
