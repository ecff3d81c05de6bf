#include "server/rules/item_use.h"

#include "base/logger.h"
#include "server/record/record_validation.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "protocol/item_use_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_core.h"
#include "server/rules/item_lists.h"
#include "world/experience.h"

#include <algorithm>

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

int BuildPlayerRanking(uint32_t code, sRANKING_BOARD* out) {
    if (!out) return 0;
    const rsPLAYINFO* ranked[RANKING_ROWS_MAX] = {};
    int count = 0;
    // Higher level first; within a level more experience first; the earlier slot first.
    auto above = [](const rsPLAYINFO* a, const rsPLAYINFO* b) {
        if (a->CharInfo.level != b->CharInfo.level) return a->CharInfo.level > b->CharInfo.level;
        return GetCharExp(&a->CharInfo) > GetCharExp(&b->CharInfo);
    };
    for (int i = 0; PlayerTable && i < PlayerCapacity; ++i) {
        const rsPLAYINFO* p = &PlayerTable[i];
        if (!p->lpsmSock || !p->bInGame || !p->dwSerial || p->bHidden || !p->szName[0]) continue;
        int at = count;
        while (at > 0 && above(p, ranked[at - 1]))
            --at;
        if (at >= RANKING_ROWS_MAX) continue;
        for (int j = std::min(count, RANKING_ROWS_MAX - 1); j > at; --j)
            ranked[j] = ranked[j - 1];
        ranked[at] = p;
        if (count < RANKING_ROWS_MAX) ++count;
    }
    sRANKING_ROW_VALUES rows[RANKING_ROWS_MAX] = {};
    for (int i = 0; i < count; ++i)
        rows[i] = {ranked[i]->szName, 0, ranked[i]->CharInfo.level, ranked[i]->CharInfo.classCode};
    *out = MakeRankingBoard(code, rows, count);
    return count;
}

int TakeRankingRefresh(rsPLAYINFO* player, const MessageReader&) {
    if (!player->lpsmSock) return 1;
    static sRANKING_BOARD board; // the window thread's, under csServerUpdate
    BuildPlayerRanking(MSG_RANKING_REFRESH, &board);
    player->lpsmSock->Send(&board, board.head.size, 1);
    return 1;
}
