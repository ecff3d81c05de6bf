// The Runic Guardian monsters' and boss's attack effects that their own effects start again: the
// lightning links between the characters one attack hit, the boss's fan of falling shots and the
// strike where the marked shot lands.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;

// One lightning link between each two consecutive characters of the list; none for fewer than two.
void StartRunicGuardianLightChain(smUNIT* const* units, int count);
// Five shots falling round the boss (the first one on it, marked to strike); the slot of the last.
int StartRunicGuardianBossShots(smUNIT* boss, int kind);
// The strike, the darkening light and the camera shake at a point.
void StartRunicGuardianSkillHit(const smVEC3& point);
