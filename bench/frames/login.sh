# Sourced by record.sh and play_rate.sh from the repository's top: a virtual X display and the
# login to the scripted test peer with xdotool as a player would make it (past the opening, account
# and password, the server, the character, the confirm box). $work is a scratch folder, $run_pid
# the client driven (play_server.sh starts it, with the peer or the project's own server).
# play_rate.sh takes the display, the clicks and the close from here and logs in to the server with
# play_server.sh's log_in_new_character.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done
work=$(mktemp -d)
run_pid="" xvfb_pid=""
cleanup() {
  set +e
  close_client
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on a display of its own (it writes the number it found free) and exports DISPLAY.
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "$0: Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(head -n 1 "$work/display")
}

# The client's visible window (the splash window comes and goes before it).
find_window() {
  local client
  client=$(client_pid)
  [ -n "$client" ] && xdotool search --onlyvisible --pid "$client" 2>/dev/null | tail -n 1 || true
}

# A wait for the screen after a press, of $1 seconds times FRAMES_PACE (1 by default): a slower
# build (the checks' sanitized one) on a busy machine takes longer over each step and screen.
settle() {
  sleep "$(awk -v s="$1" -v p="${FRAMES_PACE:-1}" 'BEGIN { print s * p }')"
}

# A press held a moment: the game reads the buttons once a step.
click() {
  xdotool mousemove --window "$(find_window)" "$1" "$2"
  settle 0.2
  xdotool mousedown 1
  settle 0.3
  xdotool mouseup 1
  settle 0.5
}

press() {
  xdotool keydown "$1"
  settle 0.2
  xdotool keyup "$1"
}

# Waits for the client's window (of size WxH, $1; its log $2), goes past the opening and gives
# the account $3 and password $4.
enter_account() {
  local size=$1 log=$2
  local w=${size%x*} h=${size#*x}
  # The start screens keep an 800 x 600 layout in the middle of a larger window.
  local dx=$(((w - 800) / 2)) dy=$(((h - 600) / 2))
  for _ in $(seq 600); do
    grep -q "Game mode 0 -> 1" "$log" && break
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$(find_window)" ] || { cat "$log" >&2; echo "$0: no client window" >&2; return 1; }
  settle 4
  click $((400 + dx)) $((300 + dy)) # past the opening
  settle 2
  click $((393 + dx)) $((382 + dy))
  xdotool type --delay 120 "$3"
  click $((393 + dx)) $((432 + dy))
  xdotool type --delay 120 "$4"
  press Return
}

# Waits for the client's window, then logs in to the game view of a window of size WxH; the log
# of the client is $2.
log_in() {
  local size=$1 log=$2
  local w=${size%x*} h=${size#*x}
  local dx=$(((w - 800) / 2)) dy=$(((h - 600) / 2))
  # The peer takes any account (one remembered from an earlier login gets this one added).
  enter_account "$size" "$log" recorder frames || return 1
  settle 3
  click $((395 + dx)) $((423 + dy)) # the server
  click $((395 + dx)) $((423 + dy))
  settle 3
  # The selection screen spreads over the window: its places are taken at each size.
  if [ "$size" = 800x600 ]; then click 358 345; else click 457 457; fi # the character
  settle 1
  if [ "$size" = 800x600 ]; then click 343 575; else click 455 754; fi # select
  settle 1
  press Return # the confirm box
  # On a busy machine the box may come after the press: it is pressed again until the game view
  # starts loading.
  local tries
  for tries in 1 2 3; do
    for _ in $(seq 50); do
      grep -q "Game mode 1 -> 2" "$log" && return 0
      kill -0 "$run_pid" 2>/dev/null || return 0
      sleep 0.1
    done
    press Return
  done
}

# Closes the client as the system would, and waits for it to end.
close_client() {
  local client
  client=$(client_pid)
  [ -n "$client" ] && kill -TERM "$client" 2>/dev/null || true
  [ -n "$run_pid" ] && wait "$run_pid" 2>/dev/null || true
  run_pid=""
}
