"""Writes the sample field stages of the game folder as ASE text, with their props and textures.

Greenhollow, the home town (field 3 of the field table, stage "zorodive\\village-2.ase"):
  data/field/zorodive/village-2.ase          a town square paved in stone in a ring of low hills,
                                             with a wall across the square, a low dais and a taller
                                             plinth; a plain around it reaching north to the
                                             forest; to the east a rock with upright sides (the
                                             lookout) and a lower platform; three lights
  data/field/zorodive/greenhollow_*.ase      the town's placed models: a windmill whose sails
                                             turn, a well, lamps, crates, stalls, a fence, a sign
                                             and a cart
Thornwood, the forest north of the town (field 2, stage "forest\\fore-1.ase", linked to the
town by the border link at 2275, -14828):
  data/field/forest/fore-1.ase               a plain with trees
Westwood, the forest west of it (field 1, stage "forest\\fore-2.ase", linked to Thornwood by the
border link at -292, -9548):
  data/field/forest/fore-2.ase               a plain with trees, meeting Thornwood along its west edge
  data/field/forest/2ani-01.ase              its placed model: a fallen trunk
The Fury Hollow, the timed boss event's area (field 23, stage "dungeon\\dun-5.ase"), reached only
through the event's keeper:
  data/field/dungeon/dun-5.ase               a flagstone hall running south from the area's start to
                                             the boss arena, a walled square open to the north
                                             whose middle is where the boss comes; pillars along
                                             the hall
The Sunken Rings, the survival arena (field 30, stage "Sod\\sod-1.ASE"), reached only by paying the
event fee:
  data/field/sod/sod-1.ase                   the arena's upper floor: four rooms on a low terrace,
                                             two on a middle one and the last, where the fee puts
                                             the player, on the top, joined by ramps
Textures: grass, stone, wall, timber and rock in zorodive/; moss, bark and leaf in forest/;
flagstone and basalt in dungeon/; sand and tile in sod/.

Both stages lie where the field table puts their fields (map units; the town square is centred
on the town's start point nearest the world's origin) and share the height of the plain where
they overlap at the border, so that a unit walks from one onto the other.

The stages' collision tests work in fixed point on faces of the size of a grid cell: every face
that is not flat is at most 64 units on a side (the hills lie on the fine grid, upright sides are
cut into tiles); only flat faces (the plain, the tops) are larger.

ASE axes: x east, y north, z up; lengths in map units. The binary forms are made at build time by
tools/ase_convert through the game's own importer and writers.

Usage: make_sample_stage.py [data folder]   (default: the data/ folder beside tools/)
"""
import math
import os
import sys

from sample_files import fmt, write_bmp, write_text

TICKS = 160

# The town square: centred on (TX, TZ), flat at height 0 within TOWN; hills rise around it.
TX, TZ = -1047.0, -16973.0
TOWN = 192.0
PLAIN = 24.0      # height of the plain around the town and at the border to the forest
FINE = 64.0       # grid spacing around the town
COARSE = 512.0    # grid spacing of the plain
FINE_REACH = 448.0
WALL = ((40.0, 60.0), (120.0, 68.0), 48.0)  # x0, z0 .. x1, z1 (from the square's centre), height
DAIS = ((-150.0, -150.0), (-90.0, -110.0), 6.0)     # one step up
PLINTH = ((90.0, -150.0), (150.0, -110.0), 14.0)    # too high to step onto
# The town's extent (absolute map units).
VILLAGE_X = (-1600.0, 3950.0)
VILLAGE_Z = (-19900.0, -14600.0)
# The lookout, a rock with upright sides, and a lower platform: (x0, z0), (x1, z1), top height.
LOOKOUT = ((2736.0, -18264.0), (2864.0, -18136.0), 272.0)
PLATFORM = ((2336.0, -18264.0), (2464.0, -18136.0), 100.0)
TILE = 64.0  # the largest side of an upright face
# The forest north of the town.
FOREST_X = (1024.0, 5632.0)
FOREST_Z = (-15104.0, -9984.0)
# The forest west of it, sharing Thornwood's west edge.
WESTWOOD_X = (-7680.0, 1024.0)
WESTWOOD_Z = (-12288.0, -8192.0)
WESTWOOD_TREES = ((-6900.0, -9400.0), (-5200.0, -10900.0), (-3800.0, -9000.0), (-2600.0, -11400.0),
                  (-900.0, -10200.0), (300.0, -8900.0))
