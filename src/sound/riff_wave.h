// RIFF WAVE file routines over the buffered multimedia file I/O: reading a wave's format and
// streaming its data, and writing a wave file.
#pragma once

#include "mmsystem.h"

#include <cstdint>

// Results (0 is success; other values are the file services' own errors passed on).
constexpr int RIFF_OK = 0;
constexpr int RIFF_ERR_NOMEMORY = 0xE000;
constexpr int RIFF_ERR_CANNOTOPEN = 0xE100;
constexpr int RIFF_ERR_NOTWAVE = 0xE101;
constexpr int RIFF_ERR_READ = 0xE102;
constexpr int RIFF_ERR_CORRUPT = 0xE103;
constexpr int RIFF_ERR_WRITE = 0xE104;

// Opens a file, checks "RIFF"/"WAVE" and reads its "fmt " chunk into a newly allocated format
// (freed with RiffCloseRead). On any error nothing stays open or allocated.
int RiffOpenWave(const char* fileName, HMMIO* handle, WAVEFORMATEX** format, MMCKINFO* riff);
// Seeks to the RIFF chunk's first sub-chunk and finds "data"; its cksize then counts down as the
// data is read.
int RiffSeekData(HMMIO handle, MMCKINFO* data, MMCKINFO* riff);
// Reads min(count, what the data chunk has left) bytes; *bytesRead says how many.
int RiffReadData(HMMIO handle, UINT count, BYTE* dst, MMCKINFO* data, UINT* bytesRead);
int RiffCloseRead(HMMIO* handle, WAVEFORMATEX** format);
// Reads a whole file: the format and the data are allocated for the caller (free with delete[]).
int RiffLoadWave(const char* fileName, UINT* size, WAVEFORMATEX** format, BYTE** data);

int RiffCreateWave(const char* fileName, HMMIO* handle, const WAVEFORMATEX* format, MMCKINFO* data,
                   MMCKINFO* riff);
int RiffStartData(HMMIO handle, MMCKINFO* data, MMIOINFO* info);
int RiffWriteData(HMMIO handle, UINT count, const BYTE* src, MMCKINFO* data, UINT* written, MMIOINFO* info);
int RiffCloseWrite(HMMIO* handle, MMCKINFO* data, MMCKINFO* riff, MMIOINFO* info, DWORD samples);
// Writes a whole wave file (to a temporary name, renamed when complete).
int RiffSaveWave(const char* fileName, UINT bytes, DWORD samples, const WAVEFORMATEX* format,
                 const BYTE* data);
// Copies every "DISP" and "plst" sub-chunk of the source's RIFF chunk to the destination.
int RiffCopyExtraChunks(HMMIO src, MMCKINFO* chunk, MMCKINFO* riff, HMMIO dst);
int RiffCopyChunk(HMMIO src, HMMIO dst, const MMCKINFO* chunk);

// Frees a format made by the routines above.
void RiffFreeFormat(WAVEFORMATEX* format);
