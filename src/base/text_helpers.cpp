#include "base/text_helpers.h"

#include "win32.h"

#include <cstring>

char AseTextureDir[ASE_TEXTURE_DIR_SIZE];

namespace {

constexpr size_t EXT_NAME_SIZE = 64;
char ExtName[EXT_NAME_SIZE];

bool IsTokenEnd(char c) {
    return c == ' ' || c == '\t' || c == ':' || c == '\n' || c == '\r' || c == '\0';
}

// Mend: text of a file or another outside source may be longer than the caller's buffer and was
// copied past it; the rest of the word is skipped, not written.
void Put(char* destination, size_t destinationSize, size_t& length, char c) {
    if (length + 1 < destinationSize) destination[length++] = c;
}

struct FileStamp {
    bool exists;
    FILETIME written;
    uint32_t size;
};

FileStamp StampOf(const char* path) {
    FileStamp stamp{};
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return stamp;
    stamp.exists = true;
    if (!GetFileTime(file, nullptr, nullptr, &stamp.written)) stamp.written = FILETIME{};
    stamp.size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return stamp;
}

// Whether ReplaceFileExt can hold the name with the extension uncut.
bool FitsExtName(const char* name, const char* extension) {
    size_t nameLength = strlen(name);
    const char* dot = strrchr(name, '.');
    size_t kept = dot ? static_cast<size_t>(dot - name) + 1 : nameLength + 1;
    return kept + strlen(extension) < EXT_NAME_SIZE;
}

} // namespace

const char* ReadToken(char* destination, size_t destinationSize, const char* source) {
    size_t length = 0;
    const char* p = source;
    while (*p == ' ' || *p == '\t' || *p == ':')
        ++p;
    while (!IsTokenEnd(*p))
        Put(destination, destinationSize, length, *p++);
    if (destinationSize > 0) destination[length] = '\0';
    return p;
}

const char* ReadQuotedText(char* destination, size_t destinationSize, const char* source) {
    size_t length = 0;
    const char* p = source;
    while (*p && *p != '"')
        ++p;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"' && *p != '\r' && *p != '\n')
            Put(destination, destinationSize, length, *p++);
        // Mend: a text ended by the terminating zero returned past it, so the caller read on
        // beyond the line; only a quote or a line end is stepped over.
        if (*p) ++p;
    }
    if (destinationSize > 0) destination[length] = '\0';
    return p;
}

char* ReplaceFileExt(const char* name, const char* extension) {
    memset(ExtName, 0, sizeof(ExtName));
    strncpy(ExtName, name ? name : "", EXT_NAME_SIZE - 1);
    size_t length = strlen(ExtName);
    char* dot = strrchr(ExtName, '.');
    size_t at = dot ? static_cast<size_t>(dot - ExtName) + 1 : length + 1;
    if (!dot && at < EXT_NAME_SIZE) ExtName[length] = '.';
    for (const char* e = extension ? extension : ""; *e && at < EXT_NAME_SIZE - 1; ++e)
        ExtName[at++] = *e;
    if (at < EXT_NAME_SIZE) ExtName[at] = '\0';
    ExtName[EXT_NAME_SIZE - 1] = '\0';
    return ExtName;
}

char* GetFileDirectory(const char* name) {
    memset(AseTextureDir, 0, sizeof(AseTextureDir));
    strncpy(AseTextureDir, name ? name : "", ASE_TEXTURE_DIR_SIZE - 1);
    char* slash = strrchr(AseTextureDir, '\\');
    if (slash)
        slash[1] = '\0';
    else
        AseTextureDir[0] = '\0';
    return AseTextureDir;
}

const char* FindCurrentCacheFile(const char* source, const char* extension, uint32_t* sizeOut) {
    if (!source) return nullptr;
    const char* candidate = source;
    if (extension) {
        // Mend: the name cut to the buffer would be some other file, read as this source's cache.
        if (!FitsExtName(source, extension)) return nullptr;
        candidate = ReplaceFileExt(source, extension);
    }
    FileStamp cache = StampOf(candidate);
    if (!cache.exists) return nullptr;
    if (sizeOut) *sizeOut = cache.size;
    if (!extension) return candidate;
    FileStamp text = StampOf(source);
    if (!text.exists) return candidate;
    return CompareFileTime(&cache.written, &text.written) < 0 ? nullptr : candidate;
}
