// The particle-script grammar: what a well-formed script gives its emitter and sequences, and
// for each malformed construct the logged message and whether the script still parses.
#include "particle_fixture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace particle_test {
namespace {

// Feeds script text through the tokenizer and into an emitter, then checks what the emitter holds:
// its sequences, their properties, their time-sorted events and their particle pools. Parse is the
// path the tests share, apart from the last one, which keeps its token lists to use them again.
// Parser messages are checked through the fixture's debug log; reading it also removes it, so each
// check sees just the lines written since the previous read. Well-formed input is covered by plain
// tests and loops over small tables, malformed input by a parameterised test with one row per
// mistake.
class ParticleScriptParseTest : public ParticleFixture {
  protected:
    // Parses a script text into e; true when the whole script parsed.
    bool Parse(HoNewParticleEmitter& e, const std::string& text) {
        // The compiled script is a local and is gone when Parse returns, so whatever a test reads
        // from the emitter afterwards has to belong to the emitter. The name "t" belongs to the
        // compiled script alone; the system name is read from the text.
        CompiledParticleScript script{"t", TokenizeParticleScript(text.c_str())};
        return e.ParseScript(script);
    }
};

TEST_F(ParticleScriptParseTest, AWellFormedScriptSetsEveryProperty) {
    HoNewParticleEmitter e;
    // A raw string keeps the backslash in the texture path as written, and the line starting with
    // slashes is part of the script, so it also tests that the tokenizer skips comments. Ranges
    // with equal ends, such as Random(3, 3), make a drawn value predictable: the position's z must
    // come out as exactly 3.
    const char* text = R"(
        // comments anywhere
        ParticleSystem "full" 7
        {
            Position = XYZ(1, 2, Random(3, 3))
            EventSequence "a"
            {
                Texture = "folder\x.bmp"
                SourceBlendMode = BLEND_SHADOW
                DestBlendMode = BLEND_ALPHA
                ParticleType = TYPE_THREE
                LiFeTiMe = Random(1, 2)
                EmitRate = 35
                NumParticles = Random(10, 20.7)
                Loops = 2.9
                Delay = Random(0.5, 1)
                SpawnDir = XYZ(1, 1, 1)
                Gravity = XYZ(0, -9.5, 0)
                EmitRadius = XYZ(Random(-1, 1), 0, 0)
                Initial Size = 1
                Fade So Final Size = 4
                At Random(0.5, 0.5) PartAngleY = 90
                Initial Velocity = InLength(3, 0, 0))
                Initial XSize = 2
            }
            EventSequence "b" { }
        })";
    ASSERT_TRUE(Parse(e, text));
    EXPECT_EQ(e.statusText, "Script Starting");
    EXPECT_EQ(e.systemName, "full");
    EXPECT_EQ(e.position, (ParticleVec3{1, 2, 3}));
    ASSERT_EQ(e.sequences.size(), 2u);

    const HoNewParticleEventSequence& a = *e.sequences[0];
    EXPECT_EQ(a.name, "a");
    // The texture is kept without its folder and in capitals: folder\x.bmp becomes X.BMP.
    EXPECT_EQ(a.textureName, "X.BMP");
    // The 3 comes from BLEND_SHADOW in SourceBlendMode. The DestBlendMode line after it names
    // BLEND_ALPHA, which is 1 as a source mode, and is read without changing the result.
    EXPECT_EQ(a.blendType, 3);
    EXPECT_EQ(a.particleType, PARTICLE_TYPE_THREE);
    EXPECT_EQ(a.lifetime.min, 1.0f);
    EXPECT_EQ(a.lifetime.max, 2.0f);
    EXPECT_EQ(a.emitRate.max, 35.0f);
    // Counts take the upper end of their range and drop the fraction: Random(10, 20.7) gives 20,
    // and Loops = 2.9 below gives 2. Delay likewise takes its upper end, 1 from Random(0.5, 1),
    // while lifetime and emit radius keep both ends.
    EXPECT_EQ(a.particleCapacity, 20);
    EXPECT_EQ(a.loops, 2);
    EXPECT_EQ(a.delay, 1.0f);
    EXPECT_EQ(a.spawnDirection.max[2], 1.0f);
    EXPECT_EQ(a.gravity.min[1], -9.5f);
    EXPECT_EQ(a.emitRadius.min[0], -1.0f);
    EXPECT_EQ(a.emitRadius.max[0], 1.0f);
    ASSERT_NE(a.pool, nullptr);
    EXPECT_EQ(a.pool->capacity, 20);
    EXPECT_EQ(a.texture, -1) << "no image materials in this test";

    // Sorted by their drawn times; events of equal time keep the file's order.
    ASSERT_EQ(a.events.size(), 5u);
    // The file order is size 1, fading size 4, angle, velocity, XSize. The three Initial events
    // have time 0 and keep that order among themselves, the angle follows at 0.5, and the fading
    // size goes last because Final took the lifetime's upper end, 2.
    const int32_t kinds[5] = {PEV_SIZE, PEV_VELOCITY, PEV_SIZE, PEV_PART_ANGLE_Y, PEV_SIZE};
    const float times[5] = {0, 0, 0, 0.5f, 2.0f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a.events[i]->kind, kinds[i]) << i;
        EXPECT_EQ(a.events[i]->time, times[i]) << i;
    }
    // A fade is linked from the earlier event of its kind: the first size event points at the last
    // one. events[2] is a size event too, but was not written with Fade So, so the link passes
    // over it. With no later fade to go to, the last event's link is null.
    EXPECT_EQ(a.events[0]->nextFade, a.events[4].get());
    EXPECT_EQ(a.events[4]->nextFade, nullptr);
    EXPECT_EQ(static_cast<HoParticleRangeEvent&>(*a.events[2]).value.max, 2.0f) << "XSIZE reads as SIZE";
    // Angles are written in degrees and stored in units of 4096 to a full turn, so 90 becomes 90 *
    // 4096 / 360 = 1024.
    EXPECT_NEAR(static_cast<HoParticleRangeEvent&>(*a.events[3]).value.max, 1024.0f, 0.01f);
    // The script closes this InLength with one parenthesis too many. The spare one is accepted,
    // and the vector and its mode are still read.
    const auto& velocity = static_cast<HoNewParticleEvent_Velocity&>(*a.events[1]);
    EXPECT_EQ(velocity.mode, HoNewParticleEvent_Velocity::INWARD);
    EXPECT_EQ(velocity.value.max[0], 3.0f);

    // An empty block is a valid sequence, so these values are the defaults. Loops of -1 is the
    // value the sample-script tests require of effects that keep emitting, and blend type 4 is
    // what BLEND_LAMP gives.
    const HoNewParticleEventSequence& b = *e.sequences[1];
    EXPECT_EQ(b.lifetime.max, 0.0f);
    EXPECT_EQ(b.emitRate.max, 0.0f);
    EXPECT_EQ(b.loops, -1);
    EXPECT_EQ(b.particleCapacity, 100);
    EXPECT_EQ(b.blendType, 4);
    EXPECT_EQ(b.particleType, PARTICLE_TYPE_ONE);
    EXPECT_EQ(b.texture, -1);
    EXPECT_TRUE(TakeLog().empty());
}

