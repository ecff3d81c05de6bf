// The rolls that decide a reward: the gift tables, the two reward boxes opened with event items,
// and the event items a monster's kill may bring.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct smUNIT;

constexpr uint32_t REWARD_BOX_FAMILY = 0x0801;
constexpr int EVENT_PLACEMENT_KIND = 256; // a monster an event placed

// Rolls from the gift table the kind's low 16 bits choose: 0 when a try chose nothing to give (a
// code 0 or one without a definition), else 1 (given, or no try chose an entry).
int GiveRandomGiftItem(rsPLAYINFO* player, int32_t kind);
// The two reward boxes (codes 0x0801....): 1 when an item was sent, else 0.
int OpenRewardBoxA(rsPLAYINFO* player, uint32_t boxCode);
int OpenRewardBoxB(rsPLAYINFO* player, uint32_t boxCode);
// Two kills in a hundred leave an event item on the ground at the monster: 1 when one was laid.
int DropEventItemOnKill(smUNIT* monster);
// The event item a kill earns, or 0 (levels too far apart, or a monster an event placed).
uint32_t PickEventItemForKill(const rsPLAYINFO* player, const smUNIT* monster);
