// The dated server logs on a driven clock: file names, line formats and the donation total.
#include "gamedata/unit_info.h"
#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/log/server_logs.h"
#include "server/rules/castle_money.h"
#include "support/guards.h"
#include "support/temp_dir.h"

#include "win32_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

using testing_support::ScopedValue;

// Runs the log writers at one fixed local time inside a temporary game folder and compares the
// files they leave byte for byte. The fixture builds a player and his connection from zeroed
// memory, and the tests change single fields to reach each branch of a writer. Files only grow
// within a test, so later checks take the text read before a write and expect the new line after
// it. Tests that expect lines under LogFile make that folder first, because the player-count
// writer returns 0 when it is missing.
struct LogFreeDeleter {
    // The fixture's objects come from calloc, so they must go back through free; delete would be
    // undefined here. No destructor runs either.
    void operator()(void* p) const { std::free(p); }
};

// Members are built in the order they are declared, before SetUp runs, and destroyed in reverse,
// so the game folder outlives the clock and the objects that the tests use in it.
class ServerLogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 5 March 2024, 07:08:09 local time.
        std::tm t = {};
        // std::tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024. Day
        // 5 and month 3 differ, which shows the order of the two in a file name, and the one-digit
        // time shows that nothing is padded: 7:8:9.
        t.tm_year = 2024 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 5;
        t.tm_hour = 7;
        t.tm_min = 8;
        t.tm_sec = 9;
        // -1 lets mktime work out daylight saving itself; a fixed value could move the hour by one
        // in some time zones.
        t.tm_isdst = -1;
        // mktime reads the fields as local time, so the writers' local time comes out as 7:8:9
        // whatever zone the machine is in.
        plat::ClockSetEpoch(std::mktime(&t));
        // calloc gives zeroed fields without running a constructor, so whatever is not set below
        // is 0, null or an empty text.
        player.reset(static_cast<rsPLAYINFO*>(std::calloc(1, sizeof(rsPLAYINFO))));
        connection.reset(static_cast<smCONNECTION*>(std::calloc(1, sizeof(smCONNECTION))));
        std::strcpy(connection->peerText, "10.1.2.3");
        std::strcpy(player->szID, "acct1");
        std::strcpy(player->szName, "Hero");
        // The player only borrows the connection, which the fixture owns. The connection is freed
        // first, which does no harm because freeing the player never follows this pointer.
        player->lpsmSock = connection.get();
        // High enough for the death and summon-error logs, which leave out players below level 30.
        player->CharInfo.level = 42;
        player->nField = 9;
    }

    // create_directory returns true only when it made the folder, so one that exists already fails
    // the test. A failed ASSERT leaves just this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void MakeLogFolder() { ASSERT_TRUE(std::filesystem::create_directory(game.dir().file("LogFile"))); }

  public:
    // Public because the table's lambdas reach the members through a ServerLogsTest pointer, which
    // protected access would not allow from the test classes derived from it.
    testing_support::ScopedGameDir game;
    testing_support::ScopedManualClock clock{0};
    // Keeps the global player count, which a test sets to 17, from leaking into other tests.
    ScopedValue<int> online{nOnlinePlayers};
    std::unique_ptr<rsPLAYINFO, LogFreeDeleter> player;
    std::unique_ptr<smCONNECTION, LogFreeDeleter> connection;
};

TEST_F(ServerLogsTest, AMissingLogFolderIsNotMade) {
    // The writer reports 0 and leaves the folder missing; it does not create it to get its line
    // out.
    EXPECT_EQ(WritePlayerCountLog(), 0);
    EXPECT_FALSE(game.dir().exists("LogFile"));
}

