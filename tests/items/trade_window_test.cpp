// A trade between two players as the client sees it: the partner's messages handed to the
// dispatcher's trade entry, the own offer built, checked and cancelled through the trade window,
// and the family's bag and slot helpers.
#include "items_fixture.h"

#include "base/input_state.h"
#include "base/process_globals.h"
#include "effects/master/crafting_effects.h"
#include "interface/party_window.h"
#include "items/inventory.h"
#include "items/trade_family.h"
#include "net/message_families.h"
#include "net/protocol.h"
#include "net/server_links.h"
#include "messages/trade_requests.h"
#include "support/trade_guard.h"
#include "world/char_record.h"
#include "world/run_length.h"
#include "world/world_services.h"

#include <memory>
#include <vector>

namespace items_test {
namespace {

// Drives the trade window and its sister windows for crafting and smelting the way the client
// does. Tests build the partner's messages, pass them to RecvTradeMessage, click through the
// pointer helper or call a window directly, and then read the windows' static state.
// TradeWindowTest supplies the player, a partner in the first slot of OtherUnits and the message
// builders; CraftFamilyTest and ConflictingWindowTest add their windows' state to it. Because that
// state is global, guard members cover it for a test, and loops over cases reset by hand what the
// previous case left behind.
constexpr int OWN_ID = 500;
constexpr int PARTNER_ID = 77;

// One slot of the other-units table, kept whole for the test.
class UnitSlotGuard {
  public:
    // Copies the slot as raw bytes from its first to one past its last, so the whole unit is kept
    // without naming its members.
    explicit UnitSlotGuard(smUNIT& unit)
        : unit_(unit),
          bytes_(reinterpret_cast<uint8_t*>(&unit), reinterpret_cast<uint8_t*>(&unit) + sizeof unit) {}
    // Writes the bytes straight over the unit, with no assignment or constructor run. The cast to
    // void* keeps compilers from warning about a raw write to a class object.
    ~UnitSlotGuard() { std::memcpy(static_cast<void*>(&unit_), bytes_.data(), bytes_.size()); }
    // A copy would write the same bytes back a second time, possibly over changes made after the
    // first guard ended, so copying is ruled out.
    UnitSlotGuard(const UnitSlotGuard&) = delete;
    UnitSlotGuard& operator=(const UnitSlotGuard&) = delete;

  private:
    // A reference to the live slot, not a copy: the unit has to outlive the guard, which the
    // entries of the global OtherUnits table do.
    smUNIT& unit_;
    std::vector<uint8_t> bytes_;
};

// The guards are members, so they are built before SetUp runs and destroyed after TearDown.
// Whatever SetUp or a test body writes into the guarded globals therefore happens while their old
// values are held.
class TradeWindowTest : public ItemsTest {
  protected:
    testing_support::TradeGuard trade;
    // Built before SetUp overwrites the slot's name, id and position, so the bytes it keeps are
    // those from before the test.
    UnitSlotGuard partnerSlot{OtherUnits[0]};
    ScopedBytes<sPORTRAIT_STATE> portrait{PortraitState};
    ScopedBytes<decltype(PartyListNames)> whispers{PartyListNames};
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedBytes<sMAIN_BAR_STATE> mainBar{MainBarState};
    // The windows that can stand in the way of a trade start closed. An open NPC shop, for
    // example, makes the client ignore an acceptance, as the request cases show.
    ScopedValue<int32_t> npcShop{ShopWindow::isOpen, 0};
    ScopedValue<int32_t> viewedShop{PersonalShopViewWindow::isOpen, 0};
    ScopedValue<int32_t> statusOpen{CharStatusWindow::isOpen, 0};
    // 0 stands for a link that is up; with any test that sets it to 5, a partner's ready is
    // ignored.
    ScopedValue<DWORD> disconnect{DisconnectTime, 0};
    // A fixed clock makes deadlines predictable: 13000, used further down, is still 3000 ahead,
    // while a deadline of 0 has passed.
    ScopedValue<DWORD> clock{GameClock, 10000};
    std::unique_ptr<smUNIT> own = std::make_unique<smUNIT>();

    // A click on the trade window's gold button.
    void ClickGold() {
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        // The x is counted from the window's left edge, so the click follows the window, while y
        // is a fixed screen row.
        pointer.Click(TradeWindowLeft() + 255, 215);
    }

    // Makes the player unit 500 and fills slot 0 as the partner, number 77, named Wren. He stands
    // 100 units away, which is near enough for a request; at 256 a request would be ignored.
    void SetUp() override {
        ItemsTest::SetUp();
        own->serverId = OWN_ID;
        PlayerUnit = own.get();
        smUNIT& partner = OtherUnits[0];
        // Clears the whole character block first, so that nothing from an earlier occupant of the
        // slot shows in the fields the tests do not set.
        std::memset(static_cast<void*>(&partner.smCharInfo), 0, sizeof partner.smCharInfo);
        partner.inUse = 1;
        partner.serverId = PARTNER_ID;
        std::snprintf(partner.smCharInfo.szName, sizeof partner.smCharInfo.szName, "%s", "Wren");
        Place(100);
    }
    // The partner this many units east of the player.
    static void Place(int units) {
        // A position counts 256 steps to the unit, so Place(100) stores 25600.
        OtherUnits[0].pX = units * 256;
        OtherUnits[0].pY = OtherUnits[0].pZ = 0;
    }
    // Passes the message with its true length. The result is 1 even for a request the client
    // ignores, so a test has to look at the window's state to learn whether the message had an
    // effect.
    static int Receive(const std::vector<uint8_t>& message) {
        return RecvTradeMessage(nullptr, message.data(), static_cast<int>(message.size()));
    }
    // Lays the words one after another into a zeroed message and then writes the length over the
    // first one, which is why callers pass 0 there. The size must be large enough for all the
    // words given; whatever they do not cover stays zero.
    static std::vector<uint8_t> Words(std::initializer_list<int32_t> words, size_t size) {
        std::vector<uint8_t> m(size, 0);
        size_t at = 0;
        for (int32_t w : words) {
            std::memcpy(m.data() + at, &w, 4);
            at += 4;
        }
        // Takes four bytes of a size_t. On a little-endian machine these are the low ones, so the
        // length comes out right for any message below 4 GB.
        std::memcpy(m.data(), &size, 4);
        return m;
    }
    // Here the receiver is the fourth word and the sender the fifth. Ready and Keys carry no step,
    // so their sender is the third word and the receiver the fourth.
    static std::vector<uint8_t> Request(int step, int sender = PARTNER_ID) {
        return Words({0, static_cast<int32_t>(MSG_TRADE_REQUEST), step, OWN_ID, sender}, TRADE_REQUEST_SIZE);
    }
    // The partner's list as its client packs it.
    static std::vector<uint8_t> Items(const sTRADE_OFFER& offer, int sender = PARTNER_ID) {
        // The packed length is known only once the list is built, so the buffer starts at the
        // largest size and is then cut to what the builder returned.
        std::vector<uint8_t> m(TRADE_ITEMS_MAX_SIZE, 0);
        const int size = BuildTradeItemList(&offer, OWN_ID, m.data());
        m.resize(static_cast<size_t>(size));
        // Byte 8 is the third word, the sender. It is overwritten because the builder runs on the
        // player's side here, while the message has to look as if the partner, or a stranger, had
        // sent it.
        std::memcpy(m.data() + 8, &sender, 4);
        return m;
    }
    // The offset is in bytes, so callers add 4 * i for slot i. The value is copied rather than
    // assigned through a pointer, so the offset need not be aligned.
    static void Put(std::vector<uint8_t>& m, int offset, int32_t value) {
        std::memcpy(m.data() + offset, &value, 4);
    }
    // The partner's ready: its own list, then the list it sees of ours.
    static std::vector<uint8_t> Ready(const sTRADE_OFFER& theirs, int sender = PARTNER_ID) {
        std::vector<uint8_t> m =
            Words({0, static_cast<int32_t>(MSG_TRADE_FINISH), sender, OWN_ID}, TRADE_FINISH_SIZE);
        // Slots that are not in use are skipped and keep the zeros from Words, so an empty slot
        // travels as code 0 with checksum 0.
        for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
            if (theirs.items[i].inUse) {
                Put(m, TRADE_FINISH_OWN_CODES + 4 * i, static_cast<int32_t>(theirs.items[i].info.code));
                Put(m, TRADE_FINISH_OWN_SUMS + 4 * i, theirs.items[i].info.checksum);
            }
            // Read from the live window when the message is built. A Ready must therefore be made
            // after the own offer has its final contents, or it would confirm a different list.
            const sITEM& ours = TradeWindow::ownOffer[i];
            if (ours.inUse) {
                Put(m, TRADE_FINISH_OTHER_CODES + 4 * i, static_cast<int32_t>(ours.info.code));
                Put(m, TRADE_FINISH_OTHER_SUMS + 4 * i, ours.info.checksum);
            }
        }
        return m;
    }
    // The partner's keys: codes, serials and checksums (a potion's as its check word).
    static std::vector<uint8_t> Keys(const sTRADE_OFFER& theirs, int sender = PARTNER_ID) {
        std::vector<uint8_t> m =
            Words({0, static_cast<int32_t>(MSG_TRADE_OFFER_CHECK), sender, OWN_ID}, TRADE_CHECK_SIZE);
        for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
            const sITEM& item = theirs.items[i];
            if (!item.inUse) continue;
            // A potion's word also depends on its count, so sending the plain checksum would not
            // match. Other items send their checksum as it is.
            const int32_t sum = IsPotionCode(item.info.code)
                                    ? MakeTradePotionCheck(item.info.checksum, item.info.count)
                                    : item.info.checksum;
            Put(m, TRADE_CHECK_CODES + 4 * i, static_cast<int32_t>(item.info.code));
            Put(m, TRADE_CHECK_SERIALS + 4 * i, item.info.serial);
            Put(m, TRADE_CHECK_SUMS + 4 * i, sum);
        }
        Put(m, TRADE_CHECK_GOLD, theirs.gold);
        return m;
    }
    // An open trade with the partner: the own offer holds an axe, the partner offers a rune and
    // gold; both sides checked.
    sTRADE_OFFER OpenCheckedTrade() {
        // The checks in this helper are EXPECT and not ASSERT because it returns a value: a fatal
        // ASSERT works only in functions that return void.
        EXPECT_EQ(Receive(Request(TRADE_STEP_START)), 1);
        EXPECT_EQ(TradeWindow::isOpen, 1);
        TradeWindow::ownOffer[0] = Make(AXE, 3100);
        // Set after the own offer is filled and before the partner's list arrives, so that his
        // checked list finds both sides checked. The finish test relies on this when it expects
        // the ready to have gone out.
        TradeWindow::ownChecked = 1;
        sTRADE_OFFER theirs{};
        theirs.items[0] = Make(RUNE, 4100);
        theirs.items[0].x = 21;
        theirs.items[0].y = 200;
        theirs.gold = 700;
        theirs.checked = 1;
        Receive(Items(theirs));
        // Handed back so that a test can build Ready and Keys from the same list, or change it
        // first to make them disagree with what the window holds.
        return theirs;
    }
};

