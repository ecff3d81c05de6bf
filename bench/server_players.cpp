// Load driver for the game server program: N simulated players, each on a connection of its own,
// speak the game's messages (wrapped as the client's links wrap them) to the built `server`
// pinned to two cores, while the driver runs on the other cores. Each player logs in with a new
// local account, makes a character, enters the home town and then plays as a client sends: a
// position stream about once a second, a chat line a minute and a save every five minutes (its
// record written by the client's own record writer, sent in its parts).
//
// Players are added in steps (--players 250,500,...); at each step, once all are in the game, the
// driver measures for --seconds (60 by default):
//   steps/s     the server's world steps a second, from its own "server steps:" log lines (every
//               5 s here): steps run over the time between the window's first and last line
//   p99 step    the 99th-percentile step time: the largest of the window's 5-second figures (the
//               minute's own is at most that); "over" is the share of steps longer than 1/70 s,
//               which must stay under 1% (exactly the minute's 99th percentile under 14.3 ms)
//   dropped     the backlog the server's loop dropped at its 141-step cap in the window (steps)
//   stream gap  the longest wait of each player for its next unit stream; a player "missed" when
//               a wait was longer than 1.5 x 64 steps at 70 steps a second
//   CPU         the server's processor time over the window (of one core; 200% is both cores)
//   bytes       what the server sent each player a second
//   saves/s     save acknowledgements a second (and how many said the save was refused)
//   sends refused  messages the server's socket layer did not queue in the window (its pending
//               send ring full): its error lines in the log
//   logins/s    the players added for the step over the time they took to enter the game
//   memory      the server's resident memory at the window's start and end (MB)
// and after the table's line, the server's own counts of its sends (messages handed to its send
// path, send calls, the calls a message and a player a step) and the share of its processor time
// spent in the kernel. A window of a minute or more prints a line each minute with the server's
// resident memory and processor time (its own code's and the kernel's) and the machine's load.
// A step holds when the server ran 69.5 steps a second, dropped no backlog, kept under 1% of its
// steps over 14.3 ms, no player missed a stream and no send was refused; the largest such N is
// reported. The server's capacity is set to the largest count asked for (in its blocks of 64, up
// to its maximum of 4,096).
//
//   build/release/bench/bench_server_players [--players 250,500,1000,1500,2000,3000,4000]
//       [--seconds 60] [--server-cores 0,1] [--driver-cores 2-7] [--game build/release/game]
//       [--keep 1]   (keeps the server's folder and log, whose path is printed)
//       [--all 1]    (goes on to the next count after one that did not hold, to see where the
//                     server's time goes)
//       [--receive-workers N] [--send-workers N]   (the server's socket workers started; by
//                     default the receive workers for its capacity and the whole send pool)
//       [--hash-cost interactive|least]   (the cost of the new accounts' password hashes: the
//                     game folder's setting by default; least is the tests' cost)
//       [--idle-attack N]   (N further loopback addresses, 127.0.0.2 on, open connections that
//                     never log in, as many as the server keeps, and open new ones as soon as it
//                     closes them, while the players log in; the line after the table says how
//                     many the server took, turned away or refused, and how often a player's
//                     login connection was turned away and tried again)
//
// Attacks on nearby monsters join the players' play once the server takes attacks: see
// SendAttack below.
#include "messages/chat_input.h"
#include "net/login_request.h"
#include "net/message_codes.h"
#include "net/protocol.h"
#include "messages/request_senders.h"
#include "screens/start_screens.h"
#include "units/unit_messages.h"
#include "world/char_record.h"

#include "items/item_services.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int STEPS_PER_STREAM = 64;
constexpr double STEP_RATE = 70.0;
constexpr double HELD_RATE = 69.5;
// The server's largest capacity setting and its block (server.ini's playerCapacity).
constexpr int MAX_CAPACITY = 4096;
constexpr int CAPACITY_BLOCK = 64;
constexpr uint32_t MSG_SERVER_LIST = 0x484700C0;
constexpr uint32_t MSG_CHARACTER_ANSWER = MSG_LOGIN_REQUEST_C; // the answer carries the request's code
constexpr uint32_t UNIT_STREAM_FLAG = 0x80000000u;
constexpr int TOWN_FIELD = 3;
constexpr int TOWN_X = -1047, TOWN_Z = -16973; // the town square, map units
constexpr int LOGINS_AT_ONCE = 8;
constexpr auto POSITION_EVERY = 1000ms;
constexpr auto CHAT_EVERY = 60s;
constexpr auto SAVE_EVERY = 300s;

// --- Wire helpers ---
void Put32(std::vector<uint8_t>& m, size_t at, int32_t v) {
    std::memcpy(m.data() + at, &v, 4);
}
void PutText(std::vector<uint8_t>& m, size_t at, const char* text) {
    std::memcpy(m.data() + at, text, std::strlen(text) + 1);
}
std::vector<uint8_t> Message(int size, uint32_t code) {
    std::vector<uint8_t> m(static_cast<size_t>(size), 0);
    Put32(m, 0, size);
    Put32(m, 4, static_cast<int32_t>(code));
    return m;
}
int32_t Word(const uint8_t* m, int at) {
    int32_t v;
    std::memcpy(&v, m + at, 4);
    return v;
}

