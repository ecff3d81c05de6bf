// Attacks the servers say other units landed on the own character: the hit message kept by the
// attacker, the rolls that decide it (the game's random sequence seeded), what it does to the own
// character, and the death reports that go back.
#include "base/process_globals.h"
#include "protocol/world_messages.h"
#include "base/shell_state.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "interface/interface_states.h"
#include "interface/player_state.h"
#include "items/item_windows.h"
#include "protocol/trade_messages.h"
#include "messages/game_save.h"
#include "net/links_fixture.h"
#include "net/message_codes.h"
#include "messages/unit_world_messages.h"
#include "skills/skill_services.h"
#include "support/effect_guards.h"
#include "effects/objects/effect_object_manager.h"
#include "effects/objects/particle_emitters.h"
#include "support/guards.h"
#include "units/combat.h"
#include "units/own_step.h"
#include "units/unit_fixture.h"
#include "units/unit_messages.h"
#include "win32.h"
#include "world/play_state.h"
#include "world/world_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace net_test {
namespace {

using testing_support::ScopedValue;

constexpr uint32_t DEATH_REPORT = 0x50320E00;
constexpr int FINE = 256;

// The next number of the sequence, left unused.
int PeekRand() {
    const unsigned state = plat::RandState();
    const int r = win_rand();
    win_srand(state);
    return r;
}

std::unique_ptr<smMODELDEF> FightDef() {
    auto def = std::make_unique<smMODELDEF>();
    const int states[] = {0,
                          MOTION_STATE_STAND,
                          MOTION_STATE_ATTACK,
                          MOTION_STATE_HIT,
                          MOTION_STATE_DIE,
                          MOTION_STATE_EAT,
                          MOTION_STATE_SKILL};
    def->motionCount = static_cast<int>(std::size(states));
    for (int i = 1; i < def->motionCount; ++i) {
        def->motions[i].stateCode = states[i];
        def->motions[i].startFrame = i * 100;
        def->motions[i].endFrame = i * 100 + 20;
        def->motions[i].eventFrame[0] = 10 * UNIT_TICKS_PER_FRAME;
    }
    return def;
}

class ReceivedAttackTest : public LinksTest {
  protected:
    testing_support::ScopedLiveEffects liveEffects;
    ScopedValue<DWORD> clock{GameClock, 500000};
    ScopedValue<int> lock{AttackLockSteps, 0};
    ScopedValue<int> difficulty{GameDifficulty, GAME_DIFFICULTY_NORMAL};
    ScopedValue<sRECEIVED_ATTACK_COUNTS> counts{ReceivedAttackCounts, sRECEIVED_ATTACK_COUNTS{}};
    ScopedValue<DWORD> dodge{LastDodgeTime, 0};
    ScopedValue<DWORD> received{LastReceivedAttackTime, 0};
    ScopedValue<DWORD> saveSent{dwSaveSentTime, 0};
    ScopedValue<smUNITINFO*> info{PlayerInfo, nullptr};
    ScopedValue<sPORTRAIT_STATE> portrait{PortraitState, sPORTRAIT_STATE{}};
    std::unique_ptr<unit_test::SavedBytes> portraitCopy = unit_test::Save(PortraitChar);
    std::unique_ptr<unit_test::SavedBytes> keptOwnStep = unit_test::Save(OwnStep);
    std::unique_ptr<unit_test::SavedBytes> keptSkills = unit_test::Save(PlayerSkillList);
    testing_support::ScopedRandState seed{4711};
    std::unique_ptr<smMODELDEF> def = FightDef();
    std::unique_ptr<smUNIT> attacker = std::make_unique<smUNIT>();
    sFIELD field{};

