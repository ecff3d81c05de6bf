// Item delivery and the item results the servers send: a given item is kept and acknowledged
// first and taken only when the server confirms the acknowledgement; the shop's answers, the
// packed purchases and the attribute updates of carried items.
#include "messages/item_messages.h"

#include "base/logger.h"
#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/quest_progress.h"
#include "items/inventory.h"
#include "items/box_item_links.h"
#include "items/held_item_search.h"
#include "items/item_services.h"
#include "items/item_process_record.h"
#include "items/item_windows.h"
#include "items/process_windows.h"
#include "items/shop_window.h"
#include "messages/attack_messages.h"
#include "net/connection_table.h"
#include "messages/game_save.h"
#include "messages/item_requests.h"
#include "messages/item_throw.h"
#include "messages/process_requests.h"
#include "net/message_families.h"
#include "net/quest_requests.h"
#include "net/received_items.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/item_delivery.h"
#include "protocol/item_notices.h"
#include "protocol/item_processing.h"
#include "protocol/npc_services.h"
#include "protocol/socket_messages.h"
#include "messages/skill_requests.h"
#include "messages/warehouse_messages.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/equip_models.h"
#include "world/item_serial.h"
#include "world/run_length.h"

#include <cstddef>
#include <cstring>

// All zero until the first stat bonus message. OnStatBonus below replaces value and pair each time
// but only ever raises shown: a later message with shown 0 leaves an earlier 1 standing.
sSERVER_STAT_BONUS ServerStatBonus = {};

