// Character, spawn and drop definition files, and the text pool behind the monster records.
#include "gamedata/character_files.h"

#include "base/logger.h"
#include "base/star_key_reader.h"
#include "base/string_utils.h"
#include "gamedata/item_info.h"
#include "gamedata/item_short_codes.h"

#include <cfloat>
#include <cstring>
#include <strings.h>

// ---------------------------------------------------------------------------------------------
// Text pool and monster record slots

sTEXT_POOL TextPool{};

namespace {

// Slots are filled in order and none is taken out again, so a number once handed out keeps naming
// the same address. Only the pointer is stored: the record belongs to the caller and has to stay
// where it is for as long as units refer to its slot.
sMONSTER_INFO* MonsterInfoSlots[MONSTER_INFO_SLOTS];
int MonsterInfoSlotCount = 0;

} // namespace

// Gives the text's slot as index + 1, which leaves 0 free to mean "no text"; 0 is also the answer
// when the pool is full. A null text is pooled as an empty one and takes a slot of its own. Hash
// and comparison both run on the copy cut to the pool's entry size, so they see the same form of
// the text that is stored.
uint32_t AddPooledText(const char* text) {
    char copy[TEXT_POOL_TEXT];
    StarCopyText(copy, sizeof(copy), text ? text : "");
    const uint32_t hash = GetNameHash(copy);
    // Equal texts share one slot. The hash only rules out candidates cheaply; the full comparison
    // decides, since two different texts may have the same hash.
    for (int i = 0; i < TextPool.count; ++i)
        if (TextPool.hashes[i] == hash && std::strcmp(TextPool.texts[i], copy) == 0) return (uint32_t)i + 1;
    if (TextPool.count >= TEXT_POOL_SIZE) return 0;
    std::memcpy(TextPool.texts[TextPool.count], copy, sizeof(copy));
    TextPool.hashes[TextPool.count] = hash;
    // The count is raised first and then returned: the first text goes to index 0 and gets slot 1.
    return (uint32_t)++TextPool.count;
}

// Null for slot 0 and for slots past the count. The pointer leads into the pool itself, so
// ClearTextPool wipes the text under anyone still holding it.
const char* GetPooledText(uint32_t slot) {
    if (slot == 0 || slot > (uint32_t)TextPool.count) return nullptr;
    return TextPool.texts[slot - 1];
}

// Slots stored earlier, such as the chat lines and movie texts of monster records, lose their
// meaning here: they give null at first, and may name other texts once the pool fills again.
void ClearTextPool() {
    std::memset(&TextPool, 0, sizeof(TextPool));
}

// Records are told apart by address, not by content, so loading a file again into the same record
// gives the same slot. Numbering is index + 1, as in the text pool.
uint32_t GetMonsterInfoSlot(sMONSTER_INFO* monster) {
    if (!monster) return 0;
    for (int i = 0; i < MonsterInfoSlotCount; ++i)
        if (MonsterInfoSlots[i] == monster) return (uint32_t)i + 1;
    // A full table is logged and answered with 0, the same value a null record gets, so
    // GetMonsterInfo then returns null for that unit.
    if (MonsterInfoSlotCount >= MONSTER_INFO_SLOTS) {
        Logger::Instance()->Log(LOG_ERROR, "Too many monster records; the unit refers to none");
        return 0;
    }
    MonsterInfoSlots[MonsterInfoSlotCount] = monster;
    return (uint32_t)++MonsterInfoSlotCount;
}

sMONSTER_INFO* GetMonsterInfo(uint32_t slot) {
    if (slot == 0 || slot > (uint32_t)MonsterInfoSlotCount) return nullptr;
    return MonsterInfoSlots[slot - 1];
}

// Compares without regard to case and gives -1 for an unknown name; the sound key of the character
// files then leaves the unit's code unchanged.
int FindMonsterSoundCode(const char* name) {
    for (const sMONSTER_SOUND& row : MonsterSoundTable)
        if (strcasecmp(row.name, name) == 0) return row.code;
    return -1;
}

// A file speed of 9 is the base and gives 256; each whole step adds or takes 16, so 10 gives 272
// and 8 gives 240. The arithmetic is done in double before the conversion to an integer.
int ConvertMoveSpeed(float x) {
    return 256 + StarToFixed(16.0 * ((double)x - 9.0), 1.0);
}

// Turns a percentage into parts of 256, with the fraction cut off: 50 gives 128, 33 gives 84. The
// product is formed in 64 bits so that a large input can't overflow it.
int PercentTo256(int v) {
    return (int)((int64_t)v * 256 / 100);
}

// ---------------------------------------------------------------------------------------------
// Shared line helpers

