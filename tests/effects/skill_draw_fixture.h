// A recording device for the skill-effect classes' own draws: image materials 3 and 4 plain and
// white, a camera at the origin looking along z, and the number of device calls one Draw made.
#pragma once

#include "../engine/pipeline_fixture.h"

#include "effects/master/live_effects.h"
#include "engine/materials.h"
#include "support/guards.h"

#include <cstddef>
#include <cstring>

namespace live_effect_test {

// The mean screen x of a recorded draw's vertices: tells apart faces placed left and right.
inline float MeanScreenX(const plat::D3D9DrawRecord& r) {
    const size_t n = r.stride ? r.vertices.size() / r.stride : 0;
    float sum = 0;
    for (size_t k = 0; k < n; ++k) {
        float x = 0;
        std::memcpy(&x, r.vertices.data() + k * r.stride, sizeof x);
        sum += x;
    }
    return n ? sum / float(n) : 0.0f;
}

class SkillDrawFixture : public pipeline_test::PipelineFixture {
  protected:
    testing_support::ScopedValue<smMTRL_SET*> imagesGuard{ImageMaterials, &set};
    testing_support::ScopedValue<smMTRL*> imageArrayGuard{ImageMaterialArray, set.materials};
    smVEC3 camera{0, 0, 0};
    smROT3 angle{0, 0, 0};

    void SetUp() override {
        PipelineFixture::SetUp();
        set.count = set.capacity;
        Material(3, {Plain(0xFFFFFFFF)});
        Material(4, {Plain(0xFFFFFFFF)});
    }
    size_t Draws(cASSAEFFECT& e) {
        plat::D3D9SetRecording(device.dev, true);
        e.Draw(&camera, &angle);
        const size_t n = plat::D3D9Records(device.dev).size();
        plat::D3D9SetRecording(device.dev, false);
        return n;
    }
};

} // namespace live_effect_test
