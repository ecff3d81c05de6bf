// The castle siege of a running test server on a driven server clock: the units at their points,
// a siege from its start to its end by time or by the crystal's fall, the score message, the
// owner's daily potions, the settings a client sends, and the treasury and fund requests.
#include "gamedata/clan_code.h"
#include "gamedata/server_settings.h"
#include "net/message_reader.h"
#include "messages/party_messages.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "base/file_replace.h"
#include "server/rules/castle_moves.h"
#include "server/rules/castle_siege.h"
#include "protocol/fund_messages.h"
#include "server/record/record_store.h"
#include "server/rules/npc_shop.h"
#include "server/rules/skill_effects.h"
#include "protocol/combat_relays.h"
#include "protocol/unit_info_messages.h"
#include "protocol/progress_messages.h"
#include "win32.h"
#include "server/world/clock_events.h"
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "support/scripted_client.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world_fixture.h"
#include "support/message_bytes.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace castle_siege_test {
namespace {

using server_test::Client;
using server_test::ServerTest;
using testing_support::ScriptedClient;
using namespace world_test;

constexpr int32_t OWNER = 3100042;
constexpr int32_t ATTACKER = 4200017;
constexpr int UNIT_LIFE = 1000;

class CastleSiegeTest : public ServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        dwServerTick = 1000000;
        area = &AreaTable[CASTLE_SIEGE_FIELD];
        area->stage = TiledGround(34500, -28000, 700);
        area->field = &FieldTable[CASTLE_SIEGE_FIELD];
        FieldTable[CASTLE_SIEGE_FIELD].FieldNumber = CASTLE_SIEGE_FIELD;
        for (int32_t code : {CASTLE_UNIT_GATE, CASTLE_UNIT_CRYSTAL, CASTLE_UNIT_TOWER_FIRE,
                             CASTLE_UNIT_TOWER_LIGHTNING, CASTLE_UNIT_TOWER_ICE, CASTLE_UNIT_TOWER_PLAIN,
                             CASTLE_UNIT_SOLDIERS[0], CASTLE_UNIT_SOLDIERS[1], CASTLE_UNIT_SOLDIERS[2]})
            Row(code);
    }

    smUNITINFO* Row(int32_t code) {
        const int i = nMonsterRows++;
        std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
        std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
        std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "Castle%X", code);
        MonsterRows[i].kind = UNIT_KIND_MONSTER;
        MonsterRows[i].monsterCode = code;
        MonsterRows[i].level = 100;
        MonsterRows[i].life = MonsterRows[i].lifeMax = UNIT_LIFE;
        MonsterInfos[i].group[0] = MonsterInfos[i].group[1] = 1;
        MonsterInfos[i].dropCount = code == CASTLE_UNIT_CRYSTAL ? 4 : 0;
        return &MonsterRows[i];
    }

    std::vector<smUNIT*> Units() const {
        std::vector<smUNIT*> out;
        for (int i = 0; i < area->monsterCount; ++i)
            if (area->monsters[i]) out.push_back(area->monsters[i]);
        return out;
    }
    std::vector<smUNIT*> UnitsOf(int32_t code) const {
        std::vector<smUNIT*> out;
        for (smUNIT* u : Units())
            if (u->smCharInfo.monsterCode == code) out.push_back(u);
        return out;
    }
    void Kill(int32_t code) {
        for (smUNIT* u : UnitsOf(code))
            u->smCharInfo.life = 0;
    }
    void KillTowers() {
        for (int32_t code : {CASTLE_UNIT_TOWER_FIRE, CASTLE_UNIT_TOWER_LIGHTNING, CASTLE_UNIT_TOWER_ICE,
                             CASTLE_UNIT_TOWER_PLAIN})
            Kill(code);
    }
    // Steps until the next periodic scan has run.
    void StepToScan() {
        do
            UpdateCastleSiege();
        while (CastleSiege.stepCounter % 32 != 0);
    }
    // A siege of the owner clan whose gate and towers fell before the scan: the crystal, which
    // then holds the score table.
    smUNIT* CrystalAfterTheWallsFell() {
        CastleSiege.ownerClan = OWNER;
        StartCastleSiege();
        Kill(CASTLE_UNIT_GATE);
        KillTowers();
        StepToScan();
        return UnitsOf(CASTLE_UNIT_CRYSTAL)[0];
    }
    template <class T> static const uint8_t* Bytes(const T& message) {
        return reinterpret_cast<const uint8_t*>(&message);
    }
    static int32_t Int(const uint8_t* at) {
        int32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    // The player of a client in the game, in the castle field at (x, z) world units with a clan.
    rsPLAYINFO* CastlePlayer(Client* c, int serial, int32_t clan, int x = 34500, int z = -28000) {
        rsPLAYINFO* p = EnterAt(c, serial, x, z);
        if (!p) return nullptr;
        p->nField = CASTLE_SIEGE_FIELD;
        p->nClanCode = clan;
        p->nClanCheck = CLAN_CHECK_CONFIRMED;
        // What a paid change of the defences writes its price into.
        GiveRecord(p, 0);
        return p;
    }
    // The messages of a code the client was sent.
    std::vector<std::vector<BYTE>> Sent(const Client& c, uint32_t code) {
        std::vector<std::vector<BYTE>> out;
        for (std::vector<BYTE>& m : Drain(c))
            if (m.size() >= 8 && static_cast<uint32_t>(Int(m.data() + 4)) == code) out.push_back(m);
        return out;
    }

    ScopedWorldData data;
    ScopedValue<int> rows{nMonsterRows, 0};
    ScopedBytes<CastleSiegeState> siege{CastleSiege};
    ScopedBytes<CastleLeague> league{League};
    ScopedBytes<CastleSiegeSettings> siegeSettings{SiegeSettings};
    ScopedValue<int64_t> treasury{CastleTreasury}, fundGold{ServerFundGold};
    ScopedValue<int32_t> fund{ServerFundTotal}, lastMove{CastleLastMove};
    ScopedBytes<decltype(szServerNotice)> notice{szServerNotice};
    ScopedValue<int32_t> noticeCount{nNoticeChangeCount};
    ServerArea* area = nullptr;
};

