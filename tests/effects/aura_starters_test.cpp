// The buff and state starters: the enchant that replaces another, holy valor against drastic
// spirit, the renewed Holy Benedic, the flare streaks of a cast, the hand point and its fallback,
// and what the guarded starters build.
#include "skill_class_fixture.h"

#include "effects/master/aura_starters.h"
#include "effects/master/effect_master.h"
#include "effects/master/runic_guardian_starters.h"
#include "effects/skill/char_auras.h"
#include "effects/skill/class_skill_effects.h"
#include "effects/skill/tier3_auras.h"
#include "effects/skill/tier5_effects.h"
#include "engine/model.h"
#include "units/player_skill_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace live_effect_test {
namespace {

// The tests call a starter, move time on with Steps and then search LiveEffectTable for what was
// built. The helpers below do the searching by owner, class, texture or aura code. ClearTable
// between cases matters, since most checks are exact counts over the whole table.
class AuraStartersTest : public SkillClassFixture {
  protected:
    ScopedBytes<sPLAYER_SKILL_STATE> skillGuard{PlayerSkillState};

    void SetUp() override {
        SkillClassFixture::SetUp();
        AddScripts({"EnchantWeaponFire1", "EnchantWeaponFire2", "EnchantWeaponFire3", "EnchantWeaponIce",
                    "EnchantWeaponLight", "EnchantWeaponJang", "HolyValor", "DrasticSpirit",
                    "Skill3KnightDivineInhalation1"});
        // The three coordinates differ, so an effect that mixed up two axes would land in a
        // visibly wrong place.
        player->pX = 1000;
        player->pY = 2000;
        player->pZ = 3000;
        player->rightHand.itemCode = 0x01010100;
        player->rightHand.extents[0] = 4000;
    }
    // Counts by the broad Kind, which the enchants share whatever their element: a fire and an ice
    // enchant on one unit count as 2 under AURA_KIND_ENCHANT. AuraKinds below looks at the finer
    // AuraKind and can tell the two apart.
    static int Auras(const smUNIT* unit, int kind) {
        return Count([&](const cASSAEFFECT& e) {
            const auto* a = dynamic_cast<const cASSAChar*>(&e);
            return a && a->Owner == unit && a->Kind == kind;
        });
    }
    static int AuraKinds(const smUNIT* unit, int auraKind) {
        return Count([&](const cASSAEFFECT& e) {
            const auto* a = dynamic_cast<const cASSAChar*>(&e);
            return a && a->Owner == unit && a->AuraKind == auraKind;
        });
    }
    // The live effects of a class, in slot order.
    template <class T> static std::vector<cASSAEFFECT*> AllOf() {
        // Empty slots need no test of their own, because a dynamic_cast of null yields null. Being
        // static and without parameters, the function can be put straight into the case tables as
        // a std::function.
        std::vector<cASSAEFFECT*> out;
        for (cASSAEFFECT* e : LiveEffectTable)
            if (dynamic_cast<T*>(e)) out.push_back(e);
        return out;
    }
    // Both conditions are needed: an effect may carry the same texture without being drawn as a
    // line, and such a face is not a streak.
    static int Streaks(const char* texture) {
        return Count([&](const cASSAEFFECT& e) {
            return std::strcmp(e.FileName, texture) == 0 && e.FaceMode == FACE_MODE_LINE;
        });
    }
};

TEST_F(AuraStartersTest, ASecondEnchantOfAnotherElementEndsTheFirstWithinThreeSteps) {
    // The pairs mix casting and quiet starters, so the replacement has to work whichever of the
    // two put the first enchant on and whichever follows.
    const struct Case {
        const char* name;
        std::function<int(smUNIT*, int)> first, second;
        int secondKind;
        bool castScript;
    } cases[] = {
        {"fire then ice", StartEnchantWeaponFire, StartEnchantWeaponIce, AURA_ENCHANT_ICE, true},
        {"ice then lightning", StartEnchantWeaponIce, StartEnchantWeaponLight, AURA_ENCHANT_LIGHT, true},
        {"quiet lightning then quiet fire", StartEnchantWeaponLightQuiet, StartEnchantWeaponFireQuiet,
         AURA_ENCHANT_FIRE, false},
        {"quiet ice then fire", StartEnchantWeaponIceQuiet, StartEnchantWeaponFire, AURA_ENCHANT_FIRE, true},
    };
    // The player's enchant state keeps an enchant aura on.
    PlayerSkillState.enchantKind = 3;
    PlayerSkillState.enchantEnd = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        EXPECT_EQ(c.first(player.get(), 30), 1);
        // The first enchant is well under way before the second comes, so the overlap is between a
        // running aura and a fresh one.
        Steps(10);
        EXPECT_EQ(c.second(player.get(), 30), 1);
        EXPECT_EQ(Auras(player.get(), AURA_KIND_ENCHANT), 2) << "both show in the overlap";
        // Three steps are the whole time the first one gets to go away. The total then drops from
        // 2 to 1, and the check by element makes sure that the survivor is the second.
        Steps(3);
        EXPECT_EQ(Auras(player.get(), AURA_KIND_ENCHANT), 1);
        EXPECT_EQ(AuraKinds(player.get(), c.secondKind), 1) << "the second stays";
    }
    // A new manager drops the scripts started in the loop above. With just one script loaded, the
    // count goes to 1 through the casting starter and must still be 1 after the quiet one.
    MainParticleScripts = ParticleScriptManager();
    AddScripts({"EnchantWeaponJang"});
    StartEnchantWeaponFire(player.get(), 1);
    EXPECT_EQ(Running("EnchantWeaponJang"), 1);
    StartEnchantWeaponFireQuiet(player.get(), 1);
    EXPECT_EQ(Running("EnchantWeaponJang"), 1) << "the quiet one casts no script";
}