namespace {

constexpr uint32_t MSG_INVENTORY_REFRESH = 0x48471006;
constexpr uint32_t MSG_PACKED_ITEMS = 0x50320214;
constexpr uint32_t MSG_ITEM_REFRESH = 0x50320320;
constexpr uint32_t MSG_ITEM_INFO_UPDATE = 0x60320002;

constexpr uint32_t QUEST_HAMMER_TOKEN = 0x07011000;
constexpr int SOUND_GOLD = 18, SOUND_VOLUME = 400;
// From these amounts on, a taken delivery asks for a save at once: gold of 2000 does, gold of 1999
// waits for whichever save comes next.
constexpr int GOLD_SAVE_AMOUNT = 2000, VALUE_SAVE_AMOUNT = 3000;
constexpr int ITEM_BLOCK_OFFSET = 8;
// The least size at which BlockAt stays inside the message: the 8 bytes before the block and one
// whole block.
constexpr int ATTRIBUTE_MESSAGE_MIN = ITEM_BLOCK_OFFSET + static_cast<int>(sizeof(sITEMINFO));

// Copies the word because a message byte pointer need not be aligned for an int32_t. It knows no
// size, so the caller must be sure that offset + 4 bytes are there.
int32_t ItemMessageWord(const uint8_t* m, int offset) {
    int32_t value;
    std::memcpy(&value, m + offset, 4);
    return value;
}

int Carried(uint32_t code) {
    return InventoryWindow::CountItems(code, 0);
}

bool Runs(const QuestStateRecord& r, int id) {
    return r.id == id;
}

// The quest that asks for the hammer tokens is the level-40 quest 38.
bool HammerQuestRuns() {
    // The array begins with quest 32, so quest 38 is entry 6; the entry counts as running while it
    // holds its own id.
    return Runs(QuestWindow::level40[38 - 32], 38);
}

// A making-material delivery in the second class quest (kind 2 or 3).
bool MaterialAccepted(uint32_t code, uint32_t wanted, uint32_t other, uint32_t blocker, int most) {
    // The other kind's material is refused and codes outside the pair pass. The wanted one needs
    // 0x09010100 carried, the blocker not carried and no more than most of it in hand: with most
    // 8, a player who has 8 still gets a ninth, and one who has 9 gets no tenth.
    if (code == other) return false;
    if (code != wanted) return true;
    return Carried(0x09010100) && !Carried(blocker) && Carried(wanted) <= most;
}

void Save() {
    // The result is ignored on purpose: with an earlier save still unanswered, SaveGame only marks
    // this one as owed and it goes out after that answer.
    SaveGame();
}

// The attribute block of an item message at offset 8, copied out (the message may be shorter
// than the block only when the caller checked the size).
sITEMINFO BlockAt(const uint8_t* m) {
    sITEMINFO info;
    std::memcpy(&info, m + ITEM_BLOCK_OFFSET, sizeof info);
    return info;
}

// Last step of a delivery, reached only after the server's confirmation. Gold is added to the
// player's money, codes of family 0x07010000 and deliveries of kind 7 go through PutReceivedItem,
// and the rest goes onto the cursor. An item that fails its checksum is given to nobody, and
// PendingDelivery is zeroed on every path.
void ApplyDelivery(const uint8_t* held) {
    std::memcpy(PendingDelivery, held, RECEIVED_ITEM_SIZE);
    sITEMINFO info = BlockAt(PendingDelivery);
    const uint32_t code = info.code;
    if (VerifyItemChecksum(&info)) {
        const int32_t kind = ItemMessageWord(PendingDelivery, DELIVERY_KIND);
        if (code == ITEM_CODE_GOLD) {
            const int32_t amount = ItemMessageWord(PendingDelivery, DELIVERY_GOLD);
            // Mend: a gold item of a negative amount would take gold away through an adding step;
            // it goes back to the ground as it came.
            if (amount >= 0 && CheckGoldLimit(amount)) {
                AddMoney(amount);
                PlayInterfaceSound(SOUND_GOLD, SOUND_VOLUME);
                if (amount >= GOLD_SAVE_AMOUNT) Save();
            } else if (PlayerUnit) {
                // Gold that CheckGoldLimit refuses comes here too, and is thrown at the player's
                // own position.
                QueueItemThrow(&info, PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ);
            }
        } else if (ItemCodeFamily(code) != 0x07010000 && kind != 7) {
            PutItemOnCursor(&info);
            if (ItemMessageWord(PendingDelivery, DELIVERY_VALUE) >= VALUE_SAVE_AMOUNT) Save();
        } else if (PutReceivedItem(&info) == 1) {
            Save();
        }
    }
    std::memset(PendingDelivery, 0, sizeof PendingDelivery);
}

// First half of the handover: the item is kept and a receipt sent, but the player has nothing yet.
// An item ItemAcceptable refuses is neither kept nor acknowledged, so no confirmation can find it
// here.
int OnDelivery(smCONNECTION*, const uint8_t* m, int size) {
    // A delivery that does not hold the whole message is not kept.
    if (size < RECEIVED_ITEM_SIZE) return 1;
    if (!ItemAcceptable(m)) return 1;
    // Kept before the receipt goes out, because the server's confirmation carries only the item's
    // keys and OnDeliveryConfirmed needs the stored message to take the item from.
    StoreReceivedItem(m);
    uint8_t receipt[ITEM_RECEIPT_SIZE];
    BuildItemReceipt(m, receipt);
    LinkSend(lpConnData, receipt, sizeof receipt, 1);
    return 1;
}

int OnDeliveryConfirmed(const uint8_t* m, int size) {
    // The confirmation names the item as the receipt did; the words after its identity are not read.
    if (size < static_cast<int>(offsetof(sITEM_RECEIPT, check))) return 1;
    // Serial, code and checksum together pick the kept delivery; a confirmation that matches none
    // changes nothing.
    uint8_t* held = FindReceivedItem(ItemMessageWord(m, offsetof(sITEM_RECEIPT, serial)),
                                     static_cast<uint32_t>(ItemMessageWord(m, offsetof(sITEM_RECEIPT, code))),
                                     ItemMessageWord(m, offsetof(sITEM_RECEIPT, checksum)));
    // Asked a second time because quests and carried items may have changed between the delivery
    // and its confirmation.
    if (!held || !ItemAcceptable(held)) return 1;
    ApplyDelivery(held);
    // The kept copy is wiped once used, so that a repeated confirmation has no item left to hand
    // out.
    std::memset(held, 0, RECEIVED_ITEM_SIZE);
    return 1;
}

// Two independent parts: helpKind opens at most one box, then the talk number goes to the event
// collection, whether or not a box was opened.
int OnEventTalk(const uint8_t* m, int size) {
    if (size < NPC_EVENT_TALK_READ_SIZE) return 1;
    switch (ItemMessageWord(m, offsetof(sNPC_EVENT_TALK, helpKind))) {
    case NPC_HELP_EVENT_1:
        // The event help page is the first event NPC's.
        OpenEventHelp();
        break;
    case NPC_HELP_EVENT_2:
        HelpBoxWindow::OpenEventHelp2();
        break;
    case NPC_HELP_TOWER:
        HelpBoxWindow::OpenTowerTeleport();
        break;
    // The travel master's and the castle teleporter's talks open their travel boxes the same way.
    case NPC_HELP_TRAVEL_MASTER:
        HelpBoxWindow::OpenTravelMaster();
        break;
    case NPC_HELP_CASTLE_TELEPORT:
        HelpBoxWindow::OpenCastleTeleport();
        break;
    default:
        break;
    }
    const int talk = ItemMessageWord(m, offsetof(sNPC_EVENT_TALK, talk));
    // Talk 7, 17 to 38 and anything outside 0 to 39 are not passed on. Talk 0 is handed over as 1,
    // so 0 and 1 act alike.
    const bool handled = (talk >= 0 && talk <= 6) || (talk >= 8 && talk <= 16) || talk == 39;
    if (handled) OnEventCollection(talk == 0 ? 1 : talk);
    return 1;
}

int OnSubmitAnswer(const uint8_t* m, int size) {
    if (size < ATTRIBUTE_MESSAGE_MIN) return 1;
    sITEMINFO info = BlockAt(m);
    UpdateItemAttributes(&info);
    // Lets SendItemToServer work again: it refuses every further item while this is set.
    ItemSubmitPending = 0;
    Save();
    SendEffectAt(272, 0, 0, 0);
    // The worn copy shows the changed item: a right hand of the classes that hold their weapon in
    // both hands takes it on both sides.
    const int classCode = PlayerInfo ? PlayerInfo->classCode : 0;
    for (int pos = 1; pos <= 2; ++pos) {
        // The table's item indices count from 1 and the page from 0. An index outside 1 to
        // INVENTORY_PAGE_SLOTS names no slot of the page and must be skipped before the
        // subtraction.
        const int index = EquipSlotTable[pos - 1].itemIndex;
        if (index < 1 || index > INVENTORY_PAGE_SLOTS) continue;
        const sITEM& worn = InventoryWindow::page1[index - 1];
        // The code alone would also match another item of the same sort, so both drop keys must
        // agree before the worn model is set again.
        if (!worn.inUse || worn.info.code != info.code || worn.info.dropKey2 != info.dropKey2 ||
            worn.info.dropKey3 != info.dropKey3)
            continue;
        // The upper half of the code: 0x010A0100 gives 0x010A. Only class 9 with 0x010A and class
        // 11 with 0x010B, both at position 1, set two models; other items use their own modelSlot.
        const uint32_t family = info.code >> 16;
        const int code = static_cast<int>(worn.itemCode);
        if (pos == 1 && ((classCode == 9 && family == 0x010A) || (classCode == 11 && family == 0x010B))) {
            SetEquipModel(code, 4, 1);
            SetEquipModel(code, 2, 1);
        } else {
            SetEquipModel(code, worn.modelSlot, 1);
        }
    }
    return 1;
}

int OnShopBuyEcho(const uint8_t* m, int size) {
    sSHOP_BUY echo;
    if (!ReadMessage(m, size, &echo)) return 1;
    // The client part is this client's own: it comes from the item's definition, not the wire.
    sITEM item = {};
    if (!MakeItemSlot(&echo.item.info, &item)) {
        // OnShopBuyReply is not reached on this path, so the pending purchase has to be ended
        // here.
        ShopPurchasePending = 0;
        return 1;
    }
    OnShopBuyReply(&item, echo.count);
    return 1;
}

int OnPackedItems(const uint8_t* m, int size) {
    if (size < PACKED_ITEMS_HEADER) return 1;
    static sITEMINFO Items[PACKED_ITEMS_MAX];
    // The array is static and still holds the previous message's items, so it is cleared before
    // each unpacking.
    std::memset(static_cast<void*>(Items), 0, sizeof Items);
    int produced = 0;
    DecodeRLELimit(m + PACKED_ITEMS_HEADER, size - PACKED_ITEMS_HEADER, Items, sizeof Items, &produced);
    int count = ItemMessageWord(m, 20);
    // Only blocks that were unpacked whole are handed on. If the header names 5 and the data
    // yields three and a half, whole is 3 and count drops to 3; a negative count becomes 0.
    const int whole = produced / static_cast<int>(sizeof(sITEMINFO));
    if (count < 0) count = 0;
    if (count > whole) {
        Logger::Instance()->Log(LOG_GAME, "packed items: %d named, %d unpacked; the rest dropped", count,
                                whole);
        count = whole;
    }
    ReceivePackedItems(Items, count);
    return 1;
}

int OnItemKeys(uint32_t code, const uint8_t* m, int size) {
    if (size < ITEM_NOTE_READ) return 1;
    // MSG_ITEM_CHECK arrives here as well and matches neither branch, so it changes nothing. For
    // MSG_ITEM_PLACE the three keys name the inventory item to delete.
    if (code == MSG_ITEM_PLACE) {
        InventoryWindow::DeleteItem(static_cast<uint32_t>(ItemMessageWord(m, offsetof(sITEM_NOTE, code))),
                                    ItemMessageWord(m, offsetof(sITEM_NOTE, serial)),
                                    ItemMessageWord(m, offsetof(sITEM_NOTE, checksum)));
    } else if (code == MSG_ITEM_REFRESH) {
        RefreshItemArrays();
    }
    return 1;
}

int OnStatBonus(const uint8_t* m, int size) {
    sSTAT_BONUS bonus;
    if (!ReadMessage(m, size, &bonus)) return 1;
    // Stored before the recalculation below, which would otherwise run with the previous bonus
    // still in place.
    ServerStatBonus.value = bonus.value;
    std::memcpy(ServerStatBonus.pair, bonus.pair, sizeof ServerStatBonus.pair);
    InventoryWindow::RecalcCharacterStats(0);
    if (bonus.shown) ServerStatBonus.shown = 1;
    return 1;
}

int OnInfoUpdate(const uint8_t* m, int size) {
    if (size < ATTRIBUTE_MESSAGE_MIN) return 1;
    const sITEMINFO info = BlockAt(m);
    // The wait ends even when the held item is not the one named, so a further item can be
    // submitted.
    ItemSubmitPending = 0;
    // Mend: only the held item the answer names takes its block; another item's block would turn
    // whatever is held now into a different item.
    if (HeldItem.inUse && HeldItem.info.code == info.code) HeldItem.info = info;
    Save();
    return 1;
}

} // namespace

