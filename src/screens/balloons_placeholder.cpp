#include "screens/balloons.h"

// PLACEHOLDER: waits for the start-screen message boxes and speech balloons; nothing is drawn.
int DrawChatBalloon(int, int, const char*, int, int, const char*, DWORD, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the speech balloons; nothing is drawn.
int DrawChatBalloonB(int, int, const char*, int, int, DWORD, int) {
    return 0;
}
// PLACEHOLDER: waits for the speech balloons; nothing is drawn.
int DrawNamePlate(int, int, const char*, const char*, DWORD, DWORD, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the start-screen notice box; nothing is drawn.
int DrawTextBalloon(int, int, const char*, int, int) {
    return 0;
}
