#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The layer check fails on each kind of fault it is there for: a copy of src/ with one planted
# line at a time must fail, naming the file, and the copy as it is must pass.
set -euo pipefail
root=${1:?usage: check_layers_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# file to plant in | line planted
cases=(
  'src/board/fen.cpp|#include "search/records.h"'
  'src/search/search.cpp|void f() { write_out("info depth 1\n"); }'
  'src/deepening/self_test.cpp|void f() { TextLine().text("bestmove ").write(); }'
  'src/deepening/self_test.cpp|const char* answer = "readyok";'
)
fail=0
check() { bash "$root/scripts/check-layers.sh" "$work" >"$work/out" 2>&1; }
cp -r "$root/src" "$work/"
check || { echo "the unchanged tree fails:"; cat "$work/out"; exit 1; }
for c in "${cases[@]}"; do
  file=${c%%|*} line=${c#*|}
  rm -rf "$work/src" && cp -r "$root/src" "$work/"
  printf '%s\n' "$line" >>"$work/$file"
  if check; then
    echo "not caught: $line in $file"
    fail=1
  elif ! grep -q "^$file" "$work/out"; then
    echo "caught without naming $file: $(cat "$work/out")"
    fail=1
  fi
done
exit "$fail"
