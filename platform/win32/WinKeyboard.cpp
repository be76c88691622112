// The keyboard: the key state the backends update and GetAsyncKeyState /
// GetKeyState read, and the tables of a US PC keyboard (scan codes and the
// characters keys make) that key messages and TranslateMessage need.
#include "win32/WinUserState.h"

#include <cstring>

#include "win32/WinBackend.h"

namespace vemo_platform {

namespace user32 {

namespace {

// The caller must hold the state's mutex. Codes outside 1 to 255 are ignored, which keeps the
// array accesses in range.
void set_key(int vkey, bool down) {
    State& s = state();
    if (vkey <= 0 || vkey > 255) return;
    // Latches only a change from up to down, so auto-repeat does not count as a new press. It has
    // to read the old state before the next line overwrites it.
    if (down && !s.keys[vkey]) s.pressed[vkey] = true;
    s.keys[vkey] = down;
}

}  // namespace

// Takes no lock itself: callers hold the state's mutex. Shift and Control are read from the
// generic codes, which update_key_state keeps in step with the two sides.
WPARAM mouse_key_flags() {
    State& s = state();
    WPARAM flags = 0;
    if (s.keys[VK_LBUTTON]) flags |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON]) flags |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON]) flags |= MK_MBUTTON;
    if (s.keys[VK_SHIFT]) flags |= MK_SHIFT;
    if (s.keys[VK_CONTROL]) flags |= MK_CONTROL;
    return flags;
}

// Side-specific modifier codes also drive the generic one.
void update_key_state(int vkey, bool down) {
    State& s = state();
    Lock lock(s.mutex);
    set_key(vkey, down);
    // The generic key is down while either side is. With both Shift keys held, releasing the left
    // one leaves VK_SHIFT down, because the right one still is.
    auto pair = [&](int generic, int left, int right) {
        // A report that names no side is booked as the left key; otherwise the next line would
        // find neither side down and undo the press.
        if (vkey == generic) set_key(left, down);
        if (vkey == generic || vkey == left || vkey == right) set_key(generic, s.keys[left] || s.keys[right]);
    };
    pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    pair(VK_MENU, VK_LMENU, VK_RMENU);
}

int generic_key(int vkey) {
    switch (vkey) {
        case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU: case VK_RMENU: return VK_MENU;
        default: return vkey;
    }
}

// Set-1 scan codes of a PC keyboard; `extended` for the keys of the grey block.
int scan_code(int vkey, bool* extended) {
    *extended = false;
    // Letters are listed in keyboard order because scan codes run on along a row: 'E' is at index
    // 2 of the top row, giving 0x10 + 2 = 0x12.
    static const char* const row_q = "QWERTYUIOP";
    static const char* const row_a = "ASDFGHJKL";
    static const char* const row_z = "ZXCVBNM";
    // The range check also keeps 0 away from strchr, which would match the string's terminator.
    if (vkey >= 'A' && vkey <= 'Z') {
        if (const char* p = std::strchr(row_q, vkey)) return 0x10 + static_cast<int>(p - row_q);
        if (const char* p = std::strchr(row_a, vkey)) return 0x1E + static_cast<int>(p - row_a);
        if (const char* p = std::strchr(row_z, vkey)) return 0x2C + static_cast<int>(p - row_z);
    }
    // '1' to '9' give 0x02 to 0x0A. Zero follows nine on the keyboard, so it needs a line of its
    // own.
    if (vkey >= '1' && vkey <= '9') return 0x02 + (vkey - '1');
    if (vkey == '0') return 0x0B;
    // Covers F1 to F10, 0x3B to 0x44. F11 and F12 do not continue that run and are handled in the
    // switch.
    if (vkey >= VK_F1 && vkey <= VK_F1 + 9) return 0x3B + (vkey - VK_F1);
    switch (vkey) {
        case VK_ESCAPE: return 0x01;
        case VK_BACK: return 0x0E;
        case VK_TAB: return 0x0F;
        case VK_RETURN: return 0x1C;
        case VK_CONTROL: case VK_LCONTROL: return 0x1D;
        // Both Control keys share one scan code, and only the extended flag tells them apart; Alt
        // works the same way. The right Shift has a code of its own instead.
        case VK_RCONTROL: *extended = true; return 0x1D;
        case VK_SHIFT: case VK_LSHIFT: return 0x2A;
        case VK_RSHIFT: return 0x36;
        case VK_MENU: case VK_LMENU: return 0x38;
        case VK_RMENU: *extended = true; return 0x38;
        case VK_SPACE: return 0x39;
        case VK_CAPITAL: return 0x3A;
        case VK_F1 + 10: return 0x57;
        case VK_F12: return 0x58;
        case VK_OEM_MINUS: return 0x0C;
        case VK_OEM_PLUS: return 0x0D;
        case VK_OEM_4: return 0x1A;
        case VK_OEM_6: return 0x1B;
        case VK_OEM_1: return 0x27;
        case VK_OEM_7: return 0x28;
        case VK_OEM_3: return 0x29;
        case VK_OEM_5: return 0x2B;
        case VK_OEM_COMMA: return 0x33;
        case VK_OEM_PERIOD: return 0x34;
        case VK_OEM_2: return 0x35;
        default: break;
    }
    *extended = true;
    // These cases rely on the flag having been set just above. It matters most for VK_DIVIDE,
    // whose code 0x35 is also that of VK_OEM_2.
    switch (vkey) {
        case VK_HOME: return 0x47;
        case VK_UP: return 0x48;
        case VK_PRIOR: return 0x49;
        case VK_LEFT: return 0x4B;
        case VK_RIGHT: return 0x4D;
        case VK_END: return 0x4F;
        case VK_DOWN: return 0x50;
        case VK_NEXT: return 0x51;
        case VK_INSERT: return 0x52;
        case VK_DELETE: return 0x53;
        case VK_DIVIDE: return 0x35;
        case VK_LWIN: return 0x5B;
        case VK_RWIN: return 0x5C;
        case VK_APPS: return 0x5D;
        default: break;
    }
    *extended = false;
    // A key in neither switch ends here with the flag cleared again, so callers see 0 and not
    // extended.
    return 0;
}

