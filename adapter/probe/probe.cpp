#include "adapter/probe/probe.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "adapter/probe/engine_options.h"
#include "adapter/probe/probed_engine.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/board.h"
#include "adapter/translate/position.h"
#include "adapter/translate/state.h"
#include "adapter/translate/thinking_line.h"

namespace adapter {

namespace {

// A first feature line comes within this of the greeting, or none will.
constexpr int FEATURE_WAIT_MS = 2000;
// Once it said done=0: as long as the adapter waits at most (InitTime's range).
constexpr int DONE_WAIT_MS = 30000;
// "st 1" plus room for an engine that overruns it or is slow to start searching.
constexpr int SEARCH_WAIT_MS = 6000;
constexpr int REPLY_WAIT_MS = 700;
constexpr int ANALYSIS_WAIT_MS = 1500;
constexpr int PONDER_SETTLE_MS = 300;
constexpr int PONDER_MEASURE_MS = 1500;
constexpr int PONDER_CPU_PERCENT = 50;  // of one core: searching, not just waiting

// White mates at once (Rd8#).
const char* const MATE_IN_1 = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";
// 1.Ra7 Kg8 2.Rb8#, and no mate at once.
const char* const MATE_IN_2 = "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1";
// Each of Black's three moves meets Rh8# (a single legal move may be played unsearched).
const char* const MATED_IN_1 = "k7/6p1/1K6/8/8/8/8/7R b - - 0 1";
// Black to move, a queen down, nothing to take.
const char* const LOPSIDED = "4k3/pppppppp/8/8/8/8/PPPPPPPP/3QK3 b - - 0 1";
// Out of every book: an engine must search here, and may ponder after its move.
const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10";

// How engines say no to a command.
bool isRefusal(const std::string& line) {
  const std::string l = toLower(trim(line));
  return l.starts_with("error") || l.starts_with("illegal") || l.starts_with("invalid") ||
         l.find("unknown command") != std::string::npos || l.find("not supported") != std::string::npos ||
         l.find("not implemented") != std::string::npos;
}

bool isThinking(const std::string& line) {
  ThinkingLine t;
  return readThinkingLine(splitWords(line), t);
}

// The engine's move in "move X", or in the older "My move is: X".
bool isMoveLine(const std::string& line) {
  return line.starts_with("move ") || toLower(line).find("my move is") != std::string::npos;
}

std::string firstRefusal(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) {
    if (isRefusal(l)) return trim(l);
  }
  return {};
}

std::string unquoted(std::string s) {
  s = trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return trim(s);
}

// The author from a start-up line: "by NAME" or "Copyright (C) YEARS NAME <mail>".
std::string authorFrom(const std::string& line) {
  std::string l = line;
  if (l.starts_with("tellics say")) l = l.substr(11);
  const std::vector<std::string> words = splitWords(l);
  size_t at = words.size();
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string w = toLower(words[i]);
    if (w == "by" && i + 1 < words.size()) {
      at = i + 1;
      break;
    }
    if (w == "copyright") {
      at = i + 1;
      while (at < words.size() && (toLower(words[at]) == "(c)" || std::isdigit(static_cast<unsigned char>(words[at][0]))))
        ++at;
      break;
    }
  }
  std::string author;
  for (size_t i = at; i < words.size() && words[i][0] != '<'; ++i) author += (author.empty() ? "" : " ") + words[i];
  return author;
}

// What one search showed.
struct Search {
  bool moved = false;       // a move line came
  bool legal = false;       // and its move is legal in the position
  bool xboardForm = false;  // as "move X"
  std::optional<int> score; // its last thinking line's
  std::string refusal;
  std::string moveLine;
};

class Prober {
 public:
  Prober(ProbedEngine& engine, ProbeFindings& f) : e_(engine), f_(f) {}

  bool greet(std::string& error) {
    const std::uint32_t start = tickCount();
    e_.send("xboard\nprotover 2");
    readFeatures(start);
    if (f_.features.empty() && !e_.ended()) {
      // An engine that switches modes on "xboard" may lose what came in the same write.
      e_.send("protover 2");
      readFeatures(tickCount());
      f_.protoverLost = !f_.features.empty();
    }
    if (e_.ended()) {
      error = "the engine ended during its start-up";
      return false;
    }
    for (const FeaturePair& p : f_.features) {
      if (p.name == "myname") f_.name = unquoted(p.value);
    }
    return true;
  }

  // Lines until done=1 (answering each pair as the adapter does), or until the wait is over.
  void readFeatures(std::uint32_t since) {
    bool waitForDone = false;
    for (;;) {
      const int limit = waitForDone ? DONE_WAIT_MS : FEATURE_WAIT_MS;
      const int left = limit - static_cast<int>(tickCount() - since);
      std::string line;
      if (left <= 0 || !e_.readLine(line, left)) return;
      heard_ = true;
      if (f_.author.empty()) f_.author = authorFrom(line);
      if (!line.starts_with("feature ")) continue;
      for (const FeaturePair& p : parseFeatureLine(line)) {
        f_.features.push_back(p);
        e_.send("accepted " + p.name);
        if (p.name == "done" && p.value == "0") waitForDone = true;
        if (p.name == "done" && p.value == "1") {
          f_.doneMs = static_cast<long>(tickCount() - since);
          return;
        }
      }
    }
  }

