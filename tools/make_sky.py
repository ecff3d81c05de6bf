#!/usr/bin/env python3
"""Writes the sample sky: data/effect/sky/test32.txt and test16.txt (the sky sets), the dome models
(low-poly hemispheres as ASE text) and their small textures (24-bit BMP).

Run once when the sky changes; the files are committed. Usage: tools/make_sky.py [folder]
"""
import math
import os
import sys

from sample_files import write_bmp

SEGMENTS = 12  # around the dome
RINGS = 4      # from below the horizon to the top
SKIRT = 0.5    # radians below the horizon, so the ground of the view is covered too

# name: (radius in model units, texture)
DOMES = {
    "dome_day": (1000.0, "sky_day.bmp"),
    "dome_dusk": (1000.0, "sky_dusk.bmp"),
    "dome_night": (1000.0, "sky_night.bmp"),
    "dome_storm": (1000.0, "sky_storm.bmp"),
    "dome_snow": (1000.0, "sky_snow.bmp"),
    "dome_clouds": (900.0, "sky_clouds.bmp"),
}


def lerp(a, b, t):
    return tuple(int(a[k] + (b[k] - a[k]) * t) for k in range(3))


def gradient(top, horizon):
    return lambda x, y, w, h: lerp(horizon, top, y / (h - 1))


def night(x, y, w, h):
    base = lerp((30, 30, 70), (4, 6, 24), y / (h - 1))
    # A few fixed stars, picked by a small hash so the picture stays the same on every run.
    if y > h // 3 and ((x * 7919 + y * 104729) % 97) == 0:
        return (230, 230, 255)
    return base


def storm(x, y, w, h):
    base = lerp((70, 70, 78), (34, 34, 44), y / (h - 1))
    band = int(12 * math.sin(x * 0.7 + y * 0.3))
    return tuple(max(0, min(255, c + band)) for c in base)


def clouds(x, y, w, h):
    v = math.sin(x * 0.45) * math.cos(y * 0.6) + math.sin((x + y) * 0.3)
    c = 150 + int(50 * v)
    return (c, c, min(255, c + 20))


TEXTURES = {
    "sky_day.bmp": gradient((40, 90, 200), (170, 210, 250)),
    "sky_dusk.bmp": gradient((60, 50, 120), (250, 150, 80)),
    "sky_night.bmp": night,
    "sky_storm.bmp": storm,
    "sky_snow.bmp": gradient((150, 160, 180), (225, 230, 240)),
    "sky_clouds.bmp": clouds,
}




