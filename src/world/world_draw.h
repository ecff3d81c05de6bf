// The world drawing's state beyond the hover pointers (world_services.h): the far-unit culling,
// the hovered ground item's place for its label, and the light glares the stage pass collects
// for the glow pass.
#pragma once

#include <cstdint>

class smSTAGE;
struct smSTAGE_LIGHT;

// Units beyond 640 units are left out while more than 30 were on screen, until fewer than 20 are.
extern int FarUnitCulling;
extern int UnitsCountedLastFrame;
// The hovered ground item's screen rectangle (left, top, right, bottom) and centre.
extern int HoverItemRect[4];
extern int HoverItemCentre[2];

constexpr int WORLD_GLARE_MAX = 64;
struct sWORLD_GLARE {
    const smSTAGE_LIGHT* light;
    int32_t screenX, screenY;
    int32_t depth;
};
struct sWORLD_GLARE_LIST {
    sWORLD_GLARE glare[WORLD_GLARE_MAX];
    int32_t count;
};
extern sWORLD_GLARE_LIST NearGlares;
extern sWORLD_GLARE_LIST FarGlares;

// A glare at screen point (x, y) and depth d is hidden (drawn small, with the far glares) when a
// face of the pipeline's queue lies wholly nearer than d and its screen box holds the point.
bool IsGlareHidden(int x, int y, int depth);

// Adds the stage's enabled point lights near the camera to the pipeline's dynamic lights: the
// number added.
int AddStageLights(smSTAGE* stage, int x, int y, int z);
// Hangs the targets of the link skills on their casters for the unit drawing: 0 when a player
// target outside a castle ended the marking.
int MarkSkillLinkTargets();
