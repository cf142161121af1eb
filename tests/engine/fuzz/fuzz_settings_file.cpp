// The settings file reader ("zelvik.ini"), then the first iteration of a search of a position
// full of captures and checks with whatever values it accepted: a value the reader lets
// through must not break the search.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/base/log.h"
#include "engine_fuzz_support.h"
#include "support/fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);  // "log 1" writes the trace into the current folder
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  fuzz::engineDefaults();
  settings = Settings{};
  settings.log = 0;  // the trace costs a file open per line; only a file's "log 1" turns it on
  const std::string path = fuzz::writeFile(SETTINGS_FILE, data, size);
  if (!readSettings(path.c_str())) __builtin_trap();
  const long long entries = hashEntries();
  if (entries < 0 || entries > (1LL << MAX_HASH_EXPONENT)) __builtin_trap();
  if (!setupFromFen(fuzz::ITALIAN)) __builtin_trap();
  prepareSearch();
  iterate(FIRST_ITERATION);
  if (!positionIsOk()) __builtin_trap();
  settings.log = 0;
  std::remove(LOG_FILE);
  return 0;
}
