// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The transposition table: per position key the best move found there and a bound on its
// score, in two independent halves of one slot, each with its own lock, depth and age.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/move_list.h"
#include "board/types.h"

namespace valmo {

enum Bound : uint8_t { BOUND_EXACT = 1, BOUND_CUT = 2, BOUND_ALL = 3 };

struct HashEntry {
  uint32_t move_lock;  // high half of the key whose move is stored; 0 = empty
  Move move;
  uint8_t move_depth;  // remaining depth of the search that stored the move
  uint8_t move_age;
  uint32_t score_lock;  // high half of the key whose score is stored; 0 = empty
  int32_t score;        // white's point of view, as the search returned it
  uint8_t bound;
  uint8_t score_depth;
  uint8_t score_age;
};
static_assert(sizeof(HashEntry) == 24, "the table is sized for 24-byte entries");

class Hash {
 public:
  uint64_t index_mask = 0;             // entries - 1
  HashEntry* p_hash_moves = nullptr;   // null until "uci"
  uint8_t age = 0;                     // 0 after "uci"/"ucinewgame", then 1..251

  void init_hash();
  void resize_hash(int megabytes);
  void clear_hash();
  void free_hash();
  void new_search_hash();

  // The move stored for a key: false when the slot holds another key's move or none. Ends the
  // program when there is no entry array.
  bool stored_move(uint64_t key, Move& move);
  // The stored move of a key, when the list holds it, goes to index 0 (status 2; 1 when the
  // list does not hold it, unchanged when nothing is stored for the key).
  void look_hash_move(MoveList& list, uint64_t key, uint8_t ply, uint8_t& status);
  int32_t look_hash_score_white(uint64_t key, uint8_t ply, uint8_t depth, int32_t alpha, int32_t beta);
  int32_t look_hash_score_black(uint64_t key, uint8_t ply, uint8_t depth, int32_t alpha, int32_t beta);
  void save_best_hash_move(uint8_t index, uint64_t key, const MoveList& list, int32_t score, uint8_t bound,
                           uint8_t ply, uint8_t depth);
  void save_hash_score(uint32_t lock, int32_t score, uint8_t bound, uint8_t depth, uint64_t slot);

  // How full the current search has made the table, in per mille: of the first 1000 entries
  // (all of a smaller table), those whose move or score this search stored. Entries left from
  // earlier searches count as free, as they are for storing.
  unsigned hashfull() const;

  // Starts loading the slot of a key that will be probed soon (both cache lines it may span).
  void prefetch(uint64_t key) const {
    const char* slot = reinterpret_cast<const char*>(p_hash_moves + (key & index_mask));
    __builtin_prefetch(slot);
    __builtin_prefetch(slot + sizeof(HashEntry) - 1);
  }

  // Number of entries for a table of m megabytes: the largest power of two not above
  // m x 1048576 / 24.
  static uint64_t entries_for(unsigned megabytes);

 private:
  void allocate(uint64_t entries);
  [[noreturn]] static void missing_table(const char* line);
  bool untouched_ = true;  // nothing stored since the array was allocated zero-filled
};

extern Hash hash_table;

// Puts a move found in the list at index 0, shifting the entries before it up by one.
// status: 2 when found, 1 when not.
void move_to_front(MoveList& list, Move move, uint8_t& status);

// Releases the table's entry array and ends the program: "quit", and the fatal go line.
[[noreturn]] void free_hash_and_end(int status);

}  // namespace valmo
