#include "net/message_codes.h"
#include "server/rules/castle_siege.h"

#include "gamedata/clan_code.h"
#include "gamedata/server_settings.h"
#include "gamedata/unit_info.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/log/server_logs.h"
#include "server/players/player_messages.h"
#include "server/players/server_messages.h"
#include "server/record/record_holdings.h"
#include "server/rules/castle_moves.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/server_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "win32.h"
#include "world/monster_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

CastleSiegeState CastleSiege;
CastleLeague League;
CastleSiegeSettings SiegeSettings;

const CastlePoint CastleGatePoint = {34552, 680, -25545};
const CastlePoint CastleCrystalPoint = {34559, 800, -31375};
const CastlePoint CastleTowerPoints[CASTLE_TOWER_COUNT] = {
    {34224, 646, -25857}, {34891, 646, -25857}, {33755, 686, -28297},
    {35351, 686, -28297}, {34151, 754, -30313}, {34952, 754, -30313},
};

namespace {

// The notice a league's siege posts at its start.
constexpr char TEXT_LEAGUE[] = "League";

constexpr int32_t CASTLE_BOSS_CODE = 0x1680;
constexpr int CASTLE_MARK = 2;
constexpr int MOTION_STAND = 64;
constexpr int MOTION_DIE = 288;
constexpr int ACTIVITY_VALUE = 256;
constexpr int32_t HOME_RADIUS2 = 0x100000;
constexpr int COUNT_CAP = 100;
constexpr int PERIODIC_MASK = 31;
constexpr int BROADCAST_SPAN = 32;
// The castle's hall, world units, open bounds.
constexpr int HALL_X_MIN = 37040, HALL_X_MAX = 37158;
constexpr int HALL_Z_MIN = -30286, HALL_Z_MAX = -30102;
constexpr int ADMIN_SETTINGS_LEVEL = 3;

// Soldier points: per kind the y, the two rows' z, and the left and right five x of a row.
struct SoldierLayout {
    int32_t y;
    int32_t rowZ[2];
    int32_t leftX[5], rightX[5];
};
constexpr SoldierLayout SOLDIER_LAYOUTS[CASTLE_SOLDIER_KIND_COUNT] = {
    {688, {-27968, -28052}, {33251, 33339, 33428, 33516, 33605}, {35497, 35586, 35674, 35763, 35851}},
    {706, {-29534, -29618}, {33590, 33679, 33767, 33856, 33945}, {35159, 35248, 35336, 35425, 35513}},
    {754, {-30882, -30967}, {33898, 33987, 34075, 34164, 34252}, {34852, 34941, 35029, 35118, 35206}},
};

// The state's score table and the spare one a crystal takes once the state gave its own away.
// Both live as long as the process, so a unit that still points at one never dangles.
SiegeScoreEntry OwnTable[SIEGE_TABLE_ROWS];
SiegeScoreEntry SpareTable[SIEGE_TABLE_ROWS];
static_assert(sizeof OwnTable == SIEGE_TABLE_BYTES);

// The owner notice of each player slot: the serial of the player it was set up for (another serial
// means first contact), its next time and its value. A player's league value beside it.
struct OwnerNoticeState {
    int32_t serial;
    uint32_t nextTime;
    int32_t value;
    int32_t leagueValue;
};
OwnerNoticeState NoticeStates[MAX_PLAYER_CAPACITY];

// A time of 0 was never set and is due at once, whatever the tick count reads.
bool Passed(uint32_t time) {
    return time == 0 || static_cast<int32_t>(dwServerTick - time) >= 0;
}

ServerArea* CastleArea() {
    return AreaOfField(CASTLE_SIEGE_FIELD);
}

bool IsOwnerClanMember(const rsPLAYINFO* player) {
    return IsCastleOwnerMember(player) != 0;
}

const smUNITINFO* FindCastleRow(int32_t code) {
    for (int i = 0; i < nMonsterRows; ++i)
        if (MonsterRows[i].monsterCode == code) return &MonsterRows[i];
    return nullptr;
}

const sMONSTER_INFO* InfoOfRow(const smUNITINFO* row) {
    const ptrdiff_t i = row - MonsterRows;
    return i >= 0 && i < MONSTER_ROWS_MAX ? &MonsterInfos[i] : nullptr;
}

// Every monster of the castle area leaves it and frees its unit.
void ReleaseCastleUnits(ServerArea* area) {
    if (!area) return;
    smUNIT* listed[AREA_UNIT_LIST_SIZE];
    int n = 0;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
        if (area->monsters[i]) listed[n++] = area->monsters[i];
    for (int i = 0; i < n; ++i) {
        listed[i]->ReleaseModels();
        RemoveAreaMonster(area, listed[i]);
        --area->liveMonsters;
    }
}

// The castle area's fixed entries in use (its NPC table) are released, each with its unit, as a
// removed entry is; the area's file is not written, so the next start stands them up again.
void ReleaseFixedEntries(ServerArea* area) {
    if (!area) return;
    for (TransUnitInfo& entry : area->npcRecords) {
        if (!entry.head.code) continue;
        entry.head.code = 0;
        if (smUNIT* unit = FindServerUnitBySerial(entry.id)) unit->ReleaseModels();
    }
}

int TowerIndex(int32_t code) {
    switch (code) {
    case CASTLE_UNIT_TOWER_FIRE:
        return 0;
    case CASTLE_UNIT_TOWER_LIGHTNING:
        return 1;
    case CASTLE_UNIT_TOWER_ICE:
        return 2;
    case CASTLE_UNIT_TOWER_PLAIN:
        return 3;
    default:
        return -1;
    }
}

int SoldierIndex(int32_t code) {
    for (int k = 0; k < CASTLE_SOLDIER_KIND_COUNT; ++k)
        if (CASTLE_UNIT_SOLDIERS[k] == code) return k;
    return -1;
}

uint8_t* SoldierCounts() {
    return CastleSiege.settings.soldiers;
}

void SetTowerKind(int tower, int kind) {
    CastleSiege.settings.towers[tower] = static_cast<int16_t>(kind);
}

bool IsCastleMarkedCode(int32_t code) {
    return code == CASTLE_BOSS_CODE || code == CASTLE_UNIT_GATE || code == CASTLE_UNIT_CRYSTAL ||
           TowerIndex(code) >= 0;
}

void SendTo(rsPLAYINFO* player, const void* message, int size) {
    if (player && player->lpsmSock) player->lpsmSock->Send(message, size, 1);
}

void SpawnAtPoint(ServerArea* area, int32_t code, const CastlePoint& p) {
    if (const smUNITINFO* row = FindCastleRow(code)) SpawnCastleUnit(area, row, p.x, p.y, p.z);
}

// The score message and the tower counts go to the castle siege log.
void WriteScoreLog() {
    sCASTLE_CHECK check{};
    const sCASTLE_SCORES_MESSAGE& m = CastleSiege.scoreMessage;
    static_assert(CASTLE_CHECK_CLANS <= CASTLE_SCORE_CLANS);
    for (int i = 0; i < CASTLE_CHECK_CLANS; ++i) {
        check.clanCode[i] = m.clanCodes[i];
        check.damage[i] = m.damage[i];
        check.count[i] = m.values[i];
    }
    std::memcpy(check.towerCrystal, CastleSiege.towerCounts, sizeof check.towerCrystal);
    WriteCastleCheckLog(&check, nullptr);
}

// The price of the change from the stored settings to the new ones, as the menu charges it: each
// tower element bought (a slot with none taking one) and each soldier added. A slot that has an
// element changes it for nothing. The menu buys for its one selected slot at a time, so a message
// that fills several slots at once pays for each: one price for them all would hand a changed
// client the towers unpaid.
int PriceOfChange(const sCASTLE_SETTINGS_MESSAGE& next) {
    int64_t price = 0;
    for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
        if (GetCastleTowerKind(t) == 0 && next.towers[t] != 0) price += SIEGE_TOWER_PRICE;
    for (int k = 0; k < CASTLE_SOLDIER_KIND_COUNT; ++k) {
        const int added = next.soldiers[k] - GetCastleSoldierCount(k);
        if (added > 0) price += static_cast<int64_t>(added) * SIEGE_SOLDIER_PRICES[k];
    }
    return static_cast<int>(std::min<int64_t>(price, INT32_MAX));
}

} // namespace

