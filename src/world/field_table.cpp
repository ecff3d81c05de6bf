// The field table: the record operations, its set-up at every game start (both programs build it;
// the client's start that goes with it is in field_table_start.cpp) and the field under a unit.
#include "world/field_record.h"

#include "base/sound_hooks.h"
#include "base/string_utils.h"
#include "engine/engine_config.h"
#include "engine/player_view.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_table_data.h"
#include "world/stage_pair.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Links and gate destinations hold pointers into this array. Its records never move, so a field
// can be pointed at before its own row has been set up.
sFIELD FieldTable[FIELD_TABLE_SIZE];
int FieldCount = 0;

namespace {

constexpr int kMapUnit = 256;
constexpr int kStartPointReach = 6144; // 24 map units
constexpr int kAmbientFarDistance = 800;

// The folders the record operations put before their names, set by the set-up.
const char* StageFolder = "field\\";
const char* MapFolder = "field\\map\\";
const char* TitleFolder = "field\\title\\";

// The object names made from patterns: texts that outlive every build of the table.
constexpr int kObjectNameSize = 48;
constexpr int kObjectNameMax = 400;
// Records keep pointers to these texts, so a slot may be written again only after the table has
// been cleared.
char ObjectNamePool[kObjectNameMax][kObjectNameSize];
int ObjectNamesMade = 0;

// Takes the name from the row's list, or makes it from the pattern with numbers starting at 1, so
// object 0 gets number 1. A made name is cut to 47 characters. Null comes back once the pool is
// used up, and the caller then leaves the object out.
const char* ObjectName(const FieldObjectData& row, int i) {
    if (row.names) return row.names[i];
    if (ObjectNamesMade >= kObjectNameMax) return nullptr;
    char* name = ObjectNamePool[ObjectNamesMade++];
    std::snprintf(name, kObjectNameSize, row.pattern, i + 1);
    return name;
}

// Needs a cleared record with FieldNumber already set, because the lists are appended to and the
// data rows are matched by that number. It also writes into other records through AddLink, so the
// whole table must be cleared before the first call.
void ConfigureField(sFIELD& f, const FieldRowData& row) {
    f.SetFiles(row.stage, row.map);
    f.FieldType = row.type;
    for (int i = 0; i < 3; ++i)
        f.SkyCode[i] = row.sky[i];
    f.BgmCode = row.music;
    f.ServerKind = row.serverKind;
    for (int k = 0; k < FieldObjectRows; ++k) {
        const FieldObjectData& objects = FieldObjects[k];
        if (objects.field != f.FieldNumber) continue;
        // The animated objects come first in a row: with count 5 and animated 2, objects 0 and 1
        // get the flag and 2 to 4 do not.
        for (int i = 0; i < objects.count; ++i)
            if (const char* name = ObjectName(objects, i)) f.AddObject(name, i < objects.animated ? 1 : 0);
    }
    f.SetDefaultStart(row.defaultX, row.defaultZ);
    for (int i = 0; i < row.startCount && i < 3; ++i)
        f.AddStartPoint(row.start[i][0], row.start[i][1]);
    for (int k = 0; k < FieldGateRows; ++k) {
        const FieldGateData& g = FieldGates[k];
        if (g.field != f.FieldNumber) continue;
        // A refused gate must be skipped whole, since GateLast would still name the previous gate
        // and the destinations, level and kind below would land on that one.
        if (!f.AddGate(g.x, g.z, g.y, g.radius, g.heightRange)) continue;
        for (int d = 0; d < g.destCount && d < 3; ++d)
            f.AddGateDest(&FieldTable[g.dest[d].field], g.dest[d].x, g.dest[d].z, g.dest[d].y);
        f.Gate[f.GateLast].MinLevel = g.minLevel;
        f.Gate[f.GateLast].GateKind = g.kind;
    }
    for (int k = 0; k < FieldLinkRows; ++k) {
        const FieldLinkData& l = FieldLinks[k];
        // AddLink enters the border in both fields, so one data row serves both sides; a second
        // row for the way back would take another slot in each.
        if (l.field == f.FieldNumber) f.AddLink(&FieldTable[l.other], l.x, l.z);
    }
    for (int k = 0; k < FieldAmbientRows; ++k) {
        const FieldAmbientData& a = FieldAmbients[k];
        if (a.field == f.FieldNumber) f.AddAmbientPoint(a.x, a.y, a.z, a.radius, a.sound);
    }
    f.MinLevel = row.walkLevel;
}

// The test field of the engine configuration takes the place of field 50.
void ConfigureCustomTerrain(sFIELD& f) {
    const char* name = smConfig.terrainModelFile;
    // The null map name empties the minimap and title paths. Files and plain members are
    // overwritten, while the objects below are appended to those the record already has.
    f.SetFiles(name, nullptr);
    // The configured count is limited to the array's size, and a negative one becomes 0.
    const int count = smConfig.terrainObjectCount < 0 ? 0
                      : smConfig.terrainObjectCount > CONFIG_MAX_TERRAIN_OBJECTS
                          ? CONFIG_MAX_TERRAIN_OBJECTS
                          : smConfig.terrainObjectCount;
    for (int i = 0; i < count; ++i)
        if (smConfig.terrainObjects[i][0])
            f.AddObject(smConfig.terrainObjects[i], smConfig.terrainObjectAnimated[i]);
    // These are case-sensitive searches anywhere in the name and the first match decides: a name
    // with both "mine" and "ice" becomes a dungeon, and "slice" counts as ice.
    if (std::strstr(name, "dun") || std::strstr(name, "mine") || std::strstr(name, "slab"))
        f.FieldType = FIELD_TYPE_DUNGEON;
    else if (std::strstr(name, "ice"))
        f.FieldType = FIELD_TYPE_ICE;
    else
        f.FieldType = FIELD_TYPE_FOREST;
    f.SkyCode[0] = 2;
    f.SkyCode[1] = 3;
    f.SkyCode[2] = 6;
    f.BgmCode = 1;
    f.ServerKind = FIELD_SERVER_USER;
    // The configuration holds world units and the record map units, so 2560 becomes 10.
    f.SetDefaultStart(smConfig.terrainModelX / kMapUnit, smConfig.terrainModelZ / kMapUnit);
}

} // namespace

