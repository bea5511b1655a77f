#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C or C++ file of the project differs from what clang-format makes of it.
#   check-format.sh          report the files
#   check-format.sh --fix    format them in place
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=clang-format-14 # Debian 12's; other versions format some constructs differently
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.c' '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i -- "${files[@]}"
  exit 0
fi
if ! "$formatter" --dry-run --Werror -- "${files[@]}" 2>/tmp/vorpella-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/vorpella-format.$$ | cut -d: -f1 | sort -u \
    | sed 's/^/not formatted: /' >&2
  rm -f /tmp/vorpella-format.$$
  echo "Run: bash scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/vorpella-format.$$
