// Model information texts: the three-pass load from caches or texts, the line parser, and the
// weighted pick tables.
#include "gamedata/model_info.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "base/star_key_reader.h"
#include "base/string_utils.h"
#include "base/text_helpers.h"
#include "gamedata/item_short_codes.h"
#include "engine/engine_config.h"
#include "engine/model.h"
#include "win32.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Whether the last parse wrote its cache (the data tools' routine reports it).
int LastCacheWritten = 0;

// Read by LoadModelInfo; one image at a time, like the parser's shared buffers.
smMODELDEF CacheImage;

// Subtraction and scaling of values read from a file, wrapped to 32 bits as the record keeps them.
int32_t Wrap(int64_t v) {
    // Callers compute in 64 bits first, so the arithmetic itself cannot overflow. The unsigned
    // step then keeps the low 32 bits: 3,200,000,000 becomes -1,094,967,296.
    return (int32_t)(uint32_t)(uint64_t)v;
}

// The length test has to come first: with a text shorter than the ending, n - m would wrap round
// and the comparison would start outside the text.
bool EndsWithIgnoringCase(const char* text, const char* end) {
    const size_t n = std::strlen(text), m = std::strlen(end);
    return n >= m && strcasecmp(text + n - m, end) == 0;
}

// folder + value into a file name field.
// Mend: a name over 63 characters ran past the 64-byte field into the next ones; one that does not
// fit would also name some other file, so the field keeps what it held.
void SetFileName(char* field, const char* folder, const char* value) {
    // A sum equal to the field size is refused as well, because the terminating zero needs a byte:
    // 63 characters fit, 64 do not.
    const size_t f = std::strlen(folder), v = std::strlen(value);
    if (f + v >= (size_t)MODEL_FILE_NAME) {
        Logger::Instance()->Log(LOG_ERROR, "Model information: file name too long: %s%s", folder, value);
        return;
    }
    std::memcpy(field, folder, f);
    // The extra byte is the terminating zero of value; the folder was copied without one.
    std::memcpy(field + f, value, v + 1);
}

// The collection files named by one text, kept only while it is parsed.
struct CollectionList {
    static constexpr int NAME_SIZE = 260;
    char names[MODEL_COLLECTION_MAX][NAME_SIZE];
    int count = 0;

    // The position of a name in the list matters, since motions and expressions take their
    // collection number from count.
    void Add(const char* folder, const char* value) {
        // Mend: a collection line past the 128th wrote its name beyond the list.
        if (count >= MODEL_COLLECTION_MAX) {
            Logger::Instance()->Log(LOG_ERROR, "Model information: more than %d collections; %s ignored",
                                    MODEL_COLLECTION_MAX, value);
            return;
        }
        char* name = names[count++];
        const size_t f = std::strlen(folder), v = std::strlen(value);
        // The entry is already counted here. It stays in the list with an empty name, so the
        // numbers given to later collections keep in step with the text.
        if (f + v >= (size_t)NAME_SIZE) {
            Logger::Instance()->Log(LOG_ERROR, "Model information: collection name too long: %s", value);
            name[0] = 0;
            return;
        }
        std::memcpy(name, folder, f);
        std::memcpy(name + f, value, v + 1);
    }
};

// Appends names until an empty value ends the line, so several lines of the same detail level add
// up. Names beyond the table's room are dropped.
void AddDetailNames(smMODEL_DETAIL& detail, const char* p) {
    char value[STAR_LINE_SIZE];
    for (;;) {
        p = ReadStarValue(value, p, true);
        if (!value[0]) return;
        if (detail.count < 0 || detail.count >= MODEL_DETAIL_NAMES) return;
        StarCopyText(detail.names[detail.count++], MODEL_DETAIL_NAME, value);
    }
}

// Turns the short codes of a weapon line into rows of the item definition table. Codes that are
// not found are passed over, and a second line for the same motion adds to the first.
void ReadWeapons(smMOTIONDEF* m, const char* p) {
    char value[STAR_LINE_SIZE];
    for (p = ReadStarToken(value, p); value[0]; p = ReadStarToken(value, p)) {
        // The word for "all" empties the list, including what stood before it on the line; a count
        // of 0 thus stands for no restriction.
        if (std::strcmp(value, "모두") == 0) {
            m->weaponCount = 0;
            return;
        }
        int row = MOTION_NO_WEAPON;
        // The word for "none" is stored as a row value of its own, without a lookup, so that bare
        // hands can be listed beside real weapons.
        if (std::strcmp(value, "없음") != 0) {
            row = LookUpItemShortCode(value, nullptr);
            if (row < 0 || row >= ITEM_DEF_COUNT) continue;
        }
        // A full list does not end the loop, so a later word for "all" on the line still takes
        // effect.
        if (m->weaponCount < 0 || m->weaponCount >= MOTION_WEAPON_MAX) continue;
        m->weapons[m->weaponCount++] = (uint16_t)row;
    }
}

