// Boss waves, the monsters of spawn rules, the summoned event monsters and a linked server's spawn
// requests: what comes, where and how many; the making itself is the area's monster creation.
#include "server/world/event_spawns.h"

#include "base/random_range.h"
#include "base/string_utils.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/players/server_messages.h"
#include "server/rules/server_rules.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"
#include "world/monster_rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Brings monsters into areas outside the regular respawn and takes the rule-bound ones out again.
// A spawn first settles what comes and where, from the point tables here, a monster row or the two
// name tables, and then hands over to CreateMonsterGroup or SpawnMonsterByName. For a boss wave
// the place travels through the global RulesFixedSpawn, so it has to be set before the creation
// and cleared on every way out after that. The name tables are filled during static initialisation
// and serve both the summons and SendMonsterMark. RunRuleNightSpawns ties the release and the
// creation of the night monsters together, in that order.
EventSummonRow EventSummonTable[SUMMON_EVENT_ROWS] = {};
EventSummonRow CastleEventTable[CASTLE_EVENT_ROWS] = {};
uint32_t BossCoolDownTime = 0;
int BossWaveField = -1;
int bNightRuleRespawn = 0;

namespace {

int AnswerSpawnDone(const LinkedSpawn&) {
    return 1;
}

} // namespace

int (*LinkedSpawnHook)(const LinkedSpawn& spawn) = AnswerSpawnDone;