// Map name "abc" gives "field\map\abc.tga" and "field\title\abct.tga"; the extra t marks the title
// image. Longer paths are cut to 63 characters.
int sFIELD::SetFiles(const char* stageName, const char* mapName) {
    std::snprintf(szStageFile, sizeof(szStageFile), "%s%s", StageFolder, stageName ? stageName : "");
    if (mapName) {
        std::snprintf(szMapFile, sizeof(szMapFile), "%s%s.tga", MapFolder, mapName);
        std::snprintf(szTitleFile, sizeof(szTitleFile), "%s%st.tga", TitleFolder, mapName);
    } else {
        szMapFile[0] = 0;
        szTitleFile[0] = 0;
    }
    return 1;
}

int sFIELD::AddObject(const char* fileName, int animated) {
    if (ObjectCount < 0 || ObjectCount >= FIELD_OBJECT_MAX) return 0;
    // Only the pointer is kept, so the text must outlive the record's use of it.
    ObjectFile[ObjectCount] = fileName;
    ObjectAnimated[ObjectCount] = animated;
    return ++ObjectCount;
}

int sFIELD::SetDefaultStart(int x, int z) {
    DefaultStartX = x;
    DefaultStartZ = z;
    return 1;
}

int sFIELD::AddStartPoint(int x, int z) {
    if (StartPointCount < 0 || StartPointCount >= FIELD_START_POINT_MAX) return 0;
    StartPoint[StartPointCount++] = sFIELD_START{x, z};
    return 1;
}

// Takes map units, in the order x, z, y, and stores world units. The new gate becomes the target
// of AddGateDest; its level and kind are left for the caller to set.
int sFIELD::AddGate(int x, int z, int y, int radius, int heightRange) {
    if (GateCount < 0 || GateCount >= FIELD_GATE_MAX) return 0;
    sFIELD_GATE& g = Gate[GateCount];
    g.x = x * kMapUnit;
    g.z = z * kMapUnit;
    g.y = y * kMapUnit;
    g.Radius = radius * kMapUnit;
    g.HeightRange = heightRange * kMapUnit;
    g.DestCount = 0;
    GateLast = GateCount;
    return ++GateCount;
}

