/*
 * Checks how the settings window's options travel between game.ini, the Options records and the
 * globals smConfig and CameraInverted. An option has an edited and an applied copy: a load fills
 * both, a reset changes the edited one alone, and a save writes edited values to the file and
 * makes them the applied ones. The tests write game.ini as raw text in a game directory of their
 * own, call the load or the save, and read the result back with the fixture's small parser, so the
 * code under test doesn't vouch for itself. The options, the configuration and the camera flag are
 * process-wide, so the fixture guards them and starts each test from known values.
 */
#include "base/settings.h"

#include "engine/engine_config.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing_support::ScopedGameDir;

// The guards are members, so they are constructed before SetUp runs and hold the values from
// before the test. SetUp may therefore overwrite the globals freely.
class SettingsTest : public ::testing::Test {
  protected:
    testing_support::ScopedConfig config_;
    testing_support::ScopedBytes<decltype(SettingsWindow::Options)> options_{SettingsWindow::Options};
    testing_support::ScopedValue<decltype(CameraInverted)> camera_{CameraInverted};
    void SetUp() override {
        std::memset(SettingsWindow::Options, 0, sizeof(SettingsWindow::Options));
        // None of the guards above is given this flag, so it is set to closed at the start of each
        // test and not left to what an earlier test did.
        SettingsWindow::IsOpen = false;
        CameraInverted = 0;
        smConfig = smCONFIG{};
        smConfig.screenWidth = 800;
        smConfig.screenHeight = 600;
    }

    // Gives the file's bytes with their line ends, so a test can compare the whole text with what
    // it wrote.
    std::string File() { return game.dir().read("game.ini"); }

    // "[Section]" and key names in file order.
    std::vector<std::string> Layout() {
        std::vector<std::string> out;
        std::istringstream in(File());
        std::string line;
        while (std::getline(in, line)) {
            // getline removes the line feed only. A carriage return left in place would make
            // "[Screen]" differ from the expected text and would keep blank lines from being seen
            // as empty.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            // A header is kept whole and a key line is cut at its first equals sign, so
            // "Width=800" gives "Width". A line without the sign comes back entire, since find
            // then returns npos and substr takes everything.
            out.push_back(line[0] == '[' ? line : line.substr(0, line.find('=')));
        }
        return out;
    }

    // The value of a key as the file holds it ("" when absent).
    std::string Value(const std::string& section, const std::string& key) {
        // The first matching line in the section wins, and names are compared with case. The
        // section has to be tracked because a key such as "Enabled" stands in both LootFilter and
        // LootSpecFilter. The key is matched together with its equals sign at the start of the
        // line, so asking for "Music" doesn't find "MusicVolume=5". A key with nothing after the
        // sign also gives "", the same as an absent one.
        std::istringstream in(File());
        std::string line, current;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // For "[Audio]" the closing bracket is at index 6, so 5 characters from index 1 are
            // taken: "Audio".
            if (!line.empty() && line[0] == '[')
                current = line.substr(1, line.find(']') - 1);
            else if (current == section && line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        }
        return "";
    }

    // Declared last, so it is set up after the guards above and torn down before them.
    ScopedGameDir game;
};

