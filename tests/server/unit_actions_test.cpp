// The server's monsters in its world step, on a running test server with real clients over
// loopback, seeded rand and a driven clock: which player a monster takes, its walk and blows, the
// players it leaves alone or lets go, a kill paid once, and the drop picked up once.
#include "engine/engine_math.h"
#include "protocol/unit_streams.h"
#include "protocol/world_messages.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/message_codes.h"
#include "messages/record_messages.h"
#include "messages/unit_world_messages.h"
#include "server/core/linked_server.h"
#include "server/players/party.h"
#include "server/players/player_reports.h"
#include "world/experience.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/monster_drops.h"
#include "server/server_fixture.h"
#include "server/world/server_world.h"
#include "server/world/server_controllers.h"
#include "units/unit.h"
#include "units/unit_messages.h"
#include "world/field_record.h"
#include "world_fixture.h"
#include "support/message_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace unit_actions_test {

using server_test::Client;
using server_test::ServerTest;
using testing_support::ScriptedClient;
using namespace world_test;

constexpr int kField = 12;
constexpr int kOtherField = 13;
constexpr int kGround = 10; // map units
constexpr int kExperience = 123;

enum : int { STAND = 1, WALK, ATTACK, DIE, HIT, SKILL, MOTION_COUNT };

class UnitActionsTest : public ServerTest {
  protected:
    void SetUp() override {
        ClearPlayerDeaths();
        ASSERT_NO_FATAL_FAILURE(Start());
        InitSinCosTables();
        for (int f : {kField, kOtherField}) {
            AreaTable[f].stage = TiledGround(0, 0, kGround, 1000, 1000, 0, 128);
            AreaTable[f].field = &FieldTable[f];
            FieldTable[f].FieldNumber = f;
        }
        area = &AreaTable[kField];
        def.motionCount = MOTION_COUNT;
        const int states[MOTION_COUNT] = {0,
                                          MOTION_STATE_STAND,
                                          MOTION_STATE_WALK,
                                          MOTION_STATE_ATTACK,
                                          MOTION_STATE_DIE,
                                          MOTION_STATE_HIT,
                                          MOTION_STATE_SKILL};
        for (int i = 1; i < MOTION_COUNT; ++i) {
            def.motions[i].stateCode = states[i];
            def.motions[i].startFrame = i * 100;
            // The attacks last twenty steps, the rest five.
            def.motions[i].endFrame = i * 100 + (i == ATTACK || i == SKILL ? 40 : 10);
            def.motions[i].repeat = i == WALK;
        }
    }

    void TearDown() override {
        for (smUNIT* u : made) {
            u->primaryDef = nullptr;
            u->bodyModel = nullptr;
            u->motion = nullptr;
        }
        ClearPlayerDeaths(); // the deaths the test reported
        ServerTest::TearDown();
    }

    // A monster of the server's controller standing at (x, z) map units, its table holding gold only.
    smUNIT* Monster(int x = 0, int z = 0) {
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        u->spawnPoint = -1;
        u->serverId = NewObjectSerial();
        u->controller = UNIT_CONTROL_SERVER_MONSTER;
        u->primaryDef = &def;
        u->bodyModel = &model;
        u->ownStage = area->stage;
        u->height = 32 * 256;
        u->pX = x * 256;
        u->pY = u->floorHeight = kGround * 256;
        u->pZ = z * 256;
        u->idleLife = 1 << 20;
        u->wanderRadius2 = 1 << 30;
        smUNITINFO& c = u->smCharInfo;
        c.kind = UNIT_KIND_MONSTER;
        c.monsterCode = 0x1000;
        c.level = 5;
        c.life = c.lifeMax = 100;
        c.attackMin = 6;
        c.attackMax = 9;
        c.attackRating = 50;
        u->monsterInfo.experience = kExperience;
        u->monsterInfo.drops[0] = {static_cast<int32_t>(ITEM_CODE_GOLD), 10, 5, 20};
        u->monsterInfo.dropCount = 1;
        u->monsterInfo.dropTotalWeight = 10;
        AddAreaMonster(area, u);
        u->SetMotionIndex(STAND, 0);
        made.push_back(u);
        return u;
    }

