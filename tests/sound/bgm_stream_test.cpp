/*
 * Checks the background music stream from file to mixed output, and the reading and writing of
 * wave files. The stream tests write generated tracks into a temporary game directory, open and
 * play them, and compare each mixed sample with the file frame it should have come from. Mixing
 * and refilling are stepped by hand on a stopped clock, except in the thread test, where advancing
 * the clock lets the timer do the refills. The sound system and its options are global, so the
 * fixture opens them before and closes them after each test.
 */
#include "sound/bgm_stream.h"
#include "sound/riff_wave.h"
#include "sound/sound_buffers.h"
#include "support/temp_dir.h"
#include "wav_fixture.h"
#include "support/guards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using namespace wavtest;

namespace {

// A track at the mixer's own rate with distinct samples, so every mixed sample shows which frame
// of the file it came from.
int16_t TrackSample(int frame) {
    // Values run from -10000 to 9999 and repeat after 20000 frames. Frame 0 is -10000, so a start
    // at the beginning cannot be mistaken for silence.
    return (int16_t)((frame * 7) % 20000 - 10000);
}

std::string TrackWav(int frames) {
    std::vector<int16_t> v(frames);
    for (int i = 0; i < frames; i++)
        v[i] = TrackSample(i);
    return Riff(Fmt(1, 44100, 16) + Chunk("data", Samples16(v)));
}

class BgmStreamTest : public ::testing::Test {
  protected:
    // A member, so it is in place before SetUp starts the sound system and outlives the CloseSound
    // in TearDown.
    testing_support::ScopedManualClock clock_;
    void SetUp() override {
        // Must come before InitSound, which then opens on the null sink; TearDown undoes the two
        // in reverse order.
        plat::SoundForceNullSink(true);
        SetSoundOptions(1, 8, 1, 8);
        std::memset(WavFileNames, 0, sizeof WavFileNames);
        ASSERT_EQ(InitSound(nullptr), 1);
        ASSERT_EQ(MusicAvailable.load(), 1);
    }
    void TearDown() override {
        CloseSound();
        plat::SoundForceNullSink(false);
    }

    // The clock stands still, so the refill timer never fires on its own: each step mixes 50 ms
    // and then runs one refill, as the timer would.
    std::vector<float> PlaySteps(int steps, bool refill = true) {
        std::vector<float> all;
        for (int i = 0; i < steps; i++) {
            // One step is 50 ms, or 2205 frames at 44100 Hz, each with a left and a right float.
            std::vector<float> out = Mix(BGM_REFILL_PERIOD_MS);
            all.insert(all.end(), out.begin(), out.end());
            if (refill) LSTimeRunFuncForDSound(0, 0, 0, 0, 0);
        }
        return all;
    }

    // Every left sample equals the track's frame (start + k) mod frames.
    static void ExpectTrack(const std::vector<float>& out, int frames, int start = 0, float gain = 1.0f) {
        // With no output the loop below would check nothing and pass. A failed ASSERT leaves only
        // this helper, and the calling test goes on.
        ASSERT_FALSE(out.empty());
        for (size_t k = 0; k < out.size() / 2; k++) {
            const float want = TrackSample((int)((start + k) % frames)) / 32768.0f * gain;
            ASSERT_NEAR(out[2 * k], want, 1e-4) << "output frame " << k;
        }
    }

