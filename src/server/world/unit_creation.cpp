// Making the server's monsters and non-player characters: a group at a spawn point, a monster by
// name at a place, a player's summoned monster, and an area's non-player character.
#include "server/world/server_world.h"

#include "base/string_utils.h"
#include "gamedata/item_definitions.h"
#include "gamedata/motion_states.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "units/unit.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

// Builds units in a fixed order: take a free unit, place it, fill it from a monster row or a
// character record, then list it and adjust its values. CreateMonsterGroup is the common path for
// monsters; the by-name spawn and the player's summon call it for a single monster, then move it
// and bind it to its owner. CreateAreaNpc fills its unit separately, from a record and an optional
// information file. The area's liveMonsters count rises when a monster is filled, so whoever
// removes one has to lower it again.
int bWeakenA = 0, bWeakenB = 0, bWeakenC = 0;
int nAreaDayValue = -1;
int nNpcVariant = -1;
int nMonstersCreated = 0;
FixedSpawnPosition RulesFixedSpawn = {};

namespace {

constexpr int MONSTER_STATE = 5;
constexpr int NPC_STATE = 12;
// A squared distance in whole units: 0x190000 is 1280 squared. It replaces the smaller home range
// set by the placement.
constexpr int GROUP_RANGE = 0x190000;
constexpr int NPC_RANGE = 0x10000;
constexpr int IDLE_LIFE = 256;
constexpr int IDLE_LIFE_FIXED_SPAWN = 8192;
constexpr int MOTION_WALK = 80;
constexpr int MOTION_STAND = 64;
constexpr uint32_t SUMMON_BY_NAME_MS = 240000;
constexpr uint32_t PLAYER_SUMMON_MS = 1800000;
constexpr int SUMMON_FIELD = 32;
// In 1/256 units: whole units 22091 and 9673.
constexpr int SUMMON_X = 5655296, SUMMON_Z = 2476288;
// Keeps the raised life within the 16-bit value it is stored in.
constexpr int LIFE_LIMIT = 30000;
constexpr int OWNER_NAME_OFFSET = 97; // in the unit's information, inside the spare model text
constexpr int32_t MARKED_CODE = 5568, SECOND_MARKED_CODE = 20496;

// Monsters whose every potion is kept for their own use.
constexpr int32_t PotionKeepers[] = {5760, 6192, 6320, 8656, 8800, 8967, 9031, 9039, 9047};
constexpr char POTION_KEEPER_NAME[] = "King Fury";

// A unit taken for a new monster or character starts without what its last use left: owner,
// targets, timers, marks, shop lists.
void ClearServerValues(smUNIT* unit) {
    // Zeroes the whole stretch of the unit from monsterInfo through shopItems, so it depends on
    // the order in which smUNIT declares its fields. A field moved into or out of that stretch
    // changes what is cleared.
    char* from = reinterpret_cast<char*>(&unit->monsterInfo);
    char* to = reinterpret_cast<char*>(&unit->shopItems) + sizeof unit->shopItems;
    std::memset(from, 0, static_cast<size_t>(to - from));
    // Zero is a valid spawn point index, so "none" has to be -1.
    unit->spawnPoint = -1;
}

// Matches by address, not by content: a row of the table has its record at the same index. A
// copied row lies outside the table and is looked up through its own monsterInfo value instead.
const sMONSTER_INFO* InfoOfRow(const smUNITINFO* row) {
    for (int i = 0; i < nMonsterRows; ++i)
        if (&MonsterRows[i] == row) return &MonsterInfos[i];
    return GetMonsterInfo(row->monsterInfo);
}

// Expects a unit that has already been placed. The spawn point chosen by the placement is saved
// across the clearing, which would otherwise reset it to -1.
void FillMonster(ServerArea* area, smUNIT* unit, const smUNITINFO* row) {
    const int32_t point = unit->spawnPoint;
    ClearServerValues(unit);
    unit->spawnPoint = point;
    ++area->liveMonsters;
    unit->serverArea = area;
    unit->serverId = NewObjectSerial();
    unit->controller = MONSTER_STATE;
    std::memcpy(&unit->smCharInfo, row, sizeof unit->smCharInfo);
    // Has to follow the copy of the row, which overwrites the serial.
    unit->smCharInfo.serial = static_cast<int32_t>(unit->serverId);
    if (const sMONSTER_INFO* info = InfoOfRow(row))
        std::memcpy(&unit->monsterInfo, info, sizeof unit->monsterInfo);
    else
        std::memset(&unit->monsterInfo, 0, sizeof unit->monsterInfo);
    // One byte longer than the field, so a name that fills the field completely still ends in a
    // zero.
    char model[sizeof row->modelFile + 1];
    std::memcpy(model, row->modelFile, sizeof row->modelFile);
    model[sizeof row->modelFile] = '\0';
    unit->LoadModelAsync(model);
    unit->distinctCode = unit->monsterInfo.distinctionCode;
    unit->wanderRadius2 = GROUP_RANGE;
    for (int i = 0; i < 4; ++i)
        unit->monsterRules[i] = 0;
}

void ListMonster(ServerArea* area, smUNIT* unit) {
    AddAreaMonster(area, unit);
    unit->idleLife = RulesFixedSpawn.set ? IDLE_LIFE_FIXED_SPAWN : IDLE_LIFE;
    unit->createdTime = dwServerTick;
}

bool KeepsPotions(const smUNIT* unit) {
    for (int32_t code : PotionKeepers)
        if (unit->smCharInfo.monsterCode == code) return true;
    return std::strcmp(unit->smCharInfo.szName, POTION_KEEPER_NAME) == 0;
}

// Turns the row's potion count into this monster's own: with a count of 3 and a rate of 40, 40
// rolls in 100 give 1 to 3 potions and the rest give none. A count of zero or less returns early,
// which also avoids a remainder by zero.
void RollPotions(smUNIT* unit) {
    sMONSTER_INFO& info = unit->monsterInfo;
    if (info.potionCount <= 0) return;
    if (rand() % 100 < info.potionRate)
        info.potionCount = rand() % info.potionCount + 1;
    else
        info.potionCount = 0;
}

// Whole-number division drops the fraction: 75 percent of 33 is 24.
int Percent(int value, int percent) {
    return value * percent / 100;
}

// The two attack reductions multiply when both flags are up: an attack of 100 becomes 75, then 37.
// The third flag lowers only defence, to 80 percent. The unit's own copies change, never the
// shared row.
void Weaken(smUNIT* unit) {
    smUNITINFO& c = unit->smCharInfo;
    int16_t* skill = unit->monsterInfo.skillAttack;
    for (int flag : {bWeakenA ? 75 : 0, bWeakenB ? 50 : 0}) {
        if (!flag) continue;
        c.attackMin = Percent(c.attackMin, flag);
        c.attackMax = Percent(c.attackMax, flag);
        skill[0] = static_cast<int16_t>(Percent(skill[0], flag));
        skill[1] = static_cast<int16_t>(Percent(skill[1], flag));
    }
    if (bWeakenC) c.defence = Percent(c.defence, 80);
}

// The marker is 1 for the first of a group and 2 for those placed around it. The second code is
// marked only in the latter role, the first code in both.
void FinishMonster(smUNIT* unit, int marker) {
    Weaken(unit);
    if (unit->smCharInfo.monsterCode == MARKED_CODE ||
        (marker == 2 && unit->smCharInfo.monsterCode == SECOND_MARKED_CODE))
        unit->monsterMarker = marker;
    ++nMonstersCreated;
}

// Compares at most the field's length, so a row name without a closing zero is not read past its
// end. Case matters, and the first match wins.
const smUNITINFO* FindRowByName(const char* name) {
    for (int i = 0; i < nMonsterRows; ++i)
        if (std::strncmp(MonsterRows[i].szName, name, sizeof MonsterRows[i].szName) == 0)
            return &MonsterRows[i];
    return nullptr;
}

// Level 0 accepts any level, giving the first row with the code.
const smUNITINFO* FindRowByCode(int32_t code, int level) {
    for (int i = 0; i < nMonsterRows; ++i)
        if (MonsterRows[i].monsterCode == code && (level == 0 || MonsterRows[i].level == level))
            return &MonsterRows[i];
    return nullptr;
}

// The serial is kept beside the pointer because a player slot can pass to someone else;
// SummonPlayerMonster compares both before it treats a unit as this player's.
void GiveToPlayer(smUNIT* unit, rsPLAYINFO* player, uint32_t lifetime) {
    unit->summoner = player;
    unit->summonerSerial = player->dwSerial;
    unit->summonExpiry = dwServerTick + lifetime;
}

} // namespace

