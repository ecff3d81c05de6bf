// The keep-alive and reconnect pass: every link gets a keep-alive; a silent Main, User or Extend
// link is replaced, an area link whose server stopped answering is connected again, and a Data
// link that stopped answering ends the game.
#include "net/server_links.h"

#include "base/process_globals.h"
#include "base/server_addresses.h"
#include "gamedata/server_settings.h"
#include "net/area_links.h"
#include "net/chat_log.h"
#include "net/connection_table.h"
#include "net/link_hooks.h"
#include "net/net_atomic.h"
#include "net/send_path.h"

#include <cstdio>
#include <cstring>

namespace {

// The server's secret for this game: a replacement link proves with it that it is this client's.
uint8_t SessionKey[SESSION_KEY_SIZE];

} // namespace

void SetLinkSessionKey(const uint8_t* key) {
    if (key)
        std::memcpy(SessionKey, key, sizeof SessionKey);
    else
        SecureClear(SessionKey, sizeof SessionKey);
}

int SendLinkCheck(int value, smCONNECTION* connection) {
    sLINK_CHECK message = MakeLinkCheck(value, SessionKey);
    const int sent = LinkTransmit(connection, &message, sizeof message, 1);
    SecureClear(message.sessionKey, sizeof message.sessionKey);
    return sent;
}

int SendQuitNotice(int ownId, smCONNECTION* connection) {
    const sLINK_VALUE message = MakeQuitNotice(ownId);
    return connection ? LinkTransmit(connection, &message, sizeof message, 1) : 0;
}

namespace {

int OwnUnitId() {
    return LinkPlayerId();
}

bool Older(DWORD now, DWORD time, DWORD limit) {
    return now - time > limit;
}

bool PeerClosed(smCONNECTION* c) {
    return AtomicGet(c->pendingReads) < 0;
}

// After a replacement every answer clock that runs starts again, so the new link is not judged
// by the silence of the old one.
void RestartAnswerClocks(DWORD now) {
    for (DWORD& t : ServerLinks.answerTime)
        if (t) t = now;
}

// Drops a link's connection from every named link, connects the missing links again and closes
// the old connection once nothing uses it.
void Reconnect(smCONNECTION* old) {
    // Every link on the replaced connection is cleared, not only the one found silent: the
    // connect pass fills only links that are null, so a link left on the old connection (the
    // Extend link on the User's host) would stay on a dead connection for the rest of the game.
    if (old)
        for (smCONNECTION** link : {&lpConnMain, &lpConnData, &lpConnUser, &lpConnExtend})
            if (*link == old) *link = nullptr;
    ConnectServerLinks();
    // Nothing uses the old connection any more: it is closed, not left in its slot.
    CloseIfUnlinked(old);
}

// 1 with the player introduced on the new link, 0 when there is none: the game ends for reason.
int AfterReconnect(smCONNECTION* fresh, int reason, const char* notice, DWORD now) {
    if (!fresh) {
        DisconnectReason = reason;
        DisconnectTime = now;
        return 0;
    }
    SendLinkCheck(OwnUnitId(), fresh);
    AddChatLine(notice);
    RestartAnswerClocks(now);
    return 1;
}

void SendKeepAlive(smCONNECTION* c, uint32_t code, const sKEEP_ALIVE& pass, int32_t identity = 0) {
    const sKEEP_ALIVE message = MakeKeepAlive(code, pass.counter, pass.estimatedServerTime, identity);
    LinkSend(c, &message, sizeof message, 1);
}

// User or Extend: replaced after 60 s without an echo or 14 s without any message, or once its
// peer closed. 1 when it was replaced, 0 when the replacement failed, -1 when it stays.
int ReplaceSilentLink(int link, smCONNECTION*& target, DWORD now, const char* notice) {
    const DWORD answer = ServerLinks.answerTime[link];
    const DWORD received = ServerLinks.recvTime[link];
    if (!((answer && Older(now, answer, LINK_ANSWER_LIMIT)) ||
          (received && Older(now, received, LINK_SILENCE_LIMIT)) || PeerClosed(target)))
        return -1;
    Reconnect(target);
    return AfterReconnect(target, 3, notice, now);
}

// The area-server thread changes the area links only under the frame lock, so they are read and
// set under it. Connecting and closing happen outside it, as in the area-server pass: a closing
// connection takes the table lock and then the frame lock, and the two must not be taken the other
// way round.
void KeepAreaLinks(const sKEEP_ALIVE& message, DWORD now) {
    for (int i = 0; i < 2; ++i) {
        smCONNECTION* stale = nullptr;
        char host[sizeof stale->peerText] = {};
        EnterCriticalSection(&FrameLock);
        smCONNECTION* c = AreaConnTable.link[i];
        if (c && (Older(now, AtomicGet(c->connectTime), LINK_ANSWER_LIMIT) || PeerClosed(c))) {
            stale = c;
            std::memcpy(host, c->peerText, sizeof host);
        }
        LeaveCriticalSection(&FrameLock);
        if (stale) {
            smCONNECTION* fresh = ConnectServer(host, PortServerPort);
            if (fresh) {
                EnterCriticalSection(&FrameLock);
                AreaConnTable.link[i] = fresh;
                for (smCONNECTION*& cur : AreaConnTable.current)
                    if (cur == stale) cur = fresh;
                LeaveCriticalSection(&FrameLock);
                CloseIfUnlinked(stale);
                SendLinkCheck(OwnUnitId(), fresh);
                char text[64];
                std::snprintf(text, sizeof text, "Reconnect Server Area (%d)", i);
                AddChatLine(text);
            } else {
                stale->Close(); // its close clears the area link and the slots it served
                EnterCriticalSection(&FrameLock);
                if (AreaConnTable.link[i] == stale) AreaConnTable.link[i] = nullptr;
                LeaveCriticalSection(&FrameLock);
            }
        }
        // The server echoes the identity, so each answer finds its own link.
        EnterCriticalSection(&FrameLock);
        if (smCONNECTION* link = AreaConnTable.link[i])
            SendKeepAlive(link, MSG_ALIVE_AREA, message, static_cast<int32_t>(AtomicGet(link->sock)));
        LeaveCriticalSection(&FrameLock);
    }
}

} // namespace

