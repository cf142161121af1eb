// Attack tests and the move generators. Generators write semi-legal moves (the mover's king
// may be left attacked; leftKingSafe after makeMove settles that), except generateEvasions,
// which writes exactly the legal replies to a check. Each returns the position of the
// terminating 0. Emission orders are fixed: pieces list by list (pawns, knights, bishops,
// rooks, queens, king), castling last.
#pragma once

#include <array>
#include <cstdint>

#include "engine/board/position.h"

namespace engine {

enum AttackFlag : std::uint8_t {
  ATTACK_WHITE_PAWN = 1,
  ATTACK_BLACK_PAWN = 2,
  ATTACK_KNIGHT = 4,
  ATTACK_DIAGONAL = 8,
  ATTACK_ORTHOGONAL = 16,
  ATTACK_KING = 32,
};

constexpr int ATTACK_LINES = ATTACK_DIAGONAL | ATTACK_ORTHOGONAL;

// Whether the piece moves along lines of the kind in lineFlags (the diagonal when both bits
// are set).
constexpr bool isSliderFor(int code, int lineFlags) {
  const int kind = kindOf(code);
  if (code == EMPTY) return false;
  if (kind == WQ) return true;
  return (lineFlags & ATTACK_DIAGONAL) ? kind == WB : kind == WR;
}

// Indexed by target - attacker + 128. For a slider line the step leads from the target back
// toward the attacker.
struct AttackDir {
  std::uint8_t flags;
  std::int8_t step;
};
extern std::array<AttackDir, 256> attackDir;
inline const AttackDir& attackInfo(int difference) { return attackDir[difference + 128]; }

void initAttackTables();

bool isSquareAttacked(int square, int bySide);
bool inCheck();
bool leftKingSafe();  // right after makeMove: the side that moved left its king safe

// True when the piece on sq stands on a line from kingSq with nothing between them and the
// first piece beyond it is a slider of sliderSide moving along that kind of line. With
// sliderSide the enemy this is a pin; with the own side, a discovered-check candidate.
bool isOnOpenLine(int sq, int kingSq, int sliderSide);

Move* generateAll(Move* list);
Move* generateQuiet(Move* list);
Move* generateCaptures(Move* list);
Move* generateEvasions(Move* list);
Move* generateQuietChecks(Move* list);

bool isSemiLegal(Move move, bool inCheckNow);

// Removes in place every move that leaves the mover's king attacked, keeping the order;
// returns the number kept.
int filterLegal(Move* list);

// Whether move is one of the legal moves of the position (0 never is). Generates and tries
// them all: for moves from outside (the controller, the book), not for the search.
bool isLegalMove(Move move);

}  // namespace engine
