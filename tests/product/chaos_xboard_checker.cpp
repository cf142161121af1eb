/*
 * Checks an xboard engine's side of a session against the protocol, as the GUI sees it. onSent
 * applies each GUI command to a model of the game (the board history, force and analysis mode, the
 * engine's side, clocks and pending pings) and opens "slots" for commands that may draw a refusal.
 * onReceived checks each engine line against that model and records a Violation with the recent
 * traffic. onTick must be called regularly, because it is the only place that notices deadlines
 * passing with no reply. Several time windows (cancelled thinks, quiet searches, recent positions)
 * let through lines the engine sent before it read the command that made them stale.
 */
#include "chaos_xboard_checker.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "game_rules.h"

namespace product {

namespace {

// Bound on the timestamped traffic kept in context_ and copied into every violation; the oldest
// line is dropped first.
constexpr std::size_t CONTEXT_LINES = 16;
// Bound on outstanding slots; past it the oldest is dropped unresolved, so a refusal it needed is
// no longer checked.
constexpr std::size_t MAX_SLOTS = 300;
// The fifty-move rule counted in plies: 50 moves by each side make 100 halfmoves.
constexpr int FIFTY_MOVE_PLIES = 100;

// Features whose value must be exactly 0 or 1; with STRING_FEATURES these are the only ones
// onFeature accepts.
const std::set<std::string> BOOLEAN_FEATURES = {
    "ping", "setboard", "playother", "san", "usermove", "time",  "draw",    "sigint",  "sigterm",   "reuse",
    "analyze", "colors", "ics",     "name", "pause",    "nps",  "debug",   "memory",  "smp",       "exclude",
    "setscore", "highlight", "done"};
// Features whose value must be a quoted string.
const std::set<std::string> STRING_FEATURES = {"myname", "variants", "egt", "option"};
// Engine lines that carry a message for the user or the log, whatever follows the word.
const std::set<std::string> MESSAGE_WORDS = {"telluser", "tellusererror", "tellopponent", "tellothers", "tellall",
                                             "tellics", "tellicsnoalias", "askuser", "Hint:", "stat01:"};
// Commands the GUI sends that change nothing in the game; any reply or none will do.
const std::set<std::string> COMMAND_WORDS = {
    "xboard", "protover", "accepted", "rejected", "new", "force", "go", "?", "ping", "undo", "remove",
    "setboard", "level", "st", "sd", "time", "otim", "post", "nopost", "hard", "easy", "analyze", "exit", ".",
    "quit", "result", "draw", "computer", "name", "random", "hint", "bk", "usermove", "playother", "white",
    "black", "edit", "variant", "memory", "cores", "egtpath", "option", "ics", "pause", "resume", "rating"};

// Splits on any whitespace run; a blank line gives an empty vector.
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// With signedOk a leading '-' or '+' is skipped, so "-5" passes but "+" and "" fail. At most 18
// digits are allowed, which keeps the value within long long.
bool isInteger(const std::string& s, bool signedOk) {
  const std::size_t at = signedOk && !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  return s.size() > at && s.size() - at <= 18 && s.find_first_not_of("0123456789", at) == std::string::npos;
}

// Strips spaces and tabs only, not other whitespace; an all-blank string becomes "".
std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The number of legal moves; 0 means mate or stalemate.
int legalCount(const adapter::Board& b) {
  adapter::MoveList legal;
  adapter::MoveGenerator::generateLegal(b, legal);
  return legal.count;
}

// The shape test runs first, so findLegalMove only ever sees coordinate text such as "e2e4" or
// "e7e8q".
bool legalMove(const adapter::Board& b, const std::string& text, adapter::MoveRecord& m) {
  return looksLikeCoordinateMove(text) && findLegalMove(b, text, m);
}

// Times the last position of `game` stood in it.
int occurrences(const std::vector<adapter::Board>& game, std::size_t last) {
  int n = 0;
  for (std::size_t i = 0; i <= last; ++i)
    if (game[i].compare(game[last]) == 0) ++n;
  return n;
}

// "key=value" pairs of a feature line, a quoted value kept whole.
std::vector<std::pair<std::string, std::string>> featurePairs(const std::string& line, bool& wellFormed) {
  std::vector<std::pair<std::string, std::string>> pairs;
  wellFormed = true;
  std::size_t i = line.find("feature") + 7;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    const std::size_t eq = line.find('=', i);
    const std::size_t blank = line.find(' ', i);
    if (eq == std::string::npos || (blank != std::string::npos && blank < eq)) {
      wellFormed = false;
      break;
    }
    const std::string key = line.substr(i, eq - i);
    std::string value;
    i = eq + 1;
    if (i < line.size() && line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        wellFormed = false;
        break;
      }
      value = line.substr(i, close - i + 1);
      i = close + 1;
    } else {
      const std::size_t end = line.find(' ', i);
      value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? line.size() : end;
    }
    pairs.push_back({key, value});
  }
  return pairs;
}

}  // namespace

