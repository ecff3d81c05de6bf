// The small messages the server sends to one player or to the players around a place: window
// signals, notice texts, the shop lists, the warehouse hand-off, relays a client forwards to its
// other links, unit information, play-time notices, the administrator trace, and the daily and
// minute clocks.
#pragma once

#include "protocol/chat_messages.h" // the notice and message-box texts
#include "protocol/link_commands.h"
#include "protocol/progress_messages.h" // the save request, the timer and daily resets
#include "protocol/event_messages.h"    // the clan data refresh of a listed player
#include "protocol/link_messages.h"     // the account names
#include "protocol/ranking_board.h"     // the level event
#include "protocol/window_signals.h"    // the one-window signals and the clan menu

#include <cstdint>

struct rsPLAYINFO;
struct smCONNECTION;
struct smUNIT;
struct SYSTEMTIME;
struct sCHAR_INFO_REQUEST;
class MessageReader;

// Codes of the messages built here that no other part of the game names (the level event and the
// account names: protocol/ranking_board.h and protocol/link_messages.h).
constexpr uint32_t MSG_MAIN_VALUE = 0x48478600;
constexpr uint32_t MSG_ADMIN_TRACE = 0x50322090;

constexpr int SIGNAL_SIZE = 24;
constexpr int PLAYER_TEXT_MAX = 255;
// The siege score list is a link's status (protocol/link_commands.h).
constexpr int SIEGE_SCORE_SIZE = LINK_STATUS_SIZE;
constexpr int SIEGE_SCORE_KIND = LINK_STATUS;
constexpr int SIEGE_SCORE_ENTRIES = 100;
constexpr int SIEGE_SCORE_ROWS = 10;
// Within 300 map units of the source, on every side, a broadcast reaches a player: the squared
// distance, not the difference of the squared offsets, which would reach far players on the
// diagonals and miss near ones.
constexpr int64_t BROADCAST_RANGE2 = 90000;
// A player at most this far below the source (world units, whole multiples of 256) is reached.
constexpr int BROADCAST_BELOW = 0x5000;
constexpr int BROADCAST_SKIP_FIELD = 30;
// The relays (protocol/relay_messages.h) carry at most this much of a message.
constexpr int RELAY_INNER_MAX = 4096;
constexpr int SERVER_INFO_HEADER = 44;
constexpr int SERVER_INFO_ROW = 108;
constexpr int SERVER_INFO_ROWS = 16;
constexpr int ADMIN_LOG_LINE_SIZE = 512;
constexpr char ADMIN_LOG_FOLDER[] = "LogAdmin";
constexpr int PLAY_TIME_UNLIMITED_MINUTES = 129600;
constexpr int SERVER_MONEY_STAT_MAX = 1000000;
constexpr int PAYMENT_REASON = 640;
constexpr int LEVEL_CAP_LOG_KIND = 99;
constexpr int LEVEL_CAP_LOG_REASON = 21;

// What the server's configuration sets for these senders; nothing in this program fills them.
struct sSERVER_MESSAGE_SETTINGS {
    int32_t windowValue7;  // +12 of window 7's signal
    int32_t windowValue16; // +12 of event window 16's signal
    int32_t windowValueA;  // +12 and +16 of the window-by-id signal
    int32_t windowValueB;
    int32_t plainValue;     // the value signal sends 0 in its place
    int32_t levelCap;       // 0: none
    int32_t traceLevel;     // 0: administrator commands are not traced
    int32_t dataServerMode; // set once the record writer runs here
};
extern sSERVER_MESSAGE_SETTINGS MessageSettings;

// The server's texts: the given ones as the game shows them, and neutral ones of our own.
enum {
    TEXT_FROM_SENDER,
    TEXT_PREMIUM_UNTIL_DAY,
    TEXT_PREMIUM_UNTIL_HOUR,
    TEXT_PREMIUM_LEFT_HOURS,
    TEXT_PREMIUM_LEFT_MINUTES,
    TEXT_PREMIUM_ADDED_PREFIX,
    TEXT_MIDNIGHT,
    TEXT_CURRENT_NOTICE,
    TEXT_NAMED_NOTICE,
    TEXT_PAYMENT,
    TEXT_PLAY_1H,
    TEXT_PLAY_2H,
    TEXT_PLAY_3H,
    TEXT_PLAY_TIRED,
    TEXT_PLAY_UNHEALTHY,
    TEXT_NET_STATS,
    TEXT_SEALED_ITEM,
    TEXT_GIFT_REFUSED,
    TEXT_GIFT_WRONG_KEY,
    TEXT_GIFT_RECEIVED, // the item's name
    TEXT_TIMED_GIFT,    // the item's name
    TEXT_GIFT_NOT_SAVED,
    // The event monsters' names: the event summon table's three rows, the castle event table's five.
    TEXT_SUMMON_MONSTER_1,
    TEXT_SUMMON_MONSTER_2,
    TEXT_SUMMON_MONSTER_3,
    TEXT_CASTLE_MONSTER_1,
    TEXT_CASTLE_MONSTER_2,
    TEXT_CASTLE_MONSTER_3,
    TEXT_CASTLE_MONSTER_4,
    TEXT_CASTLE_MONSTER_5,
    TEXT_SIEGE_BEGUN,
    TEXT_SIEGE_OVER,
    TEXT_LEAGUE_NEXT,
    TEXT_CASTLE_POTION, // the receiver's name, the potions left
    TEXT_FUND_THANKS,   // the units given
    TEXT_SIEGE_IN_30,
    TEXT_SIEGE_IN_60,
    TEXT_EVENT_IN_30,
    TEXT_EVENT_IN_3,
    TEXT_EVENT_START,
    TEXT_EVENT_END,
    SERVER_TEXT_COUNT
};
const char* ServerText(int id);

