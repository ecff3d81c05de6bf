#include "units/combat.h"
#include "units/unit.h"

// PLACEHOLDER: waits for the class skill tables; a skill's cast shows nothing.
int StartClassSkillCast(smUNIT*, int, int, int, smUNIT*) {
    return 1;
}
// PLACEHOLDER: waits for the class skill tables; a skill's hit frame shows and sends nothing
// beyond the plain hit rules.
int FighterSkillHit(smUNIT*) {
    return 1;
}
int MechanicianSkillHit(smUNIT*) {
    return 1;
}
int ArcherSkillHit(smUNIT*) {
    return 1;
}
int PikemanSkillHit(smUNIT*) {
    return 1;
}
int AtalantaSkillHit(smUNIT*) {
    return 1;
}
int KnightSkillHit(smUNIT*) {
    return 1;
}
int MagicianSkillHit(smUNIT*) {
    return 1;
}
int PriestessSkillHit(smUNIT*) {
    return 1;
}
int AssassinSkillHit(smUNIT*) {
    return 1;
}
int ShamanSkillHit(smUNIT*) {
    return 1;
}
int MartialArtistSkillHit(smUNIT*) {
    return 1;
}
