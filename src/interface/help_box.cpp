// The help boxes: framed text boxes read from small text files, with their openers, per-step
// update, keys and buttons. Their drawing is in help_box_draw.cpp.
#include "interface/help_box.h"

#include "base/input_state.h"
#include "base/shell_state.h"

#include "clan/clan_module.h"
#include "interface/interface_states.h"
#include "interface/message_box.h"
#include "interface/premium_state.h"
#include "interface/quest_box_links.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "gamedata/unit_info.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

// Loads a small text file or a ranking message into shared state, lays a frame around it in a free
// slot, and turns the mouse and keys into scrolling, travel, survey and quest actions. Openers
// that need a fee or ranking rows put them into HelpBoxState first and then call OpenBox, which
// fills the slot. Main refreshes the hover fields there, and LButtonDown acts on them instead of
// testing the rows again, so Main has to run before a click is handled. A slot is in use while its
// type is not 0, and ClearHelpSlot frees it.
sHELP_BOX_SLOT HelpBoxWindow::slots[HELP_BOX_SLOTS] = {};
// The slots' line pointers lead into this one object's line buffer, so all slots share a single
// text: OpenBox wipes it before it splits the next file.
sHELP_BOX_STATE HelpBoxState;

namespace {

// Every slot's tile records live here: a slot points into its own grid while it is open.
sHELP_BOX_TILE TileStore[HELP_BOX_SLOTS][HELP_BOX_CELLS][HELP_BOX_CELLS];

// Frame pieces as HelpBoxImages index them.
enum { IMG_THUMB, IMG_BAR, IMG_CORNER, IMG_LINE, IMG_BOX3 };

// Without player data the level reads as 0, which gives three travel destinations and a castle fee
// of 0.
int PlayerLevel() {
    return PlayerInfo ? PlayerInfo->level : 0;
}

int PlayerGold() {
    return PlayerInfo ? PlayerInfo->money : 0;
}

// Gives the lowest slot in use. Callers have to test for -1 before they index slots with the
// result.
int FirstOpenSlot() {
    for (int i = 0; i < HELP_BOX_SLOTS; ++i)
        if (HelpBoxWindow::slots[i].type) return i;
    return -1;
}

// The file's bytes, at most HELP_FILE_SIZE; 0 when it does not open.
int ReadHelpFile(const char* file, char* buffer) {
    // A null or empty name counts as a box without text. The ranking board opens this way, since
    // OpenRankingBoard passes nullptr for the file.
    if (!file || !file[0]) return 0;
    FILE* f = win_fopen(file, "rb");
    if (!f) return 0;
    // The bytes get no terminating zero, so SplitHelpLines has to be given the returned length.
    // Whatever lies past HELP_FILE_SIZE is left unread.
    const size_t n = std::fread(buffer, 1, HELP_FILE_SIZE, f);
    std::fclose(f);
    return static_cast<int>(n);
}

void SetTile(sHELP_BOX_SLOT& slot, int slotIndex, int c, int r, int image, int x, int y, int w, int h) {
    if (c < 0 || r < 0 || c >= HELP_BOX_CELLS || r >= HELP_BOX_CELLS) return;
    sHELP_BOX_TILE& t = TileStore[slotIndex][c][r];
    // Records are reused from box to box. Zeroing first leaves both insets at 0, which
    // DrawTextureBox draws as an upright rectangle.
    t = {};
    t.image = image;
    t.x = static_cast<float>(x);
    t.y = static_cast<float>(y);
    t.width = static_cast<float>(w);
    t.height = static_cast<float>(h);
    t.alpha = 255;
    // Draw wants both the pointer and the flag. ClearHelpSlot zeroes both, so a closed box leaves
    // nothing to draw although the record stays in TileStore.
    slot.tiles[c][r] = &t;
    slot.drawFlags[c][r] = 1;
}

// The frame of corners and edges around a box of columns x rows tiles.
void BuildFrame(sHELP_BOX_SLOT& s, int index) {
    // A box of 9 columns and 10 rows at (50, 45) gets bottom = 45 + 320 - 32 = 333 and right = 50
    // + 288 = 338. The right edge goes into grid column s.columns, so a row of the frame takes
    // columns + 1 cells.
    const int last = s.rows - 1, bottom = s.y + 32 * s.rows - 32, right = s.x + 32 * s.columns;
    SetTile(s, index, 0, 0, HelpBoxImages[IMG_CORNER], s.x, s.y, 32, 32);
    for (int i = 0; i + 1 < s.columns; ++i) {
        SetTile(s, index, i + 1, 0, HelpBoxImages[IMG_LINE], s.x + 32 + 32 * i, s.y, 32, 32);
        // Pieces are picked by their offset from IMG_BOX3, in the order in which Init registers
        // them. Offset 2 is not part of the frame: Draw fills the inside of the box with it.
        SetTile(s, index, i + 1, last, HelpBoxImages[IMG_BOX3 + 5], s.x + 32 + 32 * i, bottom, 32, 64);
    }
    SetTile(s, index, s.columns, 0, HelpBoxImages[IMG_BOX3], right, s.y, 32, 32);
    for (int j = 1; j < last; ++j) {
        SetTile(s, index, 0, j, HelpBoxImages[IMG_BOX3 + 1], s.x, s.y + 32 * j, 32, 32);
        SetTile(s, index, s.columns, j, HelpBoxImages[IMG_BOX3 + 3], right, s.y + 32 * j, 32, 32);
    }
    SetTile(s, index, 0, last, HelpBoxImages[IMG_BOX3 + 4], s.x, bottom, 32, 32);
    SetTile(s, index, s.columns, last, HelpBoxImages[IMG_BOX3 + 6], right, bottom, 32, 32);
}

void ClampThumb(sHELP_BOX_SLOT& s) {
    if (s.thumbY < s.thumbMin) s.thumbY = s.thumbMin;
    if (s.thumbY > s.thumbMax) s.thumbY = s.thumbMax;
}

int DestinationFee(int destination) {
    // These base prices are repeated in FillHelpFees, which writes them into the text. Change both
    // tables together, or the box will show one price and the gold check use another.
    static const int FEES[4] = {100, 100, 500, 1000};
    return destination >= 1 && destination <= 4 ? FEES[destination - 1] : 0;
}

// The travel master's destinations: three below level 55, four from it.
int TravelDestinations() {
    // The limit of 55 is also in LineColour, which greys the fourth destination's line below that
    // level.
    return PlayerLevel() < 55 ? 3 : 4;
}

void UpdateHoverRows(const sHELP_BOX_SLOT& s, int mx, int my) {
    sHELP_BOX_STATE& h = HelpBoxState;
    switch (s.type) {
    case HELP_BOX_TRAVEL:
        // Zeroed on every update, so a pointer that has left the rows leaves no old choice behind
        // for the next click.
        h.travelSelection = 0;
        for (int j = 1; j <= TravelDestinations(); ++j)
            if (InsideStrict(mx, my, s.x + 20, s.y + 230 + 13 * (j - 1), s.x + 32 * s.columns,
                             s.y + 243 + 13 * (j - 1)))
                h.travelSelection = j;
        break;
    case HELP_BOX_TOWER:
        h.travelSelection =
            InsideStrict(mx, my, s.x + 20, s.y + 270, s.x + 32 * s.columns, s.y + 283) ? 1 : 0;
        break;
    case HELP_BOX_CASTLE:
        // Mend: the siege's result opens a box of the castle teleport's type with no fee set, so a
        // click on its thirteenth line warped the player to the castle field for nothing. Only the
        // castle teleport's own box offers the travel.
        h.castleHover =
            h.castleTravel && InsideStrict(mx, my, s.x + 20, s.y + 269, s.x + 32 * s.columns, s.y + 282) ? 1
                                                                                                         : 0;
        break;
    case HELP_BOX_SURVEY:
        h.surveyHover = 0;
        // The rows tested are 13 pixels high while the text is drawn 15 pixels apart, so every
        // eighth row is folded into the one before it: 8 * 13 = 104 is about 7 * 15 = 105. Row 7
        // gives 7 - 0 = 7, row 8 gives 8 - 1 = 7 and row 9 gives 8.
        for (int j = 1; j < HELP_BOX_LINES; ++j)
            if (InsideStrict(mx, my, s.x + 20, s.y + 70 + 13 * j, s.x + 32 * s.columns, s.y + 83 + 13 * j))
                h.surveyHover = j - j / 8;
        break;
    case HELP_BOX_PREMIUM: {
        h.rowHover = 0;
        // The list of the fifth premium kind has three rows; every other has ten.
        const int rowsShown = InventoryWindow::premiumKind == 5 ? 3 : 10;
        for (int j = 0; j < rowsShown; ++j)
            if (InsideStrict(mx, my, s.x + 20, s.y + 106 + 14 * j, s.x + 32 * s.columns, s.y + 120 + 14 * j))
                h.rowHover = j + 1;
        break;
    }
    case HELP_BOX_REPEAT:
        h.rowHover = 0;
        if (my < 340)
            for (int j = 1; j <= 10; ++j) {
                // The rows move up with the scrolled text. firstLine is the value DrawText stored
                // at the last draw: at 2 the first row starts at y + 236 - 28 = y + 208.
                const int top = s.y + 236 - 14 * h.firstLine + 14 * (j - 1);
                if (InsideStrict(mx, my, s.x + 20, top, s.x + 32 * s.columns, top + 14)) h.rowHover = j;
            }
        break;
    default:
        break;
    }
}

// The survey choice under the mouse: its line's answer recorded for its question.
void RecordSurveyAnswer(const sHELP_BOX_SLOT& s) {
    sHELP_BOX_STATE& h = HelpBoxState;
    int question = -1;
    int seen = 0;
    for (int i = 0; i < HELP_BOX_LINES && s.lines[i]; ++i) {
        const char* line = s.lines[i];
        if (!std::strchr(line, '>')) {
            // A question is a text line directly followed by a line with '>', so headings and
            // other plain lines do not advance the count.
            if (line[0] && i + 1 < HELP_BOX_LINES && s.lines[i + 1] && std::strchr(s.lines[i + 1], '>'))
                ++question;
            continue;
        }
        // With the lines "Q1", "> 1) a", "> 2) b", "Q2", "> 3) c" and a surveyHover of 3, the
        // third '>' line is reached while question is 1, so surveyAnswers[1] becomes 3.
        if (++seen == h.surveyHover) {
            if (question >= 0 && question < SURVEY_QUESTIONS)
                h.surveyAnswers[question] = SurveyChoiceNumber(line);
            return;
        }
    }
}

// A click on the hovered destination, tower or castle line of a travel box: the confirm box of
// the travel when it can be paid (the box gives way to it), else the shortage message with the box
// kept. 0 when no line of the box was hovered.
int ChooseTravelLine(int index) {
    sHELP_BOX_SLOT& s = HelpBoxWindow::slots[index];
    sHELP_BOX_STATE& h = HelpBoxState;
    switch (s.type) {
    case HELP_BOX_TRAVEL: {
        const int choice = h.travelSelection;
        if (!choice) return 0;
        // The gold is compared with the taxed price, computed as FillHelpFees computed it for the
        // text.
        const int fee = ShopWindow::PriceWithTax(DestinationFee(choice));
        if (PlayerGold() < fee) {
            MessageBoxWindow::ShowMessage(3);
            return 1;
        }
        h.travelChoice = choice;
        char place[HELP_LINE_SIZE] = "";
        // The name is copied out before the slot is cleared, because clearing zeroes the line
        // pointers it is read through.
        if (s.lines[choice + 9]) std::snprintf(place, sizeof place, "%s", s.lines[choice + 9]);
        ClearHelpSlot(index);
        h.dialogId = 0;
        MessageBoxWindow::OpenConfirmBox(29, place);
        return 1;
    }
    case HELP_BOX_TOWER:
        if (!h.travelSelection) return 0;
        ClearHelpSlot(index);
        h.dialogId = 0;
        MessageBoxWindow::OpenConfirmBox(52, "Endless Tower");
        return 1;
    case HELP_BOX_CASTLE:
        if (!h.castleHover) return 0;
        // The castle fee is used as it stands, without PriceWithTax, and so is the figure
        // FillHelpFees writes into the castle text.
        if (PlayerGold() < h.travelFee) {
            MessageBoxWindow::ShowMessage(3);
            return 1;
        }
        ClearHelpSlot(index);
        h.dialogId = 0;
        MessageBoxWindow::OpenConfirmBox(35, "Rirar Oziduv");
        return 1;
    default:
        return 0;
    }
}

// The button of a box: what its dialog does; 0 when the box stays open.
int RunButton(int index) {
    sHELP_BOX_SLOT& s = HelpBoxWindow::slots[index];
    sHELP_BOX_STATE& h = HelpBoxState;
    switch (s.type) {
    case HELP_BOX_TRAVEL:
    case HELP_BOX_TOWER:
        // The button leaves the travel: only a click on a line travels.
        h.travelSelection = 0;
        break;
    case HELP_BOX_CASTLE:
        break;
    case HELP_BOX_SURVEY:
        std::memset(h.surveyAnswers, 0, sizeof h.surveyAnswers);
        break;
    case HELP_BOX_PREMIUM:
        h.premiumChoice = 0;
        break;
    case HELP_BOX_HELP:
    case HELP_BOX_RANKING:
    case HELP_BOX_WARP_GATE:
    case HELP_BOX_NOTICE:
    case HELP_BOX_TEXT:
    case HELP_BOX_FEE_TEXT:
        break;
    default:
        // This dialog asks through a confirm box instead of running the quest step. The slot is
        // freed first, so the two are not on screen together.
        if (h.dialogId == 101 && s.type == 3) {
            ClearHelpSlot(index);
            h.dialogId = 0;
            MessageBoxWindow::OpenConfirmBox(4, "");
            return 0;
        }
        // The step needs the type, so it runs while the slot is still filled. dialogId is zeroed
        // after it, and a value the step stored there does not survive.
        RunQuestDialogStep(s.type);
        break;
    }
    ClearHelpSlot(index);
    h.dialogId = 0;
    return 1;
}

} // namespace

