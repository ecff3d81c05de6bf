// The rules a server-run monster's step calls, over the server's units, the area lists and the
// player table.
#include "world/monster_rules.h"

#include "base/random_range.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_checks.h"
#include "protocol/unit_hit_messages.h"
#include "protocol/world_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/rules/item_grants.h"
#include "server/rules/player_combat_values.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"

#include <cstdlib>
#include <cstring>

namespace {

// Carries out what a server-run monster does to players and to other units: it finds who is in
// reach, works out hits, summons, explosions and heals, and sends the resulting messages.
// SendMonsterAttack and SendTransAttack differ only in the damage range they draw from; both end
// in SendHit, which takes the damage through the player's timed effects before sending it.
// MonsterAreaAttack builds on SendTransAttack by scaling the monster's attack values for the
// length of its loop. Places are stored in 1/256 units and brought to whole units before distances
// are compared. Timed effects are not swept: one that has ended is cleared when it is next read.
constexpr int NEAR_HEIGHT = 80;
constexpr int PLAYER_HEIGHT = 60;
constexpr int PLAYER_AXIS = 4096;
constexpr int64_t WATCH_RANGE2 = 294912; // 543 world units
constexpr int SERVER_MONSTER_CONTROL = 5;
constexpr int SUMMON_HOME_RANGE = 0x100000;
constexpr int ACTIVITY_VALUE = 256;

// The boss whose value follows the crowd around it, and that value by players near.
constexpr int32_t CROWD_BOSS = 0x1600;
constexpr int CROWD_RANGE = 260;
// The two limits fit the ten rows: up to 6 players use row 0, 7 to 15 use rows 1 to 9, and more
// than 15 stay on row 9.
constexpr int CROWD_QUIET = 6, CROWD_FULL = 15;
// The first column is the normal value, the second the one used below a fifth of the boss's life.
constexpr int CrowdTable[10][2] = {{1800, 2300}, {1900, 2400}, {2000, 2550}, {2150, 2650}, {2300, 2800},
                                   {2400, 2900}, {2500, 3000}, {2600, 3100}, {2700, 3200}, {2800, 3300}};

// Effect entries of a player the monster rules read.
constexpr int AURA_END = 24, AURA_PERCENT = 25;
// These are positions in the player's effect array, each holding the tick at which the effect
// ends; the amount lies in the entry after it.
constexpr int FlatReductions[] = {16, 28, 82};
constexpr int UNDEAD_REDUCTION = 20;
constexpr int PERCENT_REDUCTION = 38;
constexpr int REFLECT = 40;
// 184 and 185 are positions in the effect array, but 160 is a value: entry 184 must hold it before
// entry 185 counts as an end time.
constexpr int KIND_ENTRY = 184, KIND_FLAT = 160, KIND_FLAT_END = 185;

constexpr int32_t HIT_FLAGS = 128;
constexpr int32_t HIT_WORD = 8192;
constexpr int SIEGE_FIELD = 33;
// The second code stops monster hits in every field, the first only in the siege field.
constexpr int32_t CASTLE_PROTECTION = 0x080A0100, FULL_PROTECTION = 0x080B0500;
struct TowerKind {
    int32_t code;
    uint32_t word;
};
constexpr TowerKind TowerKinds[] = {{0x5022, 0x0004FF4E}, {0x5021, 0x0003FF4F}, {0x5020, 0x0001FF50}};
constexpr int32_t CountedBosses[] = {0x1670, 0x21D0};
constexpr uint32_t COUNTED_BOSS_WORD = 0x0000FF48;

constexpr uint32_t EVENT_REWARD_ITEM = 0x09010100;
constexpr int32_t STUN_FREEING_MONSTER = 0x1340;
constexpr int64_t CLAN_HEAL_RANGE2 = 3276800;
constexpr int CLAN_HEAL_UNITS = 3;

// The shift rounds down rather than towards zero: -300 becomes -2.
int Whole(int fine) {
    return fine >> 8;
}

// Looks at life alone; a unit with life left that is already in its death motion passes. Dying
// tests that motion.
bool IsAlive(const smUNIT& u) {
    return u.smCharInfo.life > 0;
}

bool Dying(const smUNIT& u) {
    return u.motion && u.motion->stateCode == MOTION_STATE_DIE;
}

bool Connected(const rsPLAYINFO* p) {
    return p && p->lpsmSock;
}

// An area without a field record falls back to its index in AreaTable. The -1 stands for no area
// or one outside the table, and callers compare it with a player's field or refuse it.
int AreaFieldOf(const smUNIT* unit) {
    const ServerArea* area = unit->serverArea;
    if (!area || !AreaTable) return -1;
    if (area->field) return area->field->FieldNumber;
    const ptrdiff_t i = area - AreaTable;
    return i >= 0 && i < SERVER_AREA_COUNT ? static_cast<int>(i) : -1;
}

// A unit of the same area list within a horizontal range and a height (world units).
bool Within(const smUNIT& a, const smUNIT& b, int range, int height) {
    // Squares are taken in 64 bits, as whole-unit distances across a world can exceed what 32 bits
    // hold when squared. Both limits are exclusive: a unit exactly at the range is outside.
    const int64_t dx = Whole(a.pX) - Whole(b.pX), dz = Whole(a.pZ) - Whole(b.pZ);
    const int dy = Whole(a.pY) - Whole(b.pY);
    return dy < height && dy > -height && dx * dx + dz * dz < static_cast<int64_t>(range) * range;
}

// A player near a point in the ground plane (world units): squared distance below range2 and both
// offsets below the axis limit.
bool PlayerNear(const rsPLAYINFO& p, int x, int z, int64_t range2) {
    // Height is not looked at; callers that care test it themselves. The axis limit matters only
    // when the range itself is above 4096.
    const int64_t dx = Whole(p.x) - x, dz = Whole(p.z) - z;
    return dx * dx + dz * dz < range2 && dx < PLAYER_AXIS && dx > -PLAYER_AXIS && dz < PLAYER_AXIS &&
           dz > -PLAYER_AXIS;
}

// Without a table the count is 0, so the loops over the players need no test of their own.
int PlayerSlots() {
    return PlayerTable ? PlayerCapacity : 0;
}

// The info pointer is written only on a match; with a null answer it keeps what the caller put
// there.
const smUNITINFO* RowOfCode(int32_t code, const sMONSTER_INFO** info) {
    for (int i = 0; i < nMonsterRows; ++i)
        if (MonsterRows[i].monsterCode == code) {
            *info = &MonsterInfos[i];
            return &MonsterRows[i];
        }
    return nullptr;
}

// Whole-number division drops the fraction: 50 percent of 7 is 3.
int PercentOf(int value, int percent) {
    return value * percent / 100;
}

// An effect of the player that runs now; one whose end has passed is cleared.
bool EffectRuns(PlayerCombatValues& v, int end, int values) {
    // The entry holds the end tick, and 0 means the effect is not running. On expiry the end and
    // the given number of entries after it are zeroed: for end 38 and one value, entries 38 and
    // 39.
    int32_t& e = v.effects[end];
    if (!e) return false;
    if (TickBefore(static_cast<uint32_t>(e), dwServerTick)) {
        for (int i = 0; i <= values; ++i)
            v.effects[end + i] = 0;
        return false;
    }
    return true;
}

void ClearPassedMark(PlayerTimedMark& mark) {
    if (mark.end && TickBefore(mark.end, dwServerTick)) mark = {};
}

// A monster's hit of a given damage on a player, with the player's protections, reductions and
// reflection: the send result, or 0 when it was cancelled or had no connection.
int SendHit(smUNIT* monster, rsPLAYINFO* player, int damage) {
    const smUNITINFO& c = monster->smCharInfo;
    // Units that belong to a castle clan do not hurt that clan's members; the clan code is tested
    // first, so players without a clan are not matched with monsters without one.
    if (monster->castleClanCode && player->nClanCode == monster->castleClanCode) return 0;
    sUNIT_HIT m = MakeUnitHit(static_cast<int32_t>(monster->serverId), player->dwSerial, player->x, player->y,
                              player->z, 0, HIT_WORD, 0);
    uint32_t flags = HIT_FLAGS;
    m.skill = static_cast<int16_t>(c.level);
    m.skillLevel = static_cast<int16_t>(c.attackRating);

    PlayerCombatValues& v = *CombatValuesOf(player);
    // After these two calls a non-zero end means the mark is still running, which the tests below
    // depend on.
    ClearPassedMark(v.itemProtection);
    ClearPassedMark(v.monsterHalving);
    for (const TowerKind& t : TowerKinds)
        if (c.monsterCode == t.code) SetUnitHitStatus(&m, t.word);
    if (v.monsterHalving.end && v.monsterHalving.code == c.monsterCode) {
        m.skill = static_cast<int16_t>(c.level);
        m.skillLevel = static_cast<int16_t>(c.attackRating);
        // Halving comes before all reductions, and the order changes the result. Damage 100 is
        // halved to 50; a flat 10 leaves 40, 20 percent against undead leaves 32, a general 25
        // percent leaves 24, and 10 percent reflection takes 2 and leaves 22.
        damage /= 2;
    }
    if (v.itemProtection.end &&
        (v.itemProtection.code == FULL_PROTECTION ||
         (v.itemProtection.code == CASTLE_PROTECTION && player->nField == SIEGE_FIELD)))
        return 0;

    for (int end : FlatReductions)
        if (EffectRuns(v, end, 1)) {
            damage -= v.effects[end + 1];
            // Only a result below zero cancels the hit; exactly 0 is still sent as a hit without
            // damage.
            if (damage < 0) return 0;
        }
    // EffectRuns stands first so that an ended effect is cleared whatever kind of monster strikes.
    if (EffectRuns(v, UNDEAD_REDUCTION, 1) && c.unitSubtype == UNIT_SUBTYPE_UNDEAD)
        damage -= PercentOf(damage, v.effects[UNDEAD_REDUCTION + 1]);
    if (EffectRuns(v, PERCENT_REDUCTION, 1)) damage -= PercentOf(damage, v.effects[PERCENT_REDUCTION + 1]);
    if (EffectRuns(v, REFLECT, 1)) {
        const int reflected = PercentOf(damage, v.effects[REFLECT + 1]);
        damage -= reflected;
        // The reflected amount goes into the upper 16 bits beside the fixed flags: 30 reflected
        // gives 0x001E0080.
        flags |= static_cast<uint32_t>(reflected) << 16;
    }
    if (damage < 0) return 0;
    if (v.effects[KIND_ENTRY] == KIND_FLAT && EffectRuns(v, KIND_FLAT_END, 1)) {
        damage -= v.effects[KIND_FLAT_END + 1];
        if (damage < 0) return 0;
    }
    // The status word is set only while both of the boss's first two counters are 0.
    for (int32_t code : CountedBosses)
        if (c.monsterCode == code && !monster->specialCounters[0] && !monster->specialCounters[1])
            SetUnitHitStatus(&m, COUNTED_BOSS_WORD);
    // Set only now because the reflection above may have added to the flags.
    SetUnitHitFlags(&m, flags);
    m.damage = damage;
    m.hitCheck = MakeUnitHitCheck(damage, player->x, player->y, player->z);
    // Tested this late, so a player without a connection still has ended effects cleared, but the
    // hit is not added to the totals below.
    if (!Connected(player)) return 0;
    ++v.hitCount;
    v.damageSum += damage;
    // The check is taken over the message, so the damage, flags and status must be final before
    // this line. The message code is changed after it.
    m.check = MakeAttackResultCheck(&m);
    if (bAttackResultMode && v.attackResultMark && !TickBefore(dwServerTick, v.attackResultTime)) {
        // The new code stays in the message, so the player's own copy below is sent with it too.
        m.head.code = MSG_ATTACK_RESULT;
        PassAttackResult(player, &m);
    }
    return player->lpsmSock->Send(&m, sizeof m, 1);
}

void SendTo(rsPLAYINFO* player, const void* message, int size) {
    if (Connected(player)) player->lpsmSock->Send(message, size, 1);
}

} // namespace

