/*
 * Checks the wrapping of messages, its inverse, the sliding window of accepted serials, and the
 * receive step that joins them. Message builds a plain message; WrapMessage makes it 8 bytes
 * longer, and UnwrapMessageKeyed restores it and returns a serial word, or 0 when it refuses.
 * Fixed bytes and a plain byte-by-byte wrap serve as references, so a mistake made alike in both
 * directions still shows. The serial window lives in a smCONNECTION and changes with each accepted
 * serial, so the order of serials within a test matters.
 */
#include "net/connection_table.h"
#include "net/protocol.h"
#include "net/received_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The golden arrays below hold for this key byte alone; a change here means working them out
// again.
constexpr BYTE kKey = 0x5A;

// Puts the size at 0, the code at 4 and the body from 8. A body longer than the message is cut, a
// shorter one leaves zeros behind it. The size must be at least 8, since the header is written
// without a check.
std::vector<BYTE> Message(int size, uint32_t code, std::vector<BYTE> body = {}) {
    std::vector<BYTE> m(static_cast<size_t>(size), 0);
    memcpy(m.data(), &size, 4);
    memcpy(m.data() + 4, &code, 4);
    for (size_t i = 0; i < body.size() && 8 + i < m.size(); ++i)
        m[8 + i] = body[i];
    return m;
}

// Expected bytes worked out by hand from the wrapping rules, independently of the code.
const std::vector<BYTE> kWrapped8 = {0x10, 0x00, 0x00, 0x00, 0x9F, 0x00, 0x01, 0x80,
                                     0x10, 0x00, 0x2A, 0x7F, 0x23, 0x68, 0x6E, 0x51};
// Twelve bytes, which exactly fill a 20-byte message after its header; 0xFF, 0x80 and 0x7F
// exercise the high bit.
const std::vector<BYTE> kBody20 = {1, 2, 3, 4, 0xFF, 0x80, 0x7F, 0, 9, 8, 7, 6};
// Size 28 is 20 + 8. The plain bytes from offset 4 on sum to 712, or 0x02C8, which is the low half
// of the second word; 0x03E8 is the counter 1000 and 0x0A11 is w.
const std::vector<BYTE> kWrapped20 = {0x1C, 0x00, 0x00, 0x00, 0xC8, 0x02, 0x01, 0x80, 0xE8, 0x03,
                                      0x11, 0x0A, 0xAB, 0x8B, 0x87, 0xFB, 0x2B, 0xD8, 0x4E, 0x11,
                                      0x8C, 0xD6, 0x3D, 0x57, 0x9D, 0xD6, 0x2A, 0x35};
// The same message with a counter past 2^16: only its low 16 bits travel.
const std::vector<BYTE> kWrapped20Late = {0x1C, 0x00, 0x00, 0x00, 0xC8, 0x02, 0x01, 0x80, 0x0F, 0x00,
                                          0xFE, 0xC0, 0x19, 0x7F, 0x31, 0x03, 0x15, 0x20, 0xE8, 0x75,
                                          0x2A, 0xB2, 0x07, 0xAF, 0xA7, 0x2E, 0x10, 0x49};

struct GoldenCase {
    const char* name;
    std::vector<BYTE> message;
    // The low 16 bits given to WrapMessage beside the tag; they come back as the high half of the
    // serial word.
    DWORD w;
    int counter;
    const std::vector<BYTE>* wrapped;
};

TEST(WrapTest, MatchesTheGoldenBytesAndUnwrapsBack) {
    const GoldenCase cases[] = {
        {"header only", Message(8, 0x48470010), 0x7F2A, 16, &kWrapped8},
        {"with a body", Message(20, 0x50322000, kBody20), 0x0A11, 1000, &kWrapped20},
        {"counter past 2^16", Message(20, 0x50322000, kBody20), 0xC0FE, 65535 + 16, &kWrapped20Late},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sized to the wrapped length and filled with 0xCC, so a byte that WrapMessage leaves
        // unwritten differs in the whole-vector comparison.
        std::vector<BYTE> out(c.message.size() + 8, 0xCC);
        ASSERT_EQ(WrapMessage(kWrapTag | c.w, c.counter, c.message.data(), out.data(), kKey),
                  static_cast<int>(c.message.size() + 8));
        EXPECT_EQ(out, *c.wrapped);

        std::vector<BYTE> back(c.message.size(), 0xCC);
        DWORD serialWord = UnwrapMessageKeyed(c.wrapped->data(), back.data(), kKey);
        // The counter 65551 is 0x1000F and travels as 0x000F, so with w 0xC0FE the third case
        // gives 0xC0FE000F.
        EXPECT_EQ(serialWord, (c.w << 16) | (static_cast<DWORD>(c.counter) & 0xFFFF));
        EXPECT_EQ(back, c.message);
    }
}

