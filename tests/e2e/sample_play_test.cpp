// What the sample folder gives a player against the project's own server: its own character, Orrin
// of the account "sample", enters dressed in his class's figure and walks; and a new character
// takes the storekeeper's quest, carries his letter to the miller and comes back for the weapon
// of his class, each step shown in the quest's box.
#include "play_against_server_fixture.h"

#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "skills/skill_services.h"
#include "support/quest_state_guard.h"
#include "world/quest_flags.h"

#include <string>

namespace e2e {

class SamplePlayTest : public PlayAgainstServerTest {
  protected:
    testing_support::QuestStateGuard quests;

    // The quest box of the kind, open and drawn, or none.
    static const sHELP_BOX_SLOT* QuestBox(int kind) {
        for (const sHELP_BOX_SLOT& s : HelpBoxWindow::slots)
            if (s.type == kind) return &s;
        return nullptr;
    }
    // The box's lines as the player reads them, one a line.
    static std::string BoxText(const sHELP_BOX_SLOT& s) {
        std::string text;
        for (int i = 0; i < s.lineCount && i < HELP_BOX_LINES; ++i)
            if (s.lines[i]) text += std::string(s.lines[i]) + "\n";
        return text;
    }
    // The box's button pressed: the step the box stands for runs and the box closes.
    void PressTheBoxButton(int kind) {
        const sHELP_BOX_SLOT* s = QuestBox(kind);
        ASSERT_NE(s, nullptr);
        Click(s->buttonX + 30, s->buttonY + 10);
        ASSERT_TRUE(FramesUntil([&] { return QuestBox(kind) == nullptr; })) << "the box stays open";
    }
    static sITEM* CarriedCode(uint32_t code) {
        for (sITEM& item : InventoryWindow::page1)
            if (item.inUse && item.info.code == code) return &item;
        return nullptr;
    }
};

// Orrin, the sample account's character, stands on the selection screen and enters the town with
// his body and his face; he walks where the player holds the button.
TEST_F(SamplePlayTest, TheSampleCharacterOrrinEntersDressedAndWalks) {
    account = "sample";
    character = "Orrin";
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn("orrin_"));
    CharSelectScreen& cs = *lpCharSelectScreen;
    ASSERT_EQ(cs.characterCount, 1) << "the sample account lists Orrin";
    ASSERT_TRUE(FramesUntil([&] { return cs.characters[0].ready && cs.characters[0].bodyModel; }, 20s))
        << "Orrin is not drawn on the selection screen";
    EXPECT_NE(cs.characters[0].headModel, nullptr) << "Orrin has no face on the selection screen";
    ASSERT_NO_FATAL_FAILURE(SelectCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("orrin_", 3));

    smUNIT* own = PlayerUnit;
    EXPECT_EQ(own->smCharInfo.level, 12);
    // He has learnt no skill: his skill points are what level 12 gives, (12 - 8) / 2, and his free
    // stat points the record's none. Coming in is no level-up from the level 1 the game start lends
    // the player until his record arrives (that gave a skill point and 55 stat points more).
    Frames(10);
    EXPECT_EQ(SkillWindow::freePoints[0], (12 - 8) / 2) << "the skill panel's points";
    EXPECT_EQ(SkillWindow::freePoints[1], 0);
    EXPECT_EQ(own->smCharInfo.questCode, 0) << "free stat points";
    EXPECT_TRUE(own->ready) << "his models are not attached";
    EXPECT_NE(own->bodyModel, nullptr) << "he is invisible";
    EXPECT_NE(own->headModel, nullptr) << "he has no face";
    EXPECT_EQ(own->notMoving, 0) << "his figure has no walk";
    const POINT from{own->pX >> 8, own->pZ >> 8};
    EXPECT_LT(std::abs(from.x - 2596) + std::abs(from.y + 18738), 200)
        << "he stands off the town's start point";
    ASSERT_NO_FATAL_FAILURE(WalkTo(from.x - 150, from.y + 250, 60s));
    KeepFrame("orrin_walked.png");
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

// The storekeeper's first quest, at level 1: his box offers it, its button and the start box's
// Yes take it and the server hands over his letter; the miller takes the letter, and back at the
// storekeeper the box's button brings the weapon of the character's class (a Fighter's axe).
TEST_F(SamplePlayTest, ANewCharacterCarriesTheStorekeepersLetterAndIsRewarded) {
    constexpr char kWynn[] = "Wynn the Storekeeper";
    constexpr char kTamber[] = "Tamber the Miller";
    constexpr POINT kWynnAt{2960, -18420}, kTamberAt{3040, -18420};
    constexpr int kErrand = 32;
    constexpr uint32_t kLetter = 0x07010F00, kFighterReward = 0x01010200;
    // No welcome gift: its boxes would stand over the quest's.
    serverDir.write("game/Present.dat", "");
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3));
    ASSERT_EQ(PlayerUnit->smCharInfo.level, 1);
    QuestStateRecord& errand = QuestWindow::level40[0];

    ASSERT_NO_FATAL_FAILURE(TalkTo(kWynn, kWynnAt, [] { return QuestBox(kErrand) != nullptr; }));
    EXPECT_NE(BoxText(*QuestBox(kErrand)).find("A tired warehouse keeper"), std::string::npos)
        << BoxText(*QuestBox(kErrand));
    ASSERT_NO_FATAL_FAILURE(PressTheBoxButton(kErrand));
    const int startBox = 37;
    ASSERT_TRUE(FramesUntil([&] { return ConfirmBoxes[startBox].open != 0; })) << "no start box";
    KeepFrame("errand_start.png");
    Click(ConfirmBoxes[startBox].x + 50, ConfirmBoxes[startBox].y + 100); // Yes
    ASSERT_TRUE(FramesUntil([] { return CarriedCode(kLetter) != nullptr; }, 20s)) << "the letter never came\n"
                                                                                  << ServerLogs();
    EXPECT_EQ(errand.id, kErrand);
    EXPECT_EQ(errand.state, 1);

    ASSERT_NO_FATAL_FAILURE(
        TalkTo(kTamber, kTamberAt, [&] { return errand.state == 2 && QuestBox(kErrand) != nullptr; }));
    EXPECT_EQ(CarriedCode(kLetter), nullptr) << "the miller left the letter in the bag";
    EXPECT_NE(BoxText(*QuestBox(kErrand)).find("mill sends its lads"), std::string::npos)
        << BoxText(*QuestBox(kErrand));
    ASSERT_NO_FATAL_FAILURE(PressTheBoxButton(kErrand));

    ASSERT_NO_FATAL_FAILURE(
        TalkTo(kWynn, kWynnAt, [&] { return errand.state == 100 && QuestBox(kErrand) != nullptr; }));
    KeepFrame("errand_reward.png");
    ASSERT_NO_FATAL_FAILURE(PressTheBoxButton(kErrand));
    ASSERT_TRUE(FramesUntil([] { return CarriedCode(kFighterReward) != nullptr; }, 20s))
        << "the reward never came\n"
        << ServerLogs();
    EXPECT_EQ(errand.id, 0) << "the errand still runs";
    EXPECT_NE(QuestRewardFlags2 & 1, 0) << "the errand is not marked done";

    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
}

} // namespace e2e
