#!/usr/bin/env python3
"""Lists the pictures, sounds and effect files a client asked for that its game folder lacks.

    tools/list_missing_files.py GAME_FOLDER [--against FOLDER]

The client names each such file once per run in the logs of the folder it runs in: debug.log
("Image file missing, not loaded: ...", "Sound file missing, not loaded: ...", "Effect file missing,
not loaded: ...") and game.log ("item picture missing: ..."). The logs keep every run's lines, so a file named
there is listed only while the folder still lacks it (checked against FOLDER when given, the game
folder otherwise; names are resolved without regard to case, as the game resolves them).

Prints one line per file ("image Effect\\ImageData\\x.tga", backslashed as the game writes it), sorted,
and exits 1 when there is any;
exits 2 when the folder holds no log at all (the client never ran there).
"""

import os
import re
import sys

# (log file, line pattern, kind of the file it names)
PATTERNS = [
    ("debug.log", re.compile(r"^(Image|Sound|Effect) file missing, not loaded: (.+)$"), None),
    ("game.log", re.compile(r"^()item picture missing: (.+)$"), "image"),
]


def logged_files(folder):
    """{(kind, name as logged)} of every missing file the folder's logs name; None without logs."""
    found, any_log = set(), False
    for log, pattern, kind in PATTERNS:
        path = os.path.join(folder, log)
        if not os.path.exists(path):
            continue
        any_log = True
        with open(path, "rb") as f:
            for raw in f.read().decode("utf-8", "replace").splitlines():
                m = pattern.match(raw.rstrip("\r"))
                if m:
                    found.add(((kind or m.group(1)).lower(), m.group(2).rstrip()))
    return found if any_log else None


class Folder:
    """Looks names up in a folder as the game does: either slash, each part in any case."""

    def __init__(self, root):
        self.root = root
        self.listings = {}

    def entries(self, folder):
        if folder not in self.listings:
            try:
                self.listings[folder] = {n.lower(): n for n in os.listdir(folder)}
            except OSError:
                self.listings[folder] = {}
        return self.listings[folder]

    def holds(self, name):
        at = self.root
        for part in [p for p in name.replace("\\", "/").split("/") if p]:
            real = self.entries(at).get(part.lower())
            if real is None:
                return False
            at = os.path.join(at, real)
        return os.path.isfile(at)


def missing(game, against=None):
    """Sorted (kind, name) of the logged files the folder still lacks; None without logs."""
    logged = logged_files(game)
    if logged is None:
        return None
    folder = Folder(against or game)
    seen, out = set(), []
    # Names as the game writes them (backslashes); of two spellings of one file, the first in order.
    for kind, name in sorted((kind, name.replace("/", "\\")) for kind, name in logged):
        key = (kind, name.lower())
        if key in seen or folder.holds(name):
            continue
        seen.add(key)
        out.append((kind, name))
    return sorted(out, key=lambda e: (e[0], e[1].lower()))


def main(argv):
    args = argv[1:]
    against = None
    if "--against" in args:
        at = args.index("--against")
        if at + 1 >= len(args):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        against = args[at + 1]
        del args[at:at + 2]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    result = missing(args[0], against)
    if result is None:
        print("list_missing_files: no client log in %s" % args[0], file=sys.stderr)
        return 2
    for kind, name in result:
        print("%s %s" % (kind, name))
    return 1 if result else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
