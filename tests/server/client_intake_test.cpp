#include "net/area_links.h"
#include "items/item_process_record.h"
#include "messages/item_throw.h"
#include "net/login_request.h"
#include "net/message_codes.h"
#include "net/received_items.h"
#include "net/message_reader.h"
#include "messages/receive_dispatcher.h"
#include "messages/request_senders.h"
#include "net/server_links.h"
#include "server/core/admin_commands.h"
#include "server/core/client_intake.h"
#include "server/rules/castle_siege.h"
#include "server/rules/item_lists.h"
#include "server/rules/item_processing.h"
#include "server/record/warehouse_file.h"
#include "server/rules/player_combat_values.h"
#include "protocol/craft_messages.h"
#include "protocol/event_messages.h"
#include "protocol/fund_messages.h"
#include "protocol/game_command.h"
#include "protocol/gift_messages.h"
#include "protocol/item_delivery.h"
#include "protocol/item_processing.h"
#include "protocol/item_throw_messages.h"
#include "protocol/keep_alive.h"
#include "protocol/link_messages.h"
#include "protocol/login_messages.h"
#include "protocol/party_layouts.h"
#include "protocol/personal_shop_messages.h"
#include "protocol/progress_messages.h"
#include "protocol/quest_steps.h"
#include "protocol/ranking_board.h"
#include "protocol/socket_messages.h"
#include "protocol/unit_info_messages.h"
#include "protocol/warehouse_messages.h"
#include "protocol/world_messages.h"
#include "protocol/item_processing_messages.h"
#include "protocol/item_use_messages.h"
#include "protocol/request_layouts.h"
#include "protocol/shop_messages.h"
#include "support/scripted_client.h"
#include "world/char_compute.h"
#include "world/char_record.h"

#include "server_fixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace server_test {
namespace {

using testing_support::ScriptedClient;

class ClientIntakeTest : public ServerTest {
  protected:
    // A client that joined and read its welcome.
    ScriptedClient Welcomed(Client* joined) {
        *joined = Join();
        EXPECT_EQ(ReadWelcome(joined->s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        EXPECT_NE(PlayerOf(*joined), nullptr);
        return ScriptedClient(joined->s);
    }

    // Serves the window until the intake took or dropped one more message.
    bool Served(int droppedBefore, int handledBefore) {
        return Pump([&] {
            return nDroppedClientMessages != droppedBefore || nHandledClientMessages != handledBefore;
        });
    }

    // Sends and reports whether the intake handled the message (true) or dropped it (false).
    template <class Send> bool Outcome(Send send) {
        const int dropped = nDroppedClientMessages, handled = nHandledClientMessages;
        EXPECT_TRUE(send());
        EXPECT_TRUE(Served(dropped, handled));
        return nHandledClientMessages == handled + 1 && nDroppedClientMessages == dropped;
    }

    std::vector<BYTE> Answer(const ScriptedClient& client) {
        std::vector<BYTE> answer;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            answer = client.ReadAnswer();
            done = true;
        });
        Pump([&] { return done.load(); });
        reader.join();
        return answer;
    }

    // Puts the player into the row's state, with its own names.
    static void EnterState(rsPLAYINFO* p, int state) {
        std::snprintf(p->szID, sizeof p->szID, "%s", state >= CLIENT_LOGGED_IN ? "account1" : "");
        std::snprintf(p->szName, sizeof p->szName, "%s", state >= CLIENT_LOGGED_IN ? "Hero" : "");
        p->bInGame = state >= CLIENT_IN_GAME;
        p->dwSerial = state >= CLIENT_IN_GAME ? 0x1234 : 0;
    }

    static bool IsLoginRow(uint32_t code) {
        for (uint32_t c : {MSG_LOGIN_REQUEST, MSG_LOGIN_REQUEST_B, MSG_LOGIN_REQUEST_C, MSG_CLIENT_VERSION,
                           MSG_GAME_START_ACK, MSG_CHAR_INFO})
            if (code == c) return true;
        return false;
    }

    // A message the row takes from that player, min bytes (a sender field at the end of the
    // message is left out of a shorter one).
    static std::vector<BYTE> ValidFor(const sCLIENT_MESSAGE_HANDLER& row, const rsPLAYINFO* p, int size) {
        std::vector<BYTE> m = ScriptedClient::Build(size, row.code);
        for (const sSENDER_FIELD& f : row.sender) {
            if (f.kind == SENDER_SERIAL && f.offset + 4 <= size)
                std::memcpy(m.data() + f.offset, &p->dwSerial, 4);
            if (f.kind == SENDER_ACCOUNT) std::memcpy(m.data() + f.offset, p->szID, std::strlen(p->szID));
            if (f.kind == SENDER_NAME) std::memcpy(m.data() + f.offset, p->szName, std::strlen(p->szName));
        }
        return m;
    }
};

// Every file of the game folder but the logs, with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".log") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().string()] = bytes.str();
    }
    return files;
}

// The whole player record but the time it was last heard from.
std::unique_ptr<rsPLAYINFO> Snapshot(const rsPLAYINFO* p) {
    auto copy = std::make_unique<rsPLAYINFO>();
    std::memcpy(static_cast<void*>(copy.get()), p, sizeof *p);
    copy->dwLastRecv = 0;
    return copy;
}
bool SameRecord(const rsPLAYINFO* p, const rsPLAYINFO* before) {
    auto now = Snapshot(p);
    return std::memcmp(now.get(), before, sizeof *before) == 0;
}

