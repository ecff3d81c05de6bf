// The survival arena's two boxes and the rooms of its stage.
#include "world/event_arena_areas.h"

#include <gtest/gtest.h>

namespace {

constexpr int FINE_UNIT = 256; // one whole unit

// The sides are compared strictly in whole units, so x and z lose their fraction first, while the
// height is taken as it stands. 25715 * 256 - 1 therefore counts as 25714 and is in, although it
// is one fine unit short of the bound.
TEST(EventArenaAreasTest, BoxesHaveExclusiveSidesAndAnInclusiveFloor) {
    struct Case {
        int x, y, z, box;
        int in;
    } cases[] = {
        {20000 * FINE_UNIT, 2000, 3000 * FINE_UNIT, 80, 1},
        {18516 * FINE_UNIT, 2000, 3000 * FINE_UNIT, 80, 0}, // on the bound
        {18517 * FINE_UNIT, 2000, 3000 * FINE_UNIT, 80, 1},
        {25715 * FINE_UNIT - 1, 2000, 3000 * FINE_UNIT, 80, 1}, // whole units: 25714
        {25715 * FINE_UNIT, 2000, 3000 * FINE_UNIT, 80, 0},
        {20000 * FINE_UNIT, 1122, 3000 * FINE_UNIT, 80, 1}, // 1154 - 32
        {20000 * FINE_UNIT, 1121, 3000 * FINE_UNIT, 80, 0},
        {20000 * FINE_UNIT, 2000, 1541 * FINE_UNIT, 80, 0},
        {20000 * FINE_UNIT, 2000, 7177 * FINE_UNIT, 80, 1},
        {20000 * FINE_UNIT, 2000, 15000 * FINE_UNIT, 40, 1},
        {20000 * FINE_UNIT, 317, 15000 * FINE_UNIT, 40, 1}, // 349 - 32
        {20000 * FINE_UNIT, 316, 15000 * FINE_UNIT, 40, 0},
        {20000 * FINE_UNIT, 2000, 15000 * FINE_UNIT, 80, 0},
        {20000 * FINE_UNIT, 2000, 3000 * FINE_UNIT, 40, 0},
        {20000 * FINE_UNIT, 2000, 3000 * FINE_UNIT, 30, 0}, // no such box
        {-20000 * FINE_UNIT, 2000, -3000 * FINE_UNIT, 80, 0},
    };
    // A failure prints x and z divided back to whole units, so the output can be matched with the
    // rows above.
    for (const Case& c : cases)
        EXPECT_EQ(IsInEventArena(c.x, c.y, c.z, c.box), c.in)
            << c.x / FINE_UNIT << "," << c.y << "," << c.z / FINE_UNIT << " box " << c.box;
}

// The height of 2000 is well above the floor here, so only x and z decide. A point on a room's
// side, between rooms or outside the box gives -1.
TEST(EventArenaAreasTest, RoomsAreFoundInIndexOrderInsideTheFirstBox) {
    struct Case {
        int x, z, room;
    } cases[] = {
        {19485, 2615, 0},  {21255, 2615, 1}, {22948, 2615, 2}, {24674, 2615, 3},
        {21012, 4773, 4},  {23077, 4742, 5}, {22018, 6569, 6}, {18967, 2615, -1}, // on a room's bound
        {20400, 2615, -1},                                                        // between rooms
        {30000, 2615, -1},                                                        // outside the box
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetArenaRoom(c.x * FINE_UNIT, 2000, c.z * FINE_UNIT), c.room) << c.x << "," << c.z;
    // The same x and z give room 0 at height 2000; at 1000 the point is under the floor limit of
    // 1122.
    EXPECT_EQ(GetArenaRoom(19485 * FINE_UNIT, 1000, 2615 * FINE_UNIT), -1) << "below the box's floor";
}

// Every room's four sides, each excluded, one unit inside each included; the rooms as the table
// gives them (x range, z range, whole units).
TEST(EventArenaAreasTest, EveryRoomHasItsOwnExclusiveSides) {
    struct Room {
        int xMin, xMax, zMin, zMax;
    } const rooms[] = {
        {18967, 19995, 2134, 3055}, {20838, 21671, 2193, 3024}, {22478, 23437, 2135, 3049},
        {24204, 25173, 2135, 3094}, {20509, 21544, 4261, 5284}, {22575, 23610, 4230, 5253},
        {21538, 22527, 6079, 7057},
    };
    // Takes whole units and fixes the height, so a result of -1 can only come from x or z.
    const auto roomAt = [](int x, int z) { return GetArenaRoom(x * FINE_UNIT, 2000, z * FINE_UNIT); };
    for (int room = 0; room < 7; ++room) {
        SCOPED_TRACE(room);
        const Room& r = rooms[room];
        // One axis stays at the middle while the other is moved across a side, so each check tests
        // a single bound. Room 0 gives midX 19481 and midZ 2594.
        const int midX = (r.xMin + r.xMax) / 2, midZ = (r.zMin + r.zMax) / 2;
        EXPECT_EQ(roomAt(r.xMin, midZ), -1);
        EXPECT_EQ(roomAt(r.xMin + 1, midZ), room);
        EXPECT_EQ(roomAt(r.xMax - 1, midZ), room);
        EXPECT_EQ(roomAt(r.xMax, midZ), -1);
        EXPECT_EQ(roomAt(midX, r.zMin), -1);
        EXPECT_EQ(roomAt(midX, r.zMin + 1), room);
        EXPECT_EQ(roomAt(midX, r.zMax - 1), room);
        EXPECT_EQ(roomAt(midX, r.zMax), -1);
    }
}

// The centres are values of their own, not the middles of the sides: room 0 has 19485, 2615 where
// its sides would give 19481, 2594.
TEST(EventArenaAreasTest, EachRoomsCentreLiesInThatRoom) {
    const ArenaRoomCentre expected[] = {
        {19485, 1154, 2615}, {21255, 1154, 2615}, {22948, 1154, 2615}, {24674, 1154, 2615},
        {21012, 1621, 4773}, {23077, 1621, 4742}, {22018, 1638, 6569},
    };
    for (int room = 0; room < 7; ++room) {
        ArenaRoomCentre c = {};
        ASSERT_TRUE(GetArenaRoomCentre(room, &c));
        EXPECT_EQ(c.x, expected[room].x) << room;
        EXPECT_EQ(c.y, expected[room].y) << room;
        EXPECT_EQ(c.z, expected[room].z) << room;
        // Feeding the centre back ties both lookups together. Only x and z are scaled, as the
        // height has no fine units.
        EXPECT_EQ(GetArenaRoom(c.x * FINE_UNIT, c.y, c.z * FINE_UNIT), room);
    }
    // The indices just outside 0 to 6 must be refused.
    ArenaRoomCentre c = {};
    EXPECT_FALSE(GetArenaRoomCentre(-1, &c));
    EXPECT_FALSE(GetArenaRoomCentre(7, &c));
}

} // namespace
