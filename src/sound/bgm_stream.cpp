#include "sound/bgm_stream.h"

#include "base/missing_files.h"
#include "base/settings.h"
#include "dsound.h"
#include "sound/riff_wave.h"
#include "sound/sound_buffers.h"
#include "win32.h"

#include <cstring>

std::atomic<int32_t> MusicAvailable{0};

namespace {

constexpr DWORD kStreamBufferFlags =
    DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
static_assert(kStreamBufferFlags == 0x100E0);

// The music stream. The refill on the timer thread and the main thread share it; `guard` (taken
// with an atomic exchange) keeps two refills from overlapping and a stop from changing the stream
// under a running refill. The main thread changes the buffer, the file and lastWrite only while
// no timer runs or while it holds the guard; stopRequested is set while a refill may be running,
// so it is atomic too.
struct MusicStream {
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* buffer = nullptr;
    HWND window = nullptr;
    std::atomic<int32_t> guard{0};
    int32_t timerRunning = 0;
    int32_t playing = 0;
    int32_t fileOpen = 0;
    UINT timerId = 0;
    HMMIO file = nullptr;
    WAVEFORMATEX* format = nullptr;
    MMCKINFO riff{};
    MMCKINFO data{};
    DWORD bufferBytes = 0;
    DWORD lastWrite = 0;
    std::atomic<int32_t> stopRequested{0};
};

MusicStream Music;

BYTE SilenceByte() {
    return Music.format && Music.format->wBitsPerSample == 8 ? 128 : 0;
}

// Fills dst from the current read position; at the end of the data reading starts again at its
// beginning.
// Mend: what cannot be read (a damaged or empty data chunk) is filled with silence; seeking back
// to an empty data chunk again and again held the timer thread for ever.
void ReadLooping(BYTE* dst, DWORD bytes) {
    DWORD done = 0;
    while (done < bytes) {
        UINT got = 0;
        int err = RiffReadData(Music.file, bytes - done, dst + done, &Music.data, &got);
        done += got;
        if (done >= bytes) break;
        if (err != RIFF_OK) break;
        if (Music.data.cksize == 0) {
            if (RiffSeekData(Music.file, &Music.data, &Music.riff) != RIFF_OK || Music.data.cksize == 0)
                break;
        }
    }
    if (done < bytes) std::memset(dst + done, SilenceByte(), bytes - done);
}

// Writes one locked region: the track's next bytes, or silence once a stop was asked for.
void FillRegion(void* p, DWORD n) {
    if (!p || !n) return;
    if (Music.stopRequested.load() == 0)
        ReadLooping(static_cast<BYTE*>(p), n);
    else
        std::memset(p, SilenceByte(), n);
}

void ReleaseBuffer() {
    if (Music.buffer) Music.buffer->Release();
    Music.buffer = nullptr;
}

} // namespace

int InitMusic(HWND window) {
    ReleaseMusic();
    Music.window = window;
    Music.guard.store(0);
    Music.stopRequested.store(0);
    Music.timerRunning = Music.playing = Music.fileOpen = 0;
    Music.timerId = 0;
    Music.bufferBytes = Music.lastWrite = 0;
    MusicAvailable.store(0);
    if (DirectSoundCreate(nullptr, &Music.ds, nullptr) != DS_OK) {
        Music.ds = nullptr;
        return 0;
    }
    if (Music.ds->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) {
        Music.ds->Release();
        Music.ds = nullptr;
        return 0;
    }
    MusicAvailable.store(1);
    return 1;
}

int OpenStreamFile(const char* fileName) {
    const int opened = RiffOpenWave(fileName, &Music.file, &Music.format, &Music.riff);
    if (opened == RIFF_ERR_CANNOTOPEN) NoteMissingFile("Sound", fileName); // the music stays silent
    if (opened != RIFF_OK) return STREAM_ERR_OPEN;
    if (Music.format->wFormatTag != WAVE_FORMAT_PCM) {
        RiffCloseRead(&Music.file, &Music.format);
        return STREAM_ERR_NOT_PCM;
    }
    if (RiffSeekData(Music.file, &Music.data, &Music.riff) != RIFF_OK) {
        RiffCloseRead(&Music.file, &Music.format);
        return STREAM_ERR_NO_DATA;
    }
    // 1.2 seconds of sound.
    const uint64_t bytes = (uint64_t)Music.format->nAvgBytesPerSec * 120 / 100;
    Music.bufferBytes = bytes > DSBSIZE_MAX ? 0 : (DWORD)bytes;
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_SIZE_32BIT;
    desc.dwFlags = kStreamBufferFlags;
    desc.dwBufferBytes = Music.bufferBytes;
    desc.lpwfxFormat = Music.format;
    if (!Music.ds || Music.ds->CreateSoundBuffer(&desc, &Music.buffer, nullptr) != DS_OK) {
        Music.buffer = nullptr;
        RiffCloseRead(&Music.file, &Music.format);
        return STREAM_ERR_BUFFER;
    }
    FillStreamBuffer();
    Music.stopRequested.store(0);
    Music.buffer->SetVolume(0);
    Music.buffer->SetPan(0);
    Music.buffer->SetFrequency(Music.format->nSamplesPerSec);
    return STREAM_OK;
}