enum class Stage { Connecting, LoggingIn, Creating, Entering, Playing, Failed };

struct Player {
    int number = 0;
    int fd = -1;
    Stage stage = Stage::Connecting;
    int sendSerial = kFirstSendSerial;
    std::vector<uint8_t> in;
    std::string account, name;
    int32_t serial = 0;
    int x = 0, z = 0;
    std::mt19937 rng;
    Clock::time_point nextPosition, nextChat, nextSave;
    Clock::time_point asked; // when the login or the character was last asked for
    int reconnects = 0;
    int turnedAway = 0;          // login connections the server closed before the login's answer
    Clock::time_point retryAt{}; // when a turned-away login connects again
    std::vector<std::vector<uint8_t>> recordParts;
    // Counters of the measuring window.
    uint64_t bytes = 0;
    int streams = 0;
    Clock::time_point lastStream{};
    double longestGapMs = 0;
    int savesAcked = 0, savesRefused = 0;
};

struct Totals {
    std::atomic<int> playing{0}, failed{0}, loggingIn{0}, turnedAway{0};
};

// Retries of a login whose connection the server closed before its answer (a server that has no
// room tells the client so and closes): a client tries again.
constexpr int LOGIN_RETRIES = 60;
constexpr auto LOGIN_RETRY_AFTER = 500ms;

class Driver {
  public:
    Driver(int port, int workers) : port_(port), workers_(workers), locks_(static_cast<size_t>(workers)) {}

