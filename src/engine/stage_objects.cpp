// The animated models placed on a terrain stage: loading and placing them, bucketing them into
// the stage's grid, and drawing those in the cells of the view, each advancing its own looping
// animation by real time.
#include "engine/stage_objects.h"

#include <cstring>

#include "base/logger.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "engine/render_pipeline.h"
#include "engine/stage.h"
#include "win32.h"

namespace {

// Clip planes of placed models: all but the near and far ones of the default mask.
constexpr uint32_t kPropClipMask = 60;
// The first frame of an authored animation (one authored frame is 160 units).
constexpr int kFirstFrame = 160;

int CellOf(int x, int z) {
    return (((x >> STAGE_PROP_CELL_SHIFT) & 255) << 8) | ((z >> STAGE_PROP_CELL_SHIFT) & 255);
}

// Every stage the client makes or loads gets a set of placed models.
[[maybe_unused]] const bool StagePropHooksSet = [] {
    StagePropHooks.create = [] { return new smSTAGE_PROPS(); };
    StagePropHooks.release = [](smSTAGE_PROPS* props) {
        props->Release();
        delete props;
    };
    return true;
}();

} // namespace

smSTAGE_PROPS::smSTAGE_PROPS() {
    std::memset(cells, 0, sizeof(cells));
    std::memset(props, 0, sizeof(props));
    count = 0;
    cameraX = cameraY = cameraZ = 0;
    cameraAngleX = cameraAngleY = cameraAngleZ = 0;
    drawStamp = 0;
}

smSTAGE_PROPS::~smSTAGE_PROPS() {
    Release();
}

void smSTAGE_PROPS::Release() {
    for (int i = count - 1; i >= 0; --i) {
        smSTAGE_PROP& p = props[i];
        // Mend: a skeleton freed here must not stay the one the next model load binds to.
        if (p.skeleton && GetCurrentSkeleton() == p.skeleton) SetCurrentSkeleton(nullptr);
        delete p.model;
        delete p.skeleton;
        p = smSTAGE_PROP{};
    }
    count = 0;
    std::memset(cells, 0, sizeof(cells));
}

int smSTAGE_PROPS::Place(smMODEL* model, smMODEL* skeleton, int x, int y, int z, int ax, int ay, int az) {
    if (!model) return 0;
    if (count < 0 || count >= STAGE_PROP_MAX) {
        Logger::Instance()->Log(LOG_ERROR, "Stage model refused: all %d places in use", STAGE_PROP_MAX);
        return 0;
    }
    smSTAGE_PROP& p = props[count];
    p.skeleton = skeleton;
    p.model = model;
    p.x = x;
    p.y = y;
    p.z = z;
    p.angleX = ax;
    p.angleY = ay;
    p.angleZ = az;
    p.next = nullptr;
    // Mend: not drawn yet is a stamp one behind the set's, so that the next draw shows it. A stamp of 0
    // would equal a new set's own, and the first Draw or DrawAll would skip every model added
    // before it.
    p.drawStamp = drawStamp - 1;
    p.lastTick = GetTickCount();

    smSTAGE_PROP** link = &cells[CellOf(x, z)];
    while (*link)
        link = &(*link)->next;
    *link = &p;
    ++count;
    return 1;
}

int smSTAGE_PROPS::AddProp(const char* aseFile, const char* skeletonAseFile) {
    if (count >= STAGE_PROP_MAX) return 0;
    SetCurrentSkeleton(nullptr);
    smMODEL* skeleton = nullptr;
    if (skeletonAseFile) {
        skeleton = LoadAseSkeleton(skeletonAseFile);
        SetCurrentSkeleton(skeleton);
        if (!skeleton) return 0;
    }
    smMODEL* model = aseFile ? LoadAseModel(aseFile, nullptr) : nullptr;
    if (!model) {
        if (skeleton) {
            // Mend: the skeleton is freed, so it cannot stay the one the next model load binds to.
            SetCurrentSkeleton(nullptr);
            delete skeleton;
        }
        return 0;
    }
    int x = 0, y = 0, z = 0;
    if (model->meshCount > 0) {
        const int32_t* t = model->meshes[0]->nodeTranslation;
        x = t[0];
        y = t[2];
        z = t[1];
    }
    if (!Place(model, skeleton, x, y, z, 0, 0, 0)) {
        if (skeleton && GetCurrentSkeleton() == skeleton) SetCurrentSkeleton(nullptr);
        delete model;
        delete skeleton;
        return 0;
    }
    return 1;
}

