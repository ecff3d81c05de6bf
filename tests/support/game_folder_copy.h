// A copy of a built game folder as "cp -a" makes it.
#pragma once

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace testing_support {

namespace game_folder_copy {

// An open file or folder, closed when it goes.
struct Descriptor {
    int fd;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

[[noreturn]] inline void Fail(const char* doing, const char* name) {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), std::string("game folder copy: ") + doing + name);
}

// The file's bytes, then its modification time, both as the open file has them. A file that could
// not be copied whole (it went meanwhile, or the copy could not be written) leaves nothing behind.
inline void CopyFileAt(int fromFolder, int toFolder, const char* name) {
    const Descriptor in(::openat(fromFolder, name, O_RDONLY | O_CLOEXEC));
    struct stat source;
    if (in.fd < 0 || ::fstat(in.fd, &source) != 0 || !S_ISREG(source.st_mode)) return;
    const Descriptor out(
        ::openat(toFolder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, source.st_mode & 0777));
    if (out.fd < 0) return;
    off_t left = source.st_size;
    while (left > 0) {
        const ssize_t sent = ::sendfile(out.fd, in.fd, nullptr, static_cast<size_t>(left));
        if (sent <= 0) break;
        left -= sent;
    }
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (left != 0 || ::futimens(out.fd, times) != 0) ::unlinkat(toFolder, name, 0);
}

// What an entry is, from its listing, or from the entry itself where the listing does not say: a
// symbolic link counts as what it points at.
inline unsigned char KindOf(int folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return entry.d_type;
    struct stat found;
    if (::fstatat(folder, entry.d_name, &found, 0) != 0) return DT_UNKNOWN;
    return S_ISDIR(found.st_mode) ? DT_DIR : S_ISREG(found.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Takes both descriptors' folders entry by entry; a sub-folder is made in the copy and walked in
// turn. An entry that goes between its listing and its copy is passed over.
inline void CopyFolderAt(int fromFolder, int toFolder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(::dup(fromFolder)), ::closedir);
    if (!listing) Fail("listing a folder", "");
    while (const dirent* entry = ::readdir(listing.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const unsigned char kind = KindOf(fromFolder, *entry);
        if (kind == DT_REG) CopyFileAt(fromFolder, toFolder, name);
        if (kind != DT_DIR) continue;
        const Descriptor from(::openat(fromFolder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (from.fd < 0) continue;
        if (::mkdirat(toFolder, name, 0777) != 0 && errno != EEXIST) Fail("making ", name);
        const Descriptor to(::openat(toFolder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (to.fd < 0) Fail("opening ", name);
        CopyFolderAt(from.fd, to.fd);
    }
}

} // namespace game_folder_copy

// The files keep their times: the model information caches the build wrote must stay newer than
// the information files they were made from, or the client takes the folder for a stale one and
// ends the game. A plain copy dates each file by when it was copied, so a cache copied before its
// source looks older than it. One pass, file by file: a file that a running client adds to (or
// takes from) the built folder meanwhile is copied with its time or not at all.
//
// System calls on open folders, one name at a time: a std::filesystem walk builds and parses
// several paths for each of the folder's thousands of files, and those allocations, under the
// tests' sanitizer, cost as much as the copying itself.
inline void CopyGameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace copy = game_folder_copy;
    std::filesystem::create_directories(to);
    const copy::Descriptor source(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (source.fd < 0) copy::Fail("opening ", from.c_str());
    const copy::Descriptor target(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (target.fd < 0) copy::Fail("opening ", to.c_str());
    copy::CopyFolderAt(source.fd, target.fd);
}

} // namespace testing_support
