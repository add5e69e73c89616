// The handshake replies byte for byte and the ways the program ends, on the real binary.
#include <gtest/gtest.h>

#include "engine_session.h"

namespace valmo::testing {
namespace {

constexpr const char* UCI_REPLY =
    "id name Valmo_r7_1_Pre_09_03_2008_QR\n"
    "id author Tarmil Quent\n"
    "option name Hash type spin default 1 min 1 max 1024\n"
    "uciok \n";

TEST(Handshake, BinaryAnswersUciAndIsreadyExactlyAndEndsWithStatusZeroAtEndOfInput) {
  const ProcessResult r = run_process(engine_path(), {}, "uci\nisready\n");
  EXPECT_EQ(r.output, std::string(UCI_REPLY) + "readyok \n\n");
  EXPECT_EQ(r.status, 0);
}

TEST(Handshake, QuitEndsWithStatusOne) {
  const ProcessResult r = run_process(engine_path(), {}, "uci\nquit\nisready\n");
  EXPECT_EQ(r.output, UCI_REPLY);
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace valmo::testing
