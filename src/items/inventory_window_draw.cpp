// The inventory window's pictures and what it draws each frame: the panel sliding up from the
// bottom, the covers of the worn positions, the buttons, the belt, the highlights of the held
// item's target, every carried item with its icon, and the gold, weight and potion counts.
#include "items/inventory_window.h"

#include "base/shell_state.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/inventory.h"
#include "items/inventory_helpers.h"
#include "items/item_icons.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "skills/skill_record.h"
#include "skills/skill_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

// Draws the panel from the state the per-step update leaves behind: the slots of page 1, the held
// item, the drop area and the animation counters. Panel parts are given in the open layout's
// coordinates and go through SlideY, while the belt and its potions keep a fixed place, so they
// show with the panel down. Panel art is loaded by LoadInventoryImages; icons and orb frames are
// loaded at the first draw that needs them and kept until the release functions clear them. Draw
// paints back to front, so the order of its calls decides what covers what, and DrawText writes
// the numbers.
int32_t InventoryOverlayImages[2] = {};

namespace {

// The order is shared with PictureFiles, so a new entry goes to the same place in both.
// PIC_FRAME_1 to PIC_FRAME_4 must stay consecutive because DrawScrollMarks adds 0 to 3 to the
// first. PIC_COUNT sizes the tables and also means "no label" in ButtonLabels.
enum InventoryPicture {
    PIC_PANEL,
    PIC_LEFT_ARROW,
    PIC_RIGHT_ARROW,
    PIC_COVER_SMALL,
    PIC_COVER_MIDDLE,
    PIC_COVER_LARGE,
    PIC_POTION_BACK,
    PIC_COSTUME_PANEL,
    PIC_COSTUME_ARROW,
    PIC_QUEST_ON,
    PIC_QUEST_OFF,
    PIC_QUEST_TILE,
    PIC_SALE,
    PIC_RELIC,
    PIC_PUZZLE_BOARD,
    PIC_PUZZLE_1,
    PIC_PUZZLE_2,
    PIC_LABEL_A,
    PIC_LABEL_B,
    PIC_LABEL_EXIT,
    PIC_LABEL_WEIGHT,
    PIC_LABEL_ITEM_A,
    PIC_LABEL_ITEM_B,
    PIC_LABEL_COSTUME,
    PIC_LABEL_QUEST,
    PIC_LABEL_CLOSE,
    PIC_LABEL_SALE,
    PIC_SHOP_ICON,
    PIC_MARK_ONE_HAND,
    PIC_MARK_TWO_HAND,
    PIC_MARK_KNIGHT,
    PIC_MARK_WIZARD,
    PIC_MARK_SEAL,
    PIC_FRAME_1,
    PIC_FRAME_2,
    PIC_FRAME_3,
    PIC_FRAME_4,
    PIC_COUNT
};
// Indexed by InventoryPicture. A row left out in the middle shifts the later pictures by one, and
// the compiler accepts it: the last pointer just becomes null.
const char* const PictureFiles[PIC_COUNT] = {
    "Image\\DovArada\\Inven\\Inven.bmp",
    "Image\\DovArada\\Inven\\LeftArrow.bmp",
    "Image\\DovArada\\Inven\\RightArrow.bmp",
    "Image\\DovArada\\Inven\\CoverSmall.bmp",
    "Image\\DovArada\\Inven\\CoverMiddle.bmp",
    "Image\\DovArada\\Inven\\CoverLarge.bmp",
    "Image\\DovArada\\Inven\\PotionBack.bmp",
    "Image\\DovArada\\Inven\\Costume-UI.bmp",
    "Image\\DovArada\\Inven\\CArrow.bmp",
    "Image\\DovArada\\Inven\\QuestItem.bmp",
    "Image\\DovArada\\Inven\\QuestItem_.bmp",
    "Image\\DovArada\\Inven\\QuestItembox.bmp",
    "Image\\DovArada\\Inven\\inven-Sale.bmp",
    "Image\\DovArada\\Inven\\Reric.bmp",
    "Image\\DovArada\\Inven\\NYEAR_00.bmp",
    "Image\\DovArada\\Inven\\NYEAR_01.bmp",
    "Image\\DovArada\\Inven\\NYEAR_02.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\ButtonA.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\ButtonB.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\ButtonExit.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\ButtonWeight.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\ButtonItemA.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\ButtonItemB.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\Costume.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\Questitem.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\close.bmp",
    "Image\\DovArada\\Inven\\InfoBox\\inven-SaleT.bmp",
    "Image\\DovArada\\indishop\\indishop_icon.bmp",
    "Image\\DovArada\\Items\\Weapon_Onehand.bmp",
    "Image\\DovArada\\Items\\Weapon_Twohand.bmp",
    "Image\\DovArada\\Items\\Weapon_Knight.bmp",
    "Image\\DovArada\\Items\\Weapon_Wizard.bmp",
    "Image\\DovArada\\Items\\Seal_Lock.bmp.bmp",
    "image\\Dovarada\\Effect\\InterEffect\\UC-01.bmp",
    "image\\Dovarada\\Effect\\InterEffect\\UC-02.bmp",
    "image\\Dovarada\\Effect\\InterEffect\\UC-03.bmp",
    "image\\Dovarada\\Effect\\InterEffect\\UC-04.bmp",
};
// A null entry means not loaded. Drawing skips it, and LoadInventoryImages fills only such
// entries.
IDirect3DTexture9* Pictures[PIC_COUNT] = {};

// The force orb's glow frames, loaded on their first draw.
constexpr int ORB_GLOW_FRAMES = 8;
IDirect3DTexture9* OrbGlow[ORB_GLOW_FRAMES] = {};
// Tells "not tried yet" from "tried, but a frame is null", so a missing file is not asked for at
// every draw.
bool OrbGlowLoaded = false;

// The label each hovered button shows above it (by button 1..11; PIC_COUNT none).
constexpr int ButtonLabels[INVENTORY_BUTTONS] = {
    PIC_LABEL_ITEM_A, PIC_LABEL_ITEM_B, PIC_LABEL_A,    PIC_LABEL_B,       PIC_LABEL_EXIT, PIC_LABEL_WEIGHT,
    PIC_COUNT,        PIC_LABEL_QUEST,  PIC_LABEL_SALE, PIC_LABEL_COSTUME, PIC_COUNT,
};

// The top byte is the alpha: 0x80 is about half, so what lies under a highlight stays visible.
constexpr D3DCOLOR COLOUR_FREE = 0x80A0EB00, COLOUR_HOVER = 0x80FFFFFF, COLOUR_PICKED = 0x80FFC800;
constexpr D3DCOLOR COLOUR_REFUSED = 0x80FF0000, COLOUR_OFFERED = 0xB42D85FF;
constexpr D3DCOLOR COLOUR_PUZZLE_LINE = 0xFFFF8000;
// In the bag's 44-pixel squares the board starts after four columns (176 = 4 * 44) and is two
// squares wide and high (88 = 2 * 44).
constexpr int PUZZLE_BOARD_LEFT = 176, PUZZLE_BOARD_SIZE = 88;
constexpr uint32_t CODE_CLAN_SCROLL = 0x06010500;
constexpr int SCROLL_MARK_FRAME_STEPS = 8;
constexpr DWORD TEXT_WHITE = 0xFFFFFF, TEXT_PREMIUM_WEIGHT = 57855;

void Picture(int picture, int x, int y, int w, int h) {
    if (Pictures[picture]) DrawClippedImage(x, y, Pictures[picture], 0, 0, w, h, 1);
}

// A picture at its own size.
void WholePicture(int picture, int x, int y) {
    // The size comes from the texture's top level. The null test must stay first, as GetLevelDesc
    // is called through the pointer.
    IDirect3DTexture9* texture = Pictures[picture];
    D3DSURFACE_DESC desc{};
    if (texture && texture->GetLevelDesc(0, &desc) == D3D_OK)
        DrawClippedImage(x, y, texture, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 1);
}

// How far the panel has come up: 0 is fully down, and at 256 SlideY returns the layout's own y.
int Slide() {
    return WindowSlideOffsets[1].offset;
}

// The y at which an element of the open layout is drawn while the panel slides.
int SlideY(int y) {
    // With y 541, a slide of 256 gives 541, a slide of 100 gives 697 and a slide of 0 gives 797;
    // the last two lie below the 600-pixel layout.
    return y + 256 - Slide();
}

// Positions 11 to 13. These items are drawn at their own y without SlideY, and they are the ones
// still drawn when the window is closed.
bool LiesOnBelt(const sITEM& item) {
    return item.equipPos >= 11 && item.equipPos <= 13;
}

// Must give the same answer as HiddenByView, which the mouse's slot search uses. If the two
// differed, an unseen item could be picked up or a visible one would not react.
bool HiddenInView(const sITEM& item) {
    if (InventoryWindow::costumeView) return item.equipPos >= 1 && item.equipPos <= 3;
    return item.equipPos == 14;
}

// Takes a left, top, right, bottom rectangle of the open layout. It always slides, so it does not
// suit a belt position.
void AreaBox(const int32_t r[4], D3DCOLOR colour) {
    DrawColorBox(colour, r[0], SlideY(r[1]), r[2] - r[0], r[3] - r[1]);
}

void ItemBox(const sITEM& item, D3DCOLOR colour) {
    const int y = LiesOnBelt(item) ? item.y : SlideY(item.y);
    DrawColorBox(colour, item.x, y, item.pixelWidth, item.pixelHeight);
}

// Puts a blank cover over the position of each worn item. It runs before DrawItems, so the icon
// lands on the cover.
void DrawCovers() {
    // Stops at 10: the belt positions 11 to 13 have their own backing picture, and 14 belongs to
    // the costume panel.
    for (int pos = 1; pos <= 10; ++pos) {
        if (!WornItem(pos)) continue;
        // Positions count from 1 and the table from 0; position 0 means not worn and must not get
        // here.
        const int32_t* r = EquipSlotTable[pos - 1].rect;
        if (pos <= 3)
            Picture(PIC_COVER_LARGE, r[0], SlideY(r[1]), 66, 110);
        else if (pos <= 7)
            Picture(PIC_COVER_SMALL, r[0], SlideY(r[1]), 22, 22);
        else
            Picture(PIC_COVER_MIDDLE, r[0], SlideY(r[1]), 44, 44);
    }
}

void DrawHighlight() {
    const sINVENTORY_WINDOW_STATE& s = InventoryWindowState;
    switch (s.dropArea) {
    case DROP_NONE:
        break;
    case DROP_FREE:
        AreaBox(s.highlight, COLOUR_FREE);
        break;
    case DROP_EXCHANGE_BAG:
    case DROP_EXCHANGE_WORN:
        // The slot is 1-based and 0 means none, so without the test the index would be -1.
        if (s.exchangeSlot) ItemBox(InventoryWindow::page1[s.exchangeSlot - 1], COLOUR_HOVER);
        break;
    case DROP_HOVER:
        if (HoveredItemSlot >= 1 && HoveredItemSlot <= INVENTORY_PAGE_SLOTS) {
            const sITEM& item = InventoryWindow::page1[HoveredItemSlot - 1];
            // A worn item lights its whole position, which can be larger than the icon. A belt
            // item takes the other branch because AreaBox would slide the box away from it.
            if (item.equipPos >= 1 && item.equipPos <= EQUIP_SLOT_COUNT && !LiesOnBelt(item))
                AreaBox(EquipSlotTable[item.equipPos - 1].rect, COLOUR_PICKED);
            else
                ItemBox(item, COLOUR_PICKED);
        }
        break;
    default:
        // Both DROP_REFUSED and DROP_UNUSABLE end here, and so would any drop area added later
        // without its own case.
        AreaBox(s.highlight, COLOUR_REFUSED);
        break;
    }
}

// Runs before DrawItems, so the red lies behind the icons.
void DrawUnusable() {
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        const sITEM& item = InventoryWindow::page1[i];
        // A slot with a shop price is left out because DrawItems gives it the offered colour
        // instead.
        if (!item.inUse || HiddenInView(item) || !item.info.cannotUse || PersonalShopWindow::prices[i])
            continue;
        ItemBox(item, COLOUR_REFUSED);
        // A worn item gets its position marked as well as its own box. Belt and costume items keep
        // just the item box.
        if (item.equipPos >= 1 && item.equipPos <= 10)
            AreaBox(EquipSlotTable[item.equipPos - 1].rect, COLOUR_REFUSED);
    }
}

