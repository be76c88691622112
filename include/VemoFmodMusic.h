#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoMusic.h"
#include "VemoPlatformTypes.h"

namespace vemo {

class Fmod_Music_Manager;

// A piece of music played through FMOD. Its number is its FMOD sample slot
// and the FMOD channel it plays on, so pieces never take each other's channel.
// A piece whose number has no FMOD channel (32 or more) plays on the highest
// idle channel at the moment it starts, and keeps that channel while it plays.
class VEMO_API Fmod_Music : public Music {
public:
    Fmod_Music(const std::string& name, const std::string& filename, const std::string& resource_group, int number,
               Fmod_Music_Manager* manager);
    Fmod_Music(const Fmod_Music&) = delete;
    Fmod_Music& operator=(const Fmod_Music&) = delete;
    // Frees the sample of a piece destroyed while loaded.
    virtual ~Fmod_Music();

    void prepare() override {}
    void unprepare() override {}
    void load() override;
    void unload() override;

    // Starts from full volume, ending any fade.
    void play_music(int unused, bool loop) override;
    void stop_music() override;
    void pause_music() override;
    void resume_music() override;
    // Fades from the current volume; a piece already playing is not restarted.
    void fade_in(int unused, double step, bool loop) override;
    void fade_out(bool stop, double step) override;
    double get_volume() const override { return volume_; }
    void set_volume(double volume) override;
    bool is_playing() override;

    // One fade step; the manager's update calls it.
    void update();
    int get_music_module() const { return number_; }

private:
    void load_music(const std::string& filename, const std::string& group);
    void apply_volume();
    void apply_volume(int channel);
    // The FMOD channel the piece plays on now, or -1.
    int channel() const;
    // For a piece without a channel of its own: picks one to start on.
    int start_channel();

    int number_;
    std::string filename_;
    std::string resource_group_;
    Fmod_Music_Manager* manager_;
    vemo_platform::FSOUND_SAMPLE* sample_;
    double volume_;
    double fade_step_;
    double full_volume_;
    bool stop_after_fade_;
    int borrowed_channel_;  // the channel a piece numbered past the channels plays on, or -1
};

}  // namespace vemo
