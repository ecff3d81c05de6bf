// Every code the server sends, by its sender, against the client's receive table: a message the
// client has no reader for is dropped there unread, and whatever it was to show never shows.
#include "messages/receive_dispatcher.h"
#include "net/message_codes.h"
#include "protocol/attack_messages.h"
#include "protocol/castle_messages.h"
#include "protocol/chat_messages.h"
#include "protocol/clan_messages.h"
#include "protocol/combat_relays.h"
#include "protocol/craft_messages.h"
#include "protocol/event_messages.h"
#include "protocol/fund_messages.h"
#include "protocol/game_command.h"
#include "protocol/item_delivery.h"
#include "protocol/item_notices.h"
#include "protocol/item_processing.h"
#include "protocol/item_processing_messages.h"
#include "protocol/item_throw_messages.h"
#include "protocol/keep_alive.h"
#include "protocol/link_commands.h"
#include "protocol/link_messages.h"
#include "protocol/login_messages.h"
#include "protocol/npc_services.h"
#include "protocol/party_layouts.h"
#include "protocol/party_requests.h"
#include "protocol/personal_shop_messages.h"
#include "protocol/progress_messages.h"
#include "protocol/relay_messages.h"
#include "protocol/shop_messages.h"
#include "protocol/skill_use_messages.h"
#include "protocol/socket_messages.h"
#include "protocol/trade_messages.h"
#include "protocol/unit_hit_messages.h"
#include "protocol/unit_info_messages.h"
#include "protocol/unit_streams.h"
#include "protocol/warehouse_messages.h"
#include "protocol/window_signals.h"
#include "protocol/world_messages.h"
#include "server/core/player_table.h"
#include "server/players/server_messages.h"
#include "server/rules/gift_items.h"
#include "server/rules/quest_commands.h"
#include "world/char_record.h"
#include "server/world/event_spawns.h"

#include <gtest/gtest.h>

