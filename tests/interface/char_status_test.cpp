// The character status window: shown values, stat points, resets, level-up rewards, the weight
// limit and the temporary bonuses.

#include "box_fixture.h"

#include "../platform/d3d9_fixture.h"
#include "engine/d3d_device.h"

#include "interface/char_status.h"
#include "interface/guide_pet.h"
#include "interface/main_bar.h"
#include "interface/progress_services.h"
#include "interface/quest_window.h"
#include "clan/clan_record.h"
#include "net/chat_channels.h"
#include "net/chat_log.h"
#include "skills/skill_services.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/experience.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace interface_test {
namespace {

// Pointer positions inside the two buttons in the 800 x 600 layout: the strength arrow covers 566
// to 584 across and 432 to 449 down, and the take-back arrow starts 100 pixels lower.
constexpr int STRENGTH_X = 570, STRENGTH_Y = 440;
constexpr int TAKE_BACK_X = 570, TAKE_BACK_Y = 540;

// The guide pet's state holds containers: kept whole by copy.
class GuidePetGuardForStatus {
  public:
    // The copy is taken at this moment, so the guard has to stand before the first change to
    // GuidePetState. Its destructor also runs when an ASSERT leaves the test early.
    GuidePetGuardForStatus() : state_(GuidePetState) {}
    ~GuidePetGuardForStatus() { GuidePetState = state_; }

