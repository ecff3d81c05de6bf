/*
 * Loads WAV images into numbered sound slots, from a scratch game folder or from memory, plays
 * them into a null sink and compares the mixed samples and byte positions with worked-out values.
 * Slots, their file names, their loaded marks and the settings are process-wide, so the fixture
 * resets them before it starts the sound layer and closes that layer afterwards. A typical test
 * loads a slot, plays it, calls Mix to let time pass, then reads the output or the position. The
 * cases also fix what bad files, empty slots and a missing device return.
 */
#include "sound/sound_buffers.h"
#include "sound/wav_chunks.h"
#include "support/temp_dir.h"
#include "wav_fixture.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace wavtest;

namespace {

class SoundBuffersTest : public ::testing::Test {
  protected:
    testing_support::ScopedManualClock clock_;
    // With blank names and every slot marked loaded, InitSound has no file to read and a later
    // play tries no lazy load. A test that wants a lazy load sets the name and puts the mark back
    // to 0. The null sink is forced before InitSound so that it is in place when the sound layer
    // starts.
    void SetUp() override {
        plat::SoundForceNullSink(true);
        SetSoundOptions(1, 8, 1, 8);
        std::memset(WavFileNames, 0, sizeof WavFileNames);
        for (int& f : WavLoaded)
            f = 1;
        ASSERT_EQ(InitSound(nullptr), 1);
        ASSERT_EQ(SoundEnabled, 1);
    }
    // The layer closes while the null sink is still forced; only then do the device and sink
    // switches go back for the next test.
    void TearDown() override {
        CloseSound();
        plat::SoundSetDeviceAvailable(true);
        plat::SoundForceNullSink(false);
    }
    // Writes a file into the game folder and loads it into a slot.
    int Load(const std::string& name, const std::string& bytes, int slot) {
        game_.dir().write(name, bytes);
        return LoadWavIntoSlot(name.c_str(), slot);
    }

