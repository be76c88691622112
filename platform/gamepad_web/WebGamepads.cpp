// Pads through the page's Gamepad API (navigator.getGamepads), read once per
// poll. Only pads the browser maps to its "standard" layout are taken: their
// buttons 0-16 and axes 0-3 have fixed meanings, which other layouts lack.
// A pad keeps its slot while it stays connected; a new pad takes the first
// free slot. Rumble goes through the pad's vibrationActuator where it has one.
#include "gamepad/Gamepad.h"

#include <emscripten.h>

#include <cstdio>

namespace vemo_platform {
namespace gamepad {

namespace {

// What one pad of the page looks like to C++: index < 0 ends the list.
constexpr int page_buttons = 17;
constexpr int page_axes = 4;
struct Page_Pad {
    int index;
    float buttons[page_buttons];  // the button's value, 0 .. 1
    int pressed;                  // bit per button
    float axes[page_axes];
    char name[64];
};
constexpr int page_pad_floats = 1 + page_buttons + 1 + page_axes;

// Fills up to `room` pads (connected, "standard" mapping); returns how many,
// or -1 when the page has no Gamepad API. Pads of another layout are named
// on the console once.
EM_JS(int, vemo_web_read_pads, (Page_Pad* out, int room, int stride), {
    if (typeof navigator == 'undefined' || !navigator.getGamepads) return -1;
    var list;
    try {
        list = navigator.getGamepads() || [];
    } catch (e) {
        return -1;
    }
    var told = Module['vemoOtherPads'] || (Module['vemoOtherPads'] = {});
    var n = 0;
    for (var i = 0; i < list.length && n < room; ++i) {
        var p = list[i];
        if (!p || !p.connected) continue;
        if (p.mapping !== 'standard') {
            if (!told[p.id]) {
                told[p.id] = true;
                console.log('vemo: the gamepad "' + p.id + '" has no standard layout in this browser; it is not read');
            }
            continue;
        }
        var at = out + n * stride;
        HEAP32[at >> 2] = p.index;
        var pressed = 0;
        for (var b = 0; b < 17; ++b) {
            var button = p.buttons[b];
            var value = 0;
            if (button !== undefined && button !== null) {
                value = typeof button == 'object' ? +button.value : +button;
                if (!(value >= 0)) value = 0;
                if (value > 1) value = 1;
                if (typeof button == 'object' ? button.pressed : value > 0.5) pressed |= 1 << b;
            }
            HEAPF32[(at >> 2) + 1 + b] = value;
        }
        HEAP32[(at >> 2) + 18] = pressed;
        for (var a = 0; a < 4; ++a) {
            var v = p.axes && p.axes[a] !== undefined ? +p.axes[a] : 0;
            if (!(v === v)) v = 0;
            HEAPF32[(at >> 2) + 19 + a] = v < -1 ? -1 : v > 1 ? 1 : v;
        }
        stringToUTF8(String(p.id || 'Gamepad'), at + 23 * 4, 64);
        ++n;
    }
    return n;
});

// Starts a rumble on the pad with the page's index; false where it has no
// actuator that rumbles.
EM_JS(int, vemo_web_rumble, (int index, double low, double high, double milliseconds), {
    if (typeof navigator == 'undefined' || !navigator.getGamepads) return 0;
    var p = (navigator.getGamepads() || [])[index];
    var actuator = p && p.vibrationActuator;
    if (!actuator || !actuator.playEffect) return 0;
    try {
        var done = actuator.playEffect('dual-rumble',
            {startDelay: 0, duration: milliseconds, strongMagnitude: low, weakMagnitude: high});
        if (done && done.catch) done.catch(function() {});
    } catch (e) {
        return 0;
    }
    return 1;
});

static_assert(sizeof(Page_Pad) == page_pad_floats * 4 + 64, "Page_Pad is read as 4-byte words");

class Web_Pads : public Pad_Backend {
public:
    const char* name() const override { return "web"; }

    void poll(Pad_Report pads[max_pads]) override {
        Page_Pad page[8];
        int n = vemo_web_read_pads(page, 8, static_cast<int>(sizeof(Page_Pad)));
        if (n < 0) n = 0;
        // Pads that left give up their slots; new ones take the free ones.
        for (int slot = 0; slot < max_pads; ++slot) {
            if (index_[slot] < 0) continue;
            bool present = false;
            for (int i = 0; i < n; ++i) present = present || page[i].index == index_[slot];
            if (!present) index_[slot] = -1;
        }
        for (int i = 0; i < n; ++i) {
            int slot = -1, free_slot = -1;
            for (int s = 0; s < max_pads; ++s) {
                if (index_[s] == page[i].index) slot = s;
                if (index_[s] < 0 && free_slot < 0) free_slot = s;
            }
            if (slot < 0) slot = free_slot;
            if (slot < 0) continue;
            index_[slot] = page[i].index;
            read(page[i], pads[slot]);
        }
    }

    bool rumble(int pad, float low, float high, std::uint32_t milliseconds) override {
        if (pad < 0 || pad >= max_pads || index_[pad] < 0) return false;
        return vemo_web_rumble(index_[pad], low, high, milliseconds) != 0;
    }

private:
    static void read(const Page_Pad& p, Pad_Report& r) {
        // The standard layout's button numbers for each of ours.
        static const int buttons[button_count] = {0, 1, 2, 3, 8, 16, 9, 10, 11, 4, 5, 12, 13, 14, 15};
        r.connected = true;
        for (int k = 0; k < button_count; ++k)
            if (p.pressed & (1 << buttons[k])) r.buttons |= 1u << k;
        // The page's sticks already grow downwards; the triggers are buttons 6 and 7.
        for (int a = 0; a < page_axes; ++a) r.axes[a] = p.axes[a];
        r.axes[axis_left_trigger] = p.buttons[6];
        r.axes[axis_right_trigger] = p.buttons[7];
        std::snprintf(r.name, sizeof r.name, "%s", p.name[0] ? p.name : "Gamepad");
    }

    int index_[max_pads] = {-1, -1, -1, -1};  // the page's index of the pad in each slot
};

}  // namespace

Pad_Backend* create_web_pads() { return new Web_Pads; }

}  // namespace gamepad
}  // namespace vemo_platform
