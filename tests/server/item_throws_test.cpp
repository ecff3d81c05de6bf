// Items leaving a player's hands, as his client sends them to a running test server: the throw's
// notice and its answer, the throw that brings the item down where he stands, another player's
// pick-up of it; and the named item handed in. Every message goes through the shared layouts, and
// over each case the item is nowhere twice and the gold of the two players and the ground adds up.
#include "combat_fixture.h"

#include "items/item_use.h"
#include "messages/unit_finders.h"
#include "net/protocol.h"
#include "protocol/item_throw_messages.h"
#include "protocol/world_messages.h"
#include "server/players/ground_items.h"
#include "server/players/player_reports.h"
#include "server/rules/item_lists.h"
#include "server/rules/item_throws.h"
#include "server/record/record_load.h"
#include "server/record/record_store.h"
#include "skills/timed_boosts.h"
#include "support/guards.h"
#include "world/char_record.h"
#include "support/message_bytes.h"
#include "support/scripted_client.h"
#include "world/item_serial.h"

#include <functional>
#include <memory>

namespace item_throws_test {

using namespace combat_test;
using net_test::BytesOf;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;

constexpr int kThrower = 7501, kPicker = 7502;
constexpr uint32_t AXE = 0x01010100, ORB = 0x03060300, TONIC = 0x04010100;
constexpr int kClan = 1000123;

// An item with its own identity, whose checksum verifies.
sITEMINFO Item(uint32_t code, int32_t serial, int count = 0) {
    sITEMINFO info{};
    info.code = code;
    info.count = count;
    info.serial = serial;
    std::snprintf(info.name, sizeof info.name, "Item %d", serial);
    info.checksum = GetItemChecksum(&info, serial);
    return info;
}

// The waiting throws of a test are forgotten after it.
struct ScopedThrows {
    ScopedThrows() { ClearItemThrows(); }
    ~ScopedThrows() { ClearItemThrows(); }
};

class ItemThrowTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        ServerSettings.itemTracking = 1;
        p = Player(pc, kThrower, 0, 0);
        q = Player(qc, kPicker, 40, 0);
        p->nMoney = 1000;
        q->nMoney = 0;
        thrower = std::make_unique<ScriptedClient>(pc.s);
        picker = std::make_unique<ScriptedClient>(qc.s);
    }

    bool Send(ScriptedClient& client, const Message& m) { return SendHandled(client, m); }
    template <class T> bool Send(ScriptedClient& client, const T& message) {
        return Send(client, BytesOf(message));
    }

    // The notice as the client's throw sends it, holding its gold.
    sITEM_THROW_NOTICE Notice(const sITEMINFO& item) const {
        const int32_t gold = p->nMoney;
        return MakeItemThrowNotice(item, gold, MakeItemThrowCheck(item.count, item.checksum),
                                   MoneyCheckWord(gold));
    }
    // The throw as the client sends it once the answer came, with the answer's words.
    sITEM_THROW_MESSAGE Throw(const sITEMINFO& item, const sITEM_THROW_NOTICE& answer) const {
        sITEM_THROW_MESSAGE m = MakeMessage<sITEM_THROW_MESSAGE>(MSG_ITEM_THROW);
        m.info = item;
        m.x = p->x;
        m.y = p->y;
        m.z = p->z;
        m.answer[0] = answer.gold;
        m.answer[1] = answer.goldCheck;
        m.answer[2] = answer.zero;
        m.answer[3] = answer.amount;
        return m;
    }
    // A gold item the client's gold drop makes.
    static sITEMINFO Gold(int amount) {
        sITEMINFO gold{};
        gold.code = ITEM_CODE_GOLD;
        gold.reserved204 = amount;
        gold.specialKind = DROPPED_GOLD_KIND;
        StampItemSerial(&gold);
        return gold;
    }

    // The used ground slots of the area.
    std::vector<GroundItemSlot*> Ground() {
        std::vector<GroundItemSlot*> used;
        for (GroundItemSlot& s : area->groundItems)
            if (s.inUse) used.push_back(&s);
        return used;
    }
    // Where the item is: in each player's list, and on the ground.
    int Copies(const sITEMINFO& item) {
        int n = 0;
        for (const rsPLAYINFO* who : {p, q})
            n += FindCarriedItem(who, item.code, item.serial, item.checksum) >= 0;
        for (GroundItemSlot* s : Ground())
            n += s->holder.item.code == item.code && s->holder.item.serial == item.serial;
        return n;
    }
    int64_t GoldEverywhere() {
        int64_t sum = static_cast<int64_t>(p->nMoney) + q->nMoney;
        for (GroundItemSlot* s : Ground())
            if (s->holder.item.code == ITEM_CODE_GOLD) sum += s->holder.item.reserved204;
        return sum;
    }

    // The picker (or another player) reaches for what lies in the slot, as his client asks for it.
    bool PickUp(const GroundItemSlot& s) { return PickUpBy(*picker, s); }
    bool PickUpBy(ScriptedClient& client, const GroundItemSlot& s) {
        return Send(client,
                    ScriptedClient::Build(PICK_UP_REQUEST_SIZE, MSG_ITEM_RECEIVED,
                                          {0, s.x * 256, s.y * 256, s.z * 256, s.holder.item.specClass}));
    }

    Client pc, qc;
    rsPLAYINFO* p = nullptr;
    rsPLAYINFO* q = nullptr;
    std::unique_ptr<ScriptedClient> thrower, picker;
    ScopedThrows throws;
};

