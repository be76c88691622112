/*
 * Decodes an Ogg Vorbis file completely into 16-bit PCM and copies it into a static DirectSound
 * buffer. load reaches load_ogg_sound, which fetches the file's bytes from the resource provider
 * and lets Tremor read them through the ogg_ callbacks, with a Container_File as the read
 * position. The cursor refers to the container, so the bytes must stay loaded until the stream is
 * closed. A failure ends as an exception from load, with load_state_ still not loaded; unload
 * drops the buffer so that a later load decodes the file again.
 */
#include "VemoDsound.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VemoContainerFile.h"
#include "VemoDsoundManager.h"
#include "VemoException.h"
#include "VemoRawDataContainer.h"
#include "VemoResourceProvider.h"
#include "VemoRoot.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

namespace {
const char* const source_file = "src/SoundModules/VemoDsound";

// The most decoded sound one sound effect holds: 64 MiB of 16-bit PCM, about
// six minutes of 44.1 kHz stereo. A stream claiming more is refused before
// anything is decoded.
constexpr std::uint64_t max_sound_bytes = std::uint64_t(64) << 20;
}  // namespace

// Only notes what to load; the file is not touched until load is called.
DSound::DSound(const std::string& name, const std::string& filename, const std::string& resource_group,
               DSound_Manager* manager)
    : volume_(1.0),
      pan_(0),
      filename_(filename),
      resource_group_(resource_group),
      manager_(manager),
      buffer_(nullptr) {
    name_ = name;
    size_ = 0;
    load_state_ = unloaded;
}

DSound::~DSound() {
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
}

void DSound::load() {
    if (load_state_ == loaded) return;
    // Throws on failure, so the state below changes only once the buffer is filled.
    load_sound(filename_, resource_group_);
    load_state_ = loaded;
}

void DSound::unload() {
    if (buffer_) {
        buffer_->Release();
        buffer_ = nullptr;
    }
    load_state_ = unloaded;
}

void DSound::load_sound(const std::string& filename, const std::string& group) {
    if (load_ogg_sound(filename, group)) return;
    throw sound_error(filename + " Load ogg sound failed.", __LINE__, source_file);
}

bool DSound::load_ogg_sound(const std::string& filename, const std::string& group) {
    Root* root = Root::singleton();
    if (!root) throw scene_error("root object has not been created!", __LINE__, source_file);
    Resource_Provider* provider = root->resource_provider();
    Raw_Data_Container container;
    provider->load_raw_data_container(filename, container, group);

    // After a successful open the stream owns the cursor, and ov_clear deletes it through
    // ogg_close. It must not be deleted here as well.
    Container_File* cursor = new Container_File(&container);
    ov_callbacks callbacks;
    callbacks.read_func = &DSound::ogg_read;
    callbacks.seek_func = [](void* c, ogg_int64_t offset, int whence) { return DSound::ogg_seek(c, offset, whence); };
    callbacks.close_func = &DSound::ogg_close;
    callbacks.tell_func = &DSound::ogg_tell;
    OggVorbis_File vf;
    if (ov_open_callbacks(cursor, &vf, nullptr, 0, callbacks) != 0) {
        // A failed open leaves the cursor to us.
        delete cursor;
        provider->unload_raw_data_container(container);
        return false;
    }

    vorbis_info* info = ov_info(&vf, -1);
    const WORD channels = static_cast<WORD>(info->channels);
    const DWORD rate = static_cast<DWORD>(info->rate);
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    // One frame is a 2-byte sample for each channel: stereo at 44100 Hz has 4 bytes a frame and
    // 176400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = channels * 2 * rate;
    format.cbSize = 0;

    // The stream's claimed length is only a claim: it is checked against the
    // limit in full (never cut to 32 bits), and memory follows what decodes.
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    // Bounding the frames alone first keeps the product in the next test well inside 64 bits. For
    // stereo the limit of 67108864 bytes is reached at 16777216 frames.
    if (frames < 0 || static_cast<std::uint64_t>(frames) > max_sound_bytes ||
        static_cast<std::uint64_t>(frames) * channels * 2 > max_sound_bytes) {
        ov_clear(&vf);
        provider->unload_raw_data_container(container);
        return false;
    }
    // Cannot overflow 32 bits, since the test above holds the product to 64 MiB.
    const DWORD bytes = static_cast<DWORD>(frames) * channels * 2;
    size_ = bytes;

    std::vector<char> pcm;
    char piece[16384];
    int section = 0;
    while (pcm.size() < bytes) {
        const std::size_t left = bytes - pcm.size();
        // Tremor's ov_read delivers 16-bit samples and often fewer bytes than asked for, hence the
        // loop. Asking for no more than is left keeps pcm from growing past bytes.
        const long got = ov_read(&vf, piece, static_cast<int>(std::min(left, sizeof piece)), &section);
        // Zero is the end of the stream and a negative value an error; both stop here, and the
        // size comparison after the cleanup tells whether enough was decoded.
        if (got <= 0) break;
        pcm.insert(pcm.end(), piece, piece + got);
    }
    ov_clear(&vf);  // closes the stream, which deletes the cursor
    provider->unload_raw_data_container(container);
    // A stream that ends before its claimed length fails, as a buffer it did not fill would.
    if (pcm.size() != bytes) return false;

    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // DirectSound lets volume, pan and frequency be changed only on a buffer made with the
    // matching CTRL flags. GLOBALFOCUS keeps the sound audible while another program's window is
    // in front.
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                   DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = DS3DALG_DEFAULT;
    IDirectSound* ds = manager_ ? manager_->get_direct_sound() : nullptr;
    if (!ds || FAILED(ds->CreateSoundBuffer(&desc, &buffer_, nullptr)) || !buffer_) {
        buffer_ = nullptr;
        return false;
    }

    void* region = nullptr;
    DWORD region_bytes = 0;
    // A lock that starts at 0 and does not exceed the buffer cannot wrap round, so the second
    // region is not asked for.
    if (FAILED(buffer_->Lock(0, bytes, &region, &region_bytes, nullptr, nullptr, 0))) return false;
    std::memcpy(region, pcm.data(), std::min<std::size_t>(region_bytes, pcm.size()));
    buffer_->Unlock(region, region_bytes, nullptr, 0);
    return region_bytes == bytes;
}

