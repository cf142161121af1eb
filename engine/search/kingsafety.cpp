/*
 * Scores one side's king safety and its opening development, each seen from that side's own first
 * rank; rel<S> turns own-view squares into board squares for every read of the board and the
 * attack maps. kingSafetyOf builds a danger count from the king's square, open files facing two
 * rooks, a pawn storm when the kings stand apart and the enemy attacks around the king. It turns
 * that count into a penalty through CURVE and adds a shield penalty taken from the pawn facts.
 * developmentOf charges blocked or passive pawns and minor pieces left at home.
 */
#include "engine/search/kingsafety.h"

#include <cassert>

#include "engine/search/side_view.h"

namespace engine {

namespace {

// Indexed by how many of the four minor pieces still stand at home: none home gains 10, all four
// home loses 20.
constexpr int UNDEVELOPED[5] = {10, 5, 0, -10, -20};  // by minor pieces still at home
// Charged only once the queen has left d1, by the same count, so a queen out with all four minors
// home costs another 15.
constexpr int QUEEN_OUT[5] = {0, -3, -5, -7, -15};
constexpr int BLOCKED_C_PAWN = 15;
constexpr int PASSIVE_PAWN = 5;

// By the king's rank (own view) and file.
constexpr int KING_DANGER[8][8] = {
    {2, 0, 0, 0, 0, 0, 0, 2}, {2, 1, 1, 1, 1, 1, 1, 2}, {4, 3, 3, 3, 3, 3, 3, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 4, 4, 4, 4},
};
// One danger point per three storm steps: a storm of 7 gives 2, the top value 21 gives 7.
constexpr int STORM[22] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7};
// By the attacker kinds near the king: pawn 1, minor 2, rook 4, queen 8, king 16.
constexpr int KINDS[32] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 2, 2, 3, 3, 3,
                           0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3};
constexpr int SHIELD[13] = {0, 3, 5, 7, 15, 20, 30, 35, 40, 45, 50, 55, 65};
constexpr int CENTRE_SHIELD_OFFSET = 3;  // a king in the centre reads the table further on
constexpr int MAX_DANGER = 30;
// The first eleven values are written out, then each step adds 25, so danger 10 costs 100 and
// danger 30 costs 100 + 20 * 25 = 600.
constexpr std::array<int, MAX_DANGER + 1> CURVE = [] {
  std::array<int, MAX_DANGER + 1> curve{0, 2, 3, 6, 12, 18, 25, 37, 50, 75, 100};
  for (int i = 11; i <= MAX_DANGER; ++i) curve[i] = curve[i - 1] + 25;
  return curve;
}();
static_assert(CURVE[MAX_DANGER] == 600);

template <int S>
int developmentOf() {
  auto at = [](int sq) { return pos.board[rel<S>(sq)]; };
  const int pawn = pieceOf(S, WP), knight = pieceOf(S, WN), bishop = pieceOf(S, WB);
  int score = 0;
  // A pawn on d4 with the c-pawn still on c2, no pawn on e4 and a minor piece on c3 costs 15.
  if (at(D4) == pawn && at(C2) == pawn && at(E4) != pawn && (at(C3) == knight || at(C3) == bishop))
    score -= BLOCKED_C_PAWN;
  if (at(D3) == pawn && at(D4) == pieceOf(S ^ 1, WP)) score -= PASSIVE_PAWN;
  if (at(E3) == pawn && at(E4) == pieceOf(S ^ 1, WP)) score -= PASSIVE_PAWN;
  const int home = (at(B1) == knight) + (at(G1) == knight) + (at(C1) == bishop) + (at(F1) == bishop);
  score += UNDEVELOPED[home];
  if (at(D1) != pieceOf(S, WQ)) score += QUEEN_OUT[home];
  return score;
}

// The wing a king belongs to: its castling wing, else its file.
template <int S>
int kingWing() {
  const int castled = wingBits<S>(pos.castled);
  if (castled & WHITE_KINGSIDE) return KING_WING;
  if (castled & WHITE_QUEENSIDE) return QUEEN_WING;
  return fileOf(kingSquare(S)) >= 4 ? KING_WING : QUEEN_WING;
}