uint32_t BossAliveTime = 0;
int MonsterHitChance = 100;

// On 0 the three outputs are left untouched, so the caller must test the answer before using them.
// The place is in 1/256 units.
int GetServerPlayerPlace(const rsPLAYINFO* player, int* x, int* y, int* z) {
    if (!Connected(player) || !player->dwSerial) return 0;
    *x = player->x;
    *y = player->y;
    *z = player->z;
    return 1;
}

uint32_t GetServerPlayerId(const rsPLAYINFO* player) {
    return player ? static_cast<uint32_t>(player->dwSerial) : 0;
}

int SendMonsterHealToOwner(rsPLAYINFO* owner, smUNIT* monster, int amount) {
    if (!Connected(owner) || !monster) return 0;
    // The heal of a unit goes as a skill use whose skill word is the amount.
    const sSKILL_USE m = MakeSkillUse(MSG_SKILL_CAST, static_cast<int32_t>(monster->serverId),
                                      static_cast<uint32_t>(amount), 0, 0);
    return owner->lpsmSock->Send(&m, SKILL_USE_SIZE, 1);
}

// The first match in list order, not the nearest unit.
smUNIT* FindMonsterNear(smUNIT* unit, int range) {
    if (!unit || !unit->serverArea) return nullptr;
    ServerArea* area = unit->serverArea;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i) {
        smUNIT* u = area->monsters[i];
        if (u && u != unit && IsAlive(*u) && !u->noSummonTarget && Within(*unit, *u, range, NEAR_HEIGHT))
            return u;
    }
    return nullptr;
}

