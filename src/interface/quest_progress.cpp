/*
 * Holds the state of the character's quests and moves it on kills, NPC talks, give-ups, deaths and
 * restored records. A record with a non-zero id is running, and QuestRecordOf maps quest numbers
 * to records. The Pick functions set a target and a need, OnQuestMonsterKilled counts towards it,
 * and the Talk functions step the state and open the text that belongs to it. Timers run as icons
 * in the running-skill list: RestoreQuest starts them from saved records and GetActiveQuest copies
 * the change-job timers back. Code that changes a state must also call RefreshQuestList where the
 * quest page should follow.
 */
#include "interface/quest_progress.h"

#include "base/process_globals.h"
#include "base/random_range.h"
#include "base/shell_state.h"
#include "interface/interface_states.h"
#include "interface/progress_services.h"
#include "interface/quest_list.h"
#include "interface/quest_window.h"
#include "items/character_quest_state.h"
#include "items/inventory_helpers.h"
#include "items/item_services.h"
#include "messages/box_requests.h"
#include "net/chat_log.h"
#include "messages/net_services.h"
#include "items/item_process_record.h"
#include "messages/process_requests.h"
#include "net/quest_requests.h"
#include "world/quest_allowances.h"
#include "engine/materials.h"
#include "skills/running_skills.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "gamedata/unit_info.h"
#include "world/quest_allowances.h"
#include "world/warp_links.h"
#include "world/world_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// An id of 0 means the quest is not running. QuestChangeJob2 serves quests 2 and 3, told apart by
// the id; the others serve quests 1, 4, 16 and 48 in that order.
QuestStateRecord QuestChangeJob1 = {};
QuestStateRecord QuestChangeJob2 = {};
QuestStateRecord QuestChangeJob3 = {};
QuestStateRecord QuestChangeJob4 = {};
QuestStateRecord QuestChangeJob5 = {};
int32_t ThirdQuestFlags = 0;
// Gates ClassQuestAvailable index by index: a zero switch keeps that class quest unavailable
// whatever the character's level and tier.
int32_t ClassQuestSwitch[5] = {};
int32_t ClassQuestAvailable[5] = {};
// Shared by two quests: CollectQuest12Items fills one key per item code, TalkChangeJob3Npc three
// keys of one code. The later call overwrites the earlier keys.
sQUEST_ITEM_KEY QuestProcessItems[3] = {};
// One name for whichever quest is running, cut to fit 64 bytes with its terminator. The kill
// messages of quest 16 read it, so a restored hunt has to set it again.
char QuestTargetName[64] = {};
int32_t QuestNoticeShown = 0;
uint32_t QuestNoticeHoldUntil = 0;
int32_t LevelUpMarker = 0;

// The index is the monster's kill number, which the target tables below also use, so entries can't
// be moved or removed without renumbering those. Target 7 reads "Nấm quỷ ", for example. Entry 0
// is empty because a target of 0 means no target.
const char* const QuestMonsterNames[QUEST_MONSTER_NAME_COUNT] = {
    "",
    "Thạch nhân ",
    "Tàn binh cốt ",
    "Trảm thủ quái ",
    "Bọ giáp ",
    "Cốt xạ thủ ",
    "Thạch tinh ",
    "Nấm quỷ ",
    "Ong độc ",
    "Đại tinh tinh ",
    "Xích ma vương ",
    "Thiết ma vương ",
    "Thiết thủ vương ",
    "Địa ấn vương ",
    "Thiết khủng long ",
    "Song chuỳ quỷ ",
    "Thiết binh cốt ",
    "Sên hổ ",
    "Thiết càng ",
    "Xác ướp ",
    "Quản ngục ",
    "Hoả nhân",
    "Thạch vương ",
    "Thạch thần ",
    "Vệ giáp binh ",
    "Nhân mã vương ",
    "Nhân mã thương ",
    "Ong chúa ",
    "Kỵ sĩ ảo ",
    "Ác ma ",
    "Phù thủy ",
    "Đại quái ",
    "Song đầu quái ",
    "Tử thần ",
    "Xú diện ma ",
    "Xích quỷ ",
    "Hắc ma vương ",
    "Thiết hầu ",
    "Nhân mã chùy ",
    "Hồng sát thủ ",
    "Sầu quỷ ",
    "Hopy",
    "Rabie",
    "NorthGoblin",
    "Hobgoblin",
    "Corrupt",
    "Skeleton",
    "Cyclops",
    "Monste Ferrum Heart",
    "Monstet Ice",
    "Doral",
    "Cokris",
    "Plant Lord",
    "Bee Dog",
    "Devilish Tree",
    "Skeleton Archer",
    "Crypt",
    "Mighty Goblin",
    "Slaughter",
    "Sand Lem",
    "Spidertrooper",
    "Vampiric Machine",
    "Runic Guardian",
    "Turtle Cannon",
    "Incubus Summoner",
    "Chaoscara",
    "Hell Hound",
    "Dark Guard",
    "Bloody Knight",
    "Seto",
    "Revived Mecanician",
    "Revived Fighter",
    "Undead King Hopy",
    "Revived Archer",
    "Revived Pikeman",
    "Hobogolem",
    "Revived Magician",
    "Revived Atalanta",
    "Gorgon",
    "Revived Knight",
    "Revived Priestess",
    "Kakoa",
    "Undead Maple",
    "Xetan",
    "Dead Zone",
    "Goblin Shaman",
    "Hest",
    "Hestian",
    "Hyper Machine",
};

// The kill message and the repeat quests carry numbers past the table's end.
const char* QuestMonsterName(int n) {
    if (n < 0 || n >= QUEST_MONSTER_NAME_COUNT) return "";
    return QuestMonsterNames[n];
}

