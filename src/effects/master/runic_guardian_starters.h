// The Runic Guardian monsters' and boss's attack effects: the boss's homing shot that links the
// characters it hit by lightning, its skill that rains shots, the lightning from the sky onto a
// target and the plain shot. The bone auras of the boss are with the other monster auras.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;

// The boss's shot from 15000 over it, leaving to the left of its facing on the first hit frame of
// a swing and to the right on later ones; the list (count 0: none) is linked on impact. The slot
// of the shot, or -1.
int StartRunicGuardianBossHit(smUNIT* boss, smUNIT* target, smUNIT* const* hitList, int count);
// One lightning link between each two consecutive characters of the list; none for fewer than two.
void StartRunicGuardianLightChain(smUNIT* const* units, int count);
// The boss's skill and the streaks that gather over it.
void StartRunicGuardianBossSkill(smUNIT* boss);
// Five shots falling round the boss (the first one on it, marked to strike); the slot of the last.
int StartRunicGuardianBossShots(smUNIT* boss, int kind);
// The strike, the darkening light and the camera shake at a point.
void StartRunicGuardianSkillHit(const smVEC3& point);
// Lightning from 40000 over the unit down onto the target.
void StartRunicGuardianLightning(smUNIT* unit, smUNIT* target);
void StartRunicGuardianShot(smUNIT* unit, smUNIT* target);

// The shake a blow this many map units from the player gives: 0 where it is too far to shake.
int ShakeAtDistance(float mapUnits, float reach, float divisor);
// The distance from the player's unit to the point in map units; 1 when it is 0, very far without
// a player.
float MapUnitsFromPlayer(const smVEC3& point);
