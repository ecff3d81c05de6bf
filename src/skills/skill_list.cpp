// The player's skill list built from the class's template rows, its lookups, and the buff icons
// of the template.
#include "skills/skill_services.h"

#include "base/shell_state.h"
#include "engine/materials.h"
#include "skills/running_skills.h"
#include "skills/skill_tables.h"
#include "gamedata/unit_info.h"

#include <cstdio>
#include <cstring>

SkillRecord PlayerSkillList[PLAYER_SKILL_ROWS] = {};
SkillRecord* SelectedLeftSkill = nullptr;
SkillRecord* SelectedRightSkill = nullptr;
uint32_t SkillWindow::dwSkillGroup = 0;

namespace {

constexpr const char* BUFF_ICON_FOLDER = "Image\\DovArada\\skill\\keep\\";
constexpr int TIER_ROWS = 4;

// Row 0, the normal attack, is always learned and goes on either button.
void SetNormalAttackRow() {
    SkillRecord& row = PlayerSkillList[0];
    row.bCanRaise = 1;
    row.Def.dwFlags = SKILL_FLAG_EITHER;
    row.nLevel = 1;
}

} // namespace

int SkillWindow::BuildSkillList() {
    dwSkillGroup = SkillGroupOfClass(PlayerInfo ? PlayerInfo->classCode : 0);
    if (!dwSkillGroup) return 0;
    std::memcpy(static_cast<void*>(&PlayerSkillList[0]), &SkillTemplateTable[0], sizeof(SkillRecord));
    PlayerSkillList[0].nInUse = 1;
    SetNormalAttackRow();
    // Rows already taken stay as they are: a second build copies nothing.
    for (const SkillRecord& tpl : SkillTemplateTable) {
        if ((tpl.dwCode & SKILL_GROUP_MASK) != dwSkillGroup) continue;
        int row = 1;
        while (row < PLAYER_SKILL_ROWS && PlayerSkillList[row].nInUse)
            ++row;
        if (row == PLAYER_SKILL_ROWS) continue;
        SkillRecord& r = PlayerSkillList[row];
        std::memcpy(static_cast<void*>(&r), &tpl, sizeof r);
        if (const SkillDefinition* def = FindSkillDefinition(tpl.dwCode)) {
            r.Def = *def;
            r.Def.nListIndex = row - 1;
        }
        r.nInUse = 1;
    }
    LoadImages();
    SetNormalAttackRow();
    return 0;
}

int SkillWindow::GetSkillLevel(uint32_t skillCode) {
    for (int row = 1; row < PLAYER_SKILL_ROWS; ++row) {
        const SkillRecord& r = PlayerSkillList[row];
        if (r.nInUse && r.dwCode == skillCode) return r.nLevel;
    }
    return 0;
}

int SkillWindow::AttachBuffIcons() {
    for (SkillRecord& r : RunningSkillList) {
        if (!r.nInUse || r.hBuffIcon) continue;
        const SkillRecord* tpl = FindSkillTemplate(r.dwCode);
        if (!tpl || !tpl->hBuffIcon) continue;
        r.hBuffIcon = tpl->hBuffIcon;
        return 1;
    }
    return 0;
}

int SkillWindow::CanRaiseTierMastery(int tier) {
    if (tier < 1 || tier > 3) return 0;
    for (int row = (tier - 1) * TIER_ROWS + 1; row <= tier * TIER_ROWS; ++row) {
        const SkillRecord& r = PlayerSkillList[row];
        if (!(r.Def.dwFlags & SKILL_FLAG_PASSIVE) && r.nMasteryTotal != 0 && r.nMastery < SKILL_MASTERY_FULL)
            return 1;
    }
    return 0;
}

int SkillWindow::LoadBuffIcons() {
    for (SkillRecord& tpl : SkillTemplateTable) {
        if (!tpl.szBuffIcon[0]) continue;
        char path[128];
        std::snprintf(path, sizeof path, "%s%s", BUFF_ICON_FOLDER, tpl.szBuffIcon);
        const int index = RegisterImage(path, nullptr, 0, 0, 0, 1);
        tpl.hBuffIcon = index > 0 ? index : 0;
    }
    return 1;
}

int AllTierSkillsLearned(int tier) {
    if (tier < 0 || tier > 4) return 0;
    for (int row = 1; row <= (tier + 1) * TIER_ROWS; ++row)
        if (PlayerSkillList[row].nLevel <= 0) return 0;
    return 1;
}
