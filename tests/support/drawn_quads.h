// The quads a drawing records on the test device, in whole pixels where the screen shows them,
// with the texture each was drawn from.
#pragma once

#include "../platform/d3d9_fixture.h"
#include "platform/d3d9_record.h"

#include <cstring>
#include <vector>

namespace testing_support {

struct DrawnQuad {
    int x, y, w, h;
    IDirect3DBaseTexture9* texture;
};

// Records what draw() sends to the device; calls of fewer than four vertices are no quads.
template <class Draw> std::vector<DrawnQuad> DrawnQuads(IDirect3DDevice9* dev, Draw draw) {
    plat::D3D9SetRecording(dev, true);
    draw();
    std::vector<DrawnQuad> out;
    for (const plat::D3D9DrawRecord& r : plat::D3D9Records(dev)) {
        if (r.vertices.size() < 4 * sizeof(d3d9test::Vertex)) continue;
        d3d9test::Vertex v[4];
        std::memcpy(v, r.vertices.data(), sizeof v);
        out.push_back({int(v[0].x + 0.5f), int(v[0].y + 0.5f), int(v[3].x - v[0].x + 0.5f),
                       int(v[3].y - v[0].y + 0.5f), r.texture[0]});
    }
    plat::D3D9SetRecording(dev, false);
    return out;
}

} // namespace testing_support
