// Hostile TCP peers on 127.0.0.1 for tests of the socket layer: a listener that never accepts
// (connects to it are never answered) and a peer that accepts one connection and sends only what
// the test tells it to, then stays silent with the connection open.
#pragma once

#include <string>

namespace testing_support {

class NeverAcceptingListener {
  public:
    // Listens with the smallest backlog and fills it with connects of its own, so that the next
    // connect gets no answer at all (its handshake is dropped, as by a host that is down).
    NeverAcceptingListener();
    ~NeverAcceptingListener();
    NeverAcceptingListener(const NeverAcceptingListener&) = delete;
    NeverAcceptingListener& operator=(const NeverAcceptingListener&) = delete;

    int port() const { return port_; }
    // True when the backlog is full: a connect now stays unanswered.
    bool full() const { return full_; }

  private:
    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    int fillers_[8];
    int fillerCount_ = 0;
};

class SilentTcpPeer {
  public:
    SilentTcpPeer(); // listening on a free loopback port
    ~SilentTcpPeer();
    SilentTcpPeer(const SilentTcpPeer&) = delete;
    SilentTcpPeer& operator=(const SilentTcpPeer&) = delete;

    int port() const { return port_; }
    // Accepts the client's connection; false when none came within five seconds.
    bool Accept();
    // Sends these bytes whole; false when the connection is gone.
    bool Send(const std::string& bytes);
    // True when the client ends the stream (close or shutdown) within five seconds.
    bool SeesEndOfStream();

  private:
    int listener_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

} // namespace testing_support
