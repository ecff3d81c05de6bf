// The guide pets: starting, stopping and aiming them, their flight after their owner over the
// steps, the attack decision with the game's random sequence, the shot or heal of an attack, the
// held target of the second manager, and the sample pet models.
#include "units/pet_managers.h"

#include "base/shell_state.h"
#include "engine/engine_math.h"
#include "engine/model.h"
#include "gamedata/model_info.h"
#include "gamedata/motion_states.h"
#include "messages/attack_messages.h"
#include "units/unit.h"
#include "win32.h"

#include "support/guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using testing_support::ScopedBytes;
using testing_support::ScopedRandState;
using testing_support::ScopedValue;

constexpr int STEP_LIMIT = 2000;

class PetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitSinCosTables();
        PlayerUnit = nullptr;
        LowLevelPets.Reset();
        PcBangPets.Reset();
        owner = MakeUnit(1001, 0, 0);
        owner->smCharInfo.kind = UNIT_KIND_PLAYER;
        owner->smCharInfo.level = 12;
        owner->smCharInfo.life = 50;
        owner->smCharInfo.lifeMax = 200;
        owner->height = 9000;
        monster = MakeUnit(2002, 40 * 256, 40 * 256);
        monster->smCharInfo.kind = UNIT_KIND_MONSTER;
        monster->smCharInfo.monsterCode = 7;
        monster->smCharInfo.life = 100;
        attack.stateCode = MOTION_STATE_ATTACK;
        stand.stateCode = MOTION_STATE_STAND;
        owner->motion = &stand;
    }

    static std::unique_ptr<smUNIT> MakeUnit(uint32_t id, int x, int z) {
        auto u = std::make_unique<smUNIT>();
        u->inUse = 1;
        u->serverId = id;
        u->pX = x;
        u->pZ = z;
        u->onScreen = 1;
        return u;
    }

    // Steps the manager until the pet of the slot is in the state; false when it never gets there.
    static bool StepUntil(PetManager& m, int slot, int state) {
        for (int i = 0; i < STEP_LIMIT; ++i) {
            if (m.slots[slot].state == state) return true;
            m.MainAll();
        }
        return m.slots[slot].state == state;
    }

    // The owner attacks the monster for one step: the pet's decision is taken then.
    void OwnerAttacks() {
        owner->actionTarget = monster.get();
        owner->motion = &attack;
    }
    void OwnerStops() { owner->motion = &stand; }

    static double Distance(const PetSlot& p, int x, int y, int z) {
        const double dx = double(p.x) - x, dy = double(p.y) - y, dz = double(p.z) - z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    ScopedBytes<decltype(LowLevelPets.slots)> lowSlots{LowLevelPets.slots};
    ScopedBytes<decltype(PcBangPets.slots)> bangSlots{PcBangPets.slots};
    ScopedValue<smUNIT*> player{PlayerUnit};
    ScopedValue<smUNITINFO*> info{PlayerInfo};
    ScopedValue<int32_t> lastTarget{LastPetTargetId};
    ScopedValue<int32_t> lastBangTarget{LastPcBangPetTargetId};
    ScopedValue<uint32_t> attackSerial{AttackSerial};
    ScopedRandState rand{12345};
    std::unique_ptr<smUNIT> owner, monster;
    smMOTIONDEF attack, stand;
};

