// Whole-file and folder operations, the current folder and the executable's path.
#include "handle_object.h"
#include "file_helpers.h"
#include "win32_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries out the Windows calls that work on paths, and sends debug text to a sink or stderr.
// Paths go through HostPath first, and an empty result is treated as a missing path. Fail sets the
// last error and gives FALSE in one expression. Calls that add, remove or rename an entry drop the
// cached listing of its folder afterwards. CopyFileA, and MoveFileA between file systems, share
// CopyThroughTemporary.
BOOL Fail(const std::string& host, int err) {
    SetLastError(plat::PathError(host, err));
    return FALSE;
}

// Copies a regular file through a temporary name beside the target, so a failed copy never
// leaves a half-written target behind. Keeps the source's last-write time, as Windows does.
bool CopyThroughTemporary(const std::string& from, const std::string& to, bool failIfExists, DWORD* error) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = plat::PathError(from, errno);
        return false;
    }
    struct stat st;
    // The host opens folders for reading without complaint, so the type is checked on the
    // descriptor.
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        *error = ERROR_ACCESS_DENIED;
        return false;
    }
    // Lying in the target's folder keeps link and rename within one file system, and the process
    // id keeps two processes apart: "save.dat" in process 41 goes through "save.dat.~copy41".
    std::string temp = to + ".~copy" + std::to_string(getpid());
    int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        *error = plat::PathError(to, errno);
        close(in);
        return false;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // write may take only part of the block, so the rest is offered again from done.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    int err = errno;
    close(in);
    if (ok) {
        // Set after the last write, since each write would move the modification time again.
        timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
    }
    // close may report a write error that came late, so its result counts before the target's name
    // is touched.
    if (close(out) != 0) ok = false;
    if (ok && failIfExists) {
        // link() refuses an existing target atomically.
        if (link(temp.c_str(), to.c_str()) != 0) {
            err = errno;
            ok = false;
        }
        // After link the file has two names; this drops the temporary one and leaves the target.
        unlink(temp.c_str());
    } else if (ok && rename(temp.c_str(), to.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        *error = err == EEXIST ? ERROR_FILE_EXISTS : plat::ErrorFromErrno(err ? err : EIO);
    }
    return ok;
}

// Read-only follows the owner's write bit alone, whoever is asking.
DWORD AttributesOf(const struct stat& st) {
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

} // namespace

namespace plat {
DWORD FileAttributesOf(const struct stat& st) {
    return AttributesOf(st);
}
} // namespace plat

