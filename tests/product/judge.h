// What the referee's UCI GUI and its xboard GUI share: the time limits a player gets, and the
// judging of a game into its report: the start from the opening, each move's clock and
// legality, the end by the rules, each player's exit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "adapter/translate/board.h"
#include "game_rules.h"
#include "referee.h"
#include "support/child_process.h"

namespace product {

using Clock = std::chrono::steady_clock;

constexpr int START_MS = 30000;      // uci, isready (the adapter starts its engine there)
constexpr int HANG_SLACK_MS = 5000;  // past its whole clock, a silent player hangs
constexpr int DEPTH_SEARCH_MS = 600000;  // a search to a fixed depth has no clock; past this it hangs

int msSince(Clock::time_point start);

// The player's program and its optional argument.
std::vector<std::string> commandOf(const PlayerSpec& p);

// The time control the players' clocks follow: the options' own, or at a fixed depth a
// day with no increment, which no search to a depth uses up and which "level" can say.
TimeControl gameClock(const GameOptions& options);

// How long the mover may search before it counts as hung.
int searchLimitMs(int clockMs, const GameOptions& options);

// One failure, for the report.
void problem(GameReport& r, const std::string& text);

// A drawn game once it reaches the options' ply limit: true when it is over.
bool adjudicatedByLength(GameReport& r, const GameOptions& options);

// The mover gave no answer in time: it crashed (its output closed) or hung, and loses.
void lostForNoAnswer(GameReport& r, int side, const std::string& name, bool closed);

// The board at the opening's end, its moves in the report; false, with the reason
// recorded, when the opening does not read.
bool startFromOpening(const Opening& opening, adapter::Board& board, PositionCounts& seen, std::string& fen,
                      GameReport& r);

// "quit": the player must end with status 0 and leave none of its processes behind.
void quitAndCheck(testing_support::ChildProcess& process, const std::string& name, const std::vector<int>& children,
                  GameReport& r);

// The mover's clock pays for the move; false, with the loss recorded, when its flag fell.
// At a fixed depth no clock is judged, and the clocks sent stay the same from move to move.
bool chargeClock(GameReport& r, int side, const std::string& name, int& clockMs, int used, const GameOptions& options);

// A move that came in time: credited and recorded, judged, played. False when the game is
// over, by an illegal move (recorded as a loss) or by the rules.
bool playJudgedMove(GameReport& r, adapter::Board& board, PositionCounts& seen, int side, const std::string& name,
                    const std::string& move, int used, int depth, int& clockMs, int& moved,
                    const GameOptions& options);

}  // namespace product