// Accepts four characters of file-rank-file-rank, or five with a lowercase q, r, b or n; "e7e8k"
// and "E2E4" fail. Only the characters are checked, not the board.
bool looksLikeCoordinateMove(const std::string& w) {
  return (w.size() == 4 || w.size() == 5) && w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8' &&
         w[2] >= 'a' && w[2] <= 'h' && w[3] >= '1' && w[3] <= '8' &&
         (w.size() == 4 || std::string("qrbn").find(w[4]) != std::string::npos);
}

// Rejects a bad FEN before the board is touched; board is assigned only on success.
bool readStrictFen(const std::string& fen, adapter::Board& board) {
  const std::vector<std::string> f = wordsOf(fen);
  // Placement, side and castling, plus en passant and the two optional clocks: 4 to 6 fields.
  if (f.size() < 4 || f.size() > 6) return false;
  // rank counts down from 7 (the eighth rank), so each '/' must close a rank of exactly 8 files
  // and the last rank must end at rank 0.
  int rank = 7, file = 0, whiteKings = 0, blackKings = 0;
  for (const char c : f[0]) {
    if (c == '/') {
      if (file != 8 || --rank < 0) return false;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if (std::string("PNBRQKpnbrqk").find(c) != std::string::npos) {
      // Pawns on rank index 0 or 7 (the first or last rank) are impossible.
      if ((c == 'P' || c == 'p') && (rank == 0 || rank == 7)) return false;
      whiteKings += c == 'K';
      blackKings += c == 'k';
      ++file;
    } else {
      return false;
    }
    if (file > 8) return false;
  }
  if (rank != 0 || file != 8 || whiteKings != 1 || blackKings != 1) return false;
  if (f[1] != "w" && f[1] != "b") return false;
  // Only the letters KQkq or "-" are checked; their order and repeats are not.
  if (f[2] != "-" && f[2].find_first_not_of("KQkq") != std::string::npos) return false;
  for (std::size_t i = 4; i < f.size(); ++i)
    if (!isInteger(f[i], false)) return false;
  adapter::Board b;
  // The board is built from the first four fields only. Of the clocks only the halfmove one is
  // taken, further down, and the fullmove number is checked as a number and dropped.
  b.setFromFen(f[0] + " " + f[1] + " " + f[2] + " " + f[3]);
  if (f[3] != "-") {
    // The square passed over by a pawn of the side that just moved, with that pawn beyond it.
    const std::string& ep = f[3];
    // With White to move, Black made the double step, so the target must lie on the sixth rank;
    // with Black to move, on the third.
    const bool white = f[1] == "w";
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] != (white ? '6' : '3')) return false;
    const int target = adapter::makeSquare(ep[0] - 'a', ep[1] - '1');
    // A step of 16 moves one rank in this square numbering. For "e6" with White to move, a black
    // pawn must stand on e5 and both e6 and e7 must be empty.
    const int pawn = target + (white ? -16 : 16);
    if (b.squares[pawn] != (white ? adapter::B_PAWN : adapter::W_PAWN) || b.squares[target] != adapter::EMPTY ||
        b.squares[target + (white ? 16 : -16)] != adapter::EMPTY)
      return false;
  }
  // The side that has just moved may not stand in check.
  if (adapter::MoveGenerator::inCheck(b, 1 - b.sideToMove)) return false;
  if (f.size() >= 5) b.halfmoveClock = std::stoi(f[4]);
  board = b;
  return true;
}

// History and lastGame_ both start as the start position, so result claims and undo work before
// any "new".
XboardChecker::XboardChecker(const XboardLimits& limits) : limits_(limits) {
  adapter::Board start;
  start.setFromFen(adapter::START_FEN);
  boards_ = {start};
  lastGame_ = boards_;
}

// A feature the engine never named takes byDefault; a named one is on only when its stored value
// is exactly "1".
bool XboardChecker::feature(const std::string& name, bool byDefault) const {
  const auto f = features_.find(name);
  return f == features_.end() ? byDefault : f->second == "1";
}

// The swap empties replies_, so each "accepted"/"rejected" line is handed out once.
std::vector<std::string> XboardChecker::takeReplies() {
  std::vector<std::string> r;
  r.swap(replies_);
  return r;
}

bool XboardChecker::enginePlaysSideToMove() const { return engineSide_ == board().sideToMove; }

// True on any of these: the engine ended the game, no legal move exists, fifty moves, a threefold
// repetition of the current position, or insufficient material.
bool XboardChecker::gameOver() const {
  const adapter::Board& b = board();
  return gameEnded_ || legalCount(b) == 0 || b.halfmoveClock >= FIFTY_MOVE_PLIES ||
         occurrences(boards_, boards_.size() - 1) >= 3 || insufficientMaterial(b);
}

