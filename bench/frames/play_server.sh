# Sourced by play_rate.sh and record.sh from the repository's top (after login.sh): a game host on
# a scratch copy of the release game folder and a free loopback port — the project's own game
# server (play_rate.sh) or the scripted test peer (record.sh) — an update host naming that port,
# and the client's own scratch game folder pointed at that host, so that nothing of
# build/release/game changes and no other run's port is taken. The login to the server makes a new
# account and a new character with xdotool as a player would (log_in_new_character); the peer
# takes login.sh's log_in.
repo=$PWD
host_pid="" web_pid=""
game_dir=$work/client

# A loopback port nobody listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Lays out $work/client from build/release/game, starts the update host and the game host, kind
# $1: "server" (on its own copy of the folder, $work/server) or "peer"; the client's window is
# WxH ($2). Its console goes to $work/host.log. A second call after stop_host starts afresh.
start_host() {
  local kind=$1 size=$2 game=$repo/build/release/game
  [ -d "$game" ] || { echo "$0: no $game (build the gamefolder target)" >&2; return 1; }
  case $kind in
    server | peer) ;;
    *) echo "$0: start_host: no host kind $kind" >&2; return 1 ;;
  esac
  rm -rf "$game_dir" "$work/server" "$work/web"
  # -a keeps the times: a model cache copied before its text would look stale to the client.
  cp -a "$game" "$game_dir"
  # A login remembered by an earlier run of that folder would put its account first.
  rm -f "$game_dir/vqReg.rgx"
  local port
  port=$(free_port)
  mkdir -p "$work/web/Update"
  cp "$game/update/update.hud" "$work/web/Update/"
  echo 127.0.0.1 >"$work/web/Update/ip.txt"
  printf 'ServerName1=Harbor\nServerIP1=127.0.0.1\nPortIP1=%s\n' "$port" >"$work/web/Update/list.txt"
  # The data server's port the client derives: port * 7 + 4099 (app/startup_downloads.h).
  echo $((port * 7 + 4099)) >"$work/web/Update/marvik.prt"
  echo "$port" >"$work/web/Update/portserver.prt"
  : >"$work/web.log"
  : >"$work/host.log"
  python3 -u -m http.server --bind 127.0.0.1 --directory "$work/web" 0 >"$work/web.log" 2>&1 &
  web_pid=$!
  local web_port=""
  for _ in $(seq 200); do
    web_port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\).*/\1/p' "$work/web.log" | head -n 1)
    [ -n "$web_port" ] && break
    sleep 0.05
  done
  [ -n "$web_port" ] || { cat "$work/web.log" >&2; echo "$0: the update host did not start" >&2; return 1; }
  sed -i "s/^Port=.*/Port=$web_port/" "$game_dir/update.ini"
  # The frames are measured and recorded as fast as they come: the sample's own pacing to the
  # display (VSync) is switched off in the scratch folder.
  sed -i "s/^Width=.*/Width=${size%x*}/; s/^Height=.*/Height=${size#*x}/; s/^VSync=.*/VSync=False/" \
    "$game_dir/game.ini"

  local ready
  if [ "$kind" = server ]; then
    cp -a "$game" "$work/server"
    sed "s/^port=.*/port=$port/" "$repo/data/server.ini" >"$work/server.ini"
    "$repo/build/release/server" "$work/server" --settings "$work/server.ini" </dev/null >"$work/host.log" 2>&1 &
    ready="server: listening on 127.0.0.1:$port"
  else
    # The peer answers the login and keep-alives and rings the player with sample monsters.
    "$repo/build/release/scripted_peer" --port "$port" </dev/null >"$work/host.log" 2>&1 &
    ready="scripted_peer: listening on 127.0.0.1:$port"
  fi
  host_pid=$!
  for _ in $(seq 600); do
    grep -q "$ready" "$work/host.log" && break
    kill -0 "$host_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q "$ready" "$work/host.log" || { cat "$work/host.log" >&2; echo "$0: the $kind did not start" >&2; return 1; }
}

start_server() { start_host server "$1"; }

# The server saves its players on SIGTERM and is waited for (the peer just ends); then the update
# host goes.
stop_host() {
  if [ -n "$host_pid" ]; then kill -TERM "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null || true; fi
  if [ -n "$web_pid" ]; then kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null || true; fi
  host_pid="" web_pid=""
  return 0
}

stop_server() { stop_host; }

# Starts the release client in $game_dir with its output in $1, run by the command the other
# arguments make (env settings, taskset, ...), and sets run_pid to it: the subshell execs it, so the
# client is run_pid itself.
start_client() {
  local log=$1
  shift
  (cd "$game_dir" && exec "$@" "$repo/build/release/client") >"$log" 2>&1 </dev/null &
  run_pid=$!
}
client_pid() { [ -n "$run_pid" ] && echo "$run_pid" || true; }

# Past the opening, a new account (the server makes it at its first login), the server, then the
# New-character pages (a tribe, the second class, the first face, a name), confirmed: the game
# view of the home town. The client's window is WxH ($1), its log $2.
log_in_new_character() {
  local size=$1 log=$2
  local w=${size%x*} h=${size#*x}
  local dx=$(((w - 800) / 2)) dy=$(((h - 600) / 2))
  enter_account "$size" "$log" wren mossgate || return 1
  sleep 3
  click $((400 + dx)) $((423 + dy)) # the server
  sleep 2
  click $((400 + dx)) $((423 + dy)) # the game server
  sleep 6
  click $((w / 2)) $((h / 4)) # the New area
  sleep 3
  click $((w / 2 - 75)) $((h / 5 + 65)) # the first tribe's mark
  sleep 3
  # The second class (the one whose heads the sample has), where the screen draws him: the
  # candidates stand in the 3D scene, which scales with the window.
  click $((237 * w / 1024)) $((540 * h / 768))
  click $((w / 2 - 80)) $((h - 24)) # select
  sleep 3
  click $((w / 2 - 128)) $((h - 134)) # the first face
  sleep 1
  xdotool type --delay 120 Tamsin
  click $((w / 2 - 80)) $((h - 24)) # select: the confirm box asks
  sleep 1
  press Return
}
