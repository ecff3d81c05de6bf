// The older in-game interface's window objects and the state they share: the master's lock,
// slides and pending button release, the player-state helpers, the one-shot latches, the main bar
// and its window manager, and the windows that later parts of the interface fill in.
//
// Every window is one process-wide object with the same method set (each optional): Init,
// LoadImages, ReleaseImages, Draw, DrawText, Main, Close, KeyDown and the four button handlers,
// which take the mouse position in interface coordinates (a virtual 800 x 600 screen). The first
// member of most windows is its open flag (0 closed), which the window manager sets directly.
#pragma once

#include "items/character_vitals.h"
#include "items/premium_item_times.h"

#include <cstdint>

struct sRANKING_ENTRY;

struct IDirect3DTexture9;

// ---- The interface master's shared state ----

// While set, keys, presses and releases reach no window; MainInterface clears it after
// INTERFACE_LOCK_STEPS steps (the exchange's answer usually clears it first).
extern int32_t InterfaceInputLock;
extern uint32_t InterfaceLockCounter;
constexpr uint32_t INTERFACE_LOCK_STEPS = 210;

// The button release the window procedure queued for the next step: 0, 11 or 111.
extern int32_t PendingButtonUp;

// The codes of InterfaceInput.
constexpr int INPUT_KEYS = 3;
constexpr int INPUT_LEFT_DOWN = 10;
constexpr int INPUT_LEFT_UP = 11;
constexpr int INPUT_RIGHT_DOWN = 110;
constexpr int INPUT_RIGHT_UP = 111;
// Hands one input event to the windows in their fixed order; other codes do nothing.
void InterfaceInput(int code);
// The skill window's and the effect master's text passes; 1.
int DrawInterfaceText();

// One slidable window: its open flag, how far it has slid in (pixels) and whether it started.
struct sWINDOW_SLIDE {
    int32_t* openFlag;
    int32_t offset;
    int32_t started;
};
constexpr int WINDOW_SLIDE_COUNT = 18;
// By window: 0 status, 1 inventory, 2 shop, 3 skill, 4 trade, 5 warehouse, 6 craft, 7 aging,
// 8 own personal shop, 9 viewed personal shop, 10 smelting, 11 manufacture, 12 item reset,
// 14 and 15 socket, 17 compound; 13 and 16 are never opened. 0, 1 and 3 are narrow.
extern sWINDOW_SLIDE WindowSlideOffsets[WINDOW_SLIDE_COUNT];
int UpdateWindowSlides();

// ---- Player-state helpers ----

// Gold: 1 paid (the castle tax added when withTax), 0 refused with nothing changed.
int SpendMoney(int amount, int withTax);
int TakeMoney(int amount);
int AddMoney(int amount);
// The same as AddMoney, for the amount-box actions and the siege board.
int AddMoneyBox(int amount);
int CalcHitRate(int targetLevel, int targetDefence);
int CalcUnitHitRate(int attackerLevel, int attackRating, int targetLevel, int targetDefence);
int CalcMonsterHitRate(int attackerLevel, int attackRating);
int CalcBlockRate(int attackerLevel);
// The one-shot latches over the window procedure's key and button states.
int KeyPressedOnce(int vk);
int MouseButtonPressedOnce(int button); // 0 left, 1 right
void RefreshKeyLatches();
void RefreshButtonLatches();
void QueueLeftButtonUp();
void QueueRightButtonUp();
// The potion the player's unit is using: 0 none, 1 life, 2 mana, 3 stamina, 4..7 other uses.
int UsePotion();

// ---- The main bar and its window manager ----

// The skill window's learning (training) mode: 1 learn, 2 class change, 3 leave; set when the
// server or a trainer opens the skill window for training.
extern int32_t bSkillTrainMode;

constexpr int BAR_POPUP_MAX = 10;
struct sBAR_POPUP {
    int32_t used, age, x, y, width, height, alpha, image;
};

// The bar's state beside its object.
struct sMAIN_BAR_STATE {
    int32_t systemMenuShown;
    int32_t systemMenuHover; // 0 none, 1 options, 2 settings, 3 exit
    int32_t menuHover;       // 0 none, 1 status .. 6 system
    int32_t menuPressed;
    int32_t smallHover; // 0 none, 1 run/walk, 2 camera, 3 minimap
    int32_t gaugesFilled;
    int32_t fill[4]; // life, mana, stamina, experience, in pixels
    int64_t lastSeen[4];
    char tooltip[512];
    int32_t tooltipX, tooltipY;
    char expText[64];
    int32_t chatRaise; // 0, or 170 while the status, inventory or skill window is open
    int32_t chatState; // 0 hidden, 1 normal, 2 raised
    int32_t dayFlag, nightFlag;
    int32_t dayPhase; // 1 day, 2 night
    int32_t progress; // the day/night strip, 0..50 pixels
    int32_t firstOpenDone;
    // The restart menu shown after death; the choice (1 here, 2 town, 3 quit) is carried out by
    // the player unit's update.
    int32_t restartShown, restartHover, restartChoice;
    int32_t fieldRestartRefused, restartEvaluated;
    int32_t restartCooldown, restartCooldownCounter, restartAutoCounter;
    int32_t restartX, restartY, restartTextX, restartTextY;
    char restartLine[2][128];
    // The trainer's menu.
    int32_t trainerShown, trainerHover;
    int32_t trainerX, trainerY, trainerTextX, trainerTextY;
    char trainerLine[2][128];
    sBAR_POPUP popups[BAR_POPUP_MAX];
    int32_t popupImages[3]; // defence, block, evade: registered image + 1, 0 until first used
};
extern sMAIN_BAR_STATE MainBarState;