    // A player in the game in the area's field at (x, z) map units.
    rsPLAYINFO* Player(Client* cl, int serial, int x, int z) {
        rsPLAYINFO* p = EnterAt(cl, serial, x, z);
        if (!p) return nullptr;
        p->nField = kField;
        p->y = kGround * 256;
        p->CharInfo.level = 5;
        return p;
    }

    // Sends the message as the client and serves the window until the intake took or dropped it.
    bool Sent(ScriptedClient& client, const std::vector<BYTE>& m) {
        const int dropped = nDroppedClientMessages, handled = nHandledClientMessages;
        if (!client.SendWrapped(m)) return false;
        return Pump([&] { return nDroppedClientMessages != dropped || nHandledClientMessages != handled; }) &&
               nHandledClientMessages == handled + 1;
    }

    static uint32_t Word(const std::vector<BYTE>& m, int at) {
        uint32_t v = 0;
        std::memcpy(&v, m.data() + at, 4);
        return v;
    }
    static std::vector<std::vector<BYTE>> OfCode(const std::vector<std::vector<BYTE>>& all, uint32_t code) {
        std::vector<std::vector<BYTE>> out;
        for (const auto& m : all)
            if (m.size() >= 8 && Word(m, 4) == code) out.push_back(m);
        return out;
    }

    int GroundItemsIn(ServerArea* a) {
        int n = 0;
        for (const GroundItemSlot& s : a->groundItems)
            n += s.inUse ? 1 : 0;
        return n;
    }

    testing_support::ScopedManualClock clock{1000000};
    ScopedWorldData data;
    ScopedBytes<sDROP_SETTINGS> dropSettings{DropSettings};
    ScopedBytes<sDROP_COUNTS> dropCounts{DropCounts};
    ServerArea* area = nullptr;
    smMODELDEF def;
    smMODEL model;
    std::vector<smUNIT*> made;
};

TEST_F(UnitActionsTest, AMonsterTakesTheNearestPlayerItMayFight) {
    struct Case {
        const char* what;
        std::function<void(rsPLAYINFO*)> spoil; // done to the nearer player
        int chosen;                             // serial, 0 none
    };
    const Case cases[] = {
        {"the nearer one", [](rsPLAYINFO*) {}, 601},
        {"a hidden administrator is left alone",
         [](rsPLAYINFO* p) {
             p->bHidden = 1;
             p->nAdminLevel = 4;
         },
         602},
        {"an administrator who shows himself is not", [](rsPLAYINFO* p) { p->nAdminLevel = 4; }, 601},
        {"one of another field", [](rsPLAYINFO* p) { p->nField = kOtherField; }, 602},
        {"one not in the game", [](rsPLAYINFO* p) { p->bInGame = 0; }, 602},
        {"one beyond 300 units", [](rsPLAYINFO* p) { p->x = 301 * 256; }, 602},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Client a, b;
        rsPLAYINFO* nearer = Player(&a, 601, 100, 0);
        rsPLAYINFO* farther = Player(&b, 602, 0, -250);
        ASSERT_NE(nearer, nullptr);
        ASSERT_NE(farther, nullptr);
        c.spoil(nearer);
        smUNIT* m = Monster();
        EXPECT_EQ(StepServerUnits(), 1);
        ASSERT_NE(m->targetPlayer, nullptr);
        EXPECT_EQ(m->targetPlayer->dwSerial, c.chosen);
        // Nobody within reach when the other one is beyond 300 too.
        farther->z = -301 * 256;
        m->targetPlayer = nullptr;
        EXPECT_EQ(ChooseTargetPlayer(m), c.chosen == 601 ? nearer : nullptr);
        for (Client* cl : {&a, &b})
            PlayerOf(*cl)->lpsmSock->Close();
        ASSERT_TRUE(Pump([&] { return !PlayerOf(a) && !PlayerOf(b); }));
        m->inUse = 0;
        RemoveAreaMonster(area, m);
    }
}

