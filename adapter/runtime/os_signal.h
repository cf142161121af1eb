// Termination requests from outside (interrupt, hang-up, terminate): the
// adapter shuts down in order instead of dying with its engine still running.
#pragma once
#include <functional>

namespace adapter {

// Blocks the termination signals in the calling thread (and so in every
// thread started after it) and runs `onSignal` on a watcher thread of its
// own when one arrives. Call before starting other threads.
void watchTerminationSignals(std::function<void(int signal)> onSignal);

}  // namespace adapter
