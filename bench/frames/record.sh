#!/usr/bin/env bash
# Re-makes the recorded game frames of bench_game_frame from the running client (release build):
# the opening screen, and the game view of the sample home town from three cameras once logged in
# to the scripted test peer (the player, his guide pet, the peer's monsters and the interface), at
# 800x600 and 1024x768. Each run starts the peer on a free loopback port and the client on a scratch
# copy of the release build's game folder whose update host names that port (play_server.sh), on a
# virtual X display, and logs in with xdotool as a player would: it needs Xvfb and xdotool
# (scripts/setup installs both).
# Usage: bench/frames/record.sh [folder [WxH [camera]]]
#   folder  where the frames go (default bench/frames)
#   WxH     one size alone (800x600 or 1024x768; default both)
#   camera  one camera alone (ground, usual or over; default all three)
# FRAMES_BUILD=dir runs the programs and the game folder of that build folder as they are (nothing
# is built).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-bench/frames}
sizes=${2:-"800x600 1024x768"} cams=${3:-"ground usual over"}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ -z "${FRAMES_BUILD:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target client scripted_peer gamefolder -j "$(nproc)" >/dev/null
fi
. bench/frames/login.sh
. bench/frames/play_server.sh
trap 'close_client; stop_host; cleanup' EXIT
start_display

# pitch,distance,yaw of each game-view camera (see GAME_CAMERA in src/app/frame_loop.cpp); the
# usual one is the fixed camera the game starts with.
declare -A cameras=([ground]="48,34,512" [usual]="" [over]="200,440,512")

for size in $sizes; do
  for cam in $cams; do
    [ -n "${cameras[$cam]+set}" ] || { echo "record: no camera $cam (ground, usual or over)" >&2; exit 1; }
    start_host peer "$size"
    # The frame cap keeps the drawn frames near 70 a second: the opening shows in the first
    # frames, the login takes some fifteen seconds and the field is recorded well after it.
    record="2400:$out/field_${cam}_$size.gframe"
    [ "$cam" = usual ] && record="10:$out/opening_$size.gframe,$record"
    log=$work/$cam-$size.log
    start_client "$log" env GAME_FRAME_CAP_MS=14 GAME_CAMERA="${cameras[$cam]}" GAME_RECORD_FRAMES="$record"
    # A step that fails (a window gone) leaves the login where it stopped: said below.
    log_in "$size" "$log" || true
    # The client is closed as the system would once the field's frame is recorded.
    for _ in $(seq 900); do
      grep -q "recorded to $out/field_${cam}_$size" "$log" && break
      kill -0 "$run_pid" 2>/dev/null || break
      sleep 0.1
    done
    # Where the login stopped, to see why.
    if ! grep -q "Game mode 1 -> 2" "$log"; then
      import -window root "$build/record_stopped.png" 2>/dev/null &&
        echo "record: the screen as the login stopped: $build/record_stopped.png" >&2
      cp "$work/host.log" "$build/record_peer.log"
    fi
    close_client
    stop_host
    grep -q "Game mode 1 -> 2" "$log" || { cat "$log" >&2; echo "record: the login did not reach the game (the peer's console: $build/record_peer.log)" >&2; exit 1; }
    grep -E "recorded" "$log" || true
    grep -q "recorded to $out/field_${cam}_$size" "$log" ||
      { cat "$log" >&2; echo "record: the field's frame (field_${cam}_$size) was not recorded" >&2; exit 1; }
  done
done
ls -l "$out"/*.gframe
