// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// A game as a referee keeps it: the position by the independent rules checker, the moves
// played so far, and how often each position occurred, to tell when the game is over.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rules.h"

namespace valmo::testing {

enum class GameEnd { None, Checkmate, Stalemate, Repetition, FiftyMoves };

inline const char* game_end_name(GameEnd e) {
  switch (e) {
    case GameEnd::None: return "none";
    case GameEnd::Checkmate: return "checkmate";
    case GameEnd::Stalemate: return "stalemate";
    case GameEnd::Repetition: return "threefold repetition";
    case GameEnd::FiftyMoves: return "fifty-move rule";
  }
  return "?";
}

class GameRecord {
 public:
  explicit GameRecord(const rules::Position& start) : position_(start) { ++seen_[rules::key(position_)]; }

  const rules::Position& position() const { return position_; }
  const std::vector<std::string>& moves() const { return moves_; }

  // Plays a move if it is legal here; false (and nothing changes) otherwise.
  bool play(const std::string& move) {
    if (!rules::play(position_, move)) return false;
    moves_.push_back(move);
    ++seen_[rules::key(position_)];
    return true;
  }

  GameEnd end() const {
    switch (rules::outcome(position_)) {
      case rules::Outcome::Checkmate: return GameEnd::Checkmate;
      case rules::Outcome::Stalemate: return GameEnd::Stalemate;
      case rules::Outcome::Ongoing: break;
    }
    if (seen_.at(rules::key(position_)) >= 3) return GameEnd::Repetition;
    if (position_.halfmove_clock >= 100) return GameEnd::FiftyMoves;
    return GameEnd::None;
  }

  // The moves as one text, for "position ... moves" lines and failure messages.
  std::string move_text() const {
    std::string text;
    for (const std::string& m : moves_) text += (text.empty() ? "" : " ") + m;
    return text;
  }

 private:
  rules::Position position_;
  std::vector<std::string> moves_;
  std::map<std::string, int> seen_;
};

}  // namespace valmo::testing
