/*
 * Sends a test's messages over one socket, plain or wrapped, and hands the answers back unwrapped.
 * Build makes the bytes, SendWrapped takes the next serial and passes on to SendWrappedAs, and
 * ReadAnswer undoes the wrapping on the way in.
 */
#include "support/scripted_client.h"

#include "support/loopback_socket.h"

#include <cstring>

namespace testing_support {

bool ScriptedClient::SendPlain(const std::vector<BYTE>& message) const {
    return net_test::SendAllBytes(s_, message.data(), message.size());
}

bool ScriptedClient::SendWrapped(const std::vector<BYTE>& message) {
    return SendWrappedAs(message, serial_++);
}

bool ScriptedClient::SendWrappedAs(const std::vector<BYTE>& message, int serial, bool badSum) const {
    std::vector<BYTE> wrapped(message.size() + kWrapGrowth);
    const int n = WrapMessageFixed(kWrapTag | (static_cast<DWORD>(ProtocolKeyByte) << 8) | 0x37, serial,
                                   message.data(), wrapped.data());
    if (n <= 0) return false;
    wrapped.resize(static_cast<size_t>(n));
    // Spoiled only after wrapping, so the size and tag stay right and the message still arrives
    // whole.
    if (badSum) wrapped[wrapped.size() - 1] ^= 0x5A;
    return net_test::SendAllBytes(s_, wrapped.data(), wrapped.size());
}

std::vector<BYTE> ScriptedClient::ReadAnswer() const {
    std::vector<BYTE> framed = net_test::ReadFramed(s_);
    if (framed.size() < 8) return {};
    uint32_t code;
    std::memcpy(&code, framed.data() + 4, 4);
    // The high half of the code marks a wrapped message; another one is returned as it was read.
    if ((code & 0xFFFF0000u) != kWrapTag) return framed;
    std::vector<BYTE> inner(framed.size() - kWrapGrowth);
    if (!UnwrapMessage(framed.data(), inner.data())) return {};
    return inner;
}

// Words that do not fit whole are dropped: with size 16, two words land at 8 and 12 and a third is
// left out.
std::vector<BYTE> ScriptedClient::Build(int size, uint32_t code, std::initializer_list<int32_t> words) {
    std::vector<BYTE> m(static_cast<size_t>(size), 0);
    const int32_t head[2] = {size, static_cast<int32_t>(code)};
    std::memcpy(m.data(), head, std::min<size_t>(sizeof head, m.size()));
    size_t at = 8;
    for (int32_t w : words) {
        if (at + 4 > m.size()) break;
        std::memcpy(m.data() + at, &w, 4);
        at += 4;
    }
    return m;
}

} // namespace testing_support
