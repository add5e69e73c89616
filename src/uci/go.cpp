// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/go.h"

#include <cstring>
#include <string_view>

#include "board/legal_move.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/zobrist.h"
#include "hash/hash.h"
#include "io/clock.h"
#include "io/conversation.h"
#include "io/output.h"
#include "io/program_end.h"
#include "deepening/self_test.h"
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

// The words of a go line in the standard form, one after another, each with the number the
// word after it reads as (0 when there is none).
class GoWords {
 public:
  explicit GoWords(std::string_view line) : line_(line) { next(); }
  bool done() const { return word_.empty(); }
  std::string_view word() const { return word_; }
  int32_t value() const { return after_.empty() ? 0 : parse_int(after_.data(), after_.size()); }
  void next() {
    word_ = take();
    const size_t at = at_;
    after_ = take();
    at_ = at;
  }

 private:
  // The next word from at_ on, at_ moved past it; empty at the end of the line.
  std::string_view take() {
    while (at_ < line_.size() && is_blank(line_[at_])) ++at_;
    size_t end = at_;
    while (end < line_.size() && !is_blank(line_[end])) ++end;
    const std::string_view w(line_.data() + at_, end - at_);  // at_ <= end <= the line's size
    at_ = end;
    return w;
  }

  std::string_view line_, word_, after_;
  size_t at_ = 0;
};

}  // namespace

