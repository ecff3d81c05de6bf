// The receive dispatcher on records as the receive threads hand them over: per-code tables of good
// and malformed messages, the hold and replay while a loader pumps, the unit bundles, the ground
// items, the server time, the premium timers and the relays' bounds.
#include "support/message_bytes.h"

#include "base/process_globals.h"
#include "clan/castle_tax.h"
#include "clan/clan_services.h"
#include "clan/web/clan_web_service.h"
#include "interface/guide_pet.h"
#include "interface/interface_states.h"
#include "interface/premium_state.h"
#include "protocol/relay_messages.h"
#include "engine/camera_state.h"
#include "world/event_arena.h"
#include "world/world_services.h"
#include "interface/zezovuro_overlay.h"
#include "world/delayed_events.h"
#include "units/model_cache.h"
#include "items/item_services.h"
#include "messages/chat_input.h"
#include "gamedata/clan_code.h"
#include "net/area_links.h"
#include "net/connection_table.h"
#include "messages/keep_alive_messages.h"
#include "net/message_codes.h"
#include "protocol/progress_messages.h"
#include "messages/receive_dispatcher.h"
#include "messages/skill_requests.h"
#include "net/server_links.h"
#include "messages/unit_finders.h"
#include "messages/unit_world_messages.h"
#include "screens/start_screen_glue.h"
#include "support/effect_guards.h"
#include "support/guards.h"
#include "support/peer_chat.h"
#include "support/siege_window_guard.h"
#include "units/drop_item.h"
#include "units/unit.h"
#include "units/unit_game_hooks.h"
#include "world/char_record.h"
#include "world/field_record.h"
#include "world/loading_pump.h"
#include "world/play_rules.h"
#include "world/play_state.h"
#include "world/warp_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace net_test;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;

// Puts a global's bytes back when the test ends.
using Saved = testing_support::SavedBytes;

// A unit bundle of the sub-messages.
Bytes Bundle(const std::vector<Bytes>& subs) {
    // The header's count comes from the number of sub-messages, so a test that needs a count at
    // odds with the contents overwrites it afterwards.
    Bytes m = BytesOf(MakeUnitBundle(static_cast<int32_t>(subs.size()), 0));
    for (const Bytes& s : subs)
        Append(m, s);
    return m;
}
// Where a bundle's first sub-message starts.
constexpr int FIRST_SUB = UNIT_BUNDLE_HEADER;
// The height is fixed at 0, so tests compare x and z alone.
Bytes UnitState(int id, int x, int z) {
    return BytesOf(MakeUnitState(id, x, 0, z));
}
// The bytes are the stream header with no records behind it. That is enough to name a unit, and it
// lets a test overwrite the record count without building records to match.
Bytes PackedState(int id) {
    return BytesOf(MakeUnitStreamHeader(id, 0, 0));
}
// rows rows, keyed firstKey.. by x and all at z 5000, under a count that may differ from them.
Bytes GroundItems(int count, int rows, int firstKey) {
    // With count 3, rows 2 and firstKey 100 the list holds rows at x 100 and 101 but announces
    // three.
    sGROUND_ITEMS list = MakeGroundItems(1);
    for (int i = 0; i < rows; ++i) {
        sGROUND_ITEM_ROW row{};
        row.x = firstKey + i;
        row.z = 5000;
        EXPECT_TRUE(AddGroundItemRow(&list, row));
    }
    // Overwritten after the rows are added, so the size in the head still describes the rows
    // really present while the count says what the caller asked for.
    list.count = count;
    // The list is a structure of fixed room; only the part up to the size in its head is sent, as
    // a message.
    const Bytes whole = BytesOf(list);
    return Bytes(whole.begin(), whole.begin() + list.head.size);
}
// A warp to the field, as short as the client accepts it.
Bytes WarpTo(int field) {
    Bytes m = BytesOf(MakeWarpField(0, 0, field));
    // Cut right after x, which drops whatever the structure holds behind it. One byte less is
    // already refused, as a case of the table below shows.
    m.resize(offsetof(sWARP_FIELD, x) + 4);
    // The size word must follow the cut. Otherwise the message would be refused for disagreeing
    // with its record, and no test would reach the field number.
    Put(m, 0, static_cast<int32_t>(m.size()));
    return m;
}
// The carried message starts at offset 8 with its own size and code words. An outer size of 64
// therefore leaves it 56 bytes. An outer size below 16 has no room for both words, and they are
// left out.
Bytes Relay(uint32_t code, int carriedSize, int outerSize, uint32_t carriedCode = 0x48470099) {
    Bytes m = Message(code, outerSize);
    if (outerSize >= 16) {
        Put(m, 8, carriedSize);
        Put(m, 12, static_cast<int32_t>(carriedCode));
    }
    return m;
}

// Runs each test against the real global tables. SetUp takes copies of the globals, then puts them
// in a known state: no links, empty unit and item tables, no load running and a player with id
// 1000. Tests feed bytes through Dispatch, look at the globals, and TearDown puts the copies back.
// A test that changes a global not copied here has to save it itself.
class DispatcherTest : public ::testing::Test {
  protected:
    // As a member it is built before SetUp runs and destroyed after TearDown, so it encloses the
    // copies taken there.
    testing_support::SiegeWindowGuard siege_;
    void SetUp() override {
        // The copies come first: whatever is written before its copy is taken would be kept as the
        // value to restore.
        saved_.push_back(std::make_unique<Saved>(OtherUnits, sizeof OtherUnits));
        saved_.push_back(std::make_unique<Saved>(DropItems, sizeof DropItems));
        saved_.push_back(std::make_unique<Saved>(&UnitInfoCache, sizeof UnitInfoCache));
        saved_.push_back(std::make_unique<Saved>(&ServerLinks, sizeof ServerLinks));
        saved_.push_back(std::make_unique<Saved>(&PremiumState, sizeof PremiumState));
        saved_.push_back(std::make_unique<Saved>(&ReceiveDispatcher, sizeof ReceiveDispatcher));
        saved_.push_back(std::make_unique<Saved>(&SiegeWindow::castle, sizeof SiegeWindow::castle));
        saved_.push_back(std::make_unique<Saved>(&SiegeWindow::previous, sizeof SiegeWindow::previous));
        saved_.push_back(std::make_unique<Saved>(SiegeWindow::counters, sizeof SiegeWindow::counters));
        for (auto* p : {&CharListReply, &ServerListReply, &LoginReply, &CharSelectReply})
            saved_.push_back(std::make_unique<Saved>(p, sizeof *p));
        for (auto* p : {&ClientFlagWord, &GameMinutes})
            saved_.push_back(std::make_unique<Saved>(p, sizeof *p));
        for (auto* p : {&GameClock, &ServerClockTime, &ServerClockTick, &QuestServerTime})
            saved_.push_back(std::make_unique<Saved>(p, sizeof *p));
        saved_.push_back(std::make_unique<Saved>(&PlayerUnit, sizeof PlayerUnit));
        saved_.push_back(std::make_unique<Saved>(const_cast<int*>(&LoadingBusyFlag), sizeof(int)));
        for (auto* p : {&lpConnMain, &lpConnData, &lpConnUser, &lpConnExtend})
            saved_.push_back(std::make_unique<Saved>(p, sizeof *p));
        // With no links set, a message given to Dispatch belongs to no particular connection, and
        // new units get link kind 1. Tests about link kinds set these pointers themselves.
        lpConnMain = lpConnData = lpConnUser = lpConnExtend = nullptr;
        ClearTables();
        ClearUnitInfoCache();
        LoadingBusyFlag = 0;
        // A clock well away from 0 lets a deadline such as 500000 + 5000 be told from a field that
        // was never written.
        GameClock = 500000;
        own_ = std::make_unique<smUNIT>();
        // Messages addressed to 1000 are the player's. The tests use other ids for everyone else.
        own_->serverId = 1000;
        PlayerUnit = own_.get();
        record_ = std::make_unique<smRECV_RECORD>();
    }
    void TearDown() override {
        // The queue is emptied while the dispatcher still has the test's state; restoring its
        // bytes first would leave the wrong queue to empty. The copies are put back here and not
        // left to the destructor, because members are destroyed in reverse order: own_ would be
        // freed while PlayerUnit still pointed at it.
        ClearHeldMessages();
        saved_.clear();
    }

    // Clears the in-use marks and nothing else, so old contents stay in the slots. AddUnit runs
    // Init for that reason, and lookups in these tests rely on the mark.
    static void ClearTables() {
        for (smUNIT& u : OtherUnits)
            u.inUse = 0;
        for (DropItem& d : DropItems)
            d.inUse = 0;
    }
    int Dispatch(const Bytes& m) {
        // Clears the start of the record and leaves the rest, so the tail of a longer earlier
        // message can remain behind a shorter new one. The size tells where the new message ends.
        std::memset(static_cast<void*>(record_.get()), 0, 64);
        // Taken from the vector, not from the message's own size word. The two must agree or the
        // message is refused, which is why tests that shorten a message also rewrite its first
        // word.
        record_->size = static_cast<int32_t>(m.size());
        std::memcpy(record_->data, m.data(), m.size());
        return DispatchServerMessage(record_.get());
    }
    smUNIT* AddUnit(int id) {
        // There is no test for a full table: callers start from cleared tables and add a few
        // units.
        smUNIT* u = FindFreeUnitSlot();
        // Init goes before the assignments, so it cannot undo them.
        u->Init();
        u->inUse = 1;
        u->serverId = static_cast<uint32_t>(id);
        u->controller = UNIT_CONTROL_NETWORK;
        return u;
    }
    // The player's unit lives in own_, outside this table, and is not counted.
    static int UnitsInUse() {
        int n = 0;
        for (const smUNIT& u : OtherUnits)
            n += u.inUse != 0;
        return n;
    }
    static int ItemsInUse() {
        int n = 0;
        for (const DropItem& d : DropItems)
            n += d.inUse != 0;
        return n;
    }

    std::vector<std::unique_ptr<Saved>> saved_;
    std::unique_ptr<smUNIT> own_;
    std::unique_ptr<smRECV_RECORD> record_;
};

