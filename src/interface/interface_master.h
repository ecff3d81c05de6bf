// The interface master's fixed visiting orders, kept as tables so that each order is written
// once: the window calls of InitInterface, MainInterface, the key and button passes of
// InterfaceInput, DrawInterface and CloseInterface.
#pragma once

#include <cstdint>

struct sWINDOW_CALL {
    const char* name;
    int (*call)();
};
struct sWINDOW_CLICK {
    const char* name;
    int (*call)(int x, int y);
};
// One draw of DrawInterface, made with the 2D draw-offset mode given (0 or 2).
struct sWINDOW_DRAW {
    int32_t offsetMode;
    const char* name;
    int (*call)();
};

constexpr int INIT_ORDER_COUNT = 23;
constexpr int MAIN_ORDER_COUNT = 20;
constexpr int KEY_ORDER_COUNT = 11;
constexpr int LEFT_DOWN_ORDER_COUNT = 17;
constexpr int LEFT_UP_ORDER_COUNT = 12;
constexpr int RIGHT_DOWN_ORDER_COUNT = 14;
constexpr int RIGHT_UP_ORDER_COUNT = 12;
constexpr int DRAW_ORDER_COUNT = 35;
constexpr int CLOSE_ORDER_COUNT = 14;

extern sWINDOW_CALL InterfaceInitOrder[INIT_ORDER_COUNT];
extern sWINDOW_CALL InterfaceMainOrder[MAIN_ORDER_COUNT];
// The message boxes come first on every pass and always; these are the windows after them,
// which wait while an amount or confirm box is open.
extern sWINDOW_CALL InterfaceMessageKey;
extern sWINDOW_CALL InterfaceKeyOrder[KEY_ORDER_COUNT];
// Left presses: the message boxes and the clan notice board always, then the others.
extern sWINDOW_CLICK InterfaceLeftDownFirst[2];
extern sWINDOW_CLICK InterfaceLeftDownOrder[LEFT_DOWN_ORDER_COUNT];
extern sWINDOW_CLICK InterfaceLeftUpFirst;
extern sWINDOW_CLICK InterfaceLeftUpOrder[LEFT_UP_ORDER_COUNT];
extern sWINDOW_CLICK InterfaceRightDownFirst;
extern sWINDOW_CLICK InterfaceRightDownOrder[RIGHT_DOWN_ORDER_COUNT];
extern sWINDOW_CLICK InterfaceRightUpFirst;
extern sWINDOW_CLICK InterfaceRightUpOrder[RIGHT_UP_ORDER_COUNT];
extern sWINDOW_DRAW InterfaceDrawOrder[DRAW_ORDER_COUNT];
extern sWINDOW_CALL InterfaceCloseOrder[CLOSE_ORDER_COUNT];

// The slide of one window: its offset grows while it is open and shrinks back once it closes.
constexpr int SLIDE_NARROW_START = 184, SLIDE_WIDE_START = 312;
constexpr int SLIDE_NARROW_CAP = 256, SLIDE_WIDE_CAP = 384;
// The presses and releases that came since the last step, handed to the windows at the mouse
// through the button passes of InterfaceInput; MainInterface starts with it.
void DeliverInterfaceButtons();
// The hot keys of the key pass, after the windows' own key handlers.
void RunInterfaceHotKeys();
