#!/usr/bin/env python3
"""Writes the sample models as ASE text, with their textures:

  data/char/sample/hero.ase          the blocky hero: one skinned mesh over a small biped skeleton
  data/char/sample/hero_stand.ase    motions, one animation file each (bones only), merged into
  data/char/sample/hero_walk.ase     the hero's skeleton at build time
  data/char/sample/hero_run.ase
  data/char/sample/hero_attack.ase
  data/char/sample/hero_die.ase      (falling dead at 0-40, getting up again at 50-90)
  data/char/sample/hero.bmp          the hero's texture
  data/char/monster/mirecrawler/mirecrawler.ase          the crawler: body and two claws, each
  data/char/monster/mirecrawler/mirecrawler_motions.ase  over one bone; its motions in one file
  data/char/monster/mirecrawler/mirecrawler.bmp
  data/char/monster/meadowgrub/meadowgrub.ase            the grub: a pale, banded body of three
  data/char/monster/meadowgrub/meadowgrub_motions.ase    segments with orange jaws, on the
  data/char/monster/meadowgrub/meadowgrub.bmp            crawler's skeleton and motions
  data/char/monster/bramblehog/bramblehog.*              Westwood's two stronger foes: the
  data/char/monster/thornback/thornback.*                crawler's figure in a rust-red hide with
                                                         pale tusks, and in a slate-blue shell with
                                                         bone-white spines
  data/char/monster/briarstalker/briarstalker.*          Westwood's strongest: the crawler's figure
                                                         in a dark moss-green hide with crimson
                                                         thorns
  data/image/dovarada/items/dropitem/itws201.ase         a sword, a round shield and a hatchet
  data/image/dovarada/items/dropitem/itds101.ase         (the sample character's), the models a
  data/image/dovarada/items/dropitem/itwa101.ase         unit holds in its hands, the sample
  data/image/dovarada/items/dropitem/itws101.ase         archer's bow and the sample Atalanta's
  data/image/dovarada/items/dropitem/itwt101.ase         javelin
  data/image/dovarada/items/dropitem/itwp102.ase         the weapons Garth the Weaponsmith sells
  data/image/dovarada/items/dropitem/itws202.ase         for the other classes' first skills: a
  data/image/dovarada/items/dropitem/itwd101.ase         spear, a broadsword, a dagger, a brace
  data/image/dovarada/items/dropitem/itwv101.ase         (a studded cuff with a knuckle plate) and
  data/image/dovarada/items/dropitem/itwn101.ase         a phantom (a dark rod with a horned head)
  data/image/dovarada/items/dropitem/itemsample.bmp
  data/char/tmabcd/b002.ase          the class-1 body in plate armour (the armour column 2), over the
  data/char/tmabcd/b_*.ase           hero's skeleton, with its own copies of the hero's motions
  data/char/tmabcd/b002.bmp
  data/char/tmabcd/a001.ase ...      the new-character bodies, one per class of both tribes, each
  data/char/tmabcd/a001.ini ...      the hero's figure with a mark of its own (crest, pack, robe,
  data/char/tmabcd/a001.bmp ...      hood...) and its own colours, sharing the b_*.ase motions
  data/char/tmabcd/tmh-b01.ase ...   the class-1 heads of the head table's first three faces: hair
  data/char/tmabcd/tmh-b01.inf ...   over the body's own head, on the body's skeleton, so an armour
  data/char/tmabcd/tmh-b01.bmp ...   body swapped in keeps the face the character chose
  data/char/tmabcd/tmh-a01.inf ...   the other classes' heads, three faces each: model information
                                     naming the class-1 hair of the same face
  data/char/flag/flag.ase            the flag a ground item without a model of its own shows
  data/char/flag/flag.bmp
  data/object/sample/crate.ase       a textured crate
  data/object/sample/crate.bmp
  data/image/motionmask.bmp          the motion-mask overlay: bands fading across the image
  data/image/bshadow.bmp             the soft round shadow under a unit (multiplied into the floor)

Run once when the figures change; the outputs are committed. The binary model and skeleton files
are made from them by tools/ase_convert at build time. Usage: tools/make_sample_models.py [data]
"""
import math
import os
import sys

from sample_files import fmt, write_bmp, write_text

TICKS = 160  # ticks per frame of the authoring tool

# The figures below are laid out facing +y and written turned half round about the vertical (x and
# y negated), so that the files face -y, the authoring tool's front, as the game's models do: the
# game draws a unit turned by (-heading - 2048), which makes a model facing -y face its heading (a
# figure facing +y walked backwards and showed its back on the selection screen and in the
# portrait). The turn keeps left and right: it is a rotation, not a mirror. This file's main and
# the pets' turn their figures; the other tools that borrow these writers keep their layouts.
FACE_FRONT = False


def placed(p):
    """A point or direction of the layout as the file holds it."""
    return (-p[0], -p[1], p[2]) if FACE_FRONT else tuple(p)

# Bones: name, parent, rest position (world, z up; the figure faces +y), half sizes of the bone box.
BONES = [
    ("Bip01", None, (0.0, 0.0, 20.0), (1.0, 1.0, 1.0)),
    ("Bip01 Pelvis", "Bip01", (0.0, 0.0, 20.0), (4.0, 2.0, 1.5)),
    ("Bip01 Spine", "Bip01 Pelvis", (0.0, 0.0, 22.0), (4.0, 2.0, 6.0)),
    ("Bip01 Head", "Bip01 Spine", (0.0, 0.0, 34.0), (2.5, 2.5, 3.0)),
    ("Bip01 L UpperArm", "Bip01 Spine", (-5.5, 0.0, 32.0), (1.2, 1.2, 2.5)),
    ("Bip01 R UpperArm", "Bip01 Spine", (5.5, 0.0, 32.0), (1.2, 1.2, 2.5)),
    ("Bip01 L Forearm", "Bip01 L UpperArm", (-5.75, 0.0, 27.0), (1.0, 1.0, 2.0)),
    ("Bip01 R Forearm", "Bip01 R UpperArm", (5.75, 0.0, 27.0), (1.0, 1.0, 2.0)),
    ("Bip01 L Hand", "Bip01 L Forearm", (-5.75, 0.0, 22.5), (0.8, 0.8, 0.8)),
    ("Bip01 R Hand", "Bip01 R Forearm", (5.75, 0.0, 22.5), (0.8, 0.8, 0.8)),
    # Attachment points: the weapon in the right fist, the shield on the outside of the left forearm.
    ("Bip weapon01", "Bip01 R Hand", (5.75, 0.0, 22.0), (0.3, 0.3, 0.3)),
    ("Bip-shield", "Bip01 L Forearm", (-7.0, 0.0, 26.0), (0.3, 0.3, 0.3)),
    ("Bip01 L Thigh", "Bip01 Pelvis", (-2.0, 0.0, 19.0), (1.5, 1.5, 9.5)),
    ("Bip01 R Thigh", "Bip01 Pelvis", (2.0, 0.0, 19.0), (1.5, 1.5, 9.5)),
]
BONE_POS = {name: pos for name, _, pos, _ in BONES}
BONE_PARENT = {name: parent for name, parent, _, _ in BONES}

