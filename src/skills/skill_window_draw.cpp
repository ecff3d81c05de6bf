// The skill window's images and its passes: the panel with its icons, gauges, hover frame and key
// digits, the left and right skill's slots, the description box and text, and the buff bar with
// its timer pies.
#include "skills/skill_window.h"

#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/texture_list.h"
#include "interface/interface_fonts.h"
#include "interface/interface_services.h"
#include "interface/interface_states.h"
#include "skills/skill_info.h"
#include "skills/skill_services.h"
#include "skills/skill_tables.h"
#include "skills/timed_boosts.h"
#include "units/unit.h"
#include "base/shell_state.h"
#include "gamedata/unit_info.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Loads the skill window's textures and draws the window in separate passes. LoadImages fills the
// two texture tables through Load, and ReleaseImages empties them. Draw paints pictures, DrawText
// puts the text on them, and DrawBarButtons and DrawBuffBar are passes of their own. The passes
// decide nothing about input: they read SkillWindowState, PlayerSkillList and the SkillWindow
// members as they stand at that moment. Class pictures depend on dwSkillGroup and on the filled
// skill list, so both must be set before LoadImages runs.
IDirect3DTexture9* SkillWindowTextures[SKILL_TEX_COUNT] = {};
// Row 0 stays null here, because ButtonImage takes that row's pictures from SkillWindowTextures.
IDirect3DTexture9* SkillButtonTextures[PLAYER_SKILL_ROWS][2] = {};
int32_t BuffFrameImage = -1, BuffMonsterFrameImage = -1;

