// The clan notice board: the window that shows the clan managing Zezovuro (its name, note, chief,
// mark, income and the tax), the reward money its chief may take, and the ranking of the clans.
// Its pages come from the clan web service; the reward goes through the game server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IDirect3DTexture9;

constexpr int NOTICE_BOARD_ROWS = 10;
// The ranking rows' values: the mark number, the clan and two figures.
constexpr int NOTICE_BOARD_ROW_VALUES = 4;
// The longest field of a reply that is read; a longer one ends the reply.
constexpr int NOTICE_FIELD_MAX = 200;
// The steps between two lookups of a missing mark, and the steps the ranking button rests.
constexpr int NOTICE_MARK_RETRY_STEPS = 210;
constexpr int NOTICE_PENDING_STEPS = 140;
// The web page indices of the two pages.
constexpr int NOTICE_PAGE_INFO = 1, NOTICE_PAGE_RANKING = 3;
constexpr int NOTICE_BUTTONS = 3;

struct sNOTICE_BUTTON {
    int32_t x1, y1, x2, y2;
};
// The window frame: where it stands and which of its buttons the mouse is on.
struct sNOTICE_FRAME {
    int32_t open;
    int32_t x, y, w, h;
    int32_t hovered; // 0 none, 1 ranking, 2 withdraw (close on the ranking page), 3 close
    int32_t buttonCount;
    sNOTICE_BUTTON buttons[NOTICE_BUTTONS];
    int32_t pending; // steps the ranking button has rested
};
// The three buttons: ranking, withdraw, close.
extern const sNOTICE_BUTTON NoticeBoardButtons[NOTICE_BUTTONS];

class ClanNoticeBoard {
  public:
    static int32_t state; // page 1: 1..4 from the reply's code, 6 while a withdrawal is offered
    static int32_t page;  // 0 closed, 1 information, 2 ranking
    static IDirect3DTexture9* listMarks[NOTICE_BOARD_ROWS];
    static IDirect3DTexture9* bigMark;
    static int32_t bigMarkRetry, bigMarkSlot;
    static int32_t listMarkCodes[NOTICE_BOARD_ROWS];
    static int32_t listMarkSlots[NOTICE_BOARD_ROWS]; // -1 none
    static int32_t listMarkRetry[NOTICE_BOARD_ROWS];
    static int32_t totalIncome, tax, totalMoney, markNumber;
    static std::vector<std::string> listValues;
    static char clanName[32];
    static std::vector<std::string> noteLines;
    static char chiefName[24];
    static int32_t withdrawOpen;   // the reward amount box is open
    static int32_t requestPending; // the ranking button rests
    static int32_t rewardMoney;
    static sNOTICE_FRAME frame;

    // The window pattern.
    static int Init();
    static int LoadImages();
    // Gives the textures back and forgets the registered images (the device or the image
    // materials go away): the next Init loads them again.
    static int ReleaseImages();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // 0 when already open; else the frame and buttons are kept and the board holds the other
    // windows back.
    static int Open(int x, int y, int w, int h, const sNOTICE_BUTTON* buttons, int buttonCount);

    // Asks the clan web service for the information page (the server's open message).
    static int RequestInfo();
    // The page the web worker fetched: its page index and the reply in a buffer of `capacity`
    // bytes, read only up to its first zero within it. 1 handled, 0 ignored.
    static int OnReply(int pageIndex, const char* reply, int capacity);
    // The information reply of `length` bytes: its fields, the known ones taken into the board.
    static std::vector<std::string> ParseInfo(const char* reply, int length);
    // The ranking reply of `length` bytes: its values, with the first ten rows' marks looked up;
    // empty when the service refused.
    static std::vector<std::string> ParseRanking(const char* reply, int length);

    // A number of a reply: decimal, held to 32 bits (a bad one reads as 0, as atoi would).
    static int32_t ReadNumber(const std::string& text);

    // The server's reward answer while the board is shown: the money left and the money paid.
    static int OnMoneyAnswer(int left, int paid);
    // The reward amount box (kind 12): the amount confirmed, and the box gone either way.
    static int ConfirmWithdraw(int amount);
    static int EndWithdraw();
    // The highest amount the box takes.
    static int WithdrawLimit();
};

// The text cut into lines by a zero-terminated list of byte widths: a line is given when it
// reaches its width, and the cut ends with the widths, at a "|" (its line given) or at the end of
// the text. A UTF-8 character is never split.
std::vector<std::string> SplitTextByWidths(const char* text, const int* widths);
