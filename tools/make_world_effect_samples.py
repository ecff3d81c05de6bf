#!/usr/bin/env python3
"""Writes the sample effect data that the effect-data load reads at every start beside the classes'
skill effects: the monsters' casts, hits and auras, the item workshops' glows, the opening's and the
selection screen's sparkles, the forest's falling leaves and a few world events. Each is drawn in
the colours of what it stands for, so that a player who meets one sees what it is:

  fire, fury, ignis, pigon, hell, ember         orange flames           ice, frost, cold, snow      pale blue flakes
  poison, venom, mephit, sting, zelt, gas       green smoke             water, wave, column         deep blue drops
  iron, golem, mine, bomb, machine, chain       yellow sparks           dark, shadow, lost, nihil   violet glows
  bone, dead, mummy, undead, black, death       grey dust               aging, class-up, merit star gold sparkles
  leaf, plant, maple, thorn, snail, lizard      leaf green              anything else               red hit sparks

and shaped by what it does: a hit bursts, a skill spreads a ring on the ground, a death rises as a
column, a shot leaves a trail and an aura on a body part (eye, hand, body, weapon...) glows for as
long as it lives.

  effect/particle/script/<name>.part             a particle system
  effect/imagedata/<set>.ini, <set>/fN.tga       three frames of the set's picture
  effect/animationdata/<anim>.ini                the frames of a set, growing and fading
  effect/objanimationdata/<folder>/<name>.ini    a [3DANIMATION] of a ring of panels that rises
  and .ase, .tga                                 and widens

The particle scripts draw with the textures of effect/particle/ (tools/make_particles.py). Run once
when the samples change; the outputs are committed. Usage: make_world_effect_samples.py [data]
"""
import os
import sys

from make_class_skill_effect_samples import ring_model, slash, bolt
from make_effect_images import glow, ini, listed, ring, rgba, shade, splash, star, streak, write_picture
from sample_files import write_text

# Themes: name, main colour, second colour, particle texture, picture shape. The first theme whose
# words one of the name's (lower case) contains is the effect's.
THEMES = [
    ("aging", ("aging", "classup", "merit", "skillup", "newcharacter", "opening"),
     (255, 215, 90), (255, 250, 210), "spark.bmp", "star"),
    ("fire", ("fire", "fury", "ignis", "pigon", "hell", "flame", "meteo", "blh", "hammer", "redeye", "draxos"),
     (255, 120, 30), (255, 220, 110), "glow.bmp", "glow"),
    ("ice", ("ice", "frost", "cold", "snow", "crios", "kelvezu", "valento", "mistic", "bluemountain"),
     (150, 210, 255), (240, 250, 255), "flake.bmp", "star"),
    ("water", ("water", "wave", "column", "najan", "turtle"), (60, 120, 255), (170, 210, 255), "glow.bmp", "glow"),
    ("poison", ("poison", "posion", "venom", "mephit", "sting", "zelt", "gas", "web", "tarantul", "spider",
                "serqbus"), (110, 220, 60), (210, 255, 150), "glow.bmp", "splash"),
    ("iron", ("iron", "golem", "mine", "bomb", "machine", "chain", "runic", "shelltom", "omicron", "omu",
              "sealcrasher", "isoldier", "itechnician", "lengineer", "lguardian", "ltechnician", "ielite",
              "acero", "chalybs", "guard"), (255, 230, 80), (255, 255, 220), "streak.bmp", "bolt"),
    ("dark", ("dark", "shadow", "stygian", "nihil", "morgon", "lost", "chaos", "mystery", "witch", "wlord",
              "midranda", "imp", "blackhole", "greedy", "devil", "doom", "dey", "koon", "shathla"),
     (170, 60, 255), (230, 190, 255), "glow.bmp", "glow"),
    ("bone", ("bone", "dead", "mummy", "undead", "black", "damage", "gurkob", "faugn", "arhdyra", "yagditha"),
     (200, 195, 180), (250, 245, 235), "glow.bmp", "splash"),
    ("leaf", ("leaf", "plant", "maple", "thorn", "snail", "lizard", "ratoo", "clanmonster"),
     (90, 200, 70), (220, 250, 140), "flake.bmp", "star"),
    ("hit", ("",), (255, 70, 50), (255, 200, 140), "spark.bmp", "star"),
]

