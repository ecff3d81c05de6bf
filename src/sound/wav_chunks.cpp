#include "sound/wav_chunks.h"

#include <cstring>

namespace {

constexpr uint32_t kFmtMinSize = 16;
constexpr uint32_t kRiffHeadSize = 12; // "RIFF", its size, "WAVE"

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

bool FormatIsUsable(const WavFileInfo& info) {
    return info.channels != 0 && info.blockAlign != 0 && info.sampleRate != 0;
}

// The fixed layouts of plain files, chosen by the two bytes at offset 36: "da" the 44-byte one
// (data size at 40), "fa" the 56-byte one (at 52), anything else the 58-byte one (at 54); the
// data follows the header. Read whatever chunks the file really has, within the file's bounds.
int ReadFixedLayout(WavReadAt read, void* source, uint32_t fileSize, WavFileInfo* info) {
    uint8_t h[58];
    const uint32_t have = fileSize < sizeof h ? fileSize : (uint32_t)sizeof h;
    if (have < 38 || !read(source, 0, h, have)) return 0;
    uint32_t sizeAt = 54, dataAt = 58;
    if (h[36] == 'd' && h[37] == 'a') {
        sizeAt = 40;
        dataAt = 44;
    } else if (h[36] == 'f' && h[37] == 'a') {
        sizeAt = 52;
        dataAt = 56;
    }
    if (have < dataAt) return 0;
    info->formatTag = Le16(h + 20);
    info->channels = Le16(h + 22);
    info->sampleRate = Le32(h + 24);
    info->blockAlign = Le16(h + 32);
    info->bitsPerSample = Le16(h + 34);
    info->dataOffset = dataAt;
    info->dataSize = Le32(h + sizeAt);
    if ((uint64_t)dataAt + info->dataSize > fileSize) return 0;
    return FormatIsUsable(*info) ? 1 : 0;
}

int WalkChunks(WavReadAt read, void* source, uint32_t fileSize, const uint8_t* head, WavFileInfo* info) {
    // The walk stays inside both the RIFF chunk and the file, whichever ends first.
    uint64_t end = (uint64_t)Le32(head + 4) + 8;
    if (end > fileSize) end = fileSize;

    bool haveFormat = false, haveData = false;
    uint64_t at = kRiffHeadSize;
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
    return FormatIsUsable(*info) ? 1 : 0;
}

} // namespace

int ReadWavInfo(WavReadAt read, void* source, uint32_t fileSize, WavFileInfo* info) {
    if (!read || !info) return 0;
    std::memset(info, 0, sizeof *info);
    uint8_t head[kRiffHeadSize];
    if (fileSize < sizeof head || !read(source, 0, head, sizeof head)) return 0;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
    if (WalkChunks(read, source, fileSize, head, info)) return 1;
    // Files whose chunks do not hold together (a RIFF size of 0, say) still play when the plain
    // fixed layouts fit the file.
    std::memset(info, 0, sizeof *info);
    if (ReadFixedLayout(read, source, fileSize, info)) return 1;
    std::memset(info, 0, sizeof *info);
    return 0;
}

int ReadWavInfoFromMemory(const void* image, size_t size, WavFileInfo* info) {
    if (!image || size > 0xFFFFFFFFu) return 0;
    MemoryImage m{static_cast<const uint8_t*>(image), size};
    return ReadWavInfo(ReadFromMemory, &m, (uint32_t)size, info);
}
