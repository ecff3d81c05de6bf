// The camera track's costs: the Euler-angle fit of one rotation key (the whole refinement from
// step 128 down to 1, which the ".cam" cache saves at every start) and one playback step.
#include "engine/camera_track.h"

#include <benchmark/benchmark.h>

namespace {

smMAT32K RotationOf(int x, int y, int z) {
    smMAT32K rx, ry, rz, yx, out;
    Mat32KIdentity(rx);
    Mat32KRotX(rx, x);
    Mat32KIdentity(ry);
    Mat32KRotY(ry, y);
    Mat32KIdentity(rz);
    Mat32KRotZ(rz, z);
    Mat32KMultiply(yx, ry, rx);
    Mat32KMultiply(out, yx, rz);
    return out;
}

// A track of keys every 160 ticks turning and gliding steadily.
void FillTrack(smCAMERA_TRACK& track, int keys) {
    track.Release();
    track.Init();
    track.endTick = (keys - 1) * 160;
    track.posKeyCount = track.rotKeyCount = keys;
    track.posKeys = new smCAMERA_POS_KEY[keys];
    track.rotKeys = new smCAMERA_ROT_KEY[keys];
    track.quatKeys = new smCAMERA_QUAT_KEY[keys];
    track.keyMatrices = new smMAT32K[keys];
    for (int i = 0; i < keys; ++i) {
        track.posKeys[i] = {i * 160, i * 2.0f, 50.0f, i * -1.5f};
        track.rotKeys[i] = {i * 160, 3900, (i * 37) & 4095, 10};
        track.quatKeys[i] = {i * 160, 0, 0.0, 0.0452, 0.0, 0.9990};
        track.keyMatrices[i] = RotationOf(3900, (i * 37) & 4095, 10);
    }
}

void BM_FitOneKey(benchmark::State& state) {
    InitSinCosTables();
    smCAMERA_TRACK track;
    FillTrack(track, 2);
    const smMAT32K target = RotationOf(3950, 1234, 77);
    for (auto _ : state) {
        int lowX = 0, lowY = 0, lowZ = 0, highX = 4096, highY = 4096, highZ = 4096;
        int step = 128, decrement = 8;
        for (;;) {
            track.FitAngles(0, &target, lowX, lowY, lowZ, step, &highX, &highY, &highZ);
            step -= decrement;
            if (step < 1) break;
            const int bx = highX, by = highY, bz = highZ;
            lowX = bx > step ? bx - step : 0;
            lowY = by > step ? by - step : 0;
            lowZ = bz > step ? bz - step : 0;
            highX = bx + step < 4096 ? bx + step : 4096;
            highY = by + step < 4096 ? by + step : 4096;
            highZ = bz + step < 4096 ? bz + step : 4096;
            if (step < 11) decrement = 1;
        }
        benchmark::DoNotOptimize(highY);
    }
}
BENCHMARK(BM_FitOneKey)->Unit(benchmark::kMillisecond);

// One logic step of the opening scene's flight over a long track (the segment search is linear).
void BM_AdvanceOneStep(benchmark::State& state) {
    InitSinCosTables();
    smCAMERA_TRACK track;
    FillTrack(track, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (track.Advance(40) == 0) track.currentTick = 0;
        benchmark::DoNotOptimize(track.viewMatrix);
    }
}
BENCHMARK(BM_AdvanceOneStep)->Arg(64)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