// Pop-up kinds of AddBarPopup.
constexpr int BAR_POPUP_DEFENCE = 1;
constexpr int BAR_POPUP_BLOCK = 2;
constexpr int BAR_POPUP_EVADE = 3;
// Starts a short image pop-up over the bar; 1 when a slot was free.
int AddBarPopup(int kind);
// Re-centres the restart and trainer menus after a resize.
void RelayoutMainBar();
// The system ('game') menu: shown and the main windows closed.
int OpenGameMenu();

class InterfaceMainBar {
  public:
    static int32_t runFlag;    // 1 run, 0 walk
    static int32_t cameraMode; // 0 hand (free), 1 auto, 2 fixed
    static int32_t minimapShown;
    // The chat box shows while the chat input is active or this is set. It is the window
    // procedure's ChatBoxOpen under the bar's name: opening the chat input sets it, so the box
    // shows its history while the player types; Escape clears it, Ctrl+Enter and the chat-down
    // button toggle it, and an empty line sent closes the input and leaves the box shown.
    static int32_t& chatPinned;
    static int32_t chatLayoutSmall; // 1 while the chat box is raised over an open window

    static int Init();
    static int LoadImages();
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
    // Opens one of the main windows and closes those that conflict with it; value and param are
    // read by ids 14 and 15 only.
    static int OpenWindow(int id, int value, int param);
};

// ---- Windows of the interface's later parts ----

class CharStatusWindow {
  public:
    static int32_t isOpen;
    static int32_t inputFocus; // its own input field has the focus
    static int32_t pressed;    // the left button is held on a point button
    static int Init();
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
    // interface/char_status.h tells these.
    static int ResetStats(int flag);
    static int ResetOneStat(int stat);
    static int RecalcWeightLimit();
    static int OnLevelUp();
    // The level the character came in with: the level watch rewards only the levels above it.
    static void StartLevelWatch(int level);
    static int UpdateBonuses();
    static int GetExp();
    static int GetNextLevelExp();
};

class MessageBoxWindow {
  public:
    static int32_t boxOpen; // an amount or confirm box is open: other windows wait
    static int Init();
    static int LoadImages();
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
    static int ShowMessage(int index);
    static int ShowText(const char* text);
    static int ShowUseCount(int count);
    static int OpenAmountBox(int kind);
    static int OpenConfirmBox(int kind, const char* text);
    static int CloseAmountBoxes();
    // Asks the server for the star count, opens the star box and offers the carried vouchers.
    static int OpenStarBox();
    static int SetStarCount(int count);
    // What a confirmed box does: 0 when the amount was below 1, else 1.
    static int OnAmountOk(int kind);
    static int OnConfirmYes(int kind);
    static int RemoveGiftVouchers();
};

constexpr int HELP_BOX_SLOTS = 10;
constexpr int HELP_BOX_CELLS = 20;
constexpr int HELP_BOX_LINES = 80;
struct sHELP_BOX_TILE;
// One help box; free while its type is 0.
struct sHELP_BOX_SLOT {
    int32_t type;
    int32_t x, y;
    int32_t columns, rows;
    uint32_t colour;
    sHELP_BOX_TILE* tiles[HELP_BOX_CELLS][HELP_BOX_CELLS];
    int32_t drawFlags[HELP_BOX_CELLS][HELP_BOX_CELLS];
    int32_t lineCount;
    char* lines[HELP_BOX_LINES];
    int32_t scrollBar;
    int32_t thumbX, thumbY, dragging, thumbMin, thumbMax;
    int32_t titleX, titleY;
    int32_t buttonX, buttonY, buttonHover;
    int32_t warpGateId;
};
// The help box kind of the premium items' help page.
constexpr int HELP_BOX_PREMIUM = 22;

