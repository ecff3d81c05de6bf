// The server links against the scripted peer: the socket layer's loopback fixture, a peer on
// 127.0.0.1, a driven clock, the own unit, and every global the links code changes put back when
// the test ends. Until the receive dispatcher exists the fixture does its part for the messages
// these tests exchange: it stamps the links a message came on and takes the keep-alive echoes and
// the data state.
#pragma once

#include "base/process_globals.h"
#include "base/server_addresses.h"
#include "engine/engine_config.h"
#include "items/item_services.h"
#include "net/area_links.h"
#include "net/chat_log.h"
#include "net/network_upkeep.h"
#include "net/protocol.h"
#include "net/request_senders.h"
#include "net/server_links.h"
#include "screens/start_screen_glue.h"
#include "support/guards.h"
#include "support/loopback.h"
#include "support/scripted_peer.h"
#include "units/unit.h"
#include "win32.h"
#include "world/field_record.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace net_test {

// Every global the links, the area links and the chat log change, restored on destruction.
class LinkGlobalsGuard {
  public:
    LinkGlobalsGuard()
        : config_(std::make_unique<smCONFIG>(smConfig)), links_(ServerLinks), area_(AreaConnTable),
          chat_(std::make_unique<smCHAT_LOG_RING>(ChatLogRing)), connections_{lpConnMain, lpConnData,
                                                                              lpConnUser, lpConnExtend},
          pair_(PlayStagePair), player_(PlayerUnit), reason_(DisconnectReason), time_(DisconnectTime),
          dataPort_(DataLinkPort), portServer_(PortServerPort), areaPort_(AreaServerPort),
          loginStatus_(LoginStatus), chatShow_(ChatShowCounter), chatScroll_(ChatHistoryScroll),
          chatMode_(ChatMode), tradeOpen_(TradeWindow::isOpen), tradePartner_(TradeWindow::partnerId),
          quit_(QuitRequested) {
        std::memcpy(areaTable_, AreaServerTable, sizeof areaTable_);
    }
    ~LinkGlobalsGuard() {
        smConfig = *config_;
        ServerLinks = links_;
        AreaConnTable = area_;
        ChatLogRing = *chat_;
        lpConnMain = connections_[0];
        lpConnData = connections_[1];
        lpConnUser = connections_[2];
        lpConnExtend = connections_[3];
        PlayStagePair = pair_;
        PlayerUnit = player_;
        DisconnectReason = reason_;
        DisconnectTime = time_;
        DataLinkPort = dataPort_;
        PortServerPort = portServer_;
        AreaServerPort = areaPort_;
        LoginStatus = loginStatus_;
        ChatShowCounter = chatShow_;
        ChatHistoryScroll = chatScroll_;
        ChatMode = chatMode_;
        TradeWindow::isOpen = tradeOpen_;
        TradeWindow::partnerId = tradePartner_;
        QuitRequested = quit_;
        std::memcpy(AreaServerTable, areaTable_, sizeof areaTable_);
    }
    LinkGlobalsGuard(const LinkGlobalsGuard&) = delete;
    LinkGlobalsGuard& operator=(const LinkGlobalsGuard&) = delete;

  private:
    std::unique_ptr<smCONFIG> config_;
    sSERVER_LINK_STATE links_;
    sAREA_CONN_TABLE area_;
    std::unique_ptr<smCHAT_LOG_RING> chat_;
    smCONNECTION* connections_[4];
    sPLAY_STAGE_PAIR pair_;
    smUNIT* player_;
    int reason_;
    DWORD time_;
    int dataPort_, portServer_, areaPort_;
    int loginStatus_;
    int chatShow_, chatScroll_, chatMode_;
    int tradeOpen_, tradePartner_;
    int quit_;
    BYTE areaTable_[AREA_SERVER_TABLE_SIZE];
};

