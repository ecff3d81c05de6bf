// Feeds arbitrary bytes to the model information readers: as a cache image (read when its size
// is right, through the stamp, count and frame checks), and as a text that the data tools'
// routine parses and caches and the loader then reads back.
#include "base/string_utils.h"
#include "gamedata/model_info.h"
#include "support/scratch_folder.h"
#include "units/unit_services.h"
#include "win32.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char kText[] = "*모양파일 a.ase\n";

void Put(const char* name, const void* data, size_t size) {
    fuzz_support::WriteScratchFile(name, static_cast<const uint8_t*>(data), size);
    plat::ForgetPathCache();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("model_info"), true);
    (void)ready;
    static smMODELDEF def;

    if (size == sizeof(smMODELDEF)) {
        // The text first: the cache must not be older than it.
        Put("unit.inf", kText, sizeof(kText) - 1);
        Put("unit.inx", data, size);
        LoadModelInfo("unit.inf", &def);
        // Stamped, so that the checks behind the stamp are reached too.
        static smMODELDEF image;
        std::memcpy(&image, data, size);
        image.linkFile[sizeof(image.linkFile) - 1] = 0;
        StampModelCache(GetNameHash("unit.inx"), &image);
        Put("unit.inx", &image, sizeof(image));
        LoadModelInfo("unit.inf", &def);
        return 0;
    }

    std::remove("unit.inx");
    Put("unit.inf", data, size);
    MakeModelInfoCache("unit.inf", &def);
    LoadModelInfo("unit.inf", &def);
    std::remove("unit.inx");
    return 0;
}
