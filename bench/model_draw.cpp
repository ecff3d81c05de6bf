// Speed of drawing an animated character: a skeleton of 32 bones with key frames, a skinned mesh
// of 3,072 vertices and 2,048 faces following them, and a 64-mesh rigid model (one small mesh per
// node). "Animate" times the skeleton's key search and matrices at a new frame each time,
// "Transform" the skinned vertex transform, and "RenderSkinned" / "RenderRigid" a whole draw with
// the device's draws dropped (it reports the device lost), so the figures are the engine's own.
#include "base/process_globals.h"
#include "d3d9.h"
#include "engine/d3d_device.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "engine/projection.h"
#include "engine/render_pipeline.h"
#include "platform/d3d9_record.h"

#include "bench_device.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

// The sizes depend on each other. A bone's vertices form a grid of 12 columns and 8 rows, and its
// last face reaches vertex 63 + 12 = 75, below 96. Raising kFacesPerBone past 84 would index into
// the next bone's vertices.
constexpr int kBones = 32;
constexpr int kKeys = 40; // per bone, 160 frames apart
constexpr int kVerticesPerBone = 96;
constexpr int kFacesPerBone = 64;

// Gives a mesh a looping wobble. Each rotation key is a small turn about y, stored as a unit
// quaternion, while rotationKeyMatrices holds the running product of all turns up to that key. The
// seed shifts the pattern so that neighbouring bones differ: with k + seed = 5, half is 0.05 * (5
// - 3) = 0.1, a turn of 0.2 radians.
void AddKeys(smMESH& m, int seed) {
    m.rotationKeys = new smROT_KEY[kKeys];
    m.rotationKeyMatrices = new smMATF[kKeys];
    m.positionKeys = new smPOS_KEY[kKeys];
    m.rotationKeyCount = m.positionKeyCount = kKeys;
    smMATF acc;
    MatFIdentity(acc);
    for (int k = 0; k < kKeys; ++k) {
        const float half = 0.05f * float((k + seed) % 7 - 3);
        m.rotationKeys[k] = {k * 160, 0.0f, std::sin(half), 0.0f, std::cos(half)};
        smMATF step;
        MatFFromQuat(step, &m.rotationKeys[k].x);
        MatFMultiply(acc, step, acc);
        m.rotationKeyMatrices[k] = acc;
        m.positionKeys[k] = {k * 160, 0.0f, 0.0f, 4.0f + float((k + seed) & 3)};
    }
}

class Scene {
  public:
    BenchDevice device{800, 600, false}; // first: made before, released after the rest
    IDirect3DDevice9* const dev = device.dev;

    Scene() {
        InitSinCosTables();
        WinSizeX = 800;
        WinSizeY = 600;
        ScreenCentreX = 400;
        ScreenCentreY = 300;
        ScreenFocal = 800;
        SetProjection(0.7139983f, 800, 600, 20.0f, 4000.0f);
        MainPipeline.AllocateBuffers(0);
        set.materials[0].inUse = 1;

        // A chain of bones, each a child of the previous one.
        for (int b = 0; b < kBones; ++b) {
            // The first bone keeps an empty parent name and is the root. The others name the bone
            // before them, so the chain is 32 deep.
            auto* bone = new smMESH();
            std::snprintf(bone->name, sizeof(bone->name), "bone%02d", b);
            if (b > 0) std::snprintf(bone->parentName, sizeof(bone->parentName), "bone%02d", b - 1);
            AddKeys(*bone, b);
            skeleton.AddMesh(bone);
        }
        // Runs after the whole chain is added, because until then the parents are known only by
        // name.
        skeleton.LinkParents();

        auto* skin = new smMESH();
        skin->Init(kBones * kVerticesPerBone, kBones * kFacesPerBone, 1);
        for (int b = 0; b < kBones; ++b) {
            // Taken before this bone's vertices are added, so it is their first index: 96 * b.
            const int base = skin->vertexCount;
            for (int v = 0; v < kVerticesPerBone; ++v) {
                skin->AddVertex(((v % 12) - 6) * 64, ((v / 12) - 4) * 64, (v & 3) * 256);
                // Points into the skeleton's own meshes, so the skeleton has to be filled before
                // the skin is built.
                skin->boneLinks[base + v] = skeleton.meshes[b];
            }
            for (int f = 0; f < kFacesPerBone; ++f)
                skin->AddTexturedFace(base + f, base + f + 1, base + f + 12, 0, 0, 256, 0, 0, 256);
        }
        skinned.AddMesh(skin);
        skinned.skeleton = &skeleton;
        skinned.SetPosition({0, 0, 300 * 256}, {0, 512, 0});

        for (int n = 0; n < 64; ++n) {
            auto* m = new smMESH(24, 16);
            std::snprintf(m->name, sizeof(m->name), "node%02d", n);
            // Makes a binary tree instead of a chain: node05 and node06 both get (n - 1) / 2 =
            // node02, and node63 is six links below the root.
            if (n > 0) std::snprintf(m->parentName, sizeof(m->parentName), "node%02d", (n - 1) / 2);
            for (int v = 0; v < 24; ++v)
                m->AddVertex(((v % 6) - 3) * 128, ((v / 6) - 2) * 128, (v & 1) * 256);
            // A grid of 6 columns and 4 rows: the last face reaches vertex 15 + 6 = 21 of 24.
            for (int f = 0; f < 16; ++f)
                m->AddTexturedFace(f, f + 1, f + 6, 0, 0, 256, 0, 0, 256);
            AddKeys(*m, n);
            rigid.AddMesh(m);
        }
        rigid.LinkParents();
        rigid.SetPosition({0, 0, 300 * 256}, {0, 512, 0});
    }
    // The pipeline may still point at this scene's material set from RenderModel. The destructor
    // body runs before the members are destroyed, so the pointer is cleared while the set still
    // exists.
    ~Scene() { MainPipeline.SetMaterials(nullptr); }

