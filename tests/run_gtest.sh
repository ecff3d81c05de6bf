#!/usr/bin/env bash
# Runs one test executable. It passes only when it exits with 0 and GoogleTest reached its
# closing summary: game code may end the process early (ExitProcess) with status 0.
#
# GAME_TEST_RESULTS names a folder for GoogleTest's XML report and the processor time taken (one
# file of each per executable and shard), which scripts/slowest reads after a run.
set -u
# A shuffled run says its seed (GoogleTest's brief output leaves it out), so a failure that
# depends on the order can be run again in the same order: GTEST_RANDOM_SEED=<seed>.
if [ -n "${GTEST_SHUFFLE:-}" ] && [ "${GTEST_SHUFFLE}" != 0 ]; then
  export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}
  echo "run_gtest: shuffled with seed $GTEST_RANDOM_SEED"
fi
name=$(basename "$1")
if [ -n "${GTEST_TOTAL_SHARDS:-}" ]; then
  name="$name.shard${GTEST_SHARD_INDEX:-0}of$GTEST_TOTAL_SHARDS"
  echo "run_gtest: shard ${GTEST_SHARD_INDEX:-0} of $GTEST_TOTAL_SHARDS"
fi
if [ -n "${GAME_TEST_RESULTS:-}" ]; then
  mkdir -p "$GAME_TEST_RESULTS"
  export GTEST_OUTPUT="xml:$GAME_TEST_RESULTS/$name.xml"
fi
# The output goes out as it comes: a run stopped at its time limit still shows how far it got.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
# The processor time the executable took (its children's included): on a loaded machine the wall
# time says little about what a suite costs.
clock=$(mktemp)
times >"$clock"
read -r user sys < <(sed -n 2p "$clock")
rm -f "$clock"
echo "run_gtest: $name took $user user $sys sys"
[ -n "${GAME_TEST_RESULTS:-}" ] && echo "$user $sys" >"$GAME_TEST_RESULTS/$name.cpu"
if [ "$status" -ne 0 ]; then
  echo "run_gtest: exit status $status" >&2
  exit 1
fi
if ! grep -q '^\[  PASSED  \]' "$out"; then
  echo "run_gtest: the program ended before GoogleTest's summary" >&2
  exit 1
fi
