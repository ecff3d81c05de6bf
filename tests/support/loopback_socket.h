// Plain sockets on 127.0.0.1 for test equipment (no test framework here, so the scripted peer's
// program links it too): a listener, whole sends, bounded reads and framed messages.
#pragma once

#include "support/expected_within.h"
#include "winsock.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace net_test {

// A message of size bytes (at least the 8-byte header) with the code and a body made from fill.
std::vector<BYTE> Message(int size, uint32_t code, BYTE fill = 0);
// The bytes of the parts one after the other (a stream of several messages).
std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts);

// Listens on host:port (a loopback address; port 0: a free port); the socket, with the port bound
// in *boundPort, or INVALID_SOCKET.
SOCKET OpenLoopbackListener(int port, int* boundPort, const char* host = "127.0.0.1");
// Sends every byte; false when the connection failed first.
bool SendAllBytes(SOCKET s, const BYTE* bytes, size_t length);
// Reads exactly length bytes, or fewer when the peer closed or timeoutMs passed.
std::vector<BYTE> ReadBytes(SOCKET s, size_t length, int timeoutMs = testing_support::kExpectedWithinMs);
// Reads one framed message (plain or wrapped); empty when none came whole.
std::vector<BYTE> ReadFramed(SOCKET s, int timeoutMs = testing_support::kExpectedWithinMs);
// True when the socket reports the end of the stream within five seconds.
bool SeesEndOfStream(SOCKET s);

} // namespace net_test
