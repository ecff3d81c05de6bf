// Keeps every quest record, the quest window's and repeat quests' state, the quest words, the
// running timer icons, the bag and the finished-quest ring for the life of the object, cleared
// for the test, and puts them back after.
#pragma once

#include "interface/char_status.h"
#include "interface/progress_services.h"
#include "interface/quest_progress.h"
#include "interface/quest_window.h"
#include "items/item_services.h"
#include "net/quest_requests.h"
#include "skills/running_skills.h"
#include "world/quest_ring.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

class QuestStateGuard {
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
        Keep(QuestRequestLog);
        Keep(InventoryWindow::page1);
        Keep(InventoryWindow::page2);
        Keep(InventoryWindow::selectedItem);
        Keep(HeldItem);
        Keep(LastQuestText);
        Keep(PlayerClassTitle);
        for (Saved& s : saved_)
            std::memset(s.at, 0, s.bytes.size());
        ResetQuestWindow();
    }
    ~QuestStateGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            std::memcpy(it->at, it->bytes.data(), it->bytes.size());
    }
    QuestStateGuard(const QuestStateGuard&) = delete;
    QuestStateGuard& operator=(const QuestStateGuard&) = delete;

  private:
    template <class T> void Keep(T& global) {
        const auto* p = reinterpret_cast<const uint8_t*>(&global);
        saved_.push_back({&global, std::vector<uint8_t>(p, p + sizeof(T))});
    }
    struct Saved {
        void* at;
        std::vector<uint8_t> bytes;
    };
    std::vector<Saved> saved_;
};

} // namespace testing_support
