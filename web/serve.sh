#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Builds the web page and serves it: bash web/serve.sh [PORT] (default 8080), then open
# http://127.0.0.1:PORT/ in a browser. Needs emscripten, cmake, node and npm (Debian: apt-get
# install emscripten cmake nodejs npm).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
for tool in em++ cmake node npm; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (Debian: apt-get install emscripten cmake nodejs npm)" >&2; exit 1; }
done
bash web/build.sh
exec node web/server.js "$port"
