// What the amount and confirm boxes do when the player confirms them, the star box and its gift
// vouchers, the reward offer's acceptance and the boxes' requests to the server.
#include "interface/message_box.h"

#include "base/input_state.h"
#include "base/shell_state.h"

#include "base/string_utils.h"
#include "clan/castle/notice_board.h"
#include "clan/castle/siege_window.h"
#include "clan/clan_windows.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "interface/premium_state.h"
#include "interface/quest_box_links.h"
#include "interface/quest_list.h"
#include "interface/quest_progress.h"
#include "interface/quest_services.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/personal_shop.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "items/shop_window.h"
#include "messages/box_requests.h"
#include "messages/chat_input.h"
#include "net/connection_table.h"
#include "protocol/warehouse_notes.h"
#include "messages/item_throw.h"
#include "messages/net_services.h"
#include "messages/trade_requests.h"
#include "skills/skill_box_links.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "gamedata/item_info.h"
#include "gamedata/unit_info.h"
#include "units/unit_services.h"
#include "win32.h"
#include "world/warp_links.h"
#include "world/world_services.h"

#include <cstdio>
#include <cstring>

sBOX_REQUEST LastBoxRequest;

namespace {

// Gold moved through the warehouse's amount boxes, kept as the last box request as the others are.
void SendWareHouseGold(int amount, int deposit) {
    const sWAREHOUSE_GOLD m = MakeWareHouseGold(amount, GetPlayerFieldNumber(), deposit);
    static_assert(sizeof m == sizeof LastBoxRequest);
    std::memcpy(&LastBoxRequest, &m, sizeof m);
    if (lpConnData) lpConnData->Send(&LastBoxRequest, LastBoxRequest.size, 1);
}
// The event fee, kept as the last box request as the others are.
void SendEventFee(int fee) {
    const sEVENT_FEE m = MakeEventFee(fee);
    static_assert(sizeof m == sizeof LastBoxRequest);
    std::memcpy(&LastBoxRequest, &m, sizeof m);
    if (lpConnData) lpConnData->Send(&LastBoxRequest, LastBoxRequest.size, 1);
}
constexpr int BOX_SOUND = 18;
constexpr int REWARD_SOUND = 25;
constexpr int SOUND_VOLUME = 400;

int PlayerGold() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

void BoxSound() {
    PlayInterfaceSound(BOX_SOUND, SOUND_VOLUME);
}

// The windows during which nothing may be thrown.
bool ThrowRefused() {
    return ItemResetWindow::isOpen || CraftWindow::isOpen || AgingWindow::isOpen || SmeltingWindow::isOpen ||
           ManufactureWindow::isOpen || SocketWindow::isOpen || CompoundWindow::isOpen ||
           WarehouseWindow::isOpen || TradeWindow::isOpen;
}

// Part of the held stack leaves as a copy and the rest stays in hand; the whole stack leaves
// itself. Nothing is taken from the stack when the throw is refused. A stack released from the
// belt went back there while the box asked: the potions leave the belt stack.
bool ThrowHeldAmount(int amount) {
    if (!HeldItem.inUse && RememberedBeltStack()) return ThrowFromBeltStack(amount) != 0;
    if (amount < HeldItem.info.count) {
        sITEM part = HeldItem;
        part.info.count = amount;
        if (ThrowMouseItem(&part) != ITEM_THROW_QUEUED) return false;
        HeldItem.info.count -= amount;
        return true;
    }
    return ThrowMouseItem(&HeldItem) == ITEM_THROW_QUEUED;
}

// Potions thrown in numbers are saved at once.
bool ThrowNeedsSave(uint32_t code, int count) {
    const uint32_t kind = code >> 16;
    if (kind == 0x0401) return count >= 4;
    if (kind == 0x0402 || kind == 0x0403) return count >= 10;
    return false;
}

void StartQuest(int code, int state, int count) {
    if (QuestStateRecord* record = QuestRecordOf(code)) {
        record->id = code;
        record->state = state;
        if (count) record->killsNeeded = static_cast<int16_t>(count);
    }
    SaveGame();
    RefreshQuestWindow();
}

// A class promotion: 0 when the promotion's reward found no room.
int Promote(int kind) {
    if (!PlayerInfo) return 0;
    if (FinishPromotionQuest(kind)) {
        MessageBoxWindow::ShowMessage(0);
        return 0;
    }
    ++PlayerInfo->classTier;
    InterfaceMainBar::OpenWindow(3, 0, 0);
    MessageBoxState.skillResetOffer = 1;
    SaveGame();
    ResetCharBodyModel();
    return 1;
}

void WarpByClass() {
    const int c = PlayerInfo ? PlayerInfo->classCode : 0;
    WarpToField(c < 5 || c == 9 || c == 11 ? 3 : 21);
}

// Pays an NPC's fee with the castle tax and tells the server; 0 when the gold does not cover it.
int PayNpcFee(int fee, int kind) {
    if (!SpendMoney(fee, 1)) {
        MessageBoxWindow::ShowMessage(3);
        return 0;
    }
    SendServicePayment(ShopWindow::PriceWithTax(fee), kind);
    return 1;
}

void RunAmountAction(int kind, int amount) {
    switch (kind) {
    case 0:
    case 14:
        if (kind == 0 && PersonalShopWindow::isOpen) break;
        if (ShopBoxTarget && !ShopPurchasePending) BuyShopItem(ShopBoxTarget, amount);
        if (kind == 0) ShopBoxTarget = nullptr;
        InventoryWindow::RecalcWeight();
        break;
    case 1:
        SellPotionStack(ShopBoxTarget, amount);
        ShopBoxTarget = nullptr;
        break;
    case 2: {
        if (ThrowRefused() || !HeldItemView().inUse) {
            ForgetBeltStack();
            break;
        }
        const uint32_t code = HeldItemView().code;
        const sITEM* belt = HeldItem.inUse ? nullptr : RememberedBeltStack();
        const int sound = belt ? belt->soundKind : HeldItem.soundKind;
        if (ThrowHeldAmount(amount)) {
            PlayInterfaceSound(sound, SOUND_VOLUME);
            if (ThrowNeedsSave(code, amount)) SaveGame();
        }
        ForgetBeltStack();
        ReleaseHeldItem();
        InventoryWindow::RecalcWeight();
        break;
    }
    case 3:
        if (ThrowRefused()) break;
        if (amount > PlayerGold()) amount = PlayerGold();
        if (amount > 0 && DropGold(amount)) {
            const int row = FindItemTableIndex(GOLD_ITEM_CODE);
            if (row >= 0) PlayInterfaceSound(ItemDefTable[row].soundKind, SOUND_VOLUME);
            SpendMoney(amount, 0);
        }
        break;
    case 5:
        if (amount > PlayerGold()) amount = PlayerGold();
        if (!SpendMoney(amount, 0)) break;
        TradeWindow::ownGold = amount;
        TradeWindow::ownChecked = 0;
        BoxSound();
        SendTradeItems(TradeWindow::partnerId);
        break;
    case 6:
        amount = ClampAmount(6, amount, 0);
        if (amount < 1 || !SpendMoney(amount, 0)) break;
        ChangeWarehouseGold(amount);
        BoxSound();
        SendWareHouseGold(amount, 1);
        break;
    case 7:
        if (!WarehouseWindow::isOpen) break;
        amount = ClampAmount(7, amount, 0);
        if (amount < 1) break;
        AddMoney(amount);
        ChangeWarehouseGold(-static_cast<int64_t>(amount));
        BoxSound();
        SendWareHouseGold(amount, 0);
        break;
    case 8: {
        // Mend: the stars are paid from the carried gold, so a count past what it covers would leave
        // the gold below zero; only as many stars as the gold pays for are bought.
        const int64_t affordable = PlayerGold() / STAR_PRICE;
        const int64_t stars = amount < affordable ? amount : affordable;
        if (stars < 1) {
            MessageBoxWindow::ShowMessage(3);
            break;
        }
        const int cost = static_cast<int>(stars * STAR_PRICE);
        SendTradeConfirm(cost, 1);
        SpendMoney(cost, 0);
        BoxSound();
        MessageBoxWindow::OpenStarBox();
        break;
    }
    case 9:
        MessageBoxState.donationPending = 1;
        MessageBoxState.donationAmount = amount;
        std::snprintf(MessageBoxState.donationText, sizeof MessageBoxState.donationText, "%d", amount);
        break;
    case 10:
        if (CheckGoldLimit(amount)) RegisterPersonalShopItem(amount);
        break;
    case 11: {
        if (!PersonalShopViewWindow::isOpen) break;
        const int64_t price = static_cast<int64_t>(amount) * ViewedShopEntry.unitPrice;
        if (price > PlayerGold()) {
            MessageBoxWindow::ShowMessage(3);
            break;
        }
        ViewedShopEntry.count = amount;
        ViewedShopEntry.price = static_cast<int32_t>(price);
        SendViewedShopPurchase();
        break;
    }
    case 12:
        ClanNoticeBoard::ConfirmWithdraw(amount);
        break;
    case 15:
        SiegeWindow::WithdrawTreasury(amount);
        break;
    case 16:
        SiegeWindow::BuySoldiers(amount);
        break;
    default:
        break;
    }
}

void StartQuestWithCommand(int code, int count, uint32_t item, int command) {
    StartQuest(code, 1, count);
    if (command && !InventoryWindow::CountItems(item, 0)) SendGameCommand(command, 1, 0, 0);
}

void RunConfirmAction(int kind) {
    switch (kind) {
    case 0:
        LearnSelectedSkill();
        break;
    case 1:
        Promote(1);
        break;
    case 2:
        StartQuest(1, 1, 0);
        break;
    case 3:
        SkillWindow::ResetSkills(0);
        break;
    case 4: {
        const int fee = PlayerInfo ? PlayerInfo->level * 300 : 0;
        if (PlayerGold() >= fee && SpendMoney(fee, 0)) {
            SendEventFee(fee);
            BoxSound();
        } else {
            MessageBoxWindow::CloseAmountBoxes();
            MessageBoxWindow::ShowMessage(3);
        }
        break;
    }
    case 5:
        ResetStatPoints(0);
        InventoryWindow::RecalcCharacterStats(0);
        if (PlayerInfo && PlayerInfo->life > PlayerInfo->lifeMax) SetPlayerLife(PlayerInfo->lifeMax);
        break;
    case 6:
    case 46:
    case 47:
    case 67:
    case 71:
        AcceptQuestStep(kind);
        break;
    case 8:
        SignUnionCore();
        PlayInterfaceSound(REWARD_SOUND, SOUND_VOLUME);
        break;
    case 9:
        RunEventExchange(kind);
        InterfaceInputLock = 1;
        InterfaceLockCounter = 0;
        break;
    case 10: {
        // Mend: the fee is taken before the travel and the server told only of a fee paid: a fee the
        // gold no longer covers (spent since the gate window priced it) cancels the gate instead of
        // travelling for nothing.
        const int fee = WarpGateWindow::ChosenFee();
        if (fee > 0 && !PayNpcFee(fee, 2)) {
            UseWarpGate(-1);
            break;
        }
        UseWarpGate(WarpGateWindow::ChosenField());
        SendMoneyState();
        break;
    }
    case 11: {
        char typed[AMOUNT_TEXT_SIZE] = {};
        if (ChatEdit) GetWindowTextA(ChatEdit, typed, sizeof typed);
        AcceptRewardOffer(typed);
        MessageBoxState.chatLent = 0;
        if (ChatEdit) SetWindowTextA(ChatEdit, "");
        break;
    }
    case 12:
        SendTradeConfirm(MessageBoxState.voucherTotal, 0);
        MessageBoxWindow::RemoveGiftVouchers();
        MessageBoxWindow::OpenStarBox();
        break;
    case 13:
        SellItemAwaitingAnswer();
        break;
    case 14:
        StartQuest(4, 1, 0);
        break;
    case 15: {
        sMESSAGE_BOX_STATE& s = MessageBoxState;
        if (s.donationAmount > 0 && SpendMoney(s.donationAmount, 0)) {
            SendMoneyBoxAmount(s.donationAmount);
            BoxSound();
        }
        s.donationAmount = 0;
        s.donationText[0] = 0;
        break;
    }
    case 17:
    case 20:
    case 21:
    case 34:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62:
    case 72:
    case 74:
    case 75:
        RunEventExchange(kind);
        break;
    case 18:
        SendViewedShopPurchase();
        break;
    case 19:
        CancelPersonalShopItem();
        break;
    case 22:
        StartQuest(5, 1, 20);
        break;
    case 23:
        StartQuest(6, 1, 20);
        break;
    case 24:
        StartQuest(7, 1, 20);
        break;
    case 25:
        StartQuest(8, 1, 10);
        break;
    case 26:
        StartQuest(9, 1, 5);
        break;
    case 27:
        StartQuest(10, 2, 10);
        if (!InventoryWindow::CountItems(0x07010800, 0)) SendGameCommand(10, 0, 0, 0);
        break;
    case 28:
        StartQuest(11, 1, 10);
        break;
    case 29: {
        static const int COSTS[4] = {100, 100, 500, 1000};
        static const int FIELDS[4] = {0, 18, 7, 12};
        const int d = HelpBoxState.travelChoice;
        if (d < 1 || d > 4) break;
        // Mend: as at the warp gate, a fee the gold no longer covers (spent since the help box
        // priced it) shows the shortage instead of travelling for nothing.
        if (PayNpcFee(COSTS[d - 1], 2)) {
            WarpToField(FIELDS[d - 1]);
            BoxSound();
        }
        break;
    }
    case 30:
        StartQuest(12, 1, 0);
        break;
    case 31:
        StartQuest(13, 1, 0);
        break;
    case 32:
        StartQuest(16, 1, 0);
        SetupQuestDialog(16);
        break;
    case 33:
        if (Promote(33)) WarpByClass();
        break;
    case 35:
        // Mend: the fee is taken before the warp: one the gold no longer covers (spent since the
        // help box priced it) shows the shortage instead of warping for nothing.
        if (!SpendMoney(HelpBoxState.travelFee, 0)) {
            MessageBoxWindow::ShowMessage(3);
            break;
        }
        WarpToField(33);
        BoxSound();
        break;
    case 36:
        SiegeWindow::BuyTowerElement();
        break;
    case 37:
        StartQuestWithCommand(32, 0, 0x07010F00, 32);
        break;
    case 38:
        StartQuest(33, 1, 0);
        SetupQuestDialog(33);
        break;
    case 39:
        StartQuestWithCommand(34, 0, 0x07010E00, 34);
        break;
    case 40:
    case 41:
    case 42:
        StartQuest(kind - 5, 1, 0);
        SetupQuestDialog(kind - 5);
        break;
    case 43:
        StartQuest(38, 1, 0);
        break;
    case 44:
        PremiumItemWindow::UseItem(InventoryWindow::premiumKind);
        break;
    case 48:
        TeleportWithCore();
        break;
    case 45:
        StartQuest(40, 1, 0);
        SetupQuestDialog(40);
        break;
    case 50:
        WarpToField(39);
        break;
    case 51:
        StartCraftingEffect();
        break;
    case 52:
        HelpBoxState.travelSelection = 0;
        WarpToField(40);
        break;
    case 64:
        StartQuest(48, 1, 0);
        SetupQuestDialog(48);
        break;
    case 65:
        Promote(65);
        break;
    case 66:
        ThrowMouseItem(&HeldItem);
        ReleaseHeldItem();
        break;
    case 68:
        SendSocketRequest();
        break;
    default:
        // 7, 16, 49, 63, 69, 70 and 73 only close.
        break;
    }
}

} // namespace

