// The starters that dress a unit's weapon: trails that follow the weapon or two bones through a
// swing, the tier-five weapon auras and the bursts at the weapon point. The lasting glows of
// upgraded and aged weapons are declared in effect_master.h.
#pragma once

struct smUNIT;

int StartBoneTrail(smUNIT* unit, const char* bone1, const char* bone2, int steps);
// Two trails from the hand boxes to the hands, held 15 steps and fainter.
int StartBoxHandTrails(smUNIT* unit);
int StartWeaponLightTrail(smUNIT* unit, int seconds);
int StartCrescentMoonWeapon(smUNIT* unit);
int StartEvadeShotWeapon(smUNIT* unit);
int StartFinalSpearWeapon(smUNIT* unit);
// Bursts at the weapon point; nothing but the trail without one.
int StartSkill3Hit1(smUNIT* unit);
int StartBoneSmashHit(smUNIT* unit);
int StartGrandSmashHit(smUNIT* unit);
