/*
 * Rebuilds the two lists of the quest page from scratch: the pages of the running quest and the
 * entries of the quests in the completed ring. RefreshQuestList clears both lists, asks
 * GetActiveQuest for the code and progress, and lets AddRunningEntries choose pages by code, state
 * and class; codes without a special case are looked up by range in a text table. FinishQuest
 * pushes its code into the ring before rebuilding. Nothing is updated in place, so a caller
 * changes the quest record first and refreshes afterwards.
 */
#include "interface/quest_list.h"

#include "interface/quest_services.h"
#include "units/unit_services.h"
#include "world/quest_ring.h"

#include <cstdio>

namespace {

// Both ends of a row's range are inclusive and the first matching row wins, so overlapping ranges
// would be decided by table order. A code that no row holds gives null, which the callers that
// look up a single entry take as "add nothing".
const sQUEST_TEXT* FindQuestText(const sQUEST_TEXT* table, int count, int code) {
    for (int i = 0; i < count; i++)
        if (code >= table[i].first && code <= table[i].last) return &table[i];
    return nullptr;
}

// Without a player unit the class is 0. The rank-up page switches have no case for 0 and add
// nothing, while the hunting pages count it among the warriors because 0 is below 5.
int PlayerClassCode() {
    return PlayerUnit ? PlayerUnit->smCharInfo.classCode : 0;
}

void SetOrdealFlag(int on) {
    if (PlayerUnit) PlayerUnit->ordealFlag = on;
}

// The second rank-up quest: one page more for each step of progress, by class group.
void AddRankUpSecondPages(const sQUEST_PROGRESS& quest, int classCode) {
    // The row is the class group worked out below, the column is the step: column 0 becomes page
    // [2], column 2 becomes page [4].
    static const char* const groupFiles[3][3] = {
        {"Quest3\\ChangeJob3-W1-2.msg", "Quest3\\ChangeJob3-W2-2.msg", "Quest3\\ChangeJob3-W3-2.msg"},
        {"Quest3\\ChangeJob3-R1-2.msg", "Quest3\\ChangeJob3-R2-2.msg", "Quest3\\ChangeJob3-R3-2.msg"},
        {"Quest3\\ChangeJob3-M1-2.msg", "Quest3\\ChangeJob3-M2-2.msg", "Quest3\\ChangeJob3-M3-2.msg"},
    };
    int group;
    switch (classCode) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 9:
        group = 0;
        break;
    case 3:
    case 5:
        group = 1;
        break;
    case 7:
    case 8:
    case 10:
        group = 2;
        break;
    default:
        return;
    }
    // Pages pile up with the level. State 3 with a count of 3 gives level 3, so pages [1] to [4]
    // are listed; state 3 with a count of 0 or 1 gives level 1 and pages [1] and [2].
    int level = 0;
    if (quest.state == 3) {
        if (quest.count <= 1)
            level = 1;
        else if (quest.count <= 4)
            level = quest.count;
    } else if (quest.state == 4) {
        level = 4;
    } else if (quest.state == 5) {
        level = 5;
    }
    AddRunningQuest("Rank up quest second[1]", "Quest3\\ChangeJob3-1.msg");
    if (level >= 1) AddRunningQuest("Rank up quest second[2]", groupFiles[group][0]);
    if (level >= 2) AddRunningQuest("Rank up quest second[3]", groupFiles[group][1]);
    if (level >= 3) AddRunningQuest("Rank up quest second[4]", groupFiles[group][2]);
    // Tested for exactly 5, unlike the lines above: level 4 lists the same pages as level 3, and
    // the closing page waits for state 5.
    if (level == 5) AddRunningQuest("Rank up quest second[5]", "Quest3\\ChangeJob3-3.msg");
}

void AddJobQuest3Pages(const sQUEST_PROGRESS& quest) {
    switch (quest.state) {
    case 1:
    case 2:
        AddRunningQuest("Job Quest 3th[1]", "Quest4\\ChangeJob4_1.msg");
        break;
    case 3:
    case 4:
        AddRunningQuest("Job Quest 3th[2]", "Quest4\\ChangeJob4_2.msg");
        break;
    case 5: {
        const char* file = nullptr;
        // These six values are the numbers PickChangeJob4Target holds in its ItemTargets, in the
        // same order. A new item target there needs a case here, since an unlisted subState leaves
        // file null and adds no page.
        switch (quest.subState) {
        case 17:
            file = "Quest4\\ChangeJob4_3_1.msg";
            break;
        case 28:
            file = "Quest4\\ChangeJob4_3_2.msg";
            break;
        case 38:
            file = "Quest4\\ChangeJob4_3_3.msg";
            break;
        case 39:
            file = "Quest4\\ChangeJob4_3_4.msg";
            break;
        case 35:
            file = "Quest4\\ChangeJob4_3_5.msg";
            break;
        case 40:
            file = "Quest4\\ChangeJob4_3_6.msg";
            break;
        }
        if (file) AddRunningQuest("Job Quest 3th[3]", file);
        break;
    }
    case 6:
    case 7:
    case 8:
        AddRunningQuest("Job Quest 3th[4]", "Quest4\\ChangeJob4_4.msg");
        break;
    }
}