// The three steps differ in what they demand. An ask and an acceptance need the sender close by,
// and only the acceptance sends a start back. A start opens the trade even from 1000 units away
// and sends nothing.
TEST_F(TradeWindowTest, ARequestIsAnsweredByItsStepWhenThePartnerMayTrade) {
    struct Case {
        const char* what;
        int step;
        int distance;
        int weight; // the limit is 1000
        bool warehouse, npcShop, unnamed;
        int pending, open;
        int startSent; // step 2 went back
    } cases[] = {
        {"a near request waits for the answer", 0, 100, 0, false, false, false, 1, 0, 0},
        {"a request from 256 units is ignored", 0, 256, 0, false, false, false, 0, 0, 0},
        {"an overweight player is told", 0, 100, 1001, false, false, false, 0, 0, 0},
        {"a player carrying exactly his limit may trade", 0, 100, 1000, false, false, false, 1, 0, 0},
        {"the warehouse blocks every step", 0, 100, 0, true, false, false, 0, 0, 0},
        {"an unnamed sender is ignored", 2, 100, 0, false, false, true, 0, 0, 0},
        {"an acceptance starts the trade and tells the partner", 1, 100, 0, false, false, false, 0, 1, 1},
        {"an acceptance while the NPC shop is open is ignored", 1, 100, 0, false, true, false, 0, 0, 0},
        {"an acceptance from afar is ignored", 1, 300, 0, false, false, false, 0, 0, 0},
        {"a start opens the trade", 2, 1000, 0, false, false, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A trade left open by the previous case would make the client refuse the next request for
        // that reason alone.
        TradeWindow::isOpen = TradeWindow::requestPending = 0;
        TradeWindow::partnerId = 0;
        // Cleared so that a start sent in an earlier case is not taken for an answer in this one.
        LastTradeRequest = {};
        std::memset(MessageRows, 0, sizeof MessageRows);
        Place(c.distance);
        player.weight = static_cast<int16_t>(c.weight);
        WarehouseWindow::isOpen = c.warehouse;
        ShopWindow::isOpen = c.npcShop;
        // Changing the first letter is enough: 0 makes the name empty, and writing W again brings
        // back Wren, since the other letters were never touched.
        OtherUnits[0].smCharInfo.szName[0] = c.unnamed ? 0 : 'W';
        EXPECT_EQ(Receive(Request(c.step)), 1);
        EXPECT_EQ(TradeWindow::requestPending, c.pending);
        EXPECT_EQ(TradeWindow::isOpen, c.open);
        if (c.pending || c.open) {
            EXPECT_EQ(TradeWindow::partnerId, PARTNER_ID);
            EXPECT_STREQ(TradeWindow::partnerName, "Wren");
            EXPECT_STREQ(PartyListNames[PARTY_LIST_RECENT][0], "Wren");
        }
        // Where nothing is sent, the step is still the 0 that the reset above left.
        EXPECT_EQ(LastTradeRequest.step, c.startSent ? TRADE_STEP_START : 0);
        if (c.startSent) {
            EXPECT_EQ(LastTradeRequest.partnerId, PARTNER_ID);
        }
    }
}

TEST_F(TradeWindowTest, ASecondTradeIsRefusedWhileOneIsOpen) {
    ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1);
    // The partner's slot takes number 78, so the second request comes from a character who is
    // known and near. That leaves the open trade as the reason for the refusal.
    OtherUnits[0].serverId = PARTNER_ID + 1;
    Receive(Request(TRADE_STEP_START, PARTNER_ID + 1));
    Receive(Request(TRADE_STEP_ASK, PARTNER_ID + 1));
    EXPECT_EQ(TradeWindow::partnerId, PARTNER_ID);
    EXPECT_EQ(TradeWindow::requestPending, 0);
}

TEST_F(TradeWindowTest, ALongPartnerNameIsCutAndTerminated) {
    // Fills the field to its last byte and leaves no terminating zero, so the copy has to stop at
    // its own size and add the zero itself.
    std::memset(OtherUnits[0].smCharInfo.szName, 'n', sizeof OtherUnits[0].smCharInfo.szName);
    Receive(Request(TRADE_STEP_START));
    EXPECT_EQ(std::strlen(TradeWindow::partnerName), sizeof TradeWindow::partnerName - 1);
}

// Covers a partner who alters his offer after the player has agreed to it. Two changes are passed
// on with a warning and take the player's check away; the third one ends the trade.
TEST_F(TradeWindowTest, TheThirdChangeOfThePartnersOfferWhileCheckedCancels) {
    Receive(Request(TRADE_STEP_START));
    TradeWindow::ownOffer[0] = Make(AXE, 3100);
    sTRADE_OFFER theirs{};
    theirs.items[0] = Make(RUNE, 4100);
    for (int change = 1; change <= 3; ++change) {
        SCOPED_TRACE(change);
        // Each change takes the check away again, so it has to be set anew for the next round to
        // count as a change against a checked offer.
        TradeWindow::ownChecked = 1;
        const int lists = TradeListCount;
        std::memset(MessageRows, 0, sizeof MessageRows);
        // The gold goes 1, 2, 3, so every list really differs from the one before it.
        theirs.gold = change;
        Receive(Items(theirs));
        EXPECT_EQ(TradeWindow::partnerOffer.gold, change < 3 ? change : 0) << "a cancel empties both offers";
        EXPECT_EQ(TradeWindow::ownChecked, 0);
        EXPECT_EQ(TradeWindow::partnerChangedLock, change < 3 ? 1 : 0);
        if (change < 3) {
            EXPECT_EQ(MessageRows[12].open, 1) << "the player is told the offer changed";
            EXPECT_EQ(TradeListCount, lists + 1) << "the own offer goes again";
            EXPECT_EQ(TradeWindow::isOpen, 1);
        } else {
            EXPECT_EQ(LastTradeRequest.step, TRADE_STEP_CANCEL);
            EXPECT_EQ(TradeWindow::isOpen, 0);
            EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 1) << "the offered axe came back";
        }
    }
}

TEST_F(TradeWindowTest, OnlyAWholePartnerListFromThePartnerIsTaken) {
    Receive(Request(TRADE_STEP_START));
    sTRADE_OFFER theirs{};
    theirs.items[0] = Make(RUNE, 4100);
    theirs.gold = 55;
    const std::vector<uint8_t> whole = Items(theirs);
    // A stream whose runs unpack past the offer.
    std::vector<uint8_t> overlong(whole.begin(), whole.begin() + TRADE_ITEMS_HEADER);
    // The data is 300 bytes longer than the offer it would be unpacked into, so a decoder without
    // a limit would write past the end of that offer.
    std::vector<uint8_t> big(sizeof(sTRADE_OFFER) + 300, 0);
    big[0] = 1;
    std::vector<uint8_t> packed(GetRLEPackedBound(static_cast<int>(big.size())));
    packed.resize(static_cast<size_t>(EncodeRLE(big.data(), packed.data(), static_cast<int>(big.size()))));
    overlong.insert(overlong.end(), packed.begin(), packed.end());
    overlong.resize(overlong.size() + TRADE_ITEMS_TAIL);
    // The length word is set to the real size, so this message cannot be refused for a wrong
    // length and has to be caught while unpacking.
    const int32_t overlongSize = static_cast<int32_t>(overlong.size());
    std::memcpy(overlong.data(), &overlongSize, 4);
    // One byte more than the largest list. The contents are a valid list followed by zeros, so
    // only the size speaks against it.
    std::vector<uint8_t> tooLarge(whole);
    tooLarge.resize(TRADE_ITEMS_MAX_SIZE + 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        int size; // handed over
        int32_t gold;
    } cases[] = {
        {"a list cut short", whole, static_cast<int>(whole.size()) - 20, 0},
        {"a list that unpacks past the offer", overlong, static_cast<int>(overlong.size()), 0},
        {"more bytes than a list can have", tooLarge, static_cast<int>(tooLarge.size()), 0},
        {"a list from another player", Items(theirs, PARTNER_ID + 1), static_cast<int>(whole.size()), 0},
        {"the partner's whole list", whole, static_cast<int>(whole.size()), 55},
    };
    // The valid list comes last. Until then the partner's offer has to stay empty, and a refused
    // list that left anything behind would show up in the gold or in the first slot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls the entry directly instead of through Receive, because the first case hands over
        // 20 bytes fewer than the message holds.
        EXPECT_EQ(RecvTradeMessage(nullptr, c.message.data(), c.size), 1);
        EXPECT_EQ(TradeWindow::partnerOffer.gold, c.gold);
        EXPECT_EQ(TradeWindow::partnerOffer.items[0].inUse, c.gold ? 1 : 0);
    }
    EXPECT_EQ(TradeWindow::partnerOffer.items[0].info.serial, 0) << "the list carries no serial";
}

