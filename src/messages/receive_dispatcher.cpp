// The receive dispatcher: link stamps, the hold and replay while a loader pumps, the receive checks
// of the wrapped form and the switch of every handled code.
#include "messages/receive_dispatcher.h"

#include "base/logger.h"
#include "base/process_globals.h"
#include "net/area_links.h"
#include "net/connection_table.h"
#include "messages/item_throw.h"
#include "messages/keep_alive_messages.h"
#include "net/login_request.h"
#include "net/message_codes.h"
#include "net/message_families.h"
#include "net/message_reader.h"
#include "net/received_message.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/castle_messages.h"
#include "protocol/craft_messages.h"
#include "protocol/event_messages.h"
#include "protocol/gift_messages.h"
#include "protocol/item_processing.h"
#include "protocol/npc_services.h"
#include "protocol/personal_shop_messages.h"
#include "protocol/progress_messages.h"
#include "protocol/quest_steps.h"
#include "protocol/ranking_board.h"
#include "protocol/shop_messages.h"
#include "protocol/item_delivery.h"
#include "protocol/item_notices.h"
#include "protocol/socket_messages.h"
#include "protocol/trade_messages.h"
#include "protocol/warehouse_messages.h"
#include "protocol/window_signals.h"
#include "protocol/world_messages.h"
#include "messages/unit_world_messages.h"
#include "screens/start_screen_glue.h"
#include "world/char_record.h"
#include "world/loading_pump.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <new>

sRECEIVE_DISPATCHER ReceiveDispatcher;
static_assert(HELD_RECORD_PART_ROOM >= RECORD_PART_MAX, "a whole record must fit beside the held messages");

