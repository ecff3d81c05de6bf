/*
 * Runs one boss fight at a time from a step function that watches the event hour. When the hour
 * changes, a fight still running is closed and one is started for the hour just left; in other
 * steps the boss's life is checked first, then the deadline, then the life bar. The single
 * GrandFury record carries the state between steps, and a nonzero paidHour marks a fight as
 * running. Messages are addressed by that hour's payments, so the record is cleared only after the
 * closing messages are sent.
 */
#include "server/rules/grand_fury_fight.h"

#include "engine/stage.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/connection_table.h"
#include "protocol/event_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/rules/npc_events.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "win32.h"

#include <cstring>
#include <strings.h>

const char* const GrandFuryBossNames[GRANDFURY_BOSSES] = {"King Fury", "Lord Babel"};
GrandFuryFight GrandFury = {};

namespace {

// The boss keeps to the arena: its home is the arena's middle.
constexpr int FIGHT_HOME_RANGE = 0x100000;
constexpr int FIGHT_BOSS_SIGHT = 640000;

int SendTo(rsPLAYINFO* player, const void* message, int size) {
    return player->lpsmSock ? player->lpsmSock->Send(message, size, 1) : 0;
}

bool InGame(const rsPLAYINFO& p) {
    return p.lpsmSock && p.bInGame;
}

bool InArena(const rsPLAYINFO& p) {
    return IsInGrandFuryArenaField(&p) != 0;
}

// The fight's players, those who paid for it; `inArena`: only those who stand in the arena.
template <class F> void ForFightPlayers(int64_t paidHour, bool inArena, F&& f) {
    if (!PlayerTable) return;
    for (int i = 0; i < PlayerCapacity; ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!InGame(p) || !HasPaidFightOf(&p, paidHour)) continue;
        if (inArena && !InArena(p)) continue;
        f(p);
    }
}

bool BossAlive() {
    const smUNIT* u = GrandFury.boss;
    // The pointer alone does not prove that the unit is still the boss: without the id noted at
    // the start, a unit in use again for another monster would pass for it.
    if (!u || !u->inUse || u->serverId != static_cast<uint32_t>(GrandFury.bossId)) return false;
    if (u->smCharInfo.life <= 0) return false;
    // A boss already in its death motion counts as dead whatever its life says.
    return !(u->motion && u->motion->stateCode == MOTION_STATE_DIE);
}

void SendState(int64_t paidHour, int state, int alive) {
    const sGRANDFURY_STATE m = MakeGrandFuryState(state, GetGrandFurySelector(paidHour), 0, alive);
    ForFightPlayers(paidHour, false, [&](rsPLAYINFO& p) { SendTo(&p, &m, sizeof m); });
}

// The bar goes to the fight's players in the arena, where the client draws it; one who comes back
// into the arena later sees it at the boss's next change.
void SendBar(bool always) {
    const smUNIT* u = GrandFury.boss;
    const int32_t current = u->smCharInfo.life, maximum = u->smCharInfo.lifeMax;
    // Steps in which neither value changed send nothing; `always` forces the first bar of a fight.
    if (!always && current == GrandFury.barCurrent && maximum == GrandFury.barMaximum) return;
    GrandFury.barCurrent = current;
    GrandFury.barMaximum = maximum;
    const sGRANDFURY_BAR m = MakeGrandFuryBar(current, maximum);
    ForFightPlayers(GrandFury.paidHour, true, [&](rsPLAYINFO& p) { SendTo(&p, &m, sizeof m); });
}

smUNIT* MakeBoss(int selector) {
    const int row = FindGrandFuryBossRow(selector);
    ServerArea* area = &AreaTable[GRANDFURY_AREA_FIELD];
    if (row < 0 || !area->stage) return nullptr;
    // Raised around this one call only, so that later spawns in the area find it cleared.
    area->spawnAnywhere = 1;
    smUNIT* u = CreateMonsterGroup(area, &MonsterRows[row], 0);
    area->spawnAnywhere = 0;
    if (!u) return nullptr;
    u->pX = GRANDFURY_ARENA_X * 256;
    u->pZ = GRANDFURY_ARENA_Z * 256;
    // The height depends on the place, so X and Z must be set first.
    u->pY = area->stage->TopHeight(u->pX, u->pZ);
    u->SetMotion(MOTION_STATE_STAND);
    u->wanderX = u->pX;
    u->wanderY = u->pY;
    u->wanderZ = u->pZ;
    u->wanderRadius2 = FIGHT_HOME_RANGE;
    u->moveMode = 0;
    u->smCharInfo.sight = FIGHT_BOSS_SIGHT;
    return u;
}

