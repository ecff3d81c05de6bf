// Bones of the sample hero, weapons and shields in its hands on a posed skeleton, footprints and
// the weapon glow.
#include "support/peer_monsters.h"
#include "unit_fixture.h"

#include "../engine/stage_fixture.h"
#include "effects/master/live_effects.h"
#include "engine/render_pipeline.h"
#include "support/effect_guards.h"
#include "support/guards.h"

#include <algorithm>
#include <vector>
#include <cmath>

namespace {

using namespace unit_test;

constexpr int kWand = 0x01040100;
constexpr int kJavelin = 0x01080100;
constexpr int kPhantom = 0x01090100;
constexpr int kBrace = 0x010B0100;
constexpr int kHiddenLeft = 0x03030100;

struct Point {
    int x, y, z;
};

class UnitBonesTest : public UnitFixture {
  protected:
    void SetUp() override {
        UnitFixture::SetUp();
        // Every weapon here is shown with the sample sword, the shield kinds with the shield.
        FillItemRow(kBowRow, kBow, "ws201", 6);
        FillItemRow(10, kWand, "ws201", 6);
        FillItemRow(11, kJavelin, "ws201", 4);
        FillItemRow(12, kPhantom, "ws201", 4);
        FillItemRow(13, kBrace, "ws201", 4);
        FillItemRow(14, kHiddenLeft, "ds101", 2);
    }

    // A ready hero standing at a place, with the heading given.
    std::unique_ptr<smUNIT> Hero(int classCode = 1, int heading = 2048) {
        auto unit = MakeUnit(kHero, classCode);
        if (!unit) return nullptr;
        unit->pX = 10000;
        unit->pY = 2000;
        unit->pZ = -3000;
        unit->angleY = heading;
        unit->SetMotion(MOTION_STATE_STAND);
        return unit;
    }