    void SetUp() override {
        LinksTest::SetUp();
        ResetPreviousHitRate(); // the hit table's fallback is the last chance it gave
        OwnStep = {};
        std::memset(PlayerSkillList, 0, sizeof PlayerSkillList);
        smUNIT& own = *PlayerUnit;
        own.primaryDef = def.get();
        own.ready = 1;
        own.SetMotion(MOTION_STATE_STAND);
        smUNITINFO& i = own.smCharInfo;
        i.kind = UNIT_KIND_PLAYER;
        i.classCode = 1;
        i.level = 40;
        i.life = i.lifeMax = 500;
        i.mana = i.manaMax = 100;
        i.stamina = i.staminaMax = 100;
        i.absorb = 30;
        own.pX = 1000 * FINE;
        own.pZ = 1000 * FINE;
        PlayerInfo = &own.smCharInfo;

        attacker->primaryDef = def.get();
        attacker->ready = 1;
        attacker->inUse = 1;
        attacker->serverId = 9100;
        attacker->SetMotion(MOTION_STATE_ATTACK);
        smUNITINFO& a = attacker->smCharInfo;
        a.kind = UNIT_KIND_MONSTER;
        a.monsterCode = 0x1010;
        a.level = 40;
        a.attackRating = 7; // within the hit table (twice the rating over the defence)
        Place(50);
    }
    void TearDown() override {
        ResetPreviousHitRate();
        LinksTest::TearDown();
    }
    // Links up with the area link on the shared connection, on a field of that number.
    void Connect(int fieldNumber) {
        ASSERT_NE(ConnectServerLinks(), nullptr);
        field.ServerKind = FIELD_SERVER_USER;
        field.FieldNumber = fieldNumber;
        PlayStagePair.field[0] = &field;
        PlayerUnit->stageSlot = 0;
    }
    // The attacker that many units east of the own character.
    void Place(int units) {
        attacker->pX = PlayerUnit->pX + units * FINE;
        attacker->pZ = PlayerUnit->pZ;
    }
    // A hit message as the server sends it, its check word made.
    std::vector<BYTE> Hit(int damage, int32_t kindWord = 0, int16_t level = 40, int16_t rating = 7,
                          int size = 52) {
        sUNIT_HIT hit =
            MakeUnitHit(static_cast<int32_t>(attacker->serverId), 0, PlayerUnit->pX, PlayerUnit->pY,
                        PlayerUnit->pZ, static_cast<uint32_t>(kindWord), 100 * 100, damage);
        hit.head.size = size;
        hit.skill = level;
        hit.skillLevel = rating;
        hit.check = MakeAttackResultCheck(&hit);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&hit);
        return std::vector<BYTE>(bytes, bytes + sizeof hit);
    }
    // The attacker takes the message and its hit frame comes.
    int Strike(const std::vector<BYTE>& m) {
        EXPECT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
        return attacker->ApplyPendingAttack(1);
    }
    int Life() const { return PlayerUnit->smCharInfo.life; }
    int MotionState() const { return PlayerUnit->motion ? PlayerUnit->motion->stateCode : 0; }
};

TEST_F(ReceivedAttackTest, AHitTakesTheDamageLessTheAbsorptionAndNeverLessThanOne) {
    GameDifficulty = 0; // four times the hit chance: every roll hits
    struct Case {
        int damage, absorb, life;
    };
    const Case cases[] = {{100, 30, 430}, {100, 1000, 499}, {0, 0, 499}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        PlayerUnit->smCharInfo.life = 500;
        PlayerUnit->smCharInfo.absorb = c.absorb;
        PlayerUnit->SetMotion(MOTION_STATE_STAND);
        EXPECT_EQ(Strike(Hit(c.damage)), 1);
        EXPECT_EQ(Life(), c.life);
        EXPECT_EQ(attacker->pendingAttack.head.code, 0u) << "handled once";
        EXPECT_EQ(MotionState(), c.life < 499 ? MOTION_STATE_HIT : MOTION_STATE_STAND)
            << "a graze of one point plays no hit motion";
    }
    EXPECT_EQ(ReceivedAttackCounts.hits, 3);
    EXPECT_EQ(LastReceivedAttackTime, 500000u);
}

TEST_F(ReceivedAttackTest, TheHitRollUsesTheMessagesLevelAndRatingWhenItCarriesThem) {
    int hits = 0, misses = 0;
    for (int i = 0; i < 40; ++i) {
        const bool full = i % 2 == 0;
        const int chance = full ? CalcMonsterHitRate(10, 9) : CalcMonsterHitRate(40, 7);
        const bool expectHit = chance >= PeekRand() % 100;
        const int before = Life();
        Strike(Hit(10, 0, 10, 9, full ? 52 : 48));
        EXPECT_EQ(Life() < before, expectHit) << "attack " << i;
        (expectHit ? hits : misses)++;
    }
    EXPECT_EQ(ReceivedAttackCounts.hits, hits);
    EXPECT_EQ(ReceivedAttackCounts.misses, misses);
    EXPECT_GT(misses, 0);
    EXPECT_GT(hits, 0);
    EXPECT_EQ(LastDodgeTime, 500000u);
}

