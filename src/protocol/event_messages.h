// The small event messages of the clan, castle and quest family: a quest monster's event, the
// guide's page for the first item of a kind, the castle's tax and its owner's notice, and the
// refresh of the clan data a listed player gets; the warehouse's owner; the total a life-cutting
// hit took; the tower event's rounds and score board; the castle treasury's request and answer.
// The events' messages: the fee a quest dialog's event charges, the star points bought with gold,
// and the timed boss event's window and state.
#pragma once

#include "gamedata/item_record.h" // the exchange's item
#include "protocol/message_layout.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t MSG_WAREHOUSE_NAME = 0x484700FF;
constexpr uint32_t MSG_SIEGE_REQUEST = 0x48478A18;
constexpr uint32_t MSG_CASTLE_OWNER_NOTICE = 0x50320A35;
constexpr uint32_t MSG_GUIDE_PAGE = 0x50320A80;
constexpr uint32_t MSG_HELD_NOTICE = 0x50320B00;
constexpr uint32_t MSG_CLAN_REFRESH = 0x50320C10;
constexpr uint32_t MSG_QUEST_EVENT = 0x50320D00;
constexpr uint32_t MSG_ARENA_EVENT = 0x503220B0;
constexpr uint32_t MSG_CASTLE_TAX = 0x503220D0;

// The messages of this family are 24 bytes; the client reads the first 16 of most of them.
constexpr int EVENT_MESSAGE_SIZE = 24;
constexpr int EVENT_MESSAGE_READ_SIZE = 16;

// MSG_QUEST_EVENT: a quest monster's event to its owner. Kinds 16 and 40 name a unit at +8 (16
// finishes the class-change quest over it, 40 is the level quest's step); any other kind carries the
// monster's two event values and the reward item the server gave.
struct sQUEST_EVENT {
    smPACKET_HEADER head;
    int32_t value;      // +8 the unit id (kinds 16, 40), else the monster's first event value
    int32_t kind;       // +12 the kind, or the monster's second event value
    int32_t rewardItem; // +16 what the reward gave, 0 none
    int32_t unused;
};
static_assert(sizeof(sQUEST_EVENT) == EVENT_MESSAGE_SIZE);
static_assert(offsetof(sQUEST_EVENT, value) == 8 && offsetof(sQUEST_EVENT, kind) == 12 &&
              offsetof(sQUEST_EVENT, rewardItem) == 16);

sQUEST_EVENT MakeQuestEvent(int32_t value, int32_t kind, int32_t rewardItem);

// MSG_GUIDE_PAGE: the level-up guide opens the page of an item code the player got first.
struct sGUIDE_PAGE {
    smPACKET_HEADER head;
    int32_t unused8;
    uint32_t page; // +12 the item code that names the page
    int32_t unused[2];
};
static_assert(sizeof(sGUIDE_PAGE) == EVENT_MESSAGE_SIZE);
static_assert(offsetof(sGUIDE_PAGE, page) == 12);

sGUIDE_PAGE MakeGuidePage(uint32_t page);

// MSG_CASTLE_TAX: the castle's tax, the answer to a settings query whose tax differs.
struct sCASTLE_TAX {
    smPACKET_HEADER head;
    int32_t ownerClan; // +8
    int32_t unused12;
    int32_t percent; // +16 the tax the client shows and charges
    int32_t unused20;
};
static_assert(sizeof(sCASTLE_TAX) == EVENT_MESSAGE_SIZE);
static_assert(offsetof(sCASTLE_TAX, ownerClan) == 8 && offsetof(sCASTLE_TAX, percent) == 16);
// The client reads the words up to the percent.
constexpr int CASTLE_TAX_READ_SIZE = static_cast<int>(offsetof(sCASTLE_TAX, unused20));

sCASTLE_TAX MakeCastleTax(int32_t ownerClan, int32_t percent);

// MSG_CASTLE_OWNER_NOTICE: the castle owner's buff for a member of its clan; the client takes the value and
// sends the whole message on to its area link.
struct sCASTLE_OWNER_NOTICE {
    smPACKET_HEADER head;
    int32_t ownerClan; // +8
    int32_t value;     // +12 the owner's buff
    int32_t unused16;
    int32_t check; // +20 a fixed word the area server checks
};
static_assert(sizeof(sCASTLE_OWNER_NOTICE) == EVENT_MESSAGE_SIZE);
static_assert(offsetof(sCASTLE_OWNER_NOTICE, ownerClan) == 8 && offsetof(sCASTLE_OWNER_NOTICE, value) == 12 &&
              offsetof(sCASTLE_OWNER_NOTICE, check) == 20);

