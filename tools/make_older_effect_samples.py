#!/usr/bin/env python3
"""Writes the sample images and the model of the older skill effects and the crafting windows'
sparkles (the game looks them up whatever the letter case):

  data/image/dovarada/effect/skilleffect/
    farina/farina00.tga .. 08        a violet spark in nine sizes (the Farina and Sword Blast sparks)
    vigorspear/v_spear00.tga .. 06   seven frames of a blue spear-head glint that widens and fades
    holymind/h_mind00.tga .. 03      four frames of a green ring, and h_particle.tga, its mote
    thirdanima/1os.tga .. 5os.tga    the five spirits: soft orbs, each its own colour
    healing/hialtest.ase             the Healing model: bones "Bip01" and "Bip01 Spine" that turn
                                     over 30 frames, with four leaves bound to them; its skeleton
                                     is read from the same file
    healing/healing.bmp              the leaves' picture
    the pictures of the class skills' older effects, each in its class's colour (see
    make_class_skill_effect_samples.py): agony/agony0..10 and zenith/1os..5os (the Magician's
    blue), firebolt/firebolt01..03 (its fire), bomb/bomb1..6 (the Mechanician's cyan),
    multispark/m_spark00..08 (the Priestess's pink), holybody/h_bap00..03 and holybody01..02,
    swordblast/swordblast01..02 (the Knight's white gold), shieldstrike/sd1..3 and
    silraphim/silraphim1..9 (the Atalanta's gold)
  data/image/dovarada/effect/publiceffect/    hit/hityellow1..3, light/light01..05, line/line01
  data/image/dovarada/effect/skill/swordblast/bal.tga, particle2/ (raysoflight1, song,
    testparticle), particle/ (par-1, par-5), stun/star.tga, data/image/glow01.bmp, glow02.bmp
  data/image/dovarada/effect/intereffect/
    par1.tga .. par4.tga             the burst particle's four frames: a star that opens and closes
    aging1.tga .. aging5.tga         the slot sparkle's frames: a cross of light in five sizes

The pictures are light on clear ground (the effects blend them additively). Run once when the
samples change; the files are committed. Usage: tools/make_older_effect_samples.py [data folder]
"""
import math
import os
import sys

from make_live_effect_samples import write_tga
from make_sample_models import TICKS, bone_object, material_list, scene, skin_meshes
from sample_files import write_bmp, write_text


def rgba(colour, strength):
    s = max(0.0, min(1.0, strength))
    return (int(colour[0] * s), int(colour[1] * s), int(colour[2] * s), int(255 * s))


