// The monsters' bone auras refuse a second start by kind, the doom guard's swing grows with the
// monster, the state auras renew instead of stacking and the Shelltom glow renews every copy.
#include "monster_fixture.h"

#include "effects/skill/char_auras.h"
#include "effects/skill/shelltom.h"
#include "effects/skill/trails.h"
#include "effects/scripted/scripted_effects.h"
#include "effects/starters/monster_starters.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace live_effect_test {
namespace {

// Starts the monsters' bone auras, their swings and the timed state auras, then inspects the
// pieces in the effect table. A starter makes pieces that name a bone of the body and a script,
// and marks them with a kind and an owner. That pair is what a later start looks for, either to
// refuse itself or to renew what is running. The tests therefore clear the table between cases,
// and those that check bones first add meshes with the right names to the body.
class MonsterBoneAurasTest : public MonsterFixture {
  protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        AddScripts({"DoomGuard", "DoomGuardBig", "MonsterHit1", "DoomGuardBigHit", "FuryEye"});
    }
};

TEST_F(MonsterBoneAurasTest, ASecondAppearanceDoesNotDoubleAnAura) {
    const struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this plain pointer and starters with
        // other signatures fit the same table.
        void (*start)(smUNIT*);
        int kind;
        // Counts the whole start, so clan monster's 4 takes in its two-bone piece as well as its
        // three single-bone ones.
        int pieces;
    } cases[] = {
        {"fury eyes", [](smUNIT* u) { StartFuryEyeAura(u); }, AURA_FURY_EYE, 2},
        {"clan monster", [](smUNIT* u) { StartClanMonsterAura(u); }, AURA_CLAN_MONSTER, 4},
        {"pigon fire", StartPigonFireAura, AURA_PIGON_FIRE, 3},
        {"pigon fire by its scripted starter", [](smUNIT* u) { StartMonsterPigonFireEffect(u); },
         AURA_PIGON_FIRE, 3},
        {"chain golem", StartChainGolemAura, AURA_CHAIN_GOLEM, 2},
        {"runic boss", StartRunicGuardianBossAura, AURA_RUNIC_GUARDIAN, 2},
        {"runic hands", StartRunicGuardianHandAura, AURA_RUNIC_GUARDIAN, 2},
        {"arhdyra", StartArhdyraBodyAura, AURA_ARHDYRA, 1},
        {"draxos", StartDraxosBodyAura, AURA_DRAXOS, 1},
        {"faugn", StartFaugnBodyAura, AURA_FAUGN, 1},
        {"yagditha", StartYagdithaBodyAura, AURA_YAGDITHA, 1},
        {"greedy", StartGreedyBodyAura, AURA_GREEDY, 2},
        {"chaos kara staff", StartChaosKaraStaffAura, AURA_CHAOS_KARA, 1},
        {"ice valento", StartIceValentoBodyAura, AURA_ICE_VALENTO, 7},
        {"midranda", StartMidrandaBodyAura, AURA_MIDRANDA, 5},
        {"ice kelvezu boss", StartIceKelvezuBossAura, AURA_ICE_KELVEZU_BOSS, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start(monster.get());
        // The total and the count by owner and kind must agree; a piece left unmarked would raise
        // the first but not the second, and the guard would not see it.
        EXPECT_EQ(Count(), c.pieces);
        EXPECT_EQ(CountOwned(monster.get(), c.kind), c.pieces) << "every piece carries the kind";
        c.start(monster.get());
        EXPECT_EQ(Count(), c.pieces) << "the second start is refused";
        // Some rows share a kind: both pigon fire starters, and the runic boss and hands. An aura
        // left running from one row would make the next row's first start be refused.
        ClearTable();
    }
}

