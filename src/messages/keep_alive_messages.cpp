// Keep-alive echoes, the server time, relays, premium timers and the start-screen messages.
#include "messages/keep_alive_messages.h"

#include "base/process_globals.h"
#include "clan/clan_services.h"
#include "interface/premium_state.h"
#include "net/area_links.h"
#include "messages/chat_input.h"
#include "net/connection_table.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "net/net_atomic.h"
#include "messages/receive_dispatcher.h"
#include "net/send_path.h"
#include "net/server_links.h"
#include "protocol/world_messages.h"
#include "screens/start_screen_glue.h"
#include "units/unit.h"
#include "world/play_rules.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The start screens keep pointers into the replies they are given, while the receive record is
// reused for every message. Each kind of reply is copied into one of two buffers, the one its
// kept pointer does not point into, so a refused reply never overwrites the one still in use.
struct KeptReplies {
    // Two full-size buffers per kind cost memory but let a new reply be copied in whole while the
    // start screens still read the previous one.
    BYTE buffer[2][kMaxMessageSize];
};
KeptReplies CharListCopies, ServerListCopies, LoginCopies, OtherCopies;

// Finds the start-screen pointer and the buffer pair that belong to a message code. A code outside
// the three named ones falls to the pair behind CharSelectReply, so such codes share their two
// buffers.
const void** KeptPointer(uint32_t code, KeptReplies** copies) {
    switch (code) {
    case MSG_CHAR_LIST:
        *copies = &CharListCopies;
        return &CharListReply;
    case MSG_SERVER_LIST:
        *copies = &ServerListCopies;
        return &ServerListReply;
    case MSG_LOGIN_RESULT:
        *copies = &LoginCopies;
        return &LoginReply;
    default:
        *copies = &OtherCopies;
        return &CharSelectReply;
    }
}

int PassToStartScreens(const MessageReader& m) {
    KeptReplies* copies = nullptr;
    const void** kept = KeptPointer(m.code(), &copies);
    // The copy goes to the buffer not in use: with the kept pointer at buffer 0 the reply lands in
    // buffer 1, and with it at buffer 1, or still null, it lands in buffer 0. Writing to a fixed
    // buffer would change the reply the screens are reading.
    BYTE* target = *kept == copies->buffer[0] ? copies->buffer[1] : copies->buffer[0];
    if (!m.Copy(0, m.size(), target)) return 0;
    RecvStartScreenMessage(m.code(), target);
    return 1;
}

DWORD Now() {
    return GetTickCount();
}

// A slot of the kind has run out.
bool KindRanOut(int kind) {
    // A slot counts as run out when its two times are equal. OnTimerStop makes them equal on
    // purpose, so a stopped timer passes this test as well.
    for (const TimedItemSlot& s : PremiumState.slots)
        if (s.kind == kind && s.time[0] == s.time[1]) return true;
    return false;
}

bool HasKind(int kind) {
    for (const TimedItemSlot& s : PremiumState.slots)
        if (s.kind == kind) return true;
    return false;
}

void ClearValues(int kind) {
    PremiumState.values[kind][0] = 0;
    PremiumState.values[kind][1] = 0;
}

void ClearPlayerPremiumAttack() {
    if (PlayerUnit) PlayerUnit->smCharInfo.premiumAttack = 0;
}

// The message code selects which kinds are looked at, and the premium slots decide which of those
// are cleared. A kind whose slot still has unequal times keeps its values. The slots themselves
// are left as they are.
void ClearRunOutValues(uint32_t code) {
    switch (code) {
    case MSG_TIMER_CLEAR_A:
        for (int kind = 1; kind <= 4; ++kind)
            if (KindRanOut(kind)) PremiumState.values[kind][0] = 0;
        break;
    case MSG_TIMER_CLEAR_B:
        for (int kind : {5, 6})
            if (KindRanOut(kind)) ClearValues(kind);
        if (KindRanOut(7)) {
            PremiumState.values[7][0] = 0;
            PcBangGuidePet::Hide();
        }
        break;
    case MSG_TIMER_CLEAR_C:
        if (KindRanOut(8)) {
            PremiumState.values[8][0] = 0;
            PremiumState.guidePetValue = 0;
            ClearPlayerPremiumAttack();
            GuidePet::Hide();
        }
        // These three kinds share one pet and one pet value, so any of them running out hides the
        // pet; the attack bonus is taken back for kind 11 alone.
        for (int kind : {9, 10, 11})
            if (KindRanOut(kind)) {
                PremiumState.guidePetValue = 0;
                GuidePet::Hide();
                if (kind == 11) ClearPlayerPremiumAttack();
            }
        if (KindRanOut(12)) PremiumState.values[12][0] = 0;
        if (KindRanOut(13)) ClearValues(13);
        break;
    case MSG_TIMER_CLEAR_D:
        if (KindRanOut(12)) PremiumState.values[12][0] = 0;
        break;
    case MSG_TIMER_CLEAR_E:
        for (int kind = 14; kind <= 17; ++kind)
            if (KindRanOut(kind)) PremiumState.values[kind][0] = 0;
        break;
    case MSG_TIMER_CLEAR_F:
        // Here the presence of a slot is enough, whether or not it has run out, unlike the cases
        // above.
        for (int kind = 18; kind <= 21; ++kind)
            if (HasKind(kind)) {
                PremiumState.premiumTime = 0;
                PremiumState.premiumTimeKind = 1;
            }
        break;
    default:
        break;
    }
}

