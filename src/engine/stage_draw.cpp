// Drawing a terrain stage: the faces in the camera's footprint go through the render pipeline,
// then, for the draws that want them, the stage's placed models.
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "engine/stage_objects.h"

namespace {

// Beyond this distance from its bounds (1,920 map units) a stage is not drawn.
constexpr int64_t kDrawMargin = 491520;
// smSTAGE::Draw also skips a stage whose far side is this far away (20,480 map units).
constexpr int64_t kDrawReach = 5242880;

} // namespace

int smSTAGE::DrawStage(int x, int y, int z, int ax, int ay, int az, const smMAT32K* viewMatrix, int farTest) {
    if (!ready) return 0;
    ++drawCounter;
    const int64_t X = x, Z = z;
    if (Z < minZ - kDrawMargin || Z > maxZ + kDrawMargin || X < minX - kDrawMargin || X > maxX + kDrawMargin)
        return 0;
    if (farTest &&
        (Z < maxZ - kDrawReach || Z > minZ + kDrawReach || X < maxX - kDrawReach || X > minX + kDrawReach))
        return 0;

    smVIEW_FOOTPRINT& vf = ViewFootprint;
    vf.camX = x >> 8;
    vf.camZ = z >> 8;
    vf.camHeight = (y >> 8) - 1500;
    if (vf.camHeight < 400) vf.camHeight = 400;
    vf.pitch = ax & 4095;
    if (vf.pitch > 1024) vf.pitch = 4096 - vf.pitch;
    vf.yaw = ay & 4095;
    vf.roll = az & 4095;
    SetViewCornerRanges();
    SetViewCornerAngles();
    if (!BuildViewFootprint()) return 0;

    smPIPELINE& p = MainPipeline;
    if (viewMatrix)
        p.SetViewFromMatrix(x, y, z, viewMatrix);
    else
        p.SetView(x, y, z, ax, ay, az);
    vf.pitch = ax & 4095;
    vf.yaw = ay & 4095;
    vf.roll = az & 4095;

    if (materialSet) p.SetMaterials(materialSet);
    p.BeginFrameEx(vertices, int(drawCounter));
    for (int r = vf.firstRow; r < vf.endRow; ++r) {
        const int a = vf.left[r & 255], b = vf.right[r & 255];
        if (a == b) continue;
        const int c0 = a < b ? a : b, c1 = a < b ? b : a;
        for (int c = c0; c < c1; ++c) {
            const int32_t* list = cells[((c & 255) << 8) | (r & 255)];
            if (!list) continue;
            for (int k = 1; k <= list[0]; ++k) {
                smSTAGE_FACE* f = &faces[list[k]];
                if (f->drawStamp != drawCounter) p.QueueStageFace(f);
            }
        }
    }
    p.ClipAndSort();
    p.ShadeVertices(1);
    p.Flush();
    return 1;
}

int smSTAGE::Draw(int x, int y, int z, int ax, int ay, int az, const smMAT32K* viewMatrix) {
    return DrawStage(x, y, z, ax, ay, az, viewMatrix, 1);
}

int smSTAGE::DrawWithProps(int x, int y, int z, int ax, int ay, int az, const smMAT32K* viewMatrix) {
    if (DrawStage(x, y, z, ax, ay, az, viewMatrix, 0) && props) props->Draw(x, y, z, ax, ay, az);
    return 0;
}

int smSTAGE::DrawWithAllProps(int x, int y, int z, int ax, int ay, int az, int frame) {
    if (DrawStage(x, y, z, ax, ay, az, nullptr, 0) && props) props->DrawAll(x, y, z, ax, ay, az, frame);
    return 0;
}
