// Writes the sample game folder's sounds: short generated tones, sweeps and noise bursts, and two
// small looping music tracks, all as RIFF PCM through the game's own wave writer.
//
//   make_sounds <game folder>
#include "sound/riff_wave.h"
#include "win32.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr DWORD kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

enum Kind { TONE, SWEEP, NOISE, CHIRP };

struct SoundDef {
    const char* path; // relative to the game folder, lower case
    Kind kind;
    double freq; // Hz (start frequency of a sweep)
    int ms;
};

const SoundDef kSounds[] = {
    {"wav/button.wav", TONE, 880, 60},
    {"wav/new.wav", CHIRP, 660, 150},
    {"wav/buttonback.wav", TONE, 440, 60},
    {"wav/characterselect.wav", CHIRP, 520, 200},
    {"wav/gamestart.wav", SWEEP, 300, 400},
    {"wav/login.wav", CHIRP, 400, 300},
    {"wav/rain01.wav", NOISE, 0, 800},
    {"wav/thunder1.wav", NOISE, 0, 900},
    {"wav/effects/player/fighter/attack 1.wav", NOISE, 0, 180},
    {"wav/effects/player/fighter/attack 2.wav", SWEEP, 500, 180},
    {"wav/effects/player/fighter/damage 1.wav", TONE, 200, 150},
    {"wav/effects/player/fighter/dead 1.wav", SWEEP, 400, 600},
    {"wav/effects/player/fighter/move 1.wav", NOISE, 0, 60},
    {"wav/effects/player/fighter/skill 1.wav", CHIRP, 700, 250},
    {"wav/effects/monster/cyclops/attack 1.wav", SWEEP, 150, 250},
    {"wav/effects/monster/cyclops/damage 1.wav", TONE, 120, 200},
    {"wav/effects/monster/cyclops/dead 1.wav", SWEEP, 180, 700},
    {"wav/effects/monster/cyclops/move 1.wav", NOISE, 0, 90},
    {"wav/effects/weapon/one hand swing sword 1.wav", NOISE, 0, 120},
    {"wav/effects/weapon/two hand swing sword 1.wav", NOISE, 0, 200},
    {"wav/effects/weapon/one hand swing axe 1.wav", NOISE, 0, 140},
    {"wav/effects/weapon/one hand miss 1.wav", SWEEP, 900, 100},
    {"wav/effects/weapon/two hand miss 1.wav", SWEEP, 700, 140},
    {"wav/effects/weapon/punch hit 1.wav", TONE, 90, 80},
    {"wav/effects/weapon/critical hit 1.wav", CHIRP, 1200, 160},
    {"image/dovarada/sound/interface-on.wav", TONE, 1000, 50},
    {"image/dovarada/sound/interface.wav", TONE, 760, 50},
    {"image/dovarada/sound/potion.wav", CHIRP, 600, 120},
    {"image/dovarada/sound/coin.wav", CHIRP, 1500, 90},
    {"wav/effects/footsteps/step01.wav", NOISE, 0, 50},
    {"wav/effects/footsteps/step02.wav", NOISE, 0, 55},
    {"wav/effects/footsteps/stonerun1.wav", NOISE, 0, 45},
    {"wav/effects/footsteps/stonerun2.wav", NOISE, 0, 50},
    {"wav/effects/footsteps/stonerun3.wav", NOISE, 0, 40},
    {"wav/effects/footsteps/inwater 1.wav", NOISE, 0, 120},
    {"wav/effects/footsteps/inwater 2.wav", NOISE, 0, 130},
    {"wav/effects/footsteps/inwater 3.wav", NOISE, 0, 110},
    {"wav/effects/event/fieldstart.wav", CHIRP, 440, 400},
    {"wav/effects/event/level up.wav", CHIRP, 523, 600},
    {"wav/ambient/didudovov-town.wav", NOISE, 0, 1500},
    {"wav/ambient/forest-day.wav", NOISE, 0, 1500},
    {"wav/ambient/stone-mill.wav", TONE, 60, 1000},
    {"wav/effects/skill/learn_skill.wav", CHIRP, 880, 300},
    {"wav/effects/skill/skill_swing 01.wav", SWEEP, 600, 200},
};

