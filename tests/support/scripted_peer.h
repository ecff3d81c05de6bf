// Test equipment, not a game server: a TCP server on 127.0.0.1 that speaks the game framing
// through the shared protocol module and answers the login and the keep-alive messages with
// recorded replies. It greets each connection with a data state (no busy count, the client's own
// version as the lowest), keeps every message it takes
// (unwrapped) for the test to read, and can fall silent. One thread serves all its connections.
// tools/scripted_peer.cpp runs it as a program.
#pragma once

#include "protocol/login_messages.h"
#include "support/expected_within.h"
#include "winsock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace net_test {

// One message the peer took, as the client meant it (unwrapped when it came wrapped).
struct PeerMessage {
    int connection; // the peer's number for the connection: 1, 2, ... in accept order
    bool wrapped;
    std::vector<BYTE> bytes;

    uint32_t Code() const;
    int32_t Word(int offset) const; // the int32 at a byte offset, 0 past the end
};

using PeerReplies = std::vector<std::vector<BYTE>>;
// Builds the answer to a message from the message itself.
using PeerResponder = std::function<PeerReplies(const PeerMessage&)>;

// The recorded replies.
// The account's character list: one sample character.
sCHAR_LIST PeerCharList(const char* account);
// The clan web service's row of a server list: its host and image host texts (at most 19
// characters each, "127.0.0.1:<port>"), their ports, and the ticket its pages take.
struct ClanWebRow {
    std::string host;
    int port;
    std::string imageHost;
    int imagePort;
    int32_t ticket;
};
// The game-server list: one server whose three links are host:port, and the clan web service's
// row after it when one is given.
std::vector<BYTE> PeerServerList(const char* account, const char* host, int port,
                                 const ClanWebRow* clanWeb = nullptr);
// The account text of a login request (terminated within its field), "" when it is too short.
std::string AccountOf(const PeerMessage& request);
// The name of the sample character every account has.
const char* SampleCharacterName();
// The id the peer gives the sample character.
int32_t SampleCharacterId();
// What the peer answers to a message: a successful login gets the character and server lists,
// each keep-alive its echo (the Main one with the server time at 16), a new character's name the
// answer 1 (free), the character request the character's id (4242) and the game start with the
// server time; anything else nothing.
PeerReplies RecordedReplies(const PeerMessage& message, int ownPort, DWORD serverTime);
// The answer to a part of a saved character record: after its last part the save's
// acknowledgement (saved, no castle tax), before it nothing. The program answers saves so, and the
// client's quit then need not wait out the acknowledgement; the tests, which watch a save stay
// pending, leave saves unanswered.
PeerReplies AcknowledgeSave(const PeerMessage& part);
// The Data server's answer to an item throw notice: the notice itself, naming the item, so that the
// waiting throw completes; nothing for a notice too short to name one.
PeerReplies AnswerItemThrow(const PeerMessage& notice);

class ScriptedPeer {
  public:
    // Listens on host:port (a loopback address; port 0: any free port). ok() tells whether it does.
    explicit ScriptedPeer(int port = 0, const char* host = "127.0.0.1");
    ~ScriptedPeer(); // stops the thread and closes every connection
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool ok() const { return listener_ != INVALID_SOCKET; }
    int port() const { return port_; }
    // Also listens on another loopback address at the same port, so that host texts that differ
    // (127.0.0.1, 127.0.0.2, ...) reach the same peer; call before any connect. False when it cannot.
    bool ListenAlso(const char* host);

    // Silent: connections are still accepted and read, but nothing is sent (no greeting either).
    void SetSilent(bool silent) { silent_ = silent; }
    // Replaces the recorded replies to one code (an empty list: no answer).
    void Answer(uint32_t code, PeerReplies replies);
    // Replaces them with what responder builds from each message with the code; it runs on the
    // serving thread, outside the peer's lock.
    void Respond(uint32_t code, PeerResponder responder);
    // Sends messages unasked on connection number `connection` (what a server pushes: a monster
    // that strikes, a stream of its moves; a silent peer drops them). Returns once the serving
    // thread has written them all; false when there is no such connection or they are not
    // written within ms of real time.
    bool Push(int connection, PeerReplies messages, int ms = testing_support::kExpectedWithinMs);
    // Each message and connection event as a line, for the program.
    void SetLog(FILE* log) { log_ = log; }

    std::vector<PeerMessage> Received() const;
    // Waits until pred holds on the messages taken so far, at most ms of real time (pred runs
    // under the peer's lock: it must not call the peer).
    bool WaitFor(const std::function<bool(const std::vector<PeerMessage>&)>& pred,
                 int ms = testing_support::kExpectedWithinMs) const;
    // Waits for count messages with this code in all.
    bool WaitForCode(uint32_t code, int count = 1, int ms = testing_support::kExpectedWithinMs) const;
    int Accepted() const;
    bool WaitForAccepted(int count, int ms = testing_support::kExpectedWithinMs) const;
    int Closed() const; // connections whose client went away
    bool WaitForClosed(int count, int ms = testing_support::kExpectedWithinMs) const;
    // Closes the listener (new connects are refused from then on) and, with dropClients, every
    // connection; returns once done.
    void StopListening(bool dropClients);

  private:
    struct Client {
        SOCKET sock;
        int number;
        BYTE keyByte; // the first octet of the client's address: the wrapped form's key byte
        int sendSerial;
        std::vector<BYTE> stream;
    };
    void Serve();
    void OpenWake();
    void Wake(); // ends the serving thread's wait for its sockets
    // Waits until the counter (one of this peer's, read under its lock) reaches count.
    bool WaitForCount(const int& counter, int count, int ms) const;
    void Accept(SOCKET listener);
    bool ReadFrom(Client& client);
    void Take(Client& client, const BYTE* message, int size);
    void SendTo(Client& client, const std::vector<BYTE>& message);
    void Drop(size_t index);
    void SendPushes();

    SOCKET listener_ = INVALID_SOCKET;
    std::vector<SOCKET> aliases_; // further loopback addresses at port_
    SOCKET wakeSender_ = INVALID_SOCKET, wakeReceiver_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> silent_{false};
    std::atomic<bool> stop_{false};
    std::atomic<FILE*> log_{nullptr};
    std::vector<Client> clients_; // the serving thread's own
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<PeerMessage> received_;
    std::map<uint32_t, PeerResponder> answers_;
    // Pushed messages the serving thread has still to write, by connection number.
    std::vector<std::pair<int, PeerReplies>> pushes_;
    int pushesAsked_ = 0, pushesDone_ = 0; // pushes in all, and those written or refused
    int pushFailures_ = 0;                 // pushes that named no connection
    int accepted_ = 0;
    int closed_ = 0;
    bool stopListening_ = false;
    bool dropClients_ = false;
    std::thread thread_;
};

} // namespace net_test
