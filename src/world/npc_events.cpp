// The local side of talking to a non-player character: the server answers the attack message
// with its talk, and the client opens the quest dialog that the character's event code names.
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "world/play_state.h"

namespace {

// Class group A: classes 0 to 4, 9 and 11; the rest (5 to 8 and 10) are group B.
bool IsClassGroupA(int classCode) {
    return (classCode >= 0 && classCode <= 4) || classCode == 9 || classCode == 11;
}

// The level quests the event codes name, by quest number (second talk for quests 12 and 13).
constexpr int LEVEL_QUEST_30 = 5;
constexpr int LEVEL_QUEST_55 = 6;
constexpr int LEVEL_QUEST_55B = 7;
constexpr int LEVEL_QUEST_70 = 8;
constexpr int LEVEL_QUEST_80 = 9;
constexpr int LEVEL_QUEST_85 = 10;
constexpr int LEVEL_QUEST_90 = 11;
constexpr int LEVEL_QUEST_80B = 12;
constexpr int LEVEL_QUEST_90B = 13;

// The repeat quest's states during which its giver does not talk.
bool IsRepeatQuestPaused(int state) {
    return state == 80 || state == 81 || state == 82;
}

void RunTableEvent(int code, int classCode) {
    const bool groupA = IsClassGroupA(classCode);
    switch (code) {
    case 1001:
        if (groupA) TalkLevelQuestNpc(LEVEL_QUEST_30, 0);
        break;
    case 1002:
        if (!groupA) TalkLevelQuestNpc(LEVEL_QUEST_30, 0);
        break;
    case 1003:
        if (groupA) TalkLevelQuestNpc(LEVEL_QUEST_55, 0);
        break;
    case 1004:
        if (!groupA) TalkLevelQuestNpc(LEVEL_QUEST_55B, 0);
        break;
    case 1005:
        TalkLevelQuestNpc(LEVEL_QUEST_70, 0);
        TalkLevelQuestNpc(LEVEL_QUEST_80, 0);
        TalkLevelQuestNpc(LEVEL_QUEST_85, 0);
        break;
    case 1006:
        TalkLevelQuestNpc(LEVEL_QUEST_90, 0);
        break;
    case 1010:
        TalkLevelQuestNpc(LEVEL_QUEST_80B, 0);
        break;
    case 1011:
        TalkLevelQuestNpc(LEVEL_QUEST_80B, 1);
        break;
    case 1012:
        TalkLevelQuestNpc(LEVEL_QUEST_80B, 0);
        TalkLevelQuestNpc(LEVEL_QUEST_90B, 0);
        break;
    case 1013:
        TalkLevelQuestNpc(LEVEL_QUEST_90B, 1);
        TalkQuest40Npc();
        break;
    case 2003:
    case 2004:
        if (groupA == (code == 2003)) {
            CheckQuest41Step(QuestWindow::quest41.state);
            TalkQuest41Npc();
        }
        break;
    case 2100:
        if (QuestChangeJob5.id && QuestChangeJob5.state >= 7 && QuestChangeJob5.state <= 9)
            TalkChangeJob5Npc();
        break;
    case 2200:
    case 2201:
        TalkQuest110Npc(code);
        break;
    default: // 1007 to 1009 and the rest: nothing of their own
        break;
    }
}

} // namespace

int RunNpcEvent(int code, int level, int classCode) {
    if (!code) return 0;
    RunTableEvent(code, classCode);
    OnLevel40NpcEvent(code);
    dwNpcEventTime = dwPlayTime + PLAY_NPC_EVENT_GAP;
    if (!IsRepeatQuestPaused(RepeatQuestData.record.state)) {
        TalkRepeatQuestNpc(code, level, classCode);
        dwNpcEventTime = dwPlayTime + PLAY_NPC_EVENT_GAP;
    }
    return 1;
}
