/*
 * Gathers helpers for text, paths, the clipboard, dates, random numbers and formatting. CopyCut
 * and FormatInto shorten text through the two UTF-8 length functions, so that a cut does not split
 * a character. FormatText, FormatNumberCommas, FormatDuration and GetUtf8CharAt each return a
 * static buffer of their own: the result lasts until the next call of the same function, and
 * threads share it.
 */
#include "base/string_utils.h"

#include "win32.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Continuation bytes have the form 10xxxxxx, so the top two bits decide.
bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The byte count of the UTF-8 character a lead byte starts; 0 when it is no lead byte.
int Utf8LeadLength(unsigned char c) {
    // Only the leading bits are tested: 0xC0 counts as a two-byte lead here, though
    // Utf8SequenceLength refuses it.
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 0;
}

// Copies at most maximum bytes of text (without splitting a character) and a terminating zero.
void CopyCut(char* output, const char* text, size_t length, size_t maximum) {
    // The output must hold maximum + 1 bytes, as the zero comes on top of the maximum.
    size_t n = Utf8CutLength(text, length, maximum);
    memcpy(output, text, n);
    output[n] = '\0';
}

} // namespace

// Looks back from the end, over at most three continuation bytes, for the last lead byte and drops
// that character when it needs more bytes than are left. For 61 E2 82 the lead is at 1 and needs 3
// bytes, 1 + 3 > 3, so the result is 1. When no lead byte is found the length is kept.
size_t Utf8CompleteLength(const char* text, size_t length) {
    if (length == 0) return 0;
    size_t start = length - 1;
    for (int back = 0; back < 3 && start > 0 && IsContinuationByte(static_cast<unsigned char>(text[start]));
         ++back)
        --start;
    size_t need = static_cast<size_t>(Utf8LeadLength(static_cast<unsigned char>(text[start])));
    return need > 0 && start + need > length ? start : length;
}

size_t Utf8CutLength(const char* text, size_t length, size_t maximum) {
    if (length <= maximum) return length;
    size_t cut = maximum;
    // text[cut] is the first byte to be dropped; while it is a continuation byte the cut lies
    // inside a character. With 61 E2 82 AC and a maximum of 3 the cut moves from 3 to 1.
    while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(text[cut])))
        --cut;
    return cut;
}

// --- Files, names and the clipboard ---

bool IsPathInsideGameFolder(const char* path) {
    // Rooted paths and any path with a colon, such as one with a drive letter, are refused.
    if (!path || !path[0] || path[0] == '\\' || path[0] == '/' || std::strchr(path, ':')) return false;
    // The test is on the text alone, so a name like "a..b" is refused too.
    return std::strstr(path, "..") == nullptr;
}

bool FileExists(const std::string& path) {
    // The test is an open for reading, so a file that exists but cannot be opened counts as
    // absent.
    FILE* file = win_fopen(path.c_str(), "rb");
    if (!file) return false;
    fclose(file);
    return true;
}

long GetFileLength(const std::string& path) {
    FILE* file = win_fopen(path.c_str(), "rb");
    if (!file) return 0;
    fseek(file, 0, SEEK_END);
    long length = ftell(file);
    fclose(file);
    // 0 stands for an empty file, one that could not be opened and a failed ftell alike.
    return length < 0 ? 0 : length;
}

std::string GetFileExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::string();
    // A separator after the last dot means the dot belongs to a folder: "data.v/readme" has no
    // extension.
    if (name.find_first_of("/\\", dot) != std::string::npos) return std::string();
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return TrimRight(extension);
}

void ChangeFileExtension(const char* name, const char* extension, char* output, size_t outputSize) {
    if (!output || outputSize == 0) return;
    // The result is built in a string of its own, so output may be the same buffer as name.
    std::string result = name ? name : "";
    size_t dot = result.rfind('.');
    // The dot is kept or added here, so the extension is passed without one: "a.bmp" and "a" with
    // "tga" both give "a.tga".
    if (dot != std::string::npos)
        result.erase(dot + 1);
    else
        result += '.';
    result += extension ? extension : "";
    CopyCut(output, result.data(), result.size(), outputSize - 1);
}

