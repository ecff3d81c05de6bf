#include "gamedata/word_lists.h"

#include "win32.h"

#include <cstdio>
#include <cstring>
#include <string>

WordList WordLists[WORD_LIST_COUNT];

// The scrambled loader's mask; nothing reads a scrambled list back, so any value serves.
static const unsigned char SCRAMBLE_MASK = 0x5A;
// Lines are read in pieces of at most this many characters.
static const int LINE_CHARS = 127;

// Bytes of the UTF-8 character at p; a broken sequence counts as one byte, and the text's
// terminator is never stepped over.
static int CharLength(const char* p) {
    unsigned char c = (unsigned char)*p;
    int length = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
    for (int i = 1; i < length; i++)
        if (((unsigned char)p[i] & 0xC0) != 0x80) return 1;
    return length;
}

static bool IsFieldEnd(char c, char separator) {
    return c == 0 || c == '\n' || c == '\r' || c == separator;
}

const char* ReadField(const char* text, char separator, char* output, int outputSize) {
    if (!text) return text;
    while (*text && *text == separator)
        text++;
    int length = 0;
    bool full = false;
    while (!IsFieldEnd(*text, separator)) {
        int step = CharLength(text);
        if (!full && output && length + step < outputSize) {
            memcpy(output + length, text, step);
            length += step;
        } else {
            full = true;
        }
        text += step;
    }
    if (output && outputSize > 0) output[length] = 0;
    return text;
}

void RemoveDelimiters(const char* text, char* output, const char* delimiters) {
    if (!output) return;
    char* out = output;
    if (text) {
        while (*text) {
            int step = CharLength(text);
            if (step > 1 || !delimiters || !strchr(delimiters, *text)) {
                memcpy(out, text, step);
                out += step;
            }
            text += step;
        }
    }
    *out = 0;
}

// One line of a list, as spans of the list's text.
struct ListLine {
    const char* word;
    int wordLength;
    const char* replacement;
    int replacementLength; // 0: the line has no replacement
};

// Parses the line at *cursor and advances the cursor past its line feed; false at the list's end.
static bool NextListLine(const char** cursor, ListLine* line) {
    const char* p = *cursor;
    if (!*p) return false;
    const char* end = p;
    while (*end && *end != '\n')
        end++;
    *cursor = *end ? end + 1 : end;

    const char* field = p;
    while (field < end && *field == '\t')
        field++;
    const char* fieldEnd = ReadField(field, '\t', nullptr, 0);
    line->word = field;
    line->wordLength = (int)(fieldEnd - field);
    const char* second = fieldEnd;
    while (second < end && *second == '\t')
        second++;
    const char* secondEnd = ReadField(second, '\t', nullptr, 0);
    line->replacement = second;
    line->replacementLength = (int)(secondEnd - second);
    return true;
}

// First position at or after `from` (a character start) where word starts a character of text.
static size_t FindAtCharStart(const std::string& text, const char* word, int wordLength, size_t from) {
    // Mend: every character start is tried, the last one included: skipping it would leave a
    // one-byte listed word that ends the text in place.
    for (size_t pos = from; pos < text.size(); pos += CharLength(text.c_str() + pos))
        if (text.compare(pos, wordLength, word, wordLength) == 0) return pos;
    return std::string::npos;
}

static int CountChars(const char* text, int length) {
    int count = 0;
    for (int i = 0; i < length; i += CharLength(text + i))
        count++;
    return count;
}

