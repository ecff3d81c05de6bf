#!/usr/bin/env python3
"""Writes the sample effect data the classes' skill effects load through the effect-data load
lists: particle scripts, image sets with their animations, and the small models of the
[3DANIMATION] files, each class in its own colours and shapes so that a cast or a hit shows whose
it is:

  Fighter         red-orange sparks bursting outward        Knight          white-gold rings and glows
  Mechanician     electric cyan streaks                     Magician        deep blue glows rising
  Archer          green streaks flying out                  Priestess       pink flakes rising
  Pikeman         violet rings spreading on the ground      Assassin        magenta slashes
  Atalanta        golden flakes                             Shaman          sea-green smoke
  Martial artist  amber shock rings

  effect/particle/script/<name>.part              a particle system: one burst (a name ending in
                                                  Keep or Member, a shot's trail or a script kept on
                                                  a character keeps emitting while it lives)
  effect/imagedata/<set>.ini, <set>/fN.tga        three frames of the class's picture
  effect/animationdata/<anim>.ini                 the frames of a set, growing and fading
  effect/objanimationdata/<folder>/<name>.ini     a [3DANIMATION] of a ring of panels that rises
  and .ase, .tga                                  and widens (a model file named as such is written
                                                  as the model alone)
  effect/assaeffect/classskill_images/<name>      pictures the skills' effects ask for by bare name
  effect/assaeffect/classskill/<name>.ase, .tga   plain models they place by bare name (still rings)
  weapons/<name>.ase, .tga                        the still ring a running shield skill shows in
                                                  place of the shield

The particle scripts draw with the textures of effect/particle/ (tools/make_particles.py). Run once
when the samples change; the outputs are committed. Usage: make_class_skill_effect_samples.py [data]
"""
import math
import os
import sys

from make_effect_images import glow, ini, listed, ring, rgba, shade, splash, star, streak, write_picture
from make_sample_models import TICKS, material_list, mesh_block, node_tm, scene
from sample_files import write_bmp, write_text

# name, main colour, second colour, particle texture, particle shape, picture shape
STYLES = {
    1: ("Fighter", (255, 90, 40), (255, 210, 80), "spark.bmp", "burst", "star"),
    2: ("Mechanician", (80, 220, 255), (220, 250, 255), "streak.bmp", "streaks", "bolt"),
    3: ("Archer", (120, 255, 90), (230, 255, 160), "streak.bmp", "fan", "streak"),
    4: ("Pikeman", (190, 90, 255), (240, 200, 255), "ring.bmp", "ground", "ring"),
    5: ("Atalanta", (255, 215, 60), (255, 250, 200), "flake.bmp", "burst", "star"),
    6: ("Knight", (255, 245, 190), (255, 200, 90), "ring.bmp", "ground", "ring"),
    7: ("Magician", (80, 110, 255), (180, 200, 255), "glow.bmp", "column", "glow"),
    8: ("Priestess", (255, 140, 210), (255, 235, 250), "flake.bmp", "column", "glow"),
    9: ("Assassin", (230, 40, 200), (255, 180, 240), "streak.bmp", "streaks", "slash"),
    10: ("Shaman", (40, 230, 150), (170, 255, 210), "glow.bmp", "smoke", "splash"),
    11: ("Martial artist", (255, 160, 20), (255, 230, 150), "ring.bmp", "ground", "ring"),
}

