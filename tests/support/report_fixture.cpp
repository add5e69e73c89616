// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "report_fixture.h"

#include "board_fixture.h"

namespace valmo::testing {

// Packs moves from four-character coordinate text, reading the target square from the third
// character on, and strings them into lines; ReportTest resets the shared search_state around each
// test, so records do not carry over.
Move move_of(const char* squares, unsigned kind, unsigned captured, unsigned piece) {
  return make_move_word(captured, kind, unsigned(square_of(squares)), unsigned(square_of(squares + 2)), piece);
}

PvLine line_of(std::initializer_list<Move> moves, int32_t score) {
  PvLine line{};
  for (const Move m : moves) line.moves[line.length++] = m;
  line.score_move = score;
  return line;
}

void ReportTest::SetUp() { search_state = SearchState{}; }
void ReportTest::TearDown() { search_state = SearchState{}; }

}  // namespace valmo::testing