  private:
    sGUIDE_PET_STATE state_;
};

// Sets up a level 10 character with known stats and an open status window that hears the pointer
// after the message and help boxes. Tests set only what they need on top of that, and whatever
// SetUp has kept is put back afterwards.
class CharStatusTest : public BoxFixture {
  protected:
    void SetUp() override {
        BoxFixture::SetUp();
        // Every Keep comes before the resets below; the other way round, the cleared values would
        // be kept and handed to the next test.
        saved.Keep(CharStatusState);
        saved.Keep(StatBonusDisplay);
        saved.Keep(CharStatusWindow::pressed);
        saved.Keep(GravityStoneCount);
        saved.Keep(KeyDownTable);
        saved.Keep(QuestRewardFlags);
        saved.Keep(SkillWindow::freePoints);
        saved.Keep(GameClock);
        CharStatusState = {};
        StatBonusDisplay = {};
        GravityStoneCount = 0;
        QuestRewardFlags = 0;
        SkillWindow::freePoints[0] = SkillWindow::freePoints[1] = 0;
        // Replaces the level 50 and the gold that the base fixture gives; it also sets class code
        // 1, which decides the base stats of a reset.
        Player(10, 0);
        info.strength = 20;
        info.spirit = 10;
        info.talent = 10;
        info.agility = 10;
        info.health = 20;
        CharStatusWindow::isOpen = 1;
        // The pointer's step names the windows that hear the mouse, so without the third name
        // clicks would not reach the status window.
        pointer.SetStep(
            testing_support::InterfaceStep{"MessageBoxWindow", "HelpBoxWindow", "CharStatusWindow"});
    }
    // The free stat points are held in questCode, whatever the field's name says. Returning a
    // reference lets a test both set and read them.
    int& Free() { return info.questCode; }
    // The window procedure keeps 1 in a held key's byte.
    void HoldB(bool held) { KeyDownTable[0x42] = held ? 1 : 0; }
    // The pinned chat with the status window closed, its lines and tab kept for the test's end and
    // the whole chat's tab shown from its first line.
    void PinnedChat() {
        // Kept here and not in SetUp, because only the chat tests change these. As there, keeping
        // has to come before clearing.
        saved.Keep(ChatLogRing);
        saved.Keep(ChatChannelRings);
        saved.Keep(ChatMode);
        saved.Keep(ChatHistoryScroll);
        CharStatusWindow::isOpen = 0;
        InterfaceMainBar::chatPinned = 1;
        // Not raised, the chat shows twelve lines, the number on which the thumb tests base their
        // sums.
        MainBarState.chatRaise = 0;
        ChatLogRing = {};
        ChatChannelRings = {};
        ChatMode = 0;
        ChatHistoryScroll = 0;
    }
};

// In a 1024 x 768 window the windows laid out at the bottom are drawn 168 pixels lower, those drawn
// at their own places stay: each control answers the pointer where it is drawn and not at the other
// place; at 800 x 600 both are the same.
TEST_F(CharStatusTest, InEitherWindowSizeEachControlAnswersWhereItIsDrawn) {
    saved.Keep(QuestLeftArrowPressed);
    saved.Keep(QuestRightArrowPressed);
    QuestWindow::quest40 = {40, 0, 0, 13, 0, 0, 0, 0};
    InterfaceMainBar::chatPinned = 1; // the chat frame shown, not raised
    MainBarState.chatRaise = 0;
    const struct Row {
        const char* what;
        const char* window;
        int x, y; // in the 800 x 600 layout
        bool drawnAtTheBottom;
        // Each control reports through a different global, so a row brings its own reader. It is
        // called after the pointer has moved, when the flag is up to date.
        int (*answer)();
    } rows[] = {
        {"the status window's strength button", "CharStatusWindow", 570, 440, true,
         [] { return CharStatusState.buttonHover == 1 ? 1 : 0; }},
        {"the status window's first value hint", "CharStatusWindow", 200, 460, true,
         [] { return CharStatusState.infoHover == 1 ? 1 : 0; }},
        {"the chat frame's size button", "CharStatusWindow", 20, 570, true,
         [] { return CharStatusState.sizeHover ? 1 : 0; }},
        {"the level 100 reward's left arrow", "QuestWindow", 110, 375, false,
         [] { return QuestLeftArrowPressed ? 1 : 0; }},
    };
    for (const Row& r : rows) {
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", r.window});
        for (const int height : {600, 768}) {
            // Both sizes are put back at the end of each pass, before the next height is set.
            testing_support::ScopedValue<int> width{WinSizeX, height == 600 ? 800 : 1024};
            testing_support::ScopedValue<int> tall{WinSizeY, height};
            const int lower = height - 600;
            // At height 768 the offset is 768 - 600 = 168, so the strength button is tried at 440
            // + 168 = 608, while the quest arrow stays at 375.
            const int drawnY = r.drawnAtTheBottom ? r.y + lower : r.y;
            const std::string where = std::string(r.what) + " at height " + std::to_string(height);
            pointer.MoveTo(r.x, drawnY);
            EXPECT_EQ(r.answer(), 1) << where;
            if (!lower) continue;
            // The opposite place: 440 for the strength button and 375 + 168 = 543 for the quest
            // arrow. At height 600 both places are the same, so the check is skipped there.
            pointer.MoveTo(r.x, r.drawnAtTheBottom ? r.y : r.y + lower);
            EXPECT_EQ(r.answer(), 0) << where << ", where it is not drawn";
        }
    }
}

TEST_F(CharStatusTest, PointClicksSpendTenWithBAndOneWithout) {
    // Ten points go only when ten are free: 25 leaves 15 and 10 leaves 0, while 9 falls back to a
    // single point and leaves 8. With nothing free, B makes no difference.
    struct Case {
        int freeBefore;
        bool b;
        int added;
    } cases[] = {{25, true, 10}, {10, true, 10}, {9, true, 1}, {3, false, 1}, {0, false, 0}, {0, true, 0}};
    for (const Case& c : cases) {
        info.strength = 20;
        Free() = c.freeBefore;
        HoldB(c.b);
        pointer.Click(STRENGTH_X, STRENGTH_Y);
        EXPECT_EQ(info.strength, 20 + c.added) << c.freeBefore << (c.b ? " with B" : "");
        EXPECT_EQ(Free(), c.freeBefore - c.added) << c.freeBefore;
    }
}

TEST_F(CharStatusTest, TheCKeyTurnsThePanelOnAndOffAndClosesTheWindowsThatGiveWay) {
    GuidePetGuardForStatus pet;
    testing_support::ScopedValue<int32_t> status{CharStatusWindow::isOpen, 0},
        inventory{InventoryWindow::isOpen, 1};
    // One full stroke. The latches are refreshed after the key is up, so that the next stroke
    // counts as a new one.
    const auto pressC = [] {
        KeyDownTable['C'] = 1;
        CharStatusWindow::KeyDown();
        KeyDownTable['C'] = 0;
        RefreshKeyLatches();
    };
    pressC();
    EXPECT_EQ(CharStatusWindow::isOpen, 1);
    EXPECT_EQ(InventoryWindow::isOpen, 0) << "the inventory gives way to the status panel";
    pressC();
    EXPECT_EQ(CharStatusWindow::isOpen, 0);
    // Held down, the key acts once.
    KeyDownTable['C'] = 1;
    // No latch refresh lies between the two calls, so the second sees a key already acted on. Had
    // it acted too, the panel would be closed again.
    CharStatusWindow::KeyDown();
    CharStatusWindow::KeyDown();
    EXPECT_EQ(CharStatusWindow::isOpen, 1);
    KeyDownTable['C'] = 0;
    RefreshKeyLatches();
}

TEST_F(CharStatusTest, TakingBackNeedsAFreePoint) {
    // The single point is spent at once, which leaves one entry in the history and nothing free.
    // Taking back returns the point spent but does not use up the free one: 1 becomes 2.
    Free() = 1;
    HoldB(false);
    pointer.Click(STRENGTH_X, STRENGTH_Y);
    ASSERT_EQ(Free(), 0);
    pointer.Click(TAKE_BACK_X, TAKE_BACK_Y);
    EXPECT_EQ(info.strength, 21); // nothing free: nothing taken back
    Free() = 1;
    pointer.Click(TAKE_BACK_X, TAKE_BACK_Y);
    EXPECT_EQ(info.strength, 20);
    EXPECT_EQ(Free(), 2);
    // Two points are free now, so only the empty history can stop this click.
    pointer.Click(TAKE_BACK_X, TAKE_BACK_Y);
    EXPECT_EQ(info.strength, 20); // the history is empty
}

TEST_F(CharStatusTest, ResetGivesBackEveryPointOnceForThePlayer) {
    info.classCode = 1; // 28, 6, 21, 17, 27
    // Strength alone is above the base of its class, by 50 - 28 = 22. With the 5 points already
    // free, the reset must leave 27.
    info.strength = 50;
    info.spirit = 6;
    info.talent = 21;
    info.agility = 17;
    info.health = 27;
    Free() = 5;
    info.confirmWord = 0;
    EXPECT_EQ(CharStatusWindow::ResetStats(0), 1);
    EXPECT_EQ(info.strength, 28);
    EXPECT_EQ(Free(), 27);
    // The reset sets this marker, and the player's next reset is refused because of it.
    EXPECT_EQ(info.confirmWord, 1);
    EXPECT_EQ(MessageBoxState.skillResetOffer, 1);
    // A new value makes the refusal visible: strength stays at 40 and message row 17 opens
    // instead.
    info.strength = 40;
    EXPECT_EQ(CharStatusWindow::ResetStats(0), 0);
    EXPECT_EQ(info.strength, 40);
    EXPECT_TRUE(MessageRows[17].open);
    EXPECT_EQ(CharStatusWindow::ResetStats(1), 1); // an item's reset is not refused
    EXPECT_EQ(info.strength, 28);
}

TEST_F(CharStatusTest, OneStatResetKeepsTheOthersAndAnUnknownClassChangesNothing) {
    // Only the base of the chosen stat is used: spirit gives back 40 - 29 = 11. Strength stays at
    // 20 although the base of this class is 16.
    info.classCode = 7; // 16, 29, 19, 14, 21
    info.spirit = 40;
    Free() = 0;
    CharStatusWindow::ResetOneStat(2);
    EXPECT_EQ(info.spirit, 29);
    EXPECT_EQ(Free(), 11);
    EXPECT_EQ(info.strength, 20);
    // There are no base stats for class 0, so the stat keeps its value instead of falling to some
    // default.
    info.classCode = 0;
    info.spirit = 40;
    CharStatusWindow::ResetOneStat(2);
    EXPECT_EQ(info.spirit, 40);
}

TEST_F(CharStatusTest, LevelUpRewardsFollowLevelAndQuestFlags) {
    // Each level gives 5 points, so 8 to 10 gives 10. At level 80 flag 0x40 brings 2 more; at 90
    // the flags 0x40 and 0x80 together bring 5 more, but 0x80 alone brings nothing. The skill
    // point comes in the rows that reach an even level, the elite point in those that reach 80 or
    // 90.
    struct Case {
        int from, to;
        int32_t flags;
        int points, skill, elite;
    } cases[] = {{11, 12, 0, 5, 1, 0},     {12, 13, 0, 5, 0, 0},    {79, 80, 0x40, 7, 1, 1},
                 {89, 90, 0xC0, 10, 1, 1}, {89, 90, 0x80, 5, 1, 1}, {8, 10, 0, 10, 1, 0},
                 {78, 79, 0x40, 5, 0, 0}};
    for (const Case& c : cases) {
        // The level last rewarded is where counting starts, so a jump over several levels is paid
        // in full by one call.
        CharStatusState.levelRewarded = c.from;
        info.level = c.to;
        Free() = 0;
        SkillWindow::freePoints[0] = SkillWindow::freePoints[1] = 0;
        QuestRewardFlags = c.flags;
        info.lifeMax = 300;
        info.life = 10;
        EXPECT_EQ(CharStatusWindow::OnLevelUp(), 1);
        EXPECT_EQ(Free(), c.points) << c.to;
        EXPECT_EQ(SkillWindow::freePoints[0], c.skill) << c.to;
        EXPECT_EQ(SkillWindow::freePoints[1], c.elite) << c.to;
        // Compared with the field and not with 300, because the level-up computes the maximum anew
        // before it fills life.
        EXPECT_EQ(info.life, info.lifeMax) << "filled to the maximum the level-up recomputed";
        EXPECT_GT(info.life, 10);
        EXPECT_EQ(CharStatusWindow::OnLevelUp(), 0); // once per level
    }
}

TEST_F(CharStatusTest, ALevelReachedInPlayIsRewardedOnceAndTheLoadedLevelIsNot) {
    info.lifeMax = 300;
    Free() = 0;
    // SetUp cleared the rewarded level to 0. The first step must take over level 10 as already
    // paid, or the character would get points for ten levels on entering.
    CharStatusWindow::Main(); // the first step with the loaded character
    EXPECT_EQ(Free(), 0) << "the level the character came in with";
    info.level = 11;
    CharStatusWindow::Main();
    EXPECT_EQ(Free(), 5);
    CharStatusWindow::Main();
    EXPECT_EQ(Free(), 5) << "once per level";
}

TEST_F(CharStatusTest, TheClanNameShowsForAPlaceInAClan) {
    saved.Keep(cldata.myPos);
    saved.Keep(cldata.name);
    std::snprintf(cldata.name, sizeof cldata.name, "Ravens");
    struct Case {
        int pos;
        bool shown;
    } cases[] = {{100, true}, {101, true}, {104, true}, {102, false}, {103, false}, {0, false}};
    // Positions 102 and 103 lie between shown ones, so the test is for single values and not for a
    // range. Where no name is shown the function returns null, which a caller has to handle.
    for (const Case& c : cases) {
        cldata.myPos = c.pos;
        const char* name = StatusClanName();
        EXPECT_EQ(name != nullptr, c.shown) << c.pos;
        if (name) EXPECT_STREQ(name, "Ravens");
    }
}

TEST_F(CharStatusTest, ALevelUpQueuesTheGuidePetsPagesForTheLevel) {
    GuidePetGuardForStatus pet;
    testing_support::ScopedValue<int32_t> on{GuidePet::on, 1};
    // The queue is emptied so that the two pages are the whole of it and their order can be
    // checked by index.
    GuidePetState.queued.clear();
    CharStatusState.levelRewarded = 5;
    info.level = 6;
    ASSERT_EQ(CharStatusWindow::OnLevelUp(), 1);
    // An ASSERT, because reading the entries below would run past the end of a shorter queue.
    ASSERT_EQ(GuidePetState.queued.size(), 2u);
    EXPECT_EQ(GuidePetState.queued[0], "*Level_Message6-1");
    EXPECT_EQ(GuidePetState.queued[1], "*Level_Message6-2");
}

TEST_F(CharStatusTest, HardTrainingRaisesTheShownStrengthSpiritAndAgility) {
    // All four start at 200, so any difference in the texts comes from the training. Text slots 8
    // to 11 hold strength, spirit, talent and agility in this order.
    info.strength = 200;
    info.spirit = 200;
    info.talent = 200;
    info.agility = 200;
    ASSERT_EQ(SkillWindow::AddHardTraining(100, 1), 1);
    ComposeCharStatusTexts();
    EXPECT_STREQ(CharStatusTexts[8], "206");
    EXPECT_STREQ(CharStatusTexts[9], "206");
    EXPECT_STREQ(CharStatusTexts[10], "200") << "talent is not trained";
    EXPECT_STREQ(CharStatusTexts[11], "206");
}

TEST_F(CharStatusTest, WeightLimitFromStrengthHealthLevelAndStones) {
    info.level = 10;
    // Cleared first, so the 1 found below must come from the recalculation.
    info.confirmWord = 0;
    CharStatusWindow::RecalcWeightLimit();
    EXPECT_EQ(info.weightLimit, 160);
    EXPECT_EQ(info.confirmWord, 1) << "the stats-changed marker is set";
    // Two stones raise the limit from 160 to 260. The second call starts afresh from the
    // character's values, so repeated calls do not add up.
    GravityStoneCount = 2;
    CharStatusWindow::RecalcWeightLimit();
    EXPECT_EQ(info.weightLimit, 260);
    // The marked stats hold back the player's own reset until the next load.
    Free() = 0;
    EXPECT_EQ(CharStatusWindow::ResetStats(0), 0);
    EXPECT_EQ(MessageRows[17].open, 1);
}

TEST_F(CharStatusTest, ExperienceTextsInMillionsFromLevel80) {
    // From level 80 the value is divided by a million and the rest dropped: 1,234,567,890 shows as
    // 1,234M and 999,999 as 0M. Below that level the digits appear in full and without separators.
    char text[32];
    FormatStatusExp(85, 1234567890LL, text, sizeof text);
    EXPECT_STREQ(text, "1,234M");
    FormatStatusExp(85, 999999LL, text, sizeof text);
    EXPECT_STREQ(text, "0M");
    FormatStatusExp(79, 1234567LL, text, sizeof text);
    EXPECT_STREQ(text, "1234567");
    FormatStatusExp(120, 12345678901234LL, text, sizeof text);
    EXPECT_STREQ(text, "12,345,678M");
}

TEST_F(CharStatusTest, ShownValuesAddBoostsQuestBonusesAndRunningBonuses) {
    testing_support::ScopedManualClock clock;
    GameClock = 1000;
    QuestRewardFlags = 0x2 | 0x400;
    StatBonusDisplay.stats[0] = 5;
    info.attackMin = 10;
    info.attackMax = 20;
    info.defence = 50;
    info.absorb = 7;
    // The bonus runs until 2000. It adds 3 and 4 to the attack and 50 percent of the base, so the
    // minimum is 10 + 5 + 3 + 1 = 19 and the maximum 20 + 10 + 4 + 2 = 36, where 1 and 2 come from
    // the skills. Defence is 50 - 60 = -10, shown below zero and not cut at it.
    CharStatusState.bonuses[0] = {3, 4, 50, 50, 2, 0, -60, 2000};
    // What the running skills add beside the record.
    StatBonusDisplay.attackBonus[0] = 1;
    StatBonusDisplay.attackBonus[1] = 2;
    StatBonusDisplay.absorbBonus = 5;
    ComposeCharStatusTexts();
    EXPECT_STREQ(CharStatusTexts[8], "27"); // 5 + 20 + 2
    EXPECT_STREQ(CharStatusTexts[12], "22");
    EXPECT_STREQ(CharStatusTexts[19], "19-36");
    EXPECT_STREQ(CharStatusTexts[20], "-10");
    EXPECT_STREQ(CharStatusTexts[21], "14");  // 2 + 5 + 7
    EXPECT_EQ(CharStatusState.colours[2], 1); // a negative defence bonus
    EXPECT_STREQ(CharStatusTexts[23], "");    // no free points
    // The clock stands exactly at the end time, which already counts as expired.
    GameClock = 2000;
    ComposeCharStatusTexts();
    // The expiry recomputes the character: the plain values are the recomputed ones.
    char plain[32];
    // Built from the fields after the expiry and not from the numbers set above, because the
    // recomputation may have replaced those.
    std::snprintf(plain, sizeof plain, "%d-%d", info.attackMin + StatBonusDisplay.attackBonus[0],
                  info.attackMax + StatBonusDisplay.attackBonus[1]);
    EXPECT_STREQ(CharStatusTexts[19], plain);
    EXPECT_EQ(CharStatusState.bonuses[0].endTime, 0); // expired and freed
}

TEST_F(CharStatusTest, TheChatThumbFollowsTheScrollAndTheDrag) {
    saved.Keep(FrameMouseY);
    testing_support::ScopedValue<int> screen(WinSizeY, 600);
    PinnedChat();
    // The tabs keep separate lines: these forty would fill the whole chat, but the party tab still
    // has too few to need a thumb.
    for (int i = 0; i < 40; ++i)
        AddChatLineEx("a trade line", CHAT_LINE_TRADE);
    pointer.Click(190, 570); // the party tab
    ASSERT_EQ(ChatMode, 2);
    EXPECT_EQ(UpdateChatThumb(), 0) << "the trade lines are not the party tab's";
    pointer.Click(110, 570); // back to the whole chat
    ASSERT_EQ(ChatMode, 0);
    // Emptied again so that the twelve lines that follow are the only ones.
    ChatLogRing = {};
    ChatChannelRings = {};
    for (int i = 0; i < 12; ++i)
        AddChatLine("line");
    EXPECT_EQ(UpdateChatThumb(), 0) << "twelve lines fit the small chat";

    for (int i = 0; i < 28; ++i) // 40 lines: (547 - 407) / 28 = 5 pixels a line
        AddChatLine("line");
    ChatHistoryScroll = 4;
    ASSERT_EQ(UpdateChatThumb(), 1);
    // The thumb rests at 547 for the newest lines and rises 5 pixels for each line scrolled back:
    // 547 - 4 * 5 = 527.
    EXPECT_FLOAT_EQ(CharStatusState.thumbY, 527.0f);

    // Level with the track but above the thumb: a press there must not start a drag, even if the
    // pointer later crosses it.
    pointer.MoveTo(290, 400);
    pointer.Press();
    EXPECT_EQ(CharStatusState.thumbDragging, 0) << "beside the thumb";
    pointer.Release();
    pointer.MoveTo(290, 530);
    pointer.Press();
    ASSERT_EQ(CharStatusState.thumbDragging, 1);
    pointer.MoveTo(290, 480);
    // Thumb and scroll stay in step: 15 lines are 15 * 5 = 75 pixels, and 547 - 75 = 472, which is
    // 8 above the pointer.
    EXPECT_FLOAT_EQ(CharStatusState.thumbY, 472.0f);
    EXPECT_EQ(ChatHistoryScroll, 15);
    pointer.MoveTo(290, 100); // far above the track
    // The drag goes on outside the track, with the thumb held at its upper end: (547 - 407) / 5 =
    // 28 lines, all that can be scrolled.
    EXPECT_FLOAT_EQ(CharStatusState.thumbY, 407.0f);
    EXPECT_EQ(ChatHistoryScroll, 28) << "at most the lines past the shown twelve";
    pointer.Release();
    EXPECT_EQ(CharStatusState.thumbDragging, 0);
}

// In a 1024 x 768 window the chat frame is drawn 168 pixels lower: the thumb is taken where it is
// drawn and follows the hand there.
TEST_F(CharStatusTest, InALargerWindowTheChatThumbFollowsTheHandWhereItIsDrawn) {
    testing_support::ScopedValue<int> width{WinSizeX, 1024};
    testing_support::ScopedValue<int> height{WinSizeY, 768};
    PinnedChat();
    for (int i = 0; i < 40; ++i) // (547 - 407) / 28 = 5 pixels a line
        AddChatLine("line");
    ChatHistoryScroll = 4;
    pointer.MoveTo(290, 530 + 168);
    pointer.Press();
    ASSERT_EQ(CharStatusState.thumbDragging, 1);
    // The same drag as at 800 x 600, moved down by 168, gives the same 15 lines, so the offset
    // must be taken off the pointer before the scroll is worked out.
    pointer.MoveTo(290, 480 + 168);
    EXPECT_EQ(ChatHistoryScroll, 15);
    pointer.Release();
    EXPECT_EQ(CharStatusState.thumbDragging, 0);
    pointer.MoveTo(290, 530);
    pointer.Press();
    EXPECT_EQ(CharStatusState.thumbDragging, 0) << "where it would stand at 800 x 600 the world shows";
    pointer.Release();
}

// The panel's pictures, as the window draws them with the sample pictures of the game folder.
class CharStatusDrawTest : public CharStatusTest {
  protected:
    struct Quad {
        int x, y, w, h;
        bool operator==(const Quad& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    };
    // Members are built in this order and destroyed in reverse, so the device globals are kept
    // before the test device exists and put back after it is gone.
    testing_support::ScopedDeviceGlobals deviceGlobals;
    testing_support::ScopedValue<int> winX{WinSizeX, 800};
    testing_support::ScopedValue<int> winY{WinSizeY, 600};
    d3d9test::TestDevice device{800, 600, false};
    testing_support::ScopedGameDir game;

