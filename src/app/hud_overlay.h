// The last 2D layer of a game frame: labels and speech balloons over units and ground items, the
// charge bar, the target portrait, the interface windows and the notices.
#pragma once

#include "win32.h"

struct smUNIT;

constexpr int LABEL_LIST_MAX = 1024;

// The units labelled in the current frame, farthest first, the hovered and selected ones last.
extern smUNIT* LabelList[LABEL_LIST_MAX];
extern int LabelCount;
// The screen point of the hovered label (the target window reads it).
extern POINT HudAnchor;

// The label distance (screen depth) from the settings record's View option.
int GetLabelRange();
int DrawHud();
int DrawGuideMapHud();

// Notice texts, drawn centred on the screen.
extern const char* const HudDisconnectTexts[5];
extern const char HudQuittingText[];
extern const char HudCloseWindowText[];
extern const char HudFightingText[];
