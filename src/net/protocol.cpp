#include "net/protocol.h"

#include <array>
#include <cstring>

BYTE ProtocolKeyByte = kDefaultProtocolKeyByte;

namespace {

// The running offset of the scramble: at byte i it is d0 + sum of j * (j >> 1) for j = 4..i-1,
// modulo 256. The sum does not depend on the message, so it is a table.
constexpr std::array<BYTE, kMaxMessageSize> MakeOffsets() {
    std::array<BYTE, kMaxMessageSize> t{};
    unsigned d = 0;
    for (int i = 4; i < kMaxMessageSize; ++i) {
        t[static_cast<size_t>(i)] = static_cast<BYTE>(d);
        d += static_cast<unsigned>(i * (i >> 1));
    }
    return t;
}
constexpr std::array<BYTE, kMaxMessageSize> kOffsets = MakeOffsets();

int32_t ReadInt(const void* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}
DWORD ReadWord(const void* p) {
    DWORD v;
    memcpy(&v, p, 4);
    return v;
}
void WriteWord(void* p, DWORD v) {
    memcpy(p, &v, 4);
}

// Eight bytes at a time: the offsets are added byte by byte without carries between bytes, and
// the byte sum is kept in four 16-bit lanes that are emptied before they can overflow.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;
constexpr uint64_t kLanes = 0x00FF00FF00FF00FFull;
constexpr int kLaneFlush = 64; // 64 x 510 fits 16 bits

uint64_t Load64(const BYTE* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}
void Store64(BYTE* p, uint64_t v) {
    memcpy(p, &v, 8);
}
uint64_t AddBytes(uint64_t a, uint64_t b) {
    return ((a & ~kHigh) + (b & ~kHigh)) ^ ((a ^ b) & kHigh);
}
uint64_t LaneSums(uint64_t v) {
    return (v & kLanes) + ((v >> 8) & kLanes);
}
DWORD FoldLanes(uint64_t lanes) {
    return static_cast<DWORD>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) +
                              (lanes >> 48));
}

} // namespace

int WrapMessage(DWORD tagAndW, int counter, const void* message, void* output, BYTE key) {
    const BYTE* m = static_cast<const BYTE*>(message);
    BYTE* out = static_cast<BYTE*>(output);
    const int length = ReadInt(m);
    if (length < static_cast<int>(sizeof(smPACKET_HEADER)) || length > kMaxWrappedInner) return 0;
    const DWORD w = tagAndW & 0xFFFF;
    const BYTE d0 = static_cast<BYTE>(length + (counter >> 4));
    BYTE e = static_cast<BYTE>(w + static_cast<DWORD>(counter));
    DWORD sum = 0;
    int i = 4;
    // Each wrapped byte is the previous one XOR K XOR the offset XOR the message byte: a running
    // XOR, taken eight bytes at a time.
    if (length >= 4 + 1 + 8) {
        BYTE x = static_cast<BYTE>(e ^ static_cast<BYTE>(d0 + kOffsets[4]) ^ m[4]);
        out[12] = x;
        sum += m[4];
        const uint64_t d8 = d0 * kOnes, k8 = key * kOnes;
        uint64_t lanes = 0;
        int steps = 0;
        for (i = 5; i + 8 <= length; i += 8) {
            const uint64_t mb = Load64(m + i);
            uint64_t run = k8 ^ AddBytes(d8, Load64(kOffsets.data() + i)) ^ mb;
            run ^= run << 8;
            run ^= run << 16;
            run ^= run << 32;
            run ^= x * kOnes;
            Store64(out + i + 8, run);
            x = static_cast<BYTE>(run >> 56);
            lanes += LaneSums(mb);
            if (++steps == kLaneFlush) {
                sum += FoldLanes(lanes);
                lanes = 0;
                steps = 0;
            }
        }
        sum += FoldLanes(lanes);
        e = static_cast<BYTE>(x ^ key);
    }
    for (; i < length; ++i) {
        const BYTE x = static_cast<BYTE>(e ^ static_cast<BYTE>(d0 + kOffsets[static_cast<size_t>(i)]) ^ m[i]);
        out[i + 8] = x;
        e = static_cast<BYTE>(x ^ key);
        sum += m[i];
    }
    WriteWord(out, static_cast<DWORD>(length + kWrapGrowth));
    WriteWord(out + 4, kWrapTag | (sum & 0xFFFF));
    WriteWord(out + 8, (w << 16) | (static_cast<DWORD>(counter) & 0xFFFF));
    return length + kWrapGrowth;
}

int WrapMessageFixed(DWORD tagAndW, int counter, const void* message, void* output) {
    return WrapMessage(tagAndW, counter, message, output, ProtocolKeyByte);
}

