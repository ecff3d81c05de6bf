/*
 * Reads and writes RIFF wave files through the Windows multimedia I/O calls. Reading goes through
 * RiffOpenWave, RiffSeekData, RiffReadData as often as needed, then RiffCloseRead; RiffLoadWave
 * covers a whole file in one call. Writing goes through RiffCreateWave, RiffStartData,
 * RiffWriteData, then RiffCloseWrite; RiffSaveWave runs that path. The steps share the caller's
 * handle and chunk records, so the same records must be passed along. Errors are RIFF codes or a
 * multimedia call's own code cast to int, except in RiffCopyChunk.
 */
#include "sound/riff_wave.h"

#include "sound/bgm_stream.h"
#include "win32.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr DWORD kPcmFormatBytes = 16; // the fmt chunk of a PCM wave

// One zeroed byte block holds the structure and, right behind it, the extra format bytes. Returns
// null when memory runs out; release it with RiffFreeFormat.
WAVEFORMATEX* AllocFormat(WORD extra) {
    BYTE* p = new (std::nothrow) BYTE[sizeof(WAVEFORMATEX) + extra];
    if (!p) return nullptr;
    std::memset(p, 0, sizeof(WAVEFORMATEX) + extra);
    return reinterpret_cast<WAVEFORMATEX*>(p);
}

} // namespace

// Deletes as a BYTE array because AllocFormat allocated it as one. Null is accepted, which the
// error paths rely on.
void RiffFreeFormat(WAVEFORMATEX* format) {
    delete[] reinterpret_cast<BYTE*>(format);
}

// On success the caller owns the handle and the format, and riff describes the outer chunk that
// RiffSeekData needs. On failure both outputs stay null and there is nothing to release.
int RiffOpenWave(const char* fileName, HMMIO* handle, WAVEFORMATEX** format, MMCKINFO* riff) {
    *handle = nullptr;
    *format = nullptr;
    HMMIO h = mmioOpenA(fileName, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!h) return RIFF_ERR_CANNOTOPEN;
    int err = RIFF_OK;
    WAVEFORMATEX* fmt = nullptr;
    MMCKINFO ck{};
    PCMWAVEFORMAT pcm{};
    WORD extra = 0;
    if ((err = (int)mmioDescend(h, riff, nullptr, 0)) != RIFF_OK) goto fail;
    if (riff->ckid != FOURCC_RIFF || riff->fccType != mmioFOURCC('W', 'A', 'V', 'E')) {
        err = RIFF_ERR_NOTWAVE;
        goto fail;
    }
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if ((err = (int)mmioDescend(h, &ck, riff, MMIO_FINDCHUNK)) != RIFF_OK) goto fail;
    if (ck.cksize < kPcmFormatBytes) {
        err = RIFF_ERR_NOTWAVE;
        goto fail;
    }
    if (mmioRead(h, reinterpret_cast<char*>(&pcm), sizeof pcm) != (LONG)sizeof pcm) {
        err = RIFF_ERR_READ;
        goto fail;
    }
    if (pcm.wf.wFormatTag != WAVE_FORMAT_PCM) {
        // Other formats carry their own extra bytes after the common fields.
        if (ck.cksize < kPcmFormatBytes + sizeof(WORD) ||
            mmioRead(h, reinterpret_cast<char*>(&extra), sizeof extra) != (LONG)sizeof extra) {
            err = RIFF_ERR_READ;
            goto fail;
        }
        // The extra size comes from the file, so it must fit in what the chunk has left after the
        // common fields and the size word. A chunk of 50 bytes allows 50 - 16 - 2 = 32 extra
        // bytes.
        if ((DWORD)extra > ck.cksize - kPcmFormatBytes - sizeof(WORD)) {
            err = RIFF_ERR_NOTWAVE;
            goto fail;
        }
    }
    fmt = AllocFormat(extra);
    if (!fmt) {
        err = RIFF_ERR_NOMEMORY;
        goto fail;
    }
    // Fills the 16 common bytes only; cbSize lies just behind them and is set separately, staying
    // 0 for PCM.
    std::memcpy(fmt, &pcm, sizeof pcm);
    fmt->cbSize = extra;
    if (extra && mmioRead(h, reinterpret_cast<char*>(fmt + 1), extra) != (LONG)extra) {
        err = RIFF_ERR_READ;
        goto fail;
    }
    if ((err = (int)mmioAscend(h, &ck, 0)) != RIFF_OK) goto fail;
    *handle = h;
    *format = fmt;
    return RIFF_OK;

fail:
    RiffFreeFormat(fmt);
    mmioClose(h, 0);
    return err;
}

