// The recorded-frame reader on arbitrary bytes: it must refuse or load, never read outside the
// buffer, and a loaded frame must hold what its calls refer to.
#include "platform/d3d9_record.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buf(data, data + size);
    plat::D3D9Frame frame;
    if (!plat::D3D9LoadFrame(buf.data(), buf.size(), &frame)) return 0;
    for (const plat::D3D9FrameCall& c : frame.calls) {
        if (c.target >= int(frame.textures.size())) __builtin_trap();
        for (int t : c.texture)
            if (t >= int(frame.textures.size())) __builtin_trap();
    }
    return 0;
}
