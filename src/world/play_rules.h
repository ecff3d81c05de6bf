// Small rules of play that many parts of the game call: motion speed from attack speed, the
// server clock, the quit request, the party flags of units, the cache of monster information,
// the eating motion, the item under the cursor and the armour stat bonus. The chat shortcuts
// are declared with the window procedure's world services (world_input.h), the quit state and
// the whisper target with the shell's (world_services.h), the character search in char_near.h.
#pragma once

#include "units/unit_messages.h"
#include "win32.h"

#include <cstdint>

struct smUNIT;
struct sITEM;
struct sITEMINFO;

// Motion speed (x / 256) of an attack speed: 256 up to speed 6, 32 more per speed, 448 from 12.
int GetMotionSpeedByAttackSpeed(int speed);
// The frame speed of a skill motion: GetMotionSpeedByAttackSpeed x 80 / 256.
int GetSkillMotionSpeed(int speed);
// The same with 32 x steps added to the motion speed for steps 1 to 5.
int GetSkillMotionSpeedBonus(int speed, int steps);

// The server time in seconds as last received (0 until received) and the game clock at that
// moment; the receive dispatcher sets both.
extern DWORD ServerClockTime;
extern DWORD ServerClockTick;
// The server time in seconds now; 0 while none was received.
DWORD GetServerTime();

// The game clock of the player's last fight; the combat code sets it. A quit is refused for
// 10,000 ms after it.
extern DWORD LastFightTime;

// Monster information kept by the name hash of the monster's name, so that a monster seen again
// can be made without asking the server.
constexpr int UNIT_INFO_CACHE_MAX = 200;
struct sUNIT_INFO_CACHE {
    int32_t count;
    uint32_t key[UNIT_INFO_CACHE_MAX];
    TransUnitInfo info[UNIT_INFO_CACHE_MAX];
};
extern sUNIT_INFO_CACHE UnitInfoCache;
// Keeps the information of a monster under its name's hash; 1 when added, 0 when the hash is
// known already, the information is not a monster's or the cache is full.
int AddCachedUnitInfo(const TransUnitInfo* info);
// The cached information for a unit's position message (MSG_UNIT_STATE or
// MSG_UNIT_STATE_PACKED, its size field giving its length), brought up to the message's id and
// position with full life; null when none is cached or the message is not one of the two.
TransUnitInfo* UpdateCachedUnitPos(const void* packet);
// Forgets every cached entry.
void ClearUnitInfoCache();

// The player drinks a potion: the eating motion starts now, or after the current attack or skill;
// 0 when the player is dead, dying or already eating.
int BeginEatMotion();

// The absorb attribute of an armour item plus the fixed bonus of its item code.
float GetArmorStatBonus(const sITEMINFO* item);
