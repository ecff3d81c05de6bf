// Buffered RIFF file I/O. Files are opened through the layer's path resolver; every chunk found
// is checked against its parent and the file so a damaged file is refused, never over-read.
#include "mmsystem.h"

#include "win32_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Each open handle is one heap record holding a C stream and a single buffer, a window onto the
// file that is moved on demand. Reads, writes and seeks work inside that window, and bytes changed
// there reach the stream when the window moves, on an explicit flush or at close. A caller may
// also work in the buffer directly: it takes the pointers with mmioGetInfo, hands its position
// back with mmioSetInfo or mmioAdvance, and marks what it wrote as dirty. The chunk calls are
// built on the same reads, writes and seeks. They start at the current position, so descend,
// ascend and create must be nested in file order.
constexpr DWORD kMagic = 0x4F494D4D; // "MMIO"
constexpr LONG kMaxBuffer = 1 << 20;
constexpr UINT kToUpper = 0x0010; // mmioStringToFOURCC: fold to upper case

// The window covers buf.size() bytes from bufOffset, and buf is sized once at opening, so pointers
// given to a caller stay good until mmioClose. Positions are kept as LONG, while sums that could
// exceed it are made in long long.
struct MmioFile {
    DWORD magic = kMagic;
    FILE* f = nullptr;
    DWORD openFlags = 0;
    bool writable = false;
    std::vector<char> buf;
    LONG bufOffset = 0; // file offset of buf[0]
    LONG next = 0;      // the current position is bufOffset + next
    LONG valid = 0;     // bytes of buf that hold file contents (read or written)
    LONG dirtyEnd = 0;  // buf[0, dirtyEnd) was written and must go to the file
    long long fileSize = 0;

    // Counts bytes still waiting in the buffer: with fileSize 100, bufOffset 100 and valid 20 the
    // size is 120 although the stream has only been given 100.
    LONG Size() const { return (LONG)std::max<long long>(fileSize, (long long)bufOffset + valid); }
    LONG Pos() const { return bufOffset + next; }
    LONG Capacity() const { return (LONG)buf.size(); }

    // Writes from buf[0], not from the first changed byte, so unchanged bytes ahead of a change go
    // out again. dirtyEnd is cleared only once everything was accepted, so a failed flush keeps
    // the bytes marked for another try.
    bool Flush() {
        if (dirtyEnd == 0) return true;
        // The seek is needed even when the stream already stands there: C requires a positioning
        // call between reading and writing one stream.
        if (std::fseek(f, bufOffset, SEEK_SET) != 0) return false;
        if (std::fwrite(buf.data(), 1, (size_t)dirtyEnd, f) != (size_t)dirtyEnd) return false;
        fileSize = std::max<long long>(fileSize, (long long)bufOffset + dirtyEnd);
        dirtyEnd = 0;
        return true;
    }

    // Makes the buffer start at `pos` and reads what the file holds there.
    bool FillAt(LONG pos) {
        // Must come first, since the read below overwrites buf, and the flush may raise fileSize,
        // which is tested next.
        if (!Flush()) return false;
        bufOffset = pos;
        next = 0;
        valid = 0;
        // At or past the end the buffer is left empty and the call succeeds; Read takes valid == 0
        // as the end of the file.
        if (pos >= fileSize) return true;
        if (std::fseek(f, pos, SEEK_SET) != 0) return false;
        size_t got = std::fread(buf.data(), 1, buf.size(), f);
        // A short count alone is normal near the end of the file; only a stream error fails.
        if (got < buf.size() && std::ferror(f)) {
            std::clearerr(f);
            return false;
        }
        valid = (LONG)got;
        return true;
    }

    // Moves without reading; -1 when the place is before the start, or past the end of a file
    // opened for reading only.
    LONG SeekTo(long long pos) {
        if (pos < 0 || pos > LONG_MAX || (!writable && pos > Size())) return -1;
        // Inside the window only next moves, so pending writes stay pending and nothing is read
        // again. The upper bound is inclusive, which lets the position rest just after the last
        // valid byte.
        if (pos >= bufOffset && pos <= (long long)bufOffset + valid) {
            next = (LONG)(pos - bufOffset);
            return (LONG)pos;
        }
        if (!Flush()) return -1;
        // Leaves an empty window at the new place: the next Read finds next >= valid and fills it,
        // while a Write can store into it straight away.
        bufOffset = (LONG)pos;
        next = 0;
        valid = 0;
        return (LONG)pos;
    }

