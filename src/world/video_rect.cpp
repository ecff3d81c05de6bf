// The movie in a rectangle: one player at a time, stopped before another starts.
#include "world/video_rect.h"

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "sound/movie_player.h"

sVIDEO_STATE VideoState = {};

// The interval is the frame loop's cap: kept here for the state and handed on in one step.
int SetVideoDrawInterval(int ms) {
    VideoState.drawInterval = ms;
    FrameCapMs = ms;
    return 1;
}

int ResetVideoState() {
    VideoState.shown = 1;
    GameMovie.Init();
    VideoState.left = VideoState.top = 0;
    VideoState.right = WinSizeX;
    VideoState.bottom = WinSizeY;
    SetVideoDrawInterval(0);
    VideoState.playing = 0;
    return 1;
}

int StopVideo() {
    GameMovie.Close();
    SetVideoDrawInterval(0);
    VideoState.playing = 0;
    return 1;
}

int PlayVideoInRect(const char* file, int x, int y, int width, int height, int drawInterval) {
    if (VideoState.playing) StopVideo();
    ResetVideoState();
    // A file the movie player cannot open leaves it with nothing to run; the state below is
    // kept all the same, so that StopVideo closes it as usual.
    GameMovie.Open(MainWindow, file ? file : "");
    GameMovie.SetRect(x, y, width, height);
    GameMovie.Play();
    SetVideoDrawInterval(drawInterval);
    VideoState.left = x;
    VideoState.top = y;
    VideoState.right = x + width;
    VideoState.bottom = y + height;
    VideoState.playing = 1;
    return 1;
}
