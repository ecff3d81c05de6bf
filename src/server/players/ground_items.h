// What players see of the items lying on the ground: a periodic list of the nearest ones, and a
// single item when one is dropped.
#pragma once

#include <cstdint>

struct rsPLAYINFO;
struct ServerArea;
struct GroundItemSlot;

// A list of one item (the ground items' layout: protocol/world_messages.h).
constexpr int GROUND_ITEM_SINGLE_SIZE = 16 + 96;
constexpr uint32_t GROUND_ITEM_HIDE_BEFORE_MS = 10000; // not shown in its last 10 s
constexpr uint32_t GROUND_ITEM_HEARD_MS = 1500;
constexpr uint32_t GROUND_ITEM_SEALED_CODE = 0x08060000;

// The list of the ground items near the player, valuable ones first: 1 when one was sent.
int SendGroundItemList(ServerArea* area, rsPLAYINFO* player);
// The item of one slot to one player, or to every player near it, or to the player's party
// members near it. 1 when the message was built.
int SendGroundItemToPlayer(rsPLAYINFO* player, GroundItemSlot* slot);
int BroadcastGroundItem(ServerArea* area, GroundItemSlot* slot);
int BroadcastGroundItemToGroup(rsPLAYINFO* player, GroundItemSlot* slot);
// The slot is shown at this tick count.
bool IsGroundItemShown(const GroundItemSlot& slot, uint32_t now);
