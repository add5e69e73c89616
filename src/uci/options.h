// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// valmo-uci's options: one record each, from which both the "option" lines of the handshake
// and the handling of "setoption" come. (valmo has its one designed Hash line of its own.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "uci/strength.h"

namespace valmo {

// What the options set that the search is asked for; the table's own size is the table's.
struct StandardOptions {
  int32_t move_overhead_ms = 10;  // taken off the mover's clock and the move time
  int32_t lines = 1;              // MultiPV: best lines an iteration finds
  bool ponder = false;            // only announced, so that GUIs offer pondering
  bool limit_strength = false;    // UCI_LimitStrength: play at UCI_Elo
  int32_t elo = FULL_STRENGTH_ELO;
  int32_t seed = 0;               // of the strength's draws; 0: a fresh one each new game
  bool show_wdl = false;          // UCI_ShowWDL: info lines carry a win/draw/loss estimate
  StrengthRandom random;
};

// A new game: the strength's draws start again from the seed, or from a fresh one.
void start_strength_draws(StandardOptions& options);

enum class OptionType : uint8_t { SPIN, CHECK, BUTTON };

struct OptionRecord {
  const char* name;
  OptionType type;
  int32_t default_value, min, max;  // a check's are 0 and 1; a button has none
  // Setting it, with a value already within min and max.
  void (*set)(StandardOptions& options, int32_t value);
};

extern const OptionRecord STANDARD_OPTION_TABLE[];
extern const size_t STANDARD_OPTION_COUNT;

// The handshake's "option name ... type ..." lines, in the table's order.
void write_option_lines();

// "setoption name N [value V]": the name in any case, blanks around it ignored; a spin's value
// outside its range is clamped with an "info string" saying so, a value that is no number or
// no truth value is refused with one; unknown names are ignored.
void set_standard_option(StandardOptions& options, std::string_view line);

// The options at their defaults (the table's own settings, such as its size, stay).
void reset_standard_options(StandardOptions& options);

}  // namespace valmo
