// The server's data files read at start, in temporary game folders: monster rows, item definitions,
// gift tables, the area file paths, and the spawn-point and non-player character files.
#include "server/world/server_world.h"
#include "server/rules/npc_talk.h"

#include "base/string_utils.h"
#include "gamedata/item_definitions.h"
#include "gamedata/server_settings.h"
#include "gamedata/starting_stats.h"
#include "support/guards.h"
#include "support/temp_dir.h"
#include "world/run_length.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace world_test;

class DataFilesTest : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir game;
    ScopedWorldData data;
    ScopedBytes<sSERVER_SETTINGS> settings{ServerSettings};

    void Monster(const std::string& file, const std::string& text) {
        game.dir().write("gameserver/monster/" + file, text);
    }
    ServerArea* NewArea() {
        area.reset(static_cast<ServerArea*>(std::calloc(1, sizeof(ServerArea))));
        return area.get();
    }
    struct FreeArea {
        void operator()(ServerArea* a) const {
            ReleaseArea(a);
            std::free(a);
        }
    };
    std::unique_ptr<ServerArea, FreeArea> area;
};

TEST_F(DataFilesTest, TheMonsterTableTakesSevenHundredFilesInNameOrder) {
    for (int i = 0; i <= MONSTER_ROWS_MAX; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m%03d.inf", MONSTER_ROWS_MAX - i);
        Monster(name, "*이름\t\"M" + std::to_string(MONSTER_ROWS_MAX - i) + "\"\n*경험치\t10\n");
    }
    ASSERT_EQ(LoadMonsterTable(), 1);
    ASSERT_EQ(nMonsterRows, MONSTER_ROWS_MAX);
    EXPECT_STREQ(MonsterRows[0].szName, "M0");
    EXPECT_STREQ(MonsterRows[MONSTER_ROWS_MAX - 1].szName, "M699") << "the 701st file is left out";
    EXPECT_EQ(MonsterInfos[5].nameHash, GetNameHash("M5"));
    EXPECT_EQ(MonsterRows[5].expLow, 10);
}

TEST_F(DataFilesTest, AnEmptyNameTakesItsReplacementAtLoadAndAFullOneOnlyAfterTheAreas) {
    Monster("a.inf", "*J_NAME\t\"Alpha\"\n*경험치\t10\n");
    Monster("b.inf", "*이름\t\"Beta\"\n*J_NAME\t\"Gamma\"\n*경험치\t10\n");
    Monster("c.inf", "*이름\t\"좀비\"\n*J_NAME\t\"Night One\"\n");
    ServerSettings.experienceEvent = 1;
    ASSERT_EQ(LoadMonsterTable(), 1);
    ASSERT_EQ(nMonsterRows, 3);
    EXPECT_STREQ(MonsterRows[0].szName, "Alpha");
    EXPECT_STREQ(MonsterInfos[0].name, "");
    EXPECT_STREQ(MonsterRows[1].szName, "Beta");
    EXPECT_STREQ(MonsterInfos[1].name, "Gamma");
    EXPECT_EQ(pNightMonster, &MonsterRows[2]);
    EXPECT_EQ(MonsterRows[0].expLow, 40) << "the experience event gives four times";
    EXPECT_EQ(MonsterInfos[0].experience, 40);
    ASSERT_EQ(ApplyMonsterNameOverrides(), 1);
    EXPECT_STREQ(MonsterRows[0].szName, "Alpha");
    EXPECT_STREQ(MonsterRows[1].szName, "Gamma");
    EXPECT_STREQ(MonsterInfos[1].name, "");
    EXPECT_STREQ(pNightMonster->szName, "Night One");
}

// Rows of rank 200 are the special spawns, the first sixteen in row order; other ranks are not.
TEST_F(DataFilesTest, TheFirstSixteenRowsOfRankTwoHundredAreTheSpecialSpawns) {
    const int ranks[] = {199, 201, 1, 0};
    for (int i = 0; i < 4; ++i)
        Monster("a" + std::to_string(i) + ".inf",
                "*이름\t\"Other" + std::to_string(i) + "\"\n*계급\t" + std::to_string(ranks[i]) + "\n");
    for (int i = 0; i < SPECIAL_SPAWN_ROWS_MAX + 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "s%02d.inf", i);
        Monster(name, "*이름\t\"Special" + std::to_string(i) + "\"\n*계급\t200\n");
    }
    ASSERT_EQ(LoadMonsterTable(), 1);
    ASSERT_EQ(nMonsterRows, 4 + SPECIAL_SPAWN_ROWS_MAX + 2);
    ASSERT_EQ(nSpecialSpawnRows, SPECIAL_SPAWN_ROWS_MAX);
    for (int i = 0; i < SPECIAL_SPAWN_ROWS_MAX; ++i)
        EXPECT_EQ(SpecialSpawnRows[i], &MonsterRows[4 + i]) << i;
}