namespace {

// Held copies, oldest first, and how many of them are parts of the character record.
std::deque<std::unique_ptr<smRECV_RECORD>> HeldMessages;
int HeldRecordParts;

bool IsRecordPart(const smRECV_RECORD* record) {
    return MessageCodeWord(record->data) == MSG_RECORD_DATA;
}

// A load can go on while the server keeps sending: the queue is bounded so that a flood costs no
// more than its slots; a message past them is lost without a word.
// Mend: the parts of the character record have their own room beside the 64 slots. A part lost to
// a full queue could never be sent again, the record never completed and the player was never
// restored.
int HoldMessage(const smRECV_RECORD* record) {
    const bool recordPart = IsRecordPart(record);
    const int others = static_cast<int>(HeldMessages.size()) - HeldRecordParts;
    if (recordPart ? HeldRecordParts >= HELD_RECORD_PART_ROOM : others >= HELD_MESSAGE_LIMIT) return 0;
    std::unique_ptr<smRECV_RECORD> copy(new (std::nothrow) smRECV_RECORD);
    if (!copy) return 0;
    std::memcpy(static_cast<void*>(copy.get()), record, sizeof(smRECV_RECORD));
    HeldMessages.push_back(std::move(copy));
    HeldRecordParts += recordPart;
    ReceiveDispatcher.heldWriteCount++;
    return 1;
}

// Adapters from the dispatcher's switch to the families built elsewhere.
int ToProgress(const MessageReader& m) {
    RecvProgressMessage(m.link(), m.data(), m.size());
    return 1;
}
int ToItems(const MessageReader& m) {
    RecvItemMessage(m.link(), m.data(), m.size());
    return 1;
}
int ToTrade(const MessageReader& m) {
    RecvTradeMessage(m.link(), m.data(), m.size());
    return 1;
}
int ToParty(const MessageReader& m) {
    RecvPartyMessage(m.link(), m.data(), m.size());
    return 1;
}
int ToClanEvents(const MessageReader& m) {
    RecvClanEventMessage(m.link(), m.data(), m.size());
    return 1;
}

constexpr int HEADER = 8; // the families check their bodies themselves

// Every handled code with the least bytes its handler reads. Sorted on first use.
sMESSAGE_HANDLER Handlers[] = {
    // Units, world and fields.
    {MSG_UNIT_STATE, UNIT_STATE_SIZE, OnUnitStateMessage},
    {MSG_UNIT_STATE_B, UNIT_STATE_B_SIZE, OnUnitStateMessage},
    {MSG_UNIT_STATE_C, UNIT_STATE_C_SIZE, OnUnitStateMessage},
    {MSG_UNIT_STATE_PACKED, UNIT_STREAM_HEADER_SIZE, OnUnitStateMessage},
    {MSG_UNIT_HIT, UNIT_HIT_SIZE, OnUnitStateMessage},
    {MSG_ATTACK_RESULT, UNIT_HIT_SIZE, OnAttackResult},
    {MSG_UNIT_INFO, UNIT_BUNDLE_HEADER, OnUnitInfoBundle},
    {MSG_UNIT_INFO_FULL, UNIT_INFO_SIZE, OnUnitInfoFull},
    {MSG_REQUEST_CHAR_INFO, offsetof(sCHAR_INFO_REQUEST, revision) + 4, OnRequestCharInfo},
    {MSG_UNIT_STATE_D, UNIT_SHORT_INFO_HEADER, OnShortUnitInfo},
    {MSG_WARP_FIELD, offsetof(sWARP_FIELD, x) + 4, OnWarpField},
    {MSG_GROUND_ITEMS, GROUND_ITEMS_HEADER, OnGroundItems},
    {MSG_GROUND_ITEM_GONE, offsetof(sGROUND_ITEM_GONE, z) + 4, OnGroundItemGone},
    {MSG_EFFECT_AT, offsetof(sEFFECT_AT, unitId) + 4, OnEffectAt},
    {MSG_UNIT_FLAG, 16, OnUnitFlag},
    {MSG_CLIENT_FLAG, offsetof(sCLIENT_FLAG, value) + 4, OnClientFlag},
    {MSG_APPEARANCE, offsetof(sAPPEARANCE, keepBonus) + 4, OnAppearance},
    {MSG_AREA_SERVER, HEADER, OnAreaServer},
    {MSG_CLAN_NOTICE_URL, offsetof(sCLAN_NOTICE_URL, url), OnClanNoticeUrl},

    // Keep-alive, server time, relays and start screens.
    {MSG_LOGIN_RESULT, HEADER, OnStartScreenMessage},
    {MSG_CHAR_LIST, HEADER, OnStartScreenMessage},
    {MSG_LOGIN_REQUEST_C, HEADER, OnStartScreenMessage},
    {MSG_CHAR_ANSWER, HEADER, OnStartScreenMessage},
    {MSG_SERVER_LIST, START_LIST_HEADER_SIZE, OnServerList},
    {MSG_DATA_STATE, DATA_STATE_SIZE, OnDataState},
    {MSG_ALIVE_MAIN, offsetof(sKEEP_ALIVE, serverTime) + 4, OnAliveMain},
    {MSG_ALIVE_DATA, HEADER, OnAliveData},
    {MSG_ALIVE_DATA_B, HEADER, OnAliveData},
    {MSG_ALIVE_USER, HEADER, OnAliveUser},
    {MSG_ALIVE_EXTEND, offsetof(sKEEP_ALIVE, identity) + 4, OnAliveExtend},
    {MSG_ALIVE_AREA, offsetof(sKEEP_ALIVE, identity) + 4, OnAliveExtend},
    {MSG_RELAY_DATA, sizeof(sRELAY_HEAD), OnRelay},
    {MSG_RELAY_ALL, sizeof(sRELAY_HEAD), OnRelay},
    {MSG_RELAY_AREA, sizeof(sRELAY_HEAD), OnRelay},
    {MSG_TIMER_CLEAR_A, sizeof(sRELAY_HEAD), OnTimerClear},
    {MSG_TIMER_CLEAR_B, sizeof(sRELAY_HEAD), OnTimerClear},
    {MSG_TIMER_CLEAR_C, sizeof(sRELAY_HEAD), OnTimerClear},
    {MSG_TIMER_CLEAR_D, sizeof(sRELAY_HEAD), OnTimerClear},
    {MSG_TIMER_CLEAR_E, sizeof(sRELAY_HEAD), OnTimerClear},
    {MSG_TIMER_CLEAR_F, sizeof(sRELAY_HEAD), OnTimerClear},
    {MSG_TIMER_STOP, TIMER_STOP_SIZE, OnTimerStop},

    // Character progress, record and save.
    {MSG_EXP_GAIN, HEADER, ToProgress},
    {MSG_EXP_GAIN_QUEST, HEADER, ToProgress},
    {MSG_BOOSTER_GRANT, HEADER, ToProgress},
    {MSG_BOOSTER_END, HEADER, ToProgress},
    {MSG_GAME_START, HEADER, ToProgress},
    {0x48470081, HEADER, ToProgress}, // MSG_RECORD_DATA
    {MSG_CHAR_ID, HEADER, ToProgress},
    {MSG_SAVE_ACK, HEADER, ToProgress},
    {MSG_RECOVERY_1, HEADER, ToProgress},
    {MSG_RECOVERY_2, HEADER, ToProgress},
    {MSG_RECOVERY_3, HEADER, ToProgress},
    {MSG_RECOVERY_4, HEADER, ToProgress},
    {MSG_RECOVERY_5, HEADER, ToProgress},
    {MSG_RECOVERY_6, HEADER, ToProgress},
    {MSG_DISCONNECT_NOTICE, HEADER, ToProgress},
    {MSG_SAVE_NOW, HEADER, ToProgress},
    {0x484700FE, HEADER, ToProgress}, // MSG_PREMIUM_TIME
    {0x48478800, HEADER, ToProgress}, // MSG_PLAYER_DEATH
    {0x50900001, HEADER, ToProgress}, // MSG_EXP_REWARD
    {MSG_EXP_GAIN_CHECKED, HEADER, ToProgress},
    {0x6A6A000D, HEADER, ToProgress}, // MSG_MONEY_CHANGE
    {0x6A6A0012, HEADER, ToProgress}, // MSG_LIFE_LOSS
    {0x50320230, HEADER, ToProgress}, // MSG_RUN_AT_EXIT

    // Item delivery and item results.
    {MSG_SOCKET_RESULT, HEADER, ToItems},
    {MSG_WAREHOUSE_DATA, HEADER, ToItems},
    {MSG_WAREHOUSE_OPEN, HEADER, ToItems},
    {MSG_ITEM_RECEIVED, HEADER, ToItems},
    {MSG_SHOP_ITEM_LIST, HEADER, ToItems},
    {MSG_ITEM_THROW_NOTICE, ITEM_THROW_ANSWER_MIN, OnItemThrowAnswer},
    {MSG_ITEM_RECEIVED_B, HEADER, ToItems},
    {0x4847005D, HEADER, ToItems}, // MSG_NPC_EVENT_TALK
    {0x48471006, HEADER, ToItems}, // MSG_INVENTORY_REFRESH
    {MSG_CRAFT_OPEN, HEADER, ToItems},
    {MSG_ITEM_PROCESS, HEADER, ToItems},
    {0x50320204, HEADER, ToItems}, // MSG_ITEM_SUBMIT
    {MSG_ITEM_DROP, HEADER, ToItems},
    {MSG_ITEM_DROP_MAIN, TELEPORT_ITEM_ANSWER_MIN, OnTeleportItemAnswer},
    {0x50320208, HEADER, ToItems}, // MSG_CRAFT_REQUEST
    {MSG_SHOP_BUY, HEADER, ToItems},
    {MSG_SHOP_SELL, HEADER, ToItems},
    {0x50320214, HEADER, ToItems}, // MSG_PACKED_ITEMS
    {MSG_ITEM_CHECK, HEADER, ToItems},
    {MSG_ITEM_PLACE, HEADER, ToItems},
    {0x50320320, HEADER, ToItems}, // MSG_ITEM_REFRESH
    {MSG_STAT_BONUS, HEADER, ToItems},
    {0x50325001, HEADER, ToItems}, // MSG_SMELTING_REQUEST
    {MSG_COMPOUND_RESULT, HEADER, ToItems},
    {0x50326001, HEADER, ToItems}, // MSG_MANUFACTURE_REQUEST
    {0x50326006, HEADER, ToItems}, // MSG_ITEM_RESET_REQUEST
    {0x5032600B, HEADER, ToItems}, // MSG_MANUFACTURE_RESULT
    {0x60320002, HEADER, ToItems}, // MSG_ITEM_INFO_UPDATE

    // Trade and shops.
    {MSG_TRADE_ITEMS, HEADER, ToTrade},
    {MSG_TRADE_REQUEST, HEADER, ToTrade},
    {MSG_TRADE_OFFER_CHECK, HEADER, ToTrade},
    {MSG_TRADE_FINISH, HEADER, ToTrade},
    {0x484700DB, HEADER, ToTrade}, // MSG_SHOP_CLOSE
    {0x48478A10, HEADER, ToTrade}, // MSG_BOX_RESULT
    {MSG_TRADE_CONFIRM, HEADER, ToTrade},
    {0x48478A14, HEADER, ToTrade}, // MSG_AMOUNT_BOX
    {MSG_INPUT_BOX_ANSWER, HEADER, ToTrade},
    {MSG_PSHOP_VIEW, HEADER, ToTrade},
    {MSG_PSHOP_DATA, HEADER, ToTrade},
    {MSG_PSHOP_SIGN, HEADER, ToTrade},
    {MSG_PSHOP_BUY, HEADER, ToTrade},

    // Party, chat, skills of others, notices.
    {MSG_COMBAT_INFO, HEADER, ToParty},
    {0x43550016, HEADER, ToParty}, // MSG_EFFECT_EVENT
    {MSG_CHAT, HEADER, ToParty},
    {MSG_NOTICE_TEXT, HEADER, ToParty},
    {MSG_MESSAGE_TEXT, HEADER, ToParty},
    {MSG_PARTY_LIST, HEADER, ToParty},
    {MSG_PROMPT, HEADER, ToParty},
    {MSG_PARTY_UPDATE, HEADER, ToParty},
    {MSG_PARTY_CLEAR, HEADER, ToParty},
    {MSG_SKILL_STATE, HEADER, ToParty},
    {MSG_AREA_PLAYERS, HEADER, ToParty},
    {MSG_ITEM_EFFECT, HEADER, ToParty},
    {MSG_SKILL_CAST_B, HEADER, ToParty},
    {MSG_SKILL_CAST, HEADER, ToParty},
    {MSG_DELAYED_EVENT, HEADER, ToParty},

    // Clans, sieges, events, quests, windows.
    {0x435A0009, HEADER, ToClanEvents}, // MSG_GRANDFURY_STATE
    {0x435A000A, HEADER, ToClanEvents}, // MSG_GRANDFURY_EXCHANGE
    {0x435A000B, HEADER, ToClanEvents}, // MSG_GRANDFURY_TIMER
    {0x48470024, HEADER, ToClanEvents}, // MSG_OPEN_WINDOW
    {MSG_CLASS_MASTER, HEADER, ToClanEvents},
    {MSG_OPEN_WINDOW_6, HEADER, ToClanEvents},
    {MSG_EVENT_END, HEADER, ToClanEvents},
    {MSG_OPEN_WINDOW_7, HEADER, ToClanEvents},
    {MSG_CONFIRM_BOX, HEADER, ToClanEvents},
    {0x4847005F, HEADER, ToClanEvents}, // MSG_SIEGE_TEXT
    {MSG_OPEN_WINDOW_12, HEADER, ToClanEvents},
    {MSG_QUEST_STAGE, HEADER, ToClanEvents},
    {MSG_WAREHOUSE_NAME, HEADER, ToClanEvents},
    {MSG_CLAN_MENU, HEADER, ToClanEvents},
    {MSG_SIEGE_REQUEST, HEADER, ToClanEvents},
    {MSG_GAME_COMMAND, HEADER, ToClanEvents},
    {MSG_RANKING_BOARD, HEADER, ToClanEvents},
    {MSG_RANKING_REFRESH, HEADER, ToClanEvents},
    {MSG_CASTLE_OWNER_NOTICE, HEADER, ToClanEvents},
    {0x50320A70, HEADER, ToClanEvents}, // MSG_TEXT_BOX
    {MSG_GUIDE_PAGE, HEADER, ToClanEvents},
    {MSG_HELD_NOTICE, HEADER, ToClanEvents},
    {0x50320C00, HEADER, ToClanEvents}, // MSG_CLAN_EVENT
    {MSG_CLAN_REFRESH, HEADER, ToClanEvents},
    {MSG_QUEST_EVENT, HEADER, ToClanEvents},
    {MSG_ARENA_EVENT, HEADER, ToClanEvents},
    {MSG_CASTLE_SETTINGS, HEADER, ToClanEvents},
    {MSG_CASTLE_TAX, HEADER, ToClanEvents},
    {MSG_SIEGE_DATA, HEADER, ToClanEvents},
    {MSG_OPEN_WINDOW_10, HEADER, ToClanEvents},
    {MSG_OPEN_WINDOW_17, HEADER, ToClanEvents},
    {MSG_OPEN_WINDOW_11, HEADER, ToClanEvents},
    {0x50326002, HEADER, ToClanEvents}, // MSG_MANUFACTURE_LIST
};
constexpr int HANDLER_COUNT = static_cast<int>(sizeof Handlers / sizeof Handlers[0]);

void SortHandlers() {
    static const bool sorted = [] {
        std::sort(Handlers, Handlers + HANDLER_COUNT,
                  [](const sMESSAGE_HANDLER& a, const sMESSAGE_HANDLER& b) { return a.code < b.code; });
        return true;
    }();
    (void)sorted;
}

} // namespace

