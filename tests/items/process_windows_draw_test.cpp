// The processing windows drawn through the recording device: what each draw puts where and in
// which order (the stone plan's icons, the smelting sheltom's icon, the placement highlight, the
// hovered slot, the items, the start button's highlight), and the result box's frame.
#include "../engine/image_files.h"
#include "../platform/d3d9_fixture.h"
#include "items_fixture.h"

#include "engine/d3d_device.h"
#include "interface/interface_states.h"
#include "items/item_icons.h"
#include "items/item_windows.h"
#include "items/process_windows.h"
#include "items/trade_family.h"
#include "platform/d3d9_record.h"
#include "win32_file.h"
#include "clan/castle_tax.h"
#include "engine/draw_2d.h"
#include "interface/interface_fonts.h"
#include "support/process_windows_guard.h"
#include "support/recording_font.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace items_test {
namespace {

// Each test puts global window state in place, runs one pass of TradeWindow, and compares what a
// recorder collected with an exact list, so a missing, extra or reordered draw fails.
// ProcessDrawTest reduces the device's records to rectangles, and ProcessTextTest turns the font's
// rows into strings with their positions. Pictures have to be written to the game folder, and the
// path cache dropped, before LoadImages runs. The windows share static state, so the loops over
// cases close the windows and clear what the previous case left before laying out the next.
constexpr int Y0 = TRADE_FAMILY_Y0;

// One draw as the screen gets it: its rectangle and whether a picture or a plain colour.
struct Drawn {
    // Whole pixels, rounded by Draws from the vertices' float positions; x and y are the top left
    // corner.
    int x, y, w, h;
    // True when the draw had a texture bound at stage 0. Which texture it was is not kept, so two
    // different icons of one size compare equal.
    bool picture;
    bool operator==(const Drawn& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h && picture == o.picture;
    }
};

// GoogleTest finds this operator by the argument's namespace and prints readable rectangles when
// two lists differ, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << (d.picture ? "picture" : "box") << " (" << d.x << ", " << d.y << ") " << d.w << " x "
               << d.h;
}

