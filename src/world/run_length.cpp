/*
 * Packs and unpacks byte buffers by shortening runs of zeros. The encoder leaves room for the
 * length header, writes the runs, then fills in the header once the total is known. The decoder
 * checks that header first and uses it as the end of its input.
 */
#include "world/run_length.h"

#include <cstdint>
#include <cstring>

namespace {

void StoreLength(uint8_t* out, int length) {
    const int32_t value = length;
    std::memcpy(out, &value, 4);
}

} // namespace

int EncodeRLELimit(const void* source, void* destination, int length, int limit) {
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint8_t* out = static_cast<uint8_t*>(destination);
    int i = 0;
    int j = RLE_HEADER_SIZE;
    while (i < length) {
        if (j >= limit) break;
        const uint8_t b = in[i];
        // The last byte is paired with itself, so a single zero at the end becomes a zero run.
        const uint8_t n = i + 1 < length ? in[i + 1] : b;
        if (b == 0 && n == 0) {
            int count = 0;
            // The count stops at 127 because bit 7 of the control byte marks a zero run; longer
            // runs take several control bytes.
            while (count < 127 && i + count < length && in[i + count] == 0)
                ++count;
            out[j++] = static_cast<uint8_t>(count | 0x80);
            i += count;
            continue;
        }
        // The control byte's place is reserved here and filled after the copy, when the run's
        // length is known.
        const int control = j++;
        int copied = 0;
        while (copied < 127 && i < length && j < limit) {
            // A pair of zeros ends the literal run; a zero in the last place counts as a pair.
            if (in[i] == 0 && (i + 1 >= length || in[i + 1] == 0)) break;
            out[j++] = in[i++];
            ++copied;
        }
        out[control] = static_cast<uint8_t>(copied);
    }
    // Input 5,0,0,0 packs to the control and data bytes 01 05 83, so the stored total is 4 + 3 =
    // 7.
    StoreLength(out, j);
    return j;
}

int EncodeRLE(const void* source, void* destination, int length) {
    return EncodeRLELimit(source, destination, length, RLE_DEFAULT_LIMIT);
}

int GetRLEStreamLength(const void* packed, int packedSize) {
    if (!packed || packedSize < RLE_HEADER_SIZE) return 0;
    int32_t total;
    std::memcpy(&total, packed, 4);
    return total;
}

int DecodeRLELimit(const void* packed, int packedSize, void* destination, int limit, int* produced) {
    int j = 0;
    if (produced) *produced = 0;
    const int total = GetRLEStreamLength(packed, packedSize);
    // A null or too short input gives a total of 0 and is refused here as well.
    if (total < RLE_HEADER_SIZE || total > packedSize) return -1;
    const uint8_t* in = static_cast<const uint8_t*>(packed);
    uint8_t* out = static_cast<uint8_t*>(destination);
    int i = RLE_HEADER_SIZE;
    while (i < total) {
        const uint8_t c = in[i++];
        const bool zeros = (c & 0x80) != 0;
        for (int k = zeros ? c & 0x7F : c; k > 0; --k) {
            // A literal run cut short by the stored total ends the stream.
            if (j >= limit || (!zeros && i >= total)) {
                if (produced) *produced = j;
                return i;
            }
            out[j++] = zeros ? 0 : in[i++];
        }
    }
    if (produced) *produced = j;
    return i;
}

int DecodeRLE(const void* packed, int packedSize, void* destination, int* produced) {
    return DecodeRLELimit(packed, packedSize, destination, RLE_DEFAULT_LIMIT, produced);
}
