// Feeds arbitrary bytes to the item definition reader (also as the target of its own link line)
// and rolls items from whatever it read.
#include "app/item_definitions.h"
#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

char ScratchFolder[] = "/tmp/fuzz_item_definitions_XXXXXX";
const char* const Files[] = {"item.txt", "link.txt", "error.log"};

void RemoveScratchFolder() {
    if (chdir("/") != 0) return;
    for (const char* name : Files)
        std::remove((std::string(ScratchFolder) + "/" + name).c_str());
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
    static const bool ready = EnterScratchFolder();
    if (!ready) std::abort();
    WriteFile("item.txt", data, size);
    WriteFile("link.txt", data, size);
    static sDEF_ITEMINFO def;
    LoadItemDefinitionFile("item.txt", &def);
    win_srand((unsigned)size);
    sITEMINFO item;
    for (int job : {0, 3, 6, 103, 111, -1, 250})
        MakeItemFromDefinitionEx(&item, &def, job, job & 1);
    MakeItemFromDefinitionBasic(&item, &def, 1, 1);
    MakeItemFromDefinitionFixed(&def);
    return 0;
}
