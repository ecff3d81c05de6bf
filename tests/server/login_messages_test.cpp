#include "server/accounts/login_messages.h"
#include "server/clan_web/clan_web_listener.h"
#include "server/clan_web/clan_web_tickets.h"
#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"
#include "server/clan_web/clan_book.h"
#include "server/rules/player_combat_values.h"

#include "base/file_replace.h"
#include "base/string_utils.h"
#include "net/message_codes.h"
#include "net/message_reader.h"
#include "messages/request_senders.h"
#include "protocol/unit_info_messages.h"
#include "server/accounts/account_book.h"
#include "server/core/link_drops.h"
#include "interface/char_status.h"
#include "server/record/account_files.h"
#include "server/record/gift_files.h"
#include "server/record/record_paths.h"
#include "server/record/record_store.h"
#include "support/scripted_client.h"
#include "win32_file.h"
#include "win32_time.h"
#include "world/char_compute.h"
#include "world/char_record.h"

#include "server_fixture.h"
#include "support/message_bytes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace server_test {
namespace {

using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;

int32_t Word(const Message& m, int offset) {
    int32_t v = 0;
    if (offset >= 0 && static_cast<size_t>(offset) + 4 <= m.size()) std::memcpy(&v, m.data() + offset, 4);
    return v;
}

std::string TextAt(const Message& m, int offset, int width) {
    if (static_cast<size_t>(offset + width) > m.size()) return "";
    const char* p = reinterpret_cast<const char*>(m.data() + offset);
    return std::string(p, strnlen(p, static_cast<size_t>(width)));
}

struct Session {
    Client joined;
    ScriptedClient client;
};

// A server on a temporary game folder, clients that log in over loopback, and the accounts hashed
// at the least cost.
class LoginTest : public ServerTest {
  protected:
    LoginTest() {
        AccountHashCost = LeastAccountHashCost();
        ServerSettings.keepRecordBuffers = 1;
        ServerSettings.localPlay = 0;
    }

    Session Open(const char* from = "127.0.0.1") {
        Session s;
        s.joined = Join(from);
        EXPECT_EQ(ReadWelcome(s.joined.s).size(), static_cast<size_t>(DATA_STATE_SIZE / 4));
        s.client = ScriptedClient(s.joined.s);
        return s;
    }

    // The login record as the client builds it, with a description of the machine behind the texts.
    static Message Request(uint32_t code, const std::string& id, const std::string& second) {
        // The texts go in as given, a whole field without its terminator too.
        smLOGIN_REQUEST r = MakeLoginRequest(code, nullptr, nullptr);
        std::memcpy(r.account, id.data(), std::min(id.size(), sizeof r.account));
        std::memcpy(r.second, second.data(), std::min(second.size(), sizeof r.second));
        std::memcpy(r.identity.adapterAddress, "AA-BB-CC-DD-EE-FF", 17);
        const BYTE* p = reinterpret_cast<const BYTE*>(&r);
        return Message(p, p + sizeof r);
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

    // The login's answers: the refusal alone, or the character list and the server list.
    std::vector<Message> Login(Session& s, const std::string& id, const std::string& password) {
        EXPECT_TRUE(s.client.SendWrapped(Request(MSG_LOGIN_REQUEST, id, password)));
        std::vector<Message> answers{Answer(s.client)};
        if (CodeOf(answers[0]) == MSG_CHAR_LIST) answers.push_back(Answer(s.client));
        return answers;
    }

    Session LoggedIn(const std::string& id, const std::string& password) {
        Session s = Open();
        const std::vector<Message> answers = Login(s, id, password);
        EXPECT_EQ(answers.size(), 2u);
        return s;
    }

    // A character request's answer (its result) and the list after it (its count).
    std::pair<int, int> CharacterRequest(Session& s, uint32_t code, const std::string& id,
                                         const std::string& name) {
        EXPECT_TRUE(s.client.SendWrapped(Request(code, id, name)));
        const Message answer = Answer(s.client);
        EXPECT_EQ(CodeOf(answer), code);
        EXPECT_EQ(answer.size(), static_cast<size_t>(LOGIN_REQUEST_SIZE));
        EXPECT_EQ(TextAt(answer, offsetof(smLOGIN_REQUEST, identity), 20), "") << "the machine is not echoed";
        const Message list = Answer(s.client);
        EXPECT_EQ(CodeOf(list), MSG_CHAR_LIST);
        return {Word(answer, offsetof(smLOGIN_REQUEST, result)), Word(list, offsetof(sCHAR_LIST, count))};
    }

    // Asks to play the character; the codes of the answers up to the game start (the record's
    // parts first when it has one).
    std::vector<uint32_t> Enter(Session& s, const std::string& name) {
        const sCLIENT_VERSION request = MakeClientVersion(10121, name.c_str());
        const BYTE* p = reinterpret_cast<const BYTE*>(&request);
        const Message m(p, p + sizeof request);
        EXPECT_TRUE(s.client.SendPlain(m));
        std::vector<uint32_t> codes;
        while (codes.size() < 16) {
            const Message answer = Answer(s.client);
            if (answer.empty()) break;
            codes.push_back(CodeOf(answer));
            if (CodeOf(answer) == MSG_CHAR_ID) {
                EXPECT_EQ(Word(answer, 12), PlayerOf(s.joined) ? PlayerOf(s.joined)->dwSerial : -1);
                lastCharId = answer;
            }
            if (CodeOf(answer) == MSG_GAME_START) break;
        }
        return codes;
    }

    void Acknowledge(Session& s, int32_t serial) {
        const int handled = nHandledClientMessages, dropped = nDroppedClientMessages;
        ASSERT_TRUE(s.client.SendPlain(net_test::BytesOf(MakeGameStartAck(serial))));
        ASSERT_TRUE(
            Pump([&] { return nHandledClientMessages != handled || nDroppedClientMessages != dropped; }));
    }

    // A save of the character as the client sends it; the acknowledgement's result.
    // A record as the client saves it, claiming the attack.
    static std::vector<uint8_t> SaveRecord(const char* name, int level, int classCode, int x, int attack) {
        std::vector<uint8_t> bytes(CHAR_RECORD_SIZE, 0);
        auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
        record->size = 5000;
        record->code = MSG_RECORD_DATA;
        std::snprintf(record->info.szName, sizeof record->info.szName, "%s", name);
        record->info.level = level;
        record->info.classCode = classCode;
        record->info.life = record->info.lifeMax = 100;
        record->info.attackMin = record->info.attackMax = attack;
        record->game.field = -1;
        record->game.x = x;
        return bytes;
    }
    int Save(Session& s, const char* name, int level, int classCode, int x, int attack = 0) {
        std::vector<uint8_t> bytes = SaveRecord(name, level, classCode, x, attack);
        auto* record = reinterpret_cast<sCHAR_RECORD*>(bytes.data());
        sRECORD_PART part;
        for (int i = 0; BuildRecordPart(record, i, &part); ++i) {
            Message m(reinterpret_cast<const BYTE*>(&part), reinterpret_cast<const BYTE*>(&part) + part.size);
            EXPECT_TRUE(s.client.SendWrapped(m));
        }
        const Message ack = Answer(s.client);
        EXPECT_EQ(CodeOf(ack), MSG_SAVE_ACK);
        return Word(ack, 12);
    }

    // Logs in, makes the character and enters it: the session in the game.
    Session InGame(const std::string& id, const std::string& password, const std::string& name) {
        Session s = LoggedIn(id, password);
        EXPECT_EQ(CharacterRequest(s, MSG_LOGIN_REQUEST_C, id, name).first, 1);
        EXPECT_EQ(Enter(s, name), (std::vector<uint32_t>{MSG_CHAR_ID, MSG_GAME_START}));
        rsPLAYINFO* p = PlayerOf(s.joined);
        EXPECT_NE(p, nullptr);
        if (!p) return s;
        const bool made = p->RecordState.bNewCharacter;
        Acknowledge(s, p->dwSerial);
        // A character without a record is asked for its information, whatever revision it holds.
        if (made) {
            const std::vector<BYTE> ask = s.client.ReadAnswer();
            EXPECT_EQ(CodeOf(ask), MSG_REQUEST_CHAR_INFO);
            int32_t revision = 0;
            if (ask.size() >= 12) std::memcpy(&revision, ask.data() + 8, 4);
            EXPECT_EQ(revision, -1);
        }
        return s;
    }

    ScopedBytes<sACCOUNT_HASH_COST> cost{AccountHashCost};
    Message lastCharId; // the last character's id message Enter read
};

TEST_F(LoginTest, TheLoginIsAnsweredByTheAccountsState) {
    ServerSettings.playerLimit = 2;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "right"), 1);
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    ASSERT_EQ(AddAccount("carol", "pw"), 1);
    ASSERT_EQ(AccountConsoleLine("account admin alice 2"), 1);
    struct Case {
        const char* what;
        const char* id;
        const char* password;
        int result; // 1: both lists
    } cases[] = {
        {"unknown", "nobody", "x", LOGIN_UNKNOWN_ACCOUNT},
        {"wrong password", "alice", "wrong", LOGIN_WRONG_PASSWORD},
        {"accepted", "alice", "right", 1},
        {"accepted, the limit reached", "bob", "pw", 1},
        {"full", "carol", "pw", LOGIN_SERVER_FULL},
        {"full, but the account's own connection is replaced", "bob", "pw", 1},
    };
    std::vector<Session> sessions;
    const int64_t before = win_time(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sessions.push_back(Open());
        const std::vector<Message> answers = Login(sessions.back(), c.id, c.password);
        rsPLAYINFO* p = PlayerOf(sessions.back().joined);
        ASSERT_NE(p, nullptr);
        if (c.result != 1) {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(CodeOf(answers[0]), MSG_LOGIN_RESULT);
            EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), c.result);
            EXPECT_STREQ(p->szID, "");
            continue;
        }
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(TextAt(answers[0], 8, 32), c.id);
        EXPECT_EQ(Word(answers[0], 40), 0) << "no characters yet";
        const Message& list = answers[1];
        EXPECT_EQ(CodeOf(list), MSG_SERVER_LIST);
        EXPECT_EQ(Word(list, offsetof(sGAME_SERVER_LIST, count)), 1);
        const int64_t time = static_cast<uint32_t>(Word(list, offsetof(sGAME_SERVER_LIST, serverTime)));
        EXPECT_GE(time, before) << "calendar seconds";
        EXPECT_LE(time, static_cast<int64_t>(win_time(nullptr)));
        EXPECT_EQ(Word(list, offsetof(sGAME_SERVER_LIST, clanRow)), 0) << "no clan web host named";
        ASSERT_EQ(list.size(), static_cast<size_t>(START_LIST_HEADER_SIZE + sizeof(sGAME_SERVER_ENTRY)));
        sGAME_SERVER_ENTRY row;
        std::memcpy(&row, list.data() + START_LIST_HEADER_SIZE, sizeof row);
        for (int link = 0; link < 3; ++link) {
            EXPECT_STREQ(row.host[link], "127.0.0.1");
            EXPECT_EQ(row.port[link], port) << "the server's own port";
        }
        EXPECT_STREQ(p->szID, c.id);
        EXPECT_EQ(p->dwIDHash, GetNameHash(c.id));
        EXPECT_EQ(p->nAdminLevel, std::strcmp(c.id, "alice") == 0 ? 2 : 0) << "from the accounts only";
    }
    const std::string logs = game.dir().read("game.log") + game.dir().read("error.log");
    for (const char* secret : {"right", "wrong", "AA-BB-CC"})
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