TEST_F(PetTest, StartStopAndTargetCommands) {
    smUNIT* o = owner.get();
    EXPECT_EQ(StartLowLevelPet(o, 4), 0) << "kinds are 0..3";
    EXPECT_EQ(StartLowLevelPet(o, -1), 0);
    EXPECT_EQ(StartLowLevelPet(nullptr, 1), 0);
    EXPECT_EQ(LowLevelPets.slots[0].state, PET_FREE);

    ASSERT_EQ(StartLowLevelPet(o, 2), 1);
    const PetSlot& first = LowLevelPets.slots[0];
    EXPECT_EQ(first.state, PET_APPEAR);
    EXPECT_EQ(first.kind, 2);
    EXPECT_EQ(first.owner, o);
    EXPECT_EQ(first.ownFlag, 0) << "the owner is not the own character";
    EXPECT_EQ(first.emitter, -1);

    // A second start sends the first pet away and takes the next slot.
    ASSERT_EQ(StartLowLevelPet(o, 1), 1);
    EXPECT_EQ(first.nextState, PET_VANISH);
    EXPECT_EQ(LowLevelPets.slots[1].kind, 1);
    MainLowLevelPets();
    EXPECT_EQ(first.state, PET_VANISH);
    EXPECT_EQ(LowLevelPets.slots[1].state, PET_APPEAR);

    // Both pets are drawn until the first has flown away; then its slot is free again.
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FREE));
    EXPECT_NE(LowLevelPets.slots[1].state, PET_FREE);
    EXPECT_EQ(StartLowLevelPet(o, 4), 0);
    EXPECT_EQ(LowLevelPets.slots[1].nextState, PET_VANISH) << "an unknown kind still sends the pet away";
    EXPECT_EQ(LowLevelPets.slots[2].state, PET_FREE);
    StopLowLevelPet(o);
    EXPECT_EQ(LowLevelPets.slots[1].nextState, PET_VANISH);
    ASSERT_TRUE(StepUntil(LowLevelPets, 1, PET_FREE));

    // The second manager keeps its own pets.
    EXPECT_EQ(StartPcBangPet(o, 0), 1);
    EXPECT_EQ(PcBangPets.slots[0].state, PET_APPEAR);
    EXPECT_EQ(LowLevelPets.slots[0].state, PET_FREE);
}

TEST_F(PetTest, NoFreeSlotDropsTheStart) {
    std::unique_ptr<smUNIT> others[PET_SLOTS];
    for (int i = 0; i < PET_SLOTS; ++i) {
        others[i] = MakeUnit(3000 + i, 0, 0);
        ASSERT_EQ(StartLowLevelPet(others[i].get(), 0), 1);
    }
    EXPECT_EQ(StartLowLevelPet(owner.get(), 0), 0);
    // A restart of a present owner has no slot either: its old pet only leaves.
    EXPECT_EQ(StartLowLevelPet(others[5].get(), 1), 0);
    EXPECT_EQ(LowLevelPets.slots[5].nextState, PET_VANISH);
}

TEST_F(PetTest, AnotherCharactersPetStartsOrApproachesFromItsStream) {
    smUNIT* o = owner.get();
    EXPECT_EQ(SetLowLevelPetTarget(o, 7, monster.get()), 0) << "an unknown kind starts nothing";
    EXPECT_EQ(LowLevelPets.slots[0].state, PET_FREE);
    // No pet yet: one starts, whatever the target.
    ASSERT_EQ(SetLowLevelPetTarget(o, 3, monster.get()), 1);
    EXPECT_EQ(LowLevelPets.slots[0].kind, 3);
    EXPECT_EQ(LowLevelPets.slots[0].nextState, PET_APPEAR);
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));

    // Without a known target it stays by its owner.
    SetLowLevelPetTarget(o, 3, nullptr);
    EXPECT_EQ(LowLevelPets.slots[0].changeFlag, 0);
    EXPECT_EQ(LowLevelPets.slots[1].state, PET_FREE) << "the owner has a pet: none starts";

    SetLowLevelPetTarget(o, 3, monster.get());
    const PetSlot& p = LowLevelPets.slots[0];
    EXPECT_EQ(p.nextState, PET_APPROACH);
    EXPECT_EQ(p.targetX, monster->pX);
    EXPECT_EQ(p.targetY, monster->pY + 5120);
    EXPECT_EQ(p.targetZ, monster->pZ);
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_ATTACK));
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
    EXPECT_EQ(LastPetTargetId, 0) << "another character's pet sends nothing";
}