    testing_support::ScopedGameDir game_;
};

// Levels 1 to 7 keep 20 + 10 * level percent: level 5 gives 400 * 70 / 100 = 280. Level 0 gives 0,
// and 8, 9 and -1 leave the volume as it is. The result is cut, not rounded: 399 at level 7 is
// 359.1 and becomes 359.
TEST(VolumeScaleTest, KeepsThePercentOfEachLevel) {
    struct Case {
        int level;
        uint32_t in, out;
    } cases[] = {{0, 400, 0},   {1, 400, 120}, {2, 400, 160},  {5, 400, 280}, {7, 400, 360},
                 {8, 400, 400}, {9, 400, 400}, {-1, 400, 400}, {7, 399, 359}};
    for (const Case& c : cases)
        EXPECT_EQ(ScaleVolume(c.in, c.level), c.out) << "level " << c.level;
    // Attenuation is in hundredths of a decibel, ten for each unit below 400, so 0 is -4000, which
    // is -40 dB.
    EXPECT_EQ(VolumeToAttenuation(400), 0);
    EXPECT_EQ(VolumeToAttenuation(0), -4000);
}

// A constant half-scale sample at the mixer's own rate gives the channel levels directly.
TEST_F(SoundBuffersTest, PlaysASlotAtTheLevelOfItsVolumeAndPan) {
    ASSERT_EQ(Load("half.wav", ConstantWav(44100, 4410, 16384), 7), 1);
    // Gain is 10^(hundredths / 2000). Level 0 scales 400 to 0, so -4000 gives 0.01 and the
    // half-scale sample comes out at 0.005. Pan is centred on 400 in the same steps: 300 is -1000,
    // which lowers the right side by 10 dB and leaves the left alone.
    struct Case {
        int level;
        DWORD volume;
        bool withPan;
        int pan;
        float left, right;
    } cases[] = {
        {8, 400, false, 0, 0.5f, 0.5f},
        {7, 400, false, 0, 0.5f * std::pow(10.0f, -0.2f), 0.5f * std::pow(10.0f, -0.2f)}, // 360 -> -4 dB
        {0, 400, false, 0, 0.005f, 0.005f},                       // -40 dB, not silence
        {8, 200, false, 0, 0.05f, 0.05f},                         // -20 dB
        {8, 400, true, 300, 0.5f, 0.5f * std::pow(10.0f, -0.5f)}, // pan -1000
        {8, 400, true, 500, 0.5f * std::pow(10.0f, -0.5f), 0.5f}, // pan +1000
    };
    for (const Case& c : cases) {
        SettingsWindow::Options[SET_SOUND_VOLUME].applied = c.level;
        ASSERT_EQ(c.withPan ? PlayWavPan(7, 1, c.volume, 4410, c.pan) : PlayWav(7, 1, c.volume, 4410), 1);
        std::vector<float> out = Mix(5);
        ASSERT_FALSE(out.empty());
        EXPECT_NEAR(out[0], c.left, 1e-4) << "level " << c.level << " volume " << c.volume;
        EXPECT_NEAR(out[1], c.right, 1e-4) << "level " << c.level << " volume " << c.volume;
        StopWav(7);
        // PlayWav takes no pan, so a case without one counts on the buffer being at the centre
        // value of 400.
        PlayWavPan(7, 0, 400, 4410, 400); // back to the centre
        StopWav(7);
    }
}

TEST_F(SoundBuffersTest, TheSoundOptionOffPlaysNothingEvenAboveTheTable) {
    ASSERT_EQ(Load("half.wav", ConstantWav(44100, 4410, 16384), 3), 1);
    // The option is checked before the slot number: while it is off even slot 2600 returns 1, and
    // once it is on, 2500 and -1 are refused with 0.
    SettingsWindow::Options[SET_SOUND].applied = 0;
    EXPECT_EQ(PlayWav(3, 0, 400, 4410), 1);
    EXPECT_EQ(PlayWav(2600, 0, 400, 4410), 1);
    EXPECT_EQ(IsWavPlaying(3), 0);
    SettingsWindow::Options[SET_SOUND].applied = 1;
    EXPECT_EQ(PlayWav(2500, 0, 400, 4410), 0);
    EXPECT_EQ(PlayWav(-1, 0, 400, 4410), 0);
    EXPECT_EQ(SetWavVolume(2500, 100), 0);
    EXPECT_EQ(IsWavPlaying(2500), 0);
}

TEST_F(SoundBuffersTest, PlayRestartsAPlayingSlotAndPlayIfStoppedLeavesItExceptSlotZero) {
    ASSERT_EQ(Load("a.wav", ConstantWav(44100, 44100, 1000), 4), 1);
    ASSERT_EQ(Load("a.wav", ConstantWav(44100, 44100, 1000), 0), 1);
    for (int slot : {4, 0}) {
        PlayWav(slot, 0, 400, 4410);
        Mix(100);
        // Positions are in bytes: 100 ms at 44,100 Hz is 4410 frames of 2 bytes, so 8820.
        EXPECT_EQ(GetWavPosition(slot), 4410u * 2);
        PlayWavIfStopped(slot, 0, 400, 4410);
        EXPECT_EQ(GetWavPosition(slot), slot == 0 ? 0u : 4410u * 2) << "slot " << slot;
        // Slot 0 was just rewound, so time must pass again before the PlayWav below can show that
        // it restarts the slot.
        Mix(100);
        PlayWav(slot, 0, 400, 4410);
        EXPECT_EQ(GetWavPosition(slot), 0u);
        StopWav(slot);
    }
}

TEST_F(SoundBuffersTest, TheVoiceSlotHelpersStartStopAndReleaseIt) {
    ASSERT_EQ(Load("v.wav", ConstantWav(44100, 44100, 1000), 0), 1);
    ASSERT_EQ(Load("e.wav", ConstantWav(44100, 44100, 1000), 6), 1);
    EXPECT_EQ(LoopSlotZeroIfStopped(), 1);
    EXPECT_EQ(IsWavPlaying(0), 1);
    // The loop helper sets its own rate: the file says 44,100 Hz, yet the buffer reports 22,050.
    DWORD rate = 0;
    WavBuffers[0]->GetFrequency(&rate);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(PlayWavOnceIfStopped(6), 1);
    Mix(100);
    const DWORD at = GetWavPosition(6);
    EXPECT_GT(at, 0u);
    EXPECT_EQ(PlayWavOnceIfStopped(6), 1); // playing: left where it is
    EXPECT_EQ(GetWavPosition(6), at);
    EXPECT_EQ(StopSlotZero(), 1);
    EXPECT_EQ(IsWavPlaying(0), 0);
    // The argument picks the action: 2 brings the stopped slot 0 back to playing, 1 puts it back
    // at byte 0 after 100 ms of play, and 0 leaves slots 0 and 6 both silent.
    EXPECT_EQ(StopAllOrRestartSlotZero(2), 1);
    EXPECT_EQ(IsWavPlaying(0), 1);
    Mix(100);
    EXPECT_EQ(StopAllOrRestartSlotZero(1), 1);
    EXPECT_EQ(GetWavPosition(0), 0u);
    EXPECT_EQ(StopAllOrRestartSlotZero(0), 1);
    EXPECT_EQ(IsWavPlaying(0) + IsWavPlaying(6), 0);
    PlayWav(6, 1, 400, 2205);
    // Only slot 0 loses its buffer; slot 6 stops but keeps its own, so it needs no new load.
    EXPECT_EQ(StopAllWavsReleaseSlotZero(), 1);
    EXPECT_EQ(WavBuffers[0], nullptr);
    EXPECT_EQ(IsWavPlaying(6), 0);
    EXPECT_NE(WavBuffers[6], nullptr);
}

TEST_F(SoundBuffersTest, PlaysAtTheCallersRateNotTheFilesOwn) {
    // Mono 8-bit at 11,025 Hz and stereo 16-bit at 44,100 Hz both played at 22,050 Hz.
    std::string mono8 = Riff(Fmt(1, 11025, 8) + Chunk("data", std::string(20000, (char)200)));
    // 80,000 bytes in 4-byte frames are 20,000 frames, as many as the mono file has. At 22,050 Hz
    // that is about 0.9 s, so neither sound ends within the 100 ms mixed below.
    std::string stereo16 = Riff(Fmt(2, 44100, 16) + Chunk("data", std::string(80000, '\0')));
    ASSERT_EQ(Load("m.wav", mono8, 10), 1);
    ASSERT_EQ(Load("s.wav", stereo16, 11), 1);
    // The last argument is the rate in tens of hertz: 2205 means 22,050 Hz. In 100 ms both slots
    // advance 2205 frames, which is 2205 bytes of mono 8-bit and 8820 of stereo 16-bit.
    PlayWav(10, 0, 400, 2205);
    PlayWav(11, 0, 400, 2205);
    Mix(100);
    EXPECT_EQ(GetWavPosition(10), 2205u * 1);
    EXPECT_EQ(GetWavPosition(11), 2205u * 4);
}

// Files that neither the chunk walk nor the fixed layouts can read within the file are refused
// whole: the slot stays empty and silent.
TEST_F(SoundBuffersTest, RefusesWavFilesWhoseChunksDoNotFitTheFile) {
    const std::string data = Chunk("data", std::string(400, 'x'));
    // Cases with a RIFF size of 0 make the chunk walk fail, so the fixed layouts must refuse them
    // too. A data size of 401 over 400 bytes ends at 445 in a 444-byte file, and the LIST file has
    // 48 bytes, too few for a 58-byte header.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"data size past the end",
         Riff(Fmt(1, 22050, 16) + Chunk("data", std::string(400, 'x'), 0x7FFFFFF0))},
        {"truncated data", Riff(Fmt(1, 22050, 16) + data).substr(0, 200)},
        {"no data chunk", Riff(Fmt(1, 22050, 16) + Chunk("LIST", "abcd"))},
        {"no fmt chunk", Riff(data)},
        {"short fmt chunk", Riff(Chunk("fmt ", "\x01\x00\x01\x00", -1) + data)},
        {"not RIFF", "RIFX" + Riff(Fmt(1, 22050, 16) + data).substr(4)},
        {"not WAVE", Riff(Fmt(1, 22050, 16) + data).replace(8, 4, "AVI ")},
        {"header only", std::string("RIFF\x04\x00\x00\x00WAVE", 12)},
        {"wrong RIFF size and data past the end",
         WithRiffSize(Riff(Fmt(1, 22050, 16) + Chunk("data", std::string(400, 'x'), 401)), 0)},
        {"wrong RIFF size and no room for the 58-byte header",
         WithRiffSize(Riff(Fmt(1, 22050, 16) + Chunk("LIST", "abcd")), 0)},
        {"wrong RIFF size and no format", WithRiffSize(Riff(Chunk("fmt ", std::string(16, '\0')) + data), 0)},
        {"empty", std::string()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load("bad.wav", c.bytes, 20), 0) << c.what;
        EXPECT_EQ(WavBuffers[20], nullptr) << c.what;
        // Playing an empty slot still returns 1, so only IsWavPlaying tells whether anything
        // sounds.
        EXPECT_EQ(PlayWav(20, 0, 400, 2205), 1) << c.what;
        EXPECT_EQ(IsWavPlaying(20), 0) << c.what;
    }
    EXPECT_EQ(LoadWavIntoSlot("missing.wav", 20), 0);
}

