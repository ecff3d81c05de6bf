// What the server links read of the game and hand to it. The player unit, his fields, the
// other-units table, the trade and the login screen belong to the game above the links: their
// owners set these hooks where they keep that state (units/unit_record.cpp,
// world/game_play_start.cpp, messages/request_senders.cpp, items/trade_window.cpp,
// screens/start_screen_glue.cpp). Unset, a hook sees no player and no field, binds no peer and
// does nothing.
#pragma once

#include "win32_types.h"

struct sCHAR_INFO;
struct smCONNECTION;
struct smUNIT;

struct sLINK_GAME_HOOKS {
    int (*playerId)();        // the player's server id, 0 without a player
    int (*playerStageSlot)(); // the field slot (0 or 1) the player stands in, -1 without a player
    // 1 with the area index and server kind of the field in a slot (0 or 1), 0 when it holds none.
    int (*stageField)(int slot, int* areaIndex, int* serverKind);
    // 1 with the player's character information, 0 without a player.
    int (*buildCharInfo)(sCHAR_INFO* message);
    // Tells the server on a new area link that the client is ready (fixed key); 0 when unsent.
    int (*clientReadyOn)(smCONNECTION* connection);
    int (*peerSlotFree)(); // 1 while the other-units table has a free slot for a peer
    // Binds a peer connection to a free unit and introduces the player on it; 0 when no unit
    // is free (the connection is left to the caller).
    int (*bindPeer)(smCONNECTION* connection);
    void (*releasePeerUnit)(smUNIT* unit); // a peer's connection closed: its unit keeps no models
    void (*linkLost)();                    // a named link was lost: what needed it is called off
    void (*loginStatus)(int status);       // 1 client outdated, 2 server full, 0 neither
};
extern sLINK_GAME_HOOKS LinkGameHooks;

// The hooks' answers, the defaults above where one is unset.
int LinkPlayerId();
int LinkPlayerStageSlot();
int LinkStageField(int slot, int* areaIndex, int* serverKind);
int LinkBuildCharInfo(sCHAR_INFO* message);
int LinkClientReadyOn(smCONNECTION* connection);
int LinkPeerSlotFree();
int LinkBindPeer(smCONNECTION* connection);
void LinkReleasePeerUnit(smUNIT* unit);
void LinkLost();
void LinkLoginStatus(int status);
