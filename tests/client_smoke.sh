#!/usr/bin/env bash
# Runs the client (headless, closed by the frame hook) and checks its exit status and log lines.
set -u
client="$1"
out=$(timeout 100 "$client" 2>&1)
status=$?
echo "$out"
if [ "$status" -ne 0 ]; then
  echo "client_smoke: exit status $status" >&2
  exit 1
fi
# Whether the stand-in start screens have passed into the game by the last frame depends on the
# machine's speed, so the mode left at shutdown is either.
for line in "GAME: Start-up done; entering the message loop" "GAME: Game mode 0 -> 1" \
            "GAME: Game mode [12] -> 0" "GAME: Shut down"; do
  if ! grep -qE "$line" <<<"$out"; then
    echo "client_smoke: missing log line: $line" >&2
    exit 1
  fi
done
exit 0
