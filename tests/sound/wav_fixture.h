// Small WAV images built chunk by chunk for the sound tests, and the common set-up of the sound
// layer: null sink, hand-driven clock, every option on at full level.
#pragma once

#include "base/settings.h"
#include "dsound.h"
#include "win32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wavtest {

inline void Put16(std::string& s, uint16_t v) {
    s.push_back((char)(v & 0xFF));
    s.push_back((char)(v >> 8));
}
inline void Put32(std::string& s, uint32_t v) {
    Put16(s, (uint16_t)(v & 0xFFFF));
    Put16(s, (uint16_t)(v >> 16));
}

inline std::string Chunk(const char* id, const std::string& body, int32_t sizeOverride = -1) {
    std::string s(id, 4);
    Put32(s, sizeOverride >= 0 ? (uint32_t)sizeOverride : (uint32_t)body.size());
    s += body;
    if (body.size() & 1) s.push_back('\0');
    return s;
}

inline std::string Fmt(int channels, uint32_t rate, int bits, uint16_t tag = 1, int32_t avgOverride = -1) {
    std::string f;
    const uint16_t align = (uint16_t)(channels * bits / 8);
    Put16(f, tag);
    Put16(f, (uint16_t)channels);
    Put32(f, rate);
    Put32(f, avgOverride >= 0 ? (uint32_t)avgOverride : rate * align);
    Put16(f, align);
    Put16(f, (uint16_t)bits);
    return Chunk("fmt ", f);
}

// "RIFF" size "WAVE" followed by the given chunks.
inline std::string Riff(const std::string& chunks) {
    std::string s = "RIFF";
    Put32(s, (uint32_t)(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

// The bytes with another RIFF size field.
inline std::string WithRiffSize(std::string bytes, uint32_t size) {
    std::string field;
    Put32(field, size);
    return bytes.replace(4, 4, field);
}

inline uint32_t Le32At(const std::string& s, size_t at) {
    return (uint32_t)(uint8_t)s[at] | ((uint32_t)(uint8_t)s[at + 1] << 8) |
           ((uint32_t)(uint8_t)s[at + 2] << 16) | ((uint32_t)(uint8_t)s[at + 3] << 24);
}

inline std::string Samples16(const std::vector<int16_t>& v) {
    std::string s;
    for (int16_t x : v)
        Put16(s, (uint16_t)x);
    return s;
}

// A mono 16-bit file whose every sample is `value`.
inline std::string ConstantWav(uint32_t rate, int frames, int16_t value) {
    return Riff(Fmt(1, rate, 16) + Chunk("data", Samples16(std::vector<int16_t>(frames, value))));
}

inline void SetSoundOptions(int sound, int soundLevel, int music, int musicLevel) {
    SettingsWindow::Options[SET_SOUND].applied = sound;
    SettingsWindow::Options[SET_SOUND_VOLUME].applied = soundLevel;
    SettingsWindow::Options[SET_MUSIC].applied = music;
    SettingsWindow::Options[SET_MUSIC_VOLUME].applied = musicLevel;
}

// Mixes `ms` of the null sink; interleaved left/right.
inline std::vector<float> Mix(DWORD ms) {
    std::vector<float> out((size_t)ms * plat::SOUND_MIX_RATE / 1000 * 2 + 2);
    int frames = plat::SoundMixFor(ms, out.data(), (int)(out.size() / 2));
    out.resize((size_t)frames * 2);
    return out;
}

} // namespace wavtest
