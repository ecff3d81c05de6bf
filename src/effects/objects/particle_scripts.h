// The particle scripts other subsystems start by name and then move, turn, hide and stop through
// the index the start gave. An index outside 0..299, of no emitter or of an emitter that has
// ended is ignored by every operation.
#pragma once

// Starts the stored script of that name at a world point (256 units per map unit) after the delay
// in seconds: the emitter index 0..299, or -1 when no script has that name or all 300 emitters
// are running.
int StartParticleScript(const char* name, int x, int y, int z, float delay);
// Turns every sequence of the emitter by the angles (4096 per turn).
void AttachParticleScript(int index, int ax, int ay, int az);
// Moves the emitter (world units) and its live particles with it.
void MoveParticleScript(int index, float x, float y, float z);
// Moves the emitter (world units); particles already out stay where they are.
void SetParticleScriptPos(int index, float x, float y, float z);
// No new particles; every live particle is cut to its last 3 seconds at the next step.
void StopParticleScript(int index);
// No new particles; the live ones run their course.
void StopParticleEmit(int index);
void ShowParticleScript(int index, int flag);
// True while the emitter runs (also while it waits for its start delay).
bool IsParticleScriptAlive(int index);
// Destroys every emitter; the next start gets index 0.
void ClearParticleScripts();

// The effect-data load's part for the particle scripts: forgets the stored scripts and textures,
// resets every emitter, reads the game's script list and registers the particle textures.
void LoadParticleScripts();