TEST_F(AuraStartersTest, HolyValorIsRefusedWhileADrasticSpiritRunsAndGivesWayToOne) {
    EXPECT_EQ(StartHolyValorEffect(player.get(), 30), 1);
    // Must be counted before time moves on, since the streaks of the first set live just 80 steps.
    EXPECT_EQ(Streaks("flare.tga"), 60) << "two sets of flares, 20 and 40";
    EXPECT_EQ(Auras(player.get(), AURA_KIND_HOLY_VALOR), 1);
    EXPECT_EQ(StartDrasticSpiritEffect(player.get(), 30), 1);
    // A replaced aura is cut to at most this many steps, so after them it has to be gone, while
    // the drastic spirit with its 30 seconds is still running.
    Steps(EFFECT_SHORTEN_DEFAULT);
    EXPECT_EQ(Auras(player.get(), AURA_KIND_HOLY_VALOR), 0) << "the drastic spirit ended the holy valor";
    ASSERT_EQ(Auras(player.get(), AURA_KIND_DRASTIC_SPIRIT), 1);

    // The refusal must come before anything is built. Comparing the total of the whole table
    // catches flares or faces that a return value of 0 alone would not show.
    const int before = Count();
    EXPECT_EQ(StartHolyValorMember(player.get(), 30), 0);
    EXPECT_EQ(StartHolyValorEffect(player.get(), 30), 0);
    EXPECT_EQ(Count(), before) << "nothing, not even the flares";

    // The refusal goes by owner: the drastic spirit is still running on the player here, yet a
    // different unit can take the holy valor.
    auto member = MakeUnit(7, 5000, 0, 0);
    Ready(member.get());
    EXPECT_EQ(StartHolyValorMember(member.get(), 30), 1) << "another unit is free of it";
    EXPECT_EQ(AuraKinds(member.get(), AURA_HOLY_VALOR_NOW), 1);
    EXPECT_EQ(StartHolyValorMember(nullptr, 30), 0);
}