template <int S>
KingSafety kingSafetyOf(const MaterialInfo& mi, const PawnInfo& pi, const AttackMaps& maps) {
  constexpr int enemy = S ^ 1;
  const auto& ours = maps.map[S];
  const auto& theirs = maps.map[enemy];
  const int king = rel<S>(kingSquare(S));
  const int kf = fileOf(king), kr = rankOf(king);
  const int force = mi.rooks[enemy] + mi.bishops[enemy] + mi.knights[enemy];

  // The king's square gives base danger only against three or more enemy rooks and minor pieces; a
  // king on its own third rank, a-file, starts at 4.
  int danger = force < 3 ? 0 : KING_DANGER[kr][kf];
  if (force >= 2) {
    if (mi.rooks[enemy] >= 2)
      for (int f = kf - 1; f <= kf + 1; ++f)
        if (f >= 0 && f < 8 && !(pi.fileMask[enemy] & (1 << f))) ++danger;
    const int ourFlags = wingBits<S>(pos.castled), theirFlags = wingBits<enemy>(pos.castled);
    const bool castledApart = ((ourFlags & WHITE_KINGSIDE) && (theirFlags & WHITE_QUEENSIDE)) ||
                              ((ourFlags & WHITE_QUEENSIDE) && (theirFlags & WHITE_KINGSIDE));
    const bool standApart = (kf >= 4) != (fileOf(kingSquare(enemy)) >= 4);
    // The storm counts only at phase 1 or below, and only when the kings are castled on, or stand
    // on, opposite wings.
    if (mi.phase <= 1 && (castledApart || standApart)) {
      assert(pi.storm[S][kingWing<S>()] <= 21);
      danger += STORM[pi.storm[S][kingWing<S>()]];
    }
  }

  // Only the king itself guards the square.
  auto kingAlone = [&](int sq) { return ours[sq] == (KIND_KING | 1); };
  // The three squares two ranks ahead only add to kinds; they raise no danger by themselves.
  int kinds = 0;
  for (int df = -1; df <= 1; ++df) {
    const int s = king + 32 + df;
    if (onBoard(s)) kinds |= theirs[rel<S>(s)];
  }
  // Each attacked side or rear neighbour adds 1, or 2 when only the king defends it.
  for (const int step : {-1, 1, -17, -16, -15}) {
    const int s = king + step;
    if (!onBoard(s) || !attackerCount(theirs[rel<S>(s)])) continue;
    kinds |= theirs[rel<S>(s)];
    danger += 1 + kingAlone(rel<S>(s));
  }
  for (const int step : {15, 16, 17}) {
    const int s = king + step;
    if (!onBoard(s) || !attackerCount(theirs[rel<S>(s)])) continue;
    kinds |= theirs[rel<S>(s)];
    const int piece = pos.board[rel<S>(s)];
    danger += 1 + (piece != EMPTY && colourOf(piece) == enemy) + kingAlone(rel<S>(s));
  }
  // Dropping the count bits leaves the kind bits as the index: queen and rook together (8 + 4 =
  // 12) add 2, a queen alone (8) adds nothing.
  danger += KINDS[(kinds & ~ATTACK_COUNT_MASK) >> 3];
  if (force == 1) danger /= 2;

  const int castled = wingBits<S>(pos.castled);
  int count;
  // Castled wing first, else the king's file: f-h reads the king-side defects, a-c the queen-side
  // ones, d-e the centre count three entries further along SHIELD.
  if ((castled & WHITE_KINGSIDE) || kf >= 5) count = pi.shieldKing[S];
  else if ((castled & WHITE_QUEENSIDE) || kf <= 2) count = pi.shieldQueen[S];
  else count = pi.shieldCentre[S] + CENTRE_SHIELD_OFFSET;
  assert(count >= 0 && count < 13);
  int shield = SHIELD[count];
  if (danger < 3 && mi.phase >= 2) shield /= 2;
  // Danger above 30 reads the last entry, so the curve part never exceeds 600.
  return {danger, shield, -shield - CURVE[danger < MAX_DANGER ? danger : MAX_DANGER]};
}

}  // namespace

int development() {
  int score = 0;
  if (!wingBits<WHITE>(pos.castled)) score += developmentOf<WHITE>();
  if (!wingBits<BLACK>(pos.castled)) score -= developmentOf<BLACK>();
  return score;
}

KingSafety kingSafety(int side, const MaterialInfo& material, const PawnInfo& pawns, const AttackMaps& maps) {
  return side == WHITE ? kingSafetyOf<WHITE>(material, pawns, maps) : kingSafetyOf<BLACK>(material, pawns, maps);
}

}  // namespace engine
