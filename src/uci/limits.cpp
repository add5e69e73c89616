// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
#include "uci/limits.h"

#include <cmath>

namespace valmo {

namespace {

int clock_divisor(uint16_t game_key_last) {
  const int divisor = 80 - game_key_last / 2;
  return divisor < 20 ? 20 : divisor;
}

// Wall microseconds of a deadline; one at or below zero falls due at once, after the first
// iteration.
int64_t deadline_micros(double seconds) {
  const double micros = seconds * 1000000.0;
  return micros >= 1.0 ? int64_t(micros) : 1;
}

TimePlan plan_of(const Allotment& a, bool on_wall, double in_search_limit, int64_t deadline) {
  TimePlan p;
  p.timed = a.timed;
  p.budget = a.time_budget;
  p.on_wall = on_wall;
  p.in_search_limit = in_search_limit;
  p.deadline_micros = deadline;
  return p;
}

}  // namespace

Allotment allot(const GoLimits& g, uint8_t colour_move, uint16_t game_key_last) {
  if (g.depth_given()) return {uint8_t(g.depth), -1.0, false};
  if (g.infinite) return {MAX_ITERATION, -1.0, false};
  // A node limit alone puts no limit on the time.
  if (g.nodes_given() && !g.movetime_given() && g.wtime == -1.0 && g.btime == -1.0) return {MAX_ITERATION, -1.0, false};
  double budget;
  if (g.movetime_given()) {
    budget = g.movetime;
  } else {
    const int divisor = clock_divisor(game_key_last);
    budget = colour_move ? g.winc + g.wtime / divisor : g.binc + g.btime / divisor;
  }
  if (budget != -1.0) budget /= 3.0;
  return {MAX_ITERATION, budget, true};
}

TimePlan plan_valmo_time(const GoLimits& g, uint8_t colour_move, uint16_t game_key_last) {
  const double own_clock = colour_move ? g.wtime : g.btime;
  const Allotment a = allot(g, colour_move, game_key_last);
  const int64_t half_clock = g.on_the_clocks() && own_clock > 0 ? int64_t(own_clock * 500000.0) : 0;
  return plan_of(a, false, a.time_budget * 20.0, half_clock);
}

TimePlan plan_standard_time(const GoLimits& g, uint8_t colour_move, uint16_t game_key_last) {
  const double own_clock = colour_move ? g.wtime : g.btime;
  const bool clocks = g.wtime_given || g.btime_given;
  // Every limit of the line holds and the first one reached ends the search: a depth (or a
  // mate) is the last iteration, and the move time and the clocks plan the time beside it.
  if (!g.movetime_given() && !clocks) return plan_of({MAX_ITERATION, -1.0, false}, true, -1.0, 0);
  // What is left on the mover's clock once the front end's delay is taken off (a clock that is
  // not on the line counts as empty).
  double own = (colour_move ? g.wtime_given : g.btime_given) ? own_clock - g.move_overhead : 0.0;
  if (own < 0.0) own = 0.0;
  const int64_t half_clock = deadline_micros(own / 2.0);
  if (g.movetime_given()) {
    // The move time is a limit: the search ends when it is used up.
    const int64_t deadline = deadline_micros(g.movetime - g.move_overhead);
    return plan_of({MAX_ITERATION, -1.0, false}, true, -1.0, clocks && half_clock < deadline ? half_clock : deadline);
  }
  const double budget = ((colour_move ? g.winc : g.binc) + own / clock_divisor(game_key_last)) / 3.0;
  const int64_t in_search = deadline_micros(budget * 20.0);
  return plan_of({MAX_ITERATION, budget, true}, true, -1.0, in_search < half_clock ? in_search : half_clock);
}

int64_t pacing_hold_micros(const GoLimits& g, const TimePlan& plan, uint8_t colour_move) {
  if (!g.choice.on || !g.choice.pace || !g.wall_time || !plan.timed) return 0;
  const double own_clock = colour_move ? g.wtime : g.btime;
  const double cap = own_clock / 2.0 - g.move_overhead;
  const double hold = plan.budget < cap ? plan.budget : cap;
  return hold > 0.0 ? int64_t(hold * 1000000.0) : 0;
}

SearchRequest search_request(const GoLimits& g, const TimePlan& plan, uint8_t colour_move, uint16_t game_key_last) {
  SearchRequest r;
  r.depth = allot(g, colour_move, game_key_last).depth_limit;
  r.nodes = g.nodes_given() ? (g.nodes > 0 ? uint64_t(g.nodes) : 1) : 0;
  r.lines = g.lines;
  r.root_move_count = g.root_move_count;
  for (unsigned i = 0; i < g.root_move_count; ++i) r.root_moves[i] = g.root_moves[i];
  r.time = plan;
  // A search that waits for "stop" ends with its input, whatever other limits its line carries
  // (valmo's infinite search only when no depth is given), and so does a pondering one.
  r.until_input = g.until_stop || g.ponder || (!g.depth_given() && g.infinite);
  r.pondering = g.ponder;
  return r;
}

unsigned choose_line(const int32_t* scores, unsigned count, const GoLimits::Choice& c) {
  if (!c.on || count < 2) return 0;
  double weights[MAX_LINES], sum = 0.0;
  for (unsigned i = 0; i < count; ++i) {
    const int32_t loss = scores[0] - scores[i];
    weights[i] = loss <= c.max_loss ? std::exp(-double(loss) / double(c.temperature > 0 ? c.temperature : 1)) : 0.0;
    sum += weights[i];
  }
  // The draw's top 53 bits as a fraction of the weights' sum.
  double point = double(c.random >> 11) * (1.0 / 9007199254740992.0) * sum;
  for (unsigned i = 0; i < count; ++i) {
    if (point < weights[i]) return i;
    point -= weights[i];
  }
  return 0;
}

}  // namespace valmo
