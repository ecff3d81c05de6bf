// FindFirstFileA / FindNextFileA: a folder's entries matching a '*'/'?' pattern, ignoring case,
// in a stable case-insensitive order ("." and ".." first). The listing is taken at FindFirstFileA.
#include "handle_object.h"
#include "file_helpers.h"
#include "win32_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Only ASCII letters change, so bytes of 0x80 and above compare exactly.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Walks both strings together and remembers only the latest '*', which is enough because a later
// '*' can absorb whatever an earlier one would have. With "a*c" and "abcc", the 'c' fails on 'b',
// then matches the first 'c', runs out of pattern, backs up once more and ends on the second 'c'.
bool Match(const char* pattern, const char* name) {
    // Iterative '*' matching with one back-track point.
    const char *star = nullptr, *resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && Upper(*pattern) == Upper(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // The star swallows one more character, and matching restarts just after it.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so remaining stars match nothing; any other leftover pattern character
    // means failure.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Windows reads "name.*" as "name with any extension or none", so "*.*" lists every entry.
bool Matches(const std::string& pattern, const std::string& name) {
    if (Match(pattern.c_str(), name.c_str())) return true;
    size_t n = pattern.size();
    // The size test keeps n - 2 from wrapping. "readme.*" fails on "readme" above for want of a
    // dot, then succeeds here as "readme".
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && name.find('.') == std::string::npos)
        return Match(pattern.substr(0, n - 2).c_str(), name.c_str());
    return false;
}

// NTFS orders names by their upper-case form; ties (names differing only in case) by bytes.
bool Before(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Upper case matters for the characters between 'Z' and 'a': "aB" sorts before "a_b" since
        // 'B' is 0x42 and '_' is 0x5F. The unsigned type puts bytes of 0x80 and above after ASCII.
        unsigned char x = static_cast<unsigned char>(Upper(a[i])),
                      y = static_cast<unsigned char>(Upper(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Makes the order total, so the result does not depend on the order readdir gives.
    return a < b;
}

// The state behind a search handle: the finished listing and the index of the entry FindNextFileA
// returns next.
class FindObject : public plat::HandleObject {
  public:
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

bool Describe(const std::string& dir, const std::string& name, WIN32_FIND_DATAA* out) {
    // The name and its terminator must fit in cFileName, which holds MAX_PATH characters.
    if (name.size() >= MAX_PATH) return false;
    std::memset(out, 0, sizeof *out);
    struct stat st;
    std::string full = dir + "/" + name;
    // stat follows symbolic links; for a dangling link lstat describes the link itself. When both
    // fail, for example because the entry was deleted after readdir, it is left out.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) return false;
    out->dwFileAttributes = plat::FileAttributesOf(st);
    // The modification time stands in for the creation time, which this stat structure does not
    // carry.
    out->ftCreationTime = plat::FileTimeFromTimespec(st.st_mtim);
    out->ftLastAccessTime = plat::FileTimeFromTimespec(st.st_atim);
    out->ftLastWriteTime = plat::FileTimeFromTimespec(st.st_mtim);
    // Directories keep the zero size set by memset. A 5 GiB file, 0x140000000 bytes, gives high 1
    // and low 0x40000000.
    if (!S_ISDIR(st.st_mode)) {
        uint64_t size = static_cast<uint64_t>(st.st_size);
        out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        out->nFileSizeLow = static_cast<DWORD>(size);
    }
    std::memcpy(out->cFileName, name.c_str(), name.size() + 1);
    return true;
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string text = pattern;
    // Either separator ends the folder part: "save\*.dat" splits into "save\" and "*.dat".
    // Wildcards in the folder part are not expanded.
    size_t slash = text.find_last_of("\\/");
    std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? text : text.substr(slash + 1);
    bool wild = namePattern.find_first_of("*?") != std::string::npos;
    // A plain name is a path component like any other; a pattern loses only trailing blanks.
    if (wild) {
        while (!namePattern.empty() && namePattern.back() == ' ')
            namePattern.pop_back();
    } else {
        namePattern = plat::TrimComponent(namePattern);
    }
    // Also reached when the path ends in a separator, which leaves no name to look for.
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string dir = folder.empty() ? "." : plat::HostPath(folder.c_str());
    DIR* d = opendir(dir.c_str());
    if (!d) {
        SetLastError(errno == ENOTDIR || errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                                         : plat::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    bool isRoot = dir == "/";
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        bool dots = name == "." || name == "..";
        // The root folder has no parent, and Windows lists no dot entries for a drive's root
        // either.
        if (dots && isRoot) continue;
        // Without wildcards Match is a plain compare ignoring case.
        bool hit =
            wild ? Matches(namePattern, name) : Match(namePattern.c_str(), plat::TrimComponent(name).c_str());
        if (hit) names.push_back(std::move(name));
    }
    closedir(d);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // "." and ".." come first whatever the other names start with.
        int ra = a == "." ? 0 : a == ".." ? 1 : 2, rb = b == "." ? 0 : b == ".." ? 1 : 2;
        if (ra != rb) return ra < rb;
        return Before(a, b);
    });
    auto find = std::make_shared<FindObject>();
    // An entry that cannot be described is dropped without ending the search, so emptiness is
    // tested after this loop and not on names.
    for (const std::string& name : names) {
        WIN32_FIND_DATAA entry;
        if (Describe(dir, name, &entry)) find->entries.push_back(entry);
    }
    if (find->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = find->entries[0];
    // Entry 0 has just been handed out, so FindNextFileA continues from 1.
    find->next = 1;
    SetLastError(ERROR_SUCCESS);
    return plat::RegisterHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
    auto find = plat::LookupHandleAs<FindObject>(handle);
    if (!find || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The index stays at the end, so further calls keep reporting ERROR_NO_MORE_FILES.
    if (find->next >= find->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = find->entries[find->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // The typed lookup comes first so that only a search handle gets through to CloseHandle.
    if (!plat::LookupHandleAs<FindObject>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