namespace {

// Reads the values of one line in order.
struct LineValues {
    // Shared by all reads: Token and Text both write here and return this same pointer, so each
    // read overwrites the one before. Copy a text out before reading the next value if it is still
    // needed.
    char* buffer;
    // Position of the next unread value; every read moves it on, so values have to be read in the
    // order they stand on the line, even those that aren't used.
    const char* p;

    const char* Token() {
        p = ReadStarToken(buffer, p);
        return buffer;
    }
    const char* Text() { // quotes allowed
        p = ReadStarValue(buffer, p, true);
        return buffer;
    }
    int Int() { return StarToInt(Token()); }
    double Float() { return StarToFloat(Token()); }
};

// Adds w to a 32-bit sum the way the record keeps it (wrapping, never undefined).
int32_t AddWrapped(int32_t sum, int32_t w) {
    return (int32_t)((uint32_t)sum + (uint32_t)w);
}

// Refuses an entry when the list is full, and also when the count is negative, since the count
// lives in the caller's record and is used directly as an index.
bool AddDropEntry(int32_t& count, sDROP_ENTRY* entries, const sDROP_ENTRY& e) {
    if (count < 0 || count >= DROP_ENTRIES_MAX) return false;
    entries[count++] = e;
    return true;
}

// "*아이템" weight, then "없음" (nothing), "돈" min max (money) or up to 32 short codes that
// share the weight.
void ReadDropLine(LineValues& v, int32_t& count, int32_t& total, sDROP_ENTRY* entries) {
    // The weight stands before the outcome on the line, so it is read first for all three forms.
    // The line's whole weight joins the total once, however many codes follow.
    const int32_t w = v.Int();
    total = AddWrapped(total, w);
    // This points at the reader's buffer. If the word is neither of the two special ones, it is
    // the first short code, and the loop below tests it without another read.
    const char* first = v.Token();
    if (std::strcmp(first, "없음") == 0) {
        AddDropEntry(count, entries, {0, w, 0, 0});
        return;
    }
    // Money is stored as an ordinary entry under the gold item code, with the range in its two
    // extra fields; both ends are narrowed to 16 bits.
    if (std::strcmp(first, "돈") == 0) {
        sDROP_ENTRY e{(int32_t)ITEM_CODE_GOLD, w, 0, 0};
        e.moneyMin = (int16_t)v.Int();
        e.moneyMax = (int16_t)v.Int();
        AddDropEntry(count, entries, e);
        return;
    }
    uint32_t codes[DROP_CODES_PER_LINE];
    int found = 0;
    // Ends at the first empty value or at the code limit. Codes that the lookup doesn't know are
    // left out of the count, so their share goes to the others: weight 90 with three codes, one of
    // them unknown, gives 45 to each of the two left.
    for (int i = 0; i < DROP_CODES_PER_LINE && v.buffer[0]; ++i, v.Token()) {
        uint32_t code = 0;
        if (LookUpItemShortCode(v.buffer, &code) >= 0) codes[found++] = code;
    }
    // The division happens only inside the loop, so a line without a known code never divides by
    // zero. Weight 100 with four known codes makes four entries of 25.
    for (int i = 0; i < found; ++i)
        AddDropEntry(count, entries, {(int32_t)codes[i], w / found, 0, 0});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Character files

namespace {

// What ApplyCharLine does with a line. Several keys may share one action, and C_IGNORED has no
// case of its own: its key is recognised and changes nothing.
enum CharKey {
    C_NAME,
    C_J_NAME,
    C_MODEL,
    C_CHAT,
    C_KIND,
    C_SIZE,
    C_SOUND,
    C_LEVEL,
    C_BOSS,
    C_RANK,
    C_MODEL_SIZE,
    C_MOVE_SPEED,
    C_ATTACK,
    C_ATTACK_SPEED,
    C_ATTACK_RANGE,
    C_ACCURACY,
    C_DEFENCE,
    C_ABSORB,
    C_BLOCK,
    C_LIFE,
    C_RESIST, // + index
    C_SIGHT,
    C_SCREEN_OFFSET,
    C_LINK,
    // Only with a monster record.
    C_SPARE_MODEL,
    C_SKILL_ATTACK,
    C_SKILL_DISTANCE,
    C_SKILL_AREA,
    C_SKILL_RATE,
    C_CURSE_SKILL,
    C_IGNORED,
    C_MOVE_RANGE,
    C_ACTIVE_TIME,
    C_GROUP,
    C_INTELLIGENCE,
    C_DISTINCTION,
    C_STUN_RATE,
    C_NATURE,
    C_EVENT_CODE,
    C_EVENT_INFO,
    C_EVENT_ITEM,
    C_SPECIAL_ATTACK,
    C_UNDEAD,
    C_RACE,
    C_EXPERIENCE,
    C_POTION_COUNT,
    C_POTION_RATE,
    C_ALL_ITEMS,
    C_ITEM_COUNTER,
    C_EXTRA_ITEM,
    C_DROP,
    C_SHOP,          // + list index
    C_SERVICE,       // the service field = 1 (or index as the value)
    C_SERVICE_VALUE, // the service field = the number given, or the default in index
    C_MOVIE_TITLE,
    C_MOVIE_PATH,
    C_APPEAR_INTERVAL,
    C_QUEST_CODE,
};

using ServiceField = int32_t sNPC_SERVICES::*;

// One row ties a key to its action. The row's other values let a single case in ApplyCharLine
// serve many keys, so most new service keys need only a new row.
struct CharKeyEntry {
    const char* key;
    CharKey action;
    // Its meaning depends on the action: the place in the resist array, the shop list to fill, the
    // value C_SERVICE writes, or the default C_SERVICE_VALUE falls back on. Other actions don't
    // read it.
    int index;
    bool ignoreCase;
    // Has to be true for actions handled in the second switch of ApplyCharLine: a row with false
    // returns before reaching it.
    bool monsterOnly;
    // Names the field of the monster's services that the line sets. It must not be null for
    // C_SERVICE and C_SERVICE_VALUE, which write through it unchecked.
    ServiceField service;
};

// Keys are compared whole, so one key may be the beginning of another without their order
// mattering. Some rows write the same field, for example item combination with 1 or 200, and then
// the later line in the file wins.
const CharKeyEntry CharKeys[] = {
    {"*이름", C_NAME, 0, false, false, nullptr},
    {"*J_NAME", C_J_NAME, 0, true, false, nullptr},
    {"*모양파일", C_MODEL, 0, false, false, nullptr},
    {"*대화", C_CHAT, 0, false, false, nullptr},
    {"*J_CHAT", C_CHAT, 0, true, false, nullptr},
    {"*속성", C_KIND, 0, false, false, nullptr},
    {"*크기", C_SIZE, 0, false, false, nullptr},
    {"*소리", C_SOUND, 0, false, false, nullptr},
    {"*효과음", C_SOUND, 0, false, false, nullptr},
    {"*레벨", C_LEVEL, 0, false, false, nullptr},
    {"*두목", C_BOSS, 0, false, false, nullptr},
    {"*계급", C_RANK, 0, false, false, nullptr},
    {"*모델크기", C_MODEL_SIZE, 0, false, false, nullptr},
    {"*이동력", C_MOVE_SPEED, 0, false, false, nullptr},
    {"*공격력", C_ATTACK, 0, false, false, nullptr},
    {"*공격속도", C_ATTACK_SPEED, 0, false, false, nullptr},
    {"*공격범위", C_ATTACK_RANGE, 0, false, false, nullptr},
    {"*명중력", C_ACCURACY, 0, false, false, nullptr},
    {"*방어력", C_DEFENCE, 0, false, false, nullptr},
    {"*흡수율", C_ABSORB, 0, false, false, nullptr},
    {"*블럭율", C_BLOCK, 0, false, false, nullptr},
    {"*생명력", C_LIFE, 0, false, false, nullptr},
    {"*라이프", C_LIFE, 0, false, false, nullptr},
    {"*생체", C_RESIST, 0, false, false, nullptr},
    {"*지동력", C_RESIST, 1, false, false, nullptr},
    {"*불", C_RESIST, 2, false, false, nullptr},
    {"*얼음", C_RESIST, 3, false, false, nullptr},
    {"*번개", C_RESIST, 4, false, false, nullptr},
    {"*독", C_RESIST, 5, false, false, nullptr},
    {"*물", C_RESIST, 6, false, false, nullptr},
    {"*바람", C_RESIST, 7, false, false, nullptr},
    {"*시야", C_SIGHT, 0, false, false, nullptr},
    {"*화면보정", C_SCREEN_OFFSET, 0, false, false, nullptr},
    {"*연결파일", C_LINK, 0, false, false, nullptr},

    {"*예비모델", C_SPARE_MODEL, 0, false, true, nullptr},
    {"*기술공격력", C_SKILL_ATTACK, 0, false, true, nullptr},
    {"*기술공격거리", C_SKILL_DISTANCE, 0, false, true, nullptr},
    {"*기술공격범위", C_SKILL_AREA, 0, false, true, nullptr},
    {"*기술공격률", C_SKILL_RATE, 0, false, true, nullptr},
    {"*저주기술", C_CURSE_SKILL, 0, false, true, nullptr},
    {"*이동타입", C_IGNORED, 0, false, true, nullptr},
    {"*이동범위", C_MOVE_RANGE, 0, false, true, nullptr},
    {"*활동시간", C_ACTIVE_TIME, 0, false, true, nullptr},
    {"*조직", C_GROUP, 0, false, true, nullptr},
    {"*지능", C_INTELLIGENCE, 0, false, true, nullptr},
    {"*구별코드", C_DISTINCTION, 0, false, true, nullptr},
    {"*스턴율", C_STUN_RATE, 0, false, true, nullptr},
    {"*스턴률", C_STUN_RATE, 0, false, true, nullptr},
    {"*품성", C_NATURE, 0, false, true, nullptr},
    {"*이벤트코드", C_EVENT_CODE, 0, false, true, nullptr},
    {"*이벤트정보", C_EVENT_INFO, 0, false, true, nullptr},
    {"*이벤트아이템", C_EVENT_ITEM, 0, false, true, nullptr},
    {"*특수공격률", C_SPECIAL_ATTACK, 0, false, true, nullptr},
    {"*언데드", C_UNDEAD, 0, false, true, nullptr},
    {"*몬스터종족", C_RACE, 0, false, true, nullptr},
    {"*경험치", C_EXPERIENCE, 0, false, true, nullptr},
    {"*물약보유수", C_POTION_COUNT, 0, false, true, nullptr},
    {"*물약보유률", C_POTION_RATE, 0, false, true, nullptr},
    {"*아이템모두", C_ALL_ITEMS, 0, false, true, nullptr},
    {"*아이템카운터", C_ITEM_COUNTER, 0, false, true, nullptr},
    {"*추가아이템", C_EXTRA_ITEM, 0, false, true, nullptr},
    {"*아이템", C_DROP, 0, false, true, nullptr},
    {"*무기판매", C_SHOP, 0, false, true, nullptr},
    {"*방어구판매", C_SHOP, 1, false, true, nullptr},
    {"*잡화판매", C_SHOP, 2, false, true, nullptr},
    {"*스킬수련", C_SERVICE, 1, false, true, &sNPC_SERVICES::skillTraining},
    {"*직업전환", C_SERVICE_VALUE, 1, false, true, &sNPC_SERVICES::jobChange},
    {"*이벤트매표소", C_SERVICE_VALUE, 1, false, true, &sNPC_SERVICES::eventTicketOffice},
    {"*아이템보관", C_SERVICE, 1, false, true, &sNPC_SERVICES::itemStorage},
    {"*아이템조합", C_SERVICE, 1, false, true, &sNPC_SERVICES::itemCombination},
    {"*아이템연금", C_SERVICE, 200, false, true, &sNPC_SERVICES::itemCombination},
    {"*소켓", C_SERVICE, 14, false, true, &sNPC_SERVICES::socketKind},
    {"*룬스톤", C_SERVICE, 15, false, true, &sNPC_SERVICES::socketKind},
    {"*크리스탈강화", C_SERVICE, 16, false, true, &sNPC_SERVICES::crystalKind},
    // The key carries one extra byte after its text; the plain text does not match it.
    {"*룬스톤조합\xAD", C_SERVICE, 17, false, true, &sNPC_SERVICES::crystalKind},
    {"*아이템제련", C_SERVICE_VALUE, 1, false, true, &sNPC_SERVICES::itemSmelting},
    {"*아이템제작", C_SERVICE, 1, false, true, &sNPC_SERVICES::itemMaking},
    {"*아이템에이징", C_SERVICE, 1, false, true, &sNPC_SERVICES::aging},
    {"*믹스처리셋", C_SERVICE, 1, false, true, &sNPC_SERVICES::mixReset},
    {"*모금함", C_SERVICE, 1, false, true, &sNPC_SERVICES::donationBox},
    {"*꽝이지롱", C_SERVICE, 1, false, true, &sNPC_SERVICES::blankLottery},
    {"*경품추첨", C_SERVICE, 1, false, true, &sNPC_SERVICES::prizeDraw},
    {"*클랜기능", C_SERVICE, 1, false, true, &sNPC_SERVICES::clanFunction},
    {"*경품배달", C_SERVICE, 1, false, true, &sNPC_SERVICES::prizeDelivery},
    {"*윙퀘스트", C_SERVICE_VALUE, 1, false, true, &sNPC_SERVICES::wingQuest},
    {"*퀘스트이벤트", C_SERVICE_VALUE, 2, false, true, &sNPC_SERVICES::wingQuest},
    {"*별포인트적립", C_SERVICE_VALUE, 20, false, true, &sNPC_SERVICES::starPointSaving},
    {"*기부함", C_SERVICE, 1, false, true, &sNPC_SERVICES::donationBox2},
    {"*텔레포트", C_SERVICE_VALUE, 1, false, true, &sNPC_SERVICES::teleport},
    {"*블레스캐슬", C_SERVICE_VALUE, 1, false, true, &sNPC_SERVICES::castleBlessing},
    {"*설문조사", C_SERVICE_VALUE, 1, false, true, &sNPC_SERVICES::survey},
    {"*동영상제목", C_MOVIE_TITLE, 0, false, true, nullptr},
    {"*동영상경로", C_MOVIE_PATH, 0, false, true, nullptr},
    {"*출현간격", C_APPEAR_INTERVAL, 0, false, true, nullptr},
    {"*퀘스트코드", C_QUEST_CODE, 0, false, true, nullptr},
};

// Null for an unknown key; the loader then skips the line and reads on.
const CharKeyEntry* FindCharKey(const char* key) {
    for (const CharKeyEntry& e : CharKeys)
        if (e.ignoreCase ? strcasecmp(e.key, key) == 0 : std::strcmp(e.key, key) == 0) return &e;
    return nullptr;
}

// Keeps the low 16 bits instead of clamping: 40000 becomes -25536.
int16_t ToShort(int v) {
    return (int16_t)v;
}

// 0 to 3 from the smallest class to the largest, -1 for any other word. The caller stores the -1
// as well.
int SizeClass(const char* word) {
    static const char* const sizes[] = {"소형", "중형", "중대형", "대형"};
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(word, sizes[i]) == 0) return i;
    return -1;
}

// Adds to what the list already holds, so several lines of the same key build up one list. Unknown
// codes are passed over, and reading stops at the first empty value or when the list is full.
void AppendShopCodes(LineValues& v, sSHOP_LIST& list) {
    for (const char* code = v.Text(); code[0]; code = v.Text()) {
        uint32_t itemCode = 0;
        if (list.count < 0 || list.count >= MONSTER_SHOP_ITEMS) return;
        if (LookUpItemShortCode(code, &itemCode) >= 0) list.itemCodes[list.count++] = (int32_t)itemCode;
    }
}

// Applies one line; 0 when reading ends (a link that could not be followed).
int ApplyCharLine(StarFileReader& in, const CharKeyEntry& e, smUNITINFO& u, sMONSTER_INFO* m, char* chat) {
    // Works in the file reader's own value buffer but on a copy of its position, so reading values
    // here doesn't move the reader.
    LineValues v{in.value, in.pos};
    // This switch takes the keys that also make sense without a monster record. Monster-only
    // actions fall through its default and are handled by the second switch.
    switch (e.action) {
    case C_NAME:
        StarCopyText(u.szName, sizeof(u.szName), v.Text());
        break;
    // With a monster record this name goes there and the unit keeps its own; without one it
    // replaces the unit's name.
    case C_J_NAME:
        if (m)
            StarCopyText(m->name, sizeof(m->name), v.Text());
        else
            StarCopyText(u.szName, sizeof(u.szName), v.Text());
        break;
    case C_MODEL:
        StarCopyText(u.modelFile, sizeof(u.modelFile), v.Text());
        break;
    case C_CHAT:
        // Without a chat buffer the line is dropped entirely, so nothing reaches the text pool
        // either.
        if (!chat) break;
        StarCopyText(chat, CHARACTER_CHAT_SIZE, v.Text());
        // The buffer is overwritten by each chat line and ends up with the last one, while the
        // record collects a pool slot for each line until its list is full.
        if (m && m->chatCount >= 0 && m->chatCount < MONSTER_CHAT_LINES)
            m->chat[m->chatCount++] = AddPooledText(chat);
        break;
    case C_KIND:
        u.kind = std::strcmp(v.Token(), "적") == 0 ? 1 : 0;
        break;
    case C_SIZE:
        u.appearanceMode = SizeClass(v.Token());
        break;
    case C_SOUND: {
        const int code = FindMonsterSoundCode(v.Token());
        // An unknown sound name must not overwrite the code the unit already has.
        if (code >= 0) u.monsterCode = code;
        break;
    }
    case C_LEVEL:
        u.level = v.Int();
        break;
    case C_BOSS:
        // The key alone is enough; no value is read. The rank key sets the same field, so
        // whichever line comes later decides.
        u.displayMode = 1;
        break;
    case C_RANK:
        u.displayMode = ToShort(v.Int());
        break;
    case C_MODEL_SIZE: {
        const int size = StarToFixed(v.Float(), 256.0);
        // Normal size is stored as 0, the same value the loader sets before reading: 1.0 becomes
        // 256 and then 0, while 1.5 is kept as 384.
        u.sizeScale = (uint16_t)(size == 256 ? 0 : size);
        break;
    }
    case C_MOVE_SPEED: {
        const double x = v.Float();
        // Converting a double outside float's range is undefined, so the value is held to the
        // float limits before the cast.
        u.moveSpeed = ConvertMoveSpeed(x > FLT_MAX ? FLT_MAX : x < -FLT_MAX ? -FLT_MAX : (float)x);
        break;
    }
    case C_ATTACK:
        u.attackMin = v.Int();
        u.attackMax = v.Int();
        break;
    case C_ATTACK_SPEED:
        v.Token(); // the first value is read and replaced
        u.attackSpeed = StarToFixed(v.Float(), 256.0);
        break;
    case C_ATTACK_RANGE:
        // Stored in 1/256 units: 50 becomes 12800. The product is taken in 64 bits to avoid signed
        // overflow.
        u.attackRange = (int32_t)((int64_t)v.Int() * 256);
        break;
    case C_ACCURACY:
        u.attackRating = v.Int();
        break;
    case C_DEFENCE:
        u.defence = v.Int();
        break;
    case C_ABSORB:
        u.absorb = v.Int();
        break;
    case C_BLOCK:
        u.block = v.Int();
        break;
    case C_LIFE:
        u.life = u.lifeMax = ToShort(v.Int());
        break;
    case C_RESIST:
        // Poison is written as a fraction; every value is truncated.
        u.resist[e.index] = ToShort(e.index == 5 ? StarToFixed(v.Float(), 1.0) : v.Int());
        break;
    case C_SIGHT: {
        const int sight = v.Int();
        // The unit keeps the square and the monster record the plain number: a sight of 300 is
        // stored as 90000 and 300.
        u.sight = (int32_t)((int64_t)sight * sight);
        if (m) m->sight = sight;
        break;
    }
    case C_SCREEN_OFFSET:
        // Both numbers are optional; one that is missing leaves its field as it was, and the
        // second is only looked for when the first is there.
        if (v.Token()[0]) {
            u.screenOffsetX = ToShort(StarToInt(v.buffer));
            if (v.Token()[0]) u.screenOffsetY = ToShort(StarToInt(v.buffer));
        }
        break;
    case C_LINK:
        // The result goes straight back to the loader, whose loop stops on 0. The load as a whole
        // still counts as done, with the lines read so far applied.
        return in.Link(v.Text());
    default:
        break;
    }
    // Monster-only keys in a load without a record are skipped here without an error, and 1 lets
    // the reading go on.
    if (!m || !e.monsterOnly) return 1;

    switch (e.action) {
    case C_SPARE_MODEL:
        StarCopyText(u.headModelFile, sizeof(u.headModelFile), v.Text());
        m->spareModel = 1;
        break;
    case C_SKILL_ATTACK:
        m->skillAttack[0] = ToShort(v.Int());
        m->skillAttack[1] = ToShort(v.Int());
        break;
    case C_SKILL_DISTANCE:
        m->skillDistance = v.Int();
        break;
    case C_SKILL_AREA:
        m->skillArea = v.Int();
        break;
    case C_SKILL_RATE:
        m->skillRate = v.Int();
        break;
    case C_CURSE_SKILL:
        m->curseSkill = v.Int();
        break;
    case C_MOVE_RANGE:
        m->moveRange = StarToFixed(v.Float(), 256.0);
        break;
    case C_ACTIVE_TIME: {
        const char* word = v.Token();
        // Day gives 1, night -1, and any other word or none gives 0.
        m->activeTime = strcasecmp(word, "낮") == 0 ? 1 : strcasecmp(word, "밤") == 0 ? -1 : 0;
        break;
    }
    case C_GROUP:
        m->group[0] = v.Int();
        m->group[1] = v.Int();
        break;
    case C_INTELLIGENCE:
        m->intelligence = v.Int();
        break;
    case C_DISTINCTION:
        m->distinctionCode = v.Int();
        break;
    case C_STUN_RATE:
        m->stunRate = v.Int();
        break;
    case C_NATURE: {
        const char* word = v.Token();
        // Any word other than the two known ones, or a missing one, gives 128.
        m->nature = strcasecmp(word, "good") == 0 ? 129 : strcasecmp(word, "evil") == 0 ? 130 : 128;
        break;
    }
    case C_EVENT_CODE:
        m->services.eventCode = v.Int();
        break;
    case C_EVENT_INFO:
        m->services.eventInfo = v.Int();
        break;
    case C_EVENT_ITEM: {
        uint32_t code = 0;
        // An unknown item code leaves the event item as it was.
        if (LookUpItemShortCode(v.Token(), &code) >= 0) m->services.eventItemCode = (int32_t)code;
        break;
    }
    case C_SPECIAL_ATTACK:
        // Written as a percentage, kept as parts of 256: 25 becomes 64.
        m->specialAttackRate = PercentTo256(v.Int());
        break;
    case C_UNDEAD: {
        const char* word = v.Token();
        // Sets the record's flag and the unit's subtype together. Any other word clears both,
        // including a subtype set by an earlier race line.
        const bool undead = std::strcmp(word, "유") == 0 || std::strcmp(word, "있음") == 0;
        m->undead = undead ? 1 : 0;
        u.unitSubtype = undead ? UNIT_SUBTYPE_UNDEAD : 0;
        break;
    }
    case C_RACE: {
        const char* word = v.Token();
        // An empty value keeps the subtype; an unknown race word resets it to 0. Unlike the undead
        // key, this one doesn't touch the record's undead flag.
        if (!word[0]) break;
        u.unitSubtype = std::strcmp(word, "언데드") == 0   ? UNIT_SUBTYPE_UNDEAD
                        : std::strcmp(word, "뮤턴트") == 0 ? UNIT_SUBTYPE_MUTANT
                        : std::strcmp(word, "디먼") == 0   ? UNIT_SUBTYPE_DEMON
                        : std::strcmp(word, "메카닉") == 0 ? UNIT_SUBTYPE_MECHANIC
                                                           : 0;
        break;
    }
    case C_EXPERIENCE:
        m->experience = u.expLow = v.Int();
        break;
    case C_POTION_COUNT:
        m->potionCount = v.Int();
        break;
    case C_POTION_RATE:
        m->potionRate = v.Int();
        break;
    case C_ALL_ITEMS:
        m->allItems = 1;
        break;
    case C_ITEM_COUNTER:
        m->itemCounter = v.Int();
        break;
    case C_EXTRA_ITEM: {
        // The weight comes before the code and has to be read even if the code turns out to be
        // unknown. A full list drops further extra items.
        const int32_t w = v.Int();
        uint32_t code = 0;
        if (LookUpItemShortCode(v.Token(), &code) < 0) break;
        if (m->extraItemCount >= 0 && m->extraItemCount < MONSTER_EXTRA_ITEMS)
            m->extraItems[m->extraItemCount++] = {(int32_t)code, w, 0, 0};
        break;
    }
    case C_DROP:
        ReadDropLine(v, m->dropCount, m->dropTotalWeight, m->drops);
        break;
    case C_SHOP:
        AppendShopCodes(v, e.index == 0 ? m->weapons : e.index == 1 ? m->armour : m->goods);
        break;
    case C_SERVICE:
        // The row itself supplies the value, and anything written after the key is ignored.
        m->services.*e.service = e.index;
        break;
    case C_SERVICE_VALUE:
        // A number on the line wins over the row's default: the quest event key gives 2 on its own
        // and 5 when followed by 5.
        m->services.*e.service = v.Token()[0] ? StarToInt(v.buffer) : e.index;
        break;
    case C_MOVIE_TITLE:
        // The record holds a pool slot, not the text; it is 0 if the pool had no room.
        m->movieTitle = AddPooledText(v.Text());
        break;
    case C_MOVIE_PATH:
        m->moviePath = AddPooledText(v.Text());
        break;
    case C_APPEAR_INTERVAL:
        m->appearInterval[0] = ToShort(v.Int());
        m->appearInterval[1] = ToShort(v.Int());
        break;
    case C_QUEST_CODE:
        m->questCode[0] = v.Int();
        m->questCode[1] = v.Int();
        break;
    default:
        break;
    }
    return 1;
}

} // namespace

// Returns 0 only when the file can't be opened, and then neither the unit nor the record has been
// touched. The unit must be given; the monster record and chat buffer may be null. Unit fields
// whose keys don't appear in the file mostly keep what the caller had in them.
int LoadCharacterInfoFile(const char* fileName, smUNITINFO* unit, sMONSTER_INFO* monster, char* chat) {
    StarFileReader in(254);
    if (!in.Open(fileName)) return 0;
    unit->headModelFile[0] = 0;
    unit->sizeScale = 0;
    unit->screenOffsetX = 0;
    if (monster) {
        // The record, unlike the unit, starts from zero. This also resets its list counts, so
        // chat, shop and drop lines are appended from the beginning on a repeated load.
        std::memset(monster, 0, sizeof(*monster));
        // Default for files without a move range, in the same 1/256 units the key is stored in: 64
        // × 256.
        monster->moveRange = 16384;
        monster->stunRate = 100;
    }
    while (in.NextLine()) {
        const CharKeyEntry* e = FindCharKey(in.key);
        if (e && !ApplyCharLine(in, *e, *unit, monster, chat)) break;
    }
    in.Close();
    // The unit refers to its record by slot number; a load without a record gives 0.
    unit->monsterInfo = GetMonsterInfoSlot(monster);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Spawn settings

namespace {

// Needs the exact name, case included, and gives the first row that has it. An empty name never
// matches, so a missing value can't pick up an unnamed row.
smUNITINFO* FindMonsterRow(const char* name, smUNITINFO* monsters, int count) {
    if (!monsters || !name[0]) return nullptr;
    for (int i = 0; i < count; ++i)
        if (std::strcmp(monsters[i].szName, name) == 0) return &monsters[i];
    return nullptr;
}

// The Korean key has to match exactly; only the English one can be made to ignore case.
bool SpawnKey(const char* key, const char* korean, const char* english, bool englishIgnoresCase) {
    if (std::strcmp(key, korean) == 0) return true;
    return englishIgnoresCase ? strcasecmp(key, english) == 0 : std::strcmp(key, english) == 0;
}

} // namespace

// The set is cleared and given its defaults before the file is opened, so a failed load leaves an
// empty set, not the old one. The stored rows point into the caller's monster table, which
// therefore has to stay in place while the set is used.
int LoadMonsterSpawnFile(const char* fileName, sSPAWN_SET* set, smUNITINFO* monsters, int monsterCount) {
    std::memset(set, 0, sizeof(*set));
    set->delayMask = 127;
    set->perSpawn = 3;
    StarFileReader in(254);
    if (!in.Open(fileName)) return 0;
    while (in.NextLine()) {
        LineValues v{in.value, in.pos};
        if (SpawnKey(in.key, "*출연자", "*ACTOR", true)) {
            char name[STAR_LINE_SIZE];
            // The name needs its own copy, because reading the weight overwrites the line's
            // buffer.
            StarCopyText(name, sizeof(name), v.Text());
            const int weight = v.Int();
            smUNITINFO* row = FindMonsterRow(name, monsters, monsterCount);
            // An actor without a row in the monster table is left out before its weight is added,
            // so the total covers only the actors stored.
            if (!row) continue;
            if (set->actorCount >= SPAWN_ACTORS_MAX) {
                Logger::Instance()->Log(LOG_ERROR, "%s: more than %d actors; %s skipped", fileName,
                                        SPAWN_ACTORS_MAX, name);
                continue;
            }
            sSPAWN_ACTOR& a = set->actors[set->actorCount++];
            StarCopyText(a.name, sizeof(a.name), name);
            a.weight = weight;
            a.unitInfo = row;
            // Holds the sum of the weights before this actor. Weights 10, 20 and 30 give 0, 10 and
            // 30 with a total of 60, so the second actor covers 10 to 29.
            a.cumulativeWeight = set->totalWeight;
            set->totalWeight = AddWrapped(set->totalWeight, weight);
        } else if (SpawnKey(in.key, "*출연자두목", "*BOSS_ACTOR", true)) {
            if (set->bossCount >= SPAWN_BOSSES_MAX) {
                Logger::Instance()->Log(LOG_ERROR, "%s: more than %d bosses; line skipped", fileName,
                                        SPAWN_BOSSES_MAX);
                continue;
            }
            sSPAWN_BOSS& b = set->bosses[set->bossCount++];
            // The entry is kept even if a name isn't found, so either pointer may be null.
            b.boss = FindMonsterRow(v.Text(), monsters, monsterCount);
            b.minion = FindMonsterRow(v.Text(), monsters, monsterCount);
            b.minionCount = v.Int();
            // The hours run to the end of the line or to the limit, and the count ends up as the
            // number actually read.
            for (b.hourCount = 0; b.hourCount < SPAWN_BOSS_HOURS && v.Token()[0]; ++b.hourCount)
                b.hours[b.hourCount] = StarToInt(v.buffer);
        } else if (SpawnKey(in.key, "*최대동시출현수", "*MAX_ACTOR_POS", false)) {
            set->maxLive = v.Int();
        } else if (SpawnKey(in.key, "*출현간격", "*DELAY", false)) {
            set->delayMask = StarDelayMask(v.Int());
            if (v.Token()[0]) {
                // The optional second value is in seconds. The product is formed in 64 bits and
                // held to the 32-bit range: 3000000 seconds would be 3000000000 ms and is stored
                // as 2147483647.
                const int64_t ms = (int64_t)StarToInt(v.buffer) * 1000;
                set->delayMs = ms > INT32_MAX ? INT32_MAX : ms < INT32_MIN ? INT32_MIN : (int32_t)ms;
            }
        } else if (SpawnKey(in.key, "*출현수", "*MAX_ACTOR", false)) {
            set->perSpawn = v.Int();
        }
    }
    in.Close();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Drop tables

int LoadItemDropFile(const char* fileName, sDROP_TABLE* table) {
    // Cleared before the file is opened, so a failed load leaves an empty table. A null table is
    // allowed: the lines are then read without effect, and the result only tells whether the file
    // could be opened.
    if (table) std::memset(table, 0, sizeof(*table));
    StarFileReader in(254);
    if (!in.Open(fileName)) return 0;
    while (in.NextLine()) {
        if (!table) continue;
        LineValues v{in.value, in.pos};
        if (std::strcmp(in.key, "*아이템카운터") == 0)
            table->itemCounter = v.Int();
        else if (std::strcmp(in.key, "*아이템") == 0)
            ReadDropLine(v, table->count, table->totalWeight, table->entries);
    }
    in.Close();
    return 1;
}