// Every row: the hostile forms are dropped without a change, the connection stays, and the row's
// own valid message is still taken after them.
TEST_F(ClientIntakeTest, HostileInputIsDroppedForEveryRow) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    rsPLAYINFO* p = PlayerOf(joined);
    ASSERT_NE(p, nullptr);
    int count = 0;
    const sCLIENT_MESSAGE_HANDLER* rows = GetClientMessageHandlers(&count);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        const sCLIENT_MESSAGE_HANDLER& row = rows[i];
        SCOPED_TRACE(testing::Message() << std::hex << row.code);
        EnterState(p, row.state);
        const std::vector<BYTE> valid = ValidFor(row, p, row.minSize);

        struct Hostile {
            const char* what;
            std::function<bool()> send;
            int state;
        };
        std::vector<Hostile> hostile = {
            {"one byte short", [&] { return client.SendWrapped(ValidFor(row, p, row.minSize - 1)); },
             row.state},
            {"an unknown code",
             [&] { return client.SendWrapped(ScriptedClient::Build(row.minSize, row.code ^ 0x00100000)); },
             row.state},
            {"a bad sum", [&] { return client.SendWrappedAs(valid, client.lastSerial() + 1, true); },
             row.state},
            {"a replayed serial", [&] { return client.SendWrappedAs(valid, client.lastSerial()); },
             row.state},
        };
        // A row that takes the largest message has no longer form a stream could carry.
        if (row.maxSize < kMaxMessageSize)
            hostile.push_back({"the maximum plus one",
                               [&] { return client.SendWrapped(ValidFor(row, p, row.maxSize + 1)); },
                               row.state});
        if (row.state > CLIENT_CONNECTED)
            hostile.push_back(
                {"early for its state", [&] { return client.SendWrapped(valid); }, row.state - 1});
        for (const Hostile& h : hostile) {
            SCOPED_TRACE(h.what);
            EnterState(p, h.state);
            auto before = Snapshot(p);
            EXPECT_FALSE(Outcome(h.send));
            EXPECT_TRUE(SameRecord(p, before.get()));
            EXPECT_EQ(p->lpsmSock, joined.c);
            EnterState(p, row.state);
            // The login's rows answer, close or refuse by the account's state: login_messages_test
            // sends them their valid forms.
            if (IsLoginRow(row.code)) continue;
            // A link command before the hello and a command record close a client's connection:
            // linked_server_test and admin_commands_test send them their valid forms.
            if (row.code == MSG_LINK_COMMAND || row.code == MSG_COMMAND_RECORD) continue;
            // A link check for no player waiting closes its connection: link_drops_test sends it
            // its valid forms.
            if (row.code == MSG_LINK_CHECK) continue;
            EXPECT_TRUE(Outcome([&] { return client.SendWrapped(valid); }));
            if (row.handler == nullptr) continue;
            // An echo row answers; read what it sent so the next answer is the next one's.
            if (row.code == MSG_ALIVE_MAIN || row.code == MSG_ALIVE_DATA || row.code == MSG_ALIVE_USER ||
                row.code == MSG_ALIVE_EXTEND || row.code == MSG_ALIVE_AREA) {
                EXPECT_EQ(Answer(client).size(), static_cast<size_t>(KEEP_ALIVE_SIZE));
            }
            // A record part that ends a save (here a refused one) is answered.
            if (row.code == MSG_RECORD_DATA) {
                EXPECT_EQ(Answer(client).size(), 24u);
            }
            if (row.code == MSG_ITEM_THROW_NOTICE) {
                EXPECT_EQ(Answer(client).size(), static_cast<size_t>(ITEM_THROW_NOTICE_SIZE));
            }
            if (row.code == MSG_ITEM_RECEIVED_B) {
                EXPECT_EQ(Answer(client).size(), static_cast<size_t>(ITEM_RECEIPT_SIZE));
            }
            // The item-processing requests answer with their result (here a refusal).
            if (row.code == MSG_COMPOUND_REQUEST) {
                EXPECT_EQ(Answer(client).size(), size_t{COMPOUND_SIZE});
            }
            if (row.code == MSG_SOCKET_REQUEST) {
                EXPECT_EQ(Answer(client).size(), size_t{SOCKET_SIZE});
            }
            if (row.code == MSG_CRAFT_OPEN || row.code == MSG_ITEM_PROCESS || row.code == MSG_CRAFT_REQUEST) {
                EXPECT_EQ(Answer(client).size(), size_t{ITEM_PROCESS_RECORD_SIZE});
            }
            // A contribution of nothing asks what the fund holds, and no fund service answers it: an
            // answer left unread would be read below as the next row's.
            if (row.code == MSG_ITEM_SUBMIT) {
                EXPECT_EQ(Answer(client).size(), size_t{ITEM_MESSAGE_SIZE});
            }
            if (row.code == MSG_SMELTING_REQUEST || row.code == MSG_MANUFACTURE_REQUEST ||
                row.code == MSG_ITEM_RESET_REQUEST) {
                EXPECT_EQ(Answer(client).size(), static_cast<size_t>(row.minSize));
            }
            // A purchase and a sale are always answered (here refused: no shop keeper was talked to).
            if (row.code == MSG_SHOP_BUY) {
                EXPECT_EQ(Answer(client).size(), size_t{SHOP_BUY_SIZE});
            }
            if (row.code == MSG_SHOP_SELL) {
                EXPECT_EQ(Answer(client).size(), size_t{SHOP_SELL_REPLY_SIZE});
            }
            // A star request is answered with the count.
            if (row.code == MSG_TRADE_CONFIRM) {
                EXPECT_EQ(Answer(client).size(), size_t{TRADE_CONFIRM_SIZE});
            }
            // The ranking refresh is answered with the board: the one player in the game.
            if (row.code == MSG_RANKING_REFRESH) {
                EXPECT_EQ(Answer(client).size(), RANKING_BOARD_HEADER + sizeof(sRANKING_ENTRY));
            }
        }
    }
    EXPECT_EQ(p->lpsmSock, joined.c);
}

TEST_F(ClientIntakeTest, PlainMessagesAreTakenAsTheyAre) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    EXPECT_TRUE(Outcome([&] {
        return client.SendPlain(ScriptedClient::Build(REQUEST_SIZE, MSG_NET_MODE, {0, 2}));
    }));
}

