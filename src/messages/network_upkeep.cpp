#include "messages/network_upkeep.h"

#include "base/process_globals.h"
#include "base/shell_state.h"
#include "engine/engine_config.h"
#include "items/item_services.h"
#include "net/area_links.h"
#include "net/chat_channels.h"
#include "net/chat_log.h"
#include "net/connection_table.h"
#include "net/net_atomic.h"
#include "messages/item_requests.h"
#include "messages/receive_dispatcher.h"
#include "messages/request_senders.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "messages/trade_requests.h"
#include "screens/start_screen_glue.h"
#include "screens/start_screens.h"
#include "units/unit.h"
#include "world/play_state.h"

#include <cstring>

sNETWORK_UPKEEP NetworkUpkeep = {};
uint32_t DispatchIdList[DISPATCH_ID_LIST_SIZE] = {};

namespace {

// The two premium values of the own character from the character list; the last row's when its
// name is not listed, and then the server is told.
void TakePremiumValues() {
    smUNIT* player = PlayerUnit;
    if (!player || CharListCount <= 0) return;
    const int count = CharListCount < CHAR_LIST_MAX ? CharListCount : CHAR_LIST_MAX;
    const CharListRow* row = nullptr;
    for (int i = 0; i < count && !row; ++i)
        if (!std::strcmp(CharListRows[i].name, player->smCharInfo.szName)) row = &CharListRows[i];
    player->premiumNotFound = row ? 0 : 1;
    if (!row) row = &CharListRows[count - 1];
    player->premium[0] = row->kept1;
    player->premium[1] = row->kept2;
    if (player->premiumNotFound) SendPremiumTime(LoginAccount, player->premium[0], player->premium[1]);
}

int FirstNetworkStep() {
    if (!lpConnMain || !lpConnData || !lpConnUser || !lpConnExtend) {
        if (!ConnectServerLinks()) return 0;
    }
    NetworkUpkeep.started = 1;
    InitReceiveDispatcher(lpConnMain);
    UpdatePlayerPosition();
    if (lpConnData) {
        TakePremiumValues();
        SendClientVersion(PlayerUnit ? PlayerUnit->smCharInfo.szName : "");
        if (lpConnMain != lpConnData) SendLinkInfo(1, lpConnMain);
        if (lpConnUser != lpConnData) SendLinkInfo(2, lpConnUser);
        if (lpConnExtend != lpConnMain && lpConnExtend != lpConnData) SendLinkInfo(3, lpConnExtend);
    }
    // The servers learn that the client has entered the game once its links are known to them.
    SendClientReady(1);
    EmptyChatLog();
    NetworkUpkeep.lastStaleStep = NetworkUpkeep.stepCounter;
    SaveRetryCount = 0;
    PositionThinning = {};
    ClearIdList();
    if (smConfig.netTransferLevel == NET_SETTING_POLL) AtomicSet(RecvPollInterval, NET_POLL_INTERVAL);
    return 1;
}

void StreamOwnPosition() {
    smUNIT* player = PlayerUnit;
    if (!lpConnUser || !player || !player->serverId || (player->ringIndex & (STREAM_RECORDS - 1)) != 0 ||
        GameClock - NetworkUpkeep.lastPositionTime <= POSITION_STREAM_GAP)
        return;
    smCONNECTION* link = lpConnUser;
    if (AreaConnTable.areaMode)
        link = player->stageSlot >= 0 ? AreaConnTable.current[player->stageSlot & 1] : nullptr;
    if (link) {
        player->BuildStreamPacket(player->streamPacket, STREAM_RECORDS, 1);
        LinkTransmit(link, player->streamPacket, player->streamPacketSize, 1);
    }
    NetworkUpkeep.lastPositionTime = GameClock;
}

void ProbeLink(smCONNECTION* link, DWORD lastRecv, DWORD now) {
    // The receive threads and the poll read the count at the same time.
    if (link && lastRecv && now - lastRecv > LINK_PROBE_SILENCE && AtomicGet(link->pendingReads) >= 0)
        AtomicAdd(link->pendingReads, LINK_PROBE_READS);
}

void ProbeLinks() {
    const DWORD now = GetTickCount();
    ProbeLink(lpConnMain, ServerLinks.recvTime[LINK_MAIN], now);
    if (lpConnUser != lpConnMain) ProbeLink(lpConnUser, ServerLinks.recvTime[LINK_USER], now);
    if (lpConnExtend != lpConnMain) ProbeLink(lpConnExtend, ServerLinks.recvTime[LINK_EXTEND], now);
    if (lpConnData && lpConnData != lpConnMain &&
        (now - ServerLinks.recvTime[LINK_DATA] > DATA_PROBE_SILENCE || CharRequestWaitStart))
        AtomicAdd(lpConnData->pendingReads, LINK_PROBE_READS);
    if (!AreaConnTable.areaMode) return;
    for (smCONNECTION* area : AreaConnTable.link) {
        if (area && area->lastRecvTime && now - area->lastRecvTime > AREA_PROBE_SILENCE) {
            AtomicAdd(area->pendingReads, LINK_PROBE_READS);
            ProbeConnectionRead(area);
        }
    }
}

void LaterNetworkStep() {
    // The side whose check arrived second sends its ready here.
    TradeWindow::SendReadyWhenBoth();
    if (NetworkUpkeep.tradeQuietTime && GameClock > NetworkUpkeep.tradeQuietTime)
        NetworkUpkeep.tradeQuietTime = 0;
    if (NetworkUpkeep.stepCounter - NetworkUpkeep.lastStaleStep >= STALE_CHECK_STEPS) {
        UpdatePlayerPosition();
        DropStaleUnits();
        NetworkUpkeep.lastStaleStep = NetworkUpkeep.stepCounter;
    }
    StreamOwnPosition();
    if (CharRequestWaitStart && GetTickCount() - CharRequestWaitStart > CHAR_REQUEST_LIMIT) {
        DisconnectTime = GetTickCount();
        CharRequestWaitStart = 0;
    }
    if (NetworkUpkeep.stepCounter % KEEP_ALIVE_STEPS == 0) KeepAliveAndReconnect();
    if (NetworkUpkeep.stepCounter % LINK_PROBE_STEPS == 0 && GameMode == 2) ProbeLinks();
}

void ClosingSteps() {
    if (NetworkUpkeep.deferredDataTime && GameClock - NetworkUpkeep.deferredDataTime > DEFERRED_DATA_DELAY) {
        int32_t size = 0;
        std::memcpy(&size, NetworkUpkeep.deferredData, 4);
        if (lpConnData && size > 0 && size <= static_cast<int32_t>(sizeof NetworkUpkeep.deferredData))
            LinkSend(lpConnData, NetworkUpkeep.deferredData, size, 1);
        NetworkUpkeep.deferredDataTime = 0;
    }
    if (ChatShowCounter > 0) --ChatShowCounter;
}

} // namespace