    // Copies what the window holds, then refills at the current position until count is met. The
    // end of the file gives a short total, possibly 0; a failed refill gives -1 even if earlier
    // bytes were already copied to dst.
    LONG Read(char* dst, LONG count) {
        LONG total = 0;
        while (count > 0) {
            if (next >= valid) {
                if (!FillAt(Pos())) return -1;
                if (valid == 0) break; // end of file
            }
            LONG n = std::min(count, valid - next);
            std::memcpy(dst, buf.data() + next, (size_t)n);
            next += n;
            dst += n;
            total += n;
            count -= n;
        }
        return total;
    }

    LONG Write(const char* src, LONG count) {
        LONG total = 0;
        while (count > 0) {
            // Only a full buffer is moved on, and FillAt flushes it first. With a 4096-byte
            // buffer, 5000 bytes written from its start go in as 4096, a flush, then 904 that stay
            // pending.
            if (next >= Capacity() && !FillAt(Pos())) return -1;
            LONG n = std::min(count, Capacity() - next);
            std::memcpy(buf.data() + next, src, (size_t)n);
            next += n;
            src += n;
            total += n;
            count -= n;
            dirtyEnd = std::max(dirtyEnd, next);
            valid = std::max(valid, next);
        }
        return total;
    }

    // False for a short read as well as for -1, so header parsing needs just one test.
    bool ReadExact(void* dst, LONG count) { return Read(static_cast<char*>(dst), count) == count; }
    bool WriteExact(const void* src, LONG count) {
        return Write(static_cast<const char*>(src), count) == count;
    }

    void FillInfo(LPMMIOINFO info, HMMIO self) const {
        char* b = const_cast<char*>(buf.data());
        info->dwFlags = openFlags;
        info->cchBuffer = Capacity();
        info->pchBuffer = b;
        info->pchNext = b + next;
        info->pchEndRead = b + valid;
        info->pchEndWrite = b + Capacity();
        info->lBufOffset = bufOffset;
        info->lDiskOffset = bufOffset + valid;
        info->hmmio = self;
    }

    // Takes back the caller's position in the buffer (and, when it wrote into it, the new bytes).
    bool TakeInfo(LPCMMIOINFO info) {
        const char* b = buf.data();
        // One past the last byte is allowed, because that is where pchNext stands after a caller
        // has used the whole buffer.
        if (info->pchNext < b || info->pchNext > b + Capacity()) return false;
        next = (LONG)(info->pchNext - b);
        if (info->dwFlags & MMIO_DIRTY) {
            if (!writable) return false;
            // Everything from the buffer's start up to pchNext counts as written, so the caller
            // must have moved pchNext past its last new byte.
            dirtyEnd = std::max(dirtyEnd, next);
            valid = std::max(valid, next);
        }
        return true;
    }
};

// Gives null for a null handle or one whose record lacks the magic number; each call taking a
// handle goes through here first.
MmioFile* From(HMMIO h) {
    MmioFile* m = reinterpret_cast<MmioFile*>(h);
    return m && m->magic == kMagic ? m : nullptr;
}

// These two ids carry a four-byte type right after the header, and it counts as part of the
// chunk's data size.
bool IsForm(FOURCC id) {
    return id == FOURCC_RIFF || id == FOURCC_LIST;
}

void LogRefused(const char* what, FOURCC id) {
    char line[96];
    std::snprintf(line, sizeof line, "mmio: %s chunk '%c%c%c%c' refused\n", what, (char)(id & 0xFF),
                  (char)((id >> 8) & 0xFF), (char)((id >> 16) & 0xFF), (char)(id >> 24));
    OutputDebugStringA(line);
}

} // namespace

HMMIO mmioOpenA(LPCSTR path, LPMMIOINFO info, DWORD flags) {
    if (info) info->wErrorRet = 0;
    auto fail = [&](UINT code) -> HMMIO {
        if (info) info->wErrorRet = code;
        return nullptr;
    };
    if (!path) return fail(MMIOERR_CANNOTOPEN);
    const bool create = (flags & MMIO_CREATE) != 0;
    const bool writable = create || (flags & (MMIO_WRITE | MMIO_READWRITE)) != 0;
    FILE* f = win_fopen(path, create ? "w+b" : writable ? "r+b" : "rb");
    if (!f) return fail(create ? MMIOERR_CANNOTOPEN : MMIOERR_FILENOTFOUND);
    long long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // Sizes beyond LONG_MAX are refused because positions in the record could not express them; -1
    // stands for a failed seek or tell.
    if (size < 0 || size > LONG_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return fail(MMIOERR_CANNOTOPEN);
    }
    MmioFile* m = new (std::nothrow) MmioFile;
    // A caller's wish is capped at kMaxBuffer, 1048576 bytes; zero, a negative number or no info
    // gives the default size.
    LONG bufSize = info && info->cchBuffer > 0 ? std::min(info->cchBuffer, kMaxBuffer) : MMIO_DEFAULTBUFFER;
    try {
        if (m) m->buf.resize((size_t)bufSize);
    } catch (const std::bad_alloc&) {
        delete m;
        m = nullptr;
    }
    if (!m) {
        std::fclose(f);
        return fail(MMIOERR_OUTOFMEMORY);
    }
    m->f = f;
    m->openFlags = flags;
    m->writable = writable;
    m->fileSize = size;
    return reinterpret_cast<HMMIO>(m);
}