// Result 0 means the message was refused and 1 that it was taken. Taken does not mean it had an
// effect: an unknown code and a state for an unknown unit both give 1 and leave the known unit
// where it was.
TEST_F(DispatcherTest, GoodAndMalformedMessagesPerCode) {
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        int result;
        std::function<bool(smUNIT* unit)> unchanged; // the state the message must not touch
    };
    // Position and ring write index are both looked at, because a state could reach the unit
    // directly or through its ring of movement records.
    auto atStart = [](smUNIT* u) { return u->pX == 0 && u->ringWriteIndex == 0; };
    // The one unit allowed is unit 7, which the loop below adds before every case. A second one
    // would have come from the bundle.
    auto noUnits = [](smUNIT*) { return UnitsInUse() == 1; };
    auto noItems = [](smUNIT*) { return ItemsInUse() == 0; };
    const Case cases[] = {
        {"unit state shorter than its record",
         [] {
             Bytes m = UnitState(7, 900, 0);
             m.pop_back();
             // A whole state is 40 bytes. The size word is set to the shortened 39 so that the
             // refusal comes from the missing byte and not from a disagreement of sizes.
             Put(m, 0, 39);
             return m;
         },
         0, atStart},
        {"unit state B shorter than its records",
         [] {
             Bytes m = BytesOf(MakeMessage<sUNIT_STATE_B>(MSG_UNIT_STATE_B));
             // Names the known unit. With an unknown id the unit would stay still for another
             // reason and the case would show nothing.
             Put(m, offsetof(sUNIT_STATE_B, id), 7);
             m.pop_back();
             Put(m, 0, static_cast<int32_t>(m.size()));
             return m;
         },
         0, atStart},
        {"unit state C shorter than its records",
         [] {
             Bytes m = BytesOf(MakeMessage<sUNIT_STATE_C>(MSG_UNIT_STATE_C));
             Put(m, offsetof(sUNIT_STATE_C, id), 7);
             m.pop_back();
             Put(m, 0, static_cast<int32_t>(m.size()));
             return m;
         },
         0, atStart},
        {"stream with a negative record count",
         [] {
             Bytes m = PackedState(7);
             // A negative count passes a plain upper bound, so it needs its own refusal.
             Put(m, offsetof(TransUnitStream, recordCount), -4);
             return m;
         },
         0, atStart},
        {"stream with a huge record count",
         [] {
             Bytes m = PackedState(7);
             // Multiplied by a record size this leaves the 32-bit range, so a length computed that
             // way could look small enough to fit.
             Put(m, offsetof(TransUnitStream, recordCount), 0x7FFFFFFF);
             return m;
         },
         0, atStart},
        {"bundle with a negative count",
         [] {
             Bytes m = Bundle({});
             Put(m, offsetof(sUNIT_BUNDLE, count), -1);
             return m;
         },
         0, noUnits},
        {"bundle with a huge count",
         [] {
             Bytes m = Bundle({UnitState(8, 0, 0)});
             // The one sub-message present is well formed, yet unit 8 must not appear: a bundle
             // whose count cannot be right creates nothing, not even the part that could be read.
             Put(m, offsetof(sUNIT_BUNDLE, count), 1 << 30);
             return m;
         },
         0, noUnits},
        {"bundle whose sub-message has size 0",
         [] {
             Bytes m = Bundle({UnitState(8, 0, 0)});
             // A walk that steps forward by each sub-message's size would stand still on a size of
             // 0.
             Put(m, FIRST_SUB + offsetof(sUNIT_STATE, head.size), 0);
             return m;
         },
         0, noUnits},
        {"bundle whose sub-message runs past it",
         [] {
             Bytes m = Bundle({UnitState(8, 0, 0)});
             // One byte more than the bundle holds, the smallest overrun.
             Put(m, FIRST_SUB + offsetof(sUNIT_STATE, head.size), UNIT_STATE_SIZE + 1);
             return m;
         },
         0, noUnits},
        {"bundle whose second sub-message is cut",
         [] {
             Bytes m = Bundle({UnitState(8, 0, 0), UnitState(9, 0, 0)});
             // Unit 8's state is still whole and comes first, but the case expects no new unit.
             // The sub-messages have to be walked to the end before the first one is applied.
             m.resize(m.size() - 4);
             // The bundle's own size agrees with the shortened data, so the fault lies in the
             // second sub-message alone.
             Put(m, 0, (int32_t)m.size());
             return m;
         },
         0, noUnits},
        {"ground items with a negative count", [] { return GroundItems(-1, 1, 100); }, 0, noItems},
        {"ground items with more rows than it holds", [] { return GroundItems(3, 2, 100); }, 0, noItems},
        {"ground items with a huge count", [] { return GroundItems(0x02000000, 1, 100); }, 0, noItems},
        {"warp to a field above 255", [] { return WarpTo(256); }, 0, atStart},
        {"warp to a negative field", [] { return WarpTo(-1); }, 0, atStart},
        {"warp to an unconfigured field", [] { return WarpTo(FIELD_TABLE_SIZE - 1); }, 0, atStart},
        {"warp shorter than its fields",
         [] {
             // One byte below the shortest form that WarpTo builds. Field 0 is in range, so the
             // length is what this case varies.
             Bytes m = WarpTo(0);
             m.pop_back();
             Put(m, 0, static_cast<int32_t>(m.size()));
             return m;
         },
         0, atStart},
        {"full information shorter than its block",
         [] {
             Bytes m = Message(MSG_UNIT_INFO_FULL, 503);
             // Puts the known unit's id into the message, so that a name or position applied by
             // mistake would land on unit 7.
             Put(m, 472, 7);
             return m;
         },
         0, atStart},
        {"relay whose carried size is 7", [] { return Relay(MSG_RELAY_ALL, 7, 64); }, 0, nullptr},
        {"relay whose carried size is negative", [] { return Relay(MSG_RELAY_DATA, -8, 64); }, 0, nullptr},
        {"relay whose carried message runs past it", [] { return Relay(MSG_RELAY_AREA, 57, 64); }, 0,
         nullptr},
        {"relay whose carried message is too large to wrap",
         [] { return Relay(MSG_TIMER_CLEAR_A, 8176, 8192); }, 0, nullptr},
        {"server list whose clan row lies outside it",
         [] {
             Bytes m = Message(MSG_SERVER_LIST, 200);
             // The word at 36 is set and the one at 40 picks row 1. Rows are 108 bytes from offset
             // 44, so row 1 would span 152 to 260 in a message of 200.
             Put(m, 36, 1);
             Put(m, 40, 1);
             return m;
         },
         0, nullptr},
        {"server list with a negative clan row",
         [] {
             Bytes m = Message(MSG_SERVER_LIST, 200);
             Put(m, 36, 1);
             // Row -1 would start at 44 - 108 = -64, in front of the message.
             Put(m, 40, -1);
             return m;
         },
         0, nullptr},
        {"plain item delivery", [] { return Message(MSG_ITEM_RECEIVED, 64); }, 0, nullptr},
        {"plain quest experience", [] { return Message(MSG_EXP_GAIN_QUEST, 64); }, 0, nullptr},
        {"a wrapped message without a link", [] { return Message(0x80010000u | 0x1234, 64); }, 0, nullptr},
        {"the reserved wrapped form", [] { return Message(0x90010000u | 0x1234, 64); }, 0, nullptr},
        {"an unknown code", [] { return Message(0x12345678, 64); }, 1, atStart},
        {"a unit state for an unknown unit", [] { return UnitState(99, 900, 0); }, 1, atStart},
        {"a unit state", [] { return UnitState(7, 900, 0); }, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with unit 7 alone and at rest, so a result cannot be left over from
        // the case before.
        ClearTables();
        smUNIT* unit = AddUnit(7);
        EXPECT_EQ(Dispatch(c.make()), c.result);
        // Cases without a state to compare are judged by their result alone.
        if (c.unchanged) {
            EXPECT_TRUE(c.unchanged(unit));
        }
    }
}

TEST_F(DispatcherTest, ARecordWhoseSizeDisagreesWithItsMessageIsRefused) {
    Bytes m = UnitState(7, 900, 0);
    smUNIT* unit = AddUnit(7);
    std::memcpy(record_->data, m.data(), m.size());
    // The message stays a good 40-byte state throughout and only the size in the record changes.
    // 39 and 41 miss by one byte on either side, so the two sizes have to be equal, not just large
    // enough.
    for (int32_t size : {0, 39, 41, 9000}) {
        record_->size = size;
        EXPECT_EQ(DispatchServerMessage(record_.get()), 0) << size;
    }
    // Looked at after the loop: none of the four attempts may have moved the unit.
    EXPECT_EQ(unit->pX, 0);
}

TEST_F(DispatcherTest, UnitStatesMoveKnownUnitsAndLimitHowFarTheirRingLags) {
    smUNIT* unit = AddUnit(7);
    ASSERT_EQ(Dispatch(UnitState(7, 900, 1200)), 1);
    EXPECT_EQ(unit->pX, 900);
    EXPECT_EQ(unit->pZ, 1200);
    // Sets up a unit 200 records behind its writer. The next state has to pull the reading index
    // forward: with the write index at 200 it must be at least 130.
    unit->ringIndex = 0;
    unit->ringWriteIndex = 200;
    sUNIT_STATE_B b = MakeMessage<sUNIT_STATE_B>(MSG_UNIT_STATE_B);
    b.id = 7;
    b.endTime = 1;
    ASSERT_EQ(Dispatch(BytesOf(b)), 1);
    EXPECT_GE(unit->ringIndex, unit->ringWriteIndex - 70);
}

