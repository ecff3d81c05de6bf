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
#include <utility>
#include <vector>

namespace {

using world_test::WorldFixture;

// World units per map unit. Gate and ambient positions are kept in world units, while start
// points, links and default starts stay in map units, so a check multiplies by this only where the
// record itself is scaled: a gate radius of 64 is stored as 16384.
constexpr int kMap = 256;

// Builds the field table anew before each test from a neutral configuration, so a test may change
// the table or build it again without the next one seeing the result.
class FieldTableTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // The globals are handed to Keep before the lines below overwrite them; a test that
        // changes a further global has to do the same first, as the ambient test does with
        // SoundHooks.
        Keep(smConfig);
        Keep(lpConnMain);
        Keep(lpConnExtend);
        // With a model name set, the build would put the test field in place of field 50, and the
        // expected row for that field would no longer match.
        smConfig.terrainModelFile[0] = 0;
        smConfig.terrainObjectCount = 0;
        // Both links are null and therefore equal, yet this does not count as one shared
        // connection: the fields of the extend link keep server kind 3, which the expected rows
        // rely on.
        lpConnMain = lpConnExtend = nullptr;
        // A fatal failure here makes the test framework skip the test body, so no test runs on a
        // table that was not built.
        ASSERT_EQ(InitFieldTable(), 1);
    }
};

// The position of a row is the field number, so rows must not be reordered. A missing row would be
// filled with zeros, and its null stage name would break the string built from it in the loop.
TEST_F(FieldTableTest, RowsAreAsConfigured) {
    // A null map means that both the map and the title name must be empty. The two levels come
    // from different places: walk is the MinLevel of the record, window the entry in
    // FieldLevelTable, and they can differ, as in field 12 with 0 and 55.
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
        // One short name yields both pictures: "fore-3" gives field\map\fore-3.tga and
        // field\title\fore-3t.tga. It is listed apart from the stage name because the two can
        // differ, as with ice_2.ASE and "ice2" in field 35.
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
        // Field 29 is the single configured field with this value set; a second one would have to
        // be added to the condition.
        EXPECT_EQ(f.CameraDistance, n == 29 ? 1 : 0);
        EXPECT_EQ(f.AreaIndex, n);
    }
    // One more than the 51 rows above: field 51 is counted although its record has no stage file.
    EXPECT_EQ(FieldCount, 52);
    // The four values are compared as raw bytes, so the type and order here must match the 32-bit
    // members of the record.
    const int32_t arena39[4] = {213140, 36421, 5583, 11483}, arena47[4] = {44800, 42440, 4350, 8550};
    EXPECT_EQ(std::memcmp(FieldTable[39].ArenaCamera, arena39, sizeof(arena39)), 0);
    EXPECT_EQ(std::memcmp(FieldTable[47].ArenaCamera, arena47, sizeof(arena47)), 0);
}

TEST_F(FieldTableTest, RecordsPastTheConfiguredFieldsAreEmpty) {
    // One blank record serves all comparisons. The two members that differ from zero are set again
    // on each turn, and everything else stays zero.
    sFIELD empty{};
    for (int n = FIELD_CONFIGURED; n < FIELD_TABLE_SIZE; ++n) {
        empty.FieldNumber = n;
        // The area index equals the field number up to 63 and is -1 from 64 on, so even an unused
        // record is not entirely zero.
        empty.AreaIndex = n < 64 ? n : -1;
        // Comparing the whole record byte by byte also covers list entries beyond their counts, so
        // a value written there without raising a count would still be noticed.
        EXPECT_EQ(std::memcmp(&FieldTable[n], &empty, sizeof(empty)), 0) << n;
    }
    EXPECT_EQ(FieldTable[51].szStageFile[0], 0) << "field 51 cannot be loaded";
}

