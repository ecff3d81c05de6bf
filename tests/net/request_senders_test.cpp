// The request senders' bytes and links as the scripted peer takes them.
#include "base/process_globals.h"
#include "protocol/world_messages.h"
#include "net/links_fixture.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "messages/progress_senders.h"
#include "net/quest_requests.h"
#include "messages/request_senders.h"
#include "gamedata/clan_code.h"
#include "gamedata/model_info.h"
#include "net/area_links.h"
#include "net/server_links.h"
#include "world/field_record.h"
#include "world/warp_links.h"
#include "protocol/world_messages.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedValue;

// Each sender test starts with the wait mark at zero and a clock of known value, so a change to
// either comes from the sender under test. No links are opened here: a test that needs them calls
// ConnectServerLinks itself, after Configure if it wants links on separate connections.
class RequestSendersTest : public LinksTest {
  protected:
    ScopedValue<DWORD> wait{CharRequestWaitStart, 0};
    // The clan time stamp test expects this same 5000 back at offset 12 of its message.
    ScopedValue<DWORD> clock{GameClock, 5000};
};

// ConnectServerLinks is deliberately not called, so every sender here meets a missing link.
TEST_F(RequestSendersTest, SendersWithoutTheirLinkSendNothing) {
    EXPECT_EQ(SendClientVersion("Brindle"), 0);
    EXPECT_EQ(CharRequestWaitStart, 0u) << "no wait without a request";
    EXPECT_EQ(SendPremiumTime("acc", 1, 2), 0);
    EXPECT_EQ(SendAreaCommand(0x50320901, 1, 2, 3, 4), 0);
    EXPECT_EQ(SendGameCommand(268, 0, 0, 0), 0);
    // Unlike the senders above, this one answers 1 even with no link, so its result does not tell
    // whether anything went out.
    EXPECT_EQ(SendCharInfo(), 1);
}

// With no Configure call the links end up on one connection, which the assertion on Main and User
// pins down. A sender that addressed each link without noticing this would deliver the same
// message several times.
TEST_F(RequestSendersTest, TheCharacterStatusAndInformationGoOnceToASharedConnection) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_EQ(lpConnMain, lpConnUser);
    smUNITINFO& info = PlayerUnit->smCharInfo;
    info.level = 17;
    info.clanCode = 3003;
    info.infoRevision = 0x12;
    info.appearanceSerial = 0x34;
    EXPECT_EQ(SendCharStatus(), 1);
    EXPECT_EQ(SendCharInfo(), 1);
    ASSERT_TRUE(PeerTook(MSG_CHAR_STATUS));
    ASSERT_TRUE(PeerTook(MSG_CHAR_INFO));
    // PeerTook is satisfied by the first message, so a duplicate could still be on its way.
    // Pumping a little longer gives it time to arrive before the exact counts are checked.
    PumpFor(30);
    EXPECT_EQ(PeerCount(MSG_CHAR_STATUS), 1);
    EXPECT_EQ(PeerCount(MSG_CHAR_INFO), 1);
    const PeerMessage status = LastTaken(MSG_CHAR_STATUS);
    ASSERT_EQ(status.bytes.size(), 24u);
    EXPECT_EQ(status.Word(8), 17);
    EXPECT_EQ(status.Word(12), 1);
    EXPECT_EQ(status.Word(16), 3003);
    // The revision fills the low byte and the appearance serial the next one: 0x12 | 0x34 << 8 =
    // 0x3412.
    EXPECT_EQ(status.Word(20), 0x3412);
    const PeerMessage charInfo = LastTaken(MSG_CHAR_INFO);
    ASSERT_EQ(charInfo.bytes.size(), 504u);
    // The character information starts after the size and code words, 8 bytes in, and the level
    // lies 184 bytes into it, so it is read at offset 192.
    EXPECT_EQ(charInfo.Word(8 + 184), 17);
    EXPECT_EQ(charInfo.Word(472), static_cast<int32_t>(kOwnId));
}

