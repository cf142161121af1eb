// match: plays a series of games between the product (the run folder's Vornak
// with its default definition file, i.e. Zelvik) and another engine behind
// Vornak (a definition file, by default the run folder's engines/fairymax.eng),
// colours alternating, and reports every failure, the score and the time and
// depth each player spent per move. The exit status is 1 when any game had a
// failure, 2 on bad arguments or openings.
//
// With --openings, games start from the file's openings (one a line: a FEN
// with optional "moves ...", or moves from the start position), each played
// twice so Zelvik has both colours, cycling when there are more games.
//
// With --direct the referee is an xboard GUI instead, and Zelvik plays an
// xboard program (by default fairymax) with no adapter in between: the
// engine's own strength and timing, to compare with the product's.
//
// --tc is SECONDS+INCREMENT (10+0.1) or MOVES/SECONDS (40/10: the clock gets
// the base time again after every 40 moves of its player).
//
// With --depth N every search goes to depth N instead, on both sides and with no
// clock: "go depth N" to each Vornak, "sd N" to each xboard engine with --direct.
// Nobody ponders, and Zelvik plays without its book, which chooses at random: no
// clock, timing or chance of the tool's own is left to tell two runs apart, so two
// builds can be compared move for move. Compare with --direct: Zelvik's search
// depends on how its input lines arrive together, which the referee keeps the
// same from run to run (each turn's lines in one write) and Vornak cannot.
//
// Each game's opening, moves and result go to a log, and nothing timed does, so
// the logs of two runs diff: --log FILE, else match-logs/DATE-TIME.log beside
// this program.
//
//   match [--games N] [--tc CONTROL | --depth N] [--max-plies N] [--no-ponder] [--verbose]
//         [--openings FILE] [--log FILE] RUN_DIR [DEFINITION_FILE]
//   match --direct [--opponent PROGRAM] [other options as above] RUN_DIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"
#include "referee.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::cerr << "usage: match [--games N] [--tc SECONDS+INCREMENT | --tc MOVES/SECONDS | --depth N] "
               "[--max-plies N] [--no-ponder] [--verbose] [--openings FILE] [--log FILE] RUN_DIR "
               "[DEFINITION_FILE]\n"
               "       match --direct [--opponent PROGRAM] [the options above] RUN_DIR\n"
               "  --direct: Zelvik against an xboard PROGRAM (default /usr/games/fairymax) over xboard,\n"
               "            without Vornak; the base time must be whole seconds\n"
               "  --depth:  every search to depth N, no clock, no pondering, no book for Zelvik\n"
               "  --log:    each game's moves and result (default: match-logs/DATE-TIME.log beside match)\n";
  return 2;
}

// A program name without a folder is looked up in PATH, as a shell would.
std::string findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return fs::absolute(name).string();
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t at = 0; at <= folders.size();) {
    const std::size_t colon = std::min(folders.find(':', at), folders.size());
    const std::string candidate = folders.substr(at, colon - at) + "/" + name;
    if (colon > at && fs::exists(candidate)) return candidate;
    at = colon + 1;
  }
  return name;
}

// Behind Vornak: its own copy of the run folder, so its logs are its own.
product::PlayerSpec vornakPlayer(const std::string& name, const std::string& runDir, const std::string& eng,
                                 bool ponder) {
  product::PlayerSpec p;
  p.name = name;
  p.dir = testing_support::makeTempDir("match");
  product::copyRunFolder(runDir, p.dir);
  p.program = p.dir + "/Vornak";
  p.argument = eng;
  p.options = {std::string("setoption name Ponder value ") + (ponder ? "true" : "false")};
  p.ponder = ponder;
  return p;
}

// Over xboard: Zelvik from its own copy of the run folder, the opponent in an empty folder.
product::PlayerSpec directPlayer(const std::string& name, const std::string& runDir, const std::string& program,
                                 bool ponder) {
  product::PlayerSpec p;
  p.name = name;
  p.dir = testing_support::makeTempDir("match");
  if (program.empty()) {
    product::copyRunFolder(runDir, p.dir);
    p.program = p.dir + "/Zelvik";
  } else {
    p.program = program;
  }
  p.ponder = ponder;
  return p;
}

// Zelvik's book picks among its moves at random: at a fixed depth it is left out of the
// folder, so the engine searches from the first move.
void leaveOutBook(const std::string& dir) {
  fs::remove(dir + "/book.txt");
  fs::remove(dir + "/tbook.txt");
}

