/*
 * Reads effect look files through the Windows profile functions into two fixed tables, one of
 * image sets and one of key animations, and looks rows up by file name. An animation finds its
 * image set by name while its own file is read, so image sets have to be added before the
 * animations that name them. From then on it holds only a row number, which AnimationImage follows
 * to the registered material. Rows are filled in order, and the two counts mark how far lookups
 * may go.
 */
#include "effects/objects/effect_image_store.h"

#include "base/logger.h"
#include "engine/materials.h"
#include "win32.h"

#include <cstdlib>
#include <cstring>
#include <string>

EffectImageStore EffectImages;

namespace {

constexpr int NAME_VALUE_SIZE = 512; // "Name" of [IMAGE]
// A longer value is cut by the profile call to 1023 characters, which also limits how many keys an
// animation can have.
constexpr int LIST_VALUE_SIZE = 1024;
constexpr int BLEND_BMP = 2; // colour
constexpr int BLEND_TGA = 1; // alpha

// The text after the last backslash (the whole path without one), cut to the name field.
void SetRowName(char (&name)[EFFECT_NAME_SIZE], const char* path) {
    // Only backslashes separate folders here: "effect\fire.ini" is kept as "fire.ini", while a
    // path with forward slashes keeps its whole text.
    const char* slash = std::strrchr(path, '\\');
    const char* from = slash ? slash + 1 : path;
    std::strncpy(name, from, EFFECT_NAME_SIZE - 1);
    // strncpy writes no terminator when the text fills the field, so the last byte is set by hand.
    name[EFFECT_NAME_SIZE - 1] = 0;
}

// Item k of a comma-separated list goes to set(k, value) for k below count; items are read as
// decimal integers (leading blanks and a sign, then digits; anything else gives 0).
template <class Set> void ReadList(const char* text, int count, Set set) {
    const char* p = text;
    for (int k = 0; k < count; ++k) {
        long value = std::strtol(p, nullptr, 10);
        if (value > INT32_MAX) value = INT32_MAX;
        if (value < INT32_MIN) value = INT32_MIN;
        set(k, int32_t(value));
        // A list shorter than count stops here and leaves the remaining items unset; items past
        // count are ignored. An empty item still takes its place, so "5,,7" gives 5, 0, 7.
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
    }
}

void ClearAnimation(EffectAnimation& a) {
    a.keys = {};
    a.lists = 0;
    a.name[0] = 0;
}

// A row read from the [ANIMATION] section: false when the path has no folder or a required list
// is missing.
bool ReadAnimation(EffectAnimation& a, const EffectImageStore& store, const char* path) {
    // The profile functions look for a bare file name in the Windows folder, so a path without a
    // folder is refused before the first read.
    if (!std::strchr(path, '\\')) return false;
    SetRowName(a.name, path);

    char text[LIST_VALUE_SIZE];
    GetPrivateProfileStringA("ANIMATION", "DataFile", "", text, sizeof text, path);
    // DataFile is compared with the stored row names, so it must be a bare file name; no match
    // leaves -1 and the animation is still accepted.
    a.imageSet = store.FindImageSet(text);
    a.startBlend = int32_t(GetPrivateProfileIntA("ANIMATION", "StartBlendValue", 0, path));
    a.blendType = int32_t(GetPrivateProfileIntA("ANIMATION", "BlendType", 0, path));

    GetPrivateProfileStringA("ANIMATION", "ImageNum", "", text, sizeof text, path);
    if (!text[0]) return false;
    // The ImageNum list alone decides the number of keys: "1,2,3" has two commas and makes three
    // keys. The later lists are read against this count.
    int count = 1;
    for (const char* c = text; *c; ++c)
        count += *c == ',';
    // A key that a shorter list does not reach keeps these bytes: 257 in its 16-bit fields.
    a.keys.resize(size_t(count));
    // The fill also gives blend 1 and a tiny angle close to 0. Size and angle stay like this when
    // their lists are absent, so readers need the list flags to tell real values.
    std::memset(a.keys.data(), 1, sizeof(EffectAnimKey) * size_t(count));
    ReadList(text, count, [&](int k, int32_t v) { a.keys[size_t(k)].image = int16_t(v); });
    a.lists = ANIM_LIST_IMAGE;

    GetPrivateProfileStringA("ANIMATION", "Delay", "", text, sizeof text, path);
    if (!text[0]) return false;
    ReadList(text, count, [&](int k, int32_t v) { a.keys[size_t(k)].delay = int16_t(v); });
    a.lists |= ANIM_LIST_DELAY;

    GetPrivateProfileStringA("ANIMATION", "BlendValue", "", text, sizeof text, path);
    if (!text[0]) return false;
    ReadList(text, count, [&](int k, int32_t v) { a.keys[size_t(k)].blend = uint8_t(v); });
    a.lists |= ANIM_LIST_BLEND;

    GetPrivateProfileStringA("ANIMATION", "Size", "", text, sizeof text, path);
    // Size and Angle are optional, but in this order: without Size the flags stay 7 and an Angle
    // list in the file is not read.
    if (!text[0]) return true;
    ReadList(text, count, [&](int k, int32_t v) { a.keys[size_t(k)].size = int16_t(v); });
    a.lists |= ANIM_LIST_SIZE;

    GetPrivateProfileStringA("ANIMATION", "Angle", "", text, sizeof text, path);
    if (!text[0]) return true;
    // Files give degrees, keys hold 4096 per turn: 90 becomes 1024.
    ReadList(text, count, [&](int k, int32_t v) { a.keys[size_t(k)].angle = float(v) / 360.0f * 4096.0f; });
    a.lists |= ANIM_LIST_ANGLE;
    return true;
}

void ReadImageSet(EffectImageSet& s, const char* path) {
    SetRowName(s.name, path);
    char name[NAME_VALUE_SIZE];
    GetPrivateProfileStringA("IMAGE", "Name", "", name, sizeof name, path);
    int count = int(GetPrivateProfileIntA("IMAGE", "Count", 0, path));
    if (count > EFFECT_IMAGE_FRAMES_MAX) {
        // The material keeps at most this many frames.
        Logger::Instance()->Log(LOG_ERROR, "Effect image set %s: Count %d cut to %d frames", path, count,
                                EFFECT_IMAGE_FRAMES_MAX);
        count = EFFECT_IMAGE_FRAMES_MAX;
    }
    if (count < 0) count = 0;
    s.count = count;

    // The name is split at its first dot, and only three characters after it are compared.
    // "fire.bmp" gives the base "fire" and the extension "bmp"; an earlier dot in the path would
    // cut the base there.
    const char* dot = std::strchr(name, '.');
    const std::string base(name, dot ? size_t(dot - name) : std::strlen(name));
    const std::string extension = dot ? std::string(dot + 1).substr(0, 3) : std::string();
    const char* suffix = nullptr;
    int blend = 0;
    if (_stricmp(extension.c_str(), "bmp") == 0) {
        suffix = ".bmp";
        blend = BLEND_BMP;
    } else if (_stricmp(extension.c_str(), "tga") == 0) {
        suffix = ".tga";
        blend = BLEND_TGA;
    }
    // Mend: a set that registers nothing keeps no image (-1, not the 0 a reset leaves), so that no
    // effect draws with the unrelated material registered first.
    s.image = -1;
    if (!suffix) return;

    std::string frames[EFFECT_IMAGE_FRAMES_MAX];
    const char* pointers[EFFECT_IMAGE_FRAMES_MAX];
    for (int i = 0; i < count; ++i) {
        // Frame files are numbered from 1: "fire.bmp" with Count 3 gives fire1.bmp, fire2.bmp and
        // fire3.bmp. The pointers refer to these strings, which must stay unchanged until
        // SetFrameTextures returns.
        frames[i] = base + std::to_string(i + 1) + suffix;
        pointers[i] = frames[i].c_str();
    }
    // Built apart from the frames so that a set with Count 0 still has a name to register.
    const std::string first = base + "1" + suffix;
    s.image = RegisterImage(first.c_str(), nullptr, 0, 0, 0, blend);
    if (s.image < 0 || !ImageMaterials) return;
    smMTRL* m = &ImageMaterials->materials[s.image];
    ImageMaterials->SetFrameTextures(m, pointers, count, blend, 0);
    m->twoSided = 1;
}

// Linear search in load order, so with duplicate names the earliest row wins. The accessor lets
// both tables share it.
int FindByName(const char* fileName, int count, const char* (*nameOf)(const EffectImageStore&, int),
               const EffectImageStore& store) {
    if (!fileName) return -1;
    for (int i = 0; i < count; ++i)
        if (_stricmp(nameOf(store, i), fileName) == 0) return i;
    return -1;
}

} // namespace

