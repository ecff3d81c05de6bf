// The effect resource registry over a scratch game folder: what the scan registers (images, models,
// skeleton pairs) and in what order, what it leaves out, the lookups and their blend kinds, the
// limits, a rescan that reuses what was loaded, and the numbered frame images of a face.
#include "../engine/ase_fixture.h"
#include "../engine/image_files.h"
#include "live_effect_fixture.h"

#include "engine/model.h"
#include "engine/texture_list.h"

#include <string>
#include <vector>

namespace live_effect_test {
namespace {

using ase_test::Material;
using ase_test::MaterialList;
using ase_test::Object;
using ase_test::Scene;

// One mesh whose material 0 uses skin.bmp, so a test that loads the model can put that texture
// beside it.
std::string BoxModel() {
    Object box;
    box.extra = "\t*MATERIAL_REF 0\n";
    return Scene(0) + MaterialList(1, Material(0, "m", "skin.bmp")) + box.Text();
}

// Two bones and a mesh bound to the second.
std::string BonedModel() {
    Object root;
    root.name = "Bip01";
    Object hand;
    hand.name = "Bip01 Hand";
    hand.parent = "Bip01";
    Object skin;
    skin.name = "wing";
    // The assignments name the bone by its text, one for each of the three vertices, so the count
    // above them and the name of the hand object have to change together with them.
    skin.extra = "\t*MATERIAL_REF 0\n\t*PHYSIQUE {\n\t\t*PHYSIQUE_NUMVERTEXASSIGNMENT 3\n"
                 "\t\t*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 0\t\"Bip01 Hand\"\n"
                 "\t\t*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 1\t\"Bip01 Hand\"\n"
                 "\t\t*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 2\t\"Bip01 Hand\"\n\t}\n";
    return Scene(0) + MaterialList(1, Material(0, "m", "skin.bmp")) + root.Text() + hand.Text() + skin.Text();
}

// Gives each test a scratch game folder, a material set of its own and no current skeleton. Tests
// write files through Image and Text, run a scan, then compare the registry as text through
// Records.
class EffectResourcesTest : public LiveEffectFixture {
  protected:
    ScopedImages images;
    // Models are read from their .ase text. The .smd files written below hold a plain sentence and
    // no model, so they must not be opened as one.
    ScopedValue<int> smd{UseSmdFiles, 0};

    // The base set-up comes first. The reserved image must be registered before a scan, because
    // index 0 also means "no image" to the tests that check for an index above 0.
    void SetUp() override {
        LiveEffectFixture::SetUp();
        SetCurrentSkeleton(nullptr);
        // Material 0 draws nothing: the tests' images must not land there.
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
    }
    void TearDown() override { SetCurrentSkeleton(nullptr); }

    // Writes a white 2 x 2 bitmap whatever the extension says, so files named .tga or .txt hold
    // the same bytes.
    void Image(const std::string& path) { game.dir().write(path, image_files::SolidBmp(2, 2, 0xFFFFFF)); }
    void Text(const std::string& path, const std::string& text) { game.dir().write(path, text); }