// Other chunks before and between fmt and data (an odd-sized one with its pad byte too) are
// skipped: the chunks are walked before any fixed layout is assumed. A mend: by the fixed offsets
// alone the LIST chunk here would play as sound and its bytes would give the data size.
TEST_F(SoundBuffersTest, FindsTheDataBehindOtherChunks) {
    // The LIST body has 7 bytes and a pad byte that its size does not count. A walk that skipped
    // just 7 would look for the fmt chunk one byte too early.
    std::string bytes =
        Riff(Chunk("LIST", "INFOabc") + Fmt(1, 44100, 16) + Chunk("fact", "\x10\x00\x00\x00") +
             Chunk("data", Samples16(std::vector<int16_t>(441, 8192))));
    WavFileInfo info;
    ASSERT_EQ(ReadWavInfoFromMemory(bytes.data(), bytes.size(), &info), 1);
    EXPECT_EQ(info.dataSize, 882u);
    // The data chunk comes last and holds 441 samples of 2 bytes, so it starts 882 bytes before
    // the end.
    EXPECT_EQ(info.dataOffset, bytes.size() - 882);
    ASSERT_EQ(Load("odd.wav", bytes, 21), 1);
    PlayWav(21, 1, 400, 4410);
    std::vector<float> out = Mix(5);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out[0], 0.25f, 1e-4);
}

