// The combat messages beside the attacks, as a scripted client sends them: each is checked against
// the sender's own unit, skills and reach, and only the combat numbers and the shown effects reach
// the players near.
#include "combat_fixture.h"

#include "protocol/combat_relays.h"
#include "server/rules/player_combat_values.h"
#include "server/rules/skill_effects.h"
#include "skills/skill_values.h"
#include "support/scripted_client.h"

#include <string>

namespace combat_relays_test {

using namespace combat_test;
using testing_support::ScriptedClient;

// Three distinct serials, so a message that names another player can be told from one that names
// the sender, 7401.
constexpr int kSerial = 7401, kNearSerial = 7402, kFarSerial = 7403;
constexpr uint32_t kWisp = 0x10010004, kHolyMind = 0x07010004;

// The message as the raw bytes of its struct, which is how it is sent. The copy is bytewise, so T
// must be trivially copyable. The effect test also compares a relayed message with these bytes in
// full.
template <class T> std::vector<BYTE> Bytes(const T& m) {
    std::vector<BYTE> b(sizeof m);
    std::memcpy(b.data(), &m, sizeof m);
    return b;
}

class CombatRelaysTest : public CombatTest {
  protected:
    // The base set-up comes first, as the players are placed on what it prepares. The second
    // player stands at 50, 50 and the third at 3000, 3000, far enough that the tests expect
    // nothing to reach him.
    void SetUp() override {
        CombatTest::SetUp();
        p = Player(cl, kSerial);
        near = Player(nearClient, kNearSerial, 50, 50);
        far = Player(farClient, kFarSerial, 3000, 3000);
        client = std::make_unique<ScriptedClient>(cl.s);
    }

    // The class whose skill list holds the code, with the skill held at the level.
    void Hold(uint32_t code, int level) {
        // Tries classes 1 to 11 and stops at the first whose list has the code; row 0 counts as
        // not found. Level 0 is valid and means not held. The FAIL below leaves only this helper,
        // so the calling test goes on with its case.
        for (int c = 1; c <= 11; ++c)
            if (int row = GetSkillRow(c, code)) {
                // The row was looked up for this class, so class and level must be set together:
                // the same row under another class may be another skill.
                p->CharInfo.classCode = c;
                p->RecordState.skillLevels[row] = static_cast<uint8_t>(level);
                return;
            }
        FAIL() << std::hex << code << " is no class's skill";
    }

    // The strength the caster's client puts in the message: Holy Mind's by its formula, Wisp's the
    // first value line of its skill at the level, as the Assassin's hit frame reads it.
    static int32_t Strength(uint32_t code, int level) {
        if (code == kHolyMind) return HolyMindValue(level);
        const SkillValueEntry* entry = FindSkillValues(code);
        // A code without a value entry gives strength 0. Otherwise the level picks the column of
        // the first line's values.
        return entry ? SkillColumnAt(entry->lines[0].a, level) : 0;
    }

    bool Send(const std::vector<BYTE>& m) { return SendHandled(*client, m); }

    // The codes of what the server sent the client since the last look.
    std::vector<uint32_t> Received(const Client& c) {
        // Draining empties what the client has waiting, so a second call sees only newer messages.
        // One shorter than 8 bytes is still listed, as code 0, so a test for an empty list doesn't
        // miss it.
        std::vector<uint32_t> codes;
        for (const std::vector<BYTE>& m : Drain(c)) {
            uint32_t code = 0;
            // The code is the second four-byte word of a message, hence offset 4.
            if (m.size() >= 8) std::memcpy(&code, m.data() + 4, 4);
            codes.push_back(code);
        }
        return codes;
    }
    static bool Has(const std::vector<uint32_t>& codes, uint32_t code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }

    // The log's lines since the last look.
    std::string NewLog() {
        // Reads the whole log again and returns what lies past logSeen, then moves logSeen to the
        // end. With 500 bytes seen and 560 now in the file, the last 60 come back. A log that
        // hasn't grown gives an empty string.
        const std::string log = game.dir().read("game.log");
        const std::string fresh = log.size() > logSeen ? log.substr(logSeen) : std::string();
        logSeen = log.size();
        return fresh;
    }
    size_t logSeen = 0;

