/*
 * Checks a JPEG encoder and decoder against libjpeg, so that neither half is judged only by the
 * other. Synthetic BGR pictures go through the encoder, and its bytes are then read at fixed
 * offsets, decoded by libjpeg to pixels, or taken apart into quantized coefficients. For the
 * decoder, files from either encoder are read by both sides and the results compared within a few
 * levels. Damaged copies of good files must be refused. Several tests count on the encoder's exact
 * segment order and lengths, so a change to its headers moves the offsets used here.
 */
#include "engine/jpeg_codec.h"

#include "support/temp_dir.h"
#include "support/guards.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <string>
#include <vector>

using testing_support::ScopedGameDir;

namespace {

// A picture as the codec takes it: blue-green-red rows padded to a multiple of 4 bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<BYTE> bytes;

    // The zero fill makes an untouched picture black and gives the padding bytes a known value.
    Picture(int w, int h) : width(w), height(h), bytes((size_t)CJpeg::RowPitch(w) * h, 0) {}
    // There is no range check. With a width of 5 a row takes 16 bytes, so At(5, y) is byte 15, the
    // padding byte that the padding test writes to.
    BYTE* At(int x, int y) { return bytes.data() + (size_t)y * CJpeg::RowPitch(width) + 3 * x; }
    void Set(int x, int y, int r, int g, int b) {
        BYTE* p = At(x, y);
        p[0] = (BYTE)b;
        p[1] = (BYTE)g;
        p[2] = (BYTE)r;
    }
};

// Smooth colour gradients with a soft circle: what a screen capture mostly holds.
Picture SmoothPicture(int w, int h) {
    Picture picture(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // d is the distance from the centre in units of a third of the width, so shade falls
            // from 60 at the centre to 0 at the rim. With the constants below the channels stay
            // inside a byte; red, for one, ends below 190.
            double d = std::hypot(x - w / 2.0, y - h / 2.0) / (w / 3.0);
            int shade = d < 1 ? (int)(60 * (1 - d)) : 0;
            picture.Set(x, y, 40 + 150 * x / w + shade, 30 + 180 * y / h, 200 - 120 * x / w + shade / 2);
        }
    return picture;
}

Picture NoisePicture(int w, int h, uint32_t seed = 3) {
    Picture picture(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Unsigned overflow wraps by definition, so one seed gives the same pixels on every
            // run. The pixel takes the upper 24 bits, because the low bits of such a generator
            // repeat after short periods.
            seed = seed * 1664525u + 1013904223u;
            picture.Set(x, y, seed >> 24, (seed >> 16) & 255, (seed >> 8) & 255);
        }
    return picture;
}

// --- libjpeg as the reference reader and writer ---

