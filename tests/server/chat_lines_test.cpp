// Whispers and party lines through the intake, as three players' clients send and read them: a
// line for someone in particular reaches him alone, never the speech around the speaker.
#include "server/players/chat_lines.h"

#include "protocol/chat_messages.h"
#include "server/players/party.h"
#include "server/together_fixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace server_test {
namespace {

class ChatLinesTest : public TogetherTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(Enter(3));
    }
};

std::string Absent(const char* name) {
    char text[CHAT_TEXT_MAX + 1];
    std::snprintf(text, sizeof text, WHISPER_ABSENT_FORMAT, name);
    return text;
}

TEST_F(ChatLinesTest, AWhisperReachesTheNamedPlayerAloneAndTheSpeakerSeesItGo) {
    struct Case {
        const char* line;
        std::vector<Notice> speaker, named, other;
    } cases[] = {
        {"/:Hero12 meet at the well",
         {{1, 0, "To> Hero12: meet at the well"}},
         {{1, 0, "From> Hero11: meet at the well"}},
         {}},
        // The name is found whatever the case of its letters; the shorter prefix works the same.
        {"/;hero12 hi", {{1, 0, "To> Hero12: hi"}}, {{1, 0, "From> Hero11: hi"}}, {}},
        // Whoever the speaker's client says he is, the server writes his name.
        {"/:Hero12 Hero13: hi", {{1, 0, "To> Hero12: Hero13: hi"}}, {{1, 0, "From> Hero11: Hero13: hi"}}, {}},
        {"/:Nobody hello", {{1, 0, Absent("Nobody")}}, {}, {}},
        {"/:Hero11 to myself", {{1, 0, Absent("Hero11")}}, {}, {}},
        // Nothing said: nothing goes.
        {"/:Hero12", {}, {}, {}},
        {"/:", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(Say(0, c.line));
        EXPECT_EQ(P(0)->szChat[0], 0) << "not said aloud";
        EXPECT_EQ(NoticesOf(Got(0)), c.speaker);
        EXPECT_EQ(NoticesOf(Got(1)), c.named);
        EXPECT_EQ(NoticesOf(Got(2)), c.other);
    }
}

TEST_F(ChatLinesTest, ARefusalReachesOnlyAWhispererOncePerWhisperWithTheServersText) {
    const std::string refused = std::string("Hero12: ") + WHISPER_REFUSED_TEXT;
    ASSERT_TRUE(Say(0, "/:Hero12 hi"));
    DrainAll();
    EXPECT_EQ(PendingWhisperRefusals(P(1)), 1);
    struct Step {
        const char* line;
        std::vector<Notice> whisperer, third;
    } steps[] = {
        // Hero13 never whispered to Hero12: the line reaches no one.
        {"/** Hero13 anything I like", {}, {}},
        {"/** Hero11 anything I like", {{1, 0, refused}}, {}},
        // Once per whisper.
        {"/** Hero11 again", {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.line);
        ASSERT_TRUE(Say(1, s.line));
        EXPECT_EQ(NoticesOf(Got(0)), s.whisperer);
        EXPECT_EQ(NoticesOf(Got(1)), std::vector<Notice>{});
        EXPECT_EQ(NoticesOf(Got(2)), s.third);
    }
    EXPECT_EQ(PendingWhisperRefusals(P(1)), 0);
    // A whispered player who leaves takes his refusals with him.
    ASSERT_TRUE(Say(0, "/:Hero12 still there?"));
    EXPECT_EQ(PendingWhisperRefusals(P(1)), 1);
    rsPLAYINFO* left = P(1);
    const int32_t serial = left->dwSerial;
    Disconnect(1);
    left->dwSerial = serial;
    EXPECT_EQ(PendingWhisperRefusals(left), 0);
    left->dwSerial = 0;
}

TEST_F(ChatLinesTest, APartyLineGoesToTheOtherMembersOnly) {
    ASSERT_EQ(CreateParty(P(0), P(1)), 1);
    DrainAll();
    struct Case {
        int speaker;
        const char* line;
        std::vector<Notice> heard[3];
    } cases[] = {
        {1, "//to the hill", {{{PARTY_CHAT_KIND, 12, "Hero12: to the hill"}}, {}, {}}},
        {0, "//wait", {{}, {{PARTY_CHAT_KIND, 11, "Hero11: wait"}}, {}}},
        // Without a party the line goes nowhere, nor does an empty one.
        {2, "//anyone?", {{}, {}, {}}},
        {0, "//", {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(Say(c.speaker, c.line));
        EXPECT_EQ(P(c.speaker)->szChat[0], 0) << "not said aloud";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(NoticesOf(Got(i)), c.heard[i]) << i;
    }
}

TEST_F(ChatLinesTest, PlainSpeechIsStillSaidAloud) {
    ASSERT_TRUE(Say(0, "Hero11: hello"));
    EXPECT_STREQ(P(0)->szChat, "Hero11: hello");
}

} // namespace
} // namespace server_test
