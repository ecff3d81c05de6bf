// The siege window's drawing: the castle menu's pages with their tooltips, the siege HUD, the
// movie window's frame, and the battle-point label of the target portrait.
#include "clan/castle/siege_images.h"
#include "clan/castle/siege_window.h"

#include "base/process_globals.h"
#include "base/string_utils.h"
#include "clan/castle_tax.h"
#include "clan/clan_services.h"
#include "engine/draw_2d.h"
#include "engine/font_image_text.h"
#include "gamedata/clan_code.h"
#include "gamedata/unit_info.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "skills/skill_tables.h"
#include "units/unit.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace siege_images;

// Draws the castle menu, the siege HUD and the movie window, each only while its own flag in
// SiegeWindow is set. Draw lays down the pictures and DrawText the menu's, the clan names' and the
// movie title's writing; the HUD's figures are picture text and belong to Draw. For the defence
// page Draw has to come first, because PlaceTooltip stores the box position that the tooltip texts
// are centred on. Drawing is not free of side effects: it moves the start banner, remembers the
// last rates shown and works out the chosen tax from the knob.
constexpr DWORD TAX_COLOUR = 0xC8C864, WHITE = 0xFFFFFF, TIP_TEXT = 0xFAFAFA;
constexpr DWORD TIP_NAME = 0x64C8FF, TIP_TITLE = 0xC86464, TIP_DONE = 0x64C8C8;
constexpr uint32_t GREEN = 0xFF00FF00, YELLOW = 0xFFFFFF00, RED = 0xFFFF0000, BLUE = 0xFF6464FF;

// The texts of the defence page's tooltips: four lines per soldier kind and per tower element.
struct TipTexts {
    const char* lines[4];
};
// The fourth line is used as a print format with the soldier count as its one argument, so each
// text must keep exactly one %d. The fourth lines of TowerTips are drawn as they stand.
constexpr TipTexts SoldierTips[3] = {
    {{"Dân quân", "Là lực lượng dân quân", "Sức chiến đấu không cao nhưng giá thành rẻ.",
      "Tổng số dân quân: 20 / %d"}},
    {{"Vệ binh", "Giá cả phù hợp với khả năng chiến đấu.", "Có sức chiến đấu trung bình.",
      "Tổng số Vệ binh: 20 / %d"}},
    {{"Cấm vệ quân", "Có khả năng chiến đấu cao nhất", "Sức chiến đấu và phòng vệ rất dũng mãnh.",
      "Tổng số Cấm vệ quân: 20 / %d"}},
};
constexpr TipTexts TowerTips[3] = {
    {{"Toà tháp Băng", "Tính băng làm giảm tốc độ di chuyển và ",
      "có khả năng đặc biệt làm giảm tốc độ đánh.", "Thiết lập Toà tháp Băng đã hoàn tất"}},
    {{"Toà tháp Điện", "Làm giảm tốc độ di chuyển và ", "có khả năng đặc biệt làm giảm tốc độ đánh.",
      "Thiết lập Toà tháp Điện đã hoàn tất"}},
    {{"Toà tháp Lửa", "Có khả năng tấn công bằng lửa rất mạnh", "Ngoài ra không có khả năng đặc biệt.",
      "Thiết lập Toà tháp Lửa đã hoàn tất"}},
};

void Image(int index, int x, int y, int w, int h) {
    if (index >= 0 && index < MENU_IMAGE_COUNT && Menu[index])
        DrawClippedImage(x, y, Menu[index], 0, 0, w, h, 1);
}
void Texture(IDirect3DTexture9* texture, int x, int y, int w, int h) {
    if (texture) DrawClippedImage(x, y, texture, 0, 0, w, h, 1);
}

ID3DXFont* Bold() {
    return InterfaceFonts[INTERFACE_FONT_BOLD];
}
ID3DXFont* Normal() {
    return InterfaceFonts[INTERFACE_FONT_NORMAL];
}
void Text(ID3DXFont* font, int x, int y, const char* text, DWORD colour) {
    DrawFontText(font, x, y, text, -1, colour);
}

int ScreenHalf() {
    return WinSizeX / 2;
}

int32_t OwnClan() {
    return PlayerUnit ? NormalizeClanCode(PlayerUnit->smCharInfo.clanCode) : 0;
}