int sFIELD::AddGateDest(sFIELD* field, int x, int z, int y) {
    if (GateLast < 0 || GateLast >= FIELD_GATE_MAX) return 0;
    sFIELD_GATE& g = Gate[GateLast];
    if (g.DestCount < 0 || g.DestCount >= FIELD_GATE_DEST_MAX) return 0;
    g.Dest[g.DestCount] = sFIELD_GATE_DEST{x * kMapUnit, z * kMapUnit, y * kMapUnit, field};
    // A destination inside the gate's own field also sets where window warps arrive. With several
    // of them, the last one added counts.
    if (field == this) ArrivalPoint = sFIELD_POINT3{x * kMapUnit, y * kMapUnit, z * kMapUnit};
    return ++g.DestCount;
}

int sFIELD::AddLinkOneWay(sFIELD* field, int x, int z) {
    if (LinkCount < 0 || LinkCount >= FIELD_LINK_MAX) return 0;
    Link[LinkCount++] = sFIELD_LINK{x, z, field};
    return 1;
}

// The result speaks for this record's list only. A null neighbour gets no link back.
int sFIELD::AddLink(sFIELD* field, int x, int z) {
    if (!AddLinkOneWay(field, x, z)) return 0;
    if (field) field->AddLinkOneWay(this, x, z);
    return 1;
}

int sFIELD::AddAmbientPoint(int x, int y, int z, int radius, int soundIndex) {
    if (AmbientCount < 0 || AmbientCount >= FIELD_AMBIENT_MAX) return 0;
    // The position is scaled to world units but the radius stays in map units, as the record
    // defines it.
    AmbientPoint[AmbientCount] = sFIELD_AMBIENT{x * kMapUnit, y * kMapUnit, z * kMapUnit, radius, soundIndex};
    return ++AmbientCount;
}

// Returns the animation flag, so 0 can mean a still object as well as a missing one; the empty
// path tells them apart.
int sFIELD::GetObjectPath(int index, char* path) const {
    if (index < 0 || index >= ObjectCount || index >= FIELD_OBJECT_MAX || !ObjectFile[index]) {
        path[0] = 0;
        return 0;
    }
    std::snprintf(path, FIELD_OBJECT_PATH_SIZE, "%s%s", StageFolder, ObjectFile[index]);
    return ObjectAnimated[index];
}

int sFIELD::IsAtStartPoint(int x, int z) const {
    const int n = StartPointCount < FIELD_START_POINT_MAX ? StartPointCount : FIELD_START_POINT_MAX;
    for (int i = 0; i < n; ++i)
        if (std::abs(StartPoint[i].x * kMapUnit - x) < kStartPointReach &&
            std::abs(StartPoint[i].z * kMapUnit - z) < kStartPointReach)
            return 1;
    return 0;
}

int sFIELD::GetNearestStartPoint(int x, int z, int* outX, int* outZ) const {
    const int n = StartPointCount < FIELD_START_POINT_MAX ? StartPointCount : FIELD_START_POINT_MAX;
    // The default start is the answer only when the field has no start points; it does not compete
    // on distance.
    int bestX = DefaultStartX, bestZ = DefaultStartZ;
    // Squares of far fields pass 2^31 (a field lies up to 160,000 map units out): 64-bit sums.
    int64_t best = -1;
    for (int i = 0; i < n; ++i) {
        const int64_t dx = int64_t(x >> 8) - StartPoint[i].x, dz = int64_t(z >> 8) - StartPoint[i].z;
        const int64_t d = dx * dx + dz * dz;
        // The -1 lets the first point win whatever its distance. On a tie the earlier point stays.
        if (best < 0 || d < best) {
            best = d;
            bestX = StartPoint[i].x;
            bestZ = StartPoint[i].z;
        }
    }
    if (outX) *outX = bestX * kMapUnit;
    if (outZ) *outZ = bestZ * kMapUnit;
    return 1;
}

