// The client settings file. The table is bounded (100 pairs of 127-character texts): a longer
// text is cut, pairs past the hundredth and lines without two quoted texts are skipped, so a file
// edited by hand cannot overrun it.
#include "screens/settings_file.h"

#include "base/logger.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

namespace {

RegFilePair RegPairs[REG_FILE_PAIRS_MAX];
int RegPairCount = 0;
bool RegFileLoaded = false;
char RegResult[REG_TEXT_SIZE];

void CopyCut(char* out, const char* text) {
    std::snprintf(out, REG_TEXT_SIZE, "%s", text);
}

void EnsureLoaded() {
    if (RegFileLoaded) return;
    RegFileLoaded = true;
    LoadRegFile();
}

} // namespace

const char* ReadQuotedToken(char* out, const char* line) {
    out[0] = 0;
    const char* p = std::strchr(line, '"');
    if (!p) return nullptr;
    ++p;
    int n = 0;
    while (*p && *p != '"' && *p != '\r' && *p != '\n') {
        if (n < REG_TEXT_SIZE - 1) out[n++] = *p;
        ++p;
    }
    out[n] = 0;
    // A CR or LF ends an unclosed text as a closing quote would; the line's end stays in place.
    return *p ? p + 1 : p;
}

int LoadRegFile() {
    RegPairCount = 0;
    FILE* f = win_fopen(REG_FILE_NAME, "rb");
    if (!f) return 0;
    char line[REG_LINE_MAX + 1];
    int skipped = 0;
    while (std::fgets(line, sizeof line, f)) {
        const size_t length = std::strlen(line);
        if (length == REG_LINE_MAX && line[length - 1] != '\n') {
            // Too long for a pair: its rest must not be read as a line of its own.
            int c;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
            ++skipped;
            continue;
        }
        RegFilePair pair;
        const char* rest = ReadQuotedToken(pair.name, line);
        if (!rest || !ReadQuotedToken(pair.value, rest) || !pair.name[0]) {
            // A blank line ends nothing; anything else without two quoted texts is noise.
            if (line[0] != '\r' && line[0] != '\n') ++skipped;
            continue;
        }
        if (RegPairCount == REG_FILE_PAIRS_MAX) {
            ++skipped;
            continue;
        }
        RegPairs[RegPairCount++] = pair;
    }
    std::fclose(f);
    if (skipped) Logger::Instance()->Log(LOG_ERROR, "%s: %d lines skipped", REG_FILE_NAME, skipped);
    return 1;
}

int SaveRegFile() {
    FILE* f = win_fopen(REG_FILE_NAME, "wb");
    if (!f) return 0;
    for (int i = 0; i < RegPairCount; ++i)
        std::fprintf(f, "\"%s\" \"%s\"\r\n", RegPairs[i].name, RegPairs[i].value);
    std::fclose(f);
    return 1;
}

RegFilePair* FindRegFileValue(const char* name) {
    EnsureLoaded();
    for (int i = 0; i < RegPairCount; ++i)
        if (!lstrcmpiA(RegPairs[i].name, name)) return &RegPairs[i];
    return nullptr;
}

int SetRegFileValue(const char* name, const char* value) {
    RegFilePair* pair = FindRegFileValue(name);
    if (!pair) {
        if (RegPairCount == REG_FILE_PAIRS_MAX) return 0;
        pair = &RegPairs[RegPairCount++];
        CopyCut(pair->name, name);
    }
    // Mend: a quote or a line break in a value was written as it was, and split the pair when the
    // file was read back (the value cut, the rest lost or read as another pair); each becomes a blank.
    char clean[REG_TEXT_SIZE];
    CopyCut(clean, value);
    for (char* c = clean; *c; ++c)
        if (*c == '"' || *c == '\r' || *c == '\n') *c = ' ';
    CopyCut(pair->value, clean);
    SaveRegFile();
    return 1;
}

const char* ReadRegString(HKEY hive, const char* keyPath, const char* name) {
    if (RegFilePair* pair = FindRegFileValue(name)) {
        CopyCut(RegResult, pair->value);
        return RegResult;
    }
    std::memset(RegResult, 0, sizeof RegResult);
    HKEY key = nullptr;
    if (RegOpenKeyExA(hive, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
    DWORD type = 0, size = sizeof RegResult; // a value of 127 characters and its terminator
    const LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(RegResult), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return nullptr;
    RegResult[sizeof RegResult - 1] = 0;
    SetRegFileValue(name, RegResult);
    return RegResult;
}

int WriteRegString(HKEY, const char*, const char* name, const char* value) {
    return SetRegFileValue(name, value);
}

int GetRegFilePairCount() {
    EnsureLoaded();
    return RegPairCount;
}

void ForgetRegFile() {
    RegPairCount = 0;
    RegFileLoaded = false;
}