// The two centrings of a text of length bytes in the tooltip box.
int NarrowX(int length) {
    const sCASTLE_MENU& m = SiegeWindow::menu;
    // Half of the unused columns at 8 pixels each, plus a correction that grows with the length.
    // With the box at 106, 15 columns and 20 characters: 106 + 40 + 10 + 4 = 160.
    return m.tooltipX + (2 * m.tooltipCols - length) * 4 + (length / 8) * 5 + 4;
}
int WideX(int length) {
    const sCASTLE_MENU& m = SiegeWindow::menu;
    // The same sum with a correction that grows twice as fast, for the longer lines. The example
    // of 20 characters gives 106 + 40 + 25 - 4 = 167.
    return m.tooltipX + (2 * m.tooltipCols - length) * 4 + (length / 4) * 5 - 4;
}
// A text's length as the centring counts it: in characters, so that a Vietnamese text's UTF-8
// bytes do not push it out of the box.
int Length(const char* text) {
    int n = 0;
    // Skips UTF-8 continuation bytes, those of the form 10xxxxxx. "Vệ" has four bytes but counts
    // as 2.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        n += (*p & 0xC0) != 0x80;
    return n;
}

// "<label><price with commas>Gold".
void PriceLine(char* out, size_t size, const char* label, int price) {
    // A price of 1500000 comes out as the label followed by "1,500,000Gold". A text too long for
    // the buffer is cut by snprintf and still ends in a zero.
    char digits[32] = {};
    FormatNumberWithCommas(price, digits);
    std::snprintf(out, size, "%s%sGold", label, digits);
}

void DrawTaxPage() {
    const sCASTLE_MENU& m = SiegeWindow::menu;
    Image(TAX_PAGE, 70, 70, 268, 302);
    Image(WITHDRAW_BUTTON, 270, 306, 48, 23);
    Image(TAX_ARROW, m.taxArrowX, 129, 16, 16);
    // knobX is the middle of the knob, so the 16-pixel picture starts 8 to its left. The bar below
    // runs from 96 up to that middle and has no width at 96.
    Image(TAX_KNOB, m.knobX - 8, 153, 16, 16);
    Image(TAX_BAR, 96, 143, m.knobX - 96, 10);
}

void DrawDefencePage() {
    const sCASTLE_MENU& m = SiegeWindow::menu;
    const sCASTLE_SETTINGS& s = CastleSettings;
    Image(DEFENCE_PAGE, 70, 70, 268, 302);
    Image(DEFENCE_BOX, 80, 133, 248, 88);
    // Options 1 to 3 stand at 106, 190 and 274, the same places PlaceTooltip uses for hovers 4 to
    // 6.
    if (s.option >= 1 && s.option <= 3) Image(OPTION_ICON + s.option - 1, 22 + 84 * s.option, 286, 30, 30);
    if (m.soldierTab == 0) {
        Image(TOWER_STRIP, 80, 113, 249, 22);
        for (int k = 0; k < 3; ++k)
            Image(ELEMENT_NORMAL + k, 106 + 82 * k, 164, 30, 30);
        for (int j = 0; j < CASTLE_TOWER_SLOTS; ++j) {
            const int slot = s.towers[j].selected;
            // The selected field holds a slot number counted from 1; a value outside the range
            // means there is nothing to draw for this tower.
            if (slot < 1 || slot > CASTLE_TOWER_SLOTS) continue;
            // Slots stand 40 pixels apart from 78 on, except that slot 1 is set to 80 instead of
            // 78 and slot 3 to 157 instead of 158.
            const int x = slot == 1 ? 80 : (slot == 3 ? 157 : 38 + 40 * slot);
            Image(TOWER_SLOT + slot - 1, x, 113, 51, 22);
            const int e = s.towers[j].kind;
            // The element counts from 1, so 24 + 82 * e meets the plain icon's 106 + 82 * k at k =
            // e - 1 and covers it.
            if (e >= 1 && e <= 3) Image(ELEMENT_CHOSEN + e - 1, 24 + 82 * e, 164, 30, 30);
        }
        Image(TOWER_TAB_LABEL, 147, 91, 49, 11);
    } else {
        for (int k = 0; k < CASTLE_SOLDIER_KINDS; ++k) {
            Image(SOLDIER_NONE + k, 106 + 82 * k, 164, 30, 30);
            // Drawn over the plain icon when at least one soldier of the kind is owned. The
            // hovered icon gets the same picture further down, whether or not any is owned.
            if (s.soldierCounts[k] > 0) Image(SOLDIER_BOUGHT + k, 106 + 82 * k, 164, 30, 30);
        }
        if (m.iconHover >= 1 && m.iconHover <= 3)
            Image(SOLDIER_BOUGHT + m.iconHover - 1, 24 + 82 * m.iconHover, 164, 30, 30);
        Image(SOLDIER_TAB_LABEL, 246, 91, 49, 11);
    }
}