// A save as the client makes it: its parts (plain when too long to wrap), then the server's answer
// when the record is complete.
TEST_F(ClientIntakeTest, ASaveIsAcknowledgedStoredAndWrittenAtLogout) {
    ServerSettings.keepRecordBuffers = 1;
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    rsPLAYINFO* p = PlayerOf(joined);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->lpRecordDataBuff, nullptr);
    EnterState(p, CLIENT_IN_GAME);
    // The answer carries the castle's tax and owner clan.
    testing_support::ScopedBytes<CastleSiegeState> siege(CastleSiege);
    CastleSiege.currentTax = 7;
    CastleSiege.ownerClan = 3100042;
    struct Case {
        const char* what;
        int size;
        const char* name;
        int level;
        int result;
    } cases[] = {
        {"one part", 5000, "Hero", 3, 1},
        {"three parts, the same session", 16321, "Hero", 4, 1},
        {"another character", 5000, "Other", 4, 0},
        {"a lower level", 5000, "Hero", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
        auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
        record->size = c.size;
        record->code = MSG_RECORD_DATA;
        std::snprintf(record->info.szName, sizeof record->info.szName, "%s", c.name);
        record->info.level = c.level;
        record->info.life = record->info.lifeMax = 100;
        record->info.attackMin = c.level * 10;
        record->info.attackMax = c.level * 10 + 5;
        record->info.critical = c.level;
        record->info.lifeMax = 30000;
        record->game.field = -1;
        const PlayerAttackValues before = *AttackValuesOf(p);
        // What the server computes of the record, whatever the record states.
        sCHARACTER_VALUES expected = {};
        ComputeCharacterValues(&record->info, record, &expected);
        sRECORD_PART part;
        for (int i = 0; BuildRecordPart(record, i, &part); ++i) {
            std::vector<BYTE> m(reinterpret_cast<const BYTE*>(&part),
                                reinterpret_cast<const BYTE*>(&part) + part.size);
            EXPECT_TRUE(Outcome(
                [&] { return part.size <= kMaxWrappedInner ? client.SendWrapped(m) : client.SendPlain(m); }));
        }
        const std::vector<BYTE> ack = Answer(client);
        ASSERT_EQ(ack.size(), 24u);
        MessageReader m(ack.data(), static_cast<int>(ack.size()));
        EXPECT_EQ(m.code(), MSG_SAVE_ACK);
        EXPECT_EQ(m.Int32(12), c.result);
        EXPECT_EQ(m.Int32(16), 7);
        EXPECT_EQ(m.Int32(20), 3100042);
        if (c.result) p->CharInfo.level = c.level;
        // The server's values are its own computation of the last accepted record.
        const PlayerAttackValues& v = *AttackValuesOf(p);
        EXPECT_EQ(v.attackMin, c.result ? expected.attackMin : before.attackMin);
        EXPECT_EQ(v.attackMax, c.result ? expected.attackMax : before.attackMax);
        EXPECT_EQ(v.critical, c.result ? expected.critical : before.critical);
        EXPECT_EQ(v.lifeMax, c.result ? expected.lifeMax : before.lifeMax);
        EXPECT_NE(v.attackMax, c.level * 10 + 5);
    }
    int32_t cached;
    std::memcpy(&cached, p->lpRecordDataBuff, sizeof cached);
    EXPECT_EQ(cached, 16321);
    ClosePlayerConnection(joined.c);
    const std::string file = RecordFile("Hero");
    ASSERT_EQ(file.size(), 16384u);
    EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(file.data())->info.level, 4);
}

// A warehouse opened for the player comes back over the wire as its window closes: written when
// it checks out, refused whole when it holds an item the server does not track.
TEST_F(ClientIntakeTest, AReturnedWareHouseIsWrittenOnlyWhenItChecksOut) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    rsPLAYINFO* p = PlayerOf(joined);
    ASSERT_NE(p, nullptr);
    EnterState(p, CLIENT_IN_GAME);
    p->nMoney = 1000;
    p->ItemTrack[0] = {0x01010100, 5, 6};
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetWareHousePath(p->szID, path), 1);
    std::string file = path;
    std::replace(file.begin(), file.end(), '\\', '/');
    struct Case {
        const char* what;
        int32_t serial;
        bool written;
    } cases[] = {{"a carried item put in", 5, true}, {"an item nothing tracks", 77, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnterServerUpdate();
        rsLoadWareHouseData(p);
        LeaveServerUpdate();
        const std::string before = game.dir().read(file);
        std::vector<uint8_t> block(WAREHOUSE_BLOCK_SIZE, 0), image(WAREHOUSE_IMAGE_SIZE, 0);
        sITEM* item = GetWareHouseSlot(block.data(), 0, 0);
        item->inUse = 1;
        item->info = {};
        item->info.code = 0x01010100;
        item->info.serial = c.serial;
        item->info.checksum = 6;
        ASSERT_EQ(rsPackWareHouse(block.data(), image.data(), 0), 1);
        image.resize(
            static_cast<size_t>(reinterpret_cast<const sWAREHOUSE_HEADER*>(image.data())->head.size));
        ASSERT_LE(image.size(), static_cast<size_t>(WAREHOUSE_PART_CHUNK)) << "one part";
        sWAREHOUSE_PART part = {};
        part.head.code = MSG_WAREHOUSE_DATA;
        part.length = static_cast<int32_t>(image.size());
        part.head.size = part.length + 256;
        std::memcpy(part.data, image.data(), std::min(image.size(), sizeof part.data));
        const std::vector<BYTE> m(reinterpret_cast<const BYTE*>(&part),
                                  reinterpret_cast<const BYTE*>(&part) + part.head.size);
        EXPECT_TRUE(Outcome([&] {
            return part.head.size <= kMaxWrappedInner ? client.SendWrapped(m) : client.SendPlain(m);
        }));
        EXPECT_EQ(game.dir().read(file), c.written ? std::string(image.begin(), image.end()) : before);
    }
}