TEST_F(DispatcherTest, BundlesCreateAtMostEightUnitsOrSixteenPackedOnes) {
    struct Case {
        const char* name;
        bool packed;
        int created;
    };
    // The two forms have separate limits per bundle, 8 and 16. Twenty sub-messages exceed both.
    for (const Case& c : {Case{"position records", false, 8}, Case{"packed streams", true, 16}}) {
        SCOPED_TRACE(c.name);
        for (smUNIT& u : OtherUnits)
            u.inUse = 0;
        std::vector<Bytes> subs;
        // Ids run from 200 to 219 in order, so which units were created also tells which
        // sub-messages were used.
        for (int i = 0; i < 20; ++i)
            subs.push_back(c.packed ? PackedState(200 + i) : UnitState(200 + i, i * 256, 0));
        ASSERT_EQ(Dispatch(Bundle(subs)), 1);
        EXPECT_EQ(UnitsInUse(), c.created);
        for (int i = 0; i < c.created; ++i) {
            smUNIT* u = FindCharacterById(200 + i);
            ASSERT_NE(u, nullptr) << i;
            EXPECT_EQ(u->controller, UNIT_CONTROL_NETWORK);
            EXPECT_EQ(u->linkKind, 1);
            // The unit exists before its information does. An empty name is what marks it as still
            // waiting, which the later test about asking again relies on.
            EXPECT_EQ(u->smCharInfo.szName[0], 0);
        }
        // The first id beyond the limit: 208 for position records, 216 for packed streams. The
        // limit must cut the end of the bundle, not its start.
        EXPECT_EQ(FindCharacterById(200 + c.created), nullptr);
        // A later bundle takes the rest; known units are fed their sub-message.
        ASSERT_EQ(Dispatch(Bundle(subs)), 1);
        // The same twenty again: the known units use up none of the limit. Position records go
        // from 8 to 16, packed streams from 16 to 20, where the bundle has no more to give.
        EXPECT_EQ(UnitsInUse(), std::min(20, 2 * c.created));
    }
}

TEST_F(DispatcherTest, NewUnitsAndGroundItemsKeepTheKindOfTheLinkTheyCameOn) {
    Saved area(&AreaConnTable, sizeof AreaConnTable);
    // The connections are blank and serve as addresses to compare. The message always comes on c,
    // and each case decides which of the link pointers equal it.
    auto links = std::make_unique<smCONNECTION[]>(3);
    smCONNECTION* const c = &links[0]; // the connection the messages come on
    smCONNECTION* const other = &links[1];
    smCONNECTION* const second = &links[2];
    struct Case {
        const char* name;
        smCONNECTION *main, *user, *extend;
        int areaMode;
        smCONNECTION *first, *pairSecond;
        int unitKind, groundKind;
    };
    // The cases fix an order of precedence for a connection that matches several links. For both
    // units and ground items the User link wins over the area pair. They part over the Extend
    // link: a unit takes kind 3 before the area pair or Main is considered, while a ground item
    // takes the area pair's 11 or Main's 1 first and 3 only when neither matches.
    const Case cases[] = {
        {"the Main link", c, other, other, 0, nullptr, nullptr, 1, 1},
        {"a plain link of none of them", other, other, other, 0, nullptr, nullptr, 1, 1},
        {"the User link", other, c, other, 0, nullptr, nullptr, 2, 2},
        {"the Extend link", other, other, c, 0, nullptr, nullptr, 3, 3},
        {"the Extend link that is the Main connection", c, other, c, 0, nullptr, nullptr, 3, 1},
        {"the first area connection", other, other, other, 1, c, second, 11, 11},
        {"the second area connection", other, other, other, 1, second, c, 12, 12},
        {"the first area connection outside area mode", other, other, other, 0, c, second, 1, 1},
        {"the User link in area mode", other, c, other, 1, c, second, 2, 2},
        {"the Extend link as Main in area mode", c, other, c, 1, c, second, 3, 11},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearTables();
        lpConnMain = k.main;
        lpConnUser = k.user;
        lpConnExtend = k.extend;
        // The area pair counts only in area mode: with the same pointers and mode 0 the kind falls
        // back to 1.
        AreaConnTable.areaMode = k.areaMode;
        AreaConnTable.current[0] = k.first;
        AreaConnTable.current[1] = k.pairSecond;
        const Bytes bundle = Bundle({UnitState(321, 0, 0)});
        // Calls the handler directly because it takes the connection as an argument; Dispatch has
        // no way to say which link a message came on.
        ASSERT_EQ(HandleServerMessage(c, bundle.data(), static_cast<int>(bundle.size())), 1);
        const smUNIT* unit = FindCharacterById(321);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->linkKind, k.unitKind);
        const Bytes items = GroundItems(1, 1, 100);
        ASSERT_EQ(HandleServerMessage(c, items.data(), static_cast<int>(items.size())), 1);
        // Ground items are found by x and z, here the first key 100 and the fixed 5000 of
        // GroundItems.
        const DropItem* item = FindGroundItem(100, 5000);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->linkKind, k.groundKind);
    }
}

TEST_F(DispatcherTest, ANewUnitWhoseMonsterIsCachedTakesTheCachedInformation) {
    smUNITINFO info{};
    std::strcpy(info.szName, "Mirecrawler");
    info.kind = UNIT_KIND_MONSTER;
    info.life = info.lifeMax = 400;
    ASSERT_EQ(Dispatch(BytesOf(MakeUnitInfo(info, 55, 0, 0, 0))), 1); // unknown unit: only cached
    ASSERT_EQ(UnitInfoCache.count, 1);

    Bytes sub = UnitState(321, 4096, 8192);
    // The last word of the 40-byte state, at 36, carries the key of the monster's cached
    // information. It is copied from the cache entry just made, so the test does not depend on how
    // keys are computed.
    Put(sub, 36, static_cast<int32_t>(UnitInfoCache.key[0]));
    ASSERT_EQ(Dispatch(Bundle({sub})), 1);
    smUNIT* u = FindCharacterById(321);
    ASSERT_NE(u, nullptr);
    EXPECT_STREQ(u->smCharInfo.szName, "Mirecrawler");
    // The position comes from the bundle's state. The cached message was made with position 0, so
    // copying it over the unit must not win.
    EXPECT_EQ(u->pX, 4096);
    EXPECT_EQ(u->pZ, 8192);
}

TEST_F(DispatcherTest, FullInformationOfAMonsterNotSummonedIsCachedWhetherOrNotItsUnitIsKnown) {
    struct Case {
        const char* name;
        int kind, subtype;
        bool known;
        int cached;
    };
    // Two things decide: the kind must be monster and the subtype must not be the summoned one.
    // The case with that subtype plus one shows that other subtypes are cached too.
    const Case cases[] = {
        {"a monster, its unit known", UNIT_KIND_MONSTER, 0, true, 1},
        {"a monster, its unit unknown", UNIT_KIND_MONSTER, 0, false, 1},
        {"a summoned monster", UNIT_KIND_MONSTER, UNIT_SUBTYPE_SUMMONED, true, 0},
        {"a monster of another subtype", UNIT_KIND_MONSTER, UNIT_SUBTYPE_SUMMONED + 1, false, 1},
        {"a character", 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTables();
        // Emptied for every case, so the count is this case's own and not a running total.
        ClearUnitInfoCache();
        smUNIT* unit = c.known ? AddUnit(55) : nullptr;
        smUNITINFO info{};
        std::strcpy(info.szName, "Mirecrawler");
        info.kind = c.kind;
        info.unitSubtype = c.subtype;
        ASSERT_EQ(Dispatch(BytesOf(MakeUnitInfo(info, 55, 0, 0, 0))), 1);
        EXPECT_EQ(UnitInfoCache.count, c.cached);
        // A known unit takes its name in every case here, cached or not: caching is an addition to
        // applying the information, not a replacement.
        if (unit) {
            EXPECT_STREQ(unit->smCharInfo.szName, "Mirecrawler");
        }
    }
}

// The units whose information the client asked for, by the hook its unit links set.
std::vector<uint32_t> AskedUnits;

TEST_F(DispatcherTest, AUnitWhoseInformationNeverCameAsksAgainWhileItsRecordsComeUntilItIsNamed) {
    ScopedBytes<sUNIT_GAME_HOOKS> hooks{UnitGameHooks};
    // The lambda captures nothing, so it collects into a vector outside the test. That vector has
    // to be cleared for each case.
    UnitGameHooks.askUnitInfo = [](smUNIT* unit) { AskedUnits.push_back(unit->serverId); };
    struct Case {
        const char* name;
        Bytes record;
    };
    for (const Case& c :
         {Case{"position records", UnitState(321, 4096, 8192)}, Case{"packed streams", PackedState(321)}}) {
        SCOPED_TRACE(c.name);
        ClearTables();
        // Left over ids from the first case would make every count of the second too high.
        AskedUnits.clear();
        const Bytes bundle = Bundle({c.record});
        // The first record makes the unit and sends its request (on the link, which the test has
        // not): the answer is lost.
        ASSERT_EQ(Dispatch(bundle), 1);
        smUNIT* unit = FindCharacterById(321);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->smCharInfo.szName[0], 0);
        struct Step {
            uint32_t after; // ms of game clock since the last step
            size_t asked;   // requests sent by the hook so far
        };
        // The unit asks again when more than 1000 ms have passed since its last request. Measured
        // from its creation: at 500 it is quiet, at 1001 it asks, at 1011 it is quiet, at 2001
        // exactly 1000 have passed and it is still quiet, at 2003 it asks a second time.
        for (const Step& s : {Step{500, 0}, Step{501, 1}, Step{10, 1}, Step{990, 1}, Step{2, 2}}) {
            GameClock += s.after;
            // The requests are driven by arriving records: moving the clock alone sends nothing
            // until this bundle comes.
            ASSERT_EQ(Dispatch(bundle), 1);
            EXPECT_EQ(AskedUnits.size(), s.asked) << "at +" << s.after;
        }
        EXPECT_EQ(AskedUnits, std::vector<uint32_t>(AskedUnits.size(), 321u));
        // The answer names it: its records ask no more.
        smUNITINFO info{};
        std::strcpy(info.szName, "Oswin the Warden");
        ASSERT_EQ(Dispatch(BytesOf(MakeUnitInfo(info, 321, 4096, 0, 8192))), 1);
        EXPECT_STREQ(unit->smCharInfo.szName, "Oswin the Warden");
        const size_t named = AskedUnits.size();
        for (int i = 0; i < 3; ++i) {
            // Twice the interval, so a unit still waiting would have asked in each of the three
            // rounds.
            GameClock += 2000;
            ASSERT_EQ(Dispatch(bundle), 1);
        }
        EXPECT_EQ(AskedUnits.size(), named);
    }
}

