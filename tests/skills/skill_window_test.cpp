// The skill window: the timed states the server starts, the raise flags and shown rows, hot keys
// and the left and right skill, the reset of all skills, the panel's hover and the buff bar's
// timer pies.
#include "skills/skill_fixture.h"

#include "../platform/d3d9_fixture.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "interface/interface_states.h"
#include "interface/interface_fonts.h"
#include "skills/skill_info.h"
#include "support/recording_font.h"
#include "support/interface_step.h"
#include "support/message_box_guard.h"
#include "support/player_pointer.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace skills_test {
namespace {

TEST_F(SkillTest, TheServerStartsTalariaAsTimedStateZero) {
    EXPECT_EQ(SkillWindow::StartTimedState(0), 1);
    // FindRunningSkill answers with a slot counted from one, and 0 means the skill is not running.
    // That is why the list is indexed with slot - 1.
    const int slot = SkillWindow::FindRunningSkill(0x06100001);
    ASSERT_NE(slot, 0);
    EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, 120);
    EXPECT_EQ(SkillWindow::StartTimedState(0), 0) << "runs already";
    SkillWindow::RemoveRunningSkill(0x06100001);
    // The skill has just been removed, so these zeros come from the index itself and not from the
    // "runs already" case above.
    for (int index : {-1, 1, 1000})
        EXPECT_EQ(SkillWindow::StartTimedState(index), 0) << index;
    // A refused index must also leave the list alone, so the skill is looked up once more after
    // the loop.
    EXPECT_EQ(SkillWindow::FindRunningSkill(0x06100001), 0);
}

// The panel open and slid in, the keys and the windows the panel's toggle touches kept.
class SkillWindowTest : public SkillTest {
  protected:
    // The class the row constants below belong to. SetUp selects it before any test learns a row.
    static constexpr int CLASS_FIGHTER = 1;
    static constexpr int RAVING = 3; // Fighter row 3, either hand
    static constexpr int ROAR = 7;   // Fighter row 7, the right hand only
    ScopedBytes<decltype(WindowSlideOffsets)> slides_{WindowSlideOffsets};
    ScopedBytes<decltype(KeyDownTable)> keys_{KeyDownTable};
    ScopedBytes<sMAIN_BAR_STATE> bar_{MainBarState};
    ScopedValue<int32_t> status_{CharStatusWindow::isOpen, 0};
    ScopedValue<int32_t> inventory_{InventoryWindow::isOpen, 0};
    ScopedBytes<decltype(szInfoLeft)> infoLeft_{szInfoLeft};
    ScopedBytes<decltype(szInfoRight)> infoRight_{szInfoRight};
    ScopedValue<int32_t> frozen_{bInfoFrozen, 0};

    void SetUp() override {
        SkillTest::SetUp();
        SetClass(CLASS_FIGHTER);
        Info().classTier = 1; // rows 0..8
        // At 256 the panel stands at its open place, where the drawing tests find the page at y
        // 400. The icon boxes used by MouseOnRow apply to this position.
        WindowSlideOffsets[3].offset = 256;
        SkillWindow::bOpen = 1;
        // Row 0 is the normal attack. Tests use it as the known starting choice: finding it still
        // selected proves that a click or key changed nothing.
        SelectedLeftSkill = &PlayerSkillList[0];
    }
    // Runs the key handler once with the key down, then lets the key go. The latches are refreshed
    // with the key already up, so a later press of the same key, such as the second F3 in the
    // binding test, starts from the released state.
    static void Press(int vk) {
        KeyDownTable[vk] = 1;
        SkillWindow::KeyDown();
        KeyDownTable[vk] = 0;
        RefreshKeyLatches();
    }
    // A click passes the message boxes' gate first: they start closed.
    testing_support::MessageBoxGuard boxes_;
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"MessageBoxWindow", "SkillWindow"}};
    // The pointer on the centre of a row's icon on the slid-in panel.
    void MouseOnRow(int row) {
        // The box holds left, top, right and bottom. For 67, 466, 116, 512 the pointer goes to (67
        // + 116) / 2 = 91 and (466 + 512) / 2 = 489, well inside the icon.
        pointer.MoveTo((SkillRowBoxes[row].icon[0] + SkillRowBoxes[row].icon[2]) / 2,
                       (SkillRowBoxes[row].icon[1] + SkillRowBoxes[row].icon[3]) / 2);
    }
    // A click where the pointer is.
    void Click(bool left) {
        // Press and release are both sent because they have separate effects: a hot key binds
        // while the button is held, and the release after such a binding must not select the row.
        if (left) {
            pointer.Press();
            pointer.Release();
        } else {
            pointer.RightPress();
            pointer.RightRelease();
        }
    }
};

TEST_F(SkillWindowTest, F3WhileTheLeftButtonHoldsRavingBindsItAndStripsF3Elsewhere) {
    Learn(RAVING, 2);
    // Two other rows carry key 3, so the test fails if the stripping stops at the first match. Row
    // 2 with key 4 shows that it goes by key and does not clear the whole table.
    Learn(1, 1).nHotKey = 3;
    PlayerSkillList[5].nHotKey = 3;
    PlayerSkillList[2].nHotKey = 4;
    MouseOnRow(RAVING);
    // The button stays down across the key press. The same key without a held row selects a skill
    // instead of binding one, as the end of this test shows.
    pointer.Press();
    Press(VK_F3);
    EXPECT_EQ(PlayerSkillList[RAVING].nHotKey, 3);
    // The hand records which button was held: 1 for the left, 2 for the right.
    EXPECT_EQ(PlayerSkillList[RAVING].nHotKeyHand, 1);
    EXPECT_EQ(PlayerSkillList[1].nHotKey, 0);
    EXPECT_EQ(PlayerSkillList[5].nHotKey, 0);
    EXPECT_EQ(PlayerSkillList[2].nHotKey, 4) << "other keys stay";
    pointer.Release();
    // An ordinary click on a learned row would select Raving here. The binding uses up the click,
    // so the earlier choice stays.
    EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[0]) << "the release after a binding is swallowed";

    // Cleared first, so that the selection found afterwards can only have been made by the key.
    SelectedLeftSkill = nullptr;
    Press(VK_F3); // no row held: the key picks its row
    EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[RAVING]);
}

