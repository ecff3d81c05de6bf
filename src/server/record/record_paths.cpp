/*
 * Turns character and account names into file paths and looks after the folders those paths lead
 * to. A path builder checks the name first, then prints the path into the caller's buffer, with a
 * bucket number taken from the name except under the deleted folder; a refused name or a path that
 * does not fit leaves an empty string and gives 0. The folder makers count an existing folder as
 * success, so they can run again over a tree that is already there. At the start, leftover
 * temporary files are removed before any folder is made.
 */
#include "server/record/record_paths.h"

#include "base/file_replace.h"
#include "base/logger.h"

#include "win32.h"
#include "win32_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The full-width number sign in UTF-8, put before a reserved device name.
constexpr char RESERVED_PREFIX[] = "\xEF\xBC\x83";
// The folders split into numbered buckets. The deleted folder is not among them because its
// records lie directly in it.
constexpr const char* BucketFolders[] = {"userinfo", "userdata", "warehouse", "userdata_backup",
                                         "warehouse_backup"};
constexpr char DATA_ROOT[] = "DataServer";
constexpr char DELETED_FOLDER[] = "deleted";
constexpr char POSTBOX_FOLDER[] = "PostBox";
// Every folder that holds files of the data server's writes, and how deep its tree goes.
struct WRITTEN_TREE {
    const char* root;
    int depth;
};
// The depth counts the root itself: 3 for DataServer covers the root, its folders and their
// buckets, while 1 looks only at files directly in the root.
constexpr WRITTEN_TREE WrittenTrees[] = {{DATA_ROOT, 3}, {POSTBOX_FOLDER, 2}, {"DataServerbackup", 1}};

bool IsAsciiAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsIdChar(char c) {
    return IsAsciiAlnum(c) || c == '_' || c == '-';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Letters and digits from name up to (not including) end or a terminator: their count, -1 on any
// other byte.
int AlnumRun(const char* name, char end) {
    // For "Bob@7" and '@' the count is 3. With '\0' as the end, an '@' is an ordinary refused
    // byte, which is how a second suffix is caught.
    int n = 0;
    while (name[n] && name[n] != end) {
        if (!IsAsciiAlnum(name[n])) return -1;
        ++n;
    }
    return n;
}

int Fail(char* out) {
    // Emptying the buffer keeps a cut or stale path from being used by a caller that does not look
    // at the result.
    if (out) out[0] = '\0';
    return 0;
}

int Format(char* out, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Format(char* out, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out, static_cast<size_t>(size), format, args);
    va_end(args);
    // vsnprintf gives the length the whole text needed, without its terminator, so a result equal
    // to size already means that the last character was cut.
    if (n < 0 || n >= size) return Fail(out);
    return 1;
}

// "DataServer\<folder>\<bucket>\<name><extension>", a reserved name as "＃<name>.dat".
int AccountFilePath(const char* folder, const char* id, const char* extension, char* out) {
    if (!out) return 0;
    if (!IsAllowedAccountId(id)) return Fail(out);
    // Windows would take such a name for a device instead of a file. The account "COM1" sums to
    // 272, which is bucket 16, so its warehouse file is DataServer\warehouse\16\＃COM1.dat: the
    // extension changes along with the prefix.
    const bool reserved = IsReservedDeviceName(id) != 0;
    return Format(out, RECORD_PATH_SIZE, "%s\\%s\\%d\\%s%s%s", DATA_ROOT, folder, GetUserNameBucket(id),
                  reserved ? RESERVED_PREFIX : "", id, reserved ? ".dat" : extension);
}

int RecordFilePath(const char* folder, const char* name, char* out) {
    if (!out) return 0;
    if (!IsAllowedCharName(name)) return Fail(out);
    return Format(out, RECORD_PATH_SIZE, "%s\\%s\\%d\\%s.dat", DATA_ROOT, folder, GetUserNameBucket(name),
                  name);
}

bool FolderExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// 1 when the folder exists afterwards; *made set when this call made it.
int MakeFolder(const char* path, bool* made = nullptr) {
    if (made) *made = false;
    if (FolderExists(path)) return 1;
    if (CreateDirectoryA(path, nullptr)) {
        if (made) *made = true;
        return 1;
    }
    // The folder may have appeared between the first look and the attempt to make it, so a failed
    // creation counts only if the folder is still missing.
    if (FolderExists(path)) return 1;
    Logger::Instance()->Log(LOG_ERROR, "data server: the folder %s could not be made", path);
    return 0;
}

// The temporaries under folder, depth levels of folders deep: removed, each logged.
int RemoveTemporariesUnder(const std::string& folder, int depth) {
    int removed = 0;
    // Subfolders are gathered here and entered after the search is closed, so the recursion holds
    // one search handle open at a time.
    std::vector<std::string> folders;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::string name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name != "." && name != "..") folders.push_back(folder + "\\" + name);
            continue;
        }
        // Only names that the replacing writer uses for its temporaries go further; finished
        // records in the same folder stay untouched.
        if (!IsReplacingTemporaryName(found.cFileName)) continue;
        const std::string path = folder + "\\" + name;
        if (DeleteFileA(path.c_str())) {
            ++removed;
            Logger::Instance()->Log(LOG_ERROR,
                                    "data server: %s removed: a temporary file of a write the last run did "
                                    "not finish",
                                    path.c_str());
        } else {
            Logger::Instance()->Log(LOG_ERROR, "data server: the temporary file %s could not be removed",
                                    path.c_str());
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
    if (depth > 1)
        for (const std::string& f : folders)
            removed += RemoveTemporariesUnder(f, depth - 1);
    return removed;
}

} // namespace

