// Where the survival arena event takes place: its two boxes and the seven rooms of its stage.
// Client and server both ask it.
#pragma once

#include <cstdint>

// The two boxes of the event arena (80 and 40) a position may lie in.
constexpr int EVENT_ARENA_BOX_A = 80;
constexpr int EVENT_ARENA_BOX_B = 40;
// 1 when the position (1/256 units) lies in the named arena box; 0 for any other box.
int IsInEventArena(int x, int y, int z, int box);
// The room (0..6) of the castle's event arena at a position (1/256 units), -1 outside box 80 or
// in none of the rooms.
int GetArenaRoom(int x, int y, int z);
// The centre of a room of the arena stage (whole units); false for an index outside 0..6.
struct ArenaRoomCentre {
    int x, y, z;
};
bool GetArenaRoomCentre(int room, ArenaRoomCentre* centre);
// 1 when a position (1/256 units) lies in the timed boss event's arena: x from -1050880 to
// -806656 and z from -11170304 to -10928128, bounds included. Client and server both ask it: the
// client draws the event's bars there, the server counts who takes part in the fight.
bool IsInGrandFuryArena(int32_t x, int32_t z);
