#include "skills/skill_services.h"

// PLACEHOLDER: waits for the skill window's running list; the timed entries are not kept (the
// list kept until then never ends an entry).
int SkillWindow::AddHardTraining(int, int) {
    return 1;
}
int SkillWindow::AddForceOfNature(int, int) {
    return 1;
}
int SkillWindow::AddTriumphOfValhalla(int, int) {
    return 1;
}
int SkillWindow::AddHellOfValhalla(int, int, int, int) {
    return 1;
}
int SkillWindow::AddRunningSkill(int, int, uint32_t) {
    return 1;
}
int SkillWindow::AddEnchantWeapon(int, int) {
    return 1;
}
int SkillWindow::AddVirtualLife(int, int) {
    return 1;
}
int AddAdventMigal(int, int) {
    return 1;
}
int AddAdventMidranda(int, int) {
    return 1;
}
// PLACEHOLDER: waits for the skill value tables; every skill gives the standard duration column,
// 120 seconds at level 1 and 20 more a level.
int GetSkillTableValue(int, int, int level) {
    if (level < 1 || level > 10) return 0;
    return 120 + 20 * (level - 1);
}
