#include "server/rules/player_trade.h"

#include "gamedata/item_definitions.h"
#include "gamedata/item_info.h"
#include "net/connection_table.h"
#include "net/message_reader.h"
#include "net/protocol.h"
#include "protocol/trade_messages.h"
#include "server/core/player_info.h"
#include "server/core/player_table.h"
#include "server/core/server_hooks.h"
#include "server/log/item_log_records.h"
#include "server/players/personal_shops.h"
#include "server/players/player_reports.h"
#include "server/players/unit_streams.h"
#include "server/record/record_holdings.h"
#include "server/record/record_validation.h"
#include "server/rules/given_items.h"
#include "server/rules/item_lists.h"
#include "server/rules/npc_warehouse.h"
#include "server/rules/trade_moves.h"
#include "server/world/server_world.h"
#include "world/run_length.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// A side's offer as its last list showed it, and where the side stands in the trade.
struct Side {
    int32_t partner = 0;
    bool listed = false;
    int32_t codes[TRADE_OFFER_SLOTS] = {};
    int32_t sums[TRADE_OFFER_SLOTS] = {};
    int32_t counts[TRADE_OFFER_SLOTS] = {};
    int32_t weights[TRADE_OFFER_SLOTS] = {};
    int32_t gold = 0;
    bool checked = false;
    bool ready = false; // its ready went to the partner: the offer may no longer change
    bool keyed = false;
    sTRADE_KEYS keys = {};
};

// By serial: the open trades (both sides), the asks waiting for an answer (asker -> asked) and the
// accepted asks waiting for the asker's start (asker -> the one who accepted).
std::unordered_map<int32_t, Side> Trades;
std::unordered_map<int32_t, int32_t> Asks;
std::unordered_map<int32_t, int32_t> Accepted;
eTRADE_RESULT LastResult = TRADE_OPEN;

bool IsPotionItem(int32_t code) {
    return (static_cast<uint32_t>(code) >> 24) == 0x04;
}

bool InGame(const rsPLAYINFO* p) {
    return p && p->lpsmSock && p->bInGame && p->dwSerial;
}

// Two players who may trade: both in the game, alive, keeping no shop, neither with the warehouse
// open (its window moves items the trade would look for), in one field and within reach.
bool Together(const rsPLAYINFO* a, const rsPLAYINFO* b) {
    if (!InGame(a) || !InGame(b) || a == b || a->nField != b->nField) return false;
    if (IsPlayerDeadForMonsters(a) || IsPlayerDeadForMonsters(b)) return false;
    if (IsPersonalShopOpen(a) || IsPersonalShopOpen(b)) return false;
    if (IsWareHouseOpen(a) || IsWareHouseOpen(b)) return false;
    const int64_t d2 = StreamDistance2(a->x, a->z, b->x, b->z);
    return d2 >= 0 && d2 < TRADE_REACH2;
}

Side* SideOf(int32_t serial) {
    auto it = Trades.find(serial);
    return it == Trades.end() ? nullptr : &it->second;
}

bool Busy(int32_t serial) {
    return Trades.count(serial) != 0;
}

void Send(rsPLAYINFO* p, const void* message, int size) {
    if (InGame(p)) p->lpsmSock->Send(message, size, 1);
}

void TellCancel(int32_t to, int32_t from) {
    rsPLAYINFO* p = FindPlayerBySerial(to);
    const sTRADE_REQUEST_MESSAGE m = MakeTradeRequest(TRADE_STEP_CANCEL, to, from);
    if (p && p->dwSerial == to) Send(p, &m, sizeof m);
}

// The trade of the serial ends for both sides; each side's client named is told it was cancelled.
void End(int32_t serial, eTRADE_RESULT why, bool tellSelf, bool tellPartner) {
    auto it = Trades.find(serial);
    if (it == Trades.end()) return;
    const int32_t partner = it->second.partner;
    Trades.erase(it);
    Trades.erase(partner);
    LastResult = why;
    if (tellSelf) TellCancel(serial, partner);
    if (tellPartner) TellCancel(partner, serial);
}

void ForgetAsks(int32_t serial) {
    Asks.erase(serial);
    Accepted.erase(serial);
    for (auto* table : {&Asks, &Accepted})
        for (auto it = table->begin(); it != table->end();)
            it = it->second == serial ? table->erase(it) : std::next(it);
}