TEST_F(ServerLogsTest, EachLineGoesToItsFileOfTheDay) {
    ASSERT_NO_FATAL_FAILURE(MakeLogFolder());
    nOnlinePlayers = 17;
    // The first value picks the wording and the second is the percentage: 1 is a death, 2 a
    // resurrection, and 7 stands for a kind with no wording of its own, which prints just "Exp(
    // 1%)".
    sDEATH_PENALTY death = {1, 3}, rise = {2, 5}, other = {7, 1};
    smUNITINFO boss = {};
    std::strcpy(boss.szName, "Ogre");
    boss.monsterCode = 0x18B0; // a logged boss
    struct Case {
        const char* file;
        // A plain function pointer, so the lambdas cannot capture: the player comes through `t`,
        // and a penalty or boss through `arg`, which each lambda casts back to the type its row
        // points to.
        int (*write)(ServerLogsTest* t, void* arg);
        void* arg;
        const char* line;
    };
    ServerLogsTest* self = this;
    // Rows run from top to bottom and some share a file and the same player, so what one row sets
    // stays for the next. The texts are exact, down to the space in the Smelting file name and the
    // Summon-Error line that has no line break.
    const Case cases[] = {
        {"LogFile/(PlayerCount)3-5-2024.log", [](ServerLogsTest*, void*) { return WritePlayerCountLog(); },
         nullptr, "7:8:9 - PlayerCount[17]\r\n"},
        {"LogFile/(Death)3-5-2024.log",
         [](ServerLogsTest* t, void* a) {
             return WriteDeathLog(t->player.get(), static_cast<sDEATH_PENALTY*>(a), "a wolf");
         },
         &death,
         "7:8:9 - ID( acct1 ) Name( Hero ) IP( 10.1.2.3 ) - Level( 42 )/Area( 9 ) Exp( 3% Loss - DEATH "
         "Penalty) / a "
         "wolf \r\n"},
        {"LogFile/(Death)3-5-2024.log",
         [](ServerLogsTest* t, void* a) {
             // The "x" passed here must not show: the resurrection wording ends without the cause
             // that the other two kinds print.
             return WriteDeathLog(t->player.get(), static_cast<sDEATH_PENALTY*>(a), "x");
         },
         &rise,
         "7:8:9 - ID( acct1 ) Name( Hero ) IP( 10.1.2.3 ) - Level( 42 )/Area( 9 ) Exp( 5% Loss - "
         "RESURRECTION Penalty)\r\n"},
        {"LogFile/(Death)3-5-2024.log",
         [](ServerLogsTest* t, void* a) {
             return WriteDeathLog(t->player.get(), static_cast<sDEATH_PENALTY*>(a), "x");
         },
         &other, "7:8:9 - ID( acct1 ) Name( Hero ) IP( 10.1.2.3 ) - Level( 42 )/Area( 9 ) Exp( 1%) / x \r\n"},
        {"LogFile/(THROW-ERROR)5-3-2024.log",
         [](ServerLogsTest* t, void*) {
             // Static, so the words not set are zero. The writer takes the size from word 0 and
             // the other two numbers from byte offsets 1760 and 1764, words 440 and 441, so the
             // buffer must reach past those. The 3000 is only printed; the buffer itself has 2048
             // bytes.
             static int32_t record[512];
             record[0] = 3000;
             record[1760 / 4] = 2;
             record[1764 / 4] = 7;
             // The kind given here becomes part of the file name, and this log puts the day before
             // the month: 5-3-2024.
             return rsWriteRecordKindLog(t->player.get(), "THROW-ERROR", record);
         },
         nullptr, "7:8:9 - acct1 - Hero ( throw item ( 2 ) - itemcount ( 7 ) - size ( 3000 ) ) \r\n"},
        {"LogFile/(WareHouse)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteWareHouseMoneyLog(t->player.get(), 1, 250); }, nullptr,
         "7:8:9 - (Inven->WareHouse) - ID:( acct1 ) / Name:( Hero ) IP:( 10.1.2.3 ) / Field:( 9 ) / Money:( "
         "250 )\r\n"},
        {"LogFile/(Smelting) 3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteSmeltingLog(t->player.get(), "Ore", 1, 2, 3); }, nullptr,
         "7:8:9 - ID:( acct1 ) / Name:( Hero ) / IP ( 10.1.2.3 ) - Item ( Ore ) ( 1 2 <3> )\r\n"},
        {"EventLog/3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteEventEntryLog(t->player.get()); }, nullptr,
         "7:8:9 - ID:( acct1 ) / Name:( Hero ) / IP ( 10.1.2.3 )\r\n"},
        {"HackLogFile/(Gold)3-5-2024.log",
         [](ServerLogsTest* t, void*) {
             t->player->CharInfo.money = 99;
             // The gold log is given only the character info, so it prints the name held there and
             // not the player's own szName, which SetUp filled.
             std::strcpy(t->player->CharInfo.szName, "Hero");
             return WriteGoldLog(&t->player->CharInfo);
         },
         nullptr, "7:8:9 - Name:( Hero ) Level( 42 ) Money ( 99 )\r\n"},
        {"LogFile/(Summon-Error)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteSummonErrorLog(t->player.get()); }, nullptr,
         "7:8:9 - ID( acct1 ) Name( Hero ) IP( 10.1.2.3 ) - Level( 42 )/Area( 9 )"},
        {"LogFile/(WareHouse)3-5-2024.log",
         [](ServerLogsTest* t, void*) {
             // The numbers all differ, so a swapped pair would show: 100 is the inventory money,
             // 200 the warehouse money, 2 the page, 5 the head and 6 the checksum. The leading 1
             // gives the direction, as in the money log, where 0 turns it round.
             return WriteWareHouseItemLog(t->player.get(), 1, 100, 200, 2, "Sword", 5, 6);
         },
         nullptr,
         "7:8:9 - (Inven->WareHouse) - ID:( acct1 ) / Name:( Hero ) IP:( 10.1.2.3 ) / Field:( 9 ) - "
         "InvenMoney "
         "( 100 ) - WareHouseMoney ( 200 )- WareHousePage:( 2 ) / ItemName:( Sword ) / Head:( 5 ) / "
         "CheckSum:( "
         "6 )\r\n"},
        {"LogFile/(WareHouse)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteWareHouseMoneyLog(t->player.get(), 0, 7); }, nullptr,
         "7:8:9 - (WareHouse->Inven) - ID:( acct1 ) / Name:( Hero ) IP:( 10.1.2.3 ) / Field:( 9 ) / Money:( "
         "7 "
         ")\r\n"},
        {"LogFile/(WareHouse)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteWareHouseOpenLog(t->player.get(), 1); }, nullptr,
         "7:8:9 - (WareHouse Open) - ID:( acct1 ) / Name:( Hero ) IP:( 10.1.2.3 ) / Field:( 9 )\r\n"},
        {"LogFile/(WareHouse)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteWareHouseOpenLog(t->player.get(), 0); }, nullptr,
         "7:8:9 - (WareHouse Close) - ID:( acct1 ) / Name:( Hero ) IP:( 10.1.2.3 ) / Field:( 9 )\r\n"},
        {"LogFile/(RecordQuest)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteRecordQuestLog(t->player.get(), 4, 5, 6); }, nullptr,
         "7:8:9 -  IP-(10.1.2.3) ID-( acct1 ) Name-( Hero ) / ( 4 ) - ( 5 , 6 )\r\n"},
        {"LogFile/(100LvItem)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteLevel100ItemLog(t->player.get()); }, nullptr,
         "7:8:9 - ID:( acct1 ) Name:( Hero ) IP:(10.1.2.3) Level:( 42 ) - illegal to attempt to loot "
         "\r\n\r\n"},
        {"LogFile/(lvGift)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteLevelGiftLog(t->player.get()); }, nullptr,
         "7:8:9 - ID:( acct1 ) Name:( Hero ) IP:(10.1.2.3) Level:( 42 )  \r\n\r\n"},
        {"LogFile/(OnlineReward)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteOnlineRewardLog(t->player.get(), "Gem"); }, nullptr,
         "7:8:9 - ID:( acct1 ) Name:( Hero ) IP:(10.1.2.3) Level:( 42 ) Item ( Gem )\r\n"},
        {"LogFile/(ClanMoney)3-5-2024.log",
         [](ServerLogsTest* t, void*) { return WriteClanMoneyLog(t->player.get(), 300000, 4700000); },
         nullptr, "7:8:9 - ID( acct1 ) Name( Hero ) IP( 10.1.2.3 ) Money( 300000 ) RestMoney( 4700000 )\r\n"},
        {"LogFile/(BossMonster)3-5-2024.log",
         [](ServerLogsTest*, void* a) {
             // The second argument chooses the event: 1, 200 and 300 are three ways to fail to
             // appear, and 100 is a dropped item. The failures need neither an item nor a player.
             return WriteBossMonsterLog(static_cast<smUNITINFO*>(a), 1, nullptr, nullptr);
         },
         &boss, "7:8:9 - Boss[Ogre] Appear Fail.\r\n"},
        {"LogFile/(BossMonster)3-5-2024.log",
         [](ServerLogsTest*, void* a) {
             return WriteBossMonsterLog(static_cast<smUNITINFO*>(a), 200, nullptr, nullptr);
         },
         &boss, "7:8:9 - Boss[Ogre] Appear Fail. Already Appeared \r\n"},
        {"LogFile/(BossMonster)3-5-2024.log",
         [](ServerLogsTest*, void* a) {
             return WriteBossMonsterLog(static_cast<smUNITINFO*>(a), 300, nullptr, nullptr);
         },
         &boss, "7:8:9 - Boss[Ogre] Appear Fail. Boss Info Is Invalid  \r\n"},
        {"LogFile/(BossMonster)3-5-2024.log",
         [](ServerLogsTest* t, void* a) {
             return WriteBossMonsterLog(static_cast<smUNITINFO*>(a), 100, "Axe", t->player.get());
         },
         &boss, "7:8:9 - Boss[Ogre] DropItem[Axe] Account[acct1] Charatername[Hero] \r\n"},
        {"LogFile/(BossMonster)3-5-2024.log",
         [](ServerLogsTest*, void* a) {
             // Without a player the drop line simply ends after the item; the row before adds his
             // account and name.
             return WriteBossMonsterLog(static_cast<smUNITINFO*>(a), 100, "Axe", nullptr);
         },
         &boss, "7:8:9 - Boss[Ogre] DropItem[Axe] \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Several rows write to one file, so the text already there is taken first; it is empty
        // when the file does not exist yet.
        const std::string before = game.dir().read(c.file);
        EXPECT_EQ(c.write(self, c.arg), 1);
        // Comparing the whole file proves both that the old text is kept and that exactly one line
        // was added.
        EXPECT_EQ(game.dir().read(c.file), before + c.line);
    }
    // Two writes in one second append two lines.
    EXPECT_EQ(WritePlayerCountLog(), 1);
    // One line comes from the table's first row and one from the call above, both at 7:8:9 because
    // the clock stands still.
    EXPECT_EQ(game.dir().read("LogFile/(PlayerCount)3-5-2024.log"),
              "7:8:9 - PlayerCount[17]\r\n7:8:9 - PlayerCount[17]\r\n");
}

TEST_F(ServerLogsTest, TheCastleLogsTheCheckOfASiegeAndItsSettings) {
    ASSERT_NO_FATAL_FAILURE(MakeLogFolder());
    sCASTLE_CHECK score = {};
    // Each clan gets values of its own, so a line that mixed up clans would show: i = 2 must give
    // "3> ClanCode[102] Damage:2000 Count:2".
    for (int i = 0; i < CASTLE_CHECK_CLANS; ++i) {
        score.clanCode[i] = 100 + i;
        score.damage[i] = 1000 * i;
        score.count[i] = i;
    }
    // Only the two ends are set, and the zeros between them must be printed too: ( -1 0 0 4 ).
    score.towerCrystal[0] = -1;
    score.towerCrystal[3] = 4;
    smUNITINFO towerInfo = {};
    towerInfo.life = 700;
    towerInfo.monsterCode = CASTLE_TOWER_MONSTER_CODE;
    // Printed as ( 9:700 )/( 2/3 ), where the 700 is read from the unit's life and the other
    // numbers come from this struct.
    const sCASTLE_TOWER tower = {&towerInfo, 9, 2, 3};
    ASSERT_EQ(WriteCastleCheckLog(&score, &tower), 1);
    const std::string file = "LogFile/(BlessCastle)3-5-2024.log";
    std::string expected = "=================== Check Time [ 7:8:9 ] =====================\r\n";
    for (int i = 0; i < CASTLE_CHECK_CLANS; ++i)
        expected += std::to_string(i + 1) + "> ClanCode[" + std::to_string(100 + i) +
                    "] Damage:" + std::to_string(1000 * i) + " Count:" + std::to_string(i) + " \r\n";
    expected += "* Tower Crystal ( -1 0 0 4 )\r\n* ValhallaTower ( 9:700 )/( 2/3 )\r\n";
    EXPECT_EQ(game.dir().read(file), expected);
    towerInfo.life = 0; // a fallen tower is not shown
    ASSERT_EQ(WriteCastleCheckLog(&score, &tower), 1);
    // The tower line is 35 bytes long with its line break, so a second report without it makes two
    // full reports less 35.
    EXPECT_EQ(game.dir().read(file).size(), 2 * expected.size() - 35);
    towerInfo.life = 700;
    towerInfo.monsterCode = CASTLE_TOWER_MONSTER_CODE + 1; // a living unit that is not the tower
    ASSERT_EQ(WriteCastleCheckLog(&score, &tower), 1);
    // The file now holds one full report and two without the tower line, hence three sizes less 2
    // * 35. The sums build on each other, so a new case has to go after these or change them.
    EXPECT_EQ(game.dir().read(file).size(), 3 * expected.size() - 2 * 35);

    // Tax rate, six towers, three mercenaries and the clan skill, numbered 1 to 10 without a
    // repeat so that each printed place can be told apart. They go to the same file as the siege
    // checks.
    const sCASTLE_SETTINGS_LOG settings = {5, {1, 2, 3, 4, 5, 6}, {7, 8, 9}, 10};
    const std::string before = game.dir().read(file);
    ASSERT_EQ(WriteCastleSettingsLog(player.get(), 77, 3000, &settings), 1);
    EXPECT_EQ(game.dir().read(file),
              before + "7:8:9 - Name(Hero)/IP(10.1.2.3) MasterClan(77) Price(3000)\r\n=> TaxRate(5) "
                       "Tower(1 2 3 4 5 6) Mercenary(7 8 9) ClanSkill(10)\r\n\r\n");
}

TEST_F(ServerLogsTest, WritersThatNameAPlayerNeedItsConnectionAndSomeALevel) {
    ASSERT_NO_FATAL_FAILURE(MakeLogFolder());
    sDEATH_PENALTY death = {1, 3};
    // The death and summon-error logs name players of level 30 and above only.
    for (const auto& [level, written] : {std::pair{29, 0}, std::pair{30, 1}}) {
        SCOPED_TRACE(level);
        // 29 and 30 lie on the two sides of the limit, so both writers must refuse the first and
        // accept the second.
        player->CharInfo.level = level;
        EXPECT_EQ(WriteDeathLog(player.get(), &death, ""), written);
        EXPECT_EQ(WriteSummonErrorLog(player.get()), written);
    }
    EXPECT_EQ(WriteLevelGiftLog(player.get()), 1);
    // Cuts only the player's link; the fixture still owns the connection. The same call that has
    // just returned 1 must now return 0, as there is no address to print.
    player->lpsmSock = nullptr;
    EXPECT_EQ(WriteLevelGiftLog(player.get()), 0);
    EXPECT_EQ(WriteEventEntryLog(player.get()), 0);
    EXPECT_EQ(WriteGoldLog(nullptr), 0);
}

// The two report hooks take what they are given and write nothing, whatever the report.
TEST_F(ServerLogsTest, TheReportHooksWriteNothing) {
    ASSERT_NO_FATAL_FAILURE(MakeLogFolder());
    sEVENT_REPORT report = {};
    report.kind = 8020;
    report.value1 = -32;
    report.text = "*SAVE REFUSED a place outside the fields";
    for (rsPLAYINFO* who : {player.get(), static_cast<rsPLAYINFO*>(nullptr)}) {
        EXPECT_EQ(rsWriteEventLog(who, &report), 1);
        // The second pass therefore has neither a player nor a text, and the hook must still
        // answer 1.
        report.text = nullptr;
    }
    EXPECT_EQ(rsWriteErrorLog("a record could not be read"), 1);
    // The folder was made above so that a writer would have had a place for its line; is_empty
    // would also throw if the folder were missing.
    EXPECT_TRUE(std::filesystem::is_empty(game.dir().file("LogFile")));
}

TEST_F(ServerLogsTest, TheDonationFileHoldsTheDaysTotalAndTheLastDonation) {
    const std::string file = "CollMoney/3-5-2024.txt";
    // A missing file counts as a total of 0, which is what the first donation of a day starts
    // from.
    EXPECT_EQ(ReadDonationTotal(file.c_str()), 0);
    ASSERT_EQ(WriteDonationLog(player.get(), 500), 1);
    const std::string first = game.dir().read(file);
    // The file begins with the total as text and its closing zero byte, four bytes here, followed
    // by the log lines. The length of 4 is given because std::string would otherwise stop at the
    // zero.
    EXPECT_EQ(first, std::string("500\0", 4) + "7:8:9 - ID:( acct1 ) / Name:( Hero ) / IP ( 10.1.2.3 ) "
                                               "Donations ( 500 Gold ) Today's Total( 500 "
                                               "Gold )\r\n");
    // The same file as above, now named with a backslash: both separators must lead to it.
    EXPECT_EQ(ReadDonationTotal("CollMoney\\3-5-2024.txt"), 500);
    ASSERT_EQ(WriteDonationLog(player.get(), 250), 1);
    // 500 + 250: the second write adds to the stored total and replaces it at the head of the
    // file.
    EXPECT_EQ(ReadDonationTotal("CollMoney\\3-5-2024.txt"), 750);
    EXPECT_NE(game.dir().read(file).find("Donations ( 250 Gold ) Today's Total( 750 Gold )"),
              std::string::npos);
    player->lpsmSock = nullptr;
    EXPECT_EQ(WriteDonationLog(player.get(), 1), 0);
}

} // namespace

