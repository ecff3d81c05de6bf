// Items the server gives or updates, the shop list, crafting and processing results, the
// interface's share of world clicks, the panel's tab toggles and the trainer menu.
#include "interface/item_flow.h"

#include "base/logger.h"
#include "base/settings.h"
#include "base/process_globals.h"
#include "base/shell_state.h"
#include "base/string_utils.h"
#include "clan/castle/siege_window.h"
#include "clan/clan_module.h"
#include "gamedata/job_table.h"
#include "gamedata/unit_info.h"
#include "interface/char_status.h"
#include "interface/guide_pet.h"
#include "interface/help_box.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/main_bar.h"
#include "interface/message_box.h"
#include "interface/quest_progress.h"
#include "interface/quest_services.h"
#include "interface/quest_window.h"
#include "items/item_icons.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "items/trade_family.h"
#include "messages/game_save.h"
#include "messages/item_requests.h"
#include "net/quest_requests.h"
#include "screens/start_screen_glue.h"
#include "skills/skill_services.h"
#include "widgets/game_core.h"
#include "widgets/input_objects.h"
#include "widgets/message_box.h"
#include "widgets/window.h"
#include "world/quest_allowances.h"
#include "world/run_length.h"
#include "world/warp_links.h"

#include <cstdio>
#include <cstring>

sTRADE_REQUEST TradeRequest = {};
int32_t TrainerOfferFlags[4] = {};
uint8_t WindowClickTaken = 0;
uint32_t TrainerTalkAllowedAt = 0;
int32_t PackedItemsPrice = 0;

namespace {

constexpr uint32_t HELP_COLOUR = 0x7D000F80;

int Tier() {
    return PlayerInfo ? PlayerInfo->classTier : 0;
}

bool Runs(const QuestStateRecord& r, int id) {
    return r.id == id;
}

bool InRange(uint32_t c, uint32_t first, uint32_t last) {
    return c >= first && c <= last;
}

// Why a delivered item is refused, or null when it may be placed.
const char* DeliveryRefusal(uint32_t c) {
    const bool quest1 = Runs(QuestChangeJob1, 1);
    const bool quest23 = Runs(QuestChangeJob2, 2) || Runs(QuestChangeJob2, 3);
    const bool quest4 = Runs(QuestChangeJob3, 4);
    const bool quest12 = Runs(LevelQuests[12 - LEVEL_QUEST_FIRST], 12);
    bool examined = false;
    if (Tier() > 0 || quest1) {
        if (quest1) {
            examined = true;
            if (InventoryWindow::CountItems(c, 0)) return "already carried during the first class quest";
            if (c == 0x07010400 || c == 0x07010500 || c == 0x07010600 || c == 0x07011000)
                return "not an item of the first class quest";
        }
        if (quest23) {
            examined = true;
            if (InRange(c, 0x07010100, 0x07010300)) return "an item of the first class quest";
        }
    } else {
        examined = true;
        if (quest23 && InRange(c, 0x07010100, 0x07010300)) return "an item of the first class quest";
        if (!quest23 && InRange(c, 0x07010100, 0x07010500)) return "no class quest runs";
    }
    if (c == 0x07010600 && examined && (quest23 || (!quest1 && !quest23))) return "no third class quest runs";
    if ((Tier() > 0 || quest4) && InRange(c, 0x07010100, 0x07010500)) return "a quest item of a lower class";
    if (c == 0x07010900 || c == 0x07010A00 || c == 0x07010B00) {
        if (!quest12) return "the second level-80 quest does not run";
        if (InventoryWindow::CountItems(c, 0)) return "already carried for the second level-80 quest";
    }
    if (c == 0x07010600 && (QuestChangeJob3.state >= 3 || Tier() >= 2))
        return "the third class quest is past it";
    return nullptr;
}

// The row's icon, or message 16 naming the picture that is missing.
void LoadSlotIcon(int row) {
    if (LoadItemIcon(row)) return;
    const sITEM& def = ItemDefTable[row];
    Logger::Instance()->Log(LOG_GAME, "item picture missing: %.63s\\it%.15s.bmp", def.imageFolder,
                            def.shortCode);
    MessageBoxWindow::ShowMessage(16);
}

// The item goes to the ground from the mouse, so that a refused throw leaves it in hand.
// Mend: with an item already in the hand, putting the new one there to throw it wrote over the held
// item, which was lost; the hand keeps what it holds and the new item is thrown from where it is.
void ThrowToGround(const sITEM& item) {
    if (HeldItem.inUse) {
        sITEM loose = item;
        loose.inUse = 1;
        if (ThrowMouseItem(&loose) != ITEM_THROW_QUEUED)
            Logger::Instance()->Log(
                LOG_GAME, "item %08X dropped: no room in the bag or the hand, and no throw", item.info.code);
        return;
    }
    HeldItem = item;
    HeldItem.inUse = 1;
    ThrowMouseItem(&HeldItem);
}

bool SameKeys(const sITEMINFO& info, uint32_t code, int32_t serial, int32_t checksum) {
    return info.code == code && info.serial == serial && info.checksum == checksum;
}

// A carried item leaves the bag: its record is emptied.
void RemoveCarried(sITEM& item) {
    std::memset(&item, 0, sizeof item);
}

// Into the bag, or to the ground when it does not fit.
void PlaceOrThrow(sITEM& item) {
    if (!InventoryWindow::AddItem(&item, 0)) ThrowToGround(item);
}

} // namespace