    Client cl, nearClient, farClient;
    rsPLAYINFO *p = nullptr, *near = nullptr, *far = nullptr;
    std::unique_ptr<ScriptedClient> client;
};

// Two kinds of rejection are told apart. A message in another's name comes back unhandled with no
// refusal in the log; one that fails on reach, skill or strength counts as handled, and its reason
// is logged.
TEST_F(CombatRelaysTest, WispAndHolyMindAreCheckedAgainstTheCastersSkillAndReach) {
    struct Case {
        const char* what;
        uint32_t code;
        int held;      // the caster's level of the skill
        int sentLevel; // the level whose strength the message gives
        int32_t caster;
        bool far; // the monster out of reach
        bool handled;
        const char* refusal; // the log's reason, or null when taken
    } cases[] = {
        {"Wisp by its owner", kWisp, 3, 3, kSerial, false, true, nullptr},
        {"Wisp in another's name", kWisp, 3, 3, kNearSerial, false, false, nullptr},
        {"Wisp out of reach", kWisp, 3, 3, kSerial, true, true, "Wisp refused: out of reach"},
        {"Wisp not held", kWisp, 0, 3, kSerial, false, true, "Wisp refused: a skill not held"},
        {"Wisp above its level", kWisp, 3, 6, kSerial, false, true,
         "Wisp refused: another strength than his level's"},
        {"Holy Mind by its owner", kHolyMind, 2, 2, kSerial, false, true, nullptr},
        {"Holy Mind in another's name", kHolyMind, 2, 2, kNearSerial, false, false, nullptr},
        {"Holy Mind out of reach", kHolyMind, 2, 2, kSerial, true, true, "Holy Mind refused: out of reach"},
        {"Holy Mind not held", kHolyMind, 0, 2, kSerial, false, true, "Holy Mind refused: a skill not held"},
        {"Holy Mind above its level", kHolyMind, 2, 5, kSerial, false, true,
         "Holy Mind refused: another strength than his level's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called for each case, since the player is shared by them: the level 0 of a "not held"
        // case must overwrite the level 3 or 2 left by the case before.
        Hold(c.code, c.held);
        smUNIT* m = c.far ? Monster(0x100, 2000, 2000) : Monster(0x100, 20, 20);
        // Taken from the level sent, not the one held. In "Wisp above its level" the player holds
        // 3 but the message carries the strength of level 6.
        const int32_t strength = Strength(c.code, c.sentLevel);
        const sSKILL_ON_UNIT message =
            c.code == kWisp ? MakeWisp(strength, static_cast<int32_t>(m->serverId), c.caster)
                            : MakeHolyMind(strength, static_cast<int32_t>(m->serverId), c.caster);
        // The result is dropped on purpose: it moves the mark past older lines, so a refusal from
        // an earlier case can't satisfy this one.
        NewLog();
        EXPECT_EQ(Send(Bytes(message)), c.handled);
        const std::string log = NewLog();
        if (c.refusal) {
            EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("refused"), std::string::npos) << log;
        }
        // Checked for accepted messages too: neither skill message is passed on to the player
        // near.
        EXPECT_FALSE(Has(Received(nearClient), c.code));
    }
}

TEST_F(CombatRelaysTest, TheCombatNumbersGoOverTheSendersCharacterToThePlayersNear) {
    struct Case {
        const char* what;
        int32_t unitId; // what the client put where the character's id goes
        int32_t kind;
        bool relayed;
    } cases[] = {
        {"a report", 0, 5, true},
        {"a report naming another", kFarSerial, 1, true},
        {"a kind only the server sends", 0, 6, false},
        {"the kind the server sends with no number", 0, 4, false},
    };
    // The id the client wrote is replaced on the way: a report sent with 7403 arrives with 7401,
    // its kind and value 123 unchanged. Kinds 6 and 4 are still handled, but nothing is relayed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Send(Bytes(MakeCombatInfo(c.unitId, c.kind, 123))));
        const std::vector<std::vector<BYTE>> got = Drain(nearClient);
        // An ASSERT, since got[0] is read below and would not exist if nothing had come.
        ASSERT_EQ(got.size(), c.relayed ? 1u : 0u);
        if (c.relayed) {
            smCOMBAT_INFO info;
            ASSERT_TRUE(ReadMessage(got[0].data(), static_cast<int>(got[0].size()), &info));
            EXPECT_EQ(info.head.code, MSG_COMBAT_INFO);
            EXPECT_EQ(info.unitId, kSerial);
            EXPECT_EQ(info.kind, c.kind);
            EXPECT_EQ(info.value, 123);
        }
        // The far player gets nothing, and neither does the sender, whose own report is not echoed
        // to him.
        EXPECT_TRUE(Received(farClient).empty());
        EXPECT_TRUE(Received(cl).empty());
    }
}

TEST_F(CombatRelaysTest, AShownEffectOfTheSendersOwnUnitGoesToThePlayersNear) {
    struct Case {
        const char* what;
        int32_t kind;
        int32_t unitId;
        bool handled, relayed;
    } cases[] = {
        {"an item activated", 320, kSerial, true, true},
        {"an item submit answered", 272, kSerial, true, true},
        {"on another's unit", 320, kNearSerial, false, false},
        {"a kind no client sends", 256, kSerial, true, false},
    };
    // Unlike a combat number, an effect naming another's unit is not rewritten to the sender's but
    // left unhandled. A kind outside those relayed is handled and dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(Bytes(MakeEffectAt(c.kind, 1, 2, 3, c.unitId))), c.handled);
        const std::vector<std::vector<BYTE>> got = Drain(nearClient);
        ASSERT_EQ(got.size(), c.relayed ? 1u : 0u);
        if (c.relayed) {
            // The effect is relayed unchanged, so the whole message is compared byte for byte.
            EXPECT_EQ(got[0], Bytes(MakeEffectAt(c.kind, 1, 2, 3, c.unitId)));
        }
        EXPECT_TRUE(Received(farClient).empty());
    }
}

