// Static evaluation in centipawns from the side to move's view, in two forms: the full one
// (material signature with its endgame knowledge, pawn structure, development, king safety
// and piece terms, an optional cache) and the quick one the lazy stand pat uses (the
// material-and-placement sum with the simplest cannot-win rules). Both fade towards 0 as the
// reversible-ply count nears 100. Also the king tables, built once at start-up with the
// board's placement table.
#pragma once

#include <array>
#include <cstdint>

#include "engine/base/build_mode.h"
#include "engine/board/placement.h"

namespace engine {

extern SquareTable kingCentre, kingQueenSide, kingKingSide, kingEdge, kingCornerLight, kingCornerDark;

// The king tables and, below them, the placement table.
void buildEvalTables();

// What the material signature found out.
enum MaterialFlag {
  DEAD_DRAW = 1,
  WHITE_CANNOT_WIN = 2,  // a positive total becomes 0
  BLACK_CANNOT_WIN = 4,  // a negative total becomes 0
  HALVE_WHITE = 8,       // a positive total is halved
  HALVE_BLACK = 0x10,    // a negative total is halved
  ONE_BISHOP_EACH = 0x20,  // and no other pieces
  OPPOSITE_BISHOPS = 0x40, // the same on squares of different colours: the total is halved
  SKIP_POSITIONAL = 0x80,  // no pawn structure, king safety or piece terms
};

enum EndgameCode {
  ENDGAME_NONE = 0,
  ENDGAME_MOP_UP = 1,
  ENDGAME_KING_PAWN = 2,
  ENDGAME_WRONG_BISHOP = 3,
  ENDGAME_ROOK_PAWN = 4,
};

struct MaterialInfo {
  int score;  // White-positive
  int flags;
  int phase;  // 0..4
  int endgame;
  // Piece counts by side.
  int pawns[2], knights[2], bishops[2], rooks[2], queens[2];
};

// The piece terms one by one, each White minus Black.
struct PieceTerms {
  int centre;          // pawns on d4, e4, d5, e5
  int openingPawns;    // an attacked d- or e-pawn at home in front of a weak file
  int traps;           // knights and bishops caught in the enemy's corner
  int patterns;        // blocked centre pawns, shut-in bishops and rooks
  int oppositeBishops; // pawns on the squares the enemy bishop cannot reach
  int knights;         // mobility
  int knightOutposts;
  int bishops;         // mobility
  int bishopPair;
  int fianchetto;
  int queens;          // mobility
  int rooks;           // mobility
  int rookRanks;       // seventh rank, rooks side by side
  int rookFiles;       // open and half-open files, doubled rooks
  int passers;         // passed pawns in endgames with equal pieces
  int kingPlacement;
  int castling;
};
int pieceTermsSum(const PieceTerms& t);

// Every part of the last full evaluation, White-positive, for tests and the console.
struct EvalTerms {
  MaterialInfo material;
  int development;
  int pawns;
  int kingSafety[2];     // each king's own safety (0 or less); White's minus Black's counts
  int kingDanger[2];
  int shieldPenalty[2];
  PieceTerms pieces;
  int total;  // after the halving and cannot-win rules, before the side and fifty scaling
};

int evaluate();
int evaluate(EvalTerms& terms);
int quickEvaluate();

// 0..4 from the pieces on the board (the search preparation computes the same stage).
int gamePhase();
MaterialInfo materialSignature();

// Scales a score down as the reversible-ply count goes from 80 to 99.
int fiftyScale(int score, int reversiblePlies);

constexpr int EVAL_CACHE_SLOTS = FUZZ_BUILD ? 1024 : 16384;
void evalCacheClear();

}  // namespace engine