void XboardChecker::note(const std::string& text, long long nowMs) {
  // A run of thinking lines keeps its first and its latest, so the commands stay in view.
  auto isThinking = [](const std::string& entry) {
    const std::size_t at = entry.find(" < ");
    return at != std::string::npos && at + 3 < entry.size() && std::isdigit(static_cast<unsigned char>(entry[at + 3]));
  };
  const std::string entry = std::to_string(nowMs) + " " + text;
  // When this line and the last two are all thinking lines, the last is overwritten. A run
  // therefore keeps its first line and its latest, and the commands around it stay in view.
  if (isThinking(entry) && context_.size() >= 2 && isThinking(context_.back()) &&
      isThinking(context_[context_.size() - 2])) {
    context_.back() = entry;
    return;
  }
  context_.push_back(entry);
  if (context_.size() > CONTEXT_LINES) context_.pop_front();
}

// Each violation takes a copy of the context at that moment.
void XboardChecker::violation(const std::string& invariant, const std::string& detail) {
  violations_.push_back({invariant, detail, {context_.begin(), context_.end()}});
}

void XboardChecker::report(const std::string& invariant, const std::string& detail) { violation(invariant, detail); }

// The game before the change is kept so that a result claimed just before this move can still be
// judged.
void XboardChecker::pushBoard(const adapter::Board& b) {
  lastGame_ = boards_;
  boards_.push_back(b);
}

void XboardChecker::newGame(const adapter::Board& start) {
  lastGame_ = boards_;
  boards_ = {start};
}

// Entries whose window has passed are dropped first. The current board is then kept with the
// command number and an expiry inFlightMs ahead. onSent calls this before applying the command, so
// the stored board is the one the command may replace.
void XboardChecker::remember(long long nowMs) {
  while (!recent_.empty() && recent_.front().untilMs < nowMs) recent_.pop_front();
  recent_.push_back({board(), commands_, nowMs + limits_.inFlightMs});
}

// Thinking lines stay allowed until the window ends. The command number lets a later pong close
// the window early.
void XboardChecker::quietChange(long long nowMs) {
  searchQuietFromMs_ = nowMs + limits_.inFlightMs;
  quietSequence_ = commands_;
}

void XboardChecker::startThinkIfDue(long long nowMs) {
  // A think starts only when the engine is expected to move: not already thinking, not in force or
  // analysis, game not ended, engine on move, and a legal move available.
  if (think_.active || force_ || analysing_ || gameEnded_ || !enginePlaysSideToMove() || legalCount(board()) == 0)
    return;
  think_ = Think{};
  think_.active = true;
  think_.number = ++thinks_;
  think_.startMs = nowMs;
  ++searchCount_;
  // The deadline is the remaining time plus the margin plus a tenth. For a clock of 60000 ms and a
  // 100 ms margin that is now + 66100. A negative clock counts as 0, giving now + margin.
  if (mode_ == TimeMode::CLOCK) {
    const long long clock = std::max(0LL, clockMs_);
    think_.dueMs = nowMs + clock + limits_.marginMs + clock / 10;
    think_.why = "its clock of " + std::to_string(clockMs_) + " ms";
  } else if (mode_ == TimeMode::PER_MOVE) {
    const long long limit = moveSeconds_ * 1000LL;
    think_.dueMs = nowMs + limit + limits_.marginMs + limit / 10;
    think_.why = "st " + std::to_string(moveSeconds_);
  } else if (depth_ > 0) {
    think_.dueMs = nowMs + limits_.boundedMs;
    think_.why = "sd " + std::to_string(depth_) + " (bound " + std::to_string(limits_.boundedMs) + " ms)";
  } else {
    // -1 means no deadline; onTick and onMove skip lateness checks for it.
    think_.dueMs = -1;
    think_.why = "no time control";
  }
}

// Runs when the engine's move arrives, before the board advances.
void XboardChecker::endThink(long long nowMs) {
  if (mode_ == TimeMode::CLOCK) {
    // The clock loses the time spent thinking. With a moves-per-period control the base is added
    // back every movesPerPeriod_ moves: for "level 40 5 0", after the 40th move 300000 ms are
    // added. Otherwise each move gains the increment.
    clockMs_ -= nowMs - think_.startMs;
    if (movesPerPeriod_ > 0) {
      if (++periodMoves_ == movesPerPeriod_) {
        clockMs_ += baseMs_;
        periodMoves_ = 0;
      }
    } else {
      clockMs_ += incMs_;
    }
  }
  // Pings sent during this think were held until its move; their pong deadline starts now.
  for (Ping& p : pings_)
    if (p.waitsForThink == think_.number) p.dueMs = nowMs + limits_.pongMs;
  think_.active = false;
}

