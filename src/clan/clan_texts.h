// The clan texts: every question, result, error and the loading line the clan windows show, read
// from the clan text file by key, each with the offset from the clan box at which a message box
// shows it. Some texts are formats the windows fill before they show them.
#pragma once

#include <cstddef>

constexpr int CLAN_TEXT_SIZE = 1024;
// The message area the texts are centred in is 261 pixels wide, 6 pixels to a character.
constexpr int CLAN_TEXT_CENTRE_X = 130;
constexpr int CLAN_TEXT_CHAR_WIDTH = 3;
constexpr int CLAN_TEXT_ONE_LINE_Y = 80;
constexpr int CLAN_TEXT_TWO_LINES_Y = 60;
constexpr int CLAN_TEXT_MORE_LINES_Y = 40;

constexpr char CLAN_TEXT_FILE[] = "image\\clanImage\\Help\\clanText.msg";

struct ClanText {
    int x, y;
    char text[CLAN_TEXT_SIZE];
};

// The keys of the clan text file, in the order they are read.
enum ClanTextKey {
    CLAN_TEXT_MSG1,
    CLAN_TEXT_MSG2,
    CLAN_TEXT_MSG4,
    CLAN_TEXT_MSG5,
    CLAN_TEXT_CLAN_MAKE_FINISH_MSG,
    CLAN_TEXT_MSG3,
    CLAN_TEXT_MSG21,
    CLAN_TEXT_MSG254,
    CLAN_TEXT_MSG15,
    CLAN_TEXT_JOIN,
    CLAN_TEXT_SECESSION,
    CLAN_TEXT_SERVER_CONNECT_ERROR_MSG,
    CLAN_TEXT_ERROR_MSG,
    CLAN_TEXT_CANCEL_MAKE_CLAN,
    CLAN_TEXT_CLAN_NAME_ERROR,
    CLAN_TEXT_SECESSION_6_DOWN_MSG,
    CLAN_TEXT_CLAN_JOIN_MSG,
    CLAN_TEXT_CLAN_JOIN_CANCEL_MSG,
    CLAN_TEXT_CLAN_JOINSUCESSS_MSG,
    CLAN_TEXT_RE_MOVE_CLAN_WON_MSG,
    CLAN_TEXT_RE_MOVE_HEADER_MSG,
    CLAN_TEXT_RE_CONF_RELEASE_MSG,
    CLAN_TEXT_NO_RECORD_RELEASE_MSG,
    CLAN_TEXT_FINISH_RELEASE_MSG,
    CLAN_TEXT_SECESSION_MSG,
    CLAN_TEXT_FINISH_SECESSION_MSG,
    CLAN_TEXT_IS_CHECK_CLAN_JANG_ERROR_MSG,
    CLAN_TEXT_MONEY_ERROR_MSG,
    CLAN_TEXT_ABILITY_ERROR_MSG,
    CLAN_TEXT_REMOVE_SHORT_CLAN_WON_MSG,
    CLAN_TEXT_REMOVE_SHOWRT_CLAN_WON_RESULT_MSG,
    CLAN_TEXT_NO_NAME,
    CLAN_TEXT_LOADING,
    CLAN_TEXT_MSG6,
    CLAN_TEXT_DELETE_CHA_RELEASE_BEFORE,
    CLAN_TEXT_DELETE_CHA_RELEASE_FINISH,
    CLAN_TEXT_DELETE_CHA_SECESSION_BEFORE,
    CLAN_TEXT_DELETE_CHA_SECESSION_FINISH,
    CLAN_TEXT_DELETE_CHA_ERROR,
    CLAN_TEXT_MAKE_FINISH_CLAN,
    CLAN_TEXT_CLAN_WON_6_DOWN,
    CLAN_TEXT_CLAN_USER_NO_MAKE_MSG,
    CLAN_TEXT_MAKE_FINISH_CLAN_WON,
    CLAN_TEXT_CLAN_SERVER_INSPECT,
    CLAN_TEXT_CLAN_USER_RELEASE,
    CLAN_TEXT_CLAN_MAKEDOWNINFO,
    CLAN_TEXT_CLAN_USER_RELEASE_MSG,
    CLAN_TEXT_CLAN_USER_REMOVE,
    CLAN_TEXT_CLAN_WON_OVER,
    CLAN_TEXT_MSG7,
    CLAN_TEXT_NO_LEVEL,
    CLAN_TEXT_REMOVE_SECOND,
    CLAN_TEXT_REMOVE_SECOND_RESULT,
    CLAN_TEXT_LEAVE_CLAN_CONFIRM,
    CLAN_TEXT_LEAVE_CLAN_NO_MONEY,
    CLAN_TEXT_LEAVE_CLAN_SUCCESS,
    CLAN_TEXT_LEAVE_CLAN_NO_LEVEL,
    CLAN_TEXT_LEAVE_CLAN_RE_CONFIRM,
    CLAN_TEXT_NO_LEAVE_CLAN,
    CLAN_TEXT_LEAVE_CLAN_MESSAGE,
    CLAN_TEXT_LEAVE_CLAN_DOWN_LEVEL,
    CLAN_TEXT_SUB_CHIP_APPOINT,
    CLAN_TEXT_SUB_CHIP_APPOINT_END,
    CLAN_TEXT_SUB_CHIP_RELEASE,
    CLAN_TEXT_SUB_CHIP_RELESE_END,
    CLAN_TEXT_NO_SUB_CHIP,
    CLAN_TEXT_CLAN_IS_4_DAY_CHECK_MSG,
    CLAN_TEXT_KEY_COUNT
};

// A key of the file: its name, whether its text is placed (LayoutClanText) when read, and the
// conversions its callers fill it with, in order ('s' a text, 'd' a number).
struct ClanTextKeyInfo {
    const char* key;
    bool placed;
    const char* conversions;
};
extern const ClanTextKeyInfo ClanTextKeys[CLAN_TEXT_KEY_COUNT];

// One record per key, for the process.
extern ClanText ClanTexts[CLAN_TEXT_KEY_COUNT];

// Reads every key's text from CLAN_TEXT_FILE and places the placed ones: 1, or -1 when the file
// cannot be opened (then no record changes). A text whose conversions are not its callers'
// becomes empty, and the refusal is logged.
int LoadClanTexts();
// The text of the first entry "*" + key of the file (fileSize bytes) into dest (CLAN_TEXT_SIZE
// bytes): 1, or -1 when the key is missing (dest unchanged).
int ReadClanTextEntry(char* dest, const char* key, const char* file, size_t fileSize);
// Centres the record's text in the message area: x by its longest line, y by its line count.
int LayoutClanText(ClanText& record);
// The length in characters of the text's longest line; its number of lines in *lineCount.
int MeasureClanText(const char* text, int* lineCount);
// True when every conversion of the text is one of the given ones, in order ("%%" is no
// conversion); a text with fewer is fine, one with more or others is not.
bool ClanTextFitsConversions(const char* text, const char* conversions);
