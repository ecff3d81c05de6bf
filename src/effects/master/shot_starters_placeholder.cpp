#include "effects/master/effect_master.h"
#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the fury hit's scripts and face effects; the start is only noted (with
// the point's height).
int StartFuryHitEffect(int* point, int*) {
    NoteSkillEffect("FuryHit", nullptr, point ? point[1] : 0);
    return 1;
}
