// A scripted xboard engine for the adapter's tests. It records everything it
// receives, with milliseconds since its start, and answers from a script.
//
//   fake_engine <script> [more arguments...]
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   start: <action>          done at start-up, in order
//   on <exact line>: <action> done in order each time that line arrives
//   ignore quit              neither "quit" nor the end of input ends the engine
// Actions: text to write ("\n" escapes allowed), "@sleep <ms>", "@exit <code>",
// "@crash" (killed by a signal), "@closeout" (closes its output, goes on
// reading), "@flood <bytes>" (that many bytes with no line end).
// The record goes to "<script>.rec": "pid <pid>", "cwd <dir>", "arg <a>"...,
// then "<ms> <line>" per received line, then "end exit at <ms>" or "end eof at <ms>".
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::FILE* record = nullptr;
const auto STARTED = std::chrono::steady_clock::now();

long elapsed() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - STARTED)
                               .count());
}

void act(const std::string& action) {
  if (action.rfind("@sleep ", 0) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(action.c_str() + 7)));
  } else if (action == "@crash") {
    std::fprintf(record, "end crash at %ld\n", elapsed());
    std::fflush(record);
    raise(SIGKILL);
  } else if (action == "@closeout") {
    std::cout.flush();
    close(1);
    close(2);
  } else if (action.rfind("@flood ", 0) == 0) {
    const std::string chunk(65536, 'x');
    for (long left = std::atol(action.c_str() + 7); left > 0; left -= static_cast<long>(chunk.size()))
      std::cout << chunk.substr(0, static_cast<size_t>(std::min<long>(left, static_cast<long>(chunk.size()))));
    std::cout.flush();
  } else if (action.rfind("@exit", 0) == 0) {
    std::fprintf(record, "end exit at %ld\n", elapsed());
    std::fflush(record);
    std::exit(action.size() > 6 ? std::atoi(action.c_str() + 6) : 0);
  } else {
    std::cout << unescape(action) << std::endl;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string script = argv[1];
  record = std::fopen((script + ".rec").c_str(), "w");
  if (record == nullptr) return 3;
  std::setvbuf(record, nullptr, _IOLBF, 0);
  char cwd[4096] = "";
  if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = 0;
  std::fprintf(record, "pid %d\ncwd %s\n", static_cast<int>(getpid()), cwd);
  for (int i = 2; i < argc; ++i) std::fprintf(record, "arg %s\n", argv[i]);

  std::vector<std::string> startActions;
  std::multimap<std::string, std::string> on;
  std::vector<std::string> onOrder;
  bool ignoreQuit = false;
  std::ifstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "ignore quit") {
      ignoreQuit = true;
    } else if (line.rfind("start: ", 0) == 0) {
      startActions.push_back(line.substr(7));
    } else if (line.rfind("on ", 0) == 0) {
      const size_t colon = line.find(": ", 3);
      if (colon != std::string::npos) on.emplace(line.substr(3, colon - 3), line.substr(colon + 2));
    }
  }
  for (const auto& a : startActions) act(a);
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::fprintf(record, "%ld %s\n", elapsed(), line.c_str());
    auto range = on.equal_range(line);
    for (auto it = range.first; it != range.second; ++it) act(it->second);
    if (line == "quit" && !ignoreQuit) {
      std::fprintf(record, "end exit at %ld\n", elapsed());
      return 0;
    }
  }
  std::fprintf(record, "end eof at %ld\n", elapsed());
  // An engine that ignores "quit" does not notice its input closing either.
  while (ignoreQuit) std::this_thread::sleep_for(std::chrono::seconds(1));
  return 0;
}
