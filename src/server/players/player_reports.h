// What a player's client reports of its own play that the server acts on: its death, which the
// monsters respect, and the pick-up of an item lying on the ground.
#pragma once

#include "protocol/item_delivery.h"     // the pick-up request's layout
#include "protocol/progress_messages.h" // the death report's layout and kinds

#include <cstdint>

struct rsPLAYINFO;
class MessageReader;

// How far (whole units) a player reaches for an item on the ground.
constexpr int PICK_UP_REACH = 128;

// The death report: the player is dead to the monsters until it revives or moves away from where
// it fell, and the death log has its line. 0 for a report that names another unit as reviving.
int TakeDeathReport(rsPLAYINFO* player, const MessageReader& message);
// 1 while the player lies dead where it fell.
int IsPlayerDeadForMonsters(const rsPLAYINFO* player);
// Forgets every death (a new table of players).
void ClearPlayerDeaths();

// The pick-up request: the item at that point of the player's area (or, by a border, of the other
// field his client has loaded), near the player, leaves the ground and goes to the player (gold by the gold
// grant, an item by the item delivery), tracked. 1 for a well-formed request, whether or not it got anything.
int TakePickUpRequest(rsPLAYINFO* player, const MessageReader& message);
// The same on the request's fields: 1 when the player got the item.
int PickUpGroundItem(rsPLAYINFO* player, int x, int y, int z, int32_t id);
