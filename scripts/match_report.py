#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
"""Reads what scripts/match-under-load.sh left in its run folder and reports on the match.

    match_report.py RUN_DIR ENGINE_NAME

RUN_DIR holds, for each xboard instance k, games-k.pgn (the games), xboard-k.debug (xboard's
debug log, each line stamped with milliseconds since xboard started) and polyglot-k.log
(polyglot's log, each line stamped with seconds since the epoch). ENGINE_NAME is the name the
measured engine gives itself ("id name"); xboard may shorten it in the games.

Every move of the engine is timed twice on the wall:
  - at xboard: from the line that set it thinking (">first : go", or ">first : usermove"
    outside force mode) to its "move" line, held against the "time" xboard sent just before
    (its own clock, in centiseconds);
  - at the engine's pipe: from polyglot's "go wtime W btime B" to the engine's "bestmove",
    held against the mover's own clock in that go line.
A share is the move's wall time over that clock. The target is half the clock plus 25 ms.

Exit status: 0 when every game finished and the engine lost none on time (a flag fall scored a
draw against a bare king counts too), made no illegal move and did not crash; 1 otherwise; 2
when the folder cannot be read.
"""
import glob
import os
import re
import sys

SLACK_MS = 25.0

TAG = re.compile(r'^\[(\w+) "(.*)"\]\s*$')
COMMENT = re.compile(r"\{([^}]*)\}")
RESULT_AT_END = re.compile(r"(1-0|0-1|1/2-1/2|\*)\s*$")


def read_games(path):
    """The games of one PGN file: a list of (tags, movetext)."""
    games, tags, text = [], {}, []
    with open(path, errors="replace") as f:
        for line in f:
            m = TAG.match(line)
            if m:
                if text:
                    games.append((tags, " ".join(text)))
                    tags, text = {}, []
                tags[m.group(1)] = m.group(2)
            elif line.strip():
                text.append(line.strip())
    if tags or text:
        games.append((tags, " ".join(text)))
    return games


def classify(tags, movetext, engine):
    """What one game says about the engine: a dict of its side, score and how it ended."""
    white, black = tags.get("White", ""), tags.get("Black", "")

    def is_engine(player):  # xboard may shorten a long name
        return bool(player) and (engine.startswith(player) or player.startswith(engine))

    side = "white" if is_engine(white) else "black" if is_engine(black) else None
    result = tags.get("Result", "*")
    m = RESULT_AT_END.search(movetext)
    if m:
        result = m.group(1)
    # The comment just before the result says why the game ended; comments after moves are
    # the engines' thinking output ("+0.12/8 0.3").
    comments = COMMENT.findall(movetext)
    reason = ""
    tail = movetext[: m.start()].rstrip() if m else movetext.rstrip()
    if tail.endswith("}") and comments:
        reason = comments[-1].strip()
    low = reason.lower()

    loser = None  # "white" or "black"
    if result == "1-0":
        loser = "black"
    elif result == "0-1":
        loser = "white"

    # Whose flag fell. "White wins on time" means black's fell; xboard still scores it a draw
    # when the side with time left has a bare king ("... on time but bare king").
    flagged = set()
    for m_win in re.finditer(r"\b(white|black) wins on time", low):
        flagged.add("black" if m_win.group(1) == "white" else "white")
    for m_lost in re.finditer(r"\b(white|black)(?:'s flag fell| loses on time| lost on time)", low):
        flagged.add(m_lost.group(1))
    if "both flags fell" in low:
        flagged |= {"white", "black"}
    if not flagged and ("on time" in low or "time forfeit" in low) and loser is not None:
        flagged.add(loser)
    # xboard writes "Xboard: Forfeit due to illegal move ..." or "... invalid move ..." when a
    # program plays a move it rejects, and "False illegal-move claim" when a program claims the
    # other played an illegal one: in both the loser is the one at fault.
    illegal = ("illegal" in low or "invalid move" in low) and loser is not None
    crash = "exited unexpectedly" in low or "exits unexpectedly" in low or "xboard exit" in low \
        or "terminated" in low or result == "*"

    if side is None:
        score = None
    elif result == "1/2-1/2":
        score = 0.5
    elif loser is None:
        score = None
    else:
        score = 0.0 if loser == side else 1.0
    return {"side": side, "result": result, "reason": reason, "score": score,
            "engine_lost_on_time": side in flagged,
            "opponent_lost_on_time": bool(flagged - {side}),
            "engine_flag_scored_draw": side in flagged and result == "1/2-1/2",
            "engine_illegal": illegal and loser == side,
            "opponent_illegal": illegal and loser is not None and loser != side,
            "crash": crash}