MMRESULT mmioClose(HMMIO h, UINT) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    bool ok = m->Flush();
    // fclose comes first in the expression so that the stream is closed even when the flush
    // failed; either failure is reported.
    ok = std::fclose(m->f) == 0 && ok;
    m->magic = 0;
    delete m;
    return ok ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

LONG mmioRead(HMMIO h, char* dst, LONG count) {
    MmioFile* m = From(h);
    if (!m || count < 0 || (!dst && count > 0)) return -1;
    return m->Read(dst, count);
}

LONG mmioWrite(HMMIO h, const char* src, LONG count) {
    MmioFile* m = From(h);
    if (!m || !m->writable || count < 0 || (!src && count > 0)) return -1;
    return m->Write(src, count);
}

LONG mmioSeek(HMMIO h, LONG offset, int origin) {
    MmioFile* m = From(h);
    if (!m) return -1;
    long long base;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = m->Pos();
        break;
    case SEEK_END:
        base = m->Size();
        break;
    default:
        return -1;
    }
    // The sum is made in long long, so a large offset from a large position reaches SeekTo's range
    // check without overflowing.
    return m->SeekTo(base + offset);
}

MMRESULT mmioGetInfo(HMMIO h, LPMMIOINFO info, UINT) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    if (!info) return MMSYSERR_INVALPARAM;
    std::memset(info, 0, sizeof *info);
    m->FillInfo(info, h);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioSetInfo(HMMIO h, LPCMMIOINFO info, UINT) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    if (!info || !m->TakeInfo(info)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

MMRESULT mmioAdvance(HMMIO h, LPMMIOINFO info, UINT flags) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    if (info && !m->TakeInfo(info)) return MMSYSERR_INVALPARAM;
    const bool writing = (flags & MMIO_WRITE) != 0;
    if (writing && !m->writable) return MMIOERR_CANNOTWRITE;
    // The next buffer-full starts where the caller stopped; at the end of the file it is empty
    // (pchNext == pchEndRead), which is how the caller sees the end.
    if (!m->FillAt(m->Pos())) return writing ? MMIOERR_CANNOTWRITE : MMIOERR_CANNOTREAD;
    if (info) m->FillInfo(info, h);
    return MMSYSERR_NOERROR;
}

MMRESULT mmioFlush(HMMIO h, UINT) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    return m->Flush() ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

MMRESULT mmioDescend(HMMIO h, LPMMCKINFO ck, LPCMMCKINFO parent, UINT flags) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    if (!ck) return MMSYSERR_INVALPARAM;
    const long long fileEnd = m->Size();
    long long limit = fileEnd;
    // A child may not run past its parent: a parent with data at 12 and cksize 100 sets the limit
    // to 112, or to the file's end if that is nearer.
    if (parent) limit = std::min<long long>(limit, (long long)parent->dwDataOffset + parent->cksize);
    // ck is both request and result, so the wanted values are copied before a match overwrites it.
    // When nothing matches, ck is left as it was.
    const FOURCC wantId = ck->ckid, wantType = ck->fccType;
    for (;;) {
        const long long at = m->Pos();
        if (at + 8 > limit) return MMIOERR_CHUNKNOTFOUND;
        DWORD header[2];
        if (!m->ReadExact(header, 8)) return MMIOERR_CHUNKNOTFOUND;
        const FOURCC id = header[0];
        const DWORD size = header[1];
        const long long dataOffset = at + 8;
        // Computed in long long, so a size near the top of DWORD gives an end beyond the limit
        // instead of wrapping to a small number.
        const long long end = dataOffset + size;
        if (end > limit) {
            LogRefused("oversized", id);
            return MMIOERR_INVALIDFILE;
        }
        FOURCC type = 0;
        if (IsForm(id)) {
            if (size < 4 || !m->ReadExact(&type, 4)) {
                LogRefused("short", id);
                return MMIOERR_INVALIDFILE;
            }
        }
        bool match;
        if (flags & MMIO_FINDCHUNK)
            match = id == wantId;
        else if (flags & MMIO_FINDRIFF)
            match = id == FOURCC_RIFF && type == wantType;
        else if (flags & MMIO_FINDLIST)
            match = id == FOURCC_LIST && type == wantType;
        else
            match = true;
        // The position is left after the header, and for RIFF and LIST after the type too, ready
        // for the data or the first child.
        if (match) {
            ck->ckid = id;
            ck->cksize = size;
            ck->fccType = type;
            ck->dwDataOffset = (DWORD)dataOffset;
            ck->dwFlags = 0;
            return MMSYSERR_NOERROR;
        }
        // Chunks are padded to an even size.
        long long following = end + (size & 1);
        // A chunk at 12 with size 5 has data at 20, ends at 25, and the next starts at 26. If the
        // limit is 25 or 26 the search is over.
        if (following >= limit) return MMIOERR_CHUNKNOTFOUND;
        if (m->SeekTo(following) < 0) return MMIOERR_CANNOTSEEK;
    }
}

