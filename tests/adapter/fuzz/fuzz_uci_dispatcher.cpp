// UCI lines through the dispatcher, one per input line, as the GUI reader hands them over,
// with no engine running: "uci", "setoption", "position", "go" in all its forms, "stop",
// "ponderhit", "quit" and anything else. No process can start: the program to run is cleared
// after every line, so "isready" fails as with a missing engine, and the reader then ends as
// it would. Whatever came, the requested game still replays from its start.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "adapter/translate/state.h"
#include "adapter/uci/dispatcher.h"
#include "adapter_fuzz_support.h"
#include "support/fuzz_folder.h"

using namespace adapter;

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);  // "Logfile" writes into the current folder
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::resetAdapter();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const bool goOn = uciDispatcher(text.substr(start, end - start), nullptr);
    fuzz::afterGuiLine();
    if (!goOn) break;
    start = end + 1;
  }
  std::lock_guard<std::mutex> g(ts.lock);
  if (ts.game.requested.moveCount() > GameRecord::MAX_MOVES || ts.game.engine.moveCount() > GameRecord::MAX_MOVES)
    __builtin_trap();
  Board b;
  ts.game.requested.replay(b);
  ts.game.engine.replay(b);
  return 0;
}
