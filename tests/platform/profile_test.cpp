/*
 * Exercises the Windows profile (INI) calls and the registry calls on files in a temporary game
 * folder. The fixture writes the same game.ini before each profile test; the tests then read
 * values, lists and integers from it, or write and compare the file byte for byte. Further tests
 * change a file between reads to show that no stale contents are returned. The registry test
 * stores values, closes the key and reads them back through a newly opened one.
 */
#include "support/temp_dir.h"
#include "win32.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

using testing_support::ScopedGameDir;

// The irregular lines each feed a case below: blanks around names and values, a second '=' inside
// a value, quotes, a number with trailing letters and a key without a value. The blank line before
// [Server] matters for where an added key lands.
const char kGameIni[] = "; settings\r\n"
                        "[Screen]\r\n"
                        "Width = 1024 \r\n"
                        "Mode=window\r\n"
                        "\r\n"
                        "[Server]\r\n"
                        "  Address  =  host=name:10009  \r\n"
                        "Quoted=\"  padded  \"\r\n"
                        "Negative=-12\r\n"
                        "Hex=0x1F\r\n"
                        "Words=abc\r\n"
                        "Lead=42nd\r\n"
                        "Empty=\r\n";

class ProfileTest : public ::testing::Test {
  protected:
    // Runs before each test, so deletions and writes made by one test never reach another.
    void SetUp() override { game.dir().write("game.ini", kGameIni); }
    // The default path uses a backslash and another letter case than the file on disk, so plain
    // reads also check that such a name finds game.ini.
    std::string Get(const char* section, const char* key, const char* def = "dflt", DWORD size = 256,
                    const char* path = ".\\GAME.ini") {
        char buf[256];
        DWORD n = GetPrivateProfileStringA(section, key, def, buf, size, path);
        // The returned count leaves out the terminator. This holds for single values only; name
        // lists contain NULs, so their tests call the function directly. The size passed in must
        // not exceed the 256 bytes of the buffer.
        EXPECT_EQ(n, std::string(buf).size());
        return buf;
    }
    ScopedGameDir game;
};

TEST_F(ProfileTest, ReadsValuesByTheWindowsRules) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Screen", "Width", "1024"},
        {"SCREEN", "mode", "window"},             // names ignore case
        {"server", "address", "host=name:10009"}, // blanks trimmed, '=' kept in the value
        {"Server", "Quoted", "  padded  "},       // quotes stripped
        {"Server", "Empty", ""},                  // present but empty
        {"Server", "Width", "dflt"},              // key of another section
        {"Nowhere", "Width", "dflt"},             // missing section
        {"Screen", "Height", "dflt"},             // missing key
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "." << c.key;
    // A missing file is no error for the caller: it reads like a missing key and gives the
    // default.
    EXPECT_EQ(Get("Screen", "Width", "x", 256, "missing.ini"), "x");
    EXPECT_EQ(Get("Screen", "Width", "Error  ", 256, "missing.ini"),
              "Error"); // default loses trailing blanks
    // A null default counts as an empty string.
    EXPECT_EQ(Get("Screen", "Width", nullptr, 256, "missing.ini"), "");
}

TEST_F(ProfileTest, CutsTheValueToTheBuffer) {
    // The size includes the terminator: 5 leaves room for "host", and 1 for nothing but the NUL.
    EXPECT_EQ(Get("Server", "Address", "", 5), "host");
    EXPECT_EQ(Get("Server", "Address", "", 1), "");
    // The default is cut by the same rule, so a size of 4 keeps "def".
    EXPECT_EQ(Get("Nowhere", "x", "default", 4), "def");
}

TEST_F(ProfileTest, ListsSectionAndKeyNames) {
    char buf[64];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, "game.ini");
    // The length must be given, since the literal would otherwise end at its first NUL. Each name
    // takes 6 + 1 bytes, which makes 14; the extra NUL that closes the list is not counted.
    EXPECT_EQ(std::string(buf, n), std::string("Screen\0Server\0", 14));
    n = GetPrivateProfileStringA("screen", nullptr, "", buf, sizeof buf, "game.ini");
    EXPECT_EQ(std::string(buf, n), std::string("Width\0Mode\0", 11));
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buf, 10, "game.ini"); // cut, ends in two NULs
    // A cut list reports size minus two: "Screen" with its NUL is 7 bytes, one letter of "Server"
    // makes 8, and the last two bytes hold the closing NULs.
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buf, 10), std::string("Screen\0S\0\0", 10));
}

