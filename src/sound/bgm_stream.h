// Streamed background music: a track plays from a looping buffer of 1.2 seconds that a 50 ms
// multimedia timer refills, on the timer's own thread, from the track's RIFF WAVE file. Every
// track loops.
#pragma once

#include "win32_types.h"

#include <atomic>
#include <cstdint>

// 1 while the music DirectSound object exists; every music call does nothing while it is 0. The
// refill may clear it (a file that can no longer be read), so it is shared with the timer thread.
extern std::atomic<int32_t> MusicAvailable;

// OpenStreamFile results.
constexpr int STREAM_OK = 0;
constexpr int STREAM_ERR_OPEN = -100;
constexpr int STREAM_ERR_NOT_PCM = -101;
constexpr int STREAM_ERR_BUFFER = -102;
constexpr int STREAM_ERR_NO_DATA = -103;

// StopStream flag: close the file and release the buffer (else rewind and refill).
constexpr DWORD STREAM_STOP_CLOSE = 1;

constexpr UINT BGM_REFILL_PERIOD_MS = 50;

int InitMusic(HWND window);
// Closes the open track and opens another (not yet playing); 1, or 0 when it cannot be opened.
int OpenBgm(const char* fileName);
// Starts the open track from the beginning, with its refill timer.
void PlayBgm();
// Stops the playing track and rewinds it.
void StopBgm();
// Scales the volume (0..400) by the music options and sets it on the playing track.
void SetBgmVolume(int volume);

int OpenStreamFile(const char* fileName);
HRESULT FillStreamBuffer();
HRESULT ResetStream();
HRESULT StopStream(DWORD flags);
// One refill; the multimedia timer calls it every 50 ms.
void CALLBACK LSTimeRunFuncForDSound(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
// Shutdown of the music: stops and closes the track and releases the music object.
void ReleaseMusic();