int IsCastleOwnerMember(const rsPLAYINFO* player) {
    return player && CastleSiege.ownerClan != 0 &&
                   NormalizeClanCode(player->nClanCode) == NormalizeClanCode(CastleSiege.ownerClan)
               ? 1
               : 0;
}

SiegeScoreEntry* SiegeScoreTable(int handle) {
    switch (handle) {
    case SIEGE_TABLE_OWN:
        return OwnTable;
    case SIEGE_TABLE_SPARE:
        return SpareTable;
    default:
        return nullptr;
    }
}

int GetCastleTowerKind(int tower) {
    if (tower < 0 || tower >= CASTLE_TOWER_COUNT) return 0;
    return CastleSiege.settings.towers[tower];
}

int GetCastleSoldierCount(int kind) {
    if (kind < 0 || kind >= CASTLE_SOLDIER_KIND_COUNT) return 0;
    return SoldierCounts()[kind];
}

CastlePoint CastleSoldierPoint(int kind, int n) {
    if (kind < 0 || kind >= CASTLE_SOLDIER_KIND_COUNT || n < 0 || n >= CASTLE_SOLDIERS_MAX) return {};
    const SoldierLayout& l = SOLDIER_LAYOUTS[kind];
    const int row = n / 10, column = n % 10;
    const int32_t x = column < 5 ? l.leftX[column] : l.rightX[column - 5];
    return {x, l.y, l.rowZ[row]};
}