// Checks rules that hold across records, and totals over the whole table. The totals catch a row
// lost or doubled in the set-up even when each remaining entry is valid by itself.
TEST_F(FieldTableTest, ListsBetweenTheFieldsHoldTogether) {
    int gates = 0, links = 0, objects = 0, objectFields = 0, ambients = 0, ambientFields = 0;
    std::map<int, int> animated;
    std::set<int> sounds;
    for (int n = 0; n < FIELD_CONFIGURED; ++n) {
        SCOPED_TRACE(testing::Message() << "field " << n);
        const sFIELD& f = FieldTable[n];
        // The limits are asserted before any list is read, because the loops below index fixed
        // arrays up to these counts.
        ASSERT_LE(f.GateCount, FIELD_GATE_MAX);
        ASSERT_LE(f.LinkCount, FIELD_LINK_MAX);
        ASSERT_LE(f.AmbientCount, FIELD_AMBIENT_MAX);
        ASSERT_LE(f.ObjectCount, FIELD_OBJECT_MAX);
        gates += f.GateCount;
        links += f.LinkCount;
        objects += f.ObjectCount;
        // The comparison adds 1 for a field with at least one object, so this counts fields and
        // the line above counts objects.
        objectFields += f.ObjectCount > 0;
        ambients += f.AmbientCount;
        ambientFields += f.AmbientCount > 0;
        // Each border link is known to the field at its other end at the same point.
        for (int i = 0; i < f.LinkCount; ++i) {
            const sFIELD_LINK& l = f.Link[i];
            // Fatal, because the pointer is followed just below. It ends the whole test, so the
            // totals at the end are then not compared.
            ASSERT_NE(l.lpField, nullptr);
            bool mirrored = false;
            // Neighbour and point must both match, since two fields can share more than one link:
            // fields 31 and 35 meet at (33729, 38029) and at (35364, 39518). Comparing only the
            // neighbour would let one link vouch for the other.
            for (int k = 0; k < l.lpField->LinkCount; ++k)
                mirrored |= l.lpField->Link[k].lpField == &f && l.lpField->Link[k].x == l.x &&
                            l.lpField->Link[k].z == l.z;
            EXPECT_TRUE(mirrored) << "link " << i;
        }
        // Gates lead into configured fields; one into its own field sets the arrival point.
        bool arrives = false;
        for (int g = 0; g < f.GateCount; ++g) {
            // A gate without a destination or with a zero radius fails, so each AddGate in the
            // set-up needs at least one destination after it.
            EXPECT_GT(f.Gate[g].DestCount, 0);
            EXPECT_GT(f.Gate[g].Radius, 0);
            for (int d = 0; d < f.Gate[g].DestCount; ++d) {
                const sFIELD_GATE_DEST& dest = f.Gate[g].Dest[d];
                ASSERT_NE(dest.lpField, nullptr);
                EXPECT_LT(dest.lpField->FieldNumber, FIELD_CONFIGURED);
                // A record has a single arrival point, so all destinations inside the own field
                // must agree. Field 39 has two such gates, and both lead to (2981, 75486) at
                // height 560.
                if (dest.lpField == &f) {
                    arrives = true;
                    EXPECT_EQ(f.ArrivalPoint.x, dest.x);
                    EXPECT_EQ(f.ArrivalPoint.y, dest.y);
                    EXPECT_EQ(f.ArrivalPoint.z, dest.z);
                }
            }
        }
        if (!arrives) {
            // The bitwise or is zero only if all three coordinates are zero, negative values
            // included.
            EXPECT_EQ(f.ArrivalPoint.x | f.ArrivalPoint.y | f.ArrivalPoint.z, 0);
        }
        for (int i = 0; i < f.ObjectCount; ++i) {
            ASSERT_NE(f.ObjectFile[i], nullptr);
            // The map gains a key only when an animated object is found, so the comparison of the
            // whole map below also proves that all other fields have none.
            if (f.ObjectAnimated[i]) animated[n] += 1;
        }
        for (int i = 0; i < f.AmbientCount; ++i) {
            sounds.insert(f.AmbientPoint[i].SoundIndex);
            // The radius here is in map units and may be zero; 160 is the largest value accepted,
            // with no scaling by 256.
            EXPECT_GE(f.AmbientPoint[i].Radius, 0);
            EXPECT_LE(f.AmbientPoint[i].Radius, 160);
        }
    }
    EXPECT_EQ(gates, 60);
    // Each of the 26 rows of the link table is counted twice, once from either end.
    EXPECT_EQ(links, 52) << "26 pairs";
    EXPECT_EQ(objects, 363);
    EXPECT_EQ(objectFields, 28);
    EXPECT_EQ(ambients, 72);
    EXPECT_EQ(ambientFields, 12);
    EXPECT_EQ(animated, (std::map<int, int>{{27, 11}, {28, 7}, {30, 18}})) << "only these fields animate";
    EXPECT_EQ(sounds, (std::set<int>{0, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 17, 18, 19, 20, 23, 24, 25, 27}));
}

// Follows single entries from the set-up's map units into the records, to show which members are
// multiplied by 256 and which are stored as given.
TEST_F(FieldTableTest, SetUpValuesLandInTheUnitsTheRecordsKeep) {
    // Field 22's second gate: at (-12089, -40380, 95), radius 64, height range 32, level 75, three
    // destinations in field 23.
    const sFIELD_GATE& g = FieldTable[22].Gate[1];
    EXPECT_EQ(g.x, -12089 * kMap);
    EXPECT_EQ(g.z, -40380 * kMap);
    EXPECT_EQ(g.y, 95 * kMap);
    // The radius is scaled like the position, 64 to 16384, and so is the height range, 32 to 8192.
    // The radius of an ambient point is not.
    EXPECT_EQ(g.Radius, 64 * kMap);
    EXPECT_EQ(g.HeightRange, 32 * kMap);
    EXPECT_EQ(g.MinLevel, 75);
    EXPECT_EQ(g.GateKind, FIELD_GATE_AT_ONCE);
    // Fatal, because the third destination is read next and its entry means nothing if fewer were
    // added.
    ASSERT_EQ(g.DestCount, 3);
    EXPECT_EQ(g.Dest[2].lpField, &FieldTable[23]);
    EXPECT_EQ(g.Dest[2].x, -4795 * kMap);
    EXPECT_EQ(g.Dest[2].y, 727 * kMap);
    // GateLast is an index and not a count: with two gates it is 1.
    EXPECT_EQ(FieldTable[22].GateLast, 1);
    // The town's gate opens the warp-gate window and arrives in the town itself.
    EXPECT_EQ(FieldTable[3].Gate[0].GateKind, FIELD_GATE_WINDOW);
    // The arrival point is not configured by itself; it is taken from the gate destination that
    // lies in the same field. Its x is 3268 * 256 = 836608.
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
    // This link comes from the row that names field 2 first and field 3 second, so field 3
    // received it as the far end, with the same point.
    EXPECT_EQ(FieldTable[3].Link[0].x, 2275);
    // Field 5 comes first because its row, with field 6 as the far end, stands before the rows
    // that start from field 6. Moving a row in the table changes this order.
    const int sixth[] = {5, 7, 17, 34};
    ASSERT_EQ(FieldTable[6].LinkCount, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FieldTable[6].Link[i].lpField->FieldNumber, sixth[i]);
}