FALLEN_TRUNK = (-4600.0, -10100.0)
TREES = ((1600.0, -13100.0), (2600.0, -12800.0), (3400.0, -13400.0), (4200.0, -12100.0),
         (2100.0, -11600.0), (3900.0, -10600.0), (4900.0, -11500.0))


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def village_height(x, z):
    """The town square at 0 in a ring of hills that settle into the plain before the grid turns
    coarse."""
    dx, dz = x - TX, z - TZ
    d = max(abs(dx) - TOWN, abs(dz) - TOWN, 0.0)
    if d <= 0:
        return 0.0
    hill = lambda r: r * 0.45 * (1.0 + 0.3 * math.sin(dx / 70.0) * math.cos(dz / 90.0))
    if d <= 128.0:
        return hill(d)
    edge = FINE_REACH - TOWN
    if d >= edge:
        return PLAIN
    t = (d - 128.0) / (edge - 128.0)
    return hill(128.0) * (1.0 - t) + PLAIN * t


def forest_height(x, z):
    """The plain, at the border's height."""
    return PLAIN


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


class Mesh:
    """Faces with their own texture vertices, built quad by quad (points are x, z, height)."""

    def __init__(self):
        self.verts, self.faces, self.mtl_ids, self.tverts, self.tfaces = [], [], [], [], []

    def quad(self, a, b, c, d, mtl=0, uv_scale=1.0 / 16.0):
        """Corners in order around the quad; faces (a, b, c) and (a, c, d)."""
        n = len(self.verts)
        self.verts += [(p[0], p[1], p[2]) for p in (a, b, c, d)]
        w = math.dist(a, b) * uv_scale
        h = math.dist(a, d) * uv_scale
        self.tverts += [(0.0, 0.0), (w, 0.0), (w, h), (0.0, h)]
        self.faces += [(n, n + 1, n + 2), (n, n + 2, n + 3)]
        self.tfaces += [(n, n + 1, n + 2), (n, n + 2, n + 3)]
        self.mtl_ids += [mtl, mtl]

    def side(self, a, b, y0, y1, mtl):
        """An upright side from ground point a to b (seen from outside: a left, b right), cut into
        tiles of at most TILE on a side."""
        cols = max(1, math.ceil(math.dist(a, b) / TILE))
        rows = max(1, math.ceil((y1 - y0) / TILE))
        for i in range(cols):
            p = (a[0] + (b[0] - a[0]) * i / cols, a[1] + (b[1] - a[1]) * i / cols)
            q = (a[0] + (b[0] - a[0]) * (i + 1) / cols, a[1] + (b[1] - a[1]) * (i + 1) / cols)
            for j in range(rows):
                lo, hi = y0 + (y1 - y0) * j / rows, y0 + (y1 - y0) * (j + 1) / rows
                self.quad((p[0], p[1], lo), (q[0], q[1], lo), (q[0], q[1], hi), (p[0], p[1], hi), mtl)

    def block(self, x0, z0, x1, z1, y0, y1, mtl=0):
        """A block with upright sides from y0 up to its flat top at y1."""
        # ASE points are (east, north, up).
        self.quad((x0, z0, y1), (x1, z0, y1), (x1, z1, y1), (x0, z1, y1), mtl)  # top
        self.side((x0, z0), (x1, z0), y0, y1, mtl)  # south
        self.side((x1, z0), (x1, z1), y0, y1, mtl)  # east
        self.side((x1, z1), (x0, z1), y0, y1, mtl)  # north
        self.side((x0, z1), (x0, z0), y0, y1, mtl)  # west

    def write(self, lines, name, material_ref):
        centre = tuple(sum(v[k] for v in self.verts) / len(self.verts) for k in range(3))
        geom_object(lines, name, centre, self.verts, self.faces, self.mtl_ids, self.tverts, self.tfaces,
                    material_ref)


