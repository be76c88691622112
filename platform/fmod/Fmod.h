// FMOD 3: the FSOUND functions the engine uses, with FMOD's names, types and
// constants, playing through the platform's software mixer.
//
// FSOUND_Sample_Load decodes the whole file into memory: Ogg Vorbis, WAV (PCM
// or float), MP3 and tracker modules (MOD, S3M, XM, IT and the others libxmp
// reads). A channel keeps the volume, pause and loop mode last set on it
// across plays, so they may be set before FSOUND_PlaySound starts a sample.
#pragma once

namespace vemo_platform {

struct FSOUND_SAMPLE;

// Channel and sample index values.
constexpr int FSOUND_FREE = -1;
constexpr int FSOUND_UNMANAGED = -2;
constexpr int FSOUND_ALL = -3;

// Modes (sample and loop flags).
constexpr unsigned int FSOUND_LOOP_OFF = 0x00000001;
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x00000002;
constexpr unsigned int FSOUND_LOOP_BIDI = 0x00000004;
constexpr unsigned int FSOUND_8BITS = 0x00000008;
constexpr unsigned int FSOUND_16BITS = 0x00000010;
constexpr unsigned int FSOUND_MONO = 0x00000020;
constexpr unsigned int FSOUND_STEREO = 0x00000040;
constexpr unsigned int FSOUND_UNSIGNED = 0x00000080;
constexpr unsigned int FSOUND_SIGNED = 0x00000100;
constexpr unsigned int FSOUND_2D = 0x00002000;
constexpr unsigned int FSOUND_LOADMEMORY = 0x00008000;
constexpr unsigned int FSOUND_LOADRAW = 0x00010000;
constexpr unsigned int FSOUND_FORCEMONO = 0x00040000;
constexpr unsigned int FSOUND_NORMAL = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO;

// FSOUND_GetError values.
constexpr int FMOD_ERR_NONE = 0;
constexpr int FMOD_ERR_BUSY = 1;
constexpr int FMOD_ERR_UNINITIALIZED = 2;
constexpr int FMOD_ERR_INIT = 3;
constexpr int FMOD_ERR_ALLOCATED = 4;
constexpr int FMOD_ERR_PLAY = 5;
constexpr int FMOD_ERR_OUTPUT_FORMAT = 6;
constexpr int FMOD_ERR_FILE_NOTFOUND = 9;
constexpr int FMOD_ERR_FILE_FORMAT = 10;
constexpr int FMOD_ERR_FILE_BAD = 11;
constexpr int FMOD_ERR_MEMORY = 12;
constexpr int FMOD_ERR_INVALID_PARAM = 14;
constexpr int FMOD_ERR_CHANNEL_ALLOC = 17;

// Opens the output; mixrate is the rate FMOD would mix at (the shared mixer
// runs at 44100 Hz), maxsoftwarechannels the number of channels (1..1024).
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
// Stops every channel, frees every managed sample and closes the output.
void FSOUND_Close();
int FSOUND_GetError();
int FSOUND_GetMaxChannels();

// index: a slot of the managed sample list (a sample already there is freed),
// FSOUND_FREE for the first free slot, FSOUND_UNMANAGED for none. With
// FSOUND_LOADMEMORY, name_or_data is the file's image, offset and length in bytes.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name_or_data, unsigned int inputmode, int offset,
                                  int length);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
FSOUND_SAMPLE* FSOUND_Sample_Get(int index);
// Length in samples per channel, and the decoded format.
unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample);
signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan, int* priority);
unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample);

// Plays from the start on the channel (FSOUND_FREE: the first idle one);
// returns the channel, or -1.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
signed char FSOUND_StopSound(int channel);
signed char FSOUND_SetVolume(int channel, int volume);
int FSOUND_GetVolume(int channel);
signed char FSOUND_SetPaused(int channel, signed char paused);
signed char FSOUND_GetPaused(int channel);
signed char FSOUND_SetLoopMode(int channel, unsigned int loopmode);
signed char FSOUND_IsPlaying(int channel);
FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel);
// Play position in samples of the channel's sample.
unsigned int FSOUND_GetCurrentPosition(int channel);

}  // namespace vemo_platform