    // Adds players up to count; returns once all are playing (or failed), at most the bound.
    bool Grow(int count, std::chrono::seconds bound) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (static_cast<int>(players_.size()) < count) {
                auto p = std::make_unique<Player>();
                p->number = static_cast<int>(players_.size());
                p->rng.seed(20261214u + static_cast<unsigned>(p->number));
                p->account = "load" + std::to_string(p->number);
                p->name = "Loader" + std::to_string(p->number);
                p->x = (TOWN_X + static_cast<int>(p->rng() % 600) - 300) * 256;
                p->z = (TOWN_Z + static_cast<int>(p->rng() % 600) - 300) * 256;
                p->recordParts = RecordParts(*p);
                pending_.push_back(p.get());
                players_.push_back(std::move(p));
            }
        }
        const auto end = Clock::now() + bound;
        while (Clock::now() < end) {
            if (totals_.playing + totals_.failed >= count) return totals_.failed == 0;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void Start() {
        for (int w = 0; w < workers_; ++w)
            threads_.emplace_back([this, w] { Work(w); });
    }
    void Stop() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
        for (auto& p : players_)
            if (p->fd >= 0) ::close(p->fd);
    }
    // Clears the window counters of every player (the workers read them under the lock).
    void ResetWindow() {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto now = Clock::now();
        for (auto& p : players_) {
            std::lock_guard<std::mutex> worker(locks_[static_cast<size_t>(p->number % workers_)]);
            p->bytes = 0;
            p->streams = 0;
            p->lastStream = now;
            p->longestGapMs = 0;
            p->savesAcked = p->savesRefused = 0;
        }
    }
    struct Window {
        int players = 0;
        uint64_t bytes = 0;
        long streams = 0;
        int missed = 0;
        double gapP99Ms = 0, gapMaxMs = 0;
        int savesAcked = 0, savesRefused = 0;
    };
    Window Read() {
        std::lock_guard<std::mutex> lock(mutex_);
        Window w;
        std::vector<double> gaps;
        const auto now = Clock::now();
        const double limit = 1.5 * STEPS_PER_STREAM * 1000.0 / STEP_RATE;
        for (auto& p : players_) {
            std::lock_guard<std::mutex> worker(locks_[static_cast<size_t>(p->number % workers_)]);
            if (p->stage != Stage::Playing) continue;
            ++w.players;
            w.bytes += p->bytes;
            w.streams += p->streams;
            const double open = std::chrono::duration<double, std::milli>(now - p->lastStream).count();
            const double gap = std::max(p->longestGapMs, open);
            gaps.push_back(gap);
            w.missed += gap > limit;
            w.savesAcked += p->savesAcked;
            w.savesRefused += p->savesRefused;
        }
        if (!gaps.empty()) {
            std::sort(gaps.begin(), gaps.end());
            w.gapP99Ms = gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)];
            w.gapMaxMs = gaps.back();
        }
        return w;
    }
    int failed() const { return totals_.failed; }
    int turnedAway() const { return totals_.turnedAway; }
    // How many players are at each stage (connecting, logging in, creating, entering, playing,
    // failed), for the report of a step that did not fill.
    std::string Stages() {
        std::lock_guard<std::mutex> lock(mutex_);
        int count[6] = {};
        for (auto& p : players_) {
            std::lock_guard<std::mutex> worker(locks_[static_cast<size_t>(p->number % workers_)]);
            ++count[static_cast<int>(p->stage)];
        }
        char text[160];
        std::snprintf(text, sizeof text,
                      "connecting %d, logging in %d, creating %d, entering %d, playing %d, failed %d",
                      count[0], count[1], count[2], count[3], count[4], count[5]);
        return text;
    }

  private:
    // The character's record as the client's writer makes it for a new character of the first
    // class, standing where the player stands, in the parts the client sends.
    static std::vector<std::vector<uint8_t>> RecordParts(const Player& p) {
        smUNITINFO info{};
        std::snprintf(info.szName, sizeof info.szName, "%s", p.name.c_str());
        std::snprintf(info.modelFile, sizeof info.modelFile, "%s", "char\\tmABCD\\a001.ini");
        info.kind = UNIT_KIND_PLAYER;
        info.classCode = 1;
        info.level = 1;
        auto record = std::make_unique<sCHAR_RECORD>();
        auto page1 = std::make_unique<sITEM[]>(INVENTORY_PAGE_SLOTS);
        auto page2 = std::make_unique<sITEM[]>(INVENTORY_PAGE_SLOTS);
        std::snprintf(LoginAccount, sizeof LoginAccount, "%s", p.account.c_str());
        MakeCharRecord(record.get(), &info, page1.get(), page2.get(), nullptr);
        record->game.field = TOWN_FIELD;
        record->game.x = p.x;
        record->game.z = p.z;
        std::vector<std::vector<uint8_t>> parts;
        auto part = std::make_unique<sRECORD_PART>();
        for (int index = 0; BuildRecordPart(record.get(), index, part.get()); ++index) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(part.get());
            parts.emplace_back(bytes, bytes + part->size);
        }
        return parts;
    }

    bool Send(Player& p, const std::vector<uint8_t>& message) {
        std::vector<uint8_t> wrapped(message.size() + kWrapGrowth);
        const int n = WrapMessageFixed(kWrapTag | (static_cast<DWORD>(ProtocolKeyByte) << 8) | 0x37,
                                       p.sendSerial++, message.data(), wrapped.data());
        if (n <= 0) return false;
        size_t done = 0;
        while (done < static_cast<size_t>(n)) {
            const ssize_t w =
                ::send(p.fd, wrapped.data() + done, static_cast<size_t>(n) - done, MSG_NOSIGNAL);
            if (w > 0) {
                done += static_cast<size_t>(w);
            } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd f{p.fd, POLLOUT, 0};
                ::poll(&f, 1, 100);
            } else {
                return false;
            }
        }
        return true;
    }

    void Fail(Player& p) {
        if (p.stage == Stage::Failed) return;
        if (p.stage != Stage::Playing) --totals_.loggingIn;
        if (p.stage == Stage::Playing) --totals_.playing;
        p.stage = Stage::Failed;
        ++totals_.failed;
        if (p.fd >= 0) ::close(p.fd);
        p.fd = -1;
    }

    void Connect(Player& p) {
        p.fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port_));
        const int one = 1;
        ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (::connect(p.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            Fail(p);
            return;
        }
        ::fcntl(p.fd, F_SETFL, ::fcntl(p.fd, F_GETFL) | O_NONBLOCK);
        p.stage = Stage::LoggingIn;
        p.asked = Clock::now();
        std::vector<uint8_t> login = Message(LOGIN_REQUEST_SIZE_, MSG_LOGIN_REQUEST);
        PutText(login, 20, p.account.c_str());
        PutText(login, 52, "loadpass");
        if (!Send(p, login)) Fail(p);
    }

    // The character asked for, as the game start asks; asked again when the answers do not come
    // (the server answers a repeat with the same answers).
    void AskForCharacter(Player& p) {
        p.asked = Clock::now();
        std::vector<uint8_t> enter = Message(52, MSG_CLIENT_VERSION);
        PutText(enter, 20, p.name.c_str());
        if (!Send(p, enter)) Fail(p);
    }

    // One whole message the server sent (unwrapped).
    void Take(Player& p, const uint8_t* m, int size) {
        const uint32_t code = static_cast<uint32_t>(Word(m, 4));
        switch (p.stage) {
        case Stage::LoggingIn:
            if (code == MSG_SERVER_LIST) {
                p.stage = Stage::Creating;
                std::vector<uint8_t> create = Message(LOGIN_REQUEST_SIZE_, MSG_LOGIN_REQUEST_C);
                PutText(create, 20, p.account.c_str());
                PutText(create, 52, p.name.c_str());
                if (!Send(p, create)) Fail(p);
            } else if (code == 0x48470023) { // the login refused
                Fail(p);
            }
            return;
        case Stage::Creating:
            if (code == MSG_CHARACTER_ANSWER && size >= 16) {
                // A refusal after a reconnect is the character made the first time: it is asked
                // for all the same (the server closes a connection that asks for another's).
                if (Word(m, 12) != 1 && !p.reconnects) {
                    Fail(p);
                    return;
                }
                p.stage = Stage::Entering;
                AskForCharacter(p);
            }
            return;
        case Stage::Entering:
            if (code == MSG_CHAR_ID && size >= 16) p.serial = Word(m, 12);
            if (code == MSG_GAME_START && p.serial) {
                std::vector<uint8_t> ack = Message(24, MSG_GAME_START_ACK);
                Put32(ack, 8, p.serial);
                if (!Send(p, ack)) {
                    Fail(p);
                    return;
                }
                p.stage = Stage::Playing;
                --totals_.loggingIn;
                ++totals_.playing;
                const auto now = Clock::now();
                const auto spread = [&](std::chrono::milliseconds every) {
                    return now + std::chrono::milliseconds(p.rng() % static_cast<unsigned>(every.count()));
                };
                p.nextPosition = spread(POSITION_EVERY);
                p.nextChat = spread(CHAT_EVERY);
                p.nextSave = spread(SAVE_EVERY);
                p.lastStream = now;
            }
            return;
        case Stage::Playing:
            if (code == MSG_UNIT_INFO && size >= 16 &&
                (static_cast<uint32_t>(Word(m, 12)) & UNIT_STREAM_FLAG)) {
                const auto now = Clock::now();
                p.longestGapMs = std::max(
                    p.longestGapMs, std::chrono::duration<double, std::milli>(now - p.lastStream).count());
                p.lastStream = now;
                ++p.streams;
            } else if (code == MSG_SAVE_ACK && size >= 24) {
                ++p.savesAcked;
                p.savesRefused += Word(m, 12) == 0;
            }
            return;
        default:
            return;
        }
    }

    void Read(Player& p) {
        uint8_t buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                p.in.insert(p.in.end(), buffer, buffer + n);
                p.bytes += static_cast<uint64_t>(n);
                continue;
            }
            if (n == 0 && p.stage == Stage::LoggingIn && p.turnedAway < LOGIN_RETRIES) {
                ++p.turnedAway;
                ++totals_.turnedAway;
                ::close(p.fd);
                p.fd = -1;
                p.in.clear();
                p.sendSerial = kFirstSendSerial;
                p.retryAt = Clock::now() + LOGIN_RETRY_AFTER;
                return;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) Fail(p);
            break;
        }
        size_t at = 0;
        std::vector<uint8_t> inner;
        while (p.stage != Stage::Failed && p.in.size() - at >= 8) {
            const int32_t size = Word(p.in.data() + at, 0);
            if (size < 8 || size > 1 << 20) {
                Fail(p);
                return;
            }
            if (p.in.size() - at < static_cast<size_t>(size)) break;
            const uint8_t* m = p.in.data() + at;
            if ((static_cast<uint32_t>(Word(m, 4)) & 0xFFFF0000u) == kWrapTag) {
                inner.assign(static_cast<size_t>(size), 0);
                if (UnwrapMessage(m, inner.data())) Take(p, inner.data(), Word(inner.data(), 0));
            } else {
                Take(p, m, size);
            }
            at += static_cast<size_t>(size);
        }
        p.in.erase(p.in.begin(), p.in.begin() + static_cast<long>(at));
    }

    // The position stream as the client sends it: one record where the player stands, in the
    // town, with a step of its own walk.
    void SendPosition(Player& p) {
        p.x += static_cast<int>(p.rng() % 512) - 256;
        p.z += static_cast<int>(p.rng() % 512) - 256;
        std::vector<uint8_t> m(static_cast<size_t>(UnitStreamSize(1, 0)));
        TransUnitStream head = MakeUnitStreamHeader(p.serial, 0, 0);
        head.fields[0] = head.fields[1] = TOWN_FIELD;
        UnitStreamWriter out(m.data(), static_cast<int>(m.size()), head);
        smUNIT_RING_RECORD at{};
        at.x = p.x;
        at.z = p.z;
        out.AddRecord(0, at);
        out.Finish();
        if (!Send(p, m)) Fail(p);
    }
    void SendChat(Player& p) {
        const std::string line = p.name + ": a fine day in the town square";
        std::vector<uint8_t> m = Message(CHAT_MESSAGE_HEADER + static_cast<int>(line.size()) + 1, MSG_CHAT);
        PutText(m, CHAT_MESSAGE_HEADER, line.c_str());
        if (!Send(p, m)) Fail(p);
    }
    void SendSave(Player& p) {
        for (const std::vector<uint8_t>& part : p.recordParts)
            if (!Send(p, part)) {
                Fail(p);
                return;
            }
    }
    // Hook: once the server takes attacks (the attack handler), a player near a monster of the
    // unit stream sends its attack here, at the client's attack pace. Until then nothing is sent.
    void SendAttack(Player&) {}

    void Act(Player& p, Clock::time_point now) {
        if (p.stage == Stage::LoggingIn && p.fd < 0) {
            if (now >= p.retryAt) Connect(p);
            return;
        }
        if (p.stage == Stage::Entering && now - p.asked > 10s) AskForCharacter(p);
        // A server that dropped the login's answers (its send ring full while it was busy) is
        // asked again on a new connection, as a client that gave up would: the old one goes.
        if ((p.stage == Stage::LoggingIn || p.stage == Stage::Creating) && now - p.asked > 20s &&
            p.reconnects < 3) {
            ++p.reconnects;
            ::close(p.fd);
            p.fd = -1;
            p.in.clear();
            p.sendSerial = kFirstSendSerial;
            Connect(p);
        }
        if (p.stage != Stage::Playing) return;
        if (now >= p.nextPosition) {
            SendPosition(p);
            p.nextPosition += POSITION_EVERY;
        }
        if (now >= p.nextChat) {
            SendChat(p);
            p.nextChat += CHAT_EVERY;
        }
        if (now >= p.nextSave) {
            SendSave(p);
            p.nextSave += SAVE_EVERY;
        }
        SendAttack(p);
    }

    void Work(int worker) {
        std::vector<Player*> mine;
        std::vector<pollfd> fds;
        while (!stop_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // New players start logging in a few at a time: each login makes an account.
                for (auto it = pending_.begin();
                     it != pending_.end() && totals_.loggingIn < LOGINS_AT_ONCE;) {
                    if ((*it)->number % workers_ != worker) {
                        ++it;
                        continue;
                    }
                    Player* p = *it;
                    it = pending_.erase(it);
                    ++totals_.loggingIn;
                    mine.push_back(p);
                    Connect(*p);
                }
            }
            fds.clear();
            for (Player* p : mine)
                fds.push_back({p->fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 10);
            std::lock_guard<std::mutex> lock(locks_[static_cast<size_t>(worker)]);
            const auto now = Clock::now();
            for (size_t i = 0; i < mine.size(); ++i) {
                Player& p = *mine[i];
                if (p.stage == Stage::Failed) continue;
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(p);
                Act(p, now);
            }
        }
    }

    static constexpr int LOGIN_REQUEST_SIZE_ = 500;
    int port_;
    int workers_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;              // the player list and the players still to start
    std::vector<std::mutex> locks_; // each worker's players
    std::vector<std::unique_ptr<Player>> players_;
    std::vector<Player*> pending_;
    Totals totals_;
    std::vector<std::thread> threads_;
};

