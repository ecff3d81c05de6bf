/*
 * Drives the level-40 group, the level-100, 103, 106 and 110 quests and the repeatable kill
 * quests. Each quest keeps a record whose state number picks the next step and the text file to
 * show. A talk with an NPC checks level and quest slot first, may then move the state on from
 * finished-step flags, carried items or kill counts, and opens the matching text. The
 * finished-step flags are only read here. The reward picker of the level-100 quest shares one
 * choice between drawing, mouse input and text, and its pictures must be loaded before they are
 * drawn.
 */
#include "interface/quest_window.h"

#include "base/input_state.h"
#include "base/shell_state.h"
#include "d3d9.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "interface/progress_services.h"
#include "interface/quest_list.h"
#include "items/item_services.h"
#include "net/chat_log.h"
#include "messages/net_services.h"
#include "skills/skill_services.h"
#include "units/unit.h"
#include "gamedata/unit_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Indexed by quest number minus 32, so quests 32 to 38 use entries 0 to 6. The searches over the
// group stop after those seven.
QuestStateRecord QuestWindow::level40[8] = {};
QuestStateRecord QuestWindow::quest40 = {};
QuestStateRecord QuestWindow::quest41 = {};
QuestStateRecord QuestWindow::quest106 = {};
QuestStateRecord QuestWindow::quest110 = {};
sQUEST_WINDOW_STATE QuestWindowState = {};
int32_t QuestLeftArrowPressed = 0;
int32_t QuestRightArrowPressed = 0;
sREPEAT_QUEST_DATA RepeatQuestData = {};

namespace {

// Both lines take the name first and the number second; the snprintf calls pass them in that
// order, so a reworded text must keep %s before %d.
const char* const KILL_ORDER = "<Nhiệm vụ> Hãy tiêu diệt %s %d";
const char* const KILL_DONE = "<Nhiệm vụ> Đã tiệu diệt được %s : %d";

// Without player info the level reads as 0, which fails each minimum-level check below but counts
// as under 40 in the level-40 talk.
int Level() {
    return PlayerInfo ? PlayerInfo->level : 0;
}

// Puts the quest text folder in front of the bare file name and passes the kind through unchanged.
// The result is whatever OpenQuestText returns, and the talk functions hand it on.
int ShowFile(int kind, const char* name) {
    char path[128];
    std::snprintf(path, sizeof path, "image\\Dovarada\\Quest\\%s", name);
    return OpenQuestText(kind, path);
}

// Copies through "%s" so that a percent sign in a name is not read as a format, and cuts a name
// that is too long for the buffer.
void SetName(const char* name) {
    std::snprintf(QuestTargetName, sizeof QuestTargetName, "%s", name);
}

// Sets up a kill hunt: clears the old texts, starts the group timer, stores target and need, then
// shows the order. It touches neither the state nor the kill counter of the record.
void StartHunt(QuestStateRecord& r, int target, const char* name, int kills) {
    QuestWindowState.workText[0] = 0;
    QuestTargetName[0] = 0;
    StartGroupTimerIcon();
    r.target = target;
    SetName(name);
    r.killsNeeded = static_cast<int16_t>(kills);
    char line[256];
    // The line is built from QuestTargetName, so SetName has to run first.
    std::snprintf(line, sizeof line, KILL_ORDER, QuestTargetName, kills);
    MessageBoxWindow::ShowText(line);
}

// The repeat quests' target names, row quest - 60.
const char* const RepeatNameTable[20][3] = {
    {"Doral", " ", " "},
    {"Doral", " ", " "},
    {"Cokris", "PlantLord", " "},
    {"Bee Dog", "Devilish Tree", " "},
    {"Skeleton Archer", "Crypt", " "},
    {"Mighty Goblin", "Head Cutter", " "},
    {"Slaughter", "SandLem", " "},
    {"Figon", "Stone Giant", " "},
    {"Spider Trooper", " ", " "},
    {"Vampiric Machine", " ", " "},
    {"Runic Guardian", "D-Machine", " "},
    {"Turtle Cannon", "Incubus Summoner", " "},
    {"Chaoscara", " ", " "},
    {"Hell Hound", "Dark Guard", " "},
    {"Bloody Knight", "Seto", " "},
    {"Revived Mecanician", "Revived Fighter", "Undead King Hopy"},
    {"Revived Archer", "Revived Pikeman", "HoboGolem"},
    {"Revived Magician", "Revived Atalanta", " "},
    {"Revived Priesstess", "Undead Miner", "Tarantulika"},
    {"Ice Serpent", "LTechnician", "ISoldier"},
};
// Per repeat quest: the needs and the kill numbers of its targets (0: no such target).
struct sREPEAT_ROW {
    // A need of 0 counts as met at once, since 0 < 0 is false in OnRepeatQuestKill. That lets a
    // quest with one target complete without the other two.
    int16_t needs[3];
    // The numbers a killed monster is compared with. An entry of 0 is skipped there, so it matches
    // no kill.
    int16_t kills[3];
};
// Row quest - 60, with columns in the same order as RepeatNameTable. Quest 62 is row 2: 20 kills
// of number 51 (Cokris) and 10 of number 52 (PlantLord).
const sREPEAT_ROW RepeatRows[20] = {
    {{30, 0, 0}, {50, 0, 0}},     {{30, 0, 0}, {50, 0, 0}},     {{20, 10, 0}, {51, 52, 0}},
    {{16, 10, 0}, {53, 54, 0}},   {{30, 30, 0}, {55, 56, 0}},   {{30, 20, 0}, {57, 3, 0}},
    {{20, 30, 0}, {58, 59, 0}},   {{30, 20, 0}, {21, 22, 0}},   {{40, 0, 0}, {60, 0, 0}},
    {{50, 0, 0}, {61, 0, 0}},     {{25, 30, 0}, {62, 14, 0}},   {{20, 30, 0}, {63, 64, 0}},
    {{10, 0, 0}, {65, 0, 0}},     {{30, 20, 0}, {66, 67, 0}},   {{20, 20, 0}, {68, 69, 0}},
    {{20, 20, 15}, {70, 71, 72}}, {{20, 20, 20}, {73, 74, 75}}, {{25, 25, 0}, {76, 77, 0}},
    {{20, 20, 20}, {90, 91, 92}}, {{20, 20, 10}, {93, 94, 95}},
};

// Returns null outside 60..79. That covers quest 0, meaning none chosen, so callers use the null
// as their test for a repeat quest.
const sREPEAT_ROW* RepeatRow(int quest) {
    if (quest < 60 || quest > 79) return nullptr;
    return &RepeatRows[quest - 60];
}

} // namespace

