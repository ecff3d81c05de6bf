// The interface master's fixed orders over the window objects, the message boxes' precedence,
// the interface lock, the window slides and the hot keys.
#include "interface_fixture.h"

#include "interface/char_status.h"
#include "interface/guide_pet.h"
#include "items/inventory_window.h"
#include "support/guards.h"
#include "support/message_box_guard.h"
#include "units/unit.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace interface_test {
namespace {

using Names = std::vector<std::string>;

// These lists leave out the leading message box, and tests put it in front with Join, because an
// open box cuts a pass short right there. The order within a list is part of what is tested, so
// reordering a window table means editing the matching list.
const Names KeyWindows = {"InterfaceMainBar", "CharStatusWindow", "InventoryWindow", "ShopWindow",
                          "SkillWindow",      "TradeWindow",      "EffectMaster",    "HelpBoxWindow",
                          "WarpGateWindow",   "GuidePet",         "ClanNoticeBoard"};
// ClanNoticeBoard is missing here because a left press offers itself to the board right after the
// message box, ahead of this list. The two stand together in the expectations, and both are still
// visited when an open box holds back the rest.
const Names LeftDownWindows = {"InterfaceMainBar", "CharStatusWindow", "InventoryWindow", "SkillWindow",
                               "TradeWindow",      "ItemInfoWindow",   "ShopWindow",      "EffectMaster",
                               "HelpBoxWindow",    "WarpGateWindow",   "GuidePet",        "SocketWindow",
                               "CompoundWindow",   "SiegeWindow",      "QuestWindow",     "PremiumItemWindow",
                               "SettingsWindow"};
const Names LeftUpWindows = {"InterfaceMainBar", "CharStatusWindow", "InventoryWindow", "ShopWindow",
                             "SkillWindow",      "TradeWindow",      "EffectMaster",    "HelpBoxWindow",
                             "WarpGateWindow",   "GuidePet",         "ClanNoticeBoard", "SiegeWindow"};
// Unlike the other input lists, this one begins with SocketWindow and CompoundWindow, so they get
// a right press before the inventory does.
const Names RightDownWindows = {"SocketWindow",   "CompoundWindow",  "InterfaceMainBar", "CharStatusWindow",
                                "ShopWindow",     "InventoryWindow", "SkillWindow",      "TradeWindow",
                                "ItemInfoWindow", "EffectMaster",    "HelpBoxWindow",    "WarpGateWindow",
                                "GuidePet",       "ClanNoticeBoard"};
// MessageBoxWindow also stands inside this list, after TradeWindow, so a right release with no box
// open visits it twice: once in front of the list and once here.
const Names RightUpWindows = {"InterfaceMainBar", "CharStatusWindow", "InventoryWindow",  "ShopWindow",
                              "SkillWindow",      "TradeWindow",      "MessageBoxWindow", "EffectMaster",
                              "HelpBoxWindow",    "WarpGateWindow",   "GuidePet",         "ClanNoticeBoard"};
// The order of the per-step work, which runs after the input of the same step. It is expected even
// while the interface lock withholds input.
const Names MainWindows = {"ItemInfoWindow",    "InterfaceMainBar", "SkillWindow",   "InventoryWindow",
                           "CharStatusWindow",  "ShopWindow",       "TradeWindow",   "SocketWindow",
                           "CompoundWindow",    "MessageBoxWindow", "HelpBoxWindow", "WarpGateWindow",
                           "GuidePet",          "ClanNoticeBoard",  "SiegeWindow",   "QuestWindow",
                           "PremiumItemWindow", "ClanModule",       "WindowSlides",  "PcBangGuidePet"};

// Appends the parts in the order given and keeps duplicates, which matters because
// MessageBoxWindow is visited once for each kind of input in a single step.
Names Join(std::initializer_list<Names> parts) {
    Names all;
    for (const Names& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class InterfaceMasterTest : public InterfaceFixture {
  protected:
    // The passes run the message boxes' step, which counts their shared step counter on.
    testing_support::MessageBoxGuard boxes_;
    // Puts recorders in place of the key, mouse and main tables, so a pass leaves its visits in
    // Calls() for comparison. Tests that need the init, close or draw order record that table
    // themselves, under numbers not used here.
    void RecordInput() {
        RecordRow<1>(InterfaceMessageKey);
        RecordTable<2>(InterfaceKeyOrder);
        // The left press is recorded as a table where the other three mouse inputs have a single
        // first row, because two entries come before its order list: the message box and the clan
        // notice board.
        RecordTable<3>(InterfaceLeftDownFirst);
        RecordTable<4>(InterfaceLeftDownOrder);
        RecordRow<5>(InterfaceLeftUpFirst);
        RecordTable<6>(InterfaceLeftUpOrder);
        RecordRow<7>(InterfaceRightDownFirst);
        RecordTable<8>(InterfaceRightDownOrder);
        RecordRow<9>(InterfaceRightUpFirst);
        RecordTable<10>(InterfaceRightUpOrder);
        RecordTable<11>(InterfaceMainOrder);
    }
};

// Compares the whole sequence, so a window that is dropped, visited twice or moved fails the test.
TEST_F(InterfaceMasterTest, InitVisitsEveryWindowOnceInItsOrder) {
    RecordTable<20>(InterfaceInitOrder);
    InitInterface();
    EXPECT_EQ(CallNames(),
              (Names{"ItemInfoWindow",    "SkillWindow",     "InventoryWindow", "CharStatusWindow",
                     "InterfaceMainBar",  "ShopWindow",      "TradeWindow",     "MessageBoxWindow",
                     "EffectMaster",      "HelpBoxWindow",   "WarpGateWindow",  "LowLevelPets",
                     "GuidePet",          "ClanNoticeBoard", "SocketWindow",    "CompoundWindow",
                     "PcBangPets",        "PcBangGuidePet",  "SiegeWindow",     "QuestWindow",
                     "PremiumItemWindow", "ClanModule",      "SettingsWindow"}));
    // Closes after the comparison, so that nothing done while closing can end up in the list of
    // init visits.
    CloseInterface();
}

// The close order is not the init order reversed. The inventory follows the clan module, and
// windows such as SocketWindow, SiegeWindow and QuestWindow are initialised but expected to have
// no close visit.
TEST_F(InterfaceMasterTest, CloseShutsTheClanModuleThenTheWindowsInOrder) {
    RecordTable<21>(InterfaceCloseOrder);
    CloseInterface();
    EXPECT_EQ(CallNames(),
              (Names{"ClanModule", "InventoryWindow", "CharStatusWindow", "InterfaceMainBar",
                     "ItemInfoWindow", "SkillWindow", "ShopWindow", "TradeWindow", "MessageBoxWindow",
                     "EffectMaster", "HelpBoxWindow", "WarpGateWindow", "GuidePet", "ClanNoticeBoard"}));
}

// Gives one step a held left button and a queued right release together, which fixes their order:
// the press goes out first, then the release, then the keys, then the main work. The second step
// keeps the button down to show that holding it is not a new press.
TEST_F(InterfaceMasterTest, AStepHandsPressesThenTheQueuedReleaseThenKeysThenEveryMain) {
    RecordInput();
    MousePosX = 640;
    MousePosY = 570;
    LeftButtonHeld = 1;
    QueueRightButtonUp();
    MainInterface();
    const Names expected = Join({{"MessageBoxWindow", "ClanNoticeBoard"},
                                 LeftDownWindows,
                                 {"MessageBoxWindow"},
                                 RightUpWindows,
                                 {"MessageBoxWindow"},
                                 KeyWindows,
                                 MainWindows});
    EXPECT_EQ(CallNames(), expected);
    // Each mouse call must carry the cursor position set above. Calls without a position are
    // recorded with a negative x and are skipped.
    for (const Call& c : Calls()) {
        if (c.x < 0) continue; // a key or step call
        EXPECT_EQ(c.x, 640) << c.name;
        EXPECT_EQ(c.y, 570) << c.name;
    }
    EXPECT_EQ(PendingButtonUp, 0) << "the release is delivered once";

    // Drops the first step's visits. The button is still held and the release already consumed, so
    // the keys and the main work are what remains.
    Calls().clear();
    MainInterface();
    EXPECT_EQ(CallNames(), Join({{"MessageBoxWindow"}, KeyWindows, MainWindows}))
        << "a held button presses once";
}

struct InputCase {
    const char* what;
    // Passed unchanged to InterfaceInput. The last case uses 4, a code with no handler, and
    // expects no visits.
    int code;
    // prompt: 1 the inventory's inline prompt, 2 the personal shop's; ownShop: 1 selling, 2 its
    // window open (either of the own shop's two open flags).
    int boxOpen, prompt, ownShop, lock, inputBlocked;
    // The full visit list in order. An empty list means that not even the message box is reached.
    Names expected;
};

TEST_F(InterfaceMasterTest, EachInputReachesTheWindowsItsRulesAllow) {
    RecordInput();
    // The cases show three levels of blocking. The lock, and the player's blocked input for keys,
    // stop everything, the message box included. An open box stops what comes after the first
    // entries, except that an inline prompt lets a left press through to the full list. The
    // player's own shop stops a right press entirely, by either of its flags.
    const InputCase cases[] = {
        {"keys", INPUT_KEYS, 0, 0, 0, 0, 0, Join({{"MessageBoxWindow"}, KeyWindows})},
        {"keys with a box open", INPUT_KEYS, 1, 0, 0, 0, 0, {"MessageBoxWindow"}},
        {"keys while locked", INPUT_KEYS, 0, 0, 0, 1, 0, {}},
        {"keys while the player's input is blocked", INPUT_KEYS, 0, 0, 0, 0, 1, {}},
        {"left press", INPUT_LEFT_DOWN, 0, 0, 0, 0, 0,
         Join({{"MessageBoxWindow", "ClanNoticeBoard"}, LeftDownWindows})},
        {"left press with a box open",
         INPUT_LEFT_DOWN,
         1,
         0,
         0,
         0,
         0,
         {"MessageBoxWindow", "ClanNoticeBoard"}},
        {"left press with a box and the inventory's prompt", INPUT_LEFT_DOWN, 1, 1, 0, 0, 0,
         Join({{"MessageBoxWindow", "ClanNoticeBoard"}, LeftDownWindows})},
        {"left press with a box and the personal shop's prompt", INPUT_LEFT_DOWN, 1, 2, 0, 0, 0,
         Join({{"MessageBoxWindow", "ClanNoticeBoard"}, LeftDownWindows})},
        {"left press while locked", INPUT_LEFT_DOWN, 0, 0, 0, 1, 0, {}},
        {"left release", INPUT_LEFT_UP, 0, 0, 0, 0, 0, Join({{"MessageBoxWindow"}, LeftUpWindows})},
        {"left release with a box open", INPUT_LEFT_UP, 1, 0, 0, 0, 0, {"MessageBoxWindow"}},
        {"left release while locked", INPUT_LEFT_UP, 0, 0, 0, 1, 0, {}},
        {"right press", INPUT_RIGHT_DOWN, 0, 0, 0, 0, 0, Join({{"MessageBoxWindow"}, RightDownWindows})},
        {"right press with a box open", INPUT_RIGHT_DOWN, 1, 0, 0, 0, 0, {"MessageBoxWindow"}},
        {"right press with the own shop open", INPUT_RIGHT_DOWN, 0, 0, 1, 0, 0, {}},
        {"right press with the own shop's window open", INPUT_RIGHT_DOWN, 0, 0, 2, 0, 0, {}},
        {"right press while locked", INPUT_RIGHT_DOWN, 0, 0, 0, 1, 0, {}},
        {"right release", INPUT_RIGHT_UP, 0, 0, 0, 0, 0, Join({{"MessageBoxWindow"}, RightUpWindows})},
        {"right release with a box open", INPUT_RIGHT_UP, 1, 0, 0, 0, 0, {"MessageBoxWindow"}},
        {"right release while locked", INPUT_RIGHT_UP, 0, 0, 0, 1, 0, {}},
        {"an unknown code", 4, 0, 0, 0, 0, 0, {}},
    };
    auto unit = std::make_unique<smUNIT>();
    // Every flag is written for every case, including those that stay zero, so no case inherits
    // state from the one before and the rows can be reordered freely.
    for (const InputCase& c : cases) {
        MessageBoxWindow::boxOpen = c.boxOpen;
        // The one prompt number spreads over two flags: 1 sets the inventory's, 2 the personal
        // shop's, and 0 clears both.
        InventoryWindow::promptShown = c.prompt == 1;
        PersonalShopTitleBoxOpen = c.prompt == 2;
        PersonalShopSelling = c.ownShop == 1;
        PersonalShopWindow::isOpen = c.ownShop == 2;
        InterfaceInputLock = c.lock;
        unit->collectAction = c.inputBlocked;
        PlayerUnit = unit.get();
        Calls().clear();
        InterfaceInput(c.code);
        EXPECT_EQ(CallNames(), c.expected) << c.what;
    }
    // The unit is destroyed when this test returns, so the global pointer must let go of it first.
    PlayerUnit = nullptr;
}

// Checks the offset mode each window sees while it is drawn, not just the order. A window that
// inherits the mode of its predecessor would be drawn in the wrong place.
TEST_F(InterfaceMasterTest, DrawVisitsTheWindowsWithTheirOffsetModesAndLeavesNoOffset) {
    RecordTable<30>(InterfaceDrawOrder);
    DrawInterface();
    // The number is the offset mode recorded during the call. It switches between 2 and 0 several
    // times, for instance 2 for SkillWindow and 0 for its buff bar straight after, so each entry
    // has to set its own mode.
    const std::vector<std::pair<std::string, int>> expected = {
        {"CharStatusWindow", 2},
        {"CharStatusWindow text", 2},
        {"PremiumItemWindow back", 0},
        {"SkillWindow", 2},
        {"SkillWindow buff bar", 0},
        {"InventoryWindow", 2},
        {"InventoryWindow text", 2},
        {"ShopWindow", 0},
        {"ShopWindow text", 0},
        {"TradeWindow", 0},
        {"TradeWindow text", 0},
        {"SocketWindow", 0},
        {"CompoundWindow", 0},
        {"InterfaceMainBar", 2},
        {"InterfaceMainBar text", 2},
        {"CombatNumbers", 2},
        {"GameCore", 2},
        {"HelpBoxWindow", 0},
        {"HelpBoxWindow text", 0},
        {"WarpGateWindow", 0},
        {"InterfaceParticles", 0},
        {"ClanModule", 0},
        {"InterfaceText", 2},
        {"GuidePet", 0},
        {"GuidePet text", 0},
        {"ClanNoticeBoard", 0},
        {"ClanNoticeBoard text", 0},
        {"SiegeWindow", 0},
        {"SiegeWindow text", 0},
        {"QuestWindow", 0},
        {"PremiumItemWindow", 0},
        {"PremiumItemWindow text", 0},
        {"MessageBoxWindow", 0},
        {"MessageBoxWindow text", 0},
        {"SettingsWindow", 0},
    };
    // Stops the test on a length mismatch, because the loop below indexes both lists with the same
    // counter and would read past the shorter one.
    ASSERT_EQ(Calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Calls()[i].name, expected[i].first) << i;
        EXPECT_EQ(Calls()[i].offsetMode, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(DrawOffsetFlags, 0);
}

// The lock is set directly and the counter is expected to read 1 after the first step, so the test
// relies on the counter starting at 0.
TEST_F(InterfaceMasterTest, TheLockHoldsForTwoHundredTenStepsThenClearsItself) {
    RecordInput();
    InterfaceInputLock = 1;
    // Covers every step but the last. With a limit of 210 it runs 209 steps, each leaving the lock
    // set and the counter equal to the step number.
    for (uint32_t step = 1; step < INTERFACE_LOCK_STEPS; ++step) {
        MainInterface();
        ASSERT_EQ(InterfaceInputLock, 1) << step;
        ASSERT_EQ(InterfaceLockCounter, step);
    }
    Calls().clear();
    // Gives the clearing step a press to withhold. Without it, the missing mouse visits would
    // prove nothing.
    LeftButtonHeld = 1;
    MainInterface();
    EXPECT_EQ(CallNames(), MainWindows) << "the step that clears the lock still withholds its input";
    EXPECT_EQ(InterfaceInputLock, 0);
    EXPECT_EQ(InterfaceLockCounter, 0u);
}

// Offsets seen step by step for a window opened for `openSteps` steps and then closed.
std::vector<int> SlideTrace(int index, int openSteps, int steps) {
    // The slide table keeps a pointer to this local, so the slot has to be unhooked before the
    // function returns.
    int32_t open = 1;
    WindowSlideOffsets[index] = {&open, 0, 0};
    std::vector<int> trace;
    for (int i = 0; i < steps; ++i) {
        // The flag drops before that step's update. With openSteps 1, trace[0] comes from an open
        // window and trace[1] already from a closed one. An openSteps larger than steps means the
        // window stays open throughout.
        if (i == openSteps) open = 0;
        UpdateWindowSlides();
        trace.push_back(WindowSlideOffsets[index].offset);
    }
    WindowSlideOffsets[index].openFlag = nullptr;
    return trace;
}

TEST_F(InterfaceMasterTest, WindowsSlideInToTheirWidthAndBackBySixteen) {
    // Unhooks every slot first, so that the traced slot is the one with an open flag.
    for (sWINDOW_SLIDE& s : WindowSlideOffsets)
        s = {nullptr, 0, 0};
    // The first steps of each width: 7 a step, 2 less from 200 (328) on, 2 less again from 230 (358).
    const std::vector<int> narrowSteps = {184, 191, 198, 203, 208, 213, 218, 223, 228, 231, 234, 237};
    // The same steps as the narrow list, 128 higher. The reductions apply to the sum after adding
    // 7: 326 + 7 = 333 is past 328 and becomes 331. 351 + 7 = 358 drops to 356, which is below 358
    // again, so the smaller step of 3 begins one later, at 359.
    const std::vector<int> wideSteps = {312, 319, 326, 331, 336, 341, 346, 351, 356, 359, 362, 365};
    struct Case {
        int index, start, cap;
        const std::vector<int>& first;
    } cases[] = {{0, 184, 256, narrowSteps},
                 {1, 184, 256, narrowSteps},
                 {3, 184, 256, narrowSteps},
                 {2, 312, 384, wideSteps},
                 {17, 312, 384, wideSteps}};
    for (const Case& c : cases) {
        // The window is open for 100 steps but traced for 60, so it does not close within the
        // trace.
        const std::vector<int> held = SlideTrace(c.index, 100, 60);
        EXPECT_EQ(std::vector<int>(held.begin(), held.begin() + c.first.size()), c.first) << c.index;
        EXPECT_EQ(held.back(), c.cap) << c.index << " settles at its width";
        // It grows until it passes its width (by a step at most), then holds the width.
        size_t i = 1;
        // Ends at the first value that reaches or passes the width. That value is not compared
        // with the width itself, so an overshoot such as 258 for 256 is accepted, but every later
        // value must be exact.
        for (; i < held.size() && held[i - 1] < c.cap; ++i)
            EXPECT_GT(held[i], held[i - 1]) << c.index;
        for (; i < held.size(); ++i)
            EXPECT_EQ(held[i], c.cap) << c.index;

        // Closing takes 16 a step and stops at 0 instead of going negative. From 184, eleven steps
        // leave 8 and the twelfth gives 0. From 312 it takes twenty, so 40 steps are enough for
        // both widths.
        const std::vector<int> flick = SlideTrace(c.index, 1, 40);
        EXPECT_EQ(flick[0], c.start);
        EXPECT_EQ(flick[1], c.start - 16) << "a window closed at once slides back out";
        EXPECT_EQ(flick.back(), 0);
        EXPECT_EQ(WindowSlideOffsets[c.index].started, 0);
    }
}

// The slide update also looks after the inventory's selection, so moving or skipping that call
// would leave an item selected in a closed window.
TEST_F(InterfaceMasterTest, ClosedInventoryLosesItsSelection) {
    InventoryWindow::isOpen = 0;
    InventoryWindow::selectedItem = 7;
    UpdateWindowSlides();
    EXPECT_EQ(InventoryWindow::selectedItem, 0);
}

// Both members are plain function pointers, so the lambdas cannot capture and have to work on the
// global window state.
struct HotKeyCase {
    const char* what;
    int key;
    void (*prepare)();
    bool (*done)();
};

// Holds each key over several steps and checks the result after its release. The camera case shows
// a repeat most clearly: one advance takes mode 2 to 0, and a further advance would move it on
// from there.
TEST_F(InterfaceMasterTest, HotKeysActOncePerPress) {
    const HotKeyCase cases[] = {
        {"X shows the system menu and closes the main windows", 'X',
         [] {
             MainBarState.systemMenuShown = 0;
             InventoryWindow::isOpen = 1;
         },
         [] { return MainBarState.systemMenuShown == 1 && InventoryWindow::isOpen == 0; }},
        {"R switches to walking", 'R', [] { InterfaceMainBar::runFlag = 1; },
         [] { return InterfaceMainBar::runFlag == 0; }},
        {"Tab shows the minimap", VK_TAB, [] { InterfaceMainBar::minimapShown = 0; },
         [] { return InterfaceMainBar::minimapShown == 1; }},
        {"Z advances the camera mode once", 'Z', [] { InterfaceMainBar::cameraMode = 2; },
         [] { return InterfaceMainBar::cameraMode == 0; }},
        {"Q slides the quest tab in", 'Q',
         [] {
             // Starts on tab 2, so the check proves that the key selects tab 0 as well as starting
             // the slide.
             PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
             PartyWindow::tab = 2;
         },
         [] { return PartyWindow::slideState == PARTY_SLIDE_IN && PartyWindow::tab == 0; }},
        {"D on the shown quest tab switches to the party tab", 'D',
         [] {
             // The panel is already out, so the key must change the tab and leave the slide state
             // alone.
             PartyWindow::slideState = PARTY_SLIDE_SHOWN;
             PartyWindow::tab = 0;
         },
         [] { return PartyWindow::tab == 1 && PartyWindow::slideState == PARTY_SLIDE_SHOWN; }},
        {"Space closes the main windows", VK_SPACE,
         [] {
             InventoryWindow::isOpen = CharStatusWindow::isOpen = ShopWindow::isOpen = 1;
             CraftWindow::isOpen = 0;
         },
         [] { return !InventoryWindow::isOpen && !CharStatusWindow::isOpen && !ShopWindow::isOpen; }},
        {"Space with the craft window open leaves the windows", VK_SPACE,
         [] { InventoryWindow::isOpen = CraftWindow::isOpen = 1; },
         [] { return InventoryWindow::isOpen == 1 && CraftWindow::isOpen == 1; }},
    };
    for (const HotKeyCase& c : cases) {
        c.prepare();
        Key(c.key, true);
        for (int step = 0; step < 3; ++step) // held for three steps
            MainInterface();
        Key(c.key, false);
        // A step with the key up lets the release be noticed, so the next case's press counts as
        // new. It also shows that releasing the key does not undo the action.
        MainInterface();
        EXPECT_TRUE(c.done()) << c.what;
    }
}

// The guide sprite answers a window's key with that window's key line of the sample's message
// file: the line names the key the player pressed, so he learns it where he used it.
TEST_F(InterfaceMasterTest, TheGuidesHintForAHotKeyNamesThatKey) {
    // These guards put the pet, status window and inventory state back when the test ends, since
    // the loaded messages and the key presses change it.
    testing_support::ScopedValue<sGUIDE_PET_STATE> pet{GuidePetState};
    testing_support::ScopedValue kind{GuidePet::kind, 1};
    testing_support::ScopedValue shown{GuidePet::shown, 1};
    testing_support::ScopedBytes<sCHAR_STATUS_STATE> status{CharStatusState};
    testing_support::ScopedBytes<sINVENTORY_WINDOW_STATE> bag{InventoryWindowState};
    const std::string file = std::string(GAME_DATA_DIR) + "/image/dovarada/petdata/petmessage.txt";
    ASSERT_EQ(LoadPetMessages(file.c_str()), 1);
    info.level = 3;
    const struct {
        int key;
        const char* name;
        void (*prepare)();
    } cases[] = {
        {'X', "X", [] { MainBarState.systemMenuShown = 0; }},
        {'R', "R", [] { InterfaceMainBar::runFlag = 1; }},
        {VK_TAB, "Tab", [] { InterfaceMainBar::minimapShown = 0; }},
        {'D', "D", [] { PartyWindow::slideState = PARTY_SLIDE_HIDDEN; }},
        {'Q', "Q", [] { PartyWindow::slideState = PARTY_SLIDE_HIDDEN; }},
        // The status window and the bag open: the press closes them, and is answered the same.
        {'C', "C", [] { CharStatusWindow::isOpen = 1; }},
        {'V', "V", [] { InventoryWindow::isOpen = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Cleared for each case, so that the line spoken for the previous key cannot satisfy this
        // one.
        GuidePetState.speech.clear();
        GuidePetState.lastKey.clear();
        Key(c.key, true);
        MainInterface();
        Key(c.key, false);
        MainInterface();
        // The key as a word of its own, after the sprite's name.
        const std::string& said = GuidePetState.speech;
        // Looks for the key's name as a whole word, since a single letter turns up inside ordinary
        // words: the C of "Close" is followed by a letter and does not count, while "C" between
        // spaces or quotes does. The start and end of the text count as word edges.
        bool named = false;
        for (size_t at = said.find(c.name); at != std::string::npos && !named;
             at = said.find(c.name, at + 1)) {
            const size_t end = at + std::strlen(c.name);
            // The cast is needed because std::isalnum is undefined for negative values, which
            // bytes outside ASCII can have in a signed char.
            named = (at == 0 || !std::isalnum(static_cast<unsigned char>(said[at - 1]))) &&
                    (end == said.size() || !std::isalnum(static_cast<unsigned char>(said[end])));
        }
        EXPECT_TRUE(named) << "said: " << said;
    }
}

// Uses the same key and starting flag as the walking case above, where the flag drops to 0. Here
// the open box must keep it at 1.
TEST_F(InterfaceMasterTest, HotKeysWaitWhileABoxIsOpen) {
    InterfaceMainBar::runFlag = 1;
    MessageBoxWindow::boxOpen = 1;
    Key('R', true);
    MainInterface();
    EXPECT_EQ(InterfaceMainBar::runFlag, 1);
}

} // namespace
} // namespace interface_test
