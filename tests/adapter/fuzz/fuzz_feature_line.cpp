// The engine's "feature" lines, one per input line: the parse into pairs and the handler that
// switches the translation to the engine's dialect. Names and values are whole words (a
// value never ends in a blank), and the edit mode only takes the values a feature can set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adapter/runtime/log.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/features.h"
#include "adapter/translate/state.h"
#include "adapter/uci/options.h"

using namespace adapter;

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool QUIET = [] {
    dropLogBuffer();
    setGuiOutput(-1);
    return true;
  }();
  (void)QUIET;
  resetOptions();
  ts.reset();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    for (const FeaturePair& p : parseFeatureLine(line)) {
      for (char c : p.name)
        if (isBlank(c)) __builtin_trap();
      if (!p.value.empty() && isBlank(p.value.back())) __builtin_trap();
    }
    handleFeatureLine(line);
    if (opt.Edit != EDIT_SETBOARD && opt.Edit != EDIT_EDIT) __builtin_trap();
    start = end + 1;
  }
  return 0;
}