    static Point Bone(smUNIT& unit, smMESH* bone) {
        Point p{};
        EXPECT_EQ(unit.GetBonePosition(bone, &p.x, &p.y, &p.z), 1);
        return {p.x - unit.pX, p.y - unit.pY, p.z - unit.pZ};
    }
    static Point Weapon(smUNIT& unit) {
        Point p{};
        EXPECT_EQ(unit.GetWeaponPosition(&p.x, &p.y, &p.z), 1);
        return {p.x - unit.pX, p.y - unit.pY, p.z - unit.pZ};
    }
    static const char* NameOf(const smMESH* bone) { return bone ? bone->name : "(none)"; }
};

// Rest positions of the sample skeleton (authoring units, z up; the figure faces -y, so its right
// hand is at -x), in world units at heading 2048, where the model's axes meet the world's unturned.
constexpr Point kRightHandRest{-1472, 5760, 0};  // (-5.75, 0, 22.5)
constexpr Point kWeaponBoneRest{-1472, 5632, 0}; // (-5.75, 0, 22)
constexpr Point kLeftForearmRest{1472, 6912, 0}; // (5.75, 0, 27)

void ExpectNear(const Point& a, const Point& b, int tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(UnitBonesTest, TheBodyModelsBonesAreFoundByClass) {
    const struct {
        int classCode;
        const char* right;
        const char* special;
    } cases[] = {
        {1, "Bip weapon01", "(none)"},
        {11, "Bip01 R Hand", "(none)"}, // the sample hero has no foot bone
        {7, "Bip weapon01", "Bip01 Head"},
        {10, "Bip weapon01", "Bip01 Head"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classCode);
        auto unit = Hero(c.classCode);
        ASSERT_TRUE(unit);
        EXPECT_EQ(unit->skeletonModel, unit->bodyModel->skeleton);
        EXPECT_STREQ(NameOf(unit->rightHand.bone), c.right);
        EXPECT_STREQ(NameOf(unit->leftHand.bone), "Bip01 L Hand");
        EXPECT_STREQ(NameOf(unit->shieldBone), "Bip-shield");
        EXPECT_STREQ(NameOf(unit->rightForearmBone), "Bip01 R Forearm");
        EXPECT_STREQ(NameOf(unit->leftForearmBone), "Bip01 L Forearm");
        EXPECT_STREQ(NameOf(unit->specialBone), c.special);
        EXPECT_EQ(unit->targetBone, nullptr);
        EXPECT_EQ(unit->collisionRadius, unit->bodyModel->radius * 160 / 256);
        unit->ReleaseModels();
    }
}

TEST_F(UnitBonesTest, AModelWithoutSkeletonUsesItsOwnMeshes) {
    smUNIT unit;
    ModelCacheEntry* crate = LoadCachedModel(&UnitModelCache, kCrate);
    ASSERT_NE(crate, nullptr);
    unit.AttachModelBones(crate->model);
    EXPECT_EQ(unit.skeletonModel, crate->model);
    EXPECT_EQ(unit.height, crate->model->verticalExtent);
    unit.AttachModelBones(nullptr);
    EXPECT_EQ(unit.skeletonModel, nullptr);
    EXPECT_EQ(unit.rightHand.bone, nullptr);
}

TEST_F(UnitBonesTest, BonePositionsTurnWithTheHeading) {
    auto unit = Hero(1, 2048);
    ASSERT_TRUE(unit);
    ExpectNear(Bone(*unit, unit->rightHand.bone), kWeaponBoneRest, 2, "weapon bone");
    ExpectNear(Bone(*unit, unit->skeletonModel->FindMesh("Bip01 R Hand")), kRightHandRest, 2, "right hand");
    ExpectNear(Bone(*unit, unit->leftForearmBone), kLeftForearmRest, 2, "left forearm");
    // Turned half round, the bone lies on the other side at the same height.
    unit->angleY = 0;
    ExpectNear(Bone(*unit, unit->rightHand.bone), {-kWeaponBoneRest.x, kWeaponBoneRest.y, -kWeaponBoneRest.z},
               2, "weapon bone turned");
    // A quarter turn moves it to the unit's front or back, the same distance out.
    unit->angleY = 1024;
    const Point q = Bone(*unit, unit->rightHand.bone);
    EXPECT_NEAR(std::abs(q.z), std::abs(kWeaponBoneRest.x), 8); // the angle tables' rounding
    EXPECT_NEAR(q.x, 0, 8);

    // Not ready, or no bone: nothing is found.
    int x, y, z;
    EXPECT_EQ(unit->GetBonePosition(nullptr, &x, &y, &z), 0);
    unit->ready = 0;
    EXPECT_EQ(unit->GetBonePosition(unit->rightHand.bone, &x, &y, &z), 0);
    EXPECT_EQ(unit->GetWeaponPosition(&x, &y, &z), 0);
}

TEST_F(UnitBonesTest, BoneChainsAreLimitedTo32) {
    std::vector<std::unique_ptr<smMESH>> chain;
    for (int i = 0; i < 33; ++i) {
        chain.push_back(std::make_unique<smMESH>());
        if (i > 0) chain[i]->parent = chain[i - 1].get();
    }
    EXPECT_EQ(AnimateBoneChain(chain[31].get(), 0, 0, 0, 0), 1);
    EXPECT_EQ(AnimateBoneChain(chain[32].get(), 0, 0, 0, 0), 0);
    EXPECT_EQ(AnimateBoneChain(nullptr, 0, 0, 0, 0), 0);
    // A chain that loops is never walked past its limit.
    chain[0]->parent = chain[32].get();
    EXPECT_EQ(AnimateBoneChain(chain[5].get(), 0, 0, 0, 0), 0);
}

TEST_F(UnitBonesTest, ASwordFollowsTheRaisedArmOfTheAttack) {
    auto unit = Hero(1, 2048);
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->SetWeaponModel(kSword, 1), 1);
    ASSERT_NE(unit->rightHand.model, nullptr);
    EXPECT_STREQ(NameOf(unit->rightHand.bone), "Bip weapon01");
    EXPECT_EQ(unit->rightHand.itemCode, kSword);
    EXPECT_EQ(unit->weaponCode, kSword);
    EXPECT_EQ(unit->rightRow, kSwordRow);
    EXPECT_EQ(unit->rightHand.extents[0], 22 * 256); // the blade reaches 22 units from the grip
    EXPECT_EQ(unit->weaponReach, 22 * 200);
    EXPECT_EQ(unit->weaponClass, 0);
    EXPECT_EQ(unit->twoHanded, 0);
    EXPECT_EQ(unit->equipmentChanged, 1);
    EXPECT_EQ(unit->criticalValue, -1);
    // The stand motion was chosen again for the new weapon.
    EXPECT_EQ(unit->motion->stateCode, MOTION_STATE_STAND);

    // At rest the sword stands up from the fist: its middle is 11 units above the bone.
    const Point bone = Bone(*unit, unit->rightHand.bone);
    ExpectNear(Weapon(*unit), {bone.x, bone.y + 11 * 256, bone.z}, 3, "weapon at rest");

    // Raised for the strike (12 frames into the sword attack), the arm carries the sword: the
    // fist is above the shoulder and the blade, turned with it, points down from it.
    ASSERT_GT(unit->SetMotion(MOTION_STATE_ATTACK), 0);
    ASSERT_EQ(unit->motion->eventFrame[0], 15 * 160);
    unit->frame = unit->motionStartTick + 12 * 160;
    const Point raised = Bone(*unit, unit->rightHand.bone);
    EXPECT_GT(raised.y, 32 * 256);
    const Point tip = Weapon(*unit);
    const double dx = tip.x - raised.x, dy = tip.y - raised.y, dz = tip.z - raised.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 11 * 256, 40);
    EXPECT_LT(dy, -2000);
}

