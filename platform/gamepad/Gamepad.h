// Gamepads: up to four pads in one standard layout, whatever the device is.
// A backend reads the real pads (SDL's game controllers on Linux, XInput on
// Windows); pads plugged in by a script take a slot over from it, so tests and
// recorded sessions play with a pad anywhere. Everything here runs on the
// game's thread. Internal to the platform layer: the engine reads it through
// its input module, games through the testing API.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vemo_platform {
namespace gamepad {

constexpr int max_pads = 4;

// Bit numbers of Pad_Report::buttons.
enum Button {
    button_a, button_b, button_x, button_y,
    button_back, button_guide, button_start,
    button_left_stick, button_right_stick, button_left_shoulder, button_right_shoulder,
    button_dpad_up, button_dpad_down, button_dpad_left, button_dpad_right,
    button_count
};

// Sticks -1 .. 1 with y growing downwards (as on screen); triggers 0 .. 1.
// No dead zone is applied here.
enum Axis { axis_left_x, axis_left_y, axis_right_x, axis_right_y, axis_left_trigger, axis_right_trigger, axis_count };

struct Pad_Report {
    bool connected = false;
    std::uint32_t buttons = 0;         // bit per Button: held now
    float axes[axis_count] = {};
    // Presses and releases since the previous poll: a scripted pad counts each
    // one, a polled device can only show a change of state.
    std::uint16_t presses[button_count] = {};
    std::uint16_t releases[button_count] = {};
    char name[64] = {};
};

// Reads the real pads. One per process, made on first poll.
class Pad_Backend {
public:
    virtual ~Pad_Backend() = default;
    virtual const char* name() const = 0;
    // Fills the four slots (connected, buttons, axes, name); never fails.
    virtual void poll(Pad_Report pads[max_pads]) = 0;
    // Strengths 0 .. 1 for the low- and high-frequency motors; false where the
    // pad cannot rumble.
    virtual bool rumble(int pad, float low, float high, std::uint32_t milliseconds) = 0;
    // SDL's mapping lines (GUID,name,a:b0,...); how many were taken, -1 when
    // the text cannot be read as mappings. Pads with a fixed layout take none.
    virtual int add_mappings(const char*, std::size_t) { return 0; }
};

// The backends. Each returns a backend that has no pads when its API is missing.
Pad_Backend* create_sdl_pads();
// XInput from the first DLL of the list that loads (null-terminated list).
Pad_Backend* create_xinput_pads(const char* const* dll_names);
// Which XInput DLL the backend loaded; empty when none (no pads then).
const char* xinput_library(Pad_Backend* backend);
// The page's Gamepad API (navigator.getGamepads), on the web.
Pad_Backend* create_web_pads();

// All four slots as the game sees them now; the presses and releases are those
// since the previous call, which starts the next count.
void poll(Pad_Report pads[max_pads]);
// The backend of the real pads: SDL's game controllers when SDL draws the
// window, XInput on Windows, the page's pads on the web, none on the headless
// desktop or with VEMO_GAMEPAD=none. Its name: "sdl", "xinput", "web" or "none".
const char* backend_name();
bool rumble(int pad, float low, float high, std::uint32_t milliseconds);
int add_mappings(const char* text, std::size_t size);

// ---- Scripted pads ---------------------------------------------------------
// A scripted pad in a slot hides the real one there until it is unplugged.
// False for a pad number out of range (and for a pad not plugged in, except
// for plug).
bool plug(int pad, const char* name);
bool unplug(int pad);
bool press(int pad, Button button, bool down);
bool move_axis(int pad, Axis axis, float value);
// The last rumble asked of a scripted pad (0, 0 when none).
bool scripted_rumble(int pad, float* low, float* high);
// Unplugs every scripted pad and forgets the real backend's slot states (tests).
void reset_scripted();

}  // namespace gamepad
}  // namespace vemo_platform