// The received bytes of a login keep no password, whichever form it came in.
TEST_F(LoginTest, TheReceivedLoginKeepsNoPassword) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "Secret-Word"), 1);
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "wrapped" : "plain");
        Session s = Open();
        const Message request = Request(MSG_LOGIN_REQUEST, "alice", "Secret-Word");
        ASSERT_TRUE(wrapped ? s.client.SendWrapped(request) : s.client.SendPlain(request));
        EXPECT_EQ(CodeOf(Answer(s.client)), MSG_CHAR_LIST);
        EXPECT_EQ(CodeOf(Answer(s.client)), MSG_SERVER_LIST);
        rsPLAYINFO* p = PlayerOf(s.joined);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->lpsmSock, nullptr);
        const BYTE* data = p->lpsmSock->recv.data;
        const std::string held(reinterpret_cast<const char*>(data), sizeof p->lpsmSock->recv.data);
        EXPECT_EQ(held.find("Secret-Word"), std::string::npos);
        EXPECT_EQ(held.find("AA-BB-CC"), std::string::npos);
    }
}

TEST_F(LoginTest, AClanWebHostInTheSettingsAddsTheClanRow) {
    // The client's pages put the host alone into their addresses: a port other than 80 rides in it.
    struct Case {
        const char* host;
        int port;
        const char* rowHost; // null: no row (the text would not fit the row's field)
    } cases[] = {
        {"127.0.0.5", 8080, "127.0.0.5:8080"},
        {"127.0.0.5", 80, "127.0.0.5"},
        {"255.255.255.255", 65535, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowHost ? c.rowHost : "none");
        std::snprintf(ServerHost.clanWebHost, sizeof ServerHost.clanWebHost, "%s", c.host);
        ServerHost.clanWebPort = c.port;
        const sGAME_SERVER_LIST list = BuildServerList(77, 0, 4242);
        EXPECT_EQ(list.serverTime, 77u);
        EXPECT_EQ(list.count, 1);
        if (!c.rowHost) {
            EXPECT_EQ(list.clanRow, 0);
            continue;
        }
        ASSERT_EQ(list.head.size, static_cast<int32_t>(sizeof list)) << "the server's row and the clan row";
        EXPECT_EQ(list.clanRow, 1);
        EXPECT_EQ(list.clanTicket, 4242);
        EXPECT_STREQ(list.rows[1].host[0], c.rowHost);
        EXPECT_STREQ(list.rows[1].host[1], c.rowHost) << "the image host is the same service";
        EXPECT_EQ(list.rows[1].port[0], c.port);
    }
}

