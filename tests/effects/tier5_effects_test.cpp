// The tier-five skill effects through the live-effect step: the kept auras' lives and tails, the
// bone scripts' end tests (the town ends Power Enhancement only), the Crescent Moon's early end,
// the Hyper Sonic glow's end, the Piercing Ice ball's wait and homing, the cast mark, and the
// Thunder Roop and Galaxy Coup shots' own hits.
#include "../engine/image_files.h"
#include "skill_class_fixture.h"

#include "effects/skill/tier5_effects.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace live_effect_test {
namespace {

// Set-up for the kept auras, bone scripts and shots. It also registers the tier-three split
// javelin's hit script, so that the last test can prove that the Galaxy Coup does not run it.
class Tier5Test : public SkillClassFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"Skill5PikemanAmplified",
                    "Skill5_Atalanta_Talaria_KeepEffect",
                    "Skill5_Knight_HolyBenedic",
                    "Skill5_Knight_CrescentMoon1",
                    "Skill5_Acher_EvadeShot2",
                    "Skill5_Acher_EvadeShot3",
                    "FinalSpearA",
                    "FinalSpearB",
                    "Skill5KnightHolyBenedicHand1",
                    "Skill5KnightHolyBenedicHand2",
                    "Skill5_Mecanician_PowerEnhance1",
                    "Skill5_Mecanician_PowerEnhance2",
                    "Skill5_Knight_HolyBenedic2",
                    "Skill5_Mecanician_HyperSonic1",
                    "Skill5_Mecanician_HyperSonic2",
                    "Skill5PriestessPiercingIce1",
                    "Skill5PriestessPiercingIce2",
                    "Skill5PriestessPiercingIceHit",
                    "Skill3AtalantaSplitJavelin1",
                    "Skill5AtalantaGalaxyCoup"});
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        for (const char* name :
             {"light3_01.bmp", "light3_02.bmp", "light3_03.bmp", "light3_04.bmp", "shield1.bmp"})
            game.dir().write(std::string("effect/assaeffect/") + name, image_files::SolidBmp(2, 2, 0xFFFFFF));
        // Called after the scripts and bitmaps are in place, as the shots' images have to be on
        // disk before the effects are initialised.
        InitLiveEffects();
    }
    // A bone-script effect of ten seconds started on the player.
    template <class T> T* StartOn() {
        // Fits only classes whose Start takes a unit and a number of seconds. The Final Spear also
        // needs two script names, so the tests start it by hand.
        auto* e = Store(new T());
        e->Start(player.get(), 10);
        return e;
    }
};

