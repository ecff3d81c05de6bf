// What the server's units do in each world step: every unit in use takes its step, a monster
// without a player to fight picks the nearest one it may fight, and a monster that died by a
// player's hand pays that player once: experience, its drop on the ground and the event item.
#include "server/world/server_world.h"

#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "server/core/linked_server.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/ground_items.h"
#include "server/players/party.h"
#include "server/players/player_reports.h"
#include "server/rules/item_grants.h"
#include "server/rules/monster_drops.h"
#include "server/world/area_event.h"
#include "server/world/server_controllers.h"
#include "units/unit.h"
#include "units/unit_server_step.h"
#include "world/field_record.h"

#include <cstring>

namespace {

constexpr int64_t TARGET_CHOICE_RANGE = 300; // whole units
// A unit's state record covers the world steps since the last unit stream a player got (one every
// 64): the unit steps once in four of them, and each of its steps stands for four of the client's.
constexpr int STATE_RECORD_STEPS = 64;
constexpr int UNIT_STEP_WORLD_STEPS = 4;
// How long a killed monster lies before it leaves the world, in its motion steps (a unit step adds
// four): about ten seconds. Until then it holds its area's live count and its spawn point's.
constexpr int DEAD_LINGER_STEPS = 720;

int64_t Distance2(const smUNIT& u, const rsPLAYINFO& p) {
    const int64_t dx = (static_cast<int64_t>(u.pX) - p.x) >> 8;
    const int64_t dz = (static_cast<int64_t>(u.pZ) - p.z) >> 8;
    return dx * dx + dz * dz;
}

bool IsDead(const smUNIT& u) {
    return u.smCharInfo.life <= 0 || (u.motion && u.motion->stateCode == MOTION_STATE_DIE);
}

int AreaFieldNumber(const ServerArea* area) {
    return area && area->field ? area->field->FieldNumber : -1;
}

// A monster that has lain dead long enough, its kill paid, leaves: its area and its spawn point may
// bring another. The idle count of the world step passes over the dead, so without this a corpse
// would fill its place for good.
bool ReleaseIfLongDead(smUNIT& u) {
    if (u.smCharInfo.kind != UNIT_KIND_MONSTER || u.controller != UNIT_CONTROL_SERVER_MONSTER ||
        u.killerPlayer || !u.motion || u.motion->stateCode != MOTION_STATE_DIE ||
        u.motionStepCounter < DEAD_LINGER_STEPS)
        return false;
    u.ReleaseModels();
    if (ServerArea* area = u.serverArea) {
        --area->liveMonsters;
        RemoveAreaMonster(area, &u);
    }
    return true;
}

} // namespace

int IsTargetablePlayer(const rsPLAYINFO* player, const ServerArea* area) {
    if (!player || !area || !player->lpsmSock || !player->bInGame || !player->dwSerial) return 0;
    if (player->bHidden && player->nAdminLevel > 0) return 0;
    if (player->nField != AreaFieldNumber(area)) return 0;
    return IsPlayerDeadForMonsters(player) ? 0 : 1;
}

namespace {

// The nearest targetable player among the given slots (ascending; null: the whole table), or none.
rsPLAYINFO* NearestTargetablePlayer(const smUNIT& monster, const int16_t* slots, int count) {
    rsPLAYINFO* best = nullptr;
    int64_t bestDistance2 = TARGET_CHOICE_RANGE * TARGET_CHOICE_RANGE + 1;
    for (int k = 0; k < count; ++k) {
        rsPLAYINFO& p = PlayerTable[slots ? slots[k] : k];
        if (!IsTargetablePlayer(&p, monster.serverArea)) continue;
        const int64_t d2 = Distance2(monster, p);
        if (d2 < bestDistance2) {
            best = &p;
            bestDistance2 = d2;
        }
    }
    return best;
}

// The slots of the players in the game, ascending, taken at most once a units step: every monster
// looking for a target in that step walks them instead of the whole player table (each slot is
// large, and most are free). No player comes into the game during the step; one who leaves is
// still listed and fails the full check.
struct InGameSlots {
    int16_t slots[MAX_PLAYER_CAPACITY];
    int count = 0;
    bool taken = false;

