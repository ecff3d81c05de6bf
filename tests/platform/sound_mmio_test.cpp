/*
 * Tests the multimedia file I/O calls on RIFF files that are built byte by byte in memory. Small
 * helpers nest strings into chunks, and a fixture writes the result to a temporary directory and
 * opens it. Most tests then follow one path: descend into the RIFF form, descend to a sub-chunk
 * with that form as parent, then read, seek or ascend. Later searches start at the position the
 * previous call left, so the order of calls decides what is found. The last test goes the other
 * way and compares a written file with the helpers' output.
 */
#include "mmsystem.h"
#include "support/temp_dir.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string U32(uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}
std::string U16(uint16_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 2);
}
// Stores the given size as it stands and adds no padding, so a test can declare a size that
// disagrees with the body. The id must have at least four characters, as exactly four are copied.
std::string Chunk(const char* id, const std::string& body, uint32_t size) {
    return std::string(id, 4) + U32(size) + body;
}
// Builds a well-formed chunk: an odd body gets a pad byte that its own size does not count. "abc"
// declares 3 but takes 8 + 3 + 1 = 12 bytes, and an enclosing chunk counts all 12.
std::string Chunk(const char* id, const std::string& body) {
    std::string c = Chunk(id, body, (uint32_t)body.size());
    if (body.size() & 1) c += '\0';
    return c;
}
std::string Riff(const std::string& chunks) {
    return Chunk("RIFF", "WAVE" + chunks);
}

// The fields must agree with each other: two channels of 16 bits make a 4-byte block, and 22050
// blocks a second make 88200 bytes.
std::string FmtBody() {
    return U16(1) + U16(2) + U32(22050) + U32(88200) + U16(4) + U16(16);
}
const std::string kSamples = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"; // 62 bytes

// A mono wave with an odd-sized chunk (padded) between "fmt " and "data".
std::string WaveFile() {
    return Riff(Chunk("fmt ", FmtBody()) + Chunk("junk", "abc") + Chunk("data", kSamples));
}

class SoundMmioTest : public ::testing::Test {
  protected:
    // With a size of 0 no info record is passed, which leaves the buffer size to the library. A
    // failed open is reported here, but the test still goes on with the null handle.
    HMMIO Open(const std::string& bytes, LONG bufferSize = 0) {
        dir_.write("sound/test.wav", bytes);
        std::string path = dir_.file("sound/test.wav");
        MMIOINFO info{};
        info.cchBuffer = bufferSize;
        HMMIO h = mmioOpenA(path.data(), bufferSize ? &info : nullptr, MMIO_ALLOCBUF | MMIO_READ);
        EXPECT_NE(h, nullptr);
        return h;
    }
    testing_support::TempDir dir_;
};

TEST_F(SoundMmioTest, FindsTheFormAndItsChunks) {
    HMMIO h = Open(WaveFile());
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    EXPECT_EQ(riff.ckid, FOURCC_RIFF);
    // The data offset of a RIFF chunk points at its form type, not past it, so the first sub-chunk
    // starts at 8 + 4 = 12.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    // The size leaves out the id and the size field: the file has 12 + 24 + 12 + 70 = 118 bytes,
    // so this is 110.
    EXPECT_EQ(riff.cksize, WaveFile().size() - 8);

    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(ck.cksize, 16u);
    PCMWAVEFORMAT pcm;
    ASSERT_EQ(mmioRead(h, reinterpret_cast<char*>(&pcm), sizeof pcm), (LONG)sizeof pcm);
    EXPECT_EQ(pcm.wf.nChannels, 2);
    EXPECT_EQ(pcm.wf.nSamplesPerSec, 22050u);
    EXPECT_EQ(pcm.wBitsPerSample, 16);
    // Ascending moves to the end of the chunk, offset 36, where the next search begins.
    ASSERT_EQ(mmioAscend(h, &ck, 0), 0u);

    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    // The search has to step over the odd chunk at 36: 8 + 3 bytes end at 47, and the pad byte
    // puts the next header at 48. Without rounding up, it would read a shifted header.
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0u);
    ASSERT_EQ(ck.cksize, kSamples.size());
    std::string data(ck.cksize, '\0');
    ASSERT_EQ(mmioRead(h, data.data(), (LONG)ck.cksize), (LONG)ck.cksize);
    EXPECT_EQ(data, kSamples);
    char more;
    // The samples end at offset 118, which is also the end of the file, so a further read gives 0
    // bytes and not an error.
    EXPECT_EQ(mmioRead(h, &more, 1), 0);

    // Back to the first sub-chunk, as a reader that loops its data does.
    EXPECT_EQ(mmioSeek(h, (LONG)riff.dwDataOffset + 4, SEEK_SET), 12);
    // The record still holds the "data" id from the search before, so this one passes the first
    // two chunks again.
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0u);
    EXPECT_EQ(ck.ckid, mmioFOURCC('d', 'a', 't', 'a'));
    EXPECT_EQ(mmioClose(h, 0), 0u);
}

