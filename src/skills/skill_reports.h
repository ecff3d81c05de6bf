// The reports a running skill or a recomputation of the character's values sends the server. The
// client's request senders set the hooks (messages/skill_requests.cpp); unset, as in the server,
// whose recomputation is quiet, nothing is sent and the calls give 0.
#pragma once

struct sSKILL_REPORT_HOOKS {
    int (*skillCast)(int number, int code, int target, int value);
    int (*itemEffect)(int number, int value, int a, int b);
};
extern sSKILL_REPORT_HOOKS SkillReportHooks;

// MSG_SKILL_CAST and MSG_ITEM_EFFECT through the hooks: what the sender gives, 0 without one.
int ReportSkillCast(int number, int code, int target, int value);
int ReportItemEffect(int number, int value, int a, int b);