// Returns the last monster made. Null does not mean that nothing was made: when a later member
// finds no free unit or no floor, the earlier ones stay in the world, listed and counted. A count
// below 1 still makes the first monster.
smUNIT* CreateMonsterGroup(ServerArea* area, const smUNITINFO* row, int count) {
    if (!area || !row) return nullptr;
    smUNIT* first = FindFreeServerUnit();
    if (!first) return nullptr;
    // Failing here comes before FillMonster, so the area's live count needs no correction.
    if (!ChooseSpawnPoint(area, first)) {
        first->ReleaseModels();
        return nullptr;
    }
    FillMonster(area, first, row);
    first->angleY = static_cast<int>((GetTickCount() & 0x3FF) * 4);
    first->SetMotion(MOTION_WALK);
    first->moveMode = 2;
    ListMonster(area, first);
    // A keeper holds its full count and has it copied into its use counters; other monsters roll
    // for theirs. This applies to the first of the group only, as the followers always roll.
    if (KeepsPotions(first)) {
        const int potions = first->monsterInfo.potionCount;
        first->potionUses = potions;
        for (int16_t& uses : first->potionUses16)
            uses = static_cast<int16_t>(potions);
    } else {
        RollPotions(first);
    }
    FinishMonster(first, 1);
    smUNIT* last = first;
    for (int i = 1; i < count; ++i) {
        smUNIT* unit = FindFreeServerUnit();
        if (!unit) return nullptr;
        // Each follower is placed around the first monster, not around the one before it, so the
        // group does not trail away.
        if (!PlaceNearUnit(area, unit, first->pX, first->pY, first->pZ)) {
            unit->ReleaseModels();
            return nullptr;
        }
        FillMonster(area, unit, row);
        ListMonster(area, unit);
        RollPotions(unit);
        FinishMonster(unit, 2);
        last = unit;
    }
    return last;
}