smUNIT* FindUnitByMaster(smUNIT* master) {
    if (!master || !ServerUnits) return nullptr;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (!u.inUse || &u == master || u.masterUnit != master || !IsAlive(u)) continue;
        // When the master has an owner, a unit naming that master must have the same owner to
        // count.
        if (master->ownerPlayer && u.ownerPlayer != master->ownerPlayer) continue;
        return &u;
    }
    return nullptr;
}

// A missing area gives -1, while a spawn point outside the array gives 0.
int GetSpawnGroupCount(smUNIT* unit) {
    if (!unit || !unit->serverArea) return -1;
    const int group = unit->spawnPoint;
    return group >= 0 && group < AREA_SPAWN_POINTS ? unit->serverArea->spawnPointCounts[group] : 0;
}

int GetBossCrowdValue(smUNIT* unit) {
    if (!unit || unit->smCharInfo.monsterCode != CROWD_BOSS) return 0;
    const int field = AreaFieldOf(unit);
    const int ux = Whole(unit->pX), uy = Whole(unit->pY), uz = Whole(unit->pZ);
    int players = 0;
    // Mend: only the first 64 slots (the table's size where these rules were made) were counted, and
    // a player in a later slot was in no crowd. Every slot of the table counts.
    for (int i = 0; i < PlayerSlots(); ++i) {
        const rsPLAYINFO& p = PlayerTable[i];
        if (!p.lpsmSock || p.nField != field) continue;
        const int dy = Whole(p.y) - uy;
        if (dy >= PLAYER_HEIGHT || dy <= -PLAYER_HEIGHT) continue;
        if (PlayerNear(p, ux, uz, static_cast<int64_t>(CROWD_RANGE) * CROWD_RANGE)) ++players;
    }
    int row = 0;
    if (players > CROWD_FULL)
        row = 9;
    else if (players > CROWD_QUIET)
        row = players - CROWD_QUIET;
    const smUNITINFO& c = unit->smCharInfo;
    return CrowdTable[row][c.life < c.lifeMax / 5 ? 1 : 0];
}

