#!/usr/bin/env python3
"""Writes the sample scripted effects: Lua effect scripts under data/effect/neweffect/ with the
small textures and mesh they name under data/effect/neweffect/res/.

    tools/make_scripted_effect_samples.py [data folder]

Everything here is drawn for this project: soft round glows, a streak, a feather and a flat ring.
"""

import math
import os
import struct
import sys


def bmp(path, size, pixel):
    """A 24-bit BMP of size x size whose pixel(x, y) gives (r, g, b), rows bottom up."""
    row = (size * 3 + 3) & ~3
    data = bytearray()
    for y in range(size):
        line = bytearray()
        for x in range(size):
            r, g, b = pixel(x, size - 1 - y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def glow(colour, falloff=1.0):
    def pixel(x, y, size=16):
        d = math.hypot(x - 7.5, y - 7.5) / 7.5
        k = max(0.0, 1.0 - d) ** falloff
        return tuple(int(c * k) for c in colour)
    return pixel


def streak(x, y):
    k = max(0.0, 1.0 - abs(x - 7.5) / 7.5)
    return (int(255 * k), int(230 * k), int(160 * k))


def feather(x, y):
    k = 1.0 if abs(x - 7.5) < (16 - y) / 2.5 else 0.0
    return (int(200 * k), int(220 * k), int(255 * k))


def ring_band(x, y):
    """Gold brightest along the middle of the band, fading to its edges (v runs across the band)."""
    k = max(0.0, 1.0 - abs(y - 7.5) / 7.5)
    return (int(255 * k), int(210 * k), int(120 * k))


RING_ASE = """*3DSMAX_ASCIIEXPORT	200
*COMMENT "sample effect ring, written by tools/make_scripted_effect_samples.py"
*SCENE {
	*SCENE_FILENAME "ring.ase"
	*SCENE_FIRSTFRAME 0
	*SCENE_LASTFRAME 30
	*SCENE_FRAMESPEED 30
	*SCENE_TICKSPERFRAME 160
}
*MATERIAL_LIST {
	*MATERIAL_COUNT 1
	*MATERIAL 0 {
		*MATERIAL_NAME "ring"
		*MATERIAL_CLASS "Standard"
		*MATERIAL_AMBIENT 0.5882	0.5882	0.5882
		*MATERIAL_DIFFUSE 0.8000	0.8000	0.8000
		*MATERIAL_SPECULAR 0.9000	0.9000	0.9000
		*MATERIAL_SHINE 0.1000
		*MATERIAL_TRANSPARENCY 0.0000
		*MATERIAL_SELFILLUM 0.0000
		*MAP_DIFFUSE {
			*MAP_NAME "ring_map"
			*MAP_CLASS "Bitmap"
			*MAP_SUBNO 1
			*MAP_AMOUNT 1.0000
			*BITMAP "c:\\art\\ring.bmp"
			*MAP_TYPE Screen
			*UVW_U_OFFSET 0.0000
			*UVW_V_OFFSET 0.0000
			*UVW_U_TILING 1.0000
			*UVW_V_TILING 1.0000
			*UVW_ANGLE 0.0000
			*UVW_BLUR 1.0000
			*BITMAP_FILTER "Pyramidal"
		}
	}
}
*GEOMOBJECT {
	*NODE_NAME "ring"
	*NODE_TM {
		*NODE_NAME "ring"
		*TM_ROW0 1.0000	0.0000	0.0000
		*TM_ROW1 0.0000	1.0000	0.0000
		*TM_ROW2 0.0000	0.0000	1.0000
		*TM_ROW3 0.0000	0.0000	0.0000
		*TM_POS 0.0000	0.0000	0.0000
		*TM_ROTAXIS 0.0000	0.0000	0.0000
		*TM_ROTANGLE 0.0000
		*TM_SCALE 1.0000	1.0000	1.0000
	}
	*MESH {
		*TIMEVALUE 0
		*MESH_NUMVERTEX %(nv)d
		*MESH_NUMFACES %(nf)d
		*MESH_VERTEX_LIST {
%(verts)s
		}
		*MESH_FACE_LIST {
%(faces)s
		}
		*MESH_NUMTVERTEX %(nt)d
		*MESH_TVERTLIST {
%(tverts)s
		}
		*MESH_NUMTVFACES %(nf)d
		*MESH_TFACELIST {
%(tfaces)s
		}
	}
	*MATERIAL_REF 0
}
"""


def ring_ase():
    n = 12
    verts, faces, tverts, tfaces = [], [], [], []
    for i in range(n):
        a = 2 * math.pi * i / n
        for j, r in enumerate((16.0, 24.0)):
            verts.append("\t\t\t*MESH_VERTEX %4d\t%.4f\t%.4f\t%.4f" % (2 * i + j, r * math.cos(a), r * math.sin(a), 1.0))
            # The image runs across the band: v 0 at the inner edge, 1 at the outer.
            tverts.append("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000" % (2 * i + j, 0.5, float(j)))
    for i in range(n):
        a, b, c, d = 2 * i, 2 * i + 1, (2 * i + 2) % (2 * n), (2 * i + 3) % (2 * n)
        for k, (p, q, r) in enumerate(((a, b, c), (b, d, c))):
            faces.append("\t\t\t*MESH_FACE %4d:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    1\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0"
                         % (2 * i + k, p, q, r))
            tfaces.append("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d" % (2 * i + k, p, q, r))
    return RING_ASE % {"nv": len(verts), "nf": len(faces), "nt": len(tverts), "verts": "\n".join(verts),
                       "faces": "\n".join(faces), "tverts": "\n".join(tverts), "tfaces": "\n".join(tfaces)}


SCRIPTS = {
    # A flash: a camera-facing billboard that swells and fades once.
    "flashsample.lua": """-- A white flash that swells and fades once.
Begin("Parent")
  Begin("Billboard")
    InitAniTextureName("Res\\\\Texture\\\\Glow.bmp", 2, 0.1)
    InitSize(20, 20)
    InitEndTime(0.6)
    InitLoop(1)
    EventColor(0, 255, 255, 255, 255)
    EventFadeColor(0.6, 255, 255, 255, 0)
    EventSize(0, 10, 10, 10)
    EventFadeSize(0.6, 40, 40, 40)
  End()
End()
""",
    # A burst of sparks from a sphere shell.
    "burstsample.lua": """-- Sparks thrown out from a shell around the point.
Begin("Parent")
  Begin("ParticleSystem")
    InitTextureName("Res\\\\Texture\\\\Spark.bmp")
    InitSpawnBoundingSphere(2, 6)
    InitVelocityType("CurPos")
    InitVelocity(20, 40, 0, 0, 0, 0)
    InitParticleType("BillboardAxial")
    InitSize(2, 3, 6, 10)
    InitEndTime(0.4, 0.8)
    InitEmitRate(120)
    InitParticleNum(40)
    InitLoop(1)
    InitColor(255, 200, 120, 255)
    EventFadeColor(0.8, 255, 120, 40, 0)
  End()
End()
""",
    # A ring mesh turning under a glow.
    "meshsample.lua": """-- A glowing ring lying on the ground.
Begin("Parent")
  Begin("Mesh")
    InitMeshName("Res\\\\Object\\\\Ring.ase")
    InitMaxFrame(30)
    InitLoop(2)
    InitBlendType("Lamp")
    EventColor(0, 120, 200, 255, 255)
    EventFadeColor(1.0, 120, 200, 255, 0)
  End()
  Begin("CreateMesh")
    InitTextureName("Res\\\\Texture\\\\Glow.bmp")
    InitSize(50, 50)
    InitEndTime(2)
    InitLoop(1)
    EventColor(0, 80, 160, 255, 200)
    EventFadeColor(2, 80, 160, 255, 0)
  End()
End()
""",
    # Force of Nature: green motes rising around the body with a streak from the ground.
    "skillsagittarionforceofnature.lua": """-- Green motes circling up around the body.
Begin("Parent")
  Begin("ParticleSystem")
    InitTextureName("Res\\\\Texture\\\\Leaf.bmp")
    InitSpawnBoundingDoughnut(10, 14, -2, 2)
    InitVelocity(-1, 1, 8, 16, -1, 1)
    InitSize(2, 4)
    InitEndTime(0.8, 1.6)
    InitEmitRate(30)
    InitParticleNum(40)
    InitLoop(0)
    InitColor(120, 255, 120, 255)
    EventFadeColor(1.6, 60, 200, 60, 0)
  End()
  Begin("BillboardAxial")
    InitTextureName("Res\\\\Texture\\\\Streak.bmp")
    InitAxialPos(0, 0, 0, 0, 30, 0)
    InitSize(4, 30)
    InitEndTime(1.2)
    InitLoop(0)
    EventColor(0, 120, 255, 120, 0)
    EventFadeColor(0.6, 120, 255, 120, 180)
    EventFadeColor(1.2, 120, 255, 120, 0)
  End()
End()
""",
    # Berserker auras: red motes rising around the body while the skill lasts.
    "skillwarriorbetserker.lua": """-- Red motes rising around the body.
Begin("Parent")
  Begin("ParticleSystem")
    InitTextureName("Res\\\\Texture\\\\Glow.bmp")
    InitSpawnBoundingDoughnut(8, 12, -2, 2)
    InitVelocity(-1, 1, 10, 20, -1, 1)
    InitSize(3, 5)
    InitEndTime(0.6, 1.2)
    InitEmitRate(25)
    InitParticleNum(30)
    InitLoop(0)
    InitColor(255, 60, 40, 255)
    EventFadeColor(1.2, 255, 30, 20, 0)
  End()
End()
""",
    "skill5_fighter_bloodyberserker.lua": """-- Dark red motes rising fast around the body.
Begin("Parent")
  Begin("ParticleSystem")
    InitTextureName("Res\\\\Texture\\\\Glow.bmp")
    InitSpawnBoundingDoughnut(8, 14, -2, 2)
    InitVelocity(-1, 1, 20, 30, -1, 1)
    InitSize(3, 6)
    InitEndTime(0.5, 1.0)
    InitEmitRate(40)
    InitParticleNum(40)
    InitLoop(0)
    InitColor(180, 20, 20, 255)
    EventFadeColor(1.0, 120, 0, 0, 0)
  End()
End()
""",
    # The frost javelin: a pale streak in flight and a cold flash where it hits.
    "skillfrostjavelin.lua": """-- A pale glow carried by the javelin.
Begin("Parent")
  Begin("Billboard")
    InitTextureName("Res\\\\Texture\\\\Glow.bmp")
    InitSize(12, 12)
    InitEndTime(0.2)
    InitLoop(0)
    EventColor(0, 180, 220, 255, 255)
  End()
End()
""",
    "skillvalhallafrostjavellin1.lua": """-- A cold flash where the javelin hits.
Begin("Parent")
  Begin("Billboard")
    InitTextureName("Res\\\\Texture\\\\Glow.bmp")
    InitEndTime(0.5)
    InitLoop(1)
    EventColor(0, 180, 220, 255, 255)
    EventFadeColor(0.5, 180, 220, 255, 0)
    EventSize(0, 10, 10, 10)
    EventFadeSize(0.5, 30, 30, 30)
  End()
End()
""",
}


def wing_script(colour_name, r, g, b):
    """The costume wings: feathers of a colour drifting down behind the back, endlessly."""
    return """-- %s feathers drifting down from the back.
Begin("Parent")
  Begin("ParticleSystem")
    InitTextureName("Res\\\\Texture\\\\Feather.bmp")
    InitSpawnBoundingBox(-8, 8, -2, 2, -4, 0)
    InitVelocity(-2, 2, -12, -6, -2, 2)
    InitSize(3, 5)
    InitEndTime(1, 2)
    InitEmitRate(12)
    InitParticleNum(20)
    InitLoop(0)
    InitColor(%d, %d, %d, 220)
    EventFadeColor(2, %d, %d, %d, 0)
  End()
End()
""" % (colour_name, r, g, b, r, g, b)


SCRIPTS["costumewingeffect.lua"] = wing_script("White", 255, 255, 255)
SCRIPTS["costumewingredeffect.lua"] = wing_script("Red", 255, 90, 80)
SCRIPTS["costumewingblueeffect.lua"] = wing_script("Blue", 90, 140, 255)


# The skills' own scripts the sample has no picture of its own for: a burst of sparks, a flash or
# motes around the body, each in the skill's colour. Hits and casts play once; what a timer or a
# flying shot holds (loop 0) runs until its holder ends it.
def burst_script(comment, texture, speed, colour, fade):
    return """-- %s
Begin("Parent")
  Begin("ParticleSystem")
    InitTextureName("Res\\\\Texture\\\\%s")
    InitSpawnBoundingSphere(2, 8)
    InitVelocityType("CurPos")
    InitVelocity(%d, %d, 0, 0, 0, 0)
    InitParticleType("BillboardAxial")
    InitSize(2, 4, 6, 10)
    InitEndTime(0.4, 0.9)
    InitEmitRate(100)
    InitParticleNum(36)
    InitLoop(1)
    InitColor(%d, %d, %d, 255)
    EventFadeColor(0.9, %d, %d, %d, 0)
  End()
End()
""" % ((comment, texture) + speed + colour + fade)


def flash_script(comment, colour, size):
    half, double = size // 2, size * 2
    return """-- %s
Begin("Parent")
  Begin("Billboard")
    InitTextureName("Res\\\\Texture\\\\Glow.bmp")
    InitSize(%d, %d)
    InitEndTime(0.5)
    InitLoop(1)
    EventColor(0, %d, %d, %d, 255)
    EventFadeColor(0.5, %d, %d, %d, 0)
    EventSize(0, %d, %d, %d)
    EventFadeSize(0.5, %d, %d, %d)
  End()
End()
""" % ((comment, size, size) + colour + colour + (half,) * 3 + (double,) * 3)


def motes_script(comment, colour, loop, rise):
    return """-- %s
Begin("Parent")
  Begin("ParticleSystem")
    InitTextureName("Res\\\\Texture\\\\Glow.bmp")
    InitSpawnBoundingDoughnut(6, 11, -2, 2)
    InitVelocity(-1, 1, %d, %d, -1, 1)
    InitSize(3, 5)
    InitEndTime(0.6, 1.2)
    InitEmitRate(24)
    InitParticleNum(30)
    InitLoop(%d)
    InitColor(%d, %d, %d, 255)
    EventFadeColor(1.2, %d, %d, %d, 0)
  End()
End()
""" % ((comment,) + rise + (loop,) + colour + colour)


SCRIPTS["skill5_mecanician_hypersonic.lua"] = burst_script(
    "Blue-white sparks thrown out as the engine overdrives.", "Spark.bmp", (24, 44), (180, 220, 255), (120, 160, 255))
SCRIPTS["skillmetalionmetalgolem.lua"] = burst_script(
    "Hot metal sparks where the golem takes shape.", "Spark.bmp", (16, 34), (255, 180, 90), (160, 120, 110))
SCRIPTS["skillwarriordestroyerhit.lua"] = burst_script(
    "Orange sparks bursting from the ground the axe struck.", "Spark.bmp", (22, 40), (255, 150, 60), (255, 80, 20))
SCRIPTS["skilllancelotchargingstrike1.lua"] = burst_script(
    "Golden sparks where the charge lands.", "Spark.bmp", (18, 36), (255, 220, 120), (255, 170, 60))
SCRIPTS["skillcelestialglacialspike.lua"] = burst_script(
    "Shards of ice light breaking upward around the caster.", "Streak.bmp", (14, 30), (170, 230, 255),
    (120, 200, 255))
SCRIPTS["skillvalhallahit1.lua"] = flash_script("A white flash where the rage strikes.", (255, 255, 255), 24)
SCRIPTS["skillsaintnightswordofustice.lua"] = flash_script(
    "A blade of white-gold light over the caster.", (255, 240, 190), 30)
SCRIPTS["incu_summskill.lua"] = flash_script(
    "A violet flare where the summoned creature appears.", (190, 110, 255), 28)
SCRIPTS["skillmetalioncompulsion1.lua"] = motes_script(
    "Violet motes drawn up around the caster.", (170, 90, 255), 1, (8, 16))
SCRIPTS["skillvalhallahallofvahalla.lua"] = motes_script(
    "Gold motes drifting down over the hall.", (255, 210, 110), 1, (-12, -4))
SCRIPTS["skilllancelotassassineye.lua"] = motes_script(
    "A red glow hovering above the head while the eye is open.", (255, 50, 50), 0, (1, 3))
SCRIPTS["skillsagittarionforceofnature2.lua"] = motes_script(
    "Green motes rising around the body while nature's force holds.", (110, 255, 120), 0, (8, 16))
SCRIPTS["skillvalhallaxrage.lua"] = motes_script("Red motes trailing the rage as it flies.", (255, 70, 50), 0, (-1, 1))

TEXTURES = {
    "glow1.bmp": glow((255, 255, 255)),
    "glow2.bmp": glow((255, 240, 200), 2.0),
    "glow.bmp": glow((255, 255, 255)),
    "spark.bmp": glow((255, 220, 150), 2.0),
    "leaf.bmp": glow((140, 255, 140), 1.5),
    "streak.bmp": streak,
    "feather.bmp": feather,
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    base = os.path.join(root, "effect", "neweffect")
    os.makedirs(os.path.join(base, "res", "texture"), exist_ok=True)
    os.makedirs(os.path.join(base, "res", "object"), exist_ok=True)
    for name, text in SCRIPTS.items():
        with open(os.path.join(base, name), "w", newline="\n") as f:
            f.write(text)
    for name, pixel in TEXTURES.items():
        bmp(os.path.join(base, "res", "texture", name), 16, pixel)
    with open(os.path.join(base, "res", "object", "ring.ase"), "w", newline="\n") as f:
        f.write(ring_ase())
    # The ring's own image lies beside it: a mesh's images are looked for in its folder.
    bmp(os.path.join(base, "res", "object", "ring.bmp"), 16, ring_band)


if __name__ == "__main__":
    main()
