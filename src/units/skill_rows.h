// The class skill rows: what each skill event of a class starts at its cast and at each hit frame
// of its motion, as data keyed by (class, event code), with a function only for the rows whose
// hits carry logic of their own (hit counts, aims, the attacks the own character sends).
#pragma once

#include <cstddef>
#include <cstdint>

struct smUNIT;
struct smVEC3;

constexpr int CLASS_SKILL_CLASSES = 11;

// What a row sees: the unit, its target, the event and its level. The level is the checked one:
// a level outside 1..10 reads as 0, so rows that test it show nothing, as at level 0.
struct SkillRowUse {
    smUNIT* unit;
    smUNIT* target; // the cast's target, or the unit's action target at a hit frame; may be null
    const struct SkillEffectRow* row;
    int eventWord;
    int eventCode;
    int level;
    int variant;
    bool own; // the unit is the own character: only then are attacks sent

    // The skill's duration in seconds at the level (0 outside 1..10).
    int Duration() const;
    // The level's value of the skill's value line (its first column, or its second).
    int Value(int line, int column = 0) const;
    // The level's radius of the skill's area (its area line), 0 when it has none.
    int Area() const;
    int HitCount() const;
    // The frame position from the motion's start, ticks; 0 without a motion.
    int MotionTick() const;
    // The motion's event frame (0..3), ticks from its start; 0 without a motion.
    int EventFrame(int index) const;
};

// A starter on the unit: every effect starter that takes the unit is adapted to this shape; the
// second argument is the skill's duration in seconds, unused by starters that take none.
using SkillUnitStarter = int (*)(smUNIT* unit, int seconds);
using SkillRowStep = void (*)(SkillRowUse& use);

enum SkillObjectAim : uint8_t {
    SEO_PLAIN,   // no angles, value 0
    SEO_HEADING, // the unit's heading, value 0
    SEO_LEVEL,   // no angles, the level as value
    SEO_HEADING_LEVEL,
    SEO_ANGLES, // the unit's three angles, value 0
};

enum SkillRowFlag : uint8_t {
    ROW_SKILL_STRIKE = 0x01, // the motion's hits show the large hit effect
    ROW_HIDE_WEAPON = 0x02,  // the weapon is not drawn during the motion
    ROW_NEEDS_LEVEL = 0x04,  // nothing of the cast or the hit (its step too) happens at level 0
};

// The plain part of a cast or a hit: sounds at the unit, a skill effect object and a starter on
// the unit. Zero fields do nothing.
struct SkillEffectData {
    uint16_t sound = 0;
    uint16_t sound2 = 0;
    int32_t objectType = 0; // StartSkillEffectObject at the unit
    SkillObjectAim objectAim = SEO_PLAIN;
    int32_t objectRaise = 0;
    SkillUnitStarter starter = nullptr;
    uint8_t flags = 0;
};

struct SkillEffectRow {
    uint8_t classCode;
    uint8_t eventCode;
    uint32_t skillCode; // whose per-level values the row reads, 0 none
    const char* skill;
    SkillEffectData cast = {};
    SkillRowStep castStep = nullptr; // after the cast data
    SkillEffectData hit = {};
    SkillRowStep hitStep = nullptr; // after the hit data
};

struct SkillRowTable {
    const SkillEffectRow* rows;
    size_t count;
};

// The row of the class's event, null when the class lists none.
const SkillEffectRow* FindSkillEffectRow(int classCode, int eventCode);
// The class's rows, empty when none are built.
SkillRowTable ClassSkillRows(int classCode);
// A level as the rows read it: 1..10, 0 for any other.
int CheckedSkillLevel(int level);

// Runs the hit frame of the unit's current event through its class's rows: 1.
int RunClassSkillHit(smUNIT* unit, int classCode);

