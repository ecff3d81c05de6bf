// Feeds arbitrary bytes to the character, spawn and drop readers (the character file also as the
// target of its own link line).
#include "gamedata/character_files.h"
#include "support/scratch_folder.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_support::EnterScratchFolder("character_files"), true);
    (void)ready;
    for (const char* name : {"unit.inf", "link.inf", "field.spm", "drop.txt"})
        fuzz_support::WriteScratchFile(name, data, size);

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
