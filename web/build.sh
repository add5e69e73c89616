#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Builds the web page into web/dist: the engine with the wasm preset, the page's pinned
# libraries into web/node_modules (again only when web/package-lock.json changed; puppeteer-core,
# for the tests, brings no browser), then web/build.js puts the page together.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs"
if ! cmp -s web/package-lock.json web/node_modules/.installed-lock.json 2>/dev/null; then
  (cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts &&
    cp package-lock.json node_modules/.installed-lock.json)
fi
node web/build.js build-wasm
