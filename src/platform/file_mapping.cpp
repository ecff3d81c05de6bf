// Named shared memory over POSIX shared memory objects. Only mappings of the paging file are
// offered; a name is opened only when it belongs to this user and nobody else may touch it.
#include "file_mapping.h"
#include "handle_object.h"
#include "win32_file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

// Names longer than this (host name included) are refused.
constexpr size_t MAX_HOST_NAME = 200;

// What the process's mappings share: the scope a test set, and the length of each mapped view by
// its address. The table is needed because munmap wants a length while UnmapViewOfFile gets only
// an address; MapViewOfFile adds entries and UnmapViewOfFile removes them. Both members are
// touched only with mu held.
struct SharedMapState {
    std::mutex mu;
    std::string scope;
    std::map<const void*, size_t> views;
};
SharedMapState& SharedMaps() {
    // Never deleted, so code that still runs during static destruction at exit finds it intact.
    static SharedMapState* state = new SharedMapState;
    return *state;
}

// Owns the descriptor of one shared memory object. Giving up the name and giving up the descriptor
// are separate steps: Close does the first, the destructor the second, once the last reference is
// gone.
class SharedMapping : public HandleObject {
  public:
    SharedMapping(int fd, size_t size, std::string hostName, bool created)
        : fd_(fd), size_(size), hostName_(std::move(hostName)), created_(created) {}
    ~SharedMapping() override {
        if (fd_ >= 0) close(fd_);
    }
    void Close() override {
        // The maker's name goes with its handle; views already made stay valid.
        if (created_) shm_unlink(hostName_.c_str());
    }
    int fd() const { return fd_; }
    size_t size() const { return size_; }
    // The descriptor is opened for reading and writing in either case, so this field is what makes
    // MapViewOfFile refuse a writable view of a read-only mapping.
    DWORD protect = PAGE_READWRITE;

  private:
    int fd_;
    size_t size_;
    std::string hostName_;
    bool created_;
};

// The object at fd is a shared memory object of this user's that only he may use.
bool IsOwnPrivate(int fd, struct stat& st) {
    // Owner and mode are read from the open descriptor, not through the name, so they belong to
    // the very object that will be mapped.
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

std::string SharedMemoryScope() {
    std::lock_guard<std::mutex> lock(SharedMaps().mu);
    if (!SharedMaps().scope.empty()) return SharedMaps().scope;
    return "game-" + std::to_string(static_cast<unsigned long>(geteuid()));
}

void SetSharedMemoryScope(const char* scope) {
    std::lock_guard<std::mutex> lock(SharedMaps().mu);
    SharedMaps().scope = scope ? scope : "";
}

// With scope "t", the name "Local\Map" becomes "/t-Local_Map". The name must not be null.
// SharedMemoryScope takes mu itself, so a caller must not hold it.
std::string SharedMemoryHostName(const char* name) {
    std::string host = "/" + SharedMemoryScope() + "-";
    for (const char* p = name; *p; ++p)
        host += (*p == '/' || *p == '\\') ? '_' : *p;
    return host;
}

} // namespace plat

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCSTR name) {
    const uint64_t size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    // INVALID_HANDLE_VALUE stands for the paging file. A size of exactly 2 GiB still passes.
    if (file != INVALID_HANDLE_VALUE || !name || !name[0] || size == 0 ||
        (protect != PAGE_READWRITE && protect != PAGE_READONLY) || size > (1ull << 31)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string host = plat::SharedMemoryHostName(name);
    if (host.size() > plat::MAX_HOST_NAME) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    bool created = true;
    // O_EXCL shows whether this call made the object, which decides who removes the name and which
    // last error is left. If the existing object vanishes before the second open, that open's
    // error is returned.
    int fd = shm_open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = shm_open(host.c_str(), O_RDWR | O_CLOEXEC, 0);
    }
    if (fd < 0) {
        SetLastError(plat::ErrorFromErrno(errno));
        return nullptr;
    }
    struct stat st;
    if (!plat::IsOwnPrivate(fd, st)) {
        close(fd);
        // Only a name made by this call is removed; an object found there is left alone.
        if (created) shm_unlink(host.c_str());
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // An existing object keeps its size unless it is smaller than asked.
    uint64_t actual = static_cast<uint64_t>(st.st_size);
    // A new object has size 0 and so is grown here. An existing one of 8192 bytes asked for with
    // 4096 stays at 8192, and all of it can be mapped.
    if (actual < size) {
        if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
            // Saved because close and shm_unlink may change errno.
            const int err = errno;
            close(fd);
            if (created) shm_unlink(host.c_str());
            SetLastError(plat::ErrorFromErrno(err));
            return nullptr;
        }
        actual = size;
    }
    auto mapping = std::make_shared<plat::SharedMapping>(fd, static_cast<size_t>(actual), host, created);
    mapping->protect = protect;
    HANDLE handle = plat::RegisterHandle(mapping);
    SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return handle;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    auto mapping = plat::LookupHandleAs<plat::SharedMapping>(handle);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool write = (access & FILE_MAP_WRITE) != 0;
    // mmap takes only page-aligned offsets. The offset must also lie strictly inside the object,
    // which keeps the subtractions below from wrapping.
    if (offsetHigh != 0 || offsetLow % static_cast<DWORD>(sysconf(_SC_PAGESIZE)) != 0 ||
        offsetLow >= mapping->size() || (write && mapping->protect != PAGE_READWRITE)) {
        SetLastError(write && mapping->protect != PAGE_READWRITE ? ERROR_ACCESS_DENIED
                                                                 : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Zero bytes asks for the rest of the object: with size 8192 and offset 4096 that is 4096, and
    // a request for 5000 is refused. Comparing with the remainder avoids a sum that could
    // overflow.
    const size_t length = bytes ? bytes : mapping->size() - offsetLow;
    if (length > mapping->size() - offsetLow) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* view = mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, mapping->fd(),
                      static_cast<off_t>(offsetLow));
    if (view == MAP_FAILED) {
        SetLastError(plat::ErrorFromErrno(errno));
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(plat::SharedMaps().mu);
    plat::SharedMaps().views[view] = length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID view) {
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(plat::SharedMaps().mu);
        // Only the exact address MapViewOfFile returned is found, not one inside the view.
        auto it = plat::SharedMaps().views.find(view);
        if (it == plat::SharedMaps().views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        length = it->second;
        // Erased before munmap: once the range is free, another thread's new view may get the same
        // address, and a later erase would drop that view's entry.
        plat::SharedMaps().views.erase(it);
    }
    munmap(const_cast<void*>(view), length);
    return TRUE;
}
