#!/usr/bin/env bash
# Re-makes the recorded game frames of bench_game_frame from the running client (release build):
# the opening screen, and the game view of the sample home town from three cameras once logged in
# to the scripted test peer (the player, his guide pet, the peer's monsters and the interface), at
# 800x600 and 1024x768. It runs scripts/run on a virtual X display and logs in with xdotool, as a
# player would: it needs Xvfb (scripts/setup installs it) and xdotool (Debian package xdotool).
# Usage: bench/frames/record.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$PWD/bench/frames
. bench/frames/login.sh
start_display

# The first run builds the game and lays out its folder.
bash scripts/run >"$work/build.log" 2>&1 </dev/null &
run_pid=$!
for _ in $(seq 1800); do
  grep -q "starting the client" "$work/build.log" && break
  kill -0 "$run_pid" 2>/dev/null || { cat "$work/build.log" >&2; exit 1; }
  sleep 0.5
done
for _ in $(seq 100); do
  [ -n "$(client_pid)" ] && break
  sleep 0.1
done
close_client
cp "$ini" "$work/game.ini"

# pitch,distance,yaw of each game-view camera (see GAME_CAMERA in src/app/frame_loop.cpp); the
# usual one is the fixed camera the game starts with.
declare -A cameras=([ground]="48,34,512" [usual]="" [over]="200,440,512")

for size in 800x600 1024x768; do
  w=${size%x*} h=${size#*x}
  sed -i "s/^Width=.*/Width=$w/; s/^Height=.*/Height=$h/" "$ini"
  for cam in ground usual over; do
    # The frame cap keeps the drawn frames near 70 a second: the opening shows in the first
    # frames, the login takes some fifteen seconds and the field is recorded well after it.
    record="2400:$out/field_${cam}_$size.gframe"
    [ "$cam" = usual ] && record="10:$out/opening_$size.gframe,$record"
    log=$work/$cam-$size.log
    GAME_FRAME_CAP_MS=14 GAME_CAMERA="${cameras[$cam]}" GAME_RECORD_FRAMES="$record" \
      bash scripts/run >"$log" 2>&1 </dev/null &
    run_pid=$!
    log_in "$size" "$log"
    # The client is closed as the system would once the field's frame is recorded.
    for _ in $(seq 900); do
      grep -q "recorded to $out/field_${cam}_$size" "$log" && break
      kill -0 "$run_pid" 2>/dev/null || break
      sleep 0.1
    done
    close_client
    grep -q "Game mode 1 -> 2" "$log" || { cat "$log" >&2; echo "record: the login did not reach the game" >&2; exit 1; }
    grep -E "recorded" "$log" || { cat "$log" >&2; echo "record: nothing recorded" >&2; exit 1; }
  done
done
ls -l "$out"/*.gframe
