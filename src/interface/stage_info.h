// The guide map's field table "StageInfo.dat": per field number, the world edges of its detail
// picture and the world units per picture pixel. A fixed file of 256 little-endian records.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int STAGE_INFO_RECORDS = 256;
constexpr int STAGE_INFO_RECORD_SIZE = 28;
constexpr int STAGE_INFO_FILE_SIZE = STAGE_INFO_RECORDS * STAGE_INFO_RECORD_SIZE; // 7168
constexpr const char* STAGE_INFO_FILE = "image\\GuideMap\\StageInfo.dat";

struct sSTAGE_INFO {
    int32_t west;  // x of the picture's left edge, world units
    int32_t south; // z of its lower edge
    int32_t east;
    int32_t north;
    int32_t reserved[2];
    float scale; // world units per picture pixel
};
static_assert(sizeof(sSTAGE_INFO) == STAGE_INFO_RECORD_SIZE);

// The records from the file's bytes: a short file fills the first records and leaves the rest
// zero; bytes past the table are ignored. Returns the number of whole records read.
int ReadStageInfo(const uint8_t* bytes, size_t size, sSTAGE_INFO* records);
// The file from the game folder; a missing file leaves the table zero (0).
int LoadStageInfo(const char* path, sSTAGE_INFO* records);
// The table to its file, 7168 bytes; 1, or 0 when it cannot be written.
int WriteStageInfo(const char* path, const sSTAGE_INFO* records);
