// The 2D effects' look as data: image sets (numbered image files registered as one animated
// material, read from [IMAGE] files) and key animations (which image, for how many steps, with
// which blend, size and turn, read from [ANIMATION] files), kept by file name.
#pragma once

#include <cstdint>
#include <vector>

constexpr int EFFECT_IMAGE_SET_MAX = 100;
constexpr int EFFECT_ANIMATION_MAX = 100;
constexpr int EFFECT_IMAGE_FRAMES_MAX = 30;
constexpr int EFFECT_NAME_SIZE = 64;

// Which key lists an [ANIMATION] file gave.
enum : uint8_t {
    ANIM_LIST_IMAGE = 1,
    ANIM_LIST_DELAY = 2,
    ANIM_LIST_BLEND = 4,
    ANIM_LIST_SIZE = 8,
    ANIM_LIST_ANGLE = 16,
};
// The complete sets: image, delay and blend; with size; with size and angle.
constexpr int ANIM_LISTS_PLAIN = 7;
constexpr int ANIM_LISTS_SIZED = 15;
constexpr int ANIM_LISTS_TURNED = 31;

struct EffectAnimKey {
    int16_t image; // frame of the image set
    int16_t delay; // logic steps the key lasts
    uint8_t blend; // blend to reach by the end of the key
    int16_t size;  // size to reach, map units
    float angle;   // turn to reach, 4096 per turn
};

struct EffectImageSet {
    int32_t image = -1; // ImageMaterials index
    int32_t count = 0;  // frames
    char name[EFFECT_NAME_SIZE] = {};
};

struct EffectAnimation {
    std::vector<EffectAnimKey> keys;
    int32_t startBlend = 0;
    int32_t blendType = 0;
    int32_t imageSet = -1; // row of the store's image sets, -1 when DataFile named none
    char name[EFFECT_NAME_SIZE] = {};
    uint8_t lists = 0;

    int KeyCount() const { return int(keys.size()); }
    // Key k held inside the keys (the key fields of a billboard may point past them); null
    // without keys.
    const EffectAnimKey* Key(int k) const;
};

class EffectImageStore {
  public:
    EffectImageStore();

    // Every image set and animation emptied, both counts 0.
    void Reset();
    // Reads the [IMAGE] section of the file into the next row: 1, or 0 when all rows are used.
    int AddImageSet(const char* path);
    // Reads the [ANIMATION] section into the next row: 1, or 0 when all rows are used or the
    // file lacks a required list (the row is then left for the next add).
    int AddAnimation(const char* path);
    // The first row whose name matches without regard to case, or -1.
    int FindImageSet(const char* fileName) const;
    int FindAnimation(const char* fileName) const;

    // The animation of a row, or null for a row outside the loaded ones.
    const EffectAnimation* Animation(int index) const;
    // The ImageMaterials index of an animation's image set, or -1 when it has none.
    int AnimationImage(int index) const;

    EffectAnimation animations[EFFECT_ANIMATION_MAX];
    int32_t animationCount = 0;
    EffectImageSet imageSets[EFFECT_IMAGE_SET_MAX];
    int32_t imageSetCount = 0;
};

// The list flags when they are a complete set (7, 15 or 31), else 0.
int GetAnimationLists(const EffectAnimation& animation);

// The store all effect objects read.
extern EffectImageStore EffectImages;
