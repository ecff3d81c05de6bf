/*
 * Tests how material sets are built, stored and tied to a shared list of textures. Materials come
 * from AseMaterial records, whose flags and name text decide solidity, effects and animation
 * frames, or straight from image names; either way an accepted texture name becomes a use-counted
 * entry in one global list. The checks follow those counts through adding layers, writing a set
 * and reading it back, refusing damaged input and destroying the set. Because the list and the
 * interface images are global, the fixture resets them around its tests.
 */
#include "device_fixture.h"

#include "engine/ase_material.h"
#include "engine/materials.h"
#include "engine/texture_list.h"

#include <cstring>
#include <string>

using namespace device_test;

namespace {

class MaterialsTest : public DeviceFixture {
  protected:
    void SetUp() override {
        DeviceFixture::SetUp();
        // The tests compare exact use counts, so the list is closed and opened anew after the base
        // set-up.
        CloseTextureList();
        InitTextureList();
    }
    void TearDown() override {
        // Image materials hold entries in the texture list, so they go before the list is closed.
        // The list is opened again so that code running after this fixture still finds one.
        FreeImageMaterials();
        CloseTextureList();
        InitTextureList();
        DeviceFixture::TearDown();
    }
    static AseMaterial Record(const char* map, uint32_t flags, float transparency = 0) {
        // Zeroed first, so a test states only the fields it cares about. The map name must fit its
        // fixed array, as strcpy does not check.
        AseMaterial r{};
        r.mapCount = 1;
        std::strcpy(r.mapFileNames[0], map);
        r.nameFlags = flags;
        r.transparency = transparency;
        return r;
    }
    // Writes a raw stored set and reads it back into set; the read's result.
    int ReadBytes(smMTRL_SET& set, const std::string& bytes) {
        // The bare file name used for both steps relies on the fixture's directory being the
        // current one. For a good set the result is the number of bytes read.
        gameDir.dir().write("set.bin", bytes);
        HANDLE f = CreateFileA("set.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        int r = set.ReadFile(f);
        CloseHandle(f);
        return r;
    }
    // Gives an object's bytes as they lie in memory, the form in which headers and records are
    // stored. An n below the object's size makes a cut record.
    static std::string Raw(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
};

TEST_F(MaterialsTest, KeywordTablesGiveTheirBits) {
    const struct {
        const char* word;
        int32_t bit;
    } flags[] = {{"wind:", 0x1},           {"anim2:", 0x2},
                 {"anim4:", 0x4},          {"anim8:", 0x8},
                 {"anim16:", 0x10},        {"wind_z1:", 0x20},
                 {"wind_z2:", 0x40},       {"wind_x1:", 0x80},
                 {"wind_x2:", 0x100},      {"water:", 0x200},
                 {"wall:", 0x400},         {"pass:", 0x800},
                 {"notpass:", 0x1000},     {"render_latter:", 0x2000},
                 {"BLINK_COLOR:", 0x4000}, {"ice:", 0x8000},
                 {"orgwater:", 0x10000}};
    // Entry i carries bit 1 << i, so index 16 has 0x10000. Both the order and the values are fixed
    // here.
    for (int i = 0; i < 17; ++i) {
        EXPECT_STREQ(MaterialNameFlags[i].word, flags[i].word);
        EXPECT_EQ(MaterialNameFlags[i].value, flags[i].bit) << flags[i].word;
    }
    const struct {
        const char* word;
        int32_t value;
    } stageOps[] = {{"BS_MODULATE:", 4},  {"BS_MODULATE2X:", 5},  {"BS_MODULATE4X:", 6}, {"BS_ADD:", 7},
                    {"BS_ADDSIGNED:", 8}, {"BS_ADDSIGNED2X:", 9}, {"BS_SUBTRACT:", 10}},
      blends[] = {{"BLEND_ALPHA:", 1},
                  {"BLEND_COLOR:", 2},
                  {"BLEND_ADDCOLOR:", 5},
                  {"BLEND_SHADOW:", 3},
                  {"BLEND_LAMP:", 4}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(MaterialStageOpNames[i].word, stageOps[i].word);
        EXPECT_EQ(MaterialStageOpNames[i].value, stageOps[i].value) << stageOps[i].word;
    }
    // Blend values do not follow their position: the third entry is 5 and the fourth 3, so the
    // value has to come from the table and not from the index.
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(MaterialBlendNames[i].word, blends[i].word);
        EXPECT_EQ(MaterialBlendNames[i].value, blends[i].value) << blends[i].word;
    }
    // A form's value is its position in the table.
    const char* const forms[] = {
        "FS_NONE:",        "FS_FORMX:",       "FS_FORMY:",       "FS_FORMZ:",      "FS_SCROLL:",
        "FS_REFLEX:",      "FS_SCROLL2:",     "FS_SCROLL3:",     "FS_SCROLL4:",    "FS_SCROLL5:",
        "FS_SCROLL6:",     "FS_SCROLL7:",     "FS_SCROLL8:",     "FS_SCROLL9:",    "FS_SCROLL10:",
        "FS_SCROLLSLOW1:", "FS_SCROLLSLOW2:", "FS_SCROLLSLOW3:", "FS_SCROLLSLOW4:"};
    // This table has no value field, so inserting or moving a name would renumber the forms after
    // it.
    for (int i = 0; i < 19; ++i)
        EXPECT_STREQ(MaterialFormNames[i], forms[i]) << i;
    const char* const blinks[] = {"BLINK_TIME1:", "BLINK_TIME2:", "BLINK_TIME3:", "BLINK_TIME4:",
                                  "BLINK_TIME5:", "BLINK_TIME6:", "BLINK_TIME7:", "BLINK_TIME8:"};
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(BlinkTimeNames[i], blinks[i]) << i;
}

TEST_F(MaterialsTest, NameFlagsDecideSolidityAndEffects) {
    // Bit 1 of useFlags is solidity: set for an opaque material, dropped by transparency, PASS or
    // a wave, and forced by NOTPASS, so WIND with NOTPASS at 0.5 still gives 1. The latter and ice
    // bits are added to it, 0x2000 + 0x8000 + 1 = 0xA001, while ORGWATER with ICE leaves just
    // 0x10000.
    const struct {
        uint32_t flags;
        float transparency;
        int32_t useFlags;
        int32_t effectKind;
    } cases[] = {
        {0, 0.0f, 1, 0},
        {0, 0.5f, 0, 0},
        {sMATS_NOTPASS | sMATS_PASS, 0.5f, 1, 0},
        {sMATS_PASS, 0.0f, 0, 0},
        {sMATS_WIND_X1 | sMATS_WATER, 0.0f, 0, 0x200},
        {sMATS_WIND_Z2, 0.0f, 0, 0x40},
        {sMATS_RENDER_LATTER | sMATS_ICE, 0.0f, 0xA001, 0},
        {sMATS_ORGWATER | sMATS_ICE, 0.0f, 0x10000, 0},
        {sMATS_BLINK_COLOR, 0.0f, 1, 9},
        // The wave tests run wind, x1, x2, z1, z2, water: the later one found wins.
        {sMATS_WIND, 0.0f, 0, 0x20},
        {sMATS_WIND | sMATS_WIND_X1, 0.0f, 0, 0x80},
        {sMATS_WIND_X1 | sMATS_WIND_X2, 0.0f, 0, 0x100},
        {sMATS_WIND_X2 | sMATS_WIND_Z1, 0.0f, 0, 0x20},
        {sMATS_WIND_Z1 | sMATS_WIND_Z2, 0.0f, 0, 0x40},
        {sMATS_WIND | sMATS_NOTPASS, 0.5f, 1, 0x20},
        {sMATS_BLINK_COLOR | sMATS_WIND_X2, 0.0f, 0, 0x100}, // a wave keeps the blink out
    };
    // One set collects all the cases, so its capacity must not fall below their number, now 16.
    smMTRL_SET set(32);
    for (const auto& c : cases) {
        AseMaterial r = Record("a.bmp", c.flags, c.transparency);
        set.AddAseMaterial(&r, nullptr);
        // AddAseMaterial writes the slot it used back into the record, which is how the material
        // is found again.
        const smMTRL& m = set.materials[r.materialIndex];
        EXPECT_EQ(m.useFlags, c.useFlags) << std::hex << c.flags;
        EXPECT_EQ(m.effectKind, c.effectKind) << std::hex << c.flags;
        EXPECT_EQ(r.useCounter, 1);
    }
}

TEST_F(MaterialsTest, AseLayersTakeTheOpacityMapButTheLastOfSeveral) {
    // With one map the opacity name goes on layer 0; with more it goes on each layer but the last,
    // so three maps give o2, o2 and empty. A blendType of 0 becomes 1 in these materials with an
    // opacity map. formCount belongs to the set and carries on from case to case, so the order of
    // the rows matters.
    const struct {
        int maps;
        int form[3];
        int blendType;
        const char* alpha[3];
        int formCount; // of the set after this material
    } cases[] = {
        {1, {0, 0, 0}, 0, {"o1.bmp"}, 0},
        {3, {0, 4, 0}, 5, {"o2.bmp", "o2.bmp", ""}, 1},
        {2, {2, 0, 0}, 0, {"o3.bmp", ""}, 2},
    };
    smMTRL_SET set(4);
    for (const auto& c : cases) {
        AseMaterial r{};
        r.mapCount = c.maps;
        for (int j = 0; j < c.maps; ++j) {
            std::snprintf(r.mapFileNames[j], sizeof r.mapFileNames[j], "m%d_%d.bmp", c.maps, j);
            r.form[j] = c.form[j];
            r.stageOp[j] = 4 + j;
        }
        std::strcpy(r.opacityMapName, c.alpha[0]);
        r.blendType = c.blendType;
        set.AddAseMaterial(&r, nullptr);
        const smMTRL& m = set.materials[r.materialIndex];
        EXPECT_EQ(m.textureCount, c.maps);
        EXPECT_EQ(m.hasOpacityMap, 1);
        EXPECT_EQ(m.formSum, c.form[0] + c.form[1] + c.form[2]) << c.maps;
        EXPECT_EQ(set.formCount, c.formCount) << c.maps;
        EXPECT_EQ(m.blendType, c.blendType ? c.blendType : 1) << c.maps;
        for (int j = 0; j < c.maps; ++j) {
            ASSERT_NE(m.Texture(j), nullptr);
            EXPECT_STREQ(m.Texture(j)->alphaName, c.alpha[j]) << c.maps << " maps, layer " << j;
            EXPECT_EQ(m.layerStageOp[j], 4 + j);
            EXPECT_EQ(m.layerForm[j], c.form[j]);
        }
    }
}

TEST_F(MaterialsTest, LoadingASetTriesEachLayerAndFrameWithoutATexture) {
    smMTRL_SET set(2);
    set.AddTextureMtrl("image\\missing_a.bmp", nullptr, 0, 0, 0, 1);
    const char* names[] = {"f0.bmp", "f1.bmp", "f2.bmp"};
    set.AddAnimMaterial(names, 3, 1, 1);
    // One layer and three frames make four misses; the frame material's empty first layer does not
    // count.
    EXPECT_EQ(set.LoadTextures(0), 4);
    EXPECT_EQ(set.LoadTextures(0), 4) << "missing files are tried again";
}

TEST_F(MaterialsTest, BlinkTimeComesFromTheName) {
    smMTRL_SET set(2);
    AseMaterial r = Record("a.bmp", sMATS_BLINK_COLOR);
    set.AddAseMaterial(&r, "x BLINK_COLOR: BLINK_TIME3:");
    // A blink without a time word is 9, and BLINK_TIME3 has index 2 in its table, which gives 9 +
    // 2 = 11.
    EXPECT_EQ(set.materials[0].effectKind, 11);
}

TEST_F(MaterialsTest, AnimatedFramesFollowTheNamePattern) {
    smMTRL_SET set(2);
    AseMaterial r = Record("field\\d\\base.bmp", sMATS_ANIM4);
    // The text after the keyword is the frame pattern, and a number after a second colon is the
    // frame shift. The directory comes from the record's map name, so base.bmp is replaced by
    // water0.bmp to water3.bmp in field\d.
    set.AddAseMaterial(&r, "pool anim4:water%d.bmp:5");
    const smMTRL& m = set.materials[0];
    ASSERT_EQ(m.frameCount, 4);
    for (int f = 0; f < 4; ++f) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "field\\d\\water%d.bmp", f);
        ASSERT_NE(m.Frame(f), nullptr);
        EXPECT_STREQ(m.Frame(f)->name, expected);
    }
    // The frame count less one works as a mask because the keywords allow only powers of two, 2 to
    // 16.
    EXPECT_EQ(m.frameMask, 3);
    EXPECT_EQ(m.frameShift, 5);
    EXPECT_EQ(m.frameMode, MTRL_FRAME_CLOCK);
    EXPECT_EQ(m.animated, 1);
    EXPECT_EQ(m.textureCount, 1);
    EXPECT_EQ(m.nameFlags, 0);
}

