// The help boxes' images, frames, texts and the quad helper they share with the clan windows.
#include "interface/help_box.h"

#include "base/input_state.h"
#include "base/shell_state.h"

#include "d3d9.h"
#include "engine/draw_2d.h"
#include "engine/materials.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/message_box.h"
#include "interface/quest_box_links.h"
#include "gamedata/unit_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Registers the images of the help boxes and draws each open slot from the state that the openers
// and Main have prepared. Init has to run first, since the frame tiles and the drawing take their
// images from the tables here. Draw paints the frame, filling, scroll bar, title bar and buttons,
// and DrawText writes the visible lines, titles and ranking figures. DrawText also stores the
// first visible line in HelpBoxState, where the hover test of the repeat-quest list picks it up.
int32_t HelpBoxImages[HELP_IMG_COUNT];
IDirect3DTexture9* HelpBoxTextures[HB_TEX_COUNT];

namespace {

// These are positions in Init's list of names. IMG_FILL is the frame set's third piece, which
// BuildFrame leaves out.
enum {
    IMG_THUMB,
    IMG_BAR,
    IMG_SEPARATOR = 11,
    IMG_ICON2_TITLE,
    IMG_ICON2,
    IMG_ICON2_PLAIN,
    IMG_ICON1_TITLE,
    IMG_ICON1,
    IMG_ICON1_PLAIN,
    IMG_FILL = 6 // box5
};

constexpr DWORD Bgr(int r, int g, int b) {
    // Red sits in the lowest byte: (255, 171, 45) gives 0x2DABFF. The top byte stays 0.
    return static_cast<DWORD>(b << 16 | g << 8 | r);
}

void Text(int font, int x, int y, const char* text, DWORD colour) {
    DrawFontText(InterfaceFonts[font], x, y, text, -1, colour);
}

void Texture(int index, int x, int y, int w, int h) {
    DrawClippedImage(x, y, HelpBoxTextures[index], 0, 0, w, h, 1);
}

void LoadRankingTextures() {
    // The list head stands for the whole set: once it is loaded, the rows and crowns are taken as
    // loaded too.
    if (HelpBoxTextures[HB_TEX_LIST_HEAD]) return;
    HelpBoxTextures[HB_TEX_LIST_HEAD] = LoadImageTexture("Image\\DovArada\\Help\\sod_list.bmp");
    HelpBoxTextures[HB_TEX_LIST_ROW] = LoadImageTexture("Image\\DovArada\\Help\\sod_list-line.bmp");
    char file[64];
    for (int i = 0; i < 8; ++i) {
        std::snprintf(file, sizeof file, "Image\\DovArada\\Help\\sod_cr-%d.bmp", i + 1);
        HelpBoxTextures[HB_TEX_CROWN1 + i] = LoadImageTexture(file);
    }
}

DWORD LineColour(const sHELP_BOX_SLOT& s, int line) {
    const sHELP_BOX_STATE& h = HelpBoxState;
    const int level = PlayerInfo ? PlayerInfo->level : 0;
    const char* text = s.lines[line] ? s.lines[line] : "";
    switch (s.type) {
    case HELP_BOX_TRAVEL:
        if (h.travelSelection && line == h.travelSelection + 10) return Bgr(255, 171, 45);
        if (line == 14 && level < 55) return Bgr(128, 128, 128);
        break;
    case HELP_BOX_TOWER:
        if (h.travelSelection && line == h.travelSelection + 13) return Bgr(255, 171, 45);
        if (line == 14 && level < 55) return Bgr(128, 128, 128);
        break;
    case HELP_BOX_CASTLE:
        if (h.castleHover && line == 13) return Bgr(255, 171, 45);
        break;
    case HELP_BOX_SURVEY:
        if (line >= 2 && std::strchr(text, '>'))
            for (int answer : h.surveyAnswers)
                if (answer && SurveyChoiceNumber(text) == answer) return Bgr(255, 100, 45);
        break;
    case HELP_BOX_PREMIUM:
        if (const char* dot = std::strchr(text, '.'))
            return dot[1] && std::atoi(dot + 1) == h.rowHover - 1 ? Bgr(255, 100, 45) : Bgr(240, 240, 240);
        return Bgr(240, 240, 240);
    case HELP_BOX_REPEAT:
        if (const char* star = std::strchr(text, '*'))
            if (h.rowHover && std::atoi(star + 1) == h.rowHover) return Bgr(255, 100, 45);
        return Bgr(240, 240, 240);
    default:
        break;
    }
    return Bgr(255, 255, 255);
}

void DrawRanking(const sHELP_BOX_SLOT& s) {
    const sHELP_BOX_STATE& h = HelpBoxState;
    char text[32];
    for (int k = 0; k < RANKING_ROWS; ++k) {
        const sRANKING_ROW& row = h.ranking[k];
        if (!row.used) continue;
        const int y = s.y + 64 + 24 * k;
        std::snprintf(text, sizeof text, "%d", k + 1);
        // The tenth number has two digits and starts 5 pixels further left. Its height is the same
        // as the formula gives: 64 + 24 * 9 = 280.
        if (k == 9)
            Text(INTERFACE_FONT_BOLD, s.x + 20, s.y + 280, text, Bgr(255, 200, 100));
        else
            Text(INTERFACE_FONT_BOLD, s.x + 25, y, text, Bgr(255, 200, 100));
        const int length = static_cast<int>(std::strlen(row.name));
        // Centres the name on x + 141 by taking off 3 pixels per byte: 10 bytes start at x + 111.
        // The score and the second value are centred on x + 238 and x + 308 in the same way.
        Text(INTERFACE_FONT_NORMAL, s.x + 3 * (47 - length), y, row.name, Bgr(222, 231, 255));
        std::snprintf(text, sizeof text, "%d", row.score);
        Text(INTERFACE_FONT_NORMAL, s.x + 238 - 3 * static_cast<int>(std::strlen(text)), y, text,
             Bgr(128, 255, 128));
        std::snprintf(text, sizeof text, "%d", row.second);
        Text(INTERFACE_FONT_NORMAL, s.x + 308 - 3 * static_cast<int>(std::strlen(text)), y, text,
             Bgr(110, 165, 250));
    }
}

} // namespace

