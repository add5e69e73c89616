#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Runs a test program with the path of polyglot appended as "--polyglot PATH", installing
# Debian's polyglot package first when it is missing.
#   with_polyglot.sh PROGRAM [ARGS...]
set -euo pipefail

find_polyglot() {
  command -v polyglot 2>/dev/null || { [ -x /usr/games/polyglot ] && echo /usr/games/polyglot; } || true
}

polyglot=$(find_polyglot)
if [ -z "$polyglot" ]; then
  echo "polyglot is missing; installing it"
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq polyglot >/dev/null
  polyglot=$(find_polyglot)
fi
if [ -z "$polyglot" ]; then
  echo "polyglot could not be installed" >&2
  exit 1
fi
exec "$@" --polyglot "$polyglot"