    testing_support::ScopedGameDir game_;
};

// The 1.2 s buffer and the 2 s track end at different places, so the refill has to handle both
// wraps separately. 100 steps are 220,500 frames, two and a half times the track.
TEST_F(BgmStreamTest, RefillKeepsALongTrackPlayingAcrossTheBufferAndTheEndOfItsData) {
    constexpr int kFrames = 88200; // 2 s: longer than the 1.2 s buffer
    game_.dir().write("wav/bgm/long.bgm", TrackWav(kFrames));
    // The file was written as long.bgm with forward slashes, so opening also has to cope with
    // backslashes and a different letter case.
    ASSERT_EQ(OpenBgm("wav\\bgm\\Long.bgm"), 1);
    PlayBgm();
    ExpectTrack(PlaySteps(100), kFrames); // 5 s: the data loops twice
}

// Four repeats of 0.3 s fill the 1.2 s buffer exactly; the 60 steps play the track ten times.
TEST_F(BgmStreamTest, ATrackShorterThanTheBufferRepeatsInsideIt) {
    constexpr int kFrames = 13230; // 0.3 s
    game_.dir().write("short.bgm", TrackWav(kFrames));
    ASSERT_EQ(OpenBgm("short.bgm"), 1);
    PlayBgm();
    ExpectTrack(PlaySteps(60), kFrames);
}

TEST_F(BgmStreamTest, StopThenPlayStartsTheTrackAgainFromItsBeginning) {
    constexpr int kFrames = 88200;
    game_.dir().write("t.bgm", TrackWav(kFrames));
    ASSERT_EQ(OpenBgm("t.bgm"), 1);
    PlayBgm();
    // Plays 1.5 s, so a restart that merely resumed would continue near frame 66150 and fail the
    // comparison from frame 0.
    PlaySteps(30);
    StopBgm();
    std::vector<float> stopped = PlaySteps(2, false);
    for (float s : stopped)
        ASSERT_EQ(s, 0.0f);
    PlayBgm();
    ExpectTrack(PlaySteps(40), kFrames);
}

TEST_F(BgmStreamTest, WithTheMusicOptionOffTheTimerRunsButNothingSounds) {
    game_.dir().write("t.bgm", TrackWav(44100));
    // Opening still succeeds with the option off; only the output has to be silent.
    SettingsWindow::Options[SET_MUSIC].applied = 0;
    ASSERT_EQ(OpenBgm("t.bgm"), 1);
    PlayBgm();
    for (float s : PlaySteps(10))
        ASSERT_EQ(s, 0.0f);
}

TEST_F(BgmStreamTest, VolumeIsScaledByTheMusicLevelAndANewTrackStartsAtFullVolume) {
    game_.dir().write("t.bgm", TrackWav(88200));
    ASSERT_EQ(OpenBgm("t.bgm"), 1);
    PlayBgm();
    SettingsWindow::Options[SET_MUSIC_VOLUME].applied = 7;
    // The level of 7 lowers 400 to 360, and each 10 units below 400 cost 1 dB: 4 dB is a gain of
    // about 0.63.
    SetBgmVolume(400); // 360 -> -4 dB
    ExpectTrack(PlaySteps(4), 88200, 0, std::pow(10.0f, -0.2f));
    SettingsWindow::Options[SET_MUSIC].applied = 0;
    SetBgmVolume(400); // 0 -> -40 dB
    // The volume change must not restart the track, so the comparison begins after the four steps
    // already played, at frame 8820.
    ExpectTrack(PlaySteps(4), 88200, 4 * 2205, 0.01f);
    SettingsWindow::Options[SET_MUSIC].applied = 1;
    // The music level is still 7 here, yet full gain is expected: opening a track does not apply
    // the level, SetBgmVolume does.
    ASSERT_EQ(OpenBgm("t.bgm"), 1);
    PlayBgm();
    ExpectTrack(PlaySteps(4), 88200);
}

// The refills that run while the new track waits must neither sound nor move it on: after PlayBgm
// it has to begin at frame 0.
TEST_F(BgmStreamTest, OpeningAnotherTrackStopsTheOldOneAndLeavesTheNewOneWaiting) {
    game_.dir().write("a.bgm", TrackWav(88200));
    game_.dir().write("b.bgm", TrackWav(44100));
    ASSERT_EQ(OpenBgm("a.bgm"), 1);
    PlayBgm();
    PlaySteps(5);
    ASSERT_EQ(OpenBgm("b.bgm"), 1);
    for (float s : PlaySteps(3))
        ASSERT_EQ(s, 0.0f);
    PlayBgm();
    ExpectTrack(PlaySteps(30), 44100);
}

TEST_F(BgmStreamTest, RefusesTracksItCannotStream) {
    const std::string data = Chunk("data", std::string(800, '\0'));
    std::string adpcmFmt;
    // Written field by field in the order of a wave format header: tag, channels, rate, bytes per
    // second, block size, bits, extra size. Tag 2 is ADPCM, which the stream refuses.
    Put16(adpcmFmt, 2);
    Put16(adpcmFmt, 1);
    Put32(adpcmFmt, 22050);
    Put32(adpcmFmt, 11025);
    Put16(adpcmFmt, 256);
    Put16(adpcmFmt, 4);
    Put16(adpcmFmt, 2); // two extra bytes
    Put16(adpcmFmt, 0x1234);
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"not PCM", Riff(Chunk("fmt ", adpcmFmt) + data), STREAM_ERR_NOT_PCM},
        {"no data chunk", Riff(Fmt(1, 22050, 16) + Chunk("LIST", "abcd")), STREAM_ERR_NO_DATA},
        {"data past the end", Riff(Fmt(1, 22050, 16) + Chunk("data", std::string(64, 'x'), 100000)),
         STREAM_ERR_NO_DATA},
        {"not a wave", Riff(data).replace(8, 4, "AVI "), STREAM_ERR_OPEN},
        {"no rate", Riff(Fmt(1, 22050, 16, 1, 0) + data), STREAM_ERR_BUFFER},
    };
    for (const Case& c : cases) {
        game_.dir().write("bad.bgm", c.bytes);
        // OpenStreamFile tells the reasons apart, while OpenBgm turns each of them into 0. Playing
        // after such a failure has to give silence.
        EXPECT_EQ(OpenStreamFile("bad.bgm"), c.result) << c.what;
        EXPECT_EQ(OpenBgm("bad.bgm"), 0) << c.what;
        PlayBgm();
        for (float s : PlaySteps(2))
            ASSERT_EQ(s, 0.0f) << c.what;
    }
    EXPECT_EQ(OpenStreamFile("missing.bgm"), STREAM_ERR_OPEN);
}

