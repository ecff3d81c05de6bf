// The skills the player uses on himself and his party: the conditions of each skill in the order
// it tests them, its event, motion speed, cast message and what it does besides (an area attack
// around the player, a running entry, a heal); the Assassin's, Shaman's and Martial artist's
// skills with their common tail; the Scout Hawk's bonus and the reset effect.
#include "skills/skill_use.h"

#include "base/process_globals.h"
#include "base/random_range.h"
#include "base/shell_state.h"
#include "effects/master/live_effects.h"
#include "effects/objects/effect_services.h"
#include "interface/interface_states.h"
#include "interface/quest_services.h"
#include "net/area_links.h"
#include "messages/attack_messages.h"
#include "net/server_links.h"
#include "messages/skill_requests.h"
#include "skills/running_skills.h"
#include "skills/skill_codes.h"
#include "skills/skill_costs.h"
#include "skills/skill_services.h"
#include "skills/skill_use_steps.h"
#include "skills/skill_values.h"
#include "sound/game_sound.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <cstddef>

using namespace skill_use;

// Copied by value when the hawk is used, so GetAreaSkillBonus works with the level of that use
// even if the source record changes later. Its level is 0 until then, which gives no bonus.
SkillRecord ScoutHawkRecord = {};
// Holds the level less one, written by both rows with ACT_FALCON: a use at level 5 stores 4. A 0
// therefore stands for level 1 as well as for no use yet.
int32_t FalconSkillLevel = 0;
// Holds the full level, and RunAction writes it for SKILL_FALCON alone; 0x04040002 shares the
// action but leaves this value as it was.
int LastSkill42Level = 0;