XB_LINE = re.compile(r"(\d+) ([<>])first : (.*)")


def xboard_moves(path):
    """(game number in this file, wall ms, own clock ms) for each move of the first engine, and
    the same for each time it was still thinking when the game ended (a flag fell)."""
    moves, cut = [], []
    game = 0
    force = True
    clock_ms = None
    started = None
    with open(path, errors="replace") as f:
        for raw in f:
            # A line may hold two stamped pieces when xboard's writes interleave
            # ("usermove 669 >first : c7c5"); each piece is taken on its own.
            for m in XB_LINE.finditer(raw):
                stamp, way, text = int(m.group(1)), m.group(2), m.group(3).strip()
                if way == ">":
                    word = text.split(" ", 1)[0]
                    if word == "new":
                        game += 1
                        force, started = True, None
                    elif word == "force" or word == "result":
                        if word == "result" and started is not None and clock_ms:
                            cut.append((game, stamp - started, clock_ms))
                        force, started = True, None
                    elif word == "time":
                        try:
                            clock_ms = int(text.split()[1]) * 10
                        except (IndexError, ValueError):
                            clock_ms = None
                    elif word == "go":
                        force, started = False, stamp
                    elif word == "usermove" and not force:
                        started = stamp
                else:
                    if text.startswith("move ") and started is not None and clock_ms:
                        moves.append((game, stamp - started, clock_ms))
                        started = None
    return moves, cut


PG_LINE = re.compile(r"^(\d+\.\d+) (\S+): (.*)$")


def side_to_move(position):
    """'w' or 'b' for a UCI position line."""
    words = position.split()
    first = words[3] if len(words) > 3 and words[1] == "fen" else "w"
    n = len(words) - words.index("moves") - 1 if "moves" in words else 0
    return first if n % 2 == 0 else ("b" if first == "w" else "w")


def polyglot_moves(path):
    """(wall ms, own clock ms) for each go ... bestmove of the engine behind polyglot, and for
    each search the client stopped, from go to the stop."""
    moves, cut = [], []
    position = "position startpos"
    go_at = clock_ms = None
    stopped = False
    with open(path, errors="replace") as f:
        for line in f:
            m = PG_LINE.match(line)
            if not m:
                continue
            stamp, who, text = float(m.group(1)), m.group(2), m.group(3).strip()
            if who == "Adapter->Engine":
                if text.startswith("position "):
                    position = text
                elif text.startswith("go") and "ponder" not in text and "infinite" not in text:
                    words = text.split()
                    own = "wtime" if side_to_move(position) == "w" else "btime"
                    clock_ms = int(words[words.index(own) + 1]) if own in words else None
                    go_at, stopped = stamp, False
                elif text == "stop" and go_at is not None and not stopped:
                    stopped = True
                    if clock_ms:
                        cut.append(((stamp - go_at) * 1000.0, clock_ms))
            elif who == "Engine->Adapter" and text.startswith("bestmove") and go_at is not None:
                if clock_ms and not stopped:  # a search stopped by the client is no move on the clock
                    moves.append(((stamp - go_at) * 1000.0, clock_ms))
                go_at = None
    return moves, cut


