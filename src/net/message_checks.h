// The check words both ends compute over a message's words: the sender puts them in, the receiver
// drops a message whose word does not match, so a hit or a grant altered on the way is not played.
#pragma once

#include <cstdint>

// The attack-result check word over the body in front of it (bytes 8..47).
uint32_t MakeAttackResultCheck(const void* message);
// The check word at +40 of a unit hit: the damage mixed with the target's position (1/256 units),
// so that a hit replayed at another place or with another damage does not match.
uint32_t MakeUnitHitCheck(int32_t damage, int32_t x, int32_t y, int32_t z);

// The check values of the experience messages.
uint64_t MakeExpGainCheck(const void* message);    // over the words at 8..23
uint64_t MakeExpCheckedCheck(const void* message); // over the words at 16..23
uint32_t MakeBoosterGrantCheck(int32_t value, int32_t experience, int32_t kind);
// A gold grant's delivery (sITEM_DELIVERY) carries after its item the server clock, the item's
// checksum and this check value over both and the count of gold the server has granted the player.
int32_t MakeGoldGrantCheck(int32_t checksum, uint32_t clock, int32_t goldGranted);
