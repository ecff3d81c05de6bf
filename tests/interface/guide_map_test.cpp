// The guide map: its field table file, the field and scale guards, the keys it lets through,
// opening on the player's area, following the player, the exit button and the position markers.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/engine_math.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "platform/d3d9_record.h"
#include "interface/guide_map.h"
#include "interface/party_window.h"
#include "interface/quest_services.h"
#include "messages/unit_finders.h"
#include "net/message_families.h"
#include "protocol/party_layouts.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedRandState;
using testing_support::ScopedValue;

using testing_support::ScopedGameDir;
using testing_support::TempDir;

// Builds a record from its four edges and scale. The edges are in whole world units, while unit
// positions hold 256 steps to one unit. Value initialisation leaves the reserved part zero, so
// records made here compare equal byte for byte.
sSTAGE_INFO Stage(int west, int south, int east, int north, float scale) {
    sSTAGE_INFO s{};
    s.west = west;
    s.south = south;
    s.east = east;
    s.north = north;
    s.scale = scale;
    return s;
}

// Runs one table through write, full load, short load and failed load. The loads share the same
// destination array on purpose: what one load left there shows whether the next one clears it.
TEST(StageInfoTest, TheTableSurvivesItsFileAndAShortOrMissingFileLeavesZeros) {
    TempDir dir;
    static sSTAGE_INFO written[STAGE_INFO_RECORDS] = {};
    written[2] = Stage(-200, -16200, 8760, -7240, 28.0f);
    written[255] = Stage(-1, -2, 3, 4, 0.5f);
    // A value in the reserved part makes the later memcmp prove that those bytes travel through
    // the file as well, not just the edges and the scale.
    written[255].reserved[1] = 77;
    const std::string path = dir.file("stageinfo.dat");
    ASSERT_EQ(WriteStageInfo(path.c_str(), written), 1);
    const std::string bytes = dir.read("stageinfo.dat");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(STAGE_INFO_FILE_SIZE));
    // Record 2 starts at byte 2 * 28 = 56 with its west edge. -200 is 0xFFFFFF38, so the lowest
    // byte, 0x38, comes first and the highest, 0xFF, comes fourth.
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * 28]), 0x38) << "little-endian -200";
    EXPECT_EQ(static_cast<uint8_t>(bytes[2 * 28 + 3]), 0xFF);

    static sSTAGE_INFO read[STAGE_INFO_RECORDS];
    EXPECT_EQ(LoadStageInfo(path.c_str(), read), STAGE_INFO_RECORDS);
    EXPECT_EQ(std::memcmp(read, written, sizeof read), 0);

    // 3 * 28 + 10 = 94 bytes hold three whole records and a piece of the fourth. The piece must
    // not count or leave partial data. Record 255 had north 4 from the full load, so reading 0
    // there shows that the loader clears what the file does not fill.
    dir.write("short.dat", bytes.substr(0, 3 * 28 + 10));
    EXPECT_EQ(LoadStageInfo(dir.file("short.dat").c_str(), read), 3);
    EXPECT_EQ(read[2].east, 8760);
    EXPECT_EQ(read[3].scale, 0.0f);
    EXPECT_EQ(read[255].north, 0);

    // Record 2 still holds scale 28 from the short file, so a zero here comes from clearing the
    // table and not from an untouched array.
    EXPECT_EQ(LoadStageInfo(dir.file("missing.dat").c_str(), read), 0);
    EXPECT_EQ(read[2].scale, 0.0f);
}

TEST(StageInfoTest, TheSampleTableCoversTheSampleFields) {
    const std::string path = std::string(GAME_BUILD_DIR) + "/game/image/guidemap/stageinfo.dat";
    static sSTAGE_INFO records[STAGE_INFO_RECORDS];
    ASSERT_EQ(LoadStageInfo(path.c_str(), records), STAGE_INFO_RECORDS) << path;
    // The positive scale and ordered edges are what GuideMapPicturePoint relies on to place a
    // marker; without an area the map could not choose a picture for the field.
    for (int field : {2, 3}) {
        EXPECT_GT(records[field].scale, 0.0f) << field;
        EXPECT_LT(records[field].west, records[field].east) << field;
        EXPECT_LT(records[field].south, records[field].north) << field;
        EXPECT_GE(GuideMapAreaOfField(field), 0) << field;
    }
}