// A file whose chunk walk fails (a RIFF size of 0 or too small) is read by its fixed layout: the
// two bytes at offset 36 say where the data size and the data are.
TEST_F(SoundBuffersTest, ReadsThePlainLayoutsByTheirOffsetsWhenTheChunkWalkFails) {
    const std::string samples = Samples16(std::vector<int16_t>(441, 8192));
    std::string fmt18 = Fmt(2, 22050, 16); // the 18-byte format with its extra-size word
    // Byte 4 is the low byte of the chunk's size field; it must grow from 16 to 18 along with the
    // two bytes added below.
    fmt18[4] = 18;
    fmt18 += std::string(2, '\0');
    const std::string fact = Chunk("fact", std::string("\x10\x00\x00\x00", 4));
    // The offsets are sums of chunk sizes: 12 + 24 + 8 = 44, a 12-byte fact chunk makes it 56, and
    // the 18-byte format makes it 58. At offset 36 these hold "da", "fa" and the zero extra-size
    // word. A RIFF size of 20 ends at byte 28, inside the fmt body.
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t dataOffset;
        uint16_t channels;
    } cases[] = {
        {"44 bytes, RIFF size 0", WithRiffSize(Riff(Fmt(1, 44100, 16) + Chunk("data", samples)), 0), 44, 1},
        {"44 bytes, RIFF size too small", WithRiffSize(Riff(Fmt(1, 44100, 16) + Chunk("data", samples)), 20),
         44, 1},
        {"56 bytes, RIFF size 0", WithRiffSize(Riff(Fmt(1, 44100, 16) + fact + Chunk("data", samples)), 0),
         56, 1},
        {"58 bytes, RIFF size 0", WithRiffSize(Riff(fmt18 + fact + Chunk("data", samples)), 0), 58, 2},
        {"58 bytes read whatever chunks follow",
         WithRiffSize(Riff(fmt18 + Chunk("junk", "abcd") + Chunk("data", samples)), 0), 58, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WavFileInfo info;
        ASSERT_EQ(ReadWavInfoFromMemory(c.bytes.data(), c.bytes.size(), &info), 1);
        EXPECT_EQ(info.dataOffset, c.dataOffset);
        EXPECT_EQ(info.channels, c.channels);
        // In each layout the data size is the four bytes just before the data.
        EXPECT_EQ(info.dataSize, Le32At(c.bytes, c.dataOffset - 4));
        EXPECT_LE(info.dataOffset + info.dataSize, c.bytes.size());
    }
    ASSERT_EQ(Load("plain.wav", cases[0].bytes, 22), 1);
    PlayWav(22, 1, 400, 4410);
    std::vector<float> out = Mix(5);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out[0], 0.25f, 1e-4);
}

