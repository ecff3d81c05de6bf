// The message and help boxes' own state kept and put back around each test, on top of the
// interface's, with a player of known gold and level and helpers that move the mouse and press
// keys as the window procedure does.
#pragma once

#include "interface_fixture.h"

#include "clan/clan_windows.h"
#include "interface/help_box.h"
#include "interface/message_box.h"
#include "interface/quest_box_links.h"
#include "items/box_item_links.h"
#include "items/item_windows.h"
#include "items/personal_shop.h"
#include "items/shop_window.h"
#include "messages/box_requests.h"
#include "messages/game_save.h"
#include "messages/trade_requests.h"
#include "skills/skill_box_links.h"
#include "support/interface_step.h"
#include "support/player_pointer.h"
#include "support/quest_state_guard.h"
#include "support/siege_window_guard.h"
#include "world/char_record.h"
#include "world/warp_links.h"

#include <cstring>

namespace interface_test {

class BoxFixture : public InterfaceFixture {
  protected:
    // The quest steps the boxes run change the quest records.
    testing_support::QuestStateGuard quests;
    // The castle boxes act on the siege window.
    testing_support::SiegeWindowGuard siege;
    // The boxes in play: the message boxes hear a click first, the help box after them.
    testing_support::PlayerPointer pointer{
        testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow"}};
    void SetUp() override {
        InterfaceFixture::SetUp();
        saved.Keep(MessageRows);
        saved.Keep(AmountBoxes);
        saved.Keep(ConfirmBoxes);
        saved.Keep(MessageBoxState);
        saved.Keep(HelpBoxState);
        saved.Keep(LastBoxRequest);
        saved.Keep(ViewedShopEntry);
        saved.Keep(PersonalShopWindow::items);
        saved.Keep(PersonalShopWindow::prices);
        saved.Keep(PersonalShopCancelItem);
        saved.Keep(ShopRegisterItem);
        saved.Keep(TradeWindow::ownGold);
        saved.Keep(TradeWindow::ownChecked);
        saved.Keep(TradeWindow::partnerId);
        saved.Keep(LastBoxAnswer);
        saved.Keep(LastTradeRequest);
        saved.Keep(TradeRequestCount);
        saved.Keep(WarehouseWindow::block);
        saved.Keep(WarehouseWindow::warehouseChanged);
        saved.Keep(ShopPurchasePending);
        saved.Keep(ShopBoxTarget);
        saved.Keep(ShopCursorMode);
        saved.Keep(WarpLog);
        saved.Keep(SkillConfirmPending);
        saved.Keep(SelectedWarpGate);
        saved.Keep(CastleTax::percent);
        ResetMessageBoxTables();
        HelpBoxState = sHELP_BOX_STATE{};
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        LastBoxRequest = {};
        ViewedShopEntry = {};
        for (sITEM& item : PersonalShopWindow::items)
            item = sITEM{};
        std::memset(PersonalShopWindow::prices, 0, sizeof PersonalShopWindow::prices);
        PersonalShopCancelItem = 0;
        ShopRegisterItem = {};
        TradeWindow::ownGold = TradeWindow::ownChecked = WarehouseWindow::warehouseChanged = 0;
        WarehouseWindow::block.gold = WAREHOUSE_MONEY_OFFSET;
        LastBoxAnswer = {};
        ShopPurchasePending = 0;
        ShopBoxTarget = nullptr;
        WarpLog = {};
        SelectedWarpGate = 0;
        testing_support::NoticeBoardGuard::Clear();
        SiegeWindow::menu = {};
        SiegeWindow::treasury = {};
        CastleSettings = {};
        CastleTax::percent = 0;
        InterfaceInputLock = 0;
        Player(50, 1000000);
    }
    void Player(int level, int gold, int tier = 0) {
        info.level = level;
        info.money = gold;
        info.classTier = tier;
        info.classCode = 1;
        info.weightLimit = 1000;
        info.weight = 0;
    }
    // An item on the mouse as the boxes read it: a count, a shop's price of one, a weight.
    static void Hold(uint32_t code, int count, int price, int weight, int slotMask = 0) {
        HeldItem = sITEM{};
        HeldItem.inUse = 1;
        HeldItem.info.code = code;
        HeldItem.info.count = count;
        HeldItem.salePrice = price;
        HeldItem.info.weight = weight;
        HeldItem.slotMask = slotMask;
    }
    static void MouseAt(int x, int y) {
        MousePosX = FrameMouseX = x;
        MousePosY = FrameMouseY = y;
    }
    // One key stroke as the message box's key pass sees it.
    static void Press(int vk) {
        KeyDownTable[vk] = 1;
        MessageBoxWindow::KeyDown();
        KeyDownTable[vk] = 0;
        RefreshKeyLatches();
    }
    static void Type(const char* keys) {
        for (const char* k = keys; *k; ++k)
            Press(*k == '\b' ? VK_BACK : *k);
    }
    void ClickBoxAt(int x, int y) { pointer.Click(x, y); }
    static int OpenRowCount() {
        int n = 0;
        for (const sMESSAGE_ROW& row : MessageRows)
            n += row.open != 0;
        return n;
    }
};

} // namespace interface_test
