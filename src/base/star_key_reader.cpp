// The star-key line grammar and the file reader shared by every star-key text file.
#include "base/star_key_reader.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "base/text_helpers.h"
#include "win32.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
// The terminating zero counts as an end, so a scan cannot run past the text.
inline bool EndsToken(char c) {
    return c == 0 || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Windows names: letter case and separator do not matter.
void NormalisePath(char* out, int size, const char* in) {
    int n = 0;
    // One byte is kept for the zero; "Data/A.ini" becomes "data\a.ini".
    for (; in[n] && n < size - 1; ++n) {
        char c = in[n];
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        out[n] = c;
    }
    out[n] = 0;
}

} // namespace

const char* ReadStarToken(char* destination, const char* position) {
    while (IsBlank(*position))
        ++position;
    int n = 0;
    // Stops at 511 characters to leave room for the zero; the rest of a longer token would be read
    // as the next one.
    while (!EndsToken(*position) && n < STAR_LINE_SIZE - 1)
        destination[n++] = *position++;
    destination[n] = 0;
    return position;
}

const char* ReadStarValue(char* destination, const char* position, bool quotesAllowed) {
    // The blanks before a value must be skipped before an opening quote can be seen, so the plain
    // read comes first and is overwritten for a quoted value.
    const char* end = ReadStarToken(destination, position);
    if (!quotesAllowed || destination[0] != '"') return end;
    // Read the value again as a quoted text, from just before the token.
    return ReadQuotedText(destination, STAR_LINE_SIZE, position);
}

int StarToInt(const char* text) {
    errno = 0;
    const long v = std::strtol(text, nullptr, 10);
    // strtol holds its result to the range of long; these tests matter where long is wider than
    // int.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

double StarToFloat(const char* text) {
    return std::strtod(text, nullptr);
}

int StarToFixed(double value, double scale) {
    const double v = value * scale;
    // Only NaN differs from itself. It would fail both range tests below and reach the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return (int)v;
}

void StarCopyText(char* field, int fieldSize, const char* text) {
    if (fieldSize <= 0) return;
    // At most fieldSize bytes are looked at, enough to tell that a text is too long: "abcdef" into
    // 4 bytes measures 4 and is cut to "abc".
    const size_t n = Utf8CutLength(text, strnlen(text, (size_t)fieldSize), (size_t)fieldSize - 1);
    std::memcpy(field, text, (size_t)n);
    field[n] = 0;
}

int StarDelayMask(int n) {
    if (n < 0) n = 0;
    if (n > 31) n = 31;
    const unsigned v = 1u << n;
    // 4 gives 16 - 1 = 15, while 0 gives 1 and 31 keeps the top bit alone.
    return (int)(v == 1u || v == 0x80000000u ? v : v - 1u);
}

// The limit is held to 1..511 so that the line and its zero fit in line[].
StarFileReader::StarFileReader(int maxLineChars)
    : maxLineChars(maxLineChars < 1                    ? 1
                   : maxLineChars > STAR_LINE_SIZE - 1 ? STAR_LINE_SIZE - 1
                                                       : maxLineChars) {
    line[0] = key[0] = value[0] = 0;
}

StarFileReader::~StarFileReader() {
    Close();
}

int StarFileReader::Open(const char* path) {
    Close();
    // A new read starts with no visited files, so the same file may be opened again later.
    visited.clear();
    file = win_fopen(path, "rb");
    if (!file) return 0;
    Remember(path);
    // The folder of the first file, where linked files are looked up.
    StarCopyText(folder, sizeof(folder), path);
    // Ends up just past the last separator, which stays in the folder so that Link can join the
    // names directly: "Data\a.ini" leaves "Data\". Without a separator the folder is empty.
    char* cut = nullptr;
    for (char* p = folder; *p; ++p)
        if (*p == '\\' || *p == '/') cut = p + 1;
    if (cut)
        *cut = 0;
    else
        folder[0] = 0;
    return 1;
}

const char* StarFileReader::NextLine() {
    if (!file) return nullptr;
    // fgets counts the terminating zero, hence the + 1.
    if (!std::fgets(line, maxLineChars + 1, file)) {
        Close();
        return nullptr;
    }
    // pos points into line[], so it holds only until the next line is read.
    pos = ReadStarToken(key, line);
    return line;
}

int StarFileReader::Link(const char* fileName) {
    // Closing first means that each failure below leaves nothing open, and the next NextLine gives
    // null.
    Close();
    char path[260];
    if (std::strlen(folder) + std::strlen(fileName) >= sizeof(path)) {
        Logger::Instance()->Log(LOG_ERROR, "Linked file name too long: %s", fileName);
        return 0;
    }
    std::snprintf(path, sizeof(path), "%s%s", folder, fileName);
    // Mend: a file linked again in the same read (itself, or a file that links back) was read over
    // and over without end, and the start-up that read it never finished.
    if (Visited(path)) {
        Logger::Instance()->Log(LOG_ERROR, "Linked file read twice (loop): %s", path);
        return 0;
    }
    file = win_fopen(path, "rb");
    if (!file) return 0;
    Remember(path);
    return 1;
}

void StarFileReader::Close() {
    if (file) std::fclose(file);
    // Cleared so that a second Close, or the destructor, does not close the file twice.
    file = nullptr;
}

bool StarFileReader::Visited(const char* path) const {
    char name[260];
    NormalisePath(name, sizeof(name), path);
    for (const std::string& v : visited)
        if (v == name) return true;
    return false;
}

void StarFileReader::Remember(const char* path) {
    char name[260];
    NormalisePath(name, sizeof(name), path);
    visited.push_back(name);
}
