#include "engine/search/pieces.h"

#include <bit>

#include "engine/search/side_view.h"

namespace engine {

namespace {

constexpr int KING_FILE[8] = {0, 0, 0, 5, 10, 15, 25, 30};  // enemy king's file distance from a passer

// The terms of side S in its own view; S's own pieces are "ours".
template <int S>
void sideTerms(const MaterialInfo& mi, const PawnInfo& pi, const AttackMaps& maps, PieceTerms& t) {
  constexpr int O = S ^ 1;
  auto at = [](int sq) { return pos.board[rel<S>(sq)]; };
  auto byUs = [&](int sq) { return maps.map[S][rel<S>(sq)]; };
  auto byThem = [&](int sq) { return maps.map[O][rel<S>(sq)]; };
  auto each = [](int whiteCode, auto&& visit) {
    const int code = pieceOf(S, whiteCode);
    for (int slot = listBase(code); slot < pos.listEnd[code]; ++slot) visit(rel<S>(pos.squares[slot]));
  };
  auto mobility = [&](int sq) { return static_cast<int>(maps.mobility[rel<S>(sq)]); };
  const int pawn = pieceOf(S, WP), theirPawn = pieceOf(S ^ 1, WP);
  const int phase = mi.phase;
  const int theirKing = rel<S>(kingSquare(O));
  const int ourPieces = mi.knights[S] + mi.bishops[S] + mi.rooks[S] + mi.queens[S];
  const int theirPieces = mi.knights[O] + mi.bishops[O] + mi.rooks[O] + mi.queens[O];
  // The enemy pawns still at home on their second rank (our seventh).
  const bool theirSeventhPawn = S == WHITE ? pi.maxRankBlack == 6 : pi.minRankWhite == 1;

  // Centre pawns.
  if (phase == 0)
    for (const int sq : {D4, E4, D5, E5})
      if (at(sq) == pawn) t.centre += (byThem(sq) & KIND_PAWN) && !(byUs(sq) & KIND_PAWN) ? 5 : 10;

  // A d- or e-pawn at home under attack, while its file already holds a weak pawn.
  if (phase <= 1) {
    auto hasFile = [&](int f) { return (pi.fileMask[S] >> f) & 1; };
    auto weakOn = [&](int f) { return (pi.weak[S] & fileSet(f)) != 0; };
    for (const int sq : {D2, D3})
      if (at(sq) == pawn && attackerCount(byThem(sq)) && hasFile(2) && !hasFile(4) && weakOn(3)) t.openingPawns -= 40;
    for (const int sq : {E2, E3})
      if (at(sq) == pawn && attackerCount(byThem(sq)) && hasFile(5) && !hasFile(3) && weakOn(4)) t.openingPawns -= 40;
  }

  // Traps.
  const int knight = pieceOf(S, WN), bishop = pieceOf(S, WB);
  auto covered = [&](int sq) { return attackerCount(byThem(sq)) > 0; };
  if (at(A7) == knight && at(A6) == theirPawn && at(B7) == theirPawn && covered(C8)) t.traps -= 50;
  if (at(H7) == knight && at(H6) == theirPawn && at(G7) == theirPawn && covered(F8)) t.traps -= 50;
  if (at(A8) == knight && at(A7) == theirPawn && covered(C7)) t.traps -= 50;
  if (at(H8) == knight && at(H7) == theirPawn && covered(F7)) t.traps -= 50;
  if (at(A7) == bishop && at(B6) == theirPawn && covered(B6)) t.traps -= 150;
  if (at(H7) == bishop && at(G6) == theirPawn && covered(G6)) t.traps -= 150;
  auto pawnLedGuard = [&](int sq) { return attackerCount(byThem(sq)) >= 2 && (byThem(sq) & KIND_PAWN); };
  if (at(A6) == bishop && at(B5) == theirPawn && pawnLedGuard(B5)) t.traps -= 150;
  if (at(H6) == bishop && at(G5) == theirPawn && pawnLedGuard(G5)) t.traps -= 150;

  // Opening and middlegame patterns.
  if (phase <= 2) {
    const int rook = pieceOf(S, WR), king = pieceOf(S, WK);
    auto isBishop = [](int code) { return code == WB || code == BB; };
    if (at(D2) == pawn && at(E2) == pawn) t.patterns -= 30;
    if (at(D2) == pawn && isBishop(at(D3))) t.patterns -= 40;
    if (at(E2) == pawn && isBishop(at(E3))) t.patterns -= 40;
    if (at(D2) == pawn && at(D3) == theirPawn) t.patterns -= 15;
    if (at(E2) == pawn && at(E3) == theirPawn) t.patterns -= 15;
    if (at(C1) == bishop && at(B2) == pawn && at(D2) == pawn && at(D3) != EMPTY) t.patterns -= 40;
    if (at(F1) == bishop && at(G2) == pawn && at(E2) == pawn && at(E3) != EMPTY) t.patterns -= 40;
    const bool kingQueenSide = at(B1) == king || at(C1) == king;
    const bool kingKingSide = at(F1) == king || at(G1) == king;
    for (const int sq : {A1, B1})
      if (at(sq) == rook && kingQueenSide) t.patterns -= 40;
    for (const int sq : {G1, H1})
      if (at(sq) == rook && kingKingSide) t.patterns -= 40;
    if (at(H2) == rook && at(G2) == pawn && at(H3) == pawn) t.patterns -= 40;
    if (at(A2) == rook && at(B2) == pawn && at(A3) == pawn) t.patterns -= 40;
  }

  // Opposite bishops: pawns on the squares the enemy bishop never reaches.
  if (mi.flags & ONE_BISHOP_EACH) {
    const int theirBishop = rel<S>(pos.squares[listBase(pieceOf(S ^ 1, WB))]);
    each(WP, [&](int sq) {
      if (isLightSquare(sq) != isLightSquare(theirBishop)) t.oppositeBishops += 5;
    });
  }

  // Knights.
  each(WN, [&](int sq) {
    t.knights += 2 * (mobility(sq) - 4);
    if (phase <= 2 && (pi.outposts[S] & squareBit(rel<S>(sq)))) t.knightOutposts += (byUs(sq) & KIND_PAWN) ? 15 : 5;
  });

  // Bishops.
  bool lightBishop = false;
  each(WB, [&](int sq) {
    t.bishops += 4 * (mobility(sq) - 6);
    if (isLightSquare(sq)) lightBishop = true;
  });
  if (mi.bishops[S] >= 2) t.bishopPair += phase <= 1 ? 20 : 30;
  if (phase <= 2 && (wingBits<S>(pos.castled) & WHITE_KINGSIDE) && (pi.fileMask[S] & (1 << 6)) && at(G2) != pawn &&
      !lightBishop && mi.queens[O] > 0 && (byThem(G2) & KIND_MINOR))
    t.fianchetto -= 15;

  // Queens.
  each(WQ, [&](int sq) { t.queens += mobility(sq) - 10; });

  // Rooks.
  int rooks[16];
  int count = 0;
  each(WR, [&](int sq) {
    t.rooks += 2 * (mobility(sq) - 6);
    if (count < 16) rooks[count++] = sq;
  });
  bool noSeventhBonus[16] = {};
  bool noFileBonus[16] = {};
  auto clearBetween = [&](int a, int b, int step) {
    for (int s = a + step; s != b; s += step)
      if (at(s) != EMPTY) return false;
    return true;
  };
  auto theirPawnOn = [&](int f) { return ((pi.fileMask[O] >> f) & 1) != 0; };
  auto ourPawnOn = [&](int f) { return ((pi.fileMask[S] >> f) & 1) != 0; };
  auto theirWeakOn = [&](int f) { return (pi.weak[O] & fileSet(f)) != 0; };
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      const int a = rooks[i] < rooks[j] ? rooks[i] : rooks[j];
      const int b = rooks[i] < rooks[j] ? rooks[j] : rooks[i];
      if (rankOf(a) == rankOf(b) && clearBetween(a, b, 1)) {
        if (rankOf(a) >= 6 && (rankOf(theirKing) == 7 || theirSeventhPawn)) {
          t.rookRanks += 50;
          noSeventhBonus[i] = noSeventhBonus[j] = true;
        } else {
          t.rookRanks += 5;
        }
      }
      if (fileOf(a) == fileOf(b) && clearBetween(a, b, 16)) {
        const int f = fileOf(a);
        if (theirWeakOn(f)) t.rookFiles += 20;
        if (!ourPawnOn(f)) {
          noFileBonus[i] = noFileBonus[j] = true;
          const int kingDistance = fileOf(theirKing) - f;
          const bool kingGuards = kingDistance == 1 || kingDistance == -1 || (kingDistance == 0 && mi.queens[O] > 0);
          if (!kingGuards) t.rookFiles += theirPawnOn(f) ? 7 : 20;
        }
      }
    }
  for (int i = 0; i < count; ++i) {
    const int sq = rooks[i], f = fileOf(sq);
    if (rankOf(sq) == 6 && !noSeventhBonus[i] && (rankOf(theirKing) >= 6 || theirSeventhPawn)) t.rookRanks += 25;
    if (!ourPawnOn(f) && !noFileBonus[i]) {
      t.rookFiles += theirPawnOn(f) ? 5 : 10;
      if (theirWeakOn(f)) t.rookFiles += 5;
    }
  }

