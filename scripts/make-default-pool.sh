#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the folder the program starts in, with its question database.
#   make-default-pool.sh BUILD-DIR TARGET-DIR
# The pool comes from Debian's hamexam package (Technician, General and Extra questions,
# one file per question) with its figures; without hamexam, a small sample pool is used.
# An existing TARGET-DIR/Vask2.mdb is kept: delete it to make it again.
set -euo pipefail
build=$1
target=$2
root=$(cd "$(dirname "$0")/.." && pwd)
hamexam=${HAMEXAM_DIR:-/usr/share/hamexam}
mkdir -p "$target"
[ -f "$target/Vask2.mdb" ] && exit 0

if [ -d "$hamexam/T" ] && [ -d "$hamexam/G" ] && [ -d "$hamexam/E" ]; then
  # hamexam's figure images are pages from the official pools. The Technician and
  # General pages hold one figure each; the Extra pages hold four, two by two, in boxes
  # whose edges are at x 82, 660, 1225 and, from the top, y 150 and the rows below.
  T=$hamexam/Tpngs G=$hamexam/Gpngs E=$hamexam/Epngs
  left=84,; right=662,
  figures=(
    --figure "T-1=$T/T1.png" --figure "T-2=$T/T2.png" --figure "T-3=$T/T3.png"
    --figure "G7-1=$G/G1.png"
    --figure "E5-2=$E/E1.png@${left}152,575,569" --figure "E6-1=$E/E1.png@${right}152,562,569"
    --figure "E6-2=$E/E1.png@${left}724,575,410" --figure "E6-3=$E/E1.png@${right}724,562,410"
    --figure "E6-5=$E/E2.png@${left}152,575,492" --figure "E7-1=$E/E2.png@${right}152,562,492"
    --figure "E7-2=$E/E2.png@${left}647,575,471" --figure "E7-3=$E/E2.png@${right}647,562,471"
    --figure "E7-4=$E/E3.png@${left}152,575,472" --figure "E9-1=$E/E3.png@${right}152,562,472"
    --figure "E9-2=$E/E3.png@${left}627,575,471" --figure "E9-3=$E/E3.png@${right}627,562,471"
  )
  # Figure images left from an earlier pool in the folder are replaced.
  "$build/vorpella-pool" import --force -o "$target/Vask2.mdb" "${figures[@]}" \
    "$hamexam/T" "$hamexam/G" "$hamexam/E"
else
  echo "make-default-pool: $hamexam not found; using the small sample pool" >&2
  rm -f "$target/Vask2.mdb.tmp"
  sqlite3 "$target/Vask2.mdb.tmp" < "$root/tests/data/sample-pool.sql"
  mv "$target/Vask2.mdb.tmp" "$target/Vask2.mdb"
fi
