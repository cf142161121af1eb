#include "engine/search/pawns.h"

#include <array>
#include <bit>
#include <new>

#include "engine/search/stats.h"

namespace engine {

PawnEntry* pawnTable = nullptr;

namespace {

constexpr std::uint32_t PAWN_INDEX_MASK = PAWN_TABLE_SLOTS - 1;

constexpr int DOUBLED = 10;
constexpr int TRIPLED_EXTRA = 80;  // the middle pawn of three
constexpr int ISOLATED = 10, ISOLATED_OPEN = 15;
constexpr int BACKWARD = 10, BACKWARD_OPEN = 15;
constexpr int PASSED_BONUS[8] = {0, 3, 5, 15, 30, 60, 100, 0};
constexpr int CANDIDATE_BONUS[8] = {0, 4, 6, 8, 12, 18, 25, 0};
// Shield defects by the rank of the rearmost pawn on a file (7: no pawn); the f-file counts less.
constexpr int SHIELD_DEFECT[8] = {0, 0, 1, 4, 4, 4, 4, 4};
constexpr int SHIELD_DEFECT_F[8] = {0, 0, 1, 1, 1, 1, 1, 2};

// Pawns of one file as a mask of ranks; file f sits at index f + 1, so the files beyond the
// board edge (indices 0 and 9) read as empty.
using FileRanks = std::array<std::uint8_t, 10>;

int rearRank(std::uint8_t ranks) { return ranks ? std::countr_zero(ranks) : 7; }
int frontRank(std::uint8_t ranks) { return ranks ? 7 - std::countl_zero(ranks) : 0; }
bool hasRank(std::uint8_t ranks, int rank) { return rank >= 0 && rank < 8 && ((ranks >> rank) & 1) != 0; }
// Ranks strictly above, and from, a rank (empty past the last rank).
std::uint8_t ranksAbove(int rank) { return static_cast<std::uint8_t>(0xFF << (rank + 1)); }
std::uint8_t ranksFrom(int rank) { return static_cast<std::uint8_t>(0xFF << rank); }

std::uint8_t flipRanks(std::uint8_t ranks) {
  std::uint8_t out = 0;
  for (int r = 0; r < 8; ++r)
    if (hasRank(ranks, r)) out |= static_cast<std::uint8_t>(1 << (7 - r));
  return out;
}

// Side S's pawn terms, with own and enemy pawns given in S's view (rank 0 = S's first rank).
template <int S>
int sideTerms(const FileRanks& mine, const FileRanks& theirs, PawnInfo& info) {
  // A square a pawn may step onto: no pawn on it, and no more enemy pawns attack it than own
  // pawns defend it.
  auto safe = [&](int i, int rank) {
    if (hasRank(mine[i] | theirs[i], rank)) return false;
    const int defenders = hasRank(mine[i - 1], rank - 1) + hasRank(mine[i + 1], rank - 1);
    const int attackers = hasRank(theirs[i - 1], rank + 1) + hasRank(theirs[i + 1], rank + 1);
    return defenders - attackers >= 0;
  };

  int score = 0;
  const int code = pieceOf(S, WP);
  for (int slot = listBase(code); slot < pos.listEnd[code]; ++slot) {
    const int sq = rel<S>(pos.squares[slot]);
    const int f = fileOf(sq), r = rankOf(sq), i = f + 1;
    const bool stopSafe = safe(i, r + 1);
    const bool open = r == frontRank(mine[i]) && (theirs[i] & ranksAbove(r)) == 0;
    bool givesOutpost = false;

    if (r != rearRank(mine[i])) {
      score -= DOUBLED;
      if (r != frontRank(mine[i])) score -= TRIPLED_EXTRA;
      givesOutpost = true;
    }

    const std::uint8_t neighbours = mine[i - 1] | mine[i + 1];
    if (!neighbours) {
      score -= open ? ISOLATED_OPEN : ISOLATED;
      if (open) info.weak[S] |= squareBit(rel<S>(sq));
      givesOutpost = true;
    } else if ((neighbours & ~ranksAbove(r)) == 0) {
      // Every neighbour is further advanced; the pawn may still catch up in one step.
      const int m = rearRank(neighbours);
      const bool catchesUp = (m == r + 1 && stopSafe) || (r == 1 && m == 3 && stopSafe && safe(i, 3));
      if (!catchesUp) {
        score -= open ? BACKWARD_OPEN : BACKWARD;
        if (open) info.weak[S] |= squareBit(rel<S>(sq));
        givesOutpost = true;
      }
    }

    if (open) {
      if (((theirs[i - 1] | theirs[i + 1]) & ranksAbove(r)) == 0) {
        score += PASSED_BONUS[r];
        info.passedFiles[S] |= static_cast<std::uint8_t>(1 << f);
      } else {
        const std::uint8_t from = ranksFrom(r);
        const int count = std::popcount(static_cast<std::uint8_t>(mine[i - 1] & from)) +
                          std::popcount(static_cast<std::uint8_t>(mine[i + 1] & from)) -
                          std::popcount(static_cast<std::uint8_t>(theirs[i - 1] & from)) -
                          std::popcount(static_cast<std::uint8_t>(theirs[i + 1] & from));
        if (count > 0) {
          score += CANDIDATE_BONUS[r];
          info.candidateFiles[S] |= static_cast<std::uint8_t>(1 << f);
        }
      }
    }

    // The squares this pawn covers that no enemy pawn can ever contest.
    for (const int g : {i - 1, i + 1}) {
      if (g < 1 || g > 8 || hasRank(mine[g] | theirs[g], r + 1)) continue;
      if ((theirs[g - 1] | theirs[g + 1]) & ranksAbove(r + 1)) continue;
      if (!(theirs[g - 1] | theirs[g] | theirs[g + 1])) continue;
      info.outposts[S] |= squareBit(rel<S>(makeSquare(g - 1, r + 1)));
    }
    // A weak pawn leaves the square in front of it to the enemy.
    if (givesOutpost && !hasRank(mine[i], r + 1)) info.outposts[S ^ 1] |= squareBit(rel<S>(sq + 16));
  }

  for (int f = 0; f < 8; ++f)
    if (mine[f + 1]) info.fileMask[S] |= static_cast<std::uint8_t>(1 << f);
  auto defect = [&](int f) { return SHIELD_DEFECT[rearRank(mine[f + 1])]; };
  info.shieldKing[S] = static_cast<std::uint8_t>(defect(7) + defect(6) + SHIELD_DEFECT_F[rearRank(mine[6])]);
  info.shieldQueen[S] = static_cast<std::uint8_t>(defect(0) + defect(1) + defect(2));
  info.shieldCentre[S] = static_cast<std::uint8_t>(defect(3) + defect(4));
  // Storm against S's king: how far the enemy's rearmost pawns have come (7 for an empty file).
  auto storm = [&](int f) { return 7 - frontRank(theirs[f + 1]); };
  info.storm[S][KING_WING] = static_cast<std::uint8_t>(storm(5) + storm(6) + storm(7));
  info.storm[S][QUEEN_WING] = static_cast<std::uint8_t>(storm(0) + storm(1) + storm(2));
  return score;
}

}  // namespace

bool pawnTableAllocate() {
  pawnTableFree();
  pawnTable = new (std::nothrow) PawnEntry[PAWN_TABLE_SLOTS];
  if (!pawnTable) return false;
  pawnTableClear();
  return true;
}

void pawnTableFree() {
  delete[] pawnTable;
  pawnTable = nullptr;
}

void pawnTableClear() {
  if (!pawnTable) return;
  for (int i = 0; i < PAWN_TABLE_SLOTS; ++i) pawnTable[i] = PawnEntry{};
  // A position without pawns has the pawn key 0: slot 0 must not start out matching it with
  // an all-zero record.
  pawnTable[0].key = 1;
}

const PawnInfo& pawnLookup() {
  ++stats.pawnEval;
  if (!pawnTable) {
    static PawnInfo scratch;
    computePawnInfo(scratch);
    return scratch;
  }
  PawnEntry& entry = pawnTable[pos.pawnKey & PAWN_INDEX_MASK];
  if (entry.key == pos.pawnKey) {
    ++stats.pawnEvalHit;
    return entry.info;
  }
  computePawnInfo(entry.info);
  entry.key = pos.pawnKey;
  return entry.info;
}

void computePawnInfo(PawnInfo& info) {
  info = PawnInfo{};
  FileRanks white{}, black{};
  for (int slot = listBase(WP); slot < pos.listEnd[WP]; ++slot) {
    const int sq = pos.squares[slot];
    white[fileOf(sq) + 1] |= static_cast<std::uint8_t>(1 << rankOf(sq));
  }
  for (int slot = listBase(BP); slot < pos.listEnd[BP]; ++slot) {
    const int sq = pos.squares[slot];
    black[fileOf(sq) + 1] |= static_cast<std::uint8_t>(1 << rankOf(sq));
  }
  FileRanks whiteFlipped{}, blackFlipped{};
  std::uint8_t whiteAll = 0, blackAll = 0;
  int majority[2] = {MAJORITY_EVEN, MAJORITY_EVEN};
  for (int i = 1; i <= 8; ++i) {
    whiteFlipped[i] = flipRanks(white[i]);
    blackFlipped[i] = flipRanks(black[i]);
    whiteAll |= white[i];
    blackAll |= black[i];
    majority[i <= 4 ? MAJORITY_QUEEN : MAJORITY_KING] += std::popcount(white[i]) - std::popcount(black[i]);
  }
  info.score = sideTerms<WHITE>(white, black, info) - sideTerms<BLACK>(blackFlipped, whiteFlipped, info);
  info.minRankWhite = static_cast<std::uint8_t>(rearRank(whiteAll));
  info.maxRankBlack = static_cast<std::uint8_t>(frontRank(blackAll));
  info.majority[MAJORITY_QUEEN] = static_cast<std::uint8_t>(majority[MAJORITY_QUEEN]);
  info.majority[MAJORITY_KING] = static_cast<std::uint8_t>(majority[MAJORITY_KING]);
}

}  // namespace engine