    void Take() {
        count = 0;
        for (int i = 0; i < PlayerCapacity && i < MAX_PLAYER_CAPACITY; ++i) {
            const rsPLAYINFO& p = PlayerTable[i];
            if (p.lpsmSock && p.bInGame && p.dwSerial) slots[count++] = static_cast<int16_t>(i);
        }
        taken = true;
    }
};
InGameSlots StepPlayers;

} // namespace

rsPLAYINFO* ChooseTargetPlayer(smUNIT* monster) {
    if (!monster || !monster->serverArea || !PlayerTable) return nullptr;
    return NearestTargetablePlayer(*monster, nullptr, PlayerCapacity);
}

namespace {

// The server's units of its own kinds take their step through its controllers.
struct ServerStepRegistrar {
    ServerStepRegistrar() { UnitServerStep = StepServerUnit; }
} TheServerStepRegistrar;

} // namespace

int StepServerUnits() {
    if (!ServerUnits) return 0;
    int stepped = 0;
    StepPlayers.taken = false;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (!u.inUse) continue;
        if (u.smCharInfo.kind == UNIT_KIND_MONSTER && u.controller == UNIT_CONTROL_SERVER_MONSTER &&
            !IsDead(u) && !u.ownerPlayer) {
            if (u.targetPlayer && !IsTargetablePlayer(u.targetPlayer, u.serverArea)) u.targetPlayer = nullptr;
            if (!u.targetPlayer && !u.targetUnit && u.serverArea && PlayerTable) {
                if (!StepPlayers.taken) StepPlayers.Take();
                u.targetPlayer = NearestTargetablePlayer(u, StepPlayers.slots, StepPlayers.count);
            }
        }
        pCurrentUnit = &u;
        if (ReleaseIfLongDead(u)) continue;
        // What the players near it are streamed: its last state record, made from its newest steps.
        if (u.Main() && u.inUse)
            u.BuildStreamPacket(u.streamPacket, STATE_RECORD_STEPS / UNIT_STEP_WORLD_STEPS,
                                UNIT_STEP_WORLD_STEPS);
        ++stepped;
    }
    pCurrentUnit = nullptr;
    return stepped;
}

int CreditMonsterKill(smUNIT* monster) {
    if (!monster || !monster->inUse || !monster->killerPlayer || !IsDead(*monster)) return 0;
    rsPLAYINFO* killer = monster->killerPlayer;
    // Cleared first: whatever else ends this life later finds nothing left to pay.
    monster->killerPlayer = nullptr;
    if (!killer->lpsmSock || !killer->bInGame || !killer->dwSerial) return 0;
    // A killer in a party shares the kill with the members near it.
    rsPLAYINFO* leader = killer->nPartyRole ? killer->pPartyLeader : nullptr;
    if (!leader || !SharePartyExperience(leader, monster, killer))
        GrantExperience(killer, monster->monsterInfo.experience);
    ItemHolder holder;
    const bool dropped = RollMonsterDrop(killer, monster, &holder);
    if (dropped && leader && holder.item.code == ITEM_CODE_GOLD &&
        SharePartyGold(leader, &holder.item, killer)) {
        // Shared gold goes to the members directly rather than to the ground.
    } else if (dropped && monster->serverArea) {
        holder.state = 1;
        if (GroundItemSlot* slot = AddGroundItem(monster->serverArea, &holder, monster->pX >> 8,
                                                 monster->pY >> 8, monster->pZ >> 8, killer->dwSerial))
            BroadcastGroundItem(monster->serverArea, slot);
    }
    OnEventMonsterKilled(killer, monster);
    // The linked server hears of every kill paid here.
    AddKillLog(monster, killer, monster->serverArea);
    return 1;
}

int CreditMonsterKills() {
    if (!ServerUnits) return 0;
    int credited = 0;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        // The killer first: it is unset in nearly every unit, and it is the one field of the
        // unit this test then reads.
        if (u.killerPlayer && u.inUse && u.smCharInfo.kind == UNIT_KIND_MONSTER)
            credited += CreditMonsterKill(&u);
    }
    return credited;
}
