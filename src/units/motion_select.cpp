// Motion selection: the motion of a state code that fits the unit's place, class, skill and
// weapon, chosen at random among equals, and making a motion current.
#include "units/unit.h"

#include "base/shell_state.h"
#include "gamedata/model_info.h"
#include "items/item_table.h"
#include "units/motion_events.h"
#include "units/model_cache.h"
#include "win32.h"
#include "world/field_record.h"
#include "world/stage_pair.h"

namespace {

// Both searches in SetMotion stop at this many matches, so any further matching motions in the
// table are never drawn.
constexpr int kCandidateMax = 32;
constexpr int kGameModeOpening = 1;

// Place kinds of the motions' place masks.
constexpr int kPlaceTown = 1;
constexpr int kPlaceField = 2;
// Both place bits at once: 3 & 1 and 3 & 2 are nonzero, so a motion for either place fits.
constexpr int kPlaceNone = 3;

struct SkillRowRange {
    int first, last, classCode;
};
// The ranges are inclusive and run without a gap from row 1 to row 222.
const SkillRowRange kSkillRowClasses[] = {
    {1, 20, 2},    {21, 40, 1},   {41, 60, 4},   {61, 80, 3},    {81, 102, 6},   {103, 122, 5},
    {123, 142, 8}, {143, 162, 7}, {163, 182, 9}, {183, 202, 10}, {203, 222, 11},
};

// Clamps the stored count to 0..MODEL_MOTION_MAX and gives 0 for a null model, so loops bounded by
// it need no null check of their own.
int MotionCountOf(const smMODELDEF* def) {
    if (!def) return 0;
    const int n = def->motionCount;
    return n < 0 ? 0 : n > MODEL_MOTION_MAX ? MODEL_MOTION_MAX : n;
}

bool PlaceFits(const smMOTIONDEF& m, int place) {
    return m.placeMask == 0 || (m.placeMask & place) != 0;
}

// Zero on either side lifts the restriction: a motion without a class mask, or a unit whose class
// gives no bit.
bool ClassFits(const smMOTIONDEF& m, int classBit) {
    return m.classMask == 0 || classBit == 0 || (m.classMask & classBit) != 0;
}

// The motion lists rows of the item table, not item codes, so each row is looked up before
// comparing. Code 0 matches only a MOTION_NO_WEAPON entry, and a negative count fits nothing.
bool WeaponFits(const smMOTIONDEF& m, int weaponCode) {
    if (m.weaponCount == 0) return true;
    const int n = m.weaponCount < 0                   ? 0
                  : m.weaponCount > MOTION_WEAPON_MAX ? MOTION_WEAPON_MAX
                                                      : m.weaponCount;
    for (int i = 0; i < n; ++i) {
        const int row = m.weapons[i];
        if (!weaponCode) {
            if (row == MOTION_NO_WEAPON) return true;
        } else if (row >= 0 && row < ITEM_DEF_COUNT && ItemDefTable[row].itemCode == (uint32_t)weaponCode) {
            return true;
        }
    }
    return false;
}

// The count must be at least 1. A single candidate is returned without drawing a random number.
int Pick(const int* list, int count) {
    return count == 1 ? list[0] : list[win_rand() % count];
}

bool IsOnLoadedStage(const smUNIT* unit) {
    return unit->stageSlot >= 0 && unit->stageSlot <= 1 && PlayStagePair.stage[unit->stageSlot];
}

} // namespace

// Row 25 lies in 21..40 and so belongs to class code 1; row 0 and rows above 222 belong to none.
int smUNIT::IsSkillRowOfClass(int row) const {
    for (const SkillRowRange& r : kSkillRowClasses)
        if (row >= r.first && row <= r.last) return r.classCode == smCharInfo.classCode;
    return 0;
}

int smUNIT::CountMotions(int stateCode) const {
    int n = 0;
    for (int i = 0; i < MotionCountOf(primaryDef); ++i)
        if (primaryDef->motions[i].stateCode == stateCode) ++n;
    return n;
}

