// Fuzz targets whose readers take file names work in a fresh folder under /tmp: the files they
// write and the logs the readers append land there, and the folder is removed at exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz_support {

inline std::string& ScratchFolderPath() {
    static std::string path;
    return path;
}

// Creates the folder and makes it the current directory; aborts when that fails, since a target
// that ran in the wrong folder would litter it. The folder is in memory (/dev/shm) where the
// machine has one: a target rewrites its file at every run, and on a disk file system a file cut
// short and written again is flushed to the disk when it is closed, which costs more than the run.
inline void EnterScratchFolder(const char* name) {
    const char* root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(root) + "/fuzz_" + name + "_XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
    ScratchFolderPath() = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(ScratchFolderPath(), ec);
    });
}

inline void WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace fuzz_support
