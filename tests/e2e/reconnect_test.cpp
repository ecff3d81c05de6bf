// A link that goes silent mid-game: the client reaches the server through a relay on the loopback
// network, and the relay loses the route of the player's connection (nothing more passes on it either
// way, and neither end learns that it ended, as when a router on the way drops it). The client
// replaces its silent link with a new connection, which finds its way, and sends its link check
// there; the server takes the player back with the state he had, and he walks and chats on.
#include "play_against_server_fixture.h"

#include "gamedata/item_info.h"
#include "interface/message_box.h"
#include "items/inventory_window.h"
#include "items/prize_box.h"
#include "net/server_links.h"
#include "support/inventory_guard.h"
#include "support/server_process.h"
#include "world/run_length.h"

#include "winsock.h"

#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

namespace e2e {
namespace {

// Forwards every connection made to its address to the server's. Cut() loses the routes of the
// connections made so far: their bytes stay where they are, and a close at either end is not
// passed on. Connections made afterwards are forwarded as before.
class LinkRelay {
  public:
    // Listening on host:port, forwarding to 127.0.0.1:to. listening() is false when the address
    // could not be taken.
    LinkRelay(const char* host, int port, int to) : to_(to) {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<USHORT>(port));
        a.sin_addr.s_addr = inet_addr(host);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0) {
            closesocket(listener_);
            listener_ = INVALID_SOCKET;
            return;
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~LinkRelay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ != INVALID_SOCKET) closesocket(listener_);
        for (const Pipe& p : pipes_) {
            closesocket(p.client);
            closesocket(p.server);
        }
    }
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    bool listening() const { return listener_ != INVALID_SOCKET; }
    // The connections accepted so far.
    int accepted() const { return accepted_.load(); }
    // Every connection made so far goes silent for good.
    void Cut() { cutBefore_ = accepted_.load(); }

  private:
    struct Pipe {
        SOCKET client, server;
        int index;        // in the order accepted
        bool open = true; // both ends still forward
    };

    void Run() {
        std::vector<char> buffer(64 * 1024);
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            const int cut = cutBefore_.load();
            for (const Pipe& p : pipes_)
                if (p.open && p.index >= cut) {
                    FD_SET(p.client, &readable);
                    FD_SET(p.server, &readable);
                }
            // The bound lets the stop flag be seen.
            TIMEVAL bound{0, 50000};
            if (select(0, &readable, nullptr, nullptr, &bound) <= 0) continue;
            if (FD_ISSET(listener_, &readable)) Accept();
            for (Pipe& p : pipes_) {
                if (!p.open || p.index < cutBefore_.load()) continue;
                for (const bool fromClient : {true, false}) {
                    const SOCKET in = fromClient ? p.client : p.server,
                                 out = fromClient ? p.server : p.client;
                    if (!p.open || !FD_ISSET(in, &readable)) continue;
                    const int n = recv(in, buffer.data(), static_cast<int>(buffer.size()), 0);
                    if (n <= 0 || !SendAll(out, buffer.data(), n)) {
                        // Ended at one end: the other sees it end too.
                        shutdown(p.client, SD_BOTH);
                        shutdown(p.server, SD_BOTH);
                        p.open = false;
                    }
                }
            }
        }
    }
    void Accept() {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        const SOCKET server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<USHORT>(to_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            closesocket(server);
            closesocket(client);
            return;
        }
        pipes_.push_back({client, server, accepted_.load()});
        ++accepted_;
    }
    static bool SendAll(SOCKET s, const char* data, int size) {
        while (size > 0) {
            const int n = send(s, data, size, 0);
            if (n <= 0) return false;
            data += n;
            size -= n;
        }
        return true;
    }

    int to_;
    SOCKET listener_ = INVALID_SOCKET;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> cutBefore_{0};
    std::vector<Pipe> pipes_; // the relay's thread's own
};

// The relay's address: another loopback address at the server's own port, which the server names
// to the client as where its links connect.
constexpr char kRelayHost[] = "127.0.0.2";

class ReconnectTest : public PlayAgainstServerTest {
  protected:
    // The welcome gift the server offers a new character at his entry (the sample's first present)
    // and the reward box's Yes, which claims it.
    static constexpr uint32_t kGiftCode = 0x01010100;
    static constexpr POINT kRewardYes{195, 347};

    ScopedBytes<decltype(MessageBoxState)> boxState{MessageBoxState};
    ScopedBytes<sPRIZE_BOX> prize{PrizeBox};
    testing_support::InventoryGuard inventory;

