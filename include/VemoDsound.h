#pragma once

#include "VemoExport.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "VemoSound.h"
#include "VemoPlatformTypes.h"

namespace vemo {

class DSound_Manager;

// A sound effect decoded whole from its Ogg Vorbis file into one DirectSound
// buffer, which every playing instance duplicates.
class VEMO_API DSound : public Sound {
public:
    DSound(const std::string& name, const std::string& filename, const std::string& resource_group,
           DSound_Manager* manager);
    DSound(const DSound&) = delete;
    DSound& operator=(const DSound&) = delete;
    // Releases the buffer of a sound destroyed while loaded.
    virtual ~DSound();

    void prepare() override {}
    void unprepare() override {}
    void load() override;
    void unload() override;

    // Read when an instance is made or applies its volume or pan again.
    double get_volume() const override { return volume_; }
    void set_volume(double volume) override { volume_ = volume; }
    int get_pan() const override { return pan_; }
    void set_pan(int pan) override { pan_ = pan; }

    vemo_platform::IDirectSoundBuffer* get_sound_buffer() const { return buffer_; }
    const std::string& get_filename() const { return filename_; }
    const std::string& get_resource_group() const { return resource_group_; }

    // The decoder's data-source callbacks over a Container_File read cursor.
    static std::size_t ogg_read(void* destination, std::size_t size, std::size_t count, void* cursor);
    static int ogg_seek(void* cursor, std::int64_t offset, int whence);
    static int ogg_close(void* cursor);
    static long ogg_tell(void* cursor);

private:
    // Throws sound_error filename + " Load ogg sound failed." when decoding fails.
    void load_sound(const std::string& filename, const std::string& group);
    bool load_ogg_sound(const std::string& filename, const std::string& group);
    // Other formats: not supported; they do nothing and report false.
    bool load_wav_sound(const std::string& filename, const std::string& group);
    bool load_av_sound(const std::string& filename, const std::string& group);
    bool load_fmod_sound(const std::string& filename, const std::string& group);

    double volume_;
    int pan_;
    std::string filename_;
    std::string resource_group_;
    DSound_Manager* manager_;
    vemo_platform::IDirectSoundBuffer* buffer_;
};

}  // namespace vemo
