#include "adapter/runtime/os_signal.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

namespace adapter {

void watchTerminationSignals(std::function<void(int)> onSignal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // Detached: it waits for the whole run and holds nothing that needs freeing.
  std::thread([set, onSignal = std::move(onSignal)] {
    int sig = 0;
    if (sigwait(&set, &sig) == 0) onSignal(sig);
  }).detach();
}

}  // namespace adapter