TEST_F(MaterialsTest, FramePatternsTakeOneIntegerConversionWithZeroFlagAndWidth) {
    const char* patterns[] = {"w%d.bmp",   "w%i.bmp", "w%02d.bmp", "w%2d.bmp", "w%9d.bmp",
                              "w%09i.bmp", "%0d",     "%1d_x",     "%03d"};
    for (const char* pattern : patterns) {
        // The negative frame checks that the sign counts towards the width: %03d turns -3 into
        // -03.
        for (int frame : {0, 7, 12, 15, -3}) {
            char expected[64], printfPattern[64], out[64];
            // snprintf is the reference here. It may be given these patterns as format strings
            // because each holds exactly one int conversion, which is not true of the refused list
            // below.
            std::snprintf(printfPattern, sizeof printfPattern, "d\\%s", pattern);
            std::snprintf(expected, sizeof expected, printfPattern, frame);
            ASSERT_EQ(FormatFrameName(out, sizeof out, "d\\", pattern, frame), 1) << pattern << " " << frame;
            EXPECT_STREQ(out, expected) << pattern << " " << frame;
        }
    }
    // The accepted form is a percent sign, an optional 0, an optional one-digit width, and d or i,
    // once in the name. Each entry breaks that in one way, such as a second hole, a doubled
    // percent, a width of 10, another flag or a hole that is never finished.
    const char* refused[] = {"w%s.bmp",  "w%d%d.bmp", "w%%d.bmp",  "w%10d.bmp", "w%-2d.bmp", "w%+d.bmp",
                             "w%ld.bmp", "w%x.bmp",   "w%00d.bmp", "w%.bmp",    "w%",        "w.bmp"};
    for (const char* pattern : refused) {
        char out[64];
        EXPECT_EQ(FormatFrameName(out, sizeof out, "d\\", pattern, 1), 0) << pattern;
    }
    // The padded name must fit whole: "d\w000000012.bmp" is 16 characters.
    char out[17];
    // The size counts the terminating NUL, so 16 characters need 17 bytes. A name that does not
    // fit is refused and not cut.
    EXPECT_EQ(FormatFrameName(out, 16, "d\\", "w%09d.bmp", 12), 0);
    EXPECT_EQ(FormatFrameName(out, 17, "d\\", "w%09d.bmp", 12), 1);
    EXPECT_STREQ(out, "d\\w000000012.bmp");

    smMTRL_SET set(1);
    AseMaterial r = Record("field\\d\\base.bmp", sMATS_ANIM4);
    // The same formatting applies to frames made through a material, and without a second colon
    // the pattern runs to the end of the text.
    set.AddAseMaterial(&r, "pool anim4:water%02d.bmp");
    ASSERT_EQ(set.materials[0].frameCount, 4);
    ASSERT_NE(set.materials[0].Frame(3), nullptr);
    EXPECT_STREQ(set.materials[0].Frame(3)->name, "field\\d\\water03.bmp");
}

