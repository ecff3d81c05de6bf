# Sourced by play_rate.sh and record.sh from the repository's top (after login.sh): a game host on
# a scratch copy of the build's game folder and a free loopback port — the project's own game
# server (play_rate.sh) or the scripted test peer (record.sh) — an update host naming that port,
# and the client's own scratch game folder pointed at that host, so that nothing of the build's
# game folder changes and no other run's port is taken. The login to the server makes a new
# account and a new character with xdotool as a player would (log_in_new_character); the peer
# takes login.sh's log_in. The programs and the game folder are the release build's, or those of
# the build folder FRAMES_BUILD names (the project's checks run the scripts on their own build).
repo=$PWD
build=$(cd "${FRAMES_BUILD:-build/release}" && pwd)
host_pid="" web_pid=""
game_dir=$work/client

# A loopback port nobody listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Lays out $work/client from the build's game folder, starts the update host and the game host, kind
# $1: "server" (on its own copy of the folder, $work/server) or "peer"; the client's window is
# WxH ($2). Its console goes to $work/host.log. A second call after stop_host starts afresh.
start_host() {
  local kind=$1 size=$2 game=$build/game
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
    "$build/server" "$work/server" --settings "$work/server.ini" </dev/null >"$work/host.log" 2>&1 &
    ready="server: listening on 127.0.0.1:$port"
  else
    # The peer answers the login and keep-alives and rings the player with sample monsters.
    "$build/scripted_peer" --port "$port" </dev/null >"$work/host.log" 2>&1 &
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

# Starts the build's client in $game_dir with its output in $1, run by the command the other
# arguments make (env settings, taskset, ...), and sets run_pid to it: the subshell execs it, so the
# client is run_pid itself. It draws into a window of the virtual display whatever video driver the
# caller's environment names (the tests' is SDL's dummy one).
start_client() {
  local log=$1
  shift
  : >"$log"
  (cd "$game_dir" && exec env -u SDL_VIDEODRIVER "$@" "$build/client") >"$log" 2>&1 </dev/null &
  run_pid=$!
}
client_pid() { [ -n "$run_pid" ] && echo "$run_pid" || true; }

# Past the opening, a new account (the server makes it at its first login, and the client says so
# in a notice that the next press closes), the server, then the New-character pages (a tribe, the
# second class, the first face, a name), confirmed: the game view of the home town. The client's
# window is WxH ($1), its log $2. Returns 1, saying why, when the server refused the login.
log_in_new_character() {
  local size=$1 log=$2
  local w=${size%x*} h=${size#*x}
  local dx=$(((w - 800) / 2)) dy=$(((h - 600) / 2))
  enter_account "$size" "$log" wren mossgate || return 1
  settle 3
  click $((400 + dx)) $((423 + dy)) # the server: the login goes to it
  # The server's console tells how the login went.
  for _ in $(seq 300); do
    grep -qE 'ID\( wren \) logged in|login of wren .*refused' "$work/host.log" && break
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q 'ID( wren ) logged in' "$work/host.log"; then
    tail -n 20 "$work/host.log" >&2
    echo "$0: the server did not log the account in (its console above)" >&2
    return 1
  fi
  settle 3
  # The notice of the new account, closed by a press away from the screen's controls.
  if grep -q 'accounts: wren made by its first' "$work/host.log"; then
    click $((20 + dx)) $((20 + dy))
    settle 1
  fi
  click $((400 + dx)) $((423 + dy)) # the game server
  settle 6
  click $((w / 2)) $((h / 4)) # the New area
  settle 3
  click $((w / 2 - 75)) $((h / 5 + 65)) # the first tribe's mark
  settle 3
  # The second class (the one whose heads the sample has), where the screen draws him: the
  # candidates stand in the 3D scene, which scales with the window.
  click $((237 * w / 1024)) $((540 * h / 768))
  click $((w / 2 - 80)) $((h - 24)) # select
  settle 3
  click $((w / 2 - 128)) $((h - 134)) # the first face
  settle 1
  xdotool type --delay 120 Tamsin
  click $((w / 2 - 80)) $((h - 24)) # select: the confirm box asks
  settle 1
  press Return
  # On a busy machine the box may come after the press: it is pressed again until the game view
  # starts loading.
  for _ in 1 2 3; do
    for _ in $(seq 50); do
      grep -q "Game mode 1 -> 2" "$log" && return 0
      kill -0 "$run_pid" 2>/dev/null || return 0
      sleep 0.1
    done
    press Return
  done
}
