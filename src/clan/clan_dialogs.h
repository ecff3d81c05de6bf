// The clan windows the module steps, draws and resets, each one instance for the process; the
// level-up guide and hint box it runs beside them come with them.
#pragma once

#include "clan/clan_entity.h"
#include "clan/level_up_guide.h"

#include <cstdint>

// The membership check (state 66): asks the clan web service for the character's place in a
// clan and fills the clan record; it draws nothing.
class CLANEntity_IsClanMember : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int SetMenuLayout(int state) override;
    int Activate(int flag);
};

constexpr int CLAN_REPORT_TEXT_SIZE = 512;
constexpr int CLAN_STATE_REPORT = 1000;

// The clan message box (state 1000): one text and its OK button, which ends the clan dialog.
class CLANEntity_report : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetText(const char* text);
    // Lays the box out for state 1000 with its text at (x, y) from the box origin; any other
    // state changes nothing.
    int Open(int state, int x, int y);
    int Activate(int flag);

    char boxText[CLAN_REPORT_TEXT_SIZE] = {};
};

// The error box of a clan window: its message "<error text> (<number>)" shown in the message box,
// the dialog in state 1000 with nothing pending.
int ShowClanErrorBox(CLANEntity* window, int number);

// The clan creation window.
class CLANEntity_make : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    // Set while the window has borrowed the chat edit control for the clan name: the main bar
    // then leaves the chat line to it.
    // PLACEHOLDER: waits for the clan creation window, which takes and gives back the control.
    int holdsChatEdit = 0;
};

// The chief's menu.
class CLANEntity_chip : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int Activate(int flag);
};

// The member's menu.
class CLANEntity_user : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int Activate(int flag);
};

// The join window: the invitation question, the new member's registration, the invitation check.
class CLANEntity_JOIN : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
};

// The notice pages the game server announces (states 1030 to 1032).
class CLANEntity_Notice : public CLANEntity {
  public:
    int Clear() override;
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
};

// The clan member list, the party window's clan page.
class CLANEntity_chatting : public CLANEntity {
  public:
    int Main() override;
    int Draw() override;
    int SetMenuLayout(int state) override;
    int Release() override;
    int Activate(int flag);
    int ResetSlide();
    int SkipSlide();
    int LoadImages();
    int RegisterPanelImages();
};

// The member list's state (0 idle, 903 reading the list, 904 sliding in, 906 open ...), the step
// of its web request, whether it is open and whether the list was ever read; and what it asks of
// the party window (1 or 2 that page, 3 close).
extern int chatListState;
extern int chatListStep;
extern int chatListOpen;
extern int chatListFetched;
extern int partyTabRequest;
int ClearClanChatListOpen();

extern CLANEntity_IsClanMember ClanMembershipWindow;
extern CLANEntity_report ClanReportWindow;
extern CLANEntity_make ClanMakeWindow;
extern CLANEntity_chip ClanChipWindow;
extern CLANEntity_user ClanUserWindow;
extern CLANEntity_JOIN ClanJoinWindow;
extern CLANEntity_Notice ClanNoticeWindow;
extern CLANEntity_chatting ClanChatWindow;