# Body parts and states that a monster carries for as long as it lives: such a script emits on.
LASTING_WORDS = ("body", "eye", "hand", "joint", "weapon", "staff", "pelvis", "upperarm", "light", "state",
                 "particle", "jin", "merit", "classup", "agingbody", "agingeffect", "tail", "leafdown",
                 "water", "opening", "newcharacter", "doomguard", "heavygoblin", "cavemummy", "thorncrawler",
                 "snail", "ratoo", "evilmaple", "evilplant", "clanmonster", "icegoblin", "zeltspider",
                 "zeltstingray", "zeltposion", "zeltmummy", "ironmonsterrunicguardian", "monsteriron1",
                 "ironmonstermorgon", "icevalento", "iceworm", "terrainfire", "firesnow")

# The files the effect-data load reads, relative to the game folder's Effect folder.
IMAGE_SETS = [
    "SkillUp1", "MonsterWeb1", "MonsterWebHit1", "MonsterWebHit2", "MonsterImp1", "MonsterMephit1",
    "MonsterMephit2", "DamageParticle1", "blackhole", "FireParticle1_blh", "MonsterIBomberHit_Scatter",
    "MonsterIBomberHit_Line", "MonsterIBomberHit_Bomb", "ParticleWitchLord1", "ParticleWitchLord2",
]
# Animations and the set each shows (an animation of the same name when none is given).
ANIMATIONS = {
    "PotionLight1": "Light1", "SkillUp1": None, "SkillUp2": "SkillUp1", "MonsterWeb1": None,
    "MonsterWebHit1": None, "MonsterWebHit2": None, "MonsterImp1": None, "MonsterMephit1": None,
    "MonsterMephit2": None, "DamageParticle1": None, "blackhole": None, "FireParticle1_blh": None,
    "MonsterIBomberHit_Scatter": None, "MonsterIBomberHit_Line": None,
    "MonsterIBomberHit_Bomb1": "MonsterIBomberHit_Bomb", "MonsterIBomberHit_Bomb2": "MonsterIBomberHit_Bomb",
    "ParticleWitchLord1": None, "ParticleWitchLord2": None,
}
OBJECT_ANIMATIONS = [
    "test/test", "MonsterWeb/WebShot", "MonsterWeb/WebHit", "MonsterHeadCutter/HeadCutterHit1",
    "MonsterIBomber/MonsterIBomber", "MonsterHeadCutter/HeadCutterHit2", "OmiCron/omicronHit1",
    "Stygianlord/StygianlordShot1", "Shadow/ShadowShot1",
]
PARTICLE_SCRIPTS = [
    "water", "NewCharacter", "leafDown", "HulkHit2", "HulkHit3", "OmiCronHit1", "DMachineParticle1",
    "DMachineParticle2", "SerqbusShot1", "SerqbusShot2", "SerqbusShot3", "SerqbusHit1", "SerqbusHit2",
    "SerqbusHit3", "StygianlordHit1", "StygianlordParticle1", "StygianlordParticle2", "StygianlordParticle3",
    "ShadowParticle1", "ShadowParticle2", "ShadowMagic1", "SerqbusMagic1", "SerqbusMagic2", "SerqbusMagic3",
    "SerqbusMagicAttack1", "SerqbusMagicAttack2", "SerqbusMagicAttack3", "SerqbusState1", "SerqbusState2",
    "SerqbusState3", "Aging", "DeadLayStart1", "DeadLayHit1", "ColumnOfWater1", "ColumnOfWater2", "FuryEye",
    "FuryRespawn", "FuryRespawnMouse", "FuryRespawnDown", "StoneGolemHit1", "HeavyGoblin", "HeavyGoblinHit1",
    "MonsterHit2", "DoomGuard", "DoomGuardBig", "DoomGuardBigHit", "CaveMummy", "ThornCrawler", "Snail",
    "Ratoo", "RatooHit1", "EvilMaple", "EvilPlant", "Opening", "ClanMonster1", "ClanMonster2", "ClanMonster3",
    "ClanMonster4", "FuryHit1_b", "FuryHit2_b", "FuryHit1_g", "FuryHit2_g", "AgingBody4", "MonsterPigonFire1",
    "MonsterIron1", "IronMonsterChainGolem1", "IronMonsterChainGolem2", "IronMonsterRunicGuardian",
    "IronMonsterRunicGuardianLight1", "IronMonsterRunicGuardianLight2", "IronMonsterRunicGuardianSkillHit1",
    "IronMonsterMountainHit1", "IronMonsterOmuHit1", "IronMonsterBombHit2", "IronMonsterBombHit3",
    "IronMonsterHyperDead", "IronMonsterDeadZoneDead", "IronMonsterRunicGuardianHand",
    "IronMonsterRunicGuardianShot1", "IronMonsterRunicGuardianBossWeapon1", "IronMonsterRunicGuardianBossWeapon2",
    "IronMonsterRunicGuardianBossHit1", "IronMonsterRunicGuardianBossSkill1", "IronMonsterRunicGuardianBossJin1",
    "IronMonsterRunicGuardianBossJin2", "IronMonsterRunicGuardianLight3", "ShellTomWeaponHit",
    "IronMonsterSadnessShot", "IronMonsterMorgon", "ClassUpWeapon1", "ClassUpWeapon2", "MonsterPigonFireTail",
    "IceColdEyeStart1", "IceColdEyeHit1", "IceColdEyeSkill1", "IceMisticSpinelSkill1", "IceAceintSkill2",
    "IceGolemHit1", "IceFrozenMistBody1", "IceGoblinHit1", "IceGoblin", "IceValentoPiercing",
    "IceValentoBrandish", "IceValentoJoint", "IceValentoBody", "IceValentoLEye", "IceValentoREye",
    "IceValentoHit1", "IceValentoHit2", "ChaosKaraNormal1_1", "ChaosKaraNormal1_2", "ChaosKaraStaff",
    "ChaosKaraSkill", "ChaosKaraSkillUser", "ZeltSpiderTrooper", "ZeltStingRay", "ZeltPosion", "ZeltMummy",
    "ZeltMummyHit", "DevilBirdNormal", "DevilBirdSkillHit", "Firesnow", "IceKelvezuBossJin1",
    "IceKelvezuBossMouseJin1", "IceKelvezuHit", "IceKelvezuNormal1", "IceKelvezuNormal2", "IceKelvezuNormal3",
    "IceKelvezuSkill1", "IceKelvezuSkill2", "LostMonsterHellHoundAttack", "LostMonsterDarkMageHit1",
    "LostMonsterDarkMageDead", "TerrainFireSmall", "BlueMountainHit1", "BonehoundHit1", "BonehoundHit2",
    "BonehoundHit3", "BonehoundHit4", "Bonehoundskill1", "Bonehoundskill2", "Bonehoundskill3", "MorgoniaHit1",
    "MorgoniaSkill1", "RedEyeHit1", "RedEyeHit2", "RedEyeHit3", "RedEyeHit4", "TurtleDragonHit1",
    "TurtleDragonHit2", "TurtleDragonHit3", "TurtleDragonSkill1", "IceWorm1", "IceWorm2", "IceWormHIt1",
    "IceWormHit2", "MineGolemHit", "MineGolemSkill", "SealCrasherlSkill1", "TarantulikaHit", "UndeadMinerHit",
    "HighLevelUserMerit_Star", "DraxosBody", "DraxosHit", "DraxosSkill1", "DraxosSkill2", "IeliteHit",
    "IeliteSkill", "IsoldierSkill", "ItechnicianSkill", "LengineerSkill", "LguardianSkill", "LtechnicianSkill",
    "LizardBigmamaSkill", "LizardCommanderSkill", "LizardDoctorSkill", "LizardElderHit", "LizardElderSkill",
    "LizardPapaSkill", "LizardSoldierSkill", "AceroHit", "AceroStart", "AceroSkill", "ChalybsStart",
    "ChalybsHit", "ChalybsSkill", "GreedyStart", "GreedyBody", "GreedyHit1", "GreedyHit2", "GreedySkill",
    "NihilHit", "NihilSkill", "RGuardHit", "RGuardSkill", "DMysteryParticle1", "DMysteryParticle2",
    "DMysterySkill", "MonsterIgnisHit", "MonsterIgnisSkill", "MonsterNajanHit", "MonsterNajanHitEffect",
    "MonsterNajanSkill1", "MonsterNajanSkill2", "CriosHit", "CriosSkill", "WLordSkill1", "WLordSkill2",
    "WLordDead", "MonsterMidrandaUpperArm", "MonsterMidrandaPelvis", "MonsterMidrandaHand", "MonsterMidrandaHit1",
    "MonsterMidrandaHit2", "MonsterMidrandaSkill", "AgingEffect21", "AgingEffect22", "AgingEffect23",
    "AgingEffect24", "AgingEffect25", "ArhdyraHit", "ArhdyraBody", "ArhdyraSkill", "DeyHit", "DeySkill",
    "DeyStart", "FaugnBody", "FaugnHit", "FaugnSkill", "GurkobHit", "GurkobStart", "KoonHit", "KoonSkill",
    "ShathlaHit", "ShathlaSkill", "ShathlaStart", "YagdithaBody", "YagdithaHit1", "YagdithaHit2",
    "YagdithaSkill", "YagdithaStart", "HammerAttack",
]


