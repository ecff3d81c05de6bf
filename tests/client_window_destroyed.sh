#!/usr/bin/env bash
# Runs the client in a window on a virtual X display, destroys its window from another X client
# (as "xdotool windowclose" does) and checks that the client ends through its normal shutdown:
# status 0, the close and the shutdown in game.log, no X error.
set -u
client="$1"
game="$2"
here="$(cd "$(dirname "$0")" && pwd)"
if ! command -v xvfb-run >/dev/null; then
  echo "client_window_destroyed: xvfb-run is missing (scripts/setup installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# -a keeps the times: a model cache copied before its text would look stale to the client.
cp -a "$game"/. "$work"/
rm -f "$work"/*.log
cd "$work"

cat >run.sh <<SCRIPT
unset SDL_VIDEODRIVER
"$client" >out.txt 2>&1 &
pid=\$!
for _ in \$(seq 900); do
  grep -qF "Start-up done" game.log 2>/dev/null && break
  kill -0 \$pid 2>/dev/null || break
  sleep 0.1
done
python3 "$here/destroy_window.py" "Veradun Saga" || { kill -9 \$pid; exit 90; }
for _ in \$(seq 300); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then kill -9 \$pid; exit 91; fi
wait \$pid
SCRIPT
xvfb-run -a -s "-screen 0 1280x1024x24" bash run.sh
status=$?
cat out.txt
case "$status" in
  0) ;;
  90) echo "client_window_destroyed: no window to destroy" >&2; exit 1 ;;
  91) echo "client_window_destroyed: the client did not end after its window was destroyed" >&2; exit 1 ;;
  *) echo "client_window_destroyed: exit status $status" >&2; exit 1 ;;
esac
for line in "The window was closed; quitting" "Shut down"; do
  if ! grep -qF "$line" game.log; then
    echo "client_window_destroyed: missing log line: $line" >&2
    exit 1
  fi
done
if grep -q "X Error" out.txt; then
  echo "client_window_destroyed: an X error reached the output" >&2
  exit 1
fi
exit 0
