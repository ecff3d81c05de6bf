// The monsters' projectiles: models and particle shots flown toward a point or a target, fans of
// falling fire balls and the travelling effect objects of their attacks. The spark bursts two shot
// kinds make on arrival are in effects/master/shot_hit_starters.h.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;

// The nearest and farthest a kept-range model shot flies from its monster.
constexpr int MONSTER_SHOT_RANGE_MIN = 40000;
constexpr int MONSTER_SHOT_RANGE_MAX = 50000;

void StartShelltomShot(const smVEC3& from, const smVEC3& to, int type);
// The destination is pulled into the kept range and written back; 0 (nothing made) without the
// model.
int StartSnailShot(smUNIT* monster, smVEC3* to);
int StartThornCrawlerShot(smUNIT* monster, smVEC3* to);
void StartSadnessShotSpread(smUNIT* monster);
void StartSadnessShotFan(smUNIT* monster);
void StartIronBombShot(smUNIT* monster);
int StartIceColdEyeShot(const smVEC3& from, const smVEC3& to);
int StartRedEyeShot(const smVEC3& from, const smVEC3& to);
void StartArrowModelShot(smUNIT* monster, smUNIT* target);
void StartBallModelShot(smUNIT* monster, smUNIT* target);
void StartShotObject29002(smUNIT* monster, smUNIT* target);
void StartShotObject60601(smUNIT* monster, smUNIT* target);
void StartShotObject60602(smUNIT* monster, smUNIT* target);
void StartShotObject60710(smUNIT* monster, smUNIT* target);
void StartShotObject60720(smUNIT* monster, smUNIT* target);
int StartSkySparkShot(smUNIT* unit);

// The mutant tree's shot, which has no starter of its own: a fire shot from a point to 6144 above
// the target.
int StartMutantTreeShot(const smVEC3& from, smUNIT* target);
