#include "server/rules/gift_items.h"

#include "base/logger.h"
#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "net/connection_table.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/players/server_messages.h"
#include "server/record/gift_files.h"
#include "server/record/record_holdings.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/item_makers.h"
#include "server/world/server_world.h"
#include "world/item_serial.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

namespace {

constexpr uint32_t GIFT_POTION_MASK = 0xFF000000;
constexpr uint32_t GIFT_POTION_FAMILY = 0x04000000;

bool IsPotion(uint32_t code) {
    return (code & GIFT_POTION_MASK) == GIFT_POTION_FAMILY;
}

// Wrong keys per account, for the server's run: a reconnect does not start the count again.
std::map<std::string, int>& KeyErrors() {
    static std::map<std::string, int> errors;
    return errors;
}
std::string AccountKey(const char* id) {
    std::string s(id ? id : "");
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool IsForPlayer(const sGIFT_ENTRY& e, const rsPLAYINFO* player) {
    return e.inUse && (std::strcmp(e.target, "*") == 0 || strcasecmp(e.target, player->szName) == 0);
}

void FillAnswerFrom(sGIFT_ANSWER* a, const sGIFT_ENTRY& e, const char* name) {
    std::snprintf(a->itemName, sizeof a->itemName, "%s", name);
    std::snprintf(a->text, sizeof a->text, "%s", e.text);
    a->nextCode = e.code;
    a->nextValue = e.amountValue;
    a->nextExtra[0] = e.hasKey;
    a->nextExtra[1] = e.spare[0];
    a->following[0] = e.spare[1];
    a->following[1] = e.spare[2];
}

// The name of the stored item's file: what follows the "@", or the gift's text when nothing does.
const char* BackupFileName(const sGIFT_ENTRY& e) {
    return e.what[0] == '@' && e.what[1] ? e.what + 1 : e.text;
}

// What a claim gives, made before the gift leaves the list: a gift that cannot be made (its stored
// item's file or its item's definition missing) stays where it is.
struct PreparedGift {
    sGIFT_ENTRY entry; // the claimed entry as it stood
    ItemHolder stored; // a backup item read from its file
};

bool PrepareGift(const sGIFT_ENTRY& e, PreparedGift* out, sGIFT_ANSWER* answer) {
    out->entry = e;
    const uint32_t code = e.code;
    if (code == GIFT_CODE_MONEY || code == GIFT_CODE_EXP) {
        std::memset(&answer->item, 0, sizeof answer->item);
        // Mend: the client tells gold from experience by the block's code; a block without one
        // was taken as neither and the claimed amount never reached the player's screen.
        answer->item.code = code;
        answer->item.reserved204 = e.amountValue;
        StampItemSerial(&answer->item);
        answer->hasItem = 1;
        return true;
    }
    if (code == GIFT_CODE_BACKUP) {
        std::memset(&out->stored, 0, sizeof out->stored);
        return ReadItemFileForGift(&out->stored, BackupFileName(e)) != 0;
    }
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(code);
    if (!def) return false;
    MakeItemFromDefinitionEx(&answer->item, def, e.amountValue, 1);
    answer->hasItem = 1;
    if (IsPotion(code)) answer->item.count = e.amountValue;
    // Mend: the definition's roll gives only gold and potions an identity; an item handed over
    // without one is never followed, and the first save that carries it is refused.
    StampGivenItem(&answer->item);
    return true;
}

// Hands over a gift whose removal from the account's file is written.
void GiveGift(rsPLAYINFO* player, PreparedGift* gift, sGIFT_ANSWER* answer) {
    const sGIFT_ENTRY& e = gift->entry;
    const uint32_t code = e.code;
    if (code == GIFT_CODE_MONEY || code == GIFT_CODE_EXP) {
        if (code == GIFT_CODE_MONEY) {
            OnMoneyReceived(player, e.amountValue, GIFT_MONEY_REASON);
            // Gold the server hands over is gold the player may rightly hold: his saves keep it.
            if (e.amountValue > 0)
                player->nMoney = static_cast<int32_t>(
                    std::min<int64_t>(static_cast<int64_t>(player->nMoney) + e.amountValue, INT32_MAX));
            rsNoteGoldGranted(player, e.amountValue);
        } else {
            player->nExp64 += e.amountValue;
            player->RecordState
                .nExpGranted[static_cast<uint32_t>(ServerSettings.serverNumber) % RECORD_GRANT_SLOTS] +=
                e.amountValue;
        }
        LogItemEvent(player, static_cast<int32_t>(code), e.amountValue, answer->item.checksum,
                     GIFT_LOG_REASON);
        return;
    }
    if (code == GIFT_CODE_BACKUP) {
        ItemHolder& holder = gift->stored;
        if (player->lpsmSock) {
            if (holder.item.header == 12) ResetItemTimedFields(&holder.item);
            SendItemToPlayer(player, &holder.item);
        } else if (ServerArea* area = FindAreaAt(player->x, player->z)) {
            AddGroundItem(area, &holder, player->x >> 8, player->y >> 8, player->z >> 8, 1);
        }
        SendPlayerTextFormat(player, ServerText(TEXT_GIFT_RECEIVED), holder.item.name);
        return;
    }
    // A stack counts at least one, as every count of a record's stacks does.
    if (IsPotion(code))
        AddHeldPotions(player, code, std::max(e.amountValue, 1));
    else
        TrackGivenItem(player, &answer->item);
    LogItemEvent(player, static_cast<int32_t>(code), answer->item.serial, answer->item.checksum,
                 GIFT_LOG_REASON);
}

void SetKeyErrors(rsPLAYINFO* player, int n) {
    KeyErrors()[AccountKey(player->szID)] = n;
    player->nGiftKeyErrors = n;
}

int TimedGiftCode(const rsPLAYINFO* player, bool twin) {
    const int stage = player->nGiftStage;
    const int cls = player->CharInfo.classCode;
    if (stage == 1) {
        switch (cls) {
        case 3:
            return 0x01060100;
        case 5:
            return 0x01080100;
        case 7:
        case 8:
            return 0x01040100;
        case 9:
            if (!twin) return 0x010A0100;
            break;
        case 10:
            return twin ? 0x010A0100 : 0x01090100;
        case 11:
            if (!twin) return 0x010B0100;
            break;
        default:
            break;
        }
        static const int Random[3] = {0x01070100, 0x01010100, 0x01030100};
        return Random[win_rand() % 3];
    }
    if (stage == 2) return cls == 7 || cls == 8 ? 0x02050100 : 0x02010100;
    return 0x08020100;
}

int GiveGiftOfStage(rsPLAYINFO* player, bool twin) {
    if (!player) return 1;
    if (player->nGiftStage < 1 || player->nGiftStage > 5) return 1;
    const int code = TimedGiftCode(player, twin);
    if (const sDEF_ITEMINFO* def = GiveItemByCodeGetDefinition(player, static_cast<uint32_t>(code))) {
        SendPlayerTextFormat(player, ServerText(TEXT_TIMED_GIFT), def->item.name);
        const sGUIDE_PAGE hint = MakeGuidePage(static_cast<uint32_t>(code));
        if (player->lpsmSock) player->lpsmSock->Send(&hint, sizeof hint, 1);
    }
    player->nGiftStage++;
    player->dwGiftTime = dwServerTick + TIMED_GIFT_GAP_MS;
    return 1;
}

int32_t OfferWord(const void* m, int offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(m) + offset, 4);
    return v;
}

// What the player carries: an item in his warehouse is not his to trade.
bool Holds(rsPLAYINFO* player, uint32_t code, int32_t key1, int32_t key2, int count) {
    // Mend: while potions are not counted there is no count to hold them against (every count is
    // 0), and a shop's potions could never be bought.
    if (IsPotion(code)) return HoldsPotions(player, code, count);
    return FindCarriedItem(player, code, key1, key2) != -1;
}

void MoveMoney(rsPLAYINFO* payer, rsPLAYINFO* payee, int amount) {
    payer->nMoney -= amount;
    payee->nMoney =
        static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(payee->nMoney) + amount, INT32_MAX));
}