TEST_F(SkillWindowTest, ARightOnlySkillNeverGoesOnTheLeftButton) {
    Learn(ROAR, 3);
    // The flags must equal the right-hand flag exactly. If the skill table gave this row another
    // flag, the refusals below would prove nothing.
    ASSERT_EQ(PlayerSkillList[ROAR].Def.dwFlags, SKILL_FLAG_RIGHT);
    MouseOnRow(ROAR);
    Click(true);
    EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[0]) << "click and release";
    pointer.Press();
    Press(VK_F5);
    pointer.Release();
    EXPECT_EQ(PlayerSkillList[ROAR].nHotKey, 0) << "not bound for the left button";
    // The panel has just refused this binding, so it is written straight into the record. The key
    // handler therefore has to check the skill's own flags and cannot rely on the stored hand.
    PlayerSkillList[ROAR].nHotKey = 5; // a stored key word that names the left hand
    PlayerSkillList[ROAR].nHotKeyHand = 1;
    Press(VK_F5);
    EXPECT_EQ(SelectedLeftSkill, &PlayerSkillList[0]) << "nor by its key";
    // A refused left-hand key does not fall over to the right hand either.
    EXPECT_EQ(SelectedRightSkill, nullptr);

    // The right click below depends on both conditions: the panel is still open and the pointer
    // still rests on the row. hoverRow is the row plus one, here 8, so that 0 can mean no row.
    ASSERT_EQ(SkillWindow::bOpen, 1);
    ASSERT_EQ(SkillWindowState.hoverRow, ROAR + 1);
    Click(false);
    EXPECT_EQ(SelectedRightSkill, &PlayerSkillList[ROAR]) << "the right button takes it";
    // The same hold-and-press sequence that failed with the left button now binds. It replaces the
    // stored key 5 with 6 and the stored hand 1 with 2.
    pointer.RightPress();
    Press(VK_F6);
    pointer.RightRelease();
    EXPECT_EQ(PlayerSkillList[ROAR].nHotKey, 6);
    EXPECT_EQ(PlayerSkillList[ROAR].nHotKeyHand, 2);
}

TEST_F(SkillWindowTest, ClicksBindOnlyLearnedSkillsOutsideRaiseMode) {
    // The three cases are an unlearned skill, a learned one, and the same learned one in raise
    // mode. Only the middle one may change the selection.
    struct Case {
        int level, train;
        bool chosen;
    } cases[] = {{0, 0, false}, {2, 0, true}, {2, 1, false}};
    for (const Case& c : cases) {
        // Put back on each pass, or the choice made by the second case would still be there when
        // the third is checked.
        SelectedLeftSkill = &PlayerSkillList[0];
        bSkillTrainMode = c.train;
        Learn(RAVING, c.level);
        MouseOnRow(RAVING);
        Click(true);
        EXPECT_EQ(SelectedLeftSkill == &PlayerSkillList[RAVING], c.chosen) << c.level << " " << c.train;
    }
}

TEST_F(SkillWindowTest, RaisingIsOfferedWhenThePreviousRowIsLearnedAndTheLevelSuffices) {
    // With points in the pool, the cases below are decided by the character level and the previous
    // row alone.
    SkillWindow::freePoints[0] = 5;
    PlayerSkillList[1].nLevel = 1;
    PlayerSkillList[2].nLevel = 0;
    // The level needed is a base for the row plus twice the skill's present level, so levels 11
    // and 12 test both sides of the limit. Row 3 gets level 60 so that its refusal comes from
    // unlearned row 2 and not from the character level.
    struct Case {
        int row, characterLevel;
        int expected;
    } cases[] = {
        {2, 11, 0},             // 12 + 2 x 0 needed
        {2, 12, 1}, {3, 60, 0}, // row 2 not learned
        {1, 11, 0},             // 10 + 2 x 1 = 12 needed
        {1, 12, 1},
    };
    for (const Case& c : cases) {
        Info().level = c.characterLevel;
        SkillWindow::UpdateRaiseFlags();
        EXPECT_EQ(PlayerSkillList[c.row].bCanRaise, c.expected) << c.row << " at " << c.characterLevel;
    }
    // Row 1 met every other condition at level 12, so at level 60 the empty pool is the one thing
    // left to refuse it.
    SkillWindow::freePoints[0] = 0;
    Info().level = 60;
    SkillWindow::UpdateRaiseFlags();
    EXPECT_EQ(PlayerSkillList[1].bCanRaise, 0) << "an empty pool raises nothing";
}

