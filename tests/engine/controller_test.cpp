// The controller's set-up of a new game position, and what it clears.
#include <gtest/gtest.h>

#include "search_support.h"

namespace engine::test {
namespace {

// An accepted set-up owes nothing to earlier searches; a refused one changes nothing.
TEST(Controller, SetUpClearsWhatEarlierSearchesLeft) {
  const char* fen = "r1b2rk1/2q1bppp/p2ppn2/1p6/3QP3/1BN1B3/PPP2PPP/R4RK1 w - - 0 13";
  searchTo(fen, 6);
  ponderResult = mainResult;
  startPondering();
  control.ponderHit = control.analysing = 1;
  // The names of whatever still holds something.
  auto leftovers = [] {
    std::vector<std::string> names;
    auto note = [&](const char* name, bool holds) {
      if (holds) names.push_back(name);
    };
    bool pv = false;
    for (int p = 0; p <= MAX_PLY; ++p)
      pv = pv || tree.pvLength[p] != 0 || std::any_of(tree.pv[p].begin(), tree.pv[p].end(), [](Move m) { return m; });
    note("pv table", pv);
    for (const SearchResult* r : {&mainResult, &ponderResult})
      note(r == &mainResult ? "main result" : "ponder result",
           r->length || r->score || r->depth || std::any_of(r->pv.begin(), r->pv.end(), [](Move m) { return m; }));
    note("killers", std::any_of(killers.begin(), killers.end(), [](const KillerSlot& k) {
           return k.move[0] || k.move[1] || k.count[0] || k.count[1];
         }));
    note("pondering", isPondering());
    note("ponder hit", control.ponderHit);
    note("analysing", control.analysing);
    return names;
  };
  const std::vector<std::string> all = {"pv table", "main result", "ponder result", "killers",
                                        "pondering", "ponder hit", "analysing"};
  ASSERT_EQ(leftovers(), all);
  EXPECT_FALSE(setupFromFen("8/8/8/8/8/8/8/8 w - - 0 1"));
  EXPECT_EQ(leftovers(), all);
  ASSERT_TRUE(setupFromFen(START_FEN));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace engine::test
