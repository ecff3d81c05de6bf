// The message box object's images and its draw and text passes.
#include "interface/message_box.h"

#include "base/input_state.h"
#include "base/shell_state.h"

#include "clan/clan_interface.h"
#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "items/box_item_links.h"
#include "gamedata/unit_info.h"
#include "win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Holds the message box object's images and paints its boxes in two passes: Draw lays down frames,
// buttons and item pictures, and DrawText puts the words and numbers on top. Both passes walk the
// same message rows, amount boxes and confirm boxes, skip the closed ones, and finish with the
// special boxes kept in MessageBoxState. Init has to run first, since it registers the indexed
// images and loads the textures; Close gives back the textures. The text pass also changes state:
// it refreshes each open amount box's digits and position, and the masked number of confirm kind
// 11.
int32_t MessageBoxImages[MB_IMG_COUNT];
IDirect3DTexture9* MessageBoxTextures[MB_TEX_COUNT];

namespace {

// The special boxes' frame (the clan frame of 4 by 5 tiles) and the room the reward offer's texts
// keep from its edges.
constexpr int SPECIAL_BOX_COLUMNS = 4, SPECIAL_BOX_ROWS = 5;
// The width is counted in frame pieces: a side on the left and right with the tile columns
// between. SpecialBoxHoldsPoint uses it too, so a change moves the hit area along with the text
// limits.
constexpr int REWARD_BOX_WIDTH = 2 * CLAN_FRAME_SIDE + SPECIAL_BOX_COLUMNS * CLAN_FRAME_TILE,
              REWARD_BOX_MARGIN = 10;
// One tile's height for the top strip, then the tile rows, then the bottom strip. Only the hit
// test reads this, so it must keep step with what DrawFrameBox paints for the same rows.
constexpr int SPECIAL_BOX_HEIGHT = CLAN_FRAME_TILE + SPECIAL_BOX_ROWS * CLAN_FRAME_TILE + CLAN_FRAME_BOTTOM;

constexpr DWORD WHITE = 0xFFFFFF;

// Red sits in the lowest byte and blue in the third, so Bgr(222, 231, 255) gives 0xFFE7DE. Nothing
// is masked, so each component must stay within 0 to 255 or it spills into its neighbour.
constexpr DWORD Bgr(int r, int g, int b) {
    return static_cast<DWORD>(b << 16 | g << 8 | r);
}

void Text(int font, int x, int y, const char* text, DWORD colour) {
    DrawFontText(InterfaceFonts[font], x, y, text, -1, colour);
}

void Texture(int index, int x, int y, int w, int h) {
    DrawClippedImage(x, y, MessageBoxTextures[index], 0, 0, w, h, 1);
}

void Image(int index, int x, int y, int w, int h) {
    DrawIndexedImage(MessageBoxImages[index], x, y, w, h, 255, 0);
}

// A line centred in the confirm box by its length.
int CentredX(int x, const char* text) {
    // Works from an estimated 5.5 pixels a character in a 172-pixel span, then shifts 5 left. A
    // count of 20 gives (172 - 110) * 0.5 - 5 = 26, so the line starts at x + 26. A count of 32
    // gives -7, so long lines begin left of x instead of being clipped.
    return x + static_cast<int>((172 - TextCharCount(text) * 5.5) * 0.5 - 5);
}

// The plain button and, when hovered, the highlighted one over it.
void Button(int plain, int highlighted, bool hover, int x, int y) {
    Texture(plain, x, y, 32, 16);
    if (hover) Texture(highlighted, x, y, 32, 16);
}

// Amount and confirm boxes share this button pair; yesNo changes only the pictures, not the
// places. The hover value is 1 for the left button and 2 for the right, and it is one value for
// all boxes, so every open box lights the same button.
void DrawOkCancel(int x, int y, bool yesNo) {
    const int hover = MessageBoxState.buttonHover;
    Button(yesNo ? MB_TEX_YES2 : MB_TEX_OK, yesNo ? MB_TEX_YES2_HI : MB_TEX_OK_HI, hover == 1, x + 40,
           y + 95);
    Button(yesNo ? MB_TEX_NO2 : MB_TEX_CANCEL, yesNo ? MB_TEX_NO2_HI : MB_TEX_CANCEL_HI, hover == 2, x + 94,
           y + 95);
}

void DrawItemImage(const sBOX_ITEM& item, int x, int y) {
    // An empty slot has no code, and an item may have no image yet; either way nothing is drawn
    // and the frame stays bare.
    if (!item.code || !item.image) return;
    // Centres the picture in a cell of 60 by 80. An item of 30 by 40 lands at x + 15, y + 20; one
    // larger than the cell gets a negative offset and overhangs both sides equally.
    DrawIndexedImage(item.image, x + (60 - item.width) / 2, y + (80 - item.height) / 2, item.width,
                     item.height, 255, 0);
}

// The three special boxes share one origin, so if several are open the later one in this order
// covers the earlier: vanished, star, reward. Each 32 by 16 button sits on a 48 by 23 plate, which
// must be drawn first or it would hide the button. The offsets here have to agree with those in
// DrawSpecialTexts.
void DrawSpecialFrames() {
    const sMESSAGE_BOX_STATE& s = MessageBoxState;
    const int ox = SPECIAL_BOX_X, oy = SPECIAL_BOX_Y;
    if (s.vanished.open) {
        ClanInterface::DrawFrameBox(ox, oy, SPECIAL_BOX_COLUMNS, SPECIAL_BOX_ROWS);
        DrawItemImage(s.vanished.items[0], ox + 20, oy + 80);
        DrawItemImage(s.vanished.items[1], ox + 70, oy + 102);
        Texture(MB_TEX_TITLE2, ox + 104, oy + 221, 48, 23);
        Button(MB_TEX_OK, MB_TEX_OK_HI, s.vanished.okHover, ox + 113, oy + 225);
    }
    if (s.star.open) {
        ClanInterface::DrawFrameBox(ox, oy, SPECIAL_BOX_COLUMNS, SPECIAL_BOX_ROWS);
        Texture(MB_TEX_STAR, ox + 60, oy + 60, 32, 32);
        Texture(MB_TEX_TITLE2, ox + 104, oy + 221, 48, 23);
        Texture(MB_TEX_TITLE2, ox + 104, oy + 160, 48, 23);
        // Unlike Button, this picks one of the two pictures instead of laying the highlighted one
        // over the plain one.
        Texture(s.star.closeHover ? MB_TEX_CLOSE_HI : MB_TEX_CLOSE, ox + 113, oy + 225, 32, 16);
        Texture(s.star.buyHover ? MB_TEX_YES_HI : MB_TEX_YES, ox + 113, oy + 163, 32, 16);
    }
    if (s.reward.open) {
        ClanInterface::DrawFrameBox(ox, oy, SPECIAL_BOX_COLUMNS, SPECIAL_BOX_ROWS);
        Texture(MB_TEX_TITLE2, ox + 69, oy + 221, 48, 23);
        Texture(MB_TEX_TITLE2, ox + 139, oy + 221, 48, 23);
        Button(MB_TEX_YES, MB_TEX_YES_HI, s.reward.yesHover, ox + 78, oy + 225);
        Button(MB_TEX_NO, MB_TEX_NO_HI, s.reward.noHover, ox + 148, oy + 225);
        DrawItemImage(s.reward.item, ox + 20, oy + 80);
    }
}

// Runs in the text pass, after DrawSpecialFrames has painted the boxes, and tests the same open
// flags in the same order. The one text buffer is refilled before each use, and snprintf cuts
// whatever would not fit in it.
void DrawSpecialTexts() {
    const sMESSAGE_BOX_STATE& s = MessageBoxState;
    const int ox = SPECIAL_BOX_X, oy = SPECIAL_BOX_Y;
    char text[160];
    if (s.vanished.open) {
        if (s.vanished.nameShown)
            std::snprintf(text, sizeof text, "%s %s", s.vanished.name, "item");
        else
            std::snprintf(text, sizeof text, "%s", "Món đồ nhiệm vụ ");
        Text(INTERFACE_FONT_LARGE, ox + 110, oy + 90, text, Bgr(128, 0, 129));
        Text(INTERFACE_FONT_LARGE, ox + 110, oy + 120, " đã biến mất", WHITE);
    }
    if (s.star.open) {
        Text(INTERFACE_FONT_BOLD, ox + 48, oy + 35, "The number of your stars", Bgr(222, 231, 255));
        DrawDefaultFontText(120, 75, "x", WHITE, 0);
        std::snprintf(text, sizeof text, "%d", s.starCount);
        DrawDefaultFontText(160, 75, text, WHITE, 0);
        Text(INTERFACE_FONT_BOLD, ox + 83, oy + 140, "Purchase the stars", Bgr(222, 231, 255));
        Text(INTERFACE_FONT_NORMAL, ox + 53, oy + 120, "(The price of one star: 100000)", Bgr(222, 231, 25));
    }
    if (s.reward.open) {
        const sREWARD_OFFER& r = s.reward;
        const int length = TextCharCount(r.title);
        // Allows 7 pixels a character to decide whether the title fits on one line, so counts up
        // to 36 do (252) and 37 does not (259). Centring then uses 6 pixels a character: a count
        // of 36 starts at (256 - 216) / 2 = 20.
        if (length * 7 <= 256) {
            const int x = (256 - 6 * length) / 2;
            Text(INTERFACE_FONT_LARGE, ox + (x > 10 ? x : 10), oy + 30, r.title, WHITE);
        } else {
            // A long title breaks in two after its 37th byte, never inside a character.
            int cut = 37;
            // In UTF-8 a byte of the form 10xxxxxx continues a character, so the cut moves back to
            // the byte that starts it. If a three-byte character starts at byte 36, byte 37 is a
            // continuation and the cut becomes 36. Reading byte 37 relies on the title having at
            // least 37 bytes, which holds as long as TextCharCount counts no more than one per
            // byte.
            while (cut > 0 && (static_cast<unsigned char>(r.title[cut]) & 0xC0) == 0x80)
                --cut;
            char head[64];
            // The precision is in bytes, so head takes exactly the bytes before the cut, at most
            // 37 and a terminator. The second line starts at the cut itself, so no byte is lost or
            // drawn twice.
            std::snprintf(head, sizeof head, "%.*s", cut, r.title);
            Text(INTERFACE_FONT_LARGE, ox + 10, oy + 25, head, WHITE);
            Text(INTERFACE_FONT_LARGE, ox + 10, oy + 40, r.title + cut, WHITE);
        }
        const DWORD purple = Bgr(128, 0, 129);
        // An offer shows one reward only, and the first non-zero amount wins: gold, then
        // experience, then potions. With all three at zero it is taken to be an item and shown by
        // name.
        if (r.gold) {
            std::snprintf(text, sizeof text, "%d", r.gold);
            Text(INTERFACE_FONT_LARGE, ox + 120, oy + 90, text, purple);
            Text(INTERFACE_FONT_LARGE, ox + 130, oy + 120, "gold", WHITE);
        } else if (r.experience) {
            std::snprintf(text, sizeof text, "%d", r.experience);
            Text(INTERFACE_FONT_LARGE, ox + 120, oy + 90, text, purple);
            Text(INTERFACE_FONT_LARGE, ox + 120, oy + 120, "EXP", WHITE);
        } else if (r.potions) {
            std::snprintf(text, sizeof text, "%d", r.potions);
            Text(INTERFACE_FONT_LARGE, ox + 120, oy + 90, text, purple);
            Text(INTERFACE_FONT_LARGE, ox + 120, oy + 120, "Potion", WHITE);
        } else {
            Text(INTERFACE_FONT_LARGE, ox + 110, oy + 90, r.itemName, purple);
            Text(INTERFACE_FONT_LARGE, ox + 120, oy + 120, "item", WHITE);
        }
        // Mend: the question stood at x + 110 whatever its width, and in the 16-pixel font it ran
        // some 40 pixels past the box's right edge. A question that does not fit from there stands
        // in the middle of the box.
        const char* question = "Bạn có muốn vật này không?";
        int questionX = ox + 110;
        SIZE extent{};
        // If measuring fails, the extent is not consulted and the question stays at the default
        // place. Otherwise, taking a box 256 wide as an example, a 200-pixel question would end at
        // 310, past the limit of 246, and so moves to (256 - 200) / 2 = 28. The max keeps the left
        // margin even for a question wider than the room.
        if (MeasureFontText(InterfaceFonts[INTERFACE_FONT_LARGE], question, &extent) &&
            questionX + extent.cx > ox + REWARD_BOX_WIDTH - REWARD_BOX_MARGIN)
            questionX = ox + std::max<int>(REWARD_BOX_MARGIN, (REWARD_BOX_WIDTH - extent.cx) / 2);
        Text(INTERFACE_FONT_LARGE, questionX, oy + 140, question, WHITE);
    }
}

// The amount's text, digits and where it is drawn, as every frame recomputes them.
void LayOutAmount(int kind, sAMOUNT_BOX& box, char* formatted, int size) {
    // Two texts come from one amount: the box keeps the plain digits, while the caller's buffer
    // gets the version with commas for drawing. The box is written to, which is why DrawText takes
    // amount boxes by non-const reference.
    std::snprintf(box.amountText, sizeof box.amountText, "%d", box.amount);
    box.digits = CountAmountDigits(box.amount);
    char digits[32] = {};
    FormatNumberWithCommas(box.amount, digits);
    std::snprintf(formatted, static_cast<size_t>(size), "%s", digits);
    const int length = static_cast<int>(std::strlen(formatted));
    // Half of an assumed 6.5 pixels a digit is taken off so the number stays centred as it grows.
    // For 12345, five digits and "12,345" of length 6, the offset is 60 - 16 = 44 for kind 11 and
    // -6 + 85 - 16 = 63 for the others. Kind 11 sits further left and DrawText shifts it again for
    // its label.
    if (kind == 11)
        box.numberX = box.x + 60 - static_cast<int>(box.digits * 3.25);
    else
        box.numberX = box.x - length + 85 - static_cast<int>(box.digits * 3.25);
}

} // namespace

