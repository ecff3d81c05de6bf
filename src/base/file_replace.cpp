#include "base/file_replace.h"

#include "win32.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {
std::atomic<file_replace::BeforeRenameHook> beforeRename{nullptr};
// Several writers may replace files of one folder at once; each temporary gets its own name.
std::atomic<unsigned> tempCounter{0};

bool WriteAll(HANDLE file, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, at, chunk, &written, nullptr) || written == 0) return false;
        at += written;
        size -= written;
    }
    return true;
}
} // namespace

void file_replace::SetBeforeRenameHook(BeforeRenameHook hook) {
    beforeRename.store(hook);
}

bool IsReplacingTemporaryName(const char* fileName) {
    if (!fileName) return false;
    const std::string name(fileName);
    const std::string tail = ".tmp";
    if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    // Two runs of digits, each after a dot, before ".tmp", and a name of at least one byte before them.
    size_t end = name.size() - tail.size();
    for (int run = 0; run < 2; ++run) {
        size_t begin = end;
        while (begin > 0 && name[begin - 1] >= '0' && name[begin - 1] <= '9')
            --begin;
        if (begin == end || begin == 0 || name[begin - 1] != '.') return false;
        end = begin - 1;
    }
    return end > 0;
}

bool WriteFileReplacing(const char* path, const void* data, size_t size, bool ownerOnly) {
    if (!path || !*path || (size > 0 && !data)) return false;
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), ".%lu.%u.tmp", static_cast<unsigned long>(GetCurrentProcessId()),
                  tempCounter.fetch_add(1));
    std::string temp = std::string(path) + suffix;

    HANDLE file = ownerOnly ? plat::CreatePrivateFile(temp.c_str(), GENERIC_WRITE, CREATE_ALWAYS)
                            : CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, data, size) && FlushFileBuffers(file);
    CloseHandle(file);
    file_replace::BeforeRenameHook hook = beforeRename.load();
    if (ok && hook) ok = hook(temp.c_str());
    if (!ok || win_rename(temp.c_str(), path) != 0) {
        win_remove(temp.c_str());
        return false;
    }
    // The data is safe once renamed; a folder that cannot be flushed only risks the rename itself.
    plat::FlushFolderOf(path);
    return true;
}
