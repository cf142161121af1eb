// The perft table both programs' move generators are checked against, perft_positions.txt
// beside this header: one position a line, "name | FEN | leaves at depth 1 2 ...". Read here,
// so that the rows are written once.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct PerftPosition {
  std::string name;
  std::string fen;
  std::vector<std::uint64_t> leaves;  // at depth 1, 2, ...
};

// The rows of the file, in its order; none when it cannot be read.
inline std::vector<PerftPosition> readPerftPositions(const std::string& path) {
  std::vector<PerftPosition> rows;
  std::ifstream in(path);
  auto trimmed = [](const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  };
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|');
    const std::size_t secondBar = line.find('|', bar + 1);
    if (bar == std::string::npos || secondBar == std::string::npos) continue;
    PerftPosition row{trimmed(line.substr(0, bar)), trimmed(line.substr(bar + 1, secondBar - bar - 1)), {}};
    std::istringstream counts(line.substr(secondBar + 1));
    for (std::uint64_t n; counts >> n;) row.leaves.push_back(n);
    rows.push_back(row);
  }
  return rows;
}

// The row of that name, or nullptr.
inline const PerftPosition* findPerftPosition(const std::vector<PerftPosition>& rows, const std::string& name) {
  for (const PerftPosition& row : rows)
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace testing_support
