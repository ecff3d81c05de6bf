#include "server/players/unit_streams.h"

#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "protocol/unit_info_messages.h"
#include "protocol/unit_streams.h"
#include "messages/party_messages.h"
#include "server/core/player_table.h"
#include "server/players/player_messages.h"
#include "server/world/server_world.h"
#include "support/scripted_client.h"
#include "units/unit.h"
#include "units/unit_messages.h"

#include "server_fixture.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <set>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

struct Record {
    uint32_t code;
    int32_t size;
    int32_t serial; // the unit's id
    int32_t word12; // a stream's value, the mark of the player's stream; a single position's x
};
struct Bundle {
    uint32_t code = 0;
    int32_t size = 0, count = 0;
    uint32_t tag = 0;
    std::vector<Record> records;
    std::vector<BYTE> bytes;
};

Bundle Parse(const std::vector<BYTE>& m) {
    Bundle b;
    b.bytes = m;
    smPACKET_HEADER head;
    if (!ReadMessage(m.data(), static_cast<int>(m.size()), &head)) return b;
    b.size = head.size;
    b.code = head.code;
    sUNIT_BUNDLE bundle;
    if (b.code != MSG_UNIT_INFO || !ReadMessage(m.data(), static_cast<int>(m.size()), &bundle)) return b;
    b.count = bundle.count;
    b.tag = bundle.tag;
    // Every sub-message starts as a stream's header does: size, code, id, then a word of its own.
    constexpr size_t SUB_READ = offsetof(TransUnitStream, streamValue) + 4;
    static_assert(offsetof(TransUnitStream, id) == offsetof(sUNIT_STATE, id) &&
                  offsetof(TransUnitStream, streamValue) == offsetof(sUNIT_STATE, x));
    size_t at = UNIT_BUNDLE_HEADER;
    while (at + SUB_READ <= m.size()) {
        TransUnitStream sub{};
        std::memcpy(&sub, m.data() + at, SUB_READ);
        Record r{sub.head.code, sub.head.size, sub.id, sub.streamValue};
        b.records.push_back(r);
        if (r.size < static_cast<int32_t>(sizeof(smPACKET_HEADER))) break;
        at += static_cast<size_t>(r.size);
    }
    return b;
}

class StreamTest : public ServerTest {
  protected:
    void SetUp() override {
        Start();
        dieMotion.stateCode = MOTION_STATE_DIE;
    }
    void TearDown() override {
        if (ServerUnits)
            for (int i = 0; i < SERVER_UNIT_COUNT; ++i) {
                ServerUnits[i].inUse = 0;
                ServerUnits[i].motion = nullptr;
                ServerUnits[i].streamPacketSize = 0;
            }
        ServerTest::TearDown();
    }

    std::vector<Bundle> Bundles(const Client& c) {
        std::vector<Bundle> out;
        for (const auto& m : Drain(c))
            out.push_back(Parse(m));
        return out;
    }

    // A server unit at (x, z) map units with a state record of size bytes.
    smUNIT& Unit(int index, int serial, int x, int z, int size = 100) {
        smUNIT& u = ServerUnits[index];
        u.inUse = 1;
        u.serverId = static_cast<uint32_t>(serial);
        u.pX = x * 256;
        u.pZ = z * 256;
        u.motion = nullptr;
        std::memset(u.streamPacket, 0, static_cast<size_t>(size));
        TransUnitStream head = MakeUnitStreamHeader(serial, 0, 0);
        head.head.size = size;
        std::memcpy(u.streamPacket, &head, sizeof head);
        u.streamPacketSize = size;
        return u;
    }

