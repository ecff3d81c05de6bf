// Gold moved between a player and the castle across a crash at each point of the move, and a full
// disk: after a restart settles what the crash left, the player's record, the treasury and the fund
// hold together what they held before the move.
#include "base/file_replace.h"
#include "gamedata/clan_code.h"
#include "net/message_reader.h"
#include "protocol/event_messages.h"
#include "protocol/fund_messages.h"
#include "record_fixture.h"
#include "server/record/record_store.h"
#include "server/rules/castle_money.h"
#include "server/rules/castle_moves.h"
#include "server/rules/castle_siege.h"
#include "server/rules/npc_shop.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace castle_moves_test {
namespace {

using record_test::RecordAt;
using testing_support::OnExit;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr int32_t OWNER = 3100042;
constexpr int32_t GOLD = 500000;
constexpr int64_t TREASURY = 2000000;
constexpr int64_t FUND_GOLD = 1200000;
constexpr int32_t FUND_UNITS = 12;

enum Kind { WITHDRAWAL, DONATION, TAX };

// Each point of a move where a crash may stop it, and whether the restart finds the move in both
// files.
struct CrashPoint {
    castle_moves::eCRASH_POINT point;
    const char* what;
    bool moved;
};
constexpr CrashPoint kCrashPoints[] = {
    {castle_moves::CRASH_BEFORE_JOURNAL, "before the journal", false},
    {castle_moves::CRASH_AFTER_JOURNAL, "after the journal", false},
    {castle_moves::CRASH_AFTER_CASTLE, "after the castle file", false},
    {castle_moves::CRASH_AFTER_RECORD, "after the record", true},
    {castle_moves::CRASH_AFTER_CLEAR, "after the journal is cleared", true},
    {castle_moves::CASTLE_MOVE_RUNS, "no crash", true},
};

class CastleMovesTest : public record_test::RecordFixture {
  protected:
    CastleMovesTest() {
        CastleSiege.ownerClan = OWNER;
        player->nClanCode = OWNER;
        player->nClanCheck = CLAN_CHECK_CONFIRMED;
        player->nAdminLevel = TREASURY_ADMIN_LEVEL;
        // The answers are the rows' own tests'; here only the files matter.
        player->lpsmSock = nullptr;
        cache = record_test::MakeRecordWith("Hero", 40, {});
        RecordAt(cache)->info.money = GOLD;
        player->lpRecordDataBuff = cache.data();
        player->nMoney = GOLD;
        WriteRecordFile("Hero", cache);
        CastleTreasury = TREASURY;
        ServerFundGold = FUND_GOLD;
        ServerFundTotal = FUND_UNITS;
        CastleLastMove = 0;
        EXPECT_EQ(SaveCastleFile(), 1);
    }

    // The player's request as his client sends it, or the tax of a payment; a withdrawal as the
    // treasury makes it once a clan service allows it (none is attached, so no request reaches it).
    int Move(Kind kind, int32_t amount) {
        if (kind == WITHDRAWAL) {
            if (!MoveCastleGold(player.get(), {CASTLE_MOVE_WITHDRAWAL, amount, -int64_t{amount}, 0, 0}))
                return 0;
            player->nMoney += amount;
            return 1;
        }
        if (kind == DONATION) {
            const sFUND_CONTRIBUTION m = MakeFundContribution(FUND_MODE_GOLD, amount);
            const int before = player->nMoney;
            TakeServerFundRequest(player.get(), MessageReader(&m, sizeof m));
            return player->nMoney != before;
        }
        return DepositCastleTax(player.get(), amount);
    }

    // What a restart finds: the castle file read and the journal settled, and the gold of the
    // player's record file.
    int64_t Restart() {
        CastleTreasury = ServerFundGold = 0;
        ServerFundTotal = 0;
        CastleLastMove = 0;
        castle_moves::ResetMovesStopped();
        EXPECT_EQ(LoadCastleFile(), 1);
        return RecordFileGold();
    }
    int32_t RecordFileGold() {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetUserDataPath("Hero", path), 1);
        std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
        EXPECT_GT(rsReadRecordFile(path, bytes.data()), 0);
        const sCHAR_RECORD* r = RecordAt(bytes);
        return GetRecordMoney(&r->game, r->info.money);
    }
    static int64_t CastleSum() { return CastleTreasury + ServerFundGold; }

