// DirectSound: the subset the engine uses, with DirectSound's names, types,
// constants and behaviour, playing through the platform's software mixer.
// Only secondary buffers of 16-bit PCM (mono or stereo, any rate) are made.
#pragma once

#include "win32/WinTypes.h"

namespace vemo_platform {

// Plain 16-byte aggregate laid out as in Windows, so two values match only if all four members
// match.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using LPCGUID = const GUID*;
constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
// Equal to GUID_NULL, so a zero-filled DSBUFFERDESC already names the default algorithm.
constexpr GUID DS3DALG_DEFAULT = GUID_NULL;

// Declared early because LPUNKNOWN is needed before the full definition further down.
struct IUnknown;
using LPUNKNOWN = IUnknown*;

// For PCM, nBlockAlign is nChannels * wBitsPerSample / 8 and nAvgBytesPerSec is nSamplesPerSec *
// nBlockAlign: 16-bit stereo at 44100 Hz gives 4 and 176400. cbSize counts extra bytes after the
// structure, which plain PCM does not have.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;
constexpr WORD WAVE_FORMAT_PCM = 1;

// As in DirectSound, the caller sets dwSize to the size of this structure and dwBufferBytes counts
// bytes, not frames.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

// Results.
constexpr HRESULT DS_OK = 0;
// The cast turns the unsigned literal into a negative HRESULT; failure is told by the sign, so
// compare with zero or a named code.
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
// In DirectSound the CTRL flags must be asked for at creation; using a control that was not
// requested yields DSERR_CONTROLUNAVAIL.
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_CTRLFX = 0x00000200;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;
constexpr DWORD DSBCAPS_LOCDEFER = 0x00040000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

// Status values are bits to be tested with a mask, as a looping buffer reports PLAYING and LOOPING
// together.
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

constexpr DWORD DSSCL_NORMAL = 0x00000001;
constexpr DWORD DSSCL_PRIORITY = 0x00000002;
constexpr DWORD DSSCL_EXCLUSIVE = 0x00000003;
constexpr DWORD DSSCL_WRITEPRIMARY = 0x00000004;

// Volume is attenuation in hundredths of a decibel: 0 is full level, -600 is 6 dB down and -10000
// is 100 dB down.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
// Zero lies below DSBFREQUENCY_MIN, so it cannot be mistaken for a real rate; it stands for the
// rate of the buffer's own format.
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// The reference-counted base of the objects below.
struct IUnknown {
    // There is no QueryInterface here, so the table of virtual functions differs from that of a
    // real COM object.
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected so that callers cannot delete through an interface pointer and have to use
    // Release.
    virtual ~IUnknown() = default;
};

struct IDirectSoundBuffer : IUnknown {
    // Both cursors are byte offsets into the buffer.
    virtual HRESULT GetCurrentPosition(DWORD* play_cursor, DWORD* write_cursor) = 0;
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size_allocated, DWORD* size_written) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // A range that runs past the end comes back in two parts: in a 1000-byte buffer, offset 900
    // and 200 bytes give 100 bytes at 900 and 100 at 0. Without a wrap the second part is empty.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, DWORD* bytes1, LPVOID* ptr2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD new_position) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    // Takes the pointers Lock gave, with the byte counts really written to each part.
    virtual HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) = 0;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

struct IDirectSound : IUnknown {
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
    // In DirectSound the duplicate shares the original's sample memory, so writing to one changes
    // what both play.
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};
using LPDIRECTSOUND = IDirectSound*;

// Creates the DirectSound object of the default device (device must be null or
// GUID_NULL). Opens the audio output; the object's last Release closes it.
HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* direct_sound, LPUNKNOWN outer);
using LPDIRECTSOUNDCREATE = HRESULT (*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

// Linear gain of a volume in hundredths of a decibel, and of the two sides for a pan.
float dsound_volume_gain(LONG volume);
// Both gains are outputs. In DirectSound, pan only attenuates the side it moves away from.
void dsound_pan_gains(LONG pan, float& left, float& right);

}  // namespace vemo_platform