int sFIELD::PlayAmbientSounds() {
    const int n = AmbientCount < FIELD_AMBIENT_MAX ? AmbientCount : FIELD_AMBIENT_MAX;
    for (int i = 0; i < n; ++i) {
        const sFIELD_AMBIENT& a = AmbientPoint[i];
        SoundPlayAmbient(a.SoundIndex, a.Radius, a.x, a.y, a.z);
    }
    // The distance is read after all points have been passed on. Above the limit, one more call
    // goes out with index -1 in place of a sound.
    if (SoundResetAmbientDistance() > kAmbientFarDistance) SoundPlayAmbient(-1, 0, 0, 0, 0);
    return 1;
}

int BuildFieldTable() {
    StageFolder = "field\\";
    MapFolder = "field\\map\\";
    TitleFolder = "field\\title\\";

    // Clearing resets the list counts, without which a second build would append to the old
    // entries. All numbers are then assigned before any field is configured, because
    // ConfigureField selects its data by them.
    std::memset(static_cast<void*>(FieldTable), 0, sizeof(FieldTable));
    for (int i = 0; i < FIELD_TABLE_SIZE; ++i) {
        FieldTable[i].FieldNumber = i;
        FieldTable[i].AreaIndex = i < FIELD_AREA_MAX ? i : -1;
    }
    // The pool is reused from its start, which is possible because the clearing above dropped the
    // old pointers to it.
    ObjectNamesMade = 0;
    for (int i = 0; i < FieldRowCount && i < FIELD_CONFIGURED; ++i)
        ConfigureField(FieldTable[i], FieldRows[i]);
    FieldTable[29].CameraDistance = 1;
    const int32_t arena39[4] = {213140, 36421, 5583, 11483};
    const int32_t arena47[4] = {44800, 42440, 4350, 8550};
    std::memcpy(FieldTable[39].ArenaCamera, arena39, sizeof(arena39));
    std::memcpy(FieldTable[47].ArenaCamera, arena47, sizeof(arena47));

    const char* terrain = smConfig.terrainModelFile;
    // The name must be non-empty and end within its buffer, since the set-up of the test field
    // searches and prints it as a string.
    if (terrain[0] && std::memchr(terrain, 0, sizeof(smConfig.terrainModelFile)))
        ConfigureCustomTerrain(FieldTable[50]);
    FieldCount = FIELD_COUNT;
    return 1;
}

sFIELD* GetUnitField(const smUNIT* unit) {
    // A stage slot outside 0 and 1 would index past the pair. The entry itself may also be null,
    // so callers must test the result.
    if (!unit || unit->stageSlot < 0 || unit->stageSlot > 1) return nullptr;
    return PlayStagePair.field[unit->stageSlot];
}

int GetFirstStageFieldMusic(int* music) {
    // Reads slot 0 whichever slot the player stands on. Without a field there, the caller's value
    // stays untouched.
    if (!PlayStagePair.field[0]) return 0;
    *music = PlayStagePair.field[0]->BgmCode;
    return 1;
}

int GetPlayerFieldCameraDistance() {
    const sFIELD* field = GetUnitField(PlayerUnit);
    return field ? field->CameraDistance : 0;
}

int GetPlayerFieldNumber() {
    const sFIELD* field = GetUnitField(PlayerUnit);
    // Field 0 is a real field, so "none" has to be -1 here.
    return field ? field->FieldNumber : -1;
}

int GetPlayerFieldType() {
    const sFIELD* field = GetUnitField(PlayerUnit);
    return field ? field->FieldType : 0;
}

namespace {

// The engine's sky reads the player's field here.
[[maybe_unused]] const bool PlayerFieldViewSet = [] {
    // Runs during static initialisation, so no set-up call is needed. The readers are stored as
    // functions and look up the player at each call, giving 0 and -1 while there is none.
    PlayerViewReaders.fieldType = GetPlayerFieldType;
    PlayerViewReaders.fieldNumber = GetPlayerFieldNumber;
    return true;
}();

} // namespace