TEST_F(Tier5Test, KeptAurasLiveTheirSecondsAndA140StepTail) {
    const struct Case {
        const char* name;
        std::function<cAssaSkillEffect*(smUNIT*, int)> start;
        const char* script;
        int kind;
    } cases[] = {
        {"Amplified",
         [](smUNIT* o, int s) {
             auto* e = Store(new AssaSkill5Amplified());
             e->Start(o, s);
             return e;
         },
         "Skill5PikemanAmplified", SKILL5_AMPLIFIED},
        {"Talaria",
         [](smUNIT* o, int s) {
             auto* e = Store(new AssaSkill5AtaTalaria());
             e->Start(o, s);
             return e;
         },
         "Skill5_Atalanta_Talaria_KeepEffect", SKILL5_TALARIA},
        {"Holy Benedic on the body",
         [](smUNIT* o, int s) {
             auto* e = Store(new AssaSkill5HolyBenedicPart());
             e->Start(o, s);
             return e;
         },
         "Skill5_Knight_HolyBenedic", SKILL5_HOLY_BENEDIC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left the player in the dead motion, which would begin the tail of this
        // one in its first step.
        player->motion = &standing;
        for (int seconds : {1, 10}) {
            cAssaSkillEffect* e = c.start(player.get(), seconds);
            EXPECT_EQ(e->Kind, c.kind);
            // Seventy steps to the second and a tail of 140: one second gives 210 and ten give
            // 840.
            EXPECT_EQ(e->Life, seconds * 70 + 140);
            EXPECT_EQ(e->OwnerIsPlayer, 0) << "kept auras never follow a new player record";
            EXPECT_EQ(ScriptName(e->Script), c.script);
            const int script = e->Script;
            Steps(1);
            EXPECT_EQ(ScriptPos(script).y, 1000);
            // The end begins one step past Life - 140 and is put back there: one step more.
            EXPECT_EQ(StepsToEnd() + 1, seconds * 70 + 140 + 1);
        }
        // Its owner's death begins the tail at once.
        cAssaSkillEffect* e = c.start(player.get(), 10);
        Steps(5);
        player->motion = &dead;
        // In step 6 the frame jumps to Life - 140, which is 700 for ten seconds, so the aura still
        // fades out over its full tail instead of vanishing.
        Steps(1);
        EXPECT_EQ(e->Frame, e->Life - 140);
        EXPECT_EQ(e->Ending, 1);
        EXPECT_EQ(StepsToEnd(), 140);
    }
    // Never stored in the table: a missing owner must be survived by Start itself, which leaves
    // Life at 0.
    AssaSkill5Amplified none;
    none.Start(nullptr, 10);
    EXPECT_EQ(none.Life, 0);
}

TEST_F(Tier5Test, BoneScriptsEndWithTheirOwnerAndOnlyPowerEnhancementEndsInTown) {
    const struct Case {
        const char* name;
        std::function<cAssaSkillEffect*()> start;
        const char* script;
        const char* script2;
        // The usual 10 * 70 + 140 = 840. The Crescent Moon has 740, and as the tail is 140 long
        // for it too, its end begins 100 steps earlier.
        int life;
        bool townEnds;
    } cases[] = {
        {"Power Enhancement",
         [&] {
             auto* e = Store(new AssaSkill5PowerEnhance());
             e->Start(player.get(), 10);
             return e;
         },
         "Skill5_Mecanician_PowerEnhance1", "Skill5_Mecanician_PowerEnhance2", 840, true},
        {"Evade Shot",
         [&] {
             auto* e = Store(new AssaSkill5EvadeShotWeapon());
             e->Start(player.get(), 10);
             return e;
         },
         "Skill5_Acher_EvadeShot2", "Skill5_Acher_EvadeShot3", 840, false},
        {"Final Spear with the starter's scripts",
         [&] {
             auto* e = Store(new AssaSkill5FinalSpearWeapon());
             e->Start(player.get(), 10, "FinalSpearA", "FinalSpearB");
             return e;
         },
         "FinalSpearA", "FinalSpearB", 840, false},
        {"Holy Benedic on the left hand",
         [&] {
             auto* e = Store(new AssaSkill5HolyBenedicLHand());
             e->Start(player.get(), 10);
             return e;
         },
         "Skill5KnightHolyBenedicHand1", "Skill5KnightHolyBenedicHand2", 840, false},
        {"Crescent Moon",
         [&] {
             auto* e = Store(new AssaSkill5CrescentMoonWeapon());
             e->Start(player.get(), 10);
             return e;
         },
         "Skill5_Knight_CrescentMoon1", "Skill5_Knight_CrescentMoon1", 740, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the EnterTown of the previous case, so that each effect starts with its owner
        // outside the town.
        player->stageSlot = 0;
        // The cases return the common base, and Script2 belongs to the bone-script class, so the
        // cast is needed. Every class in this table derives from it.
        auto* e = static_cast<cAssaBoneScripts*>(c.start());
        EXPECT_EQ(e->Life, c.life);
        EXPECT_EQ(e->OwnerIsPlayer, 1);
        EXPECT_EQ(ScriptName(e->Script), c.script);
        EXPECT_EQ(ScriptName(e->Script2), c.script2);
        EXPECT_EQ(ScriptPos(e->Script).y, 10000);
        // Taken before the end begins, because the effect sets its own field to -1 when it lets
        // the script go.
        const int script2 = e->Script2;
        Steps(5);
        EnterTown(player.get());
        Steps(1);
        // Entering the town in step 6 moves Power Enhancement straight to its tail, while the
        // other effects carry on and must use up their full time.
        EXPECT_EQ(e->Ending, c.townEnds ? 1 : 0);
        if (c.townEnds) {
            EXPECT_EQ(e->Frame, c.life - 140);
            EXPECT_EQ(e->Script2, -1);
            EXPECT_EQ(Emitter(script2).stopEmitting, 1);
            EXPECT_EQ(StepsToEnd(), 140);
        } else {
            // By time: the Crescent Moon begins its end 100 steps before its 10 seconds are over.
            EXPECT_EQ(StepsToEnd() + 6, c.life + 1);
        }
    }
    // The Crescent Moon of 10 seconds: its end begins at step 600.
    player->stageSlot = 0;
    auto* moon = Store(new AssaSkill5CrescentMoonWeapon());
    moon->Start(player.get(), 10);
    // 740 - 140 = 600 is the last frame before the end. Step 601 goes past it, sets Ending and
    // puts the frame back to 600.
    Steps(600);
    EXPECT_EQ(moon->Ending, 0);
    Steps(1);
    EXPECT_EQ(moon->Ending, 1);
    EXPECT_EQ(moon->Frame, 600);
    // The Crescent Moon leaves Kind at 0, so it cannot be found by a kind number, unlike Power
    // Enhancement below.
    EXPECT_EQ(moon->Kind, 0);
    auto* power = Store(new AssaSkill5PowerEnhance());
    power->Start(player.get(), 10);
    EXPECT_EQ(power->Kind, SKILL5_POWER_ENHANCE);
}

TEST_F(Tier5Test, BoneScriptsRideTheirBoneAndStayWhereTheyStartedWithoutOne) {
    // Bones that stand off the body by (300, 500, 700) in their own axes: on the world's axes that
    // is x + 300, y + 700 (the bone's third axis), z + 500.
    for (const char* name : {"Bip weapon01", "Bip01 L Hand"}) {
        // The bones are added to the body before any effect starts, because Start looks its bone
        // up by name; TraceBone is checked right after it.
        auto* bone = new smMESH();
        std::strcpy(bone->name, name);
        Mat256Identity(bone->nodeMatrix);
        bone->nodeMatrix.m[3][0] = 300;
        bone->nodeMatrix.m[3][1] = 500;
        bone->nodeMatrix.m[3][2] = 700;
        body.AddMesh(bone);
    }
    const struct Case {
        const char* name;
        std::function<cAssaBoneScripts*()> start;
        const char* bone;
    } cases[] = {
        {"Power Enhancement", [&] { return StartOn<AssaSkill5PowerEnhance>(); }, "Bip weapon01"},
        {"Evade Shot", [&] { return StartOn<AssaSkill5EvadeShotWeapon>(); }, "Bip weapon01"},
        {"Crescent Moon", [&] { return StartOn<AssaSkill5CrescentMoonWeapon>(); }, "Bip weapon01"},
        {"Holy Benedic on the left hand", [&] { return StartOn<AssaSkill5HolyBenedicLHand>(); },
         "Bip01 L Hand"},
        {"Final Spear",
         [&] {
             auto* e = Store(new AssaSkill5FinalSpearWeapon());
             e->Start(player.get(), 10, "FinalSpearA", "FinalSpearB");
             return e;
         },
         "Bip weapon01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cAssaBoneScripts* e = c.start();
        ASSERT_NE(e->TraceBone, nullptr);
        EXPECT_STREQ(e->TraceBone->name, c.bone);
        Steps(1);
        // The bone's second and third axes change places on the way to the world, so its 700 is
        // added to the height and its 500 to z. Three different offsets make any mix-up show.
        const smVEC3 want{player->pX + 300, player->pY + 700, player->pZ + 500};
        for (int script : {e->Script, e->Script2}) {
            const smVEC3 at = ScriptPos(script);
            EXPECT_EQ(at.x, want.x);
            EXPECT_EQ(at.y, want.y);
            EXPECT_EQ(at.z, want.z);
        }
        ClearTable();
    }
    // A character without a body model: both scripts stay where they started, 10000 above him.
    player->bodyModel = nullptr;
    // Start has to cope with the missing model and leave TraceBone null. The steps that follow
    // must then not move the scripts, which would otherwise be placed on the bone.
    cAssaBoneScripts* e = StartOn<AssaSkill5EvadeShotWeapon>();
    EXPECT_EQ(e->TraceBone, nullptr);
    Steps(3);
    for (int script : {e->Script, e->Script2}) {
        const smVEC3 at = ScriptPos(script);
        EXPECT_EQ(at.x, player->pX);
        EXPECT_EQ(at.y, player->pY + 10000);
        EXPECT_EQ(at.z, player->pZ);
    }
}

TEST_F(Tier5Test, TheHyperSonicGlowEndsWhenItsTimeIsOverOrInTown) {
    constexpr int32_t sword = 0x01070100, shield = 0x02010100;
    // The two hands carry different codes, and the weapon-in-use code of each case matches one of
    // them. That match decides which hand the glow belongs to and so whether a glow flag counts.
    player->rightHand.itemCode = sword;
    player->rightHand.extents[0] = 4000;
    player->leftHand.itemCode = shield;
    const struct Case {
        const char* name;
        int townAt;
        int32_t inUse; // the weapon-in-use code
        int rightGlow; // the hands' glow flags
        int leftGlow;
        // The step in which the glow disappears. It has no 140-step tail: ten seconds end at 691
        // although Life is 840, a town ends it in the step of arrival, and a left hand without its
        // flag ends it in step 1.
        int steps;
    } cases[] = {
        {"10 seconds", 0, sword, 1, 0, 691},
        {"into a town", 50, sword, 1, 0, 50},
        {"the right hand's glow flag is not looked at", 0, sword, 0, 0, 691},
        {"the left hand in use without its glow flag", 0, shield, 1, 0, 1},
        {"the left hand in use with its glow flag", 0, shield, 0, 1, 691},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->stageSlot = 0;
        player->weaponCode = c.inUse;
        player->rightHand.extra[0] = c.rightGlow;
        player->leftHand.extra[0] = c.leftGlow;
        auto* glow = Store(new AssaSkill5HyperSonic());
        glow->Start(player.get(), 10);
        EXPECT_EQ(glow->Life, 840);
        EXPECT_EQ(glow->Kind, SKILL5_HYPER_SONIC);
        EXPECT_EQ(glow->Offset, 1500);
        EXPECT_EQ(ScriptName(glow->Script3), "Skill5_Mecanician_HyperSonic1");
        EXPECT_EQ(ScriptName(glow->Script4), "Skill5_Mecanician_HyperSonic2");
        const int script = glow->Script;
        int low = 1500, high = 1500, n = 0;
        while (Count() && n < 1000) {
            // Called just before the step with that number, so townAt 50 means that step 50 is the
            // first one taken in town and also the last.
            if (c.townAt && n + 1 == c.townAt) EnterTown(player.get());
            Steps(1);
            ++n;
            // The glow may have gone in this step, so its offset is read only while the table
            // still holds it.
            if (Count()) {
                low = std::min(low, int(glow->Offset));
                high = std::max(high, int(glow->Offset));
            }
        }
        EXPECT_EQ(n, c.steps);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        // The offset starts at 1500 and swings between 490 and 2010. Only the full-length runs are
        // sure to reach both ends, so the short ones are left out.
        if (c.steps == 691) {
            EXPECT_EQ(low, 490);
            EXPECT_EQ(high, 2010);
        }
    }
}

TEST_F(Tier5Test, APiercingIceBallWaitsItsDelayThenHomesUntilItArrivesOrAHundredStepsPass) {
    auto near = MakeUnit(7, 0, 0, 60 * kMap), far = MakeUnit(8, 0, 0, 100000 * kMap);
    // The near target is given a height; the far one is so distant that the ball cannot arrive,
    // which leaves the time limit or the loss of the target to end it.
    near->height = 20 * kMap;
    const struct Case {
        const char* name;
        smUNIT* target;
        int delay;
        bool leaves;
        int maxSteps;
    } cases[] = {
        {"a near target, delay 20", near.get(), 20, false, 60},
        {"a target out of reach, delay 20", far.get(), 20, false, 121},
        {"a target that leaves the table", far.get(), 0, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const smVEC3 from{0, 0, 0};
        auto* ball = Store(new AssaSkill5PiercingIce());
        ball->Start(&from, c.target, nullptr, c.delay);
        EXPECT_EQ(ball->Life, 2000);
        EXPECT_EQ(ScriptName(ball->Script), "Skill5PriestessPiercingIce1");
        EXPECT_EQ(ScriptName(ball->Script2), "Skill5PriestessPiercingIce2");
        const int script = ball->Script;
        if (c.delay) {
            // Stops one step short of the delay: with a delay of 20 the ball has taken 19 steps
            // and must not have moved.
            Steps(c.delay - 1);
            EXPECT_FLOAT_EQ(ball->FlightPos[2], 0.0f) << "waiting";
        }
        int n = c.delay ? c.delay - 1 : 0;
        if (c.leaves) {
            Steps(3);
            n += 3;
            // Changing the id makes the ball lose its target. After three steps of homing it has
            // to end in the next one, 3 + 1 = 4, at most.
            c.target->serverId = 80;
        }
        n += StepsToEnd();
        // The far target gives an exact count: 20 steps of waiting, 100 of homing and the one that
        // ends the ball, 121. The other cases only have an upper bound.
        if (c.maxSteps == 121)
            EXPECT_EQ(n, c.maxSteps);
        else
            EXPECT_LE(n, c.maxSteps);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        // The hit script runs once however the ball ends, whether it arrived, ran out of time or
        // lost its target. The scripts are cleared afterwards so the next case can count from
        // none.
        EXPECT_EQ(Running("Skill5PriestessPiercingIceHit"), 1);
        ClearParticleScripts();
        // The far unit is used by two cases, so its id is put back for it to be found again.
        c.target->serverId = c.target == near.get() ? 7 : 8;
    }
}

TEST_F(Tier5Test, TheCastMarkFollowsItsOwnerUntilItsScriptDies) {
    auto* mark = Store(new AssaSkill5HolyBenedicShot());
    mark->Start(player.get());
    EXPECT_EQ(mark->Life, 5000);
    EXPECT_EQ(ScriptName(mark->Script), "Skill5_Knight_HolyBenedic2");
    // Moved after Start, so the script can reach x 5000 only if the mark places it again in every
    // step.
    player->pX = 5000;
    Steps(1);
    EXPECT_EQ(ScriptPos(mark->Script).x, 5000);
    MainParticleScripts.emitters[size_t(mark->Script)].alive = 0;
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(Tier5Test, ThunderRoopAndGalaxyCoupArriveWithTheirOwnHits) {
    const smVEC3 from{0, 1000, 0}, to{0, -1024, 100 * kMap};
    auto* roop = Store(new AssaSkill5ThunderRoop());
    roop->Start(&from, &to);
    EXPECT_EQ(roop->Face.width, 4000);
    // Cleared after Start and before the flight, so that the last light in the list comes from the
    // arrival.
    ClearFadingLights();
    StepsToEnd();
    const std::vector<smFADELIGHT> lights = Lights();
    ASSERT_FALSE(lights.empty()) << "its hit";
    EXPECT_EQ(lights.back().strength, 100);
    auto* coup = Store(new AssaSkill5GalaxyCoup());
    coup->Start(&from, &to, 0);
    StepsToEnd();
    EXPECT_EQ(Running("Skill5AtalantaGalaxyCoup"), 1);
    // Has to be checked before the split javelin below flies, because that one starts this very
    // script. The final check shows that the script does run when its own shot arrives, so the
    // zero here means something.
    EXPECT_EQ(Running("Skill3AtalantaSplitJavelin1"), 0);
    auto* split = Store(new AssaSkill3SplitJavelin());
    split->Start(&from, &to, 0);
    StepsToEnd();
    EXPECT_EQ(Running("Skill3AtalantaSplitJavelin1"), 1);
}

} // namespace
} // namespace live_effect_test
