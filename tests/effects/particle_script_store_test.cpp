// The particle-script tokenizer and the script store: token splitting and kinds, script files
// read (cut at 6000 bytes) and stored by name, and the particle textures.
#include "particle_fixture.h"

#include "../engine/image_files.h"
#include "engine/texture_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstdint>

#include <string>
#include <vector>

namespace particle_test {
namespace {

// One row of the table: a script text and the tokens expected from it, in order, as pairs of text
// and kind. An empty list means the text yields no token at all.
struct TokenCase {
    const char* text;
    std::vector<std::pair<std::string, int>> tokens;
};

// Runs the one test body below once per row of the table, so a new rule of the tokenizer needs a
// new row and no new code.
class TokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, SplitsAndClassifies) {
    const TokenCase& c = GetParam();
    const std::vector<ParticleScriptToken> tokens = TokenizeParticleScript(c.text);
    // The sizes must agree before the loop starts, because the loop indexes the expected list by
    // the position in the actual one and would read past its end if there were more tokens than
    // expected.
    ASSERT_EQ(tokens.size(), c.tokens.size()) << c.text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].text, c.tokens[i].first) << c.text << " token " << i;
        EXPECT_EQ(tokens[i].kind, c.tokens[i].second) << c.text << " token " << i;
    }
}