namespace {

constexpr uint32_t QUEST_TIMER_COLOUR = 0x7D000F80;
constexpr int CHAT_QUEST_COLOUR = 9;
const char* const KILL_PROGRESS = "Nhiệm vụ> Đã tiêu diệt được %s %d";
const char* const KILL_DONE = "<Nhiệm vụ> Đã tiệu diệt được %s : %d";
const char* const KILL_ORDER = "<Nhiệm vụ> Hãy tiêu diệt %s %d";
const char* const ITEM_ORDER = "<Nhiệm vụ> Tìm món đồ từ %s";
const char* const BARGON_DONE = "You have killed 20 Bargons.";
const char* const QUEST40_FIELD28 = "Quái vật tại Nhà máy Perum";
const char* const QUEST40_FIELD31 = "Quái vật tại Thung lũng Gallubia";

// Level 0 without player data fails the minimum-level tests of the NPC talks, so no quest text
// opens then.
int Level() {
    return PlayerInfo ? PlayerInfo->level : 0;
}

void ChatLine(const char* name, int count) {
    char line[256];
    std::snprintf(line, sizeof line, KILL_PROGRESS, name, count);
    AddChatLineEx(line, CHAT_QUEST_COLOUR);
}
void BoxLine(const char* form, const char* name, int count) {
    char line[256];
    std::snprintf(line, sizeof line, form, name, count);
    MessageBoxWindow::ShowText(line);
}
void SetTargetName(const char* name) {
    std::snprintf(QuestTargetName, sizeof QuestTargetName, "%s", name);
}

// One counted kill; 1 when it reached the need.
bool CountKill(QuestStateRecord& r, const char* name) {
    ++r.kills;
    ChatLine(name, r.kills);
    return r.kills >= r.killsNeeded;
}

int ShowQuestFile(int kind, const char* name) {
    char path[128];
    std::snprintf(path, sizeof path, "image\\Dovarada\\Quest\\%s", name);
    return OpenQuestText(kind, path);
}

void ClearRecord(QuestStateRecord& r) {
    r = {};
}

// Visits the occupied slots of page 1, then page 2, and tells the visitor whether the slot is on
// page 1. The arrays don't shift, so a visitor may wipe the slot it is given. HeldItem is on
// neither page and is not visited.
template <typename Visit> void ForEachCarried(Visit visit) {
    for (sITEM& item : InventoryWindow::page1)
        if (item.inUse) visit(item, true);
    for (sITEM& item : InventoryWindow::page2)
        if (item.inUse) visit(item, false);
}

// Takes the first match in slot order, page 1 before page 2. The pointer is to the inventory slot
// itself, so wiping it removes the item from the player.
sITEM* FirstCarried(uint32_t code) {
    for (sITEM& item : InventoryWindow::page1)
        if (item.inUse && item.info.code == code) return &item;
    for (sITEM& item : InventoryWindow::page2)
        if (item.inUse && item.info.code == code) return &item;
    return nullptr;
}

// Item codes are stepped by 0x100 and both ends are included: 0x07010100 to 0x07010300 deletes
// three codes.
void DeleteRange(uint32_t first, uint32_t last) {
    for (uint32_t code = first; code <= last; code += 0x100)
        DeleteItemsByCode(code);
}

bool HasKind7Item() {
    bool found = false;
    ForEachCarried([&](sITEM& item, bool) {
        if (item.info.specialKind == 7) found = true;
    });
    return found;
}

// The quest-window and change-job-4 pick: the level band of the fourth quest.
int LevelBand(int level) {
    if (level < 65 || level >= 200) return 0;
    if (level < 70) return 1;
    if (level < 75) return 2;
    if (level < 80) return 3;
    if (level < 85) return 4;
    return 5;
}

// The running icon marks a hunt not yet closed, so the counts are wiped once and a second talk in
// the same state leaves the record alone. PickChangeJob4Target does not reset kills itself; this
// reset is what lets the next hunt start from 0.
void RemoveTimerAndStep(QuestStateRecord& r, uint32_t code) {
    if (SkillWindow::FindRunningSkill(code)) {
        SkillWindow::RemoveRunningSkill(code);
        r.kills = 0;
        r.killsNeeded = 0;
        r.target = 0;
    }
}

} // namespace

sQUEST_TEXT_SHOWN LastQuestText = {};

// The text is remembered before the box is opened, whatever OpenBox answers. A null file is stored
// as an empty name but passed on unchanged.
int OpenQuestText(int kind, const char* file) {
    LastQuestText.kind = kind;
    std::snprintf(LastQuestText.file, sizeof LastQuestText.file, "%s", file ? file : "");
    return HelpBoxWindow::OpenBox(kind, 50, 45, 9, 10, QUEST_TIMER_COLOUR, file);
}

// Quests 2 and 3 share a record, as do 256 to 261 and 262 to 269, so a non-null result does not
// mean that the asked quest is running; compare the id as well. Repeat quests have no record here
// and give null. The pointer is to the live record.
QuestStateRecord* QuestRecordOf(int number) {
    switch (number) {
    case 1:
        return &QuestChangeJob1;
    case 2:
    case 3:
        return &QuestChangeJob2;
    case 4:
        return &QuestChangeJob3;
    case 16:
        return &QuestChangeJob4;
    case 48:
        return &QuestChangeJob5;
    case 40:
        return &QuestWindow::quest40;
    case 41:
        return &QuestWindow::quest41;
    default:
        break;
    }
    if (number >= LEVEL_QUEST_FIRST && number <= LEVEL_QUEST_LAST)
        return &LevelQuests[number - LEVEL_QUEST_FIRST];
    if (number >= 32 && number <= 38) return &QuestWindow::level40[number - 32];
    if (number >= 256 && number <= 261) return &QuestWindow::quest106;
    if (number >= 262 && number <= 269) return &QuestWindow::quest110;
    return nullptr;
}

// The number of leading bytes that RestoreQuest and GetActiveQuest copy between a record and
// sQUEST_PROGRESS. Both zero the destination first, so whatever lies past this size reads as 0.
int QuestRecordSize(int number) {
    if (number >= 1 && number <= 3) return 16;
    if ((number >= 32 && number <= 38) || number == 40 || number == 41 || (number >= 256 && number <= 269))
        return 20;
    return 28;
}

// Keeps the player to one quest at a time. The quest asked about does not block itself: with only
// 16 running, asking for 16 gives 1 and asking for 48 gives 0 with message 51. The level40 records
// are not looked at here; TalkLevelQuestNpc makes a separate IsLevel40GroupFree call.
int IsQuestSlotFree(int quest) {
    const QuestStateRecord* const records[] = {
        &QuestChangeJob1,       &QuestChangeJob2,       &QuestChangeJob3,      &LevelQuests[0],
        &LevelQuests[1],        &LevelQuests[2],        &LevelQuests[3],       &LevelQuests[4],
        &LevelQuests[5],        &LevelQuests[6],        &LevelQuests[7],       &LevelQuests[8],
        &QuestChangeJob4,       &QuestChangeJob5,       &QuestWindow::quest40, &QuestWindow::quest41,
        &QuestWindow::quest106, &QuestWindow::quest110,
    };
    bool busy = false;
    for (const QuestStateRecord* r : records)
        if (r->id && r->id != quest) busy = true;
    if (RepeatQuestData.record.quest && RepeatQuestData.record.quest != quest) busy = true;
    if (!busy) return 1;
    MessageBoxWindow::ShowMessage(51);
    return 0;
}

// Deletes all carried items of the code, not just the first. Stats and weight are recalculated
// once after both pages are done, even when nothing matched, and the result is 1 either way.
int DeleteItemsByCode(uint32_t code) {
    ForEachCarried([&](sITEM& item, bool) {
        if (item.info.code != code) return;
        // A worn item leaves its equipment position as unequipping leaves it: mark cleared and
        // its model taken off the player.
        FreeCarriedItem(&item);
        std::memset(&item, 0, sizeof item);
    });
    InventoryWindow::RecalcCharacterStats(0);
    InventoryWindow::RecalcWeight();
    return 1;
}