std::string ReplaceExtension(const std::string& name, const std::string& extension) {
    size_t dot = name.rfind('.');
    // Unlike ChangeFileExtension, a name with no extension, or one that ends in its dot, comes
    // back unchanged.
    if (dot == std::string::npos || dot + 1 == name.size()) return name;
    return name.substr(0, dot + 1) + extension;
}

bool IsNullText(const char* text) {
    // The word counts as null only in capitals.
    return !text || text[0] == '\0' || strcmp(text, "NULL") == 0;
}

std::string GetClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    // The handle stays the clipboard's own: it is locked and unlocked but not freed, and the text
    // is copied before the clipboard is closed.
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data) {
        const char* locked = static_cast<const char*>(GlobalLock(data));
        if (locked) {
            // Another program's block need not end in a zero: never read past its size.
            text.assign(locked, strnlen(locked, GlobalSize(data)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const char* text) {
    constexpr size_t CLIPBOARD_BLOCK_SIZE = 100;
    if (!text) text = "";
    // SetClipboardData needs a movable block. Until that call succeeds the block is ours, so each
    // earlier failure has to free it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, CLIPBOARD_BLOCK_SIZE);
    if (!block) return;
    char* locked = static_cast<char*>(GlobalLock(block));
    if (!locked) {
        GlobalFree(block);
        return;
    }
    memset(locked, 0, CLIPBOARD_BLOCK_SIZE);
    // At most 99 bytes of the text are kept, followed by the zero.
    CopyCut(locked, text, strlen(text), CLIPBOARD_BLOCK_SIZE - 1);
    // The block is filled and unlocked before the clipboard is opened, which keeps the clipboard
    // from other programs for a shorter time.
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block); // not taken over: still ours
    CloseClipboard();
}

// --- Dates ---

void FormatDateTime(char* buffer) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Every field is kept to two digits so the text always has its 17 characters.
    snprintf(buffer, DATE_TIME_SIZE, "%02u/%02u/%02u %02u:%02u:%02u", now.wMonth % 100u, now.wDay % 100u,
             now.wYear % 100u, now.wHour % 100u, now.wMinute % 100u, now.wSecond % 100u);
}

const char* GetWeekdayName(int day) {
    static const char* const DayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // A day outside 0..6 gives an empty text and not null, so the result can be printed as it is.
    return day >= 0 && day < 7 ? DayNames[day] : "";
}

int GetDaysInMonth(int month, int year) {
    // Century years are leap years only when 400 divides them: 2000 has 29 days, 1900 has 28.
    if (month == 2) return (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    // A month outside 1..12 also ends here and gives 31.
    return 31;
}

uint32_t DateToSeconds(const SYSTEMTIME* time) {
    if (!time) return 0;
    // A count of its own, not seconds since an epoch: every month is taken as month x its own
    // length in days, all in unsigned 32-bit arithmetic.
    uint32_t month = time->wMonth;
    // The 5th of March gives 3 x 31 + 5 = 98 days.
    uint32_t days = month * static_cast<uint32_t>(GetDaysInMonth(time->wMonth, time->wYear)) + time->wDay;
    return ((days * 24u + time->wHour) * 60u + time->wMinute) * 60u + time->wSecond;
}

// --- Random ranges ---

namespace Base {

double RandomDouble(double a, double b) {
    if (a == b) return a;
    // The draw is 0..32767, so the quotient runs from 0 to 1 and both ends of the range can come
    // up.
    return win_rand() / 32767.0 * (b - a) + a;
}

float RandomFloat(float a, float b) {
    if (a == b) return a;
    return static_cast<float>(win_rand()) / 32767.0f * (b - a) + a;
}

int RandomInt(int a, int b) {
    // Equal ends return early, as the remainder below would divide by zero.
    if (a == b) return a;
    // At most 32767 * 65537, which stays below 2^31.
    return a + (win_rand() * 65537) % (b - a);
}

short RandomShort(short a, short b) {
    if (a == b) return a;
    // Like RandomInt it leaves the upper end out: 3 and 7 give 3..6.
    short range = static_cast<short>(b - a);
    if (range == 0) return a;
    return static_cast<short>(a + static_cast<short>(win_rand()) % range);
}

uint32_t RandomUInt(uint32_t a, uint32_t b) {
    if (a == b) return a;
    // Each RandomInt call gives 0..32767, so a half is the sum of two draws, 0..65534. Two such
    // halves make the 32-bit value that is reduced to the range, b left out.
    uint32_t low = static_cast<uint32_t>(RandomInt(0, 0x8000) + RandomInt(0, 0x8000)) & 0xFFFFu;
    uint32_t high = static_cast<uint32_t>(RandomInt(0, 0x8000) + RandomInt(0, 0x8000)) & 0xFFFFu;
    return ((high << 16) | low) % (b - a) + a;
}

} // namespace Base

// --- Formatting ---

int FormatInto(char* buffer, size_t size, const char* format, va_list args) {
    const int written = vsnprintf(buffer, size, format ? format : "", args);
    if (written < 0) {
        buffer[0] = '\0';
        return -1;
    }
    // vsnprintf returns the length it wanted to write, so a value of size or more means the text
    // was cut.
    if (static_cast<size_t>(written) < size) return written;
    // The formatter dropped the bytes after the cut, so the end is judged by what is left.
    const size_t n = Utf8CompleteLength(buffer, size - 1);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

char* FormatText(const char* format, ...) {
    // Holds 4095 bytes of text. An earlier result must not be passed as an argument, since it
    // would be read while it is overwritten.
    static char buffer[4096];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

char* FormatNumberCommas(int64_t value) {
    // The longest result has 19 digits, 6 commas and a sign, 26 characters, so the error text
    // cannot come up here.
    static char buffer[128];
    memset(buffer, 0, sizeof(buffer));
    FormatInt64Commas(value, buffer, sizeof(buffer));
    return buffer;
}

void FormatInt64Commas(int64_t value, char* buffer, size_t size) {
    if (!buffer || size < 1) return;
    memset(buffer, 0, size);
    bool negative = value < 0;
    // The magnitude is taken unsigned: the most negative value has no positive counterpart.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    int count = snprintf(digits, sizeof(digits), "%" PRIu64, magnitude);
    // The digits before the first comma, 1 to 3. For 1234567 the count is 7 and lead is 1, so (7 -
    // 1) / 3 = 2 commas are needed, 9 characters in all and a buffer of at least 10.
    int lead = count % 3 == 0 ? 3 : count % 3;

    // Mend: the sign is counted before anything is written: a negative value whose digits just
    // fill the buffer would otherwise be moved right past its end. The magnitude is taken
    // unsigned so the most negative value is not mangled either.
    // Both the sign and the separators must fit with the terminating zero.
    size_t needed = static_cast<size_t>(count + (count - lead) / 3 + (negative ? 1 : 0));
    if (needed >= size) {
        // snprintf cuts the error text as well when the buffer is shorter than it.
        snprintf(buffer, size, "%s", "ERROR BUFFER LENGTH");
        return;
    }
    size_t at = 0;
    if (negative) buffer[at++] = '-';
    for (int i = 0; i < count; ++i) {
        // With lead 1 the commas go before digits 1 and 4, which gives "1,234,567".
        if (i >= lead && (i - lead) % 3 == 0) buffer[at++] = ',';
        buffer[at++] = digits[i];
    }
}

// Joins the parts that are not zero: 3661 gives "1 hour, 1 minute and 1 second", 3660 gives "1
// hour and 1 minute". Hours are not turned into days, so 90000 gives "25 hours". Zero or less
// gives an empty text.
char* FormatDuration(int64_t seconds) {
    static char buffer[512];
    memset(buffer, 0, sizeof(buffer));
    if (seconds <= 0) return buffer;
    int64_t hours = seconds / 3600;
    int64_t minutes = seconds / 60 % 60;
    int64_t secs = seconds % 60;
    size_t at = 0;
    auto append = [&](const char* format, auto... args) {
        int n = snprintf(buffer + at, sizeof(buffer) - at, format, args...);
        // snprintf returns the wanted length even when it cuts, so the position is held at the
        // last byte and the size left stays at least 1.
        if (n > 0) at = std::min(sizeof(buffer) - 1, at + static_cast<size_t>(n));
    };
    if (hours > 0) append("%" PRId64 " hour%s", hours, hours == 1 ? "" : "s");
    if (minutes > 0) {
        if (hours > 0) append("%s", secs > 0 ? ", " : " and ");
        append("%" PRId64 " minute%s", minutes, minutes == 1 ? "" : "s");
    }
    if (secs > 0) {
        if (hours > 0 || minutes > 0) append("%s", " and ");
        append("%" PRId64 " second%s", secs, secs == 1 ? "" : "s");
    }
    return buffer;
}

// Finds the argument after the index-th separating blank, so index 1 is the second word. In '/cmd
// "a b" c' index 1 gives a b and returns 5, the place of the opening quote; index 2 gives c and
// returns 11. 0 means not found. The output, if given, must hold ARGUMENT_SIZE bytes.
int GetArgument(const char* text, int index, char* output) {
    if (!text || !text[0]) return 0;
    int count = 0;
    bool quoted = false;
    for (int i = 0; text[i]; ++i) {
        char next = text[i + 1];
        if (text[i] != ' ') {
            // A closing quote is noticed from the character before it, so that the blank after the
            // quote separates again.
            if (next == '"') quoted = false;
            continue;
        }
        bool counted = false;
        if (!quoted) {
            ++count;
            counted = true;
            if (next == ' ') { // a run of blanks separates once
                --count;
                counted = false;
            }
        }
        // A quote after a blank opens a quoted part, or closes one whose last character is a
        // blank.
        if (next == '"') quoted = !quoted;
        // A blank at the very end starts no argument.
        if (!counted || next == ' ' || next == '\0' || count != index) continue;

        int position = i + 1;
        if (output) {
            const char* start = text + position;
            const char* end;
            if (*start == '"') {
                ++start;
                end = strchr(start, '"');
            } else {
                end = strchr(start, ' ');
            }
            // Without a closing quote or a further blank the argument runs to the end of the text.
            if (!end) end = start + strlen(start);
            CopyCut(output, start, static_cast<size_t>(end - start), ARGUMENT_SIZE - 1);
        }
        return position;
    }
    return 0;
}

// --- UTF-8, case, trimming, splitting, searching ---

int Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    if (!p || p >= end) return 0;
    const unsigned lead = p[0];
    int length = 0;
    uint32_t code = 0;
    // C0 and C1 are left out, since they could only start an overlong form of a one-byte
    // character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    // Has to come before the loop, which would otherwise read past end.
    if (end - p < length) return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = code << 6 | (p[i] & 0x3F);
    }
    // The smallest code that needs this length; E0 80 80 decodes to 0, below 0x800, and is refused
    // as overlong. Surrogates are refused with it.
    const uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::string WideToUtf8(const std::u16string& text) {
    if (text.empty()) return std::string();
    int length = static_cast<int>(text.size());
    // The first call only measures. As the length is passed explicitly, no terminating zero is
    // counted or written, and the string has exactly the converted size.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

// The index counts bytes, not characters; one that falls inside a character, or on a character cut
// off by the end, gives an empty string.
std::string GetUtf8Char(const std::string& text, size_t index) {
    if (index >= text.size()) return std::string();
    int length = Utf8LeadLength(static_cast<unsigned char>(text[index]));
    if (length == 0 || index + static_cast<size_t>(length) > text.size()) return std::string();
    return text.substr(index, static_cast<size_t>(length));
}

// The buffer is cleared first, so the copied character is zero-terminated. A zero byte, a
// continuation byte or a character that runs past length gives null with a byte count of 0, so a
// caller that steps by the count must stop there.
const char* GetUtf8CharAt(const char* text, int length, int index, int* byteCount) {
    static char buffer[8];
    memset(buffer, 0, sizeof(buffer));
    if (byteCount) *byteCount = 0;
    if (!text || index < 0 || index >= length) return nullptr;
    unsigned char lead = static_cast<unsigned char>(text[index]);
    int bytes = Utf8LeadLength(lead);
    if (lead == 0 || bytes == 0 || bytes > length - index) return nullptr;
    memcpy(buffer, text + index, static_cast<size_t>(bytes));
    if (byteCount) *byteCount = bytes;
    return buffer;
}

void ToLowerChar(char& c) {
    // The cast is needed because tolower is undefined for negative values, which the bytes of
    // UTF-8 text can be as plain char.
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
}
void ToUpperChar(char& c) {
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
}

char* ToLowerInPlace(char* text) {
    // A null text skips the loop and is handed back as null.
    for (char* p = text; p && *p; ++p)
        ToLowerChar(*p);
    return text;
}

char* ToUpperInPlace(char* text) {
    for (char* p = text; p && *p; ++p)
        ToUpperChar(*p);
    return text;
}

std::string ToLowerCopy(const std::string& text) {
    std::string result = text;
    for (char& c : result)
        ToLowerChar(c);
    return result;
}

// The destination must hold the source's length and its zero.
void ToLowerCopyTo(const char* source, char* destination) {
    size_t i = 0;
    for (; source[i]; ++i) {
        destination[i] = source[i];
        ToLowerChar(destination[i]);
    }
    destination[i] = '\0';
}

bool EqualsIgnoreCaseN(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        // Only A to Z are folded, whatever the locale; bytes from 0x80 up must match exactly.
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb) return false;
        // Mend: a count longer than both texts would compare bytes past their ends; both end here.
        if (ca == 0) return true;
    }
    return true;
}

size_t StrNLength(const char* text, size_t maximum) {
    return text ? strnlen(text, maximum) : 0;
}

// Changes the string it is given and returns the same one, so that calls can be chained.
std::string& TrimLeft(std::string& text) {
    size_t start = 0;
    while (start < text.size() && isspace(static_cast<unsigned char>(text[start])))
        ++start;
    text.erase(0, start);
    return text;
}

std::string& TrimRight(std::string& text) {
    size_t end = text.size();
    while (end > 0 && isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    text.erase(end);
    return text;
}

std::string& TrimString(std::string& text) {
    // Trimming the right end first leaves fewer characters to move when the left is erased.
    return TrimLeft(TrimRight(text));
}

std::vector<std::string> SplitString(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    // Empty pieces between delimiters are kept, but a delimiter at the end adds none: "a,,b,"
    // gives "a", "" and "b". An empty text gives no pieces.
    while (std::getline(stream, piece, delimiter))
        pieces.push_back(piece);
    return pieces;
}

namespace {
template <typename Fold> bool Contains(const char* text, const char* pattern, Fold fold) {
    // One pass: a mismatch only sends the place in the pattern back to its start, and the
    // mismatching character is not tried again as the start of a match.
    if (!text) text = "";
    if (!pattern) pattern = "";
    size_t at = 0;
    bool matched = false;
    for (; *text; ++text) {
        // The pattern is used up: matched is true after a full match and still false for an empty
        // pattern, which is therefore not found in a text that has characters.
        if (!pattern[at]) return matched;
        matched = fold(*text) == fold(pattern[at]);
        at = matched ? at + 1 : 0;
    }
    // Covers a match that ends with the text; an empty pattern in an empty text counts as found.
    return !pattern[at];
}
} // namespace

bool ContainsText(const char* text, const char* pattern) {
    return Contains(text, pattern, [](char c) { return static_cast<unsigned char>(c); });
}

bool ContainsTextIgnoreCase(const char* text, const char* pattern) {
    // Folding by tolower follows the C locale, unlike EqualsIgnoreCaseN.
    return Contains(text, pattern, [](char c) { return tolower(static_cast<unsigned char>(c)); });
}

float EaseInOutCirc(float t, float start, float change, float duration) {
    float u = t / (duration / 2);
    if (u < 1) return start - change / 2 * (std::sqrt(1 - u * u) - 1);
    float v = u - 2;
    return start + change / 2 * (std::sqrt(1 - v * v) + 1);
}

// The formula is shared with the texture list, the model information and the sounds: with c_k the
// k-th byte (k from 1, "a".."z" taken as "A".."Z"), L the length, S = sum k x c_k and
// Q = sum (k - 1)^2 x c_k in 32-bit arithmetic.
uint32_t GetNameHash(const char* text) {
    uint32_t s = 0, q = 0, len = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; p++) {
        uint32_t c = *p;
        if (c >= 'a' && c <= 'z') c -= 32;
        len++;
        s += len * c;
        q += (len - 1) * (len - 1) * c;
    }
    // The sum S fills the low bits, the length is joined in from bit 16 and the low byte of Q from
    // bit 24. For "ab" S = 65 + 2 x 66 = 197, Q = 66 and L = 2, which gives 0x420200C5. A null or
    // empty text gives 0.
    return s | (((q << 8) | len) << 16);
}