namespace {

// Who reads a code the server sends. The relayed ones go to the client inside a relay envelope
// that it hands on, unread, to the link the envelope names: another server reads them.
enum eREADER {
    // The one reader the test checks. The relay envelopes are listed under it as well, because the
    // client opens the envelope itself even when the message inside goes on to another server; the
    // message inside has its own row with the server that reads it.
    CLIENT,        // the client's receive table
    // Rows for the three relay links are skipped by the test: the client's table has no need of a
    // reader for a code that it only passes on. Moving such a row to CLIENT would demand a handler
    // for it.
    MAIN_SERVER,   // relayed to the Main link
    DATA_SERVER,   // relayed to the Data link
    AREA_SERVER,   // relayed to the area link
    // Unlike the relayed codes, this one does not pass through a client at all, so the client's
    // receive table has no bearing on it.
    LINKED_SERVER, // a server linked to this one, on its own connection
    // Such a row keeps the code on record without a check. Once something calls the sender and the
    // message goes to a client, the row has to become CLIENT, or a lost reader would go unnoticed.
    NO_CALLER,     // a sender nothing here calls
    // Skipped by the test for as long as the row carries this value. The row has to be changed to
    // CLIENT along with the arrival of the reader; adding the handler alone does not bring the
    // code under the check.
    QUESTS,        // the client's reader comes with the quest change
};
// A plain aggregate, so the rows of the table are written as brace lists in the order code,
// sender, reader. Changing the order of the fields means changing every row.
struct sSERVER_CODE {
    // The key looked up with FindMessageHandler. Most rows use the named constants; a code given
    // as a bare number works the same way.
    uint32_t code;
    // Free text for the failure message, not compared with anything. Several rows share the same
    // words, such as the unit streams and the client state relays, so it is the code printed
    // before it that tells which row failed.
    const char* sender;
    // A row written without this value would get zero, which is CLIENT, and would therefore be
    // checked. Keep CLIENT first in the enum so that a forgotten reader leads to a check and not
    // to a silent skip.
    eREADER reader;
};
// The table is kept by hand: the test sees no sender, only these rows, so a new message needs a
// row here before the check covers it. The order of the rows does not matter, and a code listed
// twice is merely looked up twice. A code with several possible destinations has one row and one
// reader, with the other destination in a remark, as for MSG_LINKED_VALUES.
const sSERVER_CODE ServerCodes[] = {
    // The link: echoes, the login and the character screen, the record and the save.
    {MSG_ALIVE_MAIN, "keep-alive echo, Main", CLIENT},
    {MSG_ALIVE_DATA, "keep-alive echo, Data", CLIENT},
    {MSG_ALIVE_USER, "keep-alive echo, User", CLIENT},
    {MSG_ALIVE_EXTEND, "keep-alive echo, Extend", CLIENT},
    {MSG_ALIVE_AREA, "keep-alive echo, area link", CLIENT},
    {MSG_LOGIN_RESULT, "login result", CLIENT},
    {MSG_CHAR_LIST, "character list", CLIENT},
    {MSG_LOGIN_REQUEST_C, "character created", CLIENT},
    {MSG_CHAR_ANSWER, "character answer", CLIENT},
    {MSG_SERVER_LIST, "server list", CLIENT},
    {MSG_DATA_STATE, "welcome", CLIENT},
    {MSG_GAME_START, "game start", CLIENT},
    {MSG_CHAR_ID, "character id", CLIENT},
    {MSG_RECORD_DATA, "record part", CLIENT},
    {MSG_SAVE_ACK, "save answer", CLIENT},
    {MSG_SAVE_NOW, "save request", CLIENT},
    {MSG_DISCONNECT_NOTICE, "disconnect notice, timer reset", CLIENT},
    {MSG_BOOSTER_END, "booster ended", CLIENT},
    {MSG_RELAY_DATA, "relay envelope, Data", CLIENT},
    {MSG_RELAY_ALL, "relay envelope, Main", CLIENT},
    {MSG_RELAY_AREA, "relay envelope, area link", CLIENT},
    {MSG_TIMER_CLEAR_A, "client state relay", CLIENT},
    {MSG_TIMER_CLEAR_B, "client state relay", CLIENT},
    {MSG_TIMER_CLEAR_C, "client state relay", CLIENT},
    {MSG_TIMER_CLEAR_D, "client state relay", CLIENT},
    {MSG_TIMER_CLEAR_E, "client state relay", CLIENT},
    {MSG_TIMER_CLEAR_F, "client state relay", CLIENT},
    // Units, the world and combat.
    {MSG_UNIT_STATE, "unit stream", CLIENT},
    {MSG_UNIT_STATE_B, "unit stream", CLIENT},
    {MSG_UNIT_STATE_C, "unit stream", CLIENT},
    {MSG_UNIT_STATE_PACKED, "unit stream", CLIENT},
    {MSG_UNIT_STATE_D, "short unit information", CLIENT},
    {MSG_UNIT_INFO, "unit bundle, its event records inside it", CLIENT},
    {MSG_UNIT_INFO_FULL, "unit information", CLIENT},
    {MSG_REQUEST_CHAR_INFO, "unit information ask", CLIENT},
    {MSG_UNIT_HIT, "unit hit", CLIENT},
    {MSG_ATTACK_RESULT, "attack result", CLIENT},
    {MSG_WARP_FIELD, "warp", CLIENT},
    {MSG_GROUND_ITEMS, "ground items", CLIENT},
    {MSG_GROUND_ITEM_GONE, "ground item gone", CLIENT},
    {MSG_EFFECT_AT, "effect at a place", CLIENT},
    {MSG_CLIENT_FLAG, "client flag", CLIENT},
    {MSG_APPEARANCE, "appearance", CLIENT},
    {MSG_EXP_GAIN, "experience", CLIENT},
    {MSG_EXP_GAIN_QUEST, "experience of the killer", CLIENT},
    {MSG_EXP_GAIN_CHECKED, "checked experience", CLIENT},
    {MSG_RECOVERY_1, "recovery relay", CLIENT},
    {MSG_RECOVERY_2, "recovery", CLIENT},
    {MSG_RECOVERY_3, "recovery", CLIENT},
    {MSG_RECOVERY_4, "recovery", CLIENT},
    {MSG_RECOVERY_5, "recovery", CLIENT},
    {MSG_RECOVERY_6, "recovery", CLIENT},
    {MSG_COMBAT_INFO, "combat information relay", CLIENT},
    {MSG_SKILL_CAST, "skill cast relay", CLIENT},
    {MSG_SKILL_CAST_B, "skill cast relay", CLIENT},
    {MSG_SKILL_STATE, "skill state", CLIENT},
    {MSG_AREA_PLAYERS, "party skill relay", CLIENT},
    {MSG_ITEM_EFFECT, "item effect relay", CLIENT},
    {MSG_DELAYED_EVENT, "delayed event", CLIENT},
    // Items and their windows.
    {MSG_ITEM_RECEIVED, "item delivery", CLIENT},
    {MSG_ITEM_RECEIVED_B, "item receipt echo", CLIENT},
    {MSG_ITEM_THROW_NOTICE, "throw notice answer", CLIENT},
    {MSG_ITEM_DROP, "named item answer", CLIENT},
    {MSG_ITEM_DROP_MAIN, "teleport item answer", CLIENT},
    {MSG_ITEM_NOTE, "item note", CLIENT},
    {MSG_ITEM_SUBMIT, "item submit answer", CLIENT},
    {MSG_CRAFT_OPEN, "mix answer", CLIENT},
    {MSG_CRAFT_REQUEST, "alchemy answer", CLIENT},
    {MSG_ITEM_PROCESS, "aging answer", CLIENT},
    {MSG_SMELTING_REQUEST, "smelting answer", CLIENT},
    {MSG_MANUFACTURE_REQUEST, "manufacture answer", CLIENT},
    {MSG_MANUFACTURE_RESULT, "manufacture bonus", CLIENT},
    {MSG_MANUFACTURE_LIST, "manufacture list", CLIENT},
    {MSG_ITEM_RESET_REQUEST, "item reset answer", CLIENT},
    {MSG_COMPOUND_RESULT, "compound result", CLIENT},
    {MSG_SOCKET_RESULT, "socket result", CLIENT},
    {MSG_STAT_BONUS, "stat bonus", CLIENT},
    {MSG_SHOP_ITEM_LIST, "shop list", CLIENT},
    {MSG_SHOP_BUY, "shop purchase answer", CLIENT},
    {MSG_SHOP_SELL, "shop sale answer", CLIENT},
    {MSG_WAREHOUSE_OPEN, "warehouse", CLIENT},
    {MSG_WAREHOUSE_DATA, "warehouse part", CLIENT},
    {MSG_WAREHOUSE_NAME, "warehouse name", CLIENT},
    // Trade, personal shops, party and chat.
    {MSG_TRADE_REQUEST, "trade request relay", CLIENT},
    {MSG_TRADE_ITEMS, "trade items relay", CLIENT},
    {MSG_TRADE_OFFER_CHECK, "trade check relay", CLIENT},
    {MSG_TRADE_FINISH, "trade finish relay", CLIENT},
    {MSG_TRADE_CONFIRM, "star count", CLIENT},
    {MSG_INPUT_BOX_ANSWER, "gift answer", CLIENT},
    {MSG_PSHOP_SIGN, "shop sign", CLIENT},
    {MSG_PSHOP_VIEW, "shop view relay", CLIENT},
    {MSG_PSHOP_DATA, "shop contents", CLIENT},
    {MSG_PSHOP_BUY, "item offer relay", CLIENT},
    {MSG_CHAT, "chat", CLIENT},
    {MSG_NOTICE_TEXT, "notice text", CLIENT},
    {MSG_MESSAGE_TEXT, "message text", CLIENT},
    {MSG_PROMPT, "party invitation", CLIENT},
    {MSG_PARTY_LIST, "party list", CLIENT},
    {MSG_PARTY_UPDATE, "party positions", CLIENT},
    {MSG_PARTY_CLEAR, "party cleared", CLIENT},
    // Clans, castle, events, quests and windows.
    {MSG_OPEN_WINDOW, "window by id", CLIENT},
    {MSG_OPEN_WINDOW_6, "craft window", CLIENT},
    {MSG_OPEN_WINDOW_7, "aging window", CLIENT},
    {MSG_OPEN_WINDOW_10, "smelting window", CLIENT},
    {MSG_OPEN_WINDOW_11, "manufacture window", CLIENT},
    {MSG_OPEN_WINDOW_12, "reset window", CLIENT},
    {MSG_OPEN_WINDOW_17, "compound window", CLIENT},
    {MSG_EVENT_END, "clan notice board", CLIENT},
    {MSG_CONFIRM_BOX, "clan state box", CLIENT},
    {MSG_CLAN_MENU, "clan menu", CLIENT},
    {MSG_CLASS_MASTER, "value signal", CLIENT},
    {MSG_CLAN_EVENT, "clan invitation relay", CLIENT},
    {MSG_CLAN_REFRESH, "clan refresh", CLIENT},
    {MSG_GAME_COMMAND, "quest answer", CLIENT},
    {MSG_QUEST_EVENT, "quest event", CLIENT},
    {MSG_GUIDE_PAGE, "guide page", CLIENT},
    {MSG_HELD_NOTICE, "held notice", CLIENT},
    {MSG_ARENA_EVENT, "arena event", CLIENT},
    {MSG_GRANDFURY_STATE, "boss event state", CLIENT},
    {MSG_GRANDFURY_BAR, "boss event bar", CLIENT},
    {MSG_CASTLE_OWNER_NOTICE, "castle owner", CLIENT},
    {MSG_AMOUNT_BOX, "castle amount box", CLIENT},
    {MSG_CASTLE_SETTINGS, "castle settings", CLIENT},
    {MSG_CASTLE_TAX, "castle tax", CLIENT},
    {MSG_SIEGE_DATA, "siege data", CLIENT},
    // Wrapped for another server.
    {MSG_ACCOUNT_NAMES, "account names", MAIN_SERVER},
    {MSG_MAIN_VALUE, "main value", MAIN_SERVER},
    {MSG_LINKED_VALUES, "linked values", DATA_SERVER}, // or Main, by its caller
    {MSG_ADMIN_TRACE, "administrator trace", DATA_SERVER},
    {MSG_TOWN_TIME, "time in town", DATA_SERVER},
    {MSG_LEVEL_EVENT, "level event", DATA_SERVER},
    {MSG_MONSTER_MARK, "event monster mark", AREA_SERVER},
    {0x484700C1, "skill on a target", AREA_SERVER},
    {MSG_LINK_COMMAND, "link command", LINKED_SERVER},
    // Senders nothing calls.
    {MSG_KILLED_BY_PLAYER, "plain signal", NO_CALLER},
    {MSG_CONNECTION_ADDRESSES, "connection addresses", NO_CALLER},
    // The weapon quest's stage after a kill: no reader on the client yet.
    {MSG_WEAPON_QUEST_STATE, "weapon quest stage", QUESTS},
};

// Proves only that the receive table holds some handler for the code. The handler is not called,
// so neither its reading of the message nor the layout of the message is tested here.
TEST(ServerCodesTest, EveryCodeTheServerSendsToAClientHasAReader) {
    // EXPECT and not ASSERT, so one run reports all the codes without a reader instead of stopping
    // at the first. If MSG_CHAT lost its handler, the failure would show its code in hexadecimal
    // followed by "chat", and the loop would go on to the next row. A row such as
    // MSG_WEAPON_QUEST_STATE, whose reader is QUESTS, passes by without a lookup.
    for (const sSERVER_CODE& c : ServerCodes)
        if (c.reader == CLIENT)
            EXPECT_NE(FindMessageHandler(c.code), nullptr) << std::hex << c.code << " " << c.sender;
}

} // namespace
