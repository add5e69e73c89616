// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Fuzz targets: arbitrary bytes go to a command loop as lines, valmo's or valmo-uci's. Every
// position the input sets up is checked (board invariants, every generated move made and taken
// back, the incremental key, the legal moves against the independent rules checker, a
// quiescence search), and every "bestmove" must name a legal move of its position. valmo-uci's
// lines must keep the common form, and its infinite and pondering searches must not name their
// move before the line that allows it ("stop", or "ponderhit" when only pondering) or the end
// of the input. The ways out of the process become an exception, so "quit" and the fatal lines
// end one input, not the fuzzer.
//
// Every search's output must be free of self-test lines, and its bestmove must be the move of
// the line it reported last (valmo-uci's best line, "multipv 1"), unless a weakened search may
// have chosen another.
//
// "go" and "setoption" lines are parsed as they came, then rewritten so that one input stays
// fast: a search runs at most 3 plies (later ones in an input 1 ply), its clocks, increments
// and move time at most a tenth of a second (so that the time plan, its stops and a weakened
// search's pacing run as on a real clock), and the table at most 4 MB.
// The fuzz builds poll every 201st horizon entry (VALMO_POLL_INTERVAL), so that these small
// searches read the lines after their go line as a running search reads them.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "fuzz_target.h"
#include "hash/hash.h"
#include "io/input.h"
#include "io/output.h"
#include "io/program_end.h"
#include "rules.h"
#include "search/interrupt.h"
#include "search/records.h"
#include "search/search.h"
#include "uci/command_loop.h"
#include "uci/go.h"
#include "uci/numbers.h"
#include "uci/search_lines.h"
#include "uci/standard_loop.h"
#include "uci/strength.h"