TEST_F(MaterialsTest, RefusesFramePatternsThatAreNotOneDecimalHole) {
    // The last name has a valid hole and fails on length alone.
    const char* names[] = {
        "anim4:water%s.bmp",   "anim4:water%d%d.bmp",
        "anim4:%n%d.bmp",      "anim4:water.bmp",
        "anim4:water%10d.bmp", "anim4:a_very_long_frame_name_that_cannot_fit_the_name_field_%d.bmp"};
    for (const char* name : names) {
        smMTRL_SET set(1);
        AseMaterial r = Record("field\\d\\base.bmp", sMATS_ANIM4);
        set.AddAseMaterial(&r, name);
        // A refused pattern still leaves the material in the set, as a still one without a partial
        // list of frames.
        EXPECT_EQ(set.materials[0].frameCount, 0) << name;
        EXPECT_EQ(set.materials[0].animated, 0) << name;
    }
    EXPECT_NE(ErrorLog().find("Material frame pattern refused"), std::string::npos);
    char out[16];
    EXPECT_EQ(FormatFrameName(out, sizeof out, "d\\", "w%d.bmp", 12), 1);
    EXPECT_STREQ(out, "d\\w12.bmp");
    // d\w12.bmp has 9 characters, so 9 bytes leave no room for the NUL.
    EXPECT_EQ(FormatFrameName(out, 9, "d\\", "w%d.bmp", 12), 0);
}

