// The skills' test fixture: every global the skills change put back after the test, and the
// player's own character of a class with its life, mana and stamina on a field of a type.
#pragma once

#include "app/frame_loop.h"
#include "base/input_state.h"
#include "base/shell_state.h"
#include "base/process_globals.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/premium_state.h"
#include "items/item_services.h"
#include "skills/running_skills.h"
#include "skills/skill_box_links.h"
#include "skills/skill_costs.h"
#include "skills/skill_services.h"
#include "skills/skill_tables.h"
#include "skills/skill_values.h"
#include "skills/skill_window.h"
#include "skills/timed_boosts.h"
#include "support/guards.h"
#include "support/stat_recalc_guard.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace skills_test {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// The skill state, the premium state the costs read, the message rows and the worn items.
class SkillGlobalsGuard {
  private:
    ScopedBytes<decltype(PlayerSkillList)> list_{PlayerSkillList};
    ScopedBytes<decltype(RunningSkillList)> running_{RunningSkillList};
    ScopedBytes<decltype(BuffBar)> buffBar_{BuffBar};
    ScopedValue<int32_t> buffCount_{BuffBarCount};
    ScopedValue<int32_t> buffHover_{BuffBarHover};
    ScopedBytes<decltype(TimedBoosts)> boosts_{TimedBoosts};
    ScopedBytes<decltype(ChargeStepCounter)> counters_{ChargeStepCounter};
    ScopedBytes<decltype(StatusValueColour)> colours_{StatusValueColour};
    ScopedBytes<decltype(TriumphDisplayFlags)> triumph_{TriumphDisplayFlags};
    ScopedBytes<decltype(SummonAttackMode)> summons_{SummonAttackMode};
    ScopedBytes<decltype(SkillTemplateTable)> templates_{SkillTemplateTable};
    ScopedValue<SkillRecord*> left_{SelectedLeftSkill};
    ScopedValue<SkillRecord*> right_{SelectedRightSkill};
    ScopedValue<uint32_t> group_{SkillWindow::dwSkillGroup};
    ScopedValue<SkillRecord*> current_{lpCurrentSkill};
    ScopedValue<int32_t> manaCost_{nSkillManaCost};
    ScopedValue<int32_t> staminaCost_{nSkillStaminaCost};
    ScopedValue<int32_t> bonusSpirit_{nBonusSpirit};
    ScopedValue<float> masteryBonus_{SkillMasteryBonus};
    testing_support::StatRecalcGuard stats_;
    ScopedBytes<sPLAYER_SKILL_STATE> skillState_{PlayerSkillState};
    ScopedBytes<sPREMIUM_STATE> premium_{PremiumState};
    ScopedValue<int32_t> consume_{PremiumItemWindow::consumeFlag};
    ScopedBytes<decltype(MessageRows)> messages_{MessageRows};
    ScopedBytes<decltype(EquipSlotTable)> slots_{EquipSlotTable};
    ScopedBytes<decltype(InventoryWindow::page1)> page1_{InventoryWindow::page1};
    ScopedBytes<sPLAY_STAGE_PAIR> stages_{PlayStagePair};
    ScopedValue<DWORD> clock_{GameClock};
    ScopedValue<int> mouseX_{FrameMouseX, -100};
    ScopedValue<int> mouseY_{FrameMouseY, -100};
    ScopedValue<int> posX_{MousePosX, -100};
    ScopedValue<int> posY_{MousePosY, -100};
    // The skill window's own state.
    ScopedBytes<sSKILL_WINDOW_STATE> window_{SkillWindowState};
    ScopedBytes<decltype(SkillWindow::freePoints)> points_{SkillWindow::freePoints};
    ScopedValue<int32_t> shownRows_{SkillWindow::nShownRows};
    ScopedValue<int32_t> open_{SkillWindow::bOpen, 0};
    ScopedValue<int32_t> pending_{SkillConfirmPending, 0};
    ScopedValue<int32_t> selected_{SkillWindow::selectedSkill, 0};
    ScopedValue<int32_t> learn_{SkillWindow::allowLearn};
    ScopedValue<int32_t> classChange_{SkillWindow::allowClassChange};
    ScopedValue<int32_t> barButtons_{SkillWindow::barButtonsShown, 0};
    ScopedBytes<decltype(SkillWindow::barGauge)> gauges_{SkillWindow::barGauge};
    ScopedValue<int32_t> lifePercent_{SkillWindow::lifePercent};
    ScopedValue<int32_t> manaPercent_{SkillWindow::manaPercent};
    ScopedValue<int32_t> staminaPercent_{SkillWindow::staminaPercent};
    ScopedBytes<sSKILL_PANEL> tooltip_{SkillWindow::tooltipPanel};
    ScopedValue<int32_t> train_{bSkillTrainMode, 0};
};