TEST_F(ClientIntakeTest, EveryMessageStampsTheLastHeardTime) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    dwServerTick = 0x12345;
    EXPECT_FALSE(Outcome([&] { return client.SendWrapped(ScriptedClient::Build(32, 0x7777)); }));
    EXPECT_EQ(PlayerOf(joined)->dwLastRecv, 0x12345u);
}

TEST_F(ClientIntakeTest, KeepAlivesAreEchoedAsTheLinksReadThem) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    dwServerTick = 800 * 600;
    for (uint32_t code : {MSG_ALIVE_MAIN, MSG_ALIVE_DATA, MSG_ALIVE_USER, MSG_ALIVE_EXTEND, MSG_ALIVE_AREA}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(client.SendWrapped(ScriptedClient::Build(KEEP_ALIVE_SIZE, code, {7, 1000, 0, 0x4242})));
        const std::vector<BYTE> echo = Answer(client);
        ASSERT_EQ(echo.size(), static_cast<size_t>(KEEP_ALIVE_SIZE));
        MessageReader m(echo.data(), static_cast<int>(echo.size()));
        EXPECT_EQ(m.Int32(0), KEEP_ALIVE_SIZE);
        EXPECT_EQ(m.code(), code);
        EXPECT_EQ(m.Int32(8), 7);
        EXPECT_EQ(m.Int32(12), 1000);
        EXPECT_EQ(m.UInt32(16), code == MSG_ALIVE_MAIN ? dwServerTick : 0u);
        EXPECT_EQ(m.Int32(20), 0x4242); // the area identity comes back unchanged
    }
}

// Messages the client waits to see again come back as they came: an item it uses up or throws
// leaves its bag only when its notice comes back (an unanswered notice leaves the item in place and
// refuses every later throw), and a delivered item goes into the bag only when its receipt does.
TEST_F(ClientIntakeTest, TheItemNoticeAndReceiptComeBackAsTheyCame) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    rsPLAYINFO* p = PlayerOf(joined);
    ASSERT_NE(p, nullptr);
    EnterState(p, CLIENT_IN_GAME);
    const std::vector<BYTE> messages[] = {
        ScriptedClient::Build(ITEM_THROW_NOTICE_SIZE, MSG_ITEM_THROW_NOTICE,
                              {1234, 0x02010300, 77, 5, 9, 100}),
        ScriptedClient::Build(ITEM_RECEIPT_SIZE, MSG_ITEM_RECEIVED_B, {4321, 0x05010100, 99, 7, 1, 2, 3, 4}),
    };
    for (const std::vector<BYTE>& m : messages) {
        ASSERT_TRUE(client.SendWrapped(m));
        const std::vector<BYTE> echo = Answer(client);
        EXPECT_EQ(echo, m);
    }
}

// A flood of malformed messages from one client does not keep a second one from being answered.
TEST_F(ClientIntakeTest, AFloodFromOneClientLeavesAnotherServed) {
    Start();
    Client a, b;
    ScriptedClient flooder = Welcomed(&a);
    ScriptedClient other = Welcomed(&b);
    const auto filesBefore = FolderFiles(game.dir().path());
    const int dropped = nDroppedClientMessages;
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(flooder.SendWrapped(ScriptedClient::Build(40 + i % 16, 0x7000 + i)));
    ASSERT_TRUE(other.SendWrapped(ScriptedClient::Build(KEEP_ALIVE_SIZE, MSG_ALIVE_MAIN)));
    EXPECT_EQ(Answer(other).size(), static_cast<size_t>(KEEP_ALIVE_SIZE));
    EXPECT_TRUE(Pump([&] { return nDroppedClientMessages >= dropped + 200; }));
    EXPECT_EQ(PlayerOf(a)->lpsmSock, a.c);
    EXPECT_TRUE(FolderFiles(game.dir().path()) == filesBefore);
}

TEST_F(ClientIntakeTest, AMessageNamingAnotherSenderIsDropped) {
    Start();
    Client a, b;
    ScriptedClient client = Welcomed(&a);
    Welcomed(&b);
    rsPLAYINFO* mine = PlayerOf(a);
    rsPLAYINFO* theirs = PlayerOf(b);
    EnterState(mine, CLIENT_IN_GAME);
    std::snprintf(theirs->szID, sizeof theirs->szID, "account2");
    std::snprintf(theirs->szName, sizeof theirs->szName, "Other");
    const sCLIENT_MESSAGE_HANDLER* row = FindClientMessageHandler(MSG_CLIENT_INFO);
    ASSERT_NE(row, nullptr);
    auto before = Snapshot(theirs);
    EXPECT_FALSE(Outcome([&] { return client.SendWrapped(ValidFor(*row, theirs, row->minSize)); }));
    EXPECT_TRUE(SameRecord(theirs, before.get()));
    EXPECT_TRUE(Outcome([&] { return client.SendWrapped(ValidFor(*row, mine, row->minSize)); }));
}

// The town time the server relays to its data side through the client comes back to this server,
// which is its own data side: taken, not dropped as unknown; another player's is not.
TEST_F(ClientIntakeTest, TheTownTimeRelayedThroughTheClientIsTakenBack) {
    Start();
    Client a;
    ScriptedClient client = Welcomed(&a);
    rsPLAYINFO* mine = PlayerOf(a);
    ASSERT_NE(mine, nullptr);
    EnterState(mine, CLIENT_IN_GAME);
    const sCLIENT_MESSAGE_HANDLER* row = FindClientMessageHandler(MSG_TOWN_TIME);
    ASSERT_NE(row, nullptr);
    std::vector<BYTE> m = ValidFor(*row, mine, row->minSize);
    EXPECT_TRUE(Outcome([&] { return client.SendWrapped(m); }));
    const int32_t other = mine->dwSerial + 1;
    std::memcpy(m.data() + 8, &other, sizeof other);
    EXPECT_FALSE(Outcome([&] { return client.SendWrapped(m); }));
}