// Called on arrival and again on confirmation, so it must stay harmless to repeat. The tests run
// in order: the hammer token, the second class quest, the single quest codes, then the code's
// family.
int ItemAcceptable(const uint8_t* delivery) {
    if (!delivery) return 0;
    const uint32_t code = static_cast<uint32_t>(ItemMessageWord(delivery, DELIVERY_CODE));
    if (!HammerQuestRuns()) {
        // Happens on every call while quest 38 is not running, whatever item the delivery holds.
        DeleteItemsByCode(QUEST_HAMMER_TOKEN);
        if (code == QUEST_HAMMER_TOKEN) return 0;
    }
    // While kind 2 or 3 runs, its verdict is final and the tests below are not reached. The two
    // kinds swap the wanted and the refused material and differ in blocker and limit.
    if (Runs(QuestChangeJob2, 2)) return MaterialAccepted(code, 0x09020100, 0x09020200, 0x07010400, 8);
    if (Runs(QuestChangeJob2, 3)) return MaterialAccepted(code, 0x09020200, 0x09020100, 0x07010500, 6);
    switch (code) {
    case 0x07010600:
        // At most three: the third is taken with two in hand, a fourth is refused.
        return Runs(QuestChangeJob3, 4) && Carried(code) < 3;
    case 0x07010900:
    case 0x07010A00:
    case 0x07010B00:
        return Runs(LevelQuests[12 - LEVEL_QUEST_FIRST], 12) && !Carried(code);
    case 0x07010D00:
        // All four must hold: quest 16 running, its state at 5, none carried yet, and the quest's
        // target found in the first hit record.
        return Runs(QuestChangeJob4, 16) && QuestChangeJob4.state == 5 && !Carried(code) &&
               IsInFirstHitRecord(QuestChangeJob4.target);
    case QUEST_HAMMER_TOKEN:
        return HammerQuestRuns() && !Carried(code);
    default:
        break;
    }
    // Materials such as 0x09010100 (family 0x0901) are refused when neither kind 2 nor kind 3
    // runs; codes of other families need no quest.
    const uint32_t family = code >> 16;
    return family != 0x0901 && family != 0x0902;
}

