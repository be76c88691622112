/*
 * Collects window messages into live state as they arrive, and on each update() turns that into a
 * frame state that the queries read. take_message writes the live_ members; update() copies or
 * swaps them to the frame side, polls the gamepads and then, with forwarding on, replays the
 * queued events to the running scene. Because presses are counted as well as held states, a key
 * tapped between two updates is still seen. Keys and mouse buttons share the same arrays, with the
 * buttons placed after the keys.
 */
#include "VemoInputManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "VemoDirector.h"
#include "VemoRenderWindow.h"
#include "VemoScene.h"
#include "VemoWindowEventUtilities.h"
#include "Platform.h"
#include "gamepad/Gamepad.h"

namespace vemo {

template class Singleton<Input_Manager>;

using namespace vemo_platform;

namespace {

const char* const source_file = "src/VemoInputManager";

[[noreturn]] void fail(const std::string& message, int line) { throw input_error(message, line, source_file); }

// Message numbers, as Win32 has them (the extra mouse buttons are not in
// every header the engine builds with).
constexpr unsigned int msg_activate = 0x0006, msg_killfocus = 0x0008;
constexpr unsigned int msg_keydown = 0x0100, msg_keyup = 0x0101, msg_char = 0x0102;
// Windows sends these in place of the plain key messages while Alt is held, and for F10.
constexpr unsigned int msg_syskeydown = 0x0104, msg_syskeyup = 0x0105;
constexpr unsigned int msg_mousemove = 0x0200;
constexpr unsigned int msg_lbuttondown = 0x0201, msg_lbuttonup = 0x0202, msg_lbuttondblclk = 0x0203;
constexpr unsigned int msg_rbuttondown = 0x0204, msg_rbuttonup = 0x0205, msg_rbuttondblclk = 0x0206;
constexpr unsigned int msg_mbuttondown = 0x0207, msg_mbuttonup = 0x0208, msg_mbuttondblclk = 0x0209;
constexpr unsigned int msg_mousewheel = 0x020A;
constexpr unsigned int msg_xbuttondown = 0x020B, msg_xbuttonup = 0x020C, msg_xbuttondblclk = 0x020D;

// update_pads copies buttons and axes by index with no translation, so both layouts must also
// agree in order.
static_assert(static_cast<int>(GB_COUNT) == static_cast<int>(gamepad::button_count) &&
                  static_cast<int>(GA_COUNT) == static_cast<int>(gamepad::axis_count),
              "the engine's pad layout is the platform's");
static_assert(Input_Manager::max_gamepads == gamepad::max_pads, "four pads");

// Coordinates are signed 16-bit values, since the pointer can be left of or above the client area:
// a low word of 0xFFFB reads as -5, not 65531.
float lparam_x(std::intptr_t lparam) {
    return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uintptr_t>(lparam) & 0xFFFF));
}
float lparam_y(std::intptr_t lparam) {
    return static_cast<float>(static_cast<std::int16_t>((static_cast<std::uintptr_t>(lparam) >> 16) & 0xFFFF));
}

struct Key_Name {
    const char* name;
    int code;
};

