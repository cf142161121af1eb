// Pre-setup files: a declared combo option whose command is "<readfile> %s" reads the file
// named by the chosen value (plus ".txt") and queues its lines for the engine. Chosen by name
// and by position, the file gives the same commands: trimmed, one line each, never empty and
// never a comment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/runtime/text.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/options.h"
#include "adapter_fuzz_support.h"
#include "support/fuzz_folder.h"

using namespace adapter;

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::resetAdapter();
  extraOptions.push_back({OPTION_COMBO, "Setup", "<readfile> %s", "presetup", "presetup|other", ""});
  fuzz::writeFile("presetup.txt", data, size);

  applyOption("setoption name Setup value presetup");
  const std::vector<std::string> byName = pendingEngineCommands;
  pendingEngineCommands.clear();
  applyOption("setoption name Setup value 1");
  if (pendingEngineCommands != byName) __builtin_trap();
  for (const std::string& c : byName) {
    if (c.empty() || c[0] == ';' || c != trim(c) || c.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  }
  fuzz::afterGuiLine();
  return 0;
}