// Each body aura's pieces, in the order started: the bone each rides, the script it carries and
// the kind it is marked with (a wrong bone leaves a piece that ends at once; a wrong script or kind
// would still count as one piece).
TEST_F(MonsterBoneAurasTest, EachBodyAuraPutsItsScriptsOnItsBones) {
    struct Piece {
        const char* bone;
        const char* script;
        int kind;
    };
    const char* const skirts[] = {"Bip01Skirt03", "Bip01Skirt04", "Bip01Skirt07", "Bip01Skirt08",
                                  "Bip01Skirt11", "Bip01Skirt12", "Bip01Skirt15", "Bip01Skirt16"};
    // Two staff pieces and the neck, then the eight skirts added below: 11 pieces, 2 of kind 1408
    // and 9 of kind 1402.
    std::vector<Piece> chaosKaraBody = {{"Bip01 L Finger1", "ChaosKaraStaff", 1408},
                                        {"Bip01 R Finger1", "ChaosKaraStaff", 1408},
                                        {"Bip01 Neck", "ClanMonster1", 1402}};
    for (const char* skirt : skirts)
        chaosKaraBody.push_back({skirt, "ClanMonster2", 1402});
    const struct Case {
        const char* name;
        void (*start)(smUNIT*);
        // Order matters, because the pieces are compared by index with the ones the starter made.
        std::vector<Piece> pieces;
    } cases[] = {
        {"arhdyra", StartArhdyraBodyAura, {{"Bip01 Spine", "ArhdyraBody", 1419}}},
        {"draxos", StartDraxosBodyAura, {{"Bip01 Spine", "DraxosBody", 1413}}},
        {"faugn", StartFaugnBodyAura, {{"Bip01 Faugn01", "FaugnBody", 1418}}},
        {"greedy",
         StartGreedyBodyAura,
         {{"Bip01 L Finger1", "GreedyBody", 1414}, {"Bip01 R Finger1", "GreedyBody", 1414}}},
        {"yagditha", StartYagdithaBodyAura, {{"Bip01 Spine", "YagdithaBody", 1421}}},
        {"chaos kara staff", StartChaosKaraStaffAura, {{"Bip01 ob", "ChaosKaraStaff", 1408}}},
        {"chaos kara body", StartChaosKaraBodyAura, chaosKaraBody},
        {"ice valento",
         StartIceValentoBodyAura,
         {{"BIP01fire07", "IceValentoLEye", 1409},
          {"BIP01fire08", "IceValentoREye", 1409},
          {"BIP01fire01", "IceValentoBody", 1409},
          {"BIP01fire03", "IceValentoJoint", 1409},
          {"BIP01fire04", "IceValentoJoint", 1409},
          {"BIP01fire05", "IceValentoJoint", 1409},
          {"BIP01fire06", "IceValentoJoint", 1409}}},
        {"midranda",
         StartMidrandaBodyAura,
         {{"Bip01 L UpperArm", "MonsterMidrandaUpperArm", 1415},
          {"Bip01 R UpperArm", "MonsterMidrandaUpperArm", 1415},
          {"Bip01 Pelvis", "MonsterMidrandaPelvis", 1415},
          {"Bip01 L Finger1", "MonsterMidrandaHand", 1415},
          {"Bip01 R Finger1", "MonsterMidrandaHand", 1415}}},
        {"ice kelvezu boss",
         StartIceKelvezuBossAura,
         {{"Bip01 Bae", "IceKelvezuBossJin1", 1412}, {"BIP01 Mouse", "IceKelvezuBossMouseJin1", 1412}}},
    };
    // Every bone and script the table names is on the model and loaded, so a piece that names
    // another finds no bone and runs no script.
    std::set<std::string> bones, names;
    for (const Case& c : cases)
        for (const Piece& p : c.pieces) {
            bones.insert(p.bone);
            names.insert(p.script);
        }
    for (const std::string& b : bones) {
        auto* bone = new smMESH();
        // The copy has no length check, so a bone name added to the table must fit the mesh's name
        // array.
        std::strcpy(bone->name, b.c_str());
        // An identity matrix gives the bone a defined place, with no turn or shift of its own.
        Mat256Identity(bone->nodeMatrix);
        body.AddMesh(bone);
    }
    for (const std::string& n : names)
        AddScripts({n.c_str()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearParticleScripts();
        c.start(monster.get());
        const auto pieces = All<cAssaTraceCharMeshParticle>();
        // Stops the test on a wrong count, since the loop below indexes the expected pieces by the
        // same i.
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(i);
            // A bone that was not found leaves this null, and the name is read through it on the
            // next line.
            ASSERT_NE(pieces[i]->TraceBone, nullptr);
            EXPECT_STREQ(pieces[i]->TraceBone->name, c.pieces[i].bone);
            EXPECT_EQ(ScriptName(pieces[i]->Script), c.pieces[i].script);
            EXPECT_EQ(pieces[i]->Kind, c.pieces[i].kind);
            EXPECT_EQ(pieces[i]->FollowParticles, 1) << "the particles follow the bone";
            EXPECT_EQ(pieces[i]->MaxSteps, -1) << "no step limit";
            EXPECT_EQ(pieces[i]->Owner, monster.get());
        }
        // Besides keeping the counts apart, this lets the chaos kara body start after the staff
        // row, whose kind would otherwise turn it away.
        ClearTable();
    }
}

