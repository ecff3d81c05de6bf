// Clan invitations through the intake, as the chief's and the invited player's clients send them:
// each reaches the player it names only while it answers an invitation, with the server's own
// name and account of the one who accepts.
#include "server/players/clan_invitations.h"

#include "clan/clan_record.h"
#include "messages/skill_requests.h"
#include "protocol/clan_messages.h"
#include "server/players/server_messages.h"
#include "server/together_fixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace server_test {
namespace {

class ClanInvitationsTest : public TogetherTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(Enter(3));
    }
    // An event as the client's clan requests send it: the sender's serial and account its own.
    bool Event(int from, int to, int kind, const char* text) {
        const sCLAN_EVENT e = MakeClanEvent(11 + to, kind, 11 + from, P(from)->szID, text, 84);
        return SendFrom(from, MessageOf(e));
    }
    struct Seen {
        int kind;
        int32_t sender;
        std::string account, text;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> SeenBy(int i) {
        std::vector<Seen> out;
        for (const Message& m : WithCode(Got(i), MSG_CLAN_EVENT)) {
            sCLAN_EVENT e;
            if (ReadMessage(m.data(), static_cast<int>(m.size()), &e))
                out.push_back({e.kind, e.senderId, e.account, e.text});
        }
        return out;
    }
};

TEST_F(ClanInvitationsTest, AnInvitationAndItsAcceptanceReachOnlyThePlayersTheyName) {
    struct Step {
        const char* what;
        int from, to, kind;
        const char* text;
        std::vector<int> reached; // the players who got an event
        int kindSeen;
        const char* textSeen;
    } steps[] = {
        {"an acceptance of no invitation goes nowhere", 1, 0, CLAN_EVENT_ACCEPT, "Hero12", {}, 0, ""},
        {"the chief invites Hero12", 0, 1, CLAN_EVENT_INVITE, "Wolves", {1}, CLAN_EVENT_INVITE, "Wolves"},
        {"Hero13 cannot accept for him", 2, 0, CLAN_EVENT_ACCEPT, "Hero12", {}, 0, ""},
        // The chief's clan service registers the name the acceptance carries: the server writes it.
        {"Hero12 accepts", 1, 0, CLAN_EVENT_ACCEPT, "Hero13", {0}, CLAN_EVENT_ACCEPT, "Hero12"},
        {"once", 1, 0, CLAN_EVENT_ACCEPT, "Hero12", {}, 0, ""},
        {"another kind goes nowhere", 0, 1, 7, "x", {}, 0, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(Event(s.from, s.to, s.kind, s.text));
        for (int i = 0; i < 3; ++i) {
            const std::vector<Seen> seen = SeenBy(i);
            const bool reached = std::find(s.reached.begin(), s.reached.end(), i) != s.reached.end();
            ASSERT_EQ(seen.size(), reached ? 1u : 0u) << i;
            if (!reached) continue;
            EXPECT_EQ(seen[0], (Seen{s.kindSeen, 11 + s.from, P(s.from)->szID, s.textSeen}));
        }
    }
}

TEST_F(ClanInvitationsTest, AnInvitationGoesOnlyToAPlayerInTheInvitersField) {
    P(1)->nField = 4;
    ASSERT_TRUE(Event(0, 1, CLAN_EVENT_INVITE, "Wolves"));
    EXPECT_TRUE(SeenBy(1).empty());
    ASSERT_TRUE(Event(1, 0, CLAN_EVENT_ACCEPT, "Hero12"));
    EXPECT_TRUE(SeenBy(0).empty());
    // An invited player who leaves takes the invitation with him.
    P(1)->nField = 0;
    ASSERT_TRUE(Event(0, 1, CLAN_EVENT_INVITE, "Wolves"));
    ASSERT_EQ(SeenBy(1).size(), 1u);
    Disconnect(0);
    ASSERT_TRUE(Event(1, 0, CLAN_EVENT_ACCEPT, "Hero12"));
    EXPECT_TRUE(SeenBy(2).empty());
}

// The member list a clan's client sends after its membership changed: each member in the game it
// names is told to read the clan's data again; no one else.
TEST_F(ClanInvitationsTest, AMemberListTellsTheNamedMembersOnly) {
    char rows[4][NAME_LIST_ROW] = {"Hero12", "hero13", "Nobody", "Hero11"};
    BYTE m[NAME_LIST_OVERHEAD + NAME_LIST_AREA];
    const int size = BuildNameList(m, MSG_CLAN_REFRESH, 0, 0, rows[0], 4);
    ASSERT_TRUE(SendFrom(0, Message(m, m + size)));
    struct Case {
        int player;
        size_t told;
    } cases[] = {
        {0, 0}, // the sender himself
        {1, 1},
        {2, 1}, // names are the same whatever the case of their letters
    };
    for (const Case& c : cases) {
        const std::vector<Message> got = WithCode(Got(c.player), MSG_CLAN_REFRESH);
        ASSERT_EQ(got.size(), c.told) << c.player;
        if (c.told) EXPECT_EQ(WordOf(got[0], 8), 11);
    }
}

// A clan's member list as long as a clan holds is read whole: the member named last is told, as
// the client's builder packs the names; a list longer than any clan's is not read.
TEST_F(ClanInvitationsTest, AMemberListOfAWholeClanReachesItsLastMember) {
    static_assert(CLAN_MEMBER_MAX == CLAN_MEMBER_NOTICE_NAMES);
    struct Case {
        int names;
        size_t told;
    } cases[] = {{63, 1}, {64, 1}, {CLAN_MEMBER_MAX, 1}, {CLAN_MEMBER_MAX + 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        std::vector<char> rows(static_cast<size_t>(c.names) * NAME_LIST_ROW, 0);
        for (int i = 0; i + 1 < c.names; ++i)
            std::snprintf(&rows[static_cast<size_t>(i) * NAME_LIST_ROW], NAME_LIST_ROW, "Member%d", i);
        std::snprintf(&rows[static_cast<size_t>(c.names - 1) * NAME_LIST_ROW], NAME_LIST_ROW, "Hero12");
        BYTE m[NAME_LIST_OVERHEAD + NAME_LIST_AREA];
        const int size = BuildNameList(m, MSG_CLAN_REFRESH, 0, 0, rows.data(), c.names);
        ASSERT_EQ(WordOf(Message(m, m + size), 24), c.names) << "the builder packed every name";
        SendFrom(0, Message(m, m + size));
        const std::vector<Message> got = WithCode(Got(1), MSG_CLAN_REFRESH);
        ASSERT_EQ(got.size(), c.told);
        if (c.told) EXPECT_EQ(WordOf(got[0], 8), 11);
        DrainAll();
    }
}

} // namespace
} // namespace server_test
