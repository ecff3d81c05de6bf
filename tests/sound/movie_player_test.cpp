#include "sound/movie_player.h"

#include <gtest/gtest.h>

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

} // namespace