# The load-list files each class's skill effects start, relative to the game folder's Effect folder.
# The load-list files each class's skill effects start, relative to the game folder's Effect folder.
CLASS_FILES = {
    1: [  # Fighter
        "AnimationData/SkillMotalBlowHit.ini", "AnimationData/SkillRageofZecram1.ini",
        "AnimationData/SkillRoarLineParticle1.ini", "AnimationData/SkillRoarParticle1.ini",
        "AnimationData/SkillRoundImpactHit.ini", "AnimationData/SkillRoundImpactParticle.ini",
        "AnimationData/SkillTripleImpactHit.ini", "AnimationData/SkillTripleImpactParticle.ini",
        "AnimationData/SkillZecram1.ini", "AnimationData/Tail1.ini", "AnimationData/Tail2.ini",
        "ImageData/SkillRageofZecram1.ini", "ImageData/SkillRoarLineParticle1.ini",
        "ImageData/SkillRoarParticle1.ini", "ImageData/SkillRoundImpactHit.ini",
        "ImageData/SkillRoundImpactParticle.ini", "ImageData/SkillTripleImpactHit.ini",
        "ImageData/SkillTripleImpactParticle.ini", "ImageData/SkillZecram1.ini", "ImageData/Tail1.ini",
        "ObjAnimationData/BrutalSwing/BrutalSwing1.ini", "ObjAnimationData/BrutalSwing/BrutalSwing2.ini",
        "ObjAnimationData/Roar/Roar.ini", "Particle/Script/Skill2FighterRoar1.part",
        "Particle/Script/Skill3FighterBoneSmash1.part", "Particle/Script/Skill3FighterConcentration1.part",
        "Particle/Script/Skill3FighterSwiftAxe1.part", "Particle/Script/Skill3Hit1.part",
        "Particle/Script/Skill3Hit2.part", "Particle/Script/Skill3Hit3.part", "Particle/Script/Skill3Hit4.part",
        "Particle/Script/Skill3Hit5.part", "Particle/Script/Skill3Hit6.part", "Particle/Script/Skill3Hit7.part",
        "Particle/Script/Skill4Betserker.part", "Particle/Script/Skill5_Fighter_BloodyBerserker.part",
        "Particle/Script/Skill5_Fighter_DownHit.part", "Particle/Script/Skill5_Fighter_PowerDash.part",
    ],
    2: [  # Mechanician
        "AnimationData/AutomationLeft.ini", "AnimationData/AutomationRight.ini", "AnimationData/Blur1.ini",
        "AnimationData/MaximizeLeft.ini", "AnimationData/MaximizeRight.ini", "AnimationData/MechanicBomb1.ini",
        "AnimationData/MechanicBomb2.ini", "AnimationData/PhysicalAbsorbParticle1.ini", "AnimationData/Power3.ini",
        "AnimationData/Pung1.ini", "AnimationData/SkillExtremeShieldBig.ini",
        "AnimationData/SkillExtremeShieldParticle.ini", "AnimationData/SkillExtremeShieldSmall.ini",
        "AnimationData/SkillMechanicBombDust1.ini", "AnimationData/SkillPhysicalAbsorb1.ini",
        "AnimationData/SkillSpark1.ini", "AnimationData/SkillSpark2.ini", "AnimationData/SkillSpark3.ini",
        "AnimationData/SkillSpark4.ini", "AnimationData/Skill_Land_Mining_Effect1.ini",
        "AnimationData/Skill_Land_Mining_Effect2.ini", "ImageData/AutomationLeft.ini",
        "ImageData/AutomationRight.ini", "ImageData/Blur1.ini", "ImageData/MaximizeLeft.ini",
        "ImageData/MaximizeRight.ini", "ImageData/PhysicalAbsorbParticle1.ini", "ImageData/Power3.ini",
        "ImageData/Pung1.ini", "ImageData/SkillExtremeShieldBig.ini", "ImageData/SkillExtremeShieldParticle.ini",
        "ImageData/SkillExtremeShieldSmall.ini", "ImageData/SkillMechanicBombDust1.ini",
        "ImageData/SkillPhysicalAbsorb1.ini", "ImageData/SkillSpark1.ini", "ImageData/SkillSpark2.ini",
        "ObjAnimationData/MechanicBomb/MechanicBomb.ini", "ObjAnimationData/Missile/Mis.ase",
        "ObjAnimationData/PhysicalAbsorb/PhysicalAbsorb.ini", "Particle/Script/Bam.part",
        "Particle/Script/Skill3MechanicianMetalArmor.part", "Particle/Script/Skill3MechanicianSparkShield.part",
        "Particle/Script/Skill3MechanicianSparkShield1.part", "Particle/Script/Skill4ImpulsionHit1.part",
        "Particle/Script/Skill4ImpulsionLight.part", "Particle/Script/Skill5_Meca_RollingSmash_Down.part",
        "Particle/Script/Skill5_Meca_RollingSmash_Hit.part", "Particle/Script/Skill5_Mecanician_HyperSonic1.part",
        "Particle/Script/Skill5_Mecanician_HyperSonic2.part", "Particle/Script/Skill5_Mecanician_LandMining.part",
        "Particle/Script/magneticShot.part", "Particle/Script/magneticlight.part",
    ],
    3: [  # Archer
        "AnimationData/CircleTrap.ini", "AnimationData/RBlackHole.ini", "AnimationData/ScoutHawkGate.ini",
        "AnimationData/ScoutHawkLight.ini", "AnimationData/SkillArrowOfRage1.ini",
        "AnimationData/SkillPerfectAim1.ini", "AnimationData/SkillPerfectAim2.ini", "AnimationData/ThunderRoop2.ini",
        "ImageData/CircleTrap.ini", "ImageData/ScoutHawkGate.ini", "ImageData/ScoutHawkLight.ini",
        "ImageData/SkillPerfectAim1.ini", "ImageData/SkillPerfectAim2.ini", "ImageData/ThunderRoop.ini",
        "ImageData/rblackhole.ini", "ObjAnimationData/ArrowRage/ArrowRage.ini",
        "ObjAnimationData/Avalanche/avalanche.ini", "ObjAnimationData/WindArrow/WindArrow.ini",
        "Particle/Script/Skill3ArcherBombShot1.part", "Particle/Script/Skill3ArcherBombShotHit1.part",
        "Particle/Script/Skill3ArcherBombShotHit2.part", "Particle/Script/Skill3ArcherGoldenFalcon1.part",
        "Particle/Script/Skill3ArcherGoldenFalcon2.part", "Particle/Script/Skill4PhoenixShot.part",
        "Particle/Script/Skill5ArcherCircleTrap1.part", "Particle/Script/Skill5ArcherCircleTrapHit.part",
        "Particle/Script/Skill5ArcherThubderRoopShot2.part", "Particle/Script/Skill5_Acher_EvadeShot2.part",
        "Particle/Script/Skill5_Acher_EvadeShot3.part", "Particle/Script/Skill5_Acher_EvadeShot4.part",
        "Particle/Script/Skill5_Acher_Evade_ShotEffect.part",
    ],
    4: [  # Pikeman
        "AnimationData/Skill5Pikeman_Amplified_ShieldParticle.ini", "AnimationData/SkillFinalSpear_AD.ini",
        "ImageData/Skill5Pikeman_Amplified_Particle.ini", "ImageData/SkillFinalSpear_ID.ini",
        "ObjAnimationData/GroundPike/GroundPike.ini", "ObjAnimationData/PikeWind/bong.ini",
        "Particle/Script/Skill3PikeManBladeOfBlaze.part", "Particle/Script/Skill3PikeManBladeOfBlazeHit.part",
        "Particle/Script/Skill3PikeManVenomSpear.part", "Particle/Script/Skill3PikeManVenomSpear1.part",
        "Particle/Script/Skill3PikeVanish1.part", "Particle/Script/Skill5PikemanAmplified.part",
        "Particle/Script/Skill5_PikeMan_FinalSpear1.part", "Particle/Script/Skill5_PikeMan_FinalSpear2.part",
        "Particle/Script/Skill5_PikeMan_FinalSpear3.part", "Particle/Script/Skill5_PikeMan_FinalSpear4.part",
    ],
    5: [  # Atalanta
        "Particle/Script/FireJavelinFire.part", "Particle/Script/Shelltom.part", "Particle/Script/ShelltomHit1.part",
        "Particle/Script/ShelltomUp1.part", "Particle/Script/ShelltomUp2.part",
        "Particle/Script/Skill3AtalantaSplitJavelin1.part", "Particle/Script/Skill3AtalantaTriumphOfValhalla.part",
        "Particle/Script/Skill4FrostJavelin.part", "Particle/Script/Skill5AtalantaGalaxyCoup.part",
        "Particle/Script/Skill5AtalantaSnippyFearShot.part",
        "Particle/Script/Skill5_Atalanta_Galaxy_CoupEffect.part",
        "Particle/Script/Skill5_Atalanta_SummonArcuda_Effect.part",
        "Particle/Script/Skill5_Atalanta_Talaria_EndEffect.part",
        "Particle/Script/Skill5_Atalanta_Talaria_KeepEffect.part",
        "Particle/Script/Skill5_Atalanta_Talaria_StartEffect.part", "Particle/Script/SoulSuckerHit1.part",
        "Particle/Script/TwistJavelin1.part", "Particle/Script/TwistJavelin2.part", "Particle/Script/Windy1.part",
        "Particle/Script/Windy2.part",
    ],
    6: [  # Knight
        "Particle/Script/DrasticSpirit.part", "Particle/Script/GodlyShield.part", "Particle/Script/HolyValor.part",
        "Particle/Script/Skill3KnightDivineInhalation1.part", "Particle/Script/Skill3KnightDivineInhalation2.part",
        "Particle/Script/Skill3KnightFlameBrandish.part", "Particle/Script/Skill3KnightFlameBrandish1.part",
        "Particle/Script/Skill3KnightHolyIncantation1.part", "Particle/Script/Skill3KnightHolyIncantation2.part",
        "Particle/Script/Skill3KnightHolyIncantationHand1.part",
        "Particle/Script/Skill3KnightHolyIncantationHand2.part", "Particle/Script/Skill5KnightHolyBenedicHand1.part",
        "Particle/Script/Skill5KnightHolyBenedicHand2.part", "Particle/Script/Skill5_Knight_CrescentMoon1.part",
        "Particle/Script/Skill5_Knight_CrescentMoon2.part", "Particle/Script/Skill5_Knight_HolyBenedic.part",
        "Particle/Script/Skill5_Knight_HolyBenedic2.part", "Particle/Script/Skill5_Knight_SaintBlade1.part",
        "Particle/Script/Skill5_Knight_SaintBlade2.part",
    ],
    7: [  # Magician
        "AnimationData/FireParticle3.ini", "AnimationData/Meteo1.ini", "AnimationData/Meteo2.ini",
        "AnimationData/Meteo4.ini", "AnimationData/ParticleMeteo1.ini", "AnimationData/ParticleMeteo1_blue.ini",
        "AnimationData/ParticleMeteo1_red.ini", "AnimationData/ParticleMeteo2.ini",
        "AnimationData/ParticleMeteo3.ini", "AnimationData/ParticleMeteo4.ini", "AnimationData/ParticleMeteo5.ini",
        "AnimationData/SkillSilraphim1.ini", "AnimationData/SkillVisTenus1.ini", "ImageData/FireParticle3.ini",
        "ImageData/Meteo1.ini", "ImageData/Meteo2.ini", "ImageData/Meteo4.ini", "ImageData/ParticleMeteo1.ini",
        "ImageData/ParticleMeteo1_blue.ini", "ImageData/ParticleMeteo1_red.ini", "ImageData/ParticleMeteo2.ini",
        "ImageData/ParticleMeteo3.ini", "ImageData/ParticleMeteo4.ini", "ImageData/ParticleMeteo5.ini",
        "ImageData/SkillSilraphim1.ini", "ImageData/SkillVisTenus1.ini", "Particle/Script/ChaosKaraMeteo.part",
        "Particle/Script/ChaosKaraMeteoHit.part", "Particle/Script/EnchantWeaponMember.part",
        "Particle/Script/FireBigShot1.part", "Particle/Script/FireElementalHit.part",
        "Particle/Script/FireHIt2.part", "Particle/Script/FireShot1.part", "Particle/Script/IceBallHit1.part",
        "Particle/Script/IceBoltHit1.part", "Particle/Script/IceHit1.part", "Particle/Script/IceShot1.part",
        "Particle/Script/LightStart1.part", "Particle/Script/Skill3MagicianDancingSwordFire1.part",
        "Particle/Script/Skill3MagicianDancingSwordIce1.part", "Particle/Script/Skill3MagicianDiastrophism1.part",
        "Particle/Script/Skill3MagicianEngrgyShield.part", "Particle/Script/Skill3MagicianEngrgyShield1.part",
        "Particle/Script/Skill3MagicianSpiritElemental.part",
        "Particle/Script/Skill3MagicianSpiritElementalExt1.part",
        "Particle/Script/Skill5MagicianPrimaIgnisShot.part",
    ],
    8: [  # Priestess
        "AnimationData/SkillSpiritImpact1.ini", "AnimationData/SkillSpiritImpact2.ini",
        "ImageData/SkillSpiritImpact1.ini", "ImageData/SkillSpiritImpact2.ini",
        "Particle/Script/DivineLightning.part", "Particle/Script/MusPell.part", "Particle/Script/MusPellHand.part",
        "Particle/Script/MusPellHit1.part", "Particle/Script/MuspellEnd.part", "Particle/Script/MuspellStart.part",
        "Particle/Script/S5_Pr_BlessingKrishna.part", "Particle/Script/S5_Pr_BlessingKrishna_Effect.part",
        "Particle/Script/Skill3PriestessExtinction1.part", "Particle/Script/Skill3PriestessExtinction2.part",
        "Particle/Script/Skill3PriestessResurrection1.part", "Particle/Script/Skill3PriestessResurrection2.part",
        "Particle/Script/Skill3PriestessResurrection3.part", "Particle/Script/Skill3PriestessVigorBall1.part",
        "Particle/Script/Skill3PriestessVigorBall2.part", "Particle/Script/Skill3PriestessVigorBallHit1.part",
        "Particle/Script/Skill3PriestessVirtualLifeMember.part",
        "Particle/Script/Skill4CelestialChainLightingLight.part", "Particle/Script/Skill4RegenerationField.part",
        "Particle/Script/Skill5PriestessPiercingIce1.part", "Particle/Script/Skill5PriestessPiercingIce2.part",
        "Particle/Script/Skill5PriestessPiercingIceHit.part", "Particle/Script/Skill5PriestessRamiel.part",
        "Particle/Script/Skill5PriestessRamielEnd.part", "Particle/Script/Skill5PriestessRamielHand.part",
        "Particle/Script/Skill5PriestessRamielHit1.part", "Particle/Script/Skill5PriestessRamielStart.part",
    ],
    9: [  # Assassin
        "Particle/Script/Alas.part", "Particle/Script/BeatUp.part", "Particle/Script/Blind.part",
        "Particle/Script/FrostWindAttack.part", "Particle/Script/FrostWindBegin.part", "Particle/Script/Inpes.part",
        "Particle/Script/PastingShadowAttack.part", "Particle/Script/PastingShadowBegin.part",
        "Particle/Script/PollutedAttack.part", "Particle/Script/PollutedBegin.part",
        "Particle/Script/RisingSlash1.part", "Particle/Script/RisingSlash2.part", "Particle/Script/RunningHit.part",
        "Particle/Script/ShadowBomb.part", "Particle/Script/SoreSword.part", "Particle/Script/SoulShock.part",
        "Particle/Script/Stingger.part", "Particle/Script/Storm.part", "Particle/Script/VenomThrone.part",
        "Particle/Script/ViolenceStab1.part", "Particle/Script/ViolenceStab2.part",
        "Particle/Script/ViolenceStab3.part", "Particle/Script/Wisp1.part", "Particle/Script/Wisp2.part",
    ],
    10: [  # Shaman
        "Particle/Script/ChasingHunt.part", "Particle/Script/CreedKeep.part", "Particle/Script/CreedStart.part",
        "Particle/Script/CurseLazy1.part", "Particle/Script/CurseLazy2.part", "Particle/Script/DarkBolt.part",
        "Particle/Script/DarkBoltHit.part", "Particle/Script/DarkWave1.part", "Particle/Script/DarkWave2.part",
        "Particle/Script/DarkWaveHit.part", "Particle/Script/GhostyNail1.part", "Particle/Script/GhostyNail2.part",
        "Particle/Script/Haunt1.part", "Particle/Script/Haunt2.part", "Particle/Script/JudgementHit.part",
        "Particle/Script/JudgementStart.part", "Particle/Script/LandOfGhost1.part",
        "Particle/Script/LandOfGhost2.part", "Particle/Script/MidrandaEnd.part",
        "Particle/Script/MidrandaMember.part", "Particle/Script/MidrandaStart.part", "Particle/Script/MigalEnd.part",
        "Particle/Script/MigalMember.part", "Particle/Script/MigalStart.part",
        "Particle/Script/MourningOfPreyHit.part", "Particle/Script/MourningOfPreyStart.part",
        "Particle/Script/PressOfDeity2.part", "Particle/Script/RainMaker1.part", "Particle/Script/RainMaker2.part",
        "Particle/Script/RecallBloodyKnight.part", "Particle/Script/Scratch1.part", "Particle/Script/Scratch2.part",
        "Particle/Script/ScratchAura.part", "Particle/Script/SoulManacle.part",
        "Particle/Script/SpiritualFlare.part",
    ],
    11: [  # Martial artist
        "Particle/Script/Skill1_MartialArtist_D_Backspin_Blow.part",
        "Particle/Script/Skill1_MartialArtist_HyperStraight.part",
        "Particle/Script/Skill1_MartialArtist_LowKick.part", "Particle/Script/Skill2_MartialArtist_Patriot_Hit.part",
        "Particle/Script/Skill2_MartialArtist_Patriot_Start.part",
        "Particle/Script/Skill2_MartialArtist_RageUp_End.part",
        "Particle/Script/Skill2_MartialArtist_RageUp_Keep.part",
        "Particle/Script/Skill2_MartialArtist_RageUp_Start.part",
        "Particle/Script/Skill2_MartialArtist_RushElbow_Hit.part",
        "Particle/Script/Skill3_MartialArtist_I_Bulk_Up_Keep.part",
        "Particle/Script/Skill3_MartialArtist_I_Bulk_Up_Start.part",
        "Particle/Script/Skill3_MartialArtist_Jumping_HeelKick1.part",
        "Particle/Script/Skill3_MartialArtist_Jumping_HeelKick2.part",
        "Particle/Script/Skill3_MartialArtist_TigerCannon_Hit.part",
        "Particle/Script/Skill3_MartialArtist_TigerCannon_Start.part",
        "Particle/Script/Skill3_MartialArtist_WarCry_Hit.part",
        "Particle/Script/Skill3_MartialArtist_WarCry_Keep.part",
        "Particle/Script/Skill3_MartialArtist_WarCry_Start.part",
        "Particle/Script/Skill4_MartialArtist_BodyCheckHit1.part",
        "Particle/Script/Skill4_MartialArtist_BodyCheckHit2.part",
        "Particle/Script/Skill4_MartialArtist_Combination_Jab.part",
        "Particle/Script/Skill4_MartialArtist_Combination_Straight.part",
        "Particle/Script/Skill4_MartialArtist_Combination_Uppercut.part",
        "Particle/Script/Skill4_MartialArtist_Steelers.part",
        "Particle/Script/Skill4_MartialArtist_TyphoonHit1.part",
        "Particle/Script/Skill4_MartialArtist_TyphoonHit2.part",
        "Particle/Script/Skill5_MartialArtist_HardTrainingKeep.part",
        "Particle/Script/Skill5_MartialArtist_HardTrainingStart.part",
        "Particle/Script/Skill5_MartialArtist_HuntingHawkHit1.part",
        "Particle/Script/Skill5_MartialArtist_HuntingHawkHit2.part",
        "Particle/Script/Skill5_MartialArtist_HuntingHawkHit3.part",
        "Particle/Script/Skill5_MartialArtist_LineBreakingHit1.part",
        "Particle/Script/Skill5_MartialArtist_LineBreakingHit2.part",
    ],
}

