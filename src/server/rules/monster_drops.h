// What a monster leaves when a player kills it: the event drops the server's configuration switches
// on, a quest drop, then the monster's own weighted table with its gold; and a random item or gold.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;
struct ItemHolder;

constexpr int DROP_EVENT_COUNT = 23; // events 1..22; 15 is the event item chance
constexpr int DROP_ROLL = 10000;
constexpr int32_t NO_DROP_MONSTER_CODE = 8210; // leaves no kind 0x0306 item in a forest
constexpr int EMPTY_DROP_CHANCE = 10;          // in 1000, when the table's first entry is nothing

// What the server's configuration sets for the drops: drop event 1 is a switch, the others and the
// event item chance are chances in 1/10,000; emptyDropsOff takes the chance of nothing away.
struct sDROP_SETTINGS {
    int32_t events[DROP_EVENT_COUNT];
    int32_t eventItemChance;
    int32_t emptyDropsOff;
};
extern sDROP_SETTINGS DropSettings;

// The server's counts of the items and the gold monsters dropped.
struct sDROP_COUNTS {
    int32_t items;
    int64_t gold;
};
extern sDROP_COUNTS DropCounts;

// 1 when an item was made into the holder (zeroed first), else 0. Laying it on the ground is the
// caller's.
int RollMonsterDrop(rsPLAYINFO* killer, smUNIT* monster, ItemHolder* out);
int RollRandomDrop(ItemHolder* out);
