// Keeps every quest record, the quest window's and repeat quests' state, the quest words, the
// running timer icons, the inventory and the finished-quest ring for the life of the object,
// cleared for the test, and puts them back after.
#pragma once

#include "interface/char_status.h"
#include "interface/progress_services.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "net/quest_requests.h"
#include "support/inventory_guard.h"
#include "skills/running_skills.h"
#include "support/kept_globals.h"
#include "world/quest_ring.h"

namespace testing_support {

class QuestStateGuard : private KeptGlobals {
  public:
    QuestStateGuard() {
        Keep(QuestChangeJob1);
        Keep(QuestChangeJob2);
        Keep(QuestChangeJob3);
        Keep(QuestChangeJob4);
        Keep(QuestChangeJob5);
        Keep(LevelQuests);
        Keep(QuestWindow::level40);
        Keep(QuestWindow::quest40);
        Keep(QuestWindow::quest41);
        Keep(QuestWindow::quest106);
        Keep(QuestWindow::quest110);
        Keep(QuestWindowState);
        Keep(QuestLeftArrowPressed);
        Keep(QuestRightArrowPressed);
        Keep(RepeatQuestData);
        Keep(QuestRewardFlags);
        Keep(QuestRewardFlags2);
        Keep(LevelQuestFlags);
        Keep(ThirdQuestFlags);
        Keep(ClassQuestSwitch);
        Keep(ClassQuestAvailable);
        Keep(QuestProcessItems);
        Keep(QuestTargetName);
        Keep(QuestNoticeShown);
        Keep(QuestNoticeHoldUntil);
        Keep(LevelUpMarker);
        Keep(QuestItemWaiting);
        Keep(QuestItemCopy);
        Keep(RunningSkillList);
        Keep(CompletedQuestRing);
        Keep(InventoryWindow::page1);
        Keep(InventoryWindow::page2);
        Keep(InventoryWindow::selectedItem);
        Keep(HeldItem);
        Keep(LastQuestText);
        Keep(PlayerClassTitle);
        ClearKept();
        ResetQuestWindow();
    }

  private:
    // The bag the quests look into, with everything else of the inventory.
    InventoryGuard inventory_;
};

} // namespace testing_support
