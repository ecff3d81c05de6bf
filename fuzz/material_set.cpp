// A stored material set read from arbitrary bytes: it must refuse or read, never write outside
// its records or the name buffer, and hold texture uses only for what it kept.
#include "engine/materials.h"
#include "engine/texture_list.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

char ScratchFolder[] = "/tmp/fuzz_material_set_XXXXXX";

void RemoveScratchFolder() {
    if (chdir("/") != 0) return;
    for (const char* name : {"set.bin", "error.log"})
        std::remove((std::string(ScratchFolder) + "/" + name).c_str());
    rmdir(ScratchFolder);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        if (!mkdtemp(ScratchFolder)) return false;
        std::atexit(RemoveScratchFolder);
        return chdir(ScratchFolder) == 0;
    }();
    if (!ready) std::abort();
    FILE* f = std::fopen("set.bin", "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    HANDLE h = CreateFileA("set.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) std::abort();
    {
        smMTRL_SET set;
        set.ReadFile(h);
        if (set.count > set.capacity) __builtin_trap();
    }
    CloseHandle(h);
    // Every use the set took is given back with it.
    for (const smTEXTURE_ENTRY& e : TextureList.entries)
        if (e.useCount != 0) __builtin_trap();
    return 0;
}
