// The tier-three auras, shields and buffs through the live-effect step: their kinds, lives and
// scripts, the exclusive skills, the shield state, the mark that outlives its owner, the models
// that fade, the spirit and the flame on their bones, and the dancing sword's strikes.
#include "../engine/ase_fixture.h"
#include "skill_class_fixture.h"

#include "effects/skill/tier3_auras.h"
#include "skills/running_skills.h"

#include <memory>
#include <cstring>
#include <functional>
#include <vector>

namespace live_effect_test {
namespace {

using ase_test::Material;
using ase_test::MaterialList;
using ase_test::Object;
using ase_test::Scene;

// A skeleton of the named bones, each a child of the one before, one map unit apart in height,
// over a first bone "Bip01".
std::string Skeleton(std::initializer_list<const char*> bones) {
    // The scene and the material list come first in the text, then the bones in order, so a parent
    // is written before its child. An empty list gives a skeleton of the root alone.
    std::string text = Scene(60) + MaterialList(1, Material(0, "m", "skin.bmp"));
    Object root;
    root.name = "Bip01";
    text += root.Text();
    std::string parent = "Bip01";
    int height = 0;
    for (const char* name : bones) {
        Object bone;
        bone.name = name;
        bone.parent = parent;
        // The height counts up from the root, not from the parent: the third named bone stands at
        // 3.0.
        height += 1;
        bone.pos = "0.0 0.0 " + std::to_string(height) + ".0";
        text += bone.Text();
        parent = name;
    }
    return text;
}

// Starts the auras on a standing player and steps them, reading their scripts by index from
// MainParticleScripts. Two pieces of shared state are put into a known condition for each test:
// RunningSkillList, from which the player's own auras take their state, and the current skeleton.
// The bone models are missing by default; a test that needs them calls Models before it starts an
// effect.
class Tier3AuraTest : public SkillClassFixture {
  protected:
    ScopedImages images;
    // With 0 the models come from the .ase files that Models writes.
    ScopedValue<int> smd{UseSmdFiles, 0};
    ScopedBytes<decltype(RunningSkillList)> running{RunningSkillList};

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"Skill3FighterConcentration1", "Skill3FighterSwiftAxe1", "Skill3KnightDivineInhalation2",
                    "Skill3MechanicianSparkShield1", "Skill3KnightHolyIncantation2",
                    "Skill3PriestessResurrection3", "Skill3MagicianEngrgyShield",
                    "Skill3MechanicianMetalArmor", "Skill3KnightHolyIncantationHand1",
                    "Skill3KnightHolyIncantationHand2", "Skill3MagicianEngrgyShield1",
                    "Skill3PriestessExtinction2", "Skill3MagicianSpiritElemental",
                    "Skill3MagicianSpiritElementalExt1", "Skill3KnightFlameBrandish",
                    "Skill3MagicianDancingSwordFire1", "Skill3MagicianDancingSwordIce1"});
        std::memset(RunningSkillList, 0, sizeof RunningSkillList);
        // The current skeleton is a shared pointer; it is cleared here and in TearDown so that one
        // test's model is not carried into the next.
        SetCurrentSkeleton(nullptr);
        // Some scripts start at the owner's height, which the expected 4000 and 4000 + 7680
        // further down rest on.
        player->height = 4000;
    }
    void TearDown() override { SetCurrentSkeleton(nullptr); }
    // Switching on takes the first free record and stops there; with a full list it does nothing.
    // Switching off frees each record in use that carries the code, so a code switched on twice is
    // gone after one call.
    void Run(uint32_t code, bool on) {
        for (SkillRecord& r : RunningSkillList)
            if (on && !r.nInUse) {
                r.nInUse = 1;
                r.dwCode = code;
                return;
            } else if (!on && r.nInUse && r.dwCode == code) {
                r.nInUse = 0;
            }
    }
    // InitLiveEffects has to follow the writing, as the effects find their models only once it has
    // run with the files in place. It also resets the live effects, so an aura started before this
    // call would be lost.
    void Models() {
        game.dir().write("effect/assaeffect/bones/b_Mg3_spiritE60.ase", Skeleton({}));
        game.dir().write("effect/assaeffect/bones/b_Nt3_FlameB36.ase",
                         Skeleton({"B01", "B02", "B03", "B04", "B05", "B06", "B07"}));
        game.dir().write("effect/assaeffect/bones/b_mg3_danceSd40_110_125.ase",
                         Skeleton({"bip 02", "bip 03", "bip 04", "bip 05"}));
        InitLiveEffects();
    }
    // Without an owner given, the aura goes on the player. Start runs before the effect is handed
    // to Store, so a test sees the started state before the first step.
    template <class T> T* Aura(int seconds, smUNIT* owner = nullptr) {
        auto* e = new T();
        e->Start(owner ? owner : player.get(), seconds);
        return Store(e);
    }
};

