// The lookup of the class skill rows, the cast and hit-frame runs through them, and the shapes the
// hit rows share.
#include "units/skill_rows.h"

#include "effects/master/effect_master.h"
#include "effects/master/older_effect_starters.h"
#include "effects/objects/effect_services.h"
#include "base/input_state.h"
#include "engine/engine_math.h"
#include "engine/fog_lights.h"
#include "gamedata/model_info.h"
#include "messages/attack_messages.h"
#include "skills/skill_values.h"
#include "sound/game_sound.h"
#include "units/combat.h"
#include "units/unit.h"
#include "world/play_rules.h"
#include "world/play_state.h"

namespace {

// Finds the row for a class code and event code and plays its cast or hit part on a unit.
// StartClassSkillCast packs its arguments into an event word, while RunClassSkillHit takes the
// word from the unit's motion; both then build one SkillRowUse, apply the row's plain data and
// hand the same use to the row's step. The helpers further down place sounds and effect objects,
// find shot points and send attacks. Effects run for whichever unit is passed in, but the attack
// helpers return 0 unless the use belongs to the own character.
constexpr SkillRowTable NO_ROWS{nullptr, 0};

// The classes' tables by class code - 1.
const SkillRowTable* const ClassTables[CLASS_SKILL_CLASSES] = {
    &FighterSkillRows,  &MechanicianSkillRows, &ArcherSkillRows,        &PikemanSkillRows,
    &AtalantaSkillRows, &KnightSkillRows,      &MagicianSkillRows,      &PriestessSkillRows,
    &AssassinSkillRows, &ShamanSkillRows,      &MartialArtistSkillRows,
};

// The flags can only set skillStrike and hiddenWeapon to 1; nothing here puts them back to 0. They
// are set before the object and the starter run, so both find the unit already marked.
void RunData(SkillRowUse& use, const SkillEffectData& data) {
    smUNIT* unit = use.unit;
    if (data.flags & ROW_SKILL_STRIKE) unit->skillStrike = 1;
    if (data.flags & ROW_HIDE_WEAPON) unit->hiddenWeapon = 1;
    if (data.objectType)
        skill_rows::SkillObjectAt(use, unit->pX, unit->pY + data.objectRaise, unit->pZ, data.objectType,
                                  data.objectAim);
    if (data.starter) data.starter(unit, use.Duration());
    if (data.sound) skill_rows::Sound(use, data.sound);
    if (data.sound2) skill_rows::Sound(use, data.sound2);
}

// The level is checked here once for all steps, while eventWord keeps the raw bits for the attack
// messages.
SkillRowUse MakeUse(smUNIT* unit, const SkillEffectRow* row, int word, smUNIT* target) {
    return {unit,
            target,
            row,
            word,
            EventCodeOf(word),
            CheckedSkillLevel(EventLevelOf(word)),
            EventVariantOf(word),
            unit == PlayerUnit};
}

} // namespace

// Mend: the level of another player's word is four bits, 11..15 included, and the rows hand it on
// untested past "level >= 1": into the own character's running skills (a Regeneration Field of
// level 12) and to the tables of ten levels. It is read as 0, so such a row shows what level 0 does.
int CheckedSkillLevel(int level) {
    return level >= 1 && level <= SKILL_LEVEL_MAX ? level : 0;
}

int SkillRowUse::Duration() const {
    return row ? GetSkillValue(row->skillCode, ROLE_DURATION, level) : 0;
}

// Lines count from 0, and a column other than 0 or 1 reads the third. A missing row, a skill
// without values or a line out of range gives 0.
int SkillRowUse::Value(int line, int column) const {
    const SkillValueEntry* entry = row ? FindSkillValues(row->skillCode) : nullptr;
    if (!entry || line < 0 || line >= SKILL_VALUE_LINES) return 0;
    const SkillValueLine& l = entry->lines[line];
    return SkillColumnAt(column == 0 ? l.a : column == 1 ? l.b : l.c, level);
}

int SkillRowUse::Area() const {
    return row ? GetSkillValue(row->skillCode, ROLE_AREA, level) : 0;
}

int SkillRowUse::HitCount() const {
    return unit->motionHitCount;
}

// Counted from motionStartTick so that it compares directly with EventFrame: frame 1480 in a
// motion that starts at 1000 gives 480.
int SkillRowUse::MotionTick() const {
    return unit->motion ? unit->frame - unit->motionStartTick : 0;
}

int SkillRowUse::EventFrame(int index) const {
    return unit->motion && index >= 0 && index < 4 ? unit->motion->eventFrame[index] : 0;
}

sOWN_SKILL_ROW_STATE OwnSkillRowState = {};

