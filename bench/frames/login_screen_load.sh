#!/usr/bin/env bash
# The processor load of the client at the login screen of the sample, by one command: builds the
# release client and game folder, runs the client on a scratch copy of the folder (a window on a
# virtual X display when Xvfb is there, else headless with SDL's dummy video, whose window is
# paced to 60 Hz as well), goes past the opening with the Escape key, and prints the share of a
# processor the whole client took over the measured seconds (user and system time of all its
# threads, from /proc), with the machine's load beside it. The sample's game.ini paces the frames
# to the display (VSync=True), as a player's run does; the aim is at most 0.3 of a processor.
# Usage: bench/frames/login_screen_load.sh [seconds [WxH]]
#   seconds  how long to measure (default 20)
#   WxH      the window (default 800x600, the sample's)
# LOGIN_LOAD_VSYNC=False measures the same screen unpaced.
# FRAMES_BUILD=dir runs the client and the game folder of that build folder as they are (nothing is
# built): the project's checks prove so on their own build that the script reaches the login box.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20} size=${2:-800x600}
if [ -z "${FRAMES_BUILD:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target client gamefolder -j "$(nproc)" >/dev/null
fi
build=$(cd "${FRAMES_BUILD:-build/release}" && pwd)
client=$build/client

work=$(mktemp -d)
client_pid="" xvfb_pid=""
cleanup() {
  set +e
  if [ -n "$client_pid" ]; then
    kill "$client_pid" 2>/dev/null
    wait "$client_pid" 2>/dev/null
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# -a keeps the times: a model cache copied before its text would look stale to the client.
cp -a "$build/game" "$work/game"
sed -i "s/^Width=.*/Width=${size%x*}/; s/^Height=.*/Height=${size#*x}/" "$work/game/game.ini"
if [ -n "${LOGIN_LOAD_VSYNC:-}" ]; then sed -i "s/^VSync=.*/VSync=$LOGIN_LOAD_VSYNC/" "$work/game/game.ini"; fi
# No update host (port 1 refuses at once): the login box shows an empty server list.
sed -i "s/^Port=.*/Port=1/" "$work/game/update.ini"

display=""
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ -s "$work/display" ]; then display=:$(head -n 1 "$work/display"); fi
fi

log=$work/client.log
if [ -n "$display" ]; then
  (cd "$work/game" && exec env -u GAME_FRAME_CAP_MS -u SDL_VIDEODRIVER DISPLAY="$display" "$client") >"$log" 2>&1 </dev/null &
else
  (cd "$work/game" && exec env -u GAME_FRAME_CAP_MS SDL_VIDEODRIVER=dummy "$client") >"$log" 2>&1 </dev/null &
fi
client_pid=$!
for _ in $(seq 600); do
  grep -q "Game mode 0 -> 1" "$log" && break
  kill -0 "$client_pid" 2>/dev/null || { cat "$log" >&2; echo "$0: the client ended" >&2; exit 1; }
  sleep 0.1
done
grep -q "Game mode 0 -> 1" "$log" || { echo "$0: the start screens never came" >&2; exit 1; }

# Past the opening: Escape, as a player skips it (a key pressed through the X test extension);
# headless, the opening plays out by itself (about 50 seconds) before the login box.
opening="played out"
if [ -n "$display" ]; then
  sleep 3
  if DISPLAY=$display python3 - <<'EOF'; then opening=skipped; fi
import ctypes, ctypes.util, sys, time
x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
d = x11.XOpenDisplay(None)
if not d:
    sys.exit(1)
escape = x11.XKeysymToKeycode(d, 0xFF1B)
for down in (1, 0):
    xtst.XTestFakeKeyEvent(d, escape, down, 0)
    x11.XFlush(d)
    time.sleep(0.2)
EOF
fi
if [ "$opening" = skipped ]; then sleep 5; else sleep 55; fi

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$client_pid/stat"; }
before=$(cpu)
start=$(date +%s.%N)
sleep "$seconds"
after=$(cpu)
end=$(date +%s.%N)
kill -0 "$client_pid" 2>/dev/null || { cat "$log" >&2; echo "$0: the client ended while measured" >&2; exit 1; }
python3 -c 'import sys; b, a, t, s, e = map(float, sys.argv[1:]); print("login screen: %.3f of a processor over %.1f s" % ((a - b) / t / (e - s), e - s))' \
  "$before" "$after" "$ticks" "$start" "$end"
shown="headless"
if [ -n "$display" ]; then shown="on X display $display"; fi
echo "$size, $(grep -m1 '^VSync=' "$work/game/game.ini"), $shown, opening $opening, $(nproc) processors," \
  "$(uptime | sed 's/.*load/load/')"