void Forward(smCONNECTION* link, const BYTE* carried, int size) {
    LinkSend(link, carried, size, 1);
}

} // namespace

const void* GetKeptStartScreenReply(unsigned code) {
    KeptReplies* copies = nullptr;
    return *KeptPointer(code, &copies);
}

int OnStartScreenMessage(const MessageReader& m) {
    return PassToStartScreens(m);
}

int OnServerList(const MessageReader& m) {
    // The field named clanRow serves as a flag that an extra row is present, and count doubles as
    // that row's index. With 3 listed servers in rows 0 to 2, the clan row is row 3.
    const int32_t flag = m.Int32(offsetof(sGAME_SERVER_LIST, clanRow));
    const int32_t row = m.Int32(offsetof(sGAME_SERVER_LIST, count));
    // Mend: the row index comes from the wire; a clan row outside the message would be read past
    // its end, so such a list is dropped whole. The extra row lies after the listed ones.
    constexpr int ROW_SIZE = sizeof(sGAME_SERVER_ENTRY);
    // The product is taken in 64 bits, so a huge row number cannot wrap round to a small offset
    // that would seem to fit. A negative row is refused on its own in the next step.
    const int64_t rowOffset = START_LIST_HEADER_SIZE + int64_t(ROW_SIZE) * row;
    const bool rowFits = row >= 0 && m.Fits(rowOffset, ROW_SIZE);
    if (flag && !rowFits) {
        LogDroppedMessage(m, "the clan row lies outside the server list");
        return 0;
    }
    // The server's time is stored together with the local clock at its arrival, so the two form a
    // pair and must be set together. This comes after the row check, so a dropped list leaves the
    // clock alone.
    ServerClockTime = m.UInt32(offsetof(sGAME_SERVER_LIST, serverTime));
    ServerClockTick = GameClock;
    QuestServerTime = ServerClockTime;
    if (flag) {
        sGAME_SERVER_ENTRY clan;
        m.Copy(static_cast<int>(rowOffset), ROW_SIZE, &clan);
        // The page host in the first link's field, the image host in the second's.
        char host[sizeof clan.host[0] + 1] = {}, imageHost[sizeof clan.host[1] + 1] = {};
        // Each local array is one byte longer than the field and starts zeroed, so a host name
        // that fills its field still ends in a null.
        std::memcpy(host, clan.host[0], sizeof clan.host[0]);
        std::memcpy(imageHost, clan.host[1], sizeof clan.host[1]);
        SetClanWebHosts(host, clan.port[0], imageHost, clan.port[1],
                        m.Int32(offsetof(sGAME_SERVER_LIST, clanTicket)));
    }
    return PassToStartScreens(m);
}

int OnDataState(const MessageReader& m) {
    smCONNECTION* from = m.link();
    // The raw state is kept from the Data link alone, while a state from either Data or Main is
    // applied. From another link the message is accepted without effect.
    if (from && from == lpConnData) m.Copy(0, DATA_STATE_SIZE, ServerLinks.dataState);
    if (from && (from == lpConnData || from == lpConnMain)) ApplyDataState(m.data());
    return 1;
}

int OnAliveMain(const MessageReader& m) {
    // A server time of 800000 gives minute 1000. A local minute of 990 differs by 10 and stays,
    // while 989 differs by 11 and is set to 1000. Small drift is thus left alone and the game time
    // does not jump at each echo.
    const int64_t serverMinutes = m.UInt32(offsetof(sKEEP_ALIVE, serverTime)) / GAME_MINUTE_MS;
    if (std::llabs(serverMinutes - GameMinutes) >= GAME_TIME_RESYNC_MINUTES)
        GameMinutes = static_cast<int>(serverMinutes);
    // The stamp is the local tick count at arrival, not the time carried in the echo.
    ServerLinks.answerTime[LINK_MAIN] = Now();
    return 1;
}

int OnAliveData(const MessageReader&) {
    ServerLinks.answerTime[LINK_DATA] = Now();
    return 1;
}

int OnAliveUser(const MessageReader&) {
    ServerLinks.answerTime[LINK_USER] = Now();
    return 1;
}