namespace {

constexpr int BIG_BOSS_FIELD_A = 27;
constexpr int BIG_BOSS_AX = 50172, BIG_BOSS_AZ = 13193;
constexpr int BIG_BOSS_X = 37086, BIG_BOSS_Z = 26425;
constexpr int BIG_BOSS_STUN_STEPS = 128;
constexpr int BOSS_HOME_RANGE = 0x100000;
constexpr int CASTLE_HOME_RANGE = 0x100000;
constexpr int RESET_HOME_RANGE = 0x384000;
constexpr int SPREAD = 128; // the summons lie -64..+63 units around their place
// 300 whole units squared, compared with a squared distance so that no root is needed.
constexpr int64_t CASTLE_POINT_RANGE2 = 90000;
constexpr int CASTLE_LAST_ROW = 4;
constexpr int CASTLE_RANDOM_ROWS = 3;
constexpr int DRAXOS_HOUR = 21;
constexpr char MONSTER_MODEL_FOLDER[] = "char\\tmABCD";

struct CastlePoint {
    int x, z; // whole units
};
// In whole units, while unit places are in 1/256: each use multiplies by 256 or shifts the other
// side down by 8.
constexpr CastlePoint CastleEventPoints[CASTLE_EVENT_POINTS] = {
    {34560, -25785}, {34200, -26080}, {34900, -26080}, {33745, -28575},
    {35345, -28575}, {34135, -30575}, {34975, -30575}};

// The bosses with a fixed point: one only at one hour, one at either of two points.
enum BossPointKind { POINT_ALWAYS, POINT_AT_HOUR, POINT_EITHER };
// A row applies only when both code and field match, so the same boss in another field has no
// fixed point.
struct BossPoint {
    int32_t code;
    int field;
    int x, z;   // whole units
    int x2, z2; // the other point of POINT_EITHER
    BossPointKind kind;
};
constexpr BossPoint BossPoints[] = {
    {0x1680, 31, 34042, 36709, 0, 0, POINT_ALWAYS},    {0x1830, 36, 33023, 52608, 0, 0, POINT_ALWAYS},
    {0x18B0, 38, -12057, 13225, 0, 0, POINT_ALWAYS},   {0x1310, 42, -872, -45168, 0, 0, POINT_ALWAYS},
    {0x21D0, 43, 3443, -43199, 0, 0, POINT_ALWAYS},    {0x2260, 44, 27786, -38644, 0, 0, POINT_ALWAYS},
    {0x2307, 46, -11999, -55559, 0, 0, POINT_AT_HOUR}, {0x2347, 48, 12736, -54227, 0, 0, POINT_ALWAYS},
    {0x234F, 21, 2249, 76096, 0, 0, POINT_ALWAYS},     {0x2357, 49, -26272, 7584, -19644, 7413, POINT_EITHER},
};

// The rows of the two tables with their names' texts; the mark values and counts of the castle
// table are the game's, those of the summon table ours.
struct TableRowText {
    int text;
    int32_t mark, count;
};
constexpr TableRowText SummonRowTexts[SUMMON_EVENT_ROWS] = {
    {TEXT_SUMMON_MONSTER_1, 100, 5}, {TEXT_SUMMON_MONSTER_2, 100, 5}, {TEXT_SUMMON_MONSTER_3, 101, 1}};
constexpr TableRowText CastleRowTexts[CASTLE_EVENT_ROWS] = {{TEXT_CASTLE_MONSTER_1, 100, 10},
                                                            {TEXT_CASTLE_MONSTER_2, 100, 10},
                                                            {TEXT_CASTLE_MONSTER_3, 100, 10},
                                                            {TEXT_CASTLE_MONSTER_4, 100, 10},
                                                            {TEXT_CASTLE_MONSTER_5, 101, 6}};

// One zeroed table per server unit: a boss keeps its table as long as it keeps its unit, and a new
// boss in that unit starts from zero.
SiegeScoreEntry BossScoreTables[SERVER_UNIT_COUNT][BOSS_SCORE_ENTRIES];

// The -1 for an area without a field record matches no row of BossPoints.
int SpawnFieldOf(const ServerArea* area) {
    return area && area->field ? area->field->FieldNumber : -1;
}

bool SpawnIsDying(const smUNIT& u) {
    return u.smCharInfo.life <= 0 || (u.motion && u.motion->stateCode == MOTION_STATE_DIE);
}

// One point with a non-zero value is enough; SpawnBossWave refuses an area without any.
bool SpawnHasSpawnPoint(const ServerArea* area) {
    for (const AreaSpawnPoint& p : area->spawnPoints)
        if (p.value) return true;
    return false;
}

// The draw is made in whole units and then scaled to 1/256: a remainder of 0 gives -64 * 256 =
// -16384, and 127 gives 63 * 256 = 16128.
int SpawnOffset() {
    return (win_rand() % SPREAD - SPREAD / 2) * 256;
}

// A monster of the row made in the area under the place and put there, standing: the unit, or none.
smUNIT* SpawnMakeAt(const char* name, int x, int y, int z) {
    return SpawnMonsterByName(name, x, y, z, nullptr);
}

// Only the place and the effect kind are filled in here; SendPositionEffectNear sets the message's
// size and code itself. Who sees it depends on the distance to the player, not to the unit.
void AnnounceAppearance(rsPLAYINFO* player, const smUNIT* unit) {
    SendPositionEffectNear(player, MakeEffectAt(EFFECT_AT_PLACE, unit->pX, unit->pY, unit->pZ, 0));
}

// Every living unit of the area is struck and stunned as the big boss comes.
void StunArea(ServerArea* area) {
    // The list is bounded by its capacity as well as by the count, and a slot in it may be null or
    // hold a unit no longer in use. Dying units are passed over, since the hit motion would
    // replace their death motion.
    for (int i = 0; i < area->monsterCount && i < AREA_UNIT_LIST_SIZE; ++i) {
        smUNIT* u = area->monsters[i];
        if (!u || !u->inUse || SpawnIsDying(*u)) continue;
        u->SetMotion(MOTION_STATE_HIT);
        u->serverStunSteps = BIG_BOSS_STUN_STEPS;
    }
}

// The row whose name equals the monster's, the summon table before the castle table, so a name in
// both gets the summon table's mark. Rows with an empty name are skipped.
const EventSummonRow* MarkRowOf(const char* name) {
    for (const EventSummonRow* table : {EventSummonTable, CastleEventTable}) {
        // In the list above the arrays have become plain pointers and lost their sizes, so the row
        // count is chosen by comparing the pointer.
        const int rows = table == EventSummonTable ? SUMMON_EVENT_ROWS : CASTLE_EVENT_ROWS;
        for (int i = 0; i < rows; ++i)
            if (table[i].name[0] && std::strncmp(table[i].name, name, sizeof table[i].name) == 0)
                return &table[i];
    }
    return nullptr;
}

// Both names come from the same text. A text longer than 31 characters is cut to fit, and a
// monster row is then looked up by the cut name.
void FillRow(EventSummonRow* row, const TableRowText& text) {
    std::snprintf(row->name, sizeof row->name, "%s", ServerText(text.text));
    std::snprintf(row->secondName, sizeof row->secondName, "%s", ServerText(text.text));
    row->mark = text.mark;
    row->count = text.count;
}

} // namespace