    void SetUp() override {
        CharStatusTest::SetUp();
        saved.Keep(WindowSlideOffsets);
        saved.Keep(DrawOffsetFlags);
        // The loader below creates its textures on this device, so it has to be set first.
        lpD3DDevice = device.dev;
        DrawOffsetFlags = 0;
        std::filesystem::create_directories(game.dir().file("image/dovarada/status"));
        // The pictures are copied into the temporary game folder because the window loads them by
        // their path inside the current game folder.
        std::filesystem::copy(std::string(GAME_DATA_DIR) + "/image/dovarada/status",
                              game.dir().file("image/dovarada/status"),
                              std::filesystem::copy_options::recursive);
        // Paths looked up before the copy may be remembered as missing, so the cache has to be
        // dropped between copying and loading.
        plat::ForgetPathCache();
        LoadCharStatusTextures();
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the textures are released while their device
        // still exists.
        CharStatusWindow::ReleaseImages();
        CharStatusTest::TearDown();
    }
    // The quads one Draw makes, in order.
    std::vector<Quad> Drawn() {
        plat::D3D9SetRecording(device.dev, true);
        CharStatusWindow::Draw();
        std::vector<Quad> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            d3d9test::Vertex v[4];
            // A record with fewer than four vertices cannot be a quad and is passed over; copying
            // from it would read past its end.
            if (r.vertices.size() < sizeof v) continue;
            std::memcpy(v, r.vertices.data(), sizeof v);
            // The smallest and largest corners give the rectangle, whatever order the vertices
            // come in.
            float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
            for (const d3d9test::Vertex& c : v) {
                x0 = std::min(x0, c.x), y0 = std::min(y0, c.y);
                x1 = std::max(x1, c.x), y1 = std::max(y1, c.y);
            }
            out.push_back({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                           static_cast<int>(y1 - y0)});
        }
        plat::D3D9SetRecording(device.dev, false);
        return out;
    }
    static int Count(const std::vector<Quad>& drawn, Quad q) {
        return static_cast<int>(std::count(drawn.begin(), drawn.end(), q));
    }
    // The index is the place in the drawing order, so a higher one lies on top. The -1 for an
    // absent quad also fails a check that it comes after another.
    static int IndexOf(const std::vector<Quad>& drawn, Quad q) {
        const auto at = std::find(drawn.begin(), drawn.end(), q);
        return at == drawn.end() ? -1 : static_cast<int>(at - drawn.begin());
    }
};

TEST_F(CharStatusDrawTest, ThePanelItsPointArrowsAndTheHoveredPicturesAreDrawnInTheirPlaces) {
    constexpr int ARROW_W = 18, ARROW_H = 17;
    struct Case {
        // At 256 the panel stands at 656 - 256 = 400 and ends at the window's lower edge; at 200
        // it is 56 pixels lower, still on its way.
        int slide;
    } cases[] = {{256}, {200}};
    for (const Case& c : cases) {
        const int slide = c.slide;
        WindowSlideOffsets[0].offset = slide;
        // Tops are given for the fully raised panel: with slide 256 the arrow at 432 stays there,
        // with 200 it is drawn at 488.
        const auto arrow = [&](int left, int top) { return Quad{left, top - slide + 256, ARROW_W, ARROW_H}; };
        const Quad panel{0, 656 - slide, 800, 200}, points{520, 787 - slide, 115, 19};
        Free() = 0;
        // Away from every control, so that no hover picture joins the quads being counted.
        pointer.MoveTo(20, 20);
        std::vector<Quad> drawn = Drawn();
        EXPECT_EQ(Count(drawn, panel), 1) << slide;
        EXPECT_EQ(Count(drawn, points), 0) << "no free points: no point picture";
        EXPECT_EQ(Count(drawn, arrow(566, 432)), 0) << "no free points: no arrows";

        Free() = 5;
        drawn = Drawn();
        const int panelAt = IndexOf(drawn, panel);
        // Stops here when the panel is missing; with -1 in panelAt the order check after it would
        // prove nothing.
        ASSERT_GE(panelAt, 0);
        EXPECT_GT(IndexOf(drawn, points), panelAt) << "over the panel";
        const int tops[5] = {432, 453, 473, 492, 512};
        for (int top : tops)
            EXPECT_EQ(Count(drawn, arrow(566, top)), 1)
                << "the stat button at " << top << ", slide " << slide;
        EXPECT_EQ(Count(drawn, arrow(566, 532)), 0) << "the take-back button has no arrow of its own";

        // The fire picture over its info area, under the pointer.
        pointer.MoveTo(200, 490);
        drawn = Drawn();
        // The pointer stays at the same spot in both passes while the picture moves from 455 to
        // 511: the areas that react do not follow the slide, only the drawing does.
        EXPECT_EQ(Count(drawn, Quad{188, 482 - slide + 229, 70, 27}), 1) << slide;

        // Held on a stat button: the select arrow over its change arrow; released: gone.
        pointer.MoveTo(570, 440);
        pointer.Press();
        drawn = Drawn();
        // Two equal quads are expected: the change arrow that free points bring, and the select
        // arrow laid exactly over it.
        EXPECT_EQ(Count(drawn, arrow(566, 432)), 2) << "pressed on strength";
        pointer.Release();
        // Even after this click some of the five points are left, so the change arrow is still
        // drawn once.
        EXPECT_EQ(Count(Drawn(), arrow(566, 432)), 1) << "released";

        // Held on the take-back button: its own select arrow.
        pointer.MoveTo(570, 540);
        pointer.Press();
        // Take-back has no change arrow below it, so its select arrow is the only quad here and
        // the count is 1, not 2.
        EXPECT_EQ(Count(Drawn(), arrow(566, 532)), 1) << "pressed on take-back";
        pointer.Release();
        EXPECT_EQ(Count(Drawn(), arrow(566, 532)), 0);
    }
    // With no slide the panel's top would be at 656, below the 600 pixels of the window, so
    // nothing of it is drawn.
    WindowSlideOffsets[0].offset = 0;
    EXPECT_EQ(Count(Drawn(), Quad{0, 656, 800, 200}), 0) << "the panel down draws nothing";
}

} // namespace
} // namespace interface_test
