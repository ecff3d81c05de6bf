#!/usr/bin/env bash
# The frame rate of the client as it plays: logs in to the game view of the sample home town (the
# scripted test peer, a virtual X display, xdotool, as record.sh does) at a window size, uncapped,
# and prints the client's reports of each run of frames drawn there (GAME_FRAME_RATE), the first
# of them taken once the field shows.
# Usage: bench/frames/play_rate.sh [WxH [cores [frames [runs]]]]
#   WxH     the window (default 1024x768)
#   cores   the processors the client may use, as taskset takes them (default: all)
#   frames  frames a report (default 600); runs: reports before closing (default 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
size=${1:-1024x768} cores=${2:-} frames=${3:-600} runs=${4:-3}
. bench/frames/login.sh
start_display

# The game folder is laid out by the first scripts/run; its window size is put back afterwards.
[ -f "$ini" ] || { echo "play_rate: no $ini (run scripts/run once)" >&2; exit 1; }
cp "$ini" "$work/game.ini"
sed -i "s/^Width=.*/Width=${size%x*}/; s/^Height=.*/Height=${size#*x}/" "$ini"

log=$work/play.log
pin=()
[ -n "$cores" ] && pin=(taskset -c "$cores")
env -u GAME_FRAME_CAP_MS GAME_FRAME_RATE="$frames" "${pin[@]}" bash scripts/run >"$log" 2>&1 </dev/null &
run_pid=$!
log_in "$size" "$log"
# The first report may hold the field's loading: it is left out.
for _ in $(seq 1200); do
  [ "$(grep -c "Frame rate over" "$log")" -gt "$runs" ] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 0.1
done
close_client
grep -q "Game mode 1 -> 2" "$log" || { cat "$log" >&2; echo "play_rate: the login did not reach the game" >&2; exit 1; }
echo "$size, cores ${cores:-all} of $(nproc), $(uptime | sed 's/.*load/load/')"
grep "Frame rate over" "$log" | tail -n +2 | head -n "$runs"
