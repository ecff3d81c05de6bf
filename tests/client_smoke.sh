#!/usr/bin/env bash
# Runs the client headless until its login screen runs, asks it to stop as the system would
# (SIGTERM, which the client turns into a close of its window) and checks its exit status and log
# lines. The way from the login into the game is walked by the start-screen tests against the
# scripted peer.
set -u
client="$1"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$client" >"$out" 2>&1 &
pid=$!
# The log line is looked for every 0.1 s, for at most 90 s; a client that ends meanwhile stops the
# wait.
entered=0
for _ in $(seq 900); do
  if grep -qF "GAME: Game mode 0 -> 1" "$out"; then
    entered=1
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
# At most 60 s for the shutdown, then it is ended by force and the test fails.
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
wait "$pid"
status=$?
cat "$out"
if [ "$entered" -ne 1 ]; then
  echo "client_smoke: the client did not reach its login screen" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "client_smoke: exit status $status" >&2
  exit 1
fi
for line in "GAME: Start-up done; entering the message loop" "GAME: Game mode 0 -> 1" \
            "GAME: Game mode 1 -> 0" "GAME: Shut down"; do
  if ! grep -qF "$line" "$out"; then
    echo "client_smoke: missing log line: $line" >&2
    exit 1
  fi
done
exit 0
