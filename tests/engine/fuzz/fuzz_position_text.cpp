// The engine's FEN reader and move text reader. The first line is a FEN, the rest move
// words. A refused FEN must leave the position as it was; an accepted one must be sound
// enough for the move generator, make/unmake, the evaluation and a shallow search, and every
// legal move must read back from its own text. Then the words are played when legal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/text.h"
#include "engine/board/makemove.h"
#include "engine_fuzz_support.h"

namespace {

// Every legal move: its text reads back as the same move, and make/unmake keeps the
// position consistent.
void checkMoves() {
  using namespace engine;
  Move list[MAX_MOVES];
  const int n = fuzz::legalMoves(list);
  const std::uint32_t keyA = pos.keyA, keyB = pos.keyB;
  for (int i = 0; i < n; ++i) {
    if (parseMoveText(moveToText(list[i])) != list[i]) __builtin_trap();
    pos.ply = 1;
    makeMove(list[i]);
    if (!positionIsOk()) __builtin_trap();
    evaluate();
    unmakeMove(list[i]);
    startAtRoot();
    if (pos.keyA != keyA || pos.keyB != keyB || !positionIsOk()) __builtin_trap();
  }
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  fuzz::engineDefaults();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = text.find('\n');
  const std::string fen = text.substr(0, lineEnd);
  std::string_view words = lineEnd == std::string::npos ? std::string_view() : std::string_view(text).substr(lineEnd + 1);

  const std::uint32_t startKey = pos.keyA;
  if (!setupFromFen(fen)) {
    if (pos.keyA != startKey || !positionIsOk()) __builtin_trap();
    return 0;
  }
  if (!positionIsOk()) __builtin_trap();
  checkMoves();
  startAtRoot();
  evaluate();
  fuzz::shallowSearch(2);

  for (std::string_view word = nextWord(words); !word.empty(); word = nextWord(words)) {
    const Move move = parseMoveText(word);
    if (!move || !fuzz::isLegalNow(move)) continue;
    if (!playGameMove(move)) break;
    if (!positionIsOk()) __builtin_trap();
    checkMoves();
  }
  fuzz::shallowSearch(1);
  while (takeBackGameMove()) {
    if (!positionIsOk()) __builtin_trap();
  }
  return 0;
}