// Returns the number of matches before the weapon filter, or 0 if none fits the weapon, though a
// motion is still set then. With five matches, two fitting the weapon, one of the two is picked
// and 5 returned.
int smUNIT::SetMotion(int stateCode) {
    const int classBit = GetClassBit(smCharInfo.classCode);
    int weapon = weaponCode;

    int place = GameMode == kGameModeOpening ? kPlaceTown : kPlaceNone;
    if (IsOnLoadedStage(this)) {
        const sFIELD* field = GetUnitField(this);
        const int fieldType = field ? field->FieldType : stageFieldType;
        place = fieldType == FIELD_TYPE_TOWN ? kPlaceTown : kPlaceField;
        if (place == kPlaceTown) weapon = 0;
    }

    secondaryActive = 0;
    // Kept aside because SetMotionIndex clears motionEvent; it is put back after the pick.
    const int skillEvent = stateCode == MOTION_STATE_SKILL ? motionEvent : 0;

    int found[kCandidateMax];
    int count = 0;
    for (int i = 0; i < MotionCountOf(primaryDef) && count < kCandidateMax; ++i) {
        const smMOTIONDEF& m = primaryDef->motions[i];
        if (m.stateCode != stateCode || !PlaceFits(m, place) || !ClassFits(m, classBit)) continue;
        if (skillEvent) {
            bool skillFits = false;
            // The skill list ends at the first zero entry or at the array's end.
            for (int k = 0; k < (int)sizeof(m.skills) && m.skills[k] && !skillFits; ++k) {
                const int row = m.skills[k];
                // The table names the event code; the word carries the level and variant above it.
                skillFits = row < SKILL_MOTION_ROWS &&
                            SkillMotionTable[row].code == EventCodeOf(skillEvent) && IsSkillRowOfClass(row);
            }
            if (!skillFits) continue;
        } else if (smCharInfo.classCode == 10) {
            // For the motions after this match and for the weapon filter below, class 10 counts as
            // unarmed in town.
            place = kPlaceTown;
            weapon = 0;
        }
        found[count++] = i;
    }

    const smMODELDEF* def = primaryDef;
    // The second model is a fallback, searched by state and place alone, without the class and
    // skill tests.
    if (count == 0 && hasSecondary && headEntry) {
        for (int i = 0; i < MotionCountOf(secondaryDef) && count < kCandidateMax; ++i) {
            const smMOTIONDEF& m = secondaryDef->motions[i];
            if (m.stateCode == stateCode && PlaceFits(m, place)) found[count++] = i;
        }
        if (count > 0) {
            secondaryActive = 1;
            def = secondaryDef;
        }
    }

    int kept[kCandidateMax];
    int keptCount = 0;
    for (int i = 0; i < count; ++i)
        if (WeaponFits(def->motions[found[i]], weapon)) kept[keptCount++] = found[i];

    if (keptCount > 0) {
        // With a second model present, secondaryActive tells SetMotionIndex which model's table
        // the index belongs to, so it must be settled before this call.
        SetMotionIndex(Pick(kept, keptCount), hasSecondary);
        if (skillEvent) motionEvent = skillEvent;
        return count;
    }
    if (count > 0) {
        // No match suits the weapon, so any of them is played.
        SetMotionIndex(Pick(found, count), hasSecondary);
        if (skillEvent) motionEvent = skillEvent;
    }
    return 0;
}

// Returns 0 and keeps the current motion when the index is outside the chosen model's table.
int smUNIT::SetMotionIndex(int index, int useSecondary) {
    smMODELDEF* def = primaryDef;
    int code = UNIT_DEF_PRIMARY;
    bool changesCode = true;
    if (!useSecondary) {
        // Without a second model defInUse is left as it was.
        changesCode = hasSecondary != 0;
        secondaryActive = 0;
    } else if (secondaryActive) {
        def = secondaryDef;
        code = UNIT_DEF_SECONDARY;
    }
    // The index may come from a received position record.
    if (!def || index < 0 || index >= MotionCountOf(def)) return 0;
    if (changesCode) defInUse = code;

    const smMOTIONDEF& m = def->motions[index];
    motion = &def->motions[index];
    motionIndex = index;
    motionStepCounter = 0;
    motionEvent = 0;
    motionRepeatCount = 0;
    motionHitCount = 0;
    skillStrikeCount = 0;
    frame = m.startFrame * UNIT_TICKS_PER_FRAME;
    for (int32_t& w : motionWork)
        w = 0;
    motionStartTick = m.startFrame * UNIT_TICKS_PER_FRAME;
    motionEndTick = m.endFrame * UNIT_TICKS_PER_FRAME;
    return 1;
}