TEST_F(PetTest, PetsFollowTheirOwnerOverTheSteps) {
    smUNIT* o = owner.get();
    ASSERT_EQ(StartLowLevelPet(o, 0), 1);
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
    const PetSlot& p = LowLevelPets.slots[0];
    // It floats beside its owner, above its head.
    EXPECT_LT(Distance(p, o->pX, o->pY + o->height + 1280, o->pZ), 2560.0 + 300.0);

    // The owner walks off and turns; the pet closes in on its place beside it step by step.
    o->pX += 100 * 256;
    o->angleY = 1024;
    MainLowLevelPets();
    double before = Distance(p, p.aimX, p.aimY, p.aimZ);
    EXPECT_GT(before, 20000.0);
    for (int i = 0; i < 40; ++i) {
        MainLowLevelPets();
        const double now = Distance(p, p.aimX, p.aimY, p.aimZ);
        EXPECT_LT(now, before) << i;
        before = now;
    }
    EXPECT_EQ(p.state, PET_FOLLOW);
    for (int i = 0; i < 200; ++i)
        MainLowLevelPets();
    EXPECT_LE(Distance(p, p.aimX, p.aimY, p.aimZ), 300.0);
    EXPECT_LT(Distance(p, o->pX, o->pY + o->height + 1280, o->pZ), 2560.0 + 300.0);
    EXPECT_GE(p.frame, 1600);
    EXPECT_LT(p.frame, 36800);

    // Another character's pet leaves when its owner's slot is released; the own pet does not.
    o->inUse = 0;
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FREE));
    PlayerUnit = o;
    ASSERT_EQ(StartLowLevelPet(o, 0), 1);
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
    for (int i = 0; i < 10; ++i)
        MainLowLevelPets();
    EXPECT_EQ(LowLevelPets.slots[0].state, PET_FOLLOW);
}

// Where a pet is put or flies to in each state, for both managers: an offset at an angle from the
// owner's heading, raised above the owner's model height.
TEST_F(PetTest, EachStatePlacesThePetAtItsOwnOffsetFromTheOwner) {
    owner->pX = 1000 * 256;
    owner->pY = 500;
    owner->pZ = 2000 * 256;
    owner->angleY = 300;
    const int h = owner->angleY;
    struct Point {
        int offset, angle, rise;
    };
    struct Case {
        PetManager* m;
        Point appear, appearAim, followAim, shoulder, vanishAim;
    } cases[] = {
        {&LowLevelPets,
         {-12800, h + 512, 2560},
         {2560, h + 1024, 1280},
         {2560, h + 1024, 1280},
         {512, h, 2560},
         {12800, h + 512, 2560}},
        // The second manager mirrors its places, but an appearing pet flies to the same point.
        {&PcBangPets,
         {12800, h + 512, 2560},
         {2560, h + 1024, 1280},
         {-2560, h + 1024, 1280},
         {-512, h, 2560},
         {-12800, h + 512, 2560}},
    };
    auto expectAt = [&](const char* what, int x, int y, int z, const Point& pt) {
        smRotatePoint(0, 0, pt.offset, 0, pt.angle & ANGLE_MASK, 0);
        EXPECT_EQ(x, owner->pX + TransformResult.x) << what;
        EXPECT_EQ(y, owner->pY + owner->height + pt.rise) << what;
        EXPECT_EQ(z, owner->pZ + TransformResult.z) << what;
    };
    for (const Case& c : cases) {
        const char* name = c.m == &PcBangPets ? "second" : "first";
        SCOPED_TRACE(name);
        c.m->Reset();
        ASSERT_EQ(c.m->Start(owner.get(), 0), 1);
        const PetSlot& p = c.m->slots[0];
        c.m->MainAll();
        expectAt("appear", p.x, p.y, p.z, c.appear);
        expectAt("appear aim", p.aimX, p.aimY, p.aimZ, c.appearAim);
        ASSERT_TRUE(StepUntil(*c.m, 0, PET_FOLLOW));
        c.m->MainAll();
        expectAt("follow aim", p.aimX, p.aimY, p.aimZ, c.followAim);
        c.m->slots[0].ApproachTarget(monster.get());
        c.m->MainAll();
        ASSERT_EQ(p.state, PET_APPROACH);
        expectAt("approach aim", p.aimX, p.aimY, p.aimZ, c.shoulder);
        ASSERT_TRUE(StepUntil(*c.m, 0, PET_ATTACK));
        c.m->MainAll();
        ASSERT_EQ(p.state, PET_ATTACK);
        expectAt("attack", p.x, p.y, p.z, c.shoulder);
        c.m->Stop(owner.get());
        c.m->MainAll();
        ASSERT_EQ(p.state, PET_VANISH);
        expectAt("vanish aim", p.aimX, p.aimY, p.aimZ, c.vanishAim);
    }
}

