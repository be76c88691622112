#pragma once

#include "VemoExport.h"

#include <string>

#include "VemoConfigOption.h"
#include "VemoMusicManager.h"

namespace vemo {

// The FMOD music manager: initialises FMOD (44100 Hz, 32 channels) and keeps
// the master and maximum volumes of its pieces.
class VEMO_API Fmod_Music_Manager : public Music_Manager {
public:
    Fmod_Music_Manager();
    // A copy shares the pieces and FMOD; only the original shuts FMOD down.
    Fmod_Music_Manager(const Fmod_Music_Manager& other);
    Fmod_Music_Manager& operator=(const Fmod_Music_Manager& other);
    // The original unloads every piece, then shuts FMOD down.
    virtual ~Fmod_Music_Manager();

    Music* get_music(const std::string& name) override;
    void stop_all_music() override;
    double get_master_volume() const override { return master_volume_; }
    // Applies the new volume to every loaded piece.
    void set_master_volume(double volume) override;
    int get_max_volume() const override { return max_volume_; }
    // The maximum is FMOD's scale and stays 255.
    void set_max_volume(int) override {}

    virtual Config_Option_Map& config_options() { return config_options_; }
    // "Value" sets the master volume (no channel changes until a volume is
    // applied); "Enable" is stored only.
    virtual void set_config_options(const std::string& name, const std::string& value);
    // One fade step of every piece; a game that fades calls it once per frame.
    virtual void update();

protected:
    Resource* create_resource_impl(const std::string& filename, const std::string& group) override;

private:
    Config_Option_Map config_options_;
    double master_volume_;
    int max_volume_;
    bool owns_fmod_;
};

}  // namespace vemo