TEST_F(DispatcherTest, TheCastleSubRecordAppliesOnlyForThePlayer) {
    struct Case {
        const char* name;
        int target;
        int16_t state;
        int applied;
    };
    const Case cases[] = {{"the player's", 1000, 1, 1}, {"another player's", 1001, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from zeros, so an owner or state of 0 afterwards means the record was passed
        // over.
        SiegeWindow::castle = {};
        sCASTLE_STATE_EVENT castle = MakeCastleStateEvent(c.target);
        castle.state = c.state;
        castle.ownerClan = 77;
        // The bundle announces no units. The castle record is appended behind that count of 0 and
        // is still applied, so it is not one of the counted sub-messages.
        Bytes m = Bundle({});
        Append(m, BytesOf(castle));
        ASSERT_EQ(Dispatch(m), 1);
        EXPECT_EQ(SiegeWindow::castle.ownerClan, c.applied ? 77 : 0);
        EXPECT_EQ(SiegeWindow::castle.state, c.applied ? c.state : 0);
    }
}

TEST_F(DispatcherTest, AWarpPlacesThePlayerAndEnteringTheArenaFromItsTownStartsTheEntryRound) {
    // Fields built here, without stage files: the pair keeps what it had, so the field the player
    // stands on is the one the test puts in slot 0.
    Saved fields(FieldTable, sizeof FieldTable), count(&FieldCount, sizeof FieldCount),
        pair(&PlayStagePair, sizeof PlayStagePair), arena(&EventArenaState, sizeof EventArenaState),
        announce(&EventAnnounceAnim, sizeof EventAnnounceAnim), anims(ZezovuroAnims, sizeof ZezovuroAnims),
        portrait(&PortraitState, sizeof PortraitState), point(&EasedCameraPoint, sizeof EasedCameraPoint),
        target(&EasedCameraTarget, sizeof EasedCameraTarget);
    std::memset(static_cast<void*>(FieldTable), 0, sizeof FieldTable);
    // The count must cover the whole table, or fields 9, 12 and 30 would be out of range for the
    // warp.
    FieldCount = FIELD_COUNT;
    for (int f : {9, 12, 30}) {
        // A field needs its number and a stage file name to be a target. The files do not exist,
        // which keeps stage loading out of the test.
        FieldTable[f].FieldNumber = f;
        std::snprintf(FieldTable[f].szStageFile, sizeof FieldTable[f].szStageFile, "field\\none%d.ase", f);
    }
    // Values that neither a cleared state nor an entry round would have, so an untouched state is
    // recognisable.
    constexpr int BEFORE_ROUND = 3, BEFORE_TARGET = 5;
    constexpr DWORD BEFORE_END = 1234;
    struct Case {
        const char* name;
        int from, to; // from -1: the player stands on no field
        bool entryRunning, withPlayer;
        bool entryRound;
    } cases[] = {
        {"from the arena's town into the arena", 9, 30, false, true, true},
        {"into the arena while its entry animation runs", 9, 30, true, true, false},
        {"into the arena from another field", 12, 30, false, true, false},
        {"into the arena from no field", -1, 30, false, true, false},
        {"from the arena's town elsewhere", 9, 12, false, true, false},
        {"without a player", 9, 30, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case, because the warp before changed the pair and the player's
        // slot.
        PlayStagePair = {};
        PlayStagePair.field[0] = c.from >= 0 ? &FieldTable[c.from] : nullptr;
        // Slot 0 of the pair is the field the player stands on, and so the field the warp starts
        // from. With a from of -1 the slot holds null and the arena must still be reachable,
        // without an entry round.
        own_->stageSlot = 0;
        own_->pX = own_->pY = own_->pZ = 77;
        PlayerUnit = c.withPlayer ? own_.get() : nullptr;
        std::memset(ZezovuroAnims, 0, sizeof ZezovuroAnims);
        // Number 1 in this slot stands for the entry animation already running. A second warp must
        // then leave the round and its end alone, so that the entry is not started over.
        ZezovuroAnims[1].number = c.entryRunning ? 1 : 0;
        EventArenaState = {};
        EventArenaState.round = BEFORE_ROUND;
        EventArenaState.roundEnd = BEFORE_END;
        EventArenaState.returnTarget = BEFORE_TARGET;
        PortraitState.shown = 1;
        // Set away from the target, so that equal coordinates later prove the camera was moved
        // with the player.
        EasedCameraPoint = EasedCameraTarget = {1, 2, 3};

        // As the server's warp fills it.
        ASSERT_EQ(Dispatch(BytesOf(MakeWarpField(-300 * 256, 600 * 256, c.to))), 1);

        // The portrait is hidden by every warp, also when there is no player to place.
        EXPECT_EQ(PortraitState.shown, 0);
        if (c.entryRound) {
            // The entry round is -2 and lasts 3000 ms, ending at 503000 with the fixture's clock.
            // The old return target is cleared along with it.
            EXPECT_EQ(EventArenaState.round, -2);
            EXPECT_EQ(EventArenaState.roundEnd, GameClock + 3000);
            EXPECT_EQ(EventArenaState.returnTarget, 0);
        } else {
            EXPECT_EQ(EventArenaState.round, BEFORE_ROUND);
            EXPECT_EQ(EventArenaState.roundEnd, BEFORE_END);
            EXPECT_EQ(EventArenaState.returnTarget, BEFORE_TARGET);
        }
        // PlayerUnit was null, so the unit in own_ must keep its 77. The camera is not compared in
        // this case.
        if (!c.withPlayer) {
            EXPECT_EQ(own_->pX, 77);
            continue;
        }
        EXPECT_EQ(own_->pX, -300 * 256);
        EXPECT_EQ(own_->pZ, 600 * 256);
        // The camera's point and its target are both set to the new place. Were one of them left
        // behind, the eased camera would travel across from the old position.
        EXPECT_EQ(EasedCameraPoint.x, own_->pX);
        EXPECT_EQ(EasedCameraPoint.z, own_->pZ);
        EXPECT_EQ(EasedCameraTarget.x, own_->pX);
        EXPECT_EQ(EasedCameraTarget.z, own_->pZ);
        EXPECT_EQ(own_->stageSlot, -1) << "no stage is loaded to stand on";
    }
}

// Messages as the server lays them out, byte by byte (little-endian words at the listed offsets),
// not built by this program's own senders: a misreading shared by sender and receiver shows here.
TEST_F(DispatcherTest, TheUnitFlagAndAppearanceMessagesReadTheirWordsAtTheServersOffsets) {
    ScopedBytes<ModelLoadRing> loads{ModelLoadQueue};
    ScopedValue<int32_t> percent{InventoryWindow::attackBonusPercent}, flat{InventoryWindow::attackBonusFlat};
    // MSG_UNIT_FLAG: 8 unused (filled to show it is not read), 12 value.
    const Bytes unitFlag = {0x10, 0x00, 0x00, 0x00, 0x20, 0x20, 0x32, 0x50,
                            0xEE, 0xEE, 0xEE, 0xEE, 0x2A, 0x00, 0x00, 0x00};
    // A flag of -1 is a locked value: the message is taken but does not replace it. 0 and 7 both
    // become 0x2A, the word at offset 12.
    struct FlagCase {
        int before, after;
    } flagCases[] = {{0, 0x2A}, {7, 0x2A}, {-1, -1}};
    for (const FlagCase& c : flagCases) {
        own_->serverFlag = c.before;
        ASSERT_EQ(Dispatch(unitFlag), 1);
        EXPECT_EQ(own_->serverFlag, c.after) << c.before;
    }

    // MSG_APPEARANCE: 8 expiry (60 s), 12 mode (2), 16 keep-bonus flag.
    ServerClockTime = 1000000;
    // The server time was noted at this very tick, so no time has passed since and the expiry is
    // exactly 1000000 + 60.
    ServerClockTick = GameClock;
    struct AppearanceCase {
        uint8_t keepBonus;
        int32_t percentAfter;
        uint32_t runningUntil; // an appearance still running: the message changes nothing
    } appearanceCases[] = {{0x00, 15, 0}, {0x01, 3, 0}, {0x00, 3, 999999}};
    for (const AppearanceCase& c : appearanceCases) {
        const Bytes appearance = {0x14, 0x00, 0x00, 0x00, 0x70, 0x20, 0x32,        0x50, 0x3C, 0x00,
                                  0x00, 0x00, 0x02, 0x00, 0x00, 0x00, c.keepBonus, 0x00, 0x00, 0x00};
        // Mode 1 and a bonus of 3 differ from what the message brings, so both a change and the
        // lack of one are visible.
        own_->smCharInfo.appearanceMode = 1;
        own_->smCharInfo.stateEndTime = c.runningUntil;
        InventoryWindow::attackBonusPercent = 3;
        ASSERT_EQ(Dispatch(appearance), 1);
        // The message's mode is stored with 4096 added: mode 2 becomes 4098.
        EXPECT_EQ(own_->smCharInfo.appearanceMode, c.runningUntil ? 1 : 4096 + 2);
        EXPECT_EQ(static_cast<uint32_t>(own_->smCharInfo.stateEndTime),
                  c.runningUntil ? c.runningUntil : 1000000u + 60u);
        EXPECT_EQ(InventoryWindow::attackBonusPercent, c.percentAfter) << int(c.keepBonus);
    }
}

TEST_F(DispatcherTest, TheEffectAtMessageReadsItsSubCodeAndUnitsAtTheServersOffsets) {
    ScopedBytes<decltype(DelayedEventTable)> events{DelayedEventTable};
    std::memset(static_cast<void*>(DelayedEventTable), 0, sizeof DelayedEventTable);
    // Two different bytes in the id, 02 01 in the message, so a read from the wrong offset or in
    // the wrong byte order finds no unit.
    smUNIT* other = AddUnit(0x0102);
    // Sub-code 352: 8 the number (1 x 8000 + 2 x 400 + 3 x 20 + 4 = 8864 = 0x22A0), 12 the sub-code
    // (0x160), 16..27 unused, 28 the unit id.
    const Bytes fireworks = {0x20, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x47, 0x48, 0xA0, 0x22, 0x00,
                             0x00, 0x60, 0x01, 0x00, 0x00, 0x99, 0x99, 0x00, 0x00, 0x98, 0x98,
                             0x00, 0x00, 0x97, 0x97, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00};
    ASSERT_EQ(Dispatch(fireworks), 1);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(DelayedEventTable[i].kind, DELAYED_FIREWORK);
        EXPECT_EQ(DelayedEventTable[i].unit, other);
        EXPECT_EQ(DelayedEventTable[i].x, i + 1) << "most significant digit first";
        // Half a second apart, the first after one second. With the clock at 500000 they fall due
        // at 501000, 501500, 502000 and 502500.
        EXPECT_EQ(DelayedEventTable[i].dueTime, GameClock + 1000 + 500 * DWORD(i));
    }
    // Sub-code 336: the two units at 8 and 16 (16 read as an id here, not as a height).
    {
        testing_support::ScopedLiveEffects effects;
        smUNIT* second = AddUnit(0x0203);
        const auto live = [] {
            int n = 0;
            for (cASSAEFFECT* e : LiveEffectTable)
                n += e != nullptr;
            return n;
        };
        // Unit 0x0102 at offset 8, sub-code 0x150 at 12 and unit 0x0203 at 16. The word at 28 is 0
        // here, so the units cannot come from the place the fireworks use.
        const Bytes sparkle = {0x20, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x47, 0x48, 0x02, 0x01, 0x00,
                               0x00, 0x50, 0x01, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        ASSERT_EQ(Dispatch(sparkle), 1);
        EXPECT_GT(live(), 0) << "the sparkle between the two units";
        // Releasing the slot is enough to make the unit unknown. Its other fields still hold the
        // id.
        second->inUse = 0;
        // Counted again, since the first sparkle may have left effects in the table.
        const int before = live();
        ASSERT_EQ(Dispatch(sparkle), 1);
        EXPECT_EQ(live(), before) << "one of the two units is gone: nothing";
    }
    // The same bytes naming the player's id at 28 start nothing; a sub-code of 353 is unknown.
    std::memset(static_cast<void*>(DelayedEventTable), 0, sizeof DelayedEventTable);
    Bytes own = fireworks;
    own[28] = 0xE8, own[29] = 0x03; // 1000
    ASSERT_EQ(Dispatch(own), 1);
    Bytes unknown = fireworks;
    // Turns the sub-code 0x160 into 0x161, which is 353. The rest still describes valid fireworks,
    // so an unknown sub-code must not fall through to them.
    unknown[12] = 0x61;
    ASSERT_EQ(Dispatch(unknown), 1);
    for (const sDELAYED_EVENT& row : DelayedEventTable)
        EXPECT_EQ(row.kind, 0);
    // A number without four base-20 digits (-1, 160000) splits into four digits of 0xFF: the four
    // events are scheduled and their row lights no firework.
    for (const uint32_t number : {0xFFFFFFFFu, 160000u}) {
        SCOPED_TRACE(number);
        std::memset(static_cast<void*>(DelayedEventTable), 0, sizeof DelayedEventTable);
        Bytes outside = fireworks;
        // Writes the number as a little-endian word at offset 8: 160000 is 0x00027100 and becomes
        // 00 71 02 00.
        for (int b = 0; b < 4; ++b)
            outside[size_t(8 + b)] = uint8_t(number >> (8 * b));
        ASSERT_EQ(Dispatch(outside), 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(DelayedEventTable[i].kind, DELAYED_FIREWORK);
            EXPECT_EQ(DelayedEventTable[i].x, 0xFF);
        }
        // The fifth row stays empty: a number out of range does not schedule more events than a
        // good one.
        EXPECT_EQ(DelayedEventTable[4].kind, 0);
    }
}

// A chat line as the scripted peer takes it.
PeerMessage PeerChat(const std::string& text) {
    // The size counts the closing zero, and the copy below takes it along.
    Bytes m = Message(MSG_CHAT, CHAT_MESSAGE_HEADER + static_cast<int>(text.size()) + 1);
    std::memcpy(m.data() + CHAT_MESSAGE_HEADER, text.c_str(), text.size() + 1);
    return {1, false, m};
}

TEST_F(DispatcherTest, ThePeersCastleCommandMakesTheSampleClanOwnerAndOpensItsMenu) {
    // The sample character of the scripted peer, with the sample clan's mark as its clan code.
    own_->serverId = 4242;
    own_->smCharInfo.clanCode = 1024000777;
    SiegeWindow::castle = {};
    SiegeWindow::menu = {};
    const PeerReplies replies = AnswerPeerChatCommand(PeerChat("/peer castle"));
    // Two messages in a fixed order: the first sets the siege's state and owner, the second opens
    // the menu.
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(Dispatch(replies[0]), 1);
    EXPECT_EQ(SiegeWindow::castle.state, CASTLE_SIEGE_ON);
    // The castle keeps the owner in normalised form, so the raw clan code has to pass through the
    // same function before it is compared.
    EXPECT_EQ(SiegeWindow::castle.ownerClan, NormalizeClanCode(1024000777));
    EXPECT_EQ(SiegeWindow::castle.totalSeconds, 1800);
    EXPECT_EQ(SiegeWindow::hud.hudOn, 1) << "the siege HUD counts down";
    // 1800 seconds with none elapsed are 30 minutes.
    EXPECT_EQ(SiegeWindow::hud.minutes, 30);
    ASSERT_EQ(Dispatch(replies[1]), 1);
    EXPECT_EQ(SiegeWindow::menu.menuOpen, 1);
    EXPECT_EQ(SiegeWindow::menu.menuPage, 1) << "the tax page";
    EXPECT_EQ(SiegeWindow::menu.chosenTax, 3);
    EXPECT_EQ(CastleSettings.towers[2].kind, 3);
    EXPECT_EQ(CastleSettings.soldierCounts[0], 10);
    EXPECT_EQ(CastleSettings.option, 1);
}

TEST_F(DispatcherTest, ThePeersFireworksCommandSchedulesFourFireworksOverItsMonster) {
    ScopedBytes<decltype(DelayedEventTable)> events{DelayedEventTable};
    std::memset(static_cast<void*>(DelayedEventTable), 0, sizeof DelayedEventTable);
    // The reply names this id. Without such a unit in the table the fireworks would have nothing
    // to be over.
    smUNIT* monster = AddUnit(9001);
    // The rows are the number's base-20 digits, highest first. Those of the bare command, 0, 6, 11
    // and 16, would make 6 x 400 + 11 x 20 + 16 = 2636.
    const struct Case {
        const char* line;
        std::vector<int> rows;
    } cases[] = {{"/peer fireworks", {0, 6, 11, 16}},
                 {"/peer fireworks 8864", {1, 2, 3, 4}},
                 // Without four base-20 digits: four rows of 0xFF, which light nothing.
                 {"/peer fireworks -1", {255, 255, 255, 255}},
                 {"/peer fireworks 160000", {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::memset(static_cast<void*>(DelayedEventTable), 0, sizeof DelayedEventTable);
        const PeerReplies replies = AnswerPeerChatCommand(PeerChat(c.line));
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_EQ(Dispatch(replies[0]), 1);
        std::vector<int> rows;
        // Collected in table order, which is also the order of the digits, so a swapped pair fails
        // the comparison.
        for (const sDELAYED_EVENT& row : DelayedEventTable)
            if (row.kind == DELAYED_FIREWORK && row.unit == monster) rows.push_back(row.x);
        EXPECT_EQ(rows, c.rows);
    }
    // Words behind the number make the command malformed, and the peer answers nothing at all.
    EXPECT_TRUE(AnswerPeerChatCommand(PeerChat("/peer fireworks 12 more")).empty());
}

TEST_F(DispatcherTest, ThePeersTaxCommandSetsTheCastleTax) {
    // Starts at 0, so the 10 below can only come from the reply.
    ScopedValue<int32_t> tax{CastleTax::percent, 0};
    const PeerReplies replies = AnswerPeerChatCommand(PeerChat("/peer tax 10"));
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(Dispatch(replies[0]), 1);
    EXPECT_EQ(CastleTax::GetPercent(), 10);
}

TEST_F(DispatcherTest, TheFieldAndBattleRecordsSetTheirDeadlineAndValue) {
    struct Case {
        int kind, slot;
        DWORD after;
    };
    // Each kind has its own slot and duration: the field record uses slot 0 for 5 seconds, the
    // battle record slot 1 for 10.
    const Case cases[] = {{UNIT_EVENT_FIELD, 0, 5000}, {UNIT_EVENT_BATTLE, 1, 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SiegeWindow::deadline[0] = SiegeWindow::deadline[1] = 0;
        SiegeWindow::value[0] = SiegeWindow::value[1] = 0;
        sUNIT_EVENT event = MakeMessage<sUNIT_EVENT>(MSG_UNIT_EVENT);
        event.kind = c.kind;
        // Addressed to the player's id.
        event.targetId = 1000;
        event.value = 33;
        Bytes m = Bundle({});
        Append(m, BytesOf(event));
        ASSERT_EQ(Dispatch(m), 1);
        EXPECT_EQ(SiegeWindow::deadline[c.slot], GameClock + c.after);
        EXPECT_EQ(SiegeWindow::value[c.slot], 33);
        // The other slot must keep its 0, so that the two records can run side by side.
        EXPECT_EQ(SiegeWindow::value[1 - c.slot], 0);
    }
}

TEST_F(DispatcherTest, TheSiegeRecordAddsItsCountersAndTimesWhatIsLeft) {
    SiegeWindow::castle = {};
    // Starting above 0 shows that the gains are added, not stored: 10 + 3 = 13 and 20 + 400 = 420.
    // A gain of 400 does not fit in one byte, so the full 16 bits must be read.
    SiegeWindow::counters[0] = 10;
    SiegeWindow::counters[1] = 20;
    sCASTLE_STATE_EVENT castle = MakeCastleStateEvent(1000);
    castle.state = 1;
    castle.elapsedSeconds = 600;  // the low half of the pair at +28
    castle.totalSeconds = 3725;   // the high half
    castle.counterGains[0] = 3;   // +32
    castle.counterGains[1] = 400; // +34
    Bytes m = Bundle({});
    Append(m, BytesOf(castle));
    ASSERT_EQ(Dispatch(m), 1);
    EXPECT_EQ(SiegeWindow::counters[0], 13);
    EXPECT_EQ(SiegeWindow::counters[1], 420);
    // 3125 seconds left: 52 minutes and 5 seconds.
    EXPECT_EQ(SiegeWindow::hud.hours, 0);
    EXPECT_EQ(SiegeWindow::hud.minutes, 52);
    EXPECT_EQ(SiegeWindow::hud.seconds, 5);
}

TEST_F(DispatcherTest, ADecidedSiegeLocksAttacksOnlyWhenItEndsARunningOne) {
    struct Case {
        int16_t before, after;
        int lock;
    };
    // Going from 1 to 3 locks attacks for 400 steps. A repeated 3 must not start the lock again, a
    // 3 without a running siege must not start it at all, and neither does an end in state 2.
    const Case cases[] = {{1, 3, 400}, {3, 3, 0}, {0, 3, 0}, {1, 2, 0}};
    Saved lock(&AttackLockSteps, sizeof AttackLockSteps);
    for (const Case& c : cases) {
        AttackLockSteps = 0;
        SiegeWindow::castle = {};
        SiegeWindow::castle.state = c.before;
        sCASTLE_STATE_EVENT castle = MakeCastleStateEvent(1000);
        castle.state = c.after;
        Bytes m = Bundle({});
        Append(m, BytesOf(castle));
        ASSERT_EQ(Dispatch(m), 1);
        EXPECT_EQ(AttackLockSteps, c.lock) << c.before << " -> " << c.after;
    }
}

TEST_F(DispatcherTest, AnEndedSiegeSendsToTheCastleFieldEveryoneButTheOwnersClan) {
    // A clan code as the character carries it, with the server's digits, and the castle's owner as
    // the siege record names it: the same clan.
    constexpr int32_t RAW_CLAN = 112000077;
    const int32_t owner = NormalizeClanCode(RAW_CLAN);
    // Guards the test's premise: if normalising left the code unchanged, the two owner cases below
    // would be the same case.
    ASSERT_NE(owner, RAW_CLAN);
    struct Case {
        const char* name;
        int16_t before;
        int32_t clan;
        int warps;
    };
    // Leaving state 1 for 0 warps the player once unless his clan is the owner. Both sides have to
    // be normalised for that comparison, or an owner whose code carries the server's digits would
    // be sent away. Without a running siege before, a state of 0 is no end and warps nobody.
    const Case cases[] = {
        {"no clan", 1, 0, 1},
        {"another clan", 1, 100000078, 1},
        {"the owner's clan, with the server's digits", 1, RAW_CLAN, 0},
        {"the owner's clan, normalised", 1, owner, 0},
        {"no siege was running", 0, 0, 0},
    };
    ScopedBytes<sWARP_LOG> warps{WarpLog};
    ScopedValue<DWORD> statBlock{StatBlockTime, GameClock};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since the counts below are per case.
        WarpLog = {};
        own_->smCharInfo.clanCode = c.clan;
        SiegeWindow::castle = {};
        SiegeWindow::castle.state = c.before;
        SiegeWindow::castle.ownerClan = owner;
        sCASTLE_STATE_EVENT castle = MakeCastleStateEvent(1000);
        castle.state = 0;
        castle.ownerClan = owner;
        Bytes m = Bundle({});
        Append(m, BytesOf(castle));
        ASSERT_EQ(Dispatch(m), 1);
        EXPECT_EQ(WarpLog.warps, c.warps);
        if (c.warps) {
            EXPECT_EQ(WarpLog.lastField, 33);
        }
    }
}

TEST_F(DispatcherTest, GroundItemsAreShownOnceAndRefreshedThenClosed) {
    ASSERT_EQ(Dispatch(GroundItems(2, 2, 100)), 1);
    EXPECT_EQ(ItemsInUse(), 2);
    DropItem* item = FindGroundItem(100, 5000);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->linkKind, 1);
    // Moves the clock so that a refreshed time differs from the one the item was first given.
    GameClock += 777;
    // Names the first of the two shown items again, at x 100.
    ASSERT_EQ(Dispatch(GroundItems(1, 1, 100)), 1);
    EXPECT_EQ(ItemsInUse(), 2); // already shown: only its seen-time
    EXPECT_EQ(item->dropTime, GameClock);

    // The item to close is named by its x and z, the same pair that finds it. The one at x 101
    // stays.
    ASSERT_EQ(Dispatch(BytesOf(MakeGroundItemGone(100, 0, 5000))), 1);
    EXPECT_EQ(FindGroundItem(100, 5000), nullptr);
    EXPECT_EQ(ItemsInUse(), 1);
}

TEST_F(DispatcherTest, AnAttackResultWithAWrongCheckWordChangesNothing) {
    smUNIT* unit = AddUnit(7);
    sUNIT_HIT m = MakeMessage<sUNIT_HIT>(MSG_ATTACK_RESULT);
    m.attackerId = 7;
    m.targetId = 4321;
    // The word is computed after the ids are filled in, because it depends on the message's
    // contents; adding 1 makes it wrong by the least amount.
    m.check = MakeAttackResultCheck(&m) + 1;
    // A wrong word still gives 1: the message is dropped without being reported as refused, so the
    // pending attack is what has to be looked at.
    ASSERT_EQ(Dispatch(BytesOf(m)), 1);
    EXPECT_EQ(unit->pendingAttack.targetId, 0);
    m.check = MakeAttackResultCheck(&m);
    ASSERT_EQ(Dispatch(BytesOf(m)), 1);
    EXPECT_EQ(unit->pendingAttack.targetId, 4321);
}

// No test unit has an id of 5000 or above, so the information reaches the cache alone. The number
// in the name shows the order in which the messages were applied.
Bytes MonsterInfo(int i) {
    smUNITINFO info{};
    std::snprintf(info.szName, sizeof info.szName, "monster%d", i);
    info.kind = UNIT_KIND_MONSTER;
    return BytesOf(MakeUnitInfo(info, 5000 + i, 0, 0, 0));
}

TEST_F(DispatcherTest, UnitsAndGroundItemsGoStaleWhileLoadingAndTheFirstSixtyFourAreReplayedInOrder) {
    smUNIT* unit = AddUnit(7);
    LoadingBusyFlag = 1;
    // Dropped, yet the result is 1. Positions and ground items are sent again and again, so an old
    // one is not worth a place in the queue.
    EXPECT_EQ(Dispatch(UnitState(7, 900, 0)), 1);
    EXPECT_EQ(Dispatch(GroundItems(1, 1, 1)), 1);
    EXPECT_EQ(HeldMessageCount(), 0);
    // More than the queue holds, each a monster's information that the cache keeps in the order it
    // is applied; one malformed message among them.
    constexpr int SENT = 100;
    const Bytes warp = WarpTo(999);
    int held = 0, monstersHeld = 0;
    for (int i = 0; i < SENT; ++i) {
        // With a limit of 64 the result is 1 until the queue is full and 0 from then on. Monsters
        // 0 to 25 are held, then the warp, then monsters 26 to 62. Monster 63 is the first one
        // turned away.
        const int fits = held < HELD_MESSAGE_LIMIT;
        ASSERT_EQ(Dispatch(MonsterInfo(i)), fits) << i;
        held += fits;
        monstersHeld += fits;
        if (i == SENT / 4) {
            // The malformed warp is taken here, because a message is held without being examined.
            // It is judged when it is replayed.
            ASSERT_EQ(Dispatch(warp), 1);
            ++held;
        }
    }
    // The warp occupies one of the places, which leaves 63 for monsters.
    ASSERT_EQ(monstersHeld, HELD_MESSAGE_LIMIT - 1);
    EXPECT_EQ(HeldMessageCount(), HELD_MESSAGE_LIMIT);
    EXPECT_EQ(ReplayHeldMessages(), 0); // the pump is active: untouched
    EXPECT_EQ(HeldMessageCount(), HELD_MESSAGE_LIMIT);
    // Holding must not apply anything early.
    EXPECT_EQ(UnitInfoCache.count, 0);

    LoadingBusyFlag = 0;
    // The malformed warp in the middle is skipped over and does not stop the replay: the monsters
    // behind it are in the cache too, as the next lines show.
    EXPECT_EQ(ReplayHeldMessages(), 1);
    EXPECT_EQ(HeldMessageCount(), 0);
    ASSERT_EQ(UnitInfoCache.count, monstersHeld);
    for (int i = 0; i < monstersHeld; ++i)
        EXPECT_EQ(std::string(UnitInfoCache.info[i].smCharInfo.szName), "monster" + std::to_string(i));
    // Still 0: the state that came during the load was dropped, not delayed.
    EXPECT_EQ(unit->pX, 0);
    EXPECT_EQ(ItemsInUse(), 0);
    // Equal counts mean an empty queue, and the next load has to start from there.
    EXPECT_EQ(ReceiveDispatcher.heldReadCount, ReceiveDispatcher.heldWriteCount);
    EXPECT_EQ(ReplayHeldMessages(), 1); // empty
    // The next load holds again from an empty queue.
    LoadingBusyFlag = 1;
    EXPECT_EQ(Dispatch(MonsterInfo(SENT)), 1);
    EXPECT_EQ(HeldMessageCount(), 1);
}

TEST_F(DispatcherTest, DuringALoadEveryUnitStreamCodeIsDroppedAndAChatLineIsHeld) {
    struct Case {
        uint32_t code;
        int held;
    };
    // The messages are 64 zeroed bytes behind a code and would not all be well formed. Only the
    // code decides whether one is dropped or held, and the result is 1 either way.
    const Case cases[] = {
        {MSG_UNIT_STATE, 0},     {MSG_UNIT_STATE_B, 0}, {MSG_UNIT_STATE_C, 0},     {MSG_UNIT_STATE_PACKED, 0},
        {MSG_UNIT_INFO, 0},      {MSG_UNIT_HIT, 0},     {MSG_GROUND_ITEMS, 0},     {MSG_ATTACK_RESULT, 0},
        {MSG_UNIT_INFO_FULL, 1}, {MSG_UNIT_STATE_D, 1}, {MSG_GROUND_ITEM_GONE, 1}, {MSG_CHAT, 1},
    };
    LoadingBusyFlag = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // Emptied for each case, so that the count is 0 or 1 and cannot be pushed on by earlier
        // cases.
        ClearHeldMessages();
        EXPECT_EQ(Dispatch(Message(c.code, 64)), 1);
        EXPECT_EQ(HeldMessageCount(), c.held);
    }
}

TEST_F(DispatcherTest, AMessageArrivingAfterALoadEndedIsHandledAfterWhatTheLoadHeld) {
    smUNIT* unit = AddUnit(7);
    auto info = [](const char* name) {
        smUNITINFO i{};
        std::strcpy(i.szName, name);
        return BytesOf(MakeUnitInfo(i, 7, 0, 0, 0));
    };
    // Goes through ReceiveMessage and not DispatchServerMessage, because it is this outer step
    // that replays what is held before it handles the new message.
    auto arrive = [this](const Bytes& m) {
        std::memset(static_cast<void*>(record_.get()), 0, 64);
        record_->size = static_cast<int32_t>(m.size());
        std::memcpy(record_->data, m.data(), m.size());
        return ReceiveMessage(record_.get());
    };
    LoadingBusyFlag = 1;
    ASSERT_EQ(arrive(info("Oswin")), 1);
    EXPECT_EQ(HeldMessageCount(), 1);
    EXPECT_EQ(unit->smCharInfo.szName[0], 0);
    // The load is over; the next message comes before the frame that replays the held one.
    LoadingBusyFlag = 0;
    // Both messages name the same unit. Handled in the wrong order, the held older name would
    // overwrite the newer one and remain.
    ASSERT_EQ(arrive(info("Oswin the Warden")), 1);
    EXPECT_EQ(HeldMessageCount(), 0);
    // Nothing is left by then, and an empty replay also gives 1.
    EXPECT_EQ(ReplayHeldMessages(), 1); // the frame's replay
    EXPECT_STREQ(unit->smCharInfo.szName, "Oswin the Warden");
}

TEST_F(DispatcherTest, AFloodDuringALoadKeepsTheQueueBoundedAndTheRecordPartsArrive) {
    Saved keptRecord(&CharRecordRecvBuffer, sizeof CharRecordRecvBuffer);
    BeginCharRecordRecv(&CharRecordRecvBuffer);
    // Cleared after the buffer is prepared, so the 1 expected at the end must have been set by the
    // arriving parts.
    CharRecordRecvBuffer.active = 0;
    // The largest record: every part but its last, spread through the flood, so the record stays
    // incomplete and its received flags show which parts came through.
    auto record = std::make_unique<sCHAR_RECORD>();
    std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
    record->size = CHAR_RECORD_SIZE;
    record->code = MSG_RECORD_DATA;
    // One short of the maximum. A complete record would be processed further, and the flags would
    // then no longer be there to compare.
    constexpr int PARTS = RECORD_PART_MAX - 1;
    std::vector<Bytes> parts;
    for (int i = 0; i < PARTS; ++i) {
        auto part = std::make_unique<sRECORD_PART>();
        const int size = BuildRecordPart(record.get(), i, part.get());
        ASSERT_GT(size, 0) << i;
        const BYTE* at = reinterpret_cast<const BYTE*>(part.get());
        // Each part is cut to the size its builder reports, so message and record sizes agree.
        parts.emplace_back(at, at + size);
    }
    // A warp to a field that does not exist: held like any message, changing nothing when replayed.
    const Bytes filler = WarpTo(999);

    LoadingBusyFlag = 1;
    constexpr int FLOOD = 20000;
    int nextPart = 0, mostHeld = 0;
    for (int i = 0; i < FLOOD; ++i) {
        // The result is left unread: it is 1 for the first fillers and 0 once the queue is full.
        Dispatch(filler);
        // The first part goes in after 1000 fillers, long after the limit of 64 is reached. 20000
        // messages give 20 such openings, and the assertion after the loop makes sure they were
        // enough for all the parts.
        if (i % 1000 == 999 && nextPart < PARTS) {
            ASSERT_EQ(Dispatch(parts[nextPart]), 1) << "part " << nextPart;
            ++nextPart;
        }
        mostHeld = std::max(mostHeld, HeldMessageCount());
    }
    ASSERT_EQ(nextPart, PARTS);
    // Record parts are held beyond the limit, fillers are not, so the queue grows by exactly one
    // place per part. Losing a part would leave the character's record incomplete for good.
    EXPECT_EQ(mostHeld, HELD_MESSAGE_LIMIT + PARTS);
    EXPECT_EQ(ReceiveDispatcher.heldWriteCount - ReceiveDispatcher.heldReadCount, HELD_MESSAGE_LIMIT + PARTS);

    LoadingBusyFlag = 0;
    EXPECT_EQ(ReplayHeldMessages(), 1);
    EXPECT_EQ(HeldMessageCount(), 0);
    EXPECT_EQ(CharRecordRecvBuffer.active, 1);
    // Flags from PARTS on stay 0: the part left out and the places no record reaches.
    for (int i = 0; i < RECORD_PART_FLAGS; ++i)
        EXPECT_EQ(CharRecordRecvBuffer.received[i], i < PARTS) << i;
}

TEST_F(DispatcherTest, TheServerTimeReplacesTheGameTimeFromElevenMinutesApart) {
    struct Case {
        int gameMinutes;
        int serverMinutes;
        int after;
    };
    // Ten minutes apart keeps the game's own time and eleven replaces it, in both directions.
    // Small differences are tolerated so that the clock does not jump with each answer.
    const Case cases[] = {{1000, 1010, 1000}, {1000, 1011, 1011}, {1000, 990, 1000}, {1000, 989, 989}};
    // The clock stands still, so the answer time can be compared with it.
    testing_support::ScopedManualClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverMinutes);
        GameMinutes = c.gameMinutes;
        Bytes m = Message(MSG_ALIVE_MAIN, 24);
        // The server's time is in milliseconds. The extra 799 show that a started minute is cut
        // off and not rounded up, or 1010 would become 1011 and cross the limit.
        Put(m, 16, c.serverMinutes * GAME_MINUTE_MS + 799);
        ASSERT_EQ(Dispatch(m), 1);
        EXPECT_EQ(GameMinutes, c.after);
        EXPECT_EQ(ServerLinks.answerTime[LINK_MAIN], GetTickCount());
    }
}

