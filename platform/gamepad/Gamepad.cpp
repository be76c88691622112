// The four pad slots: the real backend's pads, and scripted pads over them.
#include "gamepad/Gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#if !defined(_WIN32)
#include "win32/WinBackend.h"
#endif

namespace vemo_platform {
namespace gamepad {

namespace {

// While plugged it stands in for the real pad of its slot, and after an unplug it keeps the slot
// for one more poll.
struct Scripted_Pad {
    bool plugged = false;
    Pad_Report report;        // state now, counts since the last poll
    float rumble_low = 0, rumble_high = 0;
    bool unplugged_since_poll = false;
    std::uint32_t buttons_at_unplug = 0;
};

struct Slots {
    std::unique_ptr<Pad_Backend> backend;
    // Set on the first choice even when that gave no backend, so null is not tried again.
    bool chosen = false;
    Scripted_Pad scripted[max_pads];
    std::uint32_t last_buttons[max_pads] = {};  // as the previous poll reported each slot
};

Slots& slots() {
    static Slots s;
    return s;
}

// The first call decides for the rest of the run, from VEMO_GAMEPAD and the window backend in use
// at that moment.
Pad_Backend* real_backend() {
    Slots& s = slots();
    if (!s.chosen) {
        s.chosen = true;
        const char* wanted = std::getenv("VEMO_GAMEPAD");
        if (wanted && std::strcmp(wanted, "none") == 0) return nullptr;
#if defined(_WIN32)
        static const char* const dlls[] = {"xinput1_4.dll", "xinput9_1_0.dll", nullptr};
        s.backend.reset(create_xinput_pads(dlls));
#elif defined(__EMSCRIPTEN__)
        // The page's pads come with the page's window, as SDL's with SDL's.
        if (backend::in_use("web")) s.backend.reset(create_web_pads());
#else
        // SDL's pads come with SDL's window; the headless desktop has scripted pads only.
        if (backend::in_use("sdl")) s.backend.reset(create_sdl_pads());
#endif
    }
    return s.backend.get();
}

bool in_range(int pad) { return pad >= 0 && pad < max_pads; }

// Stops at 65535 instead of wrapping to 0, which would read as no presses at all.
void count(std::uint16_t& counter) {
    if (counter < 0xFFFF) ++counter;
}

}  // namespace

// Real pads are read into all slots first, then scripted ones overwrite theirs. Scripted counts
// come from the events themselves, so down, up, down between two polls gives 2 presses and 1
// release; a real pad is compared with the previous poll and gives at most 1 of each per button.
void poll(Pad_Report pads[max_pads]) {
    Slots& s = slots();
    for (int i = 0; i < max_pads; ++i) pads[i] = Pad_Report();
    if (Pad_Backend* b = real_backend()) b->poll(pads);
    for (int i = 0; i < max_pads; ++i) {
        Scripted_Pad& sp = s.scripted[i];
        Pad_Report& out = pads[i];
        if (sp.plugged || sp.unplugged_since_poll) {
            out = sp.report;
            out.connected = sp.plugged;
            if (!sp.plugged) {
                out.buttons = 0;
                std::fill(std::begin(out.axes), std::end(out.axes), 0.0f);
            }
            // The counts were copied out above and start again from 0; the held buttons and axes
            // stay for the next poll.
            std::fill(std::begin(sp.report.presses), std::end(sp.report.presses), 0);
            std::fill(std::begin(sp.report.releases), std::end(sp.report.releases), 0);
            sp.unplugged_since_poll = false;
            // The unplug has now been reported once, so the slot goes back to the real pad at the
            // next poll.
            if (!sp.plugged) sp.report = Pad_Report();
        } else {
            // A polled device shows changes of state only.
            for (int k = 0; k < button_count; ++k) {
                const std::uint32_t bit = 1u << k;
                // A pad that is gone counts as holding nothing, so its held buttons come out as
                // releases. From 0101 to 0110, bit 0 is released, bit 1 pressed and bit 2
                // unchanged.
                const bool now = (out.connected ? out.buttons : 0u) & bit;
                const bool before = s.last_buttons[i] & bit;
                if (now && !before) out.presses[k] = 1;
                if (!now && before) out.releases[k] = 1;
            }
            if (!out.connected) out.buttons = 0;
        }
        // Kept for scripted slots too: a real pad that takes the slot back is compared with what
        // was last reported there.
        s.last_buttons[i] = out.buttons;
    }
}

const char* backend_name() {
    Pad_Backend* b = real_backend();
    return b ? b->name() : "none";
}

bool rumble(int pad, float low, float high, std::uint32_t milliseconds) {
    if (!in_range(pad)) return false;
    // Tested for finite first because clamp lets NaN through. Infinity becomes 0 as well, while
    // 1.5 becomes 1.
    low = std::clamp(std::isfinite(low) ? low : 0.0f, 0.0f, 1.0f);
    high = std::clamp(std::isfinite(high) ? high : 0.0f, 0.0f, 1.0f);
    Scripted_Pad& sp = slots().scripted[pad];
    // A scripted pad ignores the duration: the strengths stay until the next rumble, plug or
    // reset.
    if (sp.plugged) {
        sp.rumble_low = low;
        sp.rumble_high = high;
        return true;
    }
    Pad_Backend* b = real_backend();
    return b && b->rumble(pad, low, high, milliseconds);
}

int add_mappings(const char* text, std::size_t size) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    Pad_Backend* b = real_backend();
    return b ? b->add_mappings(text, size) : 0;
#else
    // SDL keeps the mappings whether or not its pads are open now.
    static std::unique_ptr<Pad_Backend> mapper;
    Pad_Backend* b = real_backend();
    if (!b || std::strcmp(b->name(), "sdl") != 0) {
        // Made once and used for mappings only; it does not become the backend that poll reads.
        if (!mapper) mapper.reset(create_sdl_pads());
        b = mapper.get();
    }
    return b->add_mappings(text, size);
#endif
}

bool plug(int pad, const char* name) {
    if (!in_range(pad)) return false;
    Scripted_Pad& sp = slots().scripted[pad];
    if (sp.plugged) return false;
    sp.plugged = true;
    // A fresh report, so no buttons or counts carry over from an earlier pad in the slot. A name
    // too long for its field is cut.
    sp.report = Pad_Report();
    sp.report.connected = true;
    std::snprintf(sp.report.name, sizeof sp.report.name, "%s", name ? name : "");
    sp.rumble_low = sp.rumble_high = 0;
    return true;
}

bool unplug(int pad) {
    if (!in_range(pad) || !slots().scripted[pad].plugged) return false;
    Scripted_Pad& sp = slots().scripted[pad];
    // Whatever was held comes up with the pad.
    for (int k = 0; k < button_count; ++k)
        if (sp.report.buttons & (1u << k)) count(sp.report.releases[k]);
    sp.report.buttons = 0;
    std::fill(std::begin(sp.report.axes), std::end(sp.report.axes), 0.0f);
    sp.plugged = false;
    // Makes the next poll still read this slot's report, which holds the releases counted above.
    sp.unplugged_since_poll = true;
    return true;
}

// Only a change of state counts: pressing a held button again returns true but adds no press.
bool press(int pad, Button button, bool down) {
    if (!in_range(pad) || button < 0 || button >= button_count || !slots().scripted[pad].plugged) return false;
    Pad_Report& r = slots().scripted[pad].report;
    const std::uint32_t bit = 1u << button;
    const bool was = r.buttons & bit;
    if (down && !was) count(r.presses[button]);
    if (!down && was) count(r.releases[button]);
    r.buttons = down ? (r.buttons | bit) : (r.buttons & ~bit);
    return true;
}

bool move_axis(int pad, Axis axis, float value) {
    if (!in_range(pad) || axis < 0 || axis >= axis_count || !slots().scripted[pad].plugged || !std::isfinite(value))
        return false;
    const bool trigger = axis == axis_left_trigger || axis == axis_right_trigger;
    // Triggers run from 0 to 1 and sticks from -1 to 1, so -0.5 is kept on a stick and becomes 0
    // on a trigger. NaN and infinity were refused above, leaving the axis as it was.
    slots().scripted[pad].report.axes[axis] = std::clamp(value, trigger ? 0.0f : -1.0f, 1.0f);
    return true;
}

// Writes through both pointers without a null check, and only when it returns true.
bool scripted_rumble(int pad, float* low, float* high) {
    if (!in_range(pad) || !slots().scripted[pad].plugged) return false;
    *low = slots().scripted[pad].rumble_low;
    *high = slots().scripted[pad].rumble_high;
    return true;
}

// Unlike unplug, this reports no releases. With last_buttons cleared, a button held on a real pad
// counts as a new press at the next poll; the chosen backend stays.
void reset_scripted() {
    Slots& s = slots();
    for (Scripted_Pad& sp : s.scripted) sp = Scripted_Pad();
    std::fill(std::begin(s.last_buttons), std::end(s.last_buttons), 0u);
}

}  // namespace gamepad
}  // namespace vemo_platform
