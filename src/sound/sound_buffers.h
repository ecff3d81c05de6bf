// Sound-effect slots: every effect plays from one of 2,500 numbered DirectSound buffers, each
// holding the whole PCM data of one WAV file. Volumes are on a 0..400 scale (400 = 0 dB,
// 0 = -40 dB) and rates in units of 10 Hz (2205 plays at 22,050 Hz).
#pragma once

#include "win32_types.h"

#include <cstdint>

struct IDirectSound;
struct IDirectSoundBuffer;

constexpr int WAV_SLOT_COUNT = 2500; // slots 0..2499
constexpr int WAV_SLOT_LAST = WAV_SLOT_COUNT - 1;
constexpr int WAV_NAME_SIZE = 64;

extern IDirectSoundBuffer* WavBuffers[WAV_SLOT_COUNT];
// The file each slot loads from (slot 0 has none: it is loaded only explicitly).
extern char WavFileNames[WAV_SLOT_COUNT][WAV_NAME_SIZE];
// 1 when the slot was loaded or must not be loaded on demand; 0 loads it at its first play.
extern int32_t WavLoaded[WAV_SLOT_COUNT];
// 1 while the effects DirectSound object exists; every effect call does nothing while it is 0.
extern int32_t SoundEnabled;
extern IDirectSound* lpDirectSound;

// Percent of a volume kept at an option level: 0 -> 0, 1..7 -> 30..90, any other -> 100.
uint32_t GetVolumePercent(int level);
// v x percent / 100, truncating.
uint32_t ScaleVolume(uint32_t volume, int level);
// A 0..400 volume as DirectSound attenuation in hundredths of a decibel.
inline LONG VolumeToAttenuation(LONG volume) {
    return volume * 10 - 4000;
}

int CreateSoundDevices();
int InitSound(HWND window);
int LoadWavFile(const char* fileName, int slot);
int CreateWavBuffer(int slot, DWORD dataBytes, DWORD sampleRate, WORD bitsPerSample, WORD blockAlign,
                    int stereo);
// Builds a slot from a whole WAV file image in memory (the same checks as LoadWavFile).
int CreateWavFromMemory(int slot, const void* image, DWORD imageBytes);
void LoadWavOnDemand(int slot);
int LoadWavIntoSlot(const char* fileName, int slot);
int PlayWav(int slot, int loop, DWORD volume, DWORD rate);
int PlayWavIfStopped(int slot, int loop, DWORD volume, DWORD rate);
int SetWavVolume(int slot, DWORD volume);
int SetWavFrequency(int slot, DWORD rate);
int SetWavPan(int slot, int pan);
int PlayWavPan(int slot, int loop, DWORD volume, DWORD rate, int pan);
int IsWavPlaying(int slot);
int IsWavSlotPlaying(int slot);
DWORD GetWavPosition(int slot);
int GetVoiceSample();
int StopWav(int slot);
int StopAllWavs();
int ReleaseWav(int slot);
// Small helpers of the voice slot (slot 0) and of one-shot effects, at full volume (400) and
// 22,050 Hz: stop every slot and release slot 0; start slot 0 looping when stopped; start a slot
// once when stopped; stop slot 0; stop every slot (mode 0) or restart slot 0 once (1) or looping (2).
int StopAllWavsReleaseSlotZero();
int LoopSlotZeroIfStopped();
int PlayWavOnceIfStopped(int slot);
int StopSlotZero();
int StopAllOrRestartSlotZero(int mode);
void ReleaseSound();
int CloseSound();