# The models a running shield skill shows in place of the shield (the game folder's weapons/).
SHIELD_MODELS = {2: ["Mc3_sparkShield"], 6: ["Nt3_DivineI", "Godly_Shield"]}

# Pictures the class skills' effects ask for by bare name (the effect resource registry finds them
# anywhere under effect/assaeffect/): name, class, shape. The names' colour letters are kept.
NAMED_PICTURES = [
    ("star05B_02.bmp", 10, "star"), ("star05B_03.bmp", 10, "star"), ("star01B_04.bmp", 7, "star"),
    ("star02Y_03.bmp", 5, "star"), ("star03B_07.bmp", 7, "star"), ("star04B_01.bmp", 7, "star"),
    ("star04Y_01.bmp", 5, "star"), ("star05G_02.bmp", 3, "star"), ("star05Y_03.bmp", 5, "star"),
    ("star06B_04.bmp", 7, "star"), ("star06Y_04.bmp", 5, "star"), ("star05C_03.bmp", 2, "star"),
    ("star05Q_03.bmp", 10, "star"), ("spark01_01.bmp", 2, "bolt"), ("spark04_01.bmp", 2, "bolt"),
    ("Ray01.bmp", 11, "streak"), ("Ray02.bmp", 11, "streak"), ("Ray03.bmp", 4, "streak"), ("Ray04.bmp", 9, "streak"),
    ("fire-b3.bmp", 7, "glow"), ("fire01_02.bmp", 7, "glow"), ("fire11_02.bmp", 1, "glow"),
    ("fire11_08.bmp", 1, "glow"), ("light_G001.bmp", 3, "glow"), ("light_G003.bmp", 3, "glow"),
    ("light2_01.bmp", 2, "glow"), ("etc01_01.bmp", 6, "ring"), ("ground_ring.bmp", 6, "ring"),
    ("Bubble1.bmp", 8, "ring"), ("flare.bmp", 6, "star"), ("devine_nature_cross.tga", 6, "star"),
    ("twist.bmp", 5, "slash"), ("water2.tga", 8, "glow"), ("At3_StormJ2.bmp", 5, "streak"),
    ("N_summon_01_1.bmp", 10, "ring"), ("vesper06_1.bmp", 8, "ring"), ("warp_magicsquare01a.tga", 7, "ring"),
    ("ShamanMagic.tga", 10, "ring"), ("mama.tga", 7, "ring"), ("maam2.tga", 8, "ring"),
]