// Both cases start from non-zero values, so a zero afterwards proves that the load wrote it and
// didn't just leave it alone.
TEST_F(SettingsTest, MissingFileOrKeysReadAsZeroAndNothingIsWritten) {
    struct Case {
        const char* file; // null: no file
        int width, height, music, musicVolume;
    } cases[] = {
        {nullptr, 0, 0, 0, 0},
        {"[Screen]\r\nWidth=1024\r\n[Audio]\r\nMusic=true\r\nMusicVolume=5\r\n", 1024, 0, 1, 5},
    };
    for (const Case& c : cases) {
        // The result is ignored, as there may be no file to remove.
        std::remove(game.dir().file("game.ini").c_str());
        // The file comes and goes between the cases, so path lookups remembered from an earlier
        // case must not answer for this one.
        plat::ForgetPathCache();
        if (c.file) game.dir().write("game.ini", c.file);
        // Values from before the load, as a second load would find them: overwritten either way.
        for (SettingOption& o : SettingsWindow::Options)
            o = {1, 1};
        // These two can outlive a load: a file without a ratio, or with a size that no entry
        // names, leaves them as they were. The loop below expects 0 for them too, so they start at
        // 0 and not at 1.
        SettingsWindow::Options[SET_RESOLUTION] = {0, 0};
        SettingsWindow::Options[SET_RATIO] = {0, 0};
        smConfig.windowed = 1;
        smConfig.colorBits = 32;
        smConfig.textureQuality = 2;
        CameraInverted = 1;
        SettingsWindow::LoadGameIni();

        const char* name = c.file ? "incomplete file" : "no file";
        EXPECT_EQ(smConfig.screenWidth, c.width) << name;
        EXPECT_EQ(smConfig.screenHeight, c.height) << name;
        EXPECT_EQ(smConfig.windowed, 0) << name;
        EXPECT_EQ(smConfig.colorBits, 0) << name;
        EXPECT_EQ(smConfig.textureQuality, 0) << name;
        EXPECT_EQ(CameraInverted, 0) << name;
        for (int id = 0; id < SET_COUNT; ++id) {
            // With the incomplete file only the music option (1) and its volume (5) differ from 0.
            // Without a file every option is expected to be 0.
            const int expected = id == SET_MUSIC ? c.music : id == SET_MUSIC_VOLUME ? c.musicVolume : 0;
            EXPECT_EQ(SettingsWindow::Edited(id), expected) << name << " option " << id;
            EXPECT_EQ(SettingsWindow::Applied(id), expected) << name << " option " << id;
        }
        // Read, never written by the load.
        EXPECT_EQ(game.dir().exists("game.ini"), c.file != nullptr) << name;
        // The text is compared whole, so a load that filled in the missing keys or reordered the
        // file would show here.
        if (c.file) EXPECT_EQ(File(), c.file);
    }
}

TEST_F(SettingsTest, SampleFileLoads) {
    // Binary mode copies the sample with its own line ends. Were the sample not found, the copy
    // would be empty and the non-zero values expected below would fail.
    std::ifstream sample(std::string(GAME_DATA_DIR) + "/game.ini", std::ios::binary);
    std::stringstream bytes;
    bytes << sample.rdbuf();
    game.dir().write("game.ini", bytes.str());
    SettingsWindow::LoadGameIni();
    EXPECT_EQ(SettingsWindow::Applied(SET_WINDOWED), 1);
    EXPECT_EQ(SettingsWindow::Applied(SET_SOUND_VOLUME), 7);
    EXPECT_EQ(SettingsWindow::Applied(SET_LOOT_FILTER), 0);
    EXPECT_EQ(SettingsWindow::Applied(SET_HP_LOW_WARNING), 1);
    EXPECT_EQ(smConfig.screenWidth, 800);
    EXPECT_EQ(smConfig.colorBits, 32);
}

// Nothing is in the file beforehand, so the layout is entirely what Save produces. Ratio, Ambient
// and HPLowWarning are keys the load reads but are absent from this list. Adding a key to Save, or
// moving one, means changing the list at the same place.
TEST_F(SettingsTest, SaveWritesKeysInItsFixedOrder) {
    SettingsWindow::ResetToDefaults();
    SettingsWindow::SaveGameIni();
    const std::vector<std::string> expected = {
        "[Screen]",
        "Windowed",
        "AutoAdjust",
        "Width",
        "Height",
        "[Audio]",
        "Music",
        "Sound",
        "MusicVolume",
        "SoundVolume",
        "[Graphics]",
        "Effects",
        "DynamicLights",
        "DynamicShadows",
        "AntiAliasing",
        "VSync",
        "TextureQuality",
        "BitDepth",
        "[Camera]",
        "Shake",
        "Inverted",
        "View",
        "Range",
        "[LootFilter]",
        "Enabled",
        "HP",
        "MP",
        "SP",
        "Gold",
        "Amulets",
        "Rings",
        "Sheltoms",
        "Force",
        "Premiums",
        "Crystal",
        "DefItem",
        "OffItem",
        "Else",
        "[LootSpecFilter]",
        "Enabled",
        "MS",
        "FS",
        "PS",
        "AS",
        "KS",
        "ATS",
        "PRS",
        "MGS",
        "ASS",
        "SAS",
        "MTS",
        "Naked",
        "[AutoBot]",
        "HPBot",
        "STMBot",
        "MPBot",
    };
    EXPECT_EQ(Layout(), expected);
}

