// The audio mixer devices of WinMM. The host's capture level is not reached: there is no device,
// so every device number is refused and the callers' no-mixer path applies, unless a test
// installed its in-memory device (sound/test_mixer.h).
#include "mmsystem.h"
#include "sound/test_mixer.h"

#include <cstring>
#include <mutex>

namespace {

// Line ids go out in dwLineID and come back through MIXER_GETLINEINFOF_LINEID, so FillMixerLine
// and the line queries must agree on them. Destination number 0 stands for the speakers and 1 for
// recording.
constexpr DWORD SPEAKERS_LINE = 0xFFFF0000u;
constexpr DWORD RECORDING_LINE = 0xFFFF0001u;
constexpr DWORD MICROPHONE_LINE = 0x00010001u;
// Control ids belong to the whole device, not to one line: a details call names its control by
// this id alone.
constexpr DWORD VOLUME_CONTROL = 1;
constexpr DWORD MUTE_CONTROL = 2;
constexpr DWORD MAX_VALUE = 65535;

// One in-memory device shared by the test hooks and the mixer functions. Every field is read and
// written with mu held, and mu is not recursive, so code that holds it must not call the plat
// functions below, which lock it again.
struct TestMixer {
    std::mutex mu;
    bool installed = false;
    // Only reported to callers as the volume control's step count; a written volume is not rounded
    // to it.
    DWORD steps = 0;
    DWORD volume = 0;
    bool muted = false;
    int openCount = 0;
};
// Created on first use and never deleted, so the mutex still exists for calls made while other
// static objects are being destroyed.
TestMixer& TestMixerDevice() {
    static TestMixer* device = new TestMixer;
    return *device;
}
// The one handle the device hands out; the device number 0 names it too.
HMIXER DeviceHandle() {
    // A constant that is compared and never dereferenced. Two opens get the same value, so
    // openCount is the only record of how many are outstanding.
    return reinterpret_cast<HMIXER>(static_cast<uintptr_t>(0x6D697830u));
}

// Reads installed without locking, so the caller must hold mu. A null object passes because it is
// the same as device number 0.
bool IsTestMixer(HMIXEROBJ object) {
    return TestMixerDevice().installed &&
           (object == nullptr || reinterpret_cast<HMIXER>(object) == DeviceHandle());
}

void CopyMixerName(char* out, size_t size, const char* text) {
    std::strncpy(out, text, size - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand;
    // size must be at least 1.
    out[size - 1] = 0;
}

// The line by destination, by source of the recording destination or by id; false for none.
bool FillMixerLine(MIXERLINEA& line, DWORD lineId) {
    // The caller's cbStruct has to survive the memset. For an unknown id the struct has still been
    // cleared by the time false is returned.
    const DWORD size = line.cbStruct;
    std::memset(&line, 0, sizeof line);
    line.cbStruct = size;
    line.cChannels = 1;
    line.dwLineID = lineId;
    switch (lineId) {
    case SPEAKERS_LINE:
        line.dwDestination = 0;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
        CopyMixerName(line.szName, sizeof line.szName, "Speakers");
        return true;
    case RECORDING_LINE:
        line.dwDestination = 1;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
        // The single connection is the microphone, which MIXER_GETLINEINFOF_SOURCE finds as source
        // 0 of destination 1.
        line.cConnections = 1;
        CopyMixerName(line.szName, sizeof line.szName, "Recording");
        return true;
    case MICROPHONE_LINE:
        line.dwDestination = 1;
        line.dwSource = 0;
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
        // Must match the controls that mixerGetLineControlsA fills in, as its
        // MIXER_GETLINECONTROLSF_ALL query accepts exactly this count.
        line.cControls = 2;
        CopyMixerName(line.szName, sizeof line.szName, "Microphone");
        return true;
    default:
        return false;
    }
}

// The id must already be one of the two control ids, because anything other than the volume is
// described as the mute switch. The steps value is used for the volume alone.
void FillMixerControl(MIXERCONTROLA& control, DWORD id, DWORD steps) {
    std::memset(&control, 0, sizeof control);
    control.cbStruct = sizeof control;
    control.dwControlID = id;
    // Uniform means one value covers all channels, which is why the details functions read or
    // write a single element whatever cChannels says.
    control.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    if (id == VOLUME_CONTROL) {
        control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        control.Bounds.dwMaximum = MAX_VALUE;
        control.Metrics.cSteps = steps;
        CopyMixerName(control.szName, sizeof control.szName, "Volume");
    } else {
        control.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
        control.Bounds.dwMaximum = 1;
        CopyMixerName(control.szName, sizeof control.szName, "Mute");
    }
}

} // namespace

namespace plat {

// Installing again resets everything. A handle from an earlier install still compares equal, but
// closing it is refused until a new open raises the count from 0.
void InstallTestMixer(DWORD volumeSteps) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    TestMixerDevice().installed = true;
    TestMixerDevice().steps = volumeSteps;
    TestMixerDevice().volume = 0;
    TestMixerDevice().muted = false;
    TestMixerDevice().openCount = 0;
}
void RemoveTestMixer() {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    // Volume, mute and open count keep their last values, so a test can still read them after
    // removal, until the next install.
    TestMixerDevice().installed = false;
}
bool TestMixerInstalled() {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    return TestMixerDevice().installed;
}
DWORD TestMixerVolume() {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    return TestMixerDevice().volume;
}
void SetTestMixerVolume(DWORD value) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    // Clamped like a write through mixerSetControlDetails: 70000 is stored as 65535.
    TestMixerDevice().volume = value > MAX_VALUE ? MAX_VALUE : value;
}
bool TestMixerMuted() {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    return TestMixerDevice().muted;
}
int TestMixerOpenHandles() {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    return TestMixerDevice().openCount;
}

} // namespace plat

