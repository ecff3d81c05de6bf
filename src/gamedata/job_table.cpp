// The job table. A class's tiers follow the order of the rows: first tier, then the second,
// third, fourth and fifth.
#include "gamedata/job_table.h"

#include <strings.h>

// GetJobData finds a tier by counting a class's rows, so the rows of one class must keep their
// order, while rows of other classes between them do no harm. Class 2, for example, runs
// Mechanician, Mechanic Master, Metal Leader, Metallion, MetalRage. Codes with the top bit set
// need the cast, because a braced initialiser refuses a constant that does not fit int32_t; they
// read as negative numbers.
const sJOB_DATA JobTable[JOB_TABLE_ROWS + 1] = {
    {"Mechanician", "Mechanician", 0x1, 2, 1, {65, 2, 2, 2}, 2, 2, 0, 0},
    {"Fighter", "Fighter", 0x2, 1, 1, {70, 1, 3, 1}, 1, 2, 0, 0},
    {"Pikeman", "Pikeman", 0x4, 4, 1, {75, 1, 3, 1}, 1, 2, 0, 0},
    {"Archer", "Archer", 0x8, 3, 1, {80, 3, 3, 2}, 2, 1, 0, 0},
    {"Assassin", "Assassin", 0x5, 9, 1, {80, 3, 3, 2}, 1, 2, 0, 0},
    {"MartialArtist", "Martial", 0x6, 11, 1, {80, 3, 3, 2}, 1, 2, 0, 0},
    {"Mechanic Master", "Mechanic Master", 0x10, 2, 1, {}, 0, 0, 0, 0},
    {"Warrior", "Warrior", 0x20, 1, 1, {}, 0, 0, 0, 0},
    {"Combatant", "Combatant", 0x40, 4, 1, {}, 0, 0, 0, 0},
    {"Hunter Master", "Huntress Master", 0x80, 3, 1, {}, 0, 0, 0, 0},
    {"Rogue", "Rogue", 0x50, 9, 1, {}, 0, 0, 0, 0},
    {"Striker", "Striker", 0x60, 11, 1, {}, 0, 0, 0, 0},
    {"Metal Leader", "Metal Leader", 0x100, 2, 1, {}, 0, 0, 0, 0},
    {"Champion", "Champion", 0x200, 1, 1, {}, 0, 0, 0, 0},
    {"Lancer", "Lancer", 0x400, 4, 1, {}, 0, 0, 0, 0},
    {"Dion's Disciple", "Dion's Disciple", 0x800, 3, 1, {}, 0, 0, 0, 0},
    {"Shadow", "Shadow", 0x500, 9, 1, {}, 0, 0, 0, 0},
    {"TrickArtist", "Trick Artist", 0x600, 11, 1, {}, 0, 0, 0, 0},
    {"Metallion", "Metallion", 0x1000, 2, 1, {}, 0, 0, 0, 0},
    {"Immortal Warrior", "Immortal Warrior", 0x2000, 1, 1, {}, 0, 0, 0, 0},
    {"Lancelot", "Lancelot", 0x4000, 4, 1, {}, 0, 0, 0, 0},
    {"Sagittarion", "Sagittarion", 0x8000, 3, 1, {}, 0, 0, 0, 0},
    {"Shadow Walker", "Shadow Walker", 0x5000, 9, 1, {}, 0, 0, 0, 0},
    {"Master", "Master", 0x6000, 11, 1, {}, 0, 0, 0, 0},
    {"MetalRage", "Metal Rage", 0x1001, 2, 1, {}, 0, 0, 0, 0},
    {"WarLord", "War Lord", 0x2002, 1, 1, {}, 0, 0, 0, 0},
    {"Bayiolunt", "Bayiolunt", 0x4004, 4, 1, {}, 0, 0, 0, 0},
    {"Iskar", "Iskar", 0x8008, 3, 1, {}, 0, 0, 0, 0},
    {"Shadow Master", "Shadow Master", 0x5005, 9, 1, {}, 0, 0, 0, 0},
    {"GrandMaster", "Grand Master", 0x6006, 11, 1, {}, 0, 0, 0, 0},
    {"Knight", "Knight", 0x10000, 6, 2, {190, 2, 2, 2}, 1, 2, 0, 0},
    {"Atalanta", "Atalanta", 0x20000, 5, 2, {200, 2, 2, 2}, 2, 1, 0, 0},
    {"Priestess", "Priestess", 0x40000, 8, 2, {200, 4, 1, 3}, 3, 2, 2, 0},
    {"Magician", "Magician", 0x80000, 7, 2, {190, 5, 1, 3}, 3, 2, 1, 0},
    {"Shaman", "Shaman", 0x50000, 10, 2, {200, 2, 1, 2}, 3, 2, 1, 0},
    {"Paladin", "Paladin", 0x100000, 6, 2, {}, 0, 0, 0, 0},
    {"Valkyrie", "Valkyrie", 0x200000, 5, 2, {}, 0, 0, 0, 0},
    {"Saintess", "Saintess", 0x400000, 8, 2, {}, 0, 0, 0, 0},
    {"Wizard", "Wizard", 0x800000, 7, 2, {}, 0, 0, 0, 0},
    {"Summoner", "Summoner", 0x500000, 10, 2, {}, 0, 0, 0, 0},
    {"HolyKnight", "HolyKnight", 0x1000000, 6, 2, {}, 0, 0, 0, 0},
    {"Brunhild", "Brunhild", 0x2000000, 5, 2, {}, 0, 0, 0, 0},
    {"Bishop", "Bishop", 0x4000000, 8, 2, {}, 0, 0, 0, 0},
    {"RoyalWizard", "RoyalWizard", 0x8000000, 7, 2, {}, 0, 0, 0, 0},
    {"High Summoner", "High Summoner", 0x5000000, 10, 2, {}, 0, 0, 0, 0},
    {"SaintKnight", "SaintKnight", 0x10000000, 6, 2, {}, 0, 0, 0, 0},
    {"Valhalla", "Valhalla", 0x20000000, 5, 2, {}, 0, 0, 0, 0},
    {"Celestial", "Celestial", 0x40000000, 8, 2, {}, 0, 0, 0, 0},
    {"ArchMage", "ArchMage", (int32_t)0x80000000u, 7, 2, {}, 0, 0, 0, 0},
    {"Soul Catcher", "Soul Catcher", 0x50000000, 10, 2, {}, 0, 0, 0, 0},
    {"Valiant", "Valiant", 0x10010000, 6, 2, {}, 0, 0, 0, 0},
    {"Queen Of Valhalla", "Queen Of Valhalla", 0x20020000, 5, 2, {}, 0, 0, 0, 0},
    {"Arc Angel", "Arc Angel", 0x40040000, 8, 2, {}, 0, 0, 0, 0},
    {"Elemental Master", "Elemental Master", (int32_t)0x80080000u, 7, 2, {}, 0, 0, 0, 0},
    {"Soul Master", "Soul Master", 0x50000000, 10, 2, {}, 0, 0, 0, 0},
    {"", "", 0, 0, 0, {}, 0, 0, 0, 0},
};