// Puts the quest records, the window state and the repeat data back to their start values. It also
// refills the repeat names, which clearing RepeatQuestData has just wiped.
void ResetQuestWindow() {
    for (QuestStateRecord& r : QuestWindow::level40)
        r = {};
    QuestWindow::quest40 = QuestWindow::quest41 = QuestWindow::quest106 = QuestWindow::quest110 = {};
    QuestWindowState = {};
    QuestLeftArrowPressed = QuestRightArrowPressed = 0;
    RepeatQuestData = {};
    // Must follow the clearing, because 0 is a real kind: TalkRepeatQuestNpc stores 0, 1 or 2.
    RepeatQuestData.kind = -1;
    // Rows from 20 on get a single space, so the copy never reads past the 20 rows of
    // RepeatNameTable.
    for (int row = 0; row < REPEAT_NAME_ROWS; ++row)
        for (int n = 0; n < 3; ++n)
            std::snprintf(RepeatQuestData.names[row][n], REPEAT_NAME_SIZE, "%s",
                          row < 20 ? RepeatNameTable[row][n] : " ");
}

namespace {
// The tables are filled when the process starts, as the object's construction did.
struct RepeatTablesInit {
    // Static objects of one source file are initialised from top to bottom. Standing below the
    // records, this runs after them, so their own initialisation cannot undo the reset.
    RepeatTablesInit() { ResetQuestWindow(); }
} RepeatTablesAtStart;
} // namespace

// ---- The level-40 group ----

const char* Level40TargetName(int quest, int race) {
    // Any race other than RACE_M gets the second name. The names must agree with the targets in
    // StartLevel40Hunt: quests 33, 35 and 36 differ by race, while 37 has one target for both.
    const bool m = race == RACE_M;
    switch (quest) {
    case 33:
        return m ? "Thỏ rừng" : "Sừng gai";
    case 35:
        return m ? "Hắc tinh" : "Độc tinh";
    case 36:
        return m ? "Hủ cốt" : "Khô cốt";
    case 37:
        return "Độc nhãn ";
    default:
        return "";
    }
}

// A nonzero id marks a record as running. The first such record is returned, or null when there is
// none.
QuestStateRecord* RunningLevel40Record() {
    for (int i = 0; i < 7; ++i)
        if (QuestWindow::level40[i].id) return &QuestWindow::level40[i];
    return nullptr;
}

// Also counts the level-100 quest as part of the group. A refusal shows message 51, so calling
// this is not a silent test.
int IsLevel40GroupFree() {
    if (!RunningLevel40Record() && !QuestWindow::quest40.id) return 1;
    MessageBoxWindow::ShowMessage(51);
    return 0;
}

// Starts the hunt of an accepted quest and returns 1 only if it did. Quest 33 is row 1: race M
// hunts target 42, the other race target 41, both with 5 kills. Rows with 0 kills (32, 34, 38) are
// quests without a hunt.
int StartLevel40Hunt(int quest) {
    struct sHUNT {
        int targetT, targetM, kills;
    };
    static const sHUNT Hunts[7] = {{0, 0, 0},    {41, 42, 5},  {0, 0, 0}, {44, 43, 5},
                                   {46, 45, 10}, {47, 47, 10}, {0, 0, 0}};
    // Must come before the lookups, as quest - 32 indexes both the table and the records.
    if (quest < 32 || quest > 38) return 0;
    const sHUNT& hunt = Hunts[quest - 32];
    QuestStateRecord& r = QuestWindow::level40[quest - 32];
    if (!hunt.kills || r.state != 1) return 0;
    const int race = PlayerRace();
    StartHunt(r, race == RACE_M ? hunt.targetM : hunt.targetT, Level40TargetName(quest, race), hunt.kills);
    // Leaving state 1 keeps the next talk from starting the hunt again; it shows the progress text
    // instead.
    r.state = 2;
    return 1;
}

