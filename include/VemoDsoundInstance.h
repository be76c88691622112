#pragma once

#include "VemoExport.h"

#include "VemoSoundInstance.h"
#include "VemoPlatformTypes.h"

namespace vemo {

class DSound;
class DSound_Manager;

// A channel's instance: plays its own duplicate of the sound's buffer.
class VEMO_API DSound_Instance : public Sound_Instance {
public:
    // Throws sound_error "DuplicateSoundBuffer is failed" when the sound has no
    // buffer to duplicate (for example, it is not loaded).
    DSound_Instance(DSound_Manager* manager, DSound* sound);
    virtual ~DSound_Instance();

    bool is_released() override;
    void stop() override;
    void release() override;
    void play(bool loop, bool auto_release) override;
    bool is_playing() override;
    double get_volume() override { return volume_; }
    void set_volume(double volume) override;
    int get_pan() override { return pan_; }
    void set_pan(int pan) override;

    // The manager's, the sound's and the instance's factors, as attenuation.
    void apply_volume();
    // The manager's, the sound's and the instance's pan terms, summed.
    void apply_pan();

private:
    bool started_;
    bool released_;
    bool auto_release_;
    int pan_;
    double volume_;
    DSound* sound_;
    DSound_Manager* manager_;
    vemo_platform::IDirectSoundBuffer* buffer_;
};

}  // namespace vemo
