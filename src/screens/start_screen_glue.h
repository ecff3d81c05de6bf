// Glue between the shell and the start screens: the login replies that fill the character and
// game-server lists, the start screens' layout after a resize, screenshots; and small services
// of the party window and the interface click test, and two text helpers.
#pragma once

#include "protocol/login_messages.h"
#include "win32_types.h"

#include <cstdint>

struct IDirect3DDevice9;

// The replies taken here (MSG_LOGIN_RESULT, MSG_CHAR_LIST, MSG_SERVER_LIST and the character
// answers) are laid out in protocol/login_messages.h.
// The server group's name kept from the game-server list.
constexpr int START_LIST_NAME_SIZE = 32;

constexpr int CHAR_LIST_MAX = 10;
// One character of the account as character selection shows it.
struct CharListRow {
    char name[100];
    char modelFile[256];
    char headModelFile[256];
    char clanName[256]; // set by the clan merge of character selection
    int32_t hasClan;
    int32_t clanMark; // the cached clan record holding the mark, 1-based (clan merge); 0 none
    int32_t level;    // shown in the list
    int32_t unused;
    int32_t jobCode;
    int32_t startField; // negative: the home town
    int32_t startX;
    int32_t startZ;
    int32_t kept1, kept2; // handed to the player unit by the network upkeep
};
static_assert(sizeof(CharListRow) == 908);
extern CharListRow CharListRows[CHAR_LIST_MAX];
extern int CharListCount;

constexpr int GAME_SERVER_MAX = 10;
struct GameServerRow {
    char name[32];
    char address[3][20];
    int32_t port[3];
};
static_assert(sizeof(GameServerRow) == 104);
extern GameServerRow GameServerRows[GAME_SERVER_MAX];
extern int GameServerCount;

// The server group's name from the last game-server list; the clan web requests send it.
extern char ServerGroupName[START_LIST_NAME_SIZE];
// 1 when the last game-server list said the login made its account.
extern int LoginMadeAccount;

// The last reply of each kind, read by the start screens; null until one arrived. Each points
// into the received message, which the receive dispatcher keeps while it is pointed to.
extern const void* CharListReply;
extern const void* ServerListReply;
extern const void* LoginReply;      // MSG_LOGIN_RESULT
extern const void* CharSelectReply; // any other start-screen reply

// -1 nothing reported, 0 accepted, 1 client version rejected, 2 server full.
extern int LoginStatus;

// Takes a start-screen reply: 1 when taken, 0 when it was refused (a character list of another
// account, or a list whose count or entries do not fit the message).
int RecvStartScreenMessage(uint32_t code, const void* message);
int SetLoginStatus(int value);

// The start screens' layout for the new window size (called after a resize).
void LayoutCharSelectOnResize();
void LayoutOpeningOnResize();

// Screenshots: quality 100 writes "Capture\<date>.png", 200 "Capture\<date>.jpg", any other
// value nothing. 1 when a file was asked for.
constexpr int CAPTURE_PNG = 100;
constexpr int CAPTURE_JPEG = 200;
int CaptureScreen(HWND window, int quality);
// Saves render target 0 of the device to path and presents: 1.
int SaveBackBuffer(const char* path, IDirect3DDevice9* device, int png);
// "Capture\Y-M-D-h-m-s.ext" for the given time into out (size bytes): 1, or 0 when it does not fit.
int MakeCaptureName(const SYSTEMTIME& time, const char* extension, char* out, int size);

// Shows the party window's invite popup with the text (cut to fit at a whole character) and
// keeps the value its answer refers to (the inviter's id).
void ShowPartyNotice(const char* text, int value);
// The party window's per-step work, called by the play loop with the mouse in interface space.
int RunPartyWindowSteps();

// True when the mouse (in the 800 x 600 interface layout) lies on the party invite popup's buttons,
// the shown party panel or a clan box, or whenever a chat sub-window is open.
bool IsMouseOnSideWindows();

// The source rectangle (texX, texY, srcWidth, srcHeight, in texels of a texWidth x texHeight
// texture) of an interface image drawn over (x, y, width, height) at the given alpha.
void DrawImageQuad(int image, int x, int y, int width, int height, int texX, int texY, int srcWidth,
                   int srcHeight, int texWidth, int texHeight, int alpha);

// Compares up to the shorter length: that length when the texts agree so far, 0 at a difference.
int CommonPrefixLength(const char* a, const char* b);
// Cuts trailing blanks in place: the index of the last character kept, -1 when nothing remains.
int TrimTrailingBlanks(char* text);
