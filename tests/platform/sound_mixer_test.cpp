/*
 * Checks the DirectSound buffers and their mixer by playing computed waves and measuring the mixed
 * samples. Most tests follow one path: Make creates a buffer, Fill writes it through Lock and
 * Unlock, Play starts it, and time then moves on. Mix renders samples and carries the play cursors
 * along, while ClockAdvance moves the cursors without giving any output. Cursor positions are in
 * bytes, so the expected values are frames times the frame size. The last test adds a timer
 * callback that refills a playing buffer while the test thread mixes and changes its volume.
 */
#include "dsound.h"
#include "win32.h"
#include "support/guards.h"

#include <gtest/gtest.h>
#include <chrono>
#include <thread>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A buffer created without these flags answers volume, pan and frequency changes with
// DSERR_CONTROLUNAVAIL.
constexpr DWORD kCtrlAll = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

WAVEFORMATEX Pcm(int channels, int bits, DWORD rate) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = (WORD)channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = (WORD)bits;
    // Bytes in one frame over all channels: 2 channels of 16 bits give 4, which at 22050 Hz makes
    // 88200 bytes a second.
    f.nBlockAlign = (WORD)(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Every test plays into the null sink on the hand-driven clock.
class SoundMixerTest : public ::testing::Test {
  protected:
    // As a member it exists before SetUp and until after TearDown, so device and buffers live
    // entirely on the driven clock.
    testing_support::ScopedManualClock clock_;
    void SetUp() override {
        // Has to come before the device is created; the last check in SetUp confirms that the null
        // sink is really in use.
        plat::SoundForceNullSink(true);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
        ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
        ASSERT_TRUE(plat::SoundIsNullSink());
    }
    // Runs even when SetUp stopped early, hence the null check on the device. Buffers go before
    // the device, and the forced sink is switched off again for later tests.
    void TearDown() override {
        for (auto* b : buffers_)
            b->Release();
        if (ds_) ds_->Release();
        plat::SoundForceNullSink(false);
    }

    LPDIRECTSOUNDBUFFER Make(int channels, int bits, DWORD rate, DWORD bytes, DWORD flags = kCtrlAll) {
        WAVEFORMATEX f = Pcm(channels, bits, rate);
        DSBUFFERDESC d{};
        d.dwSize = DSBUFFERDESC_SIZE_32BIT;
        d.dwFlags = flags;
        d.dwBufferBytes = bytes;
        d.lpwfxFormat = &f;
        LPDIRECTSOUNDBUFFER b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        // The fixture holds the reference and releases it in TearDown. A test that releases a
        // buffer itself must first take it off this list.
        if (b) buffers_.push_back(b);
        return b;
    }

    // Writes the whole buffer with `sample(frame, channel)` through Lock/Unlock.
    template <class F> void Fill(LPDIRECTSOUNDBUFFER b, int channels, int bits, F sample) {
        DSBCAPS caps{};
        caps.dwSize = sizeof(DSBCAPS);
        ASSERT_EQ(b->GetCaps(&caps), DS_OK);
        void *p1, *p2;
        DWORD n1, n2;
        // A lock of the full length from offset 0 cannot wrap, so there is a single region and the
        // second one must be empty.
        ASSERT_EQ(b->Lock(0, caps.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        ASSERT_EQ(n1, caps.dwBufferBytes);
        ASSERT_EQ(n2, 0u);
        DWORD frames = n1 / (channels * bits / 8);
        for (DWORD i = 0; i < frames; i++)
            for (int c = 0; c < channels; c++) {
                // The sample function gives values in the buffer's own format: 0 to 255 around 128
                // for 8 bits, signed around 0 for 16 bits. Channels are interleaved within a
                // frame.
                int v = sample(i, c);
                if (bits == 8)
                    static_cast<uint8_t*>(p1)[i * channels + c] = (uint8_t)v;
                else
                    static_cast<int16_t*>(p1)[i * channels + c] = (int16_t)v;
            }
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }

    std::vector<float> Mix(DWORD ms) {
        // Two floats for each frame: 20 ms at 44100 Hz are 882 frames or 1764 floats. Dividing
        // before doubling keeps the count even, so no half frame is asked for.
        std::vector<float> out((size_t)plat::SOUND_MIX_RATE * ms / 1000 * 2);
        int frames = plat::SoundMixFor(ms, out.data(), (int)(out.size() / 2));
        EXPECT_EQ((size_t)frames * 2, out.size());
        return out;
    }

    // Averages the magnitude of one channel over the frames from `from` up to but not including
    // `to`, with `to` cut to the data. An empty range gives 0, the same as silence, so a check for
    // silence needs a range that really holds frames.
    static double MeanAbs(const std::vector<float>& v, int channel, size_t from = 0, size_t to = SIZE_MAX) {
        to = std::min(to, v.size() / 2);
        double sum = 0;
        for (size_t i = from; i < to; i++)
            sum += std::fabs(v[2 * i + channel]);
        return to > from ? sum / (double)(to - from) : 0;
    }

    // Counts sign changes between neighbouring frames, with zero taken as positive. A sine changes
    // sign twice a period, so 441 Hz gives 882 a second.
    static int ZeroCrossings(const std::vector<float>& v, int channel) {
        int n = 0;
        for (size_t i = 1; i < v.size() / 2; i++)
            if ((v[2 * (i - 1) + channel] < 0) != (v[2 * i + channel] < 0)) n++;
        return n;
    }

    LPDIRECTSOUND ds_ = nullptr;
    std::vector<LPDIRECTSOUNDBUFFER> buffers_;
};

// A square wave of amplitude 0.5 at the mixer's own rate: every output sample is +-0.5 x gain.
int Square(DWORD frame, int) {
    // Half a period is 50 frames, which makes 441 Hz at 44100. The level is 16384 / 32768 = 0.5.
    return (frame / 50) % 2 ? -16384 : 16384;
}

TEST_F(SoundMixerTest, PlaysAToneAtTheLevelOfItsVolumeAndPan) {
    struct Case {
        // Both are in hundredths of a decibel: -2000 is -20 dB, a gain of 0.1. Pan only weakens
        // the far channel, and the two add up: volume -1000 with pan 1000 leaves the right at -10
        // dB (0.31623) and the left at -20 dB (0.1).
        LONG volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {-2000, 0, 0.1, 0.1},
        {-600, 0, 0.50119, 0.50119},
        {0, -2000, 1.0, 0.1}, // panned left: the right channel loses 20 dB
        {0, 4000, 0.01, 1.0}, // panned right: the left channel loses 40 dB
        {-1000, 1000, 0.1, 0.31623},
        {-10000, 0, 1e-5, 1e-5},
    };
    // One second of sound, while the seven cases together mix only 140 ms, so the loop point is
    // never reached.
    LPDIRECTSOUNDBUFFER b = Make(1, 16, 44100, 44100 * 2);
    Fill(b, 1, 16, Square);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        // The new gain must hold from the first sample on; a gradual change would move the average
        // out of the 0.1 % tolerance.
        std::vector<float> out = Mix(20);
        EXPECT_NEAR(MeanAbs(out, 0), 0.5 * c.left, 0.5 * c.left * 1e-3);
        EXPECT_NEAR(MeanAbs(out, 1), 0.5 * c.right, 0.5 * c.right * 1e-3);
    }
}

TEST_F(SoundMixerTest, KeepsTheChannelsOfAStereoBufferApartAndReadsEightBitsUnsigned) {
    // Left: a square of +-64 around the 8-bit midpoint 128 (0.5); right: the midpoint (silence).
    LPDIRECTSOUNDBUFFER b = Make(2, 8, 44100, 44100 * 2);
    Fill(b, 2, 8, [](DWORD frame, int ch) { return ch == 1 ? 128 : ((frame / 50) % 2 ? 64 : 192); });
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<float> out = Mix(50);
    EXPECT_NEAR(MeanAbs(out, 0), 0.5, 1e-4);
    EXPECT_EQ(MeanAbs(out, 1), 0.0);
}

TEST_F(SoundMixerTest, ANewBufferHoldsSilence) {
    // Silence is 128 in 8 bits but 0 in 16 bits. An 8-bit buffer filled with zeros would play at
    // full negative level instead.
    for (int bits : {8, 16}) {
        LPDIRECTSOUNDBUFFER b = Make(1, bits, 22050, 4000);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
    std::vector<float> out = Mix(50);
    EXPECT_EQ(MeanAbs(out, 0) + MeanAbs(out, 1), 0.0);
}

TEST_F(SoundMixerTest, FrequencyChangesThePitch) {
    // One second of a 441 Hz sine recorded at 22050 Hz: 882 zero crossings a second when played
    // at its own rate.
    LPDIRECTSOUNDBUFFER b = Make(1, 16, 22050, 22050 * 2);
    Fill(b, 1, 16, [](DWORD frame, int) {
        // A period is 50 frames, and the half-frame shift keeps samples off exact zero, where the
        // sign would depend on rounding. One second holds 441 whole periods, so the loop joins
        // without a jump.
        return (int)std::lround(12000 * std::sin(2 * M_PI * 441 * (frame + 0.5) / 22050));
    });
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    struct Case {
        DWORD frequency;
        int crossings;
    } cases[] = {{22050, 882}, {44100, 1764}, {11025, 441}, {DSBFREQUENCY_ORIGINAL, 882}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
        // The tolerance covers crossings won or lost at the ends of the window.
        EXPECT_NEAR(ZeroCrossings(Mix(1000), 0), c.crossings, 3);
    }
    DWORD f = 0;
    ASSERT_EQ(b->GetFrequency(&f), DS_OK);
    // After DSBFREQUENCY_ORIGINAL the buffer reports its real rate, not the constant that was
    // passed in.
    EXPECT_EQ(f, 22050u);
}

TEST_F(SoundMixerTest, ALoopingBufferWrapsAround) {
    // 100 ms at the mixer's rate; 250 ms later the cursor is halfway through its third pass.
    LPDIRECTSOUNDBUFFER b = Make(1, 16, 44100, 4410 * 2);
    Fill(b, 1, 16, Square);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<float> out = Mix(250);
    EXPECT_NEAR(MeanAbs(out, 0, 10584, 11025), 0.5, 1e-4); // the last 10 ms still sound
    DWORD status = 0, play = 1;
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, (DWORD)(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    // 250 ms are 11025 frames; two passes of 4410 leave 2205, at 2 bytes each.
    EXPECT_EQ(play, 2205u * 2);
}

TEST_F(SoundMixerTest, AOneShotBufferStopsAtItsEndAndPlaysAgainFromTheStart) {
    LPDIRECTSOUNDBUFFER b = Make(1, 16, 44100, 4410 * 2);
    Fill(b, 1, 16, Square);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The buffer lasts 4410 frames or 100 ms, so the last 50 ms of the mix must be exactly silent.
    std::vector<float> out = Mix(150);
    EXPECT_NEAR(MeanAbs(out, 0, 0, 4410), 0.5, 1e-4);
    EXPECT_EQ(MeanAbs(out, 0, 4410), 0.0);
    DWORD status = 1, play = 1;
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    // Reaching the end also rewinds the cursor, which is why the next Play needs no
    // SetCurrentPosition.
    EXPECT_EQ(play, 0u);

    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    out = Mix(150);
    EXPECT_NEAR(MeanAbs(out, 0, 0, 4410), 0.5, 1e-4);
    EXPECT_EQ(MeanAbs(out, 0, 4410), 0.0);

    // The same end reached by the driven clock alone.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // One millisecond short of the 100 ms in the buffer it still counts as playing; the next one
    // ends it, without a single sample being mixed.
    plat::ClockAdvance(99);
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, (DWORD)DSBSTATUS_PLAYING);
    plat::ClockAdvance(1);
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
}

TEST_F(SoundMixerTest, PlayCursorFollowsTheDrivenClock) {
    LPDIRECTSOUNDBUFFER b = Make(2, 16, 22050, 22050 * 4); // one second, 4 bytes a frame
    // Starts at 1 so that the zeros below must have been written by the call.
    DWORD play = 1, write = 1;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    plat::ClockAdvance(100);
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    // 100 ms at 22050 Hz are 2205 frames.
    EXPECT_EQ(play, 2205u * 4);
    // While playing, the write cursor runs ahead of the play cursor and stays on a frame boundary.
    EXPECT_GT(write, play);
    EXPECT_EQ(write % 4, 0u);

    // The 2205 frames already played stay as they are; the next 100 ms add 4410 at the new rate.
    ASSERT_EQ(b->SetFrequency(44100), DS_OK); // twice as fast from here
    plat::ClockAdvance(100);
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, (2205u + 4410u) * 4);

    // At 44100 Hz this is 22050 frames, one whole pass, so the cursor ends where it was.
    plat::ClockAdvance(500); // past the end: wraps
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, (2205u + 4410u + 22050u - 22050u) * 4);

    // Stopping keeps the position, unlike running to the end, and the write cursor falls back onto
    // the play cursor.
    ASSERT_EQ(b->Stop(), DS_OK);
    plat::ClockAdvance(300);
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 6615u * 4);
    EXPECT_EQ(write, play);

    ASSERT_EQ(b->SetCurrentPosition(1000), DS_OK);
    ASSERT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 1000u);
    // The position one past the last byte is already out of range.
    EXPECT_EQ(b->SetCurrentPosition(22050 * 4), DSERR_INVALIDPARAM);
}

