#include "server/record/gift_files.h"

#include "base/logger.h"
#include "base/random_range.h"
#include "base/string_utils.h"
#include "gamedata/item_info.h"
#include "gamedata/item_short_codes.h"
#include "gamedata/unit_info.h"
#include "server/core/player_info.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "server/record/record_validation.h"
#include "server/rules/item_grants.h"
#include "world/char_record.h"
#include "world/item_serial.h"
#include "win32.h"
#include "win32_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace {

constexpr int GIFT_WORDS = 6;
constexpr int GIFT_WORD_MAX = 128;
const char* const EventGiftNames[EVENT_GIFTS] = {"Phoenix", "Delay", "WampEX"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool EndsWord(char c) {
    return IsBlank(c) || c == '\r' || c == '\n' || c == '\0';
}

// The words of one line: plain words end at a blank, a tab or a CR; a word that starts with a
// double quote runs to the closing quote and may hold blanks. The count of words found.
int SplitGiftLine(const char* line, char (*words)[GIFT_WORD_MAX]) {
    int n = 0;
    const char* p = line;
    while (n < GIFT_WORDS) {
        while (IsBlank(*p))
            ++p;
        if (*p == '\0' || *p == '\r' || *p == '\n') break;
        size_t len = 0;
        if (*p == '"') {
            ++p;
            while (*p && *p != '"' && *p != '\r' && *p != '\n') {
                if (len + 1 < GIFT_WORD_MAX) words[n][len++] = *p;
                ++p;
            }
            if (*p == '"') ++p;
        } else {
            while (!EndsWord(*p)) {
                if (len + 1 < GIFT_WORD_MAX) words[n][len++] = *p;
                ++p;
            }
        }
        words[n][len] = '\0';
        ++n;
    }
    return n;
}

template <size_t N> void CopyWord(char (&to)[N], const char* from) {
    std::snprintf(to, N, "%s", from);
}

uint32_t GiftCodeOf(const char* what) {
    if (std::strcmp(what, "MONEY") == 0) return GIFT_CODE_MONEY;
    if (std::strcmp(what, "EXP") == 0) return GIFT_CODE_EXP;
    if (what[0] == '@') return GIFT_CODE_BACKUP;
    uint32_t code = 0;
    if (LookUpItemShortCode(what, &code) < 0) return 0;
    return code;
}

void TakeGiftLine(const char* line, sGIFT_ENTRY* e) {
    char words[GIFT_WORDS][GIFT_WORD_MAX] = {};
    const int n = SplitGiftLine(line, words);
    std::memset(e, 0, sizeof *e);
    if (n > 0) CopyWord(e->target, words[0]);
    if (n > 1) CopyWord(e->what, words[1]);
    if (n > 2) CopyWord(e->amount, words[2]);
    if (n > 3) CopyWord(e->text, words[3]);
    if (n > 4) CopyWord(e->extra, words[4]);
    if (n > 5) {
        // The key is kept to its field's full 16 characters, without a terminator when it fills
        // it; hashed as kept, it is what the player types to claim the gift (cut to 15, a key of
        // 16 could never be claimed and each try would count as a wrong key).
        char key[sizeof e->key + 1];
        CopyWord(key, words[5]);
        std::memcpy(e->key, key, sizeof e->key);
        e->keyHash = GetNameHash(key);
        e->hasKey = 1;
    }
    e->code = GiftCodeOf(e->what);
    e->amountValue = std::atoi(e->amount);
    e->extraValue = std::atoi(e->extra);
    e->inUse = 1;
}

bool ReadWhole(const char* path, std::vector<char>* bytes, long limit = -1) {
    FILE* f = win_fopen(path, "rb");
    if (!f) return false;
    bytes->clear();
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + n);
        if (limit >= 0 && static_cast<long>(bytes->size()) > limit) break;
    }
    std::fclose(f);
    return true;
}

bool EventGiftPath(const char* name, int gift, char* out, size_t size) {
    if (gift < 0 || gift >= EVENT_GIFTS || !IsAllowedCharName(name)) return false;
    std::snprintf(out, size, "%s\\%s_%s.gift", EVENT_GIFT_FOLDER, name, EventGiftNames[gift]);
    return true;
}