TEST_F(ServerLogsTest, TheBossLogNamesOnlyTheListedBosses) {
    ASSERT_NO_FATAL_FAILURE(MakeLogFolder());
    const struct {
        int32_t code;
        int written;
    } cases[] = {{0x18B0, 1}, {0x2357, 1}, {0x1234, 0}, {0, 0}};
    for (const auto& c : cases) {
        smUNITINFO boss = {};
        // The name carries the code in hex, B18B0 for the first row, so the search below finds
        // this row's line and not one that an earlier row left in the same file.
        std::snprintf(boss.szName, sizeof boss.szName, "B%X", static_cast<unsigned>(c.code));
        boss.monsterCode = c.code;
        // Event 0 is the plain appearance, "Appear.", and the answer says whether the monster code
        // is one of the listed bosses.
        EXPECT_EQ(WriteBossMonsterLog(&boss, 0, nullptr, nullptr), c.written) << c.code;
        const std::string text = game.dir().exists("LogFile/(BossMonster)3-5-2024.log")
                                     ? game.dir().read("LogFile/(BossMonster)3-5-2024.log")
                                     : std::string();
        // The text must agree with the answer in both directions: a listed boss has his line, and
        // an unlisted one has none although the file already holds the others'.
        EXPECT_EQ(text.find(std::string("Boss[") + boss.szName + "] Appear.") != std::string::npos,
                  c.written == 1)
            << c.code;
    }
}
