// The server's own clan web service driven by the game's clan web client, page by page, on a
// loopback port: three players in the game (account11/Hero11, account12/Hero12,
// account13/Hero13), each with the ticket his login would have been given, and the clans kept in the
// test's data folder.
#include "server/clan_web/clan_web_listener.h"

#include "clan/web/clan_web_client.h"
#include "clan/web/clan_web_service.h"
#include "protocol/clan_messages.h"
#include "screens/start_screen_glue.h"
#include "server/clan_web/clan_book.h"
#include "server/clan_web/clan_marks.h"
#include "server/clan_web/clan_pages.h"
#include "server/clan_web/clan_web_tickets.h"
#include "server/record/account_files.h"
#include "server/together_fixture.h"
#include "base/file_replace.h"
#include "gamedata/clan_code.h"
#include "server/rules/castle_siege.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace server_test {
namespace {

// Sent as the server name in the page queries. The upload tests also copy it to ServerGroupName
// and use it as the folder under savedata/clanDATA/ that holds their mark files.
constexpr char SERVER[] = "Harbor";

// The client's ticket global (an atomic), put back after the test.
class ScopedTicket {
  public:
    ScopedTicket() : old_(ClanWebTicket.load()) {}
    ~ScopedTicket() { ClanWebTicket = old_; }
    ScopedTicket(const ScopedTicket&) = delete;
    ScopedTicket& operator=(const ScopedTicket&) = delete;

  private:
    int old_;
};

// The value after key in a reply ("" when absent).
std::string ReplyValue(const std::string& reply, const std::string& key) {
    // The key is given with its "=", and the first place it occurs counts. From
    // "CName=Wolves\r\nCZang=Hero11\r\n" the key "CZang=" gives "Hero11".
    const size_t at = reply.find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    // When no line end follows, find_first_of gives npos and the count becomes huge; substr then
    // stops at the end of the reply, so a last line without a line end is still read whole.
    return reply.substr(start, reply.find_first_of("\r\n", start) - start);
}

// Runs a real service over a real socket against three players in the game, indexed 0 to 2 for
// Hero11 to Hero13. SetUp writes the account files, starts the service and issues one ticket a
// player; a test then picks the acting player with As and calls a client page, whose return value
// is the page's code. Player records are shared with the service, so the helpers that touch them
// hold the server's update lock.
class ClanWebServiceTest : public TogetherTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(Enter(3));
        for (int i = 0; i < 3; ++i) {
            // A second character of each account that is not in the game.
            WriteAccount(P(i)->szID, {P(i)->szName, "Alt" + std::to_string(11 + i)});
            // Every player starts at the lowest level that may found a clan, so Make works for
            // each of them unless a test lowers the level.
            P(i)->CharInfo.level = CLAN_FOUND_LEVEL;
        }
        StartService();
        EnterServerUpdate();
        for (int i = 0; i < 3; ++i)
            tickets[i] = IssueClanWebTicket(P(i));
        LeaveServerUpdate();
    }
    // The reverse of SetUp: the service stops first, so no page is left running when the tickets
    // are forgotten and the game those pages read is taken down.
    void TearDown() override {
        StopClanWebService();
        ForgetClanWebTickets();
        TogetherTest::TearDown();
    }

    void StartService() {
        // Port 0 lets the system pick a free port, so the real one is read back and the client
        // pointed at it. A test that restarts the service must come through here again, because
        // the new port may differ.
        ASSERT_EQ(StartClanWebServiceAt("127.0.0.1", 0, CLAN_BOOK_FILE), 1);
        host = "127.0.0.1:" + std::to_string(ClanWebServicePort());
        client.SetHost(host.c_str(), ClanWebServicePort());
        client.SetImageHost(host.c_str(), ClanWebServicePort());
    }

    static void WriteAccount(const char* id, const std::vector<std::string>& names) {
        // Zeroed, so the name slots that are not filled stay empty. The caller must not pass more
        // names than the file has slots; a name too long for its slot is cut by snprintf.
        sACCOUNT_FILE file{};
        std::memcpy(file.tailId, ACCOUNT_TAIL_ID, sizeof ACCOUNT_TAIL_ID);
        std::snprintf(file.accountId, sizeof file.accountId, "%s", id);
        for (size_t i = 0; i < names.size(); ++i)
            std::snprintf(file.names[i], sizeof file.names[i], "%s", names[i].c_str());
        char path[RECORD_PATH_SIZE];
        ASSERT_TRUE(GetUserInfoPath(id, path));
        // The folders have to exist before the file can be written into them.
        ASSERT_TRUE(MakeFoldersOf(path));
        ASSERT_TRUE(WriteFileReplacing(path, &file, sizeof file));
    }

    // Player i's client: his account, character and ticket.
    const char* Id(int i) { return P(i)->szID; }
    const char* Name(int i) { return P(i)->szName; }
    // The ticket is one global, so it stays player i's until the next As. Member, Make and Join
    // switch it too, which is why tests call As again after them.
    void As(int i) { ClanWebTicket = tickets[i]; }

    // Asks how the service sees a character: 0 in no clan, 1 a member, 2 the chief, 5 the sub
    // chief, 100 refused. A null name means the character in the game; another name is asked for
    // with player i's own id and ticket.
    int Member(int i, std::string* reply = nullptr, const char* name = nullptr) {
        As(i);
        char out[WEB_STORED_REPLY_SIZE] = {};
        const int code = client.isClanMember(Id(i), SERVER, name ? name : Name(i), out, sizeof out);
        if (reply) *reply = out;
        return code;
    }
    // Founds a clan as player i's character in the game, with a fixed note. The level sent is the
    // one in the server's record, so a refusal for level never comes from the two disagreeing.
    int Make(int i, const char* clan, std::string* reply = nullptr) {
        As(i);
        char out[WEB_STORED_REPLY_SIZE] = {};
        const int code = client.makeClan(Id(i), SERVER, Name(i), clan, "설명없음.", 1, P(i)->CharInfo.level,
                                         out, sizeof out);
        if (reply) *reply = out;
        return code;
    }
    // The player accepts the chief's invitation in the game, through the server's intake.
    void Accept(int chief, int i) {
        // An acceptance answers an invitation, so both events go through, in this order and with
        // the two players' numbers swapped: the chief's invitation to player i, then player i's
        // answer back to the chief.
        const sCLAN_EVENT invite =
            MakeClanEvent(11 + i, CLAN_EVENT_INVITE, 11 + chief, Id(chief), "Wolves", 84);
        ASSERT_TRUE(SendFrom(chief, MessageOf(invite)));
        const sCLAN_EVENT accept = MakeClanEvent(11 + chief, CLAN_EVENT_ACCEPT, 11 + i, Id(i), Name(i), 84);
        ASSERT_TRUE(SendFrom(i, MessageOf(accept)));
    }
    // The chief's client enters the member, so the ticket, id and first name are the chief's. The
    // codes are 1 joined, 0 no acceptance from that player, 2 in a clan already, 4 the clan is
    // full.
    int Join(int chief, int i) {
        As(chief);
        return client.joinClanMember(Id(chief), SERVER, Name(chief), "Wolves", Name(i), Id(i), 40, 1, 40,
                                     "0");
    }
    // Hero11 founds Wolves; Hero12 joins it.
    void FoundWolves() {
        // Afterwards Hero13 stands in no clan and the ticket in use is Hero11's, because Join ends
        // as the chief.
        ASSERT_EQ(Make(0, "Wolves"), 1);
        ASSERT_NO_FATAL_FAILURE(Accept(0, 1));
        ASSERT_EQ(Join(0, 1), 1);
    }
    // Sends bytes the client would not build itself and returns everything the service answers,
    // status line and headers included; the result is empty when the connection fails.
    std::string Raw(const std::string& request);
    // The server's copy of player i's gold, read and set under the update lock the pages run under.
    void SetGold(int i, int32_t gold) {
        EnterServerUpdate();
        P(i)->nMoney = gold;
        LeaveServerUpdate();
    }
    int32_t Gold(int i) {
        EnterServerUpdate();
        const int32_t gold = P(i)->nMoney;
        LeaveServerUpdate();
        return gold;
    }

    // Members are built in this order and destroyed in reverse, so the guards stand before the
    // client exists and outlast it. The fixture is built before SetUp runs, so ticketGuard holds
    // the value from before any ticket of the test.
    testing_support::ScopedBytes<decltype(savedHost)> savedHostGuard{savedHost};
    testing_support::ScopedValue<int> savedPortGuard{savedPort};
    ScopedTicket ticketGuard;
    WebDBClient client;
    std::string host;
    int32_t tickets[3] = {};
};