// Ours: the hit numbers spread over the seven hits of the motion as evenly as the count allows.
const int8_t ShadowMasterPatterns[SHADOW_PATTERN_ROWS][SHADOW_PATTERN_HITS] = {
    {}, {4}, {2, 6}, {1, 4, 7}, {1, 3, 5, 7}, {1, 2, 4, 6, 7}, {1, 2, 3, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7},
};

int ShadowMasterStrikes(int value, int hit) {
    // Unused pattern slots hold 0, so hit 0 must be refused here or it would match them. Value 3
    // has the row 1, 4, 7: hit 4 returns 1 and hit 5 returns 0.
    if (value < 0 || value >= SHADOW_PATTERN_ROWS || hit < 1) return 0;
    for (int8_t entry : ShadowMasterPatterns[value])
        if (entry == hit) return 1;
    return 0;
}

SkillRowTable ClassSkillRows(int classCode) {
    // Class codes start at 1, so class 3 reads entry 2. A code outside 1..11 gets the empty table,
    // whose count of 0 keeps FindSkillEffectRow away from the null rows pointer.
    if (classCode < 1 || classCode > CLASS_SKILL_CLASSES || !ClassTables[classCode - 1]) return NO_ROWS;
    return *ClassTables[classCode - 1];
}

// The first row with the event code wins, so a second one with the same code in a class would
// never be reached. The row's own classCode is not compared; the table searched settles the class.
const SkillEffectRow* FindSkillEffectRow(int classCode, int eventCode) {
    const SkillRowTable table = ClassSkillRows(classCode);
    for (size_t i = 0; i < table.count; ++i)
        if (table.rows[i].eventCode == eventCode) return &table.rows[i];
    return nullptr;
}

int StartClassSkillCast(smUNIT* unit, int eventCode, int level, int variant, smUNIT* target) {
    const SkillEffectRow* row = FindSkillEffectRow(unit->smCharInfo.classCode, eventCode);
    if (!row) return 1;
    // The code fills the low byte, the level the next four bits and the variant the four above.
    // Code 75, level 10, variant 1 gives 0x4B | 0xA00 | 0x1000 = 0x1A4B. The code is not masked,
    // so it must stay below 256 or it would spill into the level.
    SkillRowUse use = MakeUse(unit, row, eventCode | (level & 0xF) << 8 | (variant & 0xF) << 12, target);
    // Cast and hit have separate flags: Force of Natural needs a level for its hit alone, so at
    // level 0 its cast sound still plays.
    if ((row->cast.flags & ROW_NEEDS_LEVEL) && use.level < 1) return 1;
    RunData(use, row->cast);
    if (row->castStep) row->castStep(use);
    return 1;
}

// The class comes from the caller, not from the unit. The target is read from actionTarget at each
// hit frame, so it may be null or differ from the cast's.
int RunClassSkillHit(smUNIT* unit, int classCode) {
    if (unit->motionEvent < 0) return 1;
    const SkillEffectRow* row = FindSkillEffectRow(classCode, EventCodeOf(unit->motionEvent));
    if (!row) return 1;
    SkillRowUse use = MakeUse(unit, row, unit->motionEvent, unit->actionTarget);
    if ((row->hit.flags & ROW_NEEDS_LEVEL) && use.level < 1) return 1;
    RunData(use, row->hit);
    if (row->hitStep) row->hitStep(use);
    return 1;
}

// The wrappers from here on each fix one class code, in the order of ClassTables; a number out of
// step would run another class's rows.
int FighterSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 1);
}
int MechanicianSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 2);
}
int ArcherSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 3);
}
int PikemanSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 4);
}
int AtalantaSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 5);
}
int KnightSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 6);
}
int MagicianSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 7);
}
int PriestessSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 8);
}
int AssassinSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 9);
}
int ShamanSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 10);
}
int MartialArtistSkillHit(smUNIT* unit) {
    return RunClassSkillHit(unit, 11);
}