TEST_F(SkillWindowTest, TheClassTierUnlocksItsRows) {
    // Tier 0 shows 5 rows and each further tier adds 4, up to 21 at tier 4. Tier 7 would give 5 +
    // 4 x 7 = 33 and is held at 21. The count includes row 0, so 9 means rows 0 to 8.
    struct Case {
        int tier, rows;
    } cases[] = {{0, 5}, {1, 9}, {2, 13}, {3, 17}, {4, 21}, {7, 21}};
    for (const Case& c : cases) {
        Info().classTier = c.tier;
        SkillWindow::UpdateRaiseFlags();
        EXPECT_EQ(SkillWindow::nShownRows, c.rows) << c.tier;
    }
    // Level, points and learned rows are all made plentiful here, which leaves the class tier as
    // the limit under test.
    Info().classTier = 1;
    Info().level = 100;
    SkillWindow::freePoints[0] = SkillWindow::freePoints[1] = 10;
    for (int row = 0; row < PLAYER_SKILL_ROWS; ++row)
        PlayerSkillList[row].nLevel = row == 0 ? 1 : 2;
    SkillWindow::UpdateRaiseFlags();
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        // Rows from 17 on belong to the other page and share places with rows of this one, so
        // pointing at them would hover a different row. The pointer is parked on row 1 for them,
        // and just their raisable state is checked.
        MouseOnRow(row < 17 ? row : 1);
        if (row < 17) {
            EXPECT_EQ(SkillWindowState.hoverRow != 0, row <= 8) << "row " << row << " shown";
        }
        EXPECT_EQ(SkillRowRaisable(row), row <= 8) << row;
    }
}

TEST_F(SkillWindowTest, ResetRefundsEachPoolOnceWithoutAGrant) {
    Info().classTier = 4;
    SkillWindow::UpdateRaiseFlags();
    // These sums repeat the split between the pools: levels of rows 1 to 12 go back to pool 0,
    // those of later rows to pool 1. Rows 1 to 9 get levels 2 to 10 and rows 10 to 12 get 1 to 3,
    // so the first sum is 54 + 6 = 60.
    int first = 0, second = 0;
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        SkillRecord& r = Learn(row, row % 10 + 1);
        r.nMastery = r.nMasteryTotal = 500;
        r.nChargeGauge = 20;
        (row <= 12 ? first : second) += r.nLevel;
    }
    // Different starting values that are not zero show that the refund is added to what is there,
    // and that the two pools are not swapped. Pool 0 must end at 1 + 60 = 61.
    SkillWindow::freePoints[0] = 1;
    SkillWindow::freePoints[1] = 2;
    EXPECT_EQ(SkillWindow::ResetSkills(0), 1);
    EXPECT_EQ(SkillWindow::freePoints[0], 1 + first);
    EXPECT_EQ(SkillWindow::freePoints[1], 2 + second);
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        EXPECT_EQ(PlayerSkillList[row].nLevel, 0) << row;
        EXPECT_EQ(PlayerSkillList[row].nMastery, 0) << row;
        EXPECT_EQ(PlayerSkillList[row].nChargeGauge, 0) << row;
        // The raise flags are cleared as well, although both pools hold points again.
        EXPECT_EQ(PlayerSkillList[row].bCanRaise, 0) << row;
    }
    // A reset that went through opens message row 15. A refused one opens row 17, checked below.
    EXPECT_EQ(MessageRows[15].open, 1);

    Learn(1, 3);
    EXPECT_EQ(SkillWindow::ResetSkills(0), 0) << "once only";
    EXPECT_EQ(MessageRows[17].open, 1);
    // A refused reset leaves the learned levels as they were.
    EXPECT_EQ(PlayerSkillList[1].nLevel, 3);

    SkillWindowState.freeResetGrant = 1;
    EXPECT_EQ(SkillWindow::ResetSkills(0), 1) << "a grant allows one more";
    // The grant is used up by the reset it allowed, so it cannot pay for another one.
    EXPECT_EQ(SkillWindowState.freeResetGrant, 0);
    Learn(1, 3);
    // With the argument 1 the reset goes through although the free one is spent and the grant is
    // back at 0.
    EXPECT_EQ(SkillWindow::ResetSkills(1), 1) << "the premium item's reset is always allowed";
    EXPECT_EQ(PlayerSkillList[1].nLevel, 0);
}

TEST_F(SkillWindowTest, HoverBuildsTheDescriptionAtTheIconAndTheSlots) {
    Learn(RAVING, 2);
    MouseOnRow(RAVING);
    EXPECT_EQ(SkillWindowState.hoverRow, RAVING + 1);
    EXPECT_EQ(SkillWindowState.tooltipKind, SKILL_TOOLTIP_SKILL);
    EXPECT_EQ(PlayerSkillList[RAVING].nShownSlot, RAVING + 1);
    // rfind with position 0 tests for a prefix, so the description after the title line may change
    // freely. The carriage return ends a line of the text.
    EXPECT_EQ(std::string(szInfoLeft).rfind("Raving LV:2\r", 0), 0u);
    EXPECT_EQ(SkillWindow::tooltipPanel.shown, 1);
    EXPECT_EQ(SkillWindowState.masteryShown, 0) << "the label is for raise mode";

    bSkillTrainMode = 1;
    PlayerSkillList[RAVING].nMasteryTotal = 4321;
    // The pointer is sent to the same spot again because the label is made while the hover is
    // handled, and raise mode was switched on after the last move.
    MouseOnRow(RAVING);
    EXPECT_EQ(SkillWindowState.masteryShown, 1);
    // The total is shown in hundredths with the rest cut off: 4321 / 100 gives 43.
    EXPECT_STREQ(SkillWindowState.masteryLabel, "43");
    // The label hangs from the icon's right and bottom edges. For a box ending at 116, 512 it
    // stands at 99, 483.
    EXPECT_EQ(SkillWindowState.masteryX, SkillRowBoxes[RAVING].icon[2] - 17);
    EXPECT_EQ(SkillWindowState.masteryY, SkillRowBoxes[RAVING].icon[3] - 29);
    bSkillTrainMode = 0;

    // The slide offset still has its open value, so this shows that the rows go by bOpen and not
    // by where the panel stands.
    SkillWindow::bOpen = 0;
    MouseOnRow(RAVING);
    EXPECT_EQ(SkillWindowState.hoverRow, 0) << "a closed panel has no rows";
    // This point lies in the left slot, drawn from 349, 541 with a size of 49 x 46. The slot
    // reacts to the pointer even while the panel is closed.
    pointer.MoveTo(360, 560);
    EXPECT_EQ(SkillWindowState.toggleRequest, 1);
    EXPECT_EQ(std::string(szInfoLeft), "Default Attack\r");
    pointer.Press();
    // Checked before the release: pressing the button is enough to open the panel.
    EXPECT_EQ(SkillWindow::bOpen, 1) << "a click on a slot opens the panel";
    pointer.Release();
}

