// The button of a quest dialog's help box: by the box's type it looks at the quest's record and
// takes the quest's next step, asks its confirm box, gives its reward or tells the server.
#include "base/shell_state.h"
#include "gamedata/job_table.h"
#include "interface/interface_states.h"
#include "interface/item_flow.h"
#include "interface/message_box.h"
#include "interface/quest_box_links.h"
#include "interface/quest_list.h"
#include "interface/quest_progress.h"
#include "interface/progress_services.h"
#include "interface/quest_window.h"
#include "items/box_item_links.h"
#include "items/item_process_record.h"
#include "items/item_services.h"
#include "items/item_windows.h"
#include "messages/box_requests.h"
#include "net/connection_table.h"
#include "net/server_links.h"
#include "messages/game_save.h"
#include "net/quest_requests.h"
#include "messages/request_senders.h"
#include "skills/skill_services.h"
#include "sound/game_sound.h"
#include "gamedata/unit_info.h"
#include "world/char_restore.h"
#include "world/quest_allowances.h"
#include "world/warp_links.h"

#include <cstring>

namespace {

constexpr int REWARD_SOUND = 25;
constexpr int SOUND_VOLUME = 400;
constexpr int REWARD_WIDTH = 44, REWARD_HEIGHT = 88, REWARD_WEIGHT = 60;

// Without a player this reads as tier 0 and ClassCode as 0, the same as an unpromoted character,
// so callers can switch on both without a null test.
int Tier() {
    return PlayerInfo ? PlayerInfo->classTier : 0;
}
int ClassCode() {
    return PlayerInfo ? PlayerInfo->classCode : 0;
}
// Comes out negative when the character is overloaded. Without a player it is 0, so a check for a
// positive weight refuses.
int FreeWeight() {
    return PlayerInfo ? PlayerInfo->weightLimit - PlayerInfo->weight : 0;
}
bool Carries(uint32_t code) {
    return InventoryWindow::CountItems(code, 0) > 0;
}

// The class's title at a tier, for the promotion confirm boxes.
const char* TitleAt(int tier) {
    const sJOB_DATA* job = GetJobData(ClassCode(), tier);
    return job && job->displayName ? job->displayName : "";
}

// Opening a box advances no quest here. The accepted answer is carried out elsewhere: kinds 6, 46,
// 47 and 67 in AcceptQuestStep, kinds 1, 33 and 65 in FinishPromotionQuest.
void Confirm(int kind, const char* text = "") {
    MessageBoxWindow::OpenConfirmBox(kind, text);
}

void GiveStatPoints(int points) {
    if (PlayerInfo) PlayerInfo->questCode += points; // a player's free stat points
}

// Done: the quest's bit in its completion word, the finished list, and the record runs no more.
void Finish(QuestStateRecord& r, int quest, int32_t& word, int32_t bit) {
    word |= bit;
    FinishQuest(quest);
    // Only the id is cleared. The state keeps the value the caller gave it, and since the level
    // quest steps branch on state, a finished one at 3 does not fall back to its start box at 0.
    r.id = 0;
}

// A level quest's bit is kept in both of its words: the rewards read the one, the dialogs that
// offer the next level quest the other.
void FinishLevelQuest(QuestStateRecord& r, int quest, int32_t bit) {
    LevelQuestFlags |= bit;
    Finish(r, quest, QuestRewardFlags, bit);
}

// A reward item of 44 x 88 pixels and 60 weight: the weight first, then a free bag spot.
bool PlaceReward(int weight = REWARD_WEIGHT, int width = REWARD_WIDTH) {
    // Nothing is put in the bag: this only asks whether the reward would fit, and the callers then
    // tell the server. Free weight equal to the demand is enough, so 60 free passes for 60.
    if (FreeWeight() < weight) {
        MessageBoxWindow::ShowMessage(1);
        return false;
    }
    // A blank item with only its pixel size filled in is all the spot search is given; it is
    // dropped on return.
    sITEM reward = {};
    reward.pixelWidth = width;
    reward.pixelHeight = REWARD_HEIGHT;
    if (!InventoryWindow::FindFreeBagSpot(&reward)) {
        MessageBoxWindow::ShowMessage(0);
        return false;
    }
    PlayInterfaceSound(REWARD_SOUND, SOUND_VOLUME);
    return true;
}

// An item of that code as the bag would take it, to ask whether it fits.
bool Fits(uint32_t code) {
    sITEM item = {};
    const int row = FindItemTableIndex(code);
    if (row >= 0) item = ItemDefTable[row];
    // Written after the table row is copied, because the copy replaces the whole item. When the
    // table has no such row, the check runs on a blank item that carries just the code.
    item.info.code = code;
    return InventoryWindow::CheckRoomForItem(&item) != 0;
}

// The quest's items gathered by its dialog go to the server in the item-processing request.
void SendQuestExchange() {
    // Cleared first so that slots left unfilled hold zeros and not the keys of an earlier request.
    std::memset(&CraftRequest, 0, sizeof CraftRequest);
    int n = 0;
    for (const sQUEST_ITEM_KEY& key : QuestProcessItems) {
        // Empty keys are skipped without using up a slot, so the request is packed: codes A, 0, B
        // land in slots 0 and 1. Keys beyond ITEM_PROCESS_KEYS are left out, which keeps the
        // writes inside the request's arrays.
        if (!key.code || n >= ITEM_PROCESS_KEYS) continue;
        CraftRequest.codes[n] = key.code;
        CraftRequest.serials[n] = key.serial;
        CraftRequest.checksums[n] = key.checksum;
        ++n;
    }
    RequestCraft();
}

// Indexed by class code 1..11, with classes 7 and 8 sharing a weapon; another code gives 0. The
// result is only used to test for bag room.
uint32_t ClassRewardWeapon(int classCode) {
    static const uint32_t Weapons[12] = {0,          0x01010800, 0x01020800, 0x01060A00,
                                         0x01050900, 0x01080900, 0x01070A00, 0x01040900,
                                         0x01040900, 0x010A0900, 0x01090900, 0x010B0900};
    return classCode >= 1 && classCode <= 11 ? Weapons[classCode] : 0;
}

bool RaceTClass(int c) {
    return (c >= 0 && c < 5) || c == 9 || c == 11;
}

// The tier picks the promotion quest and the state of its record picks the step. A state without a
// case is waiting for something outside this dialog, so the button then only refreshes the list,
// as it does from tier 4 on.
void ClassChangeStep() {
    const int tier = Tier(), c = ClassCode();
    if (tier == 0) {
        if (RaceTClass(c)) {
            if (QuestChangeJob1.id == 0 && QuestChangeJob1.state == 0)
                Confirm(2);
            else if (QuestChangeJob1.state == 1)
                Confirm(1, TitleAt(1));
        } else if (QuestChangeJob2.state == 0) {
            // Quests 2 and 3 are the two branches of one promotion, so finishing either opens the
            // promotion box. While the branch runs its state is not 0 and the button asks nothing.
            if (!IsQuestDone(2) && !IsQuestDone(3))
                Confirm(6);
            else
                Confirm(1, TitleAt(1));
        }
    } else if (tier == 1) {
        QuestStateRecord& r = QuestChangeJob3;
        switch (r.state) {
        case 0:
            Confirm(14);
            break;
        case 2:
            // Room and weight are tested before anything is sent or deleted. A refusal drops the
            // state to 1, which has no case here, so the quest must bring it back to 2 before the
            // exchange can be tried again.
            if (!Fits(ClassRewardWeapon(c))) {
                r.state = 1;
                MessageBoxWindow::ShowMessage(0);
                break;
            }
            if (FreeWeight() < 35) {
                r.state = 1;
                MessageBoxWindow::ShowMessage(1);
                break;
            }
            SendQuestExchange();
            r.state = 3;
            DeleteItemsByCode(0x07010600);
            RefreshQuestWindow();
            break;
        case 4:
            Confirm(1, TitleAt(2));
            if (PlayerInfo) PlayerInfo->confirmWord = 0;
            break;
        default:
            break;
        }
    } else if (tier == 2 && QuestChangeJob3.id == 4 && QuestChangeJob3.state == 6) {
        // Reached only once the tier has risen to 2, so this closing step has to be tested before
        // the general tier 2 branch, which would otherwise go on to the next promotion quest.
        QuestChangeJob3.id = 0;
        FinishQuest(4);
        MessageBoxWindow::ShowMessage(27);
        InventoryWindow::RecalcCharacterStats(0);
    } else if (tier == 2) {
        QuestStateRecord& r = QuestChangeJob4;
        switch (r.state) {
        case 0:
            // Kills already in the record mean the hunt was begun before: it resumes at state 1
            // with a target picked, without asking the start box again.
            if (r.kills == 0) {
                Confirm(32);
            } else {
                r.state = 1;
                PickChangeJob4Target(&r);
            }
            break;
        case 2:
            // The picker receives the whole record while its state is still 2. Swapping these two
            // lines would show it state 3.
            PickChangeJob4Target(&r);
            r.state = 3;
            SaveGame();
            break;
        case 4:
        case 7:
            // State 7 is set by the item hand-in below, so the quest loops from 5 through 6 and 7
            // back to 5, with a target picked each time round.
            PickChangeJob4Target(&r);
            r.state = 5;
            break;
        case 6:
            // While HeldItem is in use nothing is deleted or sent and the state stays 6, so the
            // same button works once it is free.
            if (HeldItem.inUse) break;
            DeleteItemsByCode(0x07010D00);
            r.state = 7;
            SendAreaEventCommand(16, 0, 0);
            break;
        case 8:
            Confirm(33, TitleAt(3));
            break;
        default:
            break;
        }
    } else if (tier == 3) {
        QuestStateRecord& r = QuestChangeJob5;
        switch (r.state) {
        case 0:
            Confirm(64);
            break;
        case 2:
        case 4:
            PickChangeJob5Target(&r);
            r.state += 1;
            SaveGame();
            break;
        case 6:
            r.state = 7;
            break;
        case 7:
            // States 7 and 8 only send their step and leave the state alone, so pressing again
            // sends it again. State 9 below is different: it moves to 10 at once.
            SendQuestStep(
                MakeQuestStep(MSG_CLASS_QUEST_STEP, r.state, CLASS_QUEST_5, CLASS_QUEST_STEP_VALUE, 0));
            break;
        case 8:
            SendQuestStep(
                MakeQuestStep(MSG_CLASS_QUEST_CHEER, r.state, CLASS_QUEST_5, CLASS_QUEST_STEP_VALUE, 0));
            break;
        case 9:
            SendGameCommand(48, 9, 0, 0);
            r.state = 10;
            break;
        case 10:
            Confirm(65, TitleAt(4));
            break;
        default:
            break;
        }
    }
    RefreshQuestList();
}

QuestStateRecord& LevelRecord(int quest) {
    // No range check: the quest number must be one of the level quests, counted from
    // LEVEL_QUEST_FIRST. The callers here pass 5..13.
    return LevelQuests[quest - LEVEL_QUEST_FIRST];
}

// The level quests 5..9: their start box, and their reward of points at state 2.
void PointsQuestStep(int quest, int confirmKind, int stats, int skills, int message, int32_t bit) {
    // The points are paid here, without a server command. Type 13, for example, runs quest 8: box
    // 25, then 5 stat points, 1 skill point, message 47 and bit 0x04.
    QuestStateRecord& r = LevelRecord(quest);
    if (r.state == 0) {
        Confirm(confirmKind);
        return;
    }
    if (r.state != 2) return;
    GiveStatPoints(stats);
    SkillWindow::freePoints[0] += skills;
    PlayInterfaceSound(REWARD_SOUND, SOUND_VOLUME);
    MessageBoxWindow::ShowMessage(message);
    // Leaving state 2 is what stops a second press from paying the points again.
    r.state = 3;
    FinishLevelQuest(r, quest, bit);
}

void LevelQuest10Step() {
    QuestStateRecord& r = LevelRecord(10);
    if (r.state == 0) {
        Confirm(27);
    } else if (r.state == 1) {
        // The command goes out only when item 0x07010800 is not in the bag, but the quest moves on
        // either way, with its kill count started from zero.
        if (!Carries(0x07010800)) SendGameCommand(10, 0, 0, 0);
        r.state = 2;
        r.kills = 0;
    } else if (r.state == 3) {
        r.state = 4;
        FinishLevelQuest(r, 10, 0x10);
    }
}

void LevelQuest11Step() {
    QuestStateRecord& r = LevelRecord(11);
    if (r.state == 0) {
        Confirm(28);
    } else if (r.state == 2) {
        r.state = 3;
        FinishLevelQuest(r, 11, 0x20);
        InventoryWindow::RecalcCharacterStats(0);
        if (!Carries(0x07010700)) SendGameCommand(11, 0, 0, 0);
    }
}

void RecheckStatPoints() {
    // Reads both reward flag words, so a quest's bit must be set before this is called; both
    // callers run FinishLevelQuest first.
    if (PlayerInfo) CheckStatPoints(PlayerInfo, QuestRewardFlags2, QuestRewardFlags);
    InventoryWindow::RecalcCharacterStats(0);
}

void LevelQuest12Step() {
    QuestStateRecord& r = LevelRecord(12);
    switch (r.state) {
    case 0:
        Confirm(30);
        break;
    case 1:
        r.state = 2;
        break;
    case 3:
        // Either refusal leaves the state at 3, so the player can make room and press again. The
        // weight test only asks whether the limit is already reached; it does not count the item's
        // own weight.
        if (!Fits(0x07010C00)) {
            MessageBoxWindow::ShowMessage(0);
            break;
        }
        if (PlayerInfo && PlayerInfo->weight >= PlayerInfo->weightLimit) {
            MessageBoxWindow::ShowMessage(1);
            break;
        }
        // The request is sent before the three collected items are deleted, and state 4 keeps the
        // exchange from being repeated.
        SendQuestExchange();
        r.state = 4;
        for (uint32_t code : {0x07010900u, 0x07010A00u, 0x07010B00u})
            DeleteItemsByCode(code);
        break;
    case 4:
        FinishLevelQuest(r, 12, 0x40);
        r.state = 5;
        DeleteItemsByCode(0x07010C00);
        RecheckStatPoints();
        MessageBoxWindow::ShowMessage(52);
        break;
    default:
        break;
    }
}

void LevelQuest13Step() {
    QuestStateRecord& r = LevelRecord(13);
    if (r.state == 0) {
        Confirm(31);
    } else if (r.state == 1) {
        r.state = 2;
        InventoryWindow::RecalcCharacterStats(0);
    } else if (r.state == 3) {
        FinishLevelQuest(r, 13, 0x80);
        r.state = 4;
        DeleteItemsByCode(0x07010D00);
        RecheckStatPoints();
        MessageBoxWindow::ShowMessage(53);
    }
}

// The level-40 hunting quests 32..38: their start box, and their reward at state 100.
void Level40Step(int quest) {
    // The quest must be 32..38, which gives index 0..6. The same offset picks the start box, so
    // quest 34 opens kind 39.
    QuestStateRecord& r = QuestWindow::level40[quest - 32];
    if (r.state == 0) {
        Confirm(37 + quest - 32);
        return;
    }
    if (r.state != 100) return;
    if (!PlaceReward()) {
        // Without room the quest goes back to an earlier state (32 and 38 to 2, 34 to 1, the
        // others to 3) and has to reach 100 again before the reward is retried.
        r.state = quest == 32 || quest == 38 ? 2 : quest == 34 ? 1 : 3;
        return;
    }
    const int x = quest == 34 ? 10 : quest == 37 ? 20 : 0;
    SendGameCommand(quest, 2, x, 0);
    if (quest == 34) DeleteItemsByCode(0x07010E00);
    // Only these four quests take down a timer icon when they finish.
    if (quest == 33 || quest == 35 || quest == 36 || quest == 37)
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
    // The group's done bits are the ones the level-40 dialog counts to find the next quest.
    Finish(r, quest, QuestRewardFlags2, 1 << (quest - 32));
    // Saved last, after the items are gone and the done bit is set.
    SaveGame();
}

void Level100Step() {
    QuestStateRecord& r = QuestWindow::quest40;
    switch (r.state) {
    case 0:
        Confirm(45, "Ảo tượng Fury");
        break;
    case 1:
        r.state = 2;
        break;
    case 3:
    case 4:
    case 8:
    case 9:
    case 10:
    case 11:
        // Without a victory, box 47 leads to the zone move, where AcceptQuestStep steps 3, 8 and
        // 10 up by one and sends state / 5 + 1: 3 becomes 4 and sends 1, 8 becomes 9 and sends 2,
        // 10 becomes 11 and sends 3. With a victory the state advances and the player is warped to
        // field 21.
        if (!QuestWindowState.victory) {
            Confirm(47);
        } else {
            ++r.state;
            WarpToField(21);
            // Each victory pays for one step; left set, it would carry the next stage past its
            // fight.
            QuestWindowState.victory = 0;
        }
        break;
    case 5:
        r.state = 6;
        TalkQuest40Npc();
        break;
    case 13:
        // Saying no, or lacking room or weight, puts the state back to 12, where
        // ChooseLevel100Reward accepts a choice again.
        Confirm(46, GetRepeatQuestName());
        break;
    default:
        break;
    }
}

// Only the step from 1 to 2 is taken here. The other states open a box or send a command and keep
// their state, so a repeated press repeats the request.
void Level103Step() {
    QuestStateRecord& r = QuestWindow::quest41;
    switch (r.state) {
    case 0:
        Confirm(63, "Specimen of Evil");
        break;
    case 1:
        r.state = 2;
        break;
    case 3:
        SendGameCommand(41, 3, 0, 41);
        break;
    case 4:
        Confirm(63, "Stone that absorbs evil power");
        break;
    case 5:
    case 9:
        SendGameCommand(41, r.state, 0, 0);
        break;
    case 6: {
        const int stones = InventoryWindow::CountItems(0x07011300, 0);
        // Sends how many are still short of 7, counting both item codes: 2 of 0x07011100 and 3 of
        // 0x07011300 give 7 - 2 - 3 = 2. Nothing is sent once all 7 are 0x07011300.
        if (stones != 7) SendGameCommand(41, 6, 7 - InventoryWindow::CountItems(0x07011100, 0) - stones, 0);
        break;
    }
    case 7:
        SendGameCommand(41, 7, 0, 42);
        break;
    case 8:
        Confirm(63, "For the continent");
        break;
    case 10:
        // Sends the kills still to go, 18 for 12 out of 30, unless the 8 items are carried or the
        // count is complete.
        if (InventoryWindow::CountItems(0x07011200, 0) != 8 && r.kills != r.killsNeeded)
            SendGameCommand(41, 10, r.killsNeeded - r.kills, 0);
        break;
    case 11: {
        const int c = ClassCode();
        const int weight = c == 7 || c == 8 || c == 10 ? 104 : 152;
        sITEM reward = {};
        reward.pixelWidth = 66;
        reward.pixelHeight = REWARD_HEIGHT;
        if (!InventoryWindow::FindFreeBagSpot(&reward)) {
            MessageBoxWindow::ShowMessage(0);
            break;
        }
        // Stricter than PlaceReward: reaching the limit exactly is refused, so 348 + 152 against a
        // limit of 500 fails. Without a player it is refused too.
        if (!PlayerInfo || PlayerInfo->weight + weight >= PlayerInfo->weightLimit) {
            MessageBoxWindow::ShowMessage(1);
            break;
        }
        SendGameCommand(41, 11, 0, 43);
        break;
    }
    default:
        break;
    }
}

void DailyQuestStep(int type) {
    sREPEAT_QUEST_RECORD& r = RepeatQuestData.record;
    if (r.state == 0) {
        Confirm(67, "Daily Quest");
        return;
    }
    if (r.state != 2) return;
    // Only types 80..82 need a bag spot, with a weight of just 1. A refusal returns before the
    // timer is removed, so the quest stays at state 2 and can be reported later.
    if (type >= 80 && type <= 82 && !PlaceReward(1)) return;
    SkillWindow::RemoveRunningSkill(QUEST_TIMER_REPEAT);
    RefreshQuestList();
    const sDAILY_QUEST_REPORT report = BuildDailyQuestReport();
    if (lpConnData) lpConnData->Send(&report, sizeof report, 1);
}

void HistoryQuestStep() {
    static const char* const Names[6] = {"Lovers of history 1", "Lovers of history 2", "Ring purification 1",
                                         "Ring purification 2", "Eternal Love 1",      "Eternal Love 2"};
    const int s = QuestWindow::quest106.state;
    // The states run in threes: a multiple of 3 offers a part, the next waits, the one after
    // reports it. State 9 offers Names[3]. The limit of 15 keeps the index within the six names.
    if (s >= 0 && s <= 15 && s % 3 == 0) {
        Confirm(69, Names[s / 3]);
        return;
    }
    switch (s) {
    case 2:
        SendGameCommand(256, 2, 0, 0);
        break;
    case 5:
        SendGameCommand(257, 5, 0, 0);
        break;
    case 8:
        SendGameCommand(258, 8, 0, 0);
        DeleteItemsByCode(0x07012B00);
        break;
    case 11:
        SendGameCommand(258, 11, 0, 0);
        DeleteItemsByCode(0x07012C00);
        break;
    case 14:
    case 17:
        SendGameCommand(s == 14 ? 260 : 261, s, 0, 0);
        DeleteItemsByCode(0x07012D00);
        break;
    default:
        break;
    }
}

void AncientWarStep() {
    static const char* const Names[8] = {
        "War of the Ancient", "Questionable document", "Report delivery", "Invaders chopped up",
        "clever newter",      "Manufacturing bomb",    "Delivery bomb",   "Destroyed destruction weapon"};
    const int s = QuestWindow::quest110.state;
    // Eight parts of three states each, so 23 is the last. State 5 reports part 1 with command 262
    // + 1 = 263, and states such as 4 do nothing.
    if (s < 0 || s > 23) return;
    if (s % 3 == 0)
        Confirm(70, Names[s / 3]);
    else if (s % 3 == 2)
        SendGameCommand(262 + s / 3, s, 0, 0);
}

} // namespace

