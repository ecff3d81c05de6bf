// The trainer and the warehouse keeper through the intake, as a player's client talks to them on a
// running test server: the talk is an attack message on the NPC, the fee a service payment, the
// warehouse's notes the window's own messages, the save the record in its parts; every message is
// built through the shared layouts.
#include "npc_field_fixture.h"

#include "base/file_replace.h"
#include "base/shell_state.h"
#include "gamedata/character_files.h"
#include "messages/receive_dispatcher.h"
#include "protocol/attack_messages.h"
#include "protocol/npc_services.h"
#include "protocol/warehouse_notes.h"
#include "server/core/player_table.h"
#include "server/record/record_output.h"
#include "server/record/record_validation.h"
#include "server/rules/castle_siege.h"
#include "server/rules/npc_talk.h"
#include "server/rules/skill_effects.h"
#include "server/rules/skill_training.h"
#include "server/world/server_world.h"
#include "support/guards.h"
#include "support/message_bytes.h"
#include "skills/skill_tables.h"
#include "units/unit.h"
#include "world/experience.h"
#include "world/field_record.h"
#include "world_fixture.h"

#include <functional>

namespace holdings_test {
namespace {

using net_test::BytesOf;
using testing_support::ScopedValue;

class NpcServicesTest : public NpcFieldTest {
  protected:
    // The save of the first record with the skill row set to the level.
    int SaveSkill(Player& pl, int row, int level) {
        std::vector<uint8_t> bytes = record;
        reinterpret_cast<sCHAR_RECORD*>(bytes.data())->game.skills.level[row] = static_cast<uint8_t>(level);
        const int result = SaveBytes(pl, bytes);
        if (result == 1) record = bytes;
        return result;
    }

