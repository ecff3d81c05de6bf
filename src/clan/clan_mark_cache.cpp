// The clan-mark cache: a mark number's clan name, note and images, found in memory, else in the
// disk cache, else asked of the clan web service.
#include "clan/clan_mark_cache.h"

#include "clan/clan_mark_record.h"
#include "clan/clan_module.h"
#include "clan/clan_services.h"
#include "clan/clan_text_helpers.h"
#include "clan/web/auth_worker.h"
#include "clan/web/clan_data_paths.h"
#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"
#include "d3d9.h"
#include "engine/texture_list.h"
#include "screens/start_screen_glue.h"
#include "win32.h"

#include <cstdio>
#include <cstring>

ClanInfoEntry ClanInfo[CLAN_INFO_COUNT];
ClanMarkCache ClanMarks;

namespace {

constexpr int MARK_TEXT_SIZE = 16;

void ReleaseTexture(IDirect3DTexture9*& texture) {
    if (texture) texture->Release();
    texture = nullptr;
}

void MarkText(uint32_t markNumber, char (&text)[MARK_TEXT_SIZE]) {
    std::snprintf(text, sizeof text, "%u", markNumber);
}

// The mark number a record's text holds, compared as a number; 2^40 stands for any text past the
// 32-bit range.
uint64_t MarkTextValue(const char* text) {
    uint64_t value = 0;
    const char* p = text;
    while (*p == ' ')
        ++p;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < (1ull << 40)) value = value * 10 + static_cast<uint64_t>(*p - '0');
    return value;
}

bool IsTakeable(const ClanInfoEntry& entry) {
    return entry.state == CLAN_MARK_FREE || entry.state == CLAN_MARK_FAILED;
}

int FirstTakeable() {
    for (int i = 0; i < CLAN_INFO_COUNT; ++i)
        if (IsTakeable(ClanInfo[i])) return i;
    return -1;
}

// The entry holds the record of another mark from now on.
void TakeEntry(ClanInfoEntry& entry, const ClanMarkRecord& record) {
    entry.record = record;
    entry.markValue = static_cast<uint32_t>(MarkTextValue(record.markText));
    entry.suffixValue = ClanMarkSuffixValue(record.markText);
}

IDirect3DTexture9* LoadMarkImage(const char* markText, ClanDataFile kind) {
    char path[CLAN_DATA_PATH_SIZE];
    if (!ClanDataPath(path, sizeof path, ServerGroupName, kind, markText)) return nullptr;
    return LoadImageTexture(path);
}

// Empties the entry, releasing its images; it counts as taken again.
void ClearEntry(ClanInfoEntry& entry) {
    ReleaseTexture(entry.image16);
    ReleaseTexture(entry.image32);
    const uint32_t generation = entry.generation + 1;
    entry = ClanInfoEntry{};
    entry.generation = generation;
    entry.suffixValue = -1;
}

bool InCache(int slot) {
    return slot >= 0 && slot < CLAN_INFO_COUNT;
}

} // namespace

int32_t ClanMarkSuffixValue(const char* markText) {
    char prefix[CLAN_MARK_PREFIX_SIZE], rest[CLAN_MARK_REST_SIZE];
    // A number of four digits or fewer has no suffix digits, so it is the same clan as no other.
    if (!SplitClanMarkNumber(markText, prefix, rest) || !rest[0]) return -1;
    return ClanTextNumber(rest);
}

int ClanMarkCache::FindMarkSlot(uint32_t markNumber, int32_t suffix, bool* exact) {
    for (int i = 0; i < CLAN_INFO_COUNT; ++i) {
        ClanInfoEntry& entry = ClanInfo[i];
        if (entry.state == CLAN_MARK_FREE) continue;
        const bool same = entry.markValue == markNumber;
        if (!same && (suffix < 0 || entry.suffixValue != suffix)) continue;
        entry.lastUse = GetTickCount();
        if (exact) *exact = same;
        return i;
    }
    return -1;
}

int ClanMarkCache::Lookup(uint32_t markNumber) {
    char text[MARK_TEXT_SIZE];
    MarkText(markNumber, text);
    currentSlot = -1;
    bool exact = false;
    const int found = FindMarkSlot(markNumber, ClanMarkSuffixValue(text), &exact);
    if (found >= 0) {
        // The same clan under a new number keeps its slot; its record and image are asked again.
        if (!exact) RequestMark(found, markNumber);
        currentSlot = found;
    } else if (HasDiskMark(text)) {
        currentSlot = LoadDiskMark(markNumber);
    } else {
        currentSlot = RequestMark(-1, markNumber);
    }
    return currentSlot;
}

int ClanMarkCache::HasDiskMark(const char* markText) {
    ClanMarkRecord record;
    if (ReadClanMarkRecord(markText, &record) != 1) return 0;
    if (MarkTextValue(record.markText) != MarkTextValue(markText)) return 0;
    IDirect3DTexture9* image = LoadMarkImage(markText, CLAN_DATA_MARK_16);
    if (!image) return 0;
    image->Release();
    return 1;
}