// Each login's server list carries a ticket of its own, which names that login's account only.
TEST_F(LoginTest, EachLoginGetsItsOwnClanWebTicket) {
    std::snprintf(ServerHost.clanWebHost, sizeof ServerHost.clanWebHost, "127.0.0.1");
    ServerHost.clanWebPort = 8080;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "right"), 1);
    ASSERT_EQ(AddAccount("bob", "right"), 1);
    std::vector<int32_t> tickets;
    std::vector<Session> sessions;
    for (const char* id : {"alice", "bob", "alice"}) {
        SCOPED_TRACE(id);
        sessions.push_back(Open());
        const std::vector<Message> answers = Login(sessions.back(), id, "right");
        ASSERT_EQ(answers.size(), 2u);
        ASSERT_EQ(CodeOf(answers[1]), MSG_SERVER_LIST);
        const int32_t ticket = Word(answers[1], offsetof(sGAME_SERVER_LIST, clanTicket));
        EXPECT_GT(ticket, 0);
        EnterServerUpdate();
        EXPECT_EQ(FindClanWebTicketHolder(ticket, id), PlayerOf(sessions.back().joined));
        EXPECT_EQ(FindClanWebTicketHolder(ticket, std::strcmp(id, "bob") ? "bob" : "alice"), nullptr);
        LeaveServerUpdate();
        tickets.push_back(ticket);
    }
    EXPECT_NE(tickets[0], tickets[2]) << "a new login, a new ticket";
    // The game's clan web client, pointed where the list's clan row says with the list's ticket, is
    // answered by the server's own service for that login's account only.
    ASSERT_EQ(StartClanWebServiceAt("127.0.0.1", 0, CLAN_BOOK_FILE), 1);
    struct Stop {
        ~Stop() { StopClanWebService(); }
    } stop;
    testing_support::ScopedBytes<decltype(savedHost)> savedHostGuard(savedHost);
    testing_support::ScopedValue<int> savedPortGuard(savedPort);
    const int oldTicket = ClanWebTicket.load();
    const sGAME_SERVER_LIST list = BuildServerList(0, 0, tickets[2]);
    EXPECT_EQ(list.rows[1].host[0], "127.0.0.1:" + std::to_string(ClanWebServicePort()));
    WebDBClient client;
    client.SetHost(list.rows[1].host[0], list.rows[1].port[0]);
    ClanWebTicket = list.clanTicket;
    EXPECT_EQ(client.isCheckClanJang("alice", "Harbor"), 0) << "alice has no clan";
    EXPECT_EQ(client.isCheckClanJang("bob", "Harbor"), 100) << "not bob's ticket";
    ClanWebTicket = oldTicket;
    EnterServerUpdate();
    EXPECT_EQ(FindClanWebTicketHolder(tickets[0], "alice"), nullptr)
        << "the first login was closed by the third";
    LeaveServerUpdate();
    const std::string logs = game.dir().read("game.log") + game.dir().read("error.log");
    for (int32_t ticket : tickets)
        if (ticket >= 1000000) // a short number could stand in a log line by chance
            EXPECT_EQ(logs.find(std::to_string(ticket)), std::string::npos) << "tickets are not logged";
}

TEST_F(LoginTest, HostileIdsAreRefusedAndMakeNothing) {
    ServerSettings.localPlay = 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const std::string& id : {std::string(31, 'a'), std::string("a\x01z"), std::string("../x"),
                                  std::string("a/b"), std::string(32, 'b')}) {
        SCOPED_TRACE(id);
        ResetLoginFailures();
        Session s = Open();
        const std::vector<Message> answers = Login(s, id, "pw");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), LOGIN_UNKNOWN_ACCOUNT);
    }
    EXPECT_EQ(AccountCount(), 0);
    EXPECT_FALSE(game.dir().exists("DataServer/accounts.txt"));
}

TEST_F(LoginTest, LocalPlayMakesAccountsFromThisMachineOnly) {
    struct Case {
        int setting;
        uint32_t address;
        int may;
    } cases[] = {
        {1, 0x7F000001, 1}, {1, 0x7F0A0B0C, 1}, {1, 0x0A000001, 0}, {1, 0xC0A80001, 0}, {0, 0x7F000001, 0},
    };
    for (const Case& c : cases) {
        ServerSettings.localPlay = c.setting;
        EXPECT_EQ(MayCreateOnLogin(c.address), c.may) << std::hex << c.address;
    }
    for (int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        ServerSettings.localPlay = setting;
        ASSERT_NO_FATAL_FAILURE(Start());
        Session s = Open();
        const std::vector<Message> answers = Login(s, "newcomer", "typed");
        EXPECT_EQ(answers.size(), setting ? 2u : 1u);
        EXPECT_EQ(AccountCount(), setting);
        // The list tells the login screen that this login made the account.
        if (answers.size() == 2)
            EXPECT_EQ(Word(answers[1], static_cast<int>(offsetof(sGAME_SERVER_LIST, newAccount))), 1);
        Stop();
    }
    // Made once, the account keeps the typed password, and its next logins are not announced.
    ServerSettings.localPlay = 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    Session s = Open();
    ASSERT_EQ(Login(s, "newcomer", "other").size(), 1u);
    Session t = Open();
    const std::vector<Message> again = Login(t, "newcomer", "typed");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(Word(again[1], static_cast<int>(offsetof(sGAME_SERVER_LIST, newAccount))), 0);
}

// The password's hash runs on the login hashing thread: the window thread serves its sockets
// meanwhile, and the login goes on only when the finished job reaches the window, for the
// connection that asked.
TEST_F(LoginTest, ALoginGoesOnOnceItsHashIsDoneAndOnlyForItsOwnConnection) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    // Serves the socket layer alone: the finished login's posted message stays in the queue.
    auto serveSockets = [](const std::function<bool()>& pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            MSG m;
            while (PeekMessageA(&m, nullptr, WM_SOCKET_ACCEPT, WM_RECV_MESSAGE, PM_REMOVE))
                DispatchMessageA(&m);
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::yield();
        }
        return true;
    };
    auto send = [&](Session& s, const std::string& id) {
        const int handled = nHandledClientMessages, dropped = nDroppedClientMessages;
        EXPECT_TRUE(s.client.SendWrapped(Request(MSG_LOGIN_REQUEST, id, "pw")));
        EXPECT_TRUE(serveSockets(
            [&] { return nHandledClientMessages != handled || nDroppedClientMessages != dropped; }));
        return nHandledClientMessages != handled;
    };

    Session s = Open();
    rsPLAYINFO* player = PlayerOf(s.joined);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(send(s, "alice"));
    EXPECT_FALSE(send(s, "alice")) << "a second login while the first one is checked";
    WaitForLoginHashes();
    EXPECT_EQ(player->szID[0], '\0');
    const Message list = Answer(s.client);
    EXPECT_EQ(CodeOf(list), MSG_CHAR_LIST);
    EXPECT_EQ(CodeOf(Answer(s.client)), MSG_SERVER_LIST);
    EXPECT_STREQ(player->szID, "alice");

    // A connection that goes while its hash runs takes its login with it.
    Session t = Open();
    rsPLAYINFO* gone = PlayerOf(t.joined);
    ASSERT_NE(gone, nullptr);
    EXPECT_TRUE(send(t, "bob"));
    WaitForLoginHashes();
    for (Client& cl : clients)
        if (cl.s == t.joined.s) cl.s = INVALID_SOCKET; // closed here, not by the fixture
    closesocket(t.joined.s);
    t.joined.s = INVALID_SOCKET;
    ASSERT_TRUE(serveSockets([&] { return gone->lpsmSock == nullptr; }));
    Pump([] { return true; }); // the finished login is served now
    EXPECT_EQ(gone->szID[0], '\0');
    EXPECT_EQ(game.dir().read("game.log").find("ID( bob ) logged in"), std::string::npos);
}