constexpr const char* QUEST_TIMER_ICON = "image\\Dovarada\\skill\\keep\\QuestTimer.tga";

// Duration and elapsed are in seconds. A duration of 0 is replaced by a default for the repeat and
// group codes alone; the change-job codes get theirs in StartQuestTimerIconOf. Returns 0 when the
// running-skill list does not accept the timer.
int StartQuestTimerIcon(uint32_t code, int duration, int elapsed) {
    static int image = 0; // registered once and kept
    // A negative result from RegisterImage is raised to 0, which reads as "not registered", so the
    // next call tries again.
    if (!image) image = std::max(0, RegisterImage(QUEST_TIMER_ICON, nullptr, 0, 0, 0, 1));
    if (code == QUEST_TIMER_REPEAT && duration == 0) duration = LEVEL_QUEST_TIMER_SECONDS;
    if (code == QUEST_TIMER_GROUP && duration == 0) duration = QUEST_TIMER_DEFAULT_SECONDS;
    // The quest's timer restarts rather than standing twice.
    SkillWindow::RemoveRunningSkill(code);
    SkillRecord timer = {};
    timer.dwCode = code;
    timer.nDurationSec = duration;
    // The list counts in logic steps. GetActiveQuest divides by the same constant, so 90 seconds
    // saved come back as 90.
    timer.nElapsedSteps = elapsed * LOGIC_STEPS_PER_SECOND;
    timer.hBuffIcon = image;
    timer.nParamFlag = 1; // shown among the buffs
    if (!AddRunningSkill(&timer)) return 0;
    PlayInterfaceSound(25, 400);
    return 1;
}

// Quests 16 and 48 have timer codes of their own. The other records share QUEST_TIMER_GROUP, and
// starting a timer removes the one with the same code, so one group timer stands at a time.
int StartQuestTimerIconOf(QuestStateRecord* record, int duration, int elapsed) {
    if (!record) return 0;
    if (record == &QuestChangeJob4 || record == &QuestChangeJob5) {
        // Passing 0 means "take it from the record": a stored total of 1800 gives 1800 seconds,
        // and a stored total of 0 falls back to the default. The elapsed time is taken over in the
        // same way.
        if (duration == 0) duration = record->timerTotal ? record->timerTotal : QUEST_TIMER_DEFAULT_SECONDS;
        if (elapsed == 0) elapsed = record->timerUsed;
        // Quest 48's icon is looked up under its own code by saving, giving up and its dialog.
        return StartQuestTimerIcon(record == &QuestChangeJob5 ? QUEST_TIMER_CHANGE_JOB5
                                                              : QUEST_TIMER_CHANGE_JOB4,
                                   duration, elapsed);
    }
    return StartQuestTimerIcon(QUEST_TIMER_GROUP, duration, elapsed);
}

// Runs the kill past each quest in turn. The sections are independent and none returns early, so
// one kill may count for several. The result is that of CountQuestItemKill and says nothing about
// the quests before it.
int OnQuestMonsterKilled(int monster) {
    if (monster == 100) return 0;
    const int field = GetPlayerFieldNumber();

    // 1. The level-100 quest counts in two fields only.
    QuestStateRecord& q40 = QuestWindow::quest40;
    // The target is an on switch here: the monster's number is not compared, so a kill in the
    // right field counts whatever the monster. Clearing it at the need stops the count until a new
    // target is set.
    if (q40.id == 40 && q40.target) {
        if (q40.state == 2 && field == 28) {
            if (CountKill(q40, QUEST40_FIELD28)) {
                BoxLine(KILL_DONE, QUEST40_FIELD28, q40.kills);
                q40.state = 3;
                q40.target = 0;
            }
        } else if (q40.state == 7 && field == 31) {
            if (CountKill(q40, QUEST40_FIELD31)) {
                BoxLine(KILL_DONE, QUEST40_FIELD31, q40.kills);
                q40.state = 8;
                q40.target = 0;
            }
        }
    }

    // 2. The hunting quests of the level-40 group.
    // Mend: a finished step clears its target to 0, and a monster without a kill number reports 0;
    // matching the target alone counted every such kill again and showed the completion once more.
    // A cleared target counts nothing (also for the fourth class-change quest below).
    for (int quest : {33, 35, 36, 37}) {
        QuestStateRecord& r = QuestWindow::level40[quest - 32];
        if (r.id != quest || !r.target || r.target != monster) continue;
        const char* name = Level40TargetName(quest, PlayerRace());
        if (CountKill(r, name)) {
            BoxLine(KILL_DONE, name, r.kills);
            r.target = 0;
            r.state = 3;
            if (quest == 37) RefreshQuestList();
        }
    }

    // 3. The fourth class-change quest.
    QuestStateRecord& q16 = QuestChangeJob4;
    if (q16.id == 16 && q16.target && q16.target == monster && q16.state <= 4) {
        if (CountKill(q16, QuestTargetName)) {
            BoxLine(KILL_DONE, QuestTargetName, q16.kills);
            // Clearing the target freezes kills exactly at killsNeeded, which TalkChangeJob4Npc
            // tests with ==. The state does not move here; it moves at the next talk.
            q16.target = 0;
        }
    }

    // 4. The level-30 quest.
    QuestStateRecord& q5 = LevelQuests[0];
    if (q5.id == 5 && monster == 1 && q5.state == 1) {
        if (CountKill(q5, "Thạch nhân ")) {
            MessageBoxWindow::ShowText(BARGON_DONE);
            q5.state = 2;
        }
    }

    // 5. The level quests 6..11.
    static const char* const LevelNames[] = {"Nấm quỷ ",       "Ong độc ",        "Đại tinh tinh ",
                                             "Xích ma vương ", "Thiết ma vương ", "Thiết thủ vương  "};
    for (int quest = 6; quest <= 11; ++quest) {
        QuestStateRecord& r = LevelQuests[quest - LEVEL_QUEST_FIRST];
        // Quest 10 does its counting in state 2, the other five in state 1. These quests use no
        // target, so stepping the state is what ends the count.
        const int countingState = quest == 10 ? 2 : 1;
        // The monster's number is the quest's plus one: quest 6 counts monster 7 and quest 11
        // counts monster 12.
        if (r.id != quest || r.state != countingState || monster != quest + 1) continue;
        if (CountKill(r, LevelNames[quest - 6])) r.state = countingState + 1;
    }

    // 6. The second level-90 quest's sub-target.
    QuestStateRecord& q13 = LevelQuests[13 - LEVEL_QUEST_FIRST];
    static const char* const Quest13Names[] = {"Địa ấn vương ", "Thiết khủng long ", "Song chuỳ quỷ  "};
    // Targets 1 to 3 stand for monsters 13 to 15, so target 2 counts monster 14. The range test
    // also keeps the name index below within its three entries.
    if (q13.id == 13 && q13.state == 2 && q13.target >= 1 && q13.target <= 3 && monster == 12 + q13.target) {
        if (CountKill(q13, Quest13Names[q13.target - 1])) q13.state = 3;
    }

    // 7. The repeat quest.
    if (RepeatQuestData.record.quest) OnRepeatQuestKill(monster);

    // 8. A counting quest item selected for use.
    return CountQuestItemKill(monster, field);
}

