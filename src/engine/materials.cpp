// Materials and material sets: texture and ASE materials, animated frames, the stored form, and
// the set of 2D interface images.
#include "engine/materials.h"

#include "base/logger.h"
#include "engine/ase_material.h"
#include "engine/texture_list.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Materials are built in fixed-capacity sets and refer to textures by slot numbers of the shared
// TextureList. A material comes from a texture file, a list of frames or an ASE record, and a
// separate LoadTextures pass then loads the pictures. WriteFile stores each record raw, followed
// by the texture names if it is in use, and ReadFile adds those names to the list again to get
// fresh slots. A set gives its texture references back in Release, which the destructor also runs.
// The interface images are one such set, held in a global.
smMTRL_SET* ImageMaterials = nullptr;
smMTRL* ImageMaterialArray = nullptr;

const MaterialKeyword MaterialStageOpNames[7] = {
    {"BS_MODULATE:", 4},  {"BS_MODULATE2X:", 5},  {"BS_MODULATE4X:", 6}, {"BS_ADD:", 7},
    {"BS_ADDSIGNED:", 8}, {"BS_ADDSIGNED2X:", 9}, {"BS_SUBTRACT:", 10},
};

const char* const MaterialFormNames[19] = {
    "FS_NONE:",        "FS_FORMX:",       "FS_FORMY:",       "FS_FORMZ:",       "FS_SCROLL:",
    "FS_REFLEX:",      "FS_SCROLL2:",     "FS_SCROLL3:",     "FS_SCROLL4:",     "FS_SCROLL5:",
    "FS_SCROLL6:",     "FS_SCROLL7:",     "FS_SCROLL8:",     "FS_SCROLL9:",     "FS_SCROLL10:",
    "FS_SCROLLSLOW1:", "FS_SCROLLSLOW2:", "FS_SCROLLSLOW3:", "FS_SCROLLSLOW4:",
};

// The words are searched as substrings, so "notpass:" also matches "pass:" and "orgwater:" also
// matches "water:". AddAseMaterial orders its tests to cope with both flags being set.
const MaterialKeyword MaterialNameFlags[17] = {
    {"wind:", sMATS_WIND},
    {"anim2:", sMATS_ANIM2},
    {"anim4:", sMATS_ANIM4},
    {"anim8:", sMATS_ANIM8},
    {"anim16:", sMATS_ANIM16},
    {"wind_z1:", sMATS_WIND_Z1},
    {"wind_z2:", sMATS_WIND_Z2},
    {"wind_x1:", sMATS_WIND_X1},
    {"wind_x2:", sMATS_WIND_X2},
    {"water:", sMATS_WATER},
    {"wall:", sMATS_WALL},
    {"pass:", sMATS_PASS},
    {"notpass:", sMATS_NOTPASS},
    {"render_latter:", sMATS_RENDER_LATTER},
    {"BLINK_COLOR:", sMATS_BLINK_COLOR},
    {"ice:", sMATS_ICE},
    {"orgwater:", sMATS_ORGWATER},
};

const MaterialKeyword MaterialBlendNames[5] = {
    {"BLEND_ALPHA:", 1},  {"BLEND_COLOR:", 2}, {"BLEND_ADDCOLOR:", 5},
    {"BLEND_SHADOW:", 3}, {"BLEND_LAMP:", 4},
};

// The position in this table matters: AddAseMaterial adds the index to 9 to get the effect kind.
const char* const BlinkTimeNames[8] = {
    "BLINK_TIME1:", "BLINK_TIME2:", "BLINK_TIME3:", "BLINK_TIME4:",
    "BLINK_TIME5:", "BLINK_TIME6:", "BLINK_TIME7:", "BLINK_TIME8:",
};