const sMESSAGE_HANDLER* GetMessageHandlers(int* count) {
    SortHandlers();
    if (count) *count = HANDLER_COUNT;
    return Handlers;
}

const sMESSAGE_HANDLER* FindMessageHandler(uint32_t code) {
    SortHandlers();
    const sMESSAGE_HANDLER* begin = Handlers;
    const sMESSAGE_HANDLER* end = Handlers + HANDLER_COUNT;
    const sMESSAGE_HANDLER* h = std::lower_bound(
        begin, end, code, [](const sMESSAGE_HANDLER& entry, uint32_t c) { return entry.code < c; });
    return h != end && h->code == code ? h : nullptr;
}

bool IsDroppedWhileLoading(uint32_t code) {
    switch (code) {
    case MSG_UNIT_STATE:
    case MSG_UNIT_STATE_B:
    case MSG_UNIT_STATE_C:
    case MSG_UNIT_STATE_PACKED:
    case MSG_UNIT_INFO:
    case MSG_UNIT_HIT:
    case MSG_GROUND_ITEMS:
    case MSG_ATTACK_RESULT:
        return true;
    default:
        return false;
    }
}

int HandleServerMessage(smCONNECTION* link, const void* message, int size) {
    MessageReader m(message, size, link);
    if (m.size() < 8) return 0;
    const sMESSAGE_HANDLER* h = FindMessageHandler(m.code());
    if (!h) return 1; // a code no handler takes changes nothing
    if (m.size() < h->minSize) {
        LogDroppedMessage(m, "shorter than its fields");
        return 0;
    }
    return h->handler(m);
}