// The choice number counts through one table shared by the four ratios, and it takes effect only
// when its entry belongs to the chosen ratio. Choice 8 under ratio 2 gives 1920x1080, while choice
// 0 is a 4:3 entry and so does nothing under ratio 2.
TEST_F(SettingsTest, SaveMapsTheResolutionChoiceOfTheRatio) {
    struct Case {
        int ratio, choice, width, height;
    } cases[] = {
        {0, 0, 800, 600},  // 4:3 with the initial choice
        {2, 0, 1111, 555}, // 16:9 with the initial choice: size unchanged
        {2, 8, 1920, 1080}, {1, 4, 1280, 1024}, {3, 12, 1920, 1200}, {0, 13, 1111, 555}, // outside the table
    };
    for (const Case& c : cases) {
        // Set again for each case because a save may have replaced it. No expected entry has the
        // size 1111x555, so finding it afterwards means that Save left the size alone.
        smConfig.screenWidth = 1111;
        smConfig.screenHeight = 555;
        SettingsWindow::Options[SET_RATIO].edited = c.ratio;
        SettingsWindow::Options[SET_RESOLUTION].edited = c.choice;
        SettingsWindow::SaveGameIni();
        EXPECT_EQ(smConfig.screenWidth, c.width) << c.ratio << "/" << c.choice;
        EXPECT_EQ(Value("Screen", "Width"), std::to_string(c.width));
        EXPECT_EQ(Value("Screen", "Height"), std::to_string(c.height));
    }
}

// The window of a game started at a saved size ticks that size, and a Save made for another option
// keeps it: the load starts the resolution choice at the entry that names the size read. Save
// writes no ratio, so the file our own Save leaves has none and reads as 4:3: a size of another
// ratio then shows no tick and is kept as well. A size no entry names leaves the choice at its start.
TEST_F(SettingsTest, LoadStartsTheResolutionChoiceAtTheSizeRead) {
    struct Case {
        const char* ratio; // null: no Ratio key, as Save writes the file
        int width, height;
        int choice;
        // These differ from the size read only in the last case. There the load reads 0x0, which
        // no entry names, so the choice stays 0; that is the 800x600 entry of 4:3, and Save writes
        // it. For 1920x1080 without a ratio the choice is 8, not an entry of 4:3, so Save keeps
        // the size.
        int savedWidth, savedHeight;
    } cases[] = {
        {nullptr, 1024, 768, 1, 1024, 768},
        {"4:3", 1024, 768, 1, 1024, 768},
        {"4:3", 800, 600, 0, 800, 600},
        {"4:3", 1400, 1050, 3, 1400, 1050},
        {"5:4", 1280, 1024, 4, 1280, 1024},
        {"16:9", 1366, 768, 6, 1366, 768},
        {"16:10", 1920, 1200, 12, 1920, 1200},
        {nullptr, 1920, 1080, 8, 1920, 1080}, // of 16:9
        {"4:3", 1280, 720, 5, 1280, 720},     // of 16:9
        {"4:3", 0, 0, 0, 800, 600},           // no size in the file
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.ratio ? c.ratio : "no ratio") + " " + std::to_string(c.width) +
                                 "x" + std::to_string(c.height);
        std::string file = "[Screen]\r\n";
        // A width of 0 stands for a file with neither size key, not for one that says "Width=0".
        if (c.width)
            file += "Width=" + std::to_string(c.width) + "\r\nHeight=" + std::to_string(c.height) + "\r\n";
        if (c.ratio) file += std::string("Ratio=") + c.ratio + "\r\n";
        game.dir().write("game.ini", file + "[Audio]\r\nMusicVolume=3\r\n");
        plat::ForgetPathCache();
        // Zero-filled at the start of the process.
        SettingsWindow::Options[SET_RATIO] = SettingsWindow::Options[SET_RESOLUTION] = {0, 0};
        SettingsWindow::LoadGameIni();
        EXPECT_EQ(smConfig.screenWidth, c.width) << name;
        EXPECT_EQ(SettingsWindow::Edited(SET_RESOLUTION), c.choice) << name;
        EXPECT_EQ(SettingsWindow::Applied(SET_RESOLUTION), c.choice) << name;
        // A Save for the music volume alone.
        SettingsWindow::Options[SET_MUSIC_VOLUME].edited = 7;
        // Save handles all the options, not just the changed one, so the resolution choice left by
        // the load is mapped again here. A wrong starting choice would replace the player's size
        // at this point.
        SettingsWindow::SaveGameIni();
        EXPECT_EQ(Value("Screen", "Width"), std::to_string(c.savedWidth)) << name;
        EXPECT_EQ(Value("Screen", "Height"), std::to_string(c.savedHeight)) << name;
    }
}

