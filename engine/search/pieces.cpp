/*
 * Works out the positional piece terms of the evaluation, such as centre pawns, traps, mobility,
 * rook placement, passers, king placement and castling, and gives White's terms minus Black's.
 * sideTerms<S> is written once in S's own view: its helpers pass squares through rel<S>, so a
 * pattern named D2 or A7 reads as if S were White. It reads the shared position and the attack
 * maps and mobility counts, along with the material and pawn summaries passed in. It only adds
 * into the PieceTerms it gets, so both entry points hand it zeroed terms. pieceTerms keeps each
 * term's difference, while pieceTermsScore subtracts the two sums.
 */
#include "engine/search/pieces.h"

#include <bit>

#include "engine/search/side_view.h"

namespace engine {

namespace {

// Pawns.
constexpr int CENTRE_PAWN = 10;
constexpr int CENTRE_PAWN_CONTESTED = 5;   // attacked by an enemy pawn, defended by none
constexpr int ATTACKED_HOME_PAWN = 40;     // a d- or e-pawn at home in front of a weak file
constexpr int PAWN_OFF_BISHOP_COLOUR = 5;  // opposite bishops: out of the enemy bishop's reach

// Pieces caught in the enemy's corner.
constexpr int TRAPPED_KNIGHT = 50;
constexpr int TRAPPED_BISHOP = 150;

// Opening and middlegame patterns.
constexpr int CENTRE_PAWNS_AT_HOME = 30;      // d2 and e2 both
constexpr int HOME_PAWN_BLOCKED_BY_BISHOP = 40;
constexpr int HOME_PAWN_BLOCKED_BY_PAWN = 15;  // an enemy pawn on d3 or e3
constexpr int BISHOP_SHUT_IN = 40;             // behind its home pawns, the square ahead taken
constexpr int ROOK_SHUT_IN_BY_KING = 40;
constexpr int ROOK_SHUT_IN_BY_PAWNS = 40;      // on the second rank behind two pawns

// Mobility: a weight per square reached beyond a base count.
constexpr int KNIGHT_MOBILITY = 2, KNIGHT_MOBILITY_BASE = 4;
constexpr int BISHOP_MOBILITY = 4, BISHOP_MOBILITY_BASE = 6;
constexpr int QUEEN_MOBILITY = 1, QUEEN_MOBILITY_BASE = 10;
constexpr int ROOK_MOBILITY = 2, ROOK_MOBILITY_BASE = 6;

constexpr int KNIGHT_OUTPOST = 5;
constexpr int KNIGHT_OUTPOST_PAWN_GUARDED = 15;
constexpr int BISHOP_PAIR_OPENING = 20;  // phases 0 and 1
constexpr int BISHOP_PAIR = 30;
constexpr int BROKEN_FIANCHETTO = 15;    // g2 gone, no light bishop, enemy minors bearing on g2

// Rooks.
constexpr int MAX_ROOKS = 16;
constexpr int ROOKS_ON_SEVENTH = 50;         // two side by side, the enemy king or pawns there
constexpr int ROOKS_SIDE_BY_SIDE = 5;
constexpr int ROOK_ON_SEVENTH = 25;
constexpr int ROOKS_AGAINST_WEAK_PAWN = 20;  // doubled on the file of an enemy weak pawn
constexpr int DOUBLED_ROOKS_OPEN_FILE = 20;  // on a file without own pawns, unguarded by the king
constexpr int DOUBLED_ROOKS_HALF_OPEN_FILE = 7;
constexpr int ROOK_OPEN_FILE = 10;
constexpr int ROOK_HALF_OPEN_FILE = 5;
constexpr int ROOK_AGAINST_WEAK_PAWN = 5;

// Passed pawns in endgames with equal pieces.
constexpr int KING_FILE[8] = {0, 0, 0, 5, 10, 15, 25, 30};  // enemy king's file distance from a passer
constexpr int ONLY_OWN_PASSERS = 10;                         // from phase 2, pieces on the board
constexpr int ONLY_OWN_PASSERS_PAWN_ENDING = 100;

// A wing surplus below this: the enemy has two pawns or more extra there.
constexpr int WING_OUTNUMBERED = MAJORITY_EVEN - 1;

// Castling, in the opening.
constexpr int CASTLED_KING_SIDE = 15;
constexpr int CASTLED_QUEEN_SIDE = 10;
constexpr int UNCASTLED_WITH_BOTH_RIGHTS = 20;

// The terms of side S in its own view; S's own pieces are "ours".
template <int S>
void sideTerms(const MaterialInfo& mi, const PawnInfo& pi, const AttackMaps& maps, PieceTerms& t) {
  constexpr int enemy = S ^ 1;
  // Each helper takes a square in S's view and looks it up on the real board after rel<S>, so one
  // set of square names serves both colours.
  auto at = [](int sq) { return pos.board[rel<S>(sq)]; };
  auto byUs = [&](int sq) { return maps.map[S][rel<S>(sq)]; };
  auto byThem = [&](int sq) { return maps.map[enemy][rel<S>(sq)]; };
  auto each = [](int whiteCode, auto&& visit) {
    const int code = pieceOf(S, whiteCode);
    // Visits every piece of that kind of side S, by walking its slots from listBase up to
    // pos.listEnd, and passes each square through rel<S>.
    for (int slot = listBase(code); slot < pos.listEnd[code]; ++slot) visit(rel<S>(pos.squares[slot]));
  };
  auto mobility = [&](int sq) { return static_cast<int>(maps.mobility[rel<S>(sq)]); };
  const int pawn = pieceOf(S, WP), theirPawn = pieceOf(enemy, WP);
  const int phase = mi.phase;
  const int theirKing = rel<S>(kingSquare(enemy));
  const int ourPieces = mi.knights[S] + mi.bishops[S] + mi.rooks[S] + mi.queens[S];
  const int theirPieces = mi.knights[enemy] + mi.bishops[enemy] + mi.rooks[enemy] + mi.queens[enemy];
  // The enemy pawns still at home on their second rank (our seventh).
  const bool theirSeventhPawn = S == WHITE ? pi.maxRankBlack == 6 : pi.minRankWhite == 1;

  // Centre pawns.
  if (phase == 0)
    for (const int sq : {D4, E4, D5, E5}) {
      if (at(sq) != pawn) continue;
      // Example: our d4 pawn is attacked by an enemy pawn and defended by none of ours, so it
      // earns 5 instead of 10.
      const bool contested = (byThem(sq) & KIND_PAWN) && !(byUs(sq) & KIND_PAWN);
      t.centre += contested ? CENTRE_PAWN_CONTESTED : CENTRE_PAWN;
    }

  // A d- or e-pawn at home under attack, while its file already holds a weak pawn.
  if (phase <= 1) {
    auto hasFile = [&](int f) { return (pi.fileMask[S] >> f) & 1; };
    auto weakOn = [&](int f) { return (pi.weak[S] & fileSet(f)) != 0; };
    // For a d-pawn on d2 or d3 the penalty needs an enemy attacker on its square, an own pawn on
    // the c-file, none on the e-file and a weak own pawn on the d-file. The e-pawn test mirrors
    // this with the f- and d-files.
    for (const int sq : {D2, D3})
      if (at(sq) == pawn && attackerCount(byThem(sq)) && hasFile(2) && !hasFile(4) && weakOn(3))
        t.openingPawns -= ATTACKED_HOME_PAWN;
    for (const int sq : {E2, E3})
      if (at(sq) == pawn && attackerCount(byThem(sq)) && hasFile(5) && !hasFile(3) && weakOn(4))
        t.openingPawns -= ATTACKED_HOME_PAWN;
  }

  // Traps.
  const int knight = pieceOf(S, WN), bishop = pieceOf(S, WB);
  // covered needs at least one enemy attacker on the square, while pawnLedGuard below needs two or
  // more, one of them a pawn.
  auto covered = [&](int sq) { return attackerCount(byThem(sq)) > 0; };
  if (at(A7) == knight && at(A6) == theirPawn && at(B7) == theirPawn && covered(C8)) t.traps -= TRAPPED_KNIGHT;
  if (at(H7) == knight && at(H6) == theirPawn && at(G7) == theirPawn && covered(F8)) t.traps -= TRAPPED_KNIGHT;
  if (at(A8) == knight && at(A7) == theirPawn && covered(C7)) t.traps -= TRAPPED_KNIGHT;
  if (at(H8) == knight && at(H7) == theirPawn && covered(F7)) t.traps -= TRAPPED_KNIGHT;
  if (at(A7) == bishop && at(B6) == theirPawn && covered(B6)) t.traps -= TRAPPED_BISHOP;
  if (at(H7) == bishop && at(G6) == theirPawn && covered(G6)) t.traps -= TRAPPED_BISHOP;
  auto pawnLedGuard = [&](int sq) { return attackerCount(byThem(sq)) >= 2 && (byThem(sq) & KIND_PAWN); };
  if (at(A6) == bishop && at(B5) == theirPawn && pawnLedGuard(B5)) t.traps -= TRAPPED_BISHOP;
  if (at(H6) == bishop && at(G5) == theirPawn && pawnLedGuard(G5)) t.traps -= TRAPPED_BISHOP;

  // Opening and middlegame patterns.
  if (phase <= 2) {
    const int rook = pieceOf(S, WR), king = pieceOf(S, WK);
    // Matches a bishop of either colour, so our own bishop on d3 or e3 blocks the home pawn just
    // as an enemy one does.
    auto isBishop = [](int code) { return code == WB || code == BB; };
    if (at(D2) == pawn && at(E2) == pawn) t.patterns -= CENTRE_PAWNS_AT_HOME;
    if (at(D2) == pawn && isBishop(at(D3))) t.patterns -= HOME_PAWN_BLOCKED_BY_BISHOP;
    if (at(E2) == pawn && isBishop(at(E3))) t.patterns -= HOME_PAWN_BLOCKED_BY_BISHOP;
    if (at(D2) == pawn && at(D3) == theirPawn) t.patterns -= HOME_PAWN_BLOCKED_BY_PAWN;
    if (at(E2) == pawn && at(E3) == theirPawn) t.patterns -= HOME_PAWN_BLOCKED_BY_PAWN;
    // The c1 bishop is shut in when b2 and d2 hold our pawns and anything at all stands on d3.
    if (at(C1) == bishop && at(B2) == pawn && at(D2) == pawn && at(D3) != EMPTY) t.patterns -= BISHOP_SHUT_IN;
    if (at(F1) == bishop && at(G2) == pawn && at(E2) == pawn && at(E3) != EMPTY) t.patterns -= BISHOP_SHUT_IN;
    // Each rook on the king's side of a castled-looking king is penalised on its own, so rooks on
    // a1 and b1 behind a c1 king cost 80.
    const bool kingQueenSide = at(B1) == king || at(C1) == king;
    const bool kingKingSide = at(F1) == king || at(G1) == king;
    for (const int sq : {A1, B1})
      if (at(sq) == rook && kingQueenSide) t.patterns -= ROOK_SHUT_IN_BY_KING;
    for (const int sq : {G1, H1})
      if (at(sq) == rook && kingKingSide) t.patterns -= ROOK_SHUT_IN_BY_KING;
    if (at(H2) == rook && at(G2) == pawn && at(H3) == pawn) t.patterns -= ROOK_SHUT_IN_BY_PAWNS;
    if (at(A2) == rook && at(B2) == pawn && at(A3) == pawn) t.patterns -= ROOK_SHUT_IN_BY_PAWNS;
  }

  // Opposite bishops: pawns on the squares the enemy bishop never reaches.
  if (mi.flags & ONE_BISHOP_EACH) {
    // ONE_BISHOP_EACH allows reading the first slot of the enemy bishop list as their only bishop.
    // Each of our pawns on the other square colour adds 5, so three such pawns add 15.
    const int theirBishop = rel<S>(pos.squares[listBase(pieceOf(enemy, WB))]);
    each(WP, [&](int sq) {
      if (isLightSquare(sq) != isLightSquare(theirBishop)) t.oppositeBishops += PAWN_OFF_BISHOP_COLOUR;
    });
  }

  // Knights.
  each(WN, [&](int sq) {
    // Mobility is taken relative to a base, so it can go negative: a knight reaching 7 squares
    // adds 2*(7-4)=6, and one reaching 2 subtracts 4.
    t.knights += KNIGHT_MOBILITY * (mobility(sq) - KNIGHT_MOBILITY_BASE);
    if (phase <= 2 && (pi.outposts[S] & squareBit(rel<S>(sq))))
      t.knightOutposts += (byUs(sq) & KIND_PAWN) ? KNIGHT_OUTPOST_PAWN_GUARDED : KNIGHT_OUTPOST;
  });

  // Bishops.
  bool lightBishop = false;
  each(WB, [&](int sq) {
    t.bishops += BISHOP_MOBILITY * (mobility(sq) - BISHOP_MOBILITY_BASE);
    // Feeds the broken-fianchetto test below, which needs the light-squared bishop gone.
    if (isLightSquare(sq)) lightBishop = true;
  });
  if (mi.bishops[S] >= 2) t.bishopPair += phase <= 1 ? BISHOP_PAIR_OPENING : BISHOP_PAIR;
  // Penalises a kingside castle when the g-file still has an own pawn but none on g2, the light
  // bishop is gone, the enemy keeps a queen and an enemy minor bears on g2.
  if (phase <= 2 && (wingBits<S>(pos.castled) & WHITE_KINGSIDE) && (pi.fileMask[S] & (1 << 6)) && at(G2) != pawn &&
      !lightBishop && mi.queens[enemy] > 0 && (byThem(G2) & KIND_MINOR))
    t.fianchetto -= BROKEN_FIANCHETTO;

  // Queens.
  each(WQ, [&](int sq) { t.queens += QUEEN_MOBILITY * (mobility(sq) - QUEEN_MOBILITY_BASE); });

  // Rooks.
  int rooks[MAX_ROOKS];
  int count = 0;
  each(WR, [&](int sq) {
    t.rooks += ROOK_MOBILITY * (mobility(sq) - ROOK_MOBILITY_BASE);
    // Mobility counts every rook, but only the first MAX_ROOKS are kept for the pair and file
    // tests that follow.
    if (count < MAX_ROOKS) rooks[count++] = sq;
  });
  // Rooks already paid for as a pair are marked here, so the single-rook bonuses in the last loop
  // skip them.
  bool noSeventhBonus[MAX_ROOKS] = {};
  bool noFileBonus[MAX_ROOKS] = {};
  // Checks the squares strictly between a and b. The callers pass a<b on one rank with step 1, or
  // on one file with step 16 per rank. Example: a=0, b=3, step 1 checks squares 1 and 2.
  auto clearBetween = [&](int a, int b, int step) {
    for (int s = a + step; s != b; s += step)
      if (at(s) != EMPTY) return false;
    return true;
  };
  auto theirPawnOn = [&](int f) { return ((pi.fileMask[enemy] >> f) & 1) != 0; };
  auto ourPawnOn = [&](int f) { return ((pi.fileMask[S] >> f) & 1) != 0; };
  auto theirWeakOn = [&](int f) { return (pi.weak[enemy] & fileSet(f)) != 0; };
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j) {
      // Sorting the pair lets clearBetween always walk with a positive step.
      const int a = rooks[i] < rooks[j] ? rooks[i] : rooks[j];
      const int b = rooks[i] < rooks[j] ? rooks[j] : rooks[i];
      if (rankOf(a) == rankOf(b) && clearBetween(a, b, 1)) {
        // Ranks count from 0 in S's view, so 6 and 7 are our seventh and eighth. The pair bonus of
        // 50 also needs their king on the last rank or their pawns on our seventh.
        if (rankOf(a) >= 6 && (rankOf(theirKing) == 7 || theirSeventhPawn)) {
          t.rookRanks += ROOKS_ON_SEVENTH;
          noSeventhBonus[i] = noSeventhBonus[j] = true;
        } else {
          t.rookRanks += ROOKS_SIDE_BY_SIDE;
        }
      }
      if (fileOf(a) == fileOf(b) && clearBetween(a, b, 16)) {
        const int f = fileOf(a);
        if (theirWeakOn(f)) t.rookFiles += ROOKS_AGAINST_WEAK_PAWN;
        if (!ourPawnOn(f)) {
          noFileBonus[i] = noFileBonus[j] = true;
          // A king on an adjacent file guards the file. So does a king on the file itself while
          // the enemy keeps a queen. A guarded file loses the doubled bonus, and the flags set
          // above also cost both rooks their single-rook file bonus.
          const int kingDistance = fileOf(theirKing) - f;
          const bool kingGuards = kingDistance == 1 || kingDistance == -1 || (kingDistance == 0 && mi.queens[enemy] > 0);
          if (!kingGuards) t.rookFiles += theirPawnOn(f) ? DOUBLED_ROOKS_HALF_OPEN_FILE : DOUBLED_ROOKS_OPEN_FILE;
        }
      }
    }
  for (int i = 0; i < count; ++i) {
    const int sq = rooks[i], f = fileOf(sq);
    if (rankOf(sq) == 6 && !noSeventhBonus[i] && (rankOf(theirKing) >= 6 || theirSeventhPawn))
      t.rookRanks += ROOK_ON_SEVENTH;
    // A lone rook gets 10 on an open file and 5 on a half-open one, plus 5 more when an enemy weak
    // pawn stands on that file.
    if (!ourPawnOn(f) && !noFileBonus[i]) {
      t.rookFiles += theirPawnOn(f) ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
      if (theirWeakOn(f)) t.rookFiles += ROOK_AGAINST_WEAK_PAWN;
    }
  }