const char* HelpBoxTitle(int type) {
    static const char* const GATES[9] = {"Zorodive",     "Pillai",      "Rừng cổ",
                                         "Rừng trúc",    "Làng Ruinen", "Thị trấn Navisko",
                                         "Vùng đất cấm", "Làng Eura",   "Lost Island "};
    switch (type) {
    case HELP_BOX_HELP:
        return " T R Ợ  G I Ú P ";
    case HELP_BOX_RANKING:
        return "";
    case HELP_BOX_WARP_GATE:
        // SelectedWarpGate counts from 1. A number outside the nine names gets the general title
        // instead of reading past the table.
        return SelectedWarpGate >= 1 && SelectedWarpGate <= 9 ? GATES[SelectedWarpGate - 1] : "Warp gate";
    case HELP_BOX_NOTICE:
    case HELP_BOX_TEXT:
    case HELP_BOX_FEE_TEXT:
        return "Chú ý ";
    case HELP_BOX_CASTLE:
        return "Rirar Oziduv";
    case HELP_BOX_SURVEY:
        return "RESEARCH";
    case HELP_BOX_PREMIUM:
    case HELP_BOX_TOWER:
        return "TELEPORT";
    default:
        return " N H I Ệ M  V Ụ ";
    }
}

int DrawTextureBox(int image, float x, float y, float width, float height, float inset1, float inset2,
                   int alpha) {
    IDirect3DTexture9* texture = GetImageTexture(image);
    if (!texture) return 0;
    int ox = 0, oy = 0;
    ApplyDrawOffset(&ox, &oy);
    x += static_cast<float>(ox);
    y += static_cast<float>(oy);
    // Only the low byte of alpha counts, so 256 would draw as 0 and not as opaque.
    const D3DCOLOR colour = static_cast<D3DCOLOR>(alpha & 0xFF) << 24 | 0xFFFFFF;
    const float uv = 0.996f;
    // The corners run top left, bottom left, top right, bottom right. With both insets 0 this is
    // an upright rectangle; with 4 and 0 on a 32 by 32 tile they become (4, 0), (0, 28), (32, 4)
    // and (28, 32), a slightly turned one.
    const D2D_VERTEX v[4] = {
        {x + inset1, y + inset2, 0, 1, colour, 0, 0, 0},
        {x + inset2, y + height - inset1, 0, 1, colour, 0, 0, uv},
        {x + width - inset2, y + inset1, 0, 1, colour, 0, uv, 0},
        {x + width - inset1, y + height - inset2, 0, 1, colour, 0, uv, uv},
    };
    DrawTexturedQuad(texture, v, true);
    return 1;
}