namespace valmo {
namespace {

namespace rules = testing::rules;

struct Ended {
  int status;
};

[[noreturn]] void throw_end(int status) { throw Ended{status}; }

std::string output;
void capture(const char* data, size_t size) { output.append(data, size); }

[[noreturn]] void finding(const char* what, std::string_view line) {
  const size_t shown = output.size() < 3000 ? output.size() : 3000;
  std::fprintf(stderr, "FINDING: %s\nline: %.*s\noutput of the line (last %zu bytes):\n%s\n", what,
               int(line.size() < 300 ? line.size() : 300), line.data(), shown,
               output.substr(output.size() - shown).c_str());
  std::abort();
}

bool starts_with(std::string_view s, std::string_view w) { return s.substr(0, w.size()) == w; }

// ---- the board ----

void check_invariants(const Bitboard& b, std::string_view line) {
  uint64_t white = 0, black = 0;
  if (b.white_piece[0] || b.black_piece[0]) finding("piece set 0 is not empty", line);
  for (int t = 1; t <= 6; ++t) {
    if (white & b.white_piece[t] || black & b.black_piece[t]) finding("piece sets overlap", line);
    white |= b.white_piece[t];
    black |= b.black_piece[t];
  }
  if (white != b.all_white_piece || black != b.all_black_piece || (white & black) ||
      b.all_piece != (white | black))
    finding("colour sets do not match the piece sets", line);
  for (int s = 0; s < 64; ++s) {
    const uint64_t bit = uint64_t(1) << s;
    const unsigned w = b.white_name_from_coord[s], k = b.black_name_from_coord[s];
    if (w > 6 || k > 6) finding("square table holds no piece code", line);
    if ((w != 0) != bool(white & bit) || (w && !(b.white_piece[w] & bit))) finding("white square table", line);
    if ((k != 0) != bool(black & bit) || (k && !(b.black_piece[k] & bit))) finding("black square table", line);
  }
  if (b.colour_move > 1) finding("side to move is not 0 or 1", line);
}

// Every field make and unmake keep. The search recomputes material and key on entry (the key
// of a board set up before the latest "uci" was drawn from the old keys).
bool same_position(const Bitboard& a, const Bitboard& b, bool with_material_and_key) {
  if (a.all_piece != b.all_piece || a.all_white_piece != b.all_white_piece || a.all_black_piece != b.all_black_piece)
    return false;
  if (std::memcmp(a.white_piece, b.white_piece, sizeof a.white_piece) ||
      std::memcmp(a.black_piece, b.black_piece, sizeof a.black_piece) ||
      std::memcmp(a.white_name_from_coord, b.white_name_from_coord, 64) ||
      std::memcmp(a.black_name_from_coord, b.black_name_from_coord, 64))
    return false;
  if (a.colour_move != b.colour_move || a.taking_passage_yes != b.taking_passage_yes ||
      a.taking_passage_x != b.taking_passage_x || a.taking_passage_y != b.taking_passage_y ||
      a.castling_Q != b.castling_Q || a.castling_K != b.castling_K || a.castling_q != b.castling_q ||
      a.castling_k != b.castling_k)
    return false;
  return !with_material_and_key ||
         (a.hash_key == b.hash_key && a.value_white_material == b.value_white_material &&
          a.value_black_material == b.value_black_material);
}

std::string move_text(Move m) {
  std::string s;
  s += char('a' + (move_from(m) & 7));
  s += char('1' + (move_from(m) >> 3));
  s += char('a' + (move_to(m) & 7));
  s += char('1' + (move_to(m) >> 3));
  if (is_promotion(move_kind(m))) s += "xpnbrqk"[promoted_type(move_kind(m)) % 7];
  return s;
}

// The engine's legal moves: generated, made, kept when the own king is safe. Each is taken back
// and must leave the board exactly as it was; after make the incremental key must equal the key
// computed from scratch.
template <Side S>
std::vector<std::string> engine_legal_moves(Bitboard& b, std::string_view line) {
  MoveList list;
  generate_captures<S>(list, b);
  generate_quiet<S>(list, b);
  std::vector<std::string> legal;
  const Bitboard before = b;
  Bitboard keyed = b;  // a board set up before the latest "uci" carries a key of the old keys
  compute_hash_key(keyed);
  for (unsigned i = 0; i < list.move_count; ++i) {
    const Move m = list.moves[i];
    MoveUndo undo;
    make_move<S>(b, m, undo);
    if (!king_attacked<S>(b)) {
      legal.push_back(move_text(m));
      Bitboard scratch = b;
      compute_hash_key(scratch);
      if ((keyed.hash_key ^ move_key_change<S>(m, undo, b)) != scratch.hash_key)
        finding("incremental key differs from the key computed from scratch", line);
      check_invariants(b, line);
    }
    unmake_move<S>(b, m, undo);
    if (!same_position(before, b, true)) finding("make then unmake changed the board", line);
  }
  return legal;
}

std::vector<std::string> engine_legal_moves(Bitboard& b, std::string_view line) {
  return b.colour_move ? engine_legal_moves<WHITE>(b, line) : engine_legal_moves<BLACK>(b, line);
}

// The board as a FEN for the rules checker.
std::string fen_of(const Bitboard& b) {
  std::string f;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int s = rank * 8 + file;
      const unsigned w = b.white_name_from_coord[s], k = b.black_name_from_coord[s];
      if (!w && !k) {
        ++empty;
        continue;
      }
      if (empty) f += char('0' + empty);
      empty = 0;
      f += w ? "?PNBRQK"[w] : "?pnbrqk"[k];
    }
    if (empty) f += char('0' + empty);
    if (rank) f += '/';
  }
  f += b.colour_move ? " w " : " b ";
  std::string castling;
  if (b.castling_K) castling += 'K';
  if (b.castling_Q) castling += 'Q';
  if (b.castling_k) castling += 'k';
  if (b.castling_q) castling += 'q';
  f += castling.empty() ? "-" : castling;
  f += ' ';
  if (b.taking_passage_yes) {
    f += char('a' + b.taking_passage_x);
    f += char('1' + b.taking_passage_y);
  } else {
    f += '-';
  }
  return f + " 0 1";
}