// match-logs/DATE-TIME.log beside this program (in the build folder), never beside the run
// folder's programs, which may be another build's.
std::string defaultLogPath() {
  std::error_code error;
  fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error || folder.empty()) folder = fs::current_path();
  folder /= "match-logs";
  fs::create_directories(folder, error);
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::string path = (folder / stamp).string() + ".log";
  for (int n = 2; fs::exists(path); ++n) path = (folder / stamp).string() + "-" + std::to_string(n) + ".log";
  return path;
}

std::string openingText(const product::Opening& o) {
  return (o.fen.empty() ? std::string("startpos") : o.fen) + (o.moves.empty() ? "" : " moves " + o.moves);
}

struct Spent {
  int moves = 0, movesWithDepth = 0;
  long long ms = 0, depthSum = 0;

  void add(const product::GameReport& r, int side) {
    moves += r.timedMoves[side];
    ms += r.usedMs[side];
    movesWithDepth += r.movesWithDepth[side];
    depthSum += r.depthSum[side];
  }
  std::string text(const std::string& name) const {
    char line[160];
    const long long mean = moves == 0 ? 0 : ms / moves;
    if (movesWithDepth == 0)
      std::snprintf(line, sizeof line, "%s %lld ms (no depth)", name.c_str(), mean);
    else
      std::snprintf(line, sizeof line, "%s %lld ms (depth %.1f)", name.c_str(), mean,
                    static_cast<double>(depthSum) / movesWithDepth);
    return line;
  }
};

}  // namespace

