// FENs, position lines and move texts of any shape through the board model: the text
// before the first "|" is a FEN, the rest a move in coordinates or SAN.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adapter/runtime/log.h"
#include "adapter/translate/board.h"
#include "adapter/translate/position.h"

using namespace adapter;

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool QUIET = [] {
    dropLogBuffer();
    return true;
  }();
  (void)QUIET;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t bar = text.find('|');
  const std::string fen = text.substr(0, bar);
  const std::string move = bar == std::string::npos ? "" : text.substr(bar + 1);

  Board b;
  b.setFromFen(fen);
  const std::string out = b.toFen();
  Board again;
  again.setFromFen(out);
  if (again.compare(b) != 0) __builtin_trap();

  // Every legal move plays and takes back exactly, and its SAN names it again.
  MoveList legal;
  MoveGenerator::generateLegal(b, legal);
  for (int i = 0; i < legal.count; ++i) {
    MoveRecord m = legal.moves[i];
    if (!readSanMove(b, writeSanMove(b, m)).sameMove(m)) __builtin_trap();
    if (!b.playMove(m, true)) __builtin_trap();
    b.takeBack(m);
    if (b.compare(again) != 0) __builtin_trap();
  }
  const MoveRecord san = readSanMove(b, move);
  if (!san.empty() && !legal.contains(san)) __builtin_trap();
  MoveRecord m;
  if (readCoordinateMove(b, move, m)) b.playMove(m, true);
  takePosition("position fen " + text);
  takePosition("position startpos moves " + text);
  return 0;
}
