// The fight of the units as the client sees it: the motion-event words of attack and skill
// motions and their hit frames, the attacks other units land on the own character, and the
// keyboard control of the player. Main thread only.
#pragma once

#include "units/motion_events.h"
#include "win32_types.h"

#include <cstdint>

struct smUNIT;
struct DropItem;
struct sUNIT_HIT;

// Set by the skill activation while the right button charges a skill (event 75); cleared once the
// button is let go.
extern int SkillChargeHeld;
// The own character let its charging skill go before the charge was full.
extern int SkillChargeReleased;
// The cast effects of a class's skill event on the caster and its target (null when none).
int StartClassSkillCast(smUNIT* unit, int eventCode, int level, int variant, smUNIT* target);

// The weapon in hand shoots: bows and javelins, a wand of a Magician or Priestess, a phantom of
// a Shaman.
bool HoldsRangedWeapon(const smUNIT* unit);

// The handlers of a skill hit frame by class, and of a monster's.
int FighterSkillHit(smUNIT* unit);
int MechanicianSkillHit(smUNIT* unit);
int ArcherSkillHit(smUNIT* unit);
int PikemanSkillHit(smUNIT* unit);
int AtalantaSkillHit(smUNIT* unit);
int KnightSkillHit(smUNIT* unit);
int MagicianSkillHit(smUNIT* unit);
int PriestessSkillHit(smUNIT* unit);
int AssassinSkillHit(smUNIT* unit);
int ShamanSkillHit(smUNIT* unit);
int MartialArtistSkillHit(smUNIT* unit);
int MonsterSkillHit(smUNIT* unit);
// The effects of a monster's plain hit frame by its monster code.
int ShowMonsterPlainHit(smUNIT* unit);

// ---- Received attacks ----
// What the own character met: attacks received, evaded, blocked, missed, those that hit and those
// that killed him (a model without a death motion stands again at once, so a death shows nowhere
// else on the client).
struct sRECEIVED_ATTACK_COUNTS {
    int32_t attacks, evades, blocks, misses, hits, deaths;
};
extern sRECEIVED_ATTACK_COUNTS ReceivedAttackCounts;
// GameClock of the last attack the own character dodged, and of the last it received.
extern DWORD LastDodgeTime;
extern DWORD LastReceivedAttackTime;
// The game's difficulty: below 2 the monsters' hit chance is four times as high.
extern int GameDifficulty;
constexpr int GAME_DIFFICULTY_NORMAL = 2;
// Attackers that strike from afar: their attack point says nothing about their reach.
bool IsRangedAttacker(int monsterCode);
// steps reduced by the own character's resistance percent of that kind, at least 4.
int ScaleByResistance(int steps, int kind);

// ---- Keyboard control ----
struct sKEYBOARD_CONTROL {
    int32_t currentKey;  // the arrow key (37..40) taken as held this step, 0 none
    int32_t previousKey; // the last released arrow key
    DWORD releaseTime;   // GameClock of its release
    int32_t walking;     // the player walks by the keys
    int32_t spaceLatch, ctrlLatch;
    // Requests that act as a key press without the key: the world click sets the Space request to
    // 2 and the Ctrl request; a click during the chain skill (event 154) sets the Space request to
    // 1, which the chain hit frame consumes.
    int16_t spaceRequest, ctrlRequest;
};
extern sKEYBOARD_CONTROL KeyboardControl;

// The faces the unit drawing drew of the unit this frame, 0 when it was not drawn.
int GetUnitDrawnCount(const smUNIT* unit);

smUNIT* FindNearestMonster();
smUNIT* FindNearestFriend();
DropItem* FindNearestGroundItem();
