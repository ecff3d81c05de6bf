// The particle-script emitters other subsystems start, move and stop.
#pragma once

// Starts the compiled script of that name at a world point (1/256 units) after the delay in
// seconds: the emitter index 0..299, or -1 when it cannot start.
int StartParticleScript(const char* name, int x, int y, int z, float delay);
// Moves a live emitter (world units x 256); particles already out stay where they are.
void SetParticleScriptPos(int index, float x, float y, float z);
// The emitter makes no new particles and ends when its live ones have run out.
void StopParticleEmit(int index);