// The fixed word the server puts at +20, by which the notice is told from a stray one.
constexpr int32_t CASTLE_OWNER_NOTICE_CHECK = 0x43535452;

sCASTLE_OWNER_NOTICE MakeCastleOwnerNotice(int32_t ownerClan, int32_t value, int32_t check);

// MSG_CLAN_REFRESH: a listed player reloads his clan data; the sender rides along, the client reads
// nothing past the code.
struct sCLAN_REFRESH {
    smPACKET_HEADER head;
    int32_t senderId; // +8
    int32_t unused[3];
};
static_assert(sizeof(sCLAN_REFRESH) == EVENT_MESSAGE_SIZE);
static_assert(offsetof(sCLAN_REFRESH, senderId) == 8);

sCLAN_REFRESH MakeClanRefresh(int32_t senderId);

// MSG_WAREHOUSE_NAME: the warehouse's owner, sent before its parts.
struct sWAREHOUSE_NAME {
    smPACKET_HEADER head;
    int32_t ownerValue; // +8 the warehouse file's version
    int32_t unused[2];
    char name[32]; // +20 the owning account, ended
};
constexpr int WAREHOUSE_NAME_SIZE = 52;
static_assert(sizeof(sWAREHOUSE_NAME) == WAREHOUSE_NAME_SIZE);
static_assert(offsetof(sWAREHOUSE_NAME, ownerValue) == 8 && offsetof(sWAREHOUSE_NAME, name) == 20);
// The client reads the words up to the value; the name as far as the message carries it.
constexpr int WAREHOUSE_NAME_READ_SIZE = static_cast<int>(offsetof(sWAREHOUSE_NAME, unused));

sWAREHOUSE_NAME MakeWarehouseName(int32_t ownerValue, const char* name);

// MSG_HELD_NOTICE: the life a life-cutting hit took from the monsters; the client keeps the whole
// message for the player's step.
struct sHELD_NOTICE_MESSAGE {
    smPACKET_HEADER head;
    int32_t unused8;
    int32_t total; // +12 the life taken
    int32_t unused[2];
};
constexpr int HELD_NOTICE_SIZE = 24;
static_assert(sizeof(sHELD_NOTICE_MESSAGE) == HELD_NOTICE_SIZE);
static_assert(offsetof(sHELD_NOTICE_MESSAGE, total) == 12);

sHELD_NOTICE_MESSAGE MakeHeldNotice(int32_t total);

// MSG_ARENA_EVENT: the tower event. The short form (24 bytes) announces, ends or rewards a round or
// starts an overlay animation; the score board (kind 2) carries the teams' scores after it.
enum {
    ARENA_ROUND_START = 1,
    ARENA_SCORE_BOARD = 2,
    ARENA_EVENT_OVER = 3,
    ARENA_ROUND_WON = 4,
    ARENA_START_ANIMATION = 100, // the value is the overlay's animation number
};
struct sARENA_EVENT {
    smPACKET_HEADER head;
    int32_t value; // +8 the return target less 1, a flash flag, or the animation number
    int32_t kind;  // +12 ARENA_...
    int32_t round; // +16 the round or stage; below 0 an announcement only
    int32_t prize; // +20 the gold a won round gives
};
constexpr int ARENA_EVENT_SIZE = 24;
static_assert(sizeof(sARENA_EVENT) == ARENA_EVENT_SIZE);
static_assert(offsetof(sARENA_EVENT, value) == 8 && offsetof(sARENA_EVENT, kind) == 12 &&
              offsetof(sARENA_EVENT, round) == 16 && offsetof(sARENA_EVENT, prize) == 20);
// The client reads the words up to the round.
constexpr int ARENA_EVENT_READ_SIZE = static_cast<int>(offsetof(sARENA_EVENT, prize));

