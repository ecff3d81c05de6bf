// Field changes: the gates of a field, the warp-gate window's choice, the border links that load
// the neighbouring field in advance, loading a field into the stage pair and the warps that
// revives, events and server messages order.
#pragma once

#include "win32_types.h"

#include <cstdint>

struct sFIELD;
class smSTAGE;

constexpr int CASTLE_FIELD_NUMBER = 33;
constexpr int CASTLE_REVIVE_POINT_COUNT = 11;
constexpr int TOWN_FIELD = 3;
constexpr int TOWN_FIELD_B = 21;
// Gates are not tested for this long after a gate event (ms).
constexpr DWORD WARP_GATE_QUIET = 3000;
// Closer than this (squared map units) a border link loads its field.
constexpr int BORDER_LINK_REACH = 0x120000;
constexpr int BORDER_LINK_CHECK_PERIOD = 64;
constexpr int WARP_LOCK_STEPS = 700;
constexpr int CHAT_WARP_FIELD = 48;
constexpr char CHAT_WARP_PHRASE[] = "Walk calm under bright moons, kin!";

extern int bWarpPending;
extern DWORD dwWarpTime;
extern int WarpGateField;
extern sFIELD* lpGateField;
extern DWORD dwLinkCheckCount;

extern const int32_t CastleRevivePoints[CASTLE_REVIVE_POINT_COUNT][2];

// Loads a field into the stage pair (its stage with the placed objects); the partner decides the
// slot: the field of slot 0 puts it into slot 1, none or the field of slot 1 into slot 0. The
// stage, or null when its file does not load.
smSTAGE* LoadFieldStage(sFIELD* field, sFIELD* partner);

int UseWarpGate(int destination);
int CheckBorderLinks(int x, int y, int z);
// The field a border link near (x, z) would load, with the loaded field that owns the link: null
// when no link or one of each field is within reach (nearer than BORDER_LINK_REACH).
sFIELD* PickBorderLinkField(sFIELD* fieldA, sFIELD* fieldB, int x, int z, sFIELD** owner);
int LoadBorderLinkField(sFIELD* fieldA, sFIELD* fieldB, int x, int y, int z);
int LoadFieldDefault(int field, int* outX, int* outZ);
int WarpToCastleField(int useRevivePoint, int* outX, int* outZ);
int WarpToFieldRandomStart(int field, int* outX, int* outZ);
// Loads the home town of the player's class into the stage pair; its start point (world units) in
// *outX, *outZ.
int WarpToHomeTown(int* outX, int* outZ);
int LoadHomeTownAtStart();
int LoadTownAtEntryPoint(int* outX, int* outZ);
int WarpToFieldPoint(int field, int x, int z);
int CheckWarpChatPhrase(int fieldNumber, const char* text, int channel);
// The home town of a class code: field 21 for classes 5 to 8 and 10 while it is configured,
// else field 3.
int GetHomeTownField(int classCode);
// Puts the camera at the player and finds the stage slot under the player.
void SettlePlayerAfterWarp();
