// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/options.h"

#include "hash/hash.h"
#include "io/clock.h"
#include "io/conversation.h"
#include "io/output.h"
#include "uci/numbers.h"
#include "uci/words.h"

namespace valmo {

namespace {

// Turns a "setoption" line into a checked value and hands it to the setter of the matching table
// record. A setter either stores the value in StandardOptions or acts on the global hash table at
// once, and does no range check of its own, because the clamping comes before the call. The
// handshake lines are printed from the same table, so a new option needs only a setter and a
// record.
void set_hash(StandardOptions&, int32_t megabytes) {
  hash_table.resize_hash(megabytes);
  hash_table.clear_hash();
}
void clear_table(StandardOptions&, int32_t) { hash_table.clear_hash(); }
void set_lines(StandardOptions& o, int32_t n) { o.lines = n; }
void set_move_overhead(StandardOptions& o, int32_t ms) { o.move_overhead_ms = ms; }
void set_ponder(StandardOptions& o, int32_t on) { o.ponder = on != 0; }
void set_limit_strength(StandardOptions& o, int32_t on) { o.limit_strength = on != 0; }
void set_elo(StandardOptions& o, int32_t elo) { o.elo = elo; }
void set_show_wdl(StandardOptions& o, int32_t on) { o.show_wdl = on != 0; }
// The draws restart here too, so a new seed counts at once and not only from the next new game.
void set_seed(StandardOptions& o, int32_t seed) {
  o.seed = seed;
  start_strength_draws(o);
}

// Where a blank-separated word stands in the line, or npos.
size_t find_word(std::string_view line, std::string_view word) {
  // A hit inside a longer word is passed over and the search goes on one character later: "name"
  // in "rename name" is found at 7, not at 2.
  for (size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
    const bool starts = at == 0 || is_blank(line[at - 1]);
    const bool ends = at + word.size() == line.size() || is_blank(line[at + word.size()]);
    if (starts && ends) return at;
  }
  return std::string_view::npos;
}

void notice(const TextLine& text) { write_info_string_notice(text.data(), text.size()); }

// The value of a spin: a number, read as the rest of the commands read numbers.
bool read_spin(std::string_view text, int32_t& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // parse_int gives 0 for text without digits, so that case has to be told apart here. Only the
  // first character after the sign is tested: "12abc" passes and reads as 12.
  if (i == text.size() || text[i] < '0' || text[i] > '9') return false;
  value = parse_int(text.data(), text.size());
  return true;
}

bool read_check(std::string_view text, int32_t& value) {
  if (same_letters(text, "true")) value = 1;
  else if (same_letters(text, "false")) value = 0;
  else return false;
  return true;
}

}  // namespace

const OptionRecord STANDARD_OPTION_TABLE[] = {
    {"Hash", OptionType::SPIN, 1, 1, 1024, set_hash},
    {"Clear Hash", OptionType::BUTTON, 0, 0, 0, clear_table},
    {"MultiPV", OptionType::SPIN, 1, 1, 64, set_lines},
    {"Move Overhead", OptionType::SPIN, 10, 0, 5000, set_move_overhead},
    {"Ponder", OptionType::CHECK, 0, 0, 1, set_ponder},
    {"UCI_LimitStrength", OptionType::CHECK, 0, 0, 1, set_limit_strength},
    {"UCI_Elo", OptionType::SPIN, FULL_STRENGTH_ELO, LOWEST_ELO, FULL_STRENGTH_ELO, set_elo},
    {"Strength Seed", OptionType::SPIN, 0, 0, 2147483647, set_seed},
    {"UCI_ShowWDL", OptionType::CHECK, 0, 0, 1, set_show_wdl},
};
const size_t STANDARD_OPTION_COUNT = sizeof STANDARD_OPTION_TABLE / sizeof STANDARD_OPTION_TABLE[0];

void write_option_lines() {
  for (const OptionRecord& o : STANDARD_OPTION_TABLE) {
    TextLine out;
    out.text("option name ").text(o.name);
    switch (o.type) {
      case OptionType::SPIN:
        out.text(" type spin default ").number(o.default_value).text(" min ").number(o.min).text(" max ").number(o.max);
        break;
      case OptionType::CHECK:
        out.text(" type check default ").text(o.default_value ? "true" : "false");
        break;
      case OptionType::BUTTON:
        out.text(" type button");
        break;
    }
    out.text("\n").write();
  }
}

void set_standard_option(StandardOptions& options, std::string_view line) {
  const size_t name = find_word(line, "name");
  if (name == std::string_view::npos) return;
  // Cut without substr, whose range check would throw (and draw in the C++ library's throw).
  const std::string_view after_name(line.data() + name + 4, line.size() - name - 4);
  // Looking only behind "name" makes everything up to "value" the option's name, blanks included:
  // "name Move Overhead value 30" gives "Move Overhead" and "30". The 4 and 5 in the cuts are the
  // lengths of the two words.
  const size_t value = find_word(after_name, "value");
  const bool has_value = value != std::string_view::npos;
  const std::string_view id = trimmed(std::string_view(after_name.data(), has_value ? value : after_name.size()));
  const std::string_view given =
      has_value ? trimmed(std::string_view(after_name.data() + value + 5, after_name.size() - value - 5))
                : std::string_view();
  for (const OptionRecord& o : STANDARD_OPTION_TABLE) {
    if (!same_letters(id, o.name)) continue;
    int32_t v = 0;
    if (o.type == OptionType::SPIN && !read_spin(given, v)) {
      notice(TextLine().text(o.name).text(": the value is not a number, the option stays as it was"));
      return;
    }
    if (o.type == OptionType::CHECK && !read_check(given, v)) {
      notice(TextLine().text(o.name).text(": the value is neither true nor false, the option stays as it was"));
      return;
    }
    // A button leaves v at 0, within its 0 to 0 range, and a check gives 0 or 1, so only a spin
    // can be clamped: Hash 5000 becomes 1024.
    if (v < o.min || v > o.max) {
      const int32_t clamped = v < o.min ? o.min : o.max;
      notice(TextLine().text(o.name).text(": ").number(v).text(" is outside ").number(o.min).text(" to ").number(o.max)
                 .text(", set to ").number(clamped));
      v = clamped;
    }
    o.set(options, v);
    return;
  }
}

// The fresh record has seed 0, so the draws that follow start from the clock even if a seed had
// been set before.
void reset_standard_options(StandardOptions& options) {
  options = StandardOptions{};
  start_strength_draws(options);
}

void start_strength_draws(StandardOptions& options) {
  // A seed other than 0 becomes the state itself, so the same seed starts from the same state each
  // time.
  options.random.state = options.seed != 0 ? uint64_t(options.seed) : uint64_t(wall_time_micros()) ^ 0x5DEECE66DULL;
}

}  // namespace valmo