smUNIT* SummonMonster(smUNIT* summoner, int monsterCode, int x, int y, int z, int limit) {
    if (!summoner || !summoner->serverArea) return nullptr;
    ServerArea* area = summoner->serverArea;
    // All refusals come before the unit is initialised, so a refused summon changes neither the
    // area's counts nor a unit.
    if (GetSpawnGroupCount(summoner) >= limit) return nullptr;
    const sMONSTER_INFO* info = nullptr;
    const smUNITINFO* row = RowOfCode(monsterCode, &info);
    if (!row) return nullptr;
    smUNIT* unit = FindFreeServerUnit();
    if (!unit) return nullptr;
    unit->Init();
    unit->ownStage = area->stage;
    unit->SetPosition(x, y, z, summoner->angleX, summoner->angleY, summoner->angleZ);
    unit->wanderX = x;
    // The height is read back from the unit after SetPosition, while x and z are the values asked
    // for.
    unit->wanderY = unit->pY;
    unit->wanderZ = z;
    unit->wanderRadius2 = SUMMON_HOME_RANGE;
    // The summoned unit takes over the summoner's spawn point, the same index by which the limit
    // above is looked up.
    unit->spawnPoint = summoner->spawnPoint;
    unit->spawnGroup = summoner->spawnGroup;
    unit->serverArea = area;
    unit->serverId = NewObjectSerial();
    unit->controller = SERVER_MONSTER_CONTROL;
    std::memcpy(&unit->smCharInfo, row, sizeof unit->smCharInfo);
    // Must follow the copy of the row, which would overwrite the id.
    unit->smCharInfo.serial = static_cast<int32_t>(unit->serverId);
    std::memcpy(&unit->monsterInfo, info, sizeof unit->monsterInfo);
    char model[sizeof row->modelFile + 1];
    std::memcpy(model, row->modelFile, sizeof row->modelFile);
    model[sizeof row->modelFile] = '\0';
    unit->LoadModelAsync(model);
    unit->targetPlayer = nullptr;
    unit->targetUnit = nullptr;
    unit->serverStunSteps = 0;
    // Raised whether or not the list has room for the unit; a removal has to lower it again, as
    // ReleaseRuleMonsters does.
    ++area->liveMonsters;
    AddAreaMonster(area, unit);
    unit->activityValue = ACTIVITY_VALUE;
    unit->lastActivityTime = dwServerTick;

    sMONSTER_INFO& mi = unit->monsterInfo;
    if (mi.potionCount > 0)
        mi.potionCount = win_rand() % 100 < mi.potionRate ? 1 + win_rand() % mi.potionCount : 0;
    smUNITINFO& c = unit->smCharInfo;
    // The two weakenings multiply when both are on: an attack of 200 becomes 150 and then 75. Only
    // the unit's own copy is changed, so the row keeps its strength for the next summon.
    for (int percent : {bWeakenA ? 75 : 0, bWeakenB ? 50 : 0}) {
        if (!percent) continue;
        c.attackMin = PercentOf(c.attackMin, percent);
        c.attackMax = PercentOf(c.attackMax, percent);
        mi.skillAttack[0] = static_cast<int16_t>(PercentOf(mi.skillAttack[0], percent));
        mi.skillAttack[1] = static_cast<int16_t>(PercentOf(mi.skillAttack[1], percent));
    }
    if (bWeakenC) c.attackRating = PercentOf(c.attackRating, 80);
    ++nMonstersCreated;
    unit->SetMotion(MOTION_STATE_STAND);
    unit->walkingToTarget = 0;
    unit->walkTargetX = unit->walkTargetZ = 0;
    return unit;
}

