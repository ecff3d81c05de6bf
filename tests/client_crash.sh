#!/usr/bin/env bash
# Starts the client in a fresh copy of the game folder (no savedata/), crashes it once it runs
# (a fatal signal from outside) and checks that the crash report is there.
set -u
client="$1"
game="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# -a keeps the times: a model cache copied before its text would look stale to the client.
cp -a "$game"/. "$work"/
rm -rf "$work/savedata" "$work"/*.log
cd "$work"

"$client" >out.txt 2>&1 &
pid=$!
started=0
for _ in $(seq 900); do # at most 90 s
  if grep -qF "Start-up done" game.log 2>/dev/null; then started=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$started" -ne 1 ]; then
  kill -9 "$pid" 2>/dev/null
  cat out.txt
  echo "client_crash: the client did not start" >&2
  exit 1
fi
kill -SEGV "$pid"
wait "$pid"
status=$?
cat out.txt
if [ "$status" -ne $((128 + 11)) ]; then
  echo "client_crash: exit status $status, not 139" >&2
  exit 1
fi
report=savedata/crash/client.dmp
if ! grep -qF "signal: 11 (SIGSEGV)" "$report" 2>/dev/null; then
  echo "client_crash: no report in $report" >&2
  ls -la savedata savedata/crash 2>&1 >&2
  exit 1
fi
if [ "$(stat -c %a "$report")" != 600 ]; then
  echo "client_crash: $report is not the owner's alone" >&2
  exit 1
fi
echo "client_crash: report written to $report"
exit 0