def grid_lines(fine_from, fine_to, lo, hi):
    """Lines every FINE from fine_from to fine_to, then every COARSE outward past lo and hi."""
    lines = [fine_from + i * FINE for i in range(int(round((fine_to - fine_from) / FINE)) + 1)]
    while lines[0] > lo:
        lines.insert(0, lines[0] - COARSE)
    while lines[-1] < hi:
        lines.append(lines[-1] + COARSE)
    return lines


def ground(lines, name, xs, zs, height, mtl_of, material_ref):
    """A height field over the grid lines, two faces per cell, shaded by height."""
    nx = len(xs)
    verts, tverts, cverts = [], [], []
    for z in zs:
        for x in xs:
            h = height(x, z)
            verts.append((x, z, h))
            tverts.append((x / 128.0, z / 128.0))
            shade = 0.75 + min(h, 120.0) / 480.0  # valleys darker, hill tops lighter
            cverts.append((shade * 0.95, shade, shade * 0.9))
    faces, mtl_ids = [], []
    for j in range(len(zs) - 1):
        for i in range(nx - 1):
            a, b, c, d = j * nx + i, j * nx + i + 1, (j + 1) * nx + i + 1, (j + 1) * nx + i
            faces += [(a, b, c), (a, c, d)]
            mtl_ids += [mtl_of((xs[i] + xs[i + 1]) / 2, (zs[j] + zs[j + 1]) / 2)] * 2
    geom_object(lines, name, (0.0, 0.0, 0.0), verts, faces, mtl_ids, tverts, faces, material_ref, (cverts, faces))


def town(dx, dz, y=0.0):
    """A point given from the town square's centre."""
    return (TX + dx, TZ + dz, y)


def write_village(path):
    lines = []
    scene(lines, "village-2.ase", 0)
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 3", "\t*MATERIAL 0 {", '\t\t*MATERIAL_NAME "greenhollow_ground"',
              '\t\t*MATERIAL_CLASS "Multi/Sub-Object"', "\t\t*NUMSUBMTLS 2"]
    material(lines, 0, "ground_grass", "grass.bmp", 2, "SUBMATERIAL")
    material(lines, 1, "ground_stone", "stone.bmp", 2, "SUBMATERIAL")
    lines.append("\t}")
    material(lines, 1, "greenhollow_wall", "wall.bmp", 1)
    material(lines, 2, "greenhollow_rock", "rock.bmp", 1)
    lines.append("}")

    # The ground: fine around the town, coarse over the plain; stone in the town square.
    xs = grid_lines(TX - FINE_REACH, TX + FINE_REACH, VILLAGE_X[0], VILLAGE_X[1])
    zs = grid_lines(TZ - FINE_REACH, TZ + FINE_REACH, VILLAGE_Z[0], VILLAGE_Z[1])
    ground(lines, "ground", xs, zs, village_height,
           lambda x, z: 1 if abs(x - TX) < TOWN and abs(z - TZ) < TOWN else 0, 0)

    # The wall across the square, the dais and the plinth, standing on the flat square.
    for name, ((x0, z0), (x1, z1), h) in (("town_wall", WALL), ("dais", DAIS), ("plinth", PLINTH)):
        m = Mesh()
        m.block(TX + x0, TZ + z0, TX + x1, TZ + z1, 0.0, h)
        m.write(lines, name, 1)

    # The lookout and the platform on the plain; their sides reach below it so that no gap shows.
    for name, ((x0, z0), (x1, z1), top) in (("lookout", LOOKOUT), ("platform", PLATFORM)):
        m = Mesh()
        m.block(x0, z0, x1, z1, PLAIN - 8.0, top)
        m.write(lines, name, 2)

    # A warm lamp baked into the square, a torch and a night lamp kept as lights of the stage.
    light(lines, "square_lamp", town(0.0, 0.0, 40.0), (1.0, 0.85, 0.6), 0.8, 10.0)
    light(lines, "dynamic:gate_torch", town(80.0, 40.0, 30.0), (1.0, 0.6, 0.3), 1.0, 4.0)
    light(lines, "night:well_lamp", town(-60.0, -80.0, 30.0), (0.6, 0.7, 1.0), 0.5, 3.0)
    write_text(path, lines)