// The step looks at the players in the game once for all its monsters: each still takes the one
// the whole table gives it, the lower slot of two at the same distance.
TEST_F(UnitActionsTest, MonstersOfOneStepTakeTheSamePlayersAsTheWholeTableGives) {
    Client a, b, c;
    rsPLAYINFO* left = Player(&a, 611, -100, 0);
    rsPLAYINFO* right = Player(&b, 612, 100, 0);
    rsPLAYINFO* far = Player(&c, 613, 0, 280);
    ASSERT_TRUE(left && right && far);
    smUNIT* middle = Monster(0, 0);    // as near to left as to right
    smUNIT* nearFar = Monster(0, 250); // nearest to far
    smUNIT* nearRight = Monster(90, 0);
    std::vector<rsPLAYINFO*> expected;
    for (smUNIT* m : {middle, nearFar, nearRight})
        expected.push_back(ChooseTargetPlayer(m));
    EXPECT_EQ(expected, (std::vector<rsPLAYINFO*>{left < right ? left : right, far, right}));
    EXPECT_EQ(StepServerUnits(), 3);
    EXPECT_EQ(
        (std::vector<rsPLAYINFO*>{middle->targetPlayer, nearFar->targetPlayer, nearRight->targetPlayer}),
        expected);
}

TEST_F(UnitActionsTest, AMonsterWalksToItsPlayerAndItsBlowsArriveWithTheCheckWords) {
    Client nearCl, farCl;
    rsPLAYINFO* target = Player(&nearCl, 701, 60, 0);
    Player(&farCl, 702, -260, 0);
    smUNIT* m = Monster(-60, 0);
    constexpr int kSteps = 400; // a hundred of the monster's own
    int closest = 120;
    for (int i = 0; i < kSteps; ++i) {
        plat::ClockAdvance(SERVER_STEP_MS);
        ServerWorldStep();
        closest = std::min(closest, (target->x - m->pX) / 256);
    }
    EXPECT_EQ(m->targetPlayer, target);
    EXPECT_LE(closest, 80);            // walked into reach
    EXPECT_GT(m->streamPacketSize, 0); // what the players near it are streamed
    const auto hits = OfCode(Drain(nearCl), MSG_UNIT_HIT);
    ASSERT_GE(hits.size(), 2u);
    for (const auto& h : hits) {
        EXPECT_EQ(Word(h, 8), m->serverId);
        EXPECT_EQ(Word(h, 12), 701u);
        const int damage = static_cast<int>(Word(h, 36));
        EXPECT_GE(damage, 6);
        EXPECT_LE(damage, 9);
        // The client takes a blow only when both check words hold.
        EXPECT_EQ(Word(h, 40), MakeUnitHitCheck(damage, Word(h, 16), Word(h, 20), Word(h, 24)));
        EXPECT_EQ(Word(h, 48), MakeAttackResultCheck(h.data()));
    }
    EXPECT_TRUE(OfCode(Drain(farCl), MSG_UNIT_HIT).empty());
}

