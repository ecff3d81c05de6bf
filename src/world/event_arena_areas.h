// Where the survival arena event takes place: its two boxes and the seven rooms of its stage.
// Client and server both ask it.
#pragma once

// The two boxes of the event arena (80 and 40) a position may lie in.
constexpr int EVENT_ARENA_BOX_A = 80;
constexpr int EVENT_ARENA_BOX_B = 40;
// 1 when the position (1/256 units) lies in the named arena box; 0 for any other box.
int IsInEventArena(int x, int y, int z, int box);
// The room (0..6) of the castle's event arena at a position (1/256 units), -1 outside box 80 or
// in none of the rooms.
int GetArenaRoom(int x, int y, int z);