def write_forest(path, name="fore-1.ase", extent_x=FOREST_X, extent_z=FOREST_Z, trees=TREES, prefix="thornwood"):
    lines = []
    scene(lines, name, 0)
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 3"]
    material(lines, 0, prefix + "_moss", "moss.bmp", 1)
    material(lines, 1, prefix + "_bark", "bark.bmp", 1)
    material(lines, 2, prefix + "_leaf", "leaf.bmp", 1)
    lines.append("}")
    xs = [extent_x[0] + i * COARSE for i in range(int((extent_x[1] - extent_x[0]) / COARSE) + 1)]
    zs = [extent_z[0] + i * COARSE for i in range(int((extent_z[1] - extent_z[0]) / COARSE) + 1)]
    ground(lines, "ground", xs, zs, forest_height, lambda x, z: 0, 0)
    for k, (x, z) in enumerate(trees):
        y = forest_height(x, z)
        trunk, crown = Mesh(), Mesh()
        trunk.block(x - 5.0, z - 5.0, x + 5.0, z + 5.0, y - 8.0, y + 70.0)
        trunk.write(lines, "tree_%02d_trunk" % (k + 1), 1)
        crown.block(x - 24.0, z - 24.0, x + 24.0, z + 24.0, y + 60.0, y + 100.0)
        crown.write(lines, "tree_%02d_crown" % (k + 1), 2)
    write_text(path, lines)


# The Fury Hollow (field 23): the hall from the area's start south to the boss arena. The arena is
# the square the client draws the event's bar in; the boss comes to its middle.
HOLLOW_X = (-4672.0, -2624.0)
HOLLOW_Z = (-44160.0, -35968.0)
ARENA_X = (-4105.0, -3151.0)
ARENA_Z = (-43634.0, -42688.0)
ARENA_MIDDLE = (-3628.0, -43161.0)
ARENA_WALL = 24.0
ARENA_WALL_HEIGHT = 64.0
ARENA_DOOR = 340.0  # the opening in the north wall, facing the hall
HOLLOW_PILLARS = [(x, z) for z in (-37400.0, -38600.0, -39800.0, -41000.0, -42200.0) for x in (-4250.0, -3000.0)]


