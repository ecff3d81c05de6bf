// Feeds arbitrary bytes to the item definition reader (also as the target of its own link line)
// and rolls items from whatever it read.
#include "gamedata/item_definitions.h"
#include "win32.h"
#include "support/scratch_folder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("item_definitions"), true);
    (void)ready;
    fuzz_support::WriteScratchFile("item.txt", data, size);
    fuzz_support::WriteScratchFile("link.txt", data, size);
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