TEST_F(MonsterBoneAurasTest, TheChaosKaraBodyGuardsOnTheStaffKindOnly) {
    StartChaosKaraBodyAura(monster.get());
    EXPECT_EQ(Count(), 11);
    // The two finger pieces carry the staff kind, while the neck and skirts are marked as clan
    // monster pieces.
    EXPECT_EQ(CountOwned(monster.get(), AURA_CHAOS_KARA), 2);
    EXPECT_EQ(CountOwned(monster.get(), AURA_CLAN_MONSTER), 9);
    ClearTable();
    // The staff goes first, as its kind is the one the body starter checks. Its single piece stays
    // and none of the body's eleven are added.
    StartChaosKaraStaffAura(monster.get());
    StartChaosKaraBodyAura(monster.get());
    EXPECT_EQ(Count(), 1) << "a staff aura keeps the neck and skirt pieces away";
}

TEST_F(MonsterBoneAurasTest, EyesScaleWithTheMonster) {
    // The eyes and the Runic Guardian boss scale plainly: a small monster's pieces shrink too.
    const struct Case {
        int size;
        float scale;
    } sizes[] = {{512, 2.0f}, {128, 0.5f}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.size);
        monster->smCharInfo.sizeScale = int16_t(c.size);
        using Start = void (*)(smUNIT*);
        // A braced list needs a single element type, so the lambda and the function are both
        // converted to Start.
        for (Start start :
             {Start([](smUNIT* u) { StartFuryEyeAura(u); }), Start(StartRunicGuardianBossAura)}) {
            start(monster.get());
            const auto pieces = All<cAssaTraceCharMeshParticle>();
            ASSERT_EQ(pieces.size(), 2u);
            for (auto* piece : pieces)
                EXPECT_FLOAT_EQ(piece->BoneScale, c.scale);
            // Without this the next size would meet the pieces of the last one, and the guard by
            // kind would refuse to make new ones.
            ClearTable();
        }
    }
    // The loop above ends with size 128, so the size is set again. Pieces 0 and 1 are the eyes,
    // the first two the starter makes; piece 2 is the body and keeps scale 1.
    monster->smCharInfo.sizeScale = 512;
    StartIceValentoBodyAura(monster.get());
    const auto pieces = All<cAssaTraceCharMeshParticle>();
    ASSERT_EQ(pieces.size(), 7u);
    EXPECT_FLOAT_EQ(pieces[0]->BoneScale, 2.0f);
    EXPECT_FLOAT_EQ(pieces[1]->BoneScale, 2.0f);
    EXPECT_FLOAT_EQ(pieces[2]->BoneScale, 1.0f) << "only the eyes grow";
}

TEST_F(MonsterBoneAurasTest, TheDoomGuardsSwingGrowsWithItsSize) {
    const struct Case {
        int size;
        const char* boneScript;
        const char* hitScript;
        float scale;
    } cases[] = {{512, "DoomGuardBig", "DoomGuardBigHit", 2.0f},
                 {256, "DoomGuard", "MonsterHit1", 1.0f},
                 {128, "DoomGuard", "MonsterHit1", 1.0f}}; // at least 1, but the hit still moves by the size
    // The bone scale is size / 256 but not below 1, so 128 still gives 1.0. At 512 both the bone
    // script and the hit script change to their big forms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Hit scripts are kept apart from the effect table, so ClearTable alone would leave the
        // last case's hits to be counted again.
        ClearParticleScripts();
        monster->smCharInfo.sizeScale = int16_t(c.size);
        EXPECT_EQ(StartDoomGuardAttack(monster.get()), 1);
        const auto traces = All<cAssaTraceCharMeshParticle>();
        const auto trails = All<cAssaMotionBlur>();
        ASSERT_EQ(traces.size(), 1u);
        ASSERT_EQ(trails.size(), 1u);
        EXPECT_EQ(ScriptName(traces[0]->Script), c.boneScript);
        EXPECT_FLOAT_EQ(traces[0]->BoneScale, c.scale);
        EXPECT_FLOAT_EQ(trails[0]->BoneScale, c.scale);
        const auto hits = Scripts(c.hitScript);
        ASSERT_EQ(hits.size(), 1u);
        // The raw size is added to the reach: 13312 for 512 and 12928 for 128. The lower limit on
        // the scale does not apply here.
        EXPECT_EQ(At(hits[0]).z, 12800 + c.size) << "heading 0 looks along z";
        EXPECT_EQ(At(hits[0]).y, 2560);
        EXPECT_FLOAT_EQ(hits[0]->startDelay, 0.5f);
        ClearTable();
        // The skill uses the same hit script as the attack, so the attack's hit has to go before
        // the skill's two are counted.
        ClearParticleScripts();
        EXPECT_EQ(StartDoomGuardSkill(monster.get()), 1);
        const auto skillHits = Scripts(c.hitScript);
        ASSERT_EQ(skillHits.size(), 2u);
        // The skill reaches further than the attack, 17920 against 12800, with the same size
        // added: 18432 for 512.
        EXPECT_EQ(At(skillHits[0]).z, 17920 + c.size);
        EXPECT_FLOAT_EQ(skillHits[0]->startDelay, 0.3f);
        // The skill strikes twice, and the hits are listed in the order they come, 0.3 and then
        // 1.0.
        EXPECT_FLOAT_EQ(skillHits[1]->startDelay, 1.0f);
        ClearTable();
    }
}