// Takes the place in 1/256 units. The monster is first made at a spawn point and then moved, so
// the call fails in an area without a used spawn point, even though the point's position is not
// kept.
smUNIT* SpawnMonsterByName(const char* name, int x, int y, int z, rsPLAYINFO* owner) {
    if (!name) return nullptr;
    ServerArea* area = FindAreaAt(x, z);
    if (!area) return nullptr;
    const smUNITINFO* row = FindRowByName(name);
    if (!row) return nullptr;
    area->spawnAnywhere = 1;
    smUNIT* unit = CreateMonsterGroup(area, row, 1);
    if (!unit) return nullptr;
    unit->pX = x;
    unit->pY = y;
    unit->pZ = z;
    unit->wanderRadius2 = 0;
    unit->SetMotion(MOTION_STAND);
    unit->moveMode = 0;
    if (owner) {
        unit->monsterRules[4] = 0;
        unit->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
        char* ownerName = reinterpret_cast<char*>(&unit->smCharInfo) + OWNER_NAME_OFFSET;
        // The precision stops the read at the end of the owner's name field, and the size limits
        // the write and leaves room for the closing zero.
        std::snprintf(ownerName, sizeof unit->smCharInfo.headModelFile - 1, "%.*s",
                      static_cast<int>(sizeof owner->CharInfo.szName), owner->CharInfo.szName);
        GiveToPlayer(unit, owner, SUMMON_BY_NAME_MS);
    }
    return unit;
}