// The two lookups answer differently for the same field. Field 40 belongs to area 30 but shows
// detail 4, and field 49 has no area yet still shows detail 4. For the numbers outside the table
// the area is -1, while the detail falls back to 0.
TEST(GuideMapTableTest, FieldsOutsideTheTableHaveNoArea) {
    struct Case {
        int field, area, detail;
    } cases[] = {
        {0, 12, 12}, {2, 14, 14}, {21, 0, 0},  {48, 4, 4},   {40, 30, 4},     {45, 4, 4},
        {49, -1, 4}, {50, -1, 0}, {-1, -1, 0}, {255, -1, 0}, {100000, -1, 0}, {-100000, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuideMapAreaOfField(c.field), c.area) << c.field;
        EXPECT_EQ(GuideMapDetailArea(c.field), c.detail) << c.field;
    }
}

// The picture point is measured from the west and north edges, divided by the scale and cut to a
// whole number. For the sample, (4184 + 200) / 28 = 156.6 gives 156 and (-7240 + 11016) / 28 =
// 134.9 gives 134; z grows northwards while y grows downwards.
TEST(GuideMapTableTest, APointNeedsAPositiveScaleAndStaysNearThePicture) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The refused rows each break the arithmetic in their own way. Zero would divide by zero, NaN
    // slips past a plain "scale <= 0" test because comparisons with it are false, 10 / 1e-30 does
    // not fit an int, and INT32_MAX - INT32_MIN does not fit 32 bits.
    struct Case {
        const char* what;
        sSTAGE_INFO stage;
        int x, z;
        bool placed;
        int px, py;
    } cases[] = {
        {"a sample field", Stage(-200, -16200, 8760, -7240, 28.0f), 4184, -11016, true, 156, 134},
        {"no record (missing file)", Stage(0, 0, 0, 0, 0.0f), 10, 10, false, 0, 0},
        {"a negative scale", Stage(0, 0, 100, 100, -2.0f), 10, 10, false, 0, 0},
        {"a scale that is not a number", Stage(0, 0, 100, 100, nan), 10, 10, false, 0, 0},
        {"a scale too small for any pixel", Stage(0, 0, 100, 100, 1e-30f), 10, 10, false, 0, 0},
        {"edges at the ends of the range", Stage(INT32_MIN, 0, INT32_MAX, INT32_MAX, 1.0f), INT32_MAX, 0,
         false, 0, 0},
    };
    for (const Case& c : cases) {
        // The starting -7 differs from the expected coordinates, so a call that reports success
        // without writing its results fails the checks. For refused points just the return value
        // is compared.
        int x = -7, y = -7;
        EXPECT_EQ(GuideMapPicturePoint(c.stage, c.x, c.z, &x, &y), c.placed) << c.what;
        if (c.placed) {
            EXPECT_EQ(x, c.px) << c.what;
            EXPECT_EQ(y, c.py) << c.what;
        }
    }
}

TEST(GuideMapTableTest, OnlyItsOwnKeysReachTheGameWhileOpen) {
    // Sweeping all 256 codes catches a range that is one key too wide or too narrow at either end,
    // and the failing key is printed.
    for (int key = 0; key < 256; ++key) {
        const bool expected =
            key == 17 || (key >= 35 && key <= 40) || (key >= 49 && key <= 51) || (key >= 112 && key <= 119);
        EXPECT_EQ(IsGuideMapKey(key), expected ? 1 : 0) << key;
    }
    EXPECT_EQ(IsGuideMapKey(112), 1) << "F1";
    EXPECT_EQ(IsGuideMapKey('Q'), 0);
}