TEST(WrapTest, RefusesMessagesOutsideEightTo8175Bytes) {
    std::vector<BYTE> out(kMaxMessageSize + 16);
    for (int size : {0, 7, -8, 8176, 9000}) {
        // Message needs 8 bytes for its header, so the sizes 0, 7 and -8 get an 8-byte buffer; the
        // next line then writes the size under test into it.
        std::vector<BYTE> m = Message(size > 8 && size < 9001 ? size : 8, 1);
        memcpy(m.data(), &size, 4);
        EXPECT_EQ(WrapMessage(kWrapTag, 16, m.data(), out.data(), kKey), 0) << size;
    }
    std::vector<BYTE> longest = Message(kMaxWrappedInner, 0x48470099);
    EXPECT_EQ(WrapMessage(kWrapTag, 16, longest.data(), out.data(), kKey), kMaxWrappedInner + 8);
}

TEST(WrapTest, RoundTripsEverySizeAndCounterShape) {
    std::vector<BYTE> out(kMaxMessageSize), back(kMaxMessageSize);
    for (int size : {8, 9, 12, 13, 255, 256, 1000, 4097, 8000, kMaxWrappedInner}) {
        for (int counter : {16, 17, 4095, 65535, 65536, 1 << 30}) {
            std::vector<BYTE> m = Message(size, 0x6032AB00u + static_cast<uint32_t>(size));
            for (int i = 8; i < size; ++i)
                m[static_cast<size_t>(i)] = static_cast<BYTE>(i * 7 + counter);
            // The high byte 0x7F keeps the serial word from being 0, the value that means refusal,
            // even when the low half of the counter is 0: 65536 gives w 0x7F01 and the serial word
            // 0x7F010000.
            const DWORD w = (0x7Fu << 8) | static_cast<DWORD>(counter % 255);
            ASSERT_EQ(WrapMessage(kWrapTag | w, counter, m.data(), out.data(), 0xA5), size + 8);
            DWORD serialWord = UnwrapMessageKeyed(out.data(), back.data(), 0xA5);
            ASSERT_NE(serialWord, 0u) << size << " " << counter;
            ASSERT_EQ(memcmp(back.data(), m.data(), static_cast<size_t>(size)), 0) << size << " " << counter;
        }
    }
}

// The wrapping rules one byte at a time, as they are written down: the optimised code must give the
// same bytes for every length, including the long ones whose offsets and sums no golden case reaches.
std::vector<BYTE> WrapByTheRules(const std::vector<BYTE>& m, DWORD w, int c, BYTE k) {
    const int length = static_cast<int>(m.size());
    std::vector<BYTE> out(m.size() + 8, 0);
    // Both running values keep their low 8 bits. For length 20, counter 1000 and w 0x0A11, d is 20
    // + 62 = 0x52 and e is 0x11 + 0xE8 = 0xF9; the first code byte is 0, so the first scrambled
    // byte is 0xAB, as in kWrapped20.
    BYTE d = static_cast<BYTE>(length + (c >> 4));
    BYTE e = static_cast<BYTE>(w + static_cast<DWORD>(c));
    uint16_t sum = 0;
    // Starts at 4 because the inner size is not scrambled: it follows from the outer size, and the
    // serial word takes its place in the output.
    for (int i = 4; i < length; ++i) {
        // Each output byte carries over into the next one, so d, e and the output have to be
        // computed strictly in index order.
        e = static_cast<BYTE>(e ^ d ^ m[static_cast<size_t>(i)]);
        out[static_cast<size_t>(i + 8)] = e;
        d = static_cast<BYTE>(d + i * (i >> 1));
        // Taken over the plain bytes and cut to 16 bits; with 0xFF bytes it wraps after 257 of
        // them, which the longer sizes below reach.
        sum = static_cast<uint16_t>(sum + m[static_cast<size_t>(i)]);
        // Applied after the byte is stored, so the key affects the output from the second
        // scrambled byte on.
        e = static_cast<BYTE>(e ^ k);
    }
    const int32_t size = length + 8;
    const DWORD codeWord = 0x80010000u | sum;
    const DWORD serialWord = ((w & 0xFFFF) << 16) | (static_cast<DWORD>(c) & 0xFFFF);
    memcpy(out.data(), &size, 4);
    memcpy(out.data() + 4, &codeWord, 4);
    memcpy(out.data() + 8, &serialWord, 4);
    return out;
}

