// The process side of a chaos session, whichever protocol it speaks: the
// program under test started in a process session of its own, every process
// it starts noted while it runs, so that whatever is left after "quit" can be
// found and killed, and its memory read.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"

namespace product {

// argv run through setsid in dir: the child leads a new session whose id is its pid.
std::unique_ptr<testing_support::ChildProcess> startInOwnSession(const std::string& dir,
                                                                 const std::vector<std::string>& argv,
                                                                 const std::string& errorPath);

// Resident memory of a process in kB; 0 when it is gone.
long long residentKb(int pid);

class ProcessTree {
 public:
  // Notes every descendant of root alive now.
  void scan(int root);
  // Descendants noted and members of the session still running after up to waitMs; the
  // pid and the name of each.
  std::vector<std::pair<int, std::string>> leftRunning(int session, int waitMs) const;
  void killNoted() const;

 private:
  std::set<std::pair<int, std::string>> noted_;  // pid and start time
};

}  // namespace product
