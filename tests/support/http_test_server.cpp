#include "support/http_test_server.h"

#include <arpa/inet.h>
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
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

} // namespace

HttpTestServer::HttpTestServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 16);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Run(); });
}

HttpTestServer::~HttpTestServer() {
    stop_ = true;
    thread_.join();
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

std::vector<std::string> HttpTestServer::Requests() {
    std::lock_guard<std::mutex> guard(lock_);
    return requests_;
}

void HttpTestServer::Run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) Handle(fd);
    }
}

// Reads one request (bounded in size and time), answers it as scripted and closes.
void HttpTestServer::Handle(int fd) {
    std::string request;
    size_t headEnd = std::string::npos, wanted = 0;
    for (int waits = 0; waits < 200 && request.size() < (1u << 20); ++waits) {
        if (headEnd != std::string::npos && request.size() >= wanted) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        char block[4096];
        ssize_t n = recv(fd, block, sizeof block, 0);
        if (n <= 0) break;
        request.append(block, static_cast<size_t>(n));
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
            wanted = headEnd + 4;
            const char* cl = strcasestr(request.c_str(), "\r\nContent-Length:");
            if (cl && static_cast<size_t>(cl - request.c_str()) < headEnd)
                wanted += std::strtoul(cl + 17, nullptr, 10);
        }
    }
    std::string path;
    size_t sp = request.find(' ');
    if (sp != std::string::npos) path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
    HttpTestReply reply;
    reply.status = 404;
    reply.body = "no such page";
    {
        std::lock_guard<std::mutex> guard(lock_);
        requests_.push_back(request);
        auto it = routes_.find(path);
        if (it != routes_.end()) reply = it->second;
        if (reply.stall) {
            stalled_.push_back(fd);
            return;
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonFor(reply.status) + "\r\n";
    if (reply.sendContentLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const std::string& h : reply.headers)
        head += h + "\r\n";
    head += "Connection: close\r\n\r\n";
    SendAll(fd, head + reply.body);
    shutdown(fd, SHUT_WR);
    close(fd);
}

} // namespace testing_support