namespace {

// A name block of one stored material is read into a buffer of this size.
constexpr int kNameBlockMax = 4096;
// No model or stage holds more materials than the ASE material table has records.
constexpr int kMaxStoredMaterials = 10000;

smTEXTURE_ENTRY* AddEntry(const char* name, const char* alpha) {
    return TextureList.Add(name, alpha);
}

void ReleaseSlot(uint32_t slot) {
    if (smTEXTURE_ENTRY* e = TextureList.EntryAt(slot)) TextureList.Release(e);
}

// Appends a name and its alpha name, each with its NUL, to a name block.
int PutNamePair(char* block, int at, const smTEXTURE_ENTRY* e) {
    // A missing entry is written as two empty names, which keeps the number of pairs equal to the
    // layer and frame counts that ReadFile relies on.
    const char* name = e ? e->name : "";
    const char* alpha = e ? e->alphaName : "";
    int n = static_cast<int>(std::strlen(name)) + 1, a = static_cast<int>(std::strlen(alpha)) + 1;
    // With a null block the call just measures. A five-letter name without alpha takes 6 + 1 = 7
    // bytes.
    if (block) {
        std::memcpy(block + at, name, n);
        std::memcpy(block + at + n, alpha, a);
    }
    return at + n + a;
}

// A dry run over the same layers and frames, in the same order, as WriteFile; a change to one must
// be made in the other.
int NameBlockLength(const smMTRL& m) {
    int length = 0;
    for (int i = 0; i < m.textureCount; ++i)
        length = PutNamePair(nullptr, length, m.Texture(i));
    for (int i = 0; i < m.frameCount; ++i)
        length = PutNamePair(nullptr, length, m.Frame(i));
    return length;
}

// Takes the next NUL-terminated text of a name block; null when none is left inside it.
const char* TakeName(const char* block, int length, int* at) {
    if (*at >= length) return nullptr;
    const char* start = block + *at;
    // The search is bounded by the bytes left, so a block whose last text lacks its NUL is refused
    // instead of being read past its end.
    const void* end = std::memchr(start, 0, static_cast<size_t>(length - *at));
    if (!end) return nullptr;
    *at += static_cast<int>(static_cast<const char*>(end) - start) + 1;
    return start;
}

// A short read counts as failure, yet the bytes that did arrive are added to total, so ReadFile
// can report how far it got.
bool ReadExact(HANDLE file, void* buffer, DWORD size, int* total) {
    DWORD got = 0;
    BOOL ok = ::ReadFile(file, buffer, size, &got, nullptr);
    *total += static_cast<int>(got);
    return ok && got == size;
}

} // namespace

smTEXTURE_ENTRY* smMTRL::Texture(int layer) const {
    if (layer < 0 || layer >= MTRL_MAX_LAYERS) return nullptr;
    return TextureList.EntryAt(textures[layer]);
}

smTEXTURE_ENTRY* smMTRL::Frame(int frame) const {
    if (frame < 0 || frame >= MTRL_MAX_FRAMES) return nullptr;
    return TextureList.EntryAt(frames[frame]);
}

smMTRL_SET::smMTRL_SET(int capacity) {
    Allocate(capacity);
}

smMTRL_SET::~smMTRL_SET() {
    Release();
}

// Overwrites the array pointer without freeing it, so a set that already holds an array must go
// through Release first, as ReadFile does. The trailing () zeroes the records, which makes them
// unused and without textures.
int smMTRL_SET::Allocate(int newCapacity) {
    count = 0;
    formCount = 0;
    capacity = newCapacity > 0 ? newCapacity : 0;
    materials = capacity ? new smMTRL[capacity]() : nullptr;
    return 1;
}

void (*MaterialsReleasing)(const smMTRL* materials) = nullptr;

// Texture references must be given back before the array is deleted, since the slot numbers are
// kept nowhere else. Layers and frames are walked to their full length, not to textureCount,
// because SetFrameTextures can lower that count while higher layers still hold slots. A second
// call finds no array and does no harm.
int smMTRL_SET::Release() {
    if (materials) {
        for (int i = 0; i < count && i < capacity; ++i) {
            smMTRL& m = materials[i];
            if (!m.inUse) continue;
            for (int k = 0; k < MTRL_MAX_LAYERS; ++k)
                ReleaseSlot(m.textures[k]);
            for (int k = 0; k < MTRL_MAX_FRAMES; ++k)
                ReleaseSlot(m.frames[k]);
        }
        // A set still current in the pipeline would leave it drawing from freed memory (a stage
        // without a set of its own draws with the current one).
        if (MaterialsReleasing) MaterialsReleasing(materials);
        delete[] materials;
    }
    materials = nullptr;
    count = 0;
    capacity = 0;
    return 1;
}

