// The settings-window images registered at the opening screen's and the notice board's start.
#include "interface/option_window_images.h"

#include "engine/materials.h"
#include "engine/texture_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An empty image-material set for the test, the process's own put back after it.
class ScopedImageSet {
  public:
    ScopedImageSet() : savedSet_(ImageMaterials), savedArray_(ImageMaterialArray), set_(new smMTRL_SET(64)) {
        ImageMaterials = set_;
        ImageMaterialArray = set_->materials;
    }
    ~ScopedImageSet() {
        delete set_;
        ImageMaterials = savedSet_;
        ImageMaterialArray = savedArray_;
    }
    ScopedImageSet(const ScopedImageSet&) = delete;
    ScopedImageSet& operator=(const ScopedImageSet&) = delete;

  private:
    smMTRL_SET* savedSet_;
    smMTRL* savedArray_;
    smMTRL_SET* set_;
};

TEST(OptionWindowImagesTest, RegistersTheTenImagesInOrderWithoutAlphaAtBlendOne) {
    const char* const files[] = {
        "image\\settings\\window.tga",   "image\\settings\\option.tga",    "image\\settings\\option_.tga",
        "image\\settings\\help_.tga",    "image\\settings\\save_.tga",     "image\\settings\\close_.tga",
        "image\\settings\\checkbox.tga", "image\\settings\\checkbox_.tga", "image\\zezovuro\\window.tga",
        "image\\zezovuro\\ok.tga",
    };
    ScopedImageSet images;
    LoadOptionWindowImages();
    ASSERT_EQ(ImageMaterials->count, 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(files[i]);
        const smMTRL& m = ImageMaterials->materials[i];
        ASSERT_TRUE(m.inUse);
        ASSERT_NE(m.Texture(0), nullptr);
        EXPECT_EQ(std::string(m.Texture(0)->name), files[i]);
        EXPECT_EQ(std::string(m.Texture(0)->alphaName), "");
        EXPECT_EQ(m.twoSided, 0);
        EXPECT_EQ(m.sourceFlag, 0);
        EXPECT_EQ(m.Texture(0)->keepFullSize, 1); // scale 0 keeps the image at its full size
        EXPECT_EQ(m.blendType, 1);
    }
}

} // namespace
