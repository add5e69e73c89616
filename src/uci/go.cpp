// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/go.h"

#include <cstring>
#include <string_view>

#include "board/legal_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "hash/hash.h"
#include "io/clock.h"
#include "io/conversation.h"
#include "io/output.h"
#include "io/program_end.h"
#include "search/interrupt.h"
#include "uci/numbers.h"
#include "uci/search_lines.h"
#include "uci/wdl.h"
#include "uci/words.h"

namespace valmo {

namespace {

// Where a keyword's value starts, or npos when the keyword is absent.
size_t value_start(std::string_view line, std::string_view keyword) {
  const size_t at = line.find(keyword);
  return at == std::string_view::npos ? at : at + keyword.size() + 1;
}

// The value runs to the end of the line.
int32_t value_to_end(std::string_view line, size_t start) {
  return start >= line.size() ? 0 : parse_int(line.data() + start, line.size() - start);
}

// The value runs up to the next blank.
int32_t value_to_blank(std::string_view line, size_t start) {
  if (start >= line.size()) return 0;
  size_t end = line.find(' ', start);
  if (end == std::string_view::npos) end = line.size();
  return parse_int(line.data() + start, end - start);
}

// The words that end the move list of "searchmoves".
constexpr std::string_view GO_WORDS[] = {"wtime", "btime",    "winc",     "binc",   "movestogo",  "depth",
                                         "nodes", "mate",     "movetime", "infinite", "ponder", "searchmoves"};

bool is_go_word(std::string_view word) {
  for (const std::string_view w : GO_WORDS)
    if (word == w) return true;
  return false;
}

}  // namespace

void read_searchmoves(const Bitboard& position, const char* text, size_t length, GoLimits& g) {
  const std::string_view line(text, length);
  size_t at = line.find("searchmoves");
  if (at == std::string_view::npos) return;
  at += 11;
  // The legal moves of the position, with their text.
  Bitboard b = position;
  MoveList list;
  generate_all(list, b);
  Move legal[256];
  const unsigned legal_count = legal_moves(b, list, legal);
  bool any_given = false;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    size_t end = at;
    while (end < line.size() && !is_blank(line[end])) ++end;
    const std::string_view word(line.data() + at, end - at);  // at <= end <= the line's size
    at = end;
    if (word.empty() || is_go_word(word)) break;
    any_given = true;
    for (unsigned i = 0; i < legal_count; ++i) {
      TextLine move;
      append_move(move, legal[i]);
      if (std::string_view(move.data(), move.size()) != word) continue;
      bool listed = false;
      for (unsigned k = 0; k < g.root_move_count; ++k) listed |= g.root_moves[k] == legal[i];
      if (!listed) g.root_moves[g.root_move_count++] = legal[i];
    }
  }
  if (any_given && g.root_move_count == 0)
    write_notice(write_info_string_notice, "searchmoves names no legal move: all moves are searched");
}

GoLimits parse_go_limits(const char* text, size_t length) {
  const std::string_view line(text, length);
  constexpr size_t npos = std::string_view::npos;
  GoLimits g;
  g.infinite = line.find("infinite") != npos;
  if (const size_t at = value_start(line, "depth"); at != npos) g.depth = value_to_end(line, at);
  if (const size_t at = value_start(line, "movetime"); at != npos) g.movetime = value_to_end(line, at) / 1000.0;
  if (const size_t at = value_start(line, "movestogo"); at != npos) g.movestogo = value_to_end(line, at);
  if (const size_t at = value_start(line, "wtime"); at != npos) g.wtime = value_to_blank(line, at) / 1000.0;
  if (const size_t at = value_start(line, "btime"); at != npos) g.btime = value_to_blank(line, at) / 1000.0;
  if (const size_t at = value_start(line, "winc"); at != npos) g.winc = value_to_blank(line, at) / 1000.0;
  if (const size_t at = value_start(line, "binc"); at != npos) g.binc = value_to_blank(line, at) / 1000.0;
  return g;
}

GoLimits parse_standard_go_limits(const char* text, size_t length) {
  const std::string_view line(text, length);
  constexpr size_t npos = std::string_view::npos;
  GoLimits g = parse_go_limits(text, length);
  if (const size_t at = value_start(line, "nodes"); at != npos) g.nodes = value_to_blank(line, at);
  if (const size_t at = value_start(line, "mate"); at != npos) {
    // Mate in N moves of the side to move ends on its Nth move, ply 2N - 1; past the deepest
    // iteration (50) the limit is that iteration.
    const int32_t moves = value_to_blank(line, at);
    const int32_t plies = moves < 1 ? 1 : moves > 25 ? 50 : 2 * moves - 1;
    if (!g.depth_given() || plies < int32_t(uint8_t(g.depth))) g.depth = plies;
  }
  g.ponder = line.find("ponder") != npos;
  // Every clock on the line is a clock, whatever its value (-1000, the "not given" of the
  // plain reading, too).
  g.wtime_given = line.find("wtime") != npos;
  g.btime_given = line.find("btime") != npos;
  g.wall_time = true;
  if (g.no_limit() && !g.nodes_given() && !g.wtime_given && !g.btime_given) g.infinite = true;
  g.until_stop = g.infinite;
  return g;
}

void weaken(GoLimits& g, const StrengthLevel& level, StrengthRandom& random) {
  // A node limit of the line's own is answered at once, without the pacing hold.
  g.choice.pace = !g.nodes_given();
  if (level.nodes > 0 && (!g.nodes_given() || uint64_t(g.nodes) > level.nodes)) g.nodes = int64_t(level.nodes);
  if (level.lines > g.lines) {
    g.shown_lines = g.lines;  // the lines asked for are shown; the others are only to choose from
    g.lines = level.lines;
  }
  g.choice.on = level.lines > 1;
  g.choice.temperature = level.temperature;
  g.choice.max_loss = level.max_loss;
  g.choice.random = random.next();
}

void standard_go(Bitboard& board, const char* line, size_t length, StandardOptions& options) {
  search_state.guards.go_wall_micros = wall_time_micros();
  GoLimits g = parse_standard_go_limits(line, length);
  g.move_overhead = options.move_overhead_ms / 1000.0;
  g.lines = uint8_t(options.lines);
  read_searchmoves(board, line, length, g);
  if (options.limit_strength) weaken(g, strength_level(options.elo), options.random);
  hash_table.new_search_hash();
  search_state.line_handler = standard_search_line;
  Reporter reporter = STANDARD_REPORTER;
  if (options.show_wdl) reporter.wdl = estimate_wdl;
  iterative_deepening(search_state, board, g, reporter);
}

void parse_go(Bitboard& board, const char* line, size_t length) {
  search_state.guards.go_wall_micros = wall_time_micros();
  const GoLimits g = parse_go_limits(line, length);
  if (g.no_limit()) {
    write_out("Valmo: illegal go command. I am terminated.\n");
    free_hash_and_end(1);
  }
  hash_table.new_search_hash();
  search_state.line_handler = valmo_search_line;
  iterative_deepening(search_state, board, g, VALMO_REPORTER);
}

}  // namespace valmo
