// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "hash/hash.h"

#include <cstdlib>

#include "io/output.h"
#include "io/program_end.h"

namespace valmo {

// Keeps one global table of search results, indexed by the low bits of a position key and verified
// by its upper 32 bits. Each entry has a move half and a score half with their own lock, depth and
// age, so the two can come from different positions. The array must be allocated before lookups or
// saves, which otherwise end the program with a message. The age, advanced by new_search_hash,
// decides which entries may be replaced and which count as used.
Hash hash_table;

namespace {

// Windows-1251 texts, each followed by one blank: "nothing to release" and "no memory".
constexpr char NOTHING_TO_RELEASE[] =
    "\xEE\xF1\xE2\xEE\xE1\xEE\xE6\xE4\xE0\xF2\xFC\x20\xED\xE5\xF7\xE5\xE3\xEE\x20\n";
constexpr char NO_MEMORY[] = "\xEF\xE0\xEC\xFF\xF2\xE8\x20\xED\xE5\xF2\x20\n";

constexpr unsigned DEFAULT_ENTRIES = 32768;  // the 1 MB table

}  // namespace

// Finds the largest power of two that fits, with a floor of 2. If an entry took 24 bytes, 1 MB
// would hold 43690 and the result would be 32768.
uint64_t Hash::entries_for(unsigned megabytes) {
  const uint64_t limit = uint64_t(megabytes) * 1048576 / sizeof(HashEntry);
  uint64_t entries = 2;
  while (entries * 2 <= limit) entries *= 2;
  return entries;
}

// Callers use the array straight after this call, so they rely on end_program not returning.
void Hash::missing_table(const char* line) {
  write_out(line);
  end_program(1);
}

// Overwrites the pointer without releasing the old array, so callers run free_hash first. The
// count must be a power of two for the mask to work.
void Hash::allocate(uint64_t entries) {
  // The size is tested before the cast to size_t, which could cut the count short on a 32-bit
  // build.
  void* memory = entries <= SIZE_MAX / sizeof(HashEntry) ? std::calloc(size_t(entries), sizeof(HashEntry)) : nullptr;
  if (!memory) {
    write_out(NO_MEMORY);
    end_program(1);
  }
  p_hash_moves = static_cast<HashEntry*>(memory);
  index_mask = entries - 1;
  untouched_ = true;
}

void Hash::init_hash() {
  free_hash();
  allocate(DEFAULT_ENTRIES);
}

// Needs an existing array, so init_hash has to come first. Old entries are not carried over.
void Hash::resize_hash(int megabytes) {
  if (!p_hash_moves) {
    write_out(NOTHING_TO_RELEASE);
    end_program(1);
  }
  free_hash();
  // Only the low 16 bits of the request count, and they are then held to 1 to 1024: 0 becomes 1,
  // 2000 becomes 1024.
  unsigned m = uint16_t(megabytes);
  if (m < 1) m = 1;
  if (m > 1024) m = 1024;
  allocate(entries_for(m));
}

void Hash::clear_hash() {
  // A freshly allocated array is already zero; leaving its pages untouched keeps them free.
  if (!p_hash_moves || untouched_) return;
  // Zeroing the locks is enough, since saving and hashfull both treat a zero lock as an empty
  // half.
  for (uint64_t i = 0; i <= index_mask; ++i) {
    p_hash_moves[i].move_lock = 0;
    p_hash_moves[i].score_lock = 0;
  }
}

// The null pointer makes a repeated call harmless and lets later lookups notice that the array is
// gone.
void Hash::free_hash() {
  std::free(p_hash_moves);
  p_hash_moves = nullptr;
}

// Ages run up to 251 and then restart at 1, skipping 0.
void Hash::new_search_hash() {
  if (age > 250) age = 1;
  else ++age;
}

// Gives thousandths, from at most the first 1000 entries. An entry counts once if either half was
// written in the current search: 1 used of 2 gives 500.
unsigned Hash::hashfull() const {
  if (!p_hash_moves) return 0;
  const uint64_t sample = index_mask + 1 < 1000 ? index_mask + 1 : 1000;
  uint64_t used = 0;
  for (uint64_t i = 0; i < sample; ++i) {
    const HashEntry& e = p_hash_moves[i];
    if ((e.move_lock != 0 && e.move_age == age) || (e.score_lock != 0 && e.score_age == age)) ++used;
  }
  return unsigned(used * 1000 / sample);
}

// Status 2 means pull_to returned true, 1 that it returned false; look_hash_move leaves status
// alone when no move is stored.
void move_to_front(MoveList& list, Move move, uint8_t& status) { status = pull_to(list, move, 0) ? 2 : 1; }

bool Hash::stored_move(uint64_t key, Move& move) {
  if (!p_hash_moves) missing_table("Hash::look_hash_move  p_hash_moves == NULL \n");
  // With 32768 entries, key 0x0000000500008003 goes to slot 3 with lock 5.
  const HashEntry& e = p_hash_moves[key & index_mask];
  if (e.move_lock != uint32_t(key >> 32)) return false;
  move = e.move;
  return true;
}

void Hash::look_hash_move(MoveList& list, uint64_t key, uint8_t, uint8_t& status) {
  Move move;
  if (stored_move(key, move)) move_to_front(list, move, status);
}

void free_hash_and_end(int status) {
  hash_table.free_hash();
  end_program(status);
}

// An exact score serves white only as an upper bound and black only as a lower bound.
int32_t Hash::look_hash_score_white(uint64_t key, uint8_t ply, uint8_t depth, int32_t alpha, int32_t beta) {
  if (!p_hash_moves) missing_table("Hash::look_hash_score_white  p_hash_moves == NULL \n");
  const HashEntry& e = p_hash_moves[key & index_mask];
  if (e.score_lock != uint32_t(key >> 32)) return NO_SCORE;
  // The entry must be at least as deep as the search still to be done: at ply 3 of depth 8, a
  // stored depth of 4 is refused.
  if (e.score_depth < uint8_t(depth - ply)) return NO_SCORE;
  // With alpha 20 and beta 50, a cut score of 60 is returned and 40 is not; under another bound 10
  // is returned and 20 is not.
  if (e.bound == BOUND_CUT) return e.score >= beta ? e.score : NO_SCORE;
  return e.score < alpha ? e.score : NO_SCORE;
}

int32_t Hash::look_hash_score_black(uint64_t key, uint8_t ply, uint8_t depth, int32_t alpha, int32_t beta) {
  if (!p_hash_moves) missing_table("Hash::look_hash_score_black  p_hash_moves == NULL \n");
  const HashEntry& e = p_hash_moves[key & index_mask];
  if (e.score_lock != uint32_t(key >> 32)) return NO_SCORE;
  if (e.score_depth < uint8_t(depth - ply)) return NO_SCORE;
  // Mirrors white's test: black's cut scores must be at or below alpha, the others strictly above
  // beta.
  if (e.bound == BOUND_CUT) return e.score <= alpha ? e.score : NO_SCORE;
  return e.score > beta ? e.score : NO_SCORE;
}

void Hash::save_best_hash_move(uint8_t index, uint64_t key, const MoveList& list, int32_t score, uint8_t bound,
                               uint8_t ply, uint8_t depth) {
  if (!p_hash_moves) missing_table("Hash::save_best_hash_move  p_hash_moves == NULL \n");
  // Cleared before any write, or clear_hash would skip a table that holds entries.
  untouched_ = false;
  const uint8_t d = uint8_t(depth - ply);
  const uint64_t slot = key & index_mask;
  const uint32_t lock = uint32_t(key >> 32);
  HashEntry& e = p_hash_moves[slot];
  // The move yields to any newer search and, within one search, to an equal or deeper result.
  if (e.move_lock == 0 || e.move_age != age || d >= e.move_depth) {
    e.move_lock = lock;
    e.move = list.moves[index];
    e.move_depth = d;
    e.move_age = age;
  }
  // The score keeps a deeper result for one further search.
  if (e.score_lock == 0 || int(age) > int(e.score_age) + 1 || d >= e.score_depth) save_hash_score(lock, score, bound, d, slot);
}

// Writes unconditionally, as the replacement test is the caller's. Here depth is already the
// remaining depth, and slot must be masked.
void Hash::save_hash_score(uint32_t lock, int32_t score, uint8_t bound, uint8_t depth, uint64_t slot) {
  if (!p_hash_moves) missing_table("Hash::save_hash_score  p_hash_moves == NULL \n");
  untouched_ = false;
  HashEntry& e = p_hash_moves[slot];
  e.score_lock = lock;
  e.score = score;
  e.bound = bound;
  e.score_depth = depth;
  e.score_age = age;
}

}  // namespace valmo
