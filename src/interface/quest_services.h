// The quest state and the party window's quest page as the quest list reads and fills them.
#pragma once

#include "world/quest_flags.h"

#include <cstdint>

// The code of the quest in progress (0 when none), its record copied into *out.
int GetActiveQuest(sQUEST_PROGRESS* out);

constexpr int QUEST_LIST_MAX = 128;
constexpr int QUEST_TEXT_SIZE = 128;
struct sQUEST_LIST_ENTRY {
    char title[QUEST_TEXT_SIZE];
    char file[QUEST_TEXT_SIZE];
};
struct sQUEST_LIST {
    sQUEST_LIST_ENTRY entries[QUEST_LIST_MAX];
    int count;
};

// The party window's tab page: the quest lists, the page shown and the name lists.
class PartyTabWindow {
  public:
    static sQUEST_LIST running;
    static sQUEST_LIST finished;
    static int page;
    static int AddListName(int list, const char* name);
    // The tab page's input: a click on it (PARTY_SLIDE_OUT when the panel is to slide out), and the
    // step that follows the mouse, hands a new press to the click and runs the clan page.
    static int LButtonDown(int x, int y);
    static int Main();
};

int ClearRunningQuests();
int AddRunningQuest(const char* title, const char* file);
int ClearFinishedQuests();
int AddFinishedQuest(const char* title, const char* file);
int ShowRunningQuestList(); // tab page value 5

constexpr int PARTY_SLIDE_HIDDEN = 500;
constexpr int PARTY_SLIDE_IN = 1000;
constexpr int PARTY_SLIDE_SHOWN = 2000;
constexpr int PARTY_SLIDE_OUT = 3000;
constexpr int PARTY_INVITE_NAME_SIZE = 128;
constexpr int PARTY_MEMBER_MAX = 6;
class PartyWindow {
  public:
    // The party list: the members' server ids and their count.
    static int memberCount;
    static uint32_t memberId[PARTY_MEMBER_MAX];
    static int slideState; // PARTY_SLIDE_*
    static int tab;        // 0 quest, 1 party, 2 whisper list
    // The invite popup with its two buttons.
    static int inviteShown;
    static char inviteName[PARTY_INVITE_NAME_SIZE];
    static int inviteId;
    static int AddWhisperName(const char* name);
    // Loads the panel's, the tab page's and the popup's images (the effect-data load calls it).
    static int Init();
    // The game step: the slide of the panel and the tab page, the invite popup's timer.
    static int Main();
};
// The 'Q' and 'D' hot keys and the bar's quest and party buttons: slide the panel in on that tab,
// or out.
int ToggleQuestTab();
int TogglePartyTab();
int SelectPartyWindowTab(int tab);
int MarkWhisperList(int value);

// The five class-change quests' availability flags (the trainer's class-change icon reads them).
extern int32_t ClassQuestAvailable[5];