# Body parts of the skin: bone, box min, box max, texture cell (column, row) of hero.bmp.
PARTS = [
    ("Bip01 Pelvis", (-4.0, -2.0, 18.0), (4.0, 2.0, 22.0), (1, 2)),
    ("Bip01 Spine", (-4.5, -2.5, 22.0), (4.5, 2.5, 32.5), (1, 0)),
    ("Bip01 Head", (-2.5, -2.5, 32.5), (2.5, 2.5, 38.0), (0, 0)),
    ("Bip01 L UpperArm", (-7.0, -1.3, 28.5), (-4.5, 1.3, 32.5), (0, 1)),
    ("Bip01 R UpperArm", (4.5, -1.3, 28.5), (7.0, 1.3, 32.5), (0, 1)),
    ("Bip01 L Forearm", (-6.9, -1.2, 24.0), (-4.6, 1.2, 28.5), (0, 1)),
    ("Bip01 R Forearm", (4.6, -1.2, 24.0), (6.9, 1.2, 28.5), (0, 1)),
    ("Bip01 L Hand", (-6.7, -1.0, 21.0), (-4.8, 1.0, 24.0), (0, 0)),
    ("Bip01 R Hand", (4.8, -1.0, 21.0), (6.7, 1.0, 24.0), (0, 0)),
    ("Bip01 L Thigh", (-3.8, -1.6, 0.0), (-0.4, 1.6, 18.0), (1, 1)),
    ("Bip01 R Thigh", (0.4, -1.6, 0.0), (3.8, 1.6, 18.0), (1, 1)),
]

# The armoured body of the class-1 body table: the hero's figure in plate, with pauldrons, a
# breastplate over the tunic and greaves over the trousers.
ARMOUR_PARTS = PARTS + [
    ("Bip01 Spine", (-5.0, -3.0, 23.0), (5.0, 3.0, 31.5), (0, 3)),           # breastplate
    ("Bip01 L UpperArm", (-8.0, -1.8, 30.5), (-4.0, 1.8, 33.5), (1, 3)),    # pauldrons
    ("Bip01 R UpperArm", (4.0, -1.8, 30.5), (8.0, 1.8, 33.5), (1, 3)),
    ("Bip01 L Thigh", (-4.1, -1.9, 1.0), (-0.1, 1.9, 8.0), (1, 3)),         # greaves
    ("Bip01 R Thigh", (0.1, -1.9, 1.0), (4.1, 1.9, 8.0), (1, 3)),
]
ARMOUR_COLOURS = {
    (0, 0): (224, 184, 150),  # skin
    (1, 0): (120, 40, 40),    # surcoat
    (0, 1): (110, 110, 120),  # mail sleeves
    (1, 1): (70, 60, 50),     # trousers
    (1, 2): (60, 40, 25),     # belt
    (0, 2): (40, 40, 40),
    (0, 3): (175, 180, 190),  # plate
    (1, 3): (150, 155, 165),  # plate, darker
}
ARMOUR_MOTIONS = [("b_stand.ase", "hero_stand.ase"), ("b_walk.ase", "hero_walk.ase"),
                  ("b_run.ase", "hero_run.ase"), ("b_attack.ase", "hero_attack.ase"),
                  ("b_die.ase", "hero_die.ase")]

# The new-character bodies: (file stem, shown name, extra parts, tunic, sleeves, trousers, mark).
# The extra parts and colours tell the classes apart on the selection stage.
CLASS_MARKS = {
    "pack": [("Bip01 Spine", (-3.5, 2.5, 23.0), (3.5, 5.0, 31.0), (0, 3))],
    "crest": [("Bip01 Head", (-0.6, -3.0, 38.0), (0.6, 3.0, 41.0), (0, 3))],
    "quiver": [("Bip01 Spine", (1.0, 2.5, 24.0), (3.0, 4.0, 34.0), (0, 3))],
    "hood": [("Bip01 Head", (-3.0, -3.0, 35.5), (3.0, 3.0, 39.0), (1, 0))],
    "robe": [("Bip01 Pelvis", (-4.5, -2.5, 8.0), (4.5, 2.5, 20.0), (1, 0))],
    "horns": [("Bip01 Head", (-4.0, -0.5, 36.0), (-2.5, 0.5, 40.0), (0, 3)),
              ("Bip01 Head", (2.5, -0.5, 36.0), (4.0, 0.5, 40.0), (0, 3))],
}
NEW_CHARACTER_BODIES = [
    ("a001", "Sample Tinkerer", ARMOUR_PARTS[len(PARTS):] + CLASS_MARKS["pack"], (150, 110, 40), (90, 90, 100),
     (60, 60, 60), (200, 160, 60)),
    ("b001", "Sample Brawler", ARMOUR_PARTS[len(PARTS):], (130, 30, 30), (120, 120, 130), (70, 60, 50),
     (180, 185, 195)),
    ("c001", "Sample Spearman", CLASS_MARKS["crest"], (40, 120, 60), (60, 100, 70), (70, 60, 50), (220, 60, 40)),
    ("d001", "Sample Bowwoman", CLASS_MARKS["quiver"], (60, 130, 50), (170, 150, 110), (90, 70, 50),
     (120, 80, 40)),
    ("e001", "Sample Shade", CLASS_MARKS["hood"], (40, 40, 50), (50, 50, 60), (30, 30, 40), (90, 30, 110)),
    ("f001", "Sample Lancer", CLASS_MARKS["crest"] + CLASS_MARKS["robe"], (200, 200, 220), (180, 180, 200),
     (120, 120, 140), (230, 200, 60)),
    ("ma001", "Sample Guardian", ARMOUR_PARTS[len(PARTS):] + CLASS_MARKS["horns"], (40, 60, 140), (90, 90, 110),
     (50, 50, 60), (200, 200, 210)),
    ("mb001", "Sample Runner", CLASS_MARKS["quiver"], (200, 120, 40), (160, 110, 60), (80, 60, 40),
     (240, 220, 120)),
    ("mc001", "Sample Healer", CLASS_MARKS["robe"], (235, 235, 235), (220, 220, 220), (180, 180, 180),
     (80, 160, 230)),
    ("md001", "Sample Caster", CLASS_MARKS["robe"] + CLASS_MARKS["hood"], (70, 40, 130), (60, 40, 110),
     (40, 30, 80), (230, 200, 60)),
    ("me001", "Sample Seer", CLASS_MARKS["horns"] + CLASS_MARKS["robe"], (30, 110, 110), (30, 90, 90),
     (20, 60, 60), (200, 240, 240)),
]


