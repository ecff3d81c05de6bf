// What a mouse event in the game view does while playing: portrait buttons, the minimap, picking,
// walking toward the cursor, right-button skills and targets, and middle-button camera dragging.
#pragma once

// Action codes of `WorldMouseAction`.
constexpr int MOUSE_ACTION_LEFT_UP = 0;
constexpr int MOUSE_ACTION_LEFT_DOWN = 1;
constexpr int MOUSE_ACTION_LEFT_DRAG = 2; // also every move while the player's forced-move flag is set
constexpr int MOUSE_ACTION_MIDDLE_DRAG = 3;
constexpr int MOUSE_ACTION_RIGHT_DRAG = 4;
constexpr int MOUSE_ACTION_RIGHT_UP = 10;
constexpr int MOUSE_ACTION_RIGHT_DOWN = 11;

// A double click outside the interface, waiting for the left button to come up.
struct sDOUBLE_CLICK_REQUEST {
    int pending;
    int x, y; // game-view pixels
};
extern sDOUBLE_CLICK_REQUEST DoubleClickPending;
// Counts world clicks for the play logic.
extern int ClickCounter;

// 1 when handled, 0 when the player cannot act.
int WorldMouseAction(int code);
// Posts a double click at a game-view point.
void DoubleClickRequest(int x, int y);
// Heading 0..4095 from the player's screen point toward the mouse.
int GetSideViewDirection();
