#!/usr/bin/env bash
# Runs the server program with a port that another socket already listens on: it must not claim
# to listen, and must end with a non-zero status instead of running on unreachable.
set -u
server="$1"
game="$2"
work=$(mktemp -d)
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$game" "$work/game"
# A listener that holds the port until this script ends; it names its port once it listens.
python3 -c '
import socket, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
print(s.getsockname()[1], flush=True)
time.sleep(600)
' >"$work/port" &
holder=$!
for _ in $(seq 400); do
  [ -s "$work/port" ] && break
  sleep 0.05
done
port=$(cat "$work/port")
[ -n "$port" ] || { echo "server_port_taken: no port held" >&2; exit 1; }
printf '[Server]\nlistenAddress=127.0.0.1\nport=%s\n' "$port" >"$work/test.ini"
log="$work/server.log"
timeout 60 "$server" "$work/game" --settings "$work/test.ini" </dev/null >"$log" 2>&1
status=$?
if [ "$status" -ne 1 ]; then
  cat "$log"
  echo "server_port_taken: exit status $status, not 1" >&2
  exit 1
fi
if grep -q "server: listening on" "$log" || ! grep -q "server: not listening on 127.0.0.1:$port" "$log"; then
  cat "$log"
  echo "server_port_taken: the log does not say the port could not be taken" >&2
  exit 1
fi
exit 0