int MakeItemSlot(const sITEMINFO* item, sITEM* out) {
    if (!item || !out) return 0;
    const int row = FindItemTableIndex(item->code);
    if (row < 0) return 0;
    *out = ItemDefTable[row];
    out->info = *item;
    LoadSlotIcon(row);
    // A loose puzzle piece is drawn with the pictures of the whole first puzzle.
    const uint32_t family = item->code & 0xFFFF0000;
    if ((family == 0x08060000 || family == 0x08070000) && item->count <= 1) {
        for (int r = 0; r < ITEM_DEF_COUNT; ++r)
            if (ItemDefTable[r].itemCode && (ItemDefTable[r].itemCode & 0xFFFF0000) == 0x08060000)
                LoadSlotIcon(r);
        // Until it is revealed it takes the pouch's room too: the bag and the rebuild after a
        // restart must agree on its size, or a granted piece would overlap its neighbours later.
        const int pouch = FindItemTableIndex(0x08060000);
        if (pouch >= 0) {
            out->pixelWidth = ItemDefTable[pouch].pixelWidth;
            out->pixelHeight = ItemDefTable[pouch].pixelHeight;
        }
    }
    out->inUse = 1;
    return 1;
}

int MarkRestrictedItem(sITEMINFO* item) {
    if (!item) return 1;
    for (uint32_t code : RestrictedItemCodes)
        if (item->code == code) item->specialKind = 8;
    InventoryWindow::ShowQuestItems(2);
    return 1;
}

int PutReceivedItem(sITEMINFO* item) {
    if (!item) return 1;
    MarkRestrictedItem(item);
    const uint32_t c = item->code;
    if (const char* why = DeliveryRefusal(c)) {
        Logger::Instance()->Log(LOG_GAME, "delivered item %08X dropped: %s", c, why);
        return 0;
    }
    if (c != 0x07013200) {
        if ((c & 0xFFFF0000) == 0x07010000) item->specialKind = 3;
        if ((c & 0xFFFF0000) == 0x08010000) item->specialKind = 4;
    }
    sITEM slot = {};
    if (!MakeItemSlot(item, &slot)) return 1;
    if (slot.info.count < 1) slot.info.count = 1;
    if (InventoryWindow::AddItem(&slot, 1)) return 1;
    InventoryWindow::SwapPage(InventoryWindow::shownPage ? 1 : 2);
    if (InventoryWindow::AddItem(&slot, 1)) return 1;
    Logger::Instance()->Log(LOG_GAME, "delivered item %08X dropped: both bag pages are full", c);
    return 0;
}