TEST_F(CombatRelaysTest, TheSkillSwitchTheDeathAndTheRecoveryAreCheckedAndGoToNobody) {
    struct Case {
        const char* what;
        std::function<std::vector<BYTE>()> message;
        bool handled;
        const char* refusal;
    };
    // Both codes belong to class 3 and must be declared before the cases, whose lambdas capture
    // them by reference and build their message only when called.
    const uint32_t held = GetCastSkillCode(3, 74), unswitched = GetCastSkillCode(3, 75);
    const Case cases[] = {
        {"a held skill switched", [&] { return Bytes(MakeRunningSkillToggle(held, 1)); }, true, nullptr},
        {"a skill not held switched", [&] { return Bytes(MakeRunningSkillToggle(held + 1, 1)); }, true,
         "a skill switch refused: a skill not held"},
        {"a held skill that does not switch", [&] { return Bytes(MakeRunningSkillToggle(unswitched, 1)); },
         true, "a skill switch refused: a skill that does not switch"},
        {"a switch to 2", [&] { return Bytes(MakeRunningSkillToggle(held, 2)); }, true,
         "a skill switch refused: a state not 0 or 1"},
        {"killed by the player near", [&] { return Bytes(MakeKilledByPlayer(kSerial, kNearSerial, 0)); },
         true, nullptr},
        {"killed by a player out of reach", [&] { return Bytes(MakeKilledByPlayer(kSerial, kFarSerial, 0)); },
         true, "a death by a player refused: the killer out of reach"},
        {"killed by nobody there", [&] { return Bytes(MakeKilledByPlayer(kSerial, 99999, 0)); }, true,
         "a death by a player refused: no such player in his field"},
        {"another's death", [&] { return Bytes(MakeKilledByPlayer(kNearSerial, kSerial, 0)); }, false,
         nullptr},
        {"his own recovery", [&] { return Bytes(MakeRecovery(MSG_RECOVERY_1, 10, 20, 30, kSerial)); }, true,
         nullptr},
        {"another's recovery", [&] { return Bytes(MakeRecovery(MSG_RECOVERY_1, 10, 20, 30, kNearSerial)); },
         false, nullptr},
    };
    // Both skills are held at level 1, so the second is refused for not switching and not for
    // being absent. The code held + 1 is given no level and stands for the skill not held.
    p->CharInfo.classCode = 3;
    p->RecordState.skillLevels[GetSkillRow(3, held)] = 1;
    p->RecordState.skillLevels[GetSkillRow(3, unswitched)] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewLog();
        EXPECT_EQ(Send(c.message()), c.handled);
        const std::string log = NewLog();
        if (c.refusal) {
            EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
        } else {
            // The cases left unhandled, another's death and another's recovery, also come here:
            // they must leave no refusal in the log.
            EXPECT_EQ(log.find("refused"), std::string::npos) << log;
        }
        EXPECT_TRUE(Received(nearClient).empty());
        EXPECT_TRUE(Received(farClient).empty());
    }
}

// The end of a timed skill clears the sender's own entries, never those of the player beside him,
// and goes to nobody; a number no skill ends with clears nothing.
TEST_F(CombatRelaysTest, TheEndOfATimedSkillClearsOnlyTheSendersEffect) {
    struct Case {
        const char* what;
        int32_t number;
        bool cleared;
    } cases[] = {
        {"every timed skill", 0, true},
        {"the aura's class skill", 93, false},
        {"no skill's number", 4711, false},
    };
    // Pointers to the players' own effect entries, so the checks after each message read what the
    // server changed.
    int32_t* mine = CombatValuesOf(p)->effects;
    int32_t* beside = CombatValuesOf(near)->effects;
    // Both players get the same class, so the neighbour's entries can't stay merely because his
    // class differs from the sender's.
    p->CharInfo.classCode = near->CharInfo.classCode = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled again for each case, as the first one clears the sender's. Number 0 turns his
        // 12345 and 7 into 0 and 0; 93 and 4711 are handled as well but leave both as they were.
        for (int32_t* e : {mine, beside}) {
            e[24] = 12345; // the aura's end
            e[25] = 7;
        }
        EXPECT_TRUE(Send(Bytes(MakeItemEffect(c.number, 1, 0, 0))));
        EXPECT_EQ(mine[24], c.cleared ? 0 : 12345);
        EXPECT_EQ(mine[25], c.cleared ? 0 : 7);
        // The neighbour's entries hold the same values as the sender's and must survive each case,
        // even number 0.
        EXPECT_EQ(beside[24], 12345);
        EXPECT_EQ(beside[25], 7);
        EXPECT_TRUE(Received(nearClient).empty());
        EXPECT_TRUE(Received(cl).empty());
    }
}

} // namespace combat_relays_test
