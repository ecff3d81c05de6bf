// What the confirm boxes ask of the quests: the promotion bookkeeping, a started quest's first
// step, the accepted quest steps, and the level-100 quest's reward with its name.
#include "interface/quest_box_links.h"

#include "base/shell_state.h"
#include "gamedata/job_table.h"
#include "interface/char_status.h"
#include "interface/message_box.h"
#include "interface/quest_list.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/box_item_links.h"
#include "items/item_services.h"
#include "messages/box_requests.h"
#include "messages/game_save.h"
#include "gamedata/unit_info.h"
#include "world/quest_allowances.h"

#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The reward weapons of the level-100 quest by choice 1..10, by the short code their pictures
// are named after.
const char* const Level100RewardShortCodes[QUEST40_REWARD_CHOICES] = {
    "WA120", "WC120", "WH121", "WP121", "WS122", "WS223", "WT121", "WM121", "WD121", "WN121",
};

constexpr int LEVEL100_REWARD_WIDTH = 44;
constexpr int LEVEL100_REWARD_HEIGHT = 88;
constexpr int LEVEL100_REWARD_WEIGHT = 60;

// The class's title at the tier being reached becomes the character's.
void TakePromotionTitle(int tier) {
    if (!PlayerInfo) return;
    const sJOB_DATA* job = GetJobData(PlayerInfo->classCode, tier);
    std::snprintf(PlayerClassTitle, sizeof PlayerClassTitle, "%.31s",
                  job && job->displayName ? job->displayName : "");
}

// A finished promotion quest leaves the running records; the ring remembers it.
void FinishPromotionRecord(QuestStateRecord& record, int quest, int tier) {
    TakePromotionTitle(tier);
    FinishQuest(quest);
    record = {};
    if (PlayerInfo) PlayerInfo->confirmWord = 0;
}

int FreeCarryWeight() {
    return PlayerInfo ? PlayerInfo->weightLimit - PlayerInfo->weight : 0;
}

// The level-100 quest's reward: 60 weight and a free bag spot, then the server is told the choice.
int GiveLevel100Reward() {
    QuestStateRecord& r = QuestWindow::quest40;
    if (FreeCarryWeight() < LEVEL100_REWARD_WEIGHT) {
        MessageBoxWindow::ShowMessage(1);
        r.state = 12;
        return 0;
    }
    // The reward comes from the server: only a free spot of its size is looked for.
    sITEM reward = {};
    reward.pixelWidth = LEVEL100_REWARD_WIDTH;
    reward.pixelHeight = LEVEL100_REWARD_HEIGHT;
    if (!InventoryWindow::FindFreeBagSpot(&reward)) {
        MessageBoxWindow::ShowMessage(0);
        r.state = 12;
        return 0;
    }
    SendGameCommand(40, 2, QuestWindowState.choice, 0);
    HighQuestFlags |= 0x80;
    r.state = 100;
    FinishQuest(40);
    MessageBoxWindow::ShowMessage(MESSAGE_REWARD_ROW);
    SaveGame();
    return 1;
}

// The second promotion quest's branch follows the character's name, as its first text did.
int ChangeJob2BranchOfName() {
    int sum = 0;
    for (const char* p = PlayerInfo ? PlayerInfo->szName : ""; *p; ++p)
        sum += static_cast<uint8_t>(*p);
    return (sum & 2) ? 2 : 1;
}

} // namespace

const sITEM* FindLevel100Reward(int choice) {
    if (choice < 1 || choice > QUEST40_REWARD_CHOICES) return nullptr;
    for (const sITEM& row : ItemDefTable)
        if (row.itemCode &&
            strncasecmp(row.shortCode, Level100RewardShortCodes[choice - 1], sizeof row.shortCode) == 0)
            return &row;
    return nullptr;
}

const char* GetRepeatQuestName() {
    static char name[32];
    name[0] = 0;
    if (const sITEM* row = FindLevel100Reward(QuestWindowState.choice))
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof row->displayName), row->displayName);
    return name;
}

int StepRepeatQuestBack() {
    QuestStateRecord& r = QuestWindow::quest40;
    if (r.id != 40 || r.state <= 0) return 0;
    --r.state;
    RefreshQuestWindow();
    return 1;
}

int FinishPromotionQuest(int confirmKind) {
    if (!PlayerInfo) return 0;
    const int tier = PlayerInfo->classTier + 1;
    switch (confirmKind) {
    case 1: {
        const bool third = QuestChangeJob3.id == 4;
        sITEM ring = {};
        ring.info.code = 0x03050200;
        if (third && !InventoryWindow::CheckRoomForItem(&ring)) return 1;
        if (QuestChangeJob1.id == 1) {
            for (uint32_t code : {0x07010100u, 0x07010200u, 0x07010300u})
                DeleteItemsByCode(code);
            FinishPromotionRecord(QuestChangeJob1, 1, tier);
        }
        if (IsQuestDone(2) || IsQuestDone(3)) {
            TakePromotionTitle(tier);
            QuestChangeJob2.id = 0;
        }
        if (third) {
            TakePromotionTitle(tier);
            QuestChangeJob3.state = 5;
            RefreshQuestWindow();
        }
        return 0;
    }
    case 33:
        if (QuestChangeJob4.id == 16) FinishPromotionRecord(QuestChangeJob4, 16, tier);
        return 0;
    case 65:
        if (QuestChangeJob5.id == 48) FinishPromotionRecord(QuestChangeJob5, 48, tier);
        return 0;
    default:
        return 0;
    }
}

int SetupQuestDialog(int quest) {
    switch (quest) {
    case 16:
        PickChangeJob4Target(&QuestChangeJob4);
        return RefreshQuestList();
    case 48:
        PickChangeJob5Target(&QuestChangeJob5);
        return RefreshQuestList();
    case 40:
        return TalkQuest40Npc();
    default:
        if (!StartLevel40Hunt(quest)) return 0;
        return RefreshQuestList();
    }
}

int AcceptQuestStep(int confirmKind) {
    switch (confirmKind) {
    case 6: {
        QuestChangeJob2.state = 1;
        SaveGame();
        RefreshQuestWindow();
        QuestChangeJob2.id = ChangeJob2BranchOfName() == 1 ? 2 : 3;
        SaveGame();
        RefreshQuestWindow();
        InventoryWindow::ShowQuestItems(2);
        return 1;
    }
    case 46:
        return GiveLevel100Reward();
    case 47: {
        QuestStateRecord& r = QuestWindow::quest40;
        if (r.state == 3 || r.state == 8 || r.state == 10) ++r.state;
        SendAreaEventCommand(40, r.state / 5 + 1, 0);
        return RefreshQuestList();
    }
    case 67:
        StartRepeatQuest();
        SaveGame();
        return RefreshQuestWindow();
    case 71:
        AbandonQuest();
        return RefreshQuestList();
    default:
        return 0;
    }
}

int ClearRepeatQuestReward() {
    // Declining the daily quest forgets the one chosen and not started (the giver chooses again
    // at the next talk); the done flags stay, and a running quest is left alone.
    sREPEAT_QUEST_RECORD& r = RepeatQuestData.record;
    if (r.state != 0) return 0;
    const int16_t done = r.doneFlag, specialDone = r.specialDoneFlag;
    r = {};
    r.doneFlag = done;
    r.specialDoneFlag = specialDone;
    return 1;
}
int ResetStatPoints(int mode) {
    return CharStatusWindow::ResetStats(mode);
}
int RepeatQuestRunning() {
    return RepeatQuestData.record.state == 1;
}
