#include "uci/go.h"

#include <cstring>
#include <string_view>

#include "hash/hash.h"
#include "search/interrupt.h"
#include "search/io.h"
#include "uci/numbers.h"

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

}  // namespace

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

void parse_go(Bitboard& board, const char* line, size_t length) {
  interrupt_guards.go_wall_micros = wall_time_micros();
  const GoLimits g = parse_go_limits(line, length);
  if (uint8_t(g.depth) == 0xFF && g.wtime == -1.0 && g.btime == -1.0 && g.movetime == -1.0 && !g.infinite) {
    write_out("Valmo: illegal go command. I am terminated.\n");
    hash_table.free_hash();
    end_program(1);
  }
  hash_table.new_search_hash();
  iterative_deepening(board, g);
}

}  // namespace valmo