// The hashing pool's queue full: a login past it is told the server is overloaded (try again
// later), counts as no failure and keeps nothing; the waiting logins go on once the pool runs.
TEST_F(LoginTest, ALoginPastTheFullHashQueueIsToldTheServerIsBusy) {
    testing_support::ScopedValue<int> limit{LoginHashQueueLimit, 1};
    testing_support::OnExit release([] { login_hashing::HoldHashes(false); });
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    login_hashing::HoldHashes(true);

    Session s = Open();
    const int handled = nHandledClientMessages;
    ASSERT_TRUE(s.client.SendWrapped(Request(MSG_LOGIN_REQUEST, "alice", "pw")));
    ASSERT_TRUE(Pump([&] { return nHandledClientMessages != handled; }));
    ASSERT_EQ(CountWaitingLoginHashes(), 1);

    Session t = Open();
    struct Case {
        const char* what;
        const char* id;
        const char* password;
        int result;
    } cases[] = {
        {"a known account", "bob", "pw", LOGIN_SERVER_BUSY},
        {"a wrong password, not counted", "bob", "wrong", LOGIN_SERVER_BUSY},
        // Refused before any hash: the full pool does not change its answer.
        {"an unknown account", "nobody", "pw", LOGIN_UNKNOWN_ACCOUNT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Message> answers = Login(t, c.id, c.password);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(CodeOf(answers[0]), MSG_LOGIN_RESULT);
        EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), c.result);
        EXPECT_EQ(CountWaitingLoginHashes(), 1) << "nothing more waits";
    }
    rsPLAYINFO* other = PlayerOf(t.joined);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->szID[0], '\0');
    EXPECT_EQ(IsLoginLocked("bob", 0x7F000001), 0);

    login_hashing::HoldHashes(false);
    WaitForLoginHashes();
    EXPECT_EQ(CodeOf(Answer(s.client)), MSG_CHAR_LIST);
    EXPECT_EQ(CodeOf(Answer(s.client)), MSG_SERVER_LIST);
    // Tried again with room in the pool, the refused login goes through.
    EXPECT_EQ(Login(t, "bob", "pw").size(), 2u);
    EXPECT_STREQ(other->szID, "bob");
}

// The marks a hash text carries of the cost it was made at.
std::string CostMarks(const sACCOUNT_HASH_COST& cost) {
    return "$m=" + std::to_string(cost.memory >> 10) + ",t=" + std::to_string(cost.operations) + ",";
}

// The store of a server that ran at an older cost: its owners log in through the login message as
// before, and each one's login stores his hash again at the default cost (19 MiB, 2 passes), which
// his next login checks and keeps. A wrong password stores nothing.
TEST_F(LoginTest, AHashOfAnOlderCostLetsItsOwnerInAndHisLoginStoresItAtTheDefaultCost) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const sACCOUNT_HASH_COST standard = DefaultAccountHashCost();
    ASSERT_EQ(CostMarks(standard), "$m=19456,t=2,");
    struct Case {
        const char* id;
        sACCOUNT_HASH_COST older;
        const char* typed;
        int result; // 1: both lists
    } cases[] = {
        {"least", LeastAccountHashCost(), "pw", 1},
        {"interactive", InteractiveAccountHashCost(), "pw", 1},
        {"mistyped", LeastAccountHashCost(), "wrong", LOGIN_WRONG_PASSWORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AccountHashCost = c.older;
        ASSERT_EQ(AddAccount(c.id, "pw"), 1);
        AccountHashCost = standard;
        Session s = Open();
        const std::vector<Message> answers = Login(s, c.id, c.typed);
        if (c.result == 1) {
            ASSERT_EQ(answers.size(), 2u);
            EXPECT_EQ(CodeOf(answers[1]), MSG_SERVER_LIST);
        } else {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), c.result);
        }
        sACCOUNT_ENTRY stored{};
        ASSERT_EQ(FindAccount(c.id, &stored), 1);
        const sACCOUNT_HASH_COST expected = c.result == 1 ? standard : c.older;
        EXPECT_NE(std::string(stored.hash).find(CostMarks(expected)), std::string::npos) << stored.hash;
        EXPECT_NE(game.dir().read("DataServer/accounts.txt").find(stored.hash), std::string::npos)
            << "the file holds what the book holds";
        // The stored hash lets the right password in, and a hash of the day is kept as it is.
        Session again = Open();
        EXPECT_EQ(Login(again, c.id, "pw").size(), 2u);
        sACCOUNT_ENTRY next{};
        ASSERT_EQ(FindAccount(c.id, &next), 1);
        if (c.result == 1) EXPECT_STREQ(next.hash, stored.hash);
        EXPECT_NE(std::string(next.hash).find(CostMarks(standard)), std::string::npos) << next.hash;
    }
    const std::string logs = game.dir().read("game.log") + game.dir().read("error.log");
    EXPECT_EQ(logs.find("wrong"), std::string::npos);
}

