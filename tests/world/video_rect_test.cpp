#include "world/video_rect.h"

#include "base/process_globals.h"
#include "base/shell_state.h"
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