TEST(WrapTest, GivesTheBytesOfTheStepByStepRulesAtEveryLength) {
    struct Fill {
        const char* name;
        BYTE (*byte)(int i, int size);
    };
    const Fill fills[] = {
        {"all 0xFF (the largest sums)", [](int, int) -> BYTE { return 0xFF; }},
        {"mixed", [](int i, int size) { return static_cast<BYTE>(i * 131 + (i >> 3) + size); }},
    };
    std::vector<BYTE> out(kMaxMessageSize), back(kMaxMessageSize);
    for (const Fill& f : fills) {
        for (int size : {8, 12, 13, 20, 21, 523, 524, 1037, 4096, 8000, kMaxWrappedInner}) {
            for (int counter : {16, 300, 65551}) {
                SCOPED_TRACE(testing::Message() << f.name << " size " << size << " counter " << counter);
                std::vector<BYTE> m = Message(size, 0x48470000u + static_cast<uint32_t>(counter));
                for (int i = 8; i < size; ++i)
                    m[static_cast<size_t>(i)] = f.byte(i, size);
                const DWORD w = (0x3Du << 8) | static_cast<DWORD>(counter % 255);
                const std::vector<BYTE> expected = WrapByTheRules(m, w, counter, 0xC3);
                ASSERT_EQ(WrapMessage(kWrapTag | w, counter, m.data(), out.data(), 0xC3), size + 8);
                // The buffer is longer than most messages here, so the comparison is limited to
                // the size + 8 bytes of the reference.
                ASSERT_EQ(memcmp(out.data(), expected.data(), expected.size()), 0);
                ASSERT_NE(UnwrapMessageKeyed(expected.data(), back.data(), 0xC3), 0u);
                ASSERT_EQ(memcmp(back.data(), m.data(), m.size()), 0);
            }
        }
    }
}

TEST(UnwrapTest, RefusesAChangedMessage) {
    std::vector<BYTE> back(64);
    // The last scrambled byte feeds only its own decoded byte, so its change always shows in the sum.
    std::vector<BYTE> lastByte = kWrapped20;
    lastByte.back() ^= 0x10;
    EXPECT_EQ(UnwrapMessageKeyed(lastByte.data(), back.data(), kKey), 0u);
    std::vector<BYTE> sum = kWrapped20;
    // Changes the stored sum from 0x02C8 to 0x02C9 while the scrambled bytes stay intact, so the
    // refusal comes from the comparison of sums.
    sum[4] ^= 0x01;
    EXPECT_EQ(UnwrapMessageKeyed(sum.data(), back.data(), kKey), 0u);
    // A different key byte decodes to other bytes.
    EXPECT_EQ(UnwrapMessageKeyed(kWrapped20.data(), back.data(), kKey ^ 0x01), 0u);
}

