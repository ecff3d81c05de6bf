// Parties on a running test server, as the members' clients see them: forming through the chat
// invitation and its accept, leaving by request and by disconnect, the new leader, the shares of a
// kill with the check values the client weighs, and the lists a client may send back.
#include "gamedata/item_info.h"
#include "messages/chat_input.h"
#include "net/message_codes.h"
#include "messages/record_messages.h"
#include "messages/skill_requests.h"
#include "server/core/admission.h"
#include "server/core/client_intake.h"
#include "server/core/player_info.h"
#include "server/players/party.h"
#include "server/players/player_messages.h"
#include "server/rules/player_combat_values.h"
#include "server/world/clock_events.h"
#include "server/server_fixture.h"
#include "support/guards.h"
#include "support/loopback_socket.h"
#include "support/message_bytes.h"
#include "support/scripted_client.h"
#include "units/unit.h"
#include "win32.h"

#include <algorithm>
#include <cstddef>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace server_test {
namespace party_test {

using net_test::BytesOf;
using testing_support::ScriptedClient;
using Message = std::vector<BYTE>;
using net_test::CodeOf;

// Reads four bytes at a byte offset counted from the start of the message, header included. The
// copy goes through memcpy because a field inside a byte buffer need not be aligned. The length is
// not checked here, so offset + 4 must lie within the message.
int32_t WordAt(const Message& m, int offset) {
    int32_t v = 0;
    std::memcpy(&v, m.data() + offset, 4);
    return v;
}

// The eight-byte form of WordAt, with the same precondition. It returns a signed value, so the
// tests cast the check values to uint64_t before comparing them.
int64_t Word64At(const Message& m, int offset) {
    int64_t v = 0;
    std::memcpy(&v, m.data() + offset, 8);
    return v;
}

// Copies the matching messages in the order they came. The tests rely on that order when they take
// lists.back() as the newest party list.
std::vector<Message> WithCode(const std::vector<Message>& got, uint32_t code) {
    std::vector<Message> out;
    for (const Message& m : got)
        if (CodeOf(m) == code) out.push_back(m);
    return out;
}

// The texts of the notices among the messages.
std::vector<std::string> Notices(const std::vector<Message>& got) {
    // The text is read from byte 16 up to its terminator, after the two words at 8 and 12 that the
    // party chat test reads.
    std::vector<std::string> out;
    for (const Message& m : WithCode(got, MSG_NOTICE_TEXT))
        out.emplace_back(reinterpret_cast<const char*>(m.data() + 16));
    return out;
}

// The serials of a party list, in order.
std::vector<int32_t> ListSerials(const Message& m) {
    // ReadPartyList gives the number of rows it read. The loop runs up to that number, so rows of
    // the local list that were not filled are never looked at.
    std::vector<int32_t> out;
    sPARTY_LIST list;
    const int n = ReadPartyList(m.data(), static_cast<int>(m.size()), &list);
    for (int i = 0; i < n; ++i)
        out.push_back(list.rows[i].state.id);
    return out;
}

// Runs a server with several players on loopback sockets. Tests either call the party functions
// directly or send a message through SendFrom, then compare the players' records with what Got
// reads from each client. Indexes are used throughout: member i has serial 11 + i and the name
// "Hero" followed by that serial.
class PartyTest : public ServerTest {
  protected:
    // One player as both sides see him: the client end of the socket and the server's record. The
    // pointer is not owned, so a copied Member still names the same record.
    struct Member {
        Client cl;
        rsPLAYINFO* p = nullptr;
    };

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start()); }

    // n players in the game as serials 11, 12, ... at (x, 0) map units, 500 apart, of level 50.
    void Enter(int n) {
        // The places matter to the sharing tests: the first three stand at 0, 500 and 1000 map
        // units, all within 1152 of the first, while a fourth would stand at 1500, out of his
        // reach.
        for (int i = 0; i < n; ++i) {
            Member m;
            m.p = EnterAt(&m.cl, 11 + i, i * 500, 0);
            ASSERT_NE(m.p, nullptr);
            m.p->CharInfo.level = 50;
            // The character data gets the same name as the record, so code reading either one sees
            // the same player.
            std::snprintf(m.p->CharInfo.szName, sizeof m.p->CharInfo.szName, "%s", m.p->szName);
            members.push_back(m);
        }
    }

    rsPLAYINFO* P(int i) { return members[i].p; }
    // Reading consumes: a second call gives only what was sent since the first, so a test that
    // filters by several codes keeps the result in a variable. Wrapped messages come out already
    // unwrapped, which is why CodesAsSent exists beside this.
    std::vector<Message> Got(int i) { return Drain(members[i].cl); }
    void DrainAll() {
        for (size_t i = 0; i < members.size(); ++i)
            Got(static_cast<int>(i));
    }

    // A party led by the first player with the next n - 1 as members; every client drained.
    void Form(int n) {
        // The first two players make the party and the rest are added one at a time, so n is at
        // least 2 and at most the number entered. Form(2) skips the loop.
        ASSERT_EQ(CreateParty(P(0), P(1)), 1);
        for (int i = 2; i < n; ++i)
            ASSERT_EQ(AddPartyMember(P(0), P(i)), 1);
        // The lists and notices caused by forming are thrown away, so a test counts only the
        // messages its own steps cause.
        DrainAll();
    }

    // A party command as the party window's buttons send it.
    static Message Command(int command, int32_t memberSerial) {
        // The bytes of the struct are sent as they stand. Leaving and dissolving concern the
        // sender's own party and pass 0 as the serial.
        const sPARTY_COMMAND m = MakePartyCommand(command, memberSerial);
        const BYTE* p = reinterpret_cast<const BYTE*>(&m);
        return Message(p, p + sizeof m);
    }

    // Sends the message from member i's client and waits until the intake took or dropped it.
    void SendFrom(int i, const Message& m) {
        ScriptedClient& c = clients_[i];
        // The scripted client is made on the member's first send and kept for later ones. The
        // array holds eight, which is also the largest number of players a test here enters.
        if (c.socket() == INVALID_SOCKET) c = ScriptedClient(members[i].cl.s);
        // Both counters are read before the send, so the wait below ends on this message whether
        // it was handled or dropped, and a drop does not hang the test.
        const int handled = nHandledClientMessages, dropped = nDroppedClientMessages;
        ASSERT_TRUE(c.SendWrapped(m));
        ASSERT_TRUE(
            Pump([&] { return nHandledClientMessages != handled || nDroppedClientMessages != dropped; }));
        // A dropped message ends the wait too but fails here. Tests of refused requests therefore
        // show that the intake accepted the message and the party code turned it down.
        EXPECT_EQ(nHandledClientMessages, handled + 1) << std::hex << CodeOf(m);
    }

    // The codes member i's client read before a mark sent now, as they came: each with whether it
    // came wrapped (the client takes a delivered item and the killer's share only wrapped).
    std::vector<std::pair<uint32_t, bool>> CodesAsSent(int i) {
        // The mark is sent last on the same connection, so reading it back shows that everything
        // sent earlier has been read.
        constexpr uint32_t MARK = 0x7E7E0002;
        const Message mark = ScriptedClient::Build(24, MARK);
        std::vector<std::pair<uint32_t, bool>> out;
        if (!P(i)->lpsmSock->Send(mark.data(), 24, 1)) return out;
        for (;;) {
            Message m;
            std::atomic<bool> done{false};
            // The framed read blocks, so it runs on its own thread while this one keeps pumping.
            // The join comes before m is used, because the reader writes it by reference.
            std::thread reader([&] {
                m = net_test::ReadFramed(members[i].cl.s);
                done = true;
            });
            Pump([&] { return done.load(); });
            reader.join();
            // The code occupies bytes 4 to 7, so anything shorter, including an empty result, has
            // none and ends the reading.
            if (m.size() < 8) break;
            uint32_t code = static_cast<uint32_t>(WordAt(m, 4));
            // The upper 16 bits of the code word tell a wrapped message. The real code is then
            // read from the unwrapped copy, for which a buffer of the wrapped size is set aside.
            const bool wrapped = (code & 0xFFFF0000u) == kWrapTag;
            if (wrapped) {
                Message inner(m.size());
                if (!UnwrapMessage(m.data(), inner.data())) break;
                code = static_cast<uint32_t>(WordAt(inner, 4));
            }
            // The mark is compared after any unwrapping, so it is found in either form, and it is
            // left out of the result.
            if (code == MARK) break;
            out.emplace_back(code, wrapped);
        }
        return out;
    }

    // Filled by Enter in serial order: members[0] is serial 11, members[1] is 12, and so on.
    std::vector<Member> members;
    ScriptedClient clients_[8];
};