// Names first as key_name gives them; later entries for a code are also read.
const Key_Name key_names[] = {
    {"Backspace", KC_BACK}, {"Tab", KC_TAB}, {"Clear", KC_CLEAR}, {"Return", KC_RETURN}, {"Shift", KC_SHIFT},
    {"Control", KC_CONTROL}, {"Alt", KC_MENU}, {"Pause", KC_PAUSE}, {"CapsLock", KC_CAPITAL},
    {"Escape", KC_ESCAPE}, {"Space", KC_SPACE}, {"PageUp", KC_PRIOR}, {"PageDown", KC_NEXT}, {"End", KC_END},
    {"Home", KC_HOME}, {"Left", KC_LEFT}, {"Up", KC_UP}, {"Right", KC_RIGHT}, {"Down", KC_DOWN},
    {"PrintScreen", KC_SNAPSHOT}, {"Insert", KC_INSERT}, {"Delete", KC_DELETE}, {"LeftWindows", KC_LWIN},
    {"RightWindows", KC_RWIN}, {"Menu", KC_APPS}, {"Multiply", KC_MULTIPLY}, {"Add", KC_ADD},
    {"Separator", KC_SEPARATOR}, {"Subtract", KC_SUBTRACT}, {"Decimal", KC_DECIMAL}, {"Divide", KC_DIVIDE},
    {"NumLock", KC_NUMLOCK}, {"ScrollLock", KC_SCROLL}, {"LeftShift", KC_LSHIFT}, {"RightShift", KC_RSHIFT},
    {"LeftControl", KC_LCONTROL}, {"RightControl", KC_RCONTROL}, {"LeftAlt", KC_LMENU}, {"RightAlt", KC_RMENU},
    {"Semicolon", KC_OEM_1}, {"Equals", KC_OEM_PLUS}, {"Comma", KC_OEM_COMMA}, {"Minus", KC_OEM_MINUS},
    {"Period", KC_OEM_PERIOD}, {"Slash", KC_OEM_2}, {"Grave", KC_OEM_3}, {"LeftBracket", KC_OEM_4},
    {"Backslash", KC_OEM_5}, {"RightBracket", KC_OEM_6}, {"Apostrophe", KC_OEM_7},
    // Other spellings, read only.
    {"Enter", KC_RETURN}, {"Esc", KC_ESCAPE}, {"Ctrl", KC_CONTROL}, {"Back", KC_BACK}, {"PgUp", KC_PRIOR},
    {"PgDn", KC_NEXT}, {"Del", KC_DELETE}, {"Ins", KC_INSERT}, {"CapsLk", KC_CAPITAL}};

// Equal apart from letter case. The casts matter because tolower is undefined for negative values,
// which a plain char can hold for bytes above 0x7F.
bool same_letters(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A whole decimal number in [lo, hi], or -1.
int number_in(const std::string& text, std::size_t from, int lo, int hi) {
    // The three-digit limit keeps n at 999 or less, so it cannot overflow. Leading zeros are
    // accepted: "F05" read from index 1 gives 5.
    if (from >= text.size() || text.size() - from > 3) return -1;
    int n = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n >= lo && n <= hi ? n : -1;
}

// A character goes in whole or not at all, so the text never ends in the middle of a sequence.
void append_utf8(std::string& out, char32_t cp) {
    char bytes[4];
    std::size_t n;
    if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
        n = 1;
    } else if (cp < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 2;
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
        n = 4;
    }
    // The buffer was reserved once: text beyond it is dropped, never reallocated.
    if (out.size() + n <= Input_Manager::max_text_bytes) out.append(bytes, n);
}

}  // namespace

Input_Manager::Input_Manager() {
    // Both buffers of each pair are reserved because update() swaps them; with only one reserved,
    // the live side would lose its capacity every other frame.
    live_text_.reserve(max_text_bytes);
    frame_text_.reserve(max_text_bytes);
    live_events_.reserve(max_forwarded_events);
    frame_events_.reserve(max_forwarded_events);
}

Input_Manager::~Input_Manager() = default;

// ---- Messages ---------------------------------------------------------------