// The warp gates of the field table, row by row in set-up order per field (map units): centre,
// radius, height range, minimum level, kind and the destinations.
TEST_F(FieldTableTest, EveryGateIsTheTables) {
    // The height y comes last, after z, here and in the gate rows below. Swapping the two when
    // adding a row gives a plausible looking but wrong position.
    struct Dest {
        int field, x, z, y;
    };
    // The index is the slot in the gate list of the field, which follows the order of the AddGate
    // calls. Kind 0 is FIELD_GATE_AT_ONCE and kind 2 is FIELD_GATE_WINDOW.
    struct Gate {
        int field, index, x, z, y, radius, heightRange, minLevel, kind;
        std::vector<Dest> dests;
    };
    // Each gate of kind 2 has one destination, in its own field. The reverse does not hold: gates
    // 2 and 3 of field 39 also arrive in their own field but are of kind 0.
    const Gate gates[] = {
        {0, 0, -16638, -6737, 267, 64, 32, 55, 0, {{24, 119112, 26028, 510}}},
        {1, 0, -3408, -12447, 251, 64, 32, 0, 2, {{1, -3265, -12583, 214}}},
        {3, 0, 3345, -17869, 277, 64, 32, 0, 2, {{3, 3268, -17839, 262}}},
        {6, 0, 4428, 22511, 845, 64, 32, 0, 2, {{6, 4547, 22616, 817}}},
        {7, 0, 16809, 15407, 501, 128, 32, 40, 0, {{13, -15395, -24185, 0}}},
        {9, 0, 21936, -1833, 855, 64, 32, 0, 2, {{9, 21826, -1712, 825}}},
        {11, 0, 36128, -2162, 804, 64, 32, 70, 0, {{22, -11088, -41570, 343}}},
        {11, 1, 29559, 2499, 828, 64, 32, 113, 0, {{46, -11975, -62457, 173}}},
        {12, 0, 33979, 6080, 969, 64, 32, 0, 2, {{12, 34100, 6214, 940}}},
        {13, 0, -15388, -24073, 100, 64, 32, 0, 0, {{7, 16649, 15238, 501}}},
        {13, 1, -15305, -28824, 1, 64, 32, 50, 0, {{14, -6027, -26881, 99}}},
        {14, 0, -5908, -26878, 136, 64, 32, 0, 0, {{13, -15314, -28718, 58}}},
        {14, 1, -8019, -25768, 21, 64, 32, 60, 0, {{15, 1810, -28802, 0}}},
        {14, 2, -3918, -27988, 21, 64, 32, 60, 0, {{15, 1810, -28802, 0}}},
        {15, 0, 1810, -28924, 0, 64, 32, 0, 0, {{14, -8176, -25775, 77}, {14, -3738, -27990, 73}}},
        {18, 0, -4730, 48107, 1173, 64, 32, 0, 2, {{18, -4615, 48002, 1146}}},
        {18, 1, -6306, 43241, 779, 64, 32, 55, 0, {{25, 119025, 35680, 499}}},
        {20, 0, 1962, 71184, 559, 64, 32, 0, 1, {{21, 1993, 73134, 449}}},
        {21, 0, 2000, 72907, 474, 64, 32, 0, 1, {{20, 1958, 70922, 536}}},
        {21, 1, 2245, 78259, 745, 64, 32, 0, 2, {{21, 2252, 78041, 754}}},
        {22, 0, -10860, -41666, 398, 64, 32, 0, 0, {{11, 35872, -2016, 804}}},
        {22,
         1,
         -12089,
         -40380,
         95,
         64,
         32,
         75,
         0,
         {{23, -2527, -37196, 727}, {23, -3669, -36444, 727}, {23, -4795, -37198, 727}}},
        {23, 0, -3665, -36334, 762, 64, 32, 0, 0, {{22, -12073, -40701, 95}}},
        {23, 1, -4895, -37132, 762, 64, 32, 0, 0, {{22, -12073, -40701, 95}}},
        {23, 2, -2441, -37137, 762, 64, 32, 0, 0, {{22, -12073, -40701, 95}}},
        {23, 3, -3207, -43830, 553, 128, 32, 80, 0, {{42, -3650, -45312, 116}, {42, -3668, -50022, 3}}},
        {23, 4, -4025, -43821, 553, 128, 32, 80, 0, {{42, -3650, -45312, 116}, {42, -3668, -50022, 3}}},
        {24, 0, 125581, 25086, 480, 80, 32, 65, 0, {{26, 158627, 20504, 240}}},
        {24, 1, 118869, 26017, 538, 80, 32, 0, 0, {{0, -16490, -6930, 298}}},
        {25, 0, 124391, 32913, 37, 80, 32, 65, 0, {{26, 158543, 19557, 290}}},
        {25, 1, 118808, 35686, 520, 80, 32, 0, 0, {{18, -6056, 43245, 787}}},
        {26, 0, 158042, 19525, 330, 120, 32, 0, 0, {{25, 124396, 33291, 37}}},
        {26, 1, 158023, 20453, 240, 120, 32, 0, 0, {{24, 125566, 24825, 480}}},
        {29, 0, 30407, 22232, 1349, 64, 32, 0, 2, {{29, 30610, 22164, 1304}}},
        {31, 0, 35433, 31892, 834, 64, 32, 0, 0, {{44, 18003, -34700, 222}}},
        {33, 0, 32527, -30693, 774, 64, 32, 0, 2, {{33, 32739, -30474, 711}}},
        {35, 0, 37981, 50790, 1216, 64, 32, 0, 0, {{36, 33000, 50036, 1512}}},
        {36, 0, 33012, 49926, 1533, 64, 32, 0, 0, {{35, 37971, 50460, 1209}}},
        {37, 0, -12610, -1349, 694, 64, 32, 0, 2, {{37, -12555, -1113, 668}}},
        {37, 1, -14197, -1788, 174, 64, 32, 115, 0, {{49, -21965, -5655, 159}}},
        {39, 0, 5563, 36772, 840, 64, 32, 0, 0, {{21, 2981, 75486, 0}}},
        {39, 1, 11502, 36776, 840, 64, 32, 0, 0, {{21, 2981, 75486, 0}}},
        {39, 2, 11575, 36790, 887, 64, 8, 0, 0, {{39, 2981, 75486, 560}}},
        {39, 3, 9992, 36790, 887, 64, 8, 0, 0, {{39, 2981, 75486, 560}}},
        {40, 0, 14242, -40988, 259, 64, 32, 0, 0, {{41, 5255, -37897, 86}}},
        {40, 1, 14246, -38912, 220, 64, 32, 100, 0, {{38, -12272, 11299, 509}}},
        {41, 0, 5253, -37708, 69, 64, 32, 102, 0, {{40, 14242, -41199, 220}}},
        {41, 1, 5254, -41500, 139, 64, 32, 105, 0, {{43, 4896, -42220, 202}, {43, 6408, -42220, 202}}},
        {42, 0, -3655, -50603, 3, 64, 32, 75, 0, {{23, -2851, -43792, 642}, {23, -4422, -43801, 642}}},
        {42, 1, -3664, -44886, 145, 64, 32, 75, 0, {{23, -2851, -43792, 642}, {23, -4422, -43801, 642}}},
        {43, 0, 4896, -42090, 230, 64, 32, 102, 0, {{41, 5254, -41361, 139}}},
        {43, 1, 6408, -42090, 230, 64, 32, 102, 0, {{41, 5254, -41361, 139}}},
        {44, 0, 17944, -34641, 246, 64, 32, 110, 0, {{31, 35352, 31928, 829}}},
        {46, 0, -12003, -54164, 374, 64, 32, 130, 0, {{48, 12795, -73112, 458}}},
        {46, 1, -11973, -62662, 173, 64, 32, 120, 0, {{11, 29551, 2366, 826}}},
        {48, 0, 12796, -74250, 458, 64, 32, 130, 0, {{46, -11998, -55120, 393}}},
        {49, 0, -21970, -5959, 157, 64, 32, 95, 0, {{37, -14250, -1548, 196}}},
        {49, 1, -23511, 7571, 859, 64, 32, 145, 0, {{50, -29930, 17161, 828}}},
        {49, 2, -22392, 7587, 859, 64, 32, 145, 0, {{50, -29930, 17161, 828}}},
        {50, 0, -29805, 16913, 853, 64, 32, 0, 0, {{49, -23811, 7571, 859}, {49, -22092, 7587, 859}}},
    };
    std::map<int, int> perField;
    for (const Gate& e : gates) {
        SCOPED_TRACE(testing::Message() << "field " << e.field << " gate " << e.index);
        // Counts the rows per field, so that the last loop can tell when the table holds a gate
        // that is not listed here.
        ++perField[e.field];
        const sFIELD& f = FieldTable[e.field];
        // Checked before the entry is taken, as slots at or beyond GateCount are not gates.
        ASSERT_LT(e.index, f.GateCount);
        const sFIELD_GATE& g = f.Gate[e.index];
        EXPECT_EQ(g.x, e.x * kMap);
        EXPECT_EQ(g.z, e.z * kMap);
        EXPECT_EQ(g.y, e.y * kMap);
        EXPECT_EQ(g.Radius, e.radius * kMap);
        EXPECT_EQ(g.HeightRange, e.heightRange * kMap);
        EXPECT_EQ(g.MinLevel, e.minLevel);
        EXPECT_EQ(g.GateKind, e.kind);
        // Equal sizes are required before the loop, since it runs up to the record's count and
        // would otherwise read past the end of the expected list.
        ASSERT_EQ(g.DestCount, static_cast<int>(e.dests.size()));
        for (int d = 0; d < g.DestCount; ++d) {
            EXPECT_EQ(g.Dest[d].lpField, &FieldTable[e.dests[d].field]) << d;
            EXPECT_EQ(g.Dest[d].x, e.dests[d].x * kMap) << d;
            EXPECT_EQ(g.Dest[d].z, e.dests[d].z * kMap) << d;
            EXPECT_EQ(g.Dest[d].y, e.dests[d].y * kMap) << d;
        }
    }
    // Runs over the whole table, so a field without rows above must have no gates. Field 23 has
    // five rows and so needs GateCount 5 and GateLast 4. GateLast is not checked for a field
    // without gates.
    for (int n = 0; n < FIELD_TABLE_SIZE; ++n) {
        EXPECT_EQ(FieldTable[n].GateCount, perField.count(n) ? perField[n] : 0) << n;
        if (perField.count(n)) EXPECT_EQ(FieldTable[n].GateLast, perField[n] - 1) << n;
    }
}