TEST_F(DataFilesTest, AnEmptyFolderGivesEmptyTables) {
    EXPECT_EQ(LoadMonsterTable(), 1);
    EXPECT_EQ(nMonsterRows, 0);
    EXPECT_EQ(pNightMonster, nullptr);
    EXPECT_EQ(LoadItemDefinitionTable(), 1);
    EXPECT_EQ(nItemDefs, 0);
    EXPECT_EQ(LoadGiftDropTables(), 1);
    EXPECT_EQ(nGiftDropTables, 3);
    EXPECT_EQ(GiftDropTables[0].count, 0);
}

TEST_F(DataFilesTest, ItemDefinitionsAreLookedUpByCodeWithTheirSecondKeyZero) {
    game.dir().write("gameserver/openitem/a.txt", "*이름\t\"First Sword\"\n*코드\tWA101\n*무게\t10\n");
    game.dir().write("gameserver/openitem/b.txt", "*이름\t\"Second Sword\"\n*코드\tWA101\n*무게\t10\n");
    game.dir().write("gameserver/openitem/c.inc", "*이름\t\"Not Read\"\n");
    ASSERT_EQ(LoadItemDefinitionTable(), 1);
    ASSERT_EQ(nItemDefs, 2);
    const uint32_t code = ItemDefs[0].item.code;
    EXPECT_EQ(ItemDefs[1].item.code, code);
    EXPECT_EQ(FindItemDefinitionByCode(code), &ItemDefs[0]);
    ItemDefs[0].item.unique = 3;
    EXPECT_EQ(FindItemDefinitionByCode(code), &ItemDefs[1]) << "the first whose second key is 0";
    char name[32] = "untouched";
    EXPECT_EQ(CopyItemDefinitionName(code, name), 1);
    EXPECT_STREQ(name, "Second Sword");
    EXPECT_EQ(CopyItemDefinitionName(0x7F7F7F7F, name), 0);
    EXPECT_STREQ(name, "Second Sword");

    // The packed fixed item unpacks to the item record.
    sITEMINFO unpacked;
    std::memset(&unpacked, 0xCC, sizeof unpacked);
    ASSERT_GT(ItemDefs[1].packedSize, 0);
    DecodeRLELimit(ItemDefs[1].packedItem, ItemDefs[1].packedSize, &unpacked, sizeof unpacked);
    EXPECT_EQ(unpacked.code, code);
    EXPECT_STREQ(unpacked.name, "Second Sword");
}

TEST_F(DataFilesTest, GiftDropTablesComeFromTheirThreeFiles) {
    game.dir().write("giftdrop/sp186.txt", "*아이템\t100\t돈 1 2\n");
    game.dir().write("giftdrop/sp187.txt",
                     "*아이템\t100\t돈 1 2\n*아이템\t100\t돈 3 4\n*아이템\t100\t돈 5 6\n");
    ASSERT_EQ(LoadGiftDropTables(), 1);
    EXPECT_EQ(GiftDropTables[0].count, 1);
    EXPECT_EQ(GiftDropTables[1].count, 0) << "SP189 is missing";
    EXPECT_EQ(GiftDropTables[2].count, 3);
}

TEST_F(DataFilesTest, FieldFilePathsTakeTheNameAfterTheLastBackslash) {
    const struct {
        const char* stage;
        const char* extension;
        const char* path;
    } cases[] = {
        {"field\\forest\\fore-1.ase", "spp", "GameServer\\Field\\fore-1.ase.spp"},
        {"town.ase", "spc", "GameServer\\Field\\town.ase.spc"},
        {"\\town.ase", "spm", "GameServer\\Field\\\\town.ase.spm"},
        {"a\\\\b.ase", "spp", "GameServer\\Field\\b.ase.spp"},
        {"dir\\", "spp", "GameServer\\Field\\.spp"},
        {"", "spp", "GameServer\\Field\\.spp"},
    };
    for (const auto& c : cases) {
        char out[AREA_PATH_SIZE];
        EXPECT_EQ(FieldFilePath(out, c.stage, c.extension), out);
        EXPECT_STREQ(out, c.path) << c.stage;
    }
    char out[AREA_PATH_SIZE];
    FieldFilePath(out, "field\\a-stage-name-far-longer-than-the-path-field-of-an-area-holds.ase", "spp");
    EXPECT_EQ(std::strlen(out), size_t(AREA_PATH_SIZE - 1)) << "cut to the area's path field";
}