// The detail pictures carry their offsets in their names ("X-40Y-36", "X70"); the markers are
// placed with the row's offsets, so a row whose numbers disagree with its name misplaces them.
TEST(GuideMapTableTest, EachDetailPictureHasTheOffsetsItsNameCarries) {
    for (int a = 0; a < GUIDE_MAP_AREAS; ++a) {
        const sGUIDE_MAP_PICTURES& p = GuideMapPictures[a];
        const std::string area = p.area, detail = p.detail;
        // The length test comes first because compare throws when its start lies past the end,
        // which size() - 5 would on a shorter name.
        EXPECT_TRUE(area.size() > 5 && (area.compare(area.size() - 5, 5, "t.bmp") == 0 ||
                                        area.compare(area.size() - 5, 5, "T.bmp") == 0))
            << a << " " << area;
        // A detail name that starts with '@' must be exactly "@4". It carries no offsets of its
        // own, so the row's offsets are not compared.
        if (detail[0] == '@') {
            EXPECT_EQ(detail, "@4") << a;
            continue;
        }
        // A name without offsets expects 0 in both columns, so these starting values are part of
        // the check.
        int x = 0, y = 0;
        const size_t dot = detail.rfind('.');
        // Searching backwards from the dot leaves out the extension and finds the last X and Y. In
        // "fallfore-1X70.bmp" the X is followed by 70 and there is no Y, giving offsets 70 and 0.
        const size_t xAt = detail.rfind('X', dot), yAt = detail.rfind('Y', dot);
        // An X counts when something precedes it and a digit or a minus follows, so an X that is
        // merely a letter of the name is passed over. stoi stops at the first character that is
        // not part of the number: "-40Y-36" gives -40.
        if (xAt != std::string::npos && xAt > 0 &&
            (std::isdigit(static_cast<unsigned char>(detail[xAt + 1])) || detail[xAt + 1] == '-'))
            x = std::stoi(detail.substr(xAt + 1));
        // A Y counts only behind an X, so a capital Y earlier in the name is not taken for an
        // offset.
        if (yAt != std::string::npos && yAt > xAt && xAt != std::string::npos)
            y = std::stoi(detail.substr(yAt + 1));
        EXPECT_EQ(p.offsetX, x) << a << " " << detail;
        EXPECT_EQ(p.offsetY, y) << a << " " << detail;
    }
    EXPECT_STREQ(GuideMapPictures[GUIDE_MAP_DUNGEON_AREA].detail, "dun.bmp");
    for (int caveArea : {8, 12})
        EXPECT_STREQ(GuideMapPictures[caveArea - 1].detail, "@4") << caveArea;
}

// Sets up a player in field 2 with an 800 by 600 window, no party and the button up. Tests change
// the input globals, field_ or player_unit_ and then call MainGuideMap, which stands for one
// frame. The guards cover the globals the tests change, and TearDown closes the map while the
// field and the unit those globals point at still exist.
class GuideMapTest : public ::testing::Test {
  protected:
    ScopedBytes<sGUIDE_MAP> map_{GuideMap};
    ScopedValue<int> state_{GuideMapState, 0};
    ScopedBytes<sPLAY_STAGE_PAIR> pair_{PlayStagePair};
    ScopedValue<smUNIT*> player_{PlayerUnit};
    ScopedValue<int> rawX_{RawMouseX, 0};
    ScopedValue<int> rawY_{RawMouseY, 0};
    ScopedValue<int> held_{GuideMapLeftHeld, 0};
    // This is the size at which the frame is drawn, so the mouse positions in the tests can be
    // read directly as places on the frame.
    ScopedValue<int> winX_{WinSizeX, 800};
    ScopedValue<int> winY_{WinSizeY, 600};
    // With no members, the player's marker is the only one to expect until a test fills the party
    // rows.
    ScopedValue<int> members_{PartyWindow::memberCount, 0};
    ScopedBytes<decltype(PartyMemberRows)> rows_{PartyMemberRows};
    ScopedGameDir game_;
    sFIELD field_{};
    smUNIT player_unit_{};