// Tells whether a point lies on a special box, using the origin the draw pass uses. With none of
// the three open the answer is false, so the area does not catch the pointer while nothing is
// shown there.
bool SpecialBoxHoldsPoint(int x, int y) {
    const sMESSAGE_BOX_STATE& s = MessageBoxState;
    if (!s.reward.open && !s.vanished.open && !s.star.open) return false;
    // The right and bottom edges are exclusive: x equal to SPECIAL_BOX_X + REWARD_BOX_WIDTH is
    // already outside.
    return x >= SPECIAL_BOX_X && x < SPECIAL_BOX_X + REWARD_BOX_WIDTH && y >= SPECIAL_BOX_Y &&
           y < SPECIAL_BOX_Y + SPECIAL_BOX_HEIGHT;
}

int RegisterBoxImage(const char* file) {
    return RegisterImage(file, nullptr, 0, 0, 0, 1);
}

int MessageBoxWindow::Init() {
    // A file's position in the list is its MB_IMG_ index, so the order must follow those
    // constants. The same holds for the MB_TEX_ list in LoadImages.
    static const char* const REGISTERED[MB_IMG_COUNT] = {"Image\\DovArada\\MessageBox\\CutBox\\BoxLeft.tga",
                                                         "Image\\DovArada\\MessageBox\\CutBox\\BoxRight.tga",
                                                         "Image\\DovArada\\MessageBox\\CutBox\\BoxCenter.tga",
                                                         "Image\\DovArada\\MessageBox\\BoxMain.tga",
                                                         "Image\\DovArada\\Inven\\PR_Box.tga"};
    for (int i = 0; i < MB_IMG_COUNT; ++i)
        MessageBoxImages[i] = RegisterBoxImage(REGISTERED[i]);
    // Textures are loaded after the registrations, and its result becomes the result of Init.
    return LoadImages();
}

