// The random GUI: from a seeded generator, the commands a careless or hurried
// UCI GUI may send, with random pauses between them. Its choices depend on
// the seed and on what the program answered (it waits for a bestmove, stops
// a search that runs on), never on the clock alone.
#pragma once

#include <random>

#include "chaos_session.h"

namespace product {

// Plays one session that `start` has opened, for at most maxCommands commands
// or until the session's clock reaches untilMs; ends with "quit" (sometimes
// in the middle of a search).
void runRandomGui(ChaosSession& session, std::mt19937_64& rng, int maxCommands, long long untilMs);

}  // namespace product
