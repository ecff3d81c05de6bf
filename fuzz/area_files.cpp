// Feeds arbitrary bytes to an area's spawn-point and non-player character files (as given and cut
// or padded to their lengths), making the characters their records name, some through a
// definition file of the same bytes.
#include "server/core/server_core.h"
#include "server/world/server_world.h"
#include "support/scratch_folder.h"
#include "units/model_cache.h"
#include "units/unit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

ServerArea* FuzzArea() {
    static ServerArea* area = static_cast<ServerArea*>(std::calloc(1, sizeof(ServerArea)));
    return area;
}

void FreeUnits() {
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        if (ServerUnits[i].inUse) ServerUnits[i].ReleaseModels();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::EnterScratchFolder("area_files");
    ServerUnits = static_cast<smUNIT*>(operator new[](sizeof(smUNIT) * SERVER_UNIT_COUNT));
    for (int i = 0; i < SERVER_UNIT_COUNT; ++i)
        new (&ServerUnits[i]) smUNIT();
    InitModelCaches();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz_support::WriteScratchFile("raw.spp", data, size);
    fuzz_support::WriteScratchFile("raw.spc", data, size);
    fuzz_support::WriteScratchFile("def.npc", data, size);
    std::string spawn = bytes, npc = bytes;
    spawn.resize(AREA_SPAWN_FILE_SIZE);
    npc.resize(AREA_NPC_FILE_SIZE);
    // The first record names the definition file and is in use.
    TransUnitInfo first;
    std::memcpy(&first, npc.data(), sizeof first);
    first.head.code = 1;
    std::memset(first.smCharInfo.headModelFile, 0, sizeof first.smCharInfo.headModelFile);
    std::strcpy(first.smCharInfo.headModelFile, "def.npc");
    std::memcpy(npc.data(), &first, sizeof first);
    fuzz_support::WriteScratchFile("exact.spp", reinterpret_cast<const uint8_t*>(spawn.data()), spawn.size());
    fuzz_support::WriteScratchFile("exact.spc", reinterpret_cast<const uint8_t*>(npc.data()), npc.size());

    ServerArea* area = FuzzArea();
    for (const char* name : {"raw", "exact"}) {
        ClearArea(area);
        nAreaDayValue = size > 0 ? data[0] % 8 - 1 : -1;
        ReadSpawnPointFile(area, (std::string(name) + ".spp").c_str());
        ReadNpcFile(area, (std::string(name) + ".spc").c_str());
        FreeUnits();
    }
    return 0;
}
