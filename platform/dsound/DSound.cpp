/*
 * Plays DirectSound's 16-bit PCM buffers as voices of the shared mixer. DirectSoundCreate makes
 * the device object, which checks each buffer description and allocates silent samples for it;
 * every buffer then owns one voice, while duplicates share their samples. Volume, pan and
 * frequency are remembered in the buffer and pushed to its voice, whereas position and play state
 * are asked of the mixer. Samples change through Lock, which hands out a staging copy, and Unlock,
 * which writes it back. Device and buffers each hold the audio from constructor to destructor.
 */
#include "dsound/DSound.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "audio_out/AudioOutput.h"
#include "mixer/Mixer.h"

#include "win32/WinBase.h"

namespace vemo_platform {

// Volumes are hundredths of a decibel, at most 0, so the gain is 10^(volume / 2000): -600 gives
// about 0.5 and -2000 gives 0.1. The minimum is made true silence instead of a very small gain.
float dsound_volume_gain(LONG volume) {
    if (volume <= DSBVOLUME_MIN) return 0.0f;
    if (volume >= DSBVOLUME_MAX) return 1.0f;
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// The favoured side stays at 1, and a centred pan leaves both there. A pan of 600 gives left about
// 0.5 and right 1.
void dsound_pan_gains(LONG pan, float& left, float& right) {
    // A pan attenuates the opposite side by its value in hundredths of a decibel.
    left = pan > 0 ? dsound_volume_gain(-pan) : 1.0f;
    right = pan < 0 ? dsound_volume_gain(pan) : 1.0f;
}

namespace {

// Counted by reference and born with one reference, its creator's. The destructor is private, so a
// buffer has to live on the heap and end through Release.
class Sound_Buffer : public IDirectSoundBuffer {
public:
    // The voice is made from data_, since the data parameter has been moved from by then. The
    // audio is acquired before the mixer is used.
    Sound_Buffer(const WAVEFORMATEX& format, DWORD flags, Pcm_Ptr data)
        : format_(format), flags_(flags), data_(std::move(data)), frequency_(format.nSamplesPerSec) {
        audio_acquire();
        voice_ = audio_mixer().add_voice(data_, static_cast<int>(frequency_));
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is copied out because the object, refs_ included, is gone after the delete.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT GetCurrentPosition(DWORD* play_cursor, DWORD* write_cursor) override {
        // The mixer counts frames, DirectSound bytes: frame 100 of a 16-bit stereo buffer is byte
        // 400. Both cursors get the same place.
        const DWORD at = audio_mixer().position(voice_) * format_.nBlockAlign;
        if (play_cursor) *play_cursor = at;
        if (write_cursor) *write_cursor = at;
        return DS_OK;
    }

    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size_allocated, DWORD* size_written) override {
        // A null format with size_written set is a valid call that asks only for the size needed.
        if (!format && !size_written) return DSERR_INVALIDPARAM;
        if (format) {
            if (size_allocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
            *format = format_;
        }
        if (size_written) *size_written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }

    HRESULT GetVolume(LONG* volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        // A control can be read or set only if the buffer was created with its flag; pan and
        // frequency follow the same rule.
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        *volume = volume_;
        return DS_OK;
    }

    HRESULT GetPan(LONG* pan) override {
        if (!pan) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        *pan = pan_;
        return DS_OK;
    }

    HRESULT GetFrequency(DWORD* frequency) override {
        if (!frequency) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        *frequency = frequency_;
        return DS_OK;
    }

    HRESULT GetStatus(DWORD* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        Mixer& m = audio_mixer();
        *status = 0;
        if (m.is_playing(voice_)) {
            *status |= DSBSTATUS_PLAYING;
            // Looping is reported only together with playing, so a stopped buffer has status 0.
            if (m.is_looping(voice_)) *status |= DSBSTATUS_LOOPING;
        }
        return DS_OK;
    }

    // Gives the caller pointers into a copy of the samples, not into what the mixer plays; nothing
    // is heard of the changes until Unlock. One lock at a time, as there is one staging copy.
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, DWORD* bytes1, LPVOID* ptr2, DWORD* bytes2,
                 DWORD flags) override {
        if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
        if (locked_) return DSERR_INVALIDCALL;
        const DWORD size = static_cast<DWORD>(data_->samples.size() * 2);
        // The flags replace the caller's offset and length, so they are applied before the range
        // check.
        if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // The region runs to the end and goes on from the start of the buffer.
        lock_offset_ = offset;
        // In a buffer of 1000 bytes, 300 bytes from offset 800 become 200 at the end and 100 at
        // the start.
        lock_bytes1_ = bytes <= size - offset ? bytes : size - offset;
        lock_bytes2_ = bytes - lock_bytes1_;
        // A caller who cannot take the second part is refused while locked_ is still false, so the
        // buffer can be locked again.
        if (lock_bytes2_ != 0 && !ptr2) return DSERR_INVALIDPARAM;
        staging_.assign(static_cast<std::size_t>(size) / 2, 0);
        // Filled with the current samples, so bytes the caller leaves alone are written back as
        // they were. The whole buffer is copied, which lets offsets in it equal offsets in the
        // staging copy.
        audio_mixer().read_pcm(data_, 0, staging_.data(), staging_.size());
        unsigned char* base = reinterpret_cast<unsigned char*>(staging_.data());
        *ptr1 = base + offset;
        *bytes1 = lock_bytes1_;
        if (ptr2) *ptr2 = lock_bytes2_ ? base : nullptr;
        if (bytes2) *bytes2 = lock_bytes2_;
        locked_ = true;
        return DS_OK;
    }

    HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override {
        if (!locked_) return DSERR_INVALIDCALL;
        unsigned char* base = reinterpret_cast<unsigned char*>(staging_.data());
        // The pointers must be those Lock gave, but fewer bytes may be returned than were locked.
        // After a refusal the lock stays, and Unlock can be called again.
        if (ptr1 != base + lock_offset_ || bytes1 > lock_bytes1_ || bytes2 > lock_bytes2_ ||
            (bytes2 != 0 && ptr2 != base)) {
            return DSERR_INVALIDPARAM;
        }
        // Only the bytes reported as written are committed, and this must happen before the
        // staging copy is cleared.
        commit(lock_offset_, bytes1);
        commit(0, bytes2);
        locked_ = false;
        staging_.clear();
        // Gives the memory back, as the copy is as large as the buffer.
        staging_.shrink_to_fit();
        return DS_OK;
    }

    HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override {
        // A priority has meaning only for buffers whose voice is assigned at play time.
        if (reserved1 != 0 || (priority != 0 && !(flags_ & DSBCAPS_LOCDEFER))) return DSERR_INVALIDPARAM;
        audio_mixer().play(voice_, (flags & DSBPLAY_LOOPING) != 0);
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override {
        const DWORD size = static_cast<DWORD>(data_->samples.size() * 2);
        if (position > size) return DSERR_INVALIDPARAM;
        // Rounds down to a whole frame: byte 1003 with 4-byte frames is frame 250.
        audio_mixer().set_position(voice_, position / format_.nBlockAlign);
        return DS_OK;
    }

    HRESULT SetVolume(LONG volume) override {
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        volume_ = volume;
        apply_gain();
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override {
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        pan_ = pan;
        apply_gain();
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override {
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        // Must be replaced before the range check, which the constant itself, 0, would fail.
        if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        frequency_ = frequency;
        audio_mixer().set_rate(voice_, static_cast<int>(frequency));
        return DS_OK;
    }

    HRESULT Stop() override {
        audio_mixer().stop(voice_);
        return DS_OK;
    }

    // A duplicate: the same data and settings, its own position and state.
    Sound_Buffer* duplicate() const {
        // Copies the pointer to the samples, not the samples, so an Unlock on either buffer
        // changes both. The constructor starts the voice at the format's own rate and knows no
        // volume or pan, hence the calls below. A lock is not carried over.
        Sound_Buffer* copy = new Sound_Buffer(format_, flags_, data_);
        copy->volume_ = volume_;
        copy->pan_ = pan_;
        copy->frequency_ = frequency_;
        audio_mixer().set_rate(copy->voice_, static_cast<int>(frequency_));
        copy->apply_gain();
        return copy;
    }

private:
    ~Sound_Buffer() override {
        // The voice is removed while this buffer still holds the audio.
        audio_mixer().remove_voice(voice_);
        audio_release();
    }

    // Sends volume and pan as one pair of gains, so a change of either has to come through here.
    // Volume -600 with pan 600 gives left about 0.25 and right about 0.5.
    void apply_gain() {
        float left, right;
        dsound_pan_gains(pan_, left, right);
        const float gain = dsound_volume_gain(volume_);
        audio_mixer().set_gain(voice_, gain * left, gain * right);
    }

    // Writes locked bytes back; a partly written sample is written whole.
    void commit(DWORD offset, DWORD bytes) {
        if (bytes == 0) return;
        // Rounds the start down and the end up to whole samples: 2 bytes at offset 3 touch samples
        // 1 and 2. The neighbouring bytes written with them come from the copy Lock made.
        const std::size_t first = offset / 2;
        const std::size_t last = (static_cast<std::size_t>(offset) + bytes + 1) / 2;
        audio_mixer().write_pcm(data_, first, staging_.data() + first, last - first);
    }

    std::atomic<ULONG> refs_{1};
    WAVEFORMATEX format_;
    DWORD flags_;
    // Shared with duplicates; its size gives the buffer's length in bytes, two per sample.
    Pcm_Ptr data_;
    DWORD frequency_;
    LONG volume_ = 0;
    LONG pan_ = 0;
    int voice_ = -1;
    bool locked_ = false;
    // The region handed out by Lock, meaningful only while locked_ is set; the second part starts
    // at byte 0.
    DWORD lock_offset_ = 0;
    DWORD lock_bytes1_ = 0;
    DWORD lock_bytes2_ = 0;
    std::vector<std::int16_t> staging_;
};

// Buffers keep no pointer to the device and hold the audio themselves, so they can outlive it.
class Direct_Sound : public IDirectSound {
public:
    Direct_Sound() { audio_acquire(); }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer) return DSERR_NOAGGREGATION;
        // Also accepts the older, shorter description that ends before the 3D algorithm GUID.
        if (!desc || desc->dwSize < sizeof(DSBUFFERDESC) - sizeof(GUID)) return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_UNSUPPORTED;
        const WAVEFORMATEX* f = desc->lpwfxFormat;
        if (!f) return DSERR_INVALIDPARAM;
        if (f->wFormatTag != WAVE_FORMAT_PCM || f->wBitsPerSample != 16 || f->nChannels < 1 || f->nChannels > 2) {
            return DSERR_BADFORMAT;
        }
        // The derived fields must agree with the others: 44100 Hz stereo needs a block of 4 bytes
        // and 176400 bytes a second.
        if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX ||
            f->nBlockAlign != f->nChannels * 2 || f->nAvgBytesPerSec != f->nSamplesPerSec * f->nBlockAlign) {
            return DSERR_INVALIDPARAM;
        }
        // A whole number of frames, so that positions in frames and in bytes convert evenly at the
        // end.
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes % f->nBlockAlign != 0) {
            return DSERR_INVALIDPARAM;
        }
        Pcm_Ptr data = std::make_shared<Pcm_Data>();
        try {
            data->samples.assign(desc->dwBufferBytes / 2, 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        data->channels = f->nChannels;
        *buffer = new Sound_Buffer(*f, desc->dwFlags, std::move(data));
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override {
        if (!duplicate) return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // Yields null both for a null original and for a buffer of another class, whose samples
        // could not be shared.
        Sound_Buffer* source = dynamic_cast<Sound_Buffer*>(original);
        if (!source) return DSERR_INVALIDPARAM;
        *duplicate = source->duplicate();
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        level_ = level;
        return DS_OK;
    }

private:
    ~Direct_Sound() override { audio_release(); }

    std::atomic<ULONG> refs_{1};
    DWORD level_ = 0;
};

}  // namespace

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer) {
    if (!direct_sound) return DSERR_INVALIDPARAM;
    *direct_sound = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    // A null device and GUID_NULL both mean the default device, the only one offered.
    if (device && std::memcmp(device, &GUID_NULL, sizeof(GUID)) != 0) return DSERR_NODRIVER;
    *direct_sound = new Direct_Sound();
    return DS_OK;
}

namespace {
// "dsound.dll" exports DirectSoundCreate to LoadLibrary / GetProcAddress.
const bool registered = RegisterLibraryProc(
    "dsound.dll", "DirectSoundCreate", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectSoundCreate)));
}  // namespace

}  // namespace vemo_platform