sDAILY_QUEST_REPORT BuildDailyQuestReport() {
    const sREPEAT_QUEST_RECORD& r = RepeatQuestData.record;
    const int32_t kills[3] = {RepeatKillNumber(0), RepeatKillNumber(1), RepeatKillNumber(2)};
    return MakeDailyQuestReport(r.targets[0].count, r.quest, r.doneFlag, r.specialDoneFlag, kills);
}

int ChooseLevel100Reward(int row) {
    QuestStateRecord& r = QuestWindow::quest40;
    // A choice is taken only while the quest waits at state 12; at another state the hovered row
    // is ignored.
    if (r.state != 12 || row < 1) return 0;
    // Stored before the state moves on, because the reward box takes its name from this choice and
    // GiveLevel100Reward sends it to the server.
    QuestWindowState.choice = row;
    const sITEM* reward = FindLevel100Reward(row);
    LogRewardItemChoice(&r, reward ? reward->itemCode : 0);
    r.state = 13;
    RefreshQuestWindow();
    return 1;
}

int LogRewardItemChoice(const void*, uint32_t) {
    return 1;
}

// The type is not the quest number throughout: 10..16 stand for quests 5..11, and 18 and 19 for 12
// and 13, while 32..38, 40 and 41 match their quests. A known type returns 1 even if its step
// refused or did nothing; 17 has no case and returns 0.
int RunQuestDialogStep(int type) {
    switch (type) {
    case 2:
        ClassChangeStep();
        return 1;
    case 6:
        // The event help box asks for the wing exchange only when the check found everything.
        if (const char* wing = ChosenWingName()) Confirm(9, wing);
        return 1;
    case 10:
        PointsQuestStep(5, 22, 5, 0, 45, 0x01);
        return 1;
    case 11:
        PointsQuestStep(6, 23, 0, 1, 46, 0x02);
        return 1;
    case 12:
        PointsQuestStep(7, 24, 0, 1, 46, 0x02);
        return 1;
    case 13:
        PointsQuestStep(8, 25, 5, 1, 47, 0x04);
        return 1;
    case 14:
        PointsQuestStep(9, 26, 5, 2, 48, 0x08);
        return 1;
    case 15:
        LevelQuest10Step();
        return 1;
    case 16:
        LevelQuest11Step();
        return 1;
    case 18:
        LevelQuest12Step();
        return 1;
    case 19:
        LevelQuest13Step();
        return 1;
    case 40:
        Level100Step();
        return 1;
    case 41:
        Level103Step();
        return 1;
    case 256:
        HistoryQuestStep();
        return 1;
    case 262:
        AncientWarStep();
        return 1;
    default:
        break;
    }
    if (type >= 32 && type <= 38) {
        Level40Step(type);
        return 1;
    }
    if (type >= 60 && type <= 82) {
        DailyQuestStep(type);
        return 1;
    }
    return 0;
}
