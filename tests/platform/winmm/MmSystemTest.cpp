// The winmm mixer of our Linux layer: one device with one "Wave" line, whose
// volume scales what our DirectSound mixes. The real winmm has whatever the
// system's sound devices offer, and the tests listen by pulling our mixer:
// Linux only.
#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS

#include "winmm/MmSystem.h"

#include <cmath>
#include <cstring>

#include "dsound/DSound.h"
#include "platform/AudioFixture.h"
#include "platform/AudioProbe.h"

using namespace vemo_platform;

namespace {

// The master volume the way the engine reads and writes it: device 0, its
// wave-output line, that line's volume control, one uniform channel.
bool wave_volume(DWORD* get, const DWORD* set) {
    HMIXER mixer = nullptr;
    // The early return needs no mixerClose, since nothing was opened.
    if (mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR) return false;
    // The open handle doubles as the HMIXEROBJ, and MIXER_OBJECTF_HMIXER in the later calls says
    // that it is a handle and not a device number.
    HMIXEROBJ obj = reinterpret_cast<HMIXEROBJ>(mixer);
    MIXERLINE line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    // The search reads dwComponentType and fills in the rest, including the dwLineID used below. A
    // failure is only noted in ok, which skips the later calls but still lets the handle be
    // closed.
    bool ok = mixerGetLineInfo(obj, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR;
    MIXERCONTROL control{};
    MIXERLINECONTROLS controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    ok = ok && mixerGetLineControls(obj, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
                   MMSYSERR_NOERROR;
    MIXERCONTROLDETAILS_UNSIGNED value{set ? *set : 0};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    if (set) {
        ok = ok && mixerSetControlDetails(obj, &details, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
                       MMSYSERR_NOERROR;
    } else {
        // After a failed lookup this call is skipped and value is still 0, so *get means something
        // only when the function returns true.
        ok = ok && mixerGetControlDetails(obj, &details, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) ==
                       MMSYSERR_NOERROR;
        *get = value.dwValue;
    }
    // mixerClose stands first so that it runs even when ok is already false.
    return mixerClose(mixer) == MMSYSERR_NOERROR && ok;
}

using MmSystem_Test = Manual_Audio;

}  // namespace

TEST_F(MmSystem_Test, WaveVolumeScalesTheWholeOutput) {
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // Mono 16-bit PCM takes 2 bytes per sample, so 44100 * 2 = 88200 bytes per second. The
    // buffer's 20000 bytes hold 10000 samples.
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 20000, 0, &f, GUID_NULL};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    void* p = nullptr;
    DWORD n = 0;
    b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    // n counts bytes, hence n / 2 samples. A constant signal in a looping buffer makes the
    // expected output independent of the play position.
    for (DWORD i = 0; i < n / 2; ++i) static_cast<std::int16_t*>(p)[i] = 20000;
    b->Unlock(p, n, nullptr, 0);
    b->Play(0, 0, DSBPLAY_LOOPING);

    // 65535 is full volume and the scale is linear: 32767 gives 20000 * 32767 / 65535, about
    // 9999.85, and 6553 about 1999.85. The tolerance of 1 accepts the integer on either side.
    for (DWORD level : {65535u, 32767u, 6553u, 0u}) {
        ASSERT_TRUE(wave_volume(nullptr, &level));
        // 1 is not among the levels, so the comparison cannot pass, even at level 0, unless a
        // value was stored.
        DWORD read = 1;
        ASSERT_TRUE(wave_volume(&read, nullptr));
        EXPECT_EQ(read, level);
        pull(256);  // the change ramps in over one pull
        auto out = pull(16);
        EXPECT_NEAR(out[0], 20000.0 * level / 65535.0, 1.0) << level;
        EXPECT_NEAR(out[1], 20000.0 * level / 65535.0, 1.0) << level;
    }
    // The level outlasts the handle that set it, as the read through a second handle shows, so the
    // final 0 must not be left behind for later sounds.
    const DWORD full = 65535;
    wave_volume(nullptr, &full);
    b->Release();
    ds->Release();
}

TEST(MmSystem, RefusesOtherDevicesLinesAndControls) {
    HMIXER m = nullptr;
    EXPECT_EQ(mixerOpen(&m, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(mixerOpen(&m, 0, 0, 0, 0), MMSYSERR_NOERROR);
    HMIXEROBJ obj = reinterpret_cast<HMIXEROBJ>(m);
    MIXERLINE line{};
    line.cbStruct = sizeof line;
    // The wave-output type is SRC_FIRST + 8, so this names a different source, for which the mixer
    // has no line.
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_FIRST + 3;
    EXPECT_EQ(mixerGetLineInfo(obj, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE), MIXERR_INVALLINE);
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    // The line type is right by now, so only the handle is wrong: an address that mixerOpen never
    // returned.
    EXPECT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(&line), &line,
                               MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_INVALHANDLE);
    ASSERT_EQ(mixerGetLineInfo(obj, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    EXPECT_STREQ(line.szName, "Wave");
    EXPECT_EQ(line.Target.dwType, MIXERLINE_TARGETTYPE_WAVEOUT);
    MIXERCONTROL control{};
    MIXERLINECONTROLS controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME + 1;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    EXPECT_EQ(mixerGetLineControls(obj, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE),
              MIXERR_INVALCONTROL);
    EXPECT_EQ(MIXERCONTROL_CONTROLTYPE_VOLUME, 0x50030001u);
    EXPECT_EQ(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0x1008u);
    EXPECT_EQ(mixerClose(m), MMSYSERR_NOERROR);
    // m keeps its old value after the close, and a closed handle must be refused.
    EXPECT_EQ(mixerClose(m), MMSYSERR_INVALHANDLE);
}

#endif  // !_WIN32
