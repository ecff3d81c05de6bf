#!/usr/bin/env python3
"""Writes the sample guide pets as ASE text, with their textures:

  data/effect/lowlevelpet/pet_motion.ase   the first guide pet's skeleton and motions, shared by
  data/effect/lowlevelpet/pet_terry.ase    its four looks: a small winged sprite, each kind in
  data/effect/lowlevelpet/pet_nepsys.ase   its own colours (ember, frost, spark, leaf)
  data/effect/lowlevelpet/pet_io.ase
  data/effect/lowlevelpet/pet_mute.ase
  data/effect/lowlevelpet/pet_*.bmp
  data/effect/pcbangpet/pet_phoenimin/phoenix.ase   the second guide pet, a little firebird: its
  data/effect/pcbangpet/pet_phoenimin/phoenix.bmp   bones, motions and skin in one file

Both managers read the frame position of a pet as a motion: the sprite flies at frames 10-70,
idles at 80-230, shoots at 240-300 (fire and ice) and 310-370 (lightning and healing); the
firebird idles at 10-74, flies at 80-145 and shoots at 150-200. Run once when the figures
change; the outputs are committed, the binary files are made by tools/ase_convert at build time.
Usage: tools/make_sample_pets.py [data]
"""
import math
import os
import sys

import make_sample_models
from make_sample_models import (bone_object, cell_pixel, local_position, material_list, scene, skin_meshes, write_bmp,
                                write_parts_model, write_text)

# Bones: name, parent, rest position (z up, facing +y), half sizes of the bone box.
SPRITE_BONES = [
    ("Bip01", None, (0.0, 0.0, 0.0), (0.5, 0.5, 0.5)),
    ("Bip01 Body", "Bip01", (0.0, 0.0, 0.0), (1.5, 1.5, 1.5)),
    ("Bip01 L Wing", "Bip01 Body", (-1.5, 0.0, 0.8), (0.3, 0.3, 0.3)),
    ("Bip01 R Wing", "Bip01 Body", (1.5, 0.0, 0.8), (0.3, 0.3, 0.3)),
    ("Bip01 Tail", "Bip01 Body", (0.0, -1.5, 0.0), (0.3, 0.3, 0.3)),
]

# Meshes: name, bone, box min, box max, texture cell.
SPRITE_MESHES = [
    ("body", "Bip01 Body", (-1.5, -1.5, -1.5), (1.5, 1.5, 1.5), (0, 0)),
    ("eyes", "Bip01 Body", (-1.0, 1.5, 0.3), (1.0, 1.7, 0.9), (0, 2)),
    ("wing_l", "Bip01 L Wing", (-5.0, -1.0, 0.7), (-1.5, 1.0, 0.9), (1, 0)),
    ("wing_r", "Bip01 R Wing", (1.5, -1.0, 0.7), (5.0, 1.0, 0.9), (1, 0)),
    ("tail", "Bip01 Tail", (-0.4, -4.0, -0.4), (0.4, -1.5, 0.4), (0, 1)),
]

# Kind colours: body, wings, tail.
SPRITE_KINDS = [
    ("pet_terry", (220, 90, 40), (250, 180, 60), (200, 60, 30)),   # ember
    ("pet_nepsys", (90, 160, 230), (200, 230, 250), (60, 120, 200)),  # frost
    ("pet_io", (230, 220, 90), (250, 250, 200), (180, 160, 60)),    # spark
    ("pet_mute", (90, 190, 90), (200, 240, 160), (60, 140, 60)),    # leaf
]

PHOENIX_BONES = [
    ("Bip01", None, (0.0, 0.0, 0.0), (0.5, 0.5, 0.5)),
    ("Bip01 Body", "Bip01", (0.0, 0.0, 0.0), (1.5, 2.0, 1.5)),
    ("Bip01 Head", "Bip01 Body", (0.0, 2.0, 1.5), (1.0, 1.0, 1.0)),
    ("Bip01 L Wing", "Bip01 Body", (-1.5, 0.0, 0.8), (0.3, 0.3, 0.3)),
    ("Bip01 R Wing", "Bip01 Body", (1.5, 0.0, 0.8), (0.3, 0.3, 0.3)),
    ("Bip01 Tail", "Bip01 Body", (0.0, -2.0, 0.0), (0.3, 0.3, 0.3)),
]

PHOENIX_MESHES = [
    ("body", "Bip01 Body", (-1.5, -2.0, -1.5), (1.5, 2.0, 1.5), (0, 0)),
    ("head", "Bip01 Head", (-1.0, 1.5, 1.0), (1.0, 3.5, 3.0), (0, 0)),
    ("beak", "Bip01 Head", (-0.3, 3.5, 1.6), (0.3, 4.5, 2.2), (0, 2)),
    ("wing_l", "Bip01 L Wing", (-6.0, -1.5, 0.7), (-1.5, 1.5, 0.9), (1, 0)),
    ("wing_r", "Bip01 R Wing", (1.5, -1.5, 0.7), (6.0, 1.5, 0.9), (1, 0)),
    ("tail", "Bip01 Tail", (-1.2, -6.0, -0.2), (1.2, -2.0, 0.2), (0, 1)),
]

PHOENIX_COLOURS = {
    (0, 0): (230, 70, 30),    # plumage
    (1, 0): (250, 170, 40),   # wings
    (0, 1): (250, 220, 80),   # tail
    (1, 1): (200, 60, 20),
    (0, 2): (250, 240, 200),  # beak
    (1, 2): (40, 40, 40),
    (0, 3): (200, 200, 200),
    (1, 3): (200, 200, 200),
}