  // The dialect that sets up a position it then plays from, in the order it suggests.
  void findEdit() {
    const std::string setboard = f_.feature("setboard");
    std::vector<int> order = {EDIT_SETBOARD, EDIT_EDIT, EDIT_CB};
    if (setboard == "0") order = {EDIT_EDIT, EDIT_CB, EDIT_SETBOARD};
    for (const int mode : order) {
      const Search s = search(mode, MATE_IN_1);
      const char* word = editModeWord(mode);
      if (!s.moved && !heard_) return;  // it says nothing at all
      if (s.legal) {
        f_.edit = mode;
        f_.mateIn1 = s.score;
        f_.editNote += std::string(f_.editNote.empty() ? "" : "; ") + "with " + word + " it played " +
                       s.moveLine.substr(s.moveLine.rfind(' ') + 1) + " from a set-up position";
        return;
      }
      f_.editNote += std::string(f_.editNote.empty() ? "" : "; ") + "with " + word + " " +
                     (!s.refusal.empty() ? "it answered \"" + s.refusal + "\""
                      : s.moved          ? "it played \"" + s.moveLine + "\", not a move of the position"
                                         : "it did not move");
      if (e_.ended()) return;
    }
  }

  void readScores() {
    if (!f_.edit) return;
    f_.mateIn2 = search(*f_.edit, MATE_IN_2).score;
    f_.matedIn1 = search(*f_.edit, MATED_IN_1).score;
    f_.lopsided = search(*f_.edit, LOPSIDED).score;
  }

  void findPonder() {
    if (e_.ended()) return;
    e_.send("hard");
    // On a clock: some engines ponder only when there is a clock to search against.
    const Search s = search(f_.edit.value_or(EDIT_SETBOARD), MIDDLEGAME, true);
    if (!s.moved) {
      e_.send("easy");
      return;
    }
    std::vector<std::string> waiting = e_.readFor(PONDER_SETTLE_MS);
    const long long before = e_.cpuMs();
    const std::uint32_t start = tickCount();
    for (const std::string& l : e_.readFor(PONDER_MEASURE_MS)) waiting.push_back(l);
    const long long after = e_.cpuMs();
    const long long wall = std::max<long long>(1, tickCount() - start);
    e_.send("easy");
    e_.send("force");
    // Thinking output on the opponent's time shows it as well, where processor times cannot
    // be read or the machine is busy.
    f_.ponderLines = static_cast<int>(std::count_if(waiting.begin(), waiting.end(), isThinking));
    if (before >= 0 && after >= 0) f_.ponderCpuPercent = static_cast<int>((after - before) * 100 / wall);
    f_.ponders = f_.ponderCpuPercent >= PONDER_CPU_PERCENT || f_.ponderLines > 0;
  }

  void findComputer() {
    if (e_.ended()) return;
    e_.send("computer");
    const std::vector<std::string> reply = answerTo();
    f_.computerReply = firstRefusal(reply);
    f_.computerTaken = f_.computerReply.empty();
  }

  void findAnalysis() {
    if (e_.ended() || f_.feature("analyze") == "0") return;
    const int mode = f_.edit.value_or(EDIT_SETBOARD);
    setUp(mode, MIDDLEGAME);
    e_.send("post");
    e_.send("analyze");
    const std::vector<std::string> first = e_.readFor(ANALYSIS_WAIT_MS);
    f_.analyses = std::any_of(first.begin(), first.end(), isThinking);
    if (!*f_.analyses) {
      e_.send("exit");
      e_.readFor(REPLY_WAIT_MS);
      return;
    }
    e_.send(".");
    const std::vector<std::string> dot = e_.readFor(REPLY_WAIT_MS);
    f_.dotReply = firstRefusal(dot);
    const long status = std::count_if(dot.begin(), dot.end(), [](const std::string& l) { return l.starts_with("stat01"); });
    f_.dotTaken = f_.dotReply.empty() && status > 0 && status <= 2;
    if (f_.dotReply.empty() && status > 2) f_.dotReply = std::to_string(status) + " status lines for one \".\"";
    if (f_.dotReply.empty() && status == 0) f_.dotReply = "no status line";
    e_.send(moveText(MIDDLEGAME, "h2h3"));
    e_.readFor(REPLY_WAIT_MS / 2);
    e_.send("undo");
    f_.undoReply = firstRefusal(e_.readFor(REPLY_WAIT_MS));
    f_.undoTaken = f_.undoReply.empty();
    e_.send("exit");
    e_.readFor(REPLY_WAIT_MS / 2);
    // Some engines leave their xboard mode with their analysis.
    const Search after = search(mode, MATE_IN_1);
    f_.playsAfterAnalysis = after.legal && after.xboardForm;
    f_.afterAnalysisReply = after.moved ? after.moveLine : "no move";
  }

