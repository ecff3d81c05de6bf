// The field table as the set-up builds it at every game start: its rows, the links, gates,
// objects and ambient points between them, the record operations and their full lists, the
// engine configuration's test field, the shared server link, and the sample stages of the two
// fields the game folder ships.
#include "world_fixture.h"

#include "engine/engine_config.h"
#include "engine/ase_stage.h"
#include "engine/stage.h"
#include "net/connection_table.h"
#include "messages/net_services.h"
#include "net/server_links.h"
#include "base/sound_hooks.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using world_test::WorldFixture;

constexpr int kMap = 256;

class FieldTableTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        Keep(smConfig);
        Keep(lpConnMain);
        Keep(lpConnExtend);
        smConfig.terrainModelFile[0] = 0;
        smConfig.terrainObjectCount = 0;
        lpConnMain = lpConnExtend = nullptr;
        ASSERT_EQ(InitFieldTable(), 1);
    }
};

TEST_F(FieldTableTest, RowsAreAsConfigured) {
    struct Row {
        const char *stage, *map;
        int type, sky0, sky1, sky2, music, server, walk, window, defaultX, defaultZ, starts;
    };
    // Stage and map names, kinds, skies, music, server links, levels, default start, start points.
    const Row rows[FIELD_CONFIGURED] = {
        {"forest\\fore-3.ase", "fore-3", 512, 2, 3, 1, 4, 1, 0, 0, -16419, -7054, 2},
        {"forest\\fore-2.ase", "fore-2", 512, 2, 3, 1, 4, 1, 0, 0, -5427, -9915, 2},
        {"forest\\fore-1.ase", "fore-1", 512, 2, 3, 1, 4, 1, 0, 0, 4184, -11016, 3},
        {"zorodive\\village-2.ase", "village-2", 256, 2, 3, 1, 2, 1, 0, 0, 2596, -18738, 2},
        {"Ruin\\ruin-4.ase", "ruin-4", 1024, 7, 11, 9, 10, 1, 110, 110, 1384, -918, 2},
        {"Ruin\\ruin-3.ase", "ruin-3", 1024, 7, 11, 9, 10, 1, 0, 0, 4953, 10922, 2},
        {"Ruin\\ruin-2.ase", "ruin-2", 1024, 8, 12, 10, 10, 1, 0, 0, 7459, 23984, 3},
        {"Ruin\\ruin-1.ase", "ruin-1", 1024, 8, 12, 10, 10, 1, 0, 0, 16362, 14959, 2},
        {"desert\\De-1.ase", "De-1", 768, 4, 5, 6, 10, 1, 0, 0, 15005, -1421, 2},
        {"forest\\village-1.ase", "village-1", 768, 4, 5, 6, 1, 1, 0, 0, 22214, -1182, 1},
        {"desert\\De-2.ase", "De-2", 768, 4, 5, 6, 10, 1, 0, 0, 15887, -11161, 2},
        {"desert\\De-3.ase", "De-3", 768, 4, 5, 6, 10, 3, 55, 55, 34758, -1323, 2},
        {"desert\\De-4.ase", "De-4", 768, 4, 5, 6, 10, 3, 0, 55, 43988, 12053, 2},
        {"dungeon\\dun-1.ase", "dun-1", 1280, 0, 0, 0, 5, 3, 0, 40, -15384, -24310, 0},
        {"dungeon\\dun-2.ase", "dun-2", 1280, 0, 0, 0, 5, 3, 0, 50, -6108, -26880, 0},
        {"dungeon\\dun-3.ase", "dun-3", 1280, 0, 0, 0, 5, 3, 0, 60, 1827, -28586, 0},
        {"room\\office.ase", nullptr, 2048, 0, 0, 0, 4, 1, 0, 1000, -200000, 200000, 0},
        {"forever-fall\\forever-fall-04.ASE", "forever-fall-04", 512, 18, 19, 17, 4, 3, 0, 0, -1583, 37905,
         2},
        {"forever-fall\\forever-fall-03.ASE", "forever-fall-03", 512, 18, 19, 17, 4, 3, 0, 0, -5823, 43244,
         2},
        {"forever-fall\\forever-fall-02.ASE", "forever-fall-02", 512, 18, 19, 17, 4, 3, 0, 0, 1691, 52599, 3},
        {"forever-fall\\forever-fall-01.ASE", "forever-fall-01", 512, 18, 19, 17, 4, 3, 0, 0, 2032, 71183, 2},
        {"forever-fall\\pilai.ASE", "pilai", 256, 18, 19, 17, 6, 1, 0, 0, 2981, 75486, 2},
        {"dungeon\\dun-4.ase", "dun-4", 1280, 0, 0, 0, 5, 3, 0, 70, -11108, -41681, 0},
        {"dungeon\\dun-5.ase", "dun-5", 1280, 0, 0, 0, 5, 3, 0, 75, -3675, -36597, 0},
        {"cave\\Tcave.ase", "Tcave", 1280, 0, 0, 0, 5, 1, 0, 55, 120126, 26064, 2},
        {"cave\\Mcave.ase", "Mcave", 1280, 0, 0, 0, 5, 1, 0, 55, 119966, 35466, 2},
        {"cave\\Dcave.ase", "Dcave", 1280, 0, 0, 0, 5, 3, 0, 65, 158814, 20070, 0},
        {"Iron\\iron-1.ASE", "iron-1", 1536, 22, 23, 20, -1, 3, 80, 80, 47617, 13626, 3},
        {"Iron\\iron-2.ASE", "iron-2", 1536, 22, 23, 21, -1, 3, 85, 85, 33938, 24229, 2},
        {"Ice\\ice_ura.ASE", "ice_ura", 2304, 35, 36, 37, 10, 3, 90, 90, 32621, 23865, 0},
        {"Sod\\sod-1.ASE", "sod-1", 1024, 8, 12, 10, -1, 3, 0, 0, 22018, 6569, 0},
        {"Ice\\ice1.ASE", "ice1", 2304, 35, 36, 37, 11, 3, 90, 90, 32313, 28529, 0},
        {"quest\\quest_IV.ASE", "quest_IV", 1280, 0, 0, 0, 9, 3, 0, 0, 22497, 9605, 0},
        {"castle\\castle.ase", "castle", 2560, 8, 12, 10, 9, 3, 0, 0, 35225, -23847, 3},
        {"Greedy\\Greedy.ase", "Greedy", 2304, 38, 39, 40, 10, 1, 70, 70, 13930, 23206, 0},
        {"Ice\\ice_2.ASE", "ice2", 2304, 35, 36, 37, 11, 3, 90, 90, 36264, 40182, 0},
        {"Boss\\Boss.ASE", "Boss", 1280, 0, 0, 0, 5, 3, 0, 90, 33000, 50036, 0},
        {"lost\\lostisland.ASE", "lost", 1024, 41, 42, 43, 10, 3, 95, 95, -12555, -1113, 0},
        {"Losttemple\\lost_temple.ASE", "Losttemple", 1024, 44, 45, 46, 10, 3, 100, 100, -11718, 10794, 0},
        {"Fall_Game\\fall_game.ASE", nullptr, 2816, 0, 0, 0, 4, 1, 0, 100, 5800, 36747, 0},
        {"endless\\dun-7.ase", "dun-7", 1280, 0, 0, 0, 5, 3, 102, 102, 14255, -39099, 0},
        {"endless\\dun-8.ase", "dun-8", 1280, 0, 0, 0, 5, 3, 102, 102, 5255, -37897, 0},
        {"dungeon\\Dun-6a.ASE", "dun-6", 1280, 0, 0, 0, 5, 3, 80, 80, -3660, -45200, 0},
        {"endless\\dun-9.ASE", "dun-9", 1280, 0, 0, 0, 5, 3, 105, 105, 4896, -42330, 2},
        {"Mine\\mine-1.ASE", "mine-1", 1280, 0, 0, 0, 5, 3, 110, 110, 18006, -34740, 0},
        {"Sod\\sod-2.ASE", "sod-2", 1024, 8, 12, 10, -1, 3, 20, 20, 21600, 17000, 0},
        {"Slab\\Slab.ASE", "Slab", 1280, 0, 0, 0, 5, 3, 120, 120, -11975, -62457, 0},
        {"swamp\\swamp.ASE", nullptr, 2816, 0, 0, 0, 5, 1, 0, 0, 4550, 42820, 0},
        {"AncientW\\ancientW.ASE", "AncientW", 1280, 0, 0, 0, 5, 3, 130, 130, 12795, -73112, 0},
        {"SeaA\\SeaA.ASE", "SeaA", 1280, 0, 0, 0, 5, 3, 140, 140, -19925, -3858, 0},
        {"SeaA\\Stemple.ASE", "Stemple", 1280, 0, 0, 0, 5, 3, 0, 145, -28284, 27144, 0},
    };
    for (int n = 0; n < FIELD_CONFIGURED; ++n) {
        SCOPED_TRACE(testing::Message() << "field " << n);
        const Row& r = rows[n];
        const sFIELD& f = FieldTable[n];
        EXPECT_EQ(f.FieldNumber, n);
        EXPECT_EQ(std::string(f.szStageFile), std::string("field\\") + r.stage);
        EXPECT_EQ(std::string(f.szMapFile), r.map ? std::string("field\\map\\") + r.map + ".tga" : "");
        EXPECT_EQ(std::string(f.szTitleFile), r.map ? std::string("field\\title\\") + r.map + "t.tga" : "");
        EXPECT_EQ(f.FieldType, r.type);
        EXPECT_EQ(f.SkyCode[0], r.sky0);
        EXPECT_EQ(f.SkyCode[1], r.sky1);
        EXPECT_EQ(f.SkyCode[2], r.sky2);
        EXPECT_EQ(f.BgmCode, r.music);
        EXPECT_EQ(f.ServerKind, r.server);
        EXPECT_EQ(f.MinLevel, r.walk);
        EXPECT_EQ(FieldLevelTable[n], r.window);
        EXPECT_EQ(f.DefaultStartX, r.defaultX);
        EXPECT_EQ(f.DefaultStartZ, r.defaultZ);
        EXPECT_EQ(f.StartPointCount, r.starts);
        EXPECT_EQ(f.CameraDistance, n == 29 ? 1 : 0);
        EXPECT_EQ(f.AreaIndex, n);
    }
    EXPECT_EQ(FieldCount, 52);
    const int32_t arena39[4] = {213140, 36421, 5583, 11483}, arena47[4] = {44800, 42440, 4350, 8550};
    EXPECT_EQ(std::memcmp(FieldTable[39].ArenaCamera, arena39, sizeof(arena39)), 0);
    EXPECT_EQ(std::memcmp(FieldTable[47].ArenaCamera, arena47, sizeof(arena47)), 0);
}

