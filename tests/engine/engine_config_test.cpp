/*
 * Checks how the engine's settings file and the chat macro file are turned into fixed-size fields,
 * and where a segment meets a plane. The file tests put text into a scratch game directory, call
 * the reader on a bare file name and compare the resulting fields. Settings come back through a
 * pointer, whereas macros land in the global ShortCutMacros, which outlives a single test. Two of
 * the tests feed in the sample files from GAME_DATA_DIR, so editing those samples can break them.
 */
#include "engine/engine_config.h"

#include "engine/engine_math.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using testing_support::ScopedGameDir;

class EngineConfigTest : public ::testing::Test {
  protected:
    // The sine and cosine tables are filled once, before the first test of this suite reads a
    // file.
    static void SetUpTestSuite() { InitSinCosTables(); }

    // The reference leads to whatever ReadEngineConfig returned, and nothing here frees it. Each
    // test reads only once, so none relies on an earlier result surviving a second read.
    const smCONFIG& Read(const std::string& text) {
        game.dir().write("dravo.ini", text);
        return *ReadEngineConfig("dravo.ini");
    }

    ScopedGameDir game;
};

TEST_F(EngineConfigTest, MissingFileKeepsEveryDefault) {
    // The pointer is used unchecked: even without a file the reader must return a filled
    // configuration.
    const smCONFIG& c = *ReadEngineConfig("dravo.ini");
    EXPECT_EQ(c.windowed, 0);
    EXPECT_EQ(c.screenWidth, 800);
    EXPECT_EQ(c.screenHeight, 600);
    EXPECT_EQ(c.colorBits, 16);
    EXPECT_EQ(c.musicEnabled, 1);
    EXPECT_EQ(c.netTransferLevel, 2);
    EXPECT_EQ(c.stageLightBrightness, 160);
    EXPECT_EQ(c.stageLightContrast, 300);
    EXPECT_EQ(c.stageLightX, 256);
    EXPECT_EQ(c.stageLightY, -256);
    EXPECT_EQ(c.stageLightZ, 128);
}

// A file that exists but sets nothing still replaces the stage light: brightness 130 instead of
// 160, and the direction 0, -372, -93 instead of 256, -256, 128. Screen size and colour depth keep
// the defaults of a missing file.
TEST_F(EngineConfigTest, EmptyFileGivesTheComputedStageLight) {
    const smCONFIG& c = Read("");
    EXPECT_EQ(c.screenWidth, 800);
    EXPECT_EQ(c.colorBits, 16);
    EXPECT_EQ(c.stageLightBrightness, 130);
    EXPECT_EQ(c.stageLightContrast, 300);
    EXPECT_EQ(c.stageLightX, 0);
    EXPECT_EQ(c.stageLightY, -372);
    EXPECT_EQ(c.stageLightZ, -93);
}

TEST_F(EngineConfigTest, ReadsScreenServersAndQuality) {
    // The Korean keys are, in order, screen quality, then address and port of the main, data and
    // character servers, then background and menu pictures. The character server fills the
    // userServer fields.
    const smCONFIG& c = Read("*MODE 1\r\n*SCREENSIZE 1024 768\r\n*COLORMODE 32\r\n*화면품질 나쁨\r\n"
                             "*서버주소 10.0.0.1\r\n*서버포트 7000\r\n*데이타서버주소 10.0.0.2\r\n"
                             "*데이타서버포트 7001\r\n*캐릭터서버주소 10.0.0.3\r\n*캐릭터서버포트 7002\r\n"
                             "*배경화면 sky1.bmp sky2.bmp\r\n*메뉴화면 menu.bmp\r\n");
    // *MODE 1 leaves windowed at 0, and *COLORMODE 32 further down leaves colorBits at 16, the
    // same values as without a file.
    EXPECT_EQ(c.windowed, 0);
    EXPECT_EQ(c.screenWidth, 1024);
    EXPECT_EQ(c.screenHeight, 768);
    EXPECT_EQ(c.colorBits, 16);
    EXPECT_EQ(c.textureQuality, 2);
    EXPECT_STREQ(c.mainServerAddr, "10.0.0.1");
    EXPECT_EQ(c.mainServerPort, 7000);
    EXPECT_STREQ(c.dataServerAddr, "10.0.0.2");
    EXPECT_EQ(c.dataServerPort, 7001);
    EXPECT_STREQ(c.userServerAddr, "10.0.0.3");
    EXPECT_EQ(c.userServerPort, 7002);
    EXPECT_STREQ(c.backgroundImages[0], "sky1.bmp");
    EXPECT_STREQ(c.backgroundImages[1], "sky2.bmp");
    EXPECT_STREQ(c.menuImage, "menu.bmp");
}

