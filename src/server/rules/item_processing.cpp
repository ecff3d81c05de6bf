#include "server/rules/item_processing.h"

#include "base/random_range.h"
#include "gamedata/character_files.h"
#include "gamedata/item_definitions.h"
#include "gamedata/item_info.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/players/personal_shops.h"
#include "server/record/record_holdings.h"
#include "server/record/record_store.h"
#include "server/rules/gift_items.h"
#include "server/rules/item_grants.h"
#include "server/rules/item_lists.h"
#include "server/rules/item_makers.h"
#include "server/rules/npc_talk.h"
#include "server/rules/socket_rules.h"
#include "server/world/server_world.h"
#include "units/unit.h"
#include "world/item_serial.h"
#include "win32.h"
#include "win32_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

sITEM_PROCESS_SETTINGS ItemProcessSettings = {};
int64_t ProcessingMoneySpent = 0;

namespace {

constexpr int COMPOUND_OPTION_CHANCE = 5;
constexpr int CHARM_OPTION_CHANCE = 100;
constexpr int PROCESS_LOG_REASON = 560;
constexpr int SOCKET_REASON_14 = 510, SOCKET_REASON_15 = 520;
constexpr uint32_t FREE_SOCKET_FIRST = 0x080C5000, FREE_SOCKET_LAST = 0x080CFFFF;
constexpr uint32_t KEPT_ITEM_FAMILY = 0x0235;
constexpr int KEPT_ITEM_FIRST_INDEX = 1280;

// A client item of a request: its code and identity.
struct NamedItem {
    uint32_t code;
    int32_t serial, checksum;
};
NamedItem ItemOf(const sITEM& item) {
    return {item.itemCode, item.info.serial, item.info.checksum};
}
// Carried: an item lying in the player's warehouse is not his to work.
bool IsHeld(rsPLAYINFO* player, const NamedItem& item) {
    return FindCarriedItem(player, item.code, item.serial, item.checksum) != -1;
}
// The items of one request already checked: an item named twice is held only once, so the second
// naming counts as absent (one stone must not pass as both stones of a compound).
class CheckedItems {
  public:
    bool Take(rsPLAYINFO* player, const NamedItem& item) {
        for (int i = 0; i < n_; ++i)
            if (items_[i].code == item.code && items_[i].serial == item.serial &&
                items_[i].checksum == item.checksum)
                return false;
        if (!IsHeld(player, item)) return false;
        if (n_ < MAX) items_[n_++] = item;
        return true;
    }

  private:
    static constexpr int MAX = SOCKET_STONES + 2;
    NamedItem items_[MAX] = {};
    int n_ = 0;
};
// Takes a checked item out of the player's list, notes it as taken since the save and logs it.
void Consume(rsPLAYINFO* player, const NamedItem& item) {
    TakeTrackedItem(player, item.code, item.serial, item.checksum);
    LogItemEvent(player, static_cast<int32_t>(item.code), item.serial, item.checksum, PROCESS_LOG_REASON);
}

void TakeMoney(rsPLAYINFO* player, int amount, int reason) {
    if (amount == 0) return;
    OnMoneyPaid(player, amount, reason);
    player->nMoney -= amount;
    ProcessingMoneySpent += amount;
}

struct Grade {
    uint32_t code;
    int chance;
    uint32_t product;
};
// The stones of the five families and their three grades; the last grade of each goes on to the
// family's finished stone.
const Grade CompoundGrades[] = {
    {0x03130100, 30, 0x03130200}, {0x03130200, 12, 0x03130300}, {0x03130300, 4, 0x03131000},
    {0x03130400, 30, 0x03130500}, {0x03130500, 12, 0x03130600}, {0x03130600, 4, 0x03131100},
    {0x03130700, 30, 0x03130800}, {0x03130800, 12, 0x03130900}, {0x03130900, 4, 0x03131200},
    {0x03130A00, 30, 0x03130B00}, {0x03130B00, 12, 0x03130C00}, {0x03130C00, 4, 0x03131300},
    {0x03130D00, 30, 0x03130E00}, {0x03130E00, 12, 0x03130F00}, {0x03130F00, 4, 0x03131400},
};
struct Booster {
    uint32_t code;
    int chance;
};
const Booster Boosters[] = {{0x03070100, 7}, {0x03070200, 2}, {0x03070400, 5}, {0x03070500, 10}};

// Every item of a compound request that would be taken: 0, or the answer's error. Checked whole
// before money or any item is taken, so a refused request takes nothing and a stone the player
// does not hold is never paid into a roll.
// Mend: taken one by one, a refusal would keep the money, booster and charm it had taken before
// while the answer reports the request refused.
int CheckCompoundItems(rsPLAYINFO* player, const sCOMPOUND_MESSAGE& m) {
    const NamedItem booster = ItemOf(m.booster), charm = ItemOf(m.charm);
    CheckedItems checked;
    if (booster.code && !checked.Take(player, booster)) return COMPOUND_NO_BOOSTER;
    if (charm.code && charm.code != COMPOUND_CHARM_CODE) return COMPOUND_WRONG_CHARM;
    if (charm.code && !checked.Take(player, charm)) return COMPOUND_NO_BOOSTER;
    if (!checked.Take(player, ItemOf(m.stone))) return COMPOUND_NO_STONE;
    if (!checked.Take(player, ItemOf(m.base))) return COMPOUND_NO_BASE;
    return 0;
}

void AnswerCompound(rsPLAYINFO* player, const sCOMPOUND_MESSAGE& request, int32_t result) {
    const sCOMPOUND_MESSAGE answer = MakeCompoundResult(request, result);
    if (player->lpsmSock) player->lpsmSock->Send(&answer, sizeof answer, 1);
}

bool ItemFolder(char* out, size_t size) {
    const char* folder =
        ItemProcessSettings.itemLogFolder[0] ? ItemProcessSettings.itemLogFolder : ITEM_RECORD_FOLDER;
    return std::snprintf(out, size, "%s", folder) < static_cast<int>(size);
}

} // namespace