def dome(name, radius, texture):
    # Rings from below the horizon (a skirt, so the edge of the world never shows a gap) up
    # to the top; the faces are wound to face the camera inside.
    verts = []
    for r in range(RINGS + 1):
        elevation = -SKIRT + (math.pi / 2 + SKIRT) * r / RINGS if r < RINGS else math.pi / 2
        for s in range(SEGMENTS if r < RINGS else 1):
            heading = 2 * math.pi * s / SEGMENTS
            verts.append((radius * math.cos(elevation) * math.cos(heading),
                          radius * math.cos(elevation) * math.sin(heading),
                          radius * math.sin(elevation)))
    top = len(verts) - 1
    tverts = []
    for r in range(RINGS + 1):
        for s in range(SEGMENTS + 1):
            tverts.append((s / SEGMENTS, r / RINGS))
    faces = []
    for r in range(RINGS):
        for s in range(SEGMENTS):
            s1 = (s + 1) % SEGMENTS
            a = r * SEGMENTS + s
            b = r * SEGMENTS + s1
            ta = r * (SEGMENTS + 1) + s
            tb = ta + 1
            tc = ta + SEGMENTS + 1
            td = tc + 1
            if r < RINGS - 1:
                c = (r + 1) * SEGMENTS + s
                d = (r + 1) * SEGMENTS + s1
                faces.append(((a, c, b), (ta, tc, tb)))
                faces.append(((b, c, d), (tb, tc, td)))
            else:
                faces.append(((a, top, b), (ta, tc, tb)))
    out = []
    w = out.append
    w("*3DSMAX_ASCIIEXPORT\t200")
    w('*COMMENT "sky dome, written by tools/make_sky.py"')
    w("*SCENE {")
    w('\t*SCENE_FILENAME "%s.ase"' % name)
    w("\t*SCENE_FIRSTFRAME 0")
    w("\t*SCENE_LASTFRAME 0")
    w("\t*SCENE_FRAMESPEED 30")
    w("\t*SCENE_TICKSPERFRAME 160")
    w("}")
    w("*MATERIAL_LIST {")
    w("\t*MATERIAL_COUNT 1")
    w("\t*MATERIAL 0 {")
    w('\t\t*MATERIAL_NAME "%s"' % name)
    w('\t\t*MATERIAL_CLASS "Standard"')
    w("\t\t*MATERIAL_DIFFUSE 1.0000\t1.0000\t1.0000")
    w("\t\t*MATERIAL_TRANSPARENCY 0.0000")
    w("\t\t*MATERIAL_SELFILLUM 0.0000")
    w("\t\t*MATERIAL_TWOSIDED")
    w("\t\t*MAP_DIFFUSE {")
    w('\t\t\t*MAP_NAME "%s_map"' % name)
    w('\t\t\t*MAP_CLASS "Bitmap"')
    w('\t\t\t*BITMAP "c:\\art\\sky\\%s"' % texture)
    w("\t\t\t*UVW_U_OFFSET 0.0000")
    w("\t\t\t*UVW_V_OFFSET 0.0000")
    w("\t\t\t*UVW_U_TILING 1.0000")
    w("\t\t\t*UVW_V_TILING 1.0000")
    w("\t\t\t*UVW_ANGLE 0.0000")
    w("\t\t}")
    w("\t}")
    w("}")
    w("*GEOMOBJECT {")
    w('\t*NODE_NAME "%s"' % name)
    w("\t*NODE_TM {")
    w('\t\t*NODE_NAME "%s"' % name)
    w("\t\t*TM_ROW0 1.0000\t0.0000\t0.0000")
    w("\t\t*TM_ROW1 0.0000\t1.0000\t0.0000")
    w("\t\t*TM_ROW2 0.0000\t0.0000\t1.0000")
    w("\t\t*TM_ROW3 0.0000\t0.0000\t0.0000")
    w("\t\t*TM_POS 0.0000\t0.0000\t0.0000")
    w("\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000")
    w("\t\t*TM_ROTANGLE 0.0000")
    w("\t\t*TM_SCALE 1.0000\t1.0000\t1.0000")
    w("\t}")
    w("\t*MESH {")
    w("\t\t*TIMEVALUE 0")
    w("\t\t*MESH_NUMVERTEX %d" % len(verts))
    w("\t\t*MESH_NUMFACES %d" % len(faces))
    w("\t\t*MESH_VERTEX_LIST {")
    for i, (x, y, z) in enumerate(verts):
        w("\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f" % (i, x, y, z))
    w("\t\t}")
    w("\t\t*MESH_FACE_LIST {")
    for i, ((a, b, c), _) in enumerate(faces):
        w("\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    1\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0"
          % (i, a, b, c))
    w("\t\t}")
    w("\t\t*MESH_NUMTVERTEX %d" % len(tverts))
    w("\t\t*MESH_TVERTLIST {")
    for i, (u, v) in enumerate(tverts):
        w("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000" % (i, u, v))
    w("\t\t}")
    w("\t\t*MESH_NUMTVFACES %d" % len(faces))
    w("\t\t*MESH_TFACELIST {")
    for i, (_, (a, b, c)) in enumerate(faces):
        w("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d" % (i, a, b, c))
    w("\t\t}")
    w("\t}")
    w("\t*MATERIAL_REF 0")
    w("}")
    return "\n".join(out) + "\n"