def theme(name):
    low = name.lower()
    for label, words, main, second, texture, shape in THEMES:
        if any(w in low for w in words):
            return label, main, second, texture, shape
    raise ValueError(name)  # the last theme takes every name


def lasting(name):
    low = name.lower()
    return any(w in low for w in LASTING_WORDS) and "hit" not in low and "dead" not in low


def action(name):
    """What the effect does, by its name: hit, skill, death, shot, start or aura."""
    low = name.lower()
    for word, kind in (("dead", "death"), ("shot", "shot"), ("tail", "shot"), ("skill", "skill"),
                       ("jin", "skill"), ("hit", "hit"), ("attack", "hit"), ("start", "start"),
                       ("respawn", "start"), ("down", "fall")):
        if word in low:
            return kind
    return "aura" if lasting(name) else "hit"


def variant(name):
    return sum(ord(c) for c in name.lower()) % 4


def mix(a, b, k):
    return tuple(int(x + (y - x) * k) for x, y in zip(a, b))


MOTIONS = {
    "hit": ("        EmitRadius = XYZ(Random(-3, 3), Random(-3, 3), Random(-3, 3))\n"
            "        Initial Velocity = XYZ(Random(-40, 40), Random(-10, 50), Random(-40, 40))\n"),
    "skill": ("        EmitRadius = XYZ(Random(-2, 2), 0, Random(-2, 2))\n"
              "        Initial Velocity = XYZ(Random(-35, 35), Random(0, 4), Random(-35, 35))\n"),
    "death": ("        EmitRadius = XYZ(Random(-10, 10), Random(0, 4), Random(-10, 10))\n"
              "        Initial Velocity = XYZ(Random(-3, 3), Random(20, 40), Random(-3, 3))\n"),
    "shot": ("        EmitRadius = XYZ(Random(-2, 2), Random(-2, 2), Random(-2, 2))\n"
             "        Initial Velocity = XYZ(Random(-4, 4), Random(-4, 4), Random(-4, 4))\n"),
    "start": ("        EmitRadius = XYZ(Random(-14, 14), 0, Random(-14, 14))\n"
              "        Initial Velocity = XYZ(Random(-2, 2), Random(10, 30), Random(-2, 2))\n"),
    "fall": ("        EmitRadius = XYZ(Random(-40, 40), Random(30, 60), Random(-40, 40))\n"
             "        Gravity = XYZ(0, -6, 0)\n"
             "        Initial Velocity = XYZ(Random(-6, 6), Random(-4, 0), Random(-6, 6))\n"),
    "aura": ("        EmitRadius = XYZ(Random(-6, 6), Random(0, 6), Random(-6, 6))\n"
             "        Gravity = XYZ(0, 6, 0)\n"
             "        Initial Velocity = XYZ(Random(-4, 4), Random(2, 8), Random(-4, 4))\n"),
}