    // Gives one "name kind" string per record, in registry order. The kinds met here are 100 for
    // an image, 200 for a plain model, 300 for a model bound to a skeleton and 400 for the
    // skeleton itself.
    static std::vector<std::string> Records() {
        std::vector<std::string> out;
        for (int i = 0; i < EffectResourceCount; ++i)
            out.push_back(std::string(EffectResources[i].name) + " " +
                          std::to_string(EffectResources[i].kind));
        return out;
    }
    std::string ErrorLog() { return game.dir().read("error.log"); }
};

TEST_F(EffectResourcesTest, TheScanRegistersImagesModelsAndSkeletonPairsInFolderOrder) {
    Image("image/dovarada/assaeffect/first.tga");
    Image("effect/assaeffect/flare.tga");
    Image("effect/assaeffect/sub/.tga");  // four characters: not looked at
    Image("effect/assaeffect/sub/a.tga"); // five: registered
    Image("effect/assaeffect/sub/Glow.bmp");
    Image("effect/assaeffect/sub/notes.txt");
    Image("effect/assaeffect/.hidden/secret.tga");
    Text("effect/assaeffect/models/Spin.ase", BoxModel());
    Text("effect/assaeffect/models/Spin.smd", "the binary form of the same model");
    Image("effect/assaeffect/models/skin.bmp"); // a model's own texture
    Text("effect/assaeffect/bones/b_Walker.ASE", BonedModel());
    Image("effect/assaeffect/bones/skin.bmp");

    EXPECT_EQ(InitLiveEffects(), 1);
    // The image folder is scanned first, then the effect folder depth first by name without regard
    // to case: bones, flare.tga, models, sub. Spin.ase and Spin.smd make one record, b_Walker.ASE
    // makes two with the extension in lower case, and the skin.bmp files are left out because they
    // lie in model folders.
    EXPECT_EQ(Records(),
              (std::vector<std::string>{"first.tga 100", "b_Walker.ase 400", "Walker.ase 300",
                                        "flare.tga 100", "Spin.ase 200", "a.tga 100", "Glow.bmp 100"}));
    EXPECT_STREQ(EffectResources[1].path, "Effect\\AssaEffect\\bones\\b_Walker.ase");
    // Both records of a pair point to the one file: the skeleton keeps the b_ name, and the model
    // gets the name without it.
    EXPECT_STREQ(EffectResources[2].path, EffectResources[1].path);
    EXPECT_STREQ(EffectResources[4].path, "Effect\\AssaEffect\\models\\Spin.ase");
    for (int i = 0; i < EffectResourceCount; ++i)
        EXPECT_EQ(EffectResources[i].loaded, 1)
            << EffectResources[i].name << ": everything is loaded by the scan";

    // Names are compared without regard to case, and both plain models and skeletons count as
    // known models.
    EXPECT_TRUE(IsModelResourceKnown("SPIN.ase"));
    EXPECT_TRUE(IsModelResourceKnown("b_walker.ase"));
    EXPECT_FALSE(IsModelResourceKnown("flare.tga"));
    // The folder is asked for with its search pattern, the same form that ScanEffectFolder takes.
    EXPECT_TRUE(IsModelFolder("Effect\\AssaEffect\\models\\*.*"));
    EXPECT_FALSE(IsModelFolder("Effect\\AssaEffect\\sub\\*.*"));

    smMODEL* walker = GetEffectModel("WALKER.ase", 1);
    auto* skeleton = static_cast<smMODEL*>(GetEffectResource("b_walker.ASE", 1));
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(skeleton, nullptr);
    // The two records load different parts of the file: the bones are found in the skeleton and
    // not in the model, which reaches them through its skeleton pointer.
    EXPECT_EQ(walker->skeleton, skeleton);
    EXPECT_NE(skeleton->FindMesh("Bip01 Hand"), nullptr);
    EXPECT_EQ(walker->FindMesh("Bip01 Hand"), nullptr);
    EXPECT_NE(GetEffectModel("spin.ase", 1), nullptr);
    EXPECT_GT(GetEffectImage("glow.BMP", 4), 0);
    EXPECT_EQ(GetEffectImage("skin.bmp", 4), 0);
    EXPECT_EQ(GetEffectImage("spin.ase", 4), 0) << "a model has no material index";
    EXPECT_EQ(GetEffectModel("flare.tga", 4), nullptr);
    EXPECT_EQ(GetEffectResource("missing.tga", 4), nullptr);
}

TEST_F(EffectResourcesTest, AnSmdAloneNamesItsModelWithAseAndMakesAModelFolder) {
    Text("effect/assaeffect/smd/Solo.smd", "the binary form of a model");
    Image("effect/assaeffect/smd/skin2.tga");
    Text("effect/assaeffect/bones/b_Big_Wing.ase", BonedModel());
    ScanEffectResources();
    // The binary file is recorded under the .ase name although no Solo.ase exists on disk, and
    // skin2.tga beside it is skipped as a model's texture. Just the leading b_ is cut from a
    // skeleton's name, so Big_Wing keeps its underscore.
    EXPECT_EQ(Records(),
              (std::vector<std::string>{"b_Big_Wing.ase 400", "Big_Wing.ase 300", "Solo.ase 200"}));
    EXPECT_STREQ(EffectResources[2].path, "Effect\\AssaEffect\\smd\\Solo.ase");
    EXPECT_TRUE(IsModelFolder("Effect\\AssaEffect\\smd\\*.*"));
    ClearEffectResources();
    EXPECT_EQ(EffectResourceCount, 0);
    EXPECT_EQ(GetEffectResource("Big_Wing.ase", 1), nullptr) << "a cleared registry knows nothing";
}

TEST_F(EffectResourcesTest, TheFirstImageOfANameWinsItsLookups) {
    Image("effect/assaeffect/a1/dup.tga");
    Image("effect/assaeffect/a2/dup.tga");
    ScanEffectResources();
    ASSERT_EQ(EffectResourceCount, 2) << "images are not tested for duplicates";
    // Both files have a record, but a lookup by name stops at the first, here the one from folder
    // a1, which is scanned before a2.
    EXPECT_EQ(GetEffectResource("DUP.tga", 4), EffectResources[0].handle);
}

TEST_F(EffectResourcesTest, ALookupLoadsWhatTheScanLeftUnloaded) {
    // With preloading off the scan fills in names, kinds and paths but leaves the records
    // unloaded.
    ScopedValue<int> preload{EffectResourcePreload, 0};
    Text("effect/assaeffect/bones/b_Walker.ASE", BonedModel());
    Image("effect/assaeffect/flare.tga");
    ScanEffectResources();
    ASSERT_EQ(Records(), (std::vector<std::string>{"b_Walker.ase 400", "Walker.ase 300", "flare.tga 100"}));
    for (int i = 0; i < EffectResourceCount; ++i)
        EXPECT_EQ(EffectResources[i].loaded, 0) << EffectResources[i].name;
    // Asking for record 1 also loads record 0, since the model needs its skeleton to bind to. The
    // image in record 2 stays unloaded until it is asked for by name.
    smMODEL* walker = GetEffectModel("walker.ase", 1);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(EffectResources[0].loaded, 1) << "the skeleton before it is loaded first";
    EXPECT_EQ(walker->skeleton, EffectResources[0].handle);
    EXPECT_EQ(EffectResources[2].loaded, 0);
    EXPECT_GT(GetEffectImage("flare.tga", 4), 0);
    EXPECT_EQ(EffectResources[2].loaded, 1);
}

TEST_F(EffectResourcesTest, EveryLookupSetsTheBlendKindForAllItsUsers) {
    Image("effect/assaeffect/flare.tga");
    Text("effect/assaeffect/models/Spin.ase", BoxModel());
    InitLiveEffects();
    const int flare = GetEffectImage("flare.tga", 4);
    ASSERT_GT(flare, 0);
    // A reference into the shared material set, so it shows what the later lookups write: 4 after
    // the first, 1 after the second. The last lookup decides how the image blends for everyone who
    // uses it.
    smMTRL& m = ImageMaterials->materials[flare];
    EXPECT_EQ(m.blendType, 4);
    EXPECT_EQ(m.twoSided, 1);
    EXPECT_EQ(GetEffectImage("flare.tga", 1), flare);
    EXPECT_EQ(m.blendType, 1);
    // For a model the kind goes into its own materials, again with the last lookup winning: 5,
    // then 2.
    smMODEL* spin = GetEffectModel("Spin.ase", 5);
    ASSERT_TRUE(spin && spin->materials && spin->materials->count > 0);
    EXPECT_EQ(spin->materials->materials[0].blendType, 5);
    GetEffectModel("Spin.ase", 2);
    EXPECT_EQ(spin->materials->materials[0].blendType, 2);
}

TEST_F(EffectResourcesTest, TheCreatorsBlendTypePicksTheBlendKindOfTheFacesMaterial) {
    Image("effect/assaeffect/flare.tga");
    InitLiveEffects();
    // lamp, alpha, colour, shadow, additive colour, inverse shadow; anything else 0.
    const struct {
        int type, kind;
    } cases[] = {{0, 4}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 6}, {6, 0}, {-1, 0}};
    for (const auto& c : cases) {
        // The effects share the one flare material, so its blend kind has to be read before the
        // next case overwrites it. Type 4, for example, gives kind 5, and the unknown types 6 and
        // -1 give 0.
        const int slot = CreateFileEffect(10, "flare.tga", nullptr, nullptr, 0, c.type);
        ASSERT_GE(slot, 0) << c.type;
        const int material = LiveEffectTable[slot]->Face.material;
        ASSERT_GT(material, 0) << c.type;
        EXPECT_EQ(ImageMaterials->materials[material].blendType, c.kind) << "blend type " << c.type;
    }
}

TEST_F(EffectResourcesTest, ASkeletonPairNeedsRoomForBothRecords) {
    Text("effect/assaeffect/bones/B_Walker.ase", BonedModel()); // the prefix in any case
    Image("effect/assaeffect/bones2/late.tga");
    // Set by hand to leave one free record. The pair needs two, so neither half is added and the
    // log names the file; half a pair would leave a model without its skeleton or a skeleton
    // without its model.
    EffectResourceCount = EFFECT_RESOURCE_MAX - 1;
    ScanEffectFolder("Effect\\AssaEffect\\bones\\*.*", 1);
    EXPECT_EQ(EffectResourceCount, EFFECT_RESOURCE_MAX - 1);
    EXPECT_NE(ErrorLog().find("B_Walker.ase"), std::string::npos);
    ScanEffectFolder("Effect\\AssaEffect\\bones2\\*.*", 0);
    EXPECT_EQ(EffectResourceCount, EFFECT_RESOURCE_MAX) << "one image still fits";
    // The same image would be added a second time if there were room, as images are not tested for
    // duplicates, so the unchanged count is due to the limit.
    ScanEffectFolder("Effect\\AssaEffect\\bones2\\*.*", 0);
    EXPECT_EQ(EffectResourceCount, EFFECT_RESOURCE_MAX) << "a full registry adds nothing";
}

TEST_F(EffectResourcesTest, LongNamesAndPathsAreRefusedWithALine) {
    // One character is kept for the terminating zero and four for ".tga", so this name fills the
    // buffer exactly and the one with an added x is one too long.
    const std::string fits(EFFECT_RESOURCE_NAME_SIZE - 1 - 4, 'n');
    Image("effect/assaeffect/" + fits + ".tga");
    Image("effect/assaeffect/" + fits + "x.tga");
    // Two folder names of 250 characters are each short enough for a file system, but together
    // they make a path of more than 500.
    const std::string deep = "effect/assaeffect/" + std::string(250, 'd') + "/" + std::string(250, 'e') + "/";
    Image(deep + "deep.tga");
    InitLiveEffects();
    EXPECT_EQ(Records(), std::vector<std::string>{fits + ".tga 100"});
    EXPECT_NE(ErrorLog().find("name too long"), std::string::npos);
    EXPECT_NE(ErrorLog().find("path too long"), std::string::npos);
    EXPECT_EQ(GetEffectResource((fits + "x.tga").c_str(), 4), nullptr);
}

TEST_F(EffectResourcesTest, ARescanReusesTheImagesAndModelsAlreadyLoaded) {
    Image("effect/assaeffect/flare.tga");
    Text("effect/assaeffect/models/Spin.ase", BoxModel());
    InitLiveEffects();
    const int flare = GetEffectImage("flare.tga", 4);
    smMODEL* spin = GetEffectModel("Spin.ase", 4);
    // Taken after the first scan and its lookups, so a second registration during the rescan would
    // show up as a higher count.
    const int materials = ImageMaterials->count;
    InitLiveEffects();
    EXPECT_EQ(GetEffectImage("flare.tga", 4), flare);
    EXPECT_EQ(GetEffectModel("Spin.ase", 4), spin);
    EXPECT_EQ(ImageMaterials->count, materials) << "no image registered a second time";

    // A new material set (a new entry into play): the image is registered in it again.
    images.Renew();
    RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
    InitLiveEffects();
    const int again = GetEffectImage("flare.tga", 4);
    ASSERT_GT(again, 0);
    EXPECT_STREQ(ImageMaterials->materials[again].Texture(0)->name, "Effect\\AssaEffect\\flare.tga");
    EXPECT_EQ(GetEffectModel("Spin.ase", 4), spin);
    // Without a rescan a lookup notices the replaced set too, and loads the image as the scan does.
    ScopedValue<int (*)(smTEXTURE_ENTRY*, int, int)> loader{TextureEntryLoader,
                                                            [](smTEXTURE_ENTRY* e, int, int) {
                                                                e->width = 2;
                                                                return 1;
                                                            }};
    images.Renew();
    RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
    // Takes index 1, so the flare has to land on 2. A lookup that trusted an index remembered from
    // the earlier set could return another image's material.
    RegisterImage("other.bmp", nullptr, 0, 0, 0, 4);
    const int third = GetEffectImage("flare.tga", 4);
    EXPECT_EQ(third, 2);
    EXPECT_STREQ(ImageMaterials->materials[third].Texture(0)->name, "Effect\\AssaEffect\\flare.tga");
    EXPECT_EQ(ImageMaterials->materials[third].Texture(0)->width, 2);
}

TEST_F(EffectResourcesTest, NumberedFrameImagesFollowTheEffectsFileName) {
    // Ten files exist, the last numbered 10, so the count of nine expected below comes from how
    // the names are built and not from the files on disk.
    for (int i = 1; i <= 10; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "effect/assaeffect/star01Y_%02d.bmp", i);
        Image(name);
    }
    for (const char* name : {"ring_03.bmp", "ring_04.bmp", "ring_06.bmp", "plain.tga", "xa.tga"})
        Image(std::string("effect/assaeffect/") + name);
    InitLiveEffects();
    // The digit before the dot is the first frame number and is replaced by the following ones.
    // From ring_03.bmp the frames are 03 and 04; 05 is not there, so 06 is not reached.
    struct Case {
        const char* file;
        int frames;
    } cases[] = {{"star01Y_01.bmp", 9}, // the tenth name would be star01Y_010.bmp
                 {"ring_03.bmp", 2},    // stops at the first missing number
                 {"plain.tga", 0},      // 'n' before the dot counts as 0: "plai0.tga"
                 {"xa.tga", 0},
                 {"Bone", 0}};
    for (const Case& c : cases) {
        const int slot = CreateFileEffect(10, c.file, nullptr, nullptr, 0, 0);
        ASSERT_GE(slot, 0) << c.file;
        cASSAEFFECT* e = LiveEffectTable[slot];
        // Finding no frames is not a failure: the call returns 1 for plain.tga and for Bone too,
        // with a count of 0.
        EXPECT_EQ(LoadEffectFrameTextures(e), 1);
        EXPECT_EQ(e->AniCount, c.frames) << c.file;
        if (c.frames) {
            // Numbering starts at the effect's own number, so its own image is the first frame.
            EXPECT_EQ(e->AniMaterial[0], GetEffectImage(c.file, 4));
        }
    }
    // Loaded twice, the list never passes its ten entries.
    cASSAEFFECT* e = LiveEffectTable[CreateFileEffect(10, "star01Y_01.bmp", nullptr, nullptr, 0, 0)];
    // A load appends to the list and does not restart it: nine frames from the first call and one
    // from the second fill the ten entries, and the rest are dropped.
    LoadEffectFrameTextures(e);
    LoadEffectFrameTextures(e);
    EXPECT_EQ(e->AniCount, EFFECT_ANI_MATERIAL_MAX);
}

} // namespace
} // namespace live_effect_test
