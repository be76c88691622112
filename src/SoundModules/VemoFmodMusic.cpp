/*
 * Plays one piece of music as an FMOD sample loaded from memory. load must succeed before
 * play_music or fade_in, which throw without a sample; stopping, pausing and resuming do nothing
 * in that case. Starting picks a channel, and later calls find it again through channel. Fades
 * move only when update is called, by one step per call.
 */
#include "VemoFmodMusic.h"

#include "VemoException.h"
#include "VemoFmodMusicManager.h"
#include "VemoRawDataContainer.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {
const char* const source_file = "src/SoundModules/VemoFmodMusic";
}  // namespace

Fmod_Music::Fmod_Music(const std::string& name, const std::string& filename, const std::string& resource_group,
                       int number, Fmod_Music_Manager* manager)
    : number_(number),
      filename_(filename),
      resource_group_(resource_group),
      manager_(manager),
      sample_(nullptr),
      volume_(1.0),
      fade_step_(0.0),
      full_volume_(1.0),
      stop_after_fade_(false),
      borrowed_channel_(-1) {
    name_ = name;
    size_ = 0;
    load_state_ = unloaded;
}

Fmod_Music::~Fmod_Music() {
    if (sample_) FSOUND_Sample_Free(sample_);
    sample_ = nullptr;
}

void Fmod_Music::load() {
    if (load_state_ == loaded) return;
    load_music(filename_, resource_group_);
    // Set last, so a load that throws leaves the piece unloaded and can be tried again.
    load_state_ = loaded;
}

void Fmod_Music::unload() {
    load_state_ = unloaded;
    if (sample_) {
        FSOUND_Sample_Free(sample_);
        sample_ = nullptr;
    }
    // The borrowed channel was tied to the freed sample, so the next start must pick one again.
    borrowed_channel_ = -1;
}

void Fmod_Music::load_music(const std::string& filename, const std::string& group) {
    Root* root = Root::singleton();
    if (!root) throw sound_error("root object has not been created!", __LINE__, source_file);
    Resource_Provider* provider = root->resource_provider();
    Raw_Data_Container container;
    provider->load_raw_data_container(filename, container, group);
    sample_ = FSOUND_Sample_Load(number_, reinterpret_cast<const char*>(container.get_data_ptr()),
                                                FSOUND_LOADMEMORY, 0, container.get_size());
    // Given back before the check, so a failed load also releases the raw data.
    provider->unload_raw_data_container(container);
    if (!sample_) throw sound_error(filename + " music load failed", __LINE__, source_file);
}

// number_ is both the sample slot and the preferred channel. With 32 channels, piece 5 uses
// channel 5, while piece 40 must borrow one; -1 means it has none now.
int Fmod_Music::channel() const {
    if (number_ >= 0 && number_ < FSOUND_GetMaxChannels()) return number_;
    // A borrowed channel counts only while it still plays this piece.
    if (borrowed_channel_ >= 0 && sample_ && FSOUND_GetCurrentSample(borrowed_channel_) == sample_) {
        return borrowed_channel_;
    }
    return -1;
}

int Fmod_Music::start_channel() {
    const int own = channel();
    if (own >= 0) return own;
    // The highest idle channel: pieces with channels of their own use the low ones.
    for (int c = FSOUND_GetMaxChannels() - 1; c >= 0; --c) {
        if (!FSOUND_IsPlaying(c)) {
            borrowed_channel_ = c;
            return c;
        }
    }
    throw sound_error(name_ + " music has no free channel.", __LINE__, source_file);
}

void Fmod_Music::apply_volume() { apply_volume(channel()); }

// A negative channel is ignored. Master 1.0, maximum 255 and own volume 0.5 give 127.5, cut to
// 127.
void Fmod_Music::apply_volume(int ch) {
    if (ch < 0) return;
    const double v = manager_->get_master_volume() * manager_->get_max_volume() * volume_;
    FSOUND_SetVolume(ch, static_cast<int>(v));
}

void Fmod_Music::play_music(int, bool loop) {
    // Ends a running fade and undoes the volume it left, since a finished fade_out leaves 0.
    volume_ = full_volume_;
    fade_step_ = 0.0;
    if (!sample_) throw sound_error(name_ + " music not load yet.", __LINE__, source_file);
    const int ch = start_channel();
    // The volume and loop mode go on before the sound starts, so its first
    // samples already play at them.
    apply_volume(ch);
    FSOUND_SetLoopMode(ch, loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
    FSOUND_PlaySound(ch, sample_);
}

void Fmod_Music::stop_music() {
    const int ch = channel();
    if (sample_ && ch >= 0) FSOUND_StopSound(ch);
}

void Fmod_Music::pause_music() {
    const int ch = channel();
    if (sample_ && ch >= 0) FSOUND_SetPaused(ch, 1);
}

void Fmod_Music::resume_music() {
    const int ch = channel();
    if (sample_ && ch >= 0) FSOUND_SetPaused(ch, 0);
}

// Climbs from the current volume_, which is not reset here: after a finished fade_out that is 0.
void Fmod_Music::fade_in(int, double step, bool loop) {
    fade_step_ = step;
    if (!sample_) throw sound_error(name_ + " music not load yet.", __LINE__, source_file);
    const int ch = start_channel();
    apply_volume(ch);
    FSOUND_SetLoopMode(ch, loop ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
    // A piece already playing on its channel goes on from where it is, so a fade can turn round
    // midway.
    if (!FSOUND_IsPlaying(ch) || FSOUND_GetCurrentSample(ch) != sample_) {
        FSOUND_PlaySound(ch, sample_);
    }
}

void Fmod_Music::fade_out(bool stop, double step) {
    stop_after_fade_ = stop;
    fade_step_ = -step;
}

void Fmod_Music::set_volume(double volume) {
    volume_ = volume;
    if (sample_) apply_volume();
}

bool Fmod_Music::is_playing() {
    const int ch = channel();
    return sample_ && ch >= 0 && FSOUND_IsPlaying(ch);
}

// The limits are tested strictly: fading out from 1.0 by 0.25 reaches 0 on the fourth call, and
// the fifth goes below, clamps to 0, ends the fade and stops the sound if asked.
void Fmod_Music::update() {
    if (fade_step_ == 0.0) return;
    volume_ += fade_step_;
    if (volume_ > full_volume_) {
        volume_ = full_volume_;
        fade_step_ = 0.0;
    } else if (volume_ < 0.0) {
        volume_ = 0.0;
        fade_step_ = 0.0;
        if (stop_after_fade_) {
            if (!sample_) return;
            const int ch = channel();
            if (ch >= 0) FSOUND_StopSound(ch);
        }
    }
    if (sample_) apply_volume();
}

}  // namespace vemo
