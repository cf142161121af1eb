/*
 * Checks a UCI session line by line as it is fed, each with the time it was seen. Sent commands
 * create the obligations: a "go" adds a Search with its board and deadline to a queue, an
 * "isready" adds a pending readyok, "stop" and "ponderhit" move deadlines. Received lines settle
 * them in order: a bestmove answers the oldest search and a readyok the oldest isready. onTick
 * reports whatever is past its deadline and still unanswered. Each violation carries a copy of the
 * recent lines that note() keeps in a short rolling window.
 */
#include "chaos_uci_checker.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "game_rules.h"

namespace product {

namespace {

// At most this many entries stay in context_; note() drops the oldest when one more would exceed
// it.
constexpr std::size_t CONTEXT_LINES = 16;

// Info fields that must be followed by one non-negative integer.
const std::set<std::string> NUMBER_FIELDS = {"depth",  "seldepth", "time",   "nodes",   "multipv",
                                             "hashfull", "nps",    "tbhits", "sbhits", "cpuload",
                                             "currmovenumber"};
// Info fields followed by a run of moves that ends at the next field name or at the end of the
// line.
const std::set<std::string> MOVE_LIST_FIELDS = {"pv", "refutation", "currline"};

std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Digits only, with an optional leading '-' when signedOk, and 1 to 19 digits after the sign: "-5"
// passes only with signedOk, while "" and "-" never pass.
bool isInteger(const std::string& s, bool signedOk) {
  std::size_t at = signedOk && !s.empty() && s[0] == '-' ? 1 : 0;
  return s.size() > at && s.size() - at <= 19 && s.find_first_not_of("0123456789", at) == std::string::npos;
}

// The words that end a move list in infoProblem.
bool isField(const std::string& w) {
  return NUMBER_FIELDS.count(w) || MOVE_LIST_FIELDS.count(w) || w == "score" || w == "currmove" || w == "string";
}

// Shape only, not legality: "e7e8q" passes, while "e7e8k" and "0000" do not.
bool looksLikeMove(const std::string& w) {
  return (w.size() == 4 || w.size() == 5) && w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8' &&
         w[2] >= 'a' && w[2] <= 'h' && w[3] >= '1' && w[3] <= '8' &&
         (w.size() == 4 || std::string("qrbn").find(w[4]) != std::string::npos);
}

bool hasLegalMove(const adapter::Board& b) {
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  return legal.count > 0;
}

// Why an "info" line is not UCI, or "" when it is; `pv` gets its pv.
std::string infoProblem(const std::vector<std::string>& w, std::vector<std::string>& pv) {
  // i is advanced past each key and the values it takes, so the next pass starts on the next key.
  for (std::size_t i = 1; i < w.size();) {
    const std::string& key = w[i++];
    // Everything after "string" is free text and is not checked.
    if (key == "string") return "";
    if (NUMBER_FIELDS.count(key)) {
      if (i >= w.size() || !isInteger(w[i], false)) return key + " without a number";
      ++i;
    } else if (key == "score") {
      if (i + 1 >= w.size() || (w[i] != "cp" && w[i] != "mate") || !isInteger(w[i + 1], true))
        return "score not \"cp N\" or \"mate N\"";
      i += 2;
      if (i < w.size() && (w[i] == "lowerbound" || w[i] == "upperbound")) ++i;
    } else if (key == "currmove") {
      if (i >= w.size() || !looksLikeMove(w[i])) return "currmove without a move";
      ++i;
    } else if (MOVE_LIST_FIELDS.count(key)) {
      // currline may start with a cpu number before its moves.
      if (key == "currline" && i < w.size() && isInteger(w[i], false)) ++i;
      std::vector<std::string> moves;
      // A word that is neither a field name nor move-shaped makes the line wrong.
      while (i < w.size() && !isField(w[i])) {
        if (!looksLikeMove(w[i])) return key + " holds \"" + w[i] + "\", not a move";
        moves.push_back(w[i++]);
      }
      // An empty refutation or currline is accepted; only an empty pv is not.
      if (moves.empty() && key == "pv") return "an empty pv";
      if (key == "pv") pv = moves;
    } else {
      return "unknown field \"" + key + "\"";
    }
  }
  // A bare "info" is rejected even though the loop found nothing wrong.
  return w.size() < 2 ? "an empty info line" : "";
}

// The first move of `moves` that is not legal in turn from `start`, or -1.
int firstIllegal(const adapter::Board& start, const std::vector<std::string>& moves) {
  // Works on a copy, so the caller's board is unchanged.
  adapter::Board b = start;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    adapter::MoveRecord m;
    // From the start position, "e2e4 e2e4" returns 1: the second move is no longer legal.
    if (!findLegalMove(b, moves[i], m)) return static_cast<int>(i);
    b.playMove(m, false);
  }
  return -1;
}

}  // namespace