namespace {

// The panel's own pictures and the class folders are spelt apart, as the game's files name them.
constexpr const char* SKILL_FOLDER = "Image\\DovArada\\skill\\";
constexpr const char* CLASS_FOLDER_ROOT = "Image\\DovArada\\Skill\\";
constexpr int ICON_WIDTH = 49, ICON_HEIGHT = 46;
constexpr int GAUGE_WIDTH = 5, GAUGE_HEIGHT = 35, BAR_WIDTH = 2, CAP_HEIGHT = 3;
constexpr int KEY_SIZE = 16, ARROW_DRAW = 20, JOB_WIDTH = 100, JOB_HEIGHT = 20;
// PIE_CENTRE is the middle of the buff box: 10 + 32 / 2 = 26, both across and down. Change it
// together with BUFF_LEFT, BUFF_TOP and BUFF_SIZE.
constexpr int BUFF_SIZE = 32, BUFF_TOP = 10, BUFF_LEFT = 10, PIE_CENTRE = 26, PIE_RADIUS = 10;
// A full pie spans 72 * 56 = 4032 of 4096 angle units, about 354 degrees, so a thin gap remains
// before the top even at the end of the duration.
constexpr int PIE_SEGMENTS = 72, PIE_STEP = 56, ANGLE_TURN = 4096;
constexpr DWORD TITLE_COLOUR = static_cast<DWORD>(-6178);
constexpr DWORD WEAPON_COLOUR = 0x29C7A4, NEXT_LEVEL_COLOUR = 0x00DCFF, DESCRIPTION_COLOUR = 0xFFFFFF,
                VALUE_COLOUR = 0x6DBEEF, PRICE_COLOUR = 0xC1F3F7, BONUS_COLOUR = 0xFFAAAA,
                VERSUS_COLOUR = 0xFF78DC, POINTS_COLOUR = 0xFFFFFF;
constexpr int TEXT_LEFT = 12, TEXT_RIGHT = 130, TEXT_TOP = 8;

// Where each job title stands on its page (title 5 alone on page 2).
constexpr int JobTitlePlaces[5][2] = {{85, 434}, {280, 434}, {470, 429}, {675, 434}, {85, 434}};

// An entry that names no folder gets SKILL_FOLDER; the row 0 buttons override it.
struct NamedTexture {
    int index;
    const char* name;
    const char* folder = SKILL_FOLDER;
};
// The second page is absent because LoadSkillPage2 loads it on demand. Key digits, weapon icons
// and job titles have numbered file names and are loaded in loops.
constexpr NamedTexture CommonTextures[] = {
    {SKILL_TEX_PAGE1, "Skil24.bmp"},
    {SKILL_TEX_LEFT_ARROW, "LeftArrow.bmp"},
    {SKILL_TEX_RIGHT_ARROW, "RightArrow.bmp"},
    {SKILL_TEX_CHARGE, "Gage.bmp"},
    {SKILL_TEX_CHARGE_CAP, "Gage2.bmp"},
    {SKILL_TEX_MASTERY, "Gage-2.bmp"},
    {SKILL_TEX_MASTERY_CAP, "Gage-22.bmp"},
    {SKILL_TEX_GAUGE_FRAME, "Gage-3.bmp"},
    {SKILL_TEX_PASSIVE_FRAME, "Gage-4.bmp"},
    {SKILL_TEX_FULL_MASTERY, "Gage-5.bmp"},
    {SKILL_TEX_MASTERY_INFO, "MasteryInfo.bmp"},
    {SKILL_TEX_SELECT, "SelectSkill.bmp"},
    {SKILL_TEX_EMPTY_SLOT, "BOX4040.bmp"},
    {SKILL_TEX_LOWER, "skilldown.bmp"},
    {SKILL_TEX_NORMAL_LIT, "Skill_Normal.bmp", CLASS_FOLDER_ROOT},
    {SKILL_TEX_NORMAL_DARK, "Skill_Normal.bmp", CLASS_FOLDER_ROOT},
};

// Takes the pointer by reference so the table entry itself becomes null; a second call on it then
// does nothing.
void Release(IDirect3DTexture9*& texture) {
    if (texture) texture->Release();
    texture = nullptr;
}

// Lets go of the old texture first, so LoadImages can run again over a filled table without
// leaking references.
void Load(IDirect3DTexture9*& texture, const char* path) {
    Release(texture);
    texture = LoadImageTexture(path);
}

// Null when no group matches; LoadClassImages then leaves the class pictures empty.
const char* ClassFolder() {
    for (const SkillClassGroup& g : SkillClassGroups)
        if (g.group == SkillWindow::dwSkillGroup) return g.imageFolder;
    return nullptr;
}

// Old titles and buttons are released before the folder is tested, so a class without a folder
// does not keep the previous class's pictures. The folder name is joined directly to "JobTitle"
// and "Button", so it has to bring its own trailing backslash.
void LoadClassImages() {
    const char* folder = ClassFolder();
    char path[160];
    for (int n = 1; n <= 5; ++n) {
        IDirect3DTexture9*& title = SkillWindowTextures[SKILL_TEX_JOB_FIRST + n - 1];
        Release(title);
        if (!folder) continue;
        std::snprintf(path, sizeof path, "%s%sJobTitle\\%d.bmp", CLASS_FOLDER_ROOT, folder, n);
        title = LoadImageTexture(path);
    }
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        Release(SkillButtonTextures[row][0]);
        Release(SkillButtonTextures[row][1]);
        const SkillRecord& r = PlayerSkillList[row];
        // Skipped rows keep the null pointers set just above.
        if (!folder || !r.nInUse || !r.szButtonImage[0]) continue;
        std::snprintf(path, sizeof path, "%s%sButton\\%.31s.bmp", CLASS_FOLDER_ROOT, folder, r.szButtonImage);
        SkillButtonTextures[row][0] = LoadImageTexture(path);
        // The dark picture has the lit one's name plus an underscore. "%.31s" stops after 31
        // characters, even if the name field has no terminator within them.
        std::snprintf(path, sizeof path, "%s%sButton\\%.31s_.bmp", CLASS_FOLDER_ROOT, folder,
                      r.szButtonImage);
        SkillButtonTextures[row][1] = LoadImageTexture(path);
    }
}

