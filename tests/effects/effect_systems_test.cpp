// The effect systems' entry points: the load's order and what it discards, the step's and the
// frame's order, the effects switch and the texture quality, the animation store's limit over
// the listed files, the missing files logged once, and the sample game folder's effect data.
#include "billboard_fixture.h"

#include "base/settings.h"
#include "clan/clan_input.h"
#include "clan/clan_services.h"
#include "effects/objects/effect_data_lists.h"
#include "effects/objects/effect_files.h"
#include "effects/objects/effect_services.h"
#include "effects/objects/particle_scripts.h"
#include "engine/materials.h"
#include "engine/model.h"
#include "interface/interface_services.h"
#include "interface/party_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>

namespace effect_test {
namespace {

namespace fs = std::filesystem;

// The trace hook is a plain function pointer that cannot carry a target, so the target sits in
// this global. Null means no test is listening, and RecordStep then drops the step.
std::vector<std::string>* TraceLog = nullptr;
// Matches the signature of EffectSystemsTrace and copies the step's name into a string, so the log
// does not depend on how long the caller's text lives.
void RecordStep(const char* step) {
    if (TraceLog) TraceLog->push_back(step);
}

// A physics object that writes "physics.main" into a log at each step.
class RecordingPhysics : public HoPhysicsObject {
  public:
    // The log is borrowed and must outlive the object, since even the destructor writes to it.
    // Setting live makes the physics step run it.
    explicit RecordingPhysics(std::vector<std::string>* log) : log_(log) { live = 1; }
    // The entry proves that the list really deleted the object and did not merely forget it.
    ~RecordingPhysics() override { log_->push_back("physics.deleted"); }
    int Main() override {
        log_->push_back("physics.main");
        return 1;
    }