TEST_F(SoundMixerTest, RefusesValuesOutOfRangeAndKeepsTheOldOnes) {
    LPDIRECTSOUNDBUFFER b = Make(1, 16, 22050, 2000);
    // Values other than the defaults, so the getters further down can tell a kept setting from a
    // reset one.
    ASSERT_EQ(b->SetVolume(-3000), DS_OK);
    ASSERT_EQ(b->SetPan(500), DS_OK);
    ASSERT_EQ(b->SetFrequency(11025), DS_OK);
    for (LONG v : {1L, 4000L, -10001L, (long)INT_MIN})
        EXPECT_EQ(b->SetVolume(v), DSERR_INVALIDPARAM) << v;
    for (LONG p : {10001L, -10001L})
        EXPECT_EQ(b->SetPan(p), DSERR_INVALIDPARAM) << p;
    // One below and one above the permitted range of 100 to 200000 Hz.
    for (DWORD f : {99u, 200001u})
        EXPECT_EQ(b->SetFrequency(f), DSERR_INVALIDPARAM) << f;
    LONG volume = 0, pan = 0;
    DWORD frequency = 0;
    b->GetVolume(&volume);
    b->GetPan(&pan);
    b->GetFrequency(&frequency);
    EXPECT_EQ(volume, -3000);
    EXPECT_EQ(pan, 500);
    EXPECT_EQ(frequency, 11025u);
    // The edges themselves are accepted.
    EXPECT_EQ(b->SetVolume(DSBVOLUME_MIN), DS_OK);
    EXPECT_EQ(b->SetVolume(DSBVOLUME_MAX), DS_OK);
    EXPECT_EQ(b->SetPan(DSBPAN_RIGHT), DS_OK);
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_MAX), DS_OK);

    LPDIRECTSOUNDBUFFER plain = Make(1, 16, 22050, 2000, 0);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(8000), DSERR_CONTROLUNAVAIL);
}

