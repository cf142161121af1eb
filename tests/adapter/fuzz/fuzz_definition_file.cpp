// The engine-definition file reader: [ENGINE], [OPTIONS] (each line applied as a setoption)
// and [EXTRAS] (declared engine options), then the "uci" option lines built from what it
// declared and the engine command line it would start, with no engine running.
#include <cstddef>
#include <cstdint>

#include "adapter/uci/announce.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/definition_file.h"
#include "adapter/uci/engine_session.h"
#include "adapter/uci/options.h"
#include "adapter_fuzz_support.h"
#include "support/fuzz_folder.h"

using namespace adapter;

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);  // "Logfile=true" writes into the current folder
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::resetAdapter();
  const std::string path = fuzz::writeFile("fuzz.eng", data, size);
  if (!readDefinitionFile(path)) __builtin_trap();
  for (const ExtraOption& e : extraOptions) {
    if (e.kind < OPTION_SPIN || e.kind > OPTION_STRING || e.command.empty()) __builtin_trap();
  }
  announceOptions();
  (void)hashValue();
  (void)engineCommandLine();
  fuzz::afterGuiLine();
  return 0;
}