// The side of the player's open trade with its partner, when the message names that partner and
// the two still stand together; a trade whose partners parted ends for both.
Side* OpenSide(rsPLAYINFO* player, int32_t named, rsPLAYINFO** partnerOut) {
    auto it = Trades.find(player->dwSerial);
    if (it == Trades.end() || it->second.partner != named) return nullptr;
    rsPLAYINFO* partner = FindPlayerBySerial(named);
    if (!partner || partner->dwSerial != named || !Together(player, partner)) {
        End(player->dwSerial, TRADE_CANCELLED, true, true);
        return nullptr;
    }
    *partnerOut = partner;
    return &it->second;
}

bool Unpack(const MessageReader& m, sTRADE_OFFER* offer) {
    const int size = m.size();
    if (size < TRADE_ITEMS_HEADER + RLE_HEADER_SIZE || size > TRADE_ITEMS_MAX_SIZE) return false;
    const uint8_t* packed = static_cast<const uint8_t*>(m.data()) + TRADE_ITEMS_HEADER;
    const int available = size - TRADE_ITEMS_HEADER;
    const int stored = GetRLEStreamLength(packed, available);
    int produced = 0;
    const int consumed = DecodeRLELimit(packed, available, offer, static_cast<int>(sizeof *offer), &produced);
    return consumed > 0 && consumed == stored && produced == static_cast<int>(sizeof *offer);
}

int32_t ItemWeight(int32_t code, int32_t count) {
    if (IsPotionItem(code)) return count;
    const sDEF_ITEMINFO* def = FindItemDefinitionByCode(static_cast<uint32_t>(code));
    return def ? def->item.weight : 0;
}

// The offer's items and gold, what the ready and the keys must name.
bool SameOffer(const Side& a, const Side& b) {
    return std::memcmp(a.codes, b.codes, sizeof a.codes) == 0 &&
           std::memcmp(a.sums, b.sums, sizeof a.sums) == 0 &&
           std::memcmp(a.counts, b.counts, sizeof a.counts) == 0 && a.gold == b.gold;
}

// A column of a ready against a side's offer: the codes, and the checksums of all but potions.
bool Names(const Side& s, const int32_t* codes, const int32_t* sums) {
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        if (codes[i] != s.codes[i]) return false;
        if (codes[i] && !IsPotionItem(codes[i]) && sums[i] != s.sums[i]) return false;
    }
    return true;
}

bool OfferedTwice(const Side& s, bool bySerial) {
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        if (!s.codes[i] || IsPotionItem(s.codes[i])) continue;
        for (int j = i + 1; j < TRADE_OFFER_SLOTS; ++j) {
            if (s.codes[j] != s.codes[i]) continue;
            if (bySerial ? s.keys.serials[j] == s.keys.serials[i] : s.sums[j] == s.sums[i]) return true;
        }
    }
    return false;
}

int FreeItemSlots(const rsPLAYINFO* p) {
    int n = 0;
    for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i)
        n += p->ItemTrack[i].code == 0;
    return n;
}

// What the side x gives and the side y receives, on the server's copies: TRADE_DONE when x holds
// it (by serial once the keys came) and y can take it.
eTRADE_RESULT CheckSide(rsPLAYINFO* giver, const Side& x, rsPLAYINFO* taker, const Side& y, bool keys) {
    if (x.gold < 0 || x.gold > GetCarriedGoldCeiling(giver)) return TRADE_NOT_HELD;
    if (OfferedTwice(x, false) || (keys && OfferedTwice(x, true))) return TRADE_OFFERED_TWICE;
    int received = 0, weightIn = 0, weightOut = 0;
    // Mend: the slots of a potion code are held against the giver's count together. One by one,
    // a stack of 50 offered in every slot passed twenty times and came out as 1,000 potions.
    std::map<int32_t, int64_t> potions;
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        weightOut += y.codes[i] ? y.weights[i] : 0;
        const int32_t code = x.codes[i];
        if (!code) continue;
        weightIn += x.weights[i];
        if (IsPotionItem(code)) {
            if (x.counts[i] < 1) return TRADE_NOT_HELD;
            potions[code] += x.counts[i];
            continue;
        }
        const uint32_t c = static_cast<uint32_t>(code);
        if (keys && FindCarriedItem(giver, c, x.keys.serials[i], x.sums[i]) == -1) return TRADE_NOT_HELD;
        if (FindCarriedItem(taker, c, 0, 0) != TRACK_UNTRACKED) ++received;
    }
    for (const auto& [code, count] : potions)
        if (count > INT32_MAX || !HoldsPotions(giver, static_cast<uint32_t>(code), static_cast<int>(count)))
            return TRADE_NOT_HELD;
    if (received > FreeItemSlots(taker)) return TRADE_NO_ROOM;
    const smUNITINFO& own = taker->CharInfo;
    if (own.weightLimit > 0 && own.weight + weightIn - weightOut > own.weightLimit) return TRADE_NO_ROOM;
    if (static_cast<int64_t>(taker->nMoney) - y.gold + x.gold > INT32_MAX) return TRADE_TOO_RICH;
    return TRADE_DONE;
}