// With the music object released, OpenBgm answers 1 for a file that was never written, so a 1 does
// not prove that a track is open.
TEST_F(BgmStreamTest, WithoutAMusicObjectEveryCallReturnsAtOnce) {
    ReleaseMusic();
    EXPECT_EQ(OpenBgm("anything.bgm"), 1);
    PlayBgm();
    StopBgm();
    SetBgmVolume(400);
}

// The refill on its own timer thread while the game thread stops, restarts and changes the
// volume; the thread sanitizer build checks the shared stream state here.
TEST_F(BgmStreamTest, TheTimerRefillsWhileTheGameThreadStopsAndRestarts) {
    game_.dir().write("t.bgm", TrackWav(88200));
    ASSERT_EQ(OpenBgm("t.bgm"), 1);
    PlayBgm();
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 10; i++) {
            // Moving the manual clock on by one period makes the refill timer due.
            plat::ClockAdvance(BGM_REFILL_PERIOD_MS);
            // Not an ordering: a little real time for the refill to run while the game thread
            // goes on, so that the two overlap some of the time.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            SetBgmVolume(300 + i);
        }
        StopBgm();
        PlayBgm();
    }
    // Rewinds the track so that the first mixed sample is known to be frame 0.
    StopBgm();
    PlayBgm();
    std::vector<float> out = Mix(10);
    ASSERT_FALSE(out.empty());
    // The last volume set was 309 and has to survive the stop and restart: 91 units below 400 are
    // 9.1 dB, a gain of about 0.35.
    EXPECT_NEAR(out[0], TrackSample(0) / 32768.0f * std::pow(10.0f, -(400 - 309) / 200.0f), 1e-3);
}

TEST(RiffWaveTest, WritesAWaveAndReadsItBack) {
    testing_support::ScopedGameDir game;
    WAVEFORMATEX fmt{};
    fmt.wFormatTag = WAVE_FORMAT_PCM;
    fmt.nChannels = 1;
    fmt.nSamplesPerSec = 22050;
    fmt.nAvgBytesPerSec = 44100;
    fmt.nBlockAlign = 2;
    fmt.wBitsPerSample = 16;
    // An odd length on purpose: RIFF chunks are aligned to two bytes, and the padding must not
    // show up in the size read back.
    std::vector<BYTE> data(20001);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (BYTE)(i * 13);
    ASSERT_EQ(RiffSaveWave("out.wav", (UINT)data.size(), 10000, &fmt, data.data()), RIFF_OK);
    // The temporary name must be gone once the save has succeeded.
    EXPECT_FALSE(game.dir().exists("out.wav.tmp"));

    UINT size = 0;
    WAVEFORMATEX* read = nullptr;
    BYTE* bytes = nullptr;
    ASSERT_EQ(RiffLoadWave("out.wav", &size, &read, &bytes), RIFF_OK);
    ASSERT_EQ(size, data.size());
    EXPECT_EQ(std::memcmp(bytes, data.data(), size), 0);
    EXPECT_EQ(read->nSamplesPerSec, 22050u);
    EXPECT_EQ(read->cbSize, 0);
    // The caller owns both results, and they are released differently: the format through
    // RiffFreeFormat, the samples with delete[].
    RiffFreeFormat(read);
    delete[] bytes;

    // The fact chunk holds the sample count.
    const std::string file = game.dir().read("out.wav");
    size_t at = file.find("fact");
    ASSERT_NE(at, std::string::npos);
    uint32_t samples;
    // The 8 skips the chunk's four-byte name and four-byte size. The count is the 10000 passed to
    // the save, not one worked out from the 20001 bytes.
    std::memcpy(&samples, file.data() + at + 8, 4);
    EXPECT_EQ(samples, 10000u);
    EXPECT_EQ(RiffLoadWave("none.wav", &size, &read, &bytes), RIFF_ERR_CANNOTOPEN);
}

} // namespace
