/*
 * Plays the game's servers for a test: it accepts connections on a loopback port, cuts the
 * incoming bytes into messages, records them and answers from a script or, failing that, with the
 * recorded replies. One serving thread does the socket work and is the only user of the client
 * list while it runs. The test's thread changes the script, the pushes and the stop flags under
 * lock_, wakes the serving thread, and waits on changed_ for the result. Replies go out through
 * SendTo, which wraps those that are small enough.
 */
#include "support/scripted_peer.h"

#include "base/server_addresses.h"
#include "messages/item_throw.h"
#include "net/login_request.h"
#include "net/message_codes.h"
#include "net/protocol.h"
#include "net/server_links.h"
#include "protocol/link_messages.h"
#include "protocol/login_messages.h"
#include "protocol/message_text.h"
#include "protocol/progress_messages.h"
#include "support/loopback_socket.h"
#include "support/message_bytes.h"
#include "win32.h"
#include "world/char_record.h"

#include <chrono>
#include <cstring>
#include <string>

namespace net_test {

namespace {

constexpr int32_t kAccountValue = 1;
constexpr int32_t kSampleCharId = 4242; // the sample character's id

// The sample character every account has.
constexpr char kCharName[] = "Brindle";
// The class-1 body and first face of the look tables, so the armour the character puts on
// swaps the body and keeps the face.
constexpr char kCharBody[] = "char\\tmABCD\\b001.ini";
constexpr char kCharHead[] = "char\\tmABCD\\tmh-b01.inf";
constexpr int kCharJob = 1;
constexpr int kCharLevel = 1;
constexpr char kServerName[] = "Harbor";

} // namespace

uint32_t PeerMessage::Code() const {
    return static_cast<uint32_t>(Word(4));
}

// Reads four bytes at a byte offset, or gives 0 when they do not all lie inside the message. In a
// 16-byte message 12 is the last offset that reads anything. Callers may therefore read first and
// check the length afterwards, as AcknowledgeSave does.
int32_t PeerMessage::Word(int offset) const {
    if (offset < 0 || static_cast<size_t>(offset) + 4 > bytes.size()) return 0;
    int32_t v;
    memcpy(&v, bytes.data() + offset, 4);
    return v;
}

sCHAR_LIST PeerCharList(const char* account) {
    sCHAR_LIST m = MakeCharList(account);
    m.count = 1;
    sCHAR_LIST_ENTRY& e = m.entries[0];
    PutMessageText(e.name, kCharName);
    PutMessageText(e.modelFile, kCharBody);
    PutMessageText(e.headModelFile, kCharHead);
    e.classCode = kCharJob;
    e.level = kCharLevel;
    e.field = -1; // starts in the home town
    return m;
}

std::vector<BYTE> PeerServerList(const char* account, const char* host, int port, const ClanWebRow* clanWeb) {
    sGAME_SERVER_LIST m = MakeServerList(account, 0, kServerName, host, port);
    if (clanWeb)
        AddClanWebRow(&m, clanWeb->host.c_str(), clanWeb->port, clanWeb->imageHost.c_str(),
                      clanWeb->imagePort, clanWeb->ticket);
    const BYTE* p = reinterpret_cast<const BYTE*>(&m);
    // Takes the length from the head, not from the struct, so whatever lies past the message's own
    // size is not sent.
    return std::vector<BYTE>(p, p + m.head.size);
}

std::string AccountOf(const PeerMessage& request) {
    smLOGIN_REQUEST login;
    if (!ReadMessage(request.bytes.data(), static_cast<int>(request.bytes.size()), &login)) return "";
    // The length is bounded by the field less one byte, so an account without a terminator cannot
    // run into the next field.
    return std::string(login.account, strnlen(login.account, sizeof login.account - 1));
}

const char* SampleCharacterName() {
    return kCharName;
}

int32_t SampleCharacterId() {
    return kSampleCharId;
}

// The default script, used for a code that has no responder of its own. The server list names the
// peer's own port, so a client that follows it connects back here and the same peer goes on as the
// game server. An unknown code, or a message that cannot be read as its kind, gets no reply.
PeerReplies RecordedReplies(const PeerMessage& message, int ownPort, DWORD serverTime) {
    const uint32_t code = message.Code();
    if (code == MSG_LOGIN_REQUEST) {
        const std::string account = AccountOf(message);
        return {BytesOf(PeerCharList(account.c_str())),
                PeerServerList(account.c_str(), "127.0.0.1", ownPort)};
    }
    smLOGIN_REQUEST request;
    if (code == MSG_LOGIN_REQUEST_C &&
        ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &request)) {
        // A new character's name: always free.
        return {BytesOf(MakeCharacterAnswer(request, 1))};
    }
    if (code == MSG_CLIENT_VERSION) {
        // The character request of the game's first network step: the id of the character and
        // the game start with the server time.
        return {BytesOf(MakeCharId(kAccountValue, kSampleCharId)), BytesOf(MakeGameStart(serverTime))};
    }
    sKEEP_ALIVE alive;
    if (IsKeepAliveCode(code) && message.bytes.size() == sizeof alive &&
        ReadMessage(message.bytes.data(), static_cast<int>(message.bytes.size()), &alive))
        return {BytesOf(MakeKeepAliveEcho(alive, serverTime))};
    return {};
}