// Connections that never log in, from addresses of their own on this machine: each address keeps
// open as many as the server holds and opens a new one as soon as one is closed, a few
// milliseconds apart at most, until stopped.
class IdleAttack {
  public:
    IdleAttack(int port, int addresses) : port_(port) {
        for (int i = 0; i < addresses; ++i)
            threads_.emplace_back([this, i] { Run("127.0.0." + std::to_string(2 + i)); });
    }
    ~IdleAttack() { Stop(); }
    void Stop() {
        stop_ = true;
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }
    long opened() const { return opened_; }
    long closed() const { return closed_; }
    long refused() const { return refused_; }

  private:
    static constexpr size_t PER_ADDRESS_MAX = 256;
    static constexpr auto ATTEMPT_GAP = 2ms;

    void Run(const std::string& from) {
        std::vector<int> open;
        auto next = Clock::now();
        while (!stop_) {
            if (open.size() < PER_ADDRESS_MAX && Clock::now() >= next) {
                next = Clock::now() + ATTEMPT_GAP;
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in local{};
                local.sin_family = AF_INET;
                local.sin_addr.s_addr = ::inet_addr(from.c_str());
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(static_cast<uint16_t>(port_));
                if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                    open.push_back(fd);
                    ++opened_;
                } else {
                    if (fd >= 0) ::close(fd);
                    ++refused_;
                }
            }
            std::vector<pollfd> fds;
            for (int fd : open)
                fds.push_back({fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 1);
            for (size_t i = fds.size(); i-- > 0;) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char drain[4096];
                ssize_t n;
                while ((n = ::recv(fds[i].fd, drain, sizeof drain, 0)) > 0) {
                }
                if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(fds[i].fd);
                    open.erase(open.begin() + static_cast<long>(i));
                    ++closed_;
                }
            }
        }
        for (int fd : open)
            ::close(fd);
    }

    int port_;
    std::atomic<bool> stop_{false};
    std::atomic<long> opened_{0}, closed_{0}, refused_{0};
    std::vector<std::thread> threads_;
};