// The word before the parenthesis chooses the velocity's mode, and a doubled closing parenthesis
// changes neither mode nor value. InLength appears here with a single one; its doubled form is in
// the test above. Each x is compared with the upper end of its range, so Random(1, 8) is expected
// as 8.
TEST_F(ParticleScriptParseTest, VelocityFormsAndAngleUnits) {
    const struct {
        const char* event;
        int32_t mode;
        float x;
    } cases[] = {
        {"Initial Velocity = XYZ(5, 0, 0)", HoNewParticleEvent_Velocity::PLAIN, 5},
        {"Initial Velocity = XYZ(4, 0, 0))", HoNewParticleEvent_Velocity::PLAIN, 4},
        {"Initial Velocity = OutLength(6, 0, 0)", HoNewParticleEvent_Velocity::OUTWARD, 6},
        {"Initial Velocity = OutLength(7, 0, 0))", HoNewParticleEvent_Velocity::OUTWARD, 7},
        {"Initial Velocity = InLength(Random(1, 8), 0, 0)", HoNewParticleEvent_Velocity::INWARD, 8},
    };
    for (const auto& c : cases) {
        HoNewParticleEmitter e;
        ASSERT_TRUE(Parse(e, OneSequence(c.event))) << c.event;
        const auto& v = static_cast<HoNewParticleEvent_Velocity&>(*e.sequences[0]->events[0]);
        EXPECT_EQ(v.mode, c.mode) << c.event;
        EXPECT_EQ(v.value.max[0], c.x) << c.event;
    }
    HoNewParticleEmitter e;
    // Both events are Initial and so share time 0, which keeps them in written order at indices 0
    // and 1. The conversion keeps the sign and does not wrap: -45 degrees becomes -512, and 360
    // becomes 4096, not 0.
    ASSERT_TRUE(Parse(e, OneSequence("Initial LocalAngle = XYZ(90, 180, -45)\nInitial PartAngleZ = 360")));
    const auto& local = static_cast<HoParticleVectorEvent&>(*e.sequences[0]->events[0]);
    EXPECT_NEAR(local.value.min[0], 1024.0f, 0.01f);
    EXPECT_NEAR(local.value.min[1], 2048.0f, 0.01f);
    EXPECT_NEAR(local.value.min[2], -512.0f, 0.01f);
    EXPECT_NEAR(static_cast<HoParticleRangeEvent&>(*e.sequences[0]->events[1]).value.min, 4096.0f, 0.01f);
}