// The throw as the client makes it: the notice is answered as it came when the player holds what
// it names, with the answer that names no item when he does not; the throw then lands the item at
// his feet, shown to the players near, out of his list (or his gold), and another player picks it
// up. The item is never in two places, and the gold of both players and the ground adds up.
TEST_F(ItemThrowTest, AThrowLandsOnlyWhatThePlayerHolds) {
    const sITEMINFO axe = Item(AXE, 501), orb = Item(ORB, 502, 100);
    struct Case {
        const char* what;
        sITEMINFO item;
        std::function<void()> arrange;
        bool answered; // the notice comes back naming the item
        bool lands;
        int32_t goldLeft; // the thrower's gold after it
        int copies;       // of an item after the throw: in a list or on the ground
    };
    const Case cases[] = {
        {"an axe he holds", axe, [&] { TrackGivenItem(p, &axe); }, true, true, 1000, 1},
        {"an axe he does not hold", axe, [] {}, false, false, 1000, 0},
        {"gold within his ceiling", Gold(300), [] {}, true, true, 700, 0},
        {"all his gold", Gold(1000), [] {}, true, true, 0, 0},
        {"gold past his ceiling", Gold(1001), [] {}, false, false, 1000, 0},
        {"no gold", Gold(0), [] {}, false, false, 1000, 0},
        {"a force orb used by its throw", orb, [&] { TrackGivenItem(p, &orb); }, true, false, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const int64_t goldBefore = GoldEverywhere();
        const sITEM_THROW_NOTICE notice = Notice(c.item);
        ASSERT_TRUE(Send(*thrower, notice));
        const std::vector<Message> answers = Drain(pc);
        ASSERT_EQ(answers.size(), 1u);
        sITEM_THROW_NOTICE answer;
        ASSERT_TRUE(ReadMessage(answers[0].data(), static_cast<int>(answers[0].size()), &answer));
        EXPECT_EQ(answers[0], c.answered ? BytesOf(notice) : BytesOf(MakeItemThrowRefusal(notice)));
        // The client throws only when the answer named its item.
        if (answer.code == c.item.code) ASSERT_TRUE(Send(*thrower, Throw(c.item, answer)));
        const std::vector<GroundItemSlot*> ground = Ground();
        ASSERT_EQ(ground.size(), c.lands ? 1u : 0u);
        EXPECT_EQ(p->nMoney, c.goldLeft);
        EXPECT_EQ(GoldEverywhere(), goldBefore);
        if (c.item.code != ITEM_CODE_GOLD) EXPECT_EQ(Copies(c.item), c.copies);
        if (!c.lands) continue;
        GroundItemSlot& slot = *ground[0];
        EXPECT_LE(std::abs(slot.x - (p->x >> 8)), 24);
        EXPECT_LE(std::abs(slot.z - (p->z >> 8)), 24);
        // The player near sees it come down.
        bool seen = false;
        for (const Message& m : Drain(qc))
            seen = seen || CodeOf(m) == MSG_GROUND_ITEMS;
        EXPECT_TRUE(seen);
        ASSERT_TRUE(PickUp(slot));
        EXPECT_TRUE(Ground().empty());
        EXPECT_EQ(GoldEverywhere(), goldBefore);
        if (c.item.code == ITEM_CODE_GOLD) {
            EXPECT_EQ(q->nMoney, 1000 - c.goldLeft);
        } else {
            EXPECT_EQ(Copies(c.item), 1);
            EXPECT_GE(FindCarriedItem(q, c.item.code, c.item.serial, c.item.checksum), 0);
        }
        Drain(qc);
        Drain(pc);
        // What the case moved goes back for the next.
        p->nMoney = 1000;
        q->nMoney = 0;
        std::memset(q->ItemTrack, 0, sizeof q->ItemTrack);
    }
}

// Two players whose clients both show the item reach for it at once: the first request takes it,
// the second finds nothing, and neither the item nor its gold is doubled.
TEST_F(ItemThrowTest, TwoPlayersReachingForOneItemTakeItOnce) {
    const sITEMINFO axe = Item(AXE, 551);
    struct Case {
        const char* what;
        sITEMINFO item;
    };
    const Case cases[] = {{"an axe", axe}, {"gold", Gold(300)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.item.code != ITEM_CODE_GOLD) TrackGivenItem(p, &c.item);
        const sITEM_THROW_NOTICE notice = Notice(c.item);
        ASSERT_TRUE(Send(*thrower, notice));
        sITEM_THROW_NOTICE answer;
        const std::vector<Message> answers = Drain(pc);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(ReadMessage(answers[0].data(), static_cast<int>(answers[0].size()), &answer));
        ASSERT_TRUE(Send(*thrower, Throw(c.item, answer)));
        ASSERT_EQ(Ground().size(), 1u);
        const GroundItemSlot lying = *Ground()[0];
        const int64_t goldBefore = GoldEverywhere();
        const int32_t throwerGold = p->nMoney;
        Drain(pc);
        Drain(qc);
        ASSERT_TRUE(PickUpBy(*picker, lying));
        ASSERT_TRUE(PickUpBy(*thrower, lying));
        EXPECT_TRUE(Ground().empty());
        EXPECT_EQ(GoldEverywhere(), goldBefore);
        EXPECT_EQ(p->nMoney, throwerGold) << "the second reach takes nothing";
        if (c.item.code == ITEM_CODE_GOLD) {
            EXPECT_EQ(q->nMoney, 300);
        } else {
            EXPECT_EQ(Copies(c.item), 1);
            EXPECT_GE(FindCarriedItem(q, c.item.code, c.item.serial, c.item.checksum), 0);
        }
        for (const Message& m : Drain(pc))
            EXPECT_NE(CodeOf(m), MSG_ITEM_RECEIVED) << "nothing is handed to the second";
        Drain(qc);
        p->nMoney = 1000;
        q->nMoney = 0;
        std::memset(q->ItemTrack, 0, sizeof q->ItemTrack);
    }
}

// A throw the server did not answer for brings nothing down: one without a notice, one of another
// item than the notice named, a block changed after its notice (its checksum fails), the second
// throw of one notice, and one of an item the player let go of in between.
TEST_F(ItemThrowTest, AThrowNoNoticeNamesLandsNothing) {
    const sITEMINFO axe = Item(AXE, 601), other = Item(AXE, 602);
    struct Case {
        const char* what;
        std::function<void()> between; // after the answer, before the throw
        sITEMINFO thrown;
        bool noticed;
    };
    sITEMINFO forged = axe;
    forged.attackMax += 40;
    const Case cases[] = {
        {"no notice", [] {}, axe, false},
        {"another item than announced", [] {}, other, true},
        {"a block changed since", [] {}, forged, true},
        {"an item let go of since", [&] { TakeTrackedItem(p, axe.code, axe.serial, axe.checksum); }, axe,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
        TrackGivenItem(p, &axe);
        TrackGivenItem(p, &other);
        sITEM_THROW_NOTICE answer = Notice(axe);
        if (c.noticed) {
            ASSERT_TRUE(Send(*thrower, answer));
            ASSERT_EQ(Drain(pc).size(), 1u);
        }
        c.between();
        const bool held = FindCarriedItem(p, axe.code, axe.serial, axe.checksum) >= 0;
        ASSERT_TRUE(Send(*thrower, Throw(c.thrown, answer)));
        EXPECT_TRUE(Ground().empty());
        EXPECT_EQ(FindCarriedItem(p, axe.code, axe.serial, axe.checksum) >= 0, held);
        EXPECT_GE(FindCarriedItem(p, other.code, other.serial, other.checksum), 0);
    }
    // One notice brings down one throw.
    std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
    TrackGivenItem(p, &axe);
    const sITEM_THROW_NOTICE answer = Notice(axe);
    ASSERT_TRUE(Send(*thrower, answer));
    Drain(pc);
    ASSERT_TRUE(Send(*thrower, Throw(axe, answer)));
    ASSERT_EQ(Ground().size(), 1u);
    TrackGivenItem(p, &axe); // a copy the client kept
    ASSERT_TRUE(Send(*thrower, Throw(axe, answer)));
    EXPECT_EQ(Ground().size(), 1u);
}

// A thrown stack of potions leaves the player's counts and lands with its count; a stack larger
// than his counts is refused.
TEST_F(ItemThrowTest, APotionStackLeavesTheCountsItLandsWith) {
    RecordSettings.potionSetting = 1;
    AddPotionCount(p, TONIC, 5);
    struct Case {
        const char* what;
        int count;
        bool lands;
        int left;
    };
    const Case cases[] = {
        {"three of five", 3, true, 2}, {"three of two", 3, false, 2}, {"the last two", 2, true, 0}};
    int32_t serial = 700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (GroundItemSlot* s : Ground())
            s->inUse = 0;
        const sITEMINFO stack = Item(TONIC, ++serial, c.count);
        const sITEM_THROW_NOTICE answer = Notice(stack);
        ASSERT_TRUE(Send(*thrower, answer));
        Drain(pc);
        ASSERT_TRUE(Send(*thrower, Throw(stack, answer)));
        const std::vector<GroundItemSlot*> ground = Ground();
        ASSERT_EQ(ground.size(), c.lands ? 1u : 0u);
        if (c.lands) EXPECT_EQ(ground[0]->holder.item.count, c.count);
        EXPECT_EQ(GetPotionCount(p, TONIC), c.left);
    }
}

// A ground with no room for a valuable item hands the thrown item back as a delivery: it is the
// player's again, never lost.
TEST_F(ItemThrowTest, AnItemThatCannotLandComesBack) {
    for (GroundItemSlot& s : area->groundItems) {
        s.inUse = 1;
        s.valuable = 1;
        s.x = 5000;
        s.expiryTime = dwServerTick + 100000;
    }
    const sITEMINFO axe = Item(AXE, 801);
    TrackGivenItem(p, &axe);
    const sITEM_THROW_NOTICE answer = Notice(axe);
    ASSERT_TRUE(Send(*thrower, answer));
    Drain(pc);
    ASSERT_TRUE(Send(*thrower, Throw(axe, answer)));
    bool delivered = false;
    for (const Message& m : Drain(pc))
        delivered = delivered || CodeOf(m) == MSG_ITEM_RECEIVED;
    EXPECT_TRUE(delivered);
    EXPECT_GE(FindCarriedItem(p, axe.code, axe.serial, axe.checksum), 0);
}

// A named item: one that names its holder comes back signed as the bag keeps it; one that names a
// member of his clan in the game moves him there and is used up; one that names anyone else, or
// that he does not hold, gets no answer and stays his.
TEST_F(ItemThrowTest, ANamedItemIsSignedOrMovesItsHolderToHisClan) {
    constexpr uint32_t CORE = 0x080E0100;
    p->nClanCode = q->nClanCode = kClan;
    q->x = 300 * 256;
    q->y = 12 * 256;
    q->z = 400 * 256;
    auto named = [](int32_t serial, const char* name) {
        sITEMINFO core = Item(CORE, serial);
        const size_t at = std::strlen(core.name) + 1;
        std::snprintf(core.name + at, sizeof core.name - at, "%s", name);
        core.checksum = GetItemChecksum(&core, serial); // as the server stamped it when it signed it
        return core;
    };
    struct Case {
        const char* what;
        sITEMINFO item;
        bool held;
        int32_t otherClan;
        uint32_t answer; // 0: none
        bool keeps;
    };
    const Case cases[] = {
        {"signed with his own name", named(901, "Hero7501"), true, kClan, MSG_ITEM_DROP, true},
        {"naming a clan member", named(902, "Hero7502"), true, kClan, MSG_ITEM_DROP_MAIN, false},
        {"naming a player of another clan", named(903, "Hero7502"), true, kClan + 1, 0, true},
        {"naming nobody in the game", named(904, "Nobody"), true, kClan, 0, true},
        {"not held", named(905, "Hero7502"), false, kClan, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        q->nClanCode = c.otherClan;
        if (c.held) TrackGivenItem(p, &c.item);
        ASSERT_TRUE(Send(*thrower, MakeItemMessage(MSG_ITEM_DROP_MAIN, c.item, p->x, p->y, p->z)));
        const std::vector<Message> got = Drain(pc);
        ASSERT_EQ(got.size(), c.answer ? 1u : 0u);
        const bool carried = FindCarriedItem(p, c.item.code, c.item.serial, c.item.checksum) >= 0;
        if (c.answer == MSG_ITEM_DROP) {
            sITEM_MESSAGE m;
            ASSERT_TRUE(ReadMessage(got[0].data(), static_cast<int>(got[0].size()), &m));
            EXPECT_EQ(m.head.code, MSG_ITEM_DROP);
            EXPECT_TRUE(VerifyItemChecksum(&m.info));
            EXPECT_EQ(std::memcmp(m.info.name, c.item.name, sizeof m.info.name), 0);
            EXPECT_GE(FindCarriedItem(p, m.info.code, m.info.serial, m.info.checksum), 0);
            continue;
        }
        EXPECT_EQ(carried, c.keeps);
        if (c.answer == MSG_ITEM_DROP_MAIN)
            EXPECT_EQ(got[0], BytesOf(MakeTeleportItemAnswer(c.item, q->nField, q->x, q->y, q->z)));
    }
}

// The block the server answers a handed-in item with is the one it keeps for the player, never
// the one the client sent: a block changed in the client's hands is not stamped as his, and the
// clan scroll that names nobody comes back signed with his own name.
TEST_F(ItemThrowTest, AHandedInItemComesBackAsTheServerKeptIt) {
    constexpr uint32_t CLAN_SCROLL = 0x06010500;
    struct Case {
        const char* what;
        uint32_t code;
        const char* second; // the name the kept block holds after the item's own
        int16_t sentAttack; // what the client wrote over the kept block's 10
        const char* answeredSecond;
    };
    const Case cases[] = {
        {"his own scroll, its attack raised", CLAN_SCROLL, "Hero7501", 900, "Hero7501"},
        {"an unsigned scroll", CLAN_SCROLL, "", 10, "Hero7501"},
        {"an unsigned scroll, its attack raised", CLAN_SCROLL, "", 900, "Hero7501"},
        {"another unnamed item, its attack raised", 0x080E0100, "", 900, ""},
    };
    int32_t serial = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sITEMINFO kept = Item(c.code, ++serial);
        kept.attackMax = 10;
        const size_t at = std::strlen(kept.name) + 1;
        std::snprintf(kept.name + at, sizeof kept.name - at, "%s", c.second);
        kept.checksum = GetItemChecksum(&kept, kept.serial);
        TrackGivenItem(p, &kept);
        sITEMINFO sent = kept;
        sent.attackMax = c.sentAttack;
        ASSERT_TRUE(Send(*thrower, MakeItemMessage(MSG_ITEM_DROP, sent, 0, 0, 0)));
        const std::vector<Message> got = Drain(pc);
        ASSERT_EQ(got.size(), 1u);
        sITEM_MESSAGE m;
        ASSERT_TRUE(ReadMessage(got[0].data(), static_cast<int>(got[0].size()), &m));
        EXPECT_EQ(m.info.attackMax, 10);
        EXPECT_TRUE(VerifyItemChecksum(&m.info));
        EXPECT_STREQ(m.info.name + std::strlen(m.info.name) + 1, c.answeredSecond);
        EXPECT_GE(FindCarriedItem(p, m.info.code, m.info.serial, m.info.checksum), 0);
        EXPECT_EQ(Copies(m.info) + (m.info.serial != kept.serial ? Copies(kept) : 0), 1)
            << "the item is followed once";
    }
}
} // namespace item_throws_test

