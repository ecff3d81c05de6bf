#!/usr/bin/env python3
"""Writes the sample field stage of the game folder as ASE text, with its props and textures.

  data/field/zorodive/greenhollow.ase        the stage: rolling hills around a flat town square
                                             paved in stone, a wall across the square, three lights
  data/field/zorodive/greenhollow_mill.ase   a windmill whose sails turn (placed prop)
  data/field/zorodive/greenhollow_well.ase   a well (placed prop)
  data/field/zorodive/grass.bmp, stone.bmp, wall.bmp, timber.bmp

ASE axes: x east, y north, z up; lengths in map units. The binary forms are made at build time by
tools/stage_convert through the game's own importer and writers.

Usage: make_sample_stage.py [data folder]   (default: the data/ folder beside tools/)
"""
import math
import os
import sys

from sample_files import fmt, write_bmp, write_text

TICKS = 160
QUADS = 16        # terrain quads per side
QUAD = 64.0       # map units per quad
HALF = QUADS * QUAD / 2
TOWN = 192.0      # the town square spans -TOWN..TOWN on x and y, flat at height 0
WALL = ((40.0, 60.0), (120.0, 68.0), 48.0)  # x0, y0 .. x1, y1 and height




def height(x, y):
    d = max(abs(x) - TOWN, abs(y) - TOWN, 0.0)
    if d <= 0:
        return 0.0
    rise = min(d, 160.0) * 0.5
    return rise * (1.0 + 0.5 * math.sin(x / 70.0) * math.cos(y / 90.0))


def scene(lines, name, last):
    lines += ["*3DSMAX_ASCIIEXPORT\t200", '*COMMENT "sample field, written by tools/make_sample_stage.py"',
              "*SCENE {", '\t*SCENE_FILENAME "%s"' % name, "\t*SCENE_FIRSTFRAME 0", "\t*SCENE_LASTFRAME %d" % last,
              "\t*SCENE_FRAMESPEED 30", "\t*SCENE_TICKSPERFRAME %d" % TICKS, "}"]


def material(lines, index, name, bitmap, ind, keyword="MATERIAL"):
    t = "\t" * ind
    lines += [t + "*%s %d {" % (keyword, index), t + '\t*MATERIAL_NAME "%s"' % name,
              t + '\t*MATERIAL_CLASS "Standard"', t + "\t*MATERIAL_DIFFUSE 0.8000\t0.8000\t0.8000",
              t + "\t*MATERIAL_TRANSPARENCY 0.0000", t + "\t*MATERIAL_SELFILLUM 0.0000",
              t + "\t*MAP_DIFFUSE {", t + '\t\t*MAP_NAME "%s_map"' % name, t + '\t\t*MAP_CLASS "Bitmap"',
              t + '\t\t*BITMAP "c:\\art\\%s"' % bitmap, t + "\t\t*UVW_U_OFFSET 0.0000",
              t + "\t\t*UVW_V_OFFSET 0.0000", t + "\t\t*UVW_U_TILING 1.0000", t + "\t\t*UVW_V_TILING 1.0000",
              t + "\t\t*UVW_ANGLE 0.0000", t + "\t}", t + "}"]


def node_tm(lines, name, pos):
    lines += ["\t*NODE_TM {", '\t\t*NODE_NAME "%s"' % name, "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000",
              "\t\t*TM_ROW1 0.0000\t1.0000\t0.0000", "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000",
              "\t\t*TM_ROW3 %s\t%s\t%s" % tuple(map(fmt, pos)), "\t\t*TM_POS %s\t%s\t%s" % tuple(map(fmt, pos)),
              "\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000", "\t\t*TM_ROTANGLE 0.0000",
              "\t\t*TM_SCALE 1.0000\t1.0000\t1.0000", "\t}"]


