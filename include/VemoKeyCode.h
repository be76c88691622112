#pragma once

namespace vemo {

// A key as the game reports it to a scene. The values are the Win32 virtual-key
// codes, so a WM_KEYDOWN wParam converts directly; the engine never compares them.
enum Key_Code {
    KC_UNASSIGNED = 0x00,
    KC_BACK = 0x08,
    KC_TAB = 0x09,
    KC_CLEAR = 0x0C,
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
    KC_SNAPSHOT = 0x2C,
    KC_INSERT = 0x2D,
    KC_DELETE = 0x2E,
    KC_0 = 0x30, KC_1, KC_2, KC_3, KC_4, KC_5, KC_6, KC_7, KC_8, KC_9,
    KC_A = 0x41, KC_B, KC_C, KC_D, KC_E, KC_F, KC_G, KC_H, KC_I, KC_J, KC_K, KC_L, KC_M,
    KC_N, KC_O, KC_P, KC_Q, KC_R, KC_S, KC_T, KC_U, KC_V, KC_W, KC_X, KC_Y, KC_Z,
    KC_LWIN = 0x5B,
    KC_RWIN = 0x5C,
    KC_APPS = 0x5D,
    KC_NUMPAD0 = 0x60, KC_NUMPAD1, KC_NUMPAD2, KC_NUMPAD3, KC_NUMPAD4,
    KC_NUMPAD5, KC_NUMPAD6, KC_NUMPAD7, KC_NUMPAD8, KC_NUMPAD9,
    KC_MULTIPLY = 0x6A,
    KC_ADD = 0x6B,
    KC_SEPARATOR = 0x6C,
    KC_SUBTRACT = 0x6D,
    KC_DECIMAL = 0x6E,
    KC_DIVIDE = 0x6F,
    KC_F1 = 0x70, KC_F2, KC_F3, KC_F4, KC_F5, KC_F6, KC_F7, KC_F8, KC_F9, KC_F10, KC_F11, KC_F12,
    KC_F13, KC_F14, KC_F15, KC_F16, KC_F17, KC_F18, KC_F19, KC_F20, KC_F21, KC_F22, KC_F23, KC_F24,
    KC_NUMLOCK = 0x90,
    KC_SCROLL = 0x91,
    // Left and right modifiers: the key state tells them apart, messages carry
    // the generic KC_SHIFT, KC_CONTROL and KC_MENU.
    KC_LSHIFT = 0xA0, KC_RSHIFT, KC_LCONTROL, KC_RCONTROL, KC_LMENU, KC_RMENU,
    // The punctuation keys of a US layout.
    KC_OEM_1 = 0xBA,  // ;:
    KC_OEM_PLUS,      // =+
    KC_OEM_COMMA,     // ,<
    KC_OEM_MINUS,     // -_
    KC_OEM_PERIOD,    // .>
    KC_OEM_2,         // /?
    KC_OEM_3,         // `~
    KC_OEM_4 = 0xDB,  // [{
    KC_OEM_5,         // \|
    KC_OEM_6,         // ]}
    KC_OEM_7          // '"
};

}  // namespace vemo