TEST_F(FieldTableTest, RecordsPastTheConfiguredFieldsAreEmpty) {
    sFIELD empty{};
    for (int n = FIELD_CONFIGURED; n < FIELD_TABLE_SIZE; ++n) {
        empty.FieldNumber = n;
        empty.AreaIndex = n < 64 ? n : -1;
        EXPECT_EQ(std::memcmp(&FieldTable[n], &empty, sizeof(empty)), 0) << n;
    }
    EXPECT_EQ(FieldTable[51].szStageFile[0], 0) << "field 51 cannot be loaded";
}

TEST_F(FieldTableTest, ListsBetweenTheFieldsHoldTogether) {
    int gates = 0, links = 0, objects = 0, objectFields = 0, ambients = 0, ambientFields = 0;
    std::map<int, int> animated;
    std::set<int> sounds;
    for (int n = 0; n < FIELD_CONFIGURED; ++n) {
        SCOPED_TRACE(testing::Message() << "field " << n);
        const sFIELD& f = FieldTable[n];
        ASSERT_LE(f.GateCount, FIELD_GATE_MAX);
        ASSERT_LE(f.LinkCount, FIELD_LINK_MAX);
        ASSERT_LE(f.AmbientCount, FIELD_AMBIENT_MAX);
        ASSERT_LE(f.ObjectCount, FIELD_OBJECT_MAX);
        gates += f.GateCount;
        links += f.LinkCount;
        objects += f.ObjectCount;
        objectFields += f.ObjectCount > 0;
        ambients += f.AmbientCount;
        ambientFields += f.AmbientCount > 0;
        // Each border link is known to the field at its other end at the same point.
        for (int i = 0; i < f.LinkCount; ++i) {
            const sFIELD_LINK& l = f.Link[i];
            ASSERT_NE(l.lpField, nullptr);
            bool mirrored = false;
            for (int k = 0; k < l.lpField->LinkCount; ++k)
                mirrored |= l.lpField->Link[k].lpField == &f && l.lpField->Link[k].x == l.x &&
                            l.lpField->Link[k].z == l.z;
            EXPECT_TRUE(mirrored) << "link " << i;
        }
        // Gates lead into configured fields; one into its own field sets the arrival point.
        bool arrives = false;
        for (int g = 0; g < f.GateCount; ++g) {
            EXPECT_GT(f.Gate[g].DestCount, 0);
            EXPECT_GT(f.Gate[g].Radius, 0);
            for (int d = 0; d < f.Gate[g].DestCount; ++d) {
                const sFIELD_GATE_DEST& dest = f.Gate[g].Dest[d];
                ASSERT_NE(dest.lpField, nullptr);
                EXPECT_LT(dest.lpField->FieldNumber, FIELD_CONFIGURED);
                if (dest.lpField == &f) {
                    arrives = true;
                    EXPECT_EQ(f.ArrivalPoint.x, dest.x);
                    EXPECT_EQ(f.ArrivalPoint.y, dest.y);
                    EXPECT_EQ(f.ArrivalPoint.z, dest.z);
                }
            }
        }
        if (!arrives) {
            EXPECT_EQ(f.ArrivalPoint.x | f.ArrivalPoint.y | f.ArrivalPoint.z, 0);
        }
        for (int i = 0; i < f.ObjectCount; ++i) {
            ASSERT_NE(f.ObjectFile[i], nullptr);
            if (f.ObjectAnimated[i]) animated[n] += 1;
        }
        for (int i = 0; i < f.AmbientCount; ++i) {
            sounds.insert(f.AmbientPoint[i].SoundIndex);
            EXPECT_GE(f.AmbientPoint[i].Radius, 0);
            EXPECT_LE(f.AmbientPoint[i].Radius, 160);
        }
    }
    EXPECT_EQ(gates, 60);
    EXPECT_EQ(links, 52) << "26 pairs";
    EXPECT_EQ(objects, 363);
    EXPECT_EQ(objectFields, 28);
    EXPECT_EQ(ambients, 72);
    EXPECT_EQ(ambientFields, 12);
    EXPECT_EQ(animated, (std::map<int, int>{{27, 11}, {28, 7}, {30, 18}})) << "only these fields animate";
    EXPECT_EQ(sounds, (std::set<int>{0, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 17, 18, 19, 20, 23, 24, 25, 27}));
}

