// The audio mixer devices of WinMM. There are none here: no recording line or microphone level
// can be reached, so every device number is refused and the callers' no-mixer path applies.
#include "mmsystem.h"

UINT mixerGetNumDevs() {
    return 0;
}

MMRESULT mixerGetDevCapsA(UINT_PTR, LPMIXERCAPSA, UINT) {
    return MMSYSERR_BADDEVICEID;
}

MMRESULT mixerOpen(LPHMIXER mixer, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
    if (mixer) *mixer = nullptr;
    return MMSYSERR_BADDEVICEID;
}

MMRESULT mixerClose(HMIXER) {
    return MMSYSERR_INVALHANDLE;
}
MMRESULT mixerGetLineInfoA(HMIXEROBJ, LPMIXERLINEA, DWORD) {
    return MMSYSERR_INVALHANDLE;
}
MMRESULT mixerGetLineControlsA(HMIXEROBJ, LPMIXERLINECONTROLSA, DWORD) {
    return MMSYSERR_INVALHANDLE;
}
MMRESULT mixerGetControlDetailsA(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD) {
    return MMSYSERR_INVALHANDLE;
}
MMRESULT mixerSetControlDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD) {
    return MMSYSERR_INVALHANDLE;
}