TEST_F(ReceivedAttackTest, AttacksThatCannotLandAreDroppedOrMissWithoutARoll) {
    GameDifficulty = 0;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int counted; // reached the attack count
    };
    const Case cases[] = {
        {"respawn protection", [] { AttackLockSteps = 700; }, 0},
        {"a warp scroll being read",
         [] {
             OwnStep.warpScrollCode = 0x06010100;
             PlayerUnit->SetMotion(MOTION_STATE_EAT);
         },
         0},
        {"the own character dying", [] { PlayerUnit->SetMotion(MOTION_STATE_DIE); }, 0},
        {"an attacker not ready", [this] { attacker->ready = 0; }, 0},
        {"an attacker still appearing", [this] { attacker->appearanceFade = -128; }, 1},
        {"an attacker whose fade has not come back to 0", [this] { attacker->appearanceFade = 8; }, 1},
        {"a melee attacker 400 units away", [this] { Place(400); }, 1},
        // The squared distance of 50,000 units does not fit in 32 bits: it must not wrap to near.
        {"a melee attacker 50,000 units away", [this] { Place(50000); }, 1},
        {"a melee attacker 50,000 units west", [this] { Place(-50000); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = ReceivedAttackCounts.attacks;
        c.arrange();
        Strike(Hit(100));
        EXPECT_EQ(Life(), 500);
        EXPECT_EQ(attacker->pendingAttack.head.code, 0u);
        EXPECT_EQ(ReceivedAttackCounts.attacks - before, c.counted);
        AttackLockSteps = 0;
        OwnStep = {};
        PlayerUnit->SetMotion(MOTION_STATE_STAND);
        attacker->ready = 1;
        attacker->appearanceFade = 0;
        Place(50);
    }
    std::vector<BYTE> forged = Hit(100);
    forged[36] ^= 1; // the damage changed after the check was made
    Strike(forged);
    EXPECT_EQ(Life(), 500) << "a wrong check word drops the attack";
}

TEST_F(ReceivedAttackTest, ARangedMonsterHitsFromAfarOnceItsShotArrives) {
    GameDifficulty = 0;
    attacker->smCharInfo.monsterCode = 0x1020;
    Place(400);
    const std::vector<BYTE> m = Hit(100);
    ASSERT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(attacker->ApplyPendingAttack(0), 1);
    EXPECT_EQ(attacker->delayedAttackTime, 500000u + 1100u);
    EXPECT_NE(attacker->pendingAttack.head.code, 0u) << "kept for the shot";
    EXPECT_EQ(Life(), 500);
    EXPECT_EQ(attacker->ApplyPendingAttack(1), 1);
    EXPECT_EQ(Life(), 430) << "400 units count as next to it";
}

// The slowing shot slows as soon as it is announced, before it arrives.
// The monsters that strike from afar, whole; the codes around them strike close.
TEST(RangedAttackerTableTest, TheFortyShootersAndNoOthers) {
    const int shooters[] = {0x1020, 0x10D0, 0x1120, 0x1180, 0x11C0, 0x1240, 0x1270, 0x1290, 0x12C0, 0x12E0,
                            0x12F0, 0x1350, 0x1370, 0x1530, 0x1580, 0x1590, 0x15E0, 0x15F0, 0x1600, 0x1630,
                            0x1640, 0x1670, 0x1720, 0x1800, 0x1830, 0x1870, 0x1890, 0x18A0, 0x18D0, 0x19E0,
                            0x2020, 0x2030, 0x2110, 0x21D0, 0x2210, 0x2440, 0x2450, 0x5020, 0x5021, 0x5022};
    for (int code = 0x1000; code < 0x5100; ++code) {
        const bool listed = std::find(std::begin(shooters), std::end(shooters), code) != std::end(shooters);
        EXPECT_EQ(IsRangedAttacker(code), listed) << std::hex << code;
    }
}

TEST_F(ReceivedAttackTest, TheSlowingShotSlowsWhenItIsAnnounced) {
    attacker->smCharInfo.monsterCode = 0x1120;
    Place(400);
    const std::vector<BYTE> m = Hit(100);
    ASSERT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(attacker->ApplyPendingAttack(0), 1);
    EXPECT_NE(attacker->pendingAttack.head.code, 0u) << "kept for the shot";
    EXPECT_EQ(PlayerUnit->speedStatusSteps, 140);
    EXPECT_EQ(PlayerUnit->speedStatusFactor, 180);
}

// A skill of the 0xB0 kind loses the resistance's share of its damage.
TEST_F(ReceivedAttackTest, TheResistedSkillLosesTheResistancesShare) {
    GameDifficulty = 0;
    attacker->smCharInfo.kind = UNIT_KIND_PLAYER;
    attacker->savedKind = UNIT_KIND_PLAYER;
    attacker->smCharInfo.monsterCode = 0;
    PlayerUnit->smCharInfo.absorb = 0;
    struct Case {
        int damage, resist, life;
    } cases[] = {{200, 50, 400}, {200, 0, 300}, {6, 50, 496}}; // never below 4
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        PlayerUnit->smCharInfo.life = 500;
        PlayerUnit->smCharInfo.resist[2] = c.resist;
        Strike(Hit(c.damage, UNIT_KIND_PLAYER, -0xB0, 1));
        EXPECT_EQ(Life(), c.life);
        EXPECT_EQ(PlayerUnit->effectTimers[2], 20);
    }
}