// Answers a save once, at its last part. If GetRecordPartsExpected gives 4 for the count, parts 0
// to 2 get nothing and part 3 gets the acknowledgement. It looks only at the index, so it does not
// notice an earlier part that never came.
PeerReplies AcknowledgeSave(const PeerMessage& part) {
    const int32_t index = part.Word(8), count = part.Word(12);
    if (part.bytes.size() < 16 || index != GetRecordPartsExpected(count) - 1) return {};
    // Stored; no castle tax and no owner clan.
    return {BytesOf(MakeSaveAck(1, 0, 0))};
}

PeerReplies AnswerItemThrow(const PeerMessage& notice) {
    if (notice.bytes.size() < static_cast<size_t>(ITEM_THROW_ANSWER_MIN)) return {};
    // The answer is the notice itself, byte for byte.
    return {notice.bytes};
}

// The thread starts last, once the port and the wake sockets are set, because it reads them
// without the lock. If the listener cannot be opened there is no thread, but the destructor still
// runs WSACleanup to match the WSAStartup here.
ScriptedPeer::ScriptedPeer(int port, const char* host) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = OpenLoopbackListener(port, &port_, host);
    if (listener_ == INVALID_SOCKET) return;
    OpenWake();
    thread_ = std::thread([this] { Serve(); });
}

// A connected pair of loopback sockets of the peer's own: a byte written to one ends the serving
// thread's wait on the other at once. Without it (it could not be made) the thread still looks
// every 20 ms.
void ScriptedPeer::OpenWake() {
    int wakePort = 0;
    const SOCKET wakeListener = OpenLoopbackListener(0, &wakePort);
    if (wakeListener == INVALID_SOCKET) return;
    const SOCKET sender = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<USHORT>(wakePort));
    SOCKET receiver = INVALID_SOCKET;
    // One thread can do both ends: connect on loopback completes against the listener's queue,
    // before accept is called.
    if (sender != INVALID_SOCKET && connect(sender, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        sockaddr_in from{};
        int length = sizeof from;
        receiver = accept(wakeListener, reinterpret_cast<sockaddr*>(&from), &length);
    }
    closesocket(wakeListener);
    // The sender must not block, because Wake is called with lock_ held and the serving thread
    // needs that lock. The receiver must not block either, because Serve drains it until recv
    // finds nothing.
    ULONG nonBlocking = 1;
    if (receiver == INVALID_SOCKET || ioctlsocket(sender, FIONBIO, &nonBlocking) != 0 ||
        ioctlsocket(receiver, FIONBIO, &nonBlocking) != 0) {
        if (sender != INVALID_SOCKET) closesocket(sender);
        if (receiver != INVALID_SOCKET) closesocket(receiver);
        return;
    }
    wakeSender_ = sender;
    wakeReceiver_ = receiver;
}

void ScriptedPeer::Wake() {
    // A full buffer (never drained so far) already holds a wake.
    if (wakeSender_ != INVALID_SOCKET) send(wakeSender_, "w", 1, 0);
}

// Opens the same port on another address, so it needs the first listener to be open still. The
// serving thread picks the new socket up on its next pass; a connection made before then waits in
// the listener's queue.
bool ScriptedPeer::ListenAlso(const char* host) {
    if (listener_ == INVALID_SOCKET) return false;
    int bound = 0;
    SOCKET s = OpenLoopbackListener(port_, &bound, host);
    if (s == INVALID_SOCKET) return false;
    std::lock_guard<std::mutex> guard(lock_);
    aliases_.push_back(s);
    return true;
}