TEST_F(SoundMmioTest, AMissingChunkIsNotFound) {
    HMMIO h = Open(WaveFile());
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    MMCKINFO ck{};
    ck.ckid = mmioFOURCC('f', 'a', 'c', 't');
    EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), (MMRESULT)MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);

    // The form type sits where a RIFF chunk would have it, but the outer id differs, so the search
    // must not accept it.
    h = Open(Chunk("JUNK", "WAVE"));
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), (MMRESULT)MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);
}

TEST_F(SoundMmioTest, RefusesChunksThatReachPastTheirParentOrTheFile) {
    const std::string fmt = Chunk("fmt ", FmtBody());
    // Offsets behind the less obvious cases: "chunk past its parent" ends the parent at 8 + 40 =
    // 48, while the data header at 36 announces bytes up to 106. "chunk after its parent" ends the
    // parent at 36, just where the data header starts, so that header is out of the search. In the
    // skipped chunk, 20 + 0xFFFFFFF0 would wrap to 4 in 32 bits and send a search backwards.
    struct Case {
        const char* what;
        std::string file;
        bool riffFound;
        // Ignored when the RIFF search itself is expected to fail.
        MMRESULT expected; // of the search for "data"
    } cases[] = {
        {"data size past the end", Riff(fmt + Chunk("data", kSamples, 100000)), true, MMIOERR_INVALIDFILE},
        {"RIFF size past the end", Chunk("RIFF", "WAVE" + fmt + Chunk("data", kSamples), 0x7FFFFFF0), false,
         0},
        {"chunk past its parent", Chunk("RIFF", "WAVE" + fmt + Chunk("data", kSamples), 4 + 24 + 12), true,
         MMIOERR_INVALIDFILE},
        {"chunk after its parent", Chunk("RIFF", "WAVE" + fmt, 4 + 24) + Chunk("data", kSamples), true,
         MMIOERR_CHUNKNOTFOUND},
        {"huge size in a skipped chunk", Riff(Chunk("junk", "", 0xFFFFFFF0u) + Chunk("data", kSamples)), true,
         MMIOERR_INVALIDFILE},
        {"header cut short", Riff(fmt) + "dat", true, MMIOERR_CHUNKNOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMMIO h = Open(c.file);
        MMCKINFO riff{};
        riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
        MMRESULT r = mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF);
        if (!c.riffFound) {
            EXPECT_EQ(r, (MMRESULT)MMIOERR_INVALIDFILE);
        } else {
            ASSERT_EQ(r, 0u);
            MMCKINFO ck{};
            ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
            EXPECT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), c.expected);
        }
        mmioClose(h, 0);
    }
}

TEST_F(SoundMmioTest, ReadsThroughTheSharedBufferAsTheStreamReaderDoes) {
    HMMIO h = Open(WaveFile(), 16); // a buffer far smaller than the data
    MMCKINFO riff{}, ck{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    ck.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK), 0u);

    MMIOINFO info;
    // From here the test moves the pointers in its own copy, and the handle learns of it when the
    // copy is handed back by an advance or a set.
    ASSERT_EQ(mmioGetInfo(h, &info, 0), 0u);
    EXPECT_EQ(info.cchBuffer, 16);
    std::string got;
    for (DWORD i = 0; i < ck.cksize; i++) {
        // Equal pointers mean the buffered bytes are used up. The check after the advance stops
        // the test before it would read beyond valid data.
        if (info.pchNext == info.pchEndRead) {
            ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), 0u);
            ASSERT_NE(info.pchNext, info.pchEndRead);
        }
        got += *info.pchNext++;
    }
    EXPECT_EQ(got, kSamples);
    ASSERT_EQ(mmioSetInfo(h, &info, 0), 0u);
    // At the end of the file an advance succeeds with nothing in the buffer.
    ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), 0u);
    EXPECT_EQ(info.pchNext, info.pchEndRead);
    // A position outside the buffer is refused.
    info.pchNext = info.pchBuffer + 17;
    EXPECT_EQ(mmioSetInfo(h, &info, 0), (MMRESULT)MMSYSERR_INVALPARAM);
    mmioClose(h, 0);
}