// Picks the size and place of the box and stores them in the menu, where the text functions read
// them in the later pass. Hovers 4 to 6 are the options, 1 to 3 the icons above them. The soldier
// tab gets a seventh row because its tooltip has one more line, at 92 below the top.
void PlaceTooltip() {
    sCASTLE_MENU& m = SiegeWindow::menu;
    const int h = m.iconHover;
    if (h >= 4) {
        m.tooltipCols = 11, m.tooltipRows = 6, m.tooltipX = 106 + 84 * (h - 4), m.tooltipY = 190;
    } else if (m.soldierTab == 1) {
        m.tooltipCols = 15, m.tooltipRows = 7, m.tooltipX = 22 + 84 * h, m.tooltipY = 50;
    } else {
        m.tooltipCols = 15, m.tooltipRows = 6, m.tooltipX = 22 + 84 * h, m.tooltipY = 70;
    }
    DrawTooltipBox(m.tooltipX, m.tooltipY, m.tooltipCols, m.tooltipRows, 255);
}

void DrawHighlights() {
    const sCASTLE_MENU& m = SiegeWindow::menu;
    switch (m.buttonHover) {
    case 2:
        Image(OK_BUTTON, 214, 339, 48, 23);
        break;
    case 3:
        Image(CANCEL_BUTTON, 267, 339, 48, 23);
        break;
    case 4:
        // The lit OK picture also serves the withdraw button, which exists only on the tax page,
        // hence the look at the page. The other cases go by buttonHover alone, so it must name a
        // button of the page shown.
        if (m.menuPage == 1) Image(OK_BUTTON, 270, 306, 48, 23);
        break;
    case 5:
        Image(TOWER_TAB_LABEL, 147, 91, 49, 11);
        break;
    case 6:
        Image(SOLDIER_TAB_LABEL, 246, 91, 49, 11);
        break;
    case 7:
        Image(TO_DEFENCE_BUTTON, 99, 339, 68, 23);
        break;
    case 8:
        Image(TO_TAX_BUTTON, 99, 339, 68, 23);
        break;
    default:
        break;
    }
}

