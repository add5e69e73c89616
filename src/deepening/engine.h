// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The engine record: all that one engine keeps from command to command, the position, the game
// that led to it, the search records and the transposition table. Each command loop owns one
// and hands it down; the tools and the tests build their own. The records point to the table
// and to the game history of their own engine, so an engine is never copied.
#pragma once

#include <cstdio>

#include "board/bitboard.h"
#include "deepening/self_test.h"
#include "hash/hash.h"
#include "search/records.h"

namespace valmo {

struct Engine {
  Bitboard board;
  GameHistory history{};
  Hash table;
  SearchState search{};
  std::FILE* trace = nullptr;  // the trace file while a search runs

  Engine() {
    clear_board(board);
    search.table = &table;
    search.key_history.game = &history;
  }
  ~Engine() {
    table.free_hash();
    close_trace_file(trace);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
};

}  // namespace valmo
