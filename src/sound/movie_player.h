// Movie playback inside a rectangle of the game window: a thin owner of one filter graph.
#pragma once

#include "win32_types.h"

struct IGraphBuilder;
struct IMediaControl;
struct IMediaEventEx;
struct IVideoWindow;
struct IBasicAudio;
struct IBasicVideo;
struct IMediaSeeking;
struct IMediaPosition;

class MoviePlayer {
  public:
    HWND ownerWindow = nullptr;
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IVideoWindow* videoWindow = nullptr;
    IBasicAudio* audio = nullptr;
    IBasicVideo* video = nullptr;
    IMediaSeeking* seeking = nullptr;
    IMediaPosition* position = nullptr;

    // Starts COM use for this movie; the player holds nothing afterwards.
    HRESULT Init();
    // Builds the graph for the file and puts its video window into the owner. Always 1: a file
    // that cannot be shown leaves a player with nothing to run, which the caller closes as usual.
    int Open(HWND window, const char* fileName);
    void Play();
    void SetRect(int x, int y, int width, int height);
    // Releases everything the graph gave and ends the COM use of Init.
    void Close();
};

extern MoviePlayer GameMovie;
