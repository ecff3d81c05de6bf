// Feeds arbitrary bytes to the character, spawn and drop readers (the character file also as the
// target of its own link line).
#include "app/character_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

char ScratchFolder[] = "/tmp/fuzz_character_files_XXXXXX";
const char* const Files[] = {"unit.inf", "link.inf", "field.spm", "drop.txt", "error.log"};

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
    for (const char* name : {"unit.inf", "link.inf", "field.spm", "drop.txt"})
        WriteFile(name, data, size);

    static smUNITINFO rows[3];
    static sMONSTER_INFO monster;
    static char chat[CHARACTER_CHAT_SIZE];
    std::strcpy(rows[1].szName, "Mire Crawler");
    std::strcpy(rows[2].szName, "Reed Imp");
    LoadCharacterInfoFile("unit.inf", &rows[0], &monster, chat);
    LoadCharacterInfoFile("unit.inf", &rows[0], nullptr, nullptr);

    static sSPAWN_SET set;
    LoadMonsterSpawnFile("field.spm", &set, rows, 3);
    static sDROP_TABLE drop;
    LoadItemDropFile("drop.txt", &drop);
    LoadItemDropFile("drop.txt", nullptr);
    ClearTextPool();
    return 0;
}
