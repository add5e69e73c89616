#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The Windows programs: installs Debian's mingw-w64 cross compiler and wine where they are
# missing, builds the preset windows and its zip, makes a wine prefix in build-windows/, checks
# the bench signature of valmo-bench.exe and holds the Windows tests' conversations with the
# Windows programs behind a Windows pipe. The Linux programs of the preset release are the
# reference; they are built here when they are not yet.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64 wine wine64 cmake make g++ googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
bash scripts/apt-install.sh --no-recommends ${missing[@]+"${missing[@]}"}

jobs=$(nproc)
timeout 900 bash scripts/windows-zip.sh
timeout 900 cmake --build --preset windows -j "$jobs"
for exe in valmo valmo-uci; do
  # Only Windows' own DLLs: the C and C++ runtimes are linked in.
  imports=$(x86_64-w64-mingw32-objdump -p "build-windows/$exe.exe" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
  if [ "$imports" != "KERNEL32.dll msvcrt.dll " ]; then
    echo "$exe.exe imports $imports" >&2
    exit 1
  fi
done

# A prefix of the build's own, made without a display and without the add-ons wine would offer.
export WINEPREFIX="$PWD/build-windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || timeout 300 wineboot -i </dev/null >/dev/null 2>&1
timeout 120 wineserver -w

signature=$(timeout 300 wine build-windows/valmo-bench.exe 7 </dev/null | tr -d '\r' | awk '/^Bench signature:/ {print $3}')
if [ "$signature" != 836579 ]; then
  echo "valmo-bench.exe 7 under wine: bench signature '$signature', not 836579" >&2
  exit 1
fi
echo "valmo-bench.exe 7 under wine: 836579"

timeout 120 cmake --preset release >/dev/null
timeout 900 cmake --build --preset release -j "$jobs" --target valmo valmo-uci valmo_windows_tests
VALMO_REQUIRE_WINDOWS=1 timeout 900 ctest --preset release -R '^Windows\.'