// Declared early because DrawItems needs it; the body follows in the later unnamed namespace,
// which is the same one within a source file.
uint32_t RowIcon(int row);

// Paints each slot from the back: the offered box, then the icon, then the orb glow. The item is
// not const because the icon found here is stored in it for the next frames.
void DrawItems() {
    for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
        sITEM& item = InventoryWindow::page1[i];
        if (!item.inUse || HiddenInView(item)) continue;
        // Tests isOpen rather than the slide, so bag items stop being drawn as soon as the window
        // closes, wherever the panel is.
        if (!InventoryWindow::isOpen && !LiesOnBelt(item)) continue;
        // Icons are loaded on demand: an item placed after the interface started (the record's,
        // a picked-up or bought one) gets its row's icon when it is first drawn.
        if (!item.image) {
            // A wrapped puzzle piece shows as the pouch until it is revealed.
            const uint32_t family = ItemCodeFamily(item.info.code);
            // A count of 1 or less means still wrapped. The pouch's icon then stays in item.image,
            // and the piece's own is looked up only once that is 0 again.
            const bool wrapped = (family == FAMILY_PUZZLE || family == FAMILY_MOSAIC) && item.info.count <= 1;
            item.image = RowIcon(FindItemTableIndex(wrapped ? ITEM_PUZZLE_POUCH : item.info.code));
        }
        const int y = LiesOnBelt(item) ? item.y : SlideY(item.y);
        if (PersonalShopWindow::prices[i]) ItemBox(item, COLOUR_OFFERED);
        // Without an icon the item shows as an opaque block whose colour depends on its slot: slot
        // 0 gives 0xFF003050, slot 1 gives 0xFF0060A0. DrawText writes its notice under the same x
        // test.
        if (item.image)
            DrawIndexedImage(static_cast<int>(item.image), item.x, y, item.pixelWidth, item.pixelHeight, 255,
                             0);
        else if (item.x > 10)
            DrawColorBox(0xFF000000u | (0x3050u * static_cast<uint32_t>(i + 1)), item.x, y, item.pixelWidth,
                         item.pixelHeight);
        if (ItemCodeFamily(item.info.code) == FAMILY_FORCE_ORB) DrawOrbGlow(item.x, y);
    }
}

