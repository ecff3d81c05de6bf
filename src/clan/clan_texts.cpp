/*
 * Reads the clan windows' texts from one message file and works out where each is shown.
 * LoadClanTexts takes the whole file into memory, then for each row of ClanTextKeys finds the
 * entry, checks its percent fields against the arguments the windows pass, and places the text by
 * its size. Row i of the key table fills record i of ClanTexts, so the table and the ClanTextKey
 * enum must stay in the same order.
 */
#include "clan/clan_texts.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "clan/clan_text_helpers.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The conversions are those the windows fill each text with.
// Mend: a file text with any other conversion (an extra or a different "%" field) would make the
// window's formatting read arguments that were never passed; such a text is refused and logged.
const ClanTextKeyInfo ClanTextKeys[CLAN_TEXT_KEY_COUNT] = {
    {"szMsg1", true, ""},
    {"szMsg2", true, "d"},
    {"szMsg4", true, ""},
    {"szMsg5", true, "s"},
    {"szClanMakeFinishMsg", true, ""},
    {"szMsg3", false, ""},
    {"szMsg21", true, ""},
    {"szMsg254", true, ""},
    {"szMsg15", true, ""},
    {"szJoin", true, "ss"},
    {"szSecession", true, "s"},
    {"szServerConnectErrorMsg", true, ""},
    {"szError_Msg", true, ""},
    {"szCancelMakeClan", true, ""},
    {"szClanNameError", true, ""},
    {"szSecession6DownMsg", true, ""},
    {"szClanJoinMsg", true, "sss"},
    {"szClanJoinCancelMsg", true, ""},
    {"szClanJoinsucesssMsg", true, "s"},
    {"szReMoveClanWonMsg", true, ""},
    {"szReMoveHeaderMsg", true, ""},
    {"szReConfReleaseMsg", true, ""},
    {"szNoRecordReleaseMsg", true, ""},
    {"szFinishReleaseMsg", true, ""},
    {"szSecessionMsg", true, ""},
    {"szFinishSecessionMsg", true, "ss"},
    {"szisCheckClanJangErrorMsg", true, ""},
    {"szMoneyErrorMsg", true, "d"},
    {"szAbilityErrorMsg", true, ""},
    {"szRemoveShortClanWonMsg", true, ""},
    {"szRemoveShowrtClanWonResultMsg", true, ""},
    {"szNoName", true, ""},
    {"szLoading", true, ""},
    {"szMsg6", true, "d"},
    {"szDeleteChaReleaseBefore", false, ""},
    {"szDeleteChaReleaseFinish", false, ""},
    {"szDeleteChaSecessionBefore", false, ""},
    {"szDeleteChaSecessionFinish", false, ""},
    {"szDeleteChaError", true, ""},
    {"szMakeFinishClan", true, "s"},
    {"szClanWon6Down", false, ""},
    {"szClanUserNoMakeMsg", true, "s"},
    {"szMakeFinishClanWon", true, "s"},
    {"ClanServerInspect", true, ""},
    {"szClanUserRelease", true, ""},
    {"szClanMakedowninfo", true, ""},
    {"szClanUserReleaseMsg", true, "s"},
    {"szClanUserRemove", true, "ss"},
    {"szClanWonOver", true, ""},
    {"szMsg7", true, "dd"},
    {"szNoLevel", true, ""},
    {"szRemoveSecond", true, ""},
    {"szRemoveSecondResult", true, ""},
    {"szLeaveClanConfirm", true, ""},
    {"szLeaveClanNoMoney", true, ""},
    {"szLeaveClanSuccess", true, "s"},
    {"szLeaveClanNoLevel", true, ""},
    {"szLeaveClanReConfirm", true, "s"},
    {"szNoLeaveClan", true, ""},
    {"szLeaveClanMessage", true, "ss"},
    {"szLeaveClanDownLevel", true, ""},
    {"szSubChipAppoint", true, "s"},
    {"szSubChipAppointEnd", true, "s"},
    {"szSubChipRelease", true, "s"},
    {"szSubChipReleseEnd", true, "s"},
    {"szNoSubChip", true, ""},
    {"szClanIs4DayCheckMsg", true, "s"},
};

ClanText ClanTexts[CLAN_TEXT_KEY_COUNT];

