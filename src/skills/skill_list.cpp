// The player's skill list built from the class's template rows, its lookups, and the buff icons
// of the template.
#include "skills/skill_services.h"

#include "base/shell_state.h"
#include "engine/materials.h"
#include "skills/player_skills.h"
#include "skills/running_skills.h"
#include "skills/skill_tables.h"
#include "gamedata/unit_info.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* BUFF_ICON_FOLDER = "Image\\DovArada\\skill\\keep\\";
constexpr int TIER_ROWS = 4;

} // namespace

// Marks this file for the link (src/CMakeLists.txt): the list's build loads the skill window's
// images and a settle of the points is told to it only through these hooks.
extern "C" const bool SkillListHooksSet = [] {
    SkillListHooks.listBuilt = [] { SkillWindow::LoadImages(); };
    SkillListHooks.pointsSettled = [] { SkillWindow::OnSkillPointsChanged(); };
    return true;
}();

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