    ScopedBytes<CastleSiegeState> siege{CastleSiege};
    ScopedValue<int64_t> treasury{CastleTreasury};
    ScopedValue<int64_t> fundGold{ServerFundGold};
    ScopedValue<int32_t> fundUnits{ServerFundTotal};
    ScopedValue<int32_t> lastMove{CastleLastMove};
    OnExit moves{[] {
        castle_moves::SetCrashPoint(castle_moves::CASTLE_MOVE_RUNS);
        castle_moves::ResetMovesStopped();
    }};
    std::vector<uint8_t> cache;
};

TEST_F(CastleMovesTest, ACrashAtAnyPointLeavesTheMoveInBothFilesOrInNeither) {
    struct Row {
        Kind kind;
        const char* what;
        int32_t amount;
        int32_t playerGets; // the record's gold moves by this
    } moves[] = {
        {WITHDRAWAL, "a withdrawal", 300000, 300000},
        {DONATION, "a donation", 250000, -250000},
        {TAX, "a tax", 9, -9},
    };
    // A server that keeps no cached records moves the gold of the record file itself.
    for (const bool cached : {true, false})
        for (const Row& m : moves) {
            for (const CrashPoint& c : kCrashPoints) {
                SCOPED_TRACE(std::string(m.what) + ", a crash " + c.what +
                             (cached ? "" : ", no cached record"));
                player->lpRecordDataBuff = cached ? cache.data() : nullptr;
                ASSERT_EQ(Restart(), GOLD);
                const int64_t sum = GOLD + CastleSum();
                castle_moves::SetCrashPoint(c.point);
                Move(m.kind, m.amount);
                castle_moves::SetCrashPoint(castle_moves::CASTLE_MOVE_RUNS);

                const int64_t gold = Restart();
                EXPECT_EQ(gold + CastleSum(), sum);
                EXPECT_EQ(gold, c.moved ? GOLD + m.playerGets : GOLD);
                EXPECT_FALSE(Exists(CASTLE_MOVES_FILE)) << "the start clears the journal";
                // A second start finds nothing more to do.
                EXPECT_EQ(Restart(), gold);
                EXPECT_EQ(gold + CastleSum(), sum);

                // Put back for the next row: the record and the castle as they were.
                RecordAt(cache)->info.money = GOLD;
                WriteRecordFile("Hero", cache);
                player->nMoney = GOLD;
                CastleTreasury = TREASURY;
                ServerFundGold = FUND_GOLD;
                ServerFundTotal = FUND_UNITS;
                ASSERT_EQ(SaveCastleFile(), 1);
            }
        }
}

// The castle's defences and their price go through the journal together: after a crash at any
// point the restart finds the settings bought and the price taken, or neither.
TEST_F(CastleMovesTest, DefencesAndTheirPriceSurviveACrashTogetherOrNotAtAll) {
    for (const CrashPoint& c : kCrashPoints) {
        SCOPED_TRACE(std::string("a crash ") + c.what);
        CastleSiege.settings = {};
        CastleSiege.settings.towers[1] = 3;
        CastleSiege.pendingTax = 2;
        ASSERT_EQ(SaveCastleFile(), 1);
        ASSERT_EQ(Restart(), GOLD);
        sCASTLE_SETTINGS_MESSAGE next = CastleSiege.settings;
        next.towers[0] = 2;
        next.soldiers[1] = 4;
        next.tax = 5;
        castle_moves::SetCrashPoint(c.point);
        MoveCastleGold(player.get(), {CASTLE_MOVE_SETTINGS, -SIEGE_TOWER_PRICE, 0, 0, 0, &next});
        castle_moves::SetCrashPoint(castle_moves::CASTLE_MOVE_RUNS);

        EXPECT_EQ(Restart(), c.moved ? GOLD - SIEGE_TOWER_PRICE : GOLD);
        EXPECT_EQ(CastleSiege.settings.towers[0], c.moved ? 2 : 0);
        EXPECT_EQ(CastleSiege.settings.towers[1], 3);
        EXPECT_EQ(CastleSiege.settings.soldiers[1], c.moved ? 4 : 0);
        EXPECT_EQ(CastleSiege.pendingTax, c.moved ? 5 : 2);
        EXPECT_EQ(CastleSum(), TREASURY + FUND_GOLD) << "the price goes to neither";
        EXPECT_FALSE(Exists(CASTLE_MOVES_FILE));

        RecordAt(cache)->info.money = GOLD;
        WriteRecordFile("Hero", cache);
        player->nMoney = GOLD;
    }
}

