// Account files and the character list: the list sent from the records, records that do not
// belong, creating and deleting characters, taken names, accounts imported from another server,
// and the sample account of the game folder.
#include "record_fixture.h"

#include "base/file_replace.h"

#include "server/record/account_files.h"
#include "server/record/record_load.h"
#include "server/record/record_store.h"
#include "support/test_paths.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

using namespace record_test;

// Puts account files and records on disk directly, so that a test can set up states the functions
// under test would not make, and reads the results back.
class AccountFilesTest : public RecordFixture {
  protected:
    // Writes the names in the order given, one to a slot; an empty string leaves its slot free. An
    // account file has six slots, so more names than that may not be passed. With fileId the file
    // lies under one id but states another.
    void WriteAccount(const char* id, std::initializer_list<const char*> names,
                      const char* fileId = nullptr) {
        sACCOUNT_FILE file = {};
        std::memcpy(file.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
        std::snprintf(file.accountId, sizeof file.accountId, "%s", fileId ? fileId : id);
        int i = 0;
        for (const char* name : names)
            std::snprintf(file.names[i++], 32, "%s", name);
        char path[RECORD_PATH_SIZE];
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(GetUserInfoPath(id, path), 1);
        WriteFile(path, &file, sizeof file);
    }
    sACCOUNT_FILE Account(const char* id = "acct1") {
        sACCOUNT_FILE file = {};
        char path[RECORD_PATH_SIZE];
        // EXPECT is used because ASSERT returns without a value and needs a void function.
        EXPECT_EQ(GetUserInfoPath(id, path), 1);
        EXPECT_EQ(rsReadAccountFile(path, &file), 1);
        return file;
    }
    // With recordName the record lies under one character's file name but holds the name of
    // another, which is how the tests make a record that does not belong to its slot.
    void StoreCharacter(const char* name, int level, const char* recordName = nullptr) {
        std::vector<uint8_t> r = MakeRecordWith(recordName ? recordName : name, level, {});
        WriteRecordFile(name, r);
    }
    std::string RecordPath(const char* name) {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetUserDataPath(name, path), 1);
        return path;
    }
    std::string DeletedPath(const char* name) {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetDeletedRecordPath(name, path), 1);
        return path;
    }
    // Returns a view into the bytes of the last message, not a copy, so it holds only until the
    // list of messages changes. Callers send first and read after.
    const sCHAR_LIST& List() {
        EXPECT_FALSE(SentMessages().empty());
        // A list is sent at its full size however few characters it shows.
        EXPECT_EQ(SentMessages().back().size(), static_cast<size_t>(CHAR_LIST_SIZE));
        return *reinterpret_cast<const sCHAR_LIST*>(SentMessages().back().data());
    }
    // The result comes from the levels and not from the number of characters: one of level 30 and
    // one of level 44 give 44, and an empty list gives 0.
    int SendList(const char* id = "acct1") {
        return rsSendCharacterList(buffer.data(), id, FakeConnection());
    }
    std::vector<uint8_t> buffer = std::vector<uint8_t>(CHAR_RECORD_SIZE);
};