def geom_object(lines, name, pos, verts, faces, mtl_ids, tverts, tfaces, material_ref, colours=None,
                animation=None):
    lines += ["*GEOMOBJECT {", '\t*NODE_NAME "%s"' % name]
    node_tm(lines, name, pos)
    lines += ["\t*MESH {", "\t\t*TIMEVALUE 0", "\t\t*MESH_NUMVERTEX %d" % len(verts),
              "\t\t*MESH_NUMFACES %d" % len(faces), "\t\t*MESH_VERTEX_LIST {"]
    for i, v in enumerate(verts):
        lines.append("\t\t\t*MESH_VERTEX %4d\t%s\t%s\t%s" % ((i,) + tuple(map(fmt, v))))
    lines += ["\t\t}", "\t\t*MESH_FACE_LIST {"]
    for i, (a, b, c) in enumerate(faces):
        lines.append("\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t "
                     "*MESH_SMOOTHING 1 \t*MESH_MTLID %d" % (i, a, b, c, mtl_ids[i]))
    lines += ["\t\t}", "\t\t*MESH_NUMTVERTEX %d" % len(tverts), "\t\t*MESH_TVERTLIST {"]
    for i, (u, v) in enumerate(tverts):
        lines.append("\t\t\t*MESH_TVERT %d\t%s\t%s\t0.0000" % (i, fmt(u), fmt(v)))
    lines += ["\t\t}", "\t\t*MESH_NUMTVFACES %d" % len(tfaces), "\t\t*MESH_TFACELIST {"]
    for i, t in enumerate(tfaces):
        lines.append("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d" % ((i,) + tuple(t)))
    lines.append("\t\t}")
    if colours:
        cverts, cfaces = colours
        lines += ["\t\t*MESH_NUMCVERTEX %d" % len(cverts), "\t\t*MESH_CVERTLIST {"]
        for i, c in enumerate(cverts):
            lines.append("\t\t\t*MESH_VERTCOL %d\t%s\t%s\t%s" % ((i,) + tuple(map(fmt, c))))
        lines += ["\t\t}", "\t\t*MESH_NUMCVFACES %d" % len(cfaces), "\t\t*MESH_CFACELIST {"]
        for i, f in enumerate(cfaces):
            lines.append("\t\t\t*MESH_CFACE %d\t%d\t%d\t%d" % ((i,) + tuple(f)))
        lines.append("\t\t}")
    lines.append("\t}")
    if animation:
        lines += animation
    lines += ["\t*MATERIAL_REF %d" % material_ref, "}"]


