/*
 * Accepts loopback connections on one thread and starts a handler thread for each, which reads a
 * request, records it, picks a scripted reply and sends it. Routes, recorded requests and stalled
 * sockets are shared between the handlers and the test under lock_. Sockets are polled with short
 * timeouts so that the threads notice stop_, which the destructor sets before joining them. A
 * handler closes its own socket unless the reply stalls; then the destructor closes it.
 */
#include "support/http_test_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

const char* ReasonFor(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

// The client loops only if this reply is served under the same path it names; under another path
// it is a single redirect.
HttpTestReply RedirectTo(const std::string& path) {
    HttpTestReply reply;
    reply.status = 302;
    reply.headers.push_back("Location: " + path);
    return reply;
}

HttpTestServer::HttpTestServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads which it was.
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 16);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since Run uses the listener at once.
    thread_ = std::thread([this] { Run(); });
}

// The order matters: the accept thread is joined first because it appends to handlers_, then the
// handlers because they append to stalled_. After that both lists can be read without the lock.
HttpTestServer::~HttpTestServer() {
    stop_ = true;
    thread_.join();
    for (std::thread& t : handlers_)
        t.join();
    close(listener_);
    for (int fd : stalled_)
        close(fd);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::Serve(const std::string& path, HttpTestReply reply) {
    std::lock_guard<std::mutex> guard(lock_);
    routes_[path] = std::move(reply);
}

void HttpTestServer::Serve(const std::string& path, const std::string& body) {
    HttpTestReply reply;
    reply.body = body;
    Serve(path, reply);
}

void HttpTestServer::Route(const std::string& prefix, HttpTestHandler handler) {
    std::lock_guard<std::mutex> guard(lock_);
    prefixRoutes_[prefix] = std::move(handler);
}

// Counts requests since the server started, not since this call, so ones that came earlier satisfy
// it at once. Returns false on timeout.
bool HttpTestServer::WaitForRequests(size_t count, int ms) {
    std::unique_lock<std::mutex> guard(lock_);
    return received_.wait_for(guard, std::chrono::milliseconds(ms),
                              [&] { return requests_.size() >= count; });
}

// An incomplete or non-hex escape is kept as it stands: "%41%zz" becomes "A%zz". A "+" is not
// turned into a space.
std::string PercentDecode(const std::string& text) {
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Splits before decoding, so an escaped "&" or "=" stays inside its value: "a=1&b&c=x%3Dy" gives
// (a, 1), (b, empty), (c, x=y). An empty piece between two "&" gives a pair of empty strings; a
// trailing "&" adds nothing.
std::vector<std::pair<std::string, std::string>> DecodeQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals == std::string::npos)
            pairs.emplace_back(PercentDecode(pair), "");
        else
            pairs.emplace_back(PercentDecode(pair.substr(0, equals)), PercentDecode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return pairs;
}

std::vector<std::string> HttpTestServer::Requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

void HttpTestServer::Run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        // Finished threads stay in handlers_ until the destructor joins them.
        if (fd >= 0) handlers_.emplace_back([this, fd] { Handle(fd); });
    }
}

// The non-blocking send after a 20 ms poll keeps a client that stops reading from holding the
// thread past stop_. MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
bool HttpTestServer::SendAll(int fd, const char* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        if (stop_) return false;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) return false;
        ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads one request (bounded in size and time), answers it as scripted and closes.