// The sub-command decides which links are addressed, and a zero own id removes some of them. As
// all links share one connection here, the peer's count is the sum over the links addressed.
TEST_F(RequestSendersTest, TheGameCommandFollowsItsSubCommand) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    struct Case {
        int sub, a;
        uint32_t ownId;
        int result;
        int messages; // taken by the peer (one connection serves every link)
    };
    // The running totals the peer should show after each row are 1, 1, 2, 3, 6 and 7.
    const Case cases[] = {
        {33, 0, kOwnId, 1, 1},     // Data
        {41, 5, 0, 0, 0},          // no id and not one of the two items: nothing
        {41, 0x07011100, 0, 1, 1}, // one of the two items: the area link (or Data)
        {268, 0, kOwnId, 1, 1},    // Main only
        {257, 0, kOwnId, 1, 3},    // Data, then area-or-Data, then Main
        {44, 0, 0, 1, 1},          // no id: only Data
    };
    // PeerTook and PeerCount count from the start of the test, so the expectation has to
    // accumulate over the cases.
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub-command " << c.sub << " a " << c.a);
        // The sender takes the own id from the player unit; this is what separates the rows with
        // id 0 from the others.
        PlayerUnit->serverId = c.ownId;
        EXPECT_EQ(SendGameCommand(c.sub, c.a, 2, 3), c.result);
        taken += c.messages;
        if (c.messages) {
            EXPECT_TRUE(PeerTook(MSG_GAME_COMMAND, taken));
        }
        // For a row that sends nothing this pause is the real check: an unwanted message gets time
        // to arrive and would raise the exact count.
        PumpFor(20);
        EXPECT_EQ(PeerCount(MSG_GAME_COMMAND), taken);
    }
    // The last row, sub-command 44 with a = 0, shows the layout: the argument a comes before the
    // sub-command, then the two remaining arguments 2 and 3.
    const PeerMessage last = LastTaken(MSG_GAME_COMMAND);
    EXPECT_EQ(last.Word(8), 0);
    EXPECT_EQ(last.Word(12), 44);
    EXPECT_EQ(last.Word(16), 2);
    EXPECT_EQ(last.Word(20), 3);
}

// The test leaves the record's size and code at zero, yet the peer finds the message by its code
// and reads the full size in word 0, so the sender supplies both. The kind, item code and price
// must arrive at fixed offsets in the record.
TEST_F(RequestSendersTest, TheCraftRequestGoesWholeWithItsSizeAndCode) {
    sITEM_PROCESS_RECORD request = {};
    EXPECT_EQ(SendCraftRequest(&request), 0) << "no Data link";
    ASSERT_NE(ConnectServerLinks(), nullptr);
    request.kind = 2;
    request.codes[0] = 0x07010100;
    request.price = 1234;
    EXPECT_EQ(SendCraftRequest(&request), 1);
    ASSERT_TRUE(PeerTook(MSG_CRAFT_REQUEST));
    const PeerMessage sent = LastTaken(MSG_CRAFT_REQUEST);
    ASSERT_EQ(sent.bytes.size(), static_cast<size_t>(ITEM_PROCESS_RECORD_SIZE));
    EXPECT_EQ(sent.Word(0), ITEM_PROCESS_RECORD_SIZE);
    EXPECT_EQ(sent.Word(8), 2);
    EXPECT_EQ(static_cast<uint32_t>(sent.Word(804)), 0x07010100u);
    EXPECT_EQ(sent.Word(952), 1234);
}

