/*
 * Tests the parser that turns a model text (.inf or .ini) into an smMODELDEF record, and the
 * binary .inx cache built from that record. Each case writes a text into a scratch game folder,
 * parses or loads it, and checks slots, masks, shares and pick tables. The cache cases build an
 * .inx with MakeModelInfoCache, then alter the cache, the text or their times, and load again. The
 * global QuitRequested links these groups: parsing a text through the loader raises it, while a
 * load served from a cache leaves it at 0, so it tells which source was used. The last cases run
 * sample texts from the game data and compare the skill and class tables row by row.
 */
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"

#include "base/process_globals.h"
#include "base/string_utils.h"
#include "gamedata/item_short_codes.h"
#include "engine/engine_config.h"
#include "support/temp_dir.h"
#include "units/unit_services.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_support::ScopedGameDir;
namespace fs = std::filesystem;

// Shared setup: a scratch game folder and two records. Tests usually build the expected record in
// def and load into other, so that the two can be compared byte for byte.
class ModelInfoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // QuitRequested is a process global that a parse raises and nothing here lowers again.
        // Without the reset, one test's parse would look like a parse in the next test, and checks
        // for a cache hit would fail.
        QuitRequested = 0;
        smConfig.developerFlag = 0;
        ClearModelDef(def.get());
    }
    void TearDown() override {
        QuitRequested = 0;
        smConfig.developerFlag = 0;
    }
    // A sample folder's model text copied into the test folder; its name as the game writes it,
    // empty when the sample cannot be read.
    std::string CopySampleText(const char* file) {
        // Binary mode keeps the bytes and line ends exactly as they are in the sample, so the
        // parser sees the same text the game data holds.
        FILE* source = std::fopen((std::string(GAME_DATA_DIR) + "/" + file).c_str(), "rb");
        if (!source) return {};
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), source)) > 0;)
            text.append(buffer, n);
        std::fclose(source);
        std::string name = file;
        // The write has to come before the separators are changed: Write expects '/' in the
        // relative name, while the loader is called with '\\'. For example char/sample/hero.inf is
        // written under that name and returned as char\sample\hero.inf.
        Write(name, text);
        for (char& ch : name)
            if (ch == '/') ch = '\\';
        return name;
    }
    // Writes a text under the game folder ('/' in the relative name) and forgets the path cache.
    void Write(const std::string& relative, const std::string& text) {
        game.dir().write(relative, text);
        // Tests create and replace files between loads of the same name, so a remembered lookup
        // could hide a file that now exists. A test that deletes a file directly has to make this
        // call itself.
        plat::ForgetPathCache();
    }
    // Parses one text into a fresh record, the way the client does without a cache.
    int Parse(const std::string& text) {
        Write("char/m/a.inf", text);
        // The parser adds to whatever the record already holds, which is how linked texts are
        // merged. Table tests call Parse many times on the same record, so without this clear a
        // second case would find its motion in slot 11 and not in slot 10.
        ClearModelDef(def.get());
        return ParseModelInfoText("char\\m\\a.inf", def.get());
    }
    std::string Cache(const std::string& relative) { return game.dir().read(relative); }
    void PutCache(const std::string& relative, const smMODELDEF& image) {
        // A cache file is the plain memory image of the record, so a test can edit the struct and
        // store it without any encoding step.
        Write(relative, std::string(reinterpret_cast<const char*>(&image), sizeof(image)));
    }
    // Moves a file's time one minute into the future.
    void Touch(const std::string& relative) {
        // A full minute makes the order of the two files certain even where the file system keeps
        // coarse times and both were written within the same tick.
        fs::last_write_time(game.dir().file(relative),
                            fs::file_time_type::clock::now() + std::chrono::minutes(1));
    }

    ScopedGameDir game;
    // The record holds its motion array inline, which makes it large, so both records live on the
    // heap. make_unique also zeroes them, which lets memcmp over the whole struct give a stable
    // answer.
    std::unique_ptr<smMODELDEF> def = std::make_unique<smMODELDEF>();
    std::unique_ptr<smMODELDEF> other = std::make_unique<smMODELDEF>();
};

// Common sample text with two motion collections and four motions, which land in slots 10 to 13.
// Attribute lines follow the motion they belong to, so the order of lines matters: moving the
// weapon line above the attack line would give the weapons to the stand motion.
const char kBody[] = "*모양파일 body.ase\n"
                     "*동작파일 \"body motion.ase\"\n"
                     "*동작모음 \"stand.ase\"\n"
                     "*서있기동작 0 40 반복 (50)\n"
                     "*해당위치 마을\n"
                     "*동작모음 \"fight.ase\"\n"
                     "*공격동작 10 40 20 30 K (30)\n"
                     "*착용무기 WA101 없음\n"
                     "*적용직업 Fighter Knight\n"
                     "*죽는동작 50 90 (10)\n"
                     "*기술동작 100 130 110 H\n"
                     "*적용기술 Raving Impact\n";

// ---------------------------------------------------------------------------------------------
// Text

TEST_F(ModelInfoTest, AseNameYieldsOnlyTheModelFile) {
    // Filling the record with junk proves that the load resets it. On a zeroed record the checks
    // for an empty motionFile and a zero detail count would pass even if nothing were cleared.
    std::memset(static_cast<void*>(def.get()), 0x33, sizeof(*def));
    // No such file exists in the test folder: a name ending in .ASE, in any mix of case here, is
    // taken as the model file itself and copied unchanged, with no text read and no quit request.
    EXPECT_EQ(LoadModelInfo("Char\\M\\Body.ASE", def.get()), 1);
    EXPECT_STREQ(def->modelFile, "Char\\M\\Body.ASE");
    // Slots 0 to 9 are reserved, so an empty record counts 10 and the first motion or facial from
    // a text gets index 10. The other tests rely on this offset.
    EXPECT_EQ(def->motionCount, 10);
    EXPECT_EQ(def->facialCount, 10);
    EXPECT_EQ(def->motionFile[0], 0);
    EXPECT_EQ(def->fineDetail.count, 0);
    EXPECT_EQ(QuitRequested, 0);
}

TEST_F(ModelInfoTest, MissingTextFailsTheLoad) {
    EXPECT_EQ(LoadModelInfo("char\\m\\none.inf", def.get()), 0);
    EXPECT_EQ(ParseModelInfoText("char\\m\\none.inf", def.get()), 0);
}