  // Passed pawns in endgames with equal pieces.
  const bool equalPieces = mi.queens[S] == mi.queens[O] && mi.rooks[S] == mi.rooks[O] &&
                           mi.knights[S] + mi.bishops[S] == mi.knights[O] + mi.bishops[O];
  if (equalPieces) {
    if (phase >= 3)
      for (int f = 0; f < 8; ++f)
        if ((pi.passedFiles[S] >> f) & 1) {
          const int d = fileOf(theirKing) - f;
          t.passers += KING_FILE[d < 0 ? -d : d];
        }
    if (pi.passedFiles[S] && !pi.passedFiles[O]) {
      if (ourPieces + theirPieces > 0) {
        if (phase >= 2) t.passers += 10;
      } else if (phase >= 3) {
        t.passers += 100;
      }
    }
  }

  // King placement in the endgame.
  if (phase >= 3) {
    const SquareTable* table = &KingCentre;
    if (ourPieces == 0 && theirPieces > 0 && pi.passedFiles[S] && !pi.passedFiles[O]) {
      const int queenSide = std::popcount(static_cast<unsigned>(pi.passedFiles[S] & 0x0F));
      const int kingSide = std::popcount(static_cast<unsigned>(pi.passedFiles[S] & 0xF0));
      if (queenSide > kingSide) table = &KingQueenSide;
      else if (kingSide > queenSide) table = &KingKingSide;
    } else {
      // Our pawn surplus per wing: below 7 means the enemy has two or more pawns extra there.
      auto ours = [&](int wing) {
        const int v = pi.majority[wing];
        return S == WHITE ? v : 2 * MAJORITY_EVEN - v;
      };
      const int queenSide = ours(MAJORITY_QUEEN), kingSide = ours(MAJORITY_KING);
      if (queenSide < 7 && queenSide < kingSide) table = &KingQueenSide;
      else if (kingSide < 7 && kingSide < queenSide) table = &KingKingSide;
    }
    t.kingPlacement += (*table)[rel<S>(kingSquare(S))];
  }