// A journal an earlier server left (its first version, without settings) is still settled.
TEST_F(CastleMovesTest, AJournalOfTheFirstVersionIsSettled) {
    castle_moves::SetCrashPoint(castle_moves::CRASH_AFTER_CASTLE);
    Move(TAX, 9);
    castle_moves::SetCrashPoint(castle_moves::CASTLE_MOVE_RUNS);
    // The first version's entry is the present one's first 128 bytes.
    std::string entry = ReadFile(CASTLE_MOVES_FILE);
    ASSERT_GT(entry.size(), 128u);
    entry.resize(128);
    const int32_t firstVersion = 1;
    std::memcpy(entry.data() + 4, &firstVersion, 4);
    WriteFile(CASTLE_MOVES_FILE, entry.data(), entry.size());

    EXPECT_EQ(Restart(), GOLD);
    EXPECT_EQ(CastleTreasury, TREASURY) << "the tax the record never paid is taken back";
    EXPECT_FALSE(Exists(CASTLE_MOVES_FILE));
    EXPECT_EQ(castle_moves::MovesStopped(), 0);
}

// A move that goes through changes the player's gold, the castle and both files together; the
// record the player's cache holds carries it, so a later write of the cache keeps it.
TEST_F(CastleMovesTest, AMoveReachesMemoryAndBothFiles) {
    ASSERT_EQ(Move(WITHDRAWAL, 300000), 1);
    EXPECT_EQ(player->nMoney, GOLD + 300000);
    EXPECT_EQ(CastleTreasury, TREASURY - 300000);
    EXPECT_EQ(RecordAt(cache)->info.money, GOLD + 300000);
    ASSERT_EQ(Move(DONATION, 250000), 1);
    EXPECT_EQ(player->nMoney, GOLD + 50000);
    EXPECT_EQ(ServerFundGold, FUND_GOLD + 250000);
    EXPECT_EQ(ServerFundTotal, FUND_UNITS) << "no fund service counts the units";
    ASSERT_EQ(Move(TAX, 9), 1);
    EXPECT_EQ(CastleTreasury, TREASURY - 300000 + 9);
    EXPECT_EQ(RecordAt(cache)->info.money, GOLD + 50000 - 9);
    EXPECT_FALSE(Exists(CASTLE_MOVES_FILE));
    EXPECT_EQ(Restart(), GOLD + 50000 - 9);
    EXPECT_EQ(CastleTreasury, TREASURY - 300000 + 9);
    EXPECT_EQ(ServerFundGold, FUND_GOLD + 250000);
    EXPECT_EQ(ServerFundTotal, FUND_UNITS);
}

// The tax of a shop purchase goes to the treasury: what the player paid is the price and its tax,
// and the treasury grows by that tax; a refund or nothing is no deposit.
TEST_F(CastleMovesTest, ShopTaxGoesToTheTreasury) {
    struct Case {
        int64_t tax;
        int64_t deposited;
    } cases[] = {{ShopPriceWithTax(99, 1, 0) - 99, 0}, {ShopPriceWithTax(99, 1, 10) - 99, 9}, {-5, 0}};
    int64_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tax);
        EXPECT_EQ(DepositCastleTax(player.get(), c.tax), 1);
        total += c.deposited;
        EXPECT_EQ(CastleTreasury, TREASURY + total);
        EXPECT_EQ(RecordAt(cache)->info.money, GOLD - total);
    }
    EXPECT_EQ(Restart(), GOLD - total);
    EXPECT_EQ(CastleTreasury, TREASURY + total);
}

// A full disk refuses each move before anything changes: the player keeps his gold, the castle
// its sums, and no file changes.
TEST_F(CastleMovesTest, AFullDiskRefusesTheMoveAndChangesNothing) {
    const std::string castleFile = ReadFile(CASTLE_FILE);
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Hero", path), 1);
    const std::string recordFile = ReadFile(path);
    OnExit noHook([] { file_replace::SetBeforeRenameHook(nullptr); });
    file_replace::SetBeforeRenameHook([](const char*) { return false; });
    struct Case {
        Kind kind;
        const char* what;
        int32_t amount;
    } cases[] = {{WITHDRAWAL, "a withdrawal", 300000}, {DONATION, "a donation", 250000}, {TAX, "a tax", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Move(c.kind, c.amount), 0);
        EXPECT_EQ(player->nMoney, GOLD);
        EXPECT_EQ(RecordAt(cache)->info.money, GOLD);
        EXPECT_EQ(CastleTreasury, TREASURY);
        EXPECT_EQ(ServerFundGold, FUND_GOLD);
        EXPECT_EQ(ServerFundTotal, FUND_UNITS);
        EXPECT_EQ(ReadFile(CASTLE_FILE), castleFile);
        EXPECT_EQ(ReadFile(path), recordFile);
        EXPECT_FALSE(Exists(CASTLE_MOVES_FILE));
    }
}