// The first send has a field and a living player, the second neither. The third address differs to
// put User on a connection of its own, apart from Main.
TEST_F(RequestSendersTest, ThePositionCarriesTheFieldAndALifeOfZeroWhileDying) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_NE(lpConnMain, lpConnUser);
    sFIELD field{};
    field.FieldNumber = 9;
    PlayStagePair.field[0] = &field;
    PlayerUnit->stageSlot = 0;
    PlayerUnit->pX = 100;
    PlayerUnit->pY = -200;
    PlayerUnit->pZ = 300;
    PlayerUnit->smCharInfo.life = 40;
    PlayerUnit->smCharInfo.lifeMax = 90;
    EXPECT_EQ(UpdatePlayerPosition(), 1);
    ASSERT_TRUE(PeerTook(MSG_PLAYER_POSITION));
    PeerMessage m = LastTaken(MSG_PLAYER_POSITION);
    ASSERT_EQ(m.bytes.size(), 28u);
    EXPECT_EQ(m.Word(8), 9);
    EXPECT_EQ(m.Word(12), 100);
    EXPECT_EQ(m.Word(16), -200);
    EXPECT_EQ(m.Word(20), 300);
    // Life sits in the low half of the word and the maximum in the high half: 40 + 90 * 65536 =
    // 5898280.
    EXPECT_EQ(m.Word(24), 40 | (90 << 16));
    // A slot of -1 means the player stands on no stage, and the message then carries -1 as its
    // field number.
    PlayerUnit->stageSlot = -1;
    // The stored life stays 40, so the zero in the next message can only come from this motion.
    // The maximum is still sent, which leaves 90 << 16 = 5898240.
    smMOTIONDEF dying{288};
    PlayerUnit->motion = &dying;
    EXPECT_EQ(SendPlayerPosition(PlayerUnit), 1);
    ASSERT_TRUE(PeerTook(MSG_PLAYER_POSITION, 2));
    m = LastTaken(MSG_PLAYER_POSITION);
    EXPECT_EQ(m.Word(8), -1);
    EXPECT_EQ(m.Word(24), 90 << 16);
    // The motion is a local of this test, so the unit must not keep pointing at it once the body
    // ends.
    PlayerUnit->motion = nullptr;
}

// The send is refused only when both conditions hold: the warehouse window is open and the
// received warehouse gold is not zero. Either one alone still lets the gold go out.
TEST_F(RequestSendersTest, TheGoldGoesToDataUnlessAnUnsavedWarehouseHoldsGold) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ScopedValue<int> warehouseOpen{WarehouseWindow::isOpen, 0};
    ScopedValue<int32_t> warehouseGold{ReceivedWarehouseGold, 0};
    ScopedValue<int32_t> gold{PlayerUnit->smCharInfo.money, 1000};
    struct Case {
        int open;
        int32_t received;
        int result;
    };
    const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {0, 500, 1}, {1, 500, 0}};
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "open " << c.open << " warehouse gold " << c.received);
        WarehouseWindow::isOpen = c.open;
        ReceivedWarehouseGold = c.received;
        EXPECT_EQ(SendMoneyState(), c.result);
        sent += c.result;
        // In the refused case the expected count stays at 3, so this wait passes at once. The
        // exact count after the loop is what shows that nothing was sent.
        ASSERT_TRUE(PeerTook(MSG_MONEY_STATE, sent));
    }
    PumpFor(30);
    EXPECT_EQ(PeerCount(MSG_MONEY_STATE), 3);
    // size, code, the check word of 1000 gold, the gold, two zero words
    const uint8_t golden[24] = {24,   0,    0, 0, 0x56, 0x00, 0x47, 0x48, 0x38, 0xBC, 0x62, 0x3A,
                                0xE8, 0x03, 0, 0, 0,    0,    0,    0,    0,    0,    0,    0};
    // Comparing the whole message fixes its length and the zero words at its end as well as the
    // gold and its check word.
    const PeerMessage m = LastTaken(MSG_MONEY_STATE);
    EXPECT_EQ(m.bytes, std::vector<uint8_t>(golden, golden + 24));
}

// Data gets its own connection, so the peer's count shows whether it was addressed: two messages
// when it was, one when only the connection of the other links was used. A player without a clan
// matches an active clan code of 0, so Data hears that status too.
TEST_F(RequestSendersTest, TheDataServerHearsTheStatusOfTheActiveClanOnly) {
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    ASSERT_NE(lpConnData, lpConnMain);
    ScopedValue<int32_t> active{ActiveClanCode, 0};
    struct Case {
        int32_t clan, active;
        int messages; // Main serves every other link; Data is the second
    };
    const Case cases[] = {{3003, 3003, 2}, {3003, 4004, 1}, {103003, 3003, 1}, {0, 0, 2}};
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clan << " active " << c.active);
        PlayerUnit->smCharInfo.clanCode = c.clan;
        ActiveClanCode = c.active;
        // Guards the table itself: the normalized clan code must equal the active one exactly in
        // the rows that expect two messages. 103003, for instance, must not normalize to 3003.
        ASSERT_EQ(NormalizeClanCode(c.clan) == c.active, c.messages == 2);
        EXPECT_EQ(SendCharStatus(), 1);
        taken += c.messages;
        EXPECT_TRUE(PeerTook(MSG_CHAR_STATUS, taken));
        PumpFor(20);
        EXPECT_EQ(PeerCount(MSG_CHAR_STATUS), taken);
    }
}