TEST_F(ParticleScriptParseTest, BlendAndTypeWordsGiveTheirValues) {
    // Each row sets one property and also states the default of the other: a blend row expects
    // TYPE_ONE, a type row expects blend 4. Words match in either case, as blend_color and
    // Type_Two show. In the row with two blend lines the source mode's 1 stands; BLEND_INVSHADOW
    // as destination does not turn it into 6.
    const struct {
        const char* property;
        int32_t blend;
        int32_t type;
    } cases[] = {
        {"SourceBlendMode = BLEND_ALPHA", 1, PARTICLE_TYPE_ONE},
        {"SourceBlendMode = blend_color", 2, PARTICLE_TYPE_ONE},
        {"SourceBlendMode = BLEND_SHADOW", 3, PARTICLE_TYPE_ONE},
        {"SourceBlendMode = BLEND_LAMP", 4, PARTICLE_TYPE_ONE},
        {"SourceBlendMode = BLEND_ADDCOLOR", 5, PARTICLE_TYPE_ONE},
        {"SourceBlendMode = BLEND_INVSHADOW", 6, PARTICLE_TYPE_ONE},
        {"SourceBlendMode = BLEND_ALPHA\nDestBlendMode = BLEND_INVSHADOW", 1, PARTICLE_TYPE_ONE},
        {"ParticleType = TYPE_ONE", 4, 0},
        {"ParticleType = Type_Two", 4, 1},
        {"ParticleType = TYPE_THREE", 4, 2},
        {"ParticleType = TYPE_FOUR", 4, 3},
    };
    for (const auto& c : cases) {
        HoNewParticleEmitter e;
        ASSERT_TRUE(Parse(e, OneSequence(c.property))) << c.property;
        ASSERT_EQ(e.sequences.size(), 1u) << c.property;
        EXPECT_EQ(e.sequences[0]->blendType, c.blend) << c.property;
        EXPECT_EQ(e.sequences[0]->particleType, c.type) << c.property;
    }
    // Nothing reads the log inside the loop, so this one check covers every row.
    EXPECT_TRUE(TakeLog().empty());
}