UINT mixerGetNumDevs() {
    // The lock is taken inside TestMixerInstalled, so none is taken here.
    return plat::TestMixerInstalled() ? 1 : 0;
}

MMRESULT mixerGetDevCapsA(UINT_PTR device, LPMIXERCAPSA caps, UINT size) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    // Accepts either device number 0 or an open handle cast to an integer, while mixerOpen takes
    // the number only. This check precedes the argument checks, so without a device even a null
    // caps gives MMSYSERR_BADDEVICEID.
    if (!TestMixerDevice().installed || (device != 0 && reinterpret_cast<HMIXER>(device) != DeviceHandle()))
        return MMSYSERR_BADDEVICEID;
    if (!caps || size < sizeof(MIXERCAPSA)) return MMSYSERR_INVALPARAM;
    std::memset(caps, 0, sizeof *caps);
    CopyMixerName(caps->szPname, sizeof caps->szPname, "Test mixer");
    caps->cDestinations = 2;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerOpen(LPHMIXER mixer, UINT device, DWORD_PTR, DWORD_PTR, DWORD) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    // Cleared before any check, so a refused open leaves a null handle and not a stale one.
    if (mixer) *mixer = nullptr;
    if (!TestMixerDevice().installed || device != 0) return MMSYSERR_BADDEVICEID;
    if (!mixer) return MMSYSERR_INVALPARAM;
    ++TestMixerDevice().openCount;
    *mixer = DeviceHandle();
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    // The count test refuses one close too many and keeps openCount from going below 0.
    if (!TestMixerDevice().installed || mixer != DeviceHandle() || TestMixerDevice().openCount == 0)
        return MMSYSERR_INVALHANDLE;
    --TestMixerDevice().openCount;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, LPMIXERLINEA line, DWORD flags) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    if (!IsTestMixer(mixer)) return MMSYSERR_INVALHANDLE;
    if (!line || line->cbStruct < sizeof(MIXERLINEA)) return MMSYSERR_INVALPARAM;
    // The id is settled from the caller's fields first, because FillMixerLine clears the struct
    // that holds them.
    DWORD id = 0;
    // The low four bits select the query; higher bits, such as those telling what kind of object
    // was passed, are ignored.
    switch (flags & 0x0000000Fu) {
    case MIXER_GETLINEINFOF_DESTINATION:
        if (line->dwDestination > 1) return MIXERR_INVALLINE;
        id = line->dwDestination == 0 ? SPEAKERS_LINE : RECORDING_LINE;
        break;
    case MIXER_GETLINEINFOF_SOURCE:
        if (line->dwDestination != 1 || line->dwSource != 0) return MIXERR_INVALLINE;
        id = MICROPHONE_LINE;
        break;
    case MIXER_GETLINEINFOF_LINEID:
        id = line->dwLineID;
        break;
    default:
        return MMSYSERR_NOTSUPPORTED;
    }
    // An id passed in by the caller is checked only here, by the default case of FillMixerLine.
    return FillMixerLine(*line, id) ? MMSYSERR_NOERROR : MIXERR_INVALLINE;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, LPMIXERLINECONTROLSA controls, DWORD flags) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    if (!IsTestMixer(mixer)) return MMSYSERR_INVALHANDLE;
    if (!controls || !controls->pamxctrl || controls->cbmxctrl < sizeof(MIXERCONTROLA))
        return MMSYSERR_INVALPARAM;
    const DWORD steps = TestMixerDevice().steps;
    switch (flags & 0x0000000Fu) {
    case MIXER_GETLINECONTROLSF_ALL:
        if (controls->dwLineID != MICROPHONE_LINE)
            return controls->cControls ? MIXERR_INVALLINE : MMSYSERR_NOERROR;
        // The caller must ask for the exact count, since both array elements are written below.
        if (controls->cControls != 2) return MMSYSERR_INVALPARAM;
        FillMixerControl(controls->pamxctrl[0], VOLUME_CONTROL, steps);
        FillMixerControl(controls->pamxctrl[1], MUTE_CONTROL, steps);
        return MMSYSERR_NOERROR;
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
        // The queries for one control ignore cControls and write only the first element.
        if (controls->dwLineID != MICROPHONE_LINE) return MIXERR_INVALLINE;
        if (controls->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME)
            FillMixerControl(controls->pamxctrl[0], VOLUME_CONTROL, steps);
        else if (controls->dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE)
            FillMixerControl(controls->pamxctrl[0], MUTE_CONTROL, steps);
        else
            return MIXERR_INVALCONTROL;
        return MMSYSERR_NOERROR;
    case MIXER_GETLINECONTROLSF_ONEBYID:
        // The line id is not consulted here, as a control id is enough to find the control.
        if (controls->dwControlID != VOLUME_CONTROL && controls->dwControlID != MUTE_CONTROL)
            return MIXERR_INVALCONTROL;
        FillMixerControl(controls->pamxctrl[0], controls->dwControlID, steps);
        return MMSYSERR_NOERROR;
    default:
        return MMSYSERR_NOTSUPPORTED;
    }
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    if (!IsTestMixer(mixer)) return MMSYSERR_INVALHANDLE;
    // Checked before details is looked at, so an unsupported query gives MMSYSERR_NOTSUPPORTED
    // even with a null struct.
    if ((flags & 0x0000000Fu) != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_NOTSUPPORTED;
    if (!details || !details->paDetails || details->cChannels < 1) return MMSYSERR_INVALPARAM;
    if (details->dwControlID == VOLUME_CONTROL) {
        // The required element size depends on the control, so it can be checked only once the id
        // is known.
        if (details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED)) return MMSYSERR_INVALPARAM;
        static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue = TestMixerDevice().volume;
        return MMSYSERR_NOERROR;
    }
    if (details->dwControlID == MUTE_CONTROL) {
        if (details->cbDetails < sizeof(MIXERCONTROLDETAILS_BOOLEAN)) return MMSYSERR_INVALPARAM;
        static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(details->paDetails)->fValue =
            TestMixerDevice().muted ? 1 : 0;
        return MMSYSERR_NOERROR;
    }
    return MIXERR_INVALCONTROL;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details, DWORD flags) {
    std::lock_guard<std::mutex> lock(TestMixerDevice().mu);
    if (!IsTestMixer(mixer)) return MMSYSERR_INVALHANDLE;
    if ((flags & 0x0000000Fu) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_NOTSUPPORTED;
    if (!details || !details->paDetails || details->cChannels < 1) return MMSYSERR_INVALPARAM;
    if (details->dwControlID == VOLUME_CONTROL) {
        if (details->cbDetails < sizeof(MIXERCONTROLDETAILS_UNSIGNED)) return MMSYSERR_INVALPARAM;
        const DWORD value = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue;
        // Clamping before the store keeps the volume within the bounds that FillMixerControl
        // reports.
        TestMixerDevice().volume = value > MAX_VALUE ? MAX_VALUE : value;
        return MMSYSERR_NOERROR;
    }
    if (details->dwControlID == MUTE_CONTROL) {
        if (details->cbDetails < sizeof(MIXERCONTROLDETAILS_BOOLEAN)) return MMSYSERR_INVALPARAM;
        // Any non-zero value mutes; it is stored as a bool, so writing 5 reads back as 1.
        TestMixerDevice().muted =
            static_cast<const MIXERCONTROLDETAILS_BOOLEAN*>(details->paDetails)->fValue != 0;
        return MMSYSERR_NOERROR;
    }
    return MIXERR_INVALCONTROL;
}
