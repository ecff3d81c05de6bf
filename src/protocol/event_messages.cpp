/*
 * Packs the clan, castle, quest, arena and timed boss messages. Each packer starts from
 * MakeMessage with the message's type and code, fills in its fields and returns the message by
 * value, leaving the sending to the caller. Numbers are stored as given, so the caller must match
 * them to the kind or state.
 */
#include "protocol/event_messages.h"
#include "protocol/message_text.h"

sQUEST_EVENT MakeQuestEvent(int32_t value, int32_t kind, int32_t rewardItem) {
    sQUEST_EVENT m = MakeMessage<sQUEST_EVENT>(MSG_QUEST_EVENT);
    m.value = value;
    m.kind = kind;
    m.rewardItem = rewardItem;
    return m;
}

sGUIDE_PAGE MakeGuidePage(uint32_t page) {
    sGUIDE_PAGE m = MakeMessage<sGUIDE_PAGE>(MSG_GUIDE_PAGE);
    m.page = page;
    return m;
}

sCASTLE_TAX MakeCastleTax(int32_t ownerClan, int32_t percent) {
    sCASTLE_TAX m = MakeMessage<sCASTLE_TAX>(MSG_CASTLE_TAX);
    m.ownerClan = ownerClan;
    m.percent = percent;
    return m;
}

sCASTLE_OWNER_NOTICE MakeCastleOwnerNotice(int32_t ownerClan, int32_t value, int32_t check) {
    sCASTLE_OWNER_NOTICE m = MakeMessage<sCASTLE_OWNER_NOTICE>(MSG_CASTLE_OWNER_NOTICE);
    m.ownerClan = ownerClan;
    m.value = value;
    // The caller passes the word the area server checks, CASTLE_OWNER_NOTICE_CHECK; it is not
    // filled in here.
    m.check = check;
    return m;
}

sCLAN_REFRESH MakeClanRefresh(int32_t senderId) {
    sCLAN_REFRESH m = MakeMessage<sCLAN_REFRESH>(MSG_CLAN_REFRESH);
    m.senderId = senderId;
    return m;
}

sWAREHOUSE_NAME MakeWarehouseName(int32_t ownerValue, const char* name) {
    sWAREHOUSE_NAME m = MakeMessage<sWAREHOUSE_NAME>(MSG_WAREHOUSE_NAME);
    m.ownerValue = ownerValue;
    PutMessageText(m.name, name);
    return m;
}

sHELD_NOTICE_MESSAGE MakeHeldNotice(int32_t total) {
    sHELD_NOTICE_MESSAGE m = MakeMessage<sHELD_NOTICE_MESSAGE>(MSG_HELD_NOTICE);
    m.total = total;
    return m;
}

sARENA_EVENT MakeArenaEvent(int32_t kind, int32_t value, int32_t round, int32_t prize) {
    sARENA_EVENT m = MakeMessage<sARENA_EVENT>(MSG_ARENA_EVENT);
    m.kind = kind;
    m.value = value;
    m.round = round;
    m.prize = prize;
    return m;
}

// amount comes first here but lies after paid in the message. An answer paying 500 out of 2000
// carries paid 500 and amount 1500.
sTREASURY_MESSAGE MakeTreasuryRequest(int32_t amount, int32_t paid, int32_t fromSiegeWindow) {
    sTREASURY_MESSAGE m = MakeMessage<sTREASURY_MESSAGE>(MSG_SIEGE_REQUEST);
    m.amount = amount;
    m.paid = paid;
    m.fromSiegeWindow = fromSiegeWindow;
    return m;
}

sEVENT_FEE MakeEventFee(int32_t amount) {
    sEVENT_FEE m = MakeMessage<sEVENT_FEE>(MSG_EVENT_FEE);
    m.itemCode = EVENT_FEE_ITEM_CODE;
    // The caller works out the amount; at EVENT_FEE_PER_LEVEL a level 50 character pays 50 * 300 =
    // 15000.
    m.amount = amount;
    return m;
}

// A purchase of three stars passes STAR_PURCHASE and 3 * 100000 = 300000 gold.
sTRADE_CONFIRM MakeTradeConfirm(int32_t flag, int32_t value) {
    sTRADE_CONFIRM m = MakeMessage<sTRADE_CONFIRM>(MSG_TRADE_CONFIRM);
    m.flag = flag;
    m.value = value;
    return m;
}

sGRANDFURY_STATE MakeGrandFuryRequest(int32_t request, int32_t value, int32_t word1, int32_t word2) {
    sGRANDFURY_STATE m = MakeMessage<sGRANDFURY_STATE>(MSG_GRANDFURY_STATE);
    // Requests and server states share this word at +8; selector and countdown stay as MakeMessage
    // left them.
    m.state = request;
    m.value = value;
    m.word1 = word1;
    m.word2 = word2;
    return m;
}

sGRANDFURY_STATE MakeGrandFuryState(int32_t state, int32_t selector, int32_t countdown, int32_t alive) {
    sGRANDFURY_STATE m = MakeMessage<sGRANDFURY_STATE>(MSG_GRANDFURY_STATE);
    m.state = state;
    m.selector = selector;
    m.countdown = countdown;
    // The alive flag shares +20 with a request's value and belongs to GRANDFURY_STATE_FIGHT.
    m.value = alive;
    return m;
}

sGRANDFURY_BAR MakeGrandFuryBar(int32_t current, int32_t maximum) {
    sGRANDFURY_BAR m = MakeMessage<sGRANDFURY_BAR>(MSG_GRANDFURY_BAR);
    m.current = current;
    m.maximum = maximum;
    return m;
}

sGRANDFURY_EXCHANGE MakeGrandFuryExchange(const sITEMINFO& info) {
    sGRANDFURY_EXCHANGE m = MakeMessage<sGRANDFURY_EXCHANGE>(MSG_GRANDFURY_EXCHANGE);
    // The code is taken from the attribute block so that the record's two copies agree.
    m.item.itemCode = info.code;
    m.item.info = info;
    return m;
}
