// The help boxes' shared state, their text files' reading and the rules their layout follows.
#pragma once

#include "interface/interface_states.h"
#include "protocol/ranking_board.h"

#include <cstdint>

// Box types.
constexpr int HELP_BOX_HELP = 1;
constexpr int HELP_BOX_RANKING = 5;
constexpr int HELP_BOX_WARP_GATE = 7;
constexpr int HELP_BOX_NOTICE = 8;
// A text the server or an event character opens (closes on its button).
constexpr int HELP_BOX_TEXT = 9;
constexpr int HELP_BOX_TRAVEL = 17;
constexpr int HELP_BOX_CASTLE = 20;
constexpr int HELP_BOX_SURVEY = 21;
constexpr int HELP_BOX_TOWER = 23;
constexpr int HELP_BOX_FEE_TEXT = 26;
constexpr int HELP_BOX_REPEAT = 40;

// The shared help layout.
constexpr int HELP_LAYOUT_X = 50;
constexpr int HELP_LAYOUT_Y = 45;
constexpr int HELP_LAYOUT_COLUMNS = 9;
constexpr int HELP_LAYOUT_ROWS = 10;
constexpr uint32_t HELP_BOX_COLOUR = 0x7D000F80;
constexpr uint32_t HELP_TEXT_COLOUR = 0xA5131B14;

constexpr int HELP_FILE_SIZE = 10240;
constexpr int HELP_LINE_SIZE = 128;
constexpr int HELP_BUFFER_LINES = 100;
// More kept lines than this give the box a scroll bar.
constexpr int HELP_SCROLL_LINES = 16;
constexpr int RANKING_ROWS = RANKING_ROWS_MAX; // the board's rows, as its message carries them
constexpr int SURVEY_QUESTIONS = 10;

// Dialog identifiers.
constexpr int HELP_DIALOG_TEXT = 98;
constexpr int HELP_DIALOG_HELP = 99;
constexpr int HELP_DIALOG_RANKING = 103;

struct sHELP_BOX_TILE {
    int32_t image;
    float x, y, width, height;
    float inset1, inset2;
    int32_t alpha;
    int32_t reserved[4];
};
static_assert(sizeof(sHELP_BOX_TILE) == 48);

struct sRANKING_ROW {
    int32_t used;
    int32_t value;
    char name[60];
    int32_t score;
    int32_t second;
    int32_t reserved;
};
static_assert(sizeof(sRANKING_ROW) == 80);

struct sHELP_BOX_STATE {
    char lines[HELP_BUFFER_LINES][HELP_LINE_SIZE];
    int32_t dialogId;
    int32_t firstLine;
    int32_t helpIconHover;
    int32_t travelSelection; // 0 none, 1..4
    int32_t travelChoice;    // the selection kept for the confirm box
    int32_t travelFee;
    int32_t castleHover;
    // The type-20 box shown offers the castle travel: its opener was the castle teleport, not the
    // siege's result.
    int32_t castleTravel;
    int32_t linkedHelp; // a box is tied to a confirm box or a travel dialog
    int32_t surveyKind; // 1..3
    int32_t surveyAnswers[SURVEY_QUESTIONS];
    int32_t surveyHover;
    int32_t rowHover; // the hovered row of the premium and repeat-quest lists
    int32_t premiumChoice;
    sRANKING_ROW ranking[RANKING_ROWS];
    int32_t imagesLoaded;
};
extern sHELP_BOX_STATE HelpBoxState;

// Splits a file's bytes into lines (CR ends a line and the byte after it is skipped; a lone LF
// ends one too); each line holds at most HELP_LINE_SIZE - 1 bytes, at most maxLines lines.
// Returns the number of lines filled.
int SplitHelpLines(const char* text, int length, char (*lines)[HELP_LINE_SIZE], int maxLines);
// Writes the line with its first "%d" (or "%s") replaced by the value (or text); every other '%'
// stays as it is. Returns 1 when a place was filled.
int FillHelpLine(const char* line, int value, const char* text, char* out, int size);
// The '%' lines of a box's text filled as its type asks (fee for types 20 and 26).
void FillHelpFees(int type, int fee, char (*lines)[HELP_LINE_SIZE], int lineCount);
// The count of the lines that count (a line with text or text within the next three) plus 1.
int CountHelpLines(char (*lines)[HELP_LINE_SIZE], int lineCount);
// The first line the box's text shows for its thumb position.
int HelpFirstVisibleLine(const sHELP_BOX_SLOT& slot);
// Frees a slot whole.
void ClearHelpSlot(int index);
// While quest 13 runs, a line with "$$" loses its '$' marks and takes the quest's monster name in
// its first "%s" (the file's text is never used as a format). 1 when out was written.
int FillQuestMonsterLine(const char* line, char* out, int size);
// A box's choice number in a survey line ("3) ..." gives 3), 0 when the line has none.
int SurveyChoiceNumber(const char* line);

// The registered images: scroll thumb and bar, the nine frame pieces (corner, line, box3..box9),
// the separator and the six help icons.
constexpr int HELP_IMG_COUNT = 18;
extern int32_t HelpBoxImages[HELP_IMG_COUNT];
// The title bar, the button back and (loaded on first use) the ranking board's pieces.
enum eHELP_BOX_TEXTURE {
    HB_TEX_TITLE,
    HB_TEX_BUTTON_BACK,
    HB_TEX_LIST_HEAD,
    HB_TEX_LIST_ROW,
    HB_TEX_CROWN1,
    HB_TEX_COUNT = HB_TEX_CROWN1 + 8
};
extern IDirect3DTexture9* HelpBoxTextures[HB_TEX_COUNT];
// The title of a box type ("" none).
const char* HelpBoxTitle(int type);
