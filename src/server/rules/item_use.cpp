#include "server/rules/item_use.h"

#include "base/logger.h"
#include "server/record/record_validation.h"
#include "net/message_reader.h"
#include "protocol/item_use_messages.h"
#include "server/core/player_info.h"
#include "server/core/server_core.h"
#include "server/rules/item_lists.h"

namespace {

constexpr uint32_t USED_POTION_FAMILY = 0x04;
// A client decides how often it reports: at most this many refusal lines a second.
constexpr int USE_REFUSAL_LINES_PER_SECOND = 16;

uint32_t UseRefusalSecond = 0;
int UseRefusalLines = 0;

void LogUseRefusal(const rsPLAYINFO* player, const sITEM_USED& used, const char* why) {
    const uint32_t second = dwServerTick / 1000;
    if (second != UseRefusalSecond) {
        UseRefusalSecond = second;
        UseRefusalLines = 0;
    }
    if (UseRefusalLines++ >= USE_REFUSAL_LINES_PER_SECOND) return;
    Logger::Instance()->Log(LOG_GAME,
                            "server: slot %d: ID( %s ) Name( %s ): use of item 0x%08X/%d refused: %s",
                            PlayerSlotOf(player), player->szID, player->szName, used.code, used.serial, why);
}

// Taken from him since the last save already: a teleport item is taken as its drop is answered,
// and the client reports its use after that.
bool TakenAlready(const rsPLAYINFO* player, const sITEM_USED& used) {
    const int held = player->nHeldItems < PLAYER_HELD_ITEMS ? player->nHeldItems : PLAYER_HELD_ITEMS;
    for (int i = 0; i < held; ++i) {
        const rsITEM_KEY& key = player->HeldItems[i];
        if (static_cast<uint32_t>(key.code) == used.code && key.key1 == used.serial &&
            key.key2 == used.checksum)
            return true;
    }
    return false;
}

} // namespace

eITEM_USE_RESULT TakeItemUse(rsPLAYINFO* player, const void* message, int size) {
    sITEM_USED used;
    if (!player || !ReadMessage(message, size, &used)) return ITEM_USE_NOT_HELD;
    // One potion of the stack is drunk: while potions are counted his counts must hold one, so that a
    // potion drunk cannot be sold or thrown after.
    if ((used.code >> 24) == USED_POTION_FAMILY) {
        if (!RecordSettings.potionSetting || GetPotionCounterIndex(used.code) < 0) return ITEM_USE_UNFOLLOWED;
        if (GetPotionCount(player, used.code) < 1) {
            LogUseRefusal(player, used, "no such potion counted");
            return ITEM_USE_NOT_HELD;
        }
        AddPotionCount(player, used.code, -1);
        return ITEM_USE_TAKEN;
    }
    const int slot = TakeTrackedItem(player, used.code, used.serial, used.checksum);
    if (slot == TRACK_UNTRACKED) return ITEM_USE_UNFOLLOWED;
    if (slot >= 0) return ITEM_USE_TAKEN;
    if (TakenAlready(player, used)) return ITEM_USE_UNFOLLOWED;
    LogUseRefusal(player, used, "not held");
    return ITEM_USE_NOT_HELD;
}

int TakeItemUsed(rsPLAYINFO* player, const MessageReader& m) {
    TakeItemUse(player, m.data(), m.size()); // a use refused is still a well-formed message
    return 1;
}

// The inventory's text input goes nowhere on this server: nothing it serves reads it (no answer is
// awaited). A text without its terminator is malformed.
int TakeItemText(rsPLAYINFO*, const MessageReader& m) {
    char text[ITEM_TEXT_MAX + 1];
    return ReadItemText(m.data(), m.size(), text, sizeof text) ? 1 : 0;
}

// The help box's selection: the box stays the client's own and nothing is answered; a length the
// message cannot hold is malformed.
int TakeBoxSelection(rsPLAYINFO*, const MessageReader& m) {
    sBOX_SELECTION selection;
    return ReadBoxSelection(m.data(), m.size(), &selection) ? 1 : 0;
}

// The ranking board's periodic refresh: this server keeps no ranking, so the board the client shows
// stays as it is (a refresh replaces only a board that is open, and opens none).
int TakeRankingRefresh(rsPLAYINFO*, const MessageReader&) {
    return 1;
}
