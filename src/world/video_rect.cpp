// The movie in a rectangle: one player at a time, stopped before another starts.
#include "world/video_rect.h"

#include "base/process_globals.h"
#include "sound/movie_player.h"

sVIDEO_STATE VideoState = {};

int ResetVideoState() {
    VideoState.shown = 1;
    GameMovie.Init();
    VideoState.left = VideoState.top = 0;
    VideoState.right = WinSizeX;
    VideoState.bottom = WinSizeY;
    VideoState.drawInterval = 0;
    VideoState.playing = 0;
    return 1;
}

int StopVideo() {
    GameMovie.Close();
    VideoState.drawInterval = 0;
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
    VideoState.drawInterval = drawInterval;
    VideoState.left = x;
    VideoState.top = y;
    VideoState.right = x + width;
    VideoState.bottom = y + height;
    VideoState.playing = 1;
    return 1;
}
