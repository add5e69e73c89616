// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/search_lines.h"

#include <cstring>
#include <string_view>

#include "io/clock.h"
#include "io/conversation.h"
#include "io/output.h"
#include "uci/words.h"

namespace valmo {

InputAnswer valmo_search_line(Hash& table, LineRead read, const char* line) {
  if (read != LineRead::LINE) return InputAnswer::ENDED;
  if (std::strcmp(line, "quit") == 0) {
    write_out("Valmo: quit command. I am terminated.\n");
    free_hash_and_end(table, 1);
  }
  if (std::strcmp(line, "stop") == 0) return InputAnswer::STOP;
  // Matched by its beginning, as the command loop matches it; the search goes on.
  if (std::strncmp(line, "isready", 7) == 0) write_out(READY_REPLY);
  return InputAnswer::NOTHING;
}

void drop_long_line_noted() {
  drop_long_line();
  write_notice(write_info_string_notice, "a line of 65534 characters or more was dropped");
}

InputAnswer standard_search_line(Hash& table, LineRead read, const char* line) {
  if (read == LineRead::TOO_LONG) {
    drop_long_line_noted();
    return InputAnswer::NOTHING;
  }
  if (read != LineRead::LINE) return InputAnswer::ENDED;
  const std::string_view word = first_word(line);
  if (word == "quit") free_hash_and_end(table, 0);
  if (word == "stop") return InputAnswer::STOP;
  if (word == "ponderhit") return InputAnswer::PONDERHIT;
  if (word == "isready") write_out(STANDARD_READY_REPLY);
  return InputAnswer::NOTHING;
}

namespace {

// A line the reader already holds is taken first: it may have arrived in the same read as the
// go line. A line still arriving is kept until its newline comes; the search goes on.
template <typename Host, InputAnswer (*answer)(Hash&, LineRead, const char*)>
InputAnswer look_at_input(void* context) {
  Host& host = *static_cast<Host*>(context);
  size_t length = 0;
  const LineRead read = read_line_polling(host.line.text, length);
  if (read == LineRead::NONE) return InputAnswer::NOTHING;
  if (read == LineRead::END) return InputAnswer::ENDED;
  return answer(host.table, read, host.line.text);
}

void valmo_currmove(void*, const CurrentMoveReport& r) { print_currmove(r.move, r.number, r.depth); }

void valmo_root_move(void* context, const RootMoveReport& r) {
  print_root_info(static_cast<ValmoHost*>(context)->shown, r.side_to_move, *r.line, r.root_nodes, r.depth, r.score);
}

void valmo_iteration(void*, const IterationReport& r) {
  print_iteration_info(r.side_to_move, *r.line, r.nps, r.depth, r.score, r.node_difference);
}

// GUIs show "info currmove" lines; tournament logs drown in them. The standard form writes them
// only for moves that are searched (none after a stop) and only after the first second.
constexpr int64_t CURRMOVE_AFTER_MICROS = 1000000;

SearchProgress progress(const StandardHost& host, uint64_t nodes) {
  return {nodes, (wall_time_micros() - host.go_micros) / 1000, int32_t(host.table.hashfull())};
}

// The estimate of a score (white's view) for the side to move, when the lines carry one.
const WinDrawLoss* estimate(const StandardHost& host, Side side, int32_t score, WinDrawLoss& out) {
  if (!host.shows_wdl) return nullptr;
  out = wdl_from(side == WHITE ? score : -score, host.material);
  return &out;
}

void standard_currmove(void* context, const CurrentMoveReport& r) {
  const StandardHost& host = *static_cast<StandardHost*>(context);
  if (!r.stopped && wall_time_micros() - host.go_micros >= CURRMOVE_AFTER_MICROS)
    print_currmove(r.move, r.number, r.depth);
}

// A line when a root move after the first becomes best.
void standard_root_move(void* context, const RootMoveReport& r) {
  const StandardHost& host = *static_cast<StandardHost*>(context);
  WinDrawLoss wdl;
  if (r.improved && r.root_nodes > 1)
    print_root_info_standard(r.side_to_move, *r.line, progress(host, r.searched_nodes), r.depth, r.score,
                             estimate(host, r.side_to_move, r.score, wdl));
}

// Each line names its place when more than one is shown.
void standard_iteration(void* context, const IterationReport& r) {
  const StandardHost& host = *static_cast<StandardHost*>(context);
  if (r.index >= host.shown_lines) return;
  WinDrawLoss wdl;
  print_iteration_info_standard(r.side_to_move, *r.line, r.depth, r.score, progress(host, r.searched_nodes),
                                r.lower_bound, host.shown_lines > 1 ? r.index + 1 : 0,
                                estimate(host, r.side_to_move, r.score, wdl));
}

}  // namespace

SearchHost ValmoHost::record() {
  return {this, write_plain_notice, look_at_input<ValmoHost, valmo_search_line>, valmo_currmove, valmo_root_move,
          valmo_iteration};
}

SearchHost StandardHost::record() {
  return {this, write_info_string_notice, look_at_input<StandardHost, standard_search_line>, standard_currmove,
          standard_root_move, standard_iteration};
}

}  // namespace valmo
