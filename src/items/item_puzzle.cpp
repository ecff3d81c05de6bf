// The puzzle pieces in the bag: their two fixed layouts, revealing a wrapped piece and handing a
// laid puzzle in.
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/inventory_window.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "messages/game_save.h"
#include "messages/net_services.h"
#include "sound/game_sound.h"
#include "gamedata/unit_info.h"

// Result of the last CheckPuzzleArrangement; SubmitPuzzle scans the bag again instead of reading
// it.
int32_t PuzzleComplete = 0;

namespace {

constexpr int PUZZLE_PIECES = 8;
constexpr int PUZZLE_FIRST_COLUMN = 8;
constexpr int REVEAL_PRICE = 1000;
constexpr int SUBMIT_FREE_WEIGHT = 120;
constexpr int SOUND_REVEAL = 25;

// The piece number each bag cell of columns 8..11, rows 0..3 wants; 0 none.
constexpr uint8_t PuzzleLayouts[2][4][4] = {
    {{1, 0, 2, 0}, {3, 4, 0, 6}, {0, 5, 0, 0}, {7, 0, 8, 0}},
    {{1, 0, 3, 4}, {2, 0, 0, 0}, {5, 6, 7, 0}, {0, 0, 8, 0}},
};

// The pieces of page 1 that lie in their place, by layout; how many of each.
int PiecesInPlace(const sITEM* placed[2][PUZZLE_PIECES], int counts[2]) {
    counts[0] = counts[1] = 0;
    for (const sITEM& item : InventoryWindow::page1) {
        if (!item.inUse) continue;
        const uint32_t family = ItemCodeFamily(item.info.code);
        const int layout = family == FAMILY_PUZZLE ? 0 : family == FAMILY_MOSAIC ? 1 : -1;
        if (layout < 0) continue;
        const int dx = item.x - BagOriginX, dy = item.y - BagOriginY;
        // Negative offsets are refused here because one whole cell above the origin also divides
        // evenly and would give row -1, which the range test below does not catch.
        if (dx < 0 || dy < 0 || dx % BAG_CELL || dy % BAG_CELL) continue;
        // With dx ten cells and dy 0 this gives column 2, row 0, where layout 0 wants piece 2.
        const int column = dx / BAG_CELL - PUZZLE_FIRST_COLUMN, row = dy / BAG_CELL;
        if (column < 0 || column > 3 || row > 3) continue;
        const uint32_t piece = (item.info.code >> 8) & 0xFF;
        // The piece number is bits 8 to 15 of the code and the low byte must be 0. Piece 0 is
        // refused first, or it would match the layout's empty cells.
        if ((item.info.code & 0xFFu) != 0 || piece == 0 || PuzzleLayouts[layout][row][column] != piece)
            continue;
        // The pointers lead into page 1 itself, so they hold only while its slots stay as they
        // are.
        if (counts[layout] < PUZZLE_PIECES) placed[layout][counts[layout]++] = &item;
    }
    return counts[0] >= PUZZLE_PIECES || counts[1] >= PUZZLE_PIECES;
}

} // namespace

int CheckPuzzleArrangement() {
    const sITEM* placed[2][PUZZLE_PIECES] = {};
    int counts[2] = {};
    PuzzleComplete = PiecesInPlace(placed, counts);
    return PuzzleComplete;
}

int RevealPuzzlePiece(sITEM* item) {
    if (!item) return 0;
    const uint32_t family = ItemCodeFamily(item->info.code);
    if ((family != FAMILY_PUZZLE && family != FAMILY_MOSAIC) || item->info.count > 1) return 0;
    // Count 2 marks the piece as revealed, so a second call fails the count test above and charges
    // nothing.
    item->info.count = 2;
    ApplyDefinitionRow(item);
    InventoryWindow::RecalcWeight();
    SpendMoney(REVEAL_PRICE, 0);
    SendMoneyState();
    SaveGame();
    PlayInterfaceSound(SOUND_REVEAL, 400);
    for (int i = 0; i < 3; ++i)
        SpawnRingSparkle(item->x, item->y, 0);
    return 1;
}

// Only fills CraftRequest and leaves the pieces in the bag; sending is left to RequestCraft. A
// refusal keeps the earlier record untouched.
int SubmitPuzzle() {
    const sITEM* placed[2][PUZZLE_PIECES] = {};
    int counts[2] = {};
    if (!PiecesInPlace(placed, counts)) return 0;
    const sITEM* const* pieces = counts[0] >= PUZZLE_PIECES ? placed[0] : placed[1];
    // Eight hits do not prove eight different pieces, since two items with the same position and
    // code would both count.
    for (int i = 0; i < PUZZLE_PIECES; ++i)
        for (int j = i + 1; j < PUZZLE_PIECES; ++j)
            if (pieces[i]->info.code == pieces[j]->info.code) {
                MessageBoxWindow::ShowMessage(29);
                return 0;
            }
    // A limit of 500 with 381 carried leaves 119 and is refused; 380 leaves exactly 120 and
    // passes.
    if (PlayerInfo && PlayerInfo->weightLimit - PlayerInfo->weight < SUBMIT_FREE_WEIGHT) {
        MessageBoxWindow::ShowMessage(1);
        return 0;
    }
    // Clears the whole record so that no field of an earlier request goes along.
    CraftRequest = sITEM_PROCESS_RECORD{};
    for (int i = 0; i < PUZZLE_PIECES; ++i) {
        CraftRequest.codes[i] = pieces[i]->info.code;
        CraftRequest.serials[i] = pieces[i]->info.serial;
        CraftRequest.checksums[i] = pieces[i]->info.checksum;
    }
    return 1;
}