  // Castling.
  if (phase <= 1) {
    const int castled = wingBits<S>(pos.castled);
    if (castled & WHITE_KINGSIDE) t.castling += 15;
    else if (castled & WHITE_QUEENSIDE) t.castling += 10;
    else if (wingBits<S>(pos.castleRights) == 3) t.castling -= 20;
  }
}

PieceTerms difference(const PieceTerms& w, const PieceTerms& b) {
  return {w.centre - b.centre,
          w.openingPawns - b.openingPawns,
          w.traps - b.traps,
          w.patterns - b.patterns,
          w.oppositeBishops - b.oppositeBishops,
          w.knights - b.knights,
          w.knightOutposts - b.knightOutposts,
          w.bishops - b.bishops,
          w.bishopPair - b.bishopPair,
          w.fianchetto - b.fianchetto,
          w.queens - b.queens,
          w.rooks - b.rooks,
          w.rookRanks - b.rookRanks,
          w.rookFiles - b.rookFiles,
          w.passers - b.passers,
          w.kingPlacement - b.kingPlacement,
          w.castling - b.castling};
}

}  // namespace

void pieceTerms(const MaterialInfo& material, const PawnInfo& pawns, const AttackMaps& maps, PieceTerms& terms) {
  PieceTerms white{}, black{};
  sideTerms<WHITE>(material, pawns, maps, white);
  sideTerms<BLACK>(material, pawns, maps, black);
  terms = difference(white, black);
}

int pieceTermsScore(const MaterialInfo& material, const PawnInfo& pawns, const AttackMaps& maps) {
  PieceTerms white{}, black{};
  sideTerms<WHITE>(material, pawns, maps, white);
  sideTerms<BLACK>(material, pawns, maps, black);
  return pieceTermsSum(white) - pieceTermsSum(black);
}

}  // namespace engine
