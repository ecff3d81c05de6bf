// Unit finders and small network services: units by server id, free unit and ground-item slots,
// the nearest hostile unit and the nearest dead party member, distance tests around the own
// character, two small requests of the User link, the money check word and the name lists the
// server sends. None takes a lock: callers that need the player-table lock hold it.
#pragma once

#include "protocol/name_list.h"

#include <cstdint>

struct smUNIT;
struct smCONNECTION;
struct DropItem;
struct sITEMINFO;

// The first unit of the other-units table in use with that server id; never the own character.
smUNIT* FindCharacterById(int id);
// The own character when its id matches, else as FindCharacterById.
smUNIT* FindUnitById(int id);
// The first unit of the other-units table not in use, or -1.
int FindFreeUnitIndex();
DropItem* FindFreeGroundItemSlot();
// The first ground item in use that the server names by the two keys (its x and z).
DropItem* FindGroundItem(int key1, int key2);
// 1 when the unit stands less than 256 units from the own character (squared in whole units).
int IsNearOwnCharacter(const smUNIT* unit);
// The character with that id exists, is shown, has a name and stands near the own character.
bool IsPlayerNearby(int id);
// The nearest monster (or, for a unit that is not the own character, the own character) within
// 300 units that is alive and not of the unit's clan; null when none.
smUNIT* FindNearestHostileUnit(const smUNIT* unit);
// The nearest party member within 300 units that is a player playing its death motion.
smUNIT* FindNearestDeadPartyMember();
// MSG_PARTY_COMMAND (plain, User link): sent for commands of 3 and above, or by the party leader.
int SendPartyCommand(int memberIndex, int command);
// MSG_KILLED_BY_PLAYER (wrapped, User link).
int SendKilledBy(int killerId);

// The money check word: the amount times the protocol's multiplier, modulo 2^32.
constexpr uint32_t MONEY_CHECK_MULTIPLIER = 0x2F6B1B53u;
int32_t MoneyCheckWord(int32_t amount);

// The attribute block of the first item in use with that code on inventory page 1, then page 2;
// null when none is carried.
sITEMINFO* FindInventoryItemByCode(uint32_t code);
// 1 when no held delivery from the ring's read count up to its write count still waits.
int IsPickupIdle();
// The item windows already reported since they were last all closed.
extern int32_t ReportedWindowBits;
// Once per play step: tells the Data server which item windows were opened since they were last
// all closed (SendWindowOpenReport, kind 100, with the newly set bits). Gives 0 when the craft
// window and its second state are open together, else 1.
int ReportOpenWindows();