// The client reports its machine as its game starts, naming the character it is about to enter
// with: logged in, no character held yet, the report is taken; another account's is not.
TEST_F(ClientIntakeTest, TheMachineReportBeforeTheEntryIsTaken) {
    Start();
    Client a;
    ScriptedClient client = Welcomed(&a);
    rsPLAYINFO* mine = PlayerOf(a);
    EnterState(mine, CLIENT_LOGGED_IN);
    mine->szName[0] = '\0';
    const sCLIENT_MESSAGE_HANDLER* row = FindClientMessageHandler(MSG_CLIENT_INFO);
    ASSERT_NE(row, nullptr);
    std::vector<BYTE> m = ValidFor(*row, mine, row->minSize);
    std::memcpy(m.data() + 40, "Runner", 6); // the character name, not the player's yet
    EXPECT_TRUE(Outcome([&] { return client.SendWrapped(m); }));
    std::memcpy(m.data() + 8, "someone", 8);
    EXPECT_FALSE(Outcome([&] { return client.SendWrapped(m); }));
}

// The link's host text is the client's: a control byte in it cannot start a log line of its own.
TEST_F(ClientIntakeTest, LinkInfoTextCannotForgeALogLine) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    dwServerTick = 0x6E5A0000; // a second of its own for the info lines' limit
    const char* hosts[] = {"10.0.0.1\nforged A", "10.0.0.1\rforged B",
                           "\x1b"
                           "forged C",
                           "\x7f"
                           "forged D"};
    for (const char* host : hosts) {
        SCOPED_TRACE(host);
        std::vector<BYTE> m = ScriptedClient::Build(LINK_INFO_SIZE, MSG_LINK_INFO, {0, 3});
        std::memcpy(m.data() + 20, host, std::strlen(host));
        EXPECT_TRUE(Outcome([&] { return client.SendWrapped(m); }));
    }
    const std::string log = game.dir().read("game.log");
    for (const char* forged : {"forged A", "forged B", "forged C", "forged D"}) {
        SCOPED_TRACE(forged);
        const size_t at = log.find(forged);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(log[at - 1], '?');
    }
}

