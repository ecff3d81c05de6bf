// The server's answers to quest commands: experience granted only when the answer's check value
// agrees, the quest's bits, items and timer icons, its progress record cleared, the quest
// finished and the game saved.
#include "base/process_globals.h"
#include "interface/interface_states.h"
#include "interface/quest_list.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "messages/clan_event_messages.h"
#include "messages/game_save.h"
#include "net/protocol.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "units/unit.h"
#include "world/experience.h"
#include "world/play_rules.h"
#include "world/quest_allowances.h"

#include <cstring>

namespace {

// These two codes can also arrive as the answer's step; ApplyQuestAnswer then treats the answer as
// the use of that item.
constexpr uint32_t QUEST_ITEM_ORB = 0x07011100;
constexpr uint32_t QUEST_ITEM_FOOD = 0x07011200;
constexpr int PROGRESS_BLOCK_SIZE = 20;
constexpr int LEVEL_QUEST_BLOCK_SIZE = 16;
constexpr int ORB_SOUND = 18192;

// A wrong check value adds nothing and gives false; the caller decides whether the step goes on.
bool Grant(int step, int32_t experience, int32_t check) {
    if (MakeQuestAnswerCheck(step, experience) != check) return false;
    // The second argument carries the sign, like the upper half of a wider number: 500 goes as 500
    // and 0, -500 as -500 and -1.
    AddExperience(experience, experience < 0 ? -1 : 0);
    return true;
}

void SetQuestBit(int bit) {
    HighQuestFlags |= static_cast<int32_t>(1u << bit);
}

// Clears only the given number of leading bytes, which must not exceed the record.
void ClearBlock(QuestStateRecord& record, int size) {
    std::memset(&record, 0, static_cast<size_t>(size));
}

// The chain of quests 256..261: the steps with the quest each finishes, whether it is checked as
// done and granted, its bit and the timer icon it ends.
struct sCHAIN_STEP {
    int step;
    int quest; // 0: the answer's quest code
    bool checked;
    int bit;
    uint32_t timer;
};
// The step alone picks the row: step 5 finishes quest 257 whichever quest from 256 to 261 the
// answer names. Only the first row takes the quest from the answer.
constexpr sCHAIN_STEP FirstChain[] = {
    {2, 0, true, 11, QUEST_TIMER_GROUP},
    {5, 257, true, 12, QUEST_TIMER_CHANGE_JOB4},
    {8, 258, false, 13, 0},
    {11, 259, true, 14, QUEST_TIMER_GROUP},
    {14, 260, false, 15, 0},
    {17, 261, false, 16, QUEST_TIMER_GROUP},
};

int FirstChainAnswer(int step, int32_t experience, int32_t check, int quest) {
    for (const sCHAIN_STEP& s : FirstChain) {
        if (s.step != step) continue;
        const int finished = s.quest ? s.quest : quest;
        if (s.checked) {
            // A repeated answer for a checked quest stops here, before a second grant, and nothing
            // is saved.
            if (IsQuestDone(finished)) return 0;
            // The result is not used: a wrong check value costs the experience, but the step still
            // completes.
            Grant(step, experience, check);
        }
        if (step == 17) {
            QuestWindow::rewardCounter += 2;
            MessageBoxWindow::ShowMessage(116);
        }
        SetQuestBit(s.bit);
        if (s.timer) SkillWindow::RemoveRunningSkill(s.timer);
        ClearBlock(QuestWindow::quest106, PROGRESS_BLOCK_SIZE);
        FinishQuest(finished);
        // Saved last, after the bit, the cleared progress and the finished quest are in place.
        SaveGame();
        return 1;
    }
    return 0;
}

int SecondChainAnswer(int step, int32_t experience, int32_t check, int quest) {
    // Accepts 2, 5, 8 and so on up to 23; step 9 fails because 7 is no multiple of 3.
    if (step < 2 || step > 23 || (step - 2) % 3) return 0;
    if (IsQuestDone(quest)) return 0;
    Grant(step, experience, check);
    uint32_t items = 0;
    if (step == 2 || step == 5)
        items = 0x07012E00;
    else if (step == 8)
        items = 0x07012F00;
    else if (step == 17 || step == 20)
        items = 0x07013000;
    else if (step == 23)
        items = 0x07013100;
    // Steps 11 and 14 set no item code, so they delete nothing.
    if (items) DeleteItemsByCode(items);
    if (step == 23) {
        QuestWindow::rewardCounter += 3;
        MessageBoxWindow::ShowMessage(117);
    }
    // Eight steps map to bits 17 to 24: step 2 gives 17, step 11 gives 20 and step 23 gives 24.
    SetQuestBit(17 + (step - 2) / 3);
    SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
    ClearBlock(QuestWindow::quest110, PROGRESS_BLOCK_SIZE);
    FinishQuest(quest);
    SaveGame();
    return 1;
}

// The level-103 quest's two finishing steps: its items, the grant, the bit and the record.
int LevelQuestFinish(int step, int32_t experience, int32_t check, int quest, const uint32_t* items,
                     int itemCount, int bit) {
    // A repeated answer counts as handled: it saves again but takes no items and grants nothing.
    if (IsQuestDone(quest)) {
        SaveGame();
        return 1;
    }
    for (int i = 0; i < itemCount; ++i)
        DeleteItemsByCode(items[i]);
    if (Grant(step, experience, check)) SaveGame();
    SetQuestBit(bit);
    QuestWindow::quest41.state = 0;
    FinishQuest(quest);
    ClearBlock(QuestWindow::quest41, LEVEL_QUEST_BLOCK_SIZE);
    return 1;
}

// ApplyQuestAnswer passes the answer's words in other roles here: its experience is the result,
// its check value the serial and its quest the key.
int ItemAnswer(uint32_t item, int32_t result, int32_t serial, int32_t key) {
    // Without a serial there is no item to name, and the 0 keeps the caller from saving.
    if (!serial) return 0;
    if (item == QUEST_ITEM_ORB) {
        if (result == 1) {
            if (PlayerUnit) PlayEffectSound(ORB_SOUND, PlayerUnit->pX, PlayerUnit->pY, PlayerUnit->pZ, 0);
            InventoryWindow::DeleteItem(QUEST_ITEM_ORB, serial, key);
        } else {
            MessageBoxWindow::ShowMessage(97);
        }
        return 1;
    }
    // Any item but the orb is taken as the food, so the caller must let only these two codes
    // through.
    if (result == 1) {
        InventoryWindow::DeleteItem(QUEST_ITEM_FOOD, serial, key);
        BeginEatMotion();
        if (PlayerUnit) PlayerUnit->collectAction = 1;
    } else if (result == 0) {
        MessageBoxWindow::ShowMessage(95);
    } else if (result == -1) {
        MessageBoxWindow::ShowMessage(96);
    }
    // A result other than 1, 0 or -1 shows no message but still counts as handled, so the caller
    // saves.
    return 1;
}

} // namespace