TEST_F(ReceivedAttackTest, APlayersAttackLandsWhenItArrivesUnlessItsPointIsFarOff) {
    GameDifficulty = 0;
    attacker->smCharInfo.kind = UNIT_KIND_PLAYER;
    attacker->smCharInfo.monsterCode = 0;
    Place(200);
    const std::vector<BYTE> m = Hit(100, UNIT_KIND_PLAYER);
    ASSERT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(attacker->delayedAttackTime, 500000u + 1100u) << "it waits for its shot";
    EXPECT_EQ(attacker->ApplyPendingAttack(1), 1);
    EXPECT_EQ(Life(), 430) << "a player's attack is forced";

    attacker->savedKind = UNIT_KIND_PLAYER; // shown as a monster in a siege: at once
    std::vector<BYTE> far = Hit(100, UNIT_KIND_PLAYER);
    int32_t x = PlayerUnit->pX + 141 * FINE;
    std::memcpy(far.data() + 16, &x, 4);
    const int32_t check = static_cast<int32_t>(MakeAttackResultCheck(far.data()));
    std::memcpy(far.data() + 48, &check, 4);
    ASSERT_EQ(attacker->ApplyStreamRecords(far.data(), static_cast<int>(far.size())), 1);
    EXPECT_EQ(Life(), 430) << "its point lies more than 140 units off";
    EXPECT_EQ(attacker->pendingAttack.head.code, 0u);
}

TEST_F(ReceivedAttackTest, ANewAttackLandsTheOneStillPendingFirst) {
    GameDifficulty = 0;
    const std::vector<BYTE> m = Hit(100);
    ASSERT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(Life(), 500) << "kept for the hit frame";
    ASSERT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(Life(), 430);
    EXPECT_NE(attacker->pendingAttack.head.code, 0u);
}

// The game server marks every monster hit with the word 128 that marks a player's attack on a
// player's hit: on a monster it is a special attack, kept for the hit frame and landed by the next
// hit, never put off for a shot that would have each next hit put it off again.
TEST_F(ReceivedAttackTest, AMonstersHitMarkedSpecialIsNoPlayersAttack) {
    GameDifficulty = 0;
    const std::vector<BYTE> m = Hit(100, UNIT_KIND_PLAYER);
    ASSERT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(attacker->delayedAttackTime, 0u) << "no shot to wait for";
    EXPECT_EQ(Life(), 500) << "kept for the hit frame";
    ASSERT_EQ(attacker->ApplyStreamRecords(m.data(), static_cast<int>(m.size())), 1);
    EXPECT_EQ(Life(), 430) << "the next hit lands it";
    EXPECT_EQ(ReceivedAttackCounts.attacks, 1);
}

TEST_F(ReceivedAttackTest, ABlockStopsTheHitUnlessTheHitIsForced) {
    PlayerUnit->smCharInfo.block = 100; // every roll blocks
    Strike(Hit(100));
    EXPECT_EQ(Life(), 500);
    EXPECT_EQ(ReceivedAttackCounts.blocks, 1);
    PlayerUnit->smCharInfo.kind = UNIT_KIND_MONSTER; // shown as a monster: every hit is forced
    Strike(Hit(100));
    EXPECT_EQ(ReceivedAttackCounts.blocks, 2);
    EXPECT_EQ(Life(), 430);
}

