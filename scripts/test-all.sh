#!/usr/bin/env bash
# Installs what a fresh machine lacks, builds x86-64 and i386, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make g++-multilib googletest clang libclang-rt-14-dev polyglot)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
# i386 first: the x86-64 tests compare its output with the i386 engine's.
for preset in i386 release; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
for preset in i386 release; do
  ctest --preset "$preset" -j "$jobs"
done