    // A ring stream of the player marked with n, taken through the intake.
    static std::vector<BYTE> PlayerStream(rsPLAYINFO* p, int n) {
        TransUnitStream head = MakeUnitStreamHeader(p->dwSerial, 2, 0);
        head.streamValue = n;
        head.fields[0] = head.fields[1] = -1;
        std::vector<BYTE> m(static_cast<size_t>(UnitStreamSize(2, 0)));
        UnitStreamWriter out(m.data(), static_cast<int>(m.size()), head);
        // The records stand where the player is.
        smUNIT_RING_RECORD r{};
        r.x = p->x;
        r.y = p->y;
        r.z = p->z;
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(out.AddRecord(0, r));
        out.Finish();
        return m;
    }
    static void Moves(rsPLAYINFO* p, int n) {
        const std::vector<BYTE> m = PlayerStream(p, n);
        EXPECT_EQ(TakeUnitStream(p, MessageReader(m.data(), static_cast<int>(m.size()))), 1);
    }
    static void Stands(rsPLAYINFO* p) {
        const sUNIT_STATE m = MakeUnitState(p->dwSerial, p->x, p->y, p->z);
        EXPECT_EQ(TakeUnitStream(p, MessageReader(&m, static_cast<int>(sizeof m))), 1);
    }

    // The serials (or stream marks) the bundles list, full and short.
    static std::vector<int32_t> Listed(const std::vector<Bundle>& bundles, uint32_t code) {
        std::vector<int32_t> out;
        for (const Bundle& b : bundles)
            for (const Record& r : b.records)
                if (r.code == code) out.push_back(code == MSG_UNIT_STATE ? r.serial : r.word12);
        return out;
    }

    smMOTIONDEF dieMotion{};
};

TEST_F(StreamTest, UnitStreamListsNearUnitsInFullFarOnesShortAndLeavesFarDeadOut) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    Unit(10, 0x2010, 100, 0);                     // near: full
    Unit(11, 0x2011, 0, 600);                     // far: short
    Unit(12, 0x2012, 700, 0).motion = &dieMotion; // far and dead: left out
    Unit(13, 0x2013, 536, 0).motion = &dieMotion; // within 0x48000 and dead: full
    Unit(14, 0x2014, 1100, 0);                    // beyond 0x120000: left out
    Unit(15, 0x2015, 0, 4100);                    // an axis 4096 or more apart: left out
    ASSERT_EQ(SendUnitStream(p), 1);
    const std::vector<Bundle> got = Bundles(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tag, 0x80000000u);
    EXPECT_EQ(got[0].count, 3);
    EXPECT_EQ(got[0].size, static_cast<int32_t>(got[0].bytes.size()));
    std::set<int32_t> full;
    for (const Record& r : got[0].records)
        if (r.code == MSG_UNIT_STATE_PACKED) full.insert(r.serial);
    EXPECT_EQ(full, (std::set<int32_t>{0x2010, 0x2013}));
    EXPECT_EQ(Listed(got, MSG_UNIT_STATE), std::vector<int32_t>{0x2011});
    EXPECT_EQ(ServerUnits[10].watchCountdown, UNIT_WATCH_STEPS);
    EXPECT_EQ(ServerUnits[11].watchCountdown, UNIT_WATCH_STEPS);
    EXPECT_EQ(p->nStreamsSent, 1);
}

TEST_F(StreamTest, UnitStreamStaysWithinItsBytesAndGoesOnWhereItStopped) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    for (int i = 0; i < 6; ++i)
        Unit(100 + i, 0x2100 + i, 10 * i, 0, 1000);
    ASSERT_EQ(SendUnitStream(p), 1);
    std::vector<Bundle> got = Bundles(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_LE(got[0].size, UNIT_BUNDLE_LIMIT);
    EXPECT_EQ(got[0].count, 4);
    EXPECT_EQ(p->nNextUnit, 104);
    ASSERT_EQ(SendUnitStream(p), 1);
    got = Bundles(a);
    ASSERT_EQ(got.size(), 1u);
    // The pass starts at the first unit left out and wraps round to the others.
    ASSERT_EQ(got[0].count, 4);
    EXPECT_EQ(got[0].records[0].serial, 0x2104);
    EXPECT_EQ(got[0].records[1].serial, 0x2105);
    EXPECT_EQ(got[0].records[2].serial, 0x2100);
}