void Input_Manager::take_message(unsigned int message, std::uintptr_t wparam, std::intptr_t lparam) {
    const std::uintptr_t lp = static_cast<std::uintptr_t>(lparam);
    switch (message) {
        case msg_keydown:
        case msg_syskeydown:
        case msg_keyup:
        case msg_syskeyup: {
            // Codes outside 1 to 255 are dropped before they can index the key arrays.
            if (wparam == 0 || wparam > 0xFF) break;
            const bool down = message == msg_keydown || message == msg_syskeydown;
            int vkey = static_cast<int>(wparam);
            // The message names the generic modifier; the scan code and the
            // extended bit tell the side.
            const bool extended = (lp >> 24) & 1;
            int side = 0;
            // The right Shift does not set the extended bit, so it is told by its scan code, 0x36.
            if (vkey == KC_SHIFT) side = ((lp >> 16) & 0xFF) == 0x36 ? KC_RSHIFT : KC_LSHIFT;
            if (vkey == KC_CONTROL) side = extended ? KC_RCONTROL : KC_LCONTROL;
            if (vkey == KC_MENU) side = extended ? KC_RMENU : KC_LMENU;
            // Bit 30 is the key's state before the message: set on a key-down, it means
            // auto-repeat.
            const bool repeat = down && ((lp >> 30) & 1);
            if (side != 0) {
                // The sided key changes its state and counts but queues nothing here; the event
                // comes from key_event below, under the generic code.
                set_key(side, down, repeat);
                // The generic key is down while either side is. With both Shifts held, letting go
                // of one leaves KC_SHIFT down and queues no key_up. left + 1 relies on each right
                // code directly following its left one.
                const int left = side == KC_LSHIFT || side == KC_RSHIFT ? KC_LSHIFT
                                 : side == KC_LCONTROL || side == KC_RCONTROL ? KC_LCONTROL : KC_LMENU;
                key_event(vkey, live_down_[left] || live_down_[left + 1], repeat);
            } else {
                key_event(vkey, down, repeat);
            }
            break;
        }
        case msg_char:
            character(static_cast<unsigned int>(wparam & 0xFFFF));
            break;
        case msg_mousemove:
            // Stored as it comes, so the coordinates must already be in game space, the space
            // sync_pointer converts to.
            live_position_ = Point(lparam_x(lparam), lparam_y(lparam));
            pointer_known_ = pointer_reported_ = true;
            queue(Event::move, 0, live_position_.x, live_position_.y);
            break;
        // For a window class that takes double clicks, Windows replaces the second button-down
        // with the double-click message, so it has to count as a press or every second fast click
        // would be lost.
        case msg_lbuttondown: case msg_lbuttondblclk: button_event(MB_Left, true, lparam_x(lparam), lparam_y(lparam)); break;
        case msg_lbuttonup: button_event(MB_Left, false, lparam_x(lparam), lparam_y(lparam)); break;
        case msg_rbuttondown: case msg_rbuttondblclk: button_event(MB_Right, true, lparam_x(lparam), lparam_y(lparam)); break;
        case msg_rbuttonup: button_event(MB_Right, false, lparam_x(lparam), lparam_y(lparam)); break;
        case msg_mbuttondown: case msg_mbuttondblclk: button_event(MB_Middle, true, lparam_x(lparam), lparam_y(lparam)); break;
        case msg_mbuttonup: button_event(MB_Middle, false, lparam_x(lparam), lparam_y(lparam)); break;
        case msg_xbuttondown:
        case msg_xbuttondblclk:
        case msg_xbuttonup: {
            // The high word tells which extra button it is; other values are ignored.
            const unsigned int which = (wparam >> 16) & 0xFFFF;
            if (which == 1 || which == 2)
                button_event(which == 1 ? MB_X1 : MB_X2, message != msg_xbuttonup, lparam_x(lparam), lparam_y(lparam));
            break;
        }
        case msg_mousewheel:
            // The high word is signed and one notch is 120, so 240 adds 2 and -120 takes 1 away.
            // Finer wheels add fractions, such as 30 for 0.25, and everything sums up until the
            // next update().
            live_wheel_ += static_cast<float>(static_cast<std::int16_t>((wparam >> 16) & 0xFFFF)) / 120.0f;
            break;
        case msg_activate:
            // Only the low word is the activation state; the high word tells whether the window is
            // minimised.
            if ((wparam & 0xFFFF) == 0) release_all();  // WA_INACTIVE
            break;
        case msg_killfocus:
            // A key let go while another window has the focus sends no message here, and would
            // otherwise stay down. When msg_activate has already released everything, this call
            // finds nothing left to do.
            release_all();
            break;
        default:
            break;
    }
}

// Counts changes of state, not messages: a plain down for a key already down adds nothing. A
// repeat for a key recorded as up counts as a press, which is how a key still held after
// release_all comes back. The counters stop at 0xFFFF, since wrapping to 0 would make key_pressed
// answer false.
void Input_Manager::set_key(int vkey, bool down, bool repeat) {
    Counts& c = live_counts_[vkey];
    if (down && live_down_[vkey] && repeat) {
        if (c.repeats < 0xFFFF) ++c.repeats;
    } else if (down && !live_down_[vkey]) {
        if (c.presses < 0xFFFF) ++c.presses;
    } else if (!down && live_down_[vkey]) {
        if (c.releases < 0xFFFF) ++c.releases;
    }
    live_down_[vkey] = down;
}

void Input_Manager::key_event(int vkey, bool down, bool repeat) {
    // Read before set_key overwrites it. Only a change queues an event, so auto-repeat shows in
    // the repeat count but not in the scene's key events.
    const bool was = live_down_[vkey];
    set_key(vkey, down, repeat);
    if (down && !was) queue(Event::key_down, vkey, 0, 0);
    if (!down && was) queue(Event::key_up, vkey, 0, 0);
}