// The cancelled think's board and command number are recorded. A move the engine already sent can
// then be checked, and applied or dropped as flight says, until the window closes.
void XboardChecker::cancelThink(Flight flight, long long nowMs) {
  if (!think_.active) return;
  cancelledThink_ = think_.number;
  cancelledUntilMs_ = nowMs + limits_.inFlightMs;
  cancelledSequence_ = commands_;
  cancelledFlight_ = flight;
  cancelledBoard_ = board();
  // Pings held for this think are released, since no move is owed any more.
  for (Ping& p : pings_)
    if (p.waitsForThink == think_.number) {
      p.dueMs = nowMs + limits_.pongMs;
      p.waitsForThink = 0;
    }
  think_.active = false;
  // Its search may still print lines for a while.
  quietChange(nowMs);
}

void XboardChecker::onSent(const std::string& command, long long nowMs) {
  note("> " + command, nowMs);
  ++commands_;
  std::vector<std::string> w = wordsOf(command);
  // Commands after "quit" are only logged; the model stops changing.
  if (w.empty() || quitSent_) return;
  // The position before this command is kept for thinking lines still in flight.
  remember(nowMs);
  const std::string word = w[0];
  // Everything after the first word, trimmed, e.g. the FEN of "setboard" or the three fields of
  // "level".
  const std::string args = w.size() > 1 ? trim(command.substr(command.find(word) + word.size())) : "";
  if (word == "new" || word == "force" || word == "go") sidesUnset_ = false;
  // A slot records the command number so that a pong can tell which commands came before its ping.
  auto slot = [&](Reply reply, const std::string& subject) {
    slots_.push_back({command, subject, reply, commands_});
    if (slots_.size() > MAX_SLOTS) slots_.pop_front();
  };
  if (word == "usermove" && w.size() == 2 && feature("usermove", false)) {
    userMove(command, w[1], nowMs);
  } else if (word == "new") {
    // DROP: a move in flight from the old game must not be played on the new one.
    cancelThink(Flight::DROP, nowMs);
    adapter::Board start;
    start.setFromFen(adapter::START_FEN);
    newGame(start);
    gameEnded_ = false;
    // In analysis "new" only resets the board; sides, depth and clock are left as they were.
    if (!analysing_) {
      force_ = false;
      engineSide_ = adapter::BLACK;
      depth_ = 0;
      if (mode_ == TimeMode::CLOCK && baseMs_ > 0) {
        clockMs_ = baseMs_;
        periodMoves_ = 0;
      }
    }
    quietChange(nowMs);
  } else if (word == "force") {
    // APPLY: under the protocol, a move the engine sent before reading "force" still counts.
    cancelThink(Flight::APPLY, nowMs);
    force_ = true;
    analysing_ = false;
    quietChange(nowMs);
  } else if (word == "go") {
    force_ = false;
    engineSide_ = board().sideToMove;
    startThinkIfDue(nowMs);
  } else if (word == "?") {
    // "?" shortens the deadline to promptMs unless it is already sooner. With promptMs 1000 and
    // 5000 ms left, the move is due in 1000 ms. A promptMs of 0 disables this.
    if (think_.active && limits_.promptMs > 0 && (think_.dueMs < 0 || think_.dueMs > nowMs + limits_.promptMs)) {
      think_.dueMs = nowMs + limits_.promptMs;
      think_.why = "\"?\"";
    }
    slot(Reply::EITHER, word);
  } else if (word == "ping") {
    // A ping sent while the engine thinks on its move may wait for that move: its deadline stays
    // -1 until endThink or cancelThink. Otherwise the pong is due within pongMs.
    Ping p{args, commands_, nowMs, think_.active ? think_.number : 0, think_.active ? -1 : nowMs + limits_.pongMs};
    pings_.push_back(p);
  } else if (word == "undo" || word == "remove") {
    // "remove" takes back two plies; neither ever pops the start position.
    for (int n = word == "undo" ? 1 : 2; n > 0 && boards_.size() > 1; --n) {
      lastGame_ = boards_;
      boards_.pop_back();
    }
    gameEnded_ = false;
    quietChange(nowMs);
  } else if (word == "setboard") {
    setBoard(command, args, nowMs);
  } else if (word == "level") {
    level(args);
  } else if (word == "st" && w.size() == 2 && isInteger(w[1], false)) {
    mode_ = TimeMode::PER_MOVE;
    moveSeconds_ = std::stoi(w[1]);
  } else if (word == "sd" && w.size() == 2 && isInteger(w[1], false)) {
    depth_ = std::stoi(w[1]);
  } else if (word == "time" && w.size() == 2 && isInteger(w[1], true)) {
    // xboard times are in centiseconds: "time 6000" sets 60000 ms.
    clockMs_ = std::stoll(w[1]) * 10;
  } else if (word == "post") {
    post_ = true;
    nopostMs_ = -1;
  } else if (word == "nopost") {
    // The time of "nopost" is kept only on the change from posting, so thinking lines already in
    // flight can be excused.
    if (post_) nopostMs_ = nowMs;
    post_ = false;
  } else if (word == "hard") {
    ponder_ = true;
  } else if (word == "easy") {
    ponder_ = false;
    quietChange(nowMs);
  } else if (word == "analyze") {
    cancelThink(Flight::APPLY, nowMs);
    force_ = true;
    analysing_ = true;
    ++searchCount_;
    // An engine that did not turn analyze off must accept it, so any refusal is a violation.
    slot(feature("analyze", true) ? Reply::MUST_ACCEPT : Reply::EITHER, word);
  } else if (word == "exit" || word == ".") {
    // Leaving analysis must not be refused while analysing.
    slot(analysing_ ? Reply::MUST_ACCEPT : Reply::EITHER, word);
    if (word == "exit" && analysing_) {
      analysing_ = false;
      quietChange(nowMs);
    }
  } else if (word == "quit") {
    // After quit no reply is owed: pending pongs and refusals are forgotten.
    quitSent_ = true;
    think_.active = false;
    pings_.clear();
    slots_.clear();
  } else if (COMMAND_WORDS.count(word)) {
    slot(Reply::EITHER, word);
  } else if (w.size() == 1 && !feature("usermove", false) && looksLikeCoordinateMove(word)) {
    userMove(command, word, nowMs);
  } else {
    slot(Reply::EITHER, word);
  }
}