// The room left is judged by a unit's whole state record even when the unit is far enough to go
// as a short record that would still fit: the unit starts the next message.
TEST_F(StreamTest, UnitStreamJudgesTheRoomByTheWholeStateRecord) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    for (int i = 0; i < 4; ++i)
        Unit(100 + i, 0x2100 + i, 10 * i, 0, 1000); // 16 + 4,000 bytes
    Unit(104, 0x2104, 700, 0, 1000);                // far: 40 bytes short, 1,000 in full
    ASSERT_EQ(SendUnitStream(p), 1);
    std::vector<Bundle> got = Bundles(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].count, 4);
    EXPECT_EQ(p->nNextUnit, 104);
    ASSERT_EQ(SendUnitStream(p), 1);
    got = Bundles(a);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_FALSE(got[0].records.empty());
    EXPECT_EQ(got[0].records[0].code, MSG_UNIT_STATE);
    EXPECT_EQ(got[0].records[0].serial, 0x2104);
}

TEST_F(StreamTest, UnitStreamStopsPastItsPointsAndPutsTheFocusFirst) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    for (int i = 0; i < 40; ++i)
        Unit(200 + i, 0x2200 + i, 700, i);
    smUNIT& focus = Unit(500, 0x2500, 50, 0);
    p->pFocus = &focus;
    p->dwFocusSerial = 0x2500;
    ASSERT_EQ(SendUnitStream(p), 1);
    std::vector<Bundle> got = Bundles(a);
    ASSERT_EQ(got.size(), 1u);
    // The focus counts 3 points, each short record 1: the pass stops once past 27.
    ASSERT_EQ(got[0].count, 26);
    EXPECT_EQ(got[0].records[0].serial, 0x2500);
    EXPECT_EQ(p->pFocus, &focus);
    // A focus out of range is let go.
    focus.pX = 900 * 256;
    ASSERT_EQ(SendUnitStream(p), 1);
    Bundles(a);
    EXPECT_EQ(p->pFocus, nullptr);
}

// The players step hands the unit streams its list of the units in use: a pass over it sends what
// a pass over the whole table sends, call after call, and skips a unit let go after the list.
TEST_F(StreamTest, UnitStreamsWithTheStepsListOfUnitsInUseMatchThePassOverTheWholeTable) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    for (int i = 0; i < 60; ++i) {
        const int index = (i * 37 + 5) % SERVER_UNIT_COUNT; // spread over the table, not in order
        smUNIT& u = Unit(index, 0x3000 + i, (i % 9) * 90, (i % 7) * 150, i % 3 ? 400 : 120);
        if (i % 11 == 0) u.motion = &dieMotion;
    }
    const int released = (20 * 37 + 5) % SERVER_UNIT_COUNT;
    auto passes = [&](bool listed) {
        p->nNextUnit = 1000; // a start in the middle: the pass wraps round
        p->nStreamsSent = 0;
        ServerUnits[released].inUse = 1;
        if (listed) {
            EXPECT_EQ(RefreshUnitsInUse(), 60);
        }
        ServerUnits[released].inUse = 0;
        std::vector<std::vector<BYTE>> sent;
        std::vector<int> nexts;
        for (int call = 0; call < 8; ++call) {
            EXPECT_EQ(SendUnitStream(p), 1);
            for (const Bundle& b : Bundles(a))
                sent.push_back(b.bytes);
            nexts.push_back(p->nNextUnit);
        }
        ForgetUnitsInUse();
        return std::make_pair(sent, nexts);
    };
    const auto whole = passes(false);
    EXPECT_EQ(UnitsInUse(nullptr), nullptr);
    const auto listed = passes(true);
    EXPECT_EQ(listed.second, whole.second);
    ASSERT_EQ(listed.first.size(), whole.first.size());
    for (size_t k = 0; k < whole.first.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Listed({Parse(listed.first[k])}, MSG_UNIT_STATE),
                  Listed({Parse(whole.first[k])}, MSG_UNIT_STATE));
        EXPECT_EQ(listed.first[k], whole.first[k]);
    }
    EXPECT_EQ(UnitsInUse(nullptr), nullptr);
}