  private:
    // Not owned; the fixture declares its log before everything that may hold such an object.
    std::vector<std::string>* log_;
};

// The files the load reads, in their load order, written out apart from the load's own lists so
// that a row dropped, moved or misspelt there shows.
const char* const kImageSets[] = {
    "Hit1",
    "Hit21",
    "Hit22",
    "LevelUp1Left",
    "LevelUp1Right",
    "LevelUpParticle1",
    "Potion1",
    "Potion2",
    "Potion3",
    "Blood1",
    "Gas1",
    "dust1",
    "Light1",
    "Bandi1",
    "Pung1",
    "Tail1",
    "LevelUp",
    "SkillExtremeShieldBig",
    "SkillExtremeShieldSmall",
    "SkillExtremeShieldParticle",
    "Meteo1",
    "ParticleMeteo1",
    "SkillUp1",
    "Return1",
    "ParticleMeteo2",
    "PhysicalAbsorbParticle1",
    "ScoutHawkGate",
    "ScoutHawkLight",
    "AutomationLeft",
    "AutomationRight",
    "MaximizeLeft",
    "MaximizeRight",
    "SkillRageofZecram1",
    "ReturnParticle1",
    "SkillMechanicBombDust1",
    "SkillPerfectAim1",
    "SkillPerfectAim2",
    "SkillPhysicalAbsorb1",
    "PhysicalAbsorbParticle2",
    "Shield1",
    "Shield2",
    "ShieldParticle1",
    "FireParticle1",
    "Skill5Pikeman_Amplified_Particle",
    "SkillFinalSpear_ID",
    "SkillSpark1",
    "SkillSpark2",
    "SkillRoarParticle1",
    "SkillRoarLineParticle1",
    "Power1",
    "MonsterWeb1",
    "MonsterWebHit1",
    "MonsterWebHit2",
    "MonsterImp1",
    "MonsterMephit1",
    "MonsterMephit2",
    "SkillTripleImpactParticle",
    "SkillTripleImpactHit",
    "SkillRoundImpactParticle",
    "SkillRoundImpactHit",
    "SkillTornado",
    "SkillZecram1",
    "Blur1",
    "ContinueStun",
    "DamageParticle1",
    "SkillTornado2",
    "ParticleMeteo3",
    "Power2",
    "FireParticle2",
    "blackhole",
    "FireParticle1_blh",
    "ParticleMeteo1_blue",
    "SkillTripleImpactHit",
    "ThunderRoop",
    "CircleTrap",
    "SkillSpiritImpact1",
    "SkillSpiritImpact2",
    "SkillSilraphim1",
    "SkillVisTenus1",
    "MonsterIBomberHit_Scatter",
    "MonsterIBomberHit_Line",
    "MonsterIBomberHit_Bomb",
    "Power3",
    "FireParticle3",
    "ParticleMeteo4",
    "ParticleMeteo5",
    "Meteo2",
    "rblackhole",
    "ParticleMeteo1_red",
    "ParticleWitchLord1",
    "ParticleWitchLord2",
    "Meteo4",
};
// The order here is the order of the store's rows, and it also decides which files fit. The store
// fills up at Meteo2, so the last five names, from RBlackHole on, are listed but get no row while
// all the others load. Names are compared exactly, so the letter case matters, as in RBlackHole
// here against rblackhole among the image sets.
const char* const kAnimations[] = {
    "NormalHit1",
    "CriticalHit1",
    "CriticalHit21",
    "CriticalHit22",
    "LevelUp1Left",
    "LevelUp1Right",
    "LevelUpParticle1",
    "Potion1",
    "Potion2",
    "Potion3",
    "Blood1",
    "Gas1",
    "dust1",
    "Light1",
    "Bandi1",
    "PotionLight1",
    "LevelUpLight1",
    "Pung1",
    "Tail1",
    "Tail2",
    "LevelUp",
    "SkillExtremeShieldBig",
    "SkillExtremeShieldSmall",
    "SkillExtremeShieldParticle",
    "Meteo1",
    "ParticleMeteo1",
    "SkillUp1",
    "Return1",
    "ParticleMeteo2",
    "PhysicalAbsorbParticle1",
    "ScoutHawkGate",
    "AutomationLeft",
    "AutomationRight",
    "MaximizeLeft",
    "MaximizeRight",
    "SkillRageofZecram1",
    "ReturnParticle1",
    "SkillMechanicBombDust1",
    "SkillPerfectAim1",
    "SkillPerfectAim2",
    "SkillPhysicalAbsorb1",
    "PhysicalAbsorbParticle2",
    "SkillUp2",
    "ScoutHawkLight",
    "Shield1",
    "Shield2",
    "ShieldParticle1",
    "MechanicBomb1",
    "MechanicBomb2",
    "FireParticle1",
    "SkillSpark1",
    "SkillSpark2",
    "SkillSpark3",
    "SkillSpark4",
    "SkillFinalSpear_AD",
    "Skill5Pikeman_Amplified_ShieldParticle",
    "SkillRoarParticle1",
    "SkillRoarLineParticle1",
    "Power1",
    "MonsterWeb1",
    "MonsterWebHit1",
    "MonsterWebHit2",
    "MonsterImp1",
    "MonsterMephit1",
    "MonsterMephit2",
    "SkillTripleImpactParticle",
    "SkillTripleImpactHit",
    "SkillRoundImpactParticle",
    "SkillRoundImpactHit",
    "SkillTornado",
    "SkillZecram1",
    "Blur1",
    "SkillArrowOfRage1",
    "ContinueStun",
    "DamageParticle1",
    "SkillTornado2",
    "ParticleMeteo3",
    "Power2",
    "FireParticle2",
    "blackhole",
    "FireParticle1_blh",
    "ParticleMeteo1_blue",
    "Skill_Land_Mining_Effect1",
    "Skill_Land_Mining_Effect2",
    "SkillMotalBlowHit",
    "ThunderRoop2",
    "CircleTrap",
    "SkillSpiritImpact1",
    "SkillSpiritImpact2",
    "SkillSilraphim1",
    "SkillVisTenus1",
    "MonsterIBomberHit_Scatter",
    "MonsterIBomberHit_Line",
    "MonsterIBomberHit_Bomb1",
    "MonsterIBomberHit_Bomb2",
    "Power3",
    "FireParticle3",
    "ParticleMeteo4",
    "ParticleMeteo5",
    "Meteo2",
    "RBlackHole",
    "ParticleMeteo1_red",
    "ParticleWitchLord1",
    "ParticleWitchLord2",
    "Meteo4",
};
// Names are without folder or ".part"; the files lie in Effect\Particle\Script. The loaded script
// names must match these letter for letter and in this order, odd capitals included, as in
// FireHIt2 and IceWormHIt1.
const char* const kScripts[] = {
    "water",
    "NewCharacter",
    "FuryHit1",
    "Fire",
    "HeadCutterHit1",
    "leafDown",
    "HulkHit1",
    "HulkHit2",
    "HulkHit3",
    "OmiCronHit1",
    "DMachineParticle1",
    "DMachineParticle2",
    "SerqbusShot1",
    "SerqbusShot2",
    "SerqbusShot3",
    "SerqbusHit1",
    "SerqbusHit2",
    "SerqbusHit3",
    "StygianlordHit1",
    "StygianlordParticle1",
    "StygianlordParticle2",
    "StygianlordParticle3",
    "ShadowParticle1",
    "ShadowParticle2",
    "ShadowMagic1",
    "SerqbusMagic1",
    "SerqbusMagic2",
    "SerqbusMagic3",
    "SerqbusMagicAttack1",
    "SerqbusMagicAttack2",
    "SerqbusMagicAttack3",
    "SerqbusState1",
    "SerqbusState2",
    "SerqbusState3",
    "Aging",
    "SoulSuckerHit1",
    "DeadLayStart1",
    "DeadLayHit1",
    "DivineLightning",
    "ColumnOfWater1",
    "ColumnOfWater2",
    "EnchantWeaponJang",
    "EnchantWeaponMember",
    "EnchantWeaponFire1",
    "EnchantWeaponFire2",
    "EnchantWeaponFire3",
    "EnchantWeaponIce",
    "EnchantWeaponLight",
    "HolyValor",
    "DrasticSpirit",
    "TwistJavelin1",
    "TwistJavelin2",
    "FireJavelinFire",
    "LightHit1",
    "LightStart1",
    "IceHit1",
    "FireHit1",
    "FireHIt2",
    "FireBigHIt1",
    "Windy1",
    "Windy2",
    "Piercing1",
    "IceShot1",
    "FireShot1",
    "FireBigShot1",
    "FuryEye",
    "FuryRespawn",
    "FuryRespawnMouse",
    "FuryRespawnDown",
    "FuryHit2",
    "StoneGolemHit1",
    "HeavyGoblin",
    "HeavyGoblinHit1",
    "MonsterHit1",
    "MonsterHit2",
    "DoomGuard",
    "DoomGuardBig",
    "DoomGuardBigHit",
    "CaveMummy",
    "ThornCrawler",
    "Snail",
    "Ratoo",
    "RatooHit1",
    "EvilMaple",
    "EvilPlant",
    "Opening",
    "ClanMonster1",
    "ClanMonster2",
    "ClanMonster3",
    "ClanMonster4",
    "FuryHit1_b",
    "FuryHit2_b",
    "FuryHit1_g",
    "FuryHit2_g",
    "Skill2FighterRoar1",
    "AgingBody4",
    "Skill3Hit1",
    "Skill3Hit2",
    "Skill3Hit3",
    "Skill3Hit4",
    "Skill3Hit5",
    "Skill3Hit6",
    "Skill3Hit7",
    "Skill3FighterConcentration1",
    "Skill3FighterSwiftAxe1",
    "Skill3FighterBoneSmash1",
    "Skill3PikeManVenomSpear",
    "Skill3PikeManVenomSpear1",
    "Skill3PikeManBladeOfBlaze",
    "Skill3PikeManBladeOfBlazeHit",
    "Skill3PikeVanish1",
    "Skill5_PikeMan_FinalSpear1",
    "Skill5_PikeMan_FinalSpear2",
    "Skill5_PikeMan_FinalSpear3",
    "Skill5_PikeMan_FinalSpear4",
    "Skill5PikemanAmplified",
    "Skill3ArcherBombShotHit1",
    "Skill3ArcherBombShotHit2",
    "Skill3ArcherBombShot1",
    "Skill3ArcherGoldenFalcon1",
    "Skill3ArcherGoldenFalcon2",
    "Skill3MechanicianMetalArmor",
    "Skill3MechanicianSparkShield",
    "Skill3MechanicianSparkShield1",
    "Skill3MagicianEngrgyShield",
    "Skill3MagicianEngrgyShield1",
    "Skill3MagicianSpiritElemental",
    "Skill3MagicianDiastrophism1",
    "Skill3MagicianDancingSwordFire1",
    "Skill3MagicianDancingSwordIce1",
    "Skill3MagicianSpiritElementalExt1",
    "Skill3KnightHolyIncantation1",
    "Skill3KnightHolyIncantation2",
    "Skill3KnightHolyIncantationHand1",
    "Skill3KnightHolyIncantationHand2",
    "Skill3KnightFlameBrandish",
    "Skill3KnightFlameBrandish1",
    "Skill3KnightDivineInhalation1",
    "Skill3KnightDivineInhalation2",
    "Skill3PriestessResurrection1",
    "Skill3PriestessResurrection2",
    "Skill3PriestessResurrection3",
    "Skill3PriestessVigorBall1",
    "Skill3PriestessVigorBall2",
    "Skill3PriestessVigorBallHit1",
    "Skill3PriestessExtinction1",
    "Skill3PriestessExtinction2",
    "Skill3PriestessVirtualLifeMember",
    "Skill3AtalantaTriumphOfValhalla",
    "Skill3AtalantaSplitJavelin1",
    "MonsterPigonFire1",
    "MonsterIron1",
    "IronMonsterChainGolem1",
    "IronMonsterChainGolem2",
    "IronMonsterRunicGuardian",
    "IronMonsterRunicGuardianLight1",
    "IronMonsterRunicGuardianLight2",
    "IronMonsterRunicGuardianSkillHit1",
    "IronMonsterMountainHit1",
    "IronMonsterOmuHit1",
    "IronMonsterBombHit1",
    "IronMonsterBombHit2",
    "IronMonsterBombHit3",
    "IronMonsterHyperDead",
    "IronMonsterDeadZoneDead",
    "IronMonsterRunicGuardianHand",
    "IronMonsterRunicGuardianShot1",
    "IronMonsterRunicGuardianBossWeapon1",
    "IronMonsterRunicGuardianBossWeapon2",
    "IronMonsterRunicGuardianBossHit1",
    "IronMonsterRunicGuardianBossSkill1",
    "IronMonsterRunicGuardianBossJin1",
    "IronMonsterRunicGuardianBossJin2",
    "IronMonsterRunicGuardianLight3",
    "Shelltom",
    "ShelltomHit1",
    "ShelltomUp1",
    "ShelltomUp2",
    "ShellTomWeaponHit",
    "IronMonsterSadnessShot",
    "IronMonsterMorgon",
    "ClassUpWeapon1",
    "ClassUpWeapon2",
    "snow",
    "TerrainFire",
    "Bam",
    "MusPell",
    "MusPellHit1",
    "MusPellHand",
    "GodlyShield",
    "magneticlight",
    "magneticShot",
    "Skill4Betserker",
    "Skill4FrostJavelin",
    "Skill4ImpulsionLight",
    "Skill4ImpulsionHit1",
    "Skill4CelestialChainLightingLight",
    "Skill4PhoenixShot",
    "FireElementalHit",
    "MonsterPigonFireTail",
    "Skill4RegenerationField",
    "MuspellStart",
    "MuspellEnd",
    "IceColdEyeStart1",
    "IceColdEyeHit1",
    "IceColdEyeSkill1",
    "IceMisticSpinelSkill1",
    "IceAceintSkill2",
    "IceGolemHit1",
    "IceFrozenMistBody1",
    "IceBoltHit1",
    "IceBallHit1",
    "IceGoblinHit1",
    "IceGoblin",
    "IceValentoPiercing",
    "IceValentoBrandish",
    "IceValentoJoint",
    "IceValentoBody",
    "IceValentoLEye",
    "IceValentoREye",
    "IceValentoHit1",
    "IceValentoHit2",
    "ChaosKaraNormal1_1",
    "ChaosKaraNormal1_2",
    "ChaosKaraMeteo",
    "ChaosKaraMeteoHit",
    "ChaosKaraStaff",
    "ChaosKaraSkill",
    "ChaosKaraSkillUser",
    "ZeltSpiderTrooper",
    "ZeltStingRay",
    "ZeltPosion",
    "ZeltMummy",
    "ZeltMummyHit",
    "DevilBirdNormal",
    "DevilBirdSkillHit",
    "FireCrackerNormal",
    "FireCrackerHeart",
    "FireCrackerMoon",
    "FireCrackerStar",
    "FireCrackerAll",
    "FireCrackerBombHeart",
    "FireCrackerBombMoon",
    "FireCrackerBombStar",
    "Firesnow",
    "IceKelvezuBossJin1",
    "IceKelvezuBossMouseJin1",
    "IceKelvezuHit",
    "IceKelvezuNormal1",
    "IceKelvezuNormal2",
    "IceKelvezuNormal3",
    "IceKelvezuSkill1",
    "IceKelvezuSkill2",
    "LostMonsterHellHoundAttack",
    "LostMonsterDarkMageHit1",
    "LostMonsterDarkMageDead",
    "TerrainFireSmall",
    "BlueMountainHit1",
    "BonehoundHit1",
    "BonehoundHit2",
    "BonehoundHit3",
    "BonehoundHit4",
    "Bonehoundskill1",
    "Bonehoundskill2",
    "Bonehoundskill3",
    "MorgoniaHit1",
    "MorgoniaSkill1",
    "RedEyeHit1",
    "RedEyeHit2",
    "RedEyeHit3",
    "RedEyeHit4",
    "TurtleDragonHit1",
    "TurtleDragonHit2",
    "TurtleDragonHit3",
    "TurtleDragonSkill1",
    "IceWorm1",
    "IceWorm2",
    "IceWormHIt1",
    "IceWormHit2",
    "MineGolemHit",
    "MineGolemSkill",
    "SealCrasherlSkill1",
    "TarantulikaHit",
    "UndeadMinerHit",
    "Skill5_Mecanician_HyperSonic1",
    "Skill5_Mecanician_HyperSonic2",
    "Skill5_Mecanician_LandMining",
    "Skill5_Mecanician_PowerEnhance1",
    "Skill5_Mecanician_PowerEnhance2",
    "Skill5_Meca_PowerEnhance_Start",
    "Skill5_Meca_RollingSmash_Hit",
    "Skill5_Meca_RollingSmash_Down",
    "Skill5_Fighter_DownHit",
    "Skill5_Fighter_BloodyBerserker",
    "Skill5_Fighter_PowerDash",
    "Skill5_Atalanta_Talaria_StartEffect",
    "Skill5_Atalanta_Talaria_EndEffect",
    "Skill5_Atalanta_Talaria_KeepEffect",
    "Skill5_Atalanta_SummonArcuda_Effect",
    "Skill5_Acher_Evade_ShotEffect",
    "Skill5_Acher_EvadeShot2",
    "Skill5_Acher_EvadeShot3",
    "Skill5_Acher_EvadeShot4",
    "Skill5ArcherThubderRoopShot2",
    "Skill5ArcherCircleTrap1",
    "Skill5ArcherCircleTrapHit",
    "Skill5_Knight_CrescentMoon1",
    "Skill5_Knight_CrescentMoon2",
    "Skill5_Knight_SaintBlade1",
    "Skill5_Knight_SaintBlade2",
    "Skill5KnightHolyBenedicHand1",
    "Skill5KnightHolyBenedicHand2",
    "Skill5_Knight_HolyBenedic",
    "Skill5_Knight_HolyBenedic2",
    "Skill5PriestessPiercingIce1",
    "Skill5PriestessPiercingIce2",
    "Skill5PriestessPiercingIceHit",
    "Skill5PriestessRamielHit1",
    "Skill5PriestessRamielHand",
    "Skill5PriestessRamielStart",
    "Skill5PriestessRamielEnd",
    "Skill5PriestessRamiel",
    "S5_Pr_BlessingKrishna_Effect",
    "S5_Pr_BlessingKrishna",
    "Skill5MagicianPrimaIgnisShot",
    "Skill5_Atalanta_Galaxy_CoupEffect",
    "Skill5AtalantaGalaxyCoup",
    "Skill5AtalantaSnippyFearShot",
    "Stingger",
    "RunningHit",
    "Wisp1",
    "Wisp2",
    "VenomThrone",
    "Alas",
    "SoulShock",
    "SoreSword",
    "BeatUp",
    "Inpes",
    "Blind",
    "FrostWindBegin",
    "FrostWindAttack",
    "PollutedBegin",
    "PollutedAttack",
    "PastingShadowBegin",
    "PastingShadowAttack",
    "ShadowBomb",
    "RisingSlash1",
    "RisingSlash2",
    "ViolenceStab1",
    "ViolenceStab2",
    "ViolenceStab3",
    "Storm",
    "DarkBolt",
    "DarkBoltHit",
    "DarkWave1",
    "DarkWave2",
    "DarkWaveHit",
    "CurseLazy1",
    "CurseLazy2",
    "SpiritualFlare",
    "SoulManacle",
    "ChasingHunt",
    "MigalStart",
    "MigalEnd",
    "MigalMember",
    "RainMaker1",
    "RainMaker2",
    "LandOfGhost1",
    "LandOfGhost2",
    "Haunt1",
    "Haunt2",
    "Scratch1",
    "Scratch2",
    "ScratchAura",
    "RecallBloodyKnight",
    "JudgementStart",
    "JudgementHit",
    "MidrandaStart",
    "MidrandaEnd",
    "MidrandaMember",
    "MourningOfPreyStart",
    "MourningOfPreyHit",
    "CreedStart",
    "CreedKeep",
    "PressOfDeity1",
    "PressOfDeity2",
    "GhostyNail1",
    "GhostyNail2",
    "HighLevelUserMerit_Star",
    "DraxosBody",
    "DraxosHit",
    "DraxosSkill1",
    "DraxosSkill2",
    "IeliteHit",
    "IeliteSkill",
    "IsoldierSkill",
    "ItechnicianSkill",
    "LengineerSkill",
    "LguardianSkill",
    "LtechnicianSkill",
    "LizardBigmamaSkill",
    "LizardCommanderHit",
    "LizardCommanderSkill",
    "LizardDoctorSkill",
    "LizardElderHit",
    "LizardElderSkill",
    "LizardPapaSkill",
    "LizardSoldierSkill",
    "AceroHit",
    "AceroStart",
    "AceroSkill",
    "ChalybsStart",
    "ChalybsHit",
    "ChalybsSkill",
    "GreedyStart",
    "GreedyBody",
    "GreedyHit1",
    "GreedyHit2",
    "GreedySkill",
    "NihilHit",
    "NihilSkill",
    "RGuardHit",
    "RGuardSkill",
    "DMysteryParticle1",
    "DMysteryParticle2",
    "DMysterySkill",
    "MonsterIgnisHit",
    "MonsterIgnisSkill",
    "MonsterNajanHit",
    "MonsterNajanHitEffect",
    "MonsterNajanSkill1",
    "MonsterNajanSkill2",
    "CriosHit",
    "CriosSkill",
    "WLordSkill1",
    "WLordSkill2",
    "WLordDead",
    "MonsterMidrandaUpperArm",
    "MonsterMidrandaPelvis",
    "MonsterMidrandaHand",
    "MonsterMidrandaHit1",
    "MonsterMidrandaHit2",
    "MonsterMidrandaSkill",
    "AgingEffect21",
    "AgingEffect22",
    "AgingEffect23",
    "AgingEffect24",
    "AgingEffect25",
    "ArhdyraHit",
    "ArhdyraBody",
    "ArhdyraSkill",
    "DeyHit",
    "DeySkill",
    "DeyStart",
    "FaugnBody",
    "FaugnHit",
    "FaugnSkill",
    "GurkobHit",
    "GurkobStart",
    "KoonHit",
    "KoonSkill",
    "ShathlaHit",
    "ShathlaSkill",
    "ShathlaStart",
    "YagdithaBody",
    "YagdithaHit1",
    "YagdithaHit2",
    "YagdithaSkill",
    "YagdithaStart",
    "HammerAttack",
    "Skill1_MartialArtist_LowKick",
    "Skill1_MartialArtist_D_Backspin_Blow",
    "Skill1_MartialArtist_HyperStraight",
    "Skill2_MartialArtist_RageUp_Start",
    "Skill2_MartialArtist_RageUp_End",
    "Skill2_MartialArtist_RageUp_Keep",
    "Skill2_MartialArtist_Patriot_Start",
    "Skill2_MartialArtist_Patriot_Hit",
    "Skill2_MartialArtist_RushElbow_Hit",
    "Skill3_MartialArtist_I_Bulk_Up_Start",
    "Skill3_MartialArtist_I_Bulk_Up_Keep",
    "Skill3_MartialArtist_Jumping_HeelKick1",
    "Skill3_MartialArtist_Jumping_HeelKick2",
    "Skill3_MartialArtist_WarCry_Start",
    "Skill3_MartialArtist_WarCry_Hit",
    "Skill3_MartialArtist_WarCry_Keep",
    "Skill3_MartialArtist_TigerCannon_Start",
    "Skill3_MartialArtist_TigerCannon_Hit",
    "Skill4_MartialArtist_Combination_Jab",
    "Skill4_MartialArtist_Combination_Uppercut",
    "Skill4_MartialArtist_Combination_Straight",
    "Skill4_MartialArtist_TyphoonHit1",
    "Skill4_MartialArtist_TyphoonHit2",
    "Skill4_MartialArtist_BodyCheckHit1",
    "Skill4_MartialArtist_BodyCheckHit2",
    "Skill4_MartialArtist_Steelers",
    "Skill5_MartialArtist_HuntingHawkHit1",
    "Skill5_MartialArtist_HuntingHawkHit2",
    "Skill5_MartialArtist_HuntingHawkHit3",
    "Skill5_MartialArtist_LineBreakingHit1",
    "Skill5_MartialArtist_LineBreakingHit2",
    "Skill5_MartialArtist_HardTrainingStart",
    "Skill5_MartialArtist_HardTrainingKeep",
};
// These come from another folder, game\scripts\particles, and are loaded after all of kScripts, so
// they close the store's list.
const char* const kResultScripts[] = {
    "DefenseInfo",
    "BlockInfo",
    "EvadeInfo",
    "CriticalInfo",
};

// Runs the load, the step and the draw of all the effect systems against a temporary game folder.
// Two logs record what happened: trace receives the name of each system as it runs, through the
// global hook, and log receives the entries that the recording effects and physics objects write
// about themselves. The guards give the settings known values and hold on to the globals that a
// load reaches. Members are destroyed in reverse order of declaration, so their order matters:
// whatever a later member touches while it is torn down must be declared above it.
class EffectSystemsTest : public BillboardFixture {
  protected:
    std::vector<std::string> log; // before the guards: the effects they delete write into it
    // Declared above traceLog, which points the global at it, so the pointer is withdrawn before
    // the vector is destroyed.
    std::vector<std::string> trace;
    // The systems report their steps through this hook, so a test sees their order without
    // replacing any of them.
    testing_support::ScopedValue<void (*)(const char*)> traceHook{EffectSystemsTrace, RecordStep};
    testing_support::ScopedValue<std::vector<std::string>*> traceLog{TraceLog, &trace};
    // Effects are drawn unless a test turns the switch off.
    testing_support::ScopedValue<int32_t> effectsSwitch{SettingsWindow::Options[SET_EFFECTS].applied, 1};
    // Quality 0 is one of the two at which the screen effect's data load, so tests get the full
    // load unless they choose otherwise.
    testing_support::ScopedValue<int32_t> quality{SettingsWindow::Options[SET_TEXTURE_QUALITY].applied, 0};
    // The hit count images, the party panel and the party tab page lie outside the effect store,
    // so each has a guard of its own against what a whole load writes.
    testing_support::ScopedBytes<int32_t[2]> hitCount{HitCountImages};
    testing_support::ScopedBytes<sPARTY_PANEL> partyPanel{PartyPanel};
    testing_support::ScopedBytes<sPARTY_TAB_PAGE> partyTab{PartyTabPage};
    // The capture is taken now, when the member is built, and the saved state is put back when the
    // test ends.
    testing_support::OnExit clanInput{[on = IsClanChatInputOn()] { SetClanChatInputOn(on); }};
    particle_test::ScopedParticleScripts scripts;
    // The game's own room for the interface's images: a load of the whole sample's effect data
    // registers more than the billboards' small set holds.
    particle_test::ScopedImageMaterials gameImages{IMAGE_MATERIALS_MAX};
    testing_support::OnExit models{[] {
        // The models a load made go with the test.
        for (smMODEL*& m : EffectObjects.models) {
            delete m;
            m = nullptr;
        }
        delete EffectObjects.missileModel;
        // The pointer is a global that outlives the test; left dangling, it could be deleted a
        // second time.
        EffectObjects.missileModel = nullptr;
    }};
    ScopedEffectState effects; // last: emptied first when the test ends

