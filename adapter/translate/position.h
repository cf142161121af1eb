// UCI describes the whole game with every "position"; an xboard engine keeps
// a game of its own and is told moves one by one. The position handler only
// records what the GUI asked for; the go handler then brings the engine's
// game in line: new moves only when the engine's game is a prefix of the
// requested one, "undo" in analysis, or a new game with the start position
// set up in the dialect the engine understands.
#pragma once
#include <mutex>
#include <string>

#include "adapter/translate/stop.h"

namespace adapter {

// The GUI's position, recorded as the requested game.
void takePosition(const std::string& line);

// Sets up a start position on a freshly reset engine; one text with embedded
// line feeds.
std::string positionCommands(int editMode, const std::string& fen);

// What the go handler tells the synchronisation steps and learns from them.
struct SyncRequest {
  bool infinite = false;
  bool whiteToMove = true;
  bool forced = false;   // the engine waits for an explicit start command
  bool inForce = false;  // "force" is known to be in effect
  // How long a search that may still run (one the adapter answered for) is waited for, when
  // the engine has no ping to tell its late move apart: the new search's time is not spent on it.
  int staleWaitMs = STALE_SEARCH_WAIT_MS;
};

// Caller holds ts.lock. True: a full resend is needed (EngineGame reset).
bool decideFullResend(SyncRequest& req);
// Caller holds ts.lock; it is released while a thinking engine is stopped.
void fullResend(SyncRequest& req, std::unique_lock<std::mutex>& held);
// Caller holds ts.lock. `limits` sends the search limits before the last
// move when that move starts the search.
void sendMoves(SyncRequest& req, void (*limits)());

}  // namespace adapter
