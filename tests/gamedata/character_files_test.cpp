/*
 * Checks the loaders that turn the game's text files into records: characters and monsters, drop
 * tables and spawn settings, along with the sound name table and the text pool they draw on. Most
 * tests write a small file into a temporary folder, load it and compare the fields it should have
 * set. Records are often filled with a known byte pattern first, so that a field the loader
 * skipped can be told from one it set. The text pool is shared by the whole process, so tests that
 * count on its contents clear it first. The last test loads the sample data instead.
 */
#include "gamedata/character_files.h"

#include "gamedata/item_info.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <string>

namespace {

using testing_support::ScopedGameDir;

// ---------------------------------------------------------------------------------------------
// Character files

class CharacterFileTest : public ::testing::Test {
  protected:
    // The unit starts as zeros, but the monster record is filled with 0x5A so that a default the
    // loader fails to write shows up. This runs once for each test, not for each Load, so within a
    // test the unit carries values over from one file to the next.
    void SetUp() override {
        std::memset(&unit, 0, sizeof(unit));
        std::memset(&monster, 0x5A, sizeof(monster));
        std::memset(chat, 0, sizeof(chat));
    }
    // Writes the text as a file and loads it. With server false, the monster record and the chat
    // buffer are both null, which is how a client reads the same file.
    int Load(const std::string& text, bool server = true, const char* name = "unit.inf") {
        game.dir().write(name, text);
        return LoadCharacterInfoFile(name, &unit, server ? &monster : nullptr, server ? chat : nullptr);
    }