TEST_F(MonsterBoneAurasTest, AStateAuraRenewsInsteadOfStacking) {
    EXPECT_EQ(StartSerqbusStateAura(player.get(), 10), 1);
    ASSERT_EQ(CountOwned(player.get(), STATE_AURA_SERQBUS1), 1);
    // The pointer is kept so that the later checks read this very object: a renewal has to change
    // the running aura, not replace it.
    auto* aura = All<cASSAChar>().at(0);
    // The life is 70 steps for each unit of time passed in: 10 gives 700, and the 5 used below
    // gives 350.
    EXPECT_EQ(aura->Life, 700);
    // Long enough to move the frame off 0, yet well short of the 700 steps after which the aura
    // would end.
    Steps(100);
    EXPECT_EQ(StartSerqbusStateAura(player.get(), 5), 1);
    EXPECT_EQ(CountOwned(player.get(), STATE_AURA_SERQBUS1), 1) << "one aura";
    EXPECT_EQ(aura->Frame, 0);
    // The new time replaces the old even when it is shorter; the 600 steps still to run are
    // neither kept nor added.
    EXPECT_EQ(aura->Life, 350);
    EXPECT_EQ(StartZeltPosionAura(player.get(), 5), 1);
    EXPECT_EQ(CountOwned(player.get(), STATE_AURA_ZELT_POSION), 1) << "another kind is an aura of its own";
    EXPECT_EQ(StartZeltPosionAura(nullptr, 5), 0);
}

// The kind each state aura shows is what picks its script in the aura class.
TEST_F(MonsterBoneAurasTest, EachStateAuraCarriesItsKind) {
    const struct Case {
        const char* name;
        int (*start)(smUNIT*, int);
        // The kinds are written as numbers so that the test also pins their values, not just that
        // starter and constant agree.
        int kind;
    } cases[] = {
        {"zelt poison", StartZeltPosionAura, 60700},
        {"serqbus 1", StartSerqbusStateAura, 70009},
        {"serqbus 2", StartSerqbusState2Aura, 70010},
        {"serqbus 3", StartSerqbusState3Aura, 70011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.start(player.get(), 10), 1);
        const auto auras = All<cASSAChar>();
        ASSERT_EQ(auras.size(), 1u);
        EXPECT_EQ(auras[0]->Kind, c.kind);
        EXPECT_EQ(auras[0]->Life, 700);
        // The next row expects exactly one state aura, and auras of different kinds run side by
        // side.
        ClearTable();
    }
}

TEST_F(MonsterBoneAurasTest, TheShelltomGlowRenewsEveryCopyOrMakesOne) {
    // The second argument becomes the life of the glow, as the renewal below shows with 900.
    StartShelltomWeaponEffect(player.get(), 700, 1);
    EXPECT_EQ(All<AssaShelltomUpWeapon2>().size(), 1u) << "none ran: one is made";
    ClearTable();
    // Two running copies on the player (as an older record could leave) and one on another unit.
    for (smUNIT* owner : {player.get(), player.get(), monster.get()}) {
        cASSAEFFECT* glow = Add(0, 300);
        // These are plain effects with only the kind and owner filled in, so they show that the
        // renewal goes by those two fields and not by the glow's class.
        glow->Kind = SHELLTOM_GLOW_KIND;
        glow->Owner = owner;
    }
    // Moves the frames to 50, so that a renewed glow, back at 0, can be told from an untouched
    // one.
    Steps(50);
    StartShelltomWeaponEffect(player.get(), 900, 2);
    EXPECT_EQ(Count(), 3) << "none added";
    for (const cASSAEFFECT* e : LiveEffectTable) {
        // The table has empty slots, which hold null.
        if (!e) continue;
        const bool mine = e->Owner == player.get();
        // Both of the player's copies restart with the new life; the monster's keeps its frame and
        // its 300, though it is of the same kind.
        EXPECT_EQ(e->Frame, mine ? 0 : 50);
        EXPECT_EQ(e->Life, mine ? 900 : 300);
    }
}

