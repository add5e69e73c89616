#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Installs what a fresh machine lacks (node and npm for the node-uci test among it), builds
# x86-64, i386 and the sanitizer builds, runs every test and the fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make g++-multilib googletest clang libclang-rt-14-dev polyglot lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node and npm run the node-uci test; a machine may have them from another source than
# Debian's packages, so the commands are looked for rather than the packages.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
bash scripts/apt-install.sh ${missing[@]+"${missing[@]}"}
# The node-uci test installs its pinned node-uci with npm into each build tree; here it must
# run, not be skipped.
export VALMO_REQUIRE_NODE=1

jobs=$(nproc)
# i386 first: the x86-64 tests compare its output with the i386 engine's.
# asan: the same tests with AddressSanitizer and UndefinedBehaviorSanitizer, no recovery.
for preset in i386 release asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
# The comparison with the i386 engine fails here when that engine is missing, where a plain
# ctest skips it.
for preset in i386 release asan; do
  VALMO_REQUIRE_I386=1 ctest --preset "$preset" -j "$jobs"
done

# The command-line fuzz targets (clang, libFuzzer), valmo's loop and valmo-uci's, half a minute
# each from their seed corpora. Any finding (crash, sanitizer report, an input running over
# 20 s) fails the run; the input that caused it is left in build-fuzz/findings/. Inputs may run
# to 70,000 bytes, past the reader's limit of 65,534 characters a line.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
rm -rf build-fuzz/corpus build-fuzz/corpus-uci build-fuzz/findings
mkdir -p build-fuzz/corpus build-fuzz/corpus-uci build-fuzz/findings
(cd build-fuzz && ./valmo_fuzz -max_total_time=30 -timeout=20 -rss_limit_mb=4096 -max_len=70000 -print_final_stats=1 \
  -dict=../tests/fuzz/commands.dict -artifact_prefix=findings/ corpus ../tests/fuzz/corpus)
(cd build-fuzz && ./valmo_uci_fuzz -max_total_time=30 -timeout=20 -rss_limit_mb=4096 -max_len=70000 -print_final_stats=1 \
  -dict=../tests/fuzz/uci_commands.dict -artifact_prefix=findings/ corpus-uci ../tests/fuzz/corpus-uci)

# The Windows programs, cross-built and tested under wine.
bash scripts/test-windows.sh

# The web page and its engine in WebAssembly, tested in headless Chromium.
bash scripts/test-web.sh