bool IsPuzzlePiece(const sITEM& item) {
    const uint32_t family = ItemCodeFamily(item.info.code);
    return family == FAMILY_PUZZLE || family == FAMILY_MOSAIC;
}

// Shown just while a puzzle piece is on the mouse. Draw calls it before DrawItems, so pieces
// already lying there stay visible on the board.
void DrawPuzzleBoard() {
    if (!HeldItem.inUse || !IsPuzzlePiece(HeldItem)) return;
    Picture(PIC_PUZZLE_BOARD, BagOriginX + PUZZLE_BOARD_LEFT, SlideY(BagOriginY), PUZZLE_BOARD_SIZE,
            PUZZLE_BOARD_SIZE);
}

// The laid puzzle pulses: a yellow veil over the board and an orange line running across and
// another down it, all with the glow value.
void DrawPuzzleGlow() {
    if (!PuzzleComplete) return;
    const int glow = InventoryWindowState.puzzleGlow;
    const int left = BagOriginX + PUZZLE_BOARD_LEFT, top = SlideY(BagOriginY);
    DrawColorBox(D3DCOLOR_ARGB(glow, 255, 255, 0), left, top, PUZZLE_BOARD_SIZE, PUZZLE_BOARD_SIZE);
    DrawColorBox(COLOUR_PUZZLE_LINE, left, top + glow, PUZZLE_BOARD_SIZE, 2);
    DrawColorBox(COLOUR_PUZZLE_LINE, left + glow, top, 2, PUZZLE_BOARD_SIZE);
}