void DrawHud() {
    sSIEGE_HUD& hud = SiegeWindow::hud;
    const int half = ScreenHalf();
    LoadHudImages();
    // During the first ten seconds the banner slides in and then fades, one step per drawing, so
    // its speed follows the frame rate. From 0 its right edge goes 8, 20, 38, 65 and so on, while
    // the alpha rises by 20. Once the target is reached, the edge is held there and the alpha
    // falls by 5 down to 0. The target puts the 256-pixel picture in the middle of the screen.
    if (SiegeWindow::castle.elapsedSeconds < 10) {
        const int target = half + 128;
        if (hud.startX < target) {
            hud.startX = hud.startX + hud.startX / 2 + 8;
            hud.startAlpha = hud.startAlpha + 20 > 255 ? 255 : hud.startAlpha + 20;
        } else {
            hud.startX = target;
            hud.startAlpha = hud.startAlpha - 5 < 0 ? 0 : hud.startAlpha - 5;
        }
        if (StartImage >= 0)
            DrawIndexedImage(StartImage, hud.startX - 256, 100, 256, 64, static_cast<DWORD>(hud.startAlpha),
                             0);
    }
    char text[64];
    DrawFontImageText("RIRAR OZIDUV", half - 200, 5, GREEN, 1.0f);
    DrawFontImageText("Hit  Rate", half - 200, 30, YELLOW, 0.7f);
    DrawFontImageText("Con Rate", half - 200, 49, YELLOW, 0.7f);
    DrawFontImageText("PlayTime", half + 20, 7, BLUE, 0.8f);
    std::snprintf(text, sizeof text, "%d:%d:%d", hud.hours, hud.minutes, hud.seconds);
    DrawFontImageText(text, half + 115, 7, BLUE, 0.8f);
    DrawFontImageText("Battle Point", half - 360, 7, GREEN, 0.7f);
    std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(SiegeWindow::counters[1]));
    DrawFontImageText(text, half - 240, 7, 0xFFC80000, 0.7f);

    const int32_t own = OwnClan();
    for (const SiegeScoreRow& row : SiegeWindow::scores) {
        if (!row.active || row.clanCode != own) continue;
        // Mend: a score message without a total divided the hit rate by zero and stopped the
        // game; it gives no rate.
        if (hud.totalScore) {
            // Multiplied in 64 bits, so that a large score times 100 does not overflow. A score of
            // 30 out of 120 gives 25.
            const int hit = static_cast<int>(static_cast<int64_t>(row.score) * 100 / hud.totalScore);
            std::snprintf(text, sizeof text, "%d", hit);
            // A rate that differs from the last one drawn appears red and one pixel higher. As the
            // new value is stored right after, this lasts for a single drawing unless the rate
            // changes again.
            const bool same = hit == hud.lastHitRate;
            DrawFontImageText(text, half - 100, same ? 30 : 29, same ? YELLOW : RED, 0.8f);
            hud.lastHitRate = hit;
        }
        const int con = static_cast<int>(
            static_cast<int64_t>(static_cast<int16_t>(SiegeWindow::counters[0])) * 100 / row.score);
        std::snprintf(text, sizeof text, "%d", con);
        const bool same = con == hud.lastConRate;
        DrawFontImageText(text, half - 100, same ? 49 : 48, same ? YELLOW : RED, 0.8f);
        hud.lastConRate = con;
    }
    for (int r = 0; r < 5; ++r) {
        const SiegeScoreRow& row = SiegeWindow::scores[r];
        if (!row.active) continue;
        // DrawText writes the clan names at 32 + 17 * r, so the step of 17 has to stay the same in
        // both places.
        const int y = 30 + 17 * r;
        std::snprintf(text, sizeof text, "%d", row.score);
        DrawFontImageText(text, half + 120, y, row.clanCode == own ? YELLOW : 0xFFFF8000, 0.6f);
        // Mend: the mark cache releases a slot's picture when it reloads or gives the slot away,
        // and the row's copy was drawn after it was freed: it is drawn only while the cache still
        // holds it.
        if (row.markImage && GetClanSlotMark(row.markSlot) == row.markImage)
            DrawImageTexture(row.markImage, half + 20, y, 16, 16);
    }
    // The counts are added up and shown as a single row, one tower picture every 20 pixels: counts
    // of 2 and 1 give three pictures.
    int towers = 0;
    for (int16_t count : hud.towerCounts)
        towers += count;
    for (int i = 0; i < towers; ++i)
        Texture(Tower, half - 360 + 20 * i, 30, 16, 32);
}

void DrawMovieFrame() {
    const sSIEGE_MOVIE& movie = SiegeWindow::movie;
    LoadMovieImages();
    // Tiles are numbered from 1, the table from 0. A tile without a registered image is left out.
    auto tile = [](int n, int x, int y, int w, int h) {
        if (FrameTiles[n - 1] >= 0) DrawIndexedImage(FrameTiles[n - 1], x, y, w, h, 255, 0);
    };
    // Seven steps lay the top edge from 90 to 314 and the bottom edge in overlapping pieces. The
    // sides need only six, from 134 to 326, where the bottom begins. The corners come after the
    // loop because they cover the ends of the edges.
    for (int step = 0; step < 7; ++step) {
        const int o = 134 + 32 * step;
        tile(2, o - 44, 70, 32, 64);
        if (step < 6) {
            tile(4, 320, o, 32, 32);
            tile(8, 40, o, 32, 32);
        }
        tile(6, o - 76, 326, 64, 64);
    }
    tile(1, 40, 70, 64, 64);
    tile(3, 288, 70, 64, 64);
    tile(5, 288, 326, 64, 64);
    tile(7, 40, 326, 64, 64);
    tile(6, 314, 326, 18, 64);
    for (int k = 0; k < 3; ++k)
        Texture(IntervalButtons[k], 140 + 34 * k, 359, 32, 32);
    // Intervals of 0, 150 and 300 mark buttons 0, 1 and 2. The division rounds down, so 299 still
    // marks button 1, and from 450 on none is marked.
    const int chosen = movie.interval / 150;
    if (chosen >= 0 && chosen <= 2) Texture(IntervalChosen[chosen], 140 + 34 * chosen, 359, 32, 32);
    Texture(MovieBoxes[0], 120, 74, 149, 23);
    Texture(MovieBoxes[1], 64, 363, 68, 23);
    Texture(MovieBoxes[2], 270, 363, 48, 23);
    Texture(MovieLabels[2], 78, 368, 36, 12);
    Texture(MovieLabels[movie.movieHover == 4 ? 0 : 1], 278, 368, 32, 16);
}