// A k past either end gives the nearest key: with three keys, 7 gives key 2 and -1 gives key 0.
// The pointer holds only until the row's keys are changed, as by Reset.
const EffectAnimKey* EffectAnimation::Key(int k) const {
    if (keys.empty()) return nullptr;
    if (k < 0) k = 0;
    if (k >= KeyCount()) k = KeyCount() - 1;
    return &keys[size_t(k)];
}

EffectImageStore::EffectImageStore() {
    Reset();
}

// Only the tables are emptied; materials registered by earlier sets are not released here, and row
// numbers or key pointers taken before no longer mean anything.
void EffectImageStore::Reset() {
    for (EffectImageSet& s : imageSets) {
        s.name[0] = 0;
        s.image = 0;
        s.count = 0;
    }
    for (EffectAnimation& a : animations)
        ClearAnimation(a);
    imageSetCount = 0;
    animationCount = 0;
}

// Returns 1 even when the file registered no image: the row then counts with image -1, and the
// name can still be found.
int EffectImageStore::AddImageSet(const char* path) {
    if (imageSetCount >= EFFECT_IMAGE_SET_MAX || !path) return 0;
    ReadImageSet(imageSets[imageSetCount], path);
    ++imageSetCount;
    return 1;
}

int EffectImageStore::AddAnimation(const char* path) {
    if (animationCount >= EFFECT_ANIMATION_MAX || !path) return 0;
    EffectAnimation& a = animations[animationCount];
    if (!ReadAnimation(a, *this, path)) {
        // A failed read may already have written the name and some keys, so they are wiped before
        // the row is offered again.
        ClearAnimation(a);
        return 0;
    }
    ++animationCount;
    return 1;
}