// The sample character's hatchet has its model: without it the weapon point is unknown and a
// blow shows no hit sparks. Its head stands up from the fist, 16 units to the top of the haft.
TEST_F(UnitBonesTest, TheSampleHatchetGivesTheBlowsTheirWeaponPoint) {
    auto unit = Hero(1, 2048);
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->SetWeaponModel(kAxe, 1), 1);
    ASSERT_NE(unit->rightHand.model, nullptr) << "the sample folder has the hatchet's model";
    EXPECT_EQ(unit->weaponCode, kAxe);
    EXPECT_EQ(unit->rightHand.extents[0], 16 * 256);
    const Point bone = Bone(*unit, unit->rightHand.bone);
    ExpectNear(Weapon(*unit), {bone.x, bone.y + 8 * 256, bone.z}, 3, "hatchet at rest");
}

TEST_F(UnitBonesTest, HandsChooseTheirBonesByClassAndItem) {
    // A martial artist's left brace shows the item's left-hand model.
    const std::string folder = "image/dovarada/items/dropitem/";
    fs::copy_file(folder + "itws201.ase", folder + "litws201.ase", fs::copy_options::overwrite_existing);
    plat::ForgetPathCache();
    const struct {
        const char* name;
        int classCode, hand, code;
        const char* bone;
        int weaponInHand;
    } cases[] = {
        {"sword, fighter", 1, 1, kSword, "Bip weapon01", kSword},
        {"sword, martial artist", 11, 1, kSword, "Bip01 R Hand", kSword},
        {"brace, martial artist", 11, 1, kBrace, "Bip01 R Forearm", kBrace},
        {"shield", 1, 2, kShield, "Bip01 L Forearm", 0},
        {"sword in the left hand", 1, 2, kSword, "Bip01 L Hand", kSword},
        {"left brace, martial artist", 11, 2, kBrace, "Bip01 L Forearm", kBrace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto unit = Hero(c.classCode);
        ASSERT_TRUE(unit);
        ASSERT_EQ(unit->SetWeaponModel(c.code, c.hand), 1);
        const smUNIT_HAND& hand = c.hand == 1 ? unit->rightHand : unit->leftHand;
        EXPECT_STREQ(NameOf(hand.bone), c.bone);
        EXPECT_NE(hand.model, nullptr);
        EXPECT_EQ(hand.itemCode, c.code);
        EXPECT_EQ(unit->weaponCode, c.weaponInHand);
        unit->ReleaseModels();
    }
}

TEST_F(UnitBonesTest, AShieldJoinsTheSwordAndAHiddenItemShowsNothing) {
    auto unit = Hero(1);
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->SetWeaponModel(kSword, 1), 1);
    ASSERT_EQ(unit->SetWeaponModel(kShield, 2), 1);
    EXPECT_EQ(unit->leftRow, kShieldRow);
    EXPECT_EQ(unit->leftHand.itemCode, kShield);
    EXPECT_EQ(unit->weaponCode, kSword);
    // The shield hangs on the posed forearm.
    ExpectNear(Bone(*unit, unit->leftHand.bone), kLeftForearmRest, 2, "shield bone");

    ASSERT_EQ(unit->SetWeaponModel(kHiddenLeft, 2), 1);
    EXPECT_EQ(unit->leftHand.model, nullptr);
    EXPECT_EQ(unit->leftHand.itemCode, 0);
    EXPECT_EQ(unit->leftRow, -1);
    EXPECT_EQ(unit->weaponCode, kSword);
    // Its model stays held by the hand until the hand changes again.
    ASSERT_NE(unit->leftHand.entry, nullptr);
    FlushModelReleaseQueue(); // the hand's old model waited in the release ring
    EXPECT_EQ(unit->leftHand.entry->refCount, 1);

    // Taking the sword off leaves nothing in hand.
    ASSERT_EQ(unit->SetWeaponModel(0, 1), 1);
    EXPECT_EQ(unit->rightHand.model, nullptr);
    EXPECT_EQ(unit->rightRow, -1);
    EXPECT_EQ(unit->weaponCode, 0);
    EXPECT_EQ(unit->weaponReach, 0);
}

