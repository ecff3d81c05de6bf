#include "engine/jpeg_codec.h"

#include "win32.h"

#include <cmath>
#include <cstdio>
#include <cstring>

int64_t CJpeg::MaxDecodePixels = 8192 * 8192;

// ---------------------------------------------------------------------------------------------
// Tables of the standard's Annex K and the zig-zag order
// ---------------------------------------------------------------------------------------------

// Natural (row-major, row = vertical frequency) index of each zig-zag position.
static const BYTE kNaturalOrder[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Quantization tables, natural order.
static const BYTE kLuminanceQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55, //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62, //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92, //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
static const BYTE kChrominanceQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

struct HuffTableDef {
    BYTE counts[16]; // codes of each length 1..16
    const BYTE* symbols;
    int symbolCount;
};

static const BYTE kDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
static const BYTE kAcLuminanceSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
static const BYTE kAcChrominanceSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

// In the order the file's one DHT segment holds them, with their slots (class * 16 + id).
static const HuffTableDef kHuffTables[4] = {
    {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, kDcSymbols, 12},
    {{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, kAcLuminanceSymbols, 162},
    {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, kDcSymbols, 12},
    {{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, kAcChrominanceSymbols, 162},
};
static const int kHuffTableSlots[4] = {0, 16, 1, 17};

// ---------------------------------------------------------------------------------------------
// Huffman slots
// ---------------------------------------------------------------------------------------------

static const int kLookBits = 9;

struct JpegHuffSlot {
    int count;           // symbols in the table
    BYTE symbols[256];   // in code order
    uint16_t codes[256]; // code word of each code index
    BYTE lengths[256];   // its length
    // Encoder: code index of each symbol, -1 when the symbol has no code.
    int16_t indexOfSymbol[256];
    // Decoder: canonical decoding (largest code of each length, first code index of each length)
    // and a table of the codes up to kLookBits long.
    int32_t maxCode[18];
    int32_t valueOffset[17];
    BYTE lookLength[1 << kLookBits]; // 0: longer code
    BYTE lookSymbol[1 << kLookBits];

    // Builds the codes from the count of codes of each length. False when the counts overflow the
    // code space (a table no encoder could have written).
    bool Build(const BYTE counts[16], const BYTE* values, int valueCount) {
        count = valueCount;
        memcpy(symbols, values, valueCount);
        for (int i = 0; i < 256; i++)
            indexOfSymbol[i] = -1;
        memset(lookLength, 0, sizeof(lookLength));
        int code = 0, index = 0;
        for (int length = 1; length <= 16; length++) {
            valueOffset[length] = index - code;
            for (int i = 0; i < counts[length - 1]; i++) {
                if (code >= (1 << length)) return false;
                codes[index] = (uint16_t)code;
                lengths[index] = (BYTE)length;
                if (indexOfSymbol[symbols[index]] < 0) indexOfSymbol[symbols[index]] = (int16_t)index;
                if (length <= kLookBits) {
                    int first = code << (kLookBits - length);
                    for (int j = 0; j < (1 << (kLookBits - length)); j++) {
                        lookLength[first + j] = (BYTE)length;
                        lookSymbol[first + j] = symbols[index];
                    }
                }
                code++;
                index++;
            }
            maxCode[length] = counts[length - 1] ? code - 1 : -1;
            code <<= 1;
        }
        maxCode[17] = 0x7FFFFFFF; // a sentinel that ends every search
        return true;
    }
};

JpegHuffSlot* CJpeg::Slot(int index) {
    if (!HuffSlots[index]) HuffSlots[index] = new JpegHuffSlot();
    return HuffSlots[index];
}

CJpeg::CJpeg() {}

CJpeg::~CJpeg() {
    FreePicture();
    for (JpegHuffSlot*& slot : HuffSlots) {
        delete slot;
        slot = nullptr;
    }
}

void CJpeg::FreePicture() {
    delete[] Pixels;
    Pixels = nullptr;
    Width = Height = 0;
}

// ---------------------------------------------------------------------------------------------
// Encoder
// ---------------------------------------------------------------------------------------------

// cos((2x + 1) u pi / 16), indexed [x][u], and the scale 0.25 C(u) C(v), indexed [v][u].
struct DctTables {
    float cosine[64];
    float scale[64];
    DctTables() {
        const float c[8] = {0.7071f, 1, 1, 1, 1, 1, 1, 1};
        for (int x = 0; x < 8; x++)
            for (int u = 0; u < 8; u++)
                cosine[x * 8 + u] = (float)cos((2 * x + 1) * u * M_PI / 16);
        for (int v = 0; v < 8; v++)
            for (int u = 0; u < 8; u++)
                scale[v * 8 + u] = 0.25f * c[u] * c[v];
    }
};
static const DctTables kDct;

// Four floats in one SSE register; the 8-wide rows of the transforms are two of them.
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

static inline Float4 Load4(const float* p) {
    Float4 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

static inline void Store4(float* p, Float4 v) {
    memcpy(p, &v, sizeof(v));
}

// Forward DCT of one block of level-shifted samples (row-major), truncated, then divided by the
// quantization table (natural order, as floats) with truncation toward zero; out in zig-zag order.
// Each coefficient is the direct sum over x, then y, of f(x, y) cos_xu cos_yv in single precision,
// the products formed left to right: a separable form (rows, then columns) rounds differently and
// changes a quantized coefficient in about one block of ten thousand. Lanes run over u, each lane
// doing the scalar arithmetic. Division of an exact integer below 2^12 by an integer up to 255 is
// exact in single precision before truncation, so it equals the integer division.
static uint64_t ForwardDct(const float* in, const float* quant, int* out) {
    Float4 products[64][2]; // [x * 8 + y]: f(x, y) cos_xu, u in two halves
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 8; y++) {
            float f = in[y * 8 + x];
            products[x * 8 + y][0] = f * Load4(kDct.cosine + x * 8);
            products[x * 8 + y][1] = f * Load4(kDct.cosine + x * 8 + 4);
        }
    int natural[64];
    for (int v = 0; v < 8; v++) {
        Float4 lo = {}, hi = {};
        for (int x = 0; x < 8; x++)
            for (int y = 0; y < 8; y++) {
                float c = kDct.cosine[y * 8 + v];
                lo += products[x * 8 + y][0] * c;
                hi += products[x * 8 + y][1] * c;
            }
        Float4 sums[2] = {lo, hi};
        for (int half = 0; half < 2; half++) {
            int at = v * 8 + half * 4;
            Int4 coefficient = __builtin_convertvector(Load4(kDct.scale + at) * sums[half], Int4);
            Int4 quantized = __builtin_convertvector(
                __builtin_convertvector(coefficient, Float4) / Load4(quant + at), Int4);
            memcpy(natural + at, &quantized, sizeof(quantized));
        }
    }
    uint64_t nonZero = 0; // bit k: out[k] is not zero
    for (int k = 0; k < 64; k++) {
        int value = natural[kNaturalOrder[k]];
        out[k] = value;
        nonZero |= (uint64_t)(value != 0) << k;
    }
    return nonZero;
}

namespace {

// Entropy-coded output: bits most significant first, 0x00 after every 0xFF.
struct BitWriter {
    BYTE* out;
    uint64_t bits = 0;
    int pending = 0; // bits in `bits` not yet written

    void Put(uint32_t value, int length) {
        bits = (bits << length) | value;
        pending += length;
        if (pending >= 32) Drain();
    }
    void Drain() {
        while (pending >= 8) {
            pending -= 8;
            BYTE b = (BYTE)(bits >> pending);
            *out++ = b;
            if (b == 0xFF) *out++ = 0;
        }
    }
    void Finish() {
        if (pending & 7) Put((1u << (8 - (pending & 7))) - 1, 8 - (pending & 7));
        Drain();
    }
};

// Worst case of one block: 16-bit code + 11 extra bits for DC, 16 + 10 for each of 63 AC
// coefficients, doubled for stuffing.
const size_t kMaxBlockBytes = 2 * (27 + 63 * 26 + 7) / 8 + 8;

int SizeCategory(int value) {
    unsigned magnitude = (unsigned)(value < 0 ? -value : value);
    return magnitude ? 32 - __builtin_clz(magnitude) : 0;
}

// nonZero: bit k set when zz[k] is not zero.
void EncodeBlock(BitWriter& w, const int* zz, uint64_t nonZero, int& predictor, const JpegHuffSlot& dc,
                 const JpegHuffSlot& ac) {
    int diff = zz[0] - predictor;
    predictor = zz[0];
    int size = SizeCategory(diff);
    int index = dc.indexOfSymbol[size];
    w.Put(dc.codes[index], dc.lengths[index]);
    if (size) w.Put((uint32_t)(diff < 0 ? diff - 1 : diff) & ((1u << size) - 1), size);

    // Most quantized coefficients are zero: walk the non-zero ones by their bits.
    nonZero &= ~(uint64_t)1;
    int last = 0;
    while (nonZero) {
        int k = __builtin_ctzll(nonZero);
        nonZero &= nonZero - 1;
        int run = k - last - 1;
        last = k;
        while (run > 15) {
            int zrl = ac.indexOfSymbol[0xF0];
            w.Put(ac.codes[zrl], ac.lengths[zrl]);
            run -= 16;
        }
        int value = zz[k];
        size = SizeCategory(value);
        index = ac.indexOfSymbol[(run << 4) | size];
        w.Put(ac.codes[index], ac.lengths[index]);
        w.Put((uint32_t)(value < 0 ? value - 1 : value) & ((1u << size) - 1), size);
    }
    if (last != 63) {
        int eob = ac.indexOfSymbol[0x00];
        w.Put(ac.codes[eob], ac.lengths[eob]);
    }
}

void PutWord(std::vector<BYTE>& out, int value) {
    out.push_back((BYTE)(value >> 8));
    out.push_back((BYTE)value);
}

} // namespace

static inline float Clamp255(float v) {
    return v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v;
}

// Clamped to 0..255, truncated to an integer, less 128.
static inline Float4 LevelShift(Float4 v) {
    const Float4 zero = {}, top = {255, 255, 255, 255};
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    return __builtin_convertvector(__builtin_convertvector(v, Int4) - 128, Float4);
}

int CJpeg::Encode(int width, int height, const BYTE* pixels, std::vector<BYTE>& out) {
    out.clear();
    if (!pixels || width < 1 || height < 1 || width > 65535 || height > 65535) return 0;

    for (int i = 0; i < 4; i++) {
        const HuffTableDef& table = kHuffTables[i];
        Slot(kHuffTableSlots[i])->Build(table.counts, table.symbols, table.symbolCount);
    }

    // Headers: SOI, two DQT, one DHT, SOF0, SOS.
    out.insert(out.end(), {0xFF, 0xD8});
    const BYTE* quant[2] = {kLuminanceQuant, kChrominanceQuant};
    for (int t = 0; t < 2; t++) {
        out.insert(out.end(), {0xFF, 0xDB, 0, 67, (BYTE)t});
        for (int k = 0; k < 64; k++)
            out.push_back(quant[t][kNaturalOrder[k]]);
    }
    out.insert(out.end(), {0xFF, 0xC4});
    PutWord(out, 418);
    const BYTE tableIds[4] = {0x00, 0x10, 0x01, 0x11};
    for (int i = 0; i < 4; i++) {
        out.push_back(tableIds[i]);
        out.insert(out.end(), kHuffTables[i].counts, kHuffTables[i].counts + 16);
        out.insert(out.end(), kHuffTables[i].symbols, kHuffTables[i].symbols + kHuffTables[i].symbolCount);
    }
    out.insert(out.end(), {0xFF, 0xC0, 0, 17, 8});
    PutWord(out, height);
    PutWord(out, width);
    out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    out.insert(out.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});

    float quantF[2][64];
    for (int k = 0; k < 64; k++) {
        quantF[0][k] = kLuminanceQuant[k];
        quantF[1][k] = kChrominanceQuant[k];
    }
    const JpegHuffSlot& dcY = *HuffSlots[0];
    const JpegHuffSlot& acY = *HuffSlots[16];
    const JpegHuffSlot& dcC = *HuffSlots[1];
    const JpegHuffSlot& acC = *HuffSlots[17];

    const int paddedW = (width + 7) & ~7;
    const int paddedH = (height + 7) & ~7;
    const int pitch = RowPitch(width);
    // One row of blocks of the three level-shifted planes at a time. Mend: the padding repeats the
    // last real column and row. Zero bytes left unconverted (-128 in all three planes, a saturated
    // green) would pull the colours of the edge pixels that share a block with them far off once
    // quantized.
    std::vector<float> strip((size_t)3 * 8 * paddedW);
    float* planes[3] = {strip.data(), strip.data() + 8 * paddedW, strip.data() + 16 * paddedW};

    size_t used = out.size();
    out.resize(used + (size_t)paddedW / 8 * 3 * kMaxBlockBytes + 64);
    BitWriter writer;
    int predictors[3] = {0, 0, 0};

    for (int by = 0; by < paddedH; by += 8) {
        for (int y = 0; y < 8; y++) {
            float* ys = planes[0] + y * paddedW;
            float* cbs = planes[1] + y * paddedW;
            float* crs = planes[2] + y * paddedW;
            int x = 0;
            if (by + y >= height) {
                // Rows below the picture repeat its last row.
                memcpy(ys, planes[0] + (height - 1 - by) * paddedW, paddedW * sizeof(float));
                memcpy(cbs, planes[1] + (height - 1 - by) * paddedW, paddedW * sizeof(float));
                memcpy(crs, planes[2] + (height - 1 - by) * paddedW, paddedW * sizeof(float));
                continue;
            }
            {
                const BYTE* row = pixels + (size_t)(by + y) * pitch;
                // Four pixels at a time, lane by lane the same arithmetic as the one-pixel tail.
                for (; x + 4 <= width; x += 4) {
                    const BYTE* p = row + 3 * x;
                    Float4 b = {(float)p[0], (float)p[3], (float)p[6], (float)p[9]};
                    Float4 g = {(float)p[1], (float)p[4], (float)p[7], (float)p[10]};
                    Float4 r = {(float)p[2], (float)p[5], (float)p[8], (float)p[11]};
                    Float4 yv = 0.299f * r + 0.587f * g + 0.114f * b;
                    Float4 cb = 0.5f * b - 0.1687f * r - 0.3313f * g + 128;
                    Float4 cr = 0.5f * r - 0.4187f * g - 0.0813f * b + 128;
                    Store4(ys + x, LevelShift(yv));
                    Store4(cbs + x, LevelShift(cb));
                    Store4(crs + x, LevelShift(cr));
                }
                for (; x < width; x++) {
                    float b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
                    float yv = 0.299f * r + 0.587f * g + 0.114f * b;
                    float cb = 0.5f * b - 0.1687f * r - 0.3313f * g + 128;
                    float cr = 0.5f * r - 0.4187f * g - 0.0813f * b + 128;
                    ys[x] = (float)((int)Clamp255(yv) - 128);
                    cbs[x] = (float)((int)Clamp255(cb) - 128);
                    crs[x] = (float)((int)Clamp255(cr) - 128);
                }
            }
            for (; x < paddedW; x++) {
                ys[x] = ys[width - 1];
                cbs[x] = cbs[width - 1];
                crs[x] = crs[width - 1];
            }
        }

        // Keep room for a whole row of blocks at their worst.
        size_t need = (size_t)paddedW / 8 * 3 * kMaxBlockBytes + 64;
        if (out.size() - used < need) out.resize(used + need * 2);
        writer.out = out.data() + used;

        for (int bx = 0; bx < paddedW; bx += 8) {
            for (int c = 0; c < 3; c++) {
                float block[64];
                for (int y = 0; y < 8; y++)
                    memcpy(block + y * 8, planes[c] + y * paddedW + bx, 8 * sizeof(float));
                int zz[64];
                uint64_t nonZero = ForwardDct(block, quantF[c ? 1 : 0], zz);
                EncodeBlock(writer, zz, nonZero, predictors[c], c ? dcC : dcY, c ? acC : acY);
            }
        }
        used = writer.out - out.data();
    }
    writer.out = out.data() + used;
    writer.Finish();
    used = writer.out - out.data();
    out.resize(used);
    out.insert(out.end(), {0xFF, 0xD9});
    return 1;
}

int CJpeg::EncodeFile(const char* fileName, int width, int height, const BYTE* pixels) {
    std::vector<BYTE> data;
    if (!fileName || !Encode(width, height, pixels, data)) return -1;
    FILE* file = win_fopen(fileName, "wb");
    if (!file) return -1;
    // Mend: a write that comes short (a full disk) fails the save; the close alone would report
    // the cut file as written.
    const bool written = fwrite(data.data(), 1, data.size(), file) == data.size();
    const int closed = fclose(file);
    return written && closed == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Decoder
// ---------------------------------------------------------------------------------------------

namespace {

// Reads entropy-coded bits: removes the stuffed 0x00 after 0xFF and stops at a marker, after
// which it feeds zeros and counts them, so a scan that reads past its data is caught.
struct BitReader {
    const BYTE* p;
    const BYTE* end;
    uint64_t bits = 0;
    int count = 0;    // valid bits in `bits` (low end)
    int zerosFed = 0; // bytes of zeros fed after the data stopped
    bool atMarker = false;

    void Fill() {
        while (count <= 56) {
            BYTE b = 0;
            if (!atMarker && p < end) {
                if (*p != 0xFF) {
                    b = *p++;
                } else if (p + 1 < end && p[1] == 0x00) {
                    b = 0xFF;
                    p += 2;
                } else {
                    atMarker = true;
                    zerosFed++;
                }
            } else {
                zerosFed++;
            }
            bits = (bits << 8) | b;
            count += 8;
        }
    }
    // True once a bit that was not in the data has been consumed.
    bool Overran() const { return count < zerosFed * 8; }
    int Peek(int n) {
        if (count < n) Fill();
        return (int)((bits >> (count - n)) & ((1u << n) - 1));
    }
    void Skip(int n) { count -= n; }
    int Get(int n) {
        if (!n) return 0;
        int value = Peek(n);
        count -= n;
        return value;
    }
    // Decodes one symbol; -1 for a code the table does not hold.
    int Decode(const JpegHuffSlot& t) {
        int look = Peek(kLookBits);
        if (int length = t.lookLength[look]) {
            count -= length;
            return t.lookSymbol[look];
        }
        int code = Peek(16);
        for (int length = kLookBits + 1; length <= 16; length++) {
            int prefix = code >> (16 - length);
            if (prefix <= t.maxCode[length]) {
                count -= length;
                int index = prefix + t.valueOffset[length];
                return index >= 0 && index < t.count ? t.symbols[index] : -1;
            }
        }
        return -1;
    }
    // Drops the bits left of the interval and steps over the restart marker that must follow.
    bool Restart() {
        bits = 0;
        count = 0;
        zerosFed = 0;
        atMarker = false;
        while (p < end && *p == 0xFF && p + 1 < end && p[1] == 0xFF)
            p++;
        if (p + 1 < end && p[0] == 0xFF && (p[1] & 0xF8) == 0xD0) {
            p += 2;
            return true;
        }
        return false;
    }
};

int Extend(int value, int size) {
    return value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
}

// C(k) / 2 * cos((2x + 1) k pi / 16), indexed [k][x].
struct IdctTable {
    float basis[64];
    IdctTable() {
        for (int k = 0; k < 8; k++)
            for (int x = 0; x < 8; x++)
                basis[k * 8 + x] = (float)((k ? 0.5 : 0.5 / sqrt(2.0)) * cos((2 * x + 1) * k * M_PI / 16));
    }
};
const IdctTable kIdct;

// Level shift, round and clamp. Clamped as a float: a corrupt file can drive the DC predictor
// far beyond what an int conversion may take.
BYTE ClampSample(float value) {
    float s = value + 128.5f;
    if (!(s >= 0.0f)) return 0;
    if (s >= 255.0f) return 255;
    return (BYTE)(int)s;
}

// Inverse DCT of dequantized coefficients (natural order) into an 8 x 8 block of samples.
void InverseDct(const float* coefficients, bool dcOnly, BYTE* out, int stride) {
    if (dcOnly) {
        BYTE value = ClampSample(coefficients[0] * kIdct.basis[0] * kIdct.basis[0]);
        for (int y = 0; y < 8; y++)
            memset(out + (size_t)y * stride, value, 8);
        return;
    }
    float columns[64]; // [y][u]
    for (int y = 0; y < 8; y++) {
        Float4 lo = {}, hi = {};
        for (int v = 0; v < 8; v++) {
            float b = kIdct.basis[v * 8 + y];
            lo += b * Load4(coefficients + v * 8);
            hi += b * Load4(coefficients + v * 8 + 4);
        }
        Store4(columns + y * 8, lo);
        Store4(columns + y * 8 + 4, hi);
    }
    for (int y = 0; y < 8; y++) {
        Float4 lo = {}, hi = {};
        for (int u = 0; u < 8; u++) {
            float c = columns[y * 8 + u];
            lo += c * Load4(kIdct.basis + u * 8);
            hi += c * Load4(kIdct.basis + u * 8 + 4);
        }
        float samples[8];
        Store4(samples, lo);
        Store4(samples + 4, hi);
        for (int x = 0; x < 8; x++)
            out[(size_t)y * stride + x] = ClampSample(samples[x]);
    }
}

int ReadWord(const BYTE* p) {
    return (p[0] << 8) | p[1];
}

} // namespace

int CJpeg::ReadQuantTables(const BYTE* p, int length) {
    while (length > 0) {
        int precision = p[0] >> 4, id = p[0] & 15;
        // Baseline tables are 8-bit; a 16-bit one would be misread.
        if (precision != 0 || id > 3 || length < 65) return 0;
        for (int k = 0; k < 64; k++)
            QuantTables[id][k] = p[1 + k];
        QuantDefined[id] = true;
        p += 65;
        length -= 65;
    }
    return 1;
}

int CJpeg::ReadHuffTables(const BYTE* p, int length) {
    while (length > 0) {
        if (length < 17) return 0;
        int tableClass = p[0] >> 4, id = p[0] & 15;
        if (tableClass > 1 || id > 3) return 0;
        int total = 0;
        for (int i = 0; i < 16; i++)
            total += p[1 + i];
        if (total > 256 || 17 + total > length) return 0;
        if (!Slot(tableClass * 16 + id)->Build(p + 1, p + 17, total)) return 0;
        p += 17 + total;
        length -= 17 + total;
    }
    return 1;
}

int CJpeg::ReadFrame(const BYTE* p, int length) {
    if (FrameRead || length < 6) return 0;
    int precision = p[0];
    int height = ReadWord(p + 1), width = ReadWord(p + 3), count = p[5];
    // One component (grey) or three (YCbCr); a height defined later by DNL is not supported.
    if (precision != 8 || height < 1 || width < 1 || (count != 1 && count != 3) || length != 6 + 3 * count)
        return 0;
    if ((int64_t)width * height > MaxDecodePixels) return 0;
    MaxH = MaxV = 1;
    for (int i = 0; i < count; i++) {
        Component& c = Components[i];
        const BYTE* q = p + 6 + 3 * i;
        c.id = q[0];
        c.h = q[1] >> 4;
        c.v = q[1] & 15;
        c.quantTable = q[2];
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable > 3) return 0;
        if (c.h > MaxH) MaxH = c.h;
        if (c.v > MaxV) MaxV = c.v;
    }
    McusX = (width + 8 * MaxH - 1) / (8 * MaxH);
    McusY = (height + 8 * MaxV - 1) / (8 * MaxV);
    for (int i = 0; i < count; i++) {
        Component& c = Components[i];
        // Upsampling replicates samples: only whole ratios are supported.
        if (MaxH % c.h || MaxV % c.v) return 0;
        c.blocksX = McusX * c.h;
        c.blocksY = McusY * c.v;
        int compW = (width * c.h + MaxH - 1) / MaxH, compH = (height * c.v + MaxV - 1) / MaxV;
        c.realBlocksX = (compW + 7) / 8;
        c.realBlocksY = (compH + 7) / 8;
        // Blocks that are never coded stay mid-grey.
        c.plane.assign((size_t)c.blocksX * 8 * c.blocksY * 8, 128);
    }
    ComponentCount = count;
    Width = width;
    Height = height;
    FrameRead = true;
    return 1;
}

int CJpeg::ReadScan(const BYTE* p, int length, const BYTE* data, const BYTE* end, const BYTE** next) {
    if (!FrameRead || length < 1) return 0;
    int count = p[0];
    if (count < 1 || count > ComponentCount || length != 4 + 2 * count) return 0;
    // Baseline: the whole spectrum in one pass.
    const BYTE* tail = p + 1 + 2 * count;
    if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0) return 0;

    Component* scan[4];
    for (int i = 0; i < count; i++) {
        int id = p[1 + 2 * i], tables = p[2 + 2 * i];
        Component* c = nullptr;
        for (int j = 0; j < ComponentCount; j++)
            if (Components[j].id == id) c = &Components[j];
        if (!c) return 0;
        for (int j = 0; j < i; j++)
            if (scan[j] == c) return 0;
        c->dcTable = tables >> 4;
        c->acTable = tables & 15;
        if (c->dcTable > 3 || c->acTable > 3 || !HuffSlots[c->dcTable] || !HuffSlots[16 + c->acTable] ||
            !QuantDefined[c->quantTable])
            return 0;
        c->dcPredictor = 0;
        scan[i] = c;
    }

    // The MCU: every block of each component in an interleaved scan; one block otherwise.
    int mcusX = McusX, mcusY = McusY;
    if (count == 1) {
        mcusX = scan[0]->realBlocksX;
        mcusY = scan[0]->realBlocksY;
    }
    BitReader reader{data, end};
    int restartsLeft = RestartInterval;
    float coefficients[64];
    for (int my = 0; my < mcusY; my++) {
        for (int mx = 0; mx < mcusX; mx++) {
            if (RestartInterval) {
                if (restartsLeft == 0) {
                    if (!reader.Restart()) return 0;
                    for (int i = 0; i < count; i++)
                        scan[i]->dcPredictor = 0;
                    restartsLeft = RestartInterval;
                }
                restartsLeft--;
            }
            for (int i = 0; i < count; i++) {
                Component& c = *scan[i];
                const JpegHuffSlot& dc = *HuffSlots[c.dcTable];
                const JpegHuffSlot& ac = *HuffSlots[16 + c.acTable];
                const uint16_t* quant = QuantTables[c.quantTable];
                int blocksH = count == 1 ? 1 : c.h, blocksV = count == 1 ? 1 : c.v;
                for (int v = 0; v < blocksV; v++) {
                    for (int h = 0; h < blocksH; h++) {
                        memset(coefficients, 0, sizeof(coefficients));
                        int size = reader.Decode(dc);
                        if (size < 0 || size > 11) return 0;
                        if (size) c.dcPredictor += Extend(reader.Get(size), size);
                        coefficients[0] = (float)c.dcPredictor * quant[0];
                        bool dcOnly = true;
                        for (int k = 1; k < 64; k++) {
                            int symbol = reader.Decode(ac);
                            if (symbol < 0) return 0;
                            int run = symbol >> 4;
                            size = symbol & 15;
                            if (!size) {
                                if (run != 15) break;
                                k += 15;
                                continue;
                            }
                            k += run;
                            if (k > 63) return 0;
                            coefficients[kNaturalOrder[k]] = (float)Extend(reader.Get(size), size) * quant[k];
                            dcOnly = false;
                        }
                        int bx = count == 1 ? mx : mx * c.h + h;
                        int by = count == 1 ? my : my * c.v + v;
                        int stride = c.blocksX * 8;
                        InverseDct(coefficients, dcOnly, c.plane.data() + (size_t)by * 8 * stride + bx * 8,
                                   stride);
                    }
                }
            }
            if (reader.Overran()) return 0;
        }
    }
    // Continue after the data the scan used; any padding left is skipped by the marker search.
    *next = reader.p;
    ScansRead++;
    return 1;
}

void CJpeg::ConvertToPixels() {
    // Locals throughout: byte stores into the picture could otherwise alias every member.
    const int width = Width, height = Height, pitch = RowPitch(width);
    BYTE* pixels = new BYTE[(size_t)pitch * height];
    Pixels = pixels;
    for (int y = 0; y < height; y++)
        memset(pixels + (size_t)y * pitch + 3 * width, 0, pitch - 3 * width);
    if (ComponentCount == 1) {
        const Component& c = Components[0];
        const int stride = c.blocksX * 8;
        for (int y = 0; y < height; y++) {
            const BYTE* src = c.plane.data() + (size_t)y * stride;
            BYTE* row = pixels + (size_t)y * pitch;
            for (int x = 0; x < width; x++)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = src[x];
        }
        return;
    }
    // Fixed-point forms (16 fractional bits) of the colour conversion, and a clamp table for
    // results from -512 to 767.
    int crR[256], cbB[256], crG[256], cbG[256];
    for (int i = 0; i < 256; i++) {
        int d = i - 128;
        crR[i] = (int)lround(1.402 * d * 65536);
        cbB[i] = (int)lround(1.772 * d * 65536);
        crG[i] = (int)lround(-0.71414 * d * 65536);
        cbG[i] = (int)lround(-0.34414 * d * 65536);
    }
    BYTE clampTable[1280];
    for (int i = 0; i < 1280; i++)
        clampTable[i] = (BYTE)(i < 512 ? 0 : i > 767 ? 255 : i - 512);
    const BYTE* clamp = clampTable + 512;

    const Component* comps[3] = {&Components[0], &Components[1], &Components[2]};
    const int maxH = MaxH, maxV = MaxV;
    bool fullResolution = true;
    std::vector<int> columns[3];
    for (int i = 0; i < 3; i++) {
        fullResolution = fullResolution && comps[i]->h == maxH && comps[i]->v == maxV;
        columns[i].resize(width);
        for (int x = 0; x < width; x++)
            columns[i][x] = x * comps[i]->h / maxH;
    }
    const int* colY = columns[0].data();
    const int* colCb = columns[1].data();
    const int* colCr = columns[2].data();
    for (int y = 0; y < height; y++) {
        const BYTE* ys = comps[0]->plane.data() + (size_t)(y * comps[0]->v / maxV) * comps[0]->blocksX * 8;
        const BYTE* cbs = comps[1]->plane.data() + (size_t)(y * comps[1]->v / maxV) * comps[1]->blocksX * 8;
        const BYTE* crs = comps[2]->plane.data() + (size_t)(y * comps[2]->v / maxV) * comps[2]->blocksX * 8;
        BYTE* row = pixels + (size_t)y * pitch;
        for (int x = 0; x < width; x++) {
            int yv = fullResolution ? ys[x] : ys[colY[x]];
            int cb = fullResolution ? cbs[x] : cbs[colCb[x]];
            int cr = fullResolution ? crs[x] : crs[colCr[x]];
            row[3 * x] = clamp[yv + ((cbB[cb] + 32768) >> 16)];
            row[3 * x + 1] = clamp[yv + ((cbG[cb] + crG[cr] + 32768) >> 16)];
            row[3 * x + 2] = clamp[yv + ((crR[cr] + 32768) >> 16)];
        }
    }
}

int CJpeg::Decode(const BYTE* data, size_t size) {
    FreePicture();
    FrameRead = false;
    ScansRead = 0;
    ComponentCount = 0;
    RestartInterval = 0;
    for (bool& q : QuantDefined)
        q = false;
    for (JpegHuffSlot*& slot : HuffSlots) {
        delete slot;
        slot = nullptr;
    }
    if (!data) return 0;
    const BYTE* end = data + size;

    const BYTE* p = data;
    while (p + 1 < end && !(p[0] == 0xFF && p[1] == 0xD8))
        p++;
    if (p + 1 >= end) return 0;
    p += 2;

    int result = 0;
    bool ended = false;
    for (int segment = 0; segment < 51 && !ended; segment++) {
        // Next marker: any bytes before it are skipped, as are fill bytes and stuffed zeros.
        int marker = -1;
        while (p + 1 < end) {
            if (p[0] != 0xFF || p[1] == 0x00 || p[1] == 0xFF) {
                p++;
                continue;
            }
            marker = p[1];
            p += 2;
            break;
        }
        if (marker < 0) break;
        if (marker == 0xD9) {
            ended = true;
            break;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue; // no length
        if (end - p < 2) break;
        int length = ReadWord(p);
        if (length < 2 || length > end - p) break;
        const BYTE* body = p + 2;
        int bodyLength = length - 2;
        p += length;
        int ok = 1;
        switch (marker) {
        case 0xC0:
            ok = ReadFrame(body, bodyLength);
            break;
        case 0xC4:
            ok = ReadHuffTables(body, bodyLength);
            break;
        case 0xDB:
            ok = ReadQuantTables(body, bodyLength);
            break;
        case 0xDD:
            ok = bodyLength == 2;
            if (ok) RestartInterval = ReadWord(body);
            break;
        case 0xDA:
            ok = ReadScan(body, bodyLength, p, end, &p);
            break;
        default:
            // Other coding processes (progressive, lossless, arithmetic) are not read.
            if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                ok = 0;
            break;
        }
        if (!ok) {
            result = 0;
            break;
        }
        if (marker == 0xDA) result = 1;
    }
    // A file that ends after a whole scan without its EOI still gives its picture.
    if (!result || !FrameRead || ScansRead == 0) {
        Width = Height = 0;
        return 0;
    }
    ConvertToPixels();
    return 1;
}

int CJpeg::DecodeFile(const char* fileName) {
    FILE* file = fileName ? win_fopen(fileName, "rb") : nullptr;
    if (!file) return -1;
    std::vector<BYTE> data;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    // A picture file far beyond what a capture takes is not read into memory.
    bool ok = size > 0 && size <= (64L << 20) && fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize((size_t)size);
        ok = fread(data.data(), 1, data.size(), file) == data.size();
    }
    fclose(file);
    if (!ok) return 0;
    return Decode(data.data(), data.size());
}
