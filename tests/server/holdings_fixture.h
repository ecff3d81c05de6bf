// A game server in the test process with characters whose records, warehouses and gifts the test
// writes, and a player who logs in, enters, saves, opens and returns his warehouse, claims gifts
// and picks items up as the client does: every message built by the client's own definitions and
// sent through the server's intake. The files are read back after the player has left.
#pragma once

#include "base/string_utils.h"
#include "messages/game_save.h"
#include "messages/request_senders.h"
#include "messages/warehouse_messages.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "net/protocol.h"
#include "protocol/gift_messages.h"
#include "server/accounts/account_book.h"
#include "server/accounts/login_messages.h"
#include "server/core/admission.h"
#include "server/record/account_files.h"
#include "server/record/record_holdings.h"
#include "server/record/record_output.h"
#include "server/record/record_paths.h"
#include "server/record/warehouse_file.h"
#include "server/rules/gift_items.h"
#include "server/rules/item_lists.h"
#include "gamedata/item_definitions.h"
#include "net/net_atomic.h"
#include "net/send_path.h"
#include "protocol/attack_messages.h"
#include "protocol/keep_alive.h"
#include "protocol/shop_messages.h"
#include "server/core/player_table.h"
#include "server/world/server_world.h"
#include "support/item_key.h"
#include "support/scripted_client.h"
#include "units/unit.h"
#include "world/char_record.h"
#include "world/run_length.h"

#include "server_fixture.h"
#include "support/message_bytes.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace holdings_test {

using server_test::Client;
using testing_support::ScopedBytes;
using testing_support::ScopedValue;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;
using testing_support::Key;
using testing_support::KeyOf;

constexpr uint32_t AXE = 0x01010100, SHIELD = 0x02010100, RING = 0x03020100;
constexpr int LEVEL = 1; // no experience: the loaded level stays