// An account made by another login, or given a password, while a login's hash was checked: the
// login's password is checked against the account as it is now, on the hashing pool again (it waits
// there, the window thread hashing nothing), or told the server is busy when the pool has no room.
TEST_F(LoginTest, ALoginWhoseAccountChangedWhileItWasHashedIsHashedAgainOnThePool) {
    testing_support::OnExit release([] { login_hashing::HoldHashes(false); });
    testing_support::ScopedValue<int> limit{LoginHashQueueLimit};
    ServerSettings.localPlay = 1;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    struct Case {
        const char* what;
        const char* id;
        std::function<void()> meanwhile;
        int room; // the pool's queue when the login comes back
        int result;
    } cases[] = {
        {"the same password set again", "alice", [] { ASSERT_EQ(SetAccountPassword("alice", "pw"), 1); }, 1,
         LOGIN_ACCEPTED},
        {"another password set", "alice", [] { ASSERT_EQ(SetAccountPassword("alice", "new"), 1); }, 1,
         LOGIN_WRONG_PASSWORD},
        {"the new id made with this password", "carol", [] { ASSERT_EQ(AddAccount("carol", "pw"), 1); }, 1,
         LOGIN_ACCEPTED},
        {"the new id made with another password", "dave", [] { ASSERT_EQ(AddAccount("dave", "new"), 1); }, 1,
         LOGIN_WRONG_PASSWORD},
        {"no room in the pool", "bob", [] { ASSERT_EQ(SetAccountPassword("bob", "pw"), 1); }, 0,
         LOGIN_SERVER_BUSY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoginHashQueueLimit = LOGIN_HASH_QUEUE_MAX;
        Session s = Open();
        rsPLAYINFO* player = PlayerOf(s.joined);
        ASSERT_NE(player, nullptr);
        login_hashing::HoldHashes(true);
        ASSERT_TRUE(SendHandled(s.client, Request(MSG_LOGIN_REQUEST, c.id, "pw")));
        ASSERT_EQ(CountWaitingLoginHashes(), 1);
        c.meanwhile();
        // The hash checked is the one the account had; its answer waits in the window's queue.
        login_hashing::HoldHashes(false);
        WaitForLoginHashes();
        login_hashing::HoldHashes(true);
        LoginHashQueueLimit = c.room;
        if (c.room > 0) {
            ASSERT_TRUE(Pump([] { return CountWaitingLoginHashes() == 1; }));
            EXPECT_EQ(player->szID[0], '\0') << "not answered before its second check";
            EXPECT_TRUE(IsLoginBeingChecked(player));
            login_hashing::HoldHashes(false);
        }
        const Message answer = Answer(s.client);
        if (c.result == LOGIN_ACCEPTED) {
            EXPECT_EQ(CodeOf(answer), MSG_CHAR_LIST);
            const Message list = Answer(s.client);
            EXPECT_EQ(CodeOf(list), MSG_SERVER_LIST);
            EXPECT_EQ(Word(list, static_cast<int>(offsetof(sGAME_SERVER_LIST, newAccount))), 0)
                << "the account was made by another";
            EXPECT_STREQ(player->szID, c.id);
        } else {
            EXPECT_EQ(CodeOf(answer), MSG_LOGIN_RESULT);
            EXPECT_EQ(Word(answer, offsetof(sLOGIN_RESULT, result)), c.result);
            EXPECT_EQ(player->szID[0], '\0');
        }
        EXPECT_FALSE(IsLoginBeingChecked(player));
        EXPECT_EQ(CountWaitingLoginHashes(), 0);
        login_hashing::HoldHashes(false);
    }
}

TEST_F(LoginTest, FiveWrongPasswordsLockTheAccountAcrossConnections) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "right"), 1);
    for (int i = 0; i < LOGIN_FAILURE_LIMIT; ++i) {
        Session s = Open();
        const std::vector<Message> answers = Login(s, "alice", "wrong");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), LOGIN_WRONG_PASSWORD);
    }
    Session s = Open();
    const std::vector<Message> answers = Login(s, "alice", "right");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), LOGIN_LOCKED);
}

// Someone who knows the account's name guesses its password from another address: that address is
// held, even for the right password, while the owner's right password from his own address goes
// through; the log says who guessed.
TEST_F(LoginTest, WrongPasswordsFromAnotherAddressHoldThatAddressNotTheOwner) {
    ASSERT_NO_FATAL_FAILURE(Start());
    if (!LoopbackAddressesUsable({"127.0.0.2"})) GTEST_SKIP() << "one loopback address only";
    ASSERT_EQ(AddAccount("alice", "right"), 1);
    for (int i = 0; i < LOGIN_FAILURE_LIMIT; ++i) {
        Session guesser = Open("127.0.0.2");
        const std::vector<Message> answers = Login(guesser, "alice", "wrong");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), LOGIN_WRONG_PASSWORD);
    }
    struct Case {
        const char* what;
        const char* from;
        int result; // 1: both lists
    } cases[] = {
        {"the guessing address, even with the right password", "127.0.0.2", LOGIN_LOCKED},
        {"the owner at his own address", "127.0.0.1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s = Open(c.from);
        const std::vector<Message> answers = Login(s, "alice", "right");
        if (c.result == 1) {
            ASSERT_EQ(answers.size(), 2u);
            EXPECT_EQ(CodeOf(answers[0]), MSG_CHAR_LIST);
            EXPECT_STREQ(PlayerOf(s.joined)->szID, "alice");
        } else {
            ASSERT_EQ(answers.size(), 1u);
            EXPECT_EQ(Word(answers[0], offsetof(sLOGIN_RESULT, result)), c.result);
        }
    }
    const std::string log = game.dir().read("game.log");
    EXPECT_NE(log.find("login of alice from 127.0.0.2 refused (-2)"), std::string::npos);
    EXPECT_NE(log.find("accounts: logins from 127.0.0.2 held 600 s"), std::string::npos);
    EXPECT_NE(log.find("ID( alice ) logged in from 127.0.0.1"), std::string::npos);
}

TEST_F(LoginTest, CharactersAreMadeListedAndDeletedWithTheirRefusals) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    Session s = LoggedIn("alice", "pw");
    game.dir().write("DataServer/userdata/" + std::to_string(GetUserNameBucket("Stored")) + "/Stored.dat",
                     "x");
    struct Case {
        const char* what;
        uint32_t code;
        const char* name;
        int result;
        bool listed; // in the account file afterwards
    } cases[] = {
        {"made", MSG_LOGIN_REQUEST_C, "Hero", 1, true},
        {"taken by the same account", MSG_LOGIN_REQUEST_C, "hero", 0, true},
        {"a record file has the name", MSG_LOGIN_REQUEST_C, "Stored", 0, false},
        {"not a name", MSG_LOGIN_REQUEST_C, "a b", 0, false},
        {"a path", MSG_LOGIN_REQUEST_C, "../x", 0, false},
        {"a server suffix", MSG_LOGIN_REQUEST_C, "Hero@srv", 0, false},
        {"eighteen characters", MSG_LOGIN_REQUEST_C, "abcdefghijklmnopqr", 0, false},
        {"a second", MSG_LOGIN_REQUEST_C, "Second", 1, true},
        {"deleted", MSG_LOGIN_REQUEST_B, "Second", 1, false},
        {"not the account's", MSG_LOGIN_REQUEST_B, "Stored", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CharacterRequest(s, c.code, "alice", c.name).first, c.result);
        EXPECT_EQ(rsIsAccountCharacter("alice", c.name), c.listed ? 1 : 0);
    }
    // A made name is taken for every other account until it is deleted.
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    Session b = LoggedIn("bob", "pw");
    EXPECT_EQ(CharacterRequest(b, MSG_LOGIN_REQUEST_C, "bob", "Hero").first, 0);
    EXPECT_EQ(CharacterRequest(s, MSG_LOGIN_REQUEST_B, "alice", "Hero").first, 1);
    EXPECT_EQ(CharacterRequest(b, MSG_LOGIN_REQUEST_C, "bob", "Hero").first, 1);
}

