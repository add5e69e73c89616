#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# How much of a short clock one move takes on the wall when the engine shares its processor.
#
#   scripts/wall-clock-under-load.sh [ENGINE] [--cpu N] [--movetime "MS ..."]
#                                    [--option 'Name=Value']...
#
# ENGINE defaults to ./build/valmo; ./build/valmo-uci is measured the same way. The engine
# and a busy loop started here are both pinned with taskset to one processor (by default the
# last one this shell may use), so the engine gets roughly half of it. For each position and
# clock the script sends "position ..." and "go wtime T btime T [winc I binc I]" and times, on
# the monotonic clock, the span from writing the go line to reading the bestmove line;
# "ucinewgame" before each position empties the engine's table, so that no move is merely read
# back from an earlier search. The target for a move is half the mover's clock plus 25 ms.
# With --movetime the clocks give way to "go movetime MS" for each of the times listed, and
# the target is MS plus 25 ms. Each --option is sent as "setoption name Name value Value"
# after the handshake (e.g. 'Move Overhead=100'; without one the engine keeps its defaults).
# One line per move, then a summary; the exit status is 1 when any move is over the target
# (2 when the run itself failed).
#
# Needs bash, python3 (standard library only) and taskset (util-linux).
set -euo pipefail

engine=./build/valmo
cpu=""
movetimes=""
options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cpu) cpu="$2"; shift 2 ;;
    --cpu=*) cpu="${1#--cpu=}"; shift ;;
    --movetime) movetimes="$2"; shift 2 ;;
    --option) options+=("$2"); shift 2 ;;
    -h|--help) sed -n 2,20p "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) engine="$1"; shift ;;
  esac
done

if [ ! -x "$engine" ]; then
  echo "no engine at $engine (build it first, or pass its path)" >&2
  exit 2
fi
for tool in taskset python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done

if [ -z "$cpu" ]; then
  # The last processor of this shell's own affinity list, e.g. "0-3,8" -> 8.
  cpu=$(taskset -cp $$ | sed 's/.*: *//' | tr ',' '\n' | tail -n 1 | sed 's/.*-//')
fi

