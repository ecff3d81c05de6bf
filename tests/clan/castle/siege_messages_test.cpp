// The castle messages as the siege window takes them, each from a fixture to the state it leaves:
// the castle menu only for the owner clan, the scores row by row, the siege clock, the treasury
// answer, the owner buff with its timer, the crowns, the castle items and the movie window.
#include "siege_fixture.h"

#include "support/temp_dir.h"
#include "world/video_rect.h"

#include <gtest/gtest.h>

#include <string>

namespace siege_test {
namespace {

using SiegeMessagesTest = SiegeFixture;

// Running-skill codes that ApplyOwnerBuff switches. The buff test sees option 2 start ATTACK and
// option 3 start EVASION; it starts ABSORPTION by hand, as a leftover that a change of option must
// clear.
constexpr uint32_t ABSORPTION = 0x09010004, ATTACK = 0x09010005, EVASION = 0x09010006;
// Indexed by crown rank less one: rank 2 runs CROWNS[1].
constexpr uint32_t CROWNS[3] = {0x0F010001, 0x0F010002, 0x0F010003};

// The 176-byte score message: the total at +40, the tower bytes at +44, the codes at +56 and the
// scores at +96.
std::vector<uint8_t> Scores(int total, std::vector<std::pair<int32_t, int32_t>> rows,
                            std::vector<int8_t> towers, int size = 176) {
    // Built at the full 176 bytes whatever the size asked for, so every field has room while it is
    // written; the cut comes last.
    std::vector<uint8_t> m(176);
    SiegeFixture::Put32(m, 0, size);
    SiegeFixture::Put32(m, 4, MSG_CASTLE_SETTINGS);
    // The 2 at +12 tells the scores from the castle settings, which carry the same message code
    // with a 1 there.
    SiegeFixture::Put32(m, 12, 2);
    SiegeFixture::Put32(m, 40, total);
    for (size_t i = 0; i < towers.size(); ++i)
        m[44 + i] = static_cast<uint8_t>(towers[i]);
    // Ten rows fit: the codes run from +56 to +95, so an eleventh code would land on the first
    // score at +96.
    for (size_t r = 0; r < rows.size(); ++r) {
        SiegeFixture::Put32(m, 56 + 4 * r, rows[r].first);
        SiegeFixture::Put32(m, 96 + 4 * r, rows[r].second);
    }
    // The cut drops whatever lies past the size, while the first word still agrees with the real
    // length. With size 64 the codes of rows 0 and 1 survive, and no score does.
    m.resize(static_cast<size_t>(size));
    return m;
}

// Equal clan codes are not enough to open the menu: in the third case player and owner are both 0
// and it must stay shut. The 56-byte case ends just before the option, which starts at +56.
TEST_F(SiegeMessagesTest, TheCastleMenuOpensOnlyForTheOwnerClanWithTheSettingsItCarries) {
    struct Case {
        const char* what;
        int32_t clan, owner;
        int size, opens;
    } const cases[] = {
        {"the owner clan", OWN_CLAN, NormalizeClanCode(OWN_CLAN), CASTLE_SETTINGS_SIZE, 1},
        {"another clan", 7654321, NormalizeClanCode(OWN_CLAN), CASTLE_SETTINGS_SIZE, 0},
        {"no clan while nobody owns the castle", 0, 0, CASTLE_SETTINGS_SIZE, 0},
        {"a message that ends before its fields", OWN_CLAN, NormalizeClanCode(OWN_CLAN), 56, 0},
    };
    // Menu and settings are cleared for each case, so values left by the first, successful opening
    // cannot pass for a result of the later ones.
    for (const Case& c : cases) {
        SiegeWindow::menu = {};
        CastleSettings = {};
        Info().clanCode = c.clan;
        SiegeWindow::castle.ownerClan = c.owner;
        // The tax in force, 2, differs from the 7 in the message, so the checks can tell which one
        // places the knob and which the arrow.
        CastleTax::percent = 2;
        const std::vector<uint8_t> m = SettingsMessage(7, {1, 2, 3, 0, 2, -1}, {20, 5, 0}, 3, c.size);
        // The call returns 1 for a refused message too; only menuOpen tells whether the menu came
        // up.
        EXPECT_EQ(SiegeWindow::OpenCastleMenu(m.data(), static_cast<int>(m.size())), 1);
        EXPECT_EQ(SiegeWindow::menu.menuOpen, c.opens) << c.what;
        if (!c.opens) {
            // The message carries option 3, or lost it in the cut, so 0 shows that a refused
            // message leaves the settings alone.
            EXPECT_EQ(CastleSettings.option, 0) << c.what;
            continue;
        }
        EXPECT_EQ(SiegeWindow::menu.menuPage, 1);
        EXPECT_EQ(SiegeWindow::menu.chosenTax, 7);
        // The knob follows the chosen tax, 22 * 7 + 94 = 248, and the arrow the tax in force, 22 *
        // 2 + 86 = 130.
        EXPECT_EQ(SiegeWindow::menu.knobX, 22 * 7 + 94);
        EXPECT_EQ(SiegeWindow::menu.taxArrowX, 22 * 2 + 86);
        EXPECT_EQ(CastleSettings.option, 3);
        const int kinds[6] = {1, 2, 3, 0, 2, -1};
        // The kinds arrive as signed 16-bit values, so -1 must come through as -1. Opening selects
        // the first tower slot and no other.
        for (int j = 0; j < CASTLE_TOWER_SLOTS; ++j) {
            EXPECT_EQ(CastleSettings.towers[j].kind, kinds[j]) << j;
            EXPECT_EQ(CastleSettings.towers[j].selected, j == 0 ? 1 : 0) << j;
        }
        EXPECT_EQ(CastleSettings.soldierCounts[0], 20);
        EXPECT_EQ(CastleSettings.soldierCounts[1], 5);
    }
}

TEST_F(SiegeMessagesTest, ScoresFillTheirRowsAndKeepTheOthersWithinTheMessage) {
    // Row 4 is filled beforehand and lies beyond the four rows sent, so its code and score in the
    // message are both 0.
    SiegeWindow::scores[4] = {1, 77, -1, "Kept", 4444, nullptr};
    const std::vector<uint8_t> first = Scores(1000, {{11, 600}, {0, 50}, {13, 0}, {14, 300}}, {2, 1, -1, 0});
    SiegeWindow::SetSiegeScores(first.data(), static_cast<int>(first.size()));
    // Points into the live table, so the checks after each later message see the current rows
    // without fetching them again.
    const SiegeScoreRow* s = SiegeWindow::scores;
    EXPECT_EQ(s[0].active, 1);
    EXPECT_EQ(s[0].clanCode, 11);
    EXPECT_EQ(s[0].score, 600);
    EXPECT_GE(s[0].markSlot, 0) << "the mark is asked of the cache";
    EXPECT_EQ(s[1].active, 0) << "a row without a code";
    EXPECT_EQ(s[2].active, 0) << "a row without a score";
    EXPECT_EQ(s[3].score, 300);
    EXPECT_EQ(s[4].score, 77) << "a row the message leaves empty keeps its value";
    EXPECT_STREQ(s[4].clanName, "Kept");
    EXPECT_EQ(SiegeWindow::hud.totalScore, 1000);
    EXPECT_EQ(SiegeWindow::hud.towerCounts[0], 2);
    EXPECT_EQ(SiegeWindow::hud.towerCounts[2], -1);

    // The cached clan's name reaches its row with the next scores.
    std::strcpy(ClanInfo[s[0].markSlot].record.name, "Ironhold");
    // Sending the same scores again is what copies the name: the row takes it from the ClanInfo
    // entry at its markSlot while the message is handled.
    SiegeWindow::SetSiegeScores(first.data(), static_cast<int>(first.size()));
    EXPECT_STREQ(s[0].clanName, "Ironhold");

    // A message that ends inside the rows: only what it holds is read.
    const std::vector<uint8_t> shortOne = Scores(500, {{21, 10}, {22, 20}, {23, 30}}, {5, 5, 5, 5}, 64);
    // At 64 bytes the code 21 of row 0 is present but its score at +96 is not, so the row keeps
    // code 11 instead of mixing a new code with an old score. The tower bytes at +44 to +47 are
    // inside and are taken.
    SiegeWindow::SetSiegeScores(shortOne.data(), static_cast<int>(shortOne.size()));
    EXPECT_EQ(s[0].clanCode, 11) << "its scores lie past its end";
    EXPECT_EQ(SiegeWindow::hud.towerCounts[3], 5) << "its tower bytes lie inside";
    // Cut at 44 bytes, exactly where the tower bytes begin, so the counts stay at the 5 of the
    // message before.
    const std::vector<uint8_t> tiny = Scores(900, {{31, 10}}, {9, 9, 9, 9}, 44);
    SiegeWindow::SetSiegeScores(tiny.data(), static_cast<int>(tiny.size()));
    EXPECT_EQ(SiegeWindow::hud.towerCounts[0], 5);
    // Neither the 500 of the 64-byte message nor the 900 of this one replaces the total, although
    // +40 to +43 lies inside both.
    EXPECT_EQ(SiegeWindow::hud.totalScore, 1000);

    // Unlike a score message, the reset also empties row 4, which every message so far had left as
    // it was.
    SiegeWindow::ResetSiegeScores();
    for (const SiegeScoreRow& row : SiegeWindow::scores) {
        EXPECT_EQ(row.active, 0);
        EXPECT_EQ(row.score, 0);
    }
    EXPECT_EQ(SiegeWindow::hud.towerCounts[0], 0);
    EXPECT_EQ(SiegeWindow::hud.hudIdle, SIEGE_HUD_IDLE_STEPS);
}

// The remaining seconds split into a clock: 3725 is 1 * 3600 + 2 * 60 + 5, shown as 1, 2 and 5.
// The siege's total decides whether the HUD comes on, and no time left acts as a reset even with a
// total of 7200.
TEST_F(SiegeMessagesTest, TheSiegeTimeSetsTheClockAndTheHudFollowsTheTotal) {
    struct Case {
        const char* what;
        int seconds, total;
        int hours, minutes, secs, hudOn, hudIdle;
    } const cases[] = {
        {"half an hour left", 1800, 1800, 0, 30, 0, 1, 0},
        {"over an hour", 3725, 7200, 1, 2, 5, 1, 0},
        {"no total: the HUD is off", 59, 0, 0, 0, 59, 0, 77},
        {"no time left: reset", 0, 7200, 0, 0, 0, 0, SIEGE_HUD_IDLE_STEPS},
    };
    for (const Case& c : cases) {
        SiegeWindow::hud = {};
        // 77 is a marker that tells three outcomes apart: 0 when the HUD comes on,
        // SIEGE_HUD_IDLE_STEPS after a reset, and 77 still there when the total is 0 and the
        // counter is not touched.
        SiegeWindow::hud.hudIdle = 77;
        SiegeWindow::hud.startX = 300;
        // The total is held in 16 bits signed, so a case may not go past 32767 seconds.
        SiegeWindow::castle.totalSeconds = static_cast<int16_t>(c.total);
        SiegeWindow::SetSiegeTime(c.seconds);
        EXPECT_EQ(SiegeWindow::hud.hours, c.hours) << c.what;
        EXPECT_EQ(SiegeWindow::hud.minutes, c.minutes) << c.what;
        EXPECT_EQ(SiegeWindow::hud.seconds, c.secs) << c.what;
        EXPECT_EQ(SiegeWindow::hud.hudOn, c.hudOn) << c.what;
        EXPECT_EQ(SiegeWindow::hud.hudIdle, c.hudIdle) << c.what;
    }
    SiegeWindow::castle.totalSeconds = 0;
    // Time is left but there is no total, and startX must be 0 afterwards, whatever the last case
    // left of its 300.
    SiegeWindow::SetSiegeTime(10);
    EXPECT_EQ(SiegeWindow::hud.startX, 0) << "the start picture goes back";
}

TEST_F(SiegeMessagesTest, TheSiegeResultEndsTheHudAndOpensTheWinnersOrTheLosersBox) {
    // The two texts are written to a temporary game folder that must outlive the loop, since the
    // result box reads its lines from there. The line end is not part of the line that is
    // compared.
    testing_support::ScopedGameDir game;
    game.dir().write("image/Dovarada/help/CastleWin.sin", "won\r\n");
    game.dir().write("image/Dovarada/help/CastleLose.sin", "lost\r\n");
    struct Case {
        const char* what;
        int32_t clan;
        const char* firstLine;
    } const cases[] = {
        {"the owner clan", OWN_CLAN, "won"},
        {"another clan", 7654321, "lost"},
        {"no clan", 0, "lost"},
    };
    // Each case turns the HUD on and fills a score row again, because the call before it has
    // cleared both. A player without a clan counts as a loser.
    for (const Case& c : cases) {
        Info().clanCode = c.clan;
        SiegeWindow::hud.hudOn = 1;
        SiegeWindow::hud.hudIdle = 0;
        SiegeWindow::scores[0] = {1, 10, -1, "", 5, nullptr};
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            ClearHelpSlot(i);
        SiegeWindow::ShowSiegeResult();
        EXPECT_EQ(SiegeWindow::hud.hudOn, 0) << c.what;
        EXPECT_EQ(SiegeWindow::hud.hudIdle, SIEGE_HUD_IDLE_STEPS) << c.what;
        EXPECT_EQ(SiegeWindow::scores[0].active, 0) << c.what;
        // The box is looked for in slot 0, which holds only because all slots were emptied just
        // before the call.
        const sHELP_BOX_SLOT& box = HelpBoxWindow::slots[0];
        EXPECT_EQ(box.type, 20) << c.what;
        EXPECT_EQ(box.x, 50) << c.what;
        EXPECT_EQ(box.y, 45) << c.what;
        EXPECT_EQ(box.columns, 9) << c.what;
        EXPECT_EQ(box.rows, 10) << c.what;
        EXPECT_EQ(box.colour, 0x7D000F80u) << c.what;
        ASSERT_NE(box.lines[0], nullptr) << c.what;
        EXPECT_STREQ(box.lines[0], c.firstLine) << c.what;
    }
    for (int i = 0; i < HELP_BOX_SLOTS; ++i)
        ClearHelpSlot(i);
}

// The same answer has two receivers: the castle menu while it is open, the clan notice board once
// it is closed. In both, a paid amount is added to the player's gold.
TEST_F(SiegeMessagesTest, TheTreasuryAnswerFillsTheOpenMenuOrTheNoticeBoard) {
    OpenMenu();
    // Starts with treasury and treasuryLeft apart, 900 and 400, so an answer of 0 and 0 that wrote
    // either would show.
    SiegeWindow::treasury = {900, 400, 0};
    OnSiegeMoneyAnswer(0, 0);
    EXPECT_EQ(SiegeWindow::treasury.treasury, 900) << "left 0 and paid 0 change nothing";
    EXPECT_EQ(SiegeWindow::treasury.treasuryLeft, 400);
    EXPECT_EQ(Info().money, 10000000);
    // With nothing paid, the amount left sets both fields to 5000. The payout after it lowers
    // treasuryLeft to 3000 and raises the gold from 10000000 to 10002000.
    OnSiegeMoneyAnswer(5000, 0);
    EXPECT_EQ(SiegeWindow::treasury.treasury, 5000);
    EXPECT_EQ(SiegeWindow::treasury.treasuryLeft, 5000);
    OnSiegeMoneyAnswer(3000, 2000);
    EXPECT_EQ(SiegeWindow::treasury.treasuryLeft, 3000);
    EXPECT_EQ(Info().money, 10002000);

    // From here the answers go to the notice board. In state 3 money left moves it to 6 and opens
    // amount box 12, while none leaves it at 3 with message 40; in state 4 none takes it back to 1
    // without a message. In state 2 an amount left is ignored unless something was paid with it.
    SiegeWindow::CloseMenu();
    struct Case {
        const char* what;
        int state, left, paid;
        int stateAfter, reward, priceBox, message;
    } const cases[] = {
        {"a reward to take", 3, 800, 0, 6, 800, 1, -1},
        {"no reward while asking", 3, 0, 0, 3, 0, 0, 40},
        {"no reward while waiting", 4, 0, 0, 1, 0, 0, -1},
        {"another state", 2, 800, 0, 2, 0, 0, -1},
        {"a payout in any state", 2, 100, 700, 2, 100, 0, -1},
    };
    for (const Case& c : cases) {
        ResetMessageBoxTables();
        testing_support::NoticeBoardGuard::Clear();
        ClanNoticeBoard::state = c.state;
        // Read anew for each case, since the gold keeps what earlier payouts added.
        const int gold = Info().money;
        OnSiegeMoneyAnswer(c.left, c.paid);
        EXPECT_EQ(ClanNoticeBoard::state, c.stateAfter) << c.what;
        EXPECT_EQ(ClanNoticeBoard::rewardMoney, c.reward) << c.what;
        EXPECT_EQ(AmountBoxes[12].open, c.priceBox) << c.what;
        EXPECT_EQ(OpenMessage(), c.message) << c.what;
        EXPECT_EQ(Info().money, gold + c.paid) << c.what;
    }
}

TEST_F(SiegeMessagesTest, TheOwnerBuffFollowsTheOwnerClanAndRestartsItsTimer) {
    SiegeWindow::ApplyOwnerBuff(2);
    EXPECT_TRUE(Runs(ATTACK));
    // A second notice of the same option keeps the buffs as they are but restarts the timer.
    Running(ABSORPTION, 600);
    // ABSORPTION was just started by hand beside ATTACK, a pair that a fresh start of option 2
    // would not leave. Both surviving the call shows that the buffs were not replaced, and the
    // timer falling from 20000 to 0 that it was restarted all the same.
    SiegeWindow::ownerBuffTimer = 20000;
    SiegeWindow::ApplyOwnerBuff(2);
    EXPECT_TRUE(Runs(ATTACK));
    EXPECT_TRUE(Runs(ABSORPTION));
    EXPECT_EQ(SiegeWindow::ownerBuffTimer, 0);
    // Another option replaces all three.
    SiegeWindow::ApplyOwnerBuff(3);
    EXPECT_TRUE(Runs(EVASION));
    EXPECT_FALSE(Runs(ATTACK));
    EXPECT_FALSE(Runs(ABSORPTION));
    // A value without an option takes the option buffs away and restarts the timer.
    for (int none : {0, 9}) {
        // Option 3 is put back in each round, so there is a buff for the value without an option
        // to take away; the ASSERT makes sure of it.
        SiegeWindow::ApplyOwnerBuff(3);
        ASSERT_TRUE(Runs(EVASION));
        SiegeWindow::ownerBuffTimer = 5;
        SiegeWindow::ApplyOwnerBuff(none);
        EXPECT_FALSE(Runs(EVASION)) << "value " << none;
        EXPECT_EQ(SiegeWindow::ownerBuffTimer, 0);
    }
    SiegeWindow::ApplyOwnerBuff(3);
    // A player who left the owner clan loses them at the next notice.
    Info().clanCode = 42;
    // Option 1 is a different option from the running 3, yet nothing may start in its place: with
    // clan code 42 the old buff goes and no new one comes.
    SiegeWindow::ApplyOwnerBuff(1);
    EXPECT_FALSE(Runs(EVASION));
    EXPECT_FALSE(Runs(ABSORPTION));
}

TEST_F(SiegeMessagesTest, TheCrownRankSwitchesTheCrownBuff) {
    struct Case {
        int rank;
        int running; // the crown running after (index + 1), 0 none
    } const steps[] = {{1, 1}, {2, 2}, {2, 2}, {4, 2}, {-1, 2}, {3, 3}, {0, 0}};
    // The steps build on each other, so their order matters. Ranks 4 and -1 are out of range and
    // leave crown 2 running, rank 3 replaces it, and rank 0 takes the crown away.
    for (const auto& c : steps) {
        SetZezovuroCrown(c.rank);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Runs(CROWNS[i]), c.running == i + 1) << "rank " << c.rank << " crown " << i + 1;
    }
    // A crown already running is not started again.
    SetZezovuroCrown(1);
    // FindRunningSkill returns the position plus one, hence the slot - 1 below.
    const int slot = SkillWindow::FindRunningSkill(CROWNS[0]);
    // The elapsed count serves as a marker: starting the crown afresh would not keep 500.
    RunningSkillList[slot - 1].nElapsedSteps = 500;
    SetZezovuroCrown(1);
    EXPECT_EQ(RunningSkillList[slot - 1].nElapsedSteps, 500);
}

TEST_F(SiegeMessagesTest, CastleItemsStartTheirBuffOrReportTheRunningOne) {
    struct Case {
        const char* what;
        int kind;
        uint32_t code;
        int seconds;
    } const cases[] = {
        {"kind 1", 1, 0x09020001, 30},   {"kind 2", 2, 0x09020002, 30},   {"kind 3", 3, 0x09020003, 30},
        {"kind 6", 6, 0x09020004, 60},   {"kind 7", 7, 0x09020005, 60},   {"kind 8", 8, 0x09020006, 60},
        {"kind 9", 9, 0x09040001, 60},   {"kind 10", 10, 0x09040002, 60}, {"kind 11", 11, 0x09040003, 60},
        {"kind 12", 12, 0x09040004, 60}, {"kind 13", 13, 0x09040005, 60}, {"kind 14", 14, 0x09040006, 60},
        {"kind 15", 15, 0x09040007, 60}, {"kind 16", 16, 0x09040008, 60}, {"kind 17", 17, 0x09080004, 30},
        {"kind 18", 18, 0x09040009, 60}, {"kind 19", 19, 0x09040010, 60}, {"kind 20", 20, 0x09040011, 60},
    };
    // Running skills are cleared for each kind, as a buff already running would turn the first use
    // into a refusal.
    for (const Case& c : cases) {
        skills_test::ClearSkillState();
        castleItemUsed = 0;
        EXPECT_EQ(SiegeWindow::UseCastleItem(c.kind), 1);
        EXPECT_EQ(castleItemUsed, 1) << c.what;
        const int slot = SkillWindow::FindRunningSkill(c.code);
        // The duration is checked only for codes that have a skill template; for the others the
        // test asks no more than that the item counts as used.
        if (FindSkillTemplate(c.code)) {
            ASSERT_GT(slot, 0) << c.what;
            EXPECT_EQ(RunningSkillList[slot - 1].nDurationSec, c.seconds) << c.what;
        }
        // The same item again: message 57, not used.
        if (slot > 0) {
            // The refused second use also returns 1, so the caller has to read castleItemUsed,
            // which goes from 1 back to 0.
            EXPECT_EQ(SiegeWindow::UseCastleItem(c.kind), 1);
            EXPECT_EQ(castleItemUsed, 0) << c.what;
            EXPECT_EQ(MessageRows[57].open, 1) << c.what;
        }
    }
    // Kinds 4 and 5 are gaps in the table above, and 0, 21 and -3 lie outside it. They leave
    // castleItemUsed at 1 without starting any skill.
    for (int kind : {4, 5, 0, 21, -3}) {
        skills_test::ClearSkillState();
        castleItemUsed = 0;
        SiegeWindow::UseCastleItem(kind);
        EXPECT_EQ(castleItemUsed, 1) << kind;
        int running = 0;
        for (const SkillRecord& r : RunningSkillList)
            running += r.nInUse != 0;
        EXPECT_EQ(running, 0) << kind;
    }
}

// The path must start with the movie folder, in either case and with either separator, and may go
// into subfolders. A parent step, a drive, a leading separator, an empty part or a missing file
// name stops it, and so does movies, which merely begins with the same letters.
TEST_F(SiegeMessagesTest, OnlyAMovieOfTheMovieFolderPlaysAndItsTitleIsCut) {
    struct Case {
        const char* file;
        int plays;
    } const files[] = {
        {"movie\\castle.wmv", 1},
        {"Movie/sub/castle.avi", 1},
        {"..\\movie\\x.wmv", 0},
        {"movie\\..\\game.exe", 0},
        {"C:\\movie\\x.wmv", 0},
        {"\\movie\\x.wmv", 0},
        {"/movie/x.wmv", 0},
        {"movies\\x.wmv", 0},
        {"movie\\", 0},
        {"movie\\a\\\\b.wmv", 0},
        {"", 0},
        {nullptr, 0},
        {"other\\x.wmv", 0},
    };
    for (const Case& c : files) {
        SiegeWindow::movie = {};
        // Cleared with the window's own state, so that playing reflects this call and not the file
        // before it.
        VideoState = {};
        SiegeWindow::OpenMovieWindow(c.file, "T");
        EXPECT_EQ(SiegeWindow::movie.movieOpen, c.plays) << (c.file ? c.file : "null");
        EXPECT_EQ(VideoState.playing, c.plays) << (c.file ? c.file : "null");
        StopVideo();
    }

    // A title past 63 bytes is cut before the character that would not fit whole.
    std::string title(62, 'a');
    // 62 letters and three more bytes make 65, over the limit of 63. Cutting at 63 would leave one
    // byte of the character, so the title ends at 62.
    title += "\xE1\xBA\xA1"; // a three-byte character across the end
    title += "tail";
    SiegeWindow::OpenMovieWindow("movie\\castle.wmv", title.c_str());
    EXPECT_EQ(std::string(SiegeWindow::movie.movieTitle), std::string(62, 'a'));
    // The video rectangle is 307 wide and 260 high from (42, 100), which puts its right edge at
    // 349 and its bottom at 360.
    EXPECT_EQ(VideoState.left, 42);
    EXPECT_EQ(VideoState.top, 100);
    EXPECT_EQ(VideoState.right, 42 + 307);
    EXPECT_EQ(VideoState.bottom, 100 + 260);
    StopVideo();
    // The long title is still in the window, so an empty one shows that a null title clears it.
    SiegeWindow::OpenMovieWindow("movie\\castle.wmv", nullptr);
    EXPECT_STREQ(SiegeWindow::movie.movieTitle, "");
    StopVideo();
}

TEST_F(SiegeMessagesTest, TheCastleDoorStandsWhileTheSiegeRunsAndTheGateHolds) {
    struct Case {
        const char* what;
        int state, gateDown, stands;
    } const cases[] = {
        {"running, gate standing", 1, 0, 1},
        {"running, gate down", 1, 1, 0},
        {"idle", 0, 0, 0},
        {"finished", 3, 0, 0},
    };
    for (const Case& c : cases) {
        SiegeWindow::castle.state = c.state;
        SiegeWindow::castle.gateDown = c.gateDown;
        // 7 is a marker: the height is written only when the door stands, as CASTLE_GATE_Z * 256,
        // and is otherwise left as the caller had it.
        int z = 7;
        EXPECT_EQ(IsCastleDoorStanding(&z), c.stands) << c.what;
        EXPECT_EQ(z, c.stands ? CASTLE_GATE_Z * 256 : 7) << c.what;
    }
    // The last case left the siege finished, so 0 is the answer here, and a null pointer is
    // accepted while the door does not stand.
    EXPECT_EQ(IsCastleDoorStanding(nullptr), 0);
}

} // namespace
} // namespace siege_test