TEST_F(CastleSiegeTest, TheStartPutsTheCastleUnitsOnTheirPoints) {
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned);
        ResetCastleSiegeState();
        if (owned) {
            CastleSiege.ownerClan = OWNER;
            const int16_t kinds[CASTLE_TOWER_COUNT] = {1, 2, 3, 0, 1, 2};
            std::memcpy(CastleSiege.settings.towers, kinds, sizeof kinds);
            const uint8_t soldiers[3] = {3, 0, 25};
            std::memcpy(CastleSiege.settings.soldiers, soldiers, sizeof soldiers);
        }
        ASSERT_EQ(StartCastleSiege(), 1);
        EXPECT_EQ(CastleSiege.state, SIEGE_RUNNING);
        EXPECT_EQ(CastleSiege.endTime, dwServerTick + SIEGE_LENGTH_MS);
        EXPECT_STREQ(szServerNotice, ServerText(TEXT_SIEGE_BEGUN));

        const auto at = [](const smUNIT* u, const CastlePoint& p) {
            return u->pX == p.x * 256 && u->pY == p.y * 256 && u->pZ == p.z * 256;
        };
        ASSERT_EQ(UnitsOf(CASTLE_UNIT_GATE).size(), 1u);
        EXPECT_TRUE(at(UnitsOf(CASTLE_UNIT_GATE)[0], CastleGatePoint));
        ASSERT_EQ(UnitsOf(CASTLE_UNIT_CRYSTAL).size(), 1u);
        smUNIT* crystal = UnitsOf(CASTLE_UNIT_CRYSTAL)[0];
        EXPECT_TRUE(at(crystal, CastleCrystalPoint));
        // The crystal's drops become its castle counters; every castle unit takes the owner's clan.
        EXPECT_EQ(crystal->castleMark, 2);
        EXPECT_EQ(crystal->castleValue, 4);
        EXPECT_EQ(crystal->castleCounters[3], 4);
        EXPECT_EQ(crystal->monsterInfo.dropCount, 0);
        for (smUNIT* u : Units())
            EXPECT_EQ(u->smCharInfo.clanCode, CastleSiege.ownerClan);

        for (int t = 0; t < CASTLE_TOWER_COUNT; ++t) {
            const int kind = GetCastleTowerKind(t);
            if (!owned) {
                EXPECT_GE(kind, 1);
                EXPECT_LE(kind, 3);
            }
            bool found = false;
            for (smUNIT* u : UnitsOf(CastleTowerCode(kind)))
                found = found || at(u, CastleTowerPoints[t]);
            EXPECT_TRUE(found) << "tower " << t;
        }
        if (owned) {
            EXPECT_EQ(UnitsOf(CASTLE_UNIT_TOWER_PLAIN).size(), 1u);
            EXPECT_EQ(UnitsOf(CASTLE_UNIT_TOWER_ICE).size(), 2u);
        }
        const int expected[3] = {owned ? 3 : 20, owned ? 0 : 20, 20};
        for (int k = 0; k < 3; ++k) {
            const std::vector<smUNIT*> soldiers = UnitsOf(CASTLE_UNIT_SOLDIERS[k]);
            ASSERT_EQ(static_cast<int>(soldiers.size()), expected[k]) << "kind " << k;
            EXPECT_EQ(GetCastleSoldierCount(k), expected[k]);
            for (int n = 0; n < expected[k]; ++n)
                EXPECT_TRUE(at(soldiers[n], CastleSoldierPoint(k, n))) << "kind " << k << " soldier " << n;
        }
        // A new start releases what the field held before.
        EXPECT_EQ(area->liveMonsters, static_cast<int>(Units().size()));
    }
}

TEST_F(CastleSiegeTest, TheSoldierPoints) {
    struct Case {
        int kind, n;
        CastlePoint p;
    };
    const Case cases[] = {
        {0, 0, {33251, 688, -27968}},  {0, 4, {33605, 688, -27968}},
        {0, 5, {35497, 688, -27968}},  {0, 10, {33251, 688, -28052}},
        {0, 19, {35851, 688, -28052}}, {1, 7, {35336, 706, -29534}},
        {2, 12, {34075, 754, -30967}}, {2, 20, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CastlePoint p = CastleSoldierPoint(c.kind, c.n);
        EXPECT_EQ(p.x, c.p.x) << c.kind << "/" << c.n;
        EXPECT_EQ(p.y, c.p.y) << c.kind << "/" << c.n;
        EXPECT_EQ(p.z, c.p.z) << c.kind << "/" << c.n;
    }
}

TEST_F(CastleSiegeTest, EachTowerKindStandsAsItsOwnUnit) {
    const struct {
        int kind;
        int32_t code;
    } cases[] = {{1, 0x5022}, {2, 0x5021}, {3, 0x5020}, {0, 0x5023}, {4, 0x5023}, {-1, 0x5023}};
    for (const auto& c : cases)
        EXPECT_EQ(CastleTowerCode(c.kind), c.code) << c.kind;
}

TEST_F(CastleSiegeTest, ASiegeWhoseGateNeverFallsEndsByTimeAndTheOwnerKeepsTheCastle) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 11, ATTACKER);
    ASSERT_NE(p, nullptr);
    CastleSiege.ownerClan = OWNER;
    StartCastleSiege();
    smUNIT* crystal = UnitsOf(CASTLE_UNIT_CRYSTAL)[0];
    crystal->smCharInfo.life = 10; // towers stand: the crystal is healed
    for (smUNIT* u : Units()) {
        u->lastActivityTime = 0;
        u->activityValue = 0;
    }
    StepToScan();
    EXPECT_EQ(crystal->smCharInfo.life, UNIT_LIFE);
    // The scan keeps every living unit of the field awake.
    for (smUNIT* u : Units()) {
        EXPECT_EQ(u->lastActivityTime, dwServerTick) << u->smCharInfo.szName;
        EXPECT_EQ(u->activityValue, 256) << u->smCharInfo.szName;
    }
    EXPECT_EQ(CastleSiege.gateDown, 0);
    EXPECT_EQ(CastleSiege.towerCounts[0] + CastleSiege.towerCounts[1] + CastleSiege.towerCounts[2] +
                  CastleSiege.towerCounts[3],
              CASTLE_TOWER_COUNT);
    // The owner's stored settings name no tower kind: plain towers, which carry the state's table
    // while the gate stands.
    const std::vector<smUNIT*> towers = UnitsOf(CASTLE_UNIT_TOWER_PLAIN);
    ASSERT_EQ(towers.size(), static_cast<size_t>(CASTLE_TOWER_COUNT));
    EXPECT_EQ(towers[0]->siegeScores, SiegeScoreTable(SIEGE_TABLE_OWN));
    dwServerTick += SIEGE_LENGTH_MS / 2;
    StepToScan();
    EXPECT_EQ(CastleSiege.elapsedSeconds, static_cast<int16_t>(SIEGE_LENGTH_MS / 2 / 1000));
    EXPECT_EQ(CastleSiege.totalSeconds, static_cast<int16_t>(SIEGE_LENGTH_MS / 1000));
    dwServerTick += SIEGE_LENGTH_MS / 2;
    StepToScan();
    EXPECT_EQ(CastleSiege.state, SIEGE_FINISHED);
    for (smUNIT* u : Units())
        EXPECT_EQ(u->smCharInfo.life, u == crystal ? UNIT_LIFE : 0) << u->smCharInfo.szName;
    EXPECT_EQ(CastleSiege.ownerClan, OWNER);
    EXPECT_EQ(Int(Bytes(CastleSiege.scoreMessage) + 4), 0);
    EXPECT_TRUE(Sent(c, MSG_CASTLE_SETTINGS).empty());
    // Five seconds on the field is cleared.
    dwServerTick += SIEGE_FINISHED_MS;
    EXPECT_EQ(UpdateCastleSiege(), 1);
    EXPECT_EQ(CastleSiege.state, SIEGE_IDLE);
    EXPECT_TRUE(Units().empty());
    EXPECT_EQ(area->liveMonsters, 0);
    EXPECT_STREQ(szServerNotice, ServerText(TEXT_SIEGE_OVER));
    EXPECT_EQ(UpdateCastleSiege(), 0);
}

