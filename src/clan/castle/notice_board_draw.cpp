// The clan notice board's pictures and texts: the frame, the information page in each of its
// states and the ranking page.
#include "clan/castle/notice_board.h"

#include "interface/option_window_images.h"
#include "clan/clan_record.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"

#include <cstdio>
#include <cstring>

namespace {

// Draws the board in two passes that both go by the page and, on page 1, by the state: Draw puts
// down the pictures and DrawText the writing over them. Both do nothing while the frame is closed.
// Init has to run first: it fills two tables, registered image indices and directly loaded
// textures, and takes up only entries that are still missing, so it may be called again.
// ReleaseImages empties both tables, after which the drawing helpers skip every picture until the
// next Init.
constexpr DWORD TEXT_COLOUR = 0xC9F4FF, NAME_COLOUR = 0x04CDFF, WHITE = 0xFFFFFF;
constexpr DWORD IMAGE_ALPHA = 255;

// The nine frame tiles come first and without gaps, because Init and DrawFrame reach them as
// TILE_1 plus an offset. TILE_9 is 8, so IMG_LINE is 9 and IMAGE_COUNT 14.
enum BoardImage {
    TILE_1,
    TILE_9 = TILE_1 + 8,
    IMG_LINE,
    IMG_PAPER,
    IMG_PAPER_TEXT,
    IMG_TITLE,
    IMG_LIST_HEADER,
    IMAGE_COUNT
};
// Indexes TextureFiles, so both must keep the same order. The lit picture of a button stands
// before its plain one.
enum BoardTexture {
    TEX_CLAN_LABEL,
    TEX_MARK_FRAME,
    TEX_BUTTON_BOX,
    TEX_RANKING_LIT,
    TEX_RANKING,
    TEX_WITHDRAW_LIT,
    TEX_WITHDRAW,
    TEX_CLOSE_LIT,
    TEX_CLOSE,
    TEX_LIST_TITLE,
    TEX_LIST_LINE,
    TEXTURE_COUNT
};

// Starts at IMG_LINE, so a file is found at its image index minus IMG_LINE: IMG_TITLE, 12, reads
// entry 3. The tiles' paths are built in Init instead.
const char* const ImageFiles[IMAGE_COUNT - IMG_LINE] = {
    "Image\\DovArada\\Help\\Box_Line.tga",        "Image\\DovArada\\Help\\bltr_paper291_145.tga",
    "Image\\DovArada\\Help\\bltr_paper_txt.tga",  "Image\\DovArada\\Help\\bltr.tga",
    "Image\\DovArada\\Help\\bltr_list-title.tga",
};
const char* const TextureFiles[TEXTURE_COUNT] = {
    "bltr_clanN.bmp", "bltr_clanB.bmp",      "bltr_box.bmp",       "bltr_bt1.bmp",
    "bltr_bt1_.bmp",  "bltr_bt2.bmp",        "bltr_bt2_.bmp",      "bltr_bt3.bmp",
    "bltr_bt3_.bmp",  "bltr_list-title.bmp", "bltr_list-line.bmp",
};

// -1 means not registered, since 0 passes as an index. A new image needs its own -1 here; a
// left-out entry would be 0, and Init would take it as registered.
int Images[IMAGE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
IDirect3DTexture9* Textures[TEXTURE_COUNT] = {};

void Image(int index, int x, int y, int w, int h) {
    if (Images[index] >= 0) DrawIndexedImage(Images[index], x, y, w, h, IMAGE_ALPHA, 0);
}
void Texture(IDirect3DTexture9* texture, int x, int y, int w, int h) {
    if (texture) DrawClippedImage(x, y, texture, 0, 0, w, h, 1);
}
void Texture(int index, int x, int y, int w, int h) {
    Texture(Textures[index], x, y, w, h);
}

ID3DXFont* Bold() {
    return InterfaceFonts[INTERFACE_FONT_BOLD];
}
ID3DXFont* Normal() {
    return InterfaceFonts[INTERFACE_FONT_NORMAL];
}
void Text(ID3DXFont* font, int x, int y, const char* text, DWORD colour = TEXT_COLOUR) {
    DrawFontText(font, x, y, text, -1, colour);
}
void Commas(ID3DXFont* font, int x, int y, int value, DWORD colour = TEXT_COLOUR) {
    char text[32] = {};
    FormatNumberWithCommas(value, text);
    Text(font, x, y, text, colour);
}
// The format must take a number and then a string. The percent sign is passed as that string, so
// "%d%s" with a tax of 5 gives "5%".
void Percent(int x, int y, const char* format) {
    char text[96];
    std::snprintf(text, sizeof text, format, ClanNoticeBoard::tax, "%");
    Text(Normal(), x, y, text);
}

// The lines of states 1, 4 and 6: who may take the income and the tax.
void IncomeLines() {
    Text(Normal(), 97, 182, "Thu nhập của Clan quản lý Zezovuro là ");
    Text(Normal(), 97, 196, "Chỉ có chủ Clan mới được nhận.");
    Percent(97, 210, "Tỉ lệ thuế hiện hành là %d%s.");
}

// Builds the frame from nine pieces: the corners keep their size, while the top, the sides and the
// middle stretch with the window. At the board's 319 by 348, the top middle is 191 wide and the
// sides are 252 high.
void DrawFrame() {
    const sNOTICE_FRAME& f = ClanNoticeBoard::frame;
    const int x = f.x, y = f.y, w = f.w, h = f.h;
    Image(TILE_1, x, y, 64, 32);
    Image(TILE_1 + 1, x + 64, y, w - 128, 32);
    Image(TILE_1 + 2, x + w - 64, y, 64, 32);
    Image(TILE_1 + 3, x - 1, y + 32, 64, h - 96);
    Image(TILE_1 + 4, x + 63, y + 32, w - 127, h - 96);
    Image(TILE_1 + 5, x + w - 64, y + 32, 64, h - 96);
    Image(TILE_1 + 6, x, y + h - 64, 64, 64);
    // The bottom edge is not stretched: six pieces of 32 cover offsets 64 to 256, which suits a
    // width of 319, where the right corner starts at 255. Another width needs other bounds. The
    // corner comes afterwards and covers the overlap.
    for (int o = 64; o <= 224; o += 32)
        Image(TILE_1 + 7, x + o, y + h - 64, 32, 64);
    Image(TILE_9, x + w - 64, y + h - 64, 64, 64);
    Image(IMG_LINE, x + 7, y + 50, w - 14, 16);
}

// The box fills the second rectangle of NoticeBoardButtons, 189 to 257 by 393 to 416. Moving one
// without the other would part the picture from the area that reacts.
void WithdrawButton() {
    Texture(TEX_BUTTON_BOX, 189, 393, 68, 23);
    Texture(TEX_WITHDRAW, 199, 399, 47, 12);
}
void MarkFrame() {
    Texture(TEX_MARK_FRAME, 97, 284, 49, 49);
    Texture(ClanNoticeBoard::bigMark, 105, 292, 32, 32);
}

void DrawInformation() {
    const int s = ClanNoticeBoard::state;
    Image(IMG_TITLE, 152, 97, 128, 64);
    Texture(TEX_CLAN_LABEL, 97, 156, 116, 12);
    Image(IMG_PAPER, 78, 241, 291, 145);
    if (s == 1) MarkFrame();
    if (s == 2 || s == 3) Image(IMG_PAPER_TEXT, 95, 255, 256, 128);
    if (s == 3) WithdrawButton();
    if (s == 4) {
        MarkFrame();
        WithdrawButton();
    }
    if (s == 6) WithdrawButton();
    Texture(TEX_BUTTON_BOX, 111, 393, 68, 23);
    Texture(TEX_BUTTON_BOX, 267, 393, 68, 23);
    Texture(TEX_RANKING, 121, 399, 47, 12);
    Texture(TEX_CLOSE, 277, 399, 47, 12);
    // The lit label goes over the plain one already drawn, so it has to come last. Case 2 needs no
    // look at the state, because Hover reports 2 on this page only where the withdraw button is
    // shown.
    switch (ClanNoticeBoard::frame.hovered) {
    case 1:
        Texture(TEX_RANKING_LIT, 121, 399, 47, 12);
        break;
    case 2:
        Texture(TEX_WITHDRAW_LIT, 199, 399, 47, 12);
        break;
    case 3:
        Texture(TEX_CLOSE_LIT, 277, 399, 47, 12);
        break;
    default:
        break;
    }
}

void DrawRanking() {
    Texture(TEX_LIST_TITLE, 152, 97, 143, 19);
    Image(IMG_LIST_HEADER, 78, 147, 512, 32);
    for (int r = 0; r < NOTICE_BOARD_ROWS; ++r)
        Texture(TEX_LIST_LINE, 78, 173 + 20 * r, 287, 20);
    Texture(TEX_BUTTON_BOX, 189, 393, 68, 23);
    // On this page the close button takes the middle place, so it is hover 2 here and not 3.
    Texture(ClanNoticeBoard::frame.hovered == 2 ? TEX_CLOSE_LIT : TEX_CLOSE, 199, 399, 47, 12);
    for (int r = 0; r < NOTICE_BOARD_ROWS; ++r)
        if (ClanNoticeBoard::listMarkSlots[r] >= 0)
            Texture(ClanNoticeBoard::listMarks[r], 103, 174 + 20 * r, 16, 16);
}

void InformationText() {
    const int s = ClanNoticeBoard::state;
    char text[128];
    if (s == 1 || s == 4) {
        IncomeLines();
        // The note splitter gives at most three lines, so they stand at 281, 301 and 321, above
        // the chief's line at 355.
        for (size_t i = 0; i < ClanNoticeBoard::noteLines.size(); ++i)
            Text(Normal(), 154, 281 + 20 * static_cast<int>(i), ClanNoticeBoard::noteLines[i].c_str());
        std::snprintf(text, sizeof text, "%s : %s", "Chủ Clan", ClanNoticeBoard::chiefName);
        Text(Normal(), 230, 355, text);
        Text(Bold(), 185, 255, ClanNoticeBoard::clanName);
    } else if (s == 2 || s == 3) {
        if (s == 2) {
            Text(Normal(), 97, 182, "Tổng thu nhập ");
            Text(Normal(), 97, 196, "Zezovuro cung cấp tiễn lãi ngày hôm qua.");
        } else {
            Text(Normal(), 97, 182, "Tổng thu nhập");
            Text(Normal(), 97, 196, "Zezovuro cung cấp tiền lãi ngày hôm qua.");
            Text(Normal(), 97, 210, "Bạn có muốn lấy ra không?");
        }
        Commas(Normal(), 170, 283, ClanNoticeBoard::totalIncome);
        Percent(170, 301, "%d%s");
        Commas(Normal(), 170, 320, ClanNoticeBoard::totalMoney);
    } else if (s == 6) {
        IncomeLines();
        Text(Bold(), 185, 255, cldata.name);
        std::snprintf(text, sizeof text, "%s : ", "Phần thưởng : ");
        Text(Normal(), 110, 283, text);
        Commas(Normal(), 152, 283, ClanNoticeBoard::rewardMoney);
        Text(Normal(), 110, 301, "Clan vẫn còn có thể nhận tiền lãi");
        Text(Normal(), 110, 320, "nhập vào số tiền cần lấy ra.");
    }
    Text(Bold(), 223, 157, ClanNoticeBoard::clanName, NAME_COLOUR);
}

void RankingText() {
    const std::vector<std::string>& values = ClanNoticeBoard::listValues;
    for (size_t i = 0; i < values.size(); ++i) {
        // The flat list is read in groups of four: value 6 is row 1, column 2, so it is drawn as a
        // figure with commas at height 197.
        const int r = static_cast<int>(i / NOTICE_BOARD_ROW_VALUES);
        const int column = static_cast<int>(i % NOTICE_BOARD_ROW_VALUES);
        // The first value of a row is its mark number, which the mark stands for.
        if (column == 0) continue;
        const int y = 177 + 20 * r;
        char number[16];
        std::snprintf(number, sizeof number, "%d", r + 1);
        // The tenth row's number has two digits and starts four pixels further left.
        Text(Bold(), r == NOTICE_BOARD_ROWS - 1 ? 82 : 86, y, number, NAME_COLOUR);
        if (column == 1) Text(Normal(), 125, y, values[i].c_str(), WHITE);
        if (column == 2) Commas(Normal(), 235, y, ClanNoticeBoard::ReadNumber(values[i]));
        if (column == 3) Text(Normal(), 301, y, values[i].c_str());
    }
}

} // namespace

int ClanNoticeBoard::Init() {
    char path[64];
    bool registered = false;
    for (int n = 1; n <= 9; ++n) {
        // Entries that already have an index are passed over, so a repeated Init registers nothing
        // twice. File numbers start at 1 while the table starts at 0: box1.tga goes to TILE_1.
        if (Images[TILE_1 + n - 1] >= 0) continue;
        std::snprintf(path, sizeof path, "Image\\DovArada\\Help\\box%d.tga", n);
        Images[TILE_1 + n - 1] = RegisterImage(path, nullptr, 0, 0, 0, 1);
        registered = true;
    }
    for (int i = IMG_LINE; i < IMAGE_COUNT; ++i) {
        if (Images[i] >= 0) continue;
        Images[i] = RegisterImage(ImageFiles[i - IMG_LINE], nullptr, 0, 0, 0, 1);
        registered = true;
    }
    // Needed only when something new was registered above; a repeated Init skips it.
    if (registered) LoadPendingTextures();
    LoadImages();
    LoadOptionWindowImages();
    return 1;
}

int ClanNoticeBoard::LoadImages() {
    char path[96];
    for (int i = 0; i < TEXTURE_COUNT; ++i) {
        if (Textures[i]) continue;
        std::snprintf(path, sizeof path, "Image\\DovArada\\Help\\%s", TextureFiles[i]);
        Textures[i] = LoadImageTexture(path);
    }
    return 1;
}

int ClanNoticeBoard::ReleaseImages() {
    for (IDirect3DTexture9*& t : Textures)
        ReleaseObject(&t);
    // Back to -1, as Init registers only entries below 0. An old index left here would go on being
    // drawn.
    for (int& image : Images)
        image = -1;
    return 1;
}

int ClanNoticeBoard::Draw() {
    if (!frame.open) return 1;
    DrawFrame();
    if (page == 1) DrawInformation();
    if (page == 2) DrawRanking();
    return 1;
}

int ClanNoticeBoard::DrawText() {
    if (!frame.open) return 1;
    if (page == 1) InformationText();
    if (page == 2) RankingText();
    return 1;
}
