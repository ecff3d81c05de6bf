// A camera-track cache read from arbitrary bytes: it must refuse or read, never read past the file
// or keep arrays that disagree with its counts, and playback over what it read must stay defined.
#include "engine/camera_track.h"

#include "support/scratch_folder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz_support::EnterScratchFolder("camera_track");
        InitSinCosTables();
        return true;
    }();
    (void)ready;
    fuzz_support::WriteScratchFile("track.cam", data, size);
    smCAMERA_TRACK track;
    track.AddCut(0, 5);
    if (!track.LoadCamFile("track.cam")) {
        if (track.posKeys || track.rotKeys || track.quatKeys || track.keyMatrices) __builtin_trap();
        return 0;
    }
    if ((track.posKeyCount > 0) != (track.posKeys != nullptr)) __builtin_trap();
    if ((track.rotKeyCount > 0) != (track.rotKeys != nullptr)) __builtin_trap();
    for (int i = 0; i < 8 && track.Advance(97 * (i + 1)) != 0; ++i) {
    }
    return 0;
}
