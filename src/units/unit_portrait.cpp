// A unit drawn into a small box of the screen: the head close-up of the interface and the target
// portrait's view. The unit is drawn at the origin with its own camera, clipped to the box, and
// everything the world drawing reads later in the frame is put back.
#include "units/unit.h"

#include "base/process_globals.h"
#include "engine/d3d_device.h"
#include "engine/draw_2d.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "world/play_models.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int HEAD_FALLBACK_DROP = 2560; // without a head bone, 10 units below the model's top
constexpr int CLOSE_UP_BELOW = 256;      // the head close-up looks from 1 unit below
constexpr int CLOSE_UP_FRONT = 30 * 256; // and 30 units in front
constexpr int CAMERA_HEADING = 2048;     // looking back at the unit's front

// The place, angles and screen box of a unit, put back when the draw at the origin ends: the live
// unit's label, hover test and shadow read them after the interface drew its portrait.
struct SavedPlacement {
    explicit SavedPlacement(smUNIT& u)
        : unit(u), x(u.pX), y(u.pY), z(u.pZ), ax(u.angleX), ay(u.angleY), az(u.angleZ),
          scale(u.smCharInfo.sizeScale), onScreen(u.onScreen), screenX(u.screenX), screenY(u.screenY),
          screenDepth(u.screenDepth), drawnCount(u.drawnCount) {
        std::memcpy(screenRect, u.screenRect, sizeof screenRect);
    }
    ~SavedPlacement() {
        unit.pX = x;
        unit.pY = y;
        unit.pZ = z;
        unit.angleX = ax;
        unit.angleY = ay;
        unit.angleZ = az;
        unit.smCharInfo.sizeScale = scale;
        unit.onScreen = onScreen;
        unit.screenX = screenX;
        unit.screenY = screenY;
        unit.screenDepth = screenDepth;
        unit.drawnCount = drawnCount;
        std::memcpy(unit.screenRect, screenRect, sizeof screenRect);
    }
    SavedPlacement(const SavedPlacement&) = delete;
    SavedPlacement& operator=(const SavedPlacement&) = delete;

    smUNIT& unit;
    int32_t x, y, z, ax, ay, az;
    uint16_t scale;
    int32_t onScreen, screenRect[4], screenX, screenY, screenDepth, drawnCount;
};

} // namespace

int FindBoneOffsets(smMODEL* model, const char* boneName, int frame, int* x, int* y, int* z) {
    smMESH* bone = model ? model->FindMesh(boneName) : nullptr;
    if (!bone || !AnimateBoneChain(bone, frame, 0, CAMERA_HEADING, 0)) return 0;
    // The bone's origin in the unit's space; the matrix keeps the model's axes (z up).
    const smMAT256& m = bone->worldMatrix;
    *x = m.m[3][0];
    *y = m.m[3][2];
    *z = m.m[3][1];
    return 1;
}

int DrawUnitInBox(smUNIT* unit, int left, int top, int width, int height, const smUNIT_DRAW_CAMERA& camera) {
    if (!unit || !unit->ready || !unit->motion) return 0;
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + width, int(WinSizeX)), y1 = std::min(top + height, int(WinSizeY));
    if (x1 <= x0 || y1 <= y0) return 0;

    D3DVIEWPORT9 previous{};
    if (lpD3DDevice) {
        lpD3DDevice->GetViewport(&previous);
        const D3DVIEWPORT9 box{DWORD(x0), DWORD(y0), DWORD(x1 - x0), DWORD(y1 - y0), 0.0f, 1.0f};
        lpD3DDevice->SetViewport(&box);
        // Only the box's depth: the scene around it stays as drawn.
        lpD3DDevice->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    // The scene's camera and view come back for what the frame draws after the portrait.
    const int centreX = ScreenCentreX, centreY = ScreenCentreY;
    const smUNIT_DRAW_CAMERA worldCamera = UnitDrawCamera;
    smPIPELINE& pipeline = MainPipeline;
    const smMAT32K view = pipeline.viewMatrix;
    const int32_t viewAt[6] = {pipeline.viewX,      pipeline.viewY,      pipeline.viewZ,
                               pipeline.viewAngleX, pipeline.viewAngleY, pipeline.viewAngleZ};
    ScreenCentreX = left + width / 2;
    ScreenCentreY = top + height / 2;
    UnitDrawCamera = camera;

    int drawn;
    {
        SavedPlacement saved(*unit);
        unit->pX = unit->pY = unit->pZ = 0;
        unit->angleX = unit->angleY = unit->angleZ = 0;
        unit->smCharInfo.sizeScale = 0;
        drawn = unit->Draw();
    }

    UnitDrawCamera = worldCamera;
    pipeline.viewMatrix = view;
    pipeline.viewX = viewAt[0];
    pipeline.viewY = viewAt[1];
    pipeline.viewZ = viewAt[2];
    pipeline.viewAngleX = viewAt[3];
    pipeline.viewAngleY = viewAt[4];
    pipeline.viewAngleZ = viewAt[5];
    ScreenCentreX = centreX;
    ScreenCentreY = centreY;
    if (lpD3DDevice) lpD3DDevice->SetViewport(&previous);
    return drawn;
}

int DrawUnitPortrait(smUNIT* unit, smMODEL* model, float fx, float fy) {
    if (!unit) return 0;
    const int w = WinSizeX, h = WinSizeY;
    const int boxWidth = 20 + w / 4, boxHeight = 20 + h / 2;
    const int left = int(float(w) * fx) - boxWidth / 2, top = int(float(h) * fy) - boxHeight / 2;
    DrawIndexedImage(PlayImages.portraitBack[0], left, top, boxWidth, boxHeight, 255, 0);

    int hx = 0, hy = 0, hz = 0;
    if (!FindBoneOffsets(model ? model : unit->skeletonModel, "Head", unit->frame, &hx, &hy, &hz)) {
        hx = hz = 0;
        hy = unit->height - HEAD_FALLBACK_DROP;
    }
    if (unit->smCharInfo.kind == UNIT_KIND_MONSTER) {
        hy += unit->smCharInfo.screenOffsetX * 256;
        hz += unit->smCharInfo.screenOffsetY * 256;
    }
    const smUNIT_DRAW_CAMERA camera{hx, hy - CLOSE_UP_BELOW, hz + CLOSE_UP_FRONT, 0, CAMERA_HEADING, 0};
    return DrawUnitInBox(unit, left, top, boxWidth, boxHeight, camera);
}
