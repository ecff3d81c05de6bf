// win_fopen: C streams on Windows paths. Binary modes are plain host streams. Text modes run on
// a cookie stream that writes "\n" as "\r\n" and reads "\r\n" as "\n", as the Windows runtime
// does. The cookie stream is unbuffered at the stdio level and keeps its own read buffer, so
// ftell/fseek see true file offsets and a write reaches the file at once.
#include "file_helpers.h"
#include "win32_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// State of one text stream, with next <= length <= sizeof buffer. Reads use pread64 and leave the
// descriptor's own offset alone, while writes go through that offset, so TextWrite has to bring
// the two together.
struct TextFile {
    // Owned by the stream once win_fopen succeeds; TextClose closes it.
    int fd = -1;
    off64_t bufferStart = 0; // file offset of buffer[0]
    size_t length = 0;       // bytes in buffer
    size_t next = 0;         // next unread byte in buffer
    char buffer[4096];

    off64_t Position() const { return bufferStart + static_cast<off64_t>(next); }
    void Drop() {
        // Must come before the reset below, because Position() depends on next.
        bufferStart = Position();
        length = next = 0;
    }
    // Reads more bytes after what is buffered, keeping the unread tail. False at end or error.
    bool Fill() {
        // Moves the unread tail to the front to make room. With bufferStart 0, length 4096 and
        // next 4095, the last byte moves to buffer[0], bufferStart becomes 4095, and the read
        // continues at offset 4096.
        if (next > 0) {
            std::memmove(buffer, buffer + next, length - next);
            bufferStart += static_cast<off64_t>(next);
            length -= next;
            next = 0;
        }
        if (length == sizeof buffer) return true;
        ssize_t got;
        do {
            got = pread64(fd, buffer + length, sizeof buffer - length,
                          bufferStart + static_cast<off64_t>(length));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        length += static_cast<size_t>(got);
        return true;
    }
};

ssize_t TextRead(void* cookie, char* out, size_t size) {
    auto* f = static_cast<TextFile*>(cookie);
    size_t produced = 0;
    while (produced < size) {
        // Ending here with nothing produced returns 0, which stdio takes as end of file.
        if (f->next == f->length && !f->Fill()) break;
        char c = f->buffer[f->next];
        if (c == '\r') {
            // Need the following byte to know whether this is a line end.
            if (f->next + 1 == f->length && !f->Fill()) {
                // A '\r' that is the last byte of the file has no partner and is passed on as it
                // is.
                out[produced++] = '\r';
                f->next++;
                break;
            }
            // Fill may have moved the '\r' to the front, so the index is taken from next again. A
            // '\r' followed by anything but '\n' falls through and is copied unchanged.
            if (f->buffer[f->next + 1] == '\n') {
                out[produced++] = '\n';
                // Two file bytes are used for one character produced, which keeps Position() a
                // true file offset.
                f->next += 2;
                continue;
            }
        }
        out[produced++] = c;
        f->next++;
    }
    return static_cast<ssize_t>(produced);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop goes on with the rest; a result of 0
        // counts as failure and cannot loop forever.
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t TextWrite(void* cookie, const char* data, size_t size) {
    auto* f = static_cast<TextFile*>(cookie);
    // Writing after reading continues where the reader stands.
    if (f->length != 0 || lseek64(f->fd, 0, SEEK_CUR) != f->Position()) {
        // Unread bytes are dropped and the descriptor moves to the logical position. In append
        // mode the seek is skipped, as the system puts each write at the end anyway.
        f->Drop();
        if (!(fcntl(f->fd, F_GETFL) & O_APPEND)) lseek64(f->fd, f->bufferStart, SEEK_SET);
    }
    char chunk[8192];
    size_t used = 0, consumed = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') chunk[used++] = '\r';
        chunk[used++] = data[i];
        // One input byte adds at most two. Flushing at 8191 means a pass starts with at most 8190
        // used, so the pair still fits in 8192.
        if (used >= sizeof chunk - 1) {
            if (!WriteAll(f->fd, chunk, used)) return consumed ? static_cast<ssize_t>(consumed) : -1;
            // Counts the caller's bytes and not the expanded ones: "a\nb" puts 4 bytes in the file
            // but counts as 3.
            consumed = i + 1;
            used = 0;
        }
    }
    if (used && !WriteAll(f->fd, chunk, used)) return consumed ? static_cast<ssize_t>(consumed) : -1;
    // Taken from the descriptor because line ends made the data longer and append mode may have
    // moved to the end.
    f->bufferStart = lseek64(f->fd, 0, SEEK_CUR);
    return static_cast<ssize_t>(size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    auto* f = static_cast<TextFile*>(cookie);
    off64_t target;
    if (whence == SEEK_SET) {
        target = *offset;
    } else if (whence == SEEK_CUR) {
        // Relative to the logical position, since the descriptor's offset does not follow reads.
        target = f->Position() + *offset;
    } else {
        struct stat st;
        if (fstat(f->fd, &st) != 0) return -1;
        target = st.st_size + *offset;
    }
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (lseek64(f->fd, target, SEEK_SET) < 0) return -1;
    f->bufferStart = target;
    // The buffered bytes belong to the old position. With both at 0, Position() equals the target.
    f->length = f->next = 0;
    *offset = target;
    return 0;
}

int TextClose(void* cookie) {
    auto* f = static_cast<TextFile*>(cookie);
    int result = close(f->fd);
    // The state is freed even if close fails; the result is kept to report that failure.
    delete f;
    return result;
}

struct Mode {
    int flags = 0;
    bool text = true;
    char base = 0;
    bool plus = false;
};

bool ParseMode(const char* mode, Mode* out) {
    if (!mode || !*mode) return false;
    out->base = mode[0];
    // The order after the first letter is free, and the last of 'b' and 't' wins. With neither,
    // the stream is text, so "a+" is a text stream and "a+b" a binary one.
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == '+')
            out->plus = true;
        else if (*p == 'b')
            out->text = false;
        else if (*p == 't')
            out->text = true;
        // Other runtime flags ("c", "n", "S", ccs=...) change nothing here.
    }
    switch (out->base) {
    case 'r':
        out->flags = out->plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        out->flags = (out->plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        out->flags = (out->plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

FILE* win_fopen(const char* path, const char* mode) {
    Mode m;
    if (!path || !ParseMode(mode, &m)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host = plat::HostPath(path);
    if (host.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    int fd = open(host.c_str(), m.flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    // Opening a directory read-only succeeds on the host, so it has to be refused here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return nullptr;
    }
    // These modes may have created the file, so its folder is passed to ForgetFolderOf, as after a
    // remove or rename.
    if (m.flags & O_CREAT) plat::ForgetFolderOf(host);

    // Only the base letter and '+' are passed on; text translation is done by the cookie
    // functions.
    char hostMode[4] = {m.base, 0, 0, 0};
    if (m.plus) hostMode[1] = '+';
    if (!m.text) {
        FILE* f = fdopen(fd, hostMode);
        // A failed fdopen does not take over the descriptor, so it is closed here.
        if (!f) close(fd);
        return f;
    }
    auto* cookie = new TextFile;
    cookie->fd = fd;
    // Makes the logical position match the descriptor at the end of the file, so ftell is right
    // before the first write.
    if (m.base == 'a') cookie->bufferStart = lseek64(fd, 0, SEEK_END);
    cookie_io_functions_t io{TextRead, TextWrite, TextSeek, TextClose};
    FILE* f = fopencookie(cookie, hostMode, io);
    if (!f) {
        close(fd);
        delete cookie;
        return nullptr;
    }
    // Has to come before any read or write on the stream.
    setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

int win_remove(const char* path) {
    std::string host = plat::HostPath(path);
    int result = remove(host.c_str());
    if (result == 0) plat::ForgetFolderOf(host);
    return result;
}

int win_rename(const char* from, const char* to) {
    std::string a = plat::HostPath(from), b = plat::HostPath(to);
    int result = rename(a.c_str(), b.c_str());
    if (result == 0) {
        // The two paths may lie in different folders, and both have changed.
        plat::ForgetFolderOf(a);
        plat::ForgetFolderOf(b);
    }
    return result;
}

bool plat::FlushFolderOf(const char* winPath) {
    std::string host = plat::HostPath(winPath);
    size_t slash = host.find_last_of('/');
    // "/a/b.txt" gives "/a", "/b.txt" gives "/" and a name without a slash gives the current
    // folder.
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL means the file system cannot sync a directory and counts as success. errno is read
    // before close can change it.
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}
