// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-bench [DEPTH]: searches a fixed set of positions to a fixed depth through the engine's
// own command handling, as a front end drives it, and prints the node counts. The sum of the
// node counts is the bench signature: any change of search behaviour changes it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "io/clock.h"
#include "io/input.h"
#include "io/output.h"
#include "search/interrupt.h"
#include "search/search.h"
#include "uci/command_loop.h"

namespace {

using namespace valmo;

constexpr long DEFAULT_DEPTH = 11;

// Openings, middlegames with tactics, endgames with passed pawns, and positions where castling,
// en passant and promotions are on the board.
constexpr const char* POSITIONS[] = {
    "position startpos",
    "position startpos moves e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "position fen rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "position fen r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "position fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "position fen r3k2r/2pb1ppp/2pp1q2/p7/1nP1B3/1P2P3/P2N1PPP/R2QK2R w KQkq a6 0 14",
    "position fen 4rrk1/2p1b1p1/p1p3q1/4p3/2P2n1p/1P1NR2P/PB3PP1/3R1QK1 b - - 2 24",
    "position fen r3qbrk/6p1/2b2pPp/p3pP1Q/PpPpP2P/3P1B2/2PB3K/R5R1 w - - 16 42",
    "position fen 6k1/1R3p2/6p1/2Bp3p/3P2q1/P7/1P2rQ1K/5R2 b - - 4 44",
    "position fen 7r/2p3k1/1p1p1qp1/1P1Bp3/p1P2r1P/P7/4R3/Q4RK1 w - - 0 36",
    "position fen r1bq1rk1/pp2b1pp/n1pp1n2/3P1p2/2P1p3/2N1P2N/PP2BPPP/R1BQ1RK1 b - - 2 10",
    "position fen 3r3k/2r4p/1p1b3q/p4P2/P2Pp3/1B2P3/3BQ1RP/6K1 w - - 3 87",
    "position fen 2r4r/1p4k1/1Pnp4/3Qb1pq/8/4BpPp/5P2/2RR1BK1 w - - 0 42",
    "position fen 4q1bk/6b1/7p/p1p4p/PNPpP2P/KN4P1/3Q4/4R3 b - - 0 37",
    "position fen r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "position fen r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position fen 8/8/1p2k1p1/3p3p/1p1P1P1P/1P2PK2/8/8 w - - 3 54",
    "position fen 8/8/8/8/5kp1/P7/8/1K1N4 w - - 0 1",
    "position fen 8/3k4/8/8/8/4B3/4KB2/2B5 w - - 0 1",
    "position fen 8/8/1P6/5pr1/8/4R3/7k/2K5 w - - 0 1",
    "position fen 8/2p4P/8/kr6/6R1/8/8/1K6 w - - 0 1",
    "position fen 8/8/3P3k/8/1p6/8/1P6/1K3n2 b - - 0 1",
    "position fen n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "position fen rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "position fen 8/8/4k3/8/2pPp3/8/B7/7K b - d3 0 1",
    "position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
};

// What the search printed for one position, read line by line from the output sink.
struct Reading {
  char line[8192];
  size_t length;
  int64_t nodes;        // sum of the "nodes" figures of the iteration lines
  unsigned iterations;  // iteration lines seen
  unsigned bestmoves;
  unsigned complaints;  // warnings and self-test errors
  char first_complaint[256];
};

Reading reading;

int64_t number_after(const char* line, const char* word) {
  const char* at = std::strstr(line, word);
  return at ? std::strtoll(at + std::strlen(word), nullptr, 10) : 0;
}

void take_line(Reading& r) {
  const char* line = r.line;
  if (std::strncmp(line, "info  nps ", 10) == 0) {
    r.nodes += number_after(line, " nodes ");
    ++r.iterations;
  } else if (std::strncmp(line, "bestmove ", 9) == 0) {
    ++r.bestmoves;
  } else if (std::strncmp(line, "WARNING", 7) == 0 || std::strstr(line, "ERROR")) {
    if (r.complaints++ == 0) std::snprintf(r.first_complaint, sizeof r.first_complaint, "%.200s", line);
  }
}

void bench_sink(const char* data, size_t size) {
  Reading& r = reading;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      r.line[r.length] = 0;
      take_line(r);
      r.length = 0;
    } else if (r.length + 1 < sizeof r.line) {
      r.line[r.length++] = data[i];
    }
  }
}

void command(ValmoEngine& valmo, const char* line) { dispatch_command(valmo, line, std::strlen(line)); }

int usage() {
  std::fprintf(stderr, "usage: valmo-bench [DEPTH]   (DEPTH 1 to 50, default %ld)\n", DEFAULT_DEPTH);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long depth = DEFAULT_DEPTH;
  if (argc > 2) return usage();
  if (argc == 2) {
    char* end = nullptr;
    errno = 0;
    depth = std::strtol(argv[1], &end, 10);
    if (errno || *end || end == argv[1] || depth < 1 || depth > 50) return usage();
  }
  char go[32];
  std::snprintf(go, sizeof go, "go depth %ld", depth);

  // The poll during the search finds an input that has ended: nothing to read, nothing to stop.
  input_from_memory("", 0);
  set_output_sink(bench_sink);

  int64_t signature = 0;
  uint64_t visits = 0;
  int64_t micros = 0;
  bool faults = false;
  unsigned index = 0;
  for (const char* position : POSITIONS) {
    ++index;
    // Each position starts from a freshly started engine, so its count does not depend on the
    // positions before it.
    reset_process_tables();
    ValmoEngine engine;
    const SearchState& records = engine.engine.search;
    reading = Reading{};
    command(engine, "uci");
    command(engine, "ucinewgame");
    command(engine, position);
    const uint64_t visits_before = records.search_visits + records.quiescence_visits;
    const int64_t start = process_time_micros();
    command(engine, go);
    micros += process_time_micros() - start;
    visits += records.search_visits + records.quiescence_visits - visits_before;
    signature += reading.nodes;
    std::printf("%2u  nodes %12lld  %s\n", index, static_cast<long long>(reading.nodes), position + 9);
    if (reading.complaints || reading.bestmoves != 1 || reading.iterations == 0) {
      faults = true;
      std::printf("    unexpected output: %u iteration lines, %u bestmove lines, %u warnings or errors%s%s\n",
                  reading.iterations, reading.bestmoves, reading.complaints, reading.complaints ? ": " : "",
                  reading.first_complaint);
    }
  }
  set_output_sink(nullptr);

  const double seconds = double(micros) / 1e6;
  std::printf("\nDepth: %ld\n", depth);
  std::printf("Bench signature: %lld\n", static_cast<long long>(signature));
  std::printf("Visited positions: %llu\n", static_cast<unsigned long long>(visits));
  std::printf("Processor time: %.3f s\n", seconds);
  std::printf("Visited positions per second: %.0f\n", seconds > 0 ? double(visits) / seconds : 0.0);
  return faults ? 1 : 0;
}
