/*
 * Plays two awkward TCP peers on loopback ports that the kernel picks. One fills its own accept
 * queue with connects that it holds open until destruction; the other takes a connection, sends
 * what it is given and watches for the client's end of stream. Waits for a connect, a client or
 * the end of a stream go through poll with a time limit, so a client that does nothing cannot hang
 * the test there.
 */
#include "support/tcp_test_peers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

int ListenOnLoopback(int backlog, int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0, which lets the kernel choose a free port; getsockname reads the choice
    // back.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd, backlog);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *port = ntohs(addr.sin_port);
    return fd;
}

// Starts a connect to the port; true when the handshake completes within waitMs.
bool ConnectAnswered(int fd, int port, int waitMs) {
    // Without O_NONBLOCK the connect itself would block on a full queue, and waitMs would have no
    // effect.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    // A socket becomes writable when its connect fails too, so only SO_ERROR tells success from
    // failure.
    int error = 0;
    socklen_t len = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    return error == 0;
}

} // namespace

NeverAcceptingListener::NeverAcceptingListener() {
    listener_ = ListenOnLoopback(0, &port_);
    // Loopback handshakes complete within the connect call; the first one that does not within
    // a second has met the full queue, and the kernel now drops every new handshake.
    while (fillerCount_ < 8) {
        // Fillers stay open to hold their places. If the queue has room for one, the first
        // connects, the second times out, and full_ is set with fillerCount_ at 2. The limit of 8
        // is the size of fillers_.
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        fillers_[fillerCount_++] = fd;
        if (!ConnectAnswered(fd, port_, 1000)) {
            full_ = true;
            break;
        }
    }
}

NeverAcceptingListener::~NeverAcceptingListener() {
    for (int i = 0; i < fillerCount_; ++i)
        close(fillers_[i]);
    close(listener_);
}

SilentTcpPeer::SilentTcpPeer() {
    listener_ = ListenOnLoopback(4, &port_);
}

SilentTcpPeer::~SilentTcpPeer() {
    if (peer_ >= 0) close(peer_);
    close(listener_);
}

bool SilentTcpPeer::Accept() {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
    peer_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_ >= 0;
}

bool SilentTcpPeer::Send(const std::string& bytes) {
    size_t sent = 0;
    while (peer_ >= 0 && sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE that would end the test process.
        ssize_t n = send(peer_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return peer_ >= 0;
}

bool SilentTcpPeer::SeesEndOfStream() {
    // 100 waits of 50 ms make the five seconds. Data that arrives is discarded and uses up a
    // round; a receive error, such as a reset, counts as the end like an orderly close.
    for (int waits = 0; waits < 100 && peer_ >= 0; ++waits) {
        pollfd p{peer_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char block[4096];
        ssize_t n = recv(peer_, block, sizeof block, 0);
        if (n <= 0) return true;
    }
    return false;
}

} // namespace testing_support
