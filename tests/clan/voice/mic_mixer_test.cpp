#include "clan/voice/mic_mixer.h"

#include "platform/sound/test_mixer.h"
#include "support/guards.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The in-memory mixer device for the life of the object (none before and after).
class ScopedTestMixer {
  public:
    explicit ScopedTestMixer(DWORD steps) { plat::InstallTestMixer(steps); }
    ~ScopedTestMixer() { plat::RemoveTestMixer(); }
};

class MicMixerTest : public ::testing::Test {
  protected:
    void SetUp() override { TheMicMixer = {}; }
    ScopedBytes<MicMixer> mixer_{TheMicMixer};
};

TEST_F(MicMixerTest, StepsAndLevelSizeFromTheVolumeControl) {
    struct Case {
        DWORD controlSteps;
        int opened;
        int steps;
        float volumeStep;
    };
    const Case cases[] = {
        {65536, 1, 32767, 3640},
        {101, 1, 100, 11},
        {100000, 1, 32767, 3640},
        {10, 1, 9, 1},
        {2, 1, 1, 0},
        {0, 1, 32767, 3640}, // one less than none, taken unsigned, is cut to the most steps
        // One step leaves nothing to divide a written volume by: no microphone.
        {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controlSteps);
        ScopedTestMixer device(c.controlSteps);
        TheMicMixer = {};
        EXPECT_EQ(OpenMicMixer(), c.opened);
        EXPECT_EQ(TheMicMixer.micLine.steps, c.steps);
        EXPECT_EQ(TheMicMixer.volumeStep, c.volumeStep);
        if (c.opened) {
            EXPECT_EQ(TheMicMixer.recording.index, 1);
            EXPECT_EQ(TheMicMixer.recording.connections, 1);
            EXPECT_EQ(TheMicMixer.speakers.index, 0);
            EXPECT_EQ(TheMicMixer.micLine.sourceIndex, 0);
            EXPECT_EQ(TheMicMixer.micLine.muteControl.dwControlType, MIXERCONTROL_CONTROLTYPE_MUTE);
        } else {
            EXPECT_EQ(GetMicVolume(TheMicMixer.micLine), -1);
            EXPECT_NE(SetMicVolume(TheMicMixer.micLine, 1), MMSYSERR_NOERROR);
        }
    }
}

TEST_F(MicMixerTest, NoDeviceNoMixer) {
    EXPECT_EQ(OpenMicMixer(), 0);
    EXPECT_EQ(TheMicMixer.mixer, nullptr);
    EXPECT_EQ(GetMicVolume(TheMicMixer.micLine), -1);
}

TEST_F(MicMixerTest, AnOpeningRetriedKeepsOneDeviceHandle) {
    // One step: the device opens but has no usable microphone, so the voice panel tries again.
    ScopedTestMixer device(1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(OpenMicMixer(), 0);
        EXPECT_EQ(plat::TestMixerOpenHandles(), 1);
    }
}

TEST_F(MicMixerTest, GetAndSetAtTheEnds) {
    ScopedTestMixer device(101);
    ASSERT_EQ(OpenMicMixer(), 1);
    struct Case {
        DWORD raw;
        float low, high; // the volume read lies in [low, high)
    };
    const Case reads[] = {{65535, 100.49f, 100.5f}, {0, 0.49f, 0.5f}, {32767, 50.0f, 50.5f}};
    for (const Case& c : reads) {
        SCOPED_TRACE(c.raw);
        plat::SetTestMixerVolume(c.raw);
        const float volume = GetMicVolume(TheMicMixer.micLine);
        EXPECT_GE(volume, c.low);
        EXPECT_LT(volume, c.high);
    }
    struct Write {
        float volume;
        DWORD raw;
    };
    const Write writes[] = {{100, 65535}, {0, 0}, {50, 32768}, {-5, 0}, {1000, 65535}};
    for (const Write& w : writes) {
        SCOPED_TRACE(w.volume);
        EXPECT_EQ(SetMicVolume(TheMicMixer.micLine, w.volume), MMSYSERR_NOERROR);
        EXPECT_EQ(plat::TestMixerVolume(), w.raw);
    }
}

} // namespace
