// A played-back session: the script's input goes into the engine's window
// as the window system would deliver it, chosen frames are saved as PNG
// screenshots, and (without a sound card) everything the mixer plays is
// recorded to sound.wav, one frame's worth of sound per frame. This is the
// demo's test harness; a game needs none of it.
#pragma once

#include <Vemo.h>

#include <string>

#include "Options.h"
#include "Script.h"

namespace demo {

class Session : public vemo::Frame_Listener {
public:
    // Before Root exists: no device pulls the mixer, the session does.
    static void prepare_recording();

    Session(const Options& options, const Script& script, vemo::Render_Window* window, bool record_sound);

    bool frame_started(const vemo::Frame_Event& event) override;
    bool frame_ended(const vemo::Frame_Event& event) override;
    // Completes the recording and says where everything went.
    void finish();

    int frames() const { return frame_; }

private:
    void inject(const Script_Event& e);
    void pull_sound(unsigned long milliseconds);

    const Script& script_;
    std::string out_;
    vemo::Render_Window* window_;
    int last_frame_;
    bool record_sound_;
    int frame_ = 0;
    long long draw_calls_at_start_ = -1;
    size_t next_event_ = 0;
    int shots_ = 0;
    unsigned long long sound_ms_ = 0;
    unsigned long long sound_frames_ = 0;
    float pointer_x_ = 0, pointer_y_ = 0;
};

}  // namespace demo
