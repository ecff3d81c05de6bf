/*
 * Loads WAV data into a table of DirectSound buffers and plays, adjusts and frees them by slot
 * number. InitSound comes first: it makes lpDirectSound and sets SoundEnabled, which the play,
 * stop and query calls test before they touch a buffer. File and memory loads both go through
 * LoadSlotFrom, which reads the header, creates the buffer and copies the samples in. WavBuffers,
 * WavFileNames and WavLoaded are parallel arrays indexed by slot, and a null buffer is a normal
 * state that simply stays silent.
 */
#include "sound/sound_buffers.h"

#include "base/logger.h"
#include "base/missing_files.h"
#include "base/settings.h"
#include "dsound.h"
#include "sound/bgm_stream.h"
#include "sound/wav_chunks.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

IDirectSoundBuffer* WavBuffers[WAV_SLOT_COUNT];
char WavFileNames[WAV_SLOT_COUNT][WAV_NAME_SIZE];
int32_t WavLoaded[WAV_SLOT_COUNT];
int32_t SoundEnabled = 0;
IDirectSound* lpDirectSound = nullptr;

namespace {

// The objects made at process start; the ones used afterwards are made by InitSound and InitMusic.
IDirectSound* StartupSound = nullptr;
IDirectSound* StartupMusic = nullptr;

// DirectSound refuses SetFrequency, SetPan and SetVolume on a buffer created without the matching
// control flag, so all three are needed by the calls below.
constexpr DWORD kSlotBufferFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME; // 0xE0
static_assert(kSlotBufferFlags == 0xE0);

bool InRange(int slot) {
    return slot >= 0 && slot <= WAV_SLOT_LAST;
}

bool IsPlaying(IDirectSoundBuffer* b) {
    DWORD status = 0;
    b->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
}

int ReadFromFile(void* source, uint32_t offset, void* dst, uint32_t bytes) {
    FILE* f = static_cast<FILE*>(source);
    if (std::fseek(f, (long)offset, SEEK_SET) != 0) return 0;
    return std::fread(dst, 1, bytes, f) == bytes ? 1 : 0;
}

// Copies `bytes` of sound data into the slot's whole buffer through `read`.
int FillSlot(int slot, WavReadAt read, void* source, const WavFileInfo& info) {
    IDirectSoundBuffer* b = WavBuffers[slot];
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // Locking the full length from offset 0 normally yields one region; the second is filled as
    // well because Lock may split a range that wraps round the buffer's end.
    if (b->Lock(0, info.dataSize, &p1, &n1, &p2, &n2, 0) != DS_OK) return 0;
    int ok = read(source, info.dataOffset, p1, n1);
    if (ok && p2 && n2) ok = read(source, info.dataOffset + n1, p2, n2);
    // The unlock must happen after a failed read too, or the buffer stays locked; zero lengths say
    // that nothing was written.
    b->Unlock(p1, ok ? n1 : 0, p2, ok ? n2 : 0);
    return ok;
}

int LoadSlotFrom(int slot, WavReadAt read, void* source, uint32_t size, const char* what) {
    WavFileInfo info;
    if (!ReadWavInfo(read, source, size, &info)) {
        Logger::Instance()->Log(LOG_ERROR, "Sound file refused (not a readable WAV file): %s", what);
        return 0;
    }
    CreateWavBuffer(slot, info.dataSize, info.sampleRate, info.bitsPerSample, info.blockAlign,
                    info.channels > 1);
    // CreateWavBuffer returns 1 even when no buffer was made, so the table entry is what shows
    // success.
    if (!WavBuffers[slot]) return 0;
    return FillSlot(slot, read, source, info);
}

void ReleaseObject(IDirectSound*& ds) {
    if (ds) ds->Release();
    ds = nullptr;
}

} // namespace

uint32_t GetVolumePercent(int level) {
    switch (level) {
    case 0:
        // Level 0 is very quiet rather than muted: volume 0 becomes an attenuation of -4000, which
        // is -40 dB.
        return 0;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        // Level 3 gives 20 + 30 = 50, so a volume of 400 becomes 200 and then -2000, or -20 dB.
        return 20 + (uint32_t)level * 10;
    default:
        return 100;
    }
}

uint32_t ScaleVolume(uint32_t volume, int level) {
    return volume * GetVolumePercent(level) / 100;
}