// The players step hands the player streams its list of the slots in the game: two hidden
// watchers at one place, one passing the whole table and one the list, get the same bundles and
// keep the same next slot and point counts, round after round, the pass wrapping round the table.
TEST_F(StreamTest, PlayerStreamsWithTheStepsListOfPlayersMatchThePassOverTheWholeTable) {
    Client wa, wb;
    rsPLAYINFO* whole = EnterAt(&wa, 0x1001, 0, 0);
    rsPLAYINFO* listed = EnterAt(&wb, 0x1002, 0, 0);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(listed, nullptr);
    for (rsPLAYINFO* w : {whole, listed})
        w->bHidden = 1; // neither shows in the other's stream
    std::vector<Client> others(24);
    std::vector<rsPLAYINFO*> qs;
    for (int i = 0; i < 24; ++i) {
        qs.push_back(EnterAt(&others[static_cast<size_t>(i)], 0x1100 + i, (i % 6) * 60, (i / 6) * 150));
        ASSERT_NE(qs.back(), nullptr);
    }
    // Gaps in the table: slots whose players are not in the game.
    for (int i : {3, 4, 11, 17})
        qs[static_cast<size_t>(i)]->bInGame = 0;
    Stands(qs[7]);
    const int middle = PlayerSlotOf(qs[12]);
    for (rsPLAYINFO* w : {whole, listed})
        w->nNextPlayer = middle;
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE(round);
        for (size_t i = 0; i < qs.size(); ++i)
            if (i != 7 && qs[i]->bInGame) Moves(qs[i], round);
        ASSERT_EQ(SendPlayerStream(whole), 1);
        EXPECT_EQ(ListPlayersInGame(), 22);
        ASSERT_EQ(SendPlayerStream(listed), 1);
        ForgetPlayersInGame();
        const std::vector<Bundle> a = Bundles(wa), b = Bundles(wb);
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_EQ(a[k].bytes, b[k].bytes);
        EXPECT_EQ(listed->nNextPlayer, whole->nNextPlayer);
        EXPECT_EQ(listed->nStreamPoints, whole->nStreamPoints);
        EXPECT_EQ(listed->nStreamPointsLast, whole->nStreamPointsLast);
    }
}

TEST_F(StreamTest, SummonFieldShowsOnlyTheOwnSummonsBelowAdministrators) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    p->nField = SUMMON_FIELD;
    Unit(10, 0x2010, 10, 0).summonerSerial = 0x1001;
    Unit(11, 0x2011, 20, 0).summonerSerial = 0x1002;
    struct Case {
        int admin;
        std::set<int32_t> listed;
    };
    for (const Case& c : {Case{0, {0x2010}}, Case{4, {0x2010, 0x2011}}}) {
        p->nAdminLevel = c.admin;
        ASSERT_EQ(SendUnitStream(p), 1);
        std::set<int32_t> listed;
        for (const Bundle& b : Bundles(a))
            for (const Record& r : b.records)
                listed.insert(r.serial);
        EXPECT_EQ(listed, c.listed) << c.admin;
    }
}

TEST_F(StreamTest, PlayerStreamSendsNothingTheFirstTimeThenTheNewestStreams) {
    Client a, b;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    rsPLAYINFO* q = EnterAt(&b, 0x1002, 100, 0);
    Moves(q, 1);
    ASSERT_EQ(SendPlayerStream(p), 1);
    EXPECT_TRUE(Listed(Bundles(a), MSG_UNIT_STATE_PACKED).empty());
    Moves(q, 2);
    ASSERT_EQ(SendPlayerStream(p), 1);
    EXPECT_EQ(Listed(Bundles(a), MSG_UNIT_STATE_PACKED), std::vector<int32_t>{2});
    // Five streams behind: the three newest come, one a call.
    for (int n = 3; n <= 7; ++n)
        Moves(q, n);
    std::vector<int32_t> sent;
    for (int call = 0; call < 4; ++call) {
        ASSERT_EQ(SendPlayerStream(p), 1);
        for (int32_t n : Listed(Bundles(a), MSG_UNIT_STATE_PACKED))
            sent.push_back(n);
    }
    EXPECT_EQ(sent, (std::vector<int32_t>{5, 6, 7}));
}

