// Stopping the engine's search. Three callers stop it: the GUI's stop, quit,
// and the set-up of a new game while an old search may still run. Each sends
// "?" (an engine that reads its input moves at once) and waits a bounded time
// for the move; the bounds differ by who waits on them.
#pragma once
#include <cstdint>

namespace adapter {

// "stop": the GUI, and its next isready, allow a second; the adapter's own answer comes a
// quarter second within it, for an engine that reads no input while it searches.
constexpr std::uint32_t STOP_WAIT_MS = 750;
// "quit": an engine that moves is left to read "quit" itself; one still busy after this is
// deaf, and the process's own wait ends it.
constexpr std::uint32_t QUIT_WAIT_MS = 1000;
// A new game while a search the adapter answered for may run on, with no ping to tell its
// late move apart: at most this, cut to the new search's own time (SyncRequest::staleWaitMs).
constexpr int STALE_SEARCH_WAIT_MS = 1000;
// The shortest such wait, however short the new search's time.
constexpr std::uint32_t STALE_SEARCH_MIN_WAIT_MS = 25;

// Waits while the engine is thinking, at most limitMs; true when its move came.
bool waitForMove(std::uint32_t limitMs);

// The GUI's stop: the search's answer, from the engine or, when it cannot be made to move in
// time, from the adapter.
void stopSearch();

// The stop inside quit, before "quit" goes out. The engine is busy while a search of ours
// runs, while one the adapter answered for runs on, or while our last ping is unanswered;
// outputEnded says its output has ended, so no move can come. True when it stayed busy.
bool stopForQuit(bool (*outputEnded)());

}  // namespace adapter
