/*
 * Replaces the adapter's clock and shell functions for the fuzz targets and adds the reset helpers
 * they call between inputs. tickCount reads a virtual counter that only sleepMs on the fuzzing
 * thread advances. Bounded waits then finish without real time passing.
 */
#include "adapter_fuzz_support.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_clock.h"
#include "adapter/runtime/os_shell.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/state.h"
#include "adapter/uci/options.h"

namespace {

std::atomic<std::uint32_t> virtualNow{0};
// Captured during static initialization, so the thread running it is taken as the fuzzing thread.
const std::thread::id FUZZING_THREAD = std::this_thread::get_id();

}  // namespace

namespace adapter {

std::uint32_t tickCount() { return virtualNow.load(); }

// Other threads (the analysis ticker) sleep for real, so they neither spin nor move the clock.
void sleepMs(std::uint32_t ms) {
  if (std::this_thread::get_id() == FUZZING_THREAD) {
    virtualNow += ms;
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// Always fails, so nothing is ever opened.
bool openDocument(const std::string&) { return false; }

}  // namespace adapter

namespace fuzz {

void resetAdapter() {
  using namespace adapter;
  analysisTicker.stop();
  moveTimeWatch.stop();
  resetOptions();
  ts.reset();
  resetLog();
  std::remove(LOG_FILE_NAME);
  // -1 drops the adapter's replies to the GUI.
  setGuiOutput(-1);
}

void afterGuiLine() {
  using namespace adapter;
  analysisTicker.stop();
  moveTimeWatch.stop();
  // An option line may have set Program, so it is emptied whenever it is set.
  if (!opt.Program.unset()) opt.Program.set(EMPTY_TEXT);
}

}  // namespace fuzz
