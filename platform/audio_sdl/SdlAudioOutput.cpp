/*
 * Plays the shared mixer on SDL's default audio device, whose callback pulls frames straight into
 * SDL's stream buffer. The opener starts the audio subsystem, opens the device, which SDL creates
 * paused, and unpauses it; the output object then owns the device id, and its destructor undoes
 * both steps in reverse order.
 */
#include "audio_sdl/SdlAudioOutput.h"

#include <SDL.h>

namespace vemo_platform {

namespace {

void SDLCALL pull(void*, Uint8* stream, int len) {
    // SDL counts bytes and the mixer counts frames: at two 16-bit channels, 4096 bytes are 1024
    // frames.
    audio_pull(reinterpret_cast<std::int16_t*>(stream), len / static_cast<int>(sizeof(std::int16_t) * Mixer::output_channels));
}

class Sdl_Audio_Output : public Audio_Output {
public:
    explicit Sdl_Audio_Output(SDL_AudioDeviceID device) : device_(device) {}
    ~Sdl_Audio_Output() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* name() const override { return "sdl"; }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<Audio_Output> open_sdl_audio_output(int rate, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(Mixer::output_channels);
    want.samples = 1024;
    want.callback = pull;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = SDL_GetError();
        // Balances SDL_InitSubSystem here, since no output object exists yet to do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<Audio_Output>(new Sdl_Audio_Output(device));
}

}  // namespace vemo_platform
