// The sky: the sky file reader, the set changes and their cross-fades, the delayed area light, the
// fog easing, lightning, the indoor light table and the strike path.
#include "../platform/d3d9_fixture.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "engine/player_view.h"
#include "engine/render_pipeline.h"
#include "engine/sky.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "units/unit_services.h"
#include "win32.h"
#include "win32_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedGameDir;

// Direct3D passes the fog start and end as the bits of a float inside a DWORD. Copying the bytes
// gives the float back without a numeric conversion.
float FloatOf(DWORD bits) {
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Puts the process-wide sky state back to what the game has before the sky file is read.
void ResetSkyState() {
    MainSky.ReleaseSets();
    MainSky.Init();
    MainSky.loaded = 0;
    MainSky.testMode = 0;
    MainSky.fadeAPrevious = MainSky.fadeBCurrent = MainSky.fadeBPrevious = MainSky.fadeBDone = 0;
    for (int k = 0; k < 3; ++k)
        AreaLightColor[k] = AreaLightTarget[k] = 0;
    DarknessLevel = DarknessTarget = 0;
    MainPipeline.hwFogReady = 0;
    // The easing test relies on these starting values: its fog end reads 3000 until the first
    // eased value reaches the device.
    MainPipeline.hwFogStart = 400.0f;
    MainPipeline.hwFogEnd = 3000.0f;
    MainPipeline.hwFogColour = 0xC0C0C0C0;
    // Hour 12 is a day hour. Hours 1 and 2 would turn codes 20 and 21 into code 512, so the table
    // of codes below needs the day.
    GameHour = 12;
}

// Every test works on the one global MainSky, so the fixture resets it both before and after each
// test and gives each its own game folder. Tests load a sky through LoadSky or LoadPlainSets,
// change it with SetSky or SelectSkyForCode, then let time pass with RunLogicSteps.
class SkyTest : public ::testing::Test {
  protected:
    ScopedGameDir game;

    void SetUp() override { ResetSkyState(); }
    void TearDown() override {
        ResetSkyState();
        // Many tests point PlayerUnit at a unit on their own stack, which is gone by now. Clearing
        // it keeps the dead pointer out of the next test.
        PlayerUnit = nullptr;
    }

    // Writes a sky file into the game folder and reads it; the result of the read.
    int LoadSky(const std::string& text) {
        game.dir().write("effect/sky/test32.txt", text);
        return MainSky.LoadFile("Effect\\Sky\\test32.txt");
    }
    // n sets without layers that differ by their light and darkness (= index), with fog on in
    // the odd ones.
    int LoadPlainSets(int n) {
        std::string text;
        for (int i = 0; i < n; ++i) {
            // The values tell the sets apart: set 3 gets darkness 3 and light 3 6 9, so a check on
            // any of them also shows which set was used.
            text += "set" + std::to_string(i) + " {\nLightDark: " + std::to_string(i) +
                    "\nLightColor: " + std::to_string(i) + " " + std::to_string(2 * i) + " " +
                    std::to_string(3 * i) + "\n";
            if (i % 2) text += "Fog: r 2000 t 2800 c 100 110 120 255\n";
            text += "}\n";
        }
        return LoadSky(text);
    }
    std::string ErrorLog() { return game.dir().read("error.log"); }

    // Logic steps at 70 a second on the driven clock, each one the sky's step as the effect
    // systems run it.
    void RunLogicSteps(int count) {
        for (int i = 0; i < count; ++i) {
            // A step lasts 1000/70 ms, which is no whole number, so the rest is carried on. The
            // steps advance 14, 14, 14 and then 15 ms (1060 / 70, rest 10), and 70 steps make
            // exactly 1000 ms.
            stepRemainder += 1000;
            plat::ClockAdvance(stepRemainder / 70);
            stepRemainder %= 70;
            UpdateSkyAndAreaLight();
        }
    }
    // Kept between calls, so that a run split in two, such as 300 steps and then 1, moves the
    // clock just as one run of 301 would.
    int stepRemainder = 0;
};

// --- The sky file -------------------------------------------------------------------------

TEST_F(SkyTest, ReadsSetsLayersAndTheValuesCarriedOver) {
    // The file mixes the spellings the reader has to accept: keys in any case (lightdark, FOG),
    // free label words before the numbers (Alpha:, x, range, to) and a second set with no name
    // before its brace.
    ASSERT_EQ(LoadSky("TestMode: 0\n"
                      "StartSky: 1\n"
                      "first {\n"
                      "  LightColor: 10 20 30\n"
                      "  lightdark: 40\n"
                      "  FileName: Effect\\Sky\\a.ase Alpha: 0 Color: 200 210 220 230\n"
                      "  FileName: Effect\\Sky\\b.ase Alpha: 1\n"
                      "  FOG: range 1000 to 2000 colour 1 2 3 4\n"
                      "  Clipping: 0\n"
                      "}\n"
                      "{\n"
                      "  FileName: Effect\\Sky\\c.ase x 7\n"
                      "}\n"),
              1);
    EXPECT_EQ(MainSky.loaded, 1);
    ASSERT_EQ(MainSky.setCount, 2);
    // StartSky counts from zero, so 1 is the second set.
    EXPECT_EQ(MainSky.current, 1);

    const smSKY_SET& a = MainSky.sets[0];
    EXPECT_EQ(a.lightRed, 10);
    EXPECT_EQ(a.lightGreen, 20);
    EXPECT_EQ(a.lightBlue, 30);
    EXPECT_EQ(a.darkness, 40);
    // The file names no delay. 300 is the number of steps the area light waits after a set change.
    EXPECT_EQ(a.lightDelay, 300);
    EXPECT_EQ(a.fogOn, 1);
    EXPECT_EQ(a.fogStart, 1000);
    EXPECT_EQ(a.fogEnd, 2000);
    EXPECT_EQ(a.fogRed, 1);
    EXPECT_EQ(a.fogGreen, 2);
    EXPECT_EQ(a.fogBlue, 3);
    EXPECT_EQ(a.fogAlpha, 4);
    EXPECT_EQ(a.clipping, 0);
    ASSERT_EQ(a.layerCount, 2);
    EXPECT_STREQ(a.layers[0].fileName, "Effect\\Sky\\a.ase");
    EXPECT_EQ(a.layers[0].alphaGroup, 0);
    EXPECT_EQ(a.layers[0].red, 200);
    EXPECT_EQ(a.layers[0].alpha, 230);
    // A layer starts with the colour of the layer before it.
    EXPECT_EQ(a.layers[1].alphaGroup, 1);
    EXPECT_EQ(a.layers[1].red, 200);
    EXPECT_EQ(a.layers[1].green, 210);
    EXPECT_EQ(a.layers[1].blue, 220);
    EXPECT_EQ(a.layers[1].alpha, 230);

    // A set starts with the light, darkness and fog values of the set before it, with fog off
    // and clipping on.
    const smSKY_SET& b = MainSky.sets[1];
    EXPECT_EQ(b.lightRed, 10);
    EXPECT_EQ(b.darkness, 40);
    EXPECT_EQ(b.fogStart, 1000);
    EXPECT_EQ(b.fogEnd, 2000);
    EXPECT_EQ(b.fogGreen, 2);
    EXPECT_EQ(b.fogOn, 0);
    EXPECT_EQ(b.clipping, 1);
    ASSERT_EQ(b.layerCount, 1);
    EXPECT_EQ(b.layers[0].alphaGroup, 7);
    EXPECT_EQ(b.layers[0].red, 200); // carried across the sets too
}

TEST_F(SkyTest, StartsFromFixedValuesAndKeepsValuesMissingAtTheEndOfALine) {
    // Each line stops short of its full list of numbers. The numbers present are taken in order
    // and the rest keep their starting values: light 0, layer colour 255, fog 50 to 5000. So "y 10
    // 20" gives red 10 and green 20, with blue and alpha still 255.
    ASSERT_EQ(LoadSky("s {\n"
                      "LightColor: 5\n"
                      "FileName: Effect\\Sky\\a.ase x 1 y 10 20\n"
                      "Fog:\n"
                      "LightDark: none\n"
                      "}\n"),
              1);
    ASSERT_EQ(MainSky.setCount, 1);
    const smSKY_SET& s = MainSky.sets[0];
    EXPECT_EQ(s.lightRed, 5);
    EXPECT_EQ(s.lightGreen, 0);
    EXPECT_EQ(s.lightBlue, 0);
    EXPECT_EQ(s.darkness, 0);
    EXPECT_EQ(s.fogOn, 1); // the key alone switches the fog on
    EXPECT_EQ(s.fogStart, 50);
    EXPECT_EQ(s.fogEnd, 5000);
    ASSERT_EQ(s.layerCount, 1);
    EXPECT_EQ(s.layers[0].alphaGroup, 1);
    EXPECT_EQ(s.layers[0].red, 10);
    EXPECT_EQ(s.layers[0].green, 20);
    EXPECT_EQ(s.layers[0].blue, 255);
    EXPECT_EQ(s.layers[0].alpha, 255);
    // Without a StartSky line no set is current after the load.
    EXPECT_EQ(MainSky.current, -1);
}

TEST_F(SkyTest, RefusesLinesWithAWordTooLongForItsField) {
    // The folder part has 11 characters, so 52 more make 63, the longest word accepted. One more
    // character in name64 is enough for a refusal.
    const std::string name63 = "Effect\\Sky\\" + std::string(63 - 11, 'n');
    const std::string name64 = name63 + "x";
    // The limit also holds for the label word, although its text is not kept as a file name.
    const std::string alpha64(64, 'a');
    ASSERT_EQ(LoadSky("s {\n"
                      "FileName: " +
                      name63 +
                      " a 0 c 1 1 1 1\n"
                      "FileName: " +
                      name64 +
                      " a 0 c 2 2 2 2\n"
                      "FileName: Effect\\Sky\\ok.ase " +
                      alpha64 +
                      " 1 c 3 3 3 3\n"
                      "FileName: " +
                      std::string(300, 'z') +
                      "\n"
                      "FileName: Effect\\Sky\\last.ase a 1 c 4 4 4 4\n"
                      "}\n"),
              1);
    ASSERT_EQ(MainSky.setCount, 1);
    const smSKY_SET& s = MainSky.sets[0];
    // Of the five layer lines only the first and the last are taken. A refused line uses up no
    // layer slot, so the last one lands at index 1.
    ASSERT_EQ(s.layerCount, 2);
    EXPECT_EQ(std::string(s.layers[0].fileName), name63);
    EXPECT_STREQ(s.layers[1].fileName, "Effect\\Sky\\last.ase");
    // The refused lines left the carried colour alone.
    EXPECT_EQ(s.layers[1].red, 4);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("line 3 refused: a word of 64 characters or more"), std::string::npos) << log;
    EXPECT_NE(log.find("line 4 refused: a word of 64 characters or more"), std::string::npos) << log;
    // The 300-character name breaks the limit on the whole line, and it is reported as that and
    // not as a long word.
    EXPECT_NE(log.find("line 5 refused: longer than 255 characters"), std::string::npos) << log;
}