void XboardChecker::userMove(const std::string& command, const std::string& text, long long nowMs) {
  adapter::MoveRecord m;
  // An illegal move in coordinates must be refused. Text that is not coordinates may get any
  // answer.
  if (!legalMove(board(), text, m)) {
    // Words no notation reads as a move may get any answer; the board must stay as it was.
    slots_.push_back({command, text, looksLikeCoordinateMove(text) ? Reply::MUST_REFUSE : Reply::EITHER, commands_});
    return;
  }
  // A legal move must not be refused; it is played at once, and the engine may now be on move.
  slots_.push_back({command, text, Reply::MUST_ACCEPT, commands_});
  adapter::Board next = board();
  next.playMove(m, false);
  pushBoard(next);
  quietChange(nowMs);
  startThinkIfDue(nowMs);
}

void XboardChecker::setBoard(const std::string& command, const std::string& fen, long long nowMs) {
  adapter::Board b;
  // A rejected FEN leaves the game and any think untouched.
  if (!readStrictFen(fen, b)) {
    slots_.push_back({command, "setboard", Reply::MUST_REFUSE, commands_});
    return;
  }
  slots_.push_back({command, "setboard", Reply::MUST_ACCEPT, commands_});
  cancelThink(Flight::DROP, nowMs);
  newGame(b);
  gameEnded_ = false;
  quietChange(nowMs);
  startThinkIfDue(nowMs);
}

// Bad arguments are ignored and the time mode is kept. For "0 2:30 1.5" the period is 0
// (incremental), the base is (2*60+30)*1000 = 150000 ms and the increment 1500 ms.
void XboardChecker::level(const std::string& args) {
  const std::vector<std::string> w = wordsOf(args);
  if (w.size() != 3 || !isInteger(w[0], false)) return;
  const std::size_t colon = w[1].find(':');
  const std::string minutes = w[1].substr(0, colon);
  const std::string seconds = colon == std::string::npos ? "0" : w[1].substr(colon + 1);
  if (!isInteger(minutes, false) || !isInteger(seconds, false)) return;
  char* end = nullptr;
  const double inc = std::strtod(w[2].c_str(), &end);
  // The increment must be a whole, non-negative number such as "1.5"; trailing text fails.
  if (end == w[2].c_str() || *end != '\0' || inc < 0) return;
  mode_ = TimeMode::CLOCK;
  movesPerPeriod_ = std::stoi(w[0]);
  periodMoves_ = 0;
  baseMs_ = (std::stoll(minutes) * 60 + std::stoll(seconds)) * 1000;
  clockMs_ = baseMs_;
  // A moves-per-period control carries no increment.
  incMs_ = movesPerPeriod_ > 0 ? 0 : std::llround(inc * 1000);
}

bool XboardChecker::searchMayRun(long long nowMs) const {
  // Pondering counts only when ponder is on, play is live, the opponent is on move and at least
  // one ply has been played.
  const bool pondering = ponder_ && !force_ && !gameEnded_ && !enginePlaysSideToMove() && gamePlies() > 0;
  return think_.active || analysing_ || pondering || nowMs <= searchQuietFromMs_;
}

// Decides whether result is true of game's last position.
bool XboardChecker::endAllows(const std::vector<adapter::Board>& game, const std::string& result) const {
  if (game.empty()) return false;
  const adapter::Board& b = game.back();
  // With no legal move the game is over: a stalemate allows only a draw, and a mate only the win
  // of the side not on move.
  if (legalCount(b) == 0) {
    if (!adapter::MoveGenerator::inCheck(b, b.sideToMove)) return result == "1/2-1/2";
    return result == (b.sideToMove == adapter::WHITE ? "0-1" : "1-0");
  }
  if (result != "1/2-1/2") return false;
  // A claim may also be of the position before the last move, as it stood then.
  const bool repeated = occurrences(game, game.size() - 1) >= 3 || (game.size() >= 2 && occurrences(game, game.size() - 2) >= 3);
  // The fifty-move and material tests look at the last position only; repetition also looks at the
  // one before it.
  return b.halfmoveClock >= FIFTY_MOVE_PLIES || repeated || insufficientMaterial(b);
}

