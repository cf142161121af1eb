// The console: the program as a whole, its start-up, console commands and bad input, driven
// through its standard input in a scratch directory; and the perft command's printed form.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "engine/board/perft.h"
#include "engine/frame/console.h"
#include "engine/frame/version.h"
#include "test_support.h"

namespace engine::test {
namespace {

// Outcome of one program run: status stays -1 unless the process exited normally, out and err are
// the captured streams, and started records whether log.txt was left behind.
struct ProgramRun {
  int status = -1;
  std::string out, err;
  bool started = false;
};

// Runs Zelvik in dir with input on stdin. Data files are copied in unless told otherwise.
ProgramRun runZelvik(const std::string& input, bool withKeys = true, bool withSettings = true,
                     const std::string& arguments = "") {
  // Each run gets its own scratch folder and starts there, so the data files copied in are the
  // ones the program finds, and removing them produces the fallback messages tested below.
  TempFolder dir;
  if (withKeys) std::filesystem::copy_file(ZELVIK_DATA_DIR "/rnd32.txt", dir.file("rnd32.txt"));
  if (withSettings) std::filesystem::copy_file(ZELVIK_DATA_DIR "/zelvik.ini", dir.file("zelvik.ini"));
  dir.write("in.txt", input);
  // The arguments go in unquoted, so "bench --help" reaches the program as two words; stdout and
  // stderr go to separate files so that warnings never mix with the printed boards.
  const std::string command =
      "cd '" + dir.path() + "' && '" ZELVIK_EXE "' " + arguments + " < in.txt > out.txt 2> err.txt";
  ProgramRun run;
  const int raw = std::system(command.c_str());
  // A run killed by a signal gives -1, which no exit code in 0 to 255 can match, so a crash never
  // looks like success.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = dir.read("out.txt");
  run.err = dir.read("err.txt");
  run.started = std::filesystem::exists(dir.file("log.txt"));  // start-up empties the trace
  return run;
}

// A whole board print: rank 8 on top, border lines, the side-to-move line and a trailing blank
// line; counting it catches only complete prints of the starting position.
const std::string START_BOARD =
    "----------\n|vjsdksjv|\n|pppppppp|\n|********|\n|********|\n"
    "|********|\n|********|\n|PPPPPPPP|\n|VJSDKSJV|\n----------\nNa tahu:bily\n\n";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search resumes one character past each match, so overlapping matches count too: "aa" in
  // "aaa" gives 2.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Console, StartsWithBannerAndBoardAndQuits) {
  const ProgramRun run = runZelvik("quit\n");
  EXPECT_EQ(run.status, 0);
  // The whole output is pinned: name and version, the two hash sizes in bytes from zelvik.ini,
  // then the start board.
  EXPECT_EQ(run.out,
            ZELVIK_NAME_VERSION " - by Mavek\n\n\nvelikost hash:16777216b\nvelikost hash pescu:4718592b\n\n" + START_BOARD);
  EXPECT_EQ(run.err, "");
}

// Both answer at once, wherever they stand among the arguments, and start nothing.
TEST(Console, HelpAndVersionAnswerWithoutStarting) {
  const ProgramRun version = runZelvik("quit\n", true, true, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, ZELVIK_NAME_VERSION "\n");
  EXPECT_FALSE(version.started);
  // --help comes after another argument here and still answers alone, without the bench running.
  const ProgramRun help = runZelvik("quit\n", true, true, "bench --help");
  EXPECT_EQ(help.status, 0);
  // rfind at position 0 is a prefix test: the usage text must open the output.
  EXPECT_EQ(help.out.rfind("Usage: Zelvik\n", 0), 0u) << help.out;
  for (const char* file : {"zelvik.ini", "rnd32.txt", "book.txt", "tbook.txt", "log.txt", "logspec.txt", "share/zelvik/"})
    EXPECT_NE(help.out.find(file), std::string::npos) << file;
  EXPECT_FALSE(help.started);
}

TEST(Console, PerftPrintsColumnsAndStatistics) {
  const ProgramRun run = runZelvik("perft 3\nquit\n");
  EXPECT_EQ(run.status, 0);
  // The last column is elapsed centiseconds.
  const std::size_t first = run.out.find("\n1 48 48 ");
  ASSERT_NE(first, std::string::npos) << run.out;
  // Each search starts where the previous match was, so the depth lines must appear in order; the
  // total column is cumulative, 48 + 2039 = 2087 and 2087 + 97862 = 99949.
  const std::size_t second = run.out.find("\n2 2087 2039 ", first);
  const std::size_t third = run.out.find("\n3 99949 97862 ", second);
  EXPECT_NE(second, std::string::npos);
  EXPECT_NE(third, std::string::npos);
  EXPECT_NE(run.out.find("\nthreat:0", third), std::string::npos);
  EXPECT_NE(run.out.find("\nnodes:99949 v "), std::string::npos);
  EXPECT_NE(run.out.find("\nnps:"), std::string::npos);
  // The FEN follows the depth; here 15 + 126 = 141, and the vypis afterwards shows the position is
  // kept.
  const ProgramRun withFen = runZelvik("perft 2 8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1\nvypis\nquit\n");
  EXPECT_NE(withFen.out.find("\n1 15 15 "), std::string::npos) << withFen.out;
  EXPECT_NE(withFen.out.find("\n2 141 126 "), std::string::npos);
  EXPECT_NE(withFen.out.find("|*k******|\n"), std::string::npos);  // the position stays set up
}

TEST(Console, MovesAreListedAndPlayedOnlyWhenLegal) {
  // e2e5 and e1e2 are illegal and leave the board alone; only e2e4 is played, so the first undo
  // takes it back and the second has nothing left to undo.
  const ProgramRun run = runZelvik("tahy\ne2e5\ne1e2\ne2e4\nvypis\nundo\nundo\nvypis\nquit\n");
  EXPECT_NE(run.out.find("a2a3 a2a4 b2b3 b2b4 "), std::string::npos);
  EXPECT_NE(run.out.find("b1a3 b1c3 g1f3 g1h3 \ncelkem:20\n\n"), std::string::npos);
  EXPECT_NE(run.out.find("|****P***|\n|********|\n|PPPP*PPP|\n|VJSDKSJV|\n----------\nNa tahu:cerny\n\n"),
            std::string::npos);
  EXPECT_EQ(count(run.out, START_BOARD), 2u);  // at start and after the take-back
}

// The first setboard is legal and sets Black to move; the board with no kings, the bare command
// and the overlong rank are each refused with exactly one line and leave that first position in
// place.
TEST(Console, SetboardRefusesBadPositionsWithOneLine) {
  const ProgramRun run = runZelvik(
      "setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1\nsetboard 8/8/8/8/8/8/8/8 w - -\nsetboard\n"
      "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRRRRRRRRRRRRRRRR w\nvypis\nquit\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.out, "Illegal position\n"), 3u);
  EXPECT_NE(run.out.find("|****k***|\n|********|\n|********|\n|********|\n|********|\n|********|\n|********|\n"
                         "|****K***|\n----------\nNa tahu:cerny\n\n"),
            std::string::npos)
      << run.out;
}

// None of these lines may change the game: the final vypis must print the start board, the second
// one counted after the start-up print.
TEST(Console, MalformedMovesAndCommandsChangeNothing) {
  std::string input;
  const char* lines[] = {"e2",     "e2e9",  "z1z2",        "e7e8q",     "e2e4e4e4e4", "a1a8",   "e1g1",
                         "e2e3x",  "\t",    "    ",        "\r",        "perft",      "perft x", "perft 99",
                         "sd",     "sd -5", "st abc",      "level",     "level 0 : :", "undo",   "undo",
                         "\x01\x02", "e2\te4", "tahy tahy", "result now"};
  for (const char* line : lines) input += std::string(line) + "\n";
  input += std::string(5000, 'e') + "\n";  // longer than a console line
  input += "vypis\nquit\n";
  const ProgramRun run = runZelvik(input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.out, START_BOARD), 2u) << run.out;
  EXPECT_EQ(count(run.out, "Illegal position"), 0u);
  // "perft 99" is the only line that gets a message of its own here.
  EXPECT_NE(run.out.find("Perft depth above 63\n"), std::string::npos);
}

TEST(Console, FullGameHistoryRefusesTheNextMove) {
  std::string input;
  // Each round of four knight moves returns to the start, so the history fills with start
  // positions and the board looks untouched when e2e4 is refused.
  for (int i = 0; i < GAME_HISTORY_SIZE / 4; ++i) input += "g1f3\ng8f6\nf3g1\nf6g8\n";
  input += "e2e4\nvypis\nundo\nvypis\nquit\n";
  const ProgramRun run = runZelvik(input);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.out, "Game history full\n"), 1u);
  EXPECT_EQ(count(run.out, START_BOARD), 2u);  // at start and after the refused move
  // The undo removes f6g8, leaving Black's knight on f6.
  EXPECT_NE(run.out.find("|pppppppp|\n|*****j**|\n"), std::string::npos);  // undo still works
}

