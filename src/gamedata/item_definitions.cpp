// Item definition files and the item rolls.
#include "gamedata/item_definitions.h"

#include "base/random_range.h"
#include "base/star_key_reader.h"
#include "gamedata/item_short_codes.h"
#include "gamedata/job_table.h"
#include "win32.h"

#include <cfloat>
#include <cstring>
#include <strings.h>

// Turns item definition text into sDEF_ITEMINFO records and makes single items from them. The
// loader matches each line's key against a table and stores its values: settled values go straight
// into the definition's embedded item, ranges into pairs beside it. Making an item copies the
// embedded item, replaces the ranged values with rolls, then settles the specialisation, which
// changes price, requirements and the special block. The rolls share the global RollMiddleHalf, so
// it is set before the first one. The pointer below is an optional hook, called last so that it
// receives the finished item.
int (*ItemSerialStamper)(sITEMINFO* item) = nullptr;

// Columns follow the order of RequirementFields, and each pair is a minimum and maximum percent
// change. Job codes are compared for equality, not as masks, so the 0x5 row serves only an item
// whose code is exactly 0x5. A code without a row leaves the requirements alone.
const sSPEC_REQUIREMENT SpecRequirementTable[SPEC_REQUIREMENT_ROWS] = {
    // job code    level    strength    spirit      talent     agility     health
    {0x1, {{0, 0}, {5, 15}, {-20, -10}, {0, 0}, {-25, -15}, {0, 0}}},
    {0x2, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-20, -15}, {0, 0}}},
    {0x4, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-25, -15}, {0, 0}}},
    {0x8, {{0, 0}, {-25, -15}, {-20, -10}, {0, 0}, {15, 25}, {0, 0}}},
    {0x5, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-20, -15}, {0, 0}}},
    {0x10000, {{0, 0}, {5, 15}, {-15, -10}, {5, 10}, {-25, -15}, {0, 0}}},
    {0x20000, {{0, 0}, {-20, -15}, {-20, -10}, {0, 0}, {15, 25}, {0, 0}}},
    {0x40000, {{0, 0}, {-25, -20}, {15, 20}, {-15, -10}, {-20, -15}, {0, 0}}},
    {0x80000, {{0, 0}, {-25, -20}, {15, 25}, {-15, -10}, {-20, -15}, {0, 0}}},
    {0x50000, {{0, 0}, {-25, -20}, {15, 20}, {-15, -10}, {-20, -15}, {0, 0}}},
    {0x6, {{0, 0}, {10, 15}, {-20, -15}, {0, 0}, {-20, -15}, {0, 0}}},
};