class HelpBoxWindow {
  public:
    static sHELP_BOX_SLOT slots[HELP_BOX_SLOTS];
    static int Init();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // True while a help or notice box is open (or the clan interface shows its own help).
    static bool IsOpen();
    static int FirstOpenType();
    // 1 when a ranking board is open left of the shared help position plus 170.
    static int IsRankingBoardAtLeft();
    // 1 when a timed box (the ranking board, wherever it stands) is shown.
    static int HasTimedBox();
    // 1 when the box was opened or no slot was free, 0 when refused.
    static int OpenBox(int type, int x, int y, int columns, int rows, uint32_t colour, const char* file);
    // The help text of the system menu's first entry.
    static int OpenHelp();
    static int OpenTravelMaster();
    static int OpenTowerTeleport();
    static int OpenCastleTeleport();
    static int OpenResearch(int kind, int answered);
    // entries: up to 10 records of 17 int32 (name at the second field); count of them.
    static int OpenRankingBoard(const sRANKING_ENTRY* entries, int count, int shifted);
    // The server's ranking message: mode 1 opens the board, mode 0 refreshes an open one.
    static int OpenFromMessage(const void* message, int length, int mode);
    // The second event NPC's help text (the first's is OpenEventHelp, the third's the tower's).
    static int OpenEventHelp2();
    // The window procedure's wheel: 1 when an open help box took it.
    static int Scroll(int delta);
};
// An interface image as a screen quad with its corners pulled in by the insets.
int DrawTextureBox(int image, float x, float y, float width, float height, float inset1, float inset2,
                   int alpha);

// 1 while the warp-gate map window is open.
extern int32_t WarpGateWindowOpen;
class WarpGateWindow {
  public:
    static int Init();
    static int Draw();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    static int Open();
    // What the confirm box's Yes needs of the choice: the field to travel to (-1 none) and the
    // fee to pay (0 free).
    static int ChosenField();
    static int ChosenFee();
};

class GuidePet {
  public:
    static int32_t kind;  // 0 none, 1..4
    static int32_t on;    // the player switched it on
    static int32_t shown; // its model is on the player
    static int SpawnPet();
    static int Hide();
    // The first call arms the greeting; Main greets a while later.
    static int Welcome();
    static int Init();
    static int LoadImages();
    static int Draw();
    static int DrawText();
    static int Main();
    static int Close();
    static int KeyDown();
    static int LButtonDown(int x, int y);
    static int LButtonUp(int x, int y);
    static int RButtonDown(int x, int y);
    static int RButtonUp(int x, int y);
    // Says the line of the key (index 0 hover, 1 left click, 2 right click, 3 hot key).
    static int Say(const char* key, int index);
    // Shows the section of the key as a tutorial page after those already waiting.
    static int Queue(const char* key);
    // The pet's own chat command (levels below 10) toggles it; 1 when taken, else 0.
    static int OnChatCommand(const char* text);
};
class PcBangGuidePet {
  public:
    static int32_t kind; // 0 none, 1..4
    static int32_t shown;
    static int SpawnPet();
    static int Hide();
    static int Show();
    static int Init();
    static int LoadImages();
    static int Main();
    static int IsShown();
};

struct QuestStateRecord;
class QuestWindow {
  public:
    // The six booster state words and the two booster values of the quest state.
    static int32_t boosterState[6];
    static int16_t boosterValues[2];
    // The reward points the finished quest chains grant.
    static int32_t rewardCounter;
    static int Init();
    static int Draw();
    static int Main();
    static int LButtonDown(int x, int y);
    // The quest records this window carries (interface/quest_window.h tells the rest).
    static QuestStateRecord level40[8];
    static QuestStateRecord quest40, quest41, quest106, quest110;
    static int Advance();
    static int SetLevelQuest(int value);
    static int OnServerEvent();
};

class PremiumItemWindow {
  public:
    // Adds a running timed item (end = now + seconds); 1 when added, 0 when a running item
    // conflicts (with its message) or the table is full.
    static int AddTimedItem(int kind, int seconds, int flag, const char* name, int value, int conflictKind);
    // 1 when a running item of that kind is in the list.
    static int HasRunningKind(int kind);
    // The mana reduction a restored potion of that kind gives.
    static int32_t manaReduceValue;
    // Steps left before another premium item may be used.
    static int32_t useLock;
    // Set by a use that took effect: the inventory consumes the used item only then.
    static inline int32_t& consumeFlag = PremiumConsumeFlag;
    // The use action of a premium item's use number; the consume flag as it left it.
    static int UseItem(int useNumber);
    static int Init();
    static int Main();
    // Three passes: under the skill window, then the icons and their tooltip over everything.
    static int DrawBack();
    static int Draw();
    static int DrawText();
    static int LButtonDown(int x, int y);
};

// ---- Item and interface flow helpers ----

// 1 when a click at (x, y) belongs to the interface.
int CheckInterfaceClick(int x, int y);
// The trainer's four offer flags (the class-change icon of the learning panel).
extern int32_t TrainerOfferFlags[4];

// ---- The guide map ----

int IsGuideMapKey(int key);
int OpenGuideMap(int open);
// The party panel: slides it in when it is fully out (1), else 0.
int SlidePartyWindowIn();
