#!/usr/bin/env bash
# Runs one test executable. It passes only when it exits with 0 and GoogleTest reached its
# closing summary: game code may end the process early (ExitProcess) with status 0.
set -u
# A shuffled run says its seed (GoogleTest's brief output leaves it out), so a failure that
# depends on the order can be run again in the same order: GTEST_RANDOM_SEED=<seed>.
if [ -n "${GTEST_SHUFFLE:-}" ] && [ "${GTEST_SHUFFLE}" != 0 ]; then
  export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}
  echo "run_gtest: shuffled with seed $GTEST_RANDOM_SEED"
fi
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
