// CreateFileA and the calls on file handles.
#include "handle_object.h"
#include "file_helpers.h"
#include "win32_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves the Windows file-handle calls from POSIX descriptors. OpenFileHandle turns a path into a
// host path and open flags, wraps the new descriptor in a FileObject and registers it; the other
// calls find that object again through FileOf and work on its descriptor. The file position lives
// in the descriptor, so ReadFile, WriteFile and SetFilePointer move the same one, and SetEndOfFile
// cuts at it. The shared_ptr from FileOf keeps the descriptor open until the call using it
// returns.
class FileObject : public plat::HandleObject {
  public:
    FileObject(int f, bool full) : fd(f), diskFull(full) {}
    // The object owns the descriptor, which closes with the last reference; nothing else may close
    // it.
    ~FileObject() override { close(fd); }
    const int fd;
    // Its writes fail as on a full disk (the process tests' switch below).
    const bool diskFull;
};

// The process tests' full disk, for a program they run whole: while the file that the environment
// variable GAME_FULL_DISK_SWITCH names exists, a file opened for writing under the host folder that
// the switch file holds (its first line, an absolute path without links, as getcwd spells it)
// takes no bytes, as a full disk would have it. Without the variable nothing is looked at.
bool FullDiskFor(const std::string& host) {
    const char* switchPath = std::getenv("GAME_FULL_DISK_SWITCH");
    if (!switchPath || !switchPath[0]) return false;
    const int fd = open(switchPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char folder[4096];
    ssize_t n;
    do
        n = read(fd, folder, sizeof folder - 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return false;
    folder[n] = '\0';
    // strcspn stops at either line-ending byte or at the terminator set above, so a switch file
    // without a newline works too.
    std::string prefix(folder, std::strcspn(folder, "\r\n"));
    while (prefix.size() > 1 && prefix.back() == '/')
        prefix.pop_back();
    if (prefix.empty()) return false;
    std::string full = host;
    // The switch holds an absolute folder, so a relative host path is put under the current folder
    // before the two are compared.
    if (full[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return false;
        full = std::string(cwd) + "/" + host;
    }
    // The prefix must end at a path boundary: with /tmp/a, /tmp/a/x matches but /tmp/ab does not.
    return full.compare(0, prefix.size(), prefix) == 0 &&
           (full.size() == prefix.size() || full[prefix.size()] == '/');
}

// When this returns null the last error is already set, so callers only have to return their own
// failure value.
std::shared_ptr<FileObject> FileOf(HANDLE h) {
    auto f = plat::LookupHandleAs<FileObject>(h);
    if (!f) SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

// ENOENT means a missing file when the folder exists, a missing path otherwise.
DWORD MissingError(const std::string& host) {
    size_t slash = host.find_last_of('/');
    // A bare name lies in the current folder, so only the file itself can be missing.
    if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
    // For "/x" the slash is at 0 and the part before it is empty, so the root is named outright.
    std::string dir = slash == 0 ? "/" : host.substr(0, slash);
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

} // namespace

namespace plat {
// FILETIME counts 100 ns steps from 1601, timespec counts from 1970; the constant is the distance
// between them. One second after the Unix epoch gives 10000000 + 116444736000000000 =
// 116444736010000000, split into a low and a high half.
FILETIME FileTimeFromTimespec(const timespec& ts) {
    int64_t ft = (static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100) + 116444736000000000LL;
    // A time before 1601 would turn into a huge one when split into unsigned halves, so it becomes
    // zero.
    if (ft < 0) ft = 0;
    return FILETIME{static_cast<DWORD>(ft), static_cast<DWORD>(static_cast<uint64_t>(ft) >> 32)};
}
DWORD PathError(const std::string& host, int err) {
    return err == ENOENT ? MissingError(host) : ErrorFromErrno(err);
}
} // namespace plat

namespace plat {
HANDLE OpenFileHandle(const char* path, DWORD access, DWORD disposition, unsigned createMode) {
    std::string host = plat::HostPath(path);
    if (host.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool read = (access & GENERIC_READ) != 0, write = (access & GENERIC_WRITE) != 0;
    // The host's access modes are values and not bits to combine, so reading with writing needs
    // O_RDWR. Access with neither bit opens for reading.
    int flags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Truncating needs write access. Without O_CREAT in the flags, a missing file then fails
        // in open.
        if (!write) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // Asked before open, which may create the file. The answer later decides whether the folder's
    // cached listing is dropped and which last error a success leaves.
    bool existed = stat(host.c_str(), &st) == 0;
    // The host would let a folder be opened for reading, so folders are refused here.
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd = open(host.c_str(), flags, static_cast<mode_t>(createMode));
    if (fd < 0) {
        int err = errno;
        // EEXIST comes from the O_EXCL of CREATE_NEW.
        SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : plat::PathError(host, err));
        return INVALID_HANDLE_VALUE;
    }
    if (!existed) plat::ForgetFolderOf(host);
    // The full-disk switch is looked at once, at opening, and only for writers; a switch file made
    // later does not change handles already open.
    HANDLE h = plat::RegisterHandle(std::make_shared<FileObject>(fd, write && FullDiskFor(host)));
    // Opening an existing file with CREATE_ALWAYS or OPEN_ALWAYS succeeds and says so.
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return h;
}
} // namespace plat

// The unnamed parameters have no effect. 0666 leaves the permission bits to the process's umask.
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD,
                   HANDLE) {
    return plat::OpenFileHandle(path, access, disposition, 0666);
}

// One host read may return less than asked, so this loops until the count is met, the file ends or
// an error comes.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
    if (read) *read = 0;
    auto f = FileOf(file);
    if (!f) return FALSE;
    if (!buffer && toRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < toRead) {
        ssize_t n = ::read(f->fd, out + total, toRead - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            SetLastError(plat::ErrorFromErrno(errno));
            // Bytes read before the error are still reported, since the file position has already
            // moved past them.
            if (read) *read = total;
            return FALSE;
        }
        if (n == 0) break; // end of file: TRUE with a short count
        total += static_cast<DWORD>(n);
    }
    if (read) *read = total;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
    if (written) *written = 0;
    auto f = FileOf(file);
    if (!f) return FALSE;
    if (!buffer && toWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A write of zero bytes takes no space and so succeeds even here.
    if (f->diskFull && toWrite) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    DWORD total = 0;
    auto* in = static_cast<const char*>(buffer);
    while (total < toWrite) {
        ssize_t n = ::write(f->fd, in + total, toWrite - total);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes taken from a non-empty request would make this loop spin, so it ends as a
        // full disk.
        if (n <= 0) {
            SetLastError(n < 0 ? plat::ErrorFromErrno(errno) : ERROR_DISK_FULL);
            if (written) *written = total;
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (written) *written = total;
    return TRUE;
}

// Works out the absolute target itself before moving, so that a target before the start of the
// file gets ERROR_NEGATIVE_SEEK and leaves the position where it was.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
    auto f = FileOf(file);
    if (!f) return INVALID_SET_FILE_POINTER;
    // With a high part, both halves form one signed 64-bit offset: 0xFFFFFFFF and 0xFFFFFFF0 give
    // -16. The low half goes through DWORD first, or its sign would overwrite the high half.
    // Without a high part, distance keeps its own sign.
    int64_t offset =
        distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                            static_cast<DWORD>(distance))
                     : distance;
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    off64_t current = lseek64(f->fd, 0, SEEK_CUR);
    struct stat st;
    // In a file of 100 bytes, FILE_END with -30 gives 100 - 30 = 70, while -101 is refused below.
    off64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? current
                                        : (fstat(f->fd, &st) == 0 ? st.st_size : -1);
    if (base < 0 || base + offset < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    off64_t pos = lseek64(f->fd, base + offset, SEEK_SET);
    if (pos < 0) {
        SetLastError(plat::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh) {
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    } else if (pos > 0xFFFFFFFELL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part, a valid low half may equal INVALID_SET_FILE_POINTER; the cleared last
    // error tells it from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(pos);
}

// Cuts or extends the file to the current position, so callers place it with SetFilePointer first.
BOOL SetEndOfFile(HANDLE file) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    off64_t pos = lseek64(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate64(f->fd, pos) != 0) {
        SetLastError(plat::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    auto f = FileOf(file);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) {
        // For a bad handle FileOf has set the error already, and errno would say nothing about it.
        if (f) SetLastError(plat::ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    // A size of 0x100000005 gives 1 here and returns 5. The low half alone may equal
    // INVALID_FILE_SIZE, hence the cleared last error.
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
    auto f = FileOf(file);
    struct stat st;
    if (!f || fstat(f->fd, &st) != 0) return FALSE;
    // The host keeps no creation time everywhere; the last write stands in for it.
    if (creation) *creation = plat::FileTimeFromTimespec(st.st_mtim);
    if (access) *access = plat::FileTimeFromTimespec(st.st_atim);
    if (write) *write = plat::FileTimeFromTimespec(st.st_mtim);
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto f = FileOf(file);
    if (!f) return FALSE;
    // EINVAL means the descriptor is of a kind that cannot be synced, which counts as done.
    if (fdatasync(f->fd) != 0 && errno != EINVAL) {
        SetLastError(plat::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
