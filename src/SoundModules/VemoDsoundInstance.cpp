/*
 * Plays one sound through its own duplicate of the sound's DirectSound buffer, so several
 * instances can be heard at once. The manager keeps instances in channels and polls is_released to
 * learn which it may delete. Volume and pan combine the values of the manager, the sound and the
 * instance, and the setters here apply them to the buffer at once.
 */
#include "VemoDsoundInstance.h"

#include "VemoDsound.h"
#include "VemoDsoundManager.h"
#include "VemoException.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {
const char* const source_file = "src/SoundModules/VemoDsoundInstance";
}  // namespace

DSound_Instance::DSound_Instance(DSound_Manager* manager, DSound* sound)
    : started_(false),
      released_(false),
      auto_release_(false),
      pan_(0),
      volume_(1.0),
      sound_(sound),
      manager_(manager),
      buffer_(nullptr) {
    IDirectSound* ds = manager_->get_direct_sound();
    IDirectSoundBuffer* original = sound_->get_sound_buffer();
    if (!ds || !original || FAILED(ds->DuplicateSoundBuffer(original, &buffer_)) || !buffer_) {
        buffer_ = nullptr;
        throw sound_error("DuplicateSoundBuffer is failed", __LINE__, source_file);
    }
    apply_volume();
    apply_pan();
}

DSound_Instance::~DSound_Instance() {
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
}

// An auto-release instance is released by this poll, once it has started and is no longer playing;
// started_ keeps one not yet played from being taken.
bool DSound_Instance::is_released() {
    if (!released_ && auto_release_ && started_ && !is_playing()) release();
    return released_;
}

void DSound_Instance::stop() {
    if (!buffer_) return;
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
    auto_release_ = false;
}

void DSound_Instance::release() {
    stop();
    released_ = true;
}

void DSound_Instance::play(bool loop, bool auto_release) {
    // Must come before auto_release_ is set, since stop clears it. It also rewinds, so a replay
    // starts from the beginning.
    stop();
    started_ = true;
    auto_release_ = auto_release;
    if (!buffer_) throw sound_error("sound buffer is null", __LINE__, source_file);
    if (FAILED(buffer_->Play(0, 0, loop ? DSBPLAY_LOOPING : 0))) {
        throw sound_error("sound buffer play is failure", __LINE__, source_file);
    }
}

bool DSound_Instance::is_playing() {
    if (!started_ || !buffer_) return false;
    DWORD status = 0;
    if (FAILED(buffer_->GetStatus(&status))) return false;
    return (status & DSBSTATUS_PLAYING) != 0;
}

void DSound_Instance::set_volume(double volume) {
    volume_ = volume;
    apply_volume();
}

void DSound_Instance::set_pan(int pan) {
    pan_ = pan;
    apply_pan();
}

void DSound_Instance::apply_volume() {
    if (!buffer_) return;
    // The factors multiply: 1.0 * 0.5 * 0.5 gives 0.25, which volume_to_db turns into -1138.
    const double factor = manager_->get_volume() * sound_->get_volume() * volume_;
    buffer_->SetVolume(DSound_Manager::volume_to_db(factor));
}

void DSound_Instance::apply_pan() {
    if (!buffer_) return;
    const double pan = manager_->get_pan() + (sound_->get_pan() + pan_);
    buffer_->SetPan(static_cast<LONG>(pan));
}

}  // namespace vemo