// Phase 0 is a talk with the quest giver, phase 1 one with a helper NPC. questIndex is the step,
// counted from 1, that the helper belongs to, with 0 for any step; npcRace 0 means either race.
// The current quest comes from the finished-step flags, not from the caller.
int TalkLevel40QuestNpc(int phase, int questIndex, int npcRace) {
    if (HelpBoxWindow::IsOpen()) return 0;
    if (!IsQuestSlotFree(0)) return 0;
    // From level 40 on the group is closed. A talk with the giver clears records still running,
    // with their timer and the three quest items, and shows the closing text even if nothing was
    // running. Helpers do nothing.
    if (Level() >= 40) {
        if (phase == 0) {
            for (int i = 0; i < 7; ++i) {
                if (!QuestWindow::level40[i].id) continue;
                QuestWindow::level40[i] = {};
                SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
                DeleteItemsByCode(0x07010E00);
                DeleteItemsByCode(0x07010F00);
                DeleteItemsByCode(0x07011000);
            }
            ShowFile(39, "haQuestLevel_Over.sin");
        }
        return 1;
    }
    const int race = PlayerRace();
    QuestWindowState.race = race;
    QuestWindowState.npcRace = npcRace;
    int done = 0;
    // Counts the set bits among the lowest seven. With bits 0 to 2 set, done is 3 and the quest is
    // 32 + 3 = 35. Only the number of set bits matters, not which ones.
    for (int bit = 0; bit < 7; ++bit)
        done += (HighQuestFlags >> bit) & 1;
    QuestWindowState.level40Done = done;
    if (done >= 7) return 1;
    // A helper of another step stays silent: step 3 is answered only while done is 2, which is
    // quest 34.
    if (questIndex && questIndex != done + 1) return 1;
    const int quest = 32 + done;
    QuestStateRecord& r = QuestWindow::level40[done];
    const bool raceNpc = npcRace == 0 || npcRace == race;
    const char* tm = race == RACE_M ? "_M" : "_T";
    char file[64];
    // Appends the race suffix only where asked: "haQuestterrified_Bstart" becomes
    // "haQuestterrified_Bstart_M.sin" for race M and "_T.sin" otherwise.
    auto show = [&](const char* stem, bool byRace) {
        std::snprintf(file, sizeof file, "%s%s.sin", stem, byRace ? tm : "");
        return ShowFile(quest, file);
    };
    if (phase == 1) {
        switch (quest) {
        case 32:
            // Hands the item over to the helper. State 2 then lets the giver close the quest in
            // the phase 0 branch below.
            if (raceNpc && r.state >= 1 && InventoryWindow::CountItems(0x07010F00, 0)) {
                DeleteItemsByCode(0x07010F00);
                r.state = 2;
                show("haQuesttired_Apass", false);
            }
            break;
        case 34:
            if (raceNpc && r.state >= 1 && InventoryWindow::CountItems(0x07010E00, 0)) {
                RefreshQuestList();
                r.state = 100;
                show("haQuestcandy_Cend", false);
            }
            break;
        case 35:
        case 36:
            // Requires state 3, one past the state 2 that StartLevel40Hunt sets, so a hunt that
            // has only begun gets no answer here.
            if (raceNpc && r.state == 3) {
                r.state = 100;
                show(quest == 35 ? "haQuestGoblin_Dend" : "haQuestundead_Eend", false);
            }
            break;
        case 38:
            // Takes two talks. The first finds the item and moves to state 2 without a text; the
            // second takes the item and ends the quest. Testing state 2 first keeps one talk from
            // doing both steps.
            if (r.state == 2) {
                DeleteItemsByCode(0x07011000);
                r.state = 100;
                show("haQuesthammer_Gend", false);
            } else if (r.state >= 1 && InventoryWindow::CountItems(0x07011000, 0)) {
                r.state = 2;
                RefreshQuestList();
            }
            break;
        default:
            break; // 33 and 37 answer only their giver
        }
        return 1;
    }
    // An accepted hunt starts here and shows its order instead of a quest text, which is why
    // quests 33, 35, 36 and 37 have no branch for state 1 below.
    if (StartLevel40Hunt(quest)) return 1;
    switch (quest) {
    case 32:
        if (r.state == 0)
            show("haQuesttired_Astart", false);
        else if (r.state == 1)
            show("haQuesttired_Apass1", false);
        else if (r.state == 2) {
            RefreshQuestList();
            // 100 marks the quest as ended. No branch of this switch answers it, so the giver
            // stays silent while the flags still point to this quest.
            r.state = 100;
            show("haQuesttired_Aend", false);
        }
        break;
    case 33:
        if (r.state == 0)
            show("haQuestterrified_Bstart", true);
        else if (r.state == 2)
            show("haQuestterrified_Bpass", true);
        else if (r.state == 3) {
            r.state = 100;
            show("haQuestterrified_Bend", false);
        }
        break;
    case 34:
        if (r.state == 0)
            show("haQuestcandy_Cstart", true);
        else if (r.state == 1)
            show("haQuestcandy_Cpass", false);
        break;
    case 35:
        if (r.state == 0)
            show("haQuestGoblin_Dstart", true);
        else if (r.state == 2)
            show("haQuestGoblin_Dpass", true);
        break;
    case 36:
        if (r.state == 0)
            show("haQuestundead_Estart", true);
        else if (r.state == 2)
            show("haQuestundead_Epass", true);
        break;
    case 37:
        if (r.state == 0)
            show("haQuestcyclops_Fstart", false);
        else if (r.state == 2)
            show("haQuestcyclops_Fpass", false);
        else if (r.state == 3) {
            r.state = 100;
            show("haQuestcyclops_Fend", false);
        }
        break;
    case 38:
        if (r.state == 0)
            show("haQuesthammer_Gstart", false);
        else if (r.state == 1)
            show("haQuesthammer_Gpass", false);
        break;
    default:
        break;
    }
    return 1;
}

// Event 1014 is the giver; 1015 to 1022 are helpers of steps 1, 3, 4, 5 and 7. Steps 1, 3 and 4
// have one helper per race, and the pair 1017/1018 has race M first while the other two pairs have
// race T first. Returns 0 for other events.
int OnLevel40NpcEvent(int event) {
    switch (event) {
    case 1014:
        return TalkLevel40QuestNpc(0, 0, 0);
    case 1015:
        return TalkLevel40QuestNpc(1, 1, RACE_T);
    case 1016:
        return TalkLevel40QuestNpc(1, 1, RACE_M);
    case 1017:
        return TalkLevel40QuestNpc(1, 3, RACE_M);
    case 1018:
        return TalkLevel40QuestNpc(1, 3, RACE_T);
    case 1019:
        return TalkLevel40QuestNpc(1, 4, RACE_T);
    case 1020:
        return TalkLevel40QuestNpc(1, 4, RACE_M);
    case 1021:
        return TalkLevel40QuestNpc(1, 5, 0);
    case 1022:
        return TalkLevel40QuestNpc(1, 7, 0);
    default:
        return 0;
    }
}