int RollCompoundResult(rsPLAYINFO* player, const sCOMPOUND_MESSAGE* request) {
    if (!player || !request) return 0;
    const NamedItem stone = ItemOf(request->stone), base = ItemOf(request->base);
    const NamedItem booster = ItemOf(request->booster), charm = ItemOf(request->charm);
    int chance = 0;
    uint32_t product = 0x03130000 | ((stone.code & 0xFFFF) + 256);
    for (const Grade& g : CompoundGrades)
        if (g.code == stone.code) {
            chance = g.chance;
            product = g.product;
        }
    const int error = CheckCompoundItems(player, *request);
    if (error) {
        AnswerCompound(player, *request, error);
        return 0;
    }
    for (const Booster& b : Boosters)
        if (b.code == booster.code) chance += b.chance;
    if (booster.code) Consume(player, booster);
    int optionChance = COMPOUND_OPTION_CHANCE;
    if (charm.code) {
        Consume(player, charm);
        optionChance = CHARM_OPTION_CHANCE;
    }
    const int roll = win_rand() % 100 + 1;
    if (chance < roll) {
        Consume(player, base);
        AnswerCompound(player, *request, COMPOUND_ROLL_FAILED);
        return 1;
    }
    Consume(player, stone);
    Consume(player, base);
    for (int i = 0; i < nItemDefs; ++i) {
        if (ItemDefs[i].item.code != product) continue;
        sITEMINFO item;
        std::memset(&item, 0, sizeof item);
        MakeItemFromDefinition(&item, &ItemDefs[i], 0);
        const bool option = win_rand() % 100 < optionChance;
        if (option) {
            const int kind = RandomRange(1, 3);
            reinterpret_cast<uint8_t*>(&item)[ITEM_OPTION_AT + kind - 1] =
                static_cast<uint8_t>(RandomRange(100, 255));
        }
        // Its own identity, as every item the server makes: the serial stamp alone leaves a stone
        // with serial and checksum 0, which the client refuses (mend).
        StampGivenItem(&item);
        SendItemToPlayer(player, &item);
        if (option) WriteItemRecordFile(&item);
    }
    AnswerCompound(player, *request, COMPOUND_DONE);
    return 1;
}

