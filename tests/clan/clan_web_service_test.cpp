// The local clan web service is test equipment the other suites lean on: its refusals must hold.
#include "clan_web_fixture.h"

namespace {

using namespace clan_test;

class ClanWebServiceTest : public ClanWebFixture {
  protected:
    ClanWebServiceTest() { PointAtService(client); }
    WebDBClient client;
};

// A refusal is the answer 100, and each one is set beside an accepted call, so that a service
// refusing everything would fail too: the chief's account gets 2 before the ticket is spoilt.
TEST_F(ClanWebServiceTest, PagesRefuseAWrongTicketAForeignCharacterAndAMissingRole) {
    char out[WEB_STORED_REPLY_SIZE];
    EXPECT_EQ(client.isClanMember(USER, SERVER, CHIEF, out, sizeof out), 2);
    ClanWebTicket = TICKET + 1;
    EXPECT_EQ(client.isClanMember(USER, SERVER, CHIEF, out, sizeof out), 100) << "a wrong ticket";
    EXPECT_EQ(client.isCheckClanName(CLAN, SERVER), 100);
    // With the right ticket back, a 100 from the next calls can come from the character alone,
    // which belongs to another account.
    ClanWebTicket = TICKET;
    EXPECT_EQ(client.isClanMember(USER, SERVER, MEMBER, out, sizeof out), 100)
        << "another account's character";
    EXPECT_EQ(client.Banishiment(USER, SERVER, MEMBER, CLAN, "clwon1=Brindle"), 100);
    // The member asks the chief's pages with his own account and ticket.
    ClanWebTicket = MEMBER_TICKET;
    // The answer 1 shows that the member's account and ticket are accepted, so the refusals after
    // it are about his role.
    EXPECT_EQ(client.isClanMember(MEMBER_USER, SERVER, MEMBER, out, sizeof out), 1);
    EXPECT_EQ(client.Banishiment(MEMBER_USER, SERVER, MEMBER, CLAN, "clwon1=Brindle"), 100);
    EXPECT_EQ(client.RemoveClan(MEMBER_USER, SERVER, MEMBER, CLAN), 100);
    EXPECT_EQ(client.LeaveClan(CLAN, MEMBER, SERVER), 100) << "only the chief's account hands over";
    EXPECT_EQ(client.joinClanMember(MEMBER_USER, SERVER, MEMBER, CLAN, "Someone", "someone", 1, 1, 1, "1"),
              100);
    client.subChiefTicket = DEFAULT_SUB_CHIEF_TICKET + 1;
    EXPECT_EQ(client.AppointSubChip(SERVER, MEMBER), 100);
    // The clan is read back from the service itself, since a page could answer 100 and still have
    // made the change.
    const auto clan = service.Clan(CLAN);
    ASSERT_TRUE(clan.has_value());
    EXPECT_EQ(clan->chief, CHIEF);
    EXPECT_EQ(clan->members, std::vector<std::string>{MEMBER});
    EXPECT_EQ(clan->subChief, "");
}

TEST_F(ClanWebServiceTest, TheRecordAndMemberListCarryTheKeysTheClanReads) {
    char out[WEB_STORED_REPLY_SIZE];
    ASSERT_EQ(client.read_ClanData(USER, SERVER, CHIEF, out, sizeof out), 1);
    const std::string reply = out;
    // The line end is part of each key's text, so a longer value such as "CMCnt=20" would not
    // match.
    for (const char* key : {"CName=Harbor Watch\r\n", "CZang=Brindle\r\n", "CIMG=1024000777\r\n",
                            "CMCnt=2\r\n", "CNFlag=0\r\n", "CMem=Brindle\r\n", "CMem=Corvin\r\n"})
        EXPECT_NE(reply.find(key), std::string::npos) << key;
    char word[WEB_WORD_SIZE] = {};
    // The mark is copied into word although the call returns WEB_NO_NUMBER, so that return does
    // not mean a missing key.
    EXPECT_EQ(ReplyParser::GetString("CIMG=", out, word), WEB_NO_NUMBER);
    EXPECT_STREQ(word, MARK);
    EXPECT_EQ(client.ReadClanInfo(MARK, out, sizeof out), 1);
    EXPECT_NE(std::string(out).find("CName=Harbor Watch"), std::string::npos);
    // Every request is recorded with its decoded values.
    const auto calls = service.CallsOf("ServerMain/isCheckClanNum.asp");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("num"), MARK);
}

} // namespace
