#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Runs a test program with the path of polyglot appended as "--polyglot PATH". Without polyglot
# it exits with 77, which the test's SKIP_RETURN_CODE turns into a skip; scripts/test-all.sh
# installs Debian's polyglot package first.
#   with_polyglot.sh PROGRAM [ARGS...]
set -euo pipefail

polyglot=$(command -v polyglot 2>/dev/null || true)
if [ -z "$polyglot" ] && [ -x /usr/games/polyglot ]; then polyglot=/usr/games/polyglot; fi
if [ -z "$polyglot" ]; then
  echo "skipped: polyglot is not installed (Debian package polyglot; scripts/test-all.sh installs it)"
  exit 77
fi
exec "$@" --polyglot "$polyglot"
