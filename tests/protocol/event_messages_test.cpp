
#include "protocol/event_messages.h"
#include "support/message_bytes.h"
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

// The family's 24-byte events as their readers take them: the quest event (the unit or first value
// at +8, the kind at +12, the reward at +16), the guide's page (+12), the castle's tax (the owner
// at +8, the percent at +16), the owner's notice (the owner at +8, the buff at +12, the check at
// +20), the life-cut total (+12), the tower event's short form (value, kind, round, prize) and the
// clan refresh (the sender at +8); the treasury's request (paid at +8, the amount at +12, the
// siege window's flag at +16).
TEST(EventMessagesLayoutTest, PacksTheEventsByteForByte) {
    struct Case {
        const char* name;
        Bytes bytes, expected;
    } cases[] = {
        {"quest event",
         BytesOf(MakeQuestEvent(0x1234, 16, 7)),
         {0x18, 0, 0, 0, 0, 0x0D, 0x32, 0x50, 0x34, 0x12, 0, 0, 16, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}},
        {"guide page",
         BytesOf(MakeGuidePage(0x08020100)),
         {0x18, 0, 0, 0, 0x80, 0x0A, 0x32, 0x50, 0, 0, 0, 0, 0, 1, 2, 8, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"castle tax",
         BytesOf(MakeCastleTax(0x77, 12)),
         {0x18, 0, 0, 0, 0xD0, 0x20, 0x32, 0x50, 0x77, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}},
        {"owner notice",
         BytesOf(MakeCastleOwnerNotice(0x77, 3, 0x43535452)),
         {0x18, 0, 0, 0, 0x35, 0x0A, 0x32, 0x50, 0x77, 0,    0,    0,
          3,    0, 0, 0, 0,    0,    0,    0,    0x52, 0x54, 0x53, 0x43}},
        {"life cut total", BytesOf(MakeHeldNotice(0x0150)), {0x18, 0, 0, 0, 0, 0x0B, 0x32, 0x50, 0, 0, 0, 0,
                                                             0x50, 1, 0, 0, 0, 0,    0,    0,    0, 0, 0, 0}},
        {"tower animation",
         BytesOf(MakeArenaEvent(ARENA_START_ANIMATION, 13, 0, 0)),
         {0x18, 0, 0, 0, 0xB0, 0x20, 0x32, 0x50, 13, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"tower round won",
         BytesOf(MakeArenaEvent(ARENA_ROUND_WON, 2, 5, 0x2710)),
         {0x18, 0, 0, 0, 0xB0, 0x20, 0x32, 0x50, 2, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 0x10, 0x27, 0, 0}},
        {"treasury request",
         BytesOf(MakeTreasuryRequest(5000, 0, 1)),
         {0x18, 0, 0, 0, 0x18, 0x8A, 0x47, 0x48, 0, 0, 0, 0, 0x88, 0x13, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"clan refresh",
         BytesOf(MakeClanRefresh(0x901)),
         {0x18, 0, 0, 0, 0x10, 0x0C, 0x32, 0x50, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.name;
}

// The warehouse's owner: 52 bytes, the version at +8, the account's name from +20 within its 32
// bytes, always ended.
TEST(EventMessagesLayoutTest, PacksTheWarehouseOwnerWithinItsField) {
    const Bytes m = BytesOf(MakeWarehouseName(3, "keeper"));
    ASSERT_EQ(m.size(), 52u);
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 27),
              (Bytes{0x34, 0, 0, 0, 0xFF, 0, 0x47, 0x48, 3,   0,   0,   0,   0, 0,
                     0,    0, 0, 0, 0,    0, 'k',  'e',  'e', 'p', 'e', 'r', 0}));
    const std::string longName(40, 'a');
    const Bytes cut = BytesOf(MakeWarehouseName(3, longName.c_str()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data()) + 20), std::string(31, 'a'));
    EXPECT_EQ(cut[51], 0);
}

} // namespace

namespace {

// The tower event's score board: the short form, then the second team's score at +24, the first's
// at +28, the third's and fourth's at +32 and +36, the own score and team at +40 and +44.
TEST(EventMessagesLayoutTest, TheScoreBoardFollowsTheShortForm) {
    sARENA_SCORES board{};
    board.event = MakeArenaEvent(ARENA_SCORE_BOARD, 1, 4, 0);
    board.event.head.size = ARENA_SCORES_SIZE;
    board.secondTeam = 2;
    board.firstTeam = 1;
    board.thirdTeam = 3;
    board.fourthTeam = 4;
    board.ownScore = 9;
    board.ownTeam = 2;
    const Bytes m = BytesOf(board);
    EXPECT_EQ(Bytes(m.begin() + 12, m.end()), (Bytes{2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                                                     0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0}));
}

} // namespace

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes Words(std::initializer_list<int32_t> words) {
    Bytes b(words.size() * 4);
    std::memcpy(b.data(), words.begin(), b.size());
    return b;
}

// The fee travels as the gold item's code at +8 and the amount at +12; the star request its flag at
// +8 and its gold at +12, where the answer's count is read.
TEST(EventMessagesLayoutTest, TheFeeAndTheStarRequestPlaceTheirWords) {
    EXPECT_EQ(BytesOf(MakeEventFee(9000)), Words({24, 0x4847004B, 0x05010100, 9000, 0, 0}));
    EXPECT_EQ(BytesOf(MakeTradeConfirm(STAR_PURCHASE, 300000)), Words({24, 0x48478A12, 1, 300000, 0, 0}));
    EXPECT_EQ(BytesOf(MakeTradeConfirm(0, 0)), Words({24, 0x48478A12, 0, 0, 0, 0}));
}

// The boss event's request and state share 40 bytes: the request at +8, its value at +20 and the
// item's words at +32 and +36; the state's selector at +12, countdown at +16 and flag at +20.
TEST(EventMessagesLayoutTest, TheBossEventsRequestAndStatePlaceTheirWords) {
    EXPECT_EQ(BytesOf(MakeGrandFuryRequest(GRANDFURY_MOVE_TO_AREA, 80, 0, 0)),
              Words({40, 0x435A0009, 3, 0, 0, 80, 0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakeGrandFuryRequest(GRANDFURY_EXCHANGE, 100, 0x1234, -7)),
              Words({40, 0x435A0009, 6, 0, 0, 100, 0, 0, 0x1234, -7}));
    EXPECT_EQ(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_ENTRANCE, 1, 600, 0)),
              Words({40, 0x435A0009, 4, 1, 600, 0, 0, 0, 0, 0}));
    EXPECT_EQ(BytesOf(MakeGrandFuryState(GRANDFURY_STATE_FIGHT, 0, 0, 1)),
              Words({40, 0x435A0009, 5, 0, 0, 1, 0, 0, 0, 0}));
}

// The exchange's item: 796 bytes, the item's record from +8: its code at +8, its sound number at
// +204 (left 0) and its attribute block at +264.
TEST(EventMessagesLayoutTest, TheExchangeCarriesTheItemsRecord) {
    sITEMINFO info{};
    info.code = GRANDFURY_REWARD_ROOM_ITEM;
    info.serial = 0x11223344;
    info.checksum = 0x55667788;
    const Bytes m = BytesOf(MakeGrandFuryExchange(info));
    ASSERT_EQ(m.size(), 796u);
    auto at = [&](size_t offset, size_t n) { return Bytes(m.begin() + offset, m.begin() + offset + n); };
    EXPECT_EQ(at(0, 12), Words({796, 0x435A000A, 0x02010100}));
    EXPECT_EQ(at(12, 252), Bytes(252, 0)) << "the client part but the code";
    EXPECT_EQ(at(264, 24), Words({0, 0x11223344, 0, 0, 0x55667788, 0}));
    EXPECT_EQ(at(264 + 24, 4), Words({0x02010100}));
}

} // namespace