// Any row outside the list gives null. DrawSlot relies on this when a record's nShownSlot is 0 and
// the row comes out as -1.
IDirect3DTexture9* ButtonImage(int row, bool lit) {
    if (row == 0) return SkillWindowTextures[lit ? SKILL_TEX_NORMAL_LIT : SKILL_TEX_NORMAL_DARK];
    if (row < 0 || row >= PLAYER_SKILL_ROWS) return nullptr;
    return SkillButtonTextures[row][lit ? 0 : 1];
}

// DrawClippedImage takes the edges of a source rectangle, as Bar shows; starting at 0, 0 makes w
// and h both its far edges and its size.
void Picture(int index, int x, int y, int w, int h) {
    DrawClippedImage(x, y, SkillWindowTextures[index], 0, 0, w, h, 1);
}

// The lowest `fill` rows of a bar in the gauge box, with its cap above once it shows more than 2.
void Bar(int image, int cap, int x, int bottom, int fill) {
    if (fill <= 0) return;
    // Without this limit the source's top edge, GAUGE_HEIGHT - fill, would go negative.
    if (fill > GAUGE_HEIGHT) fill = GAUGE_HEIGHT;
    // Source and target move together, so the bar grows upwards from a fixed bottom. A fill of 10
    // takes source rows 25 to 35 and draws them from bottom - 10, with the cap starting at bottom
    // - 13.
    DrawClippedImage(x, bottom - fill, SkillWindowTextures[image], 0, GAUGE_HEIGHT - fill, BAR_WIDTH,
                     GAUGE_HEIGHT, 1);
    if (fill > 2) Picture(cap, x, bottom - fill - CAP_HEIGHT, BAR_WIDTH, CAP_HEIGHT);
}

// Paints from back to front: button, gauge, hover frame, key digit. The row must be a valid index,
// as it is used on both tables unchecked.
void DrawRow(int row) {
    const SkillRecord& r = PlayerSkillList[row];
    const sSKILL_WINDOW_STATE& s = SkillWindowState;
    const int shift = 256 - SkillPanelSlide();
    int32_t icon[4];
    SkillRowScreenBox(row, icon);
    // In raise mode a lit button means the row's flag and level allow a raise, without looking at
    // the points left in its pool. Otherwise it means the skill is learned.
    const bool lit = bSkillTrainMode == 1 ? r.bCanRaise && r.nLevel < SKILL_LEVEL_MAX : r.nLevel > 0;
    DrawClippedImage(icon[0], icon[1], ButtonImage(row, lit), 0, 0, ICON_WIDTH, ICON_HEIGHT, 1);

    const int32_t* gauge = SkillRowBoxes[row].gauge;
    // A row without a gauge has an all-zero box, whose right edge is not beyond its left.
    if (gauge[2] > gauge[0]) {
        const int x = gauge[0], top = gauge[1] + shift, bottom = gauge[3] + shift;
        if (r.Def.dwFlags & SKILL_FLAG_PASSIVE) {
            Picture(SKILL_TEX_PASSIVE_FRAME, x, top, GAUGE_WIDTH, GAUGE_HEIGHT);
        } else {
            Picture(SKILL_TEX_GAUGE_FRAME, x, top, GAUGE_WIDTH, GAUGE_HEIGHT);
            Bar(SKILL_TEX_MASTERY, SKILL_TEX_MASTERY_CAP, x, bottom, r.nMasteryBar);
            // Mastery fills the two left columns and charge the two right ones: x + 5 - 2 = x + 3,
            // which leaves one column of the frame between them.
            Bar(SKILL_TEX_CHARGE, SKILL_TEX_CHARGE_CAP, x + GAUGE_WIDTH - BAR_WIDTH, bottom, r.nChargeGauge);
            if (r.Def.nMasteryKind) Picture(SKILL_TEX_FULL_MASTERY, x, top, GAUGE_WIDTH, GAUGE_HEIGHT);
        }
    }
    if (s.hoverRow == row + 1) {
        // While the row is held for raising, the frame moves one pixel right and down to look
        // pressed.
        const int press = s.pressedRaise == row + 1 ? 1 : 0;
        Picture(SKILL_TEX_SELECT, icon[0] + press, icon[1] + press, ICON_WIDTH, ICON_HEIGHT);
    }
    // The range test keeps the index within the eight digit textures; an unbound row has 0 and
    // shows none.
    if (r.nHotKey >= 1 && r.nHotKey <= 8)
        Picture(SKILL_TEX_KEY_FIRST + r.nHotKey - 1, icon[0] + 9, icon[1] - 6, KEY_SIZE, KEY_SIZE);
}

