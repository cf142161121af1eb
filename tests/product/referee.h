// A scripted UCI GUI: plays whole games between two UCI engines (Vornak with
// its xboard engine behind it, or a native UCI engine), keeps the board and
// both clocks, ponders the way GUIs do (go ponder, then ponderhit or stop),
// and reports every way a player can fail: an illegal move or ponder move, a
// lost clock, a hang, a crash, or a process left behind after "quit".
// The same referee also acts as an xboard GUI for two xboard engines, so the
// engine can be measured without the adapter in between. The GUIs sit in uci_gui.cpp
// and xboard_gui.cpp; what they share (the judging of each move, clock and exit) in
// judge.cpp; the rules, openings and time controls in files of their own.
#pragma once

#include <string>
#include <vector>

#include "openings.h"
#include "time_control.h"

namespace product {

struct PlayerSpec {
  std::string name;                  // for reports
  std::string dir;                   // working folder
  std::string program;               // path of the UCI (or xboard) program
  std::string argument;              // one optional argument (a definition file)
  std::vector<std::string> options;  // "setoption ..." lines sent after uciok (UCI only)
  bool ponder = false;               // the GUI ponders with this player ("hard" over xboard)
};

struct GameReport {
  std::string result;  // "1-0", "0-1", "1/2-1/2", or "*" when the game broke off
  std::string reason;
  std::string moves;   // coordinate moves from the start FEN: the opening's, then the engines'
  int plies = 0;       // made by the engines
  int illegalMoves = 0;
  int illegalPonders = 0;
  int forfeits = 0;
  int hangs = 0;
  int crashes = 0;
  int leftRunning = 0;      // processes alive after quit
  int badExits = 0;         // a non-zero exit status or no exit at all
  int infoWithScorePv = 0;  // "info" lines carrying a score and a pv
  int ponderHits = 0;
  // Per colour, White first: the engines' moves and the clock time they took,
  // and the depth of each move's last thinking line, for the moves that had one.
  int timedMoves[2] = {0, 0};
  long long usedMs[2] = {0, 0};
  int movesWithDepth[2] = {0, 0};
  long long depthSum[2] = {0, 0};
  std::vector<std::string> problems;  // one text per failure, for the log of a test

  // White's points: 1, 0.5 or 0 (and 0.5 for a broken-off game).
  double whitePoints() const;
  bool clean() const { return problems.empty(); }
};

struct GameOptions {
  TimeControl clock;
  int maxPlies = 400;          // a longer game is adjudicated a draw
  int clockSlackMs = 0;        // a clock may go this far below zero before it counts as lost
  bool verbose = false;        // print each move and the final line
  int depth = 0;               // when set, every search goes to this depth, and no clock is judged
};

// Copies a run folder's programs and default files (not its logs) into dir,
// so each player keeps its own logs.
void copyRunFolder(const std::string& runDir, const std::string& dir);

// The GUI sends the opening in its position lines; the side to move in the
// opening position moves first, and the clocks run from that first move. At a fixed
// depth each search is "go depth N" (or "go ponder depth N").
GameReport playGame(const PlayerSpec& white, const PlayerSpec& black, const GameOptions& options,
                    const Opening& opening = {});

// The same game between two xboard engines, driven as xboard drives them:
// features, "new", "easy" or "hard", "level", "post", then "time" and "otim"
// before each move, "go" for the engine that moves first; at a fixed depth "sd N"
// after a day-long "level", and the lines up to each answer in one write. An opening goes in
// force mode, by "setboard" where the engine offers it, else by "edit" (which
// cannot say the castling rights or the en-passant square).
GameReport playXboardGame(const PlayerSpec& white, const PlayerSpec& black, const GameOptions& options,
                          const Opening& opening = {});

}  // namespace product