// The two rounds use the same players, first with the leader leaving and then with the member. The
// second round can form a party only because the first left both without one.
TEST_F(PartyTest, TwoPlayersFormAPartyThroughTheInvitationAndItEndsWhenEitherLeaves) {
    Enter(2);
    for (int leaving : {0, 1}) {
        SCOPED_TRACE(leaving);
        const std::string line = "//party Hero12";
        // The message is as long as the chat header, the text and its terminator, and the copy
        // below writes the terminator too.
        Message chat =
            ScriptedClient::Build(CHAT_MESSAGE_HEADER + static_cast<int>(line.size()) + 1, MSG_CHAT);
        std::memcpy(chat.data() + CHAT_MESSAGE_HEADER, line.c_str(), line.size() + 1);
        ASSERT_NO_FATAL_FAILURE(SendFrom(0, chat));
        const std::vector<Message> invites = WithCode(Got(1), MSG_PROMPT);
        ASSERT_EQ(invites.size(), 1u);
        sPARTY_INVITE invite;
        ASSERT_TRUE(ReadMessage(invites[0].data(), static_cast<int>(invites[0].size()), &invite));
        EXPECT_EQ(invite.inviterId, 11);
        EXPECT_STREQ(invite.name, "Hero11");
        EXPECT_EQ(P(0)->szChat[0], 0) << "the command is not said aloud";

        // The accept carries the inviter's serial, here 11, and nothing about a party: none exists
        // until this message is handled.
        ASSERT_NO_FATAL_FAILURE(SendFrom(1, BytesOf(MakePromptAccept(11))));
        for (int i : {0, 1}) {
            const std::vector<Message> got = Got(i);
            const std::vector<Message> lists = WithCode(got, MSG_PARTY_LIST);
            ASSERT_FALSE(lists.empty());
            // Several lists may have come while the party formed, so the last one is compared,
            // with the leader's row first.
            EXPECT_EQ(ListSerials(lists.back()), (std::vector<int32_t>{11, 12}));
            // A party list is only as long as its rows need, unlike the positions message, which
            // the tests expect at one fixed size.
            EXPECT_EQ(static_cast<int>(lists.back().size()), PartyListSize(2));
            EXPECT_EQ(Notices(got), std::vector<std::string>{"Hero12 vừa gia nhập Party"});
        }
        EXPECT_EQ(P(0)->nPartyRole, PARTY_ROLE_LEADER);
        EXPECT_EQ(P(1)->nPartyRole, PARTY_ROLE_MEMBER);
        EXPECT_EQ(P(1)->pPartyLeader, P(0));
        EXPECT_EQ(P(1)->dwPartyLeaderSerial, 11);
        EXPECT_EQ(P(0)->nPartyCount, 2);

        ASSERT_NO_FATAL_FAILURE(SendFrom(leaving, Command(PARTY_COMMAND_LEAVE, 0)));
        for (int i : {0, 1}) {
            const std::vector<Message> got = Got(i);
            const std::vector<Message> clears = WithCode(got, MSG_PARTY_CLEAR);
            ASSERT_EQ(clears.size(), 1u) << i;
            // Bytes 12 to 15 of the clear name the leader at the moment the party ended. When 11
            // leaves, the lead has already passed to 12, so the clear names 12; when 12 leaves, 11
            // still leads.
            EXPECT_EQ(WordAt(clears[0], 12), leaving == 0 ? 12 : 11) << "the leader of the party left";
            // A leader leaving hands the lead on first.
            std::vector<std::string> told;
            if (leaving == 0) told.push_back("Chủ Party hiện là Hero12");
            // The departure is told before the end of the party, and the one leaving gets the same
            // notices as the one staying.
            told.push_back(std::string("Hero") + (leaving ? "12" : "11") + " đã rời khỏi Party");
            told.push_back("Party đã được giải tán");
            EXPECT_EQ(Notices(got), told);
            EXPECT_EQ(P(i)->nPartyRole, PARTY_ROLE_NONE);
            EXPECT_EQ(P(i)->pPartyLeader, nullptr);
        }
    }
}