int IsAllowedCharName(const char* name) {
    if (!name) return 0;
    // In "Bob@7" the base is 3 long and the suffix starts at index 4. An empty name or one
    // starting with '@' has a base of 0 and is refused, as is a name that ends in '@'.
    const int base = AlnumRun(name, '@');
    if (base < 1 || base > CHAR_NAME_MAX) return 0;
    if (!name[base]) return 1;
    const int suffix = AlnumRun(name + base + 1, '\0');
    return suffix >= 1 && suffix <= CHAR_NAME_MAX ? 1 : 0;
}

int IsAllowedAccountId(const char* id) {
    if (!id) return 0;
    int n = 0, at = -1;
    for (; id[n]; ++n) {
        // Tested before the character is accepted, so a 31st character ends the scan however long
        // the input is.
        if (n >= ACCOUNT_ID_MAX) return 0;
        if (id[n] == '@') {
            if (at >= 0) return 0;
            at = n;
        } else if (!IsIdChar(id[n])) {
            return 0;
        }
    }
    // An '@' needs something on both sides: "@a" and "a@" are both refused, and so is an empty id.
    if (n < 1 || at == 0 || at == n - 1) return 0;
    return 1;
}

int GetUserNameBucket(const char* name) {
    // Upper case is summed so that every spelling of a name leads to the same folder: "Bob" and
    // "bob" both give 66 + 79 + 66 = 211. A null name gives bucket 0. Changing this sum would
    // leave existing files in buckets where they are no longer looked for.
    unsigned sum = 0;
    for (const char* p = name; p && *p; ++p)
        sum += static_cast<unsigned char>(Upper(*p));
    return static_cast<int>(sum & 0xFF);
}

int IsReservedDeviceName(const char* name) {
    if (!name) return 0;
    const size_t n = std::strlen(name);
    // Reads three bytes without looking for the terminator, so each use must stand behind a length
    // test, as below.
    auto starts = [&](const char* word) {
        for (int i = 0; i < 3; ++i)
            if (Upper(name[i]) != word[i]) return false;
        return true;
    };
    if (n >= 3 && starts("CON")) return 1;
    if (n == 3 && starts("PRN")) return 1;
    if (n == 4 && (starts("COM") || starts("LPT")) && name[3] >= '0' && name[3] <= '9') return 1;
    return 0;
}

int GetUserDataPath(const char* charName, char* out) {
    return RecordFilePath("userdata", charName, out);
}

int GetUserDataBackupPath(const char* charName, char* out) {
    return RecordFilePath("userdata_backup", charName, out);
}

int GetDeletedRecordPath(const char* charName, char* out) {
    if (!out) return 0;
    if (!IsAllowedCharName(charName)) return Fail(out);
    return Format(out, RECORD_PATH_SIZE, "%s\\%s\\%s.dat", DATA_ROOT, DELETED_FOLDER, charName);
}

int GetServerUserDataPath(const char* serversRoot, int serverNumber, const char* charName, char* out) {
    if (!out) return 0;
    if (!serversRoot || !IsAllowedCharName(charName)) return Fail(out);
    // The number and the userdata folder follow the given root directly, with no DataServer level
    // between them. The root's length is up to the caller, hence the larger buffer.
    return Format(out, SERVER_RECORD_PATH_SIZE, "%s\\%d\\%s\\%d\\%s.dat", serversRoot, serverNumber,
                  "userdata", GetUserNameBucket(charName), charName);
}