std::string XboardChecker::dueText(long long nowMs) const {
  return "think " + std::to_string(think_.number) + " on \"" + board().toFen() + "\": " +
         std::to_string(nowMs - think_.startMs) + " ms since it began, due by " + think_.why;
}

void XboardChecker::onTick(long long nowMs) {
  if (quitSent_) return;
  // A late think is reported once. The name follows what set the deadline: "?" gives
  // slow-move-now, an sd bound unbounded-search, and anything else lost-on-time.
  if (think_.active && think_.dueMs >= 0 && nowMs > think_.dueMs && !think_.lateReported) {
    think_.lateReported = true;
    const std::string name = think_.why == "\"?\"" ? "slow-move-now"
                             : think_.why.rfind("sd ", 0) == 0 ? "unbounded-search"
                                                               : "lost-on-time";
    violation(name, "no move yet: " + dueText(nowMs));
  }
  for (Ping& p : pings_) {
    // A ping still held for a think (dueMs -1) is never late here.
    if (p.lateReported || p.dueMs < 0 || nowMs <= p.dueMs) continue;
    p.lateReported = true;
    violation("slow-pong", "no pong " + p.number + " " + std::to_string(nowMs - p.sentMs) + " ms after ping");
  }
  // A command waits while the engine thinks on its own move (an engine may read it only
  // after its move); once it has had the engine idle for a while, its answer is not coming.
  const long long step = lastTickMs_ < 0 ? 0 : nowMs - lastTickMs_;
  lastTickMs_ = nowMs;
  std::size_t last = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    // Slots are in command order. When any slot passes refusalMs of idle time, it and all slots
    // before it are settled as not refused.
    if (!think_.active) slots_[i].idleMs += step;
    if (slots_[i].idleMs > limits_.refusalMs) last = i + 1;
  }
  if (last > 0) resolveSlotsBefore(last, "");
}

void XboardChecker::resolveSlotsBefore(std::size_t end, const std::string& why) {
  // Settles the first end slots with no refusal. Only MUST_REFUSE ones are violations, and each is
  // reported with the current board.
  for (std::size_t i = 0; i < end && i < slots_.size(); ++i)
    if (slots_[i].reply == Reply::MUST_REFUSE)
      violation("missing-refusal", "\"" + slots_[i].command + "\" is not refused" + why + " on \"" +
                                       board().toFen() + "\"");
  // std::min keeps the erase in range when end exceeds the slots held.
  slots_.erase(slots_.begin(), slots_.begin() + static_cast<long>(std::min(end, slots_.size())));
}

void XboardChecker::onReceived(const std::string& line, long long nowMs) {
  note("< " + line, nowMs);
  if (quitSent_) return;
  const std::vector<std::string> w = wordsOf(line);
  if (w.empty()) return;  // blank lines are harmless
  const std::string& word = w[0];
  if (word == "feature") {
    // Feature lines are always read, even before the banner ends.
    onFeature(line);
    return;
  }
  // What an engine prints before its features is its banner.
  if (features_.empty() && !featuresDone_) return;
  if (word == "move" && w.size() == 2) {
    onMove(w[1], nowMs);
  } else if (word == "pong" && w.size() == 2) {
    onPong(w[1], nowMs);
  } else if (isInteger(word, false)) {
    onThinking(w, line, nowMs);
  } else if (line.rfind("Illegal move", 0) == 0 && line.find(':') != std::string::npos) {
    onRefusal("Illegal move", trim(line.substr(line.find(':') + 1)), line);
  } else if (line.rfind("Error", 0) == 0 && line.find(':') != std::string::npos) {
    onRefusal("Error", trim(line.substr(line.find(':') + 1)), line);
  } else if (line.rfind("Unknown command!:", 0) == 0) {
    // 17 is the length of "Unknown command!:".
    onRefusal("Unknown command", trim(line.substr(17)), line);
  } else if (word == "tellusererror" && line.find("llegal position") != std::string::npos) {
    onRefusal("setboard", "setboard", line);
  } else if (MESSAGE_WORDS.count(word) || word[0] == '#' || (word == "offer" && w.size() == 2 && w[1] == "draw")) {
  } else if (word == "resign" && w.size() == 1) {
    // NONE: a resigning engine's move in flight is not expected.
    cancelThink(Flight::NONE, nowMs);
    gameEnded_ = true;
  } else if (word == "draw" && w.size() == 1) {
    // Zelvik's word before its draw claims.
  } else if (word == "1-0" || word == "0-1" || word == "1/2-1/2") {
    onResult(word, line, nowMs);
  } else {
    violation("malformed-line", "not an xboard line: \"" + line + "\"");
  }
}

