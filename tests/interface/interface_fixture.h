// The older interface's process-wide state kept and put back around each test, a fresh player
// record, and recorders that stand in for the window methods of the master's order tables.
#pragma once

#include "base/input_state.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "base/shell_state.h"
#include "engine/draw_2d.h"
#include "gamedata/model_info.h"
#include "interface/interface_master.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "interface/main_bar.h"
#include "interface/player_state.h"
#include "interface/quest_services.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/chat_input.h"
#include "messages/net_services.h"
#include "skills/skill_services.h"
#include "skills/skill_window.h"
#include "support/clan_module_guard.h"
#include "support/trade_guard.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace interface_test {

// Copies of globals taken when kept and written back, last first, when the object goes.
class SavedGlobals {
  public:
    template <class T> void Keep(T& global) {
        const auto* p = reinterpret_cast<const uint8_t*>(&global);
        saved_.push_back({&global, std::vector<uint8_t>(p, p + sizeof(T))});
    }
    ~SavedGlobals() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            std::memcpy(it->at, it->bytes.data(), it->bytes.size());
    }

  private:
    struct Saved {
        void* at;
        std::vector<uint8_t> bytes;
    };
    std::vector<Saved> saved_;
};

// The calls the recorders saw: the entry's name, the mouse position it was given and the 2D
// draw-offset mode at the time.
struct Call {
    std::string name;
    int x, y, offsetMode;
};
inline std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
}
inline std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const Call& c : Calls())
        names.push_back(c.name);
    return names;
}

inline void Record(const char* name, int x = -1, int y = -1) {
    Calls().push_back({name, x, y, DrawOffsetFlags});
}

// Replaces every call of a table by a recorder of its row (the saved copy puts the real ones
// back). Each table needs an id of its own: the recorders of one id share their table.
template <int TableId, class Row, size_t N, size_t... I>
void RecordRows(Row (&table)[N], std::index_sequence<I...>) {
    static Row* base;
    base = table;
    if constexpr (std::is_same_v<Row, sWINDOW_CLICK>)
        ((table[I].call =
              [](int x, int y) {
                  Record(base[I].name, x, y);
                  return 1;
              }),
         ...);
    else
        ((table[I].call =
              [] {
                  Record(base[I].name);
                  return 1;
              }),
         ...);
}
template <int TableId, class Row, size_t N> void RecordTable(Row (&table)[N]) {
    RecordRows<TableId>(table, std::make_index_sequence<N>());
}
// A single row (the message boxes' first place on each pass).
template <int TableId, class Row> void RecordRow(Row& row) {
    RecordTable<TableId>(*reinterpret_cast<Row(*)[1]>(&row));
}

