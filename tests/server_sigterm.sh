#!/usr/bin/env bash
# Runs the server program on a copy of the game folder with a free port in its settings file,
# checks that it echoes a keep-alive, then stops it with SIGTERM: it must end with status 0 after
# its shutdown save.
set -u
server="$1"
game="$2"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
pid=""
cp -r "$game" "$work/game"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf '[Server]\nlistenAddress=127.0.0.1\nport=%s\n' "$port" >"$work/test.ini"
log="$work/server.log"
"$server" "$work/game" --settings "$work/test.ini" </dev/null >"$log" 2>&1 &
pid=$!
listening=""
for _ in $(seq 400); do
  grep -q "server: listening on 127.0.0.1:$port" "$log" && listening=1 && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$listening" ]; then
  cat "$log"
  echo "server_sigterm: the server did not start" >&2
  exit 1
fi
python3 - "$port" <<'PY' || { cat "$log"; exit 1; }
import socket, struct, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
def read_message():
    head = b""
    while len(head) < 8:
        head += s.recv(8 - len(head))
    size, code = struct.unpack("<iI", head)
    body = b""
    while len(body) < size - 8:
        body += s.recv(size - 8 - len(body))
    return size, code
size, code = read_message()
assert size == 32 and code >> 16 == 0x8001, (size, hex(code))  # the welcome, wrapped
s.sendall(struct.pack("<iIiiii", 24, 0x4847008F, 1, 2, 3, 4))  # a plain keep-alive of the User link
size, code = read_message()
assert size == 24 + 8 and code >> 16 == 0x8001, (size, hex(code))  # its echo, wrapped
s.close()
PY
kill -TERM "$pid"
wait "$pid"
status=$?
pid=""
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "server_sigterm: exit status $status" >&2
  exit 1
fi
grep -q "server: ended after the shutdown save" "$log" || { cat "$log"; echo "server_sigterm: no shutdown save" >&2; exit 1; }
exit 0