void HttpTestServer::Handle(int fd) {
    std::string request;
    size_t headEnd = std::string::npos, wanted = 0;
    // Every round counts, whether it reads a block or waits 10 ms for nothing, so a silent client
    // is given about 2 seconds. Whatever has arrived by then is handled as the request.
    for (int waits = 0; waits < 200 && request.size() < (1u << 20) && !stop_; ++waits) {
        if (headEnd != std::string::npos && request.size() >= wanted) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char block[4096];
        ssize_t n = recv(fd, block, sizeof block, 0);
        if (n <= 0) break;
        request.append(block, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
            // Total size to read: with the blank line found at 50 and a Content-Length of 10, that
            // is 50 + 4 + 10 = 64 bytes.
            wanted = headEnd + 4;
            const char* cl = strcasestr(request.c_str(), "\r\nContent-Length:");
            // A match past the head is body text and is ignored. The 17 below is the length of the
            // searched text, including its leading line break.
            if (cl && static_cast<size_t>(cl - request.c_str()) < headEnd)
                wanted += std::strtoul(cl + 17, nullptr, 10);
        }
    }
    std::string path;
    size_t sp = request.find(' ');
    // Takes the text between the first two spaces: "GET /a?b=1 HTTP/1.1" gives "/a?b=1".
    if (sp != std::string::npos) path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    HttpTestReply reply;
    reply.status = 404;
    reply.body = "no such page";
    HttpTestHandler handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
        auto it = routes_.find(path);
        if (it != routes_.end()) {
            reply = it->second;
        } else {
            // The map is sorted, so among prefixes of one path the shorter comes first and the
            // last match is the longest: "/a/b" replaces "/a".
            for (const auto& route : prefixRoutes_)
                if (path.compare(0, route.first.size(), route.first) == 0) handler = route.second;
        }
    }
    // Waiters wake before the reply is built or sent, so a test can see a request whose answer is
    // still pending.
    received_.notify_all();
    // The handler was copied under the lock and runs without it, so it may call Serve or Requests
    // itself.
    if (handler) {
        HttpTestRequest asked;
        asked.method = sp == std::string::npos ? "" : request.substr(0, sp);
        asked.target = path;
        const size_t question = path.find('?');
        asked.path = path.substr(0, question);
        asked.query = question == std::string::npos ? "" : path.substr(question + 1);
        asked.raw = request;
        reply = handler(asked);
    }
    if (reply.stall) {
        std::lock_guard<std::mutex> guard(lock_);
        stalled_.push_back(fd);
        return;
    }
    if (reply.reset) {
        linger hard{1, 0}; // closing now sends a reset
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close(fd);
        return;
    }
    std::string out = reply.raw;
    if (out.empty()) {
        out = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonFor(reply.status) + "\r\n";
        if (reply.chunkedBytes)
            out += "Transfer-Encoding: chunked\r\n";
        else if (reply.sendContentLength)
            out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        for (const std::string& h : reply.headers)
            out += h + "\r\n";
        out += "Connection: close\r\n\r\n" + reply.body;
    }
    if (reply.stallAfterBytes) {
        // The result is ignored: the socket is kept open either way.
        SendAll(fd, out.data(), std::min(reply.stallAfterBytes, out.size()));
        std::lock_guard<std::mutex> guard(lock_);
        stalled_.push_back(fd);
        return;
    }
    bool ok = true;
    if (reply.dripEveryMs > 0) {
        for (size_t i = 0; ok && i < out.size(); ++i) {
            ok = SendAll(fd, &out[i], 1);
            // Paced by poll on the connection: ends early when the client goes.
            pollfd p{fd, POLLRDHUP, 0};
            // The timeout is the pause between bytes; an event means that the client has closed
            // its side.
            if (ok && poll(&p, 1, reply.dripEveryMs) > 0) ok = false;
        }
    } else {
        ok = SendAll(fd, out.data(), out.size());
    }
    if (ok && reply.chunkedBytes) {
        // Hex 10000 is 65536 bytes. Only whole chunks are sent, so chunkedBytes of 100000 yields
        // two, 131072 bytes in all.
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        size_t sent = 0;
        while (ok && sent < reply.chunkedBytes) {
            ok = SendAll(fd, chunk.data(), chunk.size());
            if (ok) {
                // Counted only once the whole chunk has gone out; a chunk cut off part way is left
                // out of the total.
                sent += 0x10000;
                chunkedSent_ += 0x10000;
            }
        }
        if (ok) SendAll(fd, "0\r\n\r\n", 5);
    }
    shutdown(fd, SHUT_WR);
    close(fd);
}

} // namespace testing_support
