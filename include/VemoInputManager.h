#pragma once

#include "VemoExport.h"

#include <cstdint>
#include <string>
#include <vector>

#include "VemoGamepadAxis.h"
#include "VemoGamepadButton.h"
#include "VemoInputError.h"
#include "VemoKeyCode.h"
#include "VemoMouseButtonID.h"
#include "VemoPoint.h"
#include "VemoSingleton.h"

namespace vemo {

class Input_Manager;
extern template class VEMO_API Singleton<Input_Manager>;

// The player's input, read once per frame: keyboard, typed text, mouse and up
// to four gamepads. Root owns it and feeds it the window's messages; at the
// start of each frame, before the listeners' frame_started, it takes what
// arrived since the previous frame (docs/input.md). Every query reads that
// frame's state, so all of a frame's code agrees on it.
//
// Edges are counted, never lost: a key pressed and released within one frame
// reads pressed and released (and not down). Losing the focus releases every
// key and button. Nothing is allocated per message.
class VEMO_API Input_Manager : public Singleton<Input_Manager> {
public:
    static constexpr int max_gamepads = 4;
    // Sticks read 0 until pushed this far (radially), then 0 .. 1 beyond it.
    static constexpr float default_dead_zone = 0.24f;
    // Per frame; what comes beyond is still counted as edges and state, but
    // its text is dropped and it is not forwarded to the scene.
    static constexpr std::size_t max_text_bytes = 4096;
    static constexpr std::size_t max_forwarded_events = 4096;

    Input_Manager();
    virtual ~Input_Manager();
    Input_Manager(const Input_Manager&) = delete;
    Input_Manager& operator=(const Input_Manager&) = delete;

    static Input_Manager* singleton() { return Singleton<Input_Manager>::singleton(); }

    // ---- The frame ------------------------------------------------------
    // Makes what arrived since the previous call this frame's state, polls the
    // pads and, when asked for, hands the events to the running scene. Root
    // calls it at the start of every frame; a game with a loop of its own
    // calls it once per frame.
    void update();
    // One window message (WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, ...), as the
    // engine's window procedure hands it over; other messages are ignored.
    void take_message(unsigned int message, std::uintptr_t wparam, std::intptr_t lparam);
    // Every held key and mouse button comes up, as when the window loses focus.
    void release_all();

    // ---- Keyboard -------------------------------------------------------
    // Throw input_error for a code outside 1 .. 255.
    bool key_down(Key_Code key) const;
    bool key_pressed(Key_Code key) const;   // went down since the previous frame
    bool key_released(Key_Code key) const;  // came up since the previous frame
    int key_press_count(Key_Code key) const;
    int key_release_count(Key_Code key) const;
    // Auto-repeats of a held key since the previous frame (not counted as presses).
    int key_repeat_count(Key_Code key) const;
    bool shift_down() const { return key_down(KC_SHIFT); }
    bool control_down() const { return key_down(KC_CONTROL); }
    bool alt_down() const { return key_down(KC_MENU); }
    // "Left", "A", "Space", "F1", "LeftShift", ...; a code without a name of its
    // own reads "Key" and its number ("Key7"). Throws input_error out of range.
    static std::string key_name(Key_Code key);
    // The key of a name (any case; also "Enter", "Esc", "Ctrl", "Alt");
    // KC_UNASSIGNED for a name no key has.
    static Key_Code key_from_name(const std::string& name);

    // ---- Text -----------------------------------------------------------
    // What the player typed since the previous frame, in UTF-8; control
    // characters (Backspace, Return, Tab, Escape) are keys, not text.
    const std::string& text() const { return frame_text_; }

    // ---- Mouse ----------------------------------------------------------
    // In the game's pixels (the coordinates sprites use), as the window
    // reported them last; until the window reports it, where the system has
    // the pointer at the start of each frame.
    Point mouse_position() const { return mouse_position_; }
    // The position's change since the previous frame.
    Point mouse_motion() const { return mouse_motion_; }
    bool mouse_moved() const { return mouse_moved_; }
    // Throw input_error for a button outside MB_Left .. MB_X2.
    bool mouse_down(Mouse_ButtonID button) const;
    bool mouse_pressed(Mouse_ButtonID button) const;
    bool mouse_released(Mouse_ButtonID button) const;
    int mouse_press_count(Mouse_ButtonID button) const;
    // Wheel notches since the previous frame; positive turned away from the player.
    float mouse_wheel() const { return wheel_; }

