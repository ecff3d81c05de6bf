#include "sound/wav_chunks.h"

#include <cstring>

namespace {

constexpr uint32_t kFmtMinSize = 16;

uint32_t Le32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint16_t Le16(const uint8_t* p) {
    return (uint16_t)(p[0] | (p[1] << 8));
}

struct MemoryImage {
    const uint8_t* bytes;
    size_t size;
};

int ReadFromMemory(void* source, uint32_t offset, void* dst, uint32_t bytes) {
    const MemoryImage* m = static_cast<const MemoryImage*>(source);
    if ((uint64_t)offset + bytes > m->size) return 0;
    std::memcpy(dst, m->bytes + offset, bytes);
    return 1;
}

} // namespace

int ReadWavInfo(WavReadAt read, void* source, uint32_t fileSize, WavFileInfo* info) {
    if (!read || !info) return 0;
    std::memset(info, 0, sizeof *info);
    uint8_t head[12];
    if (fileSize < sizeof head || !read(source, 0, head, sizeof head)) return 0;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
    // The walk stays inside both the RIFF chunk and the file, whichever ends first.
    uint64_t end = (uint64_t)Le32(head + 4) + 8;
    if (end > fileSize) end = fileSize;

    bool haveFormat = false, haveData = false;
    uint64_t at = sizeof head;
    while (at + 8 <= end && !(haveFormat && haveData)) {
        uint8_t ck[8];
        if (!read(source, (uint32_t)at, ck, sizeof ck)) return 0;
        const uint32_t size = Le32(ck + 4);
        const uint64_t body = at + 8;
        if (body + size > end) return 0; // a chunk that claims more than the file holds
        if (std::memcmp(ck, "fmt ", 4) == 0 && !haveFormat) {
            if (size < kFmtMinSize) return 0;
            uint8_t f[kFmtMinSize];
            if (!read(source, (uint32_t)body, f, sizeof f)) return 0;
            info->formatTag = Le16(f);
            info->channels = Le16(f + 2);
            info->sampleRate = Le32(f + 4);
            info->blockAlign = Le16(f + 12);
            info->bitsPerSample = Le16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(ck, "data", 4) == 0 && !haveData) {
            info->dataOffset = (uint32_t)body;
            info->dataSize = size;
            haveData = true;
        }
        at = body + size + (size & 1); // chunks are padded to an even size
    }
    if (!haveFormat || !haveData) return 0;
    if (info->channels == 0 || info->blockAlign == 0 || info->sampleRate == 0) return 0;
    return 1;
}

int ReadWavInfoFromMemory(const void* image, size_t size, WavFileInfo* info) {
    if (!image || size > 0xFFFFFFFFu) return 0;
    MemoryImage m{static_cast<const uint8_t*>(image), size};
    return ReadWavInfo(ReadFromMemory, &m, (uint32_t)size, info);
}
