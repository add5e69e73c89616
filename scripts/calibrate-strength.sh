#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The strength levels against Stockfish at the same rating: for each UCI_Elo setting a match of
# valmo-uci with UCI_LimitStrength true and that UCI_Elo against Debian's Stockfish with
# UCI_LimitStrength true and the same UCI_Elo.
#
#   scripts/calibrate-strength.sh [--chessjs DIR] [--engine PATH] [--games N] [--cpus LIST]
#        [--tc BASE+INC] [--seed S] [--at-once C] [--ref-option NAME=VALUE]... [--out OUT] [ELO...]
#   scripts/calibrate-strength.sh --summarize OUT...
#
# The settings ELO default to 1400 1600 1800 1900, N to 100 games a setting, the clock to 60+0.6
# (the control Stockfish's UCI_Elo is calibrated at), LIST to the first half of the processors,
# DIR (where chess.js is installed) to /tmp/measure-node, PATH to ./build/valmo-uci. Each
# --ref-option is one more option for Stockfish; its Move Overhead is 100 ms (ten times its
# default) unless one sets it, so that the runner's own delay never costs it a game on time. All
# the settings play at once, the processors of LIST shared out among them, one game a processor;
# each match is one run of scripts/engine_match.js (see there) with its run folder OUT/elo-E
# (OUT defaults to a new folder in /tmp) and its report in OUT/elo-E.txt. At the end one line a
# setting: W/D/L and the Elo difference with its 95% interval over all games, the same over the
# board (games decided by a flag left out), the rating this implies, and each side's faults. The
# conditions of the run (the clock, games at once, the processors, the load average at the start
# and at the end, the reference's options, both programs' names) are written to
# OUT/conditions.txt and printed above the results. Stockfish's UCI_Elo holds still only on a
# quiet machine: give LIST no more processors than half of those free, and keep other work off
# them. The full-strength games are the longest (Valmo uses its clock too, the weakened levels
# answer within about half a second): put that setting first: when the processors do not share
# out evenly, the first settings get one more. With --at-once C the settings play C games at
# once between them (shared out the same way), every engine process on all of LIST instead of
# one game a processor: C twice the processors measures the reference under load. Run it as
# root so that the runners get "nice -n -10" (see engine_match.js). Needs node, taskset and
# Debian's stockfish package. With --summarize it plays nothing and prints the conditions and
# results of the run folders given, their games added up setting by setting (a run cut short
# counts the games it finished).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
engine=./build/valmo-uci
chessjs=/tmp/measure-node
games=100
cpus=0-$(($(nproc) / 2 - 1))
tc=60+0.6
ref_options=()
summarize_only=0
seed=1
at_once=0
out=""
elos=()
while [ $# -gt 0 ]; do
  case "$1" in
    --chessjs) chessjs="$2"; shift 2 ;;
    --engine) engine="$2"; shift 2 ;;
    --games) games="$2"; shift 2 ;;
    --cpus) cpus="$2"; shift 2 ;;
    --tc) tc="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --at-once) at_once="$2"; shift 2 ;;
    --ref-option) ref_options+=("$2"); shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --summarize) shift; summarize_only=1; break ;;
    -h|--help) sed -n 4,34p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) elos+=("$1"); shift ;;
  esac