void Input_Manager::button_event(int button, bool down, float x, float y) {
    // A press or release carries its own position, so the pointer is right even when no move came
    // before it.
    live_position_ = Point(x, y);
    pointer_known_ = pointer_reported_ = true;
    const int index = keys + button;
    const bool was = live_down_[index];
    // Mouse buttons have no auto-repeat, so their repeat count stays 0.
    set_key(index, down, false);
    if (down != was) queue(down ? Event::button_down : Event::button_up, button, x, y);
}

void Input_Manager::character(unsigned int unit) {
    char32_t cp;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // First half of a UTF-16 pair: nothing is produced until the second half arrives. Another
        // first half replaces this one, and an ordinary character discards it.
        pending_surrogate_ = static_cast<char16_t>(unit);
        return;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (pending_surrogate_ == 0) return;  // half a pair: nothing to show
        // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((static_cast<char32_t>(pending_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    } else {
        cp = unit;
    }
    pending_surrogate_ = 0;
    // The scene's character handler takes a single char, so only ASCII is queued. Control
    // characters such as backspace reach the scene this way but stay out of the text.
    if (cp < 0x80) queue(Event::character, static_cast<int>(cp), 0, 0);
    if (cp < 0x20 || cp == 0x7F) return;
    append_utf8(live_text_, cp);
}

// Keeps the order of arrival. A move merges only with a move directly before it, so move, press,
// move stays three events and the press keeps its place.
void Input_Manager::queue(Event::Kind kind, int code, float x, float y) {
    if (!forward_) return;
    // A run of moves is one move: a flood of them takes one place.
    if (kind == Event::move && !live_events_.empty() && live_events_.back().kind == Event::move) {
        live_events_.back().x = x;
        live_events_.back().y = y;
        return;
    }
    // When the queue is full, new events are dropped for the scene only; held states and counts
    // are kept elsewhere and stay right. The limit also keeps push_back within the reserved
    // capacity.
    if (live_events_.size() < max_forwarded_events)
        live_events_.push_back(Event{kind, static_cast<std::uint8_t>(code), x, y});
}

// Ends what is held as if it had been let go: the releases are counted and up events queued, the
// buttons at the last known position.
void Input_Manager::release_all() {
    for (int k = 0; k < keys + mouse_buttons; ++k) {
        if (!live_down_[k]) continue;
        live_down_[k] = false;
        Counts& c = live_counts_[k];
        if (c.releases < 0xFFFF) ++c.releases;
        if (k < keys) {
            queue(Event::key_up, k, 0, 0);
        } else {
            queue(Event::button_up, k - keys, live_position_.x, live_position_.y);
        }
    }
    // A waiting half must not pair with a character typed after the focus returns.
    pending_surrogate_ = 0;
}

// ---- The frame --------------------------------------------------------------

void Input_Manager::sync_pointer() {
    // Until the window reports the pointer, it is where the system has it
    // (a pointer warped outside the window sends the window nothing).
    Render_Window* window = Window_Event_Utilities::render_window_;
    if (pointer_reported_ || window == nullptr) return;
    HWND hwnd = window_from_handle(window->window_handle());
    POINT p{0, 0};
    if (hwnd == nullptr || !GetCursorPos(&p) || !ScreenToClient(hwnd, &p)) return;
    // pointer_reported_ is left unset, so the system is asked again on the next update until a
    // mouse message arrives. A failed call above leaves the position as it was.
    live_position_ = window->client_to_game(Point(static_cast<float>(p.x), static_cast<float>(p.y)));
    if (!pointer_known_) mouse_position_ = live_position_;  // no motion on the first frame
    pointer_known_ = true;
}

