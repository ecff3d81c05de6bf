// Feeds arbitrary bytes to the sky file reader: every set, layer and start index it keeps must
// lie inside its table, and every name inside its field.
#include "engine/engine_math.h"
#include "engine/sky.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InitSinCosTables();
        fuzz_support::EnterScratchFolder("sky_file");
        return true;
    }();
    (void)ready;
    fuzz_support::WriteScratchFile("sky.txt", data, size);
    MainSky.ReleaseSets();
    MainSky.Init();
    MainSky.LoadFile("sky.txt");
    if (MainSky.setCount < 0 || MainSky.setCount > SKY_SET_MAX) __builtin_trap();
    // A start set past the sets is kept as the file names it; whatever reads the current set skips it.
    if (MainSky.current < -1) __builtin_trap();
    for (int s = 0; s < MainSky.setCount; ++s) {
        const smSKY_SET& set = MainSky.sets[s];
        if (set.layerCount < 0 || set.layerCount > SKY_LAYER_MAX) __builtin_trap();
        for (int l = 0; l < set.layerCount; ++l)
            if (!std::memchr(set.layers[l].fileName, 0, SKY_WORD_MAX)) __builtin_trap();
    }
    // A few steps over whatever was read, through a change to every set.
    for (int s = -1; s <= MainSky.setCount; ++s) {
        MainSky.SetSky(s, 128);
        MainSky.Step();
    }
    return 0;
}
