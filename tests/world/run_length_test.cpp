/*
 * Checks the zero-run packer and its unpacker against hand-built streams, by a round trip and with
 * damaged input. A stream is a 4-byte total that counts itself, followed by runs: a control byte
 * with the top bit set stands for as many zeros as its low 7 bits say, and one without it is
 * followed by that many literal bytes. Pack drives the encoder and Stream builds the bytes
 * independently of it, so each direction is held to the format and not just to the other
 * direction.
 */
#include "world/run_length.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The buffer has 16 bytes more than the bound and starts as 0xEE, so a byte the encoder counts but
// does not write shows up in a comparison instead of passing for a zero.
Bytes Pack(const Bytes& in, int limit = RLE_DEFAULT_LIMIT) {
    Bytes out(GetRLEPackedBound(static_cast<int>(in.size())) + 16, 0xEE);
    const int n = EncodeRLELimit(in.data(), out.data(), static_cast<int>(in.size()), limit);
    out.resize(n);
    return out;
}

// Reserves the 4 bytes of the total first and fills them once the length is known. The total
// includes them, so Stream({0x81}) holds 5 and Stream({}) holds 4.
Bytes Stream(std::initializer_list<uint8_t> runs) {
    Bytes s(4);
    s.insert(s.end(), runs);
    const int32_t total = static_cast<int32_t>(s.size());
    std::memcpy(s.data(), &total, 4);
    return s;
}

TEST(RunLengthTest, PacksByteExact) {
    const Bytes nonZero200 = [] {
        Bytes b(200);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<uint8_t>(1 + i % 200);
        return b;
    }();
    // Each row is used in both directions: in must pack to packed, and packed must unpack to in.
    // The 548 zeros take four full runs of 127 (0xFF) and one of 40 (0xA8).
    struct Case {
        const char* what;
        Bytes in, packed;
    } cases[] = {
        {"548 zeros", Bytes(548, 0), Stream({0xFF, 0xFF, 0xFF, 0xFF, 0xA8})},
        {"a lone zero stays in the literal run", {0x41, 0, 0x42}, Stream({3, 0x41, 0, 0x42})},
        {"two zeros make a zero run", {0x41, 0, 0, 0x42}, Stream({1, 0x41, 0x82, 1, 0x42})},
        {"a zero in the last place is a run", {0x41, 0}, Stream({1, 0x41, 0x81})},
        {"one zero alone", {0}, Stream({0x81})},
        {"empty input", {}, Stream({})},
        {"200 non-zero bytes", nonZero200,
         [&] {
             // A literal run also holds 127 bytes at most, so 200 bytes split into 127 (0x7F) and
             // 73 (0x49). The total written here counts only 5 bytes and has to be rewritten after
             // the rest is appended.
             Bytes s = Stream({0x7F});
             s.insert(s.end(), nonZero200.begin(), nonZero200.begin() + 127);
             s.push_back(0x49);
             s.insert(s.end(), nonZero200.begin() + 127, nonZero200.end());
             const int32_t total = static_cast<int32_t>(s.size());
             std::memcpy(s.data(), &total, 4);
             return s;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pack(c.in), c.packed) << c.what;
        Bytes out(c.in.size() + 8, 0xCD);
        // Starts at -1 so that the empty stream's 0 must come from the decoder.
        int produced = -1;
        EXPECT_EQ(DecodeRLELimit(c.packed.data(), static_cast<int>(c.packed.size()), out.data(),
                                 static_cast<int>(c.in.size()), &produced),
                  static_cast<int>(c.packed.size()))
            << c.what;
        EXPECT_EQ(produced, static_cast<int>(c.in.size())) << c.what;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + c.in.size()), c.in) << c.what;
        EXPECT_EQ(out[c.in.size()], 0xCD) << c.what << ": nothing written past the output";
    }
    EXPECT_EQ(Pack(nonZero200).size(), 206u);
}

// The values run from 1 to 255 and never give a zero, so nothing can be shortened: 4 for the
// total, 5 control bytes and 548 literals make 557, which the bound has to match exactly.
TEST(RunLengthTest, A548ByteRecordPacksIntoAt557Bytes) {
    Bytes worst(548);
    for (size_t i = 0; i < worst.size(); ++i)
        worst[i] = static_cast<uint8_t>(1 + i % 255);
    EXPECT_EQ(Pack(worst).size(), 557u);
    EXPECT_EQ(GetRLEPackedBound(548), 557);
}

TEST(RunLengthTest, RoundTripsMixedData) {
    Bytes in(4000);
    uint32_t x = 12345;
    for (uint8_t& b : in) {
        x = x * 1103515245u + 12345u;
        // About three bytes in five become zero, which mixes zero runs, lone zeros and literals.
        // The fixed seed gives the same data on every run.
        b = (x >> 16) % 5 < 3 ? 0 : static_cast<uint8_t>(x >> 24);
    }
    const Bytes packed = Pack(in);
    Bytes out(in.size());
    EXPECT_EQ(DecodeRLELimit(packed.data(), static_cast<int>(packed.size()), out.data(),
                             static_cast<int>(out.size())),
              static_cast<int>(packed.size()));
    EXPECT_EQ(out, in);
}