TEST_F(StreamTest, PlayerStreamSkipsHiddenAndFarPlayersAndShortensTheMiddleDistance) {
    Client a, b, c, d;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    rsPLAYINFO* hidden = EnterAt(&b, 0x1002, 10, 0);
    rsPLAYINFO* middle = EnterAt(&c, 0x1003, 600, 0);
    rsPLAYINFO* far = EnterAt(&d, 0x1004, 1100, 0);
    hidden->bHidden = 1;
    hidden->nAdminLevel = 4;
    for (rsPLAYINFO* q : {hidden, middle, far})
        Moves(q, 1);
    ASSERT_EQ(SendPlayerStream(p), 1);
    Bundles(a);
    for (rsPLAYINFO* q : {hidden, middle, far})
        Moves(q, 2);
    ASSERT_EQ(SendPlayerStream(p), 1);
    const std::vector<Bundle> got = Bundles(a);
    EXPECT_TRUE(Listed(got, MSG_UNIT_STATE_PACKED).empty());
    EXPECT_EQ(Listed(got, MSG_UNIT_STATE), std::vector<int32_t>{0x1003});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].tag & 0x80000000u, 0u);
}

TEST_F(StreamTest, PlayerStreamSendsAStandingPlayerNearbyOnEveryCall) {
    Client a, b;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    rsPLAYINFO* q = EnterAt(&b, 0x1002, 100, 0);
    Stands(q);
    EXPECT_EQ(q->bStanding, 1);
    ASSERT_EQ(SendPlayerStream(p), 1);
    Bundles(a);
    for (int call = 0; call < 2; ++call) {
        ASSERT_EQ(SendPlayerStream(p), 1);
        EXPECT_EQ(Listed(Bundles(a), MSG_UNIT_STATE), std::vector<int32_t>{0x1002});
    }
}

TEST_F(StreamTest, PlayerStreamStaysBelowItsBytesAndComesBackToTheSameSlot) {
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    std::vector<Client> others(3);
    std::vector<rsPLAYINFO*> qs;
    for (int i = 0; i < 3; ++i)
        qs.push_back(EnterAt(&others[static_cast<size_t>(i)], 0x1100 + i, 10 * i, 0));
    // Streams of 2,000 bytes: two make a message of 4,016 bytes, a third would pass 4,096.
    auto big = [](rsPLAYINFO* q, int n) {
        std::vector<BYTE> m = ScriptedClient::Build(2000, MSG_UNIT_STATE_B, {q->dwSerial, n});
        EXPECT_EQ(TakeUnitStream(q, MessageReader(m.data(), static_cast<int>(m.size()))), 1);
    };
    for (rsPLAYINFO* q : qs)
        big(q, 1);
    SendPlayerStream(p);
    Bundles(a);
    for (rsPLAYINFO* q : qs)
        big(q, 2);
    p->nNextPlayer = PlayerSlotOf(qs[0]);
    ASSERT_EQ(SendPlayerStream(p), 1);
    std::vector<Bundle> got = Bundles(a);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].count, 2);
    EXPECT_LT(got[0].size, PLAYER_BUNDLE_LIMIT);
    EXPECT_EQ(p->nNextPlayer, PlayerSlotOf(qs[2]));
    ASSERT_EQ(SendPlayerStream(p), 1);
    got = Bundles(a);
    ASSERT_FALSE(got.empty());
    ASSERT_GE(got[0].records.size(), 1u);
    EXPECT_EQ(got[0].records[0].serial, 0x1102);
}

