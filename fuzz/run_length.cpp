// Run-length unpacking of arbitrary streams, also as the server reads a record item entry: it
// never writes past its limit nor reads past the bytes given, and whatever bytes are packed
// unpack to themselves.
#include "server/record_checks.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x20000) return 0;
    // The first two bytes choose the output limit; the rest is the stream, in a block of exactly
    // its size so that a read past it is caught.
    const int limit = (data[0] | (data[1] << 8)) & 0x3FFF;
    const int streamSize = static_cast<int>(size - 2);
    std::unique_ptr<uint8_t[]> stream(new uint8_t[streamSize ? streamSize : 1]);
    std::memcpy(stream.get(), data + 2, streamSize);
    std::unique_ptr<uint8_t[]> out(new uint8_t[limit ? limit : 1]);
    int produced = -1;
    const int consumed = DecodeRLELimit(stream.get(), streamSize, out.get(), limit, &produced);
    if (consumed > streamSize || produced > limit || produced < 0) __builtin_trap();

    // The server's reading of the same stream as a record item entry, under the same limit.
    static sCHAR_RECORD* const record = new sCHAR_RECORD();
    sRECORD_ITEM entry = {};
    if (DecodeRLEItemHeader(nullptr, stream.get(), streamSize, &entry, limit, record) > streamSize)
        __builtin_trap();

    // Packing the raw bytes and unpacking them gives them back.
    const int bound = GetRLEPackedBound(streamSize);
    std::unique_ptr<uint8_t[]> packed(new uint8_t[bound]);
    const int packedLength = EncodeRLELimit(stream.get(), packed.get(), streamSize, bound);
    if (packedLength > bound) __builtin_trap();
    std::unique_ptr<uint8_t[]> back(new uint8_t[streamSize ? streamSize : 1]);
    if (DecodeRLELimit(packed.get(), packedLength, back.get(), streamSize, &produced) != packedLength)
        __builtin_trap();
    if (produced != streamSize || std::memcmp(back.get(), stream.get(), streamSize) != 0) __builtin_trap();
    return 0;
}