// Gives the player one summoned monster in the summon field, strengthened by the player's level.
// Kind 16 picks its code by class, kind 40 uses variants 1 to 3 as levels 118 to 120, and another
// kind is taken as the monster code itself.
smUNIT* SummonPlayerMonster(rsPLAYINFO* player, int kind, int variant) {
    if (!player) return nullptr;
    int32_t code = kind;
    int level = 0;
    if (kind == 16) {
        code = player->CharInfo.classCode < 5 ? 8224 : 8240;
    } else if (kind == 40) {
        code = 4880;
        if (variant >= 1 && variant <= 3) level = 117 + variant;
    }
    // Earlier summons go first, including any that SpawnMonsterByName bound to this player. They
    // are gone even if the new one then cannot be made.
    for (int i = 0; ServerUnits && i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (!u.inUse || u.summoner != player || u.summonerSerial != player->dwSerial) continue;
        u.ReleaseModels();
        if (ServerArea* area = u.serverArea) {
            --area->liveMonsters;
            RemoveAreaMonster(area, &u);
        }
    }
    const smUNITINFO* row = FindRowByCode(code, level);
    if (!row) return nullptr;
    ServerArea* area = AreaOfField(SUMMON_FIELD);
    if (!area) return nullptr;
    area->spawnAnywhere = 1;
    smUNIT* unit = CreateMonsterGroup(area, row, 1);
    if (!unit) return nullptr;
    unit->SetPosition(SUMMON_X, 0, SUMMON_Z, 0, unit->angleY, 0);
    unit->wanderRadius2 = 0;
    unit->SetMotion(MOTION_STAND);
    unit->moveMode = 0;
    GiveToPlayer(unit, player, PLAYER_SUMMON_MS);

    // The bonus percentage is one and a half times the levels above 60: level 100 gives 40 + 20 =
    // 60, so a life of 1000 becomes 1600. At level 60 or below nothing is added.
    int c = player->CharInfo.level - 60;
    if (c < 0) c = 0;
    c += c / 2;
    smUNITINFO& info = unit->smCharInfo;
    int life = info.life + info.life * c / 100;
    if (life < 0 || life > LIFE_LIMIT) life = LIFE_LIMIT;
    info.life = static_cast<int16_t>(life);
    info.lifeMax = info.life;
    info.attackMin += info.attackMin * c / 100;
    info.attackMax += info.attackMax * c / 100;
    for (int16_t& skill : unit->monsterInfo.skillAttack)
        skill = static_cast<int16_t>(skill + skill * c / 100);
    // Added after the potion roll, so even a roll of none leaves three.
    unit->monsterInfo.potionCount += 3;
    return unit;
}

