// Two word lists loaded from text files, and tests and replacements of their words in a text
// such as a chat message. A line of a list is a word, optionally a tab and its replacement;
// further tab-separated fields are ignored.
#pragma once

#include <cstdint>

#define WORD_LIST_COUNT 2
#define WORD_LIST_SIZE 32768
// Longest text the censoring functions take as their limit.
#define WORD_LIST_MAX_LIMIT 32767

struct WordList {
    char text[WORD_LIST_SIZE]; // the loaded lines, each with its line feed, then a zero
    int32_t refused;           // while non-zero the list cannot be loaded
    int32_t checksum;          // running sum of the bytes the scrambled loader read; never reset
};

// The first (index 0) and the second (index 1) list.
extern WordList WordLists[WORD_LIST_COUNT];

// Loads a text file into a list, replacing its content; returns the list's checksum, or 0 when
// the list is refused, the index is not a list or the file does not open.
int LoadWordList(int list, const char* path);
// The same, but the list stores every byte masked and adds every byte read to its checksum.
int LoadWordListScrambled(int list, const char* path);
int GetWordListChecksum(int list);

// 1 when text holds the first field of a line of the list (matched at character starts), else 0.
int ContainsListedWord(int list, const char* text);

// Rewrites text in place with the first list's replacements; the blanks of a censored text are
// removed. A replacement that would make the text longer than `limit` (1..WORD_LIST_MAX_LIMIT)
// bytes deletes the word instead, and the result is cut at `limit` bytes: the buffer holds
// limit + 1 bytes, or the text as it came when that is longer. A word whose line has no
// replacement refuses the text: null, and the text is left as it was. Else returns text.
char* CensorText(char* text, int limit);
// Rewrites text in place, covering each word of the first list with one '*' per character, cut at
// `limit` bytes as CensorText cuts. Returns text.
char* CensorTextStars(char* text, int limit);

// Copies text to output (room for strlen(text) + 1 bytes), leaving out every one-byte character
// that is in the delimiter set; multi-byte characters are copied whole.
void RemoveDelimiters(const char* text, char* output, const char* delimiters);

// Skips leading separators, copies the field up to the next separator, line end or text end into
// output (at most outputSize - 1 bytes, never cutting a character) and returns where it stopped.
const char* ReadField(const char* text, char separator, char* output, int outputSize);
