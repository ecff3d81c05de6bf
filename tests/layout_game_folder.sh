#!/usr/bin/env bash
# The layout step of the game folder: a file of data/ is written only when the folder lacks it or
# its source changed since it was laid out; the user's changes stay; savedata/ is never touched.
set -u
cmake_bin="$1"
script="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/data dest=$work/game manifest=$work/layout.txt
fail() { echo "layout_game_folder: $*" >&2; exit 1; }
layout() { "$cmake_bin" -DSOURCE="$src" -DDEST="$dest" -DMANIFEST="$manifest" -P "$script" >/dev/null || fail "the step failed"; }

mkdir -p "$src/image" "$src/savedata"
echo "width=800" >"$src/game.ini"
echo "logo" >"$src/image/logo.bmp"
echo "from data" >"$src/savedata/player.dat"

layout
[ "$(cat "$dest/game.ini")" = "width=800" ] || fail "a missing file was not written"
[ -f "$dest/image/logo.bmp" ] || fail "a file in a folder was not written"
[ -e "$dest/savedata" ] && fail "savedata/ was written"

# The user changes the copy: it stays, build after build.
echo "width=1024" >"$dest/game.ini"
layout
layout
[ "$(cat "$dest/game.ini")" = "width=1024" ] || fail "the user's change was undone"

# The source changes: the new source is laid out.
echo "width=640" >"$src/game.ini"
layout
[ "$(cat "$dest/game.ini")" = "width=640" ] || fail "a changed source was not laid out"

# A deleted copy comes back; the player's own files are left alone.
rm "$dest/image/logo.bmp"
mkdir -p "$dest/savedata" && echo "mine" >"$dest/savedata/player.dat"
echo "extra" >"$dest/notes.txt"
layout
[ -f "$dest/image/logo.bmp" ] || fail "a deleted copy did not come back"
[ "$(cat "$dest/savedata/player.dat")" = "mine" ] || fail "savedata/ was touched"
[ -f "$dest/notes.txt" ] || fail "a file of the user's was deleted"

# A folder laid out before the manifest existed: data/ wins once, then the rule holds.
rm "$manifest"
echo "width=1" >"$dest/game.ini"
layout
[ "$(cat "$dest/game.ini")" = "width=640" ] || fail "a folder without a manifest kept a stale file"
echo "layout_game_folder: ok"