def box(lo, hi, uv_scale=1.0 / 16.0, bottom=False):
    """Eight corners, the faces of the sides and the top (and the bottom when asked), each side with
    its own texture vertices spanning its size."""
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    verts = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
             (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
    quads = [(0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7), (4, 5, 6, 7)]
    if bottom:
        quads.append((3, 2, 1, 0))
    faces, tverts, tfaces = [], [], []
    for q in quads:
        a, b, d = verts[q[0]], verts[q[1]], verts[q[3]]
        w = math.dist(a, b) * uv_scale
        h = math.dist(a, d) * uv_scale
        t = len(tverts)
        tverts += [(0.0, 0.0), (w, 0.0), (w, h), (0.0, h)]
        faces += [(q[0], q[1], q[2]), (q[0], q[2], q[3])]
        tfaces += [(t, t + 1, t + 2), (t, t + 2, t + 3)]
    return verts, faces, tverts, tfaces


def light(lines, name, pos, colour, intensity, map_range):
    lines += ["*LIGHTOBJECT {", '\t*NODE_NAME "%s"' % name, "\t*LIGHT_TYPE Omni"]
    node_tm(lines, name, pos)
    lines += ["\t*LIGHT_SHADOWS Off", "\t*LIGHT_USELIGHT 1", "\t*LIGHT_SETTINGS {", "\t\t*TIMEVALUE 0",
              "\t\t*LIGHT_COLOR %s\t%s\t%s" % tuple(map(fmt, colour)), "\t\t*LIGHT_INTENS %s" % fmt(intensity),
              "\t\t*LIGHT_ASPECT -1.0000", "\t\t*LIGHT_MAPRANGE %s" % fmt(map_range), "\t}", "}"]


def write_stage(path):
    lines = []
    scene(lines, "greenhollow.ase", 0)
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 2", "\t*MATERIAL 0 {", '\t\t*MATERIAL_NAME "greenhollow_ground"',
              '\t\t*MATERIAL_CLASS "Multi/Sub-Object"', "\t\t*NUMSUBMTLS 2"]
    material(lines, 0, "ground_grass", "grass.bmp", 2, "SUBMATERIAL")
    material(lines, 1, "ground_stone", "stone.bmp", 2, "SUBMATERIAL")
    lines.append("\t}")
    material(lines, 1, "greenhollow_wall", "wall.bmp", 1)
    lines.append("}")

    # The ground: one vertex per grid point, two faces per quad; stone in the town square.
    n = QUADS + 1
    verts, tverts, cverts = [], [], []
    for j in range(n):
        for i in range(n):
            x, y = -HALF + i * QUAD, -HALF + j * QUAD
            z = height(x, y)
            verts.append((x, y, z))
            tverts.append((i / 2.0, j / 2.0))
            # Valleys a little darker and greener, hill tops lighter.
            shade = 0.75 + min(z, 120.0) / 480.0
            cverts.append((shade * 0.95, shade, shade * 0.9))
    faces, mtl_ids = [], []
    for j in range(QUADS):
        for i in range(QUADS):
            a, b, c, d = j * n + i, j * n + i + 1, (j + 1) * n + i + 1, (j + 1) * n + i
            faces += [(a, b, c), (a, c, d)]
            cx, cy = -HALF + (i + 0.5) * QUAD, -HALF + (j + 0.5) * QUAD
            town = abs(cx) < TOWN and abs(cy) < TOWN
            mtl_ids += [1 if town else 0] * 2
    geom_object(lines, "ground", (0.0, 0.0, 0.0), verts, faces, mtl_ids, tverts, faces, 0, (cverts, faces))

    # The wall across the town square, standing on the flat ground.
    (x0, y0), (x1, y1), h = WALL
    v, f, t, tf = box((x0, y0, 0.0), (x1, y1, h))
    geom_object(lines, "town_wall", ((x0 + x1) / 2, (y0 + y1) / 2, 0.0), v, f, [0] * len(f), t, tf, 1)

    # A warm lamp baked into the square, a torch and a night lamp kept as lights of the stage.
    light(lines, "square_lamp", (0.0, 0.0, 40.0), (1.0, 0.85, 0.6), 0.8, 10.0)
    light(lines, "dynamic:gate_torch", (80.0, 40.0, 30.0), (1.0, 0.6, 0.3), 1.0, 4.0)
    light(lines, "night:well_lamp", (-60.0, -80.0, 30.0), (0.6, 0.7, 1.0), 0.5, 3.0)
    write_text(path, lines)


def single_material_list(lines, name, bitmap):
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 1"]
    material(lines, 0, name, bitmap, 1)
    lines.append("}")


MILL_POS = (-100.0, 100.0, 0.0)
MILL_LAST = 40


def write_mill(path):
    lines = []
    scene(lines, "greenhollow_mill.ase", MILL_LAST)
    single_material_list(lines, "mill_timber", "timber.bmp")
    mx, my, _ = MILL_POS
    v, f, t, tf = box((mx - 8, my - 8, 0.0), (mx + 8, my + 8, 56.0))
    geom_object(lines, "mill_tower", MILL_POS, v, f, [0] * len(f), t, tf, 0)

    # Four sails in the x-z plane in front of the tower, turning about the y axis.
    hub = (mx, my - 10.0, 48.0)
    verts, faces, tverts, tfaces = [], [], [], []
    for k in range(4):
        a = k * math.pi / 2
        ca, sa = math.cos(a), math.sin(a)
        base = len(verts)
        for (r, w) in ((2.0, -3.0), (30.0, -3.0), (30.0, 3.0), (2.0, 3.0)):
            verts.append((hub[0] + r * ca - w * sa, hub[1], hub[2] + r * sa + w * ca))
        tverts += [(0.0, 0.0), (2.0, 0.0), (2.0, 0.5), (0.0, 0.5)]
        faces += [(base, base + 1, base + 2), (base, base + 2, base + 3),
                  (base, base + 2, base + 1), (base, base + 3, base + 2)]
        tfaces += [(base, base + 1, base + 2), (base, base + 2, base + 3),
                   (base, base + 2, base + 1), (base, base + 3, base + 2)]
    # Rotation samples are steps from the previous sample: a quarter turn every ten frames.
    animation = ["\t*TM_ANIMATION {", '\t\t*NODE_NAME "mill_sails"', "\t\t*CONTROL_POS_TRACK {"]
    for frame in range(0, MILL_LAST + 1, 10):
        animation.append("\t\t\t*CONTROL_POS_SAMPLE %d\t%s\t%s\t%s" % ((frame * TICKS,) + tuple(map(fmt, hub))))
    animation += ["\t\t}", "\t\t*CONTROL_ROT_TRACK {"]
    for frame in range(0, MILL_LAST + 1, 10):
        step = 0.0 if frame == 0 else math.pi / 2
        animation.append("\t\t\t*CONTROL_ROT_SAMPLE %d\t0.0000\t1.0000\t0.0000\t%s" % (frame * TICKS, fmt(step)))
    animation += ["\t\t}", "\t}"]
    geom_object(lines, "mill_sails", hub, verts, faces, [0] * len(faces), tverts, tfaces, 0, None, animation)
    write_text(path, lines)


WELL_POS = (-60.0, -80.0, 0.0)


def write_well(path):
    lines = []
    scene(lines, "greenhollow_well.ase", 0)
    single_material_list(lines, "well_stone", "stone.bmp")
    wx, wy, _ = WELL_POS
    v, f, t, tf = box((wx - 10, wy - 10, 0.0), (wx + 10, wy + 10, 12.0))
    geom_object(lines, "well", WELL_POS, v, f, [0] * len(f), t, tf, 0)
    write_text(path, lines)






def noise(x, y, seed):
    v = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return (v >> 24) / 255.0


def grass_pixel(x, y):
    n = noise(x, y, 1)
    return int(60 + 40 * n), int(120 + 60 * n), int(40 + 20 * n)


def stone_pixel(x, y):
    n = noise(x, y, 2)
    joint = x % 16 == 0 or y % 8 == 0
    g = 90 if joint else int(150 + 50 * n)
    return g, g, int(g * 0.95)


def wall_pixel(x, y):
    n = noise(x, y, 3)
    joint = y % 8 == 0 or (x + (8 if (y // 8) % 2 else 0)) % 16 == 0
    return (110, 100, 90) if joint else (int(170 + 40 * n), int(120 + 30 * n), int(90 + 20 * n))


def timber_pixel(x, y):
    n = noise(x, y, 4)
    grain = 20 if x % 8 == 0 else 0
    return int(140 + 30 * n) - grain, int(95 + 20 * n) - grain, int(55 + 10 * n) - grain


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    field = os.path.join(data, "field", "zorodive")
    write_stage(os.path.join(field, "greenhollow.ase"))
    write_mill(os.path.join(field, "greenhollow_mill.ase"))
    write_well(os.path.join(field, "greenhollow_well.ase"))
    for name, pixel in (("grass", grass_pixel), ("stone", stone_pixel), ("wall", wall_pixel),
                        ("timber", timber_pixel)):
        write_bmp(os.path.join(field, name + ".bmp"), 32, 32, pixel)


if __name__ == "__main__":
    main()
