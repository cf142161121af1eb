// The static exchange: what a capture nets with defenders, attackers behind attackers and
// sliders behind them, and the ordering score the picker gives the capture from it.
#include <gtest/gtest.h>

#include "engine/search/exchange.h"
#include "search_support.h"

namespace engine::test {
namespace {

TEST(Exchange, CaptureScoresAndExchanges) {
  searchDefaults();
  struct Case {
    const char* fen;
    const char* move;
    int score;     // ordering score
    int exchange;  // staticExchange
  };
  const Case cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 20200, 300},              // PxN
      {"4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", "e3d5", 20000, 0},              // NxN defended by a pawn
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 19200, -800},            // QxP defended by a pawn
      {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 20100, 100},               // QxP undefended
      {"r3k3/p7/8/8/8/8/8/R3K3 w - - 0 1", "a1a7", 19600, -400},              // RxP defended by a rook
      {"r3k3/p7/8/8/8/8/R7/R3K3 w - - 0 1", "a2a7", 20100, 100},              // a second rook behind it
      {"4k3/8/1n6/3p4/4B3/5Q2/8/4K3 w - - 0 1", "e4d5", 20100, 100},         // BxP NxB QxN, queen behind
      {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 20100, 100},            // two rooks against one
      {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 19600, -400},         // two against two
  };
  for (const Case& c : cases) {
    setup(c.fen);
    const Move m = parseMoveText(c.move);
    Move list[2] = {m, 0};
    int scores[2];
    tree.followPv = false;
    scoreMoves(list, scores);
    EXPECT_EQ(scores[0], c.score) << c.fen;
    EXPECT_EQ(staticExchange(m), c.exchange) << c.fen;
  }
}

}  // namespace
}  // namespace engine::test
