/*
 * Tests settings kept as quoted name and value pairs in a file of the game's folder, with the
 * registry as the second source. The file is loaded into a table that later reads and writes
 * share, and a write puts the whole table back into the file. ForgetRegFile drops the table, so
 * the next call loads the file again; the tests use it to tell what was stored from what was only
 * remembered.
 */
#include "screens/settings_file.h"

#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kKey[] = "SOFTWARE\\Solmark Pictures\\VeradunSaga";

// Each test reads its own folder's file: the table is forgotten before and after.
class SettingsFileTest : public ::testing::Test {
  protected:
    struct Forget {
        Forget() { ForgetRegFile(); }
        ~Forget() { ForgetRegFile(); }
    };
    // Declared before forget, so the folder is set up first and removed last: both calls of
    // ForgetRegFile run while the test's own folder is in place.
    testing_support::ScopedGameDir gameDir;
    Forget forget;
};

TEST_F(SettingsFileTest, WrittenValuesComeBackFromTheFileInItsOwnForm) {
    EXPECT_EQ(WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Account", "wren"), 1);
    EXPECT_EQ(WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Volume", "7"), 1);
    // The third write changes the first pair in place: the name keeps its first spelling and its
    // position ahead of Volume, and the count stays at 2.
    EXPECT_EQ(WriteRegString(HKEY_LOCAL_MACHINE, kKey, "account", "moss"), 1); // same name, any case
    EXPECT_EQ(gameDir.dir().read(REG_FILE_NAME), "\"Account\" \"moss\"\r\n\"Volume\" \"7\"\r\n");
    // Without this the read below would be answered from the table and would prove nothing about
    // the file.
    ForgetRegFile();
    const char* value = ReadRegString(HKEY_LOCAL_MACHINE, kKey, "ACCOUNT");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "moss");
    EXPECT_EQ(GetRegFilePairCount(), 2);
}

TEST_F(SettingsFileTest, MissingEverywhereReadsAsNull) {
    // A failed read leaves no empty pair behind, so the count stays 0.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Account"), nullptr);
    EXPECT_EQ(GetRegFilePairCount(), 0);
}

TEST_F(SettingsFileTest, ARegistryValueIsCopiedIntoTheFile) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const char text[] = "fennel";
    RegSetValueExA(key, "Account", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(key);
    const char* value = ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Account");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "fennel");
    // The read alone wrote this line; no WriteRegString was called.
    EXPECT_EQ(gameDir.dir().read(REG_FILE_NAME), "\"Account\" \"fennel\"\r\n");
}

// The registry is asked with the 128-byte buffer: a value of 127 characters fits with its
// terminator, a longer one does not and reads as none.
TEST_F(SettingsFileTest, ARegistryValueOfUpTo127CharactersIsRead) {
    struct Case {
        size_t length;
        bool read;
    } cases[] = {{1, true}, {126, true}, {127, true}, {128, false}, {200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Each read that succeeds copies its value into the table and the file. Both are emptied
        // here, or the case of 126 characters would get back the single letter of the case before
        // it.
        ForgetRegFile();
        gameDir.dir().write(REG_FILE_NAME, "");
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const std::string text(c.length, 'q');
        RegSetValueExA(key, "Account", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
        const char* value = ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Account");
        if (c.read) {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(std::string(value), text);
        } else {
            EXPECT_EQ(value, nullptr);
        }
    }
}

TEST_F(SettingsFileTest, TheFileIsReadOnceAndTheNextWriteReplacesHandEdits) {
    gameDir.dir().write(REG_FILE_NAME, "\"Account\" \"first\"\r\n");
    EXPECT_STREQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Account"), "first");
    gameDir.dir().write(REG_FILE_NAME, "\"Account\" \"edited\"\r\n\"Other\" \"x\"\r\n");
    // The table still answers, so the edit on disk goes unseen. The write below then saves the
    // table's pairs, which drops both "edited" and the Other line.
    EXPECT_STREQ(ReadRegString(HKEY_LOCAL_MACHINE, kKey, "Account"), "first");
    WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Theme", "dark");
    EXPECT_EQ(gameDir.dir().read(REG_FILE_NAME), "\"Account\" \"first\"\r\n\"Theme\" \"dark\"\r\n");
}

// Files edited by hand or damaged: the table stays within its bounds and takes what is well formed.
TEST_F(SettingsFileTest, HostileFilesAreReadWithinBounds) {
    const std::string longText(200, 'x'); // a line of 405 characters: within the limit
    struct Case {
        const char* what;
        std::string file;
        int pairs;
        // Null where only the number of pairs is checked.
        const char* name; // looked up after the load
        std::string value;
    } cases[] = {
        {"texts cut to 127", "\"" + longText + "\" \"" + longText + "\"\r\n", 1, nullptr, ""},
        {"no value", "\"Account\"\r\n\"Next\" \"ok\"\r\n", 1, "Next", "ok"},
        {"no quotes", "Account wren\r\n", 0, nullptr, ""},
        {"unclosed value ends at the line's end", "\"Account\" \"wren\r\n", 1, "Account", "wren"},
        {"unclosed value at the file's end", "\"Account\" \"wren", 1, "Account", "wren"},
        {"unclosed name takes no value", "\"Account\r\n", 0, nullptr, ""},
        {"empty name", "\"\" \"wren\"\r\n", 0, nullptr, ""},
        {"blank lines and LF", "\n\r\n\"A\" \"1\"\n", 1, "a", "1"},
        {"empty value", "\"Account\" \"\"\r\n", 1, "Account", ""},
        {"line past 511", std::string(600, ' ') + "\"Far\" \"x\"\r\n", 0, nullptr, ""},
    };
    for (const Case& c : cases) {
        ForgetRegFile();
        gameDir.dir().write(REG_FILE_NAME, c.file);
        // The first call after the table is forgotten, so the count itself loads the file just
        // written.
        EXPECT_EQ(GetRegFilePairCount(), c.pairs) << c.what;
        if (c.name) {
            RegFilePair* pair = FindRegFileValue(c.name);
            ASSERT_NE(pair, nullptr) << c.what;
            EXPECT_EQ(std::string(pair->value), c.value) << c.what;
        }
    }
    ForgetRegFile();
    gameDir.dir().write(REG_FILE_NAME, "\"" + longText + "\" \"" + longText + "\"\r\n");
    // The name is cut like the value, so a 200-character name is found by its first 127
    // characters.
    RegFilePair* pair = FindRegFileValue(std::string(127, 'x').c_str());
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(std::string(pair->value), std::string(127, 'x'));
}

TEST_F(SettingsFileTest, TheTableStopsAtAHundredPairs) {
    // The names run from n0 to n119. The first hundred fill the table, n0 to n99, so n100 is the
    // first one left out.
    std::string file;
    for (int i = 0; i < 120; ++i)
        file += "\"n" + std::to_string(i) + "\" \"v\"\r\n";
    gameDir.dir().write(REG_FILE_NAME, file);
    EXPECT_EQ(GetRegFilePairCount(), REG_FILE_PAIRS_MAX);
    EXPECT_EQ(FindRegFileValue("n100"), nullptr);
    EXPECT_EQ(WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Account", "wren"), 0); // no room for a new name
    EXPECT_EQ(WriteRegString(HKEY_LOCAL_MACHINE, kKey, "n5", "w"), 1);         // an old one still changes
    EXPECT_STREQ(FindRegFileValue("n5")->value, "w");
}

TEST_F(SettingsFileTest, AValueCannotBreakTheLineItIsStoredIn) {
    // A quote would end the value early and a line break would end its line, so each of the three
    // characters is stored as a blank: the quote gives one, CR and LF give two.
    WriteRegString(HKEY_LOCAL_MACHINE, kKey, "Account", "a\"b\r\nc");
    ForgetRegFile();
    ASSERT_EQ(GetRegFilePairCount(), 1);
    EXPECT_STREQ(FindRegFileValue("Account")->value, "a b  c");
}

} // namespace