int ClanMarkCache::LoadDiskMark(uint32_t markNumber) {
    char text[MARK_TEXT_SIZE];
    MarkText(markNumber, text);
    ClanMarkRecord record;
    if (ReadClanMarkRecord(text, &record) != 1) return -1;
    IDirect3DTexture9* image = LoadMarkImage(text, CLAN_DATA_MARK_16);
    // An image that does not load leaves every entry as it was: no mark yet, not another's.
    if (!image) return -1;
    int slot = FirstTakeable();
    // With no free entry the one used longest ago gives way rather than entry 0, which may be
    // waiting for its own answer or hold the mark drawn most.
    if (slot < 0) slot = EvictOldest();
    ClanInfoEntry& entry = ClanInfo[slot];
    ++entry.generation;
    entry.lastUse = GetTickCount();
    TakeEntry(entry, record);
    ReleaseTexture(entry.image16);
    ReleaseTexture(entry.image32);
    entry.image16 = image;
    entry.state = CLAN_MARK_READY;
    return slot;
}

int ClanMarkCache::RequestMark(int slot, uint32_t markNumber) {
    char text[MARK_TEXT_SIZE];
    MarkText(markNumber, text);
    if (slot < 0) {
        slot = FirstTakeable();
        if (slot >= 0) {
            ClanInfoEntry& entry = ClanInfo[slot];
            ++entry.generation;
            ClanMarkRecord record;
            FillClanMarkRecord(&record, text, "", "");
            TakeEntry(entry, record);
            entry.state = CLAN_MARK_REQUESTED;
        } else {
            // A full cache gives up the entry used longest ago. It stays cleared, so the next
            // lookup of the number takes it again as a free entry and asks once more; the answer
            // to this request still fills it unless it was taken again in between.
            slot = EvictOldest();
        }
    }
    ClanAuthWorker.Suspend();
    ClanAuthWorker.Resume();
    ClanAuthWorker.QueueReadClanInfo(text, &ClanInfo[slot]);
    ++requestCount;
    return slot;
}

int ClanMarkCache::EvictOldest() {
    int oldest = 0;
    for (int i = 1; i < CLAN_INFO_COUNT; ++i)
        if (ClanInfo[i].lastUse < ClanInfo[oldest].lastUse) oldest = i;
    victim = oldest;
    ClearEntry(ClanInfo[oldest]);
    return oldest;
}

void ClanMarkCache::Reset() {
    for (ClanInfoEntry& entry : ClanInfo)
        ClearEntry(entry);
    currentSlot = -1;
    victim = 0;
}

int GetClanMarkSlot(int clanCode) {
    if (++markRingIndex >= CLAN_MARK_RING_SIZE) markRingIndex = 0;
    markRing[markRingIndex] = clanCode;
    ClanMarks.Lookup(static_cast<uint32_t>(clanCode));
    return ClanMarks.currentSlot;
}

int GetClanMarkSlotLarge(int clanCode) {
    const int slot = GetClanMarkSlot(clanCode);
    if (slot >= 0) ReloadLargeMark(&ClanInfo[slot]);
    return slot;
}

int StoreClanInfo(const char* markText, const char* reply, ClanInfoEntry* entry) {
    if (!entry || !markText) return 0;
    char name[sizeof entry->record.name] = {};
    char note[sizeof entry->record.note] = {};
    if (reply) {
        ReadClanReplyValue("CName=", reply, name);
        ReadClanReplyLine("CNote=", reply, note);
    }
    ClanMarkRecord record;
    FillClanMarkRecord(&record, markText, name, note);
    TakeEntry(*entry, record);
    entry->lastUse = GetTickCount();
    WriteClanMarkRecord(record);
    WriteWebLog("clanINFO_result marknum %s", record.markText);
    return 1;
}

int ApplyClanMarkResult(ClanInfoEntry* entry, uint32_t generation, const ClanInfoEntry& result, int state) {
    if (!entry || entry->generation != generation) return 0;
    if (result.record.markText[0]) {
        TakeEntry(*entry, result.record);
        entry->lastUse = result.lastUse;
    }
    entry->state = state;
    ReloadSmallMark(entry);
    return 1;
}

int ReloadSmallMark(ClanInfoEntry* entry) {
    if (!entry) return 0;
    ReleaseTexture(entry->image16);
    entry->image16 = LoadMarkImage(entry->record.markText, CLAN_DATA_MARK_16);
    return entry->image16 ? 1 : 0;
}

int ReloadLargeMark(ClanInfoEntry* entry) {
    if (!entry) return 0;
    ReleaseTexture(entry->image32);
    entry->image32 = LoadMarkImage(entry->record.markText, CLAN_DATA_MARK);
    return entry->image32 ? 1 : 0;
}

IDirect3DTexture9* GetClanSlotMark(int slot) {
    return InCache(slot) ? ClanInfo[slot].image16 : nullptr;
}

const char* GetClanSlotName(int slot) {
    return InCache(slot) ? ClanInfo[slot].record.name : "";
}

const char* GetClanSlotNote(int slot) {
    return InCache(slot) ? ClanInfo[slot].record.note : "";
}