    // ---- Gamepads -------------------------------------------------------
    // Pads are numbered 0 .. 3; every call throws input_error for another
    // number, or a button or axis out of range. A pad that is not connected
    // reads released and centred.
    bool gamepad_connected(int pad) const;
    bool gamepad_plugged_in(int pad) const;  // connected since the previous frame
    bool gamepad_unplugged(int pad) const;   // gone since the previous frame
    std::string gamepad_name(int pad) const;
    bool gamepad_button_down(int pad, Gamepad_Button button) const;
    bool gamepad_button_pressed(int pad, Gamepad_Button button) const;
    bool gamepad_button_released(int pad, Gamepad_Button button) const;
    float gamepad_axis(int pad, Gamepad_Axis axis) const;
    // 0 <= dead zone < 1, else input_error.
    float gamepad_dead_zone() const { return dead_zone_; }
    void set_gamepad_dead_zone(float dead_zone);
    // Motor strengths 0 .. 1 (else input_error); false where the pad cannot rumble.
    bool set_gamepad_rumble(int pad, float low, float high, unsigned long milliseconds);
    // Adds the game controller mappings of a file in SDL's format (one pad per
    // line); returns how many were added, 0 where pads have a fixed layout
    // (XInput). input_error when the file cannot be read.
    int add_gamepad_mappings(const std::string& path);
    // What reads the real pads: "sdl", "xinput", "web" or "none".
    std::string gamepad_backend() const;

    // ---- Forwarding -----------------------------------------------------
    // When on, each update hands the frame's key downs and ups (not
    // auto-repeats), characters below 128, mouse moves and button presses and
    // releases to the running scene's handle_ operations, in the order they
    // happened. Off by default.
    void set_forward_to_scene(bool forward) { forward_ = forward; }
    bool forward_to_scene() const { return forward_; }

private:
    struct Counts {
        std::uint16_t presses = 0, releases = 0, repeats = 0;
    };
    struct Event {
        enum Kind : std::uint8_t { key_down, key_up, character, move, button_down, button_up } kind;
        std::uint8_t code;
        float x, y;
    };
    struct Pad {
        bool connected = false;
        bool plugged_in = false;
        bool unplugged = false;
        std::uint32_t buttons = 0;
        std::uint16_t presses[GB_COUNT] = {};
        std::uint16_t releases[GB_COUNT] = {};
        float axes[GA_COUNT] = {};
        char name[64] = {};
    };
    static constexpr int mouse_buttons = 5;
    static constexpr int keys = 256;

    void key_event(int vkey, bool down, bool repeat);
    void set_key(int vkey, bool down, bool repeat);
    void button_event(int button, bool down, float x, float y);
    void character(unsigned int code_unit);
    void queue(Event::Kind kind, int code, float x, float y);
    void forward_events();
    void update_pads();
    void sync_pointer();
    static int key_index(Key_Code key, const char* call);
    static int button_index(Mouse_ButtonID button, const char* call);
    const Pad& pad_at(int pad, const char* call) const;

    // Arriving since the previous update.
    bool live_down_[keys + mouse_buttons] = {};
    Counts live_counts_[keys + mouse_buttons];
    std::string live_text_;
    char16_t pending_surrogate_ = 0;
    Point live_position_;
    float live_wheel_ = 0;
    std::vector<Event> live_events_;
    // This frame's.
    bool down_[keys + mouse_buttons] = {};
    Counts counts_[keys + mouse_buttons];
    std::string frame_text_;
    Point mouse_position_;
    Point mouse_motion_;
    bool mouse_moved_ = false;
    bool pointer_known_ = false;     // a position was taken, from the system or a message
    bool pointer_reported_ = false;  // the window's messages tell where the pointer is
    float wheel_ = 0;
    std::vector<Event> frame_events_;
    Pad pads_[max_gamepads];
    float dead_zone_ = default_dead_zone;
    bool forward_ = false;
};

}  // namespace vemo