int RefreshItemArrays() {
    auto mark = [](sITEM& item) {
        if (item.inUse && (item.info.code >> 24) == 0x04) item.info.count = 1;
    };
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            mark(page[i]);
    if (TradeWindow::isOpen)
        for (sITEM& item : TradeWindow::ownOffer)
            mark(item);
    if (HeldItem.inUse && (HeldItem.info.code >> 24) == 0x04) HeldItem.info.count = 1;
    // SaveGame refuses while the trade window is open, so counts changed during a trade reach the
    // record with a later save.
    Save();
    return 1;
}

namespace {

// The item a mixing or aging answer consumed: deleted by its keys on a success (any result for
// aging, result 1 for mixing); saved once it is gone, or at once after a failure.
int OnConsumedItem(const uint8_t* m, int size, bool anyResult) {
    constexpr int CODE_AT = 296, SERIAL_AT = 484, CHECKSUM_AT = 488;
    // The checksum at 488 is the last word read, so 492 bytes cover all the reads below.
    if (size < CHECKSUM_AT + 4) return 1;
    const int32_t result = ItemMessageWord(m, 12);
    // A result of 2 is a success for aging and a failure for mixing; 0 is a failure for both.
    // After a failure nothing is deleted.
    if (anyResult ? result == 0 : result != 1) {
        Save();
        return 1;
    }
    const auto code = static_cast<uint32_t>(ItemMessageWord(m, CODE_AT));
    const int32_t serial = ItemMessageWord(m, SERIAL_AT), checksum = ItemMessageWord(m, CHECKSUM_AT);
    InventoryWindow::DeleteItem(code, serial, checksum);
    // The keys are looked up again after the deletion, so that no save asked for here records the
    // consumed item as still carried.
    if (!FindItemBySerial(code, serial, checksum)) Save();
    return 1;
}

} // namespace