// The board is built locally and assigned only at the end, so on any failure the caller's board
// keeps its old value.
bool boardFromPosition(const std::string& line, adapter::Board& board) {
  const std::vector<std::string> w = wordsOf(line);
  if (w.size() < 2 || w[0] != "position") return false;
  std::size_t i = 2;
  adapter::Board b;
  if (w[1] == "startpos") {
    b.setFromFen(adapter::START_FEN);
  } else if (w[1] == "fen") {
    std::string fen;
    // The FEN's words are joined with single spaces up to "moves" or the end of the line.
    for (; i < w.size() && w[i] != "moves"; ++i) fen += (fen.empty() ? "" : " ") + w[i];
    if (fen.empty()) return false;
    b.setFromFen(fen);
  } else {
    return false;
  }
  if (i < w.size()) {
    // Any word after the position other than "moves" rejects the whole line.
    if (w[i] != "moves") return false;
    for (++i; i < w.size(); ++i) {
      adapter::MoveRecord m;
      if (!findLegalMove(b, w[i], m)) return false;
      b.playMove(m, false);
    }
  }
  board = b;
  return true;
}

bool UciChecker::waitsForStop() const { return !searches_.empty() && searches_.back().waitsForStop; }

bool UciChecker::pondering() const {
  return !searches_.empty() && searches_.back().ponder && searches_.back().waitsForStop;
}

bool UciChecker::unlimited() const { return !searches_.empty() && searches_.back().limitMs < 0; }

// The earliest deadline among all queued searches, which need not be that of the oldest one.
long long UciChecker::nextDue() const {
  long long due = -1;
  for (const Search& s : searches_)
    if (s.dueMs >= 0 && (due < 0 || s.dueMs < due)) due = s.dueMs;
  return due;
}

bool UciChecker::overdue(long long nowMs) const {
  const long long due = nextDue();
  return due >= 0 && nowMs > due;
}

void UciChecker::note(const std::string& text, long long nowMs) {
  // A run of analysis keeps its first line and its latest, so the commands stay in view.
  auto isInfo = [](const std::string& entry) { return entry.find(" < info ") != std::string::npos; };
  const std::string entry = std::to_string(nowMs) + " " + text;
  // With entries "go", info A, info B, a further info C replaces B, leaving "go", A, C.
  if (isInfo(entry) && context_.size() >= 2 && isInfo(context_.back()) && isInfo(context_[context_.size() - 2])) {
    context_.back() = entry;
    return;
  }
  context_.push_back(entry);
  if (context_.size() > CONTEXT_LINES) context_.pop_front();
}

void UciChecker::violation(const std::string& invariant, const std::string& detail) {
  // The context is copied as it stands now, so later lines do not change the report.
  violations_.push_back({invariant, detail, {context_.begin(), context_.end()}});
}

void UciChecker::report(const std::string& invariant, const std::string& detail) { violation(invariant, detail); }

void UciChecker::onSent(const std::string& command, long long nowMs) {
  note("> " + command, nowMs);
  ++commands_;
  const std::vector<std::string> w = wordsOf(command);
  // After quit, commands are still noted and counted but change no obligation.
  if (w.empty() || quitSent_) return;
  const std::string& word = w[0];
  if (word == "uci") {
    uciSent_ = true;
    uciSentMs_ = nowMs;
  } else if (word == "isready") {
    // Until some readyok has arrived, the engine may still be starting, so the longer start limit
    // applies.
    ready_.push_back({nowMs, readyEverAnswered_ ? limits_.readyMs : limits_.startMs, false});
  } else if (word == "position") {
    onPosition(command);
  } else if (word == "go") {
    onGo(command, nowMs);
  } else if (word == "stop") {
    onStop(nowMs);
  } else if (word == "ponderhit") {
    onPonderhit(nowMs);
  } else if (word == "setoption") {
    onSetoption(command);
  } else if (word == "quit") {
    // What was owed is no longer owed: a GUI that quits reads no more.
    quitSent_ = true;
    searches_.clear();
    ready_.clear();
  }
}

void UciChecker::onPosition(const std::string& line) {
  positionLine_ = line;
  // On failure positionValid_ turns false and board_ keeps the previous board.
  positionValid_ = boardFromPosition(line, board_);
  // Moves from a start no game can reach do not make it one.
  adapter::Board start;
  // Without " moves", find returns npos and substr keeps the whole line.
  startPlayable_ = boardFromPosition(line.substr(0, line.find(" moves")), start) && adapter::playable(start);
}

