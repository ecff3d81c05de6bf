// What the chief's menu draws in each state and where its buttons lie: the notice and question
// boxes, the menu, the member lists and the help text, all placed from the clan box's origin.
#include "clan/clan_dialogs.h"
#include "clan/clan_module.h"
#include "clan/clan_record.h"
#include "clan/clan_scroll_bar.h"
#include "clan/clan_text_draw.h"
#include "clan/clan_text_helpers.h"
#include "clan/clan_texts.h"
#include "engine/draw_2d.h"

#include <cstring>

namespace chip_screens {

// Slots 0 and 1 of hitRects mean OK and CANCEL in every state with such buttons, so the menu,
// whose slot 0 is its title, is laid out apart.
constexpr int OK = 0, CANCEL = 1;
// Notice box: the text's start and the plate; question box: the two plates (not hit).
constexpr int NOTICE_TEXT = 1, NOTICE_PLATE = 2;
constexpr int QUESTION_PLATE = 2, QUESTION_PLATE_2 = 3;
// QUESTION_RECTS counts only OK and CANCEL. The two plates are still written to slots 2 and 3,
// past hitCount, because DrawPlateButton is given them as positions.
constexpr int NOTICE_RECTS = 3, QUESTION_RECTS = 2;
constexpr int MENU_RECTS = 20, BANISH_RECTS = 22, CHOICE_RECTS = 23, HELP_RECTS = 14;
// These are slots in hitRects, filled by LayoutMenu and read back by DrawMenu under the same
// numbers. The slots without a name stay INERT.
constexpr int MENU_TITLE = 0, MENU_MARK_BOX = 1, MENU_NO_RECT = 2, MENU_BANISH = 3, MENU_BREAK_UP = 4,
              MENU_HELP = 5, MENU_CLOSE = 6, MENU_PLATE = 7, MENU_MARK = 9, MENU_NAME = 10, MENU_LINE = 17,
              MENU_LEAVE = 18, MENU_SUB = 19;
// Icons start at 4 and the bar sits at 12, so CLAN_LIST_ROWS can be at most 8 before an icon
// overwrites the bar. Names start one slot later in the choice lists because those also keep a
// slot for the dividing line.
constexpr int FIRST_ICON = 4, LIST_BAR = 12, BANISH_FIRST_NAME = 14, CHOICE_FIRST_NAME = 15;
constexpr int HELP_PLATE = 1, HELP_CAPTION = 2, HELP_PICTURE = 3, HELP_LINE = 4, HELP_BAR = 5;
constexpr int CAPTION_WIDTH = 120, CAPTION_HEIGHT = 30;
constexpr int TITLE_WIDTH = 152, TITLE_HEIGHT = 28;
constexpr int MARK_BOX_WIDTH = 69, MARK_BOX_HEIGHT = 59, MARK_SIZE = 32;
constexpr int ICON_WIDTH = 13, ICON_HEIGHT = 17;
constexpr int LINE_WIDTH = 240, LINE_HEIGHT = 10;
constexpr int BAR_WIDTH = 8, BAR_HEIGHT = 160, THUMB_SIZE = 16, HELP_PICTURE_SIZE = 30;
constexpr int ROW_HEIGHT = 20, NAME_SPACING = 20;
// A name without a measured width is taken at this many pixels a byte.
constexpr int NAME_BYTE_WIDTH = 6;

// Fills a slot that has nothing on screen. The values are absolute and not moved by the box
// origin.
constexpr ClanRect INERT = {-1, -1, -1, -1};

// Takes an offset from the clan box and a size: Box(54, 16, 152, 28) covers the same area as
// Span(54, 16, 206, 44).
ClanRect Box(int x, int y, int width, int height) {
    return {boxX + x, boxY + y, boxX + x + width, boxY + y + height};
}
// Takes both corners as offsets from the clan box.
ClanRect Span(int x0, int y0, int x1, int y1) {
    return {boxX + x0, boxY + y0, boxX + x1, boxY + y1};
}
// An empty rectangle that only carries a position. Unlike Box and Span it does not add boxX and
// boxY, so the caller must.
ClanRect Point(int x, int y) {
    return {x, y, x, y};
}

// In these states only the loading text is shown, and hitRects[OK] holds its position instead of a
// button.
bool IsLoadingState(int state) {
    switch (state) {
    case 8:
    case 36:
    case 37:
    case 38:
    case 1006:
    case 1039:
    case 1041:
    case 1052:
    case 1053:
        return true;
    default:
        return false;
    }
}

bool IsQuestionState(int state) {
    switch (state) {
    case 28:
    case 33:
    case 35:
    case 1036:
    case 1037:
    case 1048:
    case 1050:
        return true;
    default:
        return false;
    }
}

// The three lists share layout and drawing, but 27 differs from the other two in its buttons, its
// first name slot and its lack of a dividing line.
bool IsListState(int state) {
    return state == 27 || state == 1033 || state == 1047;
}

// The clan text a notice or question shows as it stands, -1 for the formatted ones.
int PlainText(int state) {
    // States 33 and 35 are missing here on purpose of flow: DrawQuestion draws their texts itself
    // and returns before it asks for one.
    switch (state) {
    case 28:
        return CLAN_TEXT_MSG15;
    case 34:
        return CLAN_TEXT_FINISH_RELEASE_MSG;
    case 1024:
        return CLAN_TEXT_CLAN_USER_RELEASE;
    case 1034:
        return CLAN_TEXT_LEAVE_CLAN_NO_MONEY;
    case 1036:
        return CLAN_TEXT_LEAVE_CLAN_CONFIRM;
    case 1038:
        return CLAN_TEXT_LEAVE_CLAN_NO_LEVEL;
    case 1040:
        return CLAN_TEXT_NO_LEAVE_CLAN;
    case 1064:
        return CLAN_TEXT_NO_SUB_CHIP;
    default:
        return -1;
    }
}

// An index outside the member table gives an empty name, which covers the -1 that LayoutList
// stores while nobody is chosen.
const char* ChosenName(const CLANEntity_chip& window) {
    const int row = window.chosenMember;
    return row >= 0 && row < CLAN_MEMBER_MAX ? cldata.clanWon[row] : "";
}

// The text key of a state whose text is formatted with values when drawn, formatted into the
// window's noticeText and laid out at its record; -1 for the others.
int FormatStateText(CLANEntity_chip& window, int state) {
    char* out = window.noticeText;
    const size_t size = sizeof window.noticeText;
    int key = -1;
    switch (state) {
    // States 30 and 70 return their key without formatting anything, so noticeText must already
    // hold their text before the box is laid out or drawn.
    case 30:
        return CLAN_TEXT_MSG6;
    case 70:
        return CLAN_TEXT_MAKE_FINISH_CLAN;
    case 1035:
        key = CLAN_TEXT_LEAVE_CLAN_SUCCESS;
        FormatClanText(out, size, key, ChosenName(window));
        break;
    case 1037:
        key = CLAN_TEXT_LEAVE_CLAN_RE_CONFIRM;
        FormatClanText(out, size, key, ChosenName(window));
        break;
    case 1042:
        key = CLAN_TEXT_LEAVE_CLAN_MESSAGE;
        FormatClanText(out, size, key, cldata.oldChipName, cldata.clanZang);
        break;
    case 1048:
        key = CLAN_TEXT_SUB_CHIP_APPOINT;
        FormatClanText(out, size, key, ChosenName(window));
        break;
    case 1049:
        key = CLAN_TEXT_SUB_CHIP_APPOINT_END;
        FormatClanText(out, size, key, ChosenName(window));
        break;
    case 1050:
        key = CLAN_TEXT_SUB_CHIP_RELEASE;
        FormatClanText(out, size, key, cldata.subChip);
        break;
    case 1051:
        key = CLAN_TEXT_SUB_CHIP_RELESE_END;
        FormatClanText(out, size, key, cldata.subChip);
        break;
    case 1054:
        key = CLAN_TEXT_SUB_CHIP_APPOINT_END;
        // The present name is used if there is one, otherwise the former one.
        FormatClanText(out, size, key, cldata.subChip[0] ? cldata.subChip : cldata.oldSubChipName);
        break;
    case 1055:
        key = CLAN_TEXT_SUB_CHIP_RELESE_END;
        FormatClanText(out, size, key, cldata.oldSubChipName);
        break;
    default:
        return -1;
    }
    // Runs after the formatting because it works on the finished noticeText. The early returns
    // above skip it.
    window.PrepareNotice(key);
    return key;
}

// The text of a notice state and its record, the formatted ones prepared.
const char* StateText(CLANEntity_chip& window, int state, int* key) {
    *key = PlainText(state);
    // Plain texts leave here, so noticeText is touched only for the formatted states.
    if (*key >= 0) return ClanTexts[*key].text;
    switch (state) {
    case 32:
        *key = CLAN_TEXT_RE_MOVE_HEADER_MSG;
        return ClanTexts[*key].text;
    // The same state reports one of two results, picked by enoughLeft, and each has its own record
    // and so its own position.
    case 39:
        *key =
            window.enoughLeft ? CLAN_TEXT_REMOVE_SECOND_RESULT : CLAN_TEXT_REMOVE_SHOWRT_CLAN_WON_RESULT_MSG;
        return ClanTexts[*key].text;
    default:
        *key = FormatStateText(window, state);
        return *key >= 0 ? window.noticeText : "";
    }
}

// The row must already be known to lie in the member table. PlaceRows checks that first and calls
// this only for shown rows.
int NameWidth(int row) {
    if (row < CLAN_MEASURED_NAMES && cldata.clanWonWidth[row] > 0) return cldata.clanWonWidth[row];
    // With no measured width, a name of 10 bytes counts as 60 pixels. strnlen stops the count at
    // CLAN_MEMBER_NAME_SIZE.
    return static_cast<int>(strnlen(cldata.clanWon[row], CLAN_MEMBER_NAME_SIZE)) * NAME_BYTE_WIDTH;
}

// The rows' icons and names: hit only where a member stands.
void PlaceRows(const CLANEntity_chip& window, int firstName) {
    for (int k = 0; k < CLAN_LIST_ROWS; ++k) {
        const int row = window.firstRow + k;
        // The row is bounded by the table as well as by the count, so a count above
        // CLAN_MEMBER_MAX cannot lead to a read past the names.
        const bool shown = row >= 0 && row < memberListCount && row < CLAN_MEMBER_MAX;
        const int y = ROW_HEIGHT * k;
        hitRects[FIRST_ICON + k] = shown ? Box(50, 60 + y, ICON_WIDTH, ICON_HEIGHT) : INERT;
        // The area starts 30 pixels left of the text, which DrawList puts at 110, and ends 10
        // pixels after it. For k = 2 and a width of 60 it is Span(80, 100, 180, 117).
        hitRects[firstName + k] = shown ? Span(80, 60 + y, 120 + NameWidth(row), 77 + y) : INERT;
    }
}

int FirstName(int state) {
    return state == 27 ? BANISH_FIRST_NAME : CHOICE_FIRST_NAME;
}

// Called by the list and help layouts with their own line count and bar slot. It sets up the
// track, the scroll object and the thumb together, so that they start in step.
void SetupBar(CLANEntity_chip& window, int lines, int bar) {
    // When everything fits, scrolling is switched off and the bar's slot is left alone, which lets
    // LayoutList use that slot for the caption.
    if (lines <= CLAN_LIST_ROWS) {
        ClanListScroll.Enable(0);
        return;
    }
    hitRects[bar] = Span(236, 54, 244, 214);
    // The scroll object gets screen coordinates, the same top and bottom as the track above.
    ClanListScroll.Setup(boxY + 54, boxY + 214, lines, CLAN_LIST_ROWS);
    window.thumbX = boxX + 231;
    // The thumb is 16 pixels high, so starting at 46 puts its middle on the track's top at 54.
    window.thumbY = boxY + 46;
}

// Call this only when there are more lines than rows. In a short member list the bar's slot holds
// the caption, and the track would be drawn there.
void DrawBar(const CLANEntity_chip& window, int bar) {
    const ClanRect& track = hitRects[bar];
    CLANEntity::DrawImage(window.images[CLAN_IMG_LIST_SCROLL_BAR], track.left, track.top, BAR_WIDTH,
                          BAR_HEIGHT);
    DrawIndexedImage(window.scrollImages[CLAN_SCROLL_ICON], window.thumbX, window.thumbY, THUMB_SIZE,
                     THUMB_SIZE, 255, 0);
}

void DrawLine(const CLANEntity_chip& window, int x, int y) {
    DrawIndexedImage(window.scrollImages[CLAN_BOX_LINE], x, y, LINE_WIDTH, LINE_HEIGHT, 255, 0);
}

void DrawCaption(const CLANEntity_chip& window, ClanImage image) {
    CLANEntity::DrawImage(window.images[image], boxX + 68, boxY + 12, CAPTION_WIDTH, CAPTION_HEIGHT);
}

// The names to banish, one line each from y down.
int DrawBanishNames(int x, int y) {
    for (const char* name : ClanWebParams) {
        // Empty entries are skipped without leaving a gap: for "A", "" and "C" from y = 100 the
        // names stand at 100 and 120.
        if (!name[0]) continue;
        DrawClanText(name, x, y, CLAN_TEXT_PLAIN);
        y += NAME_SPACING;
    }
    // The result is the first free line below the names, 140 in that case, or the starting y if
    // there were none. DrawQuestion puts its closing text there.
    return y;
}

// Positions come from hitRects, so LayoutMenu must have run for this state before the menu is
// drawn.
void DrawMenu(const CLANEntity_chip& window) {
    const ClanRect* r = hitRects;
    CLANEntity::DrawImage(window.images[CLAN_IMG_TITLE_PLATE], r[MENU_TITLE].left, r[MENU_TITLE].top,
                          TITLE_WIDTH, TITLE_HEIGHT);
    CLANEntity::DrawImage(window.images[CLAN_IMG_MARK_BOX], r[MENU_MARK_BOX].left, r[MENU_MARK_BOX].top,
                          MARK_BOX_WIDTH, MARK_BOX_HEIGHT);
    CLANEntity::DrawImage(cldata.markImage, r[MENU_MARK].left, r[MENU_MARK].top, MARK_SIZE, MARK_SIZE);
    const struct {
        int rect;
        ClanImage image;
    } captions[] = {{MENU_BREAK_UP, CLAN_IMG_CAPTION_CR},
                    {MENU_BANISH, CLAN_IMG_CAPTION_R},
                    {MENU_LEAVE, CLAN_IMG_CAPTION_LC},
                    {MENU_SUB, CLAN_IMG_CAPTION_SUB},
                    {MENU_HELP, CLAN_IMG_CAPTION_H}};
    for (const auto& caption : captions) {
        // Adding 1 picks the highlighted caption, which relies on each lit image directly
        // following its plain one in ClanImage.
        const ClanImage image = static_cast<ClanImage>(caption.image + (hover[caption.rect] > 0 ? 1 : 0));
        CLANEntity::DrawImage(window.images[image], r[caption.rect].left, r[caption.rect].top, CAPTION_WIDTH,
                              CAPTION_HEIGHT);
    }
    CLANEntity::DrawImage(window.images[CLAN_IMG_BUTTON_PLATE], r[MENU_PLATE].left, r[MENU_PLATE].top,
                          CLAN_PLATE_WIDTH, CLAN_PLATE_HEIGHT);
    CLANEntity::DrawImage(window.images[hover[MENU_CLOSE] > 0 ? CLAN_IMG_SMALL_C_LIT : CLAN_IMG_SMALL_C],
                          r[MENU_CLOSE].left, r[MENU_CLOSE].top, CLAN_BUTTON_WIDTH, CLAN_BUTTON_HEIGHT);
    // The name's x depends on its length, so it is worked out at each draw instead of taken from
    // the MENU_NAME slot.
    DrawClanText(cldata.name, ClanNameX(cldata.name), boxY + 24, CLAN_TEXT_SHADOW);
    DrawLine(window, r[MENU_LINE].left, r[MENU_LINE].top);
}

// Serves all three lists. It also writes hitRects, because the rows under the mouse change
// whenever the list is scrolled.
void DrawList(CLANEntity_chip& window, int state) {
    const int firstName = FirstName(state);
    // The same test as in LayoutList, so the bar is drawn only where its slot was filled with the
    // track.
    const bool bar = memberListCount > CLAN_LIST_ROWS;
    if (bar) DrawBar(window, LIST_BAR);
    DrawCaption(window, state == 27     ? CLAN_IMG_CAPTION_R
                        : state == 1033 ? CLAN_IMG_CAPTION_LC
                                        : CLAN_IMG_CAPTION_SUB);
    if (state != 27) DrawLine(window, boxX + 9, boxY + 39);
    // Repeated at each draw so that the hit areas follow window.firstRow. Without it a click after
    // scrolling would land on the areas of the old rows.
    PlaceRows(window, firstName);
    for (int k = 0; k < CLAN_LIST_ROWS; ++k) {
        const int row = window.firstRow + k;
        // Rows run on without gaps, so the first one past the end finishes the list.
        if (row < 0 || row >= memberListCount || row >= CLAN_MEMBER_MAX) break;
        // The same 60 and ROW_HEIGHT steps as in PlaceRows; change both together or the clicks
        // will miss the drawn rows.
        const int y = boxY + 60 + ROW_HEIGHT * k;
        CLANEntity::DrawImage(window.images[memberMarks[row] ? CLAN_IMG_MEMBER_1 : CLAN_IMG_MEMBER_0],
                              boxX + 50, y, ICON_WIDTH, ICON_HEIGHT);
        const char* name = cldata.clanWon[row];
        // Only list 1047 shows the current holder in red. The check for an empty subChip keeps an
        // empty member name from matching when nobody holds the post.
        if (state == 1047 && cldata.subChip[0] && std::strcmp(name, cldata.subChip) == 0)
            DrawClanTextRed(name, boxX + 110, y, CLAN_TEXT_PLAIN);
        else
            DrawClanText(name, boxX + 110, y, CLAN_TEXT_PLAIN);
    }
    if (state == 27) {
        window.DrawPlateButton(OK, QUESTION_PLATE, CLAN_IMG_EXPEL, CLAN_IMG_EXPEL_LIT);
        window.DrawPlateButton(CANCEL, QUESTION_PLATE_2, CLAN_IMG_SMALL_C, CLAN_IMG_SMALL_C_LIT);
    } else {
        window.DrawPlateButton(OK, QUESTION_PLATE, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
        window.DrawPlateButton(CANCEL, QUESTION_PLATE_2, CLAN_IMG_CANCEL, CLAN_IMG_CANCEL_LIT);
    }
}

// Shows the window's share of ClanTextLines, starting at firstRow, so those lines must be prepared
// before this state is drawn.
void DrawHelp(const CLANEntity_chip& window) {
    window.DrawPlateButton(OK, HELP_PLATE, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
    DrawCaption(window, CLAN_IMG_CAPTION_H);
    CLANEntity::DrawImage(window.images[CLAN_IMG_HELP_BUTTON], boxX + 14, boxY + 12, HELP_PICTURE_SIZE,
                          HELP_PICTURE_SIZE);
    DrawLine(window, boxX + 9, boxY + 45);
    for (int k = 0; k < CLAN_LIST_ROWS; ++k) {
        const int line = window.firstRow + k;
        // A short text ends the loop early and leaves the remaining rows blank.
        if (line < 0 || line >= ClanTextLineCount) break;
        DrawClanText(ClanTextLines[line], boxX + 19, boxY + 56 + ROW_HEIGHT * k, CLAN_TEXT_PLAIN);
    }
    if (ClanTextLineCount > CLAN_LIST_ROWS) DrawBar(window, HELP_BAR);
}

// Draws the buttons first, then the caption, then the text. States 33 and 35 have their own texts
// and return before the common lookup at the end.
void DrawQuestion(CLANEntity_chip& window, int state) {
    // State 35 is the one question answered with OK and Cancel; the others show Yes and No.
    const bool yesNo = state != 35;
    window.DrawPlateButton(OK, QUESTION_PLATE, yesNo ? CLAN_IMG_YES : CLAN_IMG_OK,
                           yesNo ? CLAN_IMG_YES_LIT : CLAN_IMG_OK_LIT);
    window.DrawPlateButton(CANCEL, QUESTION_PLATE_2, yesNo ? CLAN_IMG_NO : CLAN_IMG_CANCEL,
                           yesNo ? CLAN_IMG_NO_LIT : CLAN_IMG_CANCEL_LIT);
    if (state == 28 || state == 33) DrawCaption(window, CLAN_IMG_CAPTION_CR);
    // These states get a caption and a line at the top, so their text is moved 30 pixels down to
    // clear them. State 1037 has neither and keeps its record's position.
    const bool handOver = state == 1036 || state == 1048 || state == 1050;
    if (handOver) {
        DrawCaption(window, CLAN_IMG_CAPTION_LC);
        DrawLine(window, boxX + 9, boxY + 44);
    }
    if (state == 33) {
        DrawClanText(window.breakUpText, boxX + 30, boxY + 70, CLAN_TEXT_PLAIN);
        return;
    }
    if (state == 35) {
        const ClanText& after =
            ClanTexts[window.enoughLeft ? CLAN_TEXT_REMOVE_SECOND : CLAN_TEXT_REMOVE_SHORT_CLAN_WON_MSG];
        // The names come first and the text follows below them. With a record y of 80, enoughLeft
        // set and two names, the names stand at 60 and 80 and the text at 100; without enoughLeft
        // everything is 20 lower.
        const int y =
            DrawBanishNames(boxX + after.x, boxY + after.y - (window.enoughLeft ? NAME_SPACING : 0));
        DrawClanText(after.text, boxX + after.x, y, CLAN_TEXT_PLAIN);
        return;
    }
    int key = -1;
    const char* text = StateText(window, state, &key);
    // A key of -1 has no record, and using it would index before the start of ClanTexts.
    if (key < 0) return;
    DrawClanText(text, boxX + ClanTexts[key].x, boxY + ClanTexts[key].y + (handOver ? 30 : 0),
                 CLAN_TEXT_PLAIN);
}

void DrawNotice(CLANEntity_chip& window, int state) {
    window.DrawPlateButton(OK, NOTICE_PLATE, CLAN_IMG_OK, CLAN_IMG_OK_LIT);
    if (state == 34) DrawCaption(window, CLAN_IMG_CAPTION_CR);
    int key = -1;
    const char* text = StateText(window, state, &key);
    if (key < 0) return;
    const ClanText& record = ClanTexts[key];
    // The heading goes one line above the record's y and the names start at that y: for 100, the
    // heading is at 80 and the names at 100, 120 and so on.
    if (state == 32) {
        const int y = boxY + record.y - NAME_SPACING;
        DrawClanText(text, boxX + record.x, y, CLAN_TEXT_PLAIN);
        DrawBanishNames(boxX + record.x, y + NAME_SPACING);
        return;
    }
    DrawClanText(text, boxX + record.x, boxY + record.y, CLAN_TEXT_PLAIN);
}

// Each state here also needs a text in PlainText, StateText or FormatStateText. One without a text
// would get its OK button but no words.
bool IsNoticeState(int state) {
    switch (state) {
    case 30:
    case 32:
    case 34:
    case 39:
    case 70:
    case 1024:
    case 1034:
    case 1035:
    case 1038:
    case 1040:
    case 1042:
    case 1049:
    case 1051:
    case 1054:
    case 1055:
    case 1064:
        return true;
    default:
        return false;
    }
}

// Sets the OK area, the text's start and the plate, and depends on StateText for the record.
void LayoutNotice(CLANEntity_chip& window, int state) {
    const bool wide = state == 30 || state == 32 || state == 39 || state == 70 || state == 1024;
    const bool tall = state == 32 || state == 39 || state == 1024;
    // The button's area is 32 or 64 pixels wide and 16 or 64 high: state 34 gets 32 by 16, state
    // 30 gets 64 by 16 and state 1024 gets 64 by 64.
    hitRects[OK] = Span(113, 226, wide ? 177 : 145, tall ? 290 : 242);
    int key = -1;
    // The returned text is not needed here. The call finds the key and prepares the formatted
    // texts, so it has to come before the record's x and y are read.
    StateText(window, state, &key);
    hitRects[NOTICE_TEXT] = key >= 0 ? Point(boxX + ClanTexts[key].x, boxY + ClanTexts[key].y) : INERT;
    hitRects[NOTICE_PLATE] = Point(boxX + 104, boxY + 222);
    hitCount = NOTICE_RECTS;
}

void LayoutMenu() {
    // Clears what another state left in the shared array, so that no old button can be hit in a
    // slot the menu does not fill.
    for (int i = 0; i < MENU_RECTS; ++i)
        hitRects[i] = INERT;
    hitRects[MENU_TITLE] = Box(54, 16, TITLE_WIDTH, TITLE_HEIGHT);
    hitRects[MENU_MARK_BOX] = Box(25, 102, MARK_BOX_WIDTH, MARK_BOX_HEIGHT);
    hitRects[MENU_NO_RECT] = INERT;
    hitRects[MENU_MARK] = Box(43, 115, MARK_SIZE, MARK_SIZE);
    // The five captions are 120 by 30 and touch each other, from y = 62 down to 212, in the order
    // they appear on screen.
    hitRects[MENU_BREAK_UP] = Span(104, 62, 224, 92);
    hitRects[MENU_BANISH] = Span(104, 92, 224, 122);
    hitRects[MENU_LEAVE] = Span(104, 122, 224, 152);
    hitRects[MENU_SUB] = Span(104, 152, 224, 182);
    hitRects[MENU_HELP] = Span(104, 182, 224, 212);
    hitRects[MENU_PLATE] = Box(104, 222, CLAN_PLATE_WIDTH, CLAN_PLATE_HEIGHT);
    hitRects[MENU_CLOSE] = Span(113, 226, 145, 242);
    hitRects[MENU_NAME] = Point(boxX + 128, boxY + 24);
    hitRects[MENU_LINE] = Box(9, 49, LINE_WIDTH, LINE_HEIGHT);
    hitCount = MENU_RECTS;
}

// Starts a list from its top. DrawList later refreshes the rows only, while the buttons, bar and
// caption keep the places given here.
void LayoutList(CLANEntity_chip& window, int state) {
    for (int i = 0; i < CHOICE_RECTS; ++i)
        hitRects[i] = INERT;
    // Must be reset before PlaceRows, which counts its rows from firstRow.
    window.firstRow = 0;
    window.markedCount = 0;
    // The choice lists open with nobody chosen and no icon marked; state 27 leaves both as they
    // were.
    if (state != 27) {
        window.chosenMember = -1;
        std::memset(memberMarks, 0, sizeof memberMarks);
    }
    hitRects[OK] = Span(78, 225, 110, 241);
    hitRects[CANCEL] = Span(148, 225, 180, 241);
    hitRects[QUESTION_PLATE] = Point(boxX + 69, boxY + 221);
    hitRects[QUESTION_PLATE_2] = Point(boxX + 139, boxY + 221);
    const bool bar = memberListCount > CLAN_LIST_ROWS;
    SetupBar(window, memberListCount, LIST_BAR);
    // The caption and the line take the next free slots. With a bar they are 13 and 14, without
    // one 12 and 13, so they always end before the first name slot, 14 for state 27 and 15 for the
    // others.
    int next = bar ? LIST_BAR + 1 : LIST_BAR;
    hitRects[next++] = Box(68, 12, CAPTION_WIDTH, CAPTION_HEIGHT);
    if (state != 27) hitRects[next] = Box(9, 39, LINE_WIDTH, LINE_HEIGHT);
    PlaceRows(window, FirstName(state));
    // The count reaches past the last name slot, so that the names can be hit and not just the
    // buttons and icons.
    hitCount = state == 27 ? BANISH_RECTS : CHOICE_RECTS;
}

// Like a list, the help starts at its first line, but the text rows get no areas of their own and
// their slots stay INERT.
void LayoutHelp(CLANEntity_chip& window) {
    for (int i = 0; i < HELP_RECTS; ++i)
        hitRects[i] = INERT;
    window.firstRow = 0;
    hitRects[OK] = Span(113, 226, 177, 242);
    hitRects[HELP_PLATE] = Point(boxX + 104, boxY + 222);
    hitRects[HELP_CAPTION] = Box(68, 12, CAPTION_WIDTH, CAPTION_HEIGHT);
    hitRects[HELP_PICTURE] = Box(14, 12, HELP_PICTURE_SIZE, HELP_PICTURE_SIZE);
    hitRects[HELP_LINE] = Box(9, 45, LINE_WIDTH, LINE_HEIGHT);
    SetupBar(window, ClanTextLineCount, HELP_BAR);
    hitCount = HELP_RECTS;
}

} // namespace chip_screens

int ClanNameX(const char* name) {
    // Counts pairs of bytes, so an odd last byte is dropped; a null name counts as empty.
    const int half = static_cast<int>(name ? std::strlen(name) : 0) / 2;
    // Moves the start left of 128 as the name grows. Eight bytes give 4 pairs and 128 - 22 - 3 =
    // 103, ten bytes give 5 pairs and 128 - 22 - 11 = 95, and an empty name starts at 125.
    return boxX + 128 - 11 * (half / 2) - (half % 2 ? 11 : 3);
}

// Must run when a state is entered, before Draw, which takes most positions from hitRects. A state
// that matches no branch leaves hitRects and hitCount unchanged.
int CLANEntity_chip::SetMenuLayout(int state) {
    using namespace chip_screens;
    if (IsLoadingState(state)) {
        const ClanText& loading = ClanTexts[CLAN_TEXT_LOADING];
        hitRects[OK] = Point(boxX + loading.x, boxY + loading.y);
        return 1;
    }
    if (state == 20) {
        LayoutMenu();
    } else if (IsListState(state)) {
        LayoutList(*this, state);
    } else if (state == 31) {
        LayoutHelp(*this);
    } else if (IsNoticeState(state)) {
        LayoutNotice(*this, state);
    } else if (IsQuestionState(state)) {
        // The same button and plate places as in LayoutList, so the two must be changed together
        // if the buttons are to stay put between a list and its question.
        hitRects[OK] = Span(78, 225, 110, 241);
        hitRects[CANCEL] = Span(148, 225, 180, 241);
        hitRects[QUESTION_PLATE] = Point(boxX + 69, boxY + 221);
        hitRects[QUESTION_PLATE_2] = Point(boxX + 139, boxY + 221);
        hitCount = QUESTION_RECTS;
    }
    return 1;
}

// Branches on the same state tests as SetMenuLayout, so a new state has to be added to the shared
// tests to be both placed and drawn.
int CLANEntity_chip::Draw() {
    using namespace chip_screens;
    const int state = C_menuN;
    // State 1061 shows the loading text too but has no layout of its own, so the text appears
    // wherever hitRects[OK] already points.
    if (IsLoadingState(state) || state == 1061) {
        DrawClanText(ClanTexts[CLAN_TEXT_LOADING].text, hitRects[OK].left, hitRects[OK].top, CLAN_TEXT_PLAIN);
    } else if (state == 20) {
        DrawMenu(*this);
    } else if (IsListState(state)) {
        DrawList(*this, state);
    } else if (state == 31) {
        DrawHelp(*this);
    } else if (IsNoticeState(state)) {
        DrawNotice(*this, state);
    } else if (IsQuestionState(state)) {
        DrawQuestion(*this, state);
    }
    return 1;
}