  // Passed pawns in endgames with equal pieces.
  const bool equalPieces = mi.queens[S] == mi.queens[enemy] && mi.rooks[S] == mi.rooks[enemy] &&
                           mi.knights[S] + mi.bishops[S] == mi.knights[enemy] + mi.bishops[enemy];
  if (equalPieces) {
    if (phase >= 3)
      for (int f = 0; f < 8; ++f)
        if ((pi.passedFiles[S] >> f) & 1) {
          const int d = fileOf(theirKing) - f;
          // The bonus grows with the enemy king's file distance from each passer. Example: four
          // files away adds 10, seven adds 30, and two or fewer add nothing.
          t.passers += KING_FILE[d < 0 ? -d : d];
        }
    // Only our side has passers. With pieces left this adds 10 from phase 2, and in a pawn ending
    // it adds 100 from phase 3, so a pawn ending before phase 3 adds nothing.
    if (pi.passedFiles[S] && !pi.passedFiles[enemy]) {
      if (ourPieces + theirPieces > 0) {
        if (phase >= 2) t.passers += ONLY_OWN_PASSERS;
      } else if (phase >= 3) {
        t.passers += ONLY_OWN_PASSERS_PAWN_ENDING;
      }
    }
  }

  // King placement in the endgame.
  if (phase >= 3) {
    const SquareTable* table = &kingCentre;
    // We have no pieces, they do, and only we have passers: the king heads for the wing with more
    // of our passed files. Bits 0 to 3 are the a- to d-files, and a tie keeps the centre table.
    if (ourPieces == 0 && theirPieces > 0 && pi.passedFiles[S] && !pi.passedFiles[enemy]) {
      const int queenSide = std::popcount(static_cast<unsigned>(pi.passedFiles[S] & 0x0F));
      const int kingSide = std::popcount(static_cast<unsigned>(pi.passedFiles[S] & 0xF0));
      if (queenSide > kingSide) table = &kingQueenSide;
      else if (kingSide > queenSide) table = &kingKingSide;
    } else {
      // Our pawn surplus per wing.
      auto ours = [&](int wing) {
        const int v = pi.majority[wing];
        // Majority values are in White's view around MAJORITY_EVEN, so Black's value is reflected
        // about it. Example: a value of MAJORITY_EVEN+2 is White's surplus of two, and for Black
        // it becomes MAJORITY_EVEN-2.
        return S == WHITE ? v : 2 * MAJORITY_EVEN - v;
      };
      const int queenSide = ours(MAJORITY_QUEEN), kingSide = ours(MAJORITY_KING);
      // The king goes to a wing only when we are outnumbered there by two pawns or more and that
      // wing is worse for us than the other.
      if (queenSide < WING_OUTNUMBERED && queenSide < kingSide) table = &kingQueenSide;
      else if (kingSide < WING_OUTNUMBERED && kingSide < queenSide) table = &kingKingSide;
    }
    // The table is indexed in S's view, so one table serves both colours.
    t.kingPlacement += (*table)[rel<S>(kingSquare(S))];
  }

