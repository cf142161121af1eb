// The opening book: record matching, the weighted choice, bad records, and the shipped book.
#include "engine/frame/book.h"

#include "engine/board/makemove.h"
#include "test_support.h"

namespace engine::test {
namespace {

// The start position's first four FEN fields, the form a book record's position line takes; the
// move counters are left off.
const std::string START4 = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Prints a zero move as "none", so a case can expect that the book gave no move.
std::string text(Move m) { return m == 0 ? "none" : moveToText(m); }

TEST(Book, MatchingAndWeightedChoice) {
  TempFolder dir;
  struct Case {
    const char* name;
    std::string fen;
    std::string tbook, book;
    std::uint32_t random;
    const char* expected;
  };
  const std::string afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  // Weights 3 and 1 total 4: r 0 and 2 fall below 3 and pick e2e4, r 3 picks d2d4, and r 7 wraps
  // to 7 mod 4 = 3, also d2d4; with weights 5 and 5, r 5 reaches the second entry.
  const Case cases[] = {
      {"weights 3 and 1, r 0", START_FEN, "", START4 + "\ne2e4/3 d2d4/1\n", 0, "e2e4"},
      {"weights 3 and 1, r 2", START_FEN, "", START4 + "\ne2e4/3 d2d4/1\n", 2, "e2e4"},
      {"weights 3 and 1, r 3", START_FEN, "", START4 + "\ne2e4/3 d2d4/1\n", 3, "d2d4"},
      {"r wraps by the total", START_FEN, "", START4 + "\ne2e4/3 d2d4/1\n", 7, "d2d4"},
      {"two entries, then a newline", START_FEN, "", START4 + "\ne2e4/5 d2d4/5\n", 5, "d2d4"},
      {"tbook hides book", START_FEN, START4 + "\ng1f3/1\n", START4 + "\ne2e4/1\n", 0, "g1f3"},
      {"empty tbook record falls through", START_FEN, START4 + "\n\n", START4 + "\ne2e4/1\n", 0, "e2e4"},
      {"first matching record wins", START_FEN, "", START4 + "\nc2c4/1\n" + START4 + "\ne2e4/1\n", 0, "c2c4"},
      {"side letter other than w or b", afterE4 + " 0 1", "",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR x KQkq e3\ne7e5/1\n", 0, "e7e5"},
      {"wrong side", afterE4 + " 0 1", "", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3\ne7e5/1\n",
       0, "none"},
      {"en-passant field must agree", afterE4 + " 0 1", "",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\ne7e5/1\n", 0, "none"},
      {"castling field must agree", START_FEN, "", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq -\ne2e4/1\n",
       0, "none"},
      {"promotion letter in the separator place", "8/P6k/8/8/8/8/8/K7 w - - 0 1", "",
       "8/P6k/8/8/8/8/8/K7 w - -\na7a8q7\n", 0, "a7a8q"},
      {"an illegal entry is never played", START_FEN, "", START4 + "\ne2e5/1\n", 0, "none"},
      {"a garbage entry gives no move", START_FEN, "", START4 + "\nzz/1\n", 0, "none"},
      {"weights that sum to nothing", START_FEN, "", START4 + "\ne2e4/0 d2d4/-3\n", 0, "none"},
      {"an over-long line does not shift the records", START_FEN, "",
       std::string(2000, 'x') + "\n" + std::string(2000, 'y') + "\n" + START4 + "\ne2e4/1\n", 0, "e2e4"},
      {"no files", START_FEN, "", "", 0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setup(c.fen);
    dir.write("t.txt", c.tbook);
    dir.write("b.txt", c.book);
    // An empty book case points at a file never written, so bookMoveFrom sees a missing book,
    // while the tbook file is always written, possibly empty.
    const std::string book = c.book.empty() ? dir.file("missing.txt") : dir.file("b.txt");
    EXPECT_EQ(text(bookMoveFrom(dir.file("t.txt"), book, c.random)), c.expected);
  }
}

// Every record of the shipped book sets up as a position and offers only legal moves, and a
// game from the start stays in the book for a while.
TEST(Book, ShippedBookIsSound) {
  const std::string book = std::string(ZELVIK_DATA_DIR) + "/book.txt";
  std::ifstream in(book);
  ASSERT_TRUE(in) << book;
  std::string fen, entries;
  int records = 0;
  // Records are pairs of lines, a position line then a line of move/weight entries, and reading
  // stops at the first incomplete pair.
  while (std::getline(in, fen) && std::getline(in, entries)) {
    ++records;
    setup(fen);
    const auto legal = legalMoves();
    std::istringstream words(entries);
    std::string entry;
    int count = 0;
    while (words >> entry) {
      ++count;
      const Move m = parseMoveText(entry);
      EXPECT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << fen << " " << entry;
      // Entries look like e2e4/3, so the weight starts at offset 5, after four move characters and
      // the separator; in a7a8q7 the promotion letter takes the separator's place, and atoi still
      // reads 7.
      EXPECT_GT(std::atoi(entry.c_str() + 5), 0) << fen << " " << entry;
    }
    EXPECT_GT(count, 0) << fen;
    // Found again through the whole file (every 25th record keeps this quick).
    if (records % 25 == 0) {
      // With an empty tbook path, bookMoveFrom must find some move for this position by searching
      // the whole book.
      EXPECT_NE(bookMoveFrom("", book, static_cast<std::uint32_t>(records)), 0u) << fen;
    }
  }
  EXPECT_GE(records, 2000);

  for (std::uint32_t seed = 0; seed < 4; ++seed) {
    setup(START_FEN);
    int plies = 0;
    // Each ply gets its own random value, seed times 7919 plus plies times 104729, so seed 1 at
    // ply 2 gives 7919 + 209458 = 217377; the game leaves the book at the first position with no
    // move.
    for (Move m; (m = bookMoveFrom("", book, seed * 7919u + plies * 104729u)) != 0; ++plies) {
      // playGameMove must accept the move, so each book move is legal in the game position and the
      // game advances for the next lookup.
      ASSERT_TRUE(playGameMove(m));
    }
    EXPECT_GE(plies, 6) << "seed " << seed;
  }
}

}  // namespace
}  // namespace engine::test
