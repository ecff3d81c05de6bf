/*
 * Finds the microphone on mixer device 0 and converts its volume between the control's raw value,
 * 0 to 65,535, and a count of steps. Opening runs as a chain: the device, its destinations, the
 * microphone source of the recording destination, then that line's controls, with the findings
 * kept in TheMicMixer. The volume functions take a line as argument but reach the device through
 * the handle in TheMicMixer, so an open has to come first. A line with 0 steps stands for no
 * usable microphone, and both volume functions refuse it.
 */
#include "clan/voice/mic_mixer.h"

#include <cstring>
#include <vector>

MicMixer TheMicMixer = {};
int micMixerOpen = 0;

namespace {

// Both conversions take this as the top of the control's range; the bounds the control itself
// reports are not read.
constexpr double MIC_MAX_VALUE = 65535.0;

HMIXEROBJ MicMixerObject() {
    return reinterpret_cast<HMIXEROBJ>(TheMicMixer.mixer);
}

// The value items of the volume control: one, or as many as a multiple-item control has.
DWORD MicItemCount(const MIXERCONTROLA& control) {
    if ((control.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) && control.cMultipleItems > 0)
        return control.cMultipleItems;
    return 1;
}

// The result points into items, so the vector must outlive it and must not be resized before the
// mixer call. One channel means that all channels of the line are handled as one value.
MIXERCONTROLDETAILS MicDetails(const MIXERCONTROLA& control,
                               std::vector<MIXERCONTROLDETAILS_UNSIGNED>& items) {
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof details;
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cMultipleItems =
        (control.fdwControl & MIXERCONTROL_CONTROLF_MULTIPLE) ? control.cMultipleItems : 0;
    details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    details.paDetails = items.data();
    return details;
}

void NoteMixerDestination(sMIXER_DESTINATION& destination, int index, const MIXERLINEA& line) {
    destination.index = index;
    destination.connections = static_cast<int>(line.cConnections);
    destination.lineId = line.dwLineID;
    std::memcpy(destination.name, line.szName, sizeof destination.name);
    // The copy takes the full width of the field, so the last byte is forced to be the terminator.
    destination.name[sizeof destination.name - 1] = 0;
}

} // namespace

int OpenMicMixer() {
    // A retry (the last open found no microphone) lets the earlier handle go first: each failed
    // opening of the chat window's voice panel would otherwise keep one more device handle open.
    if (TheMicMixer.mixer) mixerClose(TheMicMixer.mixer);
    TheMicMixer.mixer = nullptr;
    MIXERCAPSA caps = {};
    HMIXER mixer = nullptr;
    if (mixerGetDevCapsA(0, &caps, sizeof caps) != MMSYSERR_NOERROR ||
        mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_MIXER) != MMSYSERR_NOERROR)
        mixer = nullptr;
    TheMicMixer.mixer = mixer;
    if (!mixer) return 0;
    return FindMixerLines();
}

