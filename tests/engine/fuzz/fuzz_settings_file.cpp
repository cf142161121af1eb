// The settings file reader ("zelvik.ini"), then searches with whatever values it accepted: a
// value the reader lets through must not break the search. The input's length picks one of a
// few positions full of captures, checks, castling and promotions; each gets a whole shallow
// iteration and the start of the first real one (the harness's node limit ends it).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "engine/base/log.h"
#include "engine_fuzz_support.h"
#include "support/fuzz_folder.h"

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterTempFolder(argc, argv);  // "log 1" writes the trace into the current folder
  fuzz::nodeLimit = fuzz::NODE_LIMIT / 4;  // one poll's worth, after a whole shallow iteration
  return 0;
}

// NOLINTNEXTLINE(readability-identifier-naming): libFuzzer calls it by this name
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace engine;
  fuzz::engineDefaults();
  settings = Settings{};
  settings.log = 0;  // the trace costs a file open per line; only a file's "log 1" turns it on
  const std::string path = fuzz::writeFile(SETTINGS_FILE, data, size);
  if (!readSettings(path.c_str())) __builtin_trap();
  const long long entries = hashEntries();
  if (entries < 0 || entries > (1LL << MAX_HASH_EXPONENT)) __builtin_trap();
  static constexpr const char* POSITIONS[] = {
      fuzz::ITALIAN, fuzz::KIWIPETE, "r3k3/1P6/8/8/5p2/8/6P1/4K2R w Kq - 0 1",
      "4k2r/6P1/8/3pP3/8/8/1p6/R3K3 w Qk d6 0 1"};
  if (!setupFromFen(POSITIONS[size % std::size(POSITIONS)])) __builtin_trap();
  fuzz::shallowSearch(2);
  prepareSearch();
  iterate(FIRST_ITERATION);
  if (!positionIsOk()) __builtin_trap();
  settings.log = 0;
  std::remove(LOG_FILE);
  return 0;
}
