// Test equipment for the server tests: a client end over a loopback socket that numbers and wraps
// the messages it sends as the game's links do, can send them plain or with a chosen serial, and
// reads the server's answers whole (unwrapped when wrapped).
#pragma once

#include "net/protocol.h"

#include "winsock.h"

#include <cstdint>
#include <vector>

namespace testing_support {

class ScriptedClient {
  public:
    explicit ScriptedClient(SOCKET s = INVALID_SOCKET) : s_(s) {}
    SOCKET socket() const { return s_; }

    // The message as it is (its size field is the caller's).
    bool SendPlain(const std::vector<BYTE>& message) const;
    // Wrapped with the next serial.
    bool SendWrapped(const std::vector<BYTE>& message);
    // Wrapped with the given serial (a replay sends a serial used before); the wrapped form's sum
    // is spoiled when badSum is set.
    bool SendWrappedAs(const std::vector<BYTE>& message, int serial, bool badSum = false) const;
    int lastSerial() const { return serial_ - 1; }

    // One whole answer (blocking, with the socket helpers' bound); empty when none came whole.
    std::vector<BYTE> ReadAnswer() const;

    // A message of size bytes with the code, its body zero; words set from offset 8.
    static std::vector<BYTE> Build(int size, uint32_t code, std::initializer_list<int32_t> words = {});

  private:
    SOCKET s_;
    int serial_ = kFirstSendSerial;
};

} // namespace testing_support