def write_fury_hollow(path):
    lines = []
    scene(lines, "dun-5.ase", 0)
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 2"]
    material(lines, 0, "hollow_flagstone", "flagstone.bmp", 1)
    material(lines, 1, "hollow_basalt", "basalt.bmp", 1)
    lines.append("}")
    xs = [HOLLOW_X[0] + i * COARSE for i in range(int((HOLLOW_X[1] - HOLLOW_X[0]) / COARSE) + 1)]
    zs = [HOLLOW_Z[0] + i * COARSE for i in range(int((HOLLOW_Z[1] - HOLLOW_Z[0]) / COARSE) + 1)]
    ground(lines, "ground", xs, zs, lambda x, z: 0.0, lambda x, z: 0, 0)
    # The arena's walls stand just inside its square, so that all within them is the arena.
    (x0, x1), (z0, z1), w = ARENA_X, ARENA_Z, ARENA_WALL
    x0, x1, z0, z1 = x0 + 16.0, x1 - 16.0, z0 + 16.0, z1 - 16.0
    mx = ARENA_MIDDLE[0]
    walls = Mesh()
    walls.block(x0, z0, x0 + w, z1, 0.0, ARENA_WALL_HEIGHT)  # west
    walls.block(x1 - w, z0, x1, z1, 0.0, ARENA_WALL_HEIGHT)  # east
    walls.block(x0 + w, z0, x1 - w, z0 + w, 0.0, ARENA_WALL_HEIGHT)  # south
    walls.block(x0 + w, z1 - w, mx - ARENA_DOOR / 2, z1, 0.0, ARENA_WALL_HEIGHT)  # north, west of the door
    walls.block(mx + ARENA_DOOR / 2, z1 - w, x1 - w, z1, 0.0, ARENA_WALL_HEIGHT)  # north, east of the door
    walls.write(lines, "arena_walls", 1)
    # The arena's floor, one step up from the hall.
    floor = Mesh()
    floor.block(x0 + w, z0 + w, x1 - w, z1 - w, -2.0, 4.0)
    floor.write(lines, "arena_floor", 1)
    pillars = Mesh()
    for x, z in HOLLOW_PILLARS:
        pillars.block(x - 16.0, z - 16.0, x + 16.0, z + 16.0, 0.0, 128.0)
    pillars.write(lines, "hall_pillars", 1)
    light(lines, "arena_brazier", (ARENA_MIDDLE[0], ARENA_MIDDLE[1], 60.0), (1.0, 0.45, 0.2), 1.0, 12.0)
    light(lines, "hall_lamp", (-3650.0, -38000.0, 80.0), (0.8, 0.7, 0.6), 0.6, 10.0)
    write_text(path, lines)


# The Sunken Rings (field 30): the survival arena's upper floor, a sand plain at the height its box
# asks for, with its seven rooms raised one step on it. The fee puts the player at the field's
# start, in the last room.
RINGS_X = (18048.0, 26240.0)
RINGS_Z = (1024.0, 7680.0)
RINGS_FLOOR = 1154.0
RINGS_ROOMS = (((18967.0, 2134.0), (19995.0, 3055.0)), ((20838.0, 2193.0), (21671.0, 3024.0)),
               ((22478.0, 2135.0), (23437.0, 3049.0)), ((24204.0, 2135.0), (25173.0, 3094.0)),
               ((20509.0, 4261.0), (21544.0, 5284.0)), ((22575.0, 4230.0), (23610.0, 5253.0)),
               ((21538.0, 6079.0), (22527.0, 7057.0)))


def write_sunken_rings(path):
    lines = []
    scene(lines, "sod-1.ase", 0)
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 2"]
    material(lines, 0, "rings_sand", "sand.bmp", 1)
    material(lines, 1, "rings_tile", "tile.bmp", 1)
    lines.append("}")
    xs = [RINGS_X[0] + i * COARSE for i in range(int((RINGS_X[1] - RINGS_X[0]) / COARSE) + 1)]
    zs = [RINGS_Z[0] + i * COARSE for i in range(int((RINGS_Z[1] - RINGS_Z[0]) / COARSE) + 1)]
    ground(lines, "ground", xs, zs, lambda x, z: RINGS_FLOOR, lambda x, z: 0, 0)
    for k, ((x0, z0), (x1, z1)) in enumerate(RINGS_ROOMS):
        # A little inside the room's bounds, which are exclusive.
        room = Mesh()
        room.block(x0 + 8.0, z0 + 8.0, x1 - 8.0, z1 - 8.0, RINGS_FLOOR - 2.0, RINGS_FLOOR + 6.0)
        room.write(lines, "room_%d" % k, 1)
    light(lines, "rings_sun", (22018.0, 4000.0, RINGS_FLOOR + 200.0), (1.0, 0.9, 0.7), 0.8, 40.0)
    write_text(path, lines)