// ---- The level-100 quest ----

int TalkQuest40Npc() {
    // Bit 7 marks this quest as finished, so its NPC no longer answers.
    if (HighQuestFlags & 0x80) return 0;
    if (Level() < 100 || !IsQuestSlotFree(40) || IsRepeatQuestChosen()) return 0;
    // Allows Draw to show the reward weapon once a choice has been made.
    QuestWindowState.shown = 1;
    QuestStateRecord& r = QuestWindow::quest40;
    // Indexed by state. The null entries 1, 3, 6, 8 and 11 are the states with their own case
    // below, because those do more than show a text.
    static const char* const Texts[] = {
        "100LVQuest_1Start.sin", nullptr, "100LVQuest_2pass.sin", nullptr, "100LVQuest_3Pass.sin",
        "100LVQuest_4Start.sin", nullptr, "100LVQuest_4Pass.sin", nullptr, "100LVQuest_5Pass.sin",
        "100LVQuest_6Start.sin", nullptr, "100LVQuest_7End.sin"};
    switch (r.state) {
    case 1:
        StartHunt(r, 48, "Quái vật tại Nhà máy Perum", 50);
        ShowFile(40, "100LVQuest_2Start.sin");
        SaveGame();
        break;
    case 3:
        // States 3 and 8 drop the timer icon that StartHunt put up before the next text is shown.
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
        ShowFile(40, "100LVQuest_3Start.sin");
        SaveGame();
        break;
    case 6:
        StartHunt(r, 49, "Quái vật tại Thung lũng Gallubia", 100);
        // Set before the refresh and the save, so that both run with the new state in place.
        r.state = 7;
        RefreshQuestList();
        SaveGame();
        break;
    case 8:
        SkillWindow::RemoveRunningSkill(QUEST_TIMER_GROUP);
        ShowFile(40, "100LVQuest_5Start.sin");
        SaveGame();
        break;
    case 11:
        ShowFile(40, "100LVQuest_6Pass.sin");
        SaveGame();
        break;
    default:
        // The range test guards the table: state 13, where the reward is picked, lies just past
        // its end and shows no text here.
        if (r.state >= 0 && r.state <= 12 && Texts[r.state]) ShowFile(40, Texts[r.state]);
        break;
    }
    return 1;
}

// Counts only in states 4, 9 and 11; otherwise it returns 0 and changes nothing. The victory mark
// stays set until Init or ResetQuestWindow clears it.
int OnQuest40Victory() {
    const int s = QuestWindow::quest40.state;
    if (s != 4 && s != 9 && s != 11) return 0;
    QuestWindowState.victory = 1;
    ShowFile(40, "100LVQuest_Victory.sin");
    return 1;
}

// A nonzero argument shows the ending text. Otherwise the text follows the chosen weapon, so
// choice 3 opens haQuestFuryItem3.sin; a choice outside 1..10 returns 0.
int ShowQuest40RewardText(int final) {
    if (final) return ShowFile(40, "100LVQuest_7End.sin");
    QuestWindowState.quest41RewardShown = 1;
    const int choice = QuestWindowState.choice;
    if (choice < 1 || choice > 10) return 0;
    char file[64];
    std::snprintf(file, sizeof file, "haQuestFuryItem%d.sin", choice);
    return ShowFile(40, file);
}

namespace {

constexpr int QUEST_IMAGE_COUNT = 14;
// Choices 1..10, then the arrows and their pressed forms.
IDirect3DTexture9* QuestWindowImages[QUEST_IMAGE_COUNT] = {};
// Positions in the file list of Init. The ten weapons come first, so reordering that list means
// changing these too.
constexpr int QUEST_IMG_LEFT = 10, QUEST_IMG_RIGHT = 11, QUEST_IMG_LEFT_DOWN = 12, QUEST_IMG_RIGHT_DOWN = 13;

} // namespace

// Can be called again: each slot gives up its old picture before taking a new one. It also clears
// the work text and the victory mark, but leaves the records and the reward choice alone.
int QuestWindow::Init() {
    static const char* const Files[QUEST_IMAGE_COUNT] = {
        "image\\Dovarada\\Items\\Weapon\\itwa120.bmp", "image\\Dovarada\\Items\\Weapon\\itwc120.bmp",
        "image\\Dovarada\\Items\\Weapon\\itwh121.bmp", "image\\Dovarada\\Items\\Weapon\\itwp121.bmp",
        "image\\Dovarada\\Items\\Weapon\\itws122.bmp", "image\\Dovarada\\Items\\Weapon\\itws223.bmp",
        "image\\Dovarada\\Items\\Weapon\\itwt121.bmp", "image\\Dovarada\\Items\\Weapon\\itwm121.bmp",
        "image\\Dovarada\\Items\\Weapon\\itwd121.bmp", "image\\Dovarada\\Items\\Weapon\\itwn121.bmp",
        "image\\Dovarada\\shopall\\LeftArrow.bmp",     "image\\Dovarada\\shopall\\RightArrow.bmp",
        "image\\Dovarada\\Inven\\LeftArrow.bmp",       "image\\Dovarada\\Inven\\RightArrow.bmp",
    };
    // A new game's device takes new pictures; the old ones go first.
    for (int i = 0; i < QUEST_IMAGE_COUNT; ++i) {
        // The next line overwrites the pointer, so the released texture is not used again. Slots
        // still empty on the first call are skipped.
        if (QuestWindowImages[i]) QuestWindowImages[i]->Release();
        QuestWindowImages[i] = LoadImageTexture(Files[i]);
    }
    std::memset(QuestWindowState.workText, 0, sizeof QuestWindowState.workText);
    QuestWindowState.victory = 0;
    return 1;
}