namespace item_throws_test {

// A force orb or premium item the player uses up is thrown as the client throws it; its time runs
// on the server's copy, and the record the next save writes carries it, the client's timers being
// restored from that record. One he does not hold starts nothing.
TEST_F(ItemThrowTest, AUsedOrbOrPremiumItemKeepsItsTimeInTheRecord) {
    struct Case {
        const char* what;
        uint32_t code;
        int count; // the family's used mark
        bool held;
        int offset;      // of the end the record keeps, 0 for the orb's
        int32_t seconds; // the time it runs
        int32_t grade;   // the record's timed-item grade
        int32_t page;    // the record's warehouse page
    };
    constexpr int DAY = 86400, WEEK = 604800, HOURS3 = 10800;
    const Case cases[] = {
        {"a force orb", ORB, 100, true, 0, 500, 0, 0},
        {"a force orb he does not hold", ORB, 100, false, 0, 0, 0, 0},
        {"the third eyes for a day", 0x080B0C00, 300, true, 188, DAY, 0, 0},
        {"the strong might for a week", 0x080B2E00, 300, true, 212, WEEK, 0, 0},
        {"the set of experience and mana at 20", 0x080C2D00, 300, true, 216, HOURS3, 6, 0},
        {"the second wing", 0x080C3A00, 300, true, 404, HOURS3, 0, 0},
        {"the third warehouse page", 0x080C4200, 300, true, 436, WEEK, 0, 3},
        {"a premium item he does not hold", 0x080B0C00, 300, false, 188, 0, 0, 0},
    };
    testing_support::ScopedValue<int32_t> clock{dwServerClock, 1700000000};
    int32_t serial = 1100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->StoreState = {};
        const sITEMINFO item = Item(c.code, ++serial, c.count);
        if (c.held) TrackGivenItem(p, &item);
        const sITEM_THROW_NOTICE notice = Notice(item);
        ASSERT_TRUE(Send(*thrower, notice));
        const std::vector<Message> answers = Drain(pc);
        ASSERT_EQ(answers.size(), 1u);
        sITEM_THROW_NOTICE answer;
        ASSERT_TRUE(ReadMessage(answers[0].data(), static_cast<int>(answers[0].size()), &answer));
        if (answer.code == item.code) ASSERT_TRUE(Send(*thrower, Throw(item, answer)));
        EXPECT_TRUE(Ground().empty());
        EXPECT_EQ(Copies(item), 0);
        sRECORD_GAME game{};
        ASSERT_EQ(rsPutTimedState(p, &game), 1);
        if (c.offset == 0) {
            EXPECT_EQ(game.forceOrbCode, c.seconds ? (c.code & 0xFFFF) : 0u);
            EXPECT_EQ(game.forceOrbSeconds, c.seconds);
            // The next entry's load gives the orb its time back.
            p->StoreState = {};
            ASSERT_EQ(rsGetTimedState(p, &game), 1);
            EXPECT_EQ(p->StoreState.orbCode, c.seconds ? static_cast<int32_t>(c.code) : 0);
            continue;
        }
        int32_t end = 0;
        std::memcpy(&end, reinterpret_cast<const BYTE*>(&game) + c.offset, 4);
        EXPECT_EQ(end, c.seconds ? dwServerClock + c.seconds : 0);
        EXPECT_EQ(game.timedItemGrade, c.grade);
        EXPECT_EQ(game.extraWarehousePage, c.page);
    }
}

