// The common sounds an effect plays, heard on the null sink: a tone loaded into each common slot
// the test names, whether it plays and at what volume. The sound layer is closed and its options
// put back when the guard goes.
#pragma once

#include "../sound/wav_fixture.h"

#include "base/settings.h"
#include "dsound.h"
#include "sound/game_sound.h"
#include "sound/sound_buffers.h"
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
};

} // namespace live_effect_test
