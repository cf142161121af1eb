/*
 * Reads the words of an engine's thinking line into a ThinkingLine and builds the GUI's info
 * fields back from one. readThinkingLine checks that the first four words look numeric. It then
 * fills depth through depthOf, score through textToInt, and time and nodes through textToWide, and
 * splits the remaining words into the variation. infoFields joins these with scoreText's
 * mate-or-centipawn text and with nps, which is added only when time is positive.
 */
#include "adapter/translate/thinking_line.h"

#include <cctype>

#include "adapter/runtime/text.h"

namespace adapter {

bool startsWithDigit(const std::string& s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])); }

long long textToWide(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    // Digits stop counting once v reaches 10^17, so v stays below 10^18 and v * 10 + 9 never
    // overflows; a twenty-digit count keeps only its first eighteen digits.
    if (v < 100000000000000000LL) v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

int depthOf(const std::string& token) {
  int depth = textToInt(token);
  // Values above 999 are read as thousandths of a ply, so "12500" gives 12; zero or negative gives
  // 1.
  if (depth > 999) depth /= 1000;
  return depth <= 0 ? 1 : depth;
}

std::string nps(long long nodes, long long timeMs) {
  if (timeMs <= 0) return "";
  // Computed in double so nodes * 1000 cannot overflow; 5,000,000 nodes in 2000 ms gives " nps
  // 2500000".
  const double nps = static_cast<double>(nodes) * 1000.0 / static_cast<double>(timeMs);
  return " nps " + std::to_string(static_cast<long long>(nps));
}

bool readThinkingLine(const std::vector<std::string>& words, ThinkingLine& line) {
  if (words.size() < 4) return false;
  const std::string& score = words[1];
  const bool scoreStarts = startsWithDigit(score) || (!score.empty() && (score[0] == '-' || score[0] == '+'));
  if (!startsWithDigit(words[0]) || !scoreStarts || !startsWithDigit(words[2]) || !startsWithDigit(words[3])) {
    return false;
  }
  line.depth = depthOf(words[0]);
  line.score = textToInt(words[1]);
  // The engine writes centiseconds, so "150" becomes 1500 ms.
  line.timeMs = textToWide(words[2]) * 10;  // centiseconds
  line.nodes = textToWide(words[3]);
  line.variation.clear();
  std::string word;
  for (size_t w = 4; w < words.size(); ++w) {
    for (const char c : words[w]) {
      // Both ";" and word breaks end a move: "e4;e5" gives e4 and e5, and the empty pieces of ";;"
      // are skipped.
      if (c != ';') {
        word += c;
      } else if (!word.empty()) {
        line.variation.push_back(word);
        word.clear();
      }
    }
    if (!word.empty()) line.variation.push_back(word);
    word.clear();
  }
  return true;
}

std::string infoFields(const ThinkingLine& line, int score, int mateScore) {
  return "depth " + std::to_string(line.depth) + " score " + scoreText(score, mateScore) + " time " +
         std::to_string(line.timeMs) + " nodes " + std::to_string(line.nodes) + nps(line.nodes, line.timeMs);
}

std::string scoreText(int score, int mateScore) {
  const long long m = mateScore;
  // Within 400 of M counts as mating: with M 32000, score 31995 gives (5 + 1) / 2 = mate 3. Using
  // long long keeps M - score from overflowing.
  if (m > 0 && score > m - 400) return "mate " + std::to_string((m - score + 1) / 2);
  // Mated at ply p (score p - M, p even) is mated in p / 2 moves.
  if (m > 0 && score < 400 - m) return "mate -" + std::to_string((m + score + 1) / 2);
  return "cp " + std::to_string(score);
}

}  // namespace adapter
