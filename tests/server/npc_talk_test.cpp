// What a non-player character says to the player who talks to him, as a player's client talks on a
// running test server: the talk is the attack message naming the NPC, the line his file gave him
// comes back as the notice his client reads as that unit's speech, built through its shared layout.
#include "npc_field_fixture.h"

#include "gamedata/character_files.h"
#include "protocol/npc_services.h"
#include "server/rules/npc_talk.h"
#include "support/guards.h"
#include "support/message_bytes.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace holdings_test {
namespace {

using net_test::BytesOf;
using testing_support::ScopedBytes;

class NpcTalkTest : public NpcFieldTest {
  protected:
    // An NPC at (x, z) whose file gave him these talk lines (null: a line the text pool had no room
    // for), with the services given.
    smUNIT* Speaker(
        int x, int z, std::initializer_list<const char*> lines,
        const std::function<void(sNPC_SERVICES&)>& give = [](sNPC_SERVICES&) {}) {
        smUNIT* u = Npc(x, z, give);
        sMONSTER_INFO& info = u->monsterInfo;
        info.chatCount = 0;
        for (const char* line : lines)
            info.chat[info.chatCount++] = line ? AddPooledText(line) : 0;
        return u;
    }

    // The test's lines leave the pool as it was.
    ScopedBytes<sTEXT_POOL> pool{TextPool};
};

// The talker hears the NPC's line before the window his role opens; a player standing beside him
// hears nothing of it.
TEST_F(NpcTalkTest, TheLineGoesToTheTalkerAloneWithTheRolesAnswer) {
    smUNIT* trainer =
        Speaker(40, 0, {"Every blow can be learned better."}, [](sNPC_SERVICES& s) { s.skillTraining = 1; });
    Player talker = EnterWith("acct1", "Hero1", 20, {}, 0);
    Player beside = EnterWith("acct2", "Hero2", 20, {}, 0);
    ASSERT_NE(talker.info, nullptr);
    ASSERT_NE(beside.info, nullptr);
    Drain(beside.joined);
    EXPECT_EQ(Talk(talker, trainer), (std::vector<Message>{Said(trainer, "Every blow can be learned better."),
                                                           BytesOf(MakeClassMaster(CLASS_MASTER_TRAINING))}));
    EXPECT_EQ(Drain(beside.joined), std::vector<Message>{});
}

// Each talk says the NPC's next line, after the last wrapping to the first; a line the pool had no
// room for is passed over; an NPC without a line says nothing.
TEST_F(NpcTalkTest, TheLinesAreSaidInTurn) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> lines;
        std::vector<const char*> said; // by each talk; null: nothing sent
    };
    const Case cases[] = {
        {"two lines",
         {"Fresh tonics.", "Mind the crawlers."},
         {"Fresh tonics.", "Mind the crawlers.", "Fresh tonics."}},
        {"one line", {"Every coin is counted."}, {"Every coin is counted.", "Every coin is counted."}},
        {"no line", {}, {nullptr, nullptr}},
        {"a line not kept", {nullptr, "Flour.", "News."}, {"Flour.", "News.", "Flour."}},
        {"no line kept", {nullptr}, {nullptr, nullptr}},
    };
    Player pl = EnterWith("acct", "Hero", 20, {}, 0);
    ASSERT_NE(pl.info, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* npc = Speaker(40, 0, c.lines);
        for (const char* line : c.said)
            EXPECT_EQ(Talk(pl, npc), line ? std::vector<Message>{Said(npc, line)} : std::vector<Message>{});
        npc->inUse = 0;
    }
}

// The turn is the NPC's: two players share it, two NPCs keep their own, a talk the player may not
// make says nothing and takes no turn, and an NPC made in the slot of one gone starts from his first.
TEST_F(NpcTalkTest, EachNpcKeepsHisOwnTurn) {
    smUNIT* maren = Speaker(40, 0, {"Fresh tonics.", "Mind the crawlers."});
    smUNIT* orla = Speaker(-40, 0, {"The arena opens.", "At every hour."});
    Player one = EnterWith("acct1", "Hero1", 20, {}, 0);
    Player two = EnterWith("acct2", "Hero2", 20, {}, 0);
    ASSERT_NE(one.info, nullptr);
    ASSERT_NE(two.info, nullptr);
    EXPECT_EQ(Talk(one, maren), std::vector<Message>{Said(maren, "Fresh tonics.")});
    EXPECT_EQ(Talk(one, orla), std::vector<Message>{Said(orla, "The arena opens.")});
    EXPECT_EQ(Talk(two, maren), std::vector<Message>{Said(maren, "Mind the crawlers.")});

    one.info->x = 400 * 256; // out of his reach
    EXPECT_EQ(Talk(one, orla), std::vector<Message>{});
    StandByTheNpcs(one);
    EXPECT_EQ(Talk(one, orla), std::vector<Message>{Said(orla, "At every hour.")});

    maren->inUse = 0;
    smUNIT* ida = Speaker(40, 0, {"Sheltoms.", "In the right measure."});
    ASSERT_EQ(ida, maren) << "the new NPC takes the free slot";
    EXPECT_EQ(Talk(one, ida), std::vector<Message>{Said(ida, "Sheltoms.")});
}

} // namespace
} // namespace holdings_test