TEST_F(LoginTest, AnotherAccountsCharacterCannotBeDeletedOrPlayed) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    Session a = LoggedIn("alice", "pw");
    ASSERT_EQ(CharacterRequest(a, MSG_LOGIN_REQUEST_C, "alice", "Hero").first, 1);
    Session b = LoggedIn("bob", "pw");
    EXPECT_EQ(CharacterRequest(b, MSG_LOGIN_REQUEST_B, "bob", "Hero").first, 0);
    // Naming alice's account from bob's connection is not even taken.
    const int dropped = nDroppedClientMessages;
    ASSERT_TRUE(b.client.SendWrapped(Request(MSG_LOGIN_REQUEST_B, "alice", "Hero")));
    EXPECT_TRUE(Pump([&] { return nDroppedClientMessages > dropped; }));
    EXPECT_EQ(rsIsAccountCharacter("alice", "Hero"), 1);

    const sCLIENT_VERSION enter = MakeClientVersion(10121, "Hero");
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&enter);
    ASSERT_TRUE(b.client.SendPlain(Message(bytes, bytes + sizeof enter)));
    EXPECT_TRUE(SeesEnd(b.joined.s)) << "the connection is closed";
    EXPECT_EQ(PlayerOf(a.joined)->szName[0], '\0');
}

// Entering: the answers in their order, the acknowledgement, the first save as level 1, and after a
// restart the same character loaded with its record.
// A save's parts are put together in a buffer the player holds only while they come: answered,
// stored or refused, the buffer is gone, and the next save starts a new one.
TEST_F(LoginTest, AnAnsweredSaveLeavesNoReassemblyBufferBehind) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    Session s = InGame("alice", "pw", "Hero");
    rsPLAYINFO* p = PlayerOf(s.joined);
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* what;
        int level, classCode, x, result;
    } cases[] = {
        {"stored", 1, 2, 100, 1},
        {"refused: another class", 1, 3, 200, 0},
        {"stored again", 1, 2, 300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Save(s, "Hero", c.level, c.classCode, c.x), c.result);
        EXPECT_EQ(p->TransRecordData, nullptr);
    }
    // The last stored save reaches the disk.
    auto storedX = [&] {
        const std::string file = RecordFile("Hero");
        int32_t x = 0;
        if (file.size() >= offsetof(sCHAR_RECORD, game) + offsetof(sRECORD_GAME, x) + sizeof x)
            std::memcpy(&x, file.data() + offsetof(sCHAR_RECORD, game) + offsetof(sRECORD_GAME, x), sizeof x);
        return x;
    };
    EXPECT_TRUE(Pump([&] { return storedX() == 300; })) << storedX();
}

TEST_F(LoginTest, ACharacterEntersSavesAndComesBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    {
        Session s = InGame("alice", "pw", "Hero");
        rsPLAYINFO* p = PlayerOf(s.joined);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->bInGame);
        EXPECT_EQ(ClientStateOf(p), CLIENT_IN_GAME);
        EXPECT_EQ(Save(s, "Hero", 6, 2, 111), 0) << "a new character is held at level 1: 6 is a jump";
        EXPECT_EQ(Save(s, "Hero", 1, 2, 4321), 1);
        EXPECT_EQ(Save(s, "Hero", 1, 3, 4321), 0) << "the class is held from the first save";
        closesocket(s.joined.s);
        clients.clear();
        ASSERT_TRUE(Pump([&] { return RecordFile("Hero").size() >= 5000u; }));
    }
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start());
    Session s = Open();
    const std::vector<Message> answers = Login(s, "alice", "pw");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(Word(answers[0], 40), 1);
    EXPECT_EQ(TextAt(answers[0], 44, 32), "Hero");
    const std::vector<uint32_t> codes = Enter(s, "Hero");
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes[0], MSG_RECORD_DATA);
    EXPECT_EQ(codes[codes.size() - 2], MSG_CHAR_ID);
    EXPECT_EQ(codes.back(), MSG_GAME_START);
    rsPLAYINFO* p = PlayerOf(s.joined);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->bInGame) << "until the acknowledgement";
    EXPECT_EQ(p->CharInfo.level, 1);
    EXPECT_EQ(p->CharInfo.classCode, 2);
    EXPECT_EQ(p->x, 4321);
    EXPECT_EQ(p->CharInfo.serial, p->dwSerial);
    Acknowledge(s, p->dwSerial + 1);
    EXPECT_FALSE(p->bInGame) << "another serial";
    Acknowledge(s, p->dwSerial);
    EXPECT_TRUE(p->bInGame);
}

// A stranger behind the player's address (a household, a cafe) who knows his character's id sends
// the link check that brings a dropped player back, while the player's link is open and after it
// dropped: only the session key the owner's client was given at its entry takes the session.
TEST_F(LoginTest, OnlyTheSessionKeyGivenAtTheEntryTakesTheSessionBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    ASSERT_EQ(AddAccount("bob", "pw"), 1);
    Session owner = InGame("alice", "pw", "Hero");
    const Message ownerId = lastCharId;
    Session other = InGame("bob", "pw", "Rival");
    const Message otherId = lastCharId;
    rsPLAYINFO* p = PlayerOf(owner.joined);
    ASSERT_NE(p, nullptr);
    const int32_t serial = p->dwSerial;
    ASSERT_EQ(ownerId.size(), static_cast<size_t>(CHAR_ID_SIZE));
    ASSERT_EQ(otherId.size(), static_cast<size_t>(CHAR_ID_SIZE));
    const Message ownerKey(ownerId.begin() + offsetof(sCHAR_ID, sessionKey), ownerId.end());
    const Message otherKey(otherId.begin() + offsetof(sCHAR_ID, sessionKey), otherId.end());
    const Message zeros(SESSION_KEY_SIZE, 0);
    EXPECT_NE(ownerKey, zeros);
    EXPECT_NE(ownerKey, otherKey) << "each entry has its own key";
    Message flipped = ownerKey;
    flipped[SESSION_KEY_SIZE - 1] ^= 1;
    const auto check = [&](const Message& key) {
        return net_test::BytesOf(MakeLinkCheck(serial, key.data()));
    };
    struct Case {
        const char* what;
        Message check;
        const char* why;
    } cases[] = {
        {"the character's id alone, as a link value carries it",
         ScriptedClient::Build(LINK_VALUE_SIZE, MSG_LINK_CHECK, {0, serial}), "it carries no session key"},
        {"a key of zeros", check(zeros), "the session key is not his"},
        {"another player's key", check(otherKey), "the session key is not his"},
        {"his key with one bit changed", check(flipped), "the session key is not his"},
    };
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "his link dropped" : "his link still open");
        if (dropped) {
            closesocket(owner.joined.s);
            ASSERT_TRUE(Pump([&] { return p->lpsmSock == nullptr; }));
            ASSERT_EQ(IsWaitingForLink(p), 1);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Session stranger = Open(); // from the owner's address
            ASSERT_TRUE(stranger.client.SendPlain(c.check));
            EXPECT_TRUE(SeesEnd(stranger.joined.s));
            EXPECT_EQ(p->lpsmSock, dropped ? nullptr : owner.joined.c);
            EXPECT_EQ(IsWaitingForLink(p), dropped ? 1 : 0);
            EXPECT_NE(
                game.dir()
                    .read("game.log")
                    .find("link check for " + std::to_string(serial) + " from 127.0.0.1 refused: " + c.why),
                std::string::npos);
        }
        // The owner plays on on his own link: nothing of the stranger's reached it.
        if (!dropped)
            EXPECT_TRUE(
                SendHandled(owner.client, ScriptedClient::Build(24, MSG_CHAR_STATUS, {serial, 1, 0, 0})));
    }
    // His own client comes back with the key it was given, and plays on.
    Session back = Open();
    ASSERT_TRUE(back.client.SendPlain(check(ownerKey)));
    ASSERT_TRUE(Pump([&] { return p->lpsmSock == back.joined.c; }));
    EXPECT_EQ(IsWaitingForLink(p), 0);
    EXPECT_TRUE(SendHandled(back.client, ScriptedClient::Build(24, MSG_CHAR_STATUS, {serial, 1, 0, 0})));
    EXPECT_EQ(PlayerOf(other.joined)->lpsmSock, other.joined.c);
    // The key is never written to the log, in its bytes or as hexadecimal text.
    const std::string log = game.dir().read("game.log");
    std::string hex;
    for (BYTE b : ownerKey) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_EQ(log.find(std::string(ownerKey.begin(), ownerKey.end())), std::string::npos);
    EXPECT_EQ(log.find(hex), std::string::npos);
}