int GetUserInfoPath(const char* accountId, char* out) {
    return AccountFilePath("userinfo", accountId, ".dat", out);
}

int GetWareHousePath(const char* accountId, char* out) {
    return AccountFilePath("warehouse", accountId, ".war", out);
}

int GetWareHouseBackupPath(const char* accountId, char* out) {
    return AccountFilePath("warehouse_backup", accountId, ".war", out);
}

int GetPostBoxPath(const char* accountId, char* out) {
    if (!out) return 0;
    if (!IsAllowedAccountId(accountId)) return Fail(out);
    const bool reserved = IsReservedDeviceName(accountId) != 0;
    return Format(out, RECORD_PATH_SIZE, "%s\\%d\\%s%s.dat", POSTBOX_FOLDER, GetUserNameBucket(accountId),
                  reserved ? RESERVED_PREFIX : "", accountId);
}

int MakeFoldersOf(const char* path) {
    if (!path) return 0;
    char folder[SERVER_RECORD_PATH_SIZE];
    const size_t n = std::strlen(path);
    if (n >= sizeof folder) return 0;
    int ok = 1;
    // Each separator ends one folder to make, so "PostBox\16\a.dat" makes "PostBox" and then
    // "PostBox\16"; the file name after the last separator is left alone. Starting at 1 keeps a
    // leading separator from giving an empty folder name.
    for (size_t i = 1; i < n; ++i) {
        if (path[i] != '\\' && path[i] != '/') continue;
        std::memcpy(folder, path, i);
        folder[i] = '\0';
        ok = MakeFolder(folder);
    }
    // The result is that of the deepest folder, which cannot exist without its parents.
    return ok;
}

int rsRemoveLeftoverTemporaries() {
    int removed = 0;
    for (const WRITTEN_TREE& tree : WrittenTrees)
        if (FolderExists(tree.root)) removed += RemoveTemporariesUnder(tree.root, tree.depth);
    return removed;
}

int rsPrepareDataFolders() {
    rsRemoveLeftoverTemporaries();
    // This test must come before anything makes the root, because a missing root is what selects
    // the full tree with its buckets.
    if (!FolderExists(DATA_ROOT)) return rsCreateDataFolders();
    char path[RECORD_PATH_SIZE];
    int ok = 1;
    for (const char* folder : BucketFolders) {
        std::snprintf(path, sizeof path, "%s\\%s", DATA_ROOT, folder);
        // One failure clears ok for good, but the remaining folders are still tried.
        ok &= MakeFolder(path);
    }
    std::snprintf(path, sizeof path, "%s\\%s", DATA_ROOT, DELETED_FOLDER);
    ok &= MakeFolder(path);
    ok &= MakeFolder(POSTBOX_FOLDER);
    return ok;
}

int rsCreateDataFolders() {
    char path[RECORD_PATH_SIZE];
    // CreateDirectoryA makes a single level, so the root comes first, then its folders, then the 5
    // * 256 = 1280 buckets.
    int ok = MakeFolder(DATA_ROOT);
    for (const char* folder : BucketFolders) {
        std::snprintf(path, sizeof path, "%s\\%s", DATA_ROOT, folder);
        ok &= MakeFolder(path);
    }
    std::snprintf(path, sizeof path, "%s\\%s", DATA_ROOT, DELETED_FOLDER);
    ok &= MakeFolder(path);
    for (const char* folder : BucketFolders)
        for (int bucket = 0; bucket < DATA_BUCKET_COUNT; ++bucket) {
            std::snprintf(path, sizeof path, "%s\\%s\\%d", DATA_ROOT, folder, bucket);
            ok &= MakeFolder(path);
        }
    bool postBoxMade = false;
    ok &= MakeFolder(POSTBOX_FOLDER, &postBoxMade);
    // A PostBox that was already there is not filled with buckets here; MakeFoldersOf can make a
    // missing one when a file needs it.
    if (postBoxMade)
        for (int bucket = 0; bucket < DATA_BUCKET_COUNT; ++bucket) {
            std::snprintf(path, sizeof path, "%s\\%d", POSTBOX_FOLDER, bucket);
            ok &= MakeFolder(path);
        }
    return ok;
}