// Joins the bits of all class names found. The mask is cleared first, so a second line replaces
// the first, unlike the weapon list. Unknown names add nothing.
void ReadClasses(smMOTIONDEF* m, const char* p) {
    char value[STAR_LINE_SIZE];
    m->classMask = 0;
    for (p = ReadStarToken(value, p); value[0]; p = ReadStarToken(value, p))
        for (const sCLASS_NAME* row = ClassNameTable; row->name[0]; ++row)
            if (strcasecmp(row->name, value) == 0) {
                m->classMask |= row->bit;
                break;
            }
}

// Reads at most two words: town is bit 1 and field is bit 2, so both together give 3.
void ReadPlaces(smMOTIONDEF* m, const char* p) {
    char value[STAR_LINE_SIZE];
    int mask = 0;
    for (int i = 0; i < 2; ++i) {
        p = ReadStarToken(value, p);
        // Mend: bits, not sums: adding would turn "마을 마을" into the field mask and
        // "필드 필드" into 4, a mask no place matches, so the motion could never be chosen.
        if (std::strcmp(value, "마을") == 0) mask |= 1;
        if (std::strcmp(value, "필드") == 0) mask |= 2;
    }
    // A line without a known place allows both places, and a skill motion gets both whatever the
    // line says. This relies on the state code, which the motion's own line has set before.
    if (mask == 0 || m->stateCode == MOTION_STATE_SKILL) mask = 3;
    m->placeMask = mask;
}

// The first row of the skill table with this name, ignoring case; 0 when none. Row 0 is only a
// placeholder and would end the motion's list, so no name finds it.
int FindSkillMotionRow(const char* name) {
    for (int row = 1; row < SKILL_MOTION_ROWS && SkillMotionTable[row].name[0]; ++row)
        if (strcasecmp(SkillMotionTable[row].name, name) == 0) return row;
    return 0;
}

// Works only once the motion's line has set the skill state, so the skill line has to follow it.
// The list is cleared first, and the zeros left behind the last entry end it.
void ReadSkills(smMOTIONDEF* m, const char* p) {
    if (m->stateCode != MOTION_STATE_SKILL) return;
    char value[STAR_LINE_SIZE];
    int n = 0;
    std::memset(m->skills, 0, sizeof(m->skills));
    for (p = ReadStarToken(value, p); value[0] && n < MOTION_SKILL_MAX; p = ReadStarToken(value, p)) {
        const int row = FindSkillMotionRow(value);
        // Each row is kept in one byte, so row numbers above 255 would be cut. Unknown names leave
        // no gap, as n advances only on a hit.
        if (row > 0) m->skills[n++] = (uint8_t)row;
    }
}

// The repeat mark is read for motion words only; SetFacialState ignores it.
struct StateWord {
    const char* word;
    int32_t state;
    bool repeat;
};

// Searched in this order; every match overwrites the state.
const StateWord MotionWords[] = {
    {"뛰는", MOTION_STATE_RUN, true},
    {"공격", MOTION_STATE_ATTACK, false},
    {"죽기", MOTION_STATE_DIE, false},
    {"죽는", MOTION_STATE_DIE, false},
    {"타격", MOTION_STATE_HIT, false},
    {"데미지", MOTION_STATE_HIT, false},
    {"막기", MOTION_STATE_HIT, false},
    {"가끔", MOTION_STATE_SOMETIMES, false},
    {"떨어", MOTION_STATE_FALL, false},
    {"작은착지", MOTION_STATE_SMALL_LANDING, false},
    {"큰착지", MOTION_STATE_BIG_LANDING, false},
    {"*서있기", MOTION_STATE_STAND, true},
    {"*정지", MOTION_STATE_STAND, true},
    {"*걷는", MOTION_STATE_WALK, true},
    {"다시시작", MOTION_STATE_RESTART, false},
    {"먹기", MOTION_STATE_EAT, false},
    {"기술", MOTION_STATE_SKILL, false},
    {"울기", MOTION_STATE_WARP, false},
    {"워프", MOTION_STATE_WARP, false},
    {"만세", MOTION_STATE_CHEER, false},
};

