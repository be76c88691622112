/*
 * Answers the winmm mixer calls for a single software device whose one adjustable value is the
 * wave volume. Callers name the device by id 0 or by a handle from mixerOpen, and each query
 * checks that name before it looks at its other arguments. Line and control queries fill in fixed
 * descriptions, through which a program finds the volume control's id. Setting that control stores
 * the level and passes it to the audio mixer as a gain; reading it returns the stored level. The
 * set of open handles has its own mutex, while the level is atomic and needs none.
 */
#include "winmm/MmSystem.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include "audio_out/AudioOutput.h"

namespace vemo_platform {

namespace {

// One mixer device: the speakers destination with one source, the wave output,
// which has one volume control.
constexpr DWORD speakers_line_id = 0xFFFF0000;
// Being zero, this is also the line a caller names by leaving dwLineID cleared.
constexpr DWORD wave_line_id = 0x00000000;
constexpr DWORD wave_volume_control_id = 1;
// The flag bits that tell whether a HMIXEROBJ is an open handle or a device id.
constexpr DWORD object_type_mask = 0xF0000000;

// Carries no data: its address is the handle, and allocating one object per mixerOpen makes the
// addresses of open handles distinct.
struct Mixer_Handle {};

std::mutex handles_lock;
// Handles now open; the caller holds handles_lock. The set is allocated once and not deleted, so a
// mixerClose during static destruction still finds it.
std::set<const void*>& handles() {
    static std::set<const void*>* open = new std::set<const void*>();
    return *open;
}

// Current level, 0 to 65535, starting at full. Atomic because it is read and written without
// handles_lock.
std::atomic<DWORD> wave_volume{65535};

// Returns MMSYSERR_NOERROR, which is 0, for a usable object, so callers can return any other
// result directly. A handle is only looked up in the set, not dereferenced, so a stale or made-up
// value gives MMSYSERR_INVALHANDLE.
MMRESULT check_object(HMIXEROBJ object, DWORD flags) {
    switch (flags & object_type_mask) {
        case MIXER_OBJECTF_HMIXER: {
            std::lock_guard<std::mutex> guard(handles_lock);
            return handles().count(object) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
        }
        case MIXER_OBJECTF_MIXER:
            return reinterpret_cast<std::uintptr_t>(object) == 0 ? MMSYSERR_NOERROR : MMSYSERR_BADDEVICEID;
        default:
            return MMSYSERR_INVALFLAG;
    }
}

// strncpy leaves the end open when the source fills the space, so the last byte is set by hand:
// "Wave" into 4 bytes becomes "Wav". The size must be at least 1.
void copy_name(char* dst, std::size_t size, const char* src) {
    std::strncpy(dst, src, size - 1);
    dst[size - 1] = '\0';
}

// Describes the wave source or the speakers destination. The whole structure is cleared, including
// the fields the caller used to ask, so callers work out `wave` before the call.
void fill_line(MIXERLINE& line, bool wave) {
    // Saved across the memset so that the caller gets back the structure size it passed in.
    const DWORD cb = line.cbStruct;
    std::memset(&line, 0, sizeof line);
    line.cbStruct = cb;
    line.dwDestination = 0;
    line.dwSource = 0;
    line.dwLineID = wave ? wave_line_id : speakers_line_id;
    line.fdwLine = MIXERLINE_LINEF_ACTIVE | (wave ? MIXERLINE_LINEF_SOURCE : 0);
    line.dwComponentType = wave ? MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT : MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    line.cChannels = 2;
    line.cConnections = wave ? 0 : 1;
    line.cControls = wave ? 1 : 0;
    copy_name(line.szShortName, sizeof line.szShortName, wave ? "Wave" : "Speakers");
    copy_name(line.szName, sizeof line.szName, wave ? "Wave" : "Speakers");
    line.Target.dwType = wave ? MIXERLINE_TARGETTYPE_WAVEOUT : MIXERLINE_TARGETTYPE_UNDEFINED;
    copy_name(line.Target.szPname, sizeof line.Target.szPname, "vemo software mixer");
}

void fill_volume_control(MIXERCONTROL& control) {
    std::memset(&control, 0, sizeof control);
    control.cbStruct = sizeof control;
    control.dwControlID = wave_volume_control_id;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    control.fdwControl = 0;
    copy_name(control.szShortName, sizeof control.szShortName, "Volume");
    copy_name(control.szName, sizeof control.szName, "Wave Volume");
    control.Bounds.dwMinimum = 0;
    control.Bounds.dwMaximum = 65535;
    // Levels 0 to 65535 inclusive make 65536 steps.
    control.Metrics.cSteps = 65536;
}

// Shared by the get and set calls, so both accept the same requests: one or two channels of
// unsigned values. cbDetails may exceed the value's size, as it also serves as the distance
// between channels.
MMRESULT check_details(LPMIXERCONTROLDETAILS d) {
    if (!d || d->cbStruct < sizeof(MIXERCONTROLDETAILS) || !d->paDetails) return MMSYSERR_INVALPARAM;
    if (d->dwControlID != wave_volume_control_id) return MIXERR_INVALCONTROL;
    if (d->cChannels != 1 && d->cChannels != 2) return MMSYSERR_INVALPARAM;
    if (d->cMultipleItems != 0 || d->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

UINT mixerGetNumDevs() { return 1; }

// Only device 0 without a callback can be opened. Since CALLBACK_NULL is required, the callback
// and instance arguments have no effect and are ignored.
MMRESULT mixerOpen(LPHMIXER mixer, UINT id, DWORD_PTR /*callback*/, DWORD_PTR /*instance*/, DWORD flags) {
    if (!mixer) return MMSYSERR_INVALPARAM;
    if ((flags & object_type_mask) != MIXER_OBJECTF_MIXER || (flags & ~object_type_mask) != CALLBACK_NULL) {
        return MMSYSERR_INVALFLAG;
    }
    if (id != 0) return MMSYSERR_BADDEVICEID;
    Mixer_Handle* handle = new Mixer_Handle();
    {
        std::lock_guard<std::mutex> guard(handles_lock);
        handles().insert(handle);
    }
    *mixer = reinterpret_cast<HMIXER>(handle);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer) {
    std::lock_guard<std::mutex> guard(handles_lock);
    // Removing the handle first proves that mixerOpen made it and that it is still open, so delete
    // runs once for each. A second close returns MMSYSERR_INVALHANDLE.
    if (!handles().erase(mixer)) return MMSYSERR_INVALHANDLE;
    delete reinterpret_cast<Mixer_Handle*>(mixer);
    return MMSYSERR_NOERROR;
}

// The query flag decides which input field is read: destination, source, line id or component
// type. Each leads to one of the two lines, which then overwrites the structure.
MMRESULT mixerGetLineInfo(HMIXEROBJ mixer, LPMIXERLINE line, DWORD flags) {
    if (MMRESULT r = check_object(mixer, flags)) return r;
    if (!line || line->cbStruct < sizeof(MIXERLINE)) return MMSYSERR_INVALPARAM;
    switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
        case MIXER_GETLINEINFOF_DESTINATION:
            if (line->dwDestination != 0) return MMSYSERR_INVALPARAM;
            fill_line(*line, false);
            return MMSYSERR_NOERROR;
        case MIXER_GETLINEINFOF_SOURCE:
            // The one source is number 0 under destination 0; other indexes are out of range.
            if (line->dwDestination != 0 || line->dwSource != 0) return MMSYSERR_INVALPARAM;
            fill_line(*line, true);
            return MMSYSERR_NOERROR;
        case MIXER_GETLINEINFOF_LINEID:
            if (line->dwLineID == wave_line_id || line->dwLineID == speakers_line_id) {
                fill_line(*line, line->dwLineID == wave_line_id);
                return MMSYSERR_NOERROR;
            }
            return MIXERR_INVALLINE;
        case MIXER_GETLINEINFOF_COMPONENTTYPE:
            if (line->dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT ||
                line->dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
                fill_line(*line, line->dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT);
                return MMSYSERR_NOERROR;
            }
            return MIXERR_INVALLINE;
        default:
            return MMSYSERR_INVALFLAG;
    }
}

// Reports the volume control to callers that ask for a line's controls, a control id or a control
// type. The output array is checked before the query is known, so it must be valid even for the
// speakers line, where nothing is written to it.
MMRESULT mixerGetLineControls(HMIXEROBJ mixer, LPMIXERLINECONTROLS controls, DWORD flags) {
    if (MMRESULT r = check_object(mixer, flags)) return r;
    if (!controls || controls->cbStruct < sizeof(MIXERLINECONTROLS)) return MMSYSERR_INVALPARAM;
    if (controls->cbmxctrl < sizeof(MIXERCONTROL) || !controls->pamxctrl) return MMSYSERR_INVALPARAM;
    switch (flags & MIXER_GETLINECONTROLSF_QUERYMASK) {
        case MIXER_GETLINECONTROLSF_ALL:
            if (controls->dwLineID == speakers_line_id) {
                controls->cControls = 0;
                return MMSYSERR_NOERROR;
            }
            if (controls->dwLineID != wave_line_id) return MIXERR_INVALLINE;
            // On input cControls is the room in the caller's array, on output the number of
            // entries filled.
            if (controls->cControls < 1) return MMSYSERR_INVALPARAM;
            controls->cControls = 1;
            fill_volume_control(*controls->pamxctrl);
            return MMSYSERR_NOERROR;
        case MIXER_GETLINECONTROLSF_ONEBYID:
            if (controls->dwControlID != wave_volume_control_id) return MIXERR_INVALCONTROL;
            // A search by id does not need the line, so the line that owns the control is reported
            // back.
            controls->dwLineID = wave_line_id;
            fill_volume_control(*controls->pamxctrl);
            return MMSYSERR_NOERROR;
        case MIXER_GETLINECONTROLSF_ONEBYTYPE:
            if (controls->dwLineID != wave_line_id && controls->dwLineID != speakers_line_id) {
                return MIXERR_INVALLINE;
            }
            // The speakers line exists but has no controls, so asking it for a volume gives
            // MIXERR_INVALCONTROL, not MIXERR_INVALLINE.
            if (controls->dwLineID != wave_line_id || controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) {
                return MIXERR_INVALCONTROL;
            }
            fill_volume_control(*controls->pamxctrl);
            return MMSYSERR_NOERROR;
        default:
            return MMSYSERR_INVALFLAG;
    }
}

MMRESULT mixerGetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    if (MMRESULT r = check_object(mixer, flags)) return r;
    if ((flags & 0x0000000F) != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
    if (MMRESULT r = check_details(details)) return r;
    unsigned char* out = static_cast<unsigned char*>(details->paDetails);
    const DWORD value = wave_volume.load();
    for (DWORD c = 0; c < details->cChannels; ++c) {
        // Each channel gets the same level. Entries lie cbDetails bytes apart: with 4, channel 0
        // is written at offset 0 and channel 1 at offset 4.
        reinterpret_cast<MIXERCONTROLDETAILS_UNSIGNED*>(out + c * details->cbDetails)->dwValue = value;
    }
    return MMSYSERR_NOERROR;
}

// Reduces the channels to one level, so balance is not kept: setting 20000 and 40000 stores 40000,
// and mixerGetControlDetails then returns 40000 for both.
MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    if (MMRESULT r = check_object(mixer, flags)) return r;
    if ((flags & 0x0000000F) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
    if (MMRESULT r = check_details(details)) return r;
    const unsigned char* in = static_cast<const unsigned char*>(details->paDetails);
    // The one level there is: the louder of the channels given.
    DWORD value = 0;
    for (DWORD c = 0; c < details->cChannels; ++c) {
        DWORD v = reinterpret_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(in + c * details->cbDetails)->dwValue;
        if (v > value) value = v;
    }
    // Keeps the level within the control's bounds and the gain at or below 1.0: 70000 becomes
    // 65535.
    if (value > 65535) value = 65535;
    wave_volume.store(value);
    // Maps the level linearly to a gain from 0.0 to 1.0, so 40000 gives about 0.61. The cast to
    // float comes first, as integer division would give 0 below full volume.
    audio_mixer().set_master_gain(static_cast<float>(value) / 65535.0f);
    return MMSYSERR_NOERROR;
}

}  // namespace vemo_platform