TEST_F(SoundBuffersTest, LoadsALazySlotAtItsFirstPlayAndTriesAMissingFileOnce) {
    game_.dir().write("wav/lazy.wav", ConstantWav(44100, 441, 100));
    // The slot's name differs from the file on disk in case and in its slash, and the load must
    // still find it.
    std::strcpy(WavFileNames[30], "wav\\Lazy.wav");
    std::strcpy(WavFileNames[31], "wav\\Missing.wav");
    WavLoaded[30] = WavLoaded[31] = 0;
    EXPECT_EQ(WavBuffers[30], nullptr);
    EXPECT_EQ(PlayWav(30, 0, 400, 4410), 1);
    EXPECT_NE(WavBuffers[30], nullptr);
    EXPECT_EQ(IsWavPlaying(30), 1);
    EXPECT_EQ(PlayWav(31, 0, 400, 4410), 1);
    // The mark becomes 1 even though the load failed, so the file written next is not picked up by
    // the second play.
    EXPECT_EQ(WavLoaded[31], 1);
    game_.dir().write("wav/missing.wav", ConstantWav(44100, 441, 100));
    PlayWav(31, 0, 400, 4410);
    EXPECT_EQ(WavBuffers[31], nullptr);
}

// A slot loaded again gives up its old buffer: left behind, it would keep sounding (and stay
// allocated) with nothing able to stop it.
TEST_F(SoundBuffersTest, LoadingAFullSlotAgainReplacesItsBuffer) {
    game_.dir().write("wav/loud.wav", ConstantWav(44100, 44100, 8000));
    game_.dir().write("wav/soft.wav", ConstantWav(44100, 44100, 1000));
    ASSERT_EQ(LoadWavFile("wav\\loud.wav", 60), 1);
    PlayWav(60, 1, 400, 4410);
    ASSERT_EQ(LoadWavFile("wav\\soft.wav", 60), 1);
    PlayWav(60, 1, 400, 4410);
    // Had the old buffer gone on sounding, the mix would hold 8000 + 1000 = 9000 instead of 1000.
    std::vector<float> out = Mix(5);
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out[0], 1000.0f / 32768.0f, 1e-4) << "only the new buffer sounds";
}

TEST_F(SoundBuffersTest, InitSoundLoadsEveryNamedSlotMarkedLoaded) {
    game_.dir().write("wav/one.wav", ConstantWav(22050, 100, 1));
    std::strcpy(WavFileNames[1], "wav\\one.wav");
    std::strcpy(WavFileNames[2], "wav\\one.wav");
    WavLoaded[2] = 0;
    // SetUp has already run InitSound with no names; this second run loads slot 1, whose mark is
    // still 1, and leaves slot 2 for its first play.
    ASSERT_EQ(InitSound(nullptr), 1);
    EXPECT_NE(WavBuffers[1], nullptr);
    EXPECT_EQ(WavBuffers[2], nullptr);
}

TEST_F(SoundBuffersTest, BuildsASlotFromAnImageInMemory) {
    std::string bytes = ConstantWav(44100, 441, 16384);
    EXPECT_EQ(CreateWavFromMemory(40, bytes.data(), (DWORD)bytes.size()), 1);
    EXPECT_NE(WavBuffers[40], nullptr);
    // Ten bytes short, the data chunk runs past the image. The failed build also drops the buffer
    // the slot already had, so a refused image leaves the slot empty.
    EXPECT_EQ(CreateWavFromMemory(40, bytes.data(), (DWORD)bytes.size() - 10), 0);
    EXPECT_EQ(WavBuffers[40], nullptr);
}

TEST(SoundWithoutDeviceTest, EveryCallReturnsWithoutSound) {
    testing_support::ScopedManualClock clock;
    // These guards put the switches back even if the test leaves early.
    testing_support::OnExit sink([] { plat::SoundForceNullSink(false); });
    testing_support::OnExit device([] { plat::SoundSetDeviceAvailable(true); });
    plat::SoundForceNullSink(true);
    plat::SoundSetDeviceAvailable(false);
    SetSoundOptions(1, 8, 1, 8);
    // A missing device is no failure: InitSound returns 1 and only SoundEnabled tells. Plays then
    // return 1 before the slot check, even for 3000, while a load returns 0.
    EXPECT_EQ(InitSound(nullptr), 1);
    EXPECT_EQ(SoundEnabled, 0);
    EXPECT_EQ(PlayWav(5, 0, 400, 2205), 1);
    EXPECT_EQ(PlayWav(3000, 0, 400, 2205), 1);
    EXPECT_EQ(LoadWavIntoSlot("x.wav", 5), 0);
    EXPECT_EQ(StopAllWavs(), 0);
    EXPECT_EQ(CloseSound(), 1);
}

} // namespace
