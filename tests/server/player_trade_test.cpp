// Trades between two players through the intake, each step as the clients send it: the request
// and its answers, the offer lists, the readies and the keys. Whatever happens between, every item
// and coin the two held is held once afterwards, by one of them.
#include "server/rules/player_trade.h"

#include "messages/trade_requests.h"
#include "engine/stage.h"
#include "net/protocol.h"
#include "protocol/progress_messages.h"
#include "protocol/trade_messages.h"
#include "protocol/world_messages.h"
#include "server/players/player_reports.h"
#include "server/players/server_messages.h"
#include "server/rules/given_items.h"
#include "server/rules/item_lists.h"
#include "server/together_fixture.h"
#include "server/world/server_world.h"
#include "support/guards.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace server_test {
namespace {

using testing_support::ScopedValue;

// Drives the server's trade intake with two connected test players, whose index 0 or 1 picks the
// sender and `1 - i` the partner. A case starts from Reset, opens a trade with Open, then sends
// lists, readies and keys through List, Ready and Keys in the order its script asks for. Held is
// taken before and after, so that items and gold can be compared whatever the result was. The
// client's list builder reads the global PlayerUnit, so one unit stands for whichever player is
// sending. Messages left from setup must be drained first, because the tests count cancels and
// forwarded messages exactly.
constexpr uint32_t AXE = 0x01010100, SHIELD = 0x02010100, RING = 0x03020100;

// The top byte 0x04 marks a potion here: Keys and the block check both test `code >> 24`, which
// gives 4 for this code and 1 for the axe.
constexpr uint32_t POTION = 0x04010100;

// One line of an offer. Equipment is told apart by code, serial and sum together; a potion line is
// offered with serial 0 and its count says how many.
struct Item {
    uint32_t code;
    int32_t serial, sum;
    int32_t count = 1;
};
// An item's place in the vector is its slot in each message built from the offer, so an offer must
// not list more items than those message arrays have places.
struct Offer {
    std::vector<Item> items; // slots 0, 1, ...
    int32_t gold = 0;
};

// What two players hold on the server's copies: their tracked items and their gold together.
struct Holdings {
    // The owner comes first, so comparing two sorted lists also notices an item that only changed
    // hands.
    std::vector<std::tuple<int, uint32_t, int32_t, int32_t>> items; // owner, code, serial, sum
    // Sixty-four bits wide, which leaves room when both players' gold is added up.
    int64_t gold[2] = {};
};

class PlayerTradeTest : public TogetherTest {
  protected:
    // The setup helpers return early on a fatal failure, but only from themselves; the wrapping
    // macro is what stops the test here before players that never entered are used.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(Enter(2));
        // The client's own list builder names its sender by the player's unit.
        own_->serverId = 11;
    }

    // Reads the tracking slots and nothing else, so a potion stack that lies only in the record
    // does not show up. The list is sorted, which makes the slot an item landed in irrelevant to a
    // comparison.
    Holdings Held() {
        Holdings h;
        for (int i = 0; i < 2; ++i) {
            for (int s = 0; s < PLAYER_TRACKED_ITEMS; ++s) {
                const rsITEM_KEY& k = P(i)->ItemTrack[s];
                // A zero code marks an empty slot; key1 carries the serial and key2 the sum.
                if (k.code) h.items.emplace_back(i, static_cast<uint32_t>(k.code), k.key1, k.key2);
            }
            h.gold[i] = P(i)->nMoney;
        }
        std::sort(h.items.begin(), h.items.end());
        return h;
    }
    // Drops the owner and sorts again, since the first sort went by owner. With the axe and ring
    // swapped, both the old and the new holdings come out as axe, shield, ring. A duplicated item
    // stays in twice and makes the lists differ.
    static std::vector<std::tuple<uint32_t, int32_t, int32_t>> Unowned(const Holdings& h) {
        std::vector<std::tuple<uint32_t, int32_t, int32_t>> out;
        for (const auto& [owner, code, serial, sum] : h.items)
            out.emplace_back(code, serial, sum);
        std::sort(out.begin(), out.end());
        return out;
    }