// The 24-byte signals: the send result.
int SendOpenWindow6(smCONNECTION* connection, int value);
int SendOpenWindow7(smCONNECTION* connection);
int SendOpenWindow10(smCONNECTION* connection);
int SendOpenWindow12(smCONNECTION* connection);
int SendOpenWindowById(smCONNECTION* connection, int windowId);
// The window of the id with the value (+8) and the parameter (+16) the caller decides.
int SendOpenWindowWith(smCONNECTION* connection, int windowId, int32_t value, int32_t parameter);
int SendOpenWindowData(smCONNECTION* connection);
int SendClanBoardSignal(smCONNECTION* connection);
int SendClanStateSignal(smCONNECTION* connection);
int SendClanMenu(smCONNECTION* connection);
// Kind 17 opens the compound window; any other kind goes out with code 0, which no client reads.
// Kind 16 is one of them: no window of the client takes a signal of its own for it.
int SendEventWindowSignal(smCONNECTION* connection, int kind);
int SendEventSignal(smCONNECTION* connection);
int SendValueSignal(smCONNECTION* connection, int value);
int SendSaveRequest(rsPLAYINFO* player);
int SendCommand24(rsPLAYINFO* player, uint32_t code, int32_t a, int32_t b, int32_t c, int32_t d);

// Text lines for the chat log: 1.
int SendNoticeText(rsPLAYINFO* player, const char* text);
int SendFromNotice(rsPLAYINFO* player, const char* text);
// The next entries of the notice ring to every player in the game that is behind: players sent.
int SendNoticeRing();
// The three shop lists of a non-player character, empty ones skipped: 1.
int SendNpcShopLists(smCONNECTION* connection, smUNIT* npc);
// The attack list's ten leading clans to the linked server (taken out of the unit's list).
struct SiegeScoreEntry {
    int32_t clanCode, damage, value;
};
// The list message into out (SIEGE_SCORE_SIZE bytes), the chosen entries taken out of the unit's
// list: its size, or 0 when the unit has no attack list.
int BuildSiegeScoreList(smUNIT* unit, void* out);
int SendSiegeScoreToLink(smUNIT* unit);
int SendWareHousetoClient(rsPLAYINFO* player);
// Players of the source's field near it on every side and not far below it.
int IsInBroadcastRange(int sourceX, int sourceY, int sourceZ, const rsPLAYINFO* player);
int BroadcastToAreaPlayers(rsPLAYINFO* player, void* message);
// The last damage dealt to a monster, for the players around it; cleared once sent.
extern int32_t LastDamageValue;
extern int32_t LastDamageFlag;
int BroadcastLastDamage(smUNIT* unit);
// The buff scroll of the player's class: its effect for a time, shown to the players near. 1, or 0
// for a code the class may not use.
int UseBuffScroll(rsPLAYINFO* player, uint32_t code);
int UseLongBuffItem(uint32_t code, rsPLAYINFO* player);
int IsFieldItemAllowed(uint32_t code, rsPLAYINFO* player);
int SendPremiumTimeNotice(rsPLAYINFO* player, int seconds);
// At 00:00:00 local time, once: the daily counters of the players in the game are cleared.
int MidnightReset();
int MidnightResetAt(const SYSTEMTIME& now);
// 1 once per minute of the hour 23.
int IsNewMinuteAt23();
int IsNewMinuteAt23At(const SYSTEMTIME& now);