namespace skill_rows {

void Sound(const SkillRowUse& use, int code) {
    PlayEffectSound(code, use.unit->pX, use.unit->pY, use.unit->pZ, 0);
}

void SoundAtTarget(const SkillRowUse& use, int code) {
    PlayEffectSound(code, use.target->pX, use.target->pY, use.target->pZ, 0);
}

void MissSound(const SkillRowUse& use) {
    PlaySoundByKey(use.unit->pX, use.unit->pY, use.unit->pZ, 13);
}

void Light(int x, int y, int z, int red, int green, int blue, int strength) {
    StartFadingLight(x, y, z, red, green, blue, 0, strength, 10);
}

void MagicCircle(const SkillRowUse& use, int type) {
    StartMagicCircle(use.unit->pX, use.unit->pY, use.unit->pZ, type, 0);
}

void MagicSquare(const SkillRowUse& use, int type) {
    StartMagicSquare(use.unit->pX, use.unit->pY, use.unit->pZ, type);
}

bool WeaponPoint(smUNIT* unit, int* x, int* y, int* z) {
    return unit->GetWeaponPosition(x, y, z) != 0;
}

// SEO_HEADING_LEVEL at level 7 with angleY 1024 starts the object with angles 0, 1024, 0 and value
// 7. SEO_ANGLES passes value 0.
void SkillObjectAt(const SkillRowUse& use, int x, int y, int z, int type, SkillObjectAim aim) {
    const smUNIT* u = use.unit;
    const bool heading = aim == SEO_HEADING || aim == SEO_HEADING_LEVEL;
    const int value = aim == SEO_LEVEL || aim == SEO_HEADING_LEVEL ? use.level : 0;
    if (aim == SEO_ANGLES)
        StartSkillEffectObject(x, y, z, u->angleX, u->angleY, u->angleZ, type, value);
    else
        StartSkillEffectObject(x, y, z, 0, heading ? u->angleY : 0, 0, type, value);
}

// When nothing may be sent, attackResult keeps its old value. An attack without damage sets it to
// -1, which hit steps such as AvalancheHit test for.
int SingleAttack(SkillRowUse& use, int value1, int successState, int accuracy) {
    if (!use.own || !use.target) return 0;
    const int damage = SendSingleAttack(use.target, value1, 0, 0, 0, use.eventWord, accuracy);
    if (damage) {
        SetHitExpValue(use.target, damage);
        use.unit->attackResult = successState;
    } else {
        use.unit->attackResult = -1;
    }
    return damage;
}

RaisedPower::RaisedPower(smUNIT* unit, int percent, bool amount)
    : unit_(unit), saved_(unit->smCharInfo.attackMin) {
    // With attackMin 85, 25 percent adds 85 * 25 / 100 = 21, rounded down, and gives 106; as an
    // amount, 25 gives 110.
    unit->smCharInfo.attackMin = amount ? saved_ + percent : saved_ + saved_ * percent / 100;
}

RaisedPower::~RaisedPower() {
    // Puts the saved value back instead of subtracting, so rounding leaves no trace. Other changes
    // made to attackMin meanwhile are lost.
    unit_->smCharInfo.attackMin = saved_;
}

int WeaponSingleAttack(SkillRowUse& use) {
    if (!use.own || !use.target) return 0;
    int low, high;
    WornWeaponAttack(use.unit, &low, &high);
    const int damage = SendSingleAttack(use.target, low, high, 0, 0, use.eventWord, 0);
    if (damage) SetHitExpValue(use.target, damage);
    use.unit->attackResult = damage ? 0 : -1;
    return damage;
}

int WeaponAreaAttack(SkillRowUse& use, int x, int y, int z, smUNIT* primary) {
    if (!use.own) return 0;
    int low, high;
    WornWeaponAttack(use.unit, &low, &high);
    return AreaAttack(use, x, y, z, primary, low, high);
}

// Changes the player's own button and target without testing use.own, so the caller must do that
// first.
void EndCharge(SkillRowUse& use) {
    use.unit->motionRepeatSpeed = GetSkillMotionSpeed(7);
    use.unit->motionRepeatCount = 1;
    RightButtonHeld = 0;
    ClearPlayerTarget();
}

smVEC3 Ahead(const smUNIT* unit, int distance, int raise) {
    // The mask keeps the angle inside the sine and cosine tables. Their values are scaled by
    // 65536: a distance of 6144 with an entry of 32768 moves 3072. The 64-bit product leaves room
    // for distances of 32768 and more.
    const int heading = unit->angleY & ANGLE_MASK;
    return {unit->pX + static_cast<int>((static_cast<int64_t>(distance) * SinTable[heading]) >> 16),
            unit->pY + raise,
            unit->pZ + static_cast<int>((static_cast<int64_t>(distance) * CosTable[heading]) >> 16)};
}

smVEC3 CastingFront(const smUNIT* unit) {
    constexpr int FRONT = 6144;
    return Ahead(unit, FRONT, FRONT);
}

bool ShotPoints(SkillRowUse& use, int raise, smVEC3* from, smVEC3* to) {
    if (!use.target || !WeaponPoint(use.unit, &from->x, &from->y, &from->z)) return false;
    *to = {use.target->pX, use.target->pY + raise, use.target->pZ};
    return true;
}

// Sends the target list as it stands, so the caller must select targets just before.
int AreaAttack(SkillRowUse& use, int x, int y, int z, smUNIT* primary, int low, int high) {
    if (!use.own) return 0;
    return SendAreaAttack(x, y, z, primary, low, high, 0, 0, use.eventWord);
}

} // namespace skill_rows