// The two neighbouring keys get opposite values, so reading or writing one in place of the other
// would show.
TEST_F(SettingsTest, LoadAndSaveKeepOffItemAndElseApart) {
    game.dir().write("game.ini", "[LootFilter]\r\nOffItem=False\r\nElse=True\r\n");
    SettingsWindow::LoadGameIni();
    EXPECT_EQ(SettingsWindow::Applied(SET_LOOT_OFF_ITEM), 0);
    EXPECT_EQ(SettingsWindow::Applied(SET_LOOT_ELSE), 1);
    SettingsWindow::SaveGameIni();
    EXPECT_EQ(Value("LootFilter", "OffItem"), "False");
    EXPECT_EQ(Value("LootFilter", "Else"), "True");
}

// For the four known texts the earlier ratio differs from the expected one, so a load that did
// nothing would fail. Other texts keep the earlier ratio: "16:9:" after ratio 1 stays 1, where
// matching only the beginning would give 2.
TEST_F(SettingsTest, RatioTakesOnlyTheFourTexts) {
    struct Case {
        int before;
        const char* text;
        int after;
    } cases[] = {{3, "4:3", 0},   {0, "5:4", 1},  {0, "16:9", 2},
                 {0, "16:10", 3}, {2, "16x9", 2}, {1, "16:9:", 1}};
    for (const Case& c : cases) {
        SettingsWindow::Options[SET_RATIO] = {c.before, c.before};
        game.dir().write("game.ini", std::string("[Screen]\r\nRatio=") + c.text + "\r\n");
        SettingsWindow::LoadGameIni();
        EXPECT_EQ(SettingsWindow::Applied(SET_RATIO), c.after) << c.text;
        EXPECT_EQ(SettingsWindow::Edited(SET_RATIO), c.after) << c.text;
    }
}

TEST_F(SettingsTest, EditsWaitForSaveAndSurviveCancel) {
    game.dir().write("game.ini", "[Audio]\r\nSound=False\r\n[Camera]\r\nInverted=False\r\n");
    SettingsWindow::LoadGameIni();
    SettingsWindow::Open();
    SettingsWindow::Options[SET_SOUND].edited = 1;
    SettingsWindow::Options[SET_CAMERA_INVERTED].edited = 1;
    SettingsWindow::Close();
    EXPECT_FALSE(SettingsWindow::IsOpen);
    EXPECT_EQ(SettingsWindow::Applied(SET_SOUND), 0);
    EXPECT_EQ(Value("Audio", "Sound"), "False");

    // No option is edited again after Close, so the new value can only come from the edited copy
    // that Close left in place.
    SettingsWindow::SaveGameIni();
    EXPECT_EQ(SettingsWindow::Applied(SET_SOUND), 1);
    EXPECT_EQ(Value("Audio", "Sound"), "True");
    // The camera reads the inverted flag only from the next start's load.
    EXPECT_EQ(Value("Camera", "Inverted"), "True");
    EXPECT_EQ(CameraInverted, 0);
    // A second load plays the part of the next start and picks up the flag that Save wrote.
    SettingsWindow::LoadGameIni();
    EXPECT_EQ(CameraInverted, 1);
}