struct TrackDef {
    const char* path;
    std::vector<int> notes; // semitones above A3, one per beat; -100 rests
    int beatMs;
};

const TrackDef kTracks[] = {
    {"wav/bgm/field - desert - pilgrim.bgm", {0, 3, 7, 10, 7, 3, 5, -100, 0, 5, 8, 12, 8, 5, 3, -100}, 250},
    {"wav/bgm/town - didudovov_stronghold.bgm", {0, 4, 7, 4, 5, 9, 12, 9, 7, 4, 0, -100}, 300},
    // The login screen's and the character selection's music.
    {"startimage/opening/intro.wav", {-5, 0, 3, 7, 3, 0, 2, -100, -5, 2, 5, 9, 7, 3, 0, -100}, 350},
    {"startimage/login/characterselect.wav", {0, 7, 12, 7, 3, 10, 15, 10, 5, 12, 17, 12, 7, 2, 0, -100}, 280},
};

int16_t Clip(double v) {
    if (v > 1) v = 1;
    if (v < -1) v = -1;
    return (int16_t)std::lround(v * 32767 * 0.8);
}

std::vector<int16_t> MakeSound(const SoundDef& d) {
    const int n = (int)((int64_t)kRate * d.ms / 1000);
    std::vector<int16_t> s(n);
    double phase = 0;
    for (int i = 0; i < n; i++) {
        const double t = (double)i / n;
        const double env = std::min(1.0, i / 64.0) * (1 - t) * (1 - t);
        double f = d.freq, v = 0;
        switch (d.kind) {
        case TONE:
            break;
        case SWEEP:
            f = d.freq * (1 - 0.6 * t);
            break;
        case CHIRP:
            f = d.freq * (1 + t);
            break;
        case NOISE:
            v = (win_rand() / 16383.5 - 1);
            break;
        }
        if (d.kind != NOISE) {
            phase += 2 * kPi * f / kRate;
            v = std::sin(phase);
        }
        s[i] = Clip(v * env);
    }
    return s;
}

std::vector<int16_t> MakeTrack(const TrackDef& d) {
    const int beat = (int)((int64_t)kRate * d.beatMs / 1000);
    std::vector<int16_t> s;
    s.reserve((size_t)beat * d.notes.size());
    for (int note : d.notes) {
        const double f = 220.0 * std::pow(2.0, note / 12.0);
        for (int i = 0; i < beat; i++) {
            const double t = (double)i / beat;
            double v = 0;
            if (note > -100) {
                const double env = std::min(1.0, i / 200.0) * (1 - t);
                v = env *
                    (0.6 * std::sin(2 * kPi * f * i / kRate) + 0.25 * std::sin(4 * kPi * f * i / kRate));
            }
            s.push_back(Clip(v * 0.7));
        }
    }
    return s;
}

bool Save(const std::string& path, const std::vector<int16_t>& samples) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WAVEFORMATEX fmt{};
    fmt.wFormatTag = WAVE_FORMAT_PCM;
    fmt.nChannels = 1;
    fmt.nSamplesPerSec = kRate;
    fmt.wBitsPerSample = 16;
    fmt.nBlockAlign = 2;
    fmt.nAvgBytesPerSec = kRate * 2;
    const UINT bytes = (UINT)(samples.size() * sizeof(int16_t));
    int err = RiffSaveWave(path.c_str(), bytes, (DWORD)samples.size(), &fmt,
                           reinterpret_cast<const BYTE*>(samples.data()));
    if (err != RIFF_OK) std::fprintf(stderr, "make_sounds: cannot write %s (0x%X)\n", path.c_str(), err);
    return err == RIFF_OK;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <game folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    win_srand(7);
    bool ok = true;
    for (const SoundDef& d : kSounds)
        ok = Save(root + "/" + d.path, MakeSound(d)) && ok;
    for (const TrackDef& t : kTracks)
        ok = Save(root + "/" + t.path, MakeTrack(t)) && ok;
    return ok ? 0 : 1;
}