// Folds states 1 to 12 into five pages. State 0 and states above 12 add nothing.
void AddFuryPhantasmaPage(int state) {
    if (state >= 1 && state <= 3)
        AddRunningQuest("Fury's phantasma[1]", "HaQuest\\Quest_100State_1.msg");
    else if (state == 4)
        AddRunningQuest("Fury's phantasma[2]", "HaQuest\\Quest_100State_2.msg");
    else if (state >= 5 && state <= 8)
        AddRunningQuest("Fury's phantasma[3]", "HaQuest\\Quest_100State_3.msg");
    else if (state == 9 || state == 10)
        AddRunningQuest("Fury's phantasma[4]", "HaQuest\\Quest_100State_4.msg");
    else if (state == 11 || state == 12)
        AddRunningQuest("Fury's phantasma[5]", "HaQuest\\Quest_100State_5.msg");
}

// Chosen by class alone. The progress is not passed in, so the entries stay the same for as long
// as quest 48 runs.
void AddRankUpFourthPages(int classCode) {
    switch (classCode) {
    case 1:
    case 2:
        AddRunningQuest("4th Rank-Up Test[1]", "Quest5\\ChangeJob5_1.msg");
        AddRunningQuest("4th Rank-Up Test[2]", "Quest5\\ChangeJob5_1.msg");
        break;
    case 3:
    case 4:
        AddRunningQuest("4th Rank-Up Test[2]", "Quest5\\ChangeJob5_1.msg");
        break;
    case 5:
    case 6:
        AddRunningQuest("4th Rank-Up Test[3]", "Quest5\\ChangeJob5_1.msg");
        break;
    case 7:
        AddRunningQuest("4th Rank-Up Test[4]", "Quest5\\ChangeJob5_2.msg");
        break;
    case 8:
        AddRunningQuest("4th Rank-Up Test[5]", "Quest5\\ChangeJob5_3.msg");
        break;
    case 9:
    case 10:
        AddRunningQuest("4th Rank-Up Test[6]", "Quest5\\ChangeJob5_4.msg");
        break;
    }
}

// The in-progress pages of the level-106 and level-110 quests: one page per three states.
void AddStatePage(int state, const sQUEST_TEXT* finishedPages, int pageCount, const char* const* titles) {
    // Integer division rounds toward zero, so without this test states -1 and -2 would give page 0
    // and show the first page.
    if (state < 0) return;
    // State 7 gives page 2, the third title and the third row's file. With six pages the states 0
    // to 17 have a page, with eight the states 0 to 23.
    int page = state / 3;
    if (page >= pageCount) return;
    AddRunningQuest(titles[page], finishedPages[page].file);
}

