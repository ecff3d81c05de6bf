// The other class skills' effects through the live-effect step: the Shaman's shots and their hits
// by code, the Vigor Ball, the thrown Triumph of Valhalla and the blessing it gives, the held
// blessings on the right hand and forearm, Vanish held on the Pikeman, and the kept auras of the
// Priestess found again by their kind.
#include "../engine/image_files.h"
#include "effect_sound_fixture.h"
#include "skill_class_fixture.h"
#include "skill_draw_fixture.h"

#include "effects/skill/class_skill_effects.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace live_effect_test {
namespace {

// Effects are stored in the shared live-effect table, started on units the fixture makes and
// advanced step by step; the tests then read the effect's own fields, the particle scripts it
// started and the sounds playing. Script numbers are copied out before an effect ends, because the
// emitters are checked after the effect has left the table. SetUp keeps an order: scripts and
// images are put in place first, and InitLiveEffects comes last because it scans the effect
// folder. Units, scripts and the table carry over between the cases of one test, so the loops
// restore or clear what the case before changed.
class ClassSkillTest : public SkillClassFixture {
  protected:
    ScopedImages images;

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"DarkBolt1", "DarkBolt2", "DarkBoltHit", "MonsterNajanHitEffect",
                    "Skill3PriestessVigorBall1", "Skill3PriestessVigorBall2", "Skill3PriestessVigorBallHit1",
                    "Skill3AtalantaTriumphOfValhalla", "Skill3PikeVanish1", "S5_Pr_BlessingKrishna",
                    "Skill3PriestessVirtualLifeMember"});
        RegisterImage("reserved.bmp", nullptr, 0, 0, 0, 4);
        // The thrown Triumph needs this image to start, and the scan in InitLiveEffects finds it
        // only if the file is already written.
        game.dir().write("effect/assaeffect/shield1.bmp", image_files::SolidBmp(2, 2, 0xFFFFFF));
        InitLiveEffects();
    }
};