// The ready and the keys can arrive in either order. The first one is only noted and the trade
// stays open; the second one completes the exchange.
TEST_F(TradeWindowTest, ATradeFinishesOnceBothListsAreConfirmedInEitherOrder) {
    for (bool readyFirst : {true, false}) {
        SCOPED_TRACE(readyFirst ? "ready, then keys" : "keys, then ready");
        // Both rounds use the same items, so the rune received in the first one must go, or the
        // second would count two.
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        TradeWindow::isOpen = 0;
        player.money = 1000;
        const sTRADE_OFFER theirs = OpenCheckedTrade();
        ASSERT_EQ(TradeWindow::partnerOffer.checked, 1);
        EXPECT_EQ(TradeWindow::readySent, 1) << "both checked: the ready went out";
        if (readyFirst) {
            Receive(Ready(theirs));
            EXPECT_EQ(TradeWindow::finalConfirmed, 1);
            EXPECT_EQ(TradeWindow::isOpen, 1);
            Receive(Keys(theirs));
        } else {
            Receive(Keys(theirs));
            EXPECT_EQ(TradeWindow::partnerKeysReceived, 1);
            EXPECT_EQ(TradeWindow::isOpen, 1);
            Receive(Ready(theirs));
        }
        EXPECT_EQ(TradeWindow::isOpen, 0);
        EXPECT_EQ(InventoryWindow::CountItems(RUNE, 0), 1) << "the partner's rune is ours";
        EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 0) << "the own axe went";
        // The 1000 set above plus the 700 the partner offered.
        EXPECT_EQ(player.money, 1700);
        EXPECT_EQ(TradeWindow::ownOffer[0].inUse, 0);
        // A finished trade also sets the quiet time, to 13000 or later with the clock at 10000.
        EXPECT_GE(NetworkUpkeep.tradeQuietTime, GameClock + 3000);
    }
}

// The partner's list arrives without serials, so the keys supply them. The keys must first agree
// with the list in code and checksum; if they do not, the trade is cancelled.
TEST_F(TradeWindowTest, TheKeysRestoreTheSerialsAndAWrongEntryCancels) {
    struct Case {
        const char* what;
        uint32_t code;   // of the partner's entry 0 in the keys
        int32_t serial;  // of that entry
        bool sumMatches; // its checksum word
        int open;        // the trade still runs (the keys matched)
    } cases[] = {
        {"the matching keys", RUNE, 4100, true, 1},
        {"another code", AXE, 4100, true, 0},
        {"another checksum", RUNE, 4100, false, 0},
        {"a serial of 0 frees the slot", RUNE, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        TradeWindow::isOpen = 0;
        sTRADE_OFFER theirs = OpenCheckedTrade();
        // The list has already been received, so these changes reach the keys alone and set them
        // against the offer the window holds.
        theirs.items[0].info.code = c.code;
        theirs.items[0].info.serial = c.serial;
        // Flipping a single bit is enough to make the checksum differ.
        if (!c.sumMatches) theirs.items[0].info.checksum ^= 1;
        Receive(Keys(theirs));
        EXPECT_EQ(TradeWindow::isOpen, c.open);
        // The open column also gives the expected flag: matching keys are noted and leave the
        // trade running, while a mismatch ends it and leaves the flag at 0.
        EXPECT_EQ(TradeWindow::partnerKeysReceived, c.open);
        if (c.open) {
            EXPECT_EQ(TradeWindow::partnerOffer.items[0].info.serial, c.serial);
            EXPECT_EQ(TradeWindow::partnerOffer.items[0].inUse, c.serial ? 1 : 0);
        } else {
            EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 1) << "a cancel gives the own offer back";
        }
    }
}

// A potion's check word keeps the low 16 bits of the checksum in its high half. The test first
// confirms that layout, then sends the right word and one with a changed high half.
TEST_F(TradeWindowTest, APotionStackIsMatchedByItsCheckWord) {
    Receive(Request(TRADE_STEP_START));
    sTRADE_OFFER theirs{};
    theirs.items[0] = Potion(LIFE_POTION, 7, 4200);
    Receive(Items(theirs));
    std::vector<uint8_t> keys = Keys(theirs);
    int32_t word = 0;
    std::memcpy(&word, keys.data() + TRADE_CHECK_SUMS, 4);
    EXPECT_EQ(static_cast<uint32_t>(word) >> 16,
              static_cast<uint32_t>(theirs.items[0].info.checksum) & 0xFFFFu);
    EXPECT_NE(word, theirs.items[0].info.checksum);
    Receive(keys);
    EXPECT_EQ(TradeWindow::partnerKeysReceived, 1);
    EXPECT_EQ(TradeWindow::isOpen, 1);

    // Puts the trade back to the state before the keys, so that the second message is judged
    // afresh.
    TradeWindow::partnerKeysReceived = 0;
    // 0x10000 is the lowest bit of the high half, so the low half still matches and only the
    // checksum part is wrong.
    Put(keys, TRADE_CHECK_SUMS, word ^ 0x10000);
    Receive(keys);
    EXPECT_EQ(TradeWindow::isOpen, 0) << "the high half differs";
}

TEST_F(TradeWindowTest, ReadyAndKeysCountOnlyFromThePartner) {
    // With both sides checked, a ready or keys from the partner would be accepted here, so the
    // sender's number is what makes the difference in the first part.
    const sTRADE_OFFER theirs = OpenCheckedTrade();
    Receive(Ready(theirs, PARTNER_ID + 1));
    Receive(Keys(theirs, PARTNER_ID + 1));
    EXPECT_EQ(TradeWindow::finalConfirmed, 0);
    EXPECT_EQ(TradeWindow::partnerKeysReceived, 0);
    EXPECT_EQ(TradeWindow::isOpen, 1);
    // Now the sender is right and the dropped link is the reason for ignoring the message. The
    // fixture's guard covers the value, so it does not reach later tests.
    DisconnectTime = 5;
    Receive(Ready(theirs));
    EXPECT_EQ(TradeWindow::finalConfirmed, 0) << "ignored while the link is dropped";
}

TEST_F(TradeWindowTest, AReadyWhileNotCheckedCancelsAndAfterItNothingComesBack) {
    sTRADE_OFFER theirs = OpenCheckedTrade();
    // Taking the check away after the trade is set up gives the case of a ready that arrives when
    // the player no longer agrees. The client answers by cancelling, and the axe returns.
    TradeWindow::ownChecked = 0;
    Receive(Ready(theirs));
    EXPECT_EQ(TradeWindow::isOpen, 0);
    EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 1);

    // The axe that came back in the first half would otherwise be counted as a returned one in the
    // second.
    std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
    theirs = OpenCheckedTrade();
    TradeWindow::ownGold = 300;
    // With no money of his own, any part of the 300 offered gold that came back would be visible
    // at once.
    player.money = 0;
    Receive(Ready(theirs));
    ASSERT_EQ(TradeWindow::finalConfirmed, 1);
    TradeWindow::CancelTrade();
    EXPECT_EQ(TradeWindow::isOpen, 0);
    EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 0)
        << "after the partner's ready the offer counts as given";
    EXPECT_EQ(player.money, 0);
}

// The server tells a cancel only when it moved nothing, and hands the partner's keys on only once
// it moved both offers: a cancel after the partner's ready gives the offer back; after his keys
// the offer counts as handed over.
TEST_F(TradeWindowTest, AServersCancelGivesTheOfferBackUnlessThePartnersKeysCame) {
    struct Case {
        const char* what;
        bool keys;
        int axes;
        int32_t money;
    };
    const Case cases[] = {
        {"the partner's link dropped after his ready", false, 1, 300},
        {"the partner's keys came before the cancel", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        const sTRADE_OFFER theirs = OpenCheckedTrade();
        // Set directly, without taking it from the player's money, so a returned offer shows as
        // exactly 300 and a kept one as 0.
        TradeWindow::ownGold = 300;
        player.money = 0;
        if (c.keys) {
            Receive(Keys(theirs));
            ASSERT_EQ(TradeWindow::partnerKeysReceived, 1);
        } else {
            Receive(Ready(theirs));
            ASSERT_EQ(TradeWindow::finalConfirmed, 1);
        }
        ASSERT_EQ(TradeWindow::isOpen, 1);
        // The cancel arrives as a message here. After a ready it returns the offer, unlike the
        // direct call to CancelTrade in the test before, which then gives nothing back.
        Receive(Request(TRADE_STEP_CANCEL));
        EXPECT_EQ(TradeWindow::isOpen, 0);
        EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), c.axes);
        EXPECT_EQ(player.money, c.money);
    }
}