  bool heard() const { return heard_; }

 private:
  // Sends a position in the dialect; a fresh game in force mode.
  void setUp(int mode, const std::string& fen) {
    e_.send("new");
    e_.send("force");
    std::string commands = positionCommands(mode, fen);
    if (!commands.empty() && commands.back() == '\n') commands.pop_back();
    e_.send(commands);
  }

  // By a move time of a second, or on a clock of 30 s for the game.
  Search search(int mode, const std::string& fen, bool clock = false) {
    Search s;
    if (e_.ended()) return s;
    setUp(mode, fen);
    e_.send("post");
    e_.send(clock ? "level 0 1 0\ntime 3000\notim 3000" : "st 1");
    e_.send("go");
    bool found = false;
    const std::vector<std::string> lines = e_.readThrough(isMoveLine, SEARCH_WAIT_MS, &found);
    for (const std::string& l : lines) {
      heard_ = true;
      ThinkingLine t;
      if (readThinkingLine(splitWords(l), t)) s.score = t.score;
    }
    s.refusal = firstRefusal(lines);
    if (!found) {
      e_.send("force");
      return s;
    }
    s.moved = true;
    s.moveLine = trim(lines.back());
    s.xboardForm = s.moveLine.starts_with("move ");
    const std::string word = s.moveLine.substr(s.moveLine.rfind(' ') + 1);
    Board board;
    board.setFromFen(fen);
    MoveRecord move;
    s.legal = readCoordinateMove(board, word, move) || !readSanMove(board, word).empty();
    return s;
  }

  // A move as the engine reads it.
  std::string moveText(const std::string& fen, const std::string& coordinate) {
    Board board;
    board.setFromFen(fen);
    MoveRecord move;
    readCoordinateMove(board, coordinate, move);
    const std::string text = ts.features.san ? writeSanMove(board, move) : coordinate;
    return ts.features.usermove ? "usermove " + text : text;
  }

  // The lines that answer the last command: up to its pong, or what comes in a short while.
  std::vector<std::string> answerTo() {
    if (f_.feature("ping") != "1") return e_.readFor(REPLY_WAIT_MS);
    e_.send("ping " + std::to_string(++pings_));
    const std::string pong = "pong " + std::to_string(pings_);
    return e_.readThrough([&](const std::string& l) { return trim(l) == pong; }, REPLY_WAIT_MS * 2);
  }

  ProbedEngine& e_;
  ProbeFindings& f_;
  bool heard_ = false;
  int pings_ = 0;
};

std::string fileNameOf(const std::string& commandLine) {
  const std::vector<std::string> words = splitArguments(commandLine);
  const std::string program = words.empty() ? commandLine : words[0];
  const size_t slash = program.find_last_of("/\\");
  return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

std::string ProbeFindings::feature(const std::string& key) const {
  std::string value;
  for (const FeaturePair& p : features) {
    if (p.name == key) value = p.value;
  }
  return value;
}

std::string commandLineOf(const std::vector<std::string>& words) {
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    const bool quote = i > 0 && (w.empty() || w.find_first_of(" \t\"") != std::string::npos);
    std::string part = w;
    if (quote) {
      part = "\"";
      for (const char c : w) {
        if (c == '"') part += '\\';
        part += c;
      }
      part += '"';
    }
    line += (i == 0 ? "" : " ") + part;
  }
  return line;
}

bool probeEngine(const std::string& commandLine, ProbeFindings& f, std::string& error) {
  f = ProbeFindings{};
  f.program = commandLine;
  ts.reset();
  ProbedEngine engine;
  if (!engine.start(commandLine)) {
    error = "cannot start \"" + commandLine + "\"";
    return false;
  }
  Prober prober(engine, f);
  if (!prober.greet(error)) return false;
  ts.features.san = f.feature("san") == "1";
  ts.features.usermove = f.feature("usermove") == "1";
  engine.send("easy");
  prober.findEdit();
  if (engine.ended()) {
    error = "the engine ended while it was being probed";
    return false;
  }
  if (!prober.heard()) {
    error = "the engine said nothing: no feature, no thinking, no move";
    return false;
  }
  prober.readScores();
  prober.findPonder();
  prober.findComputer();
  prober.findAnalysis();
  if (engine.ended()) {
    error = "the engine ended while it was being probed";
    return false;
  }
  if (f.name.empty()) f.name = fileNameOf(commandLine);
  return true;
}

int runProbe(const std::vector<std::string>& words) {
  if (words.empty()) {
    std::fprintf(stderr, "Vornak --probe: name the engine's program, e.g. Vornak --probe /usr/games/fairymax\n");
    return 1;
  }
  ProbeFindings findings;
  std::string error;
  const std::string commandLine = commandLineOf(words);
  if (!probeEngine(commandLine, findings, error)) {
    std::fprintf(stderr, "Vornak --probe: %s; no definition file written.\n", error.c_str());
    return 1;
  }
  const std::string text = definitionText(findings);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return 0;
}

}  // namespace adapter