TEST_F(CastleSiegeTest, TheCrystalFallsWithAnEmptyTableAndTheOwnerStays) {
    CastleSiege.ownerClan = OWNER;
    StartCastleSiege();
    Kill(CASTLE_UNIT_GATE);
    KillTowers();
    StepToScan();
    EXPECT_EQ(CastleSiege.gateDown, 1);
    smUNIT* crystal = UnitsOf(CASTLE_UNIT_CRYSTAL)[0];
    // With no tower left the crystal took the state's table.
    EXPECT_NE(crystal->siegeScores, nullptr);
    EXPECT_EQ(CastleSiege.scoreTable, SIEGE_TABLE_NONE);
    EXPECT_EQ(Int(Bytes(CastleSiege.scoreMessage) + 4), static_cast<int32_t>(MSG_CASTLE_SETTINGS));
    EXPECT_EQ(Int(Bytes(CastleSiege.scoreMessage) + 56), 0);
    crystal->smCharInfo.life = 0;
    StepToScan();
    EXPECT_EQ(CastleSiege.state, SIEGE_FINISHED);
    EXPECT_EQ(CastleSiege.ownerClan, OWNER);
}

// The scan counts the living crystal beside the soldiers; the end and the clearing release every
// fixed entry of the castle area in use, each with its unit.
TEST_F(CastleSiegeTest, TheScanCountsTheCrystalAndTheEndAndTheClearReleaseTheFixedEntries) {
    CastleSiege.ownerClan = OWNER;
    StartCastleSiege();
    StepToScan();
    EXPECT_EQ(CastleSiege.soldierCounts[CRYSTAL_COUNT_AT], 1);
    // An NPC standing on a fixed entry of the castle area.
    auto standOnEntry = [&](int entry) {
        smUNIT* npc = FindFreeServerUnit();
        npc->Init();
        npc->inUse = 1;
        npc->serverId = NewObjectSerial();
        npc->smCharInfo.kind = UNIT_KIND_NPC;
        area->npcRecords[entry].head = {UNIT_INFO_SIZE, MSG_UNIT_INFO};
        area->npcRecords[entry].id = static_cast<int32_t>(npc->serverId);
        return npc;
    };
    struct Case {
        const char* what;
        int (*release)();
    };
    const Case cases[] = {
        {"the end", [] { return EndCastleSiege(1); }},
        {"the clearing", [] { return ClearCastleSiege(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* first = standOnEntry(0);
        smUNIT* last = standOnEntry(AREA_NPC_RECORDS - 1);
        EXPECT_EQ(c.release(), 1);
        for (const TransUnitInfo& entry : area->npcRecords)
            EXPECT_EQ(entry.head.code, 0u);
        EXPECT_EQ(first->inUse, 0);
        EXPECT_EQ(last->inUse, 0);
    }
}

// A priest's heal reaches no crystal the siege put up, whether a clan owns the castle or none does
// (the crystal then carries no clan); a tower it reaches.
TEST_F(CastleSiegeTest, AHealReachesNoCastleCrystalOwnedOrNot) {
    for (int32_t owner : {OWNER, 0}) {
        SCOPED_TRACE(owner);
        CastleSiege.ownerClan = owner;
        StartCastleSiege();
        ASSERT_EQ(UnitsOf(CASTLE_UNIT_CRYSTAL).size(), 1u);
        smUNIT* tower = nullptr;
        for (smUNIT* u : Units())
            if (u->smCharInfo.monsterCode >= CASTLE_UNIT_TOWER_FIRE &&
                u->smCharInfo.monsterCode <= CASTLE_UNIT_TOWER_PLAIN)
                tower = u;
        ASSERT_NE(tower, nullptr);
        for (const auto& [u, life] :
             {std::pair{UnitsOf(CASTLE_UNIT_CRYSTAL)[0], 100}, std::pair{tower, 600}}) {
            u->smCharInfo.life = 100;
            sRECOVERY heal = MakeRecovery(MSG_RECOVERY_2, 0, 500, static_cast<int32_t>(u->serverId), 12);
            HealUnitOrRelay(&heal);
            EXPECT_EQ(u->smCharInfo.life, life) << u->smCharInfo.monsterCode;
        }
        ClearCastleSiege();
    }
}

TEST_F(CastleSiegeTest, TheCrystalFallsAndTheLeadingClanTakesTheCastle) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 12, ATTACKER);
    ASSERT_NE(p, nullptr);
    smUNIT* crystal = CrystalAfterTheWallsFell();
    auto* table = static_cast<SiegeScoreEntry*>(crystal->siegeScores);
    ASSERT_NE(table, nullptr);
    table[0] = {OWNER, 90000, 9};
    table[1] = {ATTACKER, 500, 5};
    table[2] = {ATTACKER + 1, 700, 7};
    Drain(c);
    StepToScan();
    EXPECT_EQ(Int(Bytes(CastleSiege.scoreMessage) + 56), ATTACKER + 1);
    EXPECT_EQ(Int(Bytes(CastleSiege.scoreMessage) + 60), ATTACKER);
    // Every 32 steps each player of the field is sent the score message once.
    const std::vector<std::vector<BYTE>> sent = Sent(c, MSG_CASTLE_SETTINGS);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), static_cast<size_t>(CASTLE_SCORE_SIZE));
    EXPECT_EQ(Int(sent[0].data() + 12), 2);
    EXPECT_EQ(Int(sent[0].data() + 32), crystal->smCharInfo.serial);
    crystal->smCharInfo.life = 0;
    StepToScan();
    EXPECT_EQ(CastleSiege.state, SIEGE_FINISHED);
    EXPECT_EQ(CastleSiege.ownerClan, NormalizeClanCode(ATTACKER + 1));
}

TEST_F(CastleSiegeTest, ASiegeThatRunsOutAfterTheGateFellKeepsItsLastScores) {
    smUNIT* crystal = CrystalAfterTheWallsFell();
    auto* table = static_cast<SiegeScoreEntry*>(crystal->siegeScores);
    ASSERT_NE(table, nullptr);
    table[0] = {ATTACKER, 500, 5};
    crystal->smCharInfo.life = 10;
    dwServerTick += SIEGE_LENGTH_MS;
    StepToScan();
    EXPECT_EQ(CastleSiege.state, SIEGE_FINISHED);
    EXPECT_EQ(crystal->smCharInfo.life, UNIT_LIFE);
    EXPECT_EQ(CastleSiege.ownerClan, OWNER);
    // The scan that ended the siege still took the damage dealt since the one before.
    EXPECT_EQ(Int(Bytes(CastleSiege.scoreMessage) + 56), ATTACKER);
    EXPECT_EQ(Int(Bytes(CastleSiege.scoreMessage) + 40), 500);
}