TEST_F(SkyTest, RefusesLayersAndSetsBeyondTheirTables) {
    std::string text = "big {\n";
    // Two layers too many. The last one kept is l15, so the table keeps the first layers and drops
    // the later ones.
    for (int i = 0; i < SKY_LAYER_MAX + 2; ++i)
        text += "FileName: Effect\\Sky\\l" + std::to_string(i) + ".ase a 0\n";
    text += "}\n";
    // The count starts at 1 because "big" is set 0, which makes each set's darkness equal to its
    // index. Three sets are too many, and the check on the last slot shows that none of them
    // overwrote it.
    for (int i = 1; i < SKY_SET_MAX + 3; ++i)
        text += "s" + std::to_string(i) + " {\nLightDark: " + std::to_string(i) + "\n}\n";
    // This line stands after the refused sets, so it also shows that the reader goes on with the
    // file after a refusal.
    text += "StartSky: " + std::to_string(SKY_SET_MAX - 1) + "\n";
    ASSERT_EQ(LoadSky(text), 1);
    EXPECT_EQ(MainSky.setCount, SKY_SET_MAX);
    EXPECT_EQ(MainSky.sets[0].layerCount, SKY_LAYER_MAX);
    EXPECT_STREQ(MainSky.sets[0].layers[SKY_LAYER_MAX - 1].fileName, "Effect\\Sky\\l15.ase");
    EXPECT_EQ(MainSky.sets[SKY_SET_MAX - 1].darkness, SKY_SET_MAX - 1);
    EXPECT_EQ(MainSky.current, SKY_SET_MAX - 1);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("more layers than a set holds"), std::string::npos);
    EXPECT_NE(log.find("more sets than the table holds"), std::string::npos);
}

