// The bodies of the older effect engine the effect master drives besides the live effects and the
// particle pool: the older skill-effect records with their image sets, and the crafting windows'
// interface effects.
#pragma once

#include "engine/engine_math.h"

// The interface effects' images, their particles' step and the processing windows' animation.
int LoadInterfaceEffectImages();
int UpdateInterfaceParticles();
int StepProcessAnimation();
// Empties the older skill-effect records and registers their images.
int ResetSkillEffectRecords();
// The image sets of the older skill effects, then those of the public and monster effects.
int LoadSkillEffectImages();
int LoadPublicEffectImages();
// The records' step, and their draw from the camera: models first, then faces.
int UpdateSkillEffectRecords();
int DrawSkillEffectRecords(const smVEC3* cameraPos, const smROT3* cameraAngle);
