/*
 * Opens a document by running xdg-open in a detached grandchild whose standard streams are on
 * /dev/null.
 */
#include "adapter/runtime/os_shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "adapter/runtime/os_process.h"

namespace adapter {

bool openDocument(const std::string& path) {
  const std::string handler = findOnPath("xdg-open");
  if (handler.empty()) return false;
  // argv is built before the fork, so the child only has to call exec.
  const char* argv[] = {handler.c_str(), path.c_str(), nullptr};
  // Double fork: the handler is reparented at once and never becomes our zombie.
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (fork() == 0) {
      // setsid detaches the handler from our terminal and our process group.
      setsid();
      // Using /dev/null keeps the handler from writing into the adapter's own streams or pipes.
      const int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execv(argv[0], const_cast<char* const*>(argv));
    }
    _exit(0);
  }
  int st;
  while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace adapter