    ScopedGameDir game;
    smUNITINFO unit;
    sMONSTER_INFO monster;
    char chat[CHARACTER_CHAT_SIZE];
};

TEST_F(CharacterFileTest, MissingFileLeavesTheUnitUntouched) {
    // With 0x11 in each byte the 16-bit size scale reads 0x1111, so a single cleared byte would be
    // noticed.
    std::memset(&unit, 0x11, sizeof(unit));
    EXPECT_EQ(LoadCharacterInfoFile("none.inf", &unit, &monster, chat), 0);
    EXPECT_EQ(unit.sizeScale, 0x1111);
    EXPECT_EQ(unit.headModelFile[0], 0x11);
}

TEST_F(CharacterFileTest, ReadsTheUnitRecord) {
    ASSERT_EQ(Load("*이름 \"Mire Crawler\"\r\n*모양파일 \"char\\monster\\mc.inf\"\r\n*속성 적\r\n"
                   "*크기 중대형\r\n*소리 mushroom\r\n*레벨 12\r\n*두목\r\n*공격력 4 9\r\n"
                   "*공격속도 1 1.5\r\n*공격범위 40\r\n*명중력 60\r\n*방어력 12\r\n*흡수율 3\r\n"
                   "*블럭율 4\r\n*라이프 900\r\n*생체 10\r\n*독 20.7\r\n*바람 -5\r\n*시야 300\r\n"
                   "*화면보정 7\r\n*이동력 10\r\n",
                   false),
              1);
    EXPECT_STREQ(unit.szName, "Mire Crawler");
    EXPECT_STREQ(unit.modelFile, "char\\monster\\mc.inf");
    EXPECT_EQ(unit.kind, 1);
    EXPECT_EQ(unit.appearanceMode, 2);
    // The word after the sound key is looked up in the sound table without regard to case, and the
    // code found becomes the monster code.
    EXPECT_EQ(unit.monsterCode, 0x10b0);
    EXPECT_EQ(unit.level, 12);
    EXPECT_EQ(unit.displayMode, 1);
    EXPECT_EQ(unit.attackMin, 4);
    EXPECT_EQ(unit.attackMax, 9);
    // The speed is the second of the two values in 256ths: 1.5 * 256 = 384.
    EXPECT_EQ(unit.attackSpeed, 384);
    EXPECT_EQ(unit.attackRange, 40 * 256);
    EXPECT_EQ(unit.attackRating, 60);
    EXPECT_EQ(unit.defence, 12);
    EXPECT_EQ(unit.absorb, 3);
    EXPECT_EQ(unit.block, 4);
    EXPECT_EQ(unit.life, 900);
    // One life line fills both the current and the greatest life.
    EXPECT_EQ(unit.lifeMax, 900);
    EXPECT_EQ(unit.resist[0], 10);
    // Resistances are whole numbers, so 20.7 is cut to 20. A negative one, as below, is kept.
    EXPECT_EQ(unit.resist[5], 20);
    EXPECT_EQ(unit.resist[7], -5);
    // The unit holds the square of the sight range, 300 * 300, so it has to be compared with
    // squared distances.
    EXPECT_EQ(unit.sight, 90000);
    EXPECT_EQ(unit.screenOffsetX, 7);
    // The speed 10 goes through ConvertMoveSpeed: 256 for 9, plus 16 for the one step above it.
    EXPECT_EQ(unit.moveSpeed, 256 + 16);
    EXPECT_EQ(unit.monsterInfo, 0u); // no monster record on the client
}

TEST_F(CharacterFileTest, WordsOutsideTheirListsTakeTheDefaults) {
    // A value other than 0, so that a code left alone can be told from a code that was cleared.
    unit.monsterCode = 0x1234;
    Load("*속성 친구\r\n*크기 거대\r\n*소리 NOBODY\r\n*공격속도 3\r\n", false);
    // Each key has its own answer to a word it does not know: the kind falls back to 0, the size
    // to -1, and the sound leaves the code as it was.
    EXPECT_EQ(unit.kind, 0);
    EXPECT_EQ(unit.appearanceMode, -1);
    EXPECT_EQ(unit.monsterCode, 0x1234); // an unknown sound name changes nothing
    EXPECT_EQ(unit.attackSpeed, 0);      // one value: the second is missing
}

TEST_F(CharacterFileTest, ModelSizeOfOneIsStoredAsZero) {
    struct Case {
        const char* value;
        int stored;
    } cases[] = {{"1.0", 0}, {"1.5", 384}, {"0.75", 192}};
    for (const Case& c : cases) {
        // Set to a value no case expects, so that the 0 for a size of 1.0 must really have been
        // written. The other sizes are kept in 256ths, so 0.75 gives 192.
        unit.sizeScale = 999;
        Load(std::string("*모델크기 ") + c.value + "\r\n", false);
        EXPECT_EQ(unit.sizeScale, c.stored) << c.value;
    }
}

TEST_F(CharacterFileTest, ClientReadIgnoresServerKeysButFollowsLinks) {
    // The link in a.inf names more.inf without a folder, yet the file lies in mobs: links are
    // resolved from the folder of the file that holds them.
    game.dir().write("mobs/more.inf", "*레벨 30\r\n*경험치 99\r\n");
    game.dir().write("mobs/a.inf", "*이름 A\r\n*경험치 500\r\n*아이템 10 없음\r\n*예비모델 spare.inf\r\n"
                                   "*J_NAME \"Client Name\"\r\n*연결파일 more.inf\r\n*레벨 2\r\n");
    ASSERT_EQ(LoadCharacterInfoFile("mobs/a.inf", &unit, nullptr, nullptr), 1);
    EXPECT_STREQ(unit.szName, "Client Name"); // without a monster record the unit gets it
    // The linked file's 30 wins over the 2 that follows the link line, so a later line in the
    // linking file does not override what the link brings in.
    EXPECT_EQ(unit.level, 30);
    // Experience and the spare model are server keys. Without a monster record they are passed
    // over, in the linked file as well as in the first one.
    EXPECT_EQ(unit.expLow, 0);
    EXPECT_EQ(unit.headModelFile[0], 0);
}

TEST_F(CharacterFileTest, ServerReadFillsTheMonsterRecord) {
    ASSERT_EQ(Load("*이름 Crawler\r\n*J_NAME Replacement\r\n*경험치 45\r\n*시야 12\r\n"
                   "*기술공격력 10 20\r\n*이동범위 1.5\r\n*활동시간 밤\r\n*품성 GOOD\r\n*조직 1 3\r\n"
                   "*특수공격률 50\r\n*언데드 유\r\n*예비모델 \"spare model.inf\"\r\n*스턴률 40\r\n"
                   "*출현간격 3 7\r\n*퀘스트코드 11 12\r\n"),
              1);
    // With a monster record present, the replacement name goes there and the unit keeps its own.
    // In a client read it would overwrite the unit's name.
    EXPECT_STREQ(unit.szName, "Crawler");
    EXPECT_STREQ(monster.name, "Replacement");
    EXPECT_EQ(monster.experience, 45);
    // The experience is stored in both records, so the two have to agree.
    EXPECT_EQ(unit.expLow, 45);
    EXPECT_EQ(monster.sight, 12);
    // The monster record keeps the plain range, 12, while the unit keeps its square, 144. The two
    // fields must not be mixed up.
    EXPECT_EQ(unit.sight, 144);
    EXPECT_EQ(monster.skillAttack[1], 20);
    // Distances are in 256ths: 1.5 * 256 = 384.
    EXPECT_EQ(monster.moveRange, 384);
    EXPECT_EQ(monster.activeTime, -1);
    EXPECT_EQ(monster.nature, 129);
    EXPECT_EQ(monster.group[1], 3);
    // The percentage is turned into a share of 256: 50 * 256 / 100 = 128.
    EXPECT_EQ(monster.specialAttackRate, 128);
    EXPECT_EQ(monster.undead, 1);
    // The undead key writes to both records: the flag in the monster's and the race in the unit's.
    EXPECT_EQ(unit.unitSubtype, UNIT_SUBTYPE_UNDEAD);
    EXPECT_STREQ(unit.headModelFile, "spare model.inf");
    EXPECT_EQ(monster.spareModel, 1);
    EXPECT_EQ(monster.stunRate, 40);
    EXPECT_EQ(monster.appearInterval[1], 7);
    EXPECT_EQ(monster.questCode[0], 11);
    // The unit refers to its monster record by a value that GetMonsterInfo turns back into the
    // pointer, not by the pointer itself.
    EXPECT_EQ(GetMonsterInfo(unit.monsterInfo), &monster);
}

TEST_F(CharacterFileTest, MonsterRecordStartsFromItsDefaults) {
    Load("*이름 X\r\n");
    // These fields were 0x5A bytes before the load, so what is read here was written by the loader
    // itself. The default move range is 64 * 256.
    EXPECT_EQ(monster.moveRange, 16384);
    EXPECT_EQ(monster.stunRate, 100);
    EXPECT_EQ(monster.dropCount, 0);
    EXPECT_EQ(monster.spareModel, 0);
    EXPECT_EQ(monster.name[0], 0);
}

TEST_F(CharacterFileTest, RaceWordsAndTheirDefaults) {
    struct Case {
        const char* line;
        int race;
    } cases[] = {
        {"*몬스터종족 뮤턴트\r\n", UNIT_SUBTYPE_MUTANT},
        {"*몬스터종족 메카닉\r\n", UNIT_SUBTYPE_MECHANIC},
        {"*몬스터종족 요정\r\n", 0},
        {"*몬스터종족\r\n", 77}, // no word: unchanged
        {"*언데드 없음\r\n", 0},
    };
    for (const Case& c : cases) {
        // The loader does not clear the unit, so 77 survives when the key has no word after it. An
        // unknown race word, or a no after the undead key, sets 0 instead.
        unit.unitSubtype = 77;
        Load(c.line);
        EXPECT_EQ(unit.unitSubtype, c.race) << c.line;
    }
}

TEST_F(CharacterFileTest, ServicesTakeTheirNumbersOrDefaults) {
    Load("*스킬수련\r\n*직업전환 3\r\n*아이템연금\r\n*룬스톤\r\n*별포인트적립\r\n*퀘스트이벤트\r\n"
         "*텔레포트 4\r\n*룬스톤조합\r\n*아이템제련\r\n");
    EXPECT_EQ(monster.services.skillTraining, 1);
    EXPECT_EQ(monster.services.jobChange, 3);
    // A key without a number takes a default of its own, which need not be 1. A number on the line
    // takes its place, as with the 3 for job change.
    EXPECT_EQ(monster.services.itemCombination, 200);
    EXPECT_EQ(monster.services.socketKind, 15);
    EXPECT_EQ(monster.services.starPointSaving, 20);
    EXPECT_EQ(monster.services.wingQuest, 2);
    EXPECT_EQ(monster.services.teleport, 4);
    EXPECT_EQ(monster.services.crystalKind, 0); // the plain text is not the key
    EXPECT_EQ(monster.services.itemSmelting, 1);
    // The key for crystal kind 17 ends in the extra byte 0xAD. The visible words alone do not
    // match it, so an edit that drops the byte would make the service vanish.
    Load("*룬스톤조합\xAD\r\n");
    EXPECT_EQ(monster.services.crystalKind, 17);
}

// Each service key lands in its own field and no other: one line per file, every other field 0.
TEST_F(CharacterFileTest, EachServiceKeySetsItsOwnField) {
    using Field = int32_t sNPC_SERVICES::*;
    // The field is given as a pointer to member, so that a single loop can check rows that each
    // set a different field.
    struct Case {
        const char* line;
        Field field;
        int32_t value;
    } cases[] = {
        {"*스킬수련", &sNPC_SERVICES::skillTraining, 1},
        {"*직업전환", &sNPC_SERVICES::jobChange, 1},
        {"*이벤트매표소", &sNPC_SERVICES::eventTicketOffice, 1},
        {"*이벤트매표소 6", &sNPC_SERVICES::eventTicketOffice, 6},
        {"*아이템보관", &sNPC_SERVICES::itemStorage, 1},
        {"*아이템조합", &sNPC_SERVICES::itemCombination, 1},
        {"*아이템연금", &sNPC_SERVICES::itemCombination, 200},
        {"*소켓", &sNPC_SERVICES::socketKind, 14},
        {"*룬스톤", &sNPC_SERVICES::socketKind, 15},
        {"*크리스탈강화", &sNPC_SERVICES::crystalKind, 16},
        {"*아이템제련 5", &sNPC_SERVICES::itemSmelting, 5},
        {"*아이템제작", &sNPC_SERVICES::itemMaking, 1},
        {"*아이템에이징", &sNPC_SERVICES::aging, 1},
        {"*믹스처리셋", &sNPC_SERVICES::mixReset, 1},
        {"*모금함", &sNPC_SERVICES::donationBox, 1},
        {"*꽝이지롱", &sNPC_SERVICES::blankLottery, 1},
        {"*경품추첨", &sNPC_SERVICES::prizeDraw, 1},
        {"*클랜기능", &sNPC_SERVICES::clanFunction, 1},
        {"*경품배달", &sNPC_SERVICES::prizeDelivery, 1},
        {"*윙퀘스트", &sNPC_SERVICES::wingQuest, 1},
        {"*퀘스트이벤트 9", &sNPC_SERVICES::wingQuest, 9},
        {"*별포인트적립 40", &sNPC_SERVICES::starPointSaving, 40},
        {"*기부함", &sNPC_SERVICES::donationBox2, 1},
        {"*텔레포트", &sNPC_SERVICES::teleport, 1},
        {"*블레스캐슬", &sNPC_SERVICES::castleBlessing, 1},
        {"*블레스캐슬 3", &sNPC_SERVICES::castleBlessing, 3},
        {"*설문조사", &sNPC_SERVICES::survey, 1},
        {"*이벤트코드 12", &sNPC_SERVICES::eventCode, 12},
        {"*이벤트정보 13", &sNPC_SERVICES::eventInfo, 13},
        {"*이벤트아이템 pm101", &sNPC_SERVICES::eventItemCode, 0x04010100},
    };
    for (const Case& c : cases) {
        Load(std::string(c.line) + "\r\n");
        sNPC_SERVICES expected{};
        expected.*c.field = c.value;
        // Comparing the whole structure also catches a key that writes to a second field. It works
        // across the loop because each load clears the services, so nothing of the row before is
        // left.
        EXPECT_EQ(std::memcmp(&monster.services, &expected, sizeof(expected)), 0) << c.line;
    }
}

TEST_F(CharacterFileTest, ShopListsAndExtraItemsStopAtTheirLimits) {
    std::string goods;
    // Four lines of ten valid codes offer 40 goods, more than the list holds, and each line adds
    // to the ones before it. The code zz000 does not exist and takes no slot.
    for (int line = 0; line < 4; ++line) {
        goods += "*잡화판매";
        for (int i = 0; i < 10; ++i)
            goods += " PL101 zz000";
        goods += "\r\n";
    }
    Load(goods + "*무기판매 \"WA101\" ws101\r\n*추가아이템 5 PM101\r\n*추가아이템 5 PM101\r\n"
                 "*추가아이템 5 XX1\r\n*추가아이템 5 PM101\r\n*추가아이템 5 PM101\r\n");
    EXPECT_EQ(monster.goods.count, MONSTER_SHOP_ITEMS);
    // The valid and unknown codes alternate, so if unknown ones were stored, this odd slot would
    // hold zz000 and not PL101.
    EXPECT_EQ(monster.goods.itemCodes[31], 0x04020100);
    EXPECT_EQ(monster.weapons.count, 2);
    EXPECT_EQ(monster.weapons.itemCodes[1], 0x01060100);
    EXPECT_EQ(monster.extraItemCount, MONSTER_EXTRA_ITEMS);
    // The third line has an unknown code and is skipped, so entry 2 comes from the fourth line.
    EXPECT_EQ(monster.extraItems[2].itemCode, 0x04010100);
    EXPECT_EQ(monster.extraItems[2].weight, 5);
}

TEST_F(CharacterFileTest, ChatLinesGoToTheBufferAndThePool) {
    // The pool is shared with other tests, and a full one would refuse the lines added here.
    ClearTextPool();
    Load("*대화 \"Hello there\"\r\n*J_CHAT second\r\n*대화 \"Hello there\"\r\n*동영상제목 \"A Film\"\r\n");
    EXPECT_STREQ(chat, "Hello there");
    ASSERT_EQ(monster.chatCount, 3);
    // The monster record holds pool handles and not the texts, so clearing the pool makes them
    // useless.
    EXPECT_STREQ(GetPooledText(monster.chat[1]), "second");
    EXPECT_EQ(monster.chat[0], monster.chat[2]); // equal texts share one copy
    EXPECT_STREQ(GetPooledText(monster.movieTitle), "A Film");

    // Without a chat buffer nothing is kept, even with a monster record.
    game.dir().write("b.inf", "*대화 Hi\r\n");
    LoadCharacterInfoFile("b.inf", &unit, &monster, nullptr);
    EXPECT_EQ(monster.chatCount, 0);
}

TEST_F(CharacterFileTest, ChatLinesStopAtTwenty) {
    ClearTextPool();
    std::string text;
    for (int i = 0; i < 25; ++i)
        text += "*대화 line" + std::to_string(i % 5) + "\r\n";
    Load(text);
    EXPECT_EQ(monster.chatCount, MONSTER_CHAT_LINES);
}

// ---------------------------------------------------------------------------------------------
// Drop entries, in character files and drop files

TEST_F(CharacterFileTest, DropLinesSplitTheWeightAmongFoundCodes) {
    // The first line shares its 300 among the three codes that exist, 100 each; the unknown word
    // takes no share. With the entry for nothing and the one for gold, that makes five entries.
    Load("*아이템 300 WA101 nothing DA101 PL101\r\n*아이템 10 없음\r\n*아이템 50 돈 5 20\r\n"
         "*아이템 40 QQ100 QQ200\r\n*아이템카운터 2\r\n");
    ASSERT_EQ(monster.dropCount, 5);
    // 300 + 10 + 50 + 40 = 400. The 40 belongs to a line whose codes are all unknown: it adds no
    // entry but still counts, so the total can exceed the sum of the entries' weights, here 360.
    EXPECT_EQ(monster.dropTotalWeight, 400);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(monster.drops[i].weight, 100);
    EXPECT_EQ(monster.drops[0].itemCode, 0x01010100);
    EXPECT_EQ(monster.drops[2].itemCode, 0x04020100);
    // Code 0 is a real entry that stands for no item, so it has to be told from an unused one by
    // the count.
    EXPECT_EQ(monster.drops[3].itemCode, 0);
    EXPECT_EQ(monster.drops[3].weight, 10);
    EXPECT_EQ(monster.drops[4].itemCode, (int32_t)ITEM_CODE_GOLD);
    EXPECT_EQ(monster.drops[4].moneyMin, 5);
    EXPECT_EQ(monster.drops[4].moneyMax, 20);
    EXPECT_EQ(monster.itemCounter, 2);
}

class DropFileTest : public ::testing::Test {
  protected:
    ScopedGameDir game;
};

TEST_F(DropFileTest, ReadsEntriesAndStopsAtThreeHundred) {
    std::string text = "*아이템카운터 4\r\n";
    for (int i = 0; i < 310; ++i)
        text += "*아이템 2 PL101\r\n";
    game.dir().write("drop.txt", text);
    sDROP_TABLE t;
    // Filled with a pattern so that the counts must start from a table the loader has cleared
    // itself.
    std::memset(&t, 0x5A, sizeof(t));
    ASSERT_EQ(LoadItemDropFile("drop.txt", &t), 1);
    EXPECT_EQ(t.itemCounter, 4);
    EXPECT_EQ(t.count, DROP_ENTRIES_MAX);
    // 310 lines of weight 2 make 620, although the last ten found no room in the table.
    EXPECT_EQ(t.totalWeight, 620); // the weight of every line counts
    EXPECT_EQ(t.entries[299].itemCode, 0x04020100);

    // A null table is accepted: the result then just tells that the file could be read.
    EXPECT_EQ(LoadItemDropFile("drop.txt", nullptr), 1);
    // A missing file still empties the table, so the earlier contents are lost. A missing
    // character file, in contrast, leaves its unit alone.
    EXPECT_EQ(LoadItemDropFile("none.txt", &t), 0);
    EXPECT_EQ(t.count, 0); // cleared even so
}

// ---------------------------------------------------------------------------------------------
// Spawn settings

class SpawnFileTest : public ::testing::Test {
  protected:
    // The spawn loader matches names against these rows, so the name is the one field they need.
    void SetUp() override {
        std::memset(rows, 0, sizeof(rows));
        std::strcpy(rows[0].szName, "Mire Crawler");
        std::strcpy(rows[1].szName, "Reed Imp");
    }
    // Fills the set with a pattern before each load, so that the defaults must come from the
    // loader and nothing is carried over between the files of a loop.
    int Load(const std::string& text) {
        game.dir().write("field.spm", text);
        std::memset(&set, 0x5A, sizeof(set));
        return LoadMonsterSpawnFile("field.spm", &set, rows, 2);
    }