def new_character_colours(tunic, sleeves, trousers, mark):
    return {(0, 0): (224, 184, 150), (1, 0): tunic, (0, 1): sleeves, (1, 1): trousers, (1, 2): (60, 40, 25),
            (0, 2): (40, 40, 40), (0, 3): mark, (1, 3): tuple(c * 4 // 5 for c in mark)}


def write_new_character_ini(path, model, shown_name, template):
    """The class body's model information: the b002 body's motions with its own figure."""
    with open(template, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    lines[0] = "*모양파일\t%s" % model
    lines[1] = '*모양이름\t"%s"' % shown_name
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


# The class-1 heads: hair over the figure's head box (32.5 to 38 high, 5 wide), a little larger so
# the two never fight for the same pixels. (file stem, shown name, extra boxes, hair, band colour)
HAIR_CAP = [("Bip01 Head", (-2.8, -2.8, 36.2), (2.8, 2.8, 38.6), (0, 0)),
            ("Bip01 Head", (-2.8, -2.8, 33.5), (2.8, -1.6, 36.2), (0, 0))]  # the back, away from +y
HEADS = [
    ("tmh-b01", "Sample Brawler Head 1", [], (110, 70, 35), (200, 40, 40)),
    ("tmh-b02", "Sample Brawler Head 2", [("Bip01 Head", (-0.8, -0.8, 38.6), (0.8, 0.8, 40.4), (0, 0))],
     (30, 25, 25), (40, 120, 200)),
    ("tmh-b03", "Sample Brawler Head 3", [("Bip01 Head", (-2.6, 2.8, 35.4), (2.6, 3.0, 36.4), (1, 0))],
     (220, 190, 90), (60, 160, 60)),
]


# The other classes' heads, face by face, wear the class-1 hair of the same face: every sample body
# is the same figure on the same skeleton, so the hair fits each. Their model information only
# names that mesh (its texture comes with it) and the bodies' merged motion file, so the head is
# bound to the body's own skeleton; a head takes no motions of its own. The stems are the
# new-character table's in lower case, as the folder holds every file: the game's lookup ignores
# case.
SHARED_HEAD_CLASSES = ["tmh-a", "tmh-c", "tfh-d", "tfh-e", "tfh-f", "mmh-a", "mfh-b", "mfh-c", "mmh-d", "mmh-e"]


def write_shared_head(folder, stem, model):
    with open(os.path.join(folder, stem + ".inf"), "w", encoding="utf-8", newline="\n") as f:
        f.write('*모양파일\t%s\n*동작파일\t"b_motion.ase"\n' % model)


def write_head(folder, stem, shown_name, extra, hair, band, template):
    parts = HAIR_CAP + extra
    write_hero(os.path.join(folder, stem + ".ase"), parts, stem.replace("-", "_") + "_hair", stem + ".bmp")
    colours = {(0, 0): hair, (1, 0): band}
    write_bmp(os.path.join(folder, stem + ".bmp"), 64, 64,
              cell_pixel({cell: colours.get(cell, hair) for cell in CELL_COLOURS}))
    write_new_character_ini(os.path.join(folder, stem + ".inf"), stem + ".ase", shown_name, template)


# The flag a ground item without a model of its own shows: a pole and a cloth.
FLAG_BOXES = [
    ((-0.3, -0.3, 0.0), (0.3, 0.3, 14.0), (1, 0)),  # pole
    ((0.3, -0.1, 8.5), (6.5, 0.1, 13.5), (0, 0)),   # cloth
    ((-1.5, -1.5, 0.0), (1.5, 1.5, 0.6), (0, 1)),   # foot
]
FLAG_COLOURS = {
    (0, 0): (230, 200, 40),  # cloth
    (1, 0): (110, 80, 50),   # pole
    (0, 1): (80, 80, 80),    # foot
    (1, 1): (40, 40, 40),
    (0, 2): (40, 40, 40),
    (1, 2): (40, 40, 40),
    (0, 3): (200, 200, 200),
    (1, 3): (200, 200, 200),
}

# Texture cells: 2 columns by 4 rows of 32 x 16 texels.
CELL_COLOURS = {
    (0, 0): (224, 184, 150),  # skin
    (1, 0): (60, 110, 180),   # tunic
    (0, 1): (50, 95, 160),    # sleeves
    (1, 1): (90, 70, 50),     # trousers
    (1, 2): (120, 80, 40),    # belt
    (0, 2): (40, 40, 40),
    (0, 3): (200, 200, 200),
    (1, 3): (200, 200, 200),
}


def box(lo, hi):
    """Eight corners and twelve triangles wound counter-clockwise seen from outside, with the
    corner quad of each triangle's face for texturing."""
    verts = [(lo[0] if i & 1 == 0 else hi[0], lo[1] if i & 2 == 0 else hi[1], lo[2] if i & 4 == 0 else hi[2])
             for i in range(8)]
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    centre = [(lo[k] + hi[k]) / 2 for k in range(3)]
    faces = []
    for q in quads:
        a, b, c, d = (verts[i] for i in q)
        e1 = [b[k] - a[k] for k in range(3)]
        e2 = [c[k] - a[k] for k in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        out = [a[k] - centre[k] for k in range(3)]
        if sum(n[k] * out[k] for k in range(3)) < 0:
            q = (q[0], q[3], q[2], q[1])
        faces.append(q)
    return verts, faces




def node_tm(lines, name, pos, ind):
    t = "\t" * ind
    lines += [t + "*NODE_TM {", t + '\t*NODE_NAME "%s"' % name,
              t + "\t*TM_ROW0 1.0000\t0.0000\t0.0000", t + "\t*TM_ROW1 0.0000\t1.0000\t0.0000",
              t + "\t*TM_ROW2 0.0000\t0.0000\t1.0000", t + "\t*TM_ROW3 %s\t%s\t%s" % tuple(map(fmt, placed(pos))),
              t + "\t*TM_POS %s\t%s\t%s" % tuple(map(fmt, placed(pos))),
              t + "\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000", t + "\t*TM_ROTANGLE 0.0000",
              t + "\t*TM_SCALE 1.0000\t1.0000\t1.0000", t + "}"]


def scene(lines, name, last):
    lines += ["*3DSMAX_ASCIIEXPORT\t200", '*COMMENT "sample model, written by tools/make_sample_models.py"',
              "*SCENE {", '\t*SCENE_FILENAME "%s"' % name, "\t*SCENE_FIRSTFRAME 0", "\t*SCENE_LASTFRAME %d" % last,
              "\t*SCENE_FRAMESPEED 30", "\t*SCENE_TICKSPERFRAME %d" % TICKS, "}"]


def material_list(lines, name, bitmap):
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 1", "\t*MATERIAL 0 {", '\t\t*MATERIAL_NAME "%s"' % name,
              '\t\t*MATERIAL_CLASS "Standard"', "\t\t*MATERIAL_AMBIENT 0.5882\t0.5882\t0.5882",
              "\t\t*MATERIAL_DIFFUSE 0.8000\t0.8000\t0.8000", "\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000",
              "\t\t*MATERIAL_SHINE 0.1000", "\t\t*MATERIAL_TRANSPARENCY 0.0000", "\t\t*MATERIAL_SELFILLUM 0.0000",
              "\t\t*MAP_DIFFUSE {", '\t\t\t*MAP_NAME "%s_map"' % name, '\t\t\t*MAP_CLASS "Bitmap"',
              "\t\t\t*MAP_SUBNO 1", "\t\t\t*MAP_AMOUNT 1.0000", '\t\t\t*BITMAP "c:\\art\\%s"' % bitmap,
              "\t\t\t*MAP_TYPE Screen", "\t\t\t*UVW_U_OFFSET 0.0000", "\t\t\t*UVW_V_OFFSET 0.0000",
              "\t\t\t*UVW_U_TILING 1.0000", "\t\t\t*UVW_V_TILING 1.0000", "\t\t\t*UVW_ANGLE 0.0000",
              "\t\t\t*UVW_BLUR 1.0000", '\t\t\t*BITMAP_FILTER "Pyramidal"', "\t\t}", "\t}", "}"]


def mesh_block(lines, verts, faces, tverts, tfaces, mtl_ids):
    lines += ["\t*MESH {", "\t\t*TIMEVALUE 0", "\t\t*MESH_NUMVERTEX %d" % len(verts),
              "\t\t*MESH_NUMFACES %d" % len(faces), "\t\t*MESH_VERTEX_LIST {"]
    for i, v in enumerate(verts):
        lines.append("\t\t\t*MESH_VERTEX %4d\t%s\t%s\t%s" % ((i,) + tuple(map(fmt, placed(v)))))
    lines += ["\t\t}", "\t\t*MESH_FACE_LIST {"]
    for i, (a, b, c) in enumerate(faces):
        lines.append("\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t"
                     "*MESH_MTLID %d" % (i, a, b, c, mtl_ids[i]))
    lines += ["\t\t}"]
    if tverts:
        lines += ["\t\t*MESH_NUMTVERTEX %d" % len(tverts), "\t\t*MESH_TVERTLIST {"]
        for i, (u, v) in enumerate(tverts):
            lines.append("\t\t\t*MESH_TVERT %d\t%s\t%s\t0.0000" % (i, fmt(u), fmt(v)))
        lines += ["\t\t}", "\t\t*MESH_NUMTVFACES %d" % len(tfaces), "\t\t*MESH_TFACELIST {"]
        for i, t in enumerate(tfaces):
            lines.append("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d" % ((i,) + tuple(t)))
        lines += ["\t\t}"]
    lines += ["\t}"]


def textured_boxes(parts, cells):
    """Boxes as one mesh: vertices, faces, texture vertices and faces, and each vertex's part."""
    verts, faces, tverts, tfaces, owner = [], [], [], [], []
    for part_index, (lo, hi) in enumerate(parts):
        bv, bq = box(lo, hi)
        base = len(verts)
        verts += bv
        owner += [part_index] * 8
        col, row = cells[part_index]
        u0, u1 = col / 2 + 0.02, (col + 1) / 2 - 0.02
        v1, v0 = 1 - row / 4 - 0.02, 1 - (row + 1) / 4 + 0.02  # v runs up from the image's bottom
        for q in bq:
            t = len(tverts)
            tverts += [(u0, v0), (u1, v0), (u1, v1), (u0, v1)]
            faces += [(base + q[0], base + q[1], base + q[2]), (base + q[0], base + q[2], base + q[3])]
            tfaces += [(t, t + 1, t + 2), (t, t + 2, t + 3)]
    return verts, faces, tverts, tfaces, owner


def bone_object(lines, name, parent, pos, half, keys=None):
    lo = tuple(pos[k] - half[k] for k in range(3))
    hi = tuple(pos[k] + half[k] for k in range(3))
    verts, quads = box(lo, hi)
    faces = [f for q in quads for f in ((q[0], q[1], q[2]), (q[0], q[2], q[3]))]
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % name]
    if parent:
        lines.append('\t*NODE_PARENT "%s"' % parent)
    node_tm(lines, name, pos, 1)
    mesh_block(lines, verts, faces, None, None, [0] * len(faces))
    if keys:
        pos_keys, rot_keys = keys
        lines += ["\t*TM_ANIMATION {", '\t\t*NODE_NAME "%s"' % name, "\t\t*CONTROL_POS_TRACK {"]
        for frame, p in pos_keys:
            lines.append("\t\t\t*CONTROL_POS_SAMPLE %d\t%s\t%s\t%s" % ((frame * TICKS,) + tuple(map(fmt, placed(p)))))
        lines += ["\t\t}", "\t\t*CONTROL_ROT_TRACK {"]
        for frame, axis, angle in rot_keys:
            lines.append("\t\t\t*CONTROL_ROT_SAMPLE %d\t%s\t%s\t%s\t%s" % ((frame * TICKS,) + tuple(map(fmt, placed(axis))) +
                                                                        (fmt(angle),)))
        lines += ["\t\t}", "\t}"]
    lines += ['\t*WIREFRAME_COLOR 0.6000\t0.8900\t0.5800', "}"]


def local_position(name, bones=None):
    table = {n: (parent, pos) for n, parent, pos, _ in (bones or BONES)}
    parent, p = table[name]
    if not parent:
        return p
    q = table[parent][1]
    return tuple(p[k] - q[k] for k in range(3))


# Motions: last frame, sample step, and per bone a function of the phase (0..1) giving the
# rotation about x in degrees (legs and arms swing forward and back) and, for the root, a lift.
def motion_walk(amplitude, bob):
    def pose(name, phase):
        s = math.sin(phase * 2 * math.pi)
        if name == "Bip01 L Thigh":
            return amplitude * s, 0.0
        if name == "Bip01 R Thigh":
            return -amplitude * s, 0.0
        if name == "Bip01 L UpperArm":
            return -amplitude * 0.8 * s, 0.0
        if name == "Bip01 R UpperArm":
            return amplitude * 0.8 * s, 0.0
        if name == "Bip01":
            return 0.0, bob * abs(math.sin(phase * 2 * math.pi))
        return 0.0, 0.0
    return pose


def motion_stand(name, phase):
    s = math.sin(phase * 2 * math.pi)
    if name == "Bip01 Spine":
        return 2.0 * s, 0.0
    if name == "Bip01 Head":
        return -1.5 * s, 0.0
    return 0.0, 0.0


def motion_attack(name, phase):
    # Raise the right arm, strike down, recover.
    if name == "Bip01 R UpperArm":
        curve = math.sin(min(phase / 0.4, 1.0) * math.pi / 2) * 150 if phase < 0.4 else 150 - (phase - 0.4) / 0.2 * 190 \
            if phase < 0.6 else -40 + (phase - 0.6) / 0.4 * 40
        return curve, 0.0
    if name == "Bip01 Spine":
        return (10 * math.sin(phase * math.pi)), 0.0
    return 0.0, 0.0


def motion_die(name, phase):
    # Frames 0-40 fall on the back (the root turns over and drops toward the ground), 40-50 lie,
    # 50-90 get up again: the dying motion and the motion of a revive in one file.
    if phase < 40 / 90:
        share = math.sin(phase / (40 / 90) * math.pi / 2)
    elif phase < 50 / 90:
        share = 1.0
    else:
        share = 1.0 - (phase - 50 / 90) / (40 / 90)
    if name == "Bip01":
        return -85.0 * share, -16.0 * share
    if name in ("Bip01 L UpperArm", "Bip01 R UpperArm"):
        return 40.0 * share, 0.0
    return 0.0, 0.0


MOTIONS = [
    ("hero_stand.ase", 40, 5, motion_stand),
    ("hero_walk.ase", 32, 4, motion_walk(30.0, 0.6)),
    ("hero_run.ase", 20, 2, motion_walk(50.0, 1.5)),
    ("hero_attack.ase", 30, 3, motion_attack),
    ("hero_die.ase", 90, 5, motion_die),
]


def write_motion(path, last, step, pose):
    lines = []
    scene(lines, os.path.basename(path), last)
    for name, parent, pos, half in BONES:
        pos_keys, rot_keys = [], []
        previous = 0.0
        for frame in range(0, last + 1, step):
            angle, lift = pose(name, frame / last)
            local = local_position(name)
            pos_keys.append((frame, (local[0], local[1], local[2] + lift)))
            # Rotation samples are steps from the previous sample.
            rot_keys.append((frame, (1.0, 0.0, 0.0), math.radians(angle - previous)))
            previous = angle
        bone_object(lines, name, parent, pos, half, (pos_keys, rot_keys))
    write_text(path, lines)


def write_hero(path, parts=None, material="hero_skin", bitmap="hero.bmp"):
    parts = parts or PARTS
    lines = []
    scene(lines, os.path.basename(path), 0)
    material_list(lines, material, bitmap)
    # The skeleton's bones come with the figure, as the modelling tool exports them; the model
    # loader drops them.
    for name, parent, pos, half in BONES:
        bone_object(lines, name, parent, pos, half)
    verts, faces, tverts, tfaces, owner = textured_boxes([(lo, hi) for _, lo, hi, _ in parts],
                                                         [cell for _, _, _, cell in parts])
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "hero_body"']
    node_tm(lines, "hero_body", (0.0, 0.0, 0.0), 1)
    mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
    lines += ["\t*PHYSIQUE {", "\t\t*PHYSIQUE_NUMVERTEXASSIGNMENT %d" % len(verts),
              "\t\t*PHYSIQUE_VERTEXASSIGNMENT_LIST {"]
    for i, part in enumerate(owner):
        bone = parts[part][0]
        if i % 2 == 0:
            lines.append('\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE %d\t"%s"' % (i, bone))
        else:  # blended assignments follow their first node only
            lines += ["\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE %d {" % i,
                      "\t\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_NODELIST {",
                      '\t\t\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_NODE 0\t0.8000\t"%s"' % bone,
                      '\t\t\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_NODE 1\t0.2000\t"Bip01 Spine"',
                      "\t\t\t\t}", "\t\t\t}"]
    lines += ["\t\t}", "\t}", "\t*MATERIAL_REF 0", "}"]
    write_text(path, lines)


def write_crate(path):
    lines = []
    scene(lines, "crate.ase", 0)
    material_list(lines, "crate_wood", "crate.bmp")
    verts, quads = box((-5.0, -5.0, 0.0), (5.0, 5.0, 10.0))
    faces, tverts, tfaces = [], [], []
    for q in quads:
        t = len(tverts)
        tverts += [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
        faces += [(q[0], q[1], q[2]), (q[0], q[2], q[3])]
        tfaces += [(t, t + 1, t + 2), (t, t + 2, t + 3)]
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "crate"']
    node_tm(lines, "crate", (0.0, 0.0, 0.0), 1)
    mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
    lines += ["\t*MATERIAL_REF 0", "}"]
    write_text(path, lines)






def hero_pixel(x, y):
    col, row = x // 32, y // 16
    r, g, b = CELL_COLOURS[(col, row)]
    cx, cy = x % 32, y % 16
    if cx in (0, 31) or cy in (0, 15):
        return r * 3 // 4, g * 3 // 4, b * 3 // 4
    if (col, row) == (0, 0) and cy in (6, 7) and cx in (10, 11, 20, 21):
        return 30, 30, 60  # eyes
    return r, g, b


def crate_pixel(x, y):
    edge = x < 3 or y < 3 or x > 28 or y > 28
    diagonal = abs(x - y) < 2
    grain = ((x * 7 + (y // 4) * 13) % 11) * 3
    if edge or diagonal:
        return 110 + grain // 2, 72 + grain // 3, 36
    return 170 + grain, 120 + grain, 64


# The mire crawler: a low body on four stubs of legs, two claws held forward.
CRAWLER_BONES = [
    ("Bip01", None, (0.0, 0.0, 6.0), (1.0, 1.0, 1.0)),
    ("Bip01 Pelvis", "Bip01", (0.0, 0.0, 6.0), (5.0, 7.0, 4.0)),
    ("Bip01 L Claw", "Bip01 Pelvis", (-7.0, 6.0, 5.0), (1.5, 2.5, 1.5)),
    ("Bip01 R Claw", "Bip01 Pelvis", (7.0, 6.0, 5.0), (1.5, 2.5, 1.5)),
    ("Bip01 TargetBone", "Bip01 Pelvis", (0.0, 0.0, 12.0), (0.5, 0.5, 0.5)),
]

# Meshes: name, bone, box min, box max, texture cell.
CRAWLER_MESHES = [
    ("body", "Bip01 Pelvis", (-6.0, -8.0, 1.0), (6.0, 8.0, 11.0), (0, 0)),
    ("claw_l", "Bip01 L Claw", (-10.0, 4.0, 2.0), (-5.0, 12.0, 7.0), (1, 0)),
    ("claw_r", "Bip01 R Claw", (5.0, 4.0, 2.0), (10.0, 12.0, 7.0), (1, 0)),
]

CRAWLER_COLOURS = {
    (0, 0): (70, 96, 52),     # hide
    (1, 0): (150, 120, 60),   # claws
    (0, 1): (50, 70, 40),
    (1, 1): (110, 90, 50),
    (0, 2): (40, 40, 40),
    (1, 2): (40, 40, 40),
    (0, 3): (200, 200, 200),
    (1, 3): (200, 200, 200),
}

CRAWLER_LAST = 180

# The grub: bright enough to be found on the forest floor by day and by night. Its jaws hang on
# the crawler's claw bones, so the crawler's motions move it.
GRUB_MESHES = [
    ("tail", "Bip01 Pelvis", (-4.0, -9.5, 1.0), (4.0, -3.5, 7.0), (0, 1)),
    ("body", "Bip01 Pelvis", (-5.5, -3.5, 1.0), (5.5, 3.5, 10.0), (0, 0)),
    ("head", "Bip01 Pelvis", (-4.5, 3.5, 2.0), (4.5, 8.5, 9.0), (1, 1)),
    ("jaw_l", "Bip01 L Claw", (-4.0, 8.0, 2.5), (-1.5, 11.5, 5.0), (1, 0)),
    ("jaw_r", "Bip01 R Claw", (1.5, 8.0, 2.5), (4.0, 11.5, 5.0), (1, 0)),
]

HOG_COLOURS = {(0, 0): (170, 80, 50), (1, 0): (240, 230, 200), (0, 1): (140, 60, 40), (1, 1): (220, 210, 180),
               (0, 2): (170, 80, 50), (1, 2): (170, 80, 50), (0, 3): (170, 80, 50), (1, 3): (170, 80, 50)}
THORNBACK_COLOURS = {(0, 0): (90, 110, 160), (1, 0): (235, 235, 220), (0, 1): (70, 90, 140), (1, 1): (210, 210, 200),
                     (0, 2): (90, 110, 160), (1, 2): (90, 110, 160), (0, 3): (90, 110, 160), (1, 3): (90, 110, 160)}
# The stalker: dark enough to stand apart from the thornback, its thorns a crimson seen from afar.
STALKER_COLOURS = {(0, 0): (50, 90, 45), (1, 0): (190, 40, 50), (0, 1): (35, 70, 35), (1, 1): (160, 30, 40),
                   (0, 2): (50, 90, 45), (1, 2): (50, 90, 45), (0, 3): (50, 90, 45), (1, 3): (50, 90, 45)}

GRUB_COLOURS = {
    (0, 0): (240, 226, 150),  # the body's pale hide
    (1, 0): (235, 120, 40),   # the jaws
    (0, 1): (225, 205, 120),  # the tail, a shade darker
    (1, 1): (245, 175, 80),   # the head
    (0, 2): (240, 226, 150),
    (1, 2): (240, 226, 150),
    (0, 3): (240, 226, 150),
    (1, 3): (240, 226, 150),
}


def crawler_pose(name, frame):
    """Rotation about x (degrees) and lift of a bone at an absolute frame of the one motion file:
    stand 0-30, walk 40-70, attack 80-110 (strike at 95), hit 120-130, die 140-178."""
    def phase(a, b):
        return (frame - a) / (b - a)
    claw = name in ("Bip01 L Claw", "Bip01 R Claw")
    side = 1.0 if name == "Bip01 L Claw" else -1.0
    if frame <= 30:
        return 0.0, (0.5 * math.sin(phase(0, 30) * 2 * math.pi) if name == "Bip01" else 0.0)
    if 40 <= frame <= 70:
        s = math.sin(phase(40, 70) * 2 * math.pi)
        if claw:
            return 20.0 * s * side, 0.0
        return 0.0, (0.4 * abs(s) if name == "Bip01" else 0.0)
    if 80 <= frame <= 110:
        if claw:
            return (60.0 * phase(80, 95) if frame <= 95 else 60.0 - 80.0 * phase(95, 110)), 0.0
        return 0.0, 0.0
    if 120 <= frame <= 130:
        return (-15.0 * math.sin(phase(120, 130) * math.pi) if name == "Bip01 Pelvis" else 0.0), 0.0
    if 140 <= frame <= CRAWLER_LAST:
        t = min(phase(140, 170), 1.0)
        if name == "Bip01 Pelvis":
            return 80.0 * t, 0.0
        if name == "Bip01":
            return 0.0, -4.0 * t
        return 0.0, 0.0
    return 0.0, 0.0


def write_crawler_motions(path):
    lines = []
    scene(lines, os.path.basename(path), CRAWLER_LAST)
    for name, parent, pos, half in CRAWLER_BONES:
        pos_keys, rot_keys = [], []
        previous = 0.0
        for frame in range(0, CRAWLER_LAST + 1, 2):
            angle, lift = crawler_pose(name, frame)
            local = local_position(name, CRAWLER_BONES)
            pos_keys.append((frame, (local[0], local[1], local[2] + lift)))
            rot_keys.append((frame, (1.0, 0.0, 0.0), math.radians(angle - previous)))
            previous = angle
        bone_object(lines, name, parent, pos, half, (pos_keys, rot_keys))
    write_text(path, lines)


def write_parts_model(path, material, bitmap, bones, meshes):
    """A model of separate meshes, each bound whole to one bone of the skeleton (which the file
    carries, as the modelling tool exports it)."""
    lines = []
    scene(lines, os.path.basename(path), 0)
    material_list(lines, material, bitmap)
    for name, parent, pos, half in bones:
        bone_object(lines, name, parent, pos, half)
    skin_meshes(lines, meshes)
    write_text(path, lines)


def skin_meshes(lines, meshes):
    """Meshes (name, bone, box min, box max, texture cell), each bound whole to its bone."""
    for mesh, bone, lo, hi, cell in meshes:
        verts, faces, tverts, tfaces, _ = textured_boxes([(lo, hi)], [cell])
        lines += ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % mesh]
        node_tm(lines, mesh, (0.0, 0.0, 0.0), 1)
        mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
        lines += ["\t*PHYSIQUE {", "\t\t*PHYSIQUE_NUMVERTEXASSIGNMENT %d" % len(verts),
                  "\t\t*PHYSIQUE_VERTEXASSIGNMENT_LIST {"]
        for i in range(len(verts)):
            lines.append('\t\t\t*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE %d\t"%s"' % (i, bone))
        lines += ["\t\t}", "\t}", "\t*MATERIAL_REF 0", "}"]


def write_boxes_model(path, material, bitmap, mesh, boxes, at=(0.0, 0.0, 0.0)):
    """A rigid model of one mesh made of textured boxes: (box min, box max, texture cell), its node
    at the point at (the boxes are given around it; the file keeps world points)."""
    lines = []
    scene(lines, os.path.basename(path), 0)
    material_list(lines, material, bitmap)
    shift = lambda p: tuple(a + b for a, b in zip(p, at))
    verts, faces, tverts, tfaces, _ = textured_boxes([(shift(lo), shift(hi)) for lo, hi, _ in boxes],
                                                     [cell for _, _, cell in boxes])
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % mesh]
    node_tm(lines, mesh, at, 1)
    mesh_block(lines, verts, faces, tverts, tfaces, [0] * len(faces))
    lines += ["\t*MATERIAL_REF 0", "}"]
    write_text(path, lines)


# Held items, modelled along +z from the grip at the origin: the sword is 22 units long.
SWORD_BOXES = [
    ((-0.4, -0.4, -2.0), (0.4, 0.4, 1.5), (1, 0)),   # grip
    ((-0.5, -3.0, 1.5), (0.5, 3.0, 2.5), (0, 1)),    # guard
    ((-0.25, -1.0, 2.5), (0.25, 1.0, 22.0), (0, 0)),  # blade
]
# The hatchet: a wooden haft 16 units long and a steel head to one side of its top.
HATCHET_BOXES = [
    ((-0.45, -0.45, -2.0), (0.45, 0.45, 16.0), (1, 1)),  # haft
    ((-0.3, 0.45, 11.5), (0.3, 5.0, 15.5), (0, 0)),      # blade
    ((-0.5, -1.2, 12.5), (0.5, 0.45, 14.5), (0, 0)),     # poll
]
# The bow: a grip in the fist, two painted limbs above and below it and the string a little behind.
BOW_BOXES = [
    ((-0.45, -0.45, -1.5), (0.45, 0.45, 1.5), (1, 0)),    # grip
    ((-0.35, -0.35, 1.5), (0.35, 0.35, 11.0), (1, 1)),    # upper limb
    ((-0.35, -0.35, -11.0), (0.35, 0.35, -1.5), (1, 1)),  # lower limb
    ((-0.1, -2.6, -10.5), (0.1, -2.4, 10.5), (0, 3)),     # string
]
# The javelin: a painted shaft held a third of the way along, a leather binding at the fist and a
# steel head tapering to the point, whose end is where a thrown javelin leaves the hand.
JAVELIN_BOXES = [
    ((-0.3, -0.3, -8.0), (0.3, 0.3, 18.0), (1, 1)),      # shaft
    ((-0.45, -0.45, -1.5), (0.45, 0.45, 1.5), (1, 0)),   # binding
    ((-0.2, -0.9, 18.0), (0.2, 0.9, 21.0), (0, 0)),      # head
    ((-0.1, -0.4, 21.0), (0.1, 0.4, 23.5), (0, 0)),      # point
]
# The spear: a long painted shaft held low, a binding at the fist, a brass collar and a broad steel
# head narrowing to its point, well beyond the javelin's reach.
SPEAR_BOXES = [
    ((-0.35, -0.35, -10.0), (0.35, 0.35, 28.0), (1, 1)),  # shaft
    ((-0.5, -0.5, -1.5), (0.5, 0.5, 1.5), (1, 0)),        # binding
    ((-0.5, -0.5, 28.0), (0.5, 0.5, 29.5), (0, 1)),       # collar
    ((-0.25, -1.3, 29.5), (0.25, 1.3, 33.5), (0, 0)),     # head
    ((-0.15, -0.6, 33.5), (0.15, 0.6, 36.5), (0, 0)),     # point
]
# The broadsword: longer and wider than the sample sword, with a brass pommel and a tip narrowing
# from the blade.
BROADSWORD_BOXES = [
    ((-0.6, -0.6, -3.0), (0.6, 0.6, -2.0), (0, 1)),    # pommel
    ((-0.4, -0.4, -2.0), (0.4, 0.4, 1.5), (1, 0)),     # grip
    ((-0.6, -3.6, 1.5), (0.6, 3.6, 2.5), (0, 1)),      # guard
    ((-0.25, -1.4, 2.5), (0.25, 1.4, 23.0), (0, 0)),   # blade
    ((-0.2, -0.7, 23.0), (0.2, 0.7, 25.5), (0, 0)),    # tip
]
# The dagger, held point down as a knife fighter holds it: a brass pommel over the fist, a leather
# grip in it, a small guard under it and a short steel blade below (held point up, a blade this
# short would stay inside the forearm).
DAGGER_BOXES = [
    ((-0.5, -0.5, 1.5), (0.5, 0.5, 2.3), (0, 1)),       # pommel
    ((-0.35, -0.35, -1.2), (0.35, 0.35, 1.5), (1, 0)),  # grip
    ((-0.45, -1.8, -1.9), (0.45, 1.8, -1.2), (0, 1)),   # guard
    ((-0.2, -0.75, -8.5), (0.2, 0.75, -1.9), (0, 0)),   # blade
    ((-0.15, -0.35, -10.0), (0.15, 0.35, -8.5), (0, 0)),  # point
]
# The brace: a Martial artist wears it on the forearm's bone (the fist below it), so it is laid out
# down from the forearm's middle: a leather cuff round the forearm with a brass band, a steel plate
# over the fist and four studs standing out from its front, where the fist strikes.
BRACE_BOXES = [
    ((-1.8, -1.8, -2.5), (1.8, 1.8, 1.5), (1, 0)),     # cuff
    ((-1.95, -1.95, -1.0), (1.95, 1.95, -0.2), (0, 1)),  # brass band
    ((-1.5, -1.5, -6.4), (1.5, 1.5, -2.5), (0, 0)),    # knuckle plate
    ((-1.0, 1.5, -3.7), (-0.35, 2.7, -3.05), (0, 0)),  # studs
    ((0.35, 1.5, -3.7), (1.0, 2.7, -3.05), (0, 0)),
    ((-1.0, 1.5, -5.6), (-0.35, 2.7, -4.95), (0, 0)),
    ((0.35, 1.5, -5.6), (1.0, 2.7, -4.95), (0, 0)),
]
# The phantom: a dark rod bound in brass, crowned by a dark head with two pale horns curling up
# from its sides and a steel spike on top.
PHANTOM_BOXES = [
    ((-0.35, -0.35, -3.0), (0.35, 0.35, 13.0), (0, 2)),  # rod
    ((-0.5, -0.5, -1.0), (0.5, 0.5, 0.0), (0, 1)),       # bindings
    ((-0.5, -0.5, 11.5), (0.5, 0.5, 12.5), (0, 1)),
    ((-0.9, -1.4, 13.0), (0.9, 1.4, 16.0), (1, 2)),      # head
    ((-0.3, -3.4, 14.5), (0.3, -1.4, 15.3), (0, 3)),     # horns, out and up
    ((-0.3, -3.4, 15.3), (0.3, -2.6, 18.0), (0, 3)),
    ((-0.3, 1.4, 14.5), (0.3, 3.4, 15.3), (0, 3)),
    ((-0.3, 2.6, 15.3), (0.3, 3.4, 18.0), (0, 3)),
    ((-0.25, -0.25, 16.0), (0.25, 0.25, 18.5), (0, 0)),  # spike
]
SHIELD_BOXES = [
    ((-1.0, -6.0, -6.0), (0.0, 6.0, 6.0), (1, 1)),
    ((-1.6, -1.5, -1.5), (-1.0, 1.5, 1.5), (0, 1)),  # boss
]

ITEM_COLOURS = {
    (0, 0): (190, 196, 205),  # steel
    (1, 0): (96, 64, 36),     # leather grip
    (0, 1): (200, 170, 60),   # brass
    (1, 1): (150, 40, 36),    # painted wood
    (0, 2): (40, 40, 40),     # dark wood (the phantom's rod and head)
    (1, 2): (40, 40, 40),
    (0, 3): (200, 200, 200),  # bone and string (the bow's string, the phantom's horns)
    (1, 3): (200, 200, 200),
}


def cell_pixel(colours):
    def pixel(x, y):
        r, g, b = colours[(x // 32, y // 16)]
        if x % 32 in (0, 31) or y % 16 in (0, 15):
            return r * 3 // 4, g * 3 // 4, b * 3 // 4
        return r, g, b
    return pixel


def motion_mask_pixel(x, y):
    # Soft horizontal bands, brightest in the middle of each of the 16 rows the overlay steps by.
    band = abs((y % 8) - 3.5) / 3.5
    v = int(255 * (1.0 - band) * (0.5 + 0.5 * x / 31))
    return v, v, v


def shadow_pixel(x, y):
    # The floor is multiplied by this picture: white leaves it alone, so the blot darkens toward
    # its middle and fades out before the square's edge.
    d = math.hypot(x - 31.5, y - 31.5) / 30.0
    fade = min(1.0, max(0.0, d)) ** 2
    v = int(round(255 - 150 * (1.0 - fade)))
    return v, v, v


def main():
    global FACE_FRONT
    FACE_FRONT = True
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    char = os.path.join(data, "char", "sample")
    write_hero(os.path.join(char, "hero.ase"))
    for name, last, step, pose in MOTIONS:
        write_motion(os.path.join(char, name), last, step, pose)
    write_bmp(os.path.join(char, "hero.bmp"), 64, 64, hero_pixel)
    crawler = os.path.join(data, "char", "monster", "mirecrawler")
    write_parts_model(os.path.join(crawler, "mirecrawler.ase"), "mirecrawler_hide", "mirecrawler.bmp",
                      CRAWLER_BONES, CRAWLER_MESHES)
    write_crawler_motions(os.path.join(crawler, "mirecrawler_motions.ase"))
    write_bmp(os.path.join(crawler, "mirecrawler.bmp"), 64, 64, cell_pixel(CRAWLER_COLOURS))
    grub = os.path.join(data, "char", "monster", "meadowgrub")
    write_parts_model(os.path.join(grub, "meadowgrub.ase"), "meadowgrub_hide", "meadowgrub.bmp", CRAWLER_BONES,
                      GRUB_MESHES)
    write_crawler_motions(os.path.join(grub, "meadowgrub_motions.ase"))
    write_bmp(os.path.join(grub, "meadowgrub.bmp"), 64, 64, cell_pixel(GRUB_COLOURS))
    for stem, colours in (("bramblehog", HOG_COLOURS), ("thornback", THORNBACK_COLOURS),
                          ("briarstalker", STALKER_COLOURS)):
        folder = os.path.join(data, "char", "monster", stem)
        write_parts_model(os.path.join(folder, stem + ".ase"), stem + "_hide", stem + ".bmp", CRAWLER_BONES,
                          CRAWLER_MESHES)
        write_crawler_motions(os.path.join(folder, stem + "_motions.ase"))
        write_bmp(os.path.join(folder, stem + ".bmp"), 64, 64, cell_pixel(colours))
    items = os.path.join(data, "image", "dovarada", "items", "dropitem")
    write_boxes_model(os.path.join(items, "itws201.ase"), "item_sample", "itemsample.bmp", "sword", SWORD_BOXES)
    write_boxes_model(os.path.join(items, "itds101.ase"), "item_sample", "itemsample.bmp", "shield", SHIELD_BOXES)
    write_boxes_model(os.path.join(items, "itwa101.ase"), "item_sample", "itemsample.bmp", "hatchet", HATCHET_BOXES)
    write_boxes_model(os.path.join(items, "itws101.ase"), "item_sample", "itemsample.bmp", "bow", BOW_BOXES)
    write_boxes_model(os.path.join(items, "itwt101.ase"), "item_sample", "itemsample.bmp", "javelin",
                      JAVELIN_BOXES)
    for stem, mesh, boxes in (("itwp102", "spear", SPEAR_BOXES), ("itws202", "broadsword", BROADSWORD_BOXES),
                              ("itwd101", "dagger", DAGGER_BOXES), ("itwv101", "brace", BRACE_BOXES),
                              ("itwn101", "phantom", PHANTOM_BOXES)):
        write_boxes_model(os.path.join(items, stem + ".ase"), "item_sample", "itemsample.bmp", mesh, boxes)
    write_bmp(os.path.join(items, "itemsample.bmp"), 64, 64, cell_pixel(ITEM_COLOURS))
    armour = os.path.join(data, "char", "tmabcd")
    write_hero(os.path.join(armour, "b002.ase"), ARMOUR_PARTS, "plate_armour", "b002.bmp")
    for (name, _), (_, last, step, pose) in zip(ARMOUR_MOTIONS, MOTIONS):
        write_motion(os.path.join(armour, name), last, step, pose)
    write_bmp(os.path.join(armour, "b002.bmp"), 64, 64, cell_pixel(ARMOUR_COLOURS))
    for stem, shown, extra, tunic, sleeves, trousers, mark in NEW_CHARACTER_BODIES:
        write_hero(os.path.join(armour, stem + ".ase"), PARTS + extra, stem + "_skin", stem + ".bmp")
        write_bmp(os.path.join(armour, stem + ".bmp"), 64, 64,
                  cell_pixel(new_character_colours(tunic, sleeves, trousers, mark)))
        write_new_character_ini(os.path.join(armour, stem + ".ini"), stem + ".ase", shown,
                                os.path.join(armour, "b002.ini"))
    for stem, shown, extra, hair, band in HEADS:
        write_head(armour, stem, shown, extra, hair, band, os.path.join(armour, "b002.ini"))
    for prefix in SHARED_HEAD_CLASSES:
        for face, (model, _, _, _, _) in enumerate(HEADS, 1):
            write_shared_head(armour, "%s%02d" % (prefix, face), model + ".ase")
    flag = os.path.join(data, "char", "flag")
    write_boxes_model(os.path.join(flag, "flag.ase"), "flag_cloth", "flag.bmp", "flag", FLAG_BOXES)
    write_bmp(os.path.join(flag, "flag.bmp"), 64, 64, cell_pixel(FLAG_COLOURS))
    obj = os.path.join(data, "object", "sample")
    write_crate(os.path.join(obj, "crate.ase"))
    write_bmp(os.path.join(obj, "crate.bmp"), 32, 32, crate_pixel)
    write_bmp(os.path.join(data, "image", "motionmask.bmp"), 32, 128, motion_mask_pixel)
    write_bmp(os.path.join(data, "image", "bshadow.bmp"), 64, 64, shadow_pixel)


if __name__ == "__main__":
    main()