void read_searchmoves(const Move* legal, unsigned legal_count, const char* text, size_t length, GoLimits& g) {
  const std::string_view line(text, length);
  size_t at = line.find("searchmoves");
  if (at == std::string_view::npos) return;
  at += 11;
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
  GoLimits g;
  bool mate_given = false;
  int32_t mate_moves = 0;
  // Word by word: a keyword counts only as a whole word, its value is the word after it, and of
  // a keyword given twice the first counts.
  std::string_view seen[sizeof GO_WORDS / sizeof GO_WORDS[0]];
  unsigned seen_count = 0;
  for (GoWords words(std::string_view(text, length)); !words.done(); words.next()) {
    const std::string_view w = words.word();
    if (!is_go_word(w)) continue;
    bool again = false;
    for (unsigned i = 0; i < seen_count; ++i) again |= seen[i] == w;
    if (again) continue;
    seen[seen_count++] = w;
    const int32_t v = words.value();
    if (w == "infinite") g.infinite = true;
    else if (w == "ponder") g.ponder = true;
    else if (w == "depth") g.depth = v;
    else if (w == "movetime") g.movetime = v / 1000.0;
    else if (w == "movestogo") g.movestogo = v;
    else if (w == "winc") g.winc = v / 1000.0;
    else if (w == "binc") g.binc = v / 1000.0;
    else if (w == "nodes") g.nodes = v;
    else if (w == "mate") mate_given = true, mate_moves = v;
    // Every clock on the line is a clock, whatever its value (-1000, the "not given" of the
    // plain reading, too).
    else if (w == "wtime") g.wtime = v / 1000.0, g.wtime_given = true;
    else if (w == "btime") g.btime = v / 1000.0, g.btime_given = true;
  }
  if (mate_given) {
    // Mate in N moves of the side to move ends on its Nth move, ply 2N - 1; past the deepest
    // iteration (50) the limit is that iteration.
    const int32_t plies = mate_moves < 1 ? 1 : mate_moves > 25 ? 50 : 2 * mate_moves - 1;
    if (!g.depth_given() || plies < int32_t(uint8_t(g.depth))) g.depth = plies;
  }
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

namespace {

bool contains(const Move* moves, unsigned count, Move m) {
  for (unsigned i = 0; i < count; ++i)
    if (moves[i] == m) return true;
  return false;
}

// The legal moves of the position, in the generator's order; their number.
unsigned legal_root_moves(const Bitboard& position, Move* legal) {
  Bitboard b = position;
  MoveList list;
  generate_all(list, b);
  return legal_moves(b, list, legal);
}

// Whether `move` is in the list and legal for the side to move; the board is played on.
bool play_listed(Bitboard& b, Move move, MoveUndo& undo) {
  MoveList list;
  generate_all(list, b);
  for (unsigned i = 0; i < list.move_count; ++i)
    if (list.moves[i] == move) return play_if_legal(b, list, uint8_t(i), undo);
  return false;
}

// The bestmove line: the best line's move when it is one of the legal root moves, else (no
// iteration ran) the first legal one the next iteration would search; "(none)" when there is
// no legal move (mate or stalemate at the root). With a table to look in (valmo-uci's), the
// reply to ponder on follows when there is one. The self-test of the best move's squares goes
// out before it when the client may stop reading at the bestmove line, after it otherwise.
void write_bestmove(const SearchState& st, const SearchResult& r, const Move* legal, unsigned legal_count,
                    NoticeWriter notice, bool bestmove_last, const Bitboard& root, Hash* ponder_table) {
  const PvLine& line = st.pv_lines.best_line;
  TextLine out;
  out.text("bestmove ");
  Move played = 0;
  if (legal_count == 0) {
    out.text("(none)");
  } else if (line.length > 0 && contains(legal, legal_count, line.moves[0])) {
    played = line.moves[0];
    append_move(out, played);
  } else {
    Move first = legal[0];
    for (unsigned i = 0; i < r.search_order.move_count; ++i)
      if (contains(legal, legal_count, r.search_order.moves[i])) {
        first = r.search_order.moves[i];
        break;
      }
    played = first;
    append_move(out, first);
  }
  if (ponder_table && played != 0) {
    const Move reply = ponder_reply(root, *ponder_table, played, line);
    if (reply != 0) append_move(out.text(" ponder "), reply);
  }
  out.text("\n");
  if (bestmove_last) check_best_squares(notice, line.moves[0], st.best_from, st.best_to);
  out.write();
  if (!bestmove_last) check_best_squares(notice, line.moves[0], st.best_from, st.best_to);
}

// The weakened choice among the lines of the last reported iteration.
void choose_weakened(SearchState& st, const SearchResult& r, const GoLimits::Choice& choice) {
  int32_t scores[MAX_LINES];
  for (unsigned k = 0; k < r.line_count; ++k)
    scores[k] = r.side_to_move == WHITE ? r.lines[k].score : -r.lines[k].score;
  const unsigned pick = choose_line(scores, r.line_count, choice);
  const PvLine& line = r.lines[pick].line;
  if (pick > 0 && line.length > 0) make_best(st, line, line.moves[0], nullptr);
}

}  // namespace

Move ponder_reply(const Bitboard& board, Hash& table, Move played, const PvLine& line) {
  Bitboard b = board;
  MoveUndo undo;
  if (!play_listed(b, played, undo)) return 0;
  Move reply = 0;
  if (line.length >= 2 && line.moves[0] == played) {
    reply = line.moves[1];
  } else {
    compute_hash_key(b);
    if (!table.p_hash_moves || !table.stored_move(b.hash_key, reply)) return 0;
  }
  return play_listed(b, reply, undo) ? reply : 0;
}

void wait_for_stop(StandardHost& host, bool until_stop, SearchResult& r) {
  for (;;) {
    size_t length = 0;
    const LineRead read = read_line_waiting(host.line.text, length);
    if (read == LineRead::END) return;
    const InputAnswer answer = standard_search_line(host.table, read, host.line.text);
    if (answer == InputAnswer::STOP) r.stopped_by_input = true;
    if (answer == InputAnswer::PONDERHIT && r.pondering) {
      r.pondering = false;
      r.origin_micros = wall_time_micros();
    }
    if (r.stopped_by_input || (!until_stop && !r.pondering)) return;
  }
}

void hold_until(StandardHost& host, int64_t micros, SearchResult& r) {
  while (!r.stopped_by_input && wall_time_micros() - r.origin_micros < micros) {
    size_t length = 0;
    const LineRead read = read_line_polling(host.line.text, length);
    if (read == LineRead::END) return;
    if (read == LineRead::NONE) {
      pause_micros(2000);  // 2 ms between looks at the input
    } else if (standard_search_line(host.table, read, host.line.text) == InputAnswer::STOP) {
      r.stopped_by_input = true;
    }
  }
}

void standard_go(Engine& engine, const char* line, size_t length, StandardOptions& options) {
  const int64_t go_micros = wall_time_micros();
  GoLimits g = parse_standard_go_limits(line, length);
  g.move_overhead = options.move_overhead_ms / 1000.0;
  g.lines = uint8_t(options.lines);
  Move legal[256];
  unsigned legal_count = legal_root_moves(engine.board, legal);
  read_searchmoves(legal, legal_count, line, length, g);
  if (options.limit_strength) weaken(g, strength_level(options.elo), options.random);
  engine.table.new_search_hash();

  TimePlan plan = plan_standard_time(g, engine.board.colour_move, engine.history.last);
  plan.origin_micros = go_micros;
  const SearchRequest request = search_request(g, plan, engine.board.colour_move, engine.history.last);
  const unsigned wanted = g.lines < 1 ? 1 : g.lines > MAX_LINES ? MAX_LINES : g.lines;
  StandardHost host{engine.table, go_micros, g.shown_lines > 0 && g.shown_lines < wanted ? g.shown_lines : wanted, {}};
  host.shows_wdl = options.show_wdl;
  host.material = material_count(engine.board);
  SearchResult result;
  iterative_deepening(engine, request, host.record(), result);

  if (!result.stopped_by_input && (g.until_stop || result.pondering)) wait_for_stop(host, g.until_stop, result);
  if (!result.pondering) {
    const int64_t hold = pacing_hold_micros(g, plan, engine.board.colour_move);
    if (hold > 0) hold_until(host, hold, result);
  }
  if (g.choice.on) choose_weakened(engine.search, result, g.choice);
  // The root moves of searchmoves are the legal moves the search could name.
  if (g.root_move_count > 0) {
    legal_count = g.root_move_count;
    for (unsigned i = 0; i < legal_count; ++i) legal[i] = g.root_moves[i];
  }
  write_bestmove(engine.search, result, legal, legal_count, write_info_string_notice, true, engine.board,
                 &engine.table);
}

void parse_go(Engine& engine, RootInfoMemory& shown, const char* line, size_t length) {
  const int64_t go_micros = wall_time_micros();
  const GoLimits g = parse_go_limits(line, length);
  if (g.no_limit()) {
    write_out("Valmo: illegal go command. I am terminated.\n");
    free_hash_and_end(engine.table, 1);
  }
  engine.table.new_search_hash();
  Move legal[256];
  const unsigned legal_count = legal_root_moves(engine.board, legal);
  TimePlan plan = plan_valmo_time(g, engine.board.colour_move, engine.history.last);
  plan.origin_micros = go_micros;
  const SearchRequest request = search_request(g, plan, engine.board.colour_move, engine.history.last);
  ValmoHost host{engine.table, shown, {}};
  SearchResult result;
  iterative_deepening(engine, request, host.record(), result);
  write_bestmove(engine.search, result, legal, legal_count, write_plain_notice, false, engine.board, nullptr);
}

}  // namespace valmo