# Plain models the class skills' effects place by bare name, written as a class's still ring of
# panels (under effect/assaeffect/classskill/, whose pictures are those models' textures).
NAMED_MODELS = [
    ("Brabdish", 6), ("CresentMoon", 6), ("GreatHealing", 8), ("GH", 8), ("HolyReflection-gu", 8),
    ("Piercing", 4), ("NT23-Piecing", 4), ("RushElbow", 11), ("TwistJavelin2", 5), ("pk3_Venom24-2", 4),
    ("PowerDash", 1), ("Tornado", 1), ("ColumnOfWaterHit", 8), ("ColumnOfWaterLV_123", 8),
    ("ColumnOfWaterLV_456", 8), ("ColumnOfWaterLV_789", 8), ("ColumnOfWaterLV_10", 8), ("EW-ice", 7),
    ("Mg3_Diastrophism24", 7), ("Nt3_GrandCross20", 6), ("pk5_FinalSpear", 4), ("Pt3_VirtualLife20", 8),
    ("MAAM1", 7), ("MAAM2", 8), ("MAAM3", 7), ("MAAM4", 8), ("MAAM5", 8), ("MAAM6", 10),
]

# Animations whose frames are another set's: the animation's stem to the set's.
SHARED_SETS = {
    "thunderroop2": "ThunderRoop", "tail2": "Tail1", "skillup2": "SkillUp1", "skillspark3": "SkillSpark1",
    "skillspark4": "SkillSpark2", "skillfinalspear_ad": "SkillFinalSpear_ID", "mechanicbomb1": "SkillMechanicBombDust1",
    "mechanicbomb2": "SkillMechanicBombDust1", "skill5pikeman_amplified_shieldparticle": "Skill5Pikeman_Amplified_Particle",
    "potionlight1": "Light1", "rblackhole": "rblackhole", "skillmotalblowhit": "SkillTripleImpactHit",
    "skill_land_mining_effect1": "SkillMechanicBombDust1", "skill_land_mining_effect2": "SkillSpark1",
    "skillarrowofrage1": "SkillPerfectAim1",
}


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


