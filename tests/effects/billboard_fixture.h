// A pipeline bench for the effect primitives: the recording test device, a scratch game folder,
// fresh image materials and the effect globals emptied; animations loaded into the effect image
// store from INI text.
#pragma once

#include "../engine/pipeline_fixture.h"
#include "effect_fixture.h"
#include "particle_fixture.h"

#include "engine/materials.h"
#include "platform/d3d9_record.h"
#include "support/guards.h"

#include <string>
#include <vector>

namespace effect_test {

class BillboardFixture : public pipeline_test::PipelineFixture {
  protected:
    testing_support::ScopedGameDir game;
    particle_test::ScopedImageMaterials images{100};
    testing_support::ScopedRandState rand{4242};
    ScopedEffectState state;

    // An image set "<stem>Set.ini" of `frames` frames and the animation "<stem>.ini" showing it,
    // loaded into the effect store: the animation's row.
    int LoadAnimation(const std::string& stem, const std::string& keys, int frames = 4) {
        const std::string set = WriteImageSet(game.dir(), stem + "Set", frames);
        EffectImages.AddImageSet(set.c_str());
        const std::string anim = WriteAnimation(game.dir(), stem, "DataFile=" + stem + "Set.ini\n" + keys);
        EffectImages.AddAnimation(anim.c_str());
        return EffectImages.FindAnimation((stem + ".ini").c_str());
    }
    // Draws one effect from the camera at the origin looking along +z; the device's draws.
    const std::vector<plat::D3D9DrawRecord>& DrawOne(HoEffectObject& e, int x = 0, int y = 0, int z = 0) {
        plat::D3D9SetRecording(device.dev, true);
        e.Draw(x, y, z, 0, 0, 0);
        return plat::D3D9Records(device.dev);
    }
    static int Triangles(const std::vector<plat::D3D9DrawRecord>& records) {
        int n = 0;
        for (const auto& r : records)
            n += int(r.primitiveCount);
        return n;
    }
    static const smPIPE_VERTEX& Vertex(int n) { return MainPipeline.vertices[n]; }
};

} // namespace effect_test
