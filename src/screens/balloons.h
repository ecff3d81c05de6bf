// The speech balloons, name plates and centred notices drawn over the game view.
#pragma once

#include "win32.h"

struct IDirect3DTexture9;

// Speech balloon with a clan mark image (null none) and clan name (frame A).
int DrawChatBalloon(int x, int y, const char* text, int lineWidth, IDirect3DTexture9* mark,
                    const char* clanName, DWORD colour, int highlight, int markType, int titleType);
// The same in frame B: no title, no clan name.
int DrawChatBalloonB(int x, int y, const char* text, int lineWidth, IDirect3DTexture9* mark, DWORD colour,
                     int highlight);
// Two lines: the first above the second, each in its own colour.
int DrawNamePlate(int x, int y, const char* firstLine, const char* secondLine, DWORD firstColour,
                  DWORD secondColour, IDirect3DTexture9* mark, int highlight, int markType, int titleType);
// A notice box with its top-left corner at (x, y).
int DrawTextBalloon(int x, int y, const char* text, int lineWidth, int style);
// A text box in clan-box pieces to the left of x, its lines 14 pixels apart.
int DrawPortraitBalloon(int x, int y, const char* text, int lineWidth, DWORD colour);