busy_pid=""
cleanup() {
  if [ -n "$busy_pid" ]; then
    kill "$busy_pid" 2>/dev/null || true
    wait "$busy_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT INT TERM

taskset -c "$cpu" bash -c 'while :; do :; done' &
busy_pid=$!

set +e
ENGINE="$engine" CPU="$cpu" MOVETIMES="$movetimes" \
  OPTIONS="$(printf '%s\n' "${options[@]+"${options[@]}"}")" python3 - <<'PY'
import os, select, subprocess, sys, time

# name, position command. Varied on purpose: the opening, a tactical middlegame, and later
# positions reached through a long list of moves, since the engine plans a larger share of its
# clock the more moves the game has had. The long lines are one game of the engine against
# itself at depth 5 (from the start) and at depth 6 (from the rook ending).
GAME = ("b1c3 b8c6 g1f3 g8f6 g2g3 e7e5 d2d4 e5d4 f3d4 f8e7 d4c6 b7c6 "
        "f1g2 e8g8 e1g1 d7d5 e2e4 e7b4 c1g5 c8a6 f1e1 d5d4 g5f6 d8f6 "
        "e4e5 f6d8 a2a3 b4e7 c3e4 a8b8 b2b4 a6c4 d1d2 d8d7 a1b1 f8d8 "
        "d2f4 d4d3 b1d1 d7e6 c2d3 c4d3 e4c5 e7c5 b4c5 e6e7 f4f3 d3b5 "
        "f3c3 d8d1 e1d1 b8e8 g1h1 b5e2 d1d2 e2b5 f2f4 e8d8 d2d8 e7d8 "
        "c3c2 g8h8 g2f3 d8d7 a3a4 b5a6 f3e4 d7d4 c2b1 d4d7 b1b3 d7e8 "
        "b3c2 h7h6 c2b3 h8g8 b3b4 e8d8 b4b1 d8a8 b1d1 a8e8 d1b3 g8h8 "
        "b3b4 e8d8 b4b1 a6c4 a4a5 a7a6 b1a1 c4d5 a1e1 d8f8 e4d5 c6d5 "
        "e1g1 g7g5 g1d4 c7c6 e5e6 f7f6 h2h4 g5f4 d4f4 h6h5 f4f5 h8g7 "
        "f5h5 f8e7 h5e2 d5d4 e2c4 e7d8 c4b3 d8e7 h1h2 e7c5 b3b7 g7h6 "
        "b7a6 c5c2 h2g1 c2c3 a6c8 c3g3 g1f1 g3f3 f1e1 f3c3")
ROOK_ENDING = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
ROOK_LINE = ("b4f4 h4g3 f4c4 h5h7 e2e4 g3g2 c4c3 h7e7 c3c6 g2f3 c6c1 e7h7 "
             "c1c4 f3g2 a5a6 g2f3 a6b7 h7e7 c4c7 e7e4 b7c6 e4d4 b5b6 d4b4 "
             "b6b7 d6d5 c7c8 b4b7 c8f8 f3e4 f8e8 e4f3 c6b7 d5d4 b7c6 d4d3 "
             "e8d8 f3e3 c6d5 d3d2")
POSITIONS = [
    ("start", "position startpos"),
    ("ruy-lopez", "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7"),
    ("kiwipete", "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"),
    ("middle-60", "position startpos moves " + " ".join(GAME.split()[:60])),
    ("rook-end-40", f"position fen {ROOK_ENDING} moves {ROOK_LINE}"),
    ("queen-end-130", "position startpos moves " + GAME),
]
CLOCKS_MS = [1000, 400, 200, 120, 60]
MOVETIMES_MS = [int(t) for t in os.environ["MOVETIMES"].split()]
INCREMENTS_MS = [100, 10, 0]  # 100 ms as in the 10 s + 0.1 s match, where a low clock meets it
SLACK_MS = 25
GIVE_UP_S = 30.0  # a search still running after this is stopped and counted as failed

engine = subprocess.Popen(
    ["taskset", "-c", os.environ["CPU"], os.environ["ENGINE"]],
    stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
out_fd = engine.stdout.fileno()
pending = b""
arrival = 0.0  # when the chunk that pending came from was read


def send(line):
    engine.stdin.write((line + "\n").encode())
    engine.stdin.flush()


def read_until(prefix, deadline, skipped=None):
    """Reads lines until one starts with prefix; returns (line, arrival time) or (None, None).
    The lines before it go to skipped when that is a list."""
    global pending, arrival
    while True:
        nl = pending.find(b"\n")
        if nl >= 0:
            line, pending = pending[:nl], pending[nl + 1:]
            if line.startswith(prefix):
                return line.decode(errors="replace"), arrival
            if skipped is not None:
                skipped.append(line.decode(errors="replace"))
            continue
        left = deadline - time.monotonic()
        if left <= 0:
            return None, None
        ready, _, _ = select.select([out_fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(out_fd, 65536)
        arrival = time.monotonic()
        if not chunk:
            return None, None
        pending += chunk


send("uci")
if read_until(b"uciok", time.monotonic() + 10)[0] is None:
    print("the engine did not answer uci", file=sys.stderr)
    sys.exit(2)

for option in filter(None, os.environ["OPTIONS"].split("\n")):
    name, _, value = option.partition("=")
    send(f"setoption name {name} value {value}")

# (clock, increment, go line, target): each position is searched once for each.
if MOVETIMES_MS:
    TRIALS = [(t, 0, f"go movetime {t}", t + SLACK_MS) for t in MOVETIMES_MS]
    target_text = f"the move time + {SLACK_MS} ms"
else:
    TRIALS = [(clock, inc,
               f"go wtime {clock} btime {clock}" + (f" winc {inc} binc {inc}" if inc else ""),
               clock / 2 + SLACK_MS) for clock in CLOCKS_MS for inc in INCREMENTS_MS]
    target_text = f"half the mover's clock + {SLACK_MS} ms"

print(f"engine {os.environ['ENGINE']} and a busy loop pinned to processor {os.environ['CPU']}")
if os.environ["OPTIONS"].strip():
    print("options: " + ", ".join(filter(None, os.environ["OPTIONS"].split("\n"))))
print(f"target: {target_text}, timed from writing go to reading bestmove")
budget = "move time" if MOVETIMES_MS else "clock"
print(f"{'position':<14} {budget.split()[-1]:>6} {'inc':>4} {'wall_ms':>8} {'share':>6}  within")
moves = over = failed = 0
worst = 0.0
for name, position in POSITIONS:
    for clock, inc, go, target in TRIALS:
        send("ucinewgame")  # an empty table: each move is searched afresh, not read back
        send(position)
        send("isready")
        before = []
        if read_until(b"readyok", time.monotonic() + 10, before)[0] is None:
            print("the engine did not answer isready", file=sys.stderr)
            sys.exit(2)
        said = [line.strip() for line in before if line.strip()]
        if any(line.startswith("WARNING") for line in said):  # the position was refused
            print(f"{name}: the engine answered the position with: {' | '.join(said)}",
                  file=sys.stderr)
            sys.exit(2)
        if said:  # printed after the previous bestmove
            print(f"  (after that move the engine printed: {' | '.join(said)})")
        start = time.monotonic()
        send(go)
        line, got_at = read_until(b"bestmove", start + GIVE_UP_S)
        moves += 1
        if line is None and engine.poll() is not None:
            print(f"{name:<14} {clock:>6} {inc:>4}: the engine ended (status {engine.returncode})"
                  " without a bestmove", file=sys.stderr)
            sys.exit(2)
        if line is None:
            failed += 1
            over += 1
            print(f"{name:<14} {clock:>6} {inc:>4} {'none':>8} {'-':>6}  NO (no bestmove)")
            send("stop")
            read_until(b"bestmove", time.monotonic() + 5)
            continue
        wall_ms = (got_at - start) * 1000.0
        share = wall_ms / clock
        ok = wall_ms <= target
        worst = max(worst, share)
        over += not ok
        print(f"{name:<14} {clock:>6} {inc:>4} {wall_ms:>8.1f} {share:>6.2f}  {'yes' if ok else 'NO'}",
              flush=True)

send("quit")
try:
    engine.wait(timeout=5)
except subprocess.TimeoutExpired:
    engine.kill()
print(f"summary: {moves} moves, worst share of the {budget} {worst:.2f}, "
      f"{over} over target" + (f" ({failed} without bestmove)" if failed else ""))
sys.exit(1 if over else 0)
PY
status=$?
set -e
exit $status