TEST_F(DispatcherTest, TimerClearsTouchOnlyKindsWhoseSlotsRanOut) {
    PremiumState = {};
    // A slot has run out when its current time has reached its end: 500 of 500 is over, 500 of 900
    // still runs.
    const auto slot = [](int32_t kind, DWORD current, DWORD end) {
        TimedItemSlot s{};
        s.kind = kind;
        s.time[0] = current;
        s.time[1] = end;
        return s;
    };
    PremiumState.slots[0] = slot(1, 500, 500); // run out
    PremiumState.slots[1] = slot(2, 500, 900); // still running
    PremiumState.values[1][0] = 11;
    PremiumState.values[2][0] = 22;
    // The smallest carried message: 8 bytes of size and code in an outer message of 16. The
    // clear's meaning lies in the outer code.
    ASSERT_EQ(Dispatch(Relay(MSG_TIMER_CLEAR_A, 8, 16)), 1);
    EXPECT_EQ(PremiumState.values[1][0], 0);
    EXPECT_EQ(PremiumState.values[2][0], 22);

    PremiumState.slots[2] = slot(18, 1, 9); // F: run out or not
    PremiumState.premiumTime = 3600;
    ASSERT_EQ(Dispatch(Relay(MSG_TIMER_CLEAR_F, 8, 16)), 1);
    // Clearing the premium time also puts its kind back to 1.
    EXPECT_EQ(PremiumState.premiumTime, 0);
    EXPECT_EQ(PremiumState.premiumTimeKind, 1);

    Bytes stop = Message(MSG_TIMER_STOP, 16);
    // The kind to stop is the word at offset 12.
    Put(stop, 12, 2);
    ASSERT_EQ(Dispatch(stop), 1);
    // A stop moves the end back to the current time, 500 here. The slot then counts as run out for
    // later clears as well.
    EXPECT_EQ(PremiumState.slots[1].time[1], PremiumState.slots[1].time[0]);
}

