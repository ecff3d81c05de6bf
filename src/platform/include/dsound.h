// Sound buffers of the Windows stand-in, played by our own mixer on SDL2 audio (or by a null sink
// that follows the platform clock where no audio device exists).
#pragma once

#include "win32_types.h"
#include "mmsystem.h"

// --- Results ---
#define DS_OK ((HRESULT)0)
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NOINTERFACE E_NOINTERFACE
#define DSERR_GENERIC E_FAIL
#define DSERR_NOAGGREGATION ((HRESULT)0x80040110)
#define DSERR_ALLOCATED ((HRESULT)0x8878000A)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001E)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032)
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046)
#define DSERR_BADFORMAT ((HRESULT)0x88780064)
#define DSERR_NODRIVER ((HRESULT)0x88780078)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082)
#define DSERR_BUFFERLOST ((HRESULT)0x88780096)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AA)

// --- Cooperative levels ---
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// --- Buffer capabilities ---
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_CTRLFX 0x00000200
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000
#define DSBCAPS_LOCDEFER 0x00040000

#define DSBPLAY_LOOPING 0x00000001
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002 // never reported: our buffers live in ordinary memory
#define DSBSTATUS_LOOPING 0x00000004
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 200000
#define DSBPAN_LEFT -10000
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000
#define DSBVOLUME_MIN -10000
#define DSBVOLUME_MAX 0
#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF

typedef const GUID* LPCGUID;

// The game fills every field by name and passes a size of 36 (the record's size where pointers are
// 32-bit); both that and sizeof(DSBUFFERDESC) are accepted, as is the older 20-byte form without
// the 3D algorithm.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};
typedef DSBUFFERDESC* LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;
#define DSBUFFERDESC_SIZE_32BIT 36
#define DSBUFFERDESC1_SIZE_32BIT 20
static_assert(sizeof(void*) != 4 || sizeof(DSBUFFERDESC) == DSBUFFERDESC_SIZE_32BIT);

struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};
typedef DSBCAPS* LPDSBCAPS;
static_assert(sizeof(DSBCAPS) == 20);

struct IDirectSound;
typedef IDirectSound* LPDIRECTSOUND;

struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
    // The play cursor follows the mixer; the write cursor is a little ahead of it while playing.
    virtual HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) = 0;
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) = 0;
    virtual HRESULT GetVolume(LPLONG volume) = 0;
    virtual HRESULT GetPan(LPLONG pan) = 0;
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    virtual HRESULT Initialize(LPDIRECTSOUND ds, LPCDSBUFFERDESC desc) = 0;
    // Gives one region, or two when [offset, offset + bytes) wraps past the end of the buffer.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD n1, LPVOID* p2, LPDWORD n2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN..DSBVOLUME_MAX; others are refused and the old kept.
    virtual HRESULT SetVolume(LONG volume) = 0;
    // DSBPAN_LEFT..DSBPAN_RIGHT: the opposite channel is attenuated by |pan| hundredths of a dB.
    virtual HRESULT SetPan(LONG pan) = 0;
    // Playback rate in Hz, DSBFREQUENCY_MIN..DSBFREQUENCY_MAX, or DSBFREQUENCY_ORIGINAL.
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(LPVOID p1, DWORD n1, LPVOID p2, DWORD n2) = 0;
    virtual HRESULT Restore() = 0;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound : IUnknown {
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
    // The copy shares the original's sound data and has its own position, volume, pan and rate.
    virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* copy) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT Compact() = 0;
    virtual HRESULT GetSpeakerConfig(LPDWORD config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
    virtual HRESULT Initialize(LPCGUID device) = 0;
};

inline constexpr GUID IID_IDirectSound = {
    0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr GUID IID_IDirectSoundBuffer = {
    0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

// Every object opens the one shared mixer; the device GUID is ignored (there is one output).
HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* ds, LPUNKNOWN outer);

// --- Layer services for tests and headless runs ---
namespace plat {
// The mixer's output: 44100 frames per second, two channels (left, right), float samples.
constexpr int SOUND_MIX_RATE = 44100;
// Makes DirectSound objects created from now on use the null sink even where an audio device
// exists (tests), or lets them try the device again. The null sink is also used with
// SDL_AUDIODRIVER=dummy and when no device opens.
void SoundForceNullSink(bool force);
// True while the open mixer plays into the null sink (no mixer open: the sink it would use).
bool SoundIsNullSink();
// Makes DirectSoundCreate fail with DSERR_NODRIVER, as on a machine without sound (tests).
void SoundSetDeviceAvailable(bool available);
// Null sink: first catches the mixer up with the platform clock, then mixes `ms` milliseconds
// of every playing buffer into `out` (interleaved left/right, clamped to [-1, 1]) and advances
// their positions. Writes at most `capacityFrames` frames; returns the frames mixed (0 when no
// mixer is open). `out` may be NULL to only advance.
int SoundMixFor(DWORD ms, float* out, int capacityFrames);
} // namespace plat
