// The objects behind HINTERNET values: sessions, connections and requests with their replies.
// Internal to src/platform/http.
#pragma once

#include "handle_object.h"
#include "wininet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat::http {

// The largest reply kept in memory when the caller sets no limit; a longer one fails the transfer.
constexpr size_t kMaxReplyBytes = 64u << 20;

// Milliseconds, and the reply limit. A request takes its session's (or connection's) values when
// it is made.
struct Timeouts {
    DWORD connectMs = 60000; // the connect alone (never longer than receiveMs)
    DWORD sendMs = 60000;
    DWORD receiveMs = 60000; // the whole transfer, from the connect to the last byte of the reply
    size_t replyLimit = kMaxReplyBytes;
    size_t replyHead = 0; // above 0: the body bytes read, the rest left unread
};

// Fired when a handle is closed: the transfers that run under the handle (on any thread) end at
// once with ERROR_INTERNET_OPERATION_CANCELLED, as WinInet ends them.
class AbortSignal {
  public:
    // Ends the transfers that wait under this signal and every later one.
    void Fire();
    bool fired() const { return fired_.load(); }

  private:
    friend class TransferAborts;
    std::mutex lock_;
    std::atomic<bool> fired_{false};
    std::vector<void*> waiting_; // the multi handles of the transfers under way
};

class InternetObject : public HandleObject {
  public:
    void Close() override { abort->Fire(); }
    std::mutex lock; // guards the fields below and those of the subclasses
    Timeouts timeouts;
    const std::shared_ptr<AbortSignal> abort = std::make_shared<AbortSignal>();
};

class Session : public InternetObject {
  public:
    std::string agent;
    bool direct = false; // INTERNET_OPEN_TYPE_DIRECT: no proxy even when the environment names one
};

class Connection : public InternetObject {
  public:
    std::shared_ptr<Session> session;
    std::string host;
    INTERNET_PORT port = 0;
};

// What a request sends: one transfer, fixed before it starts.
struct RequestSetup {
    std::string agent;
    bool direct = false;
    Timeouts timeouts;
    std::string method = "GET";
    std::string url;
    bool http10 = false;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
};

// What came back.
struct Reply {
    long status = 0;
    std::string statusText;
    std::vector<std::pair<std::string, std::string>> headers; // of the final response
    std::string body;
};

class Request : public InternetObject {
  public:
    RequestSetup setup;
    std::shared_ptr<Connection> connection; // of HttpOpenRequestA: its close (or its session's) aborts too
    bool received = false;
    Reply reply;
    size_t readPos = 0;
};

// The signals of the handles a transfer runs under (its session, connection and request).
using AbortSignals = std::vector<std::shared_ptr<AbortSignal>>;

// Runs the transfer. ERROR_SUCCESS with the reply filled, or the ERROR_* code;
// ERROR_INTERNET_OPERATION_CANCELLED when one of the signals fires before it ends.
DWORD Transfer(const RequestSetup& setup, Reply* reply, const AbortSignals& aborts = {});
// The text that explains the calling thread's last failed transfer (empty after a success).
const std::string& LastTransferDetail();

// The game's URL text made sendable: trailing CR, LF and blanks dropped, a leading "POST "
// turned into the method, and blanks, control characters and bytes of 0x80 and up
// percent-encoded. ERROR_SUCCESS, or ERROR_INTERNET_UNRECOGNIZED_SCHEME for anything but an
// http or https URL.
DWORD NormalizeUrl(const char* text, std::string* method, std::string* url);
// The same encoding for a request path; a path that does not start with "/" gets one.
std::string NormalizePath(const char* path);
// Host names and IPv4 or bracketed IPv6 literals only: nothing that could change the URL's shape.
bool IsValidHost(const std::string& host);

} // namespace plat::http