def variant(name):
    """A small number from the name, so that one class's effects differ a little from each other."""
    return sum(ord(c) for c in name.lower()) % 4


def mix(a, b, k):
    return tuple(int(x + (y - x) * k) for x, y in zip(a, b))


# Scripts that fly with a shot (moved and stopped by the shot's effect) emit while they live.
FLYING = {"darkbolt", "darkwave1", "darkwave2", "skill3priestessvigorball1", "skill3priestessvigorball2",
          "skill5priestesspiercingice1", "skill5priestesspiercingice2", "twistjavelin1", "twistjavelin2",
          "firejavelinfire", "iceshot1", "fireshot1", "firebigshot1"}


# Scripts the client keeps on a character, moving them with him, for as long as the buff, kept
# effect or weapon state that starts them lasts: a burst would show for a second of it.
KEPT = {"holyvalor", "drasticspirit", "skill5_knight_holybenedic", "skill5knightholybenedichand1",
        "skill5knightholybenedichand2", "skill5pikemanamplified", "s5_pr_blessingkrishna",
        "skill5_knight_crescentmoon1", "skill5_acher_evadeshot2", "skill5_acher_evadeshot3",
        "skill3atalantatriumphofvalhalla", "windy1", "windy2", "skill4frostjavelin", "alas", "rainmaker2",
        "inpes", "curselazy2", "wisp2", "skill2_martialartist_rageup_keep", "skill3_martialartist_warcry_keep",
        "skill4_martialartist_steelers"}