int FillEventSummonTables() {
    for (int i = 0; i < SUMMON_EVENT_ROWS; ++i)
        FillRow(&EventSummonTable[i], SummonRowTexts[i]);
    for (int i = 0; i < CASTLE_EVENT_ROWS; ++i)
        FillRow(&CastleEventTable[i], CastleRowTexts[i]);
    return 1;
}

namespace {
// The texts are constant, so the tables are filled before the server starts.
[[maybe_unused]] const int EventTablesFilled = FillEventSummonTables();
} // namespace

// The point is written only when the answer is 1. SpawnBossWave relies on this: the big boss has
// no row in BossPoints, so the place already set for it in RulesFixedSpawn survives the call.
int GetBossSpawnPoint(ServerArea* area, const smUNITINFO* boss, FixedSpawnPosition* point) {
    if (!area || !boss || !point) return 0;
    const int field = SpawnFieldOf(area);
    for (const BossPoint& b : BossPoints) {
        if (b.code != boss->monsterCode || b.field != field) continue;
        int x = b.x, z = b.z;
        if (b.kind == POINT_AT_HOUR) {
            SYSTEMTIME now;
            GetLocalTime(&now);
            // The boss bound to an hour has its point only from 21:00 to 21:59 local time; at
            // other hours it is treated like a boss without one.
            if (now.wHour != DRAXOS_HOUR) return 0;
        } else if (b.kind == POINT_EITHER && RandomRange(1, 100) <= 50) {
            x = b.x2;
            z = b.z2;
        }
        point->set = 1;
        point->x = x;
        point->z = z;
        return 1;
    }
    return 0;
}