// --- The server process ---
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// The server's processor time so far, in seconds: in its own code and in the kernel's for it.
struct CpuTime {
    double user = 0, system = 0;
    double Total() const { return user + system; }
};
CpuTime CpuTimes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    return {static_cast<double>(utime) / tick, static_cast<double>(stime) / tick};
}
// The machine's load over the last minute (its first /proc/loadavg figure).
double LoadAverage() {
    double load = 0;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

// The server's resident memory, in megabytes.
double ResidentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

std::vector<int> ParseList(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(std::atoi(item.c_str()));
    return out;
}

void PinTo(const std::string& cores) {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::stringstream in(cores);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t dash = item.find('-');
        const int from = std::atoi(item.c_str());
        const int to = dash == std::string::npos ? from : std::atoi(item.c_str() + dash + 1);
        for (int c = from; c <= to; ++c)
            CPU_SET(c, &set);
    }
    sched_setaffinity(0, sizeof set, &set);
}

// The server's step report lines ("server steps: ..."): totals since its start, and the figures of
// the interval each closes.
struct StepLine {
    unsigned long long steps = 0, over = 0, drops = 0, dropped = 0;
    double seconds = 0, p99Ms = 0, longestMs = 0;
    unsigned intervalSteps = 0;
};
std::vector<StepLine> StepLines(const std::string& log) {
    std::vector<StepLine> lines;
    for (size_t at = log.find("server steps: "); at != std::string::npos;
         at = log.find("server steps: ", at + 1)) {
        StepLine l;
        double budget = 0, mean = 0, p50 = 0;
        if (std::sscanf(log.c_str() + at,
                        "server steps: %llu run, %llu over %lf ms, backlog dropped %llu times (%llu steps);"
                        " last %lf s: %u steps, mean %lf ms, p50 %lf ms, p99 %lf ms, longest %lf ms",
                        &l.steps, &l.over, &budget, &l.drops, &l.dropped, &l.seconds, &l.intervalSteps, &mean,
                        &p50, &l.p99Ms, &l.longestMs) == 11)
            lines.push_back(l);
    }
    return lines;
}