TEST_F(MaterialsTest, FrameModeFreezesAFrameUntilTheClockIsBack) {
    smMTRL_SET set(1);
    const char* names[] = {"f0.bmp", "f1.bmp", "f2.bmp", "f3.bmp"};
    int i = set.AddAnimMaterial(names, 4, 1, 1);
    smMTRL* m = &set.materials[i];
    // The call returns the mode it replaces, so a caller can put that back later. While a frame is
    // frozen, frameMode holds its number.
    EXPECT_EQ(set.SetFrameMode(m, 2), MTRL_FRAME_CLOCK);
    EXPECT_EQ(m->frameMode, 2);
    EXPECT_EQ(set.SetFrameMode(m, MTRL_FRAME_CLOCK), 2);
    EXPECT_EQ(m->twoSided, 1);
}

TEST_F(MaterialsTest, TextureMaterialsShareEntriesAndReleaseThemWithTheSet) {
    // Declared outside the block so that the count can be read after the set is destroyed: the
    // entry belongs to the list and outlives the set.
    smTEXTURE_ENTRY* e;
    {
        smMTRL_SET set(4);
        EXPECT_EQ(set.AddTextureMtrl("image\\a.bmp", nullptr, 0, 0, 0, 1), 0);
        // The name differs only in letter case, so it must share the first material's entry and
        // raise its count to 2.
        EXPECT_EQ(set.AddTextureMtrl("IMAGE\\A.bmp", nullptr, 0, 0, 1, 4), 1);
        e = set.materials[0].Texture(0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->useCount, 2);
        EXPECT_EQ(e->keepFullSize, 1);
        EXPECT_EQ(set.materials[0].inUse, 2);
        EXPECT_EQ(set.materials[1].blendType, 4);
        // Both materials use this texture. The search gives the first one and leaves searchIndex
        // on it, so the next search finds the same material again.
        EXPECT_EQ(set.FindByTextureName("image\\A.BMP"), &set.materials[0]);
        EXPECT_EQ(set.searchIndex, 0) << "the search does not move on";
        EXPECT_EQ(set.FindNextByTextureName(), &set.materials[0]);
        EXPECT_EQ(set.FindByTextureName("image\\b.bmp"), nullptr);
        EXPECT_EQ(set.searchIndex, 0);
        EXPECT_EQ(set.AddLayer(1, "image\\b.bmp", nullptr), 1);
        EXPECT_EQ(set.materials[1].textureCount, 2);
    }
    EXPECT_EQ(e->useCount, 0);
}