TEST_F(DataFilesTest, AreaFilesCutShortAreRefusedAndLongerOnesGiveTheirFirstBytes) {
    const struct {
        const char* file;
        size_t size;
        bool spawn;
        int read;
    } cases[] = {
        {"p.spp", AREA_SPAWN_FILE_SIZE, true, 1},      {"p.spp", AREA_SPAWN_FILE_SIZE - 1, true, 0},
        {"p.spp", AREA_SPAWN_FILE_SIZE + 1, true, 1},  {"p.spp", 0, true, 0},
        {"n.spc", AREA_NPC_FILE_SIZE, false, 1},       {"n.spc", AREA_NPC_FILE_SIZE - 1, false, 0},
        {"n.spc", AREA_NPC_FILE_SIZE + 504, false, 1},
    };
    for (const auto& c : cases) {
        game.dir().write(c.file, std::string(c.size, '\x01'));
        ServerArea* a = NewArea();
        a->spawnPoints[0].value = 77;
        const int got = c.spawn ? ReadSpawnPointFile(a, c.file) : ReadNpcFile(a, c.file);
        // The spawn-point reader answers 1 whether or not the file was taken.
        EXPECT_EQ(got, c.spawn ? 1 : c.read) << c.file << " " << c.size;
        if (c.spawn) {
            EXPECT_EQ(a->spawnPoints[0].value, c.read ? 0x01010101 : 77);
            EXPECT_EQ(a->flags, c.read ? AREA_SPAWN_FILE_DONE : 0);
        } else {
            EXPECT_EQ(a->flags, c.read ? AREA_NPC_FILE_DONE : 0);
            if (c.read) {
                EXPECT_EQ(std::strlen(a->npcRecords[0].smCharInfo.szName), 31u) << "ended within its field";
                EXPECT_EQ(std::strlen(a->npcRecords[99].smCharInfo.headModelFile), 63u);
            }
        }
    }
    EXPECT_NE(game.dir().read("error.log").find("p.spp refused"), std::string::npos);
    ServerArea* a = NewArea();
    EXPECT_EQ(ReadSpawnPointFile(a, "missing.spp"), 1);
    EXPECT_EQ(a->flags, 0);
    EXPECT_EQ(ReadNpcFile(a, "missing.spc"), 0);
}

TEST_F(DataFilesTest, AnAreaWithoutSettingsAllowsTenMonstersAndAMissingStageLeavesNoArea) {
    const std::string forest = std::string(GAME_DATA_DIR) + "/field/forest/fore-1.ase";
    std::FILE* in = std::fopen(forest.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.append(buffer, n);
    std::fclose(in);
    game.dir().write("field/forest/fore-1.ase", bytes);

    ServerArea* a = NewArea();
    ASSERT_EQ(LoadArea(a, "field\\forest\\fore-1.ase"), 1);
    EXPECT_NE(a->stage, nullptr);
    EXPECT_EQ(a->spawnSet.maxLive, 10);
    EXPECT_EQ(a->spawnSet.actorCount, 0);
    EXPECT_EQ(a->flags, 0);
    EXPECT_STREQ(a->spawnFilePath, "GameServer\\Field\\fore-1.ase.spp");
    EXPECT_STREQ(a->npcFilePath, "GameServer\\Field\\fore-1.ase.spc");
    EXPECT_STREQ(a->spawnSettingsPath, "GameServer\\Field\\fore-1.ase.spm");

    game.dir().write("gameserver/field/fore-1.ase.spm", "*MAX_ACTOR_POS\t4\n");
    a = NewArea();
    ASSERT_EQ(LoadArea(a, "field\\forest\\fore-1.ase"), 1);
    EXPECT_EQ(a->spawnSet.maxLive, 4);

    a = NewArea();
    EXPECT_EQ(LoadArea(a, "field\\forest\\missing.ase"), 0);
    EXPECT_EQ(a->stage, nullptr);
}

} // namespace

#include "../../tools/area_files_text.h"
#include "server/server_fixture.h"
#include "engine/engine_math.h"
#include "server/rules/socket_rules.h"
#include "world/experience.h"
#include "units/unit.h"
#include "items/aging_rules.h"
#include "items/process_outcomes.h"
#include "protocol/craft_messages.h"
#include "server/record/gift_files.h"
#include "server/record/record_validation.h"
#include "server/rules/item_grants.h"
#include "server/rules/npc_shop.h"
#include "server/rules/server_rules.h"
#include "skills/skill_tables.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <vector>