# The sets in file order: a free name, the dome, an optional cloud layer, light, darkness, fog.
# Indices matter: the game picks sets by number from the sky code.
DAY = ("dome_day", True, (0, 0, 0), 0, None)
DUSK = ("dome_dusk", True, (20, 0, -10), 40, (1600, 3000, (200, 140, 110)))
# A moonlit night: dark enough to read as night, light enough that a monster on the forest floor
# still shows against it (the whole scene loses the darkness from each colour).
NIGHT = ("dome_night", False, (-20, -5, 25), 55, (1400, 3000, (40, 50, 85)))
STORM = ("dome_storm", True, (-10, -10, -5), 70, (1000, 2600, (70, 70, 80)))
SNOW = ("dome_snow", True, (10, 10, 20), 30, (800, 2400, (210, 215, 225)))
MIST = ("dome_day", False, (0, 0, 0), 20, (900, 2200, (170, 180, 190)))
# The opening's two sets (codes 33 and 128) have no cloud layer: behind the login box a second
# dome over the whole view is a third of what the start screens draw, and they are shown for as
# long as a player waits there.
OPENING_DUSK = ("dome_dusk", False, (20, 0, -10), 40, (1600, 3000, (200, 140, 110)))
OPENING_STORM = ("dome_storm", False, (-10, -10, -5), 70, (1000, 2600, (70, 70, 80)))

SETS = [
    ("plains_morning", DAY), ("plains_noon", DAY), ("forest_dusk", DUSK), ("forest_night", NIGHT),
    ("hills_day", DAY), ("hills_dusk", DUSK), ("hills_night", NIGHT), ("default_day", DAY),
    ("lake_morning", DAY), ("lake_dusk", DUSK), ("lake_night", NIGHT), ("ruins_dusk", DUSK),
    ("ruins_night", NIGHT), ("desert_day", DAY), ("desert_dusk", DUSK), ("desert_night", NIGHT),
    ("marsh_mist", MIST), ("marsh_late_night", NIGHT), ("valley_day", DAY), ("valley_dusk", DUSK),
    ("opening_dusk", OPENING_DUSK), ("cliffs_storm", STORM), ("opening_storm", OPENING_STORM), ("peaks_snow", SNOW),
    ("glacier_snow", SNOW), ("tundra_snow", SNOW), ("coast_day", DAY), ("coast_dusk", DUSK),
    ("coast_night", NIGHT), ("canyon_day", DAY), ("canyon_dusk", DUSK), ("canyon_night", NIGHT),
    ("islands_day", DAY), ("islands_mist", MIST), ("islands_night", NIGHT), ("spare_day", DAY),
]


def sky_file():
    out = ["// Sky sets of the sample game: one set per block, picked by its place in this file.",
           "TestMode: 0", "StartSky: 7", ""]
    for name, (dome_name, cloudy, light, dark, fog) in SETS:
        out.append("%s {" % name)
        out.append("\tLightColor: %d %d %d" % light)
        out.append("\tLightDark: %d" % dark)
        out.append("\tFileName: Effect\\Sky\\%s.ase Alpha: 0 Color: 255 255 255 255" % dome_name)
        if cloudy:
            out.append("\tFileName: Effect\\Sky\\dome_clouds.ase Alpha: 1 Color: 255 255 255 160")
        if fog:
            start, end, (r, g, b) = fog
            out.append("\tFog: Range: %d To: %d Color: %d %d %d 255" % (start, end, r, g, b))
        out.append("}")
        out.append("")
    return "\n".join(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "data/effect/sky"
    os.makedirs(folder, exist_ok=True)
    for name, (radius, texture) in DOMES.items():
        with open(os.path.join(folder, name + ".ase"), "w", newline="\n") as f:
            f.write(dome(name, radius, texture))
    for name, pixel in TEXTURES.items():
        # The sky's pictures count rows from the bottom, which the dome maps to its horizon.
        write_bmp(os.path.join(folder, name), 32, 32, lambda x, y, p=pixel: p(x, 31 - y, 32, 32))
    text = sky_file()
    for name in ("test32.txt", "test16.txt"):
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