void Input_Manager::update() {
    // Has to come before the motion is worked out below, as it may change both positions.
    sync_pointer();
    std::copy(std::begin(live_down_), std::end(live_down_), std::begin(down_));
    std::copy(std::begin(live_counts_), std::end(live_counts_), std::begin(counts_));
    // Counts cover one frame and start again from zero, while live_down_ is kept, since a held key
    // sends no new press.
    std::fill(std::begin(live_counts_), std::end(live_counts_), Counts());
    // Swapping hands the text over without a copy; the clear then drops the previous frame's text
    // but keeps its capacity.
    frame_text_.swap(live_text_);
    live_text_.clear();
    // Needs the previous frame's position, so it must run before mouse_position_ is overwritten.
    mouse_motion_ = Point(live_position_.x - mouse_position_.x, live_position_.y - mouse_position_.y);
    mouse_moved_ = mouse_motion_.x != 0 || mouse_motion_.y != 0;
    mouse_position_ = live_position_;
    wheel_ = live_wheel_;
    live_wheel_ = 0;
    frame_events_.swap(live_events_);
    live_events_.clear();
    update_pads();
    // Last, so that a handler that queries the input sees the new frame, pads included.
    if (forward_) forward_events();
}

void Input_Manager::forward_events() {
    // A handler may switch scenes (from the next frame) or end the game: the
    // rest of this frame's events still go to the scene that was running.
    Director* director = Director::singleton();
    Scene* scene = director ? director->get_run_scene() : nullptr;
    // With no scene running, this frame's events are dropped, not kept for a later one.
    if (scene == nullptr) return;
    // Messages that arrive during a handler go to live_events_ and leave this loop alone. A
    // handler must not call update(), which would swap the list being walked.
    for (const Event& e : frame_events_) {
        switch (e.kind) {
            case Event::key_down: scene->handle_key_down(static_cast<Key_Code>(e.code)); break;
            case Event::key_up: scene->handle_key_up(static_cast<Key_Code>(e.code)); break;
            case Event::character: scene->handle_key_char(static_cast<char>(e.code)); break;
            case Event::move: scene->handle_mouse_move(e.x, e.y); break;
            case Event::button_down: scene->handle_mouse_down(e.x, e.y, static_cast<Mouse_ButtonID>(e.code)); break;
            case Event::button_up: scene->handle_mouse_up(e.x, e.y, static_cast<Mouse_ButtonID>(e.code)); break;
        }
    }
}

void Input_Manager::update_pads() {
    gamepad::Pad_Report reports[gamepad::max_pads];
    gamepad::poll(reports);
    for (int i = 0; i < max_gamepads; ++i) {
        const gamepad::Pad_Report& r = reports[i];
        Pad& p = pads_[i];
        // These two compare the old state with the new one, so they come before p.connected is
        // overwritten. Each stays true for a single update.
        p.plugged_in = r.connected && !p.connected;
        p.unplugged = !r.connected && p.connected;
        p.connected = r.connected;
        p.buttons = r.connected ? r.buttons : 0;
        std::copy(std::begin(r.presses), std::end(r.presses), std::begin(p.presses));
        std::copy(std::begin(r.releases), std::end(r.releases), std::begin(p.releases));
        std::memcpy(p.name, r.name, sizeof p.name);
        // The copied name may fill the whole array, and gamepad_name reads up to a terminator.
        p.name[sizeof p.name - 1] = 0;
        // Sticks: a radial dead zone, rescaled so the edge of the zone reads 0.
        for (int s = 0; s < 2; ++s) {
            // Axes 0 and 1 are one stick, 2 and 3 the other.
            const float x = r.connected ? r.axes[2 * s] : 0, y = r.connected ? r.axes[2 * s + 1] : 0;
            const float length = std::sqrt(x * x + y * y);
            float scale = 0;
            // With a dead zone of 0.2, a stick at (0.6, 0) gives (0.4 / 0.8) / 0.6, and the axis
            // reads 0.5. Both axes get the same scale, so the direction is kept, and a corner at
            // (1, 1) is held to length 1, about 0.71 each. The test also keeps a length of 0 out
            // of the division.
            if (length > dead_zone_) scale = std::min(1.0f, (length - dead_zone_) / (1.0f - dead_zone_)) / length;
            p.axes[2 * s] = x * scale;
            p.axes[2 * s + 1] = y * scale;
        }
        // Triggers pass through with no dead zone.
        p.axes[GA_LEFT_TRIGGER] = r.connected ? r.axes[GA_LEFT_TRIGGER] : 0;
        p.axes[GA_RIGHT_TRIGGER] = r.connected ? r.axes[GA_RIGHT_TRIGGER] : 0;
    }
}

// ---- Keyboard ---------------------------------------------------------------