TEST_F(UnitBonesTest, TwoHandedWeaponsAndWeaponClasses) {
    const struct {
        int classCode, code, twoHanded, kind6;
    } cases[] = {
        {1, kSword, 0, 1}, {1, kBow, 1, 0},     {7, kWand, 1, 0},     {8, kWand, 1, 0},
        {1, kWand, 0, 1},  {1, kJavelin, 1, 0}, {10, kPhantom, 1, 0}, {1, kPhantom, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classCode << " " << std::hex << c.code);
        auto unit = Hero(c.classCode);
        ASSERT_TRUE(unit);
        ASSERT_EQ(unit->SetWeaponModel(c.code, 1), 1);
        EXPECT_EQ(unit->twoHanded, c.twoHanded);
        EXPECT_EQ(unit->kind6Weapon, c.kind6);
        EXPECT_EQ(unit->weaponClass, GetWeaponClass((uint32_t)c.code));
        unit->ReleaseModels();
    }
    const struct {
        uint32_t code;
        int weaponClass;
    } classes[] = {
        {0x01020100, 0}, {0x01021900, 0}, {0x01021A00, 1}, {0x01022A00, 0}, {0x01022F00, 0},
        {0x01023000, 1}, {0x01040600, 0}, {0x01070300, 0}, {0x01060400, 2}, {0x01061100, 2},
        {0x01060100, 3}, {0x01061000, 3}, {0x01060900, 0}, {0x01010100, 1}, {0, 1},
    };
    for (const auto& c : classes)
        EXPECT_EQ(GetWeaponClass(c.code), c.weaponClass) << std::hex << c.code;
}

