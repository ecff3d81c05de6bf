// The [IMAGE] and [ANIMATION] readers through the platform's INI reads, and the store's rows,
// limits and lookups.
#include "effect_fixture.h"
#include "particle_fixture.h"

#include "engine/materials.h"
#include "engine/texture_list.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace effect_test {
namespace {

class EffectImageStoreTest : public ::testing::Test {
  protected:
    testing_support::ScopedGameDir game;
    particle_test::ScopedImageMaterials images{200};
    ScopedEffectState state;
    EffectImageStore store;

    std::string ErrorLog() { return game.dir().exists("error.log") ? game.dir().read("error.log") : ""; }
};

TEST_F(EffectImageStoreTest, AnimationFilesReadAsTheirListsGive) {
    WriteImageSet(game.dir(), "Spark", 2);
    float angleBytes;
    std::memset(&angleBytes, 1, sizeof angleBytes);
    const struct {
        const char* what;
        const char* body;
        bool read;
        int lists;
        std::function<void(const EffectAnimation&)> check;
    } cases[] = {
        {"a shorter list leaves 257 in what it does not reach",
         "ImageNum=0,1,2\nDelay=5,6\nBlendValue=10,20,30\n", true, 7,
         [](const EffectAnimation& a) {
             ASSERT_EQ(a.KeyCount(), 3);
             EXPECT_EQ(a.keys[1].delay, 6);
             EXPECT_EQ(a.keys[2].delay, 257);
             EXPECT_EQ(a.keys[2].blend, 30);
             EXPECT_EQ(a.keys[2].size, 257);
         }},
        {"degrees become 4096ths of a turn", "ImageNum=0\nDelay=1\nBlendValue=9\nSize=4\nAngle=90\n", true,
         31,
         [](const EffectAnimation& a) {
             EXPECT_FLOAT_EQ(a.keys[0].angle, 1024.0f);
             EXPECT_EQ(a.keys[0].size, 4);
         }},
        {"sizes without angles", "ImageNum=0,1\nDelay=1,1\nBlendValue=9,9\nSize=4,8\n", true, 15,
         [](const EffectAnimation& a) { EXPECT_EQ(a.keys[1].size, 8); }},
        {"angles without sizes stay unread", "ImageNum=0\nDelay=1\nBlendValue=9\nAngle=90\n", true, 7,
         [&](const EffectAnimation& a) { EXPECT_EQ(std::memcmp(&a.keys[0].angle, &angleBytes, 4), 0); }},
        {"items are leading decimal digits", "ImageNum= 3x,x,-2\nDelay=7\nBlendValue=300\n", true, 7,
         [](const EffectAnimation& a) {
             EXPECT_EQ(a.keys[0].image, 3);
             EXPECT_EQ(a.keys[1].image, 0);
             EXPECT_EQ(a.keys[2].image, -2);
             EXPECT_EQ(a.keys[0].blend, 300 & 255);
         }},
        {"the data file, start blend and blend type",
         "DataFile=SPARK.INI\nStartBlendValue=77\nBlendType=3\nImageNum=0\nDelay=1\nBlendValue=1\n", true, 7,
         [](const EffectAnimation& a) {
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
        EffectImageStore s;
        s.AddImageSet("Effect\\ImageData\\Spark.ini");
        EXPECT_EQ(s.AddAnimation(WriteAnimation(game.dir(), "Case", c.body).c_str()), c.read ? 1 : 0)
            << c.what;
        EXPECT_EQ(s.animationCount, c.read ? 1 : 0) << c.what;
        if (!c.read) {
            EXPECT_TRUE(s.animations[0].keys.empty()) << c.what << ": the row is left empty";
            EXPECT_EQ(s.animations[0].name[0], 0) << c.what;
            continue;
        }
        const EffectAnimation& a = s.animations[0];
        EXPECT_STREQ(a.name, "Case.ini") << c.what;
        EXPECT_EQ(GetAnimationLists(a), c.lists) << c.what;
        SCOPED_TRACE(c.what);
        c.check(a);
    }
}

TEST_F(EffectImageStoreTest, ARefusedReadLeavesItsRowToTheNextAdd) {
    const std::string bad = WriteAnimation(game.dir(), "Bad", "ImageNum=0\n");
    const std::string good = WriteAnimation(game.dir(), "Good", "ImageNum=0\nDelay=1\nBlendValue=1\n");
    EXPECT_EQ(store.AddAnimation(bad.c_str()), 0);
    EXPECT_EQ(store.AddAnimation("NoFolder.ini"), 0) << "a path without a folder is refused";
    EXPECT_EQ(store.AddAnimation(good.c_str()), 1);
    EXPECT_STREQ(store.animations[0].name, "Good.ini");
    EXPECT_EQ(store.FindAnimation("Bad.ini"), -1);
}

TEST_F(EffectImageStoreTest, TheHundredAndFirstAddIsRefusedAndChangesNothing) {
    const std::string anim = WriteAnimation(game.dir(), "One", "ImageNum=0\nDelay=1\nBlendValue=1\n");
    const std::string set = WriteImageSet(game.dir(), "Dot", 1);
    for (int i = 0; i < EFFECT_ANIMATION_MAX; ++i) {
        ASSERT_EQ(store.AddAnimation(anim.c_str()), 1);
        ASSERT_EQ(store.AddImageSet(set.c_str()), 1);
    }
    const int materials = ImageMaterials->count;
    EXPECT_EQ(store.AddAnimation(anim.c_str()), 0);
    EXPECT_EQ(store.AddImageSet(set.c_str()), 0);
    EXPECT_EQ(store.animationCount, EFFECT_ANIMATION_MAX);
    EXPECT_EQ(store.imageSetCount, EFFECT_IMAGE_SET_MAX);
    EXPECT_EQ(ImageMaterials->count, materials) << "nothing registered";
}

TEST_F(EffectImageStoreTest, LookupsIgnoreCaseAndFindTheFirstOfTwoEqualNames) {
    const std::string set = WriteImageSet(game.dir(), "Twice", 1);
    store.AddImageSet(set.c_str());
    store.AddImageSet(set.c_str());
    store.AddAnimation(
        WriteAnimation(game.dir(), "NormalHit1", "ImageNum=0\nDelay=1\nBlendValue=1\n").c_str());
    EXPECT_EQ(store.FindImageSet("TWICE.ini"), 0);
    EXPECT_EQ(store.FindAnimation("normalhit1.INI"), 0);
    EXPECT_EQ(store.FindAnimation("NormalHit2.ini"), -1);
    EXPECT_EQ(store.FindAnimation(nullptr), -1);
}

TEST_F(EffectImageStoreTest, AnImageSetRegistersItsNumberedFramesAsOneMaterial) {
    const struct {
        const char* name;
        int count;
        int blend;
    } cases[] = {{"Effect\\ImageData\\hit\\Hit.bmp", 3, 2}, {"Effect\\ImageData\\glow\\glow.TGA", 2, 1}};
    for (const auto& c : cases) {
        EffectImageStore s;
        game.dir().write("effect/imagedata/case.ini", std::string("[IMAGE]\nName=") + c.name +
                                                          "\nCount=" + std::to_string(c.count) + "\n");
        ASSERT_EQ(s.AddImageSet("Effect\\ImageData\\case.ini"), 1);
        const EffectImageSet& set = s.imageSets[0];
        EXPECT_STREQ(set.name, "case.ini");
        EXPECT_EQ(set.count, c.count);
        ASSERT_GE(set.image, 0) << c.name;
        const smMTRL& m = ImageMaterials->materials[set.image];
        EXPECT_EQ(m.frameCount, c.count) << c.name;
        EXPECT_EQ(m.blendType, c.blend) << c.name;
        EXPECT_EQ(m.twoSided, 1) << c.name;
        EXPECT_EQ(m.frameMode, 0) << c.name;
        const std::string base = std::string(c.name).substr(0, std::string(c.name).find('.'));
        const std::string extension = c.blend == 2 ? ".bmp" : ".tga";
        for (int i = 0; i < c.count; ++i) {
            const smTEXTURE_ENTRY* e = m.Frame(i);
            ASSERT_NE(e, nullptr) << c.name;
            EXPECT_STREQ(e->name, (base + std::to_string(i + 1) + extension).c_str());
        }
    }
}

TEST_F(EffectImageStoreTest, ACountAboveThirtyIsCutToThirtyAndLogged) {
    game.dir().write("effect/imagedata/many.ini", "[IMAGE]\nName=Effect\\ImageData\\m\\m.bmp\nCount=31\n");
    ASSERT_EQ(store.AddImageSet("Effect\\ImageData\\many.ini"), 1);
    EXPECT_EQ(store.imageSets[0].count, EFFECT_IMAGE_FRAMES_MAX);
    EXPECT_EQ(ImageMaterials->materials[store.imageSets[0].image].frameCount, EFFECT_IMAGE_FRAMES_MAX);
    EXPECT_NE(ErrorLog().find("Count 31 cut to 30 frames"), std::string::npos);
}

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
    EXPECT_EQ(store.AnimationImage(0), store.imageSets[0].image);
    store.Reset();
    EXPECT_EQ(store.imageSetCount, 0);
    EXPECT_EQ(store.animationCount, 0);
    EXPECT_EQ(store.imageSets[0].image, 0);
    EXPECT_TRUE(store.animations[0].keys.empty());
    EXPECT_EQ(store.animations[0].lists, 0);
    EXPECT_EQ(store.Animation(0), nullptr);
    EXPECT_EQ(store.AnimationImage(0), -1);
}

} // namespace
} // namespace effect_test
