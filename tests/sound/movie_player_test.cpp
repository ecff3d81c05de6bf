#include "sound/movie_player.h"

#include "dshow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// No movie decoder exists here: the player opens, stays empty, and every later call does nothing
// until Close, which balances the COM use of Init.
TEST(MoviePlayerTest, WithoutADecoderTheOpenPlayerHoldsNothingAndClosesCleanly) {
    MoviePlayer player;
    for (int round = 0; round < 2; round++) {
        EXPECT_GE(player.Init(), 0);
        EXPECT_EQ(player.Open(nullptr, "movie\\siege.avi"), 1);
        EXPECT_EQ(player.graph, nullptr);
        EXPECT_EQ(player.control, nullptr);
        EXPECT_EQ(player.videoWindow, nullptr);
        player.SetRect(42, 100, 307, 260);
        player.Play();
        player.Close();
        EXPECT_EQ(player.graph, nullptr);
    }
    // Each Init and Close pair is one COM use: the next Init on this thread is the first again.
    EXPECT_EQ(player.Init(), S_OK);
    player.Close();
}

// Interfaces a graph would give, writing each call into one shared log.
struct FakeControl : IMediaControl {
    std::string* log;
    explicit FakeControl(std::string* l) : log(l) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override {
        *log += "control.Release ";
        return 0;
    }
    HRESULT Run() override {
        *log += "Run ";
        return S_OK;
    }
    HRESULT Pause() override { return S_OK; }
    HRESULT Stop() override {
        *log += "Stop ";
        return S_OK;
    }
    HRESULT GetState(LONG, OAFilterState*) override { return S_OK; }
    HRESULT RenderFile(BSTR) override { return S_OK; }
    HRESULT StopWhenReady() override { return S_OK; }
};

struct FakeVideoWindow : IVideoWindow {
    std::string* log;
    explicit FakeVideoWindow(std::string* l) : log(l) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override {
        *log += "window.Release ";
        return 0;
    }
    HRESULT put_Caption(BSTR) override { return S_OK; }
    HRESULT put_WindowStyle(LONG) override { return S_OK; }
    HRESULT get_WindowStyle(LONG*) override { return S_OK; }
    HRESULT put_Visible(LONG) override { return S_OK; }
    HRESULT get_Visible(LONG*) override { return S_OK; }
    HRESULT put_Owner(OAHWND) override { return S_OK; }
    HRESULT get_Owner(OAHWND*) override { return S_OK; }
    HRESULT put_MessageDrain(OAHWND) override { return S_OK; }
    HRESULT SetWindowPosition(LONG l, LONG t, LONG w, LONG h) override {
        *log += "Position " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(w) + "," +
                std::to_string(h) + " ";
        return S_OK;
    }
    HRESULT GetWindowPosition(LONG*, LONG*, LONG*, LONG*) override { return S_OK; }
    HRESULT put_FullScreenMode(LONG) override { return S_OK; }
};

// An open player places its video window, runs the graph, and at the close lets go of what it
// holds, control first, without stopping the graph (the release ends it).
TEST(MoviePlayerTest, PlacesRunsAndReleasesWhatTheGraphGave) {
    std::string log;
    FakeControl control(&log);
    FakeVideoWindow window(&log);
    MoviePlayer player;
    ASSERT_EQ(player.Init(), S_OK);
    player.control = &control;
    player.videoWindow = &window;
    player.SetRect(42, 100, 307, 260);
    player.Play();
    player.Close();
    EXPECT_EQ(log, "Position 42,100,307,260 Run control.Release window.Release ");
    EXPECT_EQ(player.control, nullptr);
    EXPECT_EQ(player.videoWindow, nullptr);
    // The close ended the COM use of Init: the next Init is the first again.
    EXPECT_EQ(player.Init(), S_OK);
    player.Close();
}

} // namespace