// The file has three sets, 0 to 2. Anything below -1 is turned into -1, but a number that is too
// high stays in current as it is. Draw and Step therefore have to cope with a current of 100000
// and must not index the sets with it.
TEST_F(SkyTest, AStartSkyBelowMinusOneMeansNoSetAndOneBeyondTheSetsDrawsNothing) {
    const struct {
        const char* start;
        int current;
    } cases[] = {{"2", 2}, {"-1", -1}, {"-2", -1}, {"-100000", -1}, {"3", 3}, {"100000", 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // One test loads six files in turn, so each case has to start again from the state before
        // any load.
        ResetSkyState();
        ASSERT_EQ(LoadSky(std::string("TestMode: 1\nStartSky: ") + c.start + "\na {\n}\nb {\n}\nc {\n}\n"),
                  1);
        EXPECT_EQ(MainSky.setCount, 3);
        EXPECT_EQ(MainSky.current, c.current);
        EXPECT_EQ(MainSky.Draw(0, 0, 0, 0, 0, 0), 1);
        // 400 steps reach past the 300-step wait of the area light, so the point where a set's
        // light would be applied is passed too.
        for (int i = 0; i < 400; ++i)
            MainSky.Step();
    }
    EXPECT_NE(ErrorLog().find("StartSky -2 is not a set"), std::string::npos);
}

TEST_F(SkyTest, KeepsASetTheFileEndsIn) {
    // Set b has no closing brace. It is kept with the values read so far, and the log mentions it.
    ASSERT_EQ(LoadSky("a {\nLightDark: 3\n}\nb {\nLightDark: 9\n"), 1);
    ASSERT_EQ(MainSky.setCount, 2);
    EXPECT_EQ(MainSky.sets[1].darkness, 9);
    EXPECT_NE(ErrorLog().find("the file ends inside a set"), std::string::npos);
}

TEST_F(SkyTest, WithoutASkyFileNothingIsLoadedAndEveryChangeIsRefused) {
    EXPECT_EQ(MainSky.LoadFile("Effect\\Sky\\test32.txt"), 0);
    EXPECT_EQ(MainSky.loaded, 0);
    EXPECT_EQ(MainSky.setCount, 0);
    EXPECT_EQ(MainSky.SetSky(0, 7), -1);
    EXPECT_EQ(MainSky.code, 7); // recorded, so the same code is not tried again
    EXPECT_EQ(MainSky.Next(), -1);
    // Draw returns 1 with no sets at all, just as it does for a start sky beyond the sets.
    EXPECT_EQ(MainSky.Draw(0, 0, 0, 0, 0, 0), 1);
}

TEST_F(SkyTest, InitSkyReadsTheFileOfTheColourDepthOnce) {
    // smConfig is shared by the whole process, so the depth is put back at the end. The checks in
    // between are EXPECT, which carry on after a failure, so the last line is still reached.
    const int bits = smConfig.colorBits;
    game.dir().write("effect/sky/test32.txt", "a {\n}\n");
    // The two files differ in their number of sets, so setCount alone tells which one was read: 2
    // for 16 bits, 1 for 32 bits.
    game.dir().write("effect/sky/test16.txt", "a {\n}\nb {\n}\n");
    smConfig.colorBits = 16;
    EXPECT_EQ(InitSky(), 1);
    EXPECT_EQ(MainSky.setCount, 2);
    smConfig.colorBits = 32;
    EXPECT_EQ(InitSky(), 1); // loaded already: nothing is read again
    EXPECT_EQ(MainSky.setCount, 2);
    MainSky.loaded = 0;
    EXPECT_EQ(InitSky(), 1);
    // One set and not three: a new load replaces the earlier sets and does not add to them.
    EXPECT_EQ(MainSky.setCount, 1);
    smConfig.colorBits = bits;
}

TEST_F(SkyTest, TestModeAppliesTheStartSkysFogAndLightAtLoad) {
    ASSERT_EQ(LoadSky("TestMode: 1\nStartSky: 0\n"
                      "a {\nLightColor: 7 8 9\nLightDark: 33\nFog: r 4000 t 2000 c 10 20 30 40\n}\n"),
              1);
    // Distances in the file are divided by four, so the end 2000 becomes 500. The start would be
    // 1000 but comes out as 750, while a start of 400 in a later test gives the plain 100.
    EXPECT_EQ(MainSky.fogStartTarget, 750);
    EXPECT_EQ(MainSky.fogEndTarget, 500);
    EXPECT_EQ(MainSky.fogBlueTarget, 30);
    EXPECT_EQ(MainPipeline.hwFogReady, 1);
    // Only the light waits out its delay after the load; the darkness target has its value at
    // once.
    EXPECT_EQ(MainSky.lightDelay, 300);
    EXPECT_EQ(MainSky.lightGreen, 8);
    EXPECT_EQ(DarknessTarget, 33);
    // Test mode holds the sky: codes change nothing.
    EXPECT_EQ(SelectSkyForCode(7), 1);
    EXPECT_EQ(MainSky.code, -1);
}

TEST_F(SkyTest, SampleSkyFileHoldsEverySetTheCodesSelect) {
    // A copy in a folder of its own: loading the domes writes their binary copies beside them.
    ScopedGameDir sample;
    std::filesystem::create_directories(sample.dir().file("effect"));
    std::filesystem::copy(std::string(GAME_DATA_DIR) + "/effect/sky", sample.dir().file("effect/sky"),
                          std::filesystem::copy_options::recursive);
    ASSERT_EQ(MainSky.LoadFile("Effect\\Sky\\test32.txt"), 1);
    // The highest set a code selects is 34, for code 46, so the file needs at least 35 sets.
    EXPECT_GE(MainSky.setCount, 35);
    EXPECT_EQ(MainSky.current, 7);
    // The range reaches past 512, the highest code in the table of the next test. Codes that
    // select no set are skipped.
    for (int code = 0; code < 600; ++code) {
        const int set = GetSkySetForCode(code);
        if (set == -1) continue;
        ASSERT_LT(set, MainSky.setCount) << code;
        EXPECT_GT(MainSky.sets[set].layerCount, 0) << code;
    }
    EXPECT_EQ(sample.dir().read("error.log").find("refused"), std::string::npos);
}

// --- Codes and set changes ----------------------------------------------------------------

TEST_F(SkyTest, SelectsTheSetOfEachCode) {
    // Several codes share a set: 9 and 10 use set 3, 20 and 21 use set 16, 5 and 32 use set 9. The
    // table therefore cannot be turned round to find a code from its set.
    struct {
        int code, set;
    } const rows[] = {{1, 6},   {2, 4},   {3, 5},   {4, 8},   {5, 9},    {6, 10},  {7, 0},   {8, 1},
                      {9, 3},   {10, 3},  {11, 2},  {12, 2},  {17, 13},  {18, 11}, {19, 12}, {20, 16},
                      {21, 16}, {22, 14}, {23, 15}, {24, 18}, {25, 19},  {32, 9},  {33, 20}, {34, 21},
                      {35, 23}, {36, 24}, {37, 25}, {38, 26}, {39, 27},  {40, 28}, {41, 29}, {42, 30},
                      {43, 31}, {44, 32}, {45, 33}, {46, 34}, {128, 22}, {512, 17}};
    ASSERT_EQ(LoadPlainSets(36), 1);
    for (const auto& row : rows) {
        EXPECT_EQ(GetSkySetForCode(row.code), row.set) << row.code;
        SelectSkyForCode(row.code);
        EXPECT_EQ(MainSky.current, row.set) << row.code;
        EXPECT_EQ(MainSky.code, row.code);
    }
    // These fall in the gaps and beyond the ends of the table. They give -1 and not the nearest
    // set.
    for (int code : {13, 14, 15, 16, 26, 31, 47, 127, 129, 511, 10022, -1})
        EXPECT_EQ(GetSkySetForCode(code), -1) << code;
    // A code without a set changes nothing, not even the recorded code.
    SelectSkyForCode(13);
    EXPECT_EQ(MainSky.code, 512);
    // Code 0 outside the indoor fields is set 7.
    SelectSkyForCode(0);
    EXPECT_EQ(MainSky.current, 7);
    EXPECT_EQ(MainSky.code, 0);
    // In an indoor field code 0 changes nothing, not even the recorded code.
    SelectSkyForCode(3);
    for (int type : {FIELD_TYPE_INDOOR_A, FIELD_TYPE_INDOOR_B}) {
        testing_support::ScopedValue fieldType(PlayerViewReaders.fieldType);
        // The reader is a lambda without captures. It can read a static local, but not the
        // ordinary loop variable.
        static int indoorType;
        indoorType = type;
        PlayerViewReaders.fieldType = [] { return indoorType; };
        SelectSkyForCode(0);
        EXPECT_EQ(MainSky.current, 5) << type;
        EXPECT_EQ(MainSky.code, 3) << type;
    }
}

TEST_F(SkyTest, NightHoursTurnCodes20And21IntoTheirOwnSky) {
    // At hours 1 and 2, codes 20 and 21 both become code 512 with set 17. The change of code at
    // hour 2 is therefore no change to the sky, and hour 3 brings back code 21 with its set 16.
    ASSERT_EQ(LoadPlainSets(36), 1);
    GameHour = 1;
    SelectSkyForCode(21);
    EXPECT_EQ(MainSky.code, 512);
    EXPECT_EQ(MainSky.current, 17);
    GameHour = 2;
    SelectSkyForCode(20);
    EXPECT_EQ(MainSky.current, 17);
    EXPECT_EQ(MainSky.previous, -1); // the same recorded code: no change started
    GameHour = 3;
    SelectSkyForCode(21);
    EXPECT_EQ(MainSky.code, 21);
    EXPECT_EQ(MainSky.current, 16);
    EXPECT_EQ(MainSky.previous, 17);
    // 55 is a mark set by hand. Selecting the recorded code again must leave it alone, because a
    // repeated code must not start the cross-fade over.
    MainSky.step = 55;
    SelectSkyForCode(21);
    EXPECT_EQ(MainSky.step, 55);
}

TEST_F(SkyTest, RefusesASetBeyondTheFileButRecordsTheCode) {
    ASSERT_EQ(LoadPlainSets(5), 1);
    // Code 46 wants set 34, but only five sets are loaded. The code is recorded all the same,
    // while current stays at -1.
    SelectSkyForCode(46); // set 34
    EXPECT_EQ(MainSky.code, 46);
    EXPECT_EQ(MainSky.current, -1);
    EXPECT_EQ(MainSky.SetSky(-5, 1), -1);
    EXPECT_EQ(MainSky.current, -1);
}

TEST_F(SkyTest, CrossFadesFromTheOldSetToTheNew) {
    testing_support::ScopedManualClock clock;
    ASSERT_EQ(LoadPlainSets(4), 1);
    ASSERT_EQ(MainSky.SetSky(2, 11), 2);
    // The first set has nothing to fade from, so its A fade starts at the full 100 and not at 50
    // as in a real change.
    EXPECT_EQ(MainSky.fadeACurrent, 100);
    RunLogicSteps(500); // the first set settles
    ASSERT_EQ(MainSky.SetSky(0, 7), 0);
    EXPECT_EQ(MainSky.previous, 2);

    // Step counts after the change and the four fades then (A new, B new, A old, B old).
    struct Row {
        int steps, aCurrent, bCurrent, aPrevious, bPrevious;
    } const rows[] = {
        {0, 50, 0, 100, 100},    {1, 51, 1, 99, 100},      {6, 51, 6, 98, 100},      {7, 52, 7, 98, 100},
        {100, 67, 100, 75, 100}, {300, 100, 100, 25, 100}, {320, 100, 100, 20, 100}, {321, 100, 100, 19, 99},
        {324, 100, 100, 19, 98}, {325, 100, 100, 18, 97},  {400, 100, 100, 0, 60},   {518, 100, 100, 0, 1},
        {519, -1, -1, -1, -1},
    };
    int done = 0;
    for (const Row& row : rows) {
        // The rows hold steps since the change, so only the difference to the row before is run.
        RunLogicSteps(row.steps - done);
        done = row.steps;
        // -1 marks the row in which the fade is over. There the old set and both of its fades have
        // to read -1.
        if (row.aCurrent == -1) {
            EXPECT_EQ(MainSky.previous, -1) << row.steps;
            EXPECT_EQ(MainSky.fadeAPrevious, -1) << row.steps;
            EXPECT_EQ(MainSky.fadeBPrevious, -1) << row.steps;
            continue;
        }
        EXPECT_EQ(MainSky.fadeACurrent, row.aCurrent) << row.steps;
        EXPECT_EQ(MainSky.fadeBCurrent, row.bCurrent) << row.steps;
        EXPECT_EQ(MainSky.fadeAPrevious, row.aPrevious) << row.steps;
        EXPECT_EQ(MainSky.fadeBPrevious, row.bPrevious) << row.steps;
        EXPECT_EQ(MainSky.previous, 2) << row.steps;
    }
}

TEST_F(SkyTest, ASecondChangeWithinAFadeDropsTheOldestSet) {
    ASSERT_EQ(LoadPlainSets(4), 1);
    MainSky.SetSky(1, 8);
    MainSky.SetSky(2, 11);
    RunLogicSteps(40);
    // The old set's A has fallen on step 1 and on nine later steps, 5 to 37, which leaves 90.
    EXPECT_EQ(MainSky.fadeAPrevious, 90);
    MainSky.SetSky(3, 9);
    EXPECT_EQ(MainSky.current, 3);
    // Only two sets are held at a time, so set 1 goes at once and set 2 becomes the old one. Its
    // fades start from 100 again, although its own A had only risen to 57 by then.
    EXPECT_EQ(MainSky.previous, 2);
    EXPECT_EQ(MainSky.fadeAPrevious, 100);
    EXPECT_EQ(MainSky.fadeBPrevious, 100);
    EXPECT_EQ(MainSky.fadeACurrent, 50);
    EXPECT_EQ(MainSky.fadeBCurrent, 0);
}

TEST_F(SkyTest, MovesTheAreaLightTargetThreeHundredStepsAfterAChange) {
    ASSERT_EQ(LoadPlainSets(4), 1);
    MainSky.SetSky(3, 9);
    EXPECT_EQ(DarknessTarget, 3); // the darkness follows at once
    // The delay of 300 is used up here without any effect. Step 301 copies the light of set 3,
    // which is 3 6 9, and leaves the delay at -1.
    RunLogicSteps(300);
    EXPECT_EQ(AreaLightTarget[0], 0);
    RunLogicSteps(1);
    EXPECT_EQ(AreaLightTarget[0], 3);
    EXPECT_EQ(AreaLightTarget[1], 6);
    EXPECT_EQ(AreaLightTarget[2], 9);
    EXPECT_EQ(MainSky.lightDelay, -1);
    EXPECT_EQ(AreaLightColor[0], 0); // the play logic moves the current values, not the sky
}

TEST_F(SkyTest, NextWrapsToTheFirstSet) {
    // With no set current, -1, the first call gives 0. After set 2, the last, it goes back to 0.
    // Next cross-fades like any other change but leaves the recorded code alone.
    ASSERT_EQ(LoadPlainSets(3), 1);
    MainSky.code = 44;
    EXPECT_EQ(MainSky.Next(), 0);
    EXPECT_EQ(MainSky.Next(), 1);
    EXPECT_EQ(MainSky.Next(), 2);
    EXPECT_EQ(MainSky.Next(), 0);
    EXPECT_EQ(MainSky.previous, 2);
    EXPECT_EQ(MainSky.fadeACurrent, 50);
    EXPECT_EQ(MainSky.code, 44);
}

// --- Fog ----------------------------------------------------------------------------------

TEST_F(SkyTest, EasesTheFogTowardTheSetAndSetsTheDeviceFog) {
    // Declared before the device so that it is destroyed after it: lpD3DDevice gets its old value
    // back once the device is gone.
    testing_support::ScopedDeviceGlobals deviceGlobals;
    d3d9test::TestDevice device(8, 8);
    lpD3DDevice = device.dev;
    ASSERT_EQ(LoadSky("a {\nFog: r 4000 t 2800 c 100 110 120 200\n}\nb {\n}\n"), 1);

    MainSky.SetSky(0, 7);
    EXPECT_EQ(MainPipeline.hwFogReady, 1);
    EXPECT_EQ(MainSky.fogStartTarget, 750);
    EXPECT_EQ(MainSky.fogEndTarget, 700);

    // While easing, the device follows a value only when it is a multiple of ten; the fog end is
    // sent every step, with the kept value in between.
    const DWORD unset = 0xDEADBEEF;
    for (D3DRENDERSTATETYPE state : {D3DRS_FOGCOLOR, D3DRS_FOGSTART, D3DRS_FOGEND})
        device.dev->SetRenderState(state, unset);
    // Each step moves every value by one toward its target: the colour bytes up from 0, the start
    // down from 1000 and the end down from 3000. Device distances are four times the sky's, so
    // step 10 gives 990 * 4 = 3960 and 2990 * 4 = 11960.
    struct {
        int steps;
        DWORD colour;
        float start, end, pipelineEnd;
    } const easing[] = {
        {1, unset, FloatOf(unset), 3000.0f, 3000.0f},   // 0x01010101 and 999, 2999: none a tenth
        {9, unset, FloatOf(unset), 3000.0f, 3000.0f},   // 0x09090909
        {10, 0x0A0A0A0Au, 3960.0f, 11960.0f, 11960.0f}, // 0x0A0A0A0A, 990 and 2990
        {11, 0x0A0A0A0Au, 3960.0f, 11960.0f, 11960.0f}, // the device keeps the last tenth
    };
    int eased = 0;
    for (const auto& row : easing) {
        RunLogicSteps(row.steps - eased);
        eased = row.steps;
        DWORD value = 0;
        device.dev->GetRenderState(D3DRS_FOGCOLOR, &value);
        EXPECT_EQ(value, row.colour) << row.steps;
        device.dev->GetRenderState(D3DRS_FOGSTART, &value);
        // The pattern is an ordinary float and not a NaN, so this comparison finds the rows in
        // which the start has not been sent.
        if (row.start == FloatOf(unset))
            EXPECT_EQ(value, unset) << row.steps;
        else
            EXPECT_FLOAT_EQ(FloatOf(value), row.start) << row.steps;
        device.dev->GetRenderState(D3DRS_FOGEND, &value);
        EXPECT_FLOAT_EQ(FloatOf(value), row.end) << row.steps;
        EXPECT_FLOAT_EQ(MainPipeline.hwFogEnd, row.pipelineEnd) << row.steps;
        // The pipeline's fog start follows on every step, unlike the device state and the
        // pipeline's fog end, which wait for a tenth.
        EXPECT_FLOAT_EQ(MainPipeline.hwFogStart, float(MainSky.fogStart) * 4.0f) << row.steps;
    }

    // The end has 2300 steps to go and the start only 250, so one step before the finish the end
    // stands at 701. Values that have arrived wait at their targets.
    RunLogicSteps(2299 - eased); // 3000 -> 700 is the longest way
    EXPECT_EQ(MainSky.fogEnd, 701);
    RunLogicSteps(1);
    EXPECT_EQ(MainSky.fogStart, 750);
    EXPECT_EQ(MainSky.fogEnd, 700);
    EXPECT_FLOAT_EQ(MainPipeline.hwFogStart, 3000.0f);
    EXPECT_FLOAT_EQ(MainPipeline.hwFogEnd, 2800.0f);
    // The fog colour 100 110 120 200 packed as alpha, red, green, blue: 200 is C8, 100 is 64, 110
    // is 6E and 120 is 78.
    EXPECT_EQ(MainPipeline.hwFogColour, 0xC8646E78u);
    DWORD value = 0;
    device.dev->GetRenderState(D3DRS_FOGSTART, &value);
    EXPECT_FLOAT_EQ(FloatOf(value), 3000.0f);
    device.dev->GetRenderState(D3DRS_FOGEND, &value);
    EXPECT_FLOAT_EQ(FloatOf(value), 2800.0f);
    device.dev->GetRenderState(D3DRS_FOGCOLOR, &value);
    EXPECT_EQ(value, 0xC8646E78u);
    EXPECT_EQ(MainPipeline.hwFogReady, 1);

    // A set without fog sends the fog past the view, then switches it off.
    MainSky.SetSky(1, 8);
    EXPECT_EQ(MainSky.fogStartTarget, 1500);
    EXPECT_EQ(MainSky.fogEndTarget, 1450);
    // Both values have 750 steps to go, from 750 to 1500 and from 700 to 1450. The fog has to stay
    // on until the very last of them.
    RunLogicSteps(749);
    EXPECT_EQ(MainPipeline.hwFogReady, 1);
    RunLogicSteps(1);
    EXPECT_EQ(MainPipeline.hwFogReady, 0);
    EXPECT_FLOAT_EQ(MainPipeline.hwFogStart, 6000.0f);
}

TEST_F(SkyTest, FogEasingWithTheSkySwitchedOffEndsTheFog) {
    ASSERT_EQ(LoadSky("a {\nFog: r 400 t 800 c 1 1 1 1\n}\n"), 1);
    MainSky.SetSky(0, 7);
    MainSky.SetSky(-1, 5);
    EXPECT_EQ(MainSky.current, -1);
    // Switching the sky off keeps the targets of set 0, 400 / 4 = 100 and 800 / 4 = 200. The end
    // needs 3000 - 200 = 2800 steps, so 3000 are enough. As no set is current on arrival, the fog
    // goes off.
    RunLogicSteps(3000);
    EXPECT_EQ(MainSky.fogStart, 100);
    EXPECT_EQ(MainPipeline.hwFogReady, 0);
}

// --- Lightning ----------------------------------------------------------------------------

TEST_F(SkyTest, LightningFlashesTheFirstLayerThreeTimes) {
    smUNIT player{};
    PlayerUnit = &player;
    ASSERT_EQ(LoadPlainSets(23), 1);
    SelectSkyForCode(128);
    ASSERT_EQ(MainSky.current, 22);

    // The countdown runs 200 down to 1, then from 400: the flash starts at 300.
    RunLogicSteps(299);
    EXPECT_EQ(MainSky.lightningCountdown, 301);
    EXPECT_EQ(MainSky.flashOn, 0);
    std::string lit;
    int brightness[3] = {};
    for (int countdown = 300; countdown > 265; --countdown) {
        RunLogicSteps(1);
        ASSERT_EQ(MainSky.lightningCountdown, countdown);
        // A flash is visible only with both fields set, so each character stands for one step of
        // what is seen.
        lit += MainSky.flashOn && MainSky.flashToggle ? '#' : '.';
        if (countdown == 300) brightness[0] = MainSky.flashBrightness;
        if (countdown == 290) brightness[1] = MainSky.flashBrightness;
        if (countdown == 280) brightness[2] = MainSky.flashBrightness;
    }
    // Lit at countdown 300 to 296, 290 to 286 and 280 to 276, with five dark steps between. The
    // brightness drops by 10 with each flash.
    EXPECT_EQ(lit, "#####.....#####.....#####..........");
    EXPECT_EQ(brightness[0], 85);
    EXPECT_EQ(brightness[1], 75);
    EXPECT_EQ(brightness[2], 65);
    EXPECT_EQ(MainSky.flashOn, 0);

    // Another code stops the weather at once.
    SelectSkyForCode(7);
    RunLogicSteps(1);
    EXPECT_EQ(MainSky.flashOn, 0);
    EXPECT_EQ(MainSky.strikeCount, 0);
}

TEST_F(SkyTest, StrikesFallEverySixtyStepsThenEveryThreeHundredFifty) {
    smUNIT player{};
    player.pX = 100 * 256;
    player.pZ = 50 * 256;
    PlayerUnit = &player;
    MainPipeline.viewX = 0;
    MainPipeline.viewZ = 0;
    ASSERT_EQ(LoadPlainSets(23), 1);
    SelectSkyForCode(128);

    // Each strike draws two random numbers: count them by where the sequence stands.
    const auto strikesIn = [this](int steps) {
        win_srand(1234);
        RunLogicSteps(steps);
        const int next = win_rand();
        win_srand(1234);
        for (int strikes = 0; strikes < 100; ++strikes) {
            if (win_rand() == next) return strikes;
            win_rand();
        }
        return -1;
    };
    // Countdown 199..1 holds 180, 120, 60; 400..40 holds 360, 300, 240, 180, 120, 60.
    EXPECT_EQ(strikesIn(199), 3);
    EXPECT_EQ(strikesIn(400), 6);
    // A high strikeCount selects the slow pace. The countdown starts at 401 so that the first step
    // lands on 400 and the run covers 400 to 1.
    MainSky.strikeCount = 561;
    MainSky.lightningCountdown = 401;
    EXPECT_EQ(strikesIn(400), 1); // 350 only
}

TEST_F(SkyTest, AStrikeFallsBeyondThePlayerAsSeenFromTheCamera) {
    InitSinCosTables();
    smUNIT player{};
    player.pX = 1000 * 256;
    player.pY = 20 * 256;
    player.pZ = 0;
    PlayerUnit = &player;
    MainPipeline.viewX = 0;
    MainPipeline.viewZ = 0;
    MainPipeline.viewAngleY = 1024; // looking along +x
    win_srand(77);
    // Draws the same two numbers the strike will draw, each 100 to 799. The generator has to be
    // seeded again before the call so that both see the same sequence.
    const int r1 = win_rand() % 700 + 100;
    const int r2 = win_rand() % 700 + 100;
    win_srand(77);
    smVEC3 start{}, end{};
    ASSERT_EQ(MainSky.GetStrikePath(&start, &end), 1);
    smRotatePoint(51200, 0, 0, 0, 1024, 0);
    // TransformResult is a global that the next smRotatePoint overwrites, so the side offset is
    // copied out first.
    const smVEC3 side = TransformResult;
    // The start lies 200 map units (51200 / 256) to the side, plus a random distance along the
    // line from camera to player. That line runs along +x here, so r1 counts in full on x and z
    // gets no random part.
    EXPECT_EQ(start.x, player.pX + side.x + r1 * 256);
    EXPECT_EQ(start.y, player.pY + 130000);
    EXPECT_EQ(start.z, player.pZ + side.z);
    (void)r2;
    smRotatePoint(-51200, 0, 0, 0, 1024, 0);
    // The end goes back by the same 200 units from the start, at the player's own height, so the
    // bolt slants down across the view.
    EXPECT_EQ(end.x, start.x + TransformResult.x);
    EXPECT_EQ(end.y, player.pY);
    EXPECT_EQ(end.z, start.z + TransformResult.z);

    PlayerUnit = nullptr;
    EXPECT_EQ(MainSky.GetStrikePath(&start, &end), 0);
}

TEST_F(SkyTest, AStrikeBeforeTheSineTablesAreFilledFallsNowhere) {
    // Every table as the process starts, before InitSinCosTables.
    testing_support::ScopedBytes<decltype(SinTable)> sine{SinTable}, sine32K{SinTable32K};
    testing_support::ScopedBytes<decltype(CosTable)> cosine{CosTable}, cosine32K{CosTable32K};
    testing_support::ScopedBytes<decltype(SinTableD)> sineD{SinTableD};
    testing_support::ScopedBytes<decltype(CosTableD)> cosineD{CosTableD};
    for (int* table : {SinTable, CosTable, SinTable32K, CosTable32K})
        std::memset(table, 0, sizeof SinTable);
    std::memset(SinTableD, 0, sizeof SinTableD);
    std::memset(CosTableD, 0, sizeof CosTableD);
    smUNIT player{};
    PlayerUnit = &player;
    // The camera is right above the player, so the line between them has no length, and the strike
    // has to take its direction from the view angle. With zeroed tables that gives no length
    // either, so there is nothing to aim along and the result is 0.
    MainPipeline.viewX = player.pX;
    MainPipeline.viewZ = player.pZ;
    smVEC3 start{1, 2, 3}, end{4, 5, 6};
    EXPECT_EQ(MainSky.GetStrikePath(&start, &end), 0);
    EXPECT_EQ(start.x, 1) << "nothing written";
    PlayerUnit = nullptr;
}

TEST_F(SkyTest, AStrikeWithTheCameraRightAboveThePlayerFallsAheadOfTheView) {
    InitSinCosTables();
    smUNIT player{};
    player.pX = 3000;
    player.pY = 700;
    player.pZ = -4000;
    PlayerUnit = &player;
    // 1500 lies between the axes, so both x and z take part in the direction there.
    for (int angle : {0, 1024, 1500, 2048, 3072}) {
        MainPipeline.viewX = player.pX;
        MainPipeline.viewZ = player.pZ;
        MainPipeline.viewAngleY = angle;
        smVEC3 start{}, end{};
        ASSERT_EQ(MainSky.GetStrikePath(&start, &end), 1);
        smRotatePoint(51200, 0, 0, 0, angle, 0);
        // Taking off the player's position and the side offset leaves only the random part ahead
        // of the view.
        const double ox = start.x - player.pX - TransformResult.x;
        const double oz = start.z - player.pZ - TransformResult.z;
        smRotatePoint(0, 0, 256, 0, angle, 0);
        const double fx = TransformResult.x / 256.0, fz = TransformResult.z / 256.0;
        // Ahead of the view, 100..799 map units out on each axis's share of the direction.
        EXPECT_GT(ox * fx + oz * fz, 0.0) << angle;
        EXPECT_LE(std::fabs(ox), 800.0 * 256.0) << angle;
        EXPECT_LE(std::fabs(oz), 800.0 * 256.0) << angle;
        EXPECT_EQ(start.y, player.pY + 130000);
    }
}

// --- Snow and the indoor fields -----------------------------------------------------------

TEST_F(SkyTest, SnowStartsWithItsCodesAndStopsWithOthers) {
    smUNIT player{};
    PlayerUnit = &player;
    ASSERT_EQ(LoadPlainSets(30), 1);
    SelectSkyForCode(35);
    RunLogicSteps(1);
    EXPECT_EQ(MainSky.snowStarted, 1);
    SelectSkyForCode(1);
    RunLogicSteps(1);
    EXPECT_EQ(MainSky.snowStarted, 0);
    // Without a player the snow waits.
    PlayerUnit = nullptr;
    SelectSkyForCode(36);
    RunLogicSteps(1);
    EXPECT_EQ(MainSky.snowStarted, 0);
}

// What the snow asks of the particle scripts, as the effects would see it.
struct SnowCalls {
    // The particle callbacks are lambdas without captures, so they reach the running test's log
    // through a static pointer.
    std::vector<std::string> calls;
    static SnowCalls* active;
};
SnowCalls* SnowCalls::active = nullptr;

TEST_F(SkyTest, SnowFollowsThePlayerAndItsEmitterIsStoppedAtEveryLaterStep) {
    InitSinCosTables();
    testing_support::ScopedValue starters(SkyParticleStarters);
    SnowCalls log;
    // Declared after log, so the pointer is reset before the log is destroyed.
    testing_support::ScopedValue active(SnowCalls::active, &log);
    SkyParticleStarters.startScript = [](const char* name, int x, int y, int z, float delay) {
        SnowCalls::active->calls.push_back(std::string("start ") + name + " " + std::to_string(x) + " " +
                                           std::to_string(y) + " " + std::to_string(z) + " " +
                                           std::to_string(int(delay)));
        return 7;
    };
    SkyParticleStarters.moveScript = [](int index, float x, float y, float z) {
        SnowCalls::active->calls.push_back("move " + std::to_string(index) + " " + std::to_string(int(x)) +
                                           " " + std::to_string(int(y)) + " " + std::to_string(int(z)));
    };
    SkyParticleStarters.stopScript = [](int index) {
        SnowCalls::active->calls.push_back("stop " + std::to_string(index));
    };
    smUNIT player{};
    player.pX = 5000;
    player.pY = 600;
    player.pZ = -7000;
    player.angleY = 1024; // facing +x: 40 map units ahead is about x + 10240
    PlayerUnit = &player;
    ASSERT_EQ(LoadPlainSets(30), 1);

    SelectSkyForCode(35);
    // The first step starts the script 100000 above the player and moves it at once, and the
    // second only moves it: one start and two moves. After the change of code, both steps send a
    // stop, because the emitter's index is kept.
    RunLogicSteps(2);
    SelectSkyForCode(1);
    RunLogicSteps(2);
    smRotatePoint(0, 0, 10240, 0, 1024, 0);
    const std::string moved = "move 7 " + std::to_string(5000 + TransformResult.x) + " 30600 " +
                              std::to_string(-7000 + TransformResult.z);
    // The rotation goes through rounded sine tables, so the result may be a few units off 10240.
    EXPECT_NEAR(TransformResult.x, 10240, 4);
    const std::vector<std::string> expected = {"start Snow 5000 100600 -7000 0", moved, moved, "stop 7",
                                               "stop 7"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_EQ(MainSky.snowEmitter, 7); // the index stays
}

TEST_F(SkyTest, IndoorFieldsFixTheLightOncePerField) {
    struct {
        int field, darkness, red, green, blue;
    } const rows[] = {{22, 40, 0, 0, 0},   {23, 40, 0, 0, 0},   {24, 60, 0, 10, 40}, {25, 60, 10, 0, -20},
                      {26, 40, 0, 10, 40}, {40, 40, 0, 10, 40}, {41, 40, 0, 10, 40}, {7, 110, 0, 0, 0}};
    for (const auto& row : rows) {
        // Switched on before each row, so that the check for 0 shows that the call turned the fog
        // off.
        MainPipeline.hwFogReady = 1;
        EXPECT_EQ(ApplyIndoorFieldLight(FIELD_TYPE_INDOOR_A, row.field), 1) << row.field;
        EXPECT_EQ(MainSky.code, SKY_INDOOR_CODE + row.field);
        EXPECT_EQ(MainPipeline.hwFogReady, 0);
        EXPECT_EQ(DarknessLevel, row.darkness) << row.field;
        EXPECT_EQ(DarknessTarget, row.darkness);
        EXPECT_EQ(AreaLightColor[0], row.red) << row.field;
        EXPECT_EQ(AreaLightColor[1], row.green);
        EXPECT_EQ(AreaLightColor[2], row.blue);
        EXPECT_EQ(AreaLightTarget[2], row.blue);
    }
    // Set once: the play logic's easing is not undone on the next step.
    DarknessLevel = 99;
    // The loop ended with field 7, so its code is still recorded and the call does nothing, even
    // with the other indoor type.
    EXPECT_EQ(ApplyIndoorFieldLight(FIELD_TYPE_INDOOR_B, 7), 0);
    EXPECT_EQ(DarknessLevel, 99);
    // Any other code recorded meanwhile sets it again.
    MainSky.code = 3;
    EXPECT_EQ(ApplyIndoorFieldLight(FIELD_TYPE_INDOOR_B, 7), 1);
    EXPECT_EQ(DarknessLevel, 110);
    // Outdoors nothing is touched.
    EXPECT_EQ(ApplyIndoorFieldLight(512, 22), 0);
    EXPECT_EQ(MainSky.code, SKY_INDOOR_CODE + 7);
}

} // namespace
