// Where the survival arena event takes place: its two boxes and the seven rooms of its stage.
// Positions are in 1/256 units; x and z are compared in whole units, y as it is.
#include "world/event_arena_areas.h"

namespace {

struct ArenaBox {
    int number;
    int xMin, xMax, zMin, zMax; // exclusive
    int yMin;                   // inclusive, 1/256 units
};
// The floor of each box is 32 fine units below the arena's ground.
constexpr ArenaBox ArenaBoxes[] = {
    {EVENT_ARENA_BOX_A, 18516, 25715, 1541, 7178, 1154 - 32},
    {EVENT_ARENA_BOX_B, 18220, 25100, 12170, 18130, 349 - 32},
};

struct ArenaRoom {
    int xMin, xMax, zMin, zMax; // exclusive
};
constexpr ArenaRoom ArenaRooms[] = {
    {18967, 19995, 2134, 3055}, {20838, 21671, 2193, 3024}, {22478, 23437, 2135, 3049},
    {24204, 25173, 2135, 3094}, {20509, 21544, 4261, 5284}, {22575, 23610, 4230, 5253},
    {21538, 22527, 6079, 7057},
};

constexpr ArenaRoomCentre ArenaRoomCentres[] = {
    {19485, 1154, 2615}, {21255, 1154, 2615}, {22948, 1154, 2615}, {24674, 1154, 2615},
    {21012, 1621, 4773}, {23077, 1621, 4742}, {22018, 1638, 6569},
};
static_assert(sizeof ArenaRoomCentres / sizeof ArenaRoomCentres[0] ==
              sizeof ArenaRooms / sizeof ArenaRooms[0]);

} // namespace

int IsInEventArena(int x, int y, int z, int box) {
    const int wx = x >> 8, wz = z >> 8;
    for (const ArenaBox& b : ArenaBoxes)
        if (b.number == box)
            return wx > b.xMin && wx < b.xMax && wz > b.zMin && wz < b.zMax && y >= b.yMin ? 1 : 0;
    return 0;
}

int GetArenaRoom(int x, int y, int z) {
    if (!IsInEventArena(x, y, z, EVENT_ARENA_BOX_A)) return -1;
    const int wx = x >> 8, wz = z >> 8;
    for (int i = 0; i < static_cast<int>(sizeof ArenaRooms / sizeof ArenaRooms[0]); ++i) {
        const ArenaRoom& r = ArenaRooms[i];
        if (wx > r.xMin && wx < r.xMax && wz > r.zMin && wz < r.zMax) return i;
    }
    return -1;
}

bool GetArenaRoomCentre(int room, ArenaRoomCentre* centre) {
    if (room < 0 || room >= static_cast<int>(sizeof ArenaRoomCentres / sizeof ArenaRoomCentres[0]))
        return false;
    *centre = ArenaRoomCentres[room];
    return true;
}

bool IsInGrandFuryArena(int32_t x, int32_t z) {
    return static_cast<uint32_t>(x) + 1050880u <= 244224u && static_cast<uint32_t>(z) + 11170304u <= 242176u;
}