TEST_F(SkillWindowTest, SKeyTogglesThePanelAndPSwitchesThePage) {
    SkillWindow::bOpen = 0;
    Press('S');
    EXPECT_EQ(SkillWindow::bOpen, 1);
    EXPECT_EQ(MainBarState.firstOpenDone, 1);
    Press('P');
    EXPECT_EQ(SkillWindowState.page, SKILL_PAGE_TIER_5);
    // Tier 4 unlocks rows 0 to 20. With the fixture's tier 1 the rows end at 8, and row 18 could
    // not be hovered.
    Info().classTier = 4;
    Learn(18, 1);
    MouseOnRow(2); // row 18 stands on row 2's place
    EXPECT_EQ(SkillWindowState.hoverRow, 19);
    Press('P');
    EXPECT_EQ(SkillWindowState.page, SKILL_PAGE_TIERS_1_TO_4);
    Press('S');
    EXPECT_EQ(SkillWindow::bOpen, 0);
    Press('P');
    EXPECT_EQ(SkillWindowState.page, SKILL_PAGE_TIERS_1_TO_4) << "only while open";
}

TEST_F(SkillWindowTest, TheBarGaugesFollowTheChosenSkillsCharge) {
    // Two different charges, so that swapped gauges would be noticed: gauge 0 follows the left
    // skill and gauge 1 the right.
    Learn(RAVING, 1).nChargeGauge = 20;
    Learn(ROAR, 1).nChargeGauge = 35;
    SelectedLeftSkill = &PlayerSkillList[RAVING];
    SelectedRightSkill = &PlayerSkillList[ROAR];
    SkillWindow::Main();
    EXPECT_EQ(SkillWindow::barGauge[0].inUse, 1);
    EXPECT_EQ(SkillWindow::barGauge[0].counter, 20);
    EXPECT_EQ(SkillWindow::barGauge[1].counter, 35);
    // Main works the gauges out afresh on each call, so a gauge in use has to be switched off
    // again when the choice changes.
    SelectedLeftSkill = &PlayerSkillList[0];
    SkillWindow::Main();
    EXPECT_EQ(SkillWindow::barGauge[0].inUse, 0) << "the normal attack has no gauge";
}

TEST_F(SkillWindowTest, TheLoweringButtonIsOfferedOnlyForItsList) {
    Learn(RAVING, 3);
    MouseOnRow(RAVING);
    EXPECT_EQ(SkillWindow::barButtonsShown, 0) << "the shipped list is empty";
    EXPECT_EQ(SkillWindow::LowerSkill(), 0);
    ScopedBytes<decltype(SkillLowerCodes)> codes{SkillLowerCodes};
    SkillLowerCodes[0] = PlayerSkillList[RAVING].dwCode;
    // The button's state is set while the hover is handled, so the pointer must move again after
    // the list has changed.
    MouseOnRow(RAVING);
    EXPECT_EQ(SkillWindow::barButtonsShown, 1);
    // Lowering takes one level, 3 to 2, and gives one point back to the row's own pool. Raving is
    // row 3 and so belongs to pool 0.
    SkillWindow::freePoints[0] = 0;
    EXPECT_EQ(SkillWindow::LowerSkill(), 1);
    EXPECT_EQ(PlayerSkillList[RAVING].nLevel, 2);
    EXPECT_EQ(SkillWindow::freePoints[0], 1);
}

