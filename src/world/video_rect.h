// One movie shown inside a rectangle of the game window while play goes on around it.
#pragma once

#include <cstdint>

struct sVIDEO_STATE {
    int32_t playing;
    int32_t left, top, right, bottom; // window pixels
    int32_t shown;                    // the player was prepared
    // Handed to the frame loop: 1..1000 draws at most once per that many ms, negative only when
    // the loop's own switch allows it, 0 no limit.
    int32_t drawInterval;
};
extern sVIDEO_STATE VideoState;

int PlayVideoInRect(const char* file, int x, int y, int width, int height, int drawInterval);
int StopVideo();
int ResetVideoState();
// Sets the draw interval and hands it to the frame loop's cap.
int SetVideoDrawInterval(int ms);