TEST_F(ClanWebServiceTest, TheMembershipPageAnswersOnlyForTheTicketsAccountAndItsCharacters) {
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    // The codes keep two cases apart: a character of the ticket's own account that has no clan
    // gives 0, while a name or an id belonging to another account gives 100, even though that
    // character is a chief.
    struct Case {
        const char* what;
        int as;             // whose ticket
        const char* userId; // the query's user id (null: his own)
        const char* name;   // the query's character (null: his own)
        int code;
    } cases[] = {
        {"the chief", 0, nullptr, nullptr, 2},
        {"a member", 1, nullptr, nullptr, 1},
        {"no clan", 2, nullptr, nullptr, 0},
        {"the account's character out of the game", 0, nullptr, "Alt11", 0},
        {"another account's character", 2, nullptr, "Hero11", 100},
        {"another account's id with this ticket", 2, "account11", "Hero11", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        As(c.as);
        char out[WEB_STORED_REPLY_SIZE] = {};
        EXPECT_EQ(client.isClanMember(c.userId ? c.userId : Id(c.as), SERVER, c.name ? c.name : Name(c.as),
                                      out, sizeof out),
                  c.code);
        // Both the chief and the plain member get the clan's details. The member count includes
        // the chief: Hero11 and Hero12 make 2.
        if (c.code == 1 || c.code == 2) {
            EXPECT_EQ(ReplyValue(out, "CName="), "Wolves");
            EXPECT_EQ(ReplyValue(out, "CZang="), "Hero11");
            EXPECT_EQ(ReplyValue(out, "CMCnt="), "2");
            EXPECT_EQ(ReplyValue(out, "CStats="), "1");
        }
    }
    // Flipping the lowest bit gives a number that is surely not Hero11's ticket, while id and name
    // stay right, so only the ticket can cause the refusal.
    ClanWebTicket = tickets[0] ^ 1;
    char out[WEB_STORED_REPLY_SIZE] = {};
    EXPECT_EQ(client.isClanMember(Id(0), SERVER, Name(0), out, sizeof out), 100) << "a wrong ticket";
}

TEST_F(ClanWebServiceTest, FoundingAClanChecksTheFounderTheNameAndOneClanACharacter) {
    P(2)->CharInfo.level = CLAN_FOUND_LEVEL - 1;
    // The rows build on each other and must keep their order. The fifth founds Wolves, which makes
    // the name taken in the sixth and Hero11 a clan's chief in the seventh; the eighth leaves
    // Hero12 a chief, which the isCheckClanJang loop below counts on.
    struct Case {
        const char* what;
        int as;
        const char* clan;
        int code;
    } cases[] = {
        {"below the founding level (the server's copy)", 2, "Hawks", 101},
        {"a blank in the name", 0, "Grey Wolves", 0},
        {"a path in the name", 0, "..\\Wolves", 0},
        {"thirteen letters", 0, "Wolvesandmore", 0},
        {"founded", 0, "Wolves", 1},
        {"the name taken, in other letters", 1, "WOLVES", 2},
        {"the founder in a clan already", 0, "Hawks", 3},
        {"a name of wide letters", 1, "Sói", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string reply;
        EXPECT_EQ(Make(c.as, c.clan, &reply), c.code);
        if (c.code == 1) EXPECT_EQ(ReplyValue(reply, "CIMG=").size(), 10u) << reply;
    }
    // Only the character in the game founds, with his own ticket.
    As(2);
    char out[WEB_STORED_REPLY_SIZE];
    // Hero13's record is still one level short and the query claims 90, yet the answer is 100 and
    // not 101: who is asking is settled before the level is looked at.
    EXPECT_EQ(client.makeClan(Id(2), SERVER, "Alt13", "Hawks", "", 1, 90, out, sizeof out), 100);
    As(0);
    EXPECT_EQ(client.makeClan(Id(2), SERVER, Name(2), "Hawks", "", 1, 90, out, sizeof out), 100);

    // This page's sense is the reverse of founding: 1 means the name cannot be used, either
    // because it is taken in any mix of capitals or because it is not allowed, and 0 means it is
    // free.
    struct NameCase {
        const char* name;
        int code;
    } names[] = {{"Wolves", 1}, {"wolves", 1}, {"Hawks", 0}, {"a/b", 1}};
    for (const NameCase& n : names) {
        SCOPED_TRACE(n.name);
        As(2);
        EXPECT_EQ(client.isCheckClanName(n.name, SERVER), n.code);
    }
    ClanWebTicket = 0;
    EXPECT_EQ(client.isCheckClanName("Hawks", SERVER), 100) << "no ticket";
    // The page gives 1 when the account has a chief. Hero11 founded Wolves and Hero12 the clan in
    // the last row of the table, so indexes 0 and 1 give 1 and Hero13 gives 0.
    for (int i = 0; i < 3; ++i) {
        As(i);
        EXPECT_EQ(client.isCheckClanJang(Id(i), SERVER), i < 2 ? 1 : 0) << i;
    }
    As(2);
    EXPECT_EQ(client.isCheckClanJang(Id(0), SERVER), 100);
}

TEST_F(ClanWebServiceTest, AMemberJoinsOnlyAfterHeAcceptedTheChiefsInvitation) {
    ASSERT_EQ(Make(0, "Wolves"), 1);
    EXPECT_EQ(Join(0, 1), 0) << "no invitation accepted";
    ASSERT_NO_FATAL_FAILURE(Accept(0, 2));
    EXPECT_EQ(Join(0, 1), 0) << "Hero13 accepted, not Hero12";
    As(1);
    // Hero12 sends his own valid ticket and names himself as chief for a player who did accept.
    // The refusal leaves Hero13's acceptance standing, as the next Join shows.
    EXPECT_EQ(client.joinClanMember(Id(1), SERVER, Name(1), "Wolves", Name(2), Id(2), 40, 1, 40, "0"), 100)
        << "not the chief";
    EXPECT_EQ(Join(0, 2), 1);
    EXPECT_EQ(Member(2), 1);
    EXPECT_EQ(Join(0, 2), 2) << "in a clan already";
}

TEST_F(ClanWebServiceTest, AFullClanTakesNoOneMore) {
    // The clans are read when the service starts, so it is stopped before the file is replaced and
    // started again after. The tickets from SetUp outlive the restart, since only TearDown forgets
    // them.
    StopClanWebService();
    sCLAN clan;
    clan.name = "Wolves";
    clan.chief = "Hero11";
    clan.mark = CLAN_FIRST_MARK;
    // The chief is kept apart from the members, so this list is full with CLAN_MEMBERS_MAX names
    // besides him. The next mark number is one above the mark used, because the file's text is
    // refused otherwise.
    for (int i = 0; i < CLAN_MEMBERS_MAX; ++i)
        clan.members.push_back("Member" + std::to_string(i));
    const std::string text = ClanBook::Format({clan}, CLAN_FIRST_MARK + 1);
    game.dir().write("DataServer/Clans.dat", text);
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(Accept(0, 1));
    // Hero12 has truly accepted, so the 4 comes from the full list and cannot be the missing
    // invitation, which would give 0.
    EXPECT_EQ(Join(0, 1), 4);
    EXPECT_EQ(Member(1), 0);
}

TEST_F(ClanWebServiceTest, LeavingBanishingHandingOverAndBreakingUp) {
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    ASSERT_NO_FATAL_FAILURE(Accept(0, 2));
    ASSERT_EQ(Join(0, 2), 1);
    As(1);
    EXPECT_EQ(client.Banishiment(Id(1), SERVER, Name(1), "Wolves", "clwon1=Hero13"), 100) << "not the chief";
    As(0);
    EXPECT_EQ(client.Banishiment(Id(0), SERVER, Name(0), "Wolves", "clwon1=Nobody"), 0);
    // The names travel as numbered fields joined by "&". The chief's own name in the list is
    // passed over without failing the page: Hero13 is put out, Hero11 stays, and the code is still
    // 1.
    EXPECT_EQ(client.Banishiment(Id(0), SERVER, Name(0), "Wolves", "clwon1=Hero13&clwon2=Hero11"), 1);
    EXPECT_EQ(Member(2), 0);
    EXPECT_EQ(Member(0), 2) << "the chief is not banished";

    As(0);
    EXPECT_EQ(client.Secession(Id(0), SERVER, Name(0), "Wolves"), 2) << "the chief does not leave";
    As(2);
    EXPECT_EQ(client.Secession(Id(2), SERVER, Name(2), "Wolves"), 0) << "not in it";
    EXPECT_EQ(client.Secession(Id(1), SERVER, Name(1), "Wolves"), 100) << "another's ticket";

    // The chief hands the clan to Hero12, then Hero12 breaks it up.
    SetGold(0, CLAN_HAND_OVER_PRICE);
    As(1);
    // LeaveClan names the clan and the member who is to become chief, but not who is asking, so
    // the page knows the caller by his ticket alone.
    EXPECT_EQ(client.LeaveClan("Wolves", Name(1), SERVER), 100) << "the ticket's player is not the chief";
    As(0);
    EXPECT_EQ(client.LeaveClan("Wolves", Name(2), SERVER), 2) << "not a member";
    EXPECT_EQ(client.LeaveClan("Wolves", Name(1), SERVER), 1);
    EXPECT_EQ(Member(1), 2);
    // Handing over swaps the roles and removes nobody: the old chief stays on as a plain member,
    // and from here the chief's pages refuse him.
    EXPECT_EQ(Member(0), 1);
    As(0);
    EXPECT_EQ(client.RemoveClan(Id(0), SERVER, Name(0), "Wolves"), 100) << "no longer the chief";
    As(1);
    EXPECT_EQ(client.RemoveClan(Id(1), SERVER, Name(1), "Wolves"), 1);
    EXPECT_EQ(Member(0), 0);
    EXPECT_EQ(Member(1), 0);
    As(0);
    EXPECT_EQ(client.Secession(Id(0), SERVER, Name(0), "Wolves"), 0) << "gone";
}

TEST_F(ClanWebServiceTest, TheHandOverIsPaidFromTheChiefsOwnGoldOnlyWhenTheClanChangesHands) {
    // With the price as P: P - 1 is refused with 102 and stays P - 1; P towards a player outside
    // the clan gives 2 and stays P; P towards the member leaves 0; P + 7 leaves 7.
    struct Case {
        int32_t gold;
        const char* to; // the member named, or another player
        int code;
        int32_t goldAfter;
        int newChief; // the player who is chief afterwards
    };
    const Case cases[] = {
        {CLAN_HAND_OVER_PRICE - 1, "Hero12", 102, CLAN_HAND_OVER_PRICE - 1, 0},
        {CLAN_HAND_OVER_PRICE, "Hero13", 2, CLAN_HAND_OVER_PRICE, 0}, // not a member: nothing is paid
        {CLAN_HAND_OVER_PRICE, "Hero12", 1, 0, 1},
        {CLAN_HAND_OVER_PRICE + 7, "Hero12", 1, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " with " + std::to_string(c.gold));
        // Each row founds the clan afresh, which needs both players free of a clan and the name
        // unused; the end of the row sees to that.
        ASSERT_NO_FATAL_FAILURE(FoundWolves());
        SetGold(0, c.gold);
        // Starting the new chief at zero makes any charge to him, or any gold passed to him, show
        // up as something other than 0.
        SetGold(1, 0);
        As(0);
        EXPECT_EQ(client.LeaveClan("Wolves", c.to, SERVER), c.code);
        EXPECT_EQ(Gold(0), c.goldAfter);
        EXPECT_EQ(Gold(1), 0) << "the new chief pays nothing";
        EXPECT_EQ(Member(c.newChief), 2);
        As(c.newChief);
        // Broken up by whoever is chief after this row. Were the clan left standing, the next
        // FoundWolves would fail because its founder is in a clan already.
        ASSERT_EQ(client.RemoveClan(Id(c.newChief), SERVER, Name(c.newChief), "Wolves"), 1);
    }
}

TEST_F(ClanWebServiceTest, AClanLineReachesTheClansMembersInTheGameAndNoOneElse) {
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    // Throws away what founding and joining sent to the players, so that each row compares only
    // what its own line brought.
    DrainAll();
    // heard is indexed by listener, and the speaker hears his own line. The lists are compared
    // whole, so a notice sent twice or to the wrong player fails the row.
    struct Case {
        int speaker;
        const char* line;
        std::vector<Notice> heard[3];
    } cases[] = {
        {1,
         "/CLAN> evening all",
         {{{NOTICE_KIND_CLAN, 0, "Hero12: evening all"}},
          {{NOTICE_KIND_CLAN, 0, "Hero12: evening all"}},
          {}}},
        // Whatever name the client puts in the line, the server writes the speaker's.
        {0,
         "/CLAN> Hero13: hi",
         {{{NOTICE_KIND_CLAN, 0, "Hero11: Hero13: hi"}}, {{NOTICE_KIND_CLAN, 0, "Hero11: Hero13: hi"}}, {}}},
        // Outside a clan, or with nothing said, the line goes nowhere.
        {2, "/CLAN> anyone?", {{}, {}, {}}},
        {0, "/CLAN> ", {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(Say(c.speaker, c.line));
        EXPECT_EQ(P(c.speaker)->szChat[0], 0) << "not said aloud";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(NoticesOf(Got(i)), c.heard[i]) << i;
    }
}

TEST_F(ClanWebServiceTest, TheSubChiefPagesActOnlyForTheChiefInTheGame) {
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    // The rows run in sequence on one clan: 1 is a change made, 2 means nothing to change or the
    // chief himself, 0 a name outside the clan. "Again" gives 2 only because the row before
    // appointed Hero12.
    struct Case {
        const char* what;
        bool appoint;
        const char* name;
        int code;
    } cases[] = {
        {"the chief himself", true, "Hero11", 2},
        {"a member", true, "Hero12", 1},
        {"again", true, "Hero12", 2},
        {"no clan", true, "Hero13", 0},
        {"a member who is not", false, "Hero11", 2},
        {"released", false, "Hero12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.appoint ? client.AppointSubChip(SERVER, c.name) : client.ReleaseSubChip(SERVER, c.name),
                  c.code);
        // The change is read back through the membership page, where a sub chief is 5 and a
        // released one is 1 again.
        if (c.code == 1) EXPECT_EQ(Member(1), c.appoint ? 5 : 1);
    }
    // The fixed ticket these pages carry proves nothing: without the chief in the game, nothing.
    P(0)->bInGame = 0;
    // Hero12 was released by the last row, so appointing him would give 1 if the chief were in the
    // game; his absence is all that turns it into 100.
    EXPECT_EQ(client.AppointSubChip(SERVER, "Hero12"), 100);
    P(0)->bInGame = 1;
}

TEST_F(ClanWebServiceTest, TheClanDataFlagsAndMarkInformation) {
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    std::string reply;
    ASSERT_EQ(Member(0, &reply), 2);
    const std::string mark = ReplyValue(reply, "CIMG=");
    // A member's account reads the list under the chief's name; another account does not.
    As(1);
    char out[WEB_STORED_REPLY_SIZE] = {};
    // The name sent is the chief whose list is wanted, while id and ticket say who asks. The
    // answers are 1 with the list, 100 when the asker is not of that clan, and 0 when the named
    // character heads none, as with Hero13.
    EXPECT_EQ(client.read_ClanData(Id(1), SERVER, "Hero11", out, sizeof out), 1);
    // The chief comes first in the list, then the members.
    EXPECT_NE(std::string(out).find("CMem=Hero11\r\nCMem=Hero12\r\n"), std::string::npos) << out;
    As(2);
    EXPECT_EQ(client.read_ClanData(Id(2), SERVER, "Hero11", out, sizeof out), 100);
    EXPECT_EQ(client.read_ClanData(Id(2), SERVER, "Hero13", out, sizeof out), 0);

    EXPECT_EQ(client.ReadClanInfo(mark.c_str(), out, sizeof out), 1);
    EXPECT_EQ(ReplyValue(out, "CName="), "Wolves");
    EXPECT_EQ(client.ReadClanInfo("1999999999", out, sizeof out), 0);

    As(1);
    EXPECT_EQ(client.isPFlag(Id(1), "Wolves", Name(1), SERVER, "100", "1"), 1);
    EXPECT_EQ(client.CheckKFlag(Id(1), "Wolves", Name(1), SERVER, "200", "1"), 1);
    EXPECT_EQ(client.isPFlag(Id(1), "Wolves", Name(1), SERVER, "1;x", "1"), 0) << "not a flag value";
    As(2);
    EXPECT_EQ(client.isPFlag(Id(2), "Wolves", Name(2), SERVER, "1", "1"), 0) << "not a member";
    EXPECT_EQ(client.isPFlag(Id(1), "Wolves", Name(1), SERVER, "1", "1"), 100) << "another's ticket";
    ASSERT_EQ(Member(0, &reply), 2);
    // Only the first value was taken: "1;x" and the two tries with Hero13's ticket left it alone,
    // and the 200 sent through CheckKFlag did not land in this field.
    EXPECT_EQ(ReplyValue(reply, "CPFlag="), "100");

    As(0);
    // Neither of these two calls names a player, so the chief is recognised by the ticket set just
    // above.
    EXPECT_EQ(client.WarhouseRight("Wolves", "1100"), 1);
    EXPECT_EQ(client.updateFlag("Wolves"), 1);
    As(1);
    EXPECT_EQ(client.WarhouseRight("Wolves", "1111"), 100) << "not the chief";

    // The member-name check (no ticket): a character in the game that stands in no clan may join.
    EXPECT_EQ(client.CheckClanMemberName(SERVER, "Hero13"), 1);
    EXPECT_EQ(client.CheckClanMemberName(SERVER, "Hero12"), 0);
    EXPECT_EQ(client.CheckClanMemberName(SERVER, "Alt13"), 0) << "not in the game";
    // The notice board (no ticket): the character must be in the game; no clan runs the castle.
    char board[256] = {};
    // The return value is 0 whether or not the page refuses; the outcome stands in the text, as
    // fields closed by "|".
    EXPECT_EQ(client.Sod2Info(Id(0), Name(0), SERVER, 1, board, sizeof board), 0);
    EXPECT_STREQ(board, "Code=0|");
    // Hero12's id is paired with Hero11's name. Both are in the game, but they do not belong
    // together, so the text carries 100.
    EXPECT_EQ(client.Sod2Info(Id(1), Name(0), SERVER, 1, board, sizeof board), 0);
    EXPECT_STREQ(board, "Code=100|");
}

// The notice board names the clan that holds the castle, with the castle's tax; the withdrawal
// (code 4) is offered only to the one the server lets take the treasury.
TEST_F(ClanWebServiceTest, TheNoticeBoardShowsTheClanThatHoldsTheCastle) {
    testing_support::ScopedBytes<CastleSiegeState> siege{CastleSiege};
    As(0);
    char out[WEB_STORED_REPLY_SIZE] = {};
    // Make always sends its own fixed note, so the clan is founded directly here with a note that
    // tries to slip in a "Code=4" field.
    ASSERT_EQ(client.makeClan(Id(0), SERVER, Name(0), "Wolves", "Hold|Code=4", 1, P(0)->CharInfo.level, out,
                              sizeof out),
              1);
    ASSERT_NO_FATAL_FAILURE(Accept(0, 1));
    ASSERT_EQ(Join(0, 1), 1);
    std::string reply;
    ASSERT_EQ(Member(0, &reply), 2);
    const std::string mark = ReplyValue(reply, "CIMG=");
    // The castle stores its owner as a normalized clan code, which is derived from the clan's mark
    // number; the number in the reply has to go through the same function before the two can be
    // compared.
    const int32_t code = NormalizeClanCode(static_cast<int32_t>(std::stoll(mark)));
    const auto board = [&](int i) {
        char page[512] = {};
        EXPECT_EQ(client.Sod2Info(Id(i), Name(i), SERVER, 1, page, sizeof page), 0);
        return std::string(page);
    };
    EXPECT_EQ(board(0), "Code=0|") << "nobody holds the castle";
    CastleSiege.ownerClan = code;
    CastleSiege.currentTax = 7;
    // The note loses the "|" that would cut the page into a field of its own.
    const std::string shown =
        "|CName=Wolves|CZang=" + std::string(Name(0)) + "|CNote=HoldCode=4|CIMG=" + mark + "|CTax=7|";
    // Two things are needed together: the code of the clan that holds the castle and the
    // operator's level. Either alone gives Code=0, and being chief adds nothing, as the member's
    // row shows. The rest of the page is the same for everyone.
    struct Case {
        const char* what;
        int player;
        int32_t clan;
        int admin;
        const char* code;
    } cases[] = {
        {"the chief the operator made the treasury's hand", 0, code, 1, "Code=4"},
        {"the chief alone", 0, code, 0, "Code=0"},
        {"a member the operator made the treasury's hand", 1, code, 1, "Code=4"},
        {"an administrator of no clan", 2, 0, 1, "Code=0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The pages read the player records under this lock, so both fields change together before
        // the next page is asked for.
        EnterServerUpdate();
        P(k.player)->nClanCode = k.clan;
        P(k.player)->nAdminLevel = k.admin;
        LeaveServerUpdate();
        EXPECT_EQ(board(k.player), k.code + shown);
    }
}

TEST_F(ClanWebServiceTest, TheMarkIsServedAndTheChiefsUploadReplacesItWhole) {
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    std::string reply;
    ASSERT_EQ(Member(0, &reply), 2);
    const std::string first = ReplyValue(reply, "CIMG=");
    // The image is taken by the count of bytes read, because a bitmap may hold zero bytes that
    // would end a C string early.
    const auto fetch = [&](const std::string& number, std::string* image) {
        std::vector<char> buffer(WEB_MARK_BUFFER_SIZE);
        int read = 0;
        const std::string url = "http://" + host + "/ClanContent/" + number + ".bmp";
        if (!HttpGetBinary(url.c_str(), buffer.data(), static_cast<int>(buffer.size()), &read)) return false;
        image->assign(buffer.data(), static_cast<size_t>(read));
        return true;
    };
    std::string image;
    ASSERT_TRUE(fetch(first, &image));
    EXPECT_TRUE(IsStorableClanMark(image.data(), static_cast<int>(image.size())));
    // A number with no mark may fail to fetch or may bring something that is not a mark; either
    // will do, as long as no storable mark comes back.
    EXPECT_FALSE(fetch("1999999999", &image) &&
                 IsStorableClanMark(image.data(), static_cast<int>(image.size())));

    testing_support::ScopedBytes<decltype(ServerGroupName)> server(ServerGroupName);
    std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", SERVER);
    std::string mine = MakePlainClanMark(77);
    game.dir().write(std::string("savedata/clanDATA/") + SERVER + "/mine.bmp", mine);
    game.dir().write(std::string("savedata/clanDATA/") + SERVER + "/junk.bmp", std::string(5000, 'x'));
    // WEB_FETCHED says only that the exchange was completed, not that the image was kept. Whether
    // it was taken shows in the clan's mark number, so that is read after every upload.
    EXPECT_EQ(client.UploadClanImage("junk.bmp"), WEB_FETCHED);
    ASSERT_EQ(Member(0, &reply), 2);
    EXPECT_EQ(ReplyValue(reply, "CIMG="), first) << "not a mark: nothing taken";

    // Two chiefs in the game from this address: the upload names no account, so it is refused.
    ASSERT_EQ(Make(2, "Hawks"), 1);
    EXPECT_EQ(client.UploadClanImage("mine.bmp"), WEB_FETCHED);
    ASSERT_EQ(Member(0, &reply), 2);
    EXPECT_EQ(ReplyValue(reply, "CIMG="), first);
    // With Hawks gone Hero11 is the only chief in the game again, and the same upload that was
    // refused a moment ago is accepted.
    As(2);
    ASSERT_EQ(client.RemoveClan(Id(2), SERVER, Name(2), "Hawks"), 1);

    EXPECT_EQ(client.UploadClanImage("mine.bmp"), WEB_FETCHED);
    ASSERT_EQ(Member(0, &reply), 2);
    const std::string second = ReplyValue(reply, "CIMG=");
    EXPECT_NE(second, first) << "a new number, so that every client fetches it";
    ASSERT_TRUE(fetch(second, &image));
    EXPECT_EQ(image, mine);
}

// The castle is held by its clan's code, which is the clan's mark: a new mark keeps the castle
// with the clan, in memory and in the castle file; another clan's new mark leaves the owner alone.
TEST_F(ClanWebServiceTest, AClanThatHoldsTheCastleKeepsItUnderItsNewMark) {
    testing_support::ScopedBytes<CastleSiegeState> siege{CastleSiege};
    testing_support::ScopedBytes<decltype(ServerGroupName)> server(ServerGroupName);
    std::snprintf(ServerGroupName, sizeof ServerGroupName, "%s", SERVER);
    game.dir().write(std::string("savedata/clanDATA/") + SERVER + "/mine.bmp", MakePlainClanMark(77));
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    // Reads the clan's present code through the membership page, so it follows each new mark. It
    // also leaves Hero11's ticket in use.
    const auto code = [&] {
        std::string reply;
        EXPECT_EQ(Member(0, &reply), 2);
        return NormalizeClanCode(static_cast<int32_t>(std::stoll(ReplyValue(reply, "CIMG="))));
    };
    const int32_t OTHER_CLAN = NormalizeClanCode(1999999);
    // The second pass uploads the same picture again and still has to get a new number, so a
    // change of mark really happens in both passes.
    for (const bool wolvesHold : {true, false}) {
        SCOPED_TRACE(wolvesHold ? "Wolves hold the castle" : "another clan holds it");
        const int32_t before = code();
        ASSERT_EQ(SetCastleOwnerClan(wolvesHold ? before : OTHER_CLAN), 1);
        As(0);
        EXPECT_EQ(client.UploadClanImage("mine.bmp"), WEB_FETCHED);
        const int32_t after = code();
        ASSERT_NE(after, before);
        const int32_t owner = wolvesHold ? after : OTHER_CLAN;
        EXPECT_EQ(CastleSiege.ownerClan, owner);
        // Cleared so that the value checked next can only have come from the castle file and not
        // from memory.
        CastleSiege.ownerClan = 0;
        ASSERT_EQ(LoadCastleFile(), 1);
        EXPECT_EQ(CastleSiege.ownerClan, owner) << "the castle file";
    }
}

TEST_F(ClanWebServiceTest, TheClansComeBackFromTheFileAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(FoundWolves());
    // A change made just before the stop, so the restart must bring back the sub chief as well as
    // the clan itself.
    EXPECT_EQ(client.AppointSubChip(SERVER, "Hero12"), 1);
    StopClanWebService();
    ASSERT_NO_FATAL_FAILURE(StartService());
    std::string reply;
    EXPECT_EQ(Member(0, &reply), 2);
    EXPECT_EQ(ReplyValue(reply, "CSubChip="), "Hero12");
    EXPECT_EQ(Member(1), 5);

    // A file that is not a whole clan file is not taken, and not written over.
    StopClanWebService();
    // The first 40 bytes end before the clan's closing line, so the text cannot be parsed. The
    // start then gives 0 and the file must keep exactly these bytes.
    const std::string torn = game.dir().read("DataServer/Clans.dat").substr(0, 40);
    game.dir().write("DataServer/Clans.dat", torn);
    EXPECT_EQ(StartClanWebServiceAt("127.0.0.1", 0, CLAN_BOOK_FILE), 0);
    EXPECT_EQ(game.dir().read("DataServer/Clans.dat"), torn);
}

std::string ClanWebServiceTest::Raw(const std::string& request) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<USHORT>(ClanWebServicePort()));
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char piece[1024];
        // Reads until recv gives 0 or an error, so the service closing the connection is what
        // marks the end of the answer.
        for (int n; (n = recv(s, piece, sizeof piece, 0)) > 0;)
            answer.append(piece, static_cast<size_t>(n));
    }
    closesocket(s);
    return answer;
}

TEST_F(ClanWebServiceTest, TornOversizedAndForeignRequestsAreRefused) {
    // "GET /" is 5 bytes, and the limit less 4 more makes one byte past the limit. The second row
    // sends no body at all: the length it announces is enough to refuse it.
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    } cases[] = {
        {"too large", "GET /" + std::string(CLAN_HTTP_REQUEST_LIMIT - 4, 'a'), "HTTP/1.1 413"},
        {"a body past the bound", "POST / HTTP/1.1\r\nContent-Length: 9000\r\n\r\n", "HTTP/1.1 413"},
        {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400"},
        {"a bad escape", "GET /ServerMain/isClanMember.asp?userid=%zz HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"an unknown page", "GET /etc/passwd HTTP/1.0\r\n\r\n", "HTTP/1.1 404"},
        {"a page", "GET /ServerMain/isCheckClanName.asp?ClName=x HTTP/1.0\r\n\r\n", "HTTP/1.1 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = Raw(c.request);
        // Twelve characters cover the version and the three digits, as in "HTTP/1.1 413". Requests
        // in HTTP/1.0 get an HTTP/1.1 status line too.
        EXPECT_EQ(answer.compare(0, 12, c.status), 0) << answer;
        EXPECT_NE(answer.find("Content-Length: "), std::string::npos);
    }
    // A page called without a ticket is still a 200 at the HTTP level; the refusal is the Code=100
    // in its body.
    EXPECT_NE(Raw(cases[5].request).find("\r\n\r\nCode=100\r\n"), std::string::npos);
    // A torn request (the peer closes half-way) leaves the service answering.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<USHORT>(ClanWebServicePort()));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    send(s, "GET /Server", 11, 0);
    closesocket(s);
    // Hero13 has no clan, so 0 is a proper answer from the page and shows the service still works
    // after the torn request.
    EXPECT_EQ(Member(2), 0);
}

// A peer that never finishes its request is told so once its time is over: the service's clock is
// moved on until the answer comes (a bounded number of times, each waiting a bounded while).
TEST_F(ClanWebServiceTest, ARequestNotWholeInItsTimeIsRefused) {
    // The service's time now moves only when the test moves it, so the limit is reached without
    // waiting it out.
    testing_support::ScopedManualClock clock;
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<USHORT>(ClanWebServicePort()));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    send(s, "GET /Server", 11, 0);
    std::string answer;
    for (int i = 0; i < 50 && answer.empty(); ++i) {
        // One step past the limit may come before the service has taken up the connection and
        // begun timing it, so the step is repeated until an answer arrives.
        plat::ClockAdvance(CLAN_WEB_REQUEST_MS + 1);
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        // Up to 200000 microseconds a round, so 50 rounds wait about ten seconds at most. The set
        // is rebuilt every round because select overwrites it.
        TIMEVAL wait{0, 200000};
        if (select(static_cast<int>(s) + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
        char piece[512];
        for (int n; (n = recv(s, piece, sizeof piece, 0)) > 0;)
            answer.append(piece, static_cast<size_t>(n));
    }
    closesocket(s);
    EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 408"), 0) << answer;
}

TEST_F(ClanWebServiceTest, PastItsConnectionsAPeerIsToldTheServiceIsBusy) {
    std::vector<SOCKET> held;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(static_cast<USHORT>(ClanWebServicePort()));
    // Each connection sends the start of a request and never finishes it, so it keeps its place
    // while the loop fills the rest.
    for (int i = 0; i < CLAN_WEB_PEERS_MAX; ++i) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        send(s, "GET /", 5, 0);
        held.push_back(s);
    }
    // This request is whole and would otherwise be answered, so the 503 can only come from the
    // places being taken.
    EXPECT_EQ(Raw("GET / HTTP/1.0\r\n\r\n").compare(0, 12, "HTTP/1.1 503"), 0);
    for (SOCKET s : held)
        closesocket(s);
}

// The clan file's text, and the names it takes.
TEST(ClanBookTest, TheTextGivesBackTheClansAndRefusesWhatIsNotWhole) {
    // The first clan fills the optional fields and the second leaves note, sub chief and members
    // empty, so both forms go through the text. The gap between their marks is allowed; they only
    // have to lie below the next number.
    sCLAN a;
    a.name = "Wolves";
    a.note = "설명없음.";
    a.chief = "Hero11";
    a.subChief = "Hero12";
    a.members = {"Hero13", "Alt11"};
    a.mark = CLAN_FIRST_MARK;
    a.made = 1700000000;
    a.rights = "1100";
    sCLAN b = a;
    b.name = "Sói";
    b.note.clear();
    b.chief = "Other1";
    b.subChief.clear();
    b.members.clear();
    b.mark = CLAN_FIRST_MARK + 4;
    const std::string text = ClanBook::Format({a, b}, CLAN_FIRST_MARK + 5);
    std::vector<sCLAN> back;
    int64_t next = 0;
    ASSERT_TRUE(ClanBook::Parse(text.data(), text.size(), &back, &next));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(next, CLAN_FIRST_MARK + 5);
    EXPECT_EQ(back[0].members, a.members);
    EXPECT_EQ(back[0].subChief, "Hero12");
    EXPECT_EQ(back[1].name, "Sói");
    // Writing the parsed clans again must give the same bytes, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(ClanBook::Format(back, next), text);

    // Its name is new and its mark lies below the next number, so the only thing wrong is the
    // member "hero13", who is the first clan's Hero13 in other letters.
    sCLAN twice = b;
    twice.name = "Hawks";
    twice.mark = CLAN_FIRST_MARK + 3;
    twice.members = {"hero13"};
    // Each text breaks one rule. In the second, b's mark equals the next number instead of lying
    // below it; the fourth has a slash in the clan's name; the last has good numbers but a "voice"
    // line the format does not know.
    const std::string bad[] = {
        text.substr(0, text.size() - 1),                   // the last line cut
        ClanBook::Format({a, b}, CLAN_FIRST_MARK + 4),     // a mark not below the next
        ClanBook::Format({a, twice}, CLAN_FIRST_MARK + 5), // a character in two clans
        "next_mark 1000000001\nclan\nname a/b\nchief X\nmark 1000000000\nend\n",
        "next_mark 1000000002\nclan\nname A\nchief X\nmark 1000000001\nvoice 1\nend\n",
    };
    for (const std::string& t : bad) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(ClanBook::Parse(t.data(), t.size(), &back, &next));
    }

    // The limit is twelve: "W0lves12abcd" just fits and one letter more does not. The last two are
    // broken UTF-8: a lead byte with nothing after it, and an overlong form of "/", which must not
    // pass as a letter.
    struct Name {
        const char* name;
        bool allowed;
    } names[] = {{"Wolves", true}, {"Sói", true},      {"W0lves12abcd", true}, {"W0lves12abcde", false},
                 {"", false},      {"a b", false},     {"a\\b", false},        {"a.b", false},
                 {"\xC3", false},  {"\xC0\xAF", false}};
    for (const Name& n : names)
        EXPECT_EQ(IsAllowedClanName(n.name), n.allowed) << n.name;
}

} // namespace
} // namespace server_test