int HandleCompoundRequest(rsPLAYINFO* player, const sCOMPOUND_MESSAGE* request) {
    if (!player || !request) return 0;
    // Mend: the fee is the server's, by the first rune, not the amount the client names; taken as
    // sent, a request naming 0 compounded for nothing while the window showed the fee paid.
    const int32_t amount = CompoundRuneFee(request->stone.itemCode);
    if (amount < 0) {
        AnswerCompound(player, *request, COMPOUND_NO_STONE);
        return 1;
    }
    if (GetCarriedGoldCeiling(player) < amount) {
        AnswerCompound(player, *request, COMPOUND_NO_MONEY);
        return 1;
    }
    if (request->stone.itemCode != request->base.itemCode) {
        TakeMoney(player, amount, COMPOUND_MONEY_REASON);
        AnswerCompound(player, *request, COMPOUND_STONES_DIFFER);
        return 1;
    }
    const int error = CheckCompoundItems(player, *request);
    if (error) {
        AnswerCompound(player, *request, error);
        return 1;
    }
    TakeMoney(player, amount, COMPOUND_MONEY_REASON);
    RollCompoundResult(player, request);
    return 1;
}

int HandleSocketRequest(rsPLAYINFO* player, const sSOCKET_MESSAGE* request) {
    if (!player || !request) return 0;
    // The worked item is the server's copy: the block it signed, of an item the player holds; its
    // sockets are read from that block alone.
    sITEMINFO worked = request->main.info;
    const NamedItem old = {worked.code, worked.serial, worked.checksum};
    const int kind = request->mode;
    auto refuse = [&](int result) {
        const sSOCKET_MESSAGE answer = MakeSocketResult(*request, result);
        if (player->lpsmSock) player->lpsmSock->Send(&answer, SOCKET_SIZE, 1);
        return 1;
    };
    // Mend: only the window an NPC opened for him takes requests, and only its own kind; the kind is
    // the client's word otherwise, and it decides whether the work is free.
    const smUNIT* npc = GetTalkingNpc(player);
    if (!npc || npc->monsterInfo.services.socketKind != kind) return refuse(SOCKET_NO_WINDOW);
    // The level requirement and the price are the definition's, not the client's copy.
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(old.code);
    if (!def || def->item.reqLevel < SOCKET_LEVEL_MIN || !VerifyItemChecksum(&worked) || !IsHeld(player, old))
        return refuse(SOCKET_LOW_LEVEL);
    const NamedItem pass = ItemOf(request->tool);
    int price = 0;
    if (!pass.code) {
        price = 2 * def->item.price;
        // A first stone of the free kinds waives the price, as the window shows it.
        const uint32_t first = request->stones[0].itemCode;
        if ((kind == SOCKET_WINDOW_KIND && ItemProcessSettings.freeSocket14) ||
            (kind == RUNE_WINDOW_KIND && ItemProcessSettings.freeSocket15) ||
            (first >= FREE_SOCKET_FIRST && first <= FREE_SOCKET_LAST))
            price = 0;
        if (price < 0 || GetCarriedGoldCeiling(player) < price) return refuse(SOCKET_NO_MONEY);
    }
    NamedItem stones[SOCKET_STONES];
    CheckedItems checked;
    if (!checked.Take(player, old)) return refuse(SOCKET_LOW_LEVEL);
    sSOCKET_WORK work = {};
    for (int i = 0; i < SOCKET_STONES; ++i) {
        stones[i] = ItemOf(request->stones[i]);
        work.stones[i] = stones[i].code;
        if (stones[i].code && !checked.Take(player, stones[i])) return refuse(SOCKET_NO_STONE);
    }
    if (pass.code && !checked.Take(player, pass)) return refuse(SOCKET_NO_PASS);
    work.tool = pass.code;
    uint32_t freedRune = 0;
    const int outcome = WorkSocketItem(&worked, kind, work, &freedRune);
    if (outcome != SOCKET_DONE) return refuse(outcome);
    TakeMoney(player, price, kind == RUNE_WINDOW_KIND ? SOCKET_REASON_15 : SOCKET_REASON_14);
    for (const NamedItem& s : stones)
        if (s.code) Consume(player, s);
    if (pass.code) Consume(player, pass);
    // The worked item is replaced in one step: the old one leaves the player's list and the
    // finished one comes in under a new identity that remembers the old (the client lets go of the
    // old item by it).
    Consume(player, old);
    worked.dropKey2 = old.serial;
    worked.dropKey3 = old.checksum;
    StampGivenItem(&worked);
    TrackGivenItem(player, &worked);
    if (freedRune) GiveItemByCode(player, freedRune);
    // Mend: the window waits for the finished item before it clears and closes; left unanswered, a
    // done request would hold the window's items for good.
    auto answer = std::make_unique<sSOCKET_MESSAGE>(MakeSocketResult(*request, SOCKET_DONE));
    answer->main = sITEM{};
    answer->main.itemCode = worked.code;
    answer->main.info = worked;
    if (player->lpsmSock) player->lpsmSock->Send(answer.get(), SOCKET_SIZE, 1);
    return 1;
}

