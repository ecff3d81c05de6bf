#!/usr/bin/env bash
# Every file of data/ reaches the built game folder as it is: a build step that draws or writes a
# file data/ already holds would put its own copy over the sample's (and the layout would then call
# it the user's change on every later build).
set -u
data="$1"
game="$2"
[ -d "$game" ] || { echo "game_folder_holds_data: no game folder at $game" >&2; exit 1; }
differ=0
while IFS= read -r -d '' path; do
  rel=${path#"$data"/}
  case "$rel" in savedata/*) continue ;; esac
  if ! cmp -s "$path" "$game/$rel"; then
    echo "game_folder_holds_data: $rel differs from data/ (or is missing) in $game" >&2
    differ=1
  fi
done < <(find "$data" -type f -print0)
exit "$differ"