// The border links: each row of the table, in order, appends to its first field and then to its
// second, so every field holds its links in the order the table meets them.
TEST_F(FieldTableTest, EachFieldHoldsItsBorderLinksInTheTablesOrder) {
    struct Row {
        int field, other, x, z;
    };
    // The pair 31 and 35 appears in both directions with different points, so each of the two
    // fields gets two links to the other.
    const Row rows[] = {
        {0, 1, -8508, -10576},  {1, 2, -292, -9548},    {2, 4, 4844, -6835},    {2, 3, 2275, -14828},
        {4, 5, 410, 4902},      {5, 6, 3051, 16124},    {6, 7, 10019, 18031},   {6, 17, 4470, 27774},
        {6, 34, 12713, 23409},  {7, 8, 13319, 7102},    {8, 10, 13466, -5953},  {8, 9, 20041, -892},
        {9, 11, 27110, -479},   {9, 30, 21840, 1062},   {11, 12, 34372, 4277},  {12, 27, 44545, 13063},
        {17, 18, -2949, 40442}, {18, 19, -2349, 49830}, {19, 20, 667, 59371},   {20, 21, -8508, -10576},
        {27, 28, 45316, 21407}, {28, 29, 33618, 24011}, {29, 31, 31848, 27225}, {31, 35, 33729, 38029},
        {35, 31, 35364, 39518}, {37, 38, -11586, 7704},
    };
    std::map<int, std::vector<Row>> expected; // per field: the other field and the point
    for (const Row& r : rows) {
        // Both ends are added for one row before the next is read, which reproduces the order of
        // the records: field 4 gets field 2 from the third row and field 5 from the fifth.
        expected[r.field].push_back({r.field, r.other, r.x, r.z});
        expected[r.other].push_back({r.other, r.field, r.x, r.z});
    }
    for (int n = 0; n < FIELD_TABLE_SIZE; ++n) {
        SCOPED_TRACE(testing::Message() << "field " << n);
        const sFIELD& f = FieldTable[n];
        // Looking up a field that no row mentions creates an empty list, so such a field is
        // required to have no links.
        const std::vector<Row>& want = expected[n];
        ASSERT_EQ(f.LinkCount, static_cast<int>(want.size()));
        for (int i = 0; i < f.LinkCount; ++i) {
            EXPECT_EQ(f.Link[i].lpField, &FieldTable[want[i].other]) << i;
            EXPECT_EQ(f.Link[i].x, want[i].x) << i;
            EXPECT_EQ(f.Link[i].z, want[i].z) << i;
        }
    }
}

