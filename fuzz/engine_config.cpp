// Feeds arbitrary bytes to the star-key readers as "dravo.ini" and "ShortCut.ini".
#include "app/engine_config.h"
#include "engine/engine_math.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

char ScratchFolder[] = "/tmp/fuzz_engine_config_XXXXXX";

void RemoveScratchFolder() {
    if (chdir("/") != 0) return;
    for (const char* name : {"dravo.ini", "shortcut.ini", "error.log"}) {
        const std::string path = std::string(ScratchFolder) + "/" + name;
        std::remove(path.c_str());
    }
    rmdir(ScratchFolder);
}

bool EnterScratchFolder() {
    if (!mkdtemp(ScratchFolder)) return false;
    std::atexit(RemoveScratchFolder);
    return chdir(ScratchFolder) == 0;
}

void WriteFile(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitSinCosTables();
        return EnterScratchFolder();
    }();
    if (!ready) std::abort();
    WriteFile("dravo.ini", data, size);
    ReadEngineConfig("dravo.ini");
    WriteFile("shortcut.ini", data, size);
    ReadShortCutFile("ShortCut.ini");
    return 0;
}
