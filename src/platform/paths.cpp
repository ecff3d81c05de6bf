// Windows paths on the host's case-sensitive disk. Each component is matched ignoring ASCII case
// against a cached listing of its folder; a miss rescans the folder once when it changed since
// the listing was taken. Names that are not on disk keep the caller's spelling.
#include "file_helpers.h"
#include "win32_file.h"

#include <cerrno>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct Listing {
    // Folded name -> names on disk with that folding (several only on a case-sensitive disk).
    std::unordered_map<std::string, std::vector<std::string>> names;
    timespec mtime{};
    timespec scannedAt{};
};

std::mutex g_cacheLock;
std::unordered_map<std::string, Listing>& Cache() {
    static auto* cache = new std::unordered_map<std::string, Listing>();
    return *cache;
}

std::string Fold(const std::string& name) {
    std::string out = plat::TrimComponent(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool Scan(const std::string& dir, Listing& listing) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    listing.names.clear();
    listing.mtime = st.st_mtim;
    clock_gettime(CLOCK_REALTIME_COARSE, &listing.scannedAt);
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        listing.names[Fold(name)].push_back(std::move(name));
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

const std::string* Pick(const Listing& listing, const std::string& wanted) {
    auto it = listing.names.find(Fold(wanted));
    if (it == listing.names.end()) return nullptr;
    const std::vector<std::string>& candidates = it->second;
    std::string trimmed = plat::TrimComponent(wanted);
    const std::string* best = nullptr;
    for (const std::string& c : candidates) {
        if (c == wanted || c == trimmed) return &c;
        if (!best || c < *best) best = &c;
    }
    return best;
}

// The on-disk name of `component` in folder `dir` (absolute), or empty when it is not there.
std::string FindOnDisk(const std::string& dir, const std::string& component) {
    std::lock_guard<std::mutex> lock(g_cacheLock);
    auto it = Cache().find(dir);
    if (it != Cache().end()) {
        if (const std::string* hit = Pick(it->second, component)) return *hit;
        if (StillCurrent(dir, it->second)) return {};
    } else {
        it = Cache().emplace(dir, Listing{}).first;
    }
    if (!Scan(dir, it->second)) {
        Cache().erase(it);
        return {};
    }
    const std::string* hit = Pick(it->second, component);
    return hit ? *hit : std::string();
}

std::string CurrentDirectory() {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return "/";
    return buf;
}

} // namespace

namespace plat {

std::string TrimComponent(const std::string& name) {
    if (name == "." || name == "..") return name;
    size_t end = name.size();
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.'))
        --end;
    return name.substr(0, end);
}

std::string HostPath(const char* winPath) {
    if (!winPath || !*winPath) return {};
    std::string path = winPath;
    for (char& c : path)
        if (c == '\\') c = '/';
    bool absolute = path[0] == '/';

    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string part = TrimComponent(path.substr(pos, slash - pos));
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
            continue;
        }
        if (part == ".." && absolute) continue; // "/.." is "/"
        parts.push_back(std::move(part));
    }

    std::string base = absolute ? std::string() : CurrentDirectory();
    std::string result = absolute ? "/" : "";
    bool onDisk = true;
    for (const std::string& part : parts) {
        std::string name = part;
        if (onDisk && part != "..") {
            std::string dir = base.empty() ? "/" : base;
            std::string found = FindOnDisk(dir, part);
            if (found.empty())
                onDisk = false; // everything below keeps the caller's spelling
            else
                name = found;
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += name;
        base += '/';
        base += name;
    }
    if (result.empty()) result = absolute ? "/" : ".";
    return result;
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