// The panel and the two slots through a recording device of 800 x 600: each image is a texture of
// its own, so every quad drawn says which picture went where.
class PanelDrawTest : public SkillWindowTest {
  protected:
    testing_support::ScopedDeviceGlobals device_;
    d3d9test::TestDevice d_{800, 600, false};
    ScopedBytes<decltype(SkillWindowTextures)> textures_{SkillWindowTextures};
    ScopedBytes<decltype(SkillButtonTextures)> buttons_{SkillButtonTextures};
    ScopedValue<int32_t> offsetX_{DrawOffsetX, 0};
    ScopedValue<int32_t> offsetY_{DrawOffsetY, 0};
    ScopedValue<int> winX_{WinSizeX, 800};
    ScopedValue<int> winY_{WinSizeY, 600};
    std::vector<IDirect3DTexture9*> made_;
    // The pixels do not matter, just the pointer, by which a drawn quad is recognised. Each
    // texture is kept in made_ so that TearDown can release it.
    IDirect3DTexture9* Make() {
        made_.push_back(d_.Texture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
        return made_.back();
    }
    void SetUp() override {
        SkillWindowTest::SetUp();
        lpD3DDevice = d_.dev;
        ScreenWidth = 800;
        ScreenHeight = 600;
        for (IDirect3DTexture9*& t : SkillWindowTextures)
            t = Make();
        for (auto& pair : SkillButtonTextures) {
            pair[0] = Make();
            pair[1] = Make();
        }
        PlayerSkillList[0].nShownSlot = 1; // as Init leaves the normal attack
    }
    // TearDown runs before the fixture's members are destroyed, so the textures are released while
    // their device still exists.
    void TearDown() override {
        plat::D3D9SetRecording(d_.dev, false);
        for (IDirect3DTexture9* t : made_)
            t->Release();
        SkillWindowTest::TearDown();
    }
    struct Quad {
        IDirect3DBaseTexture9* texture;
        int x, y, w, h;
        bool operator==(const Quad& o) const {
            return texture == o.texture && x == o.x && y == o.y && w == o.w && h == o.h;
        }
    };
    // Records one call of SkillWindow::Draw and returns its quads in drawing order. The tests rely
    // on that order to tell what lies on top of what.
    std::vector<Quad> Drawn() {
        plat::D3D9SetRecording(d_.dev, true);
        SkillWindow::Draw();
        std::vector<Quad> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(d_.dev)) {
            d3d9test::Vertex v[4];
            // The size is in bytes. A record shorter than four vertices cannot be a quad, and
            // copying from it would read past its end.
            if (r.vertices.size() < sizeof v) continue;
            std::memcpy(v, r.vertices.data(), sizeof v);
            // The first vertex is the top left corner and the fourth the bottom right, so their
            // difference is the size: 67, 466 to 116, 512 gives 49 x 46.
            out.push_back({r.texture[0], static_cast<int>(v[0].x), static_cast<int>(v[0].y),
                           static_cast<int>(v[3].x - v[0].x), static_cast<int>(v[3].y - v[0].y)});
        }
        plat::D3D9SetRecording(d_.dev, false);
        return out;
    }
    // The place of the quad in the drawing order, -1 when it was not drawn.
    static int At(const std::vector<Quad>& drawn, const Quad& q) {
        for (size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i] == q) return static_cast<int>(i);
        return -1;
    }
    static int Count(const std::vector<Quad>& drawn, IDirect3DBaseTexture9* texture) {
        int n = 0;
        for (const Quad& q : drawn)
            n += q.texture == texture;
        return n;
    }
    static IDirect3DBaseTexture9* Tex(int index) { return SkillWindowTextures[index]; }
    // The first texture of a pair is the lit icon and the second the dark one.
    static IDirect3DBaseTexture9* Button(int row, bool lit) { return SkillButtonTextures[row][lit ? 0 : 1]; }
};

TEST_F(PanelDrawTest, TheOpenPanelDrawsItsPageIconsGaugesHoverKeyAndSlots) {
    SkillRecord& raving = Learn(RAVING, 2);
    raving.nHotKey = 3;
    raving.nMasteryBar = 10;
    raving.nChargeGauge = 2;
    // The passive flag decides which frame stands beside an icon. Setting it by hand for rows 1 to
    // 8 makes the frame count below independent of the skill table.
    for (int row = 1; row <= 8; ++row)
        PlayerSkillList[row].Def.dwFlags &= ~static_cast<uint32_t>(SKILL_FLAG_PASSIVE);
    PlayerSkillList[2].Def.dwFlags |= SKILL_FLAG_PASSIVE;
    PlayerSkillList[0].bUsable = 1;
    SelectedRightSkill = &raving;
    raving.nShownSlot = RAVING + 1;
    MouseOnRow(RAVING);
    ASSERT_EQ(SkillWindow::nShownRows, 9);
    const std::vector<Quad> drawn = Drawn();

    // The order checks after the loop pick entries 0, 6, 7, 11 and 12 by their position, so a new
    // case belongs at the end. The bars grow upwards from the frame's lower edge at 471 + 35 =
    // 506: a mastery of 10 starts at 496, its cap of 3 at 493 and a charge of 2 at 504.
    struct Case {
        const char* what;
        Quad quad;
    } cases[] = {
        {"page 1", {Tex(SKILL_TEX_PAGE1), 0, 400, 800, 200}},
        {"job title 1", {Tex(SKILL_TEX_JOB_FIRST), 85, 434, 100, 20}},
        {"job title 2", {Tex(SKILL_TEX_JOB_FIRST + 1), 280, 434, 100, 20}},
        {"row 1 unlearned: dark", {Button(1, false), 17, 502, 49, 46}},
        {"row 1 gauge frame", {Tex(SKILL_TEX_GAUGE_FRAME), 64, 507, 5, 35}},
        {"row 2 passive frame", {Tex(SKILL_TEX_PASSIVE_FRAME), 104, 551, 5, 35}},
        {"Raving learned: lit", {Button(RAVING, true), 67, 466, 49, 46}},
        {"Raving gauge frame", {Tex(SKILL_TEX_GAUGE_FRAME), 114, 471, 5, 35}},
        {"Raving mastery from the bottom", {Tex(SKILL_TEX_MASTERY), 114, 496, 2, 10}},
        {"Raving mastery cap above it", {Tex(SKILL_TEX_MASTERY_CAP), 114, 493, 2, 3}},
        {"Raving charge from the bottom", {Tex(SKILL_TEX_CHARGE), 117, 504, 2, 2}},
        {"hover frame on Raving", {Tex(SKILL_TEX_SELECT), 67, 466, 49, 46}},
        {"F3 over Raving", {Tex(SKILL_TEX_KEY_FIRST + 2), 76, 460, 16, 16}},
        {"left slot: the usable normal attack", {Tex(SKILL_TEX_NORMAL_LIT), 349, 541, 49, 46}},
        {"right slot: Raving", {Button(RAVING, true), 403, 541, 49, 46}},
    };
    for (const Case& c : cases)
        EXPECT_GE(At(drawn, c.quad), 0) << c.what;
    // A row's pictures come in their order: icon, gauge, hover frame, key digit.
    const int icon = At(drawn, cases[6].quad), gauge = At(drawn, cases[7].quad),
              hover = At(drawn, cases[11].quad), key = At(drawn, cases[12].quad);
    EXPECT_LT(icon, gauge);
    EXPECT_LT(gauge, hover);
    EXPECT_LT(hover, key);
    EXPECT_LT(At(drawn, cases[0].quad), icon) << "the page lies under the icons";

    EXPECT_EQ(Count(drawn, Tex(SKILL_TEX_CHARGE_CAP)), 0) << "a charge of 2 has no cap";
    // Eight rows are shown besides the normal attack, and passive row 2 has its own kind of frame,
    // which leaves seven.
    EXPECT_EQ(Count(drawn, Tex(SKILL_TEX_GAUGE_FRAME)), 7) << "rows 1 and 3..8";
    EXPECT_EQ(Count(drawn, Tex(SKILL_TEX_JOB_FIRST + 2)), 0) << "tier 2 not reached";
    EXPECT_EQ(Count(drawn, Tex(SKILL_TEX_PAGE2)), 0);
    EXPECT_EQ(Count(drawn, Button(9, true)) + Count(drawn, Button(9, false)), 0) << "row 9 not unlocked";
    EXPECT_EQ(Count(drawn, Tex(SKILL_TEX_LEFT_ARROW)) + Count(drawn, Tex(SKILL_TEX_RIGHT_ARROW)), 0);
    EXPECT_EQ(Count(drawn, Tex(SKILL_TEX_EMPTY_SLOT)), 0);
}

