#include "interface/quest_services.h"

#include <cstring>

// PLACEHOLDER: the party window's tab page waits for the interface windows; only its quest
// lists and page value.
sQUEST_LIST PartyTabWindow::running = {};
sQUEST_LIST PartyTabWindow::finished = {};
int PartyTabWindow::page = 0;
// PLACEHOLDER: waits for the party window's panel; only its slide state and tab.
int PartyWindow::slideState = PARTY_SLIDE_HIDDEN;
int PartyWindow::tab = 2;
// PLACEHOLDER: waits for the party window's member records; only their ids and count, empty.
int PartyWindow::memberCount = 0;
uint32_t PartyWindow::memberId[PARTY_MEMBER_MAX] = {};
// PLACEHOLDER: waits for the party window's invite popup; kept, never drawn.
int PartyWindow::inviteShown = 0;
char PartyWindow::inviteName[PARTY_INVITE_NAME_SIZE] = {};
int PartyWindow::inviteId = 0;

// PLACEHOLDER: waits for the party window's name lists; nothing is kept.
int PartyTabWindow::AddListName(int, const char*) {
    return 1;
}
// PLACEHOLDER: waits for the party window's recent whisper names; nothing is kept.
int PartyWindow::AddWhisperName(const char*) {
    return 1;
}
// PLACEHOLDER: waits for the party window's tabs; only the tab value.
int SelectPartyWindowTab(int tab) {
    PartyWindow::tab = tab;
    return 1;
}
// PLACEHOLDER: waits for the party window's whisper list.
int MarkWhisperList(int) {
    return 1;
}

static int AddQuest(sQUEST_LIST& list, const char* title, const char* file) {
    if (list.count < 0 || list.count >= QUEST_LIST_MAX) return 0;
    sQUEST_LIST_ENTRY& e = list.entries[list.count++];
    std::strncpy(e.title, title, QUEST_TEXT_SIZE - 1);
    std::strncpy(e.file, file, QUEST_TEXT_SIZE - 1);
    return 1;
}

// PLACEHOLDER: waits for the party window's tab page; the list store is complete.
int ClearRunningQuests() {
    std::memset(&PartyTabWindow::running, 0, sizeof PartyTabWindow::running);
    return 1;
}
// PLACEHOLDER: waits for the party window's tab page; the list store is complete.
int AddRunningQuest(const char* title, const char* file) {
    return AddQuest(PartyTabWindow::running, title, file);
}
// PLACEHOLDER: waits for the party window's tab page; the list store is complete.
int ClearFinishedQuests() {
    std::memset(&PartyTabWindow::finished, 0, sizeof PartyTabWindow::finished);
    return 1;
}
// PLACEHOLDER: waits for the party window's tab page; the list store is complete.
int AddFinishedQuest(const char* title, const char* file) {
    return AddQuest(PartyTabWindow::finished, title, file);
}
// PLACEHOLDER: waits for the party window's tab page; only the page value.
int ShowRunningQuestList() {
    PartyTabWindow::page = 5;
    return 1;
}