// Draws two independent parts: the weapon needs shown and a valid choice, the arrows need state
// 13.
int QuestWindow::Draw() {
    const sQUEST_WINDOW_STATE& s = QuestWindowState;
    const bool choosing = quest40.state == 13;
    // The reward weapon's picture, in the size of its kind.
    // Mend: an eleventh choice was let through to the picture table, whose eleventh picture is the
    // left arrow: it would be drawn as the reward. Only the ten weapons are drawn.
    if (s.shown && s.choice >= 1 && s.choice <= QUEST40_REWARD_CHOICES) {
        // Most weapons are 44 by 88. Choice 2 is 44 by 66, choice 7 is 22 by 88 and choice 10 is
        // 66 by 44.
        int w = 44, h = 88;
        if (s.choice == 2) h = 66;
        if (s.choice == 7) w = 22;
        if (s.choice == 10) w = 66, h = 44;
        // Choices count from 1 and pictures from 0, hence the minus one.
        DrawClippedImage(100, 130, QuestWindowImages[s.choice - 1], 0, 0, w, h, 1);
    }
    if (choosing) {
        // The pressed form depends on the flags that Main sets from the mouse position.
        DrawClippedImage(100, 365,
                         QuestWindowImages[QuestLeftArrowPressed ? QUEST_IMG_LEFT_DOWN : QUEST_IMG_LEFT], 0,
                         0, 20, 20, 1);
        DrawClippedImage(330, 365,
                         QuestWindowImages[QuestRightArrowPressed ? QUEST_IMG_RIGHT_DOWN : QUEST_IMG_RIGHT],
                         0, 0, 20, 20, 1);
    }
    return 1;
}

// Refreshes the two arrow flags from the mouse position alone; no button is checked. They are
// cleared before the state test, so no arrow stays pressed after the picker closes.
int QuestWindow::Main() {
    QuestLeftArrowPressed = QuestRightArrowPressed = 0;
    if (quest40.state != 13) return 1;
    const int x = FrameMouseX, y = FrameMouseY;
    // Strictly inside the 20 by 20 picture that Draw puts at 100, 365. Draw, this test and
    // LButtonDown each hold these coordinates, so moving an arrow means changing all three.
    QuestLeftArrowPressed = x >= 101 && x <= 119 && y >= 366 && y <= 384;
    QuestRightArrowPressed = x >= 331 && x <= 349 && y >= 366 && y <= 384;
    return 1;
}

// Steps the reward choice while the quest is in state 13. The choice stops at 1 and 10 and does
// not wrap round.
int QuestWindow::LButtonDown(int x, int y) {
    if (quest40.state != 13) return 1;
    int& choice = QuestWindowState.choice;
    const bool onLeft = x >= 101 && x <= 119 && y >= 366 && y <= 384;
    const bool onRight = x >= 331 && x <= 349 && y >= 366 && y <= 384;
    if (onLeft && choice > 1) --choice;
    if (onRight && choice < 10) ++choice;
    // The reward text is opened again even when the choice is already at its end and did not move.
    if (onLeft || onRight) {
        if (QuestWindowState.shown) ShowQuest40RewardText(0);
    }
    return 1;
}

int QuestWindow::Advance() {
    return PickChangeJob5Target(&QuestChangeJob5);
}
// Only the value 1 has an effect: it reports the victory of the level-100 quest. Other values
// return 0.
int QuestWindow::SetLevelQuest(int value) {
    return value == 1 ? OnQuest40Victory() : 0;
}
int QuestWindow::OnServerEvent() {
    return OnChangeJob2Event();
}

// ---- The level-103 quest ----

int CheckQuest41Step(int state) {
    // Moves the state on only if the step's condition is met: 2 to 3, 6 to 7 or 10 to 11. The
    // argument selects the check, while the record takes the change and gives the result.
    QuestStateRecord& r = QuestWindow::quest41;
    if (state == 2) {
        bool all = true;
        // Five item codes, 0x07011400 to 0x07011800 in steps of 0x100; at least one of each is
        // needed.
        for (uint32_t code = 0x07011400; code <= 0x07011800; code += 0x100)
            all = all && InventoryWindow::CountItems(code, 0);
        if (all) r.state = 3;
    } else if (state == 6 && InventoryWindow::CountItems(0x07011300, 0) == 7) {
        r.state = 7;
    } else if (state == 10 && r.kills == r.killsNeeded) {
        r.state = 11;
    }
    return r.state;
}

// Shows the text of the current state, after moving a fresh record to the step that the three
// lowest flags call for. With all three set the quest is finished and the NPC does not answer.
int TalkQuest41Npc() {
    QuestStateRecord& r = QuestWindow::quest41;
    const int bits = HighQuestFlags & 7;
    if (bits == 7) return 0;
    // A record at state 0 while flags are set means earlier steps are done: flags 3 resume at
    // state 8, flags 1 at state 4.
    if (bits == 3 && r.state == 0)
        r.state = 8;
    else if (bits == 1 && r.state == 0)
        r.state = 4;
    if (Level() < 103 || !IsQuestSlotFree(41)) return 0;
    // Runs before the text is picked, so a player who arrives with everything gets the end text in
    // the same talk.
    CheckQuest41Step(r.state);
    // Entry 0 is null because the first text depends on the player's race and is chosen below.
    static const char* const Texts[12] = {nullptr,
                                          "103LVQuest_2Start.sin",
                                          "103LVQuest_2Pass.sin",
                                          "103LVQuest_2End.sin",
                                          "103LVQuest_3Start.sin",
                                          "103LVQuest_4Start.sin",
                                          "103LVQuest_4Pass.sin",
                                          "103LVQuest_4End.sin",
                                          "103LVQuest_5Start.sin",
                                          "103LVQuest_6Start.sin",
                                          "103LVQuest_6Pass.sin",
                                          "103LVQuest_6End.sin"};
    if (r.state == 0)
        return ShowFile(41, PlayerRace() == RACE_M ? "103LVQuest_1_MStart.sin" : "103LVQuest_1_TStart.sin");
    if (r.state > 0 && r.state < 12) return ShowFile(41, Texts[r.state]);
    return 1;
}