TEST_F(SoundMixerTest, LockGivesTwoRegionsWhenItWrapsPastTheEnd) {
    LPDIRECTSOUNDBUFFER b = Make(1, 8, 22050, 1000);
    void *p1, *p2;
    DWORD n1, n2;
    // 800 + 400 runs 200 bytes past the end of 1000, so the first region covers 800 to 999 and the
    // second 0 to 199.
    ASSERT_EQ(b->Lock(800, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 200u);
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(n2, 200u);
    std::memset(p1, 1, n1);
    std::memset(p2, 2, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    ASSERT_EQ(b->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    const uint8_t* bytes = static_cast<const uint8_t*>(p1);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[199], 2);
    EXPECT_EQ(bytes[200], 128); // untouched silence
    EXPECT_EQ(bytes[799], 128);
    EXPECT_EQ(bytes[800], 1);
    EXPECT_EQ(bytes[999], 1);
    // Only what the caller says it wrote is taken back.
    std::memset(p1, 7, 1000);
    // Only bytes 0 to 9 are committed although the whole region was overwritten: byte 10 still
    // reads 2 in the next lock.
    ASSERT_EQ(b->Unlock(p1, 10, nullptr, 0), DS_OK);
    // The pointers for a second region may be null when the range does not wrap.
    ASSERT_EQ(b->Lock(0, 20, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(p1)[9], 7);
    EXPECT_EQ(static_cast<const uint8_t*>(p1)[10], 2);
    uint8_t foreign[4];
    EXPECT_EQ(b->Unlock(foreign, 4, nullptr, 0), DSERR_INVALIDPARAM);
    // One byte more than was locked is refused, and the refusal leaves the lock open, so the
    // correct Unlock after it still works. Once that has closed the lock, another Unlock is an
    // invalid call.
    EXPECT_EQ(b->Unlock(p1, 21, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, 20, nullptr, 0), DS_OK);
    EXPECT_EQ(b->Unlock(p1, 20, nullptr, 0), DSERR_INVALIDCALL);

    // The offset must lie inside the buffer, and the length must be from 1 up to the buffer size.
    EXPECT_EQ(b->Lock(1000, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundMixerTest, RefusesBufferDescriptionsItCannotPlay) {
    struct Case {
        const char* what;
        // The rows are filled in by position, so the field order here must match the table.
        DWORD size, flags, bytes;
        WORD tag, channels, bits, align;
        DWORD rate;
        HRESULT expected;
    } cases[] = {
        {"36-byte description", 36, 0xE0, 4000, 1, 2, 16, 4, 22050, DS_OK},
        {"native description", sizeof(DSBUFFERDESC), 0x100E0, 4000, 1, 1, 8, 1, 44100, DS_OK},
        {"unknown size", 12, 0xE0, 4000, 1, 1, 16, 2, 22050, DSERR_INVALIDPARAM},
        {"no bytes", 36, 0xE0, 0, 1, 1, 16, 2, 22050, DSERR_INVALIDPARAM},
        {"too many bytes", 36, 0xE0, DSBSIZE_MAX + 1u, 1, 1, 16, 2, 22050, DSERR_INVALIDPARAM},
        {"not PCM", 36, 0xE0, 4000, 2, 1, 16, 2, 22050, DSERR_BADFORMAT},
        {"three channels", 36, 0xE0, 4000, 1, 3, 16, 6, 22050, DSERR_BADFORMAT},
        {"24 bits", 36, 0xE0, 4000, 1, 1, 24, 3, 22050, DSERR_BADFORMAT},
        {"wrong block alignment", 36, 0xE0, 4000, 1, 2, 16, 2, 22050, DSERR_BADFORMAT},
        {"rate too low", 36, 0xE0, 4000, 1, 1, 16, 2, 50, DSERR_BADFORMAT},
        {"primary buffer", 36, DSBCAPS_PRIMARYBUFFER, 4000, 1, 1, 16, 2, 22050, DSERR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The byte rate is worked out from the row's own rate and alignment, so it agrees with
        // them and a refusal comes from the value the row names.
        WAVEFORMATEX f{c.tag, c.channels, c.rate, c.rate * c.align, c.align, c.bits, 0};
        DSBUFFERDESC d{c.size, c.flags, c.bytes, 0, &f, {}};
        // Starts as a non-null pointer, so the null check below shows that a refused call clears
        // it.
        LPDIRECTSOUNDBUFFER b = reinterpret_cast<LPDIRECTSOUNDBUFFER>(&f);
        EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), c.expected);
        if (c.expected == DS_OK) {
            ASSERT_NE(b, nullptr);
            buffers_.push_back(b);
        } else {
            EXPECT_EQ(b, nullptr);
        }
    }
}

TEST_F(SoundMixerTest, ADuplicateSharesTheSoundButNotThePosition) {
    LPDIRECTSOUNDBUFFER b = Make(1, 16, 44100, 4410 * 2);
    Fill(b, 1, 16, Square);
    LPDIRECTSOUNDBUFFER copy = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(b, &copy), DS_OK);
    buffers_.push_back(copy);
    ASSERT_EQ(copy->SetVolume(-2000), DS_OK);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    // 0.5 x 0.1 from the copy alone; the original has the same samples but is not playing and adds
    // nothing.
    EXPECT_NEAR(MeanAbs(Mix(50), 0), 0.05, 1e-4);
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(SoundMixerTest, ReleasingAPlayingBufferTakesItOutOfTheMix) {
    LPDIRECTSOUNDBUFFER b = Make(1, 16, 44100, 4410 * 2);
    Fill(b, 1, 16, Square);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Takes the buffer off the fixture's list first, or TearDown would release it a second time.
    buffers_.clear();
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(MeanAbs(Mix(20), 0), 0.0);
}

TEST(SoundDeviceTest, CreationFailsWithoutADevice) {
    // This switch outlives the test. The checks before it is turned back on are EXPECTs, which do
    // not return early, so later tests find a device again.
    plat::SoundSetDeviceAvailable(false);
    LPDIRECTSOUND ds = reinterpret_cast<LPDIRECTSOUND>(&ds);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
    plat::SoundSetDeviceAvailable(true);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 9), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    ds->Release();
}

} // namespace

namespace {

// The music stream's pattern: a periodic timer refills what was played while the game thread
// changes the volume and the mixer plays.
struct Stream {
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    // Buffer and size are set before the timer starts, and the callback alone moves lastWrite on.
    // The two atomics carry its results to the test thread.
    DWORD bytes = 0;
    DWORD lastWrite = 0;
    std::atomic<int> refills{0};
    std::atomic<bool> failed{false};
};

void CALLBACK Refill(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    Stream* s = reinterpret_cast<Stream*>(user);
    DWORD play = 0;
    if (s->buffer->GetCurrentPosition(&play, nullptr) != DS_OK) s->failed = true;
    // Equal cursors mean there is nothing to refill. A full lap would look the same, so the timer
    // has to run more often than the buffer goes round.
    if (play == s->lastWrite) return;
    // The bytes played since the last refill, across the end if need be: in 105840 bytes, from
    // 100000 to 4000 it is 5840 + 4000 = 9840.
    DWORD length = play > s->lastWrite ? play - s->lastWrite : s->bytes - s->lastWrite + play;
    void *p1, *p2;
    DWORD n1, n2;
    if (s->buffer->Lock(s->lastWrite, length, &p1, &n1, &p2, &n2, 0) != DS_OK) {
        s->failed = true;
        return;
    }
    for (DWORD i = 0; i < n1 / 2; i++)
        static_cast<int16_t*>(p1)[i] = 16384;
    // The second region exists only when the range wraps, otherwise its pointer is null.
    for (DWORD i = 0; p2 && i < n2 / 2; i++)
        static_cast<int16_t*>(p2)[i] = 16384;
    if (s->buffer->Unlock(p1, n1, p2, n2) != DS_OK) s->failed = true;
    // Continues from the play position read above, not from where the cursor is by now; the next
    // call picks up the rest.
    s->lastWrite = (s->lastWrite + length) % s->bytes;
    ++s->refills;
}

TEST_F(SoundMixerTest, ATimerRefillsAPlayingBufferWhileTheGameThreadChangesIt) {
    Stream s;
    // 105840 bytes, which is 1.2 seconds of 16-bit stereo at 22050 Hz.
    s.bytes = 22050 * 4 * 120 / 100;
    s.buffer = Make(2, 16, 22050, s.bytes, kCtrlAll | DSBCAPS_GETCURRENTPOSITION2);
    // The same constant the callback writes, so a refill never alters the sound and any other
    // output level points to a broken mix.
    Fill(s.buffer, 2, 16, [](DWORD, int) { return 16384; });
    ASSERT_EQ(s.buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    UINT id = timeSetEvent(50, 10, Refill, reinterpret_cast<DWORD_PTR>(&s), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    std::vector<float> out(441 * 2);
    for (int i = 0; i < 300; i++) {
        plat::ClockAdvance(10);
        ASSERT_EQ(plat::SoundMixFor(10, out.data(), 441), 441);
        // Changed after each block, so the next one plays at gain 1 or 0.1, giving 0.5 or 0.05.
        ASSERT_EQ(s.buffer->SetVolume(i % 2 ? 0 : -2000), DS_OK);
        // Whatever the interleaving, every sample is the constant at one of the two gains.
        for (float v : out)
            ASSERT_TRUE(std::fabs(v - 0.5f) < 1e-4f || std::fabs(v - 0.05f) < 1e-4f) << v;
    }
    // On a loaded machine the timer thread may not have run yet: the clock is moved on and the
    // count looked at every 10 ms of real time, for at most 5 s.
    for (int i = 0; i < 500 && s.refills == 0; i++) {
        plat::ClockAdvance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The callback holds a pointer to the local `s`, so the timer is ended while `s` still exists.
    EXPECT_EQ(timeKillEvent(id), (MMRESULT)TIMERR_NOERROR);
    EXPECT_FALSE(s.failed);
    EXPECT_GT(s.refills, 0);
}

} // namespace