// The start points of the field data, in order (map units); the fields not listed have none.
TEST_F(FieldTableTest, StartPointsAreTheTables) {
    // These points are separate from the default start. Field 0 starts by default at (-16419,
    // -7054), which is not among its points, while in field 11 the default is also the first
    // point.
    const std::map<int, std::vector<std::pair<int, int>>> starts = {
        {0, {{-10585, -11810}, {-13659, -9753}}},
        {1, {{-2272, -10314}, {-7192, -11175}}},
        {2, {{1350, -13672}, {1761, -10815}, {4777, -10916}}},
        {3, {{2592, -18566}, {-1047, -16973}}},
        {4, {{2578, -5124}, {1873, 3060}}},
        {5, {{875, 7910}, {1576, 14307}}},
        {6, {{3976, 19645}, {5832, 23751}, {5615, 25117}}},
        {7, {{12242, 16034}, {12194, 8969}}},
        {8, {{13306, 2000}, {13083, -2249}}},
        {9, {{22214, -1182}}},
        {10, {{11859, -11257}, {16169, -12768}}},
        {11, {{34758, -1323}, {29424, 322}}},
        {12, {{33740, 6491}, {40691, 11056}}},
        {17, {{-2135, 33668}, {4073, 32119}}},
        {18, {{-1516, 45437}, {-3586, 42886}}},
        {19, {{-1024, 45437}, {-1543, 52333}, {-1310, 54945}}},
        {20, {{1875, 69871}, {2637, 60219}}},
        {21, {{2287, 74131}, {3547, 75500}}},
        {24, {{119319, 26034}, {125606, 24541}}},
        {25, {{119320, 35680}, {124380, 33260}}},
        {27, {{46905, 13478}, {47357, 20845}, {46741, 21349}}},
        {28, {{35149, 24326}, {44893, 21380}}},
        {33, {{33920, -23479}, {35247, -23355}, {36164, -23446}}},
        {43, {{4896, -42330}, {6418, -42330}}},
    };
    for (int n = 0; n < FIELD_TABLE_SIZE; ++n) {
        SCOPED_TRACE(testing::Message() << "field " << n);
        const sFIELD& f = FieldTable[n];
        const auto it = starts.find(n);
        // A field missing from the map counts as having none. The loop below is then not entered,
        // so the end iterator is never followed.
        const size_t count = it == starts.end() ? 0 : it->second.size();
        ASSERT_EQ(f.StartPointCount, static_cast<int>(count));
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(f.StartPoint[i].x, it->second[i].first) << i;
            EXPECT_EQ(f.StartPoint[i].z, it->second[i].second) << i;
        }
    }
}

