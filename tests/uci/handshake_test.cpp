// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 the Valmo developers
// The handshake replies byte for byte and the ways the program ends, on the real binary.
#include <gtest/gtest.h>

#include "engine_session.h"
#include "protocol_texts.h"

namespace valmo::testing {
namespace {

TEST(Handshake, BinaryAnswersUciAndIsreadyExactlyAndEndsWithStatusZeroAtEndOfInput) {
  const ProcessResult r = run_process(engine_path(), {}, "uci\nisready\n");
  EXPECT_EQ(r.output, std::string(UCI_REPLY) + READYOK);
  EXPECT_EQ(r.status, 0);
}

TEST(Handshake, QuitEndsWithStatusOne) {
  const ProcessResult r = run_process(engine_path(), {}, "uci\nquit\nisready\n");
  EXPECT_EQ(r.output, UCI_REPLY);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace valmo::testing