int IsAllowedItemFileName(const char* name) {
    if (!name || !name[0] || std::strstr(name, "..")) return 0;
    int n = 0;
    for (const char* c = name; *c; ++c, ++n) {
        const bool ok = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
                        *c == '_' || *c == '@' || *c == '.' || *c == '-';
        if (!ok || n >= 64) return 0;
    }
    return 1;
}

int WriteItemRecordFile(const sITEMINFO* item) {
    if (!item) return 0;
    char folder[64], path[160];
    if (!ItemFolder(folder, sizeof folder)) return 0;
    std::snprintf(path, sizeof path, "%s\\%d@%d.itm", folder, item->serial, item->checksum);
    return rsWriteDataFile(path, item, static_cast<int>(sizeof *item));
}

int WriteReceivedItemRecordFile(const void* message, int size) {
    sITEM_DELIVERY delivery;
    if (size != ITEM_DELIVERY_SIZE || !ReadMessage(message, size, &delivery)) return 0;
    const sITEMINFO& item = delivery.info;
    if ((item.code >> 16) != KEPT_ITEM_FAMILY || static_cast<int>(item.code & 0xFFFF) < KEPT_ITEM_FIRST_INDEX)
        return 0;
    return WriteItemRecordFile(&item);
}

int ReadItemRecordFile(sITEMINFO* item, const char* name) {
    if (!item || !IsAllowedItemFileName(name)) return 0;
    char folder[64], path[160];
    if (!ItemFolder(folder, sizeof folder)) return 0;
    std::snprintf(path, sizeof path, "%s\\%s.itm", folder, name);
    FILE* f = win_fopen(path, "rb");
    if (!f) return 0;
    sITEMINFO read;
    const size_t n = std::fread(&read, 1, sizeof read, f);
    std::fclose(f);
    if (n != sizeof read) return 0;
    *item = read;
    return 1;
}

int TakeGiftClaim(rsPLAYINFO* player, const MessageReader& m) {
    sINPUT_BOX_ANSWER claim;
    if (!ReadMessage(m.data(), m.size(), &claim)) return 0;
    ClaimGift(player, static_cast<uint32_t>(claim.value), static_cast<uint32_t>(claim.textHash));
    return 1;
}

int TakeItemOffer(rsPLAYINFO* player, const MessageReader& m) {
    sPSHOP_PURCHASE_MESSAGE offer;
    if (!ReadMessage(m.data(), m.size(), &offer)) return 0;
    const int32_t named = offer.receiverId;
    rsPLAYINFO* other = FindPlayerBySerial(named);
    if (offer.purchase.step == PSHOP_BUY_REQUEST) {
        // A purchase from a shop that is gone is answered in its owner's stead.
        const bool present = other && other->dwSerial == named && other->bInGame && other->lpsmSock;
        if (!present || !IsPersonalShopOpen(other)) {
            offer.receiverId = player->dwSerial;
            offer.senderId = named;
            offer.purchase.step = present ? PSHOP_BUY_CLOSED : PSHOP_BUY_NO_SELLER;
            if (player->lpsmSock) player->lpsmSock->Send(&offer, PSHOP_BUY_SIZE, 1);
            return 1;
        }
    }
    if (other && CheckItemOffer(player, other, &offer) && other->lpsmSock)
        other->lpsmSock->Send(&offer, PSHOP_BUY_SIZE, 1);
    return 1;
}

int TakeCompoundRequest(rsPLAYINFO* player, const MessageReader& m) {
    sCOMPOUND_MESSAGE request;
    if (!ReadMessage(m.data(), m.size(), &request)) return 0;
    return HandleCompoundRequest(player, &request);
}

int TakeSocketRequest(rsPLAYINFO* player, const MessageReader& m) {
    auto request = std::make_unique<sSOCKET_MESSAGE>();
    if (!ReadMessage(m.data(), m.size(), request.get())) return 0;
    HandleSocketRequest(player, request.get());
    return 1;
}