// A monster walks as a player's client shows it: it steps in one world step of four, four units at
// a time, so a player's walk of a unit a step keeps up; the state record each stream carries spans
// the 64 world steps between two unit streams, in the client's steps.
TEST_F(UnitActionsTest, AMonsterKeepsTheClientsPace) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 711, 250, 0);
    smUNIT* m = Monster(0, 0);
    ASSERT_NE(p, nullptr);
    // Its first step takes the player and sets off; the pace is measured from there.
    for (int bound = 0; m->motion == nullptr || m->motion->stateCode != MOTION_STATE_WALK; ++bound) {
        ASSERT_LT(bound, 1000);
        plat::ClockAdvance(SERVER_STEP_MS);
        ServerWorldStep();
    }
    ASSERT_EQ(m->targetPlayer, p);
    const int fromX = m->pX, fromZ = m->pZ;
    auto units = [](int dx, int dz) { return std::hypot(dx / 256.0, dz / 256.0); };
    constexpr int kWorldSteps = 64;
    for (int i = 0; i < kWorldSteps; ++i) {
        plat::ClockAdvance(SERVER_STEP_MS);
        ServerWorldStep();
    }
    EXPECT_EQ(m->motion->stateCode, MOTION_STATE_WALK);
    EXPECT_NEAR(units(m->pX - fromX, m->pZ - fromZ), kWorldSteps / 4 * 4, 1)
        << "four units every fourth world step";
    // The stream: the monster's last 16 steps, which span the 64 world steps, timed in the client's
    // steps.
    const BYTE* packet = reinterpret_cast<const BYTE*>(m->streamPacket);
    int32_t records = 0, lastTime = 0;
    smUNIT_RING_RECORD first{}, last{};
    std::memcpy(&records, packet + 16, 4);
    ASSERT_GE(records, 2);
    std::memcpy(&first, packet + UNIT_STREAM_HEADER_SIZE + 4, sizeof first);
    const BYTE* end = packet + UNIT_STREAM_HEADER_SIZE + (records - 1) * UNIT_STREAM_RECORD_SIZE;
    std::memcpy(&lastTime, end, 4);
    std::memcpy(&last, end + 4, sizeof last);
    EXPECT_EQ(lastTime, kWorldSteps - 1);
    EXPECT_LE(units(m->pX - last.x, m->pZ - last.z), 4 + 1) << "its newest steps";
    EXPECT_NEAR(units(last.x - first.x, last.z - first.z), (kWorldSteps / 4 - 1) * 4, 1);
}

// What the players near a wandering unit are streamed is where it stands: an NPC stood in the
// stream at the world's origin, so that a client moved it there and dropped it as out of range.
TEST_F(UnitActionsTest, AWandererIsStreamedWhereItStands) {
    struct Case {
        const char* what;
        int controller;
        int kind;
    };
    const Case cases[] = {
        {"a town NPC", UNIT_CONTROL_RETURNING, UNIT_KIND_NPC},
        {"a wanderer", UNIT_CONTROL_WANDERER, UNIT_KIND_MONSTER},
        {"a quiet wanderer", UNIT_CONTROL_WANDERER_IDLE, UNIT_KIND_MONSTER},
        {"a monster walking home", UNIT_CONTROL_RETURNING, UNIT_KIND_MONSTER},
    };
    constexpr int kX = 300, kZ = -200, kRadius = 20; // map units
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* u = Monster(kX, kZ);
        RemoveAreaMonster(area, u);
        u->controller = c.controller;
        u->smCharInfo.kind = c.kind;
        u->wanderX = u->pX;
        u->wanderY = u->pY;
        u->wanderZ = u->pZ;
        u->wanderRadius2 = kRadius * kRadius;
        // Twice the steps a stream spans: its records are all of this life.
        for (int i = 0; i < 128; ++i) {
            plat::ClockAdvance(SERVER_STEP_MS);
            ServerWorldStep();
        }
        ASSERT_TRUE(u->inUse);
        sUNIT_STREAM_VIEW stream;
        ASSERT_TRUE(ReadUnitStream(u->streamPacket, u->streamPacketSize, &stream));
        ASSERT_GE(stream.head.recordCount, 1);
        for (int i = 0; i < stream.head.recordCount; ++i) {
            const smUNIT_RING_RECORD r = UnitStreamRecordAt(stream, i).record;
            EXPECT_LE(std::hypot(r.x / 256.0 - kX, r.z / 256.0 - kZ), kRadius + 8)
                << "record " << i << " at " << r.x / 256 << ", " << r.z / 256;
        }
        u->inUse = 0;
    }
}

