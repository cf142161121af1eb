// Shared set-up for the engine tests: tables built once, positions by FEN, tree walks and
// snapshots for exact comparisons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/keys.h"
#include "engine/board/makemove.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"
#include "engine/frame/controller.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"
#include "support/temp_folder.h"

namespace engine::test {

#ifdef ZELVIK_SLOW_BUILD
constexpr int DEPTH_CUT = 1;  // sanitizer and Debug builds walk one ply less
#else
constexpr int DEPTH_CUT = 0;
#endif

using testing_support::TempFolder;

inline void initTables() {
  static bool done = false;
  if (done) return;
  initAttackTables();
  useBuiltinKeys();
  buildEvalTables();
  if (!pawnTableAllocate()) std::abort();
  done = true;
}

inline void setup(const std::string& fen) {
  initTables();
  ASSERT_TRUE(setupFromFen(fen)) << fen;
}

inline std::vector<Move> moves(Move* (*generator)(Move*)) {
  Move list[MAX_MOVES];
  Move* end = generator(list);
  return std::vector<Move>(list, end);
}

inline std::vector<Move> sorted(std::vector<Move> v) {
  std::sort(v.begin(), v.end());
  return v;
}

inline std::vector<Move> legalMoves() {
  Move list[MAX_MOVES];
  generateAll(list);
  const int n = filterLegal(list);
  return std::vector<Move>(list, list + n);
}

// Everything a move may change, with piece lists compared as sets (their order is not restored).
struct Snapshot {
  std::array<int, 128> board;
  int side, castleRights, castled, epSquare, material, fifty, gamePly;
  std::uint32_t keyA, keyB, pawnKey;
  std::array<std::array<int, LIST_STRIDE>, PIECE_CODES> lists;

  static Snapshot take() {
    Snapshot s;
    s.board = pos.board;
    for (int sq = 0; sq < 128; ++sq)
      if (!onBoard(sq)) s.board[sq] = 0;
    s.side = pos.side;
    s.castleRights = pos.castleRights;
    s.castled = pos.castled;
    s.epSquare = pos.epSquare;
    s.material = pos.material;
    s.fifty = pos.fifty;
    s.gamePly = pos.gamePly;
    s.keyA = pos.keyA;
    s.keyB = pos.keyB;
    s.pawnKey = pos.pawnKey;
    for (int code = 0; code < PIECE_CODES; ++code) {
      auto& list = s.lists[code];
      list.fill(LIST_SENTINEL);
      const int n = pos.listEnd[code] - listBase(code);
      for (int i = 0; i < n && i < LIST_STRIDE; ++i) list[i] = pos.squares[listBase(code) + i];
      std::sort(list.begin(), list.end());
    }
    return s;
  }
  bool operator==(const Snapshot&) const = default;
};

// Calls visit at every node of the legal tree below the current position, root included,
// down to depth plies; moves are made and unmade as perft does.
template <typename Visit>
void walkTree(int depth, Visit&& visit) {
  visit(depth);
  if (depth == 0) return;
  Move list[MAX_MOVES];
  generateAll(list);
  for (const Move* m = list; *m; ++m) {
    makeMove(*m);
    if (leftKingSafe()) walkTree(depth - 1, visit);
    unmakeMove(*m);
  }
}

// Positions that between them reach castling, en passant, promotions and checks of every kind.
inline const std::vector<std::string>& walkPositions() {
  static const std::vector<std::string> FENS = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
      "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1",
      "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1",
  };
  return FENS;
}

// The depth of a tree walk below one of walkPositions.
inline int walkDepth(const std::string& fen) { return (fen == START_FEN ? 4 : 3) - DEPTH_CUT; }

}  // namespace engine::test