    // The gift claimed: he carries something the take-back must leave as it was.
    void ClaimTheGift() {
        const sREWARD_OFFER& offer = MessageBoxState.reward;
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0; }, 20s)) << "no gift was offered\n"
                                                                       << ServerLogs();
        ASSERT_EQ(offer.item.code, kGiftCode);
        Click(kRewardYes.x, kRewardYes.y);
        ASSERT_TRUE(FramesUntil([] { return !Carried().empty(); }, 20s)) << "the claimed gift never came\n"
                                                                         << ServerLogs();
        // The sample's second gift, its gold, is offered next: claimed too, so that no box stays open.
        ASSERT_TRUE(FramesUntil([&] { return offer.open != 0 && offer.gold > 0; }, 20s))
            << "the gold was not offered next\n"
            << ServerLogs();
        const int before = PlayerUnit->smCharInfo.money;
        const int gold = offer.gold;
        Click(kRewardYes.x, kRewardYes.y);
        ASSERT_TRUE(FramesUntil([&] { return PlayerUnit->smCharInfo.money == before + gold; }, 20s))
            << "the gold gift never came\n"
            << ServerLogs();
    }
    // The codes of the items the character's record holds, as the server wrote it.
    std::vector<uint32_t> RecordItemCodes() const {
        std::vector<uint32_t> codes;
        const std::unique_ptr<sCHAR_RECORD> record = ReadRecord();
        if (!record) return codes;
        int offset = CHAR_RECORD_ITEMS_OFFSET;
        for (int n = 0; n < record->itemCount; ++n) {
            int length = 0;
            if (!GetRecordItemEntry(record.get(), offset, &length)) break;
            sRECORD_ITEM item{};
            if (DecodeRLELimit(reinterpret_cast<const uint8_t*>(record.get()) + offset, length, &item,
                               static_cast<int>(sizeof item)) < 0)
                break;
            codes.push_back(item.info.code);
            offset += length;
        }
        return codes;
    }
    // The carried items as (code, serial, count).
    static std::vector<std::tuple<uint32_t, int32_t, int32_t>> Carried() {
        std::vector<std::tuple<uint32_t, int32_t, int32_t>> out;
        for (const sITEM& item : InventoryWindow::page1)
            if (item.inUse) out.emplace_back(item.info.code, item.info.serial, item.info.count);
        return out;
    }
    std::unique_ptr<sCHAR_RECORD> ReadRecord() const {
        const std::filesystem::path path = RecordFile();
        if (path.empty()) return nullptr;
        const std::string bytes = ReadFile(path);
        if (bytes.size() < offsetof(sCHAR_RECORD, dropList)) return nullptr;
        auto record = std::make_unique<sCHAR_RECORD>();
        std::memcpy(static_cast<void*>(record.get()), bytes.data(),
                    std::min(bytes.size(), sizeof(sCHAR_RECORD)));
        return record;
    }
    static size_t Occurrences(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// The player, with the welcome gift claimed, has his link go silent in the town; his client replaces
// it, the server takes him back as he was (no new login, no second entry, the gift carried once),
// and the walk and the chat that follow reach the server, whose record then holds what he had.
TEST_F(ReconnectTest, APlayerWhoseLinkWentSilentIsTakenBackAsHeWasAndPlaysOn) {
    LinkRelay relay(kRelayHost, port, port);
    if (!relay.listening()) GTEST_SKIP() << kRelayHost << ":" << port << " cannot be listened on here";
    std::string ini = serverDir.read("server.ini");
    const size_t at = ini.find("\nannounceHost=");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, ini.find('\n', at + 1) - at, std::string("\nannounceHost=") + kRelayHost);
    serverDir.write("server.ini", ini);
    updateHost.Serve("/Update/ip.txt", std::string(kRelayHost) + "\n");
    updateHost.Serve("/Update/list.txt", std::string("ServerName1=Harbor\nServerIP1=") + kRelayHost +
                                             "\nPortIP1=" + std::to_string(port) + "\n");

    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NO_FATAL_FAILURE(LogIn(""));
    ASSERT_NO_FATAL_FAILURE(CreateCharacter());
    ASSERT_NO_FATAL_FAILURE(EnterWorld("", 3)); // the home town
    ASSERT_NO_FATAL_FAILURE(ClaimTheGift());
    ASSERT_NO_FATAL_FAILURE(WalkAhead());
    ASSERT_GE(relay.accepted(), 1) << "the client's links did not pass through the relay";

    smUNIT* own = PlayerUnit;
    const smUNITINFO before = own->smCharInfo;
    const int beforeX = own->pX >> 8, beforeZ = own->pZ >> 8;
    const auto carried = Carried();
    // The save that carries the claimed gold is on disk first: the record compared after the
    // take-back is then the one he had, not one a late save changed.
    ASSERT_TRUE(FramesUntil(
        [&] {
            const std::unique_ptr<sCHAR_RECORD> r = ReadRecord();
            return r && r->info.money == before.money;
        },
        60s))
        << "no saved record holds the gold he carries\n"
        << ServerLogs();
    const std::unique_ptr<sCHAR_RECORD> recordBefore = ReadRecord();
    ASSERT_NE(recordBefore, nullptr) << "no record file for " << kCharacter;
    const int reconnects = ServerLinks.mainReconnects;
    const int connections = relay.accepted();

    // The route is lost. The client hears nothing more on its link and, past its silence limit,
    // connects anew and sends its link check there; the server takes him back.
    const auto cut = std::chrono::steady_clock::now();
    relay.Cut();
    bool ended = false;
    ASSERT_TRUE(FramesUntil(
        [&] {
            ended = ended || DisconnectTime != 0;
            return ServerLinks.mainReconnects > reconnects;
        },
        60s))
        << "the client never replaced its silent link\n"
        << ServerLogs();
    EXPECT_FALSE(ended) << "the client ended the game";
    EXPECT_GT(relay.accepted(), connections);
    ASSERT_TRUE(server->WaitForLog(std::string("Name( ") + kCharacter + " ) is back on a link", 20s))
        << ServerLogs();
    RecordProperty("silence_until_replaced_ms",
                   std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - cut)
                                      .count()));
    Frames(50);
    EXPECT_EQ(DisconnectTime, 0u) << "the game ended after the link was replaced\n" << ServerLogs();

    // He is where he was, as he was: no new login, no second entry, the same unit and carried items.
    EXPECT_EQ(PlayerUnit, own);
    EXPECT_EQ(GameMode, 2);
    EXPECT_EQ(own->smCharInfo.life, before.life);
    EXPECT_EQ(own->smCharInfo.money, before.money);
    EXPECT_EQ(own->smCharInfo.expLow, before.expLow);
    EXPECT_EQ(own->smCharInfo.level, before.level);
    EXPECT_NEAR(own->pX >> 8, beforeX, 16);
    EXPECT_NEAR(own->pZ >> 8, beforeZ, 16);
    EXPECT_EQ(Carried(), carried);
    const std::string log = server->Log();
    EXPECT_EQ(Occurrences(log, std::string("Name( ") + kCharacter + " ) enters"), 1u) << ServerLogs();
    EXPECT_EQ(Occurrences(log, std::string("ID( ") + kAccount + " ) logged in"), 1u) << ServerLogs();
    EXPECT_EQ(log.find(std::string("Name( ") + kCharacter + " ) left\n"), std::string::npos) << ServerLogs();
    // His record is the one he had: the take-back neither reloads nor resets it.
    const std::unique_ptr<sCHAR_RECORD> recordBack = ReadRecord();
    ASSERT_NE(recordBack, nullptr);
    EXPECT_STREQ(recordBack->info.szName, kCharacter);
    EXPECT_EQ(recordBack->info.level, recordBefore->info.level);
    EXPECT_EQ(recordBack->info.expLow, recordBefore->info.expLow);
    EXPECT_EQ(recordBack->info.money, recordBefore->info.money);

    // He plays on: a walk, and a line said and one shouted, which the server relays back.
    ASSERT_NO_FATAL_FAILURE(WalkAhead());
    ASSERT_NO_FATAL_FAILURE(ChatAndReadTheHistory());
    const int leftX = own->pX >> 8, leftZ = own->pZ >> 8;
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    ASSERT_NO_FATAL_FAILURE(StopServer());
    const std::unique_ptr<sCHAR_RECORD> kept = ReadRecord();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->info.level, before.level);
    EXPECT_EQ(kept->info.expLow, before.expLow);
    EXPECT_EQ(kept->info.money, before.money);
    const std::vector<uint32_t> held = RecordItemCodes();
    EXPECT_EQ(std::count(held.begin(), held.end(), kGiftCode), 1) << "the record does not hold the gift once";
    EXPECT_EQ(kept->game.field, 3);
    EXPECT_NEAR(kept->game.x >> 8, leftX, 64);
    EXPECT_NEAR(kept->game.z >> 8, leftZ, 64);
}

} // namespace
} // namespace e2e