def pipe_faults(path):
    """(illegal moves polyglot caught from the engine, the engine's ends before it was asked to
    quit: end of its output or a signal) in one polyglot log."""
    illegal = ended = 0
    quitting = False
    with open(path, errors="replace") as f:
        for line in f:
            if "POLYGLOT ILLEGAL MOVE" in line:
                illegal += 1
            elif "Adapter->Engine: quit" in line:
                quitting = True
            elif "terminated with signal" in line or ("Engine->Adapter: EOF" in line and not quitting):
                ended += 1
    return illegal, ended


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    run, engine = sys.argv[1], sys.argv[2]
    pgns = sorted(glob.glob(os.path.join(run, "games-*.pgn")))
    if not pgns:
        print(f"no games in {run}", file=sys.stderr)
        return 2

    games = []
    for p in pgns:
        for tags, text in read_games(p):
            games.append((os.path.basename(p), tags, classify(tags, text, engine)))
    wins = sum(1 for _, _, g in games if g["score"] == 1.0)
    draws = sum(1 for _, _, g in games if g["score"] == 0.5)
    losses = sum(1 for _, _, g in games if g["score"] == 0.0)
    unknown = [g for _, _, g in games if g["score"] is None]

    def count(key):
        return sum(1 for _, _, g in games if g[key])

    print(f"engine: {engine}")
    print(f"games: {len(games)}   engine: +{wins} ={draws} -{losses}"
          + (f"   unscored: {len(unknown)}" if unknown else ""))
    reasons = {}
    for _, _, g in games:
        reasons[g["reason"] or "(none)"] = reasons.get(g["reason"] or "(none)", 0) + 1
    for r, n in sorted(reasons.items(), key=lambda x: -x[1]):
        print(f"  {n:3d} x {r}")
    drawn = count("engine_flag_scored_draw")
    print(f"losses on time (flag fell): engine {count('engine_lost_on_time')}"
          + (f" ({drawn} of them scored a draw: bare king)" if drawn else "")
          + f", opponent {count('opponent_lost_on_time')}")
    print(f"illegal moves (or false illegal-move claims): engine {count('engine_illegal')}, "
          f"opponent {count('opponent_illegal')}")
    pipe_illegal = pipe_ended = 0
    for p in sorted(glob.glob(os.path.join(run, "polyglot-*.log"))):
        illegal, ended = pipe_faults(p)
        pipe_illegal += illegal
        pipe_ended += ended
    print(f"illegal moves polyglot caught from the engine: {pipe_illegal}")
    print(f"crashes or unfinished games: {count('crash')}; the engine ending unasked "
          f"(polyglot's logs): {pipe_ended}")

    def report(label, moves, cut, cut_label):
        if not moves:
            print(f"{label}: no moves found")
            return
        worst = max(moves, key=lambda m: m[-2] / m[-1])
        over = [m for m in moves if m[-2] > m[-1] / 2 + SLACK_MS]
        over_clock = [m for m in moves if m[-2] > m[-1]]
        print(f"{label}: {len(moves)} moves, largest share of the own clock "
              f"{worst[-2] / worst[-1]:.2f} ({worst[-2]:.0f} ms of {worst[-1]} ms), "
              f"{len(over)} over half the clock + {SLACK_MS:.0f} ms, "
              f"{len(over_clock)} over the whole clock")
        if cut:
            longest = max(cut, key=lambda m: m[-2] / m[-1])
            print(f"  {cut_label}: {len(cut)}, the longest {longest[-2]:.0f} ms of "
                  f"{longest[-1]} ms ({longest[-2] / longest[-1]:.2f} of the clock)")

    xb, xb_cut = [], []
    for p in sorted(glob.glob(os.path.join(run, "xboard-*.debug"))):
        moves, cut = xboard_moves(p)
        xb += moves
        xb_cut += cut
    pg, pg_cut = [], []
    for p in sorted(glob.glob(os.path.join(run, "polyglot-*.log"))):
        moves, cut = polyglot_moves(p)
        pg += moves
        pg_cut += cut
    report("engine moves timed at xboard", xb, xb_cut,
           "still thinking when the game ended (its flag fell, or the game was ended)")
    report("engine moves timed at its pipe (go to bestmove)", pg, pg_cut,
           "searches the client stopped (timed from go to stop)")

    bad = (count("engine_lost_on_time") + count("engine_illegal") + count("crash") + len(unknown)
           + pipe_illegal + pipe_ended)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