namespace {

constexpr uint32_t SKILL_SCOUT_HAWK = 0x04010001;
constexpr uint32_t SKILL_FALCON = 0x04020002;
// Compared with a squared distance, which saves the square root: 512 * 512 is 262144, and a unit
// exactly 512 away is already outside.
constexpr int SCOUT_HAWK_REACH_SQUARED = 512 * 512; // whole units
constexpr int SCOUT_HAWK_BONUS_PER_LEVEL = 10;
constexpr int RESET_EFFECT = 6500, RESET_SOUND = 4096;
constexpr int CASTLE_FIELD = 33;
// A divisor, not a percent: a heal of 150 becomes 25 on the castle field.
constexpr int CASTLE_HEAL_SHARE = 6;
constexpr int ENCHANT_ELEMENTS = 3;

// The conditions, tested in a row's order; the first that fails refuses the use.
enum Check : uint8_t {
    // The default of a Condition, so the places a row leaves out hold it and the loop in
    // UsePlayerSkill stops at the first of them.
    CHECK_END,
    CHECK_MOTION,      // the player is not in a motion
    CHECK_LEVEL,       // nLevel is not 0
    CHECK_NOT_RUNNING, // the running list lacks the skill (or the code given)
    CHECK_NO_EFFECT,   // no live effect of the code runs on the player
    CHECK_NO_HOVER,    // no unit is under the mouse
    // Not a pure test: the handler may take the cost or add a running entry. A condition placed
    // before it in a row refuses the use while nothing has been spent.
    CHECK_HANDLER,     // the use handler returns 1
    CHECK_AREA_NOT,    // the player's area skill is not the code
    CHECK_PARTY,       // the player is in a party
    CHECK_NONE_RUNS,   // neither of two codes runs
    CHECK_ONE_RUNS,    // one of two codes runs
    CHECK_NO_ENCHANT,  // the player's weapon carries no enchantment
};
// Only the checks on two codes read other. CHECK_NOT_RUNNING takes a code of 0 to mean the skill
// of the row itself.
struct Condition {
    Check check = CHECK_END;
    uint32_t code = 0, other = 0;
};
// The longest row, ADVENT_MIDRANDA, fills all five places. It has no CHECK_END, and the loop over
// its conditions ends with the array instead. A sixth condition in a row needs a larger value
// here.
constexpr int ROW_CONDITIONS = 5;

// A value of the cast message.
enum CastValue : uint8_t { VALUE_ZERO, VALUE_LEVEL_OF, VALUE_PLAYER_LEVEL, VALUE_VARIANT };
// An empty Cast sends no message. When sent is set, a and b choose the two values that follow the
// event and the skill's level; CastValueOf turns them into numbers.
struct Cast {
    bool sent = false;
    CastValue a = VALUE_ZERO, b = VALUE_ZERO;
    uint32_t levelOf = 0; // the skill whose level VALUE_LEVEL_OF sends
};

// What a used skill does besides its motion and message.
enum Action : uint8_t {
    ACT_NONE,
    ACT_SCOUT_HAWK,
    ACT_FALCON,
    ACT_FORCE_OF_NATURE,
    ACT_RUNNING, // the standard duration by code
    ACT_TRIUMPH,
    ACT_HELL,
    ACT_HEALING,
    ACT_GRAND_HEALING,
    ACT_VIRTUAL_LIFE,
    ACT_REGENERATION_FIELD,
    ACT_ZENITH,
};
enum Flags : uint16_t {
    BARE_WORD = 1 << 0,       // the event word carries no level, nor do the effects
    // Differs from BARE_WORD in what remains in motionEvent: the effects start without the level,
    // but the motion and the area attack still get the word that carries it.
    BARE_EFFECTS = 1 << 1,    // the effects start with the bare event, the word has the level
    NO_MOTION = 1 << 2,       // effects only
    SKILL_OBJECT = 1 << 3,    // the player's skill-object flag
    CLEAR_TARGET = 1 << 4,    // the play logic's target is cleared
    RETURNS_0 = 1 << 5,       // used, and still 0 so that the caller goes on with its own action
    VARIANT_ELEMENT = 1 << 6, // a random element 0..2 in the variant bits
    VARIANT_BIT = 1 << 7,     // a random 0 or 1 in the variant bits and the cast's first value
};

// One skill as data: UsePlayerSkill tests the conditions, then Carry reads the remaining fields.
// The members are filled by position in the tables, so a new field or a changed order must be
// followed in each row.
struct SelfRow {
    uint32_t code;
    Condition conditions[ROW_CONDITIONS];
    int event;
    int speed; // 0 leaves the motion speed
    Cast cast;
    uint16_t flags;
    Action action;
    int sound;        // an effect sound at the player, 0 none
    SkillColumn area; // the radius of the area attack around the player, zeros for none
};

// The plain conditions carry code 0. NOT_RUNNING therefore asks about the row's own skill, while
// NotRunning(code) asks about another one.
constexpr Condition MOTION{CHECK_MOTION}, LEVEL{CHECK_LEVEL}, NOT_RUNNING{CHECK_NOT_RUNNING},
    NO_HOVER{CHECK_NO_HOVER}, HANDLER{CHECK_HANDLER}, PARTY{CHECK_PARTY}, NO_ENCHANT{CHECK_NO_ENCHANT};
// Asks the live effects on the player, not the running list that NotRunning reads; a skill can be
// present in one and absent from the other, so the two are not interchangeable.
constexpr Condition NoEffect(uint32_t code) {
    return {CHECK_NO_EFFECT, code};
}
constexpr Condition NotRunning(uint32_t code) {
    return {CHECK_NOT_RUNNING, code};
}
// Refuses a second use while the player's area skill is still the same code.
constexpr Condition AreaNot(uint32_t code) {
    return {CHECK_AREA_NOT, code};
}
// Used for pairs that exclude each other: naming both codes in both rows also keeps a skill from
// being used again while it runs itself.
constexpr Condition NoneRuns(uint32_t a, uint32_t b) {
    return {CHECK_NONE_RUNS, a, b};
}
// The opposite need: 0x50080004 can be used only while one of the two advents is running.
constexpr Condition OneRuns(uint32_t a, uint32_t b) {
    return {CHECK_ONE_RUNS, a, b};
}
// Sends the message with the event and the level, and zeros for both values.
constexpr Cast CAST{true};
// Sends the level of a different skill as the first value, for a skill whose result also depends
// on that one. The second value stays zero unless b names another.
constexpr Cast CastLevelOf(uint32_t code, CastValue b = VALUE_ZERO) {
    return {true, VALUE_LEVEL_OF, b, code};
}
constexpr Cast CastValues(CastValue a, CastValue b) {
    return {true, a, b, 0};
}
// Builds a column that grows evenly: Radius(150, 10) gives 150 in the first entry, 160 in the
// second and 180 in the fourth. A step of 0 gives the same radius throughout.
constexpr SkillColumn Radius(int first, int step) {
    SkillColumn c{};
    for (int i = 0; i < SKILL_LEVEL_MAX; ++i)
        c.v[i] = first + step * i;
    return c;
}
// Zero in all entries, which Carry reads as no area attack.
constexpr SkillColumn NO_AREA{};
// The two advents exclude each other through NoneRuns in the Shaman's rows, and 0x50080004 needs
// one of them.
constexpr uint32_t ADVENT_MIGAL = 0x50020004, ADVENT_MIDRANDA = 0x50080003;
constexpr uint32_t SUMMON_MUSPELL = 0x07080004, SUMMON_RAMIEL = 0x07100003;

// clang-format off
const SelfRow SelfRows[] = {
    {0x01010001, {MOTION, HANDLER}, 26, 100, {}, BARE_WORD, ACT_NONE, 0, NO_AREA},
    {0x01010003, {MOTION, HANDLER}, 28, 70, CAST, 0, ACT_NONE, 4146, NO_AREA},
    {0x01010004, {HANDLER}, 29, 0, {}, NO_MOTION, ACT_NONE, 0, NO_AREA},
    {0x01020002, {HANDLER, LEVEL}, 43, 70, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x01020003, {HANDLER, LEVEL}, 44, 70, {}, 0, ACT_NONE, 8210, NO_AREA},
    {0x01040001, {MOTION, HANDLER}, 58, 70, CastLevelOf(0x01010003), 0, ACT_NONE, 0, NO_AREA},
    {0x01040004, {MOTION, HANDLER}, 61, 70, CastLevelOf(0x01020004), 0, ACT_NONE, 0, NO_AREA},
    {0x01080002, {MOTION, HANDLER}, 75, 80, {}, 0, ACT_NONE, 0, Radius(150, 10)},
    {0x01080003, {MOTION, HANDLER}, 76, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x01080004, {MOTION, HANDLER}, 77, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x01100001, {MOTION, HANDLER}, 90, 70, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x01100002, {MOTION, NoEffect(0x01100002), HANDLER}, 91, 70, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x01100004, {MOTION, NOT_RUNNING, HANDLER}, 93, 60, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x02020003, {HANDLER, LEVEL}, 44, 80, {}, 0, ACT_NONE, 0, {{50, 60, 70, 80, 90, 100, 108, 116, 124, 130}}},
    {0x02040001, {HANDLER, LEVEL}, 58, 80, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x02040003, {HANDLER, LEVEL}, 60, 80, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x02080002, {MOTION, HANDLER}, 75, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x02100004, {MOTION, NOT_RUNNING, HANDLER}, 93, 70, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x03010001, {HANDLER, LEVEL}, 26, 80, {}, BARE_EFFECTS, ACT_NONE, 0, {{70, 75, 80, 85, 90, 95, 100, 105, 110, 120}}},
    {0x03020001, {HANDLER, LEVEL}, 42, 80, {}, 0, ACT_NONE, 0, Radius(80, 2)},
    {0x03040001, {HANDLER, LEVEL}, 58, 80, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x03040002, {HANDLER, LEVEL}, 59, 80, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x03080003, {MOTION, HANDLER}, 76, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x03100003, {MOTION, NOT_RUNNING, HANDLER}, 92, 70, CAST, 0, ACT_NONE, 4146, NO_AREA},
    {SKILL_SCOUT_HAWK, {AreaNot(SKILL_SCOUT_HAWK), HANDLER}, 26, 0, {}, SKILL_OBJECT, ACT_SCOUT_HAWK, 0, NO_AREA},
    {SKILL_FALCON, {AreaNot(SKILL_FALCON), HANDLER, LEVEL}, 42, 80, CAST, SKILL_OBJECT | RETURNS_0, ACT_FALCON, 0, NO_AREA},
    {0x04040002, {AreaNot(0x04040002), HANDLER, LEVEL}, 59, 80, CastLevelOf(SKILL_FALCON), SKILL_OBJECT | RETURNS_0, ACT_FALCON, 0, NO_AREA},
    {0x04080001, {MOTION, HANDLER}, 74, 80, CAST, SKILL_OBJECT, ACT_NONE, 0, NO_AREA},
    {0x04080004, {MOTION, HANDLER}, 76, 80, CAST, 0, ACT_FORCE_OF_NATURE, 0, NO_AREA},
    {0x05010002, {MOTION, HANDLER}, 27, 70, CAST, 0, ACT_NONE, 4146, NO_AREA},
    {0x05020001, {HANDLER}, 42, 70, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x05020004, {HANDLER}, 45, 70, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x05040002, {MOTION, HANDLER}, 58, 70, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x05080002, {MOTION, HANDLER}, 75, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x05080003, {MOTION, HANDLER}, 76, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x05100004, {NO_HOVER, NoEffect(0x05100004), MOTION, HANDLER}, 93, 70, CAST, CLEAR_TARGET, ACT_RUNNING, 0, NO_AREA},
    {0x06020001, {HANDLER}, 42, 0, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x06040002, {NO_HOVER, NoEffect(0x06040002), NotRunning(0x06080001), HANDLER}, 59, 0,
     CastValues(VALUE_ZERO, VALUE_PLAYER_LEVEL), CLEAR_TARGET, ACT_TRIUMPH, 0, NO_AREA},
    {0x06080001, {MOTION, NoEffect(0x06040002), HANDLER}, 74, 80, CastLevelOf(0x06040002, VALUE_PLAYER_LEVEL), 0,
     ACT_HELL, 0, NO_AREA},
    {0x06080003, {MOTION, HANDLER}, 76, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x06100001, {NO_HOVER, NoEffect(0x06100001), HANDLER, MOTION}, 90, 70, CAST, CLEAR_TARGET, ACT_NONE, 0, NO_AREA},
    {0x06100003, {MOTION, HANDLER}, 92, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x07010001, {MOTION, NO_HOVER, HANDLER}, 26, 70, {}, 0, ACT_HEALING, 0, NO_AREA},
    {0x07020002, {HANDLER}, 42, 85, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x07020003, {HANDLER}, 43, 0, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x07020004, {PARTY, HANDLER}, 44, 70, {}, 0, ACT_GRAND_HEALING, 0, NO_AREA},
    {0x07040002, {HANDLER}, 59, 0, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x07040003, {HANDLER}, 60, 0, {}, 0, ACT_NONE, 0, Radius(160, 0)},
    {0x07040004, {NO_HOVER, NoEffect(0x07040004), HANDLER}, 61, 0, CAST, CLEAR_TARGET, ACT_VIRTUAL_LIFE, 0, NO_AREA},
    {0x07080002, {MOTION, HANDLER}, 75, 80, {}, 0, ACT_REGENERATION_FIELD, 0, NO_AREA},
    {SUMMON_MUSPELL, {NoneRuns(SUMMON_RAMIEL, SUMMON_MUSPELL), HANDLER, MOTION}, 77, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {SUMMON_RAMIEL, {NoneRuns(SUMMON_RAMIEL, SUMMON_MUSPELL), HANDLER, MOTION}, 92, 70, CastLevelOf(SUMMON_MUSPELL), 0,
     ACT_RUNNING, 0, NO_AREA},
    {0x07100004, {NOT_RUNNING, HANDLER, MOTION}, 93, 70, CAST, 0, ACT_RUNNING, 0, NO_AREA},
    {0x08010001, {MOTION, HANDLER}, 26, 70, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x08010003, {MOTION, HANDLER}, 28, 70, {}, 0, ACT_ZENITH, 0, NO_AREA},
    {0x08020003, {MOTION, NO_HOVER, NO_ENCHANT, HANDLER}, 43, 70, {}, CLEAR_TARGET | VARIANT_ELEMENT, ACT_NONE, 0, NO_AREA},
    {0x08040001, {MOTION, HANDLER}, 58, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x08040002, {MOTION, HANDLER}, 59, 120, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x08040003, {MOTION, HANDLER}, 60, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x08040004, {MOTION, HANDLER}, 61, 80, CastValues(VALUE_VARIANT, VALUE_ZERO), VARIANT_BIT, ACT_NONE, 0, NO_AREA},
    {0x08080001, {MOTION, HANDLER}, 74, 80, CAST, 0, ACT_NONE, 0, NO_AREA},
    {0x08080003, {MOTION, HANDLER}, 76, 80, {}, 0, ACT_NONE, 0, Radius(120, 5)},
    {SKILL_THIRD_ANIMA, {NO_HOVER, NOT_RUNNING, HANDLER, MOTION}, 93, 70,
     Cast{true, VALUE_ZERO, VALUE_LEVEL_OF, SKILL_SPIRIT_ELEMENTAL}, 0, ACT_RUNNING, 0, NO_AREA},
};

// The skills of the three classes whose own functions use them: the same tail for all (the event
// word with the level, the effects, the skill motion at speed 70).
const SelfRow AssassinRows[] = {
    {0x10020002, {MOTION, LEVEL, NOT_RUNNING, HANDLER}, 43, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x10020003, {HANDLER, LEVEL}, 44, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x10040003, {MOTION, LEVEL, NOT_RUNNING, HANDLER}, 60, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x10040004, {MOTION, LEVEL, NOT_RUNNING, HANDLER}, 61, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x10080003, {LEVEL, HANDLER}, 76, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x10100001, {LEVEL, HANDLER}, 90, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
};
// These rows test the running list first and the handler last, so a use refused by the list, the
// motion or the level costs nothing.
const SelfRow MartialArtistRows[] = {
    {0x20020001, {NOT_RUNNING, MOTION, LEVEL, HANDLER}, 42, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x20040001, {NOT_RUNNING, MOTION, LEVEL, HANDLER}, 58, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x20080002, {NOT_RUNNING, MOTION, LEVEL, HANDLER}, 75, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {SKILL_HARD_TRAINING, {NOT_RUNNING, MOTION, LEVEL, HANDLER}, 93, CLASS_FUNCTION_SPEED, CAST, 0, ACT_NONE, 0,
     NO_AREA},
};
// The handler comes last in these rows too, after the level and any test of the advents.
const SelfRow ShamanRows[] = {
    {0x50010003, {LEVEL, HANDLER}, 28, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x50020003, {LEVEL, HANDLER}, 44, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {ADVENT_MIGAL, {NoneRuns(ADVENT_MIGAL, ADVENT_MIDRANDA), MOTION, LEVEL, HANDLER}, 45, CLASS_FUNCTION_SPEED, {},
     0, ACT_NONE, 0, NO_AREA},
    {SKILL_RAIN_MAKER, {NOT_RUNNING, MOTION, LEVEL, HANDLER}, 58, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x50040002, {MOTION, LEVEL, HANDLER}, 59, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x50080001, {MOTION, LEVEL, HANDLER}, 74, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {ADVENT_MIDRANDA, {NoneRuns(ADVENT_MIGAL, ADVENT_MIDRANDA), NoEffect(ADVENT_MIDRANDA), MOTION, LEVEL, HANDLER},
     76, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
    {0x50080004, {OneRuns(ADVENT_MIGAL, ADVENT_MIDRANDA), MOTION, LEVEL, HANDLER}, 77, CLASS_FUNCTION_SPEED, {}, 0,
     ACT_NONE, 0, NO_AREA},
    {0x50100001, {NOT_RUNNING, MOTION, LEVEL, HANDLER}, 90, CLASS_FUNCTION_SPEED, {}, 0, ACT_NONE, 0, NO_AREA},
};
// clang-format on

template <size_t N> const SelfRow* FindRow(const SelfRow (&rows)[N], uint32_t code) {
    // The first row with the code wins, so a second row for the same code in one table would never
    // be reached.
    for (const SelfRow& row : rows)
        if (row.code == code) return &row;
    return nullptr;
}

// The row of the skill: the class functions' tables for their classes, the main table otherwise.
const SelfRow* RowOf(uint32_t code) {
    // A class with its own table does not fall back on the main one: a code missing from its table
    // yields null, and UsePlayerSkill returns 0. Without PlayerInfo the switch works on 0.
    switch (PlayerInfo ? PlayerInfo->classCode : 0) {
    case CLASS_ASSASSIN:
        return FindRow(AssassinRows, code);
    case CLASS_SHAMAN:
        return FindRow(ShamanRows, code);
    case CLASS_MARTIAL_ARTIST:
        return FindRow(MartialArtistRows, code);
    default:
        return FindRow(SelfRows, code);
    }
}

bool Runs(uint32_t code) {
    return SkillWindow::IsSkillRunning(code) != 0;
}

// An enchantment counts while its kind is set and its end still lies ahead of the clock; the kind
// alone may outlast the time.
bool WeaponEnchanted() {
    const sPLAYER_SKILL_STATE& s = PlayerSkillState;
    // The difference is taken first and its sign tested afterwards, so the answer survives a wrap
    // of the millisecond clock. An end of 5000 at clock 4000 leaves 1000 and holds; at clock 5000
    // it leaves 0 and has run out.
    return s.enchantKind != 0 && static_cast<int32_t>(s.enchantEnd - GameClock) > 0;
}

// Answers one condition of a row. All cases only read state except CHECK_HANDLER, so a row's
// conditions cannot be reordered or tested twice without changing what a refused use costs.
bool Holds(const Use& use, const Condition& c) {
    switch (c.check) {
    case CHECK_MOTION:
        return MotionState(use.player) < MOTION_BUSY;
    case CHECK_LEVEL:
        return use.record->nLevel != 0;
    case CHECK_NOT_RUNNING:
        // A condition without a code falls back on the code of the record being used.
        return !Runs(c.code ? c.code : use.record->dwCode);
    case CHECK_NO_EFFECT:
        return !HasCharEffectCode(use.player, static_cast<int>(c.code));
    case CHECK_NO_HOVER:
        return lpHoverChar == nullptr;
    case CHECK_HANDLER:
        // Only an exact 1 lets the use go on. The handler works on lpCurrentSkill, which
        // UsePlayerSkill has set to this same record.
        return RunUseHandler(use.record) == 1;
    case CHECK_AREA_NOT:
        return static_cast<uint32_t>(use.player->areaSkillCode) != c.code;
    case CHECK_PARTY:
        return PartyWindow::memberCount > 0;
    case CHECK_NONE_RUNS:
        return !Runs(c.code) && !Runs(c.other);
    case CHECK_ONE_RUNS:
        return Runs(c.code) || Runs(c.other);
    case CHECK_NO_ENCHANT:
        return !WeaponEnchanted();
    case CHECK_END:
        break;
    }
    return true;
}

// The length in seconds: 120 at level 1, 200 at level 5 and 300 at level 10.
int StandardDuration(int level) {
    return 120 + 20 * (level - 1);
}

// The variant is passed in rather than rolled here, so the message carries the same number as the
// event word.
int CastValueOf(const Use& use, const Cast& cast, CastValue value, int variant) {
    switch (value) {
    case VALUE_LEVEL_OF:
        return SkillWindow::GetSkillLevel(cast.levelOf);
    case VALUE_PLAYER_LEVEL:
        return use.player->smCharInfo.level;
    case VALUE_VARIANT:
        return variant;
    case VALUE_ZERO:
        break;
    }
    return 0;
}

// The Priestess's own heal: the level's range raised by the spirit and the weapon, a sixth of it
// on the castle field.
void HealPlayer(const Use& use) {
    // Spirit counts with its bonus and raises the upper end twice as fast as the lower: a quarter
    // against a half.
    const int spirit = use.player->smCharInfo.spirit + nBonusSpirit;
    const int step = use.level - 1;
    // At level 5 with spirit 80 and a weapon minimum of 10, step is 4: the lower end is 64 + 32 +
    // 20 + 10 = 126 and the upper end 86 + 48 + 40 + 10 = 184.
    int heal =
        RandomRange(64 + 8 * step + spirit / 4 + use.weaponMin, 86 + 12 * step + spirit / 2 + use.weaponMin);
    if (GetPlayerFieldNumber() == CASTLE_FIELD) heal /= CASTLE_HEAL_SHARE;
    SetPlayerLife(GetPlayerLife() + heal);
}

// Grand Healing reaches the party through an attack on the player himself.
void SendGrandHealing(const Use& use, int word) {
    // In area mode the attack must name its connection, here the main one; otherwise the plain
    // call is enough. Both carry the weapon's range and the same event word.
    if (AreaConnTable.areaMode)
        SendSingleAttackOn(use.player, use.weaponMin, use.weaponMax, 0, 0, word, 0, lpConnMain);
    else
        SendSingleAttack(use.player, use.weaponMin, use.weaponMax, 0, 0, word, 0);
}

// GameClock counts milliseconds, hence the factor of 1000: 120 seconds put the end 120000 ahead.
DWORD EndAfterSeconds(int seconds) {
    return GameClock + static_cast<DWORD>(seconds) * 1000u;
}

// Runs after the motion and the message. It gets the finished event word because Grand Healing
// sends it on with its attack.
void RunAction(const Use& use, const SelfRow& row, int word) {
    const int level = use.level;
    const uint32_t code = use.record->dwCode;
    switch (row.action) {
    case ACT_SCOUT_HAWK:
        ScoutHawkRecord = *use.record;
        break;
    case ACT_FALCON:
        // Both falcon skills arrive here; only the next line tells them apart.
        FalconSkillLevel = level - 1;
        if (code == SKILL_FALCON) LastSkill42Level = level;
        break;
    case ACT_FORCE_OF_NATURE:
        // The running entry gets seconds and the player state a point in time. Both come from
        // StandardDuration, so a change of one must reach the other or they end apart.
        SkillWindow::AddForceOfNature(StandardDuration(level), level, 0);
        PlayerSkillState.forceOfNatureEnd = EndAfterSeconds(StandardDuration(level));
        break;
    case ACT_RUNNING:
        SkillWindow::AddRunningSkill(StandardDuration(level), level, code);
        break;
    case ACT_TRIUMPH:
        SkillWindow::AddTriumphOfValhalla(level, use.player->smCharInfo.level);
        break;
    case ACT_HELL:
        // Passes on the level of Triumph of Valhalla as it is now, besides the skill's own level,
        // matching the first value of this row's cast message.
        SkillWindow::AddHellOfValhalla(StandardDuration(level), level,
                                       SkillWindow::GetSkillLevel(SKILL_TRIUMPH_OF_VALHALLA),
                                       use.player->smCharInfo.level, 0);
        PlayerSkillState.hellOfValhallaEnd = EndAfterSeconds(StandardDuration(level));
        break;
    case ACT_HEALING:
        HealPlayer(use);
        break;
    case ACT_GRAND_HEALING:
        SendGrandHealing(use, word);
        break;
    case ACT_VIRTUAL_LIFE:
        SkillWindow::AddVirtualLife(StandardDuration(level), level);
        break;
    case ACT_REGENERATION_FIELD:
        // This field has its own length: 35 at level 1, then 5 more per level, so 55 at level 5.
        SkillWindow::AddRegenerationField(35 + 5 * (level - 1), level, 0);
        break;
    case ACT_ZENITH:
        SendCharStatBlock();
        break;
    case ACT_NONE:
        break;
    }
}

// The use that passed its conditions: event word, effects, motion and speed, then the message,
// the running entry and the rest.
int Carry(const Use& use, const SelfRow& row) {
    // Stays 0 for rows without a variant flag, and the shift below then leaves the word unchanged.
    int variant = 0;
    if (row.flags & VARIANT_ELEMENT) variant = RandomRange(0, ENCHANT_ELEMENTS - 1);
    if (row.flags & VARIANT_BIT) variant = RandomRange(0, 1);
    // use.Word joins the event with the skill's level; a BARE_WORD row keeps the event number
    // alone.
    int word = (row.flags & BARE_WORD) ? row.event : use.Word(row.event);
    word |= variant << EVENT_VARIANT_SHIFT;
    // Either flag strips the effects down to the event. A row with BARE_EFFECTS thus starts its
    // effects with 26, for example, while word keeps the level.
    const int effectWord = (row.flags & (BARE_WORD | BARE_EFFECTS)) ? row.event : word;
    StartEffects(use, effectWord, nullptr);
    // StartEffects has left effectWord in motionEvent. The full word must be back before the
    // motion and the area attack, since the latter sends whatever motionEvent holds.
    use.player->motionEvent = word;
    if (!(row.flags & NO_MOTION)) SetSkillMotion(use, word);
    if (row.speed) SetMotionSpeed(use.player, row.speed);
    // The message gets the event and the level as separate arguments, not the packed word, so a
    // variant reaches it only through VALUE_VARIANT.
    if (row.cast.sent)
        SendSkillCast(row.event, use.level, CastValueOf(use, row.cast, row.cast.a, variant),
                      CastValueOf(use, row.cast, row.cast.b, variant));
    if (row.flags & SKILL_OBJECT) MarkSkillObject();
    if (row.flags & CLEAR_TARGET) ClearTarget();
    RunAction(use, row, word);
    if (row.sound) PlayEffectSound(row.sound, use.player->pX, use.player->pY, use.player->pZ, 0);
    // A radius of 0 means no area attack, so NO_AREA needs no flag of its own.
    const int radius = ByLevel(row.area, use.level);
    if (radius) Area(use, use.player->pX, use.player->pY, use.player->pZ, radius, nullptr, false);
    // A 0 here does not mean refusal: the cost is taken and the message sent, and the caller still
    // goes on with its own action. Callers cannot read the result as used or not used.
    return (row.flags & RETURNS_0) ? 0 : 1;
}

} // namespace

// Entry point for a use without a target: general refusals first, then the row's conditions in
// order, then Carry. A 0 comes from a refusal, an unknown code or a row with RETURNS_0.
int UsePlayerSkill(SkillRecord* record) {
    if (!record || !PlayerUnit) return 0;
    // Must come before the conditions, because the use handler works on lpCurrentSkill and not on
    // a parameter. It stays set even when the use is then refused.
    lpCurrentSkill = record;
    record->dwTargetId = 0;
    // A level above the maximum has no entry in the level columns. A level of 0 passes here and is
    // left to the row's own conditions.
    if (IsPlayerInTown() || !CanUseSkill(record) || record->nLevel > SKILL_LEVEL_MAX) return 0;
    // Takes the level and the weapon's range once, so the later steps share one set of values.
    const Use use = MakeUse(record, nullptr);
    const SelfRow* row = RowOf(record->dwCode);
    if (!row) return 0;
    for (const Condition& c : row->conditions) {
        if (c.check == CHECK_END) break;
        // Leaves at the first failure, so the conditions after it, the handler included, do not
        // run.
        if (!Holds(use, c)) return 0;
    }
    return Carry(use, *row);
}

// The bonus depends on the distance between the other unit and the place stored as the caster's
// area skill, not the caster's present position. Height is ignored.
int GetAreaSkillBonus(smUNIT* caster, smUNIT* other) {
    if (!caster || !other || static_cast<uint32_t>(caster->areaSkillCode) != SKILL_SCOUT_HAWK) return 0;
    const int level = ScoutHawkRecord.nLevel;
    if (level < 1 || level > SKILL_LEVEL_MAX) return 0;
    // Coordinates have 8 fraction bits; the shift turns them into whole units before squaring,
    // which also keeps the squares small.
    const int dx = (other->pX - caster->areaSkillX) >> 8, dz = (other->pZ - caster->areaSkillZ) >> 8;
    // At level 4, a unit 300 and 400 units away along the two axes gives 90000 + 160000 = 250000,
    // below 262144, so the bonus is 40.
    return dx * dx + dz * dz < SCOUT_HAWK_REACH_SQUARED ? SCOUT_HAWK_BONUS_PER_LEVEL * level : 0;
}

int StartResetEffect(smUNIT* unit) {
    // Without a unit the effect appears at the player; with neither, nothing is started and the
    // result is still 1.
    smUNIT* at = unit ? unit : PlayerUnit;
    if (!at) return 1;
    StartSkillEffectObject(at->pX, at->pY, at->pZ, 0, 0, 0, RESET_EFFECT, 0);
    PlayEffectSound(RESET_SOUND, at->pX, at->pY, at->pZ, 0);
    return 1;
}