TEST_F(StreamTest, ChatIsRelayedWithinItsRange) {
    struct Case {
        const char* what;
        uint32_t code;
        int field;
        std::vector<int> distances; // of the listeners, map units
        std::vector<int> admin;
        std::vector<bool> hears;
        bool speakerHears;
    };
    const Case cases[] = {
        {"speech", MSG_CHAT, 0, {500, 545, 1000}, {0, 0, 0}, {true, false, false}, false},
        {"shout", MSG_CHAT_WHISPER_ALL, 0, {1000, 1780, 1820}, {0, 0, 0}, {true, true, false}, true},
        {"the summon field", MSG_CHAT, SUMMON_FIELD, {10, 20, 30}, {0, 2, 3}, {false, false, true}, false},
    };
    Client sc;
    rsPLAYINFO* speaker = EnterAt(&sc, 0x1001, 0, 0);
    std::vector<Client> listeners(3);
    std::vector<rsPLAYINFO*> ls;
    for (int i = 0; i < 3; ++i)
        ls.push_back(EnterAt(&listeners[static_cast<size_t>(i)], 0x1100 + i, 0, 0));
    // Out of a step the pass looks at the whole table; in a players step at the step's list of
    // players in the game, from which a player who left meanwhile is still listed.
    Client gone;
    rsPLAYINFO* leaver = EnterAt(&gone, 0x1200, 0, 0);
    ASSERT_NE(leaver, nullptr);
    for (const bool inStep : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(inStep ? "the step's list" : "the whole table");
            leaver->bInGame = 1;
            leaver->nField = c.field;
            leaver->nAdminLevel = 3;
            if (inStep) ListPlayersInGame();
            leaver->bInGame = 0;
            speaker->nField = c.field;
            for (size_t i = 0; i < ls.size(); ++i) {
                ls[i]->nField = c.field;
                ls[i]->x = c.distances[i] * 256;
                ls[i]->nAdminLevel = c.admin[i];
            }
            std::vector<BYTE> line = ScriptedClient::Build(8 + 16, c.code);
            std::memcpy(line.data() + 8, "Someone: hello", 15);
            ASSERT_EQ(TakeChat(speaker, MessageReader(line.data(), static_cast<int>(line.size()))), 1);
            ASSERT_EQ(SendPlayerStream(speaker), 1);
            ForgetPlayersInGame();
            EXPECT_EQ(speaker->szChat[0], 0);
            auto notices = [](const std::vector<std::vector<BYTE>>& got) {
                std::vector<std::string> texts;
                for (const auto& m : got) {
                    uint32_t code;
                    std::memcpy(&code, m.data() + 4, 4);
                    if (code == MSG_NOTICE_TEXT)
                        texts.emplace_back(reinterpret_cast<const char*>(m.data() + 16));
                }
                return texts;
            };
            const std::string expected = c.code == MSG_CHAT ? "Someone: hello" : "Hero4097: hello";
            for (size_t i = 0; i < ls.size(); ++i) {
                const auto texts = notices(Drain(listeners[i]));
                EXPECT_EQ(texts.size(), c.hears[i] ? 1u : 0u) << i;
                if (!texts.empty()) {
                    EXPECT_EQ(texts[0], expected);
                }
            }
            EXPECT_EQ(notices(Drain(sc)).size(), c.speakerHears ? 1u : 0u);
            EXPECT_TRUE(notices(Drain(gone)).empty());
        }
}

TEST_F(StreamTest, AnIdlePlayerGetsItsShoutBackButNoPlayerStream) {
    Client a, b;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    rsPLAYINFO* q = EnterAt(&b, 0x1002, 10, 0);
    Moves(q, 1);
    p->dwLastStream = dwServerTick - PLAYER_STREAM_IDLE_MS;
    std::snprintf(p->szChat, sizeof p->szChat, "Hero4097: anyone?");
    p->bShout = 1;
    EXPECT_EQ(SendPlayerStream(p), 0);
    const auto got = Drain(a);
    ASSERT_EQ(got.size(), 1u);
    uint32_t code;
    std::memcpy(&code, got[0].data() + 4, 4);
    EXPECT_EQ(code, MSG_NOTICE_TEXT);
    EXPECT_EQ(p->nStreamsSent, 0);
}