int ApplyPlayerAuraDamage(rsPLAYINFO* player, smUNIT* monster) {
    if (!player || !monster) return 1;
    PlayerCombatValues& v = *CombatValuesOf(player);
    if (!EffectRuns(v, AURA_END, 1) || monster->smCharInfo.unitSubtype != UNIT_SUBTYPE_UNDEAD) return 1;
    smUNITINFO& c = monster->smCharInfo;
    // The damage is based on the monster's own attack range, not the player's. A draw of 50 at 200
    // percent gives 100; resistance 30 leaves 70, and absorb 10 leaves 63.
    int damage = RandomRange(c.attackMin, c.attackMax) * v.effects[AURA_PERCENT] / 100;
    int resistance = c.resist[0];
    if (resistance > 100) resistance = 100;
    // A negative resistance adds damage, at most doubling it.
    if (resistance < -100) resistance = -100;
    damage -= PercentOf(damage, resistance);
    damage -= PercentOf(damage, c.absorb);
    if (damage > 0) {
        c.life = static_cast<int16_t>(c.life - damage);
        if (c.life < 1) {
            monster->SetMotion(MOTION_STATE_DIE);
            monster->killerPlayer = player;
        }
    }
    // The player is told the amount even when it is 0 or less and took no life.
    const sSKILL_USE m = MakeSkillUse(MSG_SKILL_CAST_B, damage, AURA_SKILL_NUMBER, 0, 0);
    SendTo(player, &m, SKILL_USE_SIZE);
    return 1;
}

int SendMonsterEventToOwner(rsPLAYINFO* player, smUNIT* monster, int kind, int value) {
    if (!Connected(player) || !monster) return 0;
    // The item is given before the message is built, because the message carries the result of the
    // giving.
    const int32_t reward =
        (kind == 2 || kind == 3) && value == 1 ? GiveItemByCode(player, EVENT_REWARD_ITEM) : 0;
    // Kinds 16 and 40 send the caller's value and kind. For other kinds the monster's stored event
    // values go out, and the arguments only decide about the reward.
    const sQUEST_EVENT m = kind == 16 || kind == 40
                               ? MakeQuestEvent(value, kind, reward)
                               : MakeQuestEvent(monster->eventValues[0], monster->eventValues[1], reward);
    player->lpsmSock->Send(&m, sizeof m, 1);
    return 1;
}