struct sARENA_SCORES {
    sARENA_EVENT event;
    int32_t secondTeam; // +24
    int32_t firstTeam;  // +28
    int32_t thirdTeam;  // +32
    int32_t fourthTeam; // +36
    int32_t ownScore;   // +40
    int32_t ownTeam;    // +44
};
constexpr int ARENA_SCORES_SIZE = 48;
static_assert(sizeof(sARENA_SCORES) == ARENA_SCORES_SIZE);
static_assert(offsetof(sARENA_SCORES, secondTeam) == 24 && offsetof(sARENA_SCORES, firstTeam) == 28 &&
              offsetof(sARENA_SCORES, thirdTeam) == 32 && offsetof(sARENA_SCORES, fourthTeam) == 36 &&
              offsetof(sARENA_SCORES, ownScore) == 40 && offsetof(sARENA_SCORES, ownTeam) == 44);

sARENA_EVENT MakeArenaEvent(int32_t kind, int32_t value, int32_t round, int32_t prize);

// MSG_SIEGE_REQUEST: the castle treasury, both ways. The client asks with an amount (0 only asks
// what it holds); the server answers under the same code with what it paid out and what is left.
struct sTREASURY_MESSAGE {
    smPACKET_HEADER head;
    int32_t paid;            // +8 the answer: the gold paid out; the request: 0
    int32_t amount;          // +12 the request: the gold asked; the answer: the treasury left
    int32_t fromSiegeWindow; // +16 1 when the siege window asks, 0 the notice board
    int32_t unused;
};
constexpr int TREASURY_MESSAGE_SIZE = 24;
static_assert(sizeof(sTREASURY_MESSAGE) == TREASURY_MESSAGE_SIZE);
static_assert(offsetof(sTREASURY_MESSAGE, paid) == 8 && offsetof(sTREASURY_MESSAGE, amount) == 12 &&
              offsetof(sTREASURY_MESSAGE, fromSiegeWindow) == 16);
// The client reads the words up to the amount.
constexpr int TREASURY_MESSAGE_READ_SIZE = static_cast<int>(offsetof(sTREASURY_MESSAGE, fromSiegeWindow));

sTREASURY_MESSAGE MakeTreasuryRequest(int32_t amount, int32_t paid, int32_t fromSiegeWindow);

constexpr uint32_t MSG_EVENT_FEE = 0x4847004B;     // client to server on the Data link
constexpr uint32_t MSG_TRADE_CONFIRM = 0x48478A12; // the star points: both ways
constexpr uint32_t MSG_GRANDFURY_STATE = 0x435A0009;
constexpr uint32_t MSG_GRANDFURY_EXCHANGE = 0x435A000A;
constexpr uint32_t MSG_GRANDFURY_BAR = 0x435A000B;

// The event fee: the gold leaves as a gold item carrying the amount.
struct sEVENT_FEE {
    smPACKET_HEADER head;
    uint32_t itemCode; // +8 the gold item's code
    int32_t amount;    // +12 gold
    int32_t unused[2];
};
constexpr int EVENT_FEE_SIZE = 24;
static_assert(sizeof(sEVENT_FEE) == EVENT_FEE_SIZE);
static_assert(offsetof(sEVENT_FEE, itemCode) == 8 && offsetof(sEVENT_FEE, amount) == 12);
// The gold item the fee travels as.
constexpr uint32_t EVENT_FEE_ITEM_CODE = 0x05010100;
// The fee an event asks of a character of the level.
constexpr int32_t EVENT_FEE_PER_LEVEL = 300;

sEVENT_FEE MakeEventFee(int32_t amount);

// The star points. The client asks with the purchase flag and the gold it pays (a number of star
// prices), with flag 0 and the vouchers' total, or with flag 0 and 0 for the count alone; the
// server answers with the count at +12.
struct sTRADE_CONFIRM {
    smPACKET_HEADER head;
    int32_t flag;  // +8 1 a purchase with gold; 0 otherwise
    int32_t value; // +12 the request's gold or vouchers' total; the answer's star count
    int32_t unused[2];
};
constexpr int TRADE_CONFIRM_SIZE = 24;
static_assert(sizeof(sTRADE_CONFIRM) == TRADE_CONFIRM_SIZE);
static_assert(offsetof(sTRADE_CONFIRM, flag) == 8 && offsetof(sTRADE_CONFIRM, value) == 12);
constexpr int32_t STAR_PRICE = 100000; // gold per star point
constexpr int32_t STAR_PURCHASE = 1;