    std::string WareHouseLog() {
        SYSTEMTIME t;
        GetLocalTime(&t);
        return game.dir().read("LogFile/(WareHouse)" + std::to_string(t.wMonth) + "-" +
                               std::to_string(t.wDay) + "-" + std::to_string(t.wYear) + ".log");
    }
};

// The trainer's talk opens the skill window's raise mode with the class master's plain offer.
TEST_F(NpcServicesTest, TheTrainersTalkOpensTheRaiseMode) {
    smUNIT* trainer = Npc(40, 0, [](sNPC_SERVICES& s) { s.skillTraining = 1; });
    Player pl = EnterWith("acct", "Hero", 20, {}, 5000);
    ASSERT_NE(pl.info, nullptr);
    EXPECT_EQ(Talk(pl, trainer), (std::vector<Message>{BytesOf(MakeClassMaster(CLASS_MASTER_TRAINING))}));
}

// A level learned at the trainer is kept when it was paid for there, at the price of that level
// with the castle's tax, with a free point on the server's copy of the player; a raise not paid
// for, paid without the trainer or at another price is taken off the save, which is kept (a mend:
// it was refused whole); a save past the points his level gives is refused; a refused payment
// takes no gold. Row 3 is the third skill of the class list: 1500 gold for its first level, 2200
// for its second, nothing at the top level.
TEST_F(NpcServicesTest, ASkillLevelIsKeptOnlyWhenPaidItsPriceAtTheTrainerWithAFreePoint) {
    struct Case {
        const char* what;
        int level;
        std::initializer_list<int> skills;
        bool talk;
        std::vector<int32_t> payments;
        int raiseTo; // row 3's level in the save
        int paid;    // the gold the server took
        int saved;   // the save's result
        int kept;    // row 3's level the server holds after the save
        int left;    // the payments the save left unused
        int gold = 5000;
        int tax = 0;
        bool diskFull = false; // the tax cannot reach the castle file and the record
    };
    const Case cases[] = {
        {"paid at the trainer", 20, {2, 1}, true, {1500}, 1, 1500, 1, 1, 0},
        {"two levels, two fees", 20, {2, 1}, true, {1500, 2200}, 2, 3700, 1, 2, 0},
        {"the price with the castle's tax", 20, {2, 1}, true, {1650}, 1, 1650, 1, 1, 0, 5000, 10},
        {"the bare price under a tax", 20, {2, 1}, true, {1500}, 1, 0, 1, 0, 0, 5000, 10},
        {"the price with the tax on a full disk", 20, {2, 1}, true, {1650}, 1, 0, 1, 0, 0, 5000, 10, true},
        {"nothing at the top level", 100, {2, 1}, true, {0}, 1, 0, 1, 1, 0},
        {"the price at the top level", 100, {2, 1}, true, {1500}, 1, 0, 1, 0, 0},
        {"nothing", 20, {2, 1}, true, {0}, 1, 0, 1, 0, 0},
        {"too little", 20, {2, 1}, true, {1499}, 1, 0, 1, 0, 0},
        {"too much", 20, {2, 1}, true, {1501}, 1, 0, 1, 0, 0},
        {"the second level's fee first", 20, {2, 1}, true, {2200}, 1, 0, 1, 0, 0},
        {"another skill's price", 20, {2, 1}, true, {2000}, 1, 2000, 1, 0, 1},
        {"the price without the gold", 20, {2, 1}, true, {1500}, 1, 0, 1, 0, 0, 1000},
        {"not paid for", 20, {2, 1}, true, {}, 1, 0, 1, 0, 0},
        {"paid without talking to the trainer", 20, {2, 1}, false, {1500}, 1, 0, 1, 0, 0},
        {"one fee, two levels", 20, {2, 1}, true, {1500}, 2, 1500, 1, 1, 0},
        {"no free point at the level", 20, {3, 3}, true, {1500}, 1, 0, 0, 0, 0},
        {"too low a level for any point", 9, {}, true, {1500}, 1, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedValue tax(CastleSiege.currentTax, c.tax);
        ScopedValue<int64_t> treasury(CastleTreasury, 0);
        ScopedValue<int32_t> lastMove(CastleLastMove);
        const std::string id = "acct" + std::to_string(++n), name = "Hero" + std::to_string(n);
        smUNIT* trainer = Npc(40, 0, [](sNPC_SERVICES& s) { s.skillTraining = 1; });
        Player pl = EnterWith(id, name, c.level, c.skills, c.gold);
        ASSERT_NE(pl.info, nullptr);
        if (c.talk) Talk(pl, trainer);
        const int32_t before = pl.info->nMoney;
        // The record's event ring keeps the last 16 only: each row counts from an empty one.
        std::memset(&RecordEvents, 0, sizeof RecordEvents);
        {
            testing_support::OnExit noHook([] { file_replace::SetBeforeRenameHook(nullptr); });
            if (c.diskFull) file_replace::SetBeforeRenameHook([](const char*) { return false; });
            for (int32_t amount : c.payments)
                EXPECT_TRUE(SendLayout(pl, MakeServicePayment(amount, SERVICE_SKILL_FEE)));
        }
        EXPECT_EQ(before - pl.info->nMoney, c.paid);
        // The tax part of what was paid went to the castle's treasury.
        EXPECT_EQ(CastleTreasury, c.paid - c.paid * 100 / (100 + c.tax));
        EXPECT_EQ(SaveSkill(pl, 3, c.raiseTo), c.saved);
        EXPECT_EQ(pl.info->RecordState.skillLevels[3], c.kept);
        EXPECT_EQ(CountRecordEvents(EVENT_SKILLS_TRIMMED), c.saved && c.kept < c.raiseTo ? 1 : 0)
            << "a level taken off is reported";
        EXPECT_EQ(GetPaidSkillRaises(pl.info), c.left)
            << "an accepted save uses its payments; a refusal keeps them";
        Leave(pl);
    }
}

// Mend: the client takes a skill's fee and raises the level as it sends the payment. A fee the
// server refuses comes back with the money change, so the client's gold, read through its own
// handlers, ends at the server's; its next save, still holding the raised level, is kept with that
// level taken off, and so is the one after. No gold left the player and the treasury together.
TEST_F(NpcServicesTest, ARefusedFeeComesBackAndItsLevelLeavesTheSavesThatFollow) {
    struct Row {
        const char* what;
        bool talk;
        int32_t fee; // what the client took and named (its tax may not be the server's)
        int kept;    // row 3's level the server holds after the saves
    };
    const Row rows[] = {
        {"paid", true, 1650, 1},
        {"without talking to the trainer", false, 1650, 0},
        {"the bare price under the tax", true, 1500, 0},
    };
    ScopedValue tax(CastleSiege.currentTax, 10);
    ScopedValue<int32_t> lastMove(CastleLastMove);
    smUNITINFO own{}; // the client's copy of the character
    ScopedValue<smUNITINFO*> clientSide(PlayerInfo, &own);
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScopedValue<int64_t> treasury(CastleTreasury, 0);
        const std::string id = "acct" + std::to_string(++n), name = "Hero" + std::to_string(n);
        smUNIT* trainer = Npc(40, 0, [](sNPC_SERVICES& s) { s.skillTraining = 1; });
        Player pl = EnterWith(id, name, 20, {2, 1}, 5000);
        ASSERT_NE(pl.info, nullptr);
        if (row.talk) Talk(pl, trainer);
        own.money = pl.info->nMoney;
        own.money -= row.fee;
        ASSERT_TRUE(SendLayout(pl, MakeServicePayment(row.fee, SERVICE_SKILL_FEE)));
        for (const Message& m : Drain(pl.joined))
            HandleServerMessage(nullptr, m.data(), static_cast<int>(m.size()));
        EXPECT_EQ(own.money, pl.info->nMoney);
        EXPECT_EQ(int64_t{pl.info->nMoney} + CastleTreasury, 5000 - (row.kept ? 1500 : 0))
            << "only a paid level's bare price left the player and the treasury";

        for (int save = 0; save < 2; ++save) {
            std::vector<uint8_t> bytes = record;
            auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
            r->game.skills.level[3] = 1;
            r->info.money = own.money;
            EXPECT_EQ(SaveBytes(pl, bytes), 1) << "save " << save;
            EXPECT_EQ(pl.info->RecordState.skillLevels[3], row.kept);
            EXPECT_EQ(pl.info->nMoney, own.money);
        }
        Leave(pl);
    }
}

// A level paid for at the trainer is the player's to cast at once, as his client casts it, before
// the save that carries it; a refused fee raises nothing, and a save takes the paid levels over.
TEST_F(NpcServicesTest, ALevelPaidForCountsForTheCastsBeforeTheSave) {
    struct Case {
        const char* what;
        bool talk;
        std::vector<int32_t> payments;
        int castable; // row 3's level the casts may use
    };
    const Case cases[] = {
        {"nothing paid", true, {}, 0},
        {"one level paid", true, {1500}, 1},
        {"two levels paid", true, {1500, 2200}, 2},
        {"paid without the trainer", false, {1500}, 0},
        {"another skill's price", true, {2000}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "acct" + std::to_string(++n), name = "Hero" + std::to_string(n);
        smUNIT* trainer = Npc(40, 0, [](sNPC_SERVICES& s) { s.skillTraining = 1; });
        Player pl = EnterWith(id, name, 20, {2, 1}, 5000);
        ASSERT_NE(pl.info, nullptr);
        uint32_t code = 0;
        for (const SkillRecord& tpl : SkillTemplateTable)
            if (!code && GetSkillRow(pl.info->CharInfo.classCode, tpl.dwCode) == 3) code = tpl.dwCode;
        ASSERT_NE(code, 0u);
        if (c.talk) Talk(pl, trainer);
        for (int32_t amount : c.payments)
            EXPECT_TRUE(SendLayout(pl, MakeServicePayment(amount, SERVICE_SKILL_FEE)));
        EXPECT_EQ(GetHeldSkillLevel(pl.info, code), c.castable);
        EXPECT_EQ(SaveSkill(pl, 3, c.castable), 1);
        EXPECT_EQ(GetHeldSkillLevel(pl.info, code), c.castable) << "the save carries the paid levels";
        Leave(pl);
    }
}

// A payment that would make gold is refused: below zero, or beyond what the player may carry.
TEST_F(NpcServicesTest, APaymentNeverMakesGold) {
    smUNIT* trainer = Npc(40, 0, [](sNPC_SERVICES& s) { s.skillTraining = 1; });
    Player pl = EnterWith("acct", "Hero", 20, {}, 1000);
    ASSERT_NE(pl.info, nullptr);
    Talk(pl, trainer);
    const int32_t before = pl.info->nMoney;
    for (int32_t amount : {-500, 1001})
        EXPECT_EQ(TakeServicePayment(pl.info, MakeServicePayment(amount, SERVICE_SKILL_FEE)),
                  PAYMENT_BAD_AMOUNT);
    EXPECT_EQ(TakeServicePayment(pl.info, MakeServicePayment(10, 7)), PAYMENT_BAD_KIND);
    EXPECT_EQ(pl.info->nMoney, before);
    EXPECT_EQ(GetPaidSkillRaises(pl.info), 0);
    EXPECT_EQ(TakeServicePayment(pl.info, MakeServicePayment(1000, SERVICE_SKILL_FEE)), PAYMENT_TAKEN);
    EXPECT_EQ(pl.info->nMoney, before - 1000);
}

// A paid warp's amount holds the castle's tax: the tax part goes to the castle's treasury, so no
// gold leaves the player and the treasury together but the fee itself.
TEST_F(NpcServicesTest, AWarpFeesTaxReachesTheCastle) {
    struct Case {
        const char* what;
        int tax;
        int32_t amount;
        int32_t paid, treasury;
        bool diskFull = false;
    } const cases[] = {
        {"500 gold and its tenth", 10, 550, 550, 50},
        {"no tax", 0, 500, 500, 0},
        {"the largest fee and its tax", 10, 4400, 4400, 400},
        {"an amount that is no taxed price is taken whole", 10, 10, 10, 0},
        {"a tax the castle file cannot keep: nothing is taken", 10, 550, 0, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedValue tax(CastleSiege.currentTax, c.tax);
        ScopedValue<int64_t> treasury(CastleTreasury, 0);
        ScopedValue<int32_t> lastMove(CastleLastMove);
        ++n;
        Player pl = EnterWith("warp" + std::to_string(n), "Walker" + std::to_string(n), 60, {}, 10000);
        ASSERT_NE(pl.info, nullptr);
        const int32_t before = pl.info->nMoney;
        {
            testing_support::OnExit noHook([] { file_replace::SetBeforeRenameHook(nullptr); });
            if (c.diskFull) file_replace::SetBeforeRenameHook([](const char*) { return false; });
            EXPECT_TRUE(SendLayout(pl, MakeServicePayment(c.amount, SERVICE_WARP_FEE)));
        }
        EXPECT_EQ(before - pl.info->nMoney, c.paid);
        EXPECT_EQ(CastleTreasury, c.treasury);
        Leave(pl);
    }
}

// The warehouse the answers carry, its parts put together as the client puts them.
Holding SentWareHouse(const std::vector<Message>& answers) {
    std::string image;
    for (const Message& m : answers) {
        if (CodeOf(m) != MSG_WAREHOUSE_DATA) continue;
        sWAREHOUSE_PART part = {};
        std::memcpy(&part, m.data(), std::min(m.size(), sizeof part));
        if (part.index < 0 || part.length < 0 || part.length > WAREHOUSE_PART_CHUNK) return {};
        const size_t at = static_cast<size_t>(part.index) * WAREHOUSE_PART_CHUNK;
        if (image.size() < at + static_cast<size_t>(part.length)) image.resize(at + part.length);
        std::memcpy(image.data() + at, part.data, static_cast<size_t>(part.length));
    }
    return HoldingOfWareHouse(image);
}

// A character who enters and talks to the warehouse keeper before his client's first save finds
// his warehouse as its file holds it.
TEST_F(NpcServicesTest, TheWarehouseKeeperOpensTheStoredWarehouseBeforeTheFirstSave) {
    smUNIT* keeper = Npc(40, 0, [](sNPC_SERVICES& s) { s.itemStorage = 1; });
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22);
    const WareHousePlan stored{2500, {ring}};
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", {"Hero", 1000, {axe}, kField}, &stored));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    pl.info->x = 0;
    pl.info->y = kGround * 256;
    pl.info->z = 0;
    EXPECT_EQ(Talk(pl, keeper), (std::vector<Message>{BytesOf(MakeWarehouseOpen())}));
    const Holding sent = SentWareHouse(OpenWareHouse(pl));
    EXPECT_EQ(sent.gold, 2500);
    EXPECT_EQ(sent.items, (std::vector<Key>{KeyOf(ring)}));
    EXPECT_EQ(pl.info->nMoney, 3500) << "the warehouse's gold counted in as it was sent";
}

// The warehouse keeper's window tells what it does: each note of what the server holds goes to the
// warehouse log once the warehouse was sent; a note of an item the player neither carries nor
// keeps there, or before the warehouse was sent, does not.
TEST_F(NpcServicesTest, TheWarehouseWindowsNotesReachTheLogForWhatTheServerHolds) {
    const sITEMINFO axe = Info(AXE, 11, 12), ring = Info(RING, 21, 22), other = Info(SHIELD, 99, 98);
    const WareHousePlan stored{2500, {ring}};
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", {"Hero", 1000, {axe}, kField}, &stored));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    ASSERT_EQ(Save(pl, {"Hero", 1000, {axe}, kField}), 1);
    auto note = [](uint32_t code, const sITEMINFO& item) {
        return MakeWareHouseItemNote(code, 900, 2600, item, 1, kField);
    };
    struct Case {
        const char* what;
        Message message;
        const char* logged; // nullptr: no line
    };
    const Case beforeOpening[] = {
        {"an item put in before the warehouse was sent", BytesOf(note(MSG_WAREHOUSE_PUT_LOG, axe)), nullptr},
        {"gold before the warehouse was sent", BytesOf(MakeWareHouseGold(100, kField, 1)), nullptr},
    };
    const Case opened[] = {
        {"the window opened", BytesOf(MakeWareHouseState(kField, 1, 1000)), "(WareHouse Open)"},
        {"a carried item put in", BytesOf(note(MSG_WAREHOUSE_PUT_LOG, axe)),
         "(Inven->WareHouse) - ID:( acct ) / Name:( Hero )"},
        {"a kept item taken out", BytesOf(note(MSG_WAREHOUSE_TAKE_NOTICE, ring)), "(WareHouse->Inven)"},
        {"an item never given put in", BytesOf(note(MSG_WAREHOUSE_PUT_LOG, other)), nullptr},
        {"a carried item taken out", BytesOf(note(MSG_WAREHOUSE_TAKE_NOTICE, axe)), nullptr},
        {"gold put in", BytesOf(MakeWareHouseGold(100, kField, 1)), "Money:( 100 )"},
        {"no gold", BytesOf(MakeWareHouseGold(0, kField, 0)), nullptr},
        {"the window closed", BytesOf(MakeWareHouseState(kField, 0, 900)), "(WareHouse Close)"},
    };
    auto run = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        const std::string logBefore = WareHouseLog();
        EXPECT_TRUE(Send(pl, c.message)) << "a well-formed note is taken whatever it says";
        const std::string added = WareHouseLog().substr(logBefore.size());
        if (c.logged)
            EXPECT_NE(added.find(c.logged), std::string::npos) << added;
        else
            EXPECT_EQ(added, "");
    };
    for (const Case& c : beforeOpening)
        run(c);
    ASSERT_FALSE(OpenWareHouse(pl).empty());
    for (const Case& c : opened)
        run(c);
}

// A name with a line break in it does not start a line of its own in the log.
TEST_F(NpcServicesTest, ANotesNameCannotBreakTheLogsLine) {
    sITEMINFO axe = Info(AXE, 11, 12);
    ASSERT_NO_FATAL_FAILURE(MakeCharacter("acct", {"Hero", 1000, {axe}, kField}));
    Player pl = Enter("acct", "Hero");
    ASSERT_NE(pl.info, nullptr);
    ASSERT_EQ(Save(pl, {"Hero", 1000, {axe}, kField}), 1);
    ASSERT_FALSE(OpenWareHouse(pl).empty());
    std::snprintf(axe.name, sizeof axe.name, "Axe\r\nFAKE LINE");
    const std::string before = WareHouseLog();
    EXPECT_TRUE(Send(pl, BytesOf(MakeWareHouseItemNote(MSG_WAREHOUSE_PUT_LOG, 0, 0, axe, 1, kField))));
    const std::string added = WareHouseLog().substr(before.size());
    EXPECT_NE(added.find("Axe??FAKE LINE"), std::string::npos) << added;
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 1);
}

} // namespace
} // namespace holdings_test