int Input_Manager::key_index(Key_Code key, const char* call) {
    const int k = static_cast<int>(key);
    // Throws before a bad code can index the arrays. 0 is refused too, as take_message never
    // records it; call puts the public method's name into the message.
    if (k <= 0 || k >= keys) fail(std::string("Input_Manager::") + call + ": no key has the code " + std::to_string(k), __LINE__);
    return k;
}

bool Input_Manager::key_down(Key_Code key) const { return down_[key_index(key, "key_down")]; }
// Looks at the time since the previous update, not at the present state: after a quick tap this
// and key_released are both true while key_down is false.
bool Input_Manager::key_pressed(Key_Code key) const { return counts_[key_index(key, "key_pressed")].presses > 0; }
bool Input_Manager::key_released(Key_Code key) const { return counts_[key_index(key, "key_released")].releases > 0; }
// Two taps between updates give 2. Auto-repeat is counted apart, in key_repeat_count.
int Input_Manager::key_press_count(Key_Code key) const { return counts_[key_index(key, "key_press_count")].presses; }
int Input_Manager::key_release_count(Key_Code key) const {
    return counts_[key_index(key, "key_release_count")].releases;
}
int Input_Manager::key_repeat_count(Key_Code key) const { return counts_[key_index(key, "key_repeat_count")].repeats; }

