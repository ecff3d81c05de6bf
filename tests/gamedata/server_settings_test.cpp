/*
 * Checks the job table lookups, the readers that take one settings line at a time, the event
 * settings file and the random class roll. The line readers are driven through Feed, which splits
 * off the key and hands the rest of the line to the reader; the tests then look for the result in
 * global records such as DatabaseSettings and ServerList. Those records outlive a test, so the
 * tests that feed lines clear them first with ClearServerSettingRecords, and scoped guards cover
 * environment variables and port globals. The event tests write a real file into a temporary game
 * directory instead and get the result through output arguments.
 */
#include "gamedata/job_table.h"
#include "gamedata/server_settings.h"

#include "base/server_addresses.h"
#include "base/star_key_reader.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

using testing_support::ScopedGameDir;

// ---------------------------------------------------------------------------------------------
// Job table

TEST(JobTableTest, HoldsEveryRowAndAnEndRow) {
    // The end row sits at index 55, so the array has one element more than JOB_TABLE_ROWS says.
    // Its empty name and class number 0 set it apart from the job rows checked in the loop.
    EXPECT_EQ(JOB_TABLE_ROWS, 55);
    EXPECT_STREQ(JobTable[JOB_TABLE_ROWS].name, "");
    EXPECT_EQ(JobTable[JOB_TABLE_ROWS].classNumber, 0);
    // Class 0 belongs to the end row alone. The upper bound of 11 also matters to the tier
    // counting test further down, which indexes an array of 12 by class number.
    for (int i = 0; i < JOB_TABLE_ROWS; ++i) {
        EXPECT_NE(JobTable[i].name[0], 0) << i;
        EXPECT_GE(JobTable[i].classNumber, 1) << i;
        EXPECT_LE(JobTable[i].classNumber, 11) << i;
    }
    EXPECT_STREQ(JobTable[5].displayName, "Martial");
    EXPECT_EQ(JobTable[32].startValues[1], 4); // Priestess
    EXPECT_EQ(JobTable[32].spiritKind, 2);
    // Bit 31 is set, so the code reads as a negative number in a signed 32-bit field; the cast
    // gives the expected value the same reading.
    EXPECT_EQ(JobTable[48].jobCode, (int32_t)0x80000000u); // ArchMage
}

TEST(JobTableTest, FindsTheTierOfAClass) {
    // The low part of job is the class number and its top byte a tier; the separate tier member is
    // the selector, and 0 there leaves the choice to the top byte. 0x02000001 with selector 0 is
    // class 1, tier 2: Fighter, Warrior, then Champion. Selector 9 is binary 1001, whose low 3
    // bits give tier 1.
    struct Case {
        int job, tier;
        const char* name;
    } cases[] = {
        {0x02000001, 0, "Champion"},
        {1, 3, "Immortal Warrior"},
        {6, 0, "Knight"},
        {3, 0, "Archer"},
        {11, 4, "GrandMaster"},
        {10, 4, "Soul Master"},
        {0x01000007, 0, "Wizard"},
        {0x7F000002, 1, "Mechanic Master"}, // the selector wins over the top byte
        {2, 9, "Mechanic Master"},          // only its low 3 bits count
    };
    for (const Case& c : cases) {
        const sJOB_DATA* row = GetJobData(c.job, c.tier);
        // Has to stop the test on failure, since the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_STREQ(row->name, c.name);
    }
    // A class has tiers 0 to 4, so tier 5 finds nothing, whether it comes from the selector or
    // from the top byte. Class 0 must give null as well, although the end row carries that number.
    EXPECT_EQ(GetJobData(1, 5), nullptr);
    EXPECT_EQ(GetJobData(0x05000001, 0), nullptr);
    EXPECT_EQ(GetJobData(12, 0), nullptr);
    EXPECT_EQ(GetJobData(0, 0), nullptr);
}

