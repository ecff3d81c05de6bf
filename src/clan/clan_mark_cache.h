// The clan-mark cache: a clan's name, note and mark images by clan-mark number, in memory, on
// disk under "savedata\clanDATA" and, on a miss, from the clan web service.
#pragma once

#include <cstddef>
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

constexpr int CLAN_INFO_COUNT = 500;

// One entry of the cache. The mark number and the number its file suffix forms are kept as
// integers beside the record, so that a lookup compares numbers, not texts.
struct ClanInfoEntry {
    ClanMarkRecord record;
    IDirect3DTexture9* image16;
    IDirect3DTexture9* image32;
    uint32_t lastUse; // tick count of the last hit or load
    int state;        // CLAN_MARK_*
    uint32_t markValue;
    int32_t suffixValue; // -1 when the mark text names no file or no suffix digits
    // Counts the times the entry was taken for another mark: a web answer meant for an entry
    // that was taken again since is not applied to it.
    uint32_t generation;
};

extern ClanInfoEntry ClanInfo[CLAN_INFO_COUNT];

// The cache's lookups. Main thread only: the web worker fills a result of its own, which the
// request's completion applies here.
class ClanMarkCache {
  public:
    // The slot of a mark number after a lookup, -1 while nothing is held for it.
    int Lookup(uint32_t markNumber);
    // The first entry in use whose mark is the number (exact hit) or whose suffix is its suffix
    // (the same clan under a new number); -1 none.
    int FindMarkSlot(uint32_t markNumber, int32_t suffix, bool* exact);
    // 1 when the disk cache holds the mark's record and its small image.
    int HasDiskMark(const char* markText);
    // Takes an entry for the mark from the disk cache: its slot, -1 when its image does not load.
    int LoadDiskMark(uint32_t markNumber);
    // Queues the web request of the mark for the slot (-1: a free or evicted entry): the slot.
    int RequestMark(int slot, uint32_t markNumber);
    // Clears the entry used longest ago: its slot.
    int EvictOldest();
    // Empties every entry, releasing its images.
    void Reset();

    int currentSlot = -1;
    int requestCount = 0; // web requests since the process started, never lowered
    int victim = 0;
};
extern ClanMarkCache ClanMarks;

// The number the file suffix of a mark text forms (the digits from the fourth of nine, from the
// fifth of any other length), -1 when the text names no file or its suffix has no digits.
int32_t ClanMarkSuffixValue(const char* markText);
// The web answer of a mark: applies the record the worker read into its own result to the entry
// (when the entry was not taken for another mark since) with its new state, then reloads the
// entry's small image.
int ApplyClanMarkResult(ClanInfoEntry* entry, uint32_t generation, const ClanInfoEntry& result, int state);

// The clan-info page answered 1 for the mark: the entry (the web worker's own result) takes the
// clan's record from the reply, and the record is written as the mark's ".rep" file.
int StoreClanInfo(const char* markText, const char* reply, ClanInfoEntry* entry);
// (Re)loads the entry's 16-pixel image from its file.
int ReloadSmallMark(ClanInfoEntry* entry);
int ReloadLargeMark(ClanInfoEntry* entry);
// The 16 x 16 copy of a mark file held in memory, as ReduceMarkBitmap writes it (822 bytes into
// out): false without "BM" or when the file ends before its 32 x 32 pixels.
bool ReduceMarkBytes(const unsigned char* data, size_t size, unsigned char (&out)[822]);
// Writes the 16 x 16 copy of a 32 x 32, 24-bit mark file (the pixels read as such whatever the
// headers say): 1 done, 0 failed or refused.
int ReduceMarkBitmap(const char* sourcePath, const char* destPath);