// The three weapon-class lists whole, and every other weapon of their families in class 1.
TEST(WeaponClassTableTest, EveryListedCodeHasItsClassAndTheRestAreOne) {
    std::vector<uint32_t> class0;
    for (uint32_t c = 0x01020100; c <= 0x01021900; c += 0x100)
        class0.push_back(c);
    for (uint32_t c = 0x01022A00; c <= 0x01022F00; c += 0x100)
        class0.push_back(c);
    for (uint32_t c : {0x01040100u, 0x01040200u, 0x01040300u, 0x01040600u, 0x01070100u, 0x01070200u,
                       0x01070300u, 0x01060200u, 0x01060300u, 0x01060900u})
        class0.push_back(c);
    ASSERT_EQ(class0.size(), 41u);
    const std::vector<uint32_t> class2 = {0x01060400, 0x01060800, 0x01060A00, 0x01060D00, 0x01061100};
    const std::vector<uint32_t> class3 = {0x01060100, 0x01060500, 0x01060600, 0x01060700, 0x01060B00,
                                          0x01060C00, 0x01060E00, 0x01060F00, 0x01061000};
    auto listed = [](const std::vector<uint32_t>& list, uint32_t code) {
        return std::find(list.begin(), list.end(), code) != list.end();
    };
    for (uint32_t family = 0x01010000; family <= 0x010B0000; family += 0x10000)
        for (uint32_t kind = 0; kind <= 0x40; ++kind)
            for (uint32_t low : {0x00u, 0x01u}) {
                const uint32_t code = family | kind << 8 | low;
                const int wanted = listed(class3, code)   ? 3
                                   : listed(class2, code) ? 2
                                   : listed(class0, code) ? 0
                                                          : 1;
                EXPECT_EQ(GetWeaponClass(code), wanted) << std::hex << code;
            }
}

TEST_F(UnitBonesTest, WeaponsAreForPlayersWithTheBones) {
    auto monster = Hero(1);
    ASSERT_TRUE(monster);
    monster->smCharInfo.kind = UNIT_KIND_MONSTER;
    EXPECT_EQ(monster->SetWeaponModel(kSword, 1), 0);
    // A player shown as a monster in a siege keeps its weapons.
    monster->savedKind = UNIT_KIND_PLAYER;
    EXPECT_EQ(monster->SetWeaponModel(kSword, 1), 1);
    EXPECT_EQ(monster->SetWeaponModel(kSword, 3), 0);

    for (int classCode : {1, 11}) {
        auto crawler = MakeUnit(kCrawler, classCode);
        ASSERT_TRUE(crawler);
        EXPECT_EQ(crawler->SetWeaponModel(kSword, 1), 0) << classCode;
        EXPECT_EQ(crawler->SetWeaponModel(kShield, 2), 0) << classCode;
    }
}

