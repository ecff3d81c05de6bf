#!/usr/bin/env bash
# The build's model-information step fails when a sample it reads is broken: a model whose motion
# file is missing logs an error, and the step must not end as a success.
set -u
tool="$1"
game="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/char/monster"
cp -r "$game/char/monster/mirecrawler" "$work/char/monster/"
# Whole, the sample passes.
if ! (cd "$work" && "$tool" "$work" >out.txt 2>&1); then
  cat "$work/out.txt"
  echo "model_info_fails_on_error: the whole sample failed" >&2
  exit 1
fi
rm -f "$work"/char/monster/mirecrawler/*motion*.smb "$work"/char/monster/mirecrawler/*_motions.ase \
  "$work"/char/monster/mirecrawler/*.inx
if (cd "$work" && "$tool" "$work" >out.txt 2>&1); then
  cat "$work/out.txt"
  echo "model_info_fails_on_error: a missing motion file ended as a success" >&2
  exit 1
fi
grep -q "ERROR" "$work/out.txt" || { cat "$work/out.txt"; echo "model_info_fails_on_error: no error said" >&2; exit 1; }
exit 0