ScriptedPeer::~ScriptedPeer() {
    // The thread is stopped and joined before any socket is closed, since it uses the sockets and
    // clients_ without the lock.
    stop_ = true;
    Wake();
    if (thread_.joinable()) thread_.join();
    for (SOCKET w : {wakeSender_, wakeReceiver_})
        if (w != INVALID_SOCKET) closesocket(w);
    for (Client& c : clients_)
        closesocket(c.sock);
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    for (SOCKET a : aliases_)
        closesocket(a);
    WSACleanup();
}

// The replies are copied at each call, so the same answer serves any number of messages with the
// code. Like Respond, it replaces what was set for that code before.
void ScriptedPeer::Answer(uint32_t code, PeerReplies replies) {
    Respond(code, [replies = std::move(replies)](const PeerMessage&) { return replies; });
}

void ScriptedPeer::Respond(uint32_t code, PeerResponder responder) {
    std::lock_guard<std::mutex> guard(lock_);
    answers_[code] = std::move(responder);
}

// Queues messages for a connection number and waits until the serving thread has dealt with them.
// The serial is this push's place among all those asked: the third push waits until pushesDone_
// reaches 3. The result is false on a timeout, or when a push handled meanwhile named a connection
// that is not open.
bool ScriptedPeer::Push(int connection, PeerReplies messages, int ms) {
    std::unique_lock<std::mutex> guard(lock_);
    const int failuresBefore = pushFailures_;
    pushes_.emplace_back(connection, std::move(messages));
    const int serial = ++pushesAsked_;
    Wake();
    // Pushes are written in the order asked.
    if (!changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return pushesDone_ >= serial; }))
        return false;
    return pushFailures_ == failuresBefore;
}

// Takes the whole queue under the lock and sends without it, so a slow send does not hold up the
// test's calls. When the peer is silent a push counts as done though nothing is written.
void ScriptedPeer::SendPushes() {
    std::vector<std::pair<int, PeerReplies>> pushes;
    {
        std::lock_guard<std::mutex> guard(lock_);
        pushes.swap(pushes_);
    }
    if (pushes.empty()) return;
    int failures = 0;
    for (const auto& [number, messages] : pushes) {
        Client* client = nullptr;
        for (Client& c : clients_)
            if (c.number == number) client = &c;
        if (!client) {
            ++failures;
            continue;
        }
        if (!silent_)
            for (const std::vector<BYTE>& m : messages)
                SendTo(*client, m);
    }
    {
        // Both counters change under one lock, so a Push that sees itself done also sees its
        // failure.
        std::lock_guard<std::mutex> guard(lock_);
        pushFailures_ += failures;
        pushesDone_ += static_cast<int>(pushes.size());
    }
    changed_.notify_all();
}

std::vector<PeerMessage> ScriptedPeer::Received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

// The predicate runs with lock_ held and must not call the peer's own locking methods, such as
// Received, which would deadlock. It is tried at once and again at each notification, so messages
// that came before the call count too.
bool ScriptedPeer::WaitFor(const std::function<bool(const std::vector<PeerMessage>&)>& pred, int ms) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return pred(received_); });
}

// Counts over all connections since the peer started, so waiting for a second message with the
// same code takes a count of 2, not another wait for 1.
bool ScriptedPeer::WaitForCode(uint32_t code, int count, int ms) const {
    return WaitFor(
        [&](const std::vector<PeerMessage>& all) {
            int n = 0;
            for (const PeerMessage& m : all)
                n += m.Code() == code;
            return n >= count;
        },
        ms);
}

int ScriptedPeer::Accepted() const {
    std::lock_guard<std::mutex> guard(lock_);
    return accepted_;
}

// The counter comes by reference so that each wake reads its current value; it must be a member
// that changes under lock_.
bool ScriptedPeer::WaitForCount(const int& counter, int count, int ms) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return counter >= count; });
}

bool ScriptedPeer::WaitForAccepted(int count, int ms) const {
    return WaitForCount(accepted_, count, ms);
}

int ScriptedPeer::Closed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return closed_;
}

bool ScriptedPeer::WaitForClosed(int count, int ms) const {
    return WaitForCount(closed_, count, ms);
}