void XboardChecker::onFeature(const std::string& line) {
  bool wellFormed = true;
  // Every key gets an answer in replies_, and each is stored even if rejected. feature() therefore
  // reads the engine's announcement, and a non-"1" value counts as off.
  for (const auto& [key, value] : featurePairs(line, wellFormed)) {
    const bool quoted = value.size() >= 2 && value.front() == '"';
    bool valid = true;
    // Keys outside both sets are not checked for value, but they are rejected below.
    if (BOOLEAN_FEATURES.count(key)) valid = value == "0" || value == "1";
    else if (STRING_FEATURES.count(key)) valid = quoted;
    if (!valid) violation("bad-feature", "feature " + key + "=" + value + " is not a value the protocol gives it");
    const bool known = BOOLEAN_FEATURES.count(key) || STRING_FEATURES.count(key);
    // Coordinates are all this GUI writes and reads.
    const bool accept = known && valid && !(key == "san" && value == "1");
    features_[key] = value;
    replies_.push_back((accept ? "accepted " : "rejected ") + key);
    // Only "done=1" ends the feature phase; "done=0" asks for more time.
    if (key == "done" && value == "1") featuresDone_ = true;
  }
  if (!wellFormed) violation("malformed-line", "a feature line that does not read: \"" + line + "\"");
}

void XboardChecker::onMove(const std::string& move, long long nowMs) {
  adapter::MoveRecord m;
  if (!think_.active) {
    // Before "new", "force" or "go" a legal move from the engine is played without complaint.
    if (sidesUnset_ && legalMove(board(), move, m)) {
      adapter::Board next = board();
      next.playMove(m, false);
      pushBoard(next);
      return;
    }
    // One move in the window is allowed for the cancelled think. The move is judged on the board
    // as it was when cancelled. It is played only for APPLY, and only if the board has not changed
    // since.
    if (cancelledThink_ != 0 && nowMs <= cancelledUntilMs_) {
      // Sent before the engine read what called its think off.
      cancelledThink_ = 0;
      if (!legalMove(cancelledBoard_, move, m)) {
        violation("illegal-move", "\"move " + move + "\" on \"" + cancelledBoard_.toFen() + "\"");
      } else if (cancelledFlight_ == Flight::APPLY && board().compare(cancelledBoard_) == 0) {
        adapter::Board next = board();
        next.playMove(m, false);
        pushBoard(next);
      }
      return;
    }
    const std::string where = " on \"" + board().toFen() + "\"";
    if (analysing_) violation("move-in-analysis", "\"move " + move + "\" in analysis" + where);
    else if (force_) violation("move-in-force", "\"move " + move + "\" in force mode" + where);
    else violation("move-out-of-turn", "\"move " + move + "\" when the engine is not on move" + where);
    return;
  }
  // onTick may already have reported lateness; lateReported keeps it to one report.
  if (think_.dueMs >= 0 && nowMs > think_.dueMs && !think_.lateReported) {
    think_.lateReported = true;
    violation(think_.why == "\"?\"" ? "slow-move-now" : "lost-on-time", "\"move " + move + "\" late: " + dueText(nowMs));
  }
  if (!legalMove(board(), move, m)) {
    violation("illegal-move", "\"move " + move + "\" on \"" + board().toFen() + "\"");
    // An illegal move ends the think and the game, so nothing after it is judged as play.
    endThink(nowMs);
    gameEnded_ = true;
    return;
  }
  adapter::Board next = board();
  next.playMove(m, false);
  // The clock is settled and held pings released before the board advances; pushBoard also keeps
  // the prior game for claims.
  endThink(nowMs);
  pushBoard(next);
}

void XboardChecker::onPong(const std::string& number, long long nowMs) {
  if (pings_.empty()) {
    violation("unrequested-pong", "\"pong " + number + "\" with no ping waiting");
    return;
  }
  // Pongs must come back in the order of their pings, so each pong is matched to the oldest one.
  const Ping p = pings_.front();
  pings_.pop_front();
  if (p.number != number) violation("pong-out-of-order", "\"pong " + number + "\" where pong " + p.number + " is due");
  // A ping sent during a think must wait for that think's move; a pong while the think still runs
  // breaks that.
  if (p.waitsForThink != 0 && think_.active && think_.number == p.waitsForThink)
    violation("pong-before-move", "\"pong " + number + "\" before the move of " + dueText(nowMs));
  else if (p.dueMs >= 0 && nowMs > p.dueMs && !p.lateReported)
    violation("slow-pong", "\"pong " + number + "\" " + std::to_string(nowMs - p.sentMs) + " ms after ping");
  // Whatever was sent before the ping has been read, and what it made stale is no longer in flight.
  std::size_t end = 0;
  while (end < slots_.size() && slots_[end].sequence < p.sequence) ++end;
  resolveSlotsBefore(end, " before the pong");
  // The engine has read what cancelled its think or quietened its search, so those windows close
  // now.
  if (cancelledSequence_ < p.sequence) cancelledUntilMs_ = std::min(cancelledUntilMs_, nowMs);
  if (quietSequence_ < p.sequence) searchQuietFromMs_ = std::min(searchQuietFromMs_, nowMs);
  while (!recent_.empty() && recent_.front().sequence < p.sequence) recent_.pop_front();
}