// Layers fill the eight slots in order; a refused name takes no slot; a ninth layer or a material
// outside the set is not written.
TEST_F(MaterialsTest, LayersAreAddedUpToEight) {
    smMTRL_SET set(2);
    ASSERT_EQ(set.AddTextureMtrl("image\\l0.bmp", nullptr, 0, 0, 0, 1), 0);
    // Starts at 1 because AddTextureMtrl has already filled layer 0.
    for (int k = 1; k < MTRL_MAX_LAYERS; ++k) {
        const std::string name = "image\\l" + std::to_string(k) + ".bmp";
        EXPECT_EQ(set.AddLayer(0, name.c_str(), nullptr), 1) << k;
        ASSERT_NE(set.materials[0].Texture(k), nullptr) << k;
        EXPECT_STREQ(set.materials[0].Texture(k)->name, name.c_str());
    }
    EXPECT_EQ(set.materials[0].textureCount, MTRL_MAX_LAYERS);
    // Counts entries in use and not uses per entry, so a new name that is taken and then not
    // stored shows as one more.
    const auto usedSlots = [] {
        int used = 0;
        for (const smTEXTURE_ENTRY& e : TextureList.entries)
            used += e.useCount > 0;
        return used;
    };
    const int used = usedSlots();
    // Kept to show that the refused ninth layer does not disturb layer data already stored.
    const int32_t stageOp = set.materials[0].layerStageOp[0];
    EXPECT_EQ(set.AddLayer(0, "image\\l8.bmp", nullptr), 0);
    EXPECT_EQ(set.materials[0].textureCount, MTRL_MAX_LAYERS);
    EXPECT_EQ(set.materials[0].layerStageOp[0], stageOp);
    EXPECT_EQ(usedSlots(), used) << "no use is taken for a layer that is not stored";
    // Index 1 is within the capacity of 2, but no material has been added there yet: the limit is
    // the count.
    EXPECT_EQ(set.AddLayer(1, "image\\x.bmp", nullptr), 0);
    EXPECT_EQ(set.AddLayer(-1, "image\\x.bmp", nullptr), 0);

    ASSERT_EQ(set.AddTextureMtrl("image\\m.bmp", nullptr, 0, 0, 0, 1), 1);
    const std::string tooLong(64, 'a');
    EXPECT_EQ(set.AddLayer(1, tooLong.c_str(), nullptr), 1) << "a refused name is no failure";
    EXPECT_EQ(set.materials[1].textureCount, 1) << "but takes no slot";
}