eTRADE_RESULT Check(rsPLAYINFO* a, const Side& sa, rsPLAYINFO* b, const Side& sb, bool keys) {
    const eTRADE_RESULT r = CheckSide(a, sa, b, sb, keys);
    return r != TRADE_DONE ? r : CheckSide(b, sb, a, sa, keys);
}

// What the side hands over: the items by their keys, the potions by code with their slots summed.
sTRADE_HANDOVER HandoverOf(const Side& x) {
    sTRADE_HANDOVER h;
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const int32_t code = x.codes[i];
        if (!code) continue;
        const uint32_t c = static_cast<uint32_t>(code);
        if (!IsPotionItem(code)) {
            h.item[h.items++] = {c, x.keys.serials[i], x.sums[i]};
            continue;
        }
        int k = 0;
        while (k < h.potions && h.potionCode[k] != c)
            ++k;
        if (k == h.potions) h.potionCode[h.potions++] = c;
        // The check held each code's sum within what an int32_t holds.
        h.potionCount[k] += x.counts[i];
    }
    h.gold = x.gold;
    return h;
}

// What a trade moves in the server's memory of a player, kept to be put back when the trade's
// records cannot be written.
class TradeHeldState {
  public:
    explicit TradeHeldState(rsPLAYINFO* p)
        : p_(p), track_(std::begin(p->ItemTrack), std::end(p->ItemTrack)), nHeld_(p->nHeldItems),
          store_(p->StoreState), money_(p->nMoney) {
        std::copy(std::begin(p->HeldItems), std::end(p->HeldItems), held_);
    }
    void Restore() const {
        std::copy(track_.begin(), track_.end(), p_->ItemTrack);
        std::copy(std::begin(held_), std::end(held_), p_->HeldItems);
        p_->nHeldItems = nHeld_;
        p_->StoreState = store_;
        p_->nMoney = money_;
    }

  private:
    rsPLAYINFO* p_;
    std::vector<rsITEM_KEY> track_;
    rsITEM_KEY held_[PLAYER_HELD_ITEMS];
    int32_t nHeld_;
    rsSTORE_STATE store_;
    int32_t money_;
};

// The server's lists and counts follow the items the giver hands over.
void MoveTradedHoldings(rsPLAYINFO* giver, const Side& x, rsPLAYINFO* taker) {
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const int32_t code = x.codes[i];
        if (!code) continue;
        const uint32_t c = static_cast<uint32_t>(code);
        if (IsPotionItem(code)) {
            AddHeldPotions(giver, c, -x.counts[i]);
            AddHeldPotions(taker, c, x.counts[i]);
        } else {
            HandTrackedItem(giver, taker, c, x.keys.serials[i], x.sums[i]);
        }
    }
}

// Once the trade holds: the taker keeps the blocks of what he got (a refusal that hands an item
// back to him finds it), and the log names what moved.
void NoteTradedItems(rsPLAYINFO* giver, const Side& x, rsPLAYINFO* taker,
                     const std::vector<sITEMINFO>& blocks) {
    for (const sITEMINFO& block : blocks)
        if (!IsPotionItem(static_cast<int32_t>(block.code)) &&
            FindCarriedItem(taker, block.code, block.serial, block.checksum) != -1)
            KeepGivenBlock(taker, &block);
    ItemLogTradeOffer logged = {};
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        if (!x.codes[i]) continue;
        logged.code[i] = x.codes[i];
        logged.serial[i] = x.keys.serials[i];
        logged.checksum[i] = x.sums[i];
    }
    logged.gold = x.gold;
    LogTradeItems(giver, taker, &logged);
}