TEST_F(PetTest, TheOwnPetFollowsTheCurrentOwnCharacterRecord) {
    PlayerUnit = owner.get();
    ASSERT_EQ(StartLowLevelPet(owner.get(), 0), 1);
    EXPECT_EQ(LowLevelPets.slots[0].ownFlag, 1);
    auto replaced = MakeUnit(1001, 5000, 5000);
    PlayerUnit = replaced.get();
    MainLowLevelPets();
    EXPECT_EQ(LowLevelPets.slots[0].owner, replaced.get());
}

// Counts how many of `attacks` owner attacks send the own first-manager pet. A pet that goes is
// put straight back by its owner, so that only the decisions draw from the random sequence.
int CountPetAttacks(PetManager& m, smUNIT* owner, smMOTIONDEF* attack, smMOTIONDEF* stand, smUNIT* monster,
                    int attacks) {
    int sent = 0;
    PetSlot& pet = m.slots[0];
    for (int i = 0; i < attacks; ++i) {
        owner->actionTarget = monster;
        owner->motion = attack;
        m.MainAll();
        // One decision per attack: a second step of the same attack decides nothing.
        if (pet.state != PET_APPROACH) m.MainAll();
        if (pet.state == PET_APPROACH) {
            ++sent;
            pet.state = PET_FOLLOW;
            pet.target = nullptr;
        }
        owner->motion = stand;
        m.MainAll();
    }
    return sent;
}

TEST_F(PetTest, TheAttackDecisionFollowsTheOwnersLevelAndThePetsKind) {
    PlayerUnit = owner.get();
    PlayerInfo = &owner->smCharInfo;
    struct Case {
        int level, kind;
        int threshold; // r <= threshold attacks; -1 never, 100 always
    } cases[] = {
        {12, 0, 100}, {151, 2, 100}, {12, 3, 23},  {3, 0, 20},
        {7, 1, 23},   {0, 0, -1},    {152, 0, -1}, {200, 3, -1},
    };
    constexpr int ATTACKS = 40;
    for (const Case& c : cases) {
        LowLevelPets.Reset();
        owner->smCharInfo.level = c.level;
        ASSERT_EQ(StartLowLevelPet(owner.get(), c.kind), 1);
        ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
        // The rolls the decisions will take, replayed from the same point of the sequence: every
        // decision takes one, whatever the level needs.
        const unsigned seed = 777u + c.level;
        int expected = 0;
        int nextRoll = 0;
        {
            ScopedRandState replay(seed);
            for (int i = 0; i < ATTACKS; ++i) {
                const int r = win_rand() % 100;
                if (c.threshold == 100 || r <= c.threshold) ++expected;
            }
            nextRoll = win_rand();
        }
        win_srand(seed);
        EXPECT_EQ(CountPetAttacks(LowLevelPets, owner.get(), &attack, &stand, monster.get(), ATTACKS),
                  expected)
            << "level " << c.level << " kind " << c.kind;
        EXPECT_EQ(win_rand(), nextRoll) << "one roll per decision at level " << c.level << " kind " << c.kind;
        if (c.threshold == 23 && c.kind == 3) {
            EXPECT_GT(expected, ATTACKS / 10);
            EXPECT_LT(expected, ATTACKS / 2) << "about a quarter";
        }
    }
}