// The order matters: the fixed point is settled first, the boss is made, its escorts follow while
// the point is still set, and then the point is cleared. The escorts are optional, and their
// creation does not change the answer.
int SpawnBossWave(ServerArea* area, const sSPAWN_BOSS* request) {
    if (!area || !request || !request->boss) return -1;
    const smUNITINFO* bossRow = request->boss;
    if (bossRow->monsterCode == BIG_BOSS_CODE && area->field) {
        // A time of 0 means no cool-down, so it is tested before the tick comparison. This return
        // comes before RulesFixedSpawn is touched and needs no clearing.
        if (BossCoolDownTime && TickBefore(dwServerTick, BossCoolDownTime)) return -2;
        const int field = SpawnFieldOf(area);
        RulesFixedSpawn = field == BIG_BOSS_FIELD_A ? FixedSpawnPosition{1, BIG_BOSS_AX, BIG_BOSS_AZ}
                                                    : FixedSpawnPosition{1, BIG_BOSS_X, BIG_BOSS_Z};
        BossWaveField = field;
        StunArea(area);
    }
    // The flag is written into the shared monster row, not into a unit, so it stays there until
    // the next wave of this boss. The big boss gets 0 here although its fixed point is set.
    request->boss->spawnFlag = static_cast<int16_t>(GetBossSpawnPoint(area, bossRow, &RulesFixedSpawn));
    // The creation places the boss at one of the area's points (or the fixed point instead of it):
    // an area without any has nowhere to put it.
    if (!SpawnHasSpawnPoint(area)) {
        RulesFixedSpawn = {};
        return -99;
    }
    // Remembered now because RulesFixedSpawn also covers the big boss, for which spawnFlag is 0.
    const bool fixed = RulesFixedSpawn.set != 0;
    // Like the regular spawn, a wave comes only to an area with players near one of its points.
    smUNIT* boss = CreateMonsterGroup(area, bossRow, 1);
    if (!boss) {
        RulesFixedSpawn = {};
        return -3;
    }
    // Done between the two creations: the area's next index is put back to the point last used
    // before the escorts are made.
    area->nextSpawnIndex = area->lastSpawnPoint;
    // A boss with a fixed point gets the place where it actually stands as its home; other bosses
    // keep what the creation gave them.
    if (fixed) {
        boss->wanderX = boss->pX;
        boss->wanderY = boss->pY;
        boss->wanderZ = boss->pZ;
        boss->wanderRadius2 = BOSS_HOME_RANGE;
    }
    if (request->minion && request->minionCount > 0)
        CreateMonsterGroup(area, request->minion, request->minionCount);
    // The point is global. Left set, it would also apply to the next group created, in whatever
    // area that is.
    RulesFixedSpawn = {};
    // The table is found by the unit's index in ServerUnits, so a pointer from outside that array
    // must not reach the subtraction.
    if (ServerUnits && boss >= ServerUnits && boss < ServerUnits + SERVER_UNIT_COUNT) {
        SiegeScoreEntry* table = BossScoreTables[boss - ServerUnits];
        std::memset(table, 0, sizeof BossScoreTables[0]);
        boss->siegeScores = table;
    }
    return 0;
}

// MonsterRows and MonsterInfos run in parallel: index i in both is the same monster. One group of
// one is asked for per matching row, and a row whose field has no area is skipped. Rules other
// than the night rule make nothing.
int SpawnRuleMonsters(int rule) {
    if (rule != SPAWN_RULE_NIGHT) return 0;
    for (int i = 0; i < nMonsterRows && i < MONSTER_ROWS_MAX; ++i) {
        if (MonsterInfos[i].spawnRule != rule) continue;
        ServerArea* area = AreaOfField(MonsterInfos[i].ruleArea);
        if (!area) continue;
        CreateMonsterGroup(area, &MonsterRows[i], 1);
        PickRandomSpawnStart(area);
    }
    return 0;
}

// The answer tells that the unit belongs to a rule, not that a monster was made: a missing area or
// no matching row still gives 1.
int RespawnRuleMonster(ServerArea* area, smUNIT* unit) {
    if (!unit) return 0;
    const int rule = unit->monsterInfo.spawnRule;
    if (rule == 0 || (rule == SPAWN_RULE_NIGHT && !bNightRuleRespawn)) return 0;
    if (!area) return 1;
    for (int i = 0; i < nMonsterRows && i < MONSTER_ROWS_MAX; ++i) {
        // The row is found again by rule, rule area and name, as the unit keeps no link to its
        // row. Only the first match is made.
        const sMONSTER_INFO& info = MonsterInfos[i];
        if (info.spawnRule != rule || info.ruleArea != unit->monsterInfo.ruleArea ||
            std::strncmp(MonsterRows[i].szName, unit->smCharInfo.szName, sizeof MonsterRows[i].szName) != 0)
            continue;
        CreateMonsterGroup(area, &MonsterRows[i], 1);
        break;
    }
    return 1;
}

int SummonNamedGroup(rsPLAYINFO* player, const SpawnPosition& position, int row) {
    if (!player || row < 0 || row >= SUMMON_EVENT_ROWS) return 1;
    const EventSummonRow& r = EventSummonTable[row];
    for (int i = 0; i < r.count; ++i) {
        const int x = position.x + SpawnOffset();
        const int z = position.z + SpawnOffset();
        // Each monster has its own offset in x and z but the height of the position. One that
        // could not be made is left out without stopping the rest.
        if (smUNIT* u = SpawnMakeAt(r.name, x, position.y, z)) AnnounceAppearance(player, u);
    }
    return 1;
}

