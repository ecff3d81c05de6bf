// The attack messages of a scripted client on a running test server: a single-target attack is
// judged with the server's own attacker, field and values, and a far, dead or foreign target or a
// replayed serial changes nothing.
#include "combat_fixture.h"

#include "messages/attack_messages.h"
#include "server/combat/skill_evaluation.h"
#include "server/core/client_intake.h"
#include "server/rules/skill_effects.h"
#include "support/scripted_client.h"

namespace attack_intake_test {

using namespace combat_test;
using testing_support::ScriptedClient;

constexpr int kSerial = 7301;

class AttackIntakeTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        p = Player(cl, kSerial);
        PlayerAttackValues* a = AttackValuesOf(p);
        a->attackMin = a->attackMax = 100;
        a->critical = 0;
        client = std::make_unique<ScriptedClient>(cl.s);
    }

    // A single attack on the unit as the client builds it, with the next attack serial.
    std::vector<BYTE> Attack(const smUNIT* target) {
        std::vector<BYTE> m = ScriptedClient::Build(ATTACK_SIZE, MSG_ATTACK);
        Put(m, 12, kSerial);
        Put(m, 16, static_cast<int32_t>(target->serverId));
        Put(m, 20, target->pX);
        Put(m, 24, target->pY);
        Put(m, 28, target->pZ);
        Put16(m, 40, 100);
        Put16(m, 42, 100);
        Put(m, 60, ++attackSerial);
        Put16(m, 72, kCombatField);
        return m;
    }
    static void Put(std::vector<BYTE>& m, int at, int32_t v) { std::memcpy(m.data() + at, &v, 4); }
    static void Put16(std::vector<BYTE>& m, int at, int16_t v) { std::memcpy(m.data() + at, &v, 2); }

    // Sends and waits until the intake handled or dropped it: true when handled.
    bool Send(const std::vector<BYTE>& m) { return SendHandled(*client, m); }

    Client cl;
    rsPLAYINFO* p = nullptr;
    std::unique_ptr<ScriptedClient> client;
    int32_t attackSerial = 0;
};

