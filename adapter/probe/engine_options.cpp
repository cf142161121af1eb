/*
 * Turns the features an xboard engine announced into [EXTRAS] declarations of a definition file.
 * smp=1 gives a Threads spin sending "cores N", egt gives a string option per tablebase kind
 * sending "egtpath", and each option="..." feature is parsed, checked for characters the
 * declaration format cannot carry, renamed where UCI or an adapter option would clash, then mapped
 * by its kind to a command pattern and fields. Entries that cannot or should not be offered are
 * still returned, marked leftOut with a note, so the definition text writes them as comments. A
 * later option under an exact name already taken is left out too.
 */
#include "adapter/probe/engine_options.h"

#include <algorithm>
#include <cctype>

#include "adapter/runtime/text.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

// Upper end of the Threads spin range.
constexpr int MAX_CORES = 64;

// A literal "%" in a command pattern.
std::string escapePercent(const std::string& s) {
  std::string out;
  for (const char c : s) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// The name the GUI sees: the UCI lines "option name N type ..." and "setoption name N value V"
// cannot carry the words that end the name, and an adapter option of the same name (in any
// case) would take every value meant for the engine's. Empty note: unchanged.
std::string uciName(const std::string& engineName, std::string& note) {
  std::vector<std::string> words = splitWords(engineName);
  bool reworded = false;
  for (std::string& w : words) {
    if (w == "name" || w == "type" || w == "value") {
      w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
      reworded = true;
    }
  }
  std::string name;
  for (const std::string& w : words) name += (name.empty() ? "" : " ") + w;
  if (reworded) note = "renamed: the words name, type and value end a name in the UCI lines";
  if (findBuiltInOption(name) != nullptr || equalsNoCase(name, "Extras")) {
    name += " (engine)";
    note = "renamed: Vornak has an option of that name";
  }
  return name;
}

// Why an engine option cannot be declared at all; empty when it can.
std::string unwritable(const std::string& engineName) {
  // Checks run in this order and the first reason found is returned.
  if (engineName.find('|') != std::string::npos) return "its name holds \"|\", which separates the fields here";
  if (engineName.find('=') != std::string::npos) return "its name holds \"=\", which ends the name in \"option NAME=VALUE\"";
  if (engineName[0] == ';' || engineName[0] == '[') return "its name would read as a comment or a section";
  return {};
}

// An engine that resigns or claims a draw on its own ends games that the GUI still plays.
bool endsGamesItself(const std::string& engineName) {
  // A case-insensitive substring test, so "Resign threshold" and "Draw offers" both match.
  const std::string l = toLower(engineName);
  return l.find("resign") != std::string::npos || l.find("draw") != std::string::npos;
}

// The declaration's type and fields after the command, or empty with a reason.
std::string fieldsFor(const EngineOptionFeature& o, std::string& command, std::string& reason) {
  const std::string base = "option " + escapePercent(o.name);
  const std::vector<std::string> words = splitWords(o.rest);
  if (o.kind == "spin" || o.kind == "slider") {
    command = base + "=%i";
    if (words.size() < 3) {
      reason = "its default and range are not all given";
      return {};
    }
    // "64 1 1024" gives "spin|64|1|1024"; words past the third are ignored.
    return "spin|" + words[0] + "|" + words[1] + "|" + words[2];
  }
  if (o.kind == "check") {
    command = base + "=%s";
    // Only a default of exactly "1" reads as true.
    return std::string("check|") + (o.rest == "1" ? "true" : "false") + "|0|1";
  }
  if (o.kind == "combo") {
    command = base + "=%s";
    std::string defaultValue, values;
    // Choices are separated by "///"; the default is marked with "*".
    std::string rest = o.rest;
    std::vector<std::string> choices;
    for (size_t start = 0;;) {
      const size_t sep = rest.find("///", start);
      // "fast /// *normal /// slow" gives choices fast, normal and slow with normal as default;
      // empty choices are dropped.
      std::string choice = trim(rest.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
      if (!choice.empty() && choice[0] == '*') {
        choice = trim(choice.substr(1));
        // Only the first starred choice becomes the default; with none, the first choice is.
        if (defaultValue.empty()) defaultValue = choice;
      }
      if (!choice.empty()) choices.push_back(choice);
      if (sep == std::string::npos) break;
      start = sep + 3;
    }
    if (choices.empty()) {
      reason = "it lists no choices";
      return {};
    }
    for (const std::string& c : choices) {
      if (c.find('|') != std::string::npos) {
        reason = "a choice holds \"|\", which separates the fields here";
        return {};
      }
      values += "|" + c;
    }
    return "combo|" + (defaultValue.empty() ? choices.front() : defaultValue) + values;
  }
  if (o.kind == "button" || o.kind == "save" || o.kind == "reset") {
    // Buttons send the bare command, with no value placeholder.
    command = base;
    return "button";
  }
  command = base + "=%s";  // string, file, path
  if (o.rest.find('|') != std::string::npos) {
    reason = "its default holds \"|\", which separates the fields here";
    return {};
  }
  return o.rest.empty() ? "string" : "string|" + o.rest;
}

std::string capitalised(const std::string& s) {
  std::string c = s;
  if (!c.empty()) c[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
  return c;
}

}  // namespace

std::vector<ExtrasEntry> extrasFromFeatures(const std::vector<FeaturePair>& announced) {
  std::vector<ExtrasEntry> entries;
  std::vector<std::string> names;  // exact, as lookups compare them
  // Only entries not already left out are tested and recorded, so a left-out entry never blocks a
  // later one.
  const auto add = [&](ExtrasEntry e, const std::string& name) {
    if (!e.leftOut && std::find(names.begin(), names.end(), name) != names.end()) {
      e.leftOut = true;
      e.note = "a second option of this name: the first one takes every value";
    }
    if (!e.leftOut) names.push_back(name);
    entries.push_back(std::move(e));
  };
  for (const FeaturePair& p : announced) {
    if (p.name == "smp" && p.value == "1") {
      add({"Threads=cores %i|spin|1|1|" + std::to_string(MAX_CORES), "smp=1: \"cores N\" sets how many it uses", false},
          "Threads");
    } else if (p.name == "egt") {
      std::string kinds = p.value;
      // egt="syzygy,gaviota" gives SyzygyPath and GaviotaPath.
      kinds.erase(std::remove(kinds.begin(), kinds.end(), '"'), kinds.end());
      for (const std::string& kind : splitAt(kinds, ',')) {
        const std::string k = trim(kind);
        // Kinds that are empty or hold "|" or "=" are dropped with no entry or note.
        if (k.empty() || k.find('|') != std::string::npos || k.find('=') != std::string::npos) continue;
        const std::string name = (k == "syzygy" ? std::string("Syzygy") : capitalised(k)) + "Path";
        add({name + "=egtpath " + escapePercent(k) + " %s|string", "egt: \"egtpath " + k + " PATH\"", false}, name);
      }
    } else if (p.name == "option") {
      EngineOptionFeature o;
      if (!readOptionFeature(p.value, o)) continue;
      ExtrasEntry e;
      std::string why = unwritable(o.name);
      if (!why.empty()) {
        e.leftOut = true;
        e.note = "\"" + o.name + "\" cannot be offered: " + why;
        // Bypasses add: the entry has no declaration, and its name is not recorded.
        entries.push_back(e);
        continue;
      }
      const std::string name = uciName(o.name, e.note);
      std::string command;
      const std::string fields = fieldsFor(o, command, why);
      e.declaration = name + "=" + command + "|" + fields;
      if (fields.empty()) {
        // With no fields the declaration keeps only NAME=COMMAND, which is written commented out.
        e.declaration = name + "=" + command;
        e.leftOut = true;
        e.note = "not offered: " + why;
      } else if (endsGamesItself(o.name)) {
        e.leftOut = true;
        e.note = "left out: an engine that resigns or claims draws by itself ends games that Vornak and the GUI still play";
      }
      add(e, name);
    }
  }
  return entries;
}

}  // namespace adapter