// The file holds the opposite of both defaults (16 against 32, windowed off against on), so the
// two copies must differ after the reset.
TEST_F(SettingsTest, ResetTouchesOnlyTheEditedCopies) {
    game.dir().write("game.ini", "[Graphics]\r\nBitDepth=16\r\n[Screen]\r\nWindowed=False\r\n");
    SettingsWindow::LoadGameIni();
    SettingsWindow::ResetToDefaults();
    EXPECT_EQ(SettingsWindow::Edited(SET_BIT_DEPTH), 32);
    EXPECT_EQ(SettingsWindow::Applied(SET_BIT_DEPTH), 16);
    EXPECT_EQ(SettingsWindow::Edited(SET_WINDOWED), 1);
    EXPECT_EQ(SettingsWindow::Applied(SET_WINDOWED), 0);
}

// Reset puts the default of every one of the 51 options into its edited copy, in record order.
TEST_F(SettingsTest, ResetGivesEveryOptionItsDefault) {
    // The position in this list is the option's id, so a new option needs its default at the
    // matching place. A list that is too short still compiles: the language fills the missing
    // entries at the end with 0.
    const int defaults[SET_COUNT] = {
        1,                                      // window mode: windowed
        1,                                      // auto adjust
        0,                                      // vertical sync
        0,                                      // ratio 4:3
        0,                                      // resolution choice
        0,                                      // low-HP warning
        0,                                      // texture quality High
        32,                                     // colour depth
        1,                                      // effects
        0,                                      // dynamic lights
        1,                                      // dynamic shadows
        0,                                      // anti-aliasing
        0,                                      // music
        0,                                      // music volume
        0,                                      // sound
        0,                                      // ambient sounds
        0,                                      // sound volume
        0,                                      // view range Short
        0,                                      // zoom range Short
        0,                                      // camera shake
        0,                                      // inverted camera
        1,                                      // ground-item filter on
        1,                                      // class filter on
        1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // the 13 item kinds shown
        1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,    // the 12 item classes shown
        0,                                      // HP potion threshold
        0,                                      // MP potion threshold
        0,                                      // STM potion threshold
    };
    // Neither 77 nor 88 is a default. An option the reset missed would still show 77, and an
    // applied copy it touched would no longer show 88.
    for (SettingOption& o : SettingsWindow::Options)
        o = {77, 88};
    SettingsWindow::ResetToDefaults();
    for (int id = 0; id < SET_COUNT; ++id) {
        EXPECT_EQ(SettingsWindow::Edited(id), defaults[id]) << "option " << id + 1;
        EXPECT_EQ(SettingsWindow::Applied(id), 88) << "option " << id + 1;
    }
}