TEST_F(EngineConfigTest, MissingValuesReadAsZeroAndUnknownWordsChangeNothing) {
    // The first quality word means normal and gives 1; the second, meaning best, isn't known and
    // leaves that 1 in place. A key given with too few values is different: the missing height
    // becomes 0, not the default of 600.
    const smCONFIG& c = Read("*SCREENSIZE 1024\n*화면품질 보통\n*화면품질 최고\n*mode 1\n*UNKNOWN 5\n\n");
    EXPECT_EQ(c.screenWidth, 1024);
    EXPECT_EQ(c.screenHeight, 0);
    EXPECT_EQ(c.textureQuality, 1);
}

TEST_F(EngineConfigTest, KeysAreCaseSensitive) {
    EXPECT_EQ(Read("*screensize 1024 768\n").screenWidth, 800);
}

// Names add up over repeated lines. The first line gives two, the second three, which makes five,
// so Fox on the third is dropped. The quotes keep Moss Giant together as one name and aren't
// stored.
TEST_F(EngineConfigTest, MonsterNamesStopAtFiveAndKeepQuotedBlanks) {
    const smCONFIG& c =
        Read("*MONSTER_KEY \"Moss Giant\" Imp\n*MONSTER_KEY Bat Crow Eel\n*MONSTER_KEY Fox\n");
    ASSERT_EQ(c.monsterNameCount, 5);
    EXPECT_STREQ(c.monsterNames[0], "Moss Giant");
    EXPECT_STREQ(c.monsterNames[1], "Imp");
    EXPECT_STREQ(c.monsterNames[2], "Bat");
    EXPECT_STREQ(c.monsterNames[4], "Eel");
}

// Plain and animated objects fill one list in the order of the file. Of the 60 lines, the 30 rocks
// take slots 0 to 29 and the first 20 mills slots 30 to 49, so slot 49 holds mill19.
TEST_F(EngineConfigTest, TerrainObjectsShareOneLimitOfFifty) {
    std::ostringstream text;
    for (int i = 0; i < 30; ++i)
        text << "*지형물체 rock" << i << ".ase\n";
    for (int i = 0; i < 30; ++i)
        text << "*지형애니 mill" << i << ".ase\n";
    const smCONFIG& c = Read(text.str());
    ASSERT_EQ(c.terrainObjectCount, 50);
    EXPECT_STREQ(c.terrainObjects[29], "rock29.ase");
    EXPECT_EQ(c.terrainObjectAnimated[29], 0);
    EXPECT_STREQ(c.terrainObjects[49], "mill19.ase");
    EXPECT_EQ(c.terrainObjectAnimated[49], 1);
    // The slot behind the last object stays an empty string.
    EXPECT_EQ(c.terrainObjects[50][0], 0);
}

TEST_F(EngineConfigTest, TerrainModelPositionIsFixedPoint) {
    const smCONFIG& c = Read("*지형모델 field\\meadow.ase 10.5\n");
    EXPECT_STREQ(c.terrainModelFile, "field\\meadow.ase");
    // Positions are stored in units of 1/256: 10.5 * 256 = 2688. The line gives no second
    // coordinate, so Z is 0.
    EXPECT_EQ(c.terrainModelX, 2688);
    EXPECT_EQ(c.terrainModelZ, 0);
}

// The last byte of a field is kept for the terminator, so 31 characters of the address and 63 of
// the picture name remain. Building a std::string from the field also shows that it is terminated.
TEST_F(EngineConfigTest, LongValuesAreCutToTheirField) {
    const std::string host(80, 'h');
    const smCONFIG& c = Read("*서버주소 " + host + "\n*메뉴화면 " + std::string(200, 'm') + "\n");
    EXPECT_EQ(std::string(c.mainServerAddr), host.substr(0, 31));
    EXPECT_EQ(std::string(c.menuImage), std::string(63, 'm'));
}