    ScopedGameDir game;
    smUNITINFO rows[2];
    sSPAWN_SET set;
};

TEST_F(SpawnFileTest, ActorsAccumulateTheirWeights) {
    ASSERT_EQ(Load("*ACTOR \"Mire Crawler\" 100\r\n*actor \"Nobody Here\" 50\r\n*출연자 \"Reed Imp\" 30\r\n"
                   "*MAX_ACTOR_POS 8\r\n*MAX_ACTOR 2\r\n"),
              1);
    EXPECT_EQ(set.actorCount, 2);
    // 100 + 30: the actor without a row is left out together with its 50, unlike a drop line with
    // unknown codes, whose weight still counts.
    EXPECT_EQ(set.totalWeight, 130);
    EXPECT_EQ(set.actors[0].unitInfo, &rows[0]);
    // An entry holds the sum of the weights before it and not its own, so the second actor starts
    // at 100.
    EXPECT_EQ(set.actors[1].cumulativeWeight, 100);
    EXPECT_STREQ(set.actors[1].name, "Reed Imp");
    // MAX_ACTOR is also the beginning of MAX_ACTOR_POS. With both in the file, each number must
    // reach its own field, which a match on the beginning alone could get wrong.
    EXPECT_EQ(set.maxLive, 8);
    EXPECT_EQ(set.perSpawn, 2);
    EXPECT_EQ(set.delayMask, 127);
}

TEST_F(SpawnFileTest, DelayMaskAndSeconds) {
    struct Case {
        const char* line;
        int mask, ms;
    } cases[] = {
        {"*DELAY 7", 127, 0},
        {"*DELAY 0", 1, 0},
        {"*출현간격 3 30", 7, 30000},
        {"*DELAY 31", (int)0x80000000u, 0},
        {"*DELAY 40", (int)0x80000000u, 0}, // held to the word
        {"*DELAY -3", 1, 0},
        {"*delay 3", 127, 0}, // this key keeps its case
    };
    for (const Case& c : cases) {
        // A delay of 3 gives the mask 7 and 7 gives 127, which is 2 to the power n, less 1; 0 and
        // 31 give a single bit instead. Counts are held to 0 to 31, so -3 acts as 0 and 40 as 31.
        // The optional second number is in seconds, 30 becoming 30000 ms. In the last row 127 is
        // the default, because the line was not recognised.
        Load(std::string(c.line) + "\r\n");
        EXPECT_EQ(set.delayMask, c.mask) << c.line;
        EXPECT_EQ(set.delayMs, c.ms) << c.line;
    }
}

TEST_F(SpawnFileTest, DefaultsWithoutAFileAndWithoutLines) {
    // The set is filled with its defaults even when the file is missing, so the caller gets usable
    // values along with the 0.
    EXPECT_EQ(LoadMonsterSpawnFile("none.spm", &set, rows, 2), 0);
    EXPECT_EQ(set.delayMask, 127);
    EXPECT_EQ(set.perSpawn, 3);
    EXPECT_EQ(set.maxLive, 0);
    EXPECT_EQ(set.actorCount, 0);
    // In small letters this key is not recognised, so the limit stays at its default of 0.
    Load("*max_actor_pos 5\r\n");
    EXPECT_EQ(set.maxLive, 0);
}

TEST_F(SpawnFileTest, TablesStopAtTheirLimits) {
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "*ACTOR \"Reed Imp\" 1\r\n";
    for (int i = 0; i < 20; ++i)
        text += "*BOSS_ACTOR \"Mire Crawler\" \"Reed Imp\" 4 1 2 3 4 5 6 7 8 9 10\r\n";
    text += "*boss_actor Nobody \"Reed Imp\" 2\r\n";
    Load(text);
    EXPECT_EQ(set.actorCount, SPAWN_ACTORS_MAX);
    // Each line weighs 1, so a total equal to the number of entries shows that actors past the
    // limit add no weight. Drop lines past theirs do.
    EXPECT_EQ(set.totalWeight, SPAWN_ACTORS_MAX);
    EXPECT_EQ(set.bossCount, SPAWN_BOSSES_MAX);
    EXPECT_EQ(set.bosses[0].boss, &rows[0]);
    EXPECT_EQ(set.bosses[0].minion, &rows[1]);
    EXPECT_EQ(set.bosses[0].minionCount, 4);
    EXPECT_EQ(set.bosses[0].hourCount, SPAWN_BOSS_HOURS);
    // The hours begin after the minion count of 4, so the eighth of them, index 7, is 8. The 9 and
    // 10 on the line are dropped.
    EXPECT_EQ(set.bosses[0].hours[7], 8);

    Load("*boss_actor Nobody \"Reed Imp\" 2 5\r\n");
    ASSERT_EQ(set.bossCount, 1);
    // A boss line is kept even when a name on it has no row, while an actor line is skipped. Code
    // that walks the bosses has to expect a null here.
    EXPECT_EQ(set.bosses[0].boss, nullptr);
    EXPECT_EQ(set.bosses[0].minion, &rows[1]);
    EXPECT_EQ(set.bosses[0].hourCount, 1);
}

// ---------------------------------------------------------------------------------------------
// Tables and the text pool

TEST(MonsterSoundTableTest, HoldsEveryRowWithFirstMatchLookups) {
    EXPECT_EQ(MONSTER_SOUND_ROWS, 266);
    EXPECT_STREQ(MonsterSoundTable[0].name, "CYCLOPS");
    EXPECT_EQ(MonsterSoundTable[0].code, 0x1000);
    EXPECT_STREQ(MonsterSoundTable[MONSTER_SOUND_ROWS - 1].name, "S_ZOMBIE");
    EXPECT_EQ(MonsterSoundTable[MONSTER_SOUND_ROWS - 1].code, 0x53a0);
    EXPECT_EQ(FindMonsterSoundCode("kelvezu"), 0x1830);
    EXPECT_EQ(FindMonsterSoundCode("Imp"), 0x1020);
    EXPECT_EQ(FindMonsterSoundCode("ARMADIL"), 0x10c0);
    // The table spells this row with small letters in it, so the lookup must ignore case on both
    // sides and not merely raise the name it is given.
    EXPECT_EQ(FindMonsterSoundCode("s_d-machine"), 0x5200);
    EXPECT_EQ(FindMonsterSoundCode("ICESERPENT"), 0x2200);
    // An unknown name gives -1 and not 0, which is what lets the character loader leave the unit's
    // code alone.
    EXPECT_EQ(FindMonsterSoundCode("NOBODY"), -1);
}

TEST(MonsterSoundTableTest, EveryListedNameFindsItsCodeInAnyCase) {
    struct Row {
        const char* name;
        int code;
    };
    // A second copy of the whole table in the same order. A row added, moved or changed in the
    // table has to be changed here too.
    static const Row listed[] = {
        {"CYCLOPS", 0x1000},
        {"HOBGOBLIN", 0x1010},
        {"IMP", 0x1020},
        {"MINIG", 0x1030},
        {"PLANT", 0x1040},
        {"SKELETON", 0x1050},
        {"ZOMBI", 0x1060},
        {"OBIT", 0x1070},
        {"HOPT", 0x1080},
        {"BARGON", 0x1090},
        {"LEECH", 0x10a0},
        {"MUSHROOM", 0x10b0},
        {"ARMA", 0x10c0},
        {"ARMADIL", 0x10c0},
        {"SCORPION", 0x10d0},
        {"HEADCUTTER", 0x1100},
        {"SANDLEM", 0x1110},
        {"WEB", 0x1120},
        {"HOPYKING", 0x1130},
        {"CRIP", 0x1140},
        {"BUMA", 0x1150},
        {"DECOY", 0x1160},
        {"DORAL", 0x1170},
        {"FIGON", 0x1180},
        {"GOLEM", 0x1190},
        {"GREVEN", 0x11a0},
        {"ILLUSIONKNIGHT", 0x11b0},
        {"SKELETONRANGE", 0x11c0},
        {"SKELETONMELEE", 0x11d0},
        {"WOLVERLIN", 0x11e0},
        {"RABIE", 0x1200},
        {"MUDY", 0x1210},
        {"SEN", 0x1220},
        {"EGAN", 0x1230},
        {"BEEDOG", 0x1240},
        {"MUTANTPLANT", 0x1250},
        {"MUTANTRABIE", 0x1260},
        {"MUTANTTREE", 0x1270},
        {"AVELISK", 0x1280},
        {"NAZ", 0x1290},
        {"MUMMY", 0x12a0},
        {"HULK", 0x12b0},
        {"HUNGKY", 0x1330},
        {"SUCCUBUS", 0x12c0},
        {"DAWLIN", 0x12d0},
        {"SHADOW", 0x12e0},
        {"BERSERKER", 0x12f0},
        {"IRONGUARD", 0x1300},
        {"FURY", 0x1310},
        {"SLIVER", 0x1320},
        {"RATOO", 0x1340},
        {"STYGIANLORD", 0x1350},
        {"OMICRON", 0x1360},
        {"D-MACHINE", 0x1370},
        {"METRON", 0x1380},
        {"MRGHOST", 0x1390},
        {"VAMPIRICBAT", 0x13a0},
        {"MIREKEEPER", 0x13b0},
        {"MUFFIN", 0x13c0},
        {"SOLIDSNAIL", 0x13d0},
        {"BEEVIL", 0x13e0},
        {"NIGHTMARE", 0x1400},
        {"STONEGOLEM", 0x1410},
        {"THORNCRAWLER", 0x1420},
        {"HEAVYGOBLIN", 0x1430},
        {"EVILPLANT", 0x1440},
        {"HAUNTINGPLANT", 0x1450},
        {"DARKKNIGHT", 0x1460},
        {"GUARDIAN-SAINT", 0x1470},
        {"CHAINGOLEM", 0x1500},
        {"DEADZONE", 0x1510},
        {"GROTESQUE", 0x1520},
        {"HYPERMACHINE", 0x1530},
        {"IRONFIST", 0x1540},
        {"MORGON", 0x1550},
        {"MOUNTAIN", 0x1560},
        {"RAMPAGE", 0x1570},
        {"RUNICGUARDIAN", 0x1580},
        {"SADNESS", 0x1590},
        {"TOWERGOLEM", 0x15a0},
        {"VAMPIRICBEE", 0x15b0},
        {"VAMPIRICMACHINE", 0x15c0},
        {"AVELINARCHER", 0x15e0},
        {"AVELINQUEEN", 0x15f0},
        {"BABEL", 0x1600},
        {"MYSTIC", 0x1610},
        {"ICEGOBLIN", 0x1620},
        {"COLDEYE", 0x1630},
        {"FROZEN", 0x1640},
        {"ICEGOLEM", 0x1650},
        {"FROST", 0x1660},
        {"CHAOSCARA", 0x1670},
        {"DEATHKNIGHT", 0x1680},
        {"GREATE_GREVEN", 0x1700},
        {"LIZARDFOLK", 0x1710},
        {"M_LORD", 0x1720},
        {"SPIDER", 0x1730},
        {"STINGRAY", 0x1740},
        {"STRIDER", 0x1750},
        {"OMU", 0x15d0},
        {"TURTLECANNON", 0x1800},
        {"DEVILBIRD", 0x1810},
        {"BLIZZARDGIANT", 0x1820},
        {"KELVEZU", 0x1830},
        {"DARKPHALANX", 0x1840},
        {"BLOODYKNIGHT", 0x1850},
        {"CHIMERA", 0x1860},
        {"FIREWORM", 0x1870},
        {"HELLHOUND", 0x1880},
        {"DARKGUARD", 0x1890},
        {"DARKMAGE", 0x18a0},
        {"MONMOKOVA", 0x18b0},
        {"MONTEMPLEGUARD", 0x18c0},
        {"MONSETO", 0x18d0},
        {"MONKINGSPIDER", 0x18e0},
        {"D_KN", 0x18f0},
        {"D_MAGI", 0x1900},
        {"D_ATAL", 0x1920},
        {"D_FI", 0x1930},
        {"D_AR", 0x1910},
        {"D_MECA", 0x1940},
        {"D_PA", 0x1950},
        {"D_PR", 0x1960},
        {"DEADHOPT", 0x1970},
        {"DEADKINGHOPY", 0x1980},
        {"GORGON", 0x1990},
        {"HOBOGOLEM", 0x19a0},
        {"NIKEN", 0x19b0},
        {"MIMIC", 0x19c0},
        {"KINGBAT", 0x19d0},
        {"GOBLINSHAMAN", 0x19e0},
        {"HEST", 0x19f0},
        {"RUCA", 0x2100},
        {"NAZSENIOR", 0x2110},
        {"IGOLATION", 0x2120},
        {"KAKOA", 0x2130},
        {"SPRIN", 0x2140},
        {"UNDEADMAPLE", 0x2150},
        {"XETAN", 0x2160},
        {"DEVILSHY", 0x21d0},
        {"BEBECHICK", 0x2170},
        {"PAPACHICK", 0x2180},
        {"PUMPKINGHOST", 0x21b0},
        {"SNOWMAN", 0x21c0},
        {"SAKURA", 0x21e0},
        {"BEAR", 0x21a0},
        {"CSTONE", 0x2410},
        {"BLUEMOUNTAIN", 0x2420},
        {"REDEYE", 0x2440},
        {"TURTLEDRAGON", 0x2450},
        {"BONEHOUND", 0x2456},
        {"ICESERPENT", 0x2200},
        {"ICEWORM", 0x2210},
        {"MINEBAT", 0x2220},
        {"MINEGOLEM", 0x2230},
        {"SEALCRASHER", 0x2240},
        {"TARANTULIKA", 0x2250},
        {"TULLA", 0x2260},
        {"UNDEADMANAGER", 0x2270},
        {"ITECHNICIAN", 0x2300},
        {"LTECHNICIAN", 0x2301},
        {"LENGINEER", 0x2302},
        {"ISOLDIER", 0x2303},
        {"IBOMBER", 0x2304},
        {"LGUARDIAN", 0x2305},
        {"IELITE", 0x2306},
        {"DRAXOS", 0x2307},
        {"LIZARD_BIGMAMA", 0x2308},
        {"LIZARD_COMMANDER", 0x2309},
        {"LIZARD_DOCTOR", 0x230a},
        {"LIZARD_ELDER", 0x230b},
        {"LIZARD_PAPA", 0x230c},
        {"LIZARD_SOLDIER", 0x230d},
        {"LIZARDDOOR", 0x230e},
        {"NIHIL", 0x2344},
        {"ACERO", 0x2345},
        {"CHALYBS", 0x2346},
        {"GREEDY", 0x2347},
        {"INFERNO", 0x2348},
        {"RGUARD", 0x2349},
        {"DMYSTERY", 0x234a},
        {"IGNIS", 0x234b},
        {"NAJAN", 0x234c},
        {"CRIOS", 0x234d},
        {"WLORD", 0x234e},
        {"MIDRANDA", 0x234f},
        {"DEY", 0x2350},
        {"GURKOB", 0x2351},
        {"SHOGOTH", 0x2352},
        {"ARHDYRA", 0x2353},
        {"SATHLA", 0x2354},
        {"FAUGN", 0x2355},
        {"KOON", 0x2356},
        {"YAGDITHA", 0x2357},
        {"BILLY", 0x2290},
        {"HOUND", 0x22a0},
        {"LENA", 0x22b0},
        {"MARIONETTE", 0x22c0},
        {"UNDEADSTALKER", 0x22d0},
        {"MORIF", 0x2010},
        {"MOLLYWOLF", 0x2012},
        {"SKILLMASTER", 0x2020},
        {"MAGE", 0x2030},
        {"WORLDCUP", 0x1a00},
        {"WATERMELON", 0x5130},
        {"WOLVERIN", 0x3010},
        {"METALGOLEM", 0x3020},
        {"FIREELEMENTAL", 0x3030},
        {"ARCUDA", 0x3050},
        {"CASTLEDOOR", 0x5010},
        {"T_CRYSTAL_R", 0x5020},
        {"T_CRYSTAL_G", 0x5021},
        {"T_CRYSTAL_B", 0x5022},
        {"T_CRYSTAL_N", 0x5023},
        {"TOWER-B", 0x5030},
        {"SOLDIER_A", 0x5100},
        {"SOLDIER_B", 0x5110},
        {"SOLDIER_C", 0x5120},
        {"ICESERPENT", 0x2200},
        {"UNDEADMINER", 0x2280},
        {"UNDEADMANAGER", 0x2270},
        {"TULLA", 0x2260},
        {"TARANTULIKA", 0x2250},
        {"SEALCRASHER", 0x2240},
        {"MINEGOLEM", 0x2230},
        {"MINEBAT", 0x2220},
        {"ICEWORM", 0x2210},
        {"S_AVELIN", 0x5140},
        {"S_BAGON", 0x5150},
        {"S_BEEDOG", 0x5160},
        {"S_BEEVIL", 0x5170},
        {"S_BERSERKER", 0x5180},
        {"S_BUMA", 0x5190},
        {"S_COKRIS", 0x51a0},
        {"S_COLDEYE", 0x51b0},
        {"S_CRYPT", 0x51c0},
        {"S_CYCLOPS", 0x51d0},
        {"S_DEADZONE", 0x51e0},
        {"S_DECOY", 0x51f0},
        {"S_D-Machine", 0x5200},
        {"S_EVILSNAIL", 0x5210},
        {"S_GREVEN", 0x5220},
        {"S_GROTESQUE", 0x5230},
        {"S_ICEGOBLIN", 0x5240},
        {"S_ICEGOLEM", 0x5250},
        {"S_INCUBUS", 0x5260},
        {"S_KINGHOPY", 0x5270},
        {"S_LEECH", 0x5280},
        {"S_LIZARDFOLK", 0x5290},
        {"S_MEPHIT", 0x52a0},
        {"S_METRON", 0x52b0},
        {"S_MUFFIN", 0x52c0},
        {"S_MUMMY", 0x52d0},
        {"S_NAZ", 0x52e0},
        {"S_OMEGA", 0x52f0},
        {"S_RAMPAGE", 0x5300},
        {"S_SADNESS", 0x5310},
        {"S_SLAUGHTER", 0x5320},
        {"S_SLAYON", 0x5330},
        {"S_SLIVER", 0x5340},
        {"S_TITAN", 0x5350},
        {"S_TOWERGOLEM", 0x5360},
        {"S_TYPHOON", 0x5370},
        {"S_VAMPIRICBAT", 0x5380},
        {"S_WITCH", 0x5390},
        {"S_ZOMBIE", 0x53a0},
    };
    // Checked with an assert before the loop, so that a shorter table ends the test here and is
    // not read past its end.
    ASSERT_EQ(std::size(listed), static_cast<size_t>(MONSTER_SOUND_ROWS));
    for (size_t i = 0; i < std::size(listed); ++i) {
        EXPECT_STREQ(MonsterSoundTable[i].name, listed[i].name) << "row " << i;
        EXPECT_EQ(MonsterSoundTable[i].code, listed[i].code) << listed[i].name;
        std::string lower = listed[i].name;
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a plain char can hold.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Some names, such as ICESERPENT and TULLA, stand in the list twice. The lookup must
        // answer with the first, so the expected code is searched for here and not taken from the
        // current row.
        int first = -1;
        for (const Row& row : listed)
            if (strcasecmp(row.name, listed[i].name) == 0) {
                first = row.code;
                break;
            }
        EXPECT_EQ(FindMonsterSoundCode(lower.c_str()), first) << lower;
    }
}

TEST(TextPoolTest, SharesEqualTextsAndRefusesPastItsSize) {
    ClearTextPool();
    const uint32_t a = AddPooledText("alpha");
    EXPECT_EQ(AddPooledText("alpha"), a);
    EXPECT_NE(AddPooledText("ALPHA"), a); // same hash key, other characters
    // The two spellings of alpha already take two places, so counting from 2 fills the pool
    // exactly.
    for (int i = 2; i < TEXT_POOL_SIZE; ++i)
        EXPECT_NE(AddPooledText(("t" + std::to_string(i)).c_str()), 0u);
    EXPECT_EQ(AddPooledText("one too many"), 0u);
    // A full pool refuses new texts with 0 but still finds those it holds, because the search
    // comes before the need for room.
    EXPECT_EQ(AddPooledText("alpha"), a);
    // Handles run from 1 to the pool's size. 0 means no text, so both it and the first value past
    // the end give null.
    EXPECT_EQ(GetPooledText(0), nullptr);
    EXPECT_EQ(GetPooledText(TEXT_POOL_SIZE + 1), nullptr);

    // Has to be emptied again, since the full pool would refuse the long text. Texts are cut to
    // 127 characters, not refused.
    ClearTextPool();
    const std::string longText(300, 'x');
    EXPECT_EQ(std::strlen(GetPooledText(AddPooledText(longText.c_str()))), 127u);
}

TEST(CharacterFileHelpersTest, SpeedAndPercentConversions) {
    EXPECT_EQ(ConvertMoveSpeed(9.0f), 256);
    // A speed of 9 is the base, 256, and each whole step is worth 16: 10.5 gives 256 + 24 = 280
    // and 8 gives 240.
    EXPECT_EQ(ConvertMoveSpeed(10.5f), 280);
    EXPECT_EQ(ConvertMoveSpeed(8.0f), 240);
    EXPECT_EQ(PercentTo256(50), 128);
    // 33 * 256 / 100 is 84.48, and the fraction is dropped.
    EXPECT_EQ(PercentTo256(33), 84);
}

// ---------------------------------------------------------------------------------------------
// Sample data

TEST(CharacterSampleDataTest, MonsterNpcSpawnAndDropFilesLoad) {
    const std::string data = GAME_DATA_DIR;
    static smUNITINFO monsterRow;
    static sMONSTER_INFO monsterInfo;
    char chat[CHARACTER_CHAT_SIZE] = {};
    ASSERT_EQ(LoadCharacterInfoFile((data + "/gameserver/monster/mire_crawler.inf").c_str(), &monsterRow,
                                    &monsterInfo, chat),
              1);
    EXPECT_STREQ(monsterRow.szName, "Mire Crawler");
    EXPECT_EQ(monsterRow.kind, 1);
    EXPECT_GT(monsterRow.level, 0);
    // Drops and experience are only required to be above 0, so the sample numbers can be tuned
    // without breaking the test.
    EXPECT_GT(monsterInfo.dropCount, 0);
    EXPECT_GT(monsterInfo.experience, 0);

    smUNITINFO npc{};
    static sMONSTER_INFO npcInfo;
    ASSERT_EQ(LoadCharacterInfoFile((data + "/gameserver/npc/herbalist.npc").c_str(), &npc, &npcInfo, chat),
              1);
    EXPECT_EQ(npc.kind, 0);
    EXPECT_GT(npcInfo.weapons.count, 0);
    EXPECT_GT(npcInfo.armour.count, 0);
    EXPECT_GT(npcInfo.chatCount, 0);

    static sSPAWN_SET set;
    // The monster loaded above is the only row passed in. The actor is found by the name that load
    // put into it, so this step has to come after it.
    ASSERT_EQ(LoadMonsterSpawnFile((data + "/gameserver/field/fore-3.ase.spm").c_str(), &set, &monsterRow, 1),
              1);
    EXPECT_EQ(set.actorCount, 1);
    EXPECT_EQ(set.actors[0].unitInfo, &monsterRow);

    sDROP_TABLE drop;
    ASSERT_EQ(LoadItemDropFile((data + "/giftdrop/sp186.txt").c_str(), &drop), 1);
    EXPECT_GT(drop.count, 0);
    EXPECT_GT(drop.totalWeight, 0);
}

} // namespace