// Picks the handler by the code at offset 4, which is why fewer than 8 bytes are ignored. Past
// that point the handlers get the size and must test it against what they read.
int RecvItemMessage(smCONNECTION* link, const void* message, int size) {
    if (!message || size < 8) return 1;
    const auto* m = static_cast<const uint8_t*>(message);
    const uint32_t code = static_cast<uint32_t>(ItemMessageWord(m, 4));
    switch (code) {
    case MSG_ITEM_RECEIVED:
        return OnDelivery(link, m, size);
    case MSG_ITEM_RECEIVED_B:
        return OnDeliveryConfirmed(m, size);
    case MSG_SHOP_ITEM_LIST:
        OnShopItemList(static_cast<int>(code), m, size);
        SendCastleTax();
        return 1;
    case MSG_NPC_EVENT_TALK:
        return OnEventTalk(m, size);
    case MSG_INVENTORY_REFRESH:
        RemoveFirstOfCode();
        return 1;
    case MSG_ITEM_SUBMIT:
        return OnSubmitAnswer(m, size);
    case MSG_ITEM_DROP:
        if (size >= ATTRIBUTE_MESSAGE_MIN) {
            const sITEMINFO info = BlockAt(m);
            OnItemDropReply(&info);
            Save();
        }
        return 1;
    case MSG_SHOP_BUY:
        return OnShopBuyEcho(m, size);
    case MSG_SHOP_SELL: {
        sSHOP_SELL_REPLY reply;
        if (ReadMessage(m, size, &reply))
            OnShopSellReply(reply.code, reply.serial, reply.checksum, reply.amount);
        return 1;
    }
    case MSG_PACKED_ITEMS:
        return OnPackedItems(m, size);
    case MSG_ITEM_CHECK:
    case MSG_ITEM_PLACE:
    case MSG_ITEM_REFRESH:
        return OnItemKeys(code, m, size);
    case MSG_STAT_BONUS:
        return OnStatBonus(m, size);
    case MSG_ITEM_INFO_UPDATE:
        return OnInfoUpdate(m, size);
    case MSG_SOCKET_RESULT:
        return RecvSocketResult(m, size);
    case MSG_COMPOUND_RESULT:
        return RecvCompoundResult(m, size);
    case MSG_CRAFT_OPEN:
        // The window sees the answer first, then the same message is read again for the consumed
        // item; false means only result 1 deletes it.
        CraftWindow::OnMixResult(m, size);
        return OnConsumedItem(m, size, false);
    case MSG_ITEM_PROCESS:
        AgingWindow::OnResult(m, size);
        // Same order as for mixing, but true lets any result other than 0 delete the item.
        return OnConsumedItem(m, size, true);
    case MSG_CRAFT_REQUEST:
        // Too short a message skips the result, since copying it would read past the message's
        // end; the save is asked for either way.
        if (size >= ITEM_PROCESS_RECORD_SIZE) {
            sITEM_PROCESS_RECORD result;
            std::memcpy(&result, m, sizeof result);
            OnItemProcessResult(&result);
        }
        Save();
        return 1;
    case MSG_SMELTING_REQUEST:
        // As in the three cases after it, the window gets the answer before the save is asked for,
        // and the save does not depend on the result.
        SmeltingWindow::OnResult(m, size);
        Save();
        return 1;
    case MSG_MANUFACTURE_REQUEST:
        ManufactureWindow::OnResult(m, size);
        Save();
        return 1;
    case MSG_ITEM_RESET_REQUEST:
        ItemResetWindow::OnResult(m, size);
        Save();
        return 1;
    case MSG_MANUFACTURE_RESULT:
        ManufactureWindow::OnResult2(m, size);
        Save();
        return 1;
    case MSG_WAREHOUSE_DATA:
        ReceiveWarehousePart(m, size);
        return 1;
    case MSG_WAREHOUSE_OPEN:
        OnWarehouseOpen(m, size);
        return 1;
    default:
        // A code no window takes changes nothing.
        return 1;
    }
}
