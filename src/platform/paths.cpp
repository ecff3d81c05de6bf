// Windows paths on the host's case-sensitive disk. Each component is matched ignoring ASCII case
// against a cached listing of its folder; a miss rescans the folder once when it changed since
// the listing was taken. Names that are not on disk keep the caller's spelling.
#include "file_helpers.h"
#include "win32_file.h"

#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct Listing {
    // Folded name -> name on disk (several names fold alike only on a case-sensitive disk).
    std::unordered_multimap<std::string, std::string> names;
    timespec mtime{};
    timespec scannedAt{};
};

std::mutex g_cacheLock;
std::unordered_map<std::string, Listing>& Cache() {
    static auto* cache = new std::unordered_map<std::string, Listing>();
    return *cache;
}

// A component without its trailing blanks and dots ("." and ".." kept), as Windows stores it.
std::string_view Trimmed(std::string_view name) {
    if (name == "." || name == "..") return name;
    size_t end = name.size();
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.'))
        --end;
    return name.substr(0, end);
}

std::string Fold(std::string_view name) {
    std::string out(Trimmed(name));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool Scan(const std::string& dir, Listing& listing) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    const size_t named = listing.names.size(); // a folder listed again is mostly as it was
    listing.names.clear();
    listing.names.reserve(named);
    listing.mtime = st.st_mtim;
    clock_gettime(CLOCK_REALTIME_COARSE, &listing.scannedAt);
    while (dirent* e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        listing.names.emplace(Fold(name), name);
    }
    closedir(d);
    return true;
}

// A listing is still good when the folder's change time is the one seen at the scan and the scan
// came clearly after that change: a later change then carries a later time stamp. (File systems
// stamp from the coarse clock, so a change in the same tick as the scan would not show; the margin
// also absorbs small clock differences.)
bool StillCurrent(const std::string& dir, const Listing& listing) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) return false;
    if (st.st_mtim.tv_sec != listing.mtime.tv_sec || st.st_mtim.tv_nsec != listing.mtime.tv_nsec)
        return false;
    int64_t changed = int64_t{listing.mtime.tv_sec} * 1000000000 + listing.mtime.tv_nsec;
    int64_t scanned = int64_t{listing.scannedAt.tv_sec} * 1000000000 + listing.scannedAt.tv_nsec;
    return scanned - changed > 100000000; // 100 ms
}

// The name on disk for `wanted` (a trimmed component): its own spelling when that is there, else
// the smallest of the names that differ from it only in case (the same one every time).
const std::string* Pick(const Listing& listing, std::string_view wanted) {
    const auto [first, end] = listing.names.equal_range(Fold(wanted));
    const std::string* best = nullptr;
    for (auto it = first; it != end; ++it) {
        if (it->second == wanted) return &it->second;
        if (!best || it->second < *best) best = &it->second;
    }
    return best;
}

// Appends "/" and the on-disk name of `component` (trimmed) to `folder`, an absolute path (empty
// for the root). False, leaving `folder` as it was, when the component is not there.
bool AppendOnDiskName(std::string& folder, std::string_view component) {
    static const std::string root = "/";
    const std::string& dir = folder.empty() ? root : folder;
    std::lock_guard<std::mutex> lock(g_cacheLock);
    auto it = Cache().find(dir);
    const std::string* hit = nullptr;
    if (it != Cache().end()) {
        hit = Pick(it->second, component);
        if (!hit && StillCurrent(dir, it->second)) return false;
    } else {
        it = Cache().emplace(dir, Listing{}).first;
    }
    if (!hit) {
        if (!Scan(dir, it->second)) {
            Cache().erase(it);
            return false;
        }
        hit = Pick(it->second, component);
        if (!hit) return false;
    }
    folder += '/';
    folder += *hit;
    return true;
}

// The current directory, with room for `more` characters after it.
std::string CurrentDirectory(size_t more = 0) {
    char buf[4096];
    std::string_view dir = getcwd(buf, sizeof buf) ? buf : "/";
    std::string out;
    out.reserve(dir.size() + more);
    out = dir;
    return out;
}

} // namespace

namespace plat {

std::string TrimComponent(const std::string& name) {
    return std::string(Trimmed(name));
}

std::string HostPath(const char* winPath) {
    if (!winPath || !*winPath) return {};
    const std::string_view path = winPath;
    const bool absolute = path[0] == '/' || path[0] == '\\';

    // The components, trimmed, with "." dropped and ".." taking out the one before it.
    std::vector<std::string_view> parts;
    parts.reserve(16);
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find_first_of("/\\", pos);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = Trimmed(path.substr(pos, slash - pos));
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && absolute) continue; // "/.." is "/"
        parts.push_back(part);
    }

    // The absolute path built so far; a relative result is its tail past the current directory.
    std::string full = absolute ? std::string() : CurrentDirectory(path.size() + 1);
    const size_t resultFrom = absolute ? 0 : full.size() + 1;
    bool onDisk = true;
    for (std::string_view part : parts) {
        if (onDisk && part != ".." && AppendOnDiskName(full, part)) continue;
        if (part != "..") onDisk = false; // everything below keeps the caller's spelling
        full += '/';
        full += part;
    }
    if (full.size() <= resultFrom) return absolute ? "/" : ".";
    full.erase(0, resultFrom);
    return full;
}

void ForgetPathCache() {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    Cache().clear();
}

void ForgetFolderOf(const std::string& hostPath) {
    std::string full =
        !hostPath.empty() && hostPath[0] == '/' ? hostPath : CurrentDirectory() + "/" + hostPath;
    size_t slash = full.find_last_of('/');
    std::string dir = slash == 0 ? "/" : full.substr(0, slash);
    std::lock_guard<std::mutex> lock(g_cacheLock);
    Cache().erase(dir);
    Cache().erase(full); // the path itself, if it was a folder
}

} // namespace plat
