// Input polling while a search runs. The search calls in every 4096 nodes through its driver
// (connectSearch); the poller reads what the controller has sent into the pending input,
// decides with the command table whether the running search must stop (by raising the
// clock's time-up flag) and leaves the rest of the text for the command loop to execute once
// the search has returned.
#pragma once

#include <string>

namespace engine {

// What ended a search or an analysis pass.
enum SearchResultFlag {
  SEARCH_GOT_MOVE = 1,      // analysis: a move, in analysisArgument
  SEARCH_GOT_UNDO = 2,
  SEARCH_GOT_SETBOARD = 4,  // analysis: the position text in analysisArgument
  SEARCH_GOT_EXIT = 8,      // "quit" or "exit" (search), "exit" or "force" (analysis)
  SEARCH_GOT_ABORT = 16,    // search: "force", "undo", "remove" or "setboard"; no move is played
  SEARCH_GOT_NEW = 32,
  SEARCH_GOT_STOP = 64,     // "?"
};

// What ended a ponder search.
enum PonderResultFlag {
  PONDER_GOT_NEW = 1,
  PONDER_GOT_QUIT = 2,
  PONDER_GOT_FORCE = 32,    // "force"
  PONDER_GOT_MOVE = 256,    // the opponent's move, in ponderMove
  PONDER_GOT_RESULT = 512,
};

struct PollResults {
  int search = 0;
  int ponder = 0;
  std::string ponderMove;
  std::string analysisArgument;
};
extern PollResults polled;

// The engine's own search reads every pending line in order up to the first that stops it,
// leaving the others for the command loop.
void pollWhileSearching();
void pollWhileAnalysing();
void pollWhilePondering();

// The poller for the current mode; console mode polls nothing.
void pollInput();

// The search's start: its clock, and the poller's reading from the front of the input.
void startSearchClock();

// Fills in the search's driver: the clock, the pollers and the thinking output.
void connectSearch();

}  // namespace engine