TEST_F(PetTest, OnlyALiveMonsterTargetedByAnAttackingOwnerDrawsThePet) {
    PlayerUnit = owner.get();
    ASSERT_EQ(StartLowLevelPet(owner.get(), 0), 1);
    ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
    auto summoned = MakeUnit(5, 0, 0);
    summoned->smCharInfo = monster->smCharInfo;
    summoned->smCharInfo.unitSubtype = UNIT_SUBTYPE_SUMMONED;
    auto dead = MakeUnit(6, 0, 0);
    dead->smCharInfo = monster->smCharInfo;
    dead->smCharInfo.life = 0;
    auto player = MakeUnit(7, 0, 0);
    player->smCharInfo.kind = UNIT_KIND_PLAYER;
    player->smCharInfo.life = 10;
    auto released = MakeUnit(8, 0, 0);
    released->smCharInfo = monster->smCharInfo;
    released->inUse = 0;
    for (smUNIT* t : {summoned.get(), dead.get(), player.get(), released.get()}) {
        owner->actionTarget = t;
        owner->motion = &attack;
        MainLowLevelPets();
        EXPECT_EQ(LowLevelPets.slots[0].state, PET_FOLLOW) << t->serverId;
    }
    // A monster, but the owner only stands: no attack either; a projectile in play counts.
    owner->actionTarget = monster.get();
    owner->motion = &stand;
    MainLowLevelPets();
    EXPECT_EQ(LowLevelPets.slots[0].state, PET_FOLLOW);
    owner->projectileState = 1;
    MainLowLevelPets();
    EXPECT_EQ(LowLevelPets.slots[0].state, PET_APPROACH);
}

TEST_F(PetTest, TheOwnPetShootsOnceAnAttackAndSendsItForALiveMonster) {
    PlayerUnit = owner.get();
    PlayerInfo = &owner->smCharInfo;
    for (bool diesFirst : {false, true}) {
        LowLevelPets.Reset();
        LastPetTargetId = 0;
        monster->smCharInfo.life = 100;
        ASSERT_EQ(StartLowLevelPet(owner.get(), 1), 1);
        ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
        OwnerAttacks();
        MainLowLevelPets();
        OwnerStops();
        const PetSlot& p = LowLevelPets.slots[0];
        ASSERT_EQ(p.state, PET_APPROACH);
        EXPECT_EQ(p.target, monster.get());
        ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_ATTACK));
        EXPECT_EQ(p.frame, 38400);
        if (diesFirst) monster->smCharInfo.life = 0;
        int shots = 0;
        while (p.state == PET_ATTACK) {
            const uint8_t before = p.shotFlag;
            MainLowLevelPets();
            if (!before && p.shotFlag) {
                ++shots;
                EXPECT_GE(p.frame, 43200);
                EXPECT_EQ(p.target, nullptr) << "the target is used once";
            }
            // It stays at its owner's shoulder while it shoots.
            if (p.state == PET_ATTACK) {
                EXPECT_LT(Distance(p, owner->pX, owner->pY + owner->height + 2560, owner->pZ), 600.0);
            }
        }
        EXPECT_EQ(shots, 1);
        EXPECT_EQ(p.state, PET_FOLLOW);
        EXPECT_EQ(LastPetTargetId, diesFirst ? 0 : 2002);
    }
}

TEST_F(PetTest, TheHealingPetAddsLifeOnceAnAttackUpToTheMaximum) {
    PlayerUnit = owner.get();
    PlayerInfo = &owner->smCharInfo;
    owner->smCharInfo.level = 30;
    struct Case {
        int life, lifeMax, expected;
    } cases[] = {
        {50, 200, 50 + 15 + 10},
        {190, 200, 200},
        {200, 200, 200},
    };
    for (const Case& c : cases) {
        LowLevelPets.Reset();
        LastPetTargetId = 0;
        owner->smCharInfo.life = static_cast<int16_t>(c.life);
        owner->smCharInfo.lifeMax = static_cast<int16_t>(c.lifeMax);
        ASSERT_EQ(StartLowLevelPet(owner.get(), 3), 1);
        ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
        // Sent straight to approach, as the stream sends a pet, so that no roll decides.
        LowLevelPets.slots[0].ApproachTarget(monster.get());
        ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_ATTACK));
        ASSERT_TRUE(StepUntil(LowLevelPets, 0, PET_FOLLOW));
        EXPECT_EQ(owner->smCharInfo.life, c.expected) << c.life;
        EXPECT_EQ(LastPetTargetId, 1001) << "the owner's id after a heal";
        EXPECT_EQ(LowLevelPets.slots[0].emitter, -1) << "its glow ends with the attack";
    }
}