// The expected rows are matched by class and tier, not by table index. The order of rows within
// one class therefore decides the result, while their place among rows of other classes does not.
TEST(JobTableTest, EveryRowIsTheTierOfItsClassInTableOrder) {
    struct Row {
        const char* name;
        const char* display;
        int32_t code;
        int classNumber, tribe;
        int start[7]; // four int32 values, then the three int16 kinds
    };
    // Name and display name are separate columns because some differ, such as MartialArtist shown
    // as Martial. Job codes are not unique: Soul Catcher and Soul Master both have 0x50000000, so
    // a code alone cannot identify a row. Start values are filled in for tier 0 rows and are zero
    // in the higher tiers.
    static const Row rows[] = {
        {"Mechanician", "Mechanician", 0x1, 2, 1, {65, 2, 2, 2, 2, 2, 0}},
        {"Fighter", "Fighter", 0x2, 1, 1, {70, 1, 3, 1, 1, 2, 0}},
        {"Pikeman", "Pikeman", 0x4, 4, 1, {75, 1, 3, 1, 1, 2, 0}},
        {"Archer", "Archer", 0x8, 3, 1, {80, 3, 3, 2, 2, 1, 0}},
        {"Assassin", "Assassin", 0x5, 9, 1, {80, 3, 3, 2, 1, 2, 0}},
        {"MartialArtist", "Martial", 0x6, 11, 1, {80, 3, 3, 2, 1, 2, 0}},
        {"Mechanic Master", "Mechanic Master", 0x10, 2, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Warrior", "Warrior", 0x20, 1, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Combatant", "Combatant", 0x40, 4, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Hunter Master", "Huntress Master", 0x80, 3, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Rogue", "Rogue", 0x50, 9, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Striker", "Striker", 0x60, 11, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Metal Leader", "Metal Leader", 0x100, 2, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Champion", "Champion", 0x200, 1, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Lancer", "Lancer", 0x400, 4, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Dion's Disciple", "Dion's Disciple", 0x800, 3, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Shadow", "Shadow", 0x500, 9, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"TrickArtist", "Trick Artist", 0x600, 11, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Metallion", "Metallion", 0x1000, 2, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Immortal Warrior", "Immortal Warrior", 0x2000, 1, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Lancelot", "Lancelot", 0x4000, 4, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Sagittarion", "Sagittarion", 0x8000, 3, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Shadow Walker", "Shadow Walker", 0x5000, 9, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Master", "Master", 0x6000, 11, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"MetalRage", "Metal Rage", 0x1001, 2, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"WarLord", "War Lord", 0x2002, 1, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Bayiolunt", "Bayiolunt", 0x4004, 4, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Iskar", "Iskar", 0x8008, 3, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Shadow Master", "Shadow Master", 0x5005, 9, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"GrandMaster", "Grand Master", 0x6006, 11, 1, {0, 0, 0, 0, 0, 0, 0}},
        {"Knight", "Knight", 0x10000, 6, 2, {190, 2, 2, 2, 1, 2, 0}},
        {"Atalanta", "Atalanta", 0x20000, 5, 2, {200, 2, 2, 2, 2, 1, 0}},
        {"Priestess", "Priestess", 0x40000, 8, 2, {200, 4, 1, 3, 3, 2, 2}},
        {"Magician", "Magician", 0x80000, 7, 2, {190, 5, 1, 3, 3, 2, 1}},
        {"Shaman", "Shaman", 0x50000, 10, 2, {200, 2, 1, 2, 3, 2, 1}},
        {"Paladin", "Paladin", 0x100000, 6, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Valkyrie", "Valkyrie", 0x200000, 5, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Saintess", "Saintess", 0x400000, 8, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Wizard", "Wizard", 0x800000, 7, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Summoner", "Summoner", 0x500000, 10, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"HolyKnight", "HolyKnight", 0x1000000, 6, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Brunhild", "Brunhild", 0x2000000, 5, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Bishop", "Bishop", 0x4000000, 8, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"RoyalWizard", "RoyalWizard", 0x8000000, 7, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"High Summoner", "High Summoner", 0x5000000, 10, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"SaintKnight", "SaintKnight", 0x10000000, 6, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Valhalla", "Valhalla", 0x20000000, 5, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Celestial", "Celestial", 0x40000000, 8, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"ArchMage", "ArchMage", (int32_t)0x80000000u, 7, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Soul Catcher", "Soul Catcher", 0x50000000, 10, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Valiant", "Valiant", 0x10010000, 6, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Queen Of Valhalla", "Queen Of Valhalla", 0x20020000, 5, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Arc Angel", "Arc Angel", 0x40040000, 8, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Elemental Master", "Elemental Master", (int32_t)0x80080000u, 7, 2, {0, 0, 0, 0, 0, 0, 0}},
        {"Soul Master", "Soul Master", 0x50000000, 10, 2, {0, 0, 0, 0, 0, 0, 0}},
    };
    // A class's tiers count up in the order its rows come; selector 8 asks for tier 0 by its low
    // bits, so every tier is reached through the selector.
    int tiers[12] = {};
    for (const Row& r : rows) {
        // The count before the increment is this row's tier. Champion is the third class 1 row, so
        // tier is 2 and the selector 8 + 2 = 10, whose low 3 bits are 2 again. Passing the bare
        // tier would not do for tier 0, as a selector of 0 means that none was given.
        const int tier = tiers[r.classNumber]++;
        const sJOB_DATA* row = GetJobData(r.classNumber, 8 + tier);
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_STREQ(row->name, r.name);
        EXPECT_STREQ(row->displayName, r.display) << r.name;
        EXPECT_EQ(row->jobCode, r.code) << r.name;
        EXPECT_EQ(row->classNumber, r.classNumber) << r.name;
        EXPECT_EQ(row->tribe, r.tribe) << r.name;
        // Brings the two groups of fields into one array in the order of Row::start, so that a
        // single loop can compare them and report the index that differs.
        const int got[7] = {row->startValues[0], row->startValues[1], row->startValues[2],
                            row->startValues[3], row->strengthKind,   row->agilityKind,
                            row->spiritKind};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(got[k], r.start[k]) << r.name << " start value " << k;
        // The top byte of the job number picks the same tier when no selector is given.
        EXPECT_EQ(GetJobData((tier << 24) | r.classNumber, 0), row) << r.name;
    }
    // After the loop above, tiers[cls] is the number of rows the class has, which is one past its
    // last tier. With five rows the selector is 13, its low bits ask for tier 5, and the lookup
    // must fail.
    for (int cls = 1; cls <= 11; ++cls)
        EXPECT_EQ(GetJobData(cls, 8 + tiers[cls]), nullptr) << "class " << cls;
    // A row added to the table but not to the list above shows up here as a different count.
    EXPECT_EQ(std::size(rows), static_cast<size_t>(JOB_TABLE_ROWS));
}

TEST(JobTableTest, FindsRowsByNameIgnoringCase) {
    // The search goes by name, not by display name: this row is shown as Martial but is found as
    // MartialArtist, in whatever case it is typed.
    ASSERT_NE(FindJobByName("martialartist"), nullptr);
    EXPECT_EQ(FindJobByName("martialartist")->jobCode, JOB_CODE_MARTIAL_ARTIST);
    EXPECT_EQ(FindJobByName("Soul Catcher")->jobCode, 0x50000000);
    // The end row's name is empty too, yet an empty name must not find it, or a caller would get a
    // row that is no job.
    EXPECT_EQ(FindJobByName(""), nullptr);
    EXPECT_EQ(FindJobByName("Nobody"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Database settings

// Feeds a settings line to a reader as the server's settings file would.
template <typename Reader> int Feed(Reader reader, const char* line) {
    // ReadStarToken puts the leading token into key and returns the position after it, where the
    // reader finds its values. The readers answer 1 for a line they took and 0 for one they did
    // not.
    char key[STAR_LINE_SIZE];
    const char* p = ReadStarToken(key, line);
    return reader(key, p);
}

// Keeps these tests apart from the environment and from one another. Both password variables start
// without a value, so one set in the shell running the tests cannot override the key being tested.
// The game directory is where the tests put password files and where error.log is read back.
class DatabaseSettingTest : public ::testing::Test {
  protected:
    testing_support::ScopedEnv password{"GAME_DB_PASSWORD", nullptr};
    testing_support::ScopedEnv passwordFile{"GAME_DB_PASSWORD_FILE", nullptr};
    void SetUp() override { ClearServerSettingRecords(); }
    ScopedGameDir game;
};

TEST_F(DatabaseSettingTest, ReadsItsKeys) {
    // The quotes keep the blank inside the value, and the \r\n at the end does not become part of
    // it. The lower-case key shows that case is ignored here, unlike for LOGIN_TESTER below.
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*odbc_name \"Game Accounts\"\r\n"), 1);
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*인증접속이름 warden\r\n"), 1);
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*ODBC_TABLE players\r\n"), 1);
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*ODBC_TABLE_IDNAME account_id\r\n"), 1);
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*테이블암호열 3\r\n"), 1);
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*ODBC_TABLE_PLAY 5\r\n"), 1);
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*login_tester\r\n"), 0); // this key keeps its case
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*LOGIN_TESTER\r\n"), 1);
    // A well-formed line with a key this reader does not know gives 0 and not an error, so a
    // caller can tell that the line is still to be handled.
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*SERVER_NAME x\r\n"), 0);
    const sDATABASE_SETTINGS& db = DatabaseSettings;
    EXPECT_STREQ(db.serviceName, "Game Accounts");
    EXPECT_STREQ(db.account, "warden");
    EXPECT_STREQ(db.tableName, "players");
    EXPECT_STREQ(db.idColumn, "account_id");
    EXPECT_EQ(db.passwordColumn, 3);
    EXPECT_EQ(db.playColumn, 5);
    EXPECT_EQ(db.testerFlag, 1);
}

TEST_F(DatabaseSettingTest, PasswordKeyIsTheDefaultAndCanBeWiped) {
    EXPECT_EQ(Feed(ReadDatabaseSetting, "*ODBC_PASSWORD \"from key\"\r\n"), 1);
    char out[32];
    ASSERT_EQ(GetDatabasePassword(out, sizeof(out)), 1);
    EXPECT_STREQ(out, "from key");
    // The first call left the password in out, so the empty string afterwards shows two things:
    // the stored password is gone, and GetDatabasePassword overwrites the caller's buffer even
    // when it has nothing to give.
    ClearDatabasePassword();
    GetDatabasePassword(out, sizeof(out));
    EXPECT_STREQ(out, "");
    SecureClear(out, sizeof(out));
}

TEST_F(DatabaseSettingTest, EnvironmentThenOwnerOnlyFileOverrideTheKey) {
    // The sources are added from the weakest to the strongest: key, file, environment variable.
    // Earlier ones stay set, so each result shows which of the sources present wins.
    Feed(ReadDatabaseSetting, "*인증접속암호 fromkey\r\n");
    char out[32];

    // Only the first line is the password. Its \r\n is dropped while the blank inside it is kept.
    game.dir().write("secret", "from file\r\nsecond line\r\n");
    const std::string path = game.dir().file("secret");
    // The mode created by default may let others read the file, and such a file is refused, so it
    // is narrowed to the owner before use.
    chmod(path.c_str(), 0600);
    passwordFile.Set(path.c_str());
    ASSERT_EQ(GetDatabasePassword(out, sizeof(out)), 1);
    EXPECT_STREQ(out, "from file");

    password.Set("from env");
    ASSERT_EQ(GetDatabasePassword(out, sizeof(out)), 1);
    EXPECT_STREQ(out, "from env");
}

TEST_F(DatabaseSettingTest, FileOthersCanReadIsRefusedWithoutLoggingItsContent) {
    Feed(ReadDatabaseSetting, "*ODBC_PASSWORD fromkey\r\n");
    game.dir().write("secret", "hunter2\n");
    const std::string path = game.dir().file("secret");
    chmod(path.c_str(), 0644);
    passwordFile.Set(path.c_str());
    char out[32] = "x";
    // The key's password is set, yet it is not used as a fallback: once a file is named, failing
    // to use it gives 0 and an empty string. Starting out with "x" makes the emptying visible. A
    // file that does not exist is treated the same way below.
    EXPECT_EQ(GetDatabasePassword(out, sizeof(out)), 0);
    EXPECT_STREQ(out, "");
    passwordFile.Set(game.dir().file("missing").c_str());
    EXPECT_EQ(GetDatabasePassword(out, sizeof(out)), 0);

    // The log must say that the file was refused without showing either password, the one in the
    // file or the one from the key. It is read after both failures, so it covers the missing file
    // too.
    const std::string log = game.dir().read("error.log");
    EXPECT_NE(log.find("refused"), std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
    EXPECT_EQ(log.find("fromkey"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Server list

// The list as the server reads it: no port file is fetched (the client's fetch is tested with
// its downloads), the data port is the main port as it stands.
class ServerListLineTest : public ::testing::Test {
  protected:
    // -1 is a port no line here supplies, so finding 23790 in DataLinkPort later proves that
    // reading a game line copied it from PortServerPort.
    void SetUp() override {
        ClearServerSettingRecords();
        DataLinkPort = -1;
        PortServerPort = 23790;
    }
    // As members, the guards are built before SetUp runs and destroyed after the test body, so
    // they see the globals before SetUp changes them and can put those values back.
    testing_support::ScopedValue<int (*)()> fetch{FetchMainServerPort, nullptr};
    testing_support::ScopedValue<int> dataPort{DataLinkPort}, mainPort{PortServerPort};
};

TEST_F(ServerListLineTest, GameRowsThenClanRows) {
    EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER \"North Gate\" 10.0.0.1 10.0.0.2 10.0.0.3\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*접속서버정보 South 10.0.1.1\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*clan_server 10.0.9.1 7000 10.0.9.2 7001\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*OTHER x\r\n"), 0);
    const sSERVER_LIST& l = ServerList;
    EXPECT_EQ(l.gameRowCount, 2);
    // Both kinds share one array, with the clan rows right after the game rows. Two game rows take
    // indexes 0 and 1, so the first clan row is rows[2].
    EXPECT_EQ(l.clanRowCount, 1);
    EXPECT_STREQ(l.rows[0].name, "North Gate");
    EXPECT_STREQ(l.rows[0].address[2], "10.0.0.3");
    EXPECT_STREQ(l.rows[1].address[0], "10.0.1.1");
    EXPECT_STREQ(l.rows[1].address[1], ""); // empty values leave the field as it was
    // The clan line holds only pairs of address and port; the reader supplies this name itself.
    // With two pairs on the line, the third port stays 0.
    EXPECT_STREQ(l.rows[2].name, "Clan");
    EXPECT_STREQ(l.rows[2].address[1], "10.0.9.2");
    EXPECT_EQ(l.rows[2].port[1], 7001);
    EXPECT_EQ(l.rows[2].port[2], 0);
    EXPECT_EQ(DataLinkPort, 23790); // each game server line takes the main server's port
}

TEST_F(ServerListLineTest, RowsStopAtEight) {
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER g 1.1.1.1\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*CLAN_SERVER 2.2.2.2 1\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*CLAN_SERVER 2.2.2.2 2\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*CLAN_SERVER 2.2.2.2 3\r\n"), 0); // past the eighth row
    EXPECT_EQ(ServerList.clanRowCount, 2);
    // Index 7 is the second clan row after six game rows. Its port is still 2, so the refused line
    // with port 3 wrote nothing over it.
    EXPECT_EQ(ServerList.rows[7].port[0], 2);

    ClearServerSettingRecords();
    // Eight is the limit for both kinds together, and game rows may use all of it. After that a
    // ninth game line and a first clan line are both refused, and the counts stay as they are.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER g 1.1.1.1\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER g 1.1.1.1\r\n"), 0);
    EXPECT_EQ(Feed(ReadServerListLine, "*CLAN_SERVER 2.2.2.2 1\r\n"), 0);
    EXPECT_EQ(ServerList.gameRowCount, 8);
    EXPECT_EQ(ServerList.clanRowCount, 0);
}

// A clan line before a game line: the game row takes its place after the game rows and the clan
// row moves down, so neither overwrites the other.
TEST_F(ServerListLineTest, ClanRowWrittenFirstKeepsItsValues) {
    EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER First 1.1.1.1\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*CLAN_SERVER 2.2.2.2 7000\r\n"), 1);
    // First is in rows[0] and the clan row in rows[1]. Second needs index 1, so the clan row has
    // to move to rows[2] before the new values are written.
    EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER Second 3.3.3.3\r\n"), 1);
    const sSERVER_LIST& l = ServerList;
    EXPECT_EQ(l.gameRowCount, 2);
    EXPECT_EQ(l.clanRowCount, 1);
    EXPECT_STREQ(l.rows[1].name, "Second");
    EXPECT_STREQ(l.rows[1].address[0], "3.3.3.3");
    // This slot held the clan row just before. A port of 7000 here would mean the row was copied
    // down without its old place being cleared.
    EXPECT_EQ(l.rows[1].port[0], 0);
    EXPECT_STREQ(l.rows[2].name, "Clan");
    EXPECT_STREQ(l.rows[2].address[0], "2.2.2.2");
    EXPECT_EQ(l.rows[2].port[0], 7000);

    // With the eight rows in use, a further game line is refused and the clan rows stay.
    ClearServerSettingRecords();
    // Each of the four game lines pushes the clan rows down by one, from indexes 0 to 3 to indexes
    // 4 to 7. A fifth would push the last of them out of the array, so it has to be refused before
    // anything moves.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Feed(ReadServerListLine, "*CLAN_SERVER 2.2.2.2 1\r\n"), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER g 1.1.1.1\r\n"), 1);
    EXPECT_EQ(Feed(ReadServerListLine, "*GAME_SERVER h 1.1.1.1\r\n"), 0);
    EXPECT_EQ(ServerList.gameRowCount, 4);
    EXPECT_EQ(ServerList.clanRowCount, 4);
    for (int i = 4; i < 8; ++i)
        EXPECT_STREQ(ServerList.rows[i].name, "Clan") << i;
}

TEST(ServerSettingsTest, ClearingSetsNoSpecialField) {
    ServerSettings.experienceEvent = 1;
    ClearServerSettingRecords();
    // The value for no special field is -1, so filling the record with zeroes would not be enough.
    // experienceEvent was set to 1 above to give the clear something to undo.
    EXPECT_EQ(ServerSettings.specialField, -1);
    EXPECT_EQ(ServerSettings.specialFieldSwitch, 0);
    EXPECT_EQ(ServerSettings.experienceEvent, 0);
}

// ---------------------------------------------------------------------------------------------
// Event settings

class EventSettingsTest : public ::testing::Test {
  protected:
    // A line holds four pairs of name and number, then a fifth name with its own number. The fifth
    // name carries the line's index, which lets a test tell which line filled which entry.
    static std::string MonsterLines(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "*BELATRA_MONSTER \"Bog Imp\" 3 Wisp 2 Newt 1 Gnat 4 \"Boss " + std::to_string(i) +
                    "\" 9\r\n";
        return text;
    }
    ScopedGameDir game;
    sEVENT_MONSTER_ENTRY entries[EVENT_ENTRY_COUNT];
    // The test files never set these values, so an output still holding 5, 7 or "old" was left
    // alone.
    int tax = 5, divisor = 7;
    char text[EVENT_TEXT_SIZE] = "old";
};

TEST_F(EventSettingsTest, EightMonsterLinesFillTheEntries) {
    // Nine monster lines are written for eight places. The ninth must be passed over, so "Boss 8"
    // appears nowhere and entries[8] ends up cleared.
    game.dir().write("event.ini",
                     "*belatra_tax 30\r\n*BELATRA_TEXT \"Arena night\"\r\n*BELATRA_DIVSCORE 4\r\n" +
                         MonsterLines(9));
    // With 0x5A in all bytes, the zeroes checked below in spare and in the ninth entry can only
    // have been written by the reader.
    std::memset(entries, 0x5A, sizeof(entries));
    ASSERT_EQ(ReadEventSettingsFile("event.ini", entries, &tax, text, &divisor), 1);
    EXPECT_EQ(tax, 30);
    EXPECT_EQ(divisor, 4);
    EXPECT_STREQ(text, "Arena night");
    EXPECT_STREQ(entries[0].names[0], "Bog Imp");
    EXPECT_EQ(entries[0].numbers[3], 4);
    EXPECT_STREQ(entries[7].names[4], "Boss 7");
    EXPECT_EQ(entries[7].finalNumber, 9);
    EXPECT_EQ(entries[7].spare, 0);
    EXPECT_EQ(entries[8].names[0][0], 0); // the ninth entry is cleared
}

TEST_F(EventSettingsTest, FewerLinesOrBadValuesChangeNothing) {
    // One monster line short of eight: the call gives 0 and writes nothing, not even the tax of
    // 30, which is valid by itself. The outputs must therefore wait until the lines have been
    // counted.
    game.dir().write("event.ini", "*BELATRA_TAX 30\r\n" + MonsterLines(7));
    std::memset(entries, 0x5A, sizeof(entries));
    EXPECT_EQ(ReadEventSettingsFile("event.ini", entries, &tax, text, &divisor), 0);
    EXPECT_EQ(tax, 5);
    EXPECT_EQ((unsigned char)entries[0].names[0][0], 0x5A);

    // Now there are enough lines and the call succeeds, but a tax of 100 and a divisor of 0 are
    // not accepted. A bad value or an absent key leaves just its own output unchanged and does not
    // fail the file.
    game.dir().write("event.ini", "*BELATRA_TAX 100\r\n*BELATRA_DIVSCORE 0\r\n" + MonsterLines(8));
    EXPECT_EQ(ReadEventSettingsFile("event.ini", entries, &tax, text, &divisor), 1);
    EXPECT_EQ(tax, 5);
    EXPECT_EQ(divisor, 7);
    EXPECT_STREQ(text, "old");
    EXPECT_EQ(ReadEventSettingsFile("none.ini", entries, &tax, text, &divisor), 0);
}

TEST(RollClassTest, EachTypeGivesItsClasses) {
    // A fixed seed makes the draws below repeat from run to run, so the checks that all results
    // turn up cannot fail now and then by chance.
    testing_support::ScopedRandState rolls(99);
    struct Case {
        // a and b are the only two results the type may give. Types 0 and 8 both choose between 1
        // and 0.
        int type, a, b;
    } pairs[] = {{1, 3, 2}, {2, 6, 4}, {3, 8, 5}, {4, 9, 7}, {0, 1, 0}, {8, 1, 0}};
    for (const Case& c : pairs) {
        bool sawA = false, sawB = false;
        for (int i = 0; i < 200; ++i) {
            const int v = RollClassByType(c.type);
            ASSERT_TRUE(v == c.a || v == c.b) << c.type << ": " << v;
            sawA |= v == c.a;
            sawB |= v == c.b;
        }
        EXPECT_TRUE(sawA && sawB) << c.type;
    }
    bool seen[10] = {};
    // Type 6 draws from the whole range 0 to 9. The range checks must stop the test on failure,
    // because v then indexes the ten elements of seen.
    for (int i = 0; i < 2000; ++i) {
        const int v = RollClassByType(6);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        seen[v] = true;
    }
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(seen[k]) << k;
}

} // namespace
