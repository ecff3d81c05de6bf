// The siege window's tests: the player of a clan that owns the castle, as its chief, with gold, on
// top of the skill fixture (the castle buffs are running skills); the siege window, the message
// boxes, the clan record and the clan-mark cache put back after the test.
#pragma once

#include "base/input_state.h"
#include "clan/castle/siege_window.h"
#include "clan/castle_tax.h"
#include "clan/clan_mark_cache.h"
#include "clan/clan_record.h"
#include "gamedata/clan_code.h"
#include "interface/help_box.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "skills/skill_fixture.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/player_pointer.h"
#include "support/siege_window_guard.h"

#include <cstring>
#include <vector>

namespace siege_test {

using testing_support::ScopedBytes;
using testing_support::ScopedValue;

constexpr int32_t OWN_CLAN = 1234567;

class SiegeFixture : public skills_test::SkillFixture<> {
  public:
    testing_support::SiegeWindowGuard siege_;
    ScopedBytes<sCLAN_DATA> clan_{cldata};
    ScopedBytes<decltype(AmountBoxes)> amounts_{AmountBoxes};
    ScopedBytes<decltype(ConfirmBoxes)> confirms_{ConfirmBoxes};
    ScopedBytes<sMESSAGE_BOX_STATE> boxState_{MessageBoxState};
    ScopedValue<int32_t> boxOpen_{MessageBoxWindow::boxOpen, 0};
    ScopedValue<int32_t> tax_{CastleTax::percent, 0};
    ScopedBytes<decltype(ClanInfo)> marks_{ClanInfo};
    ScopedBytes<ClanMarkCache> markCache_{ClanMarks};

    void SetUp() override {
        SkillFixture::SetUp();
        ResetMessageBoxTables();
        SiegeWindow::castle = {};
        SiegeWindow::menu = {};
        SiegeWindow::treasury = {};
        CastleSettings = {};
        std::memset(SiegeWindow::scores, 0, sizeof SiegeWindow::scores);
        SiegeWindow::hud = {};
        SiegeWindow::movie = {};
        SiegeWindow::ownerBuffTimer = 0;
        SiegeWindow::counters[0] = SiegeWindow::counters[1] = 0;
        testing_support::NoticeBoardGuard::Clear();
        castleItemUsed = 0;
        cldata = sCLAN_DATA{};
        cldata.myPos = CLAN_POS_CHIEF;
        Info().clanCode = OWN_CLAN;
        Info().money = 10000000;
        SiegeWindow::castle.ownerClan = NormalizeClanCode(OWN_CLAN);
    }

    // The castle-settings message of kind 1 as the server sends it.
    static std::vector<uint8_t> SettingsMessage(int tax, std::vector<int16_t> towers = {0, 0, 0, 0, 0, 0},
                                                std::vector<uint8_t> soldiers = {0, 0, 0}, int option = 0,
                                                int size = CASTLE_SETTINGS_SIZE) {
        std::vector<uint8_t> m(CASTLE_SETTINGS_SIZE);
        Put32(m, 0, size);
        Put32(m, 4, MSG_CASTLE_SETTINGS);
        Put32(m, 12, 1);
        Put32(m, 24, tax);
        for (size_t i = 0; i < towers.size(); ++i)
            std::memcpy(m.data() + 28 + 2 * i, &towers[i], 2);
        std::memcpy(m.data() + 52, soldiers.data(), soldiers.size());
        Put32(m, 56, option);
        m.resize(static_cast<size_t>(size));
        return m;
    }
    static void Put32(std::vector<uint8_t>& m, size_t at, int32_t v) {
        if (at + 4 <= m.size()) std::memcpy(m.data() + at, &v, 4);
    }
    static void OpenMenu(int tax = 3) {
        const std::vector<uint8_t> m = SettingsMessage(tax);
        SiegeWindow::OpenCastleMenu(m.data(), static_cast<int>(m.size()));
    }

    static void MouseAt(int x, int y) {
        MousePosX = FrameMouseX = x;
        MousePosY = FrameMouseY = y;
    }
    // The castle menu in the interface's step, under the message boxes.
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"MessageBoxWindow", "SiegeWindow"}};
    void Click(int x, int y) { pointer.Click(x, y); }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i)
            SiegeWindow::Main();
    }
    static bool Runs(uint32_t code) { return SkillWindow::IsSkillRunning(code) != 0; }
    static int OpenMessage() {
        for (int i = 0; i < MESSAGE_ROWS; ++i)
            if (MessageRows[i].open) return i;
        return -1;
    }
};

// Points on the menu's buttons and icons.
constexpr int OK_X = 238, OK_Y = 350;
constexpr int CANCEL_X = 291, CANCEL_Y = 350;
constexpr int WITHDRAW_X = 294, WITHDRAW_Y = 317;
constexpr int SWITCH_X = 133, SWITCH_Y = 350;
constexpr int TOWERS_TAB_X = 171, TOWERS_TAB_Y = 96;
constexpr int SOLDIERS_TAB_X = 270, SOLDIERS_TAB_Y = 96;
// The centre of top-row icon k (0..2) as it is hit, of bottom-row icon k, and of tower slot j.
inline int TopIconX(int k) {
    return 121 + 84 * k;
}
constexpr int TOP_ICON_Y = 179, BOTTOM_ICON_Y = 301;
inline int SlotX(int j) {
    return 103 + 40 * j;
}
constexpr int SLOT_Y = 126;

} // namespace siege_test
