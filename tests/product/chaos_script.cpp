/*
 * Converts ChaosScript to and from its text form. The header line holds space-separated key and
 * value pairs. Each step line is the pause in milliseconds, a tab, then the command. writeScript
 * always writes seed and session, so its header starts with "# seed ", the prefix readScript looks
 * for.
 */
#include "chaos_script.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace product {

namespace {

// "# seed 12 session 3 definition engines/fairymax.eng invariant late-bestmove"; an xboard
// engine is "engine PATH" with one "engine-arg ARG" per argument.
bool readHeader(const std::string& line, ChaosScript& s) {
  // Dropping the '#' makes "seed" the first key.
  std::istringstream words(line.substr(1));
  try {
    // Reads words two at a time; an unknown key is skipped along with its value, and a key with no
    // value is ignored.
    for (std::string key, value; words >> key >> value;) {
      // stoull and stoi throw on text that is not a number or on overflow, and the catch turns
      // that into false.
      if (key == "seed") s.seed = std::stoull(value);
      else if (key == "session") s.session = std::stoi(value);
      else if (key == "definition") s.definition = value;
      else if (key == "engine") s.engine = value;
      else if (key == "engine-arg") s.engineArgs.push_back(value);
      else if (key == "invariant") s.invariant = value;
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

}  // namespace

bool readScript(const std::string& path, ChaosScript& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": does not open";
    return false;
  }
  ChaosScript s;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    // Accepts files saved with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header is the "# seed" line; other '#' lines say what a kept case is about.
    if (!line.empty() && line[0] == '#') {
      // A second header line overwrites the earlier values, except engine-arg, which appends.
      if (line.rfind("# seed ", 0) == 0 && !readHeader(line, s)) {
        error = path + ":" + std::to_string(number) + ": the header's numbers do not read";
        return false;
      }
      continue;
    }
    const std::size_t tab = line.find('\t');
    const std::string pause = line.substr(0, tab);
    // At most 7 digits keeps stoi within int: the largest pause is 9999999 ms. A blank line has no
    // tab and is rejected.
    if (tab == std::string::npos || pause.empty() || pause.size() > 7 ||
        pause.find_first_not_of("0123456789") != std::string::npos) {
      error = path + ":" + std::to_string(number) + ": not PAUSE_MS<TAB>COMMAND";
      return false;
    }
    // The command is everything after the first tab, so it may be empty or contain tabs.
    s.steps.push_back({std::stoi(pause), line.substr(tab + 1)});
  }
  // out is assigned only after every line has been read, so a failed read leaves it unchanged.
  out = s;
  return true;
}

bool writeScript(const std::string& path, const ChaosScript& s) {
  std::ofstream out(path);
  out << "# seed " << s.seed << " session " << s.session;
  if (!s.definition.empty()) out << " definition " << s.definition;
  if (!s.engine.empty()) out << " engine " << s.engine;
  for (const std::string& arg : s.engineArgs) out << " engine-arg " << arg;
  if (!s.invariant.empty()) out << " invariant " << s.invariant;
  out << "\n";
  for (const ScriptStep& step : s.steps) out << step.pauseMs << "\t" << step.command << "\n";
  // The stream state reports an open or write failure.
  return static_cast<bool>(out);
}

}  // namespace product
