// Same-clan flags, a unit's place on the screen, the unit drawing camera and the motion-mask
// strips.
#include "units/unit.h"

#include "base/process_globals.h"
#include "engine/materials.h"
#include "engine/render_pipeline.h"
#include "gamedata/clan_code.h"
#include "units/motion_mask.h"

namespace {

// Marks units of a given clan, projects units to screen coordinates through the shared drawing
// camera, and builds the motion mask's image and strips. UpdateScreenPosition loads UnitDrawCamera
// into MainPipeline, so the camera must be set before it runs.
constexpr int kScreenBoxWidth = 11264; // 44 units
constexpr uint32_t kNetworkSilenceMs = 4000;
constexpr uint32_t kNetworkSilenceKind0Ms = 7000;

// Needs at least one quad, as the step divides by the count. Four quads give a step of 0.25, 10
// vertices and 24 indices.
void FillStrip(smMOTION_MASK_STRIP& strip, int quads) {
    strip.quadCount = quads;
    const float step = 1.0f / float(quads);
    for (int row = 0; row <= quads; ++row) {
        for (int side = 0; side < 2; ++side) {
            smMOTION_MASK_VERTEX& v = strip.vertices[row * 2 + side];
            v.x = float(side);
            v.y = float(row) * step;
            v.u = float(side);
            v.v = float(row) * step;
        }
    }
    for (int q = 0; q < quads; ++q) {
        // Neighbouring quads share a row of vertices: quad 1 uses 2 to 5, as triangles 2,3,4 and
        // 3,5,4, both wound the same way.
        const uint16_t a = uint16_t(q * 2), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        uint16_t* i = &strip.indices[q * 6];
        i[0] = a;
        i[1] = b;
        i[2] = c;
        i[3] = b;
        i[4] = d;
        i[5] = c;
    }
}

} // namespace

smMOTION_MASK MotionMask;

// Only the unit's own code is normalised, so clanCode must arrive normalised. Code 0 means no clan
// and matches nothing.
int UpdatePlayerClanFlag(int clanCode) {
    if (!PlayerUnit) return 0;
    const int own = PlayerUnit->smCharInfo.clanCode;
    PlayerUnit->sameClan = own != 0 && NormalizeClanCode(own) == clanCode;
    return PlayerUnit->sameClan;
}

void UpdateClanFlags(int clanCode) {
    UpdatePlayerClanFlag(clanCode);
    for (smUNIT& unit : OtherUnits) {
        // Skipped slots keep their old flag.
        if (!unit.inUse || !unit.serverId) continue;
        const int code = unit.smCharInfo.clanCode;
        unit.sameClan = code != 0 && NormalizeClanCode(code) == clanCode;
    }
}

void SetUnitDrawCamera(int x, int y, int z, int angleX, int angleY, int angleZ) {
    UnitDrawCamera = {x, y, z, angleX, angleY, angleZ};
}

void smUNIT::UpdateScreenPosition() {
    if (!ready || !motion) return;
    if (controller == UNIT_CONTROL_NETWORK) {
        const uint32_t silence = streamKind == 0 ? kNetworkSilenceKind0Ms : kNetworkSilenceMs;
        // A unit silent too long loses its ability bits and keeps its previous screen values.
        if (GameClock - lastUpdateTime >= silence) {
            abilityBits = 0;
            return;
        }
    }
    const smUNIT_DRAW_CAMERA& c = UnitDrawCamera;
    MainPipeline.SetView(c.x, c.y, c.z, c.angleX, c.angleY, c.angleZ);
    // A unit 8192 high still gets a box of 11264; one 16384 high keeps its own height.
    const int boxHeight = height > kScreenBoxWidth ? height : kScreenBoxWidth;
    int centre[2] = {0, 0};
    const int depth =
        MainPipeline.ProjectBox(pX, pY + height / 2, pZ, kScreenBoxWidth, boxHeight, screenRect, centre);
    screenX = centre[0];
    screenY = centre[1];
    screenDepth = depth;
    // The flag is only raised here, never cleared, and a centre exactly on the screen's edge does
    // not raise it.
    if (depth > 0 && screenX > 0 && screenX < WinSizeX && screenY > 0 && screenY < WinSizeY) onScreen = 1;
}

int InitMotionMask() {
    MotionMask.image = RegisterImage("image\\MotionMask.bmp", nullptr, 0, 0, 0, 1);
    FillStrip(MotionMask.fine, MOTION_MASK_FINE_QUADS);
    FillStrip(MotionMask.coarse, MOTION_MASK_COARSE_QUADS);
    return 1;
}