namespace {

// The six requirements in the order of the keys and of the requirement table.
int32_t sITEMINFO::*const RequirementFields[6] = {
    &sITEMINFO::reqLevel,  &sITEMINFO::reqStrength, &sITEMINFO::reqSpirit,
    &sITEMINFO::reqTalent, &sITEMINFO::reqAgility,  &sITEMINFO::reqHealth,
};

// What ApplyItemLine does with a line. Several keys may share one action, as alternative spellings
// do; the two actions marked "+ index" also need KeyEntry::index to choose their target. The
// numeric values are not stored in the records, so the order is free.
enum ItemKey {
    K_NAME,
    K_IGNORED,
    K_CODE,
    K_UNIQUE,
    K_UNIQUE_COLOUR,
    K_EFFECT,
    K_DURABILITY,
    K_WEIGHT,
    K_PRICE,
    K_RESIST, // + resistance index
    K_ATTACK,
    K_RANGE,
    K_ATTACK_SPEED,
    K_ACCURACY,
    K_CRITICAL,
    K_ABSORB,
    K_DEFENCE,
    K_BLOCK,
    K_MOVE_SPEED,
    K_POTION_STORAGE,
    K_MAGIC_MASTERY,
    K_MANA_REGEN,
    K_LIFE_REGEN,
    K_STAMINA_REGEN,
    K_ADD_MANA,
    K_ADD_LIFE,
    K_ADD_STAMINA,
    K_SET_ITEM,
    K_REQUIREMENT, // + requirement index
    K_MANA_GAIN,
    K_LIFE_GAIN,
    K_STAMINA_GAIN,
    K_SPEC,
    K_SPEC_RANDOM,
    K_SPEC_ABSORB,
    K_SPEC_DEFENCE,
    K_SPEC_MOVE_SPEED,
    K_SPEC_BLOCK,
    K_SPEC_ATTACK_SPEED,
    K_SPEC_CRITICAL,
    K_SPEC_RANGE,
    K_SPEC_MAGIC_MASTERY,
    K_SPEC_ADD_MANA,
    K_SPEC_ADD_LIFE,
    K_SPEC_ACCURACY,
    K_SPEC_ATTACK,
    K_SPEC_MANA_REGEN,
    K_SPEC_LIFE_REGEN,
    K_SPEC_STAMINA_REGEN,
    K_OCCURRENCE_LIMIT,
    K_LINK,
};

// index selects the row of resist for K_RESIST (0 to 7) or the entry of RequirementFields for
// K_REQUIREMENT (0 to 5); other actions ignore it. ApplyItemLine does not check it, so a new row
// has to stay inside those ranges.
struct KeyEntry {
    const char* key;
    ItemKey action;
    int index;
    bool ignoreCase;
};

// Keys with one star describe the item itself, and those with two stars its specialisation. The
// whole key is compared, so a key that begins with another key needs no special place in the
// table. The Korean keys are matched byte for byte and must have the same encoding as the keys the
// reader delivers.
const KeyEntry ItemKeys[] = {
    {"*이름", K_NAME, 0, false},
    {"*Name", K_NAME, 0, true},
    {"*J_NAME", K_NAME, 0, true},
    {"*NAME_TYPE", K_IGNORED, 0, false},
    {"*코드", K_CODE, 0, false},
    {"*유니크", K_UNIQUE, 0, false},
    {"*유니크색상", K_UNIQUE_COLOUR, 0, false},
    {"*이펙트설정", K_EFFECT, 0, false},
    {"*내구력", K_DURABILITY, 0, false},
    {"*무게", K_WEIGHT, 0, false},
    {"*가격", K_PRICE, 0, false},
    {"*생체", K_RESIST, 0, false},
    {"*대자연", K_RESIST, 1, false},
    {"*불", K_RESIST, 2, false},
    {"*냉기", K_RESIST, 3, false},
    {"*번개", K_RESIST, 4, false},
    {"*독", K_RESIST, 5, false},
    {"*물", K_RESIST, 6, false},
    {"*바람", K_RESIST, 7, false},
    {"*공격력", K_ATTACK, 0, false},
    {"*사정거리", K_RANGE, 0, false},
    {"*공격속도", K_ATTACK_SPEED, 0, false},
    {"*명중력", K_ACCURACY, 0, false},
    {"*크리티컬", K_CRITICAL, 0, false},
    {"*흡수력", K_ABSORB, 0, false},
    {"*방어력", K_DEFENCE, 0, false},
    {"*블럭율", K_BLOCK, 0, false},
    {"*이동속도", K_MOVE_SPEED, 0, false},
    {"*보유공간", K_POTION_STORAGE, 0, false},
    {"*마법숙련도", K_MAGIC_MASTERY, 0, false},
    {"*마나재생", K_MANA_REGEN, 0, false},
    {"*기력재생", K_MANA_REGEN, 0, false},
    {"*라이프재생", K_LIFE_REGEN, 0, false},
    {"*생명력재생", K_LIFE_REGEN, 0, false},
    {"*스테미나재생", K_STAMINA_REGEN, 0, false},
    {"*근력재생", K_STAMINA_REGEN, 0, false},
    {"*마나추가", K_ADD_MANA, 0, false},
    {"*기력추가", K_ADD_MANA, 0, false},
    {"*라이프추가", K_ADD_LIFE, 0, false},
    {"*생명력추가", K_ADD_LIFE, 0, false},
    {"*스테미나추가", K_ADD_STAMINA, 0, false},
    {"*근력추가", K_ADD_STAMINA, 0, false},
    {"*세트아이템", K_SET_ITEM, 0, false},
    {"*레벨", K_REQUIREMENT, 0, false},
    {"*힘", K_REQUIREMENT, 1, false},
    {"*정신력", K_REQUIREMENT, 2, false},
    {"*재능", K_REQUIREMENT, 3, false},
    {"*민첩성", K_REQUIREMENT, 4, false},
    {"*건강", K_REQUIREMENT, 5, false},
    {"*마나상승", K_MANA_GAIN, 0, false},
    {"*기력상승", K_MANA_GAIN, 0, false},
    {"*라이프상승", K_LIFE_GAIN, 0, false},
    {"*생명력상승", K_LIFE_GAIN, 0, false},
    {"*스테미너상승", K_STAMINA_GAIN, 0, false},
    {"*근력상승", K_STAMINA_GAIN, 0, false},
    {"**특화", K_SPEC, 0, false},
    {"**특화랜덤", K_SPEC_RANDOM, 0, false},
    {"**흡수력", K_SPEC_ABSORB, 0, false},
    {"**방어력", K_SPEC_DEFENCE, 0, false},
    {"**이동속도", K_SPEC_MOVE_SPEED, 0, false},
    {"**블럭율", K_SPEC_BLOCK, 0, false},
    {"**공격속도", K_SPEC_ATTACK_SPEED, 0, false},
    {"**크리티컬", K_SPEC_CRITICAL, 0, false},
    {"**사정거리", K_SPEC_RANGE, 0, false},
    {"**마법숙련도", K_SPEC_MAGIC_MASTERY, 0, false},
    {"**마나추가", K_SPEC_ADD_MANA, 0, false},
    {"**기력추가", K_SPEC_ADD_MANA, 0, false},
    {"**라이프추가", K_SPEC_ADD_LIFE, 0, false},
    {"**생명력추가", K_SPEC_ADD_LIFE, 0, false},
    {"**명중력", K_SPEC_ACCURACY, 0, false},
    {"**공격력", K_SPEC_ATTACK, 0, false},
    {"**마나재생", K_SPEC_MANA_REGEN, 0, false},
    {"**기력재생", K_SPEC_MANA_REGEN, 0, false},
    {"**라이프재생", K_SPEC_LIFE_REGEN, 0, false},
    {"**생명력재생", K_SPEC_LIFE_REGEN, 0, false},
    {"**스테미나재생", K_SPEC_STAMINA_REGEN, 0, false},
    {"**근력재생", K_SPEC_STAMINA_REGEN, 0, false},
    {"*발생제한", K_OCCURRENCE_LIMIT, 0, false},
    {"*연결파일", K_LINK, 0, false},
};

// The first matching row wins. Null means an unknown key, which makes the loader skip the line.
const KeyEntry* FindKey(const char* key) {
    for (const KeyEntry& e : ItemKeys)
        if (e.ignoreCase ? strcasecmp(e.key, key) == 0 : std::strcmp(e.key, key) == 0) return &e;
    return nullptr;
}

// A fraction as the record keeps it: held inside the float range so no file value makes the
// conversion undefined.
float ToFloat(const char* text) {
    const double v = StarToFloat(text);
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return (float)v;
}

// Reads the values of one line in order.
struct LineValues {
    // p is the read position within the line, while the text of each value lands in the reader's
    // single value buffer. A pointer from Token or Text is therefore good only until the next
    // read; use or copy it first.
    StarFileReader& in;
    const char* p;