TEST_F(AuraStartersTest, ASecondHolyBenedicRenewsTheRunningOne) {
    EXPECT_EQ(StartHolyBenedicEffect(player.get(), 10), 1);
    ASSERT_EQ(CountOf<AssaSkill5HolyBenedicPart>(), 1);
    // The pointer is kept across the second cast, so the checks on Frame and Life below show that
    // this same object was restarted and not swapped for a new one.
    cASSAEFFECT* part = nullptr;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (dynamic_cast<AssaSkill5HolyBenedicPart*>(e)) part = e;
    EXPECT_EQ(part->Life, 10 * 70 + 140) << "a fresh one lives s x 70 + 140";
    EXPECT_EQ(CountFile("Star.tga"), 1) << "the follower face";
    // Moves Frame away from its start, without which the reset to 0 could not be seen. The part
    // has 840 steps to live, so it is still there after 100.
    Steps(100);
    EXPECT_EQ(StartHolyBenedicEffect(player.get(), 20), 1);
    EXPECT_EQ(CountOf<AssaSkill5HolyBenedicPart>(), 1) << "no second one";
    EXPECT_EQ(part->Frame, 0);
    // A renewal sets 20 * 70 = 1400 without the extra 140 steps that a fresh part gets.
    EXPECT_EQ(part->Life, 20 * 70);
    EXPECT_EQ(CountFile("Star.tga"), 1) << "a renewal adds no face";
}

