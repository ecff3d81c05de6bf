#!/usr/bin/env python3
"""Writes the sample models and textures the skill-effect classes show (the effect resource
registry finds them under data/effect/assaeffect/ by name, whatever the letter case):

  data/effect/assaeffect/skill3/               a model folder (its pictures are the models'
    skill3.bmp                                 textures), shared by the models below
    mg3_energys20.ase                          Energy Shield: a ring of plates round the magician
    mc3_metala60.ase                           Metal Armor: plates over the chest and shoulders
    nt3_flameb36.ase                           Flame Brandish: meshes "B01" .. "B07", the flames of
                                               a fan that sweeps forward over 31 frames
    mg3_dancesd40_110_125.ase                  the dancing sword: meshes "bip 02" .. "bip 05"
                                               along the blade, which turns over 30 frames
    b_pt3_resurrection60.ase                   the resurrection's figure: "Bip01" and "Bip01 Head"
                                               rising over 90 frames
    at3_splitjavelin40.ase                     the javelin of the split javelin and the bomb arrow
    at3_stormj.ase                             the storm javelin's spear
  data/effect/assaeffect/skill5/               the thrown shells and the tier-five javelin, sharing
    skill5.bmp                                 this folder's picture
    stm01.ase, stm02.ase, stm03.ase            the three Shelltom shells: fans of ribs, each in its
                                               own colour and a little larger than the last
    molybam.ase                                the round bomb that bursts with its own sound
    at5_galaxycoup.ase                         the Galaxy Coup javelin: a shaft with two rings
  data/effect/assaeffect/ft3_bonecrash.bmp     the weapon trail: a band bright at its leading edge
  data/effect/assaeffect/shield1.bmp           the perforating arrow's and split javelin's streak
  data/effect/assaeffect/light3_01.bmp .. 04   the lightning javelin's four frames

The pictures are drawn light on black (the effects blend them additively). Run once when the
samples change; the files are committed. Usage: tools/make_skill_effect_samples.py [data folder]
"""
import math
import os
import sys

from make_live_effect_samples import cells_pixel, ring_boxes, write_rigid
from make_sample_models import TICKS, bone_object, material_list, mesh_block, node_tm, scene, skin_meshes, \
    textured_boxes
from sample_files import fmt
from sample_files import write_bmp, write_text

COLOURS = {(0, 0): (120, 200, 255), (1, 0): (200, 200, 220), (0, 1): (255, 150, 60), (1, 1): (255, 240, 180),
           (0, 2): (180, 255, 200), (1, 2): (240, 220, 255), (0, 3): (90, 120, 255), (1, 3): (255, 255, 255)}


def write_boned(path, last, bones, meshes):
    """Bones (name, parent, rest position, key frames or None) and meshes bound to them."""
    lines = []
    scene(lines, os.path.basename(path), last)
    material_list(lines, "skill3", "skill3.bmp")
    for name, parent, pos, keys in bones:
        bone_object(lines, name, parent, pos, (0.4, 0.4, 0.4), keys)
    skin_meshes(lines, meshes)
    write_text(path, lines)


def animated_part(lines, name, parent, pos, box_lo, box_hi, cell, keys):
    """A mesh object of one textured box at its rest position, with its own key frames."""
    verts, faces, tverts, tfaces, _ = textured_boxes([(box_lo, box_hi)], [cell])
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % name]
    if parent:
        lines.append('\t*NODE_PARENT "%s"' % parent)
    node_tm(lines, name, pos, 1)
    mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
    if keys:
        pos_keys, rot_keys = keys
        lines += ["\t*TM_ANIMATION {", '\t\t*NODE_NAME "%s"' % name, "\t\t*CONTROL_POS_TRACK {"]
        for frame, p in pos_keys:
            lines.append("\t\t\t*CONTROL_POS_SAMPLE %d\t%s\t%s\t%s" % ((frame * TICKS,) + tuple(map(fmt, p))))
        lines += ["\t\t}", "\t\t*CONTROL_ROT_TRACK {"]
        for frame, axis, angle in rot_keys:
            lines.append("\t\t\t*CONTROL_ROT_SAMPLE %d\t%s\t%s\t%s\t%s" %
                         ((frame * TICKS,) + tuple(map(fmt, axis)) + (fmt(angle),)))
        lines += ["\t\t}", "\t}"]
    lines += ["\t*MATERIAL_REF 0", "}"]


