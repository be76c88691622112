#pragma once

namespace vemo {

// A key as the game reports it to a scene. The values are the Win32 virtual-key
// codes, so a WM_KEYDOWN wParam converts directly; the engine never compares them.
enum Key_Code {
    KC_UNASSIGNED = 0x00,
    KC_BACK = 0x08,
    KC_TAB = 0x09,
    KC_RETURN = 0x0D,
    KC_SHIFT = 0x10,
    KC_CONTROL = 0x11,
    KC_MENU = 0x12,
    KC_PAUSE = 0x13,
    KC_CAPITAL = 0x14,
    KC_ESCAPE = 0x1B,
    KC_SPACE = 0x20,
    KC_PRIOR = 0x21,
    KC_NEXT = 0x22,
    KC_END = 0x23,
    KC_HOME = 0x24,
    KC_LEFT = 0x25,
    KC_UP = 0x26,
    KC_RIGHT = 0x27,
    KC_DOWN = 0x28,
    KC_INSERT = 0x2D,
    KC_DELETE = 0x2E,
    KC_0 = 0x30, KC_1, KC_2, KC_3, KC_4, KC_5, KC_6, KC_7, KC_8, KC_9,
    KC_A = 0x41, KC_B, KC_C, KC_D, KC_E, KC_F, KC_G, KC_H, KC_I, KC_J, KC_K, KC_L, KC_M,
    KC_N, KC_O, KC_P, KC_Q, KC_R, KC_S, KC_T, KC_U, KC_V, KC_W, KC_X, KC_Y, KC_Z,
    KC_NUMPAD0 = 0x60, KC_NUMPAD1, KC_NUMPAD2, KC_NUMPAD3, KC_NUMPAD4,
    KC_NUMPAD5, KC_NUMPAD6, KC_NUMPAD7, KC_NUMPAD8, KC_NUMPAD9,
    KC_MULTIPLY = 0x6A,
    KC_ADD = 0x6B,
    KC_SUBTRACT = 0x6D,
    KC_DECIMAL = 0x6E,
    KC_DIVIDE = 0x6F,
    KC_F1 = 0x70, KC_F2, KC_F3, KC_F4, KC_F5, KC_F6, KC_F7, KC_F8, KC_F9, KC_F10, KC_F11, KC_F12
};

}  // namespace vemo
