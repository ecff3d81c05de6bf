// The guide pet: reading its message file, the delayed greeting with names put into the lines as
// plain text, the hints it says, its chat command, the tutorial pages and the chatter lists.
#include "base/shell_state.h"
#include "interface/guide_pet.h"
#include "support/guards.h"
#include "support/interface_step.h"
#include "support/message_box_guard.h"
#include "support/player_pointer.h"
#include "support/temp_dir.h"
#include "units/unit.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "gamedata/unit_info.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedRandState;
using testing_support::ScopedValue;

using testing_support::ScopedGameDir;

// The pet's state and flags, put back after each test.
class GuidePetGuard {
  public:
    // Copies the whole state before SetUp resets it, because members are built before SetUp runs.
    GuidePetGuard() : state_(GuidePetState) {}
    ~GuidePetGuard() { GuidePetState = state_; }

  private:
    // Covers GuidePetState only. The statics kind, on and shown lie outside it, so the fixture
    // keeps them with its own ScopedValue members.
    sGUIDE_PET_STATE state_;
};

// The sections stand in the order the reader looks for them, since it stops at the first key it
// cannot find. Entry kind - 1 of the first two lists belongs to the pet: kind 2 is "brook" and
// "Wren". The stray percent signs in the greeting have to come through unchanged.
const std::string SmallFile = "*PetKind\nember\nbrook\nbreeze\npebble\nend\n"
                              "*PetName\nPip\nWren\nTassel\nNib\nend\n"
                              "*Welcom_ALL\nI am your %s, 100% yours %d%n\nCall me %s!\nend\n"
                              "*Welcom_Tems\nvalley\nend\n"
                              "*Welcom_Mora\nhills\nend\n"
                              "*ChatBox\nhover\nclick\nend\n";

// Runs the pet for a made-up character of level 3. The guards put the globals back when the
// fixture is destroyed, so a test may assign GuidePet's flags, PlayerInfo and PlayerUnit freely.
class GuidePetTest : public ::testing::Test {
  protected:
    GuidePetGuard guard_;
    // A click passes the message boxes' gate first: they start closed.
    testing_support::MessageBoxGuard boxes_;
    testing_support::PlayerPointer pointer_{testing_support::InterfaceStep{"GuidePet"}};
    ScopedValue<int32_t> kind_{GuidePet::kind, 0};
    ScopedValue<int32_t> on_{GuidePet::on, 0};
    ScopedValue<int32_t> shown_{GuidePet::shown, 0};
    // Given no new value here: it only remembers the pointer, which SetUp then turns to
    // character_.
    ScopedValue<smUNITINFO*> info_{PlayerInfo};
    ScopedValue<smUNIT*> player_{PlayerUnit, nullptr};
    // Puts the random generator's state back, so that numbers drawn in one test do not shift those
    // of the next.
    ScopedRandState rand_;
    smUNITINFO character_{};

    void SetUp() override {
        ResetGuidePet();
        PlayerInfo = &character_;
        // Below ten, the level from which the pet no longer appears; class 2 takes the "valley"
        // race greeting.
        character_.level = 3;
        character_.classCode = 2;
    }
    // The pet's delays count calls of Main and not time, so n calls pass exactly n steps.
    static void Steps(int n) {
        for (int i = 0; i < n; ++i)
            GuidePet::Main();
    }
    // Looks the key up with find, because operator[] would add an empty section for a missing key
    // and so change the number of sections.
    static std::vector<std::string> Lines(const char* key) {
        const auto it = GuidePetState.sections.find(key);
        return it == GuidePetState.sections.end() ? std::vector<std::string>{} : it->second;
    }
};

