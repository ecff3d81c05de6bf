// The compressed-file container against bare zlib on the same bytes: the container's overhead
// is the ratio of the two times. 16 MB goes through in 4 MB containers (the container's limit is
// 5 MB); zlib gets the same 4 MB pieces.
#include "gamedata/zip_container.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

// A sample is cut at multiples of this: 16 MB gives four pieces, while 1 MB is shorter than one
// piece and goes through whole.
const size_t kPiece = 4 << 20;

// Game-like bytes in 16 KB stretches: text files, vertex arrays, sound, already-packed images
// and zero-filled tables.
std::vector<BYTE> GameLikeBytes(size_t size) {
    std::vector<BYTE> bytes;
    bytes.reserve(size + 16384);
    // The fixed seed gives a build the same bytes on every run, so its times and ratios stay
    // comparable between runs.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int stretch = 0;
    while (bytes.size() < size) {
        // Measured from the actual size, because a text stretch ends on a whole line and may run a
        // few bytes past its 16 KB; the next stretch then simply starts later.
        size_t end = bytes.size() + 16384;
        switch (stretch++ % 5) {
        case 0: { // text
            char line[96];
            while (bytes.size() < end) {
                int n =
                    snprintf(line, sizeof(line), "*MESH_VERTEX %5u\t%.4f\t%.4f\t%.4f\n", next() % 4096,
                             (next() % 20000) / 100.0, (next() % 20000) / 100.0, (next() % 20000) / 100.0);
                bytes.insert(bytes.end(), line, line + n);
            }
            break;
        }
        case 1: { // floats of a smooth surface
            for (int i = 0; bytes.size() < end; i++) {
                float v = 100.0f * sinf(i * 0.01f) + (float)(next() % 8);
                BYTE raw[4];
                memcpy(raw, &v, 4);
                bytes.insert(bytes.end(), raw, raw + 4);
            }
            break;
        }
        case 2: { // 16-bit sound
            for (int i = 0; bytes.size() < end; i++) {
                // The sum stays within about 8256 either side of zero, so the cast to 16 bits
                // cannot overflow.
                int16_t s = (int16_t)(8000 * sinf(i * 0.05f) + (int)(next() % 512) - 256);
                bytes.push_back((BYTE)s);
                bytes.push_back((BYTE)(s >> 8));
            }
            break;
        }
        case 3: // packed images: noise
            // The top byte is taken because the low bits of a generator that wraps at 2^32 repeat
            // after a few steps, and zlib would find that pattern.
            while (bytes.size() < end)
                bytes.push_back((BYTE)(next() >> 24));
            break;
        default: // tables
            bytes.resize(end, 0);
            break;
        }
    }
    // Cuts off what the last stretch wrote beyond the requested size.
    bytes.resize(size);
    return bytes;
}

// Container i holds the source bytes that start at i * kPiece.
struct Packed {
    std::vector<BYTE> source;
    std::vector<std::vector<BYTE>> containers; // one per piece
};

// Builds each sample at its first use and keeps it for later benchmarks, with a non-empty source
// marking it as built. Only 1 MB has its own slot and every other size shares the second, so a
// third size needs a slot of its own.
const Packed& Sample(size_t size) {
    static Packed one, sixteen;
    Packed& p = size == (1u << 20) ? one : sixteen;
    if (p.source.empty()) {
        p.source = GameLikeBytes(size);
        for (size_t at = 0; at < size; at += kPiece) {
            DWORD piece = (DWORD)std::min(kPiece, size - at);
            std::vector<BYTE> container(ZIP_MAX_SIZE);
            DWORD length = ZIP_MAX_SIZE;
            if (ZipData(container.data(), &length, p.source.data() + at, piece) != ZIP_OK) abort();
            // Trimmed to the packed length, since the ratio and the input length given to
            // uncompress are both taken from the container's size.
            container.resize(length);
            p.containers.push_back(std::move(container));
        }
    }
    return p;
}

void SetCounters(benchmark::State& state, const Packed& p) {
    size_t packed = 0;
    for (auto& c : p.containers)
        packed += c.size();
    // Unpacked bytes are counted in both directions, so packing and unpacking rates compare
    // directly. The ratio comes from the stored containers, even for the zlib runs: 8 MB packed
    // from 16 MB shows as 50.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)p.source.size());
    state.counters["ratio%"] = 100.0 * (double)packed / (double)p.source.size();
}

void BM_ContainerPack(benchmark::State& state) {
    const Packed& p = Sample((size_t)state.range(0) << 20);
    std::vector<BYTE> out(ZIP_MAX_SIZE);
    for (auto _ : state) {
        for (size_t at = 0; at < p.source.size(); at += kPiece) {
            DWORD length = ZIP_MAX_SIZE;
            ZipData(out.data(), &length, p.source.data() + at, (DWORD)std::min(kPiece, p.source.size() - at));
            benchmark::DoNotOptimize(length);
        }
    }
    SetCounters(state, p);
}

void BM_ZlibCompress(benchmark::State& state) {
    const Packed& p = Sample((size_t)state.range(0) << 20);
    std::vector<BYTE> out(ZIP_MAX_SIZE);
    for (auto _ : state) {
        for (size_t at = 0; at < p.source.size(); at += kPiece) {
            // compress reads the room available from length and overwrites it with the packed
            // size, so it is set again for each piece.
            uLongf length = ZIP_MAX_SIZE - 84;
            compress(out.data() + 84, &length, p.source.data() + at, std::min(kPiece, p.source.size() - at));
            benchmark::DoNotOptimize(length);
        }
    }
    SetCounters(state, p);
}

void BM_ContainerUnpack(benchmark::State& state) {
    const Packed& p = Sample((size_t)state.range(0) << 20);
    std::vector<BYTE> out(ZIP_MAX_SIZE);
    for (auto _ : state) {
        for (const auto& container : p.containers) {
            DWORD length = ZIP_MAX_SIZE;
            UnZipData(out.data(), &length, container.data());
            benchmark::DoNotOptimize(length);
        }
    }
    SetCounters(state, p);
}

void BM_ZlibUncompress(benchmark::State& state) {
    const Packed& p = Sample((size_t)state.range(0) << 20);
    std::vector<BYTE> out(ZIP_MAX_SIZE);
    for (auto _ : state) {
        for (const auto& container : p.containers) {
            uLongf length = ZIP_MAX_SIZE;
            // The zlib stream starts 84 bytes into a container, so both unpacking benchmarks
            // inflate identical streams and differ only by the container's own work.
            uncompress(out.data(), &length, container.data() + 84, container.size() - 84);
            benchmark::DoNotOptimize(length);
        }
    }
    SetCounters(state, p);
}

} // namespace

// The arguments are megabytes, shifted left by 20 in the benchmarks.
BENCHMARK(BM_ContainerPack)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainerUnpack)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