namespace {

class SampleAreasTest : public server_test::ServerTest {
  protected:
    // The server started on a copy of the sample folder, with its area files made.
    void StartOnSample() {
        namespace fs = std::filesystem;
        for (const char* folder :
             {"field/forest", "field/zorodive", "gameserver", "giftdrop", "char/monster"}) {
            fs::create_directories(game.dir().file(folder));
            fs::copy(fs::path(GAME_DATA_DIR) / folder, game.dir().file(folder),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
        ASSERT_EQ(MakeAreaFiles(game.dir().path().c_str()), 0);
        plat::ForgetPathCache();
        ASSERT_NO_FATAL_FAILURE(Start());
    }

    ScopedWorldData data;
};

TEST_F(SampleAreasTest, AServerOnTheSampleFolderLoadsItsFieldsWithTheirFiles) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());

    EXPECT_EQ(nMonsterRows, 11); // the forests' eight, the event's two bosses and the class quest's foe
    ASSERT_NE(pNightMonster, nullptr);
    EXPECT_STREQ(pNightMonster->szName, "Marsh Zombie") << "renamed once the areas were loaded";
    EXPECT_EQ(nItemDefs, 35); // the item files of the sample folder
    EXPECT_GT(GiftDropTables[0].count, 0);
    EXPECT_GT(GiftDropTables[1].count, 0);
    EXPECT_GT(GiftDropTables[2].count, 0);

    EXPECT_EQ(AreaTable[0].stage, nullptr) << "fore-3 has no stage in the sample";
    const ServerArea& forest = AreaTable[2];
    ASSERT_NE(forest.stage, nullptr);
    EXPECT_EQ(forest.flags, AREA_SPAWN_FILE_DONE | AREA_NPC_FILE_DONE);
    EXPECT_EQ(forest.spawnPoints[0].value, 1);
    EXPECT_EQ(forest.spawnPoints[0].x, 1400);
    EXPECT_EQ(forest.spawnPoints[0].z, -13500);
    EXPECT_EQ(forest.spawnPoints[3].x, 4600);
    // Near the border to the town, where a player walking out of it first stands in the forest; far
    // enough from the town's ground (which reaches -14600) that the monsters' home range (1024) keeps
    // them off it: a player who follows one onto it stands in the town, where no one strikes.
    EXPECT_EQ(forest.spawnPoints[4].value, 1);
    EXPECT_EQ(forest.spawnPoints[4].x, 2300);
    EXPECT_EQ(forest.spawnPoints[4].z, -13450);
    EXPECT_EQ(forest.spawnPoints[5].value, 0);
    EXPECT_EQ(forest.spawnSet.actorCount, 2) << "the grub, and the crawler of the night";
    // The weak monster of day and night, the forest's most frequent.
    EXPECT_STREQ(forest.spawnSet.actors[0].unitInfo->szName, "Meadow Grub");
    for (int a = 1; a < forest.spawnSet.actorCount; ++a)
        EXPECT_GT(forest.spawnSet.actors[0].weight, forest.spawnSet.actors[a].weight);
    EXPECT_EQ(forest.spawnSet.maxLive, 12);
    EXPECT_EQ(forest.spawnSet.bossCount, 1);

