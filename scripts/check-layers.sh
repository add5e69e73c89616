#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Every include in src/ points down the layers: io <- board <- eval <- hash <- search <-
# deepening <- uci. Prints each include that points up and fails when there is one. Also fails
# when the search or the driver spells a command of the protocol, its answer to one, or the
# beginning of an "info" or "bestmove" line in a string (comments aside): they hand values to
# their host, and the loops in uci give lines their meaning and write what the client reads.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(io board eval hash search deepening uci)
rank_of() {
  local i
  for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}

bad=0
for dir in "${layers[@]}"; do
  own=$(rank_of "$dir")
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([a-z_]+)\/.*/\1/' <<<"$line")
    other=$(rank_of "$target")
    if [ "$other" -lt 0 ]; then
      echo "$file: includes $target/, which is no layer"
      bad=1
    elif [ "$other" -gt "$own" ]; then
      echo "$file: $dir/ includes $target/, a layer above it"
      bad=1
    fi
  done < <(grep -H '^#include "[a-z_]*/' src/"$dir"/* || true)
done
commands='uci|isready|readyok|setoption|ucinewgame|position|go|stop|ponderhit|quit|info|bestmove'
while IFS= read -r line; do
  echo "$line: a protocol word below uci/"
  bad=1
done < <(awk '{ sub(/\/\/.*/, ""); print FILENAME ":" FNR ": " $0 }' src/search/* src/deepening/* |
         grep -E "\"($commands)([ \\\"]|\$)" || true)
exit "$bad"