int SpawnCastleEventMonsters(rsPLAYINFO* player, const SpawnPosition& position, int kind) {
    if (!player || player->nField != CASTLE_EVENT_FIELD) return 1;
    // Drawn once per call, so all points reached by this call get the same kind of monster.
    const EventSummonRow& r =
        CastleEventTable[kind == CASTLE_LAST_ROW ? CASTLE_LAST_ROW : win_rand() % CASTLE_RANDOM_ROWS];
    const int64_t px = position.x >> 8, pz = position.z >> 8;
    for (const CastlePoint& point : CastleEventPoints) {
        const int64_t dx = point.x - px, dz = point.z - pz;
        // The loop goes on after a hit, so one position can raise two groups: (34380, -25932) has
        // squared distances of 54009 and 54304 to the first two points, both below 90000.
        if (dx * dx + dz * dz >= CASTLE_POINT_RANGE2) continue;
        for (int i = 0; i < r.count; ++i) {
            smUNIT* u = SpawnMakeAt(r.secondName, point.x * 256 + SpawnOffset(), position.y,
                                    point.z * 256 + SpawnOffset());
            if (!u) continue;
            // The home is the castle point itself, not the scattered place where the monster was
            // made, so the whole group shares one centre.
            u->wanderX = point.x * 256;
            u->wanderY = position.y;
            u->wanderZ = point.z * 256;
            u->wanderRadius2 = CASTLE_HOME_RANGE;
            AnnounceAppearance(player, u);
        }
    }
    return 1;
}

int SpawnForLinkedServer(const LinkedSpawnRequest* request) {
    if (!request) return 0;
    // The row is looked up before the kind of request is considered, so even an item request gives
    // 0 when its group and monster code match no row.
    int found = -1;
    for (int i = 0; i < nMonsterRows && i < MONSTER_ROWS_MAX && found < 0; ++i)
        if (MonsterRows[i].monsterCode == request->monsterCode && MonsterInfos[i].spawnRule == request->group)
            found = i;
    if (found < 0) return 0;
    ServerArea* area = AreaOfField(request->areaIndex);
    // An item request with a code below the minimum does not stop here but goes on to the spawn
    // hook like a monster request.
    if (request->placementKind == LINKED_PLACEMENT_ITEM && request->itemCode >= LINKED_ITEM_MIN) {
        if (area) DropDefinedItem(request->itemCode, area, request->x, request->y, request->z, 1);
        return 1;
    }
    rsPLAYINFO* player = FindPlayerBySerial(request->playerId);
    if (!player) return 1;
    // The area may be null here; a hook has to check it before use. The player is known to exist.
    const LinkedSpawn spawn = {
        &MonsterRows[found], &MonsterInfos[found],  area, player, request->x, request->y, request->z,
        request->value,      request->placementKind};
    return LinkedSpawnHook ? LinkedSpawnHook(spawn) : 1;
}

int ReleaseRuleMonsters(int rule) {
    if (!ServerUnits) return 0;
    int released = 0;
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
        smUNIT& u = ServerUnits[i];
        if (!u.inUse || u.smCharInfo.kind != UNIT_KIND_MONSTER || u.monsterInfo.spawnRule != rule) continue;
        // Taken before the unit is let go, so the area's list and count can be corrected whatever
        // the release does to the unit.
        ServerArea* area = u.serverArea;
        // A dying unit is released at once; a living one is released only when it refuses the warp
        // motion.
        if (SpawnIsDying(u) || !u.SetMotion(MOTION_STATE_WARP)) u.ReleaseModels();
        // Every monster made for an area counts in it, listed or not (a full list leaves a new one
        // out): its going lowers the count either way.
        if (area) {
            RemoveAreaMonster(area, &u);
            --area->liveMonsters;
        }
        ++released;
    }
    return released;
}