// Expected words are written in upper case because the tokenizer raises ASCII letters, so
// "LiFeTiMe" comes back as "LIFETIME". Text inside quotes keeps its case, as the lower-case
// letters in the string rows show. The row "LIFETIME=2" stays one token and is classed by the
// keyword inside it, while "=5" is classed by its equals sign and not as a number.
INSTANTIATE_TEST_SUITE_P(
    Table, TokenizerTest,
    ::testing::Values(
        // "=" is a token of its own only between blanks.
        TokenCase{"LIFETIME=2", {{"LIFETIME=2", PTK_NUMERIC_PROPERTY}}},
        TokenCase{"LiFeTiMe = 2", {{"LIFETIME", PTK_NUMERIC_PROPERTY}, {"=", PTK_EQUALS}, {"2", PTK_NUMBER}}},
        TokenCase{"=5 x", {{"=5", PTK_EQUALS}, {"X", PTK_OTHER}}},
        // A comment right after a word ends the word; a comment runs to the line's end.
        TokenCase{"2// the rest\nsize", {{"2", PTK_NUMBER}, {"SIZE", PTK_EVENT_WORD}}},
        TokenCase{"// only a comment", {}},
        // Strings keep their quotes and run across lines.
        TokenCase{
            "Texture = \"a b\nc\" x",
            {{"TEXTURE", PTK_TEXTURE}, {"=", PTK_EQUALS}, {"\"a b\nc\"", PTK_STRING}, {"X", PTK_OTHER}}},
        TokenCase{"abc\"d e\"", {{"ABC", PTK_OTHER}, {"\"d e\"", PTK_STRING}}},
        TokenCase{"\"open to the end", {{"\"open to the end", PTK_STRING}}},
        // Punctuation splits words; a single slash is a token.
        TokenCase{"Random(1,-2)",
                  {{"RANDOM", PTK_RANDOM},
                   {"(", PTK_OPEN_PAREN},
                   {"1", PTK_NUMBER},
                   {",", PTK_COMMA},
                   {"-2", PTK_NUMBER},
                   {")", PTK_CLOSE_PAREN}}},
        TokenCase{"a/b {}",
                  {{"A", PTK_OTHER},
                   {"/", PTK_OTHER},
                   {"B", PTK_OTHER},
                   {"{", PTK_OPEN_BRACE},
                   {"}", PTK_CLOSE_BRACE}}},
        // "SO" and "AT" count only as whole tokens; other keywords anywhere inside a token.
        TokenCase{"so SOURCE at attack",
                  {{"SO", PTK_SO}, {"SOURCE", PTK_OTHER}, {"AT", PTK_AT}, {"ATTACK", PTK_OTHER}}},
        TokenCase{"blend_alpha SIZEX xsize VelocityY",
                  {{"BLEND_ALPHA", PTK_BLEND_WORD},
                   {"SIZEX", PTK_EVENT_WORD},
                   {"XSIZE", PTK_EVENT_WORD},
                   {"VELOCITYY", PTK_EVENT_WORD}}},
        TokenCase{"ParticleSystem EventSequence Fade OutLength InLength Initial Final",
                  {{"PARTICLESYSTEM", PTK_SYSTEM},
                   {"EVENTSEQUENCE", PTK_SEQUENCE},
                   {"FADE", PTK_FADE},
                   {"OUTLENGTH", PTK_OUTLENGTH},
                   {"INLENGTH", PTK_INLENGTH},
                   {"INITIAL", PTK_INITIAL},
                   {"FINAL", PTK_FINAL}}},
        TokenCase{"ParticleType type_two SourceBlendMode DestBlendMode Position SpawnDir Gravity EmitRadius",
                  {{"PARTICLETYPE", PTK_PARTICLE_TYPE},
                   {"TYPE_TWO", PTK_TYPE_WORD},
                   {"SOURCEBLENDMODE", PTK_BLEND_PROPERTY},
                   {"DESTBLENDMODE", PTK_BLEND_PROPERTY},
                   {"POSITION", PTK_POSITION},
                   {"SPAWNDIR", PTK_VECTOR_PROPERTY},
                   {"GRAVITY", PTK_VECTOR_PROPERTY},
                   {"EMITRADIUS", PTK_VECTOR_PROPERTY}}},
        TokenCase{"xyz rgba EventTimer PartAngleZ localangle color alpha",
                  {{"XYZ", PTK_XYZ},
                   {"RGBA", PTK_RGBA},
                   {"EVENTTIMER", PTK_EVENT_WORD},
                   {"PARTANGLEZ", PTK_EVENT_WORD},
                   {"LOCALANGLE", PTK_EVENT_WORD},
                   {"COLOR", PTK_EVENT_WORD},
                   {"ALPHA", PTK_EVENT_WORD}}},
        // A token holding two keywords takes the kind of the earlier row of the keyword table.
        TokenCase{"InitialSize FinalAlpha RandomXyz",
                  {{"INITIALSIZE", PTK_INITIAL}, {"FINALALPHA", PTK_FINAL}, {"RANDOMXYZ", PTK_RANDOM}}},
        TokenCase{"EmitRate NumParticles Loops Delay SizeExt Velocity RedColor",
                  {{"EMITRATE", PTK_NUMERIC_PROPERTY},
                   {"NUMPARTICLES", PTK_NUMERIC_PROPERTY},
                   {"LOOPS", PTK_NUMERIC_PROPERTY},
                   {"DELAY", PTK_NUMERIC_PROPERTY},
                   {"SIZEEXT", PTK_EVENT_WORD},
                   {"VELOCITY", PTK_EVENT_WORD},
                   {"REDCOLOR", PTK_EVENT_WORD}}},
        TokenCase{"AlphaFade TextureType_ Type_Blend_ PositionSize LifetimeGravity SoAt",
                  {{"ALPHAFADE", PTK_FADE},
                   {"TEXTURETYPE_", PTK_TEXTURE},
                   {"TYPE_BLEND_", PTK_TYPE_WORD},
                   {"POSITIONSIZE", PTK_POSITION},
                   {"LIFETIMEGRAVITY", PTK_NUMERIC_PROPERTY},
                   {"SOAT", PTK_OTHER}}},
        // Bytes outside ASCII are kept as they are.
        TokenCase{"m\xC3\xA9t\xC3\xA9o", {{"M\xC3\xA9T\xC3\xA9O", PTK_OTHER}}}));

// Number() reads the leading numeric part and ignores what follows, so "3abc" gives 3. Text
// without a usable number, such as a lone "-" or "-nan", gives 0, which keeps a NaN out of the
// particle arithmetic.
TEST(ParticleTokenTest, NumbersAndStringsGiveTheirValues) {
    const struct {
        const char* text;
        double value;
    } numbers[] = {{"2", 2.0}, {"-1.5", -1.5}, {"-", 0.0}, {"3abc", 3.0}, {"-nan", 0.0}};
    for (const auto& n : numbers) {
        ParticleScriptToken t{n.text, PTK_NUMBER};
        EXPECT_EQ(t.Number(), n.value) << n.text;
    }
    // StringValue() drops the quotes that the tokenizer leaves in the token's text.
    EXPECT_EQ((ParticleScriptToken{"\"fire.bmp\"", PTK_STRING}).StringValue(), "fire.bmp");
    // A value outside the range of int is held at the nearest end instead of being cast, since
    // such a cast is undefined in C++. Inside the range the fraction is dropped towards zero, so
    // -2.9 gives -2 and not -3.
    EXPECT_EQ(ParticleTruncate(1e20), INT32_MAX);
    EXPECT_EQ(ParticleTruncate(-1e20), INT32_MIN);
    EXPECT_EQ(ParticleTruncate(-2.9), -2);
    // The same rule for floats: 1e300 does not fit and becomes FLT_MAX rather than infinity.
    EXPECT_EQ(ParticleNumberToFloat(1e300), FLT_MAX);
}

