#!/usr/bin/env bash
# Runs the scripted peer program on a free port, logs in to it over TCP and checks the greeting,
# the two recorded login replies (the server list with its clan row), the clan web service that the
# row names, the monster pack a position of the player brings (with the stunned monster's status
# stream) and the armed character beside it, a save's acknowledgement, the relay of its own chat
# commands (a skill, a notice page with its text), the trader's acceptance of a trade and his
# offer, and that it stops with status 0 on SIGTERM.
set -u
peer="$1"
log=$(mktemp)
"$peer" --port 0 >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; rm -f "$log"' EXIT
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^scripted_peer: listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$log")
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  cat "$log"
  echo "scripted_peer_smoke: the peer did not start" >&2
  exit 1
fi
clan_web=$(sed -n 's/^scripted_peer: clan web service on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$log")
if [ -z "$clan_web" ]; then
  cat "$log"
  echo "scripted_peer_smoke: the peer named no clan web service" >&2
  exit 1
fi
python3 - "$port" "$clan_web" <<'PY' || { cat "$log"; exit 1; }
import socket, struct, sys, urllib.request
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
assert size == 32 and code >> 16 == 0x8001, (size, hex(code))  # the data state, wrapped
# A plain login request: the peer takes plain and wrapped messages alike.
request = bytearray(500)
struct.pack_into("<iI", request, 0, 500, 0x48470085)
request[20:28] = b"warden01"
s.sendall(bytes(request))
sizes = [read_message()[0] for _ in range(2)]
# The character list (every slot of the account, as a server sends it), and the server list with
# the clan row after its one server.
assert sizes == [44 + 6 * 240 + 8, 44 + 2 * 108 + 8], sizes
# The clan web service the row names knows the account that logged in: its character leads the
# sample clan.
host = sys.argv[2]
query = "userid=warden01&gserver=x&chname=Brindle&ticket=2741"
direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))
with direct.open("http://%s/ServerMain/isClanMember.asp?%s" % (host, query), timeout=10) as page:
    assert page.read().startswith(b"Code=2"), "the sample character is not the sample clan's chief"
# A position stream of one record: the pack of six and the shop keeper are laid around it and
# announced in one bundle,
# the first monster's stun in a status stream of its own after them.
stream = bytearray(44 + 40)
struct.pack_into("<iIii", stream, 0, len(stream), 0x48470013, 4242, 0)
struct.pack_into("<i", stream, 16, 1)
struct.pack_into("<iiii", stream, 44, 0, -1000 * 256, 0, -17000 * 256)
s.sendall(bytes(stream))
size, code = read_message()
assert size == 16 + 7 * 40 + 2 * (44 + 36) + 8 and code >> 16 == 0x8001, (size, hex(code))  # the pack with its stun and enchant states and the shop keeper, wrapped
size, code = read_message()
assert size == 568 + 8 and code >> 16 == 0x8001, (size, hex(code))  # the shop keeper's gift item, wrapped
size, code = read_message()
assert size == 16 + 44 + 40 + 36 + 8 and code >> 16 == 0x8001, (size, hex(code))  # the armed character's stream, wrapped
# A saved record in one part: its acknowledgement.
part = bytearray(20 + 8 + 12)
struct.pack_into("<iIiii", part, 0, len(part), 0x48470081, 0, 0, 8)
s.sendall(bytes(part))
size, code = read_message()
assert size == 24 + 8 and code >> 16 == 0x8001, (size, hex(code))  # the save's acknowledgement, wrapped
# The peer's chat command: a party skill relayed onto the player.
line = b"/peer_skill 8 43 3\0"
chat = bytearray(8) + line
struct.pack_into("<iI", chat, 0, len(chat), 0x48471001)
s.sendall(bytes(chat))
size, code = read_message()
assert size == 24 + 8 and code >> 16 == 0x8001, (size, hex(code))  # the skill-cast message, wrapped
# The notice command: the address of the clan web service's notice page, whose text the client shows.
line = b"/peer notice\0"
chat = bytearray(8) + line
struct.pack_into("<iI", chat, 0, len(chat), 0x48471001)
s.sendall(bytes(chat))
size, code = read_message()
url = "http://%s/ServerMain/ClanNotice.asp" % host
assert size == 12 + len(url) + 1 + 8 and code >> 16 == 0x8001, (size, hex(code))  # the address, wrapped
with direct.open("%s?%s" % (url, query), timeout=10) as page:
    assert b"Txt=" in page.read(), "the notice page has no text"
# The trader accepts a trade asked of him (step 1 back), and the start brings his offer.
ask = struct.pack("<iIiiii", 24, 0x48470042, 0, 9200, 4242, 0)
s.sendall(ask)
size, code = read_message()
assert size == 24 + 8 and code >> 16 == 0x8001, (size, hex(code))  # his acceptance, wrapped
start = struct.pack("<iIiiii", 24, 0x48470042, 2, 9200, 4242, 0)
s.sendall(start)
size, code = read_message()
assert 48 < size - 8 <= 4048 and code >> 16 == 0x8001, (size, hex(code))  # his offer's list, wrapped
s.close()
PY
kill -TERM "$pid"
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
  cat "$log"
  echo "scripted_peer_smoke: exit status $status" >&2
  exit 1
fi
grep -q "plain message 0x48470085, 500 bytes" "$log" || { cat "$log"; echo "scripted_peer_smoke: login not logged" >&2; exit 1; }
grep -q "6 monsters laid around -1000, 0, -17000" "$log" || { cat "$log"; echo "scripted_peer_smoke: the pack was not laid" >&2; exit 1; }
exit 0