namespace {

// The key's line end, and a backslash with the line end after it.
constexpr size_t KEY_LINE_END = 2;
constexpr size_t CONTINUATION = 3;

// The first "*" + key in the file, or null.
const char* FindKey(const char* key, const char* file, const char* end) {
    const size_t keyLength = std::strlen(key);
    // The star and the whole key must fit before the end, which keeps the compare inside the file:
    // a five-byte key needs six bytes left.
    for (const char* p = file; p<end&& static_cast<size_t>(end - p)> keyLength; ++p)
        if (*p == '*' && std::memcmp(p + 1, key, keyLength) == 0) return p;
    return nullptr;
}

// Stops at end when fewer than count bytes are left, so p never passes the file.
const char* Skip(const char* p, const char* end, size_t count) {
    return static_cast<size_t>(end - p) < count ? end : p + count;
}

bool ReadWholeFile(const char* path, std::vector<char>& bytes) {
    FILE* file = win_fopen(path, "rb");
    if (!file) return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
    return true;
}

} // namespace

int ReadClanTextEntry(char* dest, const char* key, const char* file, size_t fileSize) {
    if (!dest || !key || !key[0] || !file) return -1;
    const char* end = file + fileSize;
    const char* p = FindKey(key, file, end);
    if (!p) return -1;
    p = Skip(p + 1 + std::strlen(key), end, KEY_LINE_END);
    // Allows one extra byte before the line end: after the key, a space, CR and LF, the two-byte
    // skip stops on the LF, which is passed here.
    if (p < end && *p == '\n') ++p;
    std::string text;
    // Room for one more character than is kept, so the cut never splits one.
    while (p < end && *p && *p != '\r' && *p != '\n' && text.size() < CLAN_TEXT_SIZE + 4) {
        // A backslash breaks the shown line and joins the next file line to it: "One\", CR, LF,
        // "Two" gives one text of two lines.
        if (*p == '\\') {
            text += '\n';
            p = Skip(p, end, CONTINUATION);
            if (p < end && *p == '\n') ++p;
            continue;
        }
        text += *p++;
    }
    const size_t kept = Utf8CutLength(text.data(), text.size(), CLAN_TEXT_SIZE - 1);
    std::memcpy(dest, text.data(), kept);
    dest[kept] = 0;
    return 1;
}

// Counts characters, not bytes, and leaves line feeds out: "ab", a line feed and "cde" give 3 with
// two lines. A null or empty text gives 0 with one line.
int MeasureClanText(const char* text, int* lineCount) {
    int longest = 0, lines = 1, length = 0;
    if (text) {
        const char* end = text + std::strlen(text);
        for (const char* p = text; p < end; p += ClanCharLength(p, end)) {
            if (*p == '\n') {
                ++lines;
                length = 0;
                continue;
            }
            if (++length > longest) longest = length;
        }
    }
    if (lineCount) *lineCount = lines;
    return longest;
}

int LayoutClanText(ClanText& record) {
    int lines = 0;
    const int longest = MeasureClanText(record.text, &lines);
    // Half of the 6 pixel character width goes to each side: a longest line of 20 characters
    // starts at 130 - 60 = 70. From 44 characters on, x is negative.
    record.x = CLAN_TEXT_CENTRE_X - CLAN_TEXT_CHAR_WIDTH * longest;
    record.y = lines == 1   ? CLAN_TEXT_ONE_LINE_Y
               : lines == 2 ? CLAN_TEXT_TWO_LINES_Y
                            : CLAN_TEXT_MORE_LINES_Y;
    return 1;
}

bool ClanTextFitsConversions(const char* text, const char* conversions) {
    if (!text) return true;
    const size_t allowed = conversions ? std::strlen(conversions) : 0;
    size_t used = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        // The test for the terminator comes first because strchr also finds it in the flag set.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        const char c = *p;
        // The letter right after flags, width and precision decides, so "%5d" fits a 'd' while
        // "%ld" and "%*d" do not; a lone "%" at the end is refused.
        if (!c || used >= allowed) return false;
        const char wanted = conversions[used++];
        if (wanted == 's' && c != 's') return false;
        if (wanted == 'd' && c != 'd' && c != 'i') return false;
    }
    return true;
}

int LoadClanTexts() {
    std::vector<char> file;
    if (!ReadWholeFile(CLAN_TEXT_FILE, file)) return -1;
    for (int i = 0; i < CLAN_TEXT_KEY_COUNT; ++i) {
        const ClanTextKeyInfo& key = ClanTextKeys[i];
        ClanText& record = ClanTexts[i];
        // A missing key leaves the record's text as it was, and a placed key is still laid out.
        if (ReadClanTextEntry(record.text, key.key, file.data(), file.size()) == 1 &&
            !ClanTextFitsConversions(record.text, key.conversions)) {
            Logger::Instance()->Log(LOG_ERROR,
                                    "%s: the text of %s is refused: the windows fill it with \"%s\"",
                                    CLAN_TEXT_FILE, key.key, key.conversions);
            // The new text is already in the record, so it is emptied before the layout; a placed
            // key then gets x 130 and y 80.
            record.text[0] = 0;
        }
        if (key.placed) LayoutClanText(record);
    }
    return 1;
}
