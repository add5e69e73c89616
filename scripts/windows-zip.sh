#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The Windows download in one command: builds the preset windows (Debian's mingw-w64, package
# g++-mingw-w64-x86-64) and packs build-windows/valmo-<version>-windows-x86_64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target windows-zip
ls build-windows/valmo-*-windows-x86_64.zip