int IsAtQuest41Spot(int kind) {
    if (!PlayerUnit) return 0;
    // Unit positions are in 1/256 steps; the limits below are in whole units.
    const int x = PlayerUnit->pX / 256, y = PlayerUnit->pY / 256, z = PlayerUnit->pZ / 256;
    if (kind == 6) return x >= -12130 && x <= -11974 && y >= 405 && y <= 415 && z >= 14246 && z <= 14389;
    if (kind == 10) {
        static const int Points[8][2] = {{-13734, -9913}, {-2648, -20441}, {2970, -10869},   {32072, -319},
                                         {-25456, 24336}, {17956, 23772},  {-26634, -21356}, {-11781, 11671}};
        // The kill counter doubles as the index of the next point, so the eight points are visited
        // in order. With 2 counted, the player must be within 30 of 2970, -10869 in x and z. After
        // the eighth, no point matches.
        const int index = QuestWindow::quest41.kills;
        if (index < 0 || index > 7) return 0;
        return std::abs(x - Points[index][0]) <= 30 && std::abs(z - Points[index][1]) <= 30;
    }
    return 0;
}

// Tests x and z only, so height does not matter.
int IsInQuestArea() {
    if (!PlayerUnit) return 0;
    const int x = PlayerUnit->pX / 256, z = PlayerUnit->pZ / 256;
    return x >= -8776 && x <= -8313 && z >= -59290 && z <= -58747;
}

// ---- The level-106 and level-110 quests ----

namespace {
// One row per pair of NPC event and state. A null name leaves the target name as it was.
struct sSTATE_TEXT {
    int event, state;
    const char* file;
    const char* name;
};
// The first matching row wins. Without a match nothing is shown, yet the result is 1, the same as
// for a handled talk.
int ShowStateText(const sSTATE_TEXT* rows, int count, int kind, int event, int state) {
    for (int i = 0; i < count; ++i) {
        if (rows[i].event != event || rows[i].state != state) continue;
        if (rows[i].name) SetName(rows[i].name);
        return ShowFile(kind, rows[i].file);
    }
    return 1;
}
const sSTATE_TEXT Quest106Texts[] = {
    {1012, 0, "106LVQuest_1_Start.sin", "coldeye"},
    {1012, 1, "106LVQuest_1_Path.sin", nullptr},
    {1012, 2, "106LVQuest_1_End.sin", nullptr},
    {1012, 3, "106LVQuest_2_Start.sin", "chaoscara"},
    {1012, 4, "106LVQuest_2_Path.sin", "chaoscara"},
    {1012, 5, "106LVQuest_2_End.sin", nullptr},
    {1012, 6, "106LVQuest_3_Start.sin", nullptr},
    {1012, 7, "106LVQuest_3_Path.sin", nullptr},
    {1012, 14, "106LVQuest_5_End.sin", nullptr},
    {1012, 15, "106LVQuest_6_Start.sin", "Valento"},
    {1012, 16, "106LVQuest_6_Path.sin", "Valento"},
    {1012, 17, "106LVQuest_6_Path.sin", nullptr},
    {1013, 8, "106LVQuest_1_End.sin", nullptr},
    {1013, 9, "106LVQuest_4_Start.sin", "Concentrated Magic Crystal"},
    {1013, 10, "106LVQuest_4_Path.sin", "Concentrated Magic Crystal"},
    {1013, 11, "106LVQuest_4_End.sin", nullptr},
    {1013, 12, "106LVQuest_5_Start.sin", nullptr},
    {1013, 13, "106LVQuest_5_Path.sin", nullptr},
    {1013, 14, "106LVQuest_5_End.sin", nullptr},
    {1013, 15, "106LVQuest_6_Start.sin", "Valento"},
};
// The same state can read differently per NPC: in state 4 event 1012 shows the path text and event
// 2200 the end text.
const sSTATE_TEXT Quest110Texts[] = {
    {1012, 0, "110LVQuest_1_Start.sin", " Questionable document "},
    {1012, 1, "110LVQuest_1_Path.sin", " Questionable document "},
    {1012, 2, "110LVQuest_1_End.sin", " Questionable document "},
    {1012, 3, "110LVQuest_2_Start.sin", nullptr},
    {1012, 4, "110LVQuest_2_Path.sin", nullptr},
    {1012, 8, "110LVQuest_3_End.sin", nullptr},
    {1012, 9, "110LVQuest_4_Start.sin", "Invaders"},
    {1012, 10, "110LVQuest_4_Start.sin", "Invaders"},
    {1012, 11, "110LVQuest_4_Start.sin", "Invaders"},
    {1012, 12, "110LVQuest_5_Start.sin", nullptr},
    {1012, 13, "110LVQuest_5_Path.sin", nullptr},
    {1012, 20, "110LVQuest_7_End.sin", nullptr},
    {1012, 21, "110LVQuest_8_Start.sin", "Draxos"},
    {1012, 22, "110LVQuest_8_Path.sin", "Draxos"},
    {1012, 23, "110LVQuest_8_End.sin", "Draxos"},
    {2200, 4, "110LVQuest_2_End.sin", nullptr},
    {2200, 5, "110LVQuest_2_End.sin", nullptr},
    {2200, 6, "110LVQuest_3_Start.sin", nullptr},
    {2200, 7, "110LVQuest_3_Path.sin", nullptr},
    {2201, 14, "110LVQuest_5_End.sin", nullptr},
    {2201, 15, "110LVQuest_6_Start.sin", "Tulla"},
    {2201, 16, "110LVQuest_6_Path.sin", "Tulla"},
    {2201, 17, "110LVQuest_6_End.sin", "Tulla"},
    {2201, 18, "110LVQuest_7_Start.sin", ""},
    {2201, 19, "110LVQuest_7_Path.sin", ""},
};
} // namespace