int MessageBoxWindow::LoadImages() {
    // Sized by MB_TEX_COUNT, so a surplus file name will not compile, but a missing one leaves a
    // null entry that would reach LoadImageTexture. Several buttons appear twice under different
    // indices, and each index gets its own texture.
    static const char* const FILES[MB_TEX_COUNT] = {"image\\Dovarada\\MessageBox\\Button_Yes_Yellow.bmp",
                                                    "image\\Dovarada\\MessageBox\\Button_Yes_Glay.bmp",
                                                    "image\\Dovarada\\MessageBox\\Button_No_Yellow.bmp",
                                                    "image\\Dovarada\\MessageBox\\Button_No_Glay.bmp",
                                                    "image\\Dovarada\\Help\\box-test-title2.bmp",
                                                    "Image\\DovArada\\MessageBox\\Arrow_Up.bmp",
                                                    "Image\\DovArada\\MessageBox\\Arrow_Down.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_No_Glay.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_No_Yellow.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_Yes_Glay.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_Yes_Yellow.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_Ok_Glay.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_Ok_Yellow.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_Cancel_Glay.bmp",
                                                    "Image\\DovArada\\MessageBox\\Button_Cancel_Yellow.bmp",
                                                    "Image\\DovArada\\MessageBox\\COUNT.bmp",
                                                    "image\\Dovarada\\MessageBox\\Star.bmp",
                                                    "image\\Dovarada\\MessageBox\\c.bmp",
                                                    "image\\Dovarada\\MessageBox\\c1.bmp"};
    // Lets go of the previous set before the pointers are overwritten, so that loading again does
    // not leak textures. On the first call the array is still all null, being a global.
    ReleaseImages();
    for (int i = 0; i < MB_TEX_COUNT; ++i)
        MessageBoxTextures[i] = LoadImageTexture(FILES[i]);
    return 1;
}