void DrawTaxTexts() {
    sCASTLE_MENU& m = SiegeWindow::menu;
    // Each 22 pixels of the knob are one percent: 96 gives 0, 118 gives 1 and 184 gives 4. The
    // result is stored in the menu, so it follows the knob only while this page's texts are drawn.
    m.chosenTax = (m.knobX - 88) / 22;
    char text[128];
    std::snprintf(text, sizeof text, "Tỉ lệ thuế hiện tại là %d%s.", CastleTax::GetPercent(), "%");
    Text(Bold(), 97, 112, text, TAX_COLOUR);
    std::snprintf(text, sizeof text, "Tỉ lệ thuế đã thay đổi %d%s.", m.chosenTax, "%");
    Text(Bold(), 97, 182, text, TAX_COLOUR);
    char digits[32] = {};
    FormatNumberWithCommas(SiegeWindow::treasury.treasury, digits);
    std::snprintf(text, sizeof text, "%sGold.", digits);
    // Aligns to the right by counting 8 pixels for each character: "1,000Gold." has 10, so it
    // starts at 231. Counting bytes would shift any text with accented letters.
    Text(Bold(), 311 - 8 * Length(text), 260, text, TAX_COLOUR);
    Text(Normal(), 97, 244, "Tổng số thuế đã tích luỹ ", WHITE);
    Text(Normal(), 97, 310, "Bạn có muốn rút tiền thuế ra không?.", WHITE);
}

void DrawOptionTip(int h) {
    const sCASTLE_MENU& m = SiegeWindow::menu;
    // The first row of the table stands in when no skill has the option's code, so row is never
    // null below.
    const SkillDefinition* row = &SkillDefinitionTable[0];
    for (const SkillDefinition& d : SkillDefinitionTable)
        if (d.dwCode == CastleOptionBuffCodes[h - 4]) {
            row = &d;
            break;
        }
    Text(Bold(), NarrowX(Length(row->szName)), m.tooltipY + 20, row->szName, TIP_NAME);
    // The description in lines that each end after the first blank at or past the next multiple
    // of 18 characters.
    const char* d = row->szDescription;
    // The search for the end is held to the size of the field, so a description that fills it
    // without a closing zero is not read past its end.
    const int total = static_cast<int>(StrNLength(d, sizeof row->szDescription));
    int start = 0, chars = 0;
    for (int i = 0; i < 10 && start < total; ++i) {
        int end = total;
        for (int k = start; k < total; ++k) {
            const bool lead = (static_cast<unsigned char>(d[k]) & 0xC0) != 0x80;
            if (d[k] == ' ' && chars >= 18 * (i + 1)) {
                end = k + 1;
                ++chars;
                break;
            }
            chars += lead;
        }
        // One byte longer than the field and zeroed, so the copied piece ends in a zero even when
        // it is the whole description.
        char line[sizeof row->szDescription + 1] = {};
        std::memcpy(line, d + start, static_cast<size_t>(end - start));
        const int length = Length(line);
        Text(Normal(), m.tooltipX + (2 * m.tooltipCols - length) * 4 + (length / 4) * 5,
             m.tooltipY + 40 + 18 * i, line, TIP_TEXT);
        start = end;
    }
}