// Thinning depends on the number of the call, the distance from the last point sent and the life.
// An even call is dropped only if the player is alive and has stayed within 64 map units.
TEST_F(RequestSendersTest, EverySecondPositionOfAStillLivingPlayerIsLeftOut) {
    Configure("127.0.0.1", "127.0.0.1", "127.0.0.2", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    PlayerUnit->stageSlot = -1;
    PlayerUnit->smCharInfo.life = 40;
    struct Case {
        int x; // map units
        int life;
        bool sent;
    };
    // The rows depend on their order, as each one advances the call count. The peer's totals run
    // 1, 1, 2, 3, 4, 5.
    const Case cases[] = {
        {0, 40, true},   // first: sent, and the point to compare with
        {10, 40, false}, // second, within 64 units: left out
        {10, 40, true},  // third: odd calls always go
        {80, 40, true},  // even, but 70 units off the last point sent
        {80, 40, true},  // odd
        {80, 0, true},   // even and still, but dead
    };
    int taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " life " << c.life);
        // One map unit is 256 position units, so x = 10 becomes 2560 and x = 80 becomes 20480.
        PlayerUnit->pX = c.x * 256;
        PlayerUnit->smCharInfo.life = static_cast<int16_t>(c.life);
        // The result is 1 even for a position that is left out, so only the peer's count tells the
        // two apart.
        EXPECT_EQ(SendPlayerPosition(PlayerUnit), 1);
        if (c.sent) ++taken;
        if (c.sent) {
            EXPECT_TRUE(PeerTook(MSG_PLAYER_POSITION, taken));
        }
        PumpFor(20);
        EXPECT_EQ(PeerCount(MSG_PLAYER_POSITION), taken);
    }
}