eTRADE_RESULT ResultOfWrite(int write) {
    switch (write) {
    case TRADE_WRITE_DONE:
        return TRADE_DONE;
    case TRADE_WRITE_NO_ROOM:
        return TRADE_NO_ROOM;
    case TRADE_WRITE_UNKNOWN:
        return TRADE_NOT_HELD;
    case TRADE_WRITE_TOO_RICH:
        return TRADE_TOO_RICH;
    default:
        return TRADE_NOT_WRITTEN;
    }
}

// Both keys came: checked on the server's copies, everything moves at once and both records are
// written (or neither, and nothing moved), and only then each client gets its partner's keys
// (which make it take the partner's offer).
void Settle(rsPLAYINFO* a, Side& sa, rsPLAYINFO* b, Side& sb) {
    eTRADE_RESULT r = Check(a, sa, b, sb, true);
    TradeRecords records;
    // Mend: both records are written with the trade before either client hears of it. The giver's
    // lists moved at once while the taker's record waited for his client's next save, and a link
    // lost before it cost the taker all he got.
    if (r == TRADE_DONE) r = ResultOfWrite(records.Make(a, HandoverOf(sa), b, HandoverOf(sb)));
    if (r != TRADE_DONE) {
        End(a->dwSerial, r, true, true);
        return;
    }
    const TradeHeldState keptA(a), keptB(b);
    MoveTradedHoldings(a, sa, b);
    MoveTradedHoldings(b, sb, a);
    // What each may hold follows the gold that changed hands: no save makes or loses it.
    a->nMoney = static_cast<int32_t>(static_cast<int64_t>(a->nMoney) - sa.gold + sb.gold);
    b->nMoney = static_cast<int32_t>(static_cast<int64_t>(b->nMoney) - sb.gold + sa.gold);
    const int written = records.Write();
    if (written == TRADE_WRITE_CRASHED) {
        // The test seam: a server that stopped here tells nobody anything.
        End(a->dwSerial, TRADE_NOT_WRITTEN, false, false);
        return;
    }
    if (written != TRADE_WRITE_DONE) {
        keptA.Restore();
        keptB.Restore();
        End(a->dwSerial, TRADE_NOT_WRITTEN, true, true);
        return;
    }
    NoteTradedItems(a, sa, b, records.Given(0));
    NoteTradedItems(b, sb, a, records.Given(1));
    if (sa.gold) OnMoneyPaid(a, sa.gold, TRADE_MONEY_REASON), OnMoneyReceived(b, sa.gold, TRADE_MONEY_REASON);
    if (sb.gold) OnMoneyPaid(b, sb.gold, TRADE_MONEY_REASON), OnMoneyReceived(a, sb.gold, TRADE_MONEY_REASON);
    const sTRADE_KEYS toB = sa.keys, toA = sb.keys;
    End(a->dwSerial, TRADE_DONE, false, false);
    Send(b, &toB, sizeof toB);
    Send(a, &toA, sizeof toA);
}

} // namespace

int TakeTradeRequest(rsPLAYINFO* player, const MessageReader& m) {
    sTRADE_REQUEST_MESSAGE r;
    if (!ReadMessage(m.data(), m.size(), &r)) return 0;
    const int32_t self = player->dwSerial;
    r.ownId = self;
    rsPLAYINFO* other = FindPlayerBySerial(r.partnerId);
    if (!other || other->dwSerial != r.partnerId) other = nullptr;
    switch (r.step) {
    case TRADE_STEP_CANCEL: {
        auto it = Trades.find(self);
        if (it != Trades.end() && it->second.partner == r.partnerId) End(self, TRADE_CANCELLED, false, true);
        ForgetAsks(self);
        return 1;
    }
    case TRADE_STEP_ASK:
        if (!Together(player, other) || Busy(self) || Busy(r.partnerId)) return 1;
        Asks[self] = r.partnerId;
        Accepted.erase(self);
        break;
    case TRADE_STEP_ACCEPT: {
        // Only an ask this player got may be accepted.
        auto ask = Asks.find(r.partnerId);
        if (ask == Asks.end() || ask->second != self || !Together(player, other) || Busy(self) ||
            Busy(r.partnerId))
            return 1;
        Accepted[r.partnerId] = self;
        break;
    }
    case TRADE_STEP_START: {
        auto accepted = Accepted.find(self);
        if (accepted == Accepted.end() || accepted->second != r.partnerId || !Together(player, other) ||
            Busy(self) || Busy(r.partnerId))
            return 1;
        ForgetAsks(self);
        ForgetAsks(r.partnerId);
        Trades[self].partner = r.partnerId;
        Trades[r.partnerId].partner = self;
        break;
    }
    default:
        return 1;
    }
    Send(other, &r, sizeof r);
    return 1;
}