// The disk fills between the files: a record that cannot take the move takes it back out of the
// castle file, and the player keeps his gold.
TEST_F(CastleMovesTest, ARecordThatCannotBeWrittenTakesTheMoveBackOutOfTheCastle) {
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Hero", path), 1);
    static std::string recordTemp;
    recordTemp = record_test::Slashes(path);
    OnExit noHook([] { file_replace::SetBeforeRenameHook(nullptr); });
    // Only the record's write fails.
    file_replace::SetBeforeRenameHook(
        [](const char* temp) { return record_test::Slashes(temp).find(recordTemp) == std::string::npos; });
    EXPECT_EQ(Move(WITHDRAWAL, 300000), 0);
    EXPECT_EQ(player->nMoney, GOLD);
    EXPECT_EQ(CastleTreasury, TREASURY);
    EXPECT_EQ(RecordAt(cache)->info.money, GOLD);
    EXPECT_FALSE(Exists(CASTLE_MOVES_FILE));
    file_replace::SetBeforeRenameHook(nullptr);
    EXPECT_EQ(Restart(), GOLD);
    EXPECT_EQ(CastleTreasury, TREASURY);
    // The next move goes through.
    EXPECT_EQ(Move(WITHDRAWAL, 300000), 1);
    EXPECT_EQ(Restart(), GOLD + 300000);
    EXPECT_EQ(CastleTreasury, TREASURY - 300000);
}