// An accept names its inviter: only the player invited, naming the one who invited it, joins, and
// an invitation is taken once.
TEST_F(PartyTest, OnlyAnInvitationGotIsAccepted) {
    Enter(3);
    // An ASSERT inside a lambda returns from the lambda alone, so each call is wrapped again to
    // stop the test itself.
    auto accept = [this](int from, int32_t inviter) {
        ASSERT_NO_FATAL_FAILURE(SendFrom(from, BytesOf(MakePromptAccept(inviter))));
    };
    ASSERT_NO_FATAL_FAILURE(accept(1, 11));
    EXPECT_EQ(P(0)->nPartyRole, PARTY_ROLE_NONE) << "nobody invited";
    EXPECT_EQ(P(1)->nPartyRole, PARTY_ROLE_NONE);

    EXPECT_EQ(InviteToParty(P(0), "Hero12"), 1);
    ASSERT_NO_FATAL_FAILURE(accept(2, 11));
    EXPECT_EQ(P(2)->nPartyRole, PARTY_ROLE_NONE) << "another's invitation";
    // Naming the wrong inviter does not use up the invitation: the accept naming 11 a few lines
    // below still succeeds.
    ASSERT_NO_FATAL_FAILURE(accept(1, 13));
    EXPECT_EQ(P(2)->nPartyRole, PARTY_ROLE_NONE) << "not the inviter";
    EXPECT_EQ(P(1)->nPartyRole, PARTY_ROLE_NONE);
    ASSERT_NO_FATAL_FAILURE(accept(1, 11));
    EXPECT_EQ(P(1)->pPartyLeader, P(0));
    EXPECT_EQ(P(0)->nPartyCount, 2);

    // With two members a departure ends the party, so both are without one when the old accept is
    // repeated, and being in a party cannot be the reason it is refused.
    ASSERT_EQ(LeavePartyByRequest(P(1)), 1);
    ASSERT_NO_FATAL_FAILURE(accept(1, 11));
    EXPECT_EQ(P(1)->nPartyRole, PARTY_ROLE_NONE) << "an invitation is taken once";
    EXPECT_EQ(P(0)->nPartyRole, PARTY_ROLE_NONE);
    DrainAll();
}

// LeaveParty is called directly while both sockets stay open, so the clear sent to the one leaving
// can be read as well.
TEST_F(PartyTest, APartyOfTwoEndsWhenEitherMemberDisconnects) {
    Enter(2);
    for (int leaving : {0, 1}) {
        SCOPED_TRACE(leaving);
        Form(2);
        const int staying = 1 - leaving;
        ASSERT_EQ(LeaveParty(P(leaving)), 1);
        for (int i : {0, 1}) {
            EXPECT_EQ(WithCode(Got(i), MSG_PARTY_CLEAR).size(), 1u) << i;
            EXPECT_EQ(P(i)->nPartyRole, PARTY_ROLE_NONE);
            EXPECT_EQ(P(i)->pPartyLeader, nullptr);
        }
        EXPECT_EQ(P(staying)->PartyMembers[0], nullptr);
        // A second call finds no party and returns 0, so leaving twice does no harm.
        EXPECT_EQ(LeaveParty(P(leaving)), 0) << "nothing is left to leave";
    }
}

// Three remain after the leader goes, enough to carry on. The lead passes to the next in slot
// order, serial 12, and nobody is sent a clear.
TEST_F(PartyTest, TheFirstOtherMemberLeadsWhenTheLeaderOfFourDisconnects) {
    Enter(4);
    Form(4);
    rsPLAYINFO* next = P(1);
    // The connection itself is closed here, so the departure runs through the server's own closing
    // path. Client 0 is not read afterwards.
    ASSERT_EQ(ClosePlayerConnection(members[0].cl.c), 1);
    EXPECT_EQ(next->nPartyRole, PARTY_ROLE_LEADER);
    EXPECT_EQ(next->pPartyLeader, next);
    EXPECT_EQ(next->nPartyCount, 3);
    for (int i : {1, 2, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(P(i)->pPartyLeader, next);
        EXPECT_EQ(P(i)->dwPartyLeaderSerial, 12);
        const std::vector<Message> got = Got(i);
        const std::vector<Message> lists = WithCode(got, MSG_PARTY_LIST);
        ASSERT_FALSE(lists.empty());
        EXPECT_EQ(ListSerials(lists.back()), (std::vector<int32_t>{12, 13, 14}));
        const std::vector<std::string> notices = Notices(got);
        // The new leader is announced before the departure, because the lead is handed on while
        // the old leader is still in the party.
        EXPECT_EQ(notices,
                  (std::vector<std::string>{"Chủ Party hiện là Hero12", "Hero11 đã rời khỏi Party"}));
        EXPECT_TRUE(WithCode(got, MSG_PARTY_CLEAR).empty());
    }
}

// Each case sets the same bonus and play time on the three players, shares one kill, and checks
// the message, its two check values and the running total. The order of the steps in the
// calculation shows in the rounding.
TEST_F(PartyTest, TheShareOfAKillGoesToTheMembersNearTheKillerWithTheChecksTheClientWeighs) {
    Enter(3);
    P(2)->x = 2000 * 256; // out of range of the killer at (0, 0)
    Form(3);
    // The gap is measured from the party's average level, not the killer's own. Here it is 65 - 50
    // = 15, which turns 1000 experience into 850.
    ASSERT_EQ(P(0)->nPartyAvgLevel, 50);
    auto monster = std::make_unique<smUNIT>();
    monster->smCharInfo.serial = 0x5151;
    monster->smCharInfo.level = 65; // a level gap of 15
    monster->monsterInfo.experience = 1000;

    constexpr uint32_t HOUR_MS = 3600 * 1000;
    struct Case {
        const char* what;
        int premiumKind;
        int bonusKind, bonusSecondsLeft; // the member bonus and how long it still runs
        int playTimeMode;
        uint32_t playTime;
        int64_t killer, member;
    };
    // The percent follows the party's size of three, not the two in reach: 850 * 50 / 100 = 425,
    // where a party of two would give 65 percent, or 552. A bonus of 20 percent makes 510. Halving
    // comes first and rounds down: 425 becomes 212, and with 20 percent 254; the other order would
    // give 255. Bonus kind 5 adds nothing.
    const Case cases[] = {
        {"the share table at a gap of 15: base 850", 0, 5, 0, 0, 0, 425, 425},
        {"a premium member's 20 percent", 1, 5, 0, 0, 0, 510, 510},
        {"a member bonus of kind 2 while it runs", 0, 2, 600, 0, 0, 510, 510},
        {"the same bonus once it ran out", 0, 2, 0, 0, 0, 425, 425},
        {"three hours of limited play halve the share before the bonus", 1, 5, 0, 3, 3 * HOUR_MS, 254, 254},
        {"two hours of limited play keep it whole", 0, 5, 0, 3, 2 * HOUR_MS, 425, 425},
        {"five hours of limited play leave nothing", 0, 5, 0, 3, 5 * HOUR_MS, 0, 0},
        {"play time counts only in the limited mode", 0, 5, 0, 1, 5 * HOUR_MS, 425, 425},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is put back at the end of each round, so no case inherits the one before it.
        ScopedValue<int32_t> mode{ServerSettings.playTimeMode, c.playTimeMode};
        for (int i = 0; i < 3; ++i) {
            P(i)->nPremiumKind = c.premiumKind;
            P(i)->nBonusKind = c.bonusKind;
            // The expiry is a time on the server clock, in seconds. With 0 seconds left it equals
            // the clock, which already counts as run out.
            P(i)->dwBonusExpiry = dwServerClock + c.bonusSecondsLeft;
            P(i)->dwPlayTime = c.playTime;
        }
        // The totals keep growing from case to case, so each round compares against the values it
        // started with.
        const int64_t before[2] = {P(0)->nPartyExp64, P(1)->nPartyExp64};
        EXPECT_EQ(SharePartyExperience(P(0), monster.get(), P(0)), 1);
        const int64_t expected[2] = {c.killer, c.member};
        // The killer's share and the other members' shares travel under different codes, in the
        // same layout and size.
        const uint32_t codes[2] = {MSG_EXP_GAIN_QUEST, MSG_EXP_GAIN};
        for (int i : {0, 1}) {
            const std::vector<Message> got = Got(i);
            // One message is expected even for a share of 0, as in the case of five hours' play.
            ASSERT_EQ(got.size(), 1u) << i;
            const Message& m = got[0];
            ASSERT_EQ(m.size(), static_cast<size_t>(PARTY_SHARE_SIZE));
            EXPECT_EQ(CodeOf(m), codes[i]);
            EXPECT_EQ(WordAt(m, 8), 0x5151);
            EXPECT_EQ(Word64At(m, 16), expected[i]);
            // The check is worked out again from the received bytes, so it must match the serial
            // and amount that were actually sent.
            EXPECT_EQ(static_cast<uint64_t>(Word64At(m, 24)), MakeExpGainCheck(m.data()))
                << "the client's check";
            EXPECT_EQ(P(i)->nPartyExp64, before[i] + expected[i]);
            // The second check covers the total after this share was added, so the server must add
            // first and build the message afterwards.
            EXPECT_EQ(static_cast<uint64_t>(Word64At(m, 32)),
                      MakePartyExpTotalCheck(0x5151, expected[i], P(i)->nPartyExp64));
        }
        EXPECT_TRUE(Got(2).empty()) << "out of range: nothing";
    }
    // Here the member is both the party argument and the killer. The call returns 0, since the
    // party argument must be the leader.
    EXPECT_EQ(SharePartyExperience(P(1), monster.get(), P(1)), 0) << "only the leader shares";
    DrainAll();
}

// The client drops a plain killer's share and a plain delivered item: the shares go wrapped.
TEST_F(PartyTest, TheSharesOfAKillGoWrappedAsTheClientTakesThem) {
    Enter(2);
    Form(2);
    auto monster = std::make_unique<smUNIT>();
    monster->smCharInfo.serial = 0x5151;
    // Equal to the average level, so the gap is 0. The amounts are not looked at here, only how
    // the messages travel.
    monster->smCharInfo.level = 50;
    monster->monsterInfo.experience = 1000;
    ASSERT_EQ(SharePartyExperience(P(0), monster.get(), P(0)), 1);
    sITEMINFO gold{};
    gold.code = ITEM_CODE_GOLD;
    gold.reserved204 = 100;
    ASSERT_EQ(SharePartyGold(P(0), &gold, P(0)), 1);
    const uint32_t shareCodes[2] = {MSG_EXP_GAIN_QUEST, MSG_EXP_GAIN};
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        // Got would hide the wrapping, so the raw reader is used. The experience was shared before
        // the gold and is expected first.
        const std::vector<std::pair<uint32_t, bool>> got = CodesAsSent(i);
        const std::vector<std::pair<uint32_t, bool>> expected = {{shareCodes[i], true},
                                                                 {MSG_ITEM_RECEIVED, true}};
        EXPECT_EQ(got, expected);
    }
}

