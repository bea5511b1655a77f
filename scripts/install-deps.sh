#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, testing and running Vorpella needs.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl-dev
  libsqlite3-dev sqlite3
  mdbtools-dev mdbtools libglib2.0-dev
  libbenchmark-dev
  python3
  clang-format-14 git
  clang-14 libclang-rt-14-dev
  fonts-dejavu-core
  xvfb xauth imagemagick x11-utils xdotool
  dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
  poppler-utils
  desktop-file-utils appstream man-db groff-base dpkg-dev lintian
  time
  hamexam
  aft cxref-doc
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A real Access (Jet 4) file for the store's tests, taken from a Debian package without
# installing it. In CI (CI=true) its tests fail without it, so there a failed fetch stops here.
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
monitor="$deps/mrtg-contrib/usr/share/doc/mrtg-contrib/examples/contrib/monitor/Monitor.mdb"
fetch_monitor() {
  (cd "$deps" && rm -rf mrtg-contrib mrtg-contrib_*.deb && apt-get download mrtg-contrib \
    && dpkg -x mrtg-contrib_*.deb mrtg-contrib && rm -f mrtg-contrib_*.deb) && [ -f "$monitor" ]
}
if [ ! -f "$monitor" ]; then
  mkdir -p "$deps"
  # A machine that had every package already may never have read the package lists.
  if ! fetch_monitor && ! { "${sudo_cmd[@]}" apt-get update && fetch_monitor; }; then
    if [ "${CI:-}" = true ]; then
      echo "error: could not fetch mrtg-contrib for Monitor.mdb, which CI's tests need" >&2
      exit 1
    fi
    echo "warning: could not fetch mrtg-contrib; the tests of Monitor.mdb will be skipped" >&2
  fi
fi
