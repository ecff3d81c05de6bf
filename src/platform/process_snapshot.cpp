// CreateToolhelp32Snapshot over /proc: the processes running now, with their executable names.
#include "handle_object.h"
#include "win32_sys.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class SnapshotObject : public plat::HandleObject {
  public:
    std::vector<PROCESSENTRY32> entries;
    // Index of the entry to hand out next. It belongs to the snapshot, so all users of one handle
    // share the position.
    size_t next = 0;
};

// The executable's file name: from the exe link when it may be read, else the kernel's short name.
std::string ExeName(const std::string& pid) {
    char target[4096];
    // readlink adds no NUL, so the name is built from the returned length.
    ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof target - 1);
    std::string name;
    if (n > 0) {
        name.assign(target, static_cast<size_t>(n));
        // Linux adds this suffix to the link when the running executable has been unlinked:
        // "/opt/game (deleted)" becomes "game".
        const std::string deleted = " (deleted)";
        if (name.size() > deleted.size() &&
            name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
            name.resize(name.size() - deleted.size());
        size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
    } else {
        // The kernel cuts this short name to 15 characters, so a longer executable name arrives
        // incomplete.
        std::ifstream comm("/proc/" + pid + "/comm");
        std::getline(comm, name);
    }
    return name;
}

DWORD ParentOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')'); // the name in parentheses may itself hold blanks
    // After the parenthesis come a blank, the state letter, a blank and the parent's id: in "42
    // (my app) S 7" it closes at 10 and the id starts at 14. A process that has gone leaves an
    // empty line and gives 0.
    if (close == std::string::npos || close + 4 >= line.size()) return 0;
    return static_cast<DWORD>(std::strtoul(line.c_str() + close + 4, nullptr, 10));
}

// Shared by both calls; first rewinds the snapshot. The caller must set dwSize beforehand, or the
// call fails with ERROR_INVALID_PARAMETER.
bool Next(HANDLE snapshot, LPPROCESSENTRY32 entry, bool first) {
    auto object = plat::LookupHandleAs<SnapshotObject>(snapshot);
    if (!object || !entry || entry->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return false;
    }
    if (first) object->next = 0;
    if (object->next >= object->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return false;
    }
    *entry = object->entries[object->next++];
    return true;
}

} // namespace

// The list is gathered in full here, so walking it later shows the processes as they were then.
// The second parameter is ignored.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto snapshot = std::make_shared<SnapshotObject>();
    DIR* proc = opendir("/proc");
    if (!proc) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    while (dirent* e = readdir(proc)) {
        // Process folders in /proc are named by their id; the other entries do not start with a
        // digit.
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        std::string pid = e->d_name, name = ExeName(pid);
        if (name.empty()) continue; // gone meanwhile, or a kernel thread
        // Zeroed first because strncpy writes no NUL when the name fills its limit.
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof entry;
        entry.th32ProcessID = static_cast<DWORD>(std::strtoul(pid.c_str(), nullptr, 10));
        entry.th32ParentProcessID = ParentOf(pid);
        // A fixed value; the threads are not counted.
        entry.cntThreads = 1;
        std::strncpy(entry.szExeFile, name.c_str(), MAX_PATH - 1);
        snapshot->entries.push_back(entry);
    }
    closedir(proc);
    return plat::RegisterHandle(snapshot);
}

BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return Next(snapshot, entry, true) ? TRUE : FALSE;
}
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry) {
    return Next(snapshot, entry, false) ? TRUE : FALSE;
}
