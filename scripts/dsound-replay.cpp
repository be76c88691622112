// A plain DirectSound program, nothing of vemo in it: how long a one-second
// sound plays, first and when played again after Stop and
// SetCurrentPosition(0) (what a game's stop() and play() do). Built with
// mingw-w64 by scripts/test-windows.sh and run under Wine, it tells whether a
// short replay is the engine's doing or the DirectSound it runs on.
//   dsound-replay.exe       one line per case: the milliseconds each play lasted
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const DWORD rate = 22050;

double now_ms() {
    static LARGE_INTEGER frequency{};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool playing(IDirectSoundBuffer* buffer) {
    DWORD status = 0;
    return SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

// Milliseconds from Play until the buffer says it stopped (at most 3 s).
double play_and_time(IDirectSoundBuffer* buffer) {
    if (FAILED(buffer->Play(0, 0, 0))) return -1.0;
    const double start = now_ms();
    while (playing(buffer) && now_ms() - start < 3000.0) Sleep(2);
    return now_ms() - start;
}

IDirectSoundBuffer* make_buffer(IDirectSound* ds, DWORD flags) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = rate * 2;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = rate * 2;  // one second
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (SUCCEEDED(buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0))) {
        short* s = static_cast<short*>(p1);
        for (DWORD i = 0; i < n1 / 2; ++i) s[i] = static_cast<short>(8000 * std::sin(i * 0.1254));
        buffer->Unlock(p1, n1, p2, n2);
    }
    return buffer;
}

}  // namespace

int main() {
    IDirectSound* ds = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &ds, nullptr))) {
        std::puts("dsound-replay: no DirectSound");
        return 1;
    }
    ds->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY);
    const DWORD engine_flags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                               DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
    struct Case {
        const char* name;
        DWORD flags;
        bool duplicate;
    } cases[] = {{"plain buffer", DSBCAPS_GLOBALFOCUS, false},
                 {"the engine's flags", engine_flags, false},
                 {"the engine's flags, a duplicate", engine_flags, true}};
    int status = 0;
    for (const Case& c : cases) {
        IDirectSoundBuffer* original = make_buffer(ds, c.flags);
        if (!original) {
            std::printf("%s: CreateSoundBuffer failed\n", c.name);
            status = 1;
            continue;
        }
        IDirectSoundBuffer* buffer = original;
        if (c.duplicate && FAILED(ds->DuplicateSoundBuffer(original, &buffer))) {
            std::printf("%s: DuplicateSoundBuffer failed\n", c.name);
            original->Release();
            status = 1;
            continue;
        }
        const double first = play_and_time(buffer);
        // Played again after a whole play: Stop, SetCurrentPosition(0), Play.
        buffer->Stop();
        buffer->SetCurrentPosition(0);
        const double again = play_and_time(buffer);
        // Stopped part way, then played again from the start.
        buffer->Play(0, 0, 0);
        Sleep(300);
        buffer->Stop();
        buffer->SetCurrentPosition(0);
        const double restarted = play_and_time(buffer);
        std::printf("%s: first play %.0f ms, again after the end %.0f ms, again after a stop at 300 ms %.0f ms\n",
                    c.name, first, again, restarted);
        if (buffer != original) buffer->Release();
        original->Release();
    }
    ds->Release();
    return status;
}
