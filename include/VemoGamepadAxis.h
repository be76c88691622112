#pragma once

namespace vemo {

// An axis of a gamepad in the standard layout. Sticks read -1 .. 1, x growing
// to the right and y downwards (as on screen), with the input manager's dead
// zone applied; triggers read 0 .. 1.
enum Gamepad_Axis {
    GA_LEFT_X = 0,
    GA_LEFT_Y,
    GA_RIGHT_X,
    GA_RIGHT_Y,
    GA_LEFT_TRIGGER,
    GA_RIGHT_TRIGGER,
    GA_COUNT
};

}  // namespace vemo