// Bits 3 to 6 of the flags tell how far the player is. A record at state 0 is moved to a step's
// first state; otherwise a carried item can move it on. With bit 3 set and bit 4 clear, state 0
// becomes 3, and a later talk with item 0x07012B00 gives 5.
int TalkQuest106Npc(int event) {
    QuestStateRecord& r = QuestWindow::quest106;
    if (Level() < 106 || !IsQuestSlotFree(r.id)) return 0;
    const int32_t f = HighQuestFlags;
    auto bit = [&](int n) { return (f >> n) & 1; };
    // Before the first quest is done (bit 3) the state follows no flag: its own texts show.
    if (!bit(3)) {
    } else if (!bit(4)) {
        if (r.state == 0)
            r.state = 3;
        else if (InventoryWindow::CountItems(0x07012B00, 0))
            r.state = 5;
    } else if (!bit(5)) {
        if (r.state == 0) r.state = 6;
    } else if (!bit(6)) {
        if (r.state == 0)
            r.state = 12;
        else if (InventoryWindow::CountItems(0x07012D00, 0))
            r.state = 14;
        DeleteItemsByCode(0x07012B00);
    } else {
        if (r.state == 0)
            r.state = 9;
        else if (InventoryWindow::CountItems(0x07012C00, 0))
            r.state = 11;
        DeleteItemsByCode(0x07012B00);
    }
    return ShowStateText(Quest106Texts, sizeof Quest106Texts / sizeof *Quest106Texts, 256, event, r.state);
}

// Bit 17 must be set before the flags steer the state; until then the record's own state picks the
// text.
int TalkQuest110Npc(int event) {
    QuestStateRecord& r = QuestWindow::quest110;
    if (Level() < 110 || !IsQuestSlotFree(r.id)) return 0;
    const int32_t f = HighQuestFlags;
    if ((f >> 17) & 1) {
        struct sSTEP {
            int bit, start;
            uint32_t item;
            int withItem;
        };
        // Columns are the step's finished bit, its first state, the item to bring and the state
        // once it is carried. With bits 17 and 18 set and 19 clear, state 0 becomes 6, and a later
        // talk with item 0x07012F00 gives 8. Item 0 means no item check.
        static const sSTEP Steps[] = {{18, 3, 0x07012E00, 5}, {19, 6, 0x07012F00, 8},   {20, 9, 0, 0},
                                      {21, 12, 0, 0},         {22, 15, 0x07013000, 17}, {23, 18, 0, 0},
                                      {24, 21, 0, 0}};
        for (const sSTEP& s : Steps) {
            if ((f >> s.bit) & 1) continue;
            if (r.state == 0)
                r.state = s.start;
            else if (s.item && InventoryWindow::CountItems(s.item, 0))
                r.state = s.withItem;
            // Only the lowest unfinished step may act. If all seven are finished, the state stays
            // as it is.
            break;
        }
    }
    return ShowStateText(Quest110Texts, sizeof Quest110Texts / sizeof *Quest110Texts, 262, event, r.state);
}

// ---- The repeat quests ----

int IsRepeatQuestChosen() {
    return RepeatQuestData.record.quest != 0;
}

// Returns the quest already chosen, if any, so gaining levels does not swap it. Otherwise race and
// level decide up to level 30 and level alone above; under level 8 there is none and the result is
// 0.
int ChooseRepeatQuest(int classCode, int level) {
    if (RepeatQuestData.record.quest) return RepeatQuestData.record.quest;
    const bool m = RaceOfClass(classCode) == RACE_M;
    struct sBAND {
        int top, quest;
    };
    // Upper level limits in rising order, which the search relies on as it takes the first that
    // fits. Level 57 is past 54 but within 60, giving quest 66. Above 119 the result is 79.
    static const sBAND Bands[] = {{30, 64},  {39, 64},  {54, 65},  {60, 66},  {69, 67},  {79, 68},
                                  {85, 69},  {90, 70},  {95, 71},  {100, 72}, {102, 73}, {104, 74},
                                  {106, 75}, {108, 76}, {110, 77}, {119, 78}};
    if (level < 8) return 0;
    if (level <= 15) return m ? 61 : 60;
    if (level <= 30) return m ? 63 : 62;
    for (const sBAND& b : Bands)
        if (level <= b.top) return b.quest;
    return 79;
}

// Refuses while another quest runs or the matching done flag is set. NPC 2005 has its own flag, so
// finishing its quest and the others' is tracked apart. Refusals can put a message on screen.
int CanStartRepeatQuest(int npc) {
    if (!IsQuestSlotFree(0) || !IsLevel40GroupFree()) return 0;
    const int16_t done =
        npc == 2005 ? RepeatQuestData.record.specialDoneFlag : RepeatQuestData.record.doneFlag;
    if (done) {
        MessageBoxWindow::ShowMessage(93);
        return 0;
    }
    return 1;
}