// A clan scroll that already carries a destination keeps it as a second name stored right after
// the first one's terminating zero.
bool CarriesDestination(const sITEM& item) {
    if (item.info.code != CODE_CLAN_SCROLL) return false;
    const char* name = item.info.name;
    // For the name "AB" first is 2, so the second name would begin at index 3. The bounded length
    // matters: a name filling the whole array gives first equal to its size, and the next test
    // then stops before reading past the end.
    const size_t first = strnlen(name, sizeof item.info.name);
    return first + 1 < sizeof item.info.name && name[first + 1] != 0;
}

void DrawScrollMarks() {
    // Each frame lasts 8 steps and the four repeat every 32: at step 17, 17 / 8 is 2, which picks
    // PIC_FRAME_3.
    const int frame = PIC_FRAME_1 + (InventoryWindowState.steps / SCROLL_MARK_FRAME_STEPS) % 4;
    for (const sITEM& item : InventoryWindow::page1) {
        if (!item.inUse || HiddenInView(item) || !CarriesDestination(item)) continue;
        if (!InventoryWindow::isOpen && !LiesOnBelt(item)) continue;
        const int y = LiesOnBelt(item) ? item.y : SlideY(item.y);
        Picture(frame, item.x, y, item.pixelWidth, item.pixelHeight);
    }
}