TEST_F(CastleSiegeTest, TheScoreMessageRanksTheAttackersAndLeavesTheOwnerOut) {
    CastleSiege.ownerClan = OWNER;
    CastleSiege.scoreTable = SIEGE_TABLE_OWN;
    SiegeScoreEntry* table = SiegeScoreTable(SIEGE_TABLE_OWN);
    std::memset(table, 0, SIEGE_TABLE_BYTES);
    // The owner under another form of its code, a clan with no damage, and twelve attackers.
    table[0] = {OWNER, 100000, 1};
    table[1] = {OWNER + 10000000, 50000, 1};
    table[2] = {777, 0, 3};
    int64_t total = 150000;
    for (int i = 0; i < 12; ++i) {
        table[10 + i] = {1000 + i, 100 * (i + 1), i};
        total += 100 * (i + 1);
    }
    table[30] = {2000, 1200, 99}; // ties with the first 1200: the earlier entry ranks first
    total += 1200;
    ASSERT_EQ(NormalizeClanCode(OWNER + 10000000), NormalizeClanCode(OWNER));
    sCASTLE_SCORES_MESSAGE scores;
    const uint8_t* m = Bytes(scores);
    ASSERT_EQ(BuildSiegeScoreMessage(nullptr, &scores), 1);
    EXPECT_EQ(Int(m), CASTLE_SCORE_SIZE);
    EXPECT_EQ(Int(m + 40), total);
    const int32_t expected[SIEGE_TOP_CLANS] = {1011, 2000, 1010, 1009, 1008, 1007, 1006, 1005, 1004, 1003};
    for (int r = 0; r < SIEGE_TOP_CLANS; ++r) {
        EXPECT_EQ(Int(m + 56 + 4 * r), expected[r]) << r;
        EXPECT_EQ(Int(m + 96 + 4 * r), expected[r] == 2000 ? 1200 : (expected[r] - 1000 + 1) * 100) << r;
    }
    EXPECT_EQ(Int(m + 136 + 4), 99);
    // The table itself is left as it was.
    EXPECT_EQ(table[10].clanCode, 1000);
    CastleSiege.scoreTable = SIEGE_TABLE_NONE;
    EXPECT_EQ(BuildSiegeScoreMessage(nullptr, &scores), 0);
    EXPECT_EQ(Int(m + 4), 0);
}

TEST_F(CastleSiegeTest, OwnerPotionsStockUpToTheLimitAndGoOnlyIntoTheHall) {
    Client inside, outside;
    rsPLAYINFO* out = CastlePlayer(&outside, 21, OWNER, 37100, -30300);
    rsPLAYINFO* in = CastlePlayer(&inside, 22, OWNER, 37100, -30200);
    ASSERT_TRUE(out && in);
    in->nField = 0; // first the member in the hall is in another field
    CastleSiege.ownerClan = OWNER;
    CastleSiege.rewardStock = CASTLE_REWARD_STOCK_MAX;
    CastleSiege.lastRewardedSlot = 0;
    EXPECT_EQ(GiveCastleOwnerRewards(), 0);
    EXPECT_EQ(CastleSiege.rewardStock, CASTLE_REWARD_STOCK_MAX);
    EXPECT_EQ(CastleSiege.nextStockTime, dwServerTick + CASTLE_STOCK_MS);
    // One second on: the member in the hall gets one, and the players near it hear of it.
    in->nField = CASTLE_SIEGE_FIELD;
    dwServerTick += CASTLE_HANDOUT_MS;
    EXPECT_EQ(GiveCastleOwnerRewards(), 1);
    EXPECT_EQ(CastleSiege.rewardStock, CASTLE_REWARD_STOCK_MAX - 1);
    EXPECT_EQ(CastleSiege.lastRewardedSlot, PlayerSlotOf(in));
    EXPECT_EQ(Sent(inside, MSG_NOTICE_TEXT).size(), 1u);
    // Not twice in the same second; none while a siege runs.
    EXPECT_EQ(GiveCastleOwnerRewards(), 0);
    CastleSiege.state = SIEGE_RUNNING;
    dwServerTick += CASTLE_STOCK_MS;
    EXPECT_EQ(GiveCastleOwnerRewards(), 0);
    EXPECT_EQ(CastleSiege.rewardStock, CASTLE_REWARD_STOCK_MAX - 1);
    CastleSiege.state = SIEGE_IDLE;
    EXPECT_EQ(GiveCastleOwnerRewards(), 1);
    EXPECT_EQ(CastleSiege.rewardStock, CASTLE_REWARD_STOCK_MAX - 1); // one more in stock, one given
}

// The hall is an open box: a member standing on one of its edges is outside it, one unit in is
// inside.
TEST_F(CastleSiegeTest, ThePotionsHallIsOpenAtEachOfItsEdges) {
    Client cl;
    rsPLAYINFO* p = CastlePlayer(&cl, 23, OWNER);
    ASSERT_NE(p, nullptr);
    CastleSiege.ownerClan = OWNER;
    struct Case {
        int x, z;
        bool given;
    } cases[] = {
        {37040, -30200, false}, {37041, -30200, true}, {37158, -30200, false}, {37157, -30200, true},
        {37100, -30286, false}, {37100, -30285, true}, {37100, -30102, false}, {37100, -30103, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.z);
        p->x = c.x * 256;
        p->z = c.z * 256;
        CastleSiege.rewardStock = 10;
        CastleSiege.nextStockTime = dwServerTick + CASTLE_STOCK_MS;
        CastleSiege.nextHandoutTime = dwServerTick;
        EXPECT_EQ(GiveCastleOwnerRewards(), c.given ? 1 : 0);
        EXPECT_EQ(CastleSiege.rewardStock, c.given ? 9 : 10);
        Drain(cl);
    }
}

TEST_F(CastleSiegeTest, TheTaxQueryIsAnsweredOnlyWhenTheTaxDiffers) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 31, 0);
    ASSERT_NE(p, nullptr);
    CastleSiege.ownerClan = OWNER;
    CastleSiege.currentTax = 6;
    ScriptedClient client(c.s);
    for (const int32_t asked : {6, 0}) {
        SCOPED_TRACE(asked);
        EXPECT_TRUE(SendHandled(
            client, ScriptedClient::Build(CASTLE_TAX_QUERY_SIZE, MSG_CASTLE_SETTINGS, {0, 0, asked})));
        const std::vector<std::vector<BYTE>> answers = Sent(c, MSG_CASTLE_TAX);
        ASSERT_EQ(answers.size(), asked == 6 ? 0u : 1u);
        if (asked != 6) {
            EXPECT_EQ(Int(answers[0].data() + 8), OWNER);
            EXPECT_EQ(Int(answers[0].data() + 16), 6);
        }
    }
}