// ---- Text files ----

int SplitHelpLines(const char* text, int length, char (*lines)[HELP_LINE_SIZE], int maxLines) {
    int line = 0, column = 0;
    if (maxLines <= 0) return 0;
    std::memset(lines[0], 0, HELP_LINE_SIZE);
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // A CR LF pair ends one line, not two. A lone CR or a lone LF ends a line as well.
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
            // The bound is tested before the next line is cleared, so a file with too many lines
            // never writes past the array and the result is maxLines.
            if (++line >= maxLines) return line;
            std::memset(lines[line], 0, HELP_LINE_SIZE);
            column = 0;
            continue;
        }
        if (c == 0) continue;
        // A line longer than the buffer line is cut at its end.
        if (column < HELP_LINE_SIZE - 1) lines[line][column++] = c;
    }
    // The text after the last line end counts even when it is empty: "a\r\nb\r\n" gives 3 lines,
    // the third blank. CountHelpLines later drops such blank ends.
    return length > 0 ? line + 1 : 0;
}

int FillHelpLine(const char* line, int value, const char* text, char* out, int size) {
    if (size <= 0) return 0;
    int n = 0, filled = 0;
    // Stops one byte short of size, which leaves room for the terminating zero whatever the length
    // of the value or text.
    auto put = [&](const char* piece) {
        for (; *piece && n < size - 1; ++piece)
            out[n++] = *piece;
    };
    for (const char* p = line; *p && n < size - 1; ++p) {
        // Only the first place is filled. "%d gold, 50%" with 100 becomes "100 gold, 50%", and a
        // second "%d" would be copied as two plain characters.
        if (!filled && p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", value);
            put(p[1] == 'd' ? number : (text ? text : ""));
            ++p;
            filled = 1;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = 0;
    return filled;
}

void FillHelpFees(int type, int fee, char (*lines)[HELP_LINE_SIZE], int lineCount) {
    static const int TRAVEL[4] = {100, 100, 500, 1000};
    static const int GATES[6] = {100, 300, 500, 1000, 2000, 4000};
    int seen = 0;
    for (int i = 0; i < lineCount; ++i) {
        // seen counts the lines that hold a '%', not the marks in them, so the fees follow the
        // order of those lines in the file and one line takes one fee.
        if (!std::strchr(lines[i], '%')) continue;
        int value;
        if (type == HELP_BOX_TRAVEL && seen < 4)
            value = ShopWindow::PriceWithTax(TRAVEL[seen]);
        else if (type == HELP_BOX_WARP_GATE && seen < 6)
            value = ShopWindow::PriceWithTax(GATES[seen]);
        else if (type == HELP_BOX_CASTLE || (type == HELP_BOX_FEE_TEXT && seen > 0))
            value = fee;
        else {
            ++seen;
            continue;
        }
        ++seen;
        char filled[HELP_LINE_SIZE];
        FillHelpLine(lines[i], value, nullptr, filled, sizeof filled);
        // The result goes through a second buffer because FillHelpLine reads its source while it
        // writes and a fee can be longer than its mark.
        std::memcpy(lines[i], filled, sizeof filled);
    }
}

int CountHelpLines(char (*lines)[HELP_LINE_SIZE], int lineCount) {
    int counted = 0;
    for (int i = 0; i < lineCount && i < HELP_BOX_LINES; ++i) {
        // Blank lines inside the text stay; those at its end are dropped.
        for (int k = i; k < i + 4 && k < lineCount; ++k)
            if (lines[k][0]) {
                ++counted;
                break;
            }
    }
    return counted + 1;
}

int HelpFirstVisibleLine(const sHELP_BOX_SLOT& s) {
    const int visible = (s.rows - 2) * 32 / 15;
    const int span = s.thumbMax - s.thumbMin;
    if (span <= 0) return 0;
    // The thumb's place becomes a percentage, then a share of the lines that do not fit. In a
    // 10-row box visible is 17 and span 236; with the thumb at its lowest, y + 296, this is 257 /
    // 236, cut to 108. A lineCount of 21 then gives 108 * 5 / 100 = 5.
    const int percent = static_cast<int>(static_cast<double>(s.thumbY - s.y - 39) / span * 100);
    int first = percent * (s.lineCount - (visible - 1)) / 100;
    if (s.lineCount >= 22) first -= 7;
    // A short text makes the line term negative. The result is used as an index into the lines, so
    // it must not fall below 0.
    return first < 0 ? 0 : first;
}

int FillQuestMonsterLine(const char* line, char* out, int size) {
    // Nothing is written to out when 0 is returned, so the caller has to go on with its own line.
    const QuestStateRecord& quest13 = LevelQuests[13 - LEVEL_QUEST_FIRST];
    if (!line || !out || size <= 0 || quest13.id != 13 || !std::strstr(line, "$$")) return 0;
    static const char* const Monsters[3] = {"Địa ấn vương ", "Thiết khủng long ", "Song chuỳ quỷ  "};
    // A target outside 1 to 3 gives an empty name, which takes the "%s" out of the line and puts
    // nothing in its place.
    const char* name = quest13.target >= 1 && quest13.target <= 3 ? Monsters[quest13.target - 1] : "";
    char stripped[HELP_LINE_SIZE];
    int n = 0;
    for (const char* p = line; *p && n < HELP_LINE_SIZE - 1; ++p)
        if (*p != '$') stripped[n++] = *p;
    stripped[n] = 0;
    FillHelpLine(stripped, 0, name, out, size);
    return 1;
}

int SurveyChoiceNumber(const char* line) {
    const char* p = std::strchr(line, '>');
    if (!p) return 0;
    int n = 0;
    for (++p; *p == ' '; ++p) {
    }
    // Reading stops once the number reaches 1000, so a long run of digits cannot overflow: ">
    // 12345)" stops at 1234, meets '5' instead of ')' and gives 0, while "> 12) b" gives 12.
    for (; *p >= '0' && *p <= '9' && n < 1000; ++p)
        n = n * 10 + (*p - '0');
    return *p == ')' ? n : 0;
}

void ClearHelpSlot(int index) {
    if (index < 0 || index >= HELP_BOX_SLOTS) return;
    // All zero is the free state: type 0, null tile and line pointers, no drag. Copy whatever is
    // still needed out of the slot before calling this.
    std::memset(&HelpBoxWindow::slots[index], 0, sizeof HelpBoxWindow::slots[index]);
}

// ---- Opening ----

int HelpBoxWindow::OpenBox(int type, int x, int y, int columns, int rows, uint32_t colour, const char* file) {
    // A result of 0 means no box was opened and the text on screen is untouched, because the
    // buffer is wiped only after all the refusals below.
    if (boxShown) return 0;
    // A gate's text is looked at below: another gate's replaces it.
    if (type != HELP_BOX_PREMIUM)
        for (const sHELP_BOX_SLOT& s : slots)
            if (s.type && s.type != HELP_BOX_REPEAT && s.type != HELP_BOX_WARP_GATE) return 0;
    const int first = FirstOpenSlot();
    if (first >= 0) {
        const sHELP_BOX_SLOT& s = slots[first];
        // Asking again for the gate already shown keeps its box and scroll position. Another
        // gate's box goes through the clearing below.
        if (s.type == HELP_BOX_WARP_GATE && s.warpGateId == SelectedWarpGate) return 0;
        if (s.type == HELP_BOX_WARP_GATE || s.type == HELP_BOX_PREMIUM || s.type == HELP_BOX_REPEAT) {
            ClearHelpSlot(first);
        } else {
            // Reached when a premium list is asked for while some other kind of box is open, since
            // the loop above has already turned the other types away. The pending premium teleport
            // is dropped along with the list.
            ClearPremiumTeleport();
            return 0;
        }
    }
    int index = -1;
    for (int i = 0; i < HELP_BOX_SLOTS && index < 0; ++i)
        if (!slots[i].type) index = i;
    if (index < 0) return 1;

    sHELP_BOX_STATE& h = HelpBoxState;
    std::memset(h.lines, 0, sizeof h.lines);
    // Static, so 10 KB stay off the stack. Bytes of an earlier file remain in it, and length marks
    // where the new ones end.
    static char buffer[HELP_FILE_SIZE];
    const int length = ReadHelpFile(file, buffer);
    const int lineCount = SplitHelpLines(buffer, length, h.lines, HELP_BOX_LINES);
    // Fees go in once, at opening, so travelFee has to be set before the call.
    FillHelpFees(type, h.travelFee, h.lines, lineCount);

    sHELP_BOX_SLOT& s = slots[index];
    ClearHelpSlot(index);
    for (int i = 0; i < HELP_BOX_LINES; ++i)
        s.lines[i] = h.lines[i];
    s.lineCount = CountHelpLines(h.lines, lineCount);
    // The frame's grid has a cell per tile, a column more than the box is wide.
    if (columns < 2) columns = 2;
    if (columns > HELP_BOX_CELLS - 1) columns = HELP_BOX_CELLS - 1;
    if (rows < 2) rows = 2;
    if (rows > HELP_BOX_CELLS) rows = HELP_BOX_CELLS;
    s.type = type;
    s.x = x;
    s.y = y;
    s.columns = columns;
    s.rows = rows;
    s.colour = colour;
    const int scrollTop = rows > 10 ? 64 : 53;
    // With 10 rows the thumb starts at y + 53 and may move between y + 60 and y + 296. The start
    // lies 7 above the minimum, and the first ClampThumb brings it into range.
    s.thumbX = x + 32 * columns + 38;
    s.thumbY = y + scrollTop;
    s.thumbMin = y + scrollTop + 7;
    s.thumbMax = y + scrollTop + 243;
    // Half the box's width: 176 for 9 columns. The title is 152 wide and the button 48, so taking
    // off 76 and 24 centres them; at x = 50 the button lands at 202.
    const int w = (32 * columns + 64) / 2;
    s.titleX = x + w - 76;
    s.titleY = y + 14;
    s.buttonX = x + w - 24;
    s.buttonY = y + 32 * rows - 2;
    // Sixteen kept lines fill the text area exactly: a seventeenth needs the bar.
    s.scrollBar = s.lineCount - 1 > HELP_SCROLL_LINES ? 1 : 0;
    s.warpGateId = type == HELP_BOX_WARP_GATE ? SelectedWarpGate : 0;
    BuildFrame(s, index);
    return 1;
}

int HelpBoxWindow::OpenHelp() {
    const int opened =
        OpenBox(HELP_BOX_HELP, 208, 11, 11, 11, HELP_TEXT_COLOUR, "image\\Dovarada\\Help\\Help.sin");
    HelpBoxState.dialogId = HELP_DIALOG_HELP;
    return opened;
}

int HelpBoxWindow::OpenTravelMaster() {
    HelpBoxState.linkedHelp = 1;
    return OpenBox(HELP_BOX_TRAVEL, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS, HELP_LAYOUT_ROWS,
                   HELP_BOX_COLOUR, "image\\Dovarada\\help\\Teleport.sin");
}

int HelpBoxWindow::OpenTowerTeleport() {
    HelpBoxState.linkedHelp = 1;
    return OpenBox(HELP_BOX_TOWER, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS, HELP_LAYOUT_ROWS,
                   HELP_BOX_COLOUR, "image\\Dovarada\\Help\\EndlessTeleport.sin");
}

int HelpBoxWindow::OpenCastleTeleport() {
    // Set before OpenBox, which writes it into the text; level 40 gives 20000. LButtonDown later
    // compares the same field with the player's gold.
    HelpBoxState.travelFee = PlayerLevel() * 500;
    const int opened =
        OpenBox(HELP_BOX_CASTLE, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS, HELP_LAYOUT_ROWS,
                HELP_BOX_COLOUR, "image\\Dovarada\\help\\CastleTeleport.sin");
    if (opened) HelpBoxState.castleTravel = 1;
    return opened;
}

int HelpBoxWindow::OpenResearch(int kind, int answered) {
    static const char* const FILES[3] = {"image\\Dovarada\\help\\Research1.sin",
                                         "image\\Dovarada\\help\\Research2.sin",
                                         "image\\Dovarada\\help\\Research3.sin"};
    // Tested before the kind, so an answered survey gets its message whatever kind was asked for,
    // and the result is then that of ShowMessage.
    if (answered) return MessageBoxWindow::ShowMessage(61);
    if (kind < 1 || kind > 3) return 0;
    HelpBoxState.surveyKind = kind;
    std::memset(HelpBoxState.surveyAnswers, 0, sizeof HelpBoxState.surveyAnswers);
    return OpenBox(HELP_BOX_SURVEY, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS, HELP_LAYOUT_ROWS,
                   HELP_BOX_COLOUR, FILES[kind - 1]);
}

int HelpBoxWindow::OpenRankingBoard(const sRANKING_ENTRY* entries, int count, int shifted) {
    sHELP_BOX_STATE& h = HelpBoxState;
    // The rows are rewritten before OpenBox is asked. A board already on screen therefore shows
    // the new ones even when OpenBox refuses to open a second box.
    std::memset(h.ranking, 0, sizeof h.ranking);
    if (count > RANKING_ROWS) count = RANKING_ROWS;
    int used = 0;
    for (int i = 0; i < count && entries; ++i) {
        const sRANKING_ENTRY& e = entries[i];
        sRANKING_ROW& row = h.ranking[used++];
        row.used = 1;
        // The name runs up to the value: never past it.
        char name[sizeof e.name + 1];
        // The name field may be full with no terminating zero, so it is copied into a buffer one
        // byte longer and ended there.
        std::memcpy(name, e.name, sizeof e.name);
        name[sizeof name - 1] = 0;
        CopyBoxText(row.name, sizeof row.name, name);
        row.value = e.value < 0 ? 0 : e.value;
        row.score = e.score < 0 ? 0 : e.score;
        row.second = e.second < 0 ? 0 : e.second;
    }
    // Highest score first; equal scores keep their order.
    for (int i = 1; i < used; ++i)
        for (int j = i; j > 0 && h.ranking[j].score > h.ranking[j - 1].score; --j) {
            const sRANKING_ROW t = h.ranking[j];
            h.ranking[j] = h.ranking[j - 1];
            h.ranking[j - 1] = t;
        }
    const int opened = OpenBox(HELP_BOX_RANKING, HELP_LAYOUT_X + (shifted ? 170 : 0), HELP_LAYOUT_Y,
                               HELP_LAYOUT_COLUMNS, HELP_LAYOUT_ROWS, HELP_BOX_COLOUR, nullptr);
    h.dialogId = HELP_DIALOG_RANKING;
    return opened;
}

int HelpBoxWindow::OpenFromMessage(const void* message, int length, int mode) {
    static sRANKING_BOARD board; // the main thread's
    if (!message || length < RANKING_BOARD_HEADER) return 0;
    const int count = ReadRankingBoard(message, length, &board);
    int shifted = 0;
    if (mode == 0) {
        // A refresh replaces an open board where it stands, and opens none.
        const int first = FirstOpenSlot();
        if (first < 0 || slots[first].type != HELP_BOX_RANKING) return 0;
        shifted = slots[first].x != HELP_LAYOUT_X;
        // The old board has to go first, since OpenBox refuses while a ranking box is open. Its
        // place is read beforehand and passed on as shifted.
        ClearHelpSlot(first);
    }
    return OpenRankingBoard(board.rows, count, shifted);
}

// The second event NPC's help text. Its page is this system's own: the first event NPC's is the
// event help page (OpenEventHelp), the third's the tower teleport.
int HelpBoxWindow::OpenEventHelp2() {
    const int opened = OpenBox(HELP_BOX_TEXT, HELP_LAYOUT_X, HELP_LAYOUT_Y, HELP_LAYOUT_COLUMNS,
                               HELP_LAYOUT_ROWS, HELP_BOX_COLOUR, "image\\Dovarada\\Help\\EventHelp2.sin");
    HelpBoxState.dialogId = HELP_DIALOG_TEXT;
    return opened;
}

// ---- Queries ----

bool HelpBoxWindow::IsOpen() {
    return FirstOpenSlot() >= 0 || guideShown;
}

int HelpBoxWindow::FirstOpenType() {
    const int first = FirstOpenSlot();
    return first >= 0 ? slots[first].type : 0;
}

int HelpBoxWindow::IsRankingBoardAtLeft() {
    for (const sHELP_BOX_SLOT& s : slots)
        if (s.type == HELP_BOX_RANKING && s.x < HELP_LAYOUT_X + 170) return 1;
    return 0;
}

int HelpBoxWindow::HasTimedBox() {
    for (const sHELP_BOX_SLOT& s : slots)
        if (s.type == HELP_BOX_RANKING) return 1;
    return 0;
}

int HelpBoxWindow::Scroll(int delta) {
    for (sHELP_BOX_SLOT& s : slots) {
        // Only the first box with a scroll bar moves, and 1 tells the caller that the scroll was
        // used. KeyDown, in contrast, moves every such box.
        if (!s.type || !s.scrollBar) continue;
        s.thumbY += delta;
        ClampThumb(s);
        return 1;
    }
    return 0;
}

// ---- Window methods ----

int HelpBoxWindow::Main() {
    const int mx = MousePosX, my = MousePosY;
    for (int i = 0; i < HELP_BOX_SLOTS; ++i) {
        sHELP_BOX_SLOT& s = slots[i];
        if (!s.type) continue;
        // Boxes whose reason to exist is gone are closed here, before any hover is worked out for
        // them.
        if (boxShown || (s.type == HELP_BOX_WARP_GATE && !WarpGateWindowOpen) ||
            (s.type == HELP_BOX_NOTICE && !HelpBoxState.linkedHelp)) {
            ClearHelpSlot(i);
            continue;
        }
        s.buttonHover = InsideStrict(mx, my, s.buttonX + 18, s.buttonY + 7, s.buttonX + 50, s.buttonY + 23);
        // The pointer may stray 10 pixels past either end and the thumb stays at that end. Further
        // out the thumb keeps its last place until the pointer returns.
        if (s.dragging && my >= s.thumbMin - 10 && my <= s.thumbMax + 10) {
            s.thumbY = my;
            ClampThumb(s);
        }
        if (s.type == HELP_BOX_HELP)
            HelpBoxState.helpIconHover = InsideStrict(mx, my, s.x + 300, s.y + 7, s.x + 400, s.y + 39);
        UpdateHoverRows(s, mx, my);
    }
    return 1;
}

int HelpBoxWindow::KeyDown() {
    if (MessageBoxWindow::boxOpen) return 1;
    int step = 0;
    if (KeyPressedOnce(VK_PRIOR)) step -= 30;
    if (KeyPressedOnce(VK_NEXT)) step += 30;
    // The page keys move 30 pixels once for a press, the arrows 1 pixel per call for as long as
    // they are held. Opposite keys cancel out.
    if (KeyDownTable[VK_UP]) step -= 1;
    if (KeyDownTable[VK_DOWN]) step += 1;
    if (!step) return 1;
    for (sHELP_BOX_SLOT& s : slots) {
        if (!s.type || !s.scrollBar) continue;
        s.thumbY += step;
        ClampThumb(s);
    }
    return 1;
}

int HelpBoxWindow::LButtonDown(int mx, int my) {
    const int index = FirstOpenSlot();
    if (index < 0) return 1;
    sHELP_BOX_SLOT& s = slots[index];
    sHELP_BOX_STATE& h = HelpBoxState;
    if (s.type == HELP_BOX_HELP && h.helpIconHover) {
        for (int i = 0; i < HELP_BOX_SLOTS; ++i)
            if (slots[i].type == HELP_BOX_HELP) ClearHelpSlot(i);
        h.dialogId = 0;
        return 1;
    }
    if (s.type == HELP_BOX_PREMIUM && h.rowHover) {
        h.premiumChoice = ChooseCoreTeleport(h.rowHover);
        ClearHelpSlot(index);
        MessageBoxWindow::OpenConfirmBox(48, CarriedTeleportCoreName());
        return 1;
    }
    if (s.type == HELP_BOX_REPEAT && h.rowHover && QuestWindow::quest40.state == 12) {
        // The row is kept in a local and the slot freed before the reward call, so that call finds
        // this box already closed.
        const int row = h.rowHover;
        ClearHelpSlot(index);
        ChooseLevel100Reward(row);
        return 1;
    }
    if (s.type == HELP_BOX_SURVEY) {
        // This test must come before the general button test. With the usual layout the answer
        // button covers x 168 to 200, while the other button's wide click area starts at 202 - 20
        // = 182, so clicks in the overlap would close the survey without the thanks.
        if (InsideStrict(mx, my, 150 + 18, s.buttonY + 7, 150 + 50, s.buttonY + 23)) {
            // No message of the game carries a survey's answers back (the server's survey request
            // has no answer of its own), so the answers are only thanked for and dropped.
            MessageBoxWindow::ShowMessage(62);
            ClearHelpSlot(index);
            h.dialogId = 0;
            return 1;
        }
        if (h.surveyHover) RecordSurveyAnswer(s);
    }
    if (ChooseTravelLine(index)) return 1;
    if (s.scrollBar && s.thumbX - 7 < mx && mx < s.thumbX + 23) {
        // A press within 10 pixels of the thumb starts a drag; elsewhere along the bar the thumb
        // jumps to the pointer. Either way the click goes no further.
        if (my > s.thumbY - 10 && my < s.thumbY + 10) {
            s.dragging = 1;
        } else if (my >= s.thumbMin - 10 && my <= s.thumbMax + 10) {
            s.thumbY = my;
            ClampThumb(s);
        }
        return 1;
    }
    // The click area is wider than the part Main lights, so a click beside the label presses the
    // button too.
    if (InsideStrict(mx, my, s.buttonX - 20, s.buttonY - 20, s.buttonX + 88, s.buttonY + 47))
        RunButton(index);
    return 1;
}

int HelpBoxWindow::LButtonUp(int, int) {
    for (sHELP_BOX_SLOT& s : slots)
        s.dragging = 0;
    return 1;
}

int HelpBoxWindow::RButtonDown(int, int) {
    return 1;
}

int HelpBoxWindow::RButtonUp(int, int) {
    return 1;
}

int HelpBoxWindow::Close() {
    return 1;
}
