// A small HTTP server on 127.0.0.1 for tests: scripted replies by path, including the hostile
// ones a real update host may give (silence, a drip, an endless body, a reset, a raw answer), and
// handlers that answer a path prefix from the request.
// Each connection is served on its own thread, so a slow reply never holds up the next request.
#pragma once

#include "support/expected_within.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct HttpTestReply {
    int status = 200;
    std::string body;
    std::vector<std::string> headers; // extra "Name: value" lines
    bool sendContentLength = true;
    bool stall = false; // read the request, then never answer (the connection stays open)
    // Sends the whole reply (head and body) one byte at a time, this many milliseconds apart.
    int dripEveryMs = 0;
    // Sends this many bytes of the reply at once, then nothing more (the connection stays open):
    // an answer that stops part way, whatever the machine's pace.
    size_t stallAfterBytes = 0;
    // A chunked body of this many bytes, made up as it goes (no Content-Length).
    size_t chunkedBytes = 0;
    bool reset = false; // read the request, then reset the connection without answering
    std::string raw;    // sent as it stands in place of a built reply (a malformed answer)
};

// A reply that redirects to its own path for ever.
HttpTestReply RedirectTo(const std::string& path);

// A request as a route's handler sees it.
struct HttpTestRequest {
    std::string method;
    std::string target; // path and query, as sent
    std::string path;   // the target before "?"
    std::string query;  // the target after "?", as sent
    std::string raw;    // the whole request
};
// Builds the reply to a request; runs on the connection's thread, outside the server's lock.
using HttpTestHandler = std::function<HttpTestReply(const HttpTestRequest&)>;

// The query's "key=value" pairs with their %XX escapes decoded, in order.
std::vector<std::pair<std::string, std::string>> DecodeQuery(const std::string& query);
// Decodes the %XX escapes of a text.
std::string PercentDecode(const std::string& text);

class HttpTestServer {
  public:
    HttpTestServer();  // listening on a free loopback port
    ~HttpTestServer(); // stops every thread and closes every connection
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;
    // The reply to a request for exactly this path (query included). Unknown paths get 404.
    void Serve(const std::string& path, HttpTestReply reply);
    void Serve(const std::string& path, const std::string& body);
    // Requests whose path starts with prefix and that no exact path answers go to the handler
    // (the longest matching prefix wins).
    void Route(const std::string& prefix, HttpTestHandler handler);
    // Waits (at most ms of real time) until count requests have been received in all.
    bool WaitForRequests(size_t count, int ms = kExpectedWithinMs);
    // Every request received so far, whole (request line, headers and body).
    std::vector<std::string> Requests();
    // Body bytes sent so far by replies with chunkedBytes (what a client made the server send
    // before it gave up).
    size_t ChunkedBytesSent() const { return chunkedSent_.load(); }

  private:
    void Run();
    void Handle(int fd);
    // Sends all of data unless the client goes or the server stops; false then.
    bool SendAll(int fd, const char* data, size_t size);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> chunkedSent_{0};
    std::mutex lock_;
    std::condition_variable received_;
    std::map<std::string, HttpTestReply> routes_;
    std::map<std::string, HttpTestHandler> prefixRoutes_;
    std::vector<std::string> requests_;
    std::vector<int> stalled_;
    std::vector<std::thread> handlers_;
    std::thread thread_;
};

} // namespace testing_support