TEST_F(FieldTableTest, SetUpValuesLandInTheUnitsTheRecordsKeep) {
    // Field 22's second gate: at (-12089, -40380, 95), radius 64, height range 32, level 75, three
    // destinations in field 23.
    const sFIELD_GATE& g = FieldTable[22].Gate[1];
    EXPECT_EQ(g.x, -12089 * kMap);
    EXPECT_EQ(g.z, -40380 * kMap);
    EXPECT_EQ(g.y, 95 * kMap);
    EXPECT_EQ(g.Radius, 64 * kMap);
    EXPECT_EQ(g.HeightRange, 32 * kMap);
    EXPECT_EQ(g.MinLevel, 75);
    EXPECT_EQ(g.GateKind, FIELD_GATE_AT_ONCE);
    ASSERT_EQ(g.DestCount, 3);
    EXPECT_EQ(g.Dest[2].lpField, &FieldTable[23]);
    EXPECT_EQ(g.Dest[2].x, -4795 * kMap);
    EXPECT_EQ(g.Dest[2].y, 727 * kMap);
    EXPECT_EQ(FieldTable[22].GateLast, 1);
    // The town's gate opens the warp-gate window and arrives in the town itself.
    EXPECT_EQ(FieldTable[3].Gate[0].GateKind, FIELD_GATE_WINDOW);
    EXPECT_EQ(FieldTable[3].ArrivalPoint.x, 3268 * kMap);
    EXPECT_EQ(FieldTable[3].ArrivalPoint.y, 262 * kMap);
    EXPECT_EQ(FieldTable[3].ArrivalPoint.z, -17839 * kMap);
    // Ambient points: world units, the radius in map units.
    const sFIELD_AMBIENT& a = FieldTable[0].AmbientPoint[0];
    EXPECT_EQ(a.x, -13819 * kMap);
    EXPECT_EQ(a.y, 226 * kMap);
    EXPECT_EQ(a.z, -8950 * kMap);
    EXPECT_EQ(a.Radius, 100);
    EXPECT_EQ(a.SoundIndex, 15);
    // Link points stay in map units; the order of the link table decides each field's first link.
    EXPECT_EQ(FieldTable[3].Link[0].lpField, &FieldTable[2]);
    EXPECT_EQ(FieldTable[3].Link[0].x, 2275);
    const int sixth[] = {5, 7, 17, 34};
    ASSERT_EQ(FieldTable[6].LinkCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FieldTable[6].Link[i].lpField->FieldNumber, sixth[i]);
}