// Unlike a list row, a slot is lit by bUsable and not by level. nShownSlot counts from 1, hence
// the subtraction.
void DrawSlot(const SkillRecord* skill, const int32_t box[4]) {
    if (!skill) {
        Picture(SKILL_TEX_EMPTY_SLOT, box[0], box[1], ICON_WIDTH, ICON_HEIGHT);
        return;
    }
    DrawClippedImage(box[0], box[1], ButtonImage(skill->nShownSlot - 1, skill->bUsable != 0), 0, 0,
                     ICON_WIDTH, ICON_HEIGHT, 1);
}

void DrawPanel() {
    const sSKILL_WINDOW_STATE& s = SkillWindowState;
    const int slide = SkillPanelSlide();
    // Fixed coordinates describe the fully open panel. At slide 256 the shift is 0 and the page
    // starts at y 400; at slide 0 everything lies 256 lower.
    const int shift = 256 - slide;
    const bool page2 = s.page == SKILL_PAGE_TIER_5;
    Picture(page2 ? SKILL_TEX_PAGE2 : SKILL_TEX_PAGE1, 0, 656 - slide, 800, 200);
    const int tier = PlayerInfo ? PlayerInfo->classTier : 0;
    for (int n = 1; n <= 5; ++n) {
        // Title n needs tier n - 1 or higher: tier 2 shows titles 1 to 3 on the first page. With
        // no PlayerInfo the tier counts as 0 and title 1 still appears.
        if ((n == 5) != page2 || tier < n - 1) continue;
        Picture(SKILL_TEX_JOB_FIRST + n - 1, JobTitlePlaces[n - 1][0], JobTitlePlaces[n - 1][1] + shift,
                JOB_WIDTH, JOB_HEIGHT);
    }
    // Row 0 belongs to both pages, so it is drawn outside the page's row range.
    DrawRow(0);
    const int first = page2 ? 17 : 1, last = page2 ? 20 : 16;
    for (int row = first; row <= last; ++row)
        if (row < SkillWindow::nShownRows && PlayerSkillList[row].nInUse) DrawRow(row);
    if (s.arrowHover[0]) Picture(SKILL_TEX_LEFT_ARROW, 13, 739 - slide, ARROW_DRAW, ARROW_DRAW);
    if (s.arrowHover[1]) Picture(SKILL_TEX_RIGHT_ARROW, 766, 739 - slide, ARROW_DRAW, ARROW_DRAW);
    // The mastery label's position is used without the slide, as DrawText also does, so picture
    // and text stay together.
    if (s.masteryShown) Picture(SKILL_TEX_MASTERY_INFO, s.masteryX - 4, s.masteryY - 2, 24, 16);
}

void DrawWeaponIcons() {
    for (int i = 0; i < nWeaponIconCount && i < WEAPON_ICON_SLOTS; ++i) {
        const int icon = nWeaponIconKind[i];
        // An unknown kind is left out but keeps its place, since x follows i. Icons are 16 wide at
        // a step of 18, giving a gap of 2.
        if (icon < 1 || icon > 13) continue;
        Picture(SKILL_TEX_WEAPON_FIRST + icon - 1, nInfoBoxX + nWeaponIconX + 18 * i,
                nInfoBoxY + nWeaponIconY, 16, 16);
    }
}