bool same_moves(std::vector<std::string> a, std::vector<std::string> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// A quiescence search from the position, on a copy, with the records it writes put back.
void quiescence_probe(const Bitboard& b, std::string_view line) {
  Bitboard copy = b;
  compute_material(copy);
  const Bitboard before = copy;
  const PvLines saved = search_state.pv_lines;
  if (copy.colour_move) quiescence_white(search_state, copy, -INFINITE_SCORE, INFINITE_SCORE, 1, true);
  else quiescence_black(search_state, copy, -INFINITE_SCORE, INFINITE_SCORE, 1, true);
  search_state.pv_lines = saved;
  if (!same_position(before, copy, true) || copy.all_black_piece != before.all_black_piece)
    finding("the quiescence search left the board changed", line);
}

void check_position(Bitboard& b, std::string_view line) {
  check_invariants(b, line);
  const std::vector<std::string> legal = engine_legal_moves(b, line);
  if (const auto position = rules::Position::from_fen(fen_of(b))) {
    if (!same_moves(legal, rules::legal_moves(*position)))
      finding("the engine's legal moves differ from the rules checker's", line);
  } else if (b.white_piece[KING]) {
    finding("the engine accepted a position the rules checker refuses", line);
  }
  quiescence_probe(b, line);
}

// The move a bestmove line names: a legal move of the board, or "(none)" when it has none.
void check_named_move(Bitboard& b, const std::string& move, std::string_view line) {
  const std::vector<std::string> legal = engine_legal_moves(b, line);
  if (move == "(none)") {
    if (!legal.empty()) finding("bestmove (none) with legal moves", line);
    return;
  }
  if (std::find(legal.begin(), legal.end(), move) == legal.end()) finding("bestmove names an illegal move", line);
  if (const auto position = rules::Position::from_fen(fen_of(b)); position && !rules::is_legal(*position, move))
    finding("bestmove is illegal for the rules checker", line);
}

// The first move of the last line of `output` that begins with `head` and carries " pv ", or
// "" when there is none.
std::string last_line_move(std::string_view head, std::string_view also_not = {}) {
  std::string move;
  for (size_t at = 0; at < output.size();) {
    size_t nl = output.find('\n', at);
    if (nl == std::string::npos) nl = output.size();
    const std::string_view l = std::string_view(output).substr(at, nl - at);
    at = nl + 1;
    const size_t pv = l.find(" pv ");
    if (!starts_with(l, head) || pv == std::string_view::npos) continue;
    if (!also_not.empty() && l.find(also_not) != std::string_view::npos) continue;
    const std::string_view rest = l.substr(pv + 4);
    move = std::string(rest.substr(0, rest.find(' ')));
  }
  return move;
}

// No self-test finding in a search's output, and a bestmove that is the move of the line
// reported last (when one was).
void check_reported_move(const std::string& move, const std::string& reported, std::string_view line) {
  if (output.find("ERROR") != std::string::npos) finding("a self-test line in the search's output", line);
  if (!reported.empty() && move != reported) finding("bestmove is not the move of the line reported last", line);
}

// After a search: the board is back, and exactly one "bestmove" ends the output, naming a legal
// move, or "(none)" when there is none.
void check_search(Bitboard& b, const Bitboard& before, std::string_view line) {
  if (!same_position(before, b, false)) finding("the search left the board changed", line);
  Bitboard scratch = b;
  compute_hash_key(scratch);
  if (scratch.hash_key != b.hash_key) finding("the search left a key that is not the board's", line);
  const size_t at = output.rfind("bestmove ");
  const size_t end = at == std::string::npos ? at : output.find('\n', at);
  if (end == std::string::npos || (at > 0 && output[at - 1] != '\n'))
    finding("the search output has no bestmove line", line);
  if (output.find("bestmove ") != at) finding("more than one bestmove line", line);
  if (end + 1 != output.size()) finding("something follows bestmove", line);
  const std::string move = output.substr(at + 9, end - at - 9);
  check_named_move(b, move, line);
  check_reported_move(move, last_line_move("info  nps "), line);
}

// The lines of an input as the reader gives them, without their newlines: a last line without
// its newline counts, a line of LINE_CAPACITY characters or more ends valmo's input and is
// dropped whole by valmo-uci.
std::vector<std::string_view> lines_of(std::string_view data, Dialect dialect) {
  std::vector<std::string_view> lines;
  while (!data.empty()) {
    const size_t nl = data.find('\n');
    const std::string_view line = data.substr(0, nl);
    data.remove_prefix(nl == std::string_view::npos ? data.size() : nl + 1);
    if (line.size() > LINE_CAPACITY - 1) {
      if (dialect == Dialect::VALMO) break;
      continue;
    }
    lines.push_back(line);
  }
  return lines;
}

// valmo-uci's command word: the first word of the line up to its first NUL, blanks, tabs and
// carriage returns around it.
std::string_view standard_word(std::string_view line) {
  line = line.substr(0, line.find('\0'));
  const size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  line.remove_prefix(start);
  return line.substr(0, line.find_first_of(" \t\r"));
}

// ---- rewriting ----

// A go line with a limit becomes a search of at most `cap` plies; a line without a limit is
// passed on as it is, to end the input on the fatal path. An infinite search may stay one when
// few lines are left: it reads a line at every poll and stops when the input ends, which is how
// "stop" and "quit" reach a running search.
std::string rewrite_go(const Bitboard& b, std::string_view line, unsigned cap, bool may_run_infinite) {
  const GoLimits g = parse_go_limits(line.data(), line.size());
  const bool no_limit =
      uint8_t(g.depth) == 0xFF && g.wtime == -1.0 && g.btime == -1.0 && g.movetime == -1.0 && !g.infinite;
  if (no_limit) return std::string(line);
  if (may_run_infinite && uint8_t(g.depth) == 0xFF && g.infinite) return std::string(line);
  const Allotment a = allot(g, b.colour_move, search_state.key_history.game_key_last);
  // A short time on the clocks or the move time runs as it came: its processor-time limit (20
  // budgets) and the half-clock cap end it.
  if (uint8_t(g.depth) == 0xFF && !g.infinite && a.timed && a.time_budget <= 0.0025 &&
      (g.movetime_given() || (b.colour_move ? g.wtime : g.btime) <= 0.1))
    return std::string(line);
  unsigned depth;
  if (uint8_t(g.depth) != 0xFF) {
    if (a.depth_limit <= cap) return std::string(line);
    depth = cap;
  } else {
    depth = 1 + unsigned(line.size()) % cap;  // a time limit or infinite: some small depth
  }
  return "go depth " + std::to_string(depth);
}

// Milliseconds of a time on a go line, within the fuzzer's tenth of a second: a longer one is
// cut to its remainder (a time at or below zero stays).
int64_t short_millis(double seconds) {
  const int64_t ms = int64_t(seconds * 1000.0);
  return ms <= 100 ? ms : ms % 101;
}

// valmo-uci's go line: one with a depth within the cap and times within a tenth of a second
// stays as it is, and so may an infinite one without depth or ponder; every other becomes a
// search of a small depth that keeps its clocks and move time (cut short), what makes it wait
// for "stop" or "ponderhit", and its node limit.
std::string rewrite_standard_go(std::string_view line, unsigned cap, bool may_run_infinite) {
  const GoLimits g = parse_standard_go_limits(line.data(), line.size());
  const bool short_times = g.wtime <= 0.1 && g.btime <= 0.1 && g.winc <= 0.1 && g.binc <= 0.1 && g.movetime <= 0.1;
  if (g.depth_given() && uint8_t(g.depth) <= cap && short_times) return std::string(line);
  if (may_run_infinite && !g.depth_given() && g.until_stop && !g.ponder) return std::string(line);
  // A small node limit ends a search soon enough by itself: it keeps its depth, so that it cuts
  // iterations short as node limits do in games.
  const bool few_nodes = g.nodes_given() && g.nodes <= 50000;
  const unsigned depth = few_nodes ? (g.depth_given() ? uint8_t(g.depth) : 50)
                         : g.depth_given()    ? (uint8_t(g.depth) <= cap ? uint8_t(g.depth) : cap)
                                              : 1 + unsigned(line.size()) % cap;
  std::string r = "go depth " + std::to_string(depth);
  if (g.wtime_given) r += " wtime " + std::to_string(short_millis(g.wtime));
  if (g.btime_given) r += " btime " + std::to_string(short_millis(g.btime));
  if (g.winc != 0.0) r += " winc " + std::to_string(short_millis(g.winc));
  if (g.binc != 0.0) r += " binc " + std::to_string(short_millis(g.binc));
  if (g.movetime_given()) r += " movetime " + std::to_string(short_millis(g.movetime));
  if (g.until_stop) r += " infinite";
  if (g.ponder) r += " ponder";
  if (g.nodes_given()) r += " nodes " + std::to_string(g.nodes);
  return r;
}

// A table size above 4 MB becomes a size of 1 to 4 MB; zero (no resize) stays as it is.
std::string rewrite_setoption(std::string_view line) {
  const size_t at = line.find("Hash value");
  if (at == std::string_view::npos || at + 11 >= line.size()) return std::string(line);
  const int32_t value = parse_int(line.data() + at + 11, line.size() - at - 11);
  const unsigned megabytes = uint16_t(value);
  if (megabytes <= 4) return std::string(line);
  return "setoption name Hash value " + std::to_string(1 + megabytes % 4);
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// valmo-uci's "setoption name Hash value N" (the name in any case, blanks around it) with more
// than 4 MB becomes 1 to 4 MB.
std::string rewrite_standard_setoption(std::string_view line) {
  const size_t name = line.find(" name ");
  const size_t value = line.find(" value ");
  if (name == std::string_view::npos || value == std::string_view::npos || value < name + 6) return std::string(line);
  std::string_view id = line.substr(name + 6, value - name - 6);
  const size_t first = id.find_first_not_of(" \t\r");
  id = first == std::string_view::npos ? std::string_view() : id.substr(first, id.find_last_not_of(" \t\r") + 1 - first);
  if (!same_letters(id, "Hash")) return std::string(line);
  const unsigned megabytes = uint16_t(parse_int(line.data() + value + 7, line.size() - value - 7));
  if (megabytes <= 4) return std::string(line);
  return "setoption name Hash value " + std::to_string(1 + megabytes % 4);
}

// ---- valmo-uci's output ----

// Every line of valmo-uci is whole and keeps the common form: not empty, no blank at either
// end, single blanks, no carriage return.
void check_standard_form(std::string_view line) {
  if (!output.empty() && output.back() != '\n') finding("valmo-uci's output ends inside a line", line);
  for (size_t at = 0; at < output.size();) {
    const size_t nl = output.find('\n', at);
    const std::string_view out = std::string_view(output).substr(at, nl - at);
    if (out.empty() || out.front() == ' ' || out.back() == ' ' || out.find("  ") != std::string_view::npos ||
        out.find('\r') != std::string_view::npos)
      finding("a line of valmo-uci's output breaks the common form", line);
    at = nl + 1;
  }
}

// After valmo-uci's search: the board is back, and its one "bestmove" line, the last of the
// output, names a legal move, or "(none)" when there is none.
void check_standard_search(Bitboard& b, const Bitboard& before, std::string_view line) {
  if (!same_position(before, b, false)) finding("the search left the board changed", line);
  const size_t at = output.rfind("bestmove ");
  if (at == std::string::npos || (at > 0 && output[at - 1] != '\n') || output.find('\n', at) != output.size() - 1)
    finding("valmo-uci's search output does not end in a bestmove line", line);
  if (output.find("bestmove ") != at) finding("more than one bestmove line", line);
  const std::string named = output.substr(at + 9, output.size() - 1 - at - 9);
  const size_t blank = named.find(' ');
  const std::string move = named.substr(0, blank);
  check_named_move(b, move, line);
  const StandardOptions& o = standard_options();
  const bool may_choose = o.limit_strength && strength_level(o.elo).lines > 1;
  const std::string best_line = last_line_move("info ", " multipv ");
  const std::string first_line = last_line_move("info multipv 1 ");
  check_reported_move(move, may_choose ? std::string() : !best_line.empty() ? best_line : first_line, line);
  if (blank == std::string::npos) return;
  // " ponder P": a reply legal after the move.
  if (named.compare(blank, 8, " ponder ") != 0) {
    finding("bestmove's move is followed by something other than a ponder move", line);
    return;
  }
  if (auto position = rules::Position::from_fen(fen_of(b)); position && rules::play(*position, move) &&
                                                           !rules::is_legal(*position, named.substr(blank + 8)))
    finding("the ponder move is not legal after the bestmove", line);
}

char line_buffer[LINE_CAPACITY];

void run(Dialect dialect, const uint8_t* data, size_t size) {
  const bool standard = dialect == Dialect::STANDARD;
  reset_engine();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = lines_of(text, dialect);
  input_from_memory(text.data(), text.size());
  Bitboard board;
  clear_board(board);
  unsigned searches = 0;
  // Where the next line the loop reads may be found: exactly at `next` until the first search,
  // and at or after `earliest` once a search may have read lines of its own (equal lines make
  // the place uncertain from then on: the first that fits is taken). A search that names its
  // move only on "stop" (or "ponderhit") must have read up to such a line.
  size_t next = 0, earliest = 0;
  bool searched = false;
  try {
    if (standard) set_up_engine(board);
    for (;;) {
      size_t length = 0;
      const LineRead read = read_line_waiting(line_buffer, length);
      if (read == LineRead::TOO_LONG && standard) {
        drop_long_line_noted();
        continue;
      }
      if (read != LineRead::LINE) break;
      const std::string_view raw(line_buffer, length);
      if (searches == 0) {
        if (next >= lines.size() || lines[next] != raw) finding("the reader gave another line than the next", raw);
      } else {
        next = searched ? earliest : next;
        while (next < lines.size() && lines[next] != raw) ++next;
        if (next >= lines.size())
          finding(searched ? "a line was read after a search that should have held its bestmove until a later line"
                           : "the reader gave a line that is not in the input",
                  raw);
      }
      ++next;
      searched = false;
      // As the command loops read: a line ends at its first NUL byte.
      std::string_view line(line_buffer, std::strlen(line_buffer));
      std::string rewritten;
      const std::string_view word = standard ? standard_word(line) : line;
      const bool go = standard ? word == "go" : starts_with(line, "go");
      const bool position = standard ? word == "position" : starts_with(line, "position");
      if (go) {
        // An infinite search reads a line at each poll until the input ends: a few are cheap.
        const bool few_left = lines.size() - next <= 64;
        const unsigned cap = searches < 4 ? 3 : 1;
        rewritten = standard ? rewrite_standard_go(line, cap, few_left) : rewrite_go(board, line, cap, few_left);
        ++searches;
        line = rewritten;
      } else if (standard ? word == "setoption" : starts_with(line, "setoption")) {
        rewritten = standard ? rewrite_standard_setoption(line) : rewrite_setoption(line);
        line = rewritten;
      }
      const Bitboard before = board;
      output.clear();
      if (standard) dispatch_standard_command(board, line.data(), line.size());
      else dispatch_command(board, line.data(), line.size());
      if (standard) check_standard_form(line);
      if (go) {
        if (standard) check_standard_search(board, before, line);
        else check_search(board, before, line);
        searched = true;
        earliest = next;
        const GoLimits g = standard ? parse_standard_go_limits(line.data(), line.size()) : GoLimits{};
        if (g.until_stop || g.ponder) {
          // Held until "stop", or "ponderhit" when only pondering: the search read such a line,
          // or the input ended.
          size_t release = earliest;
          for (; release < lines.size(); ++release) {
            const std::string_view w = standard_word(lines[release]);
            if (w == "stop" || (!g.until_stop && w == "ponderhit")) break;
          }
          earliest = release + 1;  // past the end when there is none: no line may follow
        }
      } else if (position) {
        check_position(board, line);
      }
    }
  } catch (const Ended& e) {
    if (e.status != (standard ? 0 : 1)) finding("the program ended with an unexpected status", "");
  }
  reset_engine();
}

}  // namespace

void fuzz_one_input(Dialect dialect, const uint8_t* data, size_t size) {
  static const bool ready = [] {
    set_output_sink(capture);
    set_exit_handler(throw_end);
    return true;
  }();
  (void)ready;
  run(dialect, data, size);
}

}  // namespace valmo

// The libFuzzer programs: valmo_fuzz drives valmo's loop, valmo_uci_fuzz valmo-uci's.
#ifdef VALMO_FUZZ_DIALECT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  valmo::fuzz_one_input(valmo::Dialect::VALMO_FUZZ_DIALECT, data, size);
  return 0;
}
#endif