// The guard of a starter and the kind its class marks itself with must name one code: a second
// cast then ends (or restarts) the running one instead of stacking a second. The casts follow each
// other at once, before the classes' own rules (a missing weapon glow, say) could end either.
TEST_F(AuraStartersTest, ASecondCastReplacesOrRenewsTheRunningOneOfItsKind) {
    const struct Case {
        const char* name;
        // The starters return a count or flag that is of no interest here, and a std::function
        // returning void accepts them and drops it.
        std::function<void(smUNIT*, int)> cast; // the unit and the seconds
        std::function<std::vector<cASSAEFFECT*>()> all;
        bool renews; // else the running one is left at most 280 steps
    } cases[] = {
        {"concentration", StartConcentrationEffect, AllOf<AssaSkill3Concentration>, false},
        {"divine inhalation", StartDivineInhalationBurst, AllOf<AssaSkill3DivineInhalation>, false},
        {"energy shield", StartEnergyShieldEffect, AllOf<AssaSkill3EnergyShield>, false},
        {"holy incantation", StartHolyIncantationEffect, AllOf<AssaSkill3HolyIncantationPart>, false},
        {"hyper sonic", StartHyperSonicEffect, AllOf<AssaSkill5HyperSonic>, false},
        {"metal armor", StartMetalArmorEffect, AllOf<AssaSkill3MetalArmor>, false},
        {"blessing krishna", StartBlessingKrishnaEffect, AllOf<AssaSkillBlessingKrisna>, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.cast(player.get(), 30);
        ASSERT_EQ(c.all().size(), 1u);
        cASSAEFFECT* first = c.all()[0];
        // The second cast uses other seconds than the first, so a restarted life can be told from
        // an untouched one: 40 * 70 + 140 = 2940 against 30 * 70 + 140 = 2240.
        c.cast(player.get(), 40);
        const std::vector<cASSAEFFECT*> after = c.all();
        if (c.renews) {
            EXPECT_EQ(after.size(), 1u) << "restarted, no second one";
            EXPECT_EQ(first->Frame, 0);
            // Unlike the Holy Benedic, a renewed Blessing Krishna gets the extra 140 steps again.
            EXPECT_EQ(first->Life, 40 * 70 + 140);
            continue;
        }
        ASSERT_EQ(after.size(), 2u) << "both show in the overlap";
        // Life minus Frame is the number of steps left. Comparing the two truth values checks both
        // directions at once: the first effect must be within the limit, and the second, with its
        // 40 seconds, must be above it.
        for (const cASSAEFFECT* e : after)
            EXPECT_EQ(e->Life - e->Frame <= EFFECT_SHORTEN_DEFAULT, e == first) << "only the first fades out";
    }
}

TEST_F(AuraStartersTest, TheAurasLiveTheirSecondsAsSteps) {
    const struct Case {
        const char* name;
        std::function<int(smUNIT*)> start;
        // Life is in steps at 70 to the second. Enchants, holy valor and drastic spirit add 210,
        // so 30 seconds give 2100 + 210 = 2310. The serqbus state adds nothing, 5 * 70 = 350, and
        // the member mark takes no seconds and has a fixed 140.
        int auraKind, life;
        float weaponDelay; // the delay of the enchant's weapon scripts; negative: none started
    } cases[] = {
        {"fire enchant", [](smUNIT* u) { return StartEnchantWeaponFire(u, 30); }, AURA_ENCHANT_FIRE,
         2100 + 210, 1.0f},
        {"quiet lightning", [](smUNIT* u) { return StartEnchantWeaponLightQuiet(u, 12); }, AURA_ENCHANT_LIGHT,
         840 + 210, 0.0f},
        {"holy valor", [](smUNIT* u) { return StartHolyValorEffect(u, 20); }, AURA_HOLY_VALOR, 1400 + 210,
         -1.0f},
        {"holy valor of a member", [](smUNIT* u) { return StartHolyValorMember(u, 20); }, AURA_HOLY_VALOR_NOW,
         1400 + 210, -1.0f},
        {"drastic spirit", [](smUNIT* u) { return StartDrasticSpiritEffect(u, 10); }, AURA_DRASTIC_SPIRIT,
         700 + 210, -1.0f},
        {"member mark", [](smUNIT* u) { return StartEnchantMemberMark(u); }, AURA_ENCHANT_MEMBER, 140, -1.0f},
        {"serqbus state", [](smUNIT* u) { return StartSerqbusStateThree(u, 5); }, AURA_SERQBUS_3, 350, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        // ClearTable does not reset the script manager, so emitters from earlier cases may still
        // be listed. Those from this index on belong to the current case.
        const int before = MainParticleScripts.count;
        EXPECT_EQ(c.start(player.get()), 1);
        const cASSAChar* aura = nullptr;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (const auto* a = dynamic_cast<const cASSAChar*>(e); a && a->AuraKind == c.auraKind) aura = a;
        ASSERT_NE(aura, nullptr);
        EXPECT_EQ(aura->Life, c.life);
        int weaponScripts = 0;
        for (int i = before; i < MainParticleScripts.count; ++i) {
            const HoNewParticleEmitter& e = MainParticleScripts.emitters[size_t(i)];
            // The rfind from position 0 is a test for the prefix. EnchantWeaponJang has that
            // prefix too, but it is the script of the cast and not one of the weapon's, so it is
            // left out by name.
            if (e.systemName.rfind("EnchantWeapon", 0) != 0 || e.systemName == "EnchantWeaponJang") continue;
            ++weaponScripts;
            EXPECT_FLOAT_EQ(e.startDelay, c.weaponDelay) << e.systemName;
        }
        // A delay of 0 still demands at least one weapon script; a negative delay demands that
        // there is none.
        EXPECT_EQ(weaponScripts > 0, c.weaponDelay >= 0.0f);
    }
}

TEST_F(AuraStartersTest, TheFollowerFaceWaitsThenRidesAboveTheUnit) {
    // With the feet at height 0, the face's y is directly its height above the unit.
    player->pY = 0;
    StartBlessingKrishnaEffect(player.get(), 10);
    cASSAEFFECT* face = nullptr;
    for (cASSAEFFECT* e : LiveEffectTable)
        if (e && std::strcmp(e->FileName, "Star.tga") == 0) face = e;
    ASSERT_NE(face, nullptr);
    // A negative Frame is a wait: the face has 60 steps to go before its own time begins.
    EXPECT_EQ(face->Frame, -60);
    EXPECT_EQ(face->MoveCode, MOVE_STICK_TO_OWNER);
    EXPECT_EQ(face->Owner, player.get());
    // The unit moves after the face was made, so the later check fails if the face keeps its
    // starting place. The 70 steps take it past the wait of 60 with ten to spare.
    player->pX += 5000;
    Steps(70);
    EXPECT_EQ(face->Pos.x, player->pX);
    EXPECT_EQ(face->Pos.y, 1000) << "1000 above the feet";
    EXPECT_EQ(StartBlessingKrishnaEffect(player.get(), 10), 1);
    EXPECT_EQ(CountFile("Star.tga"), 1) << "renewed, no second face";
}

TEST_F(AuraStartersTest, FlareStreaksFlyThroughTheCentreTwoAtATime) {
    const smVEC3 at{0, 0, 0};
    const int made = StartFlareBurst(ConcentrationFlares[0], at);
    ASSERT_EQ(made, 20);
    // The set is built around a point 8000 above the given position, so distances are measured
    // from there and not from the feet.
    const smVEC3 centre{0, 8000, 0};
    for (const cASSAEFFECT* e : LiveEffectTable) {
        if (!e) continue;
        const double dx = e->Pos.x - centre.x, dy = e->Pos.y - centre.y, dz = e->Pos.z - centre.z;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The margin of 3 leaves room for the rounding of the three coordinates.
        EXPECT_GE(r, 19000 - 3);
        EXPECT_LE(r, 20000 + 3);
        // Inward: the velocity and the line point back at the centre.
        EXPECT_LT(e->Velocity.x * dx + e->Velocity.y * dy + e->Velocity.z * dz, 0);
        // The sign of the dot product with the vector from the centre gives the direction: below
        // zero points inward, above zero outward.
        EXPECT_LT(e->LineDir.x * dx + e->LineDir.y * dy + e->LineDir.z * dz, 0);
        EXPECT_EQ(e->Face.r, 255);
        EXPECT_EQ(e->Face.g, 150);
        EXPECT_EQ(e->SizeW, 400);
        EXPECT_EQ(e->Life, 80);
    }
    std::vector<int> delays;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (e) delays.push_back(-e->Frame);
    // The wait of streak i is i / 2 in whole numbers, so streaks 0 and 1 start at once and streaks
    // 18 and 19 after 9 steps. The list comes out sorted because it is read in slot order.
    EXPECT_EQ(delays, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}));

    ClearTable();
    StartFlareBurst(ConcentrationFlares[1], at);
    for (const cASSAEFFECT* e : LiveEffectTable) {
        if (!e) continue;
        const double dx = e->Pos.x, dy = e->Pos.y - 8000, dz = e->Pos.z;
        // In the second set the velocity and the line point opposite ways, so the streak flies out
        // while its line trails back toward the centre.
        EXPECT_GT(e->Velocity.x * dx + e->Velocity.y * dy + e->Velocity.z * dz, 0) << "outward";
        EXPECT_LT(e->LineDir.x * dx + e->LineDir.y * dy + e->LineDir.z * dz, 0) << "its line inward";
        EXPECT_GE(-e->Frame, 15);
    }
}