int32_t CastleTowerCode(int kind) {
    switch (kind) {
    case 1:
        return CASTLE_UNIT_TOWER_ICE;
    case 2:
        return CASTLE_UNIT_TOWER_LIGHTNING;
    case 3:
        return CASTLE_UNIT_TOWER_FIRE;
    default:
        return CASTLE_UNIT_TOWER_PLAIN;
    }
}

void ResetCastleSiegeState() {
    std::memset(&CastleSiege, 0, sizeof CastleSiege);
    League = {};
    std::memset(NoticeStates, 0, sizeof NoticeStates);
}

int GetCastleTaxPercent() {
    return CastleSiege.currentTax;
}

int GetCastleOwnerClan() {
    return CastleSiege.ownerClan;
}

int GetCastleSiegeView(CastleSiegeView* out) {
    if (!out) return 0;
    *out = CastleSiegeView{};
    out->state = CastleSiege.state;
    out->gateDown = CastleSiege.gateDown;
    out->ownerClan = CastleSiege.ownerClan;
    std::memcpy(out->soldiers, CastleSiege.soldierCounts, sizeof out->soldiers);
    out->elapsedSeconds = CastleSiege.elapsedSeconds;
    out->totalSeconds = CastleSiege.totalSeconds;
    return 1;
}

// Nothing in this system awards a league value yet: the value is kept per player and cleared
// once the unit stream has taken it.
int TakeLeagueValue(rsPLAYINFO* player) {
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || slot >= MAX_PLAYER_CAPACITY) return 0;
    OwnerNoticeState& s = NoticeStates[slot];
    if (s.serial != player->dwSerial) return 0;
    const int value = s.leagueValue;
    s.leagueValue = 0;
    return value;
}

void TakeOverCastleTax() {
    CastleSiege.currentTax = CastleSiege.pendingTax;
    CastleSiege.ownerValue = CastleSiege.settings.option;
    SaveCastleFile();
}

