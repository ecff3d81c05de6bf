// The receive dispatcher behind the real links: the scripted peer's messages create, move and
// update units, its start-screen answers reach the screens, its keep-alive echoes stamp their
// links, relays go to the right links, and wrapped messages pass the serial checks.
#include "links_fixture.h"
#include "protocol/world_messages.h"
#include "support/message_bytes.h"
#include "support/peer_monsters.h"

#include "messages/keep_alive_messages.h"
#include "net/message_codes.h"
#include "messages/receive_dispatcher.h"
#include "net/send_path.h"
#include "messages/unit_finders.h"
#include "messages/unit_world_messages.h"
#include "units/unit_messages.h"

namespace net_test {
namespace {

constexpr uint32_t TRIGGER = 0x48470F01; // a code the client sends only in these tests
constexpr uint32_t CARRIED = 0x48470F02; // the message a relay carries

class DispatcherLinksTest : public LinksTest {
  protected:
    void SetUp() override {
        LinksTest::SetUp(); // puts back the units, the start-screen answers and the clocks too
        GameClock = 100000;
        for (smUNIT& u : OtherUnits)
            u.inUse = 0;
    }

    // The peer answers the next trigger on the link with these messages.
    bool Push(smCONNECTION* link, PeerReplies replies) {
        peer->Answer(TRIGGER, std::move(replies));
        Bytes trigger = Message(TRIGGER, 16);
        return LinkSend(link, trigger.data(), 16, 1) == 1;
    }
};

TEST_F(DispatcherLinksTest, ThePeersMessagesCreateMoveAndUpdateUnits) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    // A bundle names an unknown unit: it is made and its information asked for.
    const Bytes bundle = MakeUnitBundle({BytesOf(MakeUnitState(77, 0, 0, 0))});

    smUNITINFO info{};
    std::strcpy(info.szName, "Velka");
    info.kind = UNIT_KIND_PLAYER;
    peer->Answer(MSG_REQUEST_CHAR_INFO, {BytesOf(MakeUnitInfo(info, 77, 2560, 0, 5120))});

    ASSERT_TRUE(Push(lpConnMain, {bundle}));
    ASSERT_TRUE(PumpUntil([] {
        const smUNIT* u = FindCharacterById(77);
        return u && std::strcmp(u->smCharInfo.szName, "Velka") == 0;
    }));
    smUNIT* unit = FindCharacterById(77);
    EXPECT_EQ(unit->controller, UNIT_CONTROL_NETWORK);
    EXPECT_EQ(unit->pX, 2560);
    EXPECT_EQ(unit->pZ, 5120);
    const PeerMessage asked = LastTaken(MSG_REQUEST_CHAR_INFO);
    EXPECT_FALSE(asked.wrapped); // the request goes plain
    EXPECT_EQ(RequestedUnitId(asked), 77) << "the unit at +12, where the server reads it";

    // A position moves it; a short information updates it.
    const Bytes move = BytesOf(MakeUnitState(77, 9000, 0, 9500));
    smUNITINFO renamed = info;
    std::strcpy(renamed.szName, "Velka the Bold");
    const sUNIT_SHORT_INFO shortInfo = MakeShortUnitInfo(77, 9000, 0, 9500, renamed, 300);
    Bytes update = BytesOf(shortInfo);
    update.resize(static_cast<size_t>(shortInfo.head.size));
    ASSERT_TRUE(Push(lpConnMain, {move, update}));
    ASSERT_TRUE(PumpUntil([unit] { return std::strcmp(unit->smCharInfo.szName, "Velka the Bold") == 0; }));
    EXPECT_EQ(unit->pX, 9000);
    EXPECT_EQ(unit->pZ, 9500);
    EXPECT_EQ(ServerLinks.recvTime[LINK_MAIN], GetTickCount());

    // A stream in a bundle whose information revision differs asks the unit's server again.
    TransUnitStream head = MakeUnitStreamHeader(77, 2, 0);
    head.infoRevision = 5;
    sUNIT_STREAM_RECORD first{}, second{};
    second.time = 10;
    const Bytes stream = PackUnitStream(head, {first, second}, {});
    const int asks = PeerCount(MSG_REQUEST_CHAR_INFO);
    unit->primaryDef = nullptr; // no model yet: the records are not kept, the revision is read
    ASSERT_TRUE(Push(lpConnMain, {MakeUnitBundle({stream})}));
    ASSERT_TRUE(PeerTook(MSG_REQUEST_CHAR_INFO, asks + 1));
    EXPECT_EQ(RequestedUnitId(LastTaken(MSG_REQUEST_CHAR_INFO)), 77);
}

TEST_F(DispatcherLinksTest, StartScreenAnswersReachTheScreens) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    const Bytes list = BytesOf(PeerCharList("tamsin"));
    ASSERT_TRUE(Push(lpConnData, {list}));
    ASSERT_TRUE(PumpUntil([] { return GetKeptStartScreenReply(MSG_CHAR_LIST) != nullptr; }));
    EXPECT_EQ(CharListReply, GetKeptStartScreenReply(MSG_CHAR_LIST));
    EXPECT_EQ(std::memcmp(CharListReply, list.data(), list.size()), 0);
}