TEST_F(PanelDrawTest, RaiseModeLightsTheRaisableIconsAndAHoveredArrowIsDrawn) {
    SkillWindow::freePoints[0] = 5;
    Info().level = 100;
    // In raise mode a lit icon means that the skill can be raised, not that it is learned. So
    // learned row 1 is dark and unlearned row 2 is lit. Row 1 would need character level 10 + 2 x
    // 10 = 30, so level 100 is not what holds it back.
    Learn(1, 10);
    Learn(2, 0);
    Learn(4, 0);
    ScopedValue<int32_t> train{bSkillTrainMode, 1};
    // The point lies inside the left arrow's square, which runs from 13, 483 to 33, 503.
    pointer.MoveTo(20, 490);
    ASSERT_EQ(SkillWindowState.arrowHover[0], 1);
    const std::vector<Quad> drawn = Drawn();
    struct Case {
        const char* what;
        Quad quad;
    } cases[] = {
        {"level 10: dark", {Button(1, false), 17, 502, 49, 46}},
        {"its previous row learned: lit", {Button(2, true), 57, 546, 49, 46}},
        {"its previous row unlearned: dark", {Button(4, false), 127, 476, 49, 46}},
        {"the hovered left arrow", {Tex(SKILL_TEX_LEFT_ARROW), 13, 483, 20, 20}},
    };
    for (const Case& c : cases)
        EXPECT_GE(At(drawn, c.quad), 0) << c.what;
    EXPECT_EQ(Count(drawn, Tex(SKILL_TEX_RIGHT_ARROW)), 0);
}

TEST_F(PanelDrawTest, AClosedPanelDrawsOnlyTheSlots) {
    SkillWindow::bOpen = 0;
    PlayerSkillList[0].bUsable = 0;
    SelectedRightSkill = nullptr;
    const std::vector<Quad> drawn = Drawn();
    // The exact count shows that nothing of the panel is drawn. It also guards the two element
    // accesses below.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (Quad{Tex(SKILL_TEX_NORMAL_DARK), 349, 541, 49, 46})) << "not usable: dark";
    EXPECT_EQ(drawn[1], (Quad{Tex(SKILL_TEX_EMPTY_SLOT), 403, 541, 49, 46})) << "no right skill";
}

// The buff bar's frame, pie and icon through a recording device of 800 x 600.
class BuffBarDrawTest : public SkillTest {
  protected:
    testing_support::ScopedDeviceGlobals device_;
    d3d9test::TestDevice d_{800, 600, false};
    void SetUp() override {
        SkillTest::SetUp();
        lpD3DDevice = d_.dev;
        plat::D3D9SetRecording(d_.dev, true);
    }
    void TearDown() override { plat::D3D9SetRecording(d_.dev, false); }
    // Keeps just the triangle fans, the form in which the timer pies are drawn, so that frames and
    // icons do not disturb the counts.
    std::vector<plat::D3D9DrawRecord> Fans() {
        std::vector<plat::D3D9DrawRecord> fans;
        for (const auto& r : plat::D3D9Records(d_.dev))
            if (r.type == D3DPT_TRIANGLEFAN) fans.push_back(r);
        return fans;
    }
};

