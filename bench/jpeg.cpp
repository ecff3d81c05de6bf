// The engine's JPEG codec against libjpeg on one 1024 x 768 frame. libjpeg codes at quality 50
// (the example tables unscaled, as ours) with full-resolution chroma, as ours; its default 2 x 2
// chroma is shown too.
#include "engine/jpeg_codec.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

namespace {

// The frame, the libjpeg encoder and the PSNR loop share this size. Psnr reads a decoded file with
// the frame's own pitch, so it fits only files of exactly this size.
const int kWidth = 1024, kHeight = 768;

// A game-like frame: a sky gradient, a textured ground with some edges, and a panel.
const std::vector<BYTE>& Frame() {
    // Built on the first call and kept, so callers fetch it ahead of their timed loops. The fixed
    // seed makes each run code the same pixels.
    static std::vector<BYTE> pixels;
    if (!pixels.empty()) return pixels;
    int pitch = CJpeg::RowPitch(kWidth);
    pixels.resize((size_t)pitch * kHeight);
    uint32_t seed = 99;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            seed = seed * 1664525u + 1013904223u;
            // The top five bits give 0 to 31, so the noise runs from -16 to 15.
            int noise = (int)(seed >> 27) - 16;
            int r, g, b;
            if (y < kHeight / 3) {
                r = 90 + y / 4;
                g = 140 + y / 5;
                b = 230 - y / 8;
            } else {
                double t = sin(x * 0.05) * cos(y * 0.07);
                r = (int)(90 + 40 * t) + noise;
                g = (int)(110 + 50 * t) + noise;
                b = (int)(60 + 20 * t) + noise;
                // Whole 64 x 64 blocks turn flat grey, replacing the noise, which gives hard
                // edges. Block column 3 in block row 4 is one, as 3 + 4 = 7.
                if ((x / 64 + y / 64) % 7 == 0) r = g = b = 200; // stones
            }
            if (x > 40 && x < 300 && y > kHeight - 140 && y < kHeight - 20) r = g = b = 30; // a panel
            BYTE* p = pixels.data() + (size_t)y * pitch + 3 * x;
            // Bytes go in blue, green, red order, which is why the libjpeg calls ask for
            // JCS_EXT_BGR.
            p[0] = (BYTE)std::clamp(b, 0, 255);
            p[1] = (BYTE)std::clamp(g, 0, 255);
            p[2] = (BYTE)std::clamp(r, 0, 255);
        }
    return pixels;
}

std::vector<BYTE> LibjpegEncode(const std::vector<BYTE>& pixels, bool subsample) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    // A null buffer with size 0 makes jpeg_mem_dest allocate the output itself; it belongs to the
    // caller and is freed below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so that is set first. They also reset quality and
    // sampling, so the changes to those come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);
    info.dct_method = JDCT_ISLOW;
    // The default samples luma 2 x 2 against chroma 1 x 1; equal factors of 1 keep chroma at full
    // resolution.
    if (!subsample)
        for (int c = 0; c < 3; c++)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    int pitch = CJpeg::RowPitch(kWidth);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<BYTE*>(pixels.data()) + (size_t)info.next_scanline * pitch;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and settles buffer and size, so the copy into the vector
    // must wait for it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<BYTE> file(buffer, buffer + size);
    free(buffer);
    return file;
}

void LibjpegDecode(const std::vector<BYTE>& file, std::vector<BYTE>& out) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header picks a default output colour space, so the override goes after it and
    // before jpeg_start_decompress, which also fills in output_width and output_height.
    info.out_color_space = JCS_EXT_BGR;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    int pitch = CJpeg::RowPitch((int)info.output_width);
    out.resize((size_t)pitch * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + (size_t)info.output_scanline * pitch;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

// Peak signal-to-noise ratio of a file (as libjpeg reads it) against the frame, in dB.
double Psnr(const std::vector<BYTE>& file) {
    std::vector<BYTE> decoded;
    LibjpegDecode(file, decoded);
    const std::vector<BYTE>& frame = Frame();
    int pitch = CJpeg::RowPitch(kWidth);
    double sum = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < 3 * kWidth; x++) {
            double d = (double)frame[(size_t)y * pitch + x] - decoded[(size_t)y * pitch + x];
            sum += d * d;
        }
    // A mean squared error of 65.025 gives 65025 / 65.025 = 1000, so 30 dB. Identical images would
    // give infinity.
    return 10 * log10(255.0 * 255.0 / (sum / (3.0 * kWidth * kHeight)));
}

void BM_EncodeOurs(benchmark::State& state) {
    const std::vector<BYTE>& pixels = Frame();
    CJpeg jpeg;
    std::vector<BYTE> file;
    for (auto _ : state) {
        jpeg.Encode(kWidth, kHeight, pixels.data(), file);
        benchmark::DoNotOptimize(file.data());
    }
    // Size and quality come from the last iteration's file, measured after the timed loop.
    state.counters["bytes"] = (double)file.size();
    state.counters["psnr_dB"] = Psnr(file);
}

void BM_EncodeLibjpeg(benchmark::State& state) {
    const std::vector<BYTE>& pixels = Frame();
    std::vector<BYTE> file;
    for (auto _ : state) {
        // The time covers setting up and destroying the compressor and copying the file out, on
        // each iteration.
        file = LibjpegEncode(pixels, state.range(0) != 0);
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["bytes"] = (double)file.size();
    state.counters["psnr_dB"] = Psnr(file);
}

// Both decoders read the file our encoder writes.
const std::vector<BYTE>& OurFile() {
    // Encoded once and shared, so both decoders get identical bytes and the encoding stays outside
    // their timed loops.
    static std::vector<BYTE> file;
    if (file.empty()) {
        CJpeg jpeg;
        jpeg.Encode(kWidth, kHeight, Frame().data(), file);
    }
    return file;
}

void BM_DecodeOurs(benchmark::State& state) {
    const std::vector<BYTE>& file = OurFile();
    CJpeg jpeg;
    for (auto _ : state) {
        // A result other than 1 marks the benchmark as failed, so a broken decode can't pass for a
        // fast one.
        if (jpeg.Decode(file.data(), file.size()) != 1) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(jpeg.Pixels);
    }
    state.counters["bytes"] = (double)file.size();
}

void BM_DecodeLibjpeg(benchmark::State& state) {
    const std::vector<BYTE>& file = OurFile();
    // Kept across iterations, so its storage is reused after the first decode.
    std::vector<BYTE> out;
    for (auto _ : state) {
        LibjpegDecode(file, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = (double)file.size();
}

} // namespace

BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMillisecond);
// Argument 0 is full-resolution chroma, the like-for-like match to our encoder; 1 is libjpeg's
// default subsampling.
BENCHMARK(BM_EncodeLibjpeg)->ArgName("subsampled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibjpeg)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