// 100 among three is 33 each with 1 left over, and the killer takes it: 34 + 33 + 33 = 100, so no
// gold is lost or made by the rounding.
TEST_F(PartyTest, SharedGoldGivesTheKillerTheRemainder) {
    Enter(3);
    Form(3);
    sITEMINFO gold{};
    gold.code = ITEM_CODE_GOLD;
    // For a gold item this field holds the amount, both in the item given to be shared and in each
    // item delivered.
    gold.reserved204 = 100;
    EXPECT_EQ(SharePartyGold(P(0), &gold, P(0)), 1);
    const int expected[3] = {34, 33, 33};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::vector<Message> got = WithCode(Got(i), MSG_ITEM_RECEIVED);
        ASSERT_EQ(got.size(), 1u);
        const Message& m = got[0];
        sITEMINFO item;
        // The item starts right after the eight bytes of size and code.
        std::memcpy(&item, m.data() + 8, sizeof item);
        EXPECT_EQ(item.reserved204, expected[i]);
        // The name is written anew for each share, so it shows the member's part and not the 100
        // that was picked up.
        EXPECT_EQ(std::string(item.name), std::to_string(expected[i]) + " Gold");
        EXPECT_NE(item.serial, 0) << "stamped";
        EXPECT_EQ(P(i)->nGoldShared, expected[i]);
        // The check ties together the item's checksum, the grant clock carried in the message and
        // the member's gold total after the grant. The first two are therefore read from the
        // message and the third from the record.
        EXPECT_EQ(WordAt(m, offsetof(sITEM_DELIVERY, tail)),
                  MakeGoldGrantCheck(item.checksum,
                                     static_cast<uint32_t>(WordAt(m, offsetof(sITEM_DELIVERY, grantClock))),
                                     P(i)->nGoldShared));
    }
}

// A member shares a kill made less than 1152 map units away, measured in map units.
TEST_F(PartyTest, AShareReachesMembersWithin1152MapUnitsOfTheKiller) {
    Enter(2);
    Form(2);
    // The distance is straight-line and the limit itself is outside. On the diagonal, 814 gives 2
    // * 662596 = 1325192, below 1152 * 1152 = 1327104, while 815 gives 1328450, above it.
    const struct {
        int dx, dz;
        bool shares;
    } cases[] = {{1151, 0, true},   {1152, 0, false}, {0, -1151, true},
                 {0, -1152, false}, {814, 814, true}, {815, 815, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz);
        // Positions are kept in 1/256 of a map unit, so the offsets are scaled before they are
        // added to the killer's place.
        P(1)->x = P(0)->x + c.dx * 256;
        P(1)->z = P(0)->z + c.dz * 256;
        sITEMINFO gold{};
        gold.code = ITEM_CODE_GOLD;
        gold.reserved204 = 100;
        // The result is 1 even when the other member is too far away, because the killer still
        // gets his part. His message is drained at the end of the round.
        EXPECT_EQ(SharePartyGold(P(0), &gold, P(0)), 1);
        EXPECT_EQ(WithCode(Got(1), MSG_ITEM_RECEIVED).size(), c.shares ? 1u : 0u);
        DrainAll();
    }
}

