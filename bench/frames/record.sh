#!/usr/bin/env bash
# Re-makes the recorded game frames of bench_game_frame from the running client (release build):
# the opening screen and the game view of the sample field from three cameras, at 800x600 and
# 1024x768. Usage: bench/frames/record.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
out=$PWD/bench/frames
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pitch,distance of each game-view camera (see GAME_CAMERA in src/app/frame_loop.cpp).
declare -A cameras=([ground]="48,34" [usual]="" [over]="200,440")

for size in 800x600 1024x768; do
  w=${size%x*} h=${size#*x}
  rm -rf "$work/game" && cp -r "$build/game" "$work/game"
  sed -i "s/^Width=.*/Width=$w/; s/^Height=.*/Height=$h/" "$work/game/game.ini"
  for cam in ground usual over; do
    # The frame cap keeps the frame numbers near 70 a second: the opening screen shows its sky
    # in its first frames and gives way to the field within two seconds; the field and the
    # camera are in place well before frame 600.
    record="600:$out/field_${cam}_$size.gframe"
    [ "$cam" = usual ] && record="10:$out/opening_$size.gframe,$record"
    (cd "$work/game" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy GAME_FRAME_CAP_MS=14 \
      GAME_CAMERA="${cameras[$cam]}" GAME_RECORD_FRAMES="$record" GAME_EXIT_AFTER_FRAMES=1400 \
      timeout 300 "$OLDPWD/$build/client" 2>&1 | grep -E "recorded|Game mode" || true)
  done
done
ls -l "$out"/*.gframe