// Clears the skill state a test starts from.
inline void ClearSkillState() {
    std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
    std::memset(static_cast<void*>(RunningSkillList), 0, sizeof RunningSkillList);
    std::memset(static_cast<void*>(BuffBar), 0, sizeof BuffBar);
    std::memset(TimedBoosts, 0, sizeof TimedBoosts);
    std::memset(ChargeStepCounter, 0, sizeof ChargeStepCounter);
    std::memset(StatusValueColour, 0, sizeof StatusValueColour);
    std::memset(SummonAttackMode, 0, sizeof SummonAttackMode);
    std::memset(&PlayerSkillState, 0, sizeof PlayerSkillState);
    std::memset(&PremiumState, 0, sizeof PremiumState);
    std::memset(static_cast<void*>(MessageRows), 0, sizeof MessageRows);
    std::memset(EquipSlotTable, 0, sizeof EquipSlotTable);
    std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
    SelectedLeftSkill = SelectedRightSkill = nullptr;
    SkillWindow::dwSkillGroup = 0;
    lpCurrentSkill = nullptr;
    nSkillManaCost = nSkillStaminaCost = 0;
    nBonusSpirit = 0;
    SkillMasteryBonus = 0.0f;
    PremiumItemWindow::consumeFlag = 0;
    BuffBarCount = 0;
    BuffBarHover = -1;
    SkillWindowState = sSKILL_WINDOW_STATE{};
    SkillWindow::freePoints[0] = SkillWindow::freePoints[1] = 0;
    SkillWindow::nShownRows = 5;
}

// The character level each of the 20 list rows needs for its level 1.
constexpr int RequiredLevels[20] = {10, 12, 14, 17, 20, 23, 26, 30, 40, 43,
                                    46, 50, 60, 63, 66, 70, 80, 83, 86, 90};

// A class group's codes in list order: by tier and index, the Mechanician's tier 1 taking 4 before 3.
inline std::vector<uint32_t> ListOrder(uint32_t group) {
    std::vector<uint32_t> codes;
    for (uint32_t tierBit : {0x01u, 0x02u, 0x04u, 0x08u, 0x10u}) {
        std::vector<uint32_t> indexes = {1, 2, 3, 4};
        if (group == 0x01 && tierBit == 0x01) indexes = {1, 2, 4, 3};
        for (uint32_t i : indexes)
            codes.push_back(group << 24 | tierBit << 16 | i);
    }
    return codes;
}

// Every running slot taken by a record of its own code.
inline void FillRunningList() {
    for (int i = 0; i < RUNNING_SKILL_SLOTS; ++i) {
        RunningSkillList[i] = {};
        RunningSkillList[i].nInUse = 1;
        RunningSkillList[i].dwCode = 0x0f000100 + i;
        RunningSkillList[i].nDurationSec = 100;
    }
}

template <class Base = ::testing::Test> class SkillFixture : public Base {
  public:
    static constexpr int CLASS_MECHANICIAN = 2;

    void SetUp() override {
        Base::SetUp();
        ClearSkillState();
        PlayerUnit = player_.get();
        PlayerInfo = &player_->smCharInfo;
        player_->smCharInfo.kind = UNIT_KIND_PLAYER;
        player_->smCharInfo.level = 60;
        SetStats(500, 500, 500);
        player_->stageSlot = 0;
        PlayStagePair.field[0] = &field_;
        PlayStagePair.field[1] = nullptr;
        SetField(0, 7);
        GameClock = 1000000;
        SetClass(CLASS_MECHANICIAN);
    }

    // The player's class with its list built from the tables.
    void SetClass(int classCode) {
        std::memset(static_cast<void*>(PlayerSkillList), 0, sizeof PlayerSkillList);
        player_->smCharInfo.classCode = classCode;
        SkillWindow::BuildSkillList();
    }
    void SetField(int type, int number) {
        field_.FieldType = type;
        field_.FieldNumber = number;
    }
    // Current and maximum life, mana and stamina.
    void SetStats(int life, int mana, int stamina) {
        smUNITINFO& info = player_->smCharInfo;
        info.life = info.lifeMax = static_cast<int16_t>(life);
        info.mana = info.manaMax = static_cast<int16_t>(mana);
        info.stamina = info.staminaMax = static_cast<int16_t>(stamina);
    }
    // The row of the player's list with a level, charged and affordable.
    SkillRecord& Learn(int row, int level) {
        SkillRecord& r = PlayerSkillList[row];
        r.nLevel = level;
        r.bUsable = 1;
        return r;
    }
    // An item of the code worn at an equipment position (1 weapon hand, 2 shield hand, 3 body).
    sITEM& Wear(int position, uint32_t code) {
        sITEM& item = InventoryWindow::page1[position - 1];
        item = sITEM{};
        item.inUse = 1;
        item.itemCode = code;
        item.info.code = code;
        // Signed as the server signs it: the stat recomputation takes off a worn item that fails.
        item.info.serial = 5000 + position;
        item.info.checksum = GetItemChecksum(&item.info, item.info.serial);
        EquipSlotTable[position - 1].itemIndex = position;
        return item;
    }
    // A running record as the adders leave it.
    SkillRecord& Running(uint32_t code, int seconds, int level = 1) {
        EXPECT_EQ(SkillWindow::AddRunningSkill(seconds, level, code), 1) << std::hex << code;
        return RunningSkillList[SkillWindow::FindRunningSkill(code) - 1];
    }
    smUNITINFO& Info() { return player_->smCharInfo; }

    SkillGlobalsGuard globals_;
    std::unique_ptr<smUNIT> player_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> playerUnit_{PlayerUnit, player_.get()};
    ScopedValue<smUNITINFO*> playerInfo_{PlayerInfo, &player_->smCharInfo};
    sFIELD field_{};
};

using SkillTest = SkillFixture<>;

} // namespace skills_test