// Every piece of every bone aura and bone attack, as the starters' table gives them: the bone it
// rides, its script, whether its particles follow the bone and its step limit.
TEST_F(MonsterBoneAurasTest, EachPieceRidesItsBoneWithItsScriptFollowAndLimit) {
    const char* const bones[] = {"Bip EyeT01",      "Bip EyeT02",   "Bip01 center", "Bip01 center01",
                                 "Bip01 center02",  "bip01 s01",    "bip01 s02",    "Bip01 L Finger1",
                                 "Bip01 R Finger1", "Bip01 Tail",   "Bip01 FX",     "Bip01 chain26",
                                 "Bip01 Effect",    "Bip01 Pelvis", "Bip01 L Hand", "Bip01 R Hand",
                                 "Bip-skill01",     "Bip-skill",    "Bip-hammer"};
    for (const char* name : bones) {
        auto* mesh = new smMESH();
        std::strncpy(mesh->name, name, sizeof mesh->name - 1);
        Mat256Identity(mesh->nodeMatrix);
        body.AddMesh(mesh);
    }
    AddScripts({"ClanMonster1", "ClanMonster2", "MonsterPigonFire1", "MonsterPigonFireTail",
                "IronMonsterChainGolem1", "IronMonsterChainGolem2", "IronMonsterRunicGuardianBossWeapon2",
                "IronMonsterRunicGuardianBossJin2", "IronMonsterRunicGuardianHand", "HeavyGoblin",
                "HeavyGoblinHit1"});
    struct Piece {
        const char* bone;
        // Follow is compared with FollowParticles, where 1 lets the particles ride along with the
        // bone. Limit is compared with MaxSteps, where -1 means no limit.
        const char* script;
        int follow, limit;
    };
    const struct Case {
        const char* name;
        std::function<void(smUNIT*)> start;
        std::vector<Piece> pieces;
        std::vector<std::pair<const char*, const char*>> trails; // two-bone pieces
        // Compared only with the Duration of motion blur pieces; two-point pieces are checked for
        // their bones alone. It stays 0 in rows without a motion blur.
        int trailSteps;
    } cases[] = {
        {"fury eyes",
         [](smUNIT* u) { StartFuryEyeAura(u); },
         {{"Bip EyeT01", "FuryEye", 1, -1}, {"Bip EyeT02", "FuryEye", 1, -1}},
         {},
         0},
        {"clan monster",
         [](smUNIT* u) { StartClanMonsterAura(u); },
         {{"Bip01 center", "ClanMonster1", 1, -1},
          {"Bip01 center01", "ClanMonster2", 1, -1},
          {"Bip01 center02", "ClanMonster2", 1, -1}},
         {{"bip01 s01", "bip01 s02"}},
         0},
        {"pigon fire",
         StartPigonFireAura,
         {{"Bip01 L Finger1", "MonsterPigonFire1", 0, -1},
          {"Bip01 R Finger1", "MonsterPigonFire1", 0, -1},
          {"Bip01 Tail", "MonsterPigonFireTail", 0, -1}},
         {},
         0},
        {"chain golem",
         StartChainGolemAura,
         {{"Bip01 FX", "IronMonsterChainGolem1", 1, -1}, {"Bip01 chain26", "IronMonsterChainGolem2", 0, -1}},
         {},
         0},
        {"runic boss",
         StartRunicGuardianBossAura,
         {{"Bip01 Effect", "IronMonsterRunicGuardianBossWeapon2", 1, -1},
          {"Bip01 Pelvis", "IronMonsterRunicGuardianBossJin2", 1, -1}},
         {},
         0},
        {"runic hands",
         StartRunicGuardianHandAura,
         {{"Bip01 L Hand", "IronMonsterRunicGuardianHand", 1, -1},
          {"Bip01 R Hand", "IronMonsterRunicGuardianHand", 1, -1}},
         {},
         0},
        {"doom guard weapon",
         [](smUNIT* u) { StartDoomGuardWeaponTrail(u); },
         {{"bip01 s01", "DoomGuard", 0, 50}},
         {{"bip01 s01", "bip01 s02"}},
         25},
        {"doom guard attack",
         [](smUNIT* u) { StartDoomGuardAttack(u); },
         {{"Bip-skill01", "DoomGuard", 0, 140}},
         {{"Bip-skill01", "Bip-skill"}},
         50},
        {"doom guard skill",
         [](smUNIT* u) { StartDoomGuardSkill(u); },
         {{"Bip-skill01", "DoomGuard", 0, 160}},
         {{"Bip-skill01", "Bip-skill"}},
         150},
        {"heavy goblin",
         [](smUNIT* u) { StartHeavyGoblinAttack(u); },
         {{"Bip-hammer", "HeavyGoblin", 0, 130}},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the start, so a row that leaves pieces behind cannot change the next one.
        // The two doom guard swings, for example, ride the same bones.
        ClearTable();
        ClearParticleScripts();
        c.start(monster.get());
        const auto traces = All<cAssaTraceCharMeshParticle>();
        ASSERT_EQ(traces.size(), c.pieces.size());
        for (size_t i = 0; i < traces.size(); ++i) {
            SCOPED_TRACE(c.pieces[i].bone);
            ASSERT_NE(traces[i]->TraceBone, nullptr);
            // Case is ignored here, unlike in the body aura test, because bone names mix Bip01 and
            // bip01.
            EXPECT_STRCASEEQ(traces[i]->TraceBone->name, c.pieces[i].bone);
            EXPECT_EQ(ScriptName(traces[i]->Script), c.pieces[i].script);
            EXPECT_EQ(traces[i]->FollowParticles, c.pieces[i].follow);
            EXPECT_EQ(traces[i]->MaxSteps, c.pieces[i].limit);
        }
        // Both classes of two-bone piece go into one list, so an unexpected piece of either class
        // breaks the count, even in rows that expect none.
        std::vector<std::pair<std::string, std::string>> trails;
        for (const auto* t : All<cAssaMotionBlur>()) {
            // Both bones must have been found before their names are read.
            ASSERT_TRUE(t->Bone1 && t->Bone2);
            trails.emplace_back(t->Bone1->name, t->Bone2->name);
            EXPECT_EQ(t->Duration, c.trailSteps);
        }
        // These come after the motion blurs whatever order they started in. That does no harm
        // while a row lists at most one pair.
        for (const auto* t : All<cAssaTwoPointAni>()) {
            ASSERT_TRUE(t->Bone1 && t->Bone2);
            trails.emplace_back(t->Bone1->name, t->Bone2->name);
        }
        ASSERT_EQ(trails.size(), c.trails.size());
        for (size_t i = 0; i < trails.size(); ++i) {
            EXPECT_STRCASEEQ(trails[i].first.c_str(), c.trails[i].first);
            EXPECT_STRCASEEQ(trails[i].second.c_str(), c.trails[i].second);
        }
    }
}

TEST_F(MonsterBoneAurasTest, TheHeavyGoblinsHitLandsAheadAfterItsSwing) {
    AddScripts({"HeavyGoblinHit1"});
    monster->pY = 300;
    // A heading of 1024 is a quarter turn, which moves the reach of 12800 from the z axis to the x
    // axis.
    for (const int heading : {0, 1024}) {
        SCOPED_TRACE(heading);
        ClearTable();
        ClearParticleScripts();
        monster->angleY = heading;
        EXPECT_EQ(StartHeavyGoblinAttack(monster.get()), 1);
        const auto hits = Scripts("HeavyGoblinHit1");
        ASSERT_EQ(hits.size(), 1u);
        smRotatePoint(0, 0, 12800, 0, heading, 0);
        // An exact match is expected: the monster stands at x and z 0, so the hit's place is the
        // rotated offset itself.
        EXPECT_EQ(At(hits[0]).x, TransformResult.x);
        EXPECT_EQ(At(hits[0]).z, TransformResult.z);
        // The hit is raised 2560 above the monster's own height: 300 + 2560 = 2860.
        EXPECT_EQ(At(hits[0]).y, 300 + 2560);
        // The hit script is created together with the swing but waits 1.2 before it plays, so it
        // can be found without stepping the effects.
        EXPECT_FLOAT_EQ(hits[0]->startDelay, 1.2f);
    }
    EXPECT_EQ(StartHeavyGoblinAttack(nullptr), 0);
}

} // namespace
} // namespace live_effect_test
