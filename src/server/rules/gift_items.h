// Player services that hand items to a player or follow them: claiming the account's waiting
// gifts, the timed gifts of a new character, the list of items taken from the player since the
// last save, the check of item offers between two players, and the Main/Data relay of a value.
#pragma once

#include "protocol/event_messages.h" // the guide's page for a first item
#include "protocol/gift_messages.h"
#include "protocol/personal_shop_messages.h" // the item offers are the personal shop's purchases

#include <cstdint>

struct ItemHolder;
struct rsPLAYINFO;

constexpr int GIFT_KEY_ERRORS_MAX = 5;
constexpr int GIFT_MONEY_REASON = 600;
constexpr int GIFT_LOG_REASON = 13;
constexpr int BACKUP_ITEM_COUNT = 50;
constexpr char BACKUP_ITEM_NAME[] = "Backup Item/Lag item";

constexpr int HELD_ITEMS_LISTED = 63;
constexpr int HELD_ITEMS_SAVE_ABOVE = 16;

constexpr uint32_t TIMED_GIFT_GAP_MS = 60000;

constexpr uint32_t MSG_LINKED_VALUES = 0x503220F0;

constexpr int ITEM_OFFER_MAX_AMOUNT = 100000000;
constexpr int ITEM_ACCEPT_MAX_AMOUNT = 150000000;
constexpr uint32_t ITEM_OFFER_GAP_MS = 500;
constexpr int ITEM_OFFER_MONEY_REASON = 320;

// 1 when an answer was sent, 0 when refused.
int ClaimGift(rsPLAYINFO* player, uint32_t code, uint32_t key);
// As the character enters the game: a gift waiting for him is offered (the answer of a claim that
// takes nothing), so that the client opens its gift window without claiming first. 1 when an offer
// was sent, 0 when no gift waits for him (or his account is barred from claiming).
int OfferWaitingGift(rsPLAYINFO* player);
// Wrong gift keys counted for the account during this run of the server (they survive a reconnect).
int GiftKeyErrorsOf(const char* accountId);
void ForgetGiftKeyErrors();

int AddHeldItem(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2);
int AddHeldItemAndSave(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2);
int ReplaceHeldItem(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2);
// The item is the player's again: off the list of items taken since the last save. 1 when it was
// on it.
int ForgetHeldItem(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2);
// record: a count at +8 and that many {code, key 1, key 2} from +16 (bounded by recordSize).
int AddHeldItemsFromRecord(rsPLAYINFO* player, const void* record, int recordSize);

int GiveTimedGift(rsPLAYINFO* player);
int GiveTimedGiftB(rsPLAYINFO* player);

// first is the sender; in step 1 it buys what second holds, in step 2 it hands the item over.
// A refused request is answered to first as sold. 1 when accepted.
int CheckItemOffer(rsPLAYINFO* first, rsPLAYINFO* second, sPSHOP_PURCHASE_MESSAGE* message);

int SendLinkedOrData(rsPLAYINFO* player, int32_t value1, int32_t value2, int32_t value3, int toData);
int ReadItemFileForGift(ItemHolder* holder, const char* name);