// Nothing is written to GrandFury until the boss exists. A start that fails therefore leaves
// paidHour at 0, and it is not tried again before the next change of hour.
void StartFight(int64_t paidHour) {
    int present = 0;
    ForFightPlayers(paidHour, true, [&](rsPLAYINFO&) { ++present; });
    // Nobody who paid came into the arena: no boss for an empty arena.
    if (!present) return;
    smUNIT* boss = MakeBoss(GetGrandFurySelector(paidHour));
    if (!boss) return;
    GrandFury.paidHour = paidHour;
    GrandFury.boss = boss;
    GrandFury.bossId = static_cast<int32_t>(boss->serverId);
    GrandFury.end = dwServerTick + GRANDFURY_FIGHT_MS;
    SendUnpaidOutOfGrandFuryArena();
    SendState(paidHour, GRANDFURY_STATE_FIGHT, 1);
    SendBar(true);
}

// The boss not beaten in time leaves the arena, as a vanishing monster does.
void BossLeaves() {
    smUNIT* u = GrandFury.boss;
    if (!u || !u->inUse || u->serverId != static_cast<uint32_t>(GrandFury.bossId)) return;
    ServerArea* area = u->serverArea;
    if (!u->SetMotion(MOTION_STATE_WARP)) u->ReleaseModels();
    // The live count falls only when the area really gave the monster up, so it is not lowered for
    // a unit the area no longer lists.
    if (area && RemoveAreaMonster(area, u)) --area->liveMonsters;
}

void EndFight(bool beaten) {
    const int64_t paidHour = GrandFury.paidHour;
    if (beaten) {
        // SendBar reads the boss and the hour from the record, so the last bar must go out before
        // the fields are cleared below.
        SendBar(false);
        SendState(paidHour, GRANDFURY_STATE_SOUND, 0);
    } else {
        BossLeaves();
    }
    SendState(paidHour, GRANDFURY_STATE_FIGHT, 0);
    GrandFury.paidHour = 0;
    GrandFury.boss = nullptr;
    GrandFury.bossId = 0;
    GrandFury.barCurrent = GrandFury.barMaximum = 0;
}

} // namespace

int FindGrandFuryBossRow(int selector) {
    if (selector < 0 || selector >= GRANDFURY_BOSSES) return -1;
    for (int i = 0; i < nMonsterRows && i < MONSTER_ROWS_MAX; ++i)
        if (strncasecmp(MonsterRows[i].szName, GrandFuryBossNames[selector], sizeof MonsterRows[i].szName) ==
            0)
            return i;
    return -1;
}

void StepGrandFuryFight() {
    const int64_t hour = GetEventHour();
    const int64_t last = GrandFury.lastHour;
    GrandFury.lastHour = hour;
    // The first step only notes the hour, as last is 0. If the steps then see 500 and later 501,
    // the fight started is the one paid for in 500.
    if (last && hour != last) {
        // A fight still running at the next full hour has run out of time.
        if (GrandFury.paidHour) EndFight(false);
        StartFight(last);
        return;
    }
    if (!GrandFury.paidHour) return;
    // Death is tested before time, so a boss that dies just as the time runs out still counts as
    // beaten.
    if (!BossAlive()) {
        EndFight(true);
        return;
    }
    if (!TickBefore(dwServerTick, GrandFury.end)) {
        EndFight(false);
        return;
    }
    SendBar(false);
}

int IsInGrandFuryFight(const rsPLAYINFO* player) {
    return GrandFury.paidHour && HasPaidFightOf(player, GrandFury.paidHour) ? 1 : 0;
}

void ForgetGrandFuryFight() {
    // This clears lastHour too: the next step only notes the hour, and players get no closing
    // message.
    GrandFury = {};
}