int HelpBoxWindow::Init() {
    char file[64];
    static const char* const NAMES[HELP_IMG_COUNT] = {
        "scl_icon",     "scl_bar",     "HelpBoxCorner", "HelpBoxLine",  "box3",        "box4",
        "box5",         "box6",        "box7",          "box8",         "box9",        "Box_Line",
        "help_icon02t", "help_icon02", "help_icon02_",  "help_icon01t", "help_icon01", "help_icon01_"};
    // The order of the names is the index both files use for HelpBoxImages. A name added in the
    // middle shifts the constants after it in both.
    for (int i = 0; i < HELP_IMG_COUNT; ++i) {
        std::snprintf(file, sizeof file, "Image\\DovArada\\Help\\%s.tga", NAMES[i]);
        HelpBoxImages[i] = RegisterImage(file, nullptr, 0, 0, 0, 1);
    }
    // Textures of an earlier Init are released before new ones are loaded over their pointers.
    for (IDirect3DTexture9*& t : HelpBoxTextures)
        ReleaseObject(&t);
    HelpBoxTextures[HB_TEX_TITLE] = LoadImageTexture("Image\\DovArada\\Help\\box-test-title.bmp");
    HelpBoxTextures[HB_TEX_BUTTON_BACK] = LoadImageTexture("Image\\DovArada\\Help\\box-test-title2.bmp");
    HelpBoxState.linkedHelp = 0;
    return 1;
}

int HelpBoxWindow::Draw() {
    const sHELP_BOX_STATE& h = HelpBoxState;
    for (const sHELP_BOX_SLOT& s : slots) {
        if (!s.type) continue;
        for (int c = 0; c < HELP_BOX_CELLS; ++c)
            for (int r = 0; r < HELP_BOX_CELLS; ++r)
                if (s.drawFlags[c][r] && s.tiles[c][r]) {
                    const sHELP_BOX_TILE& t = *s.tiles[c][r];
                    DrawTextureBox(t.image, t.x, t.y, t.width, t.height, t.inset1, t.inset2, t.alpha);
                }
        // The filling starts at x + 64, y + 32 and goes over the frame. A box of 9 columns and 10
        // rows gets 7 by 8 tiles.
        for (int i = 0; i < s.columns - 2; ++i)
            for (int j = 0; j < s.rows - 2; ++j)
                DrawTextureBox(HelpBoxImages[IMG_FILL], static_cast<float>(s.x + 64 + 32 * i),
                               static_cast<float>(s.y + 32 + 32 * j), 32, 32, 0, 0, 255);
        if (s.type != HELP_BOX_RANKING)
            DrawTextureBox(HelpBoxImages[IMG_SEPARATOR], static_cast<float>(s.x + 8),
                           static_cast<float>(s.y + 48), static_cast<float>(32 * s.columns + 50), 10, 0, 0,
                           255);
        if (s.type == HELP_BOX_HELP) {
            DrawTextureBox(HelpBoxImages[IMG_ICON2_TITLE], static_cast<float>(s.x + 340),
                           static_cast<float>(s.y + 14), 64, 32, 0, 0, 255);
            DrawTextureBox(HelpBoxImages[h.helpIconHover ? IMG_ICON2 : IMG_ICON2_PLAIN],
                           static_cast<float>(s.x + 305), static_cast<float>(s.y + 14), 32, 32, 0, 0, 255);
            DrawTextureBox(HelpBoxImages[IMG_ICON1_TITLE], static_cast<float>(s.x + 55),
                           static_cast<float>(s.y + 13), 64, 32, 0, 0, 255);
            DrawTextureBox(HelpBoxImages[IMG_ICON1], static_cast<float>(s.x + 25),
                           static_cast<float>(s.y + 13), 32, 32, 0, 0, 255);
        }
        if (s.scrollBar) {
            // The bar's top repeats scrollTop from OpenBox, and the two must stay equal for the
            // thumb to run along the bar. The thumb is drawn 7 above thumbY, which puts that point
            // near its middle.
            DrawTextureBox(HelpBoxImages[IMG_BAR], static_cast<float>(s.x + 32 * s.columns + 42),
                           static_cast<float>(s.y + (s.rows > 10 ? 64 : 53)), 8, 256, 0, 0, 255);
            DrawTextureBox(HelpBoxImages[IMG_THUMB], static_cast<float>(s.thumbX),
                           static_cast<float>(s.thumbY - 7), 16, 16, 0, 0, 255);
        }
        if (s.type == HELP_BOX_RANKING) {
            LoadRankingTextures();
            Texture(HB_TEX_LIST_HEAD, s.x + 18, s.y + 22, 318, 33);
            for (int k = 0; k < RANKING_ROWS; ++k) {
                if (!h.ranking[k].used) continue;
                Texture(HB_TEX_LIST_ROW, s.x + 18, s.y + 59 + 24 * k, 318, 21);
                // There are eight crowns, so the rows from the ninth on share the last one.
                Texture(HB_TEX_CROWN1 + (k < 8 ? k : 7), s.x + 52, s.y + 58 + 24 * k, 23, 19);
            }
        } else {
            Texture(HB_TEX_TITLE, s.titleX, s.titleY, 152, 28);
        }
        Texture(HB_TEX_BUTTON_BACK, s.buttonX, s.buttonY, 48, 23);
        // The button (the boxes' OK) where Main hovers it, drawn again lit while hovered.
        DrawClippedImage(s.buttonX + 18, s.buttonY + 7, MessageBoxTextures[MB_TEX_OK], 0, 0, 32, 16, 1);
        if (s.buttonHover)
            DrawClippedImage(s.buttonX + 18, s.buttonY + 7, MessageBoxTextures[MB_TEX_OK_HI], 0, 0, 32, 16,
                             1);
        if (s.type == HELP_BOX_SURVEY) {
            // The survey's answer button, at x 150 on the button's row, lit under the pointer.
            Texture(HB_TEX_BUTTON_BACK, 150, s.buttonY, 48, 23);
            DrawClippedImage(150 + 18, s.buttonY + 7, MessageBoxTextures[MB_TEX_OK], 0, 0, 32, 16, 1);
            if (InsideStrict(MousePosX, MousePosY, 150 + 18, s.buttonY + 7, 150 + 50, s.buttonY + 23))
                DrawClippedImage(150 + 18, s.buttonY + 7, MessageBoxTextures[MB_TEX_OK_HI], 0, 0, 32, 16, 1);
        }
    }
    return 1;
}

