// match: plays a series of games between the product (the run folder's Vornak
// with its default definition file, i.e. Zelvik) and another engine behind
// Vornak (a definition file, by default the run folder's engines/fairymax.eng),
// colours alternating, and reports every failure and the score. The exit
// status is 1 when any game had a failure, 2 on bad arguments or openings.
//
// With --openings, games start from the file's openings (one a line: a FEN
// with optional "moves ...", or moves from the start position), each played
// twice so Zelvik has both colours, cycling when there are more games.
//
//   match [--games N] [--tc SECONDS+INCREMENT] [--max-plies N] [--no-ponder] [--verbose]
//         [--openings FILE] RUN_DIR [DEFINITION_FILE]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"
#include "referee.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
  std::cerr << "usage: match [--games N] [--tc SECONDS+INCREMENT] [--max-plies N] [--no-ponder] [--verbose] "
               "[--openings FILE] RUN_DIR [DEFINITION_FILE]\n";
  return 2;
}

// "10+0.1" in seconds, to milliseconds.
bool ParseClock(const std::string& text, product::TimeControl& tc) {
  char* end = nullptr;
  const double base = std::strtod(text.c_str(), &end);
  double inc = 0;
  if (*end == '+') inc = std::strtod(end + 1, &end);
  if (*end != '\0' || base <= 0 || inc < 0 || base > 86400 || inc > 3600) return false;
  tc.baseMs = static_cast<int>(base * 1000);
  tc.incMs = static_cast<int>(inc * 1000);
  return true;
}

product::PlayerSpec Player(const std::string& name, const std::string& runDir, const std::string& eng, bool ponder) {
  product::PlayerSpec p;
  p.name = name;
  p.dir = testing_support::MakeTempDir("match");
  product::CopyRunFolder(runDir, p.dir);
  p.program = p.dir + "/Vornak";
  p.argument = eng;
  p.options = {std::string("setoption name Ponder value ") + (ponder ? "true" : "false")};
  p.ponder = ponder;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  int games = 10;
  bool ponder = true;
  product::GameOptions options;
  std::string runDir, eng, openingsFile;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--games" && hasValue) games = std::atoi(argv[++i]);
    else if (a == "--tc" && hasValue) {
      if (!ParseClock(argv[++i], options.clock)) return Usage();
    } else if (a == "--max-plies" && hasValue) options.maxPlies = std::atoi(argv[++i]);
    else if (a == "--no-ponder") ponder = false;
    else if (a == "--verbose") options.verbose = true;
    else if (a == "--openings" && hasValue) openingsFile = argv[++i];
    else if (!a.empty() && a[0] == '-') return Usage();
    else if (runDir.empty()) runDir = a;
    else if (eng.empty()) eng = a;
    else return Usage();
  }
  if (runDir.empty() || games < 1 || options.maxPlies < 1) return Usage();
  runDir = fs::absolute(runDir).string();
  if (eng.empty()) eng = runDir + "/engines/fairymax.eng";
  eng = fs::absolute(eng).string();
  if (!fs::exists(runDir + "/Vornak") || !fs::exists(eng)) {
    std::cerr << "match: no " << runDir << "/Vornak or no " << eng << "\n";
    return 2;
  }
  const std::string opponent = fs::path(eng).stem().string();
  // All read before any game, so a typo in the file costs no games.
  std::vector<product::Opening> openings;
  if (!openingsFile.empty()) {
    std::vector<std::string> errors;
    if (!product::ReadOpenings(openingsFile, openings, errors) || openings.empty()) {
      for (const std::string& e : errors) std::cerr << "match: " << e << "\n";
      if (errors.empty()) std::cerr << "match: no openings in " << openingsFile << "\n";
      return 2;
    }
    for (std::size_t i = 0; i < openings.size(); ++i)
      std::printf("opening %zu: %s%s%s\n", i + 1, openings[i].fen.empty() ? "startpos" : openings[i].fen.c_str(),
                  openings[i].moves.empty() ? "" : " moves ", openings[i].moves.c_str());
  }

  int wins = 0, draws = 0, losses = 0, failedGames = 0;
  product::GameReport total;
  for (int g = 1; g <= games; ++g) {
    const bool zelvikWhite = g % 2 == 1;
    const std::size_t index = openings.empty() ? 0 : (g - 1) / 2 % openings.size();
    const product::Opening opening = openings.empty() ? product::Opening{} : openings[index];
    product::PlayerSpec zelvik = Player("Zelvik", runDir, "", ponder);
    product::PlayerSpec other = Player(opponent, runDir, eng, ponder);
    const product::GameReport r = zelvikWhite ? product::PlayGame(zelvik, other, options, opening)
                                              : product::PlayGame(other, zelvik, options, opening);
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
    fs::remove_all(zelvik.dir);
    fs::remove_all(other.dir);
  }
  std::printf("%d games, Zelvik against %s: +%d =%d -%d, score %.1f%%\n", games, opponent.c_str(), wins, draws,
              losses, 100.0 * (wins + 0.5 * draws) / games);
  std::printf("illegal moves %d, illegal ponder moves %d, time forfeits %d, hangs %d, crashes %d, "
              "processes left running %d, bad exits %d\n",
              total.illegalMoves, total.illegalPonders, total.forfeits, total.hangs, total.crashes,
              total.leftRunning, total.badExits);
  return failedGames == 0 ? 0 : 1;
}