struct ErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to it, and OnError casts that
    // pointer to the whole ErrorManager.
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg requires error_exit not to return. The jump lands in the setjmp of the reference
// function that is running, so that function must still be active.
void OnError(j_common_ptr info) {
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

struct Reference {
    // Set as the last step of ReferenceDecode, so the other fields mean something only when it is
    // true.
    bool ok = false;
    int width = 0, height = 0, components = 0;
    long warnings = 0;
    std::vector<BYTE> rgb; // width * components per row
};

// fancyUpsampling chooses between smoothed chroma and plain sample replication. It matters only
// where chroma is stored at a lower resolution than luminance.
Reference ReferenceDecode(const std::vector<BYTE>& file, bool fancyUpsampling = true) {
    Reference result;
    jpeg_decompress_struct info;
    ErrorManager error;
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // failures through it.
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnError;
    error.base.emit_message = OnMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header fills in default parameters, so these choices must come after it, and
    // before jpeg_start_decompress, which builds the decoder from them.
    info.do_fancy_upsampling = fancyUpsampling ? TRUE : FALSE;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    result.width = (int)info.output_width;
    result.height = (int)info.output_height;
    result.components = info.output_components;
    result.rgb.resize((size_t)result.width * result.height * result.components);
    while (info.output_scanline < info.output_height) {
        // Each read advances output_scanline, which serves as both row index and loop counter. The
        // rows are packed: 5 RGB pixels take 15 bytes here against 16 in a Picture.
        JSAMPROW row = result.rgb.data() + (size_t)info.output_scanline * result.width * result.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    result.warnings = error.base.num_warnings;
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

struct Coefficients {
    bool ok = false;
    int width = 0, height = 0;
    int blocksWide[3] = {}, blocksHigh[3] = {};
    std::vector<JCOEF> blocks[3]; // natural order, 64 per block, rows of blocks
};

// Stops after entropy decoding: the values are the quantized integers stored in the file, before
// the inverse transform. The encoder's arithmetic can so be checked exactly instead of through
// pixel tolerances.
Coefficients ReferenceCoefficients(const std::vector<BYTE>& file) {
    Coefficients result;
    jpeg_decompress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnError;
    error.base.emit_message = OnMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), (unsigned long)file.size());
    jpeg_read_header(&info, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    result.width = (int)info.image_width;
    result.height = (int)info.image_height;
    for (int c = 0; c < info.num_components && c < 3; c++) {
        jpeg_component_info& comp = info.comp_info[c];
        result.blocksWide[c] = (int)comp.width_in_blocks;
        result.blocksHigh[c] = (int)comp.height_in_blocks;
        for (JDIMENSION by = 0; by < comp.height_in_blocks; by++) {
            // Coefficient arrays are reached through libjpeg's memory manager, here one row of
            // blocks at a time and read-only. Block (bx, by) ends up at (by * blocksWide + bx) *
            // 64 in the result.
            JBLOCKARRAY row = info.mem->access_virt_barray((j_common_ptr)&info, arrays[c], by, 1, FALSE);
            for (JDIMENSION bx = 0; bx < comp.width_in_blocks; bx++)
                result.blocks[c].insert(result.blocks[c].end(), row[0][bx], row[0][bx] + 64);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

struct ReferenceOptions {
    int quality = 75;
    bool grey = false;
    bool subsample = true; // 2 x 2 chroma
    int restartRows = 0;
    bool progressive = false;
};

// Makes kinds of file for the decoder tests that a single encoder setting would not cover. An
// empty vector means that libjpeg failed.
std::vector<BYTE> ReferenceEncode(Picture& picture, const ReferenceOptions& options) {
    jpeg_compress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and grows the output itself and reports its place and size through these
    // two variables, so this function has to free the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = options.grey ? 1 : 3;
    // JCS_EXT_BGR is a libjpeg-turbo extension that takes the Picture rows as they are. The
    // padding is not read, since only image_width pixels are taken from each row pointer.
    info.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // The defaults depend on in_color_space and overwrite tables, sampling, restart and scan
    // settings, so the calls that change those must stay below.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, options.quality, TRUE);
    // Colour defaults to 2 x 2 luminance samples for each chroma sample; factors of 1 throughout
    // store chroma at full size.
    if (!options.grey && !options.subsample) {
        for (int c = 0; c < 3; c++)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    }
    info.restart_in_rows = options.restartRows;
    if (options.progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<BYTE> grey(picture.width);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = picture.At(0, info.next_scanline);
        if (options.grey) {
            // The green byte stands in as the grey level, so a decoded grey file is to be compared
            // with another decode of the same file, not with the source picture.
            for (int x = 0; x < picture.width; x++)
                grey[x] = picture.At(x, info.next_scanline)[1];
            row = grey.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size have their final values only after jpeg_finish_compress has flushed the
    // output.
    std::vector<BYTE> file(buffer, buffer + size);
    free(buffer);
    return file;
}

// Mean and largest absolute difference between a BGR picture and RGB (or grey) reference rows.
struct Difference {
    double mean = 0;
    int largest = 0;
};

// Channels are walked in BGR order. Packed RGB is indexed with 2 - c, so blue (c = 0) reads byte 2
// of the other pixel. A grey reference supplies one byte for all three channels, and a padded BGR
// one has the layout of Picture and needs no swap.
Difference Compare(Picture& picture, const BYTE* other, int components, bool otherIsBgrPadded = false) {
    Difference d;
    long total = 0;
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++)
            for (int c = 0; c < 3; c++) {
                int mine = picture.At(x, y)[c];
                int theirs;
                if (otherIsBgrPadded)
                    theirs = other[(size_t)y * CJpeg::RowPitch(picture.width) + 3 * x + c];
                else if (components == 1)
                    theirs = other[(size_t)y * picture.width + x];
                else
                    theirs = other[((size_t)y * picture.width + x) * 3 + (2 - c)];
                int diff = std::abs(mine - theirs);
                total += diff;
                if (diff > d.largest) d.largest = diff;
            }
    // The mean is per channel: one channel 3 levels off in a 1 x 1 picture gives 3 / 3 = 1. The
    // picture needs at least one pixel.
    d.mean = (double)total / ((double)picture.width * picture.height * 3);
    return d;
}

std::vector<BYTE> Encode(Picture& picture) {
    CJpeg jpeg;
    std::vector<BYTE> file;
    // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and cannot
    // stand in a function that returns one. Success is 1 here, whereas EncodeFile uses 0.
    EXPECT_EQ(jpeg.Encode(picture.width, picture.height, picture.bytes.data(), file), 1);
    return file;
}

// Offset of the first byte after the segment that starts with marker (0xFF, marker).
size_t SegmentEnd(const std::vector<BYTE>& file, BYTE marker) {
    // Starts after the two-byte start-of-image marker and hops from segment to segment. The length
    // is big-endian and counts its own two bytes but not the marker: the first segment, at 2 with
    // length 67, ends at 2 + 2 + 67 = 71. A result of 0 means that the marker was not found.
    for (size_t i = 2; i + 3 < file.size();) {
        if (file[i] != 0xFF) return 0;
        size_t length = (file[i + 2] << 8) | file[i + 3];
        if (file[i + 1] == marker) return i + 2 + length;
        i += 2 + length;
    }
    return 0;
}

} // namespace

TEST(JpegCodecTest, EncoderWritesTheSegmentsOfABaselineFile) {
    Picture picture = SmoothPicture(40, 24);
    std::vector<BYTE> file = Encode(picture);
    // Guards the fixed indexing below, which reaches up to 560 + 33 = 593 bytes.
    ASSERT_GT(file.size(), 700u);
    const BYTE expectedStart[] = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0, 16, 11, 12, 14, 12, 10, 16, 14};
    EXPECT_EQ(std::vector<BYTE>(file.begin(), file.begin() + sizeof(expectedStart)),
              std::vector<BYTE>(expectedStart, expectedStart + sizeof(expectedStart)));
    // DQT 1 (chrominance), the one DHT of 418 bytes, SOF0, SOS: no JFIF segment.
    EXPECT_EQ(file[71], 0xFF);
    EXPECT_EQ(file[72], 0xDB);
    EXPECT_EQ(file[75], 1);
    EXPECT_EQ(file[76], 17);
    const BYTE dht[] = {0xFF, 0xC4, 0x01, 0xA2, 0x00, 0, 1, 5, 1};
    EXPECT_EQ(std::vector<BYTE>(file.begin() + 140, file.begin() + 149), std::vector<BYTE>(dht, dht + 9));
    // The quantization segments span 2 to 71 and 71 to 140. The Huffman segment adds its marker
    // and 418 bytes, which puts the frame header at 560.
    size_t sof = 140 + 2 + 418;
    // The frame header states height before width, 24 and then 40, and 1 x 1 sampling (0x11) for
    // the three components. The scan header follows without a gap.
    const BYTE frame[] = {0xFF, 0xC0, 0,    17,   8, 0,  24, 0, 40,   3, 1,    0x11, 0,    2, 0x11, 1, 3,
                          0x11, 1,    0xFF, 0xDA, 0, 12, 3,  1, 0x00, 2, 0x11, 3,    0x11, 0, 63,   0};
    EXPECT_EQ(std::vector<BYTE>(file.begin() + sof, file.begin() + sof + sizeof(frame)),
              std::vector<BYTE>(frame, frame + sizeof(frame)));
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
}

TEST(JpegCodecTest, LibjpegReadsTheEncoderOutputCloseToTheSource) {
    // Quality 50 tables and truncating conversions: a few levels off on average; in a tiny
    // picture the truncation of a handful of DC values shows in every pixel.
    struct Case {
        int width, height;
        double meanError;
    } cases[] = {{64, 48, 3.0}, {801, 601, 3.0}, {1, 1, 6.0}, {13, 7, 6.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Picture picture = SmoothPicture(c.width, c.height);
        std::vector<BYTE> file = Encode(picture);
        Reference reference = ReferenceDecode(file);
        ASSERT_TRUE(reference.ok);
        EXPECT_EQ(reference.warnings, 0);
        ASSERT_EQ(reference.width, c.width);
        ASSERT_EQ(reference.height, c.height);
        Difference d = Compare(picture, reference.rgb.data(), 3);
        EXPECT_LT(d.mean, c.meanError);
        EXPECT_LT(d.largest, 40);
    }
}

TEST(JpegCodecTest, PadsTheLastBlocksWhileTheFrameStatesTheRealSize) {
    Picture picture = SmoothPicture(801, 601);
    Coefficients coefficients = ReferenceCoefficients(Encode(picture));
    ASSERT_TRUE(coefficients.ok);
    EXPECT_EQ(coefficients.width, 801);
    EXPECT_EQ(coefficients.height, 601);
    for (int c = 0; c < 3; c++) {
        // 801 rounds up to 808 and 601 to 608, which makes 101 x 76 blocks. The three components
        // agree because chroma is not subsampled.
        EXPECT_EQ(coefficients.blocksWide[c], 808 / 8);
        EXPECT_EQ(coefficients.blocksHigh[c], 608 / 8);
    }
}

TEST(JpegCodecTest, BlackPictureHasLuminanceDcOfMinus63AndNeutralChroma) {
    Picture picture(16, 16); // all zero
    Coefficients coefficients = ReferenceCoefficients(Encode(picture));
    ASSERT_TRUE(coefficients.ok);
    for (int c = 0; c < 3; c++) {
        ASSERT_EQ(coefficients.blocks[c].size(), 4u * 64);
        for (int block = 0; block < 4; block++) {
            const JCOEF* b = coefficients.blocks[c].data() + block * 64;
            // Black shifted by 128 has an exact DC of -128 * 8 = -1024, and the luminance
            // quantizer of 16 would make that -64. The expected -63 is one step nearer zero, in
            // line with truncating conversions.
            EXPECT_EQ(b[0], c == 0 ? -63 : 0) << "component " << c << " block " << block;
            for (int k = 1; k < 64; k++)
                EXPECT_EQ(b[k], 0);
        }
    }
}

TEST(JpegCodecTest, TransformsEachCoefficientAsOneDirectSum) {
    // Grey noise blocks where a row-then-column transform rounds a sum across an integer: the
    // direct sum over x, then y, gives the value in the row.
    const struct {
        uint32_t seed;
        int zigzag;
        int expected; // the separable form gives the other side of the truncation
    } cases[] = {{1260, 39, -1}, {7018, 39, 2}, {21567, 39, -1}};
    // Turns a zigzag position into row * 8 + column: zigzag 39 is 36, which is row 4, column 4.
    static const int kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                     12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                     35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                     58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    for (const auto& c : cases) {
        Picture picture(8, 8);
        uint32_t seed = c.seed;
        for (int i = 0; i < 64; i++) {
            // The same step as in NoisePicture, but one draw fills all three channels, so the
            // picture is grey. The expected values hold only for this generator, these seeds and
            // this pixel order.
            seed = seed * 1664525u + 1013904223u;
            int g = (int)(seed >> 24);
            picture.Set(i % 8, i / 8, g, g, g);
        }
        Coefficients coefficients = ReferenceCoefficients(Encode(picture));
        ASSERT_TRUE(coefficients.ok);
        EXPECT_EQ(coefficients.blocks[0][kNatural[c.zigzag]], c.expected) << "seed " << c.seed;
    }
}

TEST(JpegCodecTest, CodesALastCoefficientWithoutEndOfBlock) {
    // Grey 8 x 8 blocks carrying only the highest horizontal and vertical frequency.
    Picture picture(16, 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++) {
            // Position 63 is last in both zigzag and natural order, so a non-zero value there
            // leaves no trailing zeros for an end-of-block code to stand for. x % 8 gives both
            // blocks the same content, and 100 around 128 keeps v between 28 and 228.
            double basis = cos((2 * (x % 8) + 1) * 7 * M_PI / 16) * cos((2 * y + 1) * 7 * M_PI / 16);
            int v = (int)lround(128 + 100 * basis);
            picture.Set(x, y, v, v, v);
        }
    std::vector<BYTE> file = Encode(picture);
    Coefficients coefficients = ReferenceCoefficients(file);
    ASSERT_TRUE(coefficients.ok);
    for (int block = 0; block < 2; block++)
        EXPECT_NE(coefficients.blocks[0][block * 64 + 63], 0);
    // The second block comes out right only if the reader is still in step after a first block
    // that ended without the code.
    Reference reference = ReferenceDecode(file);
    ASSERT_TRUE(reference.ok);
    EXPECT_EQ(reference.warnings, 0);
    EXPECT_LT(Compare(picture, reference.rgb.data(), 3).mean, 6.0);
}

TEST(JpegCodecTest, StuffsAZeroAfterEveryFFInTheCodedData) {
    Picture picture = NoisePicture(64, 64);
    std::vector<BYTE> file = Encode(picture);
    size_t start = SegmentEnd(file, 0xDA);
    ASSERT_GT(start, 0u);
    int ffCount = 0;
    // The bound stops before the closing FF D9, whose FF is a real marker and has no zero after
    // it.
    for (size_t i = start; i + 2 < file.size(); i++) {
        if (file[i] != 0xFF) continue;
        ffCount++;
        EXPECT_EQ(file[i + 1], 0x00) << "at " << i;
        i++;
    }
    // With few FF bytes in the data the loop above would have proved little.
    EXPECT_GT(ffCount, 10);
    Reference reference = ReferenceDecode(file);
    ASSERT_TRUE(reference.ok);
    EXPECT_EQ(reference.warnings, 0);
}

TEST(JpegCodecTest, IgnoresTheRowPaddingOfTheInput) {
    Picture clean = SmoothPicture(5, 9);
    Picture padded = clean;
    for (int y = 0; y < 9; y++)
        padded.At(5, y)[0] = 0xAB; // the 16th byte of each 16-byte row
    EXPECT_EQ(Encode(clean), Encode(padded));
}

TEST(JpegCodecTest, DecoderReadsWhatTheEncoderWrites) {
    for (Picture picture : {SmoothPicture(801, 601), NoisePicture(24, 17)}) {
        SCOPED_TRACE(testing::Message() << picture.width << "x" << picture.height);
        std::vector<BYTE> file = Encode(picture);
        CJpeg decoder;
        ASSERT_EQ(decoder.Decode(file.data(), file.size()), 1);
        ASSERT_EQ(decoder.Width, picture.width);
        ASSERT_EQ(decoder.Height, picture.height);
        // The same file as libjpeg reads it, within rounding of the inverse transform.
        Reference reference = ReferenceDecode(file);
        ASSERT_TRUE(reference.ok);
        Picture decoded(picture.width, picture.height);
        // Pixels has the padded BGR layout of Picture, so the whole buffer is copied, padding
        // included.
        decoded.bytes.assign(decoder.Pixels, decoder.Pixels + decoded.bytes.size());
        Difference d = Compare(decoded, reference.rgb.data(), 3);
        EXPECT_LT(d.mean, 0.6);
        EXPECT_LE(d.largest, 4);
    }
}

TEST(JpegCodecTest, DecoderReadsSubsampledGreyAndRestartIntervalFiles) {
    // The options follow the member order of ReferenceOptions. Sizes such as 100 x 75 leave partly
    // filled units at the edges: with 16 x 16 units, 4 columns and 11 rows remain.
    struct Case {
        const char* what;
        ReferenceOptions options;
        int width, height;
    } cases[] = {
        {"4:2:0", {75, false, true, 0, false}, 100, 75},
        {"4:4:4", {90, false, false, 0, false}, 33, 20},
        {"grey", {75, true, false, 0, false}, 50, 31},
        {"restart every row", {75, false, true, 1, false}, 70, 50},
        {"grey with restarts", {75, true, false, 2, false}, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture picture = SmoothPicture(c.width, c.height);
        std::vector<BYTE> file = ReferenceEncode(picture, c.options);
        ASSERT_FALSE(file.empty());
        CJpeg decoder;
        ASSERT_EQ(decoder.Decode(file.data(), file.size()), 1);
        ASSERT_EQ(decoder.Width, c.width);
        ASSERT_EQ(decoder.Height, c.height);
        Reference reference = ReferenceDecode(file, false); // sample replication, as ours
        ASSERT_TRUE(reference.ok);
        Picture decoded(c.width, c.height);
        decoded.bytes.assign(decoder.Pixels, decoder.Pixels + decoded.bytes.size());
        // components tells Compare whether libjpeg gave grey or RGB rows; the decoder's own output
        // is BGR in both cases.
        Difference d = Compare(decoded, reference.rgb.data(), reference.components);
        EXPECT_LT(d.mean, 0.8);
        EXPECT_LE(d.largest, 6);
    }
}

TEST(JpegCodecTest, DecoderRefusesFilesItCannotRead) {
    Picture picture = SmoothPicture(32, 32);
    std::vector<BYTE> good = Encode(picture);
    ReferenceOptions progressive;
    progressive.progressive = true;
    // Byte 300 lies inside the Huffman segment, which runs from 140 to 560, so that cut leaves the
    // tables incomplete.
    struct Case {
        const char* what;
        std::vector<BYTE> file;
    } cases[] = {
        {"empty", {}},
        {"no start of image", std::vector<BYTE>(good.begin() + 2, good.end())},
        {"cut inside the tables", std::vector<BYTE>(good.begin(), good.begin() + 300)},
        {"cut inside the coded data", std::vector<BYTE>(good.begin(), good.end() - 200)},
        {"progressive", ReferenceEncode(picture, progressive)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CJpeg decoder;
        EXPECT_EQ(decoder.Decode(c.file.data(), c.file.size()), 0);
        // A refusal must leave no partial picture behind.
        EXPECT_EQ(decoder.Pixels, nullptr);
        EXPECT_EQ(decoder.Width, 0);
    }
}

TEST(JpegCodecTest, DecoderRefusesCorruptTablesAndScans) {
    Picture picture = SmoothPicture(16, 16);
    std::vector<BYTE> good = Encode(picture);
    size_t sof = SegmentEnd(good, 0xC4); // SOF0 follows the DHT
    // Counted from here, 5 is the first component id, 6 its pair of tables, where 0x22 asks for
    // table 2 although only 0 and 1 are defined, and 12 the end of the spectral range.
    size_t sos = SegmentEnd(good, 0xC0);
    // Offset 6 is the precision and id byte of the first quantization table. 142 + 2 is the class
    // and id byte of the first Huffman table, and 142 + 3 its number of 1-bit codes: 3 cannot fit,
    // since one bit gives two codes.
    struct Case {
        const char* what;
        size_t offset;
        BYTE value;
    } cases[] = {
        {"16-bit quantization table", 6, 0x10},
        {"quantization table id 4", 6, 0x04},
        {"Huffman table class 2", 142 + 2, 0x20},
        {"Huffman code space overflow", 142 + 3, 3},
        {"precision 12", sof + 4, 12},
        {"height 0 (DNL)", sof + 5, 0},
        {"two components", sof + 9, 2},
        {"sampling factor 0", sof + 11, 0x01},
        {"scan names an unknown component", sos + 5, 9},
        {"scan uses an undefined table", sos + 6, 0x22},
        {"spectral selection ends at 62", sos + 12, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> file = good;
        file[c.offset] = c.value;
        // The height takes two bytes, 0 and 16 here. The case itself only rewrites the high one,
        // so the low one must be cleared too.
        if (c.offset == sof + 5) file[sof + 6] = 0;
        CJpeg decoder;
        EXPECT_EQ(decoder.Decode(file.data(), file.size()), 0);
    }
}

TEST(JpegCodecTest, DecoderRefusesPicturesAboveItsLimit) {
    Picture picture = SmoothPicture(64, 64);
    std::vector<BYTE> file = Encode(picture);
    // The limit is static, shared by every CJpeg, and inclusive: 64 x 64 = 4096 pixels are refused
    // at 4095 and accepted at 4096. The second call also shows that a decoder can be used again
    // after a refusal.
    testing_support::ScopedValue<decltype(CJpeg::MaxDecodePixels)> limit(CJpeg::MaxDecodePixels, 64 * 64 - 1);
    CJpeg decoder;
    EXPECT_EQ(decoder.Decode(file.data(), file.size()), 0);
    CJpeg::MaxDecodePixels = 64 * 64;
    EXPECT_EQ(decoder.Decode(file.data(), file.size()), 1);
}

TEST(JpegCodecTest, EncodeFileWritesTheFileAndDecodeFileReadsIt) {
    ScopedGameDir game;
    Picture picture = SmoothPicture(48, 32);
    CJpeg jpeg;
    ASSERT_EQ(jpeg.EncodeFile("shot.jpg", 48, 32, picture.bytes.data()), 0);
    ASSERT_EQ(jpeg.EncodeFile("shot.jpg", 48, 32, picture.bytes.data()), 0); // replaced
    std::string bytes = game.dir().read("shot.jpg");
    // The file holds exactly the bytes that Encode returns in memory.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), Encode(picture));
    EXPECT_FALSE(game.dir().exists("shot.jpg~"));

    CJpeg decoder;
    ASSERT_EQ(decoder.DecodeFile("shot.jpg"), 1);
    EXPECT_EQ(decoder.Width, 48);
    EXPECT_EQ(decoder.Height, 32);
    EXPECT_LT(Compare(picture, decoder.Pixels, 3, true).mean, 4.0);
    // A missing file gives -1, where Decode gives 0 for bytes it refuses.
    EXPECT_EQ(decoder.DecodeFile("missing.jpg"), -1);
}

// A save that could not write the whole file is a failure, whatever the close says.
TEST(JpegCodecTest, EncodeFileFailsAWriteThatComesShort) {
    // /dev/full is a device that opens normally and fails writes for lack of space.
    if (FILE* probe = fopen("/dev/full", "wb")) {
        fclose(probe);
    } else {
        GTEST_SKIP() << "no /dev/full here";
    }
    // Noise codes to far more than the stream's buffer, so most of it goes out in the write itself.
    Picture picture = NoisePicture(256, 256);
    CJpeg jpeg;
    EXPECT_EQ(jpeg.EncodeFile("/dev/full", 256, 256, picture.bytes.data()), -1);
}

TEST(JpegCodecTest, EncodeFileRefusesPicturesAndPathsItCannotWrite) {
    ScopedGameDir game;
    // Covers the largest size passed below, a row of 65536 * 3 = 196608 bytes, so the buffer
    // itself is never the reason for a failure.
    std::vector<BYTE> pixels((size_t)CJpeg::RowPitch(65536) * 2);
    CJpeg jpeg;
    EXPECT_EQ(jpeg.EncodeFile("a.jpg", 0, 1, pixels.data()), -1);
    EXPECT_EQ(jpeg.EncodeFile("a.jpg", 1, 0, pixels.data()), -1);
    // The frame header stores each side in 16 bits, so 65535 is the largest that fits; the last
    // call tests that limit from inside.
    EXPECT_EQ(jpeg.EncodeFile("a.jpg", 65536, 1, pixels.data()), -1);
    EXPECT_EQ(jpeg.EncodeFile("a.jpg", 4, 4, nullptr), -1);
    EXPECT_EQ(jpeg.EncodeFile("no\\such\\folder\\a.jpg", 4, 4, pixels.data()), -1);
    EXPECT_FALSE(game.dir().exists("a.jpg"));
    EXPECT_EQ(jpeg.EncodeFile("wide.jpg", 65535, 1, pixels.data()), 0);
}