// selectedItem counts from 1 and is looked up on page 1 only. Returns 0 when no fitting item is
// selected, and 1 when one is, even if this particular kill did not count for it.
int CountQuestItemKill(int monster, int field) {
    const int slot = InventoryWindow::selectedItem;
    if (slot < 1 || slot > INVENTORY_PAGE_SLOTS) return 0;
    sITEM& item = InventoryWindow::page1[slot - 1];
    if (!item.inUse || item.info.specialKind != 7) return 0;
    const int stage = item.info.maturingState;
    if (stage < 1 || stage > 3) return 0;
    const int cls = PlayerInfo ? PlayerInfo->classCode : 0;
    bool counts;
    // Classes 7, 8 and 10 count kills by place: stage 2 needs field 10, whatever the monster. The
    // other classes count by monster number, one above the item's maturingMax, wherever the kill
    // happens.
    if (cls == 7 || cls == 8 || cls == 10) {
        static const int StageFields[] = {8, 10, 13};
        counts = field == StageFields[stage - 1];
    } else {
        counts = monster == item.info.maturingMax + 1;
    }
    if (counts) --item.info.maturingCount;
    if (item.info.maturingCount < 1) {
        // The quest weapon goes to the server as the item of a processing request.
        sITEM_PROCESS_RECORD request = {};
        request.item = item;
        SendItemProcessRequest(&request);
        // The item stays in its slot while the request is out. The flag and the copy record which
        // item was sent.
        QuestItemWaiting = 1;
        QuestItemCopy = item;
    }
    return 1;
}

