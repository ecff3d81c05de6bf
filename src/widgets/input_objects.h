// The mouse and keyboard objects of the game-core hub. Each is at once the current state of its
// device and the event record handed to the widgets, which read the kind, position, wheel steps,
// key code or character straight from it.
#pragma once

#include "win32.h"

#include <cstdint>

// Set by the first mouse object and never cleared.
extern int bMouseCreated;

class CMouse {
  public:
    CMouse();
    virtual ~CMouse();
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    // A button message offered to the hub's windows; 1 when one took it. Ends a pending release
    // of the pointer hold before the offer. Nothing happens before the hub is ready.
    int OnButton(UINT message);
    // 513 -> 1 (left down), 514 -> 2 (left up), 516 -> 3 (right down), 517 -> 4 (right up), else -1.
    static int TranslateButton(UINT message);
    // Every move reaches every window; the kind of the last button or wheel event stays.
    void OnMove(int newX, int newY);
    // The signed wheel delta: kind 8 for a delta of 0 or more, 7 below; steps = delta / 120.
    int OnWheel(short delta);
    void SetCapturedByUI(int flag);
    // A newer window that opens holds the pointer; the older interface and the world leave it be.
    void CaptureForUI();
    // A closing window lets the hold end at the next button message.
    void ReleaseOnNextButton();

    int32_t x = 0, y = 0;
    int32_t capturedByUI = 0;
    int32_t releasePending = 0;
    int32_t kind = -1;
    int16_t wheelSteps = 0;
};

class CKeyboard {
  public:
    static constexpr int kKindKeyDown = 1;
    static constexpr int kKindKeyUp = 2;
    static constexpr int kKindChar = 3;

    CKeyboard();
    virtual ~CKeyboard();
    CKeyboard(const CKeyboard&) = delete;
    CKeyboard& operator=(const CKeyboard&) = delete;

    // down not 0 for a key going down. Codes above 255 are not offered (0). A key going up also
    // clears the shell's own key-state entry.
    int OnKey(unsigned key, int down);
    int OnChar(int value);
    // 0 for codes above 255.
    int IsKeyDown(unsigned key) const;

    int32_t kind = 0;
    char character = 0;
    int32_t keyCode = 0;
    int32_t keyTable[256] = {};
};
