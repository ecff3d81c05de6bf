// A pipeline test bench: a small software device installed as the game's device, a material set
// whose materials use textures made by the test, and the pipeline reset to a plain camera at the
// origin looking along +z.
#pragma once

#include "../platform/d3d9_fixture.h"
#include "base/process_globals.h"
#include "base/settings.h"
#include "engine/d3d_device.h"
#include "engine/fog_lights.h"
#include "engine/materials.h"
#include "engine/projection.h"
#include "engine/render_effects.h"
#include "engine/render_pipeline.h"
#include "engine/texture_list.h"
#include "interface/interface_services.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace pipeline_test {

constexpr int kMap = 256; // world units per map unit

class PipelineFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitSinCosTables(); }

    testing_support::ScopedDeviceGlobals deviceGlobals; // declared first: put back last
    // Set by SetUp below.
    testing_support::ScopedValue<int> farViewGuard{FarViewDistance};
    testing_support::ScopedValue<int> fogStartGuard{FogStart};
    testing_support::ScopedBytes<int32_t[3]> fogColorGuard{FogColor};
    testing_support::ScopedValue<uint32_t> clearColorGuard{ClearColor};
    d3d9test::TestDevice device{64, 64};
    smMTRL_SET set{16};
    std::vector<smTEXTURE_ENTRY*> entries;

    void SetUp() override {
        lpD3DDevice = device.dev;
        smPIPELINE& p = MainPipeline;
        p.AllocateBuffers(0);
        p.viewRangeLevel = 0;
        p.SetMaterials(&set);
        p.UseAngleView();
        p.SetView(0, 0, 0, 0, 0, 0);
        p.BeginFrame();
        p.clipShiftX = 1;
        p.clipFactorY = 683;
        p.vertexScale = p.wave = 0;
        p.colourOffsetR = p.colourOffsetG = p.colourOffsetB = p.colourOffsetA = 0;
        p.restoreZWriteOnFlush = 0;
        p.alphaTestRef = 60;
        p.outlineStrength = 0;
        p.staticLightingOn = 0;
        p.DropDynamicLights();
        p.DropStaticLights();
        p.droppedVertices = p.droppedFaces = p.droppedTexLinks = 0;
        SelectRenderEffect(-1, 0);
        ScreenCentreX = 32;
        ScreenCentreY = 32;
        SetProjection(0.7139983f, 64, 64, 20.0f, 4000.0f);
        FogStart = 1152;
        FarViewDistance = 2432;
        SetFogAndClearColor(0, 0, 0);
        GuideMapState = 0;
        SettingsWindow::Options[SET_DYNAMIC_LIGHTS].applied = 1;
    }
    void TearDown() override {
        MainPipeline.SetMaterials(nullptr);
        for (smTEXTURE_ENTRY* e : entries) {
            e->texture = nullptr; // the test device owns its textures
            TextureList.Release(e);
        }
        for (IDirect3DTexture9* t : textures)
            t->Release();
    }

    // A material of one or more layers; layer textures are made by the test (may be null).
    int Material(int index, std::vector<IDirect3DTexture9*> layers, std::vector<int> hasAlpha = {},
                 const char* alphaFile = nullptr) {
        smMTRL& m = set.materials[index];
        m = smMTRL{};
        m.inUse = 1;
        m.textureCount = int(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "pipetest_%d_%zu.bmp", index, i);
            smTEXTURE_ENTRY* e = TextureList.Add(name, alphaFile);
            e->texture = layers[i];
            e->hasAlpha = i < hasAlpha.size() ? hasAlpha[i] : 0;
            entries.push_back(e);
            m.textures[i] = TextureList.SlotOf(e);
        }
        return index;
    }

    // A texture of one colour.
    IDirect3DTexture9* Plain(uint32_t argb) { return Texture(2, 2, std::vector<uint32_t>(4, argb)); }
    IDirect3DTexture9* Texture(int w, int h, const std::vector<uint32_t>& texels) {
        textures.push_back(device.Texture(w, h, texels));
        return textures.back();
    }
    std::vector<IDirect3DTexture9*> textures;

    // A view-space triangle with one UV layer, colour grey 128.
    smPIPE_FACE* ViewTriangle(const int (&p)[3][3], int material, float uvScale = 1.0f) {
        const int16_t grey[4] = {128, 128, 128, 255};
        smPIPE_VERTEX* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = MainPipeline.QueueViewVertex(p[k][0], p[k][1], p[k][2], grey, 0, 0, 0);
        smPIPE_FACE* f = MainPipeline.QueueViewFace(v[0], v[1], v[2], material, nullptr);
        MainPipeline.AttachUV(f, 0, 0.0f, 0.0f, uvScale, 0.0f, 0.0f, uvScale);
        return f;
    }
};

} // namespace pipeline_test