TEST_F(FieldTableTest, ObjectPathsAreUnderTheFieldFolder) {
    char path[FIELD_OBJECT_PATH_SIZE];
    struct Case {
        int field, index;
        const char* path;
        int animated;
    } cases[] = {
        {0, 0, "field\\forest\\3ani-01.ASE", 0},
        {0, 13, "field\\forest\\3ani-14.ASE", 0},
        {0, 14, "", 0},
        {0, -1, "", 0},
        {21, 0, "field\\forever-fall\\piani-01.ase", 0},
        {21, 42, "field\\forever-fall\\piani-43.ase", 0},
        {3, 0, "field\\zorodive\\greenhollow_mill.ase", 0},
        {27, 10, "field\\Iron\\i1ani-11.ASE", 1},
        {27, 11, "field\\Iron\\i1ani-12.ASE", 0},
        {2, 0, "", 0},
    };
    for (const Case& c : cases) {
        std::memset(path, 'x', sizeof(path));
        EXPECT_EQ(FieldTable[c.field].GetObjectPath(c.index, path), c.animated) << c.field << "/" << c.index;
        EXPECT_STREQ(path, c.path);
    }
}

TEST_F(FieldTableTest, StartPointQueries) {
    sFIELD& town = FieldTable[3]; // (2592, -18566), (-1047, -16973)
    int x = 0, z = 0;
    struct Nearest {
        int x, z; // map units
        int wantX, wantZ;
    } nearest[] = {
        {0, 0, -1047, -16973},
        {3000, -19000, 2592, -18566},
        {-160000, 160000, -1047, -16973}, // squares past 2^31 still compare right
    };
    for (const Nearest& c : nearest) {
        EXPECT_EQ(town.GetNearestStartPoint(c.x * kMap, c.z * kMap, &x, &z), 1);
        EXPECT_EQ(x, c.wantX * kMap);
        EXPECT_EQ(z, c.wantZ * kMap);
    }
    // No start points: the default start; a tie: the earlier point.
    EXPECT_EQ(FieldTable[13].GetNearestStartPoint(0, 0, &x, &z), 1);
    EXPECT_EQ(x, -15384 * kMap);
    EXPECT_EQ(z, -24310 * kMap);
    sFIELD tie{};
    tie.AddStartPoint(10, 0);
    tie.AddStartPoint(-10, 0);
    tie.GetNearestStartPoint(0, 0, &x, &z);
    EXPECT_EQ(x, 10 * kMap);

    struct At {
        int dx, dz, result; // world units from the start point (2592, -18566)
    } at[] = {{0, 0, 1}, {6143, -6143, 1}, {6144, 0, 0}, {0, -6144, 0}, {-6143, 6143, 1}};
    for (const At& c : at)
        EXPECT_EQ(town.IsAtStartPoint(2592 * kMap + c.dx, -18566 * kMap + c.dz), c.result)
            << c.dx << "," << c.dz;
}