def flame_brandish(path):
    """Meshes "B01" .. "B07": a root that sweeps forward over 31 frames and six flames fanned
    out in front of it."""
    lines = []
    scene(lines, os.path.basename(path), 31)
    material_list(lines, "skill3", "skill3.bmp")
    sweep = ([(0, (0.0, 0.0, 0.0)), (31, (0.0, 30.0, 0.0))], [(0, (0.0, 0.0, 1.0), 0.0), (31, (0.0, 0.0, 1.0), 0.0)])
    animated_part(lines, "B01", None, (0.0, 0.0, 0.0), (-0.8, -0.8, 0.0), (0.8, 0.8, 4.0), (0, 1), sweep)
    for i in range(2, 8):
        a = math.radians(-45 + 15 * (i - 2))
        x, y, z = 6.0 * math.sin(a), 6.0 * math.cos(a), 2.0 + 0.5 * i
        animated_part(lines, "B%02d" % i, "B01", (x, y, z), (x - 0.8, y - 0.8, z), (x + 0.8, y + 0.8, z + 4.0),
                      (0, 1) if i % 2 else (1, 1), None)
    write_text(path, lines)


def dancing_sword(path):
    """Meshes "bip 02" .. "bip 05" along a blade that turns a half circle over 30 frames."""
    lines = []
    scene(lines, os.path.basename(path), 60)
    material_list(lines, "skill3", "skill3.bmp")
    turn = ([(0, (0.0, 0.0, 0.0)), (60, (0.0, 0.0, 0.0))],
            [(0, (0.0, 0.0, 1.0), 0.0), (30, (0.0, 0.0, 1.0), math.pi), (60, (0.0, 0.0, 1.0), math.pi)])
    animated_part(lines, "bip 02", None, (0.0, 0.0, 0.0), (-1.5, -0.6, -0.4), (1.5, 0.6, 0.4), (1, 1), turn)
    parent = "bip 02"
    for k in range(3, 6):
        name = "bip %02d" % k
        y = 4.0 * (k - 2)
        animated_part(lines, name, parent, (0.0, y, 0.0), (-0.3, y - 2.0, -0.8), (0.3, y + 2.0, 0.8), (1, 0), None)
        parent = name
    write_text(path, lines)


def resurrection(path):
    rise = ([(0, (0.0, 0.0, 0.0)), (90, (0.0, 0.0, 12.0))],
            [(0, (0.0, 0.0, 1.0), 0.0), (90, (0.0, 0.0, 1.0), 0.0)])
    bones = [("Bip01", None, (0.0, 0.0, 0.0), rise), ("Bip01 Head", "Bip01", (0.0, 0.0, 10.0), None)]
    meshes = [("robe", "Bip01", (-3.0, -2.0, 0.0), (3.0, 2.0, 9.0), (1, 2)),
              ("head", "Bip01 Head", (-1.5, -1.5, 9.0), (1.5, 1.5, 12.0), (1, 3)),
              ("wing_l", "Bip01", (-9.0, 0.5, 4.0), (-3.0, 1.0, 9.0), (0, 2)),
              ("wing_r", "Bip01", (3.0, 0.5, 4.0), (9.0, 1.0, 9.0), (0, 2))]
    write_boned(path, 90, bones, meshes)


def trail(x, y, w=64, h=32):
    """Bright at the leading edge (v 0), fading along the trail and toward both sides."""
    along = 1.0 - y / (h - 1)
    across = 1.0 - abs(x - (w - 1) / 2) / ((w - 1) / 2)
    v = along * (0.4 + 0.6 * across)
    return (int(120 * v), int(200 * v), int(255 * v))


def streak(x, y, w=32, h=32):
    across = 1.0 - abs(x - (w - 1) / 2) / ((w - 1) / 2)
    return (int(255 * across), int(200 * across), int(120 * across))


def lightning(frame):
    def pixel(x, y, w=32, h=32):
        centre = (w - 1) / 2 + 5 * math.sin((y + 7 * frame) * 0.5)
        v = max(0.0, 1.0 - abs(x - centre) / 4.0)
        return (int(200 * v), int(220 * v), int(255 * v))
    return pixel