// The sign of the gap does not count: -10 pays like 10. A gap of 10 still pays in full, 11 and 20
// pay 85 percent, 30 pays 70, and 31 pays 55.
TEST_F(PartyTest, LevelGapFactorsAndTheShareTable) {
    const struct {
        int gap;
        int64_t value;
    } gaps[] = {{0, 1000}, {10, 1000}, {-10, 1000}, {11, 850}, {20, 850}, {-25, 700}, {30, 700}, {31, 550}};
    for (const auto& g : gaps)
        EXPECT_EQ(LevelGapFactor(1000, g.gap), g.value) << g.gap;
    const int killer[] = {100, 65, 50, 45, 40, 37};
    // A member other than the killer gets the same percent, except that a party of one has no
    // others. The parts may exceed the whole: three members at 50 percent make 150.
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(PartyKillerPercent(n), killer[n - 1]);
        EXPECT_EQ(PartyOtherPercent(n), n == 1 ? 0 : killer[n - 1]);
    }
}

// The positions the leader's client sends back rebuild its party: a hostile list changes nothing
// beyond the party it already had.
TEST_F(PartyTest, ARebuildListTakesOnlyTheLeadersOwnMembersInsideTheMessage) {
    Enter(4); // the fourth is a stranger to the party
    // Builds a positions message whose count and size can disagree with the rows it holds. The
    // header's size is set to the same number as the real length, so what a case tests is the
    // count against the bytes present.
    auto listOf = [](std::initializer_list<int32_t> serials, int count, int size) {
        sPARTY_POSITIONS positions = MakeMessage<sPARTY_POSITIONS>(MSG_PARTY_UPDATE);
        positions.head.size = size;
        positions.count = count;
        int i = 0;
        // Serials past the last row are not written. The case with seven serials fills six rows
        // and still claims a count of 7.
        for (int32_t s : serials)
            if (i < PARTY_MEMBERS_MAX) positions.rows[i++].id = s;
        Message m = BytesOf(positions);
        m.resize(static_cast<size_t>(size));
        return m;
    };
    const int full = PARTY_POSITIONS_SIZE;
    struct Case {
        const char* what;
        Message list;
        int result;
        std::vector<int32_t> party; // the leader's members afterwards, in slot order
    };
    // A result of 0 means the list was refused whole and the party is unchanged. A stranger's
    // serial does not refuse the list: 14 is passed over and 13, who is not named, drops out,
    // which leaves 11 and 12. The short message claims three rows with room for two.
    const Case cases[] = {
        {"the same party", listOf({11, 12, 13}, 3, full), 1, {11, 12, 13}},
        {"a count of 7", listOf({11, 12, 13, 11, 12, 13, 11}, 7, full), 0, {11, 12, 13}},
        {"a negative count", listOf({11}, -1, full), 0, {11, 12, 13}},
        {"a count beyond the message",
         listOf({11, 12, 13}, 3, PARTY_POSITIONS_HEADER + 2 * static_cast<int>(sizeof(sPARTY_MEMBER_STATE))),
         0,
         {11, 12, 13}},
        {"without the leader", listOf({12, 13}, 2, full), 0, {11, 12, 13}},
        {"a stranger's serial", listOf({11, 12, 14}, 3, full), 1, {11, 12}},
        {"a member dropped", listOf({11, 13}, 2, full), 1, {11, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new party for each case, so a member dropped by one list is back for the next.
        Form(3);
        EXPECT_EQ(RebuildPartyFromList(P(0), c.list.data(), static_cast<int>(c.list.size())), c.result);
        std::vector<int32_t> party;
        for (rsPLAYINFO* m : P(0)->PartyMembers)
            if (m) {
                party.push_back(m->dwSerial);
                EXPECT_EQ(m->pPartyLeader, P(0));
            }
        EXPECT_EQ(party, c.party);
        EXPECT_EQ(P(3)->nPartyRole, PARTY_ROLE_NONE);
        EXPECT_EQ(P(3)->pPartyLeader, nullptr);
        // The one dropped is out of the party.
        for (int i : {1, 2})
            if (std::find(party.begin(), party.end(), P(i)->dwSerial) == party.end()) {
                EXPECT_EQ(P(i)->pPartyLeader, nullptr);
            }
        DissolveParty(P(0));
        for (int i = 0; i < 4; ++i) {
            // A member dropped by a list is no longer in the leader's slots, so the roles and
            // leaders of all four are cleared by hand. Otherwise the next Form could find someone
            // still marked.
            P(i)->nPartyRole = PARTY_ROLE_NONE;
            P(i)->pPartyLeader = nullptr;
        }
        DrainAll();
    }
    // A member's list, even one naming the whole party, leaves the party as the leader holds it.
    Form(3);
    // The list is well formed and puts its sender first, but the sender is no leader, so nothing
    // is built: he gets no slots of his own and stays a member.
    EXPECT_EQ(RebuildPartyFromList(P(1), listOf({12, 11, 13}, 3, full).data(), full), 0);
    EXPECT_EQ(P(1)->nPartyRole, PARTY_ROLE_MEMBER);
    EXPECT_EQ(P(1)->pPartyLeader, P(0));
    EXPECT_EQ(P(1)->PartyMembers[0], nullptr);
    EXPECT_EQ(P(0)->nPartyCount, 3);
    // From the client: the intake takes the message and the rebuild refuses the hostile count.
    Message hostile = listOf({11, 14}, 1000, full);
    // The sender's own serial goes into bytes 8 to 11, which listOf does not fill in.
    std::memcpy(hostile.data() + 8, &P(0)->dwSerial, 4);
    ASSERT_NO_FATAL_FAILURE(SendFrom(0, hostile));
    EXPECT_EQ(P(0)->nPartyCount, 3);
    EXPECT_EQ(P(3)->pPartyLeader, nullptr);
}

// The same removal is sent twice by player 12: first as a member, when it changes nothing, and
// again after the lead was handed to him, when it works.
TEST_F(PartyTest, TheLeaderHandsTheLeadAndRemovesMembersByCommand) {
    Enter(3);
    Form(3);
    ASSERT_NO_FATAL_FAILURE(SendFrom(1, Command(PARTY_COMMAND_REMOVE, 13)));
    EXPECT_EQ(P(2)->pPartyLeader, P(0)) << "only the leader removes";
    ASSERT_NO_FATAL_FAILURE(SendFrom(0, Command(PARTY_COMMAND_MAKE_LEADER, 12)));
    EXPECT_EQ(P(1)->nPartyRole, PARTY_ROLE_LEADER);
    EXPECT_EQ(P(0)->nPartyRole, PARTY_ROLE_MEMBER);
    EXPECT_EQ(P(0)->pPartyLeader, P(1));
    ASSERT_NO_FATAL_FAILURE(SendFrom(1, Command(PARTY_COMMAND_REMOVE, 13)));
    EXPECT_EQ(P(2)->pPartyLeader, nullptr);
    // The one removed gets the clear although the party goes on with two members.
    EXPECT_EQ(WithCode(Got(2), MSG_PARTY_CLEAR).size(), 1u);
    EXPECT_EQ(P(1)->nPartyCount, 2);
    // Sent by the new leader, it also frees the old one, who is an ordinary member by now.
    ASSERT_NO_FATAL_FAILURE(SendFrom(1, Command(PARTY_COMMAND_DISSOLVE, 0)));
    EXPECT_EQ(P(0)->pPartyLeader, nullptr);
    EXPECT_EQ(P(1)->pPartyLeader, nullptr);
}

// A refused hand-over leaves the party as it was, led by the one who led it.
TEST_F(PartyTest, ARefusedLeaderChangeKeepsTheLeader) {
    Enter(4); // the fourth is a stranger to the party
    Form(3);
    const struct {
        const char* what;
        int newLeader;       // -1: none named, the first other member
        bool firstGoneQuiet; // the first other member without a connection
    } cases[] = {
        {"the leader itself", 0, false},
        {"a stranger to the party", 3, false},
        {"the first other member without a connection", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only one case needs the connection taken away, yet the guard must last to the end of the
        // round. The optional allows both, and leaving the round puts the connection back.
        std::optional<ScopedValue<smCONNECTION*>> quiet;
        if (c.firstGoneQuiet) quiet.emplace(P(1)->lpsmSock, nullptr);
        // With no successor named, the first other member is the only candidate: 12 has no
        // connection, and the change is refused although 13 still has one.
        EXPECT_EQ(ChangePartyLeader(P(0), c.newLeader < 0 ? nullptr : P(c.newLeader)), 0);
        EXPECT_EQ(P(0)->nPartyRole, PARTY_ROLE_LEADER);
        EXPECT_EQ(P(0)->nPartyCount, 3);
        for (int i : {1, 2}) {
            EXPECT_EQ(P(i)->nPartyRole, PARTY_ROLE_MEMBER);
            EXPECT_EQ(P(i)->pPartyLeader, P(0));
        }
        EXPECT_EQ(P(3)->nPartyRole, PARTY_ROLE_NONE);
        EXPECT_EQ(P(3)->PartyMembers[0], nullptr);
    }
    // The party still works as led: a fourth joins it.
    EXPECT_EQ(JoinParty(P(3), P(0)), 1);
    EXPECT_EQ(P(3)->pPartyLeader, P(0));
    // A leader leaving while nobody can take over ends the party: no member names it still.
    {
        // The block ends right after the departure, so the connection is back before the clients
        // are drained.
        ScopedValue<smCONNECTION*> quiet{P(1)->lpsmSock, nullptr};
        EXPECT_EQ(LeavePartyByRequest(P(0)), 1);
    }
    // The departure returned 1 although no one could take the lead. The check covers all four, so
    // the members who stayed must have been freed too.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(P(i)->nPartyRole, PARTY_ROLE_NONE) << i;
        EXPECT_EQ(P(i)->pPartyLeader, nullptr) << i;
    }
    DrainAll();
}

// The leader's bPartyRefresh flag decides: clear, nothing is sent; set, the positions go to both
// members and the flag is cleared.
TEST_F(PartyTest, PositionsGoOutOnlyWhenAMemberMoved) {
    Enter(2);
    Form(2);
    EXPECT_EQ(SendPartyPositions(P(0)), 0) << "nothing moved";
    P(0)->bPartyRefresh = 1;
    P(1)->CharInfo.life = 40;
    P(1)->CharInfo.lifeMax = 80;
    CombatValuesOf(P(1))->effects[PARTY_PLAYER_VALUE_EFFECT] = 77;
    // The refused call must leave the leader's flag set, or the next line would find nothing to
    // send.
    EXPECT_EQ(SendPartyPositions(P(1)), 0) << "only the leader sends";
    EXPECT_EQ(SendPartyPositions(P(0)), 1);
    EXPECT_EQ(P(0)->bPartyRefresh, 0);
    for (int i : {0, 1}) {
        const std::vector<Message> got = WithCode(Got(i), MSG_PARTY_UPDATE);
        ASSERT_EQ(got.size(), 1u);
        const Message& m = got[0];
        // The message has its full size even with two members; the count read from it tells how
        // many rows are in use.
        ASSERT_EQ(m.size(), static_cast<size_t>(PARTY_POSITIONS_SIZE));
        sPARTY_POSITIONS positions;
        ASSERT_EQ(ReadPartyPositions(m.data(), static_cast<int>(m.size()), &positions), 2);
        EXPECT_EQ(positions.leaderId, 11);
        const sPARTY_MEMBER_STATE& second = positions.rows[1];
        EXPECT_EQ(second.id, 12);
        EXPECT_EQ(second.life, 40);
        // The place Enter gave the second player, 500 map units, sent in the finer units of the
        // record.
        EXPECT_EQ(second.x, 500 * 256);
        EXPECT_EQ(second.value, 77) << "the member's player value";
    }
    // The list carries the same value at the end of each row.
    ASSERT_EQ(SendPartyList(P(0)), 1);
    const std::vector<Message> lists = WithCode(Got(0), MSG_PARTY_LIST);
    ASSERT_EQ(lists.size(), 1u);
    sPARTY_LIST list;
    ASSERT_EQ(ReadPartyList(lists[0].data(), static_cast<int>(lists[0].size()), &list), 2);
    // Only the second player was given a value, so 0 in the first row shows that each row carries
    // its own member's.
    EXPECT_EQ(list.rows[0].state.value, 0);
    EXPECT_EQ(list.rows[1].state.value, 77);
    DrainAll();
}

// The leader's player stream carries the positions when a member moved; with a linked server the
// positions are left to it.
TEST_F(PartyTest, TheLeadersStreamCarriesThePositionsOnlyWithoutALinkedServer) {
    Enter(2);
    Form(2);
    // With a linked server nothing is sent and the flag stays set, so the move is not marked as
    // reported.
    const struct {
        const char* linked;
        size_t sent;
        int refreshAfter;
    } cases[] = {{"", 1, 0}, {"10.0.0.2", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.linked);
        std::snprintf(ServerSettings.linkedServerAddress, sizeof ServerSettings.linkedServerAddress, "%s",
                      c.linked);
        // The flag is set again in each round, because the round without a linked server clears
        // it.
        P(0)->bPartyRefresh = 1;
        SendPlayerStream(P(1)); // a member's stream sends none
        SendPlayerStream(P(0));
        for (int i : {0, 1})
            EXPECT_EQ(WithCode(Got(i), MSG_PARTY_UPDATE).size(), c.sent) << i;
        EXPECT_EQ(P(0)->bPartyRefresh, c.refreshAfter);
    }
}

// The text is taken from the speaker's szChat, and the words at 8 and 12 carry the chat kind and
// his serial. The third player is in the game but outside the party, so he shows that the line
// stays within it.
TEST_F(PartyTest, PartyChatReachesTheOtherMembers) {
    Enter(3);
    Form(2);
    std::snprintf(P(1)->szChat, sizeof P(1)->szChat, "%s", "hello party");
    EXPECT_EQ(SendPartyChat(P(0), P(1)), 1);
    const std::vector<Message> got = WithCode(Got(0), MSG_NOTICE_TEXT);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(WordAt(got[0], 8), PARTY_CHAT_KIND);
    EXPECT_EQ(WordAt(got[0], 12), 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(got[0].data() + 16), "hello party");
    EXPECT_TRUE(Got(1).empty()) << "not to the speaker";
    EXPECT_TRUE(Got(2).empty()) << "not to others";
}

// The return value does not tell whether the player got in: a full party gives 1 and a notice, a
// target who is no leader gives 1 and silence, and a joiner who already has a party gives 0. The
// role shows the outcome.
TEST_F(PartyTest, AFullPartyRefusesTheSeventhAndAPlayerInAPartyJoinsNoOther) {
    Enter(8);
    Form(6);
    EXPECT_EQ(JoinParty(P(6), P(0)), 1);
    EXPECT_EQ(P(6)->nPartyRole, PARTY_ROLE_NONE);
    EXPECT_EQ(Notices(Got(6)), std::vector<std::string>{"Không thể gia nhập Party"});
    EXPECT_EQ(JoinParty(P(1), P(0)), 0) << "already in a party";
    EXPECT_EQ(JoinParty(P(7), P(1)), 1) << "a member is no leader: nothing happens";
    EXPECT_EQ(P(7)->nPartyRole, PARTY_ROLE_NONE);
    EXPECT_TRUE(Got(7).empty());
    // Adding a member who is already listed is refused, so the count stays 6 and no one takes two
    // slots.
    EXPECT_EQ(AddPartyMember(P(0), P(2)), 0) << "listed already";
    EXPECT_EQ(P(0)->nPartyCount, 6);
}

TEST_F(PartyTest, AReplacedRecordTakesTheOldOnesPlace) {
    Enter(4);
    Form(3);
    // A member's record replaced: the leader's list names the new one.
    ASSERT_EQ(ReplacePartyMember(P(1), P(1), P(3)), 1);
    // The new record takes the same slot, and the serial kept beside the pointer changes with it.
    // The two arrays must stay in step.
    EXPECT_EQ(P(0)->PartyMembers[1], P(3));
    EXPECT_EQ(P(0)->PartyMemberSerials[1], 14);
    // The replaced record is out of the party, which is what lets P(1) serve as the new leader's
    // record in the next step.
    EXPECT_EQ(P(1)->pPartyLeader, nullptr);
    // The leader's record replaced: every member follows the new one.
    ASSERT_EQ(ReplacePartyMember(P(0), P(0), P(1)), 1);
    EXPECT_EQ(P(1)->nPartyRole, PARTY_ROLE_LEADER);
    EXPECT_EQ(P(2)->pPartyLeader, P(1));
    EXPECT_EQ(P(3)->pPartyLeader, P(1));
    // Slot 0 is the leader's own. The new record must name itself there, while P(3) keeps slot 1.
    EXPECT_EQ(P(1)->PartyMembers[0], P(1)) << "the list moved with the lead";
    EXPECT_EQ(P(1)->PartyMembers[1], P(3));
    EXPECT_EQ(P(0)->PartyMembers[0], nullptr);
    EXPECT_EQ(P(0)->pPartyLeader, nullptr);
    // Without a party nothing is replaced and the new record is left without one.
    P(3)->pPartyLeader = nullptr;
    // The record to be replaced has no leader, so the call returns 0.
    EXPECT_EQ(ReplacePartyMember(P(3), P(2), P(0)), 0);
    EXPECT_EQ(P(0)->nPartyRole, PARTY_ROLE_NONE);
}

// The bonus percent of a member's share, apart from the server: the member bonus by kind while it
// runs, the level bands with the double mark, the weekday bonus on a driven clock, and the
// play-time percent.
class PartyBonusTest : public ::testing::Test {
  protected:
    // The guards below are members and are built before this body runs, so the settings are saved
    // first and zeroed afterwards. Each test then turns on only the bonuses it needs.
    PartyBonusTest() : member(std::make_unique<rsPLAYINFO>()) {
        member->CharInfo.level = 60;
        PartyBonusSettings = {};
    }

    // The clock hook is a plain function pointer, so this must be a static function, and the
    // weekday it reports must be static as well.
    static void DrivenLocalTime(SYSTEMTIME* now) {
        *now = {};
        now->wYear = 2026;
        now->wMonth = 12;
        now->wDayOfWeek = static_cast<WORD>(DrivenWeekday);
        // Keeps date and weekday in agreement: 13 December 2026 is a Sunday, so weekday 0 gives
        // the 13th and weekday 6 gives Saturday the 19th.
        now->wDay = static_cast<WORD>(DrivenWeekday + 13);
        now->wHour = 12;
    }

    // A member bonus of the kind that still runs (or ran out a second ago).
    void GiveBonus(int kind, bool running) {
        member->nBonusKind = kind;
        // Sixty seconds ahead of the fixed server clock, or one second behind it.
        member->dwBonusExpiry = running ? dwServerClock + 60 : dwServerClock - 1;
    }

    static inline int DrivenWeekday = 0;
    std::unique_ptr<rsPLAYINFO> member;
    testing_support::ScopedBytes<sPARTY_BONUS_SETTINGS> settings_{PartyBonusSettings};
    // The server clock is held at one value, so an expiry set relative to it cannot run out while
    // a test is working.
    ScopedValue<int32_t> clock_{dwServerClock, 1800000000};
    ScopedValue<void (*)(SYSTEMTIME*)> localTime_{ClockEventsLocalTime, DrivenLocalTime};
    // Being static, the weekday would outlive a test. The guard starts each one on Sunday and puts
    // the old value back.
    ScopedValue<int> weekday_{DrivenWeekday, 0};
    ScopedValue<int32_t> playTimeMode_{ServerSettings.playTimeMode, 0};
};

// Kinds 0 to 4 and 9 have fixed percents, and 5, 8, 11 and -1 add nothing. Kind 10 takes its
// percent from the settings by level.
TEST_F(PartyBonusTest, EachMemberBonusKindCountsOnlyWhileItsExpiryLiesAhead) {
    PartyBonusSettings.kind10Level1 = 50;
    PartyBonusSettings.kind10Percent1 = 40;
    PartyBonusSettings.kind10Level2 = 100;
    PartyBonusSettings.kind10Percent2 = 60;
    // For kind 10 a level is compared with each limit as "below": 49 gets 40, 50 moves on to 60,
    // 99 still gets 60, and from 100 the percent is 100.
    const struct {
        int kind, level;
        int64_t percent;
    } kinds[] = {
        {0, 60, 30},  {1, 60, 10},  {2, 60, 20},    {3, 60, 30},    {4, 60, 50}, {9, 60, 50},
        {5, 60, 0},   {8, 60, 0},   {11, 60, 0},    {-1, 60, 0},    {10, 1, 40}, {10, 49, 40},
        {10, 50, 60}, {10, 99, 60}, {10, 100, 100}, {10, 150, 100},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " at level " << k.level);
        member->CharInfo.level = k.level;
        GiveBonus(k.kind, true);
        EXPECT_EQ(PartyShareBonus(member.get()), k.percent);
        GiveBonus(k.kind, false);
        EXPECT_EQ(PartyShareBonus(member.get()), 0) << "ran out";
        // The bonus runs only while the expiry is greater than the clock; when they are equal it
        // is over.
        member->dwBonusExpiry = dwServerClock;
        EXPECT_EQ(PartyShareBonus(member.get()), 0) << "runs out at its second";
    }
}

TEST_F(PartyBonusTest, LevelBandsCountWhenOnAndTheDoubleMarkTriplesItsBand) {
    PartyBonusSettings.bands[0] = {1, 49, 5};
    PartyBonusSettings.bands[1] = {50, 99, 7};
    PartyBonusSettings.bands[2] = {100, 129, 9};
    PartyBonusSettings.bands[3] = {130, 150, 11};
    // The bands are counted from 1 here: 2 means bands[1], levels 50 to 99.
    PartyBonusSettings.doubleBand = 2;
    // At level 60 the mark gives 3 * 7 + 20 = 41. At level 30 the band is not the marked one, so
    // it gives 5 + 20 = 25. Both ends of a band belong to it, as 49, 100 and 150 show.
    const struct {
        int bandsOn, level, doubleMark;
        int64_t percent;
    } cases[] = {
        {0, 60, 0, 0},  // bands off
        {0, 60, 1, 20}, // the mark's own 20 stays with the bands off
        {1, 60, 0, 7},   {1, 49, 0, 5},  {1, 100, 0, 9},
        {1, 150, 0, 11}, {1, 60, 1, 41}, // the marked band three times, and the mark's 20
        {1, 30, 1, 25},                  // another band counts once
        {1, 0, 0, 0},                    // below every band
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "on " << c.bandsOn << ", level " << c.level << ", mark " << c.doubleMark);
        PartyBonusSettings.levelBandsOn = c.bandsOn;
        member->CharInfo.level = c.level;
        member->bDoubleBonus = c.doubleMark;
        EXPECT_EQ(PartyShareBonus(member.get()), c.percent);
    }
}

