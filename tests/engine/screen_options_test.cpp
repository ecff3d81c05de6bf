/*
 * Feeds ReadScreenOptions a hand-written game.ini and checks the fields it leaves in the global
 * smConfig, which each test first resets to zero.
 */
#include "engine/engine_config.h"

#include "support/temp_dir.h"
#include "support/guards.h"

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedGameDir;

TEST(ScreenOptionsTest, LegacyReaderTakesOnlyExactOn) {
    ScopedGameDir game;
    testing_support::ScopedConfig config;
    game.dir().write("game.ini",
                     "[Screen]\r\nTurn=On\r\nWidth=1280\r\nHeight=720\r\nFPS=on\r\nLineHPNew=On\r\n"
                     "[Graphics]\r\nAntiAliasing=On\r\nFontAntiAliasing=2\r\n");
    smConfig = smCONFIG{};
    ReadScreenOptions();
    EXPECT_EQ(smConfig.screenWidth, 1280);
    EXPECT_EQ(smConfig.screenHeight, 720);
    // The file says FPS=on, and only the exact spelling On switches an option on.
    EXPECT_EQ(smConfig.showFps, 0);
    EXPECT_EQ(smConfig.largeHpBar, 1);
    EXPECT_EQ(smConfig.antiAliasing, 1);
    // The font setting is not stored as written: 2 becomes 5 here, and 1 becomes 4 in the next
    // test.
    EXPECT_EQ(smConfig.fontQuality, 5);
}

TEST(ScreenOptionsTest, SizeStaysUnlessTurnIsOn) {
    ScopedGameDir game;
    testing_support::ScopedConfig config;
    game.dir().write("game.ini", "[Screen]\r\nTurn=on\r\nWidth=1280\r\n[Graphics]\r\nFontAntiAliasing=1\r\n");
    smConfig = smCONFIG{};
    // 800 is a mark: Turn=on is not On, so Width=1280 must not replace it.
    smConfig.screenWidth = 800;
    ReadScreenOptions();
    EXPECT_EQ(smConfig.screenWidth, 800);
    EXPECT_EQ(smConfig.fontQuality, 4);
}

} // namespace