DWORD UnwrapMessageKeyed(const void* wrapped, void* output, BYTE key) {
    const BYTE* in = static_cast<const BYTE*>(wrapped);
    BYTE* out = static_cast<BYTE*>(output);
    const int size = ReadInt(in);
    // The serial word must lie inside the message, and the inner message inside one buffer.
    if (size < static_cast<int>(sizeof(smPACKET_WRAPPED)) || size > kMaxMessageSize) return 0;
    const DWORD codeWord = ReadWord(in + 4);
    const DWORD serialWord = ReadWord(in + 8);
    const int length = size - kWrapGrowth;
    const BYTE d0 = static_cast<BYTE>((serialWord >> 4) + static_cast<DWORD>(length));
    const BYTE e0 = static_cast<BYTE>((serialWord >> 16) + serialWord);
    DWORD sum = 0;
    if (length > 4) {
        // Each key byte is the previous wrapped byte XOR K, so every byte decodes on its own.
        BYTE o = static_cast<BYTE>(static_cast<BYTE>(d0 + kOffsets[4]) ^ in[12] ^ e0);
        out[4] = o;
        sum += o;
        int i = 5;
        const uint64_t d8 = d0 * kOnes, k8 = key * kOnes;
        uint64_t lanes = 0;
        int steps = 0;
        for (; i + 8 <= length; i += 8) {
            const uint64_t ob =
                AddBytes(d8, Load64(kOffsets.data() + i)) ^ Load64(in + i + 8) ^ Load64(in + i + 7) ^ k8;
            Store64(out + i, ob);
            lanes += LaneSums(ob);
            if (++steps == kLaneFlush) {
                sum += FoldLanes(lanes);
                lanes = 0;
                steps = 0;
            }
        }
        sum += FoldLanes(lanes);
        for (; i < length; ++i) {
            o = static_cast<BYTE>(static_cast<BYTE>(d0 + kOffsets[static_cast<size_t>(i)]) ^ in[i + 8] ^
                                  in[i + 7] ^ key);
            out[i] = o;
            sum += o;
        }
    }
    WriteWord(out, static_cast<DWORD>(length));
    if ((sum & 0xFFFF) != (codeWord & 0xFFFF)) return 0;
    return serialWord;
}

DWORD UnwrapMessage(const void* wrapped, void* output) {
    return UnwrapMessageKeyed(wrapped, output, ProtocolKeyByte);
}

int IsSerialInHistory(const int32_t* history, int32_t count, int serial) {
    const int32_t recorded = count < 0 || count > kSerialWindow ? kSerialWindow : count;
    for (int32_t k = 0; k < recorded; ++k)
        if (history[k] == serial) return 1;
    return 0;
}

int IsSerialTooOld(int32_t highest, int32_t count, int serial) {
    if (count == 0) return 0;
    // How far serial lies behind highest on the 16-bit circle; ahead counts as negative.
    const int behind = static_cast<int16_t>(static_cast<uint16_t>(highest - serial));
    return behind > kSerialWindow ? 1 : 0;
}

void RecordSerialInHistory(int32_t* history, int32_t* count, int32_t* highest, int serial) {
    const bool first = *count == 0;
    history[static_cast<uint32_t>(*count) % kSerialWindow] = serial;
    *count = *count == INT32_MAX ? kSerialWindow : *count + 1;
    if (first || static_cast<int16_t>(static_cast<uint16_t>(serial - *highest)) > 0)
        *highest = serial & 0xFFFF;
}

// FNV-1a over the bytes: cheap, order-sensitive, and the same on every build.
DWORD MakeCheckWord(const void* bytes, int length) {
    const BYTE* p = static_cast<const BYTE*>(bytes);
    DWORD h = 0x811C9DC5u;
    for (int i = 0; i < length; ++i)
        h = (h ^ p[i]) * 0x01000193u;
    return h;
}

uint64_t MakeCheckWord64(const void* bytes, int length) {
    const BYTE* p = static_cast<const BYTE*>(bytes);
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < length; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

int32_t MakeQuestAnswerCheck(int step, int32_t experience) {
    // Unsigned arithmetic: both sides wrap the same way for any experience.
    const uint32_t e = static_cast<uint32_t>(experience);
    const uint32_t s = static_cast<uint32_t>(step);
    const uint32_t v = (e * 3u + s * 0x1F3u + 0x5A17u) ^ (e >> 7) ^ (s << 16);
    return static_cast<int32_t>(v);
}

int32_t MakeItemThrowCheck(int32_t count, int32_t checksum) {
    const int32_t words[2] = {count, checksum};
    return static_cast<int32_t>(MakeCheckWord(words, sizeof words));
}

int32_t MakeItemReceiptCheck(int32_t gold, int32_t checksum, uint32_t code) {
    const int32_t words[3] = {gold, checksum, static_cast<int32_t>(code)};
    return static_cast<int32_t>(MakeCheckWord(words, sizeof words));
}

int GetRelayedMessage(const void* relay, int relaySize, const BYTE** carried) {
    return ReadRelay(relay, relaySize, kMaxWrappedInner, carried);
}

int32_t MakeTradePotionCheck(int32_t checksum, int32_t count) {
    const uint32_t v = (static_cast<uint32_t>(checksum) << 16) | (static_cast<uint32_t>(count) & 0xFFFFu);
    return static_cast<int32_t>(v ^ ((v ^ (TRADE_POTION_CHECK_KEY << 16)) >> 16));
}
