// Sound effects and music for every screen: plays effects by name, fades
// one piece of music out while the next fades in, and mutes everything
// when the player turns sound off.
#pragma once

#include <Vemo.h>

#include <string>

namespace demo {

class Jukebox : public vemo::Frame_Listener {
public:
    // Volume steps per frame: at 60 frames a second a fade takes about 0.6 s.
    static constexpr double fade_step = 0.03;

    void play_effect(const std::string& sound);
    // Fades the current piece out (stopping it) and `music` in, looping.
    void fade_to(const std::string& music);
    void fade_out();
    void pause_music();
    void resume_music();

    bool sound_on() const { return sound_on_; }
    void set_sound_on(bool on);

    // Music fades advance once per frame.
    bool frame_started(const vemo::Frame_Event&) override;

private:
    vemo::Music* music(const std::string& name);
    std::string current_;
    bool sound_on_ = true;
};

}  // namespace demo