// Claims the index at once and has no way to return it, so the caller must fill the record it
// gets.
int smMTRL_SET::NextIndex() {
    if (count >= capacity) {
        Logger::Instance()->Log(LOG_ERROR, "Material set full (capacity %d)", capacity);
        return -1;
    }
    return count++;
}

int smMTRL_SET::AddTextureMtrl(const char* file, const char* alphaFile, int twoSided, int sourceFlag,
                               int scale, int blendType) {
    int i = NextIndex();
    if (i < 0) return -1;
    smMTRL& m = materials[i];
    m.inUse = 1;
    m.sourceFlag = sourceFlag;
    m.twoSided = twoSided;
    smTEXTURE_ENTRY* e = AddEntry(file, alphaFile);
    m.textures[0] = TextureList.SlotOf(e);
    // The mark sits on the texture entry, not the material, and LoadTextures turns it into the
    // last argument of LoadTextureEntry.
    if (e && scale != 1) e->keepFullSize = 1;
    m.formSum = 0;
    m.layerStageOp[0] = 0;
    m.layerForm[0] = 0;
    m.hasOpacityMap = 0;
    m.transparency = 0;
    m.nameFlags = 0;
    m.animated = 0;
    m.textureCount = 1;
    m.blendType = blendType;
    // This makes inUse 2. The set's own code tests it just for zero or not zero.
    m.inUse++;
    return i;
}

