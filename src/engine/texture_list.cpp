// The texture list: entries found by name, counted by use, created on a later batched pass by the
// loader the client's device sets (texture_load.cpp).
#include "engine/texture_list.h"

#include "base/logger.h"
#include "base/string_utils.h"
#include "engine/materials.h"
#include "d3d9.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

// Keeps one table of shared textures, each with a name and a use count. Adding a name only
// reserves or reuses an entry; a later loading pass hands each used entry without a texture to the
// installed loader. When the last use is released the texture goes and the slot becomes free for
// another name. The free functions work on the one global list, whose critical section exists from
// Init until ReleaseAll. The header functions convert BMP and TGA headers in place between plain
// and scrambled form.
smTEXTURE TextureList;
int TextureQualityShift = 0;
int TextureFrame = 0;
int TextureFrameTotal = 0;
int LastImageWidth = 0;
int LastImageHeight = 0;
int TextureLoadingOn = 0;
int (*TextureLoadPump)() = nullptr;

// Any values work as long as the restore and the asset tools agree.
const uint8_t ImageHeaderOffsets[18] = {0,    0,    0x4B, 0x17, 0xA2, 0x33, 0x6E, 0x91, 0x0D,
                                        0xC8, 0x5F, 0x26, 0xB4, 0x79, 0xE3, 0x02, 0x8A, 0x41};

namespace {

constexpr int kBmpHeader = 14;
constexpr int kTgaHeader = 18;

// Nulling the pointer also marks an entry still in use as pending, which Reload relies on.
void ReleaseTexture(smTEXTURE_ENTRY& e) {
    if (e.texture) {
        e.texture->Release();
        e.texture = nullptr;
    }
}

} // namespace

smTEXTURE::smTEXTURE() {
    Init();
}

// Clears the table without releasing textures, so any still held must go through ReleaseAll first.
// The critical section is created only if absent, so a repeated call does not initialise it twice.
int smTEXTURE::Init() {
    std::memset(nameHash, 0, sizeof(nameHash));
    std::memset(entries, 0, sizeof(entries));
    if (!lockCreated) {
        InitializeCriticalSection(&lock);
        lockCreated = true;
    }
    return 1;
}

int smTEXTURE::ReleaseAll() {
    for (smTEXTURE_ENTRY& e : entries) {
        if (e.useCount > 0) {
            ReleaseTexture(e);
            e.useCount = 0;
        }
    }
    if (lockCreated) {
        DeleteCriticalSection(&lock);
        lockCreated = false;
    }
    return 1;
}

// The hash is a cheap first filter; the name comparison settles collisions and ignores case.
// Released entries keep their name and hash, so the use count must be tested too.
int smTEXTURE::Find(uint32_t hash, const char* name) {
    for (int i = 0; i < TEXTURE_LIST_MAX; ++i) {
        if (nameHash[i] == hash && entries[i].useCount != 0 && strcasecmp(entries[i].name, name) == 0)
            return i;
    }
    return -1;
}

