// The piece terms of the full evaluation: centre pawns, opening patterns, traps, mobility,
// outposts, rooks, passed-pawn races, endgame king placement and castling. Written once for a
// side in its own view, so Black's terms mirror White's exactly.
#pragma once

#include "engine/search/attacks.h"
#include "engine/search/eval.h"
#include "engine/search/pawns.h"

namespace engine {

void pieceTerms(const MaterialInfo& material, const PawnInfo& pawns, const AttackMaps& maps, PieceTerms& terms);
// Their sum alone, White minus Black: what the search needs.
int pieceTermsScore(const MaterialInfo& material, const PawnInfo& pawns, const AttackMaps& maps);

}  // namespace engine
