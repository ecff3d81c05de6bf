#!/usr/bin/env bash
# Runs one of the frame benchmarks' scripts (bench/frames) briefly on this build's programs and
# game folder, as a developer runs it on the release build, and checks that it reached what it
# measures: play_rate the game view of a new character on the project's own server (and reported
# a run of frames), record the game view on the scripted test peer (and recorded the opening and
# the field's frame), login_screen_load the login box past the opening. The scripts drive the
# client with xdotool on a virtual X display of their own; the sanitized client on a busy machine
# takes three times the release build's waits after each press (FRAMES_PACE).
# Usage: frames_scripts.sh <repository> <build folder> play_rate|record|login_screen_load
set -u
repo=$1
build=$2
script=$3
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "frames_scripts: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FRAMES_BUILD=$build FRAMES_PACE=${FRAMES_PACE:-3}

case "$script" in
  play_rate)
    # Two runs of 30 frames: the first, which holds the field's loading, is left out.
    bash "$repo/bench/frames/play_rate.sh" 800x600 "" 30 1 >"$work/out.txt"
    status=$?
    cat "$work/out.txt"
    [ "$status" -eq 0 ] || { echo "frames_scripts: play_rate.sh ended with status $status" >&2; exit 1; }
    grep -q "Frame rate over" "$work/out.txt" || { echo "frames_scripts: play_rate.sh reported no frames" >&2; exit 1; }
    ;;
  record)
    # One size and camera: the frames go to a scratch folder.
    bash "$repo/bench/frames/record.sh" "$work/frames" 800x600 usual
    status=$?
    [ "$status" -eq 0 ] || { echo "frames_scripts: record.sh ended with status $status" >&2; exit 1; }
    for frame in opening_800x600 field_usual_800x600; do
      [ -s "$work/frames/$frame.gframe" ] || { echo "frames_scripts: record.sh left no $frame.gframe" >&2; exit 1; }
    done
    ;;
  login_screen_load)
    bash "$repo/bench/frames/login_screen_load.sh" 2 800x600 >"$work/out.txt"
    status=$?
    cat "$work/out.txt"
    [ "$status" -eq 0 ] || { echo "frames_scripts: login_screen_load.sh ended with status $status" >&2; exit 1; }
    grep -q "opening skipped" "$work/out.txt" || { echo "frames_scripts: the opening was not skipped" >&2; exit 1; }
    ;;
  *)
    echo "frames_scripts: no script $script" >&2
    exit 1
    ;;
esac
