// The skill window's start and per-step work that keeps the skill state: the buff icons and the
// player's list at start, the buff bar and the timed boosts every step, and the timed states the
// server starts.
#include "skills/skill_services.h"

#include "skills/running_skills.h"
#include "skills/timed_boosts.h"

namespace {

// The timed states the server's skill-state message starts by index: the code and its seconds.
struct TimedState {
    uint32_t code;
    int seconds;
};
constexpr TimedState TimedStateTable[] = {
    {0x06100001, 120}, // Talaria, which the same message's removal action ends
};

} // namespace

int SkillWindow::Init() {
    LoadBuffIcons();
    BuildSkillList();
    SelectedLeftSkill = &PlayerSkillList[0];
    PlayerSkillList[0].nHotKeyHand = 1;
    PlayerSkillList[0].nShownSlot = 1;
    // PLACEHOLDER: waits for the skill window: its frames, gauges and panel images are not loaded.
    return 1;
}

int SkillWindow::Main() {
    UpdateBuffBar();
    RunTimedBoosts();
    // PLACEHOLDER: waits for the skill window: raise flags, rank-up quests and the panel's hover.
    return 1;
}

int SkillWindow::StartTimedState(int index) {
    if (index < 0 || index >= static_cast<int>(sizeof TimedStateTable / sizeof TimedStateTable[0])) return 0;
    const TimedState& state = TimedStateTable[index];
    return AddRunningSkill(state.seconds, 1, state.code);
}
