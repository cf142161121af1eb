// The book reader: the text before the first "~" is the first book file ("tbook.txt"), the
// rest the second ("book.txt"). From the start position the engine follows the books for a
// few plies with changing random numbers; whatever the files hold, a book move is legal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/board/makemove.h"
#include "engine/frame/book.h"
#include "engine_fuzz_support.h"
#include "support/fuzz_folder.h"

constexpr int BOOK_PLIES = 8;

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  fuzz::engineDefaults();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('~');
  const std::string first = text.substr(0, cut);
  const std::string second = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  fuzz::writeFile("tbook.txt", first);
  fuzz::writeFile("book.txt", second);

  std::uint32_t random = static_cast<std::uint32_t>(size) * 2654435761u;
  for (int ply = 0; ply < BOOK_PLIES; ++ply) {
    if (const Move highest = bookMoveFrom("tbook.txt", "book.txt", 0xFFFFFFFFu))
      if (!fuzz::isLegalNow(highest)) __builtin_trap();
    random = random * 1664525u + 1013904223u;
    const Move move = bookMoveFrom("tbook.txt", "book.txt", random);
    if (!move) break;
    if (!fuzz::isLegalNow(move)) __builtin_trap();
    if (!playGameMove(move) || !positionIsOk()) __builtin_trap();
  }
  return 0;
}