int MessageBoxWindow::ReleaseImages() {
    // The reference matters: ReleaseObject must receive the address of the array element, not that
    // of a loop copy.
    for (IDirect3DTexture9*& t : MessageBoxTextures)
        ReleaseObject(&t);
    return 1;
}

int MessageBoxWindow::Close() {
    // Only the textures are given up here; the indices in MessageBoxImages stay as Init set them.
    // LoadImages can therefore bring the textures back by itself.
    return ReleaseImages();
}

// Painting order is stacking order: message rows lie lowest, then amount boxes, confirm boxes and
// the special boxes. Within a group, a higher index covers a lower one.
int MessageBoxWindow::Draw() {
    for (const sMESSAGE_ROW& row : MessageRows) {
        if (!row.open) continue;
        Image(MB_IMG_LEFT, row.x, row.y, 32, 64);
        // Stretches the strip with 16-pixel middle pieces. With 3 segments they stand at 32, 48
        // and 64, and the right end follows at 80, making the strip 112 wide.
        for (int i = 0; i < row.segments; ++i)
            Image(MB_IMG_CENTER, row.x + 32 + 16 * i, row.y, 16, 64);
        // A negative segment count draws no middle pieces, so it is treated as zero here to keep
        // the right end touching the left one.
        Image(MB_IMG_RIGHT, row.x + 32 + 16 * (row.segments > 0 ? row.segments : 0), row.y, 32, 64);
    }
    const int arrow = MessageBoxState.arrowHover;
    for (int kind = 0; kind < AMOUNT_KINDS; ++kind) {
        const sAMOUNT_BOX& box = AmountBoxes[kind];
        if (!box.open) continue;
        Image(MB_IMG_MAIN, box.x, box.y, 256, 128);
        Texture(MB_TEX_COUNT_FIELD, box.x + 34, box.y + 62, 109, 25);
        // Amount kind 8 is the only one that asks with yes and no; the other kinds show OK and
        // Cancel.
        DrawOkCancel(box.x, box.y, kind == 8);
        // The arrows cover the right end of the count field: 124 + 19 equals 34 + 109. They are
        // drawn only while hovered and after the field, which would otherwise hide them.
        if (arrow == 1) Texture(MB_TEX_ARROW_UP, box.x + 124, box.y + 62, 19, 13);
        if (arrow == 2) Texture(MB_TEX_ARROW_DOWN, box.x + 124, box.y + 75, 19, 13);
    }
    for (const sCONFIRM_BOX& box : ConfirmBoxes) {
        if (!box.open) continue;
        Image(MB_IMG_MAIN, box.x, box.y, 256, 128);
        DrawOkCancel(box.x, box.y, false);
    }
    DrawSpecialFrames();
    return 1;
}

