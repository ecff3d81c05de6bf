// Small secret files kept outside the game's settings: read only when nobody else may touch them,
// and files of the user's own that are created closed to everybody else.
#include "file_helpers.h"
#include "win32_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

int ReadPrivateFile(const char* path, char* out, int size) {
    if (!out || size <= 0) return PRIVATE_FILE_UNREADABLE;
    out[0] = 0;
    if (!path || !path[0]) return PRIVATE_FILE_MISSING;
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return PRIVATE_FILE_MISSING;
    // The test is made on the opened file, so the file read is the file tested.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        close(fd);
        return PRIVATE_FILE_REFUSED;
    }
    ssize_t n;
    do
        n = read(fd, out, static_cast<size_t>(size - 1));
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n < 0) return PRIVATE_FILE_UNREADABLE;
    out[n] = 0;
    return static_cast<int>(n);
}

HANDLE CreatePrivateFile(const char* path, DWORD access, DWORD disposition) {
    return OpenFileHandle(path, access, disposition, S_IRUSR | S_IWUSR);
}

} // namespace plat
