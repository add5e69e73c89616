#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# bash scripts/apt-install.sh [--no-recommends] PACKAGE...: installs Debian packages a test
# script found missing, after one apt-get update, without questions; through sudo when not run
# as root. --no-recommends leaves out what the packages only recommend (wine's are many).
set -euo pipefail
options=()
if [ "${1:-}" = --no-recommends ]; then
  options+=(--no-install-recommends)
  shift
fi
[ $# -gt 0 ] || exit 0
echo "installing: $*"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
$sudo_cmd apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq ${options[@]+"${options[@]}"} "$@" >/dev/null