// An object that already exists is kept. The result reflects the effects object alone; a failure
// to make the music one is not reported.
int CreateSoundDevices() {
    if (!StartupSound && DirectSoundCreate(nullptr, &StartupSound, nullptr) != DS_OK) StartupSound = nullptr;
    if (!StartupMusic && DirectSoundCreate(nullptr, &StartupMusic, nullptr) != DS_OK) StartupMusic = nullptr;
    return StartupSound ? 1 : 0;
}

// Returns 1 whatever happens, so SoundEnabled is what tells whether effects work. Music is
// initialised even without an effects device.
int InitSound(HWND window) {
    SoundEnabled = 0;
    if (!lpDirectSound && DirectSoundCreate(nullptr, &lpDirectSound, nullptr) != DS_OK)
        lpDirectSound = nullptr;
    if (lpDirectSound) {
        SoundEnabled = 1;
        // DirectSound wants the cooperative level set before buffers are played, so this precedes
        // the reload.
        lpDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
        for (int i = 0; i < WAV_SLOT_COUNT; i++)
            ReleaseWav(i);
        // Slots already loaded or tried come back here; the others wait for their first play. Slot
        // 0 was released above but is not reloaded.
        for (int i = 1; i < WAV_SLOT_COUNT; i++)
            if (WavFileNames[i][0] && WavLoaded[i] == 1) LoadWavFile(WavFileNames[i], i);
    }
    InitMusic(window);
    return 1;
}

int CreateWavBuffer(int slot, DWORD dataBytes, DWORD sampleRate, WORD bitsPerSample, WORD blockAlign,
                    int stereo) {
    if (!InRange(slot) || !lpDirectSound) return 1;
    WAVEFORMATEX fmt{};
    fmt.wFormatTag = WAVE_FORMAT_PCM;
    fmt.nChannels = stereo ? 2 : 1;
    fmt.nSamplesPerSec = sampleRate;
    fmt.nBlockAlign = blockAlign;
    fmt.wBitsPerSample = bitsPerSample;
    fmt.nAvgBytesPerSec = sampleRate * blockAlign;
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_SIZE_32BIT;
    desc.dwFlags = kSlotBufferFlags;
    desc.dwBufferBytes = dataBytes;
    desc.lpwfxFormat = &fmt;
    // Mend: a slot loaded again lets go of its old buffer; kept, it sounded on with no slot to stop
    // it and was never released.
    if (WavBuffers[slot]) ReleaseWav(slot);
    IDirectSoundBuffer* b = nullptr;
    if (lpDirectSound->CreateSoundBuffer(&desc, &b, nullptr) != DS_OK) b = nullptr;
    WavBuffers[slot] = b;
    return 1;
}

// Returns 1 only when the samples are in the buffer. It neither tests SoundEnabled nor changes
// WavLoaded, so both are left to the caller.
int LoadWavFile(const char* fileName, int slot) {
    if (!InRange(slot) || !fileName) return 0;
    FILE* f = win_fopen(fileName, "rb");
    if (!f) {
        NoteMissingFile("Sound", fileName); // the slot stays silent
        return 0;
    }
    int ok = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        // ftell gives -1 on error, which the first test catches; the upper bound keeps the size
        // within the 32-bit offsets used by the chunk reader.
        if (size > 0 && (unsigned long)size <= 0xFFFFFFFFul)
            ok = LoadSlotFrom(slot, ReadFromFile, f, (uint32_t)size, fileName);
        else
            Logger::Instance()->Log(LOG_ERROR, "Sound file refused (not a readable WAV file): %s", fileName);
    }
    std::fclose(f);
    // A file that passed its header checks but could not be copied leaves a silent buffer.
    if (!ok && WavBuffers[slot]) ReleaseWav(slot);
    return ok;
}

// The samples are copied into the DirectSound buffer, so the image need only live for the call.
// The slot's old sound is dropped first, even if the new image turns out to be unreadable.
int CreateWavFromMemory(int slot, const void* image, DWORD imageBytes) {
    if (!SoundEnabled || !InRange(slot) || !image) return 0;
    ReleaseWav(slot);
    struct Memory {
        const uint8_t* p;
        DWORD n;
    } m{static_cast<const uint8_t*>(image), imageBytes};
    auto read = [](void* source, uint32_t offset, void* dst, uint32_t bytes) -> int {
        const Memory* s = static_cast<const Memory*>(source);
        // The sum is made in 64 bits so it cannot wrap: offset 0xFFFFFFF0 plus 0x20 would be 0x10
        // in 32 bits and pass the test.
        if ((uint64_t)offset + bytes > s->n) return 0;
        std::memcpy(dst, s->p + offset, bytes);
        return 1;
    };
    int ok = LoadSlotFrom(slot, read, &m, imageBytes, "(memory image)");
    if (!ok) ReleaseWav(slot);
    return ok;
}