TEST_F(FieldTableTest, FullListsRefuseAndAddNothing) {
    sFIELD f{};
    for (int i = 0; i < FIELD_OBJECT_MAX; ++i)
        ASSERT_EQ(f.AddObject("a.ase", 0), i + 1);
    EXPECT_EQ(f.AddObject("b.ase", 1), 0);
    for (int i = 0; i < FIELD_START_POINT_MAX; ++i)
        ASSERT_EQ(f.AddStartPoint(i, i), 1);
    EXPECT_EQ(f.AddStartPoint(9, 9), 0);
    for (int i = 0; i < FIELD_GATE_MAX; ++i)
        ASSERT_EQ(f.AddGate(i, 0, 0, 1, 1), i + 1);
    EXPECT_EQ(f.AddGate(99, 0, 0, 1, 1), 0);
    EXPECT_EQ(f.GateLast, FIELD_GATE_MAX - 1);
    for (int i = 0; i < FIELD_GATE_DEST_MAX; ++i)
        ASSERT_EQ(f.AddGateDest(&f, i, i, i), i + 1);
    EXPECT_EQ(f.AddGateDest(&f, 99, 99, 99), 0);
    EXPECT_EQ(f.ArrivalPoint.x, (FIELD_GATE_DEST_MAX - 1) * kMap);
    for (int i = 0; i < FIELD_AMBIENT_MAX; ++i)
        ASSERT_EQ(f.AddAmbientPoint(i, 0, 0, 1, 4), i + 1);
    EXPECT_EQ(f.AddAmbientPoint(0, 0, 0, 1, 4), 0);
    EXPECT_EQ(f.ObjectCount, FIELD_OBJECT_MAX);
    EXPECT_EQ(f.StartPointCount, FIELD_START_POINT_MAX);
    EXPECT_EQ(f.AmbientCount, FIELD_AMBIENT_MAX);

    // A link toward a full field is kept on this side only; from a full field none is added.
    sFIELD full{}, other{};
    for (int i = 0; i < FIELD_LINK_MAX; ++i)
        ASSERT_EQ(full.AddLinkOneWay(&other, i, i), 1);
    EXPECT_EQ(other.AddLink(&full, 5, 6), 1);
    EXPECT_EQ(other.LinkCount, 1);
    EXPECT_EQ(full.LinkCount, FIELD_LINK_MAX);
    EXPECT_EQ(full.AddLink(&other, 7, 8), 0);
    EXPECT_EQ(other.LinkCount, 1);
}