TEST_F(UnitActionsTest, ADeadPlayerIsLeftAloneUntilItRevivesOrMovesAway) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 801, 50, 0);
    ScriptedClient client(cl.s);
    smUNIT* m = Monster();
    ASSERT_EQ(ChooseTargetPlayer(m), p);
    m->targetPlayer = p;
    ASSERT_TRUE(Sent(client, net_test::BytesOf(MakeDeathReport(DEATH_REPORT_DIED,
                                                               static_cast<int32_t>(m->serverId), 0x1000))));
    EXPECT_TRUE(IsPlayerDeadForMonsters(p));
    StepServerUnits();
    EXPECT_EQ(m->targetPlayer, nullptr); // let go
    EXPECT_EQ(ChooseTargetPlayer(m), nullptr);
    // The data link's copy changes nothing; another unit's revival is refused.
    EXPECT_TRUE(Sent(client, net_test::BytesOf(MakeDeathReport(DEATH_REPORT_DATA_COPY, 1, 0))));
    EXPECT_FALSE(Sent(client, net_test::BytesOf(MakeDeathReport(DEATH_REPORT_REVIVED, 802, 0))));
    EXPECT_EQ(ChooseTargetPlayer(m), nullptr);
    // Its own revival in place.
    ASSERT_TRUE(Sent(client, net_test::BytesOf(MakeDeathReport(DEATH_REPORT_REVIVED, 801, 3))));
    EXPECT_EQ(ChooseTargetPlayer(m), p);
    // Dead again, then taken to the town's start point, revived.
    ASSERT_TRUE(Sent(client, net_test::BytesOf(MakeDeathReport(DEATH_REPORT_DIED, 1, 0))));
    EXPECT_EQ(ChooseTargetPlayer(m), nullptr);
    p->x = -150 * 256;
    EXPECT_EQ(ChooseTargetPlayer(m), p);
}

TEST_F(UnitActionsTest, APlayerWhoLeavesTheAreaIsLetGo) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 901, 50, 0);
    smUNIT* m = Monster();
    StepServerUnits();
    ASSERT_EQ(m->targetPlayer, p);
    p->nField = kOtherField;
    StepServerUnits();
    EXPECT_EQ(m->targetPlayer, nullptr);
}

TEST_F(UnitActionsTest, APaidKillIsLoggedForTheLinkedServer) {
    testing_support::ScopedBytes<LinkedServerLinks> links{LinkLinks};
    std::strcpy(LinkedServer.addressText, "127.0.0.9");
    Client cl;
    rsPLAYINFO* p = Player(&cl, 1101, 300, 0);
    smUNIT* m = Monster();
    m->smCharInfo.life = 0;
    m->SetMotion(MOTION_STATE_DIE);
    m->killerPlayer = p;
    const int waiting = WaitingKillLogEntries();
    ASSERT_EQ(CreditMonsterKill(m), 1);
    ASSERT_EQ(WaitingKillLogEntries(), waiting + 1);
    const KillLogEntry& e = LinkLinks.killLog[(LinkLinks.killWriteCount - 1) % KILL_LOG_ENTRIES];
    EXPECT_EQ(e.playerId, 1101);
    EXPECT_EQ(e.monsterId, m->smCharInfo.serial);
    EXPECT_EQ(e.field, static_cast<int32_t>(m->serverArea - AreaTable));
    EXPECT_EQ(CreditMonsterKill(m), 0); // paid once, logged once
    EXPECT_EQ(WaitingKillLogEntries(), waiting + 1);
}