// Hunts in states 1 and 2 draw from two neighbouring entries per level band. At level 72 the band
// is 2, so the row is 4 or 5 and state 1 picks monster 18 or 19, 50 kills needed; from band 4 on
// the need is 30. Other states, apart from the item search of state 4, change nothing and still
// return 1.
int PickChangeJob4Target(QuestStateRecord* record) {
    if (!record) return 0;
    static const int K1[] = {7, 16, 3, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    static const int K2[] = {26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
    static const int ItemTargets[] = {17, 28, 38, 39, 35, 40};
    const int g = LevelBand(Level());
    if (record->state == 1 || record->state == 2) {
        record->killsNeeded = g < 4 ? 50 : 30;
        const int row = g * 2 + RandomRange(0, 1);
        record->target = (record->state == 1 ? K1 : K2)[row];
        SetTargetName(QuestMonsterName(record->target));
        BoxLine(KILL_ORDER, QuestTargetName, record->killsNeeded);
        StartQuestTimerIconOf(record, 0, 0);
    } else if (record->state == 4) {
        // One fixed target per band, with no kill count and no timer: the player looks for an item
        // here. Level 82 is band 4 and gives target 35.
        record->target = ItemTargets[g];
        SetTargetName(QuestMonsterName(record->target));
        char line[256];
        std::snprintf(line, sizeof line, ITEM_ORDER, QuestTargetName);
        MessageBoxWindow::ShowText(line);
    }
    return 1;
}

// Kills are reset before the state is looked at, so even a state without a target loses its count.
// States 1, 2 and 4 draw one of three monsters with a need of 40; state 8 has the single target 87
// and a need of 1. The state must therefore be set before the call.
int PickChangeJob5Target(QuestStateRecord* record) {
    if (!record) return 0;
    record->kills = 0;
    static const int State1[] = {24, 35, 60};
    static const int State2[] = {84, 88, 85};
    static const int State4[] = {11, 36, 25};
    const int* row = nullptr;
    switch (record->state) {
    case 1:
        row = State1;
        break;
    case 2:
        row = State2;
        break;
    case 4:
        row = State4;
        break;
    case 8:
        record->target = 87;
        record->killsNeeded = 1;
        break;
    default:
        return 1;
    }
    if (row) {
        record->target = row[RandomRange(0, 2)];
        record->killsNeeded = 40;
    }
    SetTargetName(QuestMonsterName(record->target));
    BoxLine(KILL_ORDER, QuestTargetName, record->killsNeeded);
    StartQuestTimerIconOf(record, 0, 0);
    return 1;
}

// Returns 0 when another quest is in the way, otherwise 1, also when the level is too low or no
// text was opened. A finished step moves the state and goes round again, so one talk closes the
// old step and shows the text of the new one.
int TalkChangeJob4Npc() {
    if (!IsQuestSlotFree(16)) return 0;
    QuestStateRecord& r = QuestChangeJob4;
    if (r.id != 16 || Level() <= 59) return 1;
    for (int guard = 0; guard < 8; ++guard) { // each "run again" moves the state forward
        bool again = false;
        switch (r.state) {
        case 0:
            if (r.killsNeeded) ShowQuestFile(2, "ChangeJob4_1Start.sin");
            break;
        case 1:
        case 3:
            // With 50 of 50 kills in state 1 the state becomes 2, and the next round removes the
            // timer, zeroes the counts and opens the second start text. Without the further round
            // the player would have to talk twice.
            if (r.kills == r.killsNeeded) {
                r.state += 1;
                again = true;
            } else {
                ShowQuestFile(2, r.state == 1 ? "ChangeJob4_1Path.sin" : "ChangeJob4_2Path.sin");
            }
            break;
        case 2:
            RemoveTimerAndStep(r, QUEST_TIMER_CHANGE_JOB4);
            ShowQuestFile(2, "ChangeJob4_2Start.sin");
            break;
        case 4:
        case 7:
            RemoveTimerAndStep(r, QUEST_TIMER_CHANGE_JOB4);
            ShowQuestFile(2, "ChangeJob4_3Start.sin");
            break;
        case 5:
            // Holding the item is enough to move on to state 6. It is not taken here; AbandonQuest
            // deletes it on giving up.
            if (InventoryWindow::CountItems(0x07010D00, 0)) {
                r.state = 6;
                again = true;
            } else {
                ShowQuestFile(2, "ChangeJob4_3Path.sin");
            }
            break;
        case 6:
            ShowQuestFile(2, "ChangeJob4_4Start.sin");
            break;
        case 8:
            ShowQuestFile(2, "ChangeJob4_4End.sin");
            break;
        default:
            break;
        }
        if (!again) break;
        RefreshQuestList();
    }
    return 1;
}

// Failure goes back to state 4, where the next talk opens the third start text again, so that step
// can be repeated. The state is set before the refresh so that the page shows the new one.
int FinishChangeJobQuest4(int success) {
    QuestStateRecord& r = QuestChangeJob4;
    r.state = success ? 8 : 4;
    RefreshQuestList();
    if (success) ShowQuestFile(2, "ChangeJob4_4End.sin");
    return 1;
}

// States 1, 3 and 5 are hunts, 2, 4 and 6 close them, and 7 to 10 depend on carried items. The
// text arrays are indexed from the state, so renumbering states means reworking the index sums.
int TalkChangeJob5Npc() {
    if (!IsQuestSlotFree(48)) return 0;
    QuestStateRecord& r = QuestChangeJob5;
    if (r.id != 48 || Level() < 80) return 1;
    static const char* const PassTexts[] = {"ChangeJob5_1Pass.sin", "ChangeJob5_2Pass.sin",
                                            "ChangeJob5_3Pass.sin"};
    static const char* const StartTexts[] = {"ChangeJob5_2Start.sin", "ChangeJob5_3Start.sin",
                                             "ChangeJob5_3End.sin"};
    static const char* const ItemTexts[] = {"ChangeJob5_4Start.sin", "ChangeJob5_4Cheer.sin",
                                            "ChangeJob5_5Start.sin"};
    for (int guard = 0; guard < 4; ++guard) {
        const int s = r.state;
        if (s == 0) {
            if (r.killsNeeded) ShowQuestFile(2, "ChangeJob5_1Start.sin");
        } else if (s == 1 || s == 3 || s == 5) {
            // In state 3 with the kills complete, s / 2 is 1, so value 3 is sent with the command,
            // the state becomes 4 and the next round removes the timer and opens
            // ChangeJob5_3Start.sin.
            if (r.kills == r.killsNeeded) {
                static const int Values[] = {2, 3, 5};
                SendGameCommand(48, Values[s / 2], 0, 0);
                r.state = s + 1;
                RefreshQuestList();
                continue;
            }
            ShowQuestFile(2, PassTexts[s / 2]);
        } else if (s == 2 || s == 4 || s == 6) {
            if (SkillWindow::FindRunningSkill(QUEST_TIMER_CHANGE_JOB5)) {
                SkillWindow::RemoveRunningSkill(QUEST_TIMER_CHANGE_JOB5);
                r.kills = r.killsNeeded = 0;
                r.target = 0;
                // StartQuestTimerIconOf falls back to these two fields when it is given zeros.
                // Cleared after the last of the three hunts, they let the following hunt start
                // with the full default time.
                if (s == 6) r.timerUsed = r.timerTotal = 0;
            }
            ShowQuestFile(2, StartTexts[s / 2 - 1]);
        } else if (s >= 7 && s <= 9) {
            // Exactly three of the item are needed; with any other number the talk opens nothing.
            if (InventoryWindow::CountItems(0x07011900, 0) == 3) ShowQuestFile(2, ItemTexts[s - 7]);
        } else if (s == 10) {
            if (InventoryWindow::CountItems(0x07012A00, 0) == 1) ShowQuestFile(2, "ChangeJob5_5End.sin");
        }
        break;
    }
    return 1;
}

// Handles value 7 of quest 48 and returns 0 for everything else. The state is set to 8 before the
// pick because PickChangeJob5Target chooses by state: here it gives target 87 with one kill
// needed.
int OnQuestStage(int value, int quest) {
    if (value != 7 || quest != 48) return 0;
    WarpToField(32);
    QuestChangeJob5.state = 8;
    return PickChangeJob5Target(&QuestChangeJob5);
}

// Key i belongs to code i, and a missing item leaves an empty key at its place. The result is 1
// even then, so the caller checks first that all three items are there, as TalkQuest12 does.
int CollectQuest12Items() {
    static const uint32_t Codes[] = {0x07010900, 0x07010A00, 0x07010B00};
    for (int i = 0; i < 3; ++i) {
        const sITEM* item = FirstCarried(Codes[i]);
        QuestProcessItems[i] =
            item ? sQUEST_ITEM_KEY{Codes[i], item->info.serial, item->info.checksum} : sQUEST_ITEM_KEY{};
    }
    return 1;
}

namespace {

// One row per level quest, with its entry conditions and its texts. texts is indexed by the
// quest's state, so state 0 opens the first entry, and a null entry means there is nothing to show
// in that state.
struct sLEVEL_QUEST_ROW {
    int quest;
    int minLevel;         // the level must be at least this
    uint32_t mask, value; // LevelQuestFlags & mask must equal value
    int kind;
    const char* texts[4];
};
// The mask picks the flag bits that matter and the value says how they must stand. Quest 8 has
// mask 0x6 and value 0x2: bit 1 must be set and bit 2 clear. Quests 12 and 13 list no texts
// because functions of their own choose them.
const sLEVEL_QUEST_ROW LevelQuestRows[] = {
    {5, 30, 0x1, 0x0, 10, {"LevelQuest30start", "LevelQuest30Path", "LevelQuest30end", nullptr}},
    {6, 55, 0x3, 0x1, 11, {"LevelQuest55start", "LevelQuest55Path", "LevelQuest55end", nullptr}},
    {7, 55, 0x3, 0x1, 12, {"LevelQuest55-2start", "LevelQuest55-2Path", "LevelQuest55-2end", nullptr}},
    {8, 70, 0x6, 0x2, 13, {"LevelQuest70start", "LevelQuest70Path", "LevelQuest70end", nullptr}},
    {9, 80, 0xC, 0x4, 14, {"LevelQuest80start", "LevelQuest80Path", "LevelQuest80end", nullptr}},
    {10,
     85,
     0x18,
     0x8,
     15,
     {"LevelQuest85start", "LevelQuest85Path", "LevelQuest85Path2", "LevelQuest85end"}},
    {11, 90, 0x30, 0x10, 16, {"LevelQuest90start", "LevelQuest90Path", "LevelQuest90end", nullptr}},
    {12, 80, 0x40, 0x0, 18, {}},
    {13, 90, 0x80, 0x0, 19, {}},
};

// The dialog has done its part whether or not the help box could take the text.
int ShowLevelText(int kind, const char* name) {
    char file[64];
    std::snprintf(file, sizeof file, "%s.sin", name);
    ShowQuestFile(kind, file);
    return 1;
}

// States 0 and 4 answer when second is 0, states 1 to 3 when it is not; a talk of the wrong kind
// opens nothing and returns 1.
int TalkQuest12(QuestStateRecord& r, int second) {
    for (int guard = 0; guard < 2; ++guard) {
        if (r.state == 0 && !second) return ShowLevelText(18, "LevelQuest80_2start");
        if (r.state == 1 && second) return ShowLevelText(18, "LevelQuest80_2start2");
        if (r.state == 2 && second) {
            // The keys are collected while the items are known to be present. The state then
            // becomes 3 and the second round opens the text for it, so two rounds are enough.
            if (InventoryWindow::CountItems(0x07010900, 0) && InventoryWindow::CountItems(0x07010A00, 0) &&
                InventoryWindow::CountItems(0x07010B00, 0)) {
                CollectQuest12Items();
                r.state = 3;
                continue;
            }
            return ShowLevelText(18, "LevelQuest80_2Path");
        }
        if (r.state == 3 && second) return ShowLevelText(18, "LevelQuest80_2Path2");
        if (r.state == 4 && !second && InventoryWindow::CountItems(0x07010C00, 0))
            return ShowLevelText(18, "LevelQuest80_2end");
        return 1;
    }
    return 1;
}

int TalkQuest13(QuestStateRecord& r, int second) {
    switch (r.state) {
    case 0:
        return second ? 1 : ShowLevelText(19, "LevelQuest90_2start");
    case 1:
        if (!second) return 1;
        // The target is drawn once and kept, so talking again does not change it.
        // ResetQuestOnDeath sets it back to 0, which leads to a new draw. The range 1 to 3 is what
        // the kill counting expects.
        if (!r.target) {
            r.target = RandomRange(1, 3);
            r.killsNeeded = 50;
        }
        return ShowLevelText(19, "LevelQuest90_2start2");
    case 2:
        return ShowLevelText(19, second ? "LevelQuest90_2Path2" : "LevelQuest90_2Path");
    case 3:
        return ShowLevelText(19, "LevelQuest90_2end");
    default:
        return 1;
    }
}

} // namespace

// Returns 0 for an unknown quest or when another quest is in the way. Once past those tests it
// returns 1, whether a text was opened, the level or flags don't fit, or the state has no text.
int TalkLevelQuestNpc(int quest, int secondTalk) {
    const sLEVEL_QUEST_ROW* row = nullptr;
    for (const sLEVEL_QUEST_ROW& r : LevelQuestRows)
        if (r.quest == quest) row = &r;
    if (!row) return 0;
    if (!IsLevel40GroupFree() || !IsQuestSlotFree(quest)) return 0;
    if (quest == 6 || quest == 7) {
        if (QuestChangeJob1.id || QuestChangeJob2.id || QuestChangeJob3.id || QuestChangeJob4.id) return 0;
    }
    QuestStateRecord& r = LevelQuests[quest - LEVEL_QUEST_FIRST];
    if (Level() < row->minLevel || (uint32_t(LevelQuestFlags) & row->mask) != row->value) return 1;
    if (quest == 12) return r.state < 5 ? TalkQuest12(r, secondTalk) : 1;
    if (quest == 13) return TalkQuest13(r, secondTalk);
    if (r.state < 0 || r.state > 3 || !row->texts[r.state]) return 1;
    return ShowLevelText(row->kind, row->texts[r.state]);
}

// Advances quest 2 or 3, which share the record and differ in their texts, and returns 0 when
// neither is running. One call may both take the item and finish the quest.
int OnChangeJob2Event() {
    QuestStateRecord& r = QuestChangeJob2;
    if (r.id != 2 && r.id != 3) return 0;
    // Either item moves the quest to state 3 from whatever state it was in. The break means one
    // item is used up per call even if both are carried. The switch below then opens the closing
    // text, sets state 4 and records the quest as finished.
    for (uint32_t code : {0x07010400u, 0x07010500u}) {
        if (sITEM* item = FirstCarried(code)) {
            std::memset(item, 0, sizeof *item);
            r.state = 3;
            break;
        }
    }
    const bool m = r.id == 2;
    switch (r.state) {
    case 1:
        ShowQuestFile(98, m ? "ChangeJob2M_M1.sin" : "ChangeJob2M_D1.sin");
        r.state = 2;
        break;
    case 2:
        ShowQuestFile(98, m ? "ChangeJob2M_M2.sin" : "ChangeJob2M_D2.sin");
        break;
    case 3:
        ShowQuestFile(98, m ? "ChangeJob2M_M3.sin" : "ChangeJob2M_D3.sin");
        r.state = 4;
        FinishQuest(r.id);
        break;
    default:
        break;
    }
    return 1;
}

// Three items in state 1 move the quest to state 2, and the same call opens that state's text. The
// result is 1 for states 2 and 4 and 0 for the rest.
int TalkChangeJob3Npc() {
    QuestStateRecord& r = QuestChangeJob3;
    if (r.id != 4) return 0;
    if (r.state == 1 && InventoryWindow::CountItems(0x07010600, 0) >= 3) {
        r.state = 2;
        int n = 0;
        ForEachCarried([&](sITEM& item, bool) {
            // The keys go to the first three items in slot order. The n < 3 test keeps a player
            // who carries more from writing past the three-entry array.
            if (n < 3 && item.info.code == 0x07010600)
                QuestProcessItems[n++] = {item.info.code, item.info.serial, item.info.checksum};
        });
    }
    switch (r.state) {
    case 2:
        return ShowQuestFile(2, "ChangeJob3_2.sin"), 1;
    case 4:
        return ShowQuestFile(2, "ChangeJob3_4.sin"), 1;
    case 6:
        ShowQuestFile(2, "ChangeJob3_5.sin");
        return 0;
    default:
        return 0;
    }
}

// Gives up one quest per call, the first one found in this order, and returns 0 when none is
// running. A branch clears the record and, where the quest has them, its items and timers. Only
// the branch of level quest 13 rebuilds the quest page, so the caller refreshes it for the others.
int AbandonQuest() {
    if (QuestChangeJob5.id == 48) {
        // OnQuestStage moved the player to field 32 for state 8, so giving up then also tells the
        // server and moves the player out, to field 3 or 21 by race. This has to come before the
        // record is cleared, as the state is read here.
        if (QuestChangeJob5.state == 8) {
            SendQuestAbandon(MakeQuestAbandon(CLASS_QUEST_5, CLASS_QUEST_5_HUNT));
            WarpToField(PlayerRace() == RACE_T ? 3 : 21);
        }
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_CHANGE_JOB5);
        ClearRecord(QuestChangeJob5);
        DeleteItemsByCode(0x07011900);
        DeleteItemsByCode(0x07012A00);
    } else if (QuestChangeJob4.id == 16) {
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_CHANGE_JOB4);
        ClearRecord(QuestChangeJob4);
        DeleteItemsByCode(0x07010D00);
    } else if (QuestChangeJob3.id == 4) {
        ClearRecord(QuestChangeJob3);
        DeleteItemsByCode(0x07010600);
        if (HasKind7Item()) {
            // Mend: clearing the weapon's slot alone left a worn weapon's hand pointing at the empty
            // slot with its model on the player; it is taken off as unequipping does first.
            ForEachCarried([](sITEM& item, bool) {
                if (item.info.specialKind != 7) return;
                FreeCarriedItem(&item);
                std::memset(&item, 0, sizeof item);
            });
            // An item on the cursor is outside both inventory pages, so the loop above can't reach
            // it.
            if (HeldItem.inUse && HeldItem.info.specialKind == 7) std::memset(&HeldItem, 0, sizeof HeldItem);
            // Also recalculates stats and weight through DeleteItemsByCode, which covers the slots
            // wiped just above.
            DeleteRange(0x03050200, 0x03050400);
        }
    } else if (QuestChangeJob1.id == 1) {
        ClearRecord(QuestChangeJob1);
        DeleteRange(0x07010100, 0x07010300);
    } else if (QuestChangeJob2.id == 2 || QuestChangeJob2.id == 3) {
        ClearRecord(QuestChangeJob2);
        DeleteRange(0x09010100, 0x09010300);
        DeleteItemsByCode(0x07010400);
        DeleteItemsByCode(0x07010500);
    } else if (const int level = RunningLevelQuest()) {
        QuestStateRecord& r = LevelQuests[level - LEVEL_QUEST_FIRST];
        ClearRecord(r);
        if (level == 12) DeleteRange(0x07010900, 0x07010C00);
        if (level == 13) {
            // The record is already cleared at this point, so the recalculation and the rebuilt
            // list see quest 13 as no longer running.
            if (PlayerInfo) PlayerInfo->arenaValue = 0;
            InventoryWindow::RecalcCharacterStats(0);
            RefreshQuestList();
        }
    } else if (QuestWindow::quest40.id == 40) {
        ClearRecord(QuestWindow::quest40);
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
    } else if (QuestWindow::quest41.id == 41) {
        ClearRecord(QuestWindow::quest41);
        DeleteRange(0x07011100, 0x07011800);
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_CHANGE_JOB4);
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
    } else if (QuestWindow::quest106.id) {
        // Each of these quests has its own item; the others' stay with the player.
        switch (QuestWindow::quest106.id) {
        case 257:
            DeleteItemsByCode(0x07012B00);
            break;
        case 259:
            DeleteItemsByCode(0x07012C00);
            break;
        case 260:
            DeleteItemsByCode(0x07012D00);
            break;
        default:
            break;
        }
        // Cleared after the switch because the switch reads the id to find the quest's item.
        ClearRecord(QuestWindow::quest106);
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_CHANGE_JOB4);
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
    } else if (QuestWindow::quest110.id) {
        DeleteRange(0x07012F00, 0x07013200);
        ClearRecord(QuestWindow::quest110);
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_CHANGE_JOB4);
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
    } else if (QuestStateRecord* group = RunningLevel40Record()) {
        ClearRecord(*group);
    } else {
        if (!RepeatQuestData.record.quest) return 0;
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_REPEAT);
        RepeatQuestData.record = {};
    }
    return 1;
}