// A potion moves by its code and count, not by its stack's keys: the count asked for stands where
// the checksum would, so a sale at another count is not the one the buyer offered to pay for.
rsTRADE_OFFER OfferOf(const sPERSONAL_SHOP_PURCHASE& p) {
    return {static_cast<int32_t>(p.code), p.serial, IsPotion(p.code) ? p.count : p.checksum, p.price};
}

// The buyer's offer an owner's answer settles. A sale names it whole; a refusal names only the
// goods, since it may correct the price or the count.
rsTRADE_OFFER* OfferAnswered(rsPLAYINFO* buyer, const sPERSONAL_SHOP_PURCHASE& answer) {
    const rsTRADE_OFFER key = OfferOf(answer);
    if (key.code == 0) return nullptr;
    for (rsTRADE_OFFER& o : buyer->TradeOffers) {
        const bool goods =
            o.code == key.code && o.key1 == key.key1 && (IsPotion(answer.code) || o.key2 == key.key2);
        if (goods && (answer.step != PSHOP_BUY_DONE || std::memcmp(&o, &key, sizeof o) == 0)) return &o;
    }
    return nullptr;
}

} // namespace

int GiftKeyErrorsOf(const char* accountId) {
    auto it = KeyErrors().find(AccountKey(accountId));
    return it == KeyErrors().end() ? 0 : it->second;
}
void ForgetGiftKeyErrors() {
    KeyErrors().clear();
}