int DispatchServerMessage(smRECV_RECORD* record) {
    if (!record) return 0;
    if (!ReceivedRecordIsWhole(record)) {
        Logger::Instance()->Log(LOG_ERROR, "Received record of %d bytes with a size field of %d; dropped",
                                record->size, MessageSizeWord(record->data));
        return 0;
    }
    const uint32_t code = MessageCodeWord(record->data);

    if (LoadingBusyFlag) {
        if (IsDroppedWhileLoading(code)) return 1; // unit states go stale; not replayed
        return HoldMessage(record);
    }

    smCONNECTION* link = record->Connection();
    // The unwrapped message goes into a buffer of its own: the record stays as it arrived.
    BYTE unwrapped[kSendAreaSize];
    int size = 0, wrapped = 0;
    const BYTE* message = OpenReceivedMessage(record, link, unwrapped, &size, &wrapped);
    if (!message) return 0;
    // Two messages the server sends only wrapped: a plain one did not come from it.
    if (!wrapped && (code == MSG_ITEM_RECEIVED || code == MSG_EXP_GAIN_QUEST)) return 0;
    return HandleServerMessage(link, message, size);
}

// The table lock comes first: a handler can reach code that takes it (a load pumps window
// messages, and a socket event, the poll timer or a frame served there takes it), and taken
// inside the player table lock it would invert the order a closing connection takes them in.
int ReceiveMessage(smRECV_RECORD* record) {
    const bool tableLocked = LockConnectionTableAhead();
    EnterCriticalSection(&PlayerTableLock);
    if (record) {
        const DWORD now = GetTickCount();
        smCONNECTION* c = record->Connection();
        // One connection can serve several links: each of them is stamped.
        if (c) {
            if (c == lpConnData) ServerLinks.recvTime[LINK_DATA] = now;
            if (c == lpConnUser) ServerLinks.recvTime[LINK_USER] = now;
            if (c == lpConnExtend) ServerLinks.recvTime[LINK_EXTEND] = now;
            if (c == lpConnMain) ServerLinks.recvTime[LINK_MAIN] = now;
        }
        // Mend: what a load held is replayed at the next frame, but a message that came after
        // the load ended and before that frame was handled at once, ahead of it: a held game
        // start then answered after the requests of a unit bundle that overtook it, which the
        // server refuses before the player has entered, and those units stayed nameless. What
        // comes now waits its turn behind what was held.
        if (!LoadingBusyFlag && !HeldMessages.empty()) ReplayHeldMessages();
        DispatchServerMessage(record);
    }
    LeaveCriticalSection(&PlayerTableLock);
    if (tableLocked) UnlockConnectionTable();
    return 1;
}

int ReplayHeldMessages() {
    if (HeldMessages.empty()) return 1;
    if (LoadingBusyFlag) return 0;
    const bool tableLocked = LockConnectionTableAhead();
    EnterCriticalSection(&PlayerTableLock);
    // A replayed message may start a load whose pump holds further messages: they queue behind.
    while (!HeldMessages.empty() && !LoadingBusyFlag) {
        std::unique_ptr<smRECV_RECORD> held = std::move(HeldMessages.front());
        HeldMessages.pop_front();
        HeldRecordParts -= IsRecordPart(held.get());
        ReceiveDispatcher.heldReadCount++;
        DispatchServerMessage(held.get());
    }
    LeaveCriticalSection(&PlayerTableLock);
    if (tableLocked) UnlockConnectionTable();
    return 1;
}

int HeldMessageCount() {
    return static_cast<int>(HeldMessages.size());
}

void ClearHeldMessages() {
    ReceiveDispatcher.heldReadCount += static_cast<int32_t>(HeldMessages.size());
    HeldMessages.clear();
    HeldRecordParts = 0;
}