TEST(RunLengthTest, PackingIntoASmallLimitKeepsAWellFormedFront) {
    Bytes in(300);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(1 + i % 200);
    // 4 leaves room for the total alone. 132 fits the total, a control byte and a full run of 127;
    // 133 adds room for just the next control byte, and 134 for one literal after it.
    for (int limit : {4, 5, 6, 50, 132, 133, 134}) {
        const Bytes packed = Pack(in, limit);
        EXPECT_LE(static_cast<int>(packed.size()), limit < 4 ? 4 : limit) << limit;
        int32_t total;
        std::memcpy(&total, packed.data(), 4);
        EXPECT_EQ(total, static_cast<int32_t>(packed.size())) << limit;
        Bytes out(in.size(), 0);
        int produced = 0;
        EXPECT_EQ(DecodeRLELimit(packed.data(), total, out.data(), static_cast<int>(out.size()), &produced),
                  total);
        // Whatever was packed has to be a true prefix of the input, however short.
        EXPECT_EQ(Bytes(out.begin(), out.begin() + produced), Bytes(in.begin(), in.begin() + produced))
            << limit;
    }
    // At the start of a literal run the limit leaves an empty literal run.
    EXPECT_EQ(Pack(in, 5), Stream({0}));
}

// Without an explicit limit a stream unpacks whole: the 548-byte record of zeros, and runs past
// a limit the caller did not ask for.
TEST(RunLengthTest, UnpackingWithTheDefaultLimitReadsTheWholeStream) {
    const struct {
        const char* what;
        Bytes stream;
        int produced;
    } cases[] = {
        {"a record of zeros", {9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xA8}, 548},
        {"a lone zero inside a literal run", {8, 0, 0, 0, 3, 0x41, 0, 0x42}, 3},
        {"an empty stream", {4, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out(600, 0xCD);
        int produced = -1;
        EXPECT_EQ(DecodeRLE(c.stream.data(), int(c.stream.size()), out.data(), &produced),
                  int(c.stream.size()));
        EXPECT_EQ(produced, c.produced);
    }
}

// Both directions stop at 524287 bytes by default: a stream packed whole never grows past it, and
// a stream that would unpack to more fills exactly that much.
TEST(RunLengthTest, TheDefaultLimitIs524287BytesBothWays) {
    const Bytes literal(600000, 0x41);
    // Large enough for the whole input packed, so it is the default limit and not the buffer that
    // stops the encoder.
    Bytes packed(600000 + 600000 / 127 + 16, 0);
    EXPECT_EQ(EncodeRLE(literal.data(), packed.data(), int(literal.size())), 524287);

    Bytes zeros = {0, 0, 0, 0};
    for (int run = 0; run < 4129; ++run) // 4129 x 127 = 524383 zeros asked for
        zeros.push_back(0xFF);
    const int32_t total = int32_t(zeros.size());
    std::memcpy(zeros.data(), &total, 4);
    Bytes out(524288 + 64, 0xCD);
    int produced = -1;
    // 4128 full runs give 524256 zeros, so the last run is cut to 31 of its 127. Index 524286 is
    // then the last byte written.
    DecodeRLE(zeros.data(), int(zeros.size()), out.data(), &produced);
    EXPECT_EQ(produced, 524287);
    EXPECT_EQ(out[524286], 0);
    EXPECT_EQ(out[524287], 0xCD);
}

TEST(RunLengthTest, HostileStreamsNeverWritePastTheLimitNorReadPastTheStream) {
    struct Case {
        const char* what;
        Bytes stream;
        int available; // bytes the stream came in
        int limit;
        // On a cut run, consumed counts only what was used: the literal run of 5 with a limit of 3
        // takes 4 + 1 + 3 = 8 bytes. A rejected total gives -1 and produces 0.
        int consumed, produced;
    } cases[] = {
        {"a total below the header", {2, 0, 0, 0, 0x85}, 5, 16, -1, 0},
        {"a negative total", {0xFF, 0xFF, 0xFF, 0xFF, 0x85}, 5, 16, -1, 0},
        {"a total beyond the bytes given", Stream({0x85}), 4, 16, -1, 0},
        {"fewer than 4 bytes", {5, 0}, 2, 16, -1, 0},
        {"zero runs beyond the limit", Stream({0xFF, 0xFF}), 6, 10, 5, 10},
        {"a literal run beyond the limit", Stream({5, 1, 2, 3, 4, 5}), 10, 3, 8, 3},
        {"a literal run cut by the total", Stream({9, 1, 2}), 7, 16, 7, 2},
        {"an empty zero run and an empty literal run", Stream({0x80, 0, 0x82}), 7, 16, 7, 2},
    };
    for (const Case& c : cases) {
        Bytes padded = c.stream;
        // The padding value occurs in none of the streams, so finding it in the output proves a
        // read beyond the given bytes.
        padded.resize(c.stream.size() + 64, 0x77); // bytes after the stream must not be read
        Bytes out(c.limit + 32, 0xCD);
        int produced = -1;
        EXPECT_EQ(DecodeRLELimit(padded.data(), c.available, out.data(), c.limit, &produced), c.consumed)
            << c.what;
        EXPECT_EQ(produced, c.produced) << c.what;
        for (size_t i = c.produced; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xCD) << c.what << " wrote byte " << i;
        for (int i = 0; i < c.produced; ++i)
            EXPECT_NE(out[i], 0x77) << c.what << ": read past the stream";
    }
}

} // namespace