    // The table file has to exist before a test opens the map. Only fields 2 and 3 get a record;
    // the others stay zero, which the test for missing records uses.
    void SetUp() override {
        static sSTAGE_INFO records[STAGE_INFO_RECORDS] = {};
        records[2] = Stage(-200, -16200, 8760, -7240, 28.0f);
        records[3] = Stage(-2300, -23500, 6660, -14540, 28.0f);
        // Writing this file puts the folder in place, so that WriteStageInfo can create its own
        // file there.
        game_.dir().write("image/GuideMap/placeholder", "");
        ASSERT_EQ(WriteStageInfo("image\\GuideMap\\StageInfo.dat", records), 1);
        GuideMap = {};
        // Slot 0 leads from the player to PlayStagePair.field[0], which is how the map learns the
        // current field number.
        player_unit_.stageSlot = 0;
        player_unit_.serverId = 9;
        PlayerUnit = &player_unit_;
        PlayStagePair.field[0] = &field_;
        Enter(2, 4184, -11016);
    }
    void TearDown() override { OpenGuideMap(0); }
    // Moves the player by changing the field number and position in place, without telling the
    // map; an open map notices at its next MainGuideMap. Positions are stored times 256, so x 4184
    // becomes 1071104.
    void Enter(int field, int x, int z) {
        field_.FieldNumber = field;
        player_unit_.pX = x * 256;
        player_unit_.pZ = z * 256;
    }
    // Counts the running rings of one kind; a slot that is not in use may still hold an old kind,
    // so both conditions are needed.
    static int Rings(int kind) {
        int n = 0;
        for (const sGUIDE_MAP_RING& r : GuideMap.rings)
            n += r.used && r.kind == kind;
        return n;
    }
};

TEST_F(GuideMapTest, OpeningShowsThePlayersAreaAndItsMarker) {
    ASSERT_EQ(OpenGuideMap(1), 1);
    EXPECT_EQ(GuideMapState, 1);
    EXPECT_EQ(GuideMap.currentArea, 14);
    EXPECT_EQ(GuideMap.detailArea, 14);
    EXPECT_EQ(Rings(RING_OPEN), 1);
    // The markers are worked out here from the position set by Enter: 4384 / 28 gives 156 and 3776
    // / 28 gives 134.
    MainGuideMap();
    ASSERT_EQ(GuideMap.markerCount, 1);
    EXPECT_EQ(GuideMap.markers[0].kind, 1);
    EXPECT_EQ(GuideMap.markers[0].x, 156);
    EXPECT_EQ(GuideMap.markers[0].y, 134);
}

TEST_F(GuideMapTest, ADungeonFieldShowsTheDungeonPicture) {
    Enter(40, 0, 0);
    OpenGuideMap(1);
    EXPECT_EQ(GuideMap.detailArea, GUIDE_MAP_DUNGEON_AREA);
    MainGuideMap();
    EXPECT_EQ(GuideMap.markerCount, 0) << "no positions in the dungeon";
}

TEST_F(GuideMapTest, UnknownFieldsAndMissingRecordsGiveNoMarkers) {
    // Field 200 fits the file but not the area table, and 5000 fits neither. Field 0 does have an
    // area, 12, but its record is all zeros, so the zero scale is what refuses the point.
    struct Case {
        const char* what;
        int field;
    } cases[] = {{"a field beyond the area table", 200},
                 {"a field number from past the file", 5000},
                 {"a negative field number", -3},
                 {"a known field with no record", 0}};
    for (const Case& c : cases) {
        Enter(c.field, 100, 100);
        OpenGuideMap(1);
        MainGuideMap();
        EXPECT_EQ(GuideMap.markerCount, 0) << c.what;
        OpenGuideMap(0);
    }
}

TEST_F(GuideMapTest, WalkingIntoAnotherAreaReopensTheMapThere) {
    OpenGuideMap(1);
    Enter(3, 2596, -18738);
    // A single call must see the new field and reopen the map on area 15; the state is 1 again by
    // the time it returns.
    MainGuideMap();
    EXPECT_EQ(GuideMap.currentArea, 15);
    EXPECT_EQ(GuideMap.detailArea, 15);
    EXPECT_EQ(GuideMapState, 1);
}

