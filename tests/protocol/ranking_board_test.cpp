#include "protocol/ranking_board.h"
#include "support/message_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using net_test::Bytes;
using net_test::BytesOf;

Bytes BoardWords(std::initializer_list<int32_t> words) {
    Bytes b(words.size() * 4);
    std::memcpy(b.data(), words.begin(), b.size());
    return b;
}
Bytes BoardJoin(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes BoardSent(const sRANKING_BOARD& m) {
    Bytes b = BytesOf(m);
    b.resize(static_cast<size_t>(m.head.size));
    return b;
}

// A board of one row: the count at +8, then 17 words: the name from the second word, the value in
// the tenth, the score in the twelfth and the second value in the thirteenth; the message is as long
// as its rows.
TEST(RankingBoardLayoutTest, PacksARowByteForByte) {
    const sRANKING_ROW_VALUES row = {"Ana", 7, 42, 3};
    Bytes name(32, 0);
    std::memcpy(name.data(), "Ana", 3);
    EXPECT_EQ(BoardSent(MakeRankingBoard(MSG_RANKING_REFRESH, &row, 1)),
              BoardJoin(BoardJoin(BoardWords({80, static_cast<int32_t>(0x50320901), 1, 0}), name),
                        BoardWords({7, 0, 42, 3, 0, 0, 0, 0})));
    EXPECT_EQ(BoardSent(MakeRankingBoard(MSG_RANKING_BOARD, nullptr, 0)), BoardWords({12, 0x50320900, 0}));
}

// The counts a board is cut to, and a name cut to its field with its end.
TEST(RankingBoardLayoutTest, CutsTheRowsAndTheNames) {
    const std::string longName(40, 'x');
    sRANKING_ROW_VALUES rows[12] = {};
    for (sRANKING_ROW_VALUES& r : rows)
        r = {longName.c_str(), 0, 1, 0};
    struct Case {
        int count, rows, size;
    } cases[] = {{12, 10, 12 + 680}, {10, 10, 12 + 680}, {-1, 0, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const sRANKING_BOARD m = MakeRankingBoard(MSG_RANKING_BOARD, rows, c.count);
        EXPECT_EQ(m.count, c.rows);
        EXPECT_EQ(m.head.size, c.size);
    }
    const sRANKING_BOARD m = MakeRankingBoard(MSG_RANKING_BOARD, rows, 1);
    EXPECT_EQ(std::string(m.rows[0].name), std::string(31, 'x'));
}

// A received board gives the rows its size holds, never more than its count or ten, and none for
// a message shorter than its header or a negative count.
TEST(RankingBoardLayoutTest, ReadsOnlyTheRowsTheMessageHolds) {
    sRANKING_ROW_VALUES rows[10] = {};
    for (int i = 0; i < 10; ++i)
        rows[i] = {"P", 0, i + 1, 0};
    sRANKING_BOARD sent = MakeRankingBoard(MSG_RANKING_BOARD, rows, 10);
    struct Case {
        const char* what;
        int32_t count;
        int size, read;
    } cases[] = {
        {"the whole board", 10, RANKING_BOARD_MAX_SIZE, 10},
        {"a count above what the bytes hold", 1000, 12 + 2 * 68 + 67, 2},
        {"a count below the rows sent", 3, RANKING_BOARD_MAX_SIZE, 3},
        {"a negative count", -5, RANKING_BOARD_MAX_SIZE, 0},
        {"the header alone", 10, 12, 0},
        {"shorter than the header", 10, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.count = c.count;
        sRANKING_BOARD out;
        std::memset(&out, 0xAB, sizeof out);
        EXPECT_EQ(ReadRankingBoard(&sent, c.size, &out), c.read);
        EXPECT_EQ(out.count, c.read);
        for (int i = 0; i < RANKING_ROWS_MAX; ++i)
            EXPECT_EQ(out.rows[i].score, i < c.read ? i + 1 : 0) << i;
    }
}

// The level event, on the same code on its way between servers: the level at +12, five values from
// +16 and the sender's check word at +36, left 0.
TEST(RankingBoardLayoutTest, PacksTheLevelEventByteForByte) {
    const int32_t values[LEVEL_EVENT_VALUES] = {1, 2, 3, 4, -5};
    EXPECT_EQ(BytesOf(MakeLevelEvent(42, values)), BoardWords({40, 0x50320900, 0, 42, 1, 2, 3, 4, -5, 0}));
}

} // namespace