// A word of a gift line as the reader takes it back: in quotes always for the text, else when it
// holds a blank, or is empty while the reader must count it (bare, it would be no word at all); such
// a word with a quote in it cannot be quoted, and the reader never gives one that also holds a
// blank.
void AppendGiftWord(std::string* line, const char* word, size_t size, bool always, bool counted) {
    const size_t length = strnlen(word, size);
    const std::string_view w(word, length);
    const bool needs = (counted && length == 0) || w.find_first_of(" \t") != std::string_view::npos;
    const bool quote = always || (needs && w.find('"') == std::string_view::npos);
    if (quote) *line += '"';
    line->append(w);
    if (quote) *line += '"';
}

int NextGiftLevelAbove(int level) {
    return level / 10 * 10 + 10 + RandomRange(0, 9);
}

} // namespace

int rsParseGiftList(const char* text, size_t size, sGIFT_LIST* list) {
    if (!text || !list) return 0;
    size_t at = 0;
    char line[GIFT_LINE_MAX + 1];
    while (at < size && list->count < GIFT_LIST_ENTRIES) {
        size_t end = at;
        while (end < size && text[end] != '\n')
            ++end;
        size_t len = end - at;
        if (len > GIFT_LINE_MAX) len = GIFT_LINE_MAX;
        std::memcpy(line, text + at, len);
        line[len] = '\0';
        at = end + 1;
        char words[GIFT_WORDS][GIFT_WORD_MAX] = {};
        if (SplitGiftLine(line, words) == 0) continue;
        TakeGiftLine(line, &list->entries[list->count]);
        ++list->count;
    }
    return list->count;
}

int rsLoadGiftList(rsPLAYINFO* player) {
    if (!player || !player->szID[0]) return 0;
    char path[RECORD_PATH_SIZE];
    if (!GetPostBoxPath(player->szID, path)) return 0;
    std::vector<char> bytes;
    if (!ReadWhole(path, &bytes)) return 0;
    auto* list = static_cast<sGIFT_LIST*>(std::calloc(1, sizeof(sGIFT_LIST)));
    if (!list) return 0;
    rsParseGiftList(bytes.data(), bytes.size(), list);
    std::free(player->pGiftList);
    player->pGiftList = list;
    return 1;
}

int rsSaveGiftList(rsPLAYINFO* player) {
    if (!player || !player->szID[0] || !player->pGiftList) return 0;
    char path[RECORD_PATH_SIZE];
    if (!GetPostBoxPath(player->szID, path)) return 0;
    const auto* list = static_cast<const sGIFT_LIST*>(player->pGiftList);
    // The line of the text-mode write: words 1 to 3 after doubled tabs, the text in quotes, and the
    // line end that text mode makes of CR LF.
    static const char* const Gaps[GIFT_WORDS] = {"", "\t\t", "\t\t", "\t\t", "\t", "\t"};
    std::string text;
    for (const sGIFT_ENTRY& e : list->entries) {
        if (!e.inUse) continue;
        const struct {
            const char* word;
            size_t size;
        } words[GIFT_WORDS] = {{e.target, sizeof e.target}, {e.what, sizeof e.what},
                               {e.amount, sizeof e.amount}, {e.text, sizeof e.text},
                               {e.extra, sizeof e.extra},   {e.key, sizeof e.key}};
        // The last word the reader must find again: a key, even an empty one, is the sixth.
        int last = e.hasKey ? GIFT_WORDS - 1 : 0;
        for (int i = 0; i < GIFT_WORDS; ++i)
            if (strnlen(words[i].word, words[i].size) != 0) last = std::max(last, i);
        for (int i = 0; i < GIFT_WORDS; ++i) {
            text += Gaps[i];
            // Mend: a word with a blank went back without the quotes it was read from, and an empty
            // word before a later one went back as nothing: either moved the words after it (the
            // gift's key among them). Such a word is written in quotes.
            AppendGiftWord(&text, words[i].word, words[i].size, i == 3, i <= last);
        }
        text += "\r\r\n";
    }
    // Mend: the file was deleted before the new one was made, and a write that failed lost every
    // waiting gift while the save answered 1; a claim then handed out a gift whose removal was
    // never written, to be claimed again at the next login. The old file stays and the save
    // answers 0.
    if (!rsWriteDataFile(path, text.data(), static_cast<int>(text.size()))) {
        Logger::Instance()->Log(
            LOG_ERROR, "data server: the gift file %s could not be written; the old one stays", path);
        return 0;
    }
    return 1;
}