int MonsterAreaAttack(smUNIT* monster, rsPLAYINFO* target, int range, int percent256) {
    if (!monster || !target || !monster->serverArea) return 0;
    const int field = AreaFieldOf(monster);
    if (field < 0) return 0;
    // The target takes the first place in both lists, which is why the loop below skips it and
    // both counts start at 1.
    rsPLAYINFO* hits[MONSTER_AREA_HITS_MAX] = {target};
    rsPLAYINFO* watchers[MONSTER_WATCHERS_MAX] = {target};
    int hitCount = 1, watcherCount = 1;
    const int tx = Whole(target->x), ty = Whole(target->y), tz = Whole(target->z);
    // Mend: as for the crowd, a player past the first 64 slots was never hit.
    for (int i = 0; i < PlayerSlots(); ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        if (!p.lpsmSock || p.nField != field || &p == target) continue;
        const int dy = Whole(p.y) - ty;
        // Being hit needs a small difference in height, watching does not. When the hit list is
        // full, further players can still become watchers.
        if (hitCount < MONSTER_AREA_HITS_MAX && dy < PLAYER_HEIGHT && dy > -PLAYER_HEIGHT &&
            PlayerNear(p, tx, tz, static_cast<int64_t>(range) * range))
            hits[hitCount++] = &p;
        if (watcherCount < MONSTER_WATCHERS_MAX && PlayerNear(p, tx, tz, WATCH_RANGE2))
            watchers[watcherCount++] = &p;
    }
    smUNITINFO& c = monster->smCharInfo;
    // Kept because SendTransAttack reads the range from the unit itself: it is scaled for the loop
    // and must be put back, or each area attack would change the monster's strength. The scale is
    // in 256ths, so 128 turns a minimum of 40 into 20.
    const int32_t attackMin = c.attackMin, attackMax = c.attackMax;
    c.attackMin = attackMin * percent256 / 256;
    c.attackMax = attackMax * percent256 / 256;
    // Starts at 1: the main target gets no damage from this method, though its id is in the siege
    // data sent below.
    for (int i = 1; i < hitCount; ++i)
        SendTransAttack(monster, hits[i]);
    c.attackMin = attackMin;
    c.attackMax = attackMax;

    // The client keeps the siege data only from a message of the whole block, so the block goes
    // whole (the ids after the count are zero); a message of the ids alone was dropped unread.
    int32_t ids[MONSTER_AREA_HITS_MAX];
    for (int i = 0; i < hitCount; ++i)
        ids[i] = hits[i]->dwSerial;
    const sSIEGE_DATA m = MakeSiegeData(static_cast<int32_t>(monster->serverId), ids, hitCount);
    for (int i = 0; i < watcherCount; ++i)
        SendTo(watchers[i], &m, SIEGE_DATA_SIZE);
    return 1;
}

int SendMonsterAttack(smUNIT* monster, rsPLAYINFO* player) {
    if (!monster || !player) return 0;
    const int16_t* skill = monster->monsterInfo.skillAttack;
    return SendHit(monster, player, RandomRange(skill[0], skill[1]));
}

int SendTransAttack(smUNIT* monster, rsPLAYINFO* player) {
    if (!monster || !player) return 0;
    return SendHit(monster, player,
                   RandomRange(monster->smCharInfo.attackMin, monster->smCharInfo.attackMax));
}