// A change is paid from the server's own copy of the sender's gold, at the server's price (each
// element bought, each soldier added); what the message says was spent counts for nothing.
TEST_F(CastleSiegeTest, ASettingsChangeIsPaidFromTheServersCopyOfTheSendersGold) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 42, OWNER);
    ASSERT_NE(p, nullptr);
    CastleSiege.ownerClan = OWNER;
    ScriptedClient client(c.s);
    const auto send = [&](std::vector<int16_t> towers, std::vector<uint8_t> soldiers) {
        const int32_t claimedSpent = 1;
        std::vector<uint8_t> m(SIEGE_SETTINGS_SIZE, 0);
        const int32_t head[4] = {SIEGE_SETTINGS_SIZE, static_cast<int32_t>(MSG_CASTLE_SETTINGS), 0, 1};
        std::memcpy(m.data(), head, sizeof head);
        std::memcpy(m.data() + 28, towers.data(), 2 * towers.size());
        std::memcpy(m.data() + 52, soldiers.data(), soldiers.size());
        std::memcpy(m.data() + 60, &claimedSpent, 4);
        HandleCastleSettings(p, m.data(), SIEGE_SETTINGS_SIZE);
    };
    send({0, 0, 0, 0, 0, 0}, {0, 0, 0});
    struct Case {
        const char* what;
        std::vector<int16_t> towers;
        std::vector<uint8_t> soldiers;
        int32_t money, moneyAfter;
        bool applied;
    } cases[] = {
        {"one gold short", {2, 0, 0, 0, 0, 0}, {0, 2, 0}, 699999, 699999, false},
        {"an element and two soldiers", {2, 0, 0, 0, 0, 0}, {0, 2, 0}, 700000, 0, true},
        {"an element changed is free", {3, 0, 0, 0, 0, 0}, {0, 2, 0}, 5, 5, true},
        {"fewer soldiers", {3, 0, 0, 0, 0, 0}, {0, 1, 0}, 5, 5, true},
        // The menu buys one slot at a time; a message filling two pays for both.
        {"two slots for the price of one", {3, 1, 2, 0, 0, 0}, {0, 1, 0}, 999999, 999999, false},
        {"two slots bought at once", {3, 1, 2, 0, 0, 0}, {0, 1, 0}, 1000000, 0, true},
        {"a soldier of each kind", {3, 1, 2, 0, 0, 0}, {1, 2, 1}, 1000000, 550000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int> towersBefore, soldiersBefore;
        for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
            towersBefore.push_back(GetCastleTowerKind(t));
        for (int s = 0; s < CASTLE_SOLDIER_KIND_COUNT; ++s)
            soldiersBefore.push_back(GetCastleSoldierCount(s));
        p->nMoney = k.money;
        send(k.towers, k.soldiers);
        EXPECT_EQ(p->nMoney, k.moneyAfter);
        for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
            EXPECT_EQ(GetCastleTowerKind(t), k.applied ? k.towers[t] : towersBefore[t]) << t;
        for (int s = 0; s < CASTLE_SOLDIER_KIND_COUNT; ++s)
            EXPECT_EQ(GetCastleSoldierCount(s), k.applied ? k.soldiers[s] : soldiersBefore[s]) << s;
    }
}

TEST_F(CastleSiegeTest, SettingsAreTakenFromTheOwnersOnlyAndHeldToTheMenusBounds) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 41, OWNER);
    ASSERT_NE(p, nullptr);
    const auto settings = [](int32_t tax, std::vector<int16_t> towers, std::vector<uint8_t> soldiers) {
        std::vector<uint8_t> m(SIEGE_SETTINGS_SIZE, 0);
        const int32_t head[4] = {SIEGE_SETTINGS_SIZE, static_cast<int32_t>(MSG_CASTLE_SETTINGS), 0, 1};
        std::memcpy(m.data(), head, sizeof head);
        std::memcpy(m.data() + 24, &tax, 4);
        std::memcpy(m.data() + 28, towers.data(), 2 * towers.size());
        std::memcpy(m.data() + 52, soldiers.data(), soldiers.size());
        const int32_t option = 2, spent = 999999999, last = 0x1234567;
        std::memcpy(m.data() + 56, &option, 4);
        std::memcpy(m.data() + 60, &spent, 4);
        std::memcpy(m.data() + 80, &last, 4);
        m[70] = 0x5A; // a byte the server keeps as it came
        return m;
    };
    // Nobody owns the castle: a player without a clan is no owner.
    p->nClanCode = 0;
    HandleCastleSettings(p, settings(4, {1, 1, 1, 1, 1, 1}, {1, 1, 1}).data(), SIEGE_SETTINGS_SIZE);
    EXPECT_EQ(CastleSiege.pendingTax, 0);
    // Another clan's member is ignored; the owner's hostile values are held to the bounds.
    CastleSiege.ownerClan = OWNER;
    p->nClanCode = ATTACKER;
    HandleCastleSettings(p, settings(4, {1, 1, 1, 1, 1, 1}, {1, 1, 1}).data(), SIEGE_SETTINGS_SIZE);
    EXPECT_EQ(CastleSiege.pendingTax, 0);
    p->nClanCode = OWNER;
    p->nMoney = 100000000; // the changes below are paid
    struct Case {
        int32_t tax;
        std::vector<int16_t> towers;
        std::vector<uint8_t> soldiers;
        int32_t expectTax;
        std::vector<int16_t> expectTowers;
        std::vector<uint8_t> expectSoldiers;
    };
    const Case cases[] = {
        {200, {0, 7, -1, 2, 3, 1}, {255, 20, 21}, 10, {0, 3, 0, 2, 3, 1}, {20, 20, 20}},
        {-5, {3, 3, 3, 3, 3, 3}, {0, 5, 19}, 0, {3, 3, 3, 3, 3, 3}, {0, 5, 19}},
        {7, {2, 1, 2, 1, 2, 1}, {1, 2, 3}, 7, {2, 1, 2, 1, 2, 1}, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tax);
        HandleCastleSettings(p, settings(k.tax, k.towers, k.soldiers).data(), SIEGE_SETTINGS_SIZE);
        EXPECT_EQ(CastleSiege.pendingTax, k.expectTax);
        EXPECT_EQ(CastleSiege.settings.tax, k.expectTax);
        for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
            EXPECT_EQ(GetCastleTowerKind(t), k.expectTowers[t]) << t;
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(GetCastleSoldierCount(s), k.expectSoldiers[s]) << s;
        EXPECT_EQ(CastleSiege.settings.spent, 0);
        EXPECT_EQ(Int(Bytes(CastleSiege.settings) + 80), 0x1234567);
        EXPECT_EQ(Bytes(CastleSiege.settings)[70], 0x5A);
    }
    // The current tax changes only at 23:00.
    EXPECT_EQ(CastleSiege.currentTax, 0);
    TakeOverCastleTax();
    EXPECT_EQ(CastleSiege.currentTax, 7);
    EXPECT_EQ(CastleSiege.ownerValue, 2);
    // An administrator above level 3 may set them too; a short settings message is not taken.
    p->nClanCode = ATTACKER;
    p->nAdminLevel = 4;
    HandleCastleSettings(p, settings(9, {1, 1, 1, 1, 1, 1}, {1, 1, 1}).data(), SIEGE_SETTINGS_SIZE);
    EXPECT_EQ(CastleSiege.pendingTax, 9);
    HandleCastleSettings(p, settings(3, {1, 1, 1, 1, 1, 1}, {1, 1, 1}).data(), SIEGE_SETTINGS_SIZE - 4);
    EXPECT_EQ(CastleSiege.pendingTax, 9);

    // The settings go back with the owner clan and no spent value.
    Drain(c);
    EXPECT_EQ(SendCastleSettingsToPlayer(p, 1), 1);
    const std::vector<std::vector<BYTE>> back = Sent(c, MSG_CASTLE_SETTINGS);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].size(), static_cast<size_t>(SIEGE_SETTINGS_SIZE));
    EXPECT_EQ(Int(back[0].data() + 12), 1);
    EXPECT_EQ(Int(back[0].data() + 24), 9);
    EXPECT_EQ(Int(back[0].data() + 60), 0);
    EXPECT_EQ(Int(back[0].data() + 64), OWNER);
    p->nAdminLevel = 0;
    EXPECT_EQ(SendCastleSettingsToPlayer(p, 1), 0);
}