def picture(size, paint):
    """pixel(x, y) of paint(u, v), u and v in -1..1 from the centre."""
    def pixel(x, y):
        return paint((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1)
    return pixel


def orb(colour, reach):
    return lambda u, v: rgba(colour, max(0.0, 1.0 - math.hypot(u, v) / reach) ** 1.5)


def ring(colour, radius, width):
    return lambda u, v: rgba(colour, max(0.0, 1.0 - abs(math.hypot(u, v) - radius) / width))


def cross(colour, reach, thin):
    def paint(u, v):
        arm = max(max(0.0, 1.0 - abs(u) * thin) * max(0.0, 1.0 - abs(v) / reach),
                  max(0.0, 1.0 - abs(v) * thin) * max(0.0, 1.0 - abs(u) / reach))
        return rgba(colour, arm + max(0.0, 1.0 - math.hypot(u, v) / (reach * 0.3)))
    return paint


def star(colour, arms, reach):
    def paint(u, v):
        d = math.hypot(u, v)
        ray = max(0.0, math.cos(math.atan2(v, u) * arms / 2.0)) ** 6 * max(0.0, 1.0 - d / reach)
        return rgba(colour, ray + max(0.0, 1.0 - d / (reach * 0.35)))
    return paint


def glint(frame):
    """A thin upright spear-head that widens, then fades, over seven frames."""
    width = 0.15 + 0.08 * frame
    fade = 1.0 - frame / 8.0
    return lambda u, v: rgba((120, 200, 255), fade * max(0.0, 1.0 - abs(u) / width) * (1.0 - (v + 1) / 2) ** 0.5)


def leaf_pixel(x, y):
    g = 150 + (x * 7 + y * 3) % 90
    return (60, g, 110)


def healing_model(path):
    """Two bones turning about z over 30 frames, four leaves bound to them (units of the sample
    hero, about 38 tall)."""
    turn = ([(0, (0.0, 0.0, 0.0)), (30, (0.0, 0.0, 4.0))],
            [(0, (0.0, 0.0, 1.0), 0.0), (15, (0.0, 0.0, 1.0), math.pi), (30, (0.0, 0.0, 1.0), 2 * math.pi)])
    bones = [("Bip01", None, (0.0, 0.0, 0.0), turn), ("Bip01 Spine", "Bip01", (0.0, 0.0, 6.0), None)]
    leaves = [("leaf1", "Bip01", (4.0, -0.3, 0.0), (9.0, 0.3, 2.0), (0, 0)),
              ("leaf2", "Bip01", (-9.0, -0.3, 0.0), (-4.0, 0.3, 2.0), (0, 0)),
              ("leaf3", "Bip01 Spine", (-0.3, 4.0, 6.0), (0.3, 9.0, 8.0), (0, 0)),
              ("leaf4", "Bip01 Spine", (-0.3, -9.0, 6.0), (0.3, -4.0, 8.0), (0, 0))]
    lines = []
    scene(lines, os.path.basename(path), 30)
    material_list(lines, "healing", "healing.bmp")
    for name, parent, pos, keys in bones:
        bone_object(lines, name, parent, pos, (0.4, 0.4, 0.4), keys)
    skin_meshes(lines, leaves)
    write_text(path, lines)


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    effect = os.path.join(data, "image", "dovarada", "effect")
    skill = os.path.join(effect, "skilleffect")
    for n in range(9):
        write_tga(os.path.join(skill, "farina", "farina0%d.tga" % n), 32, 32,
                  picture(32, star((230, 110, 255), 4, 0.3 + 0.08 * n)))
    for n in range(7):
        write_tga(os.path.join(skill, "vigorspear", "v_spear0%d.tga" % n), 32, 32, picture(32, glint(n)))
    for n in range(4):
        write_tga(os.path.join(skill, "holymind", "h_mind0%d.tga" % n), 32, 32,
                  picture(32, ring((120, 255, 170), 0.3 + 0.15 * n, 0.2)))
    write_tga(os.path.join(skill, "holymind", "h_particle.tga"), 16, 16, picture(16, orb((170, 255, 200), 1.0)))
    colours = [(255, 120, 90), (255, 220, 90), (120, 255, 140), (110, 170, 255), (220, 130, 255)]
    for n, colour in enumerate(colours):
        write_tga(os.path.join(skill, "thirdanima", "%dos.tga" % (n + 1)), 32, 32, picture(32, orb(colour, 0.9)))
    healing = os.path.join(skill, "healing")
    write_bmp(os.path.join(healing, "healing.bmp"), 32, 32, leaf_pixel)
    healing_model(os.path.join(healing, "hialtest.ase"))
    class_skill_pictures(data, effect, skill)
    inter = os.path.join(effect, "intereffect")
    for n in range(4):
        reach = 0.4 + 0.2 * min(n, 3 - n + 1)
        write_tga(os.path.join(inter, "par%d.tga" % (n + 1)), 16, 16, picture(16, star((255, 240, 180), 4, reach)))
    for n in range(5):
        write_tga(os.path.join(inter, "aging%d.tga" % (n + 1)), 32, 32,
                  picture(32, cross((255, 230, 150), 0.5 + 0.1 * n, 6.0)))


MAGICIAN, MAGICIAN_FIRE, MECHANICIAN = (80, 110, 255), (255, 130, 40), (80, 220, 255)
PRIESTESS, KNIGHT, ATALANTA = (255, 140, 210), (255, 245, 190), (255, 215, 60)


def class_skill_pictures(data, effect, skill):
    """The frames of the class skills' older effects, growing over their frames."""
    sets = [("agony", "agony%d.tga", range(11), MAGICIAN, "ring"),
            ("zenith", "%dos.tga", range(1, 6), MAGICIAN, "orb"),
            ("firebolt", "firebolt0%d.tga", range(1, 4), MAGICIAN_FIRE, "orb"),
            ("bomb", "bomb%d.tga", range(1, 7), MECHANICIAN, "star"),
            ("multispark", "m_spark0%d.tga", range(9), PRIESTESS, "star"),
            ("holybody", "h_bap0%d.tga", range(4), KNIGHT, "ring"),
            ("holybody", "holybody0%d.tga", range(1, 3), KNIGHT, "orb"),
            ("swordblast", "swordblast0%d.tga", range(1, 3), KNIGHT, "cross"),
            ("shieldstrike", "sd%d.tga", range(1, 4), ATALANTA, "ring"),
            ("silraphim", "silraphim%d.tga", range(1, 10), ATALANTA, "star")]
    for folder, name, numbers, colour, shape in sets:
        numbers = list(numbers)
        for i, n in enumerate(numbers):
            k = (i + 1) / len(numbers)
            paint = {"ring": ring(colour, 0.25 + 0.6 * k, 0.2), "orb": orb(colour, 0.5 + 0.5 * k),
                     "star": star(colour, 4 + 2 * (i % 2), 0.4 + 0.6 * k),
                     "cross": cross(colour, 0.5 + 0.5 * k, 6.0)}[shape]
            write_tga(os.path.join(skill, folder, name % n), 32, 32, picture(32, paint))
    public = os.path.join(effect, "publiceffect")
    for n in range(1, 4):
        write_tga(os.path.join(public, "hit", "hityellow%d.tga" % n), 32, 32,
                  picture(32, star((255, 230, 90), 4, 0.4 + 0.2 * n)))
    for n in range(1, 6):
        write_tga(os.path.join(public, "light", "light0%d.tga" % n), 32, 32,
                  picture(32, orb((255, 250, 230), 0.4 + 0.12 * n)))
    write_tga(os.path.join(public, "line", "line01.tga"), 32, 32,
              picture(32, lambda u, v: rgba((255, 255, 255), max(0.0, 1.0 - abs(v) * 3))))
    write_tga(os.path.join(effect, "skill", "swordblast", "bal.tga"), 32, 32, picture(32, cross(KNIGHT, 1.0, 5.0)))
    for name, colour in (("raysoflight1", (255, 250, 200)), ("song", (200, 255, 220)), ("testparticle", (255, 255, 255))):
        write_tga(os.path.join(effect, "particle2", name + ".tga"), 16, 16, picture(16, orb(colour, 1.0)))
    for name, colour in (("par-1", (255, 220, 150)), ("par-5", (180, 220, 255))):
        write_tga(os.path.join(effect, "particle", name + ".tga"), 16, 16, picture(16, star(colour, 4, 1.0)))
    for name, colour in (("p_bok", (255, 240, 180)), ("par-7", (200, 230, 255))):
        write_tga(os.path.join(effect, "intereffect", name + ".tga"), 16, 16, picture(16, orb(colour, 1.0)))
    write_tga(os.path.join(effect, "stun", "star.tga"), 16, 16, picture(16, star((255, 240, 120), 5, 1.0)))
    for n, reach in ((1, 0.8), (2, 1.0)):
        write_bmp(os.path.join(data, "image", "glow0%d.bmp" % n), 32, 32,
                  lambda x, y, r=reach: orb((255, 255, 255), r)((x + 0.5) / 16 - 1, (y + 0.5) / 16 - 1)[:3])


if __name__ == "__main__":
    main()