void DrawDescriptionBox() {
    const sSKILL_PANEL& p = SkillWindow::tooltipPanel;
    // The box size is passed in units of text lines; integer division drops any partial line.
    DrawTooltipBox(p.x, p.y, p.width / SKILL_INFO_LINE_HEIGHT, p.height / SKILL_INFO_LINE_HEIGHT, 255);
    DrawWeaponIcons();
}

bool IsDescriptionLine(int line) {
    for (int32_t n : nInfoDescLine)
        if (n == line) return true;
    return false;
}

// Later tests win. The weapon, next-level and description colours exclude one another in that
// order, the price colour replaces them on the last line in raise mode, and the bonus and versus
// colours replace even that.
DWORD LineColour(int line, int lines) {
    DWORD colour = VALUE_COLOUR;
    if (nWeaponLine == line)
        colour = WEAPON_COLOUR;
    else if (nNextLevelLine == line)
        colour = NEXT_LEVEL_COLOUR;
    else if (IsDescriptionLine(line))
        colour = DESCRIPTION_COLOUR;
    if (bSkillTrainMode == 1 && line == lines) colour = PRICE_COLOUR;
    if (nBonusLine && nBonusLine == line) colour = BONUS_COLOUR;
    if (nVersusLine && nVersusLine == line) colour = VERSUS_COLOUR;
    return colour;
}

// Counts terminators, not pieces of text: "A\rB\r" gives 2, while "A\rB" gives 1. The price colour
// therefore reaches the final line if that line also ends in '\r'.
int CountLines(const char* column) {
    int n = 0;
    for (const char* p = column; *p; ++p)
        n += *p == '\r';
    return n;
}

// Walks both columns in step, one '\r' at a time, with line numbers starting at 1 to match the
// line markers LineColour compares. The left column decides when to stop, so it needs an empty
// line wherever the right one alone has text.
void DrawDescriptionText() {
    // Once LButtonUp sets bInfoFrozen for a raise confirmation, the saved copies are shown in
    // place of the live text.
    const char* left = bInfoFrozen ? szInfoLeftSaved : szInfoLeft;
    const char* right = bInfoFrozen ? szInfoRightSaved : szInfoRight;
    ID3DXFont* normal = InterfaceFonts[INTERFACE_FONT_NORMAL];
    ID3DXFont* bold = InterfaceFonts[INTERFACE_FONT_BOLD];
    const int lines = CountLines(left);
    const int x = nInfoBoxX, y = nInfoBoxY + TEXT_TOP;
    for (int line = 1; *left; ++line) {
        const char* leftEnd = std::strchr(left, '\r');
        const char* rightEnd = std::strchr(right, '\r');
        const int leftLength =
            leftEnd ? static_cast<int>(leftEnd - left) : static_cast<int>(std::strlen(left));
        const int rightLength =
            rightEnd ? static_cast<int>(rightEnd - right) : static_cast<int>(std::strlen(right));
        const int ly = y + SKILL_INFO_LINE_HEIGHT * (line - 1);
        // The title is bold, has its own colour and ignores the right column.
        if (line == 1) {
            DrawFontText(bold, x + TEXT_LEFT, ly, left, leftLength, TITLE_COLOUR);
        } else {
            const DWORD colour = LineColour(line, lines);
            if (leftLength) DrawFontText(normal, x + TEXT_LEFT, ly, left, leftLength, colour);
            if (rightLength) DrawFontText(normal, x + TEXT_RIGHT, ly, right, rightLength, colour);
        }
        // Steps past the '\r', or onto the terminator if there is none. A right column that ends
        // early stays there and yields length 0 for the remaining lines.
        left = leftEnd ? leftEnd + 1 : left + leftLength;
        right = rightEnd ? rightEnd + 1 : right + rightLength;
    }
}

} // namespace

