// A fixture for the socket layer (any suite may use it): a headless notification window whose procedure
// serves the layer's messages on the test's main thread, a listening socket on 127.0.0.1 and the peers it
// accepts, which the test drives with plain blocking sends and receives.
#pragma once

#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "support/expected_within.h"
#include "support/loopback_socket.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace net_test {

struct Received {
    int slot;
    std::vector<BYTE> bytes; // the message as handed over
    int32_t bytesHeld;
};

// Serves this thread's window messages until pred holds or ms milliseconds pass; false then.
bool PumpMessagesUntil(const std::function<bool()>& pred, int ms);

class LoopbackTest : public ::testing::Test {
  public:
    static void SendAll(SOCKET s, const std::vector<BYTE>& bytes);
    static void SendAll(SOCKET s, const BYTE* bytes, size_t length);
    // Reads exactly length bytes, or fewer when the peer closed; waits at most five seconds.
    static std::vector<BYTE> ReadBytes(SOCKET s, size_t length) { return net_test::ReadBytes(s, length); }
    // True when the socket reports the end of the stream within five seconds.
    static bool SeesEndOfStream(SOCKET s) { return net_test::SeesEndOfStream(s); }
    // One framed message (plain or wrapped) from a blocking peer socket; empty on a bad size.
    static std::vector<BYTE> ReadFramed(SOCKET s) { return net_test::ReadFramed(s); }

  protected:
    void SetUp() override;
    void TearDown() override;

    // Connects a connection of the table to the listener and accepts its peer (blocking).
    smCONNECTION* Connect(SOCKET* peer);
    // Accepts the next pending peer.
    SOCKET AcceptPeer();
    // Pumps the window's messages until pred holds or about five seconds pass.
    bool PumpUntil(const std::function<bool()>& pred, int ms = testing_support::kExpectedWithinMs);
    // Pumps for a short while (lets anything that would wrongly arrive arrive).
    void PumpFor(int ms);
    // ReadFramed while pumping: the send thread hands each completed send to the main thread.
    std::vector<BYTE> ReadFramedPumping(SOCKET s);
    HWND window = nullptr;
    SOCKET listener = INVALID_SOCKET;
    int port = 0;
    std::vector<SOCKET> peers;
    std::vector<Received> received;
    // Called for each handed-over record, after it was stored (optional).
    std::function<void(smRECV_RECORD*)> onMessage;

    static LoopbackTest* current;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace net_test
