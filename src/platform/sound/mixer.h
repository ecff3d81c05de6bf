// The one software mixer behind every DirectSound object (internal to the platform layer).
#pragma once

#include "win32_types.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace snd {

// What the mixer reads of one sound buffer. Every field is guarded by MixerMutex(): the mixer
// runs on the audio thread while the game changes buffers from its own.
struct Voice {
    std::shared_ptr<std::vector<uint8_t>> data; // shared with duplicated buffers
    int channels = 1;                           // 1 or 2
    int bits = 16;                              // 8 (unsigned) or 16 (signed)
    DWORD blockAlign = 2;
    DWORD frames = 0;  // whole frames in data
    uint64_t step = 0; // source frames per output frame, 32.32 fixed point
    uint64_t pos = 0;  // play position in source frames, 32.32 fixed point
    float gainLeft = 1, gainRight = 1;
    bool playing = false;
    bool looping = false;
};

std::mutex& MixerMutex();
// Opens the mixer on first use (device or null sink) and closes it with the last user.
void MixerAcquire();
void MixerRelease();
// Both with MixerMutex() held.
void MixerAddVoice(Voice* v);
void MixerRemoveVoice(Voice* v);
// With MixerMutex() held: in the null sink, advances every voice to the platform clock.
void MixerCatchUpLocked();
// Source frames per output frame for a playback rate in Hz.
uint64_t MixerStepFor(DWORD frequency);
// Mixes `frames` output frames of every playing voice, adding into `out` (stereo, may be NULL to
// only advance). With MixerMutex() held.
void MixerRenderLocked(float* out, uint64_t frames);

} // namespace snd
