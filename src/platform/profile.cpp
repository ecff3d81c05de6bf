// GetPrivateProfileStringA / GetPrivateProfileIntA / WritePrivateProfileStringA over the INI engine.
// Every call reads the file afresh, as on Windows; writes are serialised within the process.
#include "ini_file.h"
#include "win32_file.h"
#include "win32_profile.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_writeLock;

// A name list ("a\0b\0\0") cut to the buffer as Windows cuts it: the count excludes the final NUL,
// and a list that does not fit ends in two NULs and counts size-2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    std::string list;
    for (const std::string& n : names) {
        list += n;
        list += '\0';
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty()) buffer[1] = '\0';
        return static_cast<DWORD>(list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size) {
    size_t n = value.size() < size ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

bool HasLineBreak(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR path) {
    if (!buffer || size == 0) return 0;
    plat::IniDocument doc;
    if (path) doc.Load(plat::HostPath(path));
    if (!section) return CopyList(doc.SectionNames(), buffer, size);
    if (!key) return CopyList(doc.KeyNames(section), buffer, size);
    std::string value;
    if (!doc.Get(section, key, &value)) {
        // The default loses trailing blanks, as Windows does.
        value = defaultValue ? defaultValue : "";
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return CopyValue(value, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR path) {
    if (!section || !key || !path) return static_cast<UINT>(defaultValue);
    plat::IniDocument doc;
    doc.Load(plat::HostPath(path));
    std::string value;
    if (!doc.Get(section, key, &value) || value.empty()) return static_cast<UINT>(defaultValue);
    // A leading sign and digits ("0x" for hexadecimal); whatever follows is ignored, and text
    // without digits reads as 0.
    const char* p = value.c_str();
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint32_t result = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2;; ++p) {
            int d = *p >= '0' && *p <= '9'   ? *p - '0'
                    : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10
                    : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10
                                             : -1;
            if (d < 0) break;
            result = result * 16u + static_cast<uint32_t>(d);
        }
    } else {
        for (; *p >= '0' && *p <= '9'; ++p)
            result = result * 10u + static_cast<uint32_t>(*p - '0');
    }
    return negative ? 0u - result : result;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR path) {
    if (!section && !key && !value) return TRUE; // "flush the cache": nothing is cached
    if (!section || !path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A name that would break the file's structure is refused rather than written.
    if (HasLineBreak(section) || std::strchr(section, ']') ||
        (key &&
         (HasLineBreak(key) || std::strchr(key, '=') || plat::TrimBlanks(key).compare(0, 1, "[") == 0))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_writeLock);
    std::string host = plat::HostPath(path);
    plat::IniDocument doc;
    doc.Load(host);
    bool changed;
    if (!key) {
        changed = doc.DeleteSection(section);
    } else if (!value) {
        changed = doc.DeleteKey(section, key);
    } else {
        // A value ends at a line break: the rest could otherwise forge keys or sections.
        std::string text = value;
        size_t cut = text.find_first_of("\r\n");
        if (cut != std::string::npos) text.resize(cut);
        changed = doc.Set(section, key, text);
    }
    if (changed && !doc.Save(host)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
