/*
 * Passes each report to its hook when one is set, so callers need no null test of their own.
 */
#include "skills/skill_reports.h"

sSKILL_REPORT_HOOKS SkillReportHooks = {};

int ReportSkillCast(int number, int code, int target, int value) {
    return SkillReportHooks.skillCast ? SkillReportHooks.skillCast(number, code, target, value) : 0;
}

int ReportItemEffect(int number, int value, int a, int b) {
    return SkillReportHooks.itemEffect ? SkillReportHooks.itemEffect(number, value, a, b) : 0;
}