TEST_F(PetTest, TheSecondManagerKeepsAttackingAHeldTargetInReach) {
    PlayerUnit = owner.get();
    PlayerInfo = &owner->smCharInfo;
    ASSERT_EQ(StartPcBangPet(owner.get(), 0), 1);
    ASSERT_TRUE(StepUntil(PcBangPets, 0, PET_FOLLOW));
    const PetSlot& p = PcBangPets.slots[0];
    OwnerAttacks();
    MainPcBangPets();
    ASSERT_EQ(p.state, PET_APPROACH);
    EXPECT_EQ(p.heldTarget, monster.get());
    EXPECT_EQ(p.targetingFlag, 1);
    ASSERT_TRUE(StepUntil(PcBangPets, 0, PET_ATTACK));
    EXPECT_EQ(p.frame, 24000);
    ASSERT_TRUE(StepUntil(PcBangPets, 0, PET_FOLLOW));
    EXPECT_EQ(LastPcBangPetTargetId, 2002);
    EXPECT_EQ(LastPetTargetId, 0);
    // The owner still fights it: the pet goes again at once, without a new decision.
    MainPcBangPets();
    EXPECT_EQ(p.state, PET_APPROACH);
    ASSERT_TRUE(StepUntil(PcBangPets, 0, PET_FOLLOW));

    // Out of reach (300 whole units) the pet lets it go.
    monster->pX = 400 * 256;
    MainPcBangPets();
    EXPECT_EQ(p.state, PET_FOLLOW);
    EXPECT_EQ(p.heldTarget, nullptr);
    EXPECT_EQ(p.targetingFlag, 0);
}

// The held target's unit slot released (and soon another unit's): the pet lets it go instead of
// flying at whatever takes the slot.
TEST_F(PetTest, TheSecondManagerLetsGoOfAHeldTargetWhoseSlotIsReleased) {
    PlayerUnit = owner.get();
    PlayerInfo = &owner->smCharInfo;
    ASSERT_EQ(StartPcBangPet(owner.get(), 0), 1);
    ASSERT_TRUE(StepUntil(PcBangPets, 0, PET_FOLLOW));
    const PetSlot& p = PcBangPets.slots[0];
    OwnerAttacks();
    MainPcBangPets();
    ASSERT_EQ(p.targetingFlag, 1);
    ASSERT_TRUE(StepUntil(PcBangPets, 0, PET_FOLLOW));
    monster->inUse = 0;
    MainPcBangPets();
    EXPECT_EQ(p.state, PET_FOLLOW);
    EXPECT_EQ(p.heldTarget, nullptr);
    EXPECT_EQ(p.targetingFlag, 0);
}

TEST_F(PetTest, TargetReachIsMeasuredFromTheAttackingOwnCharacter) {
    PetSlot p;
    PlayerUnit = owner.get();
    owner->motion = &attack;
    struct Case {
        int dx, dz;
        bool in;
    } cases[] = {{0, 0, true},      {299, 0, true},  {300, 0, false},  {212, 212, true},
                 {213, 213, false}, {-299, 0, true}, {0, -300, false}, {-2000000, 2000000, false}};
    for (const Case& c : cases) {
        monster->pX = c.dx * 256;
        monster->pZ = c.dz * 256;
        EXPECT_EQ(p.IsTargetInReach(monster.get()), c.in) << c.dx << "," << c.dz;
    }
    monster->pX = monster->pZ = 0;
    EXPECT_FALSE(p.IsTargetInReach(nullptr));
    owner->motion = &stand;
    EXPECT_FALSE(p.IsTargetInReach(monster.get())) << "the own character does not attack";
    PlayerUnit = nullptr;
    EXPECT_FALSE(p.IsTargetInReach(monster.get()));
}