def particle_script(name):
    label, main, second, texture, _ = theme(name)
    kind = action(name)
    keep = lasting(name)
    v = variant(name)
    size = 5 + v * 2
    # The forest's falling leaves spread over a wide space and drift down slowly.
    if name.lower() == "leafdown":
        kind, size = "fall", 6
    loops = "" if keep else "        Loops = 1\n"
    return """// %(name)s: %(what)s (%(label)s).
ParticleSystem "%(name)s" 1
{
    EventSequence "main"
    {
        SourceBlendMode = BLEND_LAMP
        ParticleType = TYPE_ONE
        Texture = "%(texture)s"
        NumParticles = %(count)d
%(loops)s        EmitRate = %(rate)d
        Lifetime = Random(%(life0)s, %(life1)s)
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
        Initial Color = RGBA(%(c0)d, %(c1)d, %(c2)d, 200)
        Fade So Final Color = RGBA(%(a0)d, %(a1)d, %(a2)d, 0)
    }
}
""" % {"name": name, "label": label, "texture": texture, "count": 24 + 8 * v, "loops": loops,
       "what": {"hit": "a burst where it strikes", "skill": "a ring spreading on the ground",
                "death": "a column rising as it dies", "shot": "the trail of a shot", "start": "its coming",
                "fall": "drifting down", "aura": "a glow it carries"}[kind] + (", kept while it lives" if keep else ""),
       "rate": 30 if keep else 400, "life0": "1.5" if kind == "fall" else "0.4",
       "life1": "3.0" if kind == "fall" else "0.9", "motion": MOTIONS[kind], "size": size,
       "final": max(1, size // 3), "a0": main[0], "a1": main[1], "a2": main[2],
       "b0": mix(main, second, 0.3 * v)[0], "b1": mix(main, second, 0.3 * v)[1],
       "b2": mix(main, second, 0.3 * v)[2], "c0": second[0], "c1": second[1], "c2": second[2],
       "flashes": 3 if keep else 2, "flashrate": 6 if keep else 200, "flash": 14 + 4 * v, "flashend": 30 + 6 * v}


def pictures(name):
    _, main, second, _, shape = theme(name)
    v = variant(name)
    colours = [main, mix(main, second, 0.5), second]
    if shape == "star":
        return [star(c, 4 + 2 * (v % 2), r, 5) for c, r in zip(colours, (0.6, 0.85, 1.0))]
    if shape == "bolt":
        return [bolt(c) for c in colours]
    if shape == "glow":
        return [glow(c, r, 1.5) for c, r in zip(colours, (0.6, 0.85, 1.0))]
    if shape == "slash":
        return [slash(c) for c in colours]
    if shape == "ring":
        return [ring(c, r, 0.2) for c, r in zip(colours, (0.35, 0.6, 0.85))]
    if shape == "streak":
        return [streak(c) for c in colours]
    return [splash(c, s + v) for c, s in zip(colours, (0.3, 1.3, 2.3))]


def write_image_set(root, name):
    folder = os.path.join(root, "imagedata", name.lower())
    for i, paint in enumerate(pictures(name)):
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


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    root = os.path.join(data, "effect")
    for name in PARTICLE_SCRIPTS:
        write_text(os.path.join(root, "particle", "script", name.lower() + ".part"),
                   particle_script(name).rstrip("\n").split("\n"))
    for name in IMAGE_SETS:
        write_image_set(root, name)
    for name, image_set in ANIMATIONS.items():
        write_animation(root, name, image_set or name)
    # The classes' ring writer draws in a class's style: each model is given its theme's colours
    # under a number of its own.
    import make_class_skill_effect_samples as skills
    for number, path in enumerate(OBJECT_ANIMATIONS, 1):
        folder, name = os.path.dirname(path), os.path.basename(path)
        label, main, second, texture, shape = theme(name)
        skills.STYLES[100 + number] = (label, main, second, texture, "burst", shape)
        last = 30
        model = os.path.join(root, "objanimationdata", folder.lower(), name.lower() + ".ase")
        ring_model(model, 100 + number, name, last)
        ini(os.path.join(root, "objanimationdata", folder.lower(), name.lower() + ".ini"), "3DANIMATION",
            [("DataName", "Effect\\ObjAnimationData\\%s\\%s.ase" % (folder, name)), ("AnimationEnd", last)])


if __name__ == "__main__":
    main()
