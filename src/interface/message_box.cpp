// The message box object: timed messages, amount and confirm boxes, and the special boxes; their
// opening, per-step update, keys and buttons. The box actions are in message_box_actions.cpp,
// the drawing in message_box_draw.cpp.
#include "interface/message_box.h"

#include "base/input_state.h"
#include "base/player_feedback.h"
#include "base/shell_state.h"

#include "clan/castle/notice_board.h"
#include "clan/castle/siege_window.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "interface/quest_box_links.h"
#include "items/box_item_links.h"
#include "items/inventory.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "items/item_services.h"
#include "messages/box_requests.h"
#include "messages/net_services.h"
#include "messages/trade_requests.h"
#include "skills/skill_box_links.h"
#include "units/player_input.h"
#include "gamedata/unit_info.h"
#include "win32.h"
#include "world/warp_links.h"

#include <cstdio>
#include <cstring>

sAMOUNT_BOX AmountBoxes[AMOUNT_KINDS];
sCONFIRM_BOX ConfirmBoxes[CONFIRM_KINDS];
sMESSAGE_BOX_STATE MessageBoxState;
int32_t MessageBoxWindow::boxOpen = 0;

namespace {

void PlaceMessage(sMESSAGE_ROW& row, int length, int x, int y) {
    row.length = length;
    row.x = x;
    row.y = y;
    row.segments = length * 10 / 16 - 6;
}

void OpenOnlyRow(int index) {
    for (sMESSAGE_ROW& row : MessageRows)
        row.open = 0;
    MessageRows[index].open = 1;
}

int PlayerGold() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

int64_t PlayerGoldCap() {
    return PlayerInfo ? GoldCapFor(PlayerInfo->level, PlayerInfo->classTier) : 0;
}

int Min(int a, int b) {
    return a < b ? a : b;
}

// The largest count of items of unit value that fits into room (0 when the value is 0 or less).
int FitCount(int amount, int64_t room, int64_t unit) {
    if (unit <= 0) return amount;
    if (room <= 0) return 0;
    const int64_t most = room / unit;
    return most < amount ? static_cast<int>(most) : amount;
}

// The castle's price rule of kinds 12 and 15: over the gold cap a tenth, else at most the limit.
int CastlePriceRule(int amount, int limit) {
    if (amount > PlayerGoldCap()) return amount / 10;
    return Min(amount, limit);
}

// The hover areas of the amount and confirm boxes relative to their corner.
int ButtonAt(int mx, int my, int x, int y) {
    if (InsideStrict(mx, my, x + 40, y + 95, x + 72, y + 114)) return 1;
    if (InsideStrict(mx, my, x + 94, y + 95, x + 126, y + 111)) return 2;
    return 0;
}

int ArrowAt(int mx, int my, int x, int y) {
    if (InsideStrict(mx, my, x + 124, y + 62, x + 143, y + 75)) return 1;
    if (InsideStrict(mx, my, x + 124, y + 75, x + 143, y + 88)) return 2;
    return 0;
}

bool AnyAmountOpen() {
    for (const sAMOUNT_BOX& box : AmountBoxes)
        if (box.open) return true;
    return false;
}

bool AnyConfirmOpen() {
    for (const sCONFIRM_BOX& box : ConfirmBoxes)
        if (box.open) return true;
    return false;
}

// The gate the other windows wait on after a box closes: another box still up, or the open clan
// notice board, which holds them back through the same gate.
// Mend: closing one box cleared the flag outright, so Escape on an amount box (or an answer to it)
// let the other windows take keys and clicks under a confirm box still open, which is modal.
int32_t GateAfterBoxes() {
    return AnyAmountOpen() || AnyConfirmOpen() || ClanNoticeBoard::frame.open ? 1 : 0;
}

void ReturnChatField() {
    if (!MessageBoxState.chatLent) return;
    MessageBoxState.chatLent = 0;
    if (ChatEdit) SetWindowTextA(ChatEdit, "");
}

// The kind's No: what declining does besides closing.
void DeclineConfirm(int kind) {
    switch (kind) {
    case 5:
        if (!PlayerInfo || PlayerInfo->confirmWord != 1) MessageBoxState.skillResetOffer = 1;
        break;
    case 10:
        UseWarpGate(-1);
        break;
    case 11:
        ReturnChatField();
        break;
    case 13:
        ReturnItemAwaitingSale();
        ConfirmBoxes[13].callerText[0] = 0;
        break;
    case 33:
    case 65:
        if (PlayerInfo) {
            const int c = PlayerInfo->classCode;
            WarpToField(c < 5 || c == 9 || c == 11 ? 3 : 21);
        }
        break;
    case 46:
        StepRepeatQuestBack();
        break;
    case 67:
        ClearRepeatQuestReward();
        break;
    default:
        break;
    }
    CloseConfirmBox(kind);
}

// One arrow click on an amount box.
void ArrowClick(int kind, int arrow) {
    sAMOUNT_BOX& box = AmountBoxes[kind];
    if (kind == 14) return;
    if (arrow == 2) {
        if (box.amount > 0) --box.amount;
        return;
    }
    if (kind == 16) {
        const int next = box.amount + 1;
        const int type = SiegeWindow::menu.soldierKindPending;
        const int64_t price = SiegeWindow::SoldierPrice(type);
        const int soldiers =
            type >= 1 && type <= CASTLE_SOLDIER_KINDS ? CastleSettings.soldierCounts[type - 1] : 0;
        if (PlayerGold() - next * price < 0) {
            MessageBoxWindow::ShowMessage(3);
            return;
        }
        if (soldiers + next > CASTLE_SOLDIER_MAX) {
            MessageBoxWindow::ShowMessage(56);
            return;
        }
        if (next >= PlayerGold()) {
            MessageBoxWindow::ShowMessage(3);
            return;
        }
        box.amount = next;
        return;
    }
    // Mend: the arrows held the castle withdrawal (kind 15) to the viewed shop's rule, so to the
    // count of a shop entry that is not there (0): the arrows could never raise it. It keeps its
    // treasury rule on the arrows too.
    if (box.amount < 999999999) box.amount = ClampAmount(kind, box.amount + 1, 1);
}

} // namespace