    // A token that comes back empty marks the end of the values; the job lists rely on this to
    // stop.
    const char* Token() {
        p = ReadStarToken(in.value, p);
        return in.value;
    }
    const char* Text() { // quotes allowed
        p = ReadStarValue(in.value, p, true);
        return in.value;
    }
    int Int() { return StarToInt(Token()); }
    // Keeps the low 16 bits only: 40000 in a file becomes -25536.
    int16_t Short() { return (int16_t)StarToInt(Token()); }
    float Float() { return ToFloat(Token()); }
    // Two separate statements fix the reading order, minimum first. As arguments of one call the
    // two reads could happen in either order.
    template <typename T> void IntPair(T* pair) {
        pair[0] = (T)Int();
        pair[1] = (T)Int();
    }
    void FloatPair(float* pair) {
        pair[0] = Float();
        pair[1] = Float();
    }
};

// Applies one line; 0 when reading ends (a link that could not be followed).
int ApplyItemLine(sDEF_ITEMINFO& d, StarFileReader& in, const KeyEntry& e) {
    sITEMINFO& it = d.item;
    LineValues v{in, in.pos};
    switch (e.action) {
    case K_NAME:
        StarCopyText(it.name, sizeof(it.name), v.Text());
        break;
    case K_IGNORED:
        break;
    case K_CODE: {
        uint32_t code = 0;
        // A short code that is not found leaves the item's code as it was.
        if (LookUpItemShortCode(v.Text(), &code) >= 0) it.code = code;
        break;
    }
    case K_UNIQUE:
        v.Token();
        // The key alone, without a value, means 1; an explicit 0 still gives 0.
        it.unique = in.value[0] ? StarToInt(in.value) : 1;
        break;
    case K_UNIQUE_COLOUR:
        for (int16_t& c : it.glowColour)
            c = v.Short();
        it.glowParam = v.Short();
        it.glowScale = (int16_t)StarToFixed(v.Float(), 256.0);
        break;
    case K_EFFECT:
        it.effectKind = v.Int();
        break;
    case K_DURABILITY:
        v.IntPair(d.durability);
        break;
    case K_WEIGHT:
        it.weight = v.Int();
        break;
    case K_PRICE:
        it.price = v.Int();
        break;
    case K_RESIST:
        v.IntPair(d.resist[e.index]);
        break;
    case K_ATTACK:
        // The order is lowest and highest minimum damage, then lowest and highest maximum damage.
        // With "10 12 20 25", MakeItem rolls attackMin from 10 to 12 and attackMax from 20 to 25.
        for (int16_t& a : d.attack)
            a = v.Short();
        break;
    case K_RANGE:
        it.range = v.Int();
        break;
    case K_ATTACK_SPEED:
        it.attackSpeed = v.Int();
        break;
    case K_ACCURACY:
        v.IntPair(d.attackRating);
        break;
    case K_CRITICAL:
        it.critical = v.Int();
        break;
    case K_ABSORB:
        v.FloatPair(d.absorb);
        break;
    case K_DEFENCE:
        v.IntPair(d.defence);
        break;
    case K_BLOCK:
        v.FloatPair(d.blockRate);
        break;
    case K_MOVE_SPEED:
        v.FloatPair(d.moveSpeed);
        break;
    case K_POTION_STORAGE:
        it.potionStorage = v.Int();
        break;
    case K_MAGIC_MASTERY:
        it.magicMastery = v.Float();
        break;
    case K_MANA_REGEN:
        v.FloatPair(d.manaRegen);
        break;
    case K_LIFE_REGEN:
        v.FloatPair(d.lifeRegen);
        break;
    case K_STAMINA_REGEN:
        v.FloatPair(d.staminaRegen);
        break;
    case K_ADD_MANA:
        v.IntPair(d.addMana);
        break;
    case K_ADD_LIFE:
        v.IntPair(d.addLife);
        break;
    case K_ADD_STAMINA:
        v.IntPair(d.addStamina);
        break;
    case K_SET_ITEM:
        it.setId = v.Short();
        it.setPieces = v.Short();
        break;
    case K_REQUIREMENT:
        // Requirements are single values, not ranges; they change later only through
        // ApplySpecRequirements.
        it.*RequirementFields[e.index] = v.Int();
        break;
    case K_MANA_GAIN:
        v.IntPair(it.manaGain);
        break;
    case K_LIFE_GAIN:
        v.IntPair(it.lifeGain);
        break;
    case K_STAMINA_GAIN:
        v.IntPair(it.staminaGain);
        break;
    case K_SPEC:
        // Unknown job names are passed over, and each known one replaces the last, so the final
        // known name on the line is kept.
        for (const char* name = v.Token(); name[0]; name = v.Token())
            if (const sJOB_DATA* job = FindJobByName(name)) it.specClass = job->jobCode;
        break;
    case K_SPEC_RANDOM:
        // Appends rather than replaces, so a second line with this key extends the list. Names
        // beyond ITEM_SPEC_RANDOM_JOBS are dropped, and a job named twice is twice as likely to be
        // picked.
        for (const char* name = v.Token(); name[0]; name = v.Token()) {
            const sJOB_DATA* job = FindJobByName(name);
            if (job && d.specRandomJobCount < ITEM_SPEC_RANDOM_JOBS)
                d.specRandomJobs[d.specRandomJobCount++] = job->jobCode;
        }
        break;
    case K_SPEC_ABSORB:
        v.FloatPair(d.specAbsorb);
        break;
    case K_SPEC_DEFENCE:
        v.IntPair(d.specDefence);
        break;
    case K_SPEC_MOVE_SPEED:
        v.FloatPair(d.specMoveSpeed);
        break;
    case K_SPEC_BLOCK:
        v.FloatPair(d.specBlockRate);
        break;
    case K_SPEC_ATTACK_SPEED:
        // Special values written straight into the item, like this one, reach a made item through
        // the copy in MakeItem and are cleared there if the item ends up without a specialisation.
        // The spec pairs of the definition are rolled instead.
        it.special.attackSpeed = v.Int();
        break;
    case K_SPEC_CRITICAL:
        it.special.critical = v.Int();
        break;
    case K_SPEC_RANGE:
        it.special.range = v.Int();
        break;
    case K_SPEC_MAGIC_MASTERY:
        v.FloatPair(d.specMagicMastery);
        break;
    case K_SPEC_ADD_MANA:
        it.special.manaAdd = v.Int();
        break;
    case K_SPEC_ADD_LIFE:
        it.special.lifeAdd = v.Int();
        break;
    case K_SPEC_ACCURACY:
        v.IntPair(d.specAttackRating);
        break;
    case K_SPEC_ATTACK:
        v.IntPair(it.special.attack);
        break;
    case K_SPEC_MANA_REGEN:
        v.FloatPair(d.specManaRegen);
        break;
    case K_SPEC_LIFE_REGEN:
        it.special.lifeRegen = v.Float();
        break;
    case K_SPEC_STAMINA_REGEN:
        it.special.staminaRegen = v.Float();
        break;
    case K_OCCURRENCE_LIMIT:
        d.occurrenceLimit = v.Short();
        break;
    case K_LINK:
        // The result decides whether the loading loop goes on. Lines read after a followed link go
        // into the same record, so they can override values already set.
        return in.Link(v.Text());
    }
    return 1;
}

} // namespace