int SendBoxRequest(uint32_t code, int32_t a, int32_t b, int32_t c, int32_t d) {
    LastBoxRequest = {static_cast<int32_t>(sizeof(sBOX_REQUEST)), code, {a, b, c, d}};
    if (!lpConnData) return 0;
    return lpConnData->Send(&LastBoxRequest, LastBoxRequest.size, 1);
}

int AcceptRewardOffer(const char* typedNumber) {
    sREWARD_OFFER& r = MessageBoxState.reward;
    // The cap's refusal shows its own message.
    if (!r.gold || CheckGoldLimit(r.gold)) SendInputBoxAnswer(static_cast<int32_t>(r.item.code), typedNumber);
    r.open = 0;
    return 1;
}

int OpenRewardOffer(uint32_t code, int32_t amount, const char* name, const char* title, int needsNumber) {
    sREWARD_OFFER& r = MessageBoxState.reward;
    r = {};
    r.item.code = code;
    if (code == ITEM_CODE_GOLD)
        r.gold = amount;
    else if (code == ITEM_CODE_EXP)
        r.experience = amount;
    else if (IsPotionItemCode(code))
        r.potions = amount;
    CopyBoxText(r.itemName, sizeof r.itemName, name ? name : "");
    CopyBoxText(r.title, sizeof r.title, title ? title : "");
    r.needsNumber = needsNumber != 0;
    r.open = 1;
    return 1;
}

int MessageBoxWindow::OnAmountOk(int kind) {
    if (kind < 0 || kind >= AMOUNT_KINDS) return 0;
    const int amount = AmountBoxes[kind].amount;
    if (amount < 1) {
        CloseAmountBox(kind);
        return 0;
    }
    RunAmountAction(kind, amount);
    CloseAmountBox(kind);
    return 1;
}

int MessageBoxWindow::OnConfirmYes(int kind) {
    if (kind < 0 || kind >= CONFIRM_KINDS) return 0;
    // Closed first: an action may open the next box (the star box offers the vouchers again).
    ConfirmBoxes[kind].open = 0;
    RunConfirmAction(kind);
    CloseConfirmBox(-1);
    return 1;
}

int MessageBoxWindow::OpenStarBox() {
    sMESSAGE_BOX_STATE& s = MessageBoxState;
    SendTradeConfirm(0, 0);
    s.star.open = 1;
    s.voucherTotal = SumGiftVouchers();
    if (s.voucherTotal > 0) OpenConfirmBox(12, "상품권으로");
    return 1;
}

int MessageBoxWindow::RemoveGiftVouchers() {
    return ClearGiftVouchers();
}
