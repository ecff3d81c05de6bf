// A small HTTP server on 127.0.0.1 for tests: scripted replies by path, served by one thread.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

struct HttpTestReply {
    int status = 200;
    std::string body;
    std::vector<std::string> headers; // extra "Name: value" lines
    bool sendContentLength = true;
    bool stall = false; // read the request, then never answer (the connection stays open)
};

class HttpTestServer {
  public:
    HttpTestServer();  // listening on a free loopback port
    ~HttpTestServer(); // stops the thread and closes every connection
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    std::string url(const std::string& path) const;
    // The reply to a request for exactly this path (query included). Unknown paths get 404.
    void Serve(const std::string& path, HttpTestReply reply);
    void Serve(const std::string& path, const std::string& body);
    // Every request received so far, whole (request line, headers and body).
    std::vector<std::string> Requests();

  private:
    void Run();
    void Handle(int fd);

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::map<std::string, HttpTestReply> routes_;
    std::vector<std::string> requests_;
    std::vector<int> stalled_;
    std::thread thread_;
};

} // namespace testing_support