bool DSound::load_wav_sound(const std::string&, const std::string&) { return false; }

bool DSound::load_av_sound(const std::string&, const std::string&) { return false; }

bool DSound::load_fmod_sound(const std::string&, const std::string&) { return false; }

// Follows fread: takes an item size and a count, returns the number of whole items, and gives 0 at
// the end of the data.
std::size_t DSound::ogg_read(void* destination, std::size_t size, std::size_t count, void* source) {
    Container_File* cursor = static_cast<Container_File*>(source);
    // Nothing to read from, or items of no size: no items.
    if (!cursor || size == 0) return 0;
    const std::size_t total = static_cast<std::size_t>(cursor->container->get_size());
    const std::size_t position = static_cast<std::size_t>(cursor->position);
    const std::size_t left = position < total ? total - position : 0;
    // Cut to what remains: a request for 4096 items of one byte with 1000 left copies 1000 and
    // returns 1000.
    const std::size_t k = std::min(size * count, left);
    if (k > 0) std::memcpy(destination, cursor->container->get_data_ptr() + position, k);
    cursor->position += static_cast<int>(k);
    return k / size;
}

int DSound::ogg_seek(void* source, std::int64_t offset, int whence) {
    Container_File* cursor = static_cast<Container_File*>(source);
    if (!cursor) return -1;
    const long long size = cursor->container->get_size();
    // Keeps the low 32 bits of the offset and restores their sign, so -1 stays -1.
    const long long low = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset & 0xFFFFFFFF));
    long long at;
    if (whence == 1) {
        at = cursor->position + low;
    } else if (whence == 2) {
        at = size - low;
    } else {
        at = low;
    }
    // A target outside the data moves to the nearest end and still counts as success. At size
    // itself, ogg_read finds nothing left and returns 0.
    at = std::max(0LL, std::min(at, size));
    cursor->position = static_cast<int>(at);
    return 0;
}

// Runs from ov_clear once a stream has been opened; the cursor is gone afterwards, but the
// container it referred to is left to load_ogg_sound.
int DSound::ogg_close(void* source) {
    Container_File* cursor = static_cast<Container_File*>(source);
    if (!cursor) return -1;
    delete cursor;
    return 0;
}

long DSound::ogg_tell(void* source) {
    Container_File* cursor = static_cast<Container_File*>(source);
    if (!cursor) return -1;
    return cursor->position;
}

}  // namespace vemo