int ClaimGift(rsPLAYINFO* player, uint32_t code, uint32_t key) {
    if (!player) return 0;
    if (!player->pGiftList) rsLoadGiftList(player);
    auto* list = static_cast<sGIFT_LIST*>(player->pGiftList);
    if (!list) return 0;
    player->nGiftKeyErrors = GiftKeyErrorsOf(player->szID);
    if (player->nGiftKeyErrors >= GIFT_KEY_ERRORS_MAX) {
        SendPlayerTextFormat(player, "%s", ServerText(TEXT_GIFT_REFUSED));
        return 0;
    }
    sGIFT_ANSWER answer = MakeMessage<sGIFT_ANSWER>(MSG_INPUT_BOX_ANSWER);
    if (code != 0) {
        for (sGIFT_ENTRY& e : list->entries) {
            if (e.code != code || !IsForPlayer(e, player)) continue;
            if (e.hasKey && e.keyHash != key) {
                SetKeyErrors(player, player->nGiftKeyErrors + 1);
                SendPlayerTextFormat(player, "%s", ServerText(TEXT_GIFT_WRONG_KEY));
            } else {
                SetKeyErrors(player, 0);
                PreparedGift gift;
                if (!PrepareGift(e, &gift, &answer)) {
                    Logger::Instance()->Log(
                        LOG_ERROR, "server: the gift %08X \"%s\" of ID( %s ) cannot be made; it stays", code,
                        e.what, player->szID);
                    break;
                }
                // The gift leaves the account's file before it is given: a removal that cannot be
                // written gives nothing, or every login would give it again.
                if (code == GIFT_CODE_BACKUP)
                    std::memset(&e, 0, sizeof e);
                else
                    e.inUse = 0;
                if (!rsSaveGiftList(player)) {
                    e = gift.entry;
                    SendPlayerTextFormat(player, "%s", ServerText(TEXT_GIFT_NOT_SAVED));
                    return 0;
                }
                GiveGift(player, &gift, &answer);
            }
            break;
        }
    }
    for (sGIFT_ENTRY& e : list->entries) {
        if (!IsForPlayer(e, player)) continue;
        if (e.code == GIFT_CODE_MONEY || e.code == GIFT_CODE_EXP) {
            FillAnswerFrom(&answer, e, e.what);
            break;
        }
        if (e.what[0] == '@') {
            e.code = GIFT_CODE_BACKUP;
            FillAnswerFrom(&answer, e, BACKUP_ITEM_NAME);
            answer.count = BACKUP_ITEM_COUNT;
            continue;
        }
        const sDEF_ITEMINFO* def = FindItemDefinitionByCode(e.code);
        FillAnswerFrom(&answer, e, def ? def->item.name : e.what);
        answer.count = def ? def->item.count : 0;
        break;
    }
    answer.head.size = answer.hasItem ? GIFT_ANSWER_ITEM_SIZE : GIFT_ANSWER_SIZE;
    if (player->lpsmSock) player->lpsmSock->Send(&answer, answer.head.size, 1);
    // The client takes the gift an answer carries and reads no offer from that answer: the next
    // gift waiting comes as an answer of its own, which opens its box once this one is answered.
    if (answer.hasItem && answer.nextCode != 0 && player->lpsmSock) {
        sGIFT_ANSWER offer = answer;
        offer.hasItem = 0;
        std::memset(&offer.item, 0, sizeof offer.item);
        offer.head.size = GIFT_ANSWER_SIZE;
        player->lpsmSock->Send(&offer, GIFT_ANSWER_SIZE, 1);
    }
    return 1;
}

