/*
 * Checks the winmm mixer calls without the test device and with it. Installing the test mixer
 * makes one device appear; the second test then walks from the open handle to the destination
 * lines, on to the microphone line and its controls, and sets and reads values through the control
 * ids found on the way.
 */
#include "platform/sound/test_mixer.h"

#include "mmsystem.h"

#include <gtest/gtest.h>

namespace {

class WinmmMixerTest : public ::testing::Test {
  protected:
    // Runs even when an assertion ends a test early, so an installed device does not reach the
    // next test.
    ~WinmmMixerTest() override { plat::RemoveTestMixer(); }
};

TEST_F(WinmmMixerTest, WithoutTheTestDeviceThereIsNoMixer) {
    // Starts as a non-null value to show that the failed open clears it.
    HMIXER mixer = reinterpret_cast<HMIXER>(1);
    EXPECT_EQ(mixerGetNumDevs(), 0u);
    EXPECT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
    EXPECT_EQ(mixer, nullptr);
    MIXERCAPSA caps{};
    EXPECT_EQ(mixerGetDevCapsA(0, &caps, sizeof caps), static_cast<MMRESULT>(MMSYSERR_BADDEVICEID));
}

TEST_F(WinmmMixerTest, TheTestDevicesLinesControlsAndValues) {
    plat::InstallTestMixer(64);
    HMIXER mixer = nullptr;
    ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER), static_cast<MMRESULT>(MMSYSERR_NOERROR));
    auto object = reinterpret_cast<HMIXEROBJ>(mixer);
    MIXERCAPSA caps{};
    // The open handle is passed where a device number could stand.
    ASSERT_EQ(mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof caps), 0u);
    EXPECT_EQ(caps.cDestinations, 2u);
    // The index is the destination number: 0 for the speakers, 1 for recording. The microphone
    // below is therefore looked up as source 0 of destination 1.
    const DWORD kinds[] = {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, MIXERLINE_COMPONENTTYPE_DST_WAVEIN};
    for (DWORD d = 0; d < 2; ++d) {
        MIXERLINEA line{};
        line.cbStruct = sizeof line;
        line.dwDestination = d;
        ASSERT_EQ(mixerGetLineInfoA(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION),
                  0u);
        EXPECT_EQ(line.dwComponentType, kinds[d]);
    }
    MIXERLINEA mic{};
    mic.cbStruct = sizeof mic;
    mic.dwDestination = 1;
    mic.dwSource = 0;
    ASSERT_EQ(mixerGetLineInfoA(object, &mic, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE), 0u);
    EXPECT_EQ(mic.dwComponentType, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
    // Has to stop the test on a mismatch, since the array below holds exactly two controls.
    ASSERT_EQ(mic.cControls, 2u);
    MIXERCONTROLA controls[2]{};
    MIXERLINECONTROLSA list{};
    list.cbStruct = sizeof list;
    list.dwLineID = mic.dwLineID;
    list.cControls = 2;
    list.cbmxctrl = sizeof(MIXERCONTROLA);
    list.pamxctrl = controls;
    ASSERT_EQ(mixerGetLineControlsA(object, &list, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL), 0u);
    EXPECT_EQ(controls[0].dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(controls[0].Metrics.cSteps, 64u);
    EXPECT_EQ(controls[1].dwControlType, MIXERCONTROL_CONTROLTYPE_MUTE);
    MIXERCONTROLDETAILS_UNSIGNED value{70000};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = controls[0].dwControlID;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    ASSERT_EQ(mixerSetControlDetails(object, &details, MIXER_OBJECTF_HMIXER), 0u);
    EXPECT_EQ(plat::TestMixerVolume(), 65535u) << "a value past the top is held at it";
    // Cleared first, so the 65535 below must come from the device and not from the earlier set.
    value.dwValue = 0;
    ASSERT_EQ(mixerGetControlDetailsA(object, &details, MIXER_OBJECTF_HMIXER), 0u);
    EXPECT_EQ(value.dwValue, 65535u);
    MIXERCONTROLDETAILS_BOOLEAN mute{1};
    // The same details structure serves the mute control; id, size and pointer have to change
    // together.
    details.dwControlID = controls[1].dwControlID;
    details.cbDetails = sizeof mute;
    details.paDetails = &mute;
    ASSERT_EQ(mixerSetControlDetails(object, &details, MIXER_OBJECTF_HMIXER), 0u);
    EXPECT_TRUE(plat::TestMixerMuted());
    // One byte is too small for the boolean structure, so the set is refused.
    details.cbDetails = 1;
    EXPECT_EQ(mixerSetControlDetails(object, &details, MIXER_OBJECTF_HMIXER),
              static_cast<MMRESULT>(MMSYSERR_INVALPARAM));
    EXPECT_EQ(mixerClose(mixer), 0u);
}

} // namespace