// Should follow Draw in a frame, since the words go over the frames painted there. It reads the
// open flags afresh, so a box closed between the passes loses its text.
int MessageBoxWindow::DrawText() {
    for (const sMESSAGE_ROW& row : MessageRows)
        if (row.open) Text(INTERFACE_FONT_LARGE, row.x + 43, row.y + 17, row.text, WHITE);
    char text[160];
    char formatted[48];
    for (int kind = 0; kind < AMOUNT_KINDS; ++kind) {
        sAMOUNT_BOX& box = AmountBoxes[kind];
        if (!box.open) continue;
        DrawDefaultFontText(box.x + 45, box.y + 15, box.line1, WHITE, 0);
        DrawDefaultFontText(box.x + 45, box.y + 40, box.line2, WHITE, 0);
        // Done before anything below uses box.numberX, since the position depends on the current
        // amount and may change between frames.
        LayOutAmount(kind, box, formatted, sizeof formatted);
        if (kind == 11) {
            std::snprintf(text, sizeof text, "%s %s", "Số lượng:", formatted);
            // Moves the line left by one pixel for each byte of the text, label included, to make
            // up for the label in front of the number.
            DrawDefaultFontText(box.numberX - static_cast<int>(std::strlen(text)), box.y + 58, text, WHITE,
                                0);
            // The amount is widened before multiplying, so the product is formed in 64 bits: 3000
            // pieces at 1000000 make 3000000000, more than a 32-bit int can hold.
            const long long total = static_cast<long long>(box.amount) * ViewedShopEntry.unitPrice;
            std::snprintf(text, sizeof text, "%s %lld", "Gold:", total);
            DrawDefaultFontText(box.numberX - static_cast<int>(std::strlen(text)), box.y + 72, text, WHITE,
                                0);
        } else {
            DrawDefaultFontText(box.numberX, box.y + 72, formatted, WHITE, 0);
        }
    }
    for (int kind = 0; kind < CONFIRM_KINDS; ++kind) {
        // Not const, because kind 11 rewrites its last line below.
        sCONFIRM_BOX& box = ConfirmBoxes[kind];
        if (!box.open) continue;
        Text(INTERFACE_FONT_BOLD, CentredX(box.x, box.callerText), box.y + 20, box.callerText,
             Bgr(222, 231, 255));
        Text(INTERFACE_FONT_NORMAL, CentredX(box.x, box.line1), box.y + 43, box.line1, WHITE);
        if (kind == 4) {
            // The cost shown is 300 gold a level, so level 50 reads 15000; without player data it
            // reads 0. No space is put between number and text, so line3 has to bring its own, as
            // the compiled-in line for kind 4 does.
            std::snprintf(text, sizeof text, "%d%s", PlayerInfo ? PlayerInfo->level * 300 : 0, box.line3);
            Text(INTERFACE_FONT_NORMAL, box.x + 48, box.y + 60, text, WHITE);
        } else if (kind == 11) {
            // The control number is typed into the chat field. Safe form: it is a secret, so the box
            // shows a star per character instead of the number itself.
            char typed[16] = {};
            // The count given to GetWindowTextA includes the terminator, so at most 14 characters
            // arrive. The buffer starts zeroed, so without a chat field the text is simply empty.
            if (ChatEdit) GetWindowTextA(ChatEdit, typed, 15);
            // The stars replace the box's own last line, and do so in every pass, so they follow
            // the typing. The plain characters stay in the local buffer, and whatever line3 held
            // before is gone once this has run.
            MaskText(typed, box.line3, sizeof box.line3);
            // Set again in each pass while the box is open, to mark the chat field as in use by
            // this box. Nothing in this pass clears it.
            MessageBoxState.chatLent = 1;
            Text(INTERFACE_FONT_NORMAL, box.x + 48, box.y + 60, box.line3, WHITE);
        } else {
            Text(INTERFACE_FONT_NORMAL, CentredX(box.x, box.line3) + 2, box.y + 60, box.line3, WHITE);
        }
    }
    // Last, as DrawSpecialFrames is in Draw, so the special boxes' words also end up over those of
    // the other boxes.
    DrawSpecialTexts();
    return 1;
}