// Makes no second character where one already stands at exactly the record's position. On success
// the record's id holds the new unit's serial.
int CreateAreaNpc(ServerArea* area, TransUnitInfo* record) {
    if (!area || !record) return 0;
    for (int i = 0; ServerUnits && i < SERVER_UNIT_COUNT; ++i) {
        const smUNIT& u = ServerUnits[i];
        if (u.inUse && u.smCharInfo.kind == UNIT_KIND_NPC && u.pX == record->x && u.pY == record->y &&
            u.pZ == record->z)
            return 0;
    }
    smUNIT* unit = FindFreeServerUnit();
    if (!unit) return 0;
    unit->Init();
    const uint32_t serial = NewObjectSerial();
    record->id = static_cast<int32_t>(serial);
    unit->serverId = serial;
    unit->pX = record->x;
    unit->pY = record->y;
    unit->pZ = record->z;
    // The record's reserved values carry the three angles.
    unit->angleX = record->reserved[0];
    unit->angleY = record->reserved[1];
    unit->angleZ = record->reserved[2];
    unit->wanderX = unit->pX;
    unit->wanderY = unit->pY;
    unit->wanderZ = unit->pZ;
    unit->serverArea = area;
    // Has to run before the information file is read, because it wipes monsterInfo, and before the
    // wander range and controller are set.
    ClearServerValues(unit);
    unit->wanderRadius2 = NPC_RANGE;
    unit->controller = NPC_STATE;
    std::memcpy(&unit->smCharInfo, &record->smCharInfo, sizeof unit->smCharInfo);

    char file[sizeof record->smCharInfo.headModelFile + 1];
    std::memcpy(file, record->smCharInfo.headModelFile, sizeof record->smCharInfo.headModelFile);
    file[sizeof record->smCharInfo.headModelFile] = '\0';
    // Mend: the record comes from a file an administrator's command writes, so its definition file
    // name is outside input; a path leading out of the game folder is not read.
    if (file[0] && IsPathInsideGameFolder(file)) {
        char chat[CHARACTER_CHAT_SIZE];
        LoadCharacterInfoFile(file, &unit->smCharInfo, &unit->monsterInfo, chat);
        unit->smCharInfo.szName[sizeof unit->smCharInfo.szName - 1] = '\0';
        const int cycle = unit->monsterInfo.appearInterval[1];
        // A character bound to days appears when the day's remainder by its cycle equals its own
        // number: on day 10 with a cycle of 7, only number 3 appears. A cycle of 0 means no
        // binding and is tested before the division.
        if (nAreaDayValue != -1 && cycle != 0 &&
            nAreaDayValue % cycle != unit->monsterInfo.appearInterval[0]) {
            unit->inUse = 0;
            return 0;
        }
        if (unit->monsterInfo.name[0]) {
            std::memcpy(unit->smCharInfo.szName, unit->monsterInfo.name, sizeof unit->smCharInfo.szName);
            unit->smCharInfo.szName[sizeof unit->smCharInfo.szName - 1] = '\0';
        }
        BindShopItems(unit);
        // The client opens the quest dialog of a talk by the event code its unit information
        // carries.
        unit->smCharInfo.npcEventCode = static_cast<int16_t>(unit->monsterInfo.services.eventCode);
        // From 1/256 units to a squared range in whole units: 25600 becomes 100, then 10000.
        const int range = unit->monsterInfo.moveRange >> 8;
        unit->wanderRadius2 = range * range;
    }
    // Set this late because both the record copy and the information file write into smCharInfo.
    unit->smCharInfo.serial = static_cast<int32_t>(serial);
    char model[sizeof unit->smCharInfo.modelFile + 1];
    std::memcpy(model, unit->smCharInfo.modelFile, sizeof unit->smCharInfo.modelFile);
    model[sizeof unit->smCharInfo.modelFile] = '\0';
    unit->LoadModelAsync(model);
    unit->ownStage = area->stage;
    if (unit->CountMotions(MOTION_WALK) == 0) unit->notMoving = 1;
    return 1;
}

// Resolves the three item code lists to definition pointers. Counts are clamped to
// 0..MONSTER_SHOP_ITEMS, and the slots past a count are set to null, so binding again leaves no
// old entries behind.
int BindShopItems(smUNIT* unit) {
    if (!unit) return 1;
    const sSHOP_LIST* lists[3] = {&unit->monsterInfo.weapons, &unit->monsterInfo.armour,
                                  &unit->monsterInfo.goods};
    for (int k = 0; k < 3; ++k) {
        int count = lists[k]->count;
        if (count < 0) count = 0;
        if (count > MONSTER_SHOP_ITEMS) count = MONSTER_SHOP_ITEMS;
        unit->shopCounts[k] = count;
        for (int i = 0; i < MONSTER_SHOP_ITEMS; ++i)
            unit->shopItems[k][i] =
                i < count ? FindItemDefinitionByCode(static_cast<uint32_t>(lists[k]->itemCodes[i])) : nullptr;
    }
    return 1;
}
