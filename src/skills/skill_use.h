// The use of the player's skills: on the player and the party (UsePlayerSkill, declared with the
// skill window's services), on a target the play logic has reached (UseTargetSkill), the hits of
// the skill motions' later frames and the weapon tint of some of them. Main thread only.
#pragma once

#include "skills/skill_record.h"

#include <cstdint>

struct smUNIT;

// The reach GetSkillRange was last asked with: the default range (1/256 map units) and the target
// kind, which FaceTargetInReach attacks with, and the extended range of the skills that have one.
struct sKEPT_SKILL_REACH {
    int32_t range;
    int32_t kind;
    int32_t extended;
};
extern sKEPT_SKILL_REACH KeptSkillReach;

// A copy of the record Scout Hawk was last used with; its level gives the area skill's bonus.
extern SkillRecord ScoutHawkRecord;
// The falcon's level as Falcon or Golden Falcon was last used (level - 1).
extern int32_t FalconSkillLevel;

// The hit of a skill motion's repeated frames for the own character; 1.
int PlayerSkillHitFrame(int eventWord, smUNIT* unit);
// Adds the colour of some Fighter and Pikeman skill events to the weapon-glow tint; 1 when it
// was one of the events that keep the tint, else 0.
int ApplySkillWeaponTint(int eventWord);
// The player's life less the amount, never below 1; the new life.
int DrainPlayerLife(int amount);
// Starts the player's attack toward the target with the kept reach and kind: 1 when in reach.
int FaceTargetInReach(smUNIT* target);
// The appearance-reset effect with its sound at the unit (the player when null); 1.
int StartResetEffect(smUNIT* unit);