// Each set as its starter builds it around the unit: streak i in slot order, its place on the
// radius, its speed and line along the radius (negative: toward the centre), its delay and look.
TEST_F(AuraStartersTest, EachStarterBuildsItsFlareSetsAsItsRowsSay) {
    // One row of a flare set. Streak i lives life + i * lifePerStreak steps and waits i / delayDiv
    // + delayAdd: in a set of 40 with 15 and 2, the last one waits 39 / 2 + 15 = 34. Its centre
    // lies up above the unit's feet, and the ranges for radius and width include both ends.
    struct Set {
        const char* texture;
        int count, life, lifePerStreak, up, radiusMin, radiusMax;
        int delayAdd, delayDiv, speed, line, widthMin, widthMax;
        int r, g, b, a;
    };
    const struct Case {
        const char* name;
        std::function<void(smUNIT*)> start;
        std::vector<Set> sets;
    } cases[] = {
        {"concentration",
         [](smUNIT* u) { StartConcentrationEffect(u, 30); },
         {{"flare.tga", 20, 80, 0, 8000, 19000, 20000, 0, 2, -400, -8000, 400, 400, 255, 150, 50, 255},
          {"flare.tga", 40, 200, 0, 8000, 5000, 7000, 15, 2, 150, -12000, 500, 500, 255, 150, 50, 255}}},
        {"drastic spirit",
         [](smUNIT* u) { StartDrasticSpiritEffect(u, 30); },
         {{"flare.tga", 20, 80, 0, 7000, 19000, 20000, 0, 2, -400, -8000, 400, 400, 130, 100, 220, 200},
          {"flare.tga", 40, 200, 0, 7000, 5000, 7000, 15, 2, 150, -12000, 500, 500, 140, 100, 220, 255}}},
        {"holy valor",
         [](smUNIT* u) { StartHolyValorEffect(u, 30); },
         {{"flare.tga", 20, 80, 0, 8000, 19000, 20000, 0, 2, -400, -8000, 400, 400, 100, 180, 230, 255},
          {"flare.tga", 40, 200, 0, 8000, 5000, 7000, 15, 2, 150, -12000, 500, 500, 100, 180, 230, 255}}},
        // Without a body model the hand point is 10000 over the unit.
        {"divine inhalation",
         [](smUNIT* u) { StartDivineInhalationBurst(u, 30); },
         {{"flare.bmp", 30, 130, 1, 10000, 5000, 7000, 0, 2, 150, -12000, 500, 500, 100, 255, 255, 255}}},
        {"runic guardian boss skill",
         [](smUNIT* u) { StartRunicGuardianBossSkill(u); },
         {{"Shield1.bmp", 100, 50, 0, 26000, 19000, 20000, 0, 1, -600, 14000, 600, 1100, 255, 150, 50, 255}}},
    };
    player->bodyModel = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        c.start(player.get());
        std::vector<const cASSAEFFECT*> streaks;
        // The filter uses the texture of the first set for the whole case, so the sets of one case
        // must share their texture.
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && e->FaceMode == FACE_MODE_LINE && std::strcmp(e->FileName, c.sets[0].texture) == 0)
                streaks.push_back(e);
        // The counter runs on from set to set. For a case with 20 and 40 streaks, the second set
        // is read from index 20 to 59, which relies on the sets being built one after the other
        // into a cleared table.
        size_t n = 0;
        for (const Set& set : c.sets) {
            for (int i = 0; i < set.count; ++i, ++n) {
                SCOPED_TRACE(i);
                // Stops the test before it reads past the end if a starter made too few streaks.
                ASSERT_LT(n, streaks.size());
                const cASSAEFFECT* e = streaks[n];
                const double dx = e->Pos.x - player->pX, dy = e->Pos.y - (player->pY + set.up),
                             dz = e->Pos.z - player->pZ;
                const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                EXPECT_GE(r, set.radiusMin - 3);
                EXPECT_LE(r, set.radiusMax + 3);
                // Dividing the dot product by the distance gives the part of the velocity along
                // the radius with its sign, so -400 means 400 toward the centre. The line is
                // checked the same way below.
                EXPECT_NEAR((e->Velocity.x * dx + e->Velocity.y * dy + e->Velocity.z * dz) / r, set.speed, 3);
                EXPECT_NEAR((e->LineDir.x * dx + e->LineDir.y * dy + e->LineDir.z * dz) / r, set.line, 3);
                EXPECT_EQ(e->Life, set.life + i * set.lifePerStreak);
                EXPECT_EQ(-e->Frame, i / set.delayDiv + set.delayAdd);
                EXPECT_EQ(e->MoveCode, int32_t(MOVE_VELOCITY));
                EXPECT_GE(e->SizeW, set.widthMin);
                EXPECT_LE(e->SizeW, set.widthMax);
                EXPECT_EQ(e->Face.r, set.r);
                EXPECT_EQ(e->Face.g, set.g);
                EXPECT_EQ(e->Face.b, set.b);
                EXPECT_EQ(e->Face.a, set.a);
            }
        }
        EXPECT_EQ(n, streaks.size()) << "no other streak";
    }
}