// Checks the fields "ply score time nodes pv"; only the score may be signed.
void XboardChecker::onThinking(const std::vector<std::string>& w, const std::string& line, long long nowMs) {
  if (w.size() < 4 || !isInteger(w[1], true) || !isInteger(w[2], false) || !isInteger(w[3], false)) {
    violation("malformed-line", "not a thinking line \"ply score time nodes pv\": \"" + line + "\"");
    return;
  }
  if (!searchMayRun(nowMs)) {
    violation("thinking-out-of-search", "\"" + line + "\" with no search running");
    return;
  }
  // Lines of a search that began before "nopost" came may still be on their way.
  const bool before = think_.active && think_.startMs < nopostMs_;
  // Posting after nopost is allowed within inFlightMs of it.
  if (!post_ && nowMs > nopostMs_ + limits_.inFlightMs && !before)
    violation("thinking-after-nopost", "\"" + line + "\" after nopost");
  std::vector<std::string> pv(w.begin() + 4, w.end());
  // A pv with any word outside coordinate notation is not checked.
  if (pv.empty() || !std::all_of(pv.begin(), pv.end(), looksLikeCoordinateMove)) return;
  auto legalFrom = [&](const adapter::Board& start) {
    adapter::Board b = start;
    for (const std::string& text : pv) {
      adapter::MoveRecord m;
      if (!findLegalMove(b, text, m)) return false;
      b.playMove(m, false);
    }
    return true;
  };
  if (legalFrom(board())) return;
  for (const Recent& r : recent_)
    if (r.untilMs >= nowMs && legalFrom(r.board)) return;
  violation("illegal-pv", "\"" + line + "\" on \"" + board().toFen() + "\"");
}

void XboardChecker::onResult(const std::string& result, const std::string& line, long long nowMs) {
  const std::size_t brace = line.find('{');
  // The text before '{' must be the result alone, and a comment must close the line with '}'.
  if (trim(line.substr(0, brace)) != result || (brace != std::string::npos && line.back() != '}'))
    violation("malformed-line", "a result line not \"RESULT {COMMENT}\": \"" + line + "\"");
  // A claim in flight may speak of the game before the last change.
  if (!endAllows(boards_, result) && !endAllows(lastGame_, result))
    violation("false-game-end", "\"" + line + "\" on \"" + board().toFen() + "\", where the game goes on");
  cancelThink(Flight::NONE, nowMs);
  gameEnded_ = true;
}

void XboardChecker::onRefusal(const std::string& kind, const std::string& subject, const std::string& line) {
  // The first word of the subject, used to match "Error" lines quoting a whole command.
  const std::string first = wordsOf(subject).empty() ? "" : wordsOf(subject)[0];
  auto matches = [&](const Slot& s) {
    // A setboard refusal matches any setboard slot. Other kinds match the command word, the whole
    // command, or for "Error" its first word.
    return kind == "setboard" ? s.word == "setboard"
                              : s.word == subject || s.command == subject || (kind == "Error" && s.word == first);
  };
  // Commands that must not be refused say nothing, so the refusal belongs to the first
  // match that may be refused, when there is one.
  std::size_t i = 0;
  while (i < slots_.size() && !(matches(slots_[i]) && slots_[i].reply != Reply::MUST_ACCEPT)) ++i;
  // If only must-accept slots match, the refusal is pinned on the first of them and reported.
  if (i == slots_.size())
    for (i = 0; i < slots_.size() && !matches(slots_[i]);) ++i;
  if (i == slots_.size()) {
    violation("wrong-refusal", "\"" + line + "\" refuses nothing the GUI sent");
    return;
  }
  // Slots before the match are settled as not refused, so the matched slot is now at the front.
  resolveSlotsBefore(i, " before a later command's refusal");
  const Slot s = slots_.front();
  slots_.pop_front();
  // Refusing a slot that may be refused settles it with no violation.
  if (s.reply != Reply::MUST_ACCEPT) return;
  if (s.word == "exit" || s.word == ".")
    violation("left-analysis", "\"" + line + "\" in analysis on \"" + board().toFen() + "\"");
  else
    violation("wrong-refusal", "\"" + line + "\" for \"" + s.command + "\" on \"" + board().toFen() + "\"");
}

}  // namespace product
