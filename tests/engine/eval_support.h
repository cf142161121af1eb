// Evaluation test helpers: the current position as FEN, its colour-mirror, and positions
// with the castled flags and reversible-ply count they carried in play.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/board/keys.h"
#include "test_support.h"

namespace engine::test {

// The FEN of the current position; the castled flags are not part of it.
inline std::string fenOf() { return positionText() + " 0 1"; }

// Board flipped top to bottom, colours and side to move swapped.
inline std::string mirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, rights, ep;
  in >> placement >> side >> rights >> ep;
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement) {
    if (c == '/') {
      ranks.push_back(rank);
      rank.clear();
    } else {
      rank += static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    }
  }
  ranks.push_back(rank);
  std::string out;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) out += *it + (it + 1 == ranks.rend() ? "" : "/");
  std::string mirroredRights;
  for (char c : rights)
    mirroredRights += c == '-' ? '-' : static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
  // Keep the usual KQkq order.
  std::string ordered;
  for (char c : std::string("KQkq"))
    if (mirroredRights.find(c) != std::string::npos) ordered += c;
  if (ordered.empty()) ordered = "-";
  if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
  return out + (side == "w" ? " b " : " w ") + ordered + " " + ep + " 0 1";
}

constexpr int mirrorCastled(int castled) { return ((castled & 3) << 2) | ((castled >> 2) & 3); }

// A position as play left it: FEN plus the flags and count a FEN does not carry.
struct EvalCase {
  std::string fen;
  int castled = -1;  // -1: as inferred from the FEN
  int reversible = 0;
};

inline void setupCase(const EvalCase& c) {
  setup(c.fen);
  if (c.castled >= 0 && c.castled != pos.castled) {
    pos.castled = c.castled;
    pos.keyA = computeKeyA();
    pos.keyB = computeKeyB();
  }
  pos.reversible[pos.ply] = c.reversible;
}

inline EvalCase mirrorCase(const EvalCase& c) {
  EvalCase m = c;
  m.fen = mirrorFen(c.fen);
  setup(c.fen);
  m.castled = mirrorCastled(c.castled >= 0 ? c.castled : pos.castled);
  return m;
}

// Random legal games from a seed position, a position kept every few plies (fixed seed).
inline std::vector<EvalCase> playedPositions(const std::string& start, int games, int plies, unsigned seed) {
  std::vector<EvalCase> out;
  std::mt19937 random(seed);
  for (int g = 0; g < games; ++g) {
    setup(start);
    for (int ply = 0; ply < plies; ++ply) {
      const std::vector<Move> legal = legalMoves();
      if (legal.empty()) break;
      if (!playGameMove(legal[random() % legal.size()])) break;
      if (ply % 3 == 2) out.push_back({fenOf(), pos.castled, 0});
    }
  }
  return out;
}

}  // namespace engine::test