TEST_F(AuraStartersTest, AFullTableSkipsTheStreaksAndKeepsTheOthers) {
    FillTable();
    // One slot is freed in a full table. The set asks for 40 streaks, and the return value must
    // count the one that found room, not those asked for. The slot has to be nulled as well, since
    // a deleted pointer would still look taken.
    delete LiveEffectTable[7];
    LiveEffectTable[7] = nullptr;
    EXPECT_EQ(StartFlareBurst(HolyValorFlares[1], {0, 0, 0}), 1);
}

TEST_F(AuraStartersTest, TheDivineBurstGathersAtTheLeftHandOrHighAboveWithoutOne) {
    // The hand is turned by the heading alone: the unit's tilt does not move it.
    smMODEL withHand, withoutHand;
    // The two models differ just in the name of their single mesh, which shows that the hand is
    // found by name and that having some model is not enough.
    for (auto [model, name] :
         {std::pair{&withHand, "Bip01 L Hand"}, std::pair{&withoutHand, "Bip01 R Hand"}}) {
        auto* mesh = new smMESH();
        std::strcpy(mesh->name, name);
        Mat256Identity(mesh->nodeMatrix);
        Mat256SetTranslation(mesh->nodeMatrix, 1, 2, 3);
        model->AddMesh(mesh);
    }
    // The mesh sits at (1, 2, 3) in its own space, scaled by 256. At the heading set below the
    // expected hand is 1 * 256 off in x, 3 * 256 = 768 up and 2 * 256 = 512 off in z, so the
    // model's third axis is the height. Without a left hand the point is 10000 above the feet.
    const struct Case {
        const char* name;
        smMODEL* model;
        bool scripts;
        smVEC3 at;
    } cases[] = {
        {"no model", nullptr, true, {1000, 2000 + 10000, 3000}},
        {"a model without the left hand", &withoutHand, true, {1000, 2000 + 10000, 3000}},
        {"the left hand of a tilted unit", &withHand, true, {1000 + 256, 2000 + 768, 3000 + 512}},
        {"no script loaded", nullptr, false, {1000, 2000 + 10000, 3000}},
    };
    player->angleY = 2048;
    player->angleX = 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        ClearFadingLights();
        // A fresh manager per case keeps earlier runs out of the count and makes sure that the
        // last case really has no script to start.
        MainParticleScripts = ParticleScriptManager();
        if (c.scripts) AddScripts({"Skill3KnightDivineInhalation1"});
        player->bodyModel = c.model;
        StartDivineInhalationBurst(player.get(), 10);
        const std::vector<smFADELIGHT> lights = Lights();
        ASSERT_EQ(lights.size(), 1u) << "the light appears with or without the script";
        EXPECT_EQ(lights[0].x, c.at.x);
        EXPECT_EQ(lights[0].y, c.at.y);
        EXPECT_EQ(lights[0].z, c.at.z);
        EXPECT_EQ(lights[0].strength, 250);
        EXPECT_EQ(Streaks("flare.bmp"), 30);
        // With 30 streaks gaining one step each, the longest life is 130 + 29 = 159.
        int longest = 0;
        for (const cASSAEFFECT* e : LiveEffectTable)
            if (e && std::strcmp(e->FileName, "flare.bmp") == 0) longest = std::max(longest, int(e->Life));
        EXPECT_EQ(longest, 130 + 29) << "each streak lives a step longer than the one before";
        EXPECT_EQ(CountOf<AssaSkill3DivineInhalation>(), 1);
        EXPECT_EQ(Running("Skill3KnightDivineInhalation1"), c.scripts ? 1 : 0);
    }
    // The models are locals of this test, so the player must not keep a pointer to one of them
    // after it ends.
    player->bodyModel = nullptr;
}