TEST_F(GuidePetTest, SectionsAreReadOnlyInKeyOrder) {
    // The field read is the number of sections found in order. With *PetName before *PetKind, the
    // search for the second key goes on from the end of the first section and fails, giving 1. A
    // section that lacks its "end" still counts, with the lines it has.
    struct Case {
        const char* what;
        std::string text;
        int read;
        std::vector<std::string> kinds, names;
    } cases[] = {
        {"in order", "*PetKind\na\nb\nend\n*PetName\nx\nend\n", 2, {"a", "b"}, {"x"}},
        {"line ends of both kinds", "*PetKind\r\na\r\nend\r\n*PetName\r\nx\r\nend\r\n", 2, {"a"}, {"x"}},
        {"noise before a key is skipped",
         "hello\n*PetKind\na\nend\nnoise\n*PetName\nx\nend\n",
         2,
         {"a"},
         {"x"}},
        {"a later key first stops it being read", "*PetName\nx\nend\n*PetKind\na\nend\n", 1, {"a"}, {}},
        {"a missing key stops the rest", "*PetName\nx\nend\n*Welcom_ALL\nhi\nend\n", 0, {}, {}},
        {"a section cut off by the end of the file", "*PetKind\na\nb", 1, {"a", "b"}, {}},
        {"an empty file", "", 0, {}, {}},
    };
    for (const Case& c : cases) {
        PetSections sections;
        EXPECT_EQ(ReadPetMessages(c.text.data(), c.text.size(), sections), c.read) << c.what;
        // For a key that was not read, operator[] gives an empty list, which is what the empty
        // expectations compare with.
        EXPECT_EQ(sections["*PetKind"], c.kinds) << c.what;
        EXPECT_EQ(sections["*PetName"], c.names) << c.what;
    }
}

TEST_F(GuidePetTest, LongLinesAreCutAndNoByteBeyondTheTextIsRead) {
    // The line of 400 characters is longer than PET_LINE_MAX. Its rest is dropped and does not
    // become a second line, hence the size of 1 below.
    const std::string text = "*PetKind\n" + std::string(400, 'x') + "\nend";
    PetSections sections;
    // Only the bytes given: the final "end" has no line end after it.
    ASSERT_EQ(ReadPetMessages(text.data(), text.size(), sections), 1);
    ASSERT_EQ(sections["*PetKind"].size(), 1u);
    EXPECT_EQ(sections["*PetKind"][0].size(), static_cast<size_t>(PET_LINE_MAX));
}

TEST_F(GuidePetTest, TheSampleFileHoldsEverySection) {
    const std::string path = std::string(GAME_DATA_DIR) + "/image/dovarada/petdata/petmessage.txt";
    ASSERT_EQ(LoadPetMessages(path.c_str()), 1);
    // Reading stops at the first missing key, so the full count also proves that the sample keeps
    // the keys in order.
    EXPECT_EQ(static_cast<int>(GuidePetState.sections.size()), PET_MESSAGE_KEY_COUNT);
    EXPECT_EQ(Lines("*PetKind").size(), 4u);
    EXPECT_EQ(Lines("*PetName").size(), 4u);
    EXPECT_FALSE(Lines("*Special_Message9").empty());
    EXPECT_GE(Lines("*CarStatus").size(), 4u) << "the status window says index 3";
}