int OfferWaitingGift(rsPLAYINFO* player) {
    if (!player || !player->lpsmSock) return 0;
    if (!player->pGiftList) rsLoadGiftList(player);
    const auto* list = static_cast<const sGIFT_LIST*>(player->pGiftList);
    if (!list || GiftKeyErrorsOf(player->szID) >= GIFT_KEY_ERRORS_MAX) return 0;
    for (const sGIFT_ENTRY& e : list->entries)
        if (IsForPlayer(e, player)) return ClaimGift(player, 0, 0);
    return 0;
}

int ReplaceHeldItem(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2) {
    if (!player || player->nHeldItems <= 0) return 0;
    const int n = player->nHeldItems < PLAYER_HELD_ITEMS ? player->nHeldItems : PLAYER_HELD_ITEMS;
    int at = 0;
    for (int i = 1; i < n; ++i)
        if ((player->HeldItems[i].code & 0xFFFF) < (player->HeldItems[at].code & 0xFFFF)) at = i;
    player->HeldItems[at] = {code, key1, key2};
    return 1;
}

int ForgetHeldItem(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2) {
    if (!player) return 0;
    const int n = player->nHeldItems < PLAYER_HELD_ITEMS ? player->nHeldItems : PLAYER_HELD_ITEMS;
    for (int i = 0; i < n; ++i) {
        const rsITEM_KEY& h = player->HeldItems[i];
        if (h.code != code || h.key1 != key1 || h.key2 != key2) continue;
        std::memmove(&player->HeldItems[i], &player->HeldItems[i + 1],
                     sizeof(rsITEM_KEY) * static_cast<size_t>(n - i - 1));
        player->HeldItems[n - 1] = {};
        player->nHeldItems = n - 1;
        return 1;
    }
    return 0;
}

int AddHeldItem(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2) {
    if (!player) return 0;
    if (IsPotion(static_cast<uint32_t>(code))) return 1;
    for (int i = 0; i < player->nHeldItems && i < PLAYER_HELD_ITEMS; ++i) {
        const rsITEM_KEY& h = player->HeldItems[i];
        if (h.code == code && h.key1 == key1 && h.key2 == key2) return 1;
    }
    if (player->nHeldItems >= HELD_ITEMS_LISTED) return ReplaceHeldItem(player, code, key1, key2), 1;
    player->HeldItems[player->nHeldItems++] = {code, key1, key2};
    return 1;
}

int AddHeldItemAndSave(rsPLAYINFO* player, int32_t code, int32_t key1, int32_t key2) {
    if (!player) return 0;
    const int before = player->nHeldItems;
    AddHeldItem(player, code, key1, key2);
    if (player->nHeldItems != before && player->nHeldItems > HELD_ITEMS_SAVE_ABOVE) SendSaveRequest(player);
    return 1;
}

int AddHeldItemsFromRecord(rsPLAYINFO* player, const void* record, int recordSize) {
    if (!player || !record || recordSize < 16) return 0;
    const int32_t n = OfferWord(record, 8);
    for (int32_t i = 0; i < n && 16 + (i + 1) * 12 <= recordSize; ++i) {
        const int at = 16 + i * 12;
        const int32_t code = OfferWord(record, at), k1 = OfferWord(record, at + 4),
                      k2 = OfferWord(record, at + 8);
        if (player->nHeldItems < HELD_ITEMS_LISTED)
            player->HeldItems[player->nHeldItems++] = {code, k1, k2};
        else
            ReplaceHeldItem(player, code, k1, k2);
    }
    return 1;
}

int GiveTimedGift(rsPLAYINFO* player) {
    return GiveGiftOfStage(player, false);
}
int GiveTimedGiftB(rsPLAYINFO* player) {
    return GiveGiftOfStage(player, true);
}

