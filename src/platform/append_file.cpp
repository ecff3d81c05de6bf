// Log files kept open between lines (see win32_file.h). The check that the name still names the
// open file costs one stat a line, far less than resolving the name and opening the file again.
#include "file_helpers.h"
#include "win32_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace plat {

AppendFile::~AppendFile() {
    Close();
}

void AppendFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    host_.clear();
    winPath_.clear();
}

bool AppendFile::AppendLine(const char* winPath, const char* text, size_t length) {
    if (fd_ >= 0) {
        struct stat st;
        const bool same = winPath_ == winPath && stat(host_.c_str(), &st) == 0 &&
                          static_cast<unsigned long long>(st.st_dev) == device_ &&
                          static_cast<unsigned long long>(st.st_ino) == inode_;
        if (!same) Close();
    }
    if (fd_ < 0) {
        std::string host = HostPath(winPath);
        if (host.empty()) return false;
        int fd = open(host.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return false;
        }
        ForgetFolderOf(host);
        fd_ = fd;
        device_ = static_cast<unsigned long long>(st.st_dev);
        inode_ = static_cast<unsigned long long>(st.st_ino);
        winPath_ = winPath;
        host_ = std::move(host);
    }
    char lineEnd[2] = {'\r', '\n'};
    iovec parts[2] = {{const_cast<char*>(text), length}, {lineEnd, sizeof lineEnd}};
    ssize_t written;
    do {
        written = writev(fd_, parts, 2);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(length + sizeof lineEnd);
}

} // namespace plat
