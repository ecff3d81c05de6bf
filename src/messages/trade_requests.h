// Requests of the trade, personal-shop and message-box family.
#pragma once

#include "protocol/event_messages.h"
#include "protocol/fund_messages.h"
#include "protocol/gift_messages.h"
#include "protocol/personal_shop_messages.h"
#include "protocol/trade_messages.h"
#include "protocol/npc_services.h"

#include <cstdint>

struct smUNIT;

constexpr uint32_t MSG_SHOP_CLOSE = 0x484700DB;
constexpr uint32_t MSG_BOX_RESULT = 0x48478A10;

// The quiet time after a trade list, check or finish: no cancel, quit or unit step meanwhile.
constexpr int TRADE_QUIET_MS = 3000;
// The last trade request built (sent or not, the link may be absent): the quit sequence, the
// window manager and the dispatcher are tested on it.
extern sTRADE_REQUEST_MESSAGE LastTradeRequest;
extern int TradeRequestCount;
// The trade lists built for sending (sent or not).
extern int TradeListCount;

// A potion's item code: its top byte is 0x04.
inline bool IsPotionCode(uint32_t code) {
    return (code >> 24) == 0x04;
}

// Asks the area server for the personal shop a character has open: 24 bytes, the character's
// id at 8 and the own id at 16.
int SendShopViewRequest(smUNIT* unit);

// MSG_TRADE_ITEMS of the offer for the partner, built into message (TRADE_ITEMS_MAX_SIZE
// bytes): unused slots cleared, used slots without their serial, packed from offset 36. Gives
// the message's size, or 0 when the packed offer exceeds 4000 bytes.
int BuildTradeItemList(const sTRADE_OFFER* offer, int partnerId, uint8_t* message);
// The own offer to the partner on Main; nothing while the User link is absent.
int SendTradeItems(int partnerId);
int SendTradeItemList(const sTRADE_OFFER* offer, int partnerId);
// MSG_TRADE_OFFER_CHECK of the own offer on Data, its copy sent once more later; nothing while
// the link is being dropped or an offered item is still carried. 1 unless the link is dropped.
int SendTradeCheck(int partnerId);
int SendTradeCheckList(const sTRADE_OFFER* offer, int partnerId);
// MSG_TRADE_FINISH with both offers' codes and checksums, to Main and then User, after the gold
// report when gold is offered; 0 while the link is being dropped or when an own offered item
// fails its checksum (the gold report has gone already).
int SendTradeFinish(int partnerId);
// The message boxes' answers, on Data; the last one built is kept (sent or not).
struct sBOX_ANSWER {
    int32_t size;
    uint32_t code;
    int32_t values[4]; // the words at 8, 12, 16 and 20
};
extern sBOX_ANSWER LastBoxAnswer;
int SendTradeConfirm(int value, int flag);
// The donation box's gift of gold to the server fund, after the amount was taken from the gold.
int SendMoneyBoxAmount(int amount);
int SendInputBoxAnswer(int value, const char* text);
int SendInputBoxValue(int value);
int SendServicePayment(int amount, int kind);
