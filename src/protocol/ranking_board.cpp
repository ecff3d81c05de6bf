/*
 * Builds ranking boards and level events, and reads a received board back. Both board functions
 * bound the row count before they touch a row. The builder then shrinks the size field to the rows
 * in use, while the reader copies only whole rows that the received bytes hold.
 */
#include "protocol/ranking_board.h"

#include <cstring>

sRANKING_BOARD MakeRankingBoard(uint32_t code, const sRANKING_ROW_VALUES* rows, int count) {
    sRANKING_BOARD m = MakeMessage<sRANKING_BOARD>(code);
    if (!rows || count < 0) count = 0;
    if (count > RANKING_ROWS_MAX) count = RANKING_ROWS_MAX;
    for (int i = 0; i < count; ++i) {
        sRANKING_ENTRY& e = m.rows[i];
        // Copies at most 31 bytes and writes no terminator, so the name's end rests on the bytes
        // MakeMessage left there.
        if (rows[i].name) std::memcpy(e.name, rows[i].name, strnlen(rows[i].name, sizeof e.name - 1));
        e.value = rows[i].value;
        e.score = rows[i].score;
        e.second = rows[i].second;
    }
    m.count = count;
    // Two rows give 12 + 2 * 68 = 148.
    m.head.size = RANKING_BOARD_HEADER + count * static_cast<int32_t>(sizeof(sRANKING_ENTRY));
    return m;
}

int ReadRankingBoard(const void* message, int size, sRANKING_BOARD* out) {
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    if (!message || size < RANKING_BOARD_HEADER) return 0;
    std::memcpy(out, message, RANKING_BOARD_HEADER);
    // Size 100 leaves 88 bytes, one whole row, so a stated count of 5 becomes 1.
    const int fit = (size - RANKING_BOARD_HEADER) / static_cast<int>(sizeof(sRANKING_ENTRY));
    int count = out->count;
    if (count < 0) count = 0;
    if (count > fit) count = fit;
    if (count > RANKING_ROWS_MAX) count = RANKING_ROWS_MAX;
    std::memcpy(out->rows, static_cast<const uint8_t*>(message) + RANKING_BOARD_HEADER,
                static_cast<size_t>(count) * sizeof(sRANKING_ENTRY));
    out->count = count;
    return count;
}

sLEVEL_EVENT MakeLevelEvent(int32_t level, const int32_t values[LEVEL_EVENT_VALUES]) {
    sLEVEL_EVENT m = MakeMessage<sLEVEL_EVENT>(MSG_LEVEL_EVENT);
    m.level = level;
    if (values) std::memcpy(m.values, values, sizeof m.values);
    return m;
}