SPRITE_LAST = 370
PHOENIX_LAST = 200


def sprite_colours(body, wings, tail):
    return {(0, 0): body, (1, 0): wings, (0, 1): tail, (1, 1): body, (0, 2): (30, 30, 40), (1, 2): (40, 40, 40),
            (0, 3): (200, 200, 200), (1, 3): (200, 200, 200)}


def flap(name, frame, period, amplitude):
    """The wings' beat (degrees about the body's length) at a frame."""
    s = math.sin(2 * math.pi * frame / period)
    if name == "Bip01 L Wing":
        return amplitude * s
    if name == "Bip01 R Wing":
        return -amplitude * s
    return 0.0


def shot_pose(name, frame, start, end, shot):
    """An attack: rear back up to the shot frame, lunge at it, settle to the end."""
    if frame <= shot:
        t = (frame - start) / max(shot - start, 1)
        lean = -25.0 * t
    else:
        t = (frame - shot) / max(end - shot, 1)
        lean = -25.0 + 45.0 * math.sin(min(t * 2, 1.0) * math.pi / 2) - 20.0 * max(t * 2 - 1, 0.0)
    if name == "Bip01 Body":
        return lean, 0.0, 0.0
    return 0.0, flap(name, frame, 6, 50.0), 0.0


def sprite_pose(name, frame):
    """Rotation about x (pitch), about y (wing beat) in degrees, and the root's lift."""
    if 240 <= frame <= 300:
        return shot_pose(name, frame, 240, 300, 270)
    if 310 <= frame <= 370:
        return shot_pose(name, frame, 310, 370, 340)
    if 80 <= frame <= 230:  # idle: slow beat and a gentle bob
        lift = 0.6 * math.sin(2 * math.pi * (frame - 80) / 50) if name == "Bip01" else 0.0
        return 0.0, flap(name, frame - 80, 25, 25.0), lift
    pitch = 10.0 if name == "Bip01 Body" else 0.0  # flying: leaning into the flight, fast beat
    return pitch, flap(name, frame, 6, 55.0), 0.0


def phoenix_pose(name, frame):
    if 150 <= frame <= 200:
        return shot_pose(name, frame, 150, 200, 180)
    if 80 <= frame <= 145:
        pitch = 12.0 if name == "Bip01 Body" else 0.0
        return pitch, flap(name, frame, 8, 60.0), 0.0
    lift = 0.5 * math.sin(2 * math.pi * frame / 32) if name == "Bip01" else 0.0
    return 0.0, flap(name, frame, 16, 30.0), lift


def rotation_samples(bones, last, pose):
    """Per bone the position and rotation samples of every second frame; rotation samples are
    steps from the previous sample, a pitch step then a beat step folded into one axis-angle."""
    samples = {}
    for name, _, _, _ in bones:
        local = local_position(name, bones)
        pos_keys, rot_keys = [], []
        previous = (0.0, 0.0)
        for frame in range(0, last + 1, 2):
            pitch, beat, lift = pose(name, frame)
            pos_keys.append((frame, (local[0], local[1], local[2] + lift)))
            dp, db = pitch - previous[0], beat - previous[1]
            angle = math.hypot(dp, db)
            axis = (dp / angle, db / angle, 0.0) if angle > 1e-9 else (1.0, 0.0, 0.0)
            rot_keys.append((frame, axis, math.radians(angle)))
            previous = (pitch, beat)
        samples[name] = (pos_keys, rot_keys)
    return samples


def animated_bones(lines, bones, last, pose):
    samples = rotation_samples(bones, last, pose)
    for name, parent, pos, half in bones:
        bone_object(lines, name, parent, pos, half, samples[name])


def write_sprite_motion(path):
    lines = []
    scene(lines, os.path.basename(path), SPRITE_LAST)
    animated_bones(lines, SPRITE_BONES, SPRITE_LAST, sprite_pose)
    write_text(path, lines)


def write_phoenix(path):
    lines = []
    scene(lines, os.path.basename(path), PHOENIX_LAST)
    material_list(lines, "phoenix", "phoenix.bmp")
    animated_bones(lines, PHOENIX_BONES, PHOENIX_LAST, phoenix_pose)
    skin_meshes(lines, PHOENIX_MESHES)
    write_text(path, lines)


def main():
    # A pet is drawn turned by (-heading - 2048) as a unit is: its figure faces the tool's front.
    make_sample_models.FACE_FRONT = True
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    low = os.path.join(data, "effect", "lowlevelpet")
    write_sprite_motion(os.path.join(low, "pet_motion.ase"))
    for stem, body, wings, tail in SPRITE_KINDS:
        # The bones come with each look, as the modelling tool exports them; the model loader drops them.
        write_parts_model(os.path.join(low, stem + ".ase"), stem, stem + ".bmp", SPRITE_BONES, SPRITE_MESHES)
        write_bmp(os.path.join(low, stem + ".bmp"), 64, 64, cell_pixel(sprite_colours(body, wings, tail)))
    bird = os.path.join(data, "effect", "pcbangpet", "pet_phoenimin")
    write_phoenix(os.path.join(bird, "phoenix.ase"))
    write_bmp(os.path.join(bird, "phoenix.bmp"), 64, 64, cell_pixel(PHOENIX_COLOURS))


if __name__ == "__main__":
    main()
