// A mixer device for tests: without it the layer has no mixer device at all. It has a speaker
// destination and a recording (wave-in) destination whose one source is a microphone with a
// volume control of the given step count (values 0 to 65,535) and a mute control.
#pragma once

#include "win32_types.h"

namespace plat {

void InstallTestMixer(DWORD volumeSteps);
void RemoveTestMixer();
bool TestMixerInstalled();
// The microphone volume's raw value (what the last set wrote) and its mute switch.
DWORD TestMixerVolume();
void SetTestMixerVolume(DWORD value);
bool TestMixerMuted();
// Handles opened and not yet closed.
int TestMixerOpenHandles();

} // namespace plat
