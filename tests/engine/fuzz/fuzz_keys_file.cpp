// The random-number file reader ("rnd32.txt"). A file it accepts fills the key tables, and
// the position's incremental keys must then agree with the keys computed afresh through a
// few moves and a shallow search, whatever the numbers are.
#include <cstddef>
#include <cstdint>

#include "engine/board/makemove.h"
#include "engine_fuzz_support.h"
#include "support/fuzz_folder.h"

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);
  fuzz::nodeLimit = fuzz::NODE_LIMIT / 4;  // one poll's worth: the keys meet every kind of move
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  fuzz::engineDefaults();
  const std::string path = fuzz::writeFile(RANDOM_FILE, data, size);
  if (loadKeys(path.c_str())) {
    if (!setupFromFen(fuzz::KIWIPETE) || !positionIsOk()) __builtin_trap();
    Move list[MAX_MOVES];
    for (int ply = 0; ply < 4; ++ply) {
      const int n = fuzz::legalMoves(list);
      if (n == 0) break;
      if (!playGameMove(list[(size + static_cast<std::size_t>(ply)) % static_cast<std::size_t>(n)])) __builtin_trap();
      if (!positionIsOk()) __builtin_trap();
    }
    fuzz::shallowSearch(2);
    useBuiltinKeys();
  }
  return 0;
}