int KeepAliveAndReconnect() {
    const DWORD now = GetTickCount();
    if (ServerLinks.serverTimeTick == 0) return 0; // the game has not started
    if (now - ServerLinks.lastPassTime < KEEP_ALIVE_MIN_GAP) return 0;
    ServerLinks.lastPassTime = now;

    // Main.
    if (!lpConnMain ||
        (ServerLinks.recvTime[LINK_MAIN] &&
         Older(now, ServerLinks.recvTime[LINK_MAIN], LINK_SILENCE_LIMIT)) ||
        Older(now, ServerLinks.answerTime[LINK_MAIN], LINK_ANSWER_LIMIT) || PeerClosed(lpConnMain)) {
        ServerLinks.answerTime[LINK_MAIN] = now;
        Reconnect(lpConnMain);
        if (!AfterReconnect(lpConnMain, 1, "Reconnect Server(Main)", now)) return 0;
        ServerLinks.mainReconnects++;
        return 1;
    }

    // The words every link's keep-alive of this pass carries; each send puts its own code.
    const sKEEP_ALIVE message =
        MakeKeepAlive(0, ServerLinks.keepAliveCounter++,
                      static_cast<int32_t>(ServerLinks.serverTime + (now - ServerLinks.serverTimeTick)));
    SendKeepAlive(lpConnMain, MSG_ALIVE_MAIN, message);

    // Data is never replaced.
    if (lpConnData && lpConnData != lpConnMain) {
        const DWORD answer = ServerLinks.answerTime[LINK_DATA];
        if (answer && Older(now, answer, DATA_ANSWER_LIMIT)) {
            DisconnectReason = 2;
            DisconnectTime = now;
            return 0;
        }
        SendKeepAlive(lpConnData, MSG_ALIVE_DATA, message);
        if (!answer) ServerLinks.answerTime[LINK_DATA] = now;
    }

    if (lpConnUser && lpConnUser != lpConnMain) {
        const int replaced = ReplaceSilentLink(LINK_USER, lpConnUser, now, "Reconnect Server(User)");
        if (replaced >= 0) {
            if (replaced) ServerLinks.userReconnects++;
            return replaced;
        }
        SendKeepAlive(lpConnUser, MSG_ALIVE_USER, message);
        if (!ServerLinks.answerTime[LINK_USER]) ServerLinks.answerTime[LINK_USER] = now;
    }

    if (lpConnExtend && lpConnExtend != lpConnMain) {
        const int replaced = ReplaceSilentLink(LINK_EXTEND, lpConnExtend, now, "Reconnect Server(Extend)");
        if (replaced >= 0) return replaced;
        SendKeepAlive(lpConnExtend, MSG_ALIVE_EXTEND, message);
        if (!ServerLinks.answerTime[LINK_EXTEND]) ServerLinks.answerTime[LINK_EXTEND] = now;
    }

    if (AreaConnTable.areaMode) KeepAreaLinks(message, now);
    return 1;
}