// The event records after the units: the battle field (whose check answers 0 here), the arena
// field beside it, the all-fields switch with its excluded fields, and the castle's state.
TEST_F(StreamTest, UnitStreamEndsWithTheEventRecordsOfThePlayersField) {
    struct Case {
        int allFields, battleField, battleHeight, arenaField; // server configuration
        int field, z;                                         // the player's field and height (map units)
        int flagged;                                          // the one area whose flags are set
        int kind, value;                                      // the event record expected; kind 0: none
    };
    const Case cases[] = {
        {0, 50, 0, -1, 5, 0, 5, 0, 0},                // no arena configured
        {0, 50, 0, 5, 5, 0, 5, UNIT_EVENT_BATTLE, 5}, // the arena field with its flags
        {0, 50, 0, 5, 5, 0, 6, 0, 0},                 // the arena's area without flags
        {0, 5, 10, 5, 5, 11, 5, 0, 0}, // on the battle field above its height: the check says no
        {0, 5, 10, 5, 5, 10, 5, UNIT_EVENT_BATTLE, 5},   // at the height, not above: the arena instead
        {1, 50, 0, 7, 12, 0, 12, UNIT_EVENT_BATTLE, 12}, // all fields: the player's own
        {1, 50, 0, -1, 12, 0, 12, 0, 0},                 // all fields, but no arena set
        {1, 50, 0, 7, 11, 0, 11, UNIT_EVENT_BATTLE, 11},
        {1, 50, 0, 7, 10, 0, 10, 0, 0},
        {1, 50, 0, 7, 21, 0, 21, 0, 0},
        {1, 50, 0, 7, 34, 0, 34, UNIT_EVENT_BATTLE, 34},
        {1, 50, 0, 7, 35, 0, 35, 0, 0},
        {0, 50, 0, -1, CASTLE_FIELD, 0, CASTLE_FIELD, UNIT_EVENT_SIEGE, 0},
        {0, 50, 0, -1, CASTLE_FIELD, 0, 5, 0, 0}, // the castle's area without flags
    };
    Client a;
    rsPLAYINFO* p = EnterAt(&a, 0x1001, 0, 0);
    ASSERT_NE(p, nullptr);
    ScopedBytes<sSERVER_SETTINGS> settings{ServerSettings};
    ScopedValue<int32_t> field{p->nField};
    ScopedValue<int32_t> z{p->z};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " all " << c.allFields << " arena "
                                        << c.arenaField << " z " << c.z);
        ServerSettings.allFieldsBattle = c.allFields;
        ServerSettings.battleField = c.battleField;
        ServerSettings.battleHeight = c.battleHeight;
        ServerSettings.arenaField = c.arenaField;
        p->nField = c.field;
        p->z = c.z * 256;
        ScopedValue<int32_t> flags{AreaTable[c.flagged].flags, 1};
        ASSERT_EQ(SendUnitStream(p), 1);
        const std::vector<Bundle> got = Bundles(a);
        ASSERT_EQ(got.size(), 1u);
        std::vector<Record> events;
        size_t at = UNIT_BUNDLE_HEADER;
        for (const Record& r : got[0].records) {
            if (r.code == MSG_UNIT_EVENT) {
                events.push_back(r);
                ASSERT_LE(at + UNIT_EVENT_SIZE, got[0].bytes.size());
                if (c.kind == UNIT_EVENT_BATTLE) {
                    sUNIT_EVENT e;
                    std::memcpy(&e, got[0].bytes.data() + at, sizeof e);
                    EXPECT_EQ(e.value, c.value);
                    EXPECT_EQ(e.head.size, UNIT_EVENT_SIZE);
                }
            }
            at += static_cast<size_t>(r.size);
        }
        if (!c.kind) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].serial, c.kind); // +8 the kind
        EXPECT_EQ(events[0].word12, 0x1001); // +12 the receiver
        EXPECT_EQ(events[0].size, c.kind == UNIT_EVENT_SIEGE ? CASTLE_STATE_EVENT_SIZE : UNIT_EVENT_SIZE);
        EXPECT_EQ(got[0].count, 0); // the event records follow the counted units
    }
}