int PutItemOnCursor(sITEMINFO* item) {
    if (!item) return 0;
    MarkRestrictedItem(item);
    sITEM slot = {};
    if (!MakeItemSlot(item, &slot)) return 1;
    if (slot.info.count < 1) slot.info.count = 1;
    int result = 1;
    if (!HeldItem.inUse && GuideMapState <= 0 && InventoryWindow::isOpen && PlayerInfo) {
        const int weight = PlayerInfo->weight + (slot.slotMask == 8192 ? slot.info.count : slot.info.weight);
        if (weight > PlayerInfo->weightLimit) {
            MessageBoxWindow::ShowMessage(1);
            ThrowToGround(slot);
            result = 0;
        } else {
            InventoryWindow::CheckItemRequirements(&slot);
            HeldItem = slot;
            HeldItem.inUse = 1;
        }
    } else {
        if (InventoryWindow::AddItem(&slot, 0)) {
            InventoryWindow::RecalcCharacterStats(0);
            InventoryWindow::RecalcWeight();
        } else {
            ThrowToGround(slot);
        }
    }
    // The held item is drawn in the pointer's place.
    MouseCursorKind = HeldItem.inUse ? 0 : 1;
    SaveGame();
    return result;
}

int UpdateItemAttributes(sITEMINFO* item) {
    if (!item) return 1;
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            sITEM& carried = page[i];
            // The item is found by its code and its two keys at 212 and 216: the new block may carry
            // a new serial and checksum.
            if (!carried.inUse || carried.info.code != item->code ||
                carried.info.dropKey2 != item->dropKey2 || carried.info.dropKey3 != item->dropKey3)
                continue;
            carried.info = *item;
            InventoryWindow::CheckItemRequirements(&carried);
            InventoryWindow::RecalcCharacterStats(0);
            return 1;
        }
    }
    return 1;
}

int OnShopItemList(int code, const void* message, int length) {
    sSHOP_LIST_HEAD head;
    if (code != static_cast<int>(MSG_SHOP_ITEM_LIST) || !ReadMessage(message, length, &head)) return 1;
    const auto* bytes = static_cast<const uint8_t*>(message);
    const int32_t kind = head.kind;
    int32_t count = head.count;
    // Mend: the kind chooses the list written and the shop's tab; a kind no shop has is dropped
    // rather than used unchecked.
    if (kind < SHOP_TAB_ATTACK || kind > SHOP_TAB_SINGLE) {
        Logger::Instance()->Log(LOG_GAME, "shop list of unknown kind %d dropped", kind);
        return 1;
    }
    // Mend: the count was taken as the server sent it, and a count past the half's 30 items wrote
    // past the list; it is cut there (and at the message's blocks).
    if (count > SHOP_HALF_ITEMS) {
        Logger::Instance()->Log(LOG_GAME, "shop list of %d items cut to %d", count, SHOP_HALF_ITEMS);
        count = SHOP_HALF_ITEMS;
    }
    if (count < 0) count = 0;
    static sITEMINFO Blocks[SHOP_HALF_ITEMS];
    int unpacked = 0;
    int at = SHOP_LIST_HEAD_SIZE;
    while (unpacked < count && at < length) {
        sITEMINFO& block = Blocks[unpacked];
        block = {};
        int produced = 0;
        const int used = DecodeRLELimit(bytes + at, length - at, &block, sizeof block, &produced);
        if (used <= 0) break;
        at += used;
        ++unpacked;
    }
    OpenShopFromList(Blocks, unpacked, kind);
    return 1;
}

int OnMixResult(sITEMINFO* items, int count) {
    if (CraftRequest.price > 0) SpendMoney(CraftRequest.price, 1);
    for (int i = 0; items && i < count; ++i) {
        sITEM slot = {};
        if (!MakeItemSlot(&items[i], &slot)) continue;
        PlaceOrThrow(slot);
        MessageBoxWindow::ShowMessage(44);
    }
    std::memset(CraftWindow::items, 0, sizeof CraftWindow::items);
    std::memset(&CraftRequest, 0, sizeof CraftRequest);
    CraftWindow::isOpen = 0;
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
    InterfaceInputLock = 0;
    return 1;
}

