// Small text helpers of the clan windows: the note cut, the key-and-value replies of the clan
// web service, the leader menu's banish list and the line files of the leader and member menus.
// Text is UTF-8: a character is one UTF-8 sequence, never split.
#pragma once

#include <cstddef>
#include <cstdint>

// The byte length of the character at text (at least 1, never past end).
int ClanCharLength(const char* text, const char* end);

// Copies text, at most count bytes of it (less when it ends first), into a field of size bytes,
// cut at a character's end and terminated; a null text empties the field.
void CopyClanText(char* field, size_t size, const char* text, size_t count = SIZE_MAX);
template <size_t N> void CopyClanText(char (&field)[N], const char* text, size_t count = SIZE_MAX) {
    CopyClanText(field, N, text, count);
}

// Clan notes keep at most this many bytes.
constexpr int CLAN_NOTE_LIMIT = 79;
// Shortens a note of 80 bytes or more to at most 79 bytes, at a character's end.
void CutClanNote(char* text);

// The value of key ("CName=" and the like) in a reply: the word after it (spaces skipped, up to
// the next white space) into dest, cut to destSize - 1 bytes: 1 (an empty word at the reply's end).
// 0 when the key's line ends before a word starts (dest unchanged), -1 when the key is absent (dest
// unchanged).
int ReadClanReplyValue(const char* key, const char* reply, char* dest, size_t destSize);
template <size_t N> int ReadClanReplyValue(const char* key, const char* reply, char (&dest)[N]) {
    return ReadClanReplyValue(key, reply, dest, N);
}
// Everything after key up to the next carriage return (spaces included) into dest, cut to
// destSize - 1 bytes: 1; -1 when the key is absent (dest unchanged).
int ReadClanReplyLine(const char* key, const char* reply, char* dest, size_t destSize);
template <size_t N> int ReadClanReplyLine(const char* key, const char* reply, char (&dest)[N]) {
    return ReadClanReplyLine(key, reply, dest, N);
}

// The member names of the leader menu's banish list ("clwon1=<name>&clwon2=<name>..."): the value
// of each pair, at most five, each cut to its field. The keys carry a one-digit number, so every
// pair after the first begins with the 8 characters "&clwonN=".
constexpr int CLAN_WEB_PARAM_COUNT = 5;
constexpr int CLAN_WEB_PARAM_SIZE = 64;
constexpr int CLAN_WEB_PAIR_HEAD = 8;
extern char ClanWebParams[CLAN_WEB_PARAM_COUNT][CLAN_WEB_PARAM_SIZE];
// Clears the fields; copies what follows the first "=" into the first field, and at each "&"
// skips the next pair's 8 head characters and goes on in the next field. The number of fields
// begun (0 for a text without "=").
int SplitClanWebParams(const char* text);

// The lines of a text file of the leader and member menus: carriage returns ignored, empty lines
// not kept, at most 100 lines of 259 bytes (the rest dropped).
constexpr int CLAN_TEXT_LINE_COUNT = 100;
constexpr int CLAN_TEXT_LINE_SIZE = 260;
extern char ClanTextLines[CLAN_TEXT_LINE_COUNT][CLAN_TEXT_LINE_SIZE];
extern int ClanTextLineCount;
// Reads the file (a missing one is created empty and gives no lines): the line count.
int ReadClanTextLines(const char* path);
