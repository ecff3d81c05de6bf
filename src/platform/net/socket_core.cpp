// The POSIX side of the socket layer: the table of socket values, the error mapping, blocking
// calls that another thread's closesocket can end, and the one poll thread (epoll, one-shot
// registrations) that turns readiness into the window messages WSAAsyncSelect asked for.
#include "blocked_calls.h"
#include "socket_core.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32_thread.h"
#include "win32_window.h"

namespace plat::net {
namespace {

// Winsock values used here (winsock.h is not visible on this side).
constexpr int kWSAEINTR = 10004, kWSAEACCES = 10013, kWSAEFAULT = 10014, kWSAEINVAL = 10022,
              kWSAEMFILE = 10024, kWSAEWOULDBLOCK = 10035, kWSAEALREADY = 10037, kWSAENOTSOCK = 10038,
              kWSAEMSGSIZE = 10040, kWSAENOPROTOOPT = 10042, kWSAEPROTONOSUPPORT = 10043,
              kWSAEOPNOTSUPP = 10045, kWSAEAFNOSUPPORT = 10047, kWSAEADDRINUSE = 10048,
              kWSAEADDRNOTAVAIL = 10049, kWSAENETDOWN = 10050, kWSAENETUNREACH = 10051,
              kWSAECONNABORTED = 10053, kWSAECONNRESET = 10054, kWSAENOBUFS = 10055, kWSAEISCONN = 10056,
              kWSAENOTCONN = 10057, kWSAESHUTDOWN = 10058, kWSAETIMEDOUT = 10060, kWSAECONNREFUSED = 10061,
              kWSAEHOSTDOWN = 10064, kWSAEHOSTUNREACH = 10065, kWSAVERNOTSUPPORTED = 10092,
              kWSANOTINITIALISED = 10093, kWSAHOST_NOT_FOUND = 11001, kWSATRY_AGAIN = 11002,
              kWSANO_RECOVERY = 11003, kWSANO_DATA = 11004;
constexpr long kFD_READ = 0x01, kFD_WRITE = 0x02, kFD_ACCEPT = 0x08, kFD_CONNECT = 0x10, kFD_CLOSE = 0x20;
constexpr uint32_t kFIONREAD = 0x4004667F, kFIONBIO = 0x8004667E;
// The POSIX headers define the same option names with other numbers, so the Windows numbers need
// names of their own; MapOption translates between the two.
constexpr int kWinSolSocket = 0xffff, kWinReuseAddr = 0x0004, kWinKeepAlive = 0x0008, kWinLinger = 0x0080,
              kWinSndBuf = 0x1001, kWinRcvBuf = 0x1002, kWinSoError = 0x1007;

// Each thread has its own last error. The calls here do not reset it on success, so it tells
// something only right after a failure.
thread_local int t_error = 0;

int MapErrno(int e) {
    switch (e) {
    case 0:
        return 0;
    case EINTR:
        return kWSAEINTR;
    case EBADF:
        return kWSAENOTSOCK;
    case EACCES:
    case EPERM:
        return kWSAEACCES;
    case EFAULT:
        return kWSAEFAULT;
    case EINVAL:
        return kWSAEINVAL;
    case EMFILE:
    case ENFILE:
        return kWSAEMFILE;
#if EAGAIN != EWOULDBLOCK
    // Where the two constants are equal, as on Linux, a second label with the same value would not
    // compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN:
        return kWSAEWOULDBLOCK;
    case EINPROGRESS:
        return kWSAEWOULDBLOCK; // a non-blocking connect under way
    case EALREADY:
        return kWSAEALREADY;
    case ENOTSOCK:
        return kWSAENOTSOCK;
    case EMSGSIZE:
        return kWSAEMSGSIZE;
    case ENOPROTOOPT:
        return kWSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return kWSAEPROTONOSUPPORT;
    case EOPNOTSUPP:
        return kWSAEOPNOTSUPP;
    case EAFNOSUPPORT:
        return kWSAEAFNOSUPPORT;
    case EADDRINUSE:
        return kWSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return kWSAEADDRNOTAVAIL;
    case ENETDOWN:
        return kWSAENETDOWN;
    case ENETUNREACH:
        return kWSAENETUNREACH;
    case ECONNABORTED:
        return kWSAECONNABORTED;
    case ECONNRESET:
    // Send turns EPIPE into ESHUTDOWN before mapping it, so this pairing serves the other paths,
    // such as a connection lost before its connect was reported.
    case EPIPE:
        return kWSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return kWSAENOBUFS;
    case EISCONN:
        return kWSAEISCONN;
    case ENOTCONN:
        return kWSAENOTCONN;
    case ESHUTDOWN:
        return kWSAESHUTDOWN;
    case ETIMEDOUT:
        return kWSAETIMEDOUT;
    case ECONNREFUSED:
        return kWSAECONNREFUSED;
    case EHOSTDOWN:
        return kWSAEHOSTDOWN;
    case EHOSTUNREACH:
        return kWSAEHOSTUNREACH;
    // An errno without a Winsock counterpart here becomes WSAEINVAL rather than 0, so a failure is
    // not taken for success.
    default:
        return kWSAEINVAL;
    }
}

// Gives -1 so that a call can record its error and leave in one statement. Functions that return a
// socket value must return 0 after it instead.
int Fail(int wsaError) {
    t_error = wsaError;
    return -1;
}
// Use it directly after the failing system call, since later calls may change errno. Callers that
// take the lock first save errno and map the copy.
int FailErrno() {
    return Fail(MapErrno(errno));
}

// One slot of the socket table. Adopt fills it, Use counts the calls running on it, and FinalClose
// empties it. Its fields are read and written under Core::mu; only the descriptor is used outside
// the lock, and then the users count keeps it open.
struct Entry {
    bool used = false;
    bool closing = false; // closesocket called; the descriptor goes when the last user leaves
    // Goes up by one each time the slot is taken and survives FinalClose, so a readiness report
    // meant for an earlier socket in the slot can be told from one for the present socket.
    uint32_t gen = 0;
    int fd = -1;
    // Calls now running on the socket. While it is above 0 the descriptor must not be closed: the
    // kernel could hand the same number to another file and the call would then act on that.
    int users = 0;
    bool blocking = true;
    // WSAAsyncSelect state.
    HWND window = nullptr;
    unsigned message = 0;
    long events = 0;
    // WantedMask and Serve test these in the order listening, connecting, connected. With none of
    // them set, as on a fresh socket, nothing is registered with epoll.
    bool listening = false, connected = false, connecting = false;
    // readArmed and writeArmed say that the next arrival or free send space is still to be
    // announced; posting the message clears them. eof stops further read waits, and closeDone
    // limits FD_CLOSE to one per socket.
    bool readArmed = false, writeArmed = false, eof = false, closeDone = false;
    // inEpoll chooses between adding and changing the registration. kernelArmed is false once a
    // one-shot report has come, although the descriptor is still registered then.
    bool inEpoll = false, kernelArmed = false;
    uint32_t kernelMask = 0;
    bool aborted = false;  // a thread in a call on it was abandoned (TerminateThread)
    DWORD callers[4] = {}; // threads inside a call on this socket
};

// A copy of what a window message needs, so that it can be posted after the lock is left, even if
// the entry is closed in between.
struct Post {
    HWND window;
    unsigned message;
    uint32_t socket;
    long event;
    int error;
};

struct Core {
    std::mutex mu;
    Entry entries[kMaxSockets];
    int next = 0; // allocation goes round the table so a closed value is not handed out again at once
    int startups = 0;
    // Created once, before the poll thread starts, and not changed later; that is why the thread
    // may wait on it without the lock.
    int epfd = -1;
    bool pollerStarted = false;
};

Core& C() {
    static Core* core = new Core; // lives for the process: the poll thread uses it to the end
    return *core;
}

// Values start at 1 because 0 stands for no socket in this layer: index 0 is socket 1, and Find
// subtracts the 1 again.
uint32_t ValueOf(int index) {
    return static_cast<uint32_t>(index + 1);
}

// The entry of a socket value that is open and not closing, or null (error set). Lock held.
Entry* Find(uint32_t s) {
    if (s == 0 || s > static_cast<uint32_t>(kMaxSockets)) {
        Fail(kWSAENOTSOCK);
        return nullptr;
    }
    Entry& e = C().entries[s - 1];
    if (!e.used || e.closing) {
        Fail(kWSAENOTSOCK);
        return nullptr;
    }
    return &e;
}

// Lock held, and no call may still be using the descriptor. Wiping the entry frees the slot for
// Adopt.
void FinalClose(Entry& e) {
    if (e.inEpoll) epoll_ctl(C().epfd, EPOLL_CTL_DEL, e.fd, nullptr);
    ::close(e.fd);
    // The generation is carried over the wipe; if it started again from 0, a late report for the
    // old socket could match the next one in this slot.
    uint32_t gen = e.gen;
    e = Entry{};
    e.gen = gen;
}

// A call in progress on a socket: keeps its descriptor open until the call is over.
class Use {
  public:
    // Check ok() before anything else: for a bad or closing value entry_ stays null and the error
    // is already set. The constructor and destructor both take the table lock, so neither may run
    // while the caller holds it.
    explicit Use(uint32_t s) {
        const DWORD me = GetCurrentThreadId();
        std::lock_guard<std::mutex> lock(C().mu);
        Entry* e = Find(s);
        if (!e) return;
        e->users++;
        fd_ = e->fd;
        entry_ = e;
        // Notes the calling thread so that ReleaseAbandonedThread can find the sockets it is
        // inside. When the four places are taken, slot_ stays -1 and the destructor has no place
        // to clear; users counts the call either way.
        for (int i = 0; i < 4; ++i)
            if (!e->callers[i]) {
                e->callers[i] = me;
                slot_ = i;
                break;
            }
    }
    ~Use() {
        if (!entry_) return;
        std::lock_guard<std::mutex> lock(C().mu);
        if (slot_ >= 0) entry_->callers[slot_] = 0;
        // Completes a Close that found the socket in use: the last call to leave closes the
        // descriptor. The lock_guards in the functions below are declared after their Use, so they
        // are released before this destructor takes the lock; the other order would deadlock.
        if (--entry_->users == 0 && entry_->closing) FinalClose(*entry_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    bool ok() const { return entry_ != nullptr; }
    int fd() const { return fd_; }
    Entry& entry() { return *entry_; }
    // True once closesocket has been called on the value or its caller was abandoned.
    bool Closing() {
        std::lock_guard<std::mutex> lock(C().mu);
        return entry_->closing || entry_->aborted;
    }

  private:
    int fd_ = -1;
    int slot_ = -1;
    Entry* entry_ = nullptr;
};

// --- The poll thread ---

uint32_t WantedMask(const Entry& e) {
    if (!e.window || !e.events) return 0;
    uint32_t mask = 0;
    if (e.listening) {
        if (e.readArmed && (e.events & kFD_ACCEPT)) mask |= EPOLLIN;
    } else if (e.connecting) {
        mask |= EPOLLOUT;
    } else if (e.connected) {
        // FD_CLOSE needs EPOLLIN as well, because an orderly close by the peer shows up as a
        // readable socket whose recv gives 0.
        if (!e.eof && e.readArmed && (e.events & (kFD_READ | kFD_CLOSE))) mask |= EPOLLIN;
        if (e.writeArmed && (e.events & kFD_WRITE)) mask |= EPOLLOUT;
    }
    return mask;
}

// Brings the kernel registration in line with what the entry waits for. Lock held.
void Rearm(Entry& e, int index) {
    uint32_t mask = WantedMask(e);
    // Nothing wanted and nothing armed needs no system call. This also keeps epoll_ctl away from
    // sockets without a selection, for which epfd may still be -1.
    if (mask == 0 && !e.kernelArmed) return;
    if (mask == e.kernelMask && e.kernelArmed) return;
    epoll_event ev{};
    // One-shot: the kernel reports once and then stays silent until the next Rearm. Waiting data
    // would otherwise wake the poll thread again and again until the application reads it.
    ev.events = mask | EPOLLONESHOT;
    // Packs generation and index into the report: generation 3 at index 5 travels as
    // 0x0000000300000005, and PollThread takes the halves apart again.
    ev.data.u64 = (static_cast<uint64_t>(e.gen) << 32) | static_cast<uint32_t>(index);
    int op = e.inEpoll ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    if (epoll_ctl(C().epfd, op, e.fd, &ev) == 0) {
        e.inEpoll = true;
        e.kernelArmed = mask != 0;
        e.kernelMask = mask;
    }
}

// Reading SO_ERROR also clears it in the kernel, so a second call for the same trouble gives 0.
int PendingError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return MapErrno(err);
}

// One readiness report for one entry. Lock held; the posts are made after it is left.
void Serve(Entry& e, int index, uint32_t revents, std::vector<Post>& posts) {
    // The report has used up the one-shot registration. Without this, Rearm could find the mask
    // unchanged, think it still armed and skip the call.
    e.kernelArmed = false;
    size_t before = posts.size();
    auto post = [&](long event, int error) {
        if (e.window) posts.push_back(Post{e.window, e.message, ValueOf(index), event, error});
    };
    const bool trouble = (revents & (EPOLLHUP | EPOLLERR)) != 0;
    if (e.listening) {
        if ((revents & EPOLLIN) && e.readArmed && (e.events & kFD_ACCEPT)) {
            post(kFD_ACCEPT, 0);
            // Further peers are not announced until Accept arms this again, so one message stands
            // for one accept call.
            e.readArmed = false;
        }
    } else if (e.connecting) {
        if (revents & (EPOLLOUT | EPOLLERR | EPOLLHUP)) {
            int raw = 0;
            socklen_t length = sizeof raw;
            // SO_ERROR holds the outcome of a non-blocking connect: 0 for success, otherwise the
            // errno of the failure.
            getsockopt(e.fd, SOL_SOCKET, SO_ERROR, &raw, &length);
            // A reset or a broken pipe means the connection was made and lost before this report
            // came (a connect that failed is refused, unreachable or timed out): as Winsock does,
            // the connect is reported and then the close, which the application would otherwise
            // never hear of.
            const bool madeThenLost = raw == ECONNRESET || raw == EPIPE;
            e.connecting = false;
            e.connected = raw == 0 || madeThenLost;
            if (e.events & kFD_CONNECT) post(kFD_CONNECT, madeThenLost ? 0 : MapErrno(raw));
            // The new connection can be written to, so FD_WRITE follows FD_CONNECT at once.
            // writeArmed is cleared below, and the next FD_WRITE comes only after a send that
            // would block.
            if (raw == 0 && (e.events & kFD_WRITE)) post(kFD_WRITE, 0);
            if (madeThenLost) {
                e.eof = true;
                if ((e.events & kFD_CLOSE) && !e.closeDone) {
                    post(kFD_CLOSE, MapErrno(raw));
                    e.closeDone = true;
                }
            }
            e.writeArmed = false;
        }
    } else if (e.connected) {
        // Once announced, FD_WRITE stays quiet until Send meets a full buffer; a socket is
        // writable most of the time and would otherwise report without end.
        if ((revents & EPOLLOUT) && e.writeArmed && (e.events & kFD_WRITE)) {
            post(kFD_WRITE, 0);
            e.writeArmed = false;
        }
        if ((revents & (EPOLLIN | EPOLLHUP | EPOLLERR)) && e.readArmed && !e.eof) {
            char probe;
            // Peeks at one byte without taking it: above 0 means data, 0 means the peer has
            // closed, and an error other than "would block" means the connection is lost.
            ssize_t n = ::recv(e.fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0) {
                // Data waits: one FD_READ until the next recv. Without FD_READ selected the data
                // is the application's business; a close behind it shows once it is read.
                if (e.events & kFD_READ)
                    post(kFD_READ, 0);
                else if (trouble && (e.events & kFD_CLOSE) && !e.closeDone) {
                    post(kFD_CLOSE, PendingError(e.fd));
                    e.closeDone = true;
                }
                e.readArmed = false;
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                int err = n == 0 ? 0 : MapErrno(errno);
                // Reached only when no unread data is left, so FD_CLOSE comes after the
                // application has been told of the data before it.
                e.eof = true;
                if ((e.events & kFD_CLOSE) && !e.closeDone) {
                    post(kFD_CLOSE, err);
                    e.closeDone = true;
                }
            }
        }
    }
    // A hang-up nobody is waiting to hear about would wake the thread for ever: the entry stays
    // disarmed until a call on the socket (recv, send, accept, a new selection) arms it again.
    if (trouble && posts.size() == before) return;
    Rearm(e, index);
}

void PollThread() {
    Core& c = C();
    epoll_event events[64];
    std::vector<Post> posts;
    for (;;) {
        int n = epoll_wait(c.epfd, events, 64, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            // An unexpected error may repeat at once; the pause keeps the loop from using up a
            // processor.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        posts.clear();
        {
            std::lock_guard<std::mutex> lock(c.mu);
            for (int i = 0; i < n; ++i) {
                uint32_t index = static_cast<uint32_t>(events[i].data.u64);
                uint32_t gen = static_cast<uint32_t>(events[i].data.u64 >> 32);
                if (index >= static_cast<uint32_t>(kMaxSockets)) continue;
                Entry& e = c.entries[index];
                // The report was taken before the lock, so the slot may since have been closed or
                // given to another socket; the generation shows the second case.
                if (!e.used || e.closing || e.gen != gen) continue; // closed meanwhile
                Serve(e, static_cast<int>(index), events[i].events, posts);
            }
        }
        // The lock is free here, so other threads can use sockets during the posts. A socket
        // closed in that gap can still get a message. The low word carries the event and the high
        // word the error: FD_CLOSE (0x20) with 10054 (0x2746) makes 0x27460020.
        for (const Post& p : posts)
            PostMessageA(p.window, p.message, static_cast<WPARAM>(p.socket),
                         static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(p.event, p.error))));
    }
}

// TerminateThread never kills a thread: the sockets it is inside a call on are shut down so that
// the call returns and the thread can see it was abandoned.
void ReleaseAbandonedThread(DWORD threadId) {
    std::lock_guard<std::mutex> lock(C().mu);
    for (Entry& e : C().entries) {
        if (!e.used) continue;
        for (DWORD caller : e.callers)
            if (caller == threadId) {
                // Closing() reads this, so a blocking Connect gives up at its next check even if
                // the shutdown does not end the connection attempt.
                e.aborted = true;
                ::shutdown(e.fd, SHUT_RDWR);
                break;
            }
    }
}

// Lock held.
bool EnsurePoller() {
    // May be called again and again: the thread starts once, and epfd is set before it so that the
    // thread finds it ready.
    Core& c = C();
    if (c.pollerStarted) return true;
    if (c.epfd < 0) c.epfd = epoll_create1(EPOLL_CLOEXEC);
    if (c.epfd < 0) return false;
    std::thread(PollThread).detach();
    c.pollerStarted = true;
    return true;
}

bool ToSockaddr(const void* address, int length, sockaddr_in* out) {
    if (!address || length < kAddressSize) {
        Fail(kWSAEFAULT);
        return false;
    }
    const auto* b = static_cast<const unsigned char*>(address);
    uint16_t family = static_cast<uint16_t>(b[0] | (b[1] << 8));
    if (family != 2) {
        Fail(kWSAEAFNOSUPPORT);
        return false;
    }
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    memcpy(&out->sin_port, b + 2, 2);
    memcpy(&out->sin_addr, b + 4, 4);
    return true;
}

// The caller must have checked that address has room for kAddressSize bytes. The memset also
// clears the padding and the high byte of the family.
void FromSockaddr(const sockaddr_in& in, void* address) {
    auto* b = static_cast<unsigned char*>(address);
    memset(b, 0, kAddressSize);
    b[0] = 2;
    memcpy(b + 2, &in.sin_port, 2);
    memcpy(b + 4, &in.sin_addr, 4);
}

bool SetBlocking(int fd, bool blocking) {
    // Reads the flags first so that the descriptor's other status flags are kept.
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Allocates a table entry for a descriptor. Lock held; 0 when the table is full.
uint32_t Adopt(int fd) {
    Core& c = C();
    for (int k = 0; k < kMaxSockets; ++k) {
        int i = (c.next + k) % kMaxSockets;
        Entry& e = c.entries[i];
        if (e.used) continue;
        // The new generation differs from the last one used in this slot, which turns away reports
        // still on their way for the old socket.
        uint32_t gen = e.gen + 1;
        e = Entry{};
        e.used = true;
        e.gen = gen;
        e.fd = fd;
        c.next = (i + 1) % kMaxSockets;
        return ValueOf(i);
    }
    return 0;
}

int IndexOf(const Entry& e) {
    // Works only for a reference into the table; a copy of an Entry would give a meaningless
    // index.
    return static_cast<int>(&e - C().entries);
}

// Winsock offers kMaxSockets sockets (a game server's players each hold one), but a process's
// descriptor limit is often 1024: sockets and accepts would fail long before. The soft limit is
// raised toward the table, with room for the process's other files, as far as the hard limit
// allows; it is never lowered.
void MakeRoomForSockets() {
    constexpr rlim_t OTHER_DESCRIPTORS = 1024;
    const rlim_t wanted = static_cast<rlim_t>(kMaxSockets) + OTHER_DESCRIPTORS;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return;
    // Takes the wanted number if the hard limit allows it, otherwise the hard limit itself: with a
    // hard limit of 4096 and a higher number wanted, the soft limit becomes 4096. If the call
    // fails, the old limit stays.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace

void SetError(int wsaError) {
    t_error = wsaError;
}
int GetError() {
    return t_error;
}

int Startup(uint16_t version, uint16_t* granted) {
    // The low byte is the major version and the high byte the minor one. 1.0 (0x0001) is refused,
    // 1.1 (0x0101) is granted as asked, and 3.0 (0x0003) is granted as 2.2.
    int major = version & 0xff, minor = version >> 8;
    if (major < 1 || (major == 1 && minor < 1)) return kWSAVERNOTSUPPORTED;
    if (major > 2 || (major == 2 && minor > 2)) version = 0x0202;
    if (granted) *granted = version;
    MakeRoomForSockets();
    std::lock_guard<std::mutex> lock(C().mu);
    // A static, so the hook is added at the first start-up only, however many follow.
    static bool hooked = plat::AddThreadTerminateHook(ReleaseAbandonedThread);
    (void)hooked;
    C().startups++;
    return 0;
}

int Cleanup() {
    std::vector<uint32_t> open;
    {
        std::lock_guard<std::mutex> lock(C().mu);
        if (C().startups == 0) return Fail(kWSANOTINITIALISED);
        // Start-ups are counted, and only the cleanup that matches the first one goes on to close
        // sockets.
        if (--C().startups > 0) return 0;
        for (int i = 0; i < kMaxSockets; ++i)
            if (C().entries[i].used && !C().entries[i].closing) open.push_back(ValueOf(i));
    }
    // Close takes the table lock itself, and a std::mutex cannot be taken twice by one thread, so
    // the values are gathered first and closed after the lock is left.
    for (uint32_t s : open)
        Close(s);
    return 0;
}

uint32_t Open(int family, int type, int protocol) {
    {
        std::lock_guard<std::mutex> lock(C().mu);
        if (C().startups == 0) {
            Fail(kWSANOTINITIALISED);
            return 0;
        }
    }
    // 2 and 1 are the Windows numbers for AF_INET and SOCK_STREAM. Only TCP over IPv4 is offered;
    // a datagram type fails with WSAEPROTONOSUPPORT.
    if (family != 2) {
        Fail(kWSAEAFNOSUPPORT);
        return 0;
    }
    if (type != 1 || (protocol != 0 && protocol != IPPROTO_TCP)) {
        Fail(kWSAEPROTONOSUPPORT);
        return 0;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        FailErrno();
        return 0;
    }
    std::lock_guard<std::mutex> lock(C().mu);
    uint32_t s = Adopt(fd);
    if (!s) {
        ::close(fd);
        Fail(kWSAEMFILE);
    }
    return s;
}

int Close(uint32_t s) {
    std::lock_guard<std::mutex> lock(C().mu);
    Entry* e = Find(s);
    if (!e) return -1;
    // From here on Find refuses the value, so no new call can start on it. With the window cleared
    // and closing set, the poll thread makes no more posts for it.
    e->closing = true;
    e->window = nullptr;
    // Calls blocked on it in other threads return now, as they do when Winsock closes a socket.
    if (e->users > 0)
        ::shutdown(e->fd, SHUT_RDWR);
    else
        FinalClose(*e);
    return 0;
}

int Shutdown(uint32_t s, int how) {
    Use use(s);
    if (!use.ok()) return -1;
    // The Windows SD_ values 0, 1 and 2 turned into the POSIX ones; other values fail with
    // WSAEINVAL.
    int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : how == 2 ? SHUT_RDWR : -1;
    if (h < 0) return Fail(kWSAEINVAL);
    if (::shutdown(use.fd(), h) != 0) return FailErrno();
    return 0;
}

int Connect(uint32_t s, const void* address, int length) {
    sockaddr_in to;
    if (!ToSockaddr(address, length, &to)) return -1;
    Use use(s);
    if (!use.ok()) return -1;
    bool blocking;
    {
        std::lock_guard<std::mutex> lock(C().mu);
        blocking = use.entry().blocking;
        if (use.entry().connected) return Fail(kWSAEISCONN);
        if (use.entry().connecting) return Fail(kWSAEALREADY);
    }
    int fd = use.fd();
    if (!blocking) {
        int r = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        // EINPROGRESS is the normal answer here. Other errors are returned at once, and the entry
        // is not marked as connecting, so no FD_CONNECT follows.
        if (r != 0 && errno != EINPROGRESS) return FailErrno();
        std::lock_guard<std::mutex> lock(C().mu);
        // Even a connect that is done at once is reported by FD_CONNECT, as Winsock does.
        use.entry().connecting = true;
        // A selection made before the connect had nothing to wait for, so this call registers the
        // wait for EPOLLOUT that tells the poll thread the outcome.
        Rearm(use.entry(), IndexOf(use.entry()));
        return Fail(kWSAEWOULDBLOCK);
    }
    // A blocking connect waits in short slices so that closesocket from another thread ends it.
    SetBlocking(fd, false);
    // The descriptor is non-blocking only for the length of this wait; the entry still says
    // blocking, and the flag is put back below.
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
    int err = r == 0 ? 0 : errno;
    while (err == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        // Waits at most 50 ms at a time, so a close or an abandoned thread is noticed within about
        // that long. A slice that runs out leaves err at EINPROGRESS and the loop goes on.
        int n = ::poll(&p, 1, 50);
        // Looked at before the poll result, because the shutdown made by Close also wakes poll and
        // would otherwise be read as the connect's outcome. The caller then gets WSAEINTR.
        if (use.Closing()) {
            err = EINTR;
            break;
        }
        if (n > 0) {
            socklen_t len = sizeof err;
            // Overwrites err: 0 ends the loop as a success, another errno ends it as the failure
            // to report.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        } else if (n < 0 && errno != EINTR) {
            err = errno;
        }
    }
    SetBlocking(fd, true);
    if (err) return Fail(MapErrno(err));
    std::lock_guard<std::mutex> lock(C().mu);
    use.entry().connected = true;
    return 0;
}

int Bind(uint32_t s, const void* address, int length) {
    sockaddr_in at;
    if (!ToSockaddr(address, length, &at)) return -1;
    Use use(s);
    if (!use.ok()) return -1;
    // Winsock lets a server bind its port again while old connections linger in TIME_WAIT.
    int one = 1;
    setsockopt(use.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(use.fd(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return FailErrno();
    return 0;
}

int Listen(uint32_t s, int backlog) {
    Use use(s);
    if (!use.ok()) return -1;
    if (backlog < 1) backlog = 1;
    // The Windows SOMAXCONN is 0x7fffffff; here the name means the system's own constant, so such
    // a request is brought down to it.
    if (backlog > SOMAXCONN) backlog = SOMAXCONN;
    if (::listen(use.fd(), backlog) != 0) return FailErrno();
    std::lock_guard<std::mutex> lock(C().mu);
    Entry& e = use.entry();
    e.listening = true;
    // Armed from the start, so with a selection already made the first waiting peer is announced
    // at once.
    e.readArmed = true;
    Rearm(e, IndexOf(e));
    return 0;
}

uint32_t Accept(uint32_t s, void* address, int* length) {
    if (address && (!length || *length < kAddressSize)) {
        Fail(kWSAEFAULT);
        return 0;
    }
    Use use(s);
    if (!use.ok()) return 0;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    int fd = ::accept4(use.fd(), reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    // Saved before the lock is taken, since the code in between may change errno.
    int acceptErr = errno;
    std::lock_guard<std::mutex> lock(C().mu);
    Entry& listener = use.entry();
    // Done whether or not a peer was accepted, so an accept that found nobody waiting still lets
    // the next one be announced.
    if (!listener.closing) {
        listener.readArmed = true; // the next pending peer is announced again
        Rearm(listener, IndexOf(listener));
    }
    if (fd < 0) {
        Fail(MapErrno(acceptErr));
        return 0;
    }
    uint32_t v = Adopt(fd);
    if (!v) {
        ::close(fd);
        Fail(kWSAEMFILE);
        return 0;
    }
    Entry& e = C().entries[v - 1];
    // The new descriptor is blocking, as the fresh entry says, unless the listener has a selection
    // to pass on.
    e.connected = true;
    if (listener.window) {
        // An accepted socket inherits the listening socket's selection.
        SetBlocking(fd, false);
        e.blocking = false;
        e.window = listener.window;
        e.message = listener.message;
        e.events = listener.events;
        e.readArmed = true;
        // Both are armed: FD_WRITE comes at once because a new connection has room, and data the
        // peer has already sent brings FD_READ.
        e.writeArmed = true;
        Rearm(e, v - 1);
    }
    if (address) {
        FromSockaddr(from, address);
        *length = kAddressSize;
    }
    return v;
}

int Send(uint32_t s, const char* buffer, int length, int flags) {
    // A null buffer is accepted only with a length of 0.
    if (length < 0 || (length > 0 && !buffer)) return Fail(kWSAEFAULT);
    Use use(s);
    if (!use.ok()) return -1;
    // MSG_NOSIGNAL makes a send on a lost connection fail with EPIPE instead of raising SIGPIPE,
    // which would end the process by default. Of the caller's flags only MSG_OOB is passed on.
    ssize_t n = ::send(use.fd(), buffer, static_cast<size_t>(length), MSG_NOSIGNAL | (flags & MSG_OOB));
    int err = errno;
    // Can be less than length on a non-blocking socket; the caller sends the rest.
    if (n >= 0) return static_cast<int>(n);
    if (err == EAGAIN || err == EWOULDBLOCK) {
        std::lock_guard<std::mutex> lock(C().mu);
        Entry& e = use.entry();
        e.writeArmed = true; // FD_WRITE once there is room again
        Rearm(e, IndexOf(e));
    }
    // EPIPE means this side can send no more, so the caller sees WSAESHUTDOWN; MapErrno alone
    // would make it a reset.
    if (err == EPIPE) err = ESHUTDOWN;
    return Fail(MapErrno(err));
}

int Recv(uint32_t s, char* buffer, int length, int flags) {
    if (length < 0 || (length > 0 && !buffer)) return Fail(kWSAEFAULT);
    Use use(s);
    if (!use.ok()) return -1;
    ssize_t n = 0;
    int err = 0;
    // With length 0 the socket is not read, but the arming below still takes place.
    if (length > 0) {
        bool blocking;
        {
            std::lock_guard<std::mutex> lock(C().mu);
            blocking = use.entry().blocking;
        }
        std::optional<plat::BlockedInCall> blocked;
        // The marker covers only a recv that may wait, and goes away when this block ends. A
        // non-blocking recv returns at once and needs none.
        if (blocking) blocked.emplace(plat::BlockedCall::RECV);
        n = ::recv(use.fd(), buffer, static_cast<size_t>(length), flags & (MSG_PEEK | MSG_OOB));
        err = errno;
    }
    {
        std::lock_guard<std::mutex> lock(C().mu);
        Entry& e = use.entry();
        // A peek leaves the data in place, so arming after it would announce the same bytes again.
        // After a real read the rest is announced: if 10 bytes came and 4 were read, the 6 left
        // bring another FD_READ.
        if (!e.closing && !(flags & MSG_PEEK)) {
            e.readArmed = true; // the next arrival (or what is left) is announced again
            Rearm(e, IndexOf(e));
        }
    }
    if (n < 0) return Fail(MapErrno(err));
    return static_cast<int>(n);
}

int Ioctl(uint32_t s, uint32_t command, uint32_t* argument) {
    if (!argument) return Fail(kWSAEFAULT);
    Use use(s);
    if (!use.ok()) return -1;
    if (command == kFIONREAD) {
        int n = 0;
        if (::ioctl(use.fd(), FIONREAD, &n) != 0) return FailErrno();
        *argument = static_cast<uint32_t>(n < 0 ? 0 : n);
        return 0;
    }
    if (command == kFIONBIO) {
        std::lock_guard<std::mutex> lock(C().mu);
        Entry& e = use.entry();
        // As in Winsock, a non-zero argument makes the socket non-blocking and 0 makes it
        // blocking.
        bool blocking = *argument == 0;
        if (blocking && e.window && e.events) return Fail(kWSAEINVAL); // selected sockets stay non-blocking
        if (!SetBlocking(use.fd(), blocking)) return FailErrno();
        e.blocking = blocking;
        return 0;
    }
    return Fail(kWSAEINVAL);
}

namespace {
// Translates a Windows level and option name into the system's pair. False means the option is not
// offered, and both callers answer WSAENOPROTOOPT.
bool MapOption(int level, int name, int* sysLevel, int* sysName) {
    if (level == kWinSolSocket) {
        *sysLevel = SOL_SOCKET;
        switch (name) {
        case kWinReuseAddr:
            *sysName = SO_REUSEADDR;
            return true;
        case kWinKeepAlive:
            *sysName = SO_KEEPALIVE;
            return true;
        case kWinLinger:
            *sysName = SO_LINGER;
            return true;
        case kWinSndBuf:
            *sysName = SO_SNDBUF;
            return true;
        case kWinRcvBuf:
            *sysName = SO_RCVBUF;
            return true;
        case kWinSoError:
            *sysName = SO_ERROR;
            return true;
        default:
            return false;
        }
    }
    if (level == IPPROTO_TCP && name == 1) {
        *sysLevel = IPPROTO_TCP;
        *sysName = TCP_NODELAY;
        return true;
    }
    return false;
}
} // namespace

int SetOption(uint32_t s, int level, int name, const char* value, int length) {
    int sysLevel, sysName;
    // SO_ERROR can be read but not set.
    if (!MapOption(level, name, &sysLevel, &sysName) || sysName == SO_ERROR) return Fail(kWSAENOPROTOOPT);
    if (!value || length < 1) return Fail(kWSAEFAULT);
    Use use(s);
    if (!use.ok()) return -1;
    int r;
    if (sysName == SO_LINGER) {
        // The Windows structure is two 16-bit fields, 4 bytes in all, while the POSIX one holds
        // two ints. The bytes 01 00 0A 00 become {1, 10}: linger on, 10 seconds.
        if (length < 4) return Fail(kWSAEFAULT);
        uint16_t onoff, secs;
        memcpy(&onoff, value, 2);
        memcpy(&secs, value + 2, 2);
        ::linger l{onoff ? 1 : 0, secs};
        r = setsockopt(use.fd(), sysLevel, sysName, &l, sizeof l);
    } else {
        int v = 0;
        // A value shorter than 4 bytes, such as a one-byte flag, counts by its first byte; reading
        // 4 would run past the caller's buffer.
        if (length >= 4)
            memcpy(&v, value, 4);
        else
            v = static_cast<unsigned char>(value[0]);
        if (sysName == SO_RCVBUF || sysName == SO_SNDBUF) {
            // A buffer is never made smaller than the system's own: a fixed size turns off the
            // kernel's tuning, and a receive buffer below the segment size (64 KiB on loopback)
            // keeps the window shut and stalls the connection. A bigger buffer is what was asked
            // for and more.
            int current = 0;
            socklen_t len = sizeof current;
            // If the system's buffer is 131072 bytes, a request for 8192 changes nothing and still
            // succeeds.
            if (getsockopt(use.fd(), sysLevel, sysName, &current, &len) == 0 && current >= v) return 0;
        }
        r = setsockopt(use.fd(), sysLevel, sysName, &v, sizeof v);
    }
    return r == 0 ? 0 : FailErrno();
}

int GetOption(uint32_t s, int level, int name, char* value, int* length) {
    int sysLevel, sysName;
    if (!MapOption(level, name, &sysLevel, &sysName)) return Fail(kWSAENOPROTOOPT);
    if (!value || !length || *length < 4) return Fail(kWSAEFAULT);
    Use use(s);
    if (!use.ok()) return -1;
    if (sysName == SO_LINGER) {
        ::linger l{};
        socklen_t len = sizeof l;
        if (getsockopt(use.fd(), sysLevel, sysName, &l, &len) != 0) return FailErrno();
        // The seconds are cut to 16 bits to fit the Windows field.
        uint16_t onoff = l.l_onoff ? 1 : 0, secs = static_cast<uint16_t>(l.l_linger);
        memcpy(value, &onoff, 2);
        memcpy(value + 2, &secs, 2);
        *length = 4;
        return 0;
    }
    int v = 0;
    socklen_t len = sizeof v;
    if (getsockopt(use.fd(), sysLevel, sysName, &v, &len) != 0) return FailErrno();
    // The pending error is an errno here, but the caller compares it with Winsock codes.
    if (sysName == SO_ERROR) v = MapErrno(v);
    memcpy(value, &v, 4);
    *length = 4;
    return 0;
}

int SocketName(uint32_t s, void* address, int* length, bool peer) {
    if (!address || !length || *length < kAddressSize) return Fail(kWSAEFAULT);
    Use use(s);
    if (!use.ok()) return -1;
    sockaddr_in in{};
    socklen_t len = sizeof in;
    // peer chooses the remote end; on a socket that is not connected that fails with WSAENOTCONN.
    int r = peer ? getpeername(use.fd(), reinterpret_cast<sockaddr*>(&in), &len)
                 : getsockname(use.fd(), reinterpret_cast<sockaddr*>(&in), &len);
    if (r != 0) return FailErrno();
    FromSockaddr(in, address);
    *length = kAddressSize;
    return 0;
}

int AsyncSelect(uint32_t s, void* window, unsigned message, long events) {
    std::lock_guard<std::mutex> lock(C().mu);
    Entry* e = Find(s);
    if (!e) return -1;
    if (events && !window) return Fail(kWSAEINVAL);
    if (!EnsurePoller()) return Fail(kWSAENOBUFS);
    if (e->blocking) {
        // The socket becomes non-blocking with the selection and stays so after events 0 cancels
        // it; Ioctl can then make it blocking again.
        if (!SetBlocking(e->fd, false)) return FailErrno();
        e->blocking = false;
    }
    e->window = events ? static_cast<HWND>(window) : nullptr;
    e->message = message;
    e->events = events;
    // A new selection arms reading afresh, so data already waiting is announced even if an earlier
    // FD_READ was not answered by a recv. eof and closeDone stay as they are, so FD_CLOSE does not
    // come twice.
    e->readArmed = true;
    e->writeArmed = e->connected; // a connected socket is writable: FD_WRITE at once
    Rearm(*e, IndexOf(*e));
    return 0;
}

int Select(SelectItem* items, int count, long timeoutMs) {
    if (count < 0 || (count > 0 && !items)) return Fail(kWSAEFAULT);
    if (count == 0) return Fail(kWSAEINVAL); // Winsock refuses a select with no sockets
    std::vector<pollfd> fds(static_cast<size_t>(count));
    std::vector<int> held; // indices of the entries this call holds open
    {
        std::lock_guard<std::mutex> lock(C().mu);
        for (int i = 0; i < count; ++i) {
            Entry* e = Find(items[i].socket);
            if (!e) {
                // One bad value fails the whole call, so the holds taken on the sockets before it
                // are given back first.
                for (int k : held) {
                    Entry& h = C().entries[k];
                    if (--h.users == 0 && h.closing) FinalClose(h);
                }
                return -1;
            }
            // The hold keeps each descriptor open during the poll, which runs without the lock. A
            // socket listed in two sets is held twice and released twice.
            e->users++;
            held.push_back(IndexOf(*e));
            // Set 0 waits for reading, 1 for writing, and other values for exceptional data.
            short want = items[i].set == 0 ? POLLIN : items[i].set == 1 ? POLLOUT : POLLPRI;
            fds[static_cast<size_t>(i)] = pollfd{e->fd, want, 0};
        }
    }
    // A negative time-out waits for ever. If another thread closes one of the sockets, its
    // shutdown wakes this poll.
    int r = ::poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : static_cast<int>(timeoutMs));
    int err = errno;
    int ready = 0;
    for (int i = 0; i < count; ++i) {
        short re = fds[static_cast<size_t>(i)].revents;
        bool on = false;
        if (items[i].set == 0)
            on = (re & (POLLIN | POLLHUP | POLLERR)) != 0;
        else if (items[i].set == 1)
            on = (re & (POLLOUT | POLLERR)) != 0;
        else
            on = (re & POLLPRI) != 0;
        items[i].ready = r > 0 && on;
        // Counts items, not sockets: one that is both readable and writable and stands in both
        // sets adds 2.
        if (items[i].ready) ++ready;
    }
    {
        std::lock_guard<std::mutex> lock(C().mu);
        for (int k : held) {
            Entry& h = C().entries[k];
            if (--h.users == 0 && h.closing) FinalClose(h);
        }
    }
    if (r < 0) return Fail(MapErrno(err));
    return ready;
}

int HostName(char* name, int length) {
    if (!name || length < 1) return Fail(kWSAEFAULT);
    char buffer[256] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return FailErrno();
    // The terminator needs room too: a name of 4 characters wants a length of at least 5.
    if (static_cast<int>(strlen(buffer)) >= length) return Fail(kWSAEFAULT);
    memcpy(name, buffer, strlen(buffer) + 1);
    return 0;
}

int LookupHost(const char* name, char* canonical, int canonicalSize, uint32_t* addresses, int maxAddresses) {
    if (!name || !canonical || canonicalSize < 1 || !addresses || maxAddresses < 1) return Fail(kWSAEFAULT);
    int count = 0;
    // Drops repeats and whatever no longer fits, and keeps the order of arrival, so the first
    // address found stays first.
    auto add = [&](uint32_t a) {
        for (int i = 0; i < count; ++i)
            if (addresses[i] == a) return;
        if (count < maxAddresses) addresses[count++] = a;
    };
    canonical[0] = 0;
    if (name[0] == 0) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        snprintf(canonical, static_cast<size_t>(canonicalSize), "%s", host);
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            // Goes over the interfaces twice, first those that are not loopback and then loopback,
            // so that a caller who takes the first address gets one other machines may reach.
            for (int pass = 0; pass < 2; ++pass)
                for (ifaddrs* i = list; i; i = i->ifa_next) {
                    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP))
                        continue;
                    bool loop = (i->ifa_flags & IFF_LOOPBACK) != 0;
                    if (loop != (pass == 1)) continue;
                    add(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
                }
            freeifaddrs(list);
        }
        // An empty name thus gives at least one address, even with no interface up.
        if (count == 0) add(htonl(INADDR_LOOPBACK));
        return count;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo returns each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    int r = getaddrinfo(name, nullptr, &hints, &result);
    if (r != 0) {
        switch (r) {
        case EAI_NONAME:
            return Fail(kWSAHOST_NOT_FOUND);
        case EAI_AGAIN:
            return Fail(kWSATRY_AGAIN);
#ifdef EAI_NODATA
        case EAI_NODATA:
            return Fail(kWSANO_DATA);
#endif
        default:
            return Fail(kWSANO_RECOVERY);
        }
    }
    snprintf(canonical, static_cast<size_t>(canonicalSize), "%s",
             result->ai_canonname ? result->ai_canonname : name);
    for (addrinfo* a = result; a; a = a->ai_next)
        if (a->ai_family == AF_INET) add(reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(result);
    if (count == 0) return Fail(kWSANO_DATA);
    return count;
}

int LookupHostWithin(const char* name, char* canonical, int canonicalSize, uint32_t* addresses,
                     int maxAddresses, long timeoutMs) {
    if (!name || !canonical || canonicalSize < 1 || !addresses || maxAddresses < 1) return Fail(kWSAEFAULT);
    constexpr int kMax = 16;
    struct Pending {
        std::mutex mu;
        std::condition_variable done;
        bool finished = false;
        int count = 0;
        int error = 0;
        char canonical[256] = {};
        uint32_t addresses[kMax] = {};
    };
    // The resolver has no time-out of its own: it runs on a thread of its own, and a caller that
    // stops waiting leaves the record to that thread.
    auto pending = std::make_shared<Pending>();
    // The name is copied because the caller's text may be gone while the resolver still runs, and
    // the shared pointer keeps the record alive until both sides are done with it.
    std::thread([pending, text = std::string(name)] {
        char canon[256];
        uint32_t found[kMax];
        int n = LookupHost(text.c_str(), canon, sizeof canon, found, kMax);
        // The last error belongs to the thread that failed, so it is read here and handed over;
        // the waiting thread then sets it as its own.
        int error = GetError();
        // Taken only after the lookup, so the caller can give up waiting while the resolver is
        // still busy.
        std::lock_guard<std::mutex> lock(pending->mu);
        pending->count = n;
        pending->error = error;
        if (n > 0) {
            memcpy(pending->canonical, canon, sizeof canon);
            memcpy(pending->addresses, found, sizeof(uint32_t) * static_cast<size_t>(n));
        }
        pending->finished = true;
        pending->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(pending->mu);
    // The flag covers an answer that comes before the wait starts and wake-ups without cause. A
    // time-out of 0 or less only checks whether the answer is already there.
    if (!pending->done.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                [&] { return pending->finished; }))
        return Fail(kWSAETIMEDOUT);
    if (pending->count < 0) return Fail(pending->error);
    snprintf(canonical, static_cast<size_t>(canonicalSize), "%s", pending->canonical);
    // At most kMax (16) addresses are passed on, even if the caller has room for more.
    int n = pending->count < maxAddresses ? pending->count : maxAddresses;
    memcpy(addresses, pending->addresses, sizeof(uint32_t) * static_cast<size_t>(n));
    return n;
}

uint32_t ParseAddress(const char* text) {
    in_addr a{};
    if (!text || !text[0] || inet_aton(text, &a) == 0) return 0xFFFFFFFFu;
    return a.s_addr;
}

} // namespace plat::net