HRESULT FillStreamBuffer() {
    if (!Music.buffer || !Music.file) return DSERR_INVALIDCALL;
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = Music.buffer->Lock(0, Music.bufferBytes, &p1, &n1, &p2, &n2, 0);
    if (hr != DS_OK) return hr;
    if (p1 && n1) ReadLooping(static_cast<BYTE*>(p1), n1);
    if (p2 && n2) ReadLooping(static_cast<BYTE*>(p2), n2);
    Music.buffer->Unlock(p1, n1, p2, n2);
    Music.lastWrite = 0;
    return DS_OK;
}

HRESULT ResetStream() {
    if (!Music.file) return DSERR_INVALIDCALL;
    RiffSeekData(Music.file, &Music.data, &Music.riff);
    HRESULT hr = FillStreamBuffer();
    Music.stopRequested.store(0);
    return hr;
}

HRESULT StopStream(DWORD flags) {
    Music.stopRequested.store(1);
    if (Music.timerRunning) {
        timeKillEvent(Music.timerId);
        timeEndPeriod(BGM_REFILL_PERIOD_MS);
        // The stop keeps the guard: no refill may touch the stream until PlayBgm releases it.
        while (Music.guard.exchange(1) != 0)
            Sleep(100);
        Music.timerRunning = 0;
    }
    if (Music.playing) {
        Music.playing = 0;
        if (Music.buffer) Music.buffer->Stop();
    }
    if (!(flags & STREAM_STOP_CLOSE)) return ResetStream();
    if (Music.fileOpen) {
        RiffCloseRead(&Music.file, &Music.format);
        ReleaseBuffer();
        Music.fileOpen = 0;
    }
    return DS_OK;
}

int OpenBgm(const char* fileName) {
    if (!MusicAvailable.load()) return 1;
    if (Music.fileOpen) StopStream(STREAM_STOP_CLOSE);
    if (OpenStreamFile(fileName) != STREAM_OK) return 0;
    Music.fileOpen = 1;
    return 1;
}

void PlayBgm() {
    if (!MusicAvailable.load()) return;
    if (Music.playing) StopStream(0);
    if (Music.fileOpen && Music.buffer) {
        Music.buffer->SetCurrentPosition(0);
        if (SettingsWindow::Applied(SET_MUSIC)) Music.buffer->Play(0, 0, DSBPLAY_LOOPING);
        if (timeBeginPeriod(BGM_REFILL_PERIOD_MS) == TIMERR_NOERROR) {
            Music.guard.store(0);
            Music.timerId = timeSetEvent(BGM_REFILL_PERIOD_MS, 10, LSTimeRunFuncForDSound, 0, TIME_PERIODIC);
            Music.playing = 1;
            Music.timerRunning = Music.timerId != 0 ? 1 : 0;
            return;
        }
        Music.buffer->Stop();
    }
    Music.timerRunning = 0;
    Music.playing = 0;
}

void StopBgm() {
    if (MusicAvailable.load() && Music.playing) StopStream(0);
}

void SetBgmVolume(int volume) {
    DWORD v = SettingsWindow::Applied(SET_MUSIC)
                  ? ScaleVolume((uint32_t)volume, SettingsWindow::Applied(SET_MUSIC_VOLUME))
                  : 0;
    if (MusicAvailable.load() && Music.playing && Music.buffer)
        Music.buffer->SetVolume(VolumeToAttenuation((LONG)v));
}

void CALLBACK LSTimeRunFuncForDSound(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (Music.guard.exchange(1) != 0) return; // a refill or a stop is running
    IDirectSoundBuffer* b = Music.buffer;
    if (!b) {
        Music.guard.store(0);
        return;
    }
    bool restored = false;
    DWORD status = 0;
    b->GetStatus(&status);
    if (status & DSBSTATUS_BUFFERLOST) {
        if (b->Restore() != DS_OK) {
            Music.guard.store(0);
            return;
        }
        Music.lastWrite = 0;
        restored = true;
    }
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    if (play != Music.lastWrite || restored) {
        const DWORD played =
            play >= Music.lastWrite ? play - Music.lastWrite : Music.bufferBytes - Music.lastWrite + play;
        const DWORD fill = restored ? Music.bufferBytes / 3 : played;
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (b->Lock(Music.lastWrite, fill, &p1, &n1, &p2, &n2, 0) != DS_OK) {
            OutputDebugStringA("LSTimeRunFuncForDSound() could not lock DirectSoundBuffer\n");
            Music.guard.store(0);
            return;
        }
        FillRegion(p1, n1);
        FillRegion(p2, n2);
        b->Unlock(p1, n1, p2, n2);
        Music.lastWrite += fill;
        if (Music.lastWrite >= Music.bufferBytes) Music.lastWrite -= Music.bufferBytes;
        if (restored) b->Play(0, 0, DSBPLAY_LOOPING);
    }
    Music.guard.store(0);
}

void ReleaseMusic() {
    if (Music.fileOpen || Music.timerRunning) StopStream(STREAM_STOP_CLOSE | 2);
    if (Music.timerRunning) {
        timeKillEvent(Music.timerId);
        Music.timerRunning = 0;
    }
    if (Music.buffer) Music.buffer->Stop();
    ReleaseBuffer();
    if (Music.file) RiffCloseRead(&Music.file, &Music.format);
    if (Music.ds) Music.ds->Release();
    Music.ds = nullptr;
    Music.playing = Music.fileOpen = 0;
    MusicAvailable.store(0);
}
