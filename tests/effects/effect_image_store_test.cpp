// The [IMAGE] and [ANIMATION] readers through the platform's INI reads, and the store's rows,
// limits and lookups.
#include "effect_fixture.h"
#include "particle_fixture.h"

#include "effects/objects/effect_files.h"
#include "effects/objects/effect_object_manager.h"
#include "engine/ase_fixture.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/texture_list.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace effect_test {
namespace {

// Each test writes small INI files into its own game folder, has the store read them by path, then
// compares the store's rows with the file text and with the shared ImageMaterials table. gtest
// builds a new fixture for every test, so the store starts without rows each time; tests that need
// an empty store per case make a local one inside their loop.
class EffectImageStoreTest : public ::testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse, so the store goes first and the
    // game folder last.
    testing_support::ScopedGameDir game;
    particle_test::ScopedImageMaterials images{200};
    ScopedEffectState state;
    EffectImageStore store;

    // Gives an empty string when no log was written, so a search for a message fails as an
    // ordinary expectation instead of on a missing file.
    std::string ErrorLog() { return game.dir().exists("error.log") ? game.dir().read("error.log") : ""; }
};

// Every case writes its body as one animation file, reads it into a fresh store and hands row 0 to
// its check. The refused cases have no check and prove instead that the row stayed empty.
TEST_F(EffectImageStoreTest, AnimationFilesReadAsTheirListsGive) {
    WriteImageSet(game.dir(), "Spark", 2);
    float angleBytes;
    // 257 is 0x0101, two bytes of 1. The same byte over the four bytes of a float gives this
    // pattern, which an angle that was not read must still hold.
    std::memset(&angleBytes, 1, sizeof angleBytes);
    const struct {
        const char* what;
        const char* body;
        bool read;
        // Bits for the lists that were read. The three required lists make 7, Size adds 8 and
        // Angle adds 16, so all five give 31. Angle counts only together with Size.
        int lists;
        // Null for the refused cases, so it may be called only after a successful read.
        std::function<void(const EffectAnimation&)> check;
    } cases[] = {
        {"a shorter list leaves 257 in what it does not reach",
         "ImageNum=0,1,2\nDelay=5,6\nBlendValue=10,20,30\n", true, 7,
         [](const EffectAnimation& a) {
             // The assertion returns from the lambda alone, which is enough to stop the indexed
             // reads below from running on too few keys.
             ASSERT_EQ(a.KeyCount(), 3);
             EXPECT_EQ(a.keys[1].delay, 6);
             // ImageNum sets the number of keys. Delay gives two items for three keys, so the
             // third keeps the fill value.
             EXPECT_EQ(a.keys[2].delay, 257);
             EXPECT_EQ(a.keys[2].blend, 30);
             EXPECT_EQ(a.keys[2].size, 257);
         }},
        {"degrees become 4096ths of a turn", "ImageNum=0\nDelay=1\nBlendValue=9\nSize=4\nAngle=90\n", true,
         31,
         [](const EffectAnimation& a) {
             // 90 degrees is a quarter turn: 90 * 4096 / 360 = 1024.
             EXPECT_FLOAT_EQ(a.keys[0].angle, 1024.0f);
             EXPECT_EQ(a.keys[0].size, 4);
         }},
        {"sizes without angles", "ImageNum=0,1\nDelay=1,1\nBlendValue=9,9\nSize=4,8\n", true, 15,
         [](const EffectAnimation& a) { EXPECT_EQ(a.keys[1].size, 8); }},
        {"angles without sizes stay unread", "ImageNum=0\nDelay=1\nBlendValue=9\nAngle=90\n", true, 7,
         [&](const EffectAnimation& a) { EXPECT_EQ(std::memcmp(&a.keys[0].angle, &angleBytes, 4), 0); }},
        {"items are leading decimal digits", "ImageNum= 3x,x,-2\nDelay=7\nBlendValue=300\n", true, 7,
         [](const EffectAnimation& a) {
             // The leading space is skipped and reading stops at the first character that is no
             // digit, so " 3x" gives 3 and "x" gives 0, while a minus sign is honoured.
             EXPECT_EQ(a.keys[0].image, 3);
             EXPECT_EQ(a.keys[1].image, 0);
             EXPECT_EQ(a.keys[2].image, -2);
             // Only the low byte of a blend value is kept: 300 becomes 44.
             EXPECT_EQ(a.keys[0].blend, 300 & 255);
         }},
        {"the data file, start blend and blend type",
         "DataFile=SPARK.INI\nStartBlendValue=77\nBlendType=3\nImageNum=0\nDelay=1\nBlendValue=1\n", true, 7,
         [](const EffectAnimation& a) {
             // The row number of the Spark set, found although the file spells its name in
             // capitals.
             EXPECT_EQ(a.imageSet, 0);
             EXPECT_EQ(a.startBlend, 77);
             EXPECT_EQ(a.blendType, 3);
         }},
        {"an unknown data file", "DataFile=Nothing.ini\nImageNum=0\nDelay=1\nBlendValue=1\n", true, 7,
         [](const EffectAnimation& a) { EXPECT_EQ(a.imageSet, -1); }},
        {"no frames", "Delay=1\nBlendValue=1\n", false, 0, nullptr},
        {"no delays", "ImageNum=0\nBlendValue=1\n", false, 0, nullptr},
        {"no blend values", "ImageNum=0\nDelay=1\n", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        // A store per case keeps the animation under test in row 0, whatever the case before it
        // did.
        EffectImageStore s;
        // Added before the animation, because the DataFile name is turned into a row number while
        // the animation is read and needs a set to match.
        s.AddImageSet("Effect\\ImageData\\Spark.ini");
        EXPECT_EQ(s.AddAnimation(WriteAnimation(game.dir(), "Case", c.body).c_str()), c.read ? 1 : 0)
            << c.what;
        EXPECT_EQ(s.animationCount, c.read ? 1 : 0) << c.what;
        if (!c.read) {
            // The count alone would not show lists left behind by a read that failed halfway, so
            // the row itself is checked too.
            EXPECT_TRUE(s.animations[0].keys.empty()) << c.what << ": the row is left empty";
            EXPECT_EQ(s.animations[0].name[0], 0) << c.what;
            continue;
        }
        const EffectAnimation& a = s.animations[0];
        EXPECT_STREQ(a.name, "Case.ini") << c.what;
        EXPECT_EQ(GetAnimationLists(a), c.lists) << c.what;
        // The checks do not name their case, so the trace adds it to any failure inside them.
        SCOPED_TRACE(c.what);
        c.check(a);
    }
}

// The row is taken only when a read succeeds. Two refusals come first, so the good file must still
// land in row 0, and the refused name must not be found afterwards.
TEST_F(EffectImageStoreTest, ARefusedReadLeavesItsRowToTheNextAdd) {
    const std::string bad = WriteAnimation(game.dir(), "Bad", "ImageNum=0\n");
    const std::string good = WriteAnimation(game.dir(), "Good", "ImageNum=0\nDelay=1\nBlendValue=1\n");
    EXPECT_EQ(store.AddAnimation(bad.c_str()), 0);
    EXPECT_EQ(store.AddAnimation("NoFolder.ini"), 0) << "a path without a folder is refused";
    EXPECT_EQ(store.AddAnimation(good.c_str()), 1);
    EXPECT_STREQ(store.animations[0].name, "Good.ini");
    EXPECT_EQ(store.FindAnimation("Bad.ini"), -1);
}

// Equal names are not merged: each add takes a row of its own, so one small file of each kind is
// enough to fill both tables.
TEST_F(EffectImageStoreTest, TheHundredAndFirstAddIsRefusedAndChangesNothing) {
    const std::string anim = WriteAnimation(game.dir(), "One", "ImageNum=0\nDelay=1\nBlendValue=1\n");
    const std::string set = WriteImageSet(game.dir(), "Dot", 1);
    // The animation limit bounds the loop but image sets are added in it as well, so the later
    // check of imageSetCount holds only while both limits are equal.
    for (int i = 0; i < EFFECT_ANIMATION_MAX; ++i) {
        ASSERT_EQ(store.AddAnimation(anim.c_str()), 1);
        ASSERT_EQ(store.AddImageSet(set.c_str()), 1);
    }
    // Taken once the tables are full, so that a refused set which still registered its material
    // would show as a higher count.
    const int materials = ImageMaterials->count;
    EXPECT_EQ(store.AddAnimation(anim.c_str()), 0);
    EXPECT_EQ(store.AddImageSet(set.c_str()), 0);
    EXPECT_EQ(store.animationCount, EFFECT_ANIMATION_MAX);
    EXPECT_EQ(store.imageSetCount, EFFECT_IMAGE_SET_MAX);
    EXPECT_EQ(ImageMaterials->count, materials) << "nothing registered";
}

// The set is added twice and takes rows 0 and 1; the lookup must answer 0.
TEST_F(EffectImageStoreTest, LookupsIgnoreCaseAndFindTheFirstOfTwoEqualNames) {
    const std::string set = WriteImageSet(game.dir(), "Twice", 1);
    store.AddImageSet(set.c_str());
    store.AddImageSet(set.c_str());
    store.AddAnimation(
        WriteAnimation(game.dir(), "NormalHit1", "ImageNum=0\nDelay=1\nBlendValue=1\n").c_str());
    EXPECT_EQ(store.FindImageSet("TWICE.ini"), 0);
    EXPECT_EQ(store.FindAnimation("normalhit1.INI"), 0);
    EXPECT_EQ(store.FindAnimation("NormalHit2.ini"), -1);
    // A null name is answered like an unknown one, so callers may pass it on unchecked.
    EXPECT_EQ(store.FindAnimation(nullptr), -1);
}

TEST_F(EffectImageStoreTest, AnImageSetRegistersItsNumberedFramesAsOneMaterial) {
    const struct {
        const char* name;
        int count;
        // Follows from the extension of the name: .bmp frames get 2 and .tga frames get 1.
        int blend;
    } cases[] = {{"Effect\\ImageData\\hit\\Hit.bmp", 3, 2}, {"Effect\\ImageData\\glow\\glow.TGA", 2, 1}};
    for (const auto& c : cases) {
        EffectImageStore s;
        // Written in lower case with forward slashes, then asked for with capitals and
        // backslashes. Both spellings must reach the same file.
        game.dir().write("effect/imagedata/case.ini", std::string("[IMAGE]\nName=") + c.name +
                                                          "\nCount=" + std::to_string(c.count) + "\n");
        ASSERT_EQ(s.AddImageSet("Effect\\ImageData\\case.ini"), 1);
        const EffectImageSet& set = s.imageSets[0];
        EXPECT_STREQ(set.name, "case.ini");
        EXPECT_EQ(set.count, c.count);
        // Stops the test before a row number of -1 is used as an index into the materials.
        ASSERT_GE(set.image, 0) << c.name;
        const smMTRL& m = ImageMaterials->materials[set.image];
        EXPECT_EQ(m.frameCount, c.count) << c.name;
        EXPECT_EQ(m.blendType, c.blend) << c.name;
        EXPECT_EQ(m.twoSided, 1) << c.name;
        EXPECT_EQ(m.frameMode, 0) << c.name;
        // Everything before the first dot, folder included; the frame number goes between this and
        // the extension.
        const std::string base = std::string(c.name).substr(0, std::string(c.name).find('.'));
        const std::string extension = c.blend == 2 ? ".bmp" : ".tga";
        // Frames are numbered from 1: Hit.bmp with Count=3 gives Hit1.bmp, Hit2.bmp and Hit3.bmp.
        // The comparison minds case, so the base must keep its capitals while .TGA comes out as
        // .tga.
        for (int i = 0; i < c.count; ++i) {
            const smTEXTURE_ENTRY* e = m.Frame(i);
            ASSERT_NE(e, nullptr) << c.name;
            EXPECT_STREQ(e->name, (base + std::to_string(i + 1) + extension).c_str());
        }
    }
}

// 31 is the first count over the limit. The set is still accepted, and the cut must reach both the
// store's row and the registered material, or the two would disagree on how many frames exist.
TEST_F(EffectImageStoreTest, ACountAboveThirtyIsCutToThirtyAndLogged) {
    game.dir().write("effect/imagedata/many.ini", "[IMAGE]\nName=Effect\\ImageData\\m\\m.bmp\nCount=31\n");
    ASSERT_EQ(store.AddImageSet("Effect\\ImageData\\many.ini"), 1);
    EXPECT_EQ(store.imageSets[0].count, EFFECT_IMAGE_FRAMES_MAX);
    EXPECT_EQ(ImageMaterials->materials[store.imageSets[0].image].frameCount, EFFECT_IMAGE_FRAMES_MAX);
    EXPECT_NE(ErrorLog().find("Count 31 cut to 30 frames"), std::string::npos);
}

// Unlike an animation that lacks its lists, an unusable image set still takes a row and the add
// returns 1. Its image of -1 is what tells that there is no material behind it.
TEST_F(EffectImageStoreTest, AnImageSetOfAnotherKindOrMissingRegistersNothingAndKeepsNoImage) {
    game.dir().write("effect/imagedata/png.ini", "[IMAGE]\nName=Effect\\ImageData\\p\\p.png\nCount=2\n");
    const int materials = ImageMaterials->count;
    EXPECT_EQ(store.AddImageSet("Effect\\ImageData\\png.ini"), 1);
    EXPECT_EQ(store.AddImageSet("Effect\\ImageData\\absent.ini"), 1);
    EXPECT_EQ(store.imageSetCount, 2);
    EXPECT_EQ(store.imageSets[0].image, -1);
    EXPECT_EQ(store.imageSets[1].image, -1);
    EXPECT_STREQ(store.imageSets[1].name, "absent.ini");
    EXPECT_EQ(ImageMaterials->count, materials);
}

TEST_F(EffectImageStoreTest, AResetEmptiesEveryRow) {
    store.AddImageSet(WriteImageSet(game.dir(), "Dot", 1).c_str());
    store.AddAnimation(
        WriteAnimation(game.dir(), "A", "DataFile=Dot.ini\nImageNum=0\nDelay=1\nBlendValue=1\n").c_str());
    // The lookup goes from the animation to its image set's row and from there to the material
    // number.
    EXPECT_EQ(store.AnimationImage(0), store.imageSets[0].image);
    store.Reset();
    EXPECT_EQ(store.imageSetCount, 0);
    EXPECT_EQ(store.animationCount, 0);
    // An emptied row holds image 0, not the -1 of a set without a material, so a bare row does not
    // tell whether it is in use; the count does.
    EXPECT_EQ(store.imageSets[0].image, 0);
    EXPECT_TRUE(store.animations[0].keys.empty());
    EXPECT_EQ(store.animations[0].lists, 0);
    EXPECT_EQ(store.Animation(0), nullptr);
    EXPECT_EQ(store.AnimationImage(0), -1);
}

// The effect manager's particle textures and models, every row: each file present, each slot's
// model, end frame and material blends after the load.
TEST_F(EffectImageStoreTest, TheResourceLoadFillsEveryTextureAndModelSlotAsItsRowSays) {
    // EffectObjects outlives the test. Freeing in a destructor also covers an ASSERT that returns
    // early, and the nulled pointers keep a later load from meeting deleted models.
    struct FreeModels {
        ~FreeModels() {
            for (smMODEL*& m : EffectObjects.models) {
                delete m;
                m = nullptr;
            }
            delete EffectObjects.missileModel;
            EffectObjects.missileModel = nullptr;
        }
    } freeModels;
    testing_support::ScopedBytes<decltype(EffectObjects.particleTextures)> textures{
        EffectObjects.particleTextures};
    testing_support::ScopedBytes<decltype(EffectObjects.endFrames)> endFrames{EffectObjects.endFrames};
    ForgetReportedEffectFiles();
    const struct {
        const char* file;
        int blend;
    } particles[] = {{"dust.tga", 4},  {"bubble.tga", 4}, {"Red.tga", 4},
                     {"Blue.tga", 4},  {"cc.tga", 4},     {"Fire.tga", 4},
                     {"flare.tga", 4}, {"bkh0.tga", 3},   {"Red_QVXimsi.tga", 3}};
    // One letter is no picture, but the checks concern only the registered names and blends. The
    // order of the list is the order of the texture slots.
    for (const auto& t : particles)
        game.dir().write(std::string("Effect/ImageData/Particle/") + t.file, "x");

    // Two materials, so that "first lamp" and "every material lamp" differ.
    const std::string ase =
        ase_test::Scene(10) +
        ase_test::MaterialList(2, ase_test::Material(0, "a", "a.bmp") + ase_test::Material(1, "b", "b.bmp")) +
        ase_test::Object{}.Text();
    // INI rows reach their model through a small file that names it, SKELETON and SKINNED rows
    // load an ASE file directly, and a NONE row must stay null.
    enum Kind { INI, SKELETON, SKINNED, NONE };
    // The expected change to the materials: LAMP sets both to 4, FIRST_LAMP only the first, SHADOW
    // sets both to 3, and KEPT leaves both alone.
    enum Blend { KEPT, LAMP, FIRST_LAMP, SHADOW };
    const struct {
        int slot;
        Kind kind;
        const char* file; // under Effect/ObjAnimationData
        // For INI rows the number is written into the file as AnimationEnd and differs from row to
        // row, so a value landing in the wrong slot shows. The 120 and 210 of the skinned rows are
        // written nowhere here and must come from the load itself.
        int endFrame;
        Blend blend;
    } rows[] = {
        {0, INI, "GameStart/GameStart1.ini", 11, FIRST_LAMP},
        {1, INI, "GroundPike/GroundPike.ini", 12, KEPT},
        {2, INI, "PhysicalAbsorb/PhysicalAbsorb.ini", 13, FIRST_LAMP},
        {3, INI, "PikeWind/bong.ini", 14, LAMP},
        {4, SKELETON, "ScoutHawk/Hawk-ani.ASE", 0, KEPT},
        {5, SKINNED, "ScoutHawk/Hawk-ani.ASE", 120, KEPT},
        {6, INI, "WindArrow/WindArrow.ini", 16, LAMP},
        {7, INI, "ArrowRage/ArrowRage.ini", 17, LAMP},
        {8, INI, "test/test.ini", 18, LAMP},
        {9, INI, "MechanicBomb/MechanicBomb.ini", 19, LAMP},
        {10, INI, "Roar/Roar.ini", 20, LAMP},
        {11, INI, "MonsterWeb/WebShot.ini", 21, LAMP},
        {12, INI, "MonsterWeb/WebHit.ini", 22, LAMP},
        {13, INI, "Avalanche/avalanche.ini", 23, LAMP},
        {14, SKELETON, "Falcon/FalconAni.ase", 0, KEPT},
        {15, SKINNED, "Falcon/FalconAni.ase", 210, LAMP},
        {16, INI, "BrutalSwing/BrutalSwing1.ini", 26, LAMP},
        {17, INI, "BrutalSwing/BrutalSwing2.ini", 27, LAMP},
        {18, INI, "MonsterHeadCutter/HeadCutterHit1.ini", 28, LAMP},
        {19, INI, "MonsterIBomber/MonsterIBomber.ini", 29, LAMP},
        {20, NONE, nullptr, 0, KEPT},
        {21, INI, "MonsterHeadCutter/HeadCutterHit2.ini", 31, LAMP},
        {22, INI, "OmiCron/omicronHit1.ini", 32, KEPT},
        {23, INI, "Stygianlord/StygianlordShot1.ini", 33, KEPT},
        {24, INI, "Shadow/ShadowShot1.ini", 34, SHADOW},
        {25, SKELETON, "Falcon/FalconAni.ase", 0, KEPT},
        {26, SKINNED, "GoldenFalcon/g-falcon01.ASE", 120, KEPT},
    };
    const std::string folder = "Effect/ObjAnimationData/";
    for (const auto& r : rows) {
        if (r.kind == INI) {
            // Each INI row names a model file of its own, such as Models/m3.ase for slot 3.
            const std::string model = "Models/m" + std::to_string(r.slot) + ".ase";
            game.dir().write(model, ase);
            game.dir().write(folder + r.file, "[3DANIMATION]\nDataName=" + model +
                                                  "\nAnimationEnd=" + std::to_string(r.endFrame) + "\n");
        } else if (r.kind != NONE) {
            // Rows that share an ASE file write it again with the same text, so the repeats change
            // nothing.
            game.dir().write(folder + r.file, ase);
        }
    }
    game.dir().write(folder + "Missile/Mis.ase", ase);

    ASSERT_EQ(EffectObjects.LoadResources(), 1);
    ForgetReportedEffectFiles();

    for (int i = 0; i < EFFECT_PARTICLE_TEXTURES; ++i) {
        SCOPED_TRACE(particles[i].file);
        const smMTRL* named = ImageMaterials->FindByTextureName(
            (std::string("Effect\\ImageData\\Particle\\") + particles[i].file).c_str());
        ASSERT_NE(named, nullptr);
        // The slot stores a row number in ImageMaterials, worked out here from the distance
        // between the found row and the start of the table.
        EXPECT_EQ(EffectObjects.particleTextures[i], int(named - ImageMaterials->materials));
        EXPECT_EQ(named->blendType, particles[i].blend);
    }
    for (const auto& r : rows) {
        SCOPED_TRACE(r.slot);
        smMODEL* m = EffectObjects.models[r.slot];
        if (r.kind == NONE) {
            EXPECT_EQ(m, nullptr);
            continue;
        }
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(EffectObjects.endFrames[r.slot], r.endFrame);
        // For a skeleton only its presence and its end frame of 0 matter, so its materials are not
        // looked at.
        if (r.kind == SKELETON) continue;
        ASSERT_NE(m->materials, nullptr);
        // Guards the reads of mt[0] and mt[1] below.
        ASSERT_GE(m->materials->count, 2);
        const smMTRL* mt = m->materials->materials;
        // -1 stands for a kept material: FIRST_LAMP gives 4 and -1, SHADOW gives 3 and 3. A kept
        // one is checked only to differ from 4, not for its exact value.
        const int first = r.blend == LAMP || r.blend == FIRST_LAMP ? 4 : r.blend == SHADOW ? 3 : -1;
        const int second = r.blend == LAMP ? 4 : r.blend == SHADOW ? 3 : -1;
        if (first >= 0)
            EXPECT_EQ(mt[0].blendType, first);
        else
            EXPECT_NE(mt[0].blendType, 4);
        if (second >= 0)
            EXPECT_EQ(mt[1].blendType, second);
        else
            EXPECT_NE(mt[1].blendType, 4);
        if (r.blend == SHADOW) EXPECT_FLOAT_EQ(mt[1].selfIllum, 1.0f);
    }
    EXPECT_NE(EffectObjects.missileModel, nullptr);
}

// A skinned model loads from its own file even when the skeleton it is bound to is missing.
TEST_F(EffectImageStoreTest, AModelWhoseSkeletonIsMissingStillLoads) {
    // Frees the global models on every way out of the test, early returns included.
    struct FreeModels {
        ~FreeModels() {
            for (smMODEL*& m : EffectObjects.models) {
                delete m;
                m = nullptr;
            }
            delete EffectObjects.missileModel;
            EffectObjects.missileModel = nullptr;
        }
    } freeModels;
    testing_support::ScopedBytes<decltype(EffectObjects.particleTextures)> textures{
        EffectObjects.particleTextures};
    testing_support::ScopedBytes<decltype(EffectObjects.endFrames)> endFrames{EffectObjects.endFrames};
    ForgetReportedEffectFiles();
    // The only effect file this test writes, so the load must also return 1 when nearly everything
    // it asks for is absent.
    game.dir().write("Effect/ObjAnimationData/GoldenFalcon/g-falcon01.ASE",
                     ase_test::Scene(10) + ase_test::Object{}.Text());
    ASSERT_EQ(EffectObjects.LoadResources(), 1);
    ForgetReportedEffectFiles();
    // The skeleton comes from a different file than the model, and that file was not written, so
    // its slot stays null.
    EXPECT_EQ(EffectObjects.models[GOLDEN_FALCON_SKELETON_SLOT], nullptr);
    EXPECT_NE(EffectObjects.models[GOLDEN_FALCON_MODEL_SLOT], nullptr);
    // The end frame is set although there is no skeleton to bind to.
    EXPECT_EQ(EffectObjects.endFrames[GOLDEN_FALCON_MODEL_SLOT], 120);
}

} // namespace
} // namespace effect_test