MMRESULT mmioAscend(HMMIO h, LPMMCKINFO ck, UINT) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    if (!ck) return MMSYSERR_INVALPARAM;
    if (ck->dwFlags & MMIO_DIRTY) {
        // A chunk this program created: its size is what was written since its header.
        long long written = (long long)m->Pos() - ck->dwDataOffset;
        if (written < 0 || !m->writable) return MMIOERR_CANNOTWRITE;
        ck->cksize = (DWORD)written;
        const LONG end = m->Pos();
        DWORD size = ck->cksize;
        // The size field lies in the four bytes just before the data. With data at 20 and the
        // position at 25, size 5 is written at 16, then the position returns to 25.
        if (m->SeekTo((long long)ck->dwDataOffset - 4) < 0 || !m->WriteExact(&size, 4) || m->SeekTo(end) < 0)
            return MMIOERR_CANNOTWRITE;
        // The pad is left out of this chunk's size, but an enclosing chunk ascended later counts
        // it, as its size is taken from the position. Inner chunks must therefore be ascended
        // before outer ones.
        if (size & 1) {
            const char pad = 0;
            if (!m->WriteExact(&pad, 1)) return MMIOERR_CANNOTWRITE;
        }
        ck->dwFlags &= ~(DWORD)MMIO_DIRTY;
        return MMSYSERR_NOERROR;
    }
    long long after = (long long)ck->dwDataOffset + ck->cksize + (ck->cksize & 1);
    if (!m->writable) after = std::min<long long>(after, m->Size()); // the last chunk's pad may be missing
    return m->SeekTo(after) < 0 ? MMIOERR_CANNOTSEEK : MMSYSERR_NOERROR;
}

MMRESULT mmioCreateChunk(HMMIO h, LPMMCKINFO ck, UINT flags) {
    MmioFile* m = From(h);
    if (!m) return MMSYSERR_INVALHANDLE;
    if (!ck) return MMSYSERR_INVALPARAM;
    if (!m->writable) return MMIOERR_CANNOTWRITE;
    if (flags & MMIO_CREATERIFF) ck->ckid = FOURCC_RIFF;
    if (flags & MMIO_CREATELIST) ck->ckid = FOURCC_LIST;
    const long long at = m->Pos();
    // The size written here is whatever the caller put in cksize; mmioAscend replaces it with the
    // measured one.
    DWORD header[2] = {ck->ckid, ck->cksize};
    if (!m->WriteExact(header, 8)) return MMIOERR_CANNOTWRITE;
    if (IsForm(ck->ckid) && !m->WriteExact(&ck->fccType, 4)) return MMIOERR_CANNOTWRITE;
    ck->dwDataOffset = (DWORD)(at + 8);
    // This mark makes mmioAscend write the size back instead of skipping to the chunk's end, so ck
    // must be kept until then.
    ck->dwFlags = MMIO_DIRTY;
    return MMSYSERR_NOERROR;
}

// Short text is padded with spaces, so "ab" gives 'a', 'b', ' ', ' '; null gives four spaces, and
// characters after the fourth are ignored.
FOURCC mmioStringToFOURCCA(LPCSTR text, UINT flags) {
    char c[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; text && i < 4 && text[i]; i++) {
        c[i] = text[i];
        if ((flags & kToUpper) && c[i] >= 'a' && c[i] <= 'z') c[i] = (char)(c[i] - 'a' + 'A');
    }
    return mmioFOURCC(c[0], c[1], c[2], c[3]);
}
