// The play state the play loop shares with the input handlers, the world drawing, the target
// portrait and the attack senders, and the per-step play loop itself. All of it lives on the
// main thread.
#pragma once

#include "win32_types.h"

#include <cstdint>

struct smUNIT;
struct DropItem;

// Steps per second of the fixed logic step.
constexpr int PLAY_STEPS_PER_SECOND = 70;
// A unit not heard from for longer than this (ms) is no longer a target.
constexpr DWORD PLAY_TARGET_SILENCE = 7000;
constexpr DWORD PLAY_FIRST_AUTOSAVE = 600000;
constexpr DWORD PLAY_NPC_EVENT_GAP = 5000;
// The reach of a plain attack and of a pickup, world units.
constexpr int PLAY_ATTACK_REACH = 12800;
constexpr int PLAY_PICKUP_REACH = 8000;

// Motion states the loop tests.
constexpr int MOTION_STAND = 64;
constexpr int MOTION_WALK = 80;
constexpr int MOTION_RUN = 96;
constexpr int MOTION_ATTACK = 256;
constexpr int MOTION_HIT_BACK = 272;
constexpr int MOTION_DYING = 288;
constexpr int MOTION_SHOOT = 320;
constexpr int MOTION_SKILL = 336;
constexpr int MOTION_REVIVE = 512;

extern int bTargetAction;
extern int TargetSkillHand; // 0 plain attack, 1 left skill, 2 right skill
extern int bAutoAttack;
extern int bHoldAttack;
extern int bSkillRunning;
extern int bForceAttack;
extern DWORD dwPlayStep;
extern DWORD dwFaceStep;
extern DWORD dwNpcEventTime;
extern DWORD dwHelpRefreshTime;
extern int WeatherState; // 0 clear, 1 overcast, 2 rain
extern int bNightLight;
extern DWORD dwAutoSaveTime;
extern int SaveRetryCount;
extern int AttackLockSteps;
// Set when a skill found its target out of reach of the attack it falls back to; cleared when the
// player picks a unit to attack.
extern int bOutOfReach;
// The play loop's time: the game clock of the current step.
extern DWORD dwPlayTime;

int ClearPlayerTarget();
// The timed tasks of a play step (after the step counter moved): help box, clan, revive, sky and
// background loops, lights, weather, appearance, saves and ambient sounds.
void RunPlayTimers(smUNIT* player);
// The quest dialogs of a non-player character's event code (0 none), for the player's level and
// class; 1 when a code was given.
int RunNpcEvent(int code, int level, int classCode);
// The day part of a game hour for the skies: 0 day (always while the weather is not clear),
// 1 evening, 2 night.
int GetSkyDayPart(int hour);
// The background loop of a field type at a game hour, -2 when the type keeps the current one.
int GetFieldAmbientLoop(int fieldType, int fieldNumber, int hour);
int SetHitExpValue(smUNIT* unit, int damage);
// 1 when the player stands on a stage of a town field.
int IsPlayerInTown();
// The weather of a game minute (0..1439) of the day's cycle: 0 clear, 1 overcast, 2 rain.
int GetWeatherForMinute(int minute);
// Builds the 28-byte pickup request for a ground item; its size.
int BuildPickupRequest(const DropItem* item, void* buffer);
// The amount of a gold item's display text: its leading decimal digits, 0 without any.
int ParseGoldText(const char* text);