// ---- Shared rules ----

int TextCharCount(const char* text) {
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if ((*p & 0xC0) != 0x80) ++n;
    return n;
}

int MessageLifetime(int row) {
    if (row == 12) return 350;
    if (row == 99) return 420;
    return 210;
}

int CountAmountDigits(int amount) {
    static const int64_t POWERS[10] = {0,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};
    for (int i = 1; i < 10; ++i)
        if (POWERS[i] > amount) return i;
    return 9;
}

int ParseAmountText(const char* text) {
    int value = 0;
    for (int i = 0; i < AMOUNT_MAX_DIGITS && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

void MaskText(const char* text, char* out, int size) {
    if (size <= 0) return;
    int n = 0;
    const int count = TextCharCount(text);
    for (; n < count && n < size - 1; ++n)
        out[n] = '*';
    out[n] = 0;
}

void CopyBoxText(char* out, int size, const char* text) {
    if (size <= 0) return;
    if (!text) text = "";
    int n = static_cast<int>(std::strlen(text));
    if (n > size - 1) {
        n = size - 1;
        // Back to the start of a character that would be cut.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = 0;
}

int ClampAmount(int kind, int amount, int arrow) {
    if (amount < 0) amount = 0;
    const int gold = PlayerGold();
    const sHELD_ITEM_VIEW held = HeldItemView();
    switch (kind) {
    case 0:
    case 14: {
        if (kind == 14) return amount;
        if (static_cast<int64_t>(amount) * held.price > gold) {
            amount = FitCount(amount, gold, held.price);
            if (arrow) MessageBoxWindow::ShowMessage(3);
        }
        if (PlayerInfo && held.weight > 0 &&
            PlayerInfo->weight + static_cast<int64_t>(amount) * held.weight > PlayerInfo->weightLimit) {
            amount = FitCount(amount, PlayerInfo->weightLimit - PlayerInfo->weight, held.weight);
            if (arrow) MessageBoxWindow::ShowMessage(1);
        }
        return amount;
    }
    case 1:
    case 2:
        return Min(amount, held.count);
    case 3:
    case 5:
    case 9:
        return Min(amount, gold);
    case 4: {
        amount = Min(amount, gold);
        const int fee = PlayerInfo ? PlayerInfo->level * 300 : 0;
        if (gold < fee) {
            MessageBoxWindow::ShowMessage(3);
            MessageBoxWindow::CloseAmountBoxes();
        }
        return Min(amount, fee);
    }
    case 6:
        amount = Min(amount, gold);
        return Min(amount,
                   WAREHOUSE_GOLD_MAX - GetWarehouseGold() < 0 ? 0 : WAREHOUSE_GOLD_MAX - GetWarehouseGold());
    case 7: {
        amount = Min(amount, GetWarehouseGold());
        const int64_t room = PlayerGoldCap() - gold;
        if (amount > room) amount = room > 0 ? static_cast<int>(room) : 0;
        return amount;
    }
    case 8:
        // The star count is set with the arrows and not held to the gold: the purchase buys only
        // as many stars as the gold pays for.
        return amount;
    case 10: {
        // The price asked is for the picked record, not for a held item: a potion's counts for
        // each one of its stack.
        const sITEM& picked = ShopRegisterItem.item;
        const int64_t per = picked.inUse && IsPotionItemCode(picked.info.code) && picked.info.count > 0
                                ? picked.info.count
                                : 1;
        bool lowered = false;
        while (amount > 0 && PersonalShopTotal() + amount * per + gold > PlayerGoldCap()) {
            amount /= 10;
            lowered = true;
        }
        if (lowered) MessageBoxWindow::ShowMessage(13);
        return amount;
    }
    case 11:
        amount = FitCount(amount, gold, ViewedShopEntry.unitPrice);
        if (PlayerInfo) {
            const int room = PlayerInfo->weightLimit - PlayerInfo->weight;
            amount = Min(amount, room < 0 ? 0 : room);
        }
        return Min(amount, ViewedShopEntry.count);
    case 12:
        return CastlePriceRule(amount, ClanNoticeBoard::WithdrawLimit());
    case 15:
        if (SiegeWindow::treasury.treasury > 0)
            return CastlePriceRule(amount, SiegeWindow::treasury.treasury);
        MessageBoxWindow::ShowMessage(60);
        return amount;
    default:
        return amount;
    }
}

void CloseConfirmBox(int kind) {
    if (kind >= 0 && kind < CONFIRM_KINDS) ConfirmBoxes[kind].open = 0;
    MessageBoxWindow::boxOpen = GateAfterBoxes();
    SkillConfirmPending = 0;
    HelpBoxState.linkedHelp = 0;
}

void CloseAmountBox(int kind) {
    if (kind >= 0 && kind < AMOUNT_KINDS) AmountBoxes[kind].open = 0;
    MessageBoxWindow::boxOpen = GateAfterBoxes();
    ClanNoticeBoard::EndWithdraw();
}

void ResetMessageBoxTables() {
    std::memset(MessageRows, 0, sizeof MessageRows);
    for (int i = 0; i < MESSAGE_ROWS; ++i)
        CopyBoxText(MessageRows[i].text, sizeof MessageRows[i].text, MessageTexts[i]);
    std::memset(AmountBoxes, 0, sizeof AmountBoxes);
    std::memset(ConfirmBoxes, 0, sizeof ConfirmBoxes);
    std::memset(&MessageBoxState, 0, sizeof MessageBoxState);
    MessageBoxWindow::boxOpen = 0;
}

// ---- Messages ----

int MessageBoxWindow::ShowMessage(int index) {
    // An index outside the table shows nothing.
    if (index < 0 || index >= MESSAGE_ROWS) return 0;
    OpenOnlyRow(index);
    sMESSAGE_ROW& row = MessageRows[index];
    if (index == MESSAGE_REWARD_ROW) {
        // The quest's name and the row's words, composed into a bounded text of their own.
        char composed[MESSAGE_TEXT_SIZE];
        std::snprintf(composed, sizeof composed, "%s%s", GetRepeatQuestName(), MessageTexts[index]);
        CopyBoxText(row.text, sizeof row.text, composed);
    } else if (index != MESSAGE_FREE_ROW) {
        CopyBoxText(row.text, sizeof row.text, MessageTexts[index]);
    }
    const int length = TextCharCount(row.text);
    PlaceMessage(row, length, 440 - 5 * length, index == 12 || index == 16 ? 268 : 5);
    return 1;
}

int MessageBoxWindow::ShowText(const char* text) {
    for (int i = 0; i < MESSAGE_FREE_ROW; ++i)
        MessageRows[i].open = 0;
    sMESSAGE_ROW& row = MessageRows[MESSAGE_FREE_ROW];
    row.open = 1;
    CopyBoxText(row.text, sizeof row.text, text);
    const int length = TextCharCount(row.text);
    PlaceMessage(row, length, 440 - length * 10 / 2, 5);
    return 1;
}

int MessageBoxWindow::ShowUseCount(int count) {
    char text[64];
    std::snprintf(text, sizeof text, "Bạn đã sử dụng %d ", count);
    return ShowText(text);
}

// ---- Opening and closing the boxes ----

int MessageBoxWindow::OpenAmountBox(int kind) {
    if (kind < 0 || kind >= AMOUNT_KINDS) return 0;
    for (sAMOUNT_BOX& b : AmountBoxes)
        b.open = 0;
    const sHELD_ITEM_VIEW held = HeldItemView();
    sAMOUNT_BOX& box = AmountBoxes[kind];
    box.open = 1;
    box.amountText[0] = 0;
    CopyBoxText(box.line1, sizeof box.line1, AmountBoxLines[kind].first);
    CopyBoxText(box.line2, sizeof box.line2, AmountBoxLines[kind].second);
    if (kind == 14) {
        box.amount = 1;
    } else if (kind == 1) {
        box.amount = held.count;
    } else {
        box.amount = 0;
        // The price box names what is priced: the item picked from the bag for the own shop.
        const sITEM& picked = ShopRegisterItem.item;
        const uint32_t priced = picked.inUse ? static_cast<uint32_t>(picked.slotMask) : held.classMask;
        if (kind == 10)
            CopyBoxText(box.line1, sizeof box.line1, priced & 0x2000 ? "Bán Potions" : "Bán món đồ ");
    }
    box.x = BOX_X;
    box.y = BOX_Y;
    box.digits = 1;
    boxOpen = 1;
    MessageBoxState.chatLent = 0;
    if (kind == 5 && TradeWindow::ownGold > 0) {
        // Gold already offered comes back before a new amount is asked for.
        AddMoney(TradeWindow::ownGold);
        TradeWindow::ownGold = 0;
        SendMoneyState();
        SendTradeItems(TradeWindow::partnerId);
    }
    return 1;
}

int MessageBoxWindow::OpenConfirmBox(int kind, const char* text) {
    if (kind < 0 || kind >= CONFIRM_KINDS) return 0;
    for (sAMOUNT_BOX& b : AmountBoxes)
        b.open = 0;
    for (sCONFIRM_BOX& b : ConfirmBoxes)
        b.open = 0;
    boxOpen = 1;
    sCONFIRM_BOX& box = ConfirmBoxes[kind];
    box.open = 1;
    box.x = BOX_X;
    box.y = BOX_Y;
    CopyBoxText(box.callerText, sizeof box.callerText, text);
    CopyBoxText(box.line1, sizeof box.line1, ConfirmBoxLines[kind].first);
    CopyBoxText(box.line3, sizeof box.line3, ConfirmBoxLines[kind].second);
    if (kind == 3 || kind == 5) box.x = 310;
    if (kind == 50 || kind == 52) {
        box.x = 420;
        box.y = 300;
    }
    if (kind == 5) {
        HelpBoxState.linkedHelp = 1;
        HelpBoxWindow::OpenBox(HELP_BOX_NOTICE, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS - 3,
                               HELP_LAYOUT_ROWS - 1, HELP_BOX_COLOUR,
                               "image\\Dovarada\\Help\\WarnigWeight.sin");
    }
    if (kind == 11) {
        // The chat field is lent to the box for the control number.
        MessageBoxState.chatLent = 1;
        ActiveChatEdit = ChatEdit;
        if (ChatEdit) SetWindowTextA(ChatEdit, "");
    }
    return 1;
}

int AnyMessageBoxUp() {
    return AnyAmountOpen() || AnyConfirmOpen() ? 1 : 0;
}

int MessageBoxWindow::CloseAmountBoxes() {
    for (sAMOUNT_BOX& box : AmountBoxes) {
        box.open = 0;
        box.amountText[0] = 0;
        box.amount = 0;
    }
    boxOpen = GateAfterBoxes();
    ClanNoticeBoard::EndWithdraw();
    return 1;
}

int MessageBoxWindow::SetStarCount(int count) {
    MessageBoxState.starCount = count;
    return 1;
}

// ---- Window methods ----

int MessageBoxWindow::Main() {
    sMESSAGE_BOX_STATE& s = MessageBoxState;
    s.buttonHover = 0;
    s.arrowHover = 0;
    for (int i = 0; i < MESSAGE_ROWS; ++i) {
        if (!MessageRows[i].open) continue;
        if (++s.counter > MessageLifetime(i)) {
            MessageRows[i].open = 0;
            s.counter = 0;
        }
    }
    const int mx = MousePosX, my = MousePosY;
    for (const sAMOUNT_BOX& box : AmountBoxes) {
        if (!box.open) continue;
        if (int a = ArrowAt(mx, my, box.x, box.y)) s.arrowHover = a;
        if (int b = ButtonAt(mx, my, box.x, box.y)) s.buttonHover = b;
    }
    for (const sCONFIRM_BOX& box : ConfirmBoxes)
        if (box.open)
            if (int b = ButtonAt(mx, my, box.x, box.y)) s.buttonHover = b;
    s.vanished.okHover = s.vanished.open && InsideStrict(mx, my, 214, 335, 246, 351);
    const bool starFree = s.star.open && !boxOpen;
    s.star.closeHover = starFree && InsideStrict(mx, my, 214, 339, 246, 355);
    s.star.buyHover = starFree && InsideStrict(mx, my, 214, 274, 246, 290);
    s.reward.yesHover = s.reward.open && InsideStrict(mx, my, 179, 339, 211, 355);
    s.reward.noHover = s.reward.open && InsideStrict(mx, my, 249, 339, 281, 355);
    if (s.donationPending) {
        s.donationPending = 0;
        OpenConfirmBox(15, s.donationText);
    }
    return 1;
}

int MessageBoxWindow::KeyDown() {
    if (IsPlayerMouseBlocked() || InterfaceInputLock) return 1;
    for (int kind = 0; kind < AMOUNT_KINDS; ++kind) {
        sAMOUNT_BOX& box = AmountBoxes[kind];
        if (!box.open) continue;
        for (int d = 0; d < 10; ++d) {
            if (!KeyPressedOnce('0' + d) && !KeyPressedOnce(VK_NUMPAD0 + d)) continue;
            if (kind == 8) {
                // The star count is set with the arrows only.
                box.amount = 0;
                continue;
            }
            // Mend: a tenth digit made a number past what the amount holds (its parse overflowed);
            // the digit goes after the amount's own digits, at most nine of them.
            std::snprintf(box.amountText, sizeof box.amountText, "%d", box.amount);
            const size_t length = std::strlen(box.amountText);
            if (length >= AMOUNT_MAX_DIGITS) continue;
            box.amountText[length] = static_cast<char>('0' + d);
            box.amountText[length + 1] = 0;
            const int typed = ParseAmountText(box.amountText);
            // Soldiers are typed up to what the pending kind may still take.
            box.amount = kind == 16 ? Min(typed, SiegeWindow::SoldierRoom()) : ClampAmount(kind, typed, 0);
            box.digits = CountAmountDigits(box.amount);
        }
        if (kind != 14 && KeyPressedOnce(VK_BACK)) {
            if (box.amount < 1) break;
            std::snprintf(box.amountText, sizeof box.amountText, "%d", box.amount);
            box.amountText[std::strlen(box.amountText) - 1] = 0;
            box.amount = ParseAmountText(box.amountText);
            box.digits = CountAmountDigits(box.amount);
        }
        if (box.open && KeyPressedOnce(VK_RETURN)) OnAmountOk(kind);
    }
    if (AnyAmountOpen() && KeyPressedOnce(VK_ESCAPE)) {
        for (sAMOUNT_BOX& box : AmountBoxes)
            box.open = 0;
        // An open confirm box or the notice board still holds the other windows back.
        boxOpen = GateAfterBoxes();
        ClanNoticeBoard::EndWithdraw();
    }
    for (int kind = 0; kind < CONFIRM_KINDS; ++kind)
        if (ConfirmBoxes[kind].open && KeyPressedOnce(VK_RETURN)) OnConfirmYes(kind);
    return 1;
}

int MessageBoxWindow::LButtonDown(int, int) {
    sMESSAGE_BOX_STATE& s = MessageBoxState;
    if (s.vanished.open && s.vanished.okHover) std::memset(&s.vanished, 0, sizeof s.vanished);
    if (s.star.open) {
        if (s.star.closeHover)
            s.star.open = 0;
        else if (s.star.buyHover)
            OpenAmountBox(8);
    }
    if (s.reward.open) {
        if (s.reward.yesHover) {
            sITEM reward = {};
            reward.info.code = s.reward.item.code;
            if (s.reward.item.code && !InventoryWindow::CheckRoomForItem(&reward)) {
                ShowMessage(0);
                s.reward.open = 0;
            } else if (s.reward.needsNumber) {
                OpenConfirmBox(11, "Nhập vào mã số kiểm soát");
            } else {
                AcceptRewardOffer(nullptr);
            }
        } else if (s.reward.noHover) {
            s.reward.open = 0;
        }
    }
    for (int kind = 0; kind < CONFIRM_KINDS; ++kind) {
        if (!ConfirmBoxes[kind].open) continue;
        if (s.buttonHover == 1)
            OnConfirmYes(kind);
        else if (s.buttonHover == 2)
            DeclineConfirm(kind);
    }
    for (int kind = 0; kind < AMOUNT_KINDS; ++kind) {
        sAMOUNT_BOX& box = AmountBoxes[kind];
        if (!box.open) continue;
        if (s.arrowHover) ArrowClick(kind, s.arrowHover);
        if (s.buttonHover == 1) {
            OnAmountOk(kind);
        } else if (s.buttonHover == 2) {
            CloseAmountBox(kind);
            if (kind == 5) TradeWindow::ownGold = 0;
        }
    }
    return 1;
}

int MessageBoxWindow::LButtonUp(int, int) {
    if (MessageBoxState.skillResetOffer) {
        MessageBoxState.skillResetOffer = 0;
        OpenConfirmBox(3, "Skill Point");
    }
    return 1;
}

int MessageBoxWindow::RButtonDown(int, int) {
    return 1;
}

int MessageBoxWindow::RButtonUp(int, int) {
    return 1;
}

namespace {

// The rules below the interface show their messages in the box through these.
[[maybe_unused]] const bool PlayerMessageHooksSet = [] {
    PlayerFeedbackHooks.showMessage = MessageBoxWindow::ShowMessage;
    PlayerFeedbackHooks.showText = MessageBoxWindow::ShowText;
    return true;
}();

} // namespace
