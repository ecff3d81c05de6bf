// Reads and writes the guide map's field table byte by byte, little-endian, so the file is the
// same on every host.
#include "interface/stage_info.h"

#include "win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Bytes are widened to unsigned before the shift, since moving a promoted byte of 0x80 or more up
// 24 places would run into the sign bit of an int. The bytes 10 27 00 00 (hex) give 10000.
int32_t GetInt(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The inverse of GetInt. The shifts work on an unsigned copy, so negative edges split cleanly: -2
// becomes FE FF FF FF.
void PutInt(uint8_t* p, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

int ReadStageInfo(const uint8_t* bytes, size_t size, sSTAGE_INFO* records) {
    // Cleared before the null check, so the caller gets a zero table in every case. The array must
    // hold STAGE_INFO_RECORDS entries.
    std::memset(records, 0, sizeof(sSTAGE_INFO) * STAGE_INFO_RECORDS);
    if (!bytes) return 0;
    // The division drops a partial last record: 60 bytes give 2 records, and the last 4 bytes are
    // ignored.
    const size_t count = std::min<size_t>(size / STAGE_INFO_RECORD_SIZE, STAGE_INFO_RECORDS);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + i * STAGE_INFO_RECORD_SIZE;
        sSTAGE_INFO& r = records[i];
        r.west = GetInt(p);
        r.south = GetInt(p + 4);
        r.east = GetInt(p + 8);
        r.north = GetInt(p + 12);
        r.reserved[0] = GetInt(p + 16);
        r.reserved[1] = GetInt(p + 20);
        const uint32_t bits = static_cast<uint32_t>(GetInt(p + 24));
        // The file holds the float's bit pattern, so the bits are copied and not converted as a
        // number.
        std::memcpy(&r.scale, &bits, sizeof r.scale);
    }
    return static_cast<int>(count);
}

int LoadStageInfo(const char* path, sSTAGE_INFO* records) {
    std::vector<uint8_t> bytes(STAGE_INFO_FILE_SIZE);
    size_t size = 0;
    if (FILE* f = win_fopen(path, "rb")) {
        // Only the bytes really read are counted. Passing the buffer's full size would make
        // ReadStageInfo report 256 records for a missing file.
        size = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return ReadStageInfo(bytes.data(), size, records);
}

int WriteStageInfo(const char* path, const sSTAGE_INFO* records) {
    std::vector<uint8_t> bytes(STAGE_INFO_FILE_SIZE);
    for (int i = 0; i < STAGE_INFO_RECORDS; ++i) {
        uint8_t* p = bytes.data() + i * STAGE_INFO_RECORD_SIZE;
        const sSTAGE_INFO& r = records[i];
        PutInt(p, r.west);
        PutInt(p + 4, r.south);
        PutInt(p + 8, r.east);
        PutInt(p + 12, r.north);
        PutInt(p + 16, r.reserved[0]);
        PutInt(p + 20, r.reserved[1]);
        uint32_t bits;
        std::memcpy(&bits, &r.scale, sizeof bits);
        PutInt(p + 24, static_cast<int32_t>(bits));
    }
    FILE* f = win_fopen(path, "wb");
    if (!f) return 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, because buffered bytes may fail only when they are flushed there.
    return std::fclose(f) == 0 && written ? 1 : 0;
}