smUNIT* SpawnCastleUnit(ServerArea* area, const smUNITINFO* info, int x, int y, int z) {
    if (!area || !info) return nullptr;
    // The creation places a monster on a spawn point: the fixed position stands in for the
    // point's, and an area without any point lends a free one for this creation alone.
    const FixedSpawnPosition savedFixed = RulesFixedSpawn;
    const int savedNext = area->nextSpawnIndex, savedLast = area->lastSpawnPoint;
    RulesFixedSpawn = {1, x, z};
    const bool anyPoint = std::any_of(std::begin(area->spawnPoints), std::end(area->spawnPoints),
                                      [](const AreaSpawnPoint& p) { return p.value != 0; });
    const int lent = anyPoint ? -1 : 0;
    uint32_t savedTime = 0;
    int32_t savedCount = 0;
    if (lent >= 0) {
        savedTime = area->nextSpawnTime[lent];
        savedCount = area->spawnPointCounts[lent];
        area->spawnPoints[lent] = {1, x, z};
    }
    area->spawnAnywhere = 1;
    smUNIT* unit = CreateMonsterGroup(area, info, 1);
    area->spawnAnywhere = 0;
    if (lent >= 0) {
        area->spawnPoints[lent] = {};
        area->nextSpawnTime[lent] = savedTime;
        area->spawnPointCounts[lent] = savedCount;
        area->nextSpawnIndex = savedNext;
        area->lastSpawnPoint = savedLast;
        if (unit) unit->spawnPoint = -1;
    }
    RulesFixedSpawn = savedFixed;
    if (!unit) return nullptr;

    // Exactly at the point: the unit's own placement would drop it by its body's offset.
    unit->pX = x * 256;
    unit->pY = y * 256;
    unit->pZ = z * 256;
    unit->floorHeight = unit->pY;
    unit->angleX = unit->angleY = unit->angleZ = 0;
    unit->moveMode = 0;
    unit->walkingToTarget = 0;
    unit->SetMotion(MOTION_STAND);
    unit->targetPlayer = nullptr;
    unit->targetUnit = nullptr;
    unit->actionTarget = nullptr;
    const sMONSTER_INFO* table = InfoOfRow(info);
    const int32_t tableDrops = table ? table->dropCount : 0;
    if (IsCastleMarkedCode(info->monsterCode)) {
        unit->castleMark = CASTLE_MARK;
        if (tableDrops) {
            unit->monsterInfo.dropCount = 0;
            unit->castleValue = tableDrops;
            for (int16_t& c : unit->castleCounters)
                c = static_cast<int16_t>(tableDrops);
        }
    } else {
        unit->monsterInfo.dropCount = tableDrops;
        unit->wanderX = x * 256;
        unit->wanderY = y * 256;
        unit->wanderZ = z * 256;
        unit->wanderRadius2 = HOME_RADIUS2;
    }
    unit->smCharInfo.clanCode = CastleSiege.ownerClan;
    unit->castleClanCode = CastleSiege.ownerClan;
    return unit;
}

int StartCastleSiege() {
    // Mend: without the castle field on this server nothing would run the siege (only that field's
    // steps do), and it would stay running for good: no siege starts.
    if (!CastleArea()) return 0;
    const uint32_t now = dwServerTick;
    if (SiegeSettings.siegeSwitch == 2) {
        League.flag = 1;
        League.start = now;
        League.end = now + SIEGE_LENGTH_MS;
        SiegeSettings.siegeSwitch = 1;
    }
    CastleSiegeState& s = CastleSiege;
    s.state = SIEGE_RUNNING;
    s.endTime = now + SIEGE_LENGTH_MS;
    s.elapsedSeconds = s.totalSeconds = 0;
    s.stepCounter = 0;
    s.gateDown = 0;
    s.startTime = now;
    s.nextScoreLogTime = now + SIEGE_SCORE_LOG_MS;
    if (League.flag) {
        s.endTime = League.end;
        League.nextSiegeTime = 0;
        SetServerNoticeText(TEXT_LEAGUE);
    }
    std::memset(OwnTable, 0, sizeof OwnTable);
    std::memset(SpareTable, 0, sizeof SpareTable);
    s.scoreTable = SIEGE_TABLE_OWN;
    s.crystalUnit = 0;
    if (!s.ownerClan) {
        for (int k = 0; k < CASTLE_SOLDIER_KIND_COUNT; ++k)
            SoldierCounts()[k] = CASTLE_SOLDIERS_MAX;
        for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
            SetTowerKind(t, win_rand() % 3 + 1);
    }
    s.scoreMessage = {};
    ServerArea* area = CastleArea();
    ReleaseCastleUnits(area);
    if (area) {
        SpawnAtPoint(area, CASTLE_UNIT_GATE, CastleGatePoint);
        SpawnAtPoint(area, CASTLE_UNIT_CRYSTAL, CastleCrystalPoint);
        for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
            SpawnAtPoint(area, CastleTowerCode(GetCastleTowerKind(t)), CastleTowerPoints[t]);
        for (int k = 0; k < CASTLE_SOLDIER_KIND_COUNT; ++k) {
            uint8_t& count = SoldierCounts()[k];
            count = static_cast<uint8_t>(std::min<int>(count, CASTLE_SOLDIERS_MAX));
            const smUNITINFO* row = FindCastleRow(CASTLE_UNIT_SOLDIERS[k]);
            for (int n = 0; row && n < count; ++n) {
                const CastlePoint p = CastleSoldierPoint(k, n);
                SpawnCastleUnit(area, row, p.x, p.y, p.z);
            }
        }
    }
    SetServerNoticeText(ServerText(TEXT_SIEGE_BEGUN));
    return 1;
}