int SkillWindow::LoadImages() {
    // Without a device nothing is loaded, yet the result is still 1.
    if (!lpD3DDevice) return 1;
    char path[160];
    for (const NamedTexture& t : CommonTextures) {
        std::snprintf(path, sizeof path, "%s%s", t.folder, t.name);
        Load(SkillWindowTextures[t.index], path);
    }
    for (int k = 1; k <= 8; ++k) {
        std::snprintf(path, sizeof path, "%sShortKey\\f%d.bmp", SKILL_FOLDER, k);
        Load(SkillWindowTextures[SKILL_TEX_KEY_FIRST + k - 1], path);
    }
    for (int n = 1; n <= 13; ++n) {
        std::snprintf(path, sizeof path, "%sWeaponIcon\\%d.bmp", SKILL_FOLDER, n);
        Load(SkillWindowTextures[SKILL_TEX_WEAPON_FIRST + n - 1], path);
    }
    if (SkillWindowState.page2Loaded) {
        // LoadSkillPage2 returns at once while this flag is set, so it must be cleared to make the
        // background load again.
        SkillWindowState.page2Loaded = 0;
        LoadSkillPage2();
    }
    LoadClassImages();
    return 1;
}

void LoadSkillPage2() {
    // With no device the flag stays clear, and a later call can still load the page.
    if (SkillWindowState.page2Loaded || !lpD3DDevice) return;
    char path[160];
    std::snprintf(path, sizeof path, "%sSkil25.bmp", SKILL_FOLDER);
    Load(SkillWindowTextures[SKILL_TEX_PAGE2], path);
    SkillWindowState.page2Loaded = 1;
}

int SkillWindow::ReleaseImages() {
    for (IDirect3DTexture9*& t : SkillWindowTextures)
        Release(t);
    for (auto& pair : SkillButtonTextures) {
        Release(pair[0]);
        Release(pair[1]);
    }
    // The page's texture went with the others, so the flag must follow or LoadSkillPage2 would
    // never bring it back.
    SkillWindowState.page2Loaded = 0;
    return 1;
}

int SkillWindow::Draw() {
    if (bOpen) DrawPanel();
    // The slots belong to the main bar, so they are drawn whether or not the panel is open.
    DrawSlot(SelectedLeftSkill, SkillLeftSlotBox);
    DrawSlot(SelectedRightSkill, SkillRightSlotBox);
    // In raise mode the main bar draws the box behind its learning panel.
    if (tooltipPanel.shown && SkillWindowState.tooltipKind == SKILL_TOOLTIP_SKILL && bSkillTrainMode != 1)
        DrawDescriptionBox();
    else if (tooltipPanel.shown && bSkillTrainMode == 1)
        DrawWeaponIcons();
    return 1;
}

int SkillWindow::DrawText() {
    const sSKILL_WINDOW_STATE& s = SkillWindowState;
    if (bOpen) {
        // Follows the same slide as the panel: y is 578 when fully open and 834 when closed.
        const int y = 834 - SkillPanelSlide();
        char text[16];
        std::snprintf(text, sizeof text, "%d", freePoints[0]);
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], CenterTextX(165, 253, text), y, text, -1,
                     POINTS_COLOUR);
        std::snprintf(text, sizeof text, "%d", freePoints[1]);
        DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], CenterTextX(250, 253, text), y, text, -1,
                     POINTS_COLOUR);
        if (s.masteryShown)
            DrawFontText(InterfaceFonts[INTERFACE_FONT_NORMAL], s.masteryX, s.masteryY, s.masteryLabel, -1,
                         POINTS_COLOUR);
    }
    if (tooltipPanel.shown) DrawDescriptionText();
    return 1;
}

