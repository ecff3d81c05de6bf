// The pieces the monster starters are built of: a script kept on a bone, a trail between two
// bones, a model played at a point facing the monster's way, and the points round a monster.
#pragma once

#include "engine/engine_math.h"

struct smUNIT;
class cASSAEFFECT;
class cAssaTraceCharMeshParticle;
class cAssaMotionBlur;

// A script kept on a bone of the unit's model; follow 1 makes its particles move with the bone,
// limit -1 keeps it until the unit is gone. Kind 0 leaves the class's own kind. Null when no slot
// was free.
cAssaTraceCharMeshParticle* StartBoneScript(smUNIT* unit, const char* bone, const char* script, int follow,
                                            int limit, int kind = 0, float boneScale = 1.0f);
// A ribbon between two bones of the unit's model for that many steps. Null when no slot was free.
cAssaMotionBlur* StartBoneTrail(smUNIT* unit, const char* bone1, const char* bone2, int steps,
                                float boneScale = 1.0f);
// The unit's size as a factor (its 1/256 size scale; 0, the scale left unset, is normal size).
float UnitSizeFactor(const smUNIT* unit);
// The y angle that turns a model made upright to face along the heading.
int ModelHeading(int heading);
// A model played once at the point: life 0, no owner, `frames` frames of `frameSteps` steps, turned
// to the heading. Null when nothing was made.
cASSAEFFECT* StartModelAt(const char* model, const smVEC3& point, int frames, int frameSteps, int heading,
                          int blendType = 0);
// The unit's position plus the offset turned by the three angles (all three coordinates).
smVEC3 UnitPointTurned(const smUNIT* unit, int x, int y, int z, int ax, int ay, int az);
// The point raised by dy.
smVEC3 Raised(const smVEC3& point, int dy);
// A script at the point, turned to (0, heading, 0) when it started; its emitter or -1.
int StartScriptFacing(const char* script, const smVEC3& point, int heading);