// Every interface global a test may change.
inline void KeepInterfaceState(SavedGlobals& saved) {
    saved.Keep(InterfaceInputLock);
    saved.Keep(InterfaceLockCounter);
    saved.Keep(PendingButtonUp);
    saved.Keep(WindowSlideOffsets);
    saved.Keep(MainBarState);
    saved.Keep(InterfaceMainBar::runFlag);
    saved.Keep(InterfaceMainBar::cameraMode);
    saved.Keep(InterfaceMainBar::minimapShown);
    saved.Keep(InterfaceMainBar::chatPinned);
    saved.Keep(InterfaceMainBar::chatLayoutSmall);
    saved.Keep(bSkillTrainMode);
    saved.Keep(QuestRewardFlags);
    saved.Keep(RegenState);
    saved.Keep(MouseCursorKind);
    saved.Keep(CharStatusWindow::isOpen);
    saved.Keep(CharStatusWindow::inputFocus);
    saved.Keep(MessageBoxWindow::boxOpen);
    saved.Keep(HelpBoxWindow::slots);
    saved.Keep(WarpGateWindowOpen);
    saved.Keep(InventoryWindow::isOpen);
    saved.Keep(InventoryWindow::selectedItem);
    saved.Keep(InventoryWindow::promptShown);
    saved.Keep(TradeWindow::isOpen);
    saved.Keep(TradeWindow::partnerId);
    saved.Keep(WarehouseWindow::isOpen);
    saved.Keep(ShopWindow::isOpen);
    saved.Keep(SocketWindow::isOpen);
    saved.Keep(SocketWindow::SocketMode);
    saved.Keep(SocketWindow::SocketFreeOfFee);
    saved.Keep(SocketWindow::RuneFreeOfFee);
    saved.Keep(CompoundWindow::isOpen);
    saved.Keep(CraftWindow::isOpen);
    saved.Keep(AgingWindow::isOpen);
    saved.Keep(SmeltingWindow::isOpen);
    saved.Keep(ManufactureWindow::isOpen);
    saved.Keep(ManufactureWindow::recipesHeld);
    saved.Keep(ItemResetWindow::isOpen);
    saved.Keep(PersonalShopWindow::isOpen);
    saved.Keep(PersonalShopSelling);
    saved.Keep(PersonalShopTitleBoxOpen);
    saved.Keep(PersonalShopViewWindow::isOpen);
    saved.Keep(PlayerUsingItem);
    saved.Keep(SkillWindow::bOpen);
    saved.Keep(SkillWindow::allowLearn);
    saved.Keep(SkillWindow::allowClassChange);
    saved.Keep(SkillWindow::barGauge);
    saved.Keep(SkillWindow::lifePercent);
    saved.Keep(SkillWindow::manaPercent);
    saved.Keep(SkillWindow::staminaPercent);
    saved.Keep(SkillWindow::statBonus);
    // The skill window's step keeps its hover, tooltip, row count and raise flags.
    saved.Keep(SkillWindow::selectedSkill);
    saved.Keep(SkillWindow::tooltipPanel);
    saved.Keep(SkillWindow::barButtonsShown);
    saved.Keep(SkillWindow::nShownRows);
    saved.Keep(SkillWindow::freePoints);
    saved.Keep(SkillWindowState);
    saved.Keep(PlayerSkillList);
    saved.Keep(SettingsWindow::IsOpen);
    saved.Keep(NetPlaceholderLog);
    saved.Keep(PartyWindow::slideState);
    saved.Keep(PartyWindow::tab);
    saved.Keep(GuideMapState);
    saved.Keep(GameHour);
    saved.Keep(MousePosX);
    saved.Keep(MousePosY);
    saved.Keep(FrameMouseX);
    saved.Keep(FrameMouseY);
    saved.Keep(WinSizeX);
    saved.Keep(WinSizeY);
    saved.Keep(DrawOffsetFlags);
    saved.Keep(DrawOffsetX);
    saved.Keep(DrawOffsetY);
    saved.Keep(KeyDownTable);
    saved.Keep(LeftButtonHeld);
    saved.Keep(RightButtonHeld);
    saved.Keep(ActiveChatEdit);
    saved.Keep(InterfaceInitOrder);
    saved.Keep(InterfaceMainOrder);
    saved.Keep(InterfaceMessageKey);
    saved.Keep(InterfaceKeyOrder);
    saved.Keep(InterfaceLeftDownFirst);
    saved.Keep(InterfaceLeftDownOrder);
    saved.Keep(InterfaceLeftUpFirst);
    saved.Keep(InterfaceLeftUpOrder);
    saved.Keep(InterfaceRightDownFirst);
    saved.Keep(InterfaceRightDownOrder);
    saved.Keep(InterfaceRightUpFirst);
    saved.Keep(InterfaceRightUpOrder);
    saved.Keep(InterfaceDrawOrder);
    saved.Keep(InterfaceCloseOrder);
}

class InterfaceFixture : public ::testing::Test {
  protected:
    // The interface's windows reach the clan module (its frame box, its member list).
    testing_support::ClanModuleGuard clanModule;
    testing_support::TradeGuard trade;
    SavedGlobals saved;
    smUNITINFO info{};
    smUNITINFO* savedInfo = PlayerInfo;
    smUNIT* savedUnit = PlayerUnit;

    void SetUp() override {
        KeepInterfaceState(saved);
        std::memset(KeyDownTable, 0, sizeof KeyDownTable);
        LeftButtonHeld = RightButtonHeld = 0;
        ClearInputLatches();
        ResetPreviousHitRate();
        ResetRegeneration();
        PlayerInfo = &info;
        PlayerUnit = nullptr;
        Calls().clear();
    }
    void TearDown() override {
        PlayerInfo = savedInfo;
        PlayerUnit = savedUnit;
        ClearInputLatches();
        Calls().clear();
    }

    // The player's life, mana and stamina and their maxima.
    void SetVitals(int life, int lifeMax, int mana, int manaMax, int stamina, int staminaMax) {
        info.life = static_cast<int16_t>(life);
        info.lifeMax = static_cast<int16_t>(lifeMax);
        info.mana = static_cast<int16_t>(mana);
        info.manaMax = static_cast<int16_t>(manaMax);
        info.stamina = static_cast<int16_t>(stamina);
        info.staminaMax = static_cast<int16_t>(staminaMax);
    }

    // The window procedure's view of a key being held or let go.
    static void Key(int vk, bool down) { KeyDownTable[vk] = down ? 1 : 0; }
};

} // namespace interface_test