TEST_F(AttackIntakeTest, ASingleAttackIsJudgedWithTheServersOwn) {
    struct Case {
        const char* what;
        std::function<void(std::vector<BYTE>&)> change;
        int lifeLost;
    };
    const Case cases[] = {
        {"as sent", [](std::vector<BYTE>&) {}, 100},
        {"inflated values",
         [](std::vector<BYTE>& m) { Put16(m, 40, 5000), Put16(m, 42, 6000), Put16(m, 48, 900); }, 100},
        {"another attacker", [](std::vector<BYTE>& m) { Put(m, 12, kSerial + 5); }, 100},
        {"another field", [](std::vector<BYTE>& m) { Put16(m, 72, kCombatField + 1); }, 100},
        {"a replayed serial", [&](std::vector<BYTE>& m) { Put(m, 60, attackSerial - 1); }, 0},
        {"an unknown target", [](std::vector<BYTE>& m) { Put(m, 16, 123456); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* m = Monster();
        std::vector<BYTE> message = Attack(m);
        c.change(message);
        EXPECT_TRUE(Send(message));
        EXPECT_EQ(1000 - m->smCharInfo.life, c.lifeLost);
        if (c.lifeLost) {
            EXPECT_EQ(p->pFocus, m);
        }
        p->pFocus = nullptr;
        RemoveAreaMonster(area, m);
        m->inUse = 0;
    }
}

int RollHigh(int, int b) {
    return b;
}

// Further power values far above the server's end at its attack values, for a plain attack and for
// a skill whose damage grows with them (Dark Bolt: 12..20 + M at level 1).
TEST_F(AttackIntakeTest, InflatedFurtherPowerEndsAtTheServersValues) {
    ScopedValue roll(SkillRoll, &RollHigh);
    constexpr int kClass = 10, kSkill = 26;
    p->CharInfo.classCode = kClass;
    p->CharInfo.level = 80;
    const int row = GetSkillRow(kClass, GetCastSkillCode(kClass, kSkill));
    ASSERT_NE(row, 0);
    p->RecordState.skillLevels[row] = 1;
    struct Case {
        const char* what;
        int skillValue, lifeLost;
    };
    const Case cases[] = {{"a plain attack", 0, 100}, {"Dark Bolt", kSkill | (1 << 8), 20 + 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smUNIT* m = Monster();
        std::vector<BYTE> message = Attack(m);
        Put16(message, 44, 5000);
        Put16(message, 46, 6000);
        Put(message, 52, c.skillValue);
        EXPECT_EQ(HandleSingleAttack(p, message.data()), 1);
        int16_t further[2] = {};
        std::memcpy(further, message.data() + 44, sizeof further);
        EXPECT_EQ(further[0], 100);
        EXPECT_EQ(further[1], 100);
        EXPECT_EQ(1000 - m->smCharInfo.life, c.lifeLost);
        p->pFocus = nullptr;
        RemoveAreaMonster(area, m);
        m->inUse = 0;
    }
}

TEST_F(AttackIntakeTest, FarDeadAndForeignTargetsAreNotHit) {
    smUNIT* far = Monster(0x100, 400, 0);
    smUNIT* dead = Monster(0x100, 5, 0);
    dead->smCharInfo.life = 0;
    smUNIT* npc = Monster(0x100, 0, 5);
    npc->smCharInfo.kind = 0;
    smUNIT* own = Monster(0x100, 5, 5);
    own->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    own->summonMark = 1;
    own->summoner = p;
    for (smUNIT* m : {far, dead, npc, own})
        EXPECT_TRUE(Send(Attack(m)));
    EXPECT_EQ(far->smCharInfo.life, 1000);
    EXPECT_EQ(dead->smCharInfo.life, 0);
    EXPECT_EQ(npc->smCharInfo.life, 1000);
    EXPECT_EQ(own->smCharInfo.life, 1000); // the attacker's own summoned creature
    // A killing blow names the player.
    smUNIT* weak = Monster(0x100, 3, 3);
    weak->smCharInfo.life = 60;
    EXPECT_TRUE(Send(Attack(weak)));
    EXPECT_LT(weak->smCharInfo.life, 1);
    EXPECT_EQ(weak->killerPlayer, p);
}

// A skill the character may not use at the level named is refused before any running effect
// of the attacker starts or ends (the stealth stays), and deals nothing.
TEST_F(AttackIntakeTest, ASkillNotLearnedAtItsLevelChangesNothing) {
    constexpr int kClass = 4, kSkill = 28;
    p->CharInfo.classCode = kClass;
    p->CharInfo.level = 80;
    const int row = GetSkillRow(kClass, GetCastSkillCode(kClass, kSkill));
    ASSERT_NE(row, 0);
    ScopedValue<DWORD> clock(dwServerTick, 800000);
    struct Case {
        const char* what;
        int held, skillValue;
        bool taken;
    };
    const Case cases[] = {
        {"not learned", 0, kSkill | (1 << 8), false},
        {"above the held level", 2, kSkill | (3 << 8), false},
        {"level bits 0", 10, kSkill, false},
        {"level bits 11", 10, kSkill | (11 << 8), false},
        {"a number past the class skills without a level", 0, 200, false},
        {"at the held level", 3, kSkill | (3 << 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p->RecordState.skillLevels[row] = static_cast<uint8_t>(c.held);
        int32_t* e = CombatValuesOf(p)->effects;
        e[51] = static_cast<int32_t>(dwServerTick + 5000); // stealth, ended by any attack taken
        e[52] = 1;
        smUNIT* m = Monster();
        std::vector<BYTE> message = Attack(m);
        Put(message, 52, c.skillValue);
        EXPECT_TRUE(Send(message));
        EXPECT_EQ(e[51] == 0, c.taken);
        if (!c.taken) {
            EXPECT_EQ(m->smCharInfo.life, 1000);
        }
        e[51] = e[52] = 0;
        p->pFocus = nullptr;
        RemoveAreaMonster(area, m);
        m->inUse = 0;
    }
}

int RollLow(int a, int) {
    return a;
}

// A Mechanician's Mechanic Bomb at level 1 as his client sends it when the bomb lands: centred on
// the monster it was thrown at, naming it first and listing it. The monster is the sample's Mire
// Crawler (60 life, a mutant, absorbing 1 in 100). The skill number 27 is of the first tier, which
// the server takes from level 9 (a mended band: its low bits, 11, asked level 39, and the sample's
// level-12 Mechanician, who learned it at 12 and paid its mana, struck nothing). It strikes half a
// 12..20 roll, one half more on a mutant.
TEST_F(AttackIntakeTest, AMechanicBombStrikesTheMonsterItLandsOnFromTheLevelItsTierAsks) {
    constexpr int kClass = 2, kBomb = 27;
    p->CharInfo.classCode = kClass;
    const int row = GetSkillRow(kClass, GetCastSkillCode(kClass, kBomb));
    ASSERT_NE(row, 0);
    p->RecordState.skillLevels[row] = 1;
    struct Case {
        const char* what;
        int level;
        int (*roll)(int, int);
        int lifeLost;
    };
    const Case cases[] = {
        {"level 8", 8, &RollHigh, 0},
        {"level 9, the low roll: 12 / 2 and a half more", 9, &RollLow, 9},
        {"the sample's level 12, the high roll: 20 / 2 and a half more", 12, &RollHigh, 15},
        {"level 39, the high roll", 39, &RollHigh, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedValue roll(SkillRoll, c.roll);
        p->CharInfo.level = c.level;
        smUNIT* crawler = Monster(0x100, 30, 0);
        crawler->smCharInfo.life = crawler->smCharInfo.lifeMax = 60;
        crawler->smCharInfo.level = 3;
        crawler->smCharInfo.absorb = 1;
        crawler->smCharInfo.unitSubtype = UNIT_SUBTYPE_MUTANT;
        sAREA_ATTACK bomb = MakeAreaAttack();
        bomb.head.size = AreaAttackSize(1);
        bomb.attacker = kSerial;
        bomb.x = crawler->pX;
        bomb.y = crawler->pY;
        bomb.z = crawler->pZ;
        bomb.attackMin = bomb.attackMax = 100;
        bomb.attackCode = kBomb | (1 << 8);
        bomb.serial = ++attackSerial;
        bomb.field = kCombatField;
        bomb.primaryTarget = static_cast<int32_t>(crawler->serverId);
        bomb.count = 1;
        bomb.targets[0] = static_cast<int32_t>(crawler->serverId);
        std::vector<BYTE> m(AreaAttackSize(1));
        std::memcpy(m.data(), &bomb, m.size());
        EXPECT_TRUE(Send(m));
        EXPECT_EQ(60 - crawler->smCharInfo.life, c.lifeLost);
        p->pFocus = nullptr;
        RemoveAreaMonster(area, crawler);
        crawler->inUse = 0;
    }
}

TEST_F(AttackIntakeTest, AreaAttacksOfAnySizeInTheRowAreTaken) {
    struct Case {
        const char* what;
        int size, count;
    };
    const Case cases[] = {
        {"the header alone", AREA_ATTACK_HEADER, 0},
        {"one target", AREA_ATTACK_HEADER + 4 + AREA_ATTACK_TAIL, 1},
        {"a count past the message", AREA_ATTACK_HEADER + 4, 30},
        {"a negative count", AREA_ATTACK_HEADER, -5},
        {"the longest", AREA_ATTACK_MAX_SIZE, ATTACK_TARGET_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> m = ScriptedClient::Build(c.size, MSG_AREA_ATTACK);
        Put(m, 8, kSerial);
        Put(m, 16, p->x);
        Put(m, 20, p->y);
        Put(m, 24, p->z);
        Put(m, static_cast<int>(offsetof(sAREA_ATTACK, count)), c.count);
        EXPECT_TRUE(Send(m));
    }
    // One byte past the longest is not.
    EXPECT_FALSE(Send(ScriptedClient::Build(AREA_ATTACK_MAX_SIZE + 4, MSG_AREA_ATTACK)));
}

} // namespace attack_intake_test