void UciChecker::onGo(const std::string& line, long long nowMs) {
  Search s;
  s.number = ++searchCount_;
  s.go = line;
  s.position = positionLine_;
  s.board = board_;
  s.startMs = nowMs;
  // A position no game can reach has no legal move either: the answer is the null move.
  s.noLegalMove = positionValid_ && (!startPlayable_ || !hasLegalMove(board_));
  const std::vector<std::string> w = wordsOf(line);
  long long clock = -1, moveTime = -1;
  bool bounded = false;
  const bool white = board_.sideToMove == adapter::WHITE;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const std::string& key = w[i];
    // A key followed by an integer consumes it at the end of the pass; flags such as "infinite"
    // consume nothing.
    const bool number = i + 1 < w.size() && isInteger(w[i + 1], true);
    const long long value = number ? std::stoll(w[i + 1]) : 0;
    // Only the side to move's clock counts; negative times count as 0.
    if ((key == "wtime" && white) || (key == "btime" && !white)) clock = std::max(0LL, value);
    else if (key == "movetime") moveTime = std::max(0LL, value);
    else if (key == "depth" || key == "nodes" || key == "mate") bounded = true;
    else if (key == "infinite") s.waitsForStop = true;
    else if (key == "ponder") s.waitsForStop = s.ponder = true;
    else if (key == "searchmoves") {
      // Consumes move-shaped words and keeps only the legal ones; the --i lets the loop's ++i land
      // on the first word that is not a move.
      for (++i; i < w.size() && looksLikeMove(w[i]); ++i) {
        adapter::MoveRecord m;
        if (positionValid_ && findLegalMove(board_, w[i], m)) s.searchMoves.push_back(m);
      }
      --i;
      continue;
    }
    if (number) ++i;
  }
  (void)bounded;
  // Both given: the smaller, so wtime 5000 with movetime 2000 gives 2000; one given: that one;
  // none: -1.
  if (clock >= 0 && moveTime >= 0) s.limitMs = std::min(clock, moveTime);
  else s.limitMs = std::max(clock, moveTime);
  // Rounded up to whole seconds: 1500 becomes 2000 and 0 stays 0.
  if (s.limitMs >= 0 && limits_.wholeSeconds) s.limitMs = (s.limitMs + 999) / 1000 * 1000;
  if (!s.waitsForStop) {
    // A limit of 2000 ms at 100 with a 1000 ms margin is due at 3100; with no limit, the bound
    // applies instead.
    s.dueMs = nowMs + (s.limitMs >= 0 ? s.limitMs + limits_.marginMs : limits_.boundedMs);
    s.reason = s.limitMs >= 0 ? DueReason::LIMIT : DueReason::BOUND;
  }
  searches_.push_back(s);
}

void UciChecker::onStop(long long nowMs) {
  // A stop reaches every search still queued; a second stop leaves already stopped searches as
  // they are.
  for (Search& s : searches_) {
    if (s.stopped) continue;
    s.stopped = true;
    s.waitsForStop = false;
    const long long prompt = nowMs + limits_.promptMs;
    // An engine that reads no input while it searches is stopped by its own limit, when it has one.
    const long long due = s.dueMs < 0 ? prompt
                          : limits_.wholeSeconds && s.reason == DueReason::LIMIT ? std::max(s.dueMs, prompt)
                                                                                 : std::min(s.dueMs, prompt);
    // The reason changes only when stop moved the deadline, so a late report names the deadline
    // that applied.
    if (due != s.dueMs) s.reason = DueReason::STOP;
    s.dueMs = due;
  }
}

void UciChecker::onPonderhit(long long nowMs) {
  if (searches_.empty()) return;
  Search& s = searches_.back();
  // Only the newest search, and only while it still ponders, is turned by ponderhit.
  if (!s.ponder || s.stopped || !s.waitsForStop) return;
  // From here the search is an ordinary one, its clock running from now.
  s.waitsForStop = false;
  s.startMs = nowMs;
  s.dueMs = nowMs + (s.limitMs >= 0 ? s.limitMs + limits_.marginMs : limits_.boundedMs);
  s.reason = DueReason::PONDERHIT;
}