TEST_F(ReceivedAttackTest, AnArchersEvasionAvoidsTheHit) {
    PlayerUnit->smCharInfo.classCode = 3;
    PlayerSkillList[1].dwCode = 0x04080002;
    PlayerSkillList[1].nInUse = 1;
    PlayerSkillList[1].nLevel = 3;
    // Evasion Mastery's percent at level 3: a roll up to it evades, one above it is hit.
    const int percent = GetSkillLevelValue(0x04080002, 3);
    ASSERT_GT(percent, 0);
    ASSERT_LT(percent, 51);
    auto seedRolling = [](auto wanted) {
        unsigned seed = 1;
        for (;; ++seed) {
            win_srand(seed);
            if (wanted(win_rand() % 100)) return seed;
        }
    };
    const unsigned evading = seedRolling([&](int roll) { return roll <= percent; });
    const unsigned hit = seedRolling([&](int roll) { return roll > percent; });
    GameDifficulty = 0;
    win_srand(evading);
    Strike(Hit(100));
    EXPECT_EQ(ReceivedAttackCounts.evades, 1);
    EXPECT_EQ(Life(), 500);
    win_srand(hit);
    Strike(Hit(100));
    EXPECT_EQ(ReceivedAttackCounts.evades, 1);

    // An evaded attack is still rolled for a block.
    PlayerUnit->smCharInfo.block = 100;
    win_srand(evading);
    Strike(Hit(100));
    EXPECT_EQ(ReceivedAttackCounts.evades, 2);
    EXPECT_EQ(ReceivedAttackCounts.blocks, 1);
}

// A Mechanician with the shield ability adds the attack's block value, a 16-bit word.
TEST_F(ReceivedAttackTest, AMechanicianAddsTheWholeBlockWord) {
    smUNITINFO& i = PlayerUnit->smCharInfo;
    i.classCode = 2;
    i.block = 1;
    PlayerUnit->abilityBits = 1;
    PlayerUnit->leftHand.itemCode = 0x02040100;
    unsigned seed = 1;
    for (;; ++seed) {
        win_srand(seed);
        const int roll = win_rand() % 100;
        if (roll >= 1 && roll < 50) break;
    }
    std::vector<BYTE> m = Hit(100);
    const int16_t blockWord = 0x100; // low byte 0: only the whole word raises the chance
    std::memcpy(m.data() + 30, &blockWord, 2);
    const int32_t check = static_cast<int32_t>(MakeAttackResultCheck(m.data()));
    std::memcpy(m.data() + 48, &check, 4);
    win_srand(seed);
    Strike(m);
    EXPECT_EQ(ReceivedAttackCounts.blocks, 1);
    EXPECT_EQ(Life(), 500);
}

// A Knight who blocks with the shield ability regains the heal byte as life, with a hit effect at
// the hand that holds the shield; the block's byte beside it raises the chance.
TEST_F(ReceivedAttackTest, AKnightsBlockHealsAtTheShieldHand) {
    smUNITINFO& i = PlayerUnit->smCharInfo;
    i.classCode = 6;
    i.block = 1;
    i.life = 400;
    PlayerUnit->abilityBits = 0x10;
    PlayerUnit->leftHand.itemCode = 0x02040100;
    smMESH hand{};
    PlayerUnit->leftHand.bone = &hand;
    PlayerUnit->shieldBone = nullptr;
    // A roll the block byte (30) lifts under the chance, and the base rating alone does not.
    unsigned seed = 1;
    for (;; ++seed) {
        win_srand(seed);
        const int roll = win_rand() % 100;
        if (roll >= 1 && roll < 31) break;
    }
    std::vector<BYTE> m = Hit(100);
    m[30] = 40; // the heal
    m[31] = 30; // the Knight's block bonus
    const int32_t check = static_cast<int32_t>(MakeAttackResultCheck(m.data()));
    std::memcpy(m.data() + 48, &check, 4);
    auto placed = [] {
        int n = 0;
        for (int s = 0; s < EFFECT_SLOT_MAX; ++s)
            n += (EffectObjects.sorted[s] != nullptr) + (EffectObjects.unsorted[s] != nullptr);
        for (const EffectObjectGroup& g : EffectObjects.groups)
            n += g.active != 0;
        return n;
    };
    const int before = placed();
    win_srand(seed);
    Strike(m);
    EXPECT_EQ(ReceivedAttackCounts.blocks, 1);
    EXPECT_EQ(Life(), 440);
    EXPECT_GT(placed(), before) << "the heal shows at the shield hand";

    // Without the ability the same roll is hit: no bonus, no heal.
    PlayerUnit->abilityBits = 0;
    i.life = 400;
    GameDifficulty = 0; // the hit roll after the block cannot miss
    win_srand(seed);
    Strike(m);
    EXPECT_EQ(ReceivedAttackCounts.blocks, 1);
    EXPECT_EQ(Life(), 400 - (100 - 30));
}