// Only sets the flags and waits up to five seconds, because the serving thread may be using these
// sockets in select and must close them itself. Without dropClients the open connections go on
// being served.
void ScriptedPeer::StopListening(bool dropClients) {
    std::unique_lock<std::mutex> guard(lock_);
    stopListening_ = true;
    dropClients_ = dropClients;
    Wake();
    // Done once the serving thread has closed them.
    changed_.wait_for(guard, std::chrono::seconds(5),
                      [&] { return listener_ == INVALID_SOCKET && !dropClients_; });
}

// Each pass carries out a requested stop, writes the pushes, waits for a readable socket, then
// accepts and reads. Pushes and requested stops come before the wait, so a wake byte sent at any
// moment leads to a pass that sees the change.
void ScriptedPeer::Serve() {
    while (!stop_) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopListening_ && listener_ != INVALID_SOCKET) {
                closesocket(listener_);
                listener_ = INVALID_SOCKET;
                for (SOCKET a : aliases_)
                    closesocket(a);
                aliases_.clear();
            }
            // Connections dropped here are not added to closed_; that counter rises only in Drop.
            if (dropClients_) {
                for (Client& c : clients_)
                    closesocket(c.sock);
                clients_.clear();
                dropClients_ = false;
            }
        }
        changed_.notify_all();
        SendPushes();
        fd_set readable;
        FD_ZERO(&readable);
        if (listener_ != INVALID_SOCKET) FD_SET(listener_, &readable);
        // A copy, since ListenAlso may add to the list during the wait; the same copy is checked
        // after select.
        std::vector<SOCKET> aliases;
        {
            std::lock_guard<std::mutex> guard(lock_);
            aliases = aliases_;
        }
        for (SOCKET a : aliases)
            FD_SET(a, &readable);
        for (const Client& c : clients_)
            if (readable.fd_count < FD_SETSIZE) FD_SET(c.sock, &readable);
        if (wakeReceiver_ != INVALID_SOCKET && readable.fd_count < FD_SETSIZE)
            FD_SET(wakeReceiver_, &readable);
        // A push, a stop of the listener and the peer's end wake the wait; the bound is for a
        // change of the script, which takes effect with the next message anyway.
        TIMEVAL tv{0, 20000};
        const bool waiting = readable.fd_count > 0; // select empties the set when its bound passes
        // Winsock's select fails at once when it is given no sockets, so without the sleep below
        // the loop would spin.
        if (!waiting || select(0, &readable, nullptr, nullptr, &tv) <= 0) {
            // With no socket to wait on, the peer idles in steps of the same bound.
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Several wakes may have piled up. All are drained, or the leftover bytes would end the
        // next wait at once.
        if (wakeReceiver_ != INVALID_SOCKET && FD_ISSET(wakeReceiver_, &readable)) {
            char drained[64];
            while (recv(wakeReceiver_, drained, sizeof drained, 0) > 0) {
            }
        }
        if (listener_ != INVALID_SOCKET && FD_ISSET(listener_, &readable)) Accept(listener_);
        for (SOCKET a : aliases)
            if (FD_ISSET(a, &readable)) Accept(a);
        // Goes from the end because Drop erases: when client 1 of 0 to 2 goes, client 2 moves into
        // its place and has already been read. Clients accepted in this pass are not in the set
        // and wait for the next one.
        for (size_t i = clients_.size(); i-- > 0;)
            if (FD_ISSET(clients_[i].sock, &readable) && !ReadFrom(clients_[i])) Drop(i);
    }
}

void ScriptedPeer::Accept(SOCKET listener) {
    sockaddr_in from{};
    int length = sizeof from;
    SOCKET s = accept(listener, reinterpret_cast<sockaddr*>(&from), &length);
    if (s == INVALID_SOCKET) return;
    Client client{s, 0, from.sin_addr.S_un.S_un_b.s_b1, kFirstSendSerial, {}};
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Numbers start at 1 and are not reused. A test may see the new count before the client is
        // in clients_, yet its push still finds it, since SendPushes runs on this same thread
        // after Accept returns.
        client.number = ++accepted_;
    }
    if (FILE* log = log_) fprintf(log, "peer: connection %d accepted\n", client.number);
    if (!silent_) SendTo(client, BytesOf(MakeDataState(0, CLIENT_BUILD_NUMBER)));
    clients_.push_back(std::move(client));
    changed_.notify_all();
}