std::string UciChecker::dueText(const Search& s, long long nowMs) const {
  std::string why;
  switch (s.reason) {
    case DueReason::LIMIT: why = "its limit " + std::to_string(s.limitMs) + " ms"; break;
    case DueReason::BOUND: why = "no clock (bound " + std::to_string(limits_.boundedMs) + " ms)"; break;
    case DueReason::STOP: why = "stop"; break;
    case DueReason::PONDERHIT: why = "ponderhit (limit " + std::to_string(s.limitMs) + " ms)"; break;
  }
  return "search " + std::to_string(s.number) + " \"" + s.go + "\" on \"" + s.position + "\": " +
         std::to_string(nowMs - s.startMs) + " ms since " + (s.reason == DueReason::PONDERHIT ? "ponderhit" : "go") +
         ", due by " + why;
}

void UciChecker::onTick(long long nowMs) {
  for (Search& s : searches_) {
    // Each search is reported late once; onBestmove sees lateReported and does not report it
    // again.
    if (s.lateReported || s.dueMs < 0 || nowMs <= s.dueMs) continue;
    s.lateReported = true;
    const char* name = s.reason == DueReason::STOP ? "slow-stop" : s.reason == DueReason::BOUND ? "unbounded-search"
                                                                                             : "late-bestmove";
    violation(name, "no bestmove yet: " + dueText(s, nowMs));
  }
  for (PendingReady& r : ready_) {
    // A pending isready stays queued until its readyok arrives, but is reported once.
    if (r.reported || nowMs - r.sentMs <= r.limitMs) continue;
    r.reported = true;
    violation("slow-readyok", "no readyok " + std::to_string(nowMs - r.sentMs) + " ms after isready");
  }
  if (uciSent_ && !uciok_ && !uciLateReported_ && nowMs - uciSentMs_ > limits_.startMs) {
    uciLateReported_ = true;
    violation("slow-uciok", "no uciok " + std::to_string(nowMs - uciSentMs_) + " ms after uci");
  }
}

void UciChecker::onReceived(const std::string& line, long long nowMs) {
  note("< " + line, nowMs);
  // The engine-ended line is recognised even after quit, before the quit check.
  if (line == ENGINE_ENDED_LINE) engineDied_ = true;
  if (quitSent_) return;
  const std::vector<std::string> w = wordsOf(line);
  if (w.empty()) {
    violation("malformed-line", "an empty line");
    return;
  }
  const std::string& word = w[0];
  if (word == "bestmove") {
    onBestmove(line, nowMs);
  } else if (word == "info") {
    onInfo(line);
  } else if (word == "readyok" && w.size() == 1) {
    // A readyok answers the oldest pending isready.
    if (ready_.empty()) {
      violation("unrequested-readyok", "readyok with no isready waiting");
      return;
    }
    readyEverAnswered_ = true;
    ready_.pop_front();
  } else if (!uciok_ && word == "id" && w.size() >= 3 && (w[1] == "name" || w[1] == "author")) {
  } else if (!uciok_ && word == "option") {
    onOption(line);
  } else if (!uciok_ && word == "uciok" && w.size() == 1) {
    uciok_ = true;
  } else {
    violation("malformed-line", "not a UCI line here: \"" + line + "\"");
  }
}

void UciChecker::onOption(const std::string& line) {
  // option name N... type T [default D...] [min A] [max B] [var V...]*
  const std::vector<std::string> w = wordsOf(line);
  // field points at the value now being filled, and plain words are appended to it with spaces:
  // "option name Hash type spin default 16 min 1 max 1024" gives name "Hash", default "16", min 1,
  // max 1024.
  AnnouncedOption o;
  std::string* field = nullptr;
  std::string type;
  for (std::size_t i = 1; i < w.size(); ++i) {
    const std::string& t = w[i];
    std::string* next = nullptr;
    if (t == "name") next = &o.name;
    else if (t == "type") next = &o.type;
    else if (t == "default") next = &o.defaultValue;
    else if (t == "var") {
      o.vars.emplace_back();
      next = &o.vars.back();
    } else if ((t == "min" || t == "max") && i + 1 < w.size() && isInteger(w[i + 1], true)) {
      (t == "min" ? o.min : o.max) = std::stoll(w[++i]);
      field = nullptr;
      continue;
    }
    if (next != nullptr) {
      field = next;
      continue;
    }
    // A plain word before any keyword makes the line malformed.
    if (field == nullptr) {
      violation("malformed-line", "option line with stray \"" + t + "\": \"" + line + "\"");
      return;
    }
    *field += (field->empty() ? "" : " ") + t;
  }
  static const std::set<std::string> TYPES = {"check", "spin", "combo", "button", "string"};
  // min and max both default to 0, so only spin options compare them.
  if (o.name.empty() || !TYPES.count(o.type) || (o.type == "spin" && o.min > o.max))
    violation("malformed-line", "option line without a name or a known type: \"" + line + "\"");
  else
    options_.push_back(o);
}