int EndCastleSiege(int keepCrystal) {
    CastleSiege.state = SIEGE_FINISHED;
    CastleSiege.endTime = dwServerTick + SIEGE_FINISHED_MS;
    ServerArea* area = CastleArea();
    if (!area) return 1;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i) {
        smUNIT* u = area->monsters[i];
        if (!u || u->smCharInfo.kind != UNIT_KIND_MONSTER) continue;
        if (keepCrystal == 1 && u->smCharInfo.monsterCode == CASTLE_UNIT_CRYSTAL) {
            u->smCharInfo.life = u->smCharInfo.lifeMax;
            u->SetMotion(MOTION_STAND);
        } else {
            u->smCharInfo.life = 0;
            u->SetMotion(MOTION_DIE);
        }
    }
    ReleaseFixedEntries(area);
    return 1;
}

int ClearCastleSiege() {
    CastleSiegeState& s = CastleSiege;
    s.state = SIEGE_IDLE;
    s.elapsedSeconds = s.totalSeconds = 0;
    for (int k = 0; k < CASTLE_SOLDIER_KIND_COUNT; ++k)
        SoldierCounts()[k] = 0;
    for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
        SetTowerKind(t, 0);
    s.scoreTable = SIEGE_TABLE_NONE;
    s.crystalUnit = 0;
    // The defences the siege used up are gone from the castle file too: a restart would otherwise
    // stand them up again for the next siege, unpaid.
    SaveCastleFile();
    ReleaseCastleUnits(CastleArea());
    ReleaseFixedEntries(CastleArea());
    SetServerNoticeText(ServerText(TEXT_SIEGE_OVER));
    if (League.flag) {
        League.nextSiegeTime = dwServerTick + LEAGUE_PAUSE_MS;
        if (static_cast<int32_t>(League.nextSiegeTime - League.end) < 0) {
            SetServerNoticeText(ServerText(TEXT_LEAGUE_NEXT));
        } else {
            League.flag = 0;
            League.start = League.end = 0;
        }
    }
    return 1;
}

int RestoreCastleUnits() {
    ServerArea* area = CastleArea();
    if (!area) return 0;
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i)
        if (smUNIT* u = area->monsters[i]) {
            u->smCharInfo.life = 1;
            u->castleCounters[0] = 0;
        }
    return 1;
}

int BuildSiegeScoreMessage(smUNIT* crystal, sCASTLE_SCORES_MESSAGE* out) {
    if (!out) return 0;
    *out = {};
    SiegeScoreEntry* table = crystal ? static_cast<SiegeScoreEntry*>(crystal->siegeScores) : nullptr;
    if (!table) table = SiegeScoreTable(CastleSiege.scoreTable);
    if (!table) return 0;
    int64_t total = 0;
    SiegeScoreEntry work[SIEGE_TABLE_ROWS];
    std::memcpy(work, table, sizeof work);
    for (const SiegeScoreEntry& e : work)
        total += e.damage;
    const int32_t owner = NormalizeClanCode(CastleSiege.ownerClan);
    for (int pass = 0; pass < SIEGE_TOP_CLANS; ++pass) {
        SiegeScoreEntry* best = nullptr;
        int32_t bestDamage = 0;
        for (SiegeScoreEntry& e : work)
            if (e.clanCode && NormalizeClanCode(e.clanCode) != owner && e.damage > bestDamage) {
                best = &e;
                bestDamage = e.damage;
            }
        if (!best) continue;
        out->clanCodes[pass] = best->clanCode;
        out->damage[pass] = best->damage;
        out->values[pass] = best->value;
        best->clanCode = 0;
    }
    out->head = {CASTLE_SCORE_SIZE, MSG_CASTLE_SETTINGS};
    out->serverNumber = ServerSettings.serverNumber;
    out->kind = CASTLE_SETTINGS_SCORES;
    out->crystalId = crystal ? crystal->smCharInfo.serial : 0;
    out->tick = static_cast<int32_t>(dwServerTick);
    out->total = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    static_assert(sizeof CastleSiege.towerCounts == sizeof out->towerCounts);
    std::memcpy(out->towerCounts, CastleSiege.towerCounts, sizeof out->towerCounts);
    if (out == &CastleSiege.scoreMessage && CastleSiege.nextScoreLogTime &&
        Passed(CastleSiege.nextScoreLogTime)) {
        CastleSiege.nextScoreLogTime = dwServerTick + SIEGE_SCORE_LOG_MS;
        WriteScoreLog();
    }
    return 1;
}