TEST(Console, ResetForceAndResultRestoreTheStart) {
  // reset and result each return to the start position, as both vypis prints show; the run ends at
  // end of input after xboard, with no quit.
  const ProgramRun run = runZelvik("e2e4\nreset\nvypis\ne2e4\nresult\nvypis\nd2d4\nforce\nxboard\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(count(run.out, START_BOARD), 3u);
}

TEST(Console, BenchRunsFromTheConsoleAndLeavesTheGameAlone) {
  const ProgramRun run = runZelvik("e2e4\nbench 4\nvypis\nquit\n");
  EXPECT_EQ(run.status, 0);
  // The node line is bounded by the nps line, and the board after the bench must come later, so
  // the e2e4 position survived the bench.
  const std::size_t nodes = run.out.find("\nnodes ");
  ASSERT_NE(nodes, std::string::npos) << run.out;
  const std::size_t nps = run.out.find("\nnps ", nodes);
  ASSERT_NE(nps, std::string::npos);
  EXPECT_NE(run.out.find("|****P***|\n|********|\n|PPPP*PPP|\n", nps), std::string::npos);
  // The same signature as the command line's, whatever the tables held before.
  TempFolder dir;
  const std::string command = "'" ZELVIK_EXE "' bench 4 > '" + dir.file("out.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string direct = dir.read("out.txt");
  const std::size_t directNodes = direct.find("\nnodes ");
  ASSERT_NE(directNodes, std::string::npos);
  // Only the text between "\nnodes " and "\nnps " is compared, because the timing lines differ
  // from run to run.
  EXPECT_EQ(run.out.substr(nodes, nps - nodes), direct.substr(directNodes, direct.find("\nnps ") - directNodes));
}

TEST(Console, EngineMovesForTheSideItPlays) {
  // No book in the folder: the engine searches, prints its statistics and the board after its move.
  const ProgramRun run = runZelvik("sd 4\nwhite\nquit\n");
  EXPECT_EQ(run.status, 0);
  const std::size_t nodes = run.out.find("\nnodes:");
  ASSERT_NE(nodes, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Na tahu:cerny\n\n", nodes), std::string::npos);
  // From the book when there is one; with no legal move the engine stops playing.
  TempFolder dir;
  std::filesystem::copy_file(ZELVIK_DATA_DIR "/rnd32.txt", dir.file("rnd32.txt"));
  // A one-entry book for the start position that answers b1a3.
  dir.write("book.txt", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nb1a3/1\n");
  // After the book move, the setboard position leaves Black with no legal move, and "black" then
  // makes the engine play that side.
  dir.write("in.txt", "white\nsetboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\nblack\nvypis\nquit\n");
  // zelvik.ini is not copied here, so its warning on stderr is thrown away.
  const std::string command = "cd '" + dir.path() + "' && '" ZELVIK_EXE "' < in.txt > out.txt 2> /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string out = dir.read("out.txt");
  EXPECT_NE(out.find("|VJSDKSJV|"), std::string::npos);
  EXPECT_NE(out.find("|PPPPPPPP|\n|V*SDKSJV|\n----------\nNa tahu:cerny"), std::string::npos) << out;
  // Neither the book move nor the position without moves led to a search, so no search statistics
  // were printed.
  EXPECT_EQ(out.find("nodes:"), std::string::npos);
}

TEST(Console, EndOfInputEndsLikeQuit) {
  // There is no quit: end of input must still end with status 0, after the board printed at
  // start-up.
  const ProgramRun run = runZelvik("e2e4\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(START_BOARD), std::string::npos);
}

TEST(Console, MissingDataFilesFallBackToBuiltinValues) {
  const ProgramRun reference = runZelvik("e2e4\ne7e5\nperft 3\nquit\n");
  const ProgramRun run = runZelvik("e2e4\ne7e5\nperft 3\nquit\n", false, false);
  EXPECT_EQ(run.status, 0);
  // Both warnings, in this order: the settings file is checked before the random keys.
  EXPECT_EQ(run.err, "zelvik.ini not found: using built-in settings\nrnd32.txt missing or short: using built-in keys\n");
  // The built-in settings give the same hash size as zelvik.ini, and the built-in keys leave the
  // perft counts unchanged.
  EXPECT_NE(run.out.find("velikost hash:16777216b\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n3 99949 97862 "), std::string::npos);
}

TEST(Console, ShortRandomFileIsReported) {
  TempFolder dir;
  // Three numbers are too few keys, which earns the same message as a missing file.
  dir.write("rnd32.txt", "1 2 3\n");
  std::filesystem::copy_file(ZELVIK_DATA_DIR "/zelvik.ini", dir.file("zelvik.ini"));
  const std::string command = "cd '" + dir.path() + "' && echo quit | '" ZELVIK_EXE "' > out.txt 2> err.txt";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  EXPECT_EQ(dir.read("err.txt"), "rnd32.txt missing or short: using built-in keys\n");
}

// The console form: one line per depth (depth, total, leaves, centiseconds), then statistics.
TEST(ConsolePerft, PrintsTotalsLeavesAndStatistics) {
  // perft is called in-process here, so the tables must be built first.
  initTables();
  char* text = nullptr;
  std::size_t size = 0;
  // open_memstream collects the FILE output in a malloc'd buffer; text and size hold the result
  // only after fclose, and the buffer must be freed afterwards.
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_TRUE(perft(3, PERFT_FEN, out));
  std::fclose(out);
  const std::string printed(text, size);
  std::free(text);
  EXPECT_EQ(printed.rfind("1 48 48 ", 0), 0u) << printed;
  EXPECT_NE(printed.find("\n2 2087 2039 "), std::string::npos);
  EXPECT_NE(printed.find("\n3 99949 97862 "), std::string::npos);
  EXPECT_NE(printed.find("\nnodes:99949 v "), std::string::npos);
  EXPECT_NE(printed.find("\nthreat:0 single:0 pawnpush:0 check:0 recap:0\n"), std::string::npos);
  EXPECT_NE(printed.find("\nnps:"), std::string::npos);
}

TEST(ConsolePerft, DepthZeroPrintsOnlyStatisticsAndBadInputIsRefused) {
  initTables();
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  // At depth 0 there are no depth lines, so the output opens with the statistics line.
  ASSERT_TRUE(perft(0, PERFT_FEN, out));
  EXPECT_FALSE(perft(3, "8/8/8/8/8/8/8/8 w - -", out));
  // One past the largest allowed depth is refused, like the position with no kings.
  EXPECT_FALSE(perft(MAX_PERFT_DEPTH + 1, PERFT_FEN, out));
  std::fclose(out);
  const std::string printed(text, size);
  std::free(text);
  EXPECT_EQ(printed.rfind("threat:", 0), 0u) << printed;
  EXPECT_NE(printed.find("nodes:0 v "), std::string::npos);
}

}  // namespace
}  // namespace engine::test