// A cancelled offer goes back to the shown bag page, or to the other one when the shown page is
// full: the offered item is neither lost nor thrown while a page has room.
TEST_F(TradeWindowTest, ACancelledOfferTurnsToTheOtherBagPageWhenTheShownOneIsFull) {
    Receive(Request(TRADE_STEP_START));
    ASSERT_EQ(TradeWindow::isOpen, 1);
    // Fills the 12 x 6 cells of the first page with one-cell runes. Item 13, for example, lands in
    // the second column of the second row, at x 45 and y 458.
    for (int i = 0; i < 72; ++i) {
        sITEM& rune = InventoryWindow::page1[i] = Make(RUNE);
        rune.x = 23 + 22 * (i % 12);
        rune.y = 436 + 22 * (i / 12);
    }
    // Confirms that the page really is full; with a free cell the offered rune would go there and
    // the page would not turn.
    ASSERT_EQ(CountFreeBagCells(), 0);
    ASSERT_EQ(InventoryWindow::shownPage, 0);
    TradeWindow::ownOffer[0] = Make(RUNE); // carried only: no equipment slot takes it
    TradeWindow::CancelTrade();
    EXPECT_EQ(TradeWindow::ownOffer[0].inUse, 0);
    EXPECT_EQ(InventoryWindow::shownPage, 1) << "the bag turned to its second page";
    // The 72 runes of the full page plus the returned one, so the count takes in both pages.
    EXPECT_EQ(InventoryWindow::CountItems(RUNE, 0), 73) << "the offered rune lies on that page";
}

TEST_F(TradeWindowTest, TheTwentyFirstItemIsRefused) {
    Receive(Request(TRADE_STEP_START));
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        // Every item gets its own serial, 100 and up, so that no two are alike.
        sITEM rune = Make(RUNE, 100 + i);
        ASSERT_EQ(TradeWindow::PlaceInOffer(&rune), 1) << i;
        // Placing moves the item: the source is freed, so it cannot exist in the hand and in the
        // offer at once.
        EXPECT_EQ(rune.inUse, 0);
    }
    sITEM extra = Make(RUNE, 999);
    EXPECT_EQ(TradeWindow::PlaceInOffer(&extra), 0);
    EXPECT_EQ(extra.inUse, 1) << "nothing moves";
    EXPECT_EQ(MessageRows[5].open, 1);
}