TEST_F(ReceivedAttackTest, PlayersSkillsLeaveTheirStatusOnTheOwnCharacter) {
    GameDifficulty = 0;
    attacker->smCharInfo.kind = UNIT_KIND_PLAYER;
    attacker->savedKind = UNIT_KIND_PLAYER;
    attacker->smCharInfo.monsterCode = 0;
    PlayerUnit->smCharInfo.resist[0] = 50;
    struct Case {
        int attackerClass, skill, level;
        int stunBefore;
        int stun, speedSteps, speedFactor, firstSlow, secondSlow;
    };
    // Only the stun resistance (kind 0) is set: the speed rows' steps are unscaled.
    const Case cases[] = {
        {1, 0x2C, 2, 0, 70, 0, 0, 0, 0},      // stun level x 70, halved by the resistance
        {1, 0x2C, 2, 300, 0, 0, 0, 0, 0},     // a running stun ends, and no new one starts
        {4, 0x2A, 3, 300, 0, 210, 180, 0, 0}, // any skill hit ends a running stun
        {7, 0x4C, 2, 0, 0, 140, 210, 140, 0},
        {2, 0x2C, 2, 0, 0, 0, 0, 0, 0}, // not this class's skill
        {9, 0x2C, 2, 0, 70, 0, 0, 0, 0},
        {5, 0x1A, 2, 0, 70, 0, 0, 0, 0},
        {5, 0x2C, 2, 0, 0, 0, 0, 0, 0}, // class 5 stuns with its own skill only
        {5, 0x4C, 2, 0, 0, 210, 140, 0, 0},
        {7, 0x2B, 2, 0, 0, 100, 140, 0, 0},
        {7, 0x3D, 2, 0, 0, 140, 140, 0, 0},
        {8, 0x4A, 3, 0, 0, 210, 200, 0, 0},
        {9, 0x1C, 2, 0, 0, 140, 210, 0, 140},
        {10, 0x1C, 2, 300, 0, 0, 0, 0, 0}, // stunned: the stun ends, no slowdown
        {3, 0xB1, 2, 0, 140, 0, 0, 0, 0},  // any class; its resistance (kind 4) is not set
        {3, 0xB2, 2, 0, 0, 140, 200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.attackerClass << " skill " << c.skill);
        PlayerUnit->stunSteps[0] = c.stunBefore;
        PlayerUnit->speedStatusSteps = PlayerUnit->speedStatusFactor = 0;
        PlayerUnit->effectTimers[0] = PlayerUnit->effectTimers[1] = 0;
        attacker->smCharInfo.classCode = c.attackerClass;
        for (cASSAEFFECT*& e : LiveEffectTable) {
            delete e;
            e = nullptr;
        }
        Strike(Hit(10, UNIT_KIND_PLAYER, static_cast<int16_t>(-c.skill), static_cast<int16_t>(c.level)));
        EXPECT_EQ(PlayerUnit->stunSteps[0], c.stun);
        // The stun's stars circle the player a second longer than the skill level's seconds.
        int stars = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && e->Owner == PlayerUnit && std::strcmp(e->FileName, "Star.tga") == 0 &&
                e->Life == (c.level + 1) * 85)
                ++stars;
        EXPECT_EQ(stars, c.stun ? 12 : 0);
        EXPECT_EQ(PlayerUnit->speedStatusSteps, c.speedSteps);
        EXPECT_EQ(PlayerUnit->speedStatusFactor, c.speedFactor);
        EXPECT_EQ(PlayerUnit->effectTimers[0], c.firstSlow);
        EXPECT_EQ(PlayerUnit->effectTimers[1], c.secondSlow);
    }
}

