// Pads through XInput on Windows, loaded at run time: xinput1_4.dll, else
// xinput9_1_0.dll; a system with neither has no pads, and that is no error.
#if defined(_WIN32)

#include "gamepad/Gamepad.h"

#include <windows.h>
#include <xinput.h>

#include <cstdio>
#include <string>

namespace vemo_platform {
namespace gamepad {

namespace {

using Get_State = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using Set_State = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);

// Reads up to four pads through functions fetched from an XInput DLL while the program runs. The
// constructor walks the list of names and keeps the first DLL that has XInputGetState; without
// one, poll and rumble do nothing. XInput's user number is the slot number here, so no slots are
// handed out. poll records in connected_ which pads answered, and rumble trusts that record.
class XInput_Pads : public Pad_Backend {
public:
    explicit XInput_Pads(const char* const* dll_names) {
        // A null list and an empty one both end at once and leave the backend without pads.
        for (const char* const* n = dll_names; n && *n; ++n) {
            HMODULE m = LoadLibraryA(*n);
            if (!m) continue;
            get_ = reinterpret_cast<Get_State>(reinterpret_cast<void*>(GetProcAddress(m, "XInputGetState")));
            set_ = reinterpret_cast<Set_State>(reinterpret_cast<void*>(GetProcAddress(m, "XInputSetState")));
            // Only reading is required. A DLL without XInputSetState is still taken, and rumble
            // then returns false.
            if (get_) {
                module_ = m;
                library_ = *n;
                break;
            }
            FreeLibrary(m);
            // The pointer led into the DLL just let go, so it must not outlive it.
            set_ = nullptr;
        }
    }
    ~XInput_Pads() override {
        // get_ and set_ point into the DLL, so it stays loaded as long as the backend lives.
        if (module_) FreeLibrary(module_);
    }
    const char* name() const override { return "xinput"; }
    const char* library() const { return library_.c_str(); }

    void poll(Pad_Report pads[max_pads]) override {
        if (!get_) return;
        ++polls_;
        for (int i = 0; i < max_pads; ++i) {
            // Asking an empty slot is slow on Windows: empty slots are looked at
            // twice a second or so, not every frame.
            if (!connected_[i] && polls_ % 30 != 1) continue;
            XINPUT_STATE state{};
            connected_[i] = get_(static_cast<DWORD>(i), &state) == ERROR_SUCCESS;
            if (connected_[i]) read(state.Gamepad, i, pads[i]);
        }
    }

    bool rumble(int pad, float low, float high, std::uint32_t) override {
        if (!set_ || pad < 0 || pad >= max_pads || !connected_[pad]) return false;
        // Full strength 1.0 becomes 65535 and 0.5 becomes 32767; values outside 0 .. 1 would not
        // fit a WORD.
        XINPUT_VIBRATION v{static_cast<WORD>(low * 65535), static_cast<WORD>(high * 65535)};
        return set_(static_cast<DWORD>(pad), &v) == ERROR_SUCCESS;
    }

private:
    // -32768 has no positive counterpart; without the limit it would give slightly less than -1.
    static float stick(SHORT v) { return v < -32767 ? -1.0f : v / 32767.0f; }

    static void read(const XINPUT_GAMEPAD& g, int index, Pad_Report& r) {
        // The guide button has no entry, so its bit is never set by this backend.
        static const struct {
            WORD bit;
            Button button;
        } map[] = {{XINPUT_GAMEPAD_A, button_a}, {XINPUT_GAMEPAD_B, button_b}, {XINPUT_GAMEPAD_X, button_x},
                   {XINPUT_GAMEPAD_Y, button_y}, {XINPUT_GAMEPAD_BACK, button_back},
                   {XINPUT_GAMEPAD_START, button_start}, {XINPUT_GAMEPAD_LEFT_THUMB, button_left_stick},
                   {XINPUT_GAMEPAD_RIGHT_THUMB, button_right_stick},
                   {XINPUT_GAMEPAD_LEFT_SHOULDER, button_left_shoulder},
                   {XINPUT_GAMEPAD_RIGHT_SHOULDER, button_right_shoulder},
                   {XINPUT_GAMEPAD_DPAD_UP, button_dpad_up}, {XINPUT_GAMEPAD_DPAD_DOWN, button_dpad_down},
                   {XINPUT_GAMEPAD_DPAD_LEFT, button_dpad_left}, {XINPUT_GAMEPAD_DPAD_RIGHT, button_dpad_right}};
        r.connected = true;
        for (const auto& m : map)
            if (g.wButtons & m.bit) r.buttons |= 1u << m.button;
        // XInput's sticks grow upwards; the layout's grow downwards.
        r.axes[axis_left_x] = stick(g.sThumbLX);
        r.axes[axis_left_y] = -stick(g.sThumbLY);
        r.axes[axis_right_x] = stick(g.sThumbRX);
        r.axes[axis_right_y] = -stick(g.sThumbRY);
        // Triggers are single bytes: 255 gives 1.0 and 51 gives 0.2.
        r.axes[axis_left_trigger] = g.bLeftTrigger / 255.0f;
        r.axes[axis_right_trigger] = g.bRightTrigger / 255.0f;
        std::snprintf(r.name, sizeof r.name, "XInput controller %d", index + 1);
    }

    HMODULE module_ = nullptr;
    Get_State get_ = nullptr;
    Set_State set_ = nullptr;
    std::string library_;
    bool connected_[max_pads] = {};
    unsigned long polls_ = 0;
};

}  // namespace

Pad_Backend* create_xinput_pads(const char* const* dll_names) { return new XInput_Pads(dll_names); }

const char* xinput_library(Pad_Backend* backend) {
    // A backend of another kind, or null, fails the cast and gives the empty string. Otherwise the
    // text belongs to the backend and is gone when that is deleted.
    XInput_Pads* x = dynamic_cast<XInput_Pads*>(backend);
    return x ? x->library() : "";
}

}  // namespace gamepad
}  // namespace vemo_platform

#endif  // _WIN32