TEST_F(FieldTableTest, TheConfiguredTestFieldTakesThePlaceOfField50) {
    struct Case {
        const char* name;
        int type;
    } cases[] = {
        {"test\\dunmoor.ase", FIELD_TYPE_DUNGEON}, {"test\\old_mine.ase", FIELD_TYPE_DUNGEON},
        {"test\\slab2.ase", FIELD_TYPE_DUNGEON},   {"test\\icecap.ase", FIELD_TYPE_ICE},
        {"test\\meadow.ase", FIELD_TYPE_FOREST},   {"test\\DUNMOOR.ase", FIELD_TYPE_FOREST},
    };
    const sFIELD before = FieldTable[50];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(smConfig.terrainModelFile, sizeof(smConfig.terrainModelFile), "%s", c.name);
        smConfig.terrainModelX = 1000 * kMap + 77;
        smConfig.terrainModelZ = -2000 * kMap;
        std::strcpy(smConfig.terrainObjects[0], "test\\tree.ase");
        smConfig.terrainObjects[1][0] = 0;
        std::strcpy(smConfig.terrainObjects[2], "test\\mill.ase");
        smConfig.terrainObjectAnimated[2] = 1;
        smConfig.terrainObjectCount = 3;
        ASSERT_EQ(InitFieldTable(), 1);
        const sFIELD& f = FieldTable[50];
        EXPECT_EQ(std::string(f.szStageFile), std::string("field\\") + c.name);
        EXPECT_EQ(f.szMapFile[0], 0);
        EXPECT_EQ(f.szTitleFile[0], 0);
        EXPECT_EQ(f.FieldType, c.type);
        EXPECT_EQ(f.SkyCode[2], 6);
        EXPECT_EQ(f.BgmCode, 1);
        EXPECT_EQ(f.ServerKind, FIELD_SERVER_USER);
        EXPECT_EQ(f.DefaultStartX, 1000);
        EXPECT_EQ(f.DefaultStartZ, -2000);
        ASSERT_EQ(f.ObjectCount, 2) << "the empty name is skipped";
        char path[FIELD_OBJECT_PATH_SIZE];
        EXPECT_EQ(f.GetObjectPath(1, path), 1);
        EXPECT_STREQ(path, "field\\test\\mill.ase");
        // The rest of field 50 stays as configured.
        EXPECT_EQ(f.GateCount, before.GateCount);
        EXPECT_EQ(std::memcmp(f.Gate, before.Gate, sizeof(f.Gate)), 0);
        EXPECT_EQ(f.MinLevel, before.MinLevel);
    }
}

TEST_F(FieldTableTest, ExtendFieldsGoToTheUserLinkWhenMainAndExtendAreOneConnection) {
    static smCONNECTION main, extend;
    struct Case {
        smCONNECTION *main, *extend;
        int field11;
    } cases[] = {{&main, &main, FIELD_SERVER_USER},
                 {&main, &extend, FIELD_SERVER_EXTEND},
                 {nullptr, nullptr, FIELD_SERVER_EXTEND}};
    for (const Case& c : cases) {
        lpConnMain = c.main;
        lpConnExtend = c.extend;
        ASSERT_EQ(InitFieldTable(), 1);
        EXPECT_EQ(FieldTable[11].ServerKind, c.field11);
        EXPECT_EQ(FieldTable[0].ServerKind, FIELD_SERVER_MAIN) << "other links stay";
        EXPECT_EQ(FieldTable[24].ServerKind, FIELD_SERVER_MAIN);
    }
}