inline int32_t WordOf(const Message& m, int offset) {
    int32_t v = 0;
    if (offset >= 0 && static_cast<size_t>(offset) + 4 <= m.size()) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

// An item with its identity, as records and warehouses hold it.
inline sITEMINFO Info(uint32_t code, int32_t serial, int32_t checksum) {
    sITEMINFO info = {};
    info.code = code;
    info.serial = serial;
    info.checksum = checksum;
    std::snprintf(info.name, sizeof info.name, "Item %d", serial);
    return info;
}

// A record laid out as the client's record writer lays it out: the character of the level with
// its gold, standing in a field (-1: none) at a position, carrying the items in the bag.
struct RecordPlan {
    const char* name = nullptr; // none: "Hero", or in a save the player's own
    int gold = 0;
    std::vector<sITEMINFO> items;
    int field = -1;
    int32_t x = 0, z = 0;
};
inline std::vector<uint8_t> MakeRecord(const RecordPlan& plan) {
    std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
    auto* r = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
    r->code = MSG_RECORD_DATA;
    std::memcpy(r->header, CHAR_RECORD_HEADER, sizeof r->header);
    std::snprintf(r->info.szName, sizeof r->info.szName, "%s", plan.name ? plan.name : "Hero");
    r->info.level = LEVEL;
    r->info.classCode = 2;
    r->info.kind = 128;
    r->info.life = r->info.lifeMax = 100;
    r->info.money = plan.gold;
    r->game.version = RECORD_GAME_VERSION;
    r->game.field = plan.field;
    r->game.x = plan.x;
    r->game.z = plan.z;
    int packed = 0, slot = 0;
    for (const sITEMINFO& info : plan.items) {
        sRECORD_ITEM item = {};
        item.slot = slot;
        item.x = 20 + 22 * (slot % 9);
        item.y = 20 + 22 * (slot / 9);
        item.info = info;
        ++slot;
        packed += EncodeRLE(&item, r->items + packed, static_cast<int>(sizeof item));
    }
    r->itemCount = r->page1Count = static_cast<int>(plan.items.size());
    r->packedBytes = packed;
    r->size = CHAR_RECORD_ITEMS_OFFSET + packed;
    return bytes;
}

// What a record holds: its gold and its items (those the client's load keeps: not on the
// dropped-item list).
struct Holding {
    int gold = 0;
    std::vector<Key> items;
};
inline Holding HoldingOf(const std::string& bytes) {
    Holding h;
    if (bytes.size() < static_cast<size_t>(CHAR_RECORD_ITEMS_OFFSET)) return h;
    std::vector<uint8_t> copy(CHAR_RECORD_SIZE, 0);
    std::memcpy(copy.data(), bytes.data(), std::min(bytes.size(), copy.size()));
    const auto* r = reinterpret_cast<const sCHAR_RECORD*>(copy.data());
    h.gold = GetRecordMoney(&r->game, r->info.money);
    int offset = CHAR_RECORD_ITEMS_OFFSET, length = 0;
    for (int n = 0; n < r->itemCount && GetRecordItemEntry(r, offset, &length); ++n, offset += length) {
        sRECORD_ITEM item = {};
        DecodeRLELimit(copy.data() + offset, length, &item, sizeof item);
        if (!IsInRecordDropList(r, &item.info)) h.items.push_back(KeyOf(item.info));
    }
    return h;
}

// The client's warehouse block, as it unpacks what the server sent and as it sends it back.
struct WareHousePlan {
    int gold = 0;
    std::vector<sITEMINFO> items; // page 0, slots 0, 1, ...
};
inline std::vector<uint8_t> MakeBlock(const WareHousePlan& plan) {
    std::vector<uint8_t> block(sizeof(sWAREHOUSE), 0);
    auto* w = reinterpret_cast<sWAREHOUSE*>(block.data());
    int slot = 0;
    for (const sITEMINFO& info : plan.items) {
        sITEM& item = w->items[slot++];
        item.inUse = 1;
        item.info = info;
    }
    w->gold = plan.gold + WAREHOUSE_MONEY_OFFSET;
    return block;
}
inline Holding HoldingOfWareHouse(const std::string& file) {
    Holding h;
    std::vector<uint8_t> image(file.begin(), file.end()), block(WAREHOUSE_BLOCK_SIZE);
    if (image.empty() || !rsUnpackWareHouse(image.data(), static_cast<int>(image.size()), block.data()))
        return h;
    h.gold = GetWareHouseMoney(block.data());
    for (int page = 0; page < WAREHOUSE_PAGES; ++page)
        for (int slot = 0; slot < WAREHOUSE_PAGE_SLOTS; ++slot) {
            const sITEM* item = GetWareHouseSlot(block.data(), page, slot);
            if (item->inUse) h.items.push_back(KeyOf(item->info));
        }
    return h;
}

// One player of the test: his link and the server's record of him.
struct Player {
    Client joined;
    ScriptedClient client;
    rsPLAYINFO* info = nullptr;
};

class HoldingsTest : public server_test::ServerTest {
  protected:
    HoldingsTest() {
        AccountHashCost = LeastAccountHashCost();
        ServerSettings.keepRecordBuffers = 1;
        ServerSettings.localPlay = 0;
        ServerSettings.itemTracking = 1;
        // As the sample's settings have it: the logout merges and checks the record.
        ServerSettings.itemAccounting = 1;
    }

    static std::string Slashed(const char* path) {
        std::string s(path);
        std::replace(s.begin(), s.end(), '\\', '/');
        return s;
    }
    std::string RecordPath(const char* name) {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetUserDataPath(name, path), 1);
        return Slashed(path);
    }
    std::string WareHousePath(const char* id) {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetWareHousePath(id, path), 1);
        return Slashed(path);
    }
    std::string GiftPath(const char* id) {
        char path[RECORD_PATH_SIZE];
        EXPECT_EQ(GetPostBoxPath(id, path), 1);
        return Slashed(path);
    }

    // The account with its character, his record file and his account's warehouse file (none
    // when the block is empty). Call after Start.
    void MakeCharacter(const char* id, const RecordPlan& record, const WareHousePlan* wareHouse = nullptr) {
        ASSERT_EQ(AddAccount(id, "pw"), 1);
        // The account file lists the character (its record file written next).
        std::vector<uint8_t> list(CHAR_RECORD_SIZE);
        EnterServerUpdate();
        rsSendCharacterList(list.data(), id, nullptr);
        const char* name = record.name ? record.name : "Hero";
        const int listed = rsCreateCharacter(nullptr, id, name, 1);
        LeaveServerUpdate();
        ASSERT_EQ(listed, 1);
        rsForgetNewCharacter(name);
        const std::vector<uint8_t> bytes = MakeRecord(record);
        game.dir().write(
            RecordPath(name),
            std::string(bytes.begin(),
                        bytes.begin() + reinterpret_cast<const sCHAR_RECORD*>(bytes.data())->size));
        if (wareHouse) {
            std::vector<uint8_t> block = MakeBlock(*wareHouse), image(WAREHOUSE_IMAGE_SIZE);
            ASSERT_EQ(rsPackWareHouse(block.data(), image.data(), 0), 1);
            image.resize(static_cast<size_t>(reinterpret_cast<sWAREHOUSE_HEADER*>(image.data())->head.size));
            game.dir().write(WareHousePath(id), std::string(image.begin(), image.end()));
        }
    }

    Message Answer(const ScriptedClient& client) {
        Message answer;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            answer = client.ReadAnswer();
            done = true;
        });
        Pump([&] { return done.load(); });
        reader.join();
        return answer;
    }

    // Serves the window until the intake took or dropped one more message: true when taken.
    template <class Send> bool Taken(Send send) {
        const int dropped = nDroppedClientMessages, handled = nHandledClientMessages;
        EXPECT_TRUE(send());
        EXPECT_TRUE(
            Pump([&] { return nDroppedClientMessages != dropped || nHandledClientMessages != handled; }));
        return nHandledClientMessages == handled + 1;
    }
    bool Send(Player& pl, const Message& m) {
        return Taken([&] {
            return static_cast<int>(m.size()) <= kMaxWrappedInner ? pl.client.SendWrapped(m)
                                                                  : pl.client.SendPlain(m);
        });
    }

    // Logs in and enters the character as the client does, up to the game start's answer.
    Player Enter(const char* id, const char* name) {
        Player pl;
        pl.joined = Join();
        EXPECT_EQ(ReadWelcome(pl.joined.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        pl.client = ScriptedClient(pl.joined.s);
        const smLOGIN_REQUEST login = MakeLoginRequest(MSG_LOGIN_REQUEST, id, "pw");
        const BYTE* loginBytes = reinterpret_cast<const BYTE*>(&login);
        EXPECT_TRUE(pl.client.SendWrapped(Message(loginBytes, loginBytes + sizeof login)));
        EXPECT_EQ(CodeOf(Answer(pl.client)), MSG_CHAR_LIST);
        EXPECT_EQ(CodeOf(Answer(pl.client)), MSG_SERVER_LIST);
        const sCLIENT_VERSION enter = MakeClientVersion(10121, name);
        const BYTE* enterBytes = reinterpret_cast<const BYTE*>(&enter);
        EXPECT_TRUE(pl.client.SendPlain(Message(enterBytes, enterBytes + sizeof enter)));
        for (int n = 0; n < 32; ++n) {
            const Message answer = Answer(pl.client);
            if (answer.empty() || CodeOf(answer) == MSG_GAME_START) break;
        }
        pl.info = PlayerOf(pl.joined);
        EXPECT_NE(pl.info, nullptr);
        if (!pl.info) return pl;
        EXPECT_TRUE(Send(pl, net_test::BytesOf(MakeGameStartAck(pl.info->dwSerial))));
        return pl;
    }

    // A save as the client sends it; the result its acknowledgement carries (-1 without one).
    int Save(Player& pl, RecordPlan plan) {
        if (!plan.name && pl.info) plan.name = pl.info->szName;
        return SaveBytes(pl, MakeRecord(plan));
    }
    int SaveBytes(Player& pl, const std::vector<uint8_t>& bytes) {
        const auto* record = reinterpret_cast<const sCHAR_RECORD*>(bytes.data());
        sRECORD_PART part;
        for (int i = 0; BuildRecordPart(record, i, &part); ++i)
            Send(pl, Message(reinterpret_cast<const BYTE*>(&part),
                             reinterpret_cast<const BYTE*>(&part) + part.size));
        for (const Message& m : Drain(pl.joined))
            if (CodeOf(m) == MSG_SAVE_ACK) return WordOf(m, 12);
        return -1;
    }

    // Talks to the warehouse keeper: the server's answers (the warehouse's parts and its info).
    std::vector<Message> OpenWareHouse(Player& pl) {
        Send(pl, ScriptedClient::Build(REQUEST_SIZE, MSG_WAREHOUSE_OPEN));
        return Drain(pl.joined);
    }
    // The window closes with the block as the client left it (its gold beside it): the client's
    // message in its parts.
    void ReturnWareHouse(Player& pl, const WareHousePlan& plan, int carried) {
        std::vector<uint8_t> block = MakeBlock(plan);
        auto* w = reinterpret_cast<sWAREHOUSE*>(block.data());
        std::vector<uint8_t> message(WAREHOUSE_MESSAGE_MAX);
        // The client's balance test: the gold it holds and the warehouse's together as it found them.
        WarehouseTotals.total = w->gold;
        ASSERT_EQ(SendWarehouseData(w, message.data()), 1);
        int32_t length;
        std::memcpy(&length, message.data(), 4);
        sWAREHOUSE_PART part;
        for (int index = 0, size;
             (size = BuildWarehousePart(message.data(), length, index, carried, &part)) > 0; ++index)
            Send(pl, Message(reinterpret_cast<const uint8_t*>(&part),
                             reinterpret_cast<const uint8_t*>(&part) + size));
    }
    // A gift claimed from the gift box: its code and the typed key, as the input box answers.
    void ClaimGiftAs(Player& pl, uint32_t code, const char* key) {
        const sINPUT_BOX_ANSWER m =
            MakeInputBoxAnswer(key ? static_cast<int32_t>(GetNameHash(key)) : 0, static_cast<int32_t>(code));
        const BYTE* p = reinterpret_cast<const BYTE*>(&m);
        Send(pl, Message(p, p + sizeof m));
    }

    // The player's link closes; the server has let him go (his record written) when it returns.
    void Leave(Player& pl) {
        smCONNECTION* c = pl.joined.c;
        EnterServerUpdate();
        ClosePlayerConnection(c);
        LeaveServerUpdate();
        EXPECT_TRUE(Pump([&] { return !pl.info || pl.info->lpsmSock == nullptr; }));
    }

    // An item definition a shop keeper lists, packed as the loader packs it.
    const sDEF_ITEMINFO* DefineItem(uint32_t code, int32_t price) {
        sDEF_ITEMINFO& def = ItemDefs[nItemDefs++];
        std::memset(static_cast<void*>(&def), 0, sizeof def);
        def.item.code = code;
        def.item.price = price;
        def.item.weight = 1;
        std::snprintf(def.item.name, sizeof def.item.name, "Item %08X", code);
        def.packedSize = EncodeRLELimit(&def.item, def.packedItem, sizeof(sITEMINFO), ITEM_DEF_PACKED_SIZE);
        return &def;
    }
    // A shop keeper standing in the field at (x, y, z) map units, whose first list holds the items.
    smUNIT* ShopKeeper(int field, int x, int y, int z, std::initializer_list<const sDEF_ITEMINFO*> items) {
        smUNIT* u = FindFreeServerUnit();
        u->Init();
        u->inUse = 1;
        u->serverId = NewObjectSerial();
        u->serverArea = &AreaTable[field];
        u->pX = x * 256;
        u->pY = y * 256;
        u->pZ = z * 256;
        u->smCharInfo.kind = UNIT_KIND_NPC;
        std::memset(u->shopCounts, 0, sizeof u->shopCounts);
        std::memset(u->shopItems, 0, sizeof u->shopItems);
        std::memset(&u->monsterInfo.services, 0, sizeof u->monsterInfo.services);
        for (const sDEF_ITEMINFO* def : items)
            u->shopItems[0][u->shopCounts[0]++] = const_cast<sDEF_ITEMINFO*>(def);
        keepers.push_back(u);
        return u;
    }
    // A click on the unit as the client sends it (the attack message naming it): what came back.
    std::vector<Message> TalkTo(Player& pl, const smUNIT* unit) {
        sATTACK m = MakeAttack();
        m.attacker = pl.info->dwSerial;
        m.target = static_cast<int32_t>(unit->serverId);
        m.x = unit->pX;
        m.y = unit->pY;
        m.z = unit->pZ;
        EXPECT_TRUE(Send(pl, net_test::BytesOf(m)));
        return Drain(pl.joined);
    }
    // A purchase and a sale as the client's shop sends them: true when the intake took them.
    bool BuyFrom(Player& pl, const sDEF_ITEMINFO* def, int32_t count) {
        sITEM item{};
        item.itemCode = def->item.code;
        item.inUse = 1;
        item.info.code = def->item.code;
        item.info.price = def->item.price;
        return Send(pl, net_test::BytesOf(MakeShopBuy(item, count)));
    }
    bool SellTo(Player& pl, const sITEMINFO& info) {
        return Send(pl, net_test::BytesOf(MakeShopSell(info, 1, pl.info->nMoney)));
    }
    // The items of the code the server follows as the player's.
    std::vector<Key> Followed(const Player& pl, uint32_t code) const {
        std::vector<Key> keys;
        for (int i = 0; i < PLAYER_TRACKED_ITEMS; ++i) {
            const rsITEM_KEY& k = pl.info->ItemTrack[i];
            if (static_cast<uint32_t>(k.code) == code) keys.push_back({code, k.key1, k.key2});
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // The player's client stops reading. What the server sent it before lies in the sockets between
    // them, filling them (whole messages of a code the client skips, written straight into the
    // server's socket); then `queued` more messages of the server wait in the connection's share of
    // the pending send ring (one more in its send area), for a worker that waits for room. A
    // message the client sends may let its side take more (its system packs what it holds closer):
    // keep-alives go until two in a row let nothing more leave.
    static constexpr uint32_t FILLER = 0x7E7E0002;
    static constexpr int FILLER_SIZE = 4096;
    static constexpr int FILLERS_PER_WRITE = 16;
    static constexpr int SETTLE_MS = 200;
    void StopReading(Player& pl, int queued) {
        smCONNECTION* c = pl.joined.c;
        ASSERT_TRUE(Pump([&] { return AtomicGet(c->send.idle) == 1 && AtomicGet(c->pendingSends) == 0; }));
        Message fillers;
        for (int i = 0; i < FILLERS_PER_WRITE; ++i) {
            const Message one = ScriptedClient::Build(FILLER_SIZE, FILLER);
            fillers.insert(fillers.end(), one.begin(), one.end());
        }
        size_t written = 0;
        for (int size = static_cast<int>(fillers.size()); size >= FILLER_SIZE;) {
            const int sent = send(AtomicGet(c->sock), reinterpret_cast<const char*>(fillers.data()), size, 0);
            if (sent <= 0) {
                size = size > FILLER_SIZE ? FILLER_SIZE : 0; // the last room, a message at a time
                continue;
            }
            written += static_cast<size_t>(sent);
            ASSERT_LT(written, size_t{1} << 30) << "the sockets never filled";
            // The rest of a message the socket took in part goes the connection's own way.
            if (const int part = sent % FILLER_SIZE) {
                ASSERT_EQ(c->Transmit(fillers.data() + part, FILLER_SIZE - part, 1), 1);
                break;
            }
        }
        const sKEEP_ALIVE alive = MakeKeepAlive(MSG_ALIVE_MAIN, 0, 0);
        for (int calm = 0, round = 0; calm < 2; ++round) {
            ASSERT_LT(round, 256) << "the sockets never filled";
            ASSERT_NO_FATAL_FAILURE(QueueFor(pl, queued));
            const int before = AtomicGet(c->pendingSends);
            Send(pl, net_test::BytesOf(alive));
            // What the client sent lets the server's system pass on more at once, or nothing.
            Pump([&] { return AtomicGet(c->pendingSends) < before; }, SETTLE_MS);
            calm = AtomicGet(c->pendingSends) >= before ? calm + 1 : 0;
        }
        ASSERT_NO_FATAL_FAILURE(QueueFor(pl, queued));
    }
    // Server messages (fillers) to the player until `queued` of them wait in his share of the ring
    // behind a send area that waits for room in the socket.
    void QueueFor(Player& pl, int queued) {
        smCONNECTION* c = pl.joined.c;
        const Message filler = ScriptedClient::Build(FILLER_SIZE, FILLER);
        auto stalled = [&] {
            return AtomicGet(c->pendingSends) >= queued && AtomicGet(c->send.idle) == 0 &&
                   AtomicGet(c->send.sleeping) == 1;
        };
        for (int round = 0; round < 1000 && !stalled(); ++round) {
            while (AtomicGet(c->send.idle) == 1 || AtomicGet(c->pendingSends) < queued)
                ASSERT_EQ(c->Send(filler.data(), FILLER_SIZE, 1), 1);
            Pump([&] { return stalled() || AtomicGet(c->pendingSends) < queued; });
        }
        ASSERT_TRUE(stalled()) << "the sockets never filled";
        ASSERT_EQ(AtomicGet(c->pendingRefused), 0);
    }

    // Once the save queue has written what waits for it.
    Holding RecordOn(const char* name) { return HoldingOf(RecordFile(name)); }
    Holding WareHouseOn(const char* id) { return HoldingOfWareHouse(game.dir().read(WareHousePath(id))); }
    // The cached record of a player in the game.
    Holding Cached(const Player& pl) {
        const auto* r = reinterpret_cast<const sCHAR_RECORD*>(pl.info->lpRecordDataBuff);
        return HoldingOf(
            std::string(reinterpret_cast<const char*>(r), static_cast<size_t>(std::max(r->size, 0))));
    }
    // The texts of the record module's reports made since the count was `mark`, as kept for the
    // server's display (cut to its 31 bytes).
    std::vector<std::string> ReportsSince(int32_t mark) {
        std::vector<std::string> texts;
        for (int32_t i = std::max(mark, RecordEvents.count - RECORD_EVENT_KEPT); i < RecordEvents.count; ++i)
            texts.emplace_back(RecordEvents.last[i % RECORD_EVENT_KEPT].text);
        return texts;
    }

    void TearDown() override {
        for (smUNIT* u : keepers)
            u->inUse = 0;
        server_test::ServerTest::TearDown();
    }

    std::vector<smUNIT*> keepers;
    ScopedBytes<sACCOUNT_HASH_COST> cost{AccountHashCost};
    ScopedBytes<sWAREHOUSE_TOTALS> totals{WarehouseTotals};
    ScopedValue<int32_t> receivedGold{ReceivedWarehouseGold};
    ScopedValue<uint32_t> lastSum{LastWarehouseSum};
    ScopedValue<int32_t> lastLength{LastWarehouseLength};
};

} // namespace holdings_test
