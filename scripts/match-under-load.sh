#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# A match at 10 s + 0.1 s between the engine (behind polyglot) and Fairy-Max, run by xboard in
# match mode under a virtual X server, with more games at once than processors to run them.
#
#   scripts/match-under-load.sh [ENGINE] [--games N] [--concurrency C] [--cpus LIST]
#                               [--busy B] [--out DIR]
#
# ENGINE defaults to ./build/valmo. C xboard instances (default 4) play N games in all
# (default 40), each instance its share with alternating colours, each pair of games from one
# of the openings below with the colours reversed. Every process of the match (the X server,
# the xboard instances, polyglot and both engines) is pinned with taskset to the processors
# LIST (default: the last two this shell may use), and B busy loops (default 0) pinned there
# too add load. DIR (default a new folder under /tmp) keeps the games, xboard's debug logs and
# polyglot's logs; scripts/match_report.py reads them and prints the games, the results, the
# losses on time, illegal moves and crashes, and the largest share of its own clock that one
# move of the engine took on the wall. The exit status is the report's: 1 when the engine lost
# on time, played an illegal move, crashed, or a game did not finish.
#
# Polyglot 2.0.4 reads xboard's "level 0 0:10 0.1" as no increment: the engine is sent
# "go wtime W btime B" alone, while xboard still adds 0.1 s to each clock after a move.
#
# Needs Debian's xboard, xvfb, polyglot and fairymax packages, python3 (standard library
# only) and taskset.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
engine=./build/valmo
games=40
concurrency=4
cpus=""
busy=0
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --games) games="$2"; shift 2 ;;
    --concurrency) concurrency="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --busy) busy="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    -h|--help) sed -n 2,23p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) engine="$1"; shift ;;
  esac
done

find_tool() {  # Debian puts the chess programs in /usr/games, which is not always on PATH
  command -v "$1" 2>/dev/null || { [ -x "/usr/games/$1" ] && echo "/usr/games/$1"; } || true
}
xboard=$(find_tool xboard)
polyglot=$(find_tool polyglot)
fairymax=$(find_tool fairymax)
xvfb=$(find_tool Xvfb)
missing=""
[ -n "$xboard" ] || missing+=" xboard"
[ -n "$polyglot" ] || missing+=" polyglot"
[ -n "$fairymax" ] || missing+=" fairymax"
[ -n "$xvfb" ] || missing+=" xvfb"
command -v taskset >/dev/null || missing+=" util-linux(taskset)"
command -v python3 >/dev/null || missing+=" python3"
if [ -n "$missing" ]; then
  echo "missing:$missing (apt-get install xboard xvfb polyglot fairymax)" >&2
  exit 2
fi
if [ ! -x "$engine" ]; then
  echo "no engine at $engine (build it first, or pass its path)" >&2
  exit 2
fi
engine=$(readlink -f "$engine")
case "$engine" in *" "*) echo "the engine's path may not hold a blank: $engine" >&2; exit 2 ;; esac

if [ -z "$cpus" ]; then
  cpus=$(taskset -cp $$ | sed 's/.*: *//' | python3 -c '
import sys
cpus = []
for part in sys.stdin.read().strip().split(","):
    a, _, b = part.partition("-")
    cpus += range(int(a), int(b or a) + 1)
print(",".join(map(str, cpus[-2:])))')
fi
[ -n "$out" ] || out=$(mktemp -d /tmp/match-under-load.XXXXXX)
mkdir -p "$out"
out=$(readlink -f "$out")
case "$out" in *" "*) echo "the run folder's path may not hold a blank: $out" >&2; exit 2 ;; esac
rm -f "$out"/games-*.pgn "$out"/xboard-*.debug "$out"/polyglot-*.log

# The name the engine gives itself: the games name the players so.
name=$(printf 'uci\nquit\n' | timeout 10 "$engine" 2>/dev/null | sed -n 's/^id name //p' | head -n 1 || true)
[ -n "$name" ] || { echo "the engine did not give its name" >&2; exit 2; }

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT INT TERM

