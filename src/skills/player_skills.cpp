/*
 * Fills the player's skill rows from the templates of the class's group and looks up levels in
 * them. The build writes row 0 first, then puts each matching template in the first free row, and
 * calls the listBuilt hook once the rows are filled.
 */
#include "skills/player_skills.h"

#include "base/shell_state.h"
#include "gamedata/unit_info.h"
#include "skills/skill_tables.h"

#include <cstring>

SkillRecord PlayerSkillList[PLAYER_SKILL_ROWS] = {};
SkillRecord* SelectedLeftSkill = nullptr;
SkillRecord* SelectedRightSkill = nullptr;
int32_t SkillFreePoints[2] = {};
uint32_t PlayerSkillGroup = 0;
sSKILL_LIST_HOOKS SkillListHooks = {};

namespace {

// Row 0, the normal attack, is always learned and goes on either button.
void SetNormalAttackRow() {
    SkillRecord& row = PlayerSkillList[0];
    row.bCanRaise = 1;
    row.Def.dwFlags = SKILL_FLAG_EITHER;
    row.nLevel = 1;
}

} // namespace

int BuildPlayerSkillList() {
    PlayerSkillGroup = SkillGroupOfClass(PlayerInfo ? PlayerInfo->classCode : 0);
    // A class without a group leaves the rows untouched and calls no hook; the answer is 0 either
    // way.
    if (!PlayerSkillGroup) return 0;
    std::memcpy(static_cast<void*>(&PlayerSkillList[0]), &SkillTemplateTable[0], sizeof(SkillRecord));
    PlayerSkillList[0].nInUse = 1;
    SetNormalAttackRow();
    // Rows already taken stay as they are: a second build copies nothing.
    for (const SkillRecord& tpl : SkillTemplateTable) {
        if ((tpl.dwCode & SKILL_GROUP_MASK) != PlayerSkillGroup) continue;
        int row = 1;
        while (row < PLAYER_SKILL_ROWS && PlayerSkillList[row].nInUse)
            ++row;
        if (row == PLAYER_SKILL_ROWS) continue;
        SkillRecord& r = PlayerSkillList[row];
        std::memcpy(static_cast<void*>(&r), &tpl, sizeof r);
        if (const SkillDefinition* def = FindSkillDefinition(tpl.dwCode)) {
            r.Def = *def;
            // Set after the Def copy, which would overwrite it; row 1 gets 0, row 20 gets 19.
            r.Def.nListIndex = row - 1;
        }
        r.nInUse = 1;
    }
    if (SkillListHooks.listBuilt) SkillListHooks.listBuilt();
    // Repeated so that row 0 keeps these values whatever the hook did to it.
    SetNormalAttackRow();
    return 0;
}

void SkillPointsSettled() {
    if (SkillListHooks.pointsSettled) SkillListHooks.pointsSettled();
}

int GetPlayerSkillLevel(uint32_t skillCode) {
    // Row 0 is skipped; 0 also answers for a listed skill still at level 0.
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        const SkillRecord& r = PlayerSkillList[row];
        if (r.nInUse && r.dwCode == skillCode) return r.nLevel;
    }
    return 0;
}
