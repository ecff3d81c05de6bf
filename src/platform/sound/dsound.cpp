// DirectSound objects and sound buffers over the shared software mixer.
#include "com_object.h"
#include "dsound.h"

#include "sound/mixer.h"
#include "win32_file.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// DirectSoundCreate hands out a DirectSoundObject, which keeps the mixer acquired and creates or
// duplicates SoundBuffers. Each SoundBuffer embeds one voice that is registered with the mixer,
// and its methods steer playback by changing that voice under the mixer lock. Sample data reaches
// the voice indirectly: Lock hands out a staging copy and Unlock copies it into the live data. A
// buffer holds a reference on its DirectSoundObject, so the mixer outlasts the voices.
constexpr DWORD kSpeakerStereo = 4;

// Read only by DirectSoundCreate, so clearing it leaves existing objects working.
std::atomic<bool> g_deviceAvailable{true};

// Converts hundredths of a decibel to an amplitude factor: 0 gives 1.0, -600 about 0.5, -2000
// gives 0.1. The result is tiny at -10000 but not zero.
float GainOf(LONG hundredthsDb) {
    return (float)std::pow(10.0, hundredthsDb / 2000.0);
}

class DirectSoundObject;

// Flags, size and format are fixed at construction. Sample data may be shared with duplicates,
// while position, gains and lock state belong to each buffer. The mixer is given the address of
// v_, so it must be removed there before the buffer goes away.
class SoundBuffer final : public plat::ComObject<IDirectSoundBuffer> {
  public:
    SoundBuffer(DirectSoundObject* owner, DWORD flags, DWORD bytes, const WAVEFORMATEX& fmt,
                std::shared_ptr<std::vector<uint8_t>> data);
    ~SoundBuffer() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerQuery(riid, IID_IDirectSoundBuffer, ppv);
    }

    HRESULT GetCaps(LPDSBCAPS caps) override {
        if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
        caps->dwFlags = flags_ | DSBCAPS_LOCSOFTWARE;
        caps->dwBufferBytes = bytes_;
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }

    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        // The position is fixed point with whole frames in the upper 32 bits. At 22050 Hz with
        // 4-byte frames, frame 1000 gives play offset 4000; the lead is 220 frames, so the write
        // offset is 4880, less the buffer length if it wraps.
        DWORD frame = (DWORD)(v_.pos >> 32);
        DWORD p = frame * v_.blockAlign;
        DWORD w = p;
        if (v_.playing) {
            // The mixer has taken about 10 ms beyond the play cursor.
            DWORD lead = frequency_ / 100;
            // A buffer shorter than the lead would wrap past its own play cursor.
            // CreateSoundBuffer guarantees at least one frame, so neither this subtraction nor the
            // modulo meets zero.
            if (lead >= v_.frames) lead = v_.frames - 1;
            w = ((frame + lead) % v_.frames) * v_.blockAlign;
        }
        if (play) *play = p;
        if (write) *write = w;
        return DS_OK;
    }

    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size, LPDWORD written) override {
        // A null format asks only for the size needed.
        if (!format) {
            if (!written) return DSERR_INVALIDPARAM;
            *written = sizeof(WAVEFORMATEX);
            return DS_OK;
        }
        DWORD n = size < sizeof(WAVEFORMATEX) ? size : (DWORD)sizeof(WAVEFORMATEX);
        std::memcpy(format, &fmt_, n);
        if (written) *written = n;
        return DS_OK;
    }

    HRESULT GetVolume(LPLONG volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        // Volume, pan and frequency are each available only if the matching flag was given at
        // creation; duplicates inherit the flags.
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        *volume = volume_;
        return DS_OK;
    }
    HRESULT GetPan(LPLONG pan) override {
        if (!pan) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        *pan = pan_;
        return DS_OK;
    }
    HRESULT GetFrequency(LPDWORD frequency) override {
        if (!frequency) return DSERR_INVALIDPARAM;
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        *frequency = frequency_;
        return DS_OK;
    }

    HRESULT GetStatus(LPDWORD status) override {
        if (!status) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        *status = v_.playing ? (DSBSTATUS_PLAYING | (v_.looping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }

    HRESULT Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }

    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* p1, LPDWORD n1, LPVOID* p2, LPDWORD n2,
                 DWORD flags) override {
        // Outputs are cleared before any check, so a failed Lock leaves null pointers and zero
        // sizes.
        if (p1) *p1 = nullptr;
        if (n1) *n1 = 0;
        if (p2) *p2 = nullptr;
        if (n2) *n2 = 0;
        if (!p1 || !n1) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        // The caller's offset is replaced by the write cursor, computed as in GetCurrentPosition;
        // on a stopped buffer that is the play position.
        if (flags & DSBLOCK_FROMWRITECURSOR) {
            DWORD frame = (DWORD)(v_.pos >> 32);
            DWORD lead = v_.playing ? frequency_ / 100 : 0;
            if (lead >= v_.frames) lead = v_.frames - 1;
            offset = ((frame + lead) % v_.frames) * v_.blockAlign;
        }
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = bytes_;
        if (offset >= bytes_ || bytes == 0 || bytes > bytes_) return DSERR_INVALIDPARAM;
        // This has to come before staging_ is resized and the lock fields are overwritten, since
        // the commit reads both.
        if (locked_) CommitLocked(lockFirst_, lockSecond_); // an earlier lock never unlocked: keep its writes
        // A region running past the end wraps to the start: in a 1000-byte buffer, 300 bytes at
        // offset 800 give 200 and then 100. If the caller passes no p2, only the first 200 are
        // locked.
        DWORD first = bytes_ - offset < bytes ? bytes_ - offset : bytes;
        DWORD second = p2 ? bytes - first : 0;
        try {
            staging_.resize((size_t)first + second);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        // The staging copy starts out with the live bytes, so whatever the caller leaves untouched
        // is written back with the contents it had at Lock.
        const uint8_t* live = v_.data->data();
        std::memcpy(staging_.data(), live + offset, first);
        if (second) std::memcpy(staging_.data() + first, live, second);
        locked_ = true;
        lockOffset_ = offset;
        lockFirst_ = first;
        lockSecond_ = second;
        *p1 = staging_.data();
        *n1 = first;
        if (p2) *p2 = second ? staging_.data() + first : nullptr;
        if (n2) *n2 = second;
        return DS_OK;
    }

    HRESULT Unlock(LPVOID p1, DWORD n1, LPVOID p2, DWORD n2) override {
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        if (!locked_) return DSERR_INVALIDCALL;
        // The sizes say how much was written and may be smaller than what was locked. After a
        // mismatch the lock stays in force, so a correct Unlock can still follow.
        bool ok = p1 == staging_.data() && n1 <= lockFirst_ &&
                  (n2 == 0 || (p2 == staging_.data() + lockFirst_ && n2 <= lockSecond_));
        if (!ok) {
            OutputDebugStringA("sound: Unlock with regions that were not locked\n");
            return DSERR_INVALIDPARAM;
        }
        CommitLocked(n1, n2);
        return DS_OK;
    }

    HRESULT Play(DWORD reserved, DWORD, DWORD flags) override {
        if (reserved != 0) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        // The position is left alone, so Play resumes after Stop, and on a sounding buffer it only
        // updates looping.
        v_.playing = true;
        v_.looping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override {
        if (position >= bytes_) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        // Rounds down to a whole frame: with 4-byte frames, 4003 becomes frame 1000. If the buffer
        // ends in a partial frame, a position inside it goes to 0: 10 bytes hold 2 frames, and
        // position 9 would be frame 2.
        DWORD frame = position / v_.blockAlign;
        v_.pos = frame < v_.frames ? (uint64_t)frame << 32 : 0;
        return DS_OK;
    }

    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }

    HRESULT SetVolume(LONG volume) override {
        if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        volume_ = volume;
        UpdateGainsLocked();
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override {
        if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        pan_ = pan;
        UpdateGainsLocked();
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override {
        if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        // Resolved before the range check, which would refuse this special value.
        if (frequency == DSBFREQUENCY_ORIGINAL) frequency = fmt_.nSamplesPerSec;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        // Kept beside the step because the write cursor's lead is computed from it.
        frequency_ = frequency;
        v_.step = snd::MixerStepFor(frequency);
        return DS_OK;
    }

    HRESULT Stop() override {
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerCatchUpLocked();
        v_.playing = false;
        return DS_OK;
    }

    // Samples live in ordinary memory that cannot be lost, so there is nothing to restore.
    HRESULT Restore() override { return DS_OK; }

    // For DuplicateSoundBuffer.
    SoundBuffer* Duplicate(DirectSoundObject* owner) {
        // The lock is held throughout so the source's settings cannot change halfway. The copy
        // shares the sample data, so a write through either buffer reaches both, but it does not
        // take over the source's position, playing state or pending lock.
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        SoundBuffer* copy = new (std::nothrow) SoundBuffer(owner, flags_, bytes_, fmt_, v_.data);
        if (!copy) return nullptr;
        copy->volume_ = volume_;
        copy->pan_ = pan_;
        copy->frequency_ = frequency_;
        // The constructor derived the step from the format's own rate, so the source's current one
        // has to replace it.
        copy->v_.step = v_.step;
        copy->UpdateGainsLocked();
        snd::MixerAddVoice(&copy->v_);
        return copy;
    }
    // With the mixer lock held, after construction.
    void RegisterLocked() { snd::MixerAddVoice(&v_); }

  private:
    // Pan only weakens the opposite side. Volume -600 with pan 1000 gives about 0.50 on the right
    // and 0.50 * 0.32 = 0.16 on the left.
    void UpdateGainsLocked() {
        float g = GainOf(volume_);
        v_.gainLeft = g * (pan_ > 0 ? GainOf(-pan_) : 1.0f);
        v_.gainRight = g * (pan_ < 0 ? GainOf(pan_) : 1.0f);
    }

    // Copies what the caller wrote: n1 bytes of the first region, n2 of the second.
    void CommitLocked(DWORD n1, DWORD n2) {
        // The second region always lands at the start of the buffer, because it exists only when
        // the first ran to the end. Its source begins at lockFirst_, not n1, even when the caller
        // wrote less of the first region.
        uint8_t* live = v_.data->data();
        std::memcpy(live + lockOffset_, staging_.data(), n1);
        if (n2) std::memcpy(live, staging_.data() + lockFirst_, n2);
        locked_ = false;
        // Sounds are locked once, whole, before they play: their copy is given back. A playing
        // (streamed) buffer keeps it for the next refill.
        if (!v_.playing) std::vector<uint8_t>().swap(staging_);
    }

    DirectSoundObject* owner_;
    const DWORD flags_;
    const DWORD bytes_;
    const WAVEFORMATEX fmt_;
    // Guarded by the mixer lock from here on.
    LONG volume_ = 0;
    LONG pan_ = 0;
    DWORD frequency_;
    snd::Voice v_;
    std::vector<uint8_t> staging_; // what Lock hands out; copied into the live data by Unlock
    bool locked_ = false;
    DWORD lockOffset_ = 0, lockFirst_ = 0, lockSecond_ = 0;
};

// Its lifetime brackets one acquire and one release of the mixer.
class DirectSoundObject final : public plat::ComObject<IDirectSound> {
  public:
    DirectSoundObject() { snd::MixerAcquire(); }
    ~DirectSoundObject() override { snd::MixerRelease(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        return AnswerQuery(riid, IID_IDirectSound, ppv);
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) override {
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer) return DSERR_NOAGGREGATION;
        if (!desc) return DSERR_INVALIDPARAM;
        // Several layouts of the description are accepted, the 32-bit sizes among them. No field
        // after lpwfxFormat is read, so the shorter ones suffice.
        if (desc->dwSize != DSBUFFERDESC_SIZE_32BIT && desc->dwSize != DSBUFFERDESC1_SIZE_32BIT &&
            desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != offsetof(DSBUFFERDESC, guid3DAlgorithm))
            return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            OutputDebugStringA("sound: primary buffers are not offered; the mixer owns the output\n");
            return DSERR_UNSUPPORTED;
        }
        const WAVEFORMATEX* f = desc->lpwfxFormat;
        if (!f || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        // The block size must agree with the other fields, for example 2 channels * 16 bits / 8 =
        // 4, because frame counts and byte offsets are derived from it.
        if (f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels < 1 || f->nChannels > 2 ||
            (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) ||
            f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 || f->nSamplesPerSec < DSBFREQUENCY_MIN ||
            f->nSamplesPerSec > DSBFREQUENCY_MAX)
            return DSERR_BADFORMAT;
        if (desc->dwBufferBytes < f->nBlockAlign) return DSERR_INVALIDPARAM;
        WAVEFORMATEX fmt = *f;
        // The derived fields are rebuilt rather than taken from the caller: 22050 Hz with 4-byte
        // frames gives 88200 bytes per second.
        fmt.cbSize = 0;
        fmt.nAvgBytesPerSec = fmt.nSamplesPerSec * fmt.nBlockAlign;
        std::shared_ptr<std::vector<uint8_t>> data;
        // 8-bit PCM is unsigned around 128, while 16-bit is signed around 0.
        try {
            // A new buffer holds silence.
            data = std::make_shared<std::vector<uint8_t>>(desc->dwBufferBytes,
                                                          fmt.wBitsPerSample == 8 ? 128 : 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        SoundBuffer* b =
            new (std::nothrow) SoundBuffer(this, desc->dwFlags, desc->dwBufferBytes, fmt, std::move(data));
        if (!b) return DSERR_OUTOFMEMORY;
        {
            // The voice is registered only once it is fully set up, since the mixer can use it
            // from then on.
            std::lock_guard<std::mutex> lk(snd::MixerMutex());
            b->RegisterLocked();
        }
        *buffer = b;
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* copy) override {
        if (!copy) return DSERR_INVALIDPARAM;
        *copy = nullptr;
        // The cast gives null both for a null pointer and for a buffer of another implementation,
        // whose internals could not be shared.
        SoundBuffer* src = dynamic_cast<SoundBuffer*>(original);
        if (!src) return DSERR_INVALIDPARAM;
        SoundBuffer* b = src->Duplicate(this);
        if (!b) return DSERR_OUTOFMEMORY;
        *copy = b;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        level_ = level;
        return DS_OK;
    }
    HRESULT Compact() override { return DS_OK; }
    HRESULT GetSpeakerConfig(LPDWORD config) override {
        if (!config) return DSERR_INVALIDPARAM;
        *config = kSpeakerStereo;
        return DS_OK;
    }
    // Accepted without effect: GetSpeakerConfig goes on reporting stereo.
    HRESULT SetSpeakerConfig(DWORD) override { return DS_OK; }
    HRESULT Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }

  private:
    std::atomic<DWORD> level_{0};
};

SoundBuffer::SoundBuffer(DirectSoundObject* owner, DWORD flags, DWORD bytes, const WAVEFORMATEX& fmt,
                         std::shared_ptr<std::vector<uint8_t>> data)
    : owner_(owner), flags_(flags), bytes_(bytes), fmt_(fmt), frequency_(fmt.nSamplesPerSec) {
    // A buffer keeps its DirectSound object (and so the mixer) alive until it is released.
    owner_->AddRef();
    v_.data = std::move(data);
    v_.channels = fmt.nChannels;
    v_.bits = fmt.wBitsPerSample;
    v_.blockAlign = fmt.nBlockAlign;
    v_.frames = bytes / fmt.nBlockAlign;
    v_.step = snd::MixerStepFor(frequency_);
    // No lock is needed here, because the voice is not yet registered and no other thread can see
    // it.
    UpdateGainsLocked();
}

SoundBuffer::~SoundBuffer() {
    {
        // The voice leaves the mixer before its members are destroyed. The lock ends before the
        // owner is released, as that may be the last reference and run MixerRelease, which must
        // not happen under this lock.
        std::lock_guard<std::mutex> lk(snd::MixerMutex());
        snd::MixerRemoveVoice(&v_);
    }
    owner_->Release();
}

} // namespace

HRESULT DirectSoundCreate(LPCGUID, LPDIRECTSOUND* ds, LPUNKNOWN outer) {
    if (!ds) return DSERR_INVALIDPARAM;
    *ds = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (!g_deviceAvailable.load()) return DSERR_NODRIVER;
    DirectSoundObject* obj = new (std::nothrow) DirectSoundObject;
    if (!obj) return DSERR_OUTOFMEMORY;
    *ds = obj;
    return DS_OK;
}

namespace plat {
void SoundSetDeviceAvailable(bool available) {
    g_deviceAvailable.store(available);
}
} // namespace plat