TEST_F(DispatcherLinksTest, KeepAliveEchoesStampTheirLinks) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.3");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_NE(lpConnUser, lpConnMain);
    ASSERT_NE(lpConnExtend, lpConnMain);
    StartGame(1000000);
    ASSERT_EQ(KeepAliveAndReconnect(), 1);
    Advance(250); // the echoes arrive later than the keep-alives left
    const DWORD now = GetTickCount();
    ASSERT_TRUE(PumpUntil([now] {
        return ServerLinks.answerTime[LINK_MAIN] == now && ServerLinks.answerTime[LINK_USER] == now &&
               ServerLinks.answerTime[LINK_EXTEND] == now;
    }));
    EXPECT_EQ(ServerLinks.recvTime[LINK_USER], now);
    EXPECT_EQ(ServerLinks.recvTime[LINK_EXTEND], now);
}

// A message stamps the last-receive time of every link its connection serves, and of no other.
TEST_F(DispatcherLinksTest, AMessageStampsEachLinkItsConnectionServes) {
    // Main and Data share the first connection; User and Extend have one each.
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.3");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_EQ(lpConnData, lpConnMain);
    ASSERT_NE(lpConnUser, lpConnMain);
    ASSERT_NE(lpConnExtend, lpConnMain);
    ASSERT_NE(lpConnExtend, lpConnUser);
    struct Case {
        const char* name;
        smCONNECTION* link;
        bool main, data, user, extend; // stamped
    };
    const Case cases[] = {
        {"the shared Main and Data connection", lpConnMain, true, true, false, false},
        {"User's own", lpConnUser, false, false, true, false},
        {"Extend's own", lpConnExtend, false, false, false, true},
    };
    testing_support::ScopedValue<int32_t> keptFlag{ClientFlagWord, 0};
    // Each connection's greeting (the peer's first message) is handled first, by the stamps it
    // leaves on the links its connection serves: a greeting that came late, on a loaded machine,
    // stamped User's link in the middle of the first case.
    ASSERT_TRUE(PumpUntil([] {
        for (const DWORD t : ServerLinks.recvTime)
            if (!t) return false;
        return true;
    }));
    int32_t value = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(ServerLinks.recvTime, 0, sizeof ServerLinks.recvTime);
        Advance(10);
        const DWORD now = GetTickCount();
        const int32_t sent = ++value;
        ASSERT_TRUE(Push(c.link, {BytesOf(MakeClientFlag(sent))}));
        ASSERT_TRUE(PumpUntil([&] { return ClientFlagWord == sent; }));
        EXPECT_EQ(ServerLinks.recvTime[LINK_MAIN] != 0, c.main);
        EXPECT_EQ(ServerLinks.recvTime[LINK_DATA] != 0, c.data);
        EXPECT_EQ(ServerLinks.recvTime[LINK_USER] != 0, c.user);
        EXPECT_EQ(ServerLinks.recvTime[LINK_EXTEND] != 0, c.extend);
        for (const DWORD t : ServerLinks.recvTime)
            if (t) EXPECT_EQ(t, now) << "one tick for every stamp of a message";
    }
}