int TalkRepeatQuestNpc(int npc, int level, int classCode) {
    // Mend: the talk loop hands every NPC event here; only the givers' events (2000..2005) may
    // ask for a free quest slot, or talking to any quest NPC mid-quest would say another quest runs.
    if (npc < 2000 || npc > 2005) return 0;
    // With a quest already chosen, the givers 2000 to 2002 skip the start checks, as the player
    // comes back to continue or finish it. The other NPCs are checked each time.
    const bool giver = npc >= 2000 && npc <= 2002;
    if (!giver || !IsRepeatQuestChosen()) {
        if (!CanStartRepeatQuest(npc)) return 0;
    }
    int kind;
    if (npc == 2000)
        kind = 1;
    else if (npc == 2001)
        kind = 2;
    else if (npc == 2002 || npc == 2005)
        kind = 0;
    else
        return 0;
    // NPC 2000 serves classes 0 to 4 and NPC 2001 race M, both up to level 30; the remaining ones
    // serve from level 31.
    bool serves;
    if (npc == 2000)
        serves = level <= 30 && classCode >= 0 && classCode <= 4;
    else if (npc == 2001)
        serves = level <= 30 && RaceOfClass(classCode) == RACE_M;
    else
        serves = level >= 31;
    if (!serves) return 0;
    // Stored only after the checks above, so a refused talk leaves the kind as it was.
    RepeatQuestData.kind = kind;
    const int quest = ChooseRepeatQuest(classCode, level);
    if (!quest) return 0;
    // Choosing fixes only the number. Needs, counters and timer are set later by StartRepeatQuest.
    RepeatQuestData.record.quest = quest;
    return ShowRepeatQuestText(quest, npc);
}

// Builds the file name from the state (0 start, 1 pass, 2 end) and the table row. Returns 0 for a
// quest or state out of range, or when this NPC has no text for it.
int ShowRepeatQuestText(int quest, int npc) {
    const int state = RepeatQuestData.record.state;
    if (quest < 60 || quest > 79 || state < 0 || state > 2) return 0;
    static const char* const Stages[3] = {"Start", "Pass", "End"};
    // Rows 0..3 of the path table are the first four quests' own (S for race T, J for race M);
    // the quests from 64 on take the row quest - 64 of the same table.
    int row = -1;
    if (quest <= 63) {
        // Quests 60 to 63 have texts only at NPCs 2000 and 2001; elsewhere the row stays -1 and
        // nothing opens.
        if (npc == 2000 || npc == 2001) row = quest - 60;
    } else {
        row = quest - 64;
    }
    if (row < 0) return 0;
    char file[64];
    // Quest 61 in state 0 is row 1 and opens RepeatQuest_Start_J.sin. Quest 68 is row 4 and opens
    // RepeatQuest_Start_O.sin. The first four rows share one end text.
    if (row < 4) {
        const char* suffix = (row % 2 == 0) ? "S" : "J";
        if (state == 2)
            std::snprintf(file, sizeof file, "RepeatQuest_End_SJ.sin");
        else
            std::snprintf(file, sizeof file, "RepeatQuest_%s_%s.sin", Stages[state], suffix);
    } else {
        std::snprintf(file, sizeof file, "RepeatQuest_%s_O.sin", Stages[state]);
    }
    return ShowFile(quest, file);
}

// Copies the needs of the chosen quest into the record, zeroes the counters and starts the timer.
// Returns 0 without changes when no repeat quest is chosen.
int StartRepeatQuest() {
    sREPEAT_QUEST_RECORD& r = RepeatQuestData.record;
    const sREPEAT_ROW* row = RepeatRow(r.quest);
    if (!row) return 0;
    for (int i = 0; i < 3; ++i) {
        r.targets[i].count = 0;
        r.targets[i].need = row->needs[i];
    }
    r.state = 1;
    return StartRepeatTimerIcon();
}

// Gives the monster number of target 0 to 2, or 0 if the quest has no such target or none is
// chosen.
int RepeatKillNumber(int target) {
    const sREPEAT_ROW* row = RepeatRow(RepeatQuestData.record.quest);
    if (!row || target < 0 || target > 2) return 0;
    return row->kills[target];
}

// Counts a kill for the running repeat quest. It returns 1 even if the monster is no target, and 0
// only when no quest is in progress.
int OnRepeatQuestKill(int monster) {
    sREPEAT_QUEST_RECORD& r = RepeatQuestData.record;
    if (r.state != 1 || !RepeatRow(r.quest)) return 0;
    bool complete = true;
    for (int i = 0; i < 3; ++i) {
        auto& t = r.targets[i];
        const int number = RepeatKillNumber(i);
        // Stops at the need, so surplus kills neither count nor print a chat line.
        if (number && monster == number && t.count < t.need) {
            ++t.count;
            char line[256];
            std::snprintf(line, sizeof line, KILL_DONE, RepeatQuestData.names[r.quest - 60][i], t.count);
            AddChatLineEx(line, 9);
        }
        // Checked for each target on each kill. Quest 75 is complete only at 20, 20 and 15.
        if (t.count < t.need) complete = false;
    }
    // State 2 selects the end text and makes further kills return early above.
    if (complete) r.state = 2;
    return 1;
}

int StartRepeatTimerIcon() {
    return StartQuestTimerIcon(QUEST_TIMER_REPEAT, LEVEL_QUEST_TIMER_SECONDS, 0);
}
// Used by each hunt begun through StartHunt, for the level-40 group and the level-100 quest alike,
// which is why both remove their icon under the same id.
int StartGroupTimerIcon() {
    return StartQuestTimerIcon(QUEST_TIMER_GROUP, QUEST_TIMER_DEFAULT_SECONDS, 0);
}

// Takes over a stored record, kill counters included, so progress is kept; StartRepeatQuest would
// zero it.
int RestoreRepeatQuest(int number, const sQUEST_PROGRESS* record) {
    if (number < 60 || number > 79 || !record) return 0;
    // Reads as many bytes as the repeat record holds, so the source must be at least that large
    // and laid out the same way.
    std::memcpy(&RepeatQuestData.record, record, sizeof RepeatQuestData.record);
    // The number passed in replaces the one copied, so the record stays within the 60..79 checked
    // above.
    RepeatQuestData.record.quest = number;
    if (RepeatQuestData.record.state == 1) StartRepeatTimerIcon();
    return 1;
}