TEST_F(CastleSiegeTest, TheIntakeTakesTheCastleRows) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 51, OWNER);
    ASSERT_NE(p, nullptr);
    CastleSiege.ownerClan = OWNER;
    ScriptedClient client(c.s);
    std::vector<BYTE> m = ScriptedClient::Build(SIEGE_SETTINGS_SIZE, MSG_CASTLE_SETTINGS, {0, 1, 0, 0, 8});
    EXPECT_TRUE(SendHandled(client, m));
    EXPECT_EQ(CastleSiege.pendingTax, 8);
    EXPECT_FALSE(SendHandled(client, ScriptedClient::Build(20, MSG_CASTLE_SETTINGS, {0, 0, 0})));
    EXPECT_TRUE(SendHandled(client, net_test::BytesOf(MakeTreasuryRequest(0, 0, 1))));
    EXPECT_TRUE(SendHandled(client, ScriptedClient::Build(FUND_CONTRIBUTION_SIZE, MSG_MONEY_BOX, {1, 0})));
    EXPECT_FALSE(SendHandled(client, ScriptedClient::Build(28, MSG_MONEY_BOX, {1, 0})));
}

// Every castle file write fails, as on a full disk, while the object lives.
struct CastleWritesFail {
    CastleWritesFail() {
        file_replace::SetBeforeRenameHook([](const char*) { return false; });
    }
    ~CastleWritesFail() { file_replace::SetBeforeRenameHook(nullptr); }
};

// The treasury's requests as the client sends them: no clan service answers for the clan's right
// to its money, so neither a question nor a withdrawal is answered and no gold moves, whoever asks.
TEST_F(CastleSiegeTest, TreasuryRequestsThroughTheIntakeMoveNoGoldWithoutTheClanService) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 61, OWNER);
    ASSERT_NE(p, nullptr);
    ScriptedClient client(c.s);
    CastleSiege.ownerClan = OWNER;
    struct Case {
        const char* what;
        int32_t clan;
        int admin;
        int32_t asked;
    };
    constexpr int64_t HELD = 5000000;
    constexpr int32_t GOLD = 1000;
    const Case cases[] = {
        {"a member asks what it holds", OWNER, 0, 0},
        {"an administrator of the owner clan asks", OWNER, 4, 0},
        {"another clan asks", ATTACKER, 1, 0},
        {"a negative amount is only a question", OWNER, 1, -5},
        {"a member who is no administrator takes", OWNER, 0, 300000},
        {"an administrator of the owner clan takes", OWNER, 1, 300000},
        {"an administrator of the owner clan takes it all", OWNER, 9, HELD},
        {"an administrator of another clan takes", ATTACKER, 1, 300000},
        {"more than the treasury holds", OWNER, 1, HELD + 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        p->nClanCode = k.clan;
        p->nAdminLevel = k.admin;
        p->nMoney = GOLD;
        GiveRecord(p, GOLD);
        CastleTreasury = HELD;
        ASSERT_EQ(SaveCastleFile(), 1);
        Drain(c);
        EXPECT_TRUE(SendHandled(client, net_test::BytesOf(MakeTreasuryRequest(k.asked, 0, 1))));
        EXPECT_EQ(p->nMoney, GOLD);
        EXPECT_EQ(CastleTreasury, HELD);
        EXPECT_TRUE(Sent(c, MSG_SIEGE_REQUEST).empty());
        CastleTreasury = 0;
        ASSERT_EQ(LoadCastleFile(), 1);
        EXPECT_EQ(CastleTreasury, HELD) << "the castle file holds the treasury unchanged";
    }
}