TEST_F(AuraStartersTest, TheEnergyShieldDefenceAndTheStatesBuildTheirClass) {
    EXPECT_EQ(StartEnergyShieldDefence(player.get()), 1);
    EXPECT_EQ(CountOf<AssaSkill3EnergyShieldDefence>(), 1);
    EXPECT_EQ(StartSerqbusStateThree(player.get(), 5), 1);
    EXPECT_EQ(AuraKinds(player.get(), AURA_SERQBUS_3), 1);
    // The first state lives 5 * 70 = 350 steps, so it is still running after 50 and the second
    // call meets a live one.
    Steps(50);
    EXPECT_EQ(StartSerqbusStateThree(player.get(), 8), 1);
    EXPECT_EQ(AuraKinds(player.get(), AURA_SERQBUS_3), 1) << "renewed";
    EXPECT_EQ(StartEnchantMemberMark(player.get()), 1);
    EXPECT_EQ(AuraKinds(player.get(), AURA_ENCHANT_MEMBER), 1);
}

TEST_F(AuraStartersTest, TheAmplifiedAuraMultipliesItsSecondsTwice) {
    EXPECT_EQ(StartAmplifiedEffect(player.get(), 3), 1);
    const cASSAEFFECT* aura = nullptr;
    for (const cASSAEFFECT* e : LiveEffectTable)
        if (dynamic_cast<const AssaSkill5Amplified*>(e)) aura = e;
    ASSERT_NE(aura, nullptr);
    // The seconds are multiplied by 70 in the starter and by 70 again in the class: 3 becomes 210,
    // then 14700, and the extra 140 makes 14840 steps.
    EXPECT_EQ(aura->Life, 3 * 4900 + 140) << "the starter passes s x 70 as seconds";
}

