// An xboard engine that goes away in the middle of its first search, for the adapter's tests
// under Wine: it answers the greeting, and on "go" prints one thinking line and ends without a
// move. Plain C++ streams, so it needs no platform layer of its own.
#include <cstdlib>
#include <iostream>
#include <string>

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("protover", 0) == 0) {
      std::cout << "feature myname=\"Dying\" setboard=1 usermove=1 done=1" << std::endl;
    } else if (line == "go") {
      std::cout << "1 1 0 1 e2e4" << std::endl;
      std::_Exit(3);
    } else if (line == "quit") {
      return 0;
    }
  }
}
