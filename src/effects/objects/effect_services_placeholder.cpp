#include "effects/objects/effect_services.h"

#include "effects/master/skill_effects.h"

// PLACEHOLDER: waits for the effect creators by type code; nothing starts.
int StartEffectObject(int, int, int, int, int) {
    return 0;
}

// PLACEHOLDER: waits for the creators' table of character-bound effects; there is none to empty.
void ClearCharEffectTable() {}

// PLACEHOLDER: waits for the effect creators by type code; no dust is shown.
int StartDustEffect(int, int, int, int, int, int) {
    return 1;
}
// PLACEHOLDER: waits for the effect objects' water ripple; the start is only noted (with its height).
int StartWaterRipple(int, int y, int, int) {
    NoteSkillEffect("WaterRipple", nullptr, y);
    return 1;
}

// PLACEHOLDER: waits for the public effect starters; the screen effect is not started.
int StartScreenEffect(int, int) {
    return 0;
}
// PLACEHOLDER: waits for the skill effect objects; nothing is shown.
int StartSkillEffectObject(int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit event effects; nothing is shown.
int StartUnitEventEffectA(smUNIT*, int) {
    return 0;
}
// PLACEHOLDER: waits for the unit event effects; nothing is shown.
int StartUnitEventEffectB(smUNIT*) {
    return 0;
}

void SplitBase20Number(int value, int digits[4]) {
    if (value < 0) value = 0;
    for (int i = 3; i >= 0; --i) {
        digits[i] = value % 20;
        value /= 20;
    }
}
// PLACEHOLDER: waits for the travelling effect objects; nothing is shown.
int StartShotEffectObject(int, int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the monster hit effects; nothing is shown.
int StartMonsterHitEffect(int, int, int, int) {
    return 0;
}
