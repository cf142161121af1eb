// The legality and check tests of a move not yet made, compared with making the move at every
// node of small trees that reach castling, en passant, promotions and discovered checks.
#include <gtest/gtest.h>

#include "engine/search/legality.h"
#include "search_support.h"

namespace engine::test {
namespace {

// Every move of every node of a small tree: the check test and the legality filter agree with
// making the move.
TEST(Legality, GivesCheckAndIsLegalAgreeWithMakingTheMove) {
  searchDefaults();
  std::vector<std::string> fens = walkPositions();
  fens.push_back("5k2/8/8/8/8/8/8/R3K2R w KQ - 0 1");                    // castling checks
  fens.push_back("3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  fens.push_back("8/8/8/8/8/8/8/R3K2k w Q - 0 1");
  fens.push_back("8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1");                   // en passant opens the rank
  fens.push_back("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1");                    // ... against the own king
  fens.push_back("8/8/1k6/2pP4/8/4B3/8/K7 w - c6 0 1");                  // en passant clears a diagonal
  fens.push_back("1k6/1b6/8/2Pp4/8/5K2/8/8 w - d6 0 1");                 // ... against the own king
  fens.push_back("4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1");                    // discovered checks
  fens.push_back("7k/8/8/8/3N4/8/8/B3K3 w - - 0 1");
  fens.push_back("3k4/8/3P4/8/8/8/8/3RK3 w - - 0 1");
  fens.push_back("8/4P1k1/8/8/8/8/8/4K3 w - - 0 1");                     // promotions that check
  int checks = 0;
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    setup(fen);
    walkTree(2 - DEPTH_CUT, [&](int) {
      Move list[MAX_MOVES];
      generateAll(list);
      const bool checked = inCheck();
      for (const Move* m = list; *m; ++m) {
        makeMove(*m);
        const bool legal = leftKingSafe();
        const bool checking = legal && inCheck();
        unmakeMove(*m);
        if (!checked) {
          EXPECT_EQ(isLegal(*m), legal) << moveToText(*m);
        }
        if (!legal) continue;
        EXPECT_EQ(givesCheck(*m), checking) << moveToText(*m);
        checks += checking;
      }
    });
  }
  EXPECT_GT(checks, 100);
}

}  // namespace
}  // namespace engine::test