// The mark is set before the load and survives ReleaseWav, so playing a released slot does not
// load it again; that takes InitSound or an explicit load.
void LoadWavOnDemand(int slot) {
    if (!InRange(slot) || WavLoaded[slot] == 1) return;
    WavLoaded[slot] = 1; // a missing file is tried once
    if (WavFileNames[slot][0]) LoadWavFile(WavFileNames[slot], slot);
}

// Replaces the slot's sound with the given file. WavFileNames is not changed, so InitSound can
// only bring back the listed file, not this one.
int LoadWavIntoSlot(const char* fileName, int slot) {
    if (!SoundEnabled || !InRange(slot)) return 0;
    if (WavBuffers[slot]) {
        WavBuffers[slot]->Stop();
        ReleaseWav(slot);
    }
    if (!LoadWavFile(fileName, slot)) {
        ReleaseWav(slot);
        return 0;
    }
    return 1;
}

namespace {

// The common front of the effect-sound calls: with sound on and the slot valid, the slot's buffer
// (loaded on demand; null when it has none) and the volume scaled by the sound-volume setting.
// Otherwise null, with the call's result in *result (1 sound off, 0 a bad slot).
IDirectSoundBuffer* WavForCall(int slot, DWORD* volume, int* result) {
    *result = 1;
    // The order of the tests sets the result: with the setting or the device off, even a bad slot
    // gives 1. A valid slot without a buffer also gives null with 1, so callers report silence as
    // success.
    if (!SettingsWindow::Applied(SET_SOUND)) return nullptr;
    *volume = ScaleVolume(*volume, SettingsWindow::Applied(SET_SOUND_VOLUME));
    if (!SoundEnabled) return nullptr;
    if (!InRange(slot)) {
        *result = 0;
        return nullptr;
    }
    LoadWavOnDemand(slot);
    return WavBuffers[slot];
}

void StartWav(IDirectSoundBuffer* b, int loop, DWORD volume, DWORD rate) {
    b->SetVolume(VolumeToAttenuation((LONG)volume));
    b->SetFrequency(rate * 10);
    b->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

} // namespace

int PlayWav(int slot, int loop, DWORD volume, DWORD rate) {
    int result;
    IDirectSoundBuffer* b = WavForCall(slot, &volume, &result);
    if (!b) return result;
    // Play does not start a buffer over when it is already playing, so the rewind does.
    if (IsPlaying(b)) b->SetCurrentPosition(0);
    StartWav(b, loop, volume, rate);
    return 1;
}

int PlayWavIfStopped(int slot, int loop, DWORD volume, DWORD rate) {
    int result;
    IDirectSoundBuffer* b = WavForCall(slot, &volume, &result);
    if (!b) return result;
    if (!IsPlaying(b)) StartWav(b, loop, volume, rate);
    // Slot 0 is rewound even if it was already playing, so a repeated call restarts it; other
    // slots play on undisturbed.
    if (slot == 0) b->SetCurrentPosition(0);
    return 1;
}

int SetWavVolume(int slot, DWORD volume) {
    int result;
    IDirectSoundBuffer* b = WavForCall(slot, &volume, &result);
    if (!b) return result;
    // An idle buffer is left alone, since StartWav sets the volume at each start.
    if (IsPlaying(b)) b->SetVolume(VolumeToAttenuation((LONG)volume));
    return 1;
}

int SetWavFrequency(int slot, DWORD rate) {
    if (!SoundEnabled) return 1;
    if (!InRange(slot)) return 0;
    IDirectSoundBuffer* b = WavBuffers[slot];
    if (b && IsPlaying(b)) b->SetFrequency(rate * 10);
    return 1;
}

int SetWavPan(int slot, int pan) {
    if (!SoundEnabled) return 1;
    if (!InRange(slot)) return 0;
    IDirectSoundBuffer* b = WavBuffers[slot];
    // Pan uses the volume mapping: 400 gives 0, the centre; 0 gives -4000, the right channel 40 dB
    // down; 800 gives 4000, the left channel 40 dB down.
    if (b && IsPlaying(b)) b->SetPan(VolumeToAttenuation(pan));
    return 1;
}

// Does not go through WavForCall: neither sound setting is consulted and the volume is used as
// given, so a caller that wants the option level applied scales it beforehand.
int PlayWavPan(int slot, int loop, DWORD volume, DWORD rate, int pan) {
    if (!SoundEnabled) return 1;
    if (!InRange(slot)) return 0;
    LoadWavOnDemand(slot);
    IDirectSoundBuffer* b = WavBuffers[slot];
    if (!b) return 1;
    if (IsPlaying(b)) b->SetCurrentPosition(0);
    b->SetVolume(VolumeToAttenuation((LONG)volume));
    b->SetPan(VolumeToAttenuation(pan));
    b->SetFrequency(rate * 10);
    b->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    return 1;
}

int IsWavPlaying(int slot) {
    if (!SoundEnabled || !InRange(slot) || !WavBuffers[slot]) return 0;
    return IsPlaying(WavBuffers[slot]) ? 1 : 0;
}

int IsWavSlotPlaying(int slot) {
    // Mend: the callers pass their own slot numbers; the table is never indexed outside itself.
    return IsWavPlaying(slot);
}

// The result is a byte offset into the buffer, not a time; 0 also stands for a stopped or empty
// slot.
DWORD GetWavPosition(int slot) {
    if (!SoundEnabled || !InRange(slot) || !WavBuffers[slot]) return 0;
    IDirectSoundBuffer* b = WavBuffers[slot];
    if (!IsPlaying(b)) return 0;
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    return play;
}

// Locks the single byte under slot 0's play cursor and returns its raw value. 0 also stands for
// sound off, no buffer or a failed lock.
int GetVoiceSample() {
    IDirectSoundBuffer* b = WavBuffers[0];
    if (!SoundEnabled || !b) return 0;
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    if (b->Lock(play, 1, &p1, &n1, &p2, &n2, 0) != DS_OK) return 0;
    int sample = n1 ? *static_cast<uint8_t*>(p1) : 0;
    b->Unlock(p1, 0, p2, 0); // nothing was written
    return sample;
}

int StopWav(int slot) {
    if (!SoundEnabled) return 0;
    // Mend: a slot outside the table is not read (the stop went past the table).
    if (InRange(slot) && WavBuffers[slot] && IsPlaying(WavBuffers[slot])) WavBuffers[slot]->Stop();
    return 1;
}

int StopAllWavs() {
    if (!SoundEnabled) return 0;
    for (int i = 0; i < WAV_SLOT_COUNT; i++)
        if (WavBuffers[i] && IsPlaying(WavBuffers[i])) WavBuffers[i]->Stop();
    return 1;
}

// Leaves WavFileNames and WavLoaded alone; InitSound relies on this when it releases every slot
// and then reloads from them.
int ReleaseWav(int slot) {
    if (!InRange(slot) || !WavBuffers[slot]) return 0; // Mend: nor is it released past the table
    WavBuffers[slot]->Release();
    WavBuffers[slot] = nullptr;
    return 1;
}

int StopAllWavsReleaseSlotZero() {
    StopAllWavs();
    return ReleaseWav(0);
}

int LoopSlotZeroIfStopped() {
    return PlayWavIfStopped(0, 1, 400, 2205);
}

int PlayWavOnceIfStopped(int slot) {
    return PlayWavIfStopped(slot, 0, 400, 2205);
}

int StopSlotZero() {
    return StopWav(0);
}

int StopAllOrRestartSlotZero(int mode) {
    if (mode == 0) return StopAllWavs();
    // Mode 2 loops; every other non-zero mode plays once.
    return PlayWav(0, mode == 2 ? 1 : 0, 400, 2205);
}

void ReleaseSound() {
    // The buffers go before lpDirectSound, because releasing the device invalidates its buffers
    // and the table would be left with dead pointers.
    for (int i = 0; i < WAV_SLOT_COUNT; i++) {
        if (!WavBuffers[i]) continue;
        WavBuffers[i]->SetVolume(VolumeToAttenuation(0));
        ReleaseWav(i);
    }
    ReleaseObject(lpDirectSound);
    SoundEnabled = 0;
    ReleaseMusic();
    ReleaseObject(StartupSound);
    ReleaseObject(StartupMusic);
}

int CloseSound() {
    ReleaseSound();
    return 1;
}