TEST_F(ModelInfoTest, MotionLinesGiveStateFramesEventsAndFlags) {
    struct Case {
        const char* line;
        int state, start, end, event0, event1, repeat;
        char keyChar;
    };
    // Event frames are stored relative to the start frame, times 160: for 10 40 20 30 the events
    // are (20-10)*160 = 1600 and (30-10)*160 = 3200. A 죽는동작 line loses 8 frames at its end, so 200
    // becomes 192. Some states repeat without the word 반복, an unknown word gives state 1, and a
    // number in parentheses is a share, neither an event nor a key.
    const Case cases[] = {
        {"*서있기동작 0 30 반복", 64, 0, 30, 0, 0, 1, 0},
        {"*공격동작 10 40 20 30", 256, 10, 40, 1600, 3200, 0, 0},
        {"*걷는공격동작 0 10", 80, 0, 10, 0, 0, 1, 0},
        {"*죽는동작 100 200", 288, 100, 192, 0, 0, 0, 0},
        {"*뛰는동작 5 25 반복", 96, 5, 25, 0, 0, 1, 0},
        {"*정지동작 0 8", 64, 0, 8, 0, 0, 1, 0},
        {"*막기동작 1 2", 272, 1, 2, 0, 0, 0, 0},
        {"*큰착지동작 1 2", 384, 1, 2, 0, 0, 0, 0},
        {"*만세동작 1 2", 544, 1, 2, 0, 0, 0, 0},
        {"*이상한동작 1 2", 1, 1, 2, 0, 0, 0, 0},
        {"*공격동작 80 110 95 H", 256, 80, 110, 2400, 0, 0, 'H'},
        {"*공격동작 0 50 1 2 3 4 5", 256, 0, 50, 160, 320, 0, '5'},
        {"*공격동작 0 50 (40)", 256, 0, 50, 0, 0, 0, 0},
        {"*공격동작", 256, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(Parse(std::string(c.line) + "\n"), 1);
        // Ten reserved slots plus the one motion of the line. This is an ASSERT because the checks
        // below read slot 10.
        ASSERT_EQ(def->motionCount, 11);
        const smMOTIONDEF& m = def->motions[10];
        EXPECT_EQ(m.stateCode, c.state);
        EXPECT_EQ(m.startFrame, c.start);
        EXPECT_EQ(m.endFrame, c.end);
        EXPECT_EQ(m.eventFrame[0], c.event0);
        EXPECT_EQ(m.eventFrame[1], c.event1);
        EXPECT_EQ(m.repeat, c.repeat);
        EXPECT_EQ(m.keyChar, c.keyChar);
        // The key fields belong to the scrambled form of the frames in a cache file; a parsed
        // record keeps them at 0.
        EXPECT_EQ(m.startKey, 0);
        EXPECT_EQ(m.endKey, 0);
    }
}

// A text parsed the way the client does it asks the program to quit and writes no .inx. Later
// tests read the flag as the sign that the text, and not a cache, was used.
TEST_F(ModelInfoTest, ParsedTextRaisesTheQuitRequest) {
    ASSERT_EQ(Parse(kBody), 1);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_FALSE(game.dir().exists("char/m/a.inx"));
}

// File names in a text are relative to the text's own folder, and quotes allow a space in a name.
// The closing 모양이름 line shows that a key sharing its first word with 모양파일 does not overwrite the
// model file.
TEST_F(ModelInfoTest, FileNamesTakeTheTextsFolder) {
    ASSERT_EQ(Parse(std::string(kBody) + "*보조동작파일 \"aux one.ase\"\n*파일연결 link.inf\n"
                                         "*표정파일 face.ase\n*표정파일연결 \"faces.inf\"\n"
                                         "*모양이름 \"Whatever\"\n"),
              1);
    EXPECT_STREQ(def->modelFile, "char\\m\\body.ase");
    EXPECT_STREQ(def->motionFile, "char\\m\\body motion.ase");
    EXPECT_STREQ(def->auxMotionFile, "char\\m\\aux one.ase");
    EXPECT_STREQ(def->linkFile, "char\\m\\link.inf");
    EXPECT_STREQ(def->facialFile, "char\\m\\face.ase");
    EXPECT_STREQ(def->facialLinkFile, "char\\m\\faces.inf");
}

TEST_F(ModelInfoTest, TooLongFileNameLeavesTheField) {
    // With the folder, the second name is 7 + 60 + 4 = 71 characters. It is dropped whole, not
    // cut, so the earlier valid name survives.
    ASSERT_EQ(Parse("*모양파일 body.ase\n*모양파일 " + std::string(60, 'x') + ".ase\n"), 1);
    EXPECT_STREQ(def->modelFile, "char\\m\\body.ase");
}

// Place, weapon, class and skill lines change the motion parsed last, and the collection is the
// one open at that point. The checks read the four motions of kBody in slots 10 to 13.
TEST_F(ModelInfoTest, AttributeLinesActOnTheCurrentMotion) {
    ASSERT_EQ(Parse(kBody), 1);
    ASSERT_EQ(def->motionCount, 14);
    const smMOTIONDEF* m = def->motions;
    EXPECT_EQ(m[10].placeMask, 1);
    // Motion collections count from 1, so the stand motion under the first 동작모음 gets 1 and the
    // attack under the second gets 2. Facial collections count from 0.
    EXPECT_EQ(m[10].collection, 1);
    EXPECT_EQ(m[11].collection, 2);
    ASSERT_EQ(m[11].weaponCount, 2);
    // WA101 is stored as a row index of the item table. The test asks just for a valid row, so
    // reordering the items does not break it.
    EXPECT_GE(m[11].weapons[0], 0);
    EXPECT_EQ(m[11].weapons[1], MOTION_NO_WEAPON);
    EXPECT_EQ(m[11].classMask, 0x1 | 0x20);
    EXPECT_EQ(m[11].keyChar, 'K');
    // The text says 50 90, and the 8 frames taken off this state leave 82.
    EXPECT_EQ(m[12].endFrame, 82);
    EXPECT_EQ(m[13].stateCode, MOTION_STATE_SKILL);
    EXPECT_EQ(m[13].skills[0], 23); // Raving
    EXPECT_EQ(m[13].skills[1], 24); // Impact
    // A zero ends the skill list, so row 0 of the skill table can never be a listed skill.
    EXPECT_EQ(m[13].skills[2], 0);
}

TEST_F(ModelInfoTest, PlaceLineRules) {
    struct Case {
        const char* motion;
        const char* places;
        int mask;
    };
    // 마을 gives bit 1 and 필드 bit 2, and 3 means both places. A line with no known place leaves the
    // motion usable in both, and a skill motion keeps 3 whatever its line says. Three words with
    // two unknown ones first also end at 3, although the last one is 마을.
    const Case cases[] = {
        {"*서있기동작 0 1", "숲", 3},
        {"*서있기동작 0 1", "마을", 1},
        {"*서있기동작 0 1", "필드", 2},
        {"*서있기동작 0 1", "마을 필드", 3},
        {"*서있기동작 0 1", "마을 마을", 1},
        {"*기술동작 0 1", "마을", 3},
        {"*서있기동작 0 1", "숲 숲 마을", 3},
        {"*서있기동작 0 1", "필드 필드", 2}, // a repeated word names its place once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.places);
        ASSERT_EQ(Parse(std::string(c.motion) + "\n*해당위치 " + c.places + "\n"), 1);
        EXPECT_EQ(def->motions[10].placeMask, c.mask);
    }
}

TEST_F(ModelInfoTest, WeaponLineRules) {
    std::string many;
    // Sixty entries are more than a motion can hold, so this list has to stop at
    // MOTION_WEAPON_MAX.
    for (int i = 0; i < 60; ++i)
        many += " 없음";
    struct Case {
        std::string values;
        int count;
    };
    // 모두 empties the list and wins over codes beside it or on an earlier line, so a count of 0
    // stands for no restriction by list. Unknown codes such as ZZ999 are skipped without using a
    // slot, while 없음 takes one. A second weapon line adds to the first. Some values hold a line
    // break to bring in that second line.
    const Case cases[] = {
        {"모두 WA101", 0},         {"WA101 ZZ999 없음", 2},       {"", 0},
        {many, MOTION_WEAPON_MAX}, {"WA101\n*착용무기 WA102", 2}, {"WA101\n*착용무기 모두", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        ASSERT_EQ(Parse("*공격동작 0 1\n*착용무기 " + c.values + "\n"), 1);
        EXPECT_EQ(def->motions[10].weaponCount, c.count);
    }
}

TEST_F(ModelInfoTest, ClassNamesIgnoreCaseAndSkipUnknownNames) {
    // Fighter is 0x1 and MartialArtist 0x400, so the mask is 0x401. PureBody adds nothing although
    // the class table has a row for it, because that row lies behind the empty end row.
    ASSERT_EQ(Parse("*공격동작 0 1\n*적용직업 fighter MARTIALARTIST PureBody Nobody\n"), 1);
    EXPECT_EQ(def->motions[10].classMask, 0x1 | 0x400);
}

TEST_F(ModelInfoTest, SkillLineRules) {
    struct Case {
        const char* text;
        std::vector<int> rows;
    };
    // Names match without regard to case, and a name that occurs twice gives its first row:
    // destroyer is 33, not 34. The placeholder name of row 0 is skipped. Eight names leave seven,
    // since the eighth byte must stay 0 to end the list. An empty skill line clears the earlier
    // one, and a motion that is not a skill motion takes no skills.
    const Case cases[] = {
        {"*기술동작 0 1\n*적용기술 destroyer Nothing RAVING\n", {33, 23}},
        {"*기술동작 0 1\n*적용기술 xxxxxxxxxxxxx Raving\n", {23}},
        {"*기술동작 0 1\n*적용기술 Raving Impact Roar Spark Raving Impact Roar Spark\n",
         {23, 24, 27, 8, 23, 24, 27}},
        {"*기술동작 0 1\n*적용기술 Raving\n*적용기술\n", {}},
        {"*공격동작 0 1\n*적용기술 Raving\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(Parse(c.text), 1);
        const uint8_t* skills = def->motions[10].skills;
        const size_t expected = c.rows.size() < 7 ? c.rows.size() : 7;
        for (size_t i = 0; i < expected; ++i)
            EXPECT_EQ(skills[i], c.rows[i]) << i;
        // Checking the rest up to the eighth byte shows that the end mark is there even when the
        // list is full.
        for (size_t i = expected; i < 8; ++i)
            EXPECT_EQ(skills[i], 0) << i;
    }
    // These rows anchor the cases above: both DESTROYER rows exist, 227 is the last filled row,
    // and an empty name in row 228 ends the table.
    EXPECT_STREQ(SkillMotionTable[33].name, "DESTROYER");
    EXPECT_STREQ(SkillMotionTable[34].name, "DESTROYER");
    EXPECT_STREQ(SkillMotionTable[227].name, "CONTATTACK4");
    EXPECT_EQ(SkillMotionTable[227].code, 0x9d);
    EXPECT_EQ(SkillMotionTable[228].name[0], 0);
}

TEST_F(ModelInfoTest, DetailListsHoldFourShortNames) {
    // The first line offers five names, so e is dropped. A name keeps at most 15 characters, which
    // cuts averyveryverylongname to averyveryverylo. Two lines for the same list add up, as the
    // two 보통모양 lines show.
    ASSERT_EQ(Parse("*정밀모양 a \"b c\" averyveryverylongname d e\n*보통모양 x\n*보통모양 y\n"), 1);
    EXPECT_EQ(def->fineDetail.count, 4);
    EXPECT_STREQ(def->fineDetail.names[1], "b c");
    EXPECT_STREQ(def->fineDetail.names[2], "averyveryverylo");
    EXPECT_STREQ(def->fineDetail.names[3], "d");
    EXPECT_EQ(def->normalDetail.count, 2);
    EXPECT_EQ(def->coarseDetail.count, 0);
}

TEST_F(ModelInfoTest, IgnoredKeysAreNeverMotions) {
    // Four near misses: two keys with XX before a known motion word, a motion word without the
    // leading star, and a bare 표정 key. None may take a slot, so both counts stay at the 10
    // reserved ones.
    ASSERT_EQ(Parse("*XX걷는동작 0 1\n*XX서있기동작 0 1\n동작 0 1\n*표정 0 1\n"), 1);
    EXPECT_EQ(def->motionCount, 10);
    EXPECT_EQ(def->facialCount, 10);
}

TEST_F(ModelInfoTest, SlotLimitsDropLaterLines) {
    // The facials further down are accepted although there is no 표정모음 line: an open motion
    // collection is enough, and they are filed under collection 0.
    std::string text = "*동작모음 a.ase\n";
    for (int i = 0; i < 600; ++i)
        text += "*걷는동작 1 " + std::to_string(i + 2) + " 반복 (1)\n";
    for (int i = 0; i < 40; ++i)
        text += "*웃는표정 1 2 반복 (1)\n";
    ASSERT_EQ(Parse(text), 1);
    EXPECT_EQ(def->motionCount, MODEL_MOTION_MAX);
    // Line i ends at frame i + 2 and lands in slot MODEL_RESERVED_SLOTS + i. For the last slot
    // this gives the expected value, which shows that the first lines were kept and the later ones
    // dropped, not the other way round.
    EXPECT_EQ(def->motions[MODEL_MOTION_MAX - 1].endFrame, MODEL_MOTION_MAX - MODEL_RESERVED_SLOTS + 1);
    EXPECT_EQ(def->facialCount, MODEL_FACIAL_MAX);
    EXPECT_EQ(def->facials[10].stateCode, 1088);
    EXPECT_EQ(def->facials[10].collection, 0);
}

TEST_F(ModelInfoTest, CollectionLinesPastTheLimitAreIgnored) {
    std::string text;
    for (int i = 0; i < 140; ++i)
        text += "*동작모음 c" + std::to_string(i) + ".ase\n";
    text += "*서있기동작 0 1\n";
    ASSERT_EQ(Parse(text), 1);
    // Lines past the limit neither wrap nor advance the counter, so a motion after 140 collection
    // lines still gets the last valid number.
    EXPECT_EQ(def->motions[10].collection, MODEL_COLLECTION_MAX);
}

TEST_F(ModelInfoTest, FacialLinesNeedACollectionAndTakeTheirWord) {
    // The first facial comes before any collection and is dropped, so five remain, in slots 10 to
    // 14. The third and fourth match no known facial word and get state 0, unlike an unknown
    // motion, which gets 1. The second 표정모음 moves the last facial to collection 1.
    ASSERT_EQ(Parse("*웃는표정 0 1\n*표정모음 f.ase\n*아표정 0 1\n*눈깜빡표정 2 3\n"
                    "*무표정(작동않함) 4 5\n*그냥표정 6 7\n*표정모음 g.ase\n*특별표정 8 9\n"),
              1);
    ASSERT_EQ(def->facialCount, 15);
    const int states[] = {1024, 1072, 0, 0, 1168};
    const int collections[] = {0, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(def->facials[10 + i].stateCode, states[i]) << i;
        EXPECT_EQ(def->facials[10 + i].collection, collections[i]) << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Shares and pick tables

TEST_F(ModelInfoTest, BodySharesAreAdjustedToAHundred) {
    struct Case {
        std::vector<int> shares, adjusted;
        bool table;
    };
    // The difference to 100 goes to the first share if that stays above 0, otherwise to the next
    // one that can bear it. 80 and 70 are 50 too many, so 80 drops to 30; with 50 and 100 the
    // first would fall to 0, so the second drops to 50. A negative share counts as 0. Three times
    // 100 is 200 too many for any one share, so no table is built.
    const Case cases[] = {
        {{50, 30, 10}, {60, 30, 10}, true},
        {{80, 70}, {30, 70}, true},
        {{50, 100}, {50, 50}, true},
        {{30, 30}, {70, 30}, true},
        {{100, 100, 100}, {0, 100, -100}, false},
        {{250, -5}, {100, 0}, true},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int s : c.shares)
            text += "*공격동작 0 1 반복 (" + std::to_string(s) + ")\n";
        SCOPED_TRACE(text);
        ASSERT_EQ(Parse(text), 1);
        // When the shares cannot be brought to 100, the first share ends at 0 and the pick table
        // stays zeroed. The rest of the adjusted list is not compared for such a case.
        if (!c.table) {
            EXPECT_EQ(def->motionShares[10], 0);
            for (int i = 0; i < MODEL_PICK_SIZE; ++i)
                ASSERT_EQ(def->motionPick[i], 0);
            continue;
        }
        // Walks the pick table once across all motions. With 60, 30 and 10, entries 0 to 59 name
        // slot 10, 60 to 89 slot 11 and 90 to 99 slot 12. The check after the loop proves that the
        // shares fill the table exactly.
        int at = 0;
        for (size_t k = 0; k < c.adjusted.size(); ++k) {
            EXPECT_EQ(def->motionShares[10 + k], c.adjusted[k]);
            for (int j = 0; j < c.adjusted[k]; ++j, ++at)
                ASSERT_EQ(def->motionPick[at], 10 + (int)k) << at;
        }
        EXPECT_EQ(at, MODEL_PICK_SIZE);
    }
}

// The first motion decides whether shares are used at all. Here it has none, so the 40 of the
// second is stored as written, not raised to 100, and the table stays empty.
TEST_F(ModelInfoTest, NoBodyTableWithoutAFirstShare) {
    ASSERT_EQ(Parse("*공격동작 0 1\n*공격동작 0 1 반복 (40)\n"), 1);
    EXPECT_EQ(def->motionShares[11], 40);
    EXPECT_EQ(def->motionPick[0], 0);
}

TEST_F(ModelInfoTest, FacialGroupsGetTheirOwnTables) {
    // Each facial collection is brought to 100 on its own. The first holds 40 + 40 and its first
    // facial is raised to 60; the second holds a single 50, which becomes 100 and fills that whole
    // table with slot 12.
    ASSERT_EQ(Parse("*표정모음 f.ase\n*웃는표정 0 1 반복 (40)\n*슬픈표정 2 3 반복 (40)\n"
                    "*표정모음 g.ase\n*화난표정 4 5 반복 (50)\n"),
              1);
    EXPECT_EQ(def->facialShares[10], 60);
    EXPECT_EQ(def->facialShares[12], 100);
    for (int i = 0; i < MODEL_PICK_SIZE; ++i) {
        EXPECT_EQ(def->facialPick[0][i], i < 60 ? 10 : 11) << i;
        EXPECT_EQ(def->facialPick[1][i], 12) << i;
    }
}

TEST_F(ModelInfoTest, EmptyFacialGroupBuildsNoTable) {
    // A lone share of 40 is raised to 100 and fills the first table to its last entry, while the
    // second group, having no facials, keeps zeros.
    ASSERT_EQ(Parse("*표정모음 f.ase\n*웃는표정 0 1 반복 (40)\n"), 1);
    EXPECT_EQ(def->facialShares[10], 100);
    EXPECT_EQ(def->facialPick[0][99], 10);
    for (int i = 0; i < MODEL_PICK_SIZE; ++i)
        ASSERT_EQ(def->facialPick[1][i], 0);
}

TEST_F(ModelInfoTest, FailedFacialGroupStopsTheTables) {
    // Two shares of 100 are 100 too many and neither can give that up and stay above 0, so the
    // first group fails. The second group would have worked alone, but it is not reached and its
    // table stays zeroed.
    ASSERT_EQ(Parse("*표정모음 f.ase\n*웃는표정 0 1 반복 (100)\n*슬픈표정 2 3 반복 (100)\n"
                    "*표정모음 g.ase\n*화난표정 4 5 반복 (50)\n"),
              1);
    EXPECT_EQ(def->facialShares[10], 0);
    EXPECT_EQ(def->facialPick[1][0], 0);
}

// ---------------------------------------------------------------------------------------------
// Caches

TEST_F(ModelInfoTest, ToolCacheReadsBackEqual) {
    Write("char/m/a.inf", kBody);
    ASSERT_EQ(MakeModelInfoCache("char\\m\\a.inf", def.get()), 1);
    // Building a cache parses the text too, yet leaves no quit request and no developer flag
    // behind. That is why tests can build caches and still use QuitRequested to judge the load
    // that follows.
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_EQ(smConfig.developerFlag, 0);
    const std::string bytes = Cache("char/m/a.inx");
    ASSERT_EQ(bytes.size(), MODEL_CACHE_SIZE);
    EXPECT_FALSE(game.dir().exists("char/m/a.inx~"));

    // The record in memory is plain again; the file carries the stamp and scrambled frames.
    EXPECT_EQ(def->motions[11].startFrame, 10);
    EXPECT_EQ(def->motions[11].startKey, 0);
    const smMODELDEF* image = reinterpret_cast<const smMODELDEF*>(bytes.data());
    // Non-zero frames are stored scrambled together with a key, so the same field reads 10 in
    // memory and something else in the file.
    EXPECT_NE(image->motions[11].startFrame, 10);
    EXPECT_NE(image->motions[11].startKey, 0);
    EXPECT_EQ(image->motions[10].startFrame, 0); // a zero frame stays plain
    // The stamp key is the hash of the cache's own name, ending in .inx, not that of the text.
    EXPECT_TRUE(CheckModelCacheStamp(GetNameHash("char\\m\\a.inx"), image));

    ASSERT_EQ(LoadModelInfo("char\\m\\a.inf", other.get()), 1);
    EXPECT_EQ(QuitRequested, 0);
    // Compares the whole struct, stamp included, so the loaded record must match the built one in
    // every byte, with the frames plain again.
    EXPECT_EQ(std::memcmp(other.get(), def.get(), sizeof(smMODELDEF)), 0);
}

TEST_F(ModelInfoTest, CacheWithoutItsTextIsUsed) {
    Write("char/m/a.inf", kBody);
    ASSERT_EQ(MakeModelInfoCache("char\\m\\a.inf", def.get()), 1);
    fs::remove(game.dir().file("char/m/a.inf"));
    // The file was removed behind the Write helper's back, so the lookup cache has to be dropped
    // here or the text could still seem to exist.
    plat::ForgetPathCache();
    ASSERT_EQ(LoadModelInfo("char\\m\\a.inf", other.get()), 1);
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_EQ(std::memcmp(other.get(), def.get(), sizeof(smMODELDEF)), 0);
}

TEST_F(ModelInfoTest, CacheOlderThanItsTextIsNotUsed) {
    Write("char/m/a.inf", kBody);
    ASSERT_EQ(MakeModelInfoCache("char\\m\\a.inf", def.get()), 1);
    // The new text names a different model file, so the result itself shows which source was read,
    // besides the raised quit request.
    Write("char/m/a.inf", "*모양파일 newer.ase\n");
    Touch("char/m/a.inf");
    ASSERT_EQ(LoadModelInfo("char\\m\\a.inf", other.get()), 1);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_STREQ(other->modelFile, "char\\m\\newer.ase");
}

TEST_F(ModelInfoTest, CacheCopiedToAnotherModelFailsToLoad) {
    Write("char/m/a.inf", kBody);
    ASSERT_EQ(MakeModelInfoCache("char\\m\\a.inf", def.get()), 1);
    // The copied bytes are intact, but their stamp was made with the hash of a.inx and is checked
    // against that of b.inx. There is no b.inf, so the load ends with 0 and no text is parsed.
    Write("char/m/b.inx", Cache("char/m/a.inx"));
    EXPECT_EQ(LoadModelInfo("char\\m\\b.inf", other.get()), 0);
    EXPECT_EQ(QuitRequested, 0);
}

TEST_F(ModelInfoTest, CacheOfAnotherSizeIsIgnored) {
    Write("char/m/a.inf", kBody);
    ASSERT_EQ(MakeModelInfoCache("char\\m\\a.inf", def.get()), 1);
    // One extra byte makes the file size differ from MODEL_CACHE_SIZE. Such a file counts as no
    // cache at all, so the load goes on with the text and succeeds.
    Write("char/m/a.inx", Cache("char/m/a.inx") + "x");
    ASSERT_EQ(LoadModelInfo("char\\m\\a.inf", other.get()), 1);
    EXPECT_EQ(QuitRequested, 1);
    EXPECT_EQ(other->motionCount, 14);
}

TEST_F(ModelInfoTest, DamagedFramePairFailsTheLoad) {
    Write("char/m/a.inf", kBody);
    ASSERT_EQ(MakeModelInfoCache("char\\m\\a.inf", def.get()), 1);
    std::string bytes = Cache("char/m/a.inx");
    // Flips one bit of the key stored with the end frame of motion 12, so frame and key no longer
    // belong together. Unlike a wrong size, this fails the load outright although the text lies
    // beside the cache.
    reinterpret_cast<smMODELDEF*>(bytes.data())->motions[12].endKey ^= 0x0100;
    Write("char/m/a.inx", bytes);
    EXPECT_EQ(LoadModelInfo("char\\m\\a.inf", other.get()), 0);
}

// A cache whose stamp is right but whose counts or indexes lie outside their tables is refused,
// and the text is read instead (or, without the text, the load fails).
TEST_F(ModelInfoTest, BadCacheIsRefusedAndTheTextUsed) {
    struct Case {
        const char* what;
        void (*damage)(smMODELDEF&);
    };
    // Each entry pushes one field just past its range or well outside it: a fifth detail name, the
    // row after the last item, a skill list without its ending 0, a file name without a
    // terminator. These values would otherwise be used as loop limits or indexes.
    const Case cases[] = {
        {"motion count", [](smMODELDEF& d) { d.motionCount = 600; }},
        {"negative motion count", [](smMODELDEF& d) { d.motionCount = -1; }},
        {"facial count", [](smMODELDEF& d) { d.facialCount = 31; }},
        {"detail count", [](smMODELDEF& d) { d.coarseDetail.count = 5; }},
        {"weapon count", [](smMODELDEF& d) { d.motions[11].weaponCount = 53; }},
        {"weapon row", [](smMODELDEF& d) { d.motions[11].weapons[0] = ITEM_DEF_COUNT; }},
        {"skill row", [](smMODELDEF& d) { d.motions[13].skills[1] = 250; }},
        {"skill list end", [](smMODELDEF& d) { std::memset(d.motions[13].skills, 1, 8); }},
        {"collection", [](smMODELDEF& d) { d.motions[10].collection = -1; }},
        {"pick entry", [](smMODELDEF& d) { d.motionPick[99] = 512; }},
        {"facial pick entry", [](smMODELDEF& d) { d.facialPick[1][0] = 30; }},
        {"unended name", [](smMODELDEF& d) { std::memset(d.facialFile, 'a', sizeof(d.facialFile)); }},
    };
    Write("char/m/a.inf", kBody);
    ASSERT_EQ(MakeModelInfoCache("char\\m\\a.inf", def.get()), 1);
    const uint32_t key = GetNameHash("char\\m\\a.inx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smMODELDEF& bad = *other;
        // Starts again from the good record, so each round has exactly one bad field.
        std::memcpy(&bad, def.get(), sizeof(bad));
        c.damage(bad);
        EXPECT_EQ(IsModelCacheImageSound(&bad), 0);
        // The stamp is made after the damage, so it fits the bad image. Otherwise the stamp check
        // could turn the cache away and the range checks would go untested.
        StampModelCache(key, &bad);
        PutCache("char/m/a.inx", bad);
        // The previous round's parse left the flag at 1, and without this reset the check below
        // would pass even if the cache had been used.
        QuitRequested = 0;
        std::unique_ptr<smMODELDEF> loaded = std::make_unique<smMODELDEF>();
        ASSERT_EQ(LoadModelInfo("char\\m\\a.inf", loaded.get()), 1);
        EXPECT_EQ(QuitRequested, 1);
        // The comparison ends before the stamp, because def went through the cache builder and
        // carries one, while this record came from the text.
        EXPECT_EQ(std::memcmp(loaded.get(), def.get(), offsetof(smMODELDEF, stamp)), 0);
    }
    // The last bad cache is still in place. With the text gone there is nothing to fall back on,
    // so the load has to fail.
    fs::remove(game.dir().file("char/m/a.inf"));
    plat::ForgetPathCache();
    EXPECT_EQ(LoadModelInfo("char\\m\\a.inf", other.get()), 0);
}

TEST_F(ModelInfoTest, LinkedTextsMergeMotionsAndFacials) {
    Write("char/m/body.inf", "*모양파일 body.ase\n*동작파일 body_motion.ase\n*동작모음 b.ase\n"
                             "*서있기동작 5 40 반복\n*공격동작 50 90\n");
    Write("char/m/face.inf", "*표정파일 face_motion.ase\n*표정모음 f.ase\n*웃는표정 0 10 반복 (100)\n");
    Write("char/m/head.inf", "*모양파일 head.ase\n*파일연결 body.inf\n*표정파일연결 face.inf\n");
    // All three texts need a cache, since a linked text without one is parsed and raises the quit
    // request, which the check below expects to stay 0.
    for (const char* name : {"char\\m\\body.inf", "char\\m\\face.inf", "char\\m\\head.inf"})
        ASSERT_EQ(MakeModelInfoCache(name, def.get()), 1) << name;

    ASSERT_EQ(LoadModelInfo("char\\m\\head.inf", other.get()), 1);
    EXPECT_EQ(QuitRequested, 0);
    EXPECT_STREQ(other->modelFile, "char\\m\\head.ase");
    EXPECT_STREQ(other->motionFile, "char\\m\\body_motion.ase");
    ASSERT_EQ(other->motionCount, 12);
    // The head has no motions of its own, so those of the body start at slot 10. Their frames are
    // plain again and the key is 0, which shows that linked motions are restored too.
    EXPECT_EQ(other->motions[10].startFrame, 5);
    EXPECT_EQ(other->motions[11].endFrame, 90);
    EXPECT_EQ(other->motions[11].endKey, 0);
    EXPECT_STREQ(other->facialFile, "char\\m\\face_motion.ase");
    ASSERT_EQ(other->facialCount, 11);
    EXPECT_EQ(other->facials[10].stateCode, 1088);
    // The pick table comes along with the facials: one share of 100 makes every entry name slot
    // 10.
    EXPECT_EQ(other->facialPick[0][50], 10);

    // The head's stamp also names its linked text: a cache of a head linked elsewhere fails.
    std::string bytes = Cache("char/m/head.inx");
    // The new name is as long as the old one and the file size does not change, so what no longer
    // fits is the stamp. The load fails although head.inf is still there.
    std::strcpy(reinterpret_cast<smMODELDEF*>(bytes.data())->linkFile, "char\\m\\face.inf");
    Write("char/m/head.inx", bytes);
    EXPECT_EQ(LoadModelInfo("char\\m\\head.inf", other.get()), 0);
}

TEST_F(ModelInfoTest, LinkedTextWithoutCacheIsParsedIntoTheRecord) {
    Write("char/m/body.inf", "*동작파일 body_motion.ase\n*서있기동작 5 40 반복\n");
    Write("char/m/head.inf", "*모양파일 head.ase\n*파일연결 body.inf\n*서있기동작 1 2\n");
    ASSERT_EQ(MakeModelInfoCache("char\\m\\head.inf", def.get()), 1);
    // The head comes from its cache and the body from its text. The body's motion is added behind
    // the head's, in slot 11, and parsing the body is what raises the quit request.
    ASSERT_EQ(LoadModelInfo("char\\m\\head.inf", other.get()), 1);
    EXPECT_EQ(QuitRequested, 1);
    ASSERT_EQ(other->motionCount, 12);
    EXPECT_EQ(other->motions[10].endFrame, 2);
    EXPECT_EQ(other->motions[11].endFrame, 40);
}

TEST_F(ModelInfoTest, StampAndScrambleRoundTrip) {
    ASSERT_EQ(Parse(kBody), 1);
    std::memcpy(other.get(), def.get(), sizeof(smMODELDEF));
    const uint32_t key = GetNameHash("char\\m\\a.inx");
    StampModelCache(key, other.get());
    EXPECT_TRUE(CheckModelCacheStamp(key, other.get()));
    EXPECT_FALSE(CheckModelCacheStamp(key ^ 0x10000, other.get()));
    ScrambleMotionFrames(key, other.get());
    // A key that differs in one bit is noticed, because the restored frames do not agree with
    // their stored keys, and the call returns 0.
    EXPECT_EQ(RestoreMotionFrames(key ^ 0x1, other.get()), 0);
    // Takes plain frames again before the second round, so the result does not depend on what the
    // failed restore left behind.
    std::memcpy(other->motions, def->motions, sizeof(def->motions));
    ScrambleMotionFrames(key, other.get());
    EXPECT_EQ(RestoreMotionFrames(key, other.get()), 1);
    EXPECT_EQ(std::memcmp(other->motions, def->motions, sizeof(def->motions)), 0);
}

TEST_F(ModelInfoTest, SampleModelTextsParse) {
    struct Case {
        const char* file;
        int motions;
    };
    // The counts include the 10 reserved slots, so the hero text has 16 motions of its own and the
    // mirecrawler text 6.
    const Case cases[] = {
        {"char/sample/hero.inf", 26},
        {"char/monster/mirecrawler/mirecrawler.inf", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = CopySampleText(c.file);
        ASSERT_FALSE(name.empty());
        ASSERT_EQ(MakeModelInfoCache(name.c_str(), def.get()), 1);
        EXPECT_EQ(def->motionCount, c.motions);
        ASSERT_EQ(LoadModelInfo(name.c_str(), other.get()), 1);
        EXPECT_EQ(QuitRequested, 0);
        EXPECT_EQ(std::memcmp(other.get(), def.get(), sizeof(smMODELDEF)), 0);
    }
}

// A potion or scroll takes effect when the eat motion crosses its first event frame: a player
// model whose eat motion has none never uses the item, and the queued use then blocks every later
// one.
TEST_F(ModelInfoTest, SamplePlayerEatMotionsHaveTheirUseFrame) {
    const char* const files[] = {"char/sample/hero.inf",    "char/tmabcd/b001.ini",
                                 "char/tmabcd/f001.ini",    "char/tmabcd/ma001.ini",
                                 "char/tmabcd/tmh-b01.inf", "char/tmabcd/tmh-b03.inf"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string name = CopySampleText(file);
        ASSERT_FALSE(name.empty());
        ASSERT_EQ(MakeModelInfoCache(name.c_str(), def.get()), 1);
        int eatMotions = 0;
        for (int i = 0; i < def->motionCount; ++i) {
            const smMOTIONDEF& m = def->motions[i];
            if (m.stateCode != MOTION_STATE_EAT) continue;
            ++eatMotions;
            EXPECT_GT(m.eventFrame[0], 0) << "motion " << i;
            // Event frames are relative to the start and in 160ths of a frame, so the motion's
            // length times 160 is the bound. A motion from 10 to 40 would allow values below 4800;
            // an event at or past the end would not be crossed while the motion plays.
            EXPECT_LT(m.eventFrame[0], (m.endFrame - m.startFrame) * 160) << "motion " << i;
        }
        // Without this check a model with no eat motion would pass, as the loop would have nothing
        // to test.
        EXPECT_GT(eatMotions, 0);
    }
}

// A player body without a dying motion cannot lie dead: the own character stood up at once where
// he fell, at half his life, and no restart menu ever came. Every sample body falls, and has the
// motion that gets it up again on a revive.
TEST_F(ModelInfoTest, SamplePlayerBodiesFallDeadAndGetUp) {
    const char* const files[] = {"char/sample/hero.inf",  "char/tmabcd/a001.ini",  "char/tmabcd/b001.ini",
                                 "char/tmabcd/b002.ini",  "char/tmabcd/c001.ini",  "char/tmabcd/d001.ini",
                                 "char/tmabcd/e001.ini",  "char/tmabcd/f001.ini",  "char/tmabcd/ma001.ini",
                                 "char/tmabcd/mb001.ini", "char/tmabcd/mc001.ini", "char/tmabcd/md001.ini",
                                 "char/tmabcd/me001.ini"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const std::string name = CopySampleText(file);
        ASSERT_FALSE(name.empty());
        ASSERT_EQ(MakeModelInfoCache(name.c_str(), def.get()), 1);
        const smMOTIONDEF* die = nullptr;
        const smMOTIONDEF* getUp = nullptr;
        for (int i = 0; i < def->motionCount; ++i) {
            const smMOTIONDEF& m = def->motions[i];
            if (m.stateCode == MOTION_STATE_DIE) die = &m;
            if (m.stateCode == MOTION_STATE_RESTART) getUp = &m;
        }
        ASSERT_NE(die, nullptr);
        ASSERT_NE(getUp, nullptr);
        // A repeating fall would start over instead of leaving the body on the ground.
        EXPECT_FALSE(die->repeat);
        EXPECT_LT(die->startFrame, die->endFrame);
        EXPECT_LT(getUp->startFrame, getUp->endFrame);
        // The end frame was already shortened by 8 during parsing, so this compares the range that
        // is really played with the start of the next motion.
        EXPECT_LE(die->endFrame, getUp->startFrame) << "lying dead never shows the getting up";
    }
}

} // namespace

// Every row of the skill table as the game's names and event codes give it (hexadecimal codes, 0
// for passive skills), in row order from row 1; row 0 is the placeholder and row 228 the end.
TEST_F(ModelInfoTest, SkillMotionTableHoldsEveryRowInOrder) {
    const std::string rows =
        "ExtremeShield:1a MechanicBomb:1b PhysicalAbsorption:1c PoisonAttribute:0 roundimpact:2a "
        "Maximize:2b Automation:2c Spark:2d MetalArmor:3a GrandSmash:3b MechanicMastery:0 "
        "SparkShield:3d IMPULSION:4a COMPULSION:4b MAGNETICSPHERE:4c METALGOLEM:4d LandMining:5a "
        "HyperSonic:5b RollingSmash:5c PowerEnhance:5d MeleeMastery:0 FireAttribute:0 Raving:1a "
        "Impact:1b TripleImpact:2a BrutalSwing:2b Roar:2c RageofZecram:2d Concentration:3a "
        "AvangingCrash:3b SwiftAxe:3c BoneSmash:3d DESTROYER:4a DESTROYER:4b CYCLONESTRIKE:4c "
        "BoostHealth:0 DOWNHIT:5a POWERDASH:5b MOTALBLOW:5c BLOODYBERSERKER:5d PikeWind:1a "
        "IceAttribute:0 CriticalHit:1b JumpingCrash:1c GroundPike:2a Tornado:2b "
        "WeaponDefenceMastery:0 Expansion:2c VenomSpear:3a Vanish:3b BladeOfBlaze:0 "
        "ChainLance:3c ASSASSINEYE:4a CHARGINGSTRIKE:4b VAGUE:4c SHADOWMASTER:4d "
        "DANCINGREAPER:5a FINALSPEAR:5b AMPLIFIED:5c SIDESPINATTACK:5d ScoutHawk:1a "
        "ShootingMastery:0 WindArrow:1b PerfectAim:1c DionsEye:0 Falcon:2a ArrowofRage:2b "
        "Avalanche:2c ElementalShot:3a GoldenFalcon:3b BombShot:3c Perforation:3d "
        "RECALLWOLVERIN:4a EvasionMastery:0 PHOENIXSHOT:4b FORCEOFNATURE:4c EVADESHOT:5a "
        "THUNDERROOP:5b NATURESPLASH:5c CIRCLETRAP:5d SwordBlast:1a HolyBody:1b "
        "PhysicalTraning:0 DoubleCrash:1c holyteam:2a Brandish:2b Piercing:2c DrasticSpirit:2d "
        "Swordmastery:0 Divineinhalation:3a HolyIncantation:3b GrandCross:3c DIVINEPIERCING:4d "
        "DIVINEPIERCING2:90 DIVINEPIERCING3:91 GODLYSHIELD:4b GODSBLESS:4c SWORDOFJUSTICE:4a "
        "SOULBREAKER:5a CRESCENTMOON:5b SAINTBLADE:5c HOLYBENEDIC:5d ShieldStrike:1a Farina:1b "
        "ThrowingMastery:0 VigorSpear:1c Windy:2a TwistJavelin:2b SoulSucker:2c FireJavelin:2d "
        "SplitJavelin:3a TriumphOfValhalla:3b LightningJavelin:3c StormJavelin:3d "
        "HALLOFVALHALLA:4a XRAGE:4b FROSTJAVELIN:4c VENGEANCE:4d TALARIA:5a GALAXYCOUP:5b "
        "SUMMONARCUDA:5c SNIPPYFEAR:5d Healing:1a HolyBolt:1b MultiSpark:1c HolyMind:1d "
        "Meditation:0 DivineLightning:2a HolyReflection:2b GrandHealing:2c VigorBall:3a "
        "Resurrection:3b Extinction:3c VirtualLife:3d GLACIALSPIKE:4a REGENERATIONFIELD:4b "
        "CHAINLIGHTNING:4c SUMMONMUSPELL:4d SpiritImpact:5a PiercingIce:5b SummonRamiel:5c "
        "BlessingKrishna:5d Agony:1a FireBolt:1b Zenith:1c FireBall:1d MentalMastery:0 "
        "ColumnOfWater:2a EnchantWeapon:2b DeadRay:2c EnergyShield:3a Diastrophism:3b "
        "SpiritElemental:3c DancingSword:3d FIREELEMENTAL:4a FLAMEWAVE:4b DISTORTION:4c METEO:4d "
        "Silraphim:5a Vistenus:5b Primaignis:5c Thirdanima:5d Stingger:1a RunningHit:1b "
        "DualSwordMastery:0 Wisp:1d VenomThrone:2a Alas:2b SoulShock:2c AttackMastery:0 "
        "SoreSword:3a BeatUp:3b Inpes:3c Blind:3d FrostWind:4a CriticalMastery:0 Polluted:4c "
        "PastingShadow:4d ShadowBomb:5a RisingSlash:5b ViolenceStab:5c Storm:5d DarkBolt:1a "
        "DarkWave:1b CurseLazy:1c InnerPeace:0 SpiritualFlare:2a SoulManacle:2b ChasingHunt:2c "
        "AdventMigal:2d RainMaker:3a LandOfGhost:3b Haunt:3c Scratch:3d RecallBloodyKnight:4a "
        "Judgement:4b AdventMidranda:4c MourningOfPray:4d Creed:5a PressOfDeity:5b GhostyNail:5c "
        "HighRegeneration:0 Lowkick:1a StrengthMastery:0 DoubleBackspinBlow:1c HyperStraight:1d "
        "RageUp:2a Patriot:2b RushElbow:2c StaminaMastery:0 InstantBulkUp:3a TigerCannon:3b "
        "WarCry:3c JumpingHeelKick:3d Combination:4a Steelers:4b BodyCheck:4c Typhoon:4d "
        "DefenceMastery:0 HuntingHawk:5b LineBreaking:5c HardTraining:5d JUMPATTACK:98 "
        "CONTATTACK1:99 CONTATTACK2:9a CONTATTACK3:9b CONTATTACK4:9d ";
    // The placeholder goes in first, so the first word of the list lands at index 1 and vector
    // indexes equal table rows.
    std::vector<std::pair<std::string, int>> expected{{"xxxxxxxxxxxxx", 0}};
    std::istringstream words(rows);
    for (std::string word; words >> word;) {
        // Each word is a name, a colon and a code in base 16, so 1a becomes 26 and 90 becomes 144.
        const size_t colon = word.find(':');
        expected.emplace_back(word.substr(0, colon), std::stoi(word.substr(colon + 1), nullptr, 16));
    }
    // Has to hold before the loop, which indexes the expected rows by table row.
    ASSERT_EQ(expected.size(), static_cast<size_t>(SKILL_MOTION_ROWS));
    for (int row = 0; row < SKILL_MOTION_ROWS; ++row) {
        EXPECT_EQ(SkillMotionTable[row].name, expected[row].first) << "row " << row;
        EXPECT_EQ(SkillMotionTable[row].code, expected[row].second) << "row " << row;
    }
    EXPECT_EQ(SkillMotionTable[SKILL_MOTION_ROWS].name[0], 0);
}

// The class names with their bits, the end row, and the two rows behind it.
TEST_F(ModelInfoTest, ClassNameTableHoldsEveryRowInOrder) {
    // The eleven class names use one bit each, from 0x1 to 0x400. The empty name in row 11 ends
    // the name search, so the rows behind it keep their bits but cannot be reached from a class
    // line in a text.
    const std::pair<const char*, int> expected[CLASS_NAME_ROWS] = {
        {"Fighter", 0x1},    {"Mechanician", 0x2}, {"Archer", 0x4},          {"Pikeman", 0x8},
        {"Atalanta", 0x10},  {"Knight", 0x20},     {"Magician", 0x40},       {"Priest", 0x80},
        {"Assassin", 0x100}, {"Shaman", 0x200},    {"MartialArtist", 0x400}, {"", 0},
        {"PureBody", 0x800}, {"", 0x1000},
    };
    for (int row = 0; row < CLASS_NAME_ROWS; ++row) {
        EXPECT_STREQ(ClassNameTable[row].name, expected[row].first) << "row " << row;
        EXPECT_EQ(ClassNameTable[row].bit, expected[row].second) << "row " << row;
    }
}
