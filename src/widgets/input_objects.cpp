/*
 * Turns window messages into mouse and keyboard state and passes each event on to lpGameCore. The
 * handlers fill in their fields before that call, because the hub is given only the object itself
 * and the event has to be read from it. Buttons and the wheel wait until HubReady, while moves,
 * keys and characters need just a hub pointer.
 */
#include "widgets/input_objects.h"

#include "base/input_state.h"
#include "widgets/game_core.h"

int bMouseCreated = 0;

namespace {

bool HubReady() {
    return lpGameCore && lpGameCore->ready;
}

} // namespace

CMouse::CMouse() {
    bMouseCreated = 1;
}

CMouse::~CMouse() = default;

int CMouse::TranslateButton(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
        return 1;
    case WM_LBUTTONUP:
        return 2;
    case WM_RBUTTONDOWN:
        return 3;
    case WM_RBUTTONUP:
        return 4;
    default:
        return -1;
    }
}

int CMouse::OnButton(UINT message) {
    if (!HubReady()) return 0;
    if (releasePending) {
        releasePending = 0;
        capturedByUI = 0;
    }
    kind = TranslateButton(message);
    return lpGameCore->OnMouseButton(this);
}

void CMouse::OnMove(int newX, int newY) {
    x = newX;
    y = newY;
    if (lpGameCore) lpGameCore->OnMouseMove(this);
}

int CMouse::OnWheel(short delta) {
    if (!HubReady()) return 0;
    // The division drops part steps: a delta of 240 gives 2 and -120 gives -1, while 60 gives 0
    // with kind still 8.
    wheelSteps = static_cast<int16_t>(delta / 120);
    kind = delta >= 0 ? 8 : 7;
    return lpGameCore->OnMouseWheel(this);
}

void CMouse::SetCapturedByUI(int flag) {
    capturedByUI = flag;
    // A new hold cancels a pending release, or the next button message would end it at once.
    if (flag == 1) releasePending = 0;
}

void CMouse::CaptureForUI() {
    SetCapturedByUI(1);
}

void CMouse::ReleaseOnNextButton() {
    releasePending = 1;
}

CKeyboard::CKeyboard() = default;

CKeyboard::~CKeyboard() = default;

int CKeyboard::OnKey(unsigned key, int down) {
    kind = down ? kKindKeyDown : kKindKeyUp;
    if (key > 255) return 0;
    if (down) {
        keyTable[key] = 1;
    } else {
        keyTable[key] = 0;
        KeyDownTable[key] = 0;
    }
    keyCode = static_cast<int32_t>(key);
    return lpGameCore ? lpGameCore->OnKey(this) : 0;
}

int CKeyboard::OnChar(int value) {
    kind = kKindChar;
    character = static_cast<char>(value & 0xFF);
    return lpGameCore ? lpGameCore->OnChar(this) : 0;
}

int CKeyboard::IsKeyDown(unsigned key) const {
    return key > 255 ? 0 : keyTable[key];
}