int smSTAGE_PROPS::AddModel(smMODEL* model) {
    if (!model) return 0;
    int x = 0, y = 0, z = 0;
    if (model->meshCount > 0) {
        const int32_t* t = model->meshes[0]->nodeTranslation;
        x = t[0];
        y = t[2];
        z = t[1];
    }
    return Place(model, nullptr, x, y, z, 0, 0, 0);
}

int smSTAGE_PROPS::AddModelAt(smMODEL* model, int x, int y, int z, int angleX, int angleY, int angleZ) {
    return Place(model, nullptr, x, y, z, angleX, angleY, angleZ);
}

void smSTAGE_PROPS::KeepCamera(int x, int y, int z, int ax, int ay, int az) {
    cameraX = x;
    cameraY = y;
    cameraZ = z;
    cameraAngleX = ax;
    cameraAngleY = ay;
    cameraAngleZ = az;
}

int smSTAGE_PROPS::NextFrame(const smSTAGE_PROP& p, uint32_t now) {
    int frame = p.model->currentFrame + int(2 * (now - p.lastTick));
    const int last = p.skeleton ? p.skeleton->lastFrame : p.model->lastFrame;
    if (frame - last > 0) {
        const int t = frame - last;
        if (t >= last)
            frame = kFirstFrame;
        else if (t < kFirstFrame)
            frame = t + kFirstFrame;
        else
            frame = t;
    }
    return frame;
}

void smSTAGE_PROPS::DrawProp(smSTAGE_PROP& p) {
    const uint32_t now = GetTickCount();
    const int frame = NextFrame(p, now);
    MainPipeline.SetClipMask(kPropClipMask);
    smMODEL* m = p.model;
    m->currentFrame = frame;
    m->SetPosition({p.x, p.y, p.z}, {p.angleX, p.angleY, p.angleZ});
    m->PlaceAtNodes();
    const smVEC3 camera{cameraX, cameraY, cameraZ};
    const smROT3 angles{cameraAngleX, cameraAngleY, cameraAngleZ};
    MeshWorldSpace = 1;
    m->Render(camera, angles);
    MeshWorldSpace = 0;
    p.drawStamp = drawStamp;
    p.lastTick = now;
}

int smSTAGE_PROPS::Draw(int x, int y, int z, int ax, int ay, int az) {
    KeepCamera(x, y, z, ax, ay, az);
    const smVIEW_FOOTPRINT& vf = ViewFootprint;
    for (int r = vf.firstRow; r < vf.endRow; ++r) {
        const int a = vf.left[r & 255], b = vf.right[r & 255];
        if (a == b) continue;
        const int c0 = a < b ? a : b, c1 = a < b ? b : a;
        for (int c = c0; c < c1; ++c)
            for (smSTAGE_PROP* p = cells[((c & 255) << 8) | (r & 255)]; p; p = p->next)
                if (p->drawStamp != drawStamp) DrawProp(*p);
    }
    ++drawStamp;
    return 1;
}

int smSTAGE_PROPS::DrawVisible(int x, int y, int z, int ax, int ay, int az) {
    smVIEW_FOOTPRINT& vf = ViewFootprint;
    vf.camX = x >> 8;
    vf.camHeight = y >> 8;
    vf.camZ = z >> 8;
    vf.pitch = ax & ANGLE_MASK;
    vf.yaw = ay & ANGLE_MASK;
    vf.roll = az & ANGLE_MASK;
    SetViewCornerRanges();
    SetViewCornerAngles();
    // Without a ground footprint no cell is in view.
    if (!BuildViewFootprint()) vf.firstRow = vf.endRow = 0;
    return Draw(x, y, z, ax, ay, az);
}

int smSTAGE_PROPS::DrawAll(int x, int y, int z, int ax, int ay, int az, int frame) {
    KeepCamera(x, y, z, ax, ay, az);
    const smVEC3 camera{x, y, z};
    const smROT3 angles{ax, ay, az};
    for (int i = 0; i < count; ++i) {
        for (smSTAGE_PROP* p = &props[i]; p; p = p->next) {
            if (p->drawStamp == drawStamp) continue;
            MainPipeline.SetClipMask(kPropClipMask);
            smMODEL* m = p->model;
            m->currentFrame = frame;
            m->SetPosition({p->x, p->y, p->z}, {p->angleX, p->angleY, p->angleZ});
            m->PlaceAtNodes();
            MeshWorldSpace = 1;
            m->RenderNoCull(camera, angles);
            MeshWorldSpace = 0;
            p->drawStamp = drawStamp;
        }
    }
    ++drawStamp;
    return 1;
}