// Returns the number of the first running level quest in this order, or 0. AbandonQuest uses the
// result both as its test and as the quest number.
int RunningLevelQuest() {
    for (int quest : {5, 6, 7, 8, 9, 11, 12, 10, 13})
        if (LevelQuests[quest - LEVEL_QUEST_FIRST].id == quest) return quest;
    return 0;
}

// Quest 10 falls back to state 1 from any later state and loses its item. Quest 13 is affected in
// state 2 alone: kills and target are wiped, so the player must talk again to get a new target.
int ResetQuestOnDeath() {
    QuestStateRecord& q10 = LevelQuests[10 - LEVEL_QUEST_FIRST];
    if (q10.id == 10 && q10.state != 0) {
        q10.state = 1;
        DeleteItemsByCode(0x07010800);
    }
    QuestStateRecord& q13 = LevelQuests[13 - LEVEL_QUEST_FIRST];
    if (q13.id == 13 && q13.state == 2) {
        q13.state = 1;
        q13.kills = 0;
        q13.target = 0;
        MessageBoxWindow::ShowMessage(54);
        InventoryWindow::RecalcCharacterStats(0);
        RefreshQuestList();
    }
    return 1;
}

namespace {

void Restore106(QuestStateRecord& r) {
    switch (r.state) {
    case 0:
    case 1:
    case 2:
        SetTargetName("coldeye");
        break;
    case 3:
        // State 3 starts a full 1800 seconds each time it is restored, while states 4 and 5 below
        // resume with the time already used.
        StartQuestTimerIcon(QUEST_TIMER_GROUP, 1800, 0);
        SetTargetName("chaoscara");
        break;
    case 4:
    case 5:
        StartQuestTimerIcon(QUEST_TIMER_GROUP, r.timerTotal, r.timerUsed);
        SetTargetName("chaoscara");
        break;
    case 9:
    case 10:
    case 11:
        SetTargetName("Concentrated Magic Crystal");
        break;
    case 16:
    case 17:
        SetTargetName("Valento");
        break;
    default:
        break;
    }
}

// In the listed states the name is set and the saved timer resumes; any other state returns before
// either happens.
void Restore110(QuestStateRecord& r) {
    const char* name = nullptr;
    switch (r.state) {
    case 1:
    case 2:
        name = " Questionable document ";
        break;
    case 10:
    case 11:
        name = "Invaders";
        break;
    case 16:
    case 17:
    case 22:
    case 23:
        name = "Tulla";
        break;
    default:
        return;
    }
    SetTargetName(name);
    StartQuestTimerIcon(QUEST_TIMER_GROUP, r.timerTotal, r.timerUsed);
}

} // namespace