// Doing the conversion by hand means a pattern from a file never reaches printf, where it could
// ask for arguments that were not passed. Directory "a\", pattern "f%02d.bmp" and frame 3 give
// "a\f03.bmp".
int FormatFrameName(char* out, int size, const char* directory, const char* pattern, int frame) {
    // The one conversion: '%', an optional '0' flag, an optional width of one digit, 'd' or 'i'.
    const char* hole = std::strchr(pattern, '%');
    if (!hole) return 0;
    const char* p = hole + 1;
    const bool zeroPad = *p == '0';
    if (zeroPad) ++p;
    int width = 0;
    if (*p >= '1' && *p <= '9') width = *p++ - '0';
    if (*p != 'd' && *p != 'i') return 0;
    const char* tail = p + 1;
    // The pattern comes from a model file: any other '%' is refused.
    if (std::strchr(tail, '%')) return 0;

    char number[16];
    int digits = 0;
    const bool negative = frame < 0;
    // Negating as unsigned keeps the lowest int valid, since its positive value does not fit an
    // int.
    unsigned value = negative ? 0u - static_cast<unsigned>(frame) : static_cast<unsigned>(frame);
    // Running the body at least once gives frame 0 its digit. The digits come out lowest first and
    // are copied back in reverse below.
    do {
        number[digits++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    const int signLen = negative ? 1 : 0;
    // The sign counts towards the width, as in printf: -5 with width 4 needs a pad of 2.
    const int pad = width > digits + signLen ? width - digits - signLen : 0;
    size_t dirLen = std::strlen(directory), headLen = static_cast<size_t>(hole - pattern);
    size_t tailLen = std::strlen(tail);
    size_t total = dirLen + headLen + static_cast<size_t>(signLen + pad + digits) + tailLen;
    // The total leaves out the NUL, so a length equal to size is refused too. Nothing has been
    // written to out at this point.
    if (size <= 0 || total >= static_cast<size_t>(size)) return 0;
    char* o = out;
    std::memcpy(o, directory, dirLen);
    o += dirLen;
    std::memcpy(o, pattern, headLen);
    o += headLen;
    if (!zeroPad)
        for (int i = 0; i < pad; ++i)
            *o++ = ' ';
    // The sign stands after space padding but before zero padding: "%4d" gives "  -5" and "%04d"
    // gives "-005".
    if (negative) *o++ = '-';
    if (zeroPad)
        for (int i = 0; i < pad; ++i)
            *o++ = '0';
    while (digits)
        *o++ = number[--digits];
    std::memcpy(o, tail, tailLen + 1);
    return 1;
}

// Turns one parsed ASE record into a material, in steps that depend on their order: layers, then
// flags, then frames, then blinking. A null record or a full set adds nothing, and the record's
// materialIndex is then left as it was.
void smMTRL_SET::AddAseMaterial(AseMaterial* record, const char* materialName) {
    if (!record) return;
    int i = NextIndex();
    if (i < 0) return;
    smMTRL& m = materials[i];
    m.inUse = 1;
    m.sourceFlag = 1;
    m.blendType = 1;
    m.twoSided = record->twoSided;
    m.formSum = 0;

    int maps =
        record->mapCount < 0 ? 0 : (record->mapCount > MTRL_MAX_LAYERS ? MTRL_MAX_LAYERS : record->mapCount);
    bool opacity = record->opacityMapName[0] != 0;
    for (int j = 0; j < maps; ++j) {
        // The opacity map goes with each layer except the last of several. Three maps give alpha
        // to layers 0 and 1, while a single map gets it as well.
        bool withAlpha = opacity && !(maps >= 2 && j == maps - 1);
        m.textures[j] = TextureList.SlotOf(
            AddEntry(record->mapFileNames[j], withAlpha ? record->opacityMapName : nullptr));
        m.layerStageOp[j] = record->stageOp[j];
        m.layerForm[j] = record->form[j];
        m.formSum += record->form[j];
    }
    m.hasOpacityMap = opacity ? 1 : 0;
    // Counts materials, not layers: one with three non-zero forms still adds 1.
    if (m.formSum) formCount++;
    m.textureCount = maps;
    std::memcpy(m.diffuse, record->diffuse, sizeof(m.diffuse));
    m.transparency = record->transparency;
    m.selfIllum = record->selfIllum;
    m.nameFlags = static_cast<int32_t>(record->nameFlags);
    m.animated = 0;
    // Zero in the record means no choice was made, and the default of 1 set above stays.
    if (record->blendType) m.blendType = record->blendType;

    // Kept in a local because SetFrameTextures clears nameFlags, and the blink test below still
    // needs the bits.
    int32_t flags = m.nameFlags;
    m.useFlags = m.transparency == 0 ? 1 : 0;
    // Later tests override earlier ones.
    static const struct {
        int32_t bit, kind;
    } kWaves[] = {{sMATS_WIND, 0x20},    {sMATS_WIND_X1, 0x80}, {sMATS_WIND_X2, 0x100},
                  {sMATS_WIND_Z1, 0x20}, {sMATS_WIND_Z2, 0x40}, {sMATS_WATER, 0x200}};
    for (const auto& w : kWaves) {
        if (flags & w.bit) {
            m.effectKind = w.kind;
            m.useFlags = 0;
        }
    }
    // Comes after the waves, so wind with notpass ends at 1 although the wave had set 0. NOTPASS
    // is tested first because its keyword contains "pass:" and may have set both bits.
    if (flags & sMATS_NOTPASS)
        m.useFlags = 1;
    else if (flags & sMATS_PASS)
        m.useFlags = 0;
    if (flags & sMATS_RENDER_LATTER) m.useFlags |= 0x2000;
    if (flags & sMATS_ICE) m.useFlags |= 0x8000;
    // A plain assignment, unlike the two lines above: it drops the bits gathered so far.
    if (flags & sMATS_ORGWATER) m.useFlags = 0x10000;

    if (materialName) {
        int frames = 0;
        if (flags & sMATS_ANIM2) frames = 2;
        if (flags & sMATS_ANIM4) frames = 4;
        if (flags & sMATS_ANIM8) frames = 8;
        if (flags & sMATS_ANIM16) frames = 16;
        // In "anim4:fire%d.tga:7:" the text between the first two colons after "anim" is the
        // pattern, "fire%d.tga", and the number after them, 7, is the speed. Without a second
        // colon speed stays 0 and the default shift is kept.
        const char* anim = frames ? std::strstr(materialName, "anim") : nullptr;
        const char* colon = anim ? std::strchr(anim, ':') : nullptr;
        if (colon) {
            char pattern[256];
            std::strncpy(pattern, colon + 1, sizeof(pattern) - 1);
            pattern[sizeof(pattern) - 1] = 0;
            int speed = 0;
            if (char* cut = std::strchr(pattern, ':')) {
                *cut = 0;
                speed = std::atoi(cut + 1);
            }
            // Frames are looked for beside the first map, so its path up to the last backslash is
            // put in front of each name. The zero fill supplies the NUL after the copy, and a path
            // too long for the buffer leaves the directory empty.
            char directory[TEXTURE_NAME_MAX] = {};
            if (maps > 0) {
                const char* path = record->mapFileNames[0];
                const char* slash = std::strrchr(path, '\\');
                size_t n = slash ? static_cast<size_t>(slash - path) + 1 : 0;
                if (n < sizeof(directory)) std::memcpy(directory, path, n);
            }
            char names[16][TEXTURE_NAME_MAX];
            const char* pointers[16];
            bool ok = true;
            // Frame numbers start at 0. One refused name drops the whole animation, and the
            // material keeps the layers it already has.
            for (int f = 0; f < frames && ok; ++f) {
                ok = FormatFrameName(names[f], TEXTURE_NAME_MAX, directory, pattern, f) == 1;
                pointers[f] = names[f];
            }
            if (!ok) {
                Logger::Instance()->Log(LOG_ERROR, "Material frame pattern refused: (%s)", materialName);
            } else {
                SetFrameTextures(&m, pointers, frames, m.blendType, 1);
                // Speed and transparency must be set after SetFrameTextures, which resets
                // frameShift to 6 and transparency to 0.
                if (speed) m.frameShift = speed;
                m.transparency = record->transparency;
            }
        }
    }

    // Blinking shares effectKind with the waves and gives way to them. The kind is 9 unless a time
    // word is found: "BLINK_TIME3:" is index 2 and gives 11.
    if ((flags & sMATS_BLINK_COLOR) && m.effectKind == 0) {
        m.effectKind = 9;
        if (materialName) {
            for (int k = 0; k < 8; ++k) {
                if (std::strstr(materialName, BlinkTimeNames[k])) {
                    m.effectKind = 9 + k;
                    break;
                }
            }
        }
    }
    // The index written back ties the record to its place in this set.
    record->useCounter++;
    record->materialIndex = i;
}

int smMTRL_SET::AddLayer(int material, const char* file, const char* alphaFile) {
    // Mend: an index outside the set, or a ninth layer, would write past the material or its layer
    // array; nothing is added and the call says so.
    if (material < 0 || material >= count) return 0;
    smMTRL& m = materials[material];
    if (m.textureCount < 0 || m.textureCount >= MTRL_MAX_LAYERS) return 0;
    // The count grows only when the list returns an entry, so a failed add leaves no gap in the
    // layers. The return value of 1 tells just that the index and the room were valid.
    if (smTEXTURE_ENTRY* e = AddEntry(file, alphaFile)) m.textures[m.textureCount++] = TextureList.SlotOf(e);
    return 1;
}

int smMTRL_SET::SetFrameTextures(smMTRL* material, const char* const* names, int n, int blendType,
                                 int animate) {
    // Mend: more names than the 32 frames would be written past the frame array.
    if (!material || n < 0) return 0;
    if (n > MTRL_MAX_FRAMES) n = MTRL_MAX_FRAMES;
    for (int k = 0; k < n; ++k) {
        // The old frame's reference is given back before its slot number is overwritten, so the
        // call can be repeated on the same material.
        ReleaseSlot(material->frames[k]);
        smTEXTURE_ENTRY* e = AddEntry(names[k], nullptr);
        if (e) e->keepFullSize = 0;
        material->frames[k] = TextureList.SlotOf(e);
    }
    material->frameCount = n;
    // The mask covers exactly 0 to n - 1 when n is a power of two: 8 frames give 7. The anim flags
    // yield 2, 4, 8 or 16.
    material->frameMask = n - 1;
    material->blendType = blendType;
    material->hasOpacityMap = 0;
    // The count is 1 even when layer 0 is empty, as in AddAnimMaterial. Such a layer is stored as
    // a pair of empty names, which ReadFile turns back into slot 0.
    material->textureCount = 1;
    material->transparency = 0;
    material->inUse++;
    material->frameMode = animate ? MTRL_FRAME_CLOCK : 0;
    material->frameShift = 6;
    material->nameFlags = 0;
    material->animated = 1;
    return 1;
}

// The record fresh from NextIndex is zeroed, so layer 0 stays empty and the frames carry the
// pictures.
int smMTRL_SET::AddAnimMaterial(const char* const* names, int n, int blendType, int animate) {
    int i = NextIndex();
    if (i < 0) return -1;
    smMTRL& m = materials[i];
    m.inUse = 1;
    m.sourceFlag = 0;
    m.twoSided = 1;
    SetFrameTextures(&m, names, n, blendType, animate);
    return i;
}

int smMTRL_SET::SetFrameMode(smMTRL* material, int value) {
    if (!material) return 0;
    int previous = material->frameMode;
    material->frameMode = value;
    return previous;
}

smMTRL* smMTRL_SET::FindByTextureName(const char* fileName) {
    searchIndex = 0;
    std::strncpy(searchName, fileName ? fileName : "", sizeof(searchName) - 1);
    // strncpy adds no NUL when the name fills the buffer; longer names are cut to 63 characters.
    searchName[sizeof(searchName) - 1] = 0;
    return FindNextByTextureName();
}

smMTRL* smMTRL_SET::FindNextByTextureName() {
    for (int i = searchIndex; i < count; ++i) {
        smMTRL& m = materials[i];
        if (!m.inUse) continue;
        bool match = false;
        for (int k = 0; k < MTRL_MAX_LAYERS && !match; ++k)
            if (smTEXTURE_ENTRY* e = m.Texture(k); e && !strcasecmp(e->name, searchName)) match = true;
        for (int k = 0; k < MTRL_MAX_FRAMES && !match; ++k)
            if (smTEXTURE_ENTRY* e = m.Frame(k); e && !strcasecmp(e->name, searchName)) match = true;
        if (match) return &m;
    }
    return nullptr;
}

// Entries that already have a texture are skipped, so the call can be repeated after more
// materials are added. The result counts attempts, not successes.
int smMTRL_SET::LoadTextures(int mipLevels) {
    int attempts = 0;
    LockTextureList();
    for (int i = 0; i < count; ++i) {
        smMTRL& m = materials[i];
        if (!m.inUse) continue;
        for (int k = 0; k < MTRL_MAX_LAYERS + MTRL_MAX_FRAMES; ++k) {
            // One index runs over both arrays: 0 to 7 are layers, and 8 to 39 are frames 0 to 31.
            smTEXTURE_ENTRY* e = k < MTRL_MAX_LAYERS ? m.Texture(k) : m.Frame(k - MTRL_MAX_LAYERS);
            if (!e || e->useCount == 0 || e->texture) continue;
            LoadTextureEntry(e, mipLevels, e->keepFullSize != 1);
            attempts++;
        }
    }
    UnlockTextureList();
    return attempts;
}

int smMTRL_SET::SyncTextures() {
    return 1;
}

int smMTRL_SET::ReleaseAll() {
    int cleared = 0;
    for (int i = 0; i < count; ++i) {
        smMTRL& m = materials[i];
        if (!m.inUse) continue;
        for (int k = 0; k < MTRL_MAX_LAYERS; ++k)
            ReleaseSlot(m.textures[k]);
        for (int k = 0; k < MTRL_MAX_FRAMES; ++k)
            ReleaseSlot(m.frames[k]);
        // Clearing the record stops a later Release from giving the same references back twice.
        // The array and count stay, so the indexes of other materials do not move, and the emptied
        // places are not handed out again.
        m = smMTRL{};
        cleared++;
    }
    return cleared;
}

// Must agree with what WriteFile puts out. One used material with a single five-letter texture
// name and no alpha takes 88 + 320 + 4 + 7 = 419 bytes.
int smMTRL_SET::GetFileSize() {
    int size = static_cast<int>(sizeof(smMTRL_SET_HEADER));
    for (int i = 0; i < count; ++i) {
        size += static_cast<int>(sizeof(smMTRL));
        if (materials[i].inUse) size += 4 + NameBlockLength(materials[i]);
    }
    return size;
}

int smMTRL_SET::WriteFile(HANDLE file) {
    // The zeroed head leaves its materials field at 0, so no memory address ends up in the file.
    smMTRL_SET_HEADER head{};
    head.reserved = reserved;
    head.count = count;
    head.formCount = formCount;
    head.capacity = capacity;
    head.searchIndex = searchIndex;
    std::memcpy(head.searchName, searchName, sizeof(head.searchName));
    int total = 0;
    DWORD done = 0;
    ::WriteFile(file, &head, sizeof(head), &done, nullptr);
    total += static_cast<int>(done);
    // Room for a name and an alpha name for each of 8 layers and 32 frames. Being static, the
    // buffer is shared by all sets, so two writes must not run at the same time.
    static char block[MTRL_MAX_LAYERS * 2 * TEXTURE_NAME_MAX + MTRL_MAX_FRAMES * 2 * TEXTURE_NAME_MAX];
    for (int i = 0; i < count; ++i) {
        const smMTRL& m = materials[i];
        ::WriteFile(file, &m, sizeof(m), &done, nullptr);
        total += static_cast<int>(done);
        // An unused record has no name block, not even a length; ReadFile skips at the same point.
        if (!m.inUse) continue;
        int length = 0;
        for (int k = 0; k < m.textureCount && k < MTRL_MAX_LAYERS; ++k)
            length = PutNamePair(block, length, m.Texture(k));
        for (int k = 0; k < m.frameCount && k < MTRL_MAX_FRAMES; ++k)
            length = PutNamePair(block, length, m.Frame(k));
        int32_t l = length;
        ::WriteFile(file, &l, 4, &done, nullptr);
        total += static_cast<int>(done);
        ::WriteFile(file, block, static_cast<DWORD>(length), &done, nullptr);
        total += static_cast<int>(done);
    }
    return total;
}

// The old contents go first, so a refused file leaves the set empty with a count of 0. The return
// value is the number of bytes read in either case and does not tell success from refusal.
int smMTRL_SET::ReadFile(HANDLE file) {
    Release();
    int total = 0;
    smMTRL_SET_HEADER head{};
    if (!ReadExact(file, &head, sizeof(head), &total)) {
        Logger::Instance()->Log(LOG_ERROR, "Material set refused: short header");
        return total;
    }
    if (head.count < 0 || head.count > kMaxStoredMaterials) {
        Logger::Instance()->Log(LOG_ERROR, "Material set refused: %d materials", head.count);
        return total;
    }
    // The rest of the file must hold at least the records.
    DWORD position = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    DWORD size = ::GetFileSize(file, nullptr);
    // A hundred records need 32000 bytes after the header. If the position or the size cannot be
    // had, this check is passed over and a short file is caught record by record below.
    if (position != INVALID_SET_FILE_POINTER && size != INVALID_FILE_SIZE && position <= size &&
        static_cast<uint64_t>(head.count) * sizeof(smMTRL) > size - position) {
        Logger::Instance()->Log(LOG_ERROR, "Material set refused: %d materials in %u bytes", head.count,
                                static_cast<unsigned>(size - position));
        return total;
    }
    // The stored capacity may leave room to append; an absurd one is no reason for a large allocation.
    int room =
        head.capacity >= head.count && head.capacity <= kMaxStoredMaterials ? head.capacity : head.count;
    Allocate(room);
    reserved = head.reserved;
    // Has to follow Allocate, which sets formCount to 0.
    formCount = head.formCount;
    searchIndex = 0;
    std::memcpy(searchName, head.searchName, sizeof(searchName));
    // The stored text may fill its 64 bytes without a NUL.
    searchName[sizeof(searchName) - 1] = 0;

    static char block[kNameBlockMax];
    for (int i = 0; i < head.count; ++i) {
        smMTRL& m = materials[i];
        bool ok = ReadExact(file, &m, sizeof(m), &total);
        // Stored references mean nothing here: nothing is held until the names are added.
        std::memset(m.textures, 0, sizeof(m.textures));
        std::memset(m.frames, 0, sizeof(m.frames));
        // Counted before the checks, so that a Release on failure reaches this record too. That is
        // why the stored slots are cleared first: otherwise Release would give back references
        // this set never took.
        count = i + 1;
        if (!ok) {
            m.inUse = 0;
            Logger::Instance()->Log(LOG_ERROR, "Material set refused: material %d is cut short", i);
            Release();
            return total;
        }
        if (!m.inUse) continue;
        int32_t length = 0;
        // The order matters: the counts are checked before the length is read, and the length
        // before the block is filled. Refused counts are therefore logged with a length of 0.
        if (m.textureCount < 0 || m.textureCount > MTRL_MAX_LAYERS || m.frameCount < 0 ||
            m.frameCount > MTRL_MAX_FRAMES || !ReadExact(file, &length, 4, &total) || length < 0 ||
            length > kNameBlockMax || !ReadExact(file, block, static_cast<DWORD>(length), &total)) {
            Logger::Instance()->Log(
                LOG_ERROR,
                "Material set refused: material %d has %d layers, %d frames, a name block of %d bytes", i,
                m.textureCount, m.frameCount, length);
            m.inUse = 0;
            Release();
            return total;
        }
        int at = 0;
        // Layers come first, then frames, as written. With 1 layer and 4 frames, k = 0 is the
        // layer and k = 1 to 4 are frames 0 to 3.
        for (int k = 0; k < m.textureCount + m.frameCount; ++k) {
            const char* name = TakeName(block, length, &at);
            const char* alpha = name ? TakeName(block, length, &at) : nullptr;
            // A missing name leaves alpha null as well, so one test covers both. Here inUse stays
            // set, and Release gives back the names already added for this material.
            if (!alpha) {
                Logger::Instance()->Log(LOG_ERROR,
                                        "Material set refused: material %d names run past their block", i);
                Release();
                return total;
            }
            // Mend: a frame material's first layer is stored empty (its frames supply the picture);
            // adding an empty name would hold a texture-list slot for no file and try to open ""
            // on every loading pass, so an empty name stays an empty slot.
            uint32_t slot = name[0] ? TextureList.SlotOf(AddEntry(name, alpha[0] ? alpha : nullptr)) : 0;
            if (k < m.textureCount)
                m.textures[k] = slot;
            else
                m.frames[k - m.textureCount] = slot;
        }
    }
    return total;
}

// Replaces an earlier set, which makes the indexes RegisterImage gave out before invalid.
// ImageMaterialArray is a second pointer to the array the set owns and must be renewed along with
// it.
int CreateImageMaterials() {
    delete ImageMaterials;
    ImageMaterials = new smMTRL_SET(IMAGE_MATERIALS_MAX);
    ImageMaterialArray = ImageMaterials->materials;
    TextureFrame = 0;
    return 1;
}

// Both globals are cleared, since the array pointer would otherwise point at freed memory.
int FreeImageMaterials() {
    delete ImageMaterials;
    ImageMaterials = nullptr;
    ImageMaterialArray = nullptr;
    return 1;
}

int RegisterImage(const char* file, const char* alphaFile, int twoSided, int sourceFlag, int scale,
                  int blendType) {
    // Before CreateImageMaterials the answer is -1, the same as for a full set.
    if (!ImageMaterials) return -1;
    return ImageMaterials->AddTextureMtrl(file, alphaFile, twoSided, sourceFlag, scale, blendType);
}