TEST_F(BuffBarDrawTest, TheTimerPieHasASegmentForEachSeventySecondPartElapsed) {
    // A second has 70 steps, so 100 seconds are 7000 steps and one segment takes 7000 / 72, about
    // 97.2. That gives 0 segments at 97 steps, 1 at 98 and 36 at 3500. The buff's alpha becomes
    // the top byte of the colour: 200 is 0xC8 and 128 is 0x80.
    struct Case {
        uint32_t code;
        int seconds, elapsed, alpha, segments;
        uint32_t colour;
    } cases[] = {
        {0x02010003, 100, 0, 255, 0, 0},
        {0x02010003, 100, 97, 255, 0, 0}, // 7000 steps: 97 is under 1/72
        {0x02010003, 100, 98, 200, 1, 0xC800ffc8},
        {0x02010003, 100, 3500, 255, 36, 0xFF00ffc8},
        {0x09010001, 100, 7000, 128, 72, 0x80ffbe1e},
        {0x09010001, 100, 9000, 128, 72, 0x80ffbe1e}, // never past a full circle
    };
    for (const Case& c : cases) {
        SkillRecord r{};
        r.dwCode = c.code;
        r.nDurationSec = c.seconds;
        r.nElapsedSteps = c.elapsed;
        r.nBuffAlpha = c.alpha;
        EXPECT_EQ(BuffTimerSegments(r), c.segments) << c.elapsed;
        // Switching the recording off and on drops the draws of the earlier cases. The check for
        // exactly one fan depends on it.
        plat::D3D9SetRecording(d_.dev, false);
        plat::D3D9SetRecording(d_.dev, true);
        EXPECT_EQ(DrawBuffTimer(r, 26, 26), c.segments ? 1 : 0);
        const auto fans = Fans();
        ASSERT_EQ(fans.size(), c.segments ? 1u : 0u) << c.elapsed;
        if (!c.segments) continue;
        EXPECT_EQ(fans[0].primitiveCount, static_cast<UINT>(c.segments));
        // Mirrors the layout of the recorded vertices, 20 bytes each, so the raw bytes can be
        // copied straight into it.
        struct V {
            float x, y, z, rhw;
            uint32_t colour;
        };
        std::vector<V> v(fans[0].vertices.size() / sizeof(V));
        std::memcpy(v.data(), fans[0].vertices.data(), v.size() * sizeof(V));
        // A fan needs its centre and one more rim point than it has segments: 36 segments take 38
        // vertices.
        ASSERT_EQ(v.size(), static_cast<size_t>(c.segments) + 2);
        EXPECT_FLOAT_EQ(v[0].x, 26);
        EXPECT_FLOAT_EQ(v[0].y, 26);
        EXPECT_EQ(v[0].colour, c.colour);
        EXPECT_NEAR(v[1].x, 26, 1e-3) << "the pie starts straight up";
        EXPECT_NEAR(v[1].y, 16, 1e-3);
        // The circle is divided into 4096 units and a segment spans 56 of them. A full pie
        // therefore ends at 72 x 56 = 4032, a little short of closing.
        const double last = 2 * M_PI * 56 * c.segments / 4096;
        // Sine on x and minus cosine on y make the pie run clockwise from the top, since y grows
        // downwards on the screen. The radius is 10.
        EXPECT_NEAR(v.back().x, 26 + 10 * std::sin(last), 1e-3);
        EXPECT_NEAR(v.back().y, 26 - 10 * std::cos(last), 1e-3);
    }
}

TEST_F(BuffBarDrawTest, EachShownBuffDrawsItsPieAtItsPlaceAndABlinkingOneNothing) {
    for (int k = 0; k < 3; ++k) {
        BuffBar[k] = {};
        BuffBar[k].dwCode = 0x02010003;
        BuffBar[k].nDurationSec = 10;
        // Half of the 10 x 70 = 700 steps, so each pie would have 36 segments. A missing fan then
        // means blinking and not an empty timer.
        BuffBar[k].nElapsedSteps = 350;
        BuffBar[k].nBuffX = 32 * k;
        BuffBar[k].nBuffAlpha = 255;
        BuffBar[k].hBuffIcon = 1;
    }
    BuffBar[1].bBuffBlink = 1;
    BuffBarCount = 3;
    SkillWindow::DrawBuffBar();
    const auto fans = Fans();
    ASSERT_EQ(fans.size(), 2u);
    // The fan starts with its centre, so the first float of the vertex data is the centre's x.
    float centre[2];
    for (int i = 0; i < 2; ++i)
        std::memcpy(&centre[i], fans[static_cast<size_t>(i)].vertices.data(), sizeof(float));
    EXPECT_FLOAT_EQ(centre[0], 26);
    // The third buff keeps its place at 32 x 2 = 64. A blinking neighbour leaves a gap and the
    // others do not move up.
    EXPECT_FLOAT_EQ(centre[1], 26 + 64);
}

// The description text through recording fonts: the first line bold, every other line in the
// colour its marks give it.
class DescriptionTextTest : public SkillTest {
  protected:
    testing_support::TextRecordingFont normal_, bold_;
    ScopedBytes<decltype(InterfaceFonts)> fonts_{InterfaceFonts};
    ScopedBytes<decltype(szInfoLeft)> left_{szInfoLeft};
    ScopedBytes<decltype(szInfoRight)> right_{szInfoRight};
    ScopedBytes<decltype(nInfoDescLine)> desc_{nInfoDescLine};
    ScopedValue<int32_t> weapon_{nWeaponLine, 0};
    ScopedValue<int32_t> next_{nNextLevelLine, 0};
    ScopedValue<int32_t> bonus_{nBonusLine, 0};
    ScopedValue<int32_t> versus_{nVersusLine, 0};
    ScopedValue<int32_t> frozen_{bInfoFrozen, 0};
    void SetUp() override {
        SkillTest::SetUp();
        InterfaceFonts[INTERFACE_FONT_NORMAL] = &normal_;
        InterfaceFonts[INTERFACE_FONT_BOLD] = &bold_;
        // A mark of 0 names no line, so clearing the array leaves every description mark unset
        // until a case sets the first.
        std::memset(nInfoDescLine, 0, sizeof nInfoDescLine);
        // Five lines on the left give one bold row and four normal ones. The right column has as
        // many lines, but they are empty and add no rows to the count.
        std::snprintf(szInfoLeft, sizeof szInfoLeft, "Title\rtwo\rthree\rfour\rfive\r");
        std::snprintf(szInfoRight, sizeof szInfoRight, "\r\r\r\r\r");
        SkillWindow::tooltipPanel.shown = 1;
    }
    // The colour the font is handed for a colour given to DrawFontText.
    static D3DCOLOR Handed(DWORD colour) {
        testing_support::TextRecordingFont scratch;
        DrawFontText(&scratch, 0, 0, "", 0, colour);
        return scratch.rows.back().colour;
    }
};

