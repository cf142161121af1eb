// The engine's command words, one record each: the handler that carries the word out, written
// once, the places that run it, and what each poller does with the word while a search runs.
// The console, the xboard loop, the three pollers and the ponder and analysis flows all look
// their words up here. A line whose word is not here is taken as a move.
#pragma once

#include <cstdio>
#include <string_view>

namespace engine {

// Where a command line is read and may be run.
enum CommandPlace {
  IN_CONSOLE = 1,
  IN_XBOARD = 2,
  WHILE_SEARCHING = 4,   // at once, by the poller of the engine's own search
  WHILE_ANALYSING = 8,   // at once, by the analysis poller
  WHILE_PONDERING = 16,  // at once, by the ponder poller
  BETWEEN_PASSES = 32,   // by the analysis, once a pass has stopped for the line
  AFTER_PONDERING = 64,  // by the ponder flow, once the ponder search has stopped for the line
};

struct CommandCall {
  std::string_view args;  // the rest of the line, leading blanks dropped
  int place;              // a CommandPlace
  std::FILE* out;         // the console's output; standard output elsewhere
};

// What a poller does with a line while a search runs. A handler that runs at the poller's
// place has run first.
enum PollAction {
  // Any line the table does not give a rule: the engine's own search leaves it for the
  // command loop and goes on; analysis and pondering stop and take it as their move argument.
  POLL_AS_MOVE,
  POLL_USE,        // the line is used up and the search goes on
  // The search stops with the flag. The engine's own search leaves the line for the command
  // loop; analysis and pondering use it up and read no further.
  POLL_STOP,
  POLL_STOP_USE,   // the search stops with the flag, the line is used up, reading goes on
};

struct PollRule {
  PollAction action = POLL_AS_MOVE;
  int flag = 0;  // a SearchResultFlag or, while pondering, a PonderResultFlag
};

struct Command {
  std::string_view word;
  bool (*run)(const CommandCall& call);  // false: the loop or flow that ran it is to end
  int places;                            // CommandPlace bits: where run is called
  PollRule searching{}, analysing{}, pondering{};
};

// The record of word, or nullptr.
const Command* findCommand(std::string_view word);
// The record of word when place runs it, else nullptr.
const Command* commandIn(std::string_view word, int place);

// Runs word's handler with args when place runs it. False when the handler says to end; true
// also when place does not run the word.
bool runCommand(std::string_view word, std::string_view args, int place, std::FILE* out = stdout);

// One line of the console or the xboard loop: its word's handler when that loop runs it,
// else the word as a move (the console plays it only when legal and says nothing otherwise;
// the xboard loop answers as playControllerMove does, or "Unknown command!:"). A blank line
// does nothing. False when the loop is to end.
bool runCommandLine(std::string_view line, int place, std::FILE* out);

enum ControllerMove { NOT_A_MOVE, MOVE_REFUSED, MOVE_PLAYED };
// The controller's move, played only when legal in the current position; anything else is
// refused with the protocol's reply and the position is kept.
ControllerMove playControllerMove(std::string_view word);

}  // namespace engine
