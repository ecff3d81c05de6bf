#!/usr/bin/env bash
# The frame rate of the client as it plays, by one command: builds the release client and server,
# starts the project's own server on a scratch copy of the game folder and a free loopback port,
# runs the client (on a scratch copy of its own, a virtual X display, uncapped) and makes a new
# account and character with xdotool as a player would, then prints what the client logs with
# GAME_FRAME_RATE once the game view of the home town shows: for each run of frames, the frames a
# second, the median, the 99th percentile and the slowest frame, and the processor time of the whole
# client a frame. The first run, which holds the field's loading, is left out.
# Usage: bench/frames/play_rate.sh [WxH [cores [frames [runs]]]]
#   WxH     the window (default 1024x768)
#   cores   the processors the client (and its raster threads) may use, as taskset takes them
#           (default: all)
#   frames  frames a report (default 600); runs: reports before closing (default 3)
# PLAY_RATE_PERF=file records the client's main thread and raster threads with perf record over
# the reported runs (perf report -i file), with PLAY_RATE_PERF_OPTS (default -g; e.g.
# "--call-graph dwarf" for the callers in the system's libraries).
# FRAMES_BUILD=dir runs the programs and the game folder of that build folder as they are (nothing
# is built): the project's checks prove so on their own build that the script reaches the game.
# A login that does not reach the game ends the script with status 1, the client's log and why.
set -euo pipefail
cd "$(dirname "$0")/../.."
size=${1:-1024x768} cores=${2:-} frames=${3:-600} runs=${4:-3}
if [ -z "${FRAMES_BUILD:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target client server gamefolder -j "$(nproc)" >/dev/null
fi
. bench/frames/login.sh
. bench/frames/play_server.sh
trap 'close_client; stop_server; cleanup' EXIT
start_display
start_server "$size"

log=$work/play.log
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
start_client "$log" env -u GAME_FRAME_CAP_MS GAME_FRAME_RATE="$frames" "${pin[@]}"

# Where the login stopped, to see why: the screen, the client's log and the reason.
stopped() {
  import -window root "$build/play_rate_stopped.png" 2>/dev/null &&
    echo "play_rate: the screen as the login stopped: $build/play_rate_stopped.png" >&2
  close_client
  cat "$log" >&2
  echo "play_rate: the login did not reach the game: $1" >&2
  exit 1
}
# A step that fails (a window gone, a refused login) stops the login there.
log_in_new_character "$size" "$log" || stopped "a step of the login failed (above)"
for _ in $(seq 600); do
  grep -q "Game mode 1 -> 2" "$log" && break
  kill -0 "$run_pid" 2>/dev/null || stopped "the client ended"
  sleep 0.1
done
grep -q "Game mode 1 -> 2" "$log" || stopped "no game view 60 s after the last press"
# The first report may hold the field's loading.
for _ in $(seq 1200); do
  [ "$(grep -c "Frame rate over" "$log")" -ge 1 ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
perf_pid=""
if [ -n "${PLAY_RATE_PERF:-}" ]; then
  perf record ${PLAY_RATE_PERF_OPTS:--g} -o "$PLAY_RATE_PERF" -p "$run_pid" >/dev/null 2>"$work/perf.log" &
  perf_pid=$!
fi
for _ in $(seq 1200); do
  [ "$(grep -c "Frame rate over" "$log")" -gt "$runs" ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$perf_pid" ]; then
  kill -INT "$perf_pid" 2>/dev/null || true
  wait "$perf_pid" 2>/dev/null || true
fi
close_client
echo "$size, cores ${cores:-all} of $(nproc), $(uptime | sed 's/.*load/load/')"
reports=$(grep "Frame rate over" "$log" | tail -n +2 | head -n "$runs" || true)
[ -n "$reports" ] || { cat "$log" >&2; echo "play_rate: the game showed, but no run of frames was reported" >&2; exit 1; }
echo "$reports"