TEST_F(UnitActionsTest, AKillIsPaidOnceThoughTwoCausesKilledTheMonster) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 1001, 300, 0); // beyond the monster's choice
    smUNIT* m = Monster();
    const int64_t granted = p->RecordState.nExpGranted[ServerSettings.serverNumber % RECORD_GRANT_SLOTS];
    // An explosion and an attack in the same step: each kills it for the player.
    for (int cause = 0; cause < 2; ++cause) {
        m->smCharInfo.life = 0;
        m->SetMotion(MOTION_STATE_DIE);
        m->killerPlayer = p;
    }
    // A monster that died without a player's hand pays nobody.
    smUNIT* other = Monster(20, 0);
    other->smCharInfo.life = 0;
    other->SetMotion(MOTION_STATE_DIE);
    for (int i = 0; i < 3; ++i) {
        plat::ClockAdvance(SERVER_STEP_MS);
        ServerWorldStep();
    }
    EXPECT_EQ(m->killerPlayer, nullptr);
    EXPECT_EQ(CreditMonsterKill(m), 0);
    EXPECT_EQ(GetCharExp(&p->CharInfo), kExperience);
    EXPECT_EQ(p->RecordState.nExpGranted[ServerSettings.serverNumber % RECORD_GRANT_SLOTS],
              granted + kExperience);
    const auto all = Drain(cl);
    const auto grants = OfCode(all, MSG_EXP_GAIN_CHECKED);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(Word(grants[0], 16), static_cast<uint32_t>(kExperience));
    uint64_t check = 0;
    std::memcpy(&check, grants[0].data() + 24, 8);
    EXPECT_EQ(check, MakeExpCheckedCheck(grants[0].data()));
    // Its gold lies on the ground where it fell, and the player near it was shown it.
    ASSERT_EQ(GroundItemsIn(area), 1);
    const auto shown = OfCode(all, MSG_GROUND_ITEMS);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Word(shown[0], 24), ITEM_CODE_GOLD);
    // The player walks up to it and picks it up: the gold is his, once.
    const GroundItemSlot* lying = nullptr;
    for (const GroundItemSlot& slot : area->groundItems)
        if (slot.inUse) lying = &slot;
    ASSERT_NE(lying, nullptr);
    const int x = lying->x * 256, y = lying->y * 256, z = lying->z * 256;
    p->x = x;
    p->z = z;
    ScriptedClient client(cl.s);
    const std::vector<BYTE> request =
        ScriptedClient::Build(PICK_UP_REQUEST_SIZE, MSG_ITEM_RECEIVED, {0, x, y, z, 0});
    const int gold = p->nGoldGranted;
    ASSERT_TRUE(Sent(client, request));
    ASSERT_TRUE(Sent(client, request));
    EXPECT_EQ(GroundItemsIn(area), 0);
    EXPECT_GT(p->nGoldGranted, gold);
    const auto delivered = OfCode(Drain(cl), MSG_ITEM_RECEIVED);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(Word(delivered[0], 32), ITEM_CODE_GOLD);
}

// A killed monster lies a while, then leaves: its area and its spawn point are free to bring the
// next one, as they are when an unseen monster idles out.
TEST_F(UnitActionsTest, AKilledMonsterLeavesAfterAWhileAndFreesItsSpawnPoint) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 1001, 300, 0); // beyond the monsters' choice
    area->spawnPoints[0] = {1, 0, 0};
    // The one to die comes from the spawn point; both count live, as created monsters do.
    smUNIT* m = Monster();
    RemoveAreaMonster(area, m);
    m->spawnPoint = 0;
    AddAreaMonster(area, m);
    smUNIT* living = Monster(20, 0);
    area->liveMonsters = 2;
    ASSERT_EQ(area->spawnPointCounts[0], 1);
    m->smCharInfo.life = 0;
    m->SetMotion(MOTION_STATE_DIE);
    m->killerPlayer = p;
    const auto listed = [&](const smUNIT* u) {
        return std::find(std::begin(area->monsters), std::end(area->monsters), u) != std::end(area->monsters);
    };
    int steps = 0;
    const int limit = 30000 / SERVER_STEP_MS; // thirty seconds
    for (; steps < limit && m->inUse; ++steps) {
        plat::ClockAdvance(SERVER_STEP_MS);
        ServerWorldStep();
        // It lies dead for the player to see, and its kill is paid meanwhile.
        if (steps == 4000 / SERVER_STEP_MS) {
            ASSERT_TRUE(m->inUse) << "gone at once";
            EXPECT_EQ(m->killerPlayer, nullptr);
            EXPECT_EQ(area->liveMonsters, 2);
        }
    }
    ASSERT_FALSE(m->inUse) << "still lying after thirty seconds";
    EXPECT_GT(steps, 4000 / SERVER_STEP_MS);
    EXPECT_EQ(area->liveMonsters, 1);
    EXPECT_EQ(area->spawnPointCounts[0], 0);
    EXPECT_FALSE(listed(m));
    // The living one stays.
    EXPECT_TRUE(living->inUse);
    EXPECT_TRUE(listed(living));
}

