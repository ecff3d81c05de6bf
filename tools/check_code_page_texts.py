#!/usr/bin/env python3
"""Finds the string literals of the C++ sources that hold a Latin letter with its tone mark
precomposed.

The game's texts are Vietnamese as its code page (Windows-1258) keeps them: the base letters with
their hats, horns and breve precomposed (a-circumflex, o-horn, a-breve, ...), the five tone marks
(grave, acute, tilde, hook above, dot below) as characters of their own after the letter. A
literal whose letter carries its tone precomposed is an editor's normalisation: the bytes no longer
match what the game shows, compares and sends, and the columns the layout counts change.

Usage: tools/check_code_page_texts.py [--fix] FOLDER_OR_FILE...
A literal the game itself writes precomposed carries the comment "tones precomposed as the game
writes this text" on its line and is kept.
Prints "file:line: text" for each such literal and exits 1 when there is one. With --fix the
letters written as themselves are rewritten to the code page's form in place (the letters spelled
with escapes are only reported).
"""
import os
import re
import sys
import unicodedata

# The comment that keeps a literal the game itself writes with its tones precomposed.
KEPT_MARK = "tones precomposed as the game writes this text"
TONE_MARKS = {"\u0300", "\u0301", "\u0303", "\u0309", "\u0323"}
SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".cc", ".inc")
SIMPLE_ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0", "\\": b"\\", "'": b"'", '"': b'"', "?": b"?",
                  "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v"}


def precomposed_tone(ch):
    """True for a Latin letter that carries one of the tone marks in itself."""
    if ord(ch) < 0x80 or not unicodedata.name(ch, "").startswith("LATIN"):
        return False
    decomposed = unicodedata.normalize("NFD", ch)
    return len(decomposed) > 1 and any(mark in TONE_MARKS for mark in decomposed[1:])


def code_page_form(ch):
    """The letter as the code page keeps it: the base with its other marks, then the tone."""
    decomposed = unicodedata.normalize("NFD", ch)
    tones = "".join(c for c in decomposed if c in TONE_MARKS)
    rest = "".join(c for c in decomposed if c not in TONE_MARKS)
    return unicodedata.normalize("NFC", rest) + tones


def literal_text(body):
    """The text of a literal's body: escapes turned into their bytes, read as UTF-8."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        nxt = body[i + 1] if i + 1 < len(body) else ""
        if nxt == "x":
            m = re.match(r"[0-9A-Fa-f]+", body[i + 2:])
            digits = m.group(0) if m else ""
            out.append(int(digits, 16) & 0xFF if digits else 0)
            i += 2 + len(digits)
        elif nxt in "01234567":
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
        elif nxt in ("u", "U"):
            width = 4 if nxt == "u" else 8
            out += chr(int(body[i + 2:i + 2 + width], 16)).encode("utf-8")
            i += 2 + width
        else:
            out += SIMPLE_ESCAPES.get(nxt, nxt.encode("utf-8"))
            i += 2
    return out.decode("utf-8", errors="replace")


LITERAL_PREFIXES = ("", "L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R")


def literal_prefix(text, quote):
    """The encoding prefix before the quote at `quote`, or None when the quote does not start a
    literal (it ends an identifier or a number that is not a prefix)."""
    start = quote
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] == "_"):
        start -= 1
    prefix = text[start:quote]
    return prefix if prefix in LITERAL_PREFIXES else None


def string_literals(text):
    """(start, end, body start, body end, raw) of every string literal outside comments."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif c == "'" and literal_prefix(text, i) is not None:
            # a character literal (a digit separator, which follows a digit, is not one)
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            prefix = literal_prefix(text, i) or ""
            raw = prefix.endswith("R")
            if raw:
                m = re.match(r'"([^()\\ ]{0,16})\(', text[i:])
                delimiter = ")" + (m.group(1) if m else "") + '"'
                body = i + 1 + len(m.group(0)) - 1 if m else i + 1
                end = text.find(delimiter, body)
                end = n if end < 0 else end
                yield i, end + len(delimiter), body, end, True
                i = end + len(delimiter)
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                yield i, j + 1, i + 1, j, False
                i = j + 1
        else:
            i += 1


def check_file(path, fix):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    found = []
    pieces = []
    last = 0
    for _, _, body_start, body_end, raw in string_literals(text):
        body = text[body_start:body_end]
        shown = body if raw else literal_text(body)
        if not any(precomposed_tone(ch) for ch in shown):
            continue
        line = text.count("\n", 0, body_start) + 1
        # A few of the game's own texts carry their tones precomposed; such a literal says so on its
        # line and is kept as written.
        line_end = text.find("\n", body_end)
        if KEPT_MARK in text[text.rfind("\n", 0, body_start) + 1:len(text) if line_end < 0 else line_end]:
            continue
        found.append((line, shown))
        if fix:
            pieces.append(text[last:body_start])
            pieces.append("".join(code_page_form(ch) if precomposed_tone(ch) else ch for ch in body))
            last = body_end
    if fix and found:
        pieces.append(text[last:])
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("".join(pieces))
    return found


def main(argv):
    fix = "--fix" in argv
    folders = [a for a in argv if a != "--fix"] or ["src"]
    paths = []
    for folder in folders:
        if os.path.isfile(folder):
            paths.append(folder)
        for root, dirs, names in os.walk(folder):
            dirs.sort()
            paths += [os.path.join(root, name) for name in sorted(names) if name.endswith(SOURCE_SUFFIXES)]
    bad = 0
    for path in paths:
        for line, shown in check_file(path, fix):
            bad += 1
            print("%s:%d: %s" % (path, line, shown))
    if bad and not fix:
        print("check_code_page_texts: %d literal(s) hold a letter with its tone precomposed; "
              "tools/check_code_page_texts.py --fix writes them as the code page keeps them" % bad,
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
