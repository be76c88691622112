// Pads through SDL's game controller API: SDL's mapping database turns any
// known device into the standard layout; SDL_GAMECONTROLLERCONFIG (read by SDL
// itself) and mappings the game adds extend it.
#include "gamepad/Gamepad.h"

#include <SDL.h>

#include <cstdio>

namespace vemo_platform {
namespace gamepad {

namespace {

// Keeps up to four SDL game controllers open and copies their state into the standard reports. The
// work hangs on poll: the first call starts SDL's subsystem, and each call then refreshes SDL,
// closes pads that have gone, opens new ones and reads those that are open. A pad's place in open_
// is its slot number, so rumble finds only pads that an earlier poll has opened. A failed start is
// remembered, and from then on poll leaves the reports untouched.
class Sdl_Pads : public Pad_Backend {
public:
    ~Sdl_Pads() override {
        // The controllers belong to the subsystem, so they are closed before it is quit.
        for (SDL_GameController*& c : open_)
            if (c) SDL_GameControllerClose(c);
        if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    const char* name() const override { return "sdl"; }

    void poll(Pad_Report pads[max_pads]) override {
        if (!start()) return;
        SDL_GameControllerUpdate();
        for (SDL_GameController*& c : open_) {
            // Unplugged pads go first, so that open_new can give their slots away in the same
            // poll.
            if (c && !SDL_GameControllerGetAttached(c)) {
                SDL_GameControllerClose(c);
                c = nullptr;
            }
        }
        open_new();
        for (int i = 0; i < max_pads; ++i)
            if (open_[i]) read(open_[i], pads[i]);
    }

    bool rumble(int pad, float low, float high, std::uint32_t milliseconds) override {
        if (pad < 0 || pad >= max_pads || !open_[pad]) return false;
        // The strengths must lie in 0 .. 1 to fit 16 bits: 0.5 becomes 32767. SDL answers 0 for
        // success.
        return SDL_GameControllerRumble(open_[pad], static_cast<Uint16>(low * 0xFFFF),
                                        static_cast<Uint16>(high * 0xFFFF), milliseconds) == 0;
    }

    int add_mappings(const char* text, std::size_t size) override {
        SDL_RWops* rw = SDL_RWFromConstMem(text, static_cast<int>(size));
        if (!rw) return -1;
        // The 1 makes SDL free the stream, also when it fails to read the text.
        return SDL_GameControllerAddMappingsFromRW(rw, 1);
    }

private:
    bool start() {
        if (!started_ && !failed_) {
            if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
                started_ = true;
            } else {
                failed_ = true;  // no pads, said once
                std::fprintf(stderr, "vemo: no gamepads (%s)\n", SDL_GetError());
            }
        }
        return started_;
    }

    void open_new() {
        const int count = SDL_NumJoysticks();
        // j is a device index, which shifts as devices come and go. The instance id stays with a
        // device while it is attached, so open pads are recognised by that.
        for (int j = 0; j < count; ++j) {
            if (!SDL_IsGameController(j)) continue;
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(j);
            int free_slot = -1;
            bool known = false;
            for (int i = 0; i < max_pads; ++i) {
                if (open_[i] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open_[i])) == id) known = true;
                if (!open_[i] && free_slot < 0) free_slot = i;
            }
            // With four pads open a fifth waits here until a slot is free.
            if (known || free_slot < 0) continue;
            // A failed open leaves null, so the slot stays free and the pad is tried again at the
            // next poll.
            open_[free_slot] = SDL_GameControllerOpen(j);
        }
    }

    static void read(SDL_GameController* c, Pad_Report& r) {
        // Both tables are indexed by our own enums and must keep the order of Button and Axis.
        static const SDL_GameControllerButton buttons[button_count] = {
            SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
            SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START,
            SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
            SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
            SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
        static const SDL_GameControllerAxis axes[axis_count] = {
            SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
            SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
        r.connected = true;
        for (int k = 0; k < button_count; ++k)
            if (SDL_GameControllerGetButton(c, buttons[k])) r.buttons |= 1u << k;
        // SDL's sticks already grow downwards; -32768 would pass -1.
        for (int a = 0; a < axis_count; ++a) {
            // -32768 / 32767 is about -1.00003, hence the lower limit. Triggers run from 0 to
            // 32767 and so give 0 .. 1.
            const float v = SDL_GameControllerGetAxis(c, axes[a]) / 32767.0f;
            r.axes[a] = v < -1.0f ? -1.0f : v;
        }
        const char* n = SDL_GameControllerName(c);
        std::snprintf(r.name, sizeof r.name, "%s", n ? n : "Game controller");
    }

    SDL_GameController* open_[max_pads] = {};
    bool started_ = false;
    bool failed_ = false;
};

}  // namespace

Pad_Backend* create_sdl_pads() { return new Sdl_Pads; }

}  // namespace gamepad
}  // namespace vemo_platform
