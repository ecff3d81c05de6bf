// Free helpers of the base layer: file tests and names, the clipboard, dates, random ranges,
// formatting into fixed buffers, UTF-8 and case helpers, trimming, splitting and searching.
// Helpers that return a static buffer overwrite it at the next call: copy what you keep.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SYSTEMTIME;

// --- Files, names and the clipboard ---
bool FileExists(const std::string& path);    // the file opens for binary reading
long GetFileLength(const std::string& path); // 0 when the file does not open
// A relative path that stays inside the game folder: no drive, no leading separator, no "..".
bool IsPathInsideGameFolder(const char* path);
// The text after the last '.', lower-cased, trailing white space removed; empty without a '.'
// or when a '/' or '\' follows the last '.'.
std::string GetFileExtension(const std::string& name);
// Writes the name with everything after its last '.' replaced by the extension (or '.' and the
// extension appended) into output, cut to outputSize - 1 bytes.
void ChangeFileExtension(const char* name, const char* extension, char* output, size_t outputSize);
// The name with the text after its last '.' replaced; unchanged without a '.' or ending in one.
std::string ReplaceExtension(const std::string& name, const std::string& extension);
bool IsNullText(const char* text); // empty or "NULL"
// The clipboard's text, empty when it holds none or cannot be opened.
std::string GetClipboardText();
// Puts the text on the clipboard, cut to its 99 first bytes (never inside a UTF-8 character).
void SetClipboardText(const char* text);

// --- Dates ---
constexpr size_t DATE_TIME_SIZE = 20;
// The local date and time as "MM/DD/YY HH:MM:SS" into a buffer of DATE_TIME_SIZE bytes.
void FormatDateTime(char* buffer);
const char* GetWeekdayName(int day); // 0 Sunday .. 6 Saturday; "" for any other number
int GetDaysInMonth(int month, int year);
// Seconds from 1970-01-01 00:00:00 to the date-time taken as it stands (no time zone);
// 0 for null. See the definition for dates outside the 32-bit range.
uint32_t DateToSeconds(const SYSTEMTIME* time);

// --- Random ranges over the runtime's 15-bit rand ---
// Kept in Base: the particle code has its own RandomFloat and RandomInt with other rules.
namespace Base {
double RandomDouble(double a, double b); // a .. b, both ends included
float RandomFloat(float a, float b);
int RandomInt(int a, int b); // a .. b - 1 for b above a
short RandomShort(short a, short b);
uint32_t RandomUInt(uint32_t a, uint32_t b);
} // namespace Base

// --- Formatting ---
// printf into a buffer of size bytes (size > 0): a result too long is cut to fit, never inside a
// UTF-8 character. The length written, or -1 (and the buffer empty) on a format error.
int FormatInto(char* buffer, size_t size, const char* format, va_list args);
// printf into a 4096-byte static buffer, cut to 4095 bytes.
char* FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The value with thousands separators in a 128-byte static buffer ("1,234,567").
char* FormatNumberCommas(int64_t value);
// The value with thousands separators into buffer; "ERROR BUFFER LENGTH" (cut to the buffer)
// when it does not fit. Nothing happens for a size below 1.
void FormatInt64Commas(int64_t value, char* buffer, size_t size);
// "1 hour, 2 minutes and 5 seconds" in a 512-byte static buffer; empty for 0 or less.
char* FormatDuration(int64_t seconds);
// The index-th blank-separated word after the command word (counted from 1; "..." quotes a word
// with blanks). Returns the byte position where it starts, 0 when there is none; with an output
// of ARGUMENT_SIZE bytes the word is copied there (without its quotes, cut to fit).
constexpr size_t ARGUMENT_SIZE = 256;
int GetArgument(const char* text, int index, char* output);

// --- UTF-8, case, trimming, splitting, searching ---
std::string WideToUtf8(const std::u16string& text);
// The length (2 to 4) of the well-formed UTF-8 sequence of more than one byte at p, ending before
// end; 0 for a plain byte, a stray or overlong one, a surrogate or a cut sequence.
int Utf8SequenceLength(const unsigned char* p, const unsigned char* end);
// The UTF-8 character starting at the byte index; empty when there is none or it is cut short.
std::string GetUtf8Char(const std::string& text, size_t index);
// The same for a text of a given length, in an 8-byte static buffer; null when there is none.
const char* GetUtf8CharAt(const char* text, int length, int index, int* byteCount);
void ToLowerChar(char& c);
void ToUpperChar(char& c);
char* ToLowerInPlace(char* text);
char* ToUpperInPlace(char* text);
std::string ToLowerCopy(const std::string& text);
// The destination must hold strlen(source) + 1 bytes.
void ToLowerCopyTo(const char* source, char* destination);
// The first count bytes agree with ASCII letters folded; texts that end together agree.
bool EqualsIgnoreCaseN(const char* a, const char* b, size_t count);
size_t StrNLength(const char* text, size_t maximum);
std::string& TrimLeft(std::string& text);
std::string& TrimRight(std::string& text);
std::string& TrimString(std::string& text);
// The pieces between delimiters; a trailing delimiter gives no empty last piece.
std::vector<std::string> SplitString(const std::string& text, char delimiter);
// Whether the pattern occurs anywhere in the text.
bool ContainsText(const char* text, const char* pattern);
bool ContainsTextIgnoreCase(const char* text, const char* pattern);
inline int MinInt(int a, int b) {
    return a < b ? a : b;
}
inline int MaxInt(int a, int b) {
    return a > b ? a : b;
}

// Circular ease-in-out from start to start + change over the duration.
float EaseInOutCirc(float t, float start, float change, float duration);

// The one cut of UTF-8 text for every fixed buffer: the length of text cut to at most maximum
// bytes without splitting a character. Reads text[maximum] when length is larger.
size_t Utf8CutLength(const char* text, size_t length, size_t maximum);
// For a text whose bytes after the cut are already gone (a formatter's truncated output): its
// length less a character left incomplete at its end.
size_t Utf8CompleteLength(const char* text, size_t length);

// The key of the name caches: S | (((Q << 8) | L) << 16) over the bytes of the text.
uint32_t GetNameHash(const char* text);