BOOL DeleteFileA(LPCSTR path) {
    std::string host = plat::HostPath(path);
    struct stat st;
    if (host.empty()) return Fail(host, ENOENT);
    // lstat looks at a link itself, so a link to a folder is removed as a link and only a real
    // folder is refused.
    if (lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(host, EACCES);
    if (unlink(host.c_str()) != 0) return Fail(host, errno);
    plat::ForgetFolderOf(host);
    return TRUE;
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
    std::string a = plat::HostPath(from), b = plat::HostPath(to);
    if (a.empty() || b.empty()) return Fail(a, ENOENT);
    DWORD error = 0;
    if (!CopyThroughTemporary(a, b, failIfExists != FALSE, &error)) {
        SetLastError(error);
        return FALSE;
    }
    plat::ForgetFolderOf(b);
    return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    std::string a = plat::HostPath(from), b = plat::HostPath(to);
    struct stat st;
    // lstat lets a link whose target is missing be renamed too. The result also serves the
    // identity and folder checks below.
    if (a.empty() || lstat(a.c_str(), &st) != 0) return Fail(a, ENOENT);
    // Windows refuses to move onto an existing name (a case change of the same file is allowed).
    struct stat target;
    if (!b.empty() && lstat(b.c_str(), &target) == 0) {
        // Inode numbers are unique only within one file system, so the device is compared as well.
        if (target.st_ino != st.st_ino || target.st_dev != st.st_dev) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // The same file under another spelling: take the caller's spelling for the name.
        std::string name = to;
        size_t sep = name.find_last_of("\\/");
        if (sep != std::string::npos) name.erase(0, sep + 1);
        name = plat::TrimComponent(name);
        size_t slash = b.find_last_of('/');
        // Only the last component changes: with b as "data/save.dat" and to as "DATA\SAVE.DAT", b
        // becomes "data/SAVE.DAT".
        b = (slash == std::string::npos ? std::string() : b.substr(0, slash + 1)) + name;
    }
    if (rename(a.c_str(), b.c_str()) != 0) {
        // EXDEV means the names lie on different file systems. Only a file is then copied; a
        // folder fails with the host's error.
        if (errno != EXDEV || S_ISDIR(st.st_mode)) return Fail(b, errno);
        DWORD error = 0; // another file system: copy, then remove the source
        // Passing true keeps a target that appeared after the check above from being overwritten.
        if (!CopyThroughTemporary(a, b, true, &error)) {
            SetLastError(error);
            return FALSE;
        }
        unlink(a.c_str());
    }
    plat::ForgetFolderOf(a);
    plat::ForgetFolderOf(b);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
    std::string host = plat::HostPath(path);
    if (host.empty()) return Fail(host, ENOENT);
    if (mkdir(host.c_str(), 0777) != 0) {
        int err = errno;
        // Here ENOENT can only mean a missing parent, so it needs no look at the folder as
        // PathError takes.
        SetLastError(err == EEXIST   ? ERROR_ALREADY_EXISTS
                     : err == ENOENT ? ERROR_PATH_NOT_FOUND
                                     : plat::ErrorFromErrno(err));
        return FALSE;
    }
    plat::ForgetFolderOf(host);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    std::string host = plat::HostPath(path);
    if (host.empty() || rmdir(host.c_str()) != 0) return Fail(host, host.empty() ? ENOENT : errno);
    plat::ForgetFolderOf(host);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
    std::string host = plat::HostPath(path);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0) {
        SetLastError(plat::PathError(host, host.empty() ? ENOENT : errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

// Copies text into a caller's buffer the way the module and folder queries do: cut to size-1 and
// terminated. Returns false when it had to cut.
static bool CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) return false;
    // The terminator needs room of its own: five characters fit a size of 6, while a size of 5
    // takes four and reports a cut.
    size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n == text.size();
}

static std::string WithBackslashes(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size) {
    char path[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    std::string text = WithBackslashes(std::string(path, static_cast<size_t>(n)));
    // A cut path returns the buffer's size, a whole one its length without the terminator.
    if (!CopyOut(text, buffer, size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    char path[4096];
    if (!getcwd(path, sizeof path)) {
        SetLastError(plat::ErrorFromErrno(errno));
        return 0;
    }
    std::string text = WithBackslashes(path);
    // The result has two meanings: for a path of 10 characters, a size of 10 returns 11,
    // terminator included, and writes nothing, while a size of 11 returns 10.
    if (size <= text.size() || !buffer) return static_cast<DWORD>(text.size() + 1); // the size needed
    CopyOut(text, buffer, size);
    return static_cast<DWORD>(text.size());
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    std::string host = plat::HostPath(path);
    if (host.empty() || chdir(host.c_str()) != 0) return Fail(host, host.empty() ? ENOENT : errno);
    return TRUE;
}

namespace {
// Atomic because one thread may set the sink while another is writing debug text.
std::atomic<plat::DebugSink> g_debugSink{nullptr};
} // namespace

void plat::SetDebugSink(DebugSink sink) {
    g_debugSink.store(sink);
}

void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    // Loaded once, so the sink tested is the sink called even if SetDebugSink runs in between.
    const plat::DebugSink sink = g_debugSink.load();
    if (!sink) {
        fputs(text, stderr);
        return;
    }
    std::string line(text);
    // A sink gets its text without trailing line ends, though breaks inside it stay; stderr above
    // gets the text unchanged.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    sink(line.c_str());
}