    const ServerArea& town = AreaTable[3];
    ASSERT_NE(town.stage, nullptr);
    // No monster comes out in the town: the game's client never starts an attack there.
    EXPECT_EQ(town.spawnSet.actorCount, 0);
    EXPECT_EQ(town.spawnPoints[0].value, 0);
    ASSERT_NE(town.npcRecords[0].head.code, 0u);
    EXPECT_NE(town.npcRecords[20].head.code, 0u) << "the town's twenty-one NPCs";
    EXPECT_EQ(town.npcRecords[21].head.code, 0u);
    // The castle's NPCs stand in the town (the sample has no castle field).
    const smUNIT* castellan = FindServerUnitBySerial(town.npcRecords[11].id);
    ASSERT_NE(castellan, nullptr);
    EXPECT_STREQ(castellan->smCharInfo.szName, "Corin the Castellan");
    EXPECT_EQ(castellan->monsterInfo.services.castleBlessing, 1);
    const smUNIT* crier = FindServerUnitBySerial(town.npcRecords[12].id);
    ASSERT_NE(crier, nullptr);
    EXPECT_EQ(crier->monsterInfo.services.castleBlessing, 2);
    const smUNIT* fund = FindServerUnitBySerial(town.npcRecords[13].id);
    ASSERT_NE(fund, nullptr);
    EXPECT_EQ(fund->monsterInfo.services.donationBox, 1);
    smUNIT* herbalist = FindServerUnitBySerial(town.npcRecords[0].id);
    ASSERT_NE(herbalist, nullptr);
    EXPECT_STREQ(herbalist->smCharInfo.szName, "Maren the Herbalist");
    EXPECT_EQ(herbalist->serverArea, &AreaTable[3]);
    EXPECT_EQ(herbalist->pX, 2640 * 256);
    EXPECT_EQ(herbalist->shopCounts[0], 4);
    EXPECT_EQ(herbalist->shopCounts[1], 3);
    EXPECT_EQ(herbalist->shopCounts[2], 0) << "no single list: it would replace the pair";
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(herbalist->shopItems[0][i], nullptr) << "every item of the attack list is defined: " << i;
    EXPECT_NE(herbalist->shopItems[1][1], nullptr);
    // The others, each with the role a talk to it answers with (the trainer's is his data's).
    struct Npc {
        int record;
        const char* name;
        const sNPC_ROLE* role;
        int16_t eventCode; // the quest dialog the client opens at a talk
    };
    const Npc others[] = {
        {1, "Oswin the Warden", &NpcWareHouseRole, 0}, {2, "Bram the Socketsmith", &NpcSocketRole, 0},
        {3, "Arvel the Trainer", &NpcTrainerRole, 0},  {4, "Hedda the Reeve", nullptr, 1001},
        {5, "Hale the Craftsman", &NpcAgingRole, 0},   {6, "Ida the Mixer", &NpcMixRole, 0},
        {7, "Orla the Herald", &NpcEventRole, 0},      {8, "Orin the Smelter", &NpcSmeltingRole, 0},
        {9, "Tova the Smith", &NpcManufactureRole, 0}, {10, "Ulla the Unmaker", &NpcItemResetRole, 0},
        {14, "Edda the Clan Keeper", &NpcClanRole, 0}, {15, "Pell the Stonemonger", &NpcShopRole, 0},
        {16, "Wynn the Storekeeper", nullptr, 1014},   {17, "Tamber the Miller", nullptr, 1015},
        {18, "Sorrel the Weaver", nullptr, 1016},      {19, "Dunstan the Ferryman", &NpcTravelRole, 0},
        {20, "Garth the Weaponsmith", &NpcShopRole, 0}};
    for (const Npc& n : others) {
        SCOPED_TRACE(n.name);
        const smUNIT* npc = FindServerUnitBySerial(town.npcRecords[n.record].id);
        ASSERT_NE(npc, nullptr);
        EXPECT_STREQ(npc->smCharInfo.szName, n.name);
        int count = 0;
        const sNPC_ROLE* const* roles = GetNpcRoles(&count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(roles[i]->offers(npc), roles[i] == n.role ? 1 : 0) << roles[i]->name;
        EXPECT_EQ(npc->smCharInfo.npcEventCode, n.eventCode);
    }
    EXPECT_EQ(FindServerUnitBySerial(town.npcRecords[3].id)->monsterInfo.services.skillTraining, 1);
    // The stonemonger's one list holds what the craftsmen ask for, each item defined: the sheltoms
    // of an aging's first eight levels and of the mixes, the socket stone and a rune of each colour.
    const smUNIT* stones = FindServerUnitBySerial(town.npcRecords[15].id);
    ASSERT_NE(stones, nullptr);
    EXPECT_EQ(stones->shopCounts[0], 0);
    EXPECT_EQ(stones->shopCounts[1], 0);
    ASSERT_EQ(stones->shopCounts[2], 14);
    const uint32_t sold[] = {0x02350100, 0x02350200, 0x02350300, 0x02350400, 0x02350500,
                             0x02350600, 0x02350700, 0x02350800, 0x080C5000, 0x03130100,
                             0x03130400, 0x03130700, 0x03130A00, 0x03130D00};
    for (int i = 0; i < 14; ++i) {
        ASSERT_NE(stones->shopItems[2][i], nullptr) << i;
        EXPECT_EQ(stones->shopItems[2][i]->item.code, sold[i]) << i;
    }
    // Each rune fits a socket colour of its own.
    std::set<int> colours;
    for (int i = 9; i < 14; ++i)
        colours.insert(GetRuneColour(stones->shopItems[2][i]->item.code));
    EXPECT_EQ(colours, (std::set<int>{1001, 1002, 1003, 1004, 1005}));
    EXPECT_EQ(IsSocketStoneCode(stones->shopItems[2][8]->item.code), 1);

    // Westwood brings the monsters past the grubs, each with more experience than the one before.
    const ServerArea& westwood = AreaTable[1];
    ASSERT_NE(westwood.stage, nullptr);
    EXPECT_EQ(westwood.spawnPoints[0].value, 1);
    EXPECT_EQ(westwood.spawnPoints[4].value, 1);
    ASSERT_EQ(westwood.spawnSet.actorCount, 4);
    int lastExperience = 0;
    for (int a = 0; a < 4; ++a) {
        const smUNITINFO* row = westwood.spawnSet.actors[a].unitInfo;
        ASSERT_NE(row, nullptr) << a;
        ASSERT_TRUE(row >= MonsterRows && row < MonsterRows + nMonsterRows) << a;
        const sMONSTER_INFO* info = &MonsterInfos[row - MonsterRows];
        EXPECT_GT(info->experience, lastExperience) << westwood.spawnSet.actors[a].unitInfo->szName;
        lastExperience = info->experience;
    }
}

// A monster of the sample's forests, as the server loaded it.
struct Foe {
    std::string name;
    int level;
    int experience;
};

std::vector<Foe> ForestFoes() {
    std::vector<Foe> foes;
    for (const ServerArea* area : {&AreaTable[1], &AreaTable[2]})
        for (int a = 0; a < area->spawnSet.actorCount; ++a) {
            const smUNITINFO* row = area->spawnSet.actors[a].unitInfo;
            if (row >= MonsterRows && row < MonsterRows + nMonsterRows)
                foes.push_back({row->szName, row->level, MonsterInfos[row - MonsterRows].experience});
            else
                ADD_FAILURE() << "a spawn set's monster outside the table: " << a;
        }
    return foes;
}

// A new character's way to a level, fighting each time the monster worth the most experience of
// those no more than a level above him: the kills it takes (stopping at 1000, or where nothing is
// left to fight), the kills to level 2, the level reached, and the monsters fought from which level.
struct Climb {
    int kills = 0;
    int killsToTwo = 0;
    int level = 1;
    std::string path;
};

Climb ClimbTo(const std::vector<Foe>& foes, int goal) {
    Climb c;
    int64_t experience = 0;
    while (c.level < goal && c.kills < 1000) {
        const Foe* best = nullptr;
        for (const Foe& f : foes)
            if (f.level <= c.level + 1 && (!best || f.experience > best->experience)) best = &f;
        if (!best) break;
        experience += best->experience;
        ++c.kills;
        if (c.path.empty() || c.path.rfind(best->name) != c.path.size() - best->name.size())
            c.path += " " + std::to_string(c.level) + ":" + best->name;
        while (c.level < goal && experience >= GetLevelExp(c.level)) {
            ++c.level;
            if (c.level == 2) c.killsToTwo = c.kills;
        }
    }
    return c;
}

// The sample's forests take a new character through the levels before his first skill: level 2
// comes after about ten kills (some ten minutes of fighting) and level 10, the first skill's, after
// fewer than a hundred (within his second hour).
TEST_F(SampleAreasTest, TheForestsLeadANewCharacterToHisFirstSkillWithinHisSecondHour) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    const Climb c = ClimbTo(ForestFoes(), 10);
    EXPECT_GE(c.killsToTwo, 7) << c.path;
    EXPECT_LE(c.killsToTwo, 12) << c.path;
    EXPECT_EQ(c.level, 10) << c.path;
    EXPECT_LT(c.kills, 100) << c.path;
}

// What the town's shops offer, every list of every NPC standing there.
std::vector<const sDEF_ITEMINFO*> TownWares() {
    std::vector<const sDEF_ITEMINFO*> wares;
    for (const TransUnitInfo& record : AreaTable[3].npcRecords) {
        if (!record.head.code) break;
        const smUNIT* npc = FindServerUnitBySerial(record.id);
        if (!npc) continue;
        for (int list = 0; list < 3; ++list)
            for (int i = 0; i < npc->shopCounts[list]; ++i)
                if (npc->shopItems[list][i]) wares.push_back(npc->shopItems[list][i]);
    }
    return wares;
}

const sDEF_ITEMINFO* TownWare(uint32_t code) {
    for (const sDEF_ITEMINFO* w : TownWares())
        if (w->item.code == code) return w;
    return nullptr;
}

// Two hours of play at the first ten minutes' pace, nine grubs.
constexpr int KILLS_IN_TWO_HOURS = 110;

// Every class, within his second hour, reaches his first skill that is pressed rather than passive, has the
// skill points to learn it in the game's order (each skill of the class stands on the one before it, so every
// earlier one takes a point too) and can buy in town the weapon it asks for.
TEST_F(SampleAreasTest, EveryClassCanLearnAndPressASkillWithinHisSecondHour) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    const std::vector<Foe> foes = ForestFoes();
    const std::vector<const sDEF_ITEMINFO*> wares = TownWares();
    for (const SkillClassGroup& group : SkillClassGroups) {
        SCOPED_TRACE(group.className);
        const SkillDefinition* first = nullptr;
        int row = 0;
        for (int i = 0; i < CLASS_SKILL_ROWS && !first; ++i) {
            const SkillDefinition& d = SkillDefinitionTable[i];
            if ((d.dwCode & 0xFF000000u) != group.group) continue;
            ++row;
            if (d.nUseShape != SKILL_USE_PASSIVE && d.nUseShape != SKILL_USE_PASSIVE_RECALC) first = &d;
        }
        ASSERT_NE(first, nullptr);
        SCOPED_TRACE(first->szName);
        const Climb c = ClimbTo(foes, first->nReqLevel);
        EXPECT_EQ(c.level, first->nReqLevel) << c.path;
        EXPECT_LE(c.kills, KILLS_IN_TWO_HOURS) << c.path;
        uint8_t learned[21] = {};
        for (int r = 1; r <= row; ++r)
            learned[r] = 1;
        EXPECT_EQ(rsCheckSkillPoints(first->nReqLevel, learned, nullptr, 0, 0), 1)
            << "the points of level " << first->nReqLevel << " for the skill of row " << row;
        if (!first->dwWeaponKinds[0]) continue;
        bool sold = false;
        for (const sDEF_ITEMINFO* w : wares)
            for (uint32_t kind : first->dwWeaponKinds)
                if (kind && (w->item.code & 0xFFFF0000u) == kind && w->item.reqLevel <= first->nReqLevel)
                    sold = true;
        EXPECT_TRUE(sold) << "no shop in town sells a weapon the skill takes";
    }
}