// Each clear and stop row touches its own kinds' values and pets, and nothing else.
TEST_F(DispatcherTest, TimerClearsAndStopsChangeTheValuesOfTheirRows) {
    testing_support::ScopedValue<int32_t> pet{GuidePet::shown, 0};
    testing_support::ScopedValue<int32_t> pcPet{PcBangGuidePet::shown, 0};
    testing_support::ScopedValue<sGUIDE_PET_STATE> petState{GuidePetState, GuidePetState};
    struct Cleared {
        int kind, index;
    };
    struct Case {
        const char* what;
        uint32_t code;
        int kind; // the run-out slot's kind (a clear) or the stopped kind (a stop)
        std::vector<Cleared> cleared;
        bool guidePetValue, premiumAttack, petHidden, pcPetHidden;
    };
    // A clear acts on the kinds that belong to its code: a slot of kind 5 does nothing under C,
    // and kind 13 does nothing under D although C clears it. A stop uses another numbering than
    // the values it clears: stopping 7 clears kind 13, and stopping 14 or 15 clears kind 5.
    const Case cases[] = {
        {"B 5", MSG_TIMER_CLEAR_B, 5, {{5, 0}, {5, 1}}, false, false, false, false},
        {"B 6", MSG_TIMER_CLEAR_B, 6, {{6, 0}, {6, 1}}, false, false, false, false},
        {"B 7", MSG_TIMER_CLEAR_B, 7, {{7, 0}}, false, false, false, true},
        {"C 8", MSG_TIMER_CLEAR_C, 8, {{8, 0}}, true, true, true, false},
        {"C 9", MSG_TIMER_CLEAR_C, 9, {}, true, false, true, false},
        {"C 10", MSG_TIMER_CLEAR_C, 10, {}, true, false, true, false},
        {"C 11", MSG_TIMER_CLEAR_C, 11, {}, true, true, true, false},
        {"C 12", MSG_TIMER_CLEAR_C, 12, {{12, 0}}, false, false, false, false},
        {"C 13", MSG_TIMER_CLEAR_C, 13, {{13, 0}, {13, 1}}, false, false, false, false},
        {"C not its kind", MSG_TIMER_CLEAR_C, 5, {}, false, false, false, false},
        {"D 12", MSG_TIMER_CLEAR_D, 12, {{12, 0}}, false, false, false, false},
        {"D not 13", MSG_TIMER_CLEAR_D, 13, {}, false, false, false, false},
        {"E 14", MSG_TIMER_CLEAR_E, 14, {{14, 0}}, false, false, false, false},
        {"E 17", MSG_TIMER_CLEAR_E, 17, {{17, 0}}, false, false, false, false},
        {"A 4", MSG_TIMER_CLEAR_A, 4, {{4, 0}}, false, false, false, false},
        {"stop 6", MSG_TIMER_STOP, 6, {{6, 0}}, false, false, false, false},
        {"stop 7 clears kind 13", MSG_TIMER_STOP, 7, {{13, 0}}, false, false, false, false},
        {"stop 8", MSG_TIMER_STOP, 8, {}, false, false, true, false},
        {"stop 11", MSG_TIMER_STOP, 11, {}, false, false, true, false},
        {"stop 12", MSG_TIMER_STOP, 12, {}, false, false, false, true},
        {"stop 14 clears kind 5", MSG_TIMER_STOP, 14, {{5, 0}, {5, 1}}, false, false, false, false},
        {"stop 15 clears kind 5", MSG_TIMER_STOP, 15, {{5, 0}, {5, 1}}, false, false, false, false},
        {"stop 3", MSG_TIMER_STOP, 3, {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PremiumState = {};
        // Each kind gets its own non-zero value, 100 plus its number, so a clear that hits a
        // neighbouring kind is seen.
        for (int k = 0; k < PREMIUM_KIND_MAX; ++k)
            PremiumState.values[k][0] = PremiumState.values[k][1] = 100 + k;
        PremiumState.guidePetValue = 7;
        PremiumState.slots[0].kind = c.kind;
        PremiumState.slots[0].time[0] = PremiumState.slots[0].time[1] = 500; // run out
        own_->smCharInfo.premiumAttack = 9;
        // Both pets start visible, so hiding the wrong one shows.
        GuidePet::shown = PcBangGuidePet::shown = 1;
        if (c.code == MSG_TIMER_STOP) {
            PremiumState.slots[0].time[1] = 900; // a stop makes it run out
            Bytes stop = Message(MSG_TIMER_STOP, TIMER_STOP_SIZE);
            Put(stop, 12, c.kind);
            ASSERT_EQ(Dispatch(stop), 1);
            // The stopped slot's end comes back from 900 to its current time.
            EXPECT_EQ(PremiumState.slots[0].time[1], 500u);
        } else {
            ASSERT_EQ(Dispatch(Relay(c.code, 8, 16)), 1);
        }
        // Goes over all values, not just the ones that should be cleared, because an extra cleared
        // value is as wrong as a missing one.
        for (int k = 0; k < PREMIUM_KIND_MAX; ++k)
            for (int i = 0; i < 2; ++i) {
                bool zero = false;
                for (const Cleared& x : c.cleared)
                    zero = zero || (x.kind == k && x.index == i);
                EXPECT_EQ(PremiumState.values[k][i], zero ? 0 : 100 + k) << "kind " << k << " value " << i;
            }
        EXPECT_EQ(PremiumState.guidePetValue, c.guidePetValue ? 0 : 7);
        EXPECT_EQ(own_->smCharInfo.premiumAttack, c.premiumAttack ? 0 : 9);
        EXPECT_EQ(GuidePet::shown, c.petHidden ? 0 : 1);
        EXPECT_EQ(PcBangGuidePet::shown, c.pcPetHidden ? 0 : 1);
    }
}

TEST_F(DispatcherTest, StartScreenAnswersReachTheScreensInCopiesThatOutliveTheRecord) {
    Bytes list = Message(MSG_CHAR_LIST, 120);
    // Eight bytes: the seven letters and the closing zero.
    std::memcpy(list.data() + 8, "Brannoc", 8);
    ASSERT_EQ(Dispatch(list), 1);
    const void* kept = GetKeptStartScreenReply(MSG_CHAR_LIST);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, static_cast<const void*>(record_->data));
    // The record's area is reused for the next message; the kept copy stays.
    ASSERT_EQ(Dispatch(BytesOf(MakeClientFlag(0))), 1);
    // The record now holds the flag message, so equality with the original list proves that the
    // reply was copied and not pointed to.
    EXPECT_EQ(std::memcmp(kept, list.data(), list.size()), 0);

    // Exactly one row: 44 bytes of list head and 108 of row, with row 0 chosen at offset 40.
    Bytes servers = Message(MSG_SERVER_LIST, 44 + 108);
    Put(servers, 24, 1700000000);
    Put(servers, 36, 1);
    Put(servers, 40, 0);
    ASSERT_EQ(Dispatch(servers), 1);
    // The word at 24 sets two clocks, the server's time and the one quests use.
    EXPECT_EQ(ServerClockTime, 1700000000u);
    EXPECT_EQ(QuestServerTime, 1700000000u);
    EXPECT_NE(GetKeptStartScreenReply(MSG_SERVER_LIST), nullptr);
}

// The clan web row is row n of 108 bytes: hosts at 76 and 96, ports at 136 and 140 from its
// start (44 + 108 n), with the ticket at 28 of the list.
TEST_F(DispatcherTest, TheServerListsClanRowConfiguresTheClanWebService) {
    testing_support::ScopedBytes<decltype(clanWebHost)> host{clanWebHost};
    testing_support::ScopedBytes<decltype(clanImageHost)> imageHost{clanImageHost};
    testing_support::ScopedValue<int> port{clanWebPort, 0};
    testing_support::ScopedValue<int> imagePort{clanImagePort, 0};
    // Read and restored by hand through its own load and assignment, not with the helper that the
    // plain integers use.
    const int ticket = ClanWebTicket.load();
    testing_support::OnExit restoreTicket([ticket] { ClanWebTicket = ticket; });
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        // Room for both rows in either pass, 260 bytes, so row 1 is inside the message.
        Bytes servers = Message(MSG_SERVER_LIST, 44 + 2 * 108);
        // For row 1 the hosts are at 184 and 204 and the ports at 244 and 248.
        const int at = 108 * row;
        std::memcpy(servers.data() + at + 76, "clan.example", 13);
        std::memcpy(servers.data() + at + 96, "marks.example", 14);
        // Ports and ticket differ between the passes, so values left from row 0 cannot satisfy the
        // second pass.
        Put(servers, at + 136, 8080 + row);
        Put(servers, at + 140, 9090 + row);
        Put(servers, 28, 4242 + row);
        // Stays 1 while the chosen row is 1, so this word does not bound the row number.
        Put(servers, 36, 1);
        Put(servers, 40, row);
        ASSERT_EQ(Dispatch(servers), 1);
        EXPECT_STREQ(clanWebHost, "clan.example");
        EXPECT_STREQ(clanImageHost, "marks.example");
        EXPECT_EQ(clanWebPort, 8080 + row);
        EXPECT_EQ(clanImagePort, 9090 + row);
        EXPECT_EQ(ClanWebTicket.load(), 4242 + row);
    }
}

