// The definition file a probe writes: every decision with a comment saying what was seen.
#include <algorithm>
#include <sstream>

#include "adapter/probe/engine_options.h"
#include "adapter/probe/probe.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/version.h"

namespace adapter {

namespace {

// Scores beyond ±1000 count as mate scores in readScores; a score between them makes that reading
// -1, which can never agree.
constexpr int DECISIVE = 1000;  // a score this big is no positional one
// The queen-down score must pass ±300 to show a side; a score between counts as saying neither.
constexpr int LOPSIDED_MARGIN = 300;
constexpr int DEFAULT_HASH_MB = 64;
// Milliseconds written as Delay= for an engine that lost lines sent together with "xboard".
constexpr int LOST_LINE_DELAY_MS = 10;
// Upper bound, in seconds, of the InitTime written.
constexpr int MAX_INIT_TIME = 30;

std::string flag(bool b) { return b ? "true" : "false"; }

// The MateScore and WhiteScore values together with the comment text written above each.
struct Scores {
  bool whiteScore = false;
  std::string whiteNote;
  int mateScore = 0;
  std::string mateNote;
};

// Black to move a queen down: an engine scoring from the side to move reports well below zero, one
// scoring from White's side well above.
Scores readScores(const ProbeFindings& f) {
  Scores s;
  if (!f.lopsided) {
    s.whiteNote = "No score was seen a queen down, so scores are taken to be from the side to move.";
  } else if (*f.lopsided < -LOPSIDED_MARGIN) {
    s.whiteNote = "Scores are from the side to move: Black to move a queen down scored " + std::to_string(*f.lopsided) + ".";
  } else if (*f.lopsided > LOPSIDED_MARGIN) {
    s.whiteScore = true;
    s.whiteNote = "Scores are from White's side: Black to move a queen down scored " + std::to_string(*f.lopsided) + ".";
  } else {
    s.whiteNote = "Black to move a queen down scored " + std::to_string(*f.lopsided) +
                  ", which says neither side; scores are taken to be from the side to move.";
  }
  // Mate at ply N scores M - N from the mating side: M read from each position.
  std::vector<long long> readings;
  std::string seen;
  const auto add = [&](const std::optional<int>& score, const char* what, int plies, bool losing) {
    if (!score) {
      seen += std::string(seen.empty() ? "" : ", ") + what + " no score";
      return;
    }
    long long v = *score;
    // The mated position has Black to move, so an engine scoring from White's side reports White's
    // mate as positive; negating it puts the value back to the side to move before it is read as a
    // losing score.
    if (losing && s.whiteScore) v = -v;  // Black to move there
    seen += std::string(seen.empty() ? "" : ", ") + what + " " + std::to_string(v);
    // Example: mate in 1 scored 99999 gives 99999+1, mate in 2 (ply 3) scored 99997 gives 99997+3,
    // mated in 1 (ply 2) scored -99998 gives 2-(-99998); all read 100000.
    if (v > DECISIVE || v < -DECISIVE) readings.push_back(losing ? plies - v : v + plies);
    else readings.push_back(-1);
  };
  add(f.mateIn1, "mate in 1", 1, false);
  add(f.mateIn2, "mate in 2", 3, false);
  add(f.matedIn1, "mated in 1", 2, true);
  // Size 3 means all three positions gave a score, since a missing score returns before pushing;
  // all -1 readings fail the test that the first is above zero.
  const bool agree = readings.size() == 3 && readings[0] > 0 &&
                     std::all_of(readings.begin(), readings.end(), [&](long long r) { return r == readings[0]; });
  if (agree) {
    s.mateScore = static_cast<int>(readings[0]);
    s.mateNote = "Mate scores: " + seen + ", so a mate at ply N scores " + std::to_string(s.mateScore) + " - N.";
  } else {
    s.mateNote = "Mate scores: " + seen + ". No single number M reads them as M minus the plies to mate, so they" +
                 " reach the GUI as centipawns.";
  }
  return s;
}

// Greedy wrap: a word longer than 90 characters still goes whole on its own line, and text with no
// words writes nothing.
void comment(std::ostringstream& out, const std::string& text) {
  // Wrapped at about 90 columns, each line a comment.
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    if (!line.empty() && line.size() + 1 + word.size() > 90) {
      out << "; " << line << "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out << "; " << line << "\n";
}

}  // namespace

// Any mode that is neither setboard nor edit is written as "cb-edit".
const char* editModeWord(int mode) {
  return mode == EDIT_SETBOARD ? "setboard" : mode == EDIT_EDIT ? "edit" : "cb-edit";
}

std::string definitionText(const ProbeFindings& f) {
  const bool announced = !f.features.empty();
  // Used only to decide whether the note about analyze=1 switching analysis back on applies.
  const bool protocol1 = !announced || f.protoverLost;
  const bool memory = f.feature("memory") == "1";
  const Scores scores = readScores(f);
  // Commands it announced work whatever the protocol: with features that came only for a second
  // "protover 2" they are still its own.
  const std::vector<ExtrasEntry> extras = extrasFromFeatures(f.features);
  // Extras is offered only when at least one entry is written as a live declaration rather than a
  // comment.
  const bool anyExtras = std::any_of(extras.begin(), extras.end(), [](const ExtrasEntry& e) { return !e.leftOut; });
  const bool ponders = f.ponders.value_or(false);
  const bool computer = f.computerTaken.value_or(false);
  const bool dot = f.dotTaken.value_or(false);
  // Thinking lines alone are not enough: the engine must also play a legal "move X" after leaving
  // analysis.
  const bool analyses = f.analyses.value_or(false) && f.playsAfterAnalysis;

  std::ostringstream out;
  out << "; " << f.name << ", as " << NAME_VERSION << " --probe saw it.\n";
  out << "; Start: Vornak FILE, where FILE is this file.\n";
  out << "[ENGINE]\n";
  out << "Name=" << f.name << "\n";
  if (!f.author.empty()) out << "Author=" << f.author << "\n";
  std::vector<std::string> visible;
  if (memory) visible.push_back("Hash");
  if (ponders) visible.push_back("Ponder");
  if (computer) visible.push_back("Computer");
  // The "." reply is tried only during analysis, so this option depends on analysis working too.
  if (dot && analyses) visible.push_back("ShowThinkingMove");
  visible.push_back("Logfile");
  if (anyExtras) visible.push_back("Extras");
  std::string list;
  for (const std::string& v : visible) list += (list.empty() ? "" : ",") + v;
  comment(out, "Offered to the GUI: what the engine takes.");
  out << "Visible=" << list << "\n";

  out << "[OPTIONS]\n";
  out << "Program=" << f.program << "\n";
  if (f.protoverLost) {
    comment(out, "It answered \"protover 2\" only when it came apart from \"xboard\": lines that arrive while it"
                 " switches modes are lost. Protocol 1 sends \"xboard\" alone, and a pause before every line keeps"
                 " later lines apart.");
    out << "Protocol=1\n";
    out << "Delay=" << LOST_LINE_DELAY_MS << "\n";
  } else if (!announced) {
    comment(out, "It announced no features after \"protover 2\": an engine of protocol 1.");
    out << "Protocol=1\n";
  } else {
    std::string dialect;
    // Only these features are named in the comment.
    for (const char* name : {"san", "usermove", "ping", "colors", "time", "setboard", "analyze"}) {
      const std::string v = f.feature(name);
      if (!v.empty()) dialect += std::string(dialect.empty() ? "" : " ") + name + "=" + v;
    }
    comment(out, "It announces " + (dialect.empty() ? std::string("none of the dialect features") : dialect) +
                     "; Vornak follows them at run time.");
    out << "Protocol=2\n";
  }

  if (f.doneMs >= 0) {
    // Rounds up with a second of margin past one second: 1500 ms gives 2+1 = 3, 400 ms gives 1, 0
    // ms is clamped up to 1 and 40000 ms down to 30.
    const long seconds = std::clamp<long>((f.doneMs + 999) / 1000 + (f.doneMs > 1000 ? 1 : 0), 1, MAX_INIT_TIME);
    comment(out, "Its feature list ended (done=1) " + std::to_string(f.doneMs) + " ms after the greeting.");
    out << "InitTime=" << seconds << "\n";
  } else {
    comment(out, "It never said done=1: the default wait.");
    out << "InitTime=2\n";
  }

  if (f.edit) {
    comment(out, "Positions: " + f.editNote + ".");
    out << "Edit=" << editModeWord(*f.edit) << "\n";
  } else {
    comment(out, "Positions: " + (f.editNote.empty() ? std::string("none was tried") : f.editNote) +
                     "; no dialect was seen to work, so the one its features suggest.");
    // Falls back to edit when the engine says setboard=0, otherwise to setboard.
    out << "Edit=" << (f.feature("setboard") == "0" ? "edit" : "setboard") << "\n";
  }

  comment(out, scores.mateNote);
  out << "MateScore=" << scores.mateScore << "\n";
  comment(out, scores.whiteNote);
  out << "WhiteScore=" << flag(scores.whiteScore) << "\n";

  // The optional separates "not tried" from "tried and found not to ponder".
  if (f.ponders) {
    comment(out, "After \"hard\" and its move it used " + std::to_string(f.ponderCpuPercent) +
                     "% of a core and printed " + std::to_string(f.ponderLines) + " thinking lines while waiting: " +
                     (ponders ? "it ponders." : "it does not ponder."));
  } else {
    comment(out, "Whether it ponders was not seen.");
  }
  out << "Ponder=" << flag(ponders) << "\n";

  // Computer= is always written; the comment only when the command was tried.
  if (f.computerTaken) {
    comment(out, computer ? "It takes \"computer\" without complaint."
                          : "It answers \"computer\" with \"" + f.computerReply + "\".");
  }
  out << "Computer=" << flag(computer) << "\n";

  if (!f.analyses) {
    comment(out, f.feature("analyze") == "0" ? "It says analyze=0." : "Analysis was not tried.");
  } else if (!*f.analyses) {
    comment(out, "\"analyze\" brought no thinking lines.");
  } else if (!f.playsAfterAnalysis) {
    comment(out, "After \"analyze\" and \"exit\" its move came as \"" + f.afterAnalysisReply +
                     "\", which Vornak cannot read: analysis stays off, and \"go infinite\" becomes a long search.");
    // With Protocol=2 the engine's own feature would switch analysis on again at run time, so the
    // hint is given only then.
    if (f.feature("analyze") == "1" && !protocol1) {
      comment(out, "Its feature analyze=1 switches analysis back on at run time; write Protocol=1 to keep it off.");
    }
  } else {
    comment(out, "It analyses (\"analyze\", \"exit\").");
  }
  out << "Analyze=" << flag(analyses) << "\n";
  if (f.undoTaken && analyses) {
    comment(out, *f.undoTaken ? "It takes \"undo\" in analysis." : "It answers \"undo\" in analysis with \"" + f.undoReply + "\".");
  }
  // Undo is used only when analysis is on and the engine took "undo" during it.
  out << "UseUndo=" << flag(analyses && f.undoTaken.value_or(false)) << "\n";
  if (f.dotTaken && analyses) {
    comment(out, dot ? "It answers \".\" in analysis with a status line."
                     : "\".\" in analysis: " + f.dotReply + ", so the status requests stay off.");
  }
  out << "ShowThinkingMove=" << flag(dot && analyses) << "\n";

  if (memory) {
    comment(out, "It says memory=1: \"memory N\" sets its tables to N MB in all.");
    // "%i" is replaced by the Hash value at run time; 64 MB is the default written.
    out << "HashCommand=memory %i\n";
    out << "Hash=" << DEFAULT_HASH_MB << "\n";
  } else {
    comment(out, "It does not say memory=1, so no hash command is known; Hash is not offered.");
  }

  out << "[EXTRAS]\n";
  if (extras.empty()) comment(out, "It declares no options of its own.");
  for (const ExtrasEntry& e : extras) {
    if (!e.note.empty()) comment(out, e.note + ".");
    if (e.declaration.empty()) continue;
    // Entries left out stay in the file as comments, and notes with no declaration leave only
    // their comment line.
    out << (e.leftOut ? "; " : "") << e.declaration << "\n";
  }
  return out.str();
}

}  // namespace adapter
