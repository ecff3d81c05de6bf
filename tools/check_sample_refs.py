#!/usr/bin/env python3
"""Checks that every file the sample game folder refers to is there.

    tools/check_sample_refs.py [data folder]

Looked at: the model information texts (".inf": the mesh, the motion and facial collections and
the linked files they name, relative to the text's folder), the character files of the game
server (gameserver/**.inf: the model they name, relative to the game folder) and the ASE models
and stages (the "*BITMAP" texture of each material, which the loaders take by its file name from
the model's own folder). The game resolves names without regard to case, and so does this check.
Files that the build makes from these (the merged motion file, the binary caches) are not
references.

Also looked at: the pictures the client's code names by a fixed file name (a quoted "Image\\..."
or "Effect\\..." literal ending in .bmp, .tga, .png or .jpg in src/); an interface picture the game
cannot find is drawn as a plain white quad, over the texts meant for it. And the effect data its
load lists name the same way (a quoted "Effect\\..." literal ending in .ini or .part): the effect
data load asks for every one of them at each start. The pictures not made yet
are listed in tools/sample_refs_pending.txt: a name missing from the folder and from that list is
an error, and so is a listed name the folder now holds (take it off the list).

Prints one line per missing file and exits 1 when there is any.
"""

import os
import re
import sys

# Model information keys whose value names a file the game reads (not one it writes).
MODEL_INFO_INPUTS = ("*모양파일", "*동작모음", "*파일연결", "*표정파일연결", "*표정모음")


def value_of(rest):
    """The first token of the text after a key, quoted or plain."""
    rest = rest.strip()
    if rest.startswith('"'):
        end = rest.find('"', 1)
        return rest[1:end] if end > 0 else rest[1:]
    return rest.split()[0] if rest else ""


def lines_of(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace").splitlines()


# A fixed picture name as the code writes it: the folder, then backslash-separated parts.
CODE_PICTURE = re.compile(r'"((?:image|effect)(?:\\\\[^"\\%<>]+)+\.(?:bmp|tga|png|jpg))"', re.IGNORECASE)
CODE_EFFECT_DATA = re.compile(r'"(effect(?:\\\\[^"\\%<>]+)+\.(?:ini|part))"', re.IGNORECASE)
PENDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample_refs_pending.txt")


def code_pictures(source):
    """(source file, line, name as a folder path in lower case) of each fixed picture name."""
    found = []
    for folder, _, names in os.walk(source):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            for n, line in enumerate(lines_of(path), 1):
                for m in list(CODE_PICTURE.finditer(line)) + list(CODE_EFFECT_DATA.finditer(line)):
                    key = m.group(1).replace("\\\\", "/").lower()
                    found.append((os.path.relpath(path, os.path.dirname(source)), n, key))
    return found


def pending_pictures():
    if not os.path.exists(PENDING):
        return set()
    return {line.strip().lower() for line in lines_of(PENDING) if line.strip() and not line.startswith("#")}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data")
    root = os.path.normpath(root)
    present = set()
    for folder, _, names in os.walk(root):
        for name in names:
            present.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/").lower())

    missing = []

    def need(source, line_no, target):
        key = os.path.normpath(target.replace("\\", "/")).replace(os.sep, "/").lower()
        if key not in present:
            missing.append("%s:%d: refers to %s, which is not in %s" % (source, line_no, target, root))

    for rel in sorted(present):
        path = os.path.join(root, rel)
        folder = os.path.dirname(rel)
        if rel.endswith(".inf") and rel.startswith("gameserver/"):
            for n, line in enumerate(lines_of(path), 1):
                parts = line.split(None, 1)
                if len(parts) == 2 and parts[0] == "*모양파일":
                    need(rel, n, value_of(parts[1]))
        elif rel.endswith(".inf"):
            for n, line in enumerate(lines_of(path), 1):
                parts = line.split(None, 1)
                if len(parts) == 2 and parts[0] in MODEL_INFO_INPUTS:
                    need(rel, n, os.path.join(folder, value_of(parts[1])))
        elif rel.endswith(".ase"):
            for n, line in enumerate(lines_of(path), 1):
                parts = line.split(None, 1)
                if len(parts) == 2 and parts[0] == "*BITMAP":
                    name = value_of(parts[1]).replace(":", "\\").split("\\")[-1]
                    if name:
                        need(rel, n, os.path.join(folder, name))

    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    pending = pending_pictures()
    for rel, n, key in code_pictures(os.path.normpath(source)):
        if key in present:
            if key in pending:
                missing.append("%s:%d: names %s, which %s holds now: take it off %s" %
                               (rel, n, key, root, os.path.basename(PENDING)))
        elif key not in pending:
            missing.append("%s:%d: names the file %s, which is not in %s (a picture drawn from it shows as a white quad, "
                           "an effect of it does not show)" % (rel, n, key, root))

    for line in missing:
        print("check_sample_refs: " + line)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
