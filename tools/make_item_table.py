#!/usr/bin/env python3
"""Writes src/items/item_def_rows.cpp, the rows of the item definition table, from
tools/item_table.txt (whose head tells the format and the numbering rule of the item codes).

    tools/make_item_table.py [text] [output]

Refuses (exit 1, with the line) a kind whose rows do not add up to its count, a code that stands
twice without "repeat", a name or a field that does not fit its record, and a size that is not a
multiple of 22. Run it after changing the text; the written file is committed.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TEXT = os.path.join(HERE, "item_table.txt")
OUTPUT = os.path.join(HERE, "..", "src", "items", "item_def_rows.cpp")

# Bytes of the record's text fields, the ending zero included.
NAME_SIZE, SHORT_SIZE, FOLDER_SIZE = 32, 16, 64
KIND_KEYS = ("folder", "slot", "model", "sound", "weapon", "size", "noun", "names")


class TableError(Exception):
    pass


def number_of(digits):
    d = digits % 100
    return d if d <= 25 else d + 16


def expand(token, line_no):
    m = re.fullmatch(r"([A-Z]{2})(\d{3})(?:-([A-Z]{2})(\d{3}))?", token)
    if not m:
        raise TableError("line %d: %r is not a short code or a range" % (line_no, token))
    prefix, first = m.group(1), int(m.group(2))
    if not m.group(3):
        return [(prefix, first)]
    if m.group(3) != prefix or int(m.group(4)) < first:
        raise TableError("line %d: %r is not a rising range of one prefix" % (line_no, token))
    return [(prefix, n) for n in range(first, int(m.group(4)) + 1)]


def parse_values(words, line_no):
    values = {}
    for word in words:
        if word == "repeat":
            values["repeat"] = True
            continue
        key, sep, value = word.partition("=")
        if not sep:
            raise TableError("line %d: %r is not key=value" % (line_no, word))
        values[key] = value
    return values


def read_table(path):
    tiers, kinds = [], []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line_no, raw in enumerate(lines, 1):
        line = raw.split("#", 1)[0].strip() if not raw.lstrip().startswith("#") else ""
        if not line:
            continue
        name = None
        if '"' in line:
            line, _, rest = line.partition('"')
            name, _, tail = rest.partition('"')
            if tail.strip():
                raise TableError("line %d: text after the name" % line_no)
            line = line.strip()
        words = line.split()
        if words[0] == "tiers":
            tiers += words[1:]
        elif words[0] == "kind":
            m = re.fullmatch(r"([0-9A-F]{2})/([0-9A-F]{2})", words[1])
            if not m or len(words) < 4:
                raise TableError("line %d: a kind line is 'kind CC/KK PREFIX ROWS key=value...'" % line_no)
            rest = " ".join(words[4:])
            # A value runs to the next key: nouns may hold spaces ("noun=Force Orb").
            values = dict(part.partition("=")[::2] for part in re.split(r"\s+(?=\w+=)", rest) if part)
            missing = [k for k in KIND_KEYS if k not in values]
            if missing:
                raise TableError("line %d: the kind lacks %s" % (line_no, ", ".join(missing)))
            kinds.append({"category": int(m.group(1), 16), "kind": int(m.group(2), 16), "prefix": words[2],
                          "count": int(words[3]), "values": values, "rows": [], "line": line_no})
        else:
            if not kinds:
                raise TableError("line %d: a row before the first kind" % line_no)
            kind = kinds[-1]
            codes = expand(words[0], line_no)
            values = parse_values(words[1:], line_no)
            if name is not None and len(codes) != 1:
                raise TableError("line %d: a name belongs to one row" % line_no)
            for prefix, digits in codes:
                if prefix != kind["prefix"]:
                    raise TableError("line %d: %s%03d is not of the kind's prefix" % (line_no, prefix, digits))
                kind["rows"].append({"short": "%s%03d" % (prefix, digits), "digits": digits,
                                     "values": values, "name": name, "line": line_no})
    return tiers, kinds


def build_rows(tiers, kinds):
    rows, seen = [], {}
    for kind in kinds:
        if len(kind["rows"]) != kind["count"]:
            raise TableError("line %d: kind %02X/%02X has %d rows, not %d" % (
                kind["line"], kind["category"], kind["kind"], len(kind["rows"]), kind["count"]))
        for index, row in enumerate(kind["rows"]):
            v = dict(kind["values"])
            v.update(row["values"])
            number = int(v["number"], 0) if "number" in v else number_of(row["digits"])
            if not 0 <= number <= 0xFF:
                raise TableError("line %d: number %d out of range" % (row["line"], number))
            code = kind["category"] << 24 | kind["kind"] << 16 | number << 8
            if code in seen and not v.get("repeat"):
                raise TableError("line %d: %s has the code %08X of %s" % (
                    row["line"], row["short"], code, seen[code]))
            if code not in seen and v.get("repeat"):
                raise TableError("line %d: %s says repeat but its code is new" % (row["line"], row["short"]))
            seen.setdefault(code, row["short"])
            width, _, height = v["size"].partition("x")
            width, height = int(width), int(height)
            if width <= 0 or height <= 0 or width % 22 or height % 22:
                raise TableError("line %d: size %s is not made of 22-pixel cells" % (row["line"], v["size"]))
            if row["name"] is not None:
                name = row["name"]
            elif v["names"] == "tier":
                if index >= len(tiers):
                    raise TableError("line %d: more rows than tier words" % row["line"])
                name = "%s %s" % (tiers[index], v["noun"])
            else:
                name = "%s %d" % (v["noun"], index + 1)
            if len(name.encode("utf-8")) >= NAME_SIZE or len(v["folder"]) >= FOLDER_SIZE:
                raise TableError("line %d: %r does not fit its record" % (row["line"], name))
            rows.append((code, name, row["short"], width, height, v["folder"], int(v["slot"]), int(v["model"]),
                         int(v["sound"]), int(v["weapon"])))
    return rows


def c_text(text):
    """A C string literal; the names' Korean day marks stay UTF-8 as the rest of the source."""
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_rows(rows, path):
    lines = [
        "// Written by tools/make_item_table.py from tools/item_table.txt: change the text and run the tool.",
        "// clang-format off",
        '#include "items/item_def_rows.h"',
        "",
        "const sITEM_DEF_ROW ItemDefRows[ITEM_DEF_ROWS] = {",
    ]
    for code, name, short, w, h, folder, slot, model, sound, weapon in rows:
        lines.append("    {0x%08X, %s, %s, %d, %d, %s, %d, %d, %d, %d}," % (
            code, c_text(name), c_text(short), w, h, c_text(folder), slot, model, sound, weapon))
    lines += ["};", "// clang-format on", ""]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    text = sys.argv[1] if len(sys.argv) > 1 else TEXT
    output = sys.argv[2] if len(sys.argv) > 2 else OUTPUT
    try:
        tiers, kinds = read_table(text)
        rows = build_rows(tiers, kinds)
    except TableError as e:
        print("make_item_table: %s: %s" % (text, e), file=sys.stderr)
        return 1
    write_rows(rows, os.path.normpath(output))
    print("make_item_table: %d rows in %d kinds" % (len(rows), len(kinds)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