// The icons of the skills on the left and right mouse button. An unset skill, or one whose icon
// handle is 0, leaves its place empty.
void DrawMouseSkills() {
    const SkillRecord* skills[2] = {SelectedLeftSkill, SelectedRightSkill};
    const int xs[2] = {349, 403};
    for (int i = 0; i < 2; ++i)
        if (skills[i] && skills[i]->hBuffIcon)
            DrawIndexedImage(skills[i]->hBuffIcon, xs[i], SlideY(541), 49, 46, 255, 0);
}

// Text is dropped while the font does not exist.
void PutText(int x, int y, const char* text, DWORD colour) {
    if (InterfaceFonts[INTERFACE_FONT_NORMAL])
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], x, y, text, -1, colour);
}

} // namespace

// Can be called again at any time: entries already loaded are kept, and those still null are tried
// once more. The result is 1 even when a picture is missing.
int LoadInventoryImages() {
    for (int i = 0; i < PIC_COUNT; ++i)
        if (!Pictures[i]) Pictures[i] = LoadImageTexture(PictureFiles[i]);
    return 1;
}

int ReleaseInventoryImages() {
    for (IDirect3DTexture9*& picture : Pictures)
        ReleaseObject(&picture);
    for (IDirect3DTexture9*& frame : OrbGlow)
        ReleaseObject(&frame);
    // Lets the next DrawOrbGlow load the frames again; otherwise the glow would be gone for good
    // after a release.
    OrbGlowLoaded = false;
    return 1;
}

