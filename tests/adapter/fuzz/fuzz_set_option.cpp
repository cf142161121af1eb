// "setoption" lines, one per input line, as the GUI sends them: the adapter's own options
// (escapes in InitString and HashCommand, the hash formula, enumerations, switches) and
// declared engine options of every kind. After each line the hash value and the engine
// command line are worked out as an engine start would, with no engine running.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adapter/runtime/text.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/engine_session.h"
#include "adapter/uci/options.h"
#include "adapter_fuzz_support.h"
#include "support/fuzz_folder.h"

using namespace adapter;

namespace {

void declareEngineOptions() {
  extraOptions.push_back({OPTION_SPIN, "Threads", "cores %i", "1", "1", "8"});
  extraOptions.push_back({OPTION_CHECK, "Resign", "resign %s", "true", "off", "on"});
  extraOptions.push_back({OPTION_BUTTON, "Clear", "clear", "", "", ""});
  extraOptions.push_back({OPTION_STRING, "Book", "book %s %%", EMPTY_TEXT, "", ""});
  extraOptions.push_back({OPTION_COMBO, "Style", "style %s", "normal", "normal|solid|risky", ""});
  extraOptions.push_back({OPTION_COMBO, "Setup", "<readfile> %s", "presetup", "presetup|missing", ""});
}

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);  // "Logfile" writes into the current folder
  const std::uint8_t setup[] = "sd 3\n; a comment\n  st 2  \n";
  fuzz::writeFile("presetup.txt", setup, sizeof setup - 1);
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::resetAdapter();
  declareEngineOptions();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    applyOption(text.substr(start, end - start));
    (void)hashValue();
    (void)engineCommandLine();
    const std::string hashCommand = opt.HashCommand.get();
    if (!opt.HashCommand.unset() && hashCommand.find("%i") == std::string::npos) __builtin_trap();
    fuzz::afterGuiLine();
    start = end + 1;
  }
  return 0;
}