TEST_F(UnitBonesTest, SomeMonstersCarryTheirEffectsOnBonesTheirCodeNames) {
    const struct {
        int code, kind;
        const char* left; // nullptr: the class's own left bone (the crawler has none)
    } cases[] = {
        {0x1220, UNIT_KIND_MONSTER, "Bip01"},
        {0x1270, UNIT_KIND_MONSTER, nullptr}, // "Bip05": not in the crawler
        {0x1220, UNIT_KIND_PLAYER, nullptr},
        {0x1230, UNIT_KIND_MONSTER, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto crawler = MakeUnit(kCrawler, 0, c.kind);
        ASSERT_TRUE(crawler);
        crawler->smCharInfo.monsterCode = c.code;
        crawler->OnInfoApplied();
        if (!c.left) {
            EXPECT_EQ(crawler->leftHand.bone, nullptr);
            continue;
        }
        ASSERT_NE(crawler->leftHand.bone, nullptr);
        EXPECT_STREQ(crawler->leftHand.bone->name, c.left);
        // A reloaded body keeps the bone the code names.
        crawler->AttachModelBones(crawler->bodyModel);
        ASSERT_NE(crawler->leftHand.bone, nullptr);
        EXPECT_STREQ(crawler->leftHand.bone->name, c.left);
    }
}

int LiveEffectCount() {
    int n = 0;
    for (const cASSAEFFECT* e : LiveEffectTable)
        n += e != nullptr;
    return n;
}

// A monster's lasting aura starts with its description; a repeated description, or a summoned
// unit of a code that keeps its aura to wild ones, adds none.
TEST_F(UnitBonesTest, ALastingAuraStartsOnceWhateverTheDescriptionsThatArrive) {
    testing_support::ScopedLiveEffects live;
    const struct {
        int code, subtype;
        bool aura;
    } cases[] = {
        {0x1500, 0, true},
        {0x2307, 0, true},
        {0x2307, UNIT_SUBTYPE_SUMMONED, false},
        {0x1500, UNIT_SUBTYPE_SUMMONED, true},
        {0x1230, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto crawler = MakeUnit(kCrawler, 0, UNIT_KIND_MONSTER);
        ASSERT_TRUE(crawler);
        crawler->smCharInfo.monsterCode = c.code;
        crawler->smCharInfo.unitSubtype = c.subtype;
        const int before = LiveEffectCount();
        crawler->OnInfoApplied();
        const int once = LiveEffectCount();
        EXPECT_EQ(once > before, c.aura);
        crawler->OnInfoApplied();
        EXPECT_EQ(LiveEffectCount(), once);
        for (cASSAEFFECT*& e : LiveEffectTable)
            if (e && e->Owner == crawler.get()) {
                delete e;
                e = nullptr;
            }
    }
}

// The hand effects are asked for on every drawn frame: each monster keeps one, which follows the
// point and dies out once the asks stop; a dying monster, a code without one, or a bone the model
// lacks starts none.
TEST_F(UnitBonesTest, HandEffectsAskedEveryFrameKeepOnePerMonster) {
    testing_support::ScopedLiveEffects live;
    testing_support::ScopedScripts scripts;
    testing_support::ScopedValue<smUNITINFO*> info{PlayerInfo};
    constexpr int kFrames = 300;
    constexpr int kGone = 1000; // steps after which nothing the asks left may remain
    const struct {
        int code;
        bool dying;
        int kept; // effects owned by the monster while it is drawn
    } cases[] = {
        {0x1220, false, 1}, {0x1220, true, 0},  {0x1340, false, 1},
        {0x1340, true, 0},  {0x1270, false, 0}, // its "Bip05" is not in the sample monster
        {0x1230, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.dying ? " dying" : ""));
        auto crawler = MakeUnit(kCrawler, 0, UNIT_KIND_MONSTER);
        ASSERT_TRUE(crawler);
        crawler->smCharInfo.monsterCode = c.code;
        crawler->smCharInfo.life = 100;
        crawler->inUse = 1;
        crawler->OnInfoApplied();
        crawler->SetMotion(MOTION_STATE_STAND);
        smMOTIONDEF dying{};
        dying.stateCode = MOTION_STATE_DIE;
        if (c.dying) crawler->motion = &dying;
        PlayerInfo = &crawler->smCharInfo; // the effects end with the own character's life
        const auto owned = [&] {
            int n = 0;
            for (const cASSAEFFECT* e : LiveEffectTable)
                n += e && e->Owner == crawler.get();
            return n;
        };
        for (int i = 0; i < kFrames; ++i) {
            crawler->pX += 16; // the point moves with the monster
            crawler->DrawMonsterHandEffects();
            UpdateLiveEffects();
            ASSERT_EQ(owned(), c.kept) << "frame " << i;
        }
        if (c.code == 0x1220 && c.kept) {
            int x, y, z;
            ASSERT_EQ(crawler->GetBonePosition(crawler->leftHand.bone, &x, &y, &z), 1);
            for (const cASSAEFFECT* e : LiveEffectTable)
                if (e && e->Owner == crawler.get()) {
                    EXPECT_EQ(e->Pos.x, x) << "the glow sits at the last point";
                }
        }
        for (int i = 0; i < kGone && owned(); ++i)
            UpdateLiveEffects();
        EXPECT_EQ(owned(), 0) << "gone once the draws stop";
        ClearLiveEffects();
    }
}

TEST_F(UnitBonesTest, TheSampleMonsterHasTheAttackAndSkillMotionsThePeerPlays) {
    auto crawler = MakeUnit(kCrawler, 0, UNIT_KIND_MONSTER);
    ASSERT_TRUE(crawler);
    const smMODELDEF* def = crawler->primaryDef;
    ASSERT_GT(def->motionCount, net_test::kCrawlerSkillMotion);
    EXPECT_EQ(def->motions[net_test::kCrawlerAttackMotion].stateCode, MOTION_STATE_ATTACK);
    EXPECT_EQ(def->motions[net_test::kCrawlerAttackMotion].startFrame, net_test::kCrawlerAttackFrames[0]);
    const smMOTIONDEF& skill = def->motions[net_test::kCrawlerSkillMotion];
    EXPECT_EQ(skill.stateCode, MOTION_STATE_SKILL);
    EXPECT_EQ(skill.keyChar, 'J');
    EXPECT_NE(skill.eventFrame[0], 0);
}

// The peer's attack stream, played by the sample monster, crosses the hit frames of its motion: the
// plain hit of the attack, the two skill hits of the skill.
TEST_F(UnitBonesTest, ThePeersAttackStreamReachesTheSampleMonstersHitFrames) {
    testing_support::ScopedLiveEffects live;
    const struct {
        int16_t motion;
        int state, hits;
    } cases[] = {
        {net_test::kCrawlerAttackMotion, MOTION_STATE_ATTACK, 1},
        {net_test::kCrawlerSkillMotion, MOTION_STATE_SKILL, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.motion);
        auto crawler = MakeUnit(kCrawler, 0, UNIT_KIND_MONSTER);
        ASSERT_TRUE(crawler);
        crawler->inUse = 1;
        crawler->serverId = net_test::MonsterPack::kFirstId;
        crawler->controller = UNIT_CONTROL_NETWORK;
        crawler->smCharInfo.monsterCode = 0x1234; // no row: only the frames count here
        crawler->smCharInfo.life = net_test::MonsterPack::kMonsterLife;
        crawler->SetMotion(MOTION_STATE_STAND);
        const net_test::PeerUnitPlace place{net_test::MonsterPack::kFirstId, 0, 0, 0, 0};
        const auto stream = net_test::MakeAttackStream(place, 4242, 0, 100 * 256, c.motion,
                                                       net_test::MonsterPack::kMonsterLife);
        ASSERT_EQ(crawler->ApplyStreamPacket(stream.data(), int(stream.size())), 1);
        int most = 0, played = 0;
        // The stream's frames take two steps each; the motion is over well within twice that.
        const int steps = 4 * (net_test::kCrawlerAttackFrames[1] - net_test::kCrawlerAttackFrames[0]);
        for (int i = 0; i < steps; ++i) {
            crawler->Main();
            played += crawler->motion && crawler->motion->stateCode == c.state;
            most = std::max(most, int(crawler->motionHitCount));
        }
        EXPECT_GT(played, 0);
        EXPECT_EQ(most, c.hits);
    }
}

TEST_F(UnitBonesTest, ReEquippingWhileDyingKeepsTheMotion) {
    auto unit = Hero(1);
    ASSERT_TRUE(unit);
    ASSERT_EQ(unit->SetWeaponModel(kSword, 1), 1);
    ModelCacheEntry* sword = unit->rightHand.entry;
    smMOTIONDEF dying{};
    dying.stateCode = MOTION_STATE_DIE;
    unit->motion = &dying;
    unit->criticalValue = 5;
    ASSERT_EQ(unit->SetWeaponModel(kSword, 1), 1);
    EXPECT_EQ(unit->motion, &dying);
    EXPECT_EQ(unit->criticalValue, 5);
    // The old entry went back as the new one came: still one holder.
    EXPECT_EQ(unit->rightHand.entry, sword);
    FlushModelReleaseQueue(); // the hand's old model waited in the release ring
    EXPECT_EQ(sword->refCount, 1);
}

TEST_F(UnitBonesTest, FootprintsLieOnTiltedFloors) {
    auto unit = Hero(1, 1000);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->AddFootprint(1, 500, 0, 0), 0); // no stage
    auto snow = stage_test::NewStage();
    stage_test::GiveMaterials(*snow, {STAGE_MTRL_SOLID | STAGE_MTRL_TILT, STAGE_MTRL_SOLID});
    stage_test::Flat(*snow, 0, -20000, 20000, 0, 2048, 0);
    stage_test::Flat(*snow, 0, -40000, 20000, -20000, 2048, 1);
    stage_test::Finish(*snow);
    PlayStagePair.stage[0] = snow.get();
    unit->stageSlot = 0;
    unit->pY = 2000;
    EXPECT_EQ(unit->AddFootprint(2, 700, 256, 0), 1);
    const smUNIT_FOOTPRINT& f = unit->footprints[0];
    EXPECT_EQ(f.used, 1);
    EXPECT_EQ(f.foot, 2);
    EXPECT_EQ(f.time, 700u);
    EXPECT_EQ(f.x, 10256);
    EXPECT_EQ(f.y, 2048 + 256);
    EXPECT_EQ(f.z, -3000);
    EXPECT_EQ(f.angleY, (-1000) & 4095);
    // A floor without the tilt mark takes no prints.
    EXPECT_EQ(unit->AddFootprint(1, 700, 0, -25000), 0);
    for (int i = 1; i < UNIT_FOOTPRINT_MAX; ++i)
        EXPECT_EQ(unit->AddFootprint(1, 700, 0, 0), 1);
    EXPECT_EQ(unit->AddFootprint(1, 700, 0, 0), 0); // all twenty in use
}

