#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# valmo-uci against Fairy-Max and against Stockfish at a limited strength, with twice as many
# games at once as the processors they are pinned to, once for each Move Overhead value.
#
#   scripts/oversubscribed-matches.sh --chessjs DIR [ENGINE] [--games N] [--cpus LIST]
#        [--overheads "10 100"] [--elo E] [--tc BASE+INC] [--out OUT]
#
# ENGINE defaults to ./build/valmo-uci, N to 100 games a match, LIST to 0-3, E (Stockfish's
# UCI_Elo with UCI_LimitStrength true) to 1900, the clock to 10+0.1. The games at once are
# twice the processors of LIST. Every match is one run of scripts/engine_match.js (see there;
# DIR is where chess.js is installed), all with the same openings, one after the other: each
# opponent with each overhead. The run folders go under OUT (default a new folder in /tmp);
# each match's report is printed as it ends, its games listed in OUT/OPPONENT-overhead-O.txt.
# To play the overheads side by side under the same load, start one run per overhead at once,
# each on its own processors (--overheads 10 --cpus 4-7 and --overheads 100 --cpus 8-11).
# Needs node, taskset, and Debian's fairymax and stockfish packages.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
engine=./build/valmo-uci
chessjs=""
games=100
cpus=0-3
overheads="10 100"
elo=1900
tc=10+0.1
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --chessjs) chessjs="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --overheads) overheads="$2"; shift 2 ;;
    --elo) elo="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    -h|--help) sed -n 2,18p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) engine="$1"; shift ;;
  esac
done
[ -n "$chessjs" ] || { echo "--chessjs DIR is needed (npm install chess.js there)" >&2; exit 2; }
fairymax=$(command -v fairymax || echo /usr/games/fairymax)
stockfish=$(command -v stockfish || echo /usr/games/stockfish)
for tool in "$fairymax" "$stockfish" "$engine"; do
  [ -x "$tool" ] || { echo "no program at $tool (apt-get install fairymax stockfish)" >&2; exit 2; }
done
[ -n "$out" ] || out=$(mktemp -d /tmp/oversubscribed.XXXXXX)
mkdir -p "$out"

ncpus=$(python3 -c '
import sys
n = 0
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    n += int(b or a) - int(a) + 1
print(n)' "$cpus")
concurrency=$((2 * ncpus))

status=0
for opponent in fairymax stockfish; do
  for overhead in $overheads; do
    if [ "$opponent" = fairymax ]; then
      other=(--engine fairymax "$fairymax" --proto xboard)
    else
      other=(--engine "stockfish-$elo" "$stockfish" --option UCI_LimitStrength=true
             --option "UCI_Elo=$elo" --option Threads=1 --option Hash=16)
    fi
    echo "== valmo-uci (Move Overhead $overhead) against $opponent, $concurrency at once on $cpus"
    # Above the engines' priority (as root; otherwise nice only warns), so that the runner's
    # own delays stay out of the times it takes.
    nice -n -10 node "$here/engine_match.js" --chessjs "$chessjs" --games "$games" \
      --concurrency "$concurrency" --cpus "$cpus" --tc "$tc" --seed 1 \
      --out "$out/$opponent-overhead-$overhead" \
      --engine "valmo-uci-mo$overhead" "$engine" --option "Move Overhead=$overhead" \
      "${other[@]}" | tee "$out/$opponent-overhead-$overhead.txt" | grep -v '^game ' || status=1
  done
done
exit $status