// Takes h from 1 to 3 and uses h - 1 in the tables, so the caller has to check the range. Title,
// two lines of description and the state line stand at 14, 38, 56 and 74 below the top of the box;
// soldiers add a line at 92.
void DrawKindTip(int h) {
    const sCASTLE_MENU& m = SiegeWindow::menu;
    const bool soldiers = m.soldierTab == 1;
    const TipTexts& tip = soldiers ? SoldierTips[h - 1] : TowerTips[h - 1];
    Text(Normal(), NarrowX(Length(tip.lines[0])), m.tooltipY + 14, tip.lines[0], TIP_TITLE);
    for (int i = 1; i <= 2; ++i)
        Text(Normal(), WideX(Length(tip.lines[i])), m.tooltipY + 20 + 18 * i, tip.lines[i], TIP_TEXT);
    char line[160];
    const int y3 = m.tooltipY + 74;
    if (soldiers) {
        const int count = CastleSettings.soldierCounts[h - 1];
        std::snprintf(line, sizeof line, tip.lines[3], count);
        Text(Normal(), WideX(Length(line)), y3, line, TIP_TEXT);
        // The price shows only while more soldiers can be had. At exactly the maximum the closing
        // line takes the colour of a finished item.
        if (count < CASTLE_SOLDIER_MAX) {
            PriceLine(line, sizeof line, "Giá của lính đánh thuê: ", SiegeWindow::SoldierPrice(h));
            Text(Normal(), WideX(Length(line)), m.tooltipY + 92, line, TIP_TEXT);
        } else {
            const char* done = "Thiết lập hoàn tất";
            Text(Normal(), WideX(Length(done)), m.tooltipY + 92, done,
                 count == CASTLE_SOLDIER_MAX ? TIP_DONE : TIP_TEXT);
        }
        return;
    }
    const sCASTLE_TOWER* tower = SelectedCastleTower();
    // No selected tower counts the same as a tower without an element: both lead to the price.
    const int kind = tower ? tower->kind : 0;
    if (!kind) {
        PriceLine(line, sizeof line, "Giá của Toà tháp: ", CASTLE_TOWER_PRICE);
        Text(Normal(), WideX(Length(line)), y3, line, TIP_TEXT);
    } else if (kind == h) {
        Text(Normal(), NarrowX(Length(tip.lines[3])), y3, tip.lines[3], TIP_DONE);
    } else {
        Text(Normal(), WideX(Length(tip.lines[3])), y3, tip.lines[3], TIP_TEXT);
    }
}

} // namespace

int SiegeWindow::Draw() {
    if (menu.menuOpen) {
        if (menu.menuPage == 1) DrawTaxPage();
        if (menu.menuPage == 2) {
            DrawDefencePage();
            if (menu.iconHover > 0) PlaceTooltip();
        }
        // Comes after the page, since the lit buttons cover the plain ones drawn with it.
        DrawHighlights();
    }
    if (hud.hudOn) DrawHud();
    if (movie.movieOpen) DrawMovieFrame();
    return 1;
}

int SiegeWindow::DrawText() {
    if (menu.menuOpen && menu.menuPage == 1) DrawTaxTexts();
    if (menu.menuOpen && menu.menuPage == 2) {
        const int h = menu.iconHover;
        // Both helpers index their tables by h, so the range checks here are what keeps those
        // reads inside. Hovers 4 to 6 show an option whichever tab is chosen.
        if (h >= 4 && h <= 6) DrawOptionTip(h);
        if (h >= 1 && h <= 3) DrawKindTip(h);
    }
    if (hud.hudOn) {
        const int half = ScreenHalf();
        const int32_t own = OwnClan();
        for (int r = 0; r < 5; ++r) {
            const SiegeScoreRow& row = scores[r];
            // Unlike the scores in DrawHud, which need only an active row, a name is also held
            // back while the row has no mark slot.
            if (!row.active || row.markSlot < 0) continue;
            Text(Bold(), half + 40, 32 + 17 * r, row.clanName, row.clanCode == own ? 0x00C8C8 : 0x0080C8);
        }
    }
    if (movie.movieOpen) Text(Bold(), 152, 80, movie.movieTitle, WHITE);
    return 1;
}

int SiegeWindow::DrawBattlePoint(int x, int y, int points) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", points);
    DrawFontImageText("B.P", x, y, GREEN, 0.7f);
    DrawFontImageText(text, x + 24, y, RED, 0.7f);
    return 1;
}