// Erasing moves the later clients, so no reference into clients_ may be used after this call. The
// socket is closed before the count rises, so whoever waits for the count finds it closed.
void ScriptedPeer::Drop(size_t index) {
    if (FILE* log = log_) fprintf(log, "peer: connection %d closed\n", clients_[index].number);
    closesocket(clients_[index].sock);
    clients_.erase(clients_.begin() + static_cast<long>(index));
    {
        std::lock_guard<std::mutex> guard(lock_);
        ++closed_;
    }
    changed_.notify_all();
}

// One recv may bring part of a message or several, so bytes gather in the stream and whole
// messages are cut from its front. If 20 bytes hold a 12-byte message and the first 8 of a 16-byte
// one, the first is taken and the 8 wait for more. A false result tells Serve to drop the client.
bool ScriptedPeer::ReadFrom(Client& client) {
    char buffer[16384];
    const int n = recv(client.sock, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    client.stream.insert(client.stream.end(), buffer, buffer + n);
    for (;;) {
        if (client.stream.size() < 8) return true;
        int32_t size;
        memcpy(&size, client.stream.data(), 4);
        // With a size that cannot be right there is no telling where the next message begins, so
        // the connection ends.
        if (size < 8 || size > kMaxMessageSize) {
            if (FILE* log = log_)
                fprintf(log, "peer: connection %d sent a message of %d bytes; closed\n", client.number, size);
            return false;
        }
        if (client.stream.size() < static_cast<size_t>(size)) return true;
        Take(client, client.stream.data(), size);
        client.stream.erase(client.stream.begin(), client.stream.begin() + size);
    }
}

void ScriptedPeer::Take(Client& client, const BYTE* message, int size) {
    PeerMessage taken{client.number, false, {}};
    uint32_t code;
    memcpy(&code, message + 4, 4);
    if ((code & 0xFFFF0000u) == kWrapTag) {
        std::vector<BYTE> inner(static_cast<size_t>(size));
        // A message that fails here is neither recorded nor answered, but the connection stays
        // open.
        if (size < 12 || !UnwrapMessage(message, inner.data())) {
            if (FILE* log = log_)
                fprintf(log, "peer: connection %d: a wrapped message did not unwrap\n", client.number);
            return;
        }
        inner.resize(static_cast<size_t>(size - kWrapGrowth));
        taken.wrapped = true;
        taken.bytes = std::move(inner);
    } else {
        taken.bytes.assign(message, message + size);
    }
    if (FILE* log = log_)
        fprintf(log, "peer: connection %d: %s message 0x%08X, %zu bytes\n", client.number,
                taken.wrapped ? "wrapped" : "plain", taken.Code(), taken.bytes.size());
    // The responder is copied out so that it runs without the lock and may itself call Respond or
    // Received. It must not call Push, which would wait for this very thread until its time ran
    // out.
    PeerResponder scripted;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = answers_.find(taken.Code());
        if (found != answers_.end()) scripted = found->second;
    }
    const PeerReplies replies = scripted ? scripted(taken) : RecordedReplies(taken, port_, GetTickCount());
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Recorded after the responder has run and before the replies go out: a test woken by this
        // message can rely on the responder's effects, but not on the reply having been sent.
        received_.push_back(taken);
    }
    changed_.notify_all();
    if (!silent_)
        for (const std::vector<BYTE>& reply : replies)
            SendTo(client, reply);
}

// Wraps a message that fits and sends a larger one as it is, without using up a serial. The tag's
// low half holds the key byte and the serial modulo 255: for key byte 127 and serial 256 it is
// 0x7F01. The serial is raised only in the WrapMessage call, so tag and wrapping use the same one.
void ScriptedPeer::SendTo(Client& client, const std::vector<BYTE>& message) {
    const int size = static_cast<int>(message.size());
    if (size <= kMaxWrappedInner) {
        std::vector<BYTE> wire(message.size() + kWrapGrowth);
        const DWORD w = static_cast<DWORD>(client.keyByte) << 8 | static_cast<DWORD>(client.sendSerial % 255);
        WrapMessage(kWrapTag | w, client.sendSerial++, message.data(), wire.data(), ProtocolKeyByte);
        SendAllBytes(client.sock, wire.data(), wire.size());
    } else {
        SendAllBytes(client.sock, message.data(), message.size());
    }
}

} // namespace net_test