// The first match wins.
const StateWord FacialWords[] = {
    {"아표정", 1024, false},     {"이표정", 1040, false},        {"오표정", 1056, false},
    {"눈깜빡표정", 1072, false}, {"무표정(작동않함)", 0, false}, {"웃는표정", 1088, false},
    {"화난표정", 1104, false},   {"슬픈표정", 1120, false},      {"놀란표정", 1136, false},
    {"고유표정", 1152, false},   {"특별표정", 1168, false},
};

// Finds the words anywhere in the key, and the last matching row decides the state. The repeat
// mark is not taken back by later matches: a key holding both the run and the attack word ends as
// an attack that repeats. Without a match the state is 1.
void SetMotionState(smMOTIONDEF* m, const char* key) {
    m->stateCode = 1;
    for (const StateWord& w : MotionWords) {
        if (!std::strstr(key, w.word)) continue;
        m->stateCode = w.state;
        if (w.repeat) m->repeat = 1;
        if (w.state == MOTION_STATE_SKILL) std::memset(m->skills, 0, sizeof(m->skills));
    }
    // Needs the end frame already read, so this runs after ParseMotionLine: an end of 100 becomes
    // 92.
    if (m->stateCode == MOTION_STATE_DIE) m->endFrame = Wrap((int64_t)m->endFrame - 8);
}

// Without a match the state stays at the 0 the cleared record holds.
void SetFacialState(smMOTIONDEF* m, const char* key) {
    for (const StateWord& w : FacialWords)
        if (std::strstr(key, w.word)) {
            m->stateCode = w.state;
            return;
        }
}

// Each value is the index of its word in KeyWords, so both lists must keep the same order.
// KEY_NONE is both the number of words and the answer for an unknown key.
enum KeyAction {
    KEY_MOTION_FILE,
    KEY_MOTION_COLLECTION,
    KEY_MODEL_FILE,
    KEY_MODEL_NAME,
    KEY_LINK_FILE,
    KEY_AUX_MOTION_FILE,
    KEY_FINE_DETAIL,
    KEY_NORMAL_DETAIL,
    KEY_COARSE_DETAIL,
    // This key and the next contain the word for motion. They are listed so that the parser skips
    // them; as unknown keys they would be read as motion lines.
    KEY_IGNORED_WALK,
    KEY_IGNORED_STAND,
    KEY_WEAPONS,
    KEY_CLASSES,
    KEY_PLACES,
    KEY_SKILLS,
    KEY_FACIAL_LINK_FILE,
    KEY_FACIAL_FILE,
    KEY_FACIAL_COLLECTION,
    KEY_NONE,
};

// An action added without its word would leave a null pointer at the end, which FindKey would hand
// to strcmp.
const char* const KeyWords[KEY_NONE] = {
    "*동작파일", "*동작모음", "*모양파일", "*모양이름",     "*파일연결",     "*보조동작파일",
    "*정밀모양", "*보통모양", "*저질모양", "*XX걷는동작",   "*XX서있기동작", "*착용무기",
    "*적용직업", "*해당위치", "*적용기술", "*표정파일연결", "*표정파일",     "*표정모음",
};

// Compares whole keys, so that the motion file key, which also contains the motion word, is not
// mistaken for a motion line.
KeyAction FindKey(const char* key) {
    for (int i = 0; i < KEY_NONE; ++i)
        if (std::strcmp(KeyWords[i], key) == 0) return (KeyAction)i;
    return KEY_NONE;
}

