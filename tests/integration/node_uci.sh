#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The node-uci test's two steps:
#   node_uci.sh install DIR PACKAGE_DIR     installs the pinned node-uci (PACKAGE_DIR holds
#                                           package.json and package-lock.json) into DIR
#   node_uci.sh run DIR TEST_JS ENGINE      runs TEST_JS with node against ENGINE
# Without node or npm the step is skipped (exit status 77) with a message saying so, unless
# VALMO_REQUIRE_NODE=1 (scripts/test-all.sh sets it): then it fails.
set -euo pipefail
mode=$1
dir=$2

missing() {
  if [ "${VALMO_REQUIRE_NODE:-}" = 1 ]; then
    echo "FAIL: $1" >&2
    exit 1
  fi
  echo "SKIPPED: $1. Install Debian's nodejs and npm packages, or run scripts/test-all.sh, which does."
  exit 77
}

case $mode in
  install)
    package=$3
    command -v node >/dev/null 2>&1 || missing "node is missing, so node-uci is not installed"
    command -v npm >/dev/null 2>&1 || missing "npm is missing, so node-uci is not installed"
    mkdir -p "$dir"
    # Installed again only when the pinned versions changed or the install is incomplete.
    if ! cmp -s "$package/package-lock.json" "$dir/package-lock.json" ||
      [ ! -f "$dir/node_modules/node-uci/package.json" ]; then
      cp "$package/package.json" "$package/package-lock.json" "$dir/"
      (cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts)
    fi
    echo "node-uci $(cd "$dir" && node -p "require('./node_modules/node-uci/package.json').version") in $dir"
    ;;
  run)
    test_js=$3
    engine=$4
    command -v node >/dev/null 2>&1 || missing "node is missing, so the node-uci test does not run"
    [ -f "$dir/node_modules/node-uci/package.json" ] ||
      missing "node-uci is not installed in $dir (the test Integration.NodeUciInstall installs it)"
    exec node "$test_js" "$engine" "$dir/node_modules/node-uci"
    ;;
  *)
    echo "usage: node_uci.sh install DIR PACKAGE_DIR | run DIR TEST_JS ENGINE" >&2
    exit 2
    ;;
esac