namespace {

// The periodic scan of a running siege (every 32 steps): counts, the crystal's part, the end.
void ScanRunningSiege(ServerArea* area) {
    CastleSiegeState& s = CastleSiege;
    const uint32_t now = dwServerTick;
    std::memset(s.soldierCounts, 0, sizeof s.soldierCounts);
    std::memset(s.towerCounts, 0, sizeof s.towerCounts);
    s.elapsedSeconds = static_cast<int16_t>((now - s.startTime) / 1000);
    s.totalSeconds = static_cast<int16_t>((s.endTime - s.startTime) / 1000);
    int gates = 0, towersAlive = 0;
    smUNIT* crystal = nullptr;
    for (int i = 0; area && i < AREA_UNIT_LIST_SIZE; ++i) {
        smUNIT* u = area->monsters[i];
        if (!u || u->smCharInfo.life <= 0) continue;
        const int32_t code = u->smCharInfo.monsterCode;
        if (code == CASTLE_UNIT_GATE) {
            ++gates;
        } else if (const int t = TowerIndex(code); t >= 0) {
            if (s.towerCounts[t] < COUNT_CAP) ++s.towerCounts[t];
            ++towersAlive;
            if (!s.gateDown && !u->siegeScores) u->siegeScores = SiegeScoreTable(s.scoreTable);
        } else if (code == CASTLE_UNIT_CRYSTAL) {
            if (s.soldierCounts[CRYSTAL_COUNT_AT] < COUNT_CAP) ++s.soldierCounts[CRYSTAL_COUNT_AT];
            crystal = u;
        } else if (const int k = SoldierIndex(code); k >= 0 && u->summoner) {
            if (s.soldierCounts[k] < COUNT_CAP) ++s.soldierCounts[k];
        }
        u->lastActivityTime = now;
        u->activityValue = ACTIVITY_VALUE;
    }
    if (!s.gateDown && gates == 0) s.gateDown = 1;
    if (!crystal) {
        EndCastleSiege(0);
        const int32_t winner = s.scoreMessage.clanCodes[0];
        if (winner) {
            s.ownerClan = NormalizeClanCode(winner);
            SaveCastleFile();
        }
        s.crystalUnit = 0;
        return;
    }
    // At time-out the crystal stands; the scan goes on so that the last scores are in the message.
    if (Passed(s.endTime)) EndCastleSiege(1);
    s.crystalUnit = static_cast<int32_t>(crystal - ServerUnits) + 1;
    if (towersAlive) {
        crystal->smCharInfo.life = crystal->smCharInfo.lifeMax;
    } else if (!crystal->siegeScores) {
        if (s.scoreTable != SIEGE_TABLE_NONE) {
            crystal->siegeScores = SiegeScoreTable(s.scoreTable);
            s.scoreTable = SIEGE_TABLE_NONE;
        } else {
            std::memset(SpareTable, 0, sizeof SpareTable);
            crystal->siegeScores = SpareTable;
        }
    }
    if (s.gateDown) BuildSiegeScoreMessage(crystal, &s.scoreMessage);
}

// The score message to the players of the castle field whose slot comes up at this step: each
// gets it once every 32 steps.
void BroadcastScore() {
    if (!CastleSiege.scoreMessage.head.code || !PlayerTable) return;
    const int k = CastleSiege.stepCounter & PERIODIC_MASK;
    for (int block = 0; block < PlayerCapacity; block += PLAYER_BLOCK_SIZE)
        for (int slot : {block + k, block + k + BROADCAST_SPAN}) {
            if (slot >= PlayerCapacity) continue;
            rsPLAYINFO* p = &PlayerTable[slot];
            if (p->lpsmSock && p->nField == CASTLE_SIEGE_FIELD)
                SendTo(p, &CastleSiege.scoreMessage, CASTLE_SCORE_SIZE);
        }
}

} // namespace

int UpdateCastleSiege() {
    CastleSiegeState& s = CastleSiege;
    ++s.stepCounter;
    GiveCastleOwnerRewards();
    if (League.flag) {
        if (Passed(League.end)) {
            League.flag = 0;
        } else if (s.state == SIEGE_IDLE && League.nextSiegeTime && Passed(League.nextSiegeTime)) {
            StartCastleSiege();
        }
    }
    if (s.state == SIEGE_IDLE) {
        s.elapsedSeconds = s.totalSeconds = 0;
        return 0;
    }
    if (s.state == SIEGE_FINISHED) {
        if (Passed(s.endTime)) ClearCastleSiege();
        return 1;
    }
    if ((s.stepCounter & PERIODIC_MASK) == 0) ScanRunningSiege(CastleArea());
    if (s.state == SIEGE_RUNNING) BroadcastScore();
    return 1;
}

