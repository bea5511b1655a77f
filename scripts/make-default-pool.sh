#!/usr/bin/env bash
# Makes the folder the program starts in, with its question database.
#   make-default-pool.sh BUILD-DIR TARGET-DIR
set -euo pipefail
build=$1
target=$2
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$target"
if [ ! -f "$target/Vask2.mdb" ]; then
  rm -f "$target/Vask2.mdb.tmp"
  sqlite3 "$target/Vask2.mdb.tmp" < "$root/tests/data/sample-pool.sql"
  mv "$target/Vask2.mdb.tmp" "$target/Vask2.mdb"
fi