    smMTRL_SET set{1};
    // Declared before skinned, which points to it, and so destroyed after it.
    smMODEL skeleton;
    smMODEL skinned;
    smMODEL rigid;
};

// Built on the first call and shared by all the benchmarks here, so whatever one of them changes
// in it stays for the next.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Steps by 37 and wraps at 39 * 160 = 6240, the time of the last key, so a frame lies before that
// key and has a key on either side. As 37 and 6240 share no factor, every frame comes up before
// one repeats. Example: 6216 + 37 = 6253 wraps to 13.
int NextFrame(int& frame) {
    frame = (frame + 37) % ((kKeys - 1) * 160);
    return frame;
}

void Animate(benchmark::State& state) {
    Scene& s = TheScene();
    int frame = 0;
    for (auto _ : state)
        s.skeleton.AnimateFrame(NextFrame(frame), 0, 512, 0, nullptr);
    state.counters["bones_per_s"] =
        benchmark::Counter(double(state.iterations()) * kBones, benchmark::Counter::kIsRate);
}
BENCHMARK(Animate)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Transform(benchmark::State& state) {
    Scene& s = TheScene();
    // Poses the skeleton once, outside the loop, so that only the vertex work is timed.
    s.skinned.AnimateForDraw(100, nullptr);
    smMESH* skin = s.skinned.meshes[0];
    for (auto _ : state) {
        skin->TransformVertices();
        benchmark::DoNotOptimize(MeshVertexBuffer[0][0]);
    }
    state.counters["vertices_per_s"] =
        benchmark::Counter(double(state.iterations()) * skin->vertexCount, benchmark::Counter::kIsRate);
}
BENCHMARK(Transform)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Times whole draws of either model. Render takes no frame argument, so the frame is set through
// currentFrame before each call.
void RenderModel(benchmark::State& state, smMODEL& model) {
    Scene& s = TheScene();
    plat::D3D9SetCooperativeLevel(s.dev, D3DERR_DEVICELOST); // draws are dropped
    MainPipeline.SetMaterials(&s.set);
    int frame = 0, drawn = 0;
    for (auto _ : state) {
        model.currentFrame = NextFrame(frame);
        drawn += model.Render({0, 0, 0}, {0, 0, 0});
    }
    // The device belongs to the shared scene, so its normal state is put back for whatever runs
    // next.
    plat::D3D9SetCooperativeLevel(s.dev, D3D_OK);
    // The average of what Render returned. The skinned model has one mesh and the rigid one 64, so
    // a lower figure means that part of the model was not drawn.
    state.counters["meshes_drawn"] = double(drawn) / double(state.iterations());
}
void RenderSkinned(benchmark::State& state) {
    RenderModel(state, TheScene().skinned);
}
void RenderRigid(benchmark::State& state) {
    RenderModel(state, TheScene().rigid);
}
BENCHMARK(RenderSkinned)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RenderRigid)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
