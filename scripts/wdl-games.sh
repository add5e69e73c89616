#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The games the win/draw/loss model of valmo-uci is fitted to: valmo-uci against itself and
# against Debian's engines, each move's last score recorded with the position's ply, material
# and the game's result (scripts/engine_match.js --positions).
#
#   scripts/wdl-games.sh [--chessjs DIR] [--engine PATH] [--tc BASE+INC] [--concurrency C]
#                        [--cpus LIST [--spread]] [--only NAME,...] [--seed S] [--scale K]
#                        [--out OUT]
#
# The matches run one after the other, C games at once (default 4) on the processors LIST
# (default all) shared, or with --spread each game running at once on a processor of its own,
# at BASE+INC (default 1+0.01); K (default 1) multiplies the number of games of each. --only
# plays the named matches alone (self, stockfish-1900, stockfish-2300, fairymax, phalanx,
# ethereal); S (default 0) is added to each match's seed, so that another run gets other
# openings. OUT
# (default a new folder in /tmp) gets a run folder per match and OUT/positions.tsv, every
# match's rows with the match's name in front; scripts/fit_wdl.py reads it. DIR defaults to
# /tmp/measure-node, PATH to ./build/valmo-uci. Needs node, taskset and Debian's stockfish,
# fairymax, phalanx and ethereal-chess packages.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
engine=./build/valmo-uci
chessjs=/tmp/measure-node
tc=1+0.01
concurrency=4
cpus=""
spread=""
only=""
seed_offset=0
scale=1
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --chessjs) chessjs="$2"; shift 2 ;;
    --engine) engine="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --spread) spread=--spread; shift ;;
    --only) only="$2"; shift 2 ;;
    --seed) seed_offset="$2"; shift 2 ;;
    --scale) scale="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$out" ] || out=$(mktemp -d /tmp/wdl-games.XXXXXX)
mkdir -p "$out"
games() { echo $(($1 * scale)); }

# name games seed opponent...
match() {
  local name=$1 n=$2 seed=$3
  shift 3
  case ",${only:-$name}," in *",$name,"*) ;; *) return 0 ;; esac
  rm -rf "${out:?}/$name"
  node "$here/engine_match.js" --chessjs "$chessjs" --games "$(games "$n")" --concurrency "$concurrency" \
    ${cpus:+--cpus "$cpus"} $spread --tc "$tc" --seed "$((seed + seed_offset))" --max-plies 400 --positions --out "$out/$name" \
    --engine valmo "$engine" "$@" >"$out/$name.txt" 2>&1 || true
  grep -E "^valmo against" "$out/$name.txt" || true
  [ -f "$out/$name/positions.tsv" ] && sed "s/^/$name\t/" "$out/$name/positions.tsv" >>"$out/positions.tsv"
  return 0
}

: >"$out/positions.tsv"
match self 500 11 --engine valmo-b "$engine"
match stockfish-1900 250 12 --engine stockfish /usr/games/stockfish \
  --option 'UCI_LimitStrength=true' --option 'UCI_Elo=1900'
match stockfish-2300 250 13 --engine stockfish /usr/games/stockfish \
  --option 'UCI_LimitStrength=true' --option 'UCI_Elo=2300'
match fairymax 350 14 --engine fairymax /usr/games/fairymax --proto xboard
match phalanx 350 15 --engine phalanx /usr/games/phalanx --proto xboard
match ethereal 300 16 --engine ethereal /usr/games/ethereal-chess
echo "positions: $(wc -l <"$out/positions.tsv") rows in $out/positions.tsv"
