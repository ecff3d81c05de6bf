// The clan-mark cache: a clan's name, note and mark images by clan-mark number, in memory, on
// disk under "savedata\clanDATA" and, on a miss, from the clan web service.
#pragma once

#include <cstdint>

struct IDirect3DTexture9;

// The ".rep" record of a clan mark, as stored on disk (244 bytes, little-endian).
struct ClanMarkRecord {
    char markText[40]; // the mark number, decimal
    int32_t markNumber;
    char name[40];
    char note[90];
    char prefix[4]; // the file prefix split from the mark number
    char rest[66];  // the file rest split from it
};
static_assert(sizeof(ClanMarkRecord) == 244);

constexpr int CLAN_MARK_FREE = 0;
constexpr int CLAN_MARK_REQUESTED = 1;
constexpr int CLAN_MARK_READY = 2;
constexpr int CLAN_MARK_FAILED = 3;

// One entry of the cache.
struct ClanInfoEntry {
    ClanMarkRecord record;
    IDirect3DTexture9* image16;
    IDirect3DTexture9* image32;
    uint32_t lastUse; // tick count of the last hit or load
    int state;        // CLAN_MARK_*
};

// The clan-info page answered 1 for the mark: the entry takes the clan's record from the reply
// and writes its ".rep" file.
int StoreClanInfo(const char* markText, const char* reply, ClanInfoEntry* entry);
// (Re)loads the entry's 16-pixel image from its file.
int ReloadSmallMark(ClanInfoEntry* entry);
// Writes the 16 x 16 copy of a 32 x 32 mark file: 1 done, 0 failed.
int ReduceMarkBitmap(const char* sourcePath, const char* destPath);