int TakeTradeItems(rsPLAYINFO* player, const MessageReader& m) {
    sTRADE_ITEMS_HEAD head;
    if (!ReadMessage(m.data(), m.size(), &head)) return 0;
    rsPLAYINFO* partner = nullptr;
    Side* s = OpenSide(player, head.partnerId, &partner);
    if (!s) return 1;
    static sTRADE_OFFER offer;
    if (!Unpack(m, &offer)) return 0;
    Side next = *s;
    for (int i = 0; i < TRADE_OFFER_SLOTS; ++i) {
        const sITEM& item = offer.items[i];
        const bool used = item.inUse && item.info.code;
        next.codes[i] = used ? static_cast<int32_t>(item.info.code) : 0;
        next.sums[i] = used ? item.info.checksum : 0;
        next.counts[i] = used ? item.info.count : 0;
        next.weights[i] = used ? ItemWeight(next.codes[i], item.info.count) : 0;
    }
    next.gold = offer.gold;
    next.checked = offer.checked != 0;
    next.listed = true;
    // Once either side is ready the offers are settled: a change ends the trade for both.
    const Side* other = SideOf(head.partnerId);
    if ((s->ready || (other && other->ready)) && !SameOffer(*s, next)) {
        End(player->dwSerial, TRADE_MISMATCH, true, true);
        return 1;
    }
    *s = next;
    Send(partner, m.data(), m.size());
    return 1;
}

int TakeTradeFinish(rsPLAYINFO* player, const MessageReader& m) {
    sTRADE_FINISH f;
    if (!ReadMessage(m.data(), m.size(), &f)) return 0;
    rsPLAYINFO* partner = nullptr;
    Side* s = OpenSide(player, f.partnerId, &partner);
    Side* partnerSide = SideOf(f.partnerId);
    if (!s || !partnerSide || s->ready) return 1;
    Side& o = *partnerSide;
    // A ready for offers other than those both lists show, or before both are checked, is one the
    // partner's client would not take either.
    if (!s->listed || !o.listed || !s->checked || !o.checked || !Names(*s, f.ownCodes, f.ownSums) ||
        !Names(o, f.otherCodes, f.otherSums))
        return 1;
    // The first ready is where a trade that cannot be settled ends, before either client counts its
    // offer handed over.
    if (!o.ready) {
        const eTRADE_RESULT r = Check(player, *s, partner, o, false);
        if (r != TRADE_DONE) {
            End(player->dwSerial, r, true, true);
            return 1;
        }
    }
    s->ready = true;
    Send(partner, &f, sizeof f);
    return 1;
}

int TakeTradeKeys(rsPLAYINFO* player, const MessageReader& m) {
    sTRADE_KEYS k;
    if (!ReadMessage(m.data(), m.size(), &k)) return 0;
    rsPLAYINFO* partner = nullptr;
    Side* s = OpenSide(player, k.partnerId, &partner);
    Side* partnerSide = SideOf(k.partnerId);
    if (!s || !partnerSide || s->keyed) return 1;
    Side& o = *partnerSide;
    if (!s->ready || !o.ready) return 1;
    bool same = k.gold == s->gold;
    for (int i = 0; same && i < TRADE_OFFER_SLOTS; ++i) {
        const int32_t code = s->codes[i];
        if (k.codes[i] != code)
            same = false;
        else if (code && IsPotionItem(code))
            same = k.sums[i] == MakeTradePotionCheck(s->sums[i], s->counts[i]);
        else if (code)
            same = k.sums[i] == s->sums[i] && k.serials[i] != 0;
    }
    if (!same) {
        End(player->dwSerial, TRADE_MISMATCH, true, true);
        return 1;
    }
    s->keys = k;
    s->keyed = true;
    if (o.keyed) Settle(player, *s, partner, o);
    return 1;
}

void EndTradeOf(rsPLAYINFO* player) {
    if (!player || !player->dwSerial) return;
    End(player->dwSerial, TRADE_CANCELLED, true, true);
    ForgetAsks(player->dwSerial);
}

int32_t TradePartnerOf(const rsPLAYINFO* player) {
    if (!player) return 0;
    auto it = Trades.find(player->dwSerial);
    return it == Trades.end() ? 0 : it->second.partner;
}

eTRADE_RESULT LastTradeResult() {
    return LastResult;
}