// Relays: the message (at most 4,096 bytes, with a whole header inside it) behind the relay's
// header; the send result, or 0 for no connection or a message that is not whole.
int IsRelayableMessage(const void* message, int available);
// The relay into out (RELAY_MESSAGE_OFFSET + RELAY_INNER_MAX bytes) of a message that lies within
// available bytes: its size, or 0.
int BuildRelayMessage(uint32_t relayCode, const void* message, int available, void* out);
int RelayMessage(smCONNECTION* connection, uint32_t relayCode, const void* message);
int RelayToDataLink(smCONNECTION* connection, const void* message);
int RelayToMainLink(smCONNECTION* connection, const void* message);
int RelayToAreaLink(smCONNECTION* connection, const void* message);
// The six relays on which the client resets its own counters; 0 for another code.
int RelayClientState(smCONNECTION* connection, uint32_t relayCode, const void* message);

// Notices and texts.
int BroadcastText(int kind, const char* text);
int BroadcastTextFormat(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
int SendPlayerTextFormat(rsPLAYINFO* player, const char* format, ...) __attribute__((format(printf, 2, 3)));
int SendTextToAdmin(rsPLAYINFO* player, const char* text);
int SendNetStats(rsPLAYINFO* player);
int SetServerNoticeText(const char* text);
int SendCurrentNotice(rsPLAYINFO* player);

// Unit information: a server unit or a connected player near the requester.
int SendUnitInfo(smUNIT* unit, rsPLAYINFO* player);
int SendUnitInfoById(rsPLAYINFO* player, const sCHAR_INFO_REQUEST& request);
// The short form, for players only: their place and the start of their information.
int SendUnitInfoShortById(rsPLAYINFO* player, const sCHAR_INFO_REQUEST& request);
// The prepared block of the server rows under MSG_SERVER_LIST, with the server's number at +8 and
// the value at +12. No caller sends it: its header is not the game-server list's that the client
// reads under this code (group name at +8, row count at +40).
int SendServerInfo(smCONNECTION* connection, int value);
int WarpPlayer(rsPLAYINFO* player, int x, int z, int field);

// The names a game server handed this one for the player through his client (this server his Main
// link), kept for his connection; and whether the short information he asks of other players
// carries 352 bytes of their block instead of 192 (nothing in this system turns it on).
struct sLINKED_NAMES {
    char accountId[32];
    char charName[32];
    int32_t fullUnitInfo;
};
// The player's entry, empty for a connection that has none yet; none for a player outside the
// table.
sLINKED_NAMES* LinkedNamesOf(rsPLAYINFO* player);

// Small signals and their relays.
struct rsITEM_KEY;
int SendAccountNames(rsPLAYINFO* player);
// The names a game server handed this one through the player's client become the player's
// linked names; a player whose play time is not limited has his play time reported as none. 1,
// 0 for a player outside the table.
int StoreAccountNames(rsPLAYINFO* player, const sACCOUNT_NAMES& names);
// The intake's row of the names: they must be the connection's own (its sender fields).
int TakeAccountNames(rsPLAYINFO* player, const MessageReader& message);
int SendMainValue(smCONNECTION* connection, int value);
int SendPlainSignal(smCONNECTION* connection);
int SendTimerReset(rsPLAYINFO* player);
int SendItemNote(rsPLAYINFO* player, int32_t a, int32_t b, int32_t c);
int SendItemNoteForItem(rsPLAYINFO* player, const rsITEM_KEY* item);
int SendLevelEvent(rsPLAYINFO* player, const int32_t values[5]);
// The list notice, carrying the sender's id, to each player of a packed {id, name} list (size bytes:
// the count at +24, at most 63 entries) found by both id and name: the players reached, 0 for a
// list that does not lie whole within its bytes.
int NotifyListedPlayers(rsPLAYINFO* sender, const void* list, int size);
// The same signal for a list a client packed (a clan's member list, up to
// CLAN_MEMBER_NOTICE_NAMES entries): each player in the game named by his name and its hash (not
// the sender). The players told, -1 for a list that does not unpack.
int NotifyNamedPlayers(rsPLAYINFO* sender, const void* list, int size);
// A notice naming the two 32-byte names at +20 and +52 of the request: 1, or 0 when either is not
// ended within its field.
constexpr int NAMED_REQUEST_SIZE = 84;
int SendNamedNotice(rsPLAYINFO* player, const void* request);

// Play time.
int GetPlayTimeRewardPercent(const rsPLAYINFO* player);

// The administrator trace and its log.
int TraceAdminCommand(rsPLAYINFO* player, const char* text, int level);
int WriteAdminLog(rsPLAYINFO* player, const char* text, int level);

// Money.
int PayWithText(rsPLAYINFO* player, const void* request);
extern int64_t ServerMoneyTotals[2];
int AddServerMoneyStat(rsPLAYINFO* player, const void* request);

// The record writer: started only for a link the server trusts.
int CountQueuedRecordJobs();
int StartRecordThread(rsPLAYINFO* player, const void* request);

// The next word of a command line into out (capacity bytes, always ended; a longer word is cut):
// the position of the character that stopped it.
int ReadWord(char* out, int capacity, const char* text);