TEST_F(FieldTableTest, ObjectPathsAreUnderTheFieldFolder) {
    char path[FIELD_OBJECT_PATH_SIZE];
    // Field 0 has 14 objects, so index 13 is the last one, and 14 and -1 lie outside. Field 2 has
    // none, so even index 0 is refused.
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
        // The buffer is filled with other characters first, so an empty result passes only if the
        // call itself writes the terminator.
        std::memset(path, 'x', sizeof(path));
        // The return value is the animated flag and not a sign of success: a still object and an
        // index out of range both give 0. Only the empty path tells them apart.
        EXPECT_EQ(FieldTable[c.field].GetObjectPath(c.index, path), c.animated) << c.field << "/" << c.index;
        EXPECT_STREQ(path, c.path);
    }
}

TEST_F(FieldTableTest, StartPointQueries) {
    sFIELD& town = FieldTable[3]; // (2592, -18566), (-1047, -16973)
    int x = 0, z = 0;
    // From (0, 0) the squared distances in map units are 351414820 to the first point and
    // 289178938 to the second, so the second is expected although its entry comes later in the
    // list.
    struct Nearest {
        int x, z; // map units
        int wantX, wantZ;
    } nearest[] = {
        {0, 0, -1047, -16973},
        {3000, -19000, 2592, -18566},
        {-160000, 160000, -1047, -16973}, // squares past 2^31 still compare right
    };
    for (const Nearest& c : nearest) {
        // The position goes in and the result comes out in world units, although the stored points
        // are in map units; hence the scaling on both sides of the checks.
        EXPECT_EQ(town.GetNearestStartPoint(c.x * kMap, c.z * kMap, &x, &z), 1);
        EXPECT_EQ(x, c.wantX * kMap);
        EXPECT_EQ(z, c.wantZ * kMap);
    }
    // No start points: the default start; a tie: the earlier point.
    EXPECT_EQ(FieldTable[13].GetNearestStartPoint(0, 0, &x, &z), 1);
    // Field 13 has no start points, and the call still returns 1, so a caller cannot learn from
    // the result that it was given the default start.
    EXPECT_EQ(x, -15384 * kMap);
    EXPECT_EQ(z, -24310 * kMap);
    sFIELD tie{};
    // Both points lie 10 map units from the origin. The first added wins, so a later point has to
    // be strictly nearer to replace it.
    tie.AddStartPoint(10, 0);
    tie.AddStartPoint(-10, 0);
    tie.GetNearestStartPoint(0, 0, &x, &z);
    EXPECT_EQ(x, 10 * kMap);

    // The limit is 6144 world units, or 24 map units, on each axis by itself and is not included.
    // The offset (6143, -6143) still counts although it is about 8688 units away in a straight
    // line, so the area is a square and not a circle.
    struct At {
        int dx, dz, result; // world units from the start point (2592, -18566)
    } at[] = {{0, 0, 1}, {6143, -6143, 1}, {6144, 0, 0}, {0, -6144, 0}, {-6143, 6143, 1}};
    for (const At& c : at)
        EXPECT_EQ(town.IsAtStartPoint(2592 * kMap + c.dx, -18566 * kMap + c.dz), c.result)
            << c.dx << "," << c.dz;
}