// What a monster's hit leaves on the own character by its code; 128 in the kind word marks its
// special attack. The hit's targets are the own character.
TEST_F(ReceivedAttackTest, MonstersHitsLeaveTheirStatusOnTheOwnCharacter) {
    GameDifficulty = 0;
    attacker->actionTarget = PlayerUnit;
    struct Case {
        int code, kindWord, level;
        int speedSteps, speedFactor, stun, poison, poisonSteps, stamina, mana;
    };
    const Case cases[] = {
        {0x1680, 128, 40, 420, 200, 0, 0, 0, 100, 100},
        {0x1680, 0, 40, 0, 200, 0, 0, 0, 100, 100},
        {0x1660, 128, 40, 420, 200, 0, 0, 0, 100, 100},
        {0x1630, 128, 40, 280, 200, 0, 0, 0, 100, 100},
        {0x1640, 0, 40, 0, 200, 0, 0, 0, 100, 100},
        {0x1850, 128, 40, 0, 0, 210, 0, 0, 100, 100},
        {0x1860, 128, 40, 0, 0, 210, 0, 0, 100, 100},
        {0x1860, 0, 40, 0, 0, 0, 0, 0, 100, 100},
        {0x1740, 128, 40, 0, 0, 0, 1, 350, 100, 100},
        {0x1740, 0, 40, 0, 0, 0, 0, 0, 100, 100},
        {0x19D0, 0, 40, 0, 0, 0, 1, 350, 100, 100},
        {0x12C0, 0, 75, 0, 0, 0, 0, 0, 100, 100},
        {0x12C0, 0, 76, 0, 0, 0, 0, 0, 94, 100},
        {0x12C0, 0, 79, 0, 0, 0, 0, 0, 94, 100},
        {0x12C0, 0, 80, 0, 0, 0, 0, 0, 100, 94},
        {0x1010, 128, 40, 0, 0, 0, 0, 0, 100, 100}, // no rule of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.code << " kind " << std::dec << c.kindWord << " level " << c.level);
        smUNIT& own = *PlayerUnit;
        own.speedStatusSteps = own.speedStatusFactor = own.stunSteps[0] = 0;
        own.poisonValue = own.poisonSteps = 0;
        own.smCharInfo.life = 500;
        own.smCharInfo.stamina = own.smCharInfo.mana = 100;
        own.SetMotion(MOTION_STATE_STAND);
        attacker->smCharInfo.monsterCode = c.code;
        Strike(Hit(10, c.kindWord, static_cast<int16_t>(c.level)));
        EXPECT_EQ(Life(), 499) << "the hit landed, 1 after the absorption";
        EXPECT_EQ(own.speedStatusSteps, c.speedSteps);
        EXPECT_EQ(own.speedStatusFactor, c.speedFactor);
        EXPECT_EQ(own.stunSteps[0], c.stun);
        EXPECT_EQ(own.poisonValue, c.poison);
        EXPECT_EQ(own.poisonSteps, c.poisonSteps);
        EXPECT_EQ(own.smCharInfo.stamina, c.stamina);
        EXPECT_EQ(own.smCharInfo.mana, c.mana);
    }
}

// The bosses' own marks go by their target, whoever it is: the Hell Hound's strike shows on its
// target with or without the special mark; the two stunning bosses' special attacks stun the own
// character even while their target is another unit.
TEST_F(ReceivedAttackTest, TheStunningBossesAndTheHellHoundActOnTheirTarget) {
    GameDifficulty = 0;
    testing_support::ScopedScripts scripts;
    MainParticleScripts.store.AddScript("ParticleSystem \"LostMonsterHellHoundAttack\" 1\n{\n EventSequence "
                                        "\"s\"\n {\n NumParticles = 1\n }\n}\n",
                                        "LostMonsterHellHoundAttack");
    smUNIT bystander{};
    bystander.inUse = 1;
    bystander.pX = PlayerUnit->pX + 30 * FINE;
    bystander.pZ = PlayerUnit->pZ;
    struct Case {
        int code, kindWord;
        bool ownTarget;
        int stun, hellHound;
    } cases[] = {
        {0x1880, 0, false, 0, 1},     {0x1880, 128, false, 0, 1},   {0x1880, 0, true, 0, 1},
        {0x1850, 128, false, 210, 0}, {0x1860, 128, false, 210, 0}, {0x1860, 128, true, 210, 0},
        {0x1860, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << std::dec << " kind " << c.kindWord
                                        << (c.ownTarget ? " at the own character" : " at another unit"));
        smUNIT& own = *PlayerUnit;
        own.stunSteps[0] = 0;
        own.smCharInfo.life = 500;
        own.SetMotion(MOTION_STATE_STAND);
        attacker->smCharInfo.monsterCode = c.code;
        attacker->actionTarget = c.ownTarget ? PlayerUnit : &bystander;
        const size_t before = MainParticleScripts.emitters.size();
        Strike(Hit(10, c.kindWord));
        EXPECT_EQ(Life(), 499) << "the hit landed";
        EXPECT_EQ(own.stunSteps[0], c.stun);
        EXPECT_EQ(static_cast<int>(MainParticleScripts.emitters.size() - before), c.hellHound);
    }
    attacker->actionTarget = nullptr;
}

