#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The web target: installs what a fresh machine lacks (emscripten, Chromium, node and npm, and
# the page's pinned libraries with puppeteer-core), builds valmo-uci and valmo-bench to
# WebAssembly (the wasm preset), puts the page together in web/dist and tests it: the wasm bench
# under node, and the page in headless Chromium against the native valmo-uci of build/ (built
# here too when it is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v em++ >/dev/null 2>&1 || missing+=(emscripten)
command -v chromium >/dev/null 2>&1 || missing+=(chromium)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
bash scripts/apt-install.sh ${missing[@]+"${missing[@]}"}

if [ ! -x build/valmo-uci ] || [ ! -x build/valmo-bench ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 4 --target valmo-uci valmo-bench
fi
bash web/build.sh

# The screenshot of the page is left in build-wasm/web-test/page.png.
VALMO_WASM_BUILD=build-wasm VALMO_NATIVE_UCI=build/valmo-uci VALMO_WEB_OUT=build-wasm/web-test \
  node --test web/test/server_test.js web/test/wasm_node_test.js web/test/browser_test.js

# valmo-uci.js under node as an engine behind a real client: the node-uci test the native
# valmo-uci passes, against it (node-uci spawns a program, so a small wrapper starts node).
bash tests/integration/node_uci.sh install build-wasm/node-uci tests/integration/node_uci
printf '#!/bin/sh\nexec node "$(dirname "$0")/valmo-uci.js" "$@"\n' > build-wasm/valmo-uci-node
chmod +x build-wasm/valmo-uci-node
VALMO_REQUIRE_NODE=1 bash tests/integration/node_uci.sh run "$PWD/build-wasm/node-uci" tests/integration/node_uci_test.js \
  "$PWD/build-wasm/valmo-uci-node"