int MonsterExplode(smUNIT* monster) {
    if (!monster || !monster->serverArea) return 0;
    ServerArea* area = monster->serverArea;
    // Drawn once, so all units in reach start from the same damage and differ only by their
    // absorb: 300 against absorb 10 takes 270.
    const int damage = RandomRange(monster->monsterInfo.skillAttack[0], monster->monsterInfo.skillAttack[1]);
    const int range = monster->monsterInfo.skillArea;
    const int32_t clan = monster->smCharInfo.clanCode;
    rsPLAYINFO* owner = monster->ownerPlayer;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i) {
        smUNIT* u = area->monsters[i];
        if (!u || u == monster || !IsAlive(*u) || !Within(*monster, *u, range, NEAR_HEIGHT)) continue;
        // Units of the exploding monster's clan are spared; clan code 0 means no clan and spares
        // nobody.
        if (clan && u->smCharInfo.clanCode == clan) continue;
        smUNITINFO& c = u->smCharInfo;
        c.life = static_cast<int16_t>(c.life - (damage - PercentOf(damage, c.absorb)));
        if (c.life < 1) {
            c.life = 0;
            u->SetMotion(MOTION_STATE_DIE);
            // A kill is credited only when the owner is connected and is also the summoner, and it
            // is then worth half the experience, halved in the dead unit's own copy. With any
            // other owner the exploding monster dies as well; without one it just drops its
            // targets.
            if (Connected(owner) && owner == monster->summoner) {
                u->monsterInfo.experience /= 2;
                u->killerPlayer = owner;
                u->killerUnit = monster;
            } else if (owner) {
                monster->smCharInfo.life = 0;
                monster->SetMotion(MOTION_STATE_DIE);
            } else {
                monster->targetPlayer = nullptr;
                monster->targetUnit = nullptr;
            }
        } else if (!Dying(*u)) {
            u->SetMotion(MOTION_STATE_HIT);
        }
    }
    return 0;
}

// Only one monster code has this power. The stun is lifted by setting the remaining steps to 0,
// and the monster's own stun is left alone.
int ClearNearbyStun(smUNIT* monster, int range) {
    if (!monster || monster->smCharInfo.monsterCode != STUN_FREEING_MONSTER || !monster->serverArea) return 0;
    ServerArea* area = monster->serverArea;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i) {
        smUNIT* u = area->monsters[i];
        if (u && u != monster && IsAlive(*u) && Within(*monster, *u, range, NEAR_HEIGHT))
            u->serverStunSteps = 0;
    }
    return 0;
}

int HealClanUnits(rsPLAYINFO* player) {
    if (!player || !player->nClanCode || player->nField < 0 || player->nField >= SERVER_AREA_COUNT) return 1;
    ServerArea* area = AreaOfField(player->nField);
    if (!area) return 1;
    smUNIT* near[CLAN_HEAL_UNITS] = {};
    int count = 0;
    const int64_t px = Whole(player->x), py = Whole(player->y), pz = Whole(player->z);
    // Takes the first three clan units in list order that are in range, not the nearest three.
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE && count < CLAN_HEAL_UNITS; ++i) {
        smUNIT* u = area->monsters[i];
        if (!u || u->smCharInfo.clanCode != player->nClanCode) continue;
        const int64_t dx = Whole(u->pX) - px, dy = Whole(u->pY) - py, dz = Whole(u->pZ) - pz;
        if (dx * dx + dy * dy + dz * dz < CLAN_HEAL_RANGE2) near[count++] = u;
    }
    if (!count) return 1;
    // The heal is shared out: at level 100 three units get 100 / 4 / 3 = 8 each and two get 12. A
    // unit without life still takes a share but is not healed.
    int heal = player->CharInfo.level / 4 / count;
    if (heal < 1) heal = 1;
    for (int i = 0; i < count; ++i) {
        smUNITINFO& c = near[i]->smCharInfo;
        if (c.life <= 0) continue;
        // Added up as an int and capped at the maximum before it is narrowed to the 16-bit life.
        const int life = c.life + heal;
        c.life = static_cast<int16_t>(life < c.lifeMax ? life : c.lifeMax);
    }
    return 1;
}

int SendToPlayersNear(rsPLAYINFO* player, void* message) {
    if (!player || !message) return 0;
    int32_t size = 0;
    // The length to send is read from the first four bytes, so the message must begin with its own
    // size.
    std::memcpy(&size, message, sizeof size);
    const int x = Whole(player->x), z = Whole(player->z);
    for (int i = 0; i < PlayerSlots(); ++i) {
        rsPLAYINFO& p = PlayerTable[i];
        // The player at the centre passes this test too and gets the message when connected.
        if (p.lpsmSock && PlayerNear(p, x, z, WATCH_RANGE2)) p.lpsmSock->Send(message, size, 1);
    }
    return 1;
}

int SendPositionEffectNear(rsPLAYINFO* player, const sEFFECT_AT& message) {
    // Works on a copy because the size and code are filled in here; callers need to set only the
    // effect and its place.
    sEFFECT_AT m = message;
    m.head.size = EFFECT_AT_SIZE;
    m.head.code = MSG_EFFECT_AT;
    return SendToPlayersNear(player, &m);
}
