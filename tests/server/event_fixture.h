// What the event spawn tests share: a running test server with the world data and the event state
// put back after each test, areas of given fields with ground and one spawn point, monster rows
// (with their spawn rule), and the messages a client was sent.
#pragma once

#include "server/server_fixture.h"
#include "server/world/area_event.h"
#include "server/world/event_spawns.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world_fixture.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace event_test {

using server_test::Client;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

class EventWorldTest : public server_test::ServerTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start()); }

    // The area of the field with flat ground of `extent` map units around (cx, cz) and a spawn point
    // there.
    ServerArea* FieldArea(int field, int cx, int cz, int extent = 64) {
        ServerArea* area = &AreaTable[field];
        area->stage = world_test::TiledGround(cx, cz, kGround, 1000, 1000, 0, extent);
        area->field = &FieldTable[field];
        FieldTable[field].FieldNumber = field;
        area->spawnSet.perSpawn = 100;
        area->spawnSet.maxLive = 100;
        area->spawnPoints[0] = {1, cx, cz};
        area->playersNear[0] = 1;
        return area;
    }

    smUNITINFO* Row(const char* name, int code, int rule = 0, int ruleArea = 0) {
        const int i = nMonsterRows++;
        std::memset(&MonsterRows[i], 0, sizeof MonsterRows[i]);
        std::memset(&MonsterInfos[i], 0, sizeof MonsterInfos[i]);
        std::snprintf(MonsterRows[i].szName, sizeof MonsterRows[i].szName, "%s", name);
        MonsterRows[i].kind = UNIT_KIND_MONSTER;
        MonsterRows[i].monsterCode = code;
        MonsterRows[i].level = 1;
        MonsterRows[i].life = MonsterRows[i].lifeMax = 100;
        MonsterInfos[i].group[0] = MonsterInfos[i].group[1] = 1;
        MonsterInfos[i].spawnRule = rule;
        MonsterInfos[i].ruleArea = ruleArea;
        return &MonsterRows[i];
    }

    static std::vector<smUNIT*> Monsters(const ServerArea* area) {
        std::vector<smUNIT*> out;
        for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
            if (area->monsters[i]) out.push_back(area->monsters[i]);
        return out;
    }

    // A player in the game in the field at (x, z) map units.
    rsPLAYINFO* Player(Client* client, int serial, int field, int x, int z) {
        rsPLAYINFO* p = EnterAt(client, serial, x, z);
        if (p) p->nField = field;
        return p;
    }

    // The messages of the code among those the client was sent.
    std::vector<std::vector<BYTE>> Sent(const Client& client, uint32_t code) {
        std::vector<std::vector<BYTE>> out;
        for (std::vector<BYTE>& m : Drain(client)) {
            uint32_t c = 0;
            if (m.size() >= 8) std::memcpy(&c, m.data() + 4, 4);
            if (c == code) out.push_back(std::move(m));
        }
        return out;
    }

    static int32_t Word(const std::vector<BYTE>& m, size_t offset) {
        int32_t v = 0;
        if (m.size() >= offset + 4) std::memcpy(&v, m.data() + offset, 4);
        return v;
    }

    static constexpr int kGround = 10; // map units
    static constexpr uint32_t kStartTick = 100000;

    // The server clock and the tick count it is refreshed from, moved together.
    void SetTick(uint32_t ms) {
        plat::ClockSetMs(ms);
        dwServerTick = ms;
    }

    testing_support::ScopedManualClock clock{kStartTick};
    world_test::ScopedWorldData data;
    ScopedValue<int> rows{nMonsterRows, 0};
    ScopedValue<DWORD> tick{dwServerTick, kStartTick};
    ScopedValue<uint32_t> coolDown{BossCoolDownTime, 0};
    ScopedValue<int> bossField{BossWaveField};
    ScopedValue<int> nightRespawn{bNightRuleRespawn, 0};
    ScopedValue<int> slotsFilled{bAreaEventSlotsFilled, 0};
    ScopedBytes<decltype(AreaEventSlots)> slots{AreaEventSlots};
    ScopedBytes<EventMonsterRow> waveRow{EventWaveRow};
    ScopedBytes<decltype(EventBossRows)> bossRows{EventBossRows};
    ScopedValue<int (*)(const LinkedSpawn&)> hook{LinkedSpawnHook};
    int (*const defaultHook)(const LinkedSpawn&) = LinkedSpawnHook;
    testing_support::ScopedRandState seeded{1};
};

} // namespace event_test