int ApplyQuestAnswer(int step, int32_t experience, int32_t check, int32_t quest) {
    // The quest is tested before the step because the step numbers overlap: step 5 with quest 257
    // belongs to the first chain, while with quest 41 it reaches the switch and only moves the
    // quest's state.
    if (quest >= 256 && quest <= 261) return FirstChainAnswer(step, experience, check, quest);
    if ((quest >= 262 && quest <= 269) || static_cast<uint32_t>(quest) == 0x07013100)
        return SecondChainAnswer(step, experience, check, quest);
    // The item counts passed below, 5 and 2, must match the lengths of these lists.
    static const uint32_t Quest41Items[] = {0x07011400, 0x07011500, 0x07011600, 0x07011700, 0x07011800};
    static const uint32_t Quest42Items[] = {0x07011100, 0x07011300};
    switch (step) {
    case 3:
        return LevelQuestFinish(step, experience, check, 41, Quest41Items, 5, 8);
    // Steps 5 and 9 only store progress and save; they neither test the check value nor grant
    // experience.
    case 5:
        QuestWindow::quest41.state = 6;
        SaveGame();
        return 1;
    case 7:
        return LevelQuestFinish(step, experience, check, 42, Quest42Items, 2, 9);
    case 9:
        QuestWindow::quest41.state = 10;
        QuestWindow::quest41.reserved = 0x80000;
        SaveGame();
        return 1;
    default:
        break;
    }
    // Here the quest word serves as the item's key, and a zero key leaves the answer unhandled.
    if (quest &&
        (static_cast<uint32_t>(step) == QUEST_ITEM_ORB || static_cast<uint32_t>(step) == QUEST_ITEM_FOOD)) {
        if (ItemAnswer(static_cast<uint32_t>(step), experience, check, quest)) SaveGame();
        return 1;
    }
    return 0;
}