// Lowers or raises the largest share so that the shares sum to 100; false when lowering leaves
// it at 0 or below.
// Mend: shares outside 0..100 (a damaged record) overran or left part of the table unfilled;
// they are held to that range first so that the table is filled exactly.
bool AdjustShares(int32_t* const* shares, int n) {
    // Shares of 50, 30 and 30 sum to 110, so the 50 becomes 40; 50, 20 and 10 turn the 50 into 70.
    // Three shares of 60 sum to 180, and 60 - 80 is below 0, which gives false. The caller's
    // shares are changed in place, even then. n must be at least 1.
    int sum = 0, largest = 0;
    for (int i = 0; i < n; ++i) {
        int32_t& s = *shares[i];
        if (s < 0) s = 0;
        if (s > 100) s = 100;
        sum += s;
        // The strict comparison lets the first of several equal shares take the correction.
        if (s > *shares[largest]) largest = i;
    }
    int32_t& top = *shares[largest];
    if (sum > 100) {
        top -= sum - 100;
        if (top <= 0) return false;
    } else if (sum < 100) {
        top += 100 - sum;
    }
    return true;
}

// Writes each slot number as many times as its share, so an evenly chosen index hits a slot in
// proportion: shares 40, 30 and 30 fill 40, 30 and 30 entries.
void FillPickTable(int32_t* table, int32_t* const* shares, const int* slots, int n) {
    int at = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < *shares[i] && at < MODEL_PICK_SIZE; ++j)
            table[at++] = slots[i];
}

// Builds at most one model per call: the facial file has its turn only when the motion file is
// empty or already current. Without collections there is nothing to merge.
void BuildAnimationModels(smMODELDEF* def, CollectionList& collections) {
    if (collections.count <= 0) return;
    const char* files[MODEL_COLLECTION_MAX];
    for (int i = 0; i < collections.count; ++i)
        files[i] = collections.names[i];
    smMODEL* model = nullptr;
    // Mend: an empty motion file name (a head text without body motions) was handed to the builder,
    // which fails on it, so the facial collections were never merged; an empty name is passed by.
    if (def->motionFile[0] && !IsSmbCurrent(def->motionFile, "smb"))
        model = BuildMotionModel(def->motionFile, files, collections.count, 1);
    else if (def->facialFile[0] && !IsSmbCurrent(def->facialFile, "smb"))
        model = BuildMotionModel(def->facialFile, files, collections.count, 0);
    // The returned model is not kept here. Deleting null does nothing, so the case where nothing
    // was built needs no test.
    delete model;
}

// Takes what this pass may take from a checked, plain cache image.
void TakeCacheImage(smMODELDEF* def, const smMODELDEF& image, int pass) {
    // The whole image also brings the link names that the later passes read. Passes 1 and 2
    // otherwise replace only the motion part or the facial part, and only when the image has
    // entries beyond the reserved slots.
    if (!def->modelFile[0] || pass == 0) {
        std::memcpy(def, &image, sizeof(image));
    } else if (pass == 1 && image.motionCount > MODEL_RESERVED_SLOTS) {
        std::memcpy(def->motionFile, image.motionFile, sizeof(def->motionFile));
        std::memcpy(def->motions, image.motions, sizeof(def->motions));
        def->motionCount = image.motionCount;
        std::memcpy(def->motionShares, image.motionShares, sizeof(def->motionShares));
        // Count, shares and pick table must come from the same image as the motions, because the
        // pick table holds slot numbers of that array.
        std::memcpy(def->motionPick, image.motionPick, sizeof(def->motionPick));
    } else if (pass == 2 && image.facialCount > MODEL_RESERVED_SLOTS) {
        std::memcpy(def->facialLinkFile, image.facialLinkFile, sizeof(def->facialLinkFile));
        std::memcpy(def->facialFile, image.facialFile, sizeof(def->facialFile));
        std::memcpy(def->facials, image.facials, sizeof(def->facials));
        def->facialCount = image.facialCount;
        std::memcpy(def->facialShares, image.facialShares, sizeof(def->facialShares));
        std::memcpy(def->facialPick, image.facialPick, sizeof(def->facialPick));
    }
}

// Reads a cache of the right size into CacheImage: 1 read, 0 cannot be read.
int ReadCacheImage(const char* cacheName) {
    FILE* file = win_fopen(cacheName, "rb");
    if (!file) return 0;
    // With an element size of 1 the result is a byte count, so a short read is noticed. A longer
    // file is not; the caller compares the size beforehand.
    const size_t got = std::fread(&CacheImage, 1, sizeof(CacheImage), file);
    std::fclose(file);
    return got == sizeof(CacheImage);
}

} // namespace

void ClearModelDef(smMODELDEF* def) {
    std::memset(static_cast<void*>(def), 0, sizeof(*def));
    // New entries are appended from this slot on, so a count no higher than this means that none
    // were read. Parsing relies on this start.
    def->motionCount = MODEL_RESERVED_SLOTS;
    def->facialCount = MODEL_RESERVED_SLOTS;
}