// User and Extend on one connection apart from Main and Data: a sender reaches a connection once
// for every rule line that names it, so that shared connection hears "every link" twice.
TEST_F(RequestSendersTest, EachSenderReachesItsLinksOncePerRuleLine) {
    // The addresses stand for Main, Data, User and Extend in that order; four different ones give
    // four connections.
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    // The links share a connection only with Main when they connect; one that a reconnect handed
    // to both User and Extend is what this shape stands for.
    lpConnExtend->Close();
    // From here two link pointers name one connection. The connection Extend had before was closed
    // first, because this assignment drops the pointer to it.
    lpConnExtend = lpConnUser;
    ASSERT_NE(lpConnUser, lpConnMain);
    ASSERT_NE(lpConnData, lpConnMain);
    ASSERT_NE(lpConnData, lpConnUser);
    ScopedValue<int32_t> active{ActiveClanCode, 0};
    PlayerUnit->smCharInfo.clanCode = 0; // the active clan: Data hears the status too
    int marker = 0;
    // The peer's number of the link's connection, once everything sent on it before was taken.
    auto flush = [&](smCONNECTION* link) {
        // A value not used before, such as 0x7C000001 for the first call, keeps this marker apart
        // from every earlier one. A connection delivers in order, so once the marker has arrived,
        // so has everything sent before it. The result stays -1 if the marker cannot be sent or
        // does not show up.
        const int value = 0x7C000000 + ++marker;
        int number = -1;
        if (!SendLinkCheck(value, link)) return number;
        PumpUntil([&] {
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        return number;
    };
    struct Case {
        const char* sender;
        int (*send)();
        uint32_t code;
        int main, data, shared; // messages each connection takes
    };
    // The shared column counts User and Extend together: 2 means the sender named both links, 1
    // that it named one of them.
    const Case cases[] = {
        {"SendCharInfo", SendCharInfo, MSG_CHAR_INFO, 1, 0, 2},
        {"ResendCharInfo", ResendCharInfo, MSG_CHAR_INFO, 0, 0, 2},
        {"SendCharStatus", SendCharStatus, MSG_CHAR_STATUS, 1, 1, 2},
        {"SendLevelStatus", SendLevelStatus, MSG_CHAR_STATUS, 1, 0, 0},
        {"SendClientReady", [] { return SendClientReady(1); }, MSG_CLIENT_READY, 1, 1, 2},
        {"SendNetMode", [] { return SendNetMode(2); }, MSG_NET_MODE, 1, 0, 2},
        {"SendEffectAt", [] { return SendEffectAt(272, 1, 2, 3); }, MSG_EFFECT_AT, 0, 0, 1},
        {"SendLinkInfo", [] { return SendLinkInfo(2, lpConnUser); }, MSG_LINK_INFO, 0, 1, 0},
        {"SendRemovedItemCount", [] { return SendRemovedItemCount(3); }, MSG_ITEMS_REMOVED, 0, 1, 0},
        {"SendPremiumTime", [] { return SendPremiumTime("acc", 1, 2); }, MSG_PREMIUM_TIME, 0, 1, 0},
        {"SendDataCommand", [] { return SendDataCommand(0x48470100, 1, 2, 3, 4); }, 0x48470100, 0, 1, 0},
        {"SendUserCommand", [] { return SendUserCommand(0x48470102, 1, 2, 3, 4); }, 0x48470102, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sender);
        // Flushing all three connections before counting makes the count complete without a fixed
        // pause. The flush also yields the peer's connection numbers, by which the messages are
        // sorted.
        auto counts = [&] {
            const int numbers[3] = {flush(lpConnMain), flush(lpConnData), flush(lpConnUser)};
            std::vector<int> n(3, 0);
            for (const PeerMessage& m : peer->Received())
                for (int i = 0; i < 3; ++i)
                    n[static_cast<size_t>(i)] += m.connection == numbers[i] && m.Code() == c.code;
            return n;
        };
        // Only the difference between two counts is compared, because codes repeat:
        // SendLevelStatus uses the code SendCharStatus has already sent, and those earlier
        // messages must not count for it.
        const std::vector<int> before = counts();
        EXPECT_EQ(c.send(), 1);
        const std::vector<int> after = counts();
        EXPECT_EQ(after[0] - before[0], c.main) << "Main";
        EXPECT_EQ(after[1] - before[1], c.data) << "Data";
        EXPECT_EQ(after[2] - before[2], c.shared) << "User and Extend";
    }
}

// In area mode "every link" adds the two area links, and the position goes to the area link of the
// stage the own character does not stand on, when that is another connection.
TEST_F(RequestSendersTest, EveryLinkAndThePositionReachTheAreaLinksInAreaMode) {
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    // The cases below overwrite the global link pointers, so the four connections are kept here
    // for the expectations and for putting the links back.
    smCONNECTION* const M = lpConnMain;
    smCONNECTION* const D = lpConnData;
    smCONNECTION* const U = lpConnUser;
    smCONNECTION* const E = lpConnExtend;
    ASSERT_TRUE(M != D && M != U && M != E && D != U && D != E && U != E);

    // Two rules on repeats show in the rows. User appears twice when it is also an area link, but
    // User and Extend are not listed again when they are on Main's connection. Null area links are
    // skipped, and without area mode both are ignored even when set.
    struct LinkCase {
        const char* what;
        int areaMode;
        smCONNECTION *user, *extend, *areaA, *areaB;
        std::vector<smCONNECTION*> expected;
    } linkCases[] = {
        {"no area mode", 0, U, E, D, U, {M, U, E}},
        {"both area links", 1, U, E, D, U, {M, U, E, D, U}},
        {"only the second area link", 1, U, E, nullptr, D, {M, U, E, D}},
        {"User and Extend on Main", 1, M, M, D, nullptr, {M, D}},
    };
    for (const LinkCase& c : linkCases) {
        SCOPED_TRACE(c.what);
        AreaConnTable.areaMode = c.areaMode;
        AreaConnTable.link[0] = c.areaA;
        AreaConnTable.link[1] = c.areaB;
        lpConnUser = c.user;
        lpConnExtend = c.extend;
        smCONNECTION* out[6] = {};
        const int n = GetEveryLinkConnections(out);
        // The vectors are compared element by element, so the order of the links matters as well
        // as their number.
        EXPECT_EQ(std::vector<smCONNECTION*>(out, out + n), c.expected);
    }
    // The area links here are the server links: the tear-down closes those once.
    AreaConnTable.link[0] = AreaConnTable.link[1] = nullptr;
    lpConnUser = U;
    lpConnExtend = E;

    // Different field numbers let the field word in the message tell which stage it was taken
    // from.
    sFIELD fields[2] = {};
    fields[0].FieldNumber = 4;
    fields[1].FieldNumber = 5;
    PlayStagePair.field[0] = &fields[0];
    PlayStagePair.field[1] = &fields[1];
    int marker = 0;
    auto flush = [&](smCONNECTION* link) {
        const int value = 0x7D000000 + ++marker;
        int number = -1;
        if (!SendLinkCheck(value, link)) return number;
        PumpUntil([&] {
            for (const PeerMessage& m : peer->Received())
                if (m.Code() == MSG_LINK_CHECK && m.Word(12) == value) number = m.connection;
            return number >= 0;
        });
        return number;
    };
    // The positions each of Main, Extend, Data and User took, and the field word of the last.
    auto counts = [&](int* field) {
        smCONNECTION* links[4] = {M, E, D, U};
        int numbers[4];
        for (int i = 0; i < 4; ++i)
            numbers[i] = flush(links[i]);
        std::vector<int> n(4, 0);
        for (const PeerMessage& m : peer->Received())
            for (int i = 0; i < 4; ++i)
                if (m.connection == numbers[i] && m.Code() == MSG_PLAYER_POSITION) {
                    // Each match overwrites the field, so the newest position decides. A position
                    // sent in an earlier case cannot hide it, since that one was flushed, and so
                    // received, before the current send.
                    ++n[static_cast<size_t>(i)];
                    *field = m.Word(8);
                }
        return n;
    };
    struct PositionCase {
        const char* what;
        int areaMode, slot;
        smCONNECTION *stage0, *stage1;
        std::vector<int> taken; // Main, Extend, Data, User
        int field;
    } positionCases[] = {
        {"stage 0: the other stage's link", 1, 0, D, U, {1, 1, 0, 1}, 4},
        {"stage 1: the other stage's link", 1, 1, D, U, {1, 1, 1, 0}, 5},
        {"both stages on one link", 1, 0, U, U, {1, 1, 0, 0}, 4},
        {"no stage", 1, -1, D, U, {1, 1, 0, 0}, -1},
        {"no area mode", 0, 0, D, U, {1, 1, 0, 0}, 4},
    };
    for (const PositionCase& c : positionCases) {
        SCOPED_TRACE(c.what);
        AreaConnTable.areaMode = c.areaMode;
        AreaConnTable.current[0] = c.stage0;
        AreaConnTable.current[1] = c.stage1;
        PlayerUnit->stageSlot = c.slot;
        // The player does not move between the cases, so without this reset an even call would be
        // dropped and its row would see no message.
        PositionThinning = {}; // a first call is never thinned
        int field = 0;
        const std::vector<int> before = counts(&field);
        EXPECT_EQ(SendPlayerPosition(PlayerUnit), 1);
        const std::vector<int> after = counts(&field);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(after[i] - before[i], c.taken[i]) << "link " << i;
        EXPECT_EQ(field, c.field);
    }
}

// Everything is sent first and then compared word by word. The arguments differ from each other
// within each call, so a swapped pair of words would show.
TEST_F(RequestSendersTest, WordsOfTheLinkAndEffectMessages) {
    Configure("127.0.0.1", "127.0.0.2", "127.0.0.1", "127.0.0.1");
    ASSERT_NE(ConnectServerLinks(), nullptr);
    EXPECT_EQ(SendClientReady(1), 1);
    EXPECT_EQ(SendNetMode(5), 1);
    EXPECT_EQ(SendEffectAt(320, 11, 22, 33), 1);
    EXPECT_EQ(SendPremiumTime("acc", 7, 9), 1);
    EXPECT_EQ(SendRemovedItemCount(4), 1);
    EXPECT_EQ(SendDataCommand(0x48470100, 1, 2, 3, 4), 1);
    for (uint32_t code : {MSG_CLIENT_READY, MSG_NET_MODE, MSG_EFFECT_AT, MSG_PREMIUM_TIME, MSG_ITEMS_REMOVED})
        ASSERT_TRUE(PeerTook(code)) << std::hex << code;
    ASSERT_TRUE(PeerTook(0x48470100));
    struct Case {
        uint32_t code;
        std::vector<int32_t> words; // from the size on
    };
    // Argument order and word order differ in places. The effect's position x = 11 comes before
    // its code 320, the premium time puts 9 before 7, and the data command sends 2 before 1.
    const Case cases[] = {
        {MSG_CLIENT_READY, {24, static_cast<int32_t>(MSG_CLIENT_READY), 0, 1, 0, 0}},
        {MSG_NET_MODE, {24, static_cast<int32_t>(MSG_NET_MODE), 0, 5, 0, 0}},
        {MSG_EFFECT_AT, {40, static_cast<int32_t>(MSG_EFFECT_AT), 11, 320, 22, 33, 0, kOwnId, 0, 0}},
        {MSG_PREMIUM_TIME, {52, static_cast<int32_t>(MSG_PREMIUM_TIME), 9, 7, 0, 'a' | 'c' << 8 | 'c' << 16}},
        {MSG_ITEMS_REMOVED, {24, static_cast<int32_t>(MSG_ITEMS_REMOVED), 0, 4, 0, 0}},
        {0x48470100, {24, 0x48470100, 2, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const PeerMessage m = LastTaken(c.code);
        // The table may list only the beginning of a message: the premium time has 52 bytes, of
        // which six words, 24 bytes, are compared. The size word is still checked against the full
        // length received.
        ASSERT_GE(m.bytes.size(), c.words.size() * 4);
        EXPECT_EQ(m.Word(0), static_cast<int32_t>(m.bytes.size()));
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(m.Word(static_cast<int>(i * 4)), c.words[i]) << "offset " << i * 4;
    }
}

TEST_F(RequestSendersTest, AClanlessTimeStampAndAnAreaEventWithoutItsLinkSendNothing) {
    ASSERT_NE(ConnectServerLinks(), nullptr);
    sFIELD field{};
    field.ServerKind = 1; // a field whose server is the Main link
    PlayStagePair.field[0] = &field;
    // The area link must exist at this point, so that the refusal below comes from the missing
    // clan and not from a missing link.
    ASSERT_NE(GetAreaConnection(), nullptr);
    PlayerUnit->smCharInfo.clanCode = 0;
    EXPECT_EQ(SendClanTimeStamp(), 0);
    PlayerUnit->smCharInfo.clanCode = 3003;
    EXPECT_EQ(SendClanTimeStamp(), 1);
    ASSERT_TRUE(PeerTook(MSG_CLAN_TIMESTAMP));
    PumpFor(20);
    // A stamp wrongly sent by the first, clanless call would make this count 2.
    EXPECT_EQ(PeerCount(MSG_CLAN_TIMESTAMP), 1);
    EXPECT_EQ(LastTaken(MSG_CLAN_TIMESTAMP).Word(12), 5000);
    ScopedValue<sWARP_LOG> warps{WarpLog, sWARP_LOG{}};
    // Without a field there is no area connection. The event command must then return 0 and also
    // leave the warp count untouched.
    PlayStagePair.field[0] = nullptr;
    ASSERT_EQ(GetAreaConnection(), nullptr);
    EXPECT_EQ(SendAreaEventCommand(7, 1, 2), 0);
    EXPECT_EQ(WarpLog.warps, 0) << "no move without the send";
}

} // namespace
} // namespace net_test