// The record is cleared before the file is opened, so a failed open returns 0 and leaves zeros,
// not the old contents. The result is 1 once the file has opened, even if a link ended the reading
// early.
int LoadItemDefinitionFile(const char* fileName, sDEF_ITEMINFO* def) {
    // The zeros carry meaning: the job list starts empty, and a range whose key is absent reads as
    // 0, 0 and later gives 0.
    std::memset(def, 0, sizeof(*def));
    StarFileReader in(254);
    if (!in.Open(fileName)) return 0;
    while (in.NextLine()) {
        const KeyEntry* e = FindKey(in.key);
        if (e && !ApplyItemLine(*def, in, *e)) break;
    }
    in.Close();
    sITEMINFO& it = def->item;
    // Done after the loop because the effect and colour keys may come in either order. The sum
    // takes the low 16 bits of effectKind plus the colour values: effectKind 0x10002 with colours
    // adding up to 300 gives 302. Without a glowParam, glowSum stays 0.
    if (it.glowParam != 0) {
        int sum = it.effectKind & 0xFFFF;
        for (int16_t c : it.glowColour)
            sum += c;
        it.glowSum = (int16_t)sum;
    }
    return 1;
}

namespace {

// A ranged whole number under the roll's mode: the minimum when the maximum is 0.
int Roll(int lo, int hi) {
    // A pair of 5 and 0 always gives 5, which lets a single value stand for a fixed one.
    return hi == 0 ? lo : RandomRangeMiddle(lo, hi);
}
// Same rule as Roll for a fraction pair: a maximum of 0 returns the minimum without a draw.
// MakeItem uses it for the basic absorb, speed and regeneration values.
float RollTenths(const float* range) {
    return range[1] == 0 ? range[0] : RandomTenths(range[0], range[1]);
}
// The finer counterpart of RollTenths, used for the block rate and for the fractions of the
// special block.
float RollHundredths(const float* range) {
    return range[1] == 0 ? range[0] : RandomHundredths(range[0], range[1]);
}

// Each requirement that is not 0, whose row minimum is not 0, grows by requirement x p / 100
// with p from percent(min %, max %).
template <typename Percent> void ApplySpecRequirements(sITEMINFO& it, int32_t jobCode, Percent percent) {
    for (const sSPEC_REQUIREMENT& row : SpecRequirementTable) {
        if (row.jobCode != jobCode) continue;
        for (int i = 0; i < 6; ++i) {
            int32_t& req = it.*RequirementFields[i];
            // A requirement the item does not have stays absent, and skipped entries do not call
            // percent, so they use up no random number.
            if (req == 0 || row.percent[i][0] == 0) continue;
            // The product is taken in 64 bits so that a large requirement cannot overflow. The
            // division truncates toward zero: 33 at -15 percent is -495 / 100 = -4, giving 29.
            const int64_t change = (int64_t)req * percent(row.percent[i][0], row.percent[i][1]) / 100;
            req = (int32_t)(req + change);
        }
        // Only the first row with this job code is applied.
        return;
    }
}

bool InList(const sDEF_ITEMINFO& d, int32_t code) {
    for (int i = 0; i < d.specRandomJobCount && i < ITEM_SPEC_RANDOM_JOBS; ++i)
        if (d.specRandomJobs[i] == code) return true;
    return false;
}

// The specialisation job code for this roll, 0 for none.
int32_t ChooseSpecialisation(const sDEF_ITEMINFO& d, int job) {
    // job has three readings: 1 to 99 asks for that job, 100 and up bars job - 100 from the random
    // list, and anything else leaves the choice to chance. A requested job counts only if the
    // definition names it, in specClass or in the list.
    int32_t s = d.item.specClass;
    // Held to the array's bounds, because n is used below both as a loop limit and as a divisor.
    const int n = d.specRandomJobCount < 0                       ? 0
                  : d.specRandomJobCount > ITEM_SPEC_RANDOM_JOBS ? ITEM_SPEC_RANDOM_JOBS
                                                                 : d.specRandomJobCount;
    const sJOB_DATA* excluded = nullptr;
    if (job >= 100) {
        // A null row here simply means that nothing is barred. job then becomes 0, so the rest
        // runs as an ordinary random choice.
        excluded = GetJobData(job - 100, 0);
        job = 0;
    } else if (job >= 1) {
        const sJOB_DATA* row = GetJobData(job, 0);
        // Mend: a job number with no row in the job table (class 12 and up) would later be read
        // through a missing row; it counts as no job.
        if (!row || (!InList(d, row->jobCode) && row->jobCode != s)) job = 0;
    } else {
        job = 0;
    }

    // With nothing to choose from, this returns before any random number is drawn.
    if (s == 0 && n == 0 && job == 0) return 0;
    // Without a requested job, 6 of the 10 remainders (4 to 9) end with no specialisation. The
    // draw stands first in the condition, so it happens for a requested job too; swapping the
    // operands would shift the random sequence.
    if (win_rand() % 10 > 3 && job == 0) return 0;

    // In 3 of 10 cases the fixed class gives way to the list. For a definition with both and no
    // requested job, about 40% of items are specialised: roughly 28% with specClass and 12% from
    // the list.
    if (win_rand() % 10 < 3 && n > 0) s = 0;
    if (s == 0 && n > 0) {
        if (excluded) {
            // Filtering first keeps the pick even among the remaining jobs. If the barred job was
            // the only one listed, k is 0 and the item gets no specialisation; the test also
            // prevents a remainder by zero.
            int32_t candidates[ITEM_SPEC_RANDOM_JOBS];
            int k = 0;
            for (int i = 0; i < n; ++i)
                if (d.specRandomJobs[i] != excluded->jobCode) candidates[k++] = d.specRandomJobs[i];
            s = k ? candidates[win_rand() % k] : 0;
        } else {
            s = d.specRandomJobs[win_rand() % n];
        }
    }
    // A requested job that passed the check above overrides whatever was drawn. Its row is known
    // to exist, since job would otherwise be 0 by now.
    if (job != 0) s = GetJobData(job, 0)->jobCode;
    return s;
}

// Shared body of the three rolling functions. The definition is only read, so one definition can
// serve any number of items. The order of the rolls fixes which random number each value gets, so
// moving them changes the items a given sequence produces.
int MakeItem(sITEMINFO* item, const sDEF_ITEMINFO* def, int job, int middleHalf, bool rollSpecBlock) {
    const sDEF_ITEMINFO& d = *def;
    // Global mode for the rolls below. It is not restored on return, so each call sets it anew.
    RollMiddleHalf = middleHalf;
    *item = d.item;
    sITEMINFO& it = *item;

    // With a minimum of 0 the durability copied from the definition stays. Otherwise a new item
    // starts partly worn, between half and all of its own rolled maximum: 75 gives 37 to 75.
    if (d.durability[0] != 0) {
        it.maxDurability = (int16_t)Roll(d.durability[0], d.durability[1]);
        it.durability = (int16_t)RandomRangeMiddle(it.maxDurability / 2, it.maxDurability);
    }
    for (int i = 0; i < 8; ++i)
        it.resist[i] = (int16_t)Roll(d.resist[i][0], d.resist[i][1]);
    // When both upper bounds are 0, no attack is rolled and the copied values stay.
    if (d.attack[1] != 0 || d.attack[3] != 0) {
        it.attackMin = (int16_t)RandomRangeMiddle(d.attack[0], d.attack[1]);
        it.attackMax = (int16_t)RandomRangeMiddle(d.attack[2], d.attack[3]);
    }
    it.attackRating = Roll(d.attackRating[0], d.attackRating[1]);
    it.defence = Roll(d.defence[0], d.defence[1]);

    it.absorb = RollTenths(d.absorb);
    it.moveSpeed = RollTenths(d.moveSpeed);
    it.manaRegen = RollTenths(d.manaRegen);
    it.lifeRegen = RollTenths(d.lifeRegen);
    it.staminaRegen = RollTenths(d.staminaRegen);
    it.blockRate = RollHundredths(d.blockRate);

    // Rolled as whole numbers although the item stores them as float.
    it.addLife = (float)Roll(d.addLife[0], d.addLife[1]);
    it.addMana = (float)Roll(d.addMana[0], d.addMana[1]);
    it.addStamina = (float)Roll(d.addStamina[0], d.addStamina[1]);

    const int32_t s = ChooseSpecialisation(d, job);
    // Replaces the copied specClass even when the result is 0, so the item records its own outcome
    // and not the definition's default.
    it.specClass = s;
    if (s != 0) {
        // Adds a fifth in whole numbers, rounded down: 105 gains 210 / 10 = 21 and becomes 126.
        it.price += (2 * it.price) / 10;
        // A fresh percent is drawn for each requirement, so two items of one definition and job
        // can differ in what they demand.
        ApplySpecRequirements(it, s, [](int lo, int hi) { return RandomRangeMiddle(lo, hi); });
        it.special.absorb = RollHundredths(d.specAbsorb);
        it.special.moveSpeed = RollHundredths(d.specMoveSpeed);
        // When this is off, the block rate keeps the value copied from the definition and its roll
        // is skipped.
        if (rollSpecBlock) it.special.blockRate = RollHundredths(d.specBlockRate);
        it.special.magicMastery = RollHundredths(d.specMagicMastery);
        it.special.manaRegen = RollHundredths(d.specManaRegen);
        it.special.defence = Roll(d.specDefence[0], d.specDefence[1]);
        it.special.attackRating = Roll(d.specAttackRating[0], d.specAttackRating[1]);
    } else {
        // The copy brought along the special values read directly from the file; an item without a
        // specialisation must not keep them.
        std::memset(&it.special, 0, sizeof(it.special));
    }

    // Runs after every value is final; its result is not used.
    if (ItemSerialStamper) ItemSerialStamper(item);
    return 1;
}

} // namespace

