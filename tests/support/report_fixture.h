// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// Test support for the lines a search writes: moves and principal-variation lines made up
// from coordinates, and a fixture that captures the output over fresh search records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "board/types.h"
#include "engine_session.h"
#include "search/records.h"

namespace valmo::testing {

// The move word for "e2e4"-style squares, of the given kind, captured piece and moving piece.
Move move_of(const char* squares, unsigned kind = MOVE_QUIET, unsigned captured = 0, unsigned piece = PAWN);

// A line of these moves with its score.
PvLine line_of(std::initializer_list<Move> moves, int32_t score);

// Fresh search records before and after each test, and the engine's output captured.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  OutputCapture output;
};

}  // namespace valmo::testing