int HandleCastleSettings(rsPLAYINFO* player, const uint8_t* message, int size) {
    if (!player || !message || size < static_cast<int>(sizeof(sCASTLE_TAX_QUERY) - 4)) return 1;
    sCASTLE_TAX_QUERY query{};
    std::memcpy(&query, message, std::min<size_t>(size, sizeof query));
    if (query.kind == CASTLE_SETTINGS_TAX_QUERY) {
        if (query.percent != CastleSiege.currentTax) {
            const sCASTLE_TAX answer = MakeCastleTax(CastleSiege.ownerClan, CastleSiege.currentTax);
            SendTo(player, &answer, sizeof answer);
        }
        return 1;
    }
    if (query.kind != CASTLE_SETTINGS_MENU || size < SIEGE_SETTINGS_SIZE) return 1;
    // Which member of the owner clan may change them is the clan service's to say, and this system
    // has none: every member of the owner clan may.
    if (!IsOwnerClanMember(player) && player->nAdminLevel <= ADMIN_SETTINGS_LEVEL) return 1;
    // The castle is kept on the server of its field; one without the field (a game folder that has
    // none) keeps it where its keeper stands, whose menu sends them.
    if (!CastleArea() && !CastleKeeperOnServer()) return 1;
    sCASTLE_SETTINGS_MESSAGE next;
    std::memcpy(&next, message, sizeof next);
    // Mend: the stored values were taken as sent, so one doctored menu set every shop's tax without
    // a bound, spawned soldiers past the points, and handed the other owners' menus tower kinds
    // they cannot show. The tax becomes every shop's tax and the counts become units: each is held
    // to what the castle menu offers. What the client says it spent is not taken: the server
    // prices the change.
    next.tax = std::clamp(next.tax, 0, CASTLE_TAX_MAX);
    // 0 is a slot without an element, as a siege's end leaves every slot.
    for (int16_t& tower : next.towers)
        tower = static_cast<int16_t>(std::clamp<int>(tower, 0, 3));
    for (uint8_t& count : next.soldiers)
        count = static_cast<uint8_t>(std::min<int>(count, CASTLE_SOLDIERS_MAX));
    const int price = PriceOfChange(next);
    // Mend: the menu's client pays the change from its own count of gold, and the server took
    // nothing from its copy, so towers and soldiers came free and the two counts parted. The
    // server's price is paid from its own copy; a sender who cannot pay it changes nothing.
    if (price > GetCarriedGoldCeiling(player)) return 1;
    next.spent = 0;
    if (price > 0) {
        // The defences and their price go together into the castle file and the buyer's record,
        // through the castle's journal: a crash or a full disk at any point leaves both or neither
        // (the settings alone in the castle file, a restart gave them for nothing).
        if (!MoveCastleGold(player, {CASTLE_MOVE_SETTINGS, -price, 0, 0, 0, &next})) return 1;
        player->nMoney -= price;
        OnMoneyPaid(player, price, CASTLE_SETTINGS_MONEY_REASON);
    } else {
        // Nothing to pay: a change the castle file cannot take (a full disk) is refused whole.
        const sCASTLE_SETTINGS_MESSAGE before = CastleSiege.settings;
        const int32_t pendingBefore = CastleSiege.pendingTax;
        CastleSiege.settings = next;
        CastleSiege.pendingTax = next.tax;
        if (!SaveCastleFile()) {
            CastleSiege.settings = before;
            CastleSiege.pendingTax = pendingBefore;
            return 1;
        }
    }
    sCASTLE_SETTINGS_LOG log{};
    log.taxRate = CastleSiege.pendingTax;
    for (int t = 0; t < CASTLE_TOWER_COUNT; ++t)
        log.tower[t] = GetCastleTowerKind(t);
    for (int k = 0; k < CASTLE_SOLDIER_KIND_COUNT; ++k)
        log.mercenary[k] = GetCastleSoldierCount(k);
    log.clanSkill = next.option;
    WriteCastleSettingsLog(player, CastleSiege.ownerClan, price, &log);
    return 1;
}