// The disk fills at the castle file or at the record, for a withdrawal and for defences bought:
// the move is taken back whole, in memory at once and on disk after a restart.
TEST_F(CastleMovesTest, AWriteThatFailsMidwayTakesTheDefencesBackWithTheGold) {
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Hero", path), 1);
    static std::string failing;
    OnExit noHook([] { file_replace::SetBeforeRenameHook(nullptr); });
    const std::string castleFile = record_test::Slashes(CASTLE_FILE) + ".";
    const std::string recordFile = record_test::Slashes(path) + ".";
    sCASTLE_SETTINGS_MESSAGE next{};
    next.towers[2] = 1;
    next.soldiers[0] = 3;
    next.tax = 6;
    struct Case {
        const char* what;
        const std::string* fails; // the file whose write fails
        bool defences;
    } cases[] = {
        {"the castle file fails, a withdrawal", &castleFile, false},
        {"the castle file fails, defences bought", &castleFile, true},
        {"the record fails, a withdrawal", &recordFile, false},
        {"the record fails, defences bought", &recordFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CastleSiege.settings = {};
        CastleSiege.pendingTax = 2;
        ASSERT_EQ(SaveCastleFile(), 1);
        failing = *c.fails;
        file_replace::SetBeforeRenameHook(
            [](const char* temp) { return record_test::Slashes(temp).find(failing) == std::string::npos; });
        const sCASTLE_MOVE move = c.defences
                                      ? sCASTLE_MOVE{CASTLE_MOVE_SETTINGS, -SIEGE_TOWER_PRICE, 0, 0, 0, &next}
                                      : sCASTLE_MOVE{CASTLE_MOVE_WITHDRAWAL, 300000, -300000, 0, 0};
        EXPECT_EQ(MoveCastleGold(player.get(), move), 0);
        file_replace::SetBeforeRenameHook(nullptr);
        for (const char* when : {"at once", "after a restart"}) {
            SCOPED_TRACE(when);
            EXPECT_EQ(CastleSiege.settings.towers[2], 0);
            EXPECT_EQ(CastleSiege.settings.soldiers[0], 0);
            EXPECT_EQ(CastleSiege.pendingTax, 2);
            EXPECT_EQ(CastleTreasury, TREASURY);
            EXPECT_EQ(RecordAt(cache)->info.money, GOLD);
            EXPECT_FALSE(Exists(CASTLE_MOVES_FILE));
            EXPECT_EQ(Restart(), GOLD);
        }
    }
}

// The journal of a move that went through cannot be removed: the castle file stops naming the
// move, so a start after the player's next save drops the journal and keeps the move.
TEST_F(CastleMovesTest, AJournalLeftAfterAMoveThatWentThroughIsNotTakenBackLater) {
    sCASTLE_SETTINGS_MESSAGE next{};
    next.towers[4] = 2;
    struct Case {
        const char* what;
        sCASTLE_MOVE move;
        int32_t playerGets;
        int64_t treasury;
    } cases[] = {
        {"a withdrawal", {CASTLE_MOVE_WITHDRAWAL, 300000, -300000, 0, 0}, 300000, TREASURY - 300000},
        {"defences bought",
         {CASTLE_MOVE_SETTINGS, -SIEGE_TOWER_PRICE, 0, 0, 0, &next},
         -SIEGE_TOWER_PRICE,
         TREASURY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CastleSiege.settings = {};
        ASSERT_EQ(SaveCastleFile(), 1);
        castle_moves::SetCrashPoint(castle_moves::JOURNAL_REMOVAL_FAILS);
        EXPECT_EQ(MoveCastleGold(player.get(), c.move), 1);
        castle_moves::SetCrashPoint(castle_moves::CASTLE_MOVE_RUNS);
        EXPECT_TRUE(Exists(CASTLE_MOVES_FILE));
        EXPECT_EQ(castle_moves::MovesStopped(), 0) << "the castle file took the new mark";
        // The player's next save moves his record on.
        RecordAt(cache)->info.money = GOLD + c.playerGets + 100;
        WriteRecordFile("Hero", cache);

        EXPECT_EQ(Restart(), GOLD + c.playerGets + 100);
        EXPECT_EQ(CastleTreasury, c.treasury);
        EXPECT_EQ(CastleSiege.settings.towers[4], c.move.settings ? 2 : 0);
        EXPECT_FALSE(Exists(CASTLE_MOVES_FILE));
        EXPECT_EQ(castle_moves::MovesStopped(), 0);

        RecordAt(cache)->info.money = GOLD;
        WriteRecordFile("Hero", cache);
        player->nMoney = GOLD;
        CastleTreasury = TREASURY;
        ASSERT_EQ(SaveCastleFile(), 1);
    }
}

// A journal is settled only when its length is its version's: any other stops the moves and
// leaves the castle as its file holds it.
TEST_F(CastleMovesTest, AJournalIsReadOnlyAtItsVersionsLength) {
    struct Case {
        size_t size;
        int32_t version;
        bool settled;
    } cases[] = {
        {128, 1, true},  {224, 2, true},  {127, 1, false}, {129, 1, false}, {224, 1, false},
        {128, 2, false}, {223, 2, false}, {225, 2, false}, {224, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes of version " << c.version);
        std::string entry(c.size, '\0');
        const uint32_t magic = 0x564D5343;
        const int32_t id = 77; // a move the castle file does not name
        std::memcpy(entry.data(), &magic, 4);
        std::memcpy(entry.data() + 4, &c.version, 4);
        if (c.size >= 12) std::memcpy(entry.data() + 8, &id, 4);
        WriteFile(CASTLE_MOVES_FILE, entry.data(), entry.size());
        castle_moves::ResetMovesStopped();
        CastleTreasury = 0;
        LoadCastleFile();
        EXPECT_EQ(CastleTreasury, TREASURY);
        EXPECT_EQ(castle_moves::MovesStopped(), c.settled ? 0 : 1);
        EXPECT_EQ(Exists(CASTLE_MOVES_FILE), !c.settled);
    }
}

// A journal the server did not write is not settled against anything: moves stay refused.
TEST_F(CastleMovesTest, ADamagedJournalStopsTheMoves) {
    WriteFile(CASTLE_MOVES_FILE, "CSMV", 4);
    CastleTreasury = 0;
    EXPECT_EQ(LoadCastleFile(), 1);
    EXPECT_EQ(CastleTreasury, TREASURY);
    EXPECT_EQ(Move(WITHDRAWAL, 300000), 0);
    EXPECT_EQ(player->nMoney, GOLD);
    EXPECT_TRUE(Exists(CASTLE_MOVES_FILE));
}

} // namespace
} // namespace castle_moves_test