    // Player 0 is serial 11 and player 1 is serial 12; callers write Serial(1 - i) for the
    // partner.
    static int32_t Serial(int i) { return 11 + i; }

    // Hero11 holds the axe and the shield and 1000 gold, Hero12 the ring and 2000 gold; both stand
    // side by side, carrying nothing heavy.
    void Reset() {
        // Undoes what an earlier case did to both players: filled slots, weight limits, a foreign
        // server name, another field or a far position.
        for (int i = 0; i < 2; ++i) {
            rsPLAYINFO* p = P(i);
            std::memset(p->ItemTrack, 0, sizeof p->ItemTrack);
            p->CharInfo.weight = p->CharInfo.weightLimit = 0;
            p->szServerID[0] = '\0';
            p->nField = 0;
            p->x = i * 50 * 256;
            p->z = 0;
        }
        TrackItem(P(0), AXE, 101, 7001);
        TrackItem(P(0), SHIELD, 102, 7002);
        TrackItem(P(1), RING, 201, 8001);
        // The blocks the server gave them (their saves hold none yet).
        for (int i = 0; i < 2; ++i)
            ForgetGivenBlocks(P(i));
        // The blocks are made from the slots just tracked, so the TrackItem calls must come first.
        // The loop binds to a member of the returned Holdings, which keeps that temporary alive
        // until the loop ends.
        for (const auto& [owner, code, serial, sum] : Held().items) {
            sITEMINFO block = {};
            block.code = code;
            block.serial = serial;
            block.checksum = sum;
            // The serial in the name, such as "Given 101", lets a test recognise this very block
            // after it has gone to the other player.
            std::snprintf(block.name, sizeof block.name, "Given %d", serial);
            KeepGivenBlock(P(owner), &block);
        }
        P(0)->nMoney = 1000;
        P(1)->nMoney = 2000;
        // Their records as their last saves left them: a settled trade writes both.
        GiveRecord(P(0), 1000);
        // The gold in the record matches nMoney set above; a case that needs potions appends them
        // to this record afterwards.
        GiveRecord(P(1), 2000);
        DrainAll();
    }

