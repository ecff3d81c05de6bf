// What the attack tests share: a running test server with one area on flat ground, monsters made
// in it, players of real clients placed in it, and the messages those clients read.
#pragma once

#include "engine/engine_math.h"
#include "gamedata/motion_states.h"
#include "net/message_codes.h"
#include "messages/party_messages.h"
#include "net/protocol.h"
#include "server/combat/combat.h"
#include "server/rules/player_combat_values.h"
#include "server/server_fixture.h"
#include "server/players/server_messages.h"
#include "server/players/unit_streams.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world_fixture.h"

#include <cstring>
#include <vector>

namespace combat_test {

using server_test::Client;
using testing_support::ScopedValue;

constexpr int kCombatField = 11;
constexpr int kCombatGround = 10; // map units

class CombatTest : public server_test::ServerTest {
  protected:
    // The player table's size the server starts with.
    int capacity = DEFAULT_PLAYER_CAPACITY;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(capacity));
        InitSinCosTables(); // the push-backs turn and move units
        area = &AreaTable[kCombatField];
        area->stage = world_test::TiledGround(0, 0, kCombatGround, 1000, 1000, 0, 128);
        area->field = &FieldTable[kCombatField];
        FieldTable[kCombatField].FieldNumber = kCombatField;
        ServerSettings.pvpField = -1;
        ServerSettings.pvpClassDivisor = 5;
    }

    // A monster of the area at (x, z) map units: 1000 life, level 42, no resistance or absorption,
    // and a stun rate of 0 so that nothing flinches unless a test says so.
    smUNIT* Monster(int code = 0x100, int x = 0, int z = 0) {
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        u->spawnPoint = -1;
        u->pX = x * 256;
        u->pY = kCombatGround * 256;
        u->pZ = z * 256;
        u->serverId = NewObjectSerial();
        u->smCharInfo.kind = UNIT_KIND_MONSTER;
        u->smCharInfo.monsterCode = code;
        u->smCharInfo.level = 42;
        u->smCharInfo.life = u->smCharInfo.lifeMax = 1000;
        u->smCharInfo.attackMin = 100;
        u->smCharInfo.attackMax = 120;
        u->monsterInfo.stunRate = 0;
        u->ownStage = area->stage;
        u->floorHeight = u->pY;
        u->height = 32 * 256;
        // What an earlier test left on the reused unit.
        u->serverStunSteps = u->slowSteps = u->slowSpeed = u->freezeMark = u->secondSlowMark = 0;
        u->poisonTime = u->poisonDamage = 0;
        u->timedChange2End = 0;
        u->tauntPlayer[0] = u->tauntPlayer[1] = nullptr;
        u->killerPlayer = nullptr;
        u->summonMark = 0;
        u->summoner = nullptr;
        u->siegeScores = u->clanDamageScores = nullptr;
        std::memset(u->criticalReductions, 0, sizeof u->criticalReductions);
        std::snprintf(u->smCharInfo.szName, sizeof u->smCharInfo.szName, "Monster%u", u->serverId);
        AddAreaMonster(area, u);
        return u;
    }

    // A connected player in the area's field at (x, z) map units, its welcome read; level 50.
    rsPLAYINFO* Player(Client& cl, int serial, int x = 0, int z = 0) {
        cl = Join();
        EXPECT_FALSE(ReadWelcome(cl.s).empty());
        rsPLAYINFO* p = PlayerOf(cl);
        p->bInGame = 1;
        p->dwSerial = serial;
        p->nField = kCombatField;
        p->x = x * 256;
        p->y = kCombatGround * 256;
        p->z = z * 256;
        p->CharInfo.kind = UNIT_KIND_PLAYER;
        p->CharInfo.level = 50;
        std::snprintf(p->szName, sizeof p->szName, "Hero%d", serial);
        std::snprintf(p->szID, sizeof p->szID, "account%d", serial);
        return p;
    }

    // An area record of a kind and damage centred on the monster, listing the units.
    static AreaAttackRecord Record(int kind, int damage, std::initializer_list<smUNIT*> units,
                                   int radius = 200) {
        AreaAttackRecord r = {};
        r.effectKind = kind;
        r.damage = damage;
        r.radius = radius;
        for (smUNIT* u : units) {
            r.x = u->pX;
            r.y = u->pY;
            r.z = u->pZ;
            r.targets[r.count++] = static_cast<int32_t>(u->serverId);
        }
        return r;
    }

    // The codes the client got before a marker sent now.
    std::vector<uint32_t> CodesBeforeMark(const Client& cl,
                                          std::vector<std::vector<BYTE>>* messages = nullptr) {
        const int32_t marker[6] = {24, static_cast<int32_t>(kMarkCode), 1, 2, 3, 4};
        EXPECT_EQ(PlayerOf(cl)->lpsmSock->Transmit(marker, sizeof marker, 1), 1);
        std::vector<uint32_t> codes;
        for (;;) {
            std::vector<BYTE> m = Next(cl);
            if (m.size() < 8 || Word(m, 4) == kMarkCode) break;
            codes.push_back(Word(m, 4));
            if (messages) messages->push_back(m);
        }
        return codes;
    }

    static uint32_t Word(const std::vector<BYTE>& m, int at) {
        uint32_t v = 0;
        if (m.size() >= static_cast<size_t>(at) + 4) std::memcpy(&v, m.data() + at, 4);
        return v;
    }

    static constexpr uint32_t kMarkCode = 0x48470001;

    ServerArea* area = nullptr;
    world_test::ScopedWorldData data;
    ScopedValue<int> rows{nMonsterRows, 0};
    ScopedValue<int> resultMode{bAttackResultMode, 0};
    ScopedValue<int32_t> lastDamage{LastDamageValue}, lastDamageFlag{LastDamageFlag};
};

} // namespace combat_test