// The festival gift and the premium tickets a right click uses up: the client writes its use mark
// into the count word and throws the item. The server takes it from the player's copy and lands
// nothing, where a landed one would be picked up again; the same item thrown with its own count
// is a plain throw and lands.
TEST_F(ItemThrowTest, AnItemARightClickUsedUpLeavesNothingOnTheGround) {
    struct Case {
        const char* what;
        uint32_t code;
        int count; // the count word the throw carries
        bool lands;
    };
    const Case cases[] = {
        {"the festival gift used", 0x08013800, USE_MARKER_PLAIN, false},
        {"the first premium ticket used", 0x080F0600, USE_MARKER_PREMIUM, false},
        {"the second premium ticket used", 0x080F0700, USE_MARKER_PREMIUM, false},
        {"the festival gift thrown", 0x08013800, 1, true},
        {"a premium ticket thrown", 0x080F0600, 1, true},
    };
    int32_t serial = 1300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sITEMINFO held = Item(c.code, ++serial, 1);
        TrackGivenItem(p, &held);
        // The use writes its mark over the count; the checksum stays the one the server signed.
        sITEMINFO item = held;
        item.count = c.count;
        const sITEM_THROW_NOTICE notice = Notice(item);
        ASSERT_TRUE(Send(*thrower, notice));
        const std::vector<Message> answers = Drain(pc);
        ASSERT_EQ(answers.size(), 1u);
        sITEM_THROW_NOTICE answer;
        ASSERT_TRUE(ReadMessage(answers[0].data(), static_cast<int>(answers[0].size()), &answer));
        ASSERT_EQ(answer.code, item.code);
        ASSERT_TRUE(Send(*thrower, Throw(item, answer)));
        EXPECT_EQ(FindCarriedItem(p, item.code, item.serial, item.checksum), -1);
        ASSERT_EQ(Ground().size(), c.lands ? 1u : 0u);
        EXPECT_EQ(Copies(item), c.lands ? 1 : 0);
        for (GroundItemSlot* s : Ground())
            s->inUse = 0;
        Drain(pc);
        Drain(qc);
    }
}

