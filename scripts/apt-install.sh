#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# bash scripts/apt-install.sh PACKAGE...: installs Debian packages a test script found missing,
# after one apt-get update, without questions; through sudo when not run as root.
set -euo pipefail
[ $# -gt 0 ] || exit 0
echo "installing: $*"
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
$sudo_cmd apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "$@" >/dev/null