// The server's send report lines ("server sends: ..."), written with each step report line: the
// messages handed to its send path, the send calls made and the bytes sent, totals since its start.
struct SendLine {
    unsigned long long messages = 0, calls = 0, bytes = 0;
};
std::vector<SendLine> SendLines(const std::string& log) {
    std::vector<SendLine> lines;
    for (size_t at = log.find("server sends: "); at != std::string::npos;
         at = log.find("server sends: ", at + 1)) {
        SendLine l;
        if (std::sscanf(log.c_str() + at, "server sends: %llu messages, %llu send calls, %llu bytes",
                        &l.messages, &l.calls, &l.bytes) == 3)
            lines.push_back(l);
    }
    return lines;
}

// The messages the server's socket layer refused to queue (its pending send ring full, or a
// connection's share of it taken), from its error lines after the given offset of the log.
long RefusedSends(const std::string& log, size_t from) {
    long refused = 0;
    const std::string repeat = "messages not sent since the last line: ";
    for (size_t at = log.find("ERROR: connection ", from); at != std::string::npos;
         at = log.find("ERROR: connection ", at + 1)) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find("message is not sent") != std::string::npos)
            ++refused;
        else if (const size_t r = line.find(repeat); r != std::string::npos)
            refused += std::atol(line.c_str() + r + repeat.size());
    }
    return refused;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> steps = {250, 500, 1000, 1500, 2000, 3000, 4000};
    int seconds = 60;
    std::string serverCores = "0,1", driverCores;
    std::string build = fs::path(argv[0]).parent_path().parent_path().string();
    std::string game = build + "/game";
    bool keep = false, all = false;
    std::string receiveWorkers = "0", sendWorkers = "0", hashCost;
    int idleAttack = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--players") steps = ParseList(value);
        if (key == "--seconds") seconds = std::atoi(value.c_str());
        if (key == "--server-cores") serverCores = value;
        if (key == "--driver-cores") driverCores = value;
        if (key == "--game") game = value;
        if (key == "--keep") keep = value != "0";
        if (key == "--all") all = value != "0";
        if (key == "--receive-workers") receiveWorkers = value;
        if (key == "--send-workers") sendWorkers = value;
        if (key == "--hash-cost") hashCost = value;
        if (key == "--idle-attack") idleAttack = std::max(0, std::min(200, std::atoi(value.c_str())));
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (driverCores.empty()) driverCores = "2-" + std::to_string(cores - 1);
    std::printf("machine: %d cores; server on cores %s, driver on %s; socket workers: receive %s, send %s "
                "(0: the server's own choice); password hash cost: %s\n",
                cores, serverCores.c_str(), driverCores.c_str(), receiveWorkers.c_str(), sendWorkers.c_str(),
                hashCost.empty() ? "the game folder's" : hashCost.c_str());
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, load)) std::printf("load before: %s", text);
        std::fclose(load);
    }

    // The server on a copy of the game folder, with room for the largest count asked for.
    const int wanted = steps.empty() ? CAPACITY_BLOCK : *std::max_element(steps.begin(), steps.end());
    const int capacity =
        std::min(MAX_CAPACITY, (wanted + CAPACITY_BLOCK - 1) / CAPACITY_BLOCK * CAPACITY_BLOCK);
    if (wanted > capacity)
        std::printf("the server holds at most %d players: larger counts cannot all enter\n", capacity);
    char scratch[] = "/tmp/server_players_XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    const fs::path work = scratch;
    fs::copy(game, work / "game", fs::copy_options::recursive);
    const int port = FreePort();
    std::string ini = ReadFile(work / "game" / "server.ini");
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"port", std::to_string(port)},
          std::pair<std::string, std::string>{"playerCapacity", std::to_string(capacity)},
          // Every driven player comes from this machine.
          std::pair<std::string, std::string>{"addressLimit", std::to_string(capacity)},
          // The driven players' own address, 127.0.0.1, is among the sample's administration
          // networks: neither the share of those not logged in nor the idle waits hold it back.
          std::pair<std::string, std::string>{"stepReportSeconds", "5"},
          std::pair<std::string, std::string>{"receiveWorkers", receiveWorkers},
          std::pair<std::string, std::string>{"sendWorkers", sendWorkers}}) {
        const size_t at = ini.find("\n" + key + "=");
        if (at != std::string::npos)
            ini.replace(at, ini.find('\n', at + 1) - at, "\n" + key + "=" + value);
        else
            ini += "\n" + key + "=" + value + "\n";
    }
    if (!hashCost.empty()) {
        const size_t at = ini.find("\npasswordHashCost=");
        if (at != std::string::npos)
            ini.replace(at, ini.find('\n', at + 1) - at, "\npasswordHashCost=" + hashCost);
        else
            ini += "\npasswordHashCost=" + hashCost + "\n";
    }
    std::ofstream(work / "server.ini") << ini;
    const std::string server = build + "/server", log = (work / "server.log").string();
    std::vector<std::string> args = {"taskset",
                                     "-c",
                                     serverCores,
                                     server,
                                     (work / "game").string(),
                                     "--settings",
                                     (work / "server.ini").string()};
    std::vector<char*> argvServer;
    for (std::string& a : args)
        argvServer.push_back(a.data());
    argvServer.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "taskset", &actions, nullptr, argvServer.data(), environ) != 0) {
        std::fprintf(stderr, "server_players: taskset could not start the server\n");
        return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    PinTo(driverCores);
    const std::string listening = "server: listening on 127.0.0.1:" + std::to_string(port);
    const auto startBound = Clock::now() + 120s;
    while (ReadFile(log).find(listening) == std::string::npos && Clock::now() < startBound) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) break;
        std::this_thread::sleep_for(50ms);
    }
    if (ReadFile(log).find(listening) == std::string::npos) {
        std::fprintf(stderr, "server_players: the server did not start:\n%s", ReadFile(log).c_str());
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        fs::remove_all(work);
        return 1;
    }

    std::unique_ptr<IdleAttack> attack;
    if (idleAttack > 0) {
        attack = std::make_unique<IdleAttack>(port, idleAttack);
        std::printf("idle connections from %d loopback addresses (127.0.0.2 on) while the players log in\n",
                    idleAttack);
        std::this_thread::sleep_for(2s); // the attack holds what it can before the first login
    }
    Driver driver(port, std::max(1, std::min(4, cores - 2)));
    driver.Start();
    int held = 0, last = 0; // the largest count held with every smaller one held too
    std::printf("%8s %8s %9s %6s %8s %7s %8s %9s %9s %6s %14s %8s %7s %8s %13s %s\n", "players", "steps/s",
                "p99 step", "over", "longest", "dropped", "missed", "gap p99", "gap max", "CPU",
                "bytes/player/s", "saves/s", "refused", "logins/s", "memory MB",
                "holds  sends refused by the server");
    int entered = 0;
    for (int n : steps) {
        const auto grow = Clock::now();
        if (!driver.Grow(n, std::chrono::seconds(30 + n))) {
            std::printf("%8d players could not all enter in %.0f s: %s\n", n,
                        std::chrono::duration<double>(Clock::now() - grow).count(), driver.Stages().c_str());
            const std::string text = ReadFile(log);
            std::printf("the server's log ends:\n%s\n",
                        text.substr(text.size() > 3000 ? text.size() - 3000 : 0).c_str());
            break;
        }
        const double growSeconds = std::chrono::duration<double>(Clock::now() - grow).count();
        const double loginRate = growSeconds > 0 ? (n - entered) / growSeconds : 0;
        entered = n;
        std::this_thread::sleep_for(5s); // the last logins' work settles
        driver.ResetWindow();
        const size_t firstLine = StepLines(ReadFile(log)).size();
        const size_t logAt = ReadFile(log).size();
        const CpuTime cpuAt0 = CpuTimes(pid);
        const double cpu0 = cpuAt0.Total();
        const double memory0 = ResidentMb(pid);
        const auto t0 = Clock::now();
        // On the error stream, unbuffered: a profiler started on the server now sees the window.
        std::fprintf(stderr, "measuring %d players (server %d)\n", n, static_cast<int>(pid));
        // A line a minute of a long window: what the server holds should stay flat once warm, and
        // its processor time is split between its own code and the kernel's (the sockets).
        CpuTime cpuAt = cpuAt0;
        auto minuteAt = t0;
        for (int minute = 1; minute * 60 <= seconds; ++minute) {
            std::this_thread::sleep_until(t0 + std::chrono::seconds(60 * minute));
            const CpuTime now = CpuTimes(pid);
            const double span = std::chrono::duration<double>(Clock::now() - minuteAt).count();
            std::printf(
                "%8s minute %d: resident %.0f MB; CPU %.0f%% (user %.0f%%, system %.0f%%); load %.1f\n", "",
                minute, ResidentMb(pid), (now.Total() - cpuAt.Total()) / span * 100,
                (now.user - cpuAt.user) / span * 100, (now.system - cpuAt.system) / span * 100,
                LoadAverage());
            std::fflush(stdout);
            cpuAt = now;
            minuteAt = Clock::now();
        }
        std::this_thread::sleep_until(t0 + std::chrono::seconds(seconds));
        const CpuTime cpuAt1 = CpuTimes(pid);
        const Driver::Window w = driver.Read();
        const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = (cpuAt1.Total() - cpu0) / elapsed * 100.0;
        const double cpuSystem = (cpuAt1.system - cpuAt0.system) / elapsed * 100.0;
        const double memory1 = ResidentMb(pid);
        // The server's own figures: the report lines written in the window, against the last one
        // before it.
        const std::string logText = ReadFile(log);
        const std::vector<StepLine> lines = StepLines(logText);
        const long refused = RefusedSends(logText, logAt);
        const std::vector<SendLine> sendLines = SendLines(logText);
        double rate = 0, p99 = 0, longest = 0, overShare = 1;
        double messagesRate = 0, callsRate = 0, sentMb = 0;
        unsigned long long dropped = 0, drops = 0;
        if (firstLine >= 1 && lines.size() >= firstLine + 2) {
            const StepLine& a = lines[firstLine - 1];
            const StepLine& b = lines.back();
            double span = 0;
            for (size_t k = firstLine; k < lines.size(); ++k) {
                span += lines[k].seconds;
                p99 = std::max(p99, lines[k].p99Ms);
                longest = std::max(longest, lines[k].longestMs);
            }
            const unsigned long long steps = b.steps - a.steps;
            rate = span > 0 ? steps / span : 0;
            overShare = steps ? double(b.over - a.over) / double(steps) : 1;
            dropped = b.dropped - a.dropped;
            drops = b.drops - a.drops;
            // The send lines come in pairs with the step lines.
            if (span > 0 && sendLines.size() == lines.size()) {
                const SendLine& sa = sendLines[firstLine - 1];
                const SendLine& sb = sendLines.back();
                messagesRate = (sb.messages - sa.messages) / span;
                callsRate = (sb.calls - sa.calls) / span;
                sentMb = (sb.bytes - sa.bytes) / span / 1e6;
            }
        }
        const bool holds = w.players == n && rate >= HELD_RATE && drops == 0 && dropped == 0 &&
                           overShare < 0.01 && w.missed == 0 && refused == 0;
        std::printf("%8d %8.1f %7.2fms %5.2f%% %6.1fms %7llu %8d %7.0fms %7.0fms %5.0f%% %14.0f %8.2f %7d "
                    "%8.1f %6.0f->%-6.0f %-5s  %ld\n",
                    w.players, rate, p99, overShare * 100, longest, dropped, w.missed, w.gapP99Ms, w.gapMaxMs,
                    cpu, w.players ? w.bytes / double(w.players) / elapsed : 0, w.savesAcked / elapsed,
                    w.savesRefused, loginRate, memory0, memory1, holds ? "yes" : "no", refused);
        // The server's own counts of its sends. A loaded machine bends them a little too: workers that
        // fall behind find more messages waiting in an area, which then leave in one call.
        if (messagesRate > 0)
            std::printf("%8s server sends: %.0f messages/s, %.0f send calls/s (%.3f a message, %.2f a player "
                        "a step), %.2f MB/s; CPU in the kernel %.0f%% of %.0f%%; load %.1f\n",
                        "", messagesRate, callsRate, callsRate / messagesRate,
                        w.players ? callsRate / w.players / STEP_RATE : 0, sentMb, cpuSystem, cpu,
                        LoadAverage());
        std::fflush(stdout);
        if (holds && held == last) held = n;
        last = n;
        if (!holds && !all) break;
    }
    driver.Stop();
    if (attack) {
        attack->Stop();
        std::printf("idle attack: %ld connections opened, %ld closed by the server, %ld not connected; "
                    "players' login connections turned away and tried again: %d\n",
                    attack->opened(), attack->closed(), attack->refused(), driver.turnedAway());
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf("largest player count held: %d (server on %s of %d cores)\n", held, serverCores.c_str(),
                cores);
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[128] = "";
        if (std::fgets(text, sizeof text, load)) std::printf("load after: %s", text);
        std::fclose(load);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("the server's shutdown save did not end cleanly (status %d); its log: %s\n", status,
                    log.c_str());
    else if (keep)
        std::printf("the server's folder is kept: %s\n", work.c_str());
    else
        fs::remove_all(work);
    return 0;
}