TEST_F(AccountFilesTest, AnAccountFileIsExactly240BytesWithItsTailId) {
    sACCOUNT_FILE good = {};
    std::memcpy(good.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
    // Built with an explicit size because the structure is full of zero bytes, at which a C string
    // would end.
    std::string bytes(reinterpret_cast<const char*>(&good), sizeof good);
    struct Case {
        std::string content;
        int read;
    } cases[] = {
        {bytes, 1}, {bytes.substr(0, 239), 0}, {bytes + "x", 0}, {"XS" + bytes.substr(2), 0}, {"", 0}};
    // One byte too few, one too many and an empty file are all refused, and so is a file of the
    // right size whose first two bytes are changed.
    for (const Case& c : cases) {
        game.dir().write("account.dat", c.content);
        sACCOUNT_FILE file;
        EXPECT_EQ(rsReadAccountFile("account.dat", &file), c.read) << c.content.size();
    }
}

TEST_F(AccountFilesTest, TheListShowsTheAccountsCharactersFromTheirRecords) {
    // Slot 1 is empty and Gone has no record, so the list must skip two slots of four and send two
    // entries.
    WriteAccount("acct1", {"Hero", "", "Mage", "Gone"});
    StoreCharacter("Hero", 30);
    std::vector<uint8_t> mage = MakeRecordWith("mage", 44, {}); // the case of a name does not matter
    // The list does not pass this field on as it is: with the values set here the entry is
    // expected to show field 21 and its own x and z.
    RecordAt(mage)->game.field = 32;
    RecordAt(mage)->info.classCode = 6;
    RecordAt(mage)->info.arenaValue = 1;
    // Only Mage has an extra warehouse page, yet the entry of Hero before her must carry it too.
    RecordAt(mage)->game.extraWarehouseEnd = 999;
    RecordAt(mage)->game.extraWarehousePage = 2;
    WriteRecordFile("Mage", mage);
    EXPECT_EQ(SendList(), 44);
    const sCHAR_LIST& list = List();
    EXPECT_EQ(list.head.code, MSG_CHAR_LIST);
    EXPECT_STREQ(list.account, "acct1");
    // The sent entries are packed: Mage is in slot 2 of the account but is entry 1 of the list.
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(list.entries[0].name, "Hero");
    EXPECT_EQ(list.entries[0].level, 30);
    EXPECT_EQ(list.entries[0].field, 3);
    EXPECT_EQ(list.entries[1].field, 21);
    EXPECT_EQ(list.entries[1].x, 446976);
    EXPECT_EQ(list.entries[1].z, -5057536);
    // The first entry with an extra page gives it to every entry.
    EXPECT_EQ(list.entries[0].extraWarehouseEnd, 999);
    EXPECT_EQ(list.entries[0].extraWarehousePage, 2);
    // The entry after the last character has an empty name.
    EXPECT_EQ(list.entries[2].name[0], 0);
    // The slot without a record file is cleared.
    EXPECT_EQ(Account().names[3][0], 0);
    // Unlike the sent list, the account file is not packed: clearing slot 3 leaves Mage in slot 2.
    EXPECT_STREQ(Account().names[2], "Mage");
    EXPECT_STREQ(CharacterListAccount, "acct1");
}

TEST_F(AccountFilesTest, AStaleAccountFileIsReplaced) {
    // The file lies under acct1 but states another account's id, so its names are not to be
    // trusted for acct1.
    WriteAccount("acct1", {"Hero"}, "someoneelse");
    StoreCharacter("Hero", 30);
    EXPECT_EQ(SendList(), 0);
    EXPECT_EQ(List().count, 0);
    EXPECT_STREQ(Account().accountId, "acct1");
    // The replacement is an empty file under the right id: none of the old names is taken over.
    EXPECT_EQ(Account().names[0][0], 0);
    EXPECT_TRUE(Exists(RecordPath("Hero").c_str())) << "the record itself stays";
}

TEST_F(AccountFilesTest, ARecordOfAnotherCharacterIsMovedToTheDeletedFolder) {
    WriteAccount("acct1", {"Hero", "Thief"});
    StoreCharacter("Hero", 30);
    // The file name is Thief, but the record inside is that of Victim.
    StoreCharacter("Thief", 50, "Victim");
    EXPECT_EQ(SendList(), 30);
    EXPECT_EQ(List().count, 1);
    EXPECT_EQ(Account().names[1][0], 0);
    EXPECT_FALSE(Exists(RecordPath("Thief").c_str()));
    const std::string moved = ReadFile(DeletedPath("Thief").c_str());
    // The record is read through a cast below, so the file must first be shown to hold at least
    // everything that comes before the items.
    ASSERT_GE(moved.size(), sizeof(sCHAR_RECORD) - sizeof(sCHAR_RECORD::items));
    EXPECT_STREQ(reinterpret_cast<const sCHAR_RECORD*>(moved.data())->info.szName, "Victim");
}

// A listed name is shorter than 18 characters, or 24 with a server list (imported names); a
// record under a longer name does not belong to its slot and moves to the deleted folder.
TEST_F(AccountFilesTest, ANameBeyondTheListLimitMovesToTheDeletedFolder) {
    struct Case {
        const char* name;
        int servers;
        bool listed;
    } cases[] = {
        {"Abcdefghijklmno@s", 0, true},         // 17
        {"Abcdefghijklmno@sr", 0, false},       // 18
        {"Abcdefghijklmno@srvabcd", 1, true},   // 23
        {"Abcdefghijklmno@srvabcde", 1, false}, // 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A count above 0 is what raises the limit, so each pair of names lies on both sides of
        // one limit: 17 and 18 without a server list, 23 and 24 with one.
        RecordSettings.serverListCount = c.servers;
        WriteAccount("acct1", {c.name});
        StoreCharacter(c.name, 12);
        EXPECT_EQ(SendList(), c.listed ? 12 : 0);
        ASSERT_EQ(List().count, c.listed ? 1 : 0);
        EXPECT_EQ(Account().names[0][0] != 0, c.listed);
        EXPECT_EQ(Exists(RecordPath(c.name).c_str()), c.listed);
        // Each record is in exactly one of the two places: it is moved, not copied and not lost.
        EXPECT_EQ(Exists(DeletedPath(c.name).c_str()), !c.listed);
    }
}

TEST_F(AccountFilesTest, CreatingTakesAFreeSlotForAFreeName) {
    std::vector<uint8_t> fresh = MakeRecordWith("Newbie", 1, {});
    EXPECT_EQ(rsCreateCharacter(fresh.data(), "acct1", "Newbie", 0), 0) << "no account file";
    // Only Hero is listed, so slot 1 is the first free one and must be the one that Newbie gets.
    WriteAccount("acct1", {"Hero", ""});
    StoreCharacter("Hero", 5);
    EXPECT_EQ(rsCreateCharacter(fresh.data(), "acct1", "Hero", 0), 0) << "taken";
    EXPECT_EQ(rsCreateCharacter(fresh.data(), "acct1", "Newbie", 0), 1);
    EXPECT_STREQ(Account().names[1], "Newbie");
    // The file is written at the fixed size of a new record, whatever the buffer's length.
    EXPECT_EQ(ReadFile(RecordPath("Newbie").c_str()).size(), static_cast<size_t>(NEW_RECORD_SIZE));
    // With the last argument 1 the name is only entered in the account: no record is passed and
    // none is written.
    EXPECT_EQ(rsCreateCharacter(nullptr, "acct1", "Listed", 1), 1);
    EXPECT_STREQ(Account().names[2], "Listed");
    EXPECT_FALSE(Exists(RecordPath("Listed").c_str()));
    // The name is compared without regard to case, and it belongs only to the account that lists
    // it.
    EXPECT_EQ(rsIsAccountCharacter("acct1", "newbie"), 1);
    EXPECT_EQ(rsIsAccountCharacter("acct2", "Newbie"), 0);
    // Hero, Newbie and Listed hold three slots; these three names fill the other three, so the
    // next one finds no room.
    for (const char* name : {"C4", "C5", "C6"})
        EXPECT_EQ(rsCreateCharacter(nullptr, "acct1", name, 1), 1);
    EXPECT_EQ(rsCreateCharacter(fresh.data(), "acct1", "Seventh", 0), 0) << "six slots";
}

TEST_F(AccountFilesTest, DeletedCopiesOfSeasonedCharactersAreKept) {
    // At level 20 and above an older deleted copy is never overwritten, at 15 the later one takes
    // its place, and at 9 no copy is made.
    struct Case {
        int level;
        bool firstKept;
        bool copied;
    } cases[] = {{25, true, true}, {20, true, true}, {15, false, true}, {9, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string deleted = DeletedPath("Hero");
        // A copy left by the previous case would pass for the first copy of this one.
        std::remove(game.dir().file(Slashes(deleted.c_str())).c_str());
        // The same name is deleted twice with 100 and then 101 money, so the amount in the copy
        // tells which deletion it came from.
        for (int round = 0; round < 2; ++round) {
            // The deletion in the first round emptied the slot, so the account has to list Hero
            // again.
            WriteAccount("acct1", {"Hero"});
            std::vector<uint8_t> r = MakeRecordWith("Hero", c.level, {});
            RecordAt(r)->info.money = 100 + round;
            WriteRecordFile("Hero", r);
            EXPECT_EQ(rsDeleteCharacter(buffer.data(), "acct1", "Hero"), 1);
            EXPECT_FALSE(Exists(RecordPath("Hero").c_str()));
            EXPECT_EQ(Account().names[0][0], 0);
        }
        ASSERT_EQ(Exists(deleted.c_str()), c.copied);
        if (!c.copied) continue;
        const std::string copy = ReadFile(deleted.c_str());
        EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(copy.data())->info.money, c.firstKept ? 100 : 101);
    }
}

// Writing into the deleted folder fails (a full disk): a record that was to be moved there stays
// where it is, while the rest goes on.
TEST_F(AccountFilesTest, ARecordWhoseDeletedCopyCannotBeWrittenStays) {
    // Makes a file replacement fail whenever its temporary path contains "deleted", and lets the
    // others through. The constructor sets the hook and the destructor clears it, so the failure
    // lasts as long as the object.
    struct FailDeletedWrites {
        FailDeletedWrites() {
            file_replace::SetBeforeRenameHook(
                [](const char* temp) { return std::strstr(temp, "deleted") == nullptr; });
        }
        ~FailDeletedWrites() { file_replace::SetBeforeRenameHook(nullptr); }
    };
    struct Case {
        const char* what;
        bool list; // by the character list (another character's record), else by a deletion
        int level;
        bool stays;
    } cases[] = {
        {"a record of another character", true, 30, true},
        {"a deleted character of level 25", false, 25, true},
        {"a deleted character of level 15", false, 15, true},
        {"a deleted character of level 9: no copy is kept", false, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAccount("acct1", {"Hero"});
        StoreCharacter("Hero", c.level, c.list ? "Victim" : nullptr);
        {
            // Limited to this block, so the failure covers the call under test and nothing written
            // afterwards.
            FailDeletedWrites full;
            if (c.list)
                EXPECT_EQ(SendList(), 0);
            else
                EXPECT_EQ(rsDeleteCharacter(buffer.data(), "acct1", "Hero"), 1);
        }
        // A deletion frees the slot all the same; the list keeps a slot it could not clear.
        EXPECT_EQ(Account().names[0][0] != 0, c.list);
        // At level 9 no copy is wanted, so nothing fails and the record is removed as usual.
        EXPECT_EQ(Exists(RecordPath("Hero").c_str()), c.stays);
        EXPECT_FALSE(Exists(DeletedPath("Hero").c_str()));
        // An EXPECT does not stop the test, so the file is looked for again before it is read.
        if (c.stays && Exists(RecordPath("Hero").c_str())) {
            const std::string kept = ReadFile(RecordPath("Hero").c_str());
            EXPECT_GE(kept.size(), sizeof(sCHAR_RECORD) - sizeof(sCHAR_RECORD::items));
            if (kept.size() >= sizeof(sCHAR_RECORD) - sizeof(sCHAR_RECORD::items))
                EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(kept.data())->info.level, c.level);
        }
        // A record that stayed is taken away so that the next case begins without it.
        std::remove(game.dir().file(Slashes(RecordPath("Hero").c_str())).c_str());
    }
}

TEST_F(AccountFilesTest, DeletingANameTheAccountDoesNotListTouchesNothing) {
    EXPECT_EQ(rsDeleteCharacter(buffer.data(), "acct1", "Hero"), 0) << "no account file";
    WriteAccount("acct1", {"Hero"});
    StoreCharacter("Other", 30);
    // The result 1 does not mean that something was deleted: it is returned for a name the account
    // does not list as well. Only a missing account file gives 0.
    EXPECT_EQ(rsDeleteCharacter(buffer.data(), "acct1", "Other"), 1);
    EXPECT_TRUE(Exists(RecordPath("Other").c_str()));
}

TEST_F(AccountFilesTest, NamesAreTakenByLengthListsAndRecords) {
    StoreCharacter("Stored", 5);
    // Names are spread over numbered list files by their bucket. The constant's first two
    // characters are left out to make a path inside the game folder.
    auto listFile = [&](const char* name) {
        return std::string(NAME_LIST_FOLDER + 2) + "/" + std::to_string(GetUserNameBucket(name)) + ".txt";
    };
    // An entry has a fixed size and is padded with zero bytes; it holds the name with .dat behind
    // it, 12 characters for Reserved.
    std::string entry(NAME_LIST_ENTRY_SIZE, '\0');
    std::memcpy(entry.data(), "Reserved.dat", 12);
    // The empty entry in front checks that the search goes on past it to the next one.
    game.dir().write(listFile("Reserved"), std::string(NAME_LIST_ENTRY_SIZE, '\0') + entry);
    // A list file that is there but holds no entry makes its names count as taken. This needs
    // Blocked in another bucket than Reserved, or this write would replace the list above.
    game.dir().write(listFile("Blocked"), "");
    struct Case {
        const char* name;
        int taken;
    } cases[] = {
        {"Abcdefghijklmnopqr", 1}, // 18 characters
        {"Abcdefghijklmnopq", 0},  // 17: within the length limit, beyond what a record name may be
        {"Stored", 1},
        {"Reserved", 1},
        {"Blocked", 1},
        {"Free", 0},
        {"bad name", 1},
    };
    for (const Case& c : cases) {
        // A name that may not be a character name counts as taken whatever the table says, so the
        // expected value joins the two.
        const int allowed = IsAllowedCharName(c.name);
        EXPECT_EQ(rsIsNameTaken(c.name), c.taken || !allowed ? 1 : 0) << c.name;
    }
    // The results run the other way from rsIsNameTaken: 0 means the name is in the list or its
    // list file is empty, and 1 means it is not there.
    EXPECT_EQ(rsIsNameInNameList(NAME_LIST_FOLDER, "Reserved"), 0);
    EXPECT_EQ(rsIsNameInNameList(NAME_LIST_FOLDER, "Blocked"), 0);
    EXPECT_EQ(rsIsNameInNameList(NAME_LIST_FOLDER, "Free"), 1);
    // The entries are compared as text: another spelling of a listed name is not in the list.
    EXPECT_EQ(rsIsNameInNameList(NAME_LIST_FOLDER, "RESERVED"), 1);
    EXPECT_EQ(rsIsNameTaken("RESERVED"), 0) << "no record has the name in any spelling";
}

TEST_F(AccountFilesTest, SuffixesAndServerPaths) {
    char out[SERVER_RECORD_PATH_SIZE];
    EXPECT_EQ(GetServerSuffix("user@srv12345", out), 0) << "no server list";
    RecordSettings.serverListCount = 1;
    std::strcpy(RecordSettings.serverList[0].name, "Old");
    std::strcpy(RecordSettings.serverList[0].dataFolder, "OldData");
    // The suffix is cut to four characters: srv12345 comes back as srv1.
    EXPECT_EQ(GetServerSuffix("user@srv12345", out), 1);
    EXPECT_STREQ(out, "srv1");
    EXPECT_EQ(GetServerSuffix("user", out), 0);
    // The cut is made at the last @, so a name that contains one itself keeps it.
    EXPECT_EQ(CutServerSuffix("a@b@c", out), 1);
    EXPECT_STREQ(out, "a@b");
    // Without a suffix the result is 0, but the output still gets the whole name.
    EXPECT_EQ(CutServerSuffix("plain", out), 0);
    EXPECT_STREQ(out, "plain");
    // The server name is found in any spelling of its letters. For an unknown one the output is
    // emptied, so no earlier folder stays in it.
    EXPECT_EQ(GetServerFolder("old", out), 1);
    EXPECT_STREQ(out, "OldData");
    EXPECT_EQ(GetServerFolder("New", out), 0);
    EXPECT_STREQ(out, "");
    ASSERT_EQ(GetServerUserInfoPath("acct1", out, "Old"), 1);
    // A position of 0 means that the path begins with the other server's data folder.
    EXPECT_EQ(std::string(out).find("OldData\\DataServer\\userinfo\\"), 0u);
    ASSERT_EQ(GetServerUserDataPathByName("Hero", out, "Old"), 1);
    EXPECT_EQ(std::string(out).find("OldData\\DataServer\\userdata\\"), 0u);
    EXPECT_EQ(GetServerUserDataPathByName("../x", out, "Old"), 0);
}

TEST_F(AccountFilesTest, AnImportedAccountBringsItsCharactersRenamed) {
    RecordSettings.serverListCount = 1;
    std::strcpy(RecordSettings.serverList[0].name, "Old");
    std::strcpy(RecordSettings.serverList[0].dataFolder, "OldData");
    // Nothing has been written for the other server yet, so the import has no account to read.
    EXPECT_EQ(rsImportAccount("acct1@Old", "Old"), 0) << "no account there";
    char path[SERVER_RECORD_PATH_SIZE];
    ASSERT_EQ(GetServerUserInfoPath("acct1", path, "Old"), 1);
    sACCOUNT_FILE other = {};
    std::memcpy(other.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
    std::strcpy(other.accountId, "acct1");
    std::strcpy(other.names[0], "Hero");
    std::strcpy(other.names[1], "Big");
    std::strcpy(other.names[2], "Ghost"); // no record there
    std::strcpy(other.names[3], "Tiny");
    WriteFile(path, &other, sizeof other);
    ASSERT_EQ(GetServerUserDataPathByName("Hero", path, "Old"), 1);
    std::vector<uint8_t> r = MakeRecordWith("Hero", 33, {});
    // Only the size stated in the record is written, not the whole buffer, which makes a file
    // shorter than the least size on this server.
    WriteFile(path, r.data(), static_cast<size_t>(RecordAt(r)->size));
    // A long record read before a short one: nothing of it may pad the short one's file.
    constexpr int BIG_SIZE = 20000;
    std::vector<uint8_t> big = MakeRecordWith("Big", 40, {});
    // Taken before the size is changed below, as it marks where the real content ends.
    const int bigUsed = RecordAt(big)->size;
    big.resize(BIG_SIZE, 0x5A);
    // resize gives the value only to elements it adds, so the part of the buffer behind the
    // content that was there already has to be filled here.
    std::fill(big.begin() + bigUsed, big.end(), uint8_t{0x5A});
    // The size in the record has to match the length of the file written from it.
    RecordAt(big)->size = BIG_SIZE;
    ASSERT_EQ(GetServerUserDataPathByName("Big", path, "Old"), 1);
    WriteFile(path, big.data(), big.size());
    std::vector<uint8_t> tiny = MakeRecordWith("Tiny", 12, {});
    const int tinySize = RecordAt(tiny)->size;
    // The case needs a record shorter than the least file size, or nothing would be padded.
    ASSERT_LT(tinySize, RECORD_FILE_MIN_SIZE);
    ASSERT_EQ(GetServerUserDataPathByName("Tiny", path, "Old"), 1);
    WriteFile(path, tiny.data(), static_cast<size_t>(tinySize));
    EXPECT_EQ(rsImportAccount("acct1@Old", "Old"), 1);
    const sACCOUNT_FILE here = Account("acct1@Old");
    EXPECT_STREQ(here.accountId, "acct1@Old");
    EXPECT_STREQ(here.names[0], "Hero@Old");
    // A listed character without a record is still entered under its new name.
    EXPECT_STREQ(here.names[2], "Ghost@Old");
    const std::string record = ReadFile(RecordPath("Hero@Old").c_str());
    ASSERT_EQ(record.size(), static_cast<size_t>(RECORD_FILE_MIN_SIZE));
    const sCHAR_RECORD* imported = reinterpret_cast<const sCHAR_RECORD*>(record.data());
    // The new names are written into the record itself, both the character's and the account's. A
    // record with the old name inside would not belong to its slot at the next list.
    EXPECT_STREQ(imported->info.szName, "Hero@Old");
    EXPECT_STREQ(imported->game.accountName, "acct1@Old");
    // A record above the least size keeps its length and is neither cut nor padded.
    EXPECT_EQ(ReadFile(RecordPath("Big@Old").c_str()).size(), static_cast<size_t>(BIG_SIZE));
    const std::string small = ReadFile(RecordPath("Tiny@Old").c_str());
    ASSERT_EQ(small.size(), static_cast<size_t>(RECORD_FILE_MIN_SIZE));
    // Looks for the first byte behind the content that is not zero. Finding none shows that the
    // padding is zeros; a 0x5A left over from Big would turn up here.
    EXPECT_EQ(small.find_first_not_of('\0', static_cast<size_t>(tinySize)), std::string::npos);
}

// A character whose new name is too long for the list is imported all the same; the next list does
// not show it and moves its record to the deleted folder, while the other server keeps its own.
TEST_F(AccountFilesTest, AnImportedNameTooLongForTheListMovesToTheDeletedFolder) {
    RecordSettings.serverListCount = 1;
    // The suffix @LongServ has 9 characters. With the 15 of the second name it makes 24, the first
    // length that the limit with a server list refuses.
    std::strcpy(RecordSettings.serverList[0].name, "LongServ");
    std::strcpy(RecordSettings.serverList[0].dataFolder, "OldData");
    char path[SERVER_RECORD_PATH_SIZE];
    ASSERT_EQ(GetServerUserInfoPath("acct1", path, "LongServ"), 1);
    sACCOUNT_FILE other = {};
    std::memcpy(other.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
    std::strcpy(other.accountId, "acct1");
    std::strcpy(other.names[0], "Hero");
    std::strcpy(other.names[1], "Abcdefghijklmno"); // 24 characters with the suffix
    WriteFile(path, &other, sizeof other);
    for (const char* name : {"Hero", "Abcdefghijklmno"}) {
        ASSERT_EQ(GetServerUserDataPathByName(name, path, "LongServ"), 1);
        std::vector<uint8_t> r = MakeRecordWith(name, 30, {});
        WriteFile(path, r.data(), static_cast<size_t>(RecordAt(r)->size));
    }
    EXPECT_EQ(rsImportAccount("acct1@LongServ", "LongServ"), 1);
    EXPECT_STREQ(Account("acct1@LongServ").names[0], "Hero@LongServ");
    EXPECT_STREQ(Account("acct1@LongServ").names[1], "Abcdefghijklmno@LongServ");
    EXPECT_TRUE(Exists(RecordPath("Abcdefghijklmno@LongServ").c_str()));
    // Hero@LongServ has 13 characters and is listed with level 30. The same call clears the slot
    // of the longer name and moves its record.
    EXPECT_EQ(SendList("acct1@LongServ"), 30);
    EXPECT_EQ(Account("acct1@LongServ").names[1][0], 0);
    EXPECT_FALSE(Exists(RecordPath("Abcdefghijklmno@LongServ").c_str()));
    EXPECT_TRUE(Exists(DeletedPath("Abcdefghijklmno@LongServ").c_str()));
    ASSERT_EQ(GetServerUserDataPathByName("Abcdefghijklmno", path, "LongServ"), 1);
    EXPECT_TRUE(Exists(path)) << "the record stays on the other server";
}

// A name of the other server's account file that is no character name makes no path here.
TEST_F(AccountFilesTest, AnImportSkipsANameThatIsNoCharacterName) {
    RecordSettings.serverListCount = 1;
    std::strcpy(RecordSettings.serverList[0].name, "Old");
    std::strcpy(RecordSettings.serverList[0].dataFolder, "OldData");
    char path[SERVER_RECORD_PATH_SIZE];
    ASSERT_EQ(GetServerUserInfoPath("acct1", path, "Old"), 1);
    sACCOUNT_FILE other = {};
    std::memcpy(other.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
    std::strcpy(other.accountId, "acct1");
    // Used as it is, this name would lead out of the record folder.
    std::strcpy(other.names[0], "..\\..\\x");
    WriteFile(path, &other, sizeof other);
    // The import as a whole succeeds; only the slot of that name stays empty.
    EXPECT_EQ(rsImportAccount("acct1@Old", "Old"), 1);
    EXPECT_EQ(Account("acct1@Old").names[0][0], 0);
}

} // namespace

namespace {

using namespace record_test;

// The sample data server of the game folder: its account lists its character, whose record loads
// and whose warehouse opens.
TEST_F(RecordFixture, TheSampleAccountLoadsWhole) {
    namespace fs = std::filesystem;
    // The sample is copied into the temporary folder, so the loads below cannot change the one
    // that is shipped.
    fs::copy(fs::path(GAME_DATA_DIR) / "DataServer", game.dir().file("DataServer"),
             fs::copy_options::recursive);
    std::vector<uint8_t> buffer(CHAR_RECORD_SIZE);
    std::strcpy(player->szID, "sample");
    player->dwSerial = 9;
    // The value returned is the level of Orrin, the one character listed, and it is checked again
    // in the record below.
    EXPECT_EQ(rsSendCharacterList(buffer.data(), "sample", FakeConnection()), 12);
    ASSERT_EQ(SentMessages().size(), 1u);
    EXPECT_EQ(WordAt(SentMessages()[0], 40), 1);
    ASSERT_EQ(rsLoadCharRecord(buffer.data(), player.get(), "Orrin", FakeConnection(), RECORD_SOURCE_FILE),
              1);
    EXPECT_EQ(RecordAt(buffer)->info.level, 12);
    // Must come after the record is loaded and before the check at the end: it enters the record's
    // items in the player's ItemTrack.
    ASSERT_EQ(rsCollectRecordItems(buffer.data(), player.get()), 1);
    EXPECT_EQ(player->ItemTrack[1].key1, 91002);
    // Cleared so that the count below covers only what the warehouse sends.
    SentMessages().clear();
    player->nMoney = 10000;
    rsLoadWareHouseData(player.get());
    EXPECT_EQ(player->StoreState.nWareHouseMoney, 2500);
    // Warehouse items are tracked behind the PLAYER_TRACKED_ITEMS entries of the player's own, so
    // the two sets do not overlap.
    EXPECT_EQ(player->ItemTrack[PLAYER_TRACKED_ITEMS + 2].key1, 91003);
    ASSERT_EQ(SentMessages().size(), 2u) << "one part and the info";
    RecordAt(buffer)->info.money = 4200;
    // The check passes and records no event, since the items were entered in ItemTrack by the
    // steps before it.
    EXPECT_EQ(rsCheckRecordItems(player.get(), buffer.data()), 1);
    EXPECT_EQ(RecordEvents.count, 0) << "everything in it is tracked";
}

} // namespace
