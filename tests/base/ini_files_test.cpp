/*
 * Checks typed reads and writes of an INI file through small objects that hold a path, with a
 * temporary game folder as the place the files live. Text placed on disk directly is read back
 * through the object, and values written through the object are compared with the raw file. The
 * platform layer's path cache is dropped around such direct writes so that lookups see the files
 * as they now are. A missing value reads as a default rather than as an error.
 */
#include "base/ini_files.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::ScopedGameDir;

class IniFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::ForgetPathCache(); }
    void TearDown() override { plat::ForgetPathCache(); }
    void WriteFile(const std::string& text) {
        game.dir().write("game.ini", text);
        plat::ForgetPathCache();
    }
    ScopedGameDir game;
};

TEST_F(IniFilesTest, ReadsBooleansAsTrueOnlyForTheWordIgnoringCase) {
    // The two readers know different words: "True" means nothing to ReadOnOff and "On" means
    // nothing to ReadBool. Even "1" reads as false, so a flag must be stored in the word its
    // reader expects.
    WriteFile("[Screen]\nA=TRUE\nB=true\nC=True\nD=1\nE=yes\nF=False\nG=\nH=ON\nI=on\nJ=Off\n");
    IniFiles ini(".\\game.ini");
    struct Case {
        const char* key;
        int boolValue;
        int onOffValue;
    } cases[] = {
        {"A", 1, 0}, {"B", 1, 0}, {"C", 1, 0}, {"D", 0, 0}, {"E", 0, 0},       {"F", 0, 0},
        {"G", 0, 0}, {"H", 0, 1}, {"I", 0, 1}, {"J", 0, 0}, {"Missing", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadBool("Screen", c.key), c.boolValue) << c.key;
        EXPECT_EQ(ini.ReadOnOff("Screen", c.key), c.onOffValue) << c.key;
    }
}

TEST_F(IniFilesTest, WritesValuesInTheirTextFormsAndReadsThemBack) {
    IniFiles ini(".\\game.ini");
    // The number itself is not kept: 7 is stored as True and so comes back as 1.
    EXPECT_NE(ini.WriteBool("Game", "Flag", 7), 0);
    EXPECT_NE(ini.WriteBool("Game", "Off", 0), 0);
    EXPECT_NE(ini.WriteOnOff("Game", "Sound", 1), 0);
    EXPECT_NE(ini.WriteInt("Game", "Level", -5), 0);
    // Floats are stored with six decimals, so 0.75 becomes 0.750000; a value needing more digits
    // would not come back exactly.
    EXPECT_NE(ini.WriteFloat("Game", "Scale", 0.75f), 0);
    EXPECT_NE(ini.WriteString("Game", "Name", "Kestrel Vale"), 0);

    const std::string text = game.dir().read("game.ini");
    for (const char* line :
         {"Flag=True", "Off=False", "Sound=On", "Level=-5", "Scale=0.750000", "Name=Kestrel Vale"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;

    EXPECT_EQ(ini.ReadBool("Game", "Flag"), 1);
    EXPECT_EQ(ini.ReadBool("Game", "Off"), 0);
    EXPECT_EQ(ini.ReadOnOff("Game", "Sound"), 1);
    EXPECT_EQ(ini.ReadInt("Game", "Level"), -5);
    EXPECT_FLOAT_EQ(ini.ReadFloat("Game", "Scale"), 0.75f);
    // ReadString hands over an array that the caller must release with delete[].
    char* name = ini.ReadString("Game", "Name");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Kestrel Vale");
    delete[] name;
}

TEST_F(IniFilesTest, MissingFileSectionOrKeyReadsAsEmptyZeroOrFalse) {
    IniFiles missing("absent.ini");
    EXPECT_EQ(missing.ReadInt("Game", "Level"), 0);
    EXPECT_EQ(missing.ReadBool("Game", "Flag"), 0);
    EXPECT_EQ(missing.ReadFloat("Game", "Scale"), 0.0f);
    char* value = missing.ReadString("Game", "Name");
    // A missing value is still an allocated, empty string, so callers can use it without a null
    // check but must delete it as well.
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "");
    delete[] value;

    WriteFile("[Game]\nScale=fast\nLevel=12\n");
    IniFiles ini("game.ini");
    EXPECT_EQ(ini.ReadFloat("Game", "Scale"), 0.0f); // not a number
    EXPECT_EQ(ini.ReadInt("Other", "Level"), 0);
    EXPECT_EQ(ini.ReadInt("Game", "Level"), 12);
}

TEST_F(IniFilesTest, ReadsAtMost254CharactersOfAString) {
    WriteFile("[Game]\nName=" + std::string(400, 'q') + "\n");
    IniFiles ini("game.ini");
    char* value = ini.ReadString("Game", "Name");
    ASSERT_NE(value, nullptr);
    // The remaining 146 characters are dropped with no sign to the caller.
    EXPECT_EQ(std::string(value), std::string(254, 'q'));
    delete[] value;
}

TEST_F(IniFilesTest, TwoObjectsOnOneFileSeeEachOthersWritesAtOnce) {
    IniFiles writer("game.ini");
    // The name differs in case on purpose: both spellings must reach one file, even on a host
    // whose file names are case sensitive.
    IniFiles reader("GAME.INI");
    writer.WriteInt("Screen", "Width", 800);
    EXPECT_EQ(reader.ReadInt("Screen", "Width"), 800);
    writer.WriteInt("Screen", "Width", 1024);
    // The second read must return the new width, so a reader may not keep values from its earlier
    // reads.
    EXPECT_EQ(reader.ReadInt("Screen", "Width"), 1024);
}

TEST_F(IniFilesTest, TakesAPathShorterThan260AndRefusesALongerOne) {
    // Cut to 259 characters, the long path would name the file of the row before it.
    struct Case {
        size_t length;
        bool taken;
    } cases[] = {{259, true}, {260, false}, {300, false}};
    // Folders make up the length: one name of 259 characters is more than the host allows.
    std::string folders, hostFolders;
    // Builds 25 * 10 = 250 characters of folders, leaving 9, 10 and 50 characters for the file
    // name in the three rows.
    for (int i = 0; i < 25; ++i) {
        folders += "folder_ab\\";
        hostFolders += "folder_ab/";
    }
    for (const Case& c : cases) {
        const std::string name = folders + std::string(c.length - folders.size(), 'p');
        const std::string cut = hostFolders + std::string(259 - folders.size(), 'p');
        // All rows use this same 259-character file. It is rewritten each time because the
        // accepted first row changes Level to 9.
        game.dir().write(cut, "[Game]\nLevel=7\n");
        plat::ForgetPathCache();
        IniFiles ini(name.c_str());
        // A refused path is held as an empty string, not as a shortened one. The limit of 259
        // leaves room for the terminating zero in 260 characters.
        EXPECT_EQ(std::string(ini.GetPath()), c.taken ? name : "") << c.length;
        // Had the long path been cut, this would read 7 from the file that exists under the cut
        // name; 0 shows that no file was reached. The write below is checked in the same way.
        EXPECT_EQ(ini.ReadInt("Game", "Level"), c.taken ? 7 : 0) << c.length;
        EXPECT_EQ(ini.WriteInt("Game", "Level", 9) != 0, c.taken) << c.length;
        plat::ForgetPathCache();
        EXPECT_EQ(game.dir().read(cut).find("Level=9") != std::string::npos, c.taken) << c.length;
    }
}

} // namespace
