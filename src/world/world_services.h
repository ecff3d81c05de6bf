// Game-world services the application shell calls.
#pragma once

#include "win32.h"
#include "world/field_record.h"
#include "world/item_serial.h"
#include "world/stage_pair.h"

#include <cstdint>

class smSTAGE;
struct sFIELD;
struct smUNIT;
struct sITEMINFO;
struct DropItem;

// The unit and the ground item under the mouse, set by the world drawing each frame.
extern smUNIT* lpHoverChar;
extern DropItem* lpHoverItem;
// The unit the player acts on and the ground item it walks to; null when none.
extern smUNIT* lpTargetChar;
extern DropItem* lpTargetItem;

// The target portrait: a copy of a live unit animated on its own (PortraitChar), its head seen
// from the front in a small box, with the action buttons of a reached player.
struct sPORTRAIT_STATE {
    int shown;
    smUNIT* source;    // the live unit it was copied from
    int mode;          // 1 the large portrait
    int playerButtons; // a reached player: the action buttons are shown
    int clanButton;    // the fourth (clan) button is shown too
    int npcMark;       // a reached non-player character (voice and lip movement)
    int headX;         // the view point: the head bone's x, height and depth (1/256 units)
    int viewHeight;
    int viewDepth;
    int buttonsPlaced; // the button row was placed by the last portrait drawn
    int buttonX, buttonY;
};
extern sPORTRAIT_STATE PortraitState;
// The portrait's copy of its source, and the character ShowModelPortrait builds.
extern smUNIT PortraitChar;
extern smUNIT PortraitModelChar;
int ClearPortrait();
// The portrait's step, and showing a unit in it (0 while the player-buttons mark is set).
int UpdatePortraitChar();
int SetPortraitChar(smUNIT* unit);
// Builds the portrait character from a name and two model files and shows it; returns 1.
int ShowModelPortrait(const char* name, const char* bodyFile, const char* headFile);
// Index 0..3 of the portrait button under the point, or -1.
int GetPortraitButtonAt(int x, int y);
// Heading 0..4095 from the player to the selected unit or ground item, -1 when none.
int GetAngleToTarget();
// 1 while the player is being moved to another field.
int IsFieldChanging();

// The save timers of the play loop: when the unanswered save left (0 none), when the next
// automatic save is due, and how many saves were sent again for want of an answer.
extern DWORD dwSaveSentTime;
extern DWORD dwAutoSaveTime;
extern int SaveRetryCount;
extern char WhisperTarget[32];
extern int WhisperTargetLength;

int TryQuitGame();
// The unit object pool: a fresh zeroed unit for the player, and freeing every pooled unit.
smUNIT* ResetCharObjectPool();
int FreeCharObjectPool();
// The world, stage, unit and minimap drawing of a game frame, in the graphics' fixed order.
// DrawWorld also sets the hovered unit and ground item and HoverLabelPoint.
int DrawWorld(int x, int y, int z, int ax, int ay, int az);
int DrawStagePair(int x, int y, int z, int ax, int ay, int az);
int DrawCharTranslucentPasses();
int DrawCharShadows(int x, int y, int z, int ax, int ay, int az);
int DrawCharGlows(int x, int y, int z, int ax, int ay, int az);
int DrawMiniMap();
extern POINT HoverLabelPoint;
// When a quit was refused during a fight (0 none) and when the notice asking to close a window
// first ends, GameClock values stored by TryQuitGame.
extern DWORD QuitRefusalTime;
extern DWORD WindowNoticeEndTime;
// The target portrait and the arena score board, drawn by the overlay. The portrait is centred at
// fractions x, y of the screen; preview non-zero draws the large view (the selection screen's).
int DrawCharPortrait(float x, float y, int preview);
int DrawPortraitButtons();
int DrawEventScoreBoard();
// True when the item's kind is enabled in the player's ground-item display filter.
bool IsGroundItemShown(DropItem* item);
int LoadLoadingLampBitmaps(HWND window);
int ReleaseLoadingLamp();
int GamePlayMain();
int InitGamePlay();
int InitFieldTable();
int InitStartField();
int ResetSky();
int CloseGamePlay();
int CloseSky();
int CloseStagePair();
smUNIT* TakePooledCharObject(smUNIT* unit);
// 1 with the music number of the field of the first loaded stage in *music (which may be -1,
// silence), 0 when that stage has no field.
int GetFirstStageFieldMusic(int* music);
// The camera-distance step of the field the player stands on (0 = none), 0 when the player
// stands on no stage.
int GetPlayerFieldCameraDistance();

// A recovery message (24 bytes) applied one second later; one pending at once.
int SetPendingRecovery(const void* message);
// Applies the pending recovery and clears it; its due time (GameClock, 0 none) is kept here.
int ApplyPendingRecovery();
// Forgets the pending recovery without applying it (a new game starts with none).
int ClearPendingRecovery();
extern DWORD PendingRecoveryDueTime;
// The minimap's per-step range change, its images and the field shown for a stage slot.
int StepMiniMapRange();
int LoadMiniMapImages();
int SetMiniMapStage(int slot, sFIELD* field, smSTAGE* stage);
// One logic step of the event arena.
int RunEventArena();
// The delayed events: run once per logic step; all dropped at game start.
int RunDelayedEvents();
int ClearDelayedEvents();
// The rain overlay's images; 0 when the detail setting draws no rain.
int LoadRainImages();
// The model choice of a character: the body and head of the alternative set or of a class row.
int SelectCharModelFiles(smUNIT* unit, int alternative, int headRow, const char* bodyFile,
                         const char* headFile);
// The head path the unit's appearance code names, null when none.
const char* GetHeadModelByCode(smUNIT* unit);
int ChangeHeadModel(int column);