TEST_F(ReceivedAttackTest, DeathIsReportedWithItsKillerAndSaved) {
    GameDifficulty = 0;
    Connect(7);
    struct Case {
        int kind;
        int killedBy; // MSG_KILLED_BY_PLAYER sent
    };
    const Case cases[] = {{UNIT_KIND_MONSTER, 0}, {UNIT_KIND_PLAYER, 1}};
    int reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        attacker->smCharInfo.kind = c.kind;
        attacker->smCharInfo.monsterCode = c.kind == UNIT_KIND_MONSTER ? 0x1010 : 0;
        PlayerUnit->smCharInfo.life = 50;
        PlayerUnit->SetMotion(MOTION_STATE_STAND);
        dwSaveSentTime = 0;
        const int deathsCounted = ReceivedAttackCounts.deaths;
        Strike(Hit(100));
        EXPECT_EQ(Life(), 0);
        EXPECT_EQ(MotionState(), MOTION_STATE_DIE);
        EXPECT_EQ(ReceivedAttackCounts.deaths, deathsCounted + 1);
        reports += 2;
        ASSERT_TRUE(PeerTook(DEATH_REPORT, reports));
        std::vector<PeerMessage> deaths;
        for (const PeerMessage& m : peer->Received())
            if (m.Code() == DEATH_REPORT) deaths.push_back(m);
        const PeerMessage& area = deaths[deaths.size() - 2];
        const PeerMessage& data = deaths.back();
        EXPECT_EQ(area.Word(12), 9100);
        EXPECT_EQ(area.Word(8), 0);
        EXPECT_EQ(area.Word(16), attacker->smCharInfo.monsterCode);
        EXPECT_EQ(data.Word(12), 9100);
        EXPECT_EQ(data.Word(8), 1);
        EXPECT_NE(dwSaveSentTime, 0u) << "the death is saved";
        if (c.killedBy) {
            ASSERT_TRUE(PeerTook(MSG_KILLED_BY_PLAYER));
            EXPECT_EQ(LastTaken(MSG_KILLED_BY_PLAYER).Word(12), 9100);
        }
    }
    PumpFor(20);
    EXPECT_EQ(PeerCount(MSG_KILLED_BY_PLAYER), 1);
}

// Killed with a trade open, the player who goes back to town closes the trade window and tells the
// server with the cancel request, so the partner's window closes too.
TEST_F(ReceivedAttackTest, ARevivalWithATradeOpenSendsTheCancelRequest) {
    GameDifficulty = 0;
    Connect(7);
    TradeWindow::isOpen = 1;
    TradeWindow::partnerId = 7777;
    PlayerUnit->smCharInfo.life = 50;
    Strike(Hit(100));
    ASSERT_EQ(MotionState(), MOTION_STATE_DIE);
    OwnStep.noPenalty = 1;
    OwnStep.deathReturnMode = DEATH_RETURN_TOWN;
    smMODEL body;
    PlayerUnit->bodyModel = &body; // a unit is stepped while it has a body
    PlayerUnit->controller = UNIT_CONTROL_LOCAL;
    for (int i = 0; i < 100 && MotionState() == MOTION_STATE_DIE; ++i)
        PlayerUnit->Main();
    PlayerUnit->bodyModel = nullptr;
    ASSERT_NE(MotionState(), MOTION_STATE_DIE) << "revived";
    EXPECT_EQ(TradeWindow::isOpen, 0);
    ASSERT_TRUE(PeerTook(MSG_TRADE_REQUEST));
    const PeerMessage cancel = LastTaken(MSG_TRADE_REQUEST);
    EXPECT_EQ(cancel.Word(8), TRADE_STEP_CANCEL);
    EXPECT_EQ(cancel.Word(12), 7777);
}

TEST_F(ReceivedAttackTest, TheEventFieldShowsTheFallWithoutDeathReports) {
    GameDifficulty = 0;
    Connect(32);
    PlayerUnit->smCharInfo.life = 50;
    Strike(Hit(100));
    EXPECT_EQ(Life(), 0);
    EXPECT_EQ(MotionState(), MOTION_STATE_DIE);
    EXPECT_EQ(PortraitState.source, attacker.get());
    EXPECT_EQ(PortraitState.shown, 1);
    EXPECT_EQ(PortraitChar.serverId, attacker->serverId) << "the attacker's copy stands in the portrait";
    PumpFor(20);
    EXPECT_EQ(PeerCount(DEATH_REPORT), 0);
}

} // namespace
} // namespace net_test