// The character a key makes on a US layout; 0 when none.
int us_character(int vkey, bool shift) {
    // Letter key codes equal the capital letters, so only the unshifted case needs converting: 'C'
    // is 2 past 'A' and becomes 'c'.
    if (vkey >= 'A' && vkey <= 'Z') return shift ? vkey : vkey - 'A' + 'a';
    // The string is indexed by digit and so starts with the character above 0: '2' picks index 2,
    // '@'.
    if (vkey >= '0' && vkey <= '9') return shift ? ")!@#$%^&*("[vkey - '0'] : vkey;
    // Keypad digits ignore Shift.
    if (vkey >= VK_NUMPAD0 && vkey <= VK_NUMPAD0 + 9) return '0' + (vkey - VK_NUMPAD0);
    switch (vkey) {
        case VK_SPACE: return ' ';
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case VK_OEM_1: return shift ? ':' : ';';
        case VK_OEM_PLUS: return shift ? '+' : '=';
        case VK_OEM_COMMA: return shift ? '<' : ',';
        case VK_OEM_MINUS: return shift ? '_' : '-';
        case VK_OEM_PERIOD: return shift ? '>' : '.';
        case VK_OEM_2: return shift ? '?' : '/';
        case VK_OEM_3: return shift ? '~' : '`';
        case VK_OEM_4: return shift ? '{' : '[';
        case VK_OEM_5: return shift ? '|' : '\\';
        case VK_OEM_6: return shift ? '}' : ']';
        case VK_OEM_7: return shift ? '"' : '\'';
        default: return 0;
    }
}

// Covers keys for which us_character returns 0. Return makes a carriage return, not a line feed.
int control_character(int vkey) {
    switch (vkey) {
        case VK_BACK: return 0x08;
        case VK_TAB: return 0x09;
        case VK_RETURN: return 0x0D;
        case VK_ESCAPE: return 0x1B;
        default: return 0;
    }
}

}  // namespace user32

using namespace user32;

SHORT GetAsyncKeyState(int vkey) {
    if (vkey <= 0 || vkey > 255) return 0;
    // Lets the backend bring the state up to date first. It runs before the lock is taken, because
    // update_key_state takes the same lock.
    current_backend()->poll_input_state();
    State& s = state();
    Lock lock(s.mutex);
    // 0x8000 is the sign bit of a SHORT, so the result is negative while the key is down. A key
    // tapped and released between two calls gives 1, then 0; a key held since before the first
    // call gives 0x8001, then 0x8000.
    SHORT result = s.keys[vkey] ? static_cast<SHORT>(0x8000) : 0;
    if (s.pressed[vkey]) result |= 1;
    // Reading uses up the latch for the whole process, so of two callers polling the same key only
    // the first sees the press.
    s.pressed[vkey] = false;
    return result;
}

// Reads a separate array from GetAsyncKeyState, and neither polls the backend nor touches the
// press latch. A change made by update_key_state alone does not show here.
SHORT GetKeyState(int vkey) {
    if (vkey <= 0 || vkey > 255) return 0;
    State& s = state();
    Lock lock(s.mutex);
    return s.synchronous[vkey] ? static_cast<SHORT>(0x8000) : 0;
}

}  // namespace vemo_platform