TEST(UnwrapTest, InnerLengthOfFourOrLessUnwrapsOnlyWithAZeroSum) {
    std::vector<BYTE> back(16, 0xCC);
    // Size 12: four inner bytes, none of them decoded.
    std::vector<BYTE> zero = {12, 0, 0, 0, 0x00, 0x00, 0x01, 0x80, 0x10, 0x00, 0x2A, 0x7F};
    // The last four bytes read as a little-endian word, handed back although there was nothing to
    // decode.
    EXPECT_EQ(UnwrapMessageKeyed(zero.data(), back.data(), kKey), 0x7F2A0010u);
    int32_t restored;
    memcpy(&restored, back.data(), 4);
    // The inner size is the outer size less 8, here 12 - 8.
    EXPECT_EQ(restored, 4);
    std::vector<BYTE> nonZero = zero;
    // No decoded bytes means a computed sum of 0, which a stored 1 no longer matches.
    nonZero[4] = 0x01;
    EXPECT_EQ(UnwrapMessageKeyed(nonZero.data(), back.data(), kKey), 0u);
}

TEST(UnwrapTest, RefusesSizesThatCannotHoldTheSerialWordOrOneBuffer) {
    std::vector<BYTE> wrapped(kMaxMessageSize + 64, 0), back(kMaxMessageSize + 64);
    // A wrapped message needs 12 bytes to reach the end of its serial word, so 11 is the largest
    // size that is too small. 0x7FFFFFFF has to be refused by the size field, before the bytes it
    // claims are read.
    for (int size : {-1, 0, 8, 11, kMaxMessageSize + 1, 0x7FFFFFFF}) {
        memcpy(wrapped.data(), &size, 4);
        EXPECT_EQ(UnwrapMessageKeyed(wrapped.data(), back.data(), kKey), 0u) << size;
    }
}

class SerialWindowTest : public ::testing::Test {
  protected:
    // Fresh for each test, so no serial has been seen at the start.
    smCONNECTION c{};
};

TEST_F(SerialWindowTest, RefusesReplaysAndSerialsMoreThanSixteenBehind) {
    struct Step {
        int serial;
        int accepted;
    };
    // The steps share one window and depend on their order: 40 raises the highest serial from 17,
    // and only then are 24 and 23 judged as 16 and 17 behind. 39 arrives late but unseen, so it
    // passes.
    const Step steps[] = {
        {16, 1}, {17, 1}, {17, 0}, // a replay
        {40, 1}, {24, 1}, {23, 0}, // 16 behind is kept, 17 behind is not
        {22, 0}, {39, 1}, {16, 0}, // 16 was seen and is old as well
        {41, 1}, {40, 0},          // seen
    };
    for (const Step& s : steps)
        EXPECT_EQ(c.AcceptSerial(s.serial), s.accepted) << s.serial;
}

TEST_F(SerialWindowTest, KeepsAcceptingAfterTheSixteenBitCounterWraps) {
    int refused = 0;
    // After 65535 the masked serials start again at 0 and run up to 4463; they must count as
    // newer, not as far behind.
    for (int counter = kFirstSendSerial; counter < 70000; ++counter)
        refused += !c.AcceptSerial(counter & 0xFFFF);
    EXPECT_EQ(refused, 0);
    // Near the wrap, 65530 lies 16 behind 10 on the circle, 65529 lies 17 behind.
    smCONNECTION d{};
    // Leaves 10 as the highest serial, which stands for 65546 on the unwrapped count; 65546 -
    // 65530 is 16.
    for (int s : {65520, 65530, 65535, 0, 5, 10})
        ASSERT_EQ(d.AcceptSerial(s), 1) << s;
    EXPECT_EQ(d.AcceptSerial(65529), 0);
    // 15 behind and not seen before, so it passes although it is numerically far above 10.
    EXPECT_EQ(d.AcceptSerial(65531), 1);
}

TEST_F(SerialWindowTest, TheFirstSerialIsAcceptedWhateverItsValue) {
    // With no highest serial yet there is nothing to measure against; from here on 39990 is 10
    // behind and 39980 is 20 behind.
    EXPECT_EQ(c.AcceptSerial(40000), 1);
    EXPECT_EQ(c.AcceptSerial(39990), 1);
    EXPECT_EQ(c.AcceptSerial(39980), 0);
}