def shell(scale, cell):
    """A scallop shell: ribs fanned out from a hinge, lying in the x-y plane."""
    boxes = [((-0.8 * scale, -0.6 * scale, -0.4 * scale), (0.8 * scale, 0.0, 0.4 * scale), cell)]
    for i in range(7):
        a = math.radians(-60 + 20 * i)
        x, y = 3.0 * scale * math.sin(a), 3.0 * scale * math.cos(a)
        boxes.append(((x - 0.35 * scale, y - 0.35 * scale, -0.2 * scale),
                      (x + 0.35 * scale, y + 0.35 * scale, 0.3 * scale), cell))
    return boxes


def write_skill5(models):
    write_bmp(os.path.join(models, "skill5.bmp"), 64, 64, cells_pixel(COLOURS))
    for name, scale, cell in (("stm01.ase", 1.0, (0, 2)), ("stm02.ase", 1.2, (1, 2)), ("stm03.ase", 1.4, (0, 3))):
        write_rigid(os.path.join(models, name), "skill5", "skill5.bmp", "shell", shell(scale, cell))
    write_rigid(os.path.join(models, "molybam.ase"), "skill5", "skill5.bmp", "bomb",
                ring_boxes(2.5, 10, 0.9, 0.0, (0, 1)) + ring_boxes(1.8, 8, 0.8, 1.6, (1, 1)) +
                ring_boxes(1.8, 8, 0.8, -1.6, (1, 1)) + [((-0.3, -0.3, 2.0), (0.3, 0.3, 3.5), (1, 3))])
    write_rigid(os.path.join(models, "at5_galaxycoup.ase"), "skill5", "skill5.bmp", "javelin",
                [((-0.3, -0.3, -11.0), (0.3, 0.3, 11.0), (0, 3)), ((-0.9, -0.9, 9.0), (0.9, 0.9, 12.0), (1, 3))] +
                [((x - 0.4, y - 0.4, z - 0.2), (x + 0.4, y + 0.4, z + 0.2), (0, 0))
                 for z in (4.0, 7.0) for x, y in ((2.0, 0.0), (-2.0, 0.0), (0.0, 2.0), (0.0, -2.0))])


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    out = os.path.join(data, "effect", "assaeffect")
    models = os.path.join(out, "skill3")
    write_bmp(os.path.join(models, "skill3.bmp"), 64, 64, cells_pixel(COLOURS))
    # Sized against the sample hero (about 38 units tall).
    write_rigid(os.path.join(models, "mg3_energys20.ase"), "skill3", "skill3.bmp", "shield",
                ring_boxes(12.0, 16, 1.5, 0.0, (0, 0)) + ring_boxes(12.0, 8, 1.0, -8.0, (0, 3)))
    write_rigid(os.path.join(models, "mc3_metala60.ase"), "skill3", "skill3.bmp", "armour",
                [((-5.0, -2.8, -6.0), (5.0, -2.2, 4.0), (1, 0)), ((-7.5, -2.0, 2.0), (-4.5, 2.0, 4.0), (1, 0)),
                 ((4.5, -2.0, 2.0), (7.5, 2.0, 4.0), (1, 0))])
    write_rigid(os.path.join(models, "at3_splitjavelin40.ase"), "skill3", "skill3.bmp", "javelin",
                [((-0.3, -0.3, -10.0), (0.3, 0.3, 10.0), (0, 1)), ((-0.8, -0.8, 8.0), (0.8, 0.8, 11.0), (1, 1))])
    write_rigid(os.path.join(models, "at3_stormj.ase"), "skill3", "skill3.bmp", "spear",
                [((-0.4, -0.4, -14.0), (0.4, 0.4, 14.0), (0, 3)), ((-1.2, -0.2, 11.0), (1.2, 0.2, 15.0), (0, 0))])
    flame_brandish(os.path.join(models, "nt3_flameb36.ase"))
    write_skill5(os.path.join(out, "skill5"))
    dancing_sword(os.path.join(models, "mg3_dancesd40_110_125.ase"))
    resurrection(os.path.join(models, "b_pt3_resurrection60.ase"))
    write_bmp(os.path.join(out, "ft3_bonecrash.bmp"), 64, 32, trail)
    write_bmp(os.path.join(out, "shield1.bmp"), 32, 32, streak)
    for frame in range(4):
        write_bmp(os.path.join(out, "light3_%02d.bmp" % (frame + 1)), 32, 32, lightning(frame))


if __name__ == "__main__":
    main()