int SkillWindow::DrawBarButtons() {
    const int row = SkillWindowState.hoverRow - 1;
    if (row < 0) return 1;
    int32_t icon[4];
    SkillRowScreenBox(row, icon);
    // The offsets 57 and 51 and the size 50 x 44 must equal the LOWER_ constants of the input
    // code, or the clickable area leaves the picture.
    Picture(SKILL_TEX_LOWER, icon[0] - 57, icon[1] - 51, 50, 44);
    return 1;
}

int BuffTimerSegments(const SkillRecord& record) {
    const int total = record.nDurationSec * LOGIC_STEPS_PER_SECOND;
    if (total <= 0 || record.nElapsedSteps <= 0) return 0;
    // The product is formed in 64 bits because elapsed steps times 72 could exceed an int.
    // Division rounds down: 10 of 720 steps gives 1 segment, 9 give 0, and time beyond the end is
    // held at 72.
    const int64_t segments = static_cast<int64_t>(record.nElapsedSteps) * PIE_SEGMENTS / total;
    return segments > PIE_SEGMENTS ? PIE_SEGMENTS : static_cast<int>(segments);
}

int DrawBuffTimer(const SkillRecord& record, int x, int y) {
    const int segments = BuffTimerSegments(record);
    if (!lpD3DDevice || segments <= 0) return 0;
    struct PieVertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const DWORD rgb = record.dwCode == 0x09010001 ? 0xffbe1e : 0x00ffc8;
    const D3DCOLOR colour = static_cast<D3DCOLOR>((record.nBuffAlpha & 0xff) << 24) | rgb;
    // These vertices bypass the image helpers, so the drawing offset has to be applied here.
    ApplyDrawOffset(&x, &y);
    // One centre plus 73 rim points at most: n segments of a fan need n + 2 vertices.
    PieVertex v[PIE_SEGMENTS + 2];
    v[0] = {static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f, colour};
    for (int i = 0; i <= segments; ++i) {
        // Angle 0 points straight up. With sine for x and minus cosine for y, and y growing
        // downwards, the pie fills clockwise; segment 18 ends at about 88.6 degrees.
        const double angle = 2.0 * M_PI * (i * PIE_STEP) / ANGLE_TURN;
        v[i + 1] = {static_cast<float>(x + PIE_RADIUS * std::sin(angle)),
                    static_cast<float>(y - PIE_RADIUS * std::cos(angle)), 0.0f, 1.0f, colour};
    }
    lpD3DDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    lpD3DDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    lpD3DDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // With no texture bound, the vertex colour and its alpha alone make the picture.
    lpD3DDevice->SetTexture(0, nullptr);
    // Position with rhw, then diffuse colour: PieVertex must keep this field order. Such vertices
    // are already in screen coordinates and skip the transforms.
    lpD3DDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    lpD3DDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(segments), v, sizeof(PieVertex));
    return 1;
}

int SkillWindow::DrawBuffBar() {
    for (int k = 0; k < BuffBarCount && k < RUNNING_SKILL_SLOTS; ++k) {
        const SkillRecord& r = BuffBar[k];
        // The blink flag hides frame, pie and icon together.
        if (r.bBuffBlink) continue;
        const DWORD alpha = static_cast<DWORD>(r.nBuffAlpha & 0xff);
        DrawIndexedImage(BuffFrameImage, r.nBuffX + BUFF_LEFT, BUFF_TOP, BUFF_SIZE, BUFF_SIZE, alpha, 0);
        // Drawn between frame and icon, so the icon lies over the pie.
        DrawBuffTimer(r, r.nBuffX + PIE_CENTRE, PIE_CENTRE);
        DrawIndexedImage(r.hBuffIcon, r.nBuffX + BUFF_LEFT, BUFF_TOP, BUFF_SIZE, BUFF_SIZE, alpha, 0);
    }
    if (tooltipPanel.shown && SkillWindowState.tooltipKind == SKILL_TOOLTIP_BUFF) DrawDescriptionBox();
    return 1;
}
