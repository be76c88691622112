#pragma once

namespace vemo {

// A mouse button as the game reports it to a scene; the engine only passes it on.
enum Mouse_ButtonID {
    MB_Left = 0,
    MB_Right = 1,
    MB_Middle = 2,
    // The two extra buttons (back and forward on most mice).
    MB_X1 = 3,
    MB_X2 = 4
};

}  // namespace vemo
