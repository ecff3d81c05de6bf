// The software mixer: sums every playing buffer into 44.1 kHz stereo float, either for SDL2's
// audio thread or, where there is no audio device, for a null sink that follows the platform clock.
#include "sound/mixer.h"

#include "dsound.h"
#include "win32_file.h"
#include "win32_time.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace snd {
namespace {

struct MixerState {
    std::mutex mu; // guards everything below but the device id and user count
    std::vector<Voice*> voices;
    bool nullSink = true;
    bool open = false;
    ULONGLONG clockOrigin = 0; // null sink: platform-clock ms at which frame 0 was due
    uint64_t framesDone = 0;   // null sink: frames rendered since clockOrigin

    std::mutex lifeMu; // opening and closing; never held by the audio thread
    int users = 0;
    SDL_AudioDeviceID device = 0;
};

// Outlives every static destructor that might still release a sound object at exit.
MixerState& S() {
    static MixerState* s = new MixerState;
    return *s;
}

std::atomic<bool> g_forceNullSink{false};

void SDLCALL AudioCallback(void*, Uint8* stream, int len) {
    std::memset(stream, 0, (size_t)len);
    float* out = reinterpret_cast<float*>(stream);
    uint64_t frames = (uint64_t)len / (2 * sizeof(float));
    {
        std::lock_guard<std::mutex> lk(S().mu);
        MixerRenderLocked(out, frames);
    }
    for (uint64_t i = 0; i < frames * 2; i++)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

bool WantsNullSink() {
    if (g_forceNullSink.load()) return true;
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver && std::strcmp(driver, "dummy") == 0;
}

// The ALSA library prints its own complaints (no card, no configuration) on standard error
// before SDL falls back; they go to the debug output instead. While the device is being opened
// they are only counted, the first kept: a machine without a sound card says so in one line (tens
// of them otherwise, one for each device the library tried).
struct AlsaComplaints {
    std::mutex mu;
    bool collecting = false;
    int count = 0;
    char first[640] = "";
};
AlsaComplaints& Complaints() {
    static AlsaComplaints c;
    return c;
}

void AlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char out[640];
    std::snprintf(out, sizeof out, "ALSA %s:%d (%s) %s%s%s", file ? file : "?", line,
                  function ? function : "?", text, err ? ": " : "",
                  err ? std::strerror(err < 0 ? -err : err) : "");
    {
        AlsaComplaints& c = Complaints();
        std::lock_guard<std::mutex> lock(c.mu);
        if (c.collecting) {
            if (c.count++ == 0) std::snprintf(c.first, sizeof c.first, "%s", out);
            return;
        }
    }
    char shown[700];
    std::snprintf(shown, sizeof shown, "sound: %s\n", out);
    OutputDebugStringA(shown);
}

void CollectAlsaComplaints() {
    AlsaComplaints& c = Complaints();
    std::lock_guard<std::mutex> lock(c.mu);
    c.collecting = true;
    c.count = 0;
    c.first[0] = '\0';
}

// One line for the device's opening: what became of it, and what the library said meanwhile.
void SayDeviceOpened(const char* outcome) {
    AlsaComplaints& c = Complaints();
    char text[900];
    {
        std::lock_guard<std::mutex> lock(c.mu);
        c.collecting = false;
        if (c.count == 0)
            std::snprintf(text, sizeof text, "sound: %s\n", outcome);
        else
            std::snprintf(text, sizeof text, "sound: %s (the sound library said %d time%s, first: %s)\n",
                          outcome, c.count, c.count == 1 ? "" : "s", c.first);
    }
    OutputDebugStringA(text);
}

// Looked up at run time: the library is SDL's to load, and a machine without it has no messages.
void RouteAlsaMessages() {
    static const bool routed = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(AlsaMessage) == 0;
    }();
    (void)routed;
}

// With lifeMu held. Gives 0 when no device could be opened.
SDL_AudioDeviceID OpenDevice() {
    if (WantsNullSink()) return 0;
    RouteAlsaMessages();
    CollectAlsaComplaints();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        SayDeviceOpened("no audio device, playing into the null sink");
        return 0;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SayDeviceOpened("no audio device but the dummy driver, playing into the null sink");
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = plat::SOUND_MIX_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = AudioCallback;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        // The library complains on the way out of the subsystem too: the line comes after it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SayDeviceOpened("the audio device cannot be opened, playing into the null sink");
        return 0;
    }
    char opened[160];
    std::snprintf(opened, sizeof opened, "playing on the %s audio driver", driver ? driver : "default");
    SayDeviceOpened(opened);
    return dev;
}

inline float SampleAt(const Voice& v, const uint8_t* d, DWORD frame, int ch) {
    const uint8_t* p = d + (size_t)frame * v.blockAlign;
    if (v.bits == 8) return ((int)p[ch] - 128) * (1.0f / 128.0f);
    int16_t s;
    std::memcpy(&s, p + ch * 2, 2);
    return s * (1.0f / 32768.0f);
}

