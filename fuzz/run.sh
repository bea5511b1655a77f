#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target over its seed corpus once (a regression test), then for a short
# while from those seeds. New inputs and crash reproducers go to a temporary folder, never
# into the corpus.
# Usage: bash fuzz/run.sh BUILD-DIR [SECONDS-PER-TARGET]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run.sh BUILD-DIR [SECONDS]}" && pwd)
seconds=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 QT_QPA_PLATFORM=offscreen

failed=0
for target in pooltext rtf criteria jetoutput database progressstore progressfile; do
  program=$build/fuzz/fuzz_$target
  seeds=$root/fuzz/corpus/$target
  mkdir -p "$work/$target"
  options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/$target-")
  if ! "$program" "${options[@]}" -runs=0 "$seeds" > "$work/$target.log" 2>&1 ||
     ! "$program" "${options[@]}" -max_total_time="$seconds" "$work/$target" "$seeds" \
       >> "$work/$target.log" 2>&1; then
    echo "fuzz_$target: FAILED"
    tail -n 40 "$work/$target.log"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] && echo "reproducer (base64): $(base64 -w0 "$artifact")"
    done
    failed=1
    continue
  fi
  runs=$(grep -o 'Done [0-9]* runs' "$work/$target.log" | tail -n 1)
  echo "fuzz_$target: ${runs:-no runs}, seeds all pass"
done
exit "$failed"
