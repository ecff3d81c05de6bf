// The survival arena's two boxes and the rooms of its stage.
#include "server/server_services.h"

#include <gtest/gtest.h>

namespace {

constexpr int U = 256; // one whole unit

TEST(EventArenaAreasTest, BoxesHaveExclusiveSidesAndAnInclusiveFloor) {
    struct Case {
        // x and z are in 1/256 units and y is in whole ones. The sides are compared after the
        // fraction is dropped: 25715 * U - 1 counts as 25714 and is inside, 25715 * U is not. The
        // floor lies 32 below the box's base, and that height itself is inside.
        int x, y, z, box;
        int in;
    } cases[] = {
        {20000 * U, 2000, 3000 * U, 80, 1},   {18516 * U, 2000, 3000 * U, 80, 0},     // on the bound
        {18517 * U, 2000, 3000 * U, 80, 1},   {25715 * U - 1, 2000, 3000 * U, 80, 1}, // whole units: 25714
        {25715 * U, 2000, 3000 * U, 80, 0},   {20000 * U, 1122, 3000 * U, 80, 1},     // 1154 - 32
        {20000 * U, 1121, 3000 * U, 80, 0},   {20000 * U, 2000, 1541 * U, 80, 0},
        {20000 * U, 2000, 7177 * U, 80, 1},   {20000 * U, 2000, 15000 * U, 40, 1},
        {20000 * U, 317, 15000 * U, 40, 1}, // 349 - 32
        {20000 * U, 316, 15000 * U, 40, 0},   {20000 * U, 2000, 15000 * U, 80, 0},
        {20000 * U, 2000, 3000 * U, 40, 0},   {20000 * U, 2000, 3000 * U, 30, 0}, // no such box
        {-20000 * U, 2000, -3000 * U, 80, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInEventArena(c.x, c.y, c.z, c.box), c.in)
            << c.x / U << "," << c.y << "," << c.z / U << " box " << c.box;
}

TEST(EventArenaAreasTest, RoomsAreFoundInIndexOrderInsideTheFirstBox) {
    // Here x and z are whole units, scaled by U in the loop. Room -1 means none, which covers a
    // room's own bound, the gaps between rooms and points outside the box.
    struct Case {
        int x, z, room;
    } cases[] = {
        {19485, 2615, 0},  {21255, 2615, 1}, {22948, 2615, 2}, {24674, 2615, 3},
        {21012, 4773, 4},  {23077, 4742, 5}, {22018, 6569, 6}, {18967, 2615, -1}, // on a room's bound
        {20400, 2615, -1},                                                        // between rooms
        {30000, 2615, -1},                                                        // outside the box
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetArenaRoom(c.x * U, 2000, c.z * U), c.room) << c.x << "," << c.z;
    // The same x and z give room 0 at height 2000, so the box is tested as well as the room: 1000
    // is under its floor of 1122.
    EXPECT_EQ(GetArenaRoom(19485 * U, 1000, 2615 * U), -1) << "below the box's floor";
}

} // namespace
