/*
 * Forwards calls from the links to function pointers, and answers with a fixed default while a
 * pointer is null. Both hook tables start zeroed, so a call made before the hooks are set takes
 * the default path instead of jumping through null. For a closed or newly attached connection,
 * NetworkServerMode decides whether the server table or the client's own hooks are asked.
 */
#include "net/link_hooks.h"
#include "net/connection_hooks.h"

#include "net/connection_table.h"
#include "net/server_mode.h"

sLINK_GAME_HOOKS LinkGameHooks = {};

int LinkPlayerId() {
    return LinkGameHooks.playerId ? LinkGameHooks.playerId() : 0;
}

int LinkPlayerStageSlot() {
    return LinkGameHooks.playerStageSlot ? LinkGameHooks.playerStageSlot() : -1;
}

// Unset, it leaves areaIndex and serverKind unwritten, so read them only after a result of 1.
int LinkStageField(int slot, int* areaIndex, int* serverKind) {
    return LinkGameHooks.stageField ? LinkGameHooks.stageField(slot, areaIndex, serverKind) : 0;
}

int LinkBuildCharInfo(sCHAR_INFO* message) {
    return LinkGameHooks.buildCharInfo ? LinkGameHooks.buildCharInfo(message) : 0;
}

int LinkClientReadyOn(smCONNECTION* connection) {
    return LinkGameHooks.clientReadyOn ? LinkGameHooks.clientReadyOn(connection) : 0;
}

int LinkPeerSlotFree() {
    return LinkGameHooks.peerSlotFree ? LinkGameHooks.peerSlotFree() : 0;
}

int LinkBindPeer(smCONNECTION* connection) {
    return LinkGameHooks.bindPeer ? LinkGameHooks.bindPeer(connection) : 0;
}

void LinkReleasePeerUnit(smUNIT* unit) {
    if (LinkGameHooks.releasePeerUnit) LinkGameHooks.releasePeerUnit(unit);
}

void LinkLost() {
    if (LinkGameHooks.linkLost) LinkGameHooks.linkLost();
}

void LinkLoginStatus(int status) {
    if (LinkGameHooks.loginStatus) LinkGameHooks.loginStatus(status);
}

sCONNECTION_SERVER_HOOKS ConnectionServerHooks = {};

int OnServerConnectionClosed(smCONNECTION* connection) {
    return ConnectionServerHooks.closed ? ConnectionServerHooks.closed(connection) : 0;
}

int AttachServerConnection(smCONNECTION* connection) {
    return ConnectionServerHooks.attached ? ConnectionServerHooks.attached(connection) : 0;
}

int (*ClientConnectionClosedHook)(smCONNECTION* connection) = nullptr;

// The defaults differ by mode: with no hook set, a server answers 0 and a client 1. A null
// connection gives 1 in both.
int NotifyConnectionClosed(smCONNECTION* connection) {
    if (!connection) return 1;
    if (NetworkServerMode) return OnServerConnectionClosed(connection);
    return ClientConnectionClosedHook ? ClientConnectionClosedHook(connection) : 1;
}

// On a client, a failed bind closes the connection here, so after a 0 the caller must not go on
// using it. In server mode the hook's answer is passed on and nothing is closed here.
int AttachPeerConnection(smCONNECTION* connection) {
    if (!connection) return 0;
    if (NetworkServerMode) return AttachServerConnection(connection);
    if (!LinkBindPeer(connection)) {
        connection->Close(); // no unit to bind it to
        return 0;
    }
    return 1;
}