TEST_F(UnitActionsTest, TheDropIsPickedUpOnceFromNearInTheSameField) {
    Client cl, otherCl;
    rsPLAYINFO* p = Player(&cl, 1101, 40, 0);
    rsPLAYINFO* elsewhere = Player(&otherCl, 1102, 0, 0);
    elsewhere->nField = kOtherField;
    ScriptedClient client(cl.s), otherClient(otherCl.s);
    ItemHolder gold = HolderOf(ITEM_CODE_GOLD);
    MakeGoldItem(&gold.item, 17);
    ItemHolder sword = HolderOf(0x01010100);
    sword.item.serial = 4242;
    sword.item.checksum = 77;
    sword.item.specClass = 3;
    GroundItemSlot* goldSlot = AddGroundItem(area, &gold, 0, kGround, 0, 0);
    ASSERT_NE(goldSlot, nullptr);
    const int gx = goldSlot->x * 256, gy = goldSlot->y * 256, gz = goldSlot->z * 256;
    GroundItemSlot* swordSlot = AddGroundItem(area, &sword, 500, kGround, 0, 0);
    ASSERT_NE(swordSlot, nullptr);
    const int sx = swordSlot->x * 256, sy = swordSlot->y * 256, sz = swordSlot->z * 256;
    auto request = [](int x, int y, int z, int id) {
        return ScriptedClient::Build(PICK_UP_REQUEST_SIZE, MSG_ITEM_RECEIVED, {0, x, y, z, id});
    };
    struct Case {
        const char* what;
        ScriptedClient* from;
        std::vector<BYTE> message;
        bool gets;
    };
    Case cases[] = {
        {"from another field", &otherClient, request(gx, gy, gz, 0), false},
        {"far from the player", &client, request(sx, sy, sz, 3), false},
        {"of another id", &client, request(gx, gy, gz, 5), false},
        {"where nothing lies", &client, request(gx + 256, gy, gz, 0), false},
        {"the gold, near", &client, request(gx, gy, gz, 0), true},
        {"the gold again", &client, request(gx, gy, gz, 0), false},
    };
    const int granted = p->nGoldGranted;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = GroundItemsIn(area);
        ASSERT_TRUE(Sent(*c.from, c.message)); // a well-formed request, whatever it gets
        EXPECT_EQ(GroundItemsIn(area), before - (c.gets ? 1 : 0));
    }
    EXPECT_EQ(p->nGoldGranted, granted + 17);
    const auto all = Drain(cl);
    const auto removed = OfCode(all, MSG_GROUND_ITEM_GONE);
    ASSERT_EQ(removed.size(), 1u);
    const auto delivered = OfCode(all, MSG_ITEM_RECEIVED);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(Word(delivered[0], 32), ITEM_CODE_GOLD);
    EXPECT_TRUE(OfCode(Drain(otherCl), MSG_ITEM_RECEIVED).empty());
    // An item, near: tracked as the player's and sent as it lay.
    p->x = sx;
    p->z = sz;
    ASSERT_TRUE(Sent(client, request(sx, sy, sz, 3)));
    EXPECT_GE(FindTrackedItem(p, 0x01010100, 4242, 77), 0);
    const auto item = OfCode(Drain(cl), MSG_ITEM_RECEIVED);
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(Word(item[0], 32), 0x01010100u);
    EXPECT_EQ(Word(item[0], 12), 4242u);
    EXPECT_EQ(GroundItemsIn(area), 0);
}