TEST_F(FieldTableTest, EveryBuildIsTheSame) {
    auto first = std::make_unique<sFIELD[]>(FIELD_TABLE_SIZE);
    std::memcpy(static_cast<void*>(first.get()), FieldTable, sizeof(FieldTable));
    FieldTable[3].AddStartPoint(1, 1); // something a reader might have left
    ASSERT_EQ(InitFieldTable(), 1);
    EXPECT_EQ(std::memcmp(first.get(), FieldTable, sizeof(FieldTable)), 0);
}

// Every ambient point of the field is heard with its own sound, radius and place; the loop stops
// only when no point is near the player.
TEST_F(FieldTableTest, AmbientPointsPlayThenTheLoopStopsWhenNoneIsNear) {
    struct Call {
        int index, radius, x, y, z;
        bool operator==(const Call&) const = default;
    };
    static std::vector<Call> calls;
    static int distance;
    Keep(SoundHooks);
    calls.clear();
    SoundHooks.playAmbient = [](int index, int radius, int x, int y, int z) {
        calls.push_back({index, radius, x, y, z});
        return 1;
    };
    SoundHooks.resetAmbientDistance = [] { return distance; };
    const Call town1{27, 80, -1006 * kMap, 170 * kMap, -17835 * kMap};
    const Call town2{27, 80, 2632 * kMap, 321 * kMap, -17285 * kMap};
    const Call stop{-1, 0, 0, 0, 0};
    struct Case {
        int field, distance;
        std::vector<Call> want;
    } cases[] = {
        {3, 100, {town1, town2}},
        {3, 800, {town1, town2}},
        {3, 801, {town1, town2, stop}},
        {2, 65535, {stop}}, // a field without points still stops the loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " distance " << c.distance);
        calls.clear();
        distance = c.distance;
        EXPECT_EQ(FieldTable[c.field].PlayAmbientSounds(), 1);
        EXPECT_TRUE(calls == c.want) << calls.size() << " calls";
    }
}

// The two sample fields of the game folder: their stages are where the table puts the fields.
class SampleFieldTest : public FieldTableTest {
  protected:
    static std::unique_ptr<smSTAGE> Load(const char* file) {
        std::unique_ptr<smSTAGE> s(LoadAseStage(file, nullptr));
        if (s) s->ready = 1;
        return s;
    }
    static bool OnStage(smSTAGE& s, int x, int z) {
        const int h = s.TopHeight(x, z);
        return h != STAGE_EMPTY_CELL && h != STAGE_NO_HEIGHT;
    }
};

TEST_F(SampleFieldTest, StartPointsAndTheLinkBetweenThemLieOnTheStages) {
    CopySample({"field/zorodive", "field/forest"});
    for (int n : {3, 2}) {
        SCOPED_TRACE(testing::Message() << "field " << n);
        const sFIELD& f = FieldTable[n];
        auto stage = Load(f.szStageFile);
        ASSERT_TRUE(stage);
        EXPECT_TRUE(OnStage(*stage, f.DefaultStartX * kMap, f.DefaultStartZ * kMap));
        for (int i = 0; i < f.StartPointCount; ++i)
            EXPECT_TRUE(OnStage(*stage, f.StartPoint[i].x * kMap, f.StartPoint[i].z * kMap)) << i;
        // The border link between the two fields lies on both.
        const sFIELD_LINK& link = f.Link[0];
        EXPECT_EQ(link.lpField, &FieldTable[n == 3 ? 2 : 1]) << "the first link";
        EXPECT_TRUE(OnStage(*stage, 2275 * kMap, -14828 * kMap));
    }
    // The town's placed models are in the game folder.
    char path[FIELD_OBJECT_PATH_SIZE];
    for (int i = 0; i < FieldTable[3].ObjectCount; ++i) {
        FieldTable[3].GetObjectPath(i, path);
        std::string file = path;
        for (char& c : file)
            if (c == '\\') c = '/';
        EXPECT_TRUE(game.dir().exists(file)) << file;
    }
}

} // namespace