TEST_F(UnitBonesTest, TheGlowPulsesTheRenderColourAndIsPutBack) {
    smPIPELINE& p = MainPipeline;
    Keep(p.colourOffsetR);
    Keep(p.colourOffsetG);
    Keep(p.colourOffsetB);
    Keep(p.colourOffsetA);
    const struct {
        const char* name;
        int32_t glow[5];
        uint32_t clock;
        int pulse;
        int r, g, b, a; // added to 10, 20, 30, 40
    } cases[] = {
        {"no pulse", {64, 32, 16, 8, 0}, 5, 0, 0, 0, 0, 0},
        {"steady", {64, 32, 16, 8, 0xFF}, 5, 0, 64, 32, 16, 8},
        {"rising", {64, 32, 16, -32, 4}, 5, 80, 20, 10, 5, -10},
        {"falling", {64, 32, 16, 20, 4}, 21, 160, 40, 20, 10, -20},
        {"at the bottom", {64, 32, 16, 0, 4}, 32, 1, 0, 0, 0, 0},
        {"shift past the clock", {64, 32, 16, 0, 100}, 5, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.colourOffsetR = 10;
        p.colourOffsetG = 20;
        p.colourOffsetB = 30;
        p.colourOffsetA = 40;
        GameClock = c.clock;
        EXPECT_EQ(SetWeaponGlowColour(c.glow), c.pulse);
        EXPECT_EQ(p.colourOffsetR, 10 + c.r);
        EXPECT_EQ(p.colourOffsetG, 20 + c.g);
        EXPECT_EQ(p.colourOffsetB, 30 + c.b);
        EXPECT_EQ(p.colourOffsetA, 40 + c.a);
        RestoreRenderColour();
        EXPECT_EQ(p.colourOffsetR, 10);
        EXPECT_EQ(p.colourOffsetA, 40);
    }
}

TEST_F(UnitBonesTest, ASkillsTintRidesOnTheGlowUntilItIsCleared) {
    smPIPELINE& p = MainPipeline;
    Keep(p.colourOffsetR);
    Keep(p.colourOffsetG);
    Keep(p.colourOffsetB);
    Keep(p.colourOffsetA);
    Keep(WeaponGlowTint);
    const int32_t steady[5] = {64, 32, 16, 8, 0xFF};
    p.colourOffsetR = p.colourOffsetG = p.colourOffsetB = p.colourOffsetA = 0;
    WeaponGlowTint[0] = 256;
    WeaponGlowTint[1] = -64;
    WeaponGlowTint[2] = 128;
    SetWeaponGlowColour(steady);
    EXPECT_EQ(p.colourOffsetR, 64 + 256);
    EXPECT_EQ(p.colourOffsetG, 32 - 64);
    EXPECT_EQ(p.colourOffsetB, 16 + 128);
    EXPECT_EQ(p.colourOffsetA, 8);
    RestoreRenderColour();
    EXPECT_EQ(p.colourOffsetR, 0);
    SetWeaponGlowColour(nullptr);
    EXPECT_EQ(p.colourOffsetR, 0) << "no glow, no tint";
}

TEST_F(UnitBonesTest, ExpressionsNeedAFace) {
    auto unit = Hero(1);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->faceModel, nullptr);
    EXPECT_EQ(unit->PickRandomExpression(0), 0);
    EXPECT_EQ(unit->expression, nullptr);
}

} // namespace
