// Two logged-in players trading as their clients do, each step built by the client's own
// definitions and sent through the server's intake, and what a record holds of potions.
#pragma once

#include "holdings_fixture.h"

#include "messages/trade_requests.h"
#include "protocol/trade_messages.h"
#include "server/rules/player_trade.h"
#include "units/unit.h"

#include <map>
#include <memory>

namespace holdings_test {

// A potion stack: its identity and count.
inline sITEMINFO PotionStack(uint32_t code, int32_t serial, int count) {
    sITEMINFO info = Info(code, serial, serial + 1);
    info.count = count;
    return info;
}
// The potions a record holds by code, as its load counts them (off its dropped-item list).
inline std::map<uint32_t, int> RecordPotions(const std::string& bytes) {
    std::map<uint32_t, int> out;
    if (bytes.size() < static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET)) return out;
    std::vector<uint8_t> copy(CHAR_RECORD_SIZE, 0);
    std::memcpy(copy.data(), bytes.data(), std::min(bytes.size(), copy.size()));
    const auto* r = reinterpret_cast<const sCHAR_RECORD*>(copy.data());
    int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
    for (int n = 0; n < r->itemCount && GetRecordItemEntry(r, offset, &length); ++n, offset += length) {
        sRECORD_ITEM item = {};
        DecodeRLELimit(copy.data() + offset, length, &item, sizeof item);
        if ((item.info.code >> 24) == 0x04 && !IsInRecordDropList(r, &item.info))
            out[item.info.code] += item.info.count;
    }
    return out;
}

class TradingTest : public HoldingsTest {
  protected:
    template <class T> static Message Of(const T& m) {
        const BYTE* p = reinterpret_cast<const BYTE*>(&m);
        return Message(p, p + sizeof m);
    }
    static int32_t Id(const Player& pl) { return pl.info->dwSerial; }

    bool Request(Player& from, Player& to, int step) {
        return Send(from, Of(MakeTradeRequest(step, Id(to), Id(from))));
    }
    // The offer list as the client's trade window builds it.
    bool List(Player& from, Player& to, const std::vector<sITEMINFO>& items, int32_t gold) {
        own_->serverId = static_cast<uint32_t>(Id(from));
        static sTRADE_OFFER offer;
        offer = {};
        for (size_t s = 0; s < items.size(); ++s) {
            offer.items[s].inUse = 1;
            offer.items[s].info = items[s];
        }
        offer.gold = gold;
        offer.checked = 1;
        Message m(TRADE_ITEMS_MAX_SIZE);
        m.resize(static_cast<size_t>(BuildTradeItemList(&offer, Id(to), m.data())));
        return Send(from, m);
    }
    bool Ready(Player& from, Player& to, const std::vector<sITEMINFO>& own,
               const std::vector<sITEMINFO>& other) {
        sTRADE_FINISH f = MakeMessage<sTRADE_FINISH>(MSG_TRADE_FINISH);
        f.ownId = Id(from);
        f.partnerId = Id(to);
        for (size_t s = 0; s < own.size(); ++s)
            f.ownCodes[s] = static_cast<int32_t>(own[s].code), f.ownSums[s] = own[s].checksum;
        for (size_t s = 0; s < other.size(); ++s)
            f.otherCodes[s] = static_cast<int32_t>(other[s].code), f.otherSums[s] = other[s].checksum;
        return Send(from, Of(f));
    }
    bool Keys(Player& from, Player& to, const std::vector<sITEMINFO>& own, int32_t gold) {
        sTRADE_KEYS k = MakeMessage<sTRADE_KEYS>(MSG_TRADE_OFFER_CHECK);
        k.ownId = Id(from);
        k.partnerId = Id(to);
        for (size_t s = 0; s < own.size(); ++s) {
            k.codes[s] = static_cast<int32_t>(own[s].code);
            k.serials[s] = own[s].serial;
            k.sums[s] = own[s].checksum;
        }
        k.gold = gold;
        return Send(from, Of(k));
    }

    // The two stand side by side in the field, as their streams put them.
    static void SideBySide(Player& a, Player& b, int field) {
        for (Player* pl : {&a, &b}) {
            pl->info->nField = field;
            pl->info->x = pl->info->z = 0;
        }
    }
    // A whole trade as the two clients step through it, each step sent whatever became of the
    // one before: the ask, the accept and the start, both lists checked, both readies and both
    // keys (a potion's sum is its trade check, as the client's are). How it came out.
    eTRADE_RESULT Trade(Player& a, Player& b, const std::vector<sITEMINFO>& fromA, int32_t goldA,
                        const std::vector<sITEMINFO>& fromB, int32_t goldB) {
        EXPECT_TRUE(Request(a, b, TRADE_STEP_ASK));
        EXPECT_TRUE(Request(b, a, TRADE_STEP_ACCEPT));
        EXPECT_TRUE(Request(a, b, TRADE_STEP_START));
        EXPECT_TRUE(List(a, b, fromA, goldA));
        EXPECT_TRUE(List(b, a, fromB, goldB));
        EXPECT_TRUE(Ready(a, b, fromA, fromB));
        EXPECT_TRUE(Ready(b, a, fromB, fromA));
        auto keyed = [](std::vector<sITEMINFO> items) {
            for (sITEMINFO& k : items)
                if ((k.code >> 24) == 0x04) k.checksum = MakeTradePotionCheck(k.checksum, k.count);
            return items;
        };
        EXPECT_TRUE(Keys(a, b, keyed(fromA), goldA));
        EXPECT_TRUE(Keys(b, a, keyed(fromB), goldB));
        return LastTradeResult();
    }
    // The partner's keys a client got (what makes it take the partner's offer), and the cancels.
    static int KeysIn(const std::vector<Message>& got) {
        int n = 0;
        for (const Message& m : got)
            n += CodeOf(m) == MSG_TRADE_OFFER_CHECK;
        return n;
    }
    static int CancelsIn(const std::vector<Message>& got) {
        int n = 0;
        for (const Message& m : got)
            n += CodeOf(m) == MSG_TRADE_REQUEST &&
                 WordOf(m, offsetof(sTRADE_REQUEST_MESSAGE, step)) == TRADE_STEP_CANCEL;
        return n;
    }

    std::unique_ptr<smUNIT> own_ = std::make_unique<smUNIT>();
    ScopedValue<smUNIT*> player_{PlayerUnit, own_.get()};
};

} // namespace holdings_test