TEST_F(TradeWindowTest, TheCheckFailsWhenThePartnersOfferCannotBeTaken) {
    struct Case {
        const char* what;
        int weight; // of each partner item
        int items;  // axes offered
        int32_t gold;
        int64_t carried; // own gold
        int accepted;
        int message; // the row shown, -1 none
    } cases[] = {
        {"what fits", 10, 2, 100, 0, 1, -1},
        {"too heavy", 600, 2, 0, 0, 0, 1},
        {"no room in the bag", 1, 18, 0, 0, 0, 0},
        {"gold past the cap", 1, 1, 100, 100000000, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Message rows stay open until cleared, so one left by the previous case could pass for
        // the message expected now.
        std::memset(MessageRows, 0, sizeof MessageRows);
        std::memset(InventoryWindow::page1, 0, sizeof InventoryWindow::page1);
        player.money = static_cast<int32_t>(c.carried);
        std::memset(static_cast<void*>(&TradeWindow::partnerOffer), 0, sizeof TradeWindow::partnerOffer);
        for (int i = 0; i < c.items; ++i)
            TradeWindow::partnerOffer.items[i] = Make(AXE, 100 + i, c.weight);
        TradeWindow::partnerOffer.gold = c.gold;
        // Two axes of 600 weigh 1200, over the limit of 1000. Eighteen axes do not fit because a
        // page of 12 x 6 cells holds six of 2 x 4, so even two pages end at twelve. Gold is
        // refused when the player already carries 100000000.
        EXPECT_EQ(TradeWindow::CheckCanReceive(), c.accepted);
        if (c.message >= 0) {
            EXPECT_EQ(MessageRows[c.message].open, 1);
        }
    }
}

TEST_F(TradeWindowTest, APotionStackWeighsItsCount) {
    sITEM items[TRADE_OFFER_SLOTS] = {};
    items[0] = Make(AXE, 1, 30);
    items[1] = Potion(LIFE_POTION, 12);
    // A weight that must not be used: the potion counts 12 for its 12 pieces, which with the axe's
    // 30 makes 42.
    items[1].info.weight = 500;
    // Makes sure the item really is of the potion kind, or the sum below would test nothing about
    // stacks.
    ASSERT_EQ(items[1].slotMask, SLOT_POTION);
    EXPECT_EQ(TradeWindow::OfferWeight(items), 42);
}

TEST_F(TradeWindowTest, TheFamilyFindsOverlapsFreeCellsAndTrialPlaces) {
    // The axe covers x 43 to 87 and y 200 to 288, with the far edges outside. A rectangle that
    // starts at 87 or 288 therefore touches the axe without overlapping it.
    TradeWindow::ownOffer[2] = Make(AXE);
    TradeWindow::ownOffer[2].x = 43;
    TradeWindow::ownOffer[2].y = 200; // 44 x 88
    struct Case {
        sPLACE_RECT rect;
        // Both numbers count slots from 1, with 0 for none. The axe lies in slot 2, so it is found
        // as 3, and a skip of 3 leaves it out of the search.
        int skip, found;
    } cases[] = {
        {{43, 200, 22, 22}, 0, 3},                                 // on it
        {{65, 266, 22, 22}, 0, 3},                                 // its last cell
        {{87, 200, 22, 22}, 0, 0},                                 // right of it: the edges touch
        {{21, 200, 22, 22}, 0, 0},                                 // left of it: the edges touch
        {{43, 178, 22, 22}, 0, 0},                                 // above it: the edges touch
        {{43, 288, 22, 22}, 0, 0},                                 // below it: the edges touch
        {{22, 201, 22, 22}, 0, 3},                                 // one pixel into its left edge
        {{21, 200 - 22, 22, 22}, 0, 0}, {{43, 200, 22, 22}, 3, 0}, // skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSlotOverlap(c.rect, c.skip, FAMILY_TRADE), c.found) << c.rect.x << "," << c.rect.y;

    EXPECT_EQ(CountFreeBagCells(), 72);
    sITEM& axe = InventoryWindow::page1[0] = Make(AXE);
    axe.x = 23;
    axe.y = 436;
    EXPECT_EQ(CountFreeBagCells(), 72 - 8) << "an item of 44 x 88 covers 2 x 4 cells";
    // Placed in thought only: the finder writes the free position into the target fields, and the
    // bag still holds one axe afterwards.
    sITEM next = Make(AXE);
    ASSERT_EQ(FindFreeBagPosition(&next), 1);
    EXPECT_EQ(next.targetX, 23 + 44);
    EXPECT_EQ(next.targetY, 436);
    // Column by column: a small item goes under the axe before it goes beside it.
    sITEM small = Make(RUNE);
    ASSERT_EQ(FindFreeBagPosition(&small), 1);
    EXPECT_EQ(small.targetX, 23);
    EXPECT_EQ(small.targetY, 436 + 88);

    // The trial places work on this copy of the page, so a whole offer can be tried for room
    // without moving anything in the real bag.
    std::memcpy(static_cast<void*>(TradeWindow::trialPage), InventoryWindow::page1,
                sizeof TradeWindow::trialPage);
    int placed = 0;
    // Each pass tries a fresh axe, since a placed one has been freed. The loop ends by itself when
    // the copy has no room left.
    for (sITEM trial = Make(AXE); TrialPlaceInTrialPage(&trial); trial = Make(AXE)) {
        EXPECT_EQ(trial.inUse, 0) << "the source is freed";
        ++placed;
    }
    EXPECT_EQ(placed, 5) << "the bag of 12 x 6 cells holds six axes side by side, one of them carried";
    EXPECT_EQ(CountFreeBagCells(), 72 - 8) << "the trial leaves the bag alone";
}

// Every kind family and code a trade never takes is refused at a free place of the grid, and the
// codes beside them are not.
TEST_F(TradeWindowTest, TheFitRefusesEveryFamilyAndCodeOfTheTradesList) {
    Receive(Request(TRADE_STEP_START));
    // Puts the trade's slide at its full offset, because the fit measures the grid from where the
    // window stands.
    WindowSlideOffsets[4].offset = 384;
    const uint32_t families[] = {0x02060000, 0x02070000, 0x02100000, 0x030A0000, 0x08030000, 0x080B0000,
                                 0x080C0000, 0x080F0000, 0x08100000, 0x08110000, 0x09010000, 0x09020000};
    std::vector<uint32_t> refused = {
        0x02012F00, 0x02052F00, 0x02014600, 0x02054600, 0x02014700, 0x02054700, 0x02022F00, 0x02023000,
        0x02023100, 0x02023200, 0x03022F00, 0x03023000, 0x03023100, 0x03023200, 0x03053000, 0x03053100,
        0x03013400, 0x03013500, 0x08040100, 0x08040700, 0x08040800, 0x01014300, 0x01014400, 0x01014500,
        0x01024300, 0x01024400, 0x01024500, 0x01034300, 0x01034400, 0x01034500, 0x01044300, 0x01044400,
        0x01044500, 0x01054300, 0x01054400, 0x01054500, 0x01064300, 0x01064400, 0x01064500, 0x01074400,
        0x01074500, 0x01074600, 0x01084300, 0x01084400, 0x01084500, 0x02016200, 0x02016300, 0x02016400,
        0x02056200, 0x02056300, 0x02056400, 0x07013200};
    // Fifteen codes in steps of 0x100. Both ends are refused, and 0x02013F00, the next step up, is
    // among the codes that are taken.
    for (uint32_t code = 0x02013000; code <= 0x02013E00; code += 0x100)
        refused.push_back(code);
    for (uint32_t code = 0x02053000; code <= 0x02053E00; code += 0x100)
        refused.push_back(code);
    // A low, a middle and a high index for each family show that the upper half of the code
    // decides, and not a list of single items.
    for (uint32_t family : families)
        for (uint32_t index : {0x0100u, 0x4F00u, 0xFF00u})
            refused.push_back(family | index);
    // Neighbours of the refused codes, to catch a range or a list that reaches too far. 0x01074300
    // is taken, for instance, although 0x01064300 and 0x01084300 are refused.
    const uint32_t taken[] = {0x02013F00, 0x02053F00, 0x02012E00, 0x02014800, 0x01074300,
                              0x01084600, 0x02016500, 0x03053200, 0x08040200, 0x02080100};
    // Only the code changes from call to call. Size and position stay those of an axe at a free
    // place, so a refusal can come only from the code.
    auto fit = [](uint32_t code) {
        sITEM held = Make(AXE);
        held.info.code = code;
        held.x = 21;
        held.y = 200;
        TradeWindow::FitHeldItem(&held);
        return TradeFamily.cursorState;
    };
    for (uint32_t code : refused)
        EXPECT_EQ(fit(code), CURSOR_REFUSED) << std::hex << code;
    for (uint32_t code : taken)
        EXPECT_EQ(fit(code), CURSOR_PLACE) << std::hex << code;
}

TEST_F(TradeWindowTest, TheFitRefusesAnOverhangAnOccupiedCellAndWhatATradeNeverTakes) {
    Receive(Request(TRADE_STEP_START));
    WindowSlideOffsets[4].offset = 384;
    struct Case {
        const char* what;
        uint32_t code;
        int x, y;
        int16_t originMark;
        int state;
    } cases[] = {
        {"a free place", AXE, 21, 200, 0, CURSOR_PLACE},
        {"over the offered item", AXE, 100, 200, 0, CURSOR_REFUSED},
        {"more than 11 pixels past the bottom", AXE, 21, 260, 0, CURSOR_NONE},
        {"an item of the first origin mark", AXE, 21, 200, 1, CURSOR_REFUSED},
        {"a refused family", 0x080B0100, 21, 200, 0, CURSOR_REFUSED},
    };
    TradeWindow::ownOffer[0] = Make(RUNE);
    // The rune starts inside the 44 x 88 area that an axe at 100, 200 covers, so the second case
    // meets an occupied cell.
    TradeWindow::ownOffer[0].x = 109;
    TradeWindow::ownOffer[0].y = 217;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sITEM held = Make(AXE);
        // The item keeps the axe's size whatever its code, so the cases differ only in what their
        // row states.
        held.info.code = c.code;
        held.info.originMark = c.originMark;
        held.x = c.x;
        held.y = c.y;
        TradeWindow::FitHeldItem(&held);
        EXPECT_EQ(TradeFamily.cursorState, c.state);
        if (c.state == CURSOR_NONE) {
            // A width of 0 is how the family says that no highlight is drawn.
            EXPECT_EQ(TradeFamily.placeRect.w, 0) << "the highlight is cleared";
        }
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// A second press must not leave the first amount standing beside a new one. The offered gold
// returns to the player, 100000 + 500 in the second case, the partner gets a new list, and only
// then is the amount asked for.
TEST_F(TradeWindowTest, TheGoldButtonGivesOfferedGoldBackBeforeAskingAnew) {
    struct Case {
        const char* what;
        int32_t offered;
        int32_t moneyAfter;
        int listsSent;
    } cases[] = {
        {"no gold offered", 0, 100000, 0},
        {"gold offered", 500, 100500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.money = 100000;
        ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1);
        TradeWindow::ownGold = c.offered;
        // Closed by hand so that the check below proves that this click opened it.
        AmountBoxes[5].open = 0;
        const int lists = TradeListCount;
        ClickGold();
        EXPECT_EQ(TradeWindow::ownGold, 0);
        EXPECT_EQ(player.money, c.moneyAfter);
        EXPECT_EQ(TradeListCount - lists, c.listsSent) << "the partner sees the gold gone";
        EXPECT_EQ(AmountBoxes[5].open, 1);
        // Closing the box through its own button ends the question, so the next case starts
        // without one.
        pointer.Click(AmountBoxes[5].x + 110, AmountBoxes[5].y + 100); // the box's Cancel
        EXPECT_EQ(MessageBoxWindow::boxOpen, 0);
        TradeWindow::isOpen = 0;
    }
}

// A request that is out counts as a running item job by itself, with no animation started here.
TEST_F(TradeWindowTest, AnItemJobRunsWhileAProcessingRequestIsPending) {
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    EXPECT_EQ(IsItemJobRunning(), 0);
    ItemRequestPending = 1;
    EXPECT_EQ(IsItemJobRunning(), 1);
}

// Adds the craft window's items and the state of the processing animation to the trade fixture,
// and starts each test with an open, empty craft window.
class CraftFamilyTest : public TradeWindowTest {
  protected:
    ScopedBytes<decltype(CraftWindow::items)> craftItems{CraftWindow::items};
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    ScopedBytes<decltype(InterfaceParticles)> particles{InterfaceParticles};
    ScopedValue<int32_t> waiting{ProcessWaiting, 0};
    ScopedValue<int32_t> waitSteps{ProcessWaitSteps, 0};
    ScopedValue<int32_t> bursting{ProcessBursting, 0};
    ScopedValue<int32_t> sparkles{SlotSparklesShown, 0};
    ScopedValue<int> mouseX{MousePosX, 0};
    ScopedValue<int> mouseY{MousePosY, 0};

    void SetUp() override {
        TradeWindowTest::SetUp();
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        CraftWindow::isOpen = 1;
    }
    // The serial is 100 plus the slot, so a test can tell later which slot an item came from even
    // after it has moved.
    static void Lay(int slot, uint32_t code, int x, int y) {
        CraftWindow::items[slot] = Make(code, 100 + slot);
        CraftWindow::items[slot].x = x;
        CraftWindow::items[slot].y = y;
    }
};

// The main item in slot 0 can be lifted only when nothing lies beside it; otherwise a message is
// shown. A material can be taken freely, and the ones after it move down so that no gap remains.
TEST_F(CraftFamilyTest, TheCraftPickUpKeepsTheItemBesideMaterialsAndClosesTheGap) {
    struct Case {
        const char* what;
        bool material1, material2, material3, charm, pending;
        int clickX, clickY; // inside slot 0 (58..124, 193..281) or material 1 (218..240, 193..215)
        int taken;          // 1-based slot on the mouse, 0 none
        bool message71;
    } cases[] = {
        {"the item alone", false, false, false, false, false, 80, 230, 1, false},
        {"the item beside a material", true, false, false, false, false, 80, 230, 0, true},
        {"the item beside the charm", false, false, false, true, false, 80, 230, 0, true},
        {"a material; the later ones close up", true, true, true, false, false, 229, 204, 2, false},
        {"anything while the request is pending", true, false, false, false, true, 229, 204, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        std::memset(MessageRows, 0, sizeof MessageRows);
        // An item picked up in the previous case would still be on the mouse and change the
        // outcome of this one.
        HeldItem.inUse = 0;
        Lay(0, AXE, 58, 193);
        if (c.material1) Lay(1, RUNE, 218, 193);
        if (c.material2) Lay(2, RUNE, 240, 193);
        if (c.material3) Lay(3, RUNE, 262, 193);
        // Slot 14 is where the charm lies, apart from the materials that start at slot 1.
        if (c.charm) Lay(14, RUNE, 159, 218);
        ItemRequestPending = c.pending ? 1 : 0;
        EXPECT_EQ(CraftWindow::PickUp(c.clickX, c.clickY, 1), c.taken);
        EXPECT_EQ(MessageRows[71].open != 0, c.message71);
        EXPECT_EQ(HeldItem.inUse != 0, c.taken != 0);
        if (c.taken == 2) {
            // Serial 101 came from slot 1, so it is the one on the mouse. 102 and 103 then move
            // into slots 1 and 2, and slot 3 is left empty.
            EXPECT_EQ(HeldItem.info.serial, 101);
            EXPECT_EQ(CraftWindow::items[1].info.serial, 102) << "the second material moved down";
            EXPECT_EQ(CraftWindow::items[2].info.serial, 103) << "and the third after it";
            EXPECT_EQ(CraftWindow::items[3].inUse, 0);
        }
    }
}

// Two locks guard the start. The animation lock stops crafting and aging alike, while the request
// lock concerns mixing alone: mixing sets it and waits for it, and aging does neither.
TEST_F(CraftFamilyTest, TheProcessingStartsOncePerPressAndWaitsForItsLocks) {
    struct Case {
        const char* what;
        int32_t animLock, requestLock;
        bool craftOpen, mixing;
        int started;
        int32_t requestLockAfter;
    } cases[] = {
        {"a mixing start", 0, 0, true, true, 1, 1},
        {"an aging start", 0, 0, false, false, 1, 0},
        {"while the animation lock holds", 1, 0, true, true, 0, 0},
        {"craft while the mixing lock holds", 0, 1, true, true, 0, 1},
        {"aging does not wait for the mixing lock", 0, 1, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared because a start in the previous case leaves the animation waiting, which would
        // turn the next start away.
        ProcessWaiting = SlotSparklesShown = 0;
        std::memset(static_cast<void*>(InterfaceParticles), 0, sizeof InterfaceParticles);
        CraftWindow::isOpen = c.craftOpen ? 1 : 0;
        AgingWindow::isOpen = c.craftOpen ? 0 : 1;
        TradeFamily.animLock = c.animLock;
        TradeFamily.requestLock = c.requestLock;
        EXPECT_EQ(StartProcessing(c.mixing), c.started);
        EXPECT_EQ(TradeFamily.requestLock, c.requestLockAfter);
        if (!c.started) continue;
        EXPECT_EQ(TradeFamily.animLock, 1);
        EXPECT_EQ(ProcessWaiting, 1) << "the animation runs before any request";
        EXPECT_EQ(ItemRequestPending, 0);
        // Lifts the lock but not the waiting animation, to show that the animation alone is enough
        // to refuse a second press.
        TradeFamily.animLock = 0;
        EXPECT_EQ(StartProcessing(c.mixing), 0) << "a second press within the animation";
    }
}

TEST_F(CraftFamilyTest, TheStartAndCancelButtonsAreHoveredOnlyWithoutAnAnimation) {
    WindowSlideOffsets[6].offset = 384; // the craft window, the member open, slid fully in
    struct Case {
        const char* what;
        int x, y;
        int32_t animLock;
        bool held;
        int button;
    } cases[] = {
        {"the start button", 170, TRADE_FAMILY_Y0 + 230, 0, false, PROCESS_BUTTON_START},
        {"the cancel button", 310, TRADE_FAMILY_Y0 + 320, 0, false, PROCESS_BUTTON_CANCEL},
        {"the start button while animating", 170, TRADE_FAMILY_Y0 + 230, 1, false, 0},
        {"the start button with an item held", 170, TRADE_FAMILY_Y0 + 230, 0, true, 0},
        {"beside the buttons", 140, TRADE_FAMILY_Y0 + 230, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MousePosX = c.x;
        MousePosY = c.y;
        TradeFamily.animLock = c.animLock;
        HeldItem = c.held ? Make(RUNE) : sITEM{};
        // A single frame works out the hovered button anew from the pointer, the animation lock
        // and the hand, so nothing from the previous case carries over.
        TradeWindow::Main();
        EXPECT_EQ(TradeFamily.processButton, c.button);
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// The same click returns the offered gold when the interface is free. Under the lock it must
// change nothing: the 500 stay in the offer and no amount box opens.
TEST_F(TradeWindowTest, NoClickReachesTheTradeWhileTheInterfaceIsLocked) {
    ScopedValue<int32_t> lock{InterfaceInputLock, 1};
    ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1);
    TradeWindow::ownGold = 500;
    ClickGold();
    EXPECT_EQ(TradeWindow::ownGold, 500);
    EXPECT_EQ(AmountBoxes[5].open, 0);
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// The answer to a request clears the window: an item put in while the request is out or the
// animation runs would go with it, so the click leaves it on the pointer.
TEST_F(CraftFamilyTest, AHeldMaterialStaysOnThePointerWhileTheWindowIsBusy) {
    struct Case {
        const char* what;
        bool pending, animating;
        bool placed;
    } cases[] = {
        {"nothing under way", false, false, true},
        {"a request pending", true, false, false},
        {"the animation running", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        CraftWindow::isOpen = 1;
        // The main item lies in its box first, so that the rune is added as a material beside it.
        Lay(0, AXE, TradeWindowLeft() + 58, TRADE_FAMILY_Y0 + 193);
        ItemRequestPending = c.pending ? 1 : 0;
        ProcessWaiting = c.animating ? 1 : 0;
        HeldItem = Make(RUNE, 4500);
        const int x = TradeWindowLeft() + 229, y = TRADE_FAMILY_Y0 + 204; // the first material cell
        // Half of the rune's 22 pixels, so that the item is centred on the pointer and its middle
        // falls into the cell.
        HeldItem.x = x - 11;
        HeldItem.y = y - 11;
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        pointer.Click(x, y);
        EXPECT_EQ(CraftWindow::items[1].inUse != 0, c.placed);
        EXPECT_EQ(HeldItem.inUse == 0, c.placed);
        // A refused item is still on the pointer and has to be cleared before the next case.
        HeldItem = sITEM{};
    }
}

// Cancel empties the craft window into the bag and clears the fee. While a request is out or the
// animation runs the click does nothing, since the items may already be in use.
TEST_F(CraftFamilyTest, TheCancelButtonGivesTheCraftItemsBackUnlessBusy) {
    struct Case {
        const char* what;
        bool pending, animating;
        bool returned;
    } cases[] = {
        {"nothing under way", false, false, true},
        {"a request pending", true, false, false},
        {"the animation running", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        std::memset(static_cast<void*>(InventoryWindow::page1), 0, sizeof InventoryWindow::page1);
        CraftWindow::isOpen = 1;
        HeldItem.inUse = 0;
        Lay(0, AXE, 58, 193);
        Lay(1, RUNE, 218, 193);
        ItemRequestPending = c.pending ? 1 : 0;
        ProcessWaiting = c.animating ? 1 : 0;
        // A fee other than 0 shows whether the cancel cleared it or left it alone.
        TradeFamily.currentFee = 300;
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        pointer.Click(TradeWindowLeft() + 310, TRADE_FAMILY_Y0 + 320); // Cancel
        EXPECT_EQ(CraftWindow::isOpen, c.returned ? 0 : 1);
        EXPECT_EQ(CraftWindow::items[0].inUse, c.returned ? 0 : 1);
        // Lay gave the axe serial 100 and the rune 101, so both can be looked up in the bag
        // without knowing where they were put.
        EXPECT_EQ(BySerial(100) != nullptr, c.returned) << "the item is in the bag";
        EXPECT_EQ(BySerial(101) != nullptr, c.returned) << "and the material";
        EXPECT_EQ(TradeFamily.currentFee, c.returned ? 0 : 300);
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// Where the family's fit puts a held item: the first cell centre inside a grid fixes the cell the
// item snaps to, an item in the main item box is centred in its 66 x 88, and the charm cell takes a
// charm by its left and top edges.
TEST_F(CraftFamilyTest, TheFitSnapsToTheFirstCentreInsideCentresInTheBoxAndTakesTheCharmByItsEdges) {
    // The family stands where its open member (the craft window) slid in; the trade's grid is
    // measured from the same place.
    WindowSlideOffsets[4].offset = 384;
    WindowSlideOffsets[6].offset = 384;
    constexpr int Y0 = TRADE_FAMILY_Y0;
    constexpr uint32_t CHARM = 0x080B6A00;
    struct Case {
        const char* what;
        int area; // 0 the trade grid, 1 the craft window
        uint32_t code;
        int width, height; // the held item's size in pixels
        int x, y;          // the held item's left and top edges
        int state;
        int placedX, placedY; // the fitted target (checked when placed)
    } cases[] = {
        {"a cell inside the grid", 0, RUNE, 22, 22, 50, Y0 + 250, CURSOR_PLACE, 43, Y0 + 245},
        {"first column left of the grid: snapped to its edge", 0, AXE, 44, 88, 4, Y0 + 245, CURSOR_PLACE, 21,
         Y0 + 245},
        {"first row above the grid: snapped to its edge", 0, AXE, 44, 88, 21, Y0 + 228, CURSOR_PLACE, 21,
         Y0 + 245},
        {"a row past the bottom", 0, AXE, 44, 88, 21, Y0 + 256, CURSOR_NONE, 0, 0},
        {"an axe centred in the item box", 1, AXE, 44, 88, 70, Y0 + 200, CURSOR_PLACE, 58 + 11, Y0 + 193},
        {"a claw centred in the item box", 1, CLAW, 44, 66, 70, Y0 + 200, CURSOR_PLACE, 58 + 11,
         Y0 + 193 + 11},
        {"a charm at the cell's first left and top edge", 1, CHARM, 22, 22, 148, Y0 + 258, CURSOR_PLACE, 159,
         Y0 + 268},
        {"a charm at the cell's last left and top edge", 1, CHARM, 22, 22, 169, Y0 + 278, CURSOR_PLACE, 159,
         Y0 + 268},
        {"a charm one pixel above the cell's top edges", 1, CHARM, 22, 22, 159, Y0 + 257, CURSOR_NONE, 0, 0},
        {"a charm one pixel left of the cell", 1, CHARM, 22, 22, 147, Y0 + 268, CURSOR_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        std::memset(static_cast<void*>(TradeWindow::ownOffer), 0, sizeof TradeWindow::ownOffer);
        // A state none of the cases expects, so each result must have been set by the fit itself.
        TradeFamily.cursorState = CURSOR_INFO;
        sITEM held = Make(c.code);
        // The size comes from the case and not from the item's own data, so the expected positions
        // can be worked out from the row alone.
        held.pixelWidth = c.width;
        held.pixelHeight = c.height;
        held.x = c.x;
        held.y = c.y;
        if (c.area == 0) {
            // The first column starts at x 21 and cells are 22 wide. A rune at 50 has its centre
            // at 61, in the second column, and snaps to 43. An axe at 4 has its first centre at
            // 15, outside the grid, but the next at 37 lies in the first column, so it snaps to
            // 21.
            TradeWindow::FitHeldItem(&held);
        } else {
            // Centring leaves half the spare room on each side: (66 - 44) / 2 is 11 across for
            // both items, and (88 - 66) / 2 is 11 down for the claw. The charm's left edge may lie
            // from 148 to 169 and its top edge from 258 to 278 below the family's top.
            CraftWindow::FitHeldItem(&held);
        }
        EXPECT_EQ(TradeFamily.cursorState, c.state);
        if (c.state == CURSOR_PLACE) {
            EXPECT_EQ(held.targetX, c.placedX);
            EXPECT_EQ(held.targetY, c.placedY);
            // The highlight has to cover the place the item will go to, not the spot where it is
            // held.
            EXPECT_EQ(TradeFamily.placeRect.x, c.placedX);
            EXPECT_EQ(TradeFamily.placeRect.w, c.width);
        } else {
            EXPECT_EQ(TradeFamily.placeRect.w, 0) << "no highlight";
        }
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// The held item goes into the own offer with a click over a free place of the own grid, only while
// the own offer is not checked.
TEST_F(TradeWindowTest, AHeldItemJoinsTheOfferOnlyWhileItIsNotChecked) {
    ScopedValue<int> mouseX{MousePosX, 0};
    ScopedValue<int> mouseY{MousePosY, 0};
    WindowSlideOffsets[4].offset = 384;
    struct Case {
        const char* what;
        int32_t checked;
        bool placed;
    } cases[] = {
        {"not checked", 0, true},
        {"checked", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1);
        TradeWindow::ownChecked = c.checked;
        TradeFamily.offerTakenLock = 0;
        HeldItem = Make(RUNE, 4400);
        const int x = TradeWindowLeft() + 60, y = TRADE_FAMILY_Y0 + 260;
        // Half of 22, so that the rune is centred on the pointer.
        HeldItem.x = x - 11;
        HeldItem.y = y - 11;
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        pointer.Click(x, y);
        EXPECT_EQ(TradeWindow::ownOffer[0].inUse != 0, c.placed);
        EXPECT_EQ(HeldItem.inUse == 0, c.placed);
        EXPECT_EQ(TradeWindow::ownChecked, c.checked) << "a refused click leaves the check alone";
        HeldItem = sITEM{};
        // Closes the window without a cancel, so nothing is given back. The next start has to
        // empty the offer, or the second case would find the first rune still in slot 0.
        TradeWindow::isOpen = 0;
    }
}

// A cancel counts only from the partner: any other character's leaves the trade as it is.
TEST_F(TradeWindowTest, OnlyThePartnersCancelEndsTheTrade) {
    // Keeps the second slot of the table too, as the fixture's own guard covers only the
    // partner's.
    UnitSlotGuard strangerSlot{OtherUnits[1]};
    smUNIT& stranger = OtherUnits[1];
    std::memset(static_cast<void*>(&stranger.smCharInfo), 0, sizeof stranger.smCharInfo);
    stranger.inUse = 1;
    stranger.serverId = PARTNER_ID + 1;
    // As near as the partner and with a name, so neither distance nor a missing name can be the
    // reason why the cancel is ignored.
    stranger.pX = 100 * 256;
    std::snprintf(stranger.smCharInfo.szName, sizeof stranger.smCharInfo.szName, "%s", "Moss");
    OpenCheckedTrade();
    Receive(Request(TRADE_STEP_CANCEL, PARTNER_ID + 1));
    EXPECT_EQ(TradeWindow::isOpen, 1);
    EXPECT_EQ(TradeWindow::ownOffer[0].inUse, 1);
    Receive(Request(TRADE_STEP_CANCEL));
    EXPECT_EQ(TradeWindow::isOpen, 0);
    EXPECT_EQ(InventoryWindow::CountItems(AXE, 0), 1) << "the own axe came back";
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// The request box answers with a click on its accept or decline button; the accept tells the
// requester while nothing is held.
TEST_F(TradeWindowTest, TheRequestBoxAcceptsOrDeclinesByItsButtons) {
    struct Case {
        const char* what;
        int x, y;
        bool held;
        int pending;
        int acceptSent;
    } cases[] = {
        {"accept", 659, 23, false, 0, 1},
        {"accept at the button's last pixel", 667, 31, false, 0, 1},
        {"decline", 659, 44, false, 0, 0},
        {"between the buttons", 659, 33, false, 1, 0},
        {"left of the buttons", 650, 23, false, 1, 0},
        {"accept with an item held", 659, 23, true, 0, 0},
    };
    OtherUnits[0].ready = 1; // shown on the map
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A trade or request left from the previous case would keep the new request from being
        // taken.
        TradeWindow::isOpen = TradeWindow::requestPending = 0;
        LastTradeRequest = {};
        ASSERT_EQ(Receive(Request(TRADE_STEP_ASK)), 1);
        ASSERT_EQ(TradeWindow::requestPending, 1);
        HeldItem = c.held ? Make(RUNE) : sITEM{};
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        pointer.Click(c.x, c.y);
        // With an item in hand the click does not count: the request keeps waiting and no
        // acceptance is sent, whatever the row gives as pending.
        EXPECT_EQ(TradeWindow::requestPending, c.held ? 1 : c.pending);
        // Step and partner are tested together, so an acceptance sent to the wrong character does
        // not count as sent.
        EXPECT_EQ(LastTradeRequest.step == TRADE_STEP_ACCEPT && LastTradeRequest.partnerId == PARTNER_ID,
                  c.acceptSent == 1);
        HeldItem = sITEM{};
    }
}

// The cancel button waits for the deadline a ready or keys message set, unless both sides have
// been checked long enough.
TEST_F(TradeWindowTest, TheCancelButtonWaitsForTheDeadlineUnlessCancelIsAllowed) {
    ScopedValue<sNETWORK_UPKEEP> upkeep{NetworkUpkeep, sNETWORK_UPKEEP{}};
    struct Case {
        const char* what;
        DWORD deadline;
        bool bothCheckedLong;
        int open;
    } cases[] = {
        {"no deadline", 0, false, 0},
        {"a running deadline", 13000, false, 1},
        {"a running deadline after 350 checked frames", 13000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1);
        // The clock stands at 10000, so 13000 still has 3000 to run and 0 has long passed.
        NetworkUpkeep.tradeQuietTime = c.deadline;
        if (c.bothCheckedLong) {
            // Both checks are set directly, as the partner's list is not what is tested here; the
            // frames below then count with both sides checked.
            TradeWindow::ownChecked = TradeWindow::partnerOffer.checked = 1;
            pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
            // Each move runs a frame of the windows, and the pointer stays in the corner, away
            // from the buttons, so that only the count goes on.
            for (int i = 0; i < CANCEL_ALLOWED_FRAMES; ++i)
                pointer.MoveTo(0, 0);
        }
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        // The same place that the hover test knows as the cancel button.
        pointer.Click(TradeWindowLeft() + 310, TRADE_FAMILY_Y0 + 320);
        EXPECT_EQ(TradeWindow::isOpen, c.open);
        TradeWindow::isOpen = 0;
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// The family's timed flags, each counted by the master's frame step: set for the frames the
// window promises and cleared on the last of them.
TEST_F(CraftFamilyTest, EachTimedFlagEndsAfterItsFrames) {
    ScopedValue<int32_t> alchemy{CraftWindow::alchemyForm, 0};
    struct Case {
        const char* what;
        int32_t* flag;
        // The number of the frame that clears the flag: after one fewer it must still be set.
        int frames;
        // The windows have to be in the state in which the flag is counted: the last two flags run
        // with the trade open, the keeper's busy state with the alchemy form shown.
        bool tradeOpen, alchemyForm;
    } cases[] = {
        {"the animation lock", &TradeFamily.animLock, 700, false, false},
        {"the mixing lock", &TradeFamily.requestLock, 8400, false, false},
        {"a mix result shown", &TradeFamily.resultFlags[0], 700, false, false},
        {"the bag-space warning shown", &TradeFamily.resultFlags[3], 700, false, false},
        {"the alchemy keeper's busy state", &ItemRequestPending, 350, false, true},
        {"a trade request waiting", &TradeWindow::requestPending, 700, false, false},
        {"an item taken back from the offer", &TradeFamily.offerTakenLock, 140, true, false},
        {"a partner's new offer", &TradeWindow::partnerChangedLock, 141, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TradeWindow::isOpen = c.tradeOpen ? 1 : 0;
        CraftWindow::alchemyForm = c.alchemyForm ? 1 : 0;
        TradeWindow::Main();         // a frame with the flag clear starts its count afresh
        TradeWindow::requestAge = 0; // as a request's arrival does
        *c.flag = 1;
        // Runs one frame fewer than the limit, 699 for a limit of 700. The single call after the
        // check is the one that has to clear the flag.
        for (int i = 1; i < c.frames; ++i)
            TradeWindow::Main();
        EXPECT_EQ(*c.flag, 1) << "one frame short";
        TradeWindow::Main();
        EXPECT_EQ(*c.flag, 0);
        *c.flag = 0;
    }
    // The last cases leave the trade marked as open, so it is closed before the test ends.
    TradeWindow::isOpen = 0;
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// A partner's puzzle piece that is not a whole stack shows the first piece's picture (the pouch),
// whatever its own code; anything else its own.
TEST_F(TradeWindowTest, APartnersWrappedPuzzlePieceShowsThePouch) {
    const int pouch = FindItemTableIndex(0x08060000);
    // Without this, a missing row could compare equal to another failed lookup and the cases would
    // pass for nothing.
    ASSERT_GE(pouch, 0);
    struct Case {
        uint32_t code;
        int count;
        int row;
    } cases[] = {
        {0x08060800, 1, pouch},
        {0x08070300, 0, pouch},
        {0x08060800, 2, FindItemTableIndex(0x08060800)},
        {AXE, 0, FindItemTableIndex(AXE)},
    };
    for (const Case& c : cases) {
        sITEM item = Make(c.code);
        // The count decides: the same code 0x08060800 shows the pouch with a count of 1 and its
        // own picture with 2. The axe keeps its own picture even at 0, so the rule touches puzzle
        // pieces alone.
        item.info.count = c.count;
        EXPECT_EQ(PartnerIconRow(item), c.row) << std::hex << c.code << " count " << c.count;
    }
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// An axe put into the offer where the pointer ends just left of it (it hangs over the grid's left
// edge and is snapped onto the first column): the next click takes a rune from the bag onto the
// pointer, and the rune stays there. The offer takes an item only after a step has fitted it.
TEST_F(TradeWindowTest, AnItemTakenFromTheBagAfterAPlacementStaysOnThePointer) {
    ScopedValue<int> mouseX{MousePosX, 0};
    ScopedValue<int> mouseY{MousePosY, 0};
    WindowSlideOffsets[4].offset = 384;
    ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1);
    // The trade opens the inventory with it; the rune lies in the bag's first cell, its icon
    // loaded as the bag's drawing loads it.
    InventoryWindow::isOpen = 1;
    // Named with its class because the message helper Put of TradeWindowTest hides the one that
    // lays items into the bag.
    ItemsTest::Put(0, Make(RUNE, 4401), 23, 436).image = 1;
    HeldItem = Make(AXE, 4400);
    pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "ItemInfoWindow", "InventoryWindow",
                                                   "TradeWindow"});
    const int gridLeft = TradeWindowLeft() + 21;
    // One pixel left of the grid, and 44 below its top, which is half of the axe's height of 88.
    const int x = gridLeft - 1, y = TRADE_FAMILY_Y0 + 245 + 44;
    // The move comes before the click so that a frame fits the axe first; the click then acts on
    // the place that was found.
    pointer.MoveTo(x, y);
    ASSERT_EQ(TradeFamily.cursorState, CURSOR_PLACE) << "the axe fits the first column";
    pointer.Click(x, y);
    ASSERT_EQ(TradeWindow::ownOffer[0].inUse, 1) << "the axe is offered";
    // The axe was held over the edge, but it lies exactly on the first column.
    ASSERT_EQ(TradeWindow::ownOffer[0].x, gridLeft);
    ASSERT_FALSE(HeldItem.inUse);

    // The middle of the first bag cell: 23 + 11 and 436 + 11.
    pointer.Click(34, 447);
    EXPECT_TRUE(HeldItem.inUse && HeldItem.info.code == RUNE) << "the rune is on the pointer";
    // The place found for the axe must not be used again for the rune, which would otherwise drop
    // into the offer with the same click that picked it up.
    EXPECT_EQ(TradeWindow::ownOffer[1].inUse, 0) << "no second item joined the offer";
    EXPECT_EQ(InventoryWindow::page1[0].inUse, 0) << "the rune left the bag for the pointer";
    HeldItem = sITEM{};
}

} // namespace
} // namespace items_test

namespace items_test {
namespace {

// A window the window manager closes for another gives back what the player placed in it: a save
// made after holds it in the bag. One whose items the server may be using up refuses the open.
class ConflictingWindowTest : public TradeWindowTest {
  protected:
    ScopedBytes<decltype(SmeltingWindow::items)> smeltItems{SmeltingWindow::items};
    ScopedBytes<decltype(SmeltingWindow::backup)> smeltBackup{SmeltingWindow::backup};
    ScopedValue<int32_t> smeltFee{SmeltingWindow::fee, 0};
    ScopedValue<int32_t> pending{ItemRequestPending, 0};
    ScopedValue<int32_t> npcShop{ShopWindow::isOpen, 0};
    ScopedValue<sNETWORK_UPKEEP> upkeep{NetworkUpkeep, sNETWORK_UPKEEP{}};
    ScopedValue<int> mouseX{MousePosX, 0};
    ScopedValue<int> mouseY{MousePosY, 0};
    static constexpr uint32_t ORE = 0x03080100;

    void SetUp() override {
        TradeWindowTest::SetUp();
        std::memset(static_cast<void*>(SmeltingWindow::items), 0, sizeof SmeltingWindow::items);
        // Every slide starts closed, so only the windows a test slides in itself stand on the
        // screen.
        for (sWINDOW_SLIDE& slide : WindowSlideOffsets)
            slide.offset = slide.started = 0;
    }
    // Opens the smelting window and lays an ore from the hand on its material box.
    void PlaceOreInSmelting(int32_t serial) {
        SmeltingWindow::isOpen = 1;
        // Ties the entry to the window's open flag and sets it as fully slid in, so the click can
        // be aimed at the final place without running the slide first.
        WindowSlideOffsets[10] = {&SmeltingWindow::isOpen, 384, 1};
        HeldItem = Make(ORE, serial);
        // One cell in size, which makes the 11 below half of the ore's width and height.
        HeldItem.pixelWidth = HeldItem.pixelHeight = 22;
        const int x = TradeWindowLeft() + 91, y = TRADE_FAMILY_Y0 + 234;
        HeldItem.x = x - 11;
        HeldItem.y = y - 11;
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        pointer.Click(x, y);
        // A failed ASSERT leaves only this helper and the calling test goes on, so later failures
        // there may stem from here.
        ASSERT_EQ(HeldItem.inUse, 0) << "the ore left the hand";
        ASSERT_EQ(SmeltingWindow::items[0].info.serial, serial) << "the ore lies in the window";
    }
    // Looks at the first bag page only; an item that went to the second page is not found.
    static bool InBag(int32_t serial) {
        for (const sITEM& item : InventoryWindow::page1)
            if (item.inUse && item.info.serial == serial) return true;
        return false;
    }
    // Whether the character record a save sends right now holds the item.
    static bool SavedRecordHolds(int32_t serial) {
        auto record = std::make_unique<sCHAR_RECORD>();
        smUNITINFO info{};
        // Builds the record from both bag pages and the hand, so the answer reflects the moment of
        // the call.
        MakeCharRecord(record.get(), &info, InventoryWindow::page1, InventoryWindow::page2, &HeldItem);
        int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
        // Stops at the stored count or at the first entry that cannot be read, whichever comes
        // first, so a bad entry cannot send the walk past the record.
        for (int n = 0; n < record->itemCount && GetRecordItemEntry(record.get(), offset, &length); ++n) {
            sRECORD_ITEM entry = {};
            // The unpacked size is limited to one entry, so a stream that is too long cannot write
            // beyond it.
            DecodeRLELimit(reinterpret_cast<const uint8_t*>(record.get()) + offset, length, &entry,
                           sizeof entry);
            if (entry.info.serial == serial) return true;
            // Packed entries differ in length, so the next one can be found only by adding the
            // length of this one.
            offset += length;
        }
        return false;
    }
};

// The start of a trade closes the smelting window, and the ore in it must not vanish with it. The
// test looks for it in the bag and also in the record a save would send.
TEST_F(ConflictingWindowTest, AnAcceptedTradeGivesTheSmeltingWindowsOreBackToTheBag) {
    PlaceOreInSmelting(6100);
    ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1) << "the partner's trade starts";
    EXPECT_EQ(TradeWindow::isOpen, 1);
    EXPECT_EQ(SmeltingWindow::isOpen, 0);
    EXPECT_EQ(SmeltingWindow::items[0].inUse, 0);
    EXPECT_TRUE(InBag(6100)) << "the ore went back to the bag";
    EXPECT_TRUE(SavedRecordHolds(6100)) << "a save holds the ore";
}

TEST_F(ConflictingWindowTest, WhileTheSmeltingRequestIsOutTheManagerKeepsTheWindowOpen) {
    PlaceOreInSmelting(6200);
    ItemRequestPending = 1; // the request went out: the server may be smelting the ore
    // A result of 0 means that the window was not opened, and the smelting window keeps its place.
    EXPECT_EQ(InterfaceMainBar::OpenWindow(2, 0, 0), 0) << "the NPC shop is refused";
    EXPECT_EQ(ShopWindow::isOpen, 0);
    EXPECT_EQ(SmeltingWindow::isOpen, 1);
    EXPECT_EQ(SmeltingWindow::items[0].info.serial, 6200) << "the ore stays for the answer";
    EXPECT_FALSE(InBag(6200));
    // The ore still lies in the window, so the record has to gather it from there and not just
    // from the bag.
    EXPECT_TRUE(SavedRecordHolds(6200));
}

// The trade's offer: an NPC shop opening over the trade ends it as its cancel button does, the
// offer back in the bag and the partner told; during the wait after a ready the open is refused.
TEST_F(ConflictingWindowTest, AnNpcShopOverATradeGivesTheOfferBackAndTellsThePartner) {
    struct Case {
        const char* what;
        DWORD quietUntil;
        int opened;
    } cases[] = {
        {"an offer being built", 0, 1},
        {"waiting out a ready", 13000, 0},
    };
    int32_t serial = 6300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new serial for each case, since the rune returned in the first one is still in the bag
        // and could pass for the second.
        ++serial;
        ASSERT_EQ(Receive(Request(TRADE_STEP_START)), 1);
        WindowSlideOffsets[4].offset = 384;
        HeldItem = Make(RUNE, serial);
        const int x = TradeWindowLeft() + 60, y = TRADE_FAMILY_Y0 + 260;
        HeldItem.x = x - 11;
        HeldItem.y = y - 11;
        pointer.SetStep(testing_support::InterfaceStep{"MessageBoxWindow", "TradeWindow"});
        pointer.Click(x, y);
        ASSERT_EQ(TradeWindow::ownOffer[0].info.serial, serial) << "the rune lies in the offer";
        // Set after the rune is placed, so that the deadline affects the opening of the shop and
        // not the building of the offer.
        NetworkUpkeep.tradeQuietTime = c.quietUntil;
        // Forgets what was sent so far, so that a cancel seen below must come from the shop's
        // opening.
        LastTradeRequest = {};
        EXPECT_EQ(InterfaceMainBar::OpenWindow(2, 0, 0), c.opened);
        if (c.opened) {
            EXPECT_EQ(TradeWindow::isOpen, 0);
            EXPECT_TRUE(InBag(serial)) << "the rune went back to the bag";
            EXPECT_EQ(LastTradeRequest.step, TRADE_STEP_CANCEL) << "the partner is told";
            EXPECT_EQ(LastTradeRequest.partnerId, PARTNER_ID);
        } else {
            EXPECT_EQ(TradeWindow::isOpen, 1);
            EXPECT_EQ(TradeWindow::ownOffer[0].info.serial, serial) << "the offer stays for the answer";
            EXPECT_EQ(LastTradeRequest.step, 0);
        }
        EXPECT_TRUE(SavedRecordHolds(serial));
        // The deadline goes first and the trade that the refused open left running is cancelled
        // after it, so the next case begins without a trade, shop, box or message.
        NetworkUpkeep.tradeQuietTime = 0;
        ShopWindow::isOpen = 0;
        if (TradeWindow::isOpen) TradeWindow::CancelTrade();
        MessageBoxWindow::boxOpen = 0;
        std::memset(MessageRows, 0, sizeof MessageRows);
    }
}

} // namespace
} // namespace items_test
