#include "effects/master/effect_master.h"

// PLACEHOLDER: waits for the effect master; nothing is drawn.
int EffectMaster::Draw(int, int, int, int, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the weapon-glow starters; no glow is shown.
int StartShelltomWeaponEffect(smUNIT*, int, int) {
    return 0;
}
// PLACEHOLDER: waits for the effect master's window methods; they do nothing.
int EffectMaster::Init() {
    return 1;
}
int EffectMaster::Close() {
    return 1;
}
int EffectMaster::DrawText() {
    return 1;
}
int EffectMaster::KeyDown() {
    return 1;
}
int EffectMaster::LButtonDown(int, int) {
    return 1;
}
int EffectMaster::LButtonUp(int, int) {
    return 1;
}
int EffectMaster::RButtonDown(int, int) {
    return 1;
}
int EffectMaster::RButtonUp(int, int) {
    return 1;
}
// PLACEHOLDER: waits for the interface particles; nothing is drawn.
int DrawInterfaceParticles() {
    return 1;
}
// PLACEHOLDER: waits for the magic-circle effect; nothing starts.
int StartMagicCircle(int, int, int, int, int) {
    return 0;
}
