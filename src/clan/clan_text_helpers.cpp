#include "clan/clan_text_helpers.h"

#include "base/string_utils.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

char ClanWebParams[CLAN_WEB_PARAM_COUNT][CLAN_WEB_PARAM_SIZE];
char ClanTextLines[CLAN_TEXT_LINE_COUNT][CLAN_TEXT_LINE_SIZE];
int ClanTextLineCount = 0;

namespace {

bool IsReplySpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

void CopyClanText(char* field, size_t size, const char* text, size_t count) {
    if (!field || size == 0) return;
    const size_t length = text ? strnlen(text, count) : 0;
    const size_t kept = length ? Utf8CutLength(text, length, size - 1) : 0;
    if (kept) std::memcpy(field, text, kept);
    field[kept] = 0;
}

int ClanCharLength(const char* text, const char* end) {
    if (!text || text >= end) return 1;
    const unsigned char lead = static_cast<unsigned char>(*text);
    if (!IsDBCSLeadByte(lead)) return 1;
    const int length = plat::Utf8SequenceLength(lead);
    if (length > end - text) return 1;
    for (int i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return length;
}

void CutClanNote(char* text) {
    if (!text) return;
    const size_t length = std::strlen(text);
    if (length <= CLAN_NOTE_LIMIT) return;
    text[Utf8CutLength(text, length, CLAN_NOTE_LIMIT)] = 0;
}

int ReadClanReplyValue(const char* key, const char* reply, char* dest, size_t destSize) {
    if (!key || !key[0] || !reply) return -1;
    const char* at = std::strstr(reply, key);
    if (!at) return -1;
    const char* p = at + std::strlen(key);
    while (IsReplySpace(*p))
        ++p;
    // The key's line ends before a word starts: no value. At the reply's end the word is empty
    // and the field is emptied like any other value.
    if (*p == '\n') return 0;
    const char* word = p;
    while (*p && !IsReplySpace(*p) && *p != '\n')
        ++p;
    CopyClanText(dest, destSize, word, static_cast<size_t>(p - word));
    return 1;
}

int ReadClanReplyLine(const char* key, const char* reply, char* dest, size_t destSize) {
    if (!key || !key[0] || !reply) return -1;
    const char* at = std::strstr(reply, key);
    if (!at) return -1;
    const char* start = at + std::strlen(key);
    const char* end = std::strchr(start, '\r');
    CopyClanText(dest, destSize, start, end ? static_cast<size_t>(end - start) : std::strlen(start));
    return 1;
}

int SplitClanWebParams(const char* text) {
    std::memset(ClanWebParams, 0, sizeof ClanWebParams);
    if (!text) return 0;
    const char* p = std::strchr(text, '=');
    if (!p) return 0;
    ++p;
    int field = 0;
    size_t length = 0;
    while (*p) {
        if (*p != '&') {
            // Mend: a name longer than its field ran into the next field and past the last; it is
            // cut to the field.
            if (length < CLAN_WEB_PARAM_SIZE - 1) ClanWebParams[field][length++] = *p;
            ++p;
            continue;
        }
        // Mend: a sixth name has no field to go to; the text ends with the fifth.
        if (++field >= CLAN_WEB_PARAM_COUNT) return CLAN_WEB_PARAM_COUNT;
        length = 0;
        // "&clwonN=": the pair's separator, its one-digit key and its "=". Mend: a text that ends
        // inside them is not read past its end.
        for (int skipped = 0; skipped < CLAN_WEB_PAIR_HEAD && *p; ++skipped)
            ++p;
    }
    return field + 1;
}

int ReadClanTextLines(const char* path) {
    std::memset(ClanTextLines, 0, sizeof ClanTextLines);
    ClanTextLineCount = 0;
    if (!path) return 0;
    FILE* file = win_fopen(path, "rb");
    if (!file) {
        // A missing file is made, empty, so that the menus find it from then on.
        if (FILE* made = win_fopen(path, "wb")) std::fclose(made);
        return 0;
    }
    char line[CLAN_TEXT_LINE_SIZE * 4];
    size_t length = 0;
    const auto store = [&] {
        if (length && ClanTextLineCount < CLAN_TEXT_LINE_COUNT)
            CopyClanText(ClanTextLines[ClanTextLineCount++], CLAN_TEXT_LINE_SIZE, line, length);
        length = 0;
    };
    int c;
    while ((c = std::fgetc(file)) != EOF && ClanTextLineCount < CLAN_TEXT_LINE_COUNT) {
        if (c == '\r') continue;
        if (c == '\n') {
            store();
            continue;
        }
        // Bytes past the line's room are dropped; the cut keeps whole characters.
        if (length < sizeof line) line[length++] = static_cast<char>(c);
    }
    store();
    std::fclose(file);
    return ClanTextLineCount;
}
