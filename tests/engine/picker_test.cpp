// Move ordering: the picker's stages and completeness, the ordering scores of promotions,
// castling and quiet moves, the killers and the history.
#include <gtest/gtest.h>

#include <set>

#include "search_support.h"

namespace engine::test {
namespace {

constexpr int PICKER_PLY = 4;  // deep enough for the killers of two plies up

struct Picked {
  Move move;
  int stage;
};

// Records every move the picker returns, with the stage it was in when it returned it. In check,
// the evasions are put into picker.moves before pickerStart; otherwise they are not. Ends when
// pickerNext returns 0.
std::vector<Picked> pickAll(bool inCheckNow, Move ttMove) {
  MovePicker picker;
  if (inCheckNow) generateEvasions(picker.moves);
  pickerStart(picker, inCheckNow, ttMove);
  std::vector<Picked> out;
  while (const Move m = pickerNext(picker)) out.push_back({m, picker.stage});
  return out;
}

void setKillers(int ply, Move k1, Move k2) {
  // Both hit counts start at 0.
  killers[ply] = KillerSlot{{k1, k2}, {0, 0}};
}

// Keeps only ordinary non-captures, the candidates for the killers and the table move.
std::vector<Move> quietOnes(std::vector<Move> moves) {
  moves.erase(std::remove_if(moves.begin(), moves.end(),
                             [](Move m) { return !isOrdinary(m) || moveCaptured(m) != EMPTY; }),
              moves.end());
  return moves;
}

std::vector<std::string> pickerPositions() {
  std::vector<std::string> fens = walkPositions();
  fens.push_back("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
  fens.push_back("rnb1kbnr/pppp1ppp/8/4p3/5PPq/8/PPPPP2P/RNBQKBNR w KQkq - 1 3");  // in check
  fens.push_back("4k3/8/8/8/1b6/8/3P4/4K3 w - - 0 1");
  return fens;
}

TEST(Picker, ReturnsEveryLegalMoveOnceStageByStage) {
  searchDefaults();
  for (const std::string& fen : pickerPositions()) {
    SCOPED_TRACE(fen);
    setup(fen);
    pos.ply = PICKER_PLY;
    historyReset();
    killersClear();
    const std::vector<Move> legal = legalMoves();
    const bool checked = inCheck();
    const std::vector<Move> quiet = quietOnes(legal);
    // A PV move, a table move that is also a killer, and killers two plies up.
    const Move pvMove = legal.empty() ? 0 : legal.back();
    // ttMove is also the first killer at this ply and the second killer two plies up, so the
    // picker must not return it again when it meets those entries.
    const Move ttMove = quiet.size() > 1 ? quiet[1] : 0;
    setKillers(PICKER_PLY, ttMove, quiet.size() > 2 ? quiet[2] : 0);
    setKillers(PICKER_PLY - 2, quiet.size() > 3 ? quiet[3] : 0, ttMove);
    // Puts pvMove at this ply of the principal variation; with followPv set, it is expected first.
    tree.pv[0][PICKER_PLY] = pvMove;
    tree.pvLength[0] = PICKER_PLY + 1;
    tree.followPv = true;

    const std::vector<Picked> picked = pickAll(checked, ttMove);
    // Comparing multisets catches duplicates as well as omissions.
    std::multiset<Move> got, want(legal.begin(), legal.end());
    for (const Picked& p : picked) got.insert(p.move);
    EXPECT_EQ(got, want);

    if (checked) {
      for (const Picked& p : picked) EXPECT_EQ(p.stage, STAGE_EVASIONS);
      if (!picked.empty()) {
        EXPECT_EQ(picked[0].move, pvMove);  // the PV move scores highest
      }
      continue;
    }
    ASSERT_FALSE(picked.empty());
    EXPECT_EQ(picked[0].move, pvMove);
    EXPECT_EQ(picked[0].stage, STAGE_LISTED);
    // A table move that differs from the PV move comes second, still in the listed stage.
    if (ttMove && ttMove != pvMove) {
      EXPECT_EQ(picked[1].move, ttMove);
      EXPECT_EQ(picked[1].stage, STAGE_LISTED);
    }
    // Stages never go backwards.
    int lastStage = 0;
    Move scored[2] = {0, 0};
    int score[2];
    for (const Picked& p : picked) {
      EXPECT_GE(p.stage, lastStage);
      lastStage = p.stage;
      // scoreMoves takes a zero-terminated list; scored[1] stays 0 as the terminator, so only
      // score[0] is read.
      scored[0] = p.move;
      scoreMoves(scored, score);
      // Good captures score at least GOOD_CAPTURE_SCORE and deferred ones below it; moves from the
      // killer and quiet stages are quiet.
      if (p.stage == STAGE_GOOD_CAPTURES) {
        EXPECT_GE(score[0], GOOD_CAPTURE_SCORE);
      } else if (p.stage == STAGE_DEFERRED) {
        EXPECT_LT(score[0], GOOD_CAPTURE_SCORE);
      } else if (p.stage == STAGE_KILLERS || p.stage == STAGE_QUIET) {
        EXPECT_TRUE(isQuiet(p.move));
      }
    }
  }
  // Clears the PV-following state that other tests share.
  tree.followPv = false;
  startAtRoot();
}

TEST(Picker, CastlingComesFirstAmongQuietMovesAndLosingCapturesLast) {
  searchDefaults();
  setup("r3k2r/ppp2ppp/2n5/3q4/8/2N5/PPP2PPP/R3K2R w KQkq - 0 1");
  pos.ply = PICKER_PLY;
  historyReset();
  killersClear();
  tree.followPv = false;
  const std::vector<Picked> picked = pickAll(false, 0);
  auto firstOf = [&](int stage) {
    for (const Picked& p : picked)
      if (p.stage == stage) return p.move;
    return Move{0};
  };
  // Castling is expected ahead of every other quiet move.
  EXPECT_TRUE(isCastling(firstOf(STAGE_QUIET)));
  // Nc3xd5 wins the queen; nothing else captures.
  EXPECT_EQ(moveToText(firstOf(STAGE_GOOD_CAPTURES)), "c3d5");
  startAtRoot();
}

TEST(Ordering, PromotionsCastlingAndHistory) {
  searchDefaults();
  setup("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
  historyReset();
  tree.followPv = false;
  // A trailing 0 is the terminator scoreMoves expects; its slot gets LIST_END_SCORE.
  std::vector<Move> moves = legalMoves();
  moves.push_back(0);
  std::vector<int> scores(moves.size());
  scoreMoves(moves.data(), scores.data());
  for (std::size_t i = 0; moves[i]; ++i) {
    const Move m = moves[i];
    const std::string text = moveToText(m);
    // After historyReset every quiet move scores HISTORY_SCALE and castling scores 19994; other
    // moves keep their own score unless named below.
    int expected = isCastling(m) ? 19994 : isQuiet(m) ? HISTORY_SCALE : scores[i];
    if (text == "b7b8q") expected = 20001;
    // Taking the a8 rook adds 500 to the queen promotion (20501 against 20001), and the knight and
    // rook promotions sit 6 below the queen's: 19995 against 20001, 20495 against 20501.
    if (text == "b7a8q") expected = 20501;
    if (text == "b7b8n") expected = 19995;
    if (text == "b7a8r") expected = 20495;
    EXPECT_EQ(scores[i], expected) << text;
  }
  EXPECT_EQ(scores.back(), LIST_END_SCORE);

  // good 3 of tried 4 scores 11250; good 2 of tried 3 scores 10000.
  const Move rook = parseMoveText("a1a5");
  historyCutoff(rook);
  historyCutoff(rook);
  historyTried(rook);
  // 11250 and 10000 stand in the ratio of 3/4 to 2/3, so the score scales with good over tried.
  EXPECT_EQ(historyScore(rook), 11250);
  const Move king = parseMoveText("e1d1");
  historyCutoff(king);
  historyTried(king);
  EXPECT_EQ(historyScore(king), 10000);
  // Counters halve, rounding up, before they overflow.
  for (int i = 0; i < 20000; ++i) historyTried(king);
  // After 20000 more tries the counters have been halved many times; rounding up keeps the good
  // count above zero, so the score is small but not 0.
  EXPECT_GT(historyScore(king), 0);
  EXPECT_LT(historyScore(king), 15);
}

TEST(Ordering, KillersKeepTheOneWithMoreHits) {
  searchDefaults();
  setup(START_FEN);
  killersClear();
  pos.ply = 3;
  const Move a = parseMoveText("g1f3"), b = parseMoveText("b1c3"), c = parseMoveText("e2e4");
  killerUpdate(a);
  killerUpdate(b);  // the lower count (k1 on equal counts) is replaced
  EXPECT_EQ(killers[3].move[0], b);
  killerUpdate(b);
  killerUpdate(a);
  // a, hit again, takes the second slot.
  EXPECT_EQ(killers[3].move[1], a);
  killerUpdate(c);
  // c replaces the second slot, and b, with more hits, keeps the first.
  EXPECT_EQ(killers[3].move[1], c);
  EXPECT_EQ(killers[3].move[0], b);
  setup("4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1");  // a set-up clears the killers
  pos.ply = 3;
  killerUpdate(parseMoveText("e4d5"));  // captures are no killers
  EXPECT_EQ(killers[3].move[0], 0u);
  EXPECT_EQ(killers[3].move[1], 0u);
  // Returns the shared search state to the root for the next test.
  startAtRoot();
}

}  // namespace
}  // namespace engine::test