// Moves a voice on by `frames` output frames without producing sound.
void AdvanceVoice(Voice& v, uint64_t frames) {
    const unsigned __int128 end = (unsigned __int128)v.frames << 32;
    unsigned __int128 p = (unsigned __int128)v.pos + (unsigned __int128)v.step * frames;
    if (p < end) {
        v.pos = (uint64_t)p;
    } else if (v.looping) {
        v.pos = (uint64_t)(p % end);
    } else {
        // A one-shot buffer that reaches its end stops and is rewound, so the next Play starts over.
        v.playing = false;
        v.pos = 0;
    }
}

void RenderVoice(Voice& v, float* out, uint64_t frames) {
    const uint8_t* d = v.data->data();
    const uint64_t end = (uint64_t)v.frames << 32;
    const bool stereo = v.channels == 2;
    for (uint64_t i = 0; i < frames; i++) {
        DWORD idx = (DWORD)(v.pos >> 32);
        float frac = (float)(uint32_t)v.pos * (1.0f / 4294967296.0f);
        DWORD next = idx + 1;
        if (next >= v.frames) next = v.looping ? 0 : idx;
        float l0 = SampleAt(v, d, idx, 0), l1 = SampleAt(v, d, next, 0);
        float l = l0 + (l1 - l0) * frac;
        float r = l;
        if (stereo) {
            float r0 = SampleAt(v, d, idx, 1), r1 = SampleAt(v, d, next, 1);
            r = r0 + (r1 - r0) * frac;
        }
        out[2 * i] += l * v.gainLeft;
        out[2 * i + 1] += r * v.gainRight;
        v.pos += v.step;
        if (v.pos >= end) {
            if (v.looping) {
                v.pos %= end;
            } else {
                v.playing = false;
                v.pos = 0;
                return;
            }
        }
    }
}

} // namespace

std::mutex& MixerMutex() {
    return S().mu;
}

uint64_t MixerStepFor(DWORD frequency) {
    return ((uint64_t)frequency << 32) / (uint64_t)plat::SOUND_MIX_RATE;
}

void MixerAcquire() {
    MixerState& s = S();
    std::lock_guard<std::mutex> life(s.lifeMu);
    if (s.users++ > 0) return;
    SDL_AudioDeviceID dev = OpenDevice();
    {
        std::lock_guard<std::mutex> lk(s.mu);
        s.nullSink = dev == 0;
        s.open = true;
        s.clockOrigin = GetTickCount64();
        s.framesDone = 0;
    }
    s.device = dev;
    if (dev) SDL_PauseAudioDevice(dev, 0);
}

void MixerRelease() {
    MixerState& s = S();
    std::lock_guard<std::mutex> life(s.lifeMu);
    if (s.users <= 0 || --s.users > 0) return;
    if (s.device) {
        // Waits for a running callback, which takes s.mu: so s.mu must not be held here.
        SDL_CloseAudioDevice(s.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.device = 0;
    }
    std::lock_guard<std::mutex> lk(s.mu);
    s.open = false;
    s.nullSink = true;
}

void MixerAddVoice(Voice* v) {
    S().voices.push_back(v);
}

void MixerRemoveVoice(Voice* v) {
    auto& vs = S().voices;
    auto it = std::find(vs.begin(), vs.end(), v);
    if (it != vs.end()) {
        *it = vs.back();
        vs.pop_back();
    }
}

void MixerCatchUpLocked() {
    MixerState& s = S();
    if (!s.open || !s.nullSink) return;
    ULONGLONG now = GetTickCount64();
    if (now < s.clockOrigin) { // a test put the clock back: start counting again from here
        s.clockOrigin = now;
        s.framesDone = 0;
    }
    uint64_t target = (uint64_t)(now - s.clockOrigin) * (uint64_t)plat::SOUND_MIX_RATE / 1000u;
    uint64_t n = target - s.framesDone;
    s.framesDone = target;
    if (n) MixerRenderLocked(nullptr, n);
}

void MixerRenderLocked(float* out, uint64_t frames) {
    for (Voice* v : S().voices) {
        if (!v->playing || v->frames == 0) continue;
        if (out)
            RenderVoice(*v, out, frames);
        else
            AdvanceVoice(*v, frames);
    }
}

} // namespace snd

namespace plat {

void SoundForceNullSink(bool force) {
    snd::g_forceNullSink.store(force);
}

bool SoundIsNullSink() {
    std::lock_guard<std::mutex> lk(snd::S().mu);
    return snd::S().open ? snd::S().nullSink : snd::WantsNullSink();
}

int SoundMixFor(DWORD ms, float* out, int capacityFrames) {
    std::lock_guard<std::mutex> lk(snd::S().mu);
    if (!snd::S().open || !snd::S().nullSink) return 0;
    snd::MixerCatchUpLocked();
    uint64_t frames = (uint64_t)ms * (uint64_t)SOUND_MIX_RATE / 1000u;
    if (out) {
        frames = std::min<uint64_t>(frames, capacityFrames > 0 ? (uint64_t)capacityFrames : 0);
        std::memset(out, 0, frames * 2 * sizeof(float));
    }
    snd::MixerRenderLocked(out, frames);
    if (out)
        for (uint64_t i = 0; i < frames * 2; i++)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    return (int)frames;
}

} // namespace plat
