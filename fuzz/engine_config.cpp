// Feeds arbitrary bytes to the star-key readers as "dravo.ini" and "ShortCut.ini".
#include "engine/engine_config.h"
#include "engine/engine_math.h"
#include "support/scratch_folder.h"

#include <cstdint>

// Puts the same input through both readers by way of scratch files, since each takes a file name;
// no result is checked, so only a crash or a sanitizer stop counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs once per process, on the first input, so later inputs reuse the
    // tables and the folder.
    static const bool ready = [] {
        InitSinCosTables();
        fuzz_support::EnterScratchFolder("engine_config");
        return true;
    }();
    (void)ready;
    fuzz_support::WriteScratchFile("dravo.ini", data, size);
    ReadEngineConfig("dravo.ini");
    fuzz_support::WriteScratchFile("shortcut.ini", data, size);
    ReadShortCutFile("ShortCut.ini");
    return 0;
}
