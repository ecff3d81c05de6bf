#include "skills/running_skill_links.h"
#include "skills/skill_services.h"

// PLACEHOLDER: waits for the skill window's running list; the icon list kept until then answers.
// Nothing adds the skills asked about here to it while it never ends an entry.
uint32_t CheckRunningSkill(uint32_t code) {
    return IsSkillRunning(code) ? code : 0;
}
// PLACEHOLDER: waits for the skill window's timed-state table; without it no index is in the table.
int SkillWindow::StartTimedState(int) {
    return 0;
}