// --- The store ---

class ParticleScriptStoreTest : public ParticleFixture {
  protected:
    // A reference to the store inside the global script object, not a copy, so scripts and
    // textures added here are the ones the rest of the particle code sees.
    ParticleScriptStore& store = MainParticleScripts.store;
};

// The last row shows the order in which a path is cut. The part from the dot goes first and the
// folders after it, so "game\v1.2\noext" becomes "game\v1" and then "v1". Taking off the folders
// first would have given "noext".
TEST_F(ParticleScriptStoreTest, NamesAScriptAfterItsFileAndFindsItWithoutRegardToCase) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"Effect\\Particle\\Script\\Fire.part", "Fire"},
        {"snow.part", "snow"},
        {"Effect\\scripts\\particles\\BlockInfo.part", "BlockInfo"},
        {"game\\v1.2\\noext", "v1"},
    };
    for (const auto& c : cases) {
        std::string disk = c.path;
        // Script paths use backslashes, while the test directory is written with forward slashes.
        // The load below still gets the backslash form, so it has to translate the path itself.
        for (char& ch : disk)
            if (ch == '\\') ch = '/';
        game.dir().write(disk, "ParticleSystem \"x\" 1 { }");
        ASSERT_TRUE(store.LoadScriptFile(c.path)) << c.path;
        ASSERT_NE(store.FindScript(c.name), nullptr) << c.path;
    }
    EXPECT_EQ(store.scriptCount, 4);
    // Both spellings must lead to the same stored entry, not to two entries that happen to be
    // equal.
    EXPECT_EQ(store.FindScript("FIRE"), store.FindScript("fire"));
    // The whole name has to match; the first letters of a stored name do not find it.
    EXPECT_EQ(store.FindScript("Fir"), nullptr);
    // A null name or path is an ordinary miss: the lookup gives null and the load gives false, as
    // for a file that does not exist.
    EXPECT_EQ(store.FindScript(nullptr), nullptr);
    EXPECT_FALSE(store.LoadScriptFile("missing.part"));
    EXPECT_FALSE(store.LoadScriptFile(nullptr));
}