TEST_F(SerialWindowTest, RemembersOnlyTheLastSixteen) {
    // Seventeen serials, 100 to 116, one more than the history holds, so the first drops out.
    for (int s = 100; s < 117; ++s)
        ASSERT_EQ(c.AcceptSerial(s), 1);
    EXPECT_EQ(c.IsSerialSeen(100), 0); // pushed out of the history (and too old anyway)
    EXPECT_EQ(c.IsSerialSeen(101), 1);
    EXPECT_EQ(c.IsSerialSeen(116), 1);
}

// The receive checks a message passes on its way to the handlers, in the order it arrives on one
// connection. Each wrapped message is built by the send side's own wrap (key byte 0x5A).
TEST(ReceiveChecksTest, OpenOnlyWholeWrappedMessagesWithFreshSerialsAndPassPlainOnes) {
    // OpenReceivedMessage takes no key argument, so the messages are wrapped with the shared key
    // byte rather than with kKey.
    const BYTE key = ProtocolKeyByte;
    auto wrap = [&](const std::vector<BYTE>& m, int counter) {
        std::vector<BYTE> out(m.size() + kWrapGrowth);
        WrapMessage(kWrapTag | 0x7F2A, counter, m.data(), out.data(), key);
        return out;
    };
    // Size 12, sum 0: the unwrap itself gives the serial word (four inner bytes, none decoded).
    const std::vector<BYTE> headless = {12, 0, 0, 0, 0x00, 0x00, 0x01, 0x80, 0x30, 0x00, 0x2A, 0x7F};
    // Serial 20 is new when this case runs, after 16 and 17, so its refusal can come only from the
    // changed byte.
    std::vector<BYTE> changed = wrap(Message(20, 0x48470040, kBody20), 20);
    changed.back() ^= 0x04; // the last scrambled byte feeds only its own decoded byte
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        // Points into header, body or plain, which must outlive the table; the address of plain
        // also tells the last check that no wrapping is expected.
        const BYTE* opened; // the expected message, null when refused
        int size;
    };
    const std::vector<BYTE> header = Message(8, 0x48470011);
    const std::vector<BYTE> body = Message(20, 0x48470040, kBody20);
    const std::vector<BYTE> plain = Message(16, 0x48470099);
    // The cases run on one connection, so their order is part of the test. The headless message
    // carries serial 48, yet 24 is accepted later as 16 below 40: a refused message must not move
    // the window.
    const Case cases[] = {
        {"a header-only message", wrap(header, 16), header.data(), 8},
        {"a message with a body", wrap(body, 17), body.data(), 20},
        {"the same serial again", wrap(body, 17), nullptr, 0},
        {"a changed scrambled byte", changed, nullptr, 0},
        {"an inner message shorter than its header", headless, nullptr, 0},
        {"the reserved form", Message(20, kAltWrapTag | 0x1234), nullptr, 0},
        {"a newer serial", wrap(body, 40), body.data(), 20},
        {"a serial 17 below the highest", wrap(body, 23), nullptr, 0},
        {"a serial 16 below the highest", wrap(body, 24), body.data(), 20},
        {"a plain message", plain, plain.data(), 16},
    };
    // Shows that the unwrap alone accepts this message, so its refusal below comes from the
    // receive step's own check.
    ASSERT_EQ(UnwrapMessageKeyed(headless.data(), std::vector<BYTE>(16).data(), key), 0x7F2A0030u);
    auto link = std::make_unique<smCONNECTION>();
    auto record = std::make_unique<smRECV_RECORD>();
    std::vector<BYTE> out(kSendAreaSize, 0xEE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memcpy(record->data, c.bytes.data(), c.bytes.size());
        record->size = static_cast<int32_t>(c.bytes.size());
        // Starts at -1, neither of the two expected values, so an output left unset fails the
        // check.
        int size = 0, wrapped = -1;
        const BYTE* opened = OpenReceivedMessage(record.get(), link.get(), out.data(), &size, &wrapped);
        if (!c.opened) {
            EXPECT_EQ(opened, nullptr);
            continue;
        }
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(std::vector<BYTE>(opened, opened + size), std::vector<BYTE>(c.opened, c.opened + c.size));
        EXPECT_EQ(wrapped, c.opened == plain.data() ? 0 : 1);
    }
}

} // namespace