// A name already listed gains one use and keeps its first alpha name and size setting. Otherwise
// the first slot with no uses is taken, its texture left null for LoadPending.
smTEXTURE_ENTRY* smTEXTURE::Add(const char* name, const char* alphaName) {
    if (!name) return nullptr;
    uint32_t hash = GetNameHash(name);
    int found = Find(hash, name);
    if (found >= 0) {
        entries[found].useCount++;
        return &entries[found];
    }
    int slot = -1;
    for (int i = 0; i < TEXTURE_LIST_MAX; ++i) {
        if (entries[i].useCount == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return nullptr;

    smTEXTURE_ENTRY& e = entries[slot];
    ReleaseTexture(e);
    size_t length = std::strlen(name);
    // The terminator needs a byte, so a name of exactly TEXTURE_NAME_MAX characters is refused.
    // The use count is still 0 here, so the slot stays free.
    if (length >= TEXTURE_NAME_MAX) {
        Logger::Instance()->Log(
            LOG_ERROR, "[smTEXTURE::Add] - [Buffer Overflow][Capacity: %d] - [required: %d] Buffer: (%s)",
            TEXTURE_NAME_MAX, static_cast<int>(length), name);
        return nullptr;
    }
    // An alpha name that does not fit is dropped with a line: loading never reads it.
    const char* alpha = alphaName ? alphaName : "";
    if (std::strlen(alpha) >= TEXTURE_NAME_MAX) {
        Logger::Instance()->Log(LOG_ERROR, "[smTEXTURE::Add] alpha name too long, dropped: (%s)", alpha);
        alpha = "";
    }
    std::memcpy(e.name, name, length + 1);
    std::strcpy(e.alphaName, alpha);
    e.keepFullSize = 0;
    e.useCount = 1;
    nameHash[slot] = hash;
    return &e;
}

// Returns the uses left; 0 means either that the last use has gone or that there was nothing to
// release.
int smTEXTURE::Release(smTEXTURE_ENTRY* entry) {
    if (!entry || entry->useCount <= 0) return 0;
    if (--entry->useCount == 0) ReleaseTexture(*entry);
    return entry->useCount;
}

int smTEXTURE::LoadPending() {
    int loads = 0;
    for (smTEXTURE_ENTRY& e : entries) {
        if (e.useCount == 0 || e.texture) continue;
        LockTextureList();
        // A keepFullSize of 1 turns scaling off for this entry.
        LoadTextureEntry(&e, 0, e.keepFullSize != 1);
        UnlockTextureList();
        // Runs after loads 8, 16, 24 and so on, once this pass has given up the lock. Failed loads
        // count as well.
        if (++loads % 8 == 0 && TextureLoadPump) TextureLoadPump();
    }
    return 1;
}

// Names, counts and entry addresses survive, so pointers held by users stay good while the
// textures are recreated.
int smTEXTURE::Reload() {
    for (smTEXTURE_ENTRY& e : entries)
        if (e.useCount > 0) ReleaseTexture(e);
    return LoadPending();
}

// Slots are numbered from 1 so that 0 can mean no texture: entries[0] is slot 1, and EntryAt
// reverses this.
uint32_t smTEXTURE::SlotOf(const smTEXTURE_ENTRY* entry) const {
    if (!entry || entry < entries || entry >= entries + TEXTURE_LIST_MAX) return 0;
    return static_cast<uint32_t>(entry - entries) + 1;
}

smTEXTURE_ENTRY* smTEXTURE::EntryAt(uint32_t slot) {
    if (slot == 0 || slot > TEXTURE_LIST_MAX) return nullptr;
    return &entries[slot - 1];
}

int InitTextureList() {
    return TextureList.Init();
}

int CloseTextureList() {
    return TextureList.ReleaseAll();
}

int ReloadTextures() {
    return TextureList.Reload();
}

int LoadPendingTextures() {
    TextureList.LoadPending();
    if (ImageMaterials) ImageMaterials->SyncTextures();
    return 1;
}

// Does nothing while the critical section does not exist. Each call needs a matching
// UnlockTextureList on the same thread.
void LockTextureList() {
    if (TextureList.lockCreated) EnterCriticalSection(&TextureList.lock);
}

void UnlockTextureList() {
    if (TextureList.lockCreated) LeaveCriticalSection(&TextureList.lock);
}

int GetImageKind(const char* fileName) {
    const char* dot = fileName ? std::strrchr(fileName, '.') : nullptr;
    if (!dot) return -1;
    char ext[4] = {};
    // Only three characters are compared, and the zeroed fourth ends the string: "jpeg" becomes
    // "jpe" and gives -1.
    std::strncpy(ext, dot + 1, 3);
    if (!strcasecmp(ext, "bmp")) return 0;
    if (!strcasecmp(ext, "jpg") || !strcasecmp(ext, "stg")) return 1;
    if (!strcasecmp(ext, "tga") || !strcasecmp(ext, "png") || !strcasecmp(ext, "sta")) return 2;
    return -1;
}

// Any start other than "BM" is taken as scrambled. Subtraction wraps at a byte: 10 less an offset
// of 200 gives 66. A second call changes nothing more, as "BM" is then in place.
int RestoreBmpHeader(uint8_t* buffer, int length) {
    if (!buffer || length < kBmpHeader) return 0;
    if (buffer[0] != 'B' || buffer[1] != 'M') {
        buffer[0] = 'B';
        buffer[1] = 'M';
        for (int i = 2; i < kBmpHeader; ++i)
            buffer[i] = static_cast<uint8_t>(buffer[i] - ImageHeaderOffsets[i]);
    }
    std::memset(buffer + 2, 0, 4); // the file-size field is not trusted
    return 1;
}

int RestoreTgaHeader(uint8_t* buffer, int length) {
    if (!buffer || length < kTgaHeader) return 0;
    // Without this marker the header is left as it is and the call still succeeds.
    if (buffer[0] == 'G' && buffer[1] == '8') {
        buffer[0] = 0;
        buffer[1] = 0;
        for (int i = 2; i < kTgaHeader; ++i)
            buffer[i] = static_cast<uint8_t>(buffer[i] - ImageHeaderOffsets[i]);
    }
    return 1;
}

int ScrambleBmpHeader(uint8_t* buffer, int length) {
    if (!buffer || length < kBmpHeader || buffer[0] != 'B' || buffer[1] != 'M') return 0;
    buffer[0] = 'S';
    buffer[1] = 'V';
    for (int i = 2; i < kBmpHeader; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] + ImageHeaderOffsets[i]);
    return 1;
}

// The marker overwrites the first two bytes, and RestoreTgaHeader can only put zeros back.
int ScrambleTgaHeader(uint8_t* buffer, int length) {
    // Only a TGA whose first two bytes are 0 (no image id, no colour map) can be scrambled.
    if (!buffer || length < kTgaHeader || buffer[0] != 0 || buffer[1] != 0) return 0;
    buffer[0] = 'G';
    buffer[1] = '8';
    for (int i = 2; i < kTgaHeader; ++i)
        buffer[i] = static_cast<uint8_t>(buffer[i] + ImageHeaderOffsets[i]);
    return 1;
}

int (*TextureEntryLoader)(smTEXTURE_ENTRY* entry, int mipLevels, int allowScale) = nullptr;

// With no loader set this reports 1 but creates nothing, so the entry stays pending for a later
// pass.
int LoadTextureEntry(smTEXTURE_ENTRY* entry, int mipLevels, int allowScale) {
    return TextureEntryLoader ? TextureEntryLoader(entry, mipLevels, allowScale) : 1;
}

int SetTextureQuality(int quality) {
    // Values 0 to 2 are kept; all others, negatives included, become 3.
    TextureQualityShift = (quality >= 0 && quality <= 2) ? quality : 3;
    return 1;
}

void SetTextureLoadingOn(int on) {
    TextureLoadingOn = on;
}

// Returns the total before counting this frame, so the first call gives 0.
int NextTextureFrame() {
    TextureFrame++;
    return TextureFrameTotal++;
}