int EffectImageStore::FindImageSet(const char* fileName) const {
    return FindByName(
        fileName, imageSetCount,
        [](const EffectImageStore& s, int i) -> const char* { return s.imageSets[i].name; }, *this);
}

int EffectImageStore::FindAnimation(const char* fileName) const {
    return FindByName(
        fileName, animationCount,
        [](const EffectImageStore& s, int i) -> const char* { return s.animations[i].name; }, *this);
}

const EffectAnimation* EffectImageStore::Animation(int index) const {
    if (index < 0 || index >= animationCount) return nullptr;
    return &animations[index];
}

// Goes from the animation to its set to the material; -1 also comes back when the set was found
// but registered nothing.
int EffectImageStore::AnimationImage(int index) const {
    const EffectAnimation* a = Animation(index);
    if (!a || a->imageSet < 0 || a->imageSet >= imageSetCount) return -1;
    return imageSets[a->imageSet].image;
}

// A partial combination such as image and delay (3) gives 0, as does a cleared row, so callers can
// switch on three values.
int GetAnimationLists(const EffectAnimation& animation) {
    const int lists = animation.lists;
    return lists == ANIM_LISTS_PLAIN || lists == ANIM_LISTS_SIZED || lists == ANIM_LISTS_TURNED ? lists : 0;
}