TEST_F(DescriptionTextTest, EachLineTakesTheColourOfItsMarksInTheirPrecedence) {
    struct Case {
        int weapon, next, desc, bonus, versus, train, line;
        DWORD colour;
    } cases[] = {
        {2, 0, 0, 0, 0, 0, 2, 0x29C7A4}, {3, 3, 0, 0, 0, 0, 3, 0x29C7A4}, // the weapon line first
        {0, 3, 3, 0, 0, 0, 3, 0x00DCFF}, {0, 0, 4, 0, 0, 0, 4, 0xFFFFFF},
        {0, 0, 0, 0, 0, 0, 4, 0x6DBEEF}, {0, 0, 0, 0, 0, 0, 5, 0x6DBEEF}, // the last line outside raise mode
        {0, 0, 0, 0, 0, 1, 5, 0xC1F3F7}, {5, 0, 5, 0, 0, 1, 5, 0xC1F3F7}, // the price line in raise mode
        {0, 0, 0, 0, 0, 1, 4, 0x6DBEEF}, {0, 0, 0, 5, 0, 1, 5, 0xFFAAAA},
        {0, 0, 0, 5, 5, 1, 5, 0xFF78DC}, {2, 0, 0, 0, 2, 0, 2, 0xFF78DC}, // versus last of all
    };
    for (const Case& c : cases) {
        nWeaponLine = c.weapon;
        nNextLevelLine = c.next;
        nInfoDescLine[0] = c.desc;
        nBonusLine = c.bonus;
        nVersusLine = c.versus;
        bSkillTrainMode = c.train;
        normal_.rows.clear();
        bold_.rows.clear();
        SkillWindow::DrawText();
        ASSERT_EQ(bold_.rows.size(), 1u);
        EXPECT_EQ(bold_.rows[0].text, "Title");
        EXPECT_EQ(bold_.rows[0].colour, Handed(0xFFFFE7DE));
        ASSERT_EQ(normal_.rows.size(), 4u);
        const auto& row = normal_.rows[static_cast<size_t>(c.line - 2)];
        EXPECT_EQ(row.y - bold_.rows[0].y, 16 * (c.line - 1)) << c.line;
        EXPECT_EQ(row.colour, Handed(c.colour)) << "line " << c.line << " weapon " << c.weapon << " next "
                                                << c.next << " desc " << c.desc << " train " << c.train;
    }
}

// The open panel's text: the two pools' points centred in their places on the panel as it slides,
// and the mastery label where the hover put it.
TEST_F(DescriptionTextTest, ThePointsAndTheMasteryLabelStandOnThePanel) {
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    // The description is hidden, so the rows counted below are the two point totals and the
    // mastery label.
    SkillWindow::tooltipPanel.shown = 0;
    SkillWindow::bOpen = 1;
    SkillWindow::freePoints[0] = 7;
    SkillWindow::freePoints[1] = 12;
    const struct { int slide; } cases[] = {{256}, {100}};
    for (const auto& c : cases) {
        WindowSlideOffsets[3].offset = c.slide;
        SkillRecord r{};
        r.nMasteryTotal = 4321;
        const int32_t box[4] = {67, 466, 116, 512};
        SkillWindow::ShowMasteryLabel(&r, box);
        normal_.rows.clear();
        SkillWindow::DrawText();
        ASSERT_EQ(normal_.rows.size(), 3u) << c.slide;
        EXPECT_EQ(normal_.rows[0].text, "7");
        // The text is centred by its width, 6 for each character: 165 + (253 - 6 - 165) / 2 = 206.
        EXPECT_EQ(normal_.rows[0].x, 165 + (253 - 6 - 165) / 2);
        // The points move with the panel: y is 578 at a slide of 256 and 734 at 100, which is
        // below a screen 600 high.
        EXPECT_EQ(normal_.rows[0].y, 834 - c.slide);
        EXPECT_EQ(normal_.rows[1].text, "12");
        // The difference is negative here and integer division cuts towards zero: -9 / 2 is -4, so
        // the text starts at 246.
        EXPECT_EQ(normal_.rows[1].x, 250 + (253 - 12 - 250) / 2);
        EXPECT_EQ(normal_.rows[1].y, 834 - c.slide);
        EXPECT_EQ(normal_.rows[2].text, "43") << "the mastery total in hundredths";
        // The label keeps to the box it was given, so it stands at 99, 483 for both slides while
        // the points move.
        EXPECT_EQ(normal_.rows[2].x, 116 - 17);
        EXPECT_EQ(normal_.rows[2].y, 512 - 29);
    }
    // The label from the last pass was set as well, so the empty result shows that it too goes
    // with the closed panel.
    SkillWindow::bOpen = 0;
    normal_.rows.clear();
    SkillWindow::DrawText();
    EXPECT_TRUE(normal_.rows.empty()) << "a closed panel shows no points";
}

} // namespace
} // namespace skills_test