TEST_F(DispatcherLinksTest, RelaysGoOnceToEachLinkOfItsOwn) {
    struct Case {
        const char* name;
        uint32_t relay;
        const char* user;
        const char* extend;
        int copies;
    };
    const Case cases[] = {
        {"all: User shares Main, Extend its own", MSG_RELAY_ALL, "127.0.0.1", "127.0.0.3", 2},
        {"all: three links", MSG_RELAY_ALL, "127.0.0.2", "127.0.0.3", 3},
        {"all: Extend shares Main, User its own", MSG_RELAY_ALL, "127.0.0.2", "127.0.0.1", 2},
        {"all: User and Extend share Main", MSG_RELAY_ALL, "127.0.0.1", "127.0.0.1", 1},
        {"data", MSG_RELAY_DATA, "127.0.0.2", "127.0.0.3", 1},
        {"area without an area link: Main", MSG_RELAY_AREA, "127.0.0.2", "127.0.0.3", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CloseAllServerLinks();
        Configure("127.0.0.1", "127.0.0.4", c.user, c.extend);
        ASSERT_NE(ConnectServerLinks(), nullptr);
        const int before = PeerCount(CARRIED);
        Bytes relay = Message(c.relay, 8 + 16);
        Put(relay, 8, 16);
        Put(relay, 12, static_cast<int32_t>(CARRIED));
        ASSERT_TRUE(Push(lpConnMain, {relay}));
        ASSERT_TRUE(PeerTook(CARRIED, before + c.copies));
        // A marker behind it on every link: no further copy was on its way.
        const int markers = PeerCount(TRIGGER);
        for (smCONNECTION* link : {lpConnMain, lpConnData, lpConnUser, lpConnExtend}) {
            Bytes marker = Message(TRIGGER, 16);
            peer->Answer(TRIGGER, {});
            LinkSend(link, marker.data(), 16, 1);
        }
        ASSERT_TRUE(PeerTook(TRIGGER, markers + 4));
        EXPECT_EQ(PeerCount(CARRIED), before + c.copies);
    }
}

TEST_F(DispatcherLinksTest, WrappedMessagesPassTheSerialChecks) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    auto record = std::make_unique<smRECV_RECORD>();
    auto dispatch = [&](int serial, int32_t value, bool headerless) {
        const sCLIENT_FLAG inner = MakeClientFlag(value);
        std::memset(static_cast<void*>(record.get()), 0, 44);
        record->connection = static_cast<int32_t>(lpConnMain - ConnectionTable) + 1;
        int size =
            WrapMessage(kWrapTag | (ProtocolKeyByte << 8), serial, &inner, record->data, ProtocolKeyByte);
        if (headerless) {
            // 12 bytes: an inner message of 4, no code at all; its sum of nothing is 0 and matches.
            const uint32_t words[3] = {12, kWrapTag,
                                       (static_cast<uint32_t>(ProtocolKeyByte) << 24) |
                                           (static_cast<uint32_t>(serial) & 0xFFFF)};
            std::memcpy(record->data, words, sizeof words);
            size = 12;
        }
        record->size = size;
        return DispatchServerMessage(record.get());
    };
    const int base = (lpConnMain->highestSerial + 1000) & 0xFFFF;
    struct Step {
        const char* name;
        int serial;
        int result;
        int32_t flag; // ClientFlagWord after it (each step sends the next value)
        bool headerless = false;
    };
    const Step steps[] = {
        {"new", base, 1, 1},
        {"repeated", base, 0, 1},
        {"newer", base + 3, 1, 3},
        {"one of the last 16, unseen", base + 1, 1, 4},
        {"16 below the highest, unseen", base + 3 - 16, 1, 5},
        {"17 below the highest", base + 3 - 17, 0, 5},
        {"too short for a header", base + 5, 0, 5, true},
        {"the serial of the refused one stays new", base + 5, 1, 8},
    };
    int32_t value = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(dispatch(s.serial, ++value, s.headerless), s.result);
        EXPECT_EQ(ClientFlagWord, s.flag);
    }
}

} // namespace
} // namespace net_test

namespace net_test {
namespace {

TEST_F(DispatcherLinksTest, TheOwnInformationGoesWholeAndPlain) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    std::strcpy(PlayerUnit->smCharInfo.szName, "Tamsin");
    PlayerUnit->pX = 1234;
    ASSERT_EQ(PlayerUnit->SendUnitInfo(lpConnMain), 1);
    ASSERT_TRUE(PeerTook(MSG_UNIT_INFO_FULL));
    const PeerMessage sent = LastTaken(MSG_UNIT_INFO_FULL);
    EXPECT_FALSE(sent.wrapped);
    ASSERT_EQ(sent.bytes.size(), sizeof(TransUnitInfo));
    EXPECT_STREQ(reinterpret_cast<const char*>(sent.bytes.data() + 8), "Tamsin");
    EXPECT_EQ(sent.Word(472), static_cast<int32_t>(PlayerUnit->serverId));
    EXPECT_EQ(sent.Word(476), 1234);
    EXPECT_EQ(PlayerUnit->SendUnitInfo(nullptr), 0);
}

} // namespace
} // namespace net_test
