// DirectSound's rules. The tests that listen to what plays pull the mixer
// under our Linux DirectSound: Linux only. The rest run against the real
// DirectSound on Windows too.
#include "Platform.h"

#include <cstring>

#include "platform/AudioFixture.h"
#include "platform/AudioProbe.h"
#include "support/PlatformHooks.h"

using namespace vemo_platform;
using namespace audio_probe;

namespace {

// The three CTRL bits are what let SetVolume, SetPan and SetFrequency work on a buffer from
// make(). One made with DSBCAPS_STATIC alone answers all three with DSERR_CONTROLUNAVAIL, as
// RefusesWhatDirectSoundRefuses checks.
constexpr DWORD engine_flags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                               DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

// DirectSoundCreate as the engine finds it on Windows: in dsound.dll, loaded
// for as long as the test runs (the tests do not link the DLL themselves).
class Dsound_Dll {
public:
#if defined(_WIN32)
    Dsound_Dll() : lib_(LoadLibraryA("dsound.dll")) {}
    ~Dsound_Dll() {
        if (lib_) FreeLibrary(lib_);
    }
    HRESULT create(LPCGUID device, IDirectSound** ds, IUnknown* outer) const {
        // The cast goes through void (*)() because a direct cast from FARPROC to an unrelated
        // function type draws a warning from some compilers. A missing DLL or export gives a null
        // f, which becomes E_FAIL, so SetUp's assertion fails instead of a null call crashing.
        const auto f = lib_ ? reinterpret_cast<LPDIRECTSOUNDCREATE>(
                                  reinterpret_cast<void (*)()>(GetProcAddress(lib_, "DirectSoundCreate")))
                            : nullptr;
        return f ? f(device, ds, outer) : E_FAIL;
    }

private:
    HMODULE lib_;
#else
    HRESULT create(LPCGUID device, IDirectSound** ds, IUnknown* outer) const {
        return DirectSoundCreate(device, ds, outer);
    }
#endif
};

// Nests the DirectSound object inside the manual audio set up by the base class: created after it,
// released before it. dsound_ is a member, so on Windows the DLL is unloaded only when the fixture
// is destroyed, after TearDown has released ds_.
class DSound_Test : public Manual_Audio {
protected:
    void SetUp() override {
        Manual_Audio::SetUp();
        ASSERT_EQ(dsound_.create(nullptr, &ds_, nullptr), DS_OK);
    }
    void TearDown() override {
        // googletest runs TearDown even when an assertion in SetUp failed, so ds_ can still be
        // null here.
        if (ds_) ds_->Release();
        Manual_Audio::TearDown();
    }

    // A buffer holding the samples, made and filled the way the engine does it.
    IDirectSoundBuffer* make(const std::vector<std::int16_t>& samples, int channels, DWORD rate,
                             DWORD flags = engine_flags) {
        // The derived fields must agree with each other: mono at 44100 Hz gives a block of 2 bytes
        // and 88200 bytes a second.
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = static_cast<WORD>(channels);
        f.nSamplesPerSec = rate;
        f.wBitsPerSample = 16;
        f.nBlockAlign = static_cast<WORD>(channels * 2);
        f.nAvgBytesPerSec = rate * f.nBlockAlign;
        DSBUFFERDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = flags;
        d.dwBufferBytes = static_cast<DWORD>(samples.size() * 2);
        d.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        // ASSERT macros need a function returning void, so a failed creation is recorded by the
        // EXPECT above and handed to the caller as null.
        if (!b) return nullptr;
        void* p = nullptr;
        DWORD n = 0;
        // Locking the whole buffer from offset 0 cannot wrap, so no second region is asked for.
        EXPECT_EQ(b->Lock(0, d.dwBufferBytes, &p, &n, nullptr, nullptr, 0), DS_OK);
        EXPECT_EQ(n, d.dwBufferBytes);
        std::memcpy(p, samples.data(), n);
        EXPECT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
        return b;
    }

    static DWORD status(IDirectSoundBuffer* b) {
        // Starts at a value no test expects, so a GetStatus that wrote nothing could not pass for
        // a stopped buffer's 0.
        DWORD s = 0xFFFF;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }

    Dsound_Dll dsound_;
    IDirectSound* ds_ = nullptr;
};

}  // namespace