// The members stand where the server's party positions last put them, loaded among the units or
// not; those inside the picture's edges are marked, up to six markers in all.
TEST_F(GuideMapTest, PartyMembersInsideTheEdgesAreMarkedUpToSix) {
    PartyWindow::memberCount = PARTY_MEMBER_MAX;
    // Row 0 carries the player's own server id, 9. The count of five below shows that this row
    // does not add a second marker for the player.
    PartyMemberRows[0].id = 9; // the player
    sPARTY_POSITIONS positions = MakeMessage<sPARTY_POSITIONS>(MSG_PARTY_UPDATE);
    positions.count = PARTY_MEMBER_MAX;
    positions.rows[0] = {9, 1, 10, 10, 4184 * 256, -11016 * 256, 0};
    for (int i = 1; i < PARTY_MEMBER_MAX; ++i) {
        PartyMemberRows[i].id = 100 + i;
        // 20000 lies beyond the east edge at 8760, so member 3 is left out and the later members
        // move up one marker.
        const int x = i == 3 ? 20000 : 1000 + i * 100; // member 3 stands outside the picture
        positions.rows[i] = {100 + i, 1, 10, 10, x * 256, -10000 * 256, 0};
    }
    ASSERT_EQ(FindUnitById(101), nullptr) << "no member is among the loaded units";
    RecvPartyMessage(nullptr, &positions, PARTY_POSITIONS_SIZE);
    OpenGuideMap(1);
    MainGuideMap();
    ASSERT_EQ(GuideMap.markerCount, 5) << "the player and four members inside";
    EXPECT_EQ(GuideMap.markers[0].kind, 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(GuideMap.markers[i].kind, 2);
    // (1100 + 200) / 28 = 46 and (-7240 + 10000) / 28 = 98, the same rule as for the player.
    EXPECT_EQ(GuideMap.markers[1].x, (1100 + 200) / 28);
    EXPECT_EQ(GuideMap.markers[1].y, (-7240 + 10000) / 28);

    // The next positions move the markers.
    positions.rows[1].x = 2000 * 256;
    RecvPartyMessage(nullptr, &positions, PARTY_POSITIONS_SIZE);
    MainGuideMap();
    // 2200 / 28 = 78, up from 46, without reopening the map.
    EXPECT_EQ(GuideMap.markers[1].x, (2000 + 200) / 28);
}

TEST_F(GuideMapTest, TheExitButtonClosesOnPressAndRelease) {
    OpenGuideMap(1);
    // Pressed beside the button and dragged onto it, the release does not close.
    RawMouseX = 600;
    RawMouseY = 560;
    GuideMapLeftHeld = 1;
    // This frame records a press that began off the button. The position and the button are
    // changed in separate frames because press and release are recognised from one MainGuideMap
    // call to the next.
    MainGuideMap();
    RawMouseX = 700;
    MainGuideMap();
    GuideMapLeftHeld = 0;
    MainGuideMap();
    EXPECT_EQ(GuideMapState, 1);
    RawMouseX = 700;
    RawMouseY = 560;
    // The button is up in this frame, so the pointer is seen hovering before the press that
    // follows. (700, 560) lies inside the button, which is drawn from (682, 547) with size 64 by
    // 34.
    MainGuideMap();
    EXPECT_EQ(GuideMap.exitHover, 1);
    GuideMapLeftHeld = 1;
    MainGuideMap();
    EXPECT_EQ(GuideMapState, 1);
    GuideMapLeftHeld = 0;
    MainGuideMap();
    EXPECT_EQ(GuideMapState, 0);
    // Closing also clears the current area and stops the rings, so nothing of this session is
    // carried into the next opening.
    EXPECT_EQ(GuideMap.currentArea, -1);
    EXPECT_EQ(Rings(RING_OPEN) + Rings(RING_CLICK), 0);
}

// A player presses on an area of the frame and lets go there: that area's detail picture shows with a
// click ring on it. Letting go elsewhere chooses nothing.
TEST_F(GuideMapTest, PressingAndReleasingOnAnAreaShowsItsDetailPicture) {
    // Declared before the device, this guard is destroyed after it, so the globals are put back
    // once the device is gone.
    testing_support::ScopedDeviceGlobals deviceGlobals;
    d3d9test::TestDevice device(800, 600, false);
    ScopedValue<IDirect3DDevice9*> device_{lpD3DDevice, device.dev};
    // The images are written before the map opens because opening takes the areas' sizes from
    // them. Area 1 then covers x 397 to 437 and y 80 to 110, and the 20 by 20 image gives the
    // other pressed area its extent.
    game_.dir().write("image/GuideMap/fallfore-1t.bmp", image_files::SolidBmp(40, 30, 0x336699));
    game_.dir().write("image/GuideMap/fallfore-1X70.bmp", image_files::SolidBmp(32, 32, 0x996633));
    game_.dir().write("image/GuideMap/Pilait.bmp", image_files::SolidBmp(20, 20, 0x123456));
    OpenGuideMap(1);
    ASSERT_EQ(GuideMap.areaSize[1][0], 40) << "the area keeps its image's size";
    ASSERT_EQ(GuideMap.currentArea, 14);
    // The rows run on one open map, so their order matters: the two that must choose nothing come
    // first and expect the starting area 14, and the one that changes the area comes last.
    struct Case {
        const char* what;
        int pressX, pressY, releaseX, releaseY;
        int current;
    } const cases[] = {
        {"released off the area it was pressed on", 397 + 5, 80 + 5, 397 + 60, 80 + 5, 14},
        {"pressed on another area, released on this one", 435 + 5, 24 + 5, 397 + 5, 80 + 5, 14},
        {"pressed and released on the area", 397 + 5, 80 + 5, 397 + 30, 80 + 20, 1},
    };
    for (const Case& c : cases) {
        // Taken anew for each row, so the check measures the rings this row adds and not those
        // already running.
        const int clickRings = Rings(RING_CLICK);
        RawMouseX = c.pressX;
        RawMouseY = c.pressY;
        // A frame with the pointer in place and the button up comes before the press, as when a
        // player moves there first.
        MainGuideMap();
        GuideMapLeftHeld = 1;
        MainGuideMap();
        RawMouseX = c.releaseX;
        RawMouseY = c.releaseY;
        MainGuideMap();
        GuideMapLeftHeld = 0;
        MainGuideMap();
        EXPECT_EQ(GuideMap.currentArea, c.current) << c.what;
        EXPECT_EQ(Rings(RING_CLICK), clickRings + (c.current == 1 ? 1 : 0)) << c.what;
        // With the button up, moving back over the area pressed on chooses nothing.
        RawMouseX = c.pressX;
        RawMouseY = c.pressY;
        MainGuideMap();
        EXPECT_EQ(GuideMap.currentArea, c.current) << c.what;
    }
    EXPECT_EQ(GuideMap.detailArea, 1);
    EXPECT_EQ(GuideMap.hoveredArea, 1);
    // Closes the map while the test device still exists; TearDown runs only after the device local
    // to this test has been destroyed.
    OpenGuideMap(0);
}

TEST_F(GuideMapTest, TheOpeningRingPulsesAndTheClickRingEnds) {
    OpenGuideMap(1);
    // Rings advance with calls of MainGuideMap, so the loops count frames. After 50 the first ring
    // is in its last part and its successor is running too; 30 more end the first and leave the
    // successor alone.
    for (int step = 0; step < 20 + 30; ++step)
        MainGuideMap();
    EXPECT_EQ(Rings(RING_OPEN), 2) << "entering its last key started the next";
    for (int step = 0; step < 30; ++step)
        MainGuideMap();
    EXPECT_EQ(Rings(RING_OPEN), 1);
    ASSERT_EQ(StartGuideMapRing(RING_CLICK, 3), 1);
    // Unlike the opening ring, a click ring starts no successor, so the count falls to zero.
    for (int step = 0; step < 16 + 30; ++step)
        MainGuideMap();
    EXPECT_EQ(Rings(RING_CLICK), 0);
}

// The map as the frame draws it, in its order: the detail picture, the own marker (the arrow, once
// for each running opening ring) and a member's marker on it, the frame over them, the exit
// button (pressed under the pointer), the hovered area one pixel left, the current area and the
// click rings.
TEST_F(GuideMapTest, TheMapIsDrawnInItsOrderAtItsPlaces) {
    testing_support::ScopedDeviceGlobals deviceGlobals;
    d3d9test::TestDevice device(800, 600, false);
    ScopedValue<IDirect3DDevice9*> device_{lpD3DDevice, device.dev};
    // The arrow turns by the player's heading through the sine tables the game fills at start.
    ScopedBytes<decltype(SinTable)> sine_{SinTable};
    ScopedBytes<decltype(CosTable)> cosine_{CosTable};
    ScopedBytes<decltype(SinTable32K)> sine32_{SinTable32K};
    ScopedBytes<decltype(CosTable32K)> cosine32_{CosTable32K};
    ScopedBytes<decltype(SinTableD)> sineD_{SinTableD};
    ScopedBytes<decltype(CosTableD)> cosineD_{CosTableD};
    // The tables must be filled before drawing, since the markers' corners are computed from them;
    // the guards above hold the previous contents.
    InitSinCosTables();
    for (const char* name : {"_AFull.bmp", "exit_1.bmp", "exit_2.bmp", "dustplain.bmp"})
        game_.dir().write(std::string("image/GuideMap/") + name, image_files::SolidBmp(8, 8, 0x406080));
    game_.dir().write("image/GuideMap/fallfore-1t.bmp", image_files::SolidBmp(40, 30, 0x336699));
    game_.dir().write("image/GuideMap/dustplaint.bmp", image_files::SolidBmp(30, 20, 0x996633));
    for (const char* name : {"image/GuideMap/User_P.tga", "image/GuideMap/User_PSR.tga",
                             "Image/DovArada/Help/WG_slt.tga", "Image/ARROW.tga"})
        game_.dir().write(name, image_files::SolidTga(16, 16, 0xFF80FF80));
    // The texture list starts empty, so the materials created next register their textures for
    // this test's device.
    CloseTextureList();
    InitTextureList();
    CreateImageMaterials();
    // Declared after the device, this runs before the device is destroyed. It lets go in order of
    // use: the map, then the materials, then the textures, and finally sets up an empty list
    // again.
    testing_support::OnExit materials([] {
        OpenGuideMap(0);
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
    });
    InitGuideMap();
    LoadPendingTextures();
    OpenGuideMap(1);
    ASSERT_EQ(GuideMap.currentArea, 14);
    RawMouseX = 397 + 5; // over area 1
    RawMouseY = 80 + 5;
    MainGuideMap();
    ASSERT_EQ(GuideMap.hoveredArea, 1);
    ASSERT_EQ(GuideMap.markerCount, 1);
    // The party is empty here, so the member's marker is added by hand, after MainGuideMap has
    // settled the count at 1.
    GuideMap.markers[GuideMap.markerCount++] = {2, 50, 60};
    // Started after the last MainGuideMap, the ring has not advanced yet; the sizes read below are
    // the ones DrawGuideMap will use.
    ASSERT_EQ(StartGuideMapRing(RING_CLICK, 3), 1);
    const sGUIDE_MAP_RING* click = nullptr;
    const sGUIDE_MAP_RING* opening = nullptr;
    for (const sGUIDE_MAP_RING& r : GuideMap.rings)
        if (r.used) (r.kind == RING_CLICK ? click : opening) = &r;
    ASSERT_TRUE(click && opening);
    struct Box {
        float x, y, w, h;
        IDirect3DBaseTexture9* texture;
    };
    // Draws the map once with recording on and reduces each recorded quad to its bounding box and
    // first texture, in drawing order. Recording is switched off again so that other calls leave
    // no records.
    const auto drawn = [&] {
        plat::D3D9SetRecording(device.dev, true);
        DrawGuideMap();
        std::vector<Box> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            // Records with fewer than four vertices are skipped; without this the memcpy below
            // would read past their data.
            if (r.vertices.size() < 4 * sizeof(d3d9test::Vertex)) continue;
            d3d9test::Vertex v[4];
            std::memcpy(v, r.vertices.data(), sizeof v);
            float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
            for (const d3d9test::Vertex& p : v) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            out.push_back({x0, y0, x1 - x0, y1 - y0, r.texture[0]});
        }
        plat::D3D9SetRecording(device.dev, false);
        return out;
    };
    // The arrow image is 16 wide, so its half is 8 plus the opening ring's current size. The
    // player's heading is zero, which keeps the quad upright; a turned one would have a larger
    // bounding box.
    const float arrowHalf = 8 + opening->size, ringHalf = click->size;
    // Places are in window pixels. The picture starts at (30, 15), so the player's point (156,
    // 134) lands at (186, 149) and the member's (50, 60) at (80, 75). The hovered area is drawn at
    // 396, one left of its place at 397.
    const struct {
        const char* what;
        float x, y, w, h, tolerance;
    } expected[] = {
        {"the detail picture", 30, 15, 320, 320, 0.01f},
        // The markers turn about their centre: their corners come from the sine tables.
        {"the own marker", 30 + 156 - arrowHalf, 15 + 134 - arrowHalf, 2 * arrowHalf, 2 * arrowHalf, 1.0f},
        {"the member's marker", 30 + 50 - 8, 15 + 60 - 8, 16, 16, 1.0f},
        {"the frame", 0, 0, 800, 600, 0.01f},
        {"the exit button", 682, 547, 64, 34, 0.01f},
        {"the hovered area", 397 - 1, 80, 40, 30, 0.01f},
        {"the current area", 502, 446, 30, 20, 0.01f},
        {"the click ring", 491 - ringHalf, 181 - ringHalf, 2 * ringHalf, 2 * ringHalf, 1.0f},
    };
    const std::vector<Box> boxes = drawn();
    // The count is asserted first because the loop indexes both lists together; an extra or
    // missing quad would shift every later comparison.
    ASSERT_EQ(boxes.size(), std::size(expected));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_NEAR(boxes[i].x, expected[i].x, expected[i].tolerance) << expected[i].what;
        EXPECT_NEAR(boxes[i].y, expected[i].y, expected[i].tolerance) << expected[i].what;
        EXPECT_NEAR(boxes[i].w, expected[i].w, expected[i].tolerance) << expected[i].what;
        EXPECT_NEAR(boxes[i].h, expected[i].h, expected[i].tolerance) << expected[i].what;
    }

    // Under the pointer the exit button shows its pressed picture; off every area none is hovered.
    RawMouseX = 700;
    RawMouseY = 560;
    // Refreshes the hover state for the new pointer position, which DrawGuideMap then shows.
    MainGuideMap();
    const std::vector<Box> pressed = drawn();
    // Finds the exit button by its place, not its position in the list, because the second drawing
    // holds a different set of quads.
    const auto exitTexture = [](const std::vector<Box>& list) -> IDirect3DBaseTexture9* {
        for (const Box& b : list)
            if (std::fabs(b.x - 682) < 1 && std::fabs(b.y - 547) < 1) return b.texture;
        return nullptr;
    };
    // Checked on its own because a button that was not drawn would give null, which also differs
    // from the first texture and would let the next check pass.
    EXPECT_NE(exitTexture(pressed), nullptr);
    EXPECT_NE(exitTexture(pressed), exitTexture(boxes));
    for (const Box& b : pressed)
        EXPECT_FALSE(std::fabs(b.x - 396) < 1 && std::fabs(b.y - 80) < 1) << "no hovered area";

    OpenGuideMap(0);
    EXPECT_TRUE(drawn().empty()) << "a closed map draws nothing";
}

} // namespace
