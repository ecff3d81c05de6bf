// GetPrivateProfileStringA / GetPrivateProfileIntA / WritePrivateProfileStringA over the INI engine.
// Every call sees the file as it is now, as on Windows; writes are serialised within the process.
#include "ini_file.h"
#include "win32_file.h"
#include "win32_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_writeLock;

// Readers ask one key at a time (a font description takes hundreds): the parsed documents of the
// last few files are kept while the file's identity, size and times are unchanged. A write
// replaces the file through a new one, so its identity changes too. File times advance in steps
// of a few milliseconds, so a file changed in place twice within one step would look the same: a
// document read less than a second after its file changed is read again at each use, and parsed
// again only when its bytes differ from those parsed.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{}, changed{};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileIdentity IdentityOf(const std::string& hostPath) {
    FileIdentity id;
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return id; // size -1: no file
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    return id;
}

struct CachedDocument {
    std::string path;
    FileIdentity identity;
    std::string bytes; // what doc was parsed from
    plat::IniDocument doc;
    unsigned lastUse = 0;
    bool settled = false; // the file had not changed for a second when it was read
};

bool SettledAt(const FileIdentity& id, const timespec& now) {
    const timespec& last =
        (id.changed.tv_sec > id.modified.tv_sec ||
         (id.changed.tv_sec == id.modified.tv_sec && id.changed.tv_nsec > id.modified.tv_nsec))
            ? id.changed
            : id.modified;
    return now.tv_sec - last.tv_sec > 1 || (now.tv_sec - last.tv_sec == 1 && now.tv_nsec >= last.tv_nsec);
}

// The file's bytes into out (empty when it cannot be read). The caller keeps out between reads,
// so a file read again at every key costs no allocation.
void ReadWholeFile(const std::string& hostPath, std::string* out) {
    out->clear();
    const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    size_t want = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    size_t have = 0;
    for (;;) {
        if (have == want) want = want ? want * 2 : 4096; // it grew while being read
        out->resize(want);
        const ssize_t got = read(fd, &(*out)[have], want - have);
        if (got <= 0) break;
        have += static_cast<size_t>(got);
    }
    out->resize(have);
    close(fd);
}

std::mutex g_cacheLock;
std::array<CachedDocument, 8> g_cache;
unsigned g_useCount = 0;

// Calls use(doc) with the file's document, under the cache lock.
template <class Use> auto WithDocument(const std::string& hostPath, Use use) {
    const FileIdentity now = IdentityOf(hostPath);
    std::lock_guard<std::mutex> lock(g_cacheLock);
    if (now.size < 0) {
        const plat::IniDocument empty;
        return use(empty);
    }
    CachedDocument* slot = &g_cache[0];
    for (CachedDocument& c : g_cache) {
        if (c.path == hostPath) {
            slot = &c;
            break;
        }
        if (c.lastUse < slot->lastUse) slot = &c;
    }
    if (slot->path != hostPath || !slot->settled || !(slot->identity == now)) {
        timespec readAt{};
        clock_gettime(CLOCK_REALTIME, &readAt);
        static std::string bytes; // under the cache lock
        ReadWholeFile(hostPath, &bytes);
        if (slot->path != hostPath || bytes != slot->bytes) {
            slot->doc.Parse(bytes);
            slot->bytes = bytes;
        }
        slot->path = hostPath;
        slot->identity = now;
        // A file that changed while it was read is read again next time.
        slot->settled = SettledAt(now, readAt) && IdentityOf(hostPath) == now;
    }
    slot->lastUse = ++g_useCount;
    return use(slot->doc);
}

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
    auto answer = [&](const plat::IniDocument& doc) -> DWORD {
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
    };
    if (!path) return answer(plat::IniDocument{});
    return WithDocument(plat::HostPath(path), answer);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR path) {
    if (!section || !key || !path) return static_cast<UINT>(defaultValue);
    std::string value;
    const bool found = WithDocument(
        plat::HostPath(path), [&](const plat::IniDocument& doc) { return doc.Get(section, key, &value); });
    if (!found || value.empty()) return static_cast<UINT>(defaultValue);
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
