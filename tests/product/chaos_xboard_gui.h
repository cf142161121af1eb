// The random xboard GUI: from a seeded generator, what a careless or hurried
// xboard GUI may send, with random pauses between: games in force mode and
// against the engine, set-ups good and broken, clocks from a fraction of a
// second to minutes, take-backs, analysis, pings, noise. Its choices depend on
// the seed and on what the engine answered (it waits for a move, asks for one
// that is overdue), never on the clock alone.
#pragma once

#include <random>

#include "chaos_xboard_session.h"

namespace product {

// Plays one session that `start` has opened, for at most maxCommands commands or until
// the session's clock reaches untilMs; ends with "quit" (sometimes in the middle of a search).
void runRandomXboardGui(XboardSession& session, std::mt19937_64& rng, int maxCommands, long long untilMs);

}  // namespace product