void UciChecker::onSetoption(const std::string& line) {
  // The name lies between the first " name " and the last " value ", so "setoption name Hash value
  // 99999" gives "Hash" and "99999".
  const std::size_t name = line.find(" name "), value = line.rfind(" value ");
  if (name == std::string::npos || value == std::string::npos || value < name) return;
  const std::string optionName = line.substr(name + 6, value - name - 6);
  const std::string text = line.substr(value + 7);
  // Non-numeric values are not compared, and an out-of-range number is only recorded, not reported
  // as a violation.
  if (!isInteger(text, true)) return;
  for (const AnnouncedOption& o : options_)
    if (o.name == optionName && o.type == "spin" && (std::stoll(text) < o.min || std::stoll(text) > o.max))
      outOfRange_.push_back(line);
}

void UciChecker::onInfo(const std::string& line) {
  const std::vector<std::string> w = wordsOf(line);
  std::vector<std::string> pv;
  const std::string problem = infoProblem(w, pv);
  if (!problem.empty()) violation("malformed-line", problem + ": \"" + line + "\"");
  // A string message is still checked for shape above, but may come with no search running.
  if (w.size() >= 2 && w[1] == "string") return;  // a message, not analysis
  if (searches_.empty()) {
    violation("info-outside-search", "analysis with no search running: \"" + line + "\"");
    return;
  }
  if (pv.empty()) return;
  // After a "stop" the old search and the new one may both still speak: either board will do.
  for (const Search& s : searches_)
    if (firstIllegal(s.board, pv) < 0) return;
  // When no board fits, the newest search is named in the report.
  const Search& s = searches_.back();
  const int bad = firstIllegal(s.board, pv);
  violation("illegal-pv", "pv move " + std::to_string(bad + 1) + " \"" + pv[bad] + "\" is illegal in search " +
                              std::to_string(s.number) + " on \"" + s.position + "\": \"" + line + "\"");
}

void UciChecker::onBestmove(const std::string& line, long long nowMs) {
  const std::vector<std::string> w = wordsOf(line);
  // Well formed means "bestmove X" or "bestmove X ponder Y", where X is move-shaped or "0000" and
  // Y is move-shaped.
  const bool wellFormed = (w.size() == 2 || (w.size() == 4 && w[2] == "ponder")) &&
                          (looksLikeMove(w[1]) || w[1] == "0000") && (w.size() == 2 || looksLikeMove(w[3]));
  if (!wellFormed) violation("malformed-line", "\"" + line + "\"");
  if (searches_.empty()) {
    violation("unrequested-bestmove", "\"" + line + "\" with no search running");
    return;
  }
  // A bestmove answers the oldest search; it is copied before it is removed from the queue.
  Search s = searches_.front();
  searches_.pop_front();
  if (s.waitsForStop)
    violation("early-bestmove", "\"" + line + "\" before stop or ponderhit: " + dueText(s, nowMs));
  else if (s.dueMs >= 0 && nowMs > s.dueMs && !s.lateReported) {
    const char* name = s.reason == DueReason::STOP ? "slow-stop" : s.reason == DueReason::BOUND ? "unbounded-search"
                                                                                             : "late-bestmove";
    violation(name, "\"" + line + "\" late: " + dueText(s, nowMs));
  }
  if (!wellFormed || w.size() < 2) return;
  const std::string& move = w[1];
  const std::string where = " in search " + std::to_string(s.number) + " \"" + s.go + "\" on \"" + s.position + "\"";
  if (s.noLegalMove) {
    if (move != "0000") violation("illegal-bestmove", "\"" + line + "\" where no move is legal" + where);
    return;
  }
  adapter::MoveRecord m;
  if (!findLegalMove(s.board, move, m)) {
    violation("illegal-bestmove", "\"" + line + "\"" + where);
    return;
  }
  // The restriction applies only when at least one listed move was legal.
  if (!s.searchMoves.empty() &&
      std::none_of(s.searchMoves.begin(), s.searchMoves.end(), [&](const adapter::MoveRecord& r) { return r.sameMove(m); }))
    violation("outside-searchmoves", "\"" + line + "\"" + where);
  // The ponder move must be legal after the bestmove, both played from the search's board.
  if (w.size() == 4 && firstIllegal(s.board, {move, w[3]}) >= 0)
    violation("illegal-ponder", "\"" + line + "\"" + where);
}

}  // namespace product