TEST_F(GuidePetTest, NamesGoIntoLinesAsPlainText) {
    // Only the first %s takes the name and every other percent sign is ordinary text. A name that
    // holds marks itself, such as "%n%s", goes in as it is and is not filled a second time.
    struct Case {
        const char* line;
        const char* name;
        const char* filled;
    } cases[] = {
        {"I am %s.", "Pip", "I am Pip."},
        {"%s and %s", "Pip", "Pip and %s"},
        {"100% sure %d %n", "Pip", "100% sure %d %n"},
        {"I am %s.", "%n%s", "I am %n%s."},
        {"", "Pip", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillPetLine(c.line, c.name), c.filled) << c.line;
}

TEST_F(GuidePetTest, TheGreetingComesAfterItsDelayWithTheNamesFilledIn) {
    ScopedGameDir game;
    // Written before Welcome is called, since without the file no pet appears.
    game.dir().write("image/dovarada/petdata/petmessage.txt", SmallFile);
    GuidePet::kind = 2;
    GuidePet::Welcome();
    // One step short of the delay nothing may show yet; the single step after it is the one that
    // brings the pet.
    Steps(PET_WELCOME_DELAY - 1);
    EXPECT_EQ(GuidePet::shown, 0) << "armed only";
    Steps(1);
    EXPECT_EQ(GuidePet::on, 1);
    EXPECT_EQ(GuidePet::shown, 1);
    const std::vector<std::string> welcome = Lines("*Welcom_ALL");
    ASSERT_EQ(welcome.size(), 2u);
    // The first line takes the pet's kind and the second its name, both from entry 2 of their
    // lists.
    EXPECT_EQ(welcome[0], "I am your brook, 100% yours %d%n");
    EXPECT_EQ(welcome[1], "Call me Wren!");
    // The greeting shows first, the race greeting (class 2: valley) waits behind it.
    EXPECT_EQ(GuidePetState.shownSection, "*Welcom_ALL");
    ASSERT_EQ(GuidePetState.queued.size(), 1u);
    EXPECT_EQ(GuidePetState.queued.front(), "*Welcom_Tems");
    // The point lies in the close button, which is drawn at 522, 94 and is 47 by 12. Closing the
    // first page lets the queued one follow.
    pointer_.Click(540, 100);
    EXPECT_EQ(GuidePetState.shownSection, "*Welcom_Tems") << "the close button ends the page";
    Steps(PET_PAGE_STEPS);
    EXPECT_EQ(GuidePetState.showing, 0) << "a page ends by itself";
}

TEST_F(GuidePetTest, TheRaceGreetingFollowsTheClass) {
    // The table holds the edges of each range: 4 is the last class before the change at 5, and
    // from 8 to 12 the greeting changes with every class. Class 0 takes the first greeting.
    const struct {
        int classCode;
        const char* greeting;
    } cases[] = {{0, "*Welcom_Tems"}, {4, "*Welcom_Tems"},  {5, "*Welcom_Mora"},  {8, "*Welcom_Mora"},
                 {9, "*Welcom_Tems"}, {10, "*Welcom_Mora"}, {11, "*Welcom_Tems"}, {12, "*Welcom_Mora"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classCode);
        ScopedGameDir game;
        game.dir().write("image/dovarada/petdata/petmessage.txt", SmallFile);
        // SetUp ran only once, so each class has to clear the page and the queue that the class
        // before it left.
        ResetGuidePet();
        character_.classCode = c.classCode;
        GuidePet::Welcome();
        Steps(PET_WELCOME_DELAY);
        // The general greeting is already on show, so only the race greeting still waits.
        ASSERT_EQ(GuidePetState.queued.size(), 1u);
        EXPECT_EQ(GuidePetState.queued.front(), c.greeting);
    }
}

TEST_F(GuidePetTest, NoPetWithoutTheFileOrFromLevelTen) {
    // Each case has a single reason to refuse: the first lacks the file at a fitting level, the
    // second has the file at the first level refused.
    struct Case {
        const char* what;
        bool file;
        int level;
    } cases[] = {{"no message file", false, 3}, {"level 10", true, 10}};
    for (const Case& c : cases) {
        // A new folder for each case, so that a file written for one is not found by another.
        ScopedGameDir game;
        if (c.file) game.dir().write("image/dovarada/petdata/petmessage.txt", SmallFile);
        ResetGuidePet();
        character_.level = c.level;
        // Zeroed so that the checks below show that Welcome and the steps left them alone.
        GuidePet::kind = GuidePet::on = GuidePet::shown = 0;
        GuidePet::Welcome();
        Steps(PET_WELCOME_DELAY);
        EXPECT_EQ(GuidePet::shown, 0) << c.what;
        EXPECT_EQ(GuidePet::kind, 0) << c.what;
        EXPECT_TRUE(GuidePetState.queued.empty() && !GuidePetState.showing) << c.what;
    }
}

TEST_F(GuidePetTest, TheChatCommandTogglesThePetBelowLevelTen) {
    GuidePet::kind = 1;
    // The result tells whether the line was taken as the command: 1 for both toggles, 0 for other
    // text, for null and for the command at level 10.
    EXPECT_EQ(GuidePet::OnChatCommand("/도우미"), 1);
    EXPECT_EQ(GuidePet::shown, 1);
    EXPECT_EQ(GuidePet::OnChatCommand("/도우미"), 1);
    EXPECT_EQ(GuidePet::shown, 0);
    EXPECT_EQ(GuidePet::on, 0);
    EXPECT_EQ(GuidePet::OnChatCommand("hello"), 0);
    EXPECT_EQ(GuidePet::OnChatCommand(nullptr), 0);
    character_.level = 10;
    EXPECT_EQ(GuidePet::OnChatCommand("/도우미"), 0);
    EXPECT_EQ(GuidePet::shown, 0);
}

TEST_F(GuidePetTest, SayingTheSameKeyAgainKeepsTheTextAndRestartsIt) {
    // The return value is not checked, because the small file does not hold every section;
    // *ChatBox is the one needed here.
    ReadPetMessages(SmallFile.data(), SmallFile.size(), GuidePetState.sections);
    EXPECT_EQ(GuidePet::Say("*ChatBox", 1), 0) << "no pet yet";
    GuidePet::kind = 3;
    GuidePet::shown = 1;
    ASSERT_EQ(GuidePet::Say("*ChatBox", 1), 1);
    // The speech is the pet's name, a fixed separator and the line: kind 3 is "Tassel" and index 1
    // of *ChatBox is "click".
    EXPECT_EQ(GuidePetState.speech, "Tassel :   click");
    EXPECT_EQ(GuidePetState.speaking, 1);
    Steps(100);
    EXPECT_EQ(GuidePet::Say("*ChatBox", 0), 1);
    EXPECT_EQ(GuidePetState.speech, "Tassel :   click") << "index 0 of the same key keeps the text";
    // If the 100 steps above still counted, the speech would have ended before this point.
    Steps(PET_SPEECH_STEPS - 1);
    EXPECT_EQ(GuidePetState.speaking, 1) << "its display time started again";
    Steps(1);
    EXPECT_EQ(GuidePetState.speaking, 0);
    // The section has two lines, so index 7 lies past its end.
    GuidePet::Say("*ChatBox", 7);
    EXPECT_EQ(GuidePetState.speech, "Tassel :   click") << "a missing line leaves the text";
}

TEST_F(GuidePetTest, TownChatterSaysEveryLineBeforeAnyRepeats) {
    PetSections sections;
    sections["*Normal_Message"] = {"one", "two", "three", "four"};
    sections["*PetName"] = {"Pip"};
    GuidePetState.sections = sections;
    GuidePet::kind = 1;
    GuidePet::shown = 1;
    sFIELD town{};
    town.FieldType = 256;
    smUNIT player{};
    player.stageSlot = 0;
    // The player's stageSlot of 0 picks field[0] of this pair, so the town must be put there; the
    // pair's bytes are restored afterwards.
    ScopedBytes<sPLAY_STAGE_PAIR> pair{PlayStagePair};
    PlayStagePair.field[0] = &town;
    PlayerUnit = &player;
    std::multiset<std::string> said;
    // One line is said in each round. After four rounds each of the four lines must have come
    // once, in whatever order, and after eight rounds twice.
    for (int round = 0; round < 8; ++round) {
        Steps(PET_CHATTER_STEPS);
        said.insert(GuidePetState.speech);
        if (round == 3) {
            EXPECT_EQ(said, (std::multiset<std::string>{"Pip :   one", "Pip :   two", "Pip :   three",
                                                        "Pip :   four"}));
        }
    }
    for (const char* line : {"one", "two", "three", "four"})
        EXPECT_EQ(said.count(std::string("Pip :   ") + line), 2u) << line;
}

TEST_F(GuidePetTest, FightsBringBattleLinesBelowLevelEightAndTheClassPagesAtEightAndNine) {
    // The pet reaches the motion through the player, so changing stateCode here is enough to start
    // or end an attack.
    smMOTIONDEF motion{};
    smUNIT player{};
    player.motion = &motion;
    PlayerUnit = &player;
    // At level 3 the 6th and the 11th fight each bring a line, so the rows stand on both sides of
    // those counts. At levels 8 and 9 no battle line comes and the 90th fight opens a page, chosen
    // by class at 8 and the same for all at 9.
    const struct {
        int level, classCode, fights;
        size_t lines;     // battle lines said
        const char* page; // the page shown, "" none
    } cases[] = {
        {3, 1, 5, 0, ""},
        {3, 1, 6, 1, ""},
        {3, 1, 10, 1, ""},
        {3, 1, 11, 2, ""},
        {7, 1, 21, 3, ""},
        {8, 1, 89, 0, ""},
        {8, 1, 90, 0, "*Special_Message8_Fighter"},
        {8, 2, 90, 0, "*Special_Message8_Mecha"},
        {8, 3, 90, 0, "*Special_Message8_Archer"},
        {8, 4, 90, 0, "*Special_Message8_Pikeman"},
        {8, 5, 90, 0, "*Special_Message8_Atalanta"},
        {8, 6, 90, 0, "*Special_Message8_Knight"},
        {8, 7, 90, 0, "*Special_Message8_Magician"},
        {8, 8, 90, 0, "*Special_Message8_Priestess"},
        {8, 9, 90, 0, "*Special_Message8_Assassin"},
        {8, 10, 90, 0, "*Special_Message8_Shaman"},
        {8, 11, 90, 0, "*Special_Message8_MartialArtist"},
        {9, 4, 89, 0, ""},
        {9, 4, 90, 0, "*Special_Message9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " class " + std::to_string(c.classCode) +
                     " fights " + std::to_string(c.fights));
        ResetGuidePet();
        GuidePetState.sections["*Battle_Message"] = {"a", "b", "c", "d", "e"};
        GuidePetState.sections["*PetName"] = {"Pip"};
        GuidePet::kind = 1;
        GuidePet::shown = 1;
        character_.level = c.level;
        character_.classCode = c.classCode;
        // Each fight is one attack motion, a step in it and a step out of it.
        for (int i = 0; i < c.fights; ++i) {
            motion.stateCode = MOTION_STATE_ATTACK;
            Steps(1);
            motion.stateCode = 0;
            Steps(1);
        }
        // An empty list means that it was never filled, so no line was said. After 11 fights at
        // level 3 three of the five lines are left, which gives 5 - 3 = 2. The table stays below
        // five lines, where the list would be empty again.
        const size_t left = GuidePetState.battleLeft.size();
        EXPECT_EQ(left ? 5 - left : 0u, c.lines) << "a list once filled loses a line per line said";
        EXPECT_EQ(GuidePetState.showing ? GuidePetState.shownSection : std::string(), c.page);
    }
}

TEST_F(GuidePetTest, TheLastLevelPageSendsThePetAwayOnlyAboveLevelNine) {
    // The first row has both the page and the level that send the pet away; each other row changes
    // one of them.
    const struct {
        const char* page;
        int level;
        int shown;
    } cases[] = {{"*Level_Message10-2", 10, 0}, {"*Level_Message10-2", 9, 1}, {"*Level_Message10-1", 10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " level " + std::to_string(c.level));
        smUNIT player{};
        PlayerUnit = &player;
        ResetGuidePet();
        GuidePet::kind = 1;
        GuidePet::shown = 1;
        character_.level = c.level;
        GuidePet::Queue(c.page);
        // The first step only brings the queued page up. Its display time is the PET_PAGE_STEPS
        // steps that follow, and the pet leaves on the last of them.
        Steps(1);
        ASSERT_EQ(GuidePetState.shownSection, c.page);
        Steps(PET_PAGE_STEPS - 1);
        EXPECT_EQ(GuidePet::shown, 1) << "the page is still up";
        Steps(1);
        EXPECT_EQ(GuidePet::shown, c.shown);
    }
}

} // namespace