int OnItemProcessResult(const sITEM_PROCESS_RECORD* result) {
    if (!result) return 1;
    const sITEMINFO& processed = result->item.info;
    const bool success = result->result > 0;
    // The failed item goes with its equipment mark, model and two-handed copy.
    if (!success) InventoryWindow::DeleteItem(processed.code, processed.serial, processed.checksum);
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            sITEM& carried = page[i];
            if (!carried.inUse) continue;
            // The left hand's copy of a two-handed weapon goes with the weapon, not as a material.
            if (carried.slotMask == 6 && carried.equipPos == 2) continue;
            for (int m = 0; m < ITEM_PROCESS_MATERIALS; ++m) {
                if (!result->codes[m] ||
                    !SameKeys(carried.info, result->codes[m], result->serials[m], result->checksums[m]))
                    continue;
                RemoveCarried(carried);
                break;
            }
        }
    }
    if (success) {
        if (result->price > 0) SpendMoney(result->price, 0);
        sITEM made = {};
        if (MakeItemSlot(&processed, &made)) {
            if (made.info.specialKind == 7 && PlayerInfo) QuestChangeJob3.timerUsed = PlayerInfo->level;
            MarkRestrictedItem(&made.info);
            if (!InventoryWindow::AddItem(&made, result->placement + 1))
                Logger::Instance()->Log(LOG_GAME, "processed item %08X found no place", made.info.code);
        }
    }
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
    InterfaceInputLock = 0;
    return 1;
}

int RequestCraft() {
    SendCraftRequest(&CraftRequest);
    return 1;
}

int SetTradeRequest(int partnerId, const char* name) {
    if (TradeWindow::isOpen) return 0;
    TradeRequest.pending = 1;
    TradeRequest.partnerId = partnerId;
    std::snprintf(TradeRequest.name, sizeof TradeRequest.name, "%s", name ? name : "");
    return 1;
}

int SaveAfterPotionDrop(int code, int count) {
    const uint32_t kind = static_cast<uint32_t>(code) >> 16;
    if ((kind == 0x0401 && count >= 4) || ((kind == 0x0402 || kind == 0x0403) && count >= 10)) SaveGame();
    return 1;
}