# Openings, each played twice with the colours reversed.
openings=(
  "e4 e5 Nf3 Nc6 Bb5 a6" "e4 e5 Nf3 Nc6 Bc4 Bc5" "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6"
  "e4 c5 Nc3 Nc6 g3 g6" "e4 e6 d4 d5 Nc3 Bb4" "e4 c6 d4 d5 e5 Bf5" "e4 d5 exd5 Qxd5 Nc3 Qa5"
  "e4 Nf6 e5 Nd5 d4 d6" "e4 g6 d4 Bg7 Nc3 d6" "d4 d5 c4 e6 Nc3 Nf6" "d4 d5 c4 dxc4 Nf3 Nf6"
  "d4 d5 c4 c6 Nf3 Nf6" "d4 Nf6 c4 g6 Nc3 Bg7 e4 d6" "d4 Nf6 c4 e6 Nc3 Bb4" "d4 Nf6 c4 c5 d5 e6"
  "d4 f5 g3 Nf6 Bg2 e6" "c4 e5 Nc3 Nf6 g3 d5" "Nf3 d5 g3 Nf6 Bg2 e6" "e4 e5 f4 exf4 Nf3 g5"
  "e4 e5 Nf3 Nf6 Nxe5 d6"
)
pgn_of() {  # one opening as a PGN game: move numbers before white's moves
  local -a m=($1)
  local text="" i
  for ((i = 0; i < ${#m[@]}; i++)); do
    ((i % 2 == 0)) && text+="$((i / 2 + 1)). "
    text+="${m[i]} "
  done
  printf '[Event "opening"]\n[Result "*"]\n\n%s*\n\n' "$text"
}

# The X server, on a display number it picks itself.
taskset -c "$cpus" "$xvfb" -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 \
  3>"$out/display" >"$out/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
display=$(head -n 1 "$out/display" 2>/dev/null || true)
[ -n "$display" ] || { echo "the X server did not start (see $out/xvfb.log)" >&2; exit 2; }

for ((b = 0; b < busy; b++)); do
  taskset -c "$cpus" bash -c 'while :; do :; done' &
  pids+=($!)
done

echo "match: $games games at 10 s + 0.1 s, $name (polyglot) against Fairy-Max, $concurrency at once"
echo "load: everything pinned to processors $cpus, plus $busy busy loop(s) there; run folder $out"

xboard_pids=()
next_opening=0
for ((k = 1; k <= concurrency; k++)); do
  n=$((games / concurrency + (k <= games % concurrency ? 1 : 0)))
  [ "$n" -gt 0 ] || continue
  : >"$out/openings-$k.pgn"
  for ((j = 0; j < (n + 1) / 2; j++)); do
    pgn_of "${openings[next_opening % ${#openings[@]}]}" >>"$out/openings-$k.pgn"
    next_opening=$((next_opening + 1))
  done
  # A game lasts at most about a minute and a half even at 200 moves a side; the limit only
  # ends an instance that hangs.
  DISPLAY=":$display" timeout $((n * 150 + 60)) taskset -c "$cpus" "$xboard" \
    -fcp "$polyglot -noini -ec $engine -ed $(dirname "$engine") -log true -lf $out/polyglot-$k.log" \
    -fd "$out" -scp "$fairymax" -sd "$out" \
    -matchGames "$n" -tc 0:10 -inc 0.1 -autoCallFlag true -ponderNextMove false -testLegality true \
    -loadGameFile "$out/openings-$k.pgn" -loadGameIndex -2 -timeDelay 0 \
    -saveGameFile "$out/games-$k.pgn" -debug -nameOfDebugFile "$out/xboard-$k.debug" \
    -settingsFile "$out/xboardrc-$k" -saveSettingsOnExit false -popupExitMessage false \
    -popupMoveErrors false -soundProgram true \
    >"$out/xboard-$k.out" 2>&1 &
  xboard_pids+=($!)
  pids+=($!)
done

started=$(date +%s)
for pid in "${xboard_pids[@]}"; do wait "$pid" || echo "an xboard instance ended with status $?" >&2; done
echo "the match took $(($(date +%s) - started)) s"

set +e
python3 "$here/match_report.py" "$out" "$name"
status=$?
set -e
exit $status
