#!/usr/bin/env bash
# Runs one test executable. It passes only when it exits with 0 and GoogleTest reached its
# closing summary: game code may end the process early (ExitProcess) with status 0.
set -u
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$status" -ne 0 ]; then
  echo "run_gtest: exit status $status" >&2
  exit 1
fi
if ! grep -q '^\[  PASSED  \]' <<<"$out"; then
  echo "run_gtest: the program ended before GoogleTest's summary" >&2
  exit 1
fi
