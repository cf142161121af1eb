// The search below the nominal depth: stand pat on the (possibly lazy) static evaluation, then
// the captures that do not lose material, then for a few plies quiet checks; in check, every
// evasion. It neither probes nor stores the transposition table and keeps no principal
// variation.
#pragma once

namespace engine {

// Score from the side to move's view; checkPlies counts the plies that still try quiet checks.
int quiescence(int alpha, int beta, int checkPlies);

}  // namespace engine