// Contributions to the server fund as the donation box sends them: the gold leaves the player and
// is kept whole in the fund's gold; no fund service counts the units, so the total stays and no
// echo comes, while the giver of a whole unit is thanked; a player who cannot cover it gives nothing.
TEST_F(CastleSiegeTest, FundContributionsThroughTheIntakeKeepTheGold) {
    Client c;
    // The server follows the items, so it knows whether the fund items are held.
    ScopedValue<int32_t> tracking{ServerSettings.itemTracking, 1};
    rsPLAYINFO* p = CastlePlayer(&c, 62, ATTACKER);
    ASSERT_NE(p, nullptr);
    ScriptedClient client(c.s);
    struct Case {
        const char* what;
        int32_t mode;
        int32_t amount;
        int32_t gold;
        bool hasItem;
        int32_t taken;
        bool itemTaken;
        bool thanked;
    };
    const Case cases[] = {
        {"a question of what the fund holds", FUND_MODE_GOLD, 0, 1000000, false, 0, false, false},
        {"gold the player holds", FUND_MODE_GOLD, 250000, 1000000, false, 250000, false, true},
        {"less gold than a unit", FUND_MODE_GOLD, 99999, 1000000, false, 99999, false, false},
        {"more gold than the player holds", FUND_MODE_GOLD, 2000000, 1000000, false, 0, false, false},
        {"a negative amount is only a question", FUND_MODE_GOLD, -500000, 1000000, false, 0, false, false},
        {"fund items the player lacks", FUND_MODE_ITEMS, 100000, 1000000, false, 0, false, false},
        {"fund items the player holds", FUND_MODE_ITEMS, 300000, 1000000, true, 0, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        p->nMoney = k.gold;
        GiveRecord(p, k.gold);
        p->ItemTrack[3] = {k.hasItem ? static_cast<int32_t>(0x08040100) : 0, 77, 88};
        p->StoreState.bWareHouseChecked = 1; // the server knows what he carries
        ServerFundTotal = 12;
        ServerFundGold = 1200000;
        Drain(c);
        EXPECT_TRUE(SendHandled(client, net_test::BytesOf(MakeFundContribution(k.mode, k.amount))));
        EXPECT_EQ(p->nMoney, k.gold - k.taken);
        EXPECT_EQ(ServerFundGold, 1200000 + k.taken);
        EXPECT_EQ(ServerFundTotal, 12);
        EXPECT_EQ(p->ItemTrack[3].code == 0, k.itemTaken || !k.hasItem);
        int echoes = 0, thanks = 0;
        for (const std::vector<BYTE>& m : Drain(c)) {
            const uint32_t code = m.size() >= 8 ? static_cast<uint32_t>(Int(m.data() + 4)) : 0;
            echoes += code == MSG_MONEY_BOX;
            thanks += code == MSG_MESSAGE_TEXT;
        }
        EXPECT_EQ(echoes, 0);
        EXPECT_EQ(thanks, k.thanked ? 1 : 0);
    }
}

// The castle file brings back the treasury, the fund, the owner and the stored settings; a damaged
// one changes nothing.
TEST_F(CastleSiegeTest, TheCastleFileKeepsTheCastleAcrossARestart) {
    CastleTreasury = 123456789012;
    ServerFundTotal = 7;
    ServerFundGold = 700001;
    CastleSiege.ownerClan = OWNER;
    CastleSiege.currentTax = 4;
    CastleSiege.pendingTax = 6;
    CastleSiege.settings.towers[2] = 3;
    CastleSiege.settings.soldiers[1] = 17;
    ASSERT_EQ(SaveCastleFile(), 1);
    ResetCastleSiegeState();
    CastleTreasury = ServerFundTotal = 0;
    ServerFundGold = 0;
    ASSERT_EQ(LoadCastleFile(), 1);
    EXPECT_EQ(CastleTreasury, 123456789012);
    EXPECT_EQ(ServerFundTotal, 7);
    EXPECT_EQ(ServerFundGold, 700001);
    EXPECT_EQ(CastleSiege.ownerClan, OWNER);
    EXPECT_EQ(CastleSiege.currentTax, 4);
    EXPECT_EQ(CastleSiege.pendingTax, 6);
    EXPECT_EQ(GetCastleTowerKind(2), 3);
    EXPECT_EQ(GetCastleSoldierCount(1), 17);

    for (const std::string& damaged : {std::string("CSTL"), std::string(200, 'x')}) {
        FILE* f = win_fopen(CASTLE_FILE, "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(damaged.data(), 1, damaged.size(), f);
        std::fclose(f);
        CastleTreasury = 5;
        EXPECT_EQ(LoadCastleFile(), 0);
        EXPECT_EQ(CastleTreasury, 5);
    }
}

// A settings change the castle file cannot take (a full disk) is refused whole: no gold leaves
// the sender for defences a restart would forget.
TEST_F(CastleSiegeTest, ASettingsChangeTheCastleFileCannotTakeIsRefusedWhole) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 43, OWNER);
    ASSERT_NE(p, nullptr);
    ScriptedClient client(c.s);
    CastleSiege.ownerClan = OWNER;
    struct Case {
        const char* what;
        int32_t tax;
        int16_t tower;
        bool fails;
        int32_t paid;
    } cases[] = {
        {"an element bought on a full disk", 3, 2, true, 0},
        {"only the tax on a full disk", 7, 0, true, 0},
        {"an element bought", 3, 2, false, SIEGE_TOWER_PRICE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CastleSiege.settings = {};
        CastleSiege.pendingTax = 1;
        ASSERT_EQ(SaveCastleFile(), 1);
        p->nMoney = 2 * SIEGE_TOWER_PRICE;
        sCASTLE_SETTINGS_MESSAGE m{};
        m.head = {SIEGE_SETTINGS_SIZE, MSG_CASTLE_SETTINGS};
        m.kind = CASTLE_SETTINGS_MENU;
        m.tax = k.tax;
        m.towers[0] = k.tower;
        {
            std::unique_ptr<CastleWritesFail> fail(k.fails ? new CastleWritesFail : nullptr);
            EXPECT_TRUE(SendHandled(client, net_test::BytesOf(m)));
        }
        EXPECT_EQ(p->nMoney, 2 * SIEGE_TOWER_PRICE - k.paid);
        EXPECT_EQ(CastleSiege.pendingTax, k.fails ? 1 : k.tax);
        EXPECT_EQ(GetCastleTowerKind(0), k.fails ? 0 : k.tower);
        // The operator sees why: the failed write is in the error log.
        if (k.fails) EXPECT_NE(game.dir().read("error.log").find("castle: "), std::string::npos);
        // What the castle holds in memory is what a restart reads.
        ResetCastleSiegeState();
        ASSERT_EQ(LoadCastleFile(), 1);
        EXPECT_EQ(CastleSiege.pendingTax, k.fails ? 1 : k.tax);
        EXPECT_EQ(GetCastleTowerKind(0), k.fails ? 0 : k.tower);
    }
}

// A server stopped after the castle file took a paid change and before the buyer's record took its
// price: the restart keeps neither, so the defences are never had for nothing.
TEST_F(CastleSiegeTest, AChangeWhosePriceNeverReachedTheRecordIsGoneAfterARestart) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 44, OWNER);
    ASSERT_NE(p, nullptr);
    ScriptedClient client(c.s);
    CastleSiege.ownerClan = OWNER;
    CastleSiege.settings = {};
    ASSERT_EQ(SaveCastleFile(), 1);
    p->nMoney = SIEGE_TOWER_PRICE;
    GiveRecord(p, SIEGE_TOWER_PRICE);
    sCASTLE_SETTINGS_MESSAGE m{};
    m.head = {SIEGE_SETTINGS_SIZE, MSG_CASTLE_SETTINGS};
    m.kind = CASTLE_SETTINGS_MENU;
    m.towers[0] = 2;
    testing_support::OnExit runs{[] {
        castle_moves::SetCrashPoint(castle_moves::CASTLE_MOVE_RUNS);
        castle_moves::ResetMovesStopped();
    }};
    castle_moves::SetCrashPoint(castle_moves::CRASH_AFTER_CASTLE);
    EXPECT_TRUE(SendHandled(client, net_test::BytesOf(m)));
    castle_moves::SetCrashPoint(castle_moves::CASTLE_MOVE_RUNS);

    ResetCastleSiegeState();
    ASSERT_EQ(LoadCastleFile(), 1);
    EXPECT_EQ(GetCastleTowerKind(0), 0);
    int32_t gold = 0;
    ASSERT_EQ(rsGetRecordGold(p, &gold), 1);
    EXPECT_EQ(gold, SIEGE_TOWER_PRICE);
}

// The towers and soldiers a siege used up stay gone after a restart, whoever holds the castle
// when it is cleared.
TEST_F(CastleSiegeTest, TheDefencesASiegeUsedUpStayGoneAfterARestart) {
    struct Case {
        const char* what;
        bool crystalFalls;
        int32_t ownerAfter;
    } cases[] = {
        {"the time runs out", false, OWNER},
        {"the crystal falls to an attacker", true, NormalizeClanCode(ATTACKER)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ResetCastleSiegeState();
        CastleSiege.ownerClan = OWNER;
        const int16_t kinds[CASTLE_TOWER_COUNT] = {1, 2, 3, 1, 2, 3};
        std::memcpy(CastleSiege.settings.towers, kinds, sizeof kinds);
        const uint8_t soldiers[3] = {20, 20, 20};
        std::memcpy(CastleSiege.settings.soldiers, soldiers, sizeof soldiers);
        ASSERT_EQ(SaveCastleFile(), 1);
        ASSERT_EQ(StartCastleSiege(), 1);
        Kill(CASTLE_UNIT_GATE);
        KillTowers();
        StepToScan();
        smUNIT* crystal = UnitsOf(CASTLE_UNIT_CRYSTAL)[0];
        auto* table = static_cast<SiegeScoreEntry*>(crystal->siegeScores);
        ASSERT_NE(table, nullptr);
        table[0] = {ATTACKER, 500, 5};
        StepToScan();
        if (k.crystalFalls)
            crystal->smCharInfo.life = 0;
        else
            dwServerTick += SIEGE_LENGTH_MS;
        StepToScan();
        ASSERT_EQ(CastleSiege.state, SIEGE_FINISHED);
        dwServerTick += SIEGE_FINISHED_MS;
        UpdateCastleSiege();
        ASSERT_EQ(CastleSiege.state, SIEGE_IDLE);

        ResetCastleSiegeState();
        ASSERT_EQ(LoadCastleFile(), 1);
        EXPECT_EQ(CastleSiege.ownerClan, k.ownerAfter);
        for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
            EXPECT_EQ(GetCastleTowerKind(t), 0) << t;
        for (int s = 0; s < CASTLE_SOLDIER_KIND_COUNT; ++s)
            EXPECT_EQ(GetCastleSoldierCount(s), 0) << s;
    }
}

TEST_F(CastleSiegeTest, TheOwnerNoticeGoesToOwnersOnceAMinute) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 71, ATTACKER);
    ASSERT_NE(p, nullptr);
    CastleSiege.ownerClan = OWNER;
    CastleSiege.ownerValue = 3;
    EXPECT_EQ(SendCastleOwnerNotice(p), 0);
    p->nClanCode = OWNER;
    EXPECT_EQ(SendCastleOwnerNotice(p), 1);
    EXPECT_EQ(SendCastleOwnerNotice(p), 1);
    dwServerTick += CASTLE_OWNER_NOTICE_MS;
    EXPECT_EQ(SendCastleOwnerNotice(p), 1);
    const std::vector<std::vector<BYTE>> sent = Sent(c, MSG_CASTLE_OWNER_NOTICE);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Int(sent[0].data() + 8), OWNER);
    EXPECT_EQ(Int(sent[0].data() + 12), 3);
    EXPECT_EQ(Int(sent[0].data() + 20), CASTLE_OWNER_NOTICE_CHECK);
}

