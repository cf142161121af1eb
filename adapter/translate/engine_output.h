// Lines from the engine, turned into what the GUI understands: "bestmove"
// (with "ponder" when the adapter can vouch for the expected reply), "info"
// lines from thinking output and status reports, "info string" for results.
// Moves and variations are read against the adapter's copy of the engine's
// game, never trusted as text.
#pragma once
#include <string>

namespace adapter {

// The engine reader's callback; always asks for the next line.
bool translateEngineLine(const std::string& line, void* context);

// Answers for the engine when it cannot be made to move.
void emitOwnBestmove();
// The same for a search that still runs, which the engine may go on with: false when its
// move came first.
bool answerForThinkingEngine();

// A search still owed its answer when the GUI starts the next (it did not wait for the
// bestmove, or never stopped a go ponder): the adapter answers it now. Caller holds ts.lock.
void answerEarlierSearchLocked();

// Ends the wait of a go infinite for stop: sends the answer that came before it, if one did
// (true), else lets the bestmove that follows go out at once (false).
bool releaseHeldBestmove();

// "post" or "nopost" by the Noise option; only while an engine runs.
void sendPostMode();

}  // namespace adapter
