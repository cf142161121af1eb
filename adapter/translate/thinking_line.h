// What an engine's thinking line says, read without any state: depth, score, time, nodes and
// the words of its variation. Which side the score is from, and which of the words are moves
// on the board, is for the engine output's translation to decide.
#pragma once
#include <string>
#include <vector>

namespace adapter {

struct ThinkingLine {
  int depth = 1;  // plies; at least 1
  int score = 0;  // as the engine wrote it
  long long timeMs = 0;
  long long nodes = 0;
  std::vector<std::string> variation;  // words, with ";" taken as a separator too
};

// False when the words do not start with a depth, a score, a time and a node count.
bool readThinkingLine(const std::vector<std::string>& words, ThinkingLine& line);

// "depth D score S time T nodes N nps R" for a score already turned to the GUI's side; no
// rate when no time has passed.
std::string infoFields(const ThinkingLine& line, int score, int mateScore);

// "mate N", "mate -N" or "cp N" for a score, by the MateScore option.
std::string scoreText(int score, int mateScore);

// The number fields engines write, here and in their other reports.
bool startsWithDigit(const std::string& s);
// Leading sign and digits as a wide number, saturated: node counts do not fit 32 bits.
long long textToWide(const std::string& s);
// Depth in plies, from plies or thousandths of a ply; at least 1.
int depthOf(const std::string& token);
// " nps R", or nothing when no time has passed.
std::string nps(long long nodes, long long timeMs);

}  // namespace adapter