TEST_F(SoundMmioTest, SeeksWithinTheFileOnly) {
    const std::string file = WaveFile();
    HMMIO h = Open(file);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_END), (LONG)file.size());
    // 118 - 4 = 114, so the read that follows takes exactly the last four samples.
    EXPECT_EQ(mmioSeek(h, -4, SEEK_CUR), (LONG)file.size() - 4);
    char tail[4];
    ASSERT_EQ(mmioRead(h, tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "WXYZ");
    // One target before the start, one past the end and one unknown origin: each gives -1.
    EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
    EXPECT_EQ(mmioSeek(h, 1, SEEK_END), -1);
    EXPECT_EQ(mmioSeek(h, 4, 7), -1);
    mmioClose(h, 0);
}

TEST(SoundMmioPathTest, OpensAWindowsPathOfAnyCaseInTheGameFolder) {
    testing_support::ScopedGameDir game;
    // The name on disk is lower case with forward slashes, while the opened one has mixed case and
    // backslashes, so both must be translated.
    game.dir().write("sound/bgm/track.bgm", WaveFile());
    char path[] = "Sound\\BGM\\Track.bgm";
    HMMIO h = mmioOpenA(path, nullptr, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    EXPECT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), 0u);
    mmioClose(h, 0);
}

TEST_F(SoundMmioTest, OpeningAMissingFileFails) {
    MMIOINFO info{};
    char path[] = "no\\such\\file.wav";
    EXPECT_EQ(mmioOpenA(path, &info, MMIO_ALLOCBUF | MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, (UINT)MMIOERR_FILENOTFOUND);
}

TEST_F(SoundMmioTest, WritesAFormThatReadsBack) {
    std::string path = dir_.file("out.wav");
    HMMIO h = mmioOpenA(path.data(), nullptr, MMIO_ALLOCBUF | MMIO_READWRITE | MMIO_CREATE);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{}, fmt{}, data{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    // No size is known yet, so the header goes out with 0 and the matching ascend corrects it.
    ASSERT_EQ(mmioCreateChunk(h, &riff, MMIO_CREATERIFF), 0u);
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    fmt.cksize = 16;
    ASSERT_EQ(mmioCreateChunk(h, &fmt, 0), 0u);
    const std::string body = FmtBody();
    ASSERT_EQ(mmioWrite(h, body.data(), 16), 16);
    ASSERT_EQ(mmioAscend(h, &fmt, 0), 0u);
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioCreateChunk(h, &data, 0), 0u);
    // Write the samples straight into the I/O buffer, advancing it when full.
    MMIOINFO info;
    ASSERT_EQ(mmioGetInfo(h, &info, 0), 0u);
    for (char c : kSamples) {
        if (info.pchNext == info.pchEndWrite) {
            // The flag tells the library that the buffer holds changed bytes. Without it, an
            // advance may drop them instead of writing them out.
            info.dwFlags |= MMIO_DIRTY;
            ASSERT_EQ(mmioAdvance(h, &info, MMIO_WRITE), 0u);
        }
        *info.pchNext++ = c;
    }
    // The last, partly filled buffer gets no advance in the loop, so it is marked and handed back
    // before the ascend, which takes the chunk's size from the current position.
    info.dwFlags |= MMIO_DIRTY;
    ASSERT_EQ(mmioSetInfo(h, &info, 0), 0u);
    ASSERT_EQ(mmioAscend(h, &data, 0), 0u);
    // The inner chunk is closed first, because the outer size covers it: 4 + 24 + 70 = 98.
    ASSERT_EQ(mmioAscend(h, &riff, 0), 0u);
    ASSERT_EQ(mmioClose(h, 0), 0u);

    std::string expected = Riff(Chunk("fmt ", body) + Chunk("data", kSamples));
    EXPECT_EQ(dir_.read("out.wav"), expected);
}

} // namespace