def write_fallen_trunk(path):
    lines = []
    scene(lines, "2ani-01.ase", 0)
    single_material_list(lines, "westwood_bark", "bark.bmp")
    x, z = FALLEN_TRUNK
    m = Mesh()
    m.block(x - 60.0, z - 7.0, x + 60.0, z + 7.0, PLAIN, PLAIN + 14.0)
    m.write(lines, "fallen_trunk", 0)
    write_text(path, lines)


def single_material_list(lines, name, bitmap):
    lines += ["*MATERIAL_LIST {", "\t*MATERIAL_COUNT 1"]
    material(lines, 0, name, bitmap, 1)
    lines.append("}")


MILL_POS = (TX - 100.0, TZ + 100.0, 0.0)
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


WELL_POS = (TX - 60.0, TZ - 80.0, 0.0)


def write_well(path):
    lines = []
    scene(lines, "greenhollow_well.ase", 0)
    single_material_list(lines, "well_stone", "stone.bmp")
    wx, wy, _ = WELL_POS
    v, f, t, tf = box((wx - 10, wy - 10, 0.0), (wx + 10, wy + 10, 12.0))
    geom_object(lines, "well", WELL_POS, v, f, [0] * len(f), t, tf, 0)
    write_text(path, lines)






# The town's further placed models: (name, material, bitmap, blocks of (x0, z0, x1, z1, y0, y1)
# from the square's centre).
def lamp(x, z):
    return [(x - 1.5, z - 1.5, x + 1.5, z + 1.5, 0.0, 28.0), (x - 3.0, z - 3.0, x + 3.0, z + 3.0, 28.0, 33.0)]


def crates(x, z, n):
    return [(x + 9.0 * k, z, x + 9.0 * k + 8.0, z + 8.0, 0.0, 8.0 + 4.0 * (k % 2)) for k in range(n)]


def stall(x, z):
    posts = [(x + dx, z + dz, x + dx + 2.0, z + dz + 2.0, 0.0, 18.0) for dx in (0.0, 22.0) for dz in (0.0, 14.0)]
    return posts + [(x - 2.0, z - 2.0, x + 26.0, z + 18.0, 18.0, 20.0), (x, z, x + 24.0, z + 6.0, 0.0, 8.0)]


def fence(x0, x1, z):
    posts = [(x, z, x + 2.0, z + 2.0, 0.0, 10.0) for x in range(int(x0), int(x1) + 1, 20)]
    return posts + [(x0, z + 0.5, x1 + 2.0, z + 1.5, 6.0, 8.0)]


PROPS = [
    ("greenhollow_lamp-01.ase", "lamp", lamp(-176.0, -176.0)),
    ("greenhollow_lamp-02.ase", "lamp", lamp(176.0, -176.0)),
    ("greenhollow_lamp-03.ase", "lamp", lamp(176.0, 176.0)),
    ("greenhollow_lamp-04.ase", "lamp", lamp(-176.0, 176.0)),
    ("greenhollow_crates-01.ase", "crates", crates(140.0, 10.0, 3)),
    ("greenhollow_crates-02.ase", "crates", crates(150.0, -40.0, 2)),
    ("greenhollow_crates-03.ase", "crates", crates(-30.0, 160.0, 3)),
    ("greenhollow_stall-01.ase", "stall", stall(0.0, 110.0)),
    ("greenhollow_stall-02.ase", "stall", stall(-60.0, 140.0)),
    ("greenhollow_fence-01.ase", "fence", fence(-100.0, 0.0, -182.0)),
    ("greenhollow_sign-01.ase", "sign", [(100.0, -180.0, 102.0, -178.0, 0.0, 20.0), (94.0, -181.0, 108.0, -179.0, 14.0, 22.0)]),
    ("greenhollow_cart-01.ase", "cart", [(-176.0, -70.0, -160.0, -46.0, 4.0, 12.0), (-178.0, -66.0, -176.0, -58.0, 0.0, 8.0),
                                         (-160.0, -66.0, -158.0, -58.0, 0.0, 8.0)]),
]