#if VEMO_PLATFORM_HOOKS
TEST_F(DSound_Test, OneShotPlaysOnceAndStops) {
    auto tone = sine(441, 44100, 4410, 10000);
    IDirectSoundBuffer* b = make(tone, 1, 44100);
    EXPECT_EQ(status(b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
    auto out = pull(5000);
    // The output is interleaved stereo, so 2 * f is the left sample of frame f. At the mixer's own
    // rate and full volume the samples must come through unchanged, then give way to silence from
    // frame 4410 on.
    for (int f = 0; f < 4410; ++f) ASSERT_EQ(out[2 * f], tone[f]);
    for (int f = 4410; f < 5000; ++f) ASSERT_EQ(out[2 * f], 0);
    EXPECT_EQ(status(b), 0u);
    b->Release();
}

TEST_F(DSound_Test, LoopingRepeatsAndStopRewindsWithSetCurrentPosition) {
    auto period = sine(441, 44100, 100, 10000);
    IDirectSoundBuffer* b = make(period, 1, 44100);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    auto left = channel(pull(550), 0);
    for (int i = 0; i < 550; ++i) ASSERT_EQ(left[i], period[i % 100]);
    DWORD play = 0, write = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // 550 frames are five and a half rounds of the 100-frame loop, which leaves the cursor at
    // frame 50. Positions count bytes, and a mono 16-bit frame has two.
    EXPECT_EQ(play, 50u * 2);
    ASSERT_EQ(b->Stop(), DS_OK);
    ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
    EXPECT_EQ(status(b), 0u);
    // Output right after Stop may still hold the mixer's ramp, so those frames are thrown away
    // before silence is measured.
    pull(Mixer::ramp_frames);
    auto silent = channel(pull(200), 0);
    EXPECT_EQ(peak(silent), 0);
    // Playing again starts from the top.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(channel(pull(1), 0)[0], period[0]);
    b->Release();
}

TEST_F(DSound_Test, DuplicatesShareDataAndPlayTogether) {
    IDirectSoundBuffer* a = make(std::vector<std::int16_t>(1000, 1000), 1, 44100);
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(a, &b), DS_OK);
    ASSERT_NE(b, nullptr);
    // Writing through the original shows in the duplicate.
    void* p = nullptr;
    // Two bytes are exactly the first mono sample. Only that one becomes 3000; the rest stay 1000,
    // which tells the two buffers' positions apart in the sum below.
    DWORD n = 0;
    ASSERT_EQ(a->Lock(0, 2, &p, &n, nullptr, nullptr, 0), DS_OK);
    *static_cast<std::int16_t*>(p) = 3000;
    ASSERT_EQ(a->Unlock(p, n, nullptr, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(pull(1)[0], 3000);
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(pull(1)[0], 1000 + 3000);  // the duplicate's second frame and the original's first
    EXPECT_EQ(status(a), DSBSTATUS_PLAYING);
    EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
    a->Release();
    // A duplicate outlives its original.
    EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
    b->Release();
}

// The gain is 10^(value / 2000), so -2000 gives 0.1. A positive pan lowers the left side, a
// negative one the right, and -10000 or a full pan counts as silence. Volume and pan combine: -600
// with pan 10000 leaves the left silent and the right near 10024 of 20000.
TEST_F(DSound_Test, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    struct Case { LONG volume; LONG pan; double left; double right; };
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-605, 0, std::pow(10.0, -605 / 2000.0), std::pow(10.0, -605 / 2000.0)},
        {-2000, 0, 0.1, 0.1},
        {0, 600, std::pow(10.0, -600 / 2000.0), 1.0},
        {0, -1500, 1.0, std::pow(10.0, -1500 / 2000.0)},
        {-600, 10000, 0.0, std::pow(10.0, -600 / 2000.0)},
        {-10000, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        IDirectSoundBuffer* b = make(sine(1000, 44100, 4410, 20000), 1, 44100);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        // No case uses 1, so a getter that leaves its argument alone fails the comparison.
        LONG v = 1, p = 1;
        b->GetVolume(&v);
        b->GetPan(&p);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(p, c.pan);
        b->Play(0, 0, 0);
        auto out = pull(4410);
        EXPECT_NEAR(tone_amplitude(channel(out, 0), 1000, 44100), 20000 * c.left, 25) << c.volume << " " << c.pan;
        EXPECT_NEAR(tone_amplitude(channel(out, 1), 1000, 44100), 20000 * c.right, 25) << c.volume << " " << c.pan;
        b->Release();
    }
}

TEST_F(DSound_Test, FrequencyResamples) {
    IDirectSoundBuffer* b = make(sine(500, 22050, 22050, 10000, 2), 2, 22050);
    DWORD hz = 0;
    b->GetFrequency(&hz);
    EXPECT_EQ(hz, 22050u);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // A sine crosses zero twice a period, so one second of 500 Hz gives about 1000 crossings.
    // Looping keeps the buffer sounding through the second pull, where it is read at double speed.
    EXPECT_NEAR(zero_crossings(channel(pull(44100), 1)), 1000, 3);
    ASSERT_EQ(b->SetFrequency(44100), DS_OK);  // twice as fast: an octave up
    EXPECT_NEAR(zero_crossings(channel(pull(44100), 1)), 2000, 5);
    b->Release();
}
#endif

// Wine's DirectSound lets some of these through (the lines kept to Linux);
// 8-bit samples are refused by our Linux layer alone.
TEST_F(DSound_Test, RefusesWhatDirectSoundRefuses) {
    // 100 mono samples make a 200-byte buffer, the size that the offsets and lengths below are set
    // against.
    auto s = std::vector<std::int16_t>(100, 0);
    IDirectSoundBuffer* plain = make(s, 1, 44100, DSBCAPS_STATIC);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    plain->Release();

    IDirectSoundBuffer* b = make(s, 1, 44100);
    // Volume runs from -10000 to 0 and pan from -10000 to 10000; each value here is one step
    // outside.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
#if VEMO_PLATFORM_HOOKS
    // 202 is a whole number of frames, so it is refused for lying past the end and not for its
    // alignment.
    EXPECT_EQ(b->SetCurrentPosition(202), DSERR_INVALIDPARAM);
#endif
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    EXPECT_EQ(b->Lock(0, 201, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // A region past the end goes on from the start.
    ASSERT_EQ(b->Lock(150, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    // Bytes 150 to 199 form the first region, and the other 50 of the 100 come from the buffer's
    // start through p2.
    EXPECT_EQ(n1, 50u);
    EXPECT_EQ(n2, 50u);
#if VEMO_PLATFORM_HOOKS
    // While one lock is held, another is refused, even for bytes the first does not cover.
    EXPECT_EQ(b->Lock(0, 2, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
#endif
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    b->Release();

    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 44100, 44100, 1, 8, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), engine_flags, 100, 0, &f, GUID_NULL};
    // Starts non-null, and is never dereferenced, so the check below proves that a refused
    // creation clears the pointer.
    IDirectSoundBuffer* none = reinterpret_cast<IDirectSoundBuffer*>(1);
#if VEMO_PLATFORM_HOOKS
    EXPECT_EQ(ds_->CreateSoundBuffer(&d, &none, nullptr), DSERR_BADFORMAT);
    EXPECT_EQ(none, nullptr);
    // A supported format again, with frames of 4 bytes, so that the size is what gets refused: 102
    // leaves 2 bytes over.
    f = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
    d.dwBufferBytes = 102;  // not whole frames
    EXPECT_EQ(ds_->CreateSoundBuffer(&d, &none, nullptr), DSERR_INVALIDPARAM);
#endif
    d.lpwfxFormat = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&d, &none, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds_->DuplicateSoundBuffer(nullptr, &none), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds_->SetCooperativeLevel(reinterpret_cast<HWND>(1), DSSCL_NORMAL), DS_OK);
#if VEMO_PLATFORM_HOOKS
    EXPECT_EQ(ds_->SetCooperativeLevel(reinterpret_cast<HWND>(1), 9), DSERR_INVALIDPARAM);
    IDirectSound* other = nullptr;
    // A non-null outer object asks for COM aggregation. ds_ serves merely as a pointer that is not
    // null.
    EXPECT_EQ(dsound_.create(nullptr, &other, reinterpret_cast<IUnknown*>(ds_)), DSERR_NOAGGREGATION);
#endif
}

TEST(DSound_Constants, EngineBufferFlagsAreTheDocumentedBits) {
    // The low bits 0x02, 0x08, 0x20, 0x40 and 0x80 add up to 0xEA, and DSBCAPS_GLOBALFOCUS adds
    // 0x8000.
    EXPECT_EQ(engine_flags, 0x80EAu);
    EXPECT_EQ(DSBSTATUS_PLAYING, 1u);
    EXPECT_EQ(DSBPLAY_LOOPING, 1u);
    EXPECT_EQ(DSSCL_NORMAL, 1u);
    // HRESULT is signed and failure codes have the top bit set, so the cast is needed to compare
    // with an unsigned literal.
    EXPECT_EQ(static_cast<std::uint32_t>(DSERR_CONTROLUNAVAIL), 0x8878001Eu);
}

TEST(DSound_Library, DirectSoundCreateIsFoundInDsoundDll) {
    HMODULE lib = LoadLibrary("dsound.dll");
    ASSERT_NE(lib, nullptr);
    auto create = reinterpret_cast<LPDIRECTSOUNDCREATE>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "DirectSoundCreate")));
#if defined(_WIN32)
    // The real one: it makes a working DirectSound.
    ASSERT_NE(create, nullptr);
    IDirectSound* ds = nullptr;
    ASSERT_EQ(create(nullptr, &ds, nullptr), DS_OK);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->SetCooperativeLevel(GetDesktopWindow(), DSSCL_NORMAL), DS_OK);
    // The object's code lives in the DLL, so it has to be released before FreeLibrary.
    ds->Release();
#else
    // Outside Windows the lookup must give the very function that the test program links.
    EXPECT_EQ(create, &DirectSoundCreate);
#endif
    FreeLibrary(lib);
}
