// Items leaving a player's hands on the server: a throw to the ground is announced first and
// answered, then the item itself comes and lands at the thrower's feet for anyone to pick up; a
// named item handed in is signed, or moves its holder to the clan member it names. Each is decided
// on the server's own lists of what the player carries and of his gold.
#pragma once

#include <cstdint>

class MessageReader;
struct rsPLAYINFO;
struct GroundItemSlot;

constexpr int THROW_MONEY_REASON = 660;
// The answered notice waits this long for its throw (ms); a later throw is refused.
constexpr uint32_t ITEM_THROW_WAIT_MS = 30000;

// What became of a throw or a notice.
enum eITEM_THROW_RESULT {
    THROW_ACCEPTED,      // the notice answered with the item, or the item landed
    THROW_USED_UP,       // an item used by its throw (a force orb, a premium item): taken, not placed
    THROW_NOT_HELD,      // the player does not carry it, or not that much gold
    THROW_UNANNOUNCED,   // a throw whose notice was not answered, or names another item
    THROW_BAD_ITEM,      // a block that fails its checksum, a count below 1
    THROW_HANDED_BACK,   // it could not land (no area, a ground full of valuables): delivered back
    THROW_SAME_KIND_RUNS // a booster used while one of its kind (or one that blocks it) runs
};

// The notice: answered as it came when the player holds the item (or the gold it names), else with
// the refusal that names no item. The throw it announces may then come.
eITEM_THROW_RESULT TakeThrowNotice(rsPLAYINFO* player, const void* notice, int size);
// The throw: the announced item leaves the player's lists (gold his ceiling) and lands where he
// stands, shown to the players near; *slot (when given) the ground slot it took.
eITEM_THROW_RESULT TakeThrow(rsPLAYINFO* player, const void* message, int size, GroundItemSlot** slot);
// Forgets every waiting throw (a new table of players).
void ClearItemThrows();

// The intake's rows: the notice, the throw, and the drop of a named item (both its codes).
int TakeItemThrowNotice(rsPLAYINFO* player, const MessageReader& m);
int TakeItemThrow(rsPLAYINFO* player, const MessageReader& m);
int TakeItemDrop(rsPLAYINFO* player, const MessageReader& m);