done
[ ${#elos[@]} -gt 0 ] || elos=(1400 1600 1800 1900)
printf '%s\n' "${ref_options[@]}" | grep -qi '^Move Overhead=' || ref_options+=('Move Overhead=100')
# One line a setting over the games in the run folders given (those of several runs add up,
# and a run cut short counts the games it finished): W/D/L and the Elo difference with its 95%
# interval, the same over the board (games decided by a flag left out), the rating this
# implies, and the faults of each side, all read from the games' PGN.
summarize() {
  node - "$@" <<'EOF'
const fs = require('node:fs');
const path = require('node:path');
const toElo = q => -400 * Math.log10(1 / Math.min(Math.max(q, 1e-6), 1 - 1e-6) - 1);
function figures(setting, [w, d, l]) {
  const n = w + d + l;
  if (n === 0) return 'no games';
  const p = (w + d / 2) / n;
  const v = (w * (1 - p) ** 2 + d * (0.5 - p) ** 2 + l * p ** 2) / n;
  const se = Math.sqrt(v / n);
  const [e, lo, hi] = [toElo(p), toElo(p - 1.96 * se), toElo(p + 1.96 * se)];
  const r = x => (x >= 0 ? '+' : '') + x.toFixed(0);
  return `+${w}=${d}-${l} Elo ${r(e)} (95% ${r(lo)}..${r(hi)}, ±${((hi - lo) / 2).toFixed(0)}), ` +
    `rating ${(setting + e).toFixed(0)}`;
}
const settings = new Map();
for (const run of process.argv.slice(2)) {
  if (!fs.statSync(run).isDirectory()) { console.error(`${run}: not a run folder, left out`); continue; }
  for (const dir of fs.readdirSync(run).filter(f => /^elo-\d+$/.test(f)).sort()) {
    const file = path.join(run, dir, 'games.pgn');
    if (!fs.existsSync(file)) continue;
    const setting = Number(dir.slice(4));
    if (!settings.has(setting)) {
      const none = () => ({ time: 0, illegal: 0, crash: 0 });
      settings.set(setting, { all: [0, 0, 0], board: [0, 0, 0], flagWins: 0, flagLosses: 0,
        faults: { valmo: none(), stockfish: none() } });
    }
    const s = settings.get(setting);
    for (const game of fs.readFileSync(file, 'utf8').split('[Event ').slice(1)) {
      const tag = name => (new RegExp(`\\[${name} "([^"]*)"\\]`).exec(game) || [])[1] || '';
      const result = tag('Result'), reason = tag('Termination');
      const won = result === '1/2-1/2' ? 0 : (result === '1-0') === (tag('White') === 'valmo') ? 1 : -1;
      s.all[1 - won]++;
      for (const side of ['valmo', 'stockfish']) {
        if (reason.startsWith(`${side} lost on time`)) s.faults[side].time++;
        if (reason.startsWith(`${side} played an illegal move`)) s.faults[side].illegal++;
        if (reason.startsWith(`${side} crashed`)) s.faults[side].crash++;
      }
      if (won !== 0 && / lost on time/.test(reason)) { if (won > 0) s.flagWins++; else s.flagLosses++; continue; }
      s.board[1 - won]++;
    }
  }
}
const faults = f => `time ${f.time} illegal ${f.illegal} crash ${f.crash}`;
for (const [setting, s] of [...settings].sort((a, b) => a[0] - b[0])) {
  console.log(`elo ${setting}: all ${figures(setting, s.all)}; over the board ${figures(setting, s.board)} ` +
    `(${s.flagWins} won on the other's flag, ${s.flagLosses} lost on the own); valmo faults: ` +
    `${faults(s.faults.valmo)}; stockfish faults: ${faults(s.faults.stockfish)}`);
}
EOF
}

if [ "$summarize_only" = 1 ]; then
  [ $# -gt 0 ] || { echo "--summarize needs run folders" >&2; exit 2; }
  for run in "$@"; do [ -f "$run/conditions.txt" ] && { echo "== $run"; cat "$run/conditions.txt"; }; done
  summarize "$@"
  exit 0
fi
stockfish=/usr/games/stockfish
[ -x "$stockfish" ] || { echo "no $stockfish (apt-get install stockfish)" >&2; exit 2; }
[ -x "$engine" ] || { echo "no engine at $engine" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/calibrate-strength.XXXXXX)
mkdir -p "$out"

# The processors, one a line, shared out in turn so that every setting gets its share.
list=()
IFS=, read -ra parts <<<"$cpus"
for p in "${parts[@]}"; do
  if [[ $p == *-* ]]; then
    for ((c = ${p%-*}; c <= ${p#*-}; c++)); do list+=("$c"); done
  else
    list+=("$p")
  fi
done
n=${#elos[@]}
if [ "$at_once" -gt 0 ]; then
  [ "$at_once" -ge "$n" ] || { echo "fewer games at once than settings" >&2; exit 2; }
  placing="$at_once, sharing processors $cpus (of $(nproc))"
else
  [ ${#list[@]} -ge "$n" ] || { echo "fewer processors than settings" >&2; exit 2; }
  placing="${#list[@]}, one a processor on $cpus (of $(nproc))"
fi
nice=()
[ "$(id -u)" = 0 ] && nice=(nice -n -10)

# The name an engine gives in its "id name" line.
engine_name() { printf 'uci\nquit\n' | timeout 10 "$1" 2>/dev/null | sed -n 's/^id name //p' | head -n 1; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
ref_args=()
for o in "${ref_options[@]}"; do ref_args+=(--option "$o"); done
{
  echo "started: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "clock: $tc (seconds + increment a move)"
  echo "games: $games a setting, settings: ${elos[*]}"
  echo "games at once: $placing"
  echo "load average at the start: $(load)"
  echo "engine: $(engine_name "$engine") ($engine), UCI_LimitStrength true, UCI_Elo the setting"
  echo "reference: $(engine_name "$stockfish") ($stockfish), UCI_LimitStrength true, UCI_Elo the setting"
  echo "reference's other options: $(IFS=,; echo "${ref_options[*]}" | sed 's/,/, /g')"
} >"$out/conditions.txt"

pids=()
for ((k = 0; k < n; k++)); do
  if [ "$at_once" -gt 0 ]; then
    placement=(--concurrency $(((at_once + n - 1 - k) / n)) --cpus "$cpus")
  else
    mine=()
    for ((c = k; c < ${#list[@]}; c += n)); do mine+=("${list[$c]}"); done
    placement=(--concurrency ${#mine[@]} --cpus "$(IFS=,; echo "${mine[*]}")" --spread)
  fi
  e=${elos[$k]}
  rm -rf "$out/elo-$e"
  "${nice[@]}" node "$here/engine_match.js" --chessjs "$chessjs" --games "$games" \
    "${placement[@]}" --tc "$tc" --seed "$seed" \
    --out "$out/elo-$e" \
    --engine valmo "$engine" --option 'UCI_LimitStrength=true' --option "UCI_Elo=$e" \
    --engine stockfish "$stockfish" --option 'UCI_LimitStrength=true' --option "UCI_Elo=$e" "${ref_args[@]}" \
    >"$out/elo-$e.txt" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
{
  echo "load average at the end: $(load)"
  echo "ended: $(date -u '+%Y-%m-%d %H:%M UTC')"
} >>"$out/conditions.txt"
cat "$out/conditions.txt"

summarize "$out"
echo "run folders in $out"