TEST_F(MaterialsTest, AFullSetRefusesMoreMaterials) {
    smMTRL_SET set(1);
    EXPECT_EQ(set.AddTextureMtrl("a.bmp", nullptr, 0, 0, 0, 1), 0);
    // -1 cannot be mistaken for a slot, as indexes start at 0.
    EXPECT_EQ(set.AddTextureMtrl("b.bmp", nullptr, 0, 0, 0, 1), -1);
    EXPECT_EQ(set.count, 1);
    EXPECT_NE(ErrorLog().find("Material set full"), std::string::npos);
}

TEST_F(MaterialsTest, AStoredSetReadsBackWithOneMoreUsePerName) {
    smMTRL_SET set(4);
    AseMaterial r = Record("field\\d\\base.bmp", sMATS_ANIM2);
    std::strcpy(r.opacityMapName, "field\\d\\mask.bmp");
    set.AddAseMaterial(&r, "anim2:wave%d.bmp");
    set.AddTextureMtrl("image\\ui.bmp", "image\\ui_a.bmp", 1, 3, 0, 1);
    HANDLE f = CreateFileA("set.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    int written = set.WriteFile(f);
    CloseHandle(f);
    // GetFileSize has to work out the same number of bytes without writing, names included.
    EXPECT_EQ(written, set.GetFileSize());

    smMTRL_SET back;
    HANDLE g = CreateFileA("set.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(back.ReadFile(g), written);
    CloseHandle(g);
    ASSERT_EQ(back.count, 2);
    for (int i = 0; i < 2; ++i) {
        // Both sets are alive and draw on one texture list, so even the references in the records
        // match and whole records can be compared byte by byte. The two arrays come first to
        // narrow down a mismatch.
        smMTRL a = set.materials[i], b = back.materials[i];
        EXPECT_EQ(std::memcmp(a.textures, b.textures, sizeof a.textures), 0);
        EXPECT_EQ(std::memcmp(a.frames, b.frames, sizeof a.frames), 0);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    // One use from each set: reading takes its own uses and leaves the writer's alone.
    EXPECT_EQ(back.materials[0].Frame(1)->useCount, 2);
    EXPECT_EQ(back.materials[1].Texture(0)->useCount, 2);
    EXPECT_STREQ(back.materials[1].Texture(0)->alphaName, "image\\ui_a.bmp");
}

// A frame material's empty first layer is stored as an empty name and read back as an empty slot,
// holding no texture-list entry.
TEST_F(MaterialsTest, AnEmptyStoredLayerNameReadsBackEmpty) {
    const auto usedSlots = [] {
        int used = 0;
        for (const smTEXTURE_ENTRY& e : TextureList.entries)
            used += e.useCount > 0;
        return used;
    };
    smMTRL_SET set(1);
    const char* names[] = {"image\\f0.bmp", "image\\f1.bmp"};
    ASSERT_EQ(set.AddAnimMaterial(names, 2, 1, 1), 0);
    ASSERT_EQ(set.materials[0].Texture(0), nullptr);
    HANDLE f = CreateFileA("set.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const int written = set.WriteFile(f);
    CloseHandle(f);
    // Taken before the read, so the second set may raise counts but must not bring new entries
    // into use.
    const int used = usedSlots();
    smMTRL_SET back;
    HANDLE g = CreateFileA("set.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(back.ReadFile(g), written);
    CloseHandle(g);
    ASSERT_EQ(back.count, 1);
    EXPECT_EQ(back.materials[0].Texture(0), nullptr);
    ASSERT_NE(back.materials[0].Frame(1), nullptr);
    EXPECT_EQ(back.materials[0].Frame(1)->useCount, 2);
    EXPECT_EQ(usedSlots(), used) << "the frames' entries are shared; nothing is added for the empty name";
}

TEST_F(MaterialsTest, RefusesStoredSetsWhoseCountsOrLengthsDoNotFit) {
    smMTRL_SET_HEADER head{};
    head.count = 1;
    head.capacity = 1;
    smMTRL m{};
    m.inUse = 1;
    m.textureCount = 1;
    // Builds a stored set with one material: header, record, a 4-byte length and then the names.
    // length is passed apart from the names so that the two can disagree.
    auto withBlock = [&](const smMTRL& mt, int32_t length, const std::string& names) {
        return Raw(&head, sizeof head) + Raw(&mt, sizeof mt) + Raw(&length, 4) + names;
    };
    // The explicit size of 8 keeps the NULs; a string made from the plain literal would end after
    // a.bmp.
    std::string good = withBlock(m, 8, std::string("a.bmp\0\0\0", 8));
    {
        smMTRL_SET set;
        // The unaltered bytes must be accepted first, or the refusals below would say nothing
        // about the part that was changed.
        EXPECT_EQ(ReadBytes(set, good), int(good.size()));
        EXPECT_EQ(set.count, 1);
        EXPECT_STREQ(set.materials[0].Texture(0)->name, "a.bmp");
    }
    {
        smMTRL_SET_HEADER huge = head;
        huge.capacity = 0x7FFFFFFF; // a stored capacity does not size the allocation
        smMTRL_SET set;
        std::string bytes = Raw(&huge, sizeof huge) + good.substr(sizeof head);
        EXPECT_EQ(ReadBytes(set, bytes), int(bytes.size()));
        // The capacity follows the number of materials present, here 1, and not the stored figure.
        EXPECT_EQ(set.capacity, 1);
    }
    smMTRL nine = m;
    // One more than MTRL_MAX_LAYERS, which would run past the layer arrays if it were believed.
    nine.textureCount = 9;
    smMTRL_SET_HEADER many = head;
    many.count = 2000000;
    const std::string bad[] = {
        withBlock(m, 5000, std::string(5000, 'x')),        // longer than the name buffer
        withBlock(m, 40, std::string("a.bmp\0\0\0", 8)),   // longer than the file
        withBlock(m, 5, std::string("a.bmp", 5)),          // a name without its NUL
        withBlock(m, -1, ""),                              // a negative length
        withBlock(nine, 8, std::string("a.bmp\0\0\0", 8)), // more layers than a material has
        Raw(&many, sizeof many) + Raw(&m, sizeof m),       // more materials than the file holds
        Raw(&head, sizeof head) + Raw(&m, 100),            // a cut record
    };
    for (const std::string& bytes : bad) {
        smMTRL_SET set;
        ReadBytes(set, bytes);
        // A refused read must leave the set empty, even when the header and record before the bad
        // part were good.
        EXPECT_EQ(set.count, 0);
    }
    EXPECT_NE(ErrorLog().find("Material set refused"), std::string::npos);
    // The earlier sets are destroyed by now, so a count of 1 means that each of them gave back
    // what it took.
    EXPECT_EQ(TextureList.Add("a.bmp", nullptr)->useCount, 1); // refused reads hold nothing
}

TEST_F(MaterialsTest, ImageMaterialsRegisterInterfaceImagesByIndex) {
    // Registering before the set exists fails with -1 and does not create the set.
    EXPECT_EQ(RegisterImage("image\\a.bmp", nullptr, 0, 0, 0, 1), -1);
    CreateImageMaterials();
    ASSERT_NE(ImageMaterials, nullptr);
    EXPECT_EQ(ImageMaterials->capacity, IMAGE_MATERIALS_MAX);
    EXPECT_EQ(RegisterImage("image\\a.bmp", nullptr, 0, 0, 0, 1), 0);
    EXPECT_EQ(RegisterImage("image\\b.bmp", nullptr, 0, 0, 0, 4), 1);
    // ImageMaterialArray reaches the same materials by the index RegisterImage returned. It
    // becomes null with FreeImageMaterials, so indexes must not be used past that call.
    EXPECT_EQ(ImageMaterialArray[1].blendType, 4);
    EXPECT_EQ(ImageMaterialArray[0].Texture(0)->keepFullSize, 1);
    FreeImageMaterials();
    EXPECT_EQ(ImageMaterialArray, nullptr);
}

} // namespace

TEST(MaterialSetReleaseTest, ReleasingTheSetCurrentInThePipelineLeavesItWithoutMaterials) {
    smMTRL_SET current(4);
    smMTRL_SET other(4);
    MainPipeline.SetMaterials(&current);
    // The pipeline keeps a plain pointer to the set's own array, which would dangle if Release
    // freed the array without clearing it.
    ASSERT_EQ(MainPipeline.materials, current.materials);
    // The unrelated set is released first, while the pipeline still points at the other, to show
    // that only a matching array is cleared.
    other.Release();
    EXPECT_EQ(MainPipeline.materials, current.materials) << "another set leaves the pipeline alone";
    current.Release();
    EXPECT_EQ(MainPipeline.materials, nullptr);
    // The count must go to 0 with the pointer, so that the two never disagree about whether there
    // are materials.
    EXPECT_EQ(MainPipeline.materialCount, 0);
}