// The rule on each kind of field, a serial among them.
TEST(SenderFieldsTest, EachFieldMustNameTheConnectionsOwnPlayer) {
    auto me = std::make_unique<rsPLAYINFO>();
    std::memset(static_cast<void*>(me.get()), 0, sizeof *me);
    me->dwSerial = 0x500;
    std::snprintf(me->szID, sizeof me->szID, "account1");
    std::snprintf(me->szName, sizeof me->szName, "Hero");
    sCLIENT_MESSAGE_HANDLER row{};
    row.sender[0] = {8, SENDER_SERIAL};
    row.sender[1] = {12, SENDER_ACCOUNT};
    row.sender[2] = {44, SENDER_NAME};
    struct Case {
        int32_t serial;
        const char* account;
        const char* name;
        int size;
        int named;
    } cases[] = {
        {0x500, "account1", "Hero", 76, 1},  {0x500, "ACCOUNT1", "hero", 76, 1},
        {0x501, "account1", "Hero", 76, 0},  {0x500, "account2", "Hero", 76, 0},
        {0x500, "account1", "Hero2", 76, 0}, {0x500, "account1", "Her", 76, 0},
        {0x500, "account1", "Hero", 75, 0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> m = ScriptedClient::Build(76, 0x1, {c.serial});
        std::memcpy(m.data() + 12, c.account, std::strlen(c.account));
        std::memcpy(m.data() + 44, c.name, std::strlen(c.name));
        MessageReader reader(m.data(), c.size);
        EXPECT_EQ(NamesItsSender(row, me.get(), reader), c.named)
            << c.serial << " " << c.account << " " << c.name;
    }
}

// An item the client used up leaves the server's list of what its player carries; one the player
// does not carry (another's, an unknown one, one already taken) changes nothing.
TEST_F(ClientIntakeTest, AnItemUsedIsTakenOnlyFromItsHolder) {
    testing_support::ScopedValue<int32_t> tracking(ServerSettings.itemTracking, 1);
    testing_support::ScopedValue<int32_t> potions(RecordSettings.potionSetting, 1);
    Start();
    Client ownerJoined, otherJoined;
    ScriptedClient owner = Welcomed(&ownerJoined);
    ScriptedClient other = Welcomed(&otherJoined);
    rsPLAYINFO* p = PlayerOf(ownerJoined);
    rsPLAYINFO* q = PlayerOf(otherJoined);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(q, nullptr);
    EnterState(p, CLIENT_IN_GAME);
    EnterState(q, CLIENT_IN_GAME);
    std::snprintf(q->szID, sizeof q->szID, "account2");
    std::snprintf(q->szName, sizeof q->szName, "Other");
    q->dwSerial = 0x5678;
    constexpr uint32_t SWORD = 0x01010300, POTION = 0x04010100;
    p->ItemTrack[0] = {static_cast<int32_t>(SWORD), 11, 12};
    q->ItemTrack[0] = {static_cast<int32_t>(SWORD), 21, 22};
    p->StoreState.potionCounts[GetPotionCounterIndex(POTION)] = 1;
    auto used = [](uint32_t code, int32_t serial, int32_t checksum) {
        sITEMINFO item = {};
        item.code = code;
        item.serial = serial;
        item.checksum = checksum;
        item.count = 1;
        const sITEM_USED m = MakeItemUsed(item);
        const BYTE* b = reinterpret_cast<const BYTE*>(&m);
        return std::vector<BYTE>(b, b + sizeof m);
    };
    std::vector<BYTE> shortUse = used(SWORD, 11, 12);
    shortUse.resize(ITEM_USED_SIZE - 4);
    struct Case {
        const char* what;
        std::vector<BYTE> message;
        bool handled;
        int32_t ownerSword, otherSword, potions;
    } cases[] = {
        {"another player's item", used(SWORD, 21, 22), true, 11, 21, 1},
        {"an unknown item", used(SWORD, 31, 32), true, 11, 21, 1},
        {"the event-item report", ScriptedClient::Build(ITEM_USED_SIZE, MSG_ITEM_USED, {2}), true, 11, 21, 1},
        {"too short", shortUse, false, 11, 21, 1},
        {"by the owner", used(SWORD, 11, 12), true, 0, 21, 1},
        {"the same item again", used(SWORD, 11, 12), true, 0, 21, 1},
        {"a potion counted", used(POTION, 0, 0), true, 0, 21, 0},
        {"a potion no longer counted", used(POTION, 0, 0), true, 0, 21, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.message.size() < ITEM_USED_SIZE) {
            const int32_t size = static_cast<int32_t>(c.message.size());
            std::memcpy(c.message.data(), &size, sizeof size);
        }
        EXPECT_EQ(Outcome([&] { return owner.SendWrapped(c.message); }), c.handled);
        EXPECT_EQ(p->ItemTrack[0].key1, c.ownerSword);
        EXPECT_EQ(q->ItemTrack[0].key1, c.otherSword);
        EXPECT_EQ(GetPotionCount(p, POTION), c.potions);
    }
    // The owner's used sword is on the list of items taken since his last save, so a save made
    // before his client let go of it cannot bring it back.
    bool taken = false;
    for (int i = 0; i < p->nHeldItems; ++i)
        taken |= p->HeldItems[i].code == static_cast<int32_t>(SWORD) && p->HeldItems[i].key1 == 11;
    EXPECT_TRUE(taken);
    EXPECT_EQ(q->nHeldItems, 0);
    (void)other;
}

// The inventory's text, a help box's selection and the ranking refresh: taken as the client's
// senders build them, dropped when malformed.
TEST_F(ClientIntakeTest, TextsSelectionsAndRefreshesAreTakenWhenWellFormed) {
    Start();
    Client joined;
    ScriptedClient client = Welcomed(&joined);
    rsPLAYINFO* p = PlayerOf(joined);
    ASSERT_NE(p, nullptr);
    EnterState(p, CLIENT_IN_GAME);
    auto bytes = [](const auto& m) {
        const BYTE* b = reinterpret_cast<const BYTE*>(&m);
        return std::vector<BYTE>(b, b + sizeof m);
    };
    sITEM_TEXT text;
    ASSERT_TRUE(MakeItemText(std::string(ITEM_TEXT_MAX, 'x').c_str(), &text));
    std::vector<BYTE> unterminated = bytes(text);
    unterminated.back() = 'x';
    sBOX_SELECTION box;
    ASSERT_TRUE(MakeBoxSelection(5, 12, "abcdefghijkl", &box));
    std::vector<BYTE> longBox = bytes(box);
    longBox[offsetof(sBOX_SELECTION, length)] = 13;
    ASSERT_TRUE(MakeBoxSelection(5, 2, "ab", &box));
    std::vector<BYTE> dataPastLength = bytes(box);
    dataPastLength[offsetof(sBOX_SELECTION, data) + 5] = 'z';
    struct Case {
        const char* what;
        std::vector<BYTE> message;
        bool handled;
    } cases[] = {
        {"the longest text", bytes(text), true},
        {"a text without its terminator", unterminated, false},
        {"a selection of 12 bytes",
         [&] {
             sBOX_SELECTION m;
             MakeBoxSelection(5, 12, "abcdefghijkl", &m);
             return bytes(m);
         }(),
         true},
        {"a selection of 13 bytes", longBox, false},
        {"a selection with data past its length", dataPastLength, false},
        {"an empty selection",
         [&] {
             sBOX_SELECTION m;
             MakeBoxSelection(1, 0, nullptr, &m);
             return bytes(m);
         }(),
         true},
        {"the ranking refresh", ScriptedClient::Build(REQUEST_SIZE, MSG_RANKING_REFRESH), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = Snapshot(p);
        EXPECT_EQ(Outcome([&] { return client.SendWrapped(c.message); }), c.handled);
        EXPECT_TRUE(SameRecord(p, before.get()));
    }
}

TEST(ClientIntakeTableTest, RowsAreSortedAndSized) {
    int count = 0;
    const sCLIENT_MESSAGE_HANDLER* rows = GetClientMessageHandlers(&count);
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(rows[i].minSize, 8);
        EXPECT_LE(rows[i].minSize, rows[i].maxSize);
        EXPECT_LE(rows[i].maxSize, kMaxMessageSize);
        EXPECT_NE(rows[i].handler, nullptr);
        if (i) {
            EXPECT_LT(rows[i - 1].code, rows[i].code);
        }
        EXPECT_EQ(FindClientMessageHandler(rows[i].code), &rows[i]);
    }
}

// Every code a client sends, by the sender that builds it, with what the server answers: a message
// without a row is dropped as unknown, and the window that waits for its answer waits for ever; an
// answer the client has no reader for is dropped there. The answer is the code the server sends
// back to the sender (NO_ANSWER: the row answers nothing, for the reason given); what a row relays
// to other players is in server_codes_test. The codes a client hands on from a relay or an echo
// come back here when this server is the link they go to.
// The rows some codes wait for: each comes with the change that builds its side of the server.
// A row that is there already is fine whatever the mark says.
enum RowDue { DUE, QUESTS };
constexpr uint32_t NO_ANSWER = 0;
struct sCLIENT_CODE {
    uint32_t code;
    const char* sender;
    RowDue due;
    uint32_t answer;
    const char* answered; // what the answer is, or why there is none
};
const sCLIENT_CODE ClientCodes[] = {
    // The keep-alives of each link and the link set-up.
    {0x4847008B, "keep-alive, Main", DUE, MSG_ALIVE_MAIN, "its echo with the server time"},
    {0x4847008E, "keep-alive, Data", DUE, MSG_ALIVE_DATA, "its echo"},
    {0x4847008F, "keep-alive, User", DUE, MSG_ALIVE_USER, "its echo"},
    {0x48470090, "keep-alive, Extend", DUE, MSG_ALIVE_EXTEND, "its echo"},
    {0x48470091, "keep-alive, area link", DUE, MSG_ALIVE_AREA, "its echo"},
    {0x48478010, "link check of a replaced link", DUE, NO_ANSWER, "the held player takes the new link"},
    {0x4847008C, "client ready", DUE, NO_ANSWER, "logged"},
    {0x484700E0, "net mode", DUE, NO_ANSWER, "logged"},
    {0x484700E7, "link info", DUE, NO_ANSWER, "logged"},
    {0x60320001, "client's machine", DUE, NO_ANSWER, "taken, written nowhere"},
    // The login and the character screen.
    {0x48470085, "login", DUE, MSG_LOGIN_RESULT, "the login's result"},
    {0x48470087, "character delete", DUE, MSG_CHAR_ANSWER, "the character answer"},
    {0x48470088, "character create", DUE, MSG_CHAR_ANSWER, "the character answer"},
    {0x48470082, "client version", DUE, MSG_GAME_START, "the entry: the game start and the record"},
    {0x50326070, "game start acknowledged", DUE, MSG_REQUEST_CHAR_INFO, "the ask for its information"},
    // The character's record and state.
    {0x48470081, "record part", DUE, MSG_SAVE_ACK, "the save's answer, at the last part"},
    {0x48470047, "warehouse part", DUE, NO_ANSWER, "the warehouse is written when it checks out"},
    {0x48470032, "character information", DUE, NO_ANSWER, "the server keeps its own copy"},
    {0x48470038, "character status", DUE, NO_ANSWER, "a report of its own"},
    {0x484700FE, "premium time", DUE, NO_ANSWER, "the server keeps each premium time"},
    {0x48470056, "gold check", DUE, NO_ANSWER, "the server's ceiling decides at each save"},
    {0x48470034, "items removed", DUE, NO_ANSWER, "a report of its own"},
    {0x50320209, "regeneration rates", DUE, NO_ANSWER, "the server keeps the rates' sources"},
    {0x50320A90, "window-open report", DUE, NO_ANSWER, "a report of its own"},
    // Movement, position and chat.
    {0x48470013, "position stream", DUE, NO_ANSWER, "streamed to the players near"},
    {0x48470020, "own unit's information", DUE, NO_ANSWER, "the server keeps its own copy"},
    {0x48471002, "position", DUE, NO_ANSWER, "the server's copy moves"},
    {0x48470021, "unit information request", DUE, MSG_UNIT_INFO_FULL, "the unit's information"},
    {0x4847005C, "effect at a place", DUE, NO_ANSWER, "relayed to the players near"},
    {0x50320E10, "clan time stamp", DUE, NO_ANSWER, "the clan data is not served here"},
    {0x48471001, "chat", DUE, NO_ANSWER, "to the players it reaches"},
    {0x48471015, "shout", DUE, NO_ANSWER, "to the players it reaches"},
    // Combat.
    {0x50322000, "attack", DUE, NO_ANSWER, "judged; the hit reaches the players near"},
    {0x50322010, "area attack", DUE, NO_ANSWER, "judged; the hits reach the players near"},
    {0x50320A30, "skill cast", DUE, NO_ANSWER, "the rules apply it"},
    {0x50320A00, "party skill", DUE, NO_ANSWER, "relayed to the members it reaches"},
    {0x50320A10, "item effect", DUE, NO_ANSWER, "the effect ends"},
    {0x50320A40, "running-skill toggle", DUE, NO_ANSWER, "checked"},
    {0x50320A60, "stat block", DUE, NO_ANSWER, "the server keeps its own entries"},
    {0x484700C3, "wisp", DUE, NO_ANSWER, "checked"},
    {0x484700D3, "holy mind", DUE, NO_ANSWER, "checked"},
    {0x48470059, "killed by a player", DUE, NO_ANSWER, "checked"},
    {0x484700D0, "recovery", DUE, NO_ANSWER, "relayed to nobody"},
    {0x43550004, "combat information", DUE, NO_ANSWER, "relayed to the players near"},
    {0x50320E00, "death report", DUE, NO_ANSWER, "the monsters leave the player be"},
    {0x484700C1, "skill on a target, from the server's relay to the area link", DUE, NO_ANSWER,
     "a notice: the server that holds the target applied it as it relayed it"},
    // The party.
    {0x484700A2, "prompt accepted", DUE, MSG_PARTY_LIST, "the party list"},
    {0x484700A5, "party command", DUE, MSG_PARTY_LIST, "the party list (or its clearing)"},
    {0x484700A3, "party positions", DUE, NO_ANSWER, "the party here is rebuilt"},
    // Items and their windows.
    {0x48470052, "pick-up", DUE, MSG_ITEM_RECEIVED, "the item's delivery"},
    {0x48470053, "throw", DUE, NO_ANSWER, "the item comes down where the players near see it"},
    {0x48470057, "throw notice", DUE, MSG_ITEM_THROW_NOTICE, "the notice back"},
    {0x4847005A, "item receipt", DUE, MSG_ITEM_RECEIVED_B, "its confirmation"},
    {0x4847005B, "item used", DUE, NO_ANSWER, "taken off the server's lists"},
    {0x50320204, "item submitted", DUE, MSG_ITEM_SUBMIT, "the submit's answer"},
    {0x50320300, "item check", DUE, NO_ANSWER, "the server's lists decide at each save"},
    {0x50320205, "item drop", DUE, MSG_ITEM_DROP, "the named item's answer"},
    {0x50320206, "item drop, Main", DUE, MSG_ITEM_DROP_MAIN, "the teleport item's answer"},
    {0x50326008, "item text", DUE, NO_ANSWER, "the inventory's own text"},
    {0x50320A70, "text box selection", DUE, NO_ANSWER, "the box is the client's own"},
    {0x50325125, "compound", DUE, MSG_COMPOUND_RESULT, "the compound's result"},
    {0x48470025, "socket", DUE, MSG_SOCKET_RESULT, "the socket's result"},
    {0x50320208, "craft", DUE, MSG_CRAFT_REQUEST, "the alchemy's result"},
    {0x50320202, "item processing", DUE, MSG_ITEM_PROCESS, "the aging's result"},
    {0x50320200, "craft window opened", DUE, MSG_CRAFT_OPEN, "the mix's result"},
    {0x50326001, "manufacture", DUE, MSG_MANUFACTURE_REQUEST, "the manufacture's result"},
    {0x50326002, "manufacture window opened", DUE, MSG_MANUFACTURE_LIST, "the list in parts"},
    {0x50326006, "item reset", DUE, MSG_ITEM_RESET_REQUEST, "the reset's result"},
    {0x50325001, "smelting", DUE, MSG_SMELTING_REQUEST, "the smelting's result"},
    // The NPC shop, the warehouse and paid services.
    {0x50320210, "shop purchase", DUE, MSG_SHOP_BUY, "the purchase's answer"},
    {0x50320212, "shop sale", DUE, MSG_SHOP_SELL, "the sale's answer"},
    {0x4847005E, "service fee", DUE, NO_ANSWER, "the fee is taken or given back"},
    {0x48470048, "warehouse opened", DUE, MSG_WAREHOUSE_DATA, "the warehouse in parts"},
    {0x484700D5, "warehouse gold", DUE, NO_ANSWER, "for the warehouse log"},
    {0x484700FD, "warehouse put", DUE, NO_ANSWER, "for the warehouse log"},
    {0x484700FC, "warehouse take", DUE, NO_ANSWER, "for the warehouse log"},
    {0x48470109, "warehouse state", DUE, NO_ANSWER, "for the warehouse log"},
    // Trade and the personal shop.
    {0x48470042, "trade request", DUE, NO_ANSWER, "relayed to the partner"},
    {0x48470041, "trade items", DUE, NO_ANSWER, "relayed to the partner"},
    {0x48470043, "trade offer check", DUE, NO_ANSWER, "relayed to the partner"},
    {0x48470044, "trade finished", DUE, NO_ANSWER, "relayed to the partner; the server settles it"},
    {0x48478A12, "paid confirm", DUE, MSG_TRADE_CONFIRM, "the star count"},
    {0x48478A90, "shop title", DUE, NO_ANSWER, "kept for the shop's sign"},
    {0x48478AA0, "shop view", DUE, NO_ANSWER, "relayed to the shop's owner"},
    {0x48478AB0, "shop data", DUE, NO_ANSWER, "relayed to the viewer"},
    {0x48478AC0, "shop sign", DUE, MSG_PSHOP_SIGN, "the shop's sign"},
    {0x48478AD0, "shop purchase, item offer", DUE, NO_ANSWER, "relayed to the shop's owner"},
    // Quests, castle, events and clans.
    {0x50320220, "game command", DUE, MSG_GAME_COMMAND, "the quest's answer"},
    {0x48470102, "quest abandoned", DUE, NO_ANSWER, "the hunt ends"},
    {0x48470100, "fifth class quest, User", DUE, MSG_QUEST_STAGE, "the stage message"},
    {0x484700FB, "fifth class quest, area", DUE, NO_ANSWER, "the hunt's monster comes"},
    {0x48470077, "daily quest report", DUE, MSG_BOOSTER_GRANT, "the grant that ends the quest"},
    {0x50320901, "ranking refresh", DUE, MSG_RANKING_REFRESH, "the board"},
    {0x48478A18, "castle treasury", DUE, MSG_SIEGE_REQUEST, "the treasury's answer"},
    {0x503220C0, "castle settings and tax", DUE, MSG_CASTLE_TAX, "the tax, when it changed"},
    {0x48478A16, "amount box", DUE, NO_ANSWER,
     "the units given as a text; the echo of the fund's total has no reader on the client"},
    {0x4847004B, "event fee", DUE, MSG_WARP_FIELD, "the move to the arena's field"},
    {0x435A0009, "event window", DUE, MSG_GRANDFURY_EXCHANGE, "the exchange's item (the moves warp)"},
    {0x48478A80, "input box answer", DUE, MSG_INPUT_BOX_ANSWER, "the gift's answer"},
    {0x50320C00, "clan event", DUE, NO_ANSWER, "relayed to the player invited"},
    {0x50320C10, "clan members", DUE, NO_ANSWER, "the listed players reload their clan"},
    {0x50320A35, "castle owner notice, handed on to the area link", DUE, NO_ANSWER,
     "a notice: the server that sent it decided the buff"},
    {0x50322100, "account names, from the server's relay to the Main link", DUE, NO_ANSWER,
     "kept as the player's linked names"},
};

TEST(ClientIntakeTableTest, EveryCodeTheClientSendsHasARow) {
    for (const sCLIENT_CODE& c : ClientCodes)
        if (c.due == DUE)
            EXPECT_NE(FindClientMessageHandler(c.code), nullptr) << std::hex << c.code << " " << c.sender;
}

TEST(ClientIntakeTableTest, EveryAnswerHasAReaderOnTheClient) {
    for (const sCLIENT_CODE& c : ClientCodes)
        if (c.answer != NO_ANSWER)
            EXPECT_NE(FindMessageHandler(c.answer), nullptr)
                << std::hex << c.code << " " << c.sender << ": " << c.answered;
}

} // namespace
} // namespace server_test
