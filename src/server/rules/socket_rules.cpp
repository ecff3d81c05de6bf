#include "server/rules/socket_rules.h"

#include "base/random_range.h"
#include "gamedata/item_info.h"

namespace {

constexpr uint32_t STONE_FAMILY = 0x080C0000;
constexpr uint32_t RUNE_FAMILY = 0x03130000;

uint32_t FamilyOf(uint32_t code) {
    return code & 0xFFFF0000u;
}
uint32_t IndexOf(uint32_t code) {
    return code & 0xFFFFu;
}

// The rune colours by index: three grades of each colour, then the colour's finished rune.
struct RuneRow {
    uint32_t index;
    int colour;
};
const RuneRow RuneColours[] = {
    {0x0100, 1001}, {0x0200, 1001}, {0x0300, 1001}, {0x1000, 1001}, //
    {0x0400, 1002}, {0x0500, 1002}, {0x0600, 1002}, {0x1100, 1002}, //
    {0x0700, 1003}, {0x0800, 1003}, {0x0900, 1003}, {0x1200, 1003}, //
    {0x0A00, 1004}, {0x0B00, 1004}, {0x0C00, 1004}, {0x1300, 1004}, //
    {0x0D00, 1005}, {0x0E00, 1005}, {0x0F00, 1005}, {0x1400, 1005},
};

bool NoStones(const sSOCKET_WORK& work) {
    for (uint32_t code : work.stones)
        if (code) return false;
    return true;
}

// The tool's socket (0 or 1) when it holds a rune the tool can take out, else -1.
int ToolSocket(const sITEMINFO& item, uint32_t tool, uint32_t first, uint32_t second) {
    const int socket = tool == first ? 0 : tool == second ? 1 : -1;
    if (socket < 0 || item.socketState[socket] != SOCKET_OPEN || item.socketStone[socket] == 0) return -1;
    return socket;
}

int OpenSocket(sITEMINFO* item, const sSOCKET_WORK& work) {
    const int first = item->socketState[0], second = item->socketState[1];
    int socket, need;
    if (first == 0) {
        socket = 0;
        need = second == 0 ? SOCKET_STONES_FIRST : SOCKET_STONES_SECOND;
    } else if (first == SOCKET_OPEN && second == 0) {
        socket = 1;
        need = SOCKET_STONES_SECOND;
    } else {
        return SOCKET_CANNOT_OPEN;
    }
    // The window takes only equal stones, and no more than the item needs.
    int placed = 0;
    for (uint32_t code : work.stones) {
        if (!code) continue;
        if (!IsSocketStoneCode(code) || code != work.stones[0]) return SOCKET_CANNOT_OPEN;
        ++placed;
    }
    if (placed != need) return SOCKET_CANNOT_OPEN;
    item->socketState[socket] = SOCKET_OPEN;
    // The client shows every colour a rune can have but leaves the choice to the server: each is
    // equally likely.
    item->socketStat[socket] = RandomRange(SOCKET_COLOUR_FIRST, SOCKET_COLOUR_LAST);
    item->socketStone[socket] = 0;
    return SOCKET_DONE;
}

int SetRune(sITEMINFO* item, const sSOCKET_WORK& work) {
    const uint32_t rune = work.stones[0];
    for (int i = 1; i < SOCKET_STONES; ++i)
        if (work.stones[i]) return SOCKET_RUNE_NOT_FITTING;
    const int colour = GetRuneColour(rune);
    if (!IsRuneCode(rune) || colour == 0) return SOCKET_RUNE_NOT_FITTING;
    for (int socket = 0; socket < 2; ++socket) {
        if (item->socketState[socket] != SOCKET_OPEN || item->socketStone[socket] != 0 ||
            item->socketStat[socket] != colour)
            continue;
        item->socketStone[socket] = rune;
        return SOCKET_DONE;
    }
    return SOCKET_RUNE_NOT_FITTING;
}

} // namespace

int GetRuneColour(uint32_t code) {
    const uint32_t index = IndexOf(code);
    for (const RuneRow& row : RuneColours)
        if (row.index == index) return row.colour;
    return 0;
}

int IsRuneCode(uint32_t code) {
    return FamilyOf(code) == RUNE_FAMILY && GetRuneColour(code) != 0 ? 1 : 0;
}

int IsSocketStoneCode(uint32_t code) {
    const uint32_t index = IndexOf(code);
    return FamilyOf(code) == STONE_FAMILY && index >= 0x4F00 && index <= 0x5400 && (index & 0xFF) == 0 ? 1
                                                                                                       : 0;
}

int TakesSockets(uint32_t code) {
    const uint32_t family = FamilyOf(code);
    if (family >= 0x01010000 && family <= 0x010B0000) return 1;
    return family == 0x02010000 || family == 0x02050000 || family == 0x02120000 || family == 0x02130000 ? 1
                                                                                                        : 0;
}

int WorkSocketItem(sITEMINFO* item, int32_t mode, const sSOCKET_WORK& work, uint32_t* freedRune) {
    if (freedRune) *freedRune = 0;
    if (!item || !TakesSockets(item->code)) return SOCKET_CANNOT_OPEN;
    if (mode != SOCKET_WINDOW_KIND && mode != RUNE_WINDOW_KIND) return SOCKET_CANNOT_OPEN;
    const bool rune = mode == RUNE_WINDOW_KIND;
    if (work.tool) {
        // A tool lies in the window alone.
        if (!NoStones(work)) return SOCKET_NOTHING_TO_TAKE;
        const int socket = rune ? ToolSocket(*item, work.tool, RUNE_TOOL_1, RUNE_TOOL_2)
                                : ToolSocket(*item, work.tool, SOCKET_TOOL_1, SOCKET_TOOL_2);
        if (socket < 0) return SOCKET_NOTHING_TO_TAKE;
        // The socket window's tools break the rune (its window asks the player first); the
        // rune-stone window's take it out whole, and it goes back to the player.
        if (rune && freedRune) *freedRune = item->socketStone[socket];
        item->socketStone[socket] = 0;
        return SOCKET_DONE;
    }
    if (rune) return SetRune(item, work);
    return OpenSocket(item, work);
}
