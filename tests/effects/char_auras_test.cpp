// The character auras: the weapon points of a posed hand, the enchant, buff, javelin and state
// auras through the live-effect step, and the kept skill script with its 140-step tail.
#include "skill_class_fixture.h"

#include "effects/skill/char_auras.h"
#include "messages/chat_input.h"
#include "units/player_skill_state.h"
#include <functional>

namespace live_effect_test {
namespace {

// Puts a player at a known place with a chosen weapon, starts an aura on it, runs the live-effect
// step a counted number of times and reads back the aura and its particle emitters. Most checks
// rest on exact step counts, because an aura ends by moving its Frame close to its Life and is
// removed when the two meet. Auras are held by the live-effect list, so a test that loops over
// cases empties the list with InitLiveEffects before the next case or before an owner goes away.
class CharAuraTest : public SkillClassFixture {
  protected:
    // Enchant writes this global, so it is guarded for as long as the fixture object lives, which
    // is one test.
    ScopedBytes<sPLAYER_SKILL_STATE> skillGuard{PlayerSkillState};

    void SetUp() override {
        // The base set-up comes first because the player moved below is made ready there. The
        // scripts must be known by name before an aura starts, or it would find none to run.
        SkillClassFixture::SetUp();
        AddScripts({"EnchantWeaponFire1", "EnchantWeaponFire2", "EnchantWeaponFire3", "EnchantWeaponIce",
                    "EnchantWeaponLight", "EnchantWeaponMember", "HolyValor", "DrasticSpirit", "Windy1",
                    "Windy2", "Skill4FrostJavelin", "SerqbusState1", "SerqbusState2", "SerqbusState3",
                    "ZeltPosion", "Keep"});
        // Three different coordinates, so that a mix-up of axes shows in the checks. pY is the
        // height: an aura 1000 above the owner reads 3000.
        player->pX = 1000;
        player->pY = 2000;
        player->pZ = 3000;
    }
    // extents[0] is the length from which the weapon points are worked out. The left hand is
    // emptied unless a code is given, so each call replaces both hands.
    void Hold(int32_t right, int length, int32_t left = 0, int leftLength = 0) {
        player->rightHand.itemCode = right;
        player->rightHand.extents[0] = length;
        player->leftHand.itemCode = left;
        player->leftHand.extents[0] = leftLength;
    }
    void Enchant(bool on) {
        PlayerSkillState.enchantKind = on ? 3 : 0;
        PlayerSkillState.enchantEnd = on ? 100000 : 0;
    }
    // Starts the aura before it goes into the live-effect list. The pointer returned is good only
    // while the aura is in that list, so tests stop using it once Count() falls to 0.
    cASSAChar* StartAura(int kind, int life, float delay = 0.0f, smUNIT* owner = nullptr) {
        auto* aura = new cASSAChar();
        aura->Start(owner ? owner : player.get(), kind, life, delay);
        return Store(aura);
    }
    // A slot without a script holds -1, so the number of names is the number of weapon points that
    // got a script.
    std::vector<std::string> WeaponScriptNames(const cASSAChar& a) {
        std::vector<std::string> names;
        for (int s : a.WeaponScript)
            if (s != -1) names.push_back(ScriptName(s));
        return names;
    }
};

TEST_F(CharAuraTest, WeaponPointsLieAlongTheHeldWeapon) {
    // Each point is the length less a share of it, and the share is cut to a whole number first.
    // For the long blade of 6003 the shares are 0.25, 0.48 and 0.69: 6003 - 1500 = 4503, 6003 -
    // 2881 = 3122, 6003 - 4142 = 1861. A short blade uses 0.2 and 0.6, an axe 0.2, and a javelin
    // 0.2 with the sign turned. For the 5300 blade a product a hair below 3657 would be cut to
    // 3656 and give 1644 instead of 1643.
    const struct Case {
        const char* name;
        int32_t right;
        int length;
        int32_t left;
        int leftLength;
        bool grip;
        int thrown;
        bool found;
        std::vector<smVEC3> points; // relative to the unit
    } cases[] = {
        {"a javelin: one point", 0x01080100, 1000, 0, 0, false, 0, true, {{0, -800, 0}}},
        {"a long blade: three points",
         0x01070100,
         6000,
         0,
         0,
         false,
         0,
         true,
         {{0, 4500, 0}, {0, 3120, 0}, {0, 1860, 0}}},
        {"a short blade: two points", 0x01070100, 5000, 0, 0, false, 0, true, {{0, 4000, 0}, {0, 2000, 0}}},
        // Lengths whose shares have fractions: each share is cut toward zero, never rounded.
        {"a javelin, share -200.6", 0x01080100, 1003, 0, 0, false, 0, true, {{0, -803, 0}}},
        {"a long blade, shares 1500.75, 2881.44, 4142.07",
         0x01070100,
         6003,
         0,
         0,
         false,
         0,
         true,
         {{0, 4503, 0}, {0, 3122, 0}, {0, 1861, 0}}},
        {"a short blade, shares 999.8, 2999.4",
         0x01070100,
         4999,
         0,
         0,
         false,
         0,
         true,
         {{0, 4000, 0}, {0, 2000, 0}}},
        {"a long blade of 5300: its 0.69 share is 3657 exactly",
         0x01070100,
         5300,
         0,
         0,
         false,
         0,
         true,
         {{0, 3975, 0}, {0, 2756, 0}, {0, 1643, 0}}},
        {"an axe: one point", 0x01010100, 1000, 0, 0, false, 0, true, {{0, 800, 0}}},
        // The engine's fixed-point quarter turn takes 2048 to 2047.
        {"a shield alone, turned a quarter", 0, 0, 0x02010100, 3072, false, 0, true, {{2047, 0, 0}}},
        {"empty hands", 0, 0, 0, 0, false, 0, false, {}},
        {"the flying weapon", 0x01080100, 1000, 0, 0, false, 1, true, {{500, 600, 700}}},
        {"the alternate grip",
         0x01010100,
         1000,
         0,
         0,
         true,
         0,
         true,
         {{((-(SinTable[3994] >> 8)) * 800) >> 8, ((CosTable[3994] >> 8) * 800) >> 8, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(c.right, c.length, c.left, c.leftLength);
        player->kind6Weapon = c.grip;
        player->projectileState = c.thrown;
        // The projectile is placed in every case, thrown or not, so a held weapon that took its
        // point from here would be off by these amounts.
        player->projectileX = 1000 + 500;
        player->projectileY = 2000 + 600;
        player->projectileZ = 3000 + 700;
        // Zeroed, so that a refused call, as with empty hands, must leave the count at 0.
        WeaponPointSet set{};
        ASSERT_EQ(GetWeaponEnchantPoints(player.get(), &set), c.found);
        ASSERT_EQ(set.count, int(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i) {
            // The bone's z (the weapon's length) is the world height; its y is the world z.
            EXPECT_EQ(set.point[i].x, 1000 + c.points[i].x) << i;
            EXPECT_EQ(set.point[i].y, 2000 + c.points[i].y) << i;
            EXPECT_EQ(set.point[i].z, 3000 + c.points[i].z) << i;
        }
        WeaponPointSet javelin{};
        // The upper half of an item code is its group: 0x01080100 gives 0x01080000. A thrown
        // weapon counts as a javelin by its flight state alone.
        const bool isJavelin = c.thrown || (uint32_t(c.right) & 0xFFFF0000u) == ITEM_GROUP_JAVELIN;
        EXPECT_EQ(GetJavelinPoint(player.get(), &javelin), isJavelin);
    }
    // Undoes the alternate grip of the last case, so that the refusals below come from the missing
    // model or bone and not from the hands.
    player->projectileState = 0;
    player->kind6Weapon = 0;
    Hold(0x01010100, 1000);
    WeaponPointSet set{};
    player->bodyModel = nullptr;
    EXPECT_FALSE(GetWeaponEnchantPoints(player.get(), &set)) << "no body model";
    // The model is put back before the bone is taken away, so the second refusal has one cause.
    // The left-hand bone is needed even though the weapon is in the right hand.
    player->bodyModel = &body;
    player->leftHand.bone = nullptr;
    EXPECT_FALSE(GetWeaponEnchantPoints(player.get(), &set)) << "no left-hand bone";
}

TEST_F(CharAuraTest, TheFireEnchantNamesItsScriptsByTheWeaponsPoints) {
    // The number of points picks the scripts: one point takes Fire1, two take Fire2 and Fire3, and
    // three take all of them in order. A length of 4000 is a short blade with two points, 6000 a
    // long one with three.
    const struct Case {
        int32_t code;
        int length;
        std::vector<std::string> names;
    } cases[] = {
        {0x01010100, 1000, {"EnchantWeaponFire1"}},
        {0x01070100, 4000, {"EnchantWeaponFire2", "EnchantWeaponFire3"}},
        {0x01070100, 6000, {"EnchantWeaponFire1", "EnchantWeaponFire2", "EnchantWeaponFire3"}},
    };
    Enchant(true);
    for (const Case& c : cases) {
        // The weapon must be in hand before the start, which reads its points and keeps its code.
        Hold(c.code, c.length);
        cASSAChar* aura = StartAura(AURA_ENCHANT_FIRE, 700, 1.0f);
        EXPECT_EQ(aura->Kind, AURA_KIND_ENCHANT);
        // 700 given and a tail of 210.
        EXPECT_EQ(aura->Life, 910);
        EXPECT_EQ(aura->WeaponCode, uint32_t(c.code));
        EXPECT_EQ(WeaponScriptNames(*aura), c.names);
        EXPECT_FLOAT_EQ(Emitter(aura->WeaponScript[0]).startDelay, 1.0f);
        InitLiveEffects();
    }
    // The enchant kinds add their tail to the life given, without the default a life of 0 takes.
    const struct {
        int kind;
        const char* script;
        int kindCode, given, life;
    } others[] = {{AURA_ENCHANT_ICE, "EnchantWeaponIce", AURA_KIND_ENCHANT, 700, 910},
                  {AURA_ENCHANT_LIGHT, "EnchantWeaponLight", AURA_KIND_ENCHANT, 700, 910},
                  {AURA_ENCHANT_LIGHT_KEPT, "EnchantWeaponLight", 500, 700, 700},
                  {AURA_ENCHANT_FIRE, "EnchantWeaponFire1", AURA_KIND_ENCHANT, 0, 210},
                  {AURA_ENCHANT_ICE, "EnchantWeaponIce", AURA_KIND_ENCHANT, 0, 210},
                  {AURA_ENCHANT_LIGHT_KEPT, "EnchantWeaponLight", 500, 0, 350}};
    Hold(0x01010100, 1000);
    for (const auto& o : others) {
        SCOPED_TRACE(testing::Message() << o.kind << " life " << o.given);
        cASSAChar* aura = StartAura(o.kind, o.given);
        EXPECT_EQ(aura->Kind, o.kindCode);
        EXPECT_EQ(aura->Life, o.life);
        EXPECT_EQ(ScriptName(aura->WeaponScript[0]), o.script);
        EXPECT_EQ(aura->Script, -1);
    }
}

TEST_F(CharAuraTest, TheSingleScriptAurasTakeTheirKindLifeScriptAndDelay) {
    // A life of 0 takes the default of 350. The buffs then add their tail of 210, so 0 gives 560
    // and 700 gives 910; here the default comes before the tail, unlike the enchants. The NOW
    // kinds differ from their twins in the start delay, 0 against 0.3. A kind that no case knows,
    // 12345, still becomes an aura with its life, but has no script.
    const struct Case {
        int auraKind;
        int life;
        int kind, expectedLife;
        const char* script;
        float delay;
    } cases[] = {
        {AURA_ENCHANT_MEMBER, 0, 400, 350, "EnchantWeaponMember", 0},
        {AURA_HOLY_VALOR, 700, AURA_KIND_HOLY_VALOR, 910, "HolyValor", 0.3f},
        {AURA_HOLY_VALOR_NOW, 0, AURA_KIND_HOLY_VALOR, 560, "HolyValor", 0},
        {AURA_DRASTIC_SPIRIT, 700, AURA_KIND_DRASTIC_SPIRIT, 910, "DrasticSpirit", 0.3f},
        {AURA_DRASTIC_SPIRIT_NOW, 700, AURA_KIND_DRASTIC_SPIRIT, 910, "DrasticSpirit", 0},
        {AURA_WINDY, 700, AURA_WINDY, 700, "Windy1", 0},
        {AURA_FROST_JAVELIN, 700, AURA_FROST_JAVELIN, 700, "Skill4FrostJavelin", 0},
        {AURA_SERQBUS_3, 700, 1300, 700, "SerqbusState3", 0},
        {70009, 700, 70009, 700, "SerqbusState1", 0},
        {70010, 700, 70010, 700, "SerqbusState2", 0},
        {70011, 700, 70011, 700, "SerqbusState3", 0},
        {60700, 700, 60700, 700, "ZeltPosion", 0},
        {12345, 700, 12345, 700, "", 0},
    };
    // The javelin is for the frost and Windy auras, which are placed on it; the other kinds do not
    // mind it.
    Hold(0x01080100, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.auraKind);
        cASSAChar* aura = StartAura(c.auraKind, c.life);
        EXPECT_EQ(aura->Kind, c.kind);
        EXPECT_EQ(aura->Life, c.expectedLife);
        EXPECT_EQ(ScriptName(aura->Script), c.script);
        // The script number is an index into the emitters, so -1 must not reach Emitter.
        if (aura->Script != -1) {
            EXPECT_FLOAT_EQ(Emitter(aura->Script).startDelay, c.delay);
        }
        EXPECT_EQ(aura->OwnerIsPlayer, 1);
        EXPECT_EQ(aura->AuraKind, c.auraKind);
    }
}

// The refusal shows as a life of 0 rather than as a missing object: the aura is still stored and
// AuraKind is set, and the next step removes it. With no owner at all even AuraKind stays 0.
TEST_F(CharAuraTest, AnAuraStartedInATownStartsNothingAndGoesAtTheNextStep) {
    EnterTown(player.get());
    cASSAChar* aura = StartAura(AURA_HOLY_VALOR, 700);
    EXPECT_EQ(aura->Life, 0);
    EXPECT_EQ(aura->Script, -1);
    EXPECT_EQ(aura->AuraKind, AURA_HOLY_VALOR);
    Steps(1);
    EXPECT_EQ(Count(), 0);
    cASSAChar none;
    none.Start(nullptr, AURA_HOLY_VALOR, 700, 0);
    EXPECT_EQ(none.AuraKind, 0);
}

TEST_F(CharAuraTest, AnEnchantAuraFollowsTheWeaponAndEndsWithTheEnchant) {
    Enchant(true);
    Hold(0x01010100, 1000);
    cASSAChar* aura = StartAura(AURA_ENCHANT_FIRE, 700);
    const int script = aura->WeaponScript[0];
    // The axe's point has no sideways part, so the script's x must be the owner's new x, 1000 +
    // 256.
    player->pX += 256;
    Steps(1);
    EXPECT_EQ(ScriptPos(script).x, 1256) << "placed at the point";
    EXPECT_EQ(Emitter(script).follow, 0) << "live particles stay";
    // A drawnCount of 0 stands for an owner that was not drawn. The aura hides its script but goes
    // on running.
    player->drawnCount = 0;
    Steps(1);
    EXPECT_EQ(Emitter(script).IsVisible(), 0);
    EXPECT_EQ(aura->OwnerVisible, 0);
    player->drawnCount = 1;
    Enchant(false);
    Steps(1);
    EXPECT_EQ(aura->Ended, 1);
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
    EXPECT_EQ(aura->WeaponScript[0], -1);
    // Ending moves Frame to two short of Life, here 908 of 910. The next step reaches 909 and
    // keeps the aura, and the one after reaches 910 and removes it.
    EXPECT_EQ(aura->Frame, aura->Life - 2);
    Steps(1);
    EXPECT_EQ(Count(), 1);
    Steps(1);
    EXPECT_EQ(Count(), 0) << "removed two steps after the enchant ended";

    // Kind 500 does not watch the enchant.
    cASSAChar* kept = StartAura(AURA_ENCHANT_LIGHT_KEPT, 100);
    // The enchant is still off from above, so an aura that watched it would have ended at the
    // first step. This one runs by its life of 100 alone: it stops at step 98 and is gone at step
    // 100.
    Steps(50);
    EXPECT_EQ(kept->Ended, 0);
    EXPECT_NE(kept->WeaponScript[0], -1);
    Steps(48);
    EXPECT_EQ(kept->Ended, 1) << "stopped two steps before its life";
    Steps(2);
    EXPECT_EQ(Count(), 0);
}

// Another character's enchant aura lasts while its received weapon-enchant state runs and ends
// once the state is gone or is not an enchantment.
TEST_F(CharAuraTest, AnotherCharactersEnchantFollowsItsReceivedState) {
    // The states 3, 4 and 5 keep any weapon enchant alive, whichever one it is: the aura started
    // here is the ice one in every case.
    const struct Case {
        const char* name;
        int32_t statusKind;
        bool lasts;
    } cases[] = {{"fire", 3, true},
                 {"ice", 4, true},
                 {"lightning", 5, true},
                 {"a stun", 1, false},
                 {"none", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that leaves by continue keeps its aura in the list while its owner is destroyed
        // with the loop body. Clearing first means that aura is not stepped with a dead pointer.
        InitLiveEffects();
        std::unique_ptr<smUNIT> other = MakeUnit(77, 5000, 0, 5000);
        Ready(other.get());
        other->rightHand.itemCode = 0x01010100;
        other->rightHand.extents[0] = 1000;
        other->statusKind = c.statusKind;
        other->statusEndTime = GameClock + 9000;
        // The life given is 630 steps and the case runs fewer than ten, so an end seen here comes
        // from the state and not from the life.
        cASSAChar* aura = StartAura(AURA_ENCHANT_ICE, 9 * 70, 0.0f, other.get());
        const int script = aura->WeaponScript[0];
        ASSERT_NE(script, -1);
        Steps(1);
        EXPECT_EQ(aura->Ended, c.lasts ? 0 : 1);
        EXPECT_EQ(Emitter(script).stopEmitting, c.lasts ? 0 : 1);
        if (!c.lasts) continue;
        Steps(4);
        EXPECT_EQ(aura->Ended, 0);
        // The end time is still ahead, so the cleared kind alone must end the aura.
        other->statusKind = 0; // the state's end passed
        Steps(1);
        EXPECT_EQ(aura->Ended, 1);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        Steps(2);
        EXPECT_EQ(Count(), 0);
    }
}

// The aura compares the weapon now held with the WeaponCode it kept. On a difference it stops its
// scripts and starts those for the new weapon's points, provided the left hand is empty.
TEST_F(CharAuraTest, AWeaponSwapRestartsTheScriptsOnlyWithOneHandFree) {
    Enchant(true);
    const struct Case {
        const char* name;
        int32_t left;
        bool restarted;
    } cases[] = {{"the left hand free", 0, true}, {"the left hand holding", 0x02010100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hold(0x01010100, 1000, c.left, 1000);
        cASSAChar* aura = StartAura(AURA_ENCHANT_FIRE, 700, 1.0f);
        // With this code kept, the swap below is a real change of the right hand's weapon, so the
        // scripts stay because the left hand is full.
        if (c.left) aura->WeaponCode = 0x01010100; // the right hand's, as cast
        const int before = aura->WeaponScript[0];
        // From one point to two, so the restarted scripts have other names than the first.
        Hold(0x01070100, 4000, c.left, 1000);
        Steps(1);
        if (c.restarted) {
            EXPECT_EQ(Emitter(before).stopEmitting, 1);
            EXPECT_EQ(WeaponScriptNames(*aura),
                      (std::vector<std::string>{"EnchantWeaponFire2", "EnchantWeaponFire3"}));
            // The first start had a delay of 1; a restart in mid-aura begins at once.
            EXPECT_FLOAT_EQ(Emitter(aura->WeaponScript[0]).startDelay, 0.0f);
            EXPECT_EQ(aura->WeaponCode, 0x01070100u);
        } else {
            EXPECT_EQ(aura->WeaponScript[0], before);
            EXPECT_EQ(Emitter(before).stopEmitting, 0);
        }
        InitLiveEffects();
    }
    // Empty hands stop the scripts but leave the aura to its life.
    Hold(0x01010100, 1000);
    cASSAChar* aura = StartAura(AURA_ENCHANT_FIRE, 700);
    const int script = aura->WeaponScript[0];
    // No weapon gives no points: the slot is freed and the kept code becomes 0, but Ended stays 0,
    // so the aura itself goes on.
    Hold(0, 0);
    Steps(1);
    EXPECT_EQ(Emitter(script).stopEmitting, 1);
    EXPECT_EQ(aura->WeaponScript[0], -1);
    EXPECT_EQ(aura->WeaponCode, 0u);
    EXPECT_EQ(aura->Ended, 0);
}

TEST_F(CharAuraTest, TheBuffAurasRideAboveTheOwnerAndAreCut210StepsBeforeTheEnd) {
    // Life becomes 300 + 210 = 510. After step 299 the sum is 509, still short; step 300 reaches
    // 510 and cuts the script, and the aura lasts the 210 steps that are left.
    cASSAChar* aura = StartAura(AURA_HOLY_VALOR_NOW, 300);
    const int script = aura->Script;
    Steps(1);
    EXPECT_EQ(ScriptPos(script).y, 3000);
    // The buff's live particles move along with the owner, where an enchant's stay behind at the
    // place they were born.
    EXPECT_EQ(Emitter(script).follow, 1);
    Steps(298); // Frame 299 + 210 >= 510
    EXPECT_EQ(Emitter(script).stopNowPending, 0);
    Steps(1);
    EXPECT_EQ(Emitter(script).stopNowPending, 1);
    EXPECT_EQ(aura->Script, script) << "a buff keeps its index when stopped";
    Steps(210);
    EXPECT_EQ(Count(), 0);
}

TEST_F(CharAuraTest, TheStateAurasRideAtTheModelsHeight) {
    player->height = 4096;
    cASSAChar* aura = StartAura(70009, 100);
    Steps(1);
    // The model's height is added to the feet, 6096 in all, in place of the fixed 1000 that the
    // buffs use.
    EXPECT_EQ(ScriptPos(aura->Script).y, 2000 + 4096);
}

// Each kind is ended both ways, and both ways free the script at once and remove the aura two
// steps later, as with an enchant.
TEST_F(CharAuraTest, AJavelinAuraEndsWhenTheJavelinIsPutAwayOrInATown) {
    for (int kind : {AURA_FROST_JAVELIN, AURA_WINDY}) {
        for (bool town : {false, true}) {
            SCOPED_TRACE(testing::Message() << kind << (town ? " town" : " put away"));
            Hold(0x01080100, 1000);
            cASSAChar* aura = StartAura(kind, 700);
            const int script = aura->Script;
            Steps(1);
            EXPECT_EQ(ScriptPos(script).y, 2000 - 800) << "at the javelin's tip";
            if (town)
                EnterTown(player.get());
            else
                Hold(0x01010100, 1000);
            Steps(1);
            EXPECT_EQ(Emitter(script).stopEmitting, 1);
            EXPECT_EQ(aura->Script, -1);
            EXPECT_EQ(aura->Ended, 1);
            Steps(1);
            EXPECT_EQ(Count(), 1);
            Steps(1);
            EXPECT_EQ(Count(), 0) << "removed two steps later";
            // Leaves the town again. Otherwise the next kind would start inside it and get no
            // script to test.
            player->stageSlot = 0;
        }
    }
}

TEST_F(CharAuraTest, TheFrostJavelinHidesWhileTheJavelinFlies) {
    Hold(0x01080100, 1000);
    cASSAChar* aura = StartAura(AURA_FROST_JAVELIN, 700);
    player->projectileState = 1;
    // Only x is moved, so the script's x shows that the aura now takes its place from the
    // projectile and not from the hand. The script keeps moving while hidden, so it is in place
    // when it shows again.
    player->projectileX = 9000;
    Steps(1);
    EXPECT_EQ(Emitter(aura->Script).IsVisible(), 0);
    EXPECT_EQ(ScriptPos(aura->Script).x, 9000);
    player->projectileState = 0;
    Steps(1);
    EXPECT_EQ(Emitter(aura->Script).IsVisible(), 1);
}

// The second script lives as long as the flight: it starts at the step that finds the javelin
// thrown, is moved with the projectile, and is stopped and let go at the step that finds it back.
// The first script belongs to the aura itself.
TEST_F(CharAuraTest, WindyAddsItsSecondScriptWhileTheJavelinFlies) {
    Hold(0x01080100, 1000);
    cASSAChar* aura = StartAura(AURA_WINDY, 700);
    player->projectileState = 1;
    player->projectileX = 9000;
    Steps(1);
    ASSERT_EQ(aura->Script2On, 1);
    EXPECT_EQ(ScriptName(aura->Script2), "Windy2");
    const int second = aura->Script2;
    player->projectileX = 9256;
    Steps(1);
    EXPECT_EQ(ScriptPos(second).x, 9256);
    EXPECT_EQ(Emitter(second).follow, 0);
    player->projectileState = 0;
    Steps(1);
    EXPECT_EQ(aura->Script2On, 0);
    EXPECT_EQ(aura->Script2, -1);
    EXPECT_EQ(Emitter(second).stopEmitting, 1);
}

// Windy's star burst comes on every 140th step, and not while its owner is not shown.
TEST_F(CharAuraTest, WindyBurstsEvery140thStepWhileItsOwnerIsShown) {
    // Counts the fading lights by the colour of the burst, so that lights of another colour do not
    // add to the number.
    const auto bursts = [] {
        int n = 0;
        for (const smFADELIGHT& l : Lights())
            n += l.r == 255 && l.g == 180 && l.b == 100;
        return n;
    };
    Hold(0x01080100, 1000);
    StartAura(AURA_WINDY, 1000);
    ClearFadingLights();
    Steps(139);
    EXPECT_EQ(bursts(), 0);
    Steps(1);
    EXPECT_EQ(bursts(), 1) << "step 140";
    ClearFadingLights();
    player->drawnCount = 0;
    // The step count runs on while the owner is hidden, so the burst due at step 280 is lost, not
    // put off. The next comes at 420 and not as soon as the owner is drawn again.
    Steps(140);
    EXPECT_EQ(bursts(), 0) << "hidden at step 280";
    player->drawnCount = 1;
    Steps(139);
    EXPECT_EQ(bursts(), 0);
    Steps(1);
    EXPECT_EQ(bursts(), 1) << "step 420";
}

TEST_F(CharAuraTest, TheMemberAuraEndsWhenItsScriptDies) {
    cASSAChar* aura = StartAura(AURA_ENCHANT_MEMBER, 700);
    Steps(1);
    EXPECT_EQ(ScriptPos(aura->Script).y, 3000);
    // The script is killed from outside, as if it had run out. The aura goes in the same step,
    // without the two steps that an ended enchant takes.
    MainParticleScripts.emitters[size_t(aura->Script)].alive = 0;
    Steps(1);
    EXPECT_EQ(Count(), 0);
}

// Death and a released model are two separate tests on the owner, so each is set alone while the
// other still reads as well.
TEST_F(CharAuraTest, AMonstersAuraStopsWhenItDiesOrItsModelIsReleased) {
    for (bool released : {false, true}) {
        auto monster = MakeUnit(9001);
        Ready(monster.get());
        cASSAChar* aura = StartAura(70010, 700, 0, monster.get());
        const int script = aura->Script;
        EXPECT_EQ(aura->OwnerIsPlayer, 0);
        if (released)
            monster->inUse = 0;
        else
            monster->motion = &dead;
        Steps(1);
        EXPECT_EQ(aura->Ended, 1);
        EXPECT_EQ(Emitter(script).stopEmitting, 1);
        // Clears the aura while its monster still exists; the monster is destroyed at the end of
        // the loop body.
        InitLiveEffects();
    }
}

class KeepSkillEffectTest : public CharAuraTest {
  protected:
    // Works like StartAura, but the length is in seconds: Start turns it into steps and adds the
    // fading tail.
    CKeepSkillEffect* Keep(int seconds, int kind, smUNIT* owner = nullptr) {
        auto* e = new CKeepSkillEffect();
        e->Start("Keep", owner ? owner : player.get(), seconds, kind);
        return Store(e);
    }
};

TEST_F(KeepSkillEffectTest, AKeptScriptRunsItsTimeThenFadesFor140Steps) {
    const struct Case {
        const char* name;
        std::function<void(smUNIT*)> at100;
        // A script left alone ends at the step that takes it past 700, so 701; one whose owner
        // dies or enters a town after step 100 ends at the very next step.
        int endsAt; // the frame at which the end begins
    } cases[] = {
        {"runs its time", nullptr, 701},
        {"the owner dies", [this](smUNIT* u) { u->motion = &dead; }, 101},
        {"the owner walks into a town", [this](smUNIT* u) { EnterTown(u); }, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKeepSkillEffect* e = Keep(10, 0x1010003);
        // 10 seconds of 70 steps, and the 140 steps of the tail.
        EXPECT_EQ(e->Life, 840);
        EXPECT_EQ(e->Kind, 0x1010003);
        const int script = e->Script;
        Steps(99);
        player->pX += 512;
        Steps(1);
        EXPECT_EQ(ScriptPos(script).x, player->pX) << "follows its owner";
        if (c.at100) c.at100(player.get());
        // Stops one step short of the expected end, having run 100 already: 701 - 100 - 1 = 600,
        // so the step at 655 is number 701.
        Steps(c.endsAt - 100 - 1);
        EXPECT_EQ(e->Ending, 0);
        Steps(1);
        EXPECT_EQ(e->Ending, 1);
        // The end sets Frame to Life - 140 whatever it was, back from 701 or forward from 101, so
        // the tail is 140 steps long in every case.
        EXPECT_EQ(e->Frame, 700);
        EXPECT_EQ(Emitter(script).stopNowPending, 1) << "its particles are cut";
        Steps(139);
        EXPECT_EQ(Count(), 1);
        Steps(1);
        EXPECT_EQ(Count(), 0);
        // The case may have left the player dead or in a town, and the next one needs it alive, in
        // the field and at its first place.
        Ready(player.get());
        player->pX = 1000;
    }
}

// The mark is tied to a global switch in place of the owner's surroundings. Turning the switch off
// ends it at the next step, with the same jump to frame 700 as any other end.
TEST_F(KeepSkillEffectTest, TheTopRankerMarkEndsWithItsSwitchAndIgnoresTowns) {
    ScopedValue<int32_t> ranker{TopRankerEffectOn, 1};
    CKeepSkillEffect* e = Keep(10, 0x9080005);
    EnterTown(player.get());
    Steps(5);
    EXPECT_EQ(e->Ending, 0);
    TopRankerEffectOn = 0;
    Steps(1);
    EXPECT_EQ(e->Ending, 1);
    EXPECT_EQ(e->Frame, 700);
}

// The frame at which the end begins for each kind, owner and event: the top-ranker mark ends on
// reaching Life - 140 and ignores death and towns; every other kind ends past it.
TEST_F(KeepSkillEffectTest, EachKindBeginsItsEndByItsOwnTest) {
    ScopedValue<int32_t> ranker{TopRankerEffectOn, 1};
    const struct Case {
        const char* name;
        int kind;
        // Picks the owner: the player, or a second unit made afresh for each case.
        bool player;
        std::function<void(smUNIT*)> at100;
        int endsAt; // 0: runs its time to Life - 140 without beginning its end earlier
    } cases[] = {
        {"the top-ranker mark runs its time", 0x9080005, true, nullptr, 700},
        {"the top-ranker mark on a dead owner", 0x9080005, true, [this](smUNIT* u) { u->motion = &dead; },
         700},
        {"another's top-ranker mark, model released", 0x9080005, false, [](smUNIT* u) { u->inUse = 0; }, 101},
        {"another's kept script, model released", 0x1010003, false, [](smUNIT* u) { u->inUse = 0; }, 101},
        {"another's kept script, dead", 0x1010003, false, [this](smUNIT* u) { u->motion = &dead; }, 101},
        {"another's kept script runs its time", 0x1010003, false, nullptr, 701},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = MakeUnit(9001);
        Ready(other.get());
        smUNIT* owner = c.player ? player.get() : other.get();
        CKeepSkillEffect* e = Keep(10, c.kind, owner);
        Steps(100);
        if (c.at100) c.at100(owner);
        Steps(c.endsAt - 100 - 1);
        EXPECT_EQ(e->Ending, 0);
        Steps(1);
        EXPECT_EQ(e->Ending, 1);
        EXPECT_EQ(e->Frame, 700);
        // Must come before the loop body ends, while the second unit that the effect points to
        // still exists.
        InitLiveEffects();
        Ready(player.get());
    }
}

// A kept script started for the player goes over to the unit that PlayerUnit points to at each
// step, so it survives a change of the record. The new record stands at another x to show which
// one is followed.
TEST_F(KeepSkillEffectTest, AKeptScriptFollowsAReplacedPlayerRecord) {
    CKeepSkillEffect* e = Keep(10, 1);
    auto replaced = MakeUnit(1, 7680, 0, 0);
    Ready(replaced.get());
    // Declared after the new record and so undone before it is destroyed, which keeps PlayerUnit
    // from pointing to a dead unit.
    ScopedValue<smUNIT*> swap{PlayerUnit, replaced.get()};
    Steps(1);
    EXPECT_EQ(e->Owner, replaced.get());
    EXPECT_EQ(ScriptPos(e->Script).x, 7680);
    CKeepSkillEffect none;
    // Without an owner the start leaves the object empty, with no script and no life.
    none.Start("Keep", nullptr, 10, 1);
    EXPECT_EQ(none.Script, -1);
    EXPECT_EQ(none.Life, 0);
}

} // namespace
} // namespace live_effect_test