    // Sends one step from player i, naming the partner first and the sender second.
    bool Request(int i, int step) {
        const sTRADE_REQUEST_MESSAGE m = MakeTradeRequest(step, Serial(1 - i), Serial(i));
        return SendFrom(i, MessageOf(m));
    }
    // The turns matter: player 0 asks, player 1 accepts, and only then does player 0 start. The
    // final drain keeps these request messages out of what a test counts later.
    void Open() {
        ASSERT_TRUE(Request(0, TRADE_STEP_ASK));
        ASSERT_TRUE(Request(1, TRADE_STEP_ACCEPT));
        ASSERT_TRUE(Request(0, TRADE_STEP_START));
        ASSERT_EQ(TradePartnerOf(P(0)), Serial(1));
        DrainAll();
    }
    // Starts from an all-zero offer, so slots beyond the listed items stay unused.
    static sTRADE_OFFER OfferOf(const Offer& o, bool checked) {
        sTRADE_OFFER offer = {};
        for (size_t s = 0; s < o.items.size(); ++s) {
            sITEM& item = offer.items[s];
            item.inUse = 1;
            item.info.code = o.items[s].code;
            item.info.serial = o.items[s].serial;
            item.info.checksum = o.items[s].sum;
            item.info.count = o.items[s].count;
        }
        offer.gold = o.gold;
        offer.checked = checked ? 1 : 0;
        return offer;
    }
    // The list as the client's trade window sends it.
    bool List(int i, const Offer& o, bool checked) {
        // Set on every call because both players share the one unit; without it player 1's list
        // would carry the serial of whoever sent last.
        own_->serverId = static_cast<uint32_t>(Serial(i));
        static sTRADE_OFFER offer;
        // Assigned rather than used as the initialiser: a static is initialised only once, and
        // later calls would send the first offer again.
        offer = OfferOf(o, checked);
        Message m(TRADE_ITEMS_MAX_SIZE);
        // The builder writes into the full-size buffer and returns the length used; the resize
        // then cuts the message to that length.
        m.resize(static_cast<size_t>(BuildTradeItemList(&offer, Serial(1 - i), m.data())));
        return SendFrom(i, m);
    }
    // The lists are seen from the sender's side, so player 1's call passes the two offers swapped.
    // Only codes and sums travel here; the serials come with the keys.
    bool Ready(int i, const Offer& own, const Offer& other) {
        sTRADE_FINISH f = MakeMessage<sTRADE_FINISH>(MSG_TRADE_FINISH);
        f.ownId = Serial(i);
        f.partnerId = Serial(1 - i);
        for (size_t s = 0; s < own.items.size(); ++s)
            f.ownCodes[s] = static_cast<int32_t>(own.items[s].code), f.ownSums[s] = own.items[s].sum;
        for (size_t s = 0; s < other.items.size(); ++s)
            f.otherCodes[s] = static_cast<int32_t>(other.items[s].code), f.otherSums[s] = other.items[s].sum;
        return SendFrom(i, MessageOf(f));
    }
    // Names the sender's own offer alone, this time with serials and gold.
    bool Keys(int i, const Offer& own) {
        sTRADE_KEYS k = MakeMessage<sTRADE_KEYS>(MSG_TRADE_OFFER_CHECK);
        k.ownId = Serial(i);
        k.partnerId = Serial(1 - i);
        for (size_t s = 0; s < own.items.size(); ++s) {
            k.codes[s] = static_cast<int32_t>(own.items[s].code);
            k.serials[s] = own.items[s].serial;
            // A potion's sum is combined with its count, so 20 potions with sum 0x3333 send
            // MakeTradePotionCheck(0x3333, 20). Other items send their sum unchanged.
            k.sums[s] = (own.items[s].code >> 24) == 0x04
                            ? MakeTradePotionCheck(own.items[s].sum, own.items[s].count)
                            : own.items[s].sum;
        }
        k.gold = own.gold;
        return SendFrom(i, MessageOf(k));
    }
    static int Cancels(const std::vector<Message>& got) {
        int n = 0;
        // Asks, accepts and starts share this message code, so the step word decides; each match
        // adds one.
        for (const Message& m : WithCode(got, MSG_TRADE_REQUEST))
            n += WordOf(m, offsetof(sTRADE_REQUEST_MESSAGE, step)) == TRADE_STEP_CANCEL;
        return n;
    }

    ScopedValue<int32_t> tracking_{ServerSettings.itemTracking, 1};
    std::unique_ptr<smUNIT> own_ = std::make_unique<smUNIT>();
    // Must stay declared after own_: it needs the unit already made, and as members are destroyed
    // in reverse order PlayerUnit is put back before the unit is freed.
    ScopedValue<smUNIT*> player_{PlayerUnit, own_.get()};
};

// A stack of potions of the code in the player's record, as his last save left it.
void GiveStack(rsPLAYINFO* p, uint32_t code, int32_t sum, int count) {
    // Appends to the record as it stands, so it has to run after Reset has written that record.
    auto* r = reinterpret_cast<sCHAR_RECORD*>(p->lpRecordDataBuff);
    sRECORD_ITEM item = {};
    item.info.code = code;
    // The offer names serial 0 for the same stack, and the potion case still expects the trade to
    // be done.
    item.info.serial = 1;
    item.info.checksum = sum;
    item.info.count = count;
    // The packed entry goes right behind the bytes already there, and packedBytes then grows by
    // its length. The record's size below is worked out from the new total, so it comes last.
    r->packedBytes += EncodeRLE(&item, r->items + r->packedBytes, static_cast<int>(sizeof item));
    ++r->itemCount;
    ++r->page1Count;
    r->size = CHAR_RECORD_ITEMS_OFFSET + r->packedBytes;
}

// Hero11 holds the axe and the shield and 1000 gold, Hero12 the ring and 2000 gold.
const Offer AXE_ONLY{{{AXE, 101, 7001}}, 0};
// Traded against the axe alone, this leaves both players with 1500 gold: 1000 + 500 and 2000 -
// 500.
const Offer RING_AND_GOLD{{{RING, 201, 8001}}, 500};