TEST(UnpackNameList, WalksNamesWithinTheMessageOnly) {
    // Builds the list by hand: 28 bytes of head with the count at 24, then for each entry a 4-byte
    // id, the name and its zero. The names are packed, so an entry's place depends on the lengths
    // before it.
    auto make = [](int count, const std::vector<std::pair<int, std::string>>& entries) {
        Bytes m(28, 0);
        std::memcpy(m.data() + 24, &count, 4);
        for (const auto& e : entries) {
            const BYTE* id = reinterpret_cast<const BYTE*>(&e.first);
            m.insert(m.end(), id, id + 4);
            m.insert(m.end(), e.second.begin(), e.second.end());
            m.push_back(0);
        }
        return m;
    };
    struct Case {
        const char* name;
        Bytes message;
        // On failure the count is not reset: it tells how many names were read before the list
        // stopped making sense, one for the list that is cut in its second name.
        int ok, count;
    };
    // Longer than an entry can keep. The walk still has to pass all 40 characters to find where
    // the entry ends, while the copy stops at 31.
    const std::string longName(40, 'x');
    Bytes cut = make(2, {{1, "Velka"}, {2, "Orrin"}});
    cut.resize(cut.size() - 1); // the last name's zero is missing
    const Case cases[] = {
        {"two names", make(2, {{1, "Velka"}, {2, "Orrin"}}), 1, 2},
        {"no names", make(0, {}), 1, 0},
        {"negative count", make(-1, {}), 0, 0},
        {"64 names", make(64, {}), 0, 0},
        {"count beyond the entries", make(3, {{1, "Velka"}}), 0, 1},
        {"an unterminated last name", cut, 0, 1},
        {"a long name keeps 31 characters", make(1, {{9, longName}}), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sNAME_LIST_ENTRY out[NAME_LIST_MAX];
        // Filled with -1, so a count of 0 must have been written by the call.
        int count = -1, end = -1;
        EXPECT_EQ(UnpackNameList(c.message.data(), static_cast<int>(c.message.size()), out, &count, &end),
                  c.ok);
        EXPECT_EQ(count, c.count);
        if (c.ok && c.count) {
            EXPECT_LE(end, static_cast<int>(c.message.size()));
        }
        if (c.count && c.ok) {
            EXPECT_LE(std::strlen(out[c.count - 1].name), 31u);
        }
    }
}

} // namespace