TEST_F(Tier3AuraTest, EachAuraTakesItsKindLifeAndScript) {
    struct Case {
        const char* name;
        std::function<cAssaSkillEffect*()> start;
        // Most lives follow from the seconds: 70 steps for each and 140 more to end in, so 10
        // seconds give 840. The auras with 850 have 10 steps more, and the two started without a
        // time have a fixed life.
        int kind, life;
        const char* script;
        int startHeight;
    };
    const Case cases[] = {
        {"Concentration", [&] { return Aura<AssaSkill3Concentration>(10); }, 0x2040001, 840,
         "Skill3FighterConcentration1", 10000},
        {"Swift Axe", [&] { return Aura<AssaSkill3SwiftAxe>(10); }, 0x2040003, 840, "Skill3FighterSwiftAxe1",
         10000},
        {"Divine Inhalation", [&] { return Aura<AssaSkill3DivineInhalation>(10); }, 0x5040002, 840,
         "Skill3KnightDivineInhalation2", 10000},
        {"Spark Shield", [&] { return Aura<AssaSkill3SparkShield>(10); }, 0x1040004, 840,
         "Skill3MechanicianSparkShield1", 10000},
        {"Holy Incantation", [&] { return Aura<AssaSkill3HolyIncantationPart>(10); }, 0x5040003, 840,
         "Skill3KnightHolyIncantation2", 4000},
        {"Resurrection", [&] { return Aura<AssaSkill3ResurrectionPart>(10); }, 0x7040002, 840,
         "Skill3PriestessResurrection3", 4000},
        {"Energy Shield", [&] { return Aura<AssaSkill3EnergyShield>(10); }, 0x8040001, 850,
         "Skill3MagicianEngrgyShield", 0},
        {"Metal Armor", [&] { return Aura<AssaSkill3MetalArmor>(10); }, 0x1040001, 850,
         "Skill3MechanicianMetalArmor", 0},
        {"Holy Incantation hand", [&] { return Aura<AssaSkill3HolyIncantationPartHand>(10); }, 0, 840,
         "Skill3KnightHolyIncantationHand1", 10000},
        {"Energy Shield defence",
         [&] {
             auto* e = new AssaSkill3EnergyShieldDefence();
             e->Start(player.get());
             return Store(e);
         },
         0, 700, "Skill3MagicianEngrgyShield1", 0},
        {"Extinction",
         [&] {
             auto* e = new AssaSkill3Extinction();
             e->Start(player.get());
             return Store(e);
         },
         0, 400, "Skill3PriestessExtinction2", 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cAssaSkillEffect* e = c.start();
        EXPECT_EQ(e->Kind, c.kind);
        EXPECT_EQ(e->Life, c.life);
        EXPECT_EQ(e->OwnerIsPlayer, 1);
        EXPECT_EQ(ScriptName(e->Script), c.script);
        EXPECT_EQ(ScriptPos(e->Script).y, c.startHeight);
    }
    AssaSkill3Concentration none;
    // A null owner starts nothing: no script, and a Life of 0.
    none.Start(nullptr, 10);
    EXPECT_EQ(none.Script, -1);
    EXPECT_EQ(none.Life, 0);
}

// Each aura with an exclusive skill runs at least 70 steps beside it, then ends; the shield needs
// its own skill running too.
TEST_F(Tier3AuraTest, AnAuraEndsAfterIts70thStepBesideAnExclusiveSkill) {
    const struct Case {
        const char* name;
        std::function<cAssaSkillEffect*()> start;
        // The Spark Shield also watches its own skill on the player's character. Unless that is
        // running, the shield would end for that reason and the case would prove nothing about the
        // exclusive one.
        uint32_t other, own;
    } cases[] = {
        {"Concentration", [&] { return Aura<AssaSkill3Concentration>(10); }, 0x2040003, 0},
        {"Swift Axe", [&] { return Aura<AssaSkill3SwiftAxe>(10); }, 0x2040001, 0},
        {"Spark Shield", [&] { return Aura<AssaSkill3SparkShield>(10); }, 0x1010001, 0x1040004},
        {"Metal Armor beside 0x1010003", [&] { return Aura<AssaSkill3MetalArmor>(10); }, 0x1010003, 0},
        {"Metal Armor beside 0x1020002", [&] { return Aura<AssaSkill3MetalArmor>(10); }, 0x1020002, 0},
        {"Metal Armor beside 0x1020003", [&] { return Aura<AssaSkill3MetalArmor>(10); }, 0x1020003, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.own) Run(c.own, true);
        Run(c.other, true);
        cAssaSkillEffect* e = c.start();
        Steps(70);
        EXPECT_EQ(e->Ending, 0) << "runs at least 70 steps";
        Steps(1);
        EXPECT_EQ(e->Ending, 1);
        // Ending moves Frame forward to the last 140 steps of the life instead of removing the
        // aura: with a Life of 840 it jumps to 700, with the Metal Armor's 850 to 710.
        EXPECT_EQ(e->Frame, e->Life - 140);
        Run(c.other, false);
        if (c.own) Run(c.own, false);
        // The reset removes the ending aura, which would otherwise stay for its last 140 steps and
        // run beside the next case.
        InitLiveEffects();
    }
}

// Another player's shield follows bit 0x10 of the skill-state flags his stream brings, whatever
// the other bits; the own character's ends when its skill stops.
TEST_F(Tier3AuraTest, AShieldEndsWhenTheShieldStateClears) {
    auto other = MakeUnit(9001);
    Ready(other.get());
    const struct Case {
        const char* name;
        std::function<cAssaSkillEffect*()> start;
    } cases[] = {
        {"Spark Shield", [&] { return Aura<AssaSkill3SparkShield>(10, other.get()); }},
        {"Divine Inhalation", [&] { return Aura<AssaSkill3DivineInhalation>(10, other.get()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bit 0x10 is set together with another bit, and below it is cleared while others stay
        // set, so a test for any bit at all would fail here.
        other->abilityBits = 0x10 | 0x20;
        cAssaSkillEffect* e = c.start();
        Steps(5);
        EXPECT_EQ(e->Ending, 0);
        other->abilityBits = 0x20 | 0x8;
        Steps(1);
        EXPECT_EQ(e->Ending, 1);
        InitLiveEffects();
    }
    // The own character's state comes from his running skills.
    Run(0x1040004, true);
    auto* own = Aura<AssaSkill3SparkShield>(10);
    Steps(5);
    EXPECT_EQ(own->Ending, 0);
    Run(0x1040004, false);
    Steps(1);
    EXPECT_EQ(own->Ending, 1);
}

// Concentration and Swift Axe each light the owner once, at their 40th step, in their colours; the
// Swift Axe shows only while the weapon in use is an axe.
TEST_F(Tier3AuraTest, TheFighterAurasLightTheOwnerAtTheir40thStep) {
    const struct Case {
        const char* name;
        std::function<cAssaSkillEffect*()> start;
        int r, g, b, strength;
    } cases[] = {
        {"Concentration", [&] { return Aura<AssaSkill3Concentration>(10); }, 255, 100, 50, 150},
        {"Swift Axe", [&] { return Aura<AssaSkill3SwiftAxe>(10); }, 50, 100, 255, 140},
    };
    player->pX = 2560;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFadingLights();
        c.start();
        Steps(39);
        // After 39 steps there is still no light; the next step brings it, and the one after adds
        // no second.
        EXPECT_TRUE(Lights().empty());
        Steps(1);
        ASSERT_EQ(Lights().size(), 1u);
        const smFADELIGHT l = Lights()[0];
        // The light is placed at the owner's x of 2560, which shows that it follows him and does
        // not stand at the origin.
        EXPECT_EQ((std::vector<int>{l.x, l.r, l.g, l.b, l.a, l.strength, l.fadeStep}),
                  (std::vector<int>{2560, c.r, c.g, c.b, 0, c.strength, 1}));
        Steps(1);
        EXPECT_EQ(Lights().size(), 1u) << "once";
        InitLiveEffects();
    }
    const struct {
        int32_t weapon;
        int shown;
    } axes[] = {{0x01010200, 1}, {0x01020200, 0}, {0, 0}};
    for (const auto& a : axes) {
        player->weaponCode = a.weapon;
        auto* e = Aura<AssaSkill3SwiftAxe>(10);
        // Visibility is settled in a step, so one has to run after the weapon is set.
        Steps(1);
        EXPECT_EQ(Emitter(e->Script).IsVisible(), a.shown) << std::hex << a.weapon;
        InitLiveEffects();
    }
}

TEST_F(Tier3AuraTest, AHandScriptStaysAtTheOwnerWithoutABodyModel) {
    player->bodyModel = nullptr;
    // Divine Inhalation lasts on the player just as long as its skill runs; without this it would
    // end in the first step.
    Run(0x5040002, true);
    auto* e = Aura<AssaSkill3DivineInhalation>(10);
    EXPECT_EQ(e->HandBone, nullptr);
    player->pX = 5120;
    // Without a hand bone the script is moved to the owner's own position: it started at a height
    // of 10000 and stands at 0 after one step.
    Steps(1);
    EXPECT_EQ(ScriptPos(e->Script).x, 5120);
    EXPECT_EQ(ScriptPos(e->Script).y, 0);
    player->leftHand.itemCode = 0;
    EXPECT_EQ(Emitter(e->Script).IsVisible(), 0) << "shown only with a left-hand item";
}

TEST_F(Tier3AuraTest, AnAuraOnACharacterWhoWalksIntoATownEndsAtOnce) {
    auto* e = Aura<AssaSkill3HolyIncantationPart>(10);
    // The index is taken before the end because the emitter is looked up after the aura has begun
    // to end.
    const int script = e->Script;
    Steps(3);
    EnterTown(player.get());
    Steps(1);
    EXPECT_EQ(e->Ending, 1);
    // A town stops the script at once, unlike the owner's death in the shield test below, which
    // stops the emitting and lets the rest run out.
    EXPECT_EQ(Emitter(script).stopNowPending, 1);
    // The aura stays in the table for the 140 steps of its ending and leaves in the last of them.
    Steps(139);
    EXPECT_EQ(Count(), 1);
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(Tier3AuraTest, TheResurrectionMarkOutlivesItsOwner) {
    // Two seconds give a Life of 2 * 70 + 140 = 280, so the ending is due at Frame 280 - 140 =
    // 140.
    auto* e = Aura<AssaSkill3ResurrectionPart>(2);
    Steps(1);
    EXPECT_EQ(ScriptPos(e->Script).y, 4000 + 7680);
    // Death and a town together would end other auras here; this one goes on until its time is up,
    // in its 141st step.
    player->motion = &dead;
    EnterTown(player.get());
    Steps(139);
    EXPECT_EQ(e->Ending, 0);
    Steps(1);
    EXPECT_EQ(e->Ending, 1);
    EXPECT_EQ(e->Frame, 140);
}

TEST_F(Tier3AuraTest, TheHandAndDefenceShieldsIgnoreTownsAndEndWithTheOwner) {
    auto* hand = Aura<AssaSkill3HolyIncantationPartHand>(10);
    auto* defence = Store(new AssaSkill3EnergyShieldDefence());
    defence->Start(player.get());
    // Both effects set their indices to -1 when the owner dies, so the emitters can be checked
    // only through these copies.
    const int second = hand->Script2, shield = defence->Script;
    EnterTown(player.get());
    Steps(3);
    EXPECT_EQ(hand->Ending, 0);
    EXPECT_NE(defence->Script, -1);
    EXPECT_EQ(ScriptPos(shield).y, 500);
    player->motion = &dead;
    Steps(1);
    EXPECT_EQ(hand->Ending, 1);
    EXPECT_EQ(hand->Script2, -1);
    EXPECT_EQ(Emitter(second).stopEmitting, 1);
    EXPECT_EQ(defence->Script, -1);
    EXPECT_EQ(Emitter(shield).stopEmitting, 1);
    // The defence's script dying ends it at once.
    player->motion = &standing;
    // A living owner is needed again, or the new shield would end for his death and not for its
    // script's.
    auto* next = Store(new AssaSkill3EnergyShieldDefence());
    next->Start(player.get());
    MainParticleScripts.emitters[size_t(next->Script)].alive = 0;
    const int before = Count();
    Steps(1);
    // The new shield leaves the table in that same step, without the hand's 140 steps of ending,
    // and nothing else leaves with it.
    EXPECT_EQ(Count(), before - 1);
}

TEST_F(Tier3AuraTest, ExtinctionRidesAboveTheOwnerUntilItsScriptDies) {
    auto* e = Store(new AssaSkill3Extinction());
    e->Start(player.get());
    // The owner's death does not end this effect; only its script decides, as the last lines show.
    player->motion = &dead;
    Steps(10);
    EXPECT_EQ(ScriptPos(e->Script).y, 1500);
    MainParticleScripts.emitters[size_t(e->Script)].alive = 0;
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(Tier3AuraTest, TheShieldAndArmourModelsFade) {
    auto* shield = Aura<AssaSkill3EnergyShield>(10);
    auto* armour = Aura<AssaSkill3MetalArmor>(10);
    // Fade runs from a negative value up to 0, where the model is fully shown.
    EXPECT_EQ(shield->Fade, -200);
    EXPECT_EQ(armour->Fade, -255);
    Steps(1);
    EXPECT_EQ(shield->Fade, -198);
    EXPECT_EQ(shield->ModelFrame, 20);
    EXPECT_EQ(armour->ModelFrame, 120);
    EXPECT_EQ(armour->Pos.y, 7000);
    // After 100 steps the shield has risen by 2 a step from -200 to 0, and its model frame by 20 a
    // step to 2000. The armour has risen by 30 steps of 5 to -105 in the same time.
    Steps(99);
    EXPECT_EQ(shield->Fade, 0);
    EXPECT_EQ(armour->Fade, -255 + 30 * 5);
    EXPECT_EQ(shield->ModelFrame, 2000);
    // Sixty more steps bring the frame to 160 * 20 = 3200, which is where it wraps, so 3200 itself
    // is never seen. The fade stays at 0 meanwhile.
    Steps(60);
    EXPECT_EQ(shield->ModelFrame, 0) << "back to the start at 3200";
    player->motion = &dead;
    Steps(1);
    EXPECT_EQ(shield->Ending, 1);
    // The step that notices the death only sets Ending; the fade goes down by 3 a step from the
    // next one on.
    Steps(1);
    EXPECT_EQ(shield->Fade, -3);
}

TEST_F(Tier3AuraTest, WithoutTheirModelsTheSpiritFlameAndSwordGoAtOnce) {
    // Models is not called here, so each Start finds no skeleton and leaves an effect without
    // scripts, which the first step removes.
    auto* spirit = Aura<AssaSkill3SpiritElemental>(10);
    EXPECT_EQ(spirit->Life, 0);
    auto* flame = Store(new AssaSkill3FlameBrandish());
    flame->Start(player.get());
    EXPECT_EQ(flame->FlameScripts[0], -1);
    auto* sword = Store(new AssaSkill3DancingSword());
    sword->Start(player.get(), 0, 10, 1);
    EXPECT_EQ(sword->Script, -1);
    EXPECT_EQ(sword->Life, 0);
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(Tier3AuraTest, TheSpiritRidesItsBoneHighAboveTheMagician) {
    Models();
    // Ten seconds give 850 steps, as for the Energy Shield.
    auto* spirit = Aura<AssaSkill3SpiritElemental>(10);
    ASSERT_NE(spirit->SpiritModel, nullptr);
    ASSERT_NE(spirit->SpiritBone, nullptr);
    EXPECT_EQ(spirit->Kind, 0x8040003);
    EXPECT_EQ(spirit->Life, 850);
    Steps(1);
    EXPECT_EQ(spirit->AnimFrame, 40);
    EXPECT_EQ(ScriptPos(spirit->Script).y, 15000);
    // The first script is left free of its bone's movement and the second is tied to it. They also
    // end differently on death: the first stops emitting, the second is stopped at once.
    EXPECT_EQ(Emitter(spirit->Script).follow, 0);
    EXPECT_EQ(Emitter(spirit->Script2).follow, 1);
    player->motion = &dead;
    // The indices are copied before the step in which the spirit begins to end.
    const int first = spirit->Script, second = spirit->Script2;
    Steps(1);
    EXPECT_EQ(spirit->Ending, 1);
    EXPECT_EQ(Emitter(first).stopEmitting, 1);
    EXPECT_EQ(Emitter(first).stopNowPending, 0);
    EXPECT_EQ(Emitter(second).stopNowPending, 1);
}

TEST_F(Tier3AuraTest, TheFlameBrandishLasts50Steps) {
    Models();
    player->angleY = 0;
    auto* flame = Store(new AssaSkill3FlameBrandish());
    flame->Start(player.get());
    ASSERT_NE(flame->FlameModel, nullptr);
    // The Life of 5000 does not set the length: the flame is still there after 50 steps and gone
    // in the 51st.
    EXPECT_EQ(flame->Life, 5000);
    for (int s : flame->FlameScripts)
        EXPECT_EQ(ScriptName(s), "Skill3KnightFlameBrandish");
    EXPECT_EQ(flame->Pos.y, 50);
    // With an angle of 0 ahead is +z, and 14080 is 55 map units.
    EXPECT_EQ(flame->Pos.z, 14080) << "ahead of the knight";
    const int first = flame->FlameScripts[0];
    Steps(50);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Emitter(first).stopEmitting, 0);
    Steps(1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Emitter(first).stopEmitting, 1);
}

// One monster in the first slot of the other units, put back after the test.
class ScopedMonster {
  public:
    // The slot is copied out and then reset, so it begins as a unit not in use; the test fills it
    // in when it wants a monster. The destructor writes the old unit back even if an assertion
    // leaves the test early.
    ScopedMonster() : saved_(std::make_unique<smUNIT>(OtherUnits[0])) { OtherUnits[0] = smUNIT{}; }
    ~ScopedMonster() { OtherUnits[0] = *saved_; }
    smUNIT& unit() { return OtherUnits[0]; }

  private:
    std::unique_ptr<smUNIT> saved_;
};

TEST_F(Tier3AuraTest, TheDancingSwordStrikesTheNearestMonsterOnItsIntervalNeverItsCaster) {
    Models();
    const struct Case {
        // The interval drops by 70 steps, one second, at levels 5 and 9. The levels on both sides
        // of each change are tried: 4 and 5, 8 and 9.
        int level, interval;
    } intervals[] = {{0, 350}, {4, 350}, {5, 280}, {8, 280}, {9, 210}, {10, 210}};
    for (const Case& c : intervals) {
        // These swords live on the stack and are never stored, so no step runs them; only what
        // Start works out is read.
        AssaSkill3DancingSword s;
        s.Start(player.get(), 0, 10, c.level);
        EXPECT_EQ(s.AttackInterval, c.interval) << c.level;
    }
    ScopedMonster monster;
    auto* sword = Store(new AssaSkill3DancingSword());
    // Level 9 gives the 210 steps used below, and the second argument of 1 makes it the ice sword.
    // Thirty seconds are 2100 steps, enough for two intervals and the up to 400 steps of flight.
    sword->Start(player.get(), 1, 30, 9);
    EXPECT_EQ(sword->Kind, 0x8040004);
    EXPECT_EQ(ScriptName(sword->Script), "Skill3MagicianDancingSwordIce1");
    EXPECT_EQ(sword->Script4, -1);
    // Alone, the sword keeps circling: its caster is never its target.
    Steps(210);
    EXPECT_EQ(sword->SwordState, SWORD_CIRCLING);
    EXPECT_EQ(sword->TargetUnit, nullptr);
    EXPECT_EQ(sword->Pos.y, 5000);
    smUNIT& m = monster.unit();
    // The monster is set up only now, after the first interval, as a living unit in use 40 map
    // units from the caster.
    m.inUse = 1;
    m.serverId = 5000;
    m.smCharInfo.kind = UNIT_KIND_MONSTER;
    m.smCharInfo.life = 100;
    m.pX = 40 * kMap;
    // Step 419 still finds the sword circling though a target has been there for 209 steps; step
    // 420 picks it.
    Steps(209);
    EXPECT_EQ(sword->SwordState, SWORD_CIRCLING) << "only on the interval";
    Steps(1);
    EXPECT_EQ(sword->SwordState, SWORD_TURNING);
    EXPECT_EQ(sword->TargetUnit, &m);
    // The hit scripts have to be known before the sword arrives. Both are added, so the count of 0
    // for FireHit1 means that it was not chosen and not that it was missing.
    AddScripts({"FireHit1", "IceHit1"});
    // It starts at zero, so the later check of 5000 also proves that the sword reached SWORD_BACK
    // at all.
    smVEC3 hitAt{};
    int steps = 0;
    // The limit of 400 keeps a sword that never returns from hanging the test; the state check
    // after the loop then fails.
    while (sword->SwordState != SWORD_CIRCLING && steps < 400) {
        Steps(1);
        ++steps;
        if (sword->SwordState == SWORD_BACK) {
            // The offset is measured from the sword's circling place. On the way back it is still
            // over 30 of the 40 map units, so the sword did travel to the monster before it
            // turned.
            EXPECT_GT(sword->FlightOffset.x, 30 * kMap) << "it flew to the monster";
            // The ice sword's hit, at the point it aimed at.
            EXPECT_EQ(Running("IceHit1"), 1);
            EXPECT_EQ(Running("FireHit1"), 0);
            hitAt = sword->TargetPoint;
        }
    }
    EXPECT_EQ(hitAt.y, 5000) << "the hit struck the target raised by 5000";
    // Back in its circle the sword has dropped its target and its offset and has its animation
    // speed of 70, ready for the next interval.
    EXPECT_EQ(sword->SwordState, SWORD_CIRCLING);
    EXPECT_EQ(sword->TargetUnit, nullptr);
    EXPECT_EQ(sword->FlightOffset.x, 0);
    EXPECT_EQ(sword->AnimSpeed, 70);
}

} // namespace
} // namespace live_effect_test