int rsAddPresentFile(rsPLAYINFO* player) {
    if (!player || !player->szID[0]) return 0;
    char path[RECORD_PATH_SIZE];
    if (!GetPostBoxPath(player->szID, path)) return 0;
    std::vector<char> present;
    if (!ReadWhole(PRESENT_FILE, &present, PRESENT_FILE_MAX)) {
        if (!rsWriteDataFile(PRESENT_FILE, "", 0)) return 0;
        present.clear();
    }
    if (present.size() > static_cast<size_t>(PRESENT_FILE_MAX)) return 0;
    std::vector<char> gifts;
    ReadWhole(path, &gifts);
    gifts.insert(gifts.end(), present.begin(), present.end());
    return rsWriteDataFile(path, gifts.data(), static_cast<int>(gifts.size()));
}

int rsHasEventGift(const char* name, int gift) {
    char path[RECORD_PATH_SIZE];
    if (!EventGiftPath(name, gift, path, sizeof path)) return 0;
    FILE* f = win_fopen(path, "rb");
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

int rsMarkEventGift(const char* name, int gift) {
    char path[RECORD_PATH_SIZE];
    if (!EventGiftPath(name, gift, path, sizeof path)) return 0;
    return rsWriteDataFile(path, "", 0);
}

int rsNoteLevelCapReached(rsPLAYINFO*, int) {
    return 1;
}

int rsStoreLevelGiftLevel(rsPLAYINFO* player, sCHAR_RECORD* record) {
    if (!player || !record) return 1;
    const int next = player->StoreState.nNextGiftLevel;
    if (next != 0) {
        record->info.levelGiftMarker = LEVEL_GIFT_MARKER;
        record->info.nextGiftLevel = static_cast<int16_t>(next);
    }
    return 1;
}

int rsSetNextGiftLevel(rsPLAYINFO* player, smUNITINFO* info) {
    if (!player) return 1;
    const int entry = player->StoreState.nEntryLevel;
    const int limit = RecordSettings.levelGift;
    if (entry >= limit) return 1;
    if (!info) {
        player->StoreState.nNextGiftLevel = entry == 0 ? 3 + RandomRange(0, 5) : NextGiftLevelAbove(entry);
        return 1;
    }
    const int level = info->level;
    if (level < entry) return 1;
    if (info->levelGiftMarker != LEVEL_GIFT_MARKER) {
        info->levelGiftMarker = LEVEL_GIFT_MARKER;
        info->nextGiftLevel = 0;
    }
    if (info->nextGiftLevel < level) info->nextGiftLevel = static_cast<int16_t>(NextGiftLevelAbove(level));
    player->StoreState.nNextGiftLevel = info->nextGiftLevel;
    return 1;
}

int LevelGiftMoney(int level) {
    if (level < 10) return 200000;
    if (level < 20) return 300000;
    if (level < 30) return 500000;
    if (level < 40) return 1000000;
    return 100000;
}

int rsGiveLevelMoneyGift(rsPLAYINFO* player) {
    if (!player) return 1;
    const int next = player->StoreState.nNextGiftLevel;
    const int level = player->CharInfo.level;
    if (next == 0 || next >= RecordSettings.levelGift || level < next) return 1;
    player->StoreState.nNextGiftLevel = NextGiftLevelAbove(level);
    GiveValueCoupon(player, LevelGiftMoney(level));
    return 1;
}

void ResetItemTimedFields(sITEMINFO* item) {
    if (!item) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(item);
    std::memset(bytes + offsetof(sITEMINFO, socketState), 0, 4);
    std::memset(bytes + offsetof(sITEMINFO, socketStone), 0, 20);
    StampItemSerial(item);
}