int SendCastleSettingsToPlayer(rsPLAYINFO* player, int kind) {
    if (!player || kind != CASTLE_SETTINGS_MENU) return 0;
    if (!IsOwnerClanMember(player) && !player->nAdminLevel) return 0;
    sCASTLE_SETTINGS_MESSAGE m = CastleSiege.settings;
    m.head = {SIEGE_SETTINGS_SIZE, MSG_CASTLE_SETTINGS};
    m.value = 0;
    m.kind = CASTLE_SETTINGS_MENU;
    m.query = 0;
    m.unused20 = 0;
    m.spent = 0;
    m.ownerClan = CastleSiege.ownerClan;
    SendTo(player, &m, SIEGE_SETTINGS_SIZE);
    return 1;
}

int SendCastleOwnerNotice(rsPLAYINFO* player) {
    if (!IsOwnerClanMember(player)) return 0;
    const int slot = PlayerSlotOf(player);
    if (slot < 0 || slot >= MAX_PLAYER_CAPACITY) return 0;
    if (player->nClanCheck == CLAN_CHECK_NOT_ASKED) RequestClanConfirm(player);
    OwnerNoticeState& s = NoticeStates[slot];
    if (s.serial != player->dwSerial) s = {player->dwSerial, 0, CastleSiege.ownerValue, 0};
    if (!Passed(s.nextTime)) return 1;
    const sCASTLE_OWNER_NOTICE m =
        MakeCastleOwnerNotice(CastleSiege.ownerClan, s.value, CASTLE_OWNER_NOTICE_CHECK);
    SendTo(player, &m, sizeof m);
    s.nextTime = dwServerTick + CASTLE_OWNER_NOTICE_MS;
    return 1;
}

int GiveCastleOwnerRewards() {
    CastleSiegeState& s = CastleSiege;
    if (!s.ownerClan || s.state != SIEGE_IDLE) return 0;
    if (Passed(s.nextStockTime)) {
        s.nextStockTime = dwServerTick + CASTLE_STOCK_MS;
        if (s.rewardStock < CASTLE_REWARD_STOCK_MAX) ++s.rewardStock;
    }
    if (s.rewardStock <= 0 || !Passed(s.nextHandoutTime) || !PlayerTable || PlayerCapacity <= 0) return 0;
    s.nextHandoutTime = dwServerTick + CASTLE_HANDOUT_MS;
    const int start = std::clamp(s.lastRewardedSlot, 0, PlayerCapacity - 1);
    for (int n = 1; n <= PlayerCapacity; ++n) {
        const int slot = (start + n) % PlayerCapacity;
        rsPLAYINFO* p = &PlayerTable[slot];
        if (!p->lpsmSock || p->nField != CASTLE_SIEGE_FIELD || !IsOwnerClanMember(p)) continue;
        const int x = p->x >> 8, z = p->z >> 8;
        if (x <= HALL_X_MIN || x >= HALL_X_MAX || z <= HALL_Z_MIN || z >= HALL_Z_MAX) continue;
        if (ServerSettings.linkedServerAddress[0])
            RequestItemFromLinkedServer(p, CASTLE_REWARD_ITEM);
        else
            GiveItemByCode(p, CASTLE_REWARD_ITEM);
        --s.rewardStock;
        char text[NOTICE_TEXT_SIZE];
        std::snprintf(text, sizeof text, ServerText(TEXT_CASTLE_POTION), p->szName, s.rewardStock);
        uint8_t m[NOTICE_TEXT_MAX_SIZE];
        if (MakeNoticeText(m, MSG_NOTICE_TEXT, NOTICE_KIND_SERVER, 0, text)) SendToPlayersNear(p, m);
        s.lastRewardedSlot = slot;
        return 1;
    }
    return 0;
}

int TakeCastleSettings(rsPLAYINFO* player, const MessageReader& m) {
    uint8_t message[SIEGE_SETTINGS_SIZE] = {};
    const int size = std::min(m.size(), SIEGE_SETTINGS_SIZE);
    if (!m.Copy(0, size, message)) return 0;
    return HandleCastleSettings(player, message, size);
}

int TakeCastleOwnerNotice(rsPLAYINFO*, const MessageReader& m) {
    sCASTLE_OWNER_NOTICE notice;
    return ReadMessage(m.data(), m.size(), &notice) ? 1 : 0;
}