TEST_F(LoginTest, ASecondLoginClosesTheFirstAfterSavingItsRecord) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    Session first = InGame("alice", "pw", "Hero");
    ASSERT_EQ(Save(first, "Hero", 1, 2, 99), 1);
    // The acknowledged save reaches the disk without waiting for the logout.
    const std::string saved = RecordFile("Hero");
    ASSERT_GE(saved.size(), 5000u);
    EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(saved.data())->game.x, 99);
    Session second = Open();
    ASSERT_EQ(Login(second, "alice", "pw").size(), 2u);
    EXPECT_TRUE(SeesEnd(first.joined.s));
    const std::string file = RecordFile("Hero");
    ASSERT_GE(file.size(), 5000u);
    EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(file.data())->game.x, 99);
    EXPECT_STREQ(PlayerOf(second.joined)->szID, "alice");
}

// While the record files cannot be written (a full disk), a character that leaves and comes back
// is given the save it left with, which waits for the disk; the saves after it reach the file once
// the disk takes writes again.
TEST_F(LoginTest, ARelogWhileTheSaveWaitsForTheDiskGetsThatSave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    struct RecordWritesFail {
        RecordWritesFail() {
            file_replace::SetBeforeRenameHook(
                [](const char* temp) { return std::strstr(temp, "userdata") == nullptr; });
        }
        ~RecordWritesFail() { file_replace::SetBeforeRenameHook(nullptr); }
    };
    {
        RecordWritesFail full;
        {
            Session s = InGame("alice", "pw", "Hero");
            ASSERT_EQ(Save(s, "Hero", 1, 2, 4321), 1);
            rsPLAYINFO* p = PlayerOf(s.joined);
            ASSERT_NE(p, nullptr);
            closesocket(s.joined.s);
            clients.clear();
            ASSERT_TRUE(Pump([&] { return p->lpsmSock == nullptr; }));
        }
        Session s = Open();
        ASSERT_EQ(Login(s, "alice", "pw").size(), 2u);
        const std::vector<uint32_t> codes = Enter(s, "Hero");
        ASSERT_GE(codes.size(), 3u);
        EXPECT_EQ(codes[0], MSG_RECORD_DATA);
        rsPLAYINFO* p = PlayerOf(s.joined);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->x, 4321) << "the save that waits, not the file";
        Acknowledge(s, p->dwSerial);
        ASSERT_EQ(Save(s, "Hero", 1, 2, 5555), 1);
    }
    const std::string file = RecordFile("Hero");
    ASSERT_GE(file.size(), 5000u);
    EXPECT_EQ(reinterpret_cast<const sCHAR_RECORD*>(file.data())->game.x, 5555);
}

TEST_F(LoginTest, CharInfoOfAnotherIdOrNameChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    Session s = InGame("alice", "pw", "Hero");
    rsPLAYINFO* p = PlayerOf(s.joined);
    ASSERT_NE(p, nullptr);
    p->CharInfo.strength = 20;
    struct Case {
        const char* what;
        int32_t serial;
        const char* name;
        bool taken;
    } cases[] = {
        {"another id", p->dwSerial + 1, "Hero", false},
        {"another name", p->dwSerial, "Villain", false},
        {"its own", p->dwSerial, "Hero", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNITINFO info{};
        std::snprintf(info.szName, sizeof info.szName, "%s", c.name);
        info.level = 90;
        info.strength = 500;
        info.money = 1234;
        const sCHAR_INFO charInfo = MakeCharInfo(info, c.serial, 0, 0, 0);
        const BYTE* charInfoBytes = reinterpret_cast<const BYTE*>(&charInfo);
        const Message m(charInfoBytes, charInfoBytes + sizeof charInfo);
        const int handled = nHandledClientMessages, dropped = nDroppedClientMessages;
        ASSERT_TRUE(s.client.SendWrapped(m));
        ASSERT_TRUE(
            Pump([&] { return nHandledClientMessages != handled || nDroppedClientMessages != dropped; }));
        EXPECT_EQ(nHandledClientMessages != handled, c.taken);
        EXPECT_EQ(p->CharInfo.money, c.taken ? 1234 : 0);
        EXPECT_EQ(p->CharInfo.level, 1) << "held";
        EXPECT_EQ(p->CharInfo.strength, 20) << "held";
        EXPECT_STREQ(p->CharInfo.szName, "Hero");
    }
}

// The values the server clamps a player's attacks to are its own from the start of play: a new
// character's bare level 1 while its client names no class, then its computation of the accepted
// record, and of the loaded record at entry. What the client states of them never counts.
TEST_F(LoginTest, TheHeldValuesAreTheServersOwnFromEntryOnWhateverTheClientStates) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    const auto sendAttack = [&](Session& s, rsPLAYINFO* p, int16_t low, int16_t high) {
        smUNITINFO info{};
        std::snprintf(info.szName, sizeof info.szName, "Hero");
        info.attackMin = low;
        info.attackMax = high;
        info.critical = 3;
        const sCHAR_INFO charInfo = MakeCharInfo(info, p->dwSerial, 0, 0, 0);
        const BYTE* charInfoBytes = reinterpret_cast<const BYTE*>(&charInfo);
        const Message m(charInfoBytes, charInfoBytes + sizeof charInfo);
        const int handled = nHandledClientMessages;
        ASSERT_TRUE(s.client.SendWrapped(m));
        ASSERT_TRUE(Pump([&] { return nHandledClientMessages != handled; }));
    };
    const auto same = [](const PlayerAttackValues& v, const sCHARACTER_VALUES& want) {
        return v.attackMin == want.attackMin && v.attackMax == want.attackMax &&
               v.critical == want.critical && v.weightLimit == want.weightLimit && v.lifeMax == want.lifeMax;
    };
    // A new character of no class named yet: level 1, nothing carried.
    smUNITINFO bare{};
    bare.level = 1;
    sCHARACTER_VALUES fresh = {};
    ComputeCharacterValues(&bare, nullptr, &fresh);
    // The record of the first save, claiming an attack of 900: computed here before the server
    // computes it (the rules' state is the process's).
    const std::vector<uint8_t> saved = SaveRecord("Hero", 1, 2, 4321, 900);
    sCHARACTER_VALUES stored = {};
    ComputeCharacterValues(&reinterpret_cast<const sCHAR_RECORD*>(saved.data())->info,
                           reinterpret_cast<const sCHAR_RECORD*>(saved.data()), &stored);
    ASSERT_LT(stored.attackMax, 900);
    {
        Session s = InGame("alice", "pw", "Hero");
        rsPLAYINFO* p = PlayerOf(s.joined);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(same(*AttackValuesOf(p), fresh)) << "a new character: the server's bare level 1";
        ASSERT_NO_FATAL_FAILURE(sendAttack(s, p, 7, 12));
        EXPECT_TRUE(same(*AttackValuesOf(p), fresh)) << "the client's word does not count";
        ASSERT_EQ(Save(s, "Hero", 1, 2, 4321, 900), 1);
        EXPECT_TRUE(same(*AttackValuesOf(p), stored)) << "the server's computation of the stored record";
        ASSERT_NO_FATAL_FAILURE(sendAttack(s, p, 500, 900));
        EXPECT_TRUE(same(*AttackValuesOf(p), stored));
        closesocket(s.joined.s);
        clients.clear();
        ASSERT_TRUE(Pump([&] { return RecordFile("Hero").size() >= 5000u; }));
    }
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start());
    Session s = Open();
    ASSERT_EQ(Login(s, "alice", "pw").size(), 2u);
    Enter(s, "Hero");
    rsPLAYINFO* p = PlayerOf(s.joined);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(same(*AttackValuesOf(p), stored)) << "computed from the loaded record, before any save";
}