int ResetUnitAsMonster(smUNIT* unit, const smUNITINFO* info, const sMONSTER_INFO* extra) {
    if (!unit || !info) return 0;
    // The id sits inside the block that the copy below overwrites, so it is saved here and put
    // back after it.
    const int32_t serial = unit->smCharInfo.serial;
    unit->wanderX = unit->pX;
    unit->wanderY = unit->pY;
    unit->wanderZ = unit->pZ;
    unit->wanderRadius2 = RESET_HOME_RANGE;
    std::memcpy(&unit->smCharInfo, info, sizeof unit->smCharInfo);
    unit->smCharInfo.serial = serial;
    if (extra)
        std::memcpy(&unit->monsterInfo, extra, sizeof unit->monsterInfo);
    else
        std::memset(&unit->monsterInfo, 0, sizeof unit->monsterInfo);
    // One byte longer than the row's field, so a name that fills the field completely still ends
    // in a zero.
    char model[sizeof info->modelFile + 1];
    std::memcpy(model, info->modelFile, sizeof info->modelFile);
    model[sizeof info->modelFile] = '\0';
    unit->LoadModelAsync(model);
    unit->smCharInfo.life = unit->smCharInfo.lifeMax;
    unit->SetMotion(MOTION_STATE_STAND);
    // Only the drops are rolled: the unit keeps the row's strength whatever weakening runs.
    sMONSTER_INFO& mi = unit->monsterInfo;
    // The row's potionCount is a maximum and is replaced by the roll: with a rate of 30 and a
    // count of 3, 30 of 100 remainders give 1 to 3 potions and the others 0. A second roll on the
    // same copy would start from the reduced number.
    if (mi.potionCount > 0)
        mi.potionCount = win_rand() % 100 < mi.potionRate ? 1 + win_rand() % mi.potionCount : 0;
    return 1;
}

int IsInMonsterModelFolder(const char* path) {
    if (!path) return 0;
    const char* slash = std::strrchr(path, '\\');
    if (!slash) return 0;
    // The part before the last backslash must have exactly the folder's length, so a file in a
    // deeper folder fails here, before any character is compared.
    const size_t length = static_cast<size_t>(slash - path);
    if (length != sizeof MONSTER_MODEL_FOLDER - 1) return 0;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(path[i])) !=
            std::tolower(static_cast<unsigned char>(MONSTER_MODEL_FOLDER[i])))
            return 0;
    return FileExists(path) ? 1 : 0;
}

int SendMonsterMark(rsPLAYINFO* player, smUNIT* monster) {
    if (!player || !monster || !player->lpsmSock) return 1;
    const EventSummonRow* row = MarkRowOf(monster->smCharInfo.szName);
    if (!row) return 1;
    // The words go in the order z, x, y, unlike the usual x, y, z, and stay in 1/256 units.
    const int32_t m[MONSTER_MARK_SIZE / 4] = {MONSTER_MARK_SIZE, static_cast<int32_t>(MSG_MONSTER_MARK),
                                              monster->pZ,       monster->pX,
                                              monster->pY,       row->mark};
    RelayToAreaLink(player->lpsmSock, m);
    return 1;
}

namespace {
constexpr int32_t DAY_NPC_CODE = 4576; // the characters of field 3 that come back at daybreak
} // namespace

// The night monsters are released on both changes, so a repeated night call replaces them instead
// of doubling them. The area matters only by day, for bringing back its characters; the night rows
// name their own areas.
int RunRuleNightSpawns(ServerArea* area, int night) {
    ReleaseRuleMonsters(SPAWN_RULE_NIGHT);
    if (night) {
        SpawnRuleMonsters(SPAWN_RULE_NIGHT);
        return 1;
    }
    if (!area) return 1;
    // Records with a head code of 0 are passed over.
    for (TransUnitInfo& record : area->npcRecords)
        if (record.head.code && record.smCharInfo.monsterCode == DAY_NPC_CODE) CreateAreaNpc(area, &record);
    return 1;
}