int main(int argc, char** argv) {
  int games = 10;
  bool ponder = true, direct = false;
  product::GameOptions options;
  std::string runDir, eng, openingsFile, opponentProgram, logPath, clockText = "10+0.1";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--games" && hasValue) games = std::atoi(argv[++i]);
    else if (a == "--tc" && hasValue) {
      clockText = argv[++i];
      if (!product::parseTimeControl(clockText, options.clock)) return usage();
    } else if (a == "--depth" && hasValue) {
      options.depth = std::atoi(argv[++i]);
      if (options.depth < 1 || options.depth > 99) return usage();
    } else if (a == "--log" && hasValue) logPath = argv[++i];
    else if (a == "--direct") direct = true;
    else if (a == "--opponent" && hasValue) opponentProgram = argv[++i];
    else if (a == "--max-plies" && hasValue) options.maxPlies = std::atoi(argv[++i]);
    else if (a == "--no-ponder") ponder = false;
    else if (a == "--verbose") options.verbose = true;
    else if (a == "--openings" && hasValue) openingsFile = argv[++i];
    else if (!a.empty() && a[0] == '-') return usage();
    else if (runDir.empty()) runDir = a;
    else if (eng.empty()) eng = a;
    else return usage();
  }
  if (runDir.empty() || games < 1 || options.maxPlies < 1) return usage();
  const bool atDepth = options.depth > 0;
  if (direct ? !eng.empty() || (!atDepth && product::xboardLevel(options.clock).empty()) : !opponentProgram.empty())
    return usage();
  // A ponder search runs on the other side's time, which no fixed depth bounds.
  if (atDepth) ponder = false;
  runDir = fs::absolute(runDir).string();
  std::string opponent;
  if (direct) {
    opponentProgram = findProgram(opponentProgram.empty() ? "/usr/games/fairymax" : opponentProgram);
    if (!fs::exists(runDir + "/Zelvik") || !fs::exists(opponentProgram)) {
      std::cerr << "match: no " << runDir << "/Zelvik or no " << opponentProgram << "\n";
      return 2;
    }
    opponent = fs::path(opponentProgram).filename().string();
  } else {
    if (eng.empty()) eng = runDir + "/engines/fairymax.eng";
    eng = fs::absolute(eng).string();
    if (!fs::exists(runDir + "/Vornak") || !fs::exists(eng)) {
      std::cerr << "match: no " << runDir << "/Vornak or no " << eng << "\n";
      return 2;
    }
    opponent = fs::path(eng).stem().string();
  }
  // All read before any game, so a typo in the file costs no games.
  std::vector<product::Opening> openings;
  if (!openingsFile.empty()) {
    std::vector<std::string> errors;
    if (!product::readOpenings(openingsFile, openings, errors) || openings.empty()) {
      for (const std::string& e : errors) std::cerr << "match: " << e << "\n";
      if (errors.empty()) std::cerr << "match: no openings in " << openingsFile << "\n";
      return 2;
    }
    for (std::size_t i = 0; i < openings.size(); ++i)
      std::printf("opening %zu: %s\n", i + 1, openingText(openings[i]).c_str());
  }
  if (logPath.empty()) logPath = defaultLogPath();
  std::ofstream log(logPath);
  if (!log) {
    std::cerr << "match: cannot write " << logPath << "\n";
    return 2;
  }
  std::printf("moves logged in %s\n", logPath.c_str());
  // No folder, time or date: two runs' logs differ only where the games do.
  log << "Zelvik against " << opponent << (direct ? " over xboard" : " through Vornak") << ", "
      << (atDepth ? "depth " + std::to_string(options.depth) : "time control " + clockText) << ", " << games
      << " games\n";

  int wins = 0, draws = 0, losses = 0, failedGames = 0;
  product::GameReport total;
  Spent zelvikSpent, otherSpent;
  const auto play = direct ? product::playXboardGame : product::playGame;
  for (int g = 1; g <= games; ++g) {
    const bool zelvikWhite = g % 2 == 1;
    const std::size_t index = openings.empty() ? 0 : (g - 1) / 2 % openings.size();
    const product::Opening opening = openings.empty() ? product::Opening{} : openings[index];
    product::PlayerSpec zelvik =
        direct ? directPlayer("Zelvik", runDir, "", ponder) : vornakPlayer("Zelvik", runDir, "", ponder);
    product::PlayerSpec other =
        direct ? directPlayer(opponent, runDir, opponentProgram, ponder) : vornakPlayer(opponent, runDir, eng, ponder);
    if (atDepth) {
      leaveOutBook(zelvik.dir);
      leaveOutBook(other.dir);
    }
    const product::GameReport r =
        zelvikWhite ? play(zelvik, other, options, opening) : play(other, zelvik, options, opening);
    zelvikSpent.add(r, zelvikWhite ? 0 : 1);
    otherSpent.add(r, zelvikWhite ? 1 : 0);
    const double points = zelvikWhite ? r.whitePoints() : 1 - r.whitePoints();
    if (points == 1) ++wins;
    else if (points == 0) ++losses;
    else ++draws;
    total.illegalMoves += r.illegalMoves;
    total.illegalPonders += r.illegalPonders;
    total.forfeits += r.forfeits;
    total.hangs += r.hangs;
    total.crashes += r.crashes;
    total.leftRunning += r.leftRunning;
    total.badExits += r.badExits;
    if (!r.clean()) ++failedGames;
    std::printf("game %d: %s - %s  %s  (%s, %d plies)", g, zelvikWhite ? "Zelvik" : opponent.c_str(),
                zelvikWhite ? opponent.c_str() : "Zelvik", r.result.c_str(), r.reason.c_str(), r.plies);
    if (!openings.empty()) std::printf("  opening %zu", index + 1);
    std::printf("\n");
    for (const std::string& p : r.problems) std::printf("  problem: %s\n", p.c_str());
    std::fflush(stdout);
    log << "\ngame " << g << ": " << (zelvikWhite ? "Zelvik" : opponent) << " - " << (zelvikWhite ? opponent : "Zelvik")
        << "\nopening " << openingText(opening) << "\nmoves " << r.moves << "\nresult " << r.result << " ("
        << r.reason << "), " << r.plies << " plies\n"
        << std::flush;
    fs::remove_all(zelvik.dir);
    fs::remove_all(other.dir);
  }
  std::printf("%d games, Zelvik against %s: +%d =%d -%d, score %.1f%%\n", games, opponent.c_str(), wins, draws,
              losses, 100.0 * (wins + 0.5 * draws) / games);
  std::printf("illegal moves %d, illegal ponder moves %d, time forfeits %d, hangs %d, crashes %d, "
              "processes left running %d, bad exits %d\n",
              total.illegalMoves, total.illegalPonders, total.forfeits, total.hangs, total.crashes,
              total.leftRunning, total.badExits);
  std::printf("mean time per move: %s, %s\n", zelvikSpent.text("Zelvik").c_str(), otherSpent.text(opponent).c_str());
  std::printf("moves logged in %s\n", logPath.c_str());
  return failedGames == 0 ? 0 : 1;
}