// A character made on this login has no record: once its client names the class, the server holds
// the values of that class's new character (level 1, the class's starting stats, nothing carried)
// whatever attack the client states, until the first save stores a record of its own.
TEST_F(LoginTest, ANewCharacterHoldsTheValuesOfItsClassAtLevelOneUntilItsFirstSave) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    const auto same = [](const PlayerAttackValues& v, const sCHARACTER_VALUES& want) {
        return v.attackMin == want.attackMin && v.attackMax == want.attackMax &&
               v.critical == want.critical && v.weightLimit == want.weightLimit && v.lifeMax == want.lifeMax;
    };
    sCHARACTER_VALUES fighter = {}, magician = {}, stored = {};
    ASSERT_EQ(ComputeNewCharacterValues(1, &fighter), 1);
    ASSERT_EQ(ComputeNewCharacterValues(7, &magician), 1);
    EXPECT_EQ(ComputeNewCharacterValues(0, &stored), 0) << "no class, no starting stats";
    EXPECT_GT(fighter.lifeMax, 0);
    EXPECT_GT(fighter.attackMax, 1) << "more than the bare level 1 of no class";
    EXPECT_NE(fighter.lifeMax, magician.lifeMax);
    const std::vector<uint8_t> saved = SaveRecord("Hero", 1, 7, 4321, 900);
    ComputeCharacterValues(&reinterpret_cast<const sCHAR_RECORD*>(saved.data())->info,
                           reinterpret_cast<const sCHAR_RECORD*>(saved.data()), &stored);

    Session s = InGame("alice", "pw", "Hero");
    rsPLAYINFO* p = PlayerOf(s.joined);
    ASSERT_NE(p, nullptr);
    const auto sendInfo = [&](int classCode) {
        smUNITINFO info{};
        std::snprintf(info.szName, sizeof info.szName, "Hero");
        info.classCode = classCode;
        info.attackMin = 500;
        info.attackMax = 900;
        info.critical = 40;
        const sCHAR_INFO charInfo = MakeCharInfo(info, p->dwSerial, 0, 0, 0);
        const BYTE* charInfoBytes = reinterpret_cast<const BYTE*>(&charInfo);
        const Message m(charInfoBytes, charInfoBytes + sizeof charInfo);
        const int handled = nHandledClientMessages;
        ASSERT_TRUE(s.client.SendWrapped(m));
        ASSERT_TRUE(Pump([&] { return nHandledClientMessages != handled; }));
    };
    ASSERT_NO_FATAL_FAILURE(sendInfo(1));
    EXPECT_TRUE(same(*AttackValuesOf(p), fighter)) << "a new Fighter";
    ASSERT_NO_FATAL_FAILURE(sendInfo(7));
    EXPECT_TRUE(same(*AttackValuesOf(p), magician)) << "the class it names until its first save";
    ASSERT_NO_FATAL_FAILURE(sendInfo(40));
    EXPECT_TRUE(same(*AttackValuesOf(p), magician)) << "a class of no starting stats changes nothing";
    // Its record is on disk before its first save: level 1 of the class it named last, with that
    // class's starting stats.
    char path[RECORD_PATH_SIZE];
    ASSERT_EQ(GetUserDataPath("Hero", path), 1);
    std::vector<uint8_t> held(CHAR_RECORD_SIZE);
    ASSERT_GT(rsReadRecordFile(path, held.data()), 0);
    const sCHAR_RECORD& first = *reinterpret_cast<const sCHAR_RECORD*>(held.data());
    EXPECT_STREQ(first.info.szName, "Hero");
    EXPECT_EQ(first.info.level, 1);
    EXPECT_EQ(first.info.classCode, 7);
    EXPECT_EQ(first.info.spirit, StartingStatsOf(7)[1]);
    EXPECT_EQ(first.itemCount, 0);
    ASSERT_EQ(Save(s, "Hero", 1, 7, 4321, 900), 1);
    EXPECT_TRUE(same(*AttackValuesOf(p), stored));
    ASSERT_NO_FATAL_FAILURE(sendInfo(1));
    EXPECT_TRUE(same(*AttackValuesOf(p), stored)) << "a record is stored: its class holds";
}

// A character made is welcomed by the present template: its lines wait in his account's gift
// file, once for each character made; a name refused adds none.
TEST_F(LoginTest, AMadeCharacterFindsThePresentTemplateInItsGifts) {
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::string present = "*\tWA101\t1\t\"A welcome gift\"\t0\r\n";
    ASSERT_EQ(rsWriteDataFile(PRESENT_FILE, present.data(), static_cast<int>(present.size())), 1);
    ASSERT_EQ(AddAccount("alice", "pw"), 1);
    Session s = LoggedIn("alice", "pw");
    auto gifts = [] {
        char path[RECORD_PATH_SIZE];
        if (!GetPostBoxPath("alice", path)) return std::string("no path");
        FILE* f = win_fopen(path, "rb");
        if (!f) return std::string();
        std::string text(4096, '\0');
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
        return text;
    };
    struct Case {
        const char* what;
        const char* name;
        int result;
        std::string gifts;
    } cases[] = {
        {"made", "Hero", 1, present},
        {"refused", "a b", 0, present},
        {"a second made", "Second", 1, present + present},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CharacterRequest(s, MSG_LOGIN_REQUEST_C, "alice", c.name).first, c.result);
        EXPECT_EQ(gifts(), c.gifts);
    }
}

} // namespace
} // namespace server_test
