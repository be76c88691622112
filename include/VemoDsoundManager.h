#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoConfigOption.h"
#include "VemoSoundManager.h"
#include "VemoPlatformTypes.h"

namespace vemo {

class DSound;

// The DirectSound sound manager: sounds decoded into DirectSound buffers,
// played on MAX_CHANNELS channel slots that hold duplicates of those buffers.
class VEMO_API DSound_Manager : public Sound_Manager {
public:
    static const int MAX_CHANNELS = 32;

    DSound_Manager();
    DSound_Manager(const DSound_Manager&) = delete;
    DSound_Manager& operator=(const DSound_Manager&) = delete;
    // Deletes the channel instances, then releases DirectSound and its library.
    virtual ~DSound_Manager();

    Sound_Instance* sound_instance(const std::string& name) override;
    void release_channels() override;
    double get_volume() const override { return volume_; }
    // Also re-applies the volume of every occupied channel.
    void set_volume(double volume) override;
    double get_pan() const override { return static_cast<double>(pan_); }
    // Playing instances keep their pan until it is applied again.
    void set_pan(int pan) override { pan_ = pan; }
    // The system mixer's wave-output volume, 0..1.
    double get_master_volume() override;
    void set_master_volume(double volume) override;

    virtual Config_Option_Map& config_options() { return config_options_; }
    // "Value" sets the manager's volume (instances keep theirs); "Enable" is stored only.
    virtual void set_config_options(const std::string& name, const std::string& value);

    // A volume factor as DirectSound attenuation in hundredths of a decibel:
    // 0 at 1.0, -605 at 0.5, -10000 (silence) below about 0.0432.
    static int volume_to_db(double volume);

    vemo_platform::IDirectSound* get_direct_sound() const { return direct_sound_; }

protected:
    Resource* create_resource_impl(const std::string& filename, const std::string& group) override;
    // The first free or released slot (deleting a released instance), or MAX_CHANNELS.
    int find_free_channel();
    void release_free_channels();

private:
    Config_Option_Map config_options_;
    double volume_;
    int pan_;
    unsigned long last_sweep_;
    bool cooperative_level_set_;
    vemo_platform::HINSTANCE__* library_;
    vemo_platform::IDirectSound* direct_sound_;
    Sound_Instance* channels_[MAX_CHANNELS];
};

}  // namespace vemo