namespace {

// Rows whose picture could not be registered: asked once, not at every frame.
bool RowIconMissing[ITEM_DEF_COUNT] = {};

// The registered icon of a definition row; 0 when its picture cannot be registered.
uint32_t RowIcon(int row) {
    // The range test also catches a negative row. Returning 0 makes DrawItems show its coloured
    // block.
    if (row < 0 || row >= ITEM_DEF_COUNT || RowIconMissing[row]) return 0;
    // The icon is kept in the definition row, so all items of one code share a single
    // registration.
    sITEM& def = ItemDefTable[row];
    if (!def.image) {
        char file[160];
        // The precisions limit what is read from each field as well as the length: at most 21 + 63
        // + 3 + 15 + 4 = 106 characters, which fits the buffer.
        std::snprintf(file, sizeof file, "Image\\dovArada\\Items\\%.63s\\it%.15s.bmp", def.imageFolder,
                      def.shortCode);
        const int image = RegisterImage(file, nullptr, 0, 0, 0, 1);
        // Read at once so the icon shows in the frame that asked for it; a registration whose
        // picture cannot be read is no icon (an empty box at every frame otherwise).
        smTEXTURE_ENTRY* entry = image > 0 ? ImageMaterialArray[image].Texture(0) : nullptr;
        if (entry && !entry->texture) LoadTextureEntry(entry, 0, 0);
        def.image = entry && entry->texture ? static_cast<uint32_t>(image) : 0;
        // From now on this row returns 0 without touching the disk, until ReleaseInventoryIcons
        // clears the mark.
        RowIconMissing[row] = def.image == 0;
    }
    return def.image;
}

} // namespace

// Covers both pages, so the hidden page has its icons ready when it is swapped in.
int LoadInventoryIcons() {
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2}) {
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i) {
            sITEM& item = page[i];
            if (item.inUse) item.image = RowIcon(FindItemTableIndex(item.info.code));
        }
    }
    return 1;
}

// Handles are kept in the definition rows and in the items of both pages, and all must be cleared
// with the icons: a handle left behind would count as loaded and never be looked up again.
int ReleaseInventoryIcons() {
    ReleaseItemIcons();
    for (sITEM& def : ItemDefTable)
        def.image = 0;
    // Gives pictures that failed before another try after the release.
    std::fill(std::begin(RowIconMissing), std::end(RowIconMissing), false);
    for (sITEM* page : {InventoryWindow::page1, InventoryWindow::page2})
        for (int i = 0; i < INVENTORY_PAGE_SLOTS; ++i)
            page[i].image = 0;
    return 1;
}

int DrawOrbGlow(int x, int y) {
    if (!OrbGlowLoaded) {
        // Set before loading, so a frame that fails is not tried again at the next draw.
        OrbGlowLoaded = true;
        for (int i = 0; i < ORB_GLOW_FRAMES; ++i) {
            char file[96];
            // Files count from 1 while the array counts from 0: frame 0 is P_01.tga and frame 7 is
            // P_08.tga.
            std::snprintf(file, sizeof file, "image\\Dovarada\\Effect\\ForceOrb\\P_0%d.tga", i + 1);
            OrbGlow[i] = LoadImageTexture(file);
        }
    }
    IDirect3DTexture9* frame = OrbGlow[InventoryWindowState.orbFrame % ORB_GLOW_FRAMES];
    // The glow is 32 pixels square and starts 5 up and left, so it stands out 5 pixels on each
    // side of a 22-pixel icon.
    if (frame) DrawClippedImage(x - 5, y - 5, frame, 0, 0, 32, 32, 1);
    return 1;
}

