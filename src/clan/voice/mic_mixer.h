// The microphone level of the first audio mixer device: its recording destination's first
// microphone line, read and set in steps of the line's volume control.
#pragma once

#include "mmsystem.h"

struct sMIXER_DESTINATION {
    int index;
    int connections;
    DWORD lineId;
    char name[MIXER_LONG_NAME_CHARS];
};

struct sMIC_LINE {
    int sourceIndex;
    DWORD lineId;
    // The volume control's step count less one, at most 32,767; 0 while no usable control is known.
    int steps;
    MIXERCONTROLA volumeControl;
    MIXERCONTROLA muteControl;
};

constexpr int MIC_MAX_STEPS = 32767;
// The chat window shows ten levels: one of them is this many steps.
constexpr int MIC_LEVEL_DIVISOR = 9;

struct MicMixer {
    HMIXER mixer;
    sMIXER_DESTINATION speakers;
    sMIXER_DESTINATION recording;
    sMIC_LINE micLine;
    float volumeStep;
};
extern MicMixer TheMicMixer;
// 1 once the mixer was opened with a readable microphone: by the first push-to-talk press or the
// clan chat window's voice panel.
extern int micMixerOpen;

// Opens mixer device 0 and finds the microphone: 1 when its volume can be read, else 0.
int OpenMicMixer();
// The destinations, then the microphone: 1 when its volume can be read.
int FindMixerLines();
// The first microphone source of the recording destination, with its controls.
int FindMicrophoneLine();
// The microphone line's volume and mute controls. A volume control of one step is no usable
// control: the line then counts as no microphone.
int ReadMicControls();
// The volume in steps (0 to steps), -1 on failure.
float GetMicVolume(const sMIC_LINE& micLine);
// Sets the volume in steps: the mixer's result (0 on success).
MMRESULT SetMicVolume(const sMIC_LINE& micLine, float volume);
