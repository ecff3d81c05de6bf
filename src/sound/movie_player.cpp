/*
 * Plays a movie in a child window of the owner through a DirectShow filter graph. Init enters COM
 * and clears the pointers, Open builds the graph and fetches its interfaces, SetRect and Play act
 * on those that exist, and Close releases them and leaves COM. Each Init needs one Close, on the
 * same thread.
 */
#include "sound/movie_player.h"

#include "dshow.h"
#include "win32.h"

MoviePlayer GameMovie;

namespace {

// Takes the pointer by reference so that it is null after the release, and a second Drop does
// nothing.
template <class T> void Drop(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

} // namespace

// The pointers are overwritten without a release, so a player still holding a graph must go
// through Close first.
HRESULT MoviePlayer::Init() {
    HRESULT hr = CoInitialize(nullptr);
    graph = nullptr;
    control = nullptr;
    events = nullptr;
    videoWindow = nullptr;
    audio = nullptr;
    video = nullptr;
    seeking = nullptr;
    position = nullptr;
    return hr;
}

int MoviePlayer::Open(HWND window, const char* fileName) {
    ownerWindow = window;
    WCHAR name[MAX_PATH];
    name[0] = 0;
    if (fileName && MultiByteToWideChar(CP_ACP, 0, fileName, -1, name, MAX_PATH) == 0) name[0] = 0;
    if (CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph)) != S_OK ||
        !graph) {
        // No movie decoding here: the player stays closed and the later calls do nothing.
        graph = nullptr;
        return 1;
    }
    graph->RenderFile(name, nullptr);
    // Each query that succeeds adds a reference, which Close gives back; one that fails leaves its
    // pointer null for the later checks.
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&videoWindow));
    graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video));
    graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    if (videoWindow && video) {
        videoWindow->put_Owner(reinterpret_cast<OAHWND>(window));
        videoWindow->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    }
    return 1;
}

void MoviePlayer::Play() {
    if (control) control->Run();
    UpdateWindow(ownerWindow);
}

void MoviePlayer::SetRect(int x, int y, int width, int height) {
    if (videoWindow) videoWindow->SetWindowPosition(x, y, width, height);
    UpdateWindow(ownerWindow);
}

void MoviePlayer::Close() {
    // Whatever the graph gave is released, even when the control interface is missing. Releasing
    // the graph ends playback and removes its window.
    Drop(control);
    Drop(events);
    Drop(videoWindow);
    Drop(audio);
    Drop(video);
    Drop(seeking);
    Drop(position);
    Drop(graph);
    // Comes last, since the interfaces must be released while COM is still up.
    CoUninitialize();
}