// The shapes the hit rows share.
namespace skill_rows {

// Adapters of the owners' starters to the row's starter shape.
template <int (*F)(smUNIT*)> int OnUnit(smUNIT* unit, int) {
    return F(unit);
}
template <int (*F)(smUNIT*, int)> int ForSeconds(smUNIT* unit, int seconds) {
    return F(unit, seconds);
}
template <int (*F)(smUNIT*, float)> int ForSecondsF(smUNIT* unit, int seconds) {
    return F(unit, static_cast<float>(seconds));
}
template <int (*F)(smUNIT*, int), int N> int ForFixedSeconds(smUNIT* unit, int) {
    return F(unit, N);
}
template <int (*F)(smUNIT*, float), int N> int ForFixed(smUNIT* unit, int) {
    return F(unit, static_cast<float>(N));
}

void Sound(const SkillRowUse& use, int code);
void MissSound(const SkillRowUse& use);
// The sound at the target's position (the row has a target).
void SoundAtTarget(const SkillRowUse& use, int code);
// A fading light at the point, (100, 0, 0, 0, 400, 10) unless given.
void Light(int x, int y, int z, int red = 100, int green = 0, int blue = 0, int strength = 400);
// The magic circle of that type at the unit.
void MagicCircle(const SkillRowUse& use, int type);
// The magic square of that type at the unit: the higher tiers' casts draw it instead of a circle.
void MagicSquare(const SkillRowUse& use, int type);
// The weapon point; false when it cannot be found.
bool WeaponPoint(smUNIT* unit, int* x, int* y, int* z);
void SkillObjectAt(const SkillRowUse& use, int x, int y, int z, int type, SkillObjectAim aim);
// The own character's single attack on its target: the damage, 0 when nothing was sent. On
// damage the hit's experience worth is kept and the attack state set to successState, else -1.
int SingleAttack(SkillRowUse& use, int value1 = 0, int successState = 0, int accuracy = 1);
// The own character's attack power raised for one message by a percent (or an amount).
class RaisedPower {
  public:
    RaisedPower(smUNIT* unit, int percent, bool amount = false);
    ~RaisedPower();
    RaisedPower(const RaisedPower&) = delete;
    RaisedPower& operator=(const RaisedPower&) = delete;

  private:
    smUNIT* unit_;
    int saved_;
};
// The own character's single attack without the accuracy roll, and the charged skills' end:
// the motion speed of a released charge, the right button let go and the target cleared.
void EndCharge(SkillRowUse& use);
// The point d ahead of the unit along its heading, raised by h.
smVEC3 Ahead(const smUNIT* unit, int distance, int raise);
// The casting front point: in front of and above the unit.
smVEC3 CastingFront(const smUNIT* unit);
// The weapon point, and the target raised by h; false without a target or a weapon point.
bool ShotPoints(SkillRowUse& use, int raise, smVEC3* from, smVEC3* to);
// The own character's attacks with its weapon's damage range: a single attack without roll (on
// damage the hit's worth is kept and the state set to 0, else -1), and an area attack.
int WeaponSingleAttack(SkillRowUse& use);
int WeaponAreaAttack(SkillRowUse& use, int x, int y, int z, smUNIT* primary);
// The own character's area attack of the target list at the point, with a damage range or none.
int AreaAttack(SkillRowUse& use, int x, int y, int z, smUNIT* primary, int low = 0, int high = 0);

} // namespace skill_rows

// What the rows keep of the own character's skills: the attacks a charging or combination
// skill has sent in its motion, and the game clock at which its stealth ends (0 none).
struct sOWN_SKILL_ROW_STATE {
    int32_t chargeHitCount;
    uint32_t stealthEndTime;
};
extern sOWN_SKILL_ROW_STATE OwnSkillRowState;

// The Shadow Master hit patterns: row n lists the hit numbers (1..7) that strike when the
// combination value is n; a zero entry strikes at no hit.
constexpr int SHADOW_PATTERN_ROWS = 8, SHADOW_PATTERN_HITS = 7;
extern const int8_t ShadowMasterPatterns[SHADOW_PATTERN_ROWS][SHADOW_PATTERN_HITS];
// 1 when the hit number strikes in the pattern of that value; 0 for a value with no row.
int ShadowMasterStrikes(int value, int hit);

// The classes' tables.
extern const SkillRowTable FighterSkillRows;
extern const SkillRowTable MechanicianSkillRows;
extern const SkillRowTable ArcherSkillRows;
extern const SkillRowTable PikemanSkillRows;
extern const SkillRowTable AtalantaSkillRows;
extern const SkillRowTable KnightSkillRows;
extern const SkillRowTable MagicianSkillRows;
extern const SkillRowTable PriestessSkillRows;
extern const SkillRowTable AssassinSkillRows;
extern const SkillRowTable ShamanSkillRows;
extern const SkillRowTable MartialArtistSkillRows;
