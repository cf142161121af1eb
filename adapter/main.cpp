// Vornak: a UCI engine to its GUI, an xboard interface to its child engine.
#include <cstdio>
#include <unistd.h>

#include "adapter/runtime/adapter_main.h"
#include "adapter/runtime/os_thread.h"

int main(int argc, char** argv) {
  const int status = adapter::RunAdapter(argc, argv);
  // A thread we had to give up on may still run; end without pulling the
  // process-wide objects out from under it.
  if (adapter::AbandonedThreads() > 0) {
    std::fflush(nullptr);
    _exit(status);
  }
  return status;
}