TEST_F(FieldTableTest, FullListsRefuseAndAddNothing) {
    sFIELD f{};
    // AddObject returns the new count, from 1 upwards, and 0 when the list is full. AddGate,
    // AddGateDest and AddAmbientPoint do the same, whereas AddStartPoint returns just 1 or 0.
    for (int i = 0; i < FIELD_OBJECT_MAX; ++i)
        ASSERT_EQ(f.AddObject("a.ase", 0), i + 1);
    EXPECT_EQ(f.AddObject("b.ase", 1), 0);
    for (int i = 0; i < FIELD_START_POINT_MAX; ++i)
        ASSERT_EQ(f.AddStartPoint(i, i), 1);
    EXPECT_EQ(f.AddStartPoint(9, 9), 0);
    for (int i = 0; i < FIELD_GATE_MAX; ++i)
        ASSERT_EQ(f.AddGate(i, 0, 0, 1, 1), i + 1);
    EXPECT_EQ(f.AddGate(99, 0, 0, 1, 1), 0);
    // The refused call must leave GateLast on the last gate that was really added.
    EXPECT_EQ(f.GateLast, FIELD_GATE_MAX - 1);
    // The call names no gate, so it depends on the AddGate calls before it. The record passes
    // itself as the destination field, which makes each accepted call set the arrival point too.
    for (int i = 0; i < FIELD_GATE_DEST_MAX; ++i)
        ASSERT_EQ(f.AddGateDest(&f, i, i, i), i + 1);
    EXPECT_EQ(f.AddGateDest(&f, 99, 99, 99), 0);
    // The last accepted destination decides the arrival point; the refused one at 99 must not have
    // changed it.
    EXPECT_EQ(f.ArrivalPoint.x, (FIELD_GATE_DEST_MAX - 1) * kMap);
    for (int i = 0; i < FIELD_AMBIENT_MAX; ++i)
        ASSERT_EQ(f.AddAmbientPoint(i, 0, 0, 1, 4), i + 1);
    EXPECT_EQ(f.AddAmbientPoint(0, 0, 0, 1, 4), 0);
    // The counts are read again after the refused calls, because a count raised beyond its limit
    // would send later loops past the end of the array.
    EXPECT_EQ(f.ObjectCount, FIELD_OBJECT_MAX);
    EXPECT_EQ(f.StartPointCount, FIELD_START_POINT_MAX);
    EXPECT_EQ(f.AmbientCount, FIELD_AMBIENT_MAX);

    // A link toward a full field is kept on this side only; from a full field none is added.
    sFIELD full{}, other{};
    // Adding one way fills this record and leaves the other without links, so the single link
    // counted there below can only come from the AddLink call that follows.
    for (int i = 0; i < FIELD_LINK_MAX; ++i)
        ASSERT_EQ(full.AddLinkOneWay(&other, i, i), 1);
    // The result speaks for the near side only: it is 1 although the far side had no room and
    // stayed as it was.
    EXPECT_EQ(other.AddLink(&full, 5, 6), 1);
    EXPECT_EQ(other.LinkCount, 1);
    EXPECT_EQ(full.LinkCount, FIELD_LINK_MAX);
    // The near side is tried first, and its refusal stops the call before anything is added to the
    // other field.
    EXPECT_EQ(full.AddLink(&other, 7, 8), 0);
    EXPECT_EQ(other.LinkCount, 1);
}

TEST_F(FieldTableTest, TheConfiguredTestFieldTakesThePlaceOfField50) {
    // The kind follows from the exact file name, case included: "test\dunmoor.ase" gives a
    // dungeon, while the same name in capitals falls back to forest, like a name that is not known
    // at all.
    struct Case {
        const char* name;
        int type;
    } cases[] = {
        {"test\\dunmoor.ase", FIELD_TYPE_DUNGEON}, {"test\\old_mine.ase", FIELD_TYPE_DUNGEON},
        {"test\\slab2.ase", FIELD_TYPE_DUNGEON},   {"test\\icecap.ase", FIELD_TYPE_ICE},
        {"test\\meadow.ase", FIELD_TYPE_FOREST},   {"test\\DUNMOOR.ase", FIELD_TYPE_FOREST},
    };
    // A copy and not a reference, because each build below writes the table again.
    const sFIELD before = FieldTable[50];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::snprintf(smConfig.terrainModelFile, sizeof(smConfig.terrainModelFile), "%s", c.name);
        // The configuration holds world units and the record map units, so the extra 77 must
        // vanish: 256077 becomes 1000.
        smConfig.terrainModelX = 1000 * kMap + 77;
        smConfig.terrainModelZ = -2000 * kMap;
        std::strcpy(smConfig.terrainObjects[0], "test\\tree.ase");
        // An empty name in the middle of the list is skipped without leaving a gap, so the model
        // from slot 2 becomes object 1. Its animated flag has to be read from slot 2 as well,
        // which the path check below proves.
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
        // The values from here to the server kind replace those of the configured row, which has
        // sky 0, music 5 and server kind 3.
        EXPECT_EQ(f.SkyCode[2], 6);
        EXPECT_EQ(f.BgmCode, 1);
        EXPECT_EQ(f.ServerKind, FIELD_SERVER_USER);
        EXPECT_EQ(f.DefaultStartX, 1000);
        EXPECT_EQ(f.DefaultStartZ, -2000);
        // Fatal, because object 1 is looked up next.
        ASSERT_EQ(f.ObjectCount, 2) << "the empty name is skipped";
        char path[FIELD_OBJECT_PATH_SIZE];
        EXPECT_EQ(f.GetObjectPath(1, path), 1);
        EXPECT_STREQ(path, "field\\test\\mill.ase");
        // The rest of field 50 stays as configured.
        EXPECT_EQ(f.GateCount, before.GateCount);
        // The gates hold pointers into the table. They compare equal by bytes because the table
        // stays at the same address from build to build.
        EXPECT_EQ(std::memcmp(f.Gate, before.Gate, sizeof(f.Gate)), 0);
        EXPECT_EQ(f.MinLevel, before.MinLevel);
    }
}