std::string Input_Manager::key_name(Key_Code key) {
    const int k = key_index(key, "key_name");
    // Digit and letter codes equal their ASCII characters.
    if ((k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z')) return std::string(1, static_cast<char>(k));
    if (k >= KC_NUMPAD0 && k <= KC_NUMPAD9) return "Numpad" + std::to_string(k - KC_NUMPAD0);
    if (k >= KC_F1 && k <= KC_F24) return "F" + std::to_string(k - KC_F1 + 1);
    for (const Key_Name& n : key_names)
        if (n.code == k) return n.name;
    // The fallback gives even an unnamed code a name that key_from_name can read back: 7 becomes
    // "Key7".
    return "Key" + std::to_string(k);
}

Key_Code Input_Manager::key_from_name(const std::string& name) {
    // A single character can only be a digit or a letter, in either case; punctuation goes by its
    // word, such as "Comma".
    if (name.size() == 1) {
        const int c = std::toupper(static_cast<unsigned char>(name[0]));
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return static_cast<Key_Code>(c);
        return KC_UNASSIGNED;
    }
    for (const Key_Name& n : key_names)
        if (same_letters(name, n.name)) return static_cast<Key_Code>(n.code);
    auto prefixed = [&](const char* prefix) {
        const std::size_t n = std::strlen(prefix);
        return name.size() > n && same_letters(name.substr(0, n), prefix);
    };
    int n;
    if (prefixed("Numpad") && (n = number_in(name, 6, 0, 9)) >= 0) return static_cast<Key_Code>(KC_NUMPAD0 + n);
    // "F12" gives KC_F1 + 11. "F25" is out of range and "Foo" is no number, so both fall through
    // to KC_UNASSIGNED; an unknown name does not throw.
    if (prefixed("F") && (n = number_in(name, 1, 1, 24)) >= 0) return static_cast<Key_Code>(KC_F1 + n - 1);
    if (prefixed("Key") && (n = number_in(name, 3, 1, keys - 1)) >= 0) return static_cast<Key_Code>(n);
    return KC_UNASSIGNED;
}

// ---- Mouse ------------------------------------------------------------------

int Input_Manager::button_index(Mouse_ButtonID button, const char* call) {
    const int b = static_cast<int>(button);
    if (b < 0 || b >= mouse_buttons)
        fail(std::string("Input_Manager::") + call + ": no mouse button " + std::to_string(b), __LINE__);
    // Must match the index that button_event writes to.
    return keys + b;
}

bool Input_Manager::mouse_down(Mouse_ButtonID button) const { return down_[button_index(button, "mouse_down")]; }
bool Input_Manager::mouse_pressed(Mouse_ButtonID button) const {
    return counts_[button_index(button, "mouse_pressed")].presses > 0;
}
bool Input_Manager::mouse_released(Mouse_ButtonID button) const {
    return counts_[button_index(button, "mouse_released")].releases > 0;
}
int Input_Manager::mouse_press_count(Mouse_ButtonID button) const {
    return counts_[button_index(button, "mouse_press_count")].presses;
}

// ---- Gamepads ---------------------------------------------------------------

const Input_Manager::Pad& Input_Manager::pad_at(int pad, const char* call) const {
    if (pad < 0 || pad >= max_gamepads)
        fail(std::string("Input_Manager::") + call + ": no gamepad " + std::to_string(pad) + " (pads are 0 to 3)", __LINE__);
    // A disconnected pad is no error: it reads with no button held and its axes at 0.
    return pads_[pad];
}

namespace {
int checked_button(Gamepad_Button button, const char* call) {
    const int b = static_cast<int>(button);
    // The result is used as a shift count and as an array index, so a value out of range has to
    // stop here.
    if (b < 0 || b >= GB_COUNT)
        throw input_error(std::string("Input_Manager::") + call + ": no gamepad button " + std::to_string(b), __LINE__,
                          source_file);
    return b;
}
}  // namespace

bool Input_Manager::gamepad_connected(int pad) const { return pad_at(pad, "gamepad_connected").connected; }
bool Input_Manager::gamepad_plugged_in(int pad) const { return pad_at(pad, "gamepad_plugged_in").plugged_in; }
bool Input_Manager::gamepad_unplugged(int pad) const { return pad_at(pad, "gamepad_unplugged").unplugged; }
std::string Input_Manager::gamepad_name(int pad) const {
    const Pad& p = pad_at(pad, "gamepad_name");
    return p.connected ? std::string(p.name) : std::string();
}

bool Input_Manager::gamepad_button_down(int pad, Gamepad_Button button) const {
    const Pad& p = pad_at(pad, "gamepad_button_down");
    return (p.buttons >> checked_button(button, "gamepad_button_down")) & 1u;
}
bool Input_Manager::gamepad_button_pressed(int pad, Gamepad_Button button) const {
    const Pad& p = pad_at(pad, "gamepad_button_pressed");
    return p.presses[checked_button(button, "gamepad_button_pressed")] > 0;
}
bool Input_Manager::gamepad_button_released(int pad, Gamepad_Button button) const {
    const Pad& p = pad_at(pad, "gamepad_button_released");
    return p.releases[checked_button(button, "gamepad_button_released")] > 0;
}

float Input_Manager::gamepad_axis(int pad, Gamepad_Axis axis) const {
    const Pad& p = pad_at(pad, "gamepad_axis");
    const int a = static_cast<int>(axis);
    if (a < 0 || a >= GA_COUNT) fail("Input_Manager::gamepad_axis: no gamepad axis " + std::to_string(a), __LINE__);
    return p.axes[a];
}

void Input_Manager::set_gamepad_dead_zone(float dead_zone) {
    // Written as a negated test so that NaN fails too. 1 is excluded because update_pads divides
    // by 1 - dead_zone_.
    if (!(dead_zone >= 0.0f && dead_zone < 1.0f))
        fail("Input_Manager::set_gamepad_dead_zone: " + std::to_string(dead_zone) + " is not in 0 .. 1 (1 excluded)",
             __LINE__);
    dead_zone_ = dead_zone;
}

bool Input_Manager::set_gamepad_rumble(int pad, float low, float high, unsigned long milliseconds) {
    // Called only for its range check.
    pad_at(pad, "set_gamepad_rumble");
    if (!(low >= 0.0f && low <= 1.0f && high >= 0.0f && high <= 1.0f))
        fail("Input_Manager::set_gamepad_rumble: motor strengths are 0 .. 1", __LINE__);
    // Where unsigned long has 64 bits, a plain cast would wrap, turning 4294967296 into 0; the
    // limit makes it the longest time instead.
    return gamepad::rumble(pad, low, high, static_cast<std::uint32_t>(std::min<unsigned long>(milliseconds, 0xFFFFFFFFul)));
}

int Input_Manager::add_gamepad_mappings(const std::string& path) {
    // Binary mode hands the bytes over with no line-end translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) fail("Input_Manager::add_gamepad_mappings: cannot read " + path, __LINE__);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string mappings = text.str();
    const int added = gamepad::add_mappings(mappings.data(), mappings.size());
    // Only a negative result is a failure; 0 is returned to the caller as a count.
    if (added < 0) fail("Input_Manager::add_gamepad_mappings: " + path + " holds no readable mappings", __LINE__);
    return added;
}

std::string Input_Manager::gamepad_backend() const { return gamepad::backend_name(); }

}  // namespace vemo