TEST_F(EngineConfigTest, SampleFileReads) {
    std::ifstream sample(std::string(GAME_DATA_DIR) + "/dravo.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << sample.rdbuf();
    // A sample that couldn't be opened reads as empty text, which would otherwise pass for an
    // empty settings file.
    ASSERT_FALSE(bytes.str().empty());
    const smCONFIG& c = Read(bytes.str());
    EXPECT_EQ(c.screenWidth, 800);
    EXPECT_EQ(c.textureQuality, 0);
    EXPECT_STREQ(c.mainServerAddr, "127.0.0.1");
    EXPECT_EQ(c.stageLightY, -372);
}

class ShortCutFileTest : public ::testing::Test {
  protected:
    ScopedGameDir game;
};

TEST_F(ShortCutFileTest, MissingFileEmptiesEveryMacro) {
    // One macro is dirtied first, so the check sees the reader clear it and not just a global that
    // was empty anyway.
    ShortCutMacros[3][0] = 'x';
    EXPECT_EQ(ReadShortCutFile("ShortCut.ini"), 0);
    for (const auto& m : ShortCutMacros)
        EXPECT_STREQ(m, "");
}

TEST_F(ShortCutFileTest, BackslashRBecomesACarriageReturn) {
    game.dir().write("shortcut.ini", "hello\\r\r\n"
                                     "bye\\Rignored rest\r\n"
                                     "plain text\r\n"
                                     "4\\rtail\n5\n6\n7\n8\n9\n"
                                     "ten\n"
                                     "eleven\n");
    ASSERT_EQ(ReadShortCutFile("ShortCut.ini"), 1);
    EXPECT_STREQ(ShortCutMacros[1], "hello\r");
    EXPECT_STREQ(ShortCutMacros[2], "bye\r");
    EXPECT_STREQ(ShortCutMacros[3], "plain text");
    EXPECT_STREQ(ShortCutMacros[4], "4\r"); // a small r ends the text too
    EXPECT_STREQ(ShortCutMacros[9], "9");
    EXPECT_STREQ(ShortCutMacros[0], "ten");
}

TEST_F(ShortCutFileTest, MacrosAreCutToNinetyNineCharacters) {
    game.dir().write("shortcut.ini", std::string(150, 'a') + "\r\n");
    ASSERT_EQ(ReadShortCutFile("shortcut.ini"), 1);
    EXPECT_EQ(std::string(ShortCutMacros[1]), std::string(99, 'a'));
}

TEST_F(ShortCutFileTest, SampleFileReads) {
    std::ifstream sample(std::string(GAME_DATA_DIR) + "/shortcut.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << sample.rdbuf();
    game.dir().write("shortcut.ini", bytes.str());
    ASSERT_EQ(ReadShortCutFile("ShortCut.ini"), 1);
    EXPECT_STREQ(ShortCutMacros[1], "Hello there!\r");
    EXPECT_STREQ(ShortCutMacros[4], "Want to trade?");
    EXPECT_NE(ShortCutMacros[0][0], 0);
}

// The points a, b and c span the plane y = 0. From y = 2 to y = -2 the segment crosses it halfway,
// at height 0. Ending at y = 1 it stops short of the plane, and staying at y = 2 it runs parallel;
// both must return 0, and out isn't looked at then.
TEST(SegmentCrossesPlaneTest, FindsTheCrossingWithinTheSegment) {
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 0, 1};
    const float p[3] = {0.5f, 2, 0.5f}, q[3] = {0.5f, -2, 0.5f};
    float out[3];
    ASSERT_EQ(SegmentCrossesPlane(out, p, q, a, b, c), 1);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    const float shortQ[3] = {0.5f, 1, 0.5f};
    EXPECT_EQ(SegmentCrossesPlane(out, p, shortQ, a, b, c), 0);
    const float flatQ[3] = {3, 2, 0.5f};
    EXPECT_EQ(SegmentCrossesPlane(out, p, flatQ, a, b, c), 0);
}

} // namespace