TEST_F(FieldTableTest, ExtendFieldsGoToTheUserLinkWhenMainAndExtendAreOneConnection) {
    // Static, so that the addresses put into the two globals stay valid even after the test body
    // has returned.
    static smCONNECTION main, extend;
    // Only a shared connection that is not null moves the fields from the extend link to the user
    // link. Two null pointers are equal too, but leave field 11 on the extend link.
    struct Case {
        smCONNECTION *main, *extend;
        int field11;
    } cases[] = {{&main, &main, FIELD_SERVER_USER},
                 {&main, &extend, FIELD_SERVER_EXTEND},
                 {nullptr, nullptr, FIELD_SERVER_EXTEND}};
    for (const Case& c : cases) {
        lpConnMain = c.main;
        lpConnExtend = c.extend;
        // Each case builds the table again, which also shows that the change made for the shared
        // connection does not carry over into the next build.
        ASSERT_EQ(InitFieldTable(), 1);
        EXPECT_EQ(FieldTable[11].ServerKind, c.field11);
        EXPECT_EQ(FieldTable[0].ServerKind, FIELD_SERVER_MAIN) << "other links stay";
        EXPECT_EQ(FieldTable[24].ServerKind, FIELD_SERVER_MAIN);
    }
}

TEST_F(FieldTableTest, EveryBuildIsTheSame) {
    auto first = std::make_unique<sFIELD[]>(FIELD_TABLE_SIZE);
    // The size is that of the whole array, so the copy needs the same number of records as the
    // table.
    std::memcpy(static_cast<void*>(first.get()), FieldTable, sizeof(FieldTable));
    // A build that appended without first emptying the records would keep this third start point,
    // or add the two configured ones after it.
    FieldTable[3].AddStartPoint(1, 1); // something a reader might have left
    ASSERT_EQ(InitFieldTable(), 1);
    // The comparison includes the pointers between fields and the unused list entries, not only
    // the members the game reads.
    EXPECT_EQ(std::memcmp(first.get(), FieldTable, sizeof(FieldTable)), 0);
}

// Every ambient point of the field is heard with its own sound, radius and place; the loop stops
// only when no point is near the player.
TEST_F(FieldTableTest, AmbientPointsPlayThenTheLoopStopsWhenNoneIsNear) {
    struct Call {
        int index, radius, x, y, z;
        // Comparing member by member lets the recorded calls be checked as a whole list, order
        // included.
        bool operator==(const Call&) const = default;
    };
    // Both are static because the hooks below are lambdas without captures, which can reach static
    // variables but not ordinary locals. Their values outlast the test, so the list is cleared
    // before use.
    static std::vector<Call> calls;
    static int distance;
    Keep(SoundHooks);
    calls.clear();
    SoundHooks.playAmbient = [](int index, int radius, int x, int y, int z) {
        calls.push_back({index, radius, x, y, z});
        return 1;
    };
    // Stands in for the sound code's answer on how far away the nearest point is, so that each
    // case can choose the distance.
    SoundHooks.resetAmbientDistance = [] { return distance; };
    const Call town1{27, 80, -1006 * kMap, 170 * kMap, -17835 * kMap};
    const Call town2{27, 80, 2632 * kMap, 321 * kMap, -17285 * kMap};
    // The stop is an ordinary call to the same hook, with index -1 and zeros for the rest.
    const Call stop{-1, 0, 0, 0, 0};
    // The limit lies between 800, which keeps the loop running, and 801, which stops it. The stop
    // comes after the calls for the points, so the order in the expected list matters.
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
        // The result is 1 whether or not the loop was stopped, and also for a field without
        // points.
        EXPECT_EQ(FieldTable[c.field].PlayAmbientSounds(), 1);
        EXPECT_TRUE(calls == c.want) << calls.size() << " calls";
    }
}

// The two sample fields of the game folder: their stages are where the table puts the fields.
class SampleFieldTest : public FieldTableTest {
  protected:
    static std::unique_ptr<smSTAGE> Load(const char* file) {
        // The pointer takes ownership of the loaded stage and frees it at the end of the loop
        // turn. A failed load stays null and is caught by the caller's assertion.
        std::unique_ptr<smSTAGE> s(LoadAseStage(file, nullptr));
        // The flag is set by hand after loading, and only if there is a stage to set it on.
        if (s) s->ready = 1;
        return s;
    }
    // Takes world units. TopHeight has two separate answers for a place without ground, and both
    // must be ruled out before the point counts as being on the stage.
    static bool OnStage(smSTAGE& s, int x, int z) {
        const int h = s.TopHeight(x, z);
        return h != STAGE_EMPTY_CELL && h != STAGE_NO_HEIGHT;
    }
};

TEST_F(SampleFieldTest, StartPointsAndTheLinkBetweenThemLieOnTheStages) {
    // The sample folders must be in place before the first stage is loaded, as the stage paths of
    // the table are used unchanged.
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
        // For field 3 the first link leads to field 2, but for field 2 it leads to field 1, whose
        // row comes earlier. The shared point is therefore written out below instead of being read
        // from this link.
        EXPECT_EQ(link.lpField, &FieldTable[n == 3 ? 2 : 1]) << "the first link";
        EXPECT_TRUE(OnStage(*stage, 2275 * kMap, -14828 * kMap));
    }
    // The town's placed models are in the game folder.
    char path[FIELD_OBJECT_PATH_SIZE];
    for (int i = 0; i < FieldTable[3].ObjectCount; ++i) {
        FieldTable[3].GetObjectPath(i, path);
        std::string file = path;
        // The table keeps its paths with backslashes, while the folder check is given forward
        // slashes so that it also works where a backslash is an ordinary character in a file name.
        for (char& c : file)
            if (c == '\\') c = '/';
        EXPECT_TRUE(game.dir().exists(file)) << file;
    }
}

} // namespace
