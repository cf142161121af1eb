#include "chaos_script.h"

#include <fstream>
#include <sstream>

namespace product {

namespace {

// "# seed 12 session 3 definition engines/fairymax.eng invariant late-bestmove"
void readHeader(const std::string& line, ChaosScript& s) {
  std::istringstream words(line.substr(1));
  for (std::string key, value; words >> key >> value;) {
    if (key == "seed") s.seed = std::stoull(value);
    else if (key == "session") s.session = std::stoi(value);
    else if (key == "definition") s.definition = value;
    else if (key == "invariant") s.invariant = value;
  }
}

}  // namespace

bool ReadScript(const std::string& path, ChaosScript& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": does not open";
    return false;
  }
  ChaosScript s;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') {
      readHeader(line, s);
      continue;
    }
    const std::size_t tab = line.find('\t');
    const std::string pause = line.substr(0, tab);
    if (tab == std::string::npos || pause.empty() || pause.size() > 7 ||
        pause.find_first_not_of("0123456789") != std::string::npos) {
      error = path + ":" + std::to_string(number) + ": not PAUSE_MS<TAB>COMMAND";
      return false;
    }
    s.steps.push_back({std::stoi(pause), line.substr(tab + 1)});
  }
  out = s;
  return true;
}

bool WriteScript(const std::string& path, const ChaosScript& s) {
  std::ofstream out(path);
  out << "# seed " << s.seed << " session " << s.session;
  if (!s.definition.empty()) out << " definition " << s.definition;
  if (!s.invariant.empty()) out << " invariant " << s.invariant;
  out << "\n";
  for (const ScriptStep& step : s.steps) out << step.pauseMs << "\t" << step.command << "\n";
  return static_cast<bool>(out);
}

}  // namespace product
