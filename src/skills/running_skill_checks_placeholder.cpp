#include "skills/running_skill_links.h"
#include "skills/skill_services.h"

// PLACEHOLDER: waits for the skill window's running list with its countdown. The icon list kept
// until then never ends an entry, so a skill added to it would run for good; none counts as
// running here.
uint32_t CheckRunningSkill(uint32_t) {
    return 0;
}
// PLACEHOLDER: waits for the skill window's timed-state table; without it no index is in the table.
int SkillWindow::StartTimedState(int) {
    return 0;
}