// Reads start and end frame, up to four event frames, then one word for repeat or a key character,
// then a share in brackets. Fields the line does not give keep their values, apart from the event
// frames, which are cleared.
int ParseMotionLine(smMOTIONDEF* m, const char* p, int32_t* share) {
    char token[STAR_LINE_SIZE];
    p = ReadStarToken(token, p);
    m->startFrame = StarToInt(token);
    p = ReadStarToken(token, p);
    m->endFrame = StarToInt(token);
    std::memset(m->eventFrame, 0, sizeof(m->eventFrame));
    p = ReadStarToken(token, p);
    for (int n = 0; token[0] >= '0' && token[0] <= '9' && n < 4; ++n) {
        // Events are kept relative to the start, at 160 units a frame: start 10 and event 25 give
        // 15 * 160 = 2400.
        m->eventFrame[n] = Wrap(((int64_t)StarToInt(token) - m->startFrame) * 160);
        p = ReadStarToken(token, p);
    }
    if (std::strcmp(token, "반복") == 0) m->repeat = 1;
    // Unsigned, so that the bytes of Korean text lie above 127 and are not taken as a key. An
    // empty token gives 0 and fails the lower bound.
    const unsigned char c = (unsigned char)token[0];
    if (c != '(' && c >= 32 && c <= 127) m->keyChar = (char)c;
    if (!share) return 1;
    ReadStarToken(token, p);
    const size_t n = std::strlen(token);
    // Admits one to three characters between the brackets: "(30)" gives 30, and "(250)" is cut to
    // 100.
    if (n >= 3 && n <= 5 && token[0] == '(' && token[n - 1] == ')') {
        token[n - 1] = 0;
        int v = StarToInt(token + 1);
        // Mend: a negative share such as "(-5)" left part of the pick table unfilled.
        *share = v > 100 ? 100 : v < 0 ? 0 : v;
    }
    return 1;
}

// The share of the first slot after the reserved ones also acts as a switch: 0 there means no
// weighted choice, and it is set back to 0 when the shares cannot be brought to 100.
void BuildModelPickTables(smMODELDEF* def) {
    int32_t* shares[MODEL_SHARE_SLOTS];
    int slots[MODEL_SHARE_SLOTS];
    if (def->motionShares[MODEL_RESERVED_SLOTS] != 0) {
        // There can be more motions than share slots; those beyond have no share and do not enter
        // the table.
        const int last = def->motionCount < MODEL_SHARE_SLOTS ? def->motionCount : MODEL_SHARE_SLOTS;
        int n = 0;
        for (int k = MODEL_RESERVED_SLOTS; k < last; ++k, ++n) {
            shares[n] = &def->motionShares[k];
            slots[n] = k;
        }
        if (n > 0 && AdjustShares(shares, n))
            FillPickTable(def->motionPick, shares, slots, n);
        else
            def->motionShares[MODEL_RESERVED_SLOTS] = 0;
    }
    if (def->facialShares[MODEL_RESERVED_SLOTS] != 0) {
        const int last = def->facialCount < MODEL_FACIAL_MAX ? def->facialCount : MODEL_FACIAL_MAX;
        for (int group = 0; group < 2; ++group) {
            int n = 0;
            // Expressions are split by collection number, 0 or 1, and each group gets its own
            // table whose shares sum to 100.
            for (int k = MODEL_RESERVED_SLOTS; k < last && n < MODEL_FACIAL_GROUP_MAX; ++k)
                if (def->facials[k].collection == group) {
                    shares[n] = &def->facialShares[k];
                    slots[n++] = k;
                }
            // A group with no expressions has nothing to pick from.
            if (n == 0) continue;
            if (!AdjustShares(shares, n)) {
                // The switch serves both groups, so a failure in one turns off weighting for the
                // other, even if its table is already filled.
                def->facialShares[MODEL_RESERVED_SLOTS] = 0;
                break;
            }
            FillPickTable(def->facialPick[group], shares, slots, n);
        }
    }
}