namespace {

// The class-change quest icon of the learning panel; -1 when it did not apply.
int StartClassQuestFromIcon(int x, int y) {
    if (!bSkillTrainMode || x < 241 || x > 283 || y < 381 || y > 423) return -1;
    static const int Quests[5] = {1, 2, 4, 16, 48};
    for (int i = 0; i < 5; ++i) {
        if (!ClassQuestAvailable[i] || !IsQuestSlotFree(Quests[i])) continue;
        if (i < 4 && !IsLevel40GroupFree()) return 0;
        const char* file = nullptr;
        if (i == 0) {
            file = "image\\Dovarada\\Quest\\ChangeJob1.sin";
        } else if (i == 1) {
            int sum = 0;
            for (const char* p = PlayerInfo ? PlayerInfo->szName : ""; *p; ++p)
                sum += static_cast<uint8_t>(*p);
            file = (sum & 2) ? "image\\Dovarada\\Quest\\ChangeJob2M_D0.sin"
                             : "image\\Dovarada\\Quest\\ChangeJob2M_M0.sin";
        } else if (i == 2) {
            file = "image\\Dovarada\\Quest\\ChangeJob3_0.sin";
        } else if (i == 3) {
            file = "image\\Dovarada\\Quest\\ChangeJob4_1Start.sin";
        } else {
            if (Tier() != 3) continue;
            const sJOB_DATA* next =
                PlayerInfo ? GetJobData(PlayerInfo->classCode, PlayerInfo->classTier + 1) : nullptr;
            MessageBoxWindow::OpenConfirmBox(65, next && next->displayName ? next->displayName : "");
            MainBarState.trainerShown = 0;
            return -1;
        }
        OpenQuestText(2, file);
        ClassQuestAvailable[i] = 0;
        bSkillTrainMode = 0;
        return 1;
    }
    return -1;
}

bool WindowTakesClick(int x, int y) {
    if (HelpBoxWindow::IsOpen() || MainBarState.trainerShown || MessageBoxWindow::boxOpen || HeldItem.inUse)
        return true;
    if (WarehouseWindow::isOpen || TradeWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen ||
        PersonalShopSelling || PersonalShopViewWindow::isOpen || SmeltingWindow::isOpen ||
        ManufactureWindow::isOpen || ItemResetWindow::isOpen || SocketWindow::isOpen ||
        CompoundWindow::isOpen)
        return true;
    if ((CharStatusWindow::isOpen || InventoryWindow::isOpen || SkillWindow::bOpen) && y > 425) return true;
    if (ShopWindow::isOpen && x >= 1 && x <= 383 && y >= 41 && y <= 329) return true;
    if (y > 540 && x > 270) return true;
    if (CharStatusWindow::inputFocus || CharStatusWindow::pressed) return true;
    if (lpGameCore && ((lpGameCore->messageBox && lpGameCore->messageBox->current &&
                        lpGameCore->messageBox->current->visible) ||
                       (lpGameCore->mouse && lpGameCore->mouse->capturedByUI)))
        return true;
    if (WarpGateWindowOpen) return true;
    if (PartyWindow::slideState == PARTY_SLIDE_SHOWN && x >= 600 && x <= 800 && y >= 158 && y <= 404)
        return true;
    // The party invite's buttons, the clan boxes and the chat's sub-windows, at the mouse.
    if (IsMouseOnSideWindows()) return true;
    if (guideShown) return true;
    if (PersonalShopWindow::isOpen) return true;
    // The guide pet's close button under the pointer or pressed.
    if (GuidePetState.closeButton) return true;
    // The castle board and the siege movie window take every press while they are shown.
    if (SiegeWindow::menu.menuOpen || SiegeWindow::movie.movieOpen) return true;
    // While the settings window is open every press is the interface's, wherever it falls.
    if (SettingsWindow::IsOpen) return true;
    // Mend: windows the list above leaves out take their presses as well, or a press on one of
    // their buttons would also walk the player (the system menu's entries, the chat box's tabs and
    // buttons, the trade request box's accept and decline: an accept that walked the player away
    // from the one who asked was refused for the distance).
    if (MainBarHoldsPoint(x, y) || ChatFrameButtonAt(x, y) || TradeRequestButtonAt(x, y)) return true;
    // Mend: the special boxes were left out too: the Yes or No of the welcome gift offered as a
    // new character enters (and the star box's buttons) also walked him off toward the pointer.
    if (SpecialBoxHoldsPoint(x, y)) return true;
    return false;
}

} // namespace

int CheckInterfaceClick(int x, int y) {
    const int quest = StartClassQuestFromIcon(x, y);
    if (quest >= 0) return quest;
    if (WindowTakesClick(x, y)) return 1;
    return WindowClickTaken ? 1 : 0;
}

namespace {

// The panel's tab is the last one asked for: a shown panel on the other tab switches tabs, else
// the panel slides in on this tab or out.
int ToggleTab(int tab, bool closeFirst) {
    if (closeFirst) ClearPartyWindow();
    if (PartyWindow::slideState == PARTY_SLIDE_IN || PartyWindow::slideState == PARTY_SLIDE_OUT) return 1;
    if (!closeFirst) ClearPartyWindow();
    const int other = tab == 0 ? 1 : 0;
    if (PartyWindow::slideState == PARTY_SLIDE_SHOWN && PartyWindow::tab == other) {
        SelectPartyWindowTab(tab);
        return 1;
    }
    PartyWindow::tab = tab;
    if (PartyWindow::slideState == PARTY_SLIDE_HIDDEN)
        PartyWindow::slideState = PARTY_SLIDE_IN;
    else if (PartyWindow::slideState == PARTY_SLIDE_SHOWN)
        PartyWindow::slideState = PARTY_SLIDE_OUT;
    return 1;
}
} // namespace