int HelpBoxWindow::DrawText() {
    for (const sHELP_BOX_SLOT& s : slots) {
        if (!s.type) continue;
        // The same formula as in HelpFirstVisibleLine; keep them equal. Ten rows give 256 / 15 =
        // 17, and the loop draws one less: 16 lines, the number HELP_SCROLL_LINES allows without a
        // bar.
        const int visible = (s.rows - 2) * 32 / 15;
        const int first = HelpFirstVisibleLine(s);
        // With several boxes open, the last one drawn leaves its value here.
        HelpBoxState.firstLine = first;
        for (int k = 0; k + 1 < visible; ++k) {
            const int line = first + k;
            if (line >= HELP_BOX_LINES || !s.lines[line]) break;
            const char* text = s.lines[line];
            // Twice a line's size, so that a full line still has room for the monster's name.
            char filled[HELP_LINE_SIZE * 2];
            if (FillQuestMonsterLine(text, filled, sizeof filled)) text = filled;
            int font = INTERFACE_FONT_NORMAL;
            DWORD colour = LineColour(s, line);
            // While a repeat quest runs, lines with '[' turn bold and green, whatever LineColour
            // chose for them.
            if (s.type == HELP_BOX_REPEAT && RepeatQuestRunning() && std::strchr(text, '[')) {
                font = INTERFACE_FONT_BOLD;
                colour = Bgr(128, 255, 128);
            }
            Text(font, s.x + 30, s.y + 66 + 15 * k, text, colour);
        }
        Text(INTERFACE_FONT_BOLD, s.titleX + 35, s.titleY + 9, HelpBoxTitle(s.type), Bgr(255, 255, 240));
        if (s.type == HELP_BOX_RANKING) DrawRanking(s);
    }
    return 1;
}