static int LoadList(int list, const char* path, bool scrambled) {
    if (list < 0 || list >= WORD_LIST_COUNT) return 0;
    WordList& words = WordLists[list];
    if (words.refused) return 0;
    FILE* file = path ? win_fopen(path, "r") : nullptr;
    if (!file) {
        fprintf(stderr, "! can't open [%s]\n", path ? path : "");
        return 0;
    }
    int used = 0;
    words.text[0] = 0;
    char line[LINE_CHARS + 1];
    while (fgets(line, sizeof(line), file)) {
        if (line[0] == '\n') continue;
        int length = (int)strlen(line);
        if (used + length >= WORD_LIST_SIZE) {
            fprintf(stderr, "! %s is too long, pass.\n", path);
            words.text[WORD_LIST_SIZE - 1] = 0;
            break;
        }
        for (int i = 0; i < length; i++) {
            unsigned char c = (unsigned char)line[i];
            if (scrambled) {
                words.checksum = (int32_t)((uint32_t)words.checksum + (uint32_t)(int32_t)(int8_t)c);
                c ^= SCRAMBLE_MASK;
            }
            words.text[used + i] = (char)c;
        }
        used += length;
        words.text[used] = 0;
    }
    fclose(file);
    fprintf(stderr, "* parsing [%s]. %d bytes read\n", path, used);
    return words.checksum;
}

int LoadWordList(int list, const char* path) {
    return LoadList(list, path, false);
}

int LoadWordListScrambled(int list, const char* path) {
    return LoadList(list, path, true);
}

int GetWordListChecksum(int list) {
    if (list < 0 || list >= WORD_LIST_COUNT) return 0;
    return WordLists[list].checksum;
}

int ContainsListedWord(int list, const char* text) {
    if (!text || list < 0 || list >= WORD_LIST_COUNT) return 0;
    const char* cursor = WordLists[list].text;
    ListLine line;
    while (NextListLine(&cursor, &line)) {
        // Mend: a line without a word would match every text, and in the censors loop on the
        // empty match for ever; such a line lists nothing.
        if (line.wordLength == 0) continue;
        // Mend: every character start is tried, the last one included: skipping it lets a
        // one-byte listed word that ends the text through as unlisted.
        for (const char* p = text; *p; p += CharLength(p))
            if (strncmp(p, line.word, line.wordLength) == 0) return 1;
    }
    return 0;
}

// Copies work back into text, cut at `limit` bytes on a character boundary.
static void CopyBack(char* text, const std::string& work, int limit) {
    size_t length = 0;
    while (length < work.size()) {
        size_t step = CharLength(work.c_str() + length);
        if (length + step > (size_t)limit) break;
        length += step;
    }
    memcpy(text, work.data(), length);
    text[length] = 0;
}

char* CensorText(char* text, int limit) {
    if (!text || limit < 1 || limit > WORD_LIST_MAX_LIMIT) return text;
    if (!ContainsListedWord(0, text)) return text;

    std::string work(strlen(text) + 1, '\0');
    RemoveDelimiters(text, work.data(), " ");
    work.resize(strlen(work.c_str()));

    const char* cursor = WordLists[0].text;
    ListLine line;
    while (NextListLine(&cursor, &line)) {
        if (line.wordLength == 0) continue;
        size_t pos = 0;
        while ((pos = FindAtCharStart(work, line.word, line.wordLength, pos)) != std::string::npos) {
            // A word without a replacement refuses the text: null, and the text stays as the
            // caller wrote it.
            if (line.replacementLength == 0) return nullptr;
            size_t replacedLength = work.size() - line.wordLength + line.replacementLength;
            if (replacedLength > (size_t)limit) {
                work.erase(pos, line.wordLength);
            } else {
                work.replace(pos, line.wordLength, line.replacement, line.replacementLength);
                pos += line.replacementLength; // a replacement holding the word is not replaced again
            }
        }
    }
    CopyBack(text, work, limit);
    return text;
}

char* CensorTextStars(char* text, int limit) {
    if (!text || limit < 1 || limit > WORD_LIST_MAX_LIMIT) return text;
    if (!ContainsListedWord(0, text)) return text;

    std::string work(text);
    const char* cursor = WordLists[0].text;
    ListLine line;
    while (NextListLine(&cursor, &line)) {
        if (line.wordLength == 0) continue;
        int stars = CountChars(line.word, line.wordLength);
        size_t pos = 0;
        while ((pos = FindAtCharStart(work, line.word, line.wordLength, pos)) != std::string::npos) {
            work.replace(pos, line.wordLength, stars, '*');
            pos += stars;
        }
    }
    CopyBack(text, work, limit);
    return text;
}
