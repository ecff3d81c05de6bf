// The puzzles in the bag: the two layouts, revealing a wrapped piece and handing a puzzle in.
#include "items_fixture.h"

#include "items/item_process_record.h"

#include <initializer_list>
#include <set>

namespace items_test {
namespace {

// Lays puzzle pieces into the bag at exact pixel positions and checks what the game makes of them:
// whether the layout is complete, what revealing a piece costs, and what a handed-in puzzle writes
// into the craft request. The tests share two cell tables, one for each family, which the fixture
// turns into items with serials counted from 100.
class PuzzleTest : public ItemsTest {
  protected:
    // Where a piece of a layout lies: bag columns 8..11, rows 0..3.
    static void Lay(int slot, uint32_t family, int piece, int column, int row, int32_t serial) {
        // The piece number sits in the second byte of the code, so piece 8 adds 0x0800 to its
        // family.
        sITEM item = Make(family | static_cast<uint32_t>(piece) << 8, serial);
        // A count of 2 marks a revealed piece; 1 is a wrapped one.
        item.info.count = 2;
        // Cells are 22 pixels wide and high: column 2, row 3 gives x = 23 + 22 * 10 = 243 and y =
        // 436 + 66 = 502.
        Put(slot, item, 23 + 22 * (8 + column), 436 + 22 * row);
    }
    // The eight pieces of a layout in their cells (row-major from the top).
    static void LayAll(uint32_t family, const int (&cells)[4][4]) {
        int slot = 0;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (cells[row][column]) {
                    // Slots follow the cells, not the piece numbers: in the first layout slot 4
                    // holds piece 6. Piece 8 comes last in both, in slot 7.
                    Lay(slot, family, cells[row][column], column, row, 100 + slot);
                    ++slot;
                }
    }
};

// 0 is an empty cell, any other number the piece that belongs there.
constexpr int PUZZLE[4][4] = {{1, 0, 2, 0}, {3, 4, 0, 6}, {0, 5, 0, 0}, {7, 0, 8, 0}};
constexpr int MOSAIC[4][4] = {{1, 0, 3, 4}, {2, 0, 0, 0}, {5, 6, 7, 0}, {0, 0, 8, 0}};

TEST_F(PuzzleTest, EightPiecesInTheirCellsCompleteAPuzzle) {
    for (uint32_t family : {FAMILY_PUZZLE, FAMILY_MOSAIC}) {
        testing_support::InventoryGuard each;
        LayAll(family, family == FAMILY_PUZZLE ? PUZZLE : MOSAIC);
        EXPECT_EQ(CheckPuzzleArrangement(), 1) << std::hex << family;
        EXPECT_EQ(PuzzleComplete, 1);
    }
}

TEST_F(PuzzleTest, APieceOutOfPlaceOrOfTheOtherLayoutDoesNotCount) {
    struct Case {
        const char* what;
        int dx, dy;      // moved by pixels
        uint32_t family; // of the moved piece
        int complete;
    } cases[] = {
        {"all in place", 0, 0, FAMILY_PUZZLE, 1},
        {"a pixel to the right", 1, 0, FAMILY_PUZZLE, 0},
        {"a cell down", 0, 22, FAMILY_PUZZLE, 0},
        {"a piece of the other family", 0, 0, FAMILY_MOSAIC, 0},
    };
    for (const Case& c : cases) {
        testing_support::InventoryGuard each;
        LayAll(FAMILY_PUZZLE, PUZZLE);
        sITEM& last = InventoryWindow::page1[7]; // piece 8
        last.x += c.dx;
        last.y += c.dy;
        // Piece 8 has the same cell in both layouts, so the last row fails for its family and not
        // for its place.
        last.info.code = c.family | 0x0800;
        EXPECT_EQ(CheckPuzzleArrangement(), c.complete) << c.what;
    }
    // The puzzle is checked again whenever an item is placed.
    testing_support::InventoryGuard again;
    LayAll(FAMILY_PUZZLE, PUZZLE);
    InventoryWindow::page1[7].inUse = 0;
    // Brings the flag down to 0 first, so the 1 at the end can only come from placing the eighth
    // piece.
    CheckPuzzleArrangement();
    EXPECT_EQ(PuzzleComplete, 0);
    sITEM eighth = Make(FAMILY_PUZZLE | 0x0800, 200);
    eighth.targetX = 23 + 22 * 10;
    eighth.targetY = 436 + 22 * 3;
    PlaceItem(&eighth, 1);
    EXPECT_EQ(PuzzleComplete, 1);
}

TEST_F(PuzzleTest, AWrappedPieceIsRevealedForGold) {
    sITEM wrapped = Make(FAMILY_MOSAIC | 0x0300, 1);
    wrapped.info.count = 1;
    // Twice the size of a revealed piece, so that the change to 22 shows.
    wrapped.pixelWidth = wrapped.pixelHeight = 44;
    sITEM& piece = Put(0, wrapped, 23, 436);
    EXPECT_EQ(RevealPuzzlePiece(&piece), 1);
    EXPECT_EQ(piece.info.count, 2);
    EXPECT_EQ(piece.pixelWidth, 22) << "its own size once revealed";
    EXPECT_EQ(player.money, 100000 - 1000);
    EXPECT_EQ(RevealPuzzlePiece(&piece), 0) << "only a wrapped piece";
    sITEM rune = Make(RUNE, 2);
    EXPECT_EQ(RevealPuzzlePiece(&rune), 0);
    // The two refused calls took no gold: one reveal costs 1000, and 99000 remain.
    EXPECT_EQ(player.money, 100000 - 1000);
}

TEST_F(PuzzleTest, ALaidPuzzleIsHandedInWithRoomToCarryTheReward) {
    EXPECT_EQ(SubmitPuzzle(), 0) << "no puzzle laid";
    LayAll(FAMILY_MOSAIC, MOSAIC);
    // One above the heaviest load that still leaves room for the reward; 880 is accepted.
    player.weight = 881;
    EXPECT_EQ(SubmitPuzzle(), 0);
    EXPECT_EQ(OpenMessage(), 1);
    player.weight = 880;
    CraftRequest.codes[9] = 0x12345600; // left from another request
    EXPECT_EQ(SubmitPuzzle(), 1);
    std::set<uint32_t> codes;
    for (int i = 0; i < 8; ++i) {
        codes.insert(CraftRequest.codes[i]);
        const sITEM* piece = BySerial(CraftRequest.serials[i]);
        ASSERT_NE(piece, nullptr) << i;
        EXPECT_EQ(CraftRequest.checksums[i], piece->info.checksum);
    }
    // Eight different codes show that no piece was entered twice.
    EXPECT_EQ(codes.size(), 8u);
    EXPECT_EQ(CraftRequest.codes[9], 0u);
}

} // namespace
} // namespace items_test