TEST_F(PlayerTradeTest, ATradeMovesBothOffersOnceOrNothingAtAll) {
    // NO_ANSWER is for offers that may be refused at a ready: the partner's ready is then sent
    // only if the trade is still open.
    enum Script { BOTH_KEYS, KEYS_REVERSED, CHANGE_AFTER_READY, CHANGE_AFTER_CHECK, NO_ANSWER };
    struct Case {
        const char* what;
        Offer a, b;
        Script script;
        // Runs after Reset and before the holdings are noted, so what it adds counts as held from
        // the start.
        std::function<void(rsPLAYINFO*, rsPLAYINFO*)> setup;
        eTRADE_RESULT result;
    } cases[] = {
        {"both confirm", AXE_ONLY, RING_AND_GOLD, BOTH_KEYS, nullptr, TRADE_DONE},
        {"the keys in the other order", AXE_ONLY, RING_AND_GOLD, KEYS_REVERSED, nullptr, TRADE_DONE},
        {"gold for an item", Offer{{}, 700}, Offer{{{RING, 201, 8001}}, 0}, BOTH_KEYS, nullptr, TRADE_DONE},
        {"a changed offer after the partner's check is sent again", AXE_ONLY, RING_AND_GOLD,
         CHANGE_AFTER_CHECK, nullptr, TRADE_DONE},
        {"a changed offer after the readies", AXE_ONLY, RING_AND_GOLD, CHANGE_AFTER_READY, nullptr,
         TRADE_MISMATCH},
        {"the receiver has no room", AXE_ONLY, RING_AND_GOLD, NO_ANSWER,
         [](rsPLAYINFO*, rsPLAYINFO* b) {
             // Fills every empty slot with a shield of its own serial. Hero12 offers his ring, yet
             // no room is expected: the slot the ring would leave does not count as free.
             for (int s = 0; s < PLAYER_TRACKED_ITEMS; ++s)
                 if (!b->ItemTrack[s].code) b->ItemTrack[s] = {static_cast<int32_t>(SHIELD), 900 + s, s};
         },
         TRADE_NO_ROOM},
        {"the receiver cannot carry the weight", Offer{{{POTION, 0, 0x3333, 30}}, 0}, RING_AND_GOLD,
         NO_ANSWER,
         [](rsPLAYINFO*, rsPLAYINFO* b) {
             // At one weight a potion, 80 + 30 = 110 passes the limit of 100, while 80 + 20 = 100
             // in the next case just fits.
             b->CharInfo.weightLimit = 100;
             b->CharInfo.weight = 80;
         },
         TRADE_NO_ROOM},
        {"potions within the weight", Offer{{{POTION, 0, 0x3333, 20}}, 0}, RING_AND_GOLD, BOTH_KEYS,
         [](rsPLAYINFO* a, rsPLAYINFO* b) {
             GiveStack(a, POTION, 0x3333, 20);
             b->CharInfo.weightLimit = 100;
             b->CharInfo.weight = 80;
         },
         TRADE_DONE},
        {"one item offered twice", Offer{{{AXE, 101, 7001}, {AXE, 101, 7001}}, 0}, RING_AND_GOLD, NO_ANSWER,
         nullptr, TRADE_OFFERED_TWICE},
        {"gold beyond what is held", Offer{{}, 5000}, RING_AND_GOLD, NO_ANSWER, nullptr, TRADE_NOT_HELD},
        {"keys for an item not held", Offer{{{AXE, 555, 7001}}, 0}, RING_AND_GOLD, BOTH_KEYS, nullptr,
         TRADE_NOT_HELD},
        {"a side whose record another server keeps", AXE_ONLY, RING_AND_GOLD, BOTH_KEYS,
         [](rsPLAYINFO*, rsPLAYINFO* b) { std::snprintf(b->szServerID, sizeof b->szServerID, "Far"); },
         TRADE_NOT_WRITTEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        rsPLAYINFO* a = P(0);
        rsPLAYINFO* b = P(1);
        if (c.setup) c.setup(a, b);
        const Holdings before = Held();
        ASSERT_NO_FATAL_FAILURE(Open());
        Offer first = c.a;
        // The first lists carry axe and shield; the readies and keys later name only the axe,
        // which matches the lists sent again below.
        if (c.script == CHANGE_AFTER_CHECK) first.items.push_back({SHIELD, 102, 7002});
        ASSERT_TRUE(List(0, first, false));
        ASSERT_TRUE(List(1, c.b, false));
        ASSERT_TRUE(List(0, first, true));
        ASSERT_TRUE(List(1, c.b, true));
        if (c.script == CHANGE_AFTER_CHECK) {
            // Hero11 takes the shield back; Hero12's client unchecks and checks again.
            ASSERT_TRUE(List(0, c.a, false));
            ASSERT_TRUE(List(1, c.b, false));
            ASSERT_TRUE(List(0, c.a, true));
            ASSERT_TRUE(List(1, c.b, true));
        }
        ASSERT_TRUE(Ready(0, c.a, c.b));
        // When the first ready already ended the trade, a second one would be a step for a trade
        // no longer there.
        if (c.script != NO_ANSWER || TradePartnerOf(a)) ASSERT_TRUE(Ready(1, c.b, c.a));
        // An empty list after both readies, while the keys below still name the axe: this must end
        // as a mismatch.
        if (c.script == CHANGE_AFTER_READY) ASSERT_TRUE(List(0, Offer{{}, 0}, true));
        if (c.script == KEYS_REVERSED) {
            ASSERT_TRUE(Keys(1, c.b));
            ASSERT_TRUE(Keys(0, c.a));
        } else {
            // Keys are sent even when the trade has already been refused, so the checks below also
            // show that late keys move nothing and bring no second cancel.
            ASSERT_TRUE(Keys(0, c.a));
            ASSERT_TRUE(Keys(1, c.b));
        }
        EXPECT_EQ(TradePartnerOf(a), 0) << "the trade ended";
        EXPECT_EQ(LastTradeResult(), c.result);
        const Holdings after = Held();
        const std::vector<Message> gotA = Got(0), gotB = Got(1);
        EXPECT_EQ(Unowned(after), Unowned(before)) << "every item held once";
        EXPECT_EQ(after.gold[0] + after.gold[1], before.gold[0] + before.gold[1]) << "no gold made or lost";
        if (c.result == TRADE_DONE) {
            // For "gold for an item" this is 1000 - 700 + 0 = 300.
            EXPECT_EQ(after.gold[0], before.gold[0] - c.a.gold + c.b.gold);
            for (const Item& it : c.a.items) {
                EXPECT_NE(FindCarriedItem(b, it.code, it.serial, it.sum), -1) << it.serial;
                // A refusal can hand it back to its new holder: his block of it is the giver's.
                sITEMINFO block = {};
                // Potions are left out because Reset keeps blocks for tracked items only.
                if ((it.code >> 24) != 0x04)
                    EXPECT_TRUE(FindGivenBlock(b, it.code, it.serial, it.sum, &block) &&
                                std::string(block.name) == "Given " + std::to_string(it.serial))
                        << it.serial;
            }
            for (const Item& it : c.b.items)
                EXPECT_NE(FindCarriedItem(a, it.code, it.serial, it.sum), -1) << it.serial;
            for (const Item& it : c.a.items) {
                const int slot = FindCarriedItem(a, it.code, it.serial, it.sum);
                // A tracked item must be gone, which is -1; an item the slots do not follow may
                // answer TRACK_UNTRACKED instead.
                EXPECT_TRUE(slot == -1 || slot == TRACK_UNTRACKED) << "given away: " << it.serial;
            }
            // Each client takes its partner's offer when its partner's keys come.
            ASSERT_EQ(WithCode(gotA, MSG_TRADE_OFFER_CHECK).size(), 1u);
            ASSERT_EQ(WithCode(gotB, MSG_TRADE_OFFER_CHECK).size(), 1u);
            // Player 0 reads player 1's gold, 500 in most swaps here; the size check above makes
            // index 0 valid.
            EXPECT_EQ(WordOf(WithCode(gotA, MSG_TRADE_OFFER_CHECK)[0], TRADE_CHECK_GOLD), c.b.gold);
            EXPECT_EQ(Cancels(gotA) + Cancels(gotB), 0);
        } else {
            // Stricter than the ownerless comparison: nothing may even have changed hands. With
            // the gold total checked above, player 0's unchanged gold also settles player 1's.
            EXPECT_EQ(after.items, before.items);
            EXPECT_EQ(after.gold[0], before.gold[0]);
            EXPECT_TRUE(WithCode(gotA, MSG_TRADE_OFFER_CHECK).empty());
            EXPECT_TRUE(WithCode(gotB, MSG_TRADE_OFFER_CHECK).empty());
            EXPECT_EQ(Cancels(gotA), 1);
            EXPECT_EQ(Cancels(gotB), 1);
        }
    }
}

TEST_F(PlayerTradeTest, StepsReachOnlyTheirPartnerAndOnlyInTurn) {
    struct Case {
        const char* what;
        std::function<void()> act;
        // False throughout this table, because an ask alone must not pair the two.
        bool partnered;
        int requestsTo1;
    } cases[] = {
        {"an ask reaches the one asked", [this] { Request(0, TRADE_STEP_ASK); }, false, 1},
        {"an accept of no ask goes nowhere", [this] { Request(0, TRADE_STEP_ACCEPT); }, false, 0},
        {"a start without an accept opens nothing", [this] { Request(0, TRADE_STEP_START); }, false, 0},
        {"a far partner is not asked",
         [this] {
             // Moved after Reset, which puts the player back beside the other for the next case.
             P(1)->x = 5000 * 256;
             Request(0, TRADE_STEP_ASK);
         },
         false, 0},
        {"a partner in another field is not asked",
         [this] {
             P(1)->nField = 3;
             Request(0, TRADE_STEP_ASK);
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.act();
        EXPECT_EQ(TradePartnerOf(P(0)) != 0, c.partnered);
        EXPECT_EQ(static_cast<int>(WithCode(Got(1), MSG_TRADE_REQUEST).size()), c.requestsTo1);
    }
    // A list for a trade not open goes nowhere.
    Reset();
    // Sending must succeed even with no trade open; what is refused is passing the list on.
    ASSERT_TRUE(List(0, AXE_ONLY, false));
    EXPECT_TRUE(WithCode(Got(1), MSG_TRADE_ITEMS).empty());
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(List(0, AXE_ONLY, false));
    const std::vector<Message> lists = WithCode(Got(1), MSG_TRADE_ITEMS);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(WordOf(lists[0], offsetof(sTRADE_ITEMS_HEAD, ownId)), Serial(0));
    // A cancel ends it for both.
    ASSERT_TRUE(Request(1, TRADE_STEP_CANCEL));
    EXPECT_EQ(TradePartnerOf(P(0)), 0);
    EXPECT_EQ(Cancels(Got(0)), 1);
}

// A side that leaves, dies or moves away mid-trade ends it for both; nothing moves.
TEST_F(PlayerTradeTest, APartnerGoneEndsTheTradeForTheOther) {
    struct Case {
        const char* what;
        // "left" has to stay the last case, since it disconnects player 1 and the next Reset would
        // need him.
        std::function<void()> part;
    } cases[] = {
        {"moved away", [this] { P(1)->x = 4000 * 256; }},
        {"warped", [this] { P(1)->nField = 2; }},
        {"left", [this] { Disconnect(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        const Holdings before = Held();
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_TRUE(List(0, AXE_ONLY, true));
        ASSERT_TRUE(List(1, RING_AND_GOLD, true));
        ASSERT_TRUE(Ready(0, AXE_ONLY, RING_AND_GOLD));
        // Clears the forwarded lists and readies, so the one cancel counted below comes from the
        // parting.
        DrainAll();
        c.part();
        // A changed position sends nothing by itself, so player 0's keys are the step at which the
        // server notices. A disconnect must end the trade without such a step.
        if (P(1)->lpsmSock) ASSERT_TRUE(Keys(0, AXE_ONLY));
        EXPECT_EQ(TradePartnerOf(P(0)), 0);
        EXPECT_EQ(LastTradeResult(), TRADE_CANCELLED);
        EXPECT_EQ(Cancels(Got(0)), 1);
        EXPECT_NE(FindCarriedItem(P(0), AXE, 101, 7001), -1);
        if (!P(1)->lpsmSock) break; // the last case: the player is gone
        EXPECT_EQ(Held().items, before.items);
        EXPECT_EQ(Held().gold[0], before.gold[0]);
    }
}

// A death or a step into another field ends the trade there and then: both clients hear the
// cancel before either sends another step, and nothing moves. A warp by the server only sends the
// player away and moves him: the trade ends at its next step, as the two no longer stand together.
TEST_F(PlayerTradeTest, ADeathOrAWarpEndsTheTradeForBoth) {
    // Fields 0 and 2 have ground to stand on, so that a position there is taken.
    smSTAGE ground{};
    // Wide enough for every position used below, the farthest being 300 * 256.
    ground.minX = ground.minZ = -1000 * 256;
    ground.maxX = ground.maxZ = 1000 * 256;
    // The trailing parentheses zero the table, so areas other than 0 and 2 have no stage.
    std::unique_ptr<ServerArea[]> areas(new ServerArea[SERVER_AREA_COUNT]());
    areas[0].stage = areas[2].stage = &ground;
    // Puts the test's table in place and restores the old one on leaving. Its variable is declared
    // after the ground and the areas, so it is destroyed before them and AreaTable never points at
    // freed memory.
    struct Areas {
        ServerArea* was;
        // The old table is saved in the initialiser, before the body replaces it.
        explicit Areas(ServerArea* table) : was(AreaTable) { Swap(table); }
        ~Areas() { Swap(was); }
        static void Swap(ServerArea* table) {
            // The pointer changes only inside the update bracket, so no server update sees it
            // swapped halfway through.
            EnterServerUpdate();
            AreaTable = table;
            LeaveServerUpdate();
        }
    } table{areas.get()};
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"the partner died", [this] { SendFrom(1, MessageOf(MakeDeathReport(DEATH_REPORT_DIED, 0, 0))); }},
        {"the asker died", [this] { SendFrom(0, MessageOf(MakeDeathReport(DEATH_REPORT_DIED, 0, 0))); }},
        {"the partner went through a gate into another field",
         [this] { SendFrom(1, MessageOf(MakePlayerPosition(2, 10 * 256, 0, 10 * 256, 100, 100))); }},
        {"the server warped the partner",
         [this] {
             EnterServerUpdate();
             WarpPlayer(P(1), 300 * 256, 300 * 256, 2);
             LeaveServerUpdate();
             EXPECT_EQ(TradePartnerOf(P(0)), Serial(1)) << "open until its next step";
             EXPECT_EQ(Cancels(Got(0)), 0);
             // A failed assertion leaves only this lambda; the checks after c.act() still run.
             ASSERT_TRUE(Keys(0, AXE_ONLY));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A death from the case before would otherwise carry over into this one; the call after
        // the loop does the same for later tests.
        ClearPlayerDeaths();
        Reset();
        const Holdings before = Held();
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_TRUE(List(0, AXE_ONLY, true));
        ASSERT_TRUE(List(1, RING_AND_GOLD, true));
        ASSERT_TRUE(Ready(0, AXE_ONLY, RING_AND_GOLD));
        DrainAll();
        c.act();
        EXPECT_EQ(TradePartnerOf(P(0)), 0);
        EXPECT_EQ(TradePartnerOf(P(1)), 0);
        EXPECT_EQ(LastTradeResult(), TRADE_CANCELLED);
        const std::vector<Message> got0 = Got(0), got1 = Got(1);
        EXPECT_EQ(Cancels(got0), 1);
        EXPECT_EQ(Cancels(got1), 1);
        // The cancel each client reads names the other as the one who ends it.
        for (int i = 0; i < 2; ++i)
            for (const Message& m : WithCode(i == 0 ? got0 : got1, MSG_TRADE_REQUEST))
                EXPECT_EQ(WordOf(m, offsetof(sTRADE_REQUEST_MESSAGE, ownId)), Serial(1 - i));
        EXPECT_EQ(Held().items, before.items);
        EXPECT_EQ(Held().gold[0], before.gold[0]);
        EXPECT_EQ(Held().gold[1], before.gold[1]);
    }
    ClearPlayerDeaths();
}

} // namespace
} // namespace server_test