// Puts a saved quest back into its record, then rebuilds what the record does not hold: the timer
// icon and the target name. Numbers 60 to 79 go to the repeat quests. A null record or a number
// without a record gives 0 and changes nothing.
int RestoreQuest(int number, const sQUEST_PROGRESS* record) {
    if (!record) return 0;
    if (number >= 60 && number <= 79) return RestoreRepeatQuest(number, record);
    QuestStateRecord* r = QuestRecordOf(number);
    if (!r) return 0;
    *r = {};
    // A raw byte copy, so sQUEST_PROGRESS and QuestStateRecord must keep the same layout over the
    // copied size. The id is then set from the number, whatever the saved bytes held.
    std::memcpy(r, record, QuestRecordSize(number));
    r->id = number;
    if (number == 16) {
        // States 1 and 3 are the hunts, and a total of 0 means no timer was saved.
        if (r->timerTotal && (r->state == 1 || r->state == 3)) {
            StartQuestTimerIconOf(r, r->timerTotal, r->timerUsed);
            SetTargetName(QuestMonsterName(r->target));
        }
    } else if (number == 33 || number == 35 || number == 36 || number == 37) {
        if (r->state == 2 || r->state == 3 || r->state == 100) {
            // State 100 is accepted from the saved record but kept as 3, the state that a
            // completed hunt has in OnQuestMonsterKilled.
            if (r->state == 100) r->state = 3;
            // Zeros start the group timer afresh with its default duration; these quests do not
            // resume the time used.
            StartQuestTimerIcon(QUEST_TIMER_GROUP, 0, 0);
            SetTargetName(Level40TargetName(number, PlayerRace()));
        }
    } else if (number == 40) {
        if (r->state == 2 || r->state == 3) {
            StartQuestTimerIcon(QUEST_TIMER_GROUP, 0, 0);
            SetTargetName(QUEST40_FIELD28);
        } else if (r->state == 7 || r->state == 8) {
            StartQuestTimerIcon(QUEST_TIMER_GROUP, 0, 0);
            SetTargetName(QUEST40_FIELD31);
        }
    } else if (number >= 256 && number <= 261) {
        Restore106(*r);
    } else if (number >= 262 && number <= 269) {
        Restore110(*r);
    }
    return 1;
}