// The sample's welcome gift: its weapon (the first item it names) and its gold.
struct WelcomeGift {
    const sDEF_ITEMINFO* weapon = nullptr;
    int64_t gold = 0;
};
WelcomeGift ReadWelcomeGift() {
    WelcomeGift gift;
    std::FILE* f = std::fopen((std::filesystem::path(GAME_DATA_DIR) / "Present.dat").c_str(), "rb");
    if (!f) return gift;
    std::string text(PRESENT_FILE_MAX, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    auto gifts = std::make_unique<sGIFT_LIST>();
    rsParseGiftList(text.data(), text.size(), gifts.get());
    for (int i = 0; i < gifts->count; ++i) {
        const sGIFT_ENTRY& g = gifts->entries[i];
        if (g.code == GIFT_CODE_MONEY)
            gift.gold += g.amountValue;
        else if (const sDEF_ITEMINFO* def = FindItemDefinitionAnyKey(g.code); def && !gift.weapon)
            gift.weapon = def;
    }
    return gift;
}

// The gift's weapon is one a new character of every class can wield at once: he fights his first
// hours with it, not bare-handed (one who could not wield it fought 34 minutes bare-handed and
// died 13 times on the way to level 3).
TEST_F(SampleAreasTest, EveryNewCharacterCanWieldTheGiftWeapon) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    const sDEF_ITEMINFO* weapon = ReadWelcomeGift().weapon;
    ASSERT_NE(weapon, nullptr) << "the gift holds a weapon";
    for (int classCode = 1; classCode <= 11; ++classCode) {
        const int32_t* start = StartingStatsOf(classCode);
        if (!start) continue;
        SCOPED_TRACE(classCode);
        EXPECT_LE(weapon->item.reqLevel, 1);
        EXPECT_LE(weapon->item.reqStrength, start[0]);
        EXPECT_LE(weapon->item.reqSpirit, start[1]);
        EXPECT_LE(weapon->item.reqTalent, start[2]);
        EXPECT_LE(weapon->item.reqAgility, start[3]);
        EXPECT_LE(weapon->item.reqHealth, start[4]);
    }
}