def lasting(name):
    low = name.lower()
    return low.endswith(("keep", "member")) or low in FLYING or low in KEPT


def particle_script(name, cls):
    label, main, second, texture, shape, _ = STYLES[cls]
    keep = lasting(name)
    v = variant(name)
    size = 5 + v * 2
    loops = "" if keep else "        Loops = 1\n"
    rate = 40 if keep else 400
    if shape == "burst":
        motion = ("        EmitRadius = XYZ(Random(-3, 3), Random(-3, 3), Random(-3, 3))\n"
                  "        Initial Velocity = XYZ(Random(-40, 40), Random(-10, 50), Random(-40, 40))\n")
    elif shape == "streaks":
        motion = ("        Initial SizeExt = %d\n        Fade So Final SizeExt = 2\n"
                  "        Initial Velocity = OutLength(Random(40, 80), 0, 0)\n"
                  "        Initial PartAngle = XYZ(Random(0, 360), 0, Random(0, 360))\n" % (size * 2))
    elif shape == "fan":
        motion = ("        Initial SizeExt = %d\n        Fade So Final SizeExt = 3\n"
                  "        Initial Velocity = OutLength(Random(60, 100), 0, 0)\n"
                  "        Initial PartAngle = XYZ(Random(60, 120), Random(0, 360), 0)\n" % (size * 2))
    elif shape == "ground":
        motion = ("        EmitRadius = XYZ(Random(-2, 2), 0, Random(-2, 2))\n"
                  "        Initial Velocity = XYZ(Random(-30, 30), Random(0, 4), Random(-30, 30))\n")
    elif shape == "column":
        motion = ("        EmitRadius = XYZ(Random(-10, 10), Random(0, 4), Random(-10, 10))\n"
                  "        Initial Velocity = XYZ(Random(-3, 3), Random(20, 40), Random(-3, 3))\n")
    else:  # smoke
        motion = ("        EmitRadius = XYZ(Random(-8, 8), Random(0, 6), Random(-8, 8))\n"
                  "        Gravity = XYZ(0, 8, 0)\n"
                  "        Initial Velocity = XYZ(Random(-8, 8), Random(2, 10), Random(-8, 8))\n")
    ptype = "TYPE_THREE" if shape in ("streaks", "fan") else "TYPE_ONE"
    a, b = main, mix(main, second, 0.3 * v)
    return """// %(name)s: the %(label)s's %(what)s, %(shape)s.
ParticleSystem "%(name)s" 1
{
    EventSequence "main"
    {
        SourceBlendMode = BLEND_LAMP
        ParticleType = %(ptype)s
        Texture = "%(texture)s"
        NumParticles = %(count)d
%(loops)s        EmitRate = %(rate)d
        Lifetime = Random(0.4, 0.9)
%(motion)s
        Initial Size = %(size)d
        Fade So Final Size = %(final)d
        Initial Color = RGBA(%(a0)d, %(a1)d, %(a2)d, 255)
        Fade So Final Color = RGBA(%(b0)d, %(b1)d, %(b2)d, 0)
    }
    EventSequence "flash"
    {
        SourceBlendMode = BLEND_LAMP
        ParticleType = TYPE_ONE
        Texture = "glow.bmp"
        NumParticles = %(flashes)d
%(loops)s        EmitRate = %(flashrate)d
        Lifetime = 0.5

        Initial Size = %(flash)d
        Fade So Final Size = %(flashend)d
        Initial Color = RGBA(%(c0)d, %(c1)d, %(c2)d, 255)
        Fade So Final Color = RGBA(%(a0)d, %(a1)d, %(a2)d, 0)
    }
}
""" % {"name": name, "label": label, "what": ("trail" if name.lower() in FLYING else "lasting glow") if keep else "burst", "shape": shape,
       "ptype": ptype, "texture": texture, "count": 24 + 8 * v, "loops": loops, "rate": rate, "motion": motion,
       "size": size, "final": max(1, size // 3), "a0": a[0], "a1": a[1], "a2": a[2], "b0": b[0], "b1": b[1],
       "b2": b[2], "c0": second[0], "c1": second[1], "c2": second[2], "flashes": 4 if keep else 2,
       "flashrate": 8 if keep else 200, "flash": 16 + 4 * v, "flashend": 36 + 6 * v}


def bolt(colour):
    """A jagged upright bolt."""
    def paint(u, v):
        x = 0.35 * math.sin(v * 7.0)
        return rgba(colour, max(0.0, 1.0 - abs(u - x) * 5) * (1.0 - abs(v) ** 3))
    return paint


def slash(colour):
    """A thin diagonal cut, bright in the middle."""
    def paint(u, v):
        return rgba(colour, max(0.0, 1.0 - abs(u - v) * 4) * (1.0 - math.hypot(u, v) / 1.42))
    return paint


def pictures(cls, name):
    _, main, second, _, _, shape = STYLES[cls]
    v = variant(name)
    colours = [main, mix(main, second, 0.5), second]
    if shape == "star":
        return [star(c, 4 + 2 * (v % 2), r, 5) for c, r in zip(colours, (0.6, 0.85, 1.0))]
    if shape == "bolt":
        return [bolt(c) for c in colours]
    if shape == "streak":
        return [streak(c) for c in colours]
    if shape == "ring":
        return [ring(c, r, 0.2) for c, r in zip(colours, (0.35, 0.6, 0.85))]
    if shape == "glow":
        return [glow(c, r, 1.5) for c, r in zip(colours, (0.6, 0.85, 1.0))]
    if shape == "slash":
        return [slash(c) for c in colours]
    return [splash(c, s + v) for c, s in zip(colours, (0.3, 1.3, 2.3))]


def write_image_set(root, cls, name):
    folder = os.path.join(root, "imagedata", name.lower())
    for i, paint in enumerate(pictures(cls, name)):
        write_picture(os.path.join(folder, "f%d.tga" % (i + 1)), shade(32, 32, paint))
    # Short frame names: the texture list holds paths of at most 64 characters.
    ini(os.path.join(root, "imagedata", name.lower() + ".ini"), "IMAGE",
        [("Name", "Effect\\ImageData\\%s\\f.tga" % name), ("Count", 3)])


def write_animation(root, name, image_set):
    v = variant(name)
    pairs = [("DataFile", image_set + ".ini"), ("StartBlendValue", 255), ("BlendType", 2),
             ("ImageNum", listed([0, 1, 2, 1, 2])), ("Delay", listed([3, 3, 4, 4, 5])),
             ("BlendValue", listed([255, 255, 230, 160, 0])),
             ("Size", listed([s + 4 * v for s in (14, 22, 30, 36, 40)]))]
    ini(os.path.join(root, "animationdata", name.lower() + ".ini"), "ANIMATION", pairs)


def ring_model(path, cls, name, last):
    """Panels on a circle glowing upward; with an animation, they rise and widen."""
    _, main, second, _, _, _ = STYLES[cls]
    folder = os.path.dirname(path)
    texture = name.lower() + ".tga"
    write_picture(os.path.join(folder, texture),
                  shade(16, 32, lambda u, v: rgba(mix(main, second, (1 - v) / 2), (v + 1) / 2 * (1 - abs(u) ** 4))))
    panels = 6 + 2 * variant(name)
    radius, height = 10.0 + 3 * cls % 7, 18.0
    verts, faces, tverts, tfaces = [], [], [], []
    for k in range(panels):
        a0, a1 = 2 * math.pi * k / panels, 2 * math.pi * (k + 1) / panels
        base = len(verts)
        for a in (a0, a1):
            verts += [(radius * math.cos(a), radius * math.sin(a), 0.0),
                      (radius * 1.3 * math.cos(a), radius * 1.3 * math.sin(a), height)]
        tverts += [(0.0, 0.0), (0.0, 1.0), (1.0, 0.0), (1.0, 1.0)]
        faces += [(base, base + 2, base + 3), (base, base + 3, base + 1)]
        tfaces += [(base, base + 2, base + 3), (base, base + 3, base + 1)]
    lines = []
    scene(lines, os.path.basename(path), last)
    material_list(lines, name.lower(), texture)
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "ring"']
    node_tm(lines, "ring", (0.0, 0.0, 0.0), 1)
    mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
    if last:
        lines += ["\t*TM_ANIMATION {", '\t\t*NODE_NAME "ring"', "\t\t*CONTROL_POS_TRACK {"]
        lines += ["\t\t\t*CONTROL_POS_SAMPLE %d\t0.0000\t0.0000\t%.4f" % (f * TICKS, z)
                  for f, z in ((0, 0.0), (last // 2, 6.0), (last, 12.0))]
        lines += ["\t\t}", "\t\t*CONTROL_SCALE_TRACK {"]
        lines += ["\t\t\t*CONTROL_SCALE_SAMPLE %d\t%.4f\t%.4f\t1.0000\t0.0000\t0.0000\t0.0000\t0.0000" %
                  (f * TICKS, k, k) for f, k in ((0, 0.6), (last // 2, 1.2), (last, 1.8))]
        lines += ["\t\t}", "\t}"]
    lines += ["\t*MATERIAL_REF 0", "}"]
    write_text(path, lines)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    root = os.path.join(data, "effect")
    sets = {stem(f).lower(): stem(f) for files in CLASS_FILES.values() for f in files if f.startswith("ImageData/")}
    for cls, files in CLASS_FILES.items():
        for f in files:
            kind, name = f.split("/")[0], stem(f)
            if kind == "Particle":
                write_text(os.path.join(root, "particle", "script", name.lower() + ".part"),
                           particle_script(name, cls).rstrip("\n").split("\n"))
            elif kind == "ImageData":
                write_image_set(root, cls, name)
            elif kind == "AnimationData":
                image_set = sets.get(name.lower()) or SHARED_SETS.get(name.lower()) or "Light1"
                write_animation(root, name, image_set)
            elif f.lower().endswith(".ase"):
                ring_model(os.path.join(root, f.lower()), cls, name, 0)
            else:
                folder = os.path.dirname(f)
                last = 30
                model = os.path.join(root, folder.lower(), name.lower() + ".ase")
                ring_model(model, cls, name, last)
                ini(os.path.join(root, f.lower()), "3DANIMATION",
                    [("DataName", "Effect\\%s\\%s.ase" % (folder.replace("/", "\\"), name)), ("AnimationEnd", last)])
    for name, cls, shape in NAMED_PICTURES:
        _, main, second, _, _, _ = STYLES[cls]
        paint = {"star": star(second, 4, 1.0, 5), "bolt": bolt(main), "streak": streak(main),
                 "glow": glow(main, 1.0, 1.5), "ring": ring(main, 0.65, 0.25), "slash": slash(main)}[shape]
        path = os.path.join(root, "assaeffect", "classskill_images", name.lower())
        if name.lower().endswith(".bmp"):  # light on black: these blend additively
            write_bmp(path, 32, 32, lambda x, y, p=paint: p((x + 0.5) / 16 - 1, (y + 0.5) / 16 - 1)[:3])
        else:
            write_picture(path, shade(32, 32, paint))
    for name, cls in NAMED_MODELS:
        ring_model(os.path.join(root, "assaeffect", "classskill", name.lower() + ".ase"), cls, name, 0)
    for cls, names in SHIELD_MODELS.items():
        for name in names:
            ring_model(os.path.join(data, "weapons", name.lower() + ".ase"), cls, name, 0)


if __name__ == "__main__":
    main()