// A message as the dispatcher would see it: unwrapped, with the connection it came on.
struct Dispatched {
    smCONNECTION* connection;
    std::vector<BYTE> bytes;
    uint32_t Code() const {
        uint32_t code = 0;
        if (bytes.size() >= 8) std::memcpy(&code, bytes.data() + 4, 4);
        return code;
    }
};

class LinksTest : public LoopbackTest {
  protected:
    static constexpr ULONGLONG kStartMs = 50000000;
    static constexpr uint32_t kOwnId = 4242;
    // What the senders and the upkeep keep between calls.
    testing_support::ScopedValue<sPOSITION_THINNING> thinning_{PositionThinning, sPOSITION_THINNING{}};
    testing_support::ScopedBytes<int[2]> tradeAccepted_{TradeWindow::accepted};
    testing_support::ScopedValue<int> tradeFinishSent_{TradeWindow::finishSent, 0};
    testing_support::ScopedBytes<uint32_t[DISPATCH_ID_LIST_SIZE]> idList_{DispatchIdList};

    void SetUp() override {
        LoopbackTest::SetUp();
        guard_ = std::make_unique<LinkGlobalsGuard>();
        clock_ = std::make_unique<testing_support::ScopedManualClock>(kStartMs);
        std::memset(&ServerLinks, 0, sizeof ServerLinks);
        std::memset(&AreaConnTable, 0, sizeof AreaConnTable);
        std::memset(AreaServerTable, 0, sizeof AreaServerTable);
        std::memset(&ChatLogRing, 0, sizeof ChatLogRing);
        std::memset(&PlayStagePair, 0, sizeof PlayStagePair);
        lpConnMain = lpConnData = lpConnUser = lpConnExtend = nullptr;
        DisconnectReason = 0;
        DisconnectTime = 0;
        LoginStatus = -1;
        TradeWindow::isOpen = 0;
        QuitRequested = 0;
        own_ = std::make_unique<smUNIT>();
        own_->serverId = kOwnId;
        own_->stageSlot = 0;
        PlayerUnit = own_.get();
        peer = std::make_unique<ScriptedPeer>();
        ASSERT_TRUE(peer->ok());
        // Hosts that differ as texts but reach this peer: the links share by text, not address.
        for (const char* alias : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
            ASSERT_TRUE(peer->ListenAlso(alias)) << alias;
        DataLinkPort = peer->port();
        PortServerPort = peer->port();
        Configure("127.0.0.1", "127.0.0.1", "127.0.0.1", "127.0.0.1");
        onMessage = [this](smRECV_RECORD* rec) { ActAsDispatcher(rec); };
    }

    void TearDown() override {
        CloseAllServerLinks();
        for (smCONNECTION* c : AreaConnTable.link)
            if (c) c->Close();
        LoopbackTest::TearDown();
        peer.reset();
        clock_.reset();
        guard_.reset();
    }

    // The engine configuration's four hosts, every port the peer's.
    void Configure(const char* main, const char* data, const char* user, const char* extend) {
        std::snprintf(smConfig.mainServerAddr, sizeof smConfig.mainServerAddr, "%s", main);
        std::snprintf(smConfig.dataServerAddr, sizeof smConfig.dataServerAddr, "%s", data);
        std::snprintf(smConfig.userServerAddr, sizeof smConfig.userServerAddr, "%s", user);
        std::snprintf(smConfig.extendServerAddr, sizeof smConfig.extendServerAddr, "%s", extend);
        smConfig.mainServerPort = smConfig.dataServerPort = smConfig.userServerPort =
            smConfig.extendServerPort = peer->port();
    }

    // The game start as the dispatcher records it: the server time base and Main's answer.
    void StartGame(DWORD serverTime) {
        const DWORD now = GetTickCount();
        ServerLinks.serverTime = serverTime;
        ServerLinks.serverTimeTick = now;
        ServerLinks.answerTime[LINK_MAIN] = now;
    }

    void Advance(ULONGLONG ms) { plat::ClockAdvance(ms); }

    // Connections of the table that hold a socket.
    static int OpenConnections() {
        int n = 0;
        for (smCONNECTION& c : ConnectionSlots())
            n += c.sock != 0;
        return n;
    }

    // Pumps until count messages with the code were dispatched in all.
    bool PumpUntilDispatched(uint32_t code, size_t count = 1) {
        return PumpUntil([&] { return CountDispatched(code) >= count; });
    }
    size_t CountDispatched(uint32_t code) const {
        size_t n = 0;
        for (const Dispatched& d : dispatched)
            n += d.Code() == code;
        return n;
    }
    // The peer took count messages with the code in all. Waits pumping: a send thread hands each
    // finished send to the main thread before it takes the next.
    bool PeerTook(uint32_t code, int count = 1) {
        return PumpUntil([&] { return PeerCount(code) >= count; });
    }
    bool PeerAccepted(int count) {
        return PumpUntil([&] { return peer->Accepted() >= count; });
    }
    bool PeerSawClosed(int count) {
        return PumpUntil([&] { return peer->Closed() >= count; });
    }
    int PeerCount(uint32_t code) const {
        int n = 0;
        for (const PeerMessage& m : peer->Received())
            n += m.Code() == code;
        return n;
    }
    // The last message with the code the peer took (no bytes when none).
    PeerMessage LastTaken(uint32_t code) const {
        PeerMessage last{0, false, {}};
        for (const PeerMessage& m : peer->Received())
            if (m.Code() == code) last = m;
        return last;
    }
    std::string ChatLine(int fromNewest) const {
        const int index = ChatLogRing.writeCount - 1 - fromNewest;
        if (index < 0) return "";
        return ChatLogRing.lines[index % CHAT_LOG_LINES].text;
    }

    std::unique_ptr<ScriptedPeer> peer;
    std::vector<Dispatched> dispatched;

  private:
    void ActAsDispatcher(smRECV_RECORD* rec) {
        smCONNECTION* c = rec->Connection();
        const DWORD now = GetTickCount();
        smCONNECTION* links[LINK_COUNT] = {lpConnMain, lpConnData, lpConnUser, lpConnExtend};
        for (int k = 0; k < LINK_COUNT; ++k)
            if (links[k] == c) ServerLinks.recvTime[k] = now;
        std::vector<BYTE> inner(static_cast<size_t>(rec->size));
        const DWORD serialWord = UnwrapMessage(rec->data, inner.data());
        if (!serialWord || !c->AcceptSerial(static_cast<int>(serialWord & 0xFFFF))) return;
        inner.resize(static_cast<size_t>(rec->size - kWrapGrowth));
        Dispatched d{c, inner};
        int32_t identity = 0;
        if (inner.size() >= 24) std::memcpy(&identity, inner.data() + 20, 4);
        switch (d.Code()) {
        case MSG_ALIVE_MAIN:
            ServerLinks.answerTime[LINK_MAIN] = now;
            break;
        case MSG_ALIVE_DATA:
            ServerLinks.answerTime[LINK_DATA] = now;
            break;
        case MSG_ALIVE_USER:
            ServerLinks.answerTime[LINK_USER] = now;
            break;
        case MSG_ALIVE_EXTEND:
        case MSG_ALIVE_AREA:
            if (AreaConnTable.areaMode) {
                for (smCONNECTION* area : AreaConnTable.link)
                    if (area && static_cast<int32_t>(area->sock) == identity) area->connectTime = now;
            } else {
                ServerLinks.answerTime[LINK_EXTEND] = now;
            }
            break;
        case MSG_DATA_STATE:
            if (c == lpConnData) std::memcpy(ServerLinks.dataState, inner.data(), DATA_STATE_SIZE);
            break;
        default:
            break;
        }
        dispatched.push_back(std::move(d));
    }

    std::unique_ptr<LinkGlobalsGuard> guard_;
    std::unique_ptr<testing_support::ScopedManualClock> clock_;
    std::unique_ptr<smUNIT> own_;
};

} // namespace net_test
