// The common sounds an effect plays, heard on the null sink: a tone loaded into each common slot
// the test names, whether it plays and at what volume. The sound layer is closed and its options
// put back when the guard goes.
#pragma once

#include "../sound/wav_fixture.h"

#include "base/settings.h"
#include "dsound.h"
#include "sound/game_sound.h"
#include "sound/sound_buffers.h"
#include "sound/sound_file_lists.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include <initializer_list>
#include <string>

namespace live_effect_test {

class ScopedEffectSounds {
  public:
    ScopedEffectSounds(const testing_support::TempDir& dir, std::initializer_list<int> common) {
        plat::SoundForceNullSink(true);
        wavtest::SetSoundOptions(1, 8, 0, 0);
        if (DirectSoundCreate(nullptr, &lpDirectSound, nullptr) == DS_OK) SoundEnabled = 1;
        dir.write("wav/effect_tone.wav", wavtest::ConstantWav(22050, 22050, 8000));
        for (int i : common)
            LoadWavIntoSlot(dir.file("wav/effect_tone.wav").c_str(), CommonSoundStart + i);
    }
    ~ScopedEffectSounds() {
        CloseSound();
        plat::SoundForceNullSink(false);
    }
    ScopedEffectSounds(const ScopedEffectSounds&) = delete;
    ScopedEffectSounds& operator=(const ScopedEffectSounds&) = delete;

    // The slot of an effect sound by its code, -1 for none.
    static int EffectSlot(int code) {
        for (int row = 0; row < EFFECT_SOUND_COUNT; ++row)
            if (EffectSoundRows[row].effectCode == code) return EffectSoundStart + row;
        return -1;
    }
    void LoadEffect(const testing_support::TempDir& dir, int code) const {
        LoadWavIntoSlot(dir.file("wav/effect_tone.wav").c_str(), EffectSlot(code));
    }
    static bool PlayingEffect(int code) { return IsWavPlaying(EffectSlot(code)) != 0; }
    static bool Playing(int common) { return IsWavPlaying(CommonSoundStart + common) != 0; }
    // The volume it plays at, 0..400.
    static int Volume(int common) {
        LONG v = -10000;
        if (IDirectSoundBuffer* b = WavBuffers[CommonSoundStart + common]) b->GetVolume(&v);
        return int((v + 4000) / 10);
    }
    static void StopAll() { StopAllWavs(); }

  private:
    testing_support::ScopedBytes<decltype(SettingsWindow::Options)> options_{SettingsWindow::Options};
    testing_support::ScopedValue<int> commonStart_{CommonSoundStart, CommonSoundStart};
    testing_support::ScopedValue<int> effectStart_{EffectSoundStart, EffectSoundStart};
};

} // namespace live_effect_test
