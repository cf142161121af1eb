/*
 * Program entry: information options are answered and exit with 0, "bench" runs the benchmark, and
 * otherwise start-up runs before the console loop, whose result is the exit code.
 */
#include <cstring>

#include "engine/base/os_console.h"
#include "engine/base/text.h"
#include "engine/frame/bench.h"
#include "engine/frame/console.h"
#include "engine/frame/controller.h"
#include "engine/frame/usage.h"

int main(int argc, char** argv) {
  if (engine::answerInformationOption(argc, argv, stdout)) return 0;
  if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
    bool ok = false;
    const int depth = argc >= 3 ? engine::textToInt(argv[2], &ok) : 0;
    // An unparsable depth, or one outside 1..DEEPEST_ITERATION, falls back to BENCH_DEPTH.
    return engine::benchMain(ok && depth >= 1 && depth <= engine::DEEPEST_ITERATION ? depth : engine::BENCH_DEPTH);
  }
  engine::ignoreInterruptAndBrokenPipe();
  // A failed start-up exits with 1.
  if (!engine::startUp()) return 1;
  return engine::consoleLoop();
}
