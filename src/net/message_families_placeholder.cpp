#include "net/message_families.h"

#include "net/message_codes.h"
#include "net/request_senders.h"
#include "net/server_links.h"
#include "units/unit.h"
#include "win32.h"

#include <cstring>

// PLACEHOLDER: waits for the character progress, record and save messages. Until then only what
// the network upkeep needs: the game start sets the server time base (the keep-alive pass runs
// from then on), the character id gives the player its id and ends the character-request wait;
// every other message changes nothing.
int RecvProgressMessage(smCONNECTION* link, const void* message, int size) {
    if (!message || size < 16) return 1;
    int32_t words[4];
    std::memcpy(words, message, sizeof words);
    const uint32_t code = static_cast<uint32_t>(words[1]);
    if (code == MSG_GAME_START && link && link == lpConnMain) {
        ServerLinks.serverTime = static_cast<DWORD>(words[2]);
        ServerLinks.serverTimeTick = GetTickCount();
        if (!ServerLinks.serverTimeTick) ServerLinks.serverTimeTick = 1;
        ServerLinks.answerTime[LINK_MAIN] = ServerLinks.serverTimeTick;
    } else if (code == MSG_CHAR_ID && PlayerUnit) {
        PlayerUnit->smCharInfo.accountValue = words[2];
        PlayerUnit->smCharInfo.serial = words[3];
        PlayerUnit->serverId = static_cast<uint32_t>(words[3]);
        CharRequestWaitStart = 0;
    }
    return 1;
}
// PLACEHOLDER: waits for the item delivery and item-window result messages; nothing changes.
int RecvItemMessage(smCONNECTION*, const void*, int) {
    return 1;
}
// PLACEHOLDER: waits for the trade and personal-shop messages; nothing changes.
int RecvTradeMessage(smCONNECTION*, const void*, int) {
    return 1;
}
// PLACEHOLDER: waits for the party, chat, skill and notice messages; nothing changes.
int RecvPartyMessage(smCONNECTION*, const void*, int) {
    return 1;
}
// PLACEHOLDER: waits for the clan, siege, event, quest and window messages; nothing changes.
int RecvClanEventMessage(smCONNECTION*, const void*, int) {
    return 1;
}
