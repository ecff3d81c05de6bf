/*
 * Checks the word, coordinate, colour and result-code macros, and the random numbers that follow
 * seed 1.
 */
#include "win32.h"

#include <gtest/gtest.h>

TEST(TypesTest, PacksWordsAndCoordinatesAsWindowsDoes) {
    LPARAM lp = MAKELPARAM(-5, 300);
    // Read back signed: -5 is packed as the word 0xFFFB.
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 300);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(RandTest, FollowsTheClassicSequence) {
    win_srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(win_rand(), e);
}