// A script file is opened for reading and writing: one that cannot be opened so is not read.
TEST_F(ParticleScriptStoreTest, AScriptFileThatCannotBeOpenedForWritingIsNotRead) {
    game.dir().write("effect/particle/script/fire.part", "ParticleSystem \"Fire\" 1 { }");
    const std::string path = game.dir().file("effect/particle/script/fire.part");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // Gives the file its write permission back on every way out of the test, including the skip
    // and a failed check. It is therefore created before the first statement that can leave early.
    struct Writable {
        std::string path;
        ~Writable() { chmod(path.c_str(), 0644); }
    } restore{path};
    // A user such as root can write a file whatever its mode says. The load would then succeed and
    // the test would prove nothing, so it is skipped.
    if (access(path.c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write any file";
    EXPECT_FALSE(store.LoadScriptFile("Effect\\Particle\\Script\\Fire.part"));
    EXPECT_EQ(store.FindScript("Fire"), nullptr);
    EXPECT_EQ(store.scriptCount, 0);
}

TEST_F(ParticleScriptStoreTest, ReadsTheFirst6000BytesOfALongFile) {
    // The script's own text is far shorter than 6000 bytes. With the padding, text and comment
    // come to 7002 bytes, so the cut falls inside the comment and LOOPS lies wholly behind it. If
    // the file were read to its end, the last token would be LOOPS instead of the closing brace.
    const std::string head = OneSequence("LIFETIME = 2");
    // Padding after the script's text: a comment that runs past byte 6000, then a word.
    std::string tail = "//" + std::string(7000 - head.size(), 'c');
    game.dir().write("long.part", head + tail + "\nLOOPS");
    ASSERT_TRUE(store.LoadScriptFile("long.part"));
    const CompiledParticleScript* s = store.FindScript("long");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->tokens.back().text, "}") << "the word after byte 6000 is not read";

    // A script whose closing braces lie past byte 6000 does not parse.
    game.dir().write("late.part", OneSequence(std::string(6000, ' ') + "LIFETIME = 2"));
    // Loading succeeds even for a script that was cut in two. The damage shows only at parsing,
    // where the 6000 blanks have pushed LIFETIME and the closing braces out of the part that was
    // read.
    ASSERT_TRUE(store.LoadScriptFile("late.part"));
    HoNewParticleEmitter e;
    EXPECT_FALSE(e.ParseScript(*store.FindScript("late")));
    EXPECT_TRUE(Logged("Unexpected end-of-file."));
    // A fresh emitter, so that the failed parse above cannot influence this one. It shows that a
    // cut inside a trailing comment does no harm.
    HoNewParticleEmitter whole;
    EXPECT_TRUE(whole.ParseScript(*store.FindScript("long")));
}

TEST_F(ParticleScriptStoreTest, RefusesASecondScriptOfTheSameNameAndKeepsTheFirst) {
    game.dir().write("a/hit.part", OneSequence("LIFETIME = 1"));
    game.dir().write("b/hit.part", OneSequence("LIFETIME = 9"));
    ASSERT_TRUE(store.LoadScriptFile("a\\hit.part"));
    // Empties the log, so that the check after the second load sees only what that load wrote.
    TakeLog();
    EXPECT_TRUE(store.LoadScriptFile("b\\hit.part")) << "the load reports the file as read";
    EXPECT_TRUE(TakeLog().empty()) << "refused silently";
    EXPECT_EQ(store.scriptCount, 1);
    HoNewParticleEmitter e;
    // The lifetime tells which file was kept: 1 comes from a/hit.part, 9 would come from
    // b/hit.part. Comparing names would not do, since both files give the name "hit".
    ASSERT_TRUE(e.ParseScript(*store.FindScript("HIT")));
    EXPECT_EQ(e.sequences[0]->lifetime.max, 1.0f);
    // AddScript takes the text first and the name second, and answers a name already taken with
    // null, so a caller must not use the result unchecked.
    EXPECT_EQ(store.AddScript("x", "hit"), nullptr);
}

TEST_F(ParticleScriptStoreTest, HoldsAtMost600Scripts) {
    // The names run from s0 up to one below the limit and are all different, because a repeated
    // name would be refused for that reason and the store would not fill.
    for (int i = 0; i < PARTICLE_SCRIPT_MAX; ++i)
        ASSERT_NE(store.AddScript("", ("s" + std::to_string(i)).c_str()), nullptr) << i;
    EXPECT_EQ(store.AddScript("", "one more"), nullptr);
    game.dir().write("late.part", "");
    TakeLog();
    // As with a repeated name, true means that the file was read, not that the script was stored.
    // FindScript is the way to learn whether it is there.
    EXPECT_TRUE(store.LoadScriptFile("late.part"));
    EXPECT_EQ(store.FindScript("late"), nullptr);
    EXPECT_TRUE(TakeLog().empty()) << "refused silently";
    EXPECT_EQ(store.scriptCount, PARTICLE_SCRIPT_MAX);
    // The vector has its full capacity, so adding a script does not reallocate it and pointers
    // returned by FindScript stay valid while the store fills. A larger limit must come with a
    // larger reservation.
    EXPECT_EQ(store.scripts.capacity(), size_t(PARTICLE_SCRIPT_MAX)) << "the stored scripts never move";
    // Reset forgets the names as well as the count: s0 can be added again afterwards and is not
    // taken for a duplicate.
    store.Reset();
    EXPECT_EQ(store.scriptCount, 0);
    EXPECT_EQ(store.FindScript("s0"), nullptr);
    EXPECT_NE(store.AddScript("", "s0"), nullptr);
}

// --- Particle textures ---

class ParticleTextureTest : public ParticleScriptStoreTest {
  protected:
    // Holds the material set that LoadTexture registers into. The number LoadTexture returns is an
    // index into this set's materials.
    ScopedImageMaterials images;
    void Bmp(const std::string& name) {
        game.dir().write("effect/particle/" + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
    }
};

// The file on disk is in lower case and the request in upper case, and both are expected to meet.
// The second request must return the first index and leave the count at 1, or the table would fill
// with copies of one texture.
TEST_F(ParticleTextureTest, RegistersEachNameOnceInTheParticleFolder) {
    Bmp("fire.bmp");
    const int a = store.LoadTexture("FIRE.BMP");
    ASSERT_GE(a, 0);
    EXPECT_EQ(store.LoadTexture("FIRE.BMP"), a);
    EXPECT_EQ(store.textureCount, 1);
    const smMTRL& m = images.set().materials[a];
    EXPECT_EQ(m.blendType, 4);
    ASSERT_NE(m.Texture(0), nullptr);
    EXPECT_STREQ(m.Texture(0)->name, "effect\\particle\\FIRE.BMP");
}

TEST_F(ParticleTextureTest, ATextureNamedWithAFolderIsLookedUpInTheParticleFolder) {
    Bmp("fire.tga.bmp");
    // After C++ escaping the script holds two backslashes in a row and then a forward slash. Both
    // kinds of separator end a folder, and only the text after the last one is kept. The inner dot
    // of "fire.tga.bmp" belongs to the name and stays.
    const std::string script =
        OneSequence("TEXTURE = \"data\\\\sub/fire.tga.bmp\"\nLIFETIME = 1\nEMITRATE = 70\nINITIAL SIZE = 1");
    const int i = Start(script);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(Sequence(i).textureName, "FIRE.TGA.BMP");
    ASSERT_GE(Sequence(i).texture, 0);
    EXPECT_STREQ(images.set().materials[Sequence(i).texture].Texture(0)->name,
                 "effect\\particle\\FIRE.TGA.BMP");
}

TEST_F(ParticleTextureTest, The301stTextureIsNotRegistered) {
    // No bitmaps are written for these names, yet registering them succeeds, so a valid index does
    // not prove that the picture exists on disk.
    for (int i = 0; i < PARTICLE_TEXTURE_MAX; ++i)
        ASSERT_GE(store.LoadTexture(("T" + std::to_string(i) + ".BMP").c_str()), 0) << i;
    TakeLog();
    // Two refusals follow each other so that the log check below can tell one report per store
    // from one report per refused texture.
    EXPECT_EQ(store.LoadTexture("LAST.BMP"), -1);
    EXPECT_EQ(store.LoadTexture("LATER.BMP"), -1);
    EXPECT_EQ(store.textureCount, PARTICLE_TEXTURE_MAX);
    EXPECT_EQ(TakeLog().size(), 1u) << "reported once";
    EXPECT_GE(store.LoadTexture("T7.BMP"), 0) << "registered names are still found";
}

TEST_F(ParticleTextureTest, TheFolderScanRegistersFilesAndSkipsFoldersAndShortNames) {
    Bmp("glow.bmp");
    Bmp("Ring.bmp");
    // "a.b" is the short name to be skipped, and the script file below makes a folder appear in
    // the scan. With the two bitmaps, exactly two of the four entries are registered.
    game.dir().write("effect/particle/a.b", "");
    game.dir().write("effect/particle/script/fire.part", "");
    EXPECT_EQ(store.LoadTextureFolder("Effect\\Particle\\*.*"), 1);
    ASSERT_EQ(store.textureCount, 2);
    // Names from the scan are stored in upper case, so they match the upper-case names that a
    // script's tokens give.
    EXPECT_EQ(store.textures[0].name, "GLOW.BMP");
    EXPECT_EQ(store.textures[1].name, "RING.BMP");
    // A folder that does not exist also returns 1, so the result says nothing about whether files
    // were found; the unchanged count does.
    EXPECT_EQ(store.LoadTextureFolder("Nowhere\\*.*"), 1);
    EXPECT_EQ(store.textureCount, 2);
}

TEST_F(ParticleTextureTest, WithoutImageMaterialsNothingIsRegistered) {
    // Takes the global material set away for this test and puts it back. As a local object it is
    // destroyed before the fixture's members, so the pointer is restored before they are torn
    // down.
    struct NoImages {
        smMTRL_SET* saved = ImageMaterials;
        NoImages() { ImageMaterials = nullptr; }
        ~NoImages() { ImageMaterials = saved; }
    } none;
    EXPECT_EQ(store.LoadTexture("FIRE.BMP"), -1);
    EXPECT_EQ(store.textureCount, 0);
}

} // namespace
} // namespace particle_test