TEST_F(AuraStartersTest, WithoutAUnitNothingStays) {
    // The starters take different arguments, so a lambda fixes them for each and leaves a call
    // without parameters that the loop can treat alike.
    const struct Case {
        const char* name;
        std::function<int()> start;
    } cases[] = {
        {"amplified", [] { return StartAmplifiedEffect(nullptr, 3); }},
        {"blessing krishna", [] { return StartBlessingKrishnaEffect(nullptr, 3); }},
        {"concentration", [] { return StartConcentrationEffect(nullptr, 3); }},
        {"dancing sword", [] { return StartDancingSwordFire(nullptr, 1, 2); }},
        {"divine aura", [] { return StartDivineInhalationAura(nullptr, 3); }},
        {"divine burst", [] { return StartDivineInhalationBurst(nullptr, 3); }},
        {"drastic spirit", [] { return StartDrasticSpiritEffect(nullptr, 3); }},
        {"enchant", [] { return StartEnchantWeaponIce(nullptr, 3); }},
        {"quiet enchant", [] { return StartEnchantWeaponLightQuiet(nullptr, 3); }},
        {"member mark", [] { return StartEnchantMemberMark(nullptr); }},
        {"energy shield", [] { return StartEnergyShieldEffect(nullptr, 3); }},
        {"shield defence", [] { return StartEnergyShieldDefence(nullptr); }},
        {"extinction", [] { return StartExtinctionEffect(nullptr); }},
        {"golden falcon", [] { return StartGoldenFalconEffect(nullptr, 3); }},
        {"holy benedic", [] { return StartHolyBenedicEffect(nullptr, 3); }},
        {"benedic hand", [] { return StartHolyBenedicLeftHand(nullptr); }},
        {"benedic shot", [] { return StartHolyBenedicShot(nullptr); }},
        {"incantation", [] { return StartHolyIncantationEffect(nullptr, 3); }},
        {"incantation hand", [] { return StartHolyIncantationHand(nullptr); }},
        {"incantation shot", [] { return StartHolyIncantationShot(nullptr); }},
        {"holy valor", [] { return StartHolyValorEffect(nullptr, 3); }},
        {"hyper sonic", [] { return StartHyperSonicEffect(nullptr, 3); }},
        {"metal armor", [] { return StartMetalArmorEffect(nullptr, 3); }},
        {"serqbus", [] { return StartSerqbusStateThree(nullptr, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearTable();
        // The return value is left unchecked, because a starter may build an aura that ends itself
        // later. What counts is the table after the wait, which runs two steps beyond the fade.
        c.start();
        // A kept aura without its owner still runs its 140-step fade, unseen.
        Steps(142);
        EXPECT_EQ(Count(), 0) << "nothing stays without a unit";
    }
}

} // namespace
} // namespace live_effect_test
