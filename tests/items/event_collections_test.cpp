// The event collection answers: with enough of the event's items the inventory opens with the
// exchange question, otherwise the event's help page.
#include "items_fixture.h"
#include "messages/item_messages.h"
#include "net/message_families.h"
#include "protocol/npc_services.h"

#include "skills/skill_services.h"
#include "support/temp_dir.h"

#include <initializer_list>
#include <string>

namespace items_test {
namespace {

// Builds bags by hand, calls OnEventCollection and reads the answer back from the client's global
// window state. A case runs Reset, fills a page with Carry, makes the call, and then ConfirmKind
// and HelpPage tell which question or page came up. Since that state is global, cases sharing one
// test need Reset between them, or an earlier answer would be read again. The last test takes the
// longer way in, through a talk message handed to RecvItemMessage.
class EventCollectionTest : public ItemsTest {
  protected:
    testing_support::ScopedGameDir gameDir;
    ScopedValue<int32_t> statusOpen{CharStatusWindow::isOpen, 0};
    ScopedValue<int32_t> skillOpen{SkillWindow::bOpen, 0};
    ScopedValue<int32_t> npcShopOpen{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> viewedShopOpen{PersonalShopViewWindow::isOpen, 0};
    ScopedValue<int32_t> selling{PersonalShopSelling, 0};
    ScopedBytes<sMAIN_BAR_STATE> bar{MainBarState};

    // HelpPage identifies a page by its first line, so a page that a case expects by name needs
    // its file in this list.
    void SetUp() override {
        ItemsTest::SetUp();
        InventoryWindow::isOpen = 0;
        // Each help page says its own name.
        for (const char* name :
             {"BaBelEvent", "NineTailFoxEvent", "CristalEvent", "StarDust", "WatermelonEvent",
              "ChocolateEvent", "Veradun", "CandydaysEvent", "MagicalGreenEvent", "KarasTears", "TeacherDay",
              "Resercher_Start", "Resercher_Pass1", "Resercher_Pass2", "Kamiyu_Start", "Kamiyu_Pass",
              "Eto_Start", "Eto_Pass"})
            gameDir.dir().write(std::string("image/Dovarada/Quest/") + name + ".sin",
                                std::string(name) + "\n");
    }
    // Fills the first free slots, so a second call continues behind the first one's items. The
    // search has no end of its own: the page must have room for n more. With n at 0 the bag stays
    // as it is.
    void Carry(uint32_t code, int n, bool secondPage = false) {
        sITEM* page = secondPage ? InventoryWindow::page2 : InventoryWindow::page1;
        for (int i = 0; i < n; ++i) {
            int slot = 0;
            while (page[slot].inUse)
                ++slot;
            // Serials differ within a page, but the same slot number on both pages gives the same
            // serial.
            page[slot] = Make(code, 500 + slot);
        }
    }
    // The help page open, or "" for none.
    static std::string HelpPage() {
        for (const sHELP_BOX_SLOT& s : HelpBoxWindow::slots) {
            if (s.type != 9) continue;
            EXPECT_EQ(s.x, 50);
            EXPECT_EQ(s.y, 45);
            // A page that opened without text gives "?", which keeps it apart from "" for no page
            // at all.
            return s.lineCount && s.lines[0] ? std::string(s.lines[0]) : std::string("?");
        }
        return "";
    }
    // The open confirm box's kind and text, or -1.
    static int ConfirmKind(std::string* text = nullptr) {
        // Returns the lowest open kind. With no box open the caller's text is left untouched.
        for (int kind = 0; kind < CONFIRM_KINDS; ++kind) {
            if (!ConfirmBoxes[kind].open) continue;
            if (text) *text = ConfirmBoxes[kind].callerText;
            return kind;
        }
        return -1;
    }
    void Reset() {
        // The status window starts open on purpose: its flag falling to 0 is how a case sees that
        // the inventory was opened.
        CharStatusWindow::isOpen = 1;
        std::memset(HelpBoxWindow::slots, 0, sizeof HelpBoxWindow::slots);
        std::memset(ConfirmBoxes, 0, sizeof ConfirmBoxes);
        MessageBoxWindow::boxOpen = 0;
        InventoryWindow::isOpen = 0;
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        std::memset(InventoryWindow::page2, 0, sizeof InventoryWindow::page2);
    }
};

TEST_F(EventCollectionTest, FoundOrMissing) {
    // The counts show what is added together. For sub-code 5, 4 of 0x08020100 and 3 of 0x08020D00
    // make the 7, but 3 of 0x08020E00 do not help. For sub-code 12, 6 and 6 are 12 items and still
    // no question, because neither code reaches 7 by itself.
    struct Case {
        int subCode;
        uint32_t code, otherCode;
        int count, otherCount; // carried
        bool secondPage;
        int confirmKind;  // -1: the help page
        // Some literals below are split after a byte escape because the next letter is a or c,
        // which C++ would read as a further hex digit of the escape.
        const char* text; // the question's text, or the help page
    } cases[] = {
        {3, 0x08040200, 0, 1, 0, false, 20, "The horn of Babel"},
        {3, 0x08040200, 0, 1, 0, true, 50, "Twisted forest"}, // page 2 does not count for it
        {4, 0x08040300, 0x08040400, 1, 1, false, 21, " NineTail amulet  "},
        {4, 0x08040300, 0, 2, 0, false, -1, "NineTailFoxEvent"}, // two of one half are not both
        {5, 0x08020100, 0x08020D00, 4, 3, true, 34, "the 7 Crystals"},
        {5, 0x08020100, 0x08020E00, 4, 3, false, -1, "CristalEvent"},
        {6, 0x08040500, 0x08040600, 1, 1, false, 74, "Merry ChristMas"},
        {8, 0x08012A00, 0, 7, 0, true, 53,
         "7 d\xc6\xb0"
         "a h\xc3\xa2\xcc\x81u"},
        {8, 0x08012A00, 0, 6, 0, false, -1, "WatermelonEvent"},
        {9, 0x08013300, 0, 7, 0, false, 54,
         "7 ma\xcc\x83nh v\xc6\xa1\xcc\x89 cu\xcc\x89"
         "a chocolate? "},
        {11, 0x08013400, 0, 7, 0, false, 56,
         "7 cu\xcc\xa3"
         "c ke\xcc\xa3o"},
        {12, 0x08013500, 0, 7, 0, false, 57,
         "7 ma\xcc\x89nh cu\xcc\x89"
         "a Jade"},
        {12, 0x08013600, 0, 7, 0, false, 58,
         "7 ma\xcc\x89nh cu\xcc\x89"
         "a Emerald"},
        {12, 0x08013500, 0x08013600, 6, 6, false, -1, "MagicalGreenEvent"},
        {13, 0x08013700, 0, 7, 0, false, 59,
         "N\xc6\xb0\xc6\xa1\xcc\x81"
         "c m\xc4\x83\xcc\x81t cu\xcc\x89"
         "a Kara"},
        {39, 0x08015000, 0x08015100, 1, 1, false, 72,
         "Nha\xcc\x80 gia\xcc\x81o Vi\xc3\xaa\xcc\xa3t Nam 20/11"},
        {39, 0x08015000, 0, 1, 0, false, -1, "TeacherDay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub-code " << c.subCode << " " << std::hex << c.code);
        Reset();
        Carry(c.code, c.count, c.secondPage);
        // An otherCode of 0 means the case carries one kind of item.
        if (c.otherCode) Carry(c.otherCode, c.otherCount, c.secondPage);
        // The result is 1 for a question and for a help page alike, so the windows have to tell
        // them apart.
        EXPECT_EQ(OnEventCollection(c.subCode), 1);
        std::string text;
        const int kind = ConfirmKind(&text);
        if (c.confirmKind == 50) {
            // The horn's help page comes with the forest's question.
            EXPECT_NE(HelpPage(), "");
            EXPECT_EQ(kind, 50);
            // The status window stays open here, so this question comes up without the inventory
            // being opened.
            EXPECT_EQ(CharStatusWindow::isOpen, 1);
        } else if (c.confirmKind >= 0) {
            EXPECT_EQ(kind, c.confirmKind);
            EXPECT_EQ(text, c.text);
            EXPECT_EQ(CharStatusWindow::isOpen, 0) << "the inventory is opened, closing the status window";
            EXPECT_EQ(HelpPage(), "");
        } else {
            EXPECT_EQ(kind, -1);
            EXPECT_EQ(HelpPage(), c.text);
            EXPECT_EQ(CharStatusWindow::isOpen, 1);
        }
    }
}

TEST_F(EventCollectionTest, TheFoundSlotsAreRecordedWithTheSecondPageFrom101) {
    Carry(0x08012B00, 1);
    Carry(0x08012C00, 2); // a second one of a letter is not another letter
    // Five more letters land in slots 0 to 4 of page 2. With the two codes on page 1 that makes
    // seven different ones, 0x08012B00 to 0x08013100.
    for (uint32_t code = 0x08012D00; code <= 0x08013100; code += 0x100)
        Carry(code, 1, true);
    EXPECT_EQ(OnEventCollection(10), 1);
    EXPECT_EQ(ConfirmKind(), 55);
    ASSERT_EQ(EventCollectionCount, 7);
    EXPECT_EQ(EventCollectionSlots[0], 1);
    // Slots are recorded from 1, so slot 1 of page 1 is 2. The spare letter in slot 2 would be 3
    // and is passed over.
    EXPECT_EQ(EventCollectionSlots[1], 2);
    // Slot 0 of page 2 is 101, and slot 4 is 105.
    EXPECT_EQ(EventCollectionSlots[2], 101);
    EXPECT_EQ(EventCollectionSlots[6], 105);
}

TEST_F(EventCollectionTest, TheAmuletQuestsLookAtHowManyAreCarried) {
    // An exact count matters: for sub-code 14 one nine opens a page and two open nothing. With one
    // of each, Resercher_Pass1 shows that the nine is looked at before the tail. A start row
    // expects both a question and a page.
    struct Case {
        int subCode, nine, tail;
        int confirmKind;
        const char* page;
    } cases[] = {
        {14, 0, 0, 60, "Resercher_Start"},
        {14, 1, 0, -1, "Resercher_Pass1"},
        {14, 0, 1, -1, "Resercher_Pass2"},
        {14, 2, 0, -1, ""},
        {14, 1, 1, -1, "Resercher_Pass1"},
        {15, 1, 0, 61, "Kamiyu_Start"},
        {15, 0, 3, -1, "Kamiyu_Pass"},
        {15, 2, 0, -1, ""},
        {16, 0, 1, 62, "Eto_Start"},
        {16, 4, 0, -1, "Eto_Pass"},
        {16, 0, 2, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.subCode << " nine " << c.nine << " tail " << c.tail);
        Reset();
        Carry(0x08040700, c.nine);
        // The tails lie on page 2, so these quests count both pages.
        Carry(0x08040800, c.tail, true);
        EXPECT_EQ(OnEventCollection(c.subCode), 1);
        EXPECT_EQ(ConfirmKind(), c.confirmKind);
        EXPECT_EQ(HelpPage(), c.page);
    }
    EXPECT_EQ(OnEventCollection(7), 0) << "no such event";
}

// The event NPC's talk as the server sends it: the talk numbers the client answers open their
// event's page while the bag holds none of the event's items; any other number opens nothing.
TEST_F(EventCollectionTest, OnlyTheEventTalkNumbersOpenATalk) {
    const struct {
        int talk;
        bool opens;
    } cases[] = {
        {3, true},  {4, true},   {5, true},   {6, true},   {8, true},   {9, true},  {10, true},
        {11, true}, {12, true},  {13, true},  {14, true},  {15, true},  {16, true}, {39, true},
        {7, false}, {17, false}, {38, false}, {40, false}, {-1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.talk);
        // Without this, a page left open by one talk would make the next number look answered.
        Reset();
        const sNPC_EVENT_TALK m = MakeNpcEventTalk(0, c.talk);
        RecvItemMessage(nullptr, &m, NPC_EVENT_TALK_SIZE);
        EXPECT_EQ(HelpPage() != "", c.opens) << HelpPage();
    }
}

} // namespace
} // namespace items_test