int FindMixerLines() {
    MIXERCAPSA caps = {};
    if (mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(TheMicMixer.mixer), &caps, sizeof caps) !=
        MMSYSERR_NOERROR)
        return 0;
    TheMicMixer.recording = {};
    // 0 is a valid destination number, so -1 has to stand for no recording destination.
    TheMicMixer.recording.index = -1;
    for (DWORD i = 0; i < caps.cDestinations; ++i) {
        MIXERLINEA line = {};
        line.cbStruct = sizeof line;
        line.dwDestination = i;
        if (mixerGetLineInfoA(MicMixerObject(), &line,
                              MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
            continue;
        if (line.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)
            NoteMixerDestination(TheMicMixer.speakers, static_cast<int>(i), line);
        else if (line.dwComponentType == MIXERLINE_COMPONENTTYPE_DST_WAVEIN)
            NoteMixerDestination(TheMicMixer.recording, static_cast<int>(i), line);
    }
    FindMicrophoneLine();
    // Success is judged by an actual read. Without a microphone the steps are 0, the read gives -1
    // and the result is 0, though the device handle stays open.
    return GetMicVolume(TheMicMixer.micLine) >= 0 ? 1 : 0;
}

int FindMicrophoneLine() {
    // Cleared before the search, so that steps and controls of an earlier microphone cannot pass
    // for the present one.
    TheMicMixer.micLine = {};
    if (TheMicMixer.recording.index < 0) return 0;
    for (int source = 0; source < TheMicMixer.recording.connections; ++source) {
        MIXERLINEA line = {};
        line.cbStruct = sizeof line;
        line.dwDestination = static_cast<DWORD>(TheMicMixer.recording.index);
        line.dwSource = static_cast<DWORD>(source);
        if (mixerGetLineInfoA(MicMixerObject(), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) !=
            MMSYSERR_NOERROR)
            continue;
        if (line.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) continue;
        TheMicMixer.micLine.sourceIndex = source;
        TheMicMixer.micLine.lineId = line.dwLineID;
        // The outcome is not looked at: if the controls cannot be read, the steps stay 0 and the
        // volume functions refuse the line.
        ReadMicControls();
        return 1;
    }
    return 0;
}

// Asks twice: the line itself first, for its number of controls, then all the controls into an
// array of that size. Among several usable volume controls the last one is kept.
int ReadMicControls() {
    sMIC_LINE& mic = TheMicMixer.micLine;
    MIXERLINEA line = {};
    line.cbStruct = sizeof line;
    line.dwLineID = mic.lineId;
    if (mixerGetLineInfoA(MicMixerObject(), &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_LINEID) !=
            MMSYSERR_NOERROR ||
        line.cControls == 0)
        return 0;
    std::vector<MIXERCONTROLA> controls(line.cControls);
    MIXERLINECONTROLSA list = {};
    list.cbStruct = sizeof list;
    list.dwLineID = mic.lineId;
    list.cControls = line.cControls;
    list.cbmxctrl = sizeof(MIXERCONTROLA);
    list.pamxctrl = controls.data();
    if (mixerGetLineControlsA(MicMixerObject(), &list, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL) !=
        MMSYSERR_NOERROR)
        return 0;
    for (const MIXERCONTROLA& control : controls) {
        if (control.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME) {
            // Mend: a control of one step gives 0 steps, and a later write divided by them. It is
            // no usable volume control. No step count at all wraps round to the most steps.
            if (control.Metrics.cSteps == 1) continue;
            const DWORD steps = control.Metrics.cSteps - 1;
            mic.steps = steps > MIC_MAX_STEPS ? MIC_MAX_STEPS : static_cast<int>(steps);
            // Both are whole numbers, so the division drops the rest: a control of 192 steps gives
            // steps 191 and a volumeStep of 21. At the cap of 32,767 it is 3640.
            TheMicMixer.volumeStep = static_cast<float>(mic.steps / MIC_LEVEL_DIVISOR);
            mic.volumeControl = control;
        } else if (control.dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE) {
            mic.muteControl = control;
        }
    }
    return 1;
}

float GetMicVolume(const sMIC_LINE& micLine) {
    if (micLine.steps <= 0 || micLine.volumeControl.dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return -1;
    std::vector<MIXERCONTROLDETAILS_UNSIGNED> items(MicItemCount(micLine.volumeControl));
    MIXERCONTROLDETAILS details = MicDetails(micLine.volumeControl, items);
    if (mixerGetControlDetailsA(MicMixerObject(), &details,
                                MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return -1;
    float result = 0;
    // With several items the last one decides. The added 32767 is half a step, so that cutting the
    // result to a whole number rounds to the nearest step; the fraction is left in. With 191 steps
    // a raw 32768 gives about 96.001 and a raw 0 just under 0.5.
    for (const MIXERCONTROLDETAILS_UNSIGNED& item : items)
        result = static_cast<float>((static_cast<double>(item.dwValue & 0xFFFF) * micLine.steps + 32767.0) /
                                    MIC_MAX_VALUE);
    return result;
}

MMRESULT SetMicVolume(const sMIC_LINE& micLine, float volume) {
    if (micLine.steps <= 0 || micLine.volumeControl.dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return MMSYSERR_ERROR;
    // The reverse of GetMicVolume, again with half a step added. Step 96 of 191 gives (95 + 96 *
    // 65535) / 191, cut to 32939 when stored; read back that is about 96.4998, which cuts to 96
    // again.
    double value = (static_cast<double>(micLine.steps / 2) + static_cast<double>(volume) * MIC_MAX_VALUE) /
                   micLine.steps;
    // Mend: a volume outside 0..steps gave a value the control cannot hold, and one below 0 no
    // defined value at all. It is held to the control's range.
    if (value < 0) value = 0;
    if (value > MIC_MAX_VALUE) value = MIC_MAX_VALUE;
    std::vector<MIXERCONTROLDETAILS_UNSIGNED> items(MicItemCount(micLine.volumeControl));
    // A multiple-item control gets the same value in all its items.
    for (MIXERCONTROLDETAILS_UNSIGNED& item : items)
        item.dwValue = static_cast<DWORD>(value);
    MIXERCONTROLDETAILS details = MicDetails(micLine.volumeControl, items);
    return mixerSetControlDetails(MicMixerObject(), &details,
                                  MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}