// A booster the player uses runs on the server's clock: its time is the record's minutes at the
// place the client restores it from, a second of its kind (or one that a running booster blocks, as
// the client's own rules read it) is refused at its notice and stays his, and what is left survives
// a save and the load of the next entry.
TEST_F(ItemThrowTest, AUsedBoosterRunsOnTheServersClockAndOneOfItsKindIsRefused) {
    constexpr uint32_t LIFE_1H = 0x080A1500, LIFE_3H = 0x080A1600, MANA_1H = 0x080A1800,
                       STAMINA_1H = 0x080A2B00, BOTH_3H = 0x080A2E00, GUARD = 0x080A3400;
    struct Case {
        const char* what;
        uint32_t running; // a booster used first, 0 none
        uint32_t code;    // the one used then
        int count;        // its count word as the client's use throws it
        bool used;        // taken and started (else refused, still his)
        int place;        // of the record's boosters that keeps its time
        int minutes;
    };
    const Case cases[] = {
        {"a life booster", 0, LIFE_1H, 200, true, 0, 60},
        {"a life booster with the orbs' mark", 0, LIFE_3H, 100, true, 0, 180},
        {"a mana booster", 0, MANA_1H, 200, true, 1, 60},
        {"the mana-and-stamina booster", 0, BOTH_3H, 200, true, 2, 180},
        {"the guard", 0, GUARD, 200, true, 4, 180},
        {"a second life booster", LIFE_1H, LIFE_3H, 200, false, 0, 60},
        {"a stamina booster beside a mana booster", MANA_1H, STAMINA_1H, 200, true, 2, 60},
        {"a mana booster beside the stamina booster alone", STAMINA_1H, MANA_1H, 200, false, 1, 0},
        {"a life booster beside the mana-and-stamina one", BOTH_3H, LIFE_1H, 200, false, 0, 0},
        {"a second guard", GUARD, GUARD, 200, false, 4, 180},
    };
    testing_support::ScopedValue<DWORD> tick{dwServerTick, 900000};
    int32_t serial = 1300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->StoreState = {};
        auto use = [&](uint32_t code, int count) {
            const sITEMINFO item = Item(code, ++serial, count);
            TrackGivenItem(p, &item);
            EXPECT_TRUE(Send(*thrower, Notice(item)));
            const std::vector<Message> answers = Drain(pc);
            EXPECT_EQ(answers.size(), 1u);
            sITEM_THROW_NOTICE answer{};
            if (answers.empty() ||
                !ReadMessage(answers[0].data(), static_cast<int>(answers[0].size()), &answer))
                return item;
            if (answer.code == item.code) EXPECT_TRUE(Send(*thrower, Throw(item, answer)));
            return item;
        };
        if (c.running) use(c.running, 200);
        const sITEMINFO item = use(c.code, c.count);
        EXPECT_TRUE(Ground().empty());
        EXPECT_EQ(Copies(item), c.used ? 0 : 1);
        sRECORD_GAME game{};
        ASSERT_EQ(rsPutTimedState(p, &game), 1);
        auto minutesAt = [](const sRECORD_GAME& g, int place) {
            if (place == GUARD_BOOSTER_PLACE) return g.guardBoosterMinutes;
            return static_cast<int32_t>(g.booster[place].minutes);
        };
        EXPECT_EQ(minutesAt(game, c.place), c.minutes);
        if (c.used && c.place != GUARD_BOOSTER_PLACE) EXPECT_EQ(game.booster[c.place].code, c.code & 0xFFFF);
        // Ten minutes on the next entry loads the record: the server's copy runs on with what was
        // left, and the ten minutes more the next save leaves out.
        dwServerTick += 600000;
        p->StoreState = {};
        ASSERT_EQ(rsGetTimedState(p, &game), 1);
        dwServerTick += 600000;
        sRECORD_GAME again{};
        ASSERT_EQ(rsPutTimedState(p, &again), 1);
        EXPECT_EQ(minutesAt(again, c.place), c.minutes ? c.minutes - 10 : 0);
    }
}

} // namespace item_throws_test
