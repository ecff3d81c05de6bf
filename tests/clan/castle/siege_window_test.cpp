// The castle menu driven with the mouse: the tax knob and its drag, what a member who is not the
// chief may do, the icons' hit pitch, the soldiers and the tower elements with their boxes and
// prices, the treasury withdrawal; the owner-buff timer, the HUD time-out and the movie buttons.
#include "siege_fixture.h"

#include "base/shell_state.h"
#include "net/links_fixture.h"
#include "messages/skill_requests.h"
#include "support/message_box_guard.h"
#include "world/video_rect.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

namespace siege_test {
namespace {

using SiegeWindowTest = SiegeFixture;

// Drives the castle menu with a simulated mouse, one window step at a time, and reads back the
// window's fields, the castle settings and the player's gold. The tests on the plain fixture have
// no field link, so a purchase there cannot be sent and has to leave counts, elements and gold as
// they were. The link fixture further down connects to a scripted peer, where the same purchases
// go through and the bytes sent are compared. Counts and treasury values are set after the menu is
// opened, because opening it fills the settings from the message.
TEST_F(SiegeWindowTest, TheKnobGivesTheTaxAndADragBeyondTheBarSnapsBackAndEnds) {
    struct Case {
        const char* what;
        int knobX, tax;
    } const positions[] = {{"the bar's left end", 96, 0},
                           {"one step", 110, 1},
                           {"the middle", 204, 5},
                           {"the right end", 314, 10}};
    OpenMenu(0);
    for (const auto& c : positions) {
        // The chosen tax is worked out while the text is drawn, so after moving the knob DrawText
        // must run before chosenTax is read. A step is 22 pixels from 94: 204 gives (204 - 94) /
        // 22 = 5 and 314 gives 10. At 110, short of the full step at 116, the tax is already 1.
        SiegeWindow::menu.knobX = c.knobX;
        SiegeWindow::DrawText();
        EXPECT_EQ(SiegeWindow::menu.chosenTax, c.tax) << c.what;
    }

    // The last number is whether the drag is still on while the button is held: leaving the bar on
    // either side ends it and puts the knob at the nearer end, 96 or 314.
    struct Drag {
        const char* what;
        int toX, knobX, dragging;
    } const drags[] = {
        {"inside the bar", 200, 200, 1},
        {"left of the bar", 40, 96, 0},
        {"right of the bar", 500, 314, 0},
    };
    for (const Drag& d : drags) {
        OpenMenu(5); // the knob at 204
        pointer.MoveTo(204, 160);
        // Moving the pointer already runs a step, so the hover is known before the press; the
        // press on the knob then starts the drag.
        ASSERT_EQ(SiegeWindow::menu.sliderHover, 1);
        pointer.Press();
        ASSERT_EQ(SiegeWindow::menu.sliderDrag, 1) << d.what;
        pointer.MoveTo(d.toX, 160);
        pointer.Step(); // the knob follows, then snaps when it left the bar
        EXPECT_EQ(SiegeWindow::menu.knobX, d.knobX) << d.what;
        EXPECT_EQ(SiegeWindow::menu.sliderDrag, d.dragging) << d.what;
        // Only the drag inside the bar is still on here; for the other two the release must not
        // start anything again.
        pointer.Release();
        EXPECT_EQ(SiegeWindow::menu.sliderDrag, 0);
    }

    // A click on the track away from the knob moves it there; one near it starts a drag.
    OpenMenu(0);
    Click(250, 160);
    EXPECT_EQ(SiegeWindow::menu.knobX, 250);
    EXPECT_EQ(SiegeWindow::menu.sliderDrag, 0);
}

// The button goes up before the step that would snap the knob back, so the release has to be
// bounded as well. At 22 pixels a percent, a knob left at 600 would stand for about 23 percent.
TEST_F(SiegeWindowTest, ADragLetGoOffTheBarNeverSendsMoreThanTenPercent) {
    OpenMenu(5);
    pointer.MoveTo(204, 160);
    pointer.Press();
    pointer.MoveTo(600, 160); // the knob follows the mouse off the bar for one step
    pointer.Release();
    SiegeWindow::DrawText();
    EXPECT_EQ(SiegeWindow::menu.knobX, 314);
    EXPECT_EQ(SiegeWindow::menu.chosenTax, 10);
}

TEST_F(SiegeWindowTest, AMemberWhoIsNotTheChiefSwitchesAndCancelsButChangesNothing) {
    cldata.myPos = CLAN_POS_MEMBER;
    OpenMenu(4);
    ASSERT_EQ(SiegeWindow::menu.menuOpen, 1);
    // Copied after the menu is open, since the settings from the message are in place only then.
    const sCASTLE_SETTINGS before = CastleSettings;
    Click(250, 160); // the tax track
    // The knob still stands where a tax of 4 put it, at 182, and not at the 250 that was clicked.
    EXPECT_EQ(SiegeWindow::menu.knobX, 22 * 4 + 94);
    Click(WITHDRAW_X, WITHDRAW_Y);
    // Neither a box nor a message may appear: the click is ignored, not refused with a notice.
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
    EXPECT_EQ(OpenMessage(), -1);
    Click(SWITCH_X, SWITCH_Y);
    EXPECT_EQ(SiegeWindow::menu.menuPage, 2) << "the defence page";
    Click(SOLDIERS_TAB_X, SOLDIERS_TAB_Y);
    EXPECT_EQ(SiegeWindow::menu.soldierTab, 1);
    Click(TopIconX(0), TOP_ICON_Y);
    EXPECT_EQ(AmountBoxes[16].open, 0) << "no soldiers for a member";
    Click(TopIconX(2), BOTTOM_ICON_Y);
    Click(SlotX(3), SLOT_Y);
    // The whole struct is compared, so a change to any setting shows up, not just one to the
    // option or the selected slot.
    EXPECT_EQ(0, std::memcmp(&before, &CastleSettings, sizeof before)) << "no option and no slot";
    Click(TOWERS_TAB_X, TOWERS_TAB_Y);
    EXPECT_EQ(SiegeWindow::menu.soldierTab, 0);
    Click(SWITCH_X, SWITCH_Y);
    EXPECT_EQ(SiegeWindow::menu.menuPage, 1);
    Click(OK_X, OK_Y);
    EXPECT_EQ(SiegeWindow::menu.menuOpen, 1) << "OK does nothing for a member";
    EXPECT_EQ(Info().money, 10000000);
    Click(CANCEL_X, CANCEL_Y);
    EXPECT_EQ(SiegeWindow::menu.menuOpen, 0);
    EXPECT_EQ(SiegeWindow::menu.menuPage, 0);
    // Closing puts the knob and the arrow at 83, left of the bar's end at 96, so a closed menu
    // holds no position that stands for a tax.
    EXPECT_EQ(SiegeWindow::menu.knobX, 83);
    EXPECT_EQ(SiegeWindow::menu.taxArrowX, 83);
}

// A rectangle's edges do not count: the first begins at 106, which misses, and 107 hits. With a
// pitch of 84 the third begins at 274, and 303 is its last hit. The hit places are therefore not
// the drawn ones, and a change to either has to keep the two apart.
TEST_F(SiegeWindowTest, TopIconsAreHitEightyFourPixelsApartAndOptionsChosenBelow) {
    OpenMenu();
    Click(SWITCH_X, SWITCH_Y);
    struct Case {
        const char* what;
        int x, y, hover;
    } const cases[] = {
        {"first icon", 107, 165, 1},
        {"second icon where it is hit", 191, 179, 2},
        {"second icon's drawn left edge, before its hit rectangle", 189, 179, 0},
        {"third icon right of where it is drawn", 303, 179, 3},
        {"third icon past its hit rectangle", 304, 179, 0},
        {"bottom row first", 121, 301, 4},
        {"bottom row third", 289, 301, 6},
        {"a rectangle's edge is outside", 106, 179, 0},
    };
    for (const Case& c : cases) {
        // The pointer is only placed here and Main is run once by hand, so the hover comes from
        // exactly one step without a click.
        MouseAt(c.x, c.y);
        SiegeWindow::Main();
        EXPECT_EQ(SiegeWindow::menu.iconHover, c.hover) << c.what;
    }
    for (int option = 1; option <= 3; ++option) {
        Click(TopIconX(option - 1), BOTTOM_ICON_Y);
        EXPECT_EQ(CastleSettings.option, option);
    }
    for (int j = 0; j < CASTLE_TOWER_SLOTS; ++j) {
        // The field holds the slot's own number from 1 and not just a flag: choosing the third
        // slot leaves 0, 0, 3, 0, 0, 0. Choosing one clears the others.
        Click(SlotX(j) + 2, SLOT_Y);
        for (int i = 0; i < CASTLE_TOWER_SLOTS; ++i)
            EXPECT_EQ(CastleSettings.towers[i].selected, i == j ? j + 1 : 0) << j;
    }
}

// A request above the room is cut down to it, not refused: at 19 soldiers, five asked for become
// one. Since that one cannot be sent here, the count goes back to 19 and nothing is booked as
// spent.
TEST_F(SiegeWindowTest, SoldiersAreCappedAtTwentyAndChargedOnlyWhenTheSettingsGo) {
    struct Case {
        const char* what;
        int kind, before, typed, after;
    } const cases[] = {
        {"five asked at nineteen", 1, 19, 5, 19},
        {"none bought", 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        OpenMenu();
        // Kinds count from 1 and the array from 0. The pending kind is what BuySoldiers works on,
        // so it must be set before the call.
        CastleSettings.soldierCounts[c.kind - 1] = static_cast<uint8_t>(c.before);
        SiegeWindow::menu.soldierKindPending = c.kind;
        EXPECT_EQ(SiegeWindow::SoldierRoom(), 20 - c.before) << c.what;
        // No field link here: the settings do not go, so nothing is bought or paid.
        EXPECT_EQ(SiegeWindow::BuySoldiers(c.typed), 0) << c.what;
        EXPECT_EQ(CastleSettings.soldierCounts[c.kind - 1], c.after) << c.what;
        EXPECT_EQ(Info().money, 10000000) << c.what;
        EXPECT_EQ(SiegeWindow::treasury.spent, 0);
    }
    // Gold short of the price shows message 3 and buys nothing.
    Info().money = 100000;
    SiegeWindow::menu.soldierKindPending = 3;
    CastleSettings.soldierCounts[2] = 0;
    EXPECT_EQ(SiegeWindow::BuySoldiers(1), 0);
    EXPECT_EQ(MessageRows[3].open, 1);
    EXPECT_EQ(CastleSettings.soldierCounts[2], 0);
}

TEST_F(SiegeWindowTest, TheSoldierIconsOpenTheAmountBoxOnlyBelowTwenty) {
    OpenMenu();
    Click(SWITCH_X, SWITCH_Y);
    Click(SOLDIERS_TAB_X, SOLDIERS_TAB_Y);
    CastleSettings.soldierCounts[0] = 20;
    CastleSettings.soldierCounts[1] = 19;
    Click(TopIconX(0), TOP_ICON_Y);
    // The click notes the kind even when the box stays closed, so a pending kind does not mean
    // that an amount is being asked for.
    EXPECT_EQ(SiegeWindow::menu.soldierKindPending, 1);
    EXPECT_EQ(AmountBoxes[16].open, 0) << "twenty open no box";
    Click(TopIconX(1), TOP_ICON_Y);
    EXPECT_EQ(SiegeWindow::menu.soldierKindPending, 2);
    EXPECT_EQ(AmountBoxes[16].open, 1);
}

// Changing an element is free and takes effect at once, while the first one on a slot costs gold
// and waits for a confirmation. The message gives slot 1 the element 2 and leaves slot 2 empty, so
// both ways are taken in one menu.
TEST_F(SiegeWindowTest, AnElementOnASlotThatHasOneIsFreeAndTheFirstIsConfirmed) {
    const std::vector<uint8_t> m = SettingsMessage(2, {2, 0, 0, 0, 0, 1});
    SiegeWindow::OpenCastleMenu(m.data(), static_cast<int>(m.size()));
    Click(SWITCH_X, SWITCH_Y);
    // Slot 1 is selected without a click, so the first icon click below already has a slot to act
    // on.
    ASSERT_EQ(CastleSettings.towers[0].selected, 1);
    Click(TopIconX(2), TOP_ICON_Y); // fire on slot 1, which has lightning
    EXPECT_EQ(CastleSettings.towers[0].kind, 3);
    EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
    EXPECT_EQ(Info().money, 10000000);

    Click(SlotX(1), SLOT_Y); // slot 2 has none
    Click(TopIconX(0), TOP_ICON_Y);
    // Until the confirmation the slot stays empty and the element is held only in elementPending.
    EXPECT_EQ(CastleSettings.towers[1].kind, 0);
    EXPECT_EQ(SiegeWindow::menu.elementPending, 1);
    ASSERT_EQ(ConfirmBoxes[36].open, 1);
    EXPECT_STREQ(ConfirmBoxes[36].callerText, "ICE");

    // The confirmation: gold is checked first; without a field link the element is not bought.
    Info().money = 499999;
    // One gold below the price of 500,000. Both refusals return 0, so message 3 is what tells the
    // lack of gold from the missing link.
    EXPECT_EQ(SiegeWindow::BuyTowerElement(), 0);
    EXPECT_EQ(MessageRows[3].open, 1);
    Info().money = 600000;
    EXPECT_EQ(SiegeWindow::BuyTowerElement(), 0);
    EXPECT_EQ(CastleSettings.towers[1].kind, 0);
    EXPECT_EQ(Info().money, 600000);
}

// An amount has to fit both the treasury and the copy of what is left. The cases run in order and
// share that copy: 2000 taken from 3000 leaves 1000, so 1500 is then refused although the treasury
// field was set to 5000.
TEST_F(SiegeWindowTest, AWithdrawalAboveTheTreasuryOrItsCopyIsDropped) {
    OpenMenu();
    Click(WITHDRAW_X, WITHDRAW_Y);
    EXPECT_EQ(AmountBoxes[15].open, 0);
    EXPECT_EQ(MessageRows[60].open, 1) << "no tax to take out";
    SiegeWindow::treasury.treasury = 5000;
    SiegeWindow::treasury.treasuryLeft = 3000;
    Click(WITHDRAW_X, WITHDRAW_Y);
    EXPECT_EQ(AmountBoxes[15].open, 1);
    struct Case {
        const char* what;
        int amount, accepted, left;
    } const cases[] = {
        {"above the treasury", 6000, 0, 3000},
        {"above the copy held", 4000, 0, 3000},
        {"within both", 2000, 1, 1000},
        {"above what is left now", 1500, 0, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SiegeWindow::WithdrawTreasury(c.amount), c.accepted) << c.what;
        EXPECT_EQ(SiegeWindow::treasury.treasuryLeft, c.left) << c.what;
    }
    // The 1000 left would cover these 100, so it is the closed menu that refuses them.
    SiegeWindow::CloseMenu();
    EXPECT_EQ(SiegeWindow::WithdrawTreasury(100), 0) << "a closed menu takes nothing out";
}

// Seven minutes are 29,400 steps, at 70 steps a second. The buff is removed once the timer is past
// that number, not when it reaches it, which is why one further step makes the difference.
TEST_F(SiegeWindowTest, TheOwnerBuffTimerRemovesTheOptionBuffsAfterSevenMinutes) {
    OpenMenu();
    SiegeWindow::ApplyOwnerBuff(2);
    ASSERT_TRUE(Runs(0x09010005));
    // This buff was not started by option 2; it shows that the timer takes away the other option's
    // buff too.
    Running(0x09010004, 600);
    Steps(OWNER_BUFF_STEPS + 1);
    EXPECT_TRUE(Runs(0x09010005)) << "the timer has not passed 29,400 yet";
    Steps(1);
    EXPECT_FALSE(Runs(0x09010005));
    EXPECT_FALSE(Runs(0x09010004));
    EXPECT_EQ(SiegeWindow::ownerBuffTimer, OWNER_BUFF_STOPPED);
    Steps(10);
    EXPECT_EQ(SiegeWindow::ownerBuffTimer, OWNER_BUFF_STOPPED) << "it rests once run out";
}

TEST_F(SiegeWindowTest, TheHudTurnsOffAfterEighteenHundredStepsWithoutATimeUpdate) {
    SiegeWindow::castle.totalSeconds = 1800;
    SiegeWindow::SetSiegeTime(1800);
    // A score is put in beforehand, so that the reset at the time-out can be seen.
    SiegeWindow::scores[3] = {1, 40, -1, "", 99, nullptr};
    ASSERT_EQ(SiegeWindow::hud.hudOn, 1);
    // After exactly this many steps the HUD is still on; the next one turns it off.
    Steps(SIEGE_HUD_IDLE_STEPS);
    EXPECT_EQ(SiegeWindow::hud.hudOn, 1);
    Steps(1);
    EXPECT_EQ(SiegeWindow::hud.hudOn, 0);
    EXPECT_EQ(SiegeWindow::scores[3].active, 0) << "the scores are reset";
    EXPECT_EQ(SiegeWindow::hud.minutes, 0);
}

// The cases build on each other: the last click hits no button and must leave the 150 that the
// middle button has just set. The frame cap has to follow the interval each time.
TEST_F(SiegeWindowTest, TheMovieButtonsSetTheRedrawIntervalAndCloseStopsTheMovie) {
    SiegeWindow::OpenMovieWindow("movie\\castle.wmv", "Castle");
    ASSERT_EQ(SiegeWindow::movie.movieOpen, 1);
    EXPECT_EQ(VideoState.drawInterval, 150);
    struct Case {
        int x, y, hover, interval;
    } const cases[] = {{156, 375, 1, 0}, {224, 375, 3, 300}, {190, 375, 2, 150}, {100, 200, 0, 150}};
    for (const Case& c : cases) {
        Click(c.x, c.y);
        EXPECT_EQ(SiegeWindow::movie.movieHover, c.hover) << c.x;
        EXPECT_EQ(VideoState.drawInterval, c.interval) << c.x;
        EXPECT_EQ(FrameCapMs, c.interval) << "the frame loop draws under it";
    }
    Click(294, 374);
    EXPECT_EQ(SiegeWindow::movie.movieOpen, 0);
    EXPECT_EQ(VideoState.playing, 0);
}

// The castle settings over a field link to the scripted peer.
class SiegeSettingsLinkTest : public net_test::LinksTest {
  protected:
    testing_support::SiegeWindowGuard siege_;
    // The OK click passes the boxes' gate.
    testing_support::MessageBoxGuard boxes_;
    ScopedBytes<sCLAN_DATA> clan_{cldata};
    ScopedValue<smUNITINFO*> info_{PlayerInfo};
    ScopedValue<DWORD> saveSent_{dwSaveSentTime, 0};
    sFIELD field{};

    // The base set-up comes first, because the player unit used on the next line has to exist. The
    // player is made chief of the clan that owns the castle, so that the menu accepts changes.
    void SetUp() override {
        LinksTest::SetUp();
        PlayerInfo = &PlayerUnit->smCharInfo;
        PlayerInfo->money = 10000000;
        PlayerInfo->clanCode = OWN_CLAN;
        SiegeWindow::castle = {};
        SiegeWindow::castle.ownerClan = NormalizeClanCode(OWN_CLAN);
        SiegeWindow::menu = {};
        SiegeWindow::treasury = {};
        CastleSettings = {};
        cldata = sCLAN_DATA{};
        cldata.myPos = CLAN_POS_CHIEF;
    }
    // The field is reached through the pair's entry at the player's stage slot, so both have to be
    // set before the area connection is asked for. A failed assertion only leaves this helper; the
    // test itself carries on.
    void Connect() {
        ASSERT_NE(ConnectServerLinks(), nullptr);
        field.ServerKind = FIELD_SERVER_USER;
        field.FieldNumber = 7;
        PlayStagePair.field[0] = &field;
        PlayerUnit->stageSlot = 0;
        ASSERT_NE(GetAreaConnection(), nullptr);
    }
    // The count is the total for the whole test, not the number since the last call, and the
    // newest message is returned.
    std::vector<BYTE> Sent(int count) {
        EXPECT_TRUE(PeerTook(MSG_CASTLE_SETTINGS, count));
        return LastTaken(MSG_CASTLE_SETTINGS).bytes;
    }
    // Copied rather than cast, so the offset need not be aligned. A message that is too short
    // gives 0 instead of a read past its end.
    static int32_t Int32At(const std::vector<BYTE>& m, size_t at) {
        int32_t v = 0;
        if (at + 4 <= m.size()) std::memcpy(&v, m.data() + at, 4);
        return v;
    }
};

// Gold is taken with the purchase and its settings message, so the later OK sends the same
// settings with nothing spent. This keeps a soldier from being paid for twice.
TEST_F(SiegeSettingsLinkTest, SoldiersAreChargedOnceTheSettingsWentAndOkSendsThemAtTheirPlaces) {
    Connect();
    const std::vector<uint8_t> open = SiegeFixture::SettingsMessage(7, {1, 2, 3, 0, 2, 1}, {20, 19, 0}, 2);
    SiegeWindow::OpenCastleMenu(open.data(), static_cast<int>(open.size()));
    ASSERT_EQ(SiegeWindow::menu.menuOpen, 1);
    EXPECT_TRUE(PeerTook(MSG_SIEGE_REQUEST)) << "the treasury is asked for";

    // Five asked at nineteen: one bought, one paid for.
    SiegeWindow::menu.soldierKindPending = 2;
    EXPECT_EQ(SiegeWindow::BuySoldiers(5), 1);
    EXPECT_EQ(CastleSettings.soldierCounts[1], 20);
    EXPECT_EQ(PlayerInfo->money, 10000000 - 100000);
    std::vector<BYTE> m = Sent(1);
    ASSERT_EQ(m.size(), 84u);
    EXPECT_EQ(Int32At(m, 60), 100000) << "the gold this change spent";
    // Cleared once sent; otherwise the next settings message would report the same 100,000 again.
    EXPECT_EQ(SiegeWindow::treasury.spent, 0);
    EXPECT_EQ(SiegeWindow::BuySoldiers(1), 0) << "twenty of a kind: nothing more";

    // The chief's OK: the settings at their places, then the menu closes.
    SiegeWindow::menu.knobX = 22 * 4 + 94 + 4;
    SiegeWindow::DrawText();
    testing_support::PlayerPointer pointer{testing_support::InterfaceStep{"MessageBoxWindow", "SiegeWindow"}};
    pointer.Click(OK_X, OK_Y);
    EXPECT_EQ(SiegeWindow::menu.menuOpen, 0);
    m = Sent(2);
    ASSERT_EQ(m.size(), 84u);
    std::vector<BYTE> expected(84, 0);
    // The tax is the seventh number, at byte 24. The elements follow as 16-bit values from 28, the
    // soldier counts as single bytes from 52 and the option at 56. The rest, with the spent gold
    // at 60, must be zero, because all 84 bytes are compared.
    const int32_t head[7] = {84, static_cast<int32_t>(MSG_CASTLE_SETTINGS), 0, 1, 0, 0, 4};
    std::memcpy(expected.data(), head, sizeof head);
    const int16_t kinds[6] = {1, 2, 3, 0, 2, 1};
    std::memcpy(expected.data() + 28, kinds, sizeof kinds);
    expected[52] = 20, expected[53] = 20, expected[54] = 0;
    const int32_t option = 2;
    std::memcpy(expected.data() + 56, &option, 4);
    EXPECT_EQ(m, expected);
    EXPECT_EQ(PlayerInfo->money, 10000000 - 100000) << "OK charges nothing";

    // An amount box confirmed after the menu closed buys and charges nothing.
    SiegeWindow::menu.soldierKindPending = 3;
    EXPECT_EQ(SiegeWindow::BuySoldiers(1), 0);
    EXPECT_EQ(CastleSettings.soldierCounts[2], 0);
    EXPECT_EQ(PlayerInfo->money, 10000000 - 100000);
}

// No slot is clicked: the opened menu has slot 1 selected, so the pending element goes there and
// slot 2 stays empty.
TEST_F(SiegeSettingsLinkTest, TheFirstTowerElementIsPaidWhenItsSettingsWent) {
    Connect();
    const std::vector<uint8_t> open = SiegeFixture::SettingsMessage(0, {0, 0, 0, 0, 0, 0});
    SiegeWindow::OpenCastleMenu(open.data(), static_cast<int>(open.size()));
    SiegeWindow::menu.elementPending = 3;
    EXPECT_EQ(SiegeWindow::BuyTowerElement(), 1);
    EXPECT_EQ(CastleSettings.towers[0].kind, 3);
    EXPECT_EQ(CastleSettings.towers[1].kind, 0);
    EXPECT_EQ(PlayerInfo->money, 10000000 - 500000);
    const std::vector<BYTE> m = Sent(1);
    EXPECT_EQ(Int32At(m, 60), 500000);
    // Two 16-bit elements lie in these four bytes; the mask keeps the first slot's.
    EXPECT_EQ(Int32At(m, 28) & 0xFFFF, 3);
}

} // namespace
} // namespace siege_test