// The players' step sends the notice: each member in the game gets it when his slot's stream
// comes up, and once a minute at most.
TEST_F(CastleSiegeTest, ThePlayersStepSendsTheOwnerNotice) {
    Client c;
    rsPLAYINFO* p = CastlePlayer(&c, 72, OWNER);
    ASSERT_NE(p, nullptr);
    CastleSiege.ownerClan = OWNER;
    CastleSiege.ownerValue = 1;
    ScopedValue<int> world{bWorldRuns, 1};
    ScopedValue<uint32_t> steps{PlayersStepCount};
    Drain(c);
    const auto stepAll = [&] {
        for (uint32_t n = 0; n < PLAYER_BLOCK_SIZE; ++n) {
            p->dwLastRecv = dwServerTick;
            PlayersStepCount = n;
            EnterServerUpdate();
            ServerPlayersStep();
            LeaveServerUpdate();
        }
    };
    stepAll();
    stepAll();
    EXPECT_EQ(Sent(c, MSG_CASTLE_OWNER_NOTICE).size(), 1u);
    dwServerTick += CASTLE_OWNER_NOTICE_MS;
    stepAll();
    EXPECT_EQ(Sent(c, MSG_CASTLE_OWNER_NOTICE).size(), 1u);
}

SYSTEMTIME SiegeDayNow;
void SiegeDayLocalTime(SYSTEMTIME* now) {
    *now = SiegeDayNow;
}

// The calendar starts the siege on its day and hour; the castle field's own steps run it to its end
// by time and clear the field.
TEST_F(CastleSiegeTest, TheCalendarStartsASiegeThatTheAreaStepsRunToItsEnd) {
    ScopedValue<void (*)(SYSTEMTIME*)> clock{ClockEventsLocalTime, SiegeDayLocalTime};
    ScopedBytes<ClockEventState> calendar{ClockEvents};
    ScopedValue<int> hourly{bHourlyEvent}, eventSwitch{bServerEventSwitch}, weakenC{bWeakenC};
    // The day is already seen: no day change draws a boss minute or resets counters.
    std::memset(&ClockEvents, 0, sizeof ClockEvents);
    ClockEvents.lastDay = 19;
    SiegeSettings = {1, 6, 20};
    CastleSiege.ownerClan = OWNER;
    SiegeDayNow = {};
    SiegeDayNow.wYear = 2026;
    SiegeDayNow.wMonth = 12;
    SiegeDayNow.wDay = 19;
    SiegeDayNow.wDayOfWeek = 6;
    SiegeDayNow.wHour = 19;
    SiegeDayNow.wMinute = 59;
    RunClockEvents();
    EXPECT_EQ(CastleSiege.state, SIEGE_IDLE);
    EXPECT_EQ(AreaMain(area), 1);
    EXPECT_TRUE(Units().empty());
    SiegeDayNow.wHour = 20;
    SiegeDayNow.wMinute = 0;
    RunClockEvents();
    ASSERT_EQ(CastleSiege.state, SIEGE_RUNNING);
    EXPECT_EQ(UnitsOf(CASTLE_UNIT_GATE).size(), 1u);
    EXPECT_EQ(UnitsOf(CASTLE_UNIT_CRYSTAL).size(), 1u);
    // Two hours of steps, a minute apart; then the five seconds of the finished state.
    int steps = 0;
    while (CastleSiege.state == SIEGE_RUNNING && steps < 32 * 200) {
        if (++steps % 32 == 0) dwServerTick += 60000;
        AreaMain(area);
    }
    EXPECT_EQ(CastleSiege.state, SIEGE_FINISHED);
    EXPECT_GE(steps, 32 * 120);
    EXPECT_EQ(CastleSiege.ownerClan, OWNER);
    dwServerTick += SIEGE_FINISHED_MS;
    AreaMain(area);
    EXPECT_EQ(CastleSiege.state, SIEGE_IDLE);
    EXPECT_TRUE(Units().empty());
    EXPECT_STREQ(szServerNotice, ServerText(TEXT_SIEGE_OVER));
}

TEST_F(CastleSiegeTest, ALeagueRunsSiegesUntilItsEnd) {
    SiegeSettings.siegeSwitch = 2;
    StartCastleSiege();
    EXPECT_EQ(League.flag, 1);
    EXPECT_EQ(SiegeSettings.siegeSwitch, 1);
    EXPECT_EQ(CastleSiege.endTime, League.end);
    // The first siege ends at once (its crystal falls); the next starts three minutes after the
    // field is cleared.
    Kill(CASTLE_UNIT_CRYSTAL);
    StepToScan();
    EXPECT_EQ(CastleSiege.state, SIEGE_FINISHED);
    dwServerTick += SIEGE_FINISHED_MS;
    UpdateCastleSiege();
    EXPECT_EQ(CastleSiege.state, SIEGE_IDLE);
    EXPECT_STREQ(szServerNotice, ServerText(TEXT_LEAGUE_NEXT));
    dwServerTick += LEAGUE_PAUSE_MS - 1;
    UpdateCastleSiege();
    EXPECT_EQ(CastleSiege.state, SIEGE_IDLE);
    dwServerTick += 1;
    UpdateCastleSiege();
    EXPECT_EQ(CastleSiege.state, SIEGE_RUNNING);
    // Past the league's end the siege ends by time and the league is over.
    dwServerTick = League.end;
    StepToScan();
    EXPECT_EQ(League.flag, 0);
    EXPECT_EQ(CastleSiege.state, SIEGE_FINISHED);
}

} // namespace
} // namespace castle_siege_test