def write_prop(path, name, kind, blocks):
    lines = []
    scene(lines, name, 0)
    single_material_list(lines, "greenhollow_" + kind, "timber.bmp")
    m = Mesh()
    for (x0, z0, x1, z1, y0, y1) in blocks:
        m.block(TX + x0, TZ + z0, TX + x1, TZ + z1, y0, y1)
    m.write(lines, kind, 0)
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


def rock_pixel(x, y):
    n = noise(x, y, 5)
    crack = 30 if (x * 3 + y * 5) % 23 == 0 else 0
    g = int(120 + 50 * n) - crack
    return g, int(g * 0.95), int(g * 0.85)


def moss_pixel(x, y):
    n = noise(x, y, 6)
    return int(50 + 30 * n), int(100 + 50 * n), int(45 + 25 * n)


def bark_pixel(x, y):
    n = noise(x, y, 7)
    groove = 25 if x % 6 == 0 else 0
    return int(100 + 30 * n) - groove, int(70 + 20 * n) - groove, int(45 + 10 * n) - groove


def leaf_pixel(x, y):
    n = noise(x, y, 8)
    return int(40 + 40 * n), int(110 + 70 * n), int(35 + 30 * n)


def flagstone_pixel(x, y):
    n = noise(x, y, 9)
    joint = x % 16 == 0 or y % 16 == 0
    g = 60 if joint else int(95 + 40 * n)
    return g, int(g * 0.92), int(g * 0.85)


def basalt_pixel(x, y):
    n = noise(x, y, 10)
    vein = 35 if (x * 7 + y * 3) % 29 == 0 else 0
    g = int(55 + 30 * n) + vein
    return g, int(g * 0.8), int(g * 0.75)


def sand_pixel(x, y):
    n = noise(x, y, 11)
    return int(200 + 35 * n), int(175 + 30 * n), int(120 + 25 * n)


def tile_pixel(x, y):
    n = noise(x, y, 12)
    joint = x % 8 == 0 or y % 8 == 0
    return (120, 110, 100) if joint else (int(170 + 30 * n), int(150 + 25 * n), int(130 + 20 * n))


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    town_dir = os.path.join(data, "field", "zorodive")
    forest_dir = os.path.join(data, "field", "forest")
    write_village(os.path.join(town_dir, "village-2.ase"))
    write_mill(os.path.join(town_dir, "greenhollow_mill.ase"))
    write_well(os.path.join(town_dir, "greenhollow_well.ase"))
    for name, kind, blocks in PROPS:
        write_prop(os.path.join(town_dir, name), name, kind, blocks)
    write_forest(os.path.join(forest_dir, "fore-1.ase"))
    write_forest(os.path.join(forest_dir, "fore-2.ase"), "fore-2.ase", WESTWOOD_X, WESTWOOD_Z, WESTWOOD_TREES,
                 "westwood")
    write_fallen_trunk(os.path.join(forest_dir, "2ani-01.ase"))
    hollow_dir = os.path.join(data, "field", "dungeon")
    rings_dir = os.path.join(data, "field", "sod")
    write_fury_hollow(os.path.join(hollow_dir, "dun-5.ase"))
    write_sunken_rings(os.path.join(rings_dir, "sod-1.ase"))
    for folder, name, pixel in ((town_dir, "grass", grass_pixel), (town_dir, "stone", stone_pixel),
                                (town_dir, "wall", wall_pixel), (town_dir, "timber", timber_pixel),
                                (town_dir, "rock", rock_pixel), (forest_dir, "moss", moss_pixel),
                                (forest_dir, "bark", bark_pixel), (forest_dir, "leaf", leaf_pixel),
                                (hollow_dir, "flagstone", flagstone_pixel), (hollow_dir, "basalt", basalt_pixel),
                                (rings_dir, "sand", sand_pixel), (rings_dir, "tile", tile_pixel)):
        write_bmp(os.path.join(folder, name + ".bmp"), 32, 32, pixel)


if __name__ == "__main__":
    main()