// A value that is present but has no leading number gives 0, not the default, as "abc" does. An
// empty value counts as missing and gives the default. Digits are read up to the first other
// character, so "42nd" is 42, and a negative number comes back as its unsigned bit pattern.
TEST_F(ProfileTest, ReadsIntegersWithSignAndDigits) {
    struct Case {
        const char* key;
        INT def;
        UINT expected;
    } cases[] = {
        {"Address", 5, 0u}, {"Negative", 5, static_cast<UINT>(-12)},
        {"Hex", 5, 31u},    {"Words", 5, 0u},
        {"Lead", 5, 42u},   {"Empty", 5, 5u},
        {"Missing", 7, 7u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("Server", c.key, c.def, "game.ini"), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileIntA("screen", "WIDTH", 0, "game.ini"), 1024u);
    EXPECT_EQ(GetPrivateProfileIntA("screen", "WIDTH", 3, "none.ini"), 3u);
}

TEST_F(ProfileTest, WritesReplaceOrAddAndKeepEveryOtherLine) {
    // The existing key is found despite the other case and keeps the file's spelling; the line is
    // rewritten without its blanks, from "Width = 1024 " to "Width=800".
    ASSERT_TRUE(WritePrivateProfileStringA("SCREEN", "width", "800", "game.ini"));
    // A new key goes after the last filled line of its section, ahead of the blank line that
    // separates it from [Server].
    ASSERT_TRUE(WritePrivateProfileStringA("Screen", "Depth", "32", "game.ini"));
    // An unknown section is appended at the end of the file together with its key.
    ASSERT_TRUE(WritePrivateProfileStringA("Sound", "Volume", "7", "game.ini"));
    EXPECT_EQ(game.dir().read("game.ini"), "; settings\r\n"
                                           "[Screen]\r\n"
                                           "Width=800\r\n"
                                           "Mode=window\r\n"
                                           "Depth=32\r\n"
                                           "\r\n"
                                           "[Server]\r\n"
                                           "  Address  =  host=name:10009  \r\n"
                                           "Quoted=\"  padded  \"\r\n"
                                           "Negative=-12\r\n"
                                           "Hex=0x1F\r\n"
                                           "Words=abc\r\n"
                                           "Lead=42nd\r\n"
                                           "Empty=\r\n"
                                           "[Sound]\r\n"
                                           "Volume=7\r\n");
    EXPECT_EQ(Get("screen", "depth"), "32");
    // No temporary file named after the process id may stay beside the written one.
    EXPECT_FALSE(game.dir().exists("game.ini." + std::to_string(getpid()) + ".tmp"));
}

TEST_F(ProfileTest, WritesCreateTheFileAndDeleteKeysAndSections) {
    // The first write creates the file, and the read below finds it under a different letter case.
    ASSERT_TRUE(WritePrivateProfileStringA("INITGAME", "Lang", "en", "Luncher.INI"));
    EXPECT_EQ(game.dir().read("Luncher.INI"), "[INITGAME]\r\nLang=en\r\n");
    EXPECT_EQ(Get("initgame", "lang", "", 256, "luncher.ini"), "en");

    // A null value deletes the one key, while a null key further down deletes the section with all
    // its keys. Other sections stay.
    ASSERT_TRUE(WritePrivateProfileStringA("Server", "Hex", nullptr, "game.ini"));
    EXPECT_EQ(Get("Server", "Hex"), "dflt");
    ASSERT_TRUE(WritePrivateProfileStringA("Server", nullptr, nullptr, "game.ini"));
    EXPECT_EQ(Get("Server", "Negative"), "dflt");
    EXPECT_EQ(Get("Screen", "Mode"), "window");
    // Only the file is created on demand, not a folder on the way to it.
    EXPECT_FALSE(WritePrivateProfileStringA("x", "y", "z", "nofolder\\a.ini"));
}

TEST_F(ProfileTest, AValueCannotForgeLinesAndBadNamesAreRefused) {
    // The value ends at its first line break, so "bob" is stored and the rest never becomes lines
    // of its own.
    ASSERT_TRUE(WritePrivateProfileStringA("Friend", "ID00", "bob\r\n[Admin]\r\nlevel=9", "game.ini"));
    EXPECT_EQ(Get("Friend", "ID00"), "bob");
    EXPECT_EQ(Get("Admin", "level"), "dflt");
    // Written out, this would be "a=b=1", which reads back as key "a" with value "b=1".
    EXPECT_FALSE(WritePrivateProfileStringA("Friend", "a=b", "1", "game.ini"));
    // The bracket would end the section name early, after "Fr".
    EXPECT_FALSE(WritePrivateProfileStringA("Fr]iend", "a", "1", "game.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("Friend", " [a", "1", "game.ini")); // would read as a section
}

TEST_F(ProfileTest, KeepsTheFilesLineEndStyle) {
    game.dir().write("lf.ini", "[A]\nx=1\n");
    // Both ways of writing are covered, adding a line and then replacing one; neither may bring
    // "\r\n" into a file that uses "\n".
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", "lf.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "3", "lf.ini"));
    EXPECT_EQ(game.dir().read("lf.ini"), "[A]\nx=3\ny=2\n");
}

// Parsed files are kept between reads; every way the file can change behind them must show.
TEST_F(ProfileTest, AFileChangedBehindTheReaderIsReadAgain) {
    // Sets access and modification time to the same whole second. The ASSERT leaves only this
    // lambda, so the test itself goes on after a failure here.
    const auto setTimes = [&](const char* name, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, game.dir().file(name).c_str(), times, 0), 0);
    };
    struct Case {
        const char* name;
        bool aged;      // the file's times an hour back, so that its document is kept
        bool keepTimes; // after the change the old times are put back
    } cases[] = {
        {"just written, changed in place at once", false, false},
        {"long unchanged, changed in place", true, false},
        {"long unchanged, changed in place with its times put back", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.dir().write("keys.ini", "[Font]\r\nWidth=11\r\n");
        const time_t hourAgo = time(nullptr) - 3600;
        if (c.aged) setTimes("keys.ini", hourAgo);
        EXPECT_EQ(GetPrivateProfileIntA("Font", "Width", 0, "keys.ini"), 11u);
        // The second read may be answered from the kept document, which the change below must then
        // make invalid.
        EXPECT_EQ(GetPrivateProfileIntA("Font", "Width", 0, "keys.ini"), 11u);
        {
            // Same size, same file: only the contents differ.
            FILE* f = std::fopen(game.dir().file("keys.ini").c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            // Mode "r+b" overwrites without truncating. Both texts are 8 + 10 = 18 bytes, so the
            // file size gives no hint of the change.
            std::fputs("[Font]\r\nWidth=42\r\n", f);
            std::fclose(f);
        }
        // With the old modification time back, neither it nor the size differs from the first
        // read, yet 42 must be returned.
        if (c.keepTimes) setTimes("keys.ini", hourAgo);
        EXPECT_EQ(GetPrivateProfileIntA("Font", "Width", 0, "keys.ini"), 42u);
        // The string call has to see the new contents as well as the integer call.
        EXPECT_EQ(Get("Font", "Width", "", 256, "keys.ini"), "42");
    }
    // Written through the profile calls, or removed.
    ASSERT_TRUE(WritePrivateProfileStringA("Font", "Width", "7", "keys.ini"));
    EXPECT_EQ(GetPrivateProfileIntA("Font", "Width", 0, "keys.ini"), 7u);
    std::remove(game.dir().file("keys.ini").c_str());
    // The removed file must give the default 3, not the 7 read just before.
    EXPECT_EQ(GetPrivateProfileIntA("Font", "Width", 3, "keys.ini"), 3u);
}

TEST(RegistryTest, StoresValuesUnderSavedata) {
    ScopedGameDir game;
    HKEY key = nullptr;
    // Opening never creates a key, so on an empty store it fails.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Game", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const char text[] = "C:\\Game";
    DWORD number = 0x1234;
    // Holds a NUL, a line feed and 255, bytes that would not survive as plain text in a line-based
    // file.
    BYTE blob[3] = {0, 10, 255};
    // The size includes the terminator, 7 + 1 = 8 bytes, and the query below must return the same
    // count.
    EXPECT_EQ(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, 3), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(game.dir().exists("savedata/registry.ini"));

    // The first handle is closed, so the values must come from the store. Key and value names are
    // looked up in another letter case than they were written in.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\game", 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE data[128];
    DWORD type = 0, size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "path", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, sizeof text);
    EXPECT_STREQ(reinterpret_cast<char*>(data), text);
    // The size goes in as the buffer's capacity and comes out as the value's length, so it has to
    // be reset before the next query.
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(*reinterpret_cast<DWORD*>(data), 0x1234u);
    size = sizeof data;
    ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(data[2], 255);
    // Too small for the 8 bytes of "Path": the call must fail and still report the size needed.
    size = 2;
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, data, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key), ERROR_SUCCESS); // a parent
    RegCloseKey(key);
}

} // namespace
