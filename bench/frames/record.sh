#!/usr/bin/env bash
# Re-makes the recorded game frames of bench_game_frame from the running client (release build):
# the opening screen, and the game view of the sample home town from three cameras once logged in
# to the scripted test peer (the player, his guide pet, the peer's monsters and the interface), at
# 800x600 and 1024x768. It runs scripts/run on a virtual X display and logs in with xdotool, as a
# player would: it needs Xvfb (scripts/setup installs it) and xdotool (Debian package xdotool).
# Usage: bench/frames/record.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "record: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done
out=$PWD/bench/frames
ini=build/release/game/game.ini
work=$(mktemp -d)
run_pid="" xvfb_pid=""
cleanup() {
  set +e
  if [ -n "$run_pid" ]; then
    pkill -TERM -P "$run_pid" -f "\.\./client" 2>/dev/null
    kill "$run_pid" 2>/dev/null
  fi
  pkill -f "scripted_peer --port 23789" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -f "$work/game.ini" ] && cp "$work/game.ini" "$ini"
  rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb writes the number it found free.
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "record: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")

# The first run builds the game and lays out its folder.
bash scripts/run >"$work/build.log" 2>&1 </dev/null &
run_pid=$!
for _ in $(seq 1800); do
  grep -q "starting the client" "$work/build.log" && break
  kill -0 "$run_pid" 2>/dev/null || { cat "$work/build.log" >&2; exit 1; }
  sleep 0.5
done
for _ in $(seq 100); do
  pkill -TERM -P "$run_pid" -f "\.\./client" 2>/dev/null && break
  sleep 0.1
done
wait "$run_pid" 2>/dev/null || true
run_pid=""
cp "$ini" "$work/game.ini"

# The client's visible window (the splash window comes and goes before it).
find_window() {
  local client
  client=$(pgrep -P "$run_pid" -f "\.\./client" | head -n 1 || true)
  [ -n "$client" ] && xdotool search --onlyvisible --pid "$client" 2>/dev/null | tail -n 1 || true
}

# A press held a moment: the game reads the buttons once a step.
click() {
  xdotool mousemove --window "$(find_window)" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}

press() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
}

# pitch,distance,yaw of each game-view camera (see GAME_CAMERA in src/app/frame_loop.cpp); the
# usual one is the fixed camera the game starts with.
declare -A cameras=([ground]="48,34,512" [usual]="" [over]="200,440,512")

for size in 800x600 1024x768; do
  w=${size%x*} h=${size#*x}
  # The start screens keep an 800 x 600 layout in the middle of a larger window.
  dx=$(((w - 800) / 2)) dy=$(((h - 600) / 2))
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
    for _ in $(seq 600); do
      grep -q "Game mode 0 -> 1" "$log" && break
      kill -0 "$run_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$(find_window)" ] || { cat "$log" >&2; echo "record: no client window" >&2; exit 1; }
    sleep 4
    click $((400 + dx)) $((300 + dy)) # past the opening
    sleep 2
    # The peer takes any account (one remembered from an earlier login gets this one added).
    click $((393 + dx)) $((382 + dy))
    xdotool type --delay 120 recorder
    click $((393 + dx)) $((432 + dy))
    xdotool type --delay 120 frames
    press Return
    sleep 3
    click $((395 + dx)) $((423 + dy)) # the server
    click $((395 + dx)) $((423 + dy))
    sleep 3
    # The selection screen spreads over the window: its places are taken at each size.
    if [ "$size" = 800x600 ]; then click 358 345; else click 457 457; fi # the character
    sleep 1
    if [ "$size" = 800x600 ]; then click 343 575; else click 455 754; fi # select
    sleep 1
    press Return # the confirm box
    # The client is closed as the system would once the field's frame is recorded.
    for _ in $(seq 900); do
      grep -q "recorded to $out/field_${cam}_$size" "$log" && break
      kill -0 "$run_pid" 2>/dev/null || break
      sleep 0.1
    done
    pkill -TERM -P "$run_pid" -f "\.\./client" 2>/dev/null || true
    wait "$run_pid" || true
    run_pid=""
    grep -q "Game mode 1 -> 2" "$log" || { cat "$log" >&2; echo "record: the login did not reach the game" >&2; exit 1; }
    grep -E "recorded" "$log" || { cat "$log" >&2; echo "record: nothing recorded" >&2; exit 1; }
  done
done
ls -l "$out"/*.gframe