// Adds what the text says to the record without clearing it, then fills the pick tables, builds
// the animation model and writes the cache or asks the program to quit. Option lines for weapons,
// classes, places and skills apply to the last motion line before them.
int ParseModelInfoText(const char* fileName, smMODELDEF* def) {
    // Cleared before the first return, so a failed parse cannot report the cache of an earlier
    // one.
    LastCacheWritten = 0;
    if (!fileName || !def) return 0;
    StarFileReader reader(STAR_LINE_SIZE - 1);
    if (!reader.Open(fileName)) {
        Logger::Instance()->Log(LOG_ERROR, "Model information cannot be opened: %s", fileName);
        return 0;
    }
    char folder[ASE_TEXTURE_DIR_SIZE];
    // File names in the text are relative to the text's own folder, which is put in front of them.
    StarCopyText(folder, sizeof(folder), GetFileDirectory(fileName));

    // Static to keep the large name list off the stack; this allows one parse at a time, and the
    // count has to be reset for each.
    static CollectionList collections;
    collections.count = 0;
    char value[STAR_LINE_SIZE];
    // Option lines that come before the first motion line land in this reserved slot.
    smMOTIONDEF* current = &def->motions[0];

    while (reader.NextLine()) {
        const char* key = reader.key;
        const char* p = reader.pos;
        switch (FindKey(key)) {
        case KEY_MOTION_FILE:
            ReadStarValue(value, p, true);
            SetFileName(def->motionFile, folder, value);
            break;
        case KEY_MOTION_COLLECTION:
        // Body and facial collections share one list in the order of the text, so each kind raises
        // the numbers of the entries that follow.
        case KEY_FACIAL_COLLECTION:
            ReadStarValue(value, p, true);
            collections.Add(folder, value);
            break;
        case KEY_MODEL_FILE:
            ReadStarToken(value, p);
            SetFileName(def->modelFile, folder, value);
            break;
        case KEY_MODEL_NAME:
        case KEY_IGNORED_WALK:
        case KEY_IGNORED_STAND:
            break;
        case KEY_LINK_FILE:
            ReadStarToken(value, p);
            SetFileName(def->linkFile, folder, value);
            break;
        case KEY_AUX_MOTION_FILE:
            ReadStarValue(value, p, true);
            SetFileName(def->auxMotionFile, folder, value);
            break;
        case KEY_FINE_DETAIL:
            AddDetailNames(def->fineDetail, p);
            break;
        case KEY_NORMAL_DETAIL:
            AddDetailNames(def->normalDetail, p);
            break;
        case KEY_COARSE_DETAIL:
            AddDetailNames(def->coarseDetail, p);
            break;
        case KEY_WEAPONS:
            ReadWeapons(current, p);
            break;
        case KEY_CLASSES:
            ReadClasses(current, p);
            break;
        case KEY_PLACES:
            ReadPlaces(current, p);
            break;
        case KEY_SKILLS:
            ReadSkills(current, p);
            break;
        case KEY_FACIAL_LINK_FILE:
            ReadStarValue(value, p, true);
            SetFileName(def->facialLinkFile, folder, value);
            break;
        case KEY_FACIAL_FILE:
            ReadStarValue(value, p, true);
            SetFileName(def->facialFile, folder, value);
            break;
        case KEY_NONE:
            if (key[0] != '*') break;
            // Tested before the expression word, so a key containing both is read as a motion.
            if (std::strstr(key, "동작")) {
                const int n = def->motionCount;
                if (n < 0 || n >= MODEL_MOTION_MAX) break;
                smMOTIONDEF* m = &def->motions[n];
                std::memset(static_cast<void*>(m), 0, sizeof(*m));
                // Slots past the share table get null, and the parser then leaves the share
                // unread.
                ParseMotionLine(m, p, n < MODEL_SHARE_SLOTS ? &def->motionShares[n] : nullptr);
                // Motions count collections from 1, with 0 for a motion before any collection
                // line; expressions below count from 0 and therefore need at least one collection.
                m->collection = collections.count;
                SetMotionState(m, key);
                current = m;
                def->motionCount = n + 1;
            } else if (std::strstr(key, "표정") && collections.count > 0) {
                const int n = def->facialCount;
                if (n < 0 || n >= MODEL_FACIAL_MAX) break;
                smMOTIONDEF* m = &def->facials[n];
                std::memset(static_cast<void*>(m), 0, sizeof(*m));
                ParseMotionLine(m, p, &def->facialShares[n]);
                m->collection = collections.count - 1;
                SetFacialState(m, key);
                // current is left alone here, so option lines after an expression still go to the
                // last body motion.
                def->facialCount = n + 1;
            }
            break;
        }
    }
    reader.Close();

    // Has to come before the cache is written, because the pick tables are part of the record.
    BuildModelPickTables(def);
    BuildAnimationModels(def, collections);
    collections.count = 0;

    if (smConfig.developerFlag) {
        LastCacheWritten = WriteModelInfoCache(fileName, def);
    } else {
        Logger::Instance()->Log(LOG_ERROR, "Model information has no current cache: %s", fileName);
        // Outside developer mode a text without a current cache ends the program, yet the record
        // is filled and 1 is returned.
        QuitRequested = 1;
    }
    return 1;
}