// Every event word: the class the word gives (searched in the classes' order, so a word holding
// two names takes the earlier), the value form it reads, and the message of its own word check.
TEST_F(ParticleScriptParseTest, EachEventWordMakesItsClassAndChecksItsWord) {
    // Several words contain a shorter one, as SizeExt contains Size and RedColor contains Color.
    // The kind column requires the longer word to reach its own class, so a change to the search
    // order that lets the shorter name win shows up here. The message column is used for the
    // refused form of the word.
    const struct {
        const char* word;
        const char* value;
        int32_t kind;
        const char* message;
    } cases[] = {
        {"Size", "2", PEV_SIZE, "Expecting size!"},
        {"SizeExt", "2", PEV_SIZE_EXT, "Expecting sizeext!"},
        {"EventTimer", "Random(1, 2)", PEV_EVENT_TIMER, "Expecting EventTimer!"},
        {"Color", "RGBA(1, 2, 3, 4)", PEV_COLOR, "Expecting Color!"},
        {"RedColor", "2", PEV_RED_COLOR, "Expecting RedColor!"},
        {"GreenColor", "2", PEV_GREEN_COLOR, "Expecting GreenColor!"},
        {"BlueColor", "2", PEV_BLUE_COLOR, "Expecting BlueColor!"},
        {"Alpha", "2", PEV_ALPHA, "Expecting Alpha!"},
        {"Velocity", "XYZ(1, 2, 3)", PEV_VELOCITY, "Expecting Velocity!"},
        {"VelocityX", "2", PEV_VELOCITY_X, "Expecting VelocityX!"},
        {"VelocityY", "2", PEV_VELOCITY_Y, "Expecting VelocityY!"},
        {"VelocityZ", "2", PEV_VELOCITY_Z, "Expecting VelocityZ!"},
        {"PartAngle", "XYZ(1, 2, 3)", PEV_PART_ANGLE, "Expecting PartAngle!"},
        {"PartAngleX", "2", PEV_PART_ANGLE_X, "Expecting PartAngleX!"},
        {"PartAngleY", "2", PEV_PART_ANGLE_Y, "Expecting PartAngleY!"},
        {"PartAngleZ", "2", PEV_PART_ANGLE_Z, "Expecting PartAngleZ!"},
        {"LocalAngle", "XYZ(1, 2, 3)", PEV_LOCAL_ANGLE, "Expecting LocalAngle!"},
        {"LocalAngleX", "2", PEV_LOCAL_ANGLE_X, "Expecting LocalAngleX!"},
        {"LocalAngleY", "2", PEV_LOCAL_ANGLE_Y, "Expecting LocalAngleY!"},
        {"LocalAngleZ", "2", PEV_LOCAL_ANGLE_Z, "Expecting LocalAngleZ!"},
    };
    for (const auto& c : cases) {
        const std::string word = c.word;
        HoNewParticleEmitter e;
        ASSERT_TRUE(Parse(e, OneSequence("At 1 " + word + " = " + c.value))) << word;
        ASSERT_EQ(e.sequences[0]->events.size(), 1u) << word;
        EXPECT_EQ(e.sequences[0]->events[0]->kind, c.kind) << word;
        // Besides proving that the accepted word logs nothing, this read empties the log, so that
        // log[0] further down is the first line of the refused parse.
        EXPECT_TRUE(TakeLog().empty()) << word;

        // A word that sorts before the class's name is refused by the class, and the sequence
        // fails at that word.
        std::string upper = "A" + word;
        // The parser reports words in capitals, so the expected text is raised too: ASize is
        // looked for as ASIZE. The cast is needed because toupper is undefined for negative char
        // values.
        for (char& ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        HoNewParticleEmitter refused;
        // With an A in front, the word still contains the class's name and so finds the class, but
        // sorts before that name: ASIZE comes before SIZE and is refused. XSIZE, which sorts after
        // SIZE, is accepted in the first test.
        EXPECT_FALSE(Parse(refused, OneSequence("At 1 A" + word + " = " + c.value))) << word;
        const std::vector<std::string> log = TakeLog();
        // Two lines are needed before indexing, and their order matters: the class complains about
        // its word first, then the sequence block about the same word, which it cannot place
        // either.
        ASSERT_GE(log.size(), 2u) << word;
        EXPECT_EQ(log[0], c.message) << word;
        EXPECT_EQ(log[1], "Unexpected \"" + upper + "\" in Sequence Block!") << word;
        EXPECT_TRUE(refused.sequences.empty()) << word;
    }
}

// Final is turned into a number when its event is read, using the upper end of the lifetime known
// at that point: Random(1, 3) gives 3, with or without Fade So. Without a lifetime the time is 0.
// A Lifetime line after an event is an error, so a script has to put it before any Final event.
TEST_F(ParticleScriptParseTest, FinalMeansTheLifetimeReadSoFar) {
    HoNewParticleEmitter e;
    ASSERT_TRUE(Parse(e, OneSequence("Lifetime = Random(1, 3)\nFinal Size = 1\nFade So Final Alpha = 0")));
    EXPECT_EQ(e.sequences[0]->events[0]->time, 3.0f);
    EXPECT_EQ(e.sequences[0]->events[1]->time, 3.0f);
    HoNewParticleEmitter early;
    ASSERT_TRUE(Parse(early, OneSequence("Final Size = 1")));
    EXPECT_EQ(early.sequences[0]->events[0]->time, 0.0f);
}

TEST_F(ParticleScriptParseTest, PoolsAreKeptToTheirLimit) {
    HoNewParticleEmitter e;
    // 1e12 does not fit an int. It is held at 2147483647, the number the message shows, and then
    // cut to the pool limit of 10000.
    ASSERT_TRUE(Parse(e, OneSequence("NumParticles = 1e12")));
    EXPECT_EQ(e.sequences[0]->particleCapacity, PARTICLE_POOL_MAX);
    EXPECT_TRUE(Logged("NUMPARTICLES 2147483647 is more than a pool holds; 10000 are kept"));
    HoNewParticleEmitter negative;
    ASSERT_TRUE(Parse(negative, OneSequence("NumParticles = -5")));
    // A negative count gives a pool with no room instead of an error or a missing pool.
    EXPECT_EQ(negative.sequences[0]->pool->capacity, 0);

    // The pools of one script share a limit: the sequences past it get what is left.
    HoNewParticleEmitter many;
    // The first two sequences take 8000 and 9000, 17000 together. The third asks for 7000 and gets
    // 3000, which brings the total to 20000, so the fourth gets 0 of its 5. It still owns a pool,
    // as the loop below reads the capacity through it.
    std::string text = "ParticleSystem \"many\" 1 {\n";
    for (const char* n : {"8000", "9000", "7000", "5"})
        text += std::string(" EventSequence \"s") + n + "\" { NumParticles = " + n + " }\n";
    ASSERT_TRUE(Parse(many, text + "}"));
    const int capacities[4] = {8000, 9000, 3000, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(many.sequences[size_t(i)]->pool->capacity, capacities[i]) << i;
    EXPECT_TRUE(Logged("Particle system \"many\": sequence \"s7000\" keeps 3000 of its 7000 particles"));
}

struct MalformedCase {
    // Also becomes the test's name, with everything but letters and digits turned into
    // underscores. GoogleTest rejects duplicate names, so two rows must still differ after that
    // change.
    const char* what;
    std::string text;
    const char* message; // a line the parse logs ("" for none)
    bool parses;
    size_t sequences; // kept by the emitter
};

// Puts text directly in the system block, where OneSequence would place it one level deeper. The
// level decides the outcome: Position is a property here but an unexpected word inside a sequence.
std::string System(const std::string& block) {
    return "ParticleSystem \"x\" 1\n{\n" + block + "\n}\n";
}

class MalformedScriptTest : public ParticleScriptParseTest,
                            public ::testing::WithParamInterface<MalformedCase> {};

// The log is read once into a local because reading removes it. A message need only be among the
// lines, so one script can have two rows, each checking a different line, as the two for Gravity =
// (1, 2, 3) do. An empty message is stricter: the parse must log nothing at all.
TEST_P(MalformedScriptTest, LogsItsMessageAndGivesItsResult) {
    const MalformedCase& c = GetParam();
    HoNewParticleEmitter e;
    EXPECT_EQ(Parse(e, c.text), c.parses) << c.what;
    const std::vector<std::string> log = TakeLog();
    if (c.message[0]) {
        EXPECT_NE(std::find(log.begin(), log.end(), c.message), log.end()) << c.what << ": " << c.message;
    } else {
        EXPECT_TRUE(log.empty()) << c.what << ": " << (log.empty() ? "" : log[0]);
    }
    EXPECT_EQ(e.sequences.size(), c.sequences) << c.what;
    // Pools are made only once the whole script has parsed. This matters for rows that fail with a
    // sequence already kept, such as a good block "a" followed by a bad block "b": "a" stays in
    // the emitter but has no pool.
    if (!c.parses) {
        for (const auto& s : e.sequences)
            EXPECT_EQ(s->pool, nullptr) << c.what << ": a failed script creates no pools";
    }
}

// A logged message does not imply a failed parse; the last two columns record how far the parser
// recovers. An unclosed vector or colour is reported and its sequence kept. Gravity after an event
// is reported and the script still parses, while Lifetime in the same place fails it. A sequence
// counts once its closing brace is read, so text ending inside the block keeps 0 and text ending
// just after it keeps 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedScriptTest,
    ::testing::Values(
        // The header fails silently.
        MalformedCase{"empty", "", "", false, 0}, MalformedCase{"one token", "ParticleSystem", "", false, 0},
        MalformedCase{"unnamed system", "ParticleSystem x 1 { }", "", false, 0},
        MalformedCase{"no number", "ParticleSystem \"x\" y { }", "", false, 0},
        MalformedCase{"no brace", "ParticleSystem \"x\" 1 EventSequence", "", false, 0},
        // The system block.
        MalformedCase{"property in the system", System("Lifetime = 2"),
                      "Unexpected \"LIFETIME\" in Particle System Block!", false, 0},
        MalformedCase{"position without =", System("Position XYZ(1, 2, 3)"), "Expected equals sign!", false,
                      0},
        MalformedCase{"position after a sequence", System("EventSequence \"a\" { }\nPosition = XYZ(0, 0, 0)"),
                      "Cannot specify any particle system properties after specifying sequences.", false, 1},
        MalformedCase{"unnamed sequence", System("EventSequence { }"), "Must name particle sequence block!",
                      false, 0},
        MalformedCase{"sequence without brace", System("EventSequence \"a\" Lifetime = 1 }"),
                      "Expected opening brace for particel sequence block!", false, 0},
        MalformedCase{"end inside a sequence", "ParticleSystem \"x\" 1 { EventSequence \"a\" { Lifetime = 1",
                      "Unexpected end-of-file.", false, 0},
        MalformedCase{"end inside the system", "ParticleSystem \"x\" 1 { EventSequence \"a\" { }",
                      "Unexpected end-of-file.", false, 1},
        MalformedCase{"a second sequence fails",
                      System("EventSequence \"a\" { }\nEventSequence \"b\" { Bogus }"),
                      "Unexpected \"BOGUS\" in Sequence Block!", false, 1},
        // Properties.
        // The failed sequence stops at its own close brace, which then closes the system block.
        MalformedCase{"property without blanks", OneSequence("LIFETIME=2"), "Expected equals sign!", true, 0},
        MalformedCase{"property after events", OneSequence("Initial Size = 1\nLifetime = 2"),
                      "Cannot specify any sequence properties after specifying events.", false, 0},
        MalformedCase{"vector property after events",
                      OneSequence("Initial Size = 1\nGravity = XYZ(0, -1, 0)"),
                      "Cannot specify any sequence properties after specifying events.", true, 1},
        MalformedCase{"texture without =", OneSequence("Texture \"a.bmp\""), "Expected equals sign!", false,
                      0},
        MalformedCase{"texture not a string", OneSequence("Texture = a.bmp"),
                      "Expected filename after texture sequence property.", false, 0},
        MalformedCase{"blend not a word", OneSequence("SourceBlendMode = 5"),
                      "Expecting alpha blend mode (D3DBLEND_ZERO, D3DBLEND_ONE, etc.).", false, 0},
        MalformedCase{"unknown blend", OneSequence("SourceBlendMode = BLEND_NONE"),
                      "Invalid alpha blending mode!", false, 0},
        MalformedCase{"unknown type", OneSequence("ParticleType = TYPE_FIVE"), "Expecting Particle Type Mode",
                      false, 0},
        MalformedCase{"range not a number", OneSequence("Lifetime = x"),
                      "Expecting either Random(...) or a number value.", false, 0},
        MalformedCase{"random without paren", OneSequence("Lifetime = Random 1, 2)"),
                      "Expecting opening paren after Random keyword.", false, 0},
        MalformedCase{"random without first", OneSequence("Lifetime = Random(, 2)"),
                      "Expecting first number within Random(...).", false, 0},
        MalformedCase{"random without comma", OneSequence("Lifetime = Random(1 2)"),
                      "Expecting comma within Random(...).", false, 0},
        MalformedCase{"random without second", OneSequence("Lifetime = Random(1, )"),
                      "Expecting second number within Random(...).", false, 0},
        // The walk goes on where the value stopped: here at a well-formed event.
        MalformedCase{"random without close", OneSequence("Lifetime = Random(1, 2\nInitial Size = 1"),
                      "Missing close paren on Random(...).", true, 1},
        MalformedCase{"vector not XYZ", OneSequence("Gravity = (1, 2, 3)"), "Expecting XYZ(...)!", false, 0},
        MalformedCase{"vector error message", OneSequence("Gravity = (1, 2, 3)"), "벡터값 읽던중 에러", false,
                      0},
        MalformedCase{"XYZ without paren", OneSequence("Gravity = XYZ 1, 2, 3)"), " after XYZ!", false, 0},
        MalformedCase{"first vector comma", OneSequence("Gravity = XYZ(1 2, 3)"),
                      "Vector components must be seperated by comma.", false, 0},
        MalformedCase{"second vector comma", OneSequence("Gravity = XYZ(1, 2 3)"),
                      "Vector components must be seperated by a comma.", false, 0},
        MalformedCase{"vector not closed", OneSequence("Gravity = XYZ(1, 2, 3 Lifetime = 1"),
                      "Expecting ) to close vector.", true, 1},
        // Events.
        MalformedCase{"colour not RGBA", OneSequence("Initial Color = XYZ(1, 2, 3)"), "Expecting RGBA(...)!",
                      false, 0},
        MalformedCase{"RGBA without paren", OneSequence("Initial Color = RGBA 1, 2, 3, 4)"), " after RGBA!",
                      false, 0},
        MalformedCase{"colour comma", OneSequence("Initial Color = RGBA(1, 2, 3 4)"),
                      "Color components must be seperated by a comma.", false, 0},
        MalformedCase{"colour not closed", OneSequence("Initial Color = RGBA(1, 2, 3, 4"),
                      "Expecting ) to close vector.", true, 1},
        MalformedCase{"fade without so", OneSequence("Fade At 1 Size = 2"),
                      "Expecting \"so\" after \"fade\".", false, 0},
        MalformedCase{"fade so initial", OneSequence("Fade So Initial Size = 1"),
                      "Cannot use \"fade so\" modifier on \"initial\" times.", false, 0},
        // A malformed time still reads the event word that follows, at time 0.
        MalformedCase{"fade so without time", OneSequence("Fade So Size = 1"),
                      "Expected time specifier: \"[fade so] at\", \"initial\", or \"[fade so] final\"", true,
                      1},
        MalformedCase{"time range broken", OneSequence("At Random(1 2) Size = 1"),
                      "Expecting particle property after time specifier!", false, 0},
        MalformedCase{"no event word", OneSequence("At 1 Lifetime = 2"),
                      "Expecting particle property after time specifier!", false, 0},
        MalformedCase{"fading timer", OneSequence("Fade So At 1 EventTimer = 0"),
                      "Fading is not supported on this event.", false, 0},
        MalformedCase{"word before the name", OneSequence("At 1 ASize = 2"), "Expecting size!", false, 0},
        MalformedCase{"word before the name fails the block", OneSequence("At 1 ASize = 2"),
                      "Unexpected \"ASIZE\" in Sequence Block!", false, 0},
        MalformedCase{"word before RedColor", OneSequence("At 1 AREDCOLOR = 2"), "Expecting RedColor!", false,
                      0},
        MalformedCase{"event without =", OneSequence("At 1 Size 2"), "Expecting = after property.", false, 0},
        MalformedCase{"velocity not a vector", OneSequence("Initial Velocity = 5"), "Expecting XYZ(...)!",
                      false, 0},
        MalformedCase{"stray word", OneSequence("Bogus"), "Unexpected \"BOGUS\" in Sequence Block!", false,
                      0},
        MalformedCase{"system properties in a sequence", OneSequence("Position = XYZ(0, 0, 0)"),
                      "Unexpected \"POSITION\" in Sequence Block!", false, 0}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "fade so
        // initial" becomes fade_so_initial.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(ParticleScriptParseTest, ParsingAgainGivesFreshSequencesAndLeavesTheTokens) {
    CompiledParticleScript script{
        "t",
        TokenizeParticleScript(OneSequence("Lifetime = 1\nAt Random(0, 1) Size = 2\nEmitRate = 1").c_str())};
    // Taken before the parse that fails and compared at the end: stopping halfway, at the EmitRate
    // after the Size event, must not use up or drop tokens of the caller's script.
    const size_t tokens = script.tokens.size();
    HoNewParticleEmitter e;
    EXPECT_FALSE(e.ParseScript(script)) << "a property after an event";
    HoNewParticleEmitter twice;
    CompiledParticleScript good{"g", TokenizeParticleScript(OneSequence("At Random(0, 1) Size = 2").c_str())};
    ASSERT_TRUE(twice.ParseScript(good));
    // Copied as a number, because the next parse replaces the sequences and the events in them.
    const float first = twice.sequences[0]->events[0]->time;
    ASSERT_TRUE(twice.ParseScript(good));
    // One sequence, not two: parsing into a used emitter discards the earlier result instead of
    // adding to it.
    ASSERT_EQ(twice.sequences.size(), 1u);
    // The time is drawn from Random(0, 1) during the parse, not when the text is tokenized, so the
    // same tokens give a new value. The fixture seeds the random sequence with a fixed number,
    // which makes the two draws repeatable from run to run.
    EXPECT_NE(twice.sequences[0]->events[0]->time, first) << "each parse draws its own event times";
    EXPECT_EQ(script.tokens.size(), tokens);
}

} // namespace
} // namespace particle_test