TEST_F(ClassSkillTest, AShamanShotHitsItsTargetByItsHitCode) {
    ScopedEffectSounds sounds(game.dir(), {});
    // The sound that both Shaman hit codes must play; the other cases check that it stays silent.
    sounds.LoadEffect(game.dir(), 18465);
    auto target = MakeUnit(7, 0, 0, 60 * kMap);
    const struct Case {
        const char* name;
        int code;
        const char* hit;
        bool sound;
        bool leaves;
    } cases[] = {
        {"Dark Bolt", SHAMAN_HIT_DARK_BOLT, "DarkBoltHit", true, false},
        {"Dark Wave", SHAMAN_HIT_DARK_WAVE, "DarkBoltHit", true, false},
        {"the monster's shot", SHAMAN_HIT_NAJAN, "MonsterNajanHitEffect", false, false},
        {"hit code 0: silent", 0, "", false, false},
        {"Dark Bolt whose target left the table", SHAMAN_HIT_DARK_BOLT, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound or hit script still running from the case before would be counted as this one's.
        ScopedEffectSounds::StopAll();
        ClearParticleScripts();
        target->serverId = 7;
        const smVEC3 from{0, 0, 0};
        auto* shot = Store(new AssaSkillShamanDark());
        shot->Start(&from, target.get(), nullptr, 0, "DarkBolt1", "DarkBolt2", c.code);
        EXPECT_EQ(shot->HitCode, c.code);
        EXPECT_EQ(ScriptName(shot->Script2), "DarkBolt2");
        // Copied now, since the shot is no longer in the table when its emitter is checked after
        // the last step.
        const int script2 = shot->Script2;
        // The shot flies one step with a valid target before the unit's id changes from 7 to 70.
        // It then has to end without a hit script or a sound, though its hit code is a valid one.
        if (c.leaves) {
            Steps(1);
            target->serverId = 70;
        }
        // An upper bound, not an exact flight time. It also shows that a hit or a lost target ends
        // the shot, as running out its life would take 2000 steps.
        EXPECT_LE(StepsToEnd(), 101);
        EXPECT_EQ(Emitter(script2).stopEmitting, 1);
        // Both hit scripts are looked up in every case, so the wrong one running fails as well:
        // the monster's shot needs one MonsterNajanHitEffect and no DarkBoltHit.
        for (const char* hit : {"DarkBoltHit", "MonsterNajanHitEffect"})
            EXPECT_EQ(Running(hit), std::string(hit) == c.hit ? 1 : 0) << hit;
        EXPECT_EQ(ScopedEffectSounds::PlayingEffect(18465), c.sound);
    }
    // Without its first script the shot does nothing until its life runs out.
    const smVEC3 from{0, 0, 0};
    auto* mute = Store(new AssaSkillShamanDark());
    // The second script's name is valid here, so the missing first one alone keeps the shot idle.
    // The target still has id 70 from the last case, and even that does not end it early.
    mute->Start(&from, target.get(), nullptr, 0, nullptr, "DarkBolt2", SHAMAN_HIT_DARK_BOLT);
    EXPECT_EQ(mute->Script, -1);
    EXPECT_EQ(StepsToEnd(), 2000);
}

TEST_F(ClassSkillTest, TheVigorBallBurstsWithItsOwnScripts) {
    auto target = MakeUnit(7, 0, 0, 60 * kMap);
    const smVEC3 from{0, 0, 0};
    const float velocity[3] = {0.0f, 5.0f, 0.0f};
    auto* ball = Store(new AssaSkill3VigorBall());
    ball->Start(&from, target.get(), velocity, 3);
    EXPECT_EQ(ScriptName(ball->Script), "Skill3PriestessVigorBall1");
    EXPECT_EQ(ScriptName(ball->Script2), "Skill3PriestessVigorBall2");
    // The last argument of Start is a delay, kept as a negative frame that counts up to 0.
    EXPECT_EQ(ball->Frame, -3);
    // The Shaman's shot has 101 steps for the same distance without a delay; the three steps of
    // waiting make it 104.
    EXPECT_LE(StepsToEnd(), 104);
    EXPECT_EQ(Running("Skill3PriestessVigorBallHit1"), 1);
}

// Runs one shot per case and looks for the blessing in the table afterwards. Arrival and the
// target's death both give it; a target whose id changed gets nothing.
TEST_F(ClassSkillTest, TheThrownTriumphBlessesItsTargetOnArrivalOrAtItsDeath) {
    auto thrower = MakeUnit(7, 0, 0, 0);
    auto target = MakeUnit(8, 0, 0, 200 * kMap);
    Ready(target.get());
    const struct Case {
        const char* name;
        int at; // the step in which something happens, 0 none
        bool dies;
        bool blessed;
    } cases[] = {{"arrives", 0, false, true},
                 {"its target dies in flight", 2, true, true},
                 {"its target leaves the table", 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases before may have left the target dead or under id 80, and either would end this
        // shot early.
        target->motion = &standing;
        target->serverId = 8;
        auto* shot = Store(new AssaSkillTriumphOfValhallaShot());
        shot->Start(thrower.get(), target.get(), nullptr, 30);
        EXPECT_EQ(shot->Life, 2000);
        EXPECT_EQ(shot->EffectSeconds, 30);
        EXPECT_EQ(shot->TraceList.Capacity(), 20);
        // The thrower stands at height 0, so the script starts 10000 above him.
        EXPECT_EQ(ScriptPos(shot->Script).y, 10000);
        const int script = shot->Script;
        int n = 0;
        if (c.at) {
            Steps(c.at);
            n = c.at;
            // The trail gains one point per step: two steps, two points, well under its capacity
            // of 20.
            EXPECT_EQ(shot->TraceList.Count(), c.at);
            if (c.dies)
                target->motion = &dead;
            else
                target->serverId = 80;
            // One step is enough for the shot to notice the change and leave the table, without
            // flying on to where the target was.
            Steps(1);
            EXPECT_EQ(CountOf<AssaSkillTriumphOfValhallaShot>(), 0) << "at once";
        } else {
            n = StepsUntilGone(shot);
            EXPECT_LE(n, 101);
        }
        // Holds for all three endings: the script stops emitting and is hidden too, whether or not
        // a blessing follows.
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        EXPECT_EQ(Emitter(script).visible, 0);
        // The blessing is the Triumph aura on the target, 30 seconds long.
        int blessed = 0;
        // Empty slots need no test of their own, since dynamic_cast turns a null pointer into
        // null.
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* part = dynamic_cast<const AssaSkillTriumphOfValhallaPart*>(e)) {
                ++blessed;
                EXPECT_EQ(part->Owner, target.get());
            }
        EXPECT_EQ(blessed, c.blessed ? 1 : 0);
        // Removes the blessing just counted, which would otherwise be found again in the next
        // case.
        ClearTable();
    }
}

// Takes away the image that SetUp wrote and scans again, so that the shot looks for an image the
// effect folder no longer has.
TEST_F(ClassSkillTest, AThrownTriumphWithoutItsShieldImageDoesNotStart) {
    std::filesystem::remove(game.dir().file("effect/assaeffect/shield1.bmp"));
    InitLiveEffects(); // the effect folder's images are found by the scan at the start
    auto thrower = MakeUnit(7, 0, 0, 0);
    auto target = MakeUnit(8, 0, 0, 200 * kMap);
    auto* shot = Store(new AssaSkillTriumphOfValhallaShot());
    shot->Start(thrower.get(), target.get(), nullptr, 30);
    EXPECT_EQ(shot->Script, -1);
    // Start gives up before it keeps the target, so the shot holds no unit it would go on
    // following.
    EXPECT_EQ(shot->TargetUnit, nullptr);
    EXPECT_EQ(Running("Skill3AtalantaTriumphOfValhalla"), 0);
}

TEST_F(ClassSkillTest, TheHeldBlessingsCarryTheirKindsAndEndWithTheirOwner) {
    const struct Case {
        const char* name;
        bool hell;
        int kind;
    } cases[] = {{"Triumph of Valhalla", false, EFFECT_KIND_TRIUMPH_OF_VALHALLA},
                 {"Hell of Valhalla", true, EFFECT_KIND_HELL_OF_VALHALLA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->motion = &standing;
        auto* blessing = Store(new AssaSkillTriumphOfValhallaPart());
        if (c.hell)
            blessing->StartHell(player.get(), 10);
        else
            blessing->Start(player.get(), 10);
        EXPECT_EQ(blessing->Kind, c.kind);
        EXPECT_EQ(blessing->Life, 850);
        EXPECT_EQ(ScriptName(blessing->Script), "Skill3AtalantaTriumphOfValhalla");
        // Hell of Valhalla runs a second script; for plain Triumph the number stays -1.
        EXPECT_EQ(blessing->Script2 != -1, c.hell);
        const int script = blessing->Script, script2 = blessing->Script2;
        Steps(3);
        player->motion = &dead;
        Steps(1);
        EXPECT_EQ(blessing->Ending, 1);
        // Death does not cut the blessing off. Its frame jumps from the first few steps to 710,
        // which leaves the 140 steps of the tail, and StepsToEnd below counts exactly those.
        EXPECT_EQ(blessing->Frame, 850 - 140);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        if (c.hell) {
            EXPECT_EQ(Emitter(script2).stopEmitting, 1);
        }
        EXPECT_EQ(StepsToEnd(), 140);
    }
}

TEST_F(ClassSkillTest, TheHeldBlessingsRideTheRightHandAndHellAlsoTheForearm) {
    // Bones standing off the body in their own axes (x, y, z): on the world's axes x, z, y.
    const struct {
        const char* name;
        int x, y, z;
    } bones[] = {{"Bip01 R Hand", 300, 500, 700}, {"Bip01 R Forearm", 100, 200, 400}};
    for (const auto& b : bones) {
        auto* bone = new smMESH();
        std::strcpy(bone->name, b.name);
        Mat256Identity(bone->nodeMatrix);
        // Row 3 of the node matrix holds the bone's offset. The three numbers differ on each bone,
        // so a swapped axis cannot pass.
        bone->nodeMatrix.m[3][0] = b.x;
        bone->nodeMatrix.m[3][1] = b.y;
        bone->nodeMatrix.m[3][2] = b.z;
        body.AddMesh(bone);
    }
    // Swaps y and z between the bone's axes and the world's: the hand at (300, 500, 700) puts its
    // script at the player's position plus (300, 700, 500).
    const auto expectOn = [&](int script, int bone) {
        const smVEC3 at = ScriptPos(script);
        EXPECT_EQ(at.x, player->pX + bones[bone].x);
        EXPECT_EQ(at.y, player->pY + bones[bone].z);
        EXPECT_EQ(at.z, player->pZ + bones[bone].y);
    };
    auto* triumph = Store(new AssaSkillTriumphOfValhallaPart());
    triumph->Start(player.get(), 10);
    EXPECT_EQ(triumph->TraceBone2, nullptr);
    EXPECT_EQ(triumph->Script2, -1);
    Steps(1);
    expectOn(triumph->Script, 0);
    ClearTable();
    auto* hell = Store(new AssaSkillTriumphOfValhallaPart());
    hell->StartHell(player.get(), 10);
    Steps(1);
    expectOn(hell->Script, 0);
    expectOn(hell->Script2, 1);
    ClearTable();
    // Without a body model both scripts stay where they started, 10000 above the character.
    player->bodyModel = nullptr;
    auto* bare = Store(new AssaSkillTriumphOfValhallaPart());
    bare->StartHell(player.get(), 10);
    Steps(2);
    for (int script : {bare->Script, bare->Script2}) {
        const smVEC3 at = ScriptPos(script);
        EXPECT_EQ(at.x, player->pX);
        EXPECT_EQ(at.y, player->pY + 10000);
        EXPECT_EQ(at.z, player->pZ);
    }
}

// Each case moves the owner for three steps, then ends the effect in one of three ways and expects
// an empty table a single step later.
TEST_F(ClassSkillTest, VanishHoldsItsScriptOnThePikemanWhileBothLive) {
    auto other = MakeUnit(9, 0, 0, 0);
    Ready(other.get());
    const struct Case {
        const char* name;
        smUNIT* owner;
        enum { Dies, ScriptDies, SlotTaken } end;
    } cases[] = {{"the Pikeman dies", player.get(), Case::Dies},
                 {"the script dies", player.get(), Case::ScriptDies},
                 {"another Pikeman dies", other.get(), Case::Dies},
                 // Mend: the script does not stay on a stranger who took over the slot.
                 {"another unit takes his slot", other.get(), Case::SlotTaken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.owner->motion = &standing;
        // Whichever unit plays the Pikeman gets id 9 and stands again, which undoes a death or a
        // taken slot from an earlier case.
        c.owner->serverId = 9;
        auto* vanish = Store(new AssaSkill3Vanish());
        vanish->Start(c.owner);
        EXPECT_EQ(vanish->Life, 7000);
        EXPECT_EQ(ScriptPos(vanish->Script).y, 10000);
        const int script = vanish->Script;
        for (int x : {100, 200, 300}) {
            c.owner->pX = x * kMap;
            Steps(1);
            EXPECT_EQ(ScriptPos(script).x, x * kMap) << "moved with him every step";
            // The script started at height 10000; the first step already brings it down to 1000,
            // where it stays as he moves.
            EXPECT_EQ(ScriptPos(script).y, 1000);
        }
        if (c.end == Case::Dies)
            c.owner->motion = &dead;
        else if (c.end == Case::SlotTaken)
            c.owner->serverId = 90;
        else
            MainParticleScripts.emitters[size_t(script)].alive = 0;
        Steps(1);
        EXPECT_EQ(Count(), 0);
        // Left out when the script itself was ended by hand, as that emitter no longer belongs to
        // a running script.
        if (c.end != Case::ScriptDies) {
            EXPECT_EQ(Emitter(script).stopEmitting, 0) << "left to end by itself";
        }
    }
}

TEST_F(ClassSkillTest, ThePriestessAurasMarkTheirCharacterAndAreFoundAgainByKind) {
    auto member = MakeUnit(7, 50 * kMap, 0, 0);
    Ready(member.get());
    auto* life = Store(new AssaSkillVirtualLifeMember());
    life->Start(member.get(), 20);
    EXPECT_EQ(life->Kind, EFFECT_KIND_VIRTUAL_LIFE);
    // 20 seconds at 70 steps each are 1400, and the tail of 140 makes 1540.
    EXPECT_EQ(life->Life, 20 * 70 + 140);
    EXPECT_EQ(ScriptName(life->Script), "Skill3PriestessVirtualLifeMember");
    auto* krishna = Store(new AssaSkillBlessingKrisna());
    krishna->Start(member.get(), 10);
    EXPECT_EQ(krishna->Kind, EFFECT_KIND_BLESSING_KRISHNA);
    EXPECT_EQ(ScriptName(krishna->Script), "S5_Pr_BlessingKrishna");
    Steps(5);
    member->pX = 60 * kMap;
    Steps(1);
    EXPECT_EQ(ScriptPos(life->Script).x, 60 * kMap);
    EXPECT_EQ(ScriptPos(life->Script).y, 1000);
    // Finds the running aura by its owner and kind and starts it over with the new life. The frame
    // goes back to 0 and the table still holds two effects, so no second aura was added.
    EXPECT_TRUE(RenewCharEffect(member.get(), EFFECT_KIND_BLESSING_KRISHNA, 20 * 70 + 140));
    EXPECT_EQ(krishna->Frame, 0);
    EXPECT_EQ(Count(), 2);
    // The member leaves the table: both end with their tail.
    member->serverId = 70;
    Steps(1);
    EXPECT_EQ(life->Ending, 1);
    EXPECT_EQ(krishna->Ending, 1);
}

using ClassSkillDrawTest = SkillDrawFixture;

// The screen y of a recorded draw's vertices, rounded, without repeats.
std::set<int> ScreenHeights(const plat::D3D9DrawRecord& r) {
    // The set sorts the heights and drops repeats, which lets the caller read the outer and inner
    // edges from its two ends.
    std::set<int> out;
    const size_t n = r.stride ? r.vertices.size() / r.stride : 0;
    for (size_t k = 0; k < n; ++k) {
        float y = 0;
        // The height is the second float of a vertex, hence the offset of one float past the start
        // of each stride.
        std::memcpy(&y, r.vertices.data() + k * r.stride + sizeof(float), sizeof y);
        out.insert(int(std::lround(y)));
    }
    return out;
}

TEST_F(ClassSkillDrawTest, TheThrownTriumphDrawsANarrowAndAWideRibbonOverItsTrail) {
    // Never started: the face, colours and trail that Draw reads are filled in by hand, so no
    // unit, script or image file is needed.
    AssaSkillTriumphOfValhallaShot shot;
    shot.Face.material = 3;
    shot.Face.r = shot.Face.g = shot.Face.b = shot.Face.a = 255;
    shot.Face.u1 = shot.Face.v1 = 1.0f;
    shot.TraceList.SetCapacity(20);
    EXPECT_EQ(Draws(shot), 0u) << "no trail yet";
    for (int x : {-2000, 0, 2000}) {
        const smVEC3 p{x, 0, 50 * kMap};
        shot.TraceList.AddPoint(&p);
    }
    plat::D3D9SetRecording(device.dev, true);
    shot.Draw(&camera, &angle);
    const auto records = plat::D3D9Records(device.dev);
    plat::D3D9SetRecording(device.dev, false);
    ASSERT_EQ(records.size(), 1u) << "both ribbons in one batch of the material";
    const plat::D3D9DrawRecord& r = records[0];
    // Two ribbons of two segments, each segment a quad of two triangles: 2 * 2 * 2 = 8. The two
    // segments come from the three trail points.
    EXPECT_EQ(r.primitiveCount, 8u) << "two ribbons of two segments";
    // The trail runs level across the view: each ribbon spans its width up and down it.
    const std::set<int> ys = ScreenHeights(r);
    ASSERT_EQ(ys.size(), 4u);
    // Both ribbons share a centre line, so the four heights nest: the outermost pair is the wide
    // ribbon and the pair inside it the narrow one.
    const int wide = *ys.rbegin() - *ys.begin(), narrow = *std::next(ys.rbegin()) - *std::next(ys.begin());
    // The widths stand 8000 to 2000, a ratio of 4; the tolerance takes up the rounding to whole
    // pixels.
    EXPECT_NEAR(double(wide) / narrow, 8000.0 / 2000.0, 0.3) << wide << " against " << narrow;
    // The trail still has its three points, so the missing material alone stops the drawing.
    shot.Face.material = 0;
    EXPECT_EQ(Draws(shot), 0u) << "no shield image: nothing";
}

} // namespace
} // namespace live_effect_test