// Pass 0 loads the named file, pass 1 the motion link and pass 2 the facial link. The link names
// come from what earlier passes put into the record, so the order matters. Each pass prefers a
// current cache and falls back to the text.
int LoadModelInfo(const char* fileName, smMODELDEF* out) {
    if (!fileName || !out) return 0;
    ClearModelDef(out);
    // A model file named directly has no information text: its name is stored and the rest stays
    // cleared.
    if (EndsWithIgnoringCase(fileName, ".ase")) {
        StarCopyText(out->modelFile, sizeof(out->modelFile), fileName);
        return 1;
    }
    for (int pass = 0; pass < 3; ++pass) {
        char name[STAR_LINE_SIZE];
        const char* source = pass == 0 ? fileName : pass == 1 ? out->linkFile : out->facialLinkFile;
        // Copied because the source may lie in the record itself, which this pass can overwrite
        // while the name is still needed.
        StarCopyText(name, sizeof(name), source);
        if (!name[0]) continue;

        uint32_t size = 0;
        const char* found = FindCurrentCacheFile(name, "inx", &size);
        char cacheName[MODEL_FILE_NAME] = {};
        if (found) StarCopyText(cacheName, sizeof(cacheName), found);
        if (found && size == MODEL_CACHE_SIZE && ReadCacheImage(cacheName)) {
            // Mend: counts and indices of a damaged cache were used as they stood, past the
            // record's tables; such a cache is passed by and the text read instead.
            if (IsModelCacheImageSound(&CacheImage)) {
                // The key comes from the cache's file name and serves both the stamp check and the
                // frame restoring.
                const uint32_t key = GetNameHash(cacheName);
                if (!CheckModelCacheStamp(key, &CacheImage)) {
                    Logger::Instance()->Log(LOG_ERROR, "Model information cache stamp mismatch: %s",
                                            cacheName);
                    // A wrong stamp ends the whole load, whereas an image with bad counts is
                    // passed by and its text is read.
                    return 0;
                }
                // Restoring is needed for an image that has motions but no expressions.
                const bool scrambled = CacheImage.motionCount > MODEL_RESERVED_SLOTS &&
                                       CacheImage.facialCount <= MODEL_RESERVED_SLOTS;
                // Repeats the conditions under which TakeCacheImage copies motions, and both must
                // change together. Motions that will not be taken are not restored, so their
                // frames cannot fail the load.
                const bool takesMotions = !out->modelFile[0] || pass == 0 ||
                                          (pass == 1 && CacheImage.motionCount > MODEL_RESERVED_SLOTS);
                if (scrambled && takesMotions && !RestoreMotionFrames(key, &CacheImage)) {
                    Logger::Instance()->Log(LOG_ERROR, "Model information cache frames damaged: %s",
                                            cacheName);
                    return 0;
                }
                TakeCacheImage(out, CacheImage, pass);
                continue;
            }
            Logger::Instance()->Log(LOG_ERROR, "Model information cache refused, reading the text: %s",
                                    cacheName);
        }
        if (!ParseModelInfoText(name, out)) return 0;
    }
    return 1;
}

// Reads one text without following its links. Developer mode is switched on for the call, so the
// parse writes the cache instead of asking the program to quit, and the former setting is put back
// afterwards.
int MakeModelInfoCache(const char* textName, smMODELDEF* def) {
    if (!textName || !def) return 0;
    const int32_t saved = smConfig.developerFlag;
    smConfig.developerFlag = 1;
    ClearModelDef(def);
    const int read = ParseModelInfoText(textName, def);
    const int written = LastCacheWritten;
    smConfig.developerFlag = saved;
    // Gives 1 only when the text was read and its cache was written too.
    return read && written;
}