int OnAliveExtend(const MessageReader& m) {
    const DWORD now = Now();
    // Outside area mode there is one Extend link, so its answer time is enough. In area mode the
    // echo must be matched to one of several links.
    if (!AreaConnTable.areaMode) {
        ServerLinks.answerTime[LINK_EXTEND] = now;
        return 1;
    }
    // The identity the area keep-alive carried finds its own link.
    const int32_t identity = m.Int32(offsetof(sKEEP_ALIVE, identity));
    // The identity is compared with the socket value of each link, so an echo for a socket that
    // has since been replaced matches nothing and refreshes no link.
    for (smCONNECTION* c : AreaConnTable.link)
        if (c && static_cast<int32_t>(AtomicGet(c->sock)) == identity) AtomicSet(c->connectTime, now);
    return 1;
}

// The relays come from the game servers; which link may carry them is not fixed, so any link's
// relay is forwarded.
int OnRelay(const MessageReader& m) {
    const BYTE* carried = nullptr;
    const int size = GetRelayedMessage(m.data(), m.size(), &carried);
    if (!size) {
        LogDroppedMessage(m, "the carried message does not fit");
        return 0;
    }
    switch (m.code()) {
    case MSG_RELAY_DATA:
        if (lpConnData) Forward(lpConnData, carried, size);
        break;
    // User and Extend may be the same connection as Main; the comparisons keep Main from getting
    // the message twice.
    case MSG_RELAY_ALL:
        if (lpConnMain) Forward(lpConnMain, carried, size);
        if (lpConnUser && lpConnUser != lpConnMain) Forward(lpConnUser, carried, size);
        if (lpConnExtend && lpConnExtend != lpConnMain) Forward(lpConnExtend, carried, size);
        break;
    case MSG_RELAY_AREA:
        // The area link is remembered even when it is null; the message then goes over Main
        // instead.
        ReceiveDispatcher.relayLink = GetAreaConnection();
        Forward(ReceiveDispatcher.relayLink ? ReceiveDispatcher.relayLink : lpConnMain, carried, size);
        break;
    default:
        break;
    }
    return 1;
}

int OnTimerClear(const MessageReader& m) {
    const BYTE* carried = nullptr;
    const int size = GetRelayedMessage(m.data(), m.size(), &carried);
    if (!size) {
        LogDroppedMessage(m, "the carried message does not fit");
        return 0;
    }
    // The local values are cleared before forwarding and do not depend on which links exist.
    ClearRunOutValues(m.code());
    ReceiveDispatcher.relayLink = GetAreaConnection();
    smCONNECTION* area = ReceiveDispatcher.relayLink;
    if (area) Forward(area, carried, size);
    // Main gets its own copy when the area link is a different connection, and the single copy
    // when there is no area link. When both are the same connection, the forward above has already
    // served it.
    if (!area || area != lpConnMain) Forward(lpConnMain, carried, size);
    return 1;
}

int OnTimerStop(const MessageReader& m) {
    const int32_t kind = m.Int32(offsetof(sTIMER_STOP, kind));
    // Making the two times equal marks each slot of the kind as run out for KindRanOut; the slot
    // keeps its kind and stays in the list.
    for (TimedItemSlot& s : PremiumState.slots)
        if (s.kind == kind) s.time[1] = s.time[0];
    switch (kind) {
    case 6:
        PremiumState.values[6][0] = 0;
        break;
    case 7:
        PremiumState.values[13][0] = 0;
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        GuidePet::Hide();
        break;
    case 12:
        PcBangGuidePet::Hide();
        break;
    case 14:
    case 15:
        ClearValues(5);
        break;
    case 16:
        PremiumState.premiumTime = 0;
        PremiumState.premiumTimeKind = 0;
        break;
    default:
        break;
    }
    return 1;
}

// The count at 8 says how many 36-byte entries lie before the address text.
int OnClanNoticeUrl(const MessageReader& m) {
    const int32_t n = m.Int32(offsetof(sCLAN_NOTICE_URL, entryCount));
    // More than 4 bytes must remain from the text's offset on: for an offset of 100, a message of
    // 104 bytes is dropped and one of 105 passes. The negative count is refused first, since it
    // would place the text before the entries.
    if (n < 0 || ClanNoticeUrlOffset(n) + 4 >= m.size()) {
        LogDroppedMessage(m, "the notice address lies outside the message");
        return 0;
    }
    // The check above has bounded the offset by the message size, so narrowing it to int loses
    // nothing.
    const int offset = static_cast<int>(ClanNoticeUrlOffset(n));
    char text[256];
    m.Text(offset, m.size() - offset, text, sizeof text);
    // An empty address is not passed on, so it does not replace one set earlier; the message still
    // counts as handled.
    if (text[0]) SetClanNoticeUrl(text);
    return 1;
}