// The weekday percent multiplies what the other bonuses came to and is not added to them: 20 grown
// by 50 percent is 30. The premium's 20 is added afterwards, giving 50; grown along with the rest
// it would have been 60.
TEST_F(PartyBonusTest, TheWeekdayBonusGrowsTheOthersOnTheConfiguredDays) {
    GiveBonus(2, true); // 20
    PartyBonusSettings.weekdayPercent = 50;
    // Both end days count. When the first day is greater than the last, the span runs over the end
    // of the week: 5 to 0 covers 5, 6 and 0, but not 1.
    const struct {
        int on, first, last, day, premium;
        int64_t percent;
    } cases[] = {
        {0, 1, 3, 2, 0, 20}, // off
        {1, 1, 3, 2, 0, 30}, {1, 1, 3, 1, 0, 30},
        {1, 1, 3, 3, 0, 30}, {1, 1, 3, 4, 0, 20},
        {1, 1, 3, 0, 0, 20}, {1, 5, 0, 5, 0, 30}, // Friday to Sunday wraps through Saturday
        {1, 5, 0, 6, 0, 30}, {1, 5, 0, 0, 0, 30},
        {1, 5, 0, 1, 0, 20}, {1, 1, 3, 2, 1, 50}, // the premium's 20 comes after the weekday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << ", days " << c.first << ".." << c.last
                                        << ", today " << c.day << ", premium " << c.premium);
        PartyBonusSettings.weekdayOn = c.on;
        PartyBonusSettings.weekdayFirst = c.first;
        PartyBonusSettings.weekdayLast = c.last;
        DrivenWeekday = c.day;
        member->nPremiumKind = c.premium;
        EXPECT_EQ(PartyShareBonus(member.get()), c.percent);
    }
}