// Walks the table and counts the rows of the class until the wanted tier is reached. 0x02000001
// with selector 0 means class 1, tier 2: it passes Fighter and Warrior and returns Champion. With
// selector 1 the same number gives Warrior.
const sJOB_DATA* GetJobData(int jobNumber, int tierSelector) {
    // Bits 16 to 23 of the number take no part in the search.
    const int cls = jobNumber & 0xFFFF;
    // A selector such as 8 is not 0 but has empty low bits, so it asks for tier 0 whatever the top
    // byte says. The unsigned cast makes the shift bring in zeros for negative numbers too.
    const int tier = tierSelector ? (tierSelector & 7) : (int)(((uint32_t)jobNumber >> 24) & 0xFF);
    int seen = 0;
    for (int i = 0; i < JOB_TABLE_ROWS; ++i) {
        if (JobTable[i].classNumber != cls) continue;
        // The count is compared before it is raised, so the first matching row is tier 0.
        if (seen++ == tier) return &JobTable[i];
    }
    // Reached for an unknown class, for class 0, since the loop stops before the end row, and for
    // a tier above 4, as each class has five rows.
    return nullptr;
}

// Compares the lookup name and not the display name: "Hunter Master" is found, "Huntress Master"
// is not. The result points into the constant table and must not be freed.
const sJOB_DATA* FindJobByName(const char* name) {
    if (!name || !name[0]) return nullptr;
    for (int i = 0; i < JOB_TABLE_ROWS; ++i)
        if (strcasecmp(JobTable[i].name, name) == 0) return &JobTable[i];
    return nullptr;
}