int UpdateNetwork() {
    int result = 1;
    if (!NetworkUpkeep.started) {
        result = FirstNetworkStep();
    } else {
        LaterNetworkStep();
    }
    if (result) ClosingSteps();
    ++NetworkUpkeep.stepCounter;
    return result;
}

int DropStaleUnits() {
    const smUNIT* player = PlayerUnit;
    for (smUNIT& unit : OtherUnits) {
        if (!unit.inUse) continue;
        const bool stale = GameClock - unit.lastUpdateTime > UNIT_SILENCE_LIMIT;
        bool far = false;
        if (player && unit.ready) {
            // Mend: squared in 32 bits, a difference above 46340 units wrapped round, so a unit
            // far enough away could count as near and stay. Squared in 64 bits.
            const int64_t dx = (player->pX >> 8) - (unit.pX >> 8);
            const int64_t dz = (player->pZ >> 8) - (unit.pZ >> 8);
            far = dx * dx + dz * dz > UNIT_DROP_DISTANCE2;
        }
        if (!far && !stale) continue;
        unit.inUse = 0;
        smCONNECTION* peer = static_cast<smCONNECTION*>(unit.streamConnection);
        if (peer && peer->ownerUnit == &unit) {
            peer->Close();
        } else {
            EnterCriticalSection(&PlayerTableLock);
            unit.ReleaseModels();
            LeaveCriticalSection(&PlayerTableLock);
        }
    }
    return 1;
}

int SetDeferredDataMessage(const void* message, int size) {
    if (!message || size < 8 || size > DEFERRED_DATA_SIZE) return 0;
    std::memcpy(NetworkUpkeep.deferredData, message, static_cast<size_t>(size));
    // The size word decides what goes out again, so it must say what was kept.
    const int32_t kept = size;
    std::memcpy(NetworkUpkeep.deferredData, &kept, 4);
    NetworkUpkeep.deferredDataTime = GameClock ? GameClock : 1;
    return 1;
}

int InitReceiveDispatcher(smCONNECTION* mainLink) {
    // The dispatcher runs on the main thread under the player-table lock, so it needs no lock of
    // its own.
    ClearHeldMessages();
    ReceiveDispatcher.heldWriteCount = 0;
    ReceiveDispatcher.heldReadCount = 0;
    ReceiveDispatcher.relayLink = mainLink;
    // A submit whose answer never came blocks no further one on the new links.
    ItemSubmitPending = 0;
    return 1;
}

int ClearIdList() {
    for (uint32_t& id : DispatchIdList)
        id = 0;
    return 1;
}
