#include "world/video_rect.h"

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "objbase.h"
#include "sound/movie_player.h"
#include "support/guards.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

class VideoRectTest : public ::testing::Test {
  protected:
    ScopedBytes<sVIDEO_STATE> state_{VideoState};
    ScopedValue<int> width_{WinSizeX, 800}, height_{WinSizeY, 600};
    ScopedValue<int> cap_{FrameCapMs, 0};
};

TEST_F(VideoRectTest, AMovieThatCannotOpenStillKeepsItsRectangleUntilStopped) {
    VideoState = {};
    EXPECT_EQ(PlayVideoInRect("video\\siege.avi", 100, 50, 320, 240, 40), 1);
    EXPECT_EQ(GameMovie.graph, nullptr) << "this platform opens no movie";
    EXPECT_EQ(VideoState.playing, 1);
    EXPECT_EQ(VideoState.shown, 1);
    EXPECT_EQ(VideoState.left, 100);
    EXPECT_EQ(VideoState.top, 50);
    EXPECT_EQ(VideoState.right, 420);
    EXPECT_EQ(VideoState.bottom, 290);
    EXPECT_EQ(VideoState.drawInterval, 40);
    EXPECT_EQ(FrameCapMs, 40) << "the frame loop draws under the movie's interval";

    // A second movie replaces the first, with its own rectangle and interval.
    EXPECT_EQ(PlayVideoInRect("video\\other.avi", 0, 0, 64, 32, -1), 1);
    EXPECT_EQ(VideoState.right, 64);
    EXPECT_EQ(VideoState.drawInterval, -1);
    EXPECT_EQ(FrameCapMs, -1);

    EXPECT_EQ(StopVideo(), 1);
    EXPECT_EQ(VideoState.playing, 0);
    EXPECT_EQ(VideoState.drawInterval, 0);
    EXPECT_EQ(FrameCapMs, 0);
}

// How many preparations of the movie player are open on this thread: the count is read by closing
// them all and opened again as it was.
int OpenPreparations() {
    int depth = 0;
    for (;;) {
        const HRESULT first = CoInitialize(nullptr);
        CoUninitialize();
        if (first == S_OK) break;
        CoUninitialize();
        ++depth;
    }
    for (int i = 0; i < depth; ++i)
        CoInitialize(nullptr);
    return depth;
}

// Each movie prepares the player anew; one that plays is closed before the next is opened, so no
// preparation is left open behind the second movie once it is stopped.
TEST_F(VideoRectTest, ASecondMovieClosesTheFirstBeforeItsOwnIsPrepared) {
    const int before = OpenPreparations();
    VideoState = {};
    PlayVideoInRect("video\\first.avi", 0, 0, 64, 32, 0);
    EXPECT_EQ(OpenPreparations(), before + 1);
    PlayVideoInRect("video\\second.avi", 0, 0, 64, 32, 0);
    EXPECT_EQ(OpenPreparations(), before + 1) << "the first movie's preparation was left open";
    StopVideo();
    EXPECT_EQ(OpenPreparations(), before);
}

TEST_F(VideoRectTest, TheResetCoversTheWholeScreen) {
    VideoState = {1, 5, 5, 10, 10, 0, 30};
    ResetVideoState();
    GameMovie.Close();
    EXPECT_EQ(VideoState.playing, 0);
    EXPECT_EQ(VideoState.right, 800);
    EXPECT_EQ(VideoState.bottom, 600);
    EXPECT_EQ(VideoState.drawInterval, 0);
}

} // namespace