// Through the server itself: each client's stream and chat come in by the intake, the player step
// relays them to the other.
TEST_F(StreamTest, TwoClientsSeeEachOtherMoveAndChatThroughTheServerStep) {
    ServerSettings.playerStream = 1;
    Client a, b;
    rsPLAYINFO* pa = EnterAt(&a, 0x1001, 0, 0);
    rsPLAYINFO* pb = EnterAt(&b, 0x1002, 100, 0);
    ScriptedClient ca(a.s), cb(b.s);
    auto send = [&](ScriptedClient& c, const std::vector<BYTE>& m) {
        const int handled = nHandledClientMessages, dropped = nDroppedClientMessages;
        ASSERT_TRUE(c.SendWrapped(m));
        ASSERT_TRUE(
            Pump([&] { return nHandledClientMessages != handled || nDroppedClientMessages != dropped; }));
        ASSERT_EQ(nHandledClientMessages, handled + 1);
    };
    auto stream = [](rsPLAYINFO* p, int n) { return PlayerStream(p, n); };
    auto steps = [] {
        for (int i = 0; i < PLAYER_BLOCK_SIZE; ++i)
            ServerPlayersStep();
    };
    send(ca, stream(pa, 1));
    send(cb, stream(pb, 1));
    steps();
    send(ca, stream(pa, 2));
    send(cb, stream(pb, 2));
    std::vector<BYTE> line = ScriptedClient::Build(8 + 6, MSG_CHAT);
    std::memcpy(line.data() + 8, "hello", 6);
    send(ca, line);
    steps();
    const std::vector<std::vector<BYTE>> toB = Drain(b);
    std::vector<Bundle> bundles;
    bool heard = false;
    for (const auto& m : toB) {
        bundles.push_back(Parse(m));
        heard = heard || (bundles.back().code == MSG_NOTICE_TEXT &&
                          std::strcmp(reinterpret_cast<const char*>(m.data() + 16), "hello") == 0);
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(Listed(bundles, MSG_UNIT_STATE_PACKED), std::vector<int32_t>{2});
    std::vector<Bundle> toA;
    for (const auto& m : Drain(a))
        toA.push_back(Parse(m));
    EXPECT_EQ(Listed(toA, MSG_UNIT_STATE_PACKED), std::vector<int32_t>{2});
}

} // namespace
} // namespace server_test

namespace server_test {
namespace {

// Two clients from their own addresses: what one says reaches the other with the speaker's serial and
// the line's type, and no word of it is the speaker's address. A shout keeps its own type.
TEST_F(StreamTest, RelayedSpeechCarriesTheLineTypeAndNeverTheSpeakersAddress) {
    ServerSettings.playerStream = 1;
    const char* const from = LoopbackAddressesUsable({"127.0.0.7"}) ? "127.0.0.7" : "127.0.0.1";
    Client a = Join(from), b = Join();
    ASSERT_EQ(ReadWelcome(a.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
    ASSERT_EQ(ReadWelcome(b.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
    rsPLAYINFO* speaker = PlayerOf(a);
    rsPLAYINFO* hearer = PlayerOf(b);
    ASSERT_TRUE(speaker && hearer);
    int32_t serial = 0x1001;
    for (rsPLAYINFO* p : {speaker, hearer}) {
        std::snprintf(p->szID, sizeof p->szID, "account%d", serial);
        std::snprintf(p->szName, sizeof p->szName, "Hero%d", serial);
        p->bInGame = 1;
        p->dwSerial = serial++;
        p->nField = 0;
        p->x = p->z = 0;
        p->dwLastRecv = p->dwLastStream = dwServerTick;
    }
    const int32_t address = static_cast<int32_t>(inet_addr(from));
    ScriptedClient client(a.s);
    const struct {
        const char* what;
        uint32_t code;
        int32_t kind;
    } cases[] = {{"speech", MSG_CHAT, NOTICE_KIND_SPEECH}, {"shout", MSG_CHAT_WHISPER_ALL, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> line = ScriptedClient::Build(8 + 6, c.code);
        std::memcpy(line.data() + 8, "hello", 6);
        ASSERT_TRUE(SendHandled(client, line));
        for (int i = 0; i < PLAYER_BLOCK_SIZE; ++i)
            ServerPlayersStep();
        int heard = 0;
        for (const std::vector<BYTE>& m : Drain(b)) {
            sNOTICE_TEXT_HEAD head{};
            if (m.size() < sizeof head) continue;
            std::memcpy(&head, m.data(), sizeof head);
            if (head.head.code != MSG_NOTICE_TEXT) continue;
            ++heard;
            EXPECT_EQ(head.kind, c.kind);
            EXPECT_EQ(head.unit, speaker->dwSerial);
            for (size_t at = 0; at + 4 <= m.size(); at += 4) {
                int32_t word;
                std::memcpy(&word, m.data() + at, 4);
                EXPECT_NE(word, address) << "at +" << at;
            }
        }
        EXPECT_EQ(heard, 1);
        Drain(a);
    }
}

} // namespace
} // namespace server_test