int TogglePartyTab() {
    return ToggleTab(1, false);
}
int ToggleQuestTab() {
    return ToggleTab(0, true);
}

int OpenTrainerMenu(int offer) {
    if (HelpBoxWindow::IsOpen()) return 0;
    if (offer == 0) {
        bSkillTrainMode = 1;
    } else if (QuestChangeJob1.id == 1 && QuestChangeJob1.state == 1 && Tier() == 0 &&
               InventoryWindow::CountItems(0x07010100, 0) && InventoryWindow::CountItems(0x07010200, 0) &&
               InventoryWindow::CountItems(0x07010300, 0)) {
        OpenQuestText(2, "image\\Dovarada\\Quest\\ChangeJob2.sin");
    } else if (Tier() == 0 && (IsQuestDone(2) || IsQuestDone(3))) {
        // Shown at every talk until the promotion is taken: its button is the way to the
        // promotion's question, which a player may have answered no.
        OpenQuestText(2, "image\\Dovarada\\Quest\\ChangeJob2M_Success.sin");
        QuestChangeJob2 = {};
    } else if (QuestChangeJob4.id == 16) {
        TalkChangeJob4Npc();
    } else if (!TalkChangeJob3Npc()) {
        bSkillTrainMode = 1;
    }
    // The training message opens the skill panel with the raise mode; the window manager only
    // closes what conflicts with it.
    if (bSkillTrainMode == 1) SkillWindow::bOpen = 1;
    InterfaceMainBar::OpenWindow(3, 0, 0);
    if (QuestChangeJob1.id) ClassQuestAvailable[0] = 0;
    if (QuestChangeJob2.id) ClassQuestAvailable[1] = 0;
    if (QuestChangeJob3.id) ClassQuestAvailable[2] = 0;
    if (QuestChangeJob4.id) ClassQuestAvailable[3] = 0;
    if (QuestChangeJob5.id) ClassQuestAvailable[4] = 0;
    if (Tier() == 0 && (IsQuestDone(2) || IsQuestDone(3))) ClassQuestAvailable[1] = 0;
    const bool allLearned = AllTierSkillsLearned(Tier());
    for (int32_t& flag : TrainerOfferFlags)
        flag = 0;
    if (offer == 1 && Tier() == 0 && allLearned) TrainerOfferFlags[0] = 1;
    if (((offer == 2 || offer == 3) && Tier() == 3 && allLearned) || (offer == 4 && Tier() == 3))
        TrainerOfferFlags[3] = 1;
    return 1;
}

int CloseTrainerMenu() {
    bSkillTrainMode = 0;
    SkillWindow::bOpen = 0;
    TrainerTalkAllowedAt = GameClock + 5000;
    return 1;
}

int OpenEventHelp() {
    HelpBoxState.dialogId = 101;
    return HelpBoxWindow::OpenBox(3, 50, 45, 9, 10, HELP_COLOUR, "image\\Dovarada\\Event\\SmashTV.sin");
}

int RemoveEventItems() {
    int removed = 0;
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            if (!page[i].inUse || (page[i].info.code & 0xFFFF0000) != 0x08020000) continue;
            // Each one goes to the server as an item used, so that its copy lets go of it too.
            SendItemUsed(&page[i].info);
            page[i] = {};
            ++removed;
        }
    }
    InventoryWindow::RecalcWeight();
    return removed;
}

int ReceivePackedItems(sITEMINFO* items, int count) {
    if (PackedItemsPrice > 0) SpendMoney(PackedItemsPrice, 0);
    PackedItemsPrice = 0;
    for (int i = 0; items && i < count; ++i) {
        sITEM slot = {};
        if (!MakeItemSlot(&items[i], &slot)) continue;
        PlaceOrThrow(slot);
    }
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
    return 1;
}