// Returns the running quest's number or 0, and copies its progress when out is given. The order
// sets the priority: the listed quests first, then the repeat quest, then the level-106 and
// level-110 quests. It is not a pure read, since it writes timer values into the records of quests
// 16 and 48.
int GetActiveQuest(sQUEST_PROGRESS* out) {
    static const int Order[] = {48, 16, 4,  1,  2,  5,  6,  7,  8,  9,  10, 11,
                                12, 13, 32, 33, 34, 35, 36, 37, 38, 40, 41};
    auto copy = [&](const QuestStateRecord& r, int number) {
        if (!out) return;
        *out = {};
        std::memcpy(out, &r, QuestRecordSize(number));
    };
    for (int number : Order) {
        QuestStateRecord* r = QuestRecordOf(number);
        if (!r->id) continue;
        if (number == 16 || number == 48) {
            const uint32_t code = number == 16 ? QUEST_TIMER_CHANGE_JOB4 : QUEST_TIMER_CHANGE_JOB5;
            // The search result counts from 1, with 0 for not found, hence the slot - 1. The times
            // are stored before the copy below so that the progress handed out carries the current
            // timer.
            if (const int slot = SkillWindow::FindRunningSkill(code)) {
                const SkillRecord& timer = RunningSkillList[slot - 1];
                r->timerTotal = timer.nDurationSec;
                r->timerUsed = timer.nElapsedSteps / LOGIC_STEPS_PER_SECOND;
            }
        }
        copy(*r, number);
        // The id is returned rather than the list's number because quests 2 and 3 share a record:
        // 2 stands in the list for both, and with quest 3 running the result is 3.
        return r->id;
    }
    if (RepeatQuestData.record.quest) {
        if (out) {
            *out = {};
            // Copies the whole repeat record, so it must never grow larger than sQUEST_PROGRESS.
            std::memcpy(out, &RepeatQuestData.record, sizeof RepeatQuestData.record);
        }
        return RepeatQuestData.record.quest;
    }
    for (QuestStateRecord* r : {&QuestWindow::quest106, &QuestWindow::quest110}) {
        if (!r->id) continue;
        copy(*r, r->id);
        return r->id;
    }
    return 0;
}

// Sets at most one flag, since the five conditions exclude each other by tier and, at tier 0, by
// race. The flags are zeroed first, so they all stay off without player data. The skill check
// stands last in its conditions and runs only when the cheaper tests have passed.
int UpdateClassQuestAvailability() {
    for (int32_t& flag : ClassQuestAvailable)
        flag = 0;
    if (!PlayerInfo) return 0;
    const int level = PlayerInfo->level;
    const int tier = PlayerInfo->classTier;
    const int race = PlayerRace();
    auto skillsLearned = [&]() { return AllTierSkillsLearned(tier); };
    ClassQuestAvailable[0] =
        ClassQuestSwitch[0] && race == RACE_T && level >= 20 && tier == 0 && QuestChangeJob1.id != 1;
    ClassQuestAvailable[1] = ClassQuestSwitch[1] && race == RACE_M && level >= 20 && tier == 0 &&
                             !IsQuestDone(2) && !IsQuestDone(3);
    ClassQuestAvailable[2] = ClassQuestSwitch[2] && level >= 40 && tier == 1 && QuestChangeJob3.id != 4 &&
                             !IsQuestDone(4) && skillsLearned();
    ClassQuestAvailable[3] =
        ClassQuestSwitch[3] && level > 59 && tier == 2 && QuestChangeJob4.id != 16 && skillsLearned();
    ClassQuestAvailable[4] =
        ClassQuestSwitch[4] && level > 79 && tier == 3 && QuestChangeJob5.id != 48 && skillsLearned();
    return 1;
}

int IsQuestNoticeShown() {
    return QuestNoticeShown;
}
// The new hold time is 5000 on from the present GameClock, so each dismissal starts the wait
// again.
int DismissQuestNotice() {
    QuestNoticeShown = 0;
    QuestNoticeHoldUntil = GameClock + 5000;
    LevelUpMarker = 0;
    return 1;
}

int32_t QuestItemWaiting = 0;
sITEM QuestItemCopy = {};

// Classes 5 to 8 and 10 are RACE_M. Every other code is RACE_T, including 0, which PlayerRace
// passes when there is no player data.
int RaceOfClass(int classCode) {
    return (classCode >= 5 && classCode <= 8) || classCode == 10 ? RACE_M : RACE_T;
}
int PlayerRace() {
    return RaceOfClass(PlayerInfo ? PlayerInfo->classCode : 0);
}

// Clears the records alone. Timer icons, quest items, the target name and the lists on the quest
// page stay until other code removes or rebuilds them.
int ClearQuestRecords() {
    QuestChangeJob1 = QuestChangeJob2 = QuestChangeJob3 = QuestChangeJob4 = QuestChangeJob5 = {};
    for (QuestStateRecord& r : LevelQuests)
        r = {};
    for (QuestStateRecord& r : QuestWindow::level40)
        r = {};
    QuestWindow::quest40 = QuestWindow::quest41 = QuestWindow::quest106 = QuestWindow::quest110 = {};
    RepeatQuestData.record = {};
    return 1;
}

namespace {

// The character's values read the rank quest's state through this.
[[maybe_unused]] const bool RunningQuestStateHookSet = [] {
    // The initialiser runs at program start, and the constant exists to make that happen; nothing
    // has to call it.
    RunningQuestStateHook = [](int number) {
        const QuestStateRecord* quest = QuestRecordOf(number);
        // The id is compared because records are shared: asking for quest 2 while quest 3 runs
        // gives 0. A running quest in state 0 gives 0 too, so the result can't tell the two apart.
        return quest && quest->id == number ? quest->state : 0;
    };
    return true;
}();

} // namespace