// With the slide at 0 the panel parts are skipped, but the belt's backing, its potions and their
// marks are still drawn.
int InventoryWindow::Draw() {
    const int slide = Slide();
    if (slide > 0) {
        // The same as SlideY(400): fully up, the 200-pixel panel ends at the layout's bottom edge,
        // 600.
        Picture(PIC_PANEL, 0, 656 - slide, 800, 200);
        DrawCovers();
        if (costumeView) {
            Picture(PIC_COSTUME_PANEL, 572, 687 - slide, 220, 116);
            const int32_t* b = InventoryButtons[9];
            Picture(PIC_COSTUME_ARROW, b[0], SlideY(b[1]), b[2] - b[0], b[3] - b[1]);
        }
        const int32_t* page = InventoryButtons[shownPage == 0 ? 0 : 1];
        Picture(PIC_LEFT_ARROW, page[0], SlideY(page[1]), page[2] - page[0], page[3] - page[1]);
        // The costume view has no weapon-set arrow, matching Main, which ignores buttons 3 and 4
        // in that view.
        if (!costumeView) {
            const int32_t* set = InventoryButtons[weaponSet == 0 ? 2 : 3];
            Picture(PIC_RIGHT_ARROW, set[0], SlideY(set[1]), set[2] - set[0], set[3] - set[1]);
        }
    }
    // A fixed y, as the belt does not slide. It has to come after the panel, which would otherwise
    // cover it.
    Picture(PIC_POTION_BACK, 495, 565, 77, 25);
    if (slide > 0) {
        // Six by three tiles of 44 pixels cover 264 x 132, from (23, 436) to (287, 568) with the
        // origin InitInventory sets.
        if (QuestViewOn)
            for (int col = 0; col < 6; ++col)
                for (int row = 0; row < 3; ++row)
                    Picture(PIC_QUEST_TILE, BagOriginX + col * 44, SlideY(BagOriginY + row * 44), 44, 44);
        const int32_t* q = InventoryButtons[7];
        Picture(QuestViewOn ? PIC_QUEST_ON : PIC_QUEST_OFF, q[0], SlideY(q[1]), q[2] - q[0], q[3] - q[1]);
        DrawHighlight();
        // The same shift SlideY adds, so the rings travel with the panel.
        DrawRingSparkles(256 - slide);
        DrawPuzzleBoard();
    }
    DrawUnusable();
    DrawItems();
    if (slide > 0) DrawPuzzleGlow();
    DrawScrollMarks();
    const int hovered = InventoryWindowState.hoveredButton;
    // The PIC_COUNT test is needed, not just tidy: that value is one past the end of Pictures.
    if (slide > 0 && hovered >= 1 && hovered <= INVENTORY_BUTTONS && ButtonLabels[hovered - 1] != PIC_COUNT) {
        const int32_t* b = InventoryButtons[hovered - 1];
        // The label is 22 high and starts 27 above the button, which leaves a gap of 5 pixels.
        Picture(ButtonLabels[hovered - 1], b[0], SlideY(b[1]) - 27, 64, 22);
    }
    if (slide > 0) DrawMouseSkills();
    if (PersonalShopSelling) {
        WholePicture(PIC_SHOP_ICON, 225, SlideY(570));
        WholePicture(PIC_SALE, 190, SlideY(543));
    }
    return 1;
}

// Gold and weight appear only in the open window; the potion counts on the belt are written in any
// case.
int InventoryWindow::DrawText() {
    const smUNITINFO* info = PlayerInfo;
    if (isOpen && info) {
        char text[32];
        FormatNumberWithCommas(info->money, text);
        PutText(CenterTextX(121, 209, text), SlideY(579), text, TEXT_WHITE);
        // Two full 32-bit numbers with the slash need at most 24 characters with the ending zero,
        // so the buffer is large enough.
        std::snprintf(text, sizeof text, "%d/%d", info->weight, info->weightLimit);
        PutText(CenterTextX(322, 404, text), SlideY(473), text,
                BuffStateValues.weightBonusTime ? TEXT_PREMIUM_WEIGHT : TEXT_WHITE);
    }
    for (const sITEM& item : page1) {
        if (!item.inUse || HiddenInView(item)) continue;
        if (!isOpen && !LiesOnBelt(item)) continue;
        const int y = LiesOnBelt(item) ? item.y : SlideY(item.y);
        // The same condition under which DrawItems paints the coloured block, so the words land on
        // it. On a block 44 pixels high "NO" starts at 10 and "IMAGE" at 22.
        if (!item.image && item.x > 10) {
            PutText(CenterTextX(item.x, item.x + item.pixelWidth, "NO"), y + item.pixelHeight / 2 - 12, "NO",
                    TEXT_WHITE);
            PutText(CenterTextX(item.x, item.x + item.pixelWidth, "IMAGE"), y + item.pixelHeight / 2, "IMAGE",
                    TEXT_WHITE);
        }
        if (IsPotionItemCode(item.info.code)) {
            char count[16];
            std::snprintf(count, sizeof count, "%d", item.info.count);
            PutText(item.x, y, count, TEXT_WHITE);
        }
    }
    return 1;
}
