// The WAV reader (the chunk walk, then the fixed layouts) on arbitrary bytes: it must refuse the
// file or give a format and a data range that lies inside it, never read outside the buffer.
#include "sound/wav_chunks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Copy into a buffer of exactly this size so any overread hits the sanitizer's redzone.
    std::vector<uint8_t> buf(data, data + size);
    WavFileInfo info;
    if (ReadWavInfoFromMemory(buf.data(), buf.size(), &info)) {
        if ((uint64_t)info.dataOffset + info.dataSize > size) __builtin_trap();
        if (info.dataOffset < 20) __builtin_trap(); // behind the RIFF header and a chunk header
        if (info.blockAlign == 0 || info.channels == 0) __builtin_trap();
    }
    return 0;
}