// Every option the file holds, by its row of the record: a file holding only that key loads it
// into that option (both copies) and no other, a boolean as "True" in any case (so "1" is false)
// and an integer as a decimal number.
TEST_F(SettingsTest, EachKeyLoadsIntoItsOptionInItsForm) {
    enum Form { BOOL, INT };
    struct Row {
        int row; // 1-based place in the record
        const char* section;
        const char* key;
        Form form;
    };
    // Rows 4 and 5, the ratio and the resolution choice, are left out; they have tests of their
    // own above. The row number is the option's id plus 1, so this list has to follow any change
    // in the record's order.
    const Row rows[] = {
        {1, "Screen", "Windowed", BOOL},
        {2, "Screen", "AutoAdjust", BOOL},
        {3, "Graphics", "VSync", BOOL},
        {6, "Screen", "HPLowWarning", BOOL},
        {7, "Graphics", "TextureQuality", INT},
        {8, "Graphics", "BitDepth", INT},
        {9, "Graphics", "Effects", BOOL},
        {10, "Graphics", "DynamicLights", BOOL},
        {11, "Graphics", "DynamicShadows", BOOL},
        {12, "Graphics", "AntiAliasing", BOOL},
        {13, "Audio", "Music", BOOL},
        {14, "Audio", "MusicVolume", INT},
        {15, "Audio", "Sound", BOOL},
        {16, "Audio", "Ambient", BOOL},
        {17, "Audio", "SoundVolume", INT},
        {18, "Camera", "View", INT},
        {19, "Camera", "Range", INT},
        {20, "Camera", "Shake", BOOL},
        {21, "Camera", "Inverted", BOOL},
        {22, "LootFilter", "Enabled", BOOL},
        {23, "LootSpecFilter", "Enabled", BOOL},
        {24, "LootFilter", "HP", BOOL},
        {25, "LootFilter", "MP", BOOL},
        {26, "LootFilter", "SP", BOOL},
        {27, "LootFilter", "Gold", BOOL},
        {28, "LootFilter", "Amulets", BOOL},
        {29, "LootFilter", "Rings", BOOL},
        {30, "LootFilter", "Sheltoms", BOOL},
        {31, "LootFilter", "Force", BOOL},
        {32, "LootFilter", "Premiums", BOOL},
        {33, "LootFilter", "Crystal", BOOL},
        {34, "LootFilter", "DefItem", BOOL},
        {35, "LootFilter", "OffItem", BOOL},
        {36, "LootFilter", "Else", BOOL},
        {37, "LootSpecFilter", "MS", BOOL},
        {38, "LootSpecFilter", "FS", BOOL},
        {39, "LootSpecFilter", "PS", BOOL},
        {40, "LootSpecFilter", "AS", BOOL},
        {41, "LootSpecFilter", "KS", BOOL},
        {42, "LootSpecFilter", "ATS", BOOL},
        {43, "LootSpecFilter", "PRS", BOOL},
        {44, "LootSpecFilter", "MGS", BOOL},
        {45, "LootSpecFilter", "ASS", BOOL},
        {46, "LootSpecFilter", "SAS", BOOL},
        {47, "LootSpecFilter", "MTS", BOOL},
        {48, "LootSpecFilter", "Naked", BOOL},
        {49, "AutoBot", "HPBot", INT},
        {50, "AutoBot", "MPBot", INT},
        {51, "AutoBot", "STMBot", INT},
    };
    struct Written {
        const char* text;
        int boolValue, intValue;
    };
    // Each text is tried on both forms, with the value expected from each. "1" is false as a
    // boolean but 1 as an integer, and "TRUE" is true as a boolean but 0 as an integer.
    const Written values[] = {{"TRUE", 1, 0}, {"true", 1, 0}, {"1", 0, 1}, {"-5", 0, -5}, {"False", 0, 0}};
    for (const Row& r : rows) {
        for (const Written& v : values) {
            const std::string name = std::string(r.section) + "/" + r.key + "=" + v.text;
            game.dir().write("game.ini",
                             std::string("[") + r.section + "]\r\n" + r.key + "=" + v.text + "\r\n");
            plat::ForgetPathCache();
            // No expected value is 9, so an option that the load skipped would be noticed even
            // where 0 is expected.
            for (SettingOption& o : SettingsWindow::Options)
                o = {9, 9};
            SettingsWindow::LoadGameIni();
            for (int id = 0; id < SET_COUNT; ++id) {
                if (id == SET_RATIO || id == SET_RESOLUTION) continue; // not read as a key of its own
                // Row 14, MusicVolume, has id 13: with "-5" in the file, id 13 must be -5 and the
                // other ids checked must be 0. A key loaded into a neighbouring option therefore
                // fails twice, once at each id.
                const int expected = id != r.row - 1 ? 0 : r.form == BOOL ? v.boolValue : v.intValue;
                EXPECT_EQ(SettingsWindow::Edited(id), expected) << name << ": option " << id + 1;
                EXPECT_EQ(SettingsWindow::Applied(id), expected) << name << ": option " << id + 1;
            }
        }
    }
}

// Save updates the applied copy of such an option but not its key, so the file still says True and
// the next load would bring the old value back. It also shows that Save keeps keys it doesn't
// write itself and doesn't start the file afresh.
TEST_F(SettingsTest, SaveLeavesReadOnlyKeysAsTheFileHasThem) {
    game.dir().write("game.ini", "[Audio]\r\nAmbient=True\r\n[Screen]\r\nHPLowWarning=True\r\n");
    SettingsWindow::LoadGameIni();
    SettingsWindow::Options[SET_AMBIENT].edited = 0;
    SettingsWindow::SaveGameIni();
    EXPECT_EQ(SettingsWindow::Applied(SET_AMBIENT), 0);
    EXPECT_EQ(Value("Audio", "Ambient"), "True");
    EXPECT_EQ(Value("Screen", "HPLowWarning"), "True");
}

} // namespace