    // Clears the trace first, so the result holds the steps of this run alone, whatever setup ran
    // before. It returns a copy, because the next call empties the member.
    std::vector<std::string> Traced(const std::function<void()>& run) {
        trace.clear();
        run();
        return trace;
    }
    // The lines of a log (the debug log unless named) naming a file.
    int LogLines(const std::string& file, const char* log = "debug.log") {
        // A log that has not been written yet counts as no lines, so a test may ask before
        // anything was logged.
        if (!game.dir().exists(log)) return 0;
        std::istringstream in(game.dir().read(log));
        int n = 0;
        // Counts lines, not occurrences: a line that names the file twice still adds 1.
        for (std::string line; std::getline(in, line);)
            n += line.find(file) != std::string::npos;
        return n;
    }
    // Copies a folder of the sample game folder into the test's.
    void CopySample(const char* folder) {
        // The target folder is made first so that the copy merges the sample's contents into it.
        fs::create_directories(game.dir().file(folder));
        // Files the test already wrote are replaced; without overwrite_existing the copy would
        // throw on the first one that is there.
        fs::copy(fs::path(GAME_DATA_DIR) / folder, game.dir().file(folder),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Makes the smallest data the screen effect can load and draw: one picture, one image set and
    // one animation of a single key.
    void WriteFlame() {
        game.dir().write("effect/etc/flame/flame1.bmp",
                         image_files::Bmp(4, 4, [](int, int) { return 0xFF8000u; }));
        // Both sections share one file, so it serves as image set and as animation, and DataFile
        // links the second to the first. With Count=1 the name flame.bmp stands for the picture
        // flame1.bmp, the number going before the extension.
        game.dir().write("effect/etc/flame.ini",
                         "[IMAGE]\nName=Effect\\Etc\\Flame\\flame.bmp\nCount=1\n"
                         "[ANIMATION]\nDataFile=Flame.ini\nImageNum=0\nDelay=1\nBlendValue=255\n");
    }
};

TEST_F(EffectSystemsTest, AStepRunsEverySystemInItsOrderAndTheEffectMasterOnce) {
    // The store owns the effect once it is in a slot and deletes it in the end, so the test does
    // not.
    EffectObjects.unsorted[0] = new RecordingEffect(&log, "effect");
    AddPhysicsObject(new RecordingPhysics(&log));
    const std::vector<std::string> order = {"types",  "master",    "objects", "physics",
                                            "screen", "particles", "sky",     "pets"};
    EXPECT_EQ(Traced([] { MainEffectSystems(); }), order);
    // Checked before the two further steps below, which add entries to the same log. One entry
    // each shows that a step runs every object once.
    EXPECT_EQ(log, (std::vector<std::string>{"effect.main", "physics.main"}));
    const auto two = Traced([] {
        MainEffectSystems();
        MainEffectSystems();
    });
    // Two steps must give two master entries, one for each step.
    EXPECT_EQ(std::count(two.begin(), two.end(), "master"), 2);
}

TEST_F(EffectSystemsTest, WithTheEffectsSwitchOffObjectsRunUnseenWhileScriptsAndPetsStillDraw) {
    game.dir().write("effect/particle/white.bmp", image_files::Bmp(4, 4, [](int, int) { return 0xFFFFFFu; }));
    MainParticleScripts.store.AddScript(
        particle_test::OneSequence("Texture = \"white.bmp\"\nNumParticles = 1\nLoops = 1\nEmitRate = 70\n"
                                   "Lifetime = 50\nInitial Size = 2")
            .c_str(),
        "glow");
    // The emitter stands 50 * kMap ahead of the view at the origin, so that its particle is in the
    // picture.
    ASSERT_GE(StartParticleScript("glow", 0, 0, 50 * kMap, 0.0f), 0);
    auto* effect = new RecordingEffect(&log, "effect");
    // A sorted slot is used here, while the step test uses an unsorted one, so both lists are
    // covered between them.
    EffectObjects.sorted[0] = effect;
    // The systems step before the first draw so that the emitter has its one particle out when the
    // triangles are counted.
    MainEffectSystems();
    MainEffectSystems();
    const struct {
        int on;
        std::vector<std::string> order;
        bool drawn;
    } cases[] = {{1, {"types", "objects", "particles", "pets"}, true},
                 {0, {"types", "particles", "pets"}, false}};
    for (const auto& c : cases) {
        SettingsWindow::Options[SET_EFFECTS].applied = c.on;
        // Drops the entries of the steps above and of the previous case, so one draw is one entry.
        log.clear();
        plat::D3D9SetRecording(device.dev, true);
        EXPECT_EQ(Traced([] { DrawEffectSystems(0, 0, 0, 0, 0, 0); }), c.order);
        EXPECT_EQ(Calls(log, ".draw").size(), c.drawn ? 1u : 0u) << "switch " << c.on;
        // One particle is one quad of two triangles. The recording effect only writes to its log,
        // so it adds nothing to the count when the switch is on.
        EXPECT_EQ(Triangles(plat::D3D9Records(device.dev)), 2) << "the script's particle either way";
    }
    log.clear();
    // The last case left the switch at 0. The effect must still be stepped, so that objects go on
    // ageing while they are not shown.
    MainEffectSystems();
    EXPECT_EQ(Calls(log, ".main"), std::vector<std::string>{"effect"}) << "stepped with the switch off";
}

TEST_F(EffectSystemsTest, TheLoadRunsInItsOrderAndLeavesNothingThatRanBefore) {
    // What follows fills each place that can hold something running: both object lists, a started
    // group, a group never started, the physics list and the script emitters. The load has to
    // empty them all.
    EffectObjects.sorted[3] = new RecordingEffect(&log, "sorted");
    EffectObjects.unsorted[9] = new RecordingEffect(&log, "unsorted");
    // On an empty store this finds a group below 7, so it stays apart from the one filled by hand
    // further down and is emptied before it.
    EffectObjectGroup& group = EffectObjects.groups[FindFreeGroup()];
    group.Add(new RecordingEffect(&log, "member"), 20);
    group.Start();
    // This group has a member but is never started. Clearing only the active groups would leave
    // the member behind.
    EffectObjects.groups[7].Add(new RecordingEffect(&log, "waiting"), 0);
    AddPhysicsObject(new RecordingPhysics(&log));
    game.dir().write("effect/particle/white.bmp", image_files::Bmp(4, 4, [](int, int) { return 0xFFFFFFu; }));
    MainParticleScripts.store.AddScript(
        particle_test::OneSequence("Texture = \"white.bmp\"\nNumParticles = 1\nLoops = 1\nLifetime = 50")
            .c_str(),
        "s");
    const int emitter = StartParticleScript("s", 0, 0, 0, 0.0f);
    ASSERT_GE(emitter, 0);
    // One update gets the emitter going, so the load meets a running script and not just a fresh
    // one.
    MainParticleScripts.Update();

    const std::vector<std::string> order = {"images",  "animations", "screen",    "objects",
                                            "physics", "interface",  "particles", "sky"};
    EXPECT_EQ(Traced([] { EXPECT_EQ(LoadEffectData(), 1); }), order);
    // The log gives the order of deletion: the sorted list, the unsorted list, the groups by
    // index, and last the physics objects. It agrees with the trace, where objects come before
    // physics.
    EXPECT_EQ(Calls(log, ".deleted"),
              (std::vector<std::string>{"sorted", "unsorted", "member", "waiting", "physics"}));
    EXPECT_EQ(CountPhysicsObjects(), 0);
    // The handle from before the load must not be taken for a live emitter afterwards.
    EXPECT_FALSE(IsParticleScriptAlive(emitter));
    for (EffectObjectGroup& g : EffectObjects.groups)
        EXPECT_FALSE(g.active);
}

TEST_F(EffectSystemsTest, TheScreenEffectsDataLoadOnlyAtTheTwoHigherTextureQualities) {
    WriteFlame();
    for (int q : {0, 1, 2, 3}) {
        // Without the reset, what quality 1 loaded would still be there at quality 2 and look like
        // a load.
        ScreenEffect.ResetPrimitive();
        SettingsWindow::Options[SET_TEXTURE_QUALITY].applied = q;
        const auto steps = Traced([] { LoadEffectData(); });
        // Of the four qualities, 0 and 1 load the data; 2 and 3 skip the step, so "screen" is
        // absent from the trace as well.
        const bool loaded = q <= 1;
        EXPECT_EQ(ScreenEffect.store.animationCount, loaded ? 1 : 0) << "quality " << q;
        // Row 0 is the first image set in the store, and -1 means the name was not found.
        EXPECT_EQ(ScreenEffect.store.FindImageSet("Flame.ini"), loaded ? 0 : -1) << "quality " << q;
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "screen"), loaded ? 1 : 0) << "quality " << q;
        plat::D3D9SetRecording(device.dev, true);
        // The effect is started at all four qualities. Without data the draw must cope with that
        // and submit nothing; with data it submits one record.
        ScreenEffect.Start(0, 350);
        DrawScreenEffect();
        EXPECT_EQ(plat::D3D9Records(device.dev).size(), loaded ? 1u : 0u) << "quality " << q;
    }
}

TEST_F(EffectSystemsTest, TheAnimationStoreTakesTheFirstHundredListedFilesThatLoad) {
    // The names come from the load's own list here, so this test concerns the limit; the order of
    // the list is checked against kAnimations in the last test.
    for (const char* file : EffectAnimationFiles) {
        std::string path = file;
        // The list uses backslashes, while the test folder is written with forward slashes.
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        game.dir().write(path, "[ANIMATION]\nImageNum=0\nDelay=1\nBlendValue=1\n");
    }
    LoadEffectData();
    EXPECT_EQ(EffectImages.animationCount, EFFECT_ANIMATION_MAX);
    // Meteo2 takes the last free row, and the files listed after it are refused.
    EXPECT_GE(EffectImages.FindAnimation("Meteo2.ini"), 0);
    for (const char* refused : {"RBlackHole.ini", "ParticleMeteo1_red.ini", "ParticleWitchLord1.ini",
                                "ParticleWitchLord2.ini", "Meteo4.ini"})
        EXPECT_EQ(EffectImages.FindAnimation(refused), -1) << refused;

    // A file that does not load takes no row: the ones after it move up.
    game.dir().write("Effect/AnimationData/Gas1.ini", "[ANIMATION]\nImageNum=0\n");
    // The store is filled afresh on each load: Gas1 had a row after the first one and must have
    // none now.
    LoadEffectData();
    EXPECT_EQ(EffectImages.FindAnimation("Gas1.ini"), -1);
    // Every file after Gas1 moves up one row, so RBlackHole, the first one refused before, gets
    // the last row. The next file still finds the store full.
    EXPECT_EQ(EffectImages.FindAnimation("RBlackHole.ini"), EFFECT_ANIMATION_MAX - 1);
    EXPECT_EQ(EffectImages.FindAnimation("ParticleMeteo1_red.ini"), -1);
}

TEST_F(EffectSystemsTest, AListedFileTheFolderLacksIsLoggedOnceForTheProcess) {
    // The list of reported files lasts as long as the process, so files reported by earlier tests
    // are forgotten first.
    ForgetReportedEffectFiles();
    // The address of the running test makes a path that no real list contains and that no other
    // line in the logs is likely to hold.
    const std::string unique =
        "Effect\\Nowhere\\" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".ini";
    // The answer is false both times, as the file is missing both times; only the first call
    // writes a line.
    EXPECT_FALSE(NoteEffectFile(unique.c_str()));
    EXPECT_FALSE(NoteEffectFile(unique.c_str()));
    EXPECT_EQ(LogLines(unique), 1);
    EXPECT_TRUE(EffectFileReported(unique));
    // The error log has one line for all of them, naming the first.
    EXPECT_EQ(LogLines("Effect files are missing", "error.log"), 1);
    // This path is the first one missing since the list was cleared, so it is the one the error
    // log names.
    EXPECT_EQ(LogLines(unique, "error.log"), 1);

    // The console is captured around the load alone, because the two calls above may print lines
    // of their own.
    testing::internal::CaptureStdout();
    LoadEffectData();
    const std::string echoed = testing::internal::GetCapturedStdout();
    // On the console the load's missing files are one line, their count; the file names each.
    EXPECT_EQ(echoed.find("Effect file missing"), std::string::npos) << echoed;
    const size_t counted = echoed.find("effect files missing from the game folder");
    EXPECT_NE(counted, std::string::npos) << echoed;
    // Searching from just past the first match shows that the count is printed once and not once
    // for each list.
    EXPECT_EQ(echoed.find("effect files missing from the game folder", counted + 1), std::string::npos);
    // ("CriticalHit22.ini" of the animation list ends in the same name.)
    const int first = LogLines("ImageData\\Hit22.ini");
    EXPECT_LE(first, 1);
    // The lookup ignores letter case: the path is asked for here in a different spelling from the
    // listed one.
    EXPECT_TRUE(EffectFileReported("effect\\imagedata\\HIT22.ini"));
    // The second load misses the same files again, but they are already reported, so neither log
    // grows.
    LoadEffectData();
    EXPECT_EQ(LogLines("ImageData\\Hit22.ini"), first) << "not again at the next load";
    EXPECT_EQ(LogLines("Effect files are missing", "error.log"), 1) << "one line for all";
}

TEST_F(EffectSystemsTest, TheSampleGameFolderGivesTheEffectsTheirData) {
    // Only the effect folder is copied, so the checks below rest on that folder's own files.
    CopySample("effect");
    LoadEffectData();
    for (const char* name : {"NormalHit1.ini", "CriticalHit1.ini", "Light1.ini", "dust1.ini", "Blood1.ini",
                             "ReturnParticle1.ini", "Return1.ini", "LevelUp.ini", "LevelUp1Left.ini",
                             "LevelUp1Right.ini", "LevelUpParticle1.ini", "LevelUpLight1.ini",
                             "CriticalHit21.ini", "CriticalHit22.ini", "Bandi1.ini"}) {
        const int a = EffectImages.FindAnimation(name);
        // The index is used on the next line, so a missing animation has to stop the test here.
        ASSERT_GE(a, 0) << name;
        // An animation can load while the image set it names does not; it would then have nothing
        // to show.
        EXPECT_GE(EffectImages.AnimationImage(a), 0) << name << " shows a loaded image set";
        HoPrimitiveBillboard b;
        // Starting a billboard tries the whole path from the name through the animation to its
        // images.
        EXPECT_EQ(b.StartSized(0, 0, 100 * kMap, 10, 10, name, EFFECT_PLAY_ONCE), 1) << name;
    }
    for (int i = 0; i < EFFECT_PARTICLE_TEXTURES; ++i) {
        const int texture = EffectObjects.particleTextures[i];
        // The texture indexes the material array below, so a texture that failed to load must stop
        // the test first.
        ASSERT_GE(texture, 0) << "particle texture " << i;
        // The two dark ones darken what lies behind; the rest light it.
        EXPECT_EQ(ImageMaterials->materials[texture].blendType, i < 7 ? 4 : 3) << "particle texture " << i;
    }
    ASSERT_NE(EffectObjects.models[0], nullptr) << "the game-start model";
    // End frames share their index with the models, so endFrames[i] belongs to models[i].
    EXPECT_EQ(EffectObjects.endFrames[0], 150);
    EXPECT_EQ(EffectObjects.models[0]->materials->materials[0].blendType, 4);
    ASSERT_NE(EffectObjects.models[1], nullptr) << "a class skill's model, the ground pike";
    EXPECT_EQ(EffectObjects.endFrames[1], 30);
    ASSERT_NE(EffectObjects.models[11], nullptr) << "a monster's model";
    EXPECT_EQ(EffectObjects.endFrames[11], 30);
    // The fixture's quality of 0 lets the screen effect load, and the sample holds one animation
    // for it.
    EXPECT_EQ(ScreenEffect.store.animationCount, 1);
    // The companion birds: each skeleton with the root bone the bird poses, each drawn model with
    // its last frame.
    const struct { int skeleton, drawn, endFrame; } birds[] = {{4, 5, 120}, {14, 15, 210}, {25, 26, 120}};
    for (const auto& b : birds) {
        ASSERT_NE(EffectObjects.models[b.skeleton], nullptr) << b.skeleton;
        // The bone is looked up by name, so a skeleton that loads without this mesh could not be
        // posed.
        EXPECT_NE(EffectObjects.models[b.skeleton]->FindMesh("Bip01"), nullptr) << b.skeleton;
        ASSERT_NE(EffectObjects.models[b.drawn], nullptr) << b.drawn;
        EXPECT_EQ(EffectObjects.endFrames[b.drawn], b.endFrame) << b.drawn;
    }
}

TEST_F(EffectSystemsTest, EveryListedFileLoadsIntoItsRowInTheListedOrder) {
    auto write = [this](std::string path, const std::string& text) {
        for (char& ch : path)
            if (ch == '\\') ch = '/';
        game.dir().write(path, text);
    };
    // An empty [IMAGE] section is enough for a row, which keeps this test about order and spelling
    // and not about pictures.
    for (const char* name : kImageSets)
        write(std::string("Effect\\ImageData\\") + name + ".ini", "[IMAGE]\n");
    // Every listed animation is written, including the ones past the limit, so it is the store's
    // room and not a missing file that ends the list.
    for (const char* name : kAnimations)
        write(std::string("Effect\\AnimationData\\") + name + ".ini",
              "[ANIMATION]\nImageNum=0\nDelay=1\nBlendValue=1\n");
    // All the scripts share one text, so the names compared at the end can only come from the file
    // names.
    const std::string script =
        particle_test::OneSequence("Texture = \"white.bmp\"\nNumParticles = 1\nLoops = 1\nLifetime = 50");
    for (const char* name : kScripts)
        write(std::string("Effect\\Particle\\Script\\") + name + ".part", script);
    for (const char* name : kResultScripts)
        write(std::string("game\\scripts\\particles\\") + name + ".part", script);
    LoadEffectData();

    // SkillTripleImpactHit is listed twice and takes a row each time; merging the two would make
    // the count one short. Asserting the count first also keeps the loop inside kImageSets.
    ASSERT_EQ(EffectImages.imageSetCount, int(std::size(kImageSets)));
    for (int i = 0; i < EffectImages.imageSetCount; ++i)
        EXPECT_EQ(std::string(EffectImages.imageSets[i].name), std::string(kImageSets[i]) + ".ini")
            << "row " << i;
    // The store's room ends the animation list early.
    ASSERT_EQ(EffectImages.animationCount, EFFECT_ANIMATION_MAX);
    // The count is smaller than kAnimations, so each index is valid in both arrays.
    for (int i = 0; i < EffectImages.animationCount; ++i)
        EXPECT_EQ(std::string(EffectImages.animations[i].name), std::string(kAnimations[i]) + ".ini")
            << "row " << i;
    // The store keeps both folders' scripts in one list, so the expected names are joined in the
    // order they load.
    std::vector<std::string> expected(std::begin(kScripts), std::end(kScripts));
    expected.insert(expected.end(), std::begin(kResultScripts), std::end(kResultScripts));
    std::vector<std::string> loaded;
    for (const CompiledParticleScript& s : MainParticleScripts.store.scripts)
        loaded.push_back(s.name);
    // Comparing whole vectors catches a script that is missing, added, moved or misspelt.
    EXPECT_EQ(loaded, expected);
}

} // namespace
} // namespace effect_test