// The first aging of the gift's weapon: a shop in town sells the sheltoms it takes (two Bronze, two
// Iron and a Tempered), the server's own rule ages the weapon with them, and the gift's gold pays
// for the weapon, the stones and the fee with the castle's tax.
TEST_F(SampleAreasTest, TheTownSellsTheFirstAgingOfTheGiftWeaponForTheGiftGold) {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    const WelcomeGift gift = ReadWelcomeGift();
    const sDEF_ITEMINFO* weapon = gift.weapon;
    const int64_t gold = gift.gold;
    ASSERT_NE(weapon, nullptr) << "the gift holds a weapon";
    const int tax = GetCastleTaxPercent();
    int64_t spent = 0;
    if (const sDEF_ITEMINFO* sold = TownWare(weapon->item.code)) // one bought instead of the gift's
        spent += ShopPriceWithTax(sold->item.price, 1, tax);

    sITEM_PROCESS_RECORD r{};
    r.size = ITEM_PROCESS_RECORD_SIZE;
    r.item.itemCode = weapon->item.code;
    r.item.inUse = 1;
    MakeItemFromDefinition(&r.item.info, weapon, 0);
    const uint32_t stones[] = {0x02350300, 0x02350300, 0x02350400, 0x02350400, 0x02350500};
    for (size_t i = 0; i < std::size(stones); ++i) {
        const sDEF_ITEMINFO* stone = TownWare(stones[i]);
        ASSERT_NE(stone, nullptr) << "no shop in town sells the sheltom 0x" << std::hex << stones[i];
        r.codes[i] = stones[i];
        spent += ShopPriceWithTax(stone->item.price, 1, tax);
    }
    spent +=
        ShopPriceWithTax(static_cast<int32_t>(AgingFeeOf(r.item.info.agingLevel, r.item.info.price)), 1, tax);
    const int result = EvaluateAging(&r, -1);
    EXPECT_TRUE(result == 3 || result == 4) << result;
    EXPECT_EQ(r.item.info.agingLevel, result == 4 ? 2 : 1);
    EXPECT_LE(spent, gold);
}

