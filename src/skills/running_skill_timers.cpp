// The running skills' timers: once per logic step each running record counts on, ends at death
// or in town unless it is kept, and when its time is up it ends with its code's end action.
#include "skills/skill_codes.h"
#include "skills/running_skills.h"

#include "interface/quest_list.h"
#include "effects/master/keep_effects.h"
#include "effects/master/live_effects.h"
#include "effects/master/skill_effect_links.h"
#include "interface/interface_states.h"
#include "interface/quest_progress.h"
#include "items/item_services.h"
#include "skills/skill_services.h"
#include "skills/timed_boosts.h"
#include "sound/game_sound.h"
#include "units/player_skill_state.h"
#include "units/unit.h"
#include "world/field_record.h"
#include "world/world_input.h"

#include <cstring>

int32_t StatusValueColour[STATUS_VALUE_COLOURS] = {};

namespace {

constexpr int MESSAGE_QUEST_TIME_UP = 55;
constexpr int SOUND_QUEST_TIME_UP = 23;
constexpr int SOUND_VOLUME = 400;

// The codes that still run in town although they are class skills.
bool RunsInTown(uint32_t code) {
    return code == 0x05020001 || code == 0x05020004 || code == 0x05100004;
}

// The time-limited class-change hunt ran out: its step goes back one, so that its giver sets it
// again, and its timer is forgotten, the icon first so that the quest list no longer reads it.
void EndTimedQuest(SkillRecord& timer) {
    timer.nInUse = 0;
    QuestStateRecord& q = QuestChangeJob4;
    if (q.id && q.killsNeeded) {
        if (q.state > 0) --q.state;
        q.kills = q.killsNeeded = 0;
        q.target = 0;
        q.timerUsed = q.timerTotal = 0;
    }
    RefreshQuestList();
    MessageBoxWindow::ShowMessage(MESSAGE_QUEST_TIME_UP);
    PlayInterfaceSound(SOUND_QUEST_TIME_UP, SOUND_VOLUME);
}

void ClearEffectValue(SkillRecord& r) {
    r.nEffectValue = 0;
    RecalcPlayerStats();
}

void SendAndRemove(const SkillRecord& r, int number) {
    SendSkillEnded(number, r.nLevel);
    SkillWindow::RemoveRunningSkill(r.dwCode);
}

void EndAction(SkillRecord& r) {
    switch (r.dwCode) {
    case 0x01010001:
        break;
    case 0x01010003:
        StatusValueColour[STATUS_COLOUR_ABSORPTION] = 0;
        break;
    case 0x01020002:
    case 0x01020003:
    case 0x01100002:
    case 0x02040003:
    case 0x05040002:
    case 0x09010004:
    case 0x09010005:
    case 0x10040003:
        ClearEffectValue(r);
        break;
    case 0x01040004:
    case 0x05020004:
        ClearEffectValue(r);
        StatusValueColour[STATUS_COLOUR_DEFENCE] = 0;
        break;
    case 0x01080002:
        ClearEffectValue(r);
        StatusValueColour[STATUS_COLOUR_ABSORPTION] = 0;
        break;
    case 0x02040001:
    case 0x06020001:
        ClearEffectValue(r);
        StatusValueColour[STATUS_COLOUR_RATING] = 0;
        break;
    case SKILL_METAL_ARMOR:
        ClearEffectValue(r);
        StatusValueColour[STATUS_COLOUR_DEFENCE] = 0;
        ShortenCharEffect(PlayerUnit, SKILL_METAL_ARMOR, 0);
        SendSkillEnded(58, r.nLevel);
        break;
    case 0x01100004:
    case 0x07100004:
        SendAndRemove(r, 93);
        break;
    case 0x02100004:
        SendAndRemove(r, 93);
        StatusValueColour[STATUS_COLOUR_ABSORPTION] = 0;
        break;
    case 0x03100003:
        SendAndRemove(r, 92);
        break;
    case SKILL_THIRD_ANIMA:
        // Its mana colour is the stat recomputation's, which has just run.
        SendAndRemove(r, 93);
        EndOwnSkillEffect(SKILL_THIRD_ANIMA);
        PlayerSkillState.thirdAnimaMark = 0;
        break;
    case 0x10040004:
        SendAndRemove(r, 61);
        // The blind counter is the shadow value the relayed Blind sets.
        if (PlayerSkillState.shadowValue > 0) PlayerSkillState.shadowValue = 0;
        break;
    case 0x50020004:
        SendAndRemove(r, 45);
        break;
    case 0x50040001:
        SendAndRemove(r, 58);
        break;
    case 0x50080003:
        SendAndRemove(r, 76);
        break;
    default:
        break;
    }
}

void EndRunningSkill(SkillRecord& r) {
    if (r.dwCode == SKILL_TIMED_QUEST) EndTimedQuest(r);
    if (r.dwCode >= SKILL_SNAKE && r.dwCode <= SKILL_SNAKE + 0x30 && (r.dwCode & 0xF) == 0)
        PlayerSkillState.itemStates[(r.dwCode - SKILL_SNAKE) >> 4] = 0;
    StopRunningRecord(r);
    EndAction(r);
    std::memset(static_cast<void*>(&r), 0, sizeof r);
}

} // namespace

int UpdateRunningSkills() {
    const bool dead = GetPlayerLife() == 0;
    const bool town = GetPlayerFieldType() == FIELD_TYPE_TOWN;
    for (SkillRecord& r : RunningSkillList) {
        if (!r.nInUse) continue;
        const uint32_t code = r.dwCode;
        const int end = r.nDurationSec * LOGIC_STEPS_PER_SECOND;
        const bool kept = IsKeptRunningCode(code);
        if (dead && !kept) r.nElapsedSteps = end;
        if (town && !kept && !RunsInTown(code)) {
            r.nElapsedSteps = end;
            if (code == SKILL_VIRTUAL_LIFE) TimedBoosts[BOOST_VIRTUAL_LIFE].durationSec = 0;
        }
        if (!IsHeldRunningCode(code)) ++r.nElapsedSteps;
        if (r.nElapsedSteps > end) EndRunningSkill(r);
    }
    return 1;
}