sTRADE_CONFIRM MakeTradeConfirm(int32_t flag, int32_t value);

// The timed boss event. The client's requests: +8 the request, +20 its value, +32 and +36 the
// exchanged item's two attribute-block words. The server's states: +8 the state, +12 the boss
// selector and +16 the countdown in seconds (states 0 and 4), +20 the boss-alive flag (state 5).
struct sGRANDFURY_STATE {
    smPACKET_HEADER head;
    int32_t state;     // +8 a request (GRANDFURY_ENTER_ARENA ...) or a state (GRANDFURY_STATE_...)
    int32_t selector;  // +12 nonzero: the next boss is the first of the two
    int32_t countdown; // +16 seconds
    int32_t value;     // +20 a request's value; state 5's boss-alive flag
    int32_t unused[2];
    int32_t word1; // +32 the exchanged item's attribute-block word at 468
    int32_t word2; // +36 the word at 492
};
constexpr int GRANDFURY_REQUEST_SIZE = 40;
static_assert(sizeof(sGRANDFURY_STATE) == GRANDFURY_REQUEST_SIZE);
static_assert(offsetof(sGRANDFURY_STATE, selector) == 12 && offsetof(sGRANDFURY_STATE, countdown) == 16 &&
              offsetof(sGRANDFURY_STATE, value) == 20 && offsetof(sGRANDFURY_STATE, word1) == 32 &&
              offsetof(sGRANDFURY_STATE, word2) == 36);
// The client's requests.
constexpr int GRANDFURY_ENTER_ARENA = 1;
constexpr int GRANDFURY_MOVE_TO_AREA = 3;
constexpr int GRANDFURY_EXCHANGE = 6;
// The server's states: the window with the move (countdown running), the window with the entry (the
// arena's entrance open), the boss fight's flag, a sound.
constexpr int GRANDFURY_STATE_COUNTDOWN = 0;
constexpr int GRANDFURY_STATE_ENTRANCE = 4;
constexpr int GRANDFURY_STATE_FIGHT = 5;
constexpr int GRANDFURY_STATE_SOUND = 7;

sGRANDFURY_STATE MakeGrandFuryRequest(int32_t request, int32_t value, int32_t word1, int32_t word2);
sGRANDFURY_STATE MakeGrandFuryState(int32_t state, int32_t selector, int32_t countdown, int32_t alive);

// The exchange: the event item it takes (every one the client carries goes), and the item whose room
// the client's bag must have for what it gives, which the server gives.
constexpr uint32_t GRANDFURY_EXCHANGE_ITEM = 0x07013200;
constexpr uint32_t GRANDFURY_REWARD_ROOM_ITEM = 0x02010100;

// MSG_GRANDFURY_EXCHANGE: the item the exchange gives, as the client's bag holds it (its code at
// +8, its sound number at +204, its attribute block at +264).
struct sGRANDFURY_EXCHANGE {
    smPACKET_HEADER head;
    sITEM item; // +8
};
constexpr int GRANDFURY_EXCHANGE_SIZE = 796;
static_assert(sizeof(sGRANDFURY_EXCHANGE) == GRANDFURY_EXCHANGE_SIZE);
static_assert(offsetof(sGRANDFURY_EXCHANGE, item) == 8 &&
              offsetof(sGRANDFURY_EXCHANGE, item) + offsetof(sITEM, soundKind) == 204 &&
              offsetof(sGRANDFURY_EXCHANGE, item) + offsetof(sITEM, info) == 264);

// The item's record with its code and attribute block, every other byte zero.
sGRANDFURY_EXCHANGE MakeGrandFuryExchange(const sITEMINFO& info);

// The boss bar's two values, from the server while the boss fight runs.
struct sGRANDFURY_BAR {
    smPACKET_HEADER head;
    int32_t current; // +8
    int32_t maximum; // +12
};
constexpr int GRANDFURY_BAR_SIZE = 16;
static_assert(sizeof(sGRANDFURY_BAR) == GRANDFURY_BAR_SIZE);
static_assert(offsetof(sGRANDFURY_BAR, current) == 8 && offsetof(sGRANDFURY_BAR, maximum) == 12);

sGRANDFURY_BAR MakeGrandFuryBar(int32_t current, int32_t maximum);