int MakeItemFromDefinitionEx(sITEMINFO* item, const sDEF_ITEMINFO* def, int job, int middleHalf) {
    return MakeItem(item, def, job, middleHalf, true);
}

// The plain form: RollMiddleHalf is set to 0 for the whole item.
int MakeItemFromDefinition(sITEMINFO* item, const sDEF_ITEMINFO* def, int job) {
    return MakeItem(item, def, job, 0, true);
}

// Differs from the Ex form only in leaving out the roll of the specialisation's block rate.
int MakeItemFromDefinitionBasic(sITEMINFO* item, const sDEF_ITEMINFO* def, int job, int middleHalf) {
    return MakeItem(item, def, job, middleHalf, false);
}

// Fills the definition's own embedded item without chance, mostly from the lower end of each
// range. The requirements are scaled in place, so a second call on the same record would scale
// them again; call it once per loaded definition. The price stays as read.
int MakeItemFromDefinitionFixed(sDEF_ITEMINFO* def) {
    sDEF_ITEMINFO& d = *def;
    sITEMINFO& it = d.item;
    // Current and maximum durability are equal here, unlike the partly worn items MakeItem gives.
    if (d.durability[0] != 0) it.durability = it.maxDurability = d.durability[0];
    for (int i = 0; i < 8; ++i)
        it.resist[i] = d.resist[i][0];
    it.attackRating = d.attackRating[0];
    it.defence = d.defence[0];
    it.absorb = d.absorb[0];
    it.blockRate = d.blockRate[0];
    it.moveSpeed = d.moveSpeed[0];
    it.manaRegen = d.manaRegen[0];
    it.lifeRegen = d.lifeRegen[0];
    it.staminaRegen = d.staminaRegen[0];
    it.addLife = (float)d.addLife[0];
    it.addMana = (float)d.addMana[0];
    it.addStamina = (float)d.addStamina[0];
    // Takes the lower end of both damage ranges: "10 12 20 25" gives 10 to 20.
    if (d.attack[1] != 0 || d.attack[3] != 0) {
        it.attackMin = d.attack[0];
        it.attackMax = d.attack[2];
    }
    if (it.specClass != 0) {
        // Uses the definition's own specClass with no random choice, and the midpoint of each
        // percent range: 5 to 15 gives 10, so a requirement of 100 becomes 110.
        ApplySpecRequirements(it, it.specClass, HalfwayBetween);
        it.special.absorb = d.specAbsorb[0];
        it.special.defence = d.specDefence[0];
        it.special.moveSpeed = d.specMoveSpeed[0];
        it.special.magicMastery = d.specMagicMastery[0];
        it.special.manaRegen = d.specManaRegen[0];
        // The one special value taken from the middle of its range; a maximum of 0 again means a
        // single fixed value.
        it.special.attackRating = d.specAttackRating[1] != 0
                                      ? HalfwayBetween(d.specAttackRating[0], d.specAttackRating[1])
                                      : d.specAttackRating[0];
    } else {
        std::memset(&it.special, 0, sizeof(it.special));
    }
    if (ItemSerialStamper) ItemSerialStamper(&it);
    return 1;
}