  // Castling.
  if (phase <= 1) {
    // wingBits<S> lines S's castling bits up with the White masks. Castling kingside earns 15,
    // else queenside 10, else still holding both rights (3) costs 20.
    const int castled = wingBits<S>(pos.castled);
    if (castled & WHITE_KINGSIDE) t.castling += CASTLED_KING_SIDE;
    else if (castled & WHITE_QUEENSIDE) t.castling += CASTLED_QUEEN_SIDE;
    else if (wingBits<S>(pos.castleRights) == 3) t.castling -= UNCASTLED_WITH_BOTH_RIGHTS;
  }
}

PieceTerms difference(const PieceTerms& w, const PieceTerms& b) {
  // The values fill PieceTerms in order, so a new term needs its line here in the same position as
  // in the struct.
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
  // Both sides start zeroed, because sideTerms only adds to and subtracts from its fields.
  PieceTerms white{}, black{};
  sideTerms<WHITE>(material, pawns, maps, white);
  sideTerms<BLACK>(material, pawns, maps, black);
  terms = difference(white, black);
}

int pieceTermsScore(const MaterialInfo& material, const PawnInfo& pawns, const AttackMaps& maps) {
  PieceTerms white{}, black{};
  sideTerms<WHITE>(material, pawns, maps, white);
  sideTerms<BLACK>(material, pawns, maps, black);
  // Sums each side first and subtracts the sums, skipping the per-term differences that pieceTerms
  // keeps.
  return pieceTermsSum(white) - pieceTermsSum(black);
}

}  // namespace engine