// Quests whose pages depend on progress or class are handled in the switch or the two range tests
// and return there. What is left falls through to RunningQuestTexts, and a code unknown to that
// table adds nothing.
void AddRunningEntries(const sQUEST_PROGRESS& quest, int code, int classCode) {
    static const char* const history[6] = {"Lovers of history1", "Lovers of history2", "Ring purification1",
                                           "Ring purification2", "Eternal Love1",      "Eternal Love2"};
    static const char* const ancient[8] = {
        "War of the Ancient", "Questionable document", "Report delivery", "Invaders chopped up",
        "clever newter",      "Manufacturing bomb",    "Delivery bomb",   "Destroyed destruction weapon"};
    // Warehouse keeper to the undead: warrior-like classes read the _T page, the others _M.
    static const sQUEST_TEXT hunting[5] = {
        {32, 32, "A tired warehouse keeper", "HaQuest\\Quest_tired_1start_"},
        {33, 33, "Signs of fear", "HaQuest\\Quest_terrified_1start_"},
        {34, 34, "Candy Delivery", "HaQuest\\Quest_candy_1start_"},
        {35, 35, "Goblin Hill", "HaQuest\\Quest_goblin_1start_"},
        {36, 36, "Threats of the Undead", "HaQuest\\Quest_undead_1start_"},
    };

    switch (code) {
    case 4:
        AddRankUpSecondPages(quest, classCode);
        return;
    case 12:
        if (quest.state == 1)
            AddRunningQuest("Test of Kingdom", "LevelQuest\\Quest_7State_1.msg");
        else if (quest.state == 2)
            AddRunningQuest("Test of Kingdom", "LevelQuest\\Quest_7State_2.msg");
        else if (quest.state == 3 || quest.state == 4)
            AddRunningQuest("Test of Kingdom", "LevelQuest\\Quest_7State_3.msg");
        return;
    case 13:
        if (quest.state == 1) {
            AddRunningQuest("Bitter ordeal", "LevelQuest\\Quest_10State_1.msg");
        } else if (quest.state == 2) {
            if (quest.subState == 1)
                AddRunningQuest("Bitter ordeal", "LevelQuest\\Quest_10State_2_1.msg");
            else if (quest.subState == 2)
                AddRunningQuest("Bitter ordeal", "LevelQuest\\Quest_10State_2_2.msg");
            else if (quest.subState == 3)
                AddRunningQuest("Bitter ordeal", "LevelQuest\\Quest_10State_2_3.msg");
            // Set for the whole of state 2, whichever subState chose the page.
            SetOrdealFlag(1);
        }
        return;
    case 16:
        AddJobQuest3Pages(quest);
        return;
    case 32:
    case 33:
    case 34:
    case 35:
    case 36: {
        char file[QUEST_TEXT_SIZE];
        // Indexed by code, so the rows above must stay in code order from 32 on. Code 34 with
        // class 9 picks the third row and builds the file name HaQuest\Quest_candy_1start_T.msg.
        const sQUEST_TEXT& row = hunting[code - 32];
        bool warrior = classCode < 5 || classCode == 9;
        snprintf(file, sizeof file, "%s%s.msg", row.file, warrior ? "T" : "M");
        AddRunningQuest(row.title, file);
        return;
    }
    case 40:
        AddFuryPhantasmaPage(quest.state);
        return;
    case 41:
        if (quest.state >= 1 && quest.state <= 3)
            AddRunningQuest(" Specimen of Evil", "HaQuest\\103LVQuest_1.msg");
        else if (quest.state >= 5 && quest.state <= 7)
            AddRunningQuest("Stone that absorbs evil power", "HaQuest\\103LVQuest_3.msg");
        else if (quest.state >= 9 && quest.state <= 11)
            AddRunningQuest("For the continent", "HaQuest\\103LVQuest_5.msg");
        return;
    case 48:
        AddRankUpFourthPages(classCode);
        return;
    }
    if (code >= 256 && code <= 261) {
        // AddStatePage indexes onward from the row found for 256, so the five rows after it in
        // FinishedQuestTexts must be the following pages in order. The same holds for the eight
        // rows from 262.
        AddStatePage(quest.state, FindQuestText(FinishedQuestTexts, FinishedQuestTextCount, 256), 6, history);
        return;
    }
    if (code >= 262 && code <= 269) {
        AddStatePage(quest.state, FindQuestText(FinishedQuestTexts, FinishedQuestTextCount, 262), 8, ancient);
        return;
    }
    if (const sQUEST_TEXT* row = FindQuestText(RunningQuestTexts, RunningQuestTextCount, code))
        AddRunningQuest(row->title, row->file);
}

} // namespace

int RefreshQuestList() {
    ClearRunningQuests();
    ClearFinishedQuests();

    sQUEST_PROGRESS quest = {};
    int code = GetActiveQuest(&quest);
    if (code) AddRunningEntries(quest, code, PlayerClassCode());

    // Newest first; a ring not yet full stops at its first slot.
    int counter = CompletedQuestRing.counter;
    // The slot before the counter holds the newest code. With a counter of 3 the loop reads slots
    // 2, 1 and 0, then n = 4 gives -1 and stops. Once the counter passes the ring size the mask
    // wraps the index, which works only while the size is a power of two.
    for (int n = 1; n <= COMPLETED_QUEST_RING_SIZE; n++) {
        int index = counter - n;
        if (index < 0) break;
        int finished = CompletedQuestRing.codes[index & (COMPLETED_QUEST_RING_SIZE - 1)];
        const sQUEST_TEXT* row = FindQuestText(FinishedQuestTexts, FinishedQuestTextCount, finished);
        // A code without a text row is passed over and the older ones are still listed.
        if (!row) continue;
        AddFinishedQuest(row->title, row->file);
        // Runs after the running entries were added, so a finished quest 13 in the ring overrides
        // a flag those entries may just have set. It also needs quest 13 to have a row in the
        // table, because the line above skips codes without one.
        if (finished == 13) SetOrdealFlag(0);
    }
    return 1;
}

// The push comes first so that the rebuilt finished list already holds this code.
int FinishQuest(int code) {
    PushCompletedQuest(code);
    return RefreshQuestList();
}

// The lists are rebuilt whatever the window's state. When it is not hidden, its tab and position
// are left as they are.
int RefreshQuestWindow() {
    RefreshQuestList();
    if (PartyWindow::slideState == PARTY_SLIDE_HIDDEN) {
        ToggleQuestTab();
        ShowRunningQuestList();
    }
    return 1;
}