TEST_F(PetTest, APetIsDrawnOnlyWhileOutAndItsOwnerShows) {
    smMODEL model;
    PetSlot p;
    p.rules = &LowLevelPetRules;
    EXPECT_EQ(p.Draw(0, 0, 0, 0, 0, 0), 0) << "free";
    p.Init(owner.get(), 0, &model, nullptr);
    owner->onScreen = 0;
    EXPECT_EQ(p.Draw(0, 0, 0, 0, 0, 0), 0) << "its owner is not visible";
    p.model = nullptr;
    owner->onScreen = 1;
    EXPECT_EQ(p.Draw(0, 0, 0, 0, 0, 0), 0) << "no model loaded";
}

TEST_F(PetTest, TheSamplePetModelsLoadWithTheirMotions) {
    testing_support::TempDir dir;
    namespace fs = std::filesystem;
    for (const char* folder : {"effect/lowlevelpet", "effect/pcbangpet"}) {
        fs::create_directories(dir.file(folder));
        fs::copy(fs::path(GAME_DATA_DIR) / folder, dir.file(folder), fs::copy_options::recursive);
    }
    ASSERT_EQ(LowLevelPets.models[0], nullptr) << "no earlier test left models to release";
    // The resolver's cache is dropped once the folder is left again.
    testing_support::OnExit forget([] { plat::ForgetPathCache(); });
    testing_support::ScopedCurrentDir in(dir.path());
    ASSERT_TRUE(in.entered());
    plat::ForgetPathCache();
    EXPECT_EQ(LoadLowLevelPets(), 1);
    EXPECT_EQ(LoadPcBangPets(), 1);
    for (PetManager* m : {static_cast<PetManager*>(&LowLevelPets), static_cast<PetManager*>(&PcBangPets)}) {
        for (int k = 0; k < PET_KINDS; ++k) {
            ASSERT_NE(m->models[k], nullptr) << k;
            ASSERT_NE(m->skeletons[k], nullptr) << k;
            EXPECT_EQ(m->models[k]->skeleton, m->skeletons[k]);
            EXPECT_NE(m->skeletons[k]->FindMesh("Bip01"), nullptr) << "the healing glow follows this bone";
            EXPECT_GT(m->models[k]->meshCount, 0);
            EXPECT_GE(m->skeletons[k]->lastFrame, m->rules.attackEnd[k]) << "every loop is in the motion";
        }
    }
    EXPECT_NE(LowLevelPets.models[0], LowLevelPets.models[1]) << "each kind has its look";
    for (int k = 1; k < PET_KINDS; ++k) {
        EXPECT_EQ(LowLevelPets.skeletons[k], LowLevelPets.skeletons[0]) << "one motion for every kind";
        EXPECT_NE(PcBangPets.skeletons[k], PcBangPets.skeletons[k - 1]) << "a skeleton of its own per kind";
    }
    EXPECT_EQ(GetCurrentSkeleton(), nullptr) << "loading leaves no skeleton current";

    // The interface started again reloads the models: the pets in play draw with the new ones.
    ASSERT_EQ(StartLowLevelPet(owner.get(), 2), 1);
    ASSERT_EQ(StartPcBangPet(owner.get(), 1), 1);
    EXPECT_EQ(LoadLowLevelPets(), 1);
    EXPECT_EQ(LoadPcBangPets(), 1);
    for (PetManager* m : {static_cast<PetManager*>(&LowLevelPets), static_cast<PetManager*>(&PcBangPets)}) {
        const PetSlot& pet = m->slots[0];
        ASSERT_NE(pet.state, PET_FREE);
        EXPECT_NE(pet.model, nullptr);
        EXPECT_EQ(pet.model, m->models[pet.kind]);
        EXPECT_EQ(pet.skeleton, m->skeletons[pet.kind]);
    }
    LowLevelPets.Release();
    PcBangPets.Release();
    EXPECT_EQ(LowLevelPets.models[0], nullptr);
}

} // namespace
