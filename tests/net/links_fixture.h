// The server links against the scripted peer: the socket layer's loopback fixture, a peer on
// 127.0.0.1, a driven clock, the own unit, and every global the links code changes put back when
// the test ends. What the peer sends goes through the receive dispatcher, as in the game; the
// fixture notes each message the dispatcher took, for the tests to look at.
#pragma once

#include "base/process_globals.h"
#include "base/server_addresses.h"
#include "engine/engine_config.h"
#include "items/item_services.h"
#include "net/area_links.h"
#include "net/chat_log.h"
#include "messages/network_upkeep.h"
#include "net/protocol.h"
#include "messages/receive_dispatcher.h"
#include "messages/request_senders.h"
#include "net/server_links.h"
#include "messages/unit_world_messages.h"
#include "screens/start_screen_glue.h"
#include "support/guards.h"
#include "support/loopback.h"
#include "support/scripted_peer.h"
#include "support/trade_guard.h"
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
          quit_(QuitRequested), replies_{CharListReply, ServerListReply, LoginReply, CharSelectReply},
          flag_(ClientFlagWord), gameClock_(GameClock), units_(OtherUnits, sizeof OtherUnits) {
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
        // What the dispatcher's handlers change for the messages these tests exchange.
        ClearHeldMessages();
        CharListReply = replies_[0];
        ServerListReply = replies_[1];
        LoginReply = replies_[2];
        CharSelectReply = replies_[3];
        ClientFlagWord = flag_;
        GameClock = gameClock_;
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
    const void* replies_[4];
    int32_t flag_;
    DWORD gameClock_;
    testing_support::SavedBytes units_; // put back once the destructor has put back the rest
    BYTE areaTable_[AREA_SERVER_TABLE_SIZE];
};

// A message the dispatcher took: unwrapped, with the connection it came on.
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
    testing_support::TradeGuard trade_;
    testing_support::ScopedBytes<uint32_t[DISPATCH_ID_LIST_SIZE]> idList_{DispatchIdList};

    // The player stands in the field (number, type) as the play's first stage: the test saves the
    // field table.
    static void StandInField(int number, int type) {
        FieldTable[number].FieldNumber = number;
        FieldTable[number].FieldType = type;
        PlayStagePair.field[0] = &FieldTable[number];
        PlayerUnit->stageSlot = 0;
    }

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
        onMessage = [this](smRECV_RECORD* rec) { Dispatch(rec); };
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
    // Hands the record to the receive dispatcher as the window procedure does, and notes the
    // message when the dispatcher took it: a plain one as it came, a wrapped one unwrapped once
    // its serial passed the checks.
    void Dispatch(smRECV_RECORD* rec) {
        smCONNECTION* c = rec->Connection();
        std::vector<BYTE> bytes(rec->data, rec->data + rec->size);
        uint32_t code = 0;
        if (rec->size >= 8) std::memcpy(&code, rec->data + 4, 4);
        int serial = -1;
        if ((code & 0xFFFF0000u) == kWrapTag && c && rec->size >= 16) {
            std::vector<BYTE> inner(bytes.size());
            const DWORD serialWord = UnwrapMessage(rec->data, inner.data());
            if (serialWord && !c->IsSerialSeen(static_cast<int>(serialWord & 0xFFFF))) {
                serial = static_cast<int>(serialWord & 0xFFFF);
                inner.resize(bytes.size() - kWrapGrowth);
                bytes = std::move(inner);
            } else {
                bytes.clear();
            }
        } else if ((code & 0xFFFF0000u) == kAltWrapTag) {
            bytes.clear(); // nothing decodes this form
        }
        ReceiveMessage(rec);
        if (bytes.empty() || (serial >= 0 && !c->IsSerialSeen(serial))) return;
        dispatched.push_back(Dispatched{c, std::move(bytes)});
    }

    std::unique_ptr<LinkGlobalsGuard> guard_;
    std::unique_ptr<testing_support::ScopedManualClock> clock_;
    std::unique_ptr<smUNIT> own_;
};

} // namespace net_test