// A player who walked from the town over the border a little way into the forest soon has a monster
// of the forest coming for him, by day and by night: the weak one most of the time (no monster comes
// out in the town itself, nor roams onto its ground, where the game's client never starts an attack).
TEST_F(SampleAreasTest, TheForestByTheTownBringsAMonsterToAPlayerAtItsEdge) {
    testing_support::ScopedManualClock clock{1000000};
    testing_support::ScopedRandState seed{85};
    InitSinCosTables(); // as the server's engine configuration does
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    bWorldRuns = 1;
    const int nights[] = {0, 1};
    int serial = 3001;
    for (const int night : nights) {
        SCOPED_TRACE(night);
        bNight = night;
        server_test::Client cl;
        rsPLAYINFO* p = EnterAt(&cl, serial++, 2300, -13900);
        ASSERT_NE(p, nullptr);
        p->nField = 2;
        ServerArea& forest = AreaTable[2];
        smUNIT* chaser = nullptr;
        // Bounded: the spawn points count the players near them every 512 steps.
        for (int i = 0; i < 4000 && !chaser; ++i) {
            plat::ClockAdvance(SERVER_STEP_MS);
            dwServerTick = GetTickCount();
            ServerWorldStep();
            for (int k = 0; k < forest.monsterCount && !chaser; ++k)
                if (smUNIT* u = forest.monsters[k]; u && u->targetPlayer == p) chaser = u;
        }
        ASSERT_NE(chaser, nullptr);
        bool ofTheForest = false;
        for (int a = 0; a < forest.spawnSet.actorCount; ++a)
            ofTheForest |=
                std::strcmp(forest.spawnSet.actors[a].unitInfo->szName, chaser->smCharInfo.szName) == 0;
        EXPECT_TRUE(ofTheForest) << chaser->smCharInfo.szName;
        // It keeps after him: no farther after a few seconds (one already beside him may stand).
        auto away = [&] { return std::hypot((chaser->pX - p->x) / 256.0, (chaser->pZ - p->z) / 256.0); };
        const double first = away();
        for (int i = 0; i < 200; ++i) {
            plat::ClockAdvance(SERVER_STEP_MS);
            dwServerTick = GetTickCount();
            ServerWorldStep();
        }
        EXPECT_EQ(chaser->targetPlayer, p);
        EXPECT_LE(away(), first);
        p->lpsmSock->Close();
        ASSERT_TRUE(Pump([&] { return !PlayerOf(cl); }));
    }
}

} // namespace
