// Finding the format and the sound data of a RIFF WAVE file by walking its chunks.
#pragma once

#include <cstddef>
#include <cstdint>

struct WavFileInfo {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint32_t dataOffset; // file offset of the first data byte
    uint32_t dataSize;   // bytes of data; the whole range lies inside the file
};

// Reads `bytes` bytes at `offset` of the source into dst; 1 when all were read.
typedef int (*WavReadAt)(void* source, uint32_t offset, void* dst, uint32_t bytes);

// Walks the chunks of a file of `fileSize` bytes: 1 with the "fmt " and "data" chunks found. When
// the walk fails, the plain 44-, 56- and 58-byte layouts are read by their fixed offsets (chosen
// by the bytes at offset 36) if their header and data lie inside the file. 0 for anything that is
// not a RIFF WAVE file or that neither way can read.
// Mend: the fixed offsets alone read any other chunk before "data" (a LIST chunk at offset 36,
// say) as sound and take the data size from inside that chunk; the walk finds the same offsets for
// the three plain layouts and the right ones for every other file.
int ReadWavInfo(WavReadAt read, void* source, uint32_t fileSize, WavFileInfo* info);
// The same over a file image in memory.
int ReadWavInfoFromMemory(const void* image, size_t size, WavFileInfo* info);
