// What the server's rules hand a player: an item made from its definition, gold and experience,
// each sent to the player's client with the check values the client weighs before it takes them.
#pragma once

#include "protocol/progress_messages.h" // MSG_EXP_GAIN_CHECKED and its layout

#include <cstdint>

struct rsPLAYINFO;
struct sITEMINFO;
struct sDEF_ITEMINFO;

constexpr int EXP_GRANT_SIZE = EXP_GAIN_SIZE;
constexpr uint32_t VALUE_COUPON_CODE = 0x08040100;

// What the server's configuration sets for the grants.
struct sGRANT_SETTINGS {
    int32_t expRelay; // experience goes to the Data link's server, which keeps the records
};
extern sGRANT_SETTINGS GrantSettings;

// The first definition row of the code whatever its second key, or none.
sDEF_ITEMINFO* FindItemDefinitionAnyKey(uint32_t code);
// A gold item of the amount: its code, the name "<amount> Gold" and the amount; not stamped.
void MakeGoldItem(sITEMINFO* item, int amount);

// Gives an item the server made its own identity, whatever its family: a serial from the stamp
// counter and the checksum made with it. StampItemSerial stamps only gold, potions and code 0 and
// leaves every other made item with serial and checksum 0, which the client's checksum check
// refuses and the item lists cannot follow (mend). 1, 0 for no item.
int StampGivenItem(sITEMINFO* item);

// Sends the item as an item delivery, tracked as the player's (TrackGivenItem): 0 without a
// connection (nothing is tracked), else the send's result.
int SendItemToPlayer(rsPLAYINFO* player, const sITEMINFO* item);
// Makes the item of a code (no class, second key 0) and sends it stamped (StampGivenItem: unstamped,
// the client would refuse it); 1 also when no definition has the code, 0 without a player.
int GiveItemByCode(rsPLAYINFO* player, uint32_t code);
// As GiveItemByCode; the definition it used, or none.
sDEF_ITEMINFO* GiveItemByCodeGetDefinition(rsPLAYINFO* player, uint32_t code);
// A potion code (0x04......) gives n potions made without a class; any other code is made for
// class n. Sent stamped, as GiveItemByCode; 1. The Key form takes the definition whose second key is key.
int GiveItemForClass(rsPLAYINFO* player, uint32_t code, int n);
int GiveItemForClassKey(rsPLAYINFO* player, uint32_t code, int n, int32_t key);
// The value coupon priced at value, stamped and sent: 1, 0 when it has no definition.
int GiveValueCoupon(rsPLAYINFO* player, int32_t value);
// Gold of the amount with its check trailer; the player's count of gold granted grows. 1.
int GiveGold(rsPLAYINFO* player, int32_t amount);
// Adds the experience and tells the client, or in relay mode only passes the grant on.
int GrantExperience(rsPLAYINFO* player, int64_t amount);
// The level requirement of the first definition of the item's code, 0 when none.
int GetItemDefinitionRequirement(const sITEMINFO* item);