int CheckItemOffer(rsPLAYINFO* first, rsPLAYINFO* second, sPSHOP_PURCHASE_MESSAGE* message) {
    if (!first || !second || !message || first == second) return 0;
    // Both traders are in the game and in one field.
    if (!first->lpsmSock || !second->lpsmSock || !first->dwSerial || !second->dwSerial ||
        first->nField != second->nField)
        return 0;
    const sPERSONAL_SHOP_PURCHASE& purchase = message->purchase;
    const uint32_t code = purchase.code;
    const int32_t key2 = purchase.checksum, key1 = purchase.serial;
    const int32_t count = purchase.count, amount = purchase.price, step = purchase.step;
    // Mend: the amount and count come from the client: a negative one would move money or potions
    // the wrong way.
    if (amount < 0) return 0;
    if (IsPotion(code) && count < 1) return 0;
    if (step == PSHOP_BUY_REQUEST) {
        if (amount > ITEM_OFFER_MAX_AMOUNT || static_cast<int32_t>(dwServerTick - first->dwTradeNext) < 0)
            return 0;
        if (GetCarriedGoldCeiling(first) < amount) return 0;
        // A potion count beyond the owner's stack is the owner's to correct: the request goes on
        // while he has any.
        if (!Holds(second, code, key1, key2, IsPotion(code) ? 1 : count)) {
            message->receiverId = second->dwSerial;
            message->senderId = first->dwSerial;
            message->purchase.step = PSHOP_BUY_SOLD;
            // The size word is the client's: the answer is never longer than the offer itself.
            message->head.size = PSHOP_BUY_SIZE;
            first->lpsmSock->Send(message, PSHOP_BUY_SIZE, 1);
            return 0;
        }
        first->dwTradeNext = dwServerTick + ITEM_OFFER_GAP_MS;
        const rsTRADE_OFFER offer = OfferOf(purchase);
        if (first->nTradeOffers == 0) std::memset(first->TradeOffers, 0, sizeof first->TradeOffers);
        for (const rsTRADE_OFFER& o : first->TradeOffers)
            if (std::memcmp(&o, &offer, sizeof o) == 0) return 1;
        first->TradeOffers[first->nTradeOffers & (PLAYER_TRADE_OFFERS - 1)] = offer;
        first->nTradeOffers++;
        return 1;
    }
    // The owner's answer reaches the buyer only for an offer the buyer made, and settles it: a
    // refusal moves nothing, and a sale is paid once.
    const bool refusal = step == PSHOP_BUY_SOLD || step == PSHOP_BUY_CLOSED || step == PSHOP_BUY_PRICE ||
                         (step == PSHOP_BUY_COUNT && IsPotion(code));
    if (!refusal && step != PSHOP_BUY_DONE) return 0;
    rsTRADE_OFFER* offered = OfferAnswered(second, purchase);
    if (!offered) return 0;
    if (refusal) {
        *offered = {};
        return 1;
    }
    if (amount > ITEM_ACCEPT_MAX_AMOUNT || GetCarriedGoldCeiling(second) < amount) return 0;
    if (IsPotion(code)) {
        if (!HoldsPotions(first, code, count)) return 0;
        AddHeldPotions(first, code, -count);
        AddHeldPotions(second, code, count);
    } else if (!HandTrackedItem(first, second, code, key1, key2)) {
        return 0;
    }
    OnMoneyPaid(second, amount, ITEM_OFFER_MONEY_REASON);
    OnMoneyReceived(first, amount, ITEM_OFFER_MONEY_REASON);
    // The price changes hands: what each may hold follows it, so neither save makes nor loses it.
    MoveMoney(second, first, amount);
    *offered = {};
    const rsITEM_KEY entry{static_cast<int32_t>(code), key1, key2};
    LogExchange(first, second, &entry, amount);
    return 1;
}

int SendLinkedOrData(rsPLAYINFO* player, int32_t value1, int32_t value2, int32_t value3, int toData) {
    if (!player || !player->lpsmSock) return 0;
    int32_t m[6] = {
        24, static_cast<int32_t>(MSG_LINKED_VALUES), value1, value2, value3, ServerSettings.serverNumber};
    return toData ? RelayToDataLink(player->lpsmSock, m) : RelayToMainLink(player->lpsmSock, m);
}

int ReadItemFileForGift(ItemHolder* holder, const char* name) {
    if (!holder) return 0;
    return ReadItemRecordFile(&holder->item, name);
}