// The cut applies to the whole sum, premium included, and rounds down: (50 + 20) / 3 = 23. Both
// conditions are needed: level 129 in field 5, or level 130 in field 4, keeps the full 70.
TEST_F(PartyBonusTest, AMemberAboveLevel129InField5GetsAThird) {
    GiveBonus(4, true);       // 50
    member->nPremiumKind = 1; // 20
    member->nField = 5;
    member->CharInfo.level = 130;
    EXPECT_EQ(PartyShareBonus(member.get()), 23);
    member->CharInfo.level = 129;
    EXPECT_EQ(PartyShareBonus(member.get()), 70);
    member->nField = 4;
    member->CharInfo.level = 130;
    EXPECT_EQ(PartyShareBonus(member.get()), 70);
}

// Only mode 3 looks at the hours played. The limits belong to the lower step: one millisecond
// short of three hours still gives 100, exactly three hours gives 50, and exactly five hours gives
// 0.
TEST_F(PartyBonusTest, ThePlayTimePercentFollowsTheLimitedPlayHours) {
    constexpr uint32_t HOUR_MS = 3600 * 1000;
    const struct {
        int mode;
        uint32_t played;
        int percent;
    } cases[] = {
        {0, 5 * HOUR_MS, 100},     {1, 5 * HOUR_MS, 100}, {2, 5 * HOUR_MS, 100},    {3, 0, 100},
        {3, 3 * HOUR_MS - 1, 100}, {3, 3 * HOUR_MS, 50},  {3, 5 * HOUR_MS - 1, 50}, {3, 5 * HOUR_MS, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", played " << c.played);
        ServerSettings.playTimeMode = c.mode;
        member->dwPlayTime = c.played;
        EXPECT_EQ(PartySharePlayTimePercent(member.get()), c.percent);
    }
}

} // namespace party_test
} // namespace server_test