// By a border the client has both fields' stages loaded and is shown the items of both: the drop of
// a kill there is picked up from the field the player has just stepped out of, which his stream
// names as the other stage it has loaded; from a field it does not name, nothing.
TEST_F(UnitActionsTest, ThePlayerByABorderPicksUpTheDropOfTheFieldHeStepsOutOf) {
    Client cl;
    rsPLAYINFO* p = Player(&cl, 1103, 0, 0);
    p->nField = kOtherField;
    ScriptedClient client(cl.s);
    ItemHolder gold = HolderOf(ITEM_CODE_GOLD);
    MakeGoldItem(&gold.item, 7);
    GroundItemSlot* slot = AddGroundItem(area, &gold, 20, kGround, 0, 0);
    ASSERT_NE(slot, nullptr);
    const std::vector<BYTE> request = ScriptedClient::Build(
        PICK_UP_REQUEST_SIZE, MSG_ITEM_RECEIVED, {0, slot->x * 256, slot->y * 256, slot->z * 256, 0});
    // The player's standing stream: one record where he stands, on the stage of `standsOn`, with
    // `other` as the second stage loaded.
    auto standing = [&](int16_t standsOn, int16_t other) {
        std::vector<BYTE> m = ScriptedClient::Build(UNIT_STREAM_HEADER_SIZE + UNIT_STREAM_RECORD_SIZE,
                                                    MSG_UNIT_STATE_PACKED, {1103, 0, 1});
        const int16_t fields[2] = {standsOn, other};
        std::memcpy(m.data() + 32, fields, sizeof fields);
        const int32_t at[3] = {0, kGround * 256, 0};
        std::memcpy(m.data() + UNIT_STREAM_HEADER_SIZE + 4, at, sizeof at);
        return m;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> stream; // empty: none sent
        bool gets;
    };
    const Case cases[] = {
        {"no stream yet", {}, false},
        {"a stream naming no other stage", standing(kOtherField, -1), false},
        {"a stream naming the other stage as its own twice", standing(kOtherField, kOtherField), false},
        {"a stream naming the drop's field as the other stage", standing(kOtherField, kField), true},
    };
    const int granted = p->nGoldGranted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.stream.empty()) {
            ASSERT_TRUE(Sent(client, c.stream));
        }
        EXPECT_EQ(p->nField, kOtherField);
        ASSERT_TRUE(Sent(client, request));
        EXPECT_EQ(GroundItemsIn(area), c.gets ? 0 : 1);
    }
    EXPECT_EQ(p->nGoldGranted, granted + 7);
    EXPECT_EQ(OfCode(Drain(cl), MSG_ITEM_RECEIVED).size(), 1u);
}

TEST_F(UnitActionsTest, AKillerInAPartySharesTheKillWithTheMembersNearIt) {
    Client killerCl, nearCl;
    rsPLAYINFO* killer = Player(&killerCl, 1301, 300, 0); // beyond the monster's choice
    rsPLAYINFO* near = Player(&nearCl, 1302, 310, 0);
    ASSERT_EQ(CreateParty(killer, near), 1);
    Drain(killerCl);
    Drain(nearCl);
    smUNIT* m = Monster();
    m->smCharInfo.life = 0;
    m->SetMotion(MOTION_STATE_DIE);
    m->killerPlayer = killer;
    EXPECT_EQ(CreditMonsterKills(), 1);
    const auto mine = Drain(killerCl), theirs = Drain(nearCl);
    EXPECT_TRUE(OfCode(mine, MSG_EXP_GAIN_CHECKED).empty()) << "shared rather than granted";
    // 123 at no level gap, 65 percent each of a party of two.
    const auto share = OfCode(mine, MSG_EXP_GAIN_QUEST), other = OfCode(theirs, MSG_EXP_GAIN);
    ASSERT_EQ(share.size(), 1u);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(Word(share[0], 16), 79u);
    EXPECT_EQ(Word(other[0], 16), 79u);
    // The gold it dropped went to the two of them rather than to the ground.
    EXPECT_EQ(GroundItemsIn(area), 0);
    const auto gold = OfCode(mine, MSG_ITEM_RECEIVED), otherGold = OfCode(theirs, MSG_ITEM_RECEIVED);
    ASSERT_EQ(gold.size(), 1u);
    ASSERT_EQ(otherGold.size(), 1u);
    EXPECT_EQ(static_cast<int>(Word(gold[0], 8 + 204) + Word(otherGold[0], 8 + 204)),
              killer->nGoldShared + near->nGoldShared);
    EXPECT_GE(killer->nGoldShared, near->nGoldShared);
}

} // namespace unit_actions_test