std::string LowerPath(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for a negative char, which a byte
    // above 127 can be.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The pictures the family loads and the item icons, let go before and after: this device's.
class ProcessPictures {
  public:
    // The object is a local of the test body, so its destructor runs while the fixture's device is
    // still alive.
    ProcessPictures() { Release(); }
    ~ProcessPictures() { Release(); }
    // A copy would release the shared pictures a second time when it ended, while the first
    // object's test might still be drawing with them.
    ProcessPictures(const ProcessPictures&) = delete;
    ProcessPictures& operator=(const ProcessPictures&) = delete;

  private:
    static void Release() {
        TradeWindow::ReleaseImages();
        ReleaseItemIcons();
    }
};

class ProcessDrawTest : public ItemsTest {
  protected:
    testing_support::ProcessWindowsGuard processWindows;
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedBytes<decltype(AgingWindow::stonePlan)> plan{AgingWindow::stonePlan};
    testing_support::ScopedGameDir game;
    d3d9test::TestDevice device{800, 600, false};
    // Declared after the device and therefore destroyed before it, so the guard's end comes while
    // the device still exists.
    ScopedValue<IDirect3DDevice9*> deviceGuard{lpD3DDevice, device.dev};

    void SetUp() override {
        ItemsTest::SetUp();
        // Clears the hovered slot, the placement rectangle, the cursor state, the button and the
        // result flags, any of which could add a draw.
        TradeFamily = {};
        std::memset(AgingWindow::stonePlan, 0, sizeof AgingWindow::stonePlan);
        for (sWINDOW_SLIDE& slide : WindowSlideOffsets)
            slide.offset = slide.started = 0;
    }
    // The stone icons (kinds 1..18) in the game folder, 22 x 22 each.
    void WriteStoneIcons() {
        // The files run from itos101_.bmp to itos118_.bmp. The colour changes with the kind, but
        // the comparisons look at places and sizes, not at pixels.
        for (int kind = 1; kind <= 18; ++kind)
            game.dir().write("image/dovarada/shopall/aging/itos" + std::to_string(100 + kind) + "_.bmp",
                             image_files::SolidBmp(22, 22, 0x102030u * static_cast<uint32_t>(kind)));
    }
    // The icon of an item's row in the game folder, of the row's size.
    void WriteIcon(uint32_t code) {
        // A code without a row gives a negative index, which must not reach the table. The
        // assertion leaves just this helper; the calling test goes on, already marked as failed.
        const int row = FindItemTableIndex(code);
        ASSERT_GE(row, 0);
        const sITEM& def = ItemDefTable[row];
        // The folder and short code come from the table in whatever case they have there, so the
        // path is lowered to match the other pictures these tests write.
        game.dir().write(LowerPath("image/dovarada/items/" + std::string(def.imageFolder) + "/it" +
                                   def.shortCode + ".bmp"),
                         image_files::SolidBmp(def.pixelWidth, def.pixelHeight, 0x336699));
    }

  public:
    static sITEM Placed(uint32_t code, int x, int y) {
        // The serial follows from x, which keeps items of one case distinct: the axe at 69 gets
        // 169 and the stone at 218 gets 318.
        sITEM item = Make(code, 100 + x);
        // The code must have a row, since the index is used unchecked; the drawing test has
        // already asserted this in WriteIcon for the codes it places.
        const int row = FindItemTableIndex(code);
        item.pixelWidth = ItemDefTable[row].pixelWidth;
        item.pixelHeight = ItemDefTable[row].pixelHeight;
        item.x = x;
        item.y = y;
        return item;
    }

  protected:
    // Draws the family once with recording on and reduces each record to the bounding box of its
    // vertices. The results are copied into the returned list before recording is switched off.
    std::vector<Drawn> Draws() {
        plat::D3D9SetRecording(device.dev, true);
        TradeWindow::Draw();
        std::vector<Drawn> out;
        for (const plat::D3D9DrawRecord& r : plat::D3D9Records(device.dev)) {
            // A stride of zero would keep the vertex loop below from ever advancing, and a record
            // shorter than one vertex has no position to read.
            if (!r.stride || r.vertices.size() < r.stride) continue;
            // The bounds start inside out, so the first vertex replaces all four.
            float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
            // A vertex begins with x and y as two floats, so 8 bytes must remain; the bound stops
            // the reads before the end of the buffer even if its length is not a multiple of the
            // stride.
            for (size_t at = 0; at + 8 <= r.vertices.size(); at += r.stride) {
                float x, y;
                // The buffer is raw bytes, so the floats are copied out rather than read through a
                // cast pointer, which would need alignment.
                std::memcpy(&x, r.vertices.data() + at, 4);
                std::memcpy(&y, r.vertices.data() + at + 4, 4);
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
            // Rounds to the nearest pixel, with halves going away from zero: an edge at 217.5
            // becomes 218, and one at -0.5 becomes -1.
            const auto whole = [](float v) { return static_cast<int>(v + (v < 0 ? -0.5f : 0.5f)); };
            // The size is taken before rounding, so a half-pixel shift shared by both edges
            // cancels out: 239.5 - 217.5 is still 22.
            out.push_back(
                {whole(left), whole(top), whole(right - left), whole(bottom - top), r.texture[0] != nullptr});
        }
        plat::D3D9SetRecording(device.dev, false);
        return out;
    }
};

TEST_F(ProcessDrawTest, EachMemberDrawsItsPlanItsItemsAndItsHighlightsInPlaceAndOrder) {
    constexpr uint32_t STONE_3 = 0x02350300, ORE = 0x03080100;
    WriteStoneIcons();
    for (uint32_t code : {AXE, STONE_3, ORE})
        WriteIcon(code);
    // Comes after the files are written and before LoadImages, so that no lookup remembered from
    // earlier hides them.
    plat::ForgetPathCache();
    ProcessPictures pictures;
    // Has to follow the construction of pictures, which would otherwise release what was just
    // loaded.
    TradeWindow::LoadImages();

    struct Case {
        const char* what;
        // The window's open flag. The loop sets it and also stores its address in the slide entry,
        // tying the two together.
        int32_t* open;
        // The window's index in WindowSlideOffsets: 7 for aging, 10 for smelting, 12 for item
        // reset.
        int slide;
        // A plain function pointer, so the lambdas capture nothing and reach the fixture through
        // their parameter.
        void (*lay)(ProcessDrawTest&);
        std::vector<Drawn> drawn;
    } cases[] = {
        {"aging at level 0: five plan stones, then the highlight, the hovered item, the items, the start",
         &AgingWindow::isOpen,
         7,
         [](ProcessDrawTest& t) {
             // The plan is copied by hand because no stone list comes from a window being opened
             // here. The expected stones sit three to a row, 22 pixels apart: the fourth starts
             // the second row at x 218, y Y0 + 215.
             const int8_t* row = AgingStonePlan(0);
             for (int cell = 0; cell < 12; ++cell)
                 AgingWindow::stonePlan[cell] = row[cell];
             AgingWindow::items[0] = t.Placed(AXE, 69, Y0 + 193);
             AgingWindow::items[1] = t.Placed(STONE_3, 218, Y0 + 193);
             // Slots count from 1 here, so this is items[0], the axe; 0 means none, which is why
             // the other cases have no hover box.
             TradeFamily.hoverSlot = 1;
             // The plan's second cell, 218 + 22 = 240, so the highlight must come after the plan
             // stone already drawn there.
             TradeFamily.placeRect = {240, Y0 + 193, 22, 22};
             TradeFamily.cursorState = CURSOR_PLACE;
             TradeFamily.processButton = PROCESS_BUTTON_START;
         },
         {
             {218, Y0 + 193, 22, 22, true}, // the plan: kinds 3, 3, 4, 4, 5 left to right, top to bottom
             {240, Y0 + 193, 22, 22, true},
             {262, Y0 + 193, 22, 22, true},
             {218, Y0 + 215, 22, 22, true},
             {240, Y0 + 215, 22, 22, true},
             {240, Y0 + 193, 22, 22, false}, // where the held stone would go
             {69, Y0 + 193, 44, 88, false},  // the hovered item's highlight
             {69, Y0 + 193, 44, 88, true},   // the item
             {218, Y0 + 193, 22, 22, true},  // the placed stone
             {158, Y0 + 222, 26, 26, false}, // the start button's highlight
         }},
        {"smelting: the sheltom the ore asks in its cell, then the ore",
         &SmeltingWindow::isOpen,
         10,
         [](ProcessDrawTest& t) { SmeltingWindow::items[0] = t.Placed(ORE, 69, Y0 + 212); },
         {
             {240, Y0 + 223, 22, 22, true},
             {69, Y0 + 212, 22, 22, true},
         }},
        {"item reset: the refusal highlight over the box, then the item",
         &ItemResetWindow::isOpen,
         12,
         [](ProcessDrawTest& t) {
             // The axe and the refusal box cover the same rectangle, so just the picture flag
             // tells them apart and shows that the box comes first.
             ItemResetWindow::items[0] = t.Placed(AXE, 69, Y0 + 193);
             TradeFamily.placeRect = {69, Y0 + 193, 44, 88};
             TradeFamily.cursorState = CURSOR_REFUSED;
         },
         {
             {69, Y0 + 193, 44, 88, false},
             {69, Y0 + 193, 44, 88, true},
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share these flags, and a window left open by the previous case would add its
        // draws to this one. Items may stay behind, since a closed window does not draw them.
        CraftWindow::isOpen = AgingWindow::isOpen = SmeltingWindow::isOpen = ManufactureWindow::isOpen =
            ItemResetWindow::isOpen = 0;
        TradeFamily = {};
        std::memset(AgingWindow::stonePlan, 0, sizeof AgingWindow::stonePlan);
        for (sWINDOW_SLIDE& slide : WindowSlideOffsets)
            slide.offset = slide.started = 0;
        *c.open = 1;
        // An offset of 384 brings the family's left edge to 0, so the expected x values can be
        // written as plain numbers.
        WindowSlideOffsets[c.slide] = {c.open, 384, 1};
        // Runs after the clearing above, which would wipe the plan, the hovered slot and the
        // placement rectangle it sets.
        c.lay(*this);
        // Every expected x counts from a left edge of 0; with another one the whole list would
        // differ and hide the real reason.
        ASSERT_EQ(TradeWindowLeft(), 0);
        EXPECT_EQ(Draws(), c.drawn);
    }
}

// Height in tiles is 2 x lines + 2, so two lines give 6 rows, and 14 columns make 84 draws. With
// 16-pixel tiles the frame covers 224 x 96 pixels from (230, 200).
TEST_F(ProcessDrawTest, TheResultBoxIsAFrameOfTilesAtItsPlaceOfTheSizeItsTextAsks) {
    game.dir().write("image/dovarada/shopall/resultbox.bmp", image_files::SolidBmp(48, 48, 0x808080));
    plat::ForgetPathCache();
    ProcessPictures pictures;
    TradeWindow::LoadImages();
    // Two lines: 14 tiles wide, 2 x 2 + 2 high.
    SetResultText("Axe\rSecond line\r", 16);
    // The flag is what brings the box up; no window of the family is opened by this test.
    TradeFamily.resultFlags[RESULT_MIX] = 1;
    const std::vector<Drawn> drawn = Draws();
    // Stops the test before the loop below could index past a shorter list.
    ASSERT_EQ(drawn.size(), 14u * 6u);
    // Tiles are expected row by row, so tile (column, row) is draw row x 14 + column. The last,
    // column 13 of row 5, is draw 83 at (438, 280).
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 14; ++column)
            EXPECT_EQ(drawn[static_cast<size_t>(row * 14 + column)],
                      (Drawn{230 + 16 * column, 200 + 16 * row, 16, 16, true}))
                << "tile " << column << ", " << row;
}

// The texts of the processing windows through a recording font: the fee box's amount by the open
// member, and the result box's heading and its lines, each centred by its length.
class ProcessTextTest : public ItemsTest {
  protected:
    testing_support::ProcessWindowsGuard processWindows;
    ScopedBytes<decltype(WindowSlideOffsets)> slides{WindowSlideOffsets};
    ScopedBytes<decltype(InterfaceFonts)> fonts{InterfaceFonts};
    ScopedValue<int32_t> offsetFlags{DrawOffsetFlags, 0};
    // Ten per cent, so that a taxed fee and an untaxed one give different texts in the fee test.
    ScopedValue<int32_t> tax{CastleTax::percent, 10};
    ScopedValue<int32_t> alchemy{CraftWindow::alchemyForm, 0};
    ScopedValue<int32_t> alchemyFee{CraftWindow::alchemyFee, 0};
    testing_support::TextRecordingFont font;

    void SetUp() override {
        ItemsTest::SetUp();
        // All fonts point to one recorder, so the rows come in the order they were written,
        // whichever font the window picks.
        for (ID3DXFont*& f : InterfaceFonts)
            f = &font;
        TradeFamily = {};
        for (sWINDOW_SLIDE& slide : WindowSlideOffsets)
            slide.offset = slide.started = 0;
    }
    // Runs the text pass once and gives each row as its text, then " @x,y", so text, place and
    // order are compared together.
    std::vector<std::string> Written() {
        // The recorder keeps adding rows, so those of the previous case are dropped first.
        font.rows.clear();
        TradeWindow::DrawText();
        std::vector<std::string> out;
        for (const auto& r : font.rows)
            out.push_back(r.text + " @" + std::to_string(r.x) + "," + std::to_string(r.y));
        return out;
    }
};

TEST_F(ProcessTextTest, TheResultBoxWritesItsHeadingAndEachLineCentredByItsLength) {
    const struct {
        int flag;
        const char* heading;
    } headings[] = {
        {RESULT_MIX, "Kết quả Mix"},
        {RESULT_SMELTING, "Kết quả luyện kim"},
        {RESULT_MANUFACTURE, "Kết quả chế tạo"},
        {RESULT_BAG_SPACE, "Hòm đồ đã đầy"},
    };
    for (const auto& h : headings) {
        SCOPED_TRACE(h.heading);
        // Clears the flag set by the previous heading, so a single result kind is up at a time.
        TradeFamily = {};
        // Three characters: 369 - 11 x 1, and 6 further left; twelve: 369 - 11 x 6, and 6 further
        // left; thirteen: 369 - 11 x 6; sixteen: 369 - 11 x 8.
        SetResultText("Axe\rTwelve chars\rThirteen char\rSixteen letters!\r", 49);
        TradeFamily.resultFlags[h.flag] = 1;
        // The heading's place does not depend on its text. The lines follow 18 pixels apart, 238,
        // 256, 274 and 292, and a length of twelve gives x = 369 - 66 - 6 = 297.
        EXPECT_EQ(Written(), (std::vector<std::string>{std::string(h.heading) + " @283,213", "Axe @352,238",
                                                       "Twelve chars @297,256", "Thirteen char @303,274",
                                                       "Sixteen letters! @281,292"}));
    }
}

TEST_F(ProcessTextTest, TheFeeBoxShowsTheOpenMembersFee) {
    // Set once for all cases, since the loop below does not clear the slides. The comparison
    // ignores positions, so the one entry serves the other members too.
    WindowSlideOffsets[6] = {&CraftWindow::isOpen, 384, 1};
    const struct {
        const char* what;
        void (*lay)();
        const char* fee;
    } cases[] = {
        {"aging: (level + 1) x price / 2",
         [] {
             AgingWindow::isOpen = 1;
             AgingWindow::freeAging = 0;
             AgingWindow::items[0] = Make(AXE, 1);
             // Level 3 at a price of 1000 gives (3 + 1) x 1000 / 2 = 2000, with no tax although
             // the fixture sets 10 per cent.
             AgingWindow::items[0].info.agingLevel = 3;
             AgingWindow::items[0].info.price = 1000;
         },
         "2,000"},
        {"free aging",
         [] {
             AgingWindow::isOpen = 1;
             AgingWindow::freeAging = 1;
             AgingWindow::items[0] = Make(AXE, 1);
             // The price is not zero, so a fee of 0 can only come from the free aging flag.
             AgingWindow::items[0].info.price = 1000;
         },
         "0"},
        {"craft: the item's price with the tax",
         [] {
             CraftWindow::isOpen = 1;
             CraftWindow::items[0] = Make(AXE, 1);
             // 10000 and its 10 per cent make 11,000. The second item matters as well: the next
             // case has the same price but another item there, and costs nothing.
             CraftWindow::items[0].info.price = 10000;
             CraftWindow::items[1] = Make(0x02350100, 2);
         },
         "11,000"},
        {"craft: runes alone on an item of level 100",
         [] {
             CraftWindow::isOpen = 1;
             CraftWindow::items[0] = Make(AXE, 1);
             CraftWindow::items[0].info.price = 10000;
             CraftWindow::items[0].info.reqLevel = 100;
             CraftWindow::items[1] = Make(0x03070200, 2);
         },
         "0"},
        {"alchemy: the sheltoms' fee with the tax",
         [] {
             CraftWindow::isOpen = 1;
             CraftWindow::alchemyForm = 1;
             // The fee comes from this field rather than from an item's price: 2000 + 200 = 2,200.
             CraftWindow::alchemyFee = 2000;
         },
         "2,200"},
        {"smelting: its fee as it is",
         [] {
             SmeltingWindow::isOpen = 1;
             // Taxed it would read 27,500, so 25,000 shows that the castle's share is not added.
             SmeltingWindow::fee = 25000;
         },
         "25,000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CraftWindow::isOpen = AgingWindow::isOpen = SmeltingWindow::isOpen = ManufactureWindow::isOpen =
            ItemResetWindow::isOpen = 0;
        // An alchemy form left on would change what the craft window charges, so both fields go
        // back to zero before each case lays out its own.
        CraftWindow::alchemyForm = CraftWindow::alchemyFee = 0;
        std::memset(static_cast<void*>(CraftWindow::items), 0, sizeof CraftWindow::items);
        std::memset(static_cast<void*>(AgingWindow::items), 0, sizeof AgingWindow::items);
        c.lay();
        const std::vector<std::string> written = Written();
        // One row means that the fee box alone wrote something; a second text would make the next
        // check ambiguous.
        ASSERT_EQ(written.size(), 1u);
        // Cuts the position off at " @" and compares the amount alone.
        EXPECT_EQ(written[0].substr(0, written[0].find(" @")), c.fee);
    }
}

} // namespace
} // namespace items_test