// Seeks from the start each time, so it also rewinds a wave that was already read. On success
// data->cksize holds the sample bytes that RiffReadData counts down.
int RiffSeekData(HMMIO handle, MMCKINFO* data, MMCKINFO* riff) {
    // The outer chunk's data begins with the four-byte form type, which is skipped to reach the
    // first inner chunk. With the RIFF header at offset 0, dwDataOffset is 8 and the seek goes to
    // 12.
    if (mmioSeek(handle, (LONG)(riff->dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1) {
        MusicAvailable.store(0);
        return RIFF_ERR_READ;
    }
    data->ckid = mmioFOURCC('d', 'a', 't', 'a');
    return (int)mmioDescend(handle, data, riff, MMIO_FINDCHUNK);
}

// Copies straight out of the I/O buffer instead of calling mmioRead. dst must have room for count
// bytes; bytesRead gets the number really copied, even when the read breaks off with an error.
int RiffReadData(HMMIO handle, UINT count, BYTE* dst, MMCKINFO* data, UINT* bytesRead) {
    *bytesRead = 0;
    MMIOINFO info{};
    if (mmioGetInfo(handle, &info, 0) != MMSYSERR_NOERROR) return RIFF_ERR_READ;
    // Never reads past the data chunk, and cksize keeps what remains for the next call. With count
    // 4096 and 1000 bytes left, 1000 are read and cksize becomes 0; a further call returns RIFF_OK
    // with 0 bytes.
    UINT want = count < data->cksize ? count : data->cksize;
    data->cksize -= want;
    UINT done = 0;
    int err = RIFF_OK;
    while (done < want) {
        // The buffer is used up, so it is refilled. If it is still empty afterwards, the file
        // ended before the size its chunk header promised.
        if (info.pchNext == info.pchEndRead) {
            if (mmioAdvance(handle, &info, MMIO_READ) != MMSYSERR_NOERROR ||
                info.pchNext == info.pchEndRead) {
                err = RIFF_ERR_CORRUPT;
                break;
            }
        }
        UINT n = (UINT)(info.pchEndRead - info.pchNext);
        if (n > want - done) n = want - done;
        std::memcpy(dst + done, info.pchNext, n);
        info.pchNext += n;
        done += n;
    }
    // Hands the advanced read position back to the handle; without this the next call would start
    // from the old one. An earlier error takes precedence.
    if (mmioSetInfo(handle, &info, 0) != MMSYSERR_NOERROR && err == RIFF_OK) err = RIFF_ERR_READ;
    *bytesRead = done;
    return err;
}

// Works on null members too, and nulls both, so calling it again is harmless.
int RiffCloseRead(HMMIO* handle, WAVEFORMATEX** format) {
    RiffFreeFormat(*format);
    *format = nullptr;
    if (*handle) mmioClose(*handle, 0);
    *handle = nullptr;
    return RIFF_OK;
}

// On success the caller owns both results: the format goes to RiffFreeFormat, the data to
// delete[]. On failure both are null and size is 0.
int RiffLoadWave(const char* fileName, UINT* size, WAVEFORMATEX** format, BYTE** data) {
    *size = 0;
    *format = nullptr;
    *data = nullptr;
    HMMIO h = nullptr;
    MMCKINFO riff{}, ck{};
    int err = RiffOpenWave(fileName, &h, format, &riff);
    if (err != RIFF_OK) return err;
    if ((err = RiffSeekData(h, &ck, &riff)) != RIFF_OK) goto fail;
    *data = new (std::nothrow) BYTE[ck.cksize ? ck.cksize : 1];
    if (!*data) {
        err = RIFF_ERR_NOMEMORY;
        goto fail;
    }
    // count is passed by value, so it keeps the full size while RiffReadData lowers ck.cksize.
    if ((err = RiffReadData(h, ck.cksize, *data, &ck, size)) != RIFF_OK) goto fail;
    mmioClose(h, 0);
    return RIFF_OK;

fail:
    delete[] * data;
    *data = nullptr;
    *size = 0;
    RiffCloseRead(&h, format);
    return err;
}

// Writes the header, the fmt chunk and a fact chunk, and leaves the riff chunk open for the data
// that follows. On failure the file is closed and the handle is null, but the file itself stays on
// disk.
int RiffCreateWave(const char* fileName, HMMIO* handle, const WAVEFORMATEX* format, MMCKINFO* data,
                   MMCKINFO* riff) {
    *handle = mmioOpenA(fileName, nullptr, MMIO_ALLOCBUF | MMIO_READWRITE | MMIO_CREATE);
    if (!*handle) return RIFF_ERR_CANNOTOPEN;
    HMMIO h = *handle;
    // PCM is written without cbSize, as 16 bytes; other formats take the 18-byte structure plus
    // their extra bytes, so cbSize of 32 gives 50.
    const DWORD fmtBytes = format->wFormatTag == WAVE_FORMAT_PCM
                               ? kPcmFormatBytes
                               : (DWORD)sizeof(WAVEFORMATEX) + format->cbSize;
    // Placeholder for the sample count, which is known only at the end; RiffCloseWrite overwrites
    // it.
    const DWORD fact = (DWORD)-1;
    int err;
    riff->fccType = mmioFOURCC('W', 'A', 'V', 'E');
    riff->cksize = 0;
    if ((err = (int)mmioCreateChunk(h, riff, MMIO_CREATERIFF)) != RIFF_OK) goto fail;
    data->ckid = mmioFOURCC('f', 'm', 't', ' ');
    data->cksize = fmtBytes;
    if ((err = (int)mmioCreateChunk(h, data, 0)) != RIFF_OK) goto fail;
    if (mmioWrite(h, reinterpret_cast<const char*>(format), (LONG)fmtBytes) != (LONG)fmtBytes) {
        err = RIFF_ERR_WRITE;
        goto fail;
    }
    if ((err = (int)mmioAscend(h, data, 0)) != RIFF_OK) goto fail;
    data->ckid = mmioFOURCC('f', 'a', 'c', 't');
    data->cksize = 0;
    if ((err = (int)mmioCreateChunk(h, data, 0)) != RIFF_OK) goto fail;
    if (mmioWrite(h, reinterpret_cast<const char*>(&fact), sizeof fact) != (LONG)sizeof fact) {
        err = RIFF_ERR_WRITE;
        goto fail;
    }
    if ((err = (int)mmioAscend(h, data, 0)) != RIFF_OK) goto fail;
    return RIFF_OK;

fail:
    mmioClose(h, 0);
    *handle = nullptr;
    return err;
}

// Opens the data chunk and fetches the buffer state in info, through which RiffWriteData and
// RiffCloseWrite then work.
int RiffStartData(HMMIO handle, MMCKINFO* data, MMIOINFO* info) {
    data->ckid = mmioFOURCC('d', 'a', 't', 'a');
    data->cksize = 0;
    int err = (int)mmioCreateChunk(handle, data, 0);
    if (err != RIFF_OK) return err;
    return (int)mmioGetInfo(handle, info, 0);
}

int RiffWriteData(HMMIO handle, UINT count, const BYTE* src, MMCKINFO*, UINT* written, MMIOINFO* info) {
    *written = 0;
    while (*written < count) {
        if (info->pchNext == info->pchEndWrite) {
            // mmioAdvance writes the buffer to disk only when it is marked dirty; without the flag
            // the copied bytes would be lost.
            info->dwFlags |= MMIO_DIRTY;
            if (mmioAdvance(handle, info, MMIO_WRITE) != MMSYSERR_NOERROR) return RIFF_ERR_WRITE;
        }
        UINT n = (UINT)(info->pchEndWrite - info->pchNext);
        if (n > count - *written) n = count - *written;
        std::memcpy(info->pchNext, src + *written, n);
        info->pchNext += n;
        *written += n;
    }
    return RIFF_OK;
}

int RiffCloseWrite(HMMIO* handle, MMCKINFO* data, MMCKINFO* riff, MMIOINFO* info, DWORD samples) {
    HMMIO h = *handle;
    int err;
    MMCKINFO fact{};
    // The last, partly filled buffer has not been flushed yet. Marking it dirty and handing info
    // back makes the handle aware of those bytes before the chunks are closed.
    info->dwFlags |= MMIO_DIRTY;
    if ((err = (int)mmioSetInfo(h, info, 0)) != RIFF_OK) goto done;
    // The inner chunk is closed before the outer one; each ascend corrects the size in its header,
    // which was created as 0.
    if ((err = (int)mmioAscend(h, data, 0)) != RIFF_OK) goto done;
    if ((err = (int)mmioAscend(h, riff, 0)) != RIFF_OK) goto done;
    if (mmioSeek(h, 0, SEEK_SET) == -1) {
        err = RIFF_ERR_WRITE;
        goto done;
    }
    // Enters the finished file again from the top to find the fact chunk and put the real sample
    // count over the placeholder.
    if ((err = (int)mmioDescend(h, riff, nullptr, 0)) != RIFF_OK) goto done;
    fact.ckid = mmioFOURCC('f', 'a', 'c', 't');
    if (mmioDescend(h, &fact, riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
        if (mmioWrite(h, reinterpret_cast<const char*>(&samples), sizeof samples) != (LONG)sizeof samples) {
            err = RIFF_ERR_WRITE;
            goto done;
        }
        mmioAscend(h, &fact, 0);
    } else {
        MusicAvailable.store(0);
    }
    err = RIFF_OK;
done:
    // Closing may still flush buffered bytes, so its failure counts as a write error unless an
    // earlier one is already set.
    if (mmioClose(h, 0) != MMSYSERR_NOERROR && err == RIFF_OK) err = RIFF_ERR_WRITE;
    *handle = nullptr;
    return err;
}

int RiffSaveWave(const char* fileName, UINT bytes, DWORD samples, const WAVEFORMATEX* format,
                 const BYTE* data) {
    // Written under a temporary name, so an interrupted write never leaves a half file in place.
    const std::string temp = std::string(fileName) + ".tmp";
    HMMIO h = nullptr;
    MMCKINFO ck{}, riff{};
    MMIOINFO info{};
    UINT written = 0;
    int err = RiffCreateWave(temp.c_str(), &h, format, &ck, &riff);
    if (err == RIFF_OK) err = RiffStartData(h, &ck, &info);
    if (err == RIFF_OK) err = RiffWriteData(h, bytes, data, &ck, &written, &info);
    if (h) {
        // After a failed step the file is only closed, without finishing its chunks, and the first
        // error is kept. The handle is null here if RiffCreateWave failed.
        int closeErr =
            err == RIFF_OK ? RiffCloseWrite(&h, &ck, &riff, &info, samples) : (mmioClose(h, 0), err);
        if (err == RIFF_OK) err = closeErr;
    }
    if (err != RIFF_OK) {
        win_remove(temp.c_str());
        return err;
    }
    win_remove(fileName);
    if (win_rename(temp.c_str(), fileName) != 0) {
        win_remove(temp.c_str());
        return RIFF_ERR_WRITE;
    }
    return RIFF_OK;
}

// Copies one chunk, header and contents, to the current position of dst. Returns 1 on success and
// 0 on failure, unlike the RIFF codes used elsewhere.
int RiffCopyChunk(HMMIO src, HMMIO dst, const MMCKINFO* chunk) {
    MMCKINFO out{};
    out.ckid = chunk->ckid;
    out.cksize = chunk->cksize;
    if (mmioSeek(src, (LONG)chunk->dwDataOffset, SEEK_SET) == -1) return 0;
    if (mmioCreateChunk(dst, &out, 0) != MMSYSERR_NOERROR) return 0;
    char block[4096];
    DWORD left = chunk->cksize;
    while (left) {
        // Goes block by block: 10000 bytes are copied as 4096, 4096 and 1808. An empty chunk skips
        // the loop and yields just a header.
        LONG n = left < sizeof block ? (LONG)left : (LONG)sizeof block;
        if (mmioRead(src, block, n) != n || mmioWrite(dst, block, n) != n) return 0;
        left -= (DWORD)n;
    }
    return mmioAscend(dst, &out, 0) == MMSYSERR_NOERROR ? 1 : 0;
}

// Carries over the DISP and plst chunks in file order and passes by the others. Afterwards src
// stands at the first inner chunk again.
int RiffCopyExtraChunks(HMMIO src, MMCKINFO* chunk, MMCKINFO* riff, HMMIO dst) {
    if (mmioSeek(src, (LONG)(riff->dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1) return RIFF_ERR_READ;
    int err = RIFF_OK;
    chunk->ckid = 0;
    // Without a find flag the descend enters whichever chunk comes next; its failure is taken as
    // the end of the list.
    while (mmioDescend(src, chunk, riff, 0) == MMSYSERR_NOERROR) {
        if (chunk->ckid == mmioFOURCC('D', 'I', 'S', 'P') || chunk->ckid == mmioFOURCC('p', 'l', 's', 't')) {
            if (!RiffCopyChunk(src, dst, chunk)) {
                err = RIFF_ERR_WRITE;
                break;
            }
        }
        // Leaves the chunk at its end, wherever the copy stopped reading, so that the next descend
        // meets the following header.
        if (mmioAscend(src, chunk, 0) != MMSYSERR_NOERROR) break;
    }
    if (mmioSeek(src, (LONG)(riff->dwDataOffset + sizeof(FOURCC)), SEEK_SET) == -1 && err == RIFF_OK)
        err = RIFF_ERR_READ;
    return err;
}
